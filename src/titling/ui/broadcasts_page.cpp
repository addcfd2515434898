#include "titling/ui/broadcasts_page.h"

#include "foundation/ui/page_widgets.h"
#include "titling/ui/day_grid.h"

#include "foundation/dates.h"
#include "foundation/texts.h"
#include "foundation/translation_registry.h"

#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ondi {
namespace {

constexpr int kLongueurNom = 255;
// The characters a name field shows at least; a longer name scrolls in it.
constexpr int kLargeurNomVisible = 20;

const QColor kVert(0, 128, 0);
const QColor kMarron(128, 0, 0);
// Today's times of a broadcast being recorded.
const QColor kFondVerrouille(228, 226, 222);

// A name the editor may add or rename to (uniqueness is checked apart).
bool nomAjoutable(const QString &nom)
{
    return !nom.isEmpty() && !nom.startsWith(u'#') && !nom.startsWith(u'-');
}

QString nomJour(int jour)
{
    return NomsJours().value(jour);
}

} // namespace

TPageEmissions::TPageEmissions(TEmissions &emissions, const TListesTitrage &listes, QWidget *parent)
    : QWidget(parent)
    , confirmation(ConfirmerParBoite)
    , m_emissions(emissions)
    , m_listes(listes)
{
    setObjectName(QStringLiteral("PageEmissions"));
    construire();
    RegistreTraduction().Inscrire(this, [this] { appliquerLangue(); });
    RegistreTraduction().InscrireActualisation(this, [this] {
        // The day named in the information label may have changed.
        m_info->clear();
        // The week's text is written with the language's day names.
        m_emissions.LancerCalculPlanning(kTypeEmissions);
    });
    connect(&m_emissions, &TEmissions::PlanningRecalcule, this, &TPageEmissions::planningRecalcule);
    m_planning->setPlainText(m_emissions.TextePlanningEmissions());
    RemplirSourcesTitrage();
    RemplirListeEmissions();
}

TPageEmissions::~TPageEmissions() = default;

