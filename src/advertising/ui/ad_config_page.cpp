/*
 * Builds the advertising settings page and moves values between its controls and m_configuration.
 * While the user types, handlers write into Reglages and redraw the pattern; the end-of-edit and
 * mode handlers then compare Reglages with ConfigPublicites and call AppliquerInterfacePublicites
 * when they differ. ChargerReglages goes the other way, filling the controls under m_chargement so
 * that their signals do not write half-loaded values back. Changes to the minutes, the maximum or
 * the ratio also ask m_planification for a recomputation. The playlist buttons and the web group
 * both end in the signal afficherScript, which hands a script over for display.
 */
#include "advertising/ui/ad_config_page.h"

#include "advertising/ad_config_rules.h"
#include "advertising/ad_planning_core.h"
#include "advertising/ui/ad_web_access.h"
#include "foundation/ui/caption_table.h"
#include "foundation/encodings.h"
#include "foundation/safe_format.h"
#include "foundation/texts.h"
#include "foundation/translation_registry.h"
#include "foundation/ui/dialogs.h"
#include "foundation/ui/page_widgets.h"
#include "foundation/ui/shared_handlers.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace ondi {
namespace {

// The numbers of the page's texts.
constexpr int kLegendePage = 571;
constexpr int kLegendeOutil = 572;
constexpr int kLegendeMinutes = 573;
constexpr int kLegendeMinute = 575;
constexpr int kLegendeAjouter = 582;
constexpr int kLegendeRetirer = 583;
constexpr int kLegendeSpots = 584;
constexpr int kLegendeMaximum = 585;
constexpr int kLegendeRatio = 586;
constexpr int kLegendeInterface = 900;
constexpr int kLegendeMode1 = 570; // "%s" filled with nothing
constexpr int kLegendeMode2 = 901;
constexpr int kLegendeFichier = 902;
constexpr int kLegendeTest = 903;
constexpr int kLegendeDestination = 904;
constexpr int kLegendeNom = 905;
constexpr int kLegendeDossiers = 906;
// The three folders: their kind, then on a second line what is asked.
constexpr int kLegendeDossier = 576;
constexpr int kLegendeDecrochages = 577;
constexpr int kLegendeRaccrochages = 578;
constexpr int kLegendeLogos = 579;
// Names for the screen reader only: the captions say too little.
constexpr int kNomListe = 907;
constexpr int kNomSchema = 908;
constexpr int kNomChoisirFichier = 909;
constexpr int kNomTestFichier = 910;
constexpr int kNomChoisirDossier = 911;
// Shared by the chooser buttons; it carries no text number because it is the same in every
// language.
const QString kLegendeParcourir = QStringLiteral("...");

constexpr int kTexteCopie = 580;         // the minutes' label, %s = minutes of lead
constexpr int kTexteFormat = 574;        // the folder page's notice, %s = extension
constexpr int kTextePlaylist = 232;      // "Playlist"
constexpr int kTexteVide = 287;          // "(vide)"
constexpr int kTexteCreerFichiers = 635; // create the folder's files?
constexpr int kTexteCreerPlaylist = 638; // create the playlist file?

// Icons of 16 pixels at a step of 24 leave 8 pixels between neighbours; in a row 20 pixels high
// they leave 4, split evenly above and below.
constexpr int kPasIcone = 24;
constexpr int kTailleIcone = 16;
constexpr int kHauteurLigne = 20;

// Proposed when the script shown has no content from a file: the list composed in folder mode, and
// a playlist file that is absent or blank.
const QString kNomPlaylistDefaut = QStringLiteral("playlist.pls");
const QString kExtensionDefaut = QStringLiteral("PLS");

// A letter without a case of its own still gets drawn, in the grey of the sound logos, so a new
// kind of spot needs a case here to stand out.
QColor couleurLettre(QChar lettre)
{
    switch (lettre.unicode()) {
    case 'P':
        return QColor(0x30, 0x70, 0xC0); // advertiser spot
    case 'A':
        return QColor(0x2E, 0x9A, 0x4A); // self-promotion
    case 'I':
        return QColor(0xE0, 0x8A, 0x1C); // intro jingle
    case 'F':
        return QColor(0x8E, 0x44, 0xAD); // end jingle
    default:
        return QColor(0x70, 0x70, 0x70); // sound logo
    }
}

// The default for the ouvrirDossier member. fromLocalFile is needed because a bare path such as
// "D:/pub" would otherwise have its drive letter read as a URL scheme.
void ouvrirDossierDuBureau(const QString &dossier)
{
    OuvrirDansNavigateur(QUrl::fromLocalFile(dossier));
}

// The width is measured on four dots although the caption has three, plus 16 pixels for the frame,
// so the button stays narrow and still follows the font.
QPushButton *boutonParcourir(const QString &nom)
{
    auto *b = Bouton(nom, kLegendeParcourir);
    b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
    return b;
}

} // namespace

// --- The pattern ------------------------------------------------------------------

TSchemaPublicites::TSchemaPublicites(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PubConfig_Spots_Schema"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Holds until definirLignes sets the real height; 10 is also the least it will set, for a
    // pattern without rows.
    setFixedHeight(10);
}

// Takes the rows as strings of one letter per spot and fits the widget to them: 3 rows give a
// height of 60 pixels, none gives 10. The rows joined by spaces become the accessible description,
// since the drawing itself cannot be read by a screen reader.
void TSchemaPublicites::definirLignes(const QStringList &lignes)
{
    m_lignes = lignes;
    setFixedHeight(std::max(10, int(lignes.size()) * kHauteurLigne));
    setAccessibleDescription(lignes.join(u' '));
    // The hinted width depends on the longest row, which can change while the number of rows, and
    // so the height, stays the same; the layout has to be told explicitly.
    updateGeometry();
    update();
}

// A row of n icons really covers n * 24 - 8 pixels, the last one having no gap after it. The hint
// of n * 24 + 8 therefore leaves 8 pixels on each side: 5 letters draw 112 pixels and ask for 128.
QSize TSchemaPublicites::sizeHint() const
{
    qsizetype longueur = 0;
    for (const QString &ligne : m_lignes)
        longueur = std::max(longueur, ligne.size());
    return {int(longueur) * kPasIcone + 8, height()};
}

