/*
 * Lets the operator edit broadcasts in place in TEmissions and shows the resulting week and the
 * next broadcast. The weekly editor drives the page: its signals make the page fill, disable or
 * read back the two controls added to it, the ad-free box and the title source. A change made in
 * those two controls goes the other way, through champModifie, which reads the controls into the
 * shown broadcast and saves at once. Filling a control also fires its change signal, so the page's
 * and the editor's filling flags must hold back that save. Both directions rely on
 * EmissionAffichee, the index of the shown broadcast, which has to be checked against the list
 * before use.
 */
#include "titling/ui/broadcasts_page.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include "foundation/dates.h"
#include "foundation/texts.h"
#include "foundation/ui/page_widgets.h"
#include "foundation/ui/wrapping_label.h"
#include "titling/ui/day_grid.h"
#include "titling/ui/weekly_event_editor.h"

namespace ondi {
namespace {

// The characters a name field shows at least; a longer name scrolls in it.
constexpr int kLargeurNomVisible = 20;

// Today's times of a broadcast being recorded.
const QColor kFondVerrouille(228, 226, 222);

// Broadcasts are sorted by name, whatever its case, under a caption.
TDescriptionEditeur descriptionEmissions()
{
    return {.Type = kTypeEmissions,
            .Liste = QStringLiteral("EmissionListe"),
            .Ajouter = QStringLiteral("EmissionAjouter"),
            .Renommer = QStringLiteral("EmissionRenommer"),
            .Supprimer = QStringLiteral("EmissionSupprimer"),
            .PrefixeBoite = QStringLiteral("EmissionCheck"),
            .PrefixeChamp = QStringLiteral("EmissionEdit"),
            .Info = QStringLiteral("EmissionLabelInfo"),
            .OrdreAlphabetique = true,
            .LargeurNomVisible = kLargeurNomVisible,
            .TexteEtiquette = 31,
            .TexteBulle = 41,
            .TexteAjouter = 32,
            .TexteRenommer = 33,
            .TexteSupprimer = 34,
            .TexteSuppression = 45};
}

} // namespace

TPageEmissions::TPageEmissions(TEmissions &emissions, const TListesTitrage &listes, QWidget *parent)
    : QWidget(parent)
    , m_emissions(emissions)
    , m_listes(listes)
{
    setObjectName(QStringLiteral("PageEmissions"));
    construire();
    // A tab's title belongs to the tab widget, not to the page inside it, so it is set by this
    // callback. The index is looked up on each call because other tabs may join the control.
    m_legendes.Inscrire(this, [this] {
        if (QWidget *programmation = findChild<QWidget *>(QStringLiteral("EmissionProgrammation")))
            m_classeur->setTabText(m_classeur->indexOf(programmation), Texte(30));
    });
    connect(&m_emissions, &TEmissions::PlanningRecalcule, this, &TPageEmissions::planningRecalcule);
    m_planning->setPlainText(m_emissions.TextePlanningEmissions());
    // The sources go in before the broadcasts: filling the editor shows a broadcast, and its
    // source can be selected only if the combo already has the item.
    RemplirSourcesTitrage();
    RemplirListeEmissions();
}

TPageEmissions::~TPageEmissions() = default;

void TPageEmissions::construire()
{
    m_legendes.Legende(this, 29);
    auto *racine = new QVBoxLayout(this);

    // The next broadcast, above the tabs.
    m_heureProchaine = LabelInformation(QStringLiteral("HeureProchaineEmission"));
    m_heureProchaine->setWordWrap(false);
    m_prochainMessage = LabelInformation(QStringLiteral("EmissionProchain_Message"));
    auto *ligneProchaine = new QHBoxLayout;
    ligneProchaine->addWidget(m_heureProchaine);
    ligneProchaine->addWidget(m_prochainMessage, 1);
    racine->addLayout(ligneProchaine);

    m_classeur = new QTabWidget;
    m_classeur->setObjectName(QStringLiteral("ClasseurEmissions"));
    racine->addWidget(m_classeur, 1);

    auto *programmation = new QWidget;
    programmation->setObjectName(QStringLiteral("EmissionProgrammation"));
    m_classeur->addTab(programmation, QString());
    auto *colonnes = new QHBoxLayout(programmation);

    // Name combo and its buttons, the seven days, then the broadcast's own
    // rows.
    m_editeur = new TEditeurHebdomadaire(m_emissions, descriptionEmissions());
    // Connected before the first fill, which the constructor starts later, so that the first
    // broadcast shown also reaches the box and the source combo.
    connect(m_editeur, &TEditeurHebdomadaire::EvenementAffiche, this, &TPageEmissions::afficherChamps);
    connect(m_editeur, &TEditeurHebdomadaire::EditeurDesactive, this, &TPageEmissions::desactiverChamps);
    connect(m_editeur, &TEditeurHebdomadaire::JoursLus, this, &TPageEmissions::lireChamps);
    connect(m_editeur, &TEditeurHebdomadaire::Ajoute, this, [this](int index) {
        const TEvenementPodcastable &e = m_emissions.Emissions[index];
        emit EmissionAjoutee(e.Id, e.Nom);
    });
    connect(m_editeur, &TEditeurHebdomadaire::Renomme, this, [this](int index) {
        const TEvenementPodcastable &e = m_emissions.Emissions[index];
        emit EmissionRenommee(e.Id, e.Nom);
    });
    // The id is read from the list by index, so this signal has to arrive while the broadcast is
    // still in it.
    connect(m_editeur, &TEditeurHebdomadaire::Supprime, this,
            [this](int index) { emit EmissionSupprimee(m_emissions.Emissions[index].Id); });

    // The ad-free box: its caption is a separate label that toggles it.
    m_publicites = new QCheckBox;
    m_publicites->setObjectName(QStringLiteral("EmissionCheckPublicites"));
    // The page filters two widgets: the box for its loss of focus, the caption below for mouse
    // clicks.
    m_publicites->installEventFilter(this);
    connect(m_publicites, &QCheckBox::toggled, this, &TPageEmissions::champModifie);
    m_labelPublicites = m_legendes.Legende(new TEtiquetteRepliee, 35);
    m_labelPublicites->setObjectName(QStringLiteral("EmissionLabelPublicites"));
    m_labelPublicites->setTextFormat(Qt::PlainText);
    m_labelPublicites->setBuddy(m_publicites);
    m_labelPublicites->installEventFilter(this);
    auto *lignePublicites = new QHBoxLayout;
    lignePublicites->addWidget(m_publicites);
    lignePublicites->addWidget(m_labelPublicites, 1);
    m_editeur->AjouterLigne(lignePublicites);

    // The broadcast's own title source.
    m_source = new QComboBox;
    m_source->setObjectName(QStringLiteral("EmissionSourceTitrage"));
    // The width follows the minimum length set below instead of the longest source name, so a long
    // name does not widen the editor.
    m_source->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_source->setMinimumContentsLength(kLargeurNomVisible);
    // This signal also fires when code changes the index, which is why champModifie has to tell
    // filling from a choice by the operator.
    connect(m_source, &QComboBox::currentIndexChanged, this, &TPageEmissions::champModifie);
    m_labelSource = m_legendes.Etiquette(36, m_source);
    m_labelSource->setObjectName(QStringLiteral("EmissionLabelSourceTitrage"));
    auto *ligneSource = new QHBoxLayout;
    ligneSource->addWidget(m_labelSource);
    ligneSource->addWidget(m_source, 1);
    m_editeur->AjouterLigne(ligneSource);
    colonnes->addWidget(m_editeur);

    // The week as planned.
    m_planning = new QPlainTextEdit;
    m_planning->setObjectName(QStringLiteral("EmissionPlanning"));
    m_planning->setReadOnly(true);
    m_planning->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_legendes.Nom(m_planning, 37);
    colonnes->addWidget(m_planning, 1);
}

// --- Filling -------------------------------------------------------------------

void TPageEmissions::RemplirListeEmissions()
{
    m_editeur->Remplir();
}

void TPageEmissions::RemplirSourcesTitrage()
{
    // Clearing the combo and adding its first item both change the current index. Without the
    // flag, champModifie would store those passing values as the shown broadcast's source. The
    // rollback restores the flag on leaving the function.
    const QScopedValueRollback silence(m_remplissage, true);
    m_source->clear();
    // The blank first item stands for no source, so source i of the list sits at item i + 1.
    m_source->addItem(QString());
    for (const TTitreSource &s : m_listes.SourcesTitrage.elements)
        m_source->addItem(s.Nom);
    const int affichee = m_emissions.EmissionAffichee;
    const bool valide = affichee >= 0 && affichee < m_emissions.Emissions.size();
    // The selection is found again by id, since positions may have moved; a source that has gone
    // gives the blank item.
    m_source->setCurrentIndex(valide ? indexSource(m_emissions.Emissions[affichee].SourceTitrage) : 0);
}

void TPageEmissions::AfficherEmission(int index, bool selectionner)
{
    m_editeur->Afficher(index, selectionner);
}

void TPageEmissions::DesactiverEditeur(bool effacer)
{
    m_editeur->Desactiver(effacer);
}

void TPageEmissions::EmissionAjouterClick()
{
    m_editeur->AjouterClick();
}

void TPageEmissions::VerrouillerHorairesEnregistrement()
{
    const int affichee = m_emissions.EmissionAffichee;
    // The test on affichee matters: with nothing shown and nothing recorded both indexes are -1
    // and would compare equal.
    const bool verrou = affichee >= 0 && EmissionEnregistree && affichee == EmissionEnregistree();
    // Qt counts days from Monday as 1, the grid from 0: a Wednesday, 3, gives field 2.
    const int aujourdhui = DateHeureDepuisUnixLocale(m_emissions.Maintenant()).date().dayOfWeek() - 1;
    // All seven fields are set each time, not just today's, so a lock left by another broadcast or
    // by the day before is lifted.
    for (int j = 0; j < 7; ++j) {
        QLineEdit *champ = m_editeur->grille()->champ(j);
        const bool lectureSeule = verrou && j == aujourdhui;
        champ->setReadOnly(lectureSeule);
        QPalette palette = champ->palette();
        palette.setColor(QPalette::Base, lectureSeule ? kFondVerrouille : QColor(Qt::white));
        champ->setPalette(palette);
    }
}

// --- The ad-free box and the source ------------------------------------------------

void TPageEmissions::afficherChamps(int index)
{
    const TEvenementPodcastable &e = m_emissions.Emissions[index];
    m_source->setEnabled(true);
    m_labelSource->setEnabled(true);
    m_publicites->setEnabled(true);
    m_labelPublicites->setEnabled(true);
    // m_remplissage is not raised here, so the signals of these two setters are kept from saving
    // only while the editor's own Remplissage() is true.
    m_publicites->setChecked(e.PubDesactivee);
    const int choix = indexSource(e.SourceTitrage);
    // The combo may lag behind the source list. With two sources in it, it has three items; a
    // third source just added gives choix 3, which has no item yet, and the blank one is shown.
    m_source->setCurrentIndex(choix < m_source->count() ? choix : 0);
    VerrouillerHorairesEnregistrement();
}

void TPageEmissions::desactiverChamps(bool effacer)
{
    m_source->setEnabled(false);
    m_labelSource->setEnabled(false);
    m_publicites->setEnabled(false);
    m_labelPublicites->setEnabled(false);
    if (!effacer)
        return;
    // EmissionAffichee still names the last broadcast at this point, so clearing must happen while
    // the editor reports it is filling, or the blank values would be saved into it.
    m_source->setCurrentIndex(0);
    m_publicites->setChecked(false);
}

void TPageEmissions::lireChamps(int index)
{
    TEvenementPodcastable &e = m_emissions.Emissions[index];
    e.PubDesactivee = m_publicites->isChecked();
    const int choix = m_source->currentIndex();
    const auto &sources = m_listes.SourcesTitrage.elements;
    // The inverse of indexSource: item 1 is sources[0]. The blank item, no selection (-1) and an
    // item past the end of the list all give -1, no source.
    e.SourceTitrage = choix >= 1 && choix <= sources.size() ? sources[choix - 1].Id : -1;
}

void TPageEmissions::champModifie()
{
    const int affichee = m_emissions.EmissionAffichee;
    // Leaves when the change comes from filling, or when no valid broadcast is shown to receive
    // it.
    if (m_remplissage || m_editeur->Remplissage() || affichee < 0 || affichee >= m_emissions.Emissions.size())
        return;
    // The days are read from the grid too, so that they go into the same save as the box and the
    // source.
    m_editeur->grille()->LireActifs(m_emissions.Emissions[affichee].Jours);
    // Counts this edit as the operator's choice, so that showing the page again does not switch to
    // the broadcast on air.
    m_editeur->MarquerChoixOperateur();
    lireChamps(affichee);
    m_emissions.SauvegarderEvenements(kTypeEmissions);
}

// Gives the combo item, not the list position: with ids 4 and 9, id 9 gives 2. An unknown id, -1
// included, gives 0, the blank item.
int TPageEmissions::indexSource(qint64 id) const
{
    const auto &sources = m_listes.SourcesTitrage.elements;
    for (qsizetype i = 0; i < sources.size(); ++i) {
        if (sources[i].Id == id)
            return int(i) + 1;
    }
    return 0;
}

// --- Page, planning, next broadcast --------------------------------------------

void TPageEmissions::PageEmissionsShow()
{
    const int enCours = m_emissions.IndexEmissionEnCours();
    if (enCours >= 0)
        m_editeur->AfficherEnCours(enCours);
}

void TPageEmissions::AfficherProchaineEmission(const TProchainEvenement &prochaine)
{
    m_prochainMessage->setText(prochaine.Nom);
    m_heureProchaine->setText(prochaine.Quand);
}

void TPageEmissions::planningRecalcule(int type)
{
    // The signal is shared by the event kinds; a new plan of another kind leaves this page as it
    // is.
    if (type != kTypeEmissions)
        return;
    m_planning->setPlainText(m_emissions.TextePlanningEmissions());
    if (HorlogeActive && HorlogeActive())
        AfficherProchaineEmission(m_emissions.ProchaineEmission());
}

bool TPageEmissions::eventFilter(QObject *objet, QEvent *evenement)
{
    const QEvent::Type type = evenement->type();
    if (objet == m_labelPublicites && type == QEvent::MouseButtonRelease) {
        // A filter still sees clicks on a disabled caption, hence the test. click() goes through
        // the box's toggled signal, so the change is saved as if the box itself had been clicked.
        if (m_publicites->isEnabled())
            m_publicites->click();
        return true;
    }
    // The editor is told that focus has left one of its controls. The event is not consumed, so
    // the box still handles it.
    if (objet == m_publicites && type == QEvent::FocusOut)
        m_editeur->Quitte();
    return QWidget::eventFilter(objet, evenement);
}

void TPageEmissions::showEvent(QShowEvent *evenement)
{
    QWidget::showEvent(evenement);
    // The window restored from the taskbar shows the page again, but the
    // operator did not come to it.
    if (!evenement->spontaneous())
        PageEmissionsShow();
}

} // namespace ondi
