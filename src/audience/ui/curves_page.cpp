/*
 * Shows listeners per minute as one or two day charts, saves a chart to a file and archives a
 * range of days. Handlers store their change in the shared settings, then call
 * ActualiserGraphiques, which retitles and rescales charts or queues a computation in m_infos. A
 * short timer hands each queued request to the graph core once its worker is free. The core
 * answers with JourGraphique, which draws a chart or advances the archive's bar, and FinGraphique,
 * which gives the controls back. The widgets must exist before ChargerReglages runs, and
 * m_chargement keeps many handlers quiet while it fills them.
 */
#include "audience/ui/curves_page.h"

#include "audience/chart_painter.h"
#include "audience/graph_files.h"
#include "audience/ui/curves_page_parts.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/files.h"
#include "foundation/numbers.h"
#include "foundation/safe_format.h"
#include "foundation/strings.h"
#include "foundation/texts.h"
#include "foundation/translation_registry.h"
#include "foundation/ui/caption_table.h"
#include "foundation/ui/date_pickers.h"
#include "foundation/ui/dialogs.h"
#include "foundation/ui/page_widgets.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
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
constexpr int kTexteArchiver = 723;
constexpr int kTexteAnnuler = 724;
constexpr int kTexteTotal = 158;
constexpr int kTexteSerieServeur = 193;
constexpr int kTexteImages = 736;
// Names for the screen reader only; "%" is the chart's number.
constexpr int kNomGraphique = 733;
constexpr int kNomUpdate = 734;
constexpr int kNomSave = 735;

// Texts for the message boxes and questions; unlike the captions above they are read at the moment
// a box opens.
constexpr int kTexteAucuneDonnee = 172;
constexpr int kTexteSauvegarder = 168;
constexpr int kTexteTermine = 182;
constexpr int kTexteErreur = 183;
constexpr int kTexteUniquementServeur = 194;
constexpr int kTexteRemplacer = 1070; // "Le fichier %s existe déjà. ... le remplacer ?"

const QString kRessourceScript = QStringLiteral("PHPUPLOADGRAPHE");
const QString kNomScript = QStringLiteral("phpuploadgraphe.php");

// Midnight of the date, counted as if local time were UTC. Days are therefore exactly 86400
// seconds long, with no daylight saving jump: 2 January 1970 gives 86400. The day arithmetic below
// (+ 86399, / 86400) relies on it.
qint64 unixJour(const QDate &date)
{
    return QDateTime(date, QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();
}

// The way back from unixJour; the time of day is dropped, so a current time can be compared with a
// picker's date.
QDate dateUnix(qint64 t)
{
    return DateHeureDepuisUnixLocale(t).date();
}

// One chooser filter per file type, such as "CSV (*.csv)". Serveurs_GraphiqueSaveClick reads the
// type back from the text before the first space, so the type must stay in front.
QStringList filtres()
{
    QStringList liste;
    for (const QString &type : TypesFichiersGraphique())
        liste.append(QStringLiteral("%1 (*.%2)").arg(type, type.toLower()));
    return liste;
}

// The page's information boxes carry no title.
void informer(QWidget *parent, const QString &texte)
{
    TBoite boite;
    boite.titre.clear();
    boite.texte = texte;
    Dialogues().Montrer(parent, boite);
}

} // namespace

namespace {

// The most steps on the left axis, which makes six labels at most with the 0.
constexpr int kGraduationsMax = 5;
// Below it a figure can no longer be read.
constexpr int kPoliceMinimale = 7; // pixels

// The height a label of the left axis needs. The chart gives each label its
// share of the axis's height less 4 pixels above and below, and draws "..."
// in place of a figure taller than that; the label's text adds half a pixel
// above and below the line.
double hauteurEtiquette(const QFont &police)
{
    return QFontMetricsF(police).height() + 1 + 2 * 4;
}

} // namespace

