/*
 * Connects controls to common behaviour by their object names, in one pass over the widget tree
 * when TGestionnairesPartages is constructed. EditionPartenaire turns a button's name into the
 * name of its edit, and a click then searches upwards from the button for that edit, reads its
 * text and hands a URL to the replaceable Ouvrir function. The folder menu is one object for
 * several edits: PopupMenu3Popup records the edit it was opened over, and the menu's open action
 * works from that record. Controls created after the constructor has run are not wired.
 */
#include "foundation/ui/shared_handlers.h"

#include "foundation/texts.h"
#include "foundation/ui/own_controls.h"
#include "foundation/ui/page_widgets.h"
#include "foundation/urls.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>

namespace ondi {

namespace {

// One row ties a test button to its edit by object name; the flag is passed on to AdresseTestURL
// when the address is built.
struct TTestURL
{
    const char *bouton;
    const char *edition;
    bool statutSteamcast;
};

// Names are compared exactly, case included, so a row must spell both as the controls do. A
// renamed control silently loses its link.
const TTestURL kTestsURL[] = {
    {"Options_URLRadioTest", "Options_URLRadio", false},
    {"Serveurs_URLEnvoiTest", "Serveurs_URLEnvoi", false},
    {"URLEnvoiTest", "URLEnvoi", false},
    {"Message_URLTest", "Message_URL", false},
    {"Cron_URLTest", "Cron_URL", false},
    {"Serveurs_AdresseTest", "Serveurs_Adresse", false},
    {"ServeurIPPortTest", "ServeurIPPort", false},
    {"Playlist_EnregistrementURLTest", "Playlist_EnregistrementURL", false},
    {"Serveurs_StockageURLTest", "Serveurs_StockageURL", false},
    {"Source_PHPURLTest", "Source_PHPURL", false},
    {"Source_ShoutCastURLTest", "Source_ShoutCastURL", false},
    {"Publicites_AccesWeb_URLTest", "Publicites_AccesWeb_URL", false},
    {"Source_IceCastURLTest", "Source_IceCastURL", false},
    {"Source_SteamCastURLTest", "Source_SteamcastURL", true},
};

// The folder edits with an open button (+ "Test") and a browse button (+ "2").
const char *const kEditionsDossier[] = {
    "Playlist_Historique_ArchivageRepertoire",
    "Enregistrement_Repertoire",
    "Telechargements_Repertoire",
    "PubConfig_RepertoireDestination",
    "PubConfig_Decrochages",
    "PubConfig_Raccrochages",
    "PubConfig_Logos",
    "PubCampagnes_Sources",
    "Options_Option4Repertoire",
};

// The folder edits with PopupMenu3.
const char *const kEditionsMenuDossier[] = {
    "Playlist_Historique_ArchivageRepertoire",
    "Enregistrement_Repertoire",
    "Upload_OptionsFichier",
    "Telechargements_Nom",
    "Telechargements_Repertoire",
    "Options_Option4Repertoire",
};

// The small choice lists drawn centred.
const char *const kListesCentrees[] = {
    "Playlist_RapportPerso_ClassementListe",
    "PubConfig_Minutes",
    "PubCampagnesDiffusions_Jours",
    "PubCampagnesDiffusions_Heures",
    "Publicite_RapportGlobal_ClassementListe",
};

constexpr int kTexteOuvrirDossier = 408;
constexpr int kTexteInitialiserFichier = 409;

const QString kTelechargementsRepertoire = QStringLiteral("Telechargements_Repertoire");
const QString kTelechargementsNom = QStringLiteral("Telechargements_Nom");
const QString kUploadOptionsFichier = QStringLiteral("Upload_OptionsFichier");

bool estEditionDossier(QStringView nom)
{
    for (const char *e : kEditionsDossier)
        if (nom == QLatin1String(e))
            return true;
    return false;
}

// The control of that name nearest to the button: pages built twice in one
// window (a page and its copy in a test) each keep their own pair.
QWidget *partenaire(const QWidget *bouton, const QString &nom)
{
    // findChild searches the whole subtree, so each step up widens the search. An edit under the
    // button's own parent is found before a namesake elsewhere in the window.
    for (QWidget *w = bouton->parentWidget(); w; w = w->parentWidget())
        if (auto *trouve = w->findChild<QWidget *>(nom))
            return trouve;
    return nullptr;
}

QString texteDe(const QWidget *controle)
{
    if (auto *edition = qobject_cast<const QLineEdit *>(controle))
        return edition->text();
    if (auto *liste = qobject_cast<const QComboBox *>(controle))
        return liste->currentText();
    // A null or other control counts as empty text, which the click handlers treat as nothing to
    // open.
    return {};
}

} // namespace

QString EditionPartenaire(const QString &nomBouton)
{
    for (const TTestURL &t : kTestsURL)
        if (nomBouton == QLatin1String(t.bouton))
            return QLatin1String(t.edition);
    for (const QLatin1String suffixe : {QLatin1String("Test"), QLatin1String("2")}) {
        if (!nomBouton.endsWith(suffixe))
            continue;
        // "PubConfig_LogosTest" gives "PubConfig_Logos", which is in the folder list. A name that
        // merely happens to end in "2" fails that lookup and gets no partner.
        const QStringView edition = QStringView(nomBouton).chopped(suffixe.size());
        if (estEditionDossier(edition))
            return edition.toString();
    }
    return {};
}

bool EstTestStatutSteamcast(const QString &nomBouton)
{
    for (const TTestURL &t : kTestsURL)
        if (nomBouton == QLatin1String(t.bouton))
            return t.statutSteamcast;
    return false;
}

QPushButton *BoutonOuvrirDossier(const QString &nomEdition)
{
    // The name follows the rule EditionPartenaire undoes, so the button is wired only if
    // nomEdition is in kEditionsDossier and the button exists before the handlers are constructed.
    auto *bouton = Bouton(nomEdition + QStringLiteral("Test"), QString(), Texte(kTexteOuvrirDossier));
    bouton->setIcon(bouton->style()->standardIcon(QStyle::SP_DirOpenIcon));
    bouton->setToolTip(Texte(kTexteOuvrirDossier));
    return bouton;
}

QString ChoisirDossier(QWidget *parent, const QString &depart)
{
    TDirBrowseDialog dialogue(parent);
    dialogue.StartDir = depart.left(255);
    dialogue.DirName = depart;
    // The result of the dialog is not read: DirName already holds the full depart, which is
    // returned unless the dialog changes it. Only StartDir is shortened.
    dialogue.Execute();
    return dialogue.DirName;
}

void PropagerActivation(QWidget *conteneur)
{
    // Disabling a child explicitly outlasts its parent's re-enabling, so this has to run again
    // after each change of the container. It also overwrites any state a child had been given on
    // its own.
    const bool actif = conteneur->isEnabled();
    for (QWidget *enfant : conteneur->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        enfant->setEnabled(actif);
        if (!enfant->children().isEmpty())
            PropagerActivation(enfant);
    }
}

int LargeurBarreVerticale(const QWidget *controle)
{
    auto *zone = qobject_cast<const QAbstractScrollArea *>(controle);
    // A null control or one that does not scroll gives 0, as does a bar whose window is not shown
    // yet.
    if (!zone || !zone->verticalScrollBar()->isVisible())
        return 0;
    return zone->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, zone);
}

