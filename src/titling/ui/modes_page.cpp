/*
 * Builds the mode page's widgets and keeps them in step with a settings object that it holds by
 * reference and shares with its owner. Data runs both ways. Recharger copies the settings into the
 * widgets while m_chargement is raised, then calls the handlers, which read the widgets, write the
 * settings and refresh what depends on them. The handlers take their input from the widgets rather
 * than from signal arguments, so one handler can serve several controls and can also be called
 * directly. Captions behave like the control they name through eventFilter.
 */
#include "titling/ui/modes_page.h"

#include "foundation/composed_texts.h"
#include "foundation/texts.h"
#include "foundation/translation_registry.h"
#include "foundation/ui/own_controls.h"
#include "foundation/ui/wrapping_label.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace ondi {
namespace {

// Display only: value() on the spin box still returns the bare number.
const QString kSuffixeSecondes = QStringLiteral(" s");

// Works on its own copy of the text and replaces each percent sign, so "% / %" with 30 gives "30 /
// 30". A text without the sign comes back unchanged.
QString remplir(QString texte, int secondes)
{
    return texte.replace(u'%', QString::number(secondes));
}

// Starts from the field's current palette, so only the background and text roles change and the
// others stay as they were.
void colorer(QLineEdit *champ, const QColor &fond)
{
    QPalette palette = champ->palette();
    palette.setColor(QPalette::Base, fond);
    // Dark desktop themes would otherwise write light text on the yellow.
    palette.setColor(QPalette::Text, Qt::black);
    champ->setPalette(palette);
}

// Returns a label that has no text yet; the caller passes it to m_legendes with a text number.
// Plain text format shows any markup characters in a translation literally. The buddy must exist
// already, so a caption is created after its control.
QLabel *legende(const char *nom, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(nom));
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(buddy);
    return label;
}

// The range also limits values set by the program: with 10 to 300, setValue(5) leaves 10 in the
// field. The 30 holds only until Recharger puts the stored delay in.
QSpinBox *champDelai(const char *nom, QWidget *parent)
{
    auto *champ = new QSpinBox(parent);
    champ->setObjectName(QLatin1String(nom));
    champ->setRange(TPageMode::kDelaiMin, TPageMode::kDelaiMax);
    champ->setValue(30);
    champ->setSuffix(kSuffixeSecondes);
    return champ;
}

} // namespace

// The order matters: construire must create the widgets before anything is connected to them, and
// Recharger comes last because it fills them and writes the accepted values back to the settings.
TPageMode::TPageMode(TReglagesModes &reglages, QWidget *parent)
    : QWidget(parent)
    , m_reglages(reglages)
{
    setObjectName(QStringLiteral("PageMode"));
    construire();
    m_legendes.Inscrire(this);
    // The information labels are composed from the texts and the delays.
    RegistreTraduction().InscrireActualisation(this, [this] { ActualiserTextes(); });

    // A change of option button toggles two buttons; only the one turned on
    // speaks, so that no half-made choice reaches the settings.
    const auto quandCoche = [this](void (TPageMode::*gestionnaire)()) {
        // The handler pointer is captured by value, so the connections stay valid after the
        // constructor has returned and quandCoche is gone.
        return [this, gestionnaire](bool coche) {
            if (coche)
                (this->*gestionnaire)();
        };
    };
    // Going from the first mode to the third makes m_priorite1 emit toggled(false), which is
    // dropped, and m_priorite3 emit toggled(true), which runs the handler once.
    for (QRadioButton *bouton : {m_priorite1, m_priorite2, m_priorite3})
        connect(bouton, &QRadioButton::toggled, this, quandCoche(&TPageMode::Emission_Priorite1Click));
    // The delay and the alternation box share the mode handler because it rereads all three
    // settings whichever of them changed.
    connect(m_delai, &QSpinBox::valueChanged, this, &TPageMode::Emission_Priorite1Click);
    connect(m_nomAlternes, &QCheckBox::toggled, this, &TPageMode::Emission_Priorite1Click);
    connect(m_nomDuree, &QSpinBox::valueChanged, this, &TPageMode::Titres_Nom_Alternance2Change);
    connect(m_annonce, &QGroupBox::toggled, this, &TPageMode::Annonce_PrioritaireCheckBoxClick);
    for (QRadioButton *bouton : {m_annonceARadio, m_annonceBRadio})
        connect(bouton, &QRadioButton::toggled, this, quandCoche(&TPageMode::Annonce_PrioritaireCheckBoxClick));
    // Typing stores the text without going through the colouring handler, since the colours depend
    // on the box and the radio buttons and not on the text.
    connect(m_annonceA, &QLineEdit::textChanged, this, &TPageMode::ecrireAnnonce);
    connect(m_annonceB, &QLineEdit::textChanged, this, &TPageMode::ecrireAnnonce);

    // A QLabel has no click signal, so the page watches the captions' mouse events itself. The
    // check box is in the list for another reason: its focus events.
    for (QObject *cible : {static_cast<QObject *>(m_legendePriorite1), static_cast<QObject *>(m_legendePriorite2),
                           static_cast<QObject *>(m_legendePriorite3), static_cast<QObject *>(m_legendeNomAlternes),
                           static_cast<QObject *>(m_legendeAnnonceA), static_cast<QObject *>(m_legendeAnnonceB),
                           static_cast<QObject *>(m_nomAlternes)})
        cible->installEventFilter(this);

    Recharger();
}

