/*
 * Builds the page that edits advertising campaigns and their advertisers, and keeps its widgets in
 * step with a TEditeurCampagnes that holds the data. Input travels one way: a widget's signal
 * reaches a handler, which passes the text, index or whole set of values to the editor. The way
 * back is the editor's Actualiser signal, which runs afficher to rewrite the widgets from the
 * editor's fields. While that happens m_affichage is true and the widgets' signals are blocked, so
 * a refresh is not taken for input. The editor is held by reference and must outlive the page,
 * which lends it a question box through Confirmer and takes it back on destruction.
 */
#include "advertising/ui/ad_campaigns_page.h"
#include "advertising/ad_web_report.h"

#include "advertising/ad_campaign_editor.h"
#include "advertising/ad_model.h"
#include "foundation/ui/caption_table.h"
#include "advertising/ad_lists.h"
#include "foundation/dates.h"
#include "foundation/texts.h"
#include "foundation/translation_registry.h"
#include "foundation/ui/dialogs.h"
#include "foundation/ui/own_controls.h"
#include "foundation/ui/page_widgets.h"
#include "foundation/ui/shared_handlers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTimeEdit>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace ondi {
namespace {

// The numbers of the page's texts.
constexpr int kLegendePage = 554;
// Serves twice: as the title of the campaign group and, with kDeuxPoints added, as the label of
// the campaign combo. kLegendeAnnonceur is used in the same two ways.
constexpr int kLegendeCampagne = 558;
constexpr int kLegendeAnnonceur = 581;
// The captions for adding, renaming and deleting are shared by the campaign and the advertiser
// buttons, which is why the advertiser's three also get a name of their own for the screen reader.
constexpr int kLegendeAjouter = 556;
constexpr int kLegendeRenommer = 557;
constexpr int kLegendeSupprimer = 559;
constexpr int kLegendeSources = 560;
constexpr int kLegendeOuvrir = 561;
constexpr int kLegendeJours = 562;
constexpr int kLegendeHeures = 563;
constexpr int kLegendeQuantite = 564;
constexpr int kLegendeDegre = 565;
constexpr int kLegendeDebut = 566;
constexpr int kLegendeFin = 567;
constexpr int kLegendeSuspendre = 568;
// Captions both comment fields, the campaign's and the advertiser's; kNomCommentaireCampagne and
// kNomCommentaireAnnonceur tell them apart for the screen reader.
constexpr int kLegendeCommentaire = 569;
constexpr int kLegendeLogin = 589;
constexpr int kLegendePasse = 590;
constexpr int kLegendeSuspendreAcces = 591;
// Text of the notice beside the login field, shown while LoginDejaUtilise reports the typed login
// as taken.
constexpr int kTexteLoginPris = 625;
// Names for the screen reader only: the captions say too little.
constexpr int kNomChoisirSources = 920;
constexpr int kNomOuvrirSources = 921;
constexpr int kNomHeureDebut = 922;
constexpr int kNomHeureFin = 923;
constexpr int kNomCommentaireCampagne = 924;
constexpr int kNomAjouterAnnonceur = 925;
constexpr int kNomRenommerAnnonceur = 926;
constexpr int kNomSupprimerAnnonceur = 927;
constexpr int kNomCommentaireAnnonceur = 928;
// The captions of the campaign and advertiser labels: their group's
// caption followed by this.
const QString kDeuxPoints = QStringLiteral(" :");

// ListeCampagnesDrawItem: each campaign in the colour of its state, on
// white; the selected or focused item in the highlight colours. The ground
// is filled before the text is drawn.
void dessinerCampagne(TEditeurCampagnes &editeur, QPainter *painter, const QStyleOptionViewItem &option, int ligne)
{
    // The row comes from the combo and the campaigns from the editor, so the row is checked
    // against the list first. A row outside it gives a null pointer instead of an out-of-range
    // access.
    const auto &campagnes = editeur.Listes().Campagnes.elements;
    const TCampagne *c = ligne >= 0 && ligne < campagnes.size() ? &campagnes.at(ligne) : nullptr;
    QColor couleur;
    // The colour is worked out at each painting with the current local time and is stored nowhere,
    // so nothing has to be updated when a campaign changes state.
    switch (CouleurDeCampagne(c, MaintenantUnixLocale())) {
    case CouleurCampagne::Bleu:
        couleur = Qt::blue;
        break;
    case CouleurCampagne::Rouge:
        couleur = Qt::red;
        break;
    case CouleurCampagne::Vert:
        couleur = QColor(0, 128, 0);
        break;
    case CouleurCampagne::Gris:
        couleur = Qt::gray;
        break;
    }
    if (option.state & (QStyle::State_Selected | QStyle::State_HasFocus))
        DessinerLigneListe(painter, option, option.palette.color(QPalette::Highlight),
                           option.palette.color(QPalette::HighlightedText));
    else
        DessinerLigneListe(painter, option, Qt::white, couleur);
}

// Turns a stored moment into local date and time, which afficher splits between a day field and a
// time field. UnixLocale goes the other way in PubCampagnesPeriode_DebutJourChange.
QDateTime dateHeure(qint64 t)
{
    return DateHeureDepuisUnixLocale(t);
}

// A control of the page, known by its name.
template<class W> W *nomme(QWidget *parent, const char *nom)
{
    // The parent owns the new widget, so nobody deletes it by hand. The name is read as Latin-1
    // and becomes the Qt object name.
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(nom));
    return w;
}

QPushButton *bouton(QWidget *parent, const char *nom)
{
    return nomme<QPushButton>(parent, nom);
}

// A day, chosen in a calendar, and a time to the second.
QDateEdit *jour(QWidget *parent, const char *nom)
{
    auto *d = nomme<QDateEdit>(parent, nom);
    d->setCalendarPopup(true);
    return d;
}

