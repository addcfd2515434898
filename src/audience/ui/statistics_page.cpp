#include "audience/ui/statistics_page.h"

#include "audience/audience_settings.h"
#include "audience/audience_statistics.h"
#include "audience/outage_journal.h"
#include "audience/period_statistics.h"
#include "foundation/dates.h"
#include "foundation/texts.h"
#include "foundation/translation_registry.h"
#include "foundation/ui/caption_table.h"
#include "foundation/ui/page_widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFileDialog>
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

constexpr int kEtatOK = 3;

constexpr int kTexteAudience = 140;
constexpr int kTexteServeurs = 141;
constexpr int kTexteStatistiques = 142;
constexpr int kTextePeriodeComplete = 143;
constexpr int kTexteGenerer = 144;
constexpr int kTexteVider = 146;
constexpr int kTexteEnregistrer = 147;
constexpr int kTexteRecalculer = 149;
constexpr int kTexteStopper = 150;
constexpr int kTexteCharge = 152; // 152 to 157: the live grid's headers
constexpr int kTexteTousServeurs = 163;
constexpr int kTexteOK = 164;
constexpr int kTexteMaintenance = 167;
constexpr int kTexteAucuneDonnee = 172;
constexpr int kTexteDu = 173;
constexpr int kTexteAu = 174;
constexpr int kTextePeriodes = 175; // 175 to 180
constexpr int kTexteJournal = 181;
constexpr int kTexteTerminee = 184;
constexpr int kTexteErreurMaintenance = 185;
constexpr int kTexteMinimale = 195;     // 195 to 197
constexpr int kTexteMaintenance1 = 201; // 201 to 204
constexpr int kTexteConfirmation = 206;
constexpr int kTexteAnalyse = 213;
constexpr int kTexteRecord = 214;
constexpr int kTexteErreur = 99;
constexpr int kTexteErreurEnregistrement = 183;

// The fixed widths of columns 1 to n; column 0 takes the rest.
const int kLargeursDirectes[kColonnesGrilleDirecte] = {0, 70, 70, 40, 60, 70, 60, 70};
const int kLargeursCumul[kColonnesGrilleCumul] = {0, 90, 90, 90};

const QColor kVert(0, 128, 0);
const QColor kRouge(255, 0, 0);
const QColor kMarron(128, 0, 0);
const QColor kArgent(192, 192, 192);
const QColor kJaune(255, 255, 0);

constexpr int kRoleServeur = Qt::UserRole;
constexpr int kIndexEntete = -2;
constexpr int kIndexTotaux = -1;

// Names for the screen reader only.
constexpr int kNomGrille = 718;
constexpr int kNomGrilleCumul = 719;
constexpr int kNomDates = 720;

void afficherMessage(QWidget *parent, QMessageBox::Icon icone, const QString &texte)
{
    QMessageBox boite(icone, QCoreApplication::applicationName(), texte, QMessageBox::Ok, parent);
    boite.setTextFormat(Qt::PlainText);
    boite.exec();
}

QString choisirJournal(QWidget *parent)
{
    QFileDialog dialogue(parent);
    dialogue.setObjectName(QStringLiteral("EnregistrerLOG"));
    dialogue.setAcceptMode(QFileDialog::AcceptSave);
    dialogue.setFileMode(QFileDialog::AnyFile);
    dialogue.setDefaultSuffix(QStringLiteral("LOG"));
    dialogue.setNameFilters({QStringLiteral("LOG (*.LOG *.log)"), Texte(121)});
    if (dialogue.exec() != QDialog::Accepted || dialogue.selectedFiles().isEmpty())
        return {};
    return dialogue.selectedFiles().constFirst();
}

QTableWidgetItem *cellule(const QString &texte, int index, Qt::Alignment alignement)
{
    auto *item = new QTableWidgetItem(texte);
    item->setFlags(Qt::ItemIsEnabled);
    item->setData(kRoleServeur, index);
    item->setTextAlignment(alignement | Qt::AlignVCenter);
    return item;
}

