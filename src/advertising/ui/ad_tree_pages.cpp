/*
 * Shows the planned and the aired advertising as two tree pages over one shared base, where the
 * operator can move, delete, re-plan and export nodes. The nodes live in m_arbre, the Qt model
 * reads them and the view displays them. An action first copies the view's state into the nodes
 * with memoriserVue, works on m_arbre.Selection() and changes what is stored; the tree is then
 * built again and restaurerVue puts expansion, selection and scrolling back. The programme page
 * also follows the planner's signals and the aired breaks, the history page its own period
 * controls.
 */
#include "advertising/ui/ad_tree_pages.h"

#include "advertising/ad_planning_core.h"
#include "advertising/ad_tree_edits.h"
#include "foundation/ui/caption_table.h"
#include "advertising/ui/ad_tree_model.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/texts.h"
#include "foundation/translation_registry.h"
#include "foundation/ui/dialogs.h"
#include "foundation/ui/page_widgets.h"

#include <QAction>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace ondi {
namespace {

Q_LOGGING_CATEGORY(lcArbresPublicites, "ondivelkaster.advertising.trees", QtInfoMsg)

// The pages tell the operator nothing of a write that failed; the log keeps
// it findable (the trees, rebuilt from the rows, show what was stored).
void signalerEchec(bool reussi, const char *quoi)
{
    if (!reussi)
        qCWarning(lcArbresPublicites).noquote() << "not stored:" << quoi;
}

// The numbers of the pages' texts.
constexpr int kLegendeProgrammation = 596;
constexpr int kLegendeHistorique = 597;
constexpr int kLegendeJoursAPlanifier = 599;
constexpr int kLegendeMonter = 606;
constexpr int kLegendeDescendre = 607;
constexpr int kLegendeRecalculer = 608;
constexpr int kLegendeMontrerLogos = 609;
constexpr int kLegendeExporter = 610;
constexpr int kLegendeDevelopper = 611;
constexpr int kLegendeReduire = 613;
constexpr int kLegendeToutExporter = 614;
constexpr int kLegendeAujourdhui = 615;
constexpr int kLegendeDernierJour = 633;
constexpr int kLegendeNombreJours = 636;
constexpr int kLegendeActualiser = 637;
constexpr int kLegendeVider = 914;
// Shared with the campaigns page.
constexpr int kLegendeSupprimer = 559;
// The trees' names for the screen reader.
constexpr int kNomProgrammation = 929;
constexpr int kNomHistorique = 930;

// Nodes of several lines grow; none is lower than the minimum.
class TDelegueArbre final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize taille = QStyledItemDelegate::sizeHint(option, index);
        // The standard hint already counts the lines of the text; this only raises it. With the
        // minimum of 20, a hint of 14 becomes 20 and one of 48 stays 48.
        taille.setHeight(std::max(taille.height(), TModeleArbrePublicites::kHauteurMinimale));
        return taille;
    }
};

