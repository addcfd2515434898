// The curves page's controls as it builds them: the two charts with their
// day choice, the storage group and the archive group.
#include "audience/ui/curves_page.h"

#include <functional>

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QEvent>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>
#include <QValueAxis>

#include "audience/graph_files.h"
#include "audience/ui/curves_page_parts.h"
#include "foundation/ui/caption_table.h"
#include "foundation/ui/date_pickers.h"
#include "foundation/ui/page_widgets.h"

namespace ondi {

namespace {

// The captions.
constexpr int kTexteActuel = 212;
// The values are keys that the building code hands to m_legendes, not positions on the page.
// Controls may therefore move freely, but a changed value shows another text.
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
// This key and the next few lie outside the run above, so a caption's number cannot be worked out
// from its neighbour's. The second date label is the exception: it is fetched as kTexteDate1 + 1.
constexpr int kTexteType = 200;
constexpr int kTexteNom = 700;
constexpr int kTexteTester = 705;
constexpr int kTextePHP = 708;
constexpr int kTexteTransparent = 721;
constexpr int kTexteArchivage = 722;
constexpr int kTexteOuvrir = 725;
constexpr int kTexteDebut = 173;
constexpr int kTexteFin = 174;
// Names for the screen reader only; the day buttons and the picture
// button show them as hints too, as their captions are mere signs.
constexpr int kNomJourPrecedent = 726;
constexpr int kNomJourSuivant = 727;
constexpr int kNomFondSelection = 728;
// The test and PHP buttons have two keys each, one for the short caption on the button and one for
// the name given to screen readers.
constexpr int kNomTestURL = 729;
constexpr int kNomPHP = 730;
constexpr int kNomRepertoire = 731;
constexpr int kNomProgression = 732;

// A box named by its caption for screen readers too.
QCheckBox *caseNommee(TLegendes &legendes, const QString &nom, int numero)
{
    // Made without a parent, like the other controls here: the layout that later takes it in gives
    // it its owner. A box built here and never laid out would stay unowned.
    auto *c = new QCheckBox;
    c->setObjectName(nom);
    legendes.Legende(c, numero);
    legendes.Nom(c, numero);
    return c;
}

// Shared by the two chart dates and both ends of the archive range, so that the four edits open a
// calendar and show dates in the same format.
QDateEdit *dateNommee(const QString &nom)
{
    auto *d = new QDateEdit;
    d->setObjectName(nom);
    d->setCalendarPopup(true);
    FormaterSelecteurDate(d);
    return d;
}

// Used for the width and the height alike, so both obey the same limits. The step of 10 concerns
// only the arrows and the wheel: from 640 one press gives 650, while 645 can still be typed if it
// lies within the range.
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
    // The parent owns the filter. It is the watched edit itself, so the filter lives as long as
    // the edit and needs no removal.
    FiltreDoubleClic(QObject *parent, std::function<void()> action)
        : QObject(parent)
        , m_action(std::move(action))
    {
    }

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override
    {
        // Only the double click is taken. The first press and release of the pair have already
        // reached the edit, which has moved its cursor as usual.
        if (evenement->type() == QEvent::MouseButtonDblClick) {
            m_action();
            // True stops the event here. Otherwise the edit would go on to select the word under
            // the pointer, in the text that the action has just changed.
            return true;
        }
        return QObject::eventFilter(objet, evenement);
    }

private:
    // Run directly inside the event filter, so whatever it captures must live as long as the
    // filter. Here it captures the page, which holds the edit.
    std::function<void()> m_action;
};

} // namespace

// --- Construction ------------------------------------------------------------------------