// Labelled at whole steps from 0: an even split of the range would label
// 2.5 listeners, rounded to 3. The share each label gets comes from the
// axis's whole height, which is never less than the plot's: counted on the
// plot, every label is shown whole.
void graduerAxe(QValueAxis *axe, double maximum, double hauteur, const QFont &police)
{
    // The tick anchor and interval set here count only with dynamic ticks; with fixed ticks Qt
    // would split the range evenly by a tick count.
    axe->setRange(0, maximum);
    axe->setTickType(QValueAxis::TicksDynamic);
    axe->setTickAnchor(0);
    QFont taille = police;
    int etiquettes = kGraduationsMax + 1;
    // Without a height yet, the full number of labels is assumed and the font is left as it is.
    if (hauteur > 0) {
        // Rounded down: 100 pixels at 23 a label hold 4 labels, hence 3 steps.
        etiquettes = int(hauteur / hauteurEtiquette(police));
        // Too short for the 0 and the top: a smaller font rather than dots.
        if (etiquettes < 2) {
            // QFontInfo gives the size really used; QFont's own pixel size is -1 when the font was
            // set in points.
            int pixels = QFontInfo(police).pixelSize();
            taille.setPixelSize(pixels);
            // Shrinks one pixel at a time until two labels fit or the smallest readable size is
            // reached. For 40 pixels of height, a label may take 20 at most.
            while (pixels > kPoliceMinimale && 2 * hauteurEtiquette(taille) > hauteur)
                taille.setPixelSize(--pixels);
        }
    }
    // There is one step fewer than labels. One label or none would give no step, so the lower
    // bound keeps a single one, from 0 to the top.
    const int graduations = std::clamp(etiquettes - 1, 1, kGraduationsMax);
    // A single step as high as the top at least: the top is labelled.
    axe->setTickInterval(std::min(maximum, PasGraduation(maximum, graduations)));
    // An unchanged font is not set again, so a mere change of scale does not touch the labels'
    // font.
    if (axe->labelsFont() != taille)
        axe->setLabelsFont(taille);
}

// Builds the page, then connects it to the graph core, then loads the settings. The order matters:
// the connections and the loading use the widgets that the construire methods put in place. The
// four references are kept or used for as long as the page lives, so their objects must outlive
// it.
TPageCourbesAudience::TPageCourbesAudience(TGraphiquesAudience &graphiques, TListesAudience &listes,
                                           TReglagesAudience &reglages, QWidget *parent)
    : QWidget(parent)
    , m_graphiques(graphiques)
    , m_listes(listes)
    , m_reglages(reglages)
{
    setObjectName(QStringLiteral("PageCourbes"));
    m_legendes.Legende(static_cast<QWidget *>(this), kTexteCourbes);

    // The pace, in milliseconds, at which a waiting request looks again for a free worker.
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
                // A screen mode is also the chart's number: dessiner and finGraphique index
                // m_ecrans with it minus 1, so the two modes must stay 1 and 2. For an archive,
                // one signal stands for one day done, and the bar advances by one.
                if (mode == kModeGraphique1 || mode == kModeGraphique2)
                    dessiner(mode, jour, courbes);
                else if (mode == kModeArchive)
                    Serveurs_ArchivesProgression->setValue(Serveurs_ArchivesProgression->value() + 1);
            });
    connect(&m_graphiques, &TGraphiquesAudience::FinGraphique, this, &TPageCourbesAudience::finGraphique);
    connect(&m_graphiques, &TGraphiquesAudience::ActiverForcerMAJ, Serveurs_StockageURLForcerMAJ,
            &QPushButton::setEnabled);

    // Fills the list first, because its entry 0 gets its translated caption below.
    ActualiserServeursGraphiques();
    ChargerReglages();

    m_legendes.Element(Serveurs_SelectionServeurGraphiques, 0, kTexteTousServeurs);
    m_legendes.Inscrire(this, [this] { appliquerTextes(); });
    // The charts' titles ("Audience du" and the day in the language's long
    // date), without a new computation.
    RegistreTraduction().InscrireActualisation(this, [this] { ActualiserGraphiques(false, false); });
}

TPageCourbesAudience::~TPageCourbesAudience() = default;

// Sets the texts that depend on the page's state and so cannot be bound once to a caption: the
// archive button reads as cancel while an archive runs, and the names carry the chart's number.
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

// Maintenant, when set, replaces the system clock for the whole page; otherwise the local time is
// used, in the same count of seconds as unixJour.
qint64 TPageCourbesAudience::maintenant() const
{
    return Maintenant ? Maintenant() : MaintenantUnixLocale();
}

qint64 TPageCourbesAudience::jourDate(const QDateEdit *edit) const
{
    return unixJour(edit->date());
}

// Takes 1 or 2; at() does not accept another number.
QChart *TPageCourbesAudience::graphique(int numero) const
{
    return m_ecrans.at(numero - 1).chart;
}

// --- Settings ------------------------------------------------------------------------------

void TPageCourbesAudience::ActualiserServeursGraphiques()
{
    // Rebuilds the list and keeps the chosen position if it still exists. Entry 0 stands for all
    // servers, so server i of the list sits at i + 1.
    QComboBox *liste = Serveurs_SelectionServeurGraphiques;
    const int choix = std::max(0, m_reglages.Graphiques.Serveur);
    // clear() moves the index to -1 and the refill moves it again; blocked, these passing values
    // reach no handler and are not saved as the user's choice.
    const QSignalBlocker bloque(liste);
    liste->clear();
    liste->addItem(Texte(kTexteTousServeurs));
    for (const TServeur &s : m_listes.Serveurs.elements)
        liste->addItem(s.NomServeur());
    // With 3 servers the list has 4 entries: a saved 3 is kept, a saved 5 falls back to 0. The
    // result is written back to the settings without announcing a change.
    liste->setCurrentIndex(choix < liste->count() ? choix : 0);
    m_reglages.Graphiques.Serveur = liste->currentIndex();
}

