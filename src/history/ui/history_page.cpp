#include "history/ui/history_page.h"

#include "foundation/dates.h"
#include "foundation/texts.h"
#include "foundation/translation_registry.h"
#include "foundation/ui/caption_table.h"
#include "foundation/ui/date_pickers.h"
#include "foundation/ui/dialogs.h"
#include "foundation/ui/own_controls.h"
#include "foundation/ui/page_widgets.h"
#include "history/history_grid.h"
#include "history/history_update.h"
#include "history/playlist_columns.h"
#include "history/ui/page_texts.h"
#include "history/ui/search_edit.h"

#include <algorithm>

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimeZone>
#include <QUrl>
#include <QVBoxLayout>

namespace ondi {
namespace {

// The page's texts.
enum : int {
    kTexteLegendePage = 233,
    kTexteAffichage = 234,
    kTexteIntervalle = 239,
    kTexteDisque = 240,
    kTexteURL = 241,
    kTextePHP = 242,
    kTexteMAJ = 243,
    kTexteNomMAJ = 244,
    kTexteDossier = 256,
    kTexteRechercher = 263,
    kTexteVider = 264,
    kTexteSupprimer = 265,
    kTexteNomRecherche = 266,
    kTexteNomGrille = 267,
    kTexteViderHistorique = 293,
    kTexteAujourdhui = 404,
    kTexteDernierJour = 405,
    kTexteNbJours = 406,
    kTexteArchivage = 407,
    kTexteHistoriqueVide = 444,
    kTexteTester = 460,
    kTexteOuvrir = 750,
    kTexteNomJour = 751,
    kTexteNomChoisirDossier = 752,
    kTexteNomOuvrirDossier = 753,
    kTexteNomFichier = 754,
    kTexteNomChoisirFichier = 755,
    kTexteNomAdresse = 756,
    kTexteNomTester = 757,
    kTexteNomPHP = 758,
    kTexteFrequence = 791,
    kTexteIgnorer = 792,
};
const QString kLegendeChoisir = QStringLiteral("...");

const QString kRessourceScript = QStringLiteral("PHPPlaylist");
const QString kNomScript = QStringLiteral("phpplaylist.php");

constexpr int kLargeurMinimaleColonne = 40;
constexpr int kLargeurReglages = 380;

// The selection's colours: yellow for a single row, and yellow lightened 40%
// of the way to white over a multi-row selection and the time of a single
// selected row.
const QColor kJaune(255, 255, 0);
const QColor kJauneClair(255, 255, 102);

QDate jourDepuisUnixLocale(qint64 t)
{
    return DateHeureDepuisUnixLocale(t).date();
}

qint64 unixLocaleDepuisJour(const QDate &jour)
{
    return QDateTime(jour, QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();
}

// The selection painted in the page's own colours, under the cell's text.
class TDelegueHistorique final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt(option);
        const auto *vue = qobject_cast<const QAbstractItemView *>(opt.widget);
        if (vue && (opt.state & QStyle::State_Selected)) {
            const int lignes = int(vue->selectionModel()->selectedRows().size());
            const QColor fond = lignes > 1 || index.column() == 2 ? kJauneClair : kJaune;
            painter->fillRect(opt.rect, fond);
            opt.state &= ~QStyle::State_Selected;
        }
        QStyledItemDelegate::paint(painter, opt, index);
    }
};

} // namespace

// The rows as read, each cell's text made when it is first shown: a refresh
// of thousands of plays costs only the rows in view.
class TModeleHistorique final : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    void Remplacer(QList<TLigneHistorique> lignes)
    {
        beginResetModel();
        m_lignes = std::move(lignes);
        m_heures = QStringList(m_lignes.size());
        m_lignesParId.clear();
        m_lignesParId.reserve(m_lignes.size());
        for (int ligne = 0; ligne < m_lignes.size(); ++ligne)
            m_lignesParId.insert(m_lignes.at(ligne).Id, ligne);
        endResetModel();
    }

    const TLigneHistorique &Ligne(int ligne) const { return m_lignes.at(ligne); }
    // The row showing the play of that history row; -1 when none does.
    int LigneDeId(qint64 id) const { return m_lignesParId.value(id, -1); }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_lignes.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 3; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_lignes.size())
            return {};
        const TLigneHistorique &l = m_lignes.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            if (index.column() == 0)
                return l.Artiste;
            if (index.column() == 1)
                return l.Titre;
            if (m_heures.at(index.row()).isEmpty())
                m_heures[index.row()] = TexteHeureDiffusion(l.Date);
            return m_heures.at(index.row());
        case Qt::UserRole:
            return index.column() == 0 ? l.ArtisteId : index.column() == 1 ? l.TitreId : l.Date;
        case Qt::TextAlignmentRole:
            return int(Qt::AlignCenter);
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 2)
            return QAbstractTableModel::headerData(section, orientation, role);
        return Texte(235 + section);
    }

