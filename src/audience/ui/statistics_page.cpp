/*
 * Shows the servers' listeners in two grids, one live and one cumulated over a period, and drives
 * the computation behind the second. Choosing a period locks the controls and starts the run in
 * TStatistiquesAudience; its signal comes back to afficherResultats, which unlocks them and
 * refills both grids through ActualiserAudience. Cells carry their server's position in the list,
 * by which the delegate picks colours and a click finds the address. Sort order, dates and
 * splitter height are kept directly in the shared settings struct, with m_chargement set while
 * ChargerReglages fills the controls from it. The widgets must be built before anything is loaded
 * or refreshed.
 */
#include "audience/ui/statistics_page.h"

#include "audience/audience_settings.h"
#include "audience/audience_statistics.h"
#include "audience/outage_journal.h"
#include "audience/period_statistics.h"
#include "audience/polling_answers.h"
#include "audience/ui/statistics_page_parts.h"
#include "foundation/dates.h"
#include "foundation/texts.h"
#include "foundation/translation_registry.h"
#include "foundation/ui/caption_table.h"
#include "foundation/ui/page_widgets.h"

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace ondi {
namespace {

constexpr int kTexteAudience = 140;
constexpr int kTexteStatistiques = 142;
constexpr int kTexteRecalculer = 149;
constexpr int kTexteStopper = 150;
constexpr int kTexteCharge = 152; // 152 to 157: the live grid's headers
constexpr int kTexteTousServeurs = 163;
constexpr int kTextePeriodes = 175; // 175 to 180
constexpr int kTexteMinimale = 195; // 195 to 197
constexpr int kTexteAnalyse = 213;
constexpr int kTexteRecord = 214;

// The fixed widths of columns 1 to n; column 0 takes the rest.
const int kLargeursDirectes[kColonnesGrilleDirecte] = {0, 70, 70, 40, 60, 70, 60, 70};
const int kLargeursCumul[kColonnesGrilleCumul] = {0, 90, 90, 90};

const QColor kVert(0, 128, 0);
const QColor kRouge(255, 0, 0);
const QColor kMarron(128, 0, 0);
const QColor kArgent(192, 192, 192);
const QColor kJaune(255, 255, 0);

// The position of the cell's server in the list, not its row, so that colours and clicks hold
// after sorting; the two negative values below mark cells that belong to no server.
constexpr int kRoleServeur = Qt::UserRole;
constexpr int kIndexEntete = -2;
constexpr int kIndexTotaux = -1;

// Names for the screen reader only.
constexpr int kNomGrille = 718;
constexpr int kNomGrilleCumul = 719;

QTableWidgetItem *cellule(const QString &texte, int index, Qt::Alignment alignement)
{
    auto *item = new QTableWidgetItem(texte);
    item->setFlags(Qt::ItemIsEnabled);
    item->setData(kRoleServeur, index);
    item->setTextAlignment(alignement | Qt::AlignVCenter);
    return item;
}

QDate jourUnixLocale(qint64 t)
{
    return DateHeureDepuisUnixLocale(t).date();
}

} // namespace

// The start of the day in the local clock. The journal's range, the maintenance's period and the
// stored dates all go through here, so the same day gives the same number in each.
qint64 unixLocaleJour(const QDate &jour)
{
    return UnixLocale(QDateTime(jour, QTime(0, 0)));
}

// ---------------------------------------------------------------------------

QUrl AdresseServeurNavigateur(const QString &texte)
{
    QString adresse = texte.trimmed();
    if (adresse.isEmpty())
        return {};
    // Without a scheme, a host name followed by a port would be parsed with the host as the
    // scheme.
    if (!adresse.contains(QStringLiteral("://")))
        adresse.prepend(QStringLiteral("http://"));
    // Strict mode refuses a malformed address instead of repairing it. Schemes other than http and
    // https, such as file, give an empty URL, and GrilleMouseClickCell then opens nothing.
    const QUrl url(adresse, QUrl::StrictMode);
    const QString schema = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (schema != QLatin1String("http") && schema != QLatin1String("https")))
        return {};
    return url;
}