// Creates each widget before whatever refers to it, such as a caption or a layout. It reads no
// settings and connects no signals; the constructor does the rest.
void TPageMode::construire()
{
    m_legendes.Legende(this, 549);
    // The ids 0, 1 and 2 follow the rows and equal the EmissionPrioritaire values, although the
    // handlers look at the buttons themselves.
    auto *modes = new QButtonGroup(this);
    auto *grilleModes = new QGridLayout;
    // The first two columns are references to the member pointers, so assigning ligne.bouton in
    // the loop sets m_priorite1 and its siblings. That is also why the table can be const and
    // still fill them.
    const struct
    {
        QRadioButton *&bouton;
        QLabel *&label;
        const char *nomBouton;
        const char *nomLabel;
        int texte;
    } lignes[] = {
        {m_priorite1, m_legendePriorite1, "Emission_Priorite1", "Emission_Priorite1Label", 46},
        {m_priorite2, m_legendePriorite2, "Emission_Priorite2", "Emission_Priorite2Label", 50},
        {m_priorite3, m_legendePriorite3, "Emission_Priorite3", "Emission_Priorite3Label", 53},
    };
    int rang = 0;
    for (const auto &ligne : lignes) {
        ligne.bouton = new QRadioButton(this);
        ligne.bouton->setObjectName(QLatin1String(ligne.nomBouton));
        modes->addButton(ligne.bouton, rang);
        // The label names its radio button for a screen reader.
        ligne.label = m_legendes.Legende(legende(ligne.nomLabel, ligne.bouton, this), ligne.texte);
        grilleModes->addWidget(ligne.bouton, rang, 0);
        grilleModes->addWidget(ligne.label, rang, 1);
        ++rang;
    }
    grilleModes->setColumnStretch(1, 1);

    // The delay has a container of its own so that Emission_Priorite1Click can show or hide the
    // whole row with one call; a hidden widget takes no room in the layout.
    m_panelDelai = new QWidget(this);
    m_panelDelai->setObjectName(QStringLiteral("PanelDelai"));
    m_delai = champDelai("SourcePrioritaire_Delai", m_panelDelai);
    m_legendes.Nom(m_delai, 55);
    auto *dispositionDelai = new QHBoxLayout(m_panelDelai);
    dispositionDelai->setContentsMargins(0, 0, 0, 0);
    dispositionDelai->addWidget(m_delai);
    dispositionDelai->addStretch(1);

    m_sourceInfo = new TEtiquetteRepliee(this);
    m_sourceInfo->setObjectName(QStringLiteral("LabelSourceInfo"));
    m_sourceInfo->setTextFormat(Qt::PlainText);

    m_nomAlternes = new QCheckBox(this);
    m_nomAlternes->setObjectName(QStringLiteral("Titre_Nom_Alternes"));
    m_legendeNomAlternes = m_legendes.Legende(legende("Titre_Nom_AlternesLabel", m_nomAlternes, this), 54);
    m_nomDuree = champDelai("Titres_Nom_Alternance", this);
    m_legendes.Nom(m_nomDuree, 56);
    auto *ligneNom = new QHBoxLayout;
    ligneNom->addWidget(m_nomAlternes);
    ligneNom->addWidget(m_legendeNomAlternes);
    ligneNom->addWidget(m_nomDuree);
    ligneNom->addStretch(1);

    m_titresNomInfo = new TEtiquetteRepliee(this);
    m_titresNomInfo->setObjectName(QStringLiteral("LabelTitresNomInfo"));
    m_titresNomInfo->setTextFormat(Qt::PlainText);

    // The texts stay editable while the box is off: the operator prepares
    // the message first and puts it on the air with one tick, instead of
    // airing every keystroke.
    auto *boite = new TCheckGroupBox(QString(), this);
    // The local variable keeps the derived type for the calls that QGroupBox does not have; the
    // member needs only the base type.
    boite->setAutoEnableComponents(false);
    m_annonce = boite;
    m_annonce->setObjectName(QStringLiteral("Annonce_Prioritaire"));
    m_legendes.Legende(m_annonce, 26);
    m_legendes.Bulle(m_annonce, 27);
    // A second exclusive group, so that choosing a message never unchecks one of the three modes.
    auto *choix = new QButtonGroup(m_annonce);
    m_annonceARadio = new QRadioButton(m_annonce);
    m_annonceARadio->setObjectName(QStringLiteral("Annonce_A_Radio"));
    m_annonceBRadio = new QRadioButton(m_annonce);
    m_annonceBRadio->setObjectName(QStringLiteral("Annonce_B_Radio"));
    choix->addButton(m_annonceARadio);
    choix->addButton(m_annonceBRadio);
    m_annonceA = new QLineEdit(m_annonce);
    m_annonceA->setObjectName(QStringLiteral("Annonce_A"));
    // The limit cuts text set by the program as well as typed text, so a longer stored message is
    // shortened when Recharger shows it.
    m_annonceA->setMaxLength(kLongueurAnnonce);
    m_annonceB = new QLineEdit(m_annonce);
    m_annonceB->setObjectName(QStringLiteral("Annonce_B"));
    m_annonceB->setMaxLength(kLongueurAnnonce);
    m_legendes.Bulle(m_annonceA, 28);
    m_legendes.Bulle(m_annonceB, 28);
    // A caption names its field; its radio button is named by it too.
    m_legendeAnnonceA = m_legendes.Legende(legende("Annonce_A_Label", m_annonceA, m_annonce), 641);
    m_legendes.Nom(m_annonceARadio, 641);
    m_legendeAnnonceB = m_legendes.Legende(legende("Annonce_B_Label", m_annonceB, m_annonce), 642);
    m_legendes.Nom(m_annonceBRadio, 642);
    auto *grilleAnnonce = new QGridLayout(m_annonce);
    grilleAnnonce->addWidget(m_annonceARadio, 0, 0);
    grilleAnnonce->addWidget(m_legendeAnnonceA, 0, 1);
    grilleAnnonce->addWidget(m_annonceA, 0, 2);
    grilleAnnonce->addWidget(m_annonceBRadio, 1, 0);
    grilleAnnonce->addWidget(m_legendeAnnonceB, 1, 1);
    grilleAnnonce->addWidget(m_annonceB, 1, 2);
    grilleAnnonce->setColumnStretch(2, 1);
    boite->ActiverControles();

    auto *disposition = new QVBoxLayout(this);
    disposition->addLayout(grilleModes);
    disposition->addWidget(m_panelDelai);
    disposition->addWidget(m_sourceInfo);
    disposition->addSpacing(12);
    disposition->addLayout(ligneNom);
    disposition->addWidget(m_titresNomInfo);
    disposition->addSpacing(12);
    disposition->addWidget(m_annonce);
    // The stretch takes the spare height, which keeps the controls together at the top.
    disposition->addStretch(1);
}

