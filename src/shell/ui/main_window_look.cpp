// The main window's look (colour, tab icons and their format), its keys
// and the mouse wheel, and its close.
#include "shell/ui/main_window.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>

#include "foundation/dates.h"
#include "foundation/texts.h"
#include "foundation/translation_registry.h"
#include "foundation/ui/date_pickers.h"
#include "foundation/ui/keyboard_keeper.h"
#include "foundation/ui/page_widgets.h"
#include "shell/data_folder.h"
#include "shell/settings.h"
#include "shell/window_title.h"
#include "shell/ui/options_page.h"
#include "shell/ui/tray_icon.h"
#include "shell/ui/window_frame.h"

namespace ondi {

// ---- The window's look, keys and wheel --------------------------------

void TFicheOndivelkaster::preparerApparence()
{
    Ouvrir = OuvrirDansNavigateur;
    // No date picker of any page goes past the last moment a stored second
    // can hold; a page that stops earlier keeps its own limit.
    const QDateTime dernier = DateHeureDepuisUnixLocale(kDernierMomentSelectionnable);
    for (QDateTimeEdit *date : findChildren<QDateTimeEdit *>())
        if (date->displayedSections() & QDateTimeEdit::DateSections_Mask)
            date->setMaximumDateTime(std::min(date->maximumDateTime(), dernier));
    // Every date picker reads like the dates the pages write, in the
    // language in force rather than the system's locale; registered after
    // the pages, so it has the last word over their own setters.
    RegistreTraduction().Inscrire(this, [this] { FormaterSelecteursDates(this); });
    auto *principal = static_cast<TClasseurPrincipal *>(m_classeurPrincipal);
    // The main tabs' pictures, page by page in design order.
    static const QStyle::StandardPixmap icones[] = {
        QStyle::SP_MediaPlay,       QStyle::SP_MessageBoxInformation, QStyle::SP_FileDialogDetailedView,
        QStyle::SP_ComputerIcon,    QStyle::SP_DriveHDIcon,           QStyle::SP_ArrowDown,
        QStyle::SP_DialogYesButton, QStyle::SP_MediaSeekForward,      QStyle::SP_BrowserReload,
        QStyle::SP_DirIcon,         QStyle::SP_FileDialogContentsView};
    for (int position = 0; position < m_classeurPrincipal->count(); ++position) {
        const int numero = m_classeurPrincipal->widget(position)->property("HelpContext").toInt();
        if (numero >= 0 && numero < int(std::size(icones)))
            m_classeurPrincipal->setTabIcon(position, style()->standardIcon(icones[numero]));
    }
    // Every other page control draws its tabs the same way; every page
    // control holds its pages close to its frame.
    m_peintreOnglets = new TPeintreOnglets(this);
    for (QTabWidget *classeur : findChildren<QTabWidget *>()) {
        if (classeur != m_classeurPrincipal)
            m_peintreOnglets->Suivre(classeur->tabBar());
        ResserrerPages(*classeur);
    }

    // PopupMenu5: the main tabs' icon format.
    m_menuIcones = new QMenu(this);
    m_menuIcones->setObjectName(QStringLiteral("PopupMenu5"));
    auto *groupe = new QActionGroup(m_menuIcones);
    for (int format = 0; format < 3; ++format) {
        QAction *action = m_menuIcones->addAction(QString(), this, [this, format] { MenuItem_Icones1Click(format); });
        RegistreTraduction().Inscrire(action, [action, format] { action->setText(Texte(989 + format)); });
        action->setObjectName(QStringLiteral("MenuItem_Icones%1").arg(format));
        action->setCheckable(true);
        groupe->addAction(action);
    }
    principal->Barre()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(principal->Barre(), &QWidget::customContextMenuRequested, this,
            [this, principal](const QPoint &ou) { m_menuIcones->popup(principal->Barre()->mapToGlobal(ou)); });

    // The station's name in the caption.
    if (TPageOptions *options = m_pages.Options) {
        connect(options, &TPageOptions::IdentiteModifiee, this, &TFicheOndivelkaster::Options_NomRadioChange);
        connect(options, &TPageOptions::CouleurChoisie, this, &TFicheOndivelkaster::AppliquerCouleur);
    }

    // The window's keys come first; the wheel goes where the mouse points.
    PreparerNavigationClavier(*this);
    qApp->installEventFilter(this);
    m_filtreMolette = new TFiltreMolette(this);
    qApp->installEventFilter(m_filtreMolette);
    // A control greyed by a reading or a transfer gets the keyboard back,
    // in this window and in the ones it opens.
    new TGardeClavier(this);

    const TReglagesShell &reglages = m_programme.ReglagesShell();
    MenuItem_Icones1Click(reglages.FormatIcones);
    AppliquerCouleur(reglages.Couleur);
    Options_NomRadioChange();
}

void TFicheOndivelkaster::AppliquerCouleur(int couleur)
{
    m_programme.ReglagesShell().Couleur = couleur;
    const QColor teinte = CouleurFenetre(couleur);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, teinte);
    setPalette(palette);
    if (m_menuIcones)
        m_menuIcones->setStyleSheet(QStringLiteral("QMenu::item:selected { background: %1; }").arg(teinte.name()));
    if (auto *principal = qobject_cast<TClasseurPrincipal *>(m_classeurPrincipal))
        principal->Barre()->DefinirCouleur(teinte);
    if (m_peintreOnglets)
        m_peintreOnglets->DefinirCouleur(teinte);
}