// Copies the settings into the widgets, then brings the dependent controls into line. A negative
// date in the settings means none was saved, and today is shown instead.
void TPageCourbesAudience::ChargerReglages()
{
    // While this is set, handlers woken by the setters below neither write half-loaded values back
    // nor start a computation.
    m_chargement = true;
    TReglagesGraphiques &g = m_reglages.Graphiques;
    const qint64 aujourdhui = maintenant();
    Serveurs_GraphiqueDate1->setDate(dateUnix(g.Date1 >= 0 ? g.Date1 : aujourdhui));
    Serveurs_GraphiqueDate2->setDate(dateUnix(g.Date2 >= 0 ? g.Date2 : aujourdhui));
    Serveurs_GraphiqueActuel->setChecked(g.Actuel);
    Serveurs_GraphiqueSwitch->setChecked(g.DeuxGraphiques);
    Serveurs_GraphiqueLies->setChecked(g.Lies);
    Serveurs_GraphiqueDate2->setEnabled(!g.Lies);
    // The gap in days that linked charts keep. It is negative when the second chart shows an
    // earlier day: 10 March and 3 March give -7.
    m_ecartLies = int(Serveurs_GraphiqueDate1->date().daysTo(Serveurs_GraphiqueDate2->date()));
    Serveurs_StockageLisse->setChecked(g.Lisse);
    Serveurs_StockageCourbeUnique->setChecked(g.Unique);
    Serveurs_StockageRecord->setChecked(g.Record);
    Serveurs_StockageTailleX->setValue(TailleGraphiqueValide(g.TailleX));
    Serveurs_StockageTailleY->setValue(TailleGraphiqueValide(g.TailleY));
    // A saved type outside the known ones is brought to the nearest valid entry rather than
    // leaving the list without a choice.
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
    // Lowered before the calls below, which therefore act as after a user's change: the type just
    // clamped is stored, and reglagesChanges is emitted although the user touched nothing.
    m_chargement = false;
    appliquerSwitch();
    Serveurs_StockageRecordClick();
    Serveurs_StockageTypeSelect();
    Serveurs_StockageURLChange();
}

// --- The screen charts ---------------------------------------------------------------------

int TPageCourbesAudience::indexServeurChoisi() const
{
    // The position in the server list, or -1 for all servers: entry 3 gives 2. The same value goes
    // to the graph core as TInfosGraphiquesMini::Serveur.
    return Serveurs_SelectionServeurGraphiques->currentIndex() - 1;
}

QString TPageCourbesAudience::nomServeurChoisi() const
{
    // Empty when all servers are chosen or when the core finds no server at that position.
    const TServeur *s = m_graphiques.ServeurIndex(indexServeurChoisi());
    return s ? s->NomServeur() : QString();
}

// A true argument asks for a new computation of that chart; a false one refreshes its title, curve
// name and scale from what was last drawn. With both false, nothing is computed, which is how
// dessiner, graduations and language changes reuse it.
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
        // With all servers chosen the name is left alone here; appliquerTextes sets the generic
        // one.
        if (indexServeurChoisi() >= 0)
            e.serveur->setName(nomServeurChoisi());
    }
    // Both charts share one scale so that they can be compared: peaks of 12 and 40 both get the
    // axis rounded from 40. When both are to be recomputed this is skipped, as dessiner comes back
    // here after each result.
    if (!graphique1 || !graphique2) {
        int maximum = m_ecrans[0].maximum;
        if (deux)
            maximum = std::max(maximum, m_ecrans[1].maximum);
        const double axe = ArrondirEchelle(maximum);
        for (int i = 0; i < (deux ? 2 : 1); ++i) {
            m_ecrans[i].echelle = axe;
            graduer(m_ecrans[i]);
        }
    }
    // Without an active clock no computation is queued; the titles and the scale above have
    // already been refreshed.
    if (!HorlogeActive || !HorlogeActive())
        return;
    for (int i = 0; i < 2; ++i)
        if (demandes[i])
            demanderGraphique(i + 1);
    // The timer is started for a request that finds its worker busy, then its handler is called at
    // once so that a free worker does not wait for the first tick. LancerCalculGraphique stops the
    // timer when nothing is left.
    if (graphique1 || graphique2) {
        HorlogeProgrammationGraphique.start();
        HorlogeProgrammationGraphiqueTimer();
    }
}

