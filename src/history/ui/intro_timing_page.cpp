/*
 * Edits the settings held in m_compteurs.Reglages through check boxes, hour spin boxes, a slider,
 * a file field and clickable colour panels. Actualiser copies the settings into the controls with
 * m_actualisation raised, so that the change handlers stay quiet. A change by the operator takes
 * the opposite path: lireOptions or a handler of its own writes the setting, and the counters
 * object is told where it has to act. Colours live in the settings alone, and couleurDe finds the
 * field of a panel from its object name. The object names are therefore part of the logic, for the
 * panels as for the captions that toggle their check box.
 */
#include "history/ui/intro_timing_page.h"

#include "foundation/texts.h"
#include "foundation/ui/dialogs.h"
#include "foundation/ui/page_widgets.h"
#include "history/ui/counters_window.h"
#include "history/ui/page_texts.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace ondi {

namespace {

// The texts of the page.
enum : int {
    // These numbers are handed to Texte or to m_legendes, which give the text in the current
    // language; none of them is a position on the page.
    kTexteCouleurTexte = 457,
    kTexteCouleurFond = 458,
    kTexteHeures = 459,
    kTexteTester = 460,
    kTexteTransparence = 461,
    kTexteEmissions = 462,
    kTexteOptions = 463,
    kTexteTitreSuivant = 467,
    kTexteAfficher = 468,
    kTexteTitreRecent = 469,
    kTexteArtisteRecent = 470,
    kTexteTransparente = 471,
    kTexteMontrerPublicites = 472,
    kTexteAfficherAutomatiquement = 473,
    kTexteFichierSource = 474,
    kTexteLegendePage = 464,
    kTexteFichierTexte = 465,
    kTexteTousFichiers = 777,
};

// A text made of others: "caption : colour", "caption (hours)".
QString composer(int texte, const char *separateur, int detail, const char *fin = "")
{
    // The separators are read as Latin-1, which suits the plain pieces passed here: " (" with ")"
    // as the ending gives "caption (hours)", and " : " with the default ending gives "caption :
    // colour".
    return Texte(texte) + QLatin1String(separateur) + Texte(detail) + QLatin1String(fin);
}

// The colour dialog's custom colours: the six current colours under the
// letters A to F, the six defaults under I to N.
constexpr int kCouleursDefaut[] = {kCouleurTexteDefaut,         kCouleurEmissionDefaut, kCouleurFondDefaut,
                                   kCouleurProchainTitreDefaut, kCouleurTitreDefaut,    kCouleurArtisteDefaut};

// Only the Window role of the panel's own palette changes. It shows because panneauCouleur turns
// on autoFillBackground; without that the frame would keep its parent's background.
void colorerPanneau(QFrame *panel, int couleur)
{
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, CouleurDepuisEntier(couleur));
    panel->setPalette(palette);
}

} // namespace