void TSchemaPublicites::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont police = font();
    police.setBold(true);
    // A size in pixels, not points, keeps the letter inside its 16-pixel square whatever the
    // screen's resolution setting.
    police.setPixelSize(11);
    p.setFont(police);
    for (int r = 0; r < m_lignes.size(); ++r) {
        const QString &ligne = m_lignes.at(r);
        // Centres the row on its drawn width, hence the + 8 that takes back the gap after the last
        // icon. With a width of 200 and 5 letters, x0 is (200 - 120 + 8) / 2 = 44 and the row ends
        // at 156, which leaves 44 on the right too.
        const int x0 = (width() - kPasIcone * int(ligne.size()) + 8) / 2;
        const int y = r * kHauteurLigne + 2;
        for (int i = 0; i < ligne.size(); ++i) {
            const QRect icone(x0 + i * kPasIcone, y, kTailleIcone, kTailleIcone);
            // The pen changes twice per icon: none while the square is filled, so that it gets no
            // outline, then white for the letter, which is drawn with the pen.
            p.setPen(Qt::NoPen);
            p.setBrush(couleurLettre(ligne.at(i)));
            p.drawRoundedRect(icone, 3, 3);
            p.setPen(Qt::white);
            p.drawText(icone, Qt::AlignCenter, ligne.at(i));
        }
    }
}

// --- The minute up-down ----------------------------------------------------------------

TSpinMinute::TSpinMinute(QWidget *parent)
    : QSpinBox(parent)
{
    setObjectName(QStringLiteral("PubConfig_Minute"));
    lineEdit()->setObjectName(QStringLiteral("PubConfig_Minute2"));
    // Minutes of the hour form a circle: with wrapping, a step up from 59 gives 0 and a step down
    // from 0 gives 59.
    setRange(0, 59);
    setWrapping(true);
}

// The list's entries are made by the same function, so the box and the list show a minute in the
// same form.
QString TSpinMinute::textFromValue(int valeur) const
{
    return MinuteDeuxChiffres(valeur);
}

void TSpinMinute::keyPressEvent(QKeyEvent *evenement)
{
    if (evenement->key() == Qt::Key_Return || evenement->key() == Qt::Key_Enter) {
        // Commits the typed text to the value first. If the value changes, valueChanged refreshes
        // the add button before entree reaches the handler, which tests that button and reads the
        // value.
        interpretText();
        emit entree();
        // The key stops here: neither the base class nor a parent, such as a dialog with a default
        // button, acts on it as well.
        evenement->accept();
        return;
    }
    QSpinBox::keyPressEvent(evenement);
}

// --- The page ------------------------------------------------------------------------

TPageConfigPublicites::TPageConfigPublicites(TPlanificationPublicites &planification, QWidget *parent)
    : QWidget(parent)
    , ouvrirDossier(ouvrirDossierDuBureau)
    , m_planification(planification)
    , m_configuration(planification.Configuration)
{
    setObjectName(QStringLiteral("PageClasseurPublicitesConfiguration"));
    m_legendes.Legende(this, kLegendePage);
    // The controls must exist before what follows: appliquerLangue writes straight into labels,
    // and ChargerReglages fills every edit without testing its pointer.
    construire();
    m_legendes.Inscrire(this, [this] { appliquerLangue(); });
    ChargerReglages();
    // The texts composed from the settings follow the language.
    RegistreTraduction().InscrireActualisation(this, [this] { actualiserInfosNom(); });
}

// The label is created empty and its text number goes to the caption table, so it needs no line in
// appliquerLangue.
QLabel *TPageConfigPublicites::etiquette(int numero, QWidget *buddy)
{
    QLabel *label = Etiquette(QString(), buddy);
    m_legendes.Legende(label, numero);
    return label;
}

// Sets the captions that are not simply one numbered text: one with its placeholder removed, those
// made of two texts, and one that holds a setting. The others are registered with m_legendes where
// the controls are built.
void TPageConfigPublicites::appliquerLangue()
{
    // "%s" stands for nothing here: the caption is the rest.
    PubConfig_Mode1Label->setText(FormaterSansErreur(TexteLegende(kLegendeMode1), {QString()}).trimmed());
    // The radio button has no text of its own, its caption being a separate label, so a screen
    // reader needs this name. It is taken after the label has its new text.
    PubConfig_Mode1->setAccessibleName(PubConfig_Mode1Label->text());
    // Each folder's kind, then what is asked on a line of its own.
    for (const auto &[legende, numero] : std::as_const(m_etiquettesDossiers))
        legende->setText(TexteLegende(numero) + u'\n' + TexteLegende(kLegendeDossier));
    // With CopieEcrans at 5, for example, "%s" becomes "5". The number is read at this moment, so
    // a later change of CopieEcrans shows at the next call.
    PubConfig_Minutes_Label->setText(
        TexteLegende(kTexteCopie).replace(QStringLiteral("%s"), QString::number(m_configuration.CopieEcrans)));
}

TPageConfigPublicites::~TPageConfigPublicites()
{
    // The children outlive this part of the page: an edit losing the focus
    // as it goes must not reach a handler.
    for (QObject *enfant : findChildren<QObject *>())
        disconnect(enfant, nullptr, this, nullptr);
}

void TPageConfigPublicites::construire()
{
    Pub_Outil = new QCheckBox;
    m_legendes.Legende(Pub_Outil, kLegendeOutil);
    Pub_Outil->setObjectName(QStringLiteral("Pub_Outil"));
    // ChargerReglages also moves this box; without the test, loading would reapply the interface
    // as though the user had clicked.
    connect(Pub_Outil, &QCheckBox::toggled, this, [this] {
        if (!m_chargement)
            Pub_OutilClick(true);
    });

    auto *gauche = new QVBoxLayout;
    gauche->addWidget(Pub_Outil);
    gauche->addWidget(construireMinutes());
    // The stretch gives the spare height of the left column to the spots, whose pattern scrolls,
    // and leaves the other groups at their natural size.
    gauche->addWidget(construireSpots(), 1);
    // The jingle folders stand under the spots, so that the right column
    // with the web journal fits a small screen.
    gauche->addWidget(construireDossiers());

    auto *droite = new QVBoxLayout;
    droite->addWidget(construireInterface());
    Publicites_AccesWeb = new TGroupeAccesWebPublicites(m_planification.RapportWeb);
    // The web group's signal is passed on as the page's own, so a receiver connects to the page
    // alone for scripts from either source.
    connect(Publicites_AccesWeb, &TGroupeAccesWebPublicites::afficherScript, this,
            &TPageConfigPublicites::afficherScript);
    droite->addWidget(Publicites_AccesWeb, 1);
    // The tool switch decides whether the web report may be sent.
    Publicites_AccesWeb_URLChange = [groupe = Publicites_AccesWeb] { groupe->Publicites_AccesWeb_URLChange(); };

    // The groups were created without a parent. Adding the two columns to the page's own layout
    // makes the page their parent, and so their owner.
    auto *disposition = new QHBoxLayout(this);
    disposition->addLayout(gauche, 1);
    disposition->addLayout(droite, 1);
}