void TPageEmissions::construire()
{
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
    auto *editeur = new QVBoxLayout;
    colonnes->addLayout(editeur);

    // Name combo and its buttons.
    m_liste = new QComboBox;
    m_liste->setObjectName(QStringLiteral("EmissionListe"));
    m_liste->setEditable(true);
    // The buttons decide what a typed name becomes, never the Enter key.
    m_liste->setInsertPolicy(QComboBox::NoInsert);
    m_liste->lineEdit()->setMaxLength(kLongueurNom);
    m_liste->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_liste->setMinimumContentsLength(kLargeurNomVisible);
    m_liste->lineEdit()->installEventFilter(this);
    m_liste->installEventFilter(this);
    connect(m_liste, &QComboBox::editTextChanged, this, [this] { EmissionListeChange(); });
    m_ajouter = Bouton(QStringLiteral("EmissionAjouter"), QString());
    m_renommer = Bouton(QStringLiteral("EmissionRenommer"), QString());
    m_supprimer = Bouton(QStringLiteral("EmissionSupprimer"), QString());
    connect(m_ajouter, &QPushButton::clicked, this, &TPageEmissions::EmissionAjouterClick);
    connect(m_renommer, &QPushButton::clicked, this, &TPageEmissions::EmissionRenommerClick);
    connect(m_supprimer, &QPushButton::clicked, this, &TPageEmissions::EmissionSupprimerClick);
    auto *ligneNom = new QHBoxLayout;
    m_labelListe = Etiquette(QString(), m_liste);
    ligneNom->addWidget(m_labelListe);
    ligneNom->addWidget(m_liste, 1);
    ligneNom->addWidget(m_ajouter);
    ligneNom->addWidget(m_renommer);
    ligneNom->addWidget(m_supprimer);
    editeur->addLayout(ligneNom);

    // The seven days: a box (its caption is the day name) and the times.
    m_grille = new TGrilleJours(QStringLiteral("EmissionCheck"), QStringLiteral("EmissionEdit"));
    for (int j = 0; j < 7; ++j) {
        m_jours[std::size_t(j)] = m_grille->boite(j);
        m_horaires[std::size_t(j)] = m_grille->champ(j);
    }
    connect(m_grille, &TGrilleJours::BoiteCliquee, this,
            [this](int j) { EmissionCheckDimancheClick(m_jours[std::size_t(j)]); });
    connect(m_grille, &TGrilleJours::ChampModifie, this, &TPageEmissions::EmissionEditLundiChange);
    connect(m_grille, &TGrilleJours::ChampEntre, this, &TPageEmissions::EmissionEditDimancheEnter);
    connect(m_grille, &TGrilleJours::Quitte, this, &TPageEmissions::EmissionCheckDimancheExit);
    editeur->addWidget(m_grille);

    // The ad-free box: its caption is a separate label that toggles it.
    m_publicites = new QCheckBox;
    m_publicites->setObjectName(QStringLiteral("EmissionCheckPublicites"));
    m_publicites->installEventFilter(this);
    connect(m_publicites, &QCheckBox::toggled, this, [this] { EmissionCheckDimancheClick(m_publicites); });
    m_labelPublicites = Etiquette(QString(), m_publicites);
    m_labelPublicites->setObjectName(QStringLiteral("EmissionLabelPublicites"));
    m_labelPublicites->setWordWrap(true);
    m_labelPublicites->installEventFilter(this);
    auto *lignePublicites = new QHBoxLayout;
    lignePublicites->addWidget(m_publicites);
    lignePublicites->addWidget(m_labelPublicites, 1);
    editeur->addLayout(lignePublicites);

    // The broadcast's own title source.
    m_source = new QComboBox;
    m_source->setObjectName(QStringLiteral("EmissionSourceTitrage"));
    m_source->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_source->setMinimumContentsLength(kLargeurNomVisible);
    connect(m_source, &QComboBox::currentIndexChanged, this, [this] { EmissionCheckDimancheClick(m_source); });
    m_labelSource = Etiquette(QString(), m_source);
    m_labelSource->setObjectName(QStringLiteral("EmissionLabelSourceTitrage"));
    auto *ligneSource = new QHBoxLayout;
    ligneSource->addWidget(m_labelSource);
    ligneSource->addWidget(m_source, 1);
    editeur->addLayout(ligneSource);

    m_info = LabelInformation(QStringLiteral("EmissionLabelInfo"));
    editeur->addWidget(m_info);
    editeur->addStretch(1);

    // The week as planned.
    m_planning = new QPlainTextEdit;
    m_planning->setObjectName(QStringLiteral("EmissionPlanning"));
    m_planning->setReadOnly(true);
    m_planning->setLineWrapMode(QPlainTextEdit::NoWrap);
    colonnes->addWidget(m_planning, 1);
}

void TPageEmissions::appliquerLangue()
{
    setWindowTitle(Texte(29));
    if (QWidget *programmation = findChild<QWidget *>(QStringLiteral("EmissionProgrammation")))
        m_classeur->setTabText(m_classeur->indexOf(programmation), Texte(30));
    Legender(m_labelListe, Texte(31));
    m_liste->setToolTip(Texte(41));
    m_ajouter->setText(Texte(32));
    m_renommer->setText(Texte(33));
    m_supprimer->setText(Texte(34));
    Legender(m_labelPublicites, Texte(35));
    Legender(m_labelSource, Texte(36));
    m_planning->setAccessibleName(Texte(37));
}

// --- Filling -------------------------------------------------------------------

void TPageEmissions::RemplirListeEmissions()
{
    {
        const QScopedValueRollback silence(m_remplissage, true);
        m_liste->clear();
        for (const TEvenementPodcastable &e : std::as_const(m_emissions.Emissions))
            insererNom(e.Nom);
        m_liste->setCurrentIndex(-1);
        m_liste->clearEditText();
    }
    if (m_liste->count() > 0) {
        const QScopedValueRollback silence(m_remplissage, true);
        m_liste->setCurrentIndex(0);
    }
    if (m_liste->count() > 0) {
        EmissionListeChange();
    } else {
        m_emissions.EmissionAffichee = -1;
        DesactiverEditeur(true);
        actualiserBoutons(-1);
    }
}