// The page keeps a reference to the counters object, and its test buttons keep addresses inside
// Reglages, so that object must outlive the page. The order counts: controls first, then the
// caption callback, then Actualiser, then the connections.
TPageIntroTiming::TPageIntroTiming(TCompteursIntro &compteurs, QWidget *parent)
    : QWidget(parent)
    , m_compteurs(compteurs)
{
    setObjectName(QStringLiteral("PageIntroTiming"));
    TReglagesIntroTiming &r = m_compteurs.Reglages;
    auto *disposition = new QVBoxLayout(this);

    // Each call of caseACocher overwrites this pointer with the row it has just made, so the row
    // must go into a layout before the next call.
    QWidget *ligne = nullptr;
    m_afficher = caseACocher("IntroTiming_Afficher", kTexteAfficher, ligne);
    disposition->addWidget(ligne);

    // The next title.
    auto *suivant = new QGroupBox(this);
    suivant->setObjectName(QStringLiteral("IntroTiming_ProchainTitre"));
    auto *grilleSuivant = new QGridLayout(suivant);
    m_prochainTitre = caseACocher("IntroTiming_ProchainTitre", kTexteTitreSuivant, ligne);
    grilleSuivant->addWidget(ligne, 0, 0, 1, 3);
    m_fichier = EditionNommee(QStringLiteral("IntroTiming_ProchainTitre_Fichier"));
    // Typing is shut off: the path changes through the "..." button or Actualiser, both by
    // setText, and textChanged then leads to the handler that stores it.
    m_fichier->setReadOnly(true);
    QLabel *fichierLabel = m_legendes.Etiquette(kTexteFichierSource, m_fichier);
    grilleSuivant->addWidget(fichierLabel, 1, 0);
    grilleSuivant->addWidget(m_fichier, 1, 1);
    m_fichierTest = Bouton(QStringLiteral("IntroTiming_ProchainTitre_FichierTest"), QStringLiteral("..."));
    m_legendes.Bulle(m_fichierTest, kTexteFichierSource);
    m_legendes.Nom(m_fichierTest, kTexteFichierSource);
    grilleSuivant->addWidget(m_fichierTest, 1, 2);
    QFrame *texteSuivant = panneauCouleur("IntroTiming_ProchainTitre_CouleurTexte");
    grilleSuivant->addWidget(m_legendes.Etiquette(kTexteCouleurTexte, texteSuivant), 2, 0);
    grilleSuivant->addWidget(texteSuivant, 2, 1);
    disposition->addWidget(suivant);

    // Recent plays of the title and of the artist.
    auto *recents = new QGroupBox(this);
    auto *grilleRecents = new QGridLayout(recents);
    // Builds one row of the grid: check box, hours, colour panel and test button. The box and the
    // spin box come back through reference parameters, so the members are set by the call itself.
    const auto ligneRecente = [&](int rangee, const char *nom, int texte, QCheckBox *&boite, QSpinBox *&heures,
                                  const char *nomHeures, const char *nomFond, const char *nomTest, int *couleur) {
        boite = caseACocher(nom, texte, ligne);
        grilleRecents->addWidget(ligne, rangee, 0);
        heures = new QSpinBox(recents);
        heures->setObjectName(QLatin1String(nomHeures));
        heures->setRange(1, 24);
        // The closure outlives this call, so it copies the pointer and the text number. Capturing
        // by reference, as the enclosing lambda does, would leave it pointing at parameters that
        // are gone.
        m_textes.append([heures, texte] {
            heures->setSuffix(QLatin1Char(' ') + Texte(kTexteHeures));
            heures->setAccessibleName(composer(texte, " (", kTexteHeures, ")"));
        });
        grilleRecents->addWidget(heures, rangee, 1);
        QFrame *fond = panneauCouleur(nomFond);
        m_textes.append([fond, texte] { fond->setAccessibleName(composer(texte, " : ", kTexteCouleurFond)); });
        grilleRecents->addWidget(fond, rangee, 2);
        grilleRecents->addWidget(boutonTest(nomTest, couleur), rangee, 3);
    };
    ligneRecente(0, "IntroTiming_Titre", kTexteTitreRecent, m_titre, m_titreHeures, "IntroTiming_Titre_HeuresUpDown",
                 "IntroTiming_Titre_CouleurFond", "IntroTiming_Titre_CouleurTester", &r.TitreCouleurFond);
    ligneRecente(1, "IntroTiming_Artiste", kTexteArtisteRecent, m_artiste, m_artisteHeures,
                 "IntroTiming_Artiste_HeuresUpDown", "IntroTiming_Artiste_CouleurFond",
                 "IntroTiming_Artiste_CouleurTester", &r.ArtisteCouleurFond);
    disposition->addWidget(recents);

    // The window's look.
    auto *options = m_legendes.Legende(new QGroupBox(this), kTexteOptions);
    auto *grilleOptions = new QGridLayout(options);
    QFrame *fond = panneauCouleur("IntroTiming_Options_CouleurFond");
    grilleOptions->addWidget(m_legendes.Etiquette(kTexteCouleurFond, fond), 0, 0);
    grilleOptions->addWidget(fond, 0, 1);
    QFrame *texte = panneauCouleur("IntroTiming_Options_CouleurTexte");
    grilleOptions->addWidget(m_legendes.Etiquette(kTexteCouleurTexte, texte), 1, 0);
    grilleOptions->addWidget(texte, 1, 1);
    m_transparente = caseACocher("IntroTiming_Options_Transparente", kTexteTransparente, ligne);
    grilleOptions->addWidget(ligne, 2, 0);
    m_transparence = new QSlider(Qt::Horizontal, options);
    m_transparence->setObjectName(QStringLiteral("IntroTiming_Options_TransparenteTrackBar"));
    // The slider holds its value within 50 to 220. A stored 30 would show as 50, and the next
    // lireOptions would write 50 into the settings.
    m_transparence->setRange(50, 220);
    m_legendes.Bulle(m_transparence, kTexteTransparence);
    m_legendes.Nom(m_transparence, kTexteTransparence);
    grilleOptions->addWidget(m_transparence, 2, 1);
    m_publicites = caseACocher("IntroTiming_Options_Publicites", kTexteMontrerPublicites, ligne);
    grilleOptions->addWidget(ligne, 3, 0, 1, 2);
    disposition->addWidget(options);

    // The broadcasts.
    auto *emissions = m_legendes.Legende(new QGroupBox(this), kTexteEmissions);
    auto *grilleEmissions = new QGridLayout(emissions);
    m_emissions = caseACocher("IntroTiming_Emissions_Montrer", kTexteAfficherAutomatiquement, ligne);
    grilleEmissions->addWidget(ligne, 0, 0);
    QFrame *fondEmission = panneauCouleur("IntroTiming_Emissions_CouleurFond");
    m_textes.append(
        [fondEmission] { fondEmission->setAccessibleName(composer(kTexteEmissions, " : ", kTexteCouleurFond)); });
    grilleEmissions->addWidget(fondEmission, 0, 1);
    grilleEmissions->addWidget(boutonTest("IntroTiming_Emissions_CouleurTester", &r.EmissionCouleurFond), 0, 2);
    disposition->addWidget(emissions);
    disposition->addStretch();

    // The caption table cannot compose texts of two parts, so this callback runs the closures of
    // m_textes after naming the page. A new composed text needs an entry in that list to follow
    // the language.
    m_legendes.Inscrire(this, [this] {
        LegenderPage(this, Texte(kTexteLegendePage));
        for (const auto &appliquer : m_textes)
            appliquer();
    });
    // The controls take their first values before any connection below exists, so opening the page
    // writes nothing back to the settings.
    Actualiser();

    // The boxes act on their state, so that a change made from the keyboard
    // or through the accessibility bus does what a click does; the page's
    // own refresh is no change of the operator's.
    connect(m_afficher, &QCheckBox::toggled, this, [this] {
        if (!m_actualisation)
            IntroTiming_AfficherCheckboxClick();
    });
    // One handler serves these five boxes because lireOptions rereads them together. Showing the
    // window and the ads option have handlers of their own, since neither setting is read by
    // lireOptions.
    for (QCheckBox *boite : {m_prochainTitre, m_titre, m_artiste, m_transparente, m_emissions})
        connect(boite, &QCheckBox::toggled, this, [this] {
            if (!m_actualisation)
                IntroTiming_Options_VisibleCheckboxClick();
        });
    connect(m_publicites, &QCheckBox::toggled, this, [this] {
        if (!m_actualisation)
            IntroTiming_Options_PublicitesCheckboxClick();
    });
    // A change of hours is stored at once, and OptionsModifiees is not called for it.
    for (QSpinBox *heures : {m_titreHeures, m_artisteHeures})
        connect(heures, &QSpinBox::valueChanged, this, [this] {
            if (!m_actualisation)
                lireOptions();
        });
    connect(m_transparence, &QSlider::valueChanged, this,
            &TPageIntroTiming::IntroTiming_Options_TransparenteTrackBarChange);
    connect(m_fichierTest, &QPushButton::clicked, this, &TPageIntroTiming::IntroTiming_ProchainTitre_FichierTestClick);
    connect(m_fichier, &QLineEdit::textChanged, this, &TPageIntroTiming::IntroTiming_ProchainTitre_FichierChange);
    connect(&m_compteurs, &TCompteursIntro::VisibiliteChangee, this, &TPageIntroTiming::suivreVisibilite);
}