QWidget *TPageConfigPublicites::construireMinutes()
{
    auto *boite = new QGroupBox;
    m_legendes.Legende(boite, kLegendeMinutes);
    PubConfig_Minutes = new QListWidget;
    PubConfig_Minutes->setObjectName(QStringLiteral("PubConfig_Minutes"));
    // Several minutes can be selected and removed in one go; PubConfig_Minutes_RetirerClick
    // expects a list, not a single item.
    PubConfig_Minutes->setSelectionMode(QAbstractItemView::ExtendedSelection);
    PubConfig_Minutes->setSortingEnabled(true);
    m_legendes.Nom(PubConfig_Minutes, kNomListe);
    // Flowing left to right with wrapping lays the short entries out in lines, like words, so that
    // many minutes fit in the low box.
    PubConfig_Minutes->setFlow(QListView::LeftToRight);
    PubConfig_Minutes->setWrapping(true);
    PubConfig_Minutes->setMaximumHeight(90);
    // Three rows of minutes at least, more than an hour's breaks fill: on a
    // small screen the list gives up the rest.
    PubConfig_Minutes->setMinimumHeight(3 * PubConfig_Minutes->fontMetrics().height()
                                        + 2 * PubConfig_Minutes->frameWidth());
    // The filter makes the Delete key remove the selected minutes; see eventFilter.
    PubConfig_Minutes->installEventFilter(this);
    // A click copies the minute into the box, while a change of selection, by mouse, keyboard or
    // code, only refreshes the two buttons.
    connect(PubConfig_Minutes, &QListWidget::itemClicked, this, [this] { PubConfig_MinutesClick(); });
    connect(PubConfig_Minutes, &QListWidget::itemSelectionChanged, this,
            &TPageConfigPublicites::PubConfig_Minute2Change);

    PubConfig_Minutes_Label = LabelInformation(QStringLiteral("PubConfig_Minutes_Label"));
    PubConfig_Minutes_Label->setBuddy(PubConfig_Minutes);

    PubConfig_Minute = new TSpinMinute;
    PubConfig_Minute->setMinimumWidth(PubConfig_Minute->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 30);
    auto *legendeMinute = etiquette(kLegendeMinute, PubConfig_Minute);
    connect(PubConfig_Minute, &QSpinBox::valueChanged, this, &TPageConfigPublicites::PubConfig_Minute2Change);
    // Enter uses the same handler as the add button, so both ways of adding obey the same checks.
    connect(PubConfig_Minute, &TSpinMinute::entree, this, &TPageConfigPublicites::PubConfig_Minutes_AjouterClick);

    PubConfig_Minutes_Ajouter = Bouton(QStringLiteral("PubConfig_Minutes_Ajouter"), QString());
    PubConfig_Minutes_Retirer = Bouton(QStringLiteral("PubConfig_Minutes_Retirer"), QString());
    m_legendes.Legende(PubConfig_Minutes_Ajouter, kLegendeAjouter);
    m_legendes.Legende(PubConfig_Minutes_Retirer, kLegendeRetirer);
    connect(PubConfig_Minutes_Ajouter, &QPushButton::clicked, this,
            &TPageConfigPublicites::PubConfig_Minutes_AjouterClick);
    connect(PubConfig_Minutes_Retirer, &QPushButton::clicked, this,
            &TPageConfigPublicites::PubConfig_Minutes_RetirerClick);

    auto *grille = new QGridLayout(boite);
    grille->addWidget(PubConfig_Minutes_Label, 0, 0, 1, 5);
    grille->addWidget(PubConfig_Minutes, 1, 0, 1, 5);
    grille->addWidget(legendeMinute, 2, 0);
    grille->addWidget(PubConfig_Minute, 2, 1);
    grille->addWidget(PubConfig_Minutes_Ajouter, 2, 2);
    grille->addWidget(PubConfig_Minutes_Retirer, 2, 3);
    grille->setColumnStretch(4, 1);
    return boite;
}

QWidget *TPageConfigPublicites::construireSpots()
{
    auto *boite = new QGroupBox;
    m_legendes.Legende(boite, kLegendeSpots);
    PubConfig_SpotsMaximum = new QSpinBox;
    PubConfig_SpotsMaximum->setObjectName(QStringLiteral("PubConfig_SpotsMaximum"));
    PubConfig_SpotsMaximum->setRange(kSpotsMaximumMin, kSpotsMaximumMax);
    PubConfig_SpotsAutopromotions = new QSpinBox;
    PubConfig_SpotsAutopromotions->setObjectName(QStringLiteral("PubConfig_SpotsAutopromotions"));
    PubConfig_SpotsAutopromotions->setRange(kRatioMin, kRatioMax);
    // Connected after setRange on purpose: a minimum above 0 moves the new box off 0 and emits
    // valueChanged, and the handler would then overwrite the settings and use the pattern widget,
    // which does not exist yet.
    for (QSpinBox *spin : {PubConfig_SpotsMaximum, PubConfig_SpotsAutopromotions})
        connect(spin, &QSpinBox::valueChanged, this, &TPageConfigPublicites::PubConfig_SpotsAutopromotionsClick);

    // The pattern, centred in its scroll box, which scrolls once it is
    // lower than the rows.
    PubConfig_Spots_Schema = new TSchemaPublicites;
    m_legendes.Nom(PubConfig_Spots_Schema, kNomSchema);
    auto *contenu = new QWidget;
    contenu->setObjectName(QStringLiteral("PubConfig_Spots_SchemaHaut"));
    auto *centre = new QVBoxLayout(contenu);
    centre->addStretch(1);
    centre->addWidget(PubConfig_Spots_Schema);
    centre->addStretch(1);
    PubConfig_Spots_SchemaScroll = new QScrollArea;
    PubConfig_Spots_SchemaScroll->setObjectName(QStringLiteral("PubConfig_Spots_SchemaScroll"));
    PubConfig_Spots_SchemaScroll->setWidget(contenu);
    // The content is stretched to the size of the view; without this, the stretches above and
    // below the pattern would have no room to centre it in.
    PubConfig_Spots_SchemaScroll->setWidgetResizable(true);
    PubConfig_Spots_SchemaScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Three rows of spots at least; on a small screen the rest scrolls.
    PubConfig_Spots_SchemaScroll->setMinimumHeight(70);

    auto *grille = new QGridLayout(boite);
    grille->addWidget(etiquette(kLegendeMaximum, PubConfig_SpotsMaximum), 0, 0);
    grille->addWidget(PubConfig_SpotsMaximum, 0, 1);
    grille->addWidget(etiquette(kLegendeRatio, PubConfig_SpotsAutopromotions), 1, 0);
    grille->addWidget(PubConfig_SpotsAutopromotions, 1, 1);
    grille->addWidget(PubConfig_Spots_SchemaScroll, 2, 0, 1, 3);
    grille->setRowStretch(2, 1);
    grille->setColumnStretch(2, 1);
    return boite;
}