void TPageEmissions::RemplirSourcesTitrage()
{
    const QScopedValueRollback silence(m_remplissage, true);
    m_source->clear();
    m_source->addItem(QString());
    for (const TTitreSource &s : m_listes.SourcesTitrage.elements)
        m_source->addItem(s.Nom);
    int choix = 0;
    if (indexValide(m_emissions.EmissionAffichee)) {
        const qint64 id = m_emissions.Emissions[m_emissions.EmissionAffichee].SourceTitrage;
        const auto &sources = m_listes.SourcesTitrage.elements;
        for (qsizetype i = 0; i < sources.size(); ++i) {
            if (sources[i].Id == id) {
                choix = int(i) + 1;
                break;
            }
        }
    }
    m_source->setCurrentIndex(choix);
}

void TPageEmissions::AfficherEmission(int index, bool selectionner)
{
    if (!indexValide(index))
        return;
    {
        const QScopedValueRollback silence(m_remplissage, true);
        m_emissions.EmissionAffichee = index;
        const TEvenementPodcastable &e = m_emissions.Emissions[index];
        activerEditeur(true);
        m_grille->Afficher(e.Jours);
        m_publicites->setChecked(e.PubDesactivee);
        int choix = 0;
        const auto &sources = m_listes.SourcesTitrage.elements;
        for (qsizetype i = 0; i < sources.size(); ++i) {
            if (sources[i].Id == e.SourceTitrage) {
                choix = int(i) + 1;
                break;
            }
        }
        m_source->setCurrentIndex(choix < m_source->count() ? choix : 0);
        if (selectionner)
            selectionnerNom(e.Nom);
    }
    if (selectionner)
        actualiserBoutons(index);
    VerrouillerHorairesEnregistrement();
}

void TPageEmissions::DesactiverEditeur(bool effacer)
{
    const QScopedValueRollback silence(m_remplissage, true);
    activerEditeur(false);
    if (!effacer)
        return;
    m_grille->Effacer();
    m_source->setCurrentIndex(0);
    m_publicites->setChecked(false);
}

void TPageEmissions::VerrouillerHorairesEnregistrement()
{
    const int affichee = m_emissions.EmissionAffichee;
    const bool verrou = affichee >= 0 && EmissionEnregistree && affichee == EmissionEnregistree();
    const int aujourdhui = DateHeureDepuisUnixLocale(m_emissions.Maintenant()).date().dayOfWeek() - 1;
    for (int j = 0; j < 7; ++j) {
        QLineEdit *champ = m_horaires[std::size_t(j)];
        const bool lectureSeule = verrou && j == aujourdhui;
        champ->setReadOnly(lectureSeule);
        QPalette palette = champ->palette();
        palette.setColor(QPalette::Base, lectureSeule ? kFondVerrouille : QColor(Qt::white));
        champ->setPalette(palette);
    }
}

void TPageEmissions::activerEditeur(bool actif)
{
    m_info->setEnabled(actif);
    m_grille->Activer(actif);
    m_source->setEnabled(actif);
    m_labelSource->setEnabled(actif);
    m_publicites->setEnabled(actif);
    m_labelPublicites->setEnabled(actif);
}

void TPageEmissions::actualiserBoutons(int trouvee)
{
    if (trouvee >= 0) {
        m_ajouter->setEnabled(false);
        m_renommer->setEnabled(false);
        m_supprimer->setEnabled(true);
        return;
    }
    const bool ajoutable = nomAjoutable(m_liste->currentText().trimmed());
    m_ajouter->setEnabled(ajoutable);
    m_renommer->setEnabled(ajoutable && indexValide(m_emissions.EmissionAffichee));
    m_supprimer->setEnabled(false);
}

// --- The name combo and its buttons ----------------------------------------------

void TPageEmissions::EmissionListeChange()
{
    if (m_remplissage)
        return;
    const int trouvee = chercherEmission(m_liste->currentText().trimmed());
    if (trouvee >= 0)
        AfficherEmission(trouvee, false);
    else
        DesactiverEditeur(false);
    actualiserBoutons(trouvee);
}