void TFicheOndivelkaster::MenuItem_Icones1Click(int format)
{
    auto *principal = qobject_cast<TClasseurPrincipal *>(m_classeurPrincipal);
    if (!principal)
        return;
    QWidget *active = principal->currentWidget();
    principal->Barre()->DefinirFormat(FormatIconesLu(format));
    m_programme.ReglagesShell().FormatIcones = principal->Barre()->Format();
    if (m_menuIcones)
        if (auto *action = m_menuIcones->findChild<QAction *>(
                QStringLiteral("MenuItem_Icones%1").arg(principal->Barre()->Format())))
            action->setChecked(true);
    ScrollBoxResize();
    principal->setCurrentWidget(active);
}

void TFicheOndivelkaster::ScrollBoxResize()
{
    // The scroll box's layout gives the main page control the rest of the
    // client height; below the tabs, the pages need only what their own
    // layouts need, so that a screen of 768 pixels shows them whole.
    if (m_classeurPrincipal)
        m_classeurPrincipal->updateGeometry();
}

void TFicheOndivelkaster::Options_NomRadioChange()
{
    setWindowTitle(TitreFenetre(0, m_programme.ReglagesShell().NomRadio));
    if (m_picone)
        m_picone->DefinirHint(windowTitle());
}

bool TFicheOndivelkaster::eventFilter(QObject *objet, QEvent *evenement)
{
    if (evenement->type() == QEvent::LayoutRequest && m_defilement && objet == m_defilement->widget()) {
        ajusterLargeurMinimale();
        return false;
    }
    if (evenement->type() != QEvent::KeyPress || !objet->isWidgetType()
        || static_cast<QWidget *>(objet)->window() != this)
        return false;
    if (m_classeurPrincipal
        && NaviguerOnglets(*m_classeurPrincipal, TGardeClavier::Place(static_cast<QWidget *>(objet)),
                           *static_cast<QKeyEvent *>(evenement)))
        return true;
    TRaccourcisFenetre raccourcis;
    raccourcis.Ouvrir = [this](const QUrl &url) {
        if (Ouvrir)
            Ouvrir(url);
    };
    raccourcis.DossierDonnees = [] { return DossierDonnees(); };
    raccourcis.FichierParametres = [] { return CheminFichierParametres(); };
    raccourcis.ActualiserGraphiques = m_pages.ActualiserGraphiques;
    return raccourcis.Traiter(*static_cast<QKeyEvent *>(evenement));
}

void TFicheOndivelkaster::closeEvent(QCloseEvent *evenement)
{
    // The window goes out of sight and the settings are saved; then the
    // tray decides: hidden where its icon can bring it back, only minimised
    // without one, and a quit really quits.
    if (m_picone->SuiteFermetureProprietaire() != SuiteFermeture::Reduire)
        hide();
    EnregistrerParametres();
    m_picone->FermetureProprietaire(evenement);
    if (evenement->isAccepted())
        QCoreApplication::quit();
}

} // namespace ondi