QWidget *TPageConfigPublicites::construireInterface()
{
    auto *boite = new QGroupBox;
    m_legendes.Legende(boite, kLegendeInterface);

    PubConfig_Mode1 = new QRadioButton;
    PubConfig_Mode1->setObjectName(QStringLiteral("PubConfig_Mode1"));
    PubConfig_Mode2 = new QRadioButton;
    PubConfig_Mode2->setObjectName(QStringLiteral("PubConfig_Mode2"));
    // Created without a text number because appliquerLangue composes this caption itself, unlike
    // the second mode's label.
    PubConfig_Mode1Label = Etiquette(QString(), PubConfig_Mode1);
    PubConfig_Mode1Label->setObjectName(QStringLiteral("PubConfig_Mode1Label"));
    PubConfig_Mode2Label = etiquette(kLegendeMode2, PubConfig_Mode2);
    PubConfig_Mode2Label->setObjectName(QStringLiteral("PubConfig_Mode2Label"));
    for (QLabel *label : {PubConfig_Mode1Label, PubConfig_Mode2Label}) {
        // With the hand cursor and the event filter, a click on the label acts as a click on its
        // radio button.
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
    }
    // The two buttons are exclusive: one toggle per change of mode.
    connect(PubConfig_Mode1, &QRadioButton::toggled, this, &TPageConfigPublicites::PubConfig_Mode1Click);

    PubConfig_ClasseurInterface = new QStackedWidget;
    PubConfig_ClasseurInterface->setObjectName(QStringLiteral("PubConfig_ClasseurInterface"));

    // Page 1: a playlist file.
    auto *page1 = new QWidget;
    page1->setObjectName(QStringLiteral("PubConfig_ClasseurInterface_Page1"));
    PubConfig_ClasseurInterface_Page1_Fichier = EditionNommee(
        QStringLiteral("PubConfig_ClasseurInterface_Page1_Fichier"));
    PubConfig_ClasseurInterface_Page1_Fichier2 = boutonParcourir(
        QStringLiteral("PubConfig_ClasseurInterface_Page1_Fichier2"));
    m_legendes.Nom(PubConfig_ClasseurInterface_Page1_Fichier2, kNomChoisirFichier);
    PubConfig_ClasseurInterface_Page1_FichierTest = Bouton(
        QStringLiteral("PubConfig_ClasseurInterface_Page1_FichierTest"), QString());
    m_legendes.Legende(PubConfig_ClasseurInterface_Page1_FichierTest, kLegendeTest);
    m_legendes.Nom(PubConfig_ClasseurInterface_Page1_FichierTest, kNomTestFichier);
    PubConfig_Playlist1 = m_legendes.Legende(Bouton(QStringLiteral("PubConfig_Playlist1"), QString()), kTextePlaylist);
    // Each keystroke goes into the settings, but the interface is applied only at editingFinished,
    // so that a half-typed path is never put into use. The destination folder and the generic name
    // are split in the same way.
    connect(PubConfig_ClasseurInterface_Page1_Fichier, &QLineEdit::textChanged, this,
            &TPageConfigPublicites::PubConfig_ClasseurInterface_Page1_FichierChange);
    connect(PubConfig_ClasseurInterface_Page1_Fichier, &QLineEdit::editingFinished, this,
            &TPageConfigPublicites::PubConfig_ClasseurInterface_Page1_FichierFin);
    connect(PubConfig_ClasseurInterface_Page1_Fichier2, &QPushButton::clicked, this,
            &TPageConfigPublicites::PubConfig_ClasseurInterface_Page1_Fichier2Click);
    connect(PubConfig_ClasseurInterface_Page1_FichierTest, &QPushButton::clicked, this,
            &TPageConfigPublicites::PubConfig_ClasseurInterface_Page1_FichierTestClick);
    // Both pages' playlist buttons lead to this one handler, which chooses what to show from the
    // mode in the settings, not from the button pressed.
    connect(PubConfig_Playlist1, &QPushButton::clicked, this, &TPageConfigPublicites::PubConfig_Playlist2Click);
    auto *grille1 = new QGridLayout(page1);
    grille1->addWidget(etiquette(kLegendeFichier, PubConfig_ClasseurInterface_Page1_Fichier), 0, 0);
    grille1->addWidget(PubConfig_ClasseurInterface_Page1_Fichier, 0, 1);
    grille1->addWidget(PubConfig_ClasseurInterface_Page1_Fichier2, 0, 2);
    auto *boutons1 = new QHBoxLayout;
    boutons1->addStretch(1);
    boutons1->addWidget(PubConfig_ClasseurInterface_Page1_FichierTest);
    boutons1->addWidget(PubConfig_Playlist1);
    grille1->addLayout(boutons1, 1, 0, 1, 3);
    grille1->setRowStretch(2, 1);
    grille1->setColumnStretch(1, 1);

    // Page 2: a folder of files under a generic name.
    auto *page2 = new QWidget;
    page2->setObjectName(QStringLiteral("PubConfig_ClasseurInterface_Page2"));
    PubConfig_RepertoireDestination = EditionNommee(QStringLiteral("PubConfig_RepertoireDestination"));
    PubConfig_RepertoireDestination2 = boutonParcourir(QStringLiteral("PubConfig_RepertoireDestination2"));
    m_legendes.Nom(PubConfig_RepertoireDestination2, kLegendeDestination, kNomChoisirDossier);
    // During a load the text comes from the setting itself and must not be written back;
    // ChargerReglages redraws the pattern once at its end instead of once per edit.
    connect(PubConfig_RepertoireDestination, &QLineEdit::textChanged, this, [this](const QString &texte) {
        if (m_chargement)
            return;
        m_configuration.Reglages.RepertoireDestination = texte;
        actualiserSchema();
    });
    connect(PubConfig_RepertoireDestination, &QLineEdit::editingFinished, this,
            &TPageConfigPublicites::PubConfig_RepertoireDestinationFin);
    PubConfig_NomGenerique = EditionNommee(QStringLiteral("PubConfig_NomGenerique"));
    PubConfig_NomGenerique->setPlaceholderText(QStringLiteral("pub_"));
    connect(PubConfig_NomGenerique, &QLineEdit::textChanged, this,
            &TPageConfigPublicites::PubConfig_NomGeneriqueChange);
    connect(PubConfig_NomGenerique, &QLineEdit::editingFinished, this,
            &TPageConfigPublicites::PubConfig_NomGeneriqueFin);
    PubConfig_NomGenerique_Info = LabelInformation(QStringLiteral("PubConfig_NomGenerique_Info"));
    PubConfig_NomGenerique_Info->setWordWrap(false);
    // A long generic name is cut at the group's edge rather than widening
    // the page, and with it every page of the window.
    PubConfig_NomGenerique_Info->setMinimumWidth(1);
    PubConfig_ClasseurInterface_Page2_Infos = LabelInformation(
        QStringLiteral("PubConfig_ClasseurInterface_Page2_Infos"));
    PubConfig_Playlist2 = m_legendes.Legende(Bouton(QStringLiteral("PubConfig_Playlist2"), QString()), kTextePlaylist);
    connect(PubConfig_Playlist2, &QPushButton::clicked, this, &TPageConfigPublicites::PubConfig_Playlist2Click);
    auto *grille2 = new QGridLayout(page2);
    grille2->addWidget(etiquette(kLegendeDestination, PubConfig_RepertoireDestination), 0, 0);
    // The folder's buttons keep their size: the playlist button under them
    // is wider in some languages.
    auto *destination = new QHBoxLayout;
    destination->addWidget(PubConfig_RepertoireDestination, 1);
    destination->addWidget(PubConfig_RepertoireDestination2);
    // The button that opens the folder receives the edit's object name, not a pointer, so renaming
    // the edit affects the button too.
    destination->addWidget(BoutonOuvrirDossier(PubConfig_RepertoireDestination->objectName()));
    grille2->addLayout(destination, 0, 1, 1, 4);
    grille2->addWidget(etiquette(kLegendeNom, PubConfig_NomGenerique), 1, 0);
    grille2->addWidget(PubConfig_NomGenerique, 1, 1);
    grille2->addWidget(PubConfig_NomGenerique_Info, 1, 2, 1, 3);
    grille2->addWidget(PubConfig_ClasseurInterface_Page2_Infos, 2, 0, 1, 3);
    grille2->addWidget(PubConfig_Playlist2, 2, 3, 1, 2, Qt::AlignBottom);
    grille2->setColumnStretch(1, 1);

    // The order fixes the indexes used elsewhere: 0 is the playlist file, 1 the folder.
    // PubConfig_Mode1Click and ChargerReglages both rely on it.
    PubConfig_ClasseurInterface->addWidget(page1);
    PubConfig_ClasseurInterface->addWidget(page2);

    auto *grille = new QGridLayout(boite);
    grille->addWidget(PubConfig_Mode1, 0, 0);
    grille->addWidget(PubConfig_Mode1Label, 0, 1);
    grille->addWidget(PubConfig_Mode2, 1, 0);
    grille->addWidget(PubConfig_Mode2Label, 1, 1);
    grille->addWidget(PubConfig_ClasseurInterface, 2, 0, 1, 2);
    grille->setColumnStretch(1, 1);
    return boite;
}