// Makes a row of a check box and its caption and returns the box, with the row in ligne. Both
// names come from nom: "IntroTiming_Titre" gives "IntroTiming_TitreCheckbox" and
// "IntroTiming_TitreLabel". IntroTiming_AfficherLabelClick goes from one to the other by these
// endings, so they must stay in step.
QCheckBox *TPageIntroTiming::caseACocher(const char *nom, int legende, QWidget *&ligne)
{
    ligne = new QWidget(this);
    auto *disposition = new QHBoxLayout(ligne);
    disposition->setContentsMargins(0, 0, 0, 0);
    auto *boite = new QCheckBox(ligne);
    boite->setObjectName(QLatin1String(nom) + QStringLiteral("Checkbox"));
    auto *label = m_legendes.Etiquette(legende, boite);
    label->setObjectName(QLatin1String(nom) + QStringLiteral("Label"));
    label->installEventFilter(this);
    disposition->addWidget(boite);
    // The stretch gives the caption the rest of the row, so a click to the right of its words
    // toggles the box too.
    disposition->addWidget(label, 1);
    return boite;
}

// Makes a colour panel and registers it in m_couleurs, the list Actualiser repaints and
// eventFilter accepts clicks for. The name must be one couleurDe knows, as it decides which
// setting the panel shows and edits.
QFrame *TPageIntroTiming::panneauCouleur(const char *nom)
{
    auto *panel = new QFrame(this);
    panel->setObjectName(QLatin1String(nom));
    panel->setFrameShape(QFrame::Box);
    panel->setAutoFillBackground(true);
    panel->setFixedSize(40, 20);
    panel->setCursor(Qt::PointingHandCursor);
    panel->installEventFilter(this);
    m_couleurs.append(panel);
    return panel;
}