void TPageCourbesAudience::construireGraphique(int numero)
{
    // Fills one record of m_ecrans but lays nothing out: construireGraphiques places the view, the
    // footer and the buttons afterwards. The charts are numbered from 1 and the array from 0, so
    // numero must be 1 or 2; nothing checks it here.
    TGraphiqueEcran &e = m_ecrans[numero - 1];
    e.chart = new QChart;
    e.chart->setObjectName(QStringLiteral("Serveurs_Graphique%1").arg(numero));
    // An area series does not own the line that forms its upper edge. The chart is made the parent
    // of both lines so that they are freed with it and not before the areas that draw from them.
    e.hautTotal = new QLineSeries(e.chart);
    e.hautServeur = new QLineSeries(e.chart);
    e.total = new QAreaSeries(e.hautTotal);
    e.total->setObjectName(QStringLiteral("Series%11").arg(numero));
    e.total->setColor(kCouleurTotal);
    // The border is the fill colour with its brightness divided by 1.4: a brightness of 210 gives
    // about 150, which keeps the outline visible against the area.
    e.total->setBorderColor(kCouleurTotal.darker(140));
    e.serveur = new QAreaSeries(e.hautServeur);
    e.serveur->setObjectName(QStringLiteral("Series%12").arg(numero));
    e.serveur->setColor(kCouleurServeur);
    e.serveur->setBorderColor(kCouleurServeur.darker(140));
    // Series are drawn in the order they are added. The total goes first, so that the single
    // server's area lies over it instead of being covered by it. The chart owns both from here on.
    e.chart->addSeries(e.total);
    e.chart->addSeries(e.serveur);
    e.axeX = new QValueAxis;
    e.axeX->setRange(0, 24);
    // Thirteen ticks bound twelve intervals, so 24 hours give one label every 24 / 12 = 2 hours:
    // 0h, 2h and so on up to 24h. Changing the range without the tick count would give fractions,
    // which the format rounds away.
    e.axeX->setTickCount(13);
    e.axeX->setLabelFormat(QStringLiteral("%.0fh"));
    e.axeY = new QValueAxis;
    e.axeY->setLabelFormat(QStringLiteral("%.0f"));
    e.chart->addAxis(e.axeX, Qt::AlignBottom);
    e.chart->addAxis(e.axeY, Qt::AlignLeft);
    // The theme's font, once the chart has given it.
    e.policeAxe = e.axeY->labelsFont();
    // A first call by hand, before any day has been drawn: echelle still holds its initial 10. It
    // comes after policeAxe is stored, as the whole record is handed over.
    graduer(e);
    // The labels the left axis can show whole depend on the plot's height.
    connect(e.chart, &QChart::plotAreaChanged, this, [this, numero] { graduer(m_ecrans[numero - 1]); });
    for (QAreaSeries *s : {e.total, e.serveur}) {
        // An axis can be attached only once both it and the series belong to the chart, so this
        // loop must stay after addSeries and addAxis. Both areas share the two axes and are thus
        // read on the same scale.
        s->attachAxis(e.axeX);
        s->attachAxis(e.axeY);
    }
    e.chart->legend()->setAlignment(Qt::AlignBottom);
    e.chart->setBackgroundBrush(QBrush(FondParDefaut()));
    // With no background of its own, the plot area lets the chart's brush show through, and the
    // whole chart has one background.
    e.chart->setPlotAreaBackgroundVisible(false);
    // The second area starts hidden, so an empty chart shows the total alone, in the legend as
    // well.
    e.serveur->setVisible(false);

    // The view takes ownership of the chart, and with it of the series and axes. Deleting the view
    // therefore leaves the other pointers of the record dangling.
    e.vue = new QChartView(e.chart);
    e.vue->setObjectName(QStringLiteral("Serveurs_Graphique%1Vue").arg(numero));
    e.vue->setRenderHint(QPainter::Antialiasing);
    e.pied = LabelInformation(QStringLiteral("Serveurs_Graphique%1Pied").arg(numero));
    e.pied->setAlignment(Qt::AlignCenter);
    // The button is made with an empty text and Legende, which returns the same button, supplies
    // the caption. The text then comes from the caption table and not from this code.
    e.update = m_legendes.Legende(Bouton(QStringLiteral("Serveurs_Graphique%1Update").arg(numero), {}), kTexteUpdate);
    e.save = m_legendes.Legende(Bouton(QStringLiteral("Serveurs_Graphique%1Save").arg(numero), {}), kTexteSave);
    connect(e.update, &QPushButton::clicked, this, [this, numero] { Serveurs_GraphiqueUpdateClick(numero); });
    connect(e.save, &QPushButton::clicked, this, [this, numero] { Serveurs_GraphiqueSaveClick(numero); });
}