void RemplirChoixServeurs(QComboBox *choix, const QList<TServeur> &serveurs)
{
    // The entries are changed one by one, and a currentIndexChanged in between would describe a
    // half-updated list. The caller gets no signal either, which is why ActualiserAudience
    // compares the text before and after.
    const QSignalBlocker blocage(choix);
    const int selection = choix->currentIndex();
    // The server chosen stays chosen by its id: a server deleted before it
    // on the servers page moves it up the list, and the maintenance would
    // act on the one that took its place. Gone, the choice is every server,
    // as for a choice past the end.
    const qint64 idChoisi = selection > 0 ? choix->itemData(selection).toLongLong() : -1;
    if (choix->count() == 0)
        choix->addItem(Texte(kTexteTousServeurs));
    else
        choix->setItemText(0, Texte(kTexteTousServeurs));
    // Entries are reused: with five entries and three servers, entries 1 to 3 are rewritten and
    // entry 4 is removed below. The id is kept with each entry for the next call.
    for (int i = 0; i < serveurs.size(); ++i) {
        if (i + 1 < choix->count())
            choix->setItemText(i + 1, serveurs.at(i).NomServeur());
        else
            choix->addItem(serveurs.at(i).NomServeur());
        choix->setItemData(i + 1, serveurs.at(i).Id);
    }
    while (choix->count() > serveurs.size() + 1)
        choix->removeItem(choix->count() - 1);
    int index = selection >= 0 && selection < choix->count() ? selection : 0;
    // With the third of three servers chosen (entry 3) and the first deleted, its id is found at
    // position 1 and entry 2 is selected. Entry 0 gives -1 and skips the search.
    if (idChoisi >= 0) {
        const auto trouve = std::find_if(serveurs.cbegin(), serveurs.cend(),
                                         [idChoisi](const TServeur &s) { return s.Id == idChoisi; });
        index = trouve == serveurs.cend() ? 0 : int(trouve - serveurs.cbegin()) + 1;
    }
    choix->setCurrentIndex(index);
}

// Decides a cell's look without drawing it. The order matters: the disabled grid comes last and
// greys whatever text colour was chosen, while the yellow ground and the bold stay.
TApparenceCellule ApparenceCellule(TGrilleAudience grille, int ligne, int colonne, const TServeur *serveur, bool outil,
                                   bool grilleActive)
{
    TApparenceCellule a;
    a.texte = QColor(Qt::black);
    if (ligne < kLignesEntete)
        return a;
    const bool colonneJaune = (grille == TGrilleAudience::Directe && colonne == 1)
        || (grille == TGrilleAudience::Cumul && colonne == 3);
    if (ligne == kLigneTotaux || colonneJaune)
        a.fond = kJaune;
    a.gras = ligne == kLigneTotaux || colonne == 0 || colonneJaune;
    if (serveur) {
        // A server is counted when it is active and the tool box is on. Counted, it is green in
        // the OK state and red in any other; not counted, it is brown whatever its state. The
        // totals have no server and stay black.
        const bool compte = serveur->Actif && outil;
        if (compte && serveur->Etat == kEtatAudienceOK)
            a.texte = kVert;
        else if (compte)
            a.texte = kRouge;
        else
            a.texte = kMarron;
        a.coche = grille == TGrilleAudience::Directe && colonne == 7 && compte && serveur->Etat == kEtatAudienceOK;
    }
    if (!grilleActive)
        a.texte = kArgent;
    return a;
}