// Builds one folder row: caption, edit, chooser and open button. The handler keeps a reference to
// reglage and writes to it long after this method has returned, so the caller must pass a string
// that lives as long as the edit, never a local copy.
QLineEdit *TPageConfigPublicites::dossier(const QString &nom, int numero, QString &reglage, QGridLayout *grille,
                                          int ligne)
{
    QLineEdit *edition = EditionNommee(nom);
    // The chooser takes the edit's name with "2" added, as elsewhere on the page:
    // "PubConfig_Logos" gives "PubConfig_Logos2".
    QPushButton *choisir = boutonParcourir(nom + QStringLiteral("2"));
    connect(edition, &QLineEdit::textChanged, this, [this, &reglage](const QString &texte) {
        if (m_chargement)
            return;
        reglage = texte;
        actualiserSchema();
    });
    QLabel *legende = Etiquette(QString(), edition);
    // Kept apart from m_legendes because this caption joins two texts; appliquerLangue goes
    // through the list to write them.
    m_etiquettesDossiers.append({legende, numero});
    // The kind alone names the edit and its chooser.
    m_legendes.Nom(edition, numero);
    m_legendes.Nom(choisir, numero, kNomChoisirDossier);
    grille->addWidget(legende, ligne, 0);
    grille->addWidget(edition, ligne, 1);
    grille->addWidget(choisir, ligne, 2);
    grille->addWidget(BoutonOuvrirDossier(nom), ligne, 3);
    return edition;
}

QWidget *TPageConfigPublicites::construireDossiers()
{
    auto *boite = new QGroupBox;
    m_legendes.Legende(boite, kLegendeDossiers);
    auto *grille = new QGridLayout(boite);
    // This has to be a reference: its strings are bound into the edits' handlers by dossier, and a
    // copy would be gone once this method returns.
    TReglagesPublicites &r = m_configuration.Reglages;
    PubConfig_Decrochages = dossier(QStringLiteral("PubConfig_Decrochages"), kLegendeDecrochages,
                                    r.RepertoireDecrochages, grille, 0);
    PubConfig_Raccrochages = dossier(QStringLiteral("PubConfig_Raccrochages"), kLegendeRaccrochages,
                                     r.RepertoireRaccrochages, grille, 1);
    PubConfig_Logos = dossier(QStringLiteral("PubConfig_Logos"), kLegendeLogos, r.RepertoireLogos, grille, 2);
    grille->setColumnStretch(1, 1);
    return boite;
}