QTimeEdit *heure(QWidget *parent, const char *nom)
{
    auto *h = nomme<QTimeEdit>(parent, nom);
    h->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    return h;
}

// A name combo: what is typed is looked up, never added, nor completed.
void listeDeNoms(QComboBox *liste)
{
    // Must come first: making the combo editable creates its line edit together with a default
    // completer, and setCompleter below has an effect only once that line edit exists.
    liste->setEditable(true);
    liste->setInsertPolicy(QComboBox::NoInsert);
    liste->setCompleter(nullptr);
    liste->setMinimumContentsLength(24);
}

// A list of centred items, several of which may be selected
// (PubCampagnesDiffusions_JoursDrawItem).
QListWidget *listeCentree(QWidget *parent, const char *nom, const QStringList &items)
{
    auto *liste = nomme<QListWidget>(parent, nom);
    liste->setSelectionMode(QAbstractItemView::ExtendedSelection);
    liste->addItems(items);
    // A view does not take ownership of its delegate, so the list is made its parent to have it
    // deleted along with the list.
    liste->setItemDelegate(new TDessinCentre(liste));
    return liste;
}

// Packs the selection into an integer, bit i standing for row i: with rows 0 and 2 selected the
// result is 1 + 4 = 5. The longest list here has 24 rows, which fits in an int.
int masque(const QListWidget *liste)
{
    int m = 0;
    for (int i = 0; i < liste->count(); ++i) {
        if (liste->item(i)->isSelected())
            m |= 1 << i;
    }
    return m;
}

// The reverse of masque: a mask of 5 selects rows 0 and 2 and deselects the others. Rows change
// one at a time and can each announce a new selection, so the caller blocks the list's signals;
// otherwise a half-applied mask would be read back.
void selectionner(QListWidget *liste, int m)
{
    for (int i = 0; i < liste->count(); ++i)
        liste->item(i)->setSelected((m >> i) & 1);
}

// Replaces the combo's items while keeping the text in its edit field. The current item is not
// restored here; montrerTexte sets it afterwards.
void remplir(QComboBox *combo, const QStringList &noms)
{
    QStringList actuels;
    for (int i = 0; i < combo->count(); ++i)
        actuels.append(combo->itemText(i));
    // An unchanged list is not rebuilt, so the current item survives the frequent refreshes, one
    // of which follows each edit of a campaign field.
    if (actuels == noms)
        return;
    // Clearing empties the edit field too, and the first item added to an empty combo becomes
    // current and shows its name. The text is therefore saved here and put back last.
    const QString texte = combo->currentText();
    combo->clear();
    combo->addItems(noms);
    combo->setEditText(texte);
}

// The combo's current item when the text is its name (an item picked in
// the list), else -1: of two items of one name, the one picked is meant.
// A text typed is no pick, even once it spells the name of the item picked
// before the typing: the combo's current item stays that one meanwhile.
int elementCourant(const QComboBox *combo, const QString &texte)
{
    // Qt sets this flag when the user types and clears it when code sets the text, as happens when
    // an item is picked.
    if (combo->lineEdit() && combo->lineEdit()->isModified())
        return -1;
    const int index = combo->currentIndex();
    // With the same name at rows 1 and 3 and row 3 picked, this gives 3, where a search by name
    // would stop at 1. An index of -1 tells the editor that it has a text and no particular item.
    return index >= 0 && combo->itemText(index) == texte ? index : -1;
}

// The combo's text as the editor holds it, on the item the editor shows
// when that item bears the text: of two items of one name, the list then
// marks the one shown. A text being typed is left alone.
void montrerTexte(QComboBox *combo, const QString &texte, int montre)
{
    // The editor's index can be -1, or can point at an item whose name differs from the text while
    // a new name is being typed, so it counts only when the item there bears exactly this text.
    const bool porteTexte = montre >= 0 && montre < combo->count() && combo->itemText(montre) == texte;
    if (combo->currentText() == texte) {
        // The text is already right, so at most the index moves, and only between two items of the
        // same name. If the current item has another name, the text is one being typed and the
        // current item stays as it is.
        if (porteTexte && combo->currentIndex() != montre && combo->itemText(combo->currentIndex()) == texte)
            combo->setCurrentIndex(montre);
        return;
    }
    // In a list A, B, B with text B and item 2 shown, this gives 2; a search alone would give 1.
    // The search is the fallback when the shown item does not bear the text, and gives -1 when no
    // item does.
    const int index = porteTexte ? montre : combo->findText(texte, Qt::MatchExactly);
    if (index >= 0)
        combo->setCurrentIndex(index);
    // Comes after setCurrentIndex, which writes the item's own name into the edit field. For a
    // name that is not in the list this line alone shows it.
    combo->setEditText(texte);
}

} // namespace