TDessinGrilleAudience::TDessinGrilleAudience(TGrilleAudience grille, const TListe<TServeur> &serveurs,
                                             const bool &outil, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_grille(grille)
    , m_serveurs(serveurs)
    , m_outil(outil)
    , m_coche(QStringLiteral(":/images/COCHE"))
{
}

void TDessinGrilleAudience::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const int numero = index.data(kRoleServeur).toInt();
    // Header and totals cells carry negative numbers and get no server. The upper bound covers a
    // repaint between the shortening of the list and the next refill.
    const TServeur *serveur = numero >= 0 && numero < m_serveurs.elements.size() ? &m_serveurs.elements.at(numero)
                                                                                 : nullptr;
    const bool active = opt.widget ? opt.widget->isEnabled() : true;
    const TApparenceCellule a = ApparenceCellule(m_grille, index.row(), index.column(), serveur, m_outil, active);

    painter->save();
    if (index.row() < kLignesEntete)
        painter->fillRect(opt.rect, opt.palette.button());
    else
        painter->fillRect(opt.rect, a.fond.isValid() ? QBrush(a.fond) : opt.palette.base());
    // The mark takes the place of the text; if the image could not be loaded, the text is drawn
    // instead. In a cell of 70 by 24 the zone is 62 by 20, so a square image becomes 20 by 20 and
    // starts 21 from the zone's left edge.
    if (a.coche && !m_coche.isNull()) {
        const QRect zone = opt.rect.adjusted(4, 2, -4, -2);
        const QPixmap image = m_coche.scaled(zone.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter->drawPixmap(zone.x() + (zone.width() - image.width()) / 2,
                            zone.y() + (zone.height() - image.height()) / 2, image);
    } else {
        QFont police = opt.font;
        police.setBold(a.gras);
        painter->setFont(police);
        painter->setPen(index.row() < kLignesEntete ? opt.palette.color(QPalette::ButtonText) : a.texte);
        const QRect zone = opt.rect.adjusted(3, 0, -3, 0);
        // The narrow columns' titles take two lines over both header rows.
        if (index.row() < kLignesEntete)
            painter->drawText(zone, int(opt.displayAlignment) | Qt::TextWordWrap, opt.text);
        else
            painter->drawText(zone, int(opt.displayAlignment),
                              opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, zone.width()));
    }
    painter->restore();
}

// ---------------------------------------------------------------------------

TPageStatistiquesAudience::TPageStatistiquesAudience(TStatistiquesAudience &statistiques, TListesAudience &listes,
                                                     TReglagesAudience &reglages, QWidget *parent)
    : QWidget(parent)
    , ouvertureURL(OuvrirDansNavigateur)
    , m_statistiques(statistiques)
    , m_listes(listes)
    , m_reglages(reglages)
{
    setObjectName(QStringLiteral("PageStatistiquesAudience"));
    m_legendes.Legende(static_cast<QWidget *>(this), kTexteStatistiques);
    construire();

    // The period results and the journal both come back through these signals, so the launching
    // methods leave their controls locked and the slots unlock them.
    connect(&m_statistiques, &TStatistiquesAudience::ResultatsStatistiques, this,
            &TPageStatistiquesAudience::afficherResultats);
    connect(&m_statistiques, &TStatistiquesAudience::JournalGenere, this, &TPageStatistiquesAudience::afficherJournal);

    ChargerReglages();
    // The live grid first: no computation runs until a period is chosen.
    m_recalculer->hide();
    m_stopper->hide();
    m_labelCalcul->hide();
    m_grilleCumul->hide();

    // A language applied stops the journal under way first (its text would
    // mix two languages) and puts the captions in place; once every page
    // has its captions, the grids, the server choices and the maintenance
    // line are written again in the new language.
    m_legendes.Inscrire(this, [this] {
        arreterJournal();
        appliquerTextes();
    });
    RegistreTraduction().InscrireActualisation(this, [this] { actualiserTextesComposes(); });
    ActualiserAudience();
}

TPageStatistiquesAudience::~TPageStatistiquesAudience()
{
    // The workers outlive the page in the core; what they deliver later has
    // nowhere to go.
    disconnect(&m_statistiques, nullptr, this, nullptr);
}

bool TPageStatistiquesAudience::outil() const
{
    return m_reglages.Outil;
}

void TPageStatistiquesAudience::construire()
{
    m_splitter = new QSplitter(Qt::Vertical);
    m_splitter->setObjectName(QStringLiteral("Serveurs_Splitter"));
    // The statistics group keeps at least its minimum height.
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(construireStatistiques());

    m_gestion = new QWidget;
    m_gestion->setObjectName(QStringLiteral("GroupeGestion"));
    auto *gestion = new QHBoxLayout(m_gestion);
    gestion->setContentsMargins(0, 0, 0, 0);
    gestion->addWidget(construireJournal(), 3);
    gestion->addWidget(construireMaintenance(), 2);
    m_splitter->addWidget(m_gestion);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] {
        if (!m_chargement)
            m_reglages.Splitter = m_gestion->height();
    });

    auto *disposition = new QVBoxLayout(this);
    disposition->addWidget(m_splitter);
}