private:
    QList<TLigneHistorique> m_lignes;
    QHash<qint64, int> m_lignesParId;
    mutable QStringList m_heures;
};

TPageHistorique::TPageHistorique(TMiseAJourHistorique &historique, QWidget *parent)
    : QWidget(parent)
    , m_historique(historique)
    , m_reglages(historique.Reglages)
{
    setObjectName(QStringLiteral("PageHistorique"));
    construire();
    m_legendes.Inscrire(this, [this] { LegenderPage(this, Texte(kTexteLegendePage)); });
    relier();
    Recharger();
    // Texts composed from the captions, and the grid read again with them.
    RegistreTraduction().InscrireActualisation(this, [this] {
        actualiserLegendeGroupe();
        AfficherHistorique();
    });
}

TPageHistorique::~TPageHistorique()
{
    // The cores outlive the page: nothing of theirs may call back into it.
    disconnect(&m_historique.HorlogeHistorique, nullptr, this, nullptr);
    disconnect(&m_historique.Publication, nullptr, this, nullptr);
}

void TPageHistorique::construire()
{
    auto *disposition = new QHBoxLayout(this);
    disposition->addWidget(construireGrille(), 1);
    disposition->addWidget(construireReglages());
    // Tab reads each part from its top row down, as it is seen.
    OrdreTabulation({m_recherche, m_rechercher, m_vider, m_grille});
    OrdreTabulation({m_archivage, m_choisirDossier, m_ouvrirDossier, m_frequence, m_ignorer});
    OrdreTabulation(
        {m_intervalle, m_optionFichier, m_fichier, m_choisirFichier, m_optionURL, m_url, m_testURL, m_php, m_maj});
}

QWidget *TPageHistorique::construireGrille()
{
    auto *zone = new QWidget(this);
    auto *recherche = new TEditionRecherche;
    recherche->Rechercher = [this] { Playlist_Historique_RechercherClick(); };
    m_recherche = recherche;
    m_recherche->setObjectName(QStringLiteral("Playlist_Historique_Rechercher_Edit"));
    m_recherche->setClearButtonEnabled(true);
    m_legendes.Bulle(m_recherche, kTexteNomRecherche);
    m_legendes.Nom(m_recherche, kTexteNomRecherche);
    m_rechercher = m_legendes.Legende(Bouton(QStringLiteral("Playlist_Historique_Rechercher"), QString()),
                                      kTexteRechercher);
    m_vider = m_legendes.Legende(Bouton(QStringLiteral("Playlist_Historique_Vider"), QString()), kTexteVider);
    m_legendes.Nom(m_vider, kTexteViderHistorique);

    m_grille = new QTableView(zone);
    m_grille->setObjectName(QStringLiteral("Playlist_Historique"));
    m_legendes.Nom(m_grille, kTexteNomGrille);
    m_modele = new TModeleHistorique(m_grille);
    m_grille->setModel(m_modele);
    QFont gras = m_grille->horizontalHeader()->font();
    gras.setBold(true);
    m_grille->horizontalHeader()->setFont(gras);
    m_grille->horizontalHeader()->setStretchLastSection(true);
    m_grille->horizontalHeader()->setMinimumSectionSize(kLargeurMinimaleColonne);
    m_grille->verticalHeader()->hide();
    m_grille->setWordWrap(false);
    m_grille->verticalHeader()->setDefaultSectionSize(m_grille->fontMetrics().height() + 8);
    m_grille->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One range, as the grid's row selection gives.
    m_grille->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_grille->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grille->setItemDelegate(new TDelegueHistorique(m_grille));
    m_grille->setContextMenuPolicy(Qt::CustomContextMenu);
    m_grille->setMouseTracking(true);
    m_grille->installEventFilter(this);
    m_grille->viewport()->installEventFilter(this);

    m_vide = m_legendes.Legende(new QLabel(zone), kTexteHistoriqueVide);
    m_vide->setObjectName(QStringLiteral("PlaylistHistoriqueVisible_Label"));
    m_vide->setAlignment(Qt::AlignCenter);
    m_vide->setTextFormat(Qt::PlainText);
    m_vide->hide();

    auto *haut = new QHBoxLayout;
    haut->addWidget(m_recherche, 1);
    haut->addWidget(m_rechercher);
    haut->addStretch();
    haut->addWidget(m_vider);
    auto *v = new QVBoxLayout(zone);
    v->setContentsMargins(0, 0, 0, 0);
    v->addLayout(haut);
    v->addWidget(m_grille, 1);
    v->addWidget(m_vide, 1);
    return zone;
}