// Creates the widgets, lays them out, connects them and only then fills them. Ranges and first
// texts are set before the connections exist, so the values they change reach no handler.
TPagePubCampagnes::TPagePubCampagnes(TEditeurCampagnes &editeur, QWidget *parent)
    : QWidget(parent)
    , m_editeur(editeur)
{
    setObjectName(QStringLiteral("PagePubCampagnes"));
    TLegendes &t = m_legendes;
    t.Legende(this, kLegendePage);
    // Makes a caption tied to the control it names. The buddy link matters beyond the keyboard
    // shortcut: afficher follows it to grey the caption with its control. Plain text format keeps
    // a translated caption from being read as markup.
    const auto etiquette = [&t](QWidget *parent, int numero, QWidget *buddy, const QString &suffixe = {}) {
        auto *label = new QLabel(parent);
        label->setTextFormat(Qt::PlainText);
        label->setBuddy(buddy);
        t.Legende(label, numero, suffixe);
        return label;
    };

    auto *listeCampagnes = new TComboboxOwnerDraw(this);
    // The editor is captured by reference and read at painting time, so the colours follow its
    // current list without a copy being kept here.
    listeCampagnes->DessinerElement = [&editeur](QPainter *painter, const QStyleOptionViewItem &option, int ligne) {
        dessinerCampagne(editeur, painter, option, ligne);
    };
    ListeCampagnes = listeCampagnes;
    ListeCampagnes->setObjectName(QStringLiteral("ListeCampagnes"));
    listeDeNoms(ListeCampagnes);
    auto *libelleCampagnes = etiquette(this, kLegendeCampagne, ListeCampagnes, kDeuxPoints);
    PubCampagnes_Ajouter = bouton(this, "PubCampagnes_Ajouter");
    PubCampagnes_Renommer = bouton(this, "PubCampagnes_Renommer");
    PubCampagnes_Supprimer = bouton(this, "PubCampagnes_Supprimer");
    t.Legende(PubCampagnes_Ajouter, kLegendeAjouter);
    t.Legende(PubCampagnes_Renommer, kLegendeRenommer);
    t.Legende(PubCampagnes_Supprimer, kLegendeSupprimer);

    // The campaign editor.
    m_groupe = nomme<QGroupBox>(this, "PubCampagnes_Groupe");
    t.Legende(m_groupe, kLegendeCampagne);
    PubCampagnes_Sources = nomme<QLineEdit>(m_groupe, "PubCampagnes_Sources");
    auto *libelleSources = etiquette(m_groupe, kLegendeSources, PubCampagnes_Sources);
    PubCampagnes_Sources2 = bouton(m_groupe, "PubCampagnes_Sources2");
    PubCampagnes_Sources2->setText(QStringLiteral("..."));
    t.Nom(PubCampagnes_Sources2, kNomChoisirSources);
    PubCampagnes_SourcesTest = bouton(m_groupe, "PubCampagnes_SourcesTest");
    t.Legende(PubCampagnes_SourcesTest, kLegendeOuvrir);
    t.Nom(PubCampagnes_SourcesTest, kNomOuvrirSources);

    // Created under the campaign group, like its label below, but shown in the advertiser group:
    // adding them to grilleA moves both to that parent. This is why afficher enables this combo by
    // its own flag, apart from either group's fields.
    ListeAnnonceurs = nomme<QComboBox>(m_groupe, "ListeAnnonceurs");
    listeDeNoms(ListeAnnonceurs);
    auto *libelleAnnonceurs = etiquette(m_groupe, kLegendeAnnonceur, ListeAnnonceurs, kDeuxPoints);

    PubCampagnesDiffusions_Jours = listeCentree(m_groupe, "PubCampagnesDiffusions_Jours", NomsJours());
    auto *libelleJours = etiquette(m_groupe, kLegendeJours, PubCampagnesDiffusions_Jours);
    QStringList heures;
    // Two digits with a leading zero, 00 to 23. The row number equals the hour, so 07 is row 7 and
    // bit 7 of the hours mask; inserting or reordering rows would change the meaning of stored
    // masks.
    for (int h = 0; h < 24; ++h)
        heures.append(QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')));
    PubCampagnesDiffusions_Heures = listeCentree(m_groupe, "PubCampagnesDiffusions_Heures", heures);
    auto *libelleHeures = etiquette(m_groupe, kLegendeHeures, PubCampagnesDiffusions_Heures);

    PubCampagnesDiffusions_Quantite = nomme<QSpinBox>(m_groupe, "PubCampagnesDiffusions_Quantite");
    PubCampagnesDiffusions_Quantite->setRange(0, TEditeurCampagnes::kQuantiteMax);
    auto *libelleQuantite = etiquette(m_groupe, kLegendeQuantite, PubCampagnesDiffusions_Quantite);
    PubCampagnes_Degre = nomme<QSpinBox>(m_groupe, "PubCampagnes_Degre");
    PubCampagnes_Degre->setRange(TEditeurCampagnes::kDegreMin, TEditeurCampagnes::kDegreMax);
    auto *libelleDegre = etiquette(m_groupe, kLegendeDegre, PubCampagnes_Degre);

    // Each end of the period is split over a day field and a time field, which
    // PubCampagnesPeriode_DebutJourChange joins again before the editor sees them.
    PubCampagnesPeriode_DebutJour = jour(m_groupe, "PubCampagnesPeriode_DebutJour");
    auto *libelleDebut = etiquette(m_groupe, kLegendeDebut, PubCampagnesPeriode_DebutJour);
    PubCampagnesPeriode_DebutHeure = heure(m_groupe, "PubCampagnesPeriode_DebutHeure");
    t.Nom(PubCampagnesPeriode_DebutHeure, kNomHeureDebut);
    PubCampagnesPeriode_FinJour = jour(m_groupe, "PubCampagnesPeriode_FinJour");
    auto *libelleFin = etiquette(m_groupe, kLegendeFin, PubCampagnesPeriode_FinJour);
    PubCampagnesPeriode_FinHeure = heure(m_groupe, "PubCampagnesPeriode_FinHeure");
    t.Nom(PubCampagnesPeriode_FinHeure, kNomHeureFin);
    PubCampagnesPeriode_Suspendre = nomme<QCheckBox>(m_groupe, "PubCampagnesPeriode_Suspendre");
    t.Legende(PubCampagnesPeriode_Suspendre, kLegendeSuspendre);
    PubCampagnesDiffusions_Commentaire = nomme<QPlainTextEdit>(m_groupe, "PubCampagnesDiffusions_Commentaire");
    auto *libelleCommentaire = etiquette(m_groupe, kLegendeCommentaire, PubCampagnesDiffusions_Commentaire);
    // After the caption, which would name it too.
    t.Nom(PubCampagnesDiffusions_Commentaire, kNomCommentaireCampagne);
    HauteurMinimaleLignes(PubCampagnesDiffusions_Commentaire, 3);

    // Four columns: the day and hour lists stand in columns 0 and 1, the captions and fields of
    // the settings in 2 and 3. The folder line and the comment run across the grid.
    auto *grille = new QGridLayout(m_groupe);
    grille->addWidget(libelleSources, 0, 0);
    auto *ligneSources = new QHBoxLayout;
    ligneSources->addWidget(PubCampagnes_Sources, 1);
    ligneSources->addWidget(PubCampagnes_Sources2);
    ligneSources->addWidget(PubCampagnes_SourcesTest);
    grille->addLayout(ligneSources, 0, 1, 1, 3);
    grille->addWidget(libelleJours, 1, 0);
    // The lists end level with the end date, the comment's caption goes
    // beside the pause, the advertiser's pause beside the password and the
    // advertiser's comment beside its caption: rows the page saves for a
    // small screen.
    grille->addWidget(PubCampagnesDiffusions_Jours, 2, 0, 3, 1);
    grille->addWidget(libelleHeures, 1, 1);
    grille->addWidget(PubCampagnesDiffusions_Heures, 2, 1, 3, 1);
    grille->addWidget(libelleQuantite, 1, 2);
    grille->addWidget(PubCampagnesDiffusions_Quantite, 1, 3);
    grille->addWidget(libelleDegre, 2, 2);
    grille->addWidget(PubCampagnes_Degre, 2, 3);
    grille->addWidget(libelleDebut, 3, 2);
    auto *ligneDebut = new QHBoxLayout;
    ligneDebut->addWidget(PubCampagnesPeriode_DebutJour);
    ligneDebut->addWidget(PubCampagnesPeriode_DebutHeure);
    grille->addLayout(ligneDebut, 3, 3);
    grille->addWidget(libelleFin, 4, 2);
    auto *ligneFin = new QHBoxLayout;
    ligneFin->addWidget(PubCampagnesPeriode_FinJour);
    ligneFin->addWidget(PubCampagnesPeriode_FinHeure);
    grille->addLayout(ligneFin, 4, 3);
    grille->addWidget(libelleCommentaire, 5, 0);
    grille->addWidget(PubCampagnesPeriode_Suspendre, 5, 2, 1, 2);
    grille->addWidget(PubCampagnesDiffusions_Commentaire, 6, 0, 1, 4);

    // The advertiser editor.
    m_groupeAnnonceur = nomme<QGroupBox>(this, "PubCampagnes_GroupeAnnonceur");
    t.Legende(m_groupeAnnonceur, kLegendeAnnonceur);
    PubCampagnesAnnonceurs_Ajouter = bouton(m_groupeAnnonceur, "PubCampagnesAnnonceurs_Ajouter");
    PubCampagnesAnnonceurs_Renommer = bouton(m_groupeAnnonceur, "PubCampagnesAnnonceurs_Renommer");
    PubCampagnesAnnonceurs_Supprimer = bouton(m_groupeAnnonceur, "PubCampagnesAnnonceurs_Supprimer");
    t.Legende(PubCampagnesAnnonceurs_Ajouter, kLegendeAjouter);
    t.Nom(PubCampagnesAnnonceurs_Ajouter, kNomAjouterAnnonceur);
    t.Legende(PubCampagnesAnnonceurs_Renommer, kLegendeRenommer);
    t.Nom(PubCampagnesAnnonceurs_Renommer, kNomRenommerAnnonceur);
    t.Legende(PubCampagnesAnnonceurs_Supprimer, kLegendeSupprimer);
    t.Nom(PubCampagnesAnnonceurs_Supprimer, kNomSupprimerAnnonceur);
    PubCampagnesAnnonceurs_Login = nomme<QLineEdit>(m_groupeAnnonceur, "PubCampagnesAnnonceurs_Login");
    PubCampagnesAnnonceurs_Login->setMaxLength(TEditeurCampagnes::kLongueurMaxIdentifiant);
    auto *libelleLogin = etiquette(m_groupeAnnonceur, kLegendeLogin, PubCampagnesAnnonceurs_Login);
    PubCampagnesAnnonceurs_LoginInfos = nomme<QLabel>(m_groupeAnnonceur, "PubCampagnesAnnonceurs_LoginInfos");
    PubCampagnesAnnonceurs_LoginInfos->setTextFormat(Qt::PlainText);
    // Hidden explicitly, so showing the page does not bring it up by itself;
    // PubCampagnesAnnonceurs_LoginChange decides when it appears.
    PubCampagnesAnnonceurs_LoginInfos->setVisible(false);
    t.Legende(PubCampagnesAnnonceurs_LoginInfos, kTexteLoginPris);
    // No parent is passed here, unlike for the neighbouring fields: the field joins the advertiser
    // group when grilleA takes it in.
    PubCampagnesAnnonceurs_Passe = EditionMotDePasse(QStringLiteral("PubCampagnesAnnonceurs_Passe"));
    PubCampagnesAnnonceurs_Passe->setMaxLength(TEditeurCampagnes::kLongueurMaxIdentifiant);
    auto *libellePasse = etiquette(m_groupeAnnonceur, kLegendePasse, PubCampagnesAnnonceurs_Passe);
    PubCampagnesAnnonceurs_Suspendre = nomme<QCheckBox>(m_groupeAnnonceur, "PubCampagnesAnnonceurs_Suspendre");
    t.Legende(PubCampagnesAnnonceurs_Suspendre, kLegendeSuspendreAcces);
    PubCampagnesAnnonceurs_Commentaire = nomme<QPlainTextEdit>(m_groupeAnnonceur, "PubCampagnesAnnonceurs_Commentaire");
    auto *libelleCommentaireA = etiquette(m_groupeAnnonceur, kLegendeCommentaire, PubCampagnesAnnonceurs_Commentaire);
    t.Nom(PubCampagnesAnnonceurs_Commentaire, kNomCommentaireAnnonceur);
    HauteurMinimaleLignes(PubCampagnesAnnonceurs_Commentaire, 3);
    auto *grilleA = new QGridLayout(m_groupeAnnonceur);
    grilleA->addWidget(libelleAnnonceurs, 0, 0);
    grilleA->addWidget(ListeAnnonceurs, 0, 1);
    auto *boutonsA = new QHBoxLayout;
    boutonsA->addWidget(PubCampagnesAnnonceurs_Ajouter);
    boutonsA->addWidget(PubCampagnesAnnonceurs_Renommer);
    boutonsA->addWidget(PubCampagnesAnnonceurs_Supprimer);
    grilleA->addLayout(boutonsA, 0, 2);
    grilleA->addWidget(libelleLogin, 1, 0);
    grilleA->addWidget(PubCampagnesAnnonceurs_Login, 1, 1);
    grilleA->addWidget(PubCampagnesAnnonceurs_LoginInfos, 1, 2);
    grilleA->addWidget(libellePasse, 2, 0);
    grilleA->addWidget(PubCampagnesAnnonceurs_Passe, 2, 1);
    grilleA->addWidget(PubCampagnesAnnonceurs_Suspendre, 2, 2);
    // Keeps the caption level with the first line of the comment, which is several lines high; by
    // default it would be centred beside it.
    grilleA->addWidget(libelleCommentaireA, 3, 0, Qt::AlignTop);
    grilleA->addWidget(PubCampagnesAnnonceurs_Commentaire, 3, 1, 1, 2);

    auto *haut = new QHBoxLayout;
    haut->addWidget(libelleCampagnes);
    haut->addWidget(ListeCampagnes, 1);
    haut->addWidget(PubCampagnes_Ajouter);
    haut->addWidget(PubCampagnes_Renommer);
    haut->addWidget(PubCampagnes_Supprimer);
    auto *disposition = new QVBoxLayout(this);
    disposition->addLayout(haut);
    // The stretch factors share the height 3 to 2 between the campaign and advertiser groups,
    // about 60 and 40 percent, as far as their minimum heights allow.
    disposition->addWidget(m_groupe, 3);
    disposition->addWidget(m_groupeAnnonceur, 2);

    // --- Handlers -------------------------------------------------------------------
    // The editor's questions come before a loss: No by default.
    m_editeur.Confirmer = [this](const QString &texte) {
        // Only an explicit Yes lets the editor go on; any other result counts as a refusal.
        return Demander(this, QMessageBox::Question, texte, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
    };
    // The single path by which changes in the editor come back to the widgets. A handler therefore
    // has no need to update the other controls itself.
    connect(&m_editeur, &TEditeurCampagnes::Actualiser, this, &TPagePubCampagnes::afficher);
    // The hours list goes back to its top for each campaign chosen.
    connect(ListeCampagnes, &QComboBox::editTextChanged, this, [this](const QString &texte) {
        if (m_affichage)
            return;
        // Runs at each keystroke as well as on a pick. For typed text elementCourant gives -1, so
        // the editor can tell a name in progress from an item chosen.
        m_editeur.ListeCampagnesChange(texte, elementCourant(ListeCampagnes, texte));
        PubCampagnesDiffusions_Heures->scrollToTop();
    });
    // Needed besides editTextChanged: picking another item of the same name leaves the text
    // unchanged, so that signal stays silent while this one still gives the index. It is emitted
    // for user choices only, hence no test of m_affichage.
    connect(ListeCampagnes, &QComboBox::activated, this, [this](int index) {
        m_editeur.ListeCampagnesChange(ListeCampagnes->itemText(index), index);
        PubCampagnesDiffusions_Heures->scrollToTop();
    });
    // A name typed in either combo is chosen once the operator leaves it (to
    // a field, a button, another page); the window losing the keyboard or
    // the combo's own list opening is no such leaving.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *avant, QWidget *apres) {
        // True when the focus goes from inside the combo to another widget of the application. The
        // new widget is null when the window loses the keyboard, and an open popup means that a
        // list is being used; neither counts as leaving.
        const auto quitte = [avant, apres](QComboBox *liste) {
            const auto dans = [liste](QWidget *w) { return w && (w == liste || liste->isAncestorOf(w)); };
            return dans(avant) && apres && !dans(apres) && !QApplication::activePopupWidget();
        };
        // The widget losing the focus lies in at most one of the two combos, so one change of
        // focus confirms at most one name.
        if (quitte(ListeCampagnes))
            m_editeur.ConfirmerCampagneSaisie();
        if (quitte(ListeAnnonceurs))
            m_editeur.ConfirmerAnnonceurSaisie();
    });
    ListeCampagnes->lineEdit()->installEventFilter(this);
    ListeAnnonceurs->lineEdit()->installEventFilter(this);
    connect(ListeAnnonceurs, &QComboBox::editTextChanged, this, [this](const QString &texte) {
        if (!m_affichage)
            m_editeur.ListeAnnonceursChange(texte, elementCourant(ListeAnnonceurs, texte));
    });
    connect(ListeAnnonceurs, &QComboBox::activated, this,
            [this](int index) { m_editeur.ListeAnnonceursChange(ListeAnnonceurs->itemText(index), index); });
    // "Ajouter" greys itself once the name is stored: the keyboard goes on
    // with the new item's name, where the operator sees it.
    connect(PubCampagnes_Ajouter, &QPushButton::clicked, this, [this] {
        m_editeur.PubCampagnes_AjouterClick();
        if (window()->isVisible())
            ListeCampagnes->setFocus();
    });
    connect(PubCampagnes_Renommer, &QPushButton::clicked, this, [this] { m_editeur.PubCampagnes_RenommerClick(); });
    connect(PubCampagnes_Supprimer, &QPushButton::clicked, this, [this] {
        // Remembered so that the focus moves only when this click removed the last campaign. If
        // the deletion is refused, the list is still filled afterwards and the focus stays put.
        const bool avant = !m_editeur.Listes().Campagnes.elements.isEmpty();
        m_editeur.PubCampagnes_SupprimerClick();
        // The last one gone, the operator types the next name at once.
        if (avant && m_editeur.Listes().Campagnes.elements.isEmpty() && window()->isVisible())
            ListeCampagnes->setFocus();
    });
    connect(PubCampagnesAnnonceurs_Ajouter, &QPushButton::clicked, this, [this] {
        m_editeur.PubCampagnesAnnonceurs_AjouterClick();
        if (window()->isVisible())
            ListeAnnonceurs->setFocus();
    });
    connect(PubCampagnesAnnonceurs_Renommer, &QPushButton::clicked, this,
            [this] { m_editeur.PubCampagnesAnnonceurs_RenommerClick(); });
    connect(PubCampagnesAnnonceurs_Supprimer, &QPushButton::clicked, this,
            [this] { m_editeur.PubCampagnesAnnonceurs_SupprimerClick(); });

    // One handler serves these fields because it reads them all again, whichever changed. The
    // period's fields are left out and have their own handler.
    const auto sources = [this] { PubCampagnes_SourcesChange(); };
    // textEdited reports typing but not setText, so a folder written into the field by code does
    // not arrive this way; PubCampagnes_SourcesChoisi passes that one on.
    connect(PubCampagnes_Sources, &QLineEdit::textEdited, this, sources);
    connect(PubCampagnesDiffusions_Jours, &QListWidget::itemSelectionChanged, this, sources);
    connect(PubCampagnesDiffusions_Heures, &QListWidget::itemSelectionChanged, this, sources);
    connect(PubCampagnesDiffusions_Quantite, &QSpinBox::valueChanged, this, sources);
    connect(PubCampagnes_Degre, &QSpinBox::valueChanged, this, sources);
    connect(PubCampagnesPeriode_Suspendre, &QCheckBox::toggled, this, sources);
    connect(PubCampagnesDiffusions_Commentaire, &QPlainTextEdit::textChanged, this, sources);
    // The argument names the end of the period that changed: true for the start, false for the
    // end. The day and the time of one end lead to the same call.
    connect(PubCampagnesPeriode_DebutJour, &QDateEdit::dateChanged, this,
            [this] { PubCampagnesPeriode_DebutJourChange(true); });
    connect(PubCampagnesPeriode_DebutHeure, &QTimeEdit::timeChanged, this,
            [this] { PubCampagnesPeriode_DebutJourChange(true); });
    connect(PubCampagnesPeriode_FinJour, &QDateEdit::dateChanged, this,
            [this] { PubCampagnesPeriode_DebutJourChange(false); });
    connect(PubCampagnesPeriode_FinHeure, &QTimeEdit::timeChanged, this,
            [this] { PubCampagnesPeriode_DebutJourChange(false); });
    const auto annonceur = [this] { PubCampagnesAnnonceurs_CommentaireChange(); };
    connect(PubCampagnesAnnonceurs_Passe, &QLineEdit::textEdited, this, annonceur);
    // The login takes its own route, as the notice about a login in use has to be brought up to
    // date before the values go to the editor.
    connect(PubCampagnesAnnonceurs_Login, &QLineEdit::textEdited, this,
            [this] { PubCampagnesAnnonceurs_LoginChange(true); });
    connect(PubCampagnesAnnonceurs_Suspendre, &QCheckBox::toggled, this, annonceur);
    connect(PubCampagnesAnnonceurs_Commentaire, &QPlainTextEdit::textChanged, this, annonceur);

    m_legendes.Inscrire(this, [this] { appliquerLangue(); });
    // First filling of the page from the editor's present state; until then the widgets hold Qt's
    // defaults.
    afficher();
    // The self-promotion item is named in the language: the editor's text
    // follows it when that item is the one shown.
    RegistreTraduction().InscrireActualisation(this, [this] {
        // Both tests are needed: item 0 can be the shown one while the operator types another name
        // over it, and that text must survive a change of language. Only a text still starting
        // with the star is replaced by the translated label.
        if (m_editeur.IndexAnnonceur == 0 && m_editeur.TexteAnnonceur.startsWith(u'*'))
            m_editeur.TexteAnnonceur = LibelleAutopromotion();
        RemplacerElementsListe(ListeAnnonceurs, m_editeur.NomsAnnonceurs());
        afficher();
    });
}