void TDessinCentre::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The option is const, and initStyleOption has to fill in the item's text and state, so a copy
    // is used.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const bool choisi = opt.state & QStyle::State_Selected;
    DessinerLigneListe(painter, opt, choisi ? opt.palette.color(QPalette::Highlight) : QColor(),
                       opt.palette.color(choisi ? QPalette::HighlightedText : QPalette::Text), false, Qt::AlignHCenter);
}

// --- The handlers ----------------------------------------------------------------------------

TGestionnairesPartages::TGestionnairesPartages(QWidget *racine)
    : QObject(racine)
    , Ouvrir(OuvrirDansNavigateur)
    , m_racine(racine)
{
    for (QPushButton *bouton : racine->findChildren<QPushButton *>()) {
        const QString nom = bouton->objectName();
        if (EditionPartenaire(nom).isEmpty())
            continue;
        const QPointer<QPushButton> p(bouton);
        // Every name that gets here has a partner and ends in "2" or "Test". Chopping four
        // characters separates the rest: "PubConfig_LogosTest" leaves a listed folder edit, while
        // "Cron_URLTest" leaves "Cron_URL", which is not listed and so is a URL button.
        if (nom.endsWith(QLatin1String("2")))
            connect(bouton, &QPushButton::clicked, this, [this, p] {
                if (p)
                    PubConfig_Decrochages2Click(p);
            });
        else if (estEditionDossier(QStringView(nom).chopped(4)))
            connect(bouton, &QPushButton::clicked, this, [this, p] {
                if (p)
                    PubConfig_LogosTestClick(p);
            });
        else
            connect(bouton, &QPushButton::clicked, this, [this, p] {
                if (p)
                    Serveurs_URLEnvoiTestClick(p);
            });
    }

    m_menu = new QMenu(racine);
    m_menu->setObjectName(QStringLiteral("PopupMenu3"));
    m_ouvrir = m_menu->addAction(Texte(kTexteOuvrirDossier), this, &TGestionnairesPartages::OuvrirRepertoireClick);
    m_ouvrir->setObjectName(QStringLiteral("OuvrirRepertoire"));
    // The callback is looked up at the click, so it may be assigned after construction; while it
    // is empty the action does nothing.
    m_initialiser = m_menu->addAction(Texte(kTexteInitialiserFichier), this, [this] {
        if (InitialiserTelechargement)
            InitialiserTelechargement();
    });
    m_initialiser->setObjectName(QStringLiteral("InitialiserFichier"));
    for (const char *nom : kEditionsMenuDossier) {
        for (QLineEdit *e : racine->findChildren<QLineEdit *>(QLatin1String(nom))) {
            e->setContextMenuPolicy(Qt::CustomContextMenu);
            const QPointer<QLineEdit> p(e);
            connect(e, &QWidget::customContextMenuRequested, this, [this, p](const QPoint &ou) {
                if (!p)
                    return;
                // This must come before the menu shows, since it sets which actions are enabled.
                // popup() returns at once, so the later click depends on the edit recorded here.
                PopupMenu3Popup(p);
                m_menu->popup(p->mapToGlobal(ou));
            });
        }
    }

    // The search is recursive, so the line edits inside editable combos and date pickers get the
    // filter too.
    for (QLineEdit *e : racine->findChildren<QLineEdit *>())
        e->installEventFilter(this);

    // A list that already has this delegate keeps it, so wiring the same pages twice adds nothing.
    // The list is made the delegate's parent because setItemDelegate does not take ownership.
    for (const char *nom : kListesCentrees)
        for (QAbstractItemView *liste : racine->findChildren<QAbstractItemView *>(QLatin1String(nom)))
            if (!dynamic_cast<TDessinCentre *>(liste->itemDelegate()))
                liste->setItemDelegate(new TDessinCentre(liste));
}