void TPageCourbesAudience::graduer(TGraphiqueEcran &e)
{
    // Starts again from policeAxe, not from the axis's current font, so labels shrunk for a low
    // chart can grow back when it gets taller.
    graduerAxe(e.axeY, e.echelle, e.chart->plotArea().height(), e.policeAxe);
}

// Records a request in the chart's slot, where a PremierJour of 0 or more means "waiting". There
// is one slot per chart: a newer request replaces one not yet launched, so quick changes of date
// compute just the last day.
void TPageCourbesAudience::demanderGraphique(int numero)
{
    const qint64 jour = jourDate(numero == 1 ? Serveurs_GraphiqueDate1 : Serveurs_GraphiqueDate2);
    TInfosGraphiquesMini &infos = m_infos[numero - 1];
    infos = {};
    infos.PremierJour = jour;
    // The last second of the same day, 23:59:59, since both ends are included.
    infos.Fin = jour + 86399;
    infos.Serveur = indexServeurChoisi();
    infos.CourbeLissee = Serveurs_StockageLisse->isChecked();
    infos.CourbeUnique = Serveurs_StockageCourbeUnique->isChecked();
}

void TPageCourbesAudience::HorlogeProgrammationGraphiqueTimer()
{
    // A request whose worker is still busy stays in its slot and is tried again at the next tick.
    for (int numero : {1, 2})
        if (m_infos[numero - 1].PremierJour >= 0 && !m_graphiques.GraphiqueOccupe(numero))
            LancerCalculGraphique(numero);
}

// Launches the waiting request of one chart. Its two buttons stay disabled until finGraphique, or
// come back at once when the core refuses the launch.
void TPageCourbesAudience::LancerCalculGraphique(int numero)
{
    TGraphiqueEcran &e = m_ecrans[numero - 1];
    e.update->setEnabled(false);
    e.save->setEnabled(false);
    if (!m_graphiques.LancerGraphique(numero, m_infos[numero - 1])) {
        e.update->setEnabled(true);
        e.save->setEnabled(true);
    }
    // The slot is emptied after a refusal too, so a refused request is dropped rather than retried
    // at each tick.
    m_infos[numero - 1].PremierJour = -1;
    if (m_infos[0].PremierJour < 0 && m_infos[1].PremierJour < 0)
        HorlogeProgrammationGraphique.stop();
}

// Receives the curves of one computed day and puts them on the chart, then lets
// ActualiserGraphiques work out the shared scale, since a new peak on one chart can change the
// axis of the other.
void TPageCourbesAudience::dessiner(int numero, qint64 jour, const TCourbesJour &courbes)
{
    TGraphiqueEcran &e = m_ecrans[numero - 1];
    // Remembers the day actually drawn; the picker may have moved on by the time the chart is
    // saved.
    e.jour = jour;
    auto points = [](const TValeursCourbe &valeurs) {
        QList<QPointF> liste;
        liste.reserve(kMinutesCourbe);
        // The horizontal axis is in hours: minute 90 lands at 1.5.
        for (int i = 0; i < kMinutesCourbe; ++i)
            liste.append(QPointF(i / 60.0, valeurs[i]));
        return liste;
    };
    // An absent curve is emptied, not just hidden, so that no points of an earlier day remain for
    // Serveurs_GraphiqueSaveClick to read.
    e.hautTotal->replace(courbes.AvecTotal ? points(courbes.Total.Valeurs) : QList<QPointF>());
    e.hautServeur->replace(courbes.AvecServeur ? points(courbes.Serveur.Valeurs) : QList<QPointF>());
    e.total->setVisible(courbes.AvecTotal);
    e.serveur->setVisible(courbes.AvecServeur);
    // The legend is brought into line with the curves, so a hidden curve leaves no entry behind.
    for (QLegendMarker *m : e.chart->legend()->markers())
        m->setVisible(m->series()->isVisible());
    // Starts from 0 and counts the curves present, so a curve that is not shown does not stretch
    // the scale.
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
        // The controls come back before the box opens. A write error is reported even if the
        // archive was also stopped; a plain stop ends without a message.
        activerArchivage(false);
        if (erreurEnregistrement)
            Avertir(window(), QLatin1Char('\n') + TexteEnLignes(Texte(kTexteErreur)));
        else if (!arrete)
            informer(window(), QLatin1Char('\n') + TexteEnLignes(Texte(kTexteTermine)));
    }
}