// Renames the days row by row, so row i still stands for day i and the mask keeps its meaning. The
// hours are plain digits and need no translation.
void TPagePubCampagnes::appliquerLangue()
{
    const QStringList jours = NomsJours();
    for (int i = 0; i < jours.size(); ++i)
        RemplacerElementListe(PubCampagnesDiffusions_Jours, i, jours.at(i));
}

// Takes back the callback that captured this page. The connections were made with the page as
// receiver or context, so Qt drops those on its own.
TPagePubCampagnes::~TPagePubCampagnes()
{
    // The editor outlives the page: its question must not reach it.
    m_editeur.Confirmer = nullptr;
}

bool TPagePubCampagnes::eventFilter(QObject *objet, QEvent *evenement)
{
    // A name selected whole, to type another over it: the item it names,
    // shown and editable, is the one the new name is for. A completion only
    // ever selects the end of a name. Seen as the key is first offered: the
    // window's own handling of Ctrl+A in its fields takes the key itself.
    const bool touche = evenement->type() == QEvent::ShortcutOverride || evenement->type() == QEvent::KeyPress;
    // Both event types accepted above carry a QKeyEvent, which is what makes the cast valid; the
    // type is tested first for that reason. The match follows the platform's own shortcut for
    // selecting everything.
    if (touche && static_cast<QKeyEvent *>(evenement)->matches(QKeySequence::SelectAll)) {
        if (objet == ListeCampagnes->lineEdit())
            m_editeur.ConfirmerCampagneSaisie();
        else if (objet == ListeAnnonceurs->lineEdit())
            m_editeur.ConfirmerAnnonceurSaisie();
    }
    // The event is passed on rather than consumed, so confirming the name does not stop the field
    // from selecting its text.
    return QWidget::eventFilter(objet, evenement);
}