QPushButton *TPageIntroTiming::boutonTest(const char *nom, int *couleur)
{
    QPushButton *bouton = m_legendes.Legende(Bouton(QLatin1String(nom), QString()), kTexteTester);
    // The colour is read through the pointer when the button goes down, not when it is built, so a
    // colour changed meanwhile is the one previewed. Release ends the preview, so the two signals
    // work as a pair.
    connect(bouton, &QPushButton::pressed, this, [this, couleur] { emit ApercuFond(*couleur); });
    connect(bouton, &QPushButton::released, this, [this] { emit FinApercuFond(); });
    m_testeurs.append(bouton);
    return bouton;
}

// Returns the address of the setting behind a panel, for reading and for writing. The last return
// takes whatever name did not match above, so a new panel needs its own test before it or it would
// edit the broadcast colour.
int *TPageIntroTiming::couleurDe(QFrame *panel)
{
    TReglagesIntroTiming &r = m_compteurs.Reglages;
    const QString nom = panel->objectName();
    if (nom == QLatin1String("IntroTiming_ProchainTitre_CouleurTexte"))
        return &r.ProchainTitreCouleurTexte;
    if (nom == QLatin1String("IntroTiming_Titre_CouleurFond"))
        return &r.TitreCouleurFond;
    if (nom == QLatin1String("IntroTiming_Artiste_CouleurFond"))
        return &r.ArtisteCouleurFond;
    if (nom == QLatin1String("IntroTiming_Options_CouleurFond"))
        return &r.CouleurFond;
    if (nom == QLatin1String("IntroTiming_Options_CouleurTexte"))
        return &r.CouleurTexte;
    return &r.EmissionCouleurFond;
}