QWidget *TPageStatistiquesAudience::construireStatistiques()
{
    m_groupeStatistiques = new QGroupBox;
    m_groupeStatistiques->setObjectName(QStringLiteral("GroupeStatistiques"));
    m_legendes.Legende(m_groupeStatistiques, kTexteStatistiques);

    m_periode = new QComboBox;
    m_periode->setObjectName(QStringLiteral("Serveur_SelectionDureeStats"));
    m_legendes.Nom(m_periode, kTexteStatistiques);
    // The entry's position is the period number handed to LancerStatistiques, so the entries and
    // their texts must stay in the same order as the periods.
    for (int i = 0; i < kNombrePeriodes; ++i) {
        m_periode->addItem(QString());
        m_legendes.Element(m_periode, i, kTextePeriodes + i);
    }
    // activated comes from the user's choice alone, and also when the same entry is picked again,
    // which then runs the computation anew.
    connect(m_periode, &QComboBox::activated, this, [this] { Serveur_SelectionDureeStatsSelect(); });

    m_recalculer = m_legendes.Legende(Bouton(QStringLiteral("Serveurs_Recalculer"), {}), kTexteRecalculer);
    connect(m_recalculer, &QPushButton::clicked, this, [this] { Serveurs_RecalculerClick(); });
    m_stopper = m_legendes.Legende(Bouton(QStringLiteral("Serveurs_StopperCalcul"), {}), kTexteStopper);
    connect(m_stopper, &QPushButton::clicked, this, [this] { Serveurs_StopperCalculClick(true); });
    m_labelCalcul = LabelInformation(QStringLiteral("Serveur_LabelCalcul"));

    m_grille = creerGrille(TGrilleAudience::Directe);
    m_grilleCumul = creerGrille(TGrilleAudience::Cumul);
    m_legendes.Nom(m_grille, kNomGrille);
    m_legendes.Nom(m_grilleCumul, kNomGrilleCumul);

    auto *haut = new QHBoxLayout;
    haut->addWidget(m_periode);
    haut->addWidget(m_recalculer);
    haut->addWidget(m_stopper);
    haut->addWidget(m_labelCalcul, 1);
    auto *disposition = new QVBoxLayout(m_groupeStatistiques);
    disposition->addLayout(haut);
    disposition->addWidget(m_grille, 1);
    disposition->addWidget(m_grilleCumul, 1);
    m_groupeStatistiques->setMinimumHeight(160);
    return m_groupeStatistiques;
}

// Qt's own headers are hidden and the titles are ordinary cells in the top rows, which lets spans
// join them under a group title. Clicks on them therefore arrive as cellClicked and are told apart
// by the row.
QTableWidget *TPageStatistiquesAudience::creerGrille(TGrilleAudience type)
{
    const bool directe = type == TGrilleAudience::Directe;
    auto *grille = new QTableWidget(kLignesEntete + 1, directe ? kColonnesGrilleDirecte : kColonnesGrilleCumul);
    grille->setObjectName(directe ? QStringLiteral("Grille") : QStringLiteral("GrilleCumul"));
    grille->horizontalHeader()->hide();
    grille->verticalHeader()->hide();
    grille->verticalHeader()->setDefaultSectionSize(grille->fontMetrics().height() + 8);
    grille->setSelectionMode(QAbstractItemView::NoSelection);
    grille->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grille->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Shown at all times, so the viewport's width, from which GrilleResize computes column 0, does
    // not change with the number of rows.
    grille->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grille->setItemDelegate(new TDessinGrilleAudience(type, m_listes.Serveurs, m_outil, grille));
    // Tracking sends moves with no button held, which eventFilter needs for the hand cursor. The
    // filter sits on the viewport because that is the widget that receives the mouse and the
    // resizing.
    grille->setMouseTracking(true);
    grille->viewport()->installEventFilter(this);
    connect(grille, &QTableWidget::cellClicked, this, [this, grille](int ligne, int colonne) {
        if (ligne < kLignesEntete)
            GrilleClicEntete(grille, colonne);
        else
            GrilleMouseClickCell(grille, ligne, colonne);
    });
    return grille;
}