void TGestionnairesPartages::Serveurs_URLEnvoiTestClick(QPushButton *bouton)
{
    const QString nom = bouton->objectName();
    const QWidget *edition = partenaire(bouton, EditionPartenaire(nom));
    // A missing edit gives an empty address, and nothing is opened.
    const QString adresse = edition ? AdresseTestURL(texteDe(edition), EstTestStatutSteamcast(nom)) : QString();
    if (!adresse.isEmpty() && Ouvrir)
        Ouvrir(QUrl(adresse));
}

void TGestionnairesPartages::PubConfig_LogosTestClick(QPushButton *bouton)
{
    // Only a folder opens: a file named here would be run by the desktop.
    const QWidget *edition = partenaire(bouton, EditionPartenaire(bouton->objectName()));
    const QString dossier = edition ? texteDe(edition).trimmed() : QString();
    // isDir() is also true for a symbolic link to a folder.
    if (!dossier.isEmpty() && QFileInfo(dossier).isDir() && Ouvrir)
        Ouvrir(QUrl::fromLocalFile(dossier));
}

void TGestionnairesPartages::PubConfig_Decrochages2Click(QPushButton *bouton)
{
    auto *edition = qobject_cast<QLineEdit *>(partenaire(bouton, EditionPartenaire(bouton->objectName())));
    if (!edition)
        return;
    edition->setText(ChoisirDossier(bouton->window(), edition->text()));
    // Emitted after setText, so listeners read the new folder from the edit. It is emitted after a
    // cancelled dialog too, with the text as it was.
    emit DossierChoisi(edition);
}