void TPageIntroTiming::Actualiser()
{
    // While this is set, the handlers reached by the setters below return without acting.
    // Otherwise the first box changed would run lireOptions and overwrite the remaining settings
    // with what the controls still show from before.
    m_actualisation = true;
    const TReglagesIntroTiming &r = m_compteurs.Reglages;
    m_afficher->setChecked(r.Visible);
    m_prochainTitre->setChecked(r.ProchainTitre);
    m_titre->setChecked(r.Titre);
    m_artiste->setChecked(r.Artiste);
    m_transparente->setChecked(r.Transparente);
    m_publicites->setChecked(r.Publicites);
    m_emissions->setChecked(r.Emission);
    // A spin box holds its value within 1 to 24: a stored 0 shows as 1, and becomes 1 in the
    // settings at the next lireOptions.
    m_titreHeures->setValue(r.TitreHeures);
    m_artisteHeures->setValue(r.ArtisteHeures);
    m_transparence->setValue(r.Transparence);
    m_fichier->setText(r.ProchainTitreFichier);
    for (QFrame *panel : m_couleurs)
        colorerPanneau(panel, *couleurDe(panel));
    // The colour test previews on the counters window, so its buttons are enabled only while that
    // window is shown.
    for (QPushButton *bouton : m_testeurs)
        bouton->setEnabled(r.Visible);
    m_actualisation = false;
}

// Copies these controls into the settings in one go, whichever of them changed. Visible, the ads
// option, the next title's file and the colours are left out, because their own handlers write
// them.
void TPageIntroTiming::lireOptions()
{
    TReglagesIntroTiming &r = m_compteurs.Reglages;
    r.ProchainTitre = m_prochainTitre->isChecked();
    r.Titre = m_titre->isChecked();
    r.Artiste = m_artiste->isChecked();
    r.Transparente = m_transparente->isChecked();
    r.Emission = m_emissions->isChecked();
    r.TitreHeures = m_titreHeures->value();
    r.ArtisteHeures = m_artisteHeures->value();
    r.Transparence = m_transparence->value();
}

bool TPageIntroTiming::eventFilter(QObject *objet, QEvent *evenement)
{
    if (evenement->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(evenement)->button() == Qt::LeftButton) {
        // QLabel derives from QFrame, so a caption would pass the cast to QFrame below as well;
        // captions are dealt with first, and panels must also be in m_couleurs. Returning true
        // ends the event here.
        if (auto *label = qobject_cast<QLabel *>(objet);
            label && label->objectName().endsWith(QLatin1String("Label"))) {
            IntroTiming_AfficherLabelClick(label);
            return true;
        }
        if (auto *panel = qobject_cast<QFrame *>(objet); panel && m_couleurs.contains(panel)) {
            IntroTiming_Options_CouleurFondClick(panel);
            return true;
        }
    }
    return QWidget::eventFilter(objet, evenement);
}

void TPageIntroTiming::IntroTiming_AfficherLabelClick(QLabel *label)
{
    // "Label" has five letters: "IntroTiming_EmissionsMontrerLabel", for example, loses them and
    // becomes "IntroTiming_EmissionsMontrerCheckbox". Using click() rather than setting the state
    // lets toggled run the normal handler, and a disabled box stays as it is.
    const QString nom = label->objectName().chopped(5) + QStringLiteral("Checkbox");
    if (auto *boite = findChild<QCheckBox *>(nom))
        boite->click();
}

void TPageIntroTiming::IntroTiming_AfficherCheckboxClick()
{
    // Reglages.Visible is not written here and the test buttons are not touched; they follow in
    // suivreVisibilite when the counters object announces the change.
    m_compteurs.DefinirVisible(m_afficher->isChecked());
}