// Also called after an accepted poll, through TPageAudience. Unchecking saves the setting and
// leaves the charts as they are; checking brings the first chart to today and recomputes the
// charts on screen.
void TPageCourbesAudience::Serveurs_GraphiqueActuelClick()
{
    m_reglages.Graphiques.Actuel = Serveurs_GraphiqueActuel->isChecked();
    emit reglagesChanges();
    if (!Serveurs_GraphiqueActuel->isChecked())
        return;
    const QDate aujourdhui = dateUnix(maintenant());
    if (Serveurs_GraphiqueDate1->date() != aujourdhui) {
        // The date's own signal is held back, because the call below does the refresh once, with
        // the source that covers both charts.
        const QSignalBlocker bloque(Serveurs_GraphiqueDate1);
        Serveurs_GraphiqueDate1->setDate(aujourdhui);
    }
    Serveurs_GraphiqueDate1Change(kDepuisProgramme);
}

// Common end of each change of date. The source tells which picker moved, or that the program
// moved them, and decides which charts are recomputed.
void TPageCourbesAudience::Serveurs_GraphiqueDate1Change(int source)
{
    if (m_chargement)
        return;
    // Going to another day ends the following of the current one. The signal is blocked so that
    // unchecking does not run the box's own handler in the middle of this one.
    if (Serveurs_GraphiqueDate1->date() != dateUnix(maintenant()) && Serveurs_GraphiqueActuel->isChecked()) {
        const QSignalBlocker bloque(Serveurs_GraphiqueActuel);
        Serveurs_GraphiqueActuel->setChecked(false);
        m_reglages.Graphiques.Actuel = false;
    }
    const bool lies = Serveurs_GraphiqueLies->isChecked();
    // The second date follows at the fixed gap: with a gap of -7, moving the first to 15 March
    // puts the second on 8 March. It is left alone when it is itself the source.
    if (lies && source != kDepuisDate2) {
        const QSignalBlocker bloque(Serveurs_GraphiqueDate2);
        Serveurs_GraphiqueDate2->setDate(Serveurs_GraphiqueDate1->date().addDays(m_ecartLies));
    }
    m_reglages.Graphiques.Date1 = jourDate(Serveurs_GraphiqueDate1);
    m_reglages.Graphiques.Date2 = jourDate(Serveurs_GraphiqueDate2);
    emit reglagesChanges();
    const bool deux = Serveurs_GraphiqueSwitch->isChecked();
    const bool graphique1 = source == kDepuisDate1 || source == kDepuisProgramme;
    // The second chart is recomputed if it is shown and its day may have changed: by its own
    // picker, by the program, or by the first picker when the two are linked.
    const bool graphique2 = deux
        && (source == kDepuisDate2 || source == kDepuisProgramme || (source == kDepuisDate1 && lies));
    ActualiserGraphiques(graphique1, graphique2);
}

// Moves both charts by the same number of days, backwards when it is negative. Both signals are
// blocked so that one refresh follows instead of two.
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
    // The gap is measured at the moment of linking and kept; unlinking leaves the dates where they
    // are and frees the second picker.
    if (lies)
        m_ecartLies = int(Serveurs_GraphiqueDate1->date().daysTo(Serveurs_GraphiqueDate2->date()));
    Serveurs_GraphiqueDate2->setEnabled(!lies);
    m_reglages.Graphiques.Lies = lies;
    emit reglagesChanges();
}

void TPageCourbesAudience::suivreCase(QCheckBox *boite, std::function<void()> gestionnaire)
{
    // toggled is also emitted when the program changes the box, unlike clicked, so the loading
    // flag has to be tested here.
    connect(boite, &QCheckBox::toggled, this, [this, gestionnaire = std::move(gestionnaire)] {
        if (!m_chargement)
            gestionnaire();
    });
}

// Shows or hides the second chart and what makes sense with two charts alone: the buttons that
// move both dates and the splitter's handle.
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
        // The width may still be 0 before the page is laid out. QSplitter treats the sizes as
        // proportions, so {1, 1} still means two equal halves.
        const int moitie = std::max(1, Serveurs_GraphiqueSplitter->width() / 2);
        Serveurs_GraphiqueSplitter->setSizes({moitie, moitie});
    }
}

void TPageCourbesAudience::Serveurs_GraphiqueSwitchChange(bool parUtilisateur)
{
    m_reglages.Graphiques.DeuxGraphiques = Serveurs_GraphiqueSwitch->isChecked();
    emit reglagesChanges();
    appliquerSwitch();
    // The second chart is computed when the user turns it on, not when the program does. The call
    // is needed when it is turned off too: the first chart then returns to a scale of its own.
    ActualiserGraphiques(false, parUtilisateur && Serveurs_GraphiqueSwitch->isChecked());
}

