// The page "Rapports": the declaration files of a period for SACEM, SCPP and
// SPPF and the custom playlist report, one tab sheet each, sharing the
// period, "Générer", Stop, the progress bar and the log.
//
// The general report core (TRapportGlobal) owns the settings and the job;
// the page shows and edits the settings (each change is written back at
// once, so the settings save finds them up to date), checks a request
// before it starts and shows what the job announces.
//
// Main thread only.
#pragma once

#include "foundation/ui/caption_table.h"
#include "history/general_report.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <utility>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace ondi {

class TOngletRapportPerso;

class TPageRapports final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPageRapports)

public:
    // The core must outlive the page. The controls show its settings at once.
    explicit TPageRapports(TRapportGlobal &rapport, QWidget *parent = nullptr);
    ~TPageRapports() override;

    // --- What the page asks of the rest of the program ---
    // The station name as typed on the options page; unset: none.
    std::function<QString()> NomRadio;
    // Brings the options page into view (the station name is missing).
    std::function<void()> AfficherOptions;

    // The tab sheet "Personnalisé" (its own hook: HorlogeActive).
    TOngletRapportPerso &OngletPerso() const { return *m_perso; }
    // The captions of the SACEM, SCPP and SPPF tab sheets, which the titles
    // page's balloons name.
    QStringList LibellesDeclarations() const;

    // Refills the controls from the settings (after they are loaded).
    void Recharger();

    // Handlers, wired to their controls; callable as the controls would.
    void RapportGlobal_GenererClick();
    void RapportGlobal_StopClick();
    // A change of either picker (changed: the one that changed).
    void RapportGlobal_Date2Change(QDateEdit *changed);
    void RapportGlobal_LogChange();
    void RapportGlobal_ViderClick();
    void RapportGlobal_EnregistrerClick();
    void SACEM_RepertoireChoisirClick();
    void SCPP_FichierChoisirClick();
    void SPPF_FichierChoisirClick();
    void SACEM_Ordonnancement_AutomatiqueClick();

private:
    // The archive name the save dialog proposes, and the dialog (".zip")
    // starting from it: the path chosen, empty when cancelled.
    QString propositionArchive(const QString &actuel) const;
    QString choisirArchive(const QString &actuel);
    void construire();
    // What the caption table does not hold: the page's tab, the date
    // pickers' format and Stop's hint while it shows.
    void appliquerLangue();
    QWidget *construireSACEM();
    QWidget *construireSCPP();
    QWidget *construireSPPF();
    void relier();
    void ecrireDates();
    int typeActif() const;
    // The control of the tab of kind type where the missing input is given.
    QWidget *saisieManquante(int type, TSaisieRapport saisie) const;
    void afficherProgression(int position, bool arretPossible);
    void terminer(TBoiteRapport boite, const QString &texte);
    void masquerTravail();

    TRapportGlobal &m_rapport;
    TReglagesRapportGlobal &m_reglages;
    TLegendes m_legendes;
    bool m_chargement = false;   // the controls are being filled: no write-back
    bool m_arretDemande = false; // Stop was clicked during this job

    QDateEdit *m_date1 = nullptr;
    QDateEdit *m_date2 = nullptr;
    QTabWidget *m_classeur = nullptr; // ClasseurRapportsGeneraux
    QWidget *m_pageSACEM = nullptr;
    QWidget *m_pageSCPP = nullptr;
    QWidget *m_pageSPPF = nullptr;
    TOngletRapportPerso *m_perso = nullptr;
    QPushButton *m_generer = nullptr;
    QPushButton *m_stop = nullptr;
    QProgressBar *m_progression = nullptr;
    QPlainTextEdit *m_journal = nullptr;
    QPushButton *m_vider = nullptr;
    QPushButton *m_enregistrer = nullptr;

    QLineEdit *m_codeSACEM = nullptr;
    QComboBox *m_ordonnancement = nullptr;
    QCheckBox *m_automatique = nullptr;
    QLineEdit *m_repertoire = nullptr;
    QLineEdit *m_codeSCPP = nullptr;
    QPlainTextEdit *m_commentaire = nullptr;
    QLineEdit *m_fichierSCPP = nullptr;
    QLineEdit *m_fichierSPPF = nullptr;
};

} // namespace ondi