qint64 unixLocaleJour(const QDate &jour)
{
    return UnixLocale(QDateTime(jour, QTime(0, 0)));
}

QDate jourUnixLocale(qint64 t)
{
    return DateHeureDepuisUnixLocale(t).date();
}

} // namespace

// ---------------------------------------------------------------------------

QUrl AdresseServeurNavigateur(const QString &texte)
{
    QString adresse = texte.trimmed();
    if (adresse.isEmpty())
        return {};
    if (!adresse.contains(QStringLiteral("://")))
        adresse.prepend(QStringLiteral("http://"));
    const QUrl url(adresse, QUrl::StrictMode);
    const QString schema = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (schema != QLatin1String("http") && schema != QLatin1String("https")))
        return {};
    return url;
}

void RemplirChoixServeurs(QComboBox *choix, const QList<TServeur> &serveurs)
{
    const QSignalBlocker blocage(choix);
    const int selection = choix->currentIndex();
    if (choix->count() == 0)
        choix->addItem(Texte(kTexteTousServeurs));
    else
        choix->setItemText(0, Texte(kTexteTousServeurs));
    for (int i = 0; i < serveurs.size(); ++i) {
        if (i + 1 < choix->count())
            choix->setItemText(i + 1, serveurs.at(i).NomServeur());
        else
            choix->addItem(serveurs.at(i).NomServeur());
    }
    while (choix->count() > serveurs.size() + 1)
        choix->removeItem(choix->count() - 1);
    choix->setCurrentIndex(selection >= 0 && selection < choix->count() ? selection : 0);
}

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
        const bool compte = serveur->Actif && outil;
        if (compte && serveur->Etat == kEtatOK)
            a.texte = kVert;
        else if (compte)
            a.texte = kRouge;
        else
            a.texte = kMarron;
        a.coche = grille == TGrilleAudience::Directe && colonne == 7 && compte && serveur->Etat == kEtatOK;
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
    const TServeur *serveur = numero >= 0 && numero < m_serveurs.elements.size() ? &m_serveurs.elements.at(numero)
                                                                                 : nullptr;
    const bool active = opt.widget ? opt.widget->isEnabled() : true;
    const TApparenceCellule a = ApparenceCellule(m_grille, index.row(), index.column(), serveur, m_outil, active);

    painter->save();
    if (index.row() < kLignesEntete)
        painter->fillRect(opt.rect, opt.palette.button());
    else
        painter->fillRect(opt.rect, a.fond.isValid() ? QBrush(a.fond) : opt.palette.base());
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
    , confirmation(ConfirmerParBoite)
    , message(afficherMessage)
    , ouvertureURL(OuvrirDansNavigateur)
    , choixFichier(choisirJournal)
    , m_statistiques(statistiques)
    , m_listes(listes)
    , m_reglages(reglages)
{
    setObjectName(QStringLiteral("PageStatistiquesAudience"));
    m_legendes.Legende(static_cast<QWidget *>(this), kTexteStatistiques);
    construire();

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
    for (int i = 0; i < kNombrePeriodes; ++i) {
        m_periode->addItem(QString());
        m_legendes.Element(m_periode, i, kTextePeriodes + i);
    }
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
    grille->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grille->setItemDelegate(new TDessinGrilleAudience(type, m_listes.Serveurs, m_outil, grille));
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
    grille->clearSpans();
    grille->setSpan(0, 0, 2, 1);
    grille->setItem(0, 0, cellule(Texte(kTexteServeurs), kIndexEntete, centre));
    grille->setSpan(0, 1, 1, 3);
    grille->setItem(0, 1, cellule(Texte(kTexteAudience), kIndexEntete, centre));
    if (type == TGrilleAudience::Directe) {
        grille->setItem(1, 1, cellule(Texte(kTexteCharge), kIndexEntete, centre));
        grille->setItem(1, 2, cellule(Texte(kTexteCharge + 1), kIndexEntete, centre));
        grille->setItem(1, 3, cellule(QStringLiteral("%"), kIndexEntete, centre));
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
    const QList<int> ordre = OrdreLignesGrille(type, colonne, inverse, serveurs, m_outil);
    for (int rang = 0; rang < ordre.size(); ++rang) {
        const TServeur &s = serveurs.at(ordre.at(rang));
        ecrire(kLigneTotaux + 1 + rang, directe ? CellulesServeurDirect(s, m_outil) : CellulesServeurCumul(s),
               ordre.at(rang));
    }
    GrilleResize(grille);
}

void TPageStatistiquesAudience::ActualiserAudience()
{
    m_outil = outil();
    RemplirChoixServeurs(m_serveurJournal, m_listes.Serveurs.elements);
    remplirGrille(m_grille, TGrilleAudience::Directe);
    remplirGrille(m_grilleCumul, TGrilleAudience::Cumul);
    emit serveursActualises();
}

void TPageStatistiquesAudience::GrilleResize(QTableWidget *grille)
{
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

void TPageStatistiquesAudience::Serveurs_StopperCalculClick(bool parUtilisateur)
{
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
        m_labelCalcul->setText(TexteEnLignes(
            Texte(kTexteRecord).replace(u'§', date(datePic)).replace(u'$', date(fin)).replace(u'%', date(debut))));
    }
    m_periode->setEnabled(true);
    m_grilleCumul->setEnabled(true);
    ActualiserAudience();
}

// --- The journal ----------------------------------------------------------------------------

QWidget *TPageStatistiquesAudience::construireJournal()
{
    m_groupeJournal = new QGroupBox;
    m_groupeJournal->setObjectName(QStringLiteral("GroupeJournal"));
    m_legendes.Legende(m_groupeJournal, kTexteJournal);

    m_serveurJournal = new QComboBox;
    m_serveurJournal->setObjectName(QStringLiteral("Serveurs_SelectionServeurJournal"));
    m_legendes.Nom(m_serveurJournal, kTexteServeurs);
    connect(m_serveurJournal, &QComboBox::currentIndexChanged, this, [this] { Serveurs_MaintenanceLabel1Click(); });

    m_periode1 = new QRadioButton;
    m_periode1->setObjectName(QStringLiteral("Serveurs_Periode1"));
    m_labelPeriodeComplete = new QLabel;
    m_labelPeriodeComplete->setObjectName(QStringLiteral("Serveurs_LabelPeriodeComplete"));
    m_legendes.Legende(m_labelPeriodeComplete, kTextePeriodeComplete);
    m_labelPeriodeComplete->installEventFilter(this);
    m_periode2 = new QRadioButton;
    m_periode2->setObjectName(QStringLiteral("Serveurs_Periode2"));
    // The radio buttons' captions are labels of their own.
    m_legendes.Nom(m_periode1, kTextePeriodeComplete);
    m_legendes.Nom(m_periode2, kNomDates);
    for (QRadioButton *radio : {m_periode1, m_periode2})
        connect(radio, &QRadioButton::toggled, this, [this](bool coche) {
            if (!coche || m_chargement)
                return;
            m_reglages.PeriodeComplete = m_periode1->isChecked();
            Serveurs_MaintenanceLabel1Click();
        });

    m_dateDebut = new QDateEdit;
    m_dateDebut->setObjectName(QStringLiteral("Serveurs_DateDebutArchiver"));
    m_dateFin = new QDateEdit;
    m_dateFin->setObjectName(QStringLiteral("Serveurs_DateFinArchiver"));
    m_labelDebut = m_legendes.Etiquette(kTexteDu, m_dateDebut);
    m_labelFin = m_legendes.Etiquette(kTexteAu, m_dateFin);
    for (QDateEdit *date : {m_dateDebut, m_dateFin}) {
        date->setCalendarPopup(true);
        date->installEventFilter(this);
        connect(date, &QDateEdit::dateChanged, this, [this, date] {
            if (!m_chargement)
                Serveurs_DateDebutArchiverChange(date);
        });
    }
    m_labelDebut->installEventFilter(this);
    m_labelFin->installEventFilter(this);

    m_generer = m_legendes.Legende(Bouton(QStringLiteral("Serveurs_GenererJournal"), {}), kTexteGenerer);
    connect(m_generer, &QPushButton::clicked, this, [this] { Serveurs_GenererJournalClick(); });
    m_vider = m_legendes.Legende(Bouton(QStringLiteral("Serveurs_ViderJournal"), {}), kTexteVider);
    connect(m_vider, &QPushButton::clicked, this, [this] { Serveurs_ViderJournalClick(); });
    m_enregistrer = m_legendes.Legende(Bouton(QStringLiteral("Serveurs_EnregistrerJournal"), {}), kTexteEnregistrer);
    connect(m_enregistrer, &QPushButton::clicked, this, [this] { Serveurs_EnregistrerJournalClick(); });

    m_journal = new QPlainTextEdit;
    m_journal->setObjectName(QStringLiteral("Serveurs_Journal"));
    m_legendes.Nom(m_journal, kTexteJournal);
    m_journal->setReadOnly(true);
    m_journal->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont police(QStringLiteral("Courier New"));
    police.setStyleHint(QFont::Monospace);
    m_journal->setFont(police);
    connect(m_journal, &QPlainTextEdit::textChanged, this, [this] { Serveurs_JournalChange(); });

    auto *choix = new QGridLayout;
    choix->addWidget(m_serveurJournal, 0, 0, 1, 4);
    choix->addWidget(m_periode1, 1, 0);
    choix->addWidget(m_labelPeriodeComplete, 1, 1, 1, 3);
    choix->addWidget(m_periode2, 2, 0);
    choix->addWidget(m_labelDebut, 2, 1);
    choix->addWidget(m_dateDebut, 2, 2);
    choix->addWidget(m_labelFin, 3, 1);
    choix->addWidget(m_dateFin, 3, 2);
    choix->setColumnStretch(3, 1);
    auto *boutons = new QHBoxLayout;
    boutons->addWidget(m_generer);
    boutons->addWidget(m_vider);
    boutons->addWidget(m_enregistrer);
    boutons->addStretch(1);
    auto *disposition = new QVBoxLayout(m_groupeJournal);
    disposition->addLayout(choix);
    disposition->addLayout(boutons);
    disposition->addWidget(m_journal, 1);
    Serveurs_JournalChange();
    return m_groupeJournal;
}

void TPageStatistiquesAudience::Serveurs_GenererJournalClick()
{
    Serveurs_DateDebutArchiverChange(m_dateDebut);
    m_statistiques.ArreterJournal();
    m_generer->setEnabled(false);
    TParametresJournal p;
    const int choix = m_serveurJournal->currentIndex();
    if (choix > 0 && choix <= m_listes.Serveurs.elements.size())
        p.Serveur = m_listes.Serveurs.elements.at(choix - 1).Id;
    const qint64 a = unixLocaleJour(m_dateDebut->date());
    const qint64 b = unixLocaleJour(m_dateFin->date().addDays(1)) - 1;
    p.Debut = std::min(a, b);
    p.Fin = std::max(a, b);
    p.HistoriqueComplet = m_periode1->isChecked();
    if (!m_statistiques.LancerJournal(p))
        m_generer->setEnabled(true);
}

void TPageStatistiquesAudience::afficherJournal(const QString &texte)
{
    m_journal->setPlainText(texte);
    m_generer->setEnabled(true);
}

void TPageStatistiquesAudience::Serveurs_ViderJournalClick()
{
    m_journal->clear();
}

void TPageStatistiquesAudience::Serveurs_EnregistrerJournalClick()
{
    const QString chemin = choixFichier ? choixFichier(this) : QString();
    if (chemin.isEmpty())
        return;
    QSaveFile fichier(chemin);
    const QByteArray octets = OctetsFichierJournal(m_journal->toPlainText());
    if (fichier.open(QIODevice::WriteOnly) && fichier.write(octets) == octets.size() && fichier.commit())
        return;
    if (message)
        message(this, QMessageBox::Critical,
                Texte(kTexteErreur) + QStringLiteral("\n") + chemin + QStringLiteral("\n\n")
                    + Texte(kTexteErreurEnregistrement) + u'\n' + fichier.errorString());
}

void TPageStatistiquesAudience::Serveurs_JournalChange()
{
    const bool plein = !m_journal->document()->isEmpty();
    m_vider->setEnabled(plein);
    m_enregistrer->setEnabled(plein);
}

void TPageStatistiquesAudience::Serveurs_DateDebutArchiverChange(QDateEdit *changee)
{
    if (m_dateDebut->date() > m_dateFin->date()) {
        const QScopedValueRollback garde(m_chargement, true);
        (changee == m_dateFin ? m_dateDebut : m_dateFin)->setDate(changee->date());
    }
    enregistrerDates();
    Serveurs_MaintenanceLabel1Click();
}

void TPageStatistiquesAudience::enregistrerDates()
{
    m_reglages.ArchivageStart = unixLocaleJour(m_dateDebut->date());
    m_reglages.ArchivageStop = unixLocaleJour(m_dateFin->date());
}

void TPageStatistiquesAudience::Serveurs_DateDebutArchiverClick()
{
    m_periode2->setChecked(true);
}

void TPageStatistiquesAudience::Serveurs_LabelPeriodeCompleteClick()
{
    m_periode1->setChecked(true);
}

// --- The maintenance ------------------------------------------------------------------------

QWidget *TPageStatistiquesAudience::construireMaintenance()
{
    m_groupeMaintenance = new QGroupBox;
    m_groupeMaintenance->setObjectName(QStringLiteral("GroupeMaintenance"));
    m_legendes.Legende(m_groupeMaintenance, kTexteMaintenance);
    auto *grille = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        m_maintenance[i] = new QRadioButton;
        m_maintenance[i]->setObjectName(QStringLiteral("Serveurs_Maintenance%1").arg(i + 1));
        m_legendes.Nom(m_maintenance[i], kTexteMaintenance1 + i);
        // The action chosen, by click, key or the accessibility bus.
        connect(m_maintenance[i], &QRadioButton::toggled, this, [this, i](bool coche) {
            if (coche)
                Serveurs_MaintenanceLabel1Click(m_maintenance[i]);
        });
        m_labelsMaintenance[i] = new QLabel;
        m_labelsMaintenance[i]->setObjectName(QStringLiteral("Serveurs_MaintenanceLabel%1").arg(i + 1));
        m_legendes.Legende(m_labelsMaintenance[i], kTexteMaintenance1 + i);
        m_labelsMaintenance[i]->setWordWrap(true);
        m_labelsMaintenance[i]->installEventFilter(this);
        grille->addWidget(m_maintenance[i], i, 0);
        grille->addWidget(m_labelsMaintenance[i], i, 1);
    }
    grille->setColumnStretch(1, 1);
    m_infoMaintenance = LabelInformation(QStringLiteral("Serveurs_LabelMaintenanceInfo"));
    m_infoMaintenance->setWordWrap(true);
    m_baseVider = m_legendes.Legende(Bouton(QStringLiteral("Serveurs_BaseVider"), {}), kTexteOK);
    m_legendes.Nom(m_baseVider, kTexteMaintenance);
    connect(m_baseVider, &QPushButton::clicked, this, [this] { Serveurs_BaseViderClick(); });

    auto *disposition = new QVBoxLayout(m_groupeMaintenance);
    disposition->addLayout(grille);
    disposition->addWidget(m_infoMaintenance);
    disposition->addStretch(1);
    auto *bas = new QHBoxLayout;
    bas->addStretch(1);
    bas->addWidget(m_baseVider);
    disposition->addLayout(bas);
    return m_groupeMaintenance;
}