QWidget *TPageHistorique::construireReglages()
{
    auto *zone = new QWidget(this);
    zone->setFixedWidth(kLargeurReglages);
    auto *v = new QVBoxLayout(zone);
    v->setContentsMargins(0, 0, 0, 0);

    // The period.
    auto *affichage = m_legendes.Legende(new QGroupBox(zone), kTexteAffichage);
    m_groupeAffichage = affichage;
    affichage->setObjectName(QStringLiteral("Playlist_Historique_Affichage"));
    m_aujourdhui = m_legendes.Legende(new QRadioButton(affichage), kTexteAujourdhui);
    m_aujourdhui->setObjectName(QStringLiteral("Playlist_Historique_Affichage1"));
    m_dernierJour = m_legendes.Legende(new QRadioButton(affichage), kTexteDernierJour);
    m_dernierJour->setObjectName(QStringLiteral("Playlist_Historique_Affichage2"));
    m_jour = new QDateEdit(affichage);
    m_jour->setObjectName(QStringLiteral("Playlist_Historique_Affichage2Date"));
    m_jour->setCalendarPopup(true);
    FormaterSelecteurDate(m_jour);
    m_jour->installEventFilter(this);
    m_legendes.Bulle(m_jour, kTexteNomJour);
    m_legendes.Nom(m_jour, kTexteNomJour);
    m_jours = new QSpinBox(affichage);
    m_jours->setObjectName(QStringLiteral("Playlist_Historique_NbJours"));
    m_jours->setRange(1, 7);
    m_joursLabel = m_legendes.Etiquette(kTexteNbJours, m_jours);
    m_joursLabel->setObjectName(QStringLiteral("Playlist_Historique_NbJoursLabel"));
    auto *g = new QGridLayout(affichage);
    g->addWidget(m_aujourdhui, 0, 0, 1, 2);
    g->addWidget(m_dernierJour, 1, 0);
    g->addWidget(m_jour, 1, 1);
    g->addWidget(m_joursLabel, 2, 0);
    g->addWidget(m_jours, 2, 1);
    v->addWidget(affichage);

    // The archive files of the history recording.
    auto *archivage = m_legendes.Legende(new QGroupBox(zone), kTexteArchivage);
    m_groupeArchivage = archivage;
    archivage->setObjectName(QStringLiteral("Playlist_Historique_Archivage"));
    m_archivage = EditionNommee(QStringLiteral("Playlist_Historique_ArchivageRepertoire"));
    auto *choisir = Bouton(QStringLiteral("Playlist_Historique_ArchivageRepertoire2"), kLegendeChoisir);
    m_choisirDossier = choisir;
    auto *ouvrir = m_legendes.Legende(Bouton(QStringLiteral("Playlist_Historique_ArchivageRepertoireTest"), QString()),
                                      kTexteOuvrir);
    m_ouvrirDossier = ouvrir;
    m_frequence = new QComboBox(archivage);
    m_frequence->setObjectName(QStringLiteral("Playlist_Historique_ArchivageFrequence"));
    // "Jamais", "1 fichier par jour", "par semaine", "par mois": the choice
    // stays when the language renames them.
    for (const int numero : {545, 546, 547, 548}) {
        m_legendes.Element(m_frequence, m_frequence->count(), numero);
        m_frequence->addItem(QString());
    }
    m_ignorer = m_legendes.Legende(new QCheckBox(zone), kTexteIgnorer);
    m_ignorer->setObjectName(QStringLiteral("Playlist_IgnorerMiseAJourEmissionCheckBox"));
    auto *a = new QGridLayout(archivage);
    m_dossierLabel = m_legendes.Etiquette(kTexteDossier, m_archivage);
    m_legendes.Bulle(m_choisirDossier, kTexteNomChoisirDossier);
    m_legendes.Nom(m_choisirDossier, kTexteNomChoisirDossier);
    m_legendes.Bulle(m_ouvrirDossier, kTexteNomOuvrirDossier);
    m_legendes.Nom(m_ouvrirDossier, kTexteNomOuvrirDossier);
    a->addWidget(m_dossierLabel, 0, 0);
    a->addWidget(m_archivage, 0, 1);
    a->addWidget(choisir, 0, 2);
    a->addWidget(ouvrir, 0, 3);
    m_frequenceLabel = m_legendes.Etiquette(kTexteFrequence, m_frequence);
    a->addWidget(m_frequenceLabel, 1, 0);
    a->addWidget(m_frequence, 1, 1, 1, 3);
    v->addWidget(archivage);
    v->addWidget(m_ignorer);
    // Both folder buttons are the window's shared ones.

    // The publication of the recent history.
    m_groupeEnregistrement = new QGroupBox(zone);
    m_groupeEnregistrement->setObjectName(QStringLiteral("Playlist_Historique_GroupeEnregistrement"));
    m_intervalle = new QSpinBox(m_groupeEnregistrement);
    m_intervalle->setObjectName(QStringLiteral("Playlist_EnregistrementIntervalle"));
    m_intervalle->setRange(1, 600);
    m_optionFichier = m_legendes.Legende(new QCheckBox(m_groupeEnregistrement), kTexteDisque);
    m_optionFichier->setObjectName(QStringLiteral("Playlist_Enregistrement1"));
    m_fichier = EditionNommee(QStringLiteral("Playlist_EnregistrementDisque"));
    m_fichier->setReadOnly(true);
    auto *choisirFichier = Bouton(QStringLiteral("Playlist_EnregistrementSelectionDisque"), kLegendeChoisir);
    m_choisirFichier = choisirFichier;
    m_optionURL = m_legendes.Legende(new QCheckBox(m_groupeEnregistrement), kTexteURL);
    m_optionURL->setObjectName(QStringLiteral("Playlist_Enregistrement2"));
    m_url = EditionNommee(QStringLiteral("Playlist_EnregistrementURL"));
    m_testURL = m_legendes.Legende(Bouton(QStringLiteral("Playlist_EnregistrementURLTest"), QString()), kTexteTester);
    auto *php = m_legendes.Legende(Bouton(QStringLiteral("Playlist_EnregistrementPHP"), QString()), kTextePHP);
    m_php = php;
    m_maj = m_legendes.Legende(Bouton(QStringLiteral("Playlist_EnregistrementMAJ"), QString()), kTexteMAJ);
    for (const auto &[controle, numero] : {std::pair<QWidget *, int>{m_fichier, kTexteNomFichier},
                                           {m_choisirFichier, kTexteNomChoisirFichier},
                                           {m_url, kTexteNomAdresse},
                                           {m_testURL, kTexteNomTester},
                                           {m_php, kTexteNomPHP},
                                           {m_maj, kTexteNomMAJ}}) {
        m_legendes.Bulle(controle, numero);
        m_legendes.Nom(controle, numero);
    }
    auto *e = new QGridLayout(m_groupeEnregistrement);
    m_intervalleLabel = m_legendes.Etiquette(kTexteIntervalle, m_intervalle);
    e->addWidget(m_intervalleLabel, 0, 0);
    e->addWidget(m_intervalle, 0, 1);
    e->addWidget(m_optionFichier, 1, 0);
    e->addWidget(m_fichier, 1, 1, 1, 2);
    e->addWidget(choisirFichier, 1, 3);
    e->addWidget(m_optionURL, 2, 0);
    e->addWidget(m_url, 2, 1, 1, 3);
    auto *boutons = new QHBoxLayout;
    boutons->addWidget(m_testURL);
    boutons->addWidget(php);
    boutons->addStretch();
    boutons->addWidget(m_maj);
    e->addLayout(boutons, 3, 0, 1, 4);
    e->setColumnStretch(1, 1);
    v->addWidget(m_groupeEnregistrement);
    v->addStretch();
    connect(choisirFichier, &QPushButton::clicked, this, &TPageHistorique::Playlist_EnregistrementSelectionDisqueClick);
    connect(php, &QPushButton::clicked, this, &TPageHistorique::Playlist_EnregistrementPHPClick);
    return zone;
}