QLineEdit *TGestionnairesPartages::edition(const QString &nom) const
{
    // The download folder beside the name edit, in the same page.
    for (QWidget *w = m_editionMenu ? m_editionMenu->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto *trouve = w->findChild<QLineEdit *>(nom))
            return trouve;
    return nullptr;
}

QString TGestionnairesPartages::dossierMenu(const QLineEdit *e) const
{
    // "/srv/www/now.txt" gives "/srv/www"; an empty edit gives an empty folder.
    if (e->objectName() == kUploadOptionsFichier)
        return e->text().trimmed().isEmpty() ? QString() : QFileInfo(e->text().trimmed()).absolutePath();
    if (e->objectName() == kTelechargementsNom) {
        const QLineEdit *repertoire = edition(kTelechargementsRepertoire);
        return repertoire ? repertoire->text().trimmed() : QString();
    }
    return e->text().trimmed();
}

void TGestionnairesPartages::PopupMenu3Popup(QLineEdit *e)
{
    // Set before dossierMenu is called, because for the download name edit() starts its search
    // from this member.
    m_editionMenu = e;
    const bool telechargement = e->objectName() == kTelechargementsRepertoire || e->objectName() == kTelechargementsNom;
    const QString dossier = dossierMenu(e);
    // On the download edits the open action stays enabled even when the folder is missing;
    // OuvrirRepertoireClick checks the folder again and then does nothing.
    m_ouvrir->setEnabled(telechargement || (!dossier.isEmpty() && QFileInfo(dossier).isDir()));
    m_initialiser->setEnabled(telechargement && InitialisationTelechargementPossible
                              && InitialisationTelechargementPossible());
}

void TGestionnairesPartages::OuvrirRepertoireClick()
{
    // Null before the menu was first shown, or once the recorded edit has been destroyed.
    if (!m_editionMenu)
        return;
    const QString dossier = dossierMenu(m_editionMenu);
    if (!dossier.isEmpty() && QFileInfo(dossier).isDir() && Ouvrir)
        Ouvrir(QUrl::fromLocalFile(dossier));
}

bool TGestionnairesPartages::Telechargements_SourceKeyDown(QWidget *controle, const QKeyEvent &touche)
{
    auto *edition = qobject_cast<QLineEdit *>(controle);
    if (!edition || touche.key() != Qt::Key_A || !(touche.modifiers() & Qt::ControlModifier))
        return false;
    // Returning true makes eventFilter swallow the key, so the edit does not handle it as well;
    // every other key goes through.
    edition->selectAll();
    return true;
}

bool TGestionnairesPartages::eventFilter(QObject *objet, QEvent *evenement)
{
    // The event type and the widget check are what make the two static casts valid.
    if (evenement->type() == QEvent::KeyPress && objet->isWidgetType())
        return Telechargements_SourceKeyDown(static_cast<QWidget *>(objet), *static_cast<QKeyEvent *>(evenement));
    return QObject::eventFilter(objet, evenement);
}

} // namespace ondi