void TPageMode::Recharger()
{
    // Each setter below may emit a signal whose handler copies several widgets into the settings.
    // Without this flag, checking a mode button on the first load would store the initial 30 in
    // Temps before the next lines read it.
    m_chargement = true;
    // Any value other than 1 or 2 selects the first button: a stored 7 shows as mode 0, and the
    // handler called below writes 0 back.
    const int mode = m_reglages.EmissionPrioritaire;
    (mode == 1 ? m_priorite2 : mode == 2 ? m_priorite3 : m_priorite1)->setChecked(true);
    m_delai->setValue(m_reglages.Temps);
    m_nomAlternes->setChecked(m_reglages.TitresNomAlternes);
    m_nomDuree->setValue(m_reglages.TitresNomDuree);
    m_annonceA->setText(m_reglages.TexteAnnonceA);
    m_annonceB->setText(m_reglages.TexteAnnonceB);
    (m_reglages.AnnonceA ? m_annonceARadio : m_annonceBRadio)->setChecked(true);
    m_annonce->setChecked(m_reglages.AnnoncePrioritaire);
    // The flag must be down before the handlers are called, because they return at once while it
    // is up.
    m_chargement = false;

    // The direct calls are needed: signals emitted during the load were ignored, and a widget
    // whose value did not change emitted none.
    Emission_Priorite1Click();
    Titres_Nom_Alternance2Change();
    Annonce_PrioritaireCheckBoxClick();
    ecrireAnnonce();
}

// The two handlers compose the messages that contain numbers. They also store the widgets' values
// again, which changes nothing when settings and widgets already agree.
void TPageMode::ActualiserTextes()
{
    Emission_Priorite1Click();
    Titres_Nom_Alternance2Change();
}