void TPageHistorique::relier()
{
    connect(m_rechercher, &QPushButton::clicked, this, &TPageHistorique::Playlist_Historique_RechercherClick);
    connect(m_vider, &QPushButton::clicked, this, &TPageHistorique::Playlist_Historique_ViderClick);
    connect(m_grille, &QTableView::pressed, this,
            [this](const QModelIndex &index) { m_colonneCliquee = index.column(); });
    connect(m_grille, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { Playlist_Historique_DblClick(index.row(), index.column()); });
    connect(m_grille, &QWidget::customContextMenuRequested, this, &TPageHistorique::menuGrille);
    connect(m_grille->selectionModel(), &QItemSelectionModel::selectionChanged, m_grille->viewport(),
            qOverload<>(&QWidget::update));
    connect(m_grille->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { enregistrerLargeurs(); });

    // The choice made, by click, key or the accessibility bus: only the
    // button that becomes checked answers.
    for (QRadioButton *choix : {m_aujourdhui, m_dernierJour})
        connect(choix, &QRadioButton::toggled, this, [this](bool coche) {
            if (coche)
                Playlist_Historique_Affichage1Click();
        });
    connect(m_jour, &QDateEdit::dateChanged, this, &TPageHistorique::Playlist_Historique_Affichage2DateChange);
    connect(m_jours, &QSpinBox::valueChanged, this, &TPageHistorique::Playlist_Historique_NbJours1Change);
    connect(m_archivage, &QLineEdit::textChanged, this,
            &TPageHistorique::Playlist_Historique_ArchivageRepertoireChange);
    connect(m_frequence, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_chargement)
            m_reglages.ArchivageFrequence = index;
    });
    connect(m_ignorer, &QCheckBox::toggled, this, [this](bool ignorer) {
        if (!m_chargement)
            m_reglages.IgnorerMiseAJourEmission = ignorer;
    });

    connect(m_intervalle, &QSpinBox::valueChanged, this, &TPageHistorique::Playlist_Enregistrement2Click);
    connect(m_optionFichier, &QCheckBox::toggled, this, &TPageHistorique::Playlist_Enregistrement2Click);
    connect(m_optionURL, &QCheckBox::toggled, this, &TPageHistorique::Playlist_Enregistrement2Click);
    connect(m_url, &QLineEdit::textChanged, this, &TPageHistorique::Playlist_EnregistrementURLChange);
    connect(m_maj, &QPushButton::clicked, this, &TPageHistorique::Playlist_EnregistrementMAJClick);

    connect(&m_historique.HorlogeHistorique, &THorlogeHistorique::Actualiser, this,
            &TPageHistorique::AfficherHistorique);
    connect(&m_historique.Publication, &TPublicationHistorique::EtatModifie, this, &TPageHistorique::actualiserEtatMAJ);
}