// Fills the controls from the settings, then brings up to date what depends on them. It can be
// called again at any time, since the list is emptied before it is filled.
void TPageConfigPublicites::ChargerReglages()
{
    Publicites_AccesWeb->ChargerReglages();
    {
        // Without the flag, setting the maximum would run PubConfig_SpotsAutopromotionsClick,
        // which reads both boxes and would store the ratio box's old value over r.Ratio before the
        // next line has loaded it. The rollback restores the flag at the end of the block, even on
        // an early exit.
        QScopedValueRollback<bool> chargement(m_chargement, true);
        const TReglagesPublicites &r = m_configuration.Reglages;
        Pub_Outil->setChecked(r.Actif);
        PubConfig_Minutes->clear();
        for (int minute : r.Minutes)
            PubConfig_Minutes->addItem(MinuteDeuxChiffres(minute));
        // With no minutes set, constFirst may not be called on the list, so the box goes to 0.
        PubConfig_Minute->setValue(r.Minutes.isEmpty() ? 0 : r.Minutes.constFirst());
        PubConfig_SpotsMaximum->setValue(r.Maximum);
        PubConfig_SpotsAutopromotions->setValue(r.Ratio);
        (r.Mode == kInterfaceDossier ? PubConfig_Mode2 : PubConfig_Mode1)->setChecked(true);
        // The radio buttons cannot be relied on for this: on a first load in folder mode the first
        // one is already unchecked, emits no toggled, and PubConfig_Mode1Click does not run.
        PubConfig_ClasseurInterface->setCurrentIndex(r.Mode == kInterfaceDossier ? 1 : 0);
        PubConfig_ClasseurInterface_Page1_Fichier->setText(r.FichierPlaylist);
        PubConfig_RepertoireDestination->setText(r.RepertoireDestination);
        PubConfig_NomGenerique->setText(r.NomGenerique);
        PubConfig_Decrochages->setText(r.RepertoireDecrochages);
        PubConfig_Raccrochages->setText(r.RepertoireRaccrochages);
        PubConfig_Logos->setText(r.RepertoireLogos);
    }
    // Called by hand because setValue and setText emit nothing when the value stays the same, and
    // because some handlers leave early during a load. The flag must be down again here, as it is
    // after the block.
    PubConfig_Minute2Change();
    PubConfig_ClasseurInterface_Page1_FichierChange();
    actualiserInfosNom();
    actualiserSchema();
}

// --- The tool switch -----------------------------------------------------------------

void TPageConfigPublicites::Pub_OutilClick(bool parUtilisateur)
{
    // Also serves PubConfig_SpotsAutopromotionsClick, with false: the interface is then reapplied,
    // but the web group is not called because the switch has not moved.
    m_configuration.Reglages.Actif = Pub_Outil->isChecked();
    m_configuration.ReappliquerInterfacePublicites();
    if (parUtilisateur && Publicites_AccesWeb_URLChange)
        Publicites_AccesWeb_URLChange();
}

// --- The minutes -----------------------------------------------------------------------

void TPageConfigPublicites::PubConfig_Minute2Change()
{
    // Refreshes both buttons after a change of the box, the selection or the list. The minutes are
    // read from the list, not from the settings, because the add and remove handlers call this
    // before minutesModifiees has copied the list there.
    QList<int> minutes;
    for (int i = 0; i < PubConfig_Minutes->count(); ++i)
        minutes.append(PubConfig_Minutes->item(i)->text().toInt());
    // The box's minute can be added only if VerifierEcartMinute accepts it beside the listed ones
    // with the spacing EcartEcrans. PubConfig_Minutes_AjouterClick relies on the button's state
    // and does not repeat this test.
    PubConfig_Minutes_Ajouter->setEnabled(
        VerifierEcartMinute(PubConfig_Minute->value(), minutes, m_configuration.EcartEcrans));
    PubConfig_Minutes_Retirer->setEnabled(!PubConfig_Minutes->selectedItems().isEmpty());
}

void TPageConfigPublicites::PubConfig_Minutes_AjouterClick()
{
    // Enter in the minute's edit adds only what the button would.
    if (!PubConfig_Minutes_Ajouter->isEnabled())
        return;
    const QString texte = MinuteDeuxChiffres(PubConfig_Minute->value());
    // A minute already in the list is left as it is, whatever the spacing test has said.
    if (!PubConfig_Minutes->findItems(texte, Qt::MatchExactly).isEmpty())
        return;
    // The new minute ends up as the only one selected, so an immediate click on the remove button
    // undoes the addition and nothing more.
    PubConfig_Minutes->clearSelection();
    auto *element = new QListWidgetItem(texte);
    PubConfig_Minutes->addItem(element);
    // Selecting works only once the item belongs to a list; before addItem the call would have no
    // effect.
    element->setSelected(true);
    PubConfig_Minute2Change();
    minutesModifiees();
}

void TPageConfigPublicites::PubConfig_Minutes_RetirerClick()
{
    // The selection is copied before the loop because deleting an item takes it out of the widget,
    // and so out of the selection.
    const QList<QListWidgetItem *> selection = PubConfig_Minutes->selectedItems();
    if (selection.isEmpty())
        return;
    for (QListWidgetItem *element : selection)
        delete element;
    PubConfig_Minute2Change();
    minutesModifiees();
}

void TPageConfigPublicites::PubConfig_MinutesClick()
{
    // With several minutes selected, the current one is used. Setting the box refreshes the add
    // button through valueChanged.
    if (const QListWidgetItem *element = PubConfig_Minutes->currentItem())
        PubConfig_Minute->setValue(element->text().toInt());
}

void TPageConfigPublicites::minutesModifiees()
{
    // Copies the list into the settings and announces the change. The settings come first, so that
    // whatever reacts to the calls below finds the new minutes there.
    QList<int> minutes;
    for (int i = 0; i < PubConfig_Minutes->count(); ++i)
        minutes.append(PubConfig_Minutes->item(i)->text().toInt());
    // The widget orders its entries as text; sorting the numbers guarantees ascending minutes in
    // the settings, and ChargerReglages then shows the earliest one in the box.
    std::sort(minutes.begin(), minutes.end());
    m_configuration.Reglages.Minutes = minutes;
    m_planification.DemanderRecalculPublicites(-1, -1, 127, 2);
    // This hook is optional and may be left unset.
    if (m_configuration.OublierDerniereMinuteCompteurs)
        m_configuration.OublierDerniereMinuteCompteurs();
}

// --- Spots and ratio -------------------------------------------------------------------