void TPageCourbesAudience::Serveurs_SelectionServeurGraphiquesChange()
{
    m_reglages.Graphiques.Serveur = Serveurs_SelectionServeurGraphiques->currentIndex();
    emit reglagesChanges();
    // The curves depend on the server, so each chart on screen is computed again, not just
    // renamed.
    ActualiserGraphiques(true, Serveurs_GraphiqueSwitch->isChecked());
}

void TPageCourbesAudience::Serveurs_GraphiqueUpdateClick(int numero)
{
    ActualiserGraphiques(numero == 1, numero == 2);
}

// Saves one screen chart: proposes a name, settles the final path and type, asks before replacing
// a file, then exports the points already drawn without computing the day again.
void TPageCourbesAudience::Serveurs_GraphiqueSaveClick(int numero)
{
    const TGraphiqueEcran &e = m_ecrans[numero - 1];
    const TReglagesGraphiques &g = m_reglages.Graphiques;
    // The day drawn, which can differ from the picker's date; the picker serves while nothing has
    // been drawn.
    const qint64 jour = e.jour >= 0 ? e.jour
                                    : jourDate(numero == 1 ? Serveurs_GraphiqueDate1 : Serveurs_GraphiqueDate2);
    const QString type = TypesFichiersGraphique().value(g.Type, TypesFichiersGraphique().first());
    const QString nom = NomFichierDepuisModele(g.Nom, false, type.toLower(), DateHeureDepuisUnixLocale(jour));
    TChoixFichier choix;
    choix.mode = TChoixFichier::Mode::Enregistrer;
    choix.dossier = g.Repertoire;
    choix.fichier = QDir(g.Repertoire).filePath(nom);
    choix.filtres = filtres();
    choix.filtre = QStringLiteral("%1 (*.%2)").arg(type, type.toLower());
    // The extension is added once the filter is known, so the chooser's
    // own question would be about the name typed, not the file written: the
    // page asks instead.
    choix.confirmerEcrasement = false;
    // Goes in as the proposed filter and comes back as the one the user picked.
    QString filtre = choix.filtre;
    const QString chemin = Dialogues().Choisir(window(), choix, &filtre);
    if (chemin.isEmpty())
        return;
    // "CSV (*.csv)" gives "CSV". A filter that names no known type falls back to the type of the
    // settings.
    const QString typeFiltre = filtre.section(u' ', 0, 0).toUpper();
    const TCibleGraphique cible = CibleGraphique(chemin,
                                                 TypesFichiersGraphique().contains(typeFiltre) ? typeFiltre : type);
    // The question is about the final path, as CibleGraphique returns it. No is the default
    // button, so closing the box or pressing Enter keeps the existing file.
    if (QFileInfo::exists(cible.Chemin)
        && Demander(window(), QMessageBox::Warning,
                    FormaterSansErreur(TexteEnLignes(Texte(kTexteRemplacer)), {cible.Chemin}),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
        return;
    // The folder is remembered for the next save as soon as the user has settled on a file, before
    // the export and whatever its result.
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
    // The points are whole listener counts in minute order, so the index is the minute. A curve
    // emptied by dessiner gives 0 throughout.
    for (int i = 0; i < kMinutesCourbe; ++i) {
        contenu.Total[i] = i < total.size() ? int(total.at(i).y()) : 0;
        contenu.Serveur[i] = i < serveur.size() ? int(serveur.at(i).y()) : 0;
    }
    QString erreur;
    if (!ExporterGraphique(jour, contenu, cible.Chemin, g.TailleY, g.TailleX, g.Transparent, g.Fond, cible.Type,
                           &erreur))
        SignalerEchecEnregistrement(window(), cible.Chemin, erreur);
}

// Serves the smoothing and the single curve boxes alike: both settings are stored together, and
// both act on the computation, so the charts on screen are recomputed.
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
    // The setting is written and announced on a real change alone, so the call that ends
    // ChargerReglages, which just applies the visibility, announces nothing.
    if (!m_chargement && m_reglages.Graphiques.Record != record) {
        m_reglages.Graphiques.Record = record;
        emit reglagesChanges();
    }
}

// --- The storage group ---------------------------------------------------------------------

void TPageCourbesAudience::Serveurs_StockageNomChange()
{
    m_reglages.Graphiques.Nom = Serveurs_StockageNom->text();
    // The extension of the example comes from the type list, which is why
    // Serveurs_StockageTypeSelect calls this method as well.
    const QString type = TypesFichiersGraphique().value(Serveurs_StockageType->currentIndex());
    const QString exemple = NomFichierDepuisModele(Serveurs_StockageNom->text(), false, type.toLower(),
                                                   DateHeureDepuisUnixLocale(maintenant()));
    // A single & would be taken as a keyboard shortcut mark and vanish: "A&B" is set as "A&&B" and
    // reads "A&B".
    Serveurs_StockageExemple->setText(u' ' + QString(exemple).replace(u'&', QStringLiteral("&&")) + u' ');
    if (!m_chargement)
        emit reglagesChanges();
}

// Puts the standard name model back, then runs the change handler so that the setting and the
// example follow.
void TPageCourbesAudience::Serveurs_StockageNomDblClick()
{
    Serveurs_StockageNom->setText(ModeleNomGraphique());
    Serveurs_StockageNomChange();
}

void TPageCourbesAudience::Serveurs_StockageTypeSelect()
{
    const int type = Serveurs_StockageType->currentIndex();
    // A CSV file has no size, background or transparency, so those controls are disabled for it.
    const bool image = type != kTypeCsv;
    for (QWidget *w :
         std::initializer_list<QWidget *>{Serveurs_StockageTailleX, Serveurs_StockageTailleY, Serveurs_StockageFond,
                                          Serveurs_StockageFondSelection, Serveurs_StockageTransparent})
        w->setEnabled(image);
    if (!m_chargement)
        m_reglages.Graphiques.Type = type;
    // Called during loading too: the example has to show the extension of the current type.
    Serveurs_StockageNomChange();
}

void TPageCourbesAudience::Serveurs_StockageFondSelectionClick()
{
    const QString dossier = QFileInfo(Serveurs_StockageFond->text().trimmed()).absolutePath();
    const QString fichier = ChoisirFichierAOuvrir(
        window(), QString(), dossier, Texte(kTexteImages) + QStringLiteral(" (*.gif *.png *.jpg *.jpeg *.bmp)"));
    Serveurs_StockageFond->setText(fichier);
    m_reglages.Graphiques.Fond = fichier;
    emit reglagesChanges();
}

void TPageCourbesAudience::Serveurs_StockageURLChange()
{
    // Comes before the loading test, as the button must match the address just loaded. An address
    // made of spaces counts as empty.
    Serveurs_StockageURLTest->setEnabled(!Serveurs_StockageURL->text().trimmed().isEmpty());
    if (m_chargement)
        return;
    m_reglages.Graphiques.URL = Serveurs_StockageURL->text();
    emit reglagesChanges();
}

void TPageCourbesAudience::Serveurs_StockageURLPHPClick()
{
    emit afficherScript(
        {.Ressource = kRessourceScript, .NomPropose = kNomScript, .Url = Serveurs_StockageURL->text().trimmed()});
}

// --- The archive ---------------------------------------------------------------------------

void TPageCourbesAudience::Serveurs_ArchivesDebutChange(bool debut)
{
    if (m_chargement)
        return;
    // Keeps the range in order by moving the other end: a start moved to 10 May with an end on 5
    // May takes the end to 10 May. debut tells which picker the user changed, and the other's
    // signal is blocked to avoid a second pass.
    if (Serveurs_ArchivesDebut->date() > Serveurs_ArchivesFin->date()) {
        QDateEdit *autre = debut ? Serveurs_ArchivesFin : Serveurs_ArchivesDebut;
        const QSignalBlocker bloque(autre);
        autre->setDate(debut ? Serveurs_ArchivesDebut->date() : Serveurs_ArchivesFin->date());
    }
    m_reglages.Graphiques.ArchivesDebut = jourDate(Serveurs_ArchivesDebut);
    m_reglages.Graphiques.ArchivesFin = jourDate(Serveurs_ArchivesFin);
    emit reglagesChanges();
}

// Empty when no folder is selected in the tree; callers test for it before writing.
QString TPageCourbesAudience::dossierArchives() const
{
    const QModelIndex courant = Serveurs_ArchivesRepertoire->currentIndex();
    return courant.isValid() ? m_modeleDossiers->filePath(courant) : QString();
}

// A path the model does not find gives an invalid index, which leaves the tree without a current
// folder.
void TPageCourbesAudience::choisirDossierArchives(const QString &dossier)
{
    const QModelIndex index = m_modeleDossiers->index(dossier);
    Serveurs_ArchivesRepertoire->setCurrentIndex(index);
    Serveurs_ArchivesRepertoire->scrollTo(index);
}

void TPageCourbesAudience::Serveurs_ArchivesRepertoireChange()
{
    // During an archive the button serves to cancel, so choosing a folder must not disable it.
    if (m_graphiques.GraphiqueOccupe(kModeArchive))
        return;
    const QString dossier = dossierArchives();
    // The tree may still list a folder that has since been removed, so the disk is asked as well.
    const bool existe = !dossier.isEmpty() && QFileInfo(dossier).isDir();
    Serveurs_BaseArchiver->setEnabled(existe);
    Serveurs_ArchivesOuvrir->setEnabled(existe);
}

void TPageCourbesAudience::Serveurs_ArchivesOuvrirClick()
{
    OuvrirDansNavigateur(QUrl::fromLocalFile(dossierArchives()));
}

// Switches the archive group between idle and running in one place, so that the flag, the button's
// text, the bar and the controls cannot disagree.
void TPageCourbesAudience::activerArchivage(bool enCours)
{
    m_archivageEnCours = enCours;
    Serveurs_BaseArchiver->setText(Texte(enCours ? kTexteAnnuler : kTexteArchiver));
    Serveurs_ArchivesProgression->setVisible(enCours);
    for (QWidget *w : std::as_const(m_controlesArchives))
        w->setEnabled(!enCours);
    // The loop has just enabled the controls without looking at the folder; this corrects those
    // that need a valid one.
    if (!enCours)
        Serveurs_ArchivesRepertoireChange();
}

void TPageCourbesAudience::Serveurs_BaseArchiverStopClick()
{
    // The slot is null when no worker exists. The controls are not given back here but in
    // finGraphique, once the worker has ended.
    if (m_graphiques.ThreadsGraphique[kModeArchive])
        m_graphiques.ThreadsGraphique[kModeArchive]->Terminer();
}

// Starts an archive, or cancels the running one. It looks for at least one record in the period,
// asks the user, checks the folder again and then launches the worker; nothing is written before
// the user has agreed.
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
    // Up to 23:59:59 of the last day, so that day is included.
    const qint64 fin = jourDate(Serveurs_ArchivesFin) + 86399;
    const QString type = TypesFichiersGraphique().value(Serveurs_StockageType->currentIndex());
    const int indexServeur = indexServeurChoisi();
    const TServeur *serveur = m_graphiques.ServeurIndex(indexServeur);
    // The server restricts the probe and the question for images only; a CSV archive is not
    // limited to the chosen server.
    const bool filtre = serveur && type != QLatin1String("CSV");

    bool donnees = false;
    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            // One row is enough to know that there is something to archive, hence the LIMIT 1
            // added below.
            QString sql = QStringLiteral("SELECT * FROM statistiques WHERE date>=? AND date<=?");
            if (filtre)
                sql += QStringLiteral(" AND serveur_id=?");
            Requete probe(sql + QStringLiteral(" LIMIT 1"));
            probe.lier(1, debut).lier(2, fin);
            // The third value is bound under the same condition that added its placeholder; the
            // two tests must stay identical.
            if (filtre)
                probe.lier(3, serveur->Id);
            donnees = probe.suivante();
        } catch (const ErreurBase &) {
            // A failed query is treated as a period without data. Catching it here also lets the
            // code reach the line that restores the cursor.
            donnees = false;
        }
        QGuiApplication::restoreOverrideCursor();
    }
    if (!donnees) {
        informer(window(), QLatin1Char('\n') + TexteEnLignes(Texte(kTexteAucuneDonnee)));
        return;
    }
    QString question = Texte(kTexteSauvegarder);
    // The caption carries three marks: %s for the file type, § for the start and $ for the end of
    // the period.
    question.replace(QStringLiteral("%s"), type)
        .replace(u'§', FormaterDate(QStringLiteral("(hh:nn)"), false, false, DateHeureDepuisUnixLocale(debut)))
        .replace(u'$', FormaterDate(QStringLiteral("(hh:nn)"), false, false, DateHeureDepuisUnixLocale(fin)));
    if (filtre)
        question += QStringLiteral("\n\n") + Texte(kTexteUniquementServeur).replace(u'%', serveur->NomServeur());
    if (!ConfirmerParBoite(window(), TexteEnLignes(question)))
        return;
    // Read again after the question, as the folder may have disappeared while the box was open.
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
    // One step per day, matching the one signal per day that moves the bar. From 1 to 3 March the
    // two midnights are 2 days apart, plus 1 gives 3.
    Serveurs_ArchivesProgression->setRange(0, int((DebutJour(fin) - debut) / 86400) + 1);
    Serveurs_ArchivesProgression->setValue(0);
    // The running state is set before the launch, so the bar is ready for the first day's signal;
    // a refused launch puts the group back to idle and is reported.
    activerArchivage(true);
    if (!m_graphiques.LancerGraphique(kModeArchive, infos)) {
        activerArchivage(false);
        Avertir(window(), QLatin1Char('\n') + TexteEnLignes(Texte(kTexteErreur)));
    }
}

} // namespace ondi