void TPageEmissions::EmissionAjouterClick()
{
    const QString nom = m_liste->currentText().trimmed().left(kLongueurNom);
    if (!nomAjoutable(nom) || chercherEmission(nom) >= 0)
        return;
    TEvenementPodcastable e;
    e.Nom = nom;
    e.EchecEnregistrement = false;
    m_emissions.Emissions.append(e);
    m_emissions.SauvegarderEvenements(kTypeEmissions);
    {
        const QScopedValueRollback silence(m_remplissage, true);
        insererNom(nom);
    }
    const int index = int(m_emissions.Emissions.size()) - 1;
    AfficherEmission(index, true);
    emit EmissionAjoutee(m_emissions.Emissions[index].Id, nom);
}

void TPageEmissions::EmissionRenommerClick()
{
    const int index = m_emissions.EmissionAffichee;
    const QString nom = m_liste->currentText().trimmed().left(kLongueurNom);
    if (!indexValide(index) || !nomAjoutable(nom) || chercherEmission(nom) >= 0)
        return;
    TEvenementPodcastable &e = m_emissions.Emissions[index];
    const QString ancien = e.Nom;
    e.Nom = nom;
    {
        const QScopedValueRollback silence(m_remplissage, true);
        retirerNom(ancien);
        insererNom(nom);
    }
    emit EmissionRenommee(e.Id, nom);
    m_emissions.SauvegarderEvenements(kTypeEmissions);
    // The combo now names the renamed broadcast: show it again (the typing
    // of the new name had disabled the editor).
    AfficherEmission(index, true);
}

void TPageEmissions::EmissionSupprimerClick()
{
    const int index = m_emissions.EmissionAffichee;
    if (!indexValide(index))
        return;
    if (!confirmation || !confirmation(this, u'\n' + Texte(45)))
        return;
    const TEvenementPodcastable e = m_emissions.Emissions[index];
    emit EmissionSupprimee(e.Id);
    m_emissions.Emissions.removeAt(index);
    m_emissions.EmissionAffichee = -1;
    m_emissions.SauvegarderEvenements(kTypeEmissions);
    {
        const QScopedValueRollback silence(m_remplissage, true);
        retirerNom(e.Nom);
    }
    const int reste = int(m_emissions.Emissions.size());
    if (reste > 0) {
        AfficherEmission(std::min(index, reste - 1), true);
        return;
    }
    DesactiverEditeur(true);
    {
        const QScopedValueRollback silence(m_remplissage, true);
        m_liste->setCurrentIndex(-1);
        m_liste->clearEditText();
    }
    m_emissions.EmissionAffichee = -1;
    actualiserBoutons(-1);
    m_liste->setFocus();
}

// --- The days, the ad-free box and the source -----------------------------------

void TPageEmissions::EmissionCheckDimancheClick(QWidget *emetteur)
{
    if (m_remplissage || !indexValide(m_emissions.EmissionAffichee))
        return;
    TEvenementPodcastable &e = m_emissions.Emissions[m_emissions.EmissionAffichee];
    m_grille->LireActifs(e.Jours);
    e.PubDesactivee = m_publicites->isChecked();
    const int choix = m_source->currentIndex();
    const auto &sources = m_listes.SourcesTitrage.elements;
    e.SourceTitrage = choix >= 1 && choix <= sources.size() ? sources[choix - 1].Id : -1;

    for (int j = 0; j < 7; ++j) {
        if (emetteur == m_jours[std::size_t(j)]) {
            EmissionEditLundiChange(j);
            return;
        }
    }
    if (emetteur == m_publicites || emetteur == m_source)
        m_emissions.SauvegarderEvenements(kTypeEmissions);
}

void TPageEmissions::EmissionEditLundiChange(int jour)
{
    if (m_remplissage || jour < 0 || jour > 6 || !indexValide(m_emissions.EmissionAffichee))
        return;
    TPlageJour &plage = m_emissions.Emissions[m_emissions.EmissionAffichee].Jours[std::size_t(jour)];
    int debut = -1;
    int fin = -1;
    if (AnalyserPlageHoraire(m_horaires[std::size_t(jour)]->text(), debut, fin)) {
        const QString chevauchement = m_emissions.ChevauchementEmission(jour, debut, fin);
        if (chevauchement.isEmpty()) {
            plage.Debut = debut;
            plage.Fin = fin;
            informer(Texte(38).replace(u'%', nomJour(jour)), kVert);
        } else {
            plage.Debut = -1;
            plage.Fin = -1;
            informer(chevauchement, kMarron);
        }
    } else {
        plage.Debut = -1;
        plage.Fin = -1;
        informer(Texte(39).replace(u'%', nomJour(jour)), kMarron);
    }
    m_emissions.ProgrammerSauvegardeDifferee(kTypeEmissions);
}