void TPageConfigPublicites::PubConfig_SpotsAutopromotionsClick()
{
    // Both boxes are read together below, so during a load one of them would still hold its old
    // value.
    if (m_chargement)
        return;
    TReglagesPublicites &r = m_configuration.Reglages;
    TConfigGeneralePublicites &c = m_configuration.ConfigPublicites;
    r.Maximum = PubConfig_SpotsMaximum->value();
    r.Ratio = PubConfig_SpotsAutopromotions->value();
    // Comes before the comparison, so the pattern follows the settings even when nothing has to be
    // applied.
    actualiserSchema();
    // Nothing is reapplied when ConfigPublicites already has both numbers. If it holds 4 and 2 and
    // the maximum goes to 5, the test fails and both are copied.
    if (r.Maximum == c.Maximum && r.Ratio == c.Ratio)
        return;
    // The copy precedes Pub_OutilClick, which reapplies the interface; after it, the old numbers
    // would still be in ConfigPublicites during that call.
    c.Maximum = r.Maximum;
    c.Ratio = r.Ratio;
    Pub_OutilClick(false);
    m_planification.DemanderRecalculPublicites(-1, -1, 127, 2);
}

void TPageConfigPublicites::actualiserSchema()
{
    // The whole settings are passed, which is why the handlers of the folders, the mode and the
    // file redraw the pattern as well as those of the numbers.
    PubConfig_Spots_Schema->definirLignes(LignesSchemaPublicites(m_configuration.Reglages));
}

// --- The interface ---------------------------------------------------------------------

void TPageConfigPublicites::PubConfig_Mode1Click()
{
    // This runs when the first button becomes checked and also when it becomes unchecked, so the
    // mode is read from the second button's state.
    const int mode = PubConfig_Mode2->isChecked() ? kInterfaceDossier : kInterfacePlaylist;
    // The page is turned during a load too; only the writing and applying below are held back.
    PubConfig_ClasseurInterface->setCurrentIndex(mode == kInterfaceDossier ? 1 : 0);
    if (m_chargement)
        return;
    TReglagesPublicites &r = m_configuration.Reglages;
    r.Mode = mode;
    actualiserSchema();
    // A copy, not a reference: the call below receives the values as they were before it, even if
    // it changes ConfigPublicites while it runs.
    const TConfigGeneralePublicites c = m_configuration.ConfigPublicites;
    // The first three arguments are the mode, path and name held so far, the next three those
    // wanted. Only the mode and path follow the button; the name comes from the settings as typed.
    if (mode != c.Mode)
        m_configuration.AppliquerInterfacePublicites(c.Mode, c.Chemin, c.NomGenerique, mode,
                                                     m_configuration.CheminCourant(), r.NomGenerique, false);
}

void TPageConfigPublicites::PubConfig_Mode1LabelClick()
{
    // click() on a button already checked toggles nothing, so PubConfig_Mode1Click does not run
    // again for the same mode.
    PubConfig_Mode1->click();
}

void TPageConfigPublicites::PubConfig_Mode2LabelClick()
{
    PubConfig_Mode2->click();
}

void TPageConfigPublicites::PubConfig_NomGeneriqueChange()
{
    const QString texte = PubConfig_NomGenerique->text();
    // Typing or pasting " pub_" puts "pub_" in the edit; the untrimmed text is never stored,
    // because this call returns and the nested one does the work.
    if (texte != texte.trimmed()) {
        // Comes back here with the trimmed text.
        PubConfig_NomGenerique->setText(texte.trimmed());
        return;
    }
    // Only the write is held back during a load; the names shown below still follow the edit.
    if (!m_chargement)
        m_configuration.Reglages.NomGenerique = texte;
    actualiserInfosNom();
}

void TPageConfigPublicites::PubConfig_NomGeneriqueFin()
{
    const TConfigGeneralePublicites c = m_configuration.ConfigPublicites;
    const QString nom = m_configuration.Reglages.NomGenerique;
    // editingFinished also arrives when the focus leaves an unchanged edit, and the comparison
    // stops the interface from being applied again for that. The mode and path are passed as both
    // old and new, so the name alone changes.
    if (nom != c.NomGenerique)
        m_configuration.AppliquerInterfacePublicites(c.Mode, c.Chemin, c.NomGenerique, c.Mode, c.Chemin, nom, false);
}

void TPageConfigPublicites::actualiserInfosNom()
{
    const TOutilsInterfacePublicites &outils = m_configuration.Outils;
    // The function that builds the names is optional; without it both notices are emptied so that
    // no stale name stays on show.
    if (!outils.NomGenerique) {
        PubConfig_NomGenerique_Info->clear();
        PubConfig_ClasseurInterface_Page2_Infos->clear();
        return;
    }
    const QString modele = PubConfig_NomGenerique->text();
    // Kept apart because it serves twice: as the second line of the notice, under the name for
    // number 0, and as the source of the extension.
    const QString premier = outils.NomGenerique(modele, 1, false, false);
    PubConfig_NomGenerique_Info->setText(outils.NomGenerique(modele, 0, false, false) + u'\n' + premier);
    // The extension comes from the name actually built, not from the edit: a name ending in ".mp3"
    // puts "MP3" in place of "%s".
    PubConfig_ClasseurInterface_Page2_Infos->setText(
        TexteLegende(kTexteFormat).replace(QStringLiteral("%s"), QFileInfo(premier).suffix().toUpper()));
}

void TPageConfigPublicites::PubConfig_ClasseurInterface_Page1_FichierChange()
{
    const QString fichier = PubConfig_ClasseurInterface_Page1_Fichier->text();
    // Spaces alone count as no file. The buttons are set before the loading test, so they are
    // right during a load too.
    const bool present = !fichier.trimmed().isEmpty();
    PubConfig_ClasseurInterface_Page1_FichierTest->setEnabled(present);
    PubConfig_Playlist1->setEnabled(present);
    if (m_chargement)
        return;
    // The text is stored as typed, spaces included; cheminPlaylistCourant trims it when the file
    // is to be read.
    m_configuration.Reglages.FichierPlaylist = fichier;
    actualiserSchema();
}

void TPageConfigPublicites::PubConfig_ClasseurInterface_Page1_FichierFin()
{
    const TConfigGeneralePublicites c = m_configuration.ConfigPublicites;
    const QString fichier = m_configuration.Reglages.FichierPlaylist;
    // In folder mode the file is only remembered in the settings; PubConfig_Mode1Click hands over
    // the path when the mode changes.
    if (c.Mode == kInterfacePlaylist && !MemeChemin(fichier, c.Chemin))
        m_configuration.AppliquerInterfacePublicites(c.Mode, c.Chemin, c.NomGenerique, c.Mode, fichier, c.NomGenerique,
                                                     false);
}