TChoixMaintenance TPageStatistiquesAudience::choixMaintenance() const
{
    TChoixMaintenance c;
    for (int i = 0; i < 4; ++i)
        if (m_maintenance[i]->isChecked())
            c.Action = i + 1;
    const QList<TServeur> &serveurs = m_listes.Serveurs.elements;
    const int choix = m_serveurJournal->currentIndex();
    if (choix > 0 && choix <= serveurs.size()) {
        c.Serveur = serveurs.at(choix - 1).Id;
        c.NomServeur = serveurs.at(choix - 1).NomServeur();
    }
    c.PeriodeComplete = m_periode1->isChecked();
    c.Debut = unixLocaleJour(m_dateDebut->date());
    c.Fin = unixLocaleJour(m_dateFin->date());
    for (const TServeur &s : serveurs)
        c.Serveurs.append(s.Id);
    return c;
}

void TPageStatistiquesAudience::Serveurs_MaintenanceLabel1Click(QObject *emetteur)
{
    for (int i = 0; i < 4; ++i)
        if (emetteur == m_labelsMaintenance[i])
            m_maintenance[i]->setChecked(true);
    if (const std::optional<QString> texte = TexteInformationMaintenance(choixMaintenance()))
        m_infoMaintenance->setText(TexteEnLignes(*texte));
}