void TPageStatistiquesAudience::entetes(QTableWidget *grille, TGrilleAudience type)
{
    const Qt::Alignment centre = Qt::AlignHCenter;
    // Called again when the language changes, so old spans are cleared before new ones are set;
    // setItem deletes the cell it replaces.
    grille->clearSpans();
    grille->setSpan(0, 0, 2, 1);
    grille->setItem(0, 0, cellule(Texte(kTexteServeurs), kIndexEntete, centre));
    grille->setSpan(0, 1, 1, 3);
    grille->setItem(0, 1, cellule(Texte(kTexteAudience), kIndexEntete, centre));
    if (type == TGrilleAudience::Directe) {
        grille->setItem(1, 1, cellule(Texte(kTexteCharge), kIndexEntete, centre));
        grille->setItem(1, 2, cellule(Texte(kTexteCharge + 1), kIndexEntete, centre));
        grille->setItem(1, 3, cellule(QStringLiteral("%"), kIndexEntete, centre));
        // Column 3 has a plain percent sign and uses up no text number, hence the 2: column 4
        // takes text 154 and column 7 text 157.
        for (int colonne = 4; colonne < kColonnesGrilleDirecte; ++colonne) {
            grille->setSpan(0, colonne, 2, 1);
            grille->setItem(0, colonne, cellule(Texte(kTexteCharge + colonne - 2), kIndexEntete, centre));
        }
    } else {
        for (int colonne = 1; colonne < kColonnesGrilleCumul; ++colonne)
            grille->setItem(1, colonne, cellule(Texte(kTexteMinimale + colonne - 1), kIndexEntete, centre));
    }
}

void TPageStatistiquesAudience::remplirGrille(QTableWidget *grille, TGrilleAudience type)
{
    const bool directe = type == TGrilleAudience::Directe;
    const QList<TServeur> &serveurs = m_listes.Serveurs.elements;
    const int colonne = directe ? m_reglages.GrilleColonne : m_reglages.GrilleCumulColonne;
    const bool inverse = directe ? m_reglages.GrilleClassement : m_reglages.GrilleCumulClassement;

    grille->setRowCount(kLignesEntete + 1 + int(serveurs.size()));
    const auto ecrire = [grille](int ligne, const QStringList &textes, int index) {
        for (int c = 0; c < textes.size(); ++c)
            grille->setItem(ligne, c,
                            cellule(textes.at(c), index, c == 0 ? Qt::AlignLeft : Qt::Alignment(Qt::AlignHCenter)));
    };
    ecrire(kLigneTotaux,
           directe ? CellulesTotauxDirects(serveurs, m_outil) : CellulesTotauxCumul(m_statistiques.Totaux),
           kIndexTotaux);
    // ordre holds positions in the server list. If it starts with 2, the server at position 2
    // fills the first row under the totals and its cells carry 2, by which the painter and the
    // click find it.
    const QList<int> ordre = OrdreLignesGrille(type, colonne, inverse, serveurs, m_outil);
    for (int rang = 0; rang < ordre.size(); ++rang) {
        const TServeur &s = serveurs.at(ordre.at(rang));
        ecrire(kLigneTotaux + 1 + rang, directe ? CellulesServeurDirect(s, m_outil) : CellulesServeurCumul(s),
               ordre.at(rang));
    }
    GrilleResize(grille);
}

// The common refresh, used after a computation, a maintenance and a change of language. m_outil
// comes first, because filling and painting both depend on it.
void TPageStatistiquesAudience::ActualiserAudience()
{
    m_outil = outil();
    const QString choisi = m_serveurJournal->currentText();
    RemplirChoixServeurs(m_serveurJournal, m_listes.Serveurs.elements);
    // The maintenance line names the server chosen.
    if (m_serveurJournal->currentText() != choisi)
        Serveurs_MaintenanceLabel1Click();
    remplirGrille(m_grille, TGrilleAudience::Directe);
    remplirGrille(m_grilleCumul, TGrilleAudience::Cumul);
    emit serveursActualises();
}

void TPageStatistiquesAudience::GrilleResize(QTableWidget *grille)
{
    // The live grid's fixed columns add up to 440: a viewport of 700 leaves 260 for column 0, and
    // one of 460 would leave 20, so the floor of 60 applies.
    const int *largeurs = grille == m_grille ? kLargeursDirectes : kLargeursCumul;
    int fixe = 0;
    for (int colonne = 1; colonne < grille->columnCount(); ++colonne) {
        grille->setColumnWidth(colonne, largeurs[colonne]);
        fixe += largeurs[colonne];
    }
    // The viewport's width already leaves out the frame and the vertical
    // scroll bar.
    grille->setColumnWidth(0, std::max(60, grille->viewport()->width() - fixe));
}