void TPageConfigPublicites::PubConfig_ClasseurInterface_Page1_Fichier2Click()
{
    QString initial = PubConfig_ClasseurInterface_Page1_Fichier->text();
    if (!initial.isEmpty()) {
        // Gives the proposed name the extension .pls. "D:/radio/pub.m3u" becomes
        // "D:/radio/pub.pls". In "D:/radio.1/pub" the last dot lies before the last slash and
        // belongs to the folder, so nothing is cut and the result is "D:/radio.1/pub.pls". With
        // neither dot nor slash both positions are -1 and the extension is simply added.
        const qsizetype point = initial.lastIndexOf(u'.');
        if (point > initial.lastIndexOf(u'/'))
            initial.truncate(point);
        initial += QStringLiteral(".pls");
    }
    // The button's caption is reused as the filters' first word, so they follow the language. The
    // patterns name both letter cases for file systems that tell them apart.
    const QString legende = PubConfig_Playlist1->text();
    TChoixFichier choix;
    choix.filtres = QStringList{QStringLiteral("%1 PLS (*.pls *.PLS)").arg(legende),
                                QStringLiteral("%1 M3U (*.m3u *.M3U)").arg(legende)};
    choix.suffixe = QStringLiteral("pls");
    if (!initial.isEmpty()) {
        const QFileInfo info(initial);
        choix.dossier = info.absolutePath();
        choix.fichier = info.fileName();
    }
    const QString choisi = ChoisirFichierAEnregistrer(window(), choix);
    PubConfig_ClasseurInterface_Page1_Fichier->setText(choisi);
    // Setting the text from code emits textChanged, which stores it, but not editingFinished, so
    // the applying step is called by hand.
    PubConfig_ClasseurInterface_Page1_FichierFin();
}

void TPageConfigPublicites::PubConfig_ClasseurInterface_Page1_FichierTestClick()
{
    const QString fichier = PubConfig_ClasseurInterface_Page1_Fichier->text().trimmed();
    // What opens is the folder that holds the file, so this works even before the file exists.
    // ouvrirDossier is a replaceable function and may be empty.
    if (!fichier.isEmpty() && ouvrirDossier)
        ouvrirDossier(QFileInfo(fichier).absolutePath());
}

void TPageConfigPublicites::PubConfig_RepertoireDestinationFin()
{
    const TConfigGeneralePublicites c = m_configuration.ConfigPublicites;
    const QString destination = m_configuration.Reglages.RepertoireDestination;
    // The counterpart of the playlist file's test: in playlist mode the folder is only kept in the
    // settings until the mode changes.
    if (c.Mode == kInterfaceDossier && !MemeChemin(destination, c.Chemin))
        m_configuration.AppliquerInterfacePublicites(c.Mode, c.Chemin, c.NomGenerique, c.Mode, destination,
                                                     c.NomGenerique, false);
}

QString TPageConfigPublicites::cheminPlaylistCourant() const
{
    return m_configuration.Reglages.FichierPlaylist.trimmed();
}

// Shows the playlist of the current mode through afficherScript, after offering to create what is
// needed if the tool is switched off. A refusal does not end the method: the script is shown
// either way.
void TPageConfigPublicites::PubConfig_Playlist2Click()
{
    const TReglagesPublicites &r = m_configuration.Reglages;
    const bool dossierMode = r.Mode == kInterfaceDossier;
    const QString fichier = cheminPlaylistCourant();
    // With the tool on, no question is asked. With it off, folder mode always asks, while playlist
    // mode asks only when the file does not exist, so an existing one is shown at once.
    if (!r.Actif) {
        if (dossierMode) {
            if (ConfirmerParBoite(window(), Texte(kTexteCreerFichiers)))
                m_configuration.ReappliquerInterfacePublicites(true);
        } else if (!QFileInfo::exists(fichier)) {
            if (ConfirmerParBoite(window(), Texte(kTexteCreerPlaylist)))
                m_configuration.ReappliquerInterfacePublicites(true);
        }
    }

    if (dossierMode) {
        const TOutilsInterfacePublicites &outils = m_configuration.Outils;
        QStringList lignes;
        // Without this function the list stays empty, and the signal still goes out with an empty
        // text.
        if (outils.ConstruirePlaylist)
            lignes = outils.ConstruirePlaylist(
                false,
                FichiersGeneriquesPublicites(DossierDestinationPublicites(r), r.NomGenerique, r.Maximum, outils));
        emit afficherScript(
            {.NomPropose = kNomPlaylistDefaut, .Texte = lignes.join(u'\n'), .Extension = kExtensionDefaut});
        return;
    }

    QString texte;
    QFile f(fichier);
    // Read after the question above, so that a file created on a yes can be shown. An empty path,
    // a file that cannot be opened and one holding only blanks all leave the text empty and lead
    // to the "(vide)" script below.
    if (!fichier.isEmpty() && f.open(QIODevice::ReadOnly))
        texte = DepuisAnsi(f.readAll()).trimmed();
    if (texte.isEmpty()) {
        emit afficherScript(
            {.NomPropose = kNomPlaylistDefaut, .Texte = Texte(kTexteVide), .Extension = kExtensionDefaut});
        return;
    }
    const QFileInfo info(fichier);
    // The real file lends its name and extension: "pub.m3u" is proposed under that name with
    // "M3U".
    emit afficherScript({.NomPropose = info.fileName(), .Texte = texte, .Extension = info.suffix().toUpper()});
}

// --- Keys and clicks ---------------------------------------------------------------------

bool TPageConfigPublicites::eventFilter(QObject *objet, QEvent *evenement)
{
    // The order of the tests matters: the cast to QKeyEvent is valid only once the type is known
    // to be KeyPress. Returning true keeps the list from handling the key as well.
    if (objet == PubConfig_Minutes && evenement->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(evenement)->key() == Qt::Key_Delete) {
        PubConfig_Minutes_RetirerClick();
        return true;
    }
    // The labels have no click signal of their own, so the release of the mouse stands for one.
    if (evenement->type() == QEvent::MouseButtonRelease) {
        if (objet == PubConfig_Mode1Label) {
            PubConfig_Mode1LabelClick();
            return true;
        }
        if (objet == PubConfig_Mode2Label) {
            PubConfig_Mode2LabelClick();
            return true;
        }
    }
    // Everything not consumed above goes on to its widget, so the list keeps its other keys and
    // its mouse handling.
    return QWidget::eventFilter(objet, evenement);
}

} // namespace ondi