// Follows the counters object when its window is shown or hidden, from this page or from
// elsewhere.
void TPageIntroTiming::suivreVisibilite(bool visible)
{
    {
        // The window's state shown, not asked for again.
        const QScopedValueRollback actualisation(m_actualisation, true);
        // Without the guard, toggled would call DefinirVisible again from within the announcement
        // of that same change.
        m_afficher->setChecked(visible);
    }
    for (QPushButton *bouton : m_testeurs)
        bouton->setEnabled(visible);
}

void TPageIntroTiming::IntroTiming_Options_VisibleCheckboxClick()
{
    lireOptions();
    m_compteurs.OptionsModifiees();
}

// Moving the slider also ticks the transparency box, since a level has no meaning while
// transparency is off. The guard keeps that tick from running the box's handler, which would apply
// the options a second time.
void TPageIntroTiming::IntroTiming_Options_TransparenteTrackBarChange(int position)
{
    if (m_actualisation)
        return;
    {
        // The options are read and applied once, below.
        const QScopedValueRollback actualisation(m_actualisation, true);
        m_transparente->setChecked(true);
    }
    m_compteurs.Reglages.Transparence = position;
    lireOptions();
    m_compteurs.OptionsModifiees();
}

void TPageIntroTiming::IntroTiming_Options_CouleurFondClick(QFrame *panel)
{
    // The pointer leads straight into Reglages, so storing the choice through it below changes the
    // setting itself.
    int *couleur = couleurDe(panel);
    const TReglagesIntroTiming &r = m_compteurs.Reglages;
    // Same order as kCouleursDefaut, so that a current colour and its default share the index i.
    // The dialog has sixteen custom places: current colours take 0 to 5 and defaults 8 to 13, so
    // the broadcast colour is at 1 and its default at 9.
    const int actuelles[] = {r.CouleurTexte,     r.EmissionCouleurFond, r.CouleurFond, r.ProchainTitreCouleurTexte,
                             r.TitreCouleurFond, r.ArtisteCouleurFond};
    for (int i = 0; i < 6; ++i) {
        QColorDialog::setCustomColor(i, CouleurDepuisEntier(actuelles[i]));
        QColorDialog::setCustomColor(8 + i, CouleurDepuisEntier(kCouleursDefaut[i]));
    }
    std::optional<int> choix;
    if (ChoisirCouleur)
        choix = ChoisirCouleur(*couleur);
    else if (const QColor resultat = QColorDialog::getColor(CouleurDepuisEntier(*couleur), this); resultat.isValid())
        choix = EntierDepuisCouleur(resultat);
    // A cancelled dialog leaves choix empty, and both the setting and the panel keep their colour;
    // OptionsModifiees is called in either case.
    if (choix) {
        *couleur = *choix;
        colorerPanneau(panel, *choix);
    }
    m_compteurs.OptionsModifiees();
}

void TPageIntroTiming::IntroTiming_ProchainTitre_FichierTestClick()
{
    // The current path is passed as the starting point. QLineEdit emits textChanged only when the
    // text differs, so choosing the same file again does not reach
    // IntroTiming_ProchainTitre_FichierChange.
    m_fichier->setText(ChoisirFichierAOuvrir(this, Texte(kTexteFichierSource), m_fichier->text(),
                                             Texte(kTexteFichierTexte) + QStringLiteral(" (*.txt);;")
                                                 + Texte(kTexteTousFichiers) + QStringLiteral(" (*)")));
}

void TPageIntroTiming::IntroTiming_ProchainTitre_FichierChange()
{
    // Actualiser fills the field from the settings; without this test that refresh would be sent
    // back as a new choice of file.
    if (m_actualisation)
        return;
    m_compteurs.DefinirFichierTitreSuivant(m_fichier->text());
}

void TPageIntroTiming::IntroTiming_Options_PublicitesCheckboxClick()
{
    // Stored here because lireOptions leaves this option out. The callback is optional and is
    // tested first, since calling an empty std::function throws.
    m_compteurs.Reglages.Publicites = m_publicites->isChecked();
    if (OublierDerniereMinuteCompteurs)
        OublierDerniereMinuteCompteurs();
}

} // namespace ondi