QWidget *TPageCourbesAudience::construireGraphiques()
{
    // Returned without a parent; the caller must place it. Every control is created before the
    // layouts below, because Etiquette takes the control its label belongs to.
    auto *zone = new QWidget;
    Serveurs_GraphiqueActuel = caseNommee(m_legendes, QStringLiteral("Serveurs_GraphiqueActuel"), kTexteActuel);
    Serveurs_GraphiqueDate1 = dateNommee(QStringLiteral("Serveurs_GraphiqueDate1"));
    Serveurs_GraphiqueDate2 = dateNommee(QStringLiteral("Serveurs_GraphiqueDate2"));
    // Go by the sign and not by the name: the button called Up carries "<" and passes -1 to the
    // handler, the one called Down carries ">" and passes 1.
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
    // Both dates share one handler and tell it which of them moved. dateChanged also fires when
    // code sets a date, not only when the user does, so the handler can be entered again while it
    // adjusts the other edit.
    connect(Serveurs_GraphiqueDate1, &QDateEdit::dateChanged, this,
            [this] { Serveurs_GraphiqueDate1Change(kDepuisDate1); });
    connect(Serveurs_GraphiqueDate2, &QDateEdit::dateChanged, this,
            [this] { Serveurs_GraphiqueDate1Change(kDepuisDate2); });
    connect(Serveurs_GraphiqueDateUp, &QPushButton::clicked, this, [this] { Serveurs_GraphiqueDateUpClick(-1); });
    connect(Serveurs_GraphiqueDateDown, &QPushButton::clicked, this, [this] { Serveurs_GraphiqueDateUpClick(1); });
    suivreCase(Serveurs_GraphiqueLies, [this] { Serveurs_GraphiqueLiesClick(); });
    // The argument says that the change comes from the user; the handler takes it as a flag
    // because code may call it too.
    suivreCase(Serveurs_GraphiqueSwitch, [this] { Serveurs_GraphiqueSwitchChange(true); });
    // activated is sent only for a choice made by the user. Refilling the list or restoring the
    // selection from code does not run the handler.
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
    // Neither chart can be dragged down to nothing, so both panels stay within reach whatever the
    // splitter's position.
    Serveurs_GraphiqueSplitter->setChildrenCollapsible(false);
    for (int numero : {1, 2}) {
        // Must come first in the loop: it fills the record whose view, footer and buttons are laid
        // out just below.
        construireGraphique(numero);
        TGraphiqueEcran &e = m_ecrans[numero - 1];
        auto *panneau = new QWidget;
        panneau->setObjectName(QStringLiteral("Serveurs_GraphiquePanneau%1").arg(numero));
        // The chart's buttons stand at its right, at its foot: on a small
        // screen the chart keeps the height of their row.
        auto *boutons = new QVBoxLayout;
        // The empty stretch above takes all the spare height and pushes the two buttons down to
        // the foot of the chart.
        boutons->addStretch(1);
        boutons->addWidget(e.update);
        boutons->addWidget(e.save);
        auto *graphique = new QHBoxLayout;
        // The factor of 1 gives the chart all the spare width; the buttons keep their own.
        graphique->addWidget(e.vue, 1);
        graphique->addLayout(boutons);
        auto *v = new QVBoxLayout(panneau);
        v->setContentsMargins(0, 0, 0, 0);
        v->addLayout(graphique, 1);
        v->addWidget(e.pied);
        Serveurs_GraphiqueSplitter->addWidget(panneau);
    }

    auto *v = new QVBoxLayout(zone);
    v->setContentsMargins(0, 0, 0, 0);
    v->addLayout(barre);
    // Only the splitter stretches, so extra height goes to the charts and the two lines of
    // controls keep theirs.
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
    // The limit also holds for text set by code: a longer pattern read from the settings is cut
    // when it is shown. The same goes for the address below.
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
    // These bounds are the only check on the interval in this code: the handler below stores the
    // value as it stands.
    Serveurs_StockageURLIntervalle->setRange(1, 24);

    suivreCase(Serveurs_StockageLisse, [this] { Serveurs_StockageLisseClick(); });
    // Shares its handler with the smoothing box. The handler is not told which of the two changed.
    suivreCase(Serveurs_StockageCourbeUnique, [this] { Serveurs_StockageLisseClick(); });
    suivreCase(Serveurs_StockageRecord, [this] { Serveurs_StockageRecordClick(); });
    for (QSpinBox *s : {Serveurs_StockageTailleX, Serveurs_StockageTailleY, Serveurs_StockageURLIntervalle})
        connect(s, &QSpinBox::valueChanged, this, [this] {
            // valueChanged also fires when code fills the boxes, and this handler writes all three
            // values at once. Without the guard, showing a stored width of 800 would write the old
            // content of the height box over the stored height before that had been shown.
            if (m_chargement)
                return;
            m_reglages.Graphiques.TailleX = TailleGraphiqueValide(Serveurs_StockageTailleX->value());
            m_reglages.Graphiques.TailleY = TailleGraphiqueValide(Serveurs_StockageTailleY->value());
            m_reglages.Graphiques.URLIntervalle = Serveurs_StockageURLIntervalle->value();
            // Sent for each accepted value, so typing a number or holding an arrow can send it
            // several times in a row. Whoever listens should expect bursts.
            emit reglagesChanges();
        });
    connect(Serveurs_StockageType, &QComboBox::activated, this, &TPageCourbesAudience::Serveurs_StockageTypeSelect);
    connect(Serveurs_StockageNom, &QLineEdit::textEdited, this, &TPageCourbesAudience::Serveurs_StockageNomChange);
    // textEdited reports typing only. Code that fills this edit with setText must store the path
    // and announce the change itself.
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
    // Goes straight to the graph core, with no page handler between: the page neither checks the
    // settings nor changes its controls here.
    connect(Serveurs_StockageURLForcerMAJ, &QPushButton::clicked, this,
            [this] { m_graphiques.EnvoyerGraphiquesWeb(); });

    auto *g = new QGridLayout(groupe);
    auto *cases = new QHBoxLayout;
    cases->addWidget(Serveurs_StockageLisse);
    cases->addWidget(Serveurs_StockageCourbeUnique);
    cases->addWidget(Serveurs_StockageRecord);
    cases->addStretch(1);
    // The grid has four columns, label and field twice over. Rows with a single field let it span
    // the last three, which lines its left edge up with the fields above.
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
    // Only the field columns share the spare width; the label columns stay as wide as their
    // longest text.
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
    // Owned by the page and not by the tree, since a view does not take ownership of its model.
    m_modeleDossiers = new QFileSystemModel(this);
    m_modeleDossiers->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    // This makes the model start reading and watching from the root; it does not limit what the
    // tree shows. No root index is set on the view, so it starts at the model's top level, with
    // every drive where the system has several.
    m_modeleDossiers->setRootPath(QDir::rootPath());
    Serveurs_ArchivesRepertoire = new QTreeView;
    Serveurs_ArchivesRepertoire->setObjectName(QStringLiteral("Serveurs_ArchivesRepertoire"));
    m_legendes.Nom(Serveurs_ArchivesRepertoire, kNomRepertoire);
    Serveurs_ArchivesRepertoire->setModel(m_modeleDossiers);
    Serveurs_ArchivesRepertoire->setHeaderHidden(true);
    // The tree takes the height its box gets beside the storage settings
    // and asks for no more than a few lines of its own: what the page has
    // to spare goes to the charts first.
    Serveurs_ArchivesRepertoire->setMinimumHeight(Serveurs_ArchivesRepertoire->minimumSizeHint().height());
    // An ignored policy leaves the tree's size hints out of the layout's reckoning, the smallest
    // one included. The explicit minimum set just before is what keeps the tree from being
    // squeezed to nothing.
    Serveurs_ArchivesRepertoire->setSizePolicy(Serveurs_ArchivesRepertoire->sizePolicy().horizontalPolicy(),
                                               QSizePolicy::Ignored);
    // Column 0 holds the folder's name. The model has four columns, so the loop hides 1, 2 and 3.
    // It must follow setModel, as the view has no columns before that.
    for (int colonne = 1; colonne < m_modeleDossiers->columnCount(); ++colonne)
        Serveurs_ArchivesRepertoire->hideColumn(colonne);
    // Its caption follows the archive's state (appliquerTextes).
    Serveurs_BaseArchiver = Bouton(QStringLiteral("Serveurs_BaseArchiver"), {});
    Serveurs_ArchivesOuvrir = m_legendes.Legende(Bouton(QStringLiteral("Serveurs_ArchivesOuvrir"), {}), kTexteOuvrir);
    Serveurs_ArchivesProgression = new QProgressBar;
    Serveurs_ArchivesProgression->setObjectName(QStringLiteral("Serveurs_ArchivesProgression"));
    m_legendes.Nom(Serveurs_ArchivesProgression, kNomProgression);
    // Hidden explicitly, so showing the page does not bring it up. Its row keeps its height
    // meanwhile, because the buttons stand in the same one.
    Serveurs_ArchivesProgression->setVisible(false);
    // The controls that are handled together as the archive's inputs, labels included. The two
    // buttons and the progress bar are left out.
    m_controlesArchives = {Serveurs_ArchivesDebut, Serveurs_ArchivesFin, etiquetteDebut, etiquetteFin,
                           Serveurs_ArchivesRepertoire};

    // One handler serves both ends of the range; true means that the start moved, false the end.
    // As with the chart dates, it also runs when code sets either date.
    connect(Serveurs_ArchivesDebut, &QDateEdit::dateChanged, this, [this] { Serveurs_ArchivesDebutChange(true); });
    connect(Serveurs_ArchivesFin, &QDateEdit::dateChanged, this, [this] { Serveurs_ArchivesDebutChange(false); });
    // The selection model exists only once setModel has run, and another setModel would replace it
    // and leave this connection on the old one. currentChanged follows the keyboard as well as the
    // mouse.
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
    // Run once by hand, as no currentChanged has come yet for the tree's first state. It stands
    // last so that every control of the group exists when the handler runs.
    Serveurs_ArchivesRepertoireChange();
    return groupe;
}

} // namespace ondi