void TPageHistorique::Recharger()
{
    {
        const QScopedValueRollback chargement(m_chargement, true);
        m_aujourdhui->setChecked(m_reglages.AffichageAujourdhui);
        m_dernierJour->setChecked(!m_reglages.AffichageAujourdhui);
        if (m_reglages.AffichageJour <= 0)
            m_reglages.AffichageJour = DebutJour(maintenant());
        const qint64 jour = m_reglages.AffichageJour;
        m_jour->setMaximumDate(jourDepuisUnixLocale(maintenant()));
        m_jour->setDate(jourDepuisUnixLocale(jour));
        m_jours->setValue(m_reglages.JoursHistorique);
        m_archivage->setText(m_reglages.ArchivageRepertoire);
        m_frequence->setCurrentIndex(qBound(0, m_reglages.ArchivageFrequence, m_frequence->count() - 1));
        m_ignorer->setChecked(m_reglages.IgnorerMiseAJourEmission);
        m_intervalle->setValue(m_reglages.MinutesPublication);
        m_optionFichier->setChecked(m_reglages.OptionFichierPublication);
        m_fichier->setText(m_reglages.FichierPublication);
        m_optionURL->setChecked(m_reglages.OptionURLPublication);
        m_url->setText(m_reglages.URLPublication);
    }
    Playlist_Historique_ArchivageRepertoireChange();
    actualiserLegendeGroupe();
    Playlist_EnregistrementURLChange();
}

qint64 TPageHistorique::maintenant() const
{
    return Maintenant ? Maintenant() : MaintenantUnixLocale();
}

// --- The grid ------------------------------------------------------------------------------

std::pair<int, int> TPageHistorique::bornesSelection() const
{
    const QItemSelection plages = m_grille->selectionModel()->selection();
    if (plages.isEmpty())
        return {-1, -1};
    int haut = plages.first().top();
    int bas = plages.first().bottom();
    for (const QItemSelectionRange &p : plages) {
        haut = qMin(haut, p.top());
        bas = qMax(bas, p.bottom());
    }
    return {haut, bas};
}

qint64 TPageHistorique::valeur(int ligne, int colonne) const
{
    return m_modele->index(ligne, colonne).data(Qt::UserRole).toLongLong();
}

QString TPageHistorique::texte(int ligne, int colonne) const
{
    return m_modele->index(ligne, colonne).data().toString();
}

QList<TLigneHistorique> TPageHistorique::diffusionsSelectionnees() const
{
    QList<TLigneHistorique> diffusions;
    QList<int> lignes;
    for (const QModelIndex &index : m_grille->selectionModel()->selectedRows())
        if (index.row() < m_modele->rowCount())
            lignes.append(index.row());
    std::sort(lignes.begin(), lignes.end());
    for (int ligne : std::as_const(lignes))
        diffusions.append(m_modele->Ligne(ligne));
    return diffusions;
}