void TPageStatistiquesAudience::GrilleClicEntete(QTableWidget *grille, int colonne)
{
    // The header cell over two columns sorts its first.
    const bool directe = grille == m_grille;
    // References into the settings, so the sort is stored as it changes. A second click on the
    // column reverses the order; a new column keeps the direction in force.
    int &trie = directe ? m_reglages.GrilleColonne : m_reglages.GrilleCumulColonne;
    bool &inverse = directe ? m_reglages.GrilleClassement : m_reglages.GrilleCumulClassement;
    if (trie == colonne)
        inverse = !inverse;
    else
        trie = colonne;
    remplirGrille(grille, directe ? TGrilleAudience::Directe : TGrilleAudience::Cumul);
}

void TPageStatistiquesAudience::GrilleMouseClickCell(QTableWidget *grille, int ligne, int colonne)
{
    if (colonne != 0)
        return;
    const QTableWidgetItem *item = grille->item(ligne, 0);
    // A missing cell counts as a header, and header and totals numbers are negative, so only a
    // server's name goes further.
    const int numero = item ? item->data(kRoleServeur).toInt() : kIndexEntete;
    if (numero < 0 || numero >= m_listes.Serveurs.elements.size())
        return;
    const QUrl url = AdresseServeurNavigateur(m_listes.Serveurs.elements.at(numero).Adresse);
    if (!url.isEmpty() && ouvertureURL)
        ouvertureURL(url);
}

// --- The period computation ----------------------------------------------------------------

void TPageStatistiquesAudience::Serveur_SelectionDureeStatsSelect()
{
    // Lets pending repaints through, such as the closing of the combo's list, before a running
    // computation is stopped. User input waits, so this method is not entered again by a click.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_labelCalcul->clear();
    m_statistiques.ArreterStatistiques();
    const int periode = m_periode->currentIndex();
    if (periode <= kPeriodeActuelle) {
        m_recalculer->hide();
        m_stopper->hide();
        m_labelCalcul->hide();
    } else {
        m_stopper->show();
        m_recalculer->hide();
        m_labelCalcul->show();
        // The old figures stay visible but grey, and the period is locked until afficherResultats
        // or Serveurs_StopperCalculClick unlocks both.
        m_grilleCumul->setEnabled(false);
        m_periode->setEnabled(false);
        m_labelCalcul->setText(Texte(kTexteAnalyse));
        if (!m_statistiques.LancerStatistiques(periode))
            Serveurs_StopperCalculClick(false);
    }
    m_grille->setVisible(periode <= kPeriodeActuelle);
    m_grilleCumul->setVisible(periode > kPeriodeActuelle);
}

void TPageStatistiquesAudience::Serveurs_RecalculerClick()
{
    Serveur_SelectionDureeStatsSelect();
}

// Unlocks what the selection locked. parUtilisateur is false after a refused launch, which sets no
// wait cursor and hides the information line.
void TPageStatistiquesAudience::Serveurs_StopperCalculClick(bool parUtilisateur)
{
    // Disabled first, so that the repaints let through below show it that way during the stop; it
    // is enabled again once hidden, ready for the next run.
    m_stopper->setEnabled(false);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (parUtilisateur)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    m_statistiques.ArreterStatistiques();
    if (parUtilisateur)
        QApplication::restoreOverrideCursor();
    m_grilleCumul->setEnabled(true);
    m_periode->setEnabled(true);
    m_stopper->hide();
    m_stopper->setEnabled(true);
    m_labelCalcul->setVisible(parUtilisateur && m_periode->currentIndex() > kPeriodeActuelle);
    m_labelCalcul->clear();
}