// Selects a campaign by its identifier. The row is handed over with the name, so that of two
// campaigns of one name the right one is shown; an identifier that is not in the list changes
// nothing.
void TPagePubCampagnes::MontrerCampagne(qint64 idCampagne)
{
    const auto &campagnes = m_editeur.Listes().Campagnes.elements;
    for (int i = 0; i < campagnes.size(); ++i) {
        if (campagnes.at(i).Id == idCampagne) {
            m_editeur.ListeCampagnesChange(campagnes.at(i).Nom, i);
            return;
        }
    }
}

void TPagePubCampagnes::afficher()
{
    // The change handlers stay quiet while the editor is filled.
    const QScopedValueRollback<bool> garde(m_affichage, true);
    // Each blocker restores the signal state it found when the vector is destroyed, on leaving the
    // function. Blocking stops the widgets' signals at the source, and m_affichage makes the
    // handlers that test it return if they are reached all the same.
    std::vector<std::unique_ptr<QSignalBlocker>> bloqueurs;
    for (QObject *objet : std::initializer_list<QObject *>{
             ListeCampagnes, ListeAnnonceurs, PubCampagnes_Sources, PubCampagnesDiffusions_Jours,
             PubCampagnesDiffusions_Heures, PubCampagnesDiffusions_Quantite, PubCampagnes_Degre,
             PubCampagnesPeriode_DebutJour, PubCampagnesPeriode_DebutHeure, PubCampagnesPeriode_FinJour,
             PubCampagnesPeriode_FinHeure, PubCampagnesPeriode_Suspendre, PubCampagnesDiffusions_Commentaire,
             PubCampagnesAnnonceurs_Login, PubCampagnesAnnonceurs_Passe, PubCampagnesAnnonceurs_Suspendre,
             PubCampagnesAnnonceurs_Commentaire})
        bloqueurs.push_back(std::make_unique<QSignalBlocker>(objet));
    TEditeurCampagnes &e = m_editeur;
    remplir(ListeCampagnes, e.NomsCampagnes());
    // Comes after remplir, because the editor's index refers to the list of names just loaded.
    montrerTexte(ListeCampagnes, e.TexteCampagne, e.IndexCampagne);
    remplir(ListeAnnonceurs, e.NomsAnnonceurs());
    montrerTexte(ListeAnnonceurs, e.TexteAnnonceur, e.IndexAnnonceur);
    PubCampagnes_Ajouter->setEnabled(e.AjouterCampagneActif);
    PubCampagnes_Renommer->setEnabled(e.RenommerCampagneActif);
    PubCampagnes_Supprimer->setEnabled(e.SupprimerCampagneActif);
    PubCampagnesAnnonceurs_Ajouter->setEnabled(e.AjouterAnnonceurActif);
    PubCampagnesAnnonceurs_Renommer->setEnabled(e.RenommerAnnonceurActif);
    PubCampagnesAnnonceurs_Supprimer->setEnabled(e.SupprimerAnnonceurActif);

    const TValeursCampagne &c = e.Campagne;
    for (QWidget *w : std::initializer_list<QWidget *>{
             PubCampagnes_Sources, PubCampagnes_Sources2, PubCampagnes_SourcesTest, PubCampagnesDiffusions_Jours,
             PubCampagnesDiffusions_Heures, PubCampagnes_Degre, PubCampagnesPeriode_DebutJour,
             PubCampagnesPeriode_DebutHeure, PubCampagnesPeriode_FinJour, PubCampagnesPeriode_FinHeure,
             PubCampagnesPeriode_Suspendre, PubCampagnesDiffusions_Commentaire})
        w->setEnabled(e.EditeurCampagneActif);
    // The quantity has a flag of its own and is left out of the loop above, so it can be disabled
    // while the rest of the campaign stays editable.
    PubCampagnesDiffusions_Quantite->setEnabled(e.QuantiteActive);
    ListeAnnonceurs->setEnabled(e.ListeAnnonceursActive);
    // Written only when different: setText moves the cursor to the end, and since this function
    // runs after each typed character, editing in the middle of the path would otherwise be
    // impossible.
    if (PubCampagnes_Sources->text() != c.Repertoire)
        PubCampagnes_Sources->setText(c.Repertoire);
    // A folder that is not there now is kept, and shown in red. Only the
    // enabled colours change: disabled, the field greys with its group.
    QPalette palette = this->palette();
    if (c.RepertoireManquant && e.EditeurCampagneActif) {
        for (const QPalette::ColorGroup groupe : {QPalette::Active, QPalette::Inactive})
            palette.setColor(groupe, QPalette::Text, Qt::red);
    }
    // Set at each refresh from a palette derived anew from the page's, so the red disappears as
    // soon as the folder is no longer marked missing.
    PubCampagnes_Sources->setPalette(palette);
    selectionner(PubCampagnesDiffusions_Jours, c.Jours);
    selectionner(PubCampagnesDiffusions_Heures, c.Heures);
    PubCampagnesDiffusions_Quantite->setValue(c.Quantite);
    PubCampagnes_Degre->setValue(c.Degre);
    // Day and time are set one after the other. With live signals the handler would run in
    // between, join the new day with the old time and write that moment into the editor.
    PubCampagnesPeriode_DebutJour->setDate(dateHeure(c.Debut).date());
    PubCampagnesPeriode_DebutHeure->setTime(dateHeure(c.Debut).time());
    PubCampagnesPeriode_FinJour->setDate(dateHeure(c.Fin).date());
    PubCampagnesPeriode_FinHeure->setTime(dateHeure(c.Fin).time());
    PubCampagnesPeriode_Suspendre->setChecked(c.Suspendre);
    // The same precaution as for the folder: setPlainText resets the cursor and the undo history,
    // so it must not run for a text that is already there.
    if (PubCampagnesDiffusions_Commentaire->toPlainText() != c.Commentaire)
        PubCampagnesDiffusions_Commentaire->setPlainText(c.Commentaire);

    const TValeursAnnonceur &a = e.Annonceur;
    for (QWidget *w :
         std::initializer_list<QWidget *>{PubCampagnesAnnonceurs_Login, PubCampagnesAnnonceurs_Passe,
                                          PubCampagnesAnnonceurs_Suspendre, PubCampagnesAnnonceurs_Commentaire})
        w->setEnabled(e.EditeurAnnonceurActif);
    // Each caption goes grey with the control it names.
    for (QLabel *legende : findChildren<QLabel *>()) {
        // Runs after the controls have been enabled or disabled, since it copies their state.
        // Labels without a buddy, such as the login notice, are passed over.
        if (const QWidget *controle = legende->buddy())
            legende->setEnabled(controle->isEnabled());
    }
    if (PubCampagnesAnnonceurs_Login->text() != a.Login)
        PubCampagnesAnnonceurs_Login->setText(a.Login);
    if (PubCampagnesAnnonceurs_Passe->text() != a.Passe)
        PubCampagnesAnnonceurs_Passe->setText(a.Passe);
    PubCampagnesAnnonceurs_Suspendre->setChecked(a.Suspendre);
    if (PubCampagnesAnnonceurs_Commentaire->toPlainText() != a.Commentaire)
        PubCampagnesAnnonceurs_Commentaire->setPlainText(a.Commentaire);
    // Last, because it reads the login field and its enabled state, both set above. With false it
    // only updates the notice and sends nothing to the editor.
    PubCampagnesAnnonceurs_LoginChange(false);
}

