// The main window: the pages of the run, built from the program core it
// receives. It carries out the requests that later starts hand to this
// instance through its channel (owned by the entry, claimed first of all).
#pragma once

#include "foundation/script_request.h"
#include "foundation/ui/caption_table.h"
#include "shell/program_core.h"
#include "shell/ui/main_pages.h"

#include <QMainWindow>
#include <QMargins>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <optional>

class QLineEdit;
class QMenu;
class QScrollArea;
class QTabWidget;

namespace ondi {

class TFicheCode;
class TFiltreMolette;
class TPeintreOnglets;
class TGestionnairesPartages;
class TOptionsRaccourcis;
class TPiconeBarreTache;

class TFicheOndivelkaster final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFicheOndivelkaster)

public:
    // programme has been started (TProgramme::Demarrer, the steps up to the
    // loaded lists) and outlives the window. The window takes the stored tab
    // order and pages, and registers its steps of the rest of the start
    // (the tray, a title file to import), which TProgramme::Lancer runs.
    explicit TFicheOndivelkaster(TProgramme &programme, QWidget *parent = nullptr);
    ~TFicheOndivelkaster() override;

    // The window's part of the take-down, for TProgramme::Arreter.
    TArretFenetres EtapesArret();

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

    // The script viewer, created after this window and kept for the run.
    void DefinirFicheCode(TFicheCode *code);
    TFicheCode *FicheCode() const { return m_code; }

    // The start left the window hidden (a start with the session): only
    // the tray icon, or a later start, shows it.
    bool ApplicationCachee() const;

    // --- The tray icon and its menu (main_window_tray.cpp) ---
    TPiconeBarreTache *Picone() const { return m_picone; }
    // PopupMenu1's opening: "&Quitter" needs Shift under "Option SHIFT".
    void PopupMenu1Popup();
    // "&Ouvrir": brings the window back, on the version notice if shown.
    void MenuOuvrirClick();
    // A button released on the tray icon: the left one opens.
    void PiconeMouseUp(Qt::MouseButton bouton);
    // The keys held now (tests replace it).
    std::function<Qt::KeyboardModifiers()> Modificateurs;

    QTabWidget *ClasseurPrincipal() const { return m_classeurPrincipal; }
    // The position of the main tab whose identifying number (its design
    // position, the "HelpContext" property) is numero, or -1.
    int TrouverPageOnglet(int numero) const;
    QTabWidget *ClasseurBas() const { return m_classeurBas; }
    // A page or control of the window by its name.
    QWidget *page(const QString &nom) const;

    // The look of the window: "Couleur" on the window, its menus and every
    // tab; the main tabs in "Format icônes" (0 large, 1 small, 2 text only).
    void AppliquerCouleur(int couleur);
    void MenuItem_Icones1Click(int format);
    // The main page control's layout, redone after a change of tab size.
    void ScrollBoxResize();
    // The caption follows the station's name (mode 0), and the tray's tip.
    void Options_NomRadioChange();
    // The desktop's opener of folders, files and addresses (tests replace it).
    std::function<void(const QUrl &)> Ouvrir;

protected:
    void closeEvent(QCloseEvent *evenement) override;
    // The next start that nothing else decides begins as this run was left.
    void showEvent(QShowEvent *evenement) override;
    void hideEvent(QHideEvent *evenement) override;
    // The place and size the next start restores.
    void moveEvent(QMoveEvent *evenement) override;
    void resizeEvent(QResizeEvent *evenement) override;
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private slots:
    // A page's request for the script viewer.
    void afficherScript(const TDemandeScript &demande);

private:
    void construireClasseurs();
    // Every page's requests for the script viewer.
    void relierDemandesScript();
    // The place and size read with the keys, within a monitor's work area.
    void appliquerGeometrie();
    void placer(const QList<QRect> &aires);
    // The size that shows the pages whole, with room for the vertical scroll
    // bar: the width of a first start and the window's minimum width.
    QSize taillePages() const;
    // aire: the work area the window goes in (empty: none); by default the
    // one it lies on.
    void ajusterLargeurMinimale(std::optional<QRect> aire = std::nullopt);
    void memoriserGeometrie();
    // The stored order of the main tabs and the stored page of every tab
    // control, with their keys for the save.
    void restaurerOnglets();
    void inscrireEtapes();
    // The cores' hooks that reach this window's widgets.
    void relierCoeurs();
    void libererPages();
    // The tray icon with its menu PopupMenu1; shown by the start's step.
    void creerIconePlateau();
    // The broadcast and the message running now, selected on their pages.
    void selectionnerEnCours();
    // The version notice, the caption blink and the balloon; the shortcut
    // options on the settings page and in the tray menu.
    void relierMiseAJour();
    void creerOptionsRaccourcis();
    void preparerApparence();
    void installerGestionnairesPartages();

    TProgramme &m_programme;
    TPiconeBarreTache *m_picone = nullptr;
    QPointer<QScrollArea> m_defilement; // "ScrollBox"
    QMargins m_cadre;                   // the window's frame, once known
    QLineEdit *m_titreEnCours = nullptr;
    QTabWidget *m_classeurPrincipal = nullptr;
    QTabWidget *m_classeurBas = nullptr;
    TFicheCode *m_code = nullptr;
    TOptionsRaccourcis *m_raccourcis = nullptr;
    TPeintreOnglets *m_peintreOnglets = nullptr;
    TFiltreMolette *m_filtreMolette = nullptr;
    QMenu *m_menuIcones = nullptr;
    TGestionnairesPartages *m_partages = nullptr;
    TLegendes m_legendes;
    // What the pages' factories registered for the window.
    TLiensPages m_pages;
};

} // namespace ondi