void TPageStatistiquesAudience::afficherResultats(qint64 debut, qint64 fin, qint64 datePic)
{
    m_stopper->hide();
    m_recalculer->setVisible(m_periode->currentIndex() > kPeriodeActuelle);
    if (datePic == -1) {
        m_labelCalcul->clear();
    } else {
        const auto date = [](qint64 t) {
            return FormaterDate(QStringLiteral("(hh:mm)"), false, false, DateHeureDepuisUnixLocale(t));
        };
        // The translated sentence carries the markers: § for the date of the peak, $ for the end
        // and % for the start, so a language may put them in any order.
        m_labelCalcul->setText(TexteEnLignes(
            Texte(kTexteRecord).replace(u'§', date(datePic)).replace(u'$', date(fin)).replace(u'%', date(debut))));
    }
    m_periode->setEnabled(true);
    m_grilleCumul->setEnabled(true);
    ActualiserAudience();
}

// --- Settings, language, events ---------------------------------------------------------------

void TPageStatistiquesAudience::ChargerReglages()
{
    // The flag matters above all for the dates: setting the start would otherwise run
    // Serveurs_DateDebutArchiverChange, which stores both edits, and the saved end would be
    // overwritten before it is read for m_dateFin.
    const QScopedValueRollback garde(m_chargement, true);
    m_dateDebut->setDate(
        jourUnixLocale(m_reglages.ArchivageStart ? m_reglages.ArchivageStart : MaintenantUnixLocale()));
    m_dateFin->setDate(jourUnixLocale(m_reglages.ArchivageStop ? m_reglages.ArchivageStop : MaintenantUnixLocale()));
    (m_reglages.PeriodeComplete ? m_periode1 : m_periode2)->setChecked(true);
    QList<int> tailles = m_splitter->sizes();
    if (tailles.size() == 2) {
        // Leaves the statistics at least 200. With sizes 300 and 200 and a stored 400, the total
        // is max(500, 600) = 600 and the split 200 to 400, which Qt takes as proportions when the
        // real height differs.
        const int total = std::max(tailles.at(0) + tailles.at(1), m_reglages.Splitter + 200);
        m_splitter->setSizes({total - m_reglages.Splitter, m_reglages.Splitter});
    }
    // The flag held back the handlers of the dates and the period, so the maintenance line is
    // brought up to date here.
    Serveurs_MaintenanceLabel1Click();
}

void TPageStatistiquesAudience::arreterJournal()
{
    m_statistiques.ArreterJournal();
    m_generer->setEnabled(true);
}

void TPageStatistiquesAudience::appliquerTextes()
{
    entetes(m_grille, TGrilleAudience::Directe);
    entetes(m_grilleCumul, TGrilleAudience::Cumul);
}

// Runs once the pages have their captions. ActualiserAudience refreshes the maintenance line only
// when the chosen entry's text changed, so that line is asked for again.
void TPageStatistiquesAudience::actualiserTextesComposes()
{
    ActualiserAudience();
    Serveurs_MaintenanceLabel1Click();
}

bool TPageStatistiquesAudience::eventFilter(QObject *objet, QEvent *evenement)
{
    const QEvent::Type type = evenement->type();
    if (type == QEvent::Resize && (objet == m_grille->viewport() || objet == m_grilleCumul->viewport()))
        GrilleResize(objet == m_grille->viewport() ? m_grille : m_grilleCumul);
    if (type == QEvent::MouseMove && (objet == m_grille->viewport() || objet == m_grilleCumul->viewport())) {
        auto *grille = objet == m_grille->viewport() ? m_grille : m_grilleCumul;
        const QPoint point = static_cast<QMouseEvent *>(evenement)->position().toPoint();
        const int ligne = grille->rowAt(point.y());
        // rowAt and columnAt give -1 outside the cells, which fails these tests and brings the
        // arrow back.
        const bool main = grille->columnAt(point.x()) == 0 && ligne > kLigneTotaux;
        grille->viewport()->setCursor(main ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    // The captions answer to the release of the left button; the date edits below answer to the
    // press, of any button.
    if (type == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(evenement)->button() == Qt::LeftButton) {
        if (objet == m_labelPeriodeComplete)
            Serveurs_LabelPeriodeCompleteClick();
        else if (objet == m_labelDebut || objet == m_labelFin)
            Serveurs_DateDebutArchiverClick();
        for (QLabel *label : m_labelsMaintenance)
            if (objet == label)
                Serveurs_MaintenanceLabel1Click(label);
    }
    if (type == QEvent::MouseButtonPress && (objet == m_dateDebut || objet == m_dateFin))
        Serveurs_DateDebutArchiverClick();
    return QWidget::eventFilter(objet, evenement);
}

} // namespace ondi