// Passes on a folder that was put into the field other than by typing. It compares the field with
// the editor's value to learn whether anything was chosen.
void TPagePubCampagnes::PubCampagnes_SourcesChoisi()
{
    // A cancelled browse leaves the text as it was: nothing was chosen.
    if (PubCampagnes_Sources->text() != m_editeur.Campagne.Repertoire)
        m_editeur.ChoisirRepertoire(PubCampagnes_Sources->text());
}

void TPagePubCampagnes::PubCampagnes_SourcesChange()
{
    if (m_affichage)
        return;
    // Starts from a copy of the editor's values, so what is not read below, the start and end of
    // the period among them, goes back unchanged.
    TValeursCampagne v = m_editeur.Campagne;
    v.Repertoire = PubCampagnes_Sources->text();
    v.Jours = masque(PubCampagnesDiffusions_Jours);
    v.Heures = masque(PubCampagnesDiffusions_Heures);
    v.Quantite = PubCampagnesDiffusions_Quantite->value();
    v.Degre = PubCampagnes_Degre->value();
    v.Suspendre = PubCampagnesPeriode_Suspendre->isChecked();
    v.Commentaire = PubCampagnesDiffusions_Commentaire->toPlainText();
    m_editeur.ModifierCampagne(v);
    // The folder's mark may change.
    afficher();
}