void TPageHistorique::AfficherHistorique()
{
    if (HorlogeActive && !HorlogeActive())
        return;
    // The search stays as it is during the reading: nothing can use it while
    // the reading holds the thread, and greying it would hand the keyboard
    // to the next control, "Vider l'historique".
    //
    // Each play recorded comes in above the others and pushes every row down
    // one: what the operator holds is kept by play (the history row's id),
    // so that a Delete after the reading blanks the plays that were chosen.
    QList<qint64> selection;
    for (const TLigneHistorique &d : diffusionsSelectionnees())
        selection.append(d.Id);
    const QModelIndex courant = m_grille->currentIndex();
    const bool courantValide = courant.isValid() && courant.row() < m_modele->rowCount();
    const qint64 idCourant = courantValide ? m_modele->Ligne(courant.row()).Id : 0;
    // The anchor Shift+arrow and Shift+click extend from: the end of the
    // current cell's range that the cell is not on. The reading loses the
    // view's own, which would then be the current cell.
    qint64 idAncre = 0;
    if (courantValide && m_grille->selectionModel()->isRowSelected(courant.row())) {
        const QItemSelectionModel *selectionGrille = m_grille->selectionModel();
        int haut = courant.row();
        int bas = courant.row();
        while (haut > 0 && selectionGrille->isRowSelected(haut - 1))
            --haut;
        while (bas + 1 < m_modele->rowCount() && selectionGrille->isRowSelected(bas + 1))
            ++bas;
        idAncre = m_modele->Ligne(courant.row() == haut ? bas : haut).Id;
    }
    const int ligneHaut = m_grille->verticalScrollBar()->value();
    // A view at the top stays there, where the play just recorded shows; a
    // view scrolled down keeps the plays being read.
    const qint64 idHaut = ligneHaut > 0 && ligneHaut < m_modele->rowCount() ? m_modele->Ligne(ligneHaut).Id : 0;

    m_grille->setUpdatesEnabled(false);
    const TPeriodeHistorique periode = PeriodeHistorique(m_reglages.AffichageAujourdhui, m_reglages.AffichageJour,
                                                         m_reglages.JoursHistorique, maintenant());
    m_modele->Remplacer(LireHistorique(periode));
    const int n = m_modele->rowCount();
    // The plays still shown stay selected; the current cell stays on its
    // play, or where its play was when that one is no longer shown.
    if (n > 0) {
        QItemSelectionModel *selectionGrille = m_grille->selectionModel();
        if (courantValide) {
            const int ligne = m_modele->LigneDeId(idCourant);
            const int colonne = qBound(0, courant.column(), 2);
            // The view takes its anchor only from a current cell it is given
            // itself, and then only when that selects nothing on its own
            // (a key held meanwhile would make it extend); the selection is
            // put back below.
            if (const int ancre = idAncre > 0 ? m_modele->LigneDeId(idAncre) : -1; ancre >= 0 && ancre != ligne) {
                const QAbstractItemView::SelectionMode mode = m_grille->selectionMode();
                m_grille->setSelectionMode(QAbstractItemView::NoSelection);
                m_grille->setCurrentIndex(m_modele->index(ancre, colonne));
                m_grille->setSelectionMode(mode);
            }
            selectionGrille->setCurrentIndex(m_modele->index(ligne >= 0 ? ligne : qMin(courant.row(), n - 1), colonne),
                                             QItemSelectionModel::NoUpdate);
        }
        QList<int> lignes;
        for (qint64 id : std::as_const(selection))
            if (const int ligne = m_modele->LigneDeId(id); ligne >= 0)
                lignes.append(ligne);
        std::sort(lignes.begin(), lignes.end());
        // The current cell's range last: Shift+arrow and Shift+click replace
        // that range only, as they did before the reading.
        const int ligneCourante = m_grille->currentIndex().row();
        QItemSelection plages;
        QItemSelection plageCourante;
        for (int i = 0; i < lignes.size();) {
            int fin = i;
            while (fin + 1 < lignes.size() && lignes.at(fin + 1) == lignes.at(fin) + 1)
                ++fin;
            const bool courante = ligneCourante >= lignes.at(i) && ligneCourante <= lignes.at(fin);
            (courante ? plageCourante : plages)
                .select(m_modele->index(lignes.at(i), 0), m_modele->index(lignes.at(fin), 2));
            i = fin + 1;
        }
        selectionGrille->clearSelection();
        if (!plages.isEmpty())
            selectionGrille->select(plages, QItemSelectionModel::Select);
        if (!plageCourante.isEmpty())
            selectionGrille->select(plageCourante, QItemSelectionModel::Select);
    }
    // The top row last: the current cell put back scrolls to show itself,
    // which the view did not do. The scroll range is the new rows'.
    m_grille->doItemsLayout();
    const int nouveauHaut = idHaut > 0 ? m_modele->LigneDeId(idHaut) : -1;
    m_grille->verticalScrollBar()->setValue(nouveauHaut >= 0 ? nouveauHaut : ligneHaut);
    m_grille->setUpdatesEnabled(true);
    m_rechercher->setEnabled(n > 0);
    m_recherche->setEnabled(n > 0);

    const bool vider = n > 0 || HistoriqueContientDiffusions().value_or(false);
    m_vider->setEnabled(vider);
    m_vider->setToolTip(vider ? Texte(kTexteViderHistorique) : QString());
    m_grille->setVisible(vider);
    m_vide->setVisible(!vider);
}

void TPageHistorique::EffacerHistorique(qint64 date1, qint64 date2)
{
    ondi::EffacerHistorique(date1, date2);
    AfficherHistorique();
}

