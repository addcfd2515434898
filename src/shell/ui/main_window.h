// The main window. It owns the channel through which later starts reach this
// instance, and carries out their requests.
#pragma once

#include "audience/audience_settings.h"
#include "shell/main_clock.h"
#include "shell/program_lists.h"
#include "shell/settings.h"
#include "shell/start_request.h"

#include <QMainWindow>
#include <memory>

class QLineEdit;
class QSystemTrayIcon;
class QTimer;

class QTabWidget;
#include <functional>

namespace ondi {

class ServeurInstance;
class TFicheCode;
class TTitrage;
class TMiseAJourHistorique;
class TSondageAudience;
class TEnregistrementsEmissions;
class TPlanificationPublicites;

// The start cannot go on (the database cannot be opened): the program ends
// at once, without its exit action.
struct EArretDemarrage final
{
};

class TFicheOndivelkaster final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFicheOndivelkaster)

public:
    // avancer moves the splash window's progress on (when there is one).
    TFicheOndivelkaster(TypeDemarrage demarrage, const QStringList &arguments, std::function<void()> avancer = {},
                        QWidget *parent = nullptr);
    ~TFicheOndivelkaster() override;

    // A request of a later start: ".odk" path, "OK" or "CLOSE" (any case).
    QString TraiterRequete(const QString &requete);

    // Brings the window back: restored, shown, in front.
    void MontrerApplication();
    // The quit command. False when the operator chose to keep running.
    bool QuitterClick();
    // Closes the main window for good; the message loop then ends.
    void FermerDefinitivement();
    // The end of the desktop session: settings saved, the run ends.
    void TerminerSessionBureau();
    // Imports a title description file handed over by a later start.
    void ImporterFichierTitre(const QString &chemin);

    bool canalOuvert() const;

    // The script viewer, created after this window and kept for the run.
    void DefinirFicheCode(TFicheCode *code);
    TFicheCode *FicheCode() const { return m_code; }

    // The list-type settings and the titling of the run.
    TListesProgramme &Listes() { return m_listes; }
    TTitrage &Titrage() { return *m_titrage; }
    TMiseAJourHistorique &Historique() { return *m_historique; }
    // The listener polling of the audience servers and its settings.
    TSondageAudience &Audience() { return *m_audience; }
    TReglagesAudience &ReglagesAudience() { return m_reglagesAudience; }
    // The recording of broadcasts and the sound-card test.
    TEnregistrementsEmissions &Enregistrements() { return *m_enregistrements; }
    // The planning of the ad breaks of the coming days.
    TPlanificationPublicites &Publicites() { return *m_publicites; }

    QTabWidget *ClasseurPrincipal() const { return m_classeurPrincipal; }
    QTabWidget *ClasseurBas() const { return m_classeurBas; }
    // A page or control of the window by its name.
    QWidget *page(const QString &nom) const;

protected:
    void closeEvent(QCloseEvent *evenement) override;

private:
    void construireClasseurs();
    void ouvrirBaseDonnees();
    void chargerDonnees();
    void creerIconePlateau();
    void HorlogeTimer();

    TListesProgramme m_listes;
    TReglagesShell m_reglagesShell;
    THorlogePrincipale m_horlogePrincipale;
    bool m_reduireSiFin = true;
    QSystemTrayIcon *m_plateau = nullptr;
    std::unique_ptr<TTitrage> m_titrage;
    std::unique_ptr<TMiseAJourHistorique> m_historique;
    TReglagesAudience m_reglagesAudience;
    std::unique_ptr<TSondageAudience> m_audience;
    std::unique_ptr<TEnregistrementsEmissions> m_enregistrements;
    std::unique_ptr<TPlanificationPublicites> m_publicites;
    QTimer *m_horloge = nullptr;
    QLineEdit *m_titreEnCours = nullptr;
    QTabWidget *m_classeurPrincipal = nullptr;
    QTabWidget *m_classeurBas = nullptr;
    ServeurInstance *m_serveur = nullptr;
    TFicheCode *m_code = nullptr;
};

} // namespace ondi