// Yes/No, No by default: each question here is before a loss.
bool demanderOuiNon(QWidget *parent, const QString &question)
{
    // Any answer other than Yes counts as a refusal.
    return Demander(parent, QMessageBox::Question, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

} // namespace

// --- The shared tree page ----------------------------------------------------------------

TPageArbrePublicites::TPageArbrePublicites(bool historique, TPlanificationPublicites &planification, QWidget *parent)
    : QWidget(parent)
    , m_planification(planification)
    , m_arbre(historique)
{
    // The model asks for the time through maintenant() at each reading, so a Maintenant hook set
    // after construction still takes effect.
    m_modele = new TModeleArbrePublicites(
        m_arbre, [this] { return maintenant(); }, this);
    m_vue = new QTreeView(this);
    m_vue->setObjectName(historique ? QStringLiteral("Publicites_Historique")
                                    : QStringLiteral("Publicites_Programmation"));
    m_legendes.Nom(m_vue, historique ? kNomHistorique : kNomProgrammation);
    m_vue->setModel(m_modele);
    m_vue->setItemDelegate(new TDelegueArbre(m_vue));
    m_vue->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Rows differ in height with their number of lines; uniform heights would give every row the
    // height of the first.
    m_vue->setUniformRowHeights(false);
    m_vue->setWordWrap(true);
    m_vue->setContextMenuPolicy(Qt::CustomContextMenu);
    m_vue->header()->setVisible(historique);
    // The first column takes the free width. With the last section stretched as well, the
    // listeners column could not keep the width the history page restores and stores.
    m_vue->header()->setStretchLastSection(false);
    m_vue->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Key presses reach the view before its own handling, which lets eventFilter take over some of
    // them.
    m_vue->installEventFilter(this);
    connect(m_vue, &QTreeView::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QModelIndex index = m_vue->indexAt(pos);
        if (!index.isValid())
            return;
        // A right click on a node that is not selected selects it alone.
        if (!m_vue->selectionModel()->isSelected(index.siblingAtColumn(0))) {
            // The whole row is selected, so that in the history both columns show the selection,
            // as restaurerVue does after a rebuild.
            m_vue->selectionModel()->clearSelection();
            m_vue->selectionModel()->setCurrentIndex(index,
                                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
        // The selection must be settled before this call: PopupMenuPublicites decides from it
        // which items appear.
        PopupMenuPublicites()->exec(m_vue->viewport()->mapToGlobal(pos));
    });
    // Spots alone react here, by sending their campaign's number to whoever shows campaigns; on
    // other nodes the view's usual expanding is all that happens.
    connect(m_vue, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) {
        const TNoeudPublicite *n = m_modele->noeud(index);
        if (n && n->Donnees.Nature == kNatureSpot)
            emit AfficherCampagne(n->Donnees.IdCampagne);
    });

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenuPublicites"));
    // Items start without text. Their caption numbers are kept in m_actions, and inscrireTextes
    // writes the words now and after a change of language.
    const auto action = [this](const char *nom, int numero) {
        QAction *a = m_menu->addAction(QString());
        a->setObjectName(QLatin1String(nom));
        m_actions.append({a, numero});
        return a;
    };
    m_monter = action("MenuItemPublicites_Monter", kLegendeMonter);
    m_descendre = action("MenuItemPublicites_Descendre", kLegendeDescendre);
    m_supprimer = action("MenuItemPublicites_Supprimer", kLegendeSupprimer);
    m_recalculer = action("MenuItemPublicites_Recalculer", kLegendeRecalculer);
    m_menu->addSeparator();
    m_logos = action("MenuItemPublicites_MontrerLogos", kLegendeMontrerLogos);
    m_logos->setCheckable(true);
    m_exporter = action("MenuItemPublicites_Exporter", kLegendeExporter);
    connect(m_monter, &QAction::triggered, this, [this] { deplacer(true); });
    connect(m_descendre, &QAction::triggered, this, [this] { deplacer(false); });
    connect(m_supprimer, &QAction::triggered, this, [this] { MenuItemPublicites_SupprimerClick(); });
    connect(m_recalculer, &QAction::triggered, this, [this] { recalculerJours(); });
    // triggered comes from the operator's choice, not from setChecked; preparerMenu can thus set
    // the tick each time the menu opens without starting a rebuild.
    connect(m_logos, &QAction::triggered, this, [this](bool coche) {
        m_planification.Arbres.MontrerLogos = coche;
        rafraichir();
    });
    connect(m_exporter, &QAction::triggered, this, [this] { exporter(2); });
}

qint64 TPageArbrePublicites::maintenant() const
{
    // One source of time for the page: node texts, rebuilds, exports and deletions all take it
    // from here, so a hook that replaces the clock moves them together.
    return Maintenant ? Maintenant() : MaintenantUnixLocale();
}

QPushButton *TPageArbrePublicites::bouton(const QString &nom, int numero)
{
    auto *b = new QPushButton(this);
    b->setObjectName(nom);
    m_legendes.Legende(b, numero);
    return b;
}

// The buddy must already exist, which is why callers create the spin box before its label. Plain
// text keeps a caption containing markup characters from being read as rich text.
QLabel *TPageArbrePublicites::etiquette(int numero, QWidget *buddy)
{
    auto *label = new QLabel(this);
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(buddy);
    m_legendes.Legende(label, numero);
    return label;
}

// Called by the derived constructors once their captioned controls are made, and separate from the
// base constructor because those controls do not exist yet at that point.
void TPageArbrePublicites::inscrireTextes()
{
    // The popup's items are actions, not widgets: the table cannot hold them.
    m_legendes.Inscrire(this, [this] {
        for (const auto &[action, numero] : m_actions)
            action->setText(TexteLegende(numero));
    });
    // The nodes' texts come from the language: the tree is written again.
    RegistreTraduction().InscrireActualisation(this, [this] {
        // With the clock stopped the nodes are kept and merely repainted in the new language. An
        // unset hook counts as a running clock.
        if (!HorlogeActive || HorlogeActive())
            rafraichir();
        else
            m_modele->actualiserTextes();
    });
}

// Copies what the view knows (expanded, selected, current, first visible row) into the nodes. The
// flags are only as fresh as the last call, so the methods here call it before they read
// m_arbre.Selection(), and reconstruire calls it before the nodes are replaced.
void TPageArbrePublicites::memoriserVue()
{
    const QItemSelectionModel *selection = m_vue->selectionModel();
    const QModelIndex courant = m_vue->currentIndex().siblingAtColumn(0);
    // The node under the viewport's top left corner, or null when the tree is empty. restaurerVue
    // reads PremierVisible after the rebuild, so a builder that replaces nodes must leave it null
    // or on a node of the new tree.
    const TNoeudPublicite *premier = m_modele->noeud(m_vue->indexAt(QPoint(1, 1)));
    for (TNoeudPublicite *n : m_arbre.Noeuds()) {
        const QModelIndex index = m_modele->indexDe(n);
        n->Developpe = m_vue->isExpanded(index);
        n->Selectionne = selection->isSelected(index);
        n->Focus = index == courant;
    }
    m_arbre.PremierVisible = premier;
}

// The reverse of memoriserVue, run on the rebuilt nodes: a model reset makes the view forget
// expansion, selection and current row, so everything comes back from the flags.
void TPageArbrePublicites::restaurerVue()
{
    QItemSelection choix;
    QModelIndex courant;
    const TNoeudPublicite *premierChoisi = nullptr;
    for (const TNoeudPublicite *n : m_arbre.Noeuds()) {
        const QModelIndex index = m_modele->indexDe(n);
        if (n->Developpe)
            m_vue->setExpanded(index, true);
        if (n->Selectionne) {
            // The range runs from column 0 to the last column: one cell in the programme, two in
            // the history.
            choix.select(index, m_modele->indexDe(n, m_modele->columnCount() - 1));
            if (!premierChoisi)
                premierChoisi = n;
        }
        if (n->Focus)
            courant = index;
    }
    // NoUpdate moves the current row without touching the selection; the whole selection is then
    // set in one step, and an empty one clears it.
    if (courant.isValid())
        m_vue->selectionModel()->setCurrentIndex(courant, QItemSelectionModel::NoUpdate);
    m_vue->selectionModel()->select(choix, QItemSelectionModel::ClearAndSelect);
    // Scrolling comes after the expansion, since expanded branches shift the rows below them. The
    // old top row goes back to the top first; the view then moves further only if the first
    // selected node would be out of sight.
    if (m_arbre.PremierVisible)
        m_vue->scrollTo(m_modele->indexDe(m_arbre.PremierVisible), QAbstractItemView::PositionAtTop);
    if (premierChoisi)
        m_vue->scrollTo(m_modele->indexDe(premierChoisi), QAbstractItemView::EnsureVisible);
}

void TPageArbrePublicites::reconstruire(const std::function<void()> &construire)
{
    // A request that arrives while the tree is being built is dropped, and construire is then not
    // run. Callers that expect a result from construire need a starting value for that case.
    if (m_arbre.EnConstruction)
        return;
    // The order matters: the state is saved while the old nodes exist, and painting stays off
    // until it is restored, so the collapsed tree that follows a reset is not seen.
    memoriserVue();
    m_vue->setUpdatesEnabled(false);
    m_modele->reconstruire(construire);
    restaurerVue();
    m_vue->setUpdatesEnabled(true);
}

QString TPageArbrePublicites::TexteExport(int mode)
{
    // Puts the current selection and expansion into the nodes before the text is made from them.
    // The meaning of mode belongs to ArbreVersTexte; the menu passes 2 and the export buttons pass
    // 0.
    memoriserVue();
    return ArbreVersTexte(m_arbre, mode, maintenant());
}

void TPageArbrePublicites::exporter(int mode)
{
    TChoixFichier choix;
    choix.filtres = QStringList{QStringLiteral("*.txt")};
    const QString chemin = ChoisirFichierAEnregistrer(this, choix);
    // An empty path means that no file was chosen. The text is made after the dialog, so it holds
    // the tree as it stands when the file is written.
    if (chemin.isEmpty())
        return;
    QString erreur;
    if (!EcrireExportArbre(chemin, TexteExport(mode), &erreur))
        SignalerEchecEnregistrement(this, chemin, erreur);
}

// Decides from the fresh selection which items show. Two spots in the programme: delete appears,
// the move items do not. A spot and a day: neither appears. Days alone: re-planning appears. In
// the history any selection can be deleted, and moving, re-planning and logos are hidden.
void TPageArbrePublicites::preparerMenu()
{
    memoriserVue();
    const QList<TNoeudPublicite *> selection = m_arbre.Selection();
    // std::all_of is true for an empty list, hence the separate test: nothing selected must not
    // pass for "all spots" or "all days".
    const auto tous = [&selection](int nature) {
        return !selection.isEmpty() && std::all_of(selection.begin(), selection.end(), [nature](const auto *n) {
            return n->Donnees.Nature == nature;
        });
    };
    const bool programme = !m_arbre.Historique;
    const bool unSpot = programme && selection.size() == 1 && tous(kNatureSpot);
    m_monter->setVisible(unSpot);
    m_descendre->setVisible(unSpot);
    // unSpot is tested first, so first() is not called on an empty selection.
    m_monter->setEnabled(unSpot && DeplacementPossible(*selection.first(), true));
    m_descendre->setEnabled(unSpot && DeplacementPossible(*selection.first(), false));
    m_supprimer->setVisible(!selection.isEmpty() && (!programme || tous(kNatureSpot)));
    m_recalculer->setVisible(programme && tous(kNatureJour));
    m_logos->setVisible(programme);
    m_logos->setChecked(m_planification.Arbres.MontrerLogos);
}

// The menu is to be fetched through here, as its items are otherwise in the state of the previous
// opening.
QMenu *TPageArbrePublicites::PopupMenuPublicites()
{
    preparerMenu();
    return m_menu;
}

void TPageArbrePublicites::deplacer(bool monter)
{
    memoriserVue();
    const QList<TNoeudPublicite *> selection = m_arbre.Selection();
    // The checks of preparerMenu are made again because Shift or Ctrl with an arrow arrives here
    // without the menu. With several nodes selected, the first one decides and is the one moved.
    if (m_arbre.Historique || selection.isEmpty() || !DeplacementPossible(*selection.first(), monter))
        return;
    const TPublicitePlanningItem spot = selection.first()->Donnees;
    if (!DeplacerSpotPublicite(spot.Date, spot.Rang, monter))
        return;
    // Reached only when the move was stored: a refused one leaves the tree as it is and sends no
    // web report.
    rafraichir();
    emit m_planification.EnvoyerRapportPublicitesWeb(false);
}

void TPageArbrePublicites::recalculerJours()
{
    memoriserVue();
    QList<qint64> jours;
    for (const TNoeudPublicite *n : m_arbre.Selection()) {
        // Other nodes in the selection are passed over. The date is brought back to the start of
        // its day, and FinJour gives the other end of the request below.
        if (n->Donnees.Nature == kNatureJour)
            jours.append(DebutJour(n->Donnees.Date));
    }
    if (jours.isEmpty())
        return;
    // Stays false when a database error interrupts the block, so an exception and a commit that
    // fails end in the same log entry. Other kinds of exception pass through to the caller.
    bool stockees = false;
    try {
        // The requests are stored together.
        Transaction transaction;
        for (qint64 jour : jours)
            m_planification.DemanderRecalculPublicites(jour, FinJour(jour), 127, 0);
        stockees = transaction.valider();
    } catch (const ErreurBase &) {
    }
    // The requests stay pending in memory and are carried out; only their
    // stored copy, which the next start would take up, is lost.
    signalerEchec(stockees, "the re-planning request of the selected days");
}

void TPageArbrePublicites::MenuItemPublicites_SupprimerClick()
{
    memoriserVue();
    const QList<TNoeudPublicite *> selection = m_arbre.Selection();
    if (selection.isEmpty())
        return;
    const bool programme = !m_arbre.Historique;
    // The Delete key comes here without the menu, so its rule is applied again: in the programme,
    // one selected node that is not a spot cancels the whole deletion before any question is
    // asked.
    if (programme && !std::all_of(selection.begin(), selection.end(), [](const auto *n) {
            return n->Donnees.Nature == kNatureSpot;
        }))
        return;
    const QString question = Texte(631);
    if (!demanderOuiNon(this, question))
        return;
    // The node after the first selected one (or the one before) is selected
    // next, but in the history when a day was deleted.
    const bool jourSupprime = std::any_of(selection.begin(), selection.end(),
                                          [](const auto *n) { return n->Donnees.Nature == kNatureJour; });
    QModelIndex suivant;
    if (!(m_arbre.Historique && jourSupprime)) {
        // The walk follows the visible rows. With rows A, B, C, D and B and C selected, it starts
        // at B, skips C and keeps D. If C were the last row, nothing would be found below and A,
        // just above B, would be taken.
        const QModelIndex premier = m_modele->indexDe(selection.first());
        for (QModelIndex i = m_vue->indexBelow(premier); i.isValid(); i = m_vue->indexBelow(i)) {
            if (!m_vue->selectionModel()->isSelected(i)) {
                suivant = i;
                break;
            }
        }
        if (!suivant.isValid())
            suivant = m_vue->indexAbove(premier);
    }
    // Copies of the nodes' data are handed over, so the deletion works on stored rows and does not
    // depend on the tree's nodes.
    QList<TPublicitePlanningItem> noeuds;
    for (const TNoeudPublicite *n : selection)
        noeuds.append(n->Donnees);
    const TReglagesPublicites &r = m_planification.Configuration.Reglages;
    signalerEchec(SupprimerNoeudsPublicites(noeuds, m_arbre.Historique, {maintenant(), r.Ratio, r.Maximum}),
                  "the deletion of the selected ad rows");
    // The successor is selected while the old nodes are still in place, because the rebuild in
    // apresSuppression saves and restores whatever is selected at that moment. Done afterwards,
    // suivant would point into the replaced tree. With no successor, the selection stays empty.
    m_vue->selectionModel()->clearSelection();
    if (suivant.isValid())
        m_vue->selectionModel()->setCurrentIndex(suivant,
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    apresSuppression();
}

bool TPageArbrePublicites::eventFilter(QObject *objet, QEvent *evenement)
{
    if (objet == m_vue && evenement->type() == QEvent::KeyPress) {
        const auto *touche = static_cast<QKeyEvent *>(evenement);
        const bool modifie = touche->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
        // Taken from the view, which would otherwise extend the selection or move the current row.
        // In the history the keys are swallowed too, though nothing can be moved there. Up and
        // Down without a modifier keep their usual effect.
        if (modifie && (touche->key() == Qt::Key_Up || touche->key() == Qt::Key_Down)) {
            if (!m_arbre.Historique)
                deplacer(touche->key() == Qt::Key_Up);
            return true;
        }
        if (touche->key() == Qt::Key_Delete) {
            MenuItemPublicites_SupprimerClick();
            return true;
        }
        if (touche->key() == Qt::Key_F5) {
            rafraichir();
            return true;
        }
    }
    return QWidget::eventFilter(objet, evenement);
}

// --- The programme ----------------------------------------------------------------------------

TPagePubProgrammation::TPagePubProgrammation(TPlanificationPublicites &planification, QWidget *parent)
    : TPageArbrePublicites(false, planification, parent)
{
    setObjectName(QStringLiteral("PagePubProgrammation"));
    m_legendes.Legende(this, kLegendeProgrammation);
    Publicites_Programmation_Recalculer = bouton(QStringLiteral("Publicites_Programmation_Recalculer"),
                                                 kLegendeRecalculer);
    // The button starts disabled when a request is already waiting; from then on the planner's
    // ActiverRecalculer signal, connected below, switches it.
    Publicites_Programmation_Recalculer->setEnabled(!planification.RecalculEnAttente());
    Publicites_Programmation_Recalculer_Jours = new QSpinBox(this);
    Publicites_Programmation_Recalculer_Jours->setObjectName(
        QStringLiteral("Publicites_Programmation_Recalculer_Jours"));
    Publicites_Programmation_Recalculer_Jours->setRange(kJoursPublicitesMin, kJoursPublicitesMax);
    Publicites_Programmation_Recalculer_Jours->setValue(planification.JoursAPlanifier);
    // The value is reported once typing is finished. Otherwise entering 14 could first report 1,
    // and the handler would delete the plan of the days beyond that short horizon.
    Publicites_Programmation_Recalculer_Jours->setKeyboardTracking(false);
    auto *libelleJours = etiquette(kLegendeJoursAPlanifier, Publicites_Programmation_Recalculer_Jours);
    // Keeps the horizon before a change, which the spin box no longer knows when it reports the
    // new value. It must start equal to the planner's setting.
    m_jours = planification.JoursAPlanifier;
    auto *developper = bouton(QStringLiteral("Publicites_Programmation_Expand"), kLegendeDevelopper);
    auto *reduire = bouton(QStringLiteral("Publicites_Programmation_Collapse"), kLegendeReduire);
    auto *exporter = bouton(QStringLiteral("Publicites_Programmation_Exporter"), kLegendeToutExporter);
    inscrireTextes();

    auto *barre = new QHBoxLayout;
    barre->addWidget(Publicites_Programmation_Recalculer);
    barre->addWidget(libelleJours);
    barre->addWidget(Publicites_Programmation_Recalculer_Jours);
    barre->addStretch(1);
    barre->addWidget(developper);
    barre->addWidget(reduire);
    barre->addWidget(exporter);
    auto *disposition = new QVBoxLayout(this);
    disposition->addLayout(barre);
    disposition->addWidget(m_vue, 1);
    // The tree, made first, comes after the buttons above it.
    OrdreTabulation({exporter, m_vue});

    // The whole programme is asked for, with -1 in place of the day bounds that recalculerJours
    // gives. This only files the request; the tree changes when the planner signals it.
    connect(Publicites_Programmation_Recalculer, &QPushButton::clicked, this, [this] {
        const QString question = Texte(612);
        if (demanderOuiNon(this, question))
            m_planification.DemanderRecalculPublicites(-1, -1, 127, 0);
    });
    connect(Publicites_Programmation_Recalculer_Jours, &QSpinBox::valueChanged, this,
            [this](int jours) { Publicites_Programmation_Recalculer_JoursClick(jours); });
    connect(developper, &QPushButton::clicked, m_vue, &QTreeView::expandAll);
    connect(reduire, &QPushButton::clicked, m_vue, &QTreeView::collapseAll);
    // The local button named exporter hides the method of that name, hence the qualified call.
    connect(exporter, &QPushButton::clicked, this, [this] { TPageArbrePublicites::exporter(0); });
    connect(&planification, &TPlanificationPublicites::ConstruireArbreProgrammation, this,
            &TPagePubProgrammation::ConstruireArbreProgrammation);
    connect(&planification, &TPlanificationPublicites::ImageOngletProgrammation, this,
            &TPagePubProgrammation::DefinirImageOnglet);
    connect(&planification, &TPlanificationPublicites::ActiverRecalculer, Publicites_Programmation_Recalculer,
            &QPushButton::setEnabled);

    // The tree is not built here: the start builds it once the stored
    // request is read, and only when none is pending (the planner's run
    // builds it then); a plan about to be replaced is never shown.
    if (planification.RecalculEnAttente())
        DefinirImageOnglet(kImageEnAttente);
}

// Signals real changes only. The constructor may set an image before anyone listens, so the owner
// of the tab reads ImageOnglet() once and follows the signal from there.
void TPagePubProgrammation::DefinirImageOnglet(int image)
{
    if (image == m_image)
        return;
    m_image = image;
    emit ImageOngletChange(image);
}

void TPagePubProgrammation::ConstruireArbreProgrammation()
{
    // Times are in seconds. If the break of 1000 was aired and the clock still reads 1000, the
    // builder receives 1001; once the clock is past that, its own time is used.
    TParametresProgrammation p;
    // The break stamped aired leaves the tree even within its own second.
    p.Maintenant = std::max(maintenant(), m_dernierEcranDiffuse + 1);
    p.JoursAPlanifier = m_planification.JoursAPlanifier;
    p.MontrerLogos = m_planification.Arbres.MontrerLogos;
    p.Minutes = m_planification.Configuration.Reglages.Minutes;
    p.EnAttente = m_planification.RecalculEnAttente();
    // The value -1 survives when reconstruire drops the request during another build, and the tab
    // then keeps its image.
    int image = -1;
    reconstruire([&] { image = ondi::ConstruireArbreProgrammation(m_arbre, p); });
    // While the planner runs the tab keeps its image.
    if (image >= 0 && !m_planification.CalculEnCours())
        DefinirImageOnglet(image);
}

void TPagePubProgrammation::EcranDiffuse(qint64 ecran)
{
    // The rebuild leaves out what now lies in the past, the aired break
    // included, and keeps the state of every other node.
    m_dernierEcranDiffuse = std::max(m_dernierEcranDiffuse, ecran);
    ConstruireArbreProgrammation();
}

void TPagePubProgrammation::apresSuppression()
{
    // Rebuilds even when the deletion failed, so the page returns to what is stored, then asks for
    // the web report to follow.
    ConstruireArbreProgrammation();
    emit m_planification.EnvoyerRapportPublicitesWeb(false);
}

void TPagePubProgrammation::Publicites_Programmation_Recalculer_JoursClick(int jours)
{
    const int avant = m_jours;
    m_jours = jours;
    // Set before anything else happens, because ConstruireArbreProgrammation reads the horizon
    // from the planner and not from the spin box.
    m_planification.JoursAPlanifier = jours;
    const qint64 t = maintenant();
    // Going from 3 to 5 days requests planning from the start of the day four days after today,
    // leaving the earlier days alone; the tree is not rebuilt here but on the planner's signal.
    // Going from 5 to 3 calls the deletion with 3 and 4, then rebuilds at once. A failed deletion
    // is logged and the loop goes on.
    if (jours > avant) {
        m_planification.DemanderRecalculPublicites(DebutJour(t + qint64(avant + 1) * 86400), -1, 127, 2);
    } else if (jours < avant) {
        // The days that left the horizon lose their plan.
        for (int j = jours; j < avant; ++j)
            signalerEchec(SupprimerJourHorsHorizon(t, j), "the deletion of a day that left the planning horizon");
        ConstruireArbreProgrammation();
    }
}

// --- The history ------------------------------------------------------------------------------------

TPagePubHistorique::TPagePubHistorique(TPlanificationPublicites &planification, QWidget *parent)
    : TPageArbrePublicites(true, planification, parent)
{
    setObjectName(QStringLiteral("PagePubHistorique"));
    m_legendes.Legende(this, kLegendeHistorique);
    TReglagesArbresPublicites &r = planification.Arbres;
    Publicites_Historique_Affichage1 = new QRadioButton(this);
    Publicites_Historique_Affichage1->setObjectName(QStringLiteral("Publicites_Historique_Affichage1"));
    m_legendes.Legende(Publicites_Historique_Affichage1, kLegendeAujourdhui);
    Publicites_Historique_Affichage2 = new QRadioButton(this);
    Publicites_Historique_Affichage2->setObjectName(QStringLiteral("Publicites_Historique_Affichage2"));
    m_legendes.Legende(Publicites_Historique_Affichage2, kLegendeDernierJour);
    Publicites_Historique_Affichage2Date = new QDateEdit(this);
    Publicites_Historique_Affichage2Date->setObjectName(QStringLiteral("Publicites_Historique_Affichage2Date"));
    Publicites_Historique_Affichage2Date->setCalendarPopup(true);
    m_legendes.Nom(Publicites_Historique_Affichage2Date, kLegendeDernierJour);
    Publicites_Historique_NbJours = new QSpinBox(this);
    Publicites_Historique_NbJours->setObjectName(QStringLiteral("Publicites_Historique_NbJours"));
    Publicites_Historique_NbJours->setRange(kHistoriqueJoursMin, kHistoriqueJoursMax);
    // As each reported value rebuilds the tree, a number of several digits is reported once, when
    // its entry is finished.
    Publicites_Historique_NbJours->setKeyboardTracking(false);
    auto *libelleJours = etiquette(kLegendeNombreJours, Publicites_Historique_NbJours);
    auto *actualiser = bouton(QStringLiteral("Publicites_Historique_Actualiser"), kLegendeActualiser);
    auto *developper = bouton(QStringLiteral("Publicites_Historique_Expand"), kLegendeDevelopper);
    auto *reduire = bouton(QStringLiteral("Publicites_Historique_Collapse"), kLegendeReduire);
    auto *exporter = bouton(QStringLiteral("Publicites_Historique_Exporter"), kLegendeToutExporter);
    Publicites_Historique_Vider = bouton(QStringLiteral("Publicites_Historique_Vider"), kLegendeVider);
    inscrireTextes();

    auto *barre = new QHBoxLayout;
    barre->addWidget(Publicites_Historique_Affichage1);
    barre->addWidget(Publicites_Historique_Affichage2);
    barre->addWidget(Publicites_Historique_Affichage2Date);
    barre->addWidget(libelleJours);
    barre->addWidget(Publicites_Historique_NbJours);
    barre->addWidget(actualiser);
    barre->addStretch(1);
    auto *barre2 = new QHBoxLayout;
    barre2->addWidget(developper);
    barre2->addWidget(reduire);
    barre2->addWidget(exporter);
    barre2->addStretch(1);
    barre2->addWidget(Publicites_Historique_Vider);
    auto *disposition = new QVBoxLayout(this);
    disposition->addLayout(barre);
    disposition->addLayout(barre2);
    disposition->addWidget(m_vue, 1);
    OrdreTabulation({Publicites_Historique_Vider, m_vue});

    // The stored settings and column width are put in place before the signals are connected, so
    // that loading them neither rebuilds the tree nor writes them back.
    lireReglages();
    m_vue->header()->resizeSection(1, r.HistoriqueLargeur);
    // Follows the listeners column alone; the first column stretches with the window and its width
    // is not a setting.
    connect(m_vue->header(), &QHeaderView::sectionResized, this, [this](int section, int, int largeur) {
        if (section == 1)
            m_planification.Arbres.HistoriqueLargeur = largeur;
    });
    // Shared by the four period controls: all of them are read into the settings, then the tree is
    // built from the settings. The date can be edited only while the second choice is active.
    const auto changer = [this] {
        TReglagesArbresPublicites &reg = m_planification.Arbres;
        reg.HistoriqueAujourdhui = Publicites_Historique_Affichage1->isChecked();
        reg.HistoriqueJour = UnixLocale(Publicites_Historique_Affichage2Date->date().startOfDay());
        reg.HistoriqueJours = Publicites_Historique_NbJours->value();
        Publicites_Historique_Affichage2Date->setEnabled(!reg.HistoriqueAujourdhui);
        ConstruireArbreHistoriquePublicites();
    };
    // One click toggles both radio buttons. Acting on the checked one alone gives a single
    // rebuild, and by then Qt has unchecked the other, so changer reads a consistent pair.
    connect(Publicites_Historique_Affichage1, &QRadioButton::toggled, this, [changer](bool coche) {
        if (coche)
            changer();
    });
    connect(Publicites_Historique_Affichage2, &QRadioButton::toggled, this, [changer](bool coche) {
        if (coche)
            changer();
    });
    connect(Publicites_Historique_Affichage2Date, &QDateEdit::dateChanged, this, changer);
    connect(Publicites_Historique_NbJours, &QSpinBox::valueChanged, this, changer);
    connect(actualiser, &QPushButton::clicked, this, [this] { ActualiserHistoriquePublicites(); });
    connect(developper, &QPushButton::clicked, m_vue, &QTreeView::expandAll);
    connect(reduire, &QPushButton::clicked, m_vue, &QTreeView::collapseAll);
    connect(exporter, &QPushButton::clicked, this, [this] { TPageArbrePublicites::exporter(0); });
    connect(Publicites_Historique_Vider, &QPushButton::clicked, this, [this] { Publicites_Historique_ViderClick(); });
    // Filled by the start, with the programme.
}

// Copies the settings into the controls. The blockers last until the method returns; without them
// the first setChecked could run changer, which would overwrite the remaining settings with
// controls not loaded yet.
void TPagePubHistorique::lireReglages()
{
    const TReglagesArbresPublicites &r = m_planification.Arbres;
    const QSignalBlocker b1(Publicites_Historique_Affichage1);
    const QSignalBlocker b2(Publicites_Historique_Affichage2);
    const QSignalBlocker b3(Publicites_Historique_Affichage2Date);
    const QSignalBlocker b4(Publicites_Historique_NbJours);
    Publicites_Historique_Affichage1->setChecked(r.HistoriqueAujourdhui);
    Publicites_Historique_Affichage2->setChecked(!r.HistoriqueAujourdhui);
    // Zero or less means that no day was stored, and today is shown in the date field instead.
    const qint64 jour = r.HistoriqueJour > 0 ? r.HistoriqueJour : DebutJour(maintenant());
    Publicites_Historique_Affichage2Date->setDate(DateHeureDepuisUnixLocale(jour).date());
    Publicites_Historique_Affichage2Date->setEnabled(!r.HistoriqueAujourdhui);
    Publicites_Historique_NbJours->setValue(r.HistoriqueJours);
}

void TPagePubHistorique::ConstruireArbreHistoriquePublicites()
{
    const TReglagesArbresPublicites &r = m_planification.Arbres;
    const qint64 t = maintenant();
    // The period ends now for the "today" choice or when no day is stored, otherwise on the stored
    // day. The builder receives the current time separately, so choosing an older day does not
    // change what counts as now.
    const qint64 dernier = r.HistoriqueAujourdhui || r.HistoriqueJour <= 0 ? t : r.HistoriqueJour;
    reconstruire([&] { ondi::ConstruireArbreHistoriquePublicites(m_arbre, t, dernier, r.HistoriqueJours); });
}

void TPagePubHistorique::ActualiserHistoriquePublicites()
{
    // The purge button is looked at again here because an aired break, a deletion or a purge can
    // change whether there is something to empty; a mere change of period goes straight to the
    // rebuild.
    Publicites_Historique_Vider->setEnabled(HistoriquePublicitesAVider(maintenant()));
    ConstruireArbreHistoriquePublicites();
}

void TPagePubHistorique::Publicites_Historique_ViderClick()
{
    const QString question = Texte(632);
    if (!demanderOuiNon(this, question))
        return;
    // A purge that fails is logged, and the refresh after it shows the rows that are still stored.
    signalerEchec(ViderHistoriquePublicites(maintenant()), "the purge of the ad history");
    ActualiserHistoriquePublicites();
}

} // namespace ondi
