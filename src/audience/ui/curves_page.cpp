#include "audience/ui/curves_page.h"

#include "audience/chart_painter.h"
#include "audience/graph_files.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/files.h"
#include "foundation/numbers.h"
#include "foundation/strings.h"
#include "foundation/texts.h"
#include "foundation/translation_registry.h"
#include "foundation/ui/caption_table.h"
#include "foundation/ui/date_pickers.h"
#include "foundation/ui/page_widgets.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTimeZone>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace ondi {

namespace {

// The page's captions.
constexpr int kTexteCourbes = 211;
constexpr int kTexteActuel = 212;
constexpr int kTexteLies = 215;
constexpr int kTexteSwitch = 216;
constexpr int kTexteServeur = 218;
constexpr int kTexteDate1 = 219; // and 220
constexpr int kTexteUpdate = 221;
constexpr int kTexteSave = 222;
constexpr int kTexteStockage = 223;
constexpr int kTexteLisse = 224;
constexpr int kTexteUnique = 225;
constexpr int kTexteRecord = 226;
constexpr int kTexteTailleX = 227;
constexpr int kTexteTailleY = 228;
constexpr int kTexteFond = 231;
constexpr int kTexteURL = 245;
constexpr int kTexteIntervalle = 246;
constexpr int kTexteForcer = 247;
constexpr int kTexteType = 200;
constexpr int kTexteNom = 700;
constexpr int kTexteTester = 705;
constexpr int kTextePHP = 708;
constexpr int kTexteTransparent = 721;
constexpr int kTexteArchivage = 722;
constexpr int kTexteArchiver = 723;
constexpr int kTexteAnnuler = 724;
constexpr int kTexteOuvrir = 725;
constexpr int kTexteDebut = 173;
constexpr int kTexteFin = 174;
constexpr int kTexteTousServeurs = 163;
constexpr int kTexteTotal = 158;
constexpr int kTexteSerieServeur = 193;
constexpr int kTexteImages = 736;
// Names for the screen reader only; the day buttons and the picture
// button show them as hints too, as their captions are mere signs.
constexpr int kNomJourPrecedent = 726;
constexpr int kNomJourSuivant = 727;
constexpr int kNomFondSelection = 728;
constexpr int kNomTestURL = 729;
constexpr int kNomPHP = 730;
constexpr int kNomRepertoire = 731;
constexpr int kNomProgression = 732;
// "%" is the chart's number.
constexpr int kNomGraphique = 733;
constexpr int kNomUpdate = 734;
constexpr int kNomSave = 735;

constexpr int kTexteAucuneDonnee = 172;
constexpr int kTexteSauvegarder = 168;
constexpr int kTexteTermine = 182;
constexpr int kTexteErreur = 183;
constexpr int kTexteUniquementServeur = 194;

const QString kRessourceScript = QStringLiteral("PHPUPLOADGRAPHE");
const QString kNomScript = QStringLiteral("phpuploadgraphe.php");

qint64 unixJour(const QDate &date)
{
    return QDateTime(date, QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();
}

QDate dateUnix(qint64 t)
{
    return DateHeureDepuisUnixLocale(t).date();
}

QString filtres()
{
    QStringList liste;
    for (const QString &type : TypesFichiersGraphique())
        liste.append(QStringLiteral("%1 (*.%2)").arg(type, type.toLower()));
    return liste.join(QStringLiteral(";;"));
}

// A box named by its caption for screen readers too.
QCheckBox *caseNommee(TLegendes &legendes, const QString &nom, int numero)
{
    auto *c = new QCheckBox;
    c->setObjectName(nom);
    legendes.Legende(c, numero);
    legendes.Nom(c, numero);
    return c;
}

QDateEdit *dateNommee(const QString &nom)
{
    auto *d = new QDateEdit;
    d->setObjectName(nom);
    d->setCalendarPopup(true);
    FormaterSelecteurDate(d);
    return d;
}

QSpinBox *tailleNommee(const QString &nom)
{
    auto *s = new QSpinBox;
    s->setObjectName(nom);
    s->setRange(kTailleGraphiqueMin, kTailleGraphiqueMax);
    s->setSingleStep(10);
    return s;
}

// The double click on the pattern edit puts the default back.
class FiltreDoubleClic final : public QObject
{
public:
    FiltreDoubleClic(QObject *parent, std::function<void()> action)
        : QObject(parent)
        , m_action(std::move(action))
    {
    }

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override
    {
        if (evenement->type() == QEvent::MouseButtonDblClick) {
            m_action();
            return true;
        }
        return QObject::eventFilter(objet, evenement);
    }

private:
    std::function<void()> m_action;
};

// The left axis from 0 to maximum, labelled at whole steps from 0: an even
// split of the range would label 2.5 listeners, rounded to 3.
void graduerAxe(QValueAxis *axe, double maximum)
{
    axe->setRange(0, maximum);
    axe->setTickType(QValueAxis::TicksDynamic);
    axe->setTickAnchor(0);
    axe->setTickInterval(PasGraduation(maximum, 5));
}

} // namespace

TPageCourbesAudience::TPageCourbesAudience(TGraphiquesAudience &graphiques, TListesAudience &listes,
                                           TReglagesAudience &reglages, QWidget *parent)
    : QWidget(parent)
    , confirmation(ConfirmerParBoite)
    , information([](QWidget *p, const QString &t) { QMessageBox::information(p, QString(), t); })
    , erreur(AvertirParBoite)
    , m_graphiques(graphiques)
    , m_listes(listes)
    , m_reglages(reglages)
{
    setObjectName(QStringLiteral("PageCourbes"));
    m_legendes.Legende(static_cast<QWidget *>(this), kTexteCourbes);
    choixFichier = [](QWidget *p, const QString &dossier, const QString &nom, QString &filtre) {
        return QFileDialog::getSaveFileName(p, QString(), QDir(dossier).filePath(nom), filtres(), &filtre);
    };

    HorlogeProgrammationGraphique.setInterval(30);
    connect(&HorlogeProgrammationGraphique, &QTimer::timeout, this,
            &TPageCourbesAudience::HorlogeProgrammationGraphiqueTimer);

    auto *disposition = new QVBoxLayout(this);
    disposition->addWidget(construireGraphiques(), 1);
    auto *bas = new QHBoxLayout;
    bas->addWidget(construireStockage(), 1);
    bas->addWidget(construireArchivage(), 1);
    disposition->addLayout(bas);

    connect(&m_graphiques, &TGraphiquesAudience::JourGraphique, this,
            [this](int mode, qint64 jour, const TCourbesJour &courbes) {
                if (mode == kModeGraphique1 || mode == kModeGraphique2)
                    dessiner(mode, jour, courbes);
                else if (mode == kModeArchive)
                    Serveurs_ArchivesProgression->setValue(Serveurs_ArchivesProgression->value() + 1);
            });
    connect(&m_graphiques, &TGraphiquesAudience::FinGraphique, this, &TPageCourbesAudience::finGraphique);
    connect(&m_graphiques, &TGraphiquesAudience::ActiverForcerMAJ, Serveurs_StockageURLForcerMAJ,
            &QPushButton::setEnabled);

    ActualiserServeursGraphiques();
    ChargerReglages();

    m_legendes.Element(Serveurs_SelectionServeurGraphiques, 0, kTexteTousServeurs);
    m_legendes.Inscrire(this, [this] { appliquerTextes(); });
    // The charts' titles ("Audience du" and the day in the language's long
    // date), without a new computation.
    RegistreTraduction().InscrireActualisation(this, [this] { ActualiserGraphiques(false, false); });
}

TPageCourbesAudience::~TPageCourbesAudience() = default;

void TPageCourbesAudience::appliquerTextes()
{
    Serveurs_BaseArchiver->setText(Texte(m_archivageEnCours ? kTexteAnnuler : kTexteArchiver));
    for (int numero : {1, 2}) {
        TGraphiqueEcran &e = m_ecrans[numero - 1];
        const QString n = QString::number(numero);
        e.vue->setAccessibleName(Texte(kNomGraphique).replace(u'%', n));
        e.update->setAccessibleName(Texte(kNomUpdate).replace(u'%', n));
        e.save->setAccessibleName(Texte(kNomSave).replace(u'%', n));
        e.total->setName(Texte(kTexteTotal));
        // The server's curve is named after the chosen server.
        if (indexServeurChoisi() < 0)
            e.serveur->setName(Texte(kTexteSerieServeur));
    }
}

qint64 TPageCourbesAudience::maintenant() const
{
    return Maintenant ? Maintenant() : MaintenantUnixLocale();
}

qint64 TPageCourbesAudience::jourDate(const QDateEdit *edit) const
{
    return unixJour(edit->date());
}

QChart *TPageCourbesAudience::graphique(int numero) const
{
    return m_ecrans.at(numero - 1).chart;
}

// --- Construction ------------------------------------------------------------------------

void TPageCourbesAudience::construireGraphique(int numero)
{
    TGraphiqueEcran &e = m_ecrans[numero - 1];
    e.chart = new QChart;
    e.chart->setObjectName(QStringLiteral("Serveurs_Graphique%1").arg(numero));
    e.hautTotal = new QLineSeries(e.chart);
    e.hautServeur = new QLineSeries(e.chart);
    e.total = new QAreaSeries(e.hautTotal);
    e.total->setObjectName(QStringLiteral("Series%11").arg(numero));
    e.total->setColor(kCouleurTotal);
    e.total->setBorderColor(kCouleurTotal.darker(140));
    e.serveur = new QAreaSeries(e.hautServeur);
    e.serveur->setObjectName(QStringLiteral("Series%12").arg(numero));
    e.serveur->setColor(kCouleurServeur);
    e.serveur->setBorderColor(kCouleurServeur.darker(140));
    e.chart->addSeries(e.total);
    e.chart->addSeries(e.serveur);
    e.axeX = new QValueAxis;
    e.axeX->setRange(0, 24);
    e.axeX->setTickCount(13);
    e.axeX->setLabelFormat(QStringLiteral("%.0fh"));
    e.axeY = new QValueAxis;
    graduerAxe(e.axeY, 10);
    e.axeY->setLabelFormat(QStringLiteral("%.0f"));
    e.chart->addAxis(e.axeX, Qt::AlignBottom);
    e.chart->addAxis(e.axeY, Qt::AlignLeft);
    for (QAreaSeries *s : {e.total, e.serveur}) {
        s->attachAxis(e.axeX);
        s->attachAxis(e.axeY);
    }
    e.chart->legend()->setAlignment(Qt::AlignBottom);
    e.chart->setBackgroundBrush(QBrush(FondParDefaut()));
    e.chart->setPlotAreaBackgroundVisible(false);
    e.serveur->setVisible(false);

    e.vue = new QChartView(e.chart);
    e.vue->setObjectName(QStringLiteral("Serveurs_Graphique%1Vue").arg(numero));
    e.vue->setRenderHint(QPainter::Antialiasing);
    e.pied = LabelInformation(QStringLiteral("Serveurs_Graphique%1Pied").arg(numero));
    e.pied->setAlignment(Qt::AlignCenter);
    e.update = m_legendes.Legende(Bouton(QStringLiteral("Serveurs_Graphique%1Update").arg(numero), {}), kTexteUpdate);
    e.save = m_legendes.Legende(Bouton(QStringLiteral("Serveurs_Graphique%1Save").arg(numero), {}), kTexteSave);
    connect(e.update, &QPushButton::clicked, this, [this, numero] { Serveurs_GraphiqueUpdateClick(numero); });
    connect(e.save, &QPushButton::clicked, this, [this, numero] { Serveurs_GraphiqueSaveClick(numero); });
}

QWidget *TPageCourbesAudience::construireGraphiques()
{
    auto *zone = new QWidget;
    Serveurs_GraphiqueActuel = caseNommee(m_legendes, QStringLiteral("Serveurs_GraphiqueActuel"), kTexteActuel);
    Serveurs_GraphiqueDate1 = dateNommee(QStringLiteral("Serveurs_GraphiqueDate1"));
    Serveurs_GraphiqueDate2 = dateNommee(QStringLiteral("Serveurs_GraphiqueDate2"));
    Serveurs_GraphiqueDateUp = Bouton(QStringLiteral("Serveurs_GraphiqueDateUp"), QStringLiteral("<"));
    m_legendes.Bulle(Serveurs_GraphiqueDateUp, kNomJourPrecedent);
    m_legendes.Nom(Serveurs_GraphiqueDateUp, kNomJourPrecedent);
    Serveurs_GraphiqueDateDown = Bouton(QStringLiteral("Serveurs_GraphiqueDateDown"), QStringLiteral(">"));
    m_legendes.Bulle(Serveurs_GraphiqueDateDown, kNomJourSuivant);
    m_legendes.Nom(Serveurs_GraphiqueDateDown, kNomJourSuivant);
    Serveurs_GraphiqueLies = caseNommee(m_legendes, QStringLiteral("Serveurs_GraphiqueLies"), kTexteLies);
    Serveurs_GraphiqueSwitch = caseNommee(m_legendes, QStringLiteral("Serveurs_GraphiqueSwitch"), kTexteSwitch);
    Serveurs_SelectionServeurGraphiques = new QComboBox;
    Serveurs_SelectionServeurGraphiques->setObjectName(QStringLiteral("Serveurs_SelectionServeurGraphiques"));
    // Without it the longest server name sets the page's least width.
    Serveurs_SelectionServeurGraphiques->setMinimumContentsLength(12);

    suivreCase(Serveurs_GraphiqueActuel, [this] { Serveurs_GraphiqueActuelClick(); });
    connect(Serveurs_GraphiqueDate1, &QDateEdit::dateChanged, this,
            [this] { Serveurs_GraphiqueDate1Change(kDepuisDate1); });
    connect(Serveurs_GraphiqueDate2, &QDateEdit::dateChanged, this,
            [this] { Serveurs_GraphiqueDate1Change(kDepuisDate2); });
    connect(Serveurs_GraphiqueDateUp, &QPushButton::clicked, this, [this] { Serveurs_GraphiqueDateUpClick(-1); });
    connect(Serveurs_GraphiqueDateDown, &QPushButton::clicked, this, [this] { Serveurs_GraphiqueDateUpClick(1); });
    suivreCase(Serveurs_GraphiqueLies, [this] { Serveurs_GraphiqueLiesClick(); });
    suivreCase(Serveurs_GraphiqueSwitch, [this] { Serveurs_GraphiqueSwitchChange(true); });
    connect(Serveurs_SelectionServeurGraphiques, &QComboBox::activated, this,
            &TPageCourbesAudience::Serveurs_SelectionServeurGraphiquesChange);

    // Two lines: on one, the bar is wider than a screen of 1024 pixels
    // (in Spanish by far). The dates first, then how the charts are shown.
    auto *dates = new QHBoxLayout;
    dates->addWidget(Serveurs_GraphiqueActuel);
    dates->addWidget(m_legendes.Etiquette(kTexteDate1, Serveurs_GraphiqueDate1));
    dates->addWidget(Serveurs_GraphiqueDate1);
    dates->addWidget(Serveurs_GraphiqueDateUp);
    dates->addWidget(Serveurs_GraphiqueDateDown);
    dates->addWidget(m_legendes.Etiquette(kTexteDate1 + 1, Serveurs_GraphiqueDate2));
    dates->addWidget(Serveurs_GraphiqueDate2);
    dates->addStretch(1);
    auto *affichage = new QHBoxLayout;
    affichage->addWidget(Serveurs_GraphiqueLies);
    affichage->addWidget(Serveurs_GraphiqueSwitch);
    affichage->addStretch(1);
    affichage->addWidget(m_legendes.Etiquette(kTexteServeur, Serveurs_SelectionServeurGraphiques));
    affichage->addWidget(Serveurs_SelectionServeurGraphiques);
    auto *barre = new QVBoxLayout;
    barre->addLayout(dates);
    barre->addLayout(affichage);

    Serveurs_GraphiqueSplitter = new QSplitter(Qt::Horizontal);
    Serveurs_GraphiqueSplitter->setObjectName(QStringLiteral("Serveurs_GraphiqueSplitter"));
    Serveurs_GraphiqueSplitter->setChildrenCollapsible(false);
    for (int numero : {1, 2}) {
        construireGraphique(numero);
        TGraphiqueEcran &e = m_ecrans[numero - 1];
        auto *panneau = new QWidget;
        panneau->setObjectName(QStringLiteral("Serveurs_GraphiquePanneau%1").arg(numero));
        auto *v = new QVBoxLayout(panneau);
        v->setContentsMargins(0, 0, 0, 0);
        v->addWidget(e.vue, 1);
        v->addWidget(e.pied);
        auto *boutons = new QHBoxLayout;
        boutons->addStretch(1);
        boutons->addWidget(e.update);
        boutons->addWidget(e.save);
        v->addLayout(boutons);
        Serveurs_GraphiqueSplitter->addWidget(panneau);
    }

    auto *v = new QVBoxLayout(zone);
    v->setContentsMargins(0, 0, 0, 0);
    v->addLayout(barre);
    v->addWidget(Serveurs_GraphiqueSplitter, 1);
    return zone;
}

QWidget *TPageCourbesAudience::construireStockage()
{
    auto *groupe = m_legendes.Legende(new QGroupBox, kTexteStockage);
    groupe->setObjectName(QStringLiteral("Serveurs_Stockage"));
    Serveurs_StockageLisse = caseNommee(m_legendes, QStringLiteral("Serveurs_StockageLisse"), kTexteLisse);
    Serveurs_StockageCourbeUnique = caseNommee(m_legendes, QStringLiteral("Serveurs_StockageCourbeUnique"),
                                               kTexteUnique);
    Serveurs_StockageRecord = caseNommee(m_legendes, QStringLiteral("Serveurs_StockageRecord"), kTexteRecord);
    Serveurs_StockageTailleX = tailleNommee(QStringLiteral("Serveurs_StockageTailleX"));
    Serveurs_StockageTailleY = tailleNommee(QStringLiteral("Serveurs_StockageTailleY"));
    Serveurs_StockageType = new QComboBox;
    Serveurs_StockageType->setObjectName(QStringLiteral("Serveurs_StockageType"));
    Serveurs_StockageType->addItems(TypesFichiersGraphique());
    Serveurs_StockageNom = EditionNommee(QStringLiteral("Serveurs_StockageNom"));
    Serveurs_StockageNom->setMaxLength(kLongueurNomGraphiqueMax);
    Serveurs_StockageNom->installEventFilter(
        new FiltreDoubleClic(Serveurs_StockageNom, [this] { Serveurs_StockageNomDblClick(); }));
    Serveurs_StockageExemple = LabelInformation(QStringLiteral("Serveurs_StockageExemple"));
    // A long name without spaces cannot wrap: it is cut at the edge of the
    // group instead of widening the page past the screen.
    Serveurs_StockageExemple->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    Serveurs_StockageFond = EditionNommee(QStringLiteral("Serveurs_StockageFond"));
    Serveurs_StockageFondSelection = Bouton(QStringLiteral("Serveurs_StockageFondSelection"), QStringLiteral("..."));
    m_legendes.Bulle(Serveurs_StockageFondSelection, kNomFondSelection);
    m_legendes.Nom(Serveurs_StockageFondSelection, kNomFondSelection);
    Serveurs_StockageTransparent = caseNommee(m_legendes, QStringLiteral("Serveurs_StockageTransparent"),
                                              kTexteTransparent);
    Serveurs_StockageURL = EditionNommee(QStringLiteral("Serveurs_StockageURL"));
    Serveurs_StockageURL->setMaxLength(kLongueurURLGraphiqueMax);
    Serveurs_StockageURLTest = m_legendes.Legende(Bouton(QStringLiteral("Serveurs_StockageURLTest"), {}), kTexteTester);
    m_legendes.Nom(Serveurs_StockageURLTest, kNomTestURL);
    Serveurs_StockageURLPHP = m_legendes.Legende(Bouton(QStringLiteral("Serveurs_StockageURLPHP"), {}), kTextePHP);
    m_legendes.Nom(Serveurs_StockageURLPHP, kNomPHP);
    Serveurs_StockageURLForcerMAJ = m_legendes.Legende(Bouton(QStringLiteral("Serveurs_StockageURLForcerMAJ"), {}),
                                                       kTexteForcer);
    Serveurs_StockageURLIntervalle = new QSpinBox;
    Serveurs_StockageURLIntervalle->setObjectName(QStringLiteral("Serveurs_StockageURLIntervalle"));
    Serveurs_StockageURLIntervalle->setRange(1, 24);

    suivreCase(Serveurs_StockageLisse, [this] { Serveurs_StockageLisseClick(); });
    suivreCase(Serveurs_StockageCourbeUnique, [this] { Serveurs_StockageLisseClick(); });
    suivreCase(Serveurs_StockageRecord, [this] { Serveurs_StockageRecordClick(); });
    for (QSpinBox *s : {Serveurs_StockageTailleX, Serveurs_StockageTailleY, Serveurs_StockageURLIntervalle})
        connect(s, &QSpinBox::valueChanged, this, [this] {
            if (m_chargement)
                return;
            m_reglages.Graphiques.TailleX = TailleGraphiqueValide(Serveurs_StockageTailleX->value());
            m_reglages.Graphiques.TailleY = TailleGraphiqueValide(Serveurs_StockageTailleY->value());
            m_reglages.Graphiques.URLIntervalle = Serveurs_StockageURLIntervalle->value();
            emit reglagesChanges();
        });
    connect(Serveurs_StockageType, &QComboBox::activated, this, &TPageCourbesAudience::Serveurs_StockageTypeSelect);
    connect(Serveurs_StockageNom, &QLineEdit::textEdited, this, &TPageCourbesAudience::Serveurs_StockageNomChange);
    connect(Serveurs_StockageFond, &QLineEdit::textEdited, this, [this](const QString &texte) {
        m_reglages.Graphiques.Fond = texte;
        emit reglagesChanges();
    });
    connect(Serveurs_StockageFondSelection, &QPushButton::clicked, this,
            &TPageCourbesAudience::Serveurs_StockageFondSelectionClick);
    suivreCase(Serveurs_StockageTransparent, [this] {
        m_reglages.Graphiques.Transparent = Serveurs_StockageTransparent->isChecked();
        emit reglagesChanges();
    });
    connect(Serveurs_StockageURL, &QLineEdit::textEdited, this, &TPageCourbesAudience::Serveurs_StockageURLChange);
    connect(Serveurs_StockageURLPHP, &QPushButton::clicked, this, &TPageCourbesAudience::Serveurs_StockageURLPHPClick);
    connect(Serveurs_StockageURLForcerMAJ, &QPushButton::clicked, this,
            [this] { m_graphiques.EnvoyerGraphiquesWeb(); });

    auto *g = new QGridLayout(groupe);
    auto *cases = new QHBoxLayout;
    cases->addWidget(Serveurs_StockageLisse);
    cases->addWidget(Serveurs_StockageCourbeUnique);
    cases->addWidget(Serveurs_StockageRecord);
    cases->addStretch(1);
    g->addLayout(cases, 0, 0, 1, 4);
    g->addWidget(m_legendes.Etiquette(kTexteTailleX, Serveurs_StockageTailleX), 1, 0);
    g->addWidget(Serveurs_StockageTailleX, 1, 1);
    g->addWidget(m_legendes.Etiquette(kTexteTailleY, Serveurs_StockageTailleY), 1, 2);
    g->addWidget(Serveurs_StockageTailleY, 1, 3);
    g->addWidget(m_legendes.Etiquette(kTexteType, Serveurs_StockageType), 2, 0);
    g->addWidget(Serveurs_StockageType, 2, 1);
    g->addWidget(Serveurs_StockageTransparent, 2, 2, 1, 2);
    g->addWidget(m_legendes.Etiquette(kTexteNom, Serveurs_StockageNom), 3, 0);
    g->addWidget(Serveurs_StockageNom, 3, 1, 1, 3);
    g->addWidget(Serveurs_StockageExemple, 4, 1, 1, 3);
    g->addWidget(m_legendes.Etiquette(kTexteFond, Serveurs_StockageFond), 5, 0);
    auto *fond = new QHBoxLayout;
    fond->addWidget(Serveurs_StockageFond, 1);
    fond->addWidget(Serveurs_StockageFondSelection);
    g->addLayout(fond, 5, 1, 1, 3);
    g->addWidget(m_legendes.Etiquette(kTexteURL, Serveurs_StockageURL), 6, 0);
    auto *url = new QHBoxLayout;
    url->addWidget(Serveurs_StockageURL, 1);
    url->addWidget(Serveurs_StockageURLTest);
    url->addWidget(Serveurs_StockageURLPHP);
    g->addLayout(url, 6, 1, 1, 3);
    g->addWidget(m_legendes.Etiquette(kTexteIntervalle, Serveurs_StockageURLIntervalle), 7, 0, 1, 2);
    g->addWidget(Serveurs_StockageURLIntervalle, 7, 2);
    g->addWidget(Serveurs_StockageURLForcerMAJ, 7, 3);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    return groupe;
}

QWidget *TPageCourbesAudience::construireArchivage()
{
    auto *groupe = m_legendes.Legende(new QGroupBox, kTexteArchivage);
    groupe->setObjectName(QStringLiteral("Serveurs_Archivage"));
    Serveurs_ArchivesDebut = dateNommee(QStringLiteral("Serveurs_ArchivesDebut"));
    Serveurs_ArchivesFin = dateNommee(QStringLiteral("Serveurs_ArchivesFin"));
    auto *etiquetteDebut = m_legendes.Etiquette(kTexteDebut, Serveurs_ArchivesDebut);
    auto *etiquetteFin = m_legendes.Etiquette(kTexteFin, Serveurs_ArchivesFin);
    m_modeleDossiers = new QFileSystemModel(this);
    m_modeleDossiers->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_modeleDossiers->setRootPath(QDir::rootPath());
    Serveurs_ArchivesRepertoire = new QTreeView;
    Serveurs_ArchivesRepertoire->setObjectName(QStringLiteral("Serveurs_ArchivesRepertoire"));
    m_legendes.Nom(Serveurs_ArchivesRepertoire, kNomRepertoire);
    Serveurs_ArchivesRepertoire->setModel(m_modeleDossiers);
    Serveurs_ArchivesRepertoire->setHeaderHidden(true);
    for (int colonne = 1; colonne < m_modeleDossiers->columnCount(); ++colonne)
        Serveurs_ArchivesRepertoire->hideColumn(colonne);
    // Its caption follows the archive's state (appliquerTextes).
    Serveurs_BaseArchiver = Bouton(QStringLiteral("Serveurs_BaseArchiver"), {});
    Serveurs_ArchivesOuvrir = m_legendes.Legende(Bouton(QStringLiteral("Serveurs_ArchivesOuvrir"), {}), kTexteOuvrir);
    Serveurs_ArchivesProgression = new QProgressBar;
    Serveurs_ArchivesProgression->setObjectName(QStringLiteral("Serveurs_ArchivesProgression"));
    m_legendes.Nom(Serveurs_ArchivesProgression, kNomProgression);
    Serveurs_ArchivesProgression->setVisible(false);
    m_controlesArchives = {Serveurs_ArchivesDebut, Serveurs_ArchivesFin, etiquetteDebut, etiquetteFin,
                           Serveurs_ArchivesRepertoire};

    connect(Serveurs_ArchivesDebut, &QDateEdit::dateChanged, this, [this] { Serveurs_ArchivesDebutChange(true); });
    connect(Serveurs_ArchivesFin, &QDateEdit::dateChanged, this, [this] { Serveurs_ArchivesDebutChange(false); });
    connect(Serveurs_ArchivesRepertoire->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TPageCourbesAudience::Serveurs_ArchivesRepertoireChange);
    connect(Serveurs_BaseArchiver, &QPushButton::clicked, this, &TPageCourbesAudience::Serveurs_BaseArchiverClick);
    connect(Serveurs_ArchivesOuvrir, &QPushButton::clicked, this, &TPageCourbesAudience::Serveurs_ArchivesOuvrirClick);

    auto *g = new QGridLayout(groupe);
    g->addWidget(etiquetteDebut, 0, 0);
    g->addWidget(Serveurs_ArchivesDebut, 0, 1);
    g->addWidget(etiquetteFin, 0, 2);
    g->addWidget(Serveurs_ArchivesFin, 0, 3);
    g->addWidget(Serveurs_ArchivesRepertoire, 1, 0, 1, 4);
    g->addWidget(Serveurs_ArchivesProgression, 2, 0, 1, 2);
    auto *boutons = new QHBoxLayout;
    boutons->addStretch(1);
    boutons->addWidget(Serveurs_ArchivesOuvrir);
    boutons->addWidget(Serveurs_BaseArchiver);
    g->addLayout(boutons, 2, 2, 1, 2);
    Serveurs_ArchivesRepertoireChange();
    return groupe;
}

// --- Settings ------------------------------------------------------------------------------

void TPageCourbesAudience::ActualiserServeursGraphiques()
{
    QComboBox *liste = Serveurs_SelectionServeurGraphiques;
    const int choix = std::max(0, m_reglages.Graphiques.Serveur);
    const QSignalBlocker bloque(liste);
    liste->clear();
    liste->addItem(Texte(kTexteTousServeurs));
    for (const TServeur &s : m_listes.Serveurs.elements)
        liste->addItem(s.NomServeur());
    liste->setCurrentIndex(choix < liste->count() ? choix : 0);
    m_reglages.Graphiques.Serveur = liste->currentIndex();
}

void TPageCourbesAudience::ChargerReglages()
{
    m_chargement = true;
    TReglagesGraphiques &g = m_reglages.Graphiques;
    const qint64 aujourdhui = maintenant();
    Serveurs_GraphiqueDate1->setDate(dateUnix(g.Date1 >= 0 ? g.Date1 : aujourdhui));
    Serveurs_GraphiqueDate2->setDate(dateUnix(g.Date2 >= 0 ? g.Date2 : aujourdhui));
    Serveurs_GraphiqueActuel->setChecked(g.Actuel);
    Serveurs_GraphiqueSwitch->setChecked(g.DeuxGraphiques);
    Serveurs_GraphiqueLies->setChecked(g.Lies);
    Serveurs_GraphiqueDate2->setEnabled(!g.Lies);
    m_ecartLies = int(Serveurs_GraphiqueDate1->date().daysTo(Serveurs_GraphiqueDate2->date()));
    Serveurs_StockageLisse->setChecked(g.Lisse);
    Serveurs_StockageCourbeUnique->setChecked(g.Unique);
    Serveurs_StockageRecord->setChecked(g.Record);
    Serveurs_StockageTailleX->setValue(TailleGraphiqueValide(g.TailleX));
    Serveurs_StockageTailleY->setValue(TailleGraphiqueValide(g.TailleY));
    Serveurs_StockageType->setCurrentIndex(std::clamp(g.Type, 0, int(TypesFichiersGraphique().size()) - 1));
    Serveurs_StockageNom->setText(g.Nom);
    Serveurs_StockageNom->setToolTip(ModeleNomGraphique());
    Serveurs_StockageFond->setText(g.Fond);
    Serveurs_StockageTransparent->setChecked(g.Transparent);
    Serveurs_StockageURL->setText(g.URL);
    Serveurs_StockageURLIntervalle->setValue(g.URLIntervalle);
    Serveurs_ArchivesDebut->setDate(dateUnix(g.ArchivesDebut >= 0 ? g.ArchivesDebut : aujourdhui));
    Serveurs_ArchivesFin->setDate(dateUnix(g.ArchivesFin >= 0 ? g.ArchivesFin : aujourdhui));
    ActualiserServeursGraphiques();
    m_chargement = false;
    appliquerSwitch();
    Serveurs_StockageRecordClick();
    Serveurs_StockageTypeSelect();
    Serveurs_StockageURLChange();
}

// --- The screen charts ---------------------------------------------------------------------

int TPageCourbesAudience::indexServeurChoisi() const
{
    return Serveurs_SelectionServeurGraphiques->currentIndex() - 1;
}

QString TPageCourbesAudience::nomServeurChoisi() const
{
    const TServeur *s = m_graphiques.ServeurIndex(indexServeurChoisi());
    return s ? s->NomServeur() : QString();
}

void TPageCourbesAudience::ActualiserGraphiques(bool graphique1, bool graphique2)
{
    const bool demandes[2] = {graphique1, graphique2};
    const bool deux = Serveurs_GraphiqueSwitch->isChecked();
    for (int i = 0; i < 2; ++i) {
        if (demandes[i])
            continue;
        TGraphiqueEcran &e = m_ecrans[i];
        const qint64 jour = jourDate(i == 0 ? Serveurs_GraphiqueDate1 : Serveurs_GraphiqueDate2);
        // The chart's title is rich text: the language's texts go in
        // escaped, the line break as a tag.
        e.chart->setTitle(TitreGraphique(jour).toHtmlEscaped().replace(u'\r', QStringLiteral("<br>")));
        if (indexServeurChoisi() >= 0)
            e.serveur->setName(nomServeurChoisi());
    }
    if (!graphique1 || !graphique2) {
        int maximum = m_ecrans[0].maximum;
        if (deux)
            maximum = std::max(maximum, m_ecrans[1].maximum);
        const double axe = ArrondirEchelle(maximum);
        graduerAxe(m_ecrans[0].axeY, axe);
        if (deux)
            graduerAxe(m_ecrans[1].axeY, axe);
    }
    if (!HorlogeActive || !HorlogeActive())
        return;
    for (int i = 0; i < 2; ++i)
        if (demandes[i])
            demanderGraphique(i + 1);
    if (graphique1 || graphique2) {
        HorlogeProgrammationGraphique.start();
        HorlogeProgrammationGraphiqueTimer();
    }
}

void TPageCourbesAudience::demanderGraphique(int numero)
{
    const qint64 jour = jourDate(numero == 1 ? Serveurs_GraphiqueDate1 : Serveurs_GraphiqueDate2);
    TInfosGraphiquesMini &infos = m_infos[numero - 1];
    infos = {};
    infos.PremierJour = jour;
    infos.Fin = jour + 86399;
    infos.Serveur = indexServeurChoisi();
    infos.CourbeLissee = Serveurs_StockageLisse->isChecked();
    infos.CourbeUnique = Serveurs_StockageCourbeUnique->isChecked();
}

void TPageCourbesAudience::HorlogeProgrammationGraphiqueTimer()
{
    for (int numero : {1, 2})
        if (m_infos[numero - 1].PremierJour >= 0 && !m_graphiques.GraphiqueOccupe(numero))
            LancerCalculGraphique(numero);
}

void TPageCourbesAudience::LancerCalculGraphique(int numero)
{
    TGraphiqueEcran &e = m_ecrans[numero - 1];
    e.update->setEnabled(false);
    e.save->setEnabled(false);
    if (!m_graphiques.LancerGraphique(numero, m_infos[numero - 1])) {
        e.update->setEnabled(true);
        e.save->setEnabled(true);
    }
    m_infos[numero - 1].PremierJour = -1;
    if (m_infos[0].PremierJour < 0 && m_infos[1].PremierJour < 0)
        HorlogeProgrammationGraphique.stop();
}

void TPageCourbesAudience::dessiner(int numero, qint64 jour, const TCourbesJour &courbes)
{
    TGraphiqueEcran &e = m_ecrans[numero - 1];
    e.jour = jour;
    auto points = [](const TValeursCourbe &valeurs) {
        QList<QPointF> liste;
        liste.reserve(kMinutesCourbe);
        for (int i = 0; i < kMinutesCourbe; ++i)
            liste.append(QPointF(i / 60.0, valeurs[i]));
        return liste;
    };
    e.hautTotal->replace(courbes.AvecTotal ? points(courbes.Total.Valeurs) : QList<QPointF>());
    e.hautServeur->replace(courbes.AvecServeur ? points(courbes.Serveur.Valeurs) : QList<QPointF>());
    e.total->setVisible(courbes.AvecTotal);
    e.serveur->setVisible(courbes.AvecServeur);
    for (QLegendMarker *m : e.chart->legend()->markers())
        m->setVisible(m->series()->isVisible());
    e.maximum = 0;
    if (courbes.AvecTotal)
        e.maximum = std::max(e.maximum, MaximumCourbe(courbes.Total.Valeurs));
    if (courbes.AvecServeur)
        e.maximum = std::max(e.maximum, MaximumCourbe(courbes.Serveur.Valeurs));
    e.pied->setText(LignesPied(courbes, nomServeurChoisi()).join(u'\n'));
    ActualiserGraphiques(false, false);
}

void TPageCourbesAudience::finGraphique(int mode, bool arrete, bool erreurEnregistrement)
{
    if (mode == kModeGraphique1 || mode == kModeGraphique2) {
        m_ecrans[mode - 1].update->setEnabled(true);
        m_ecrans[mode - 1].save->setEnabled(true);
    } else if (mode == kModeArchive) {
        activerArchivage(false);
        if (erreurEnregistrement)
            erreur(window(), QLatin1Char('\n') + TexteEnLignes(Texte(kTexteErreur)));
        else if (!arrete)
            information(window(), QLatin1Char('\n') + TexteEnLignes(Texte(kTexteTermine)));
    }
}

void TPageCourbesAudience::Serveurs_GraphiqueActuelClick()
{
    m_reglages.Graphiques.Actuel = Serveurs_GraphiqueActuel->isChecked();
    emit reglagesChanges();
    if (!Serveurs_GraphiqueActuel->isChecked())
        return;
    const QDate aujourdhui = dateUnix(maintenant());
    if (Serveurs_GraphiqueDate1->date() != aujourdhui) {
        const QSignalBlocker bloque(Serveurs_GraphiqueDate1);
        Serveurs_GraphiqueDate1->setDate(aujourdhui);
    }
    Serveurs_GraphiqueDate1Change(kDepuisProgramme);
}

void TPageCourbesAudience::Serveurs_GraphiqueDate1Change(int source)
{
    if (m_chargement)
        return;
    if (Serveurs_GraphiqueDate1->date() != dateUnix(maintenant()) && Serveurs_GraphiqueActuel->isChecked()) {
        const QSignalBlocker bloque(Serveurs_GraphiqueActuel);
        Serveurs_GraphiqueActuel->setChecked(false);
        m_reglages.Graphiques.Actuel = false;
    }
    const bool lies = Serveurs_GraphiqueLies->isChecked();
    if (lies && source != kDepuisDate2) {
        const QSignalBlocker bloque(Serveurs_GraphiqueDate2);
        Serveurs_GraphiqueDate2->setDate(Serveurs_GraphiqueDate1->date().addDays(m_ecartLies));
    }
    m_reglages.Graphiques.Date1 = jourDate(Serveurs_GraphiqueDate1);
    m_reglages.Graphiques.Date2 = jourDate(Serveurs_GraphiqueDate2);
    emit reglagesChanges();
    const bool deux = Serveurs_GraphiqueSwitch->isChecked();
    const bool graphique1 = source == kDepuisDate1 || source == kDepuisProgramme;
    const bool graphique2 = deux
        && (source == kDepuisDate2 || source == kDepuisProgramme || (source == kDepuisDate1 && lies));
    ActualiserGraphiques(graphique1, graphique2);
}

void TPageCourbesAudience::Serveurs_GraphiqueDateUpClick(int pas)
{
    {
        const QSignalBlocker b1(Serveurs_GraphiqueDate1);
        const QSignalBlocker b2(Serveurs_GraphiqueDate2);
        Serveurs_GraphiqueDate1->setDate(Serveurs_GraphiqueDate1->date().addDays(pas));
        Serveurs_GraphiqueDate2->setDate(Serveurs_GraphiqueDate2->date().addDays(pas));
    }
    Serveurs_GraphiqueDate1Change(kDepuisProgramme);
}

void TPageCourbesAudience::Serveurs_GraphiqueLiesClick()
{
    const bool lies = Serveurs_GraphiqueLies->isChecked();
    if (lies)
        m_ecartLies = int(Serveurs_GraphiqueDate1->date().daysTo(Serveurs_GraphiqueDate2->date()));
    Serveurs_GraphiqueDate2->setEnabled(!lies);
    m_reglages.Graphiques.Lies = lies;
    emit reglagesChanges();
}

void TPageCourbesAudience::suivreCase(QCheckBox *boite, std::function<void()> gestionnaire)
{
    connect(boite, &QCheckBox::toggled, this, [this, gestionnaire = std::move(gestionnaire)] {
        if (!m_chargement)
            gestionnaire();
    });
}

void TPageCourbesAudience::appliquerSwitch()
{
    const bool deux = Serveurs_GraphiqueSwitch->isChecked();
    QWidget *panneau2 = Serveurs_GraphiqueSplitter->widget(1);
    panneau2->setVisible(deux);
    Serveurs_GraphiqueDateUp->setEnabled(deux);
    Serveurs_GraphiqueDateDown->setEnabled(deux);
    if (QSplitterHandle *poignee = Serveurs_GraphiqueSplitter->handle(1))
        poignee->setEnabled(deux);
    if (deux) {
        const int moitie = std::max(1, Serveurs_GraphiqueSplitter->width() / 2);
        Serveurs_GraphiqueSplitter->setSizes({moitie, moitie});
    }
}

void TPageCourbesAudience::Serveurs_GraphiqueSwitchChange(bool parUtilisateur)
{
    m_reglages.Graphiques.DeuxGraphiques = Serveurs_GraphiqueSwitch->isChecked();
    emit reglagesChanges();
    appliquerSwitch();
    ActualiserGraphiques(false, parUtilisateur && Serveurs_GraphiqueSwitch->isChecked());
}

void TPageCourbesAudience::Serveurs_SelectionServeurGraphiquesChange()
{
    m_reglages.Graphiques.Serveur = Serveurs_SelectionServeurGraphiques->currentIndex();
    emit reglagesChanges();
    ActualiserGraphiques(true, Serveurs_GraphiqueSwitch->isChecked());
}

void TPageCourbesAudience::Serveurs_GraphiqueUpdateClick(int numero)
{
    ActualiserGraphiques(numero == 1, numero == 2);
}

void TPageCourbesAudience::Serveurs_GraphiqueSaveClick(int numero)
{
    const TGraphiqueEcran &e = m_ecrans[numero - 1];
    const TReglagesGraphiques &g = m_reglages.Graphiques;
    const qint64 jour = e.jour >= 0 ? e.jour
                                    : jourDate(numero == 1 ? Serveurs_GraphiqueDate1 : Serveurs_GraphiqueDate2);
    const QString type = TypesFichiersGraphique().value(g.Type, TypesFichiersGraphique().first());
    QString filtre = QStringLiteral("%1 (*.%2)").arg(type, type.toLower());
    const QString nom = NomFichierDepuisModele(g.Nom, false, type.toLower(), DateHeureDepuisUnixLocale(jour));
    const QString chemin = choixFichier(window(), g.Repertoire, nom, filtre);
    if (chemin.isEmpty())
        return;
    const QString typeFiltre = filtre.section(u' ', 0, 0).toUpper();
    const TCibleGraphique cible = CibleGraphique(chemin,
                                                 TypesFichiersGraphique().contains(typeFiltre) ? typeFiltre : type);
    m_reglages.Graphiques.Repertoire = QFileInfo(cible.Chemin).absolutePath();
    emit reglagesChanges();

    // The copy of the chart as it is on screen: its curves, its names and
    // its left axis.
    TContenuGraphique contenu;
    contenu.Titre = TitreGraphique(jour);
    contenu.AfficherTotal = e.total->isVisible();
    contenu.AfficherServeur = e.serveur->isVisible();
    contenu.NomServeur = e.serveur->name();
    contenu.AfficherPied = g.Record;
    contenu.Pied = e.pied->text().split(u'\n');
    contenu.MaximumGauche = e.axeY->max();
    const QList<QPointF> total = e.hautTotal->points();
    const QList<QPointF> serveur = e.hautServeur->points();
    for (int i = 0; i < kMinutesCourbe; ++i) {
        contenu.Total[i] = i < total.size() ? int(total.at(i).y()) : 0;
        contenu.Serveur[i] = i < serveur.size() ? int(serveur.at(i).y()) : 0;
    }
    if (!ExporterGraphique(jour, contenu, cible.Chemin, g.TailleY, g.TailleX, g.Transparent, g.Fond, cible.Type))
        erreur(window(), QLatin1Char('\n') + TexteEnLignes(Texte(kTexteErreur)));
}

void TPageCourbesAudience::Serveurs_StockageLisseClick()
{
    m_reglages.Graphiques.Lisse = Serveurs_StockageLisse->isChecked();
    m_reglages.Graphiques.Unique = Serveurs_StockageCourbeUnique->isChecked();
    emit reglagesChanges();
    ActualiserGraphiques(true, Serveurs_GraphiqueSwitch->isChecked());
}

void TPageCourbesAudience::Serveurs_StockageRecordClick()
{
    const bool record = Serveurs_StockageRecord->isChecked();
    for (TGraphiqueEcran &e : m_ecrans)
        e.pied->setVisible(record);
    if (!m_chargement && m_reglages.Graphiques.Record != record) {
        m_reglages.Graphiques.Record = record;
        emit reglagesChanges();
    }
}

// --- The storage group ---------------------------------------------------------------------

void TPageCourbesAudience::Serveurs_StockageNomChange()
{
    m_reglages.Graphiques.Nom = Serveurs_StockageNom->text();
    const QString type = TypesFichiersGraphique().value(Serveurs_StockageType->currentIndex());
    const QString exemple = NomFichierDepuisModele(Serveurs_StockageNom->text(), false, type.toLower(),
                                                   DateHeureDepuisUnixLocale(maintenant()));
    Serveurs_StockageExemple->setText(u' ' + QString(exemple).replace(u'&', QStringLiteral("&&")) + u' ');
    if (!m_chargement)
        emit reglagesChanges();
}

void TPageCourbesAudience::Serveurs_StockageNomDblClick()
{
    Serveurs_StockageNom->setText(ModeleNomGraphique());
    Serveurs_StockageNomChange();
}

void TPageCourbesAudience::Serveurs_StockageTypeSelect()
{
    const int type = Serveurs_StockageType->currentIndex();
    const bool image = type != kTypeCsv;
    for (QWidget *w :
         std::initializer_list<QWidget *>{Serveurs_StockageTailleX, Serveurs_StockageTailleY, Serveurs_StockageFond,
                                          Serveurs_StockageFondSelection, Serveurs_StockageTransparent})
        w->setEnabled(image);
    if (!m_chargement)
        m_reglages.Graphiques.Type = type;
    Serveurs_StockageNomChange();
}

void TPageCourbesAudience::Serveurs_StockageFondSelectionClick()
{
    const QString dossier = QFileInfo(Serveurs_StockageFond->text().trimmed()).absolutePath();
    const QString fichier = QFileDialog::getOpenFileName(
        window(), QString(), dossier, Texte(kTexteImages) + QStringLiteral(" (*.gif *.png *.jpg *.jpeg *.bmp)"));
    Serveurs_StockageFond->setText(fichier);
    m_reglages.Graphiques.Fond = fichier;
    emit reglagesChanges();
}

void TPageCourbesAudience::Serveurs_StockageURLChange()
{
    Serveurs_StockageURLTest->setEnabled(!Serveurs_StockageURL->text().trimmed().isEmpty());
    if (m_chargement)
        return;
    m_reglages.Graphiques.URL = Serveurs_StockageURL->text();
    emit reglagesChanges();
}

void TPageCourbesAudience::Serveurs_StockageURLPHPClick()
{
    emit afficherScript(kRessourceScript, {}, {}, kNomScript, Serveurs_StockageURL->text().trimmed(), {}, {});
}

// --- The archive ---------------------------------------------------------------------------

void TPageCourbesAudience::Serveurs_ArchivesDebutChange(bool debut)
{
    if (m_chargement)
        return;
    if (Serveurs_ArchivesDebut->date() > Serveurs_ArchivesFin->date()) {
        QDateEdit *autre = debut ? Serveurs_ArchivesFin : Serveurs_ArchivesDebut;
        const QSignalBlocker bloque(autre);
        autre->setDate(debut ? Serveurs_ArchivesDebut->date() : Serveurs_ArchivesFin->date());
    }
    m_reglages.Graphiques.ArchivesDebut = jourDate(Serveurs_ArchivesDebut);
    m_reglages.Graphiques.ArchivesFin = jourDate(Serveurs_ArchivesFin);
    emit reglagesChanges();
}

QString TPageCourbesAudience::dossierArchives() const
{
    const QModelIndex courant = Serveurs_ArchivesRepertoire->currentIndex();
    return courant.isValid() ? m_modeleDossiers->filePath(courant) : QString();
}

void TPageCourbesAudience::choisirDossierArchives(const QString &dossier)
{
    const QModelIndex index = m_modeleDossiers->index(dossier);
    Serveurs_ArchivesRepertoire->setCurrentIndex(index);
    Serveurs_ArchivesRepertoire->scrollTo(index);
}

void TPageCourbesAudience::Serveurs_ArchivesRepertoireChange()
{
    if (m_graphiques.GraphiqueOccupe(kModeArchive))
        return;
    const QString dossier = dossierArchives();
    const bool existe = !dossier.isEmpty() && QFileInfo(dossier).isDir();
    Serveurs_BaseArchiver->setEnabled(existe);
    Serveurs_ArchivesOuvrir->setEnabled(existe);
}

void TPageCourbesAudience::Serveurs_ArchivesOuvrirClick()
{
    OuvrirDansNavigateur(QUrl::fromLocalFile(dossierArchives()));
}

void TPageCourbesAudience::activerArchivage(bool enCours)
{
    m_archivageEnCours = enCours;
    Serveurs_BaseArchiver->setText(Texte(enCours ? kTexteAnnuler : kTexteArchiver));
    Serveurs_ArchivesProgression->setVisible(enCours);
    for (QWidget *w : std::as_const(m_controlesArchives))
        w->setEnabled(!enCours);
    if (!enCours)
        Serveurs_ArchivesRepertoireChange();
}

void TPageCourbesAudience::Serveurs_BaseArchiverStopClick()
{
    if (m_graphiques.ThreadsGraphique[kModeArchive])
        m_graphiques.ThreadsGraphique[kModeArchive]->Terminer();
}

void TPageCourbesAudience::Serveurs_BaseArchiverClick()
{
    // The button's own state decides: the worker of an archive just ended
    // may still hold its slot for a moment, and a click on "&Archiver" then
    // must start the next one, not cancel the one that is over.
    if (m_archivageEnCours) {
        Serveurs_BaseArchiverStopClick();
        return;
    }
    const TReglagesGraphiques &g = m_reglages.Graphiques;
    const qint64 debut = jourDate(Serveurs_ArchivesDebut);
    const qint64 fin = jourDate(Serveurs_ArchivesFin) + 86399;
    const QString type = TypesFichiersGraphique().value(Serveurs_StockageType->currentIndex());
    const int indexServeur = indexServeurChoisi();
    const TServeur *serveur = m_graphiques.ServeurIndex(indexServeur);
    const bool filtre = serveur && type != QLatin1String("CSV");

    bool donnees = false;
    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            QString sql = QStringLiteral("SELECT * FROM statistiques WHERE date>=? AND date<=?");
            if (filtre)
                sql += QStringLiteral(" AND serveur_id=?");
            Requete probe(sql + QStringLiteral(" LIMIT 1"));
            probe.lier(1, debut).lier(2, fin);
            if (filtre)
                probe.lier(3, serveur->Id);
            donnees = probe.suivante();
        } catch (const ErreurBase &) {
            donnees = false;
        }
        QGuiApplication::restoreOverrideCursor();
    }
    if (!donnees) {
        information(window(), QLatin1Char('\n') + TexteEnLignes(Texte(kTexteAucuneDonnee)));
        return;
    }
    QString question = Texte(kTexteSauvegarder);
    question.replace(QStringLiteral("%s"), type)
        .replace(u'§', FormaterDate(QStringLiteral("(hh:nn)"), false, false, DateHeureDepuisUnixLocale(debut)))
        .replace(u'$', FormaterDate(QStringLiteral("(hh:nn)"), false, false, DateHeureDepuisUnixLocale(fin)));
    if (filtre)
        question += QStringLiteral("\n\n") + Texte(kTexteUniquementServeur).replace(u'%', serveur->NomServeur());
    if (!confirmation(window(), TexteEnLignes(question)))
        return;
    const QString dossier = dossierArchives();
    if (dossier.isEmpty() || !QFileInfo(dossier).isDir())
        return;

    TInfosGraphiquesMini infos;
    infos.PremierJour = debut;
    infos.Fin = fin;
    infos.Serveur = indexServeur;
    infos.Dossier = dossier;
    infos.NomFichier = g.Nom;
    infos.TypeFichier = type;
    infos.CourbeLissee = g.Lisse;
    infos.CourbeUnique = g.Unique;
    infos.Largeur = g.TailleX;
    infos.Hauteur = g.TailleY;
    Serveurs_ArchivesProgression->setRange(0, int((DebutJour(fin) - debut) / 86400) + 1);
    Serveurs_ArchivesProgression->setValue(0);
    activerArchivage(true);
    if (!m_graphiques.LancerGraphique(kModeArchive, infos)) {
        activerArchivage(false);
        erreur(window(), QLatin1Char('\n') + TexteEnLignes(Texte(kTexteErreur)));
    }
}

} // namespace ondi