// Joins the day and time of one end into a local Unix time and sends that end alone. A day field
// at 2 May with a time field at 08:30:00 gives the moment of 2 May, 08:30:00 local time.
void TPagePubCampagnes::PubCampagnesPeriode_DebutJourChange(bool debut)
{
    if (m_affichage)
        return;
    const QDate jour = (debut ? PubCampagnesPeriode_DebutJour : PubCampagnesPeriode_FinJour)->date();
    const QTime heure = (debut ? PubCampagnesPeriode_DebutHeure : PubCampagnesPeriode_FinHeure)->time();
    m_editeur.PubCampagnesPeriode_DebutJourChange(debut, UnixLocale(QDateTime(jour, heure)));
}

void TPagePubCampagnes::PubCampagnesAnnonceurs_CommentaireChange()
{
    if (m_affichage)
        return;
    // Starts from an empty value, unlike the campaign's handler: a field added to
    // TValeursAnnonceur must be read here as well, or it reaches the editor with its default.
    TValeursAnnonceur v;
    v.Login = PubCampagnesAnnonceurs_Login->text();
    v.Passe = PubCampagnesAnnonceurs_Passe->text();
    v.Suspendre = PubCampagnesAnnonceurs_Suspendre->isChecked();
    v.Commentaire = PubCampagnesAnnonceurs_Commentaire->toPlainText();
    m_editeur.PubCampagnesAnnonceurs_CommentaireChange(v);
}

// Updates the notice about a login in use and, when the user caused the change, sends the
// advertiser's values on. The notice is information only: a login already taken is passed to the
// editor like any other.
void TPagePubCampagnes::PubCampagnesAnnonceurs_LoginChange(bool parUtilisateur)
{
    const bool pris = LoginDejaUtilise(m_editeur.Listes().Annonceurs.elements, m_editeur.IndexAnnonceur,
                                       PubCampagnesAnnonceurs_Login->text());
    // A disabled field shows no notice, whatever login it holds, since the operator could not
    // change it there.
    PubCampagnesAnnonceurs_LoginInfos->setVisible(pris && PubCampagnesAnnonceurs_Login->isEnabled());
    if (parUtilisateur)
        PubCampagnesAnnonceurs_CommentaireChange();
}

} // namespace ondi