void TPageStatistiquesAudience::Serveurs_BaseViderClick()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const TIssueMaintenance issue = ExecuterMaintenance(
        choixMaintenance(), [this] { return !confirmation || confirmation(this, u'\n' + Texte(kTexteConfirmation)); },
        m_listes.Serveurs.elements);
    switch (issue) {
    case TIssueMaintenance::AucuneDonnee:
        if (message)
            message(this, QMessageBox::Information, u'\n' + Texte(kTexteAucuneDonnee));
        return;
    case TIssueMaintenance::Abandon:
        return;
    case TIssueMaintenance::Terminee:
    case TIssueMaintenance::Erreur:
        ActualiserAudience();
        if (message) {
            const bool erreur = issue == TIssueMaintenance::Erreur;
            message(this, erreur ? QMessageBox::Critical : QMessageBox::Information,
                    u'\n' + Texte(erreur ? kTexteErreurMaintenance : kTexteTerminee));
        }
        return;
    }
}

// --- Settings, language, events ---------------------------------------------------------------

void TPageStatistiquesAudience::ChargerReglages()
{
    const QScopedValueRollback garde(m_chargement, true);
    m_dateDebut->setDate(
        jourUnixLocale(m_reglages.ArchivageStart ? m_reglages.ArchivageStart : MaintenantUnixLocale()));
    m_dateFin->setDate(jourUnixLocale(m_reglages.ArchivageStop ? m_reglages.ArchivageStop : MaintenantUnixLocale()));
    (m_reglages.PeriodeComplete ? m_periode1 : m_periode2)->setChecked(true);
    QList<int> tailles = m_splitter->sizes();
    if (tailles.size() == 2) {
        const int total = std::max(tailles.at(0) + tailles.at(1), m_reglages.Splitter + 200);
        m_splitter->setSizes({total - m_reglages.Splitter, m_reglages.Splitter});
    }
    Serveurs_MaintenanceLabel1Click();
}

void TPageStatistiquesAudience::ChangementLangue()
{
    arreterJournal();
    m_legendes.Appliquer();
    appliquerTextes();
    actualiserTextesComposes();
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
        const bool main = grille->columnAt(point.x()) == 0 && ligne > kLigneTotaux;
        grille->viewport()->setCursor(main ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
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