void TPageHistorique::Supprimer1Click()
{
    // The plays as chosen when the question is asked: the grid may be read
    // again while the question waits for its answer.
    const QList<TLigneHistorique> choisies = diffusionsSelectionnees();
    if (choisies.isEmpty())
        return;
    if (!ConfirmerParBoite(this, TexteEnLignes(QStringLiteral("|") + Texte(410))))
        return;
    ondi::EffacerDiffusions(choisies);
    AfficherHistorique();
}

void TPageHistorique::Playlist_Historique_ViderClick()
{
    const int sauvegarde = Demander(this, QMessageBox::Warning, TexteEnLignes(QStringLiteral("|") + Texte(260)),
                                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (sauvegarde == QMessageBox::Cancel)
        return;
    if (sauvegarde == QMessageBox::Yes && !(SauvegarderBaseDonnees && SauvegarderBaseDonnees()))
        return;
    if (!ConfirmerParBoite(this, TexteEnLignes(QStringLiteral("|") + Texte(411))))
        return;
    EffacerHistorique(0, maintenant());
}

void TPageHistorique::Playlist_Historique_RechercherClick()
{
    const int n = m_modele->rowCount();
    const auto [haut, bas] = bornesSelection();
    TCelluleHistorique depart;
    if (haut >= 0 && haut == bas) {
        depart = {haut, m_colonneCliquee == 0 ? 0 : 1};
    } else if (haut >= 0) {
        // A range starts from its anchor: the end the current cell is not on.
        const int courante = m_grille->currentIndex().row();
        depart = {courante == haut ? bas : haut, 0};
    } else {
        // Nothing selected (a freshly filled grid): the search starts from
        // the current row, else from the newest play, as if that row were
        // selected.
        const QModelIndex courant = m_grille->currentIndex();
        depart = {courant.isValid() ? courant.row() : 0, m_colonneCliquee == 0 ? 0 : 1};
    }
    const QString texte = m_recherche->text();
    if (depart.Ligne < 0 || depart.Ligne >= n || texte.trimmed().isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const auto trouve = RechercherHistorique([this](int ligne, int colonne) { return this->texte(ligne, colonne); }, n,
                                             depart, texte);
    if (trouve) {
        const QModelIndex cellule = m_modele->index(trouve->Ligne, trouve->Colonne);
        m_grille->clearSelection();
        m_grille->setCurrentIndex(cellule);
        m_grille->scrollTo(cellule);
        m_grille->setFocus();
        m_colonneCliquee = trouve->Colonne;
    }
    QApplication::restoreOverrideCursor();
}

void TPageHistorique::Playlist_Historique_DblClick(int ligne, int colonne)
{
    if (colonne < 0 || colonne > 1 || ligne < 0 || ligne >= m_modele->rowCount() || !AtteindreLignePlaylist)
        return;
    AtteindreLignePlaylist(colonne == 0 ? kColonneArtisteId : kColonneId, valeur(ligne, colonne));
}

void TPageHistorique::menuGrille(const QPoint &point)
{
    const int ligne = m_grille->rowAt(point.y());
    if (ligne < 0 || !m_grille->selectionModel()->isRowSelected(ligne))
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PopupMenu4"));
    QAction *supprimer = menu.addAction(Texte(kTexteSupprimer));
    supprimer->setObjectName(QStringLiteral("Supprimer1"));
    connect(supprimer, &QAction::triggered, this, &TPageHistorique::Supprimer1Click);
    menu.exec(m_grille->viewport()->mapToGlobal(point));
}

void TPageHistorique::actualiserCurseur(const QPoint &point)
{
    const auto [haut, bas] = bornesSelection();
    const int ligne = m_grille->rowAt(point.y());
    const int colonne = m_grille->columnAt(point.x());
    // The help cursor announces the double click to the titles grid.
    const bool aide = m_grille->hasFocus() && QApplication::mouseButtons() == Qt::NoButton && haut >= 0 && haut == bas
        && ligne >= 0 && (colonne == 0 || colonne == 1);
    if (aide)
        m_grille->viewport()->setCursor(Qt::WhatsThisCursor);
    else
        m_grille->viewport()->unsetCursor();
}

bool TPageHistorique::eventFilter(QObject *objet, QEvent *evenement)
{
    if (objet == m_grille && evenement->type() == QEvent::KeyPress) {
        auto *touche = static_cast<QKeyEvent *>(evenement);
        if (touche->key() == Qt::Key_Delete && m_modele->rowCount() > 0) {
            Supprimer1Click();
            return true;
        }
    } else if (objet == m_grille->viewport() && evenement->type() == QEvent::MouseMove) {
        actualiserCurseur(static_cast<QMouseEvent *>(evenement)->position().toPoint());
    } else if (objet == m_grille->viewport() && evenement->type() == QEvent::Resize && !m_largeursAppliquees
               && m_grille->isVisible()) {
        // The saved widths, or a third each, once the grid has its real size.
        m_largeursAppliquees = true;
        appliquerLargeurs();
    } else if (objet == m_jour
               && (evenement->type() == QEvent::FocusIn || evenement->type() == QEvent::MouseButtonPress)) {
        // The highest day is today, whenever the picker is used.
        const QSignalBlocker bloqueur(m_jour);
        m_jour->setMaximumDate(jourDepuisUnixLocale(maintenant()));
    }
    return QWidget::eventFilter(objet, evenement);
}

void TPageHistorique::appliquerLargeurs()
{
    const QScopedValueRollback chargement(m_chargement, true);
    const int tiers = qMax(kLargeurMinimaleColonne, m_grille->viewport()->width() / 3);
    for (int i = 0; i < 2; ++i) {
        const int largeur = m_reglages.ColonnesHistorique[i];
        m_grille->setColumnWidth(i, largeur > 0 ? qMax(kLargeurMinimaleColonne, largeur) : tiers);
    }
}

void TPageHistorique::enregistrerLargeurs()
{
    if (m_chargement || !m_largeursAppliquees)
        return;
    for (int i = 0; i < 3; ++i)
        m_reglages.ColonnesHistorique[i] = m_grille->columnWidth(i);
}

// --- The period and the archive ----------------------------------------------------------

void TPageHistorique::Playlist_Historique_Affichage1Click()
{
    if (m_chargement)
        return;
    m_reglages.AffichageAujourdhui = m_aujourdhui->isChecked();
    AfficherHistorique();
}

void TPageHistorique::Playlist_Historique_Affichage2DateChange()
{
    if (m_chargement)
        return;
    m_reglages.AffichageJour = unixLocaleDepuisJour(m_jour->date());
    AfficherHistorique();
}

void TPageHistorique::Playlist_Historique_NbJours1Change()
{
    actualiserLegendeGroupe();
    if (m_chargement)
        return;
    m_reglages.JoursHistorique = m_jours->value();
    m_historique.HorlogeHistorique.Relancer();
}

void TPageHistorique::actualiserLegendeGroupe()
{
    m_groupeEnregistrement->setTitle(Texte(238) + QStringLiteral(" (") + m_joursLabel->text() + u' '
                                     + QString::number(m_jours->value()) + u')');
}

void TPageHistorique::Playlist_Historique_ArchivageRepertoireChange()
{
    // A folder set from outside the field (the stored one, the folder
    // chooser) shows from its start: its end alone names no place.
    if (!m_archivage->hasFocus())
        m_archivage->setCursorPosition(0);
    QString dossier = m_archivage->text();
    while (dossier.size() > 1 && dossier.endsWith(u'/'))
        dossier.chop(1);
    m_frequence->setEnabled(!dossier.trimmed().isEmpty() && QDir(dossier).exists());
    if (!m_chargement)
        m_reglages.ArchivageRepertoire = dossier;
}

// --- The publication ---------------------------------------------------------------------

void TPageHistorique::Playlist_Enregistrement2Click()
{
    m_fichier->setEnabled(m_optionFichier->isChecked());
    if (!m_chargement) {
        m_reglages.MinutesPublication = m_intervalle->value();
        m_reglages.OptionFichierPublication = m_optionFichier->isChecked();
        m_reglages.OptionURLPublication = m_optionURL->isChecked();
    }
    m_historique.Publication.Playlist_Enregistrement2Click();
}

void TPageHistorique::Playlist_EnregistrementURLChange()
{
    if (!m_chargement)
        m_reglages.URLPublication = m_url->text();
    m_testURL->setEnabled(m_historique.Publication.AdresseValide());
    Playlist_Enregistrement2Click();
}

void TPageHistorique::Playlist_EnregistrementSelectionDisqueClick()
{
    TChoixFichier choix;
    choix.dossier = QFileInfo(m_fichier->text()).path();
    choix.filtres = QStringList{QStringLiteral("HTML (*.html *.htm)"), QStringLiteral("XML (*.xml)")};
    choix.suffixe = QStringLiteral("html");
    const QString fichier = ChoisirFichierAEnregistrer(this, choix);
    m_fichier->setText(fichier);
    m_reglages.FichierPublication = fichier;
    Playlist_Enregistrement2Click();
}

void TPageHistorique::Playlist_EnregistrementPHPClick()
{
    emit afficherScript({.Ressource = kRessourceScript, .NomPropose = kNomScript, .Url = m_url->text().trimmed()});
}

void TPageHistorique::Playlist_EnregistrementMAJClick()
{
    m_historique.Publication.HorlogePlaylistTimer();
}

void TPageHistorique::actualiserEtatMAJ(bool actif)
{
    m_maj->setEnabled(actif);
}

} // namespace ondi