void TPageEmissions::EmissionEditDimancheEnter(int jour)
{
    EmissionEditLundiChange(jour);
}

void TPageEmissions::EmissionCheckDimancheExit()
{
    m_info->clear();
}

void TPageEmissions::EmissionLabelPublicitesClick()
{
    if (m_publicites->isEnabled())
        m_publicites->click();
}

void TPageEmissions::informer(const QString &texte, const QColor &couleur)
{
    QPalette palette = m_info->palette();
    palette.setColor(QPalette::WindowText, couleur);
    m_info->setPalette(palette);
    m_info->setText(texte);
}

// --- Page, planning, next broadcast --------------------------------------------

void TPageEmissions::PageEmissionsShow()
{
    const int enCours = m_emissions.IndexEmissionEnCours();
    if (enCours >= 0)
        AfficherEmission(enCours, true);
}

void TPageEmissions::AfficherProchaineEmission(const TProchainEvenement &prochaine)
{
    m_prochainMessage->setText(prochaine.Nom);
    m_heureProchaine->setText(prochaine.Quand);
}

void TPageEmissions::planningRecalcule(int type)
{
    if (type != kTypeEmissions)
        return;
    m_planning->setPlainText(m_emissions.TextePlanningEmissions());
    if (HorlogeActive && HorlogeActive())
        AfficherProchaineEmission(m_emissions.ProchaineEmission());
}

bool TPageEmissions::eventFilter(QObject *objet, QEvent *evenement)
{
    const QEvent::Type type = evenement->type();
    if ((objet == m_liste || objet == m_liste->lineEdit()) && type == QEvent::KeyPress) {
        const int touche = static_cast<QKeyEvent *>(evenement)->key();
        if (touche == Qt::Key_Return || touche == Qt::Key_Enter)
            return true; // EmissionListeKeyPress
    } else if (objet == m_labelPublicites && type == QEvent::MouseButtonRelease) {
        EmissionLabelPublicitesClick();
        return true;
    } else if (objet == m_publicites && type == QEvent::FocusOut) {
        EmissionCheckDimancheExit();
    }
    return QWidget::eventFilter(objet, evenement);
}

void TPageEmissions::showEvent(QShowEvent *evenement)
{
    QWidget::showEvent(evenement);
    PageEmissionsShow();
}

// --- Helpers -------------------------------------------------------------------

bool TPageEmissions::indexValide(int index) const
{
    return index >= 0 && index < m_emissions.Emissions.size();
}

int TPageEmissions::chercherEmission(const QString &nom) const
{
    if (nom.isEmpty())
        return -1;
    const auto &emissions = m_emissions.Emissions;
    for (qsizetype i = 0; i < emissions.size(); ++i) {
        if (emissions[i].Nom.compare(nom, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

void TPageEmissions::insererNom(const QString &nom)
{
    // Collated rather than compared by code point, so accented names sort
    // among their letters.
    QCollator ordre;
    ordre.setCaseSensitivity(Qt::CaseInsensitive);
    int position = 0;
    while (position < m_liste->count() && ordre.compare(m_liste->itemText(position), nom) <= 0)
        ++position;
    m_liste->insertItem(position, nom);
}

void TPageEmissions::retirerNom(const QString &nom)
{
    const int position = m_liste->findText(nom, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (position >= 0)
        m_liste->removeItem(position);
}

void TPageEmissions::selectionnerNom(const QString &nom)
{
    const int position = m_liste->findText(nom, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (position >= 0)
        m_liste->setCurrentIndex(position);
    m_liste->setEditText(nom);
}

} // namespace ondi