void TPageMode::Emission_Priorite1Click()
{
    if (m_chargement)
        return;
    // No checked button counts as mode 0, so the stored value stays between 0 and 2.
    m_reglages.EmissionPrioritaire = m_priorite3->isChecked() ? 2 : m_priorite2->isChecked() ? 1 : 0;
    m_reglages.Temps = m_delai->value();
    m_reglages.TitresNomAlternes = m_nomAlternes->isChecked();

    // Mode 0 has no use for the delay, so its field is hidden, yet Temps keeps its value for a
    // later change of mode.
    m_panelDelai->setVisible(m_reglages.EmissionPrioritaire != 0);
    // The three messages have consecutive numbers: mode 0 reads text 47, mode 1 text 48 and mode 2
    // text 49.
    const int message = 47 + m_reglages.EmissionPrioritaire;
    m_sourceInfo->setText(remplir(Texte(message), m_reglages.Temps));
}

// Checking the button emits toggled, and that runs the mode handler. If it is already checked
// nothing is emitted and nothing is rewritten.
void TPageMode::Emission_Priorite1LabelClick()
{
    m_priorite1->setChecked(true);
}

void TPageMode::Emission_Priorite2LabelClick()
{
    m_priorite2->setChecked(true);
}

void TPageMode::Emission_Priorite3LabelClick()
{
    m_priorite3->setChecked(true);
}

// A check box caption flips the state, whereas a radio button caption can only turn its button on.
void TPageMode::Titre_Nom_AlternesLabelClick()
{
    m_nomAlternes->toggle();
}

void TPageMode::Titres_Nom_Alternance2Change()
{
    if (m_chargement)
        return;
    m_reglages.TitresNomDuree = m_nomDuree->value();
    QString texte = Texte(378);
    // The dollar sign stands for the caption of the settings tab, inserted here so that the
    // message follows that tab's translation.
    texte.replace(u'$', TextesComposes().OngletParametres);
    m_titresNomInfo->setText(remplir(texte, m_reglages.TitresNomDuree));
}

// The exclusive group turns the other message off, and the toggled signal then stores the choice
// and moves the colour.
void TPageMode::Annonce_A_LabelClick()
{
    m_annonceARadio->setChecked(true);
}

void TPageMode::Annonce_B_LabelClick()
{
    m_annonceBRadio->setChecked(true);
}

void TPageMode::Annonce_PrioritaireCheckBoxClick()
{
    if (m_chargement)
        return;
    // Must come first: the colours below are computed from the stored settings, not from the
    // widgets.
    ecrireAnnonce();
    const bool actif = m_reglages.AnnoncePrioritaire;
    // At most one field is yellow. With the box on and B chosen, A is white and B yellow; with the
    // box off both are white.
    colorer(m_annonceA, actif && m_reglages.AnnonceA ? Qt::yellow : Qt::white);
    colorer(m_annonceB, actif && !m_reglages.AnnonceA ? Qt::yellow : Qt::white);
}

void TPageMode::ecrireAnnonce()
{
    if (m_chargement)
        return;
    m_reglages.AnnoncePrioritaire = m_annonce->isChecked();
    // Derived from B so that A is the default: if neither button is checked, AnnonceA is true.
    m_reglages.AnnonceA = !m_annonceBRadio->isChecked();
    m_reglages.TexteAnnonceA = m_annonceA->text();
    m_reglages.TexteAnnonceB = m_annonceB->text();
}

bool TPageMode::eventFilter(QObject *objet, QEvent *evenement)
{
    // Gaining focus runs the mode handler again. Returning false lets the check box treat this and
    // its other events as usual.
    if (objet == m_nomAlternes) {
        if (evenement->type() == QEvent::FocusIn)
            Emission_Priorite1Click();
        return false;
    }
    if (evenement->type() != QEvent::MouseButtonRelease)
        return false;
    const auto *souris = static_cast<QMouseEvent *>(evenement);
    const auto *label = qobject_cast<QWidget *>(objet);
    // The position is relative to the label, so a press that is dragged off the caption and
    // released elsewhere does nothing, as with a real button.
    if (souris->button() != Qt::LeftButton || !label || !label->rect().contains(souris->position().toPoint()))
        return false;
    if (objet == m_legendePriorite1)
        Emission_Priorite1LabelClick();
    else if (objet == m_legendePriorite2)
        Emission_Priorite2LabelClick();
    else if (objet == m_legendePriorite3)
        Emission_Priorite3LabelClick();
    else if (objet == m_legendeNomAlternes)
        Titre_Nom_AlternesLabelClick();
    else if (objet == m_legendeAnnonceA)
        Annonce_A_LabelClick();
    else if (objet == m_legendeAnnonceB)
        Annonce_B_LabelClick();
    else
        return false;
    // The release has been used as a click and goes no further; events that match no caption
    // return false and carry on.
    return true;
}

} // namespace ondi
