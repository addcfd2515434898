/*
 * Lists the music files of a folder, previews one through a player and writes its overlap mark by
 * renaming the file. A scan fills the table, each row keeping its file's path; that path and a
 * number of seconds go to ChargerLectureOverlap, which opens the player, and a timer then moves
 * the slider along. ArreterLectureOverlap brings player, m_fichier, slider and buttons back to
 * rest together, and runs before a load, a scan or the renaming of the loaded file. Qt signals
 * changes by code and by the user alike, so m_barreParProgramme and m_remplissage tell them apart.
 */
#include "media/ui/overlap_page.h"

#include "foundation/overlap_suffix.h"
#include "foundation/texts.h"
#include "foundation/ui/dialogs.h"
#include "foundation/ui/page_widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace ondi {
namespace {

const QString kLegendeChoix = QStringLiteral("...");
constexpr int kTexteDossier = 392;
constexpr int kTexteSortie = 393;
constexpr int kTexteTitre = 394;
constexpr int kTexteSecondes = 395;
constexpr int kTexteRenommage = 396;
constexpr int kTextePage = 419;
constexpr int kTexteChoix = 861;
constexpr int kTexteActualiser = 862;
constexpr int kTexteListe = 863;
constexpr int kTexteBarre = 864;
constexpr int kTextePrecedent = 865;
constexpr int kTexteLecture = 866;
constexpr int kTextePause = 867;
constexpr int kTexteArret = 868;
constexpr int kTexteIci = 869;
constexpr int kTexteSuivant = 870;
constexpr int kIntervalleSuiviMs = 200;
constexpr int kLargeurValeur = 100;
// The preview of a row without a mark starts this far from the end.
constexpr double kSecondesSansMarque = 10.0;

// The mark's rows: blue text, on yellow once selected, on a light yellow
// (the BGR colour 9109503) otherwise.
const QColor kTexteLigne(0, 0, 255);
// 9109503 is 0x8AFFFF, read from the high byte as blue 138, green 255, red 255; QColor takes red
// first.
const QColor kFondLigne(255, 255, 138);
const QColor kFondSelection(255, 255, 0);

// Ties go to the even neighbour in the default rounding mode: 2.5 gives 2, 3.5 gives 4. The
// callers add 0.5 to a position first, so 12.3 s becomes 12.8 and shows as 13.
int Arrondi(double valeur)
{
    return int(std::nearbyint(valeur));
}

} // namespace

// The widgets must exist before anything else here runs, since the heading callback and
// ArreterLectureOverlap use them through plain pointers. The folder is not read yet: that waits
// for the page to be shown.
TPageOverlapping::TPageOverlapping(TReglagesOverlap &reglages, QWidget *parent)
    : QWidget(parent)
    , m_reglages(reglages)
{
    setObjectName(QStringLiteral("PageOverlapping"));
    construire();
    m_textes.Inscrire(this, [this] {
        m_liste->setHorizontalHeaderLabels({Texte(kTexteTitre), Texte(kTexteSecondes)});
    });
    OffSet_Timer.setInterval(kIntervalleSuiviMs);
    connect(&OffSet_Timer, &QTimer::timeout, this, &TPageOverlapping::OffSet_TimerTimer);
    // setText does not send editingFinished, so filling the field starts no scan. m_dossierQuitte
    // takes the same value, so leaving the field untouched starts none either, unless trimming
    // changes the text.
    m_repertoire->setText(m_reglages.Dossier);
    m_dossierQuitte = m_reglages.Dossier;
    // No player exists yet; the call is made for its other effect, an empty disabled slider and
    // disabled buttons.
    ArreterLectureOverlap();
    m_precedent->setEnabled(false);
    m_suivant->setEnabled(false);
    m_liste->setEnabled(false);
}

// The child widgets go later, in QWidget's own destructor, so the timer and the player end while
// the slider they feed still exists.
TPageOverlapping::~TPageOverlapping()
{
    OffSet_Timer.stop();
    m_lecteur.reset();
}

void TPageOverlapping::construire()
{
    m_textes.Legende(this, kTextePage);
    m_repertoire = EditionNommee(QStringLiteral("Overlap_Repertoire"));
    // editingFinished comes with Return or when the field is left, not at each key, so a
    // half-typed path is not scanned.
    connect(m_repertoire, &QLineEdit::editingFinished, this, &TPageOverlapping::Overlap_RepertoireChange);
    m_repertoireChoix = Bouton(QStringLiteral("Overlap_Repertoire2"), kLegendeChoix);
    m_textes.Nom(m_repertoireChoix, kTexteChoix);
    m_textes.Bulle(m_repertoireChoix, kTexteChoix);
    connect(m_repertoireChoix, &QPushButton::clicked, this, &TPageOverlapping::Overlap_Repertoire2Click);
    m_actualiser = m_textes.Legende(Bouton(QStringLiteral("Overlap_RepertoireActualiser"), {}), kTexteActualiser);
    connect(m_actualiser, &QPushButton::clicked, this, &TPageOverlapping::Overlap_RepertoireActualiserClick);

    m_peripherique = new QComboBox;
    m_peripherique->setObjectName(QStringLiteral("Overlap_Peripherique"));
    // The device names come from the sound server, some of them long: the
    // field keeps the width the page gives it.
    m_peripherique->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_peripherique->setMinimumContentsLength(20);
    // activated is sent for the user's choice, not for setCurrentIndex: refilling the chooser
    // leaves the stored output name as it was.
    connect(m_peripherique, &QComboBox::activated, this, &TPageOverlapping::Overlap_PeripheriqueSelect);

    m_liste = new QTableWidget(0, 2);
    m_liste->setObjectName(QStringLiteral("Overlap_Liste"));
    m_textes.Nom(m_liste, kTexteListe);
    m_liste->verticalHeader()->hide();
    m_liste->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_liste->setSelectionMode(QAbstractItemView::SingleSelection);
    // A double click previews; typing in the value column edits the mark.
    m_liste->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    m_liste->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_liste->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    m_liste->horizontalHeader()->resizeSection(1, kLargeurValeur);
    QPalette palette = m_liste->palette();
    palette.setColor(QPalette::Highlight, kFondSelection);
    palette.setColor(QPalette::HighlightedText, kTexteLigne);
    m_liste->setPalette(palette);
    // The filter sees Return, Space and Escape before the table does; otherwise a space typed in
    // the value column would open the editor.
    m_liste->installEventFilter(this);
    connect(m_liste, &QTableWidget::currentCellChanged, this, &TPageOverlapping::Overlap_ListeSelectCell);
    // The signal carries no modifier keys, so Ctrl is read from the application's state at the
    // time of the double click.
    connect(m_liste, &QTableWidget::cellDoubleClicked, this,
            [this] { Overlap_ListeDblClick(QApplication::keyboardModifiers() & Qt::ControlModifier); });
    // itemChanged also comes when code writes a cell, which m_remplissage masks. The row is
    // compared because Overlap_ListeValidate works on the current row, whatever item was changed.
    connect(m_liste, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!m_remplissage && item->column() == 1 && item->row() == m_liste->currentRow())
            Overlap_ListeValidate();
    });

    m_titre = LabelInformation(QStringLiteral("Overlap_BarreInfoTitre"));
    m_barre = new QSlider(Qt::Horizontal);
    m_barre->setObjectName(QStringLiteral("Overlap_Barre"));
    m_textes.Nom(m_barre, kTexteBarre);
    // Sent for a drag and for setValue alike; Overlap_BarreChange looks at m_barreParProgramme
    // before it moves the stream.
    connect(m_barre, &QSlider::valueChanged, this, &TPageOverlapping::Overlap_BarreChange);
    m_barreInfo = LabelInformation(QStringLiteral("Overlap_BarreInfo"));

    auto bouton = [this](const QString &nom, int legende, QStyle::StandardPixmap image) {
        QPushButton *b = m_textes.Legende(Bouton(nom, {}), legende);
        b->setIcon(style()->standardIcon(image));
        return b;
    };
    m_precedent = bouton(QStringLiteral("Overlap_Bouton1"), kTextePrecedent, QStyle::SP_MediaSkipBackward);
    connect(m_precedent, &QPushButton::clicked, this, [this] { Overlap_Bouton1Click(false); });
    m_lecture = bouton(QStringLiteral("Overlap_Bouton2"), kTexteLecture, QStyle::SP_MediaPlay);
    connect(m_lecture, &QPushButton::clicked, this, &TPageOverlapping::Overlap_Bouton2Click);
    m_pause = bouton(QStringLiteral("Overlap_Bouton3"), kTextePause, QStyle::SP_MediaPause);
    connect(m_pause, &QPushButton::clicked, this, &TPageOverlapping::Overlap_Bouton3Click);
    m_arret = bouton(QStringLiteral("Overlap_Bouton4"), kTexteArret, QStyle::SP_MediaStop);
    connect(m_arret, &QPushButton::clicked, this, &TPageOverlapping::Overlap_Bouton4Click);
    m_ici = bouton(QStringLiteral("Overlap_Bouton6"), kTexteIci, QStyle::SP_DialogApplyButton);
    connect(m_ici, &QPushButton::clicked, this, &TPageOverlapping::Overlap_Bouton6Click);
    m_suivant = bouton(QStringLiteral("Overlap_Bouton5"), kTexteSuivant, QStyle::SP_MediaSkipForward);
    connect(m_suivant, &QPushButton::clicked, this, [this] { Overlap_Bouton1Click(true); });

    auto *grille = new QGridLayout;
    grille->addWidget(m_textes.Etiquette(kTexteDossier, m_repertoire), 0, 0);
    auto *dossier = new QHBoxLayout;
    dossier->addWidget(m_repertoire, 1);
    dossier->addWidget(m_repertoireChoix);
    dossier->addWidget(m_actualiser);
    grille->addLayout(dossier, 0, 1);
    grille->addWidget(m_textes.Etiquette(kTexteSortie, m_peripherique), 1, 0);
    grille->addWidget(m_peripherique, 1, 1);
    grille->setColumnStretch(1, 1);

    auto *position = new QHBoxLayout;
    position->addWidget(m_barre, 1);
    position->addWidget(m_barreInfo);

    auto *boutons = new QHBoxLayout;
    // Play and pause share one place: exactly one of them shows.
    for (QPushButton *b : {m_precedent, m_lecture, m_pause, m_arret, m_ici, m_suivant})
        boutons->addWidget(b);
    boutons->addStretch(1);

    // The widgets were made without a parent: joining the layout installed on the page gives them
    // one, and with it their owner.
    auto *disposition = new QVBoxLayout(this);
    disposition->addLayout(grille);
    disposition->addWidget(m_liste, 1);
    disposition->addWidget(m_titre);
    disposition->addLayout(position);
    disposition->addLayout(boutons);
}

// Works because the chooser is filled in the order of m_sorties, so one index serves both.
// Changing or sorting one without the other would send the sound to another output. With nothing
// chosen the name is empty.
QString TPageOverlapping::SortieChoisie() const
{
    const int i = m_peripherique->currentIndex();
    return i >= 0 && i < m_sorties.size() ? m_sorties.at(i).NomSysteme : QString();
}

void TPageOverlapping::ActualiserPeripheriques()
{
    m_sorties = listerSorties();
    const QSignalBlocker blocage(m_peripherique);
    m_peripherique->clear();
    for (const TPeripheriqueSortie &s : m_sorties)
        m_peripherique->addItem(s.Nom);
    // A stored output that is absent now shows as the first entry, but the setting is not touched,
    // so it is selected again once it comes back. Without any output the index is -1.
    const int i = m_peripherique->findText(m_reglages.Peripherique);
    m_peripherique->setCurrentIndex(i >= 0 ? i : (m_sorties.isEmpty() ? -1 : 0));
}

void TPageOverlapping::showEvent(QShowEvent *evenement)
{
    QWidget::showEvent(evenement);
    // The window coming back from the taskbar or the desktop's pager shows
    // the page as it was left: a reading would stop the preview and move
    // the row, and the mark being typed would go to the first file.
    if (evenement->spontaneous())
        return;
    // An empty chooser is read again at the next showing, so a page first shown without outputs
    // can still find some later.
    if (m_peripherique->count() == 0)
        ActualiserPeripheriques();
    Overlap_RepertoireActualiserClick();
}

// Gives an empty string for a row of -1, one past the end or one without an item; callers test for
// that instead of checking the range.
QString TPageOverlapping::cheminLigne(int ligne) const
{
    const QTableWidgetItem *item = ligne >= 0 ? m_liste->item(ligne, 0) : nullptr;
    return item ? item->data(Qt::UserRole).toString() : QString();
}

// Compares the paths as exact strings and gives the first match, or -1 when the file is no longer
// listed.
int TPageOverlapping::ligneDe(const QString &chemin) const
{
    for (int i = 0; i < m_liste->rowCount(); ++i)
        if (cheminLigne(i) == chemin)
            return i;
    return -1;
}

void TPageOverlapping::Overlap_RepertoireChange()
{
    const QString dossier = m_repertoire->text().trimmed();
    m_reglages.Dossier = dossier;
    // A save may have taken the typed folder already: the list follows
    // what the field held when it was last left.
    if (dossier == m_dossierQuitte)
        return;
    m_dossierQuitte = dossier;
    Overlap_RepertoireActualiserClick();
}

// m_dossierQuitte is left alone on purpose: the difference is what makes Overlap_RepertoireChange
// scan once the field is left.
void TPageOverlapping::PrendreDossierSaisi()
{
    m_reglages.Dossier = m_repertoire->text().trimmed();
}

void TPageOverlapping::Overlap_Repertoire2Click()
{
    const QString choix = ChoisirDossier(this, {}, m_reglages.Dossier);
    if (choix.isEmpty())
        return;
    // setText sends no editingFinished, so the change is passed on by the direct call that
    // follows.
    m_repertoire->setText(QDir::toNativeSeparators(choix));
    Overlap_RepertoireChange();
}

// Reads the folder again and rebuilds every row, then makes the first file current. A mark still
// being typed and the loaded preview are lost, so it is called for a new folder, a showing of the
// page or the refresh button.
void TPageOverlapping::Overlap_RepertoireActualiserClick()
{
    // Leaves before the wait cursor is set: override cursors stack, and each one set needs its
    // restore.
    if (!demarrageTermine())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ArreterLectureOverlap();
    // Stays disabled when the folder gives no file, and AppliquerValeurOverlap does nothing while
    // it is.
    m_liste->setEnabled(false);
    const QList<TFichierOverlap> fichiers = ScannerDossierOverlap(m_reglages.Dossier, decodeurWMA());
    m_remplissage = true;
    {
        // Emptying the table moves the current cell and filling it changes items; with the signals
        // held back, neither selects a row nor renames a file halfway through.
        const QSignalBlocker blocage(m_liste);
        m_liste->setRowCount(0);
        m_liste->setRowCount(int(fichiers.size()));
        for (int i = 0; i < fichiers.size(); ++i) {
            auto *nom = new QTableWidgetItem(QFileInfo(fichiers.at(i).Chemin).fileName());
            // The cell shows the bare file name, so the full path travels with the item;
            // cheminLigne reads it back, and a rename must update both.
            nom->setData(Qt::UserRole, fichiers.at(i).Chemin);
            // Leaves the value column as the one that can be typed in.
            nom->setFlags(nom->flags() & ~Qt::ItemIsEditable);
            auto *valeur = new QTableWidgetItem(fichiers.at(i).Valeur);
            for (QTableWidgetItem *item : {nom, valeur}) {
                item->setForeground(kTexteLigne);
                item->setBackground(kFondLigne);
            }
            m_liste->setItem(i, 0, nom);
            m_liste->setItem(i, 1, valeur);
        }
    }
    m_remplissage = false;
    // With a single file, previous and next would lead back to the same row.
    const bool plusieurs = fichiers.size() >= 2;
    m_precedent->setEnabled(plusieurs);
    m_suivant->setEnabled(plusieurs);
    if (!fichiers.isEmpty()) {
        m_liste->setEnabled(true);
        // Done after the signals are back, so that Overlap_ListeSelectCell runs and highlights the
        // row. Column 1 is taken so that a typed key edits the mark at once.
        m_liste->setCurrentCell(0, 1);
        m_liste->scrollToItem(m_liste->item(0, 0));
    }
    QApplication::restoreOverrideCursor();
}

void TPageOverlapping::afficherTitre()
{
    // Drops the last extension only: "a.b.mp3" shows as "a.b". The 40 pixels below keep some text
    // when the label has hardly any width yet, and the tooltip holds the full name.
    const QString nom = QFileInfo(m_fichier).completeBaseName();
    m_titre->setText(m_titre->fontMetrics().elidedText(nom, Qt::ElideRight, std::max(m_titre->width(), 40)));
    m_titre->setToolTip(nom);
}

// Opens the file and places it without playing; Overlap_Bouton2Click does that. The seconds go to
// DebutLectureOverlap, which turns them into a start position. The path must not be a reference to
// m_fichier, since the stop on the first line empties it.
void TPageOverlapping::ChargerLectureOverlap(const QString &fichier, double secondes)
{
    ArreterLectureOverlap();
    if (!QFileInfo(fichier).isFile())
        return;
    // The earlier player is already released here, so two of them do not exist at once.
    m_lecteur = TLecteurAudio::Ouvrir(fichier, SortieChoisie());
    if (!m_lecteur) {
        // A file the player cannot open leaves it stopped, without a message.
        ArreterLectureOverlap();
        return;
    }
    m_fichier = fichier;
    const double longueur = m_lecteur->LongueurSecondes();
    m_barreParProgramme = true;
    // Comes before the label is refreshed, because Overlap_BarreChange clears the text of a
    // disabled slider.
    m_barre->setEnabled(true);
    m_barre->setTickPosition(QSlider::TicksBelow);
    // The range comes before the value: the stop left it at 0 to 0, and the slider would cut any
    // value down to 0.
    m_barre->setMaximum(MaximumBarreOverlap(longueur));
    // A bar of 254 gets a tick every 25; one of 7 would get 7 / 10 = 0, raised to 1.
    m_barre->setTickInterval(std::max(1, m_barre->maximum() / 10));
    m_lecteur->DefinirPositionSecondes(DebutLectureOverlap(longueur, secondes));
    // The position is read back from the player: 230.2 s shows as 231. setValue sends nothing when
    // the value stays the same, hence the direct call below.
    m_barre->setValue(Arrondi(m_lecteur->PositionSecondes() + 0.5));
    // The label follows; the stream stays where it was placed, not at the
    // bar's whole second.
    Overlap_BarreChange();
    m_barreParProgramme = false;
    ActualiserBoutonsOverlap(Bascule::Oui, Bascule::Non, Bascule::Oui, Bascule::Oui);
    afficherTitre();
}

// Can be called at any time, with or without a player. Afterwards m_fichier is empty and m_lecteur
// null; they are set together only when a load succeeds, so an empty m_fichier means that nothing
// is loaded.
void TPageOverlapping::ArreterLectureOverlap()
{
    OffSet_Timer.stop();
    m_lecteur.reset();
    m_fichier.clear();
    m_barreParProgramme = true;
    m_barre->setTickPosition(QSlider::NoTicks);
    m_barre->setRange(0, 0);
    // Disabled before Overlap_BarreChange, which then clears the time label instead of showing a
    // zero length.
    m_barre->setEnabled(false);
    Overlap_BarreChange();
    m_barreParProgramme = false;
    ActualiserBoutonsOverlap(Bascule::Non, Bascule::Non, Bascule::Non, Bascule::Non);
    m_titre->clear();
    m_titre->setToolTip({});
}

// Inchange keeps a button's enabled state, but which of play and pause shows is worked out from
// the arguments alone, not from what was shown before.
void TPageOverlapping::ActualiserBoutonsOverlap(Bascule lecture, Bascule pause, Bascule ici, Bascule arret)
{
    auto appliquer = [](QPushButton *b, Bascule v) {
        if (v != Bascule::Inchange)
            b->setEnabled(v == Bascule::Oui);
    };
    appliquer(m_lecture, lecture);
    appliquer(m_pause, pause);
    appliquer(m_ici, ici);
    appliquer(m_arret, arret);
    // Pause shows only when it is asked for and play is not: (Non, Oui) shows pause, (Oui, Non)
    // shows play, and at rest (Non, Non) shows a disabled play button.
    const bool lectureVisible = !(lecture != Bascule::Oui && pause == Bascule::Oui);
    m_lecture->setVisible(lectureVisible);
    m_pause->setVisible(!lectureVisible);
}

void TPageOverlapping::Overlap_Bouton2Click()
{
    if (!m_lecteur)
        return;
    ActualiserBoutonsOverlap(Bascule::Non, Bascule::Oui, Bascule::Oui, Bascule::Oui);
    m_lecteur->Jouer();
    OffSet_Timer.start();
}

void TPageOverlapping::Overlap_Bouton3Click()
{
    if (!m_lecteur)
        return;
    ActualiserBoutonsOverlap(Bascule::Oui, Bascule::Non, Bascule::Inchange, Bascule::Inchange);
    // The timer is left running; it stops itself once the player reports Arrete.
    m_lecteur->Pause();
}

void TPageOverlapping::Overlap_Bouton4Click()
{
    ArreterLectureOverlap();
}

// setValue sends valueChanged before it returns, so the flag covers it: the time label follows,
// but the stream is not moved back to a whole second.
void TPageOverlapping::placerBarre(int valeur)
{
    m_barreParProgramme = true;
    m_barre->setValue(valeur);
    m_barreParProgramme = false;
}

// Follows the player while it is not Arrete, then ends its own timer and gives play back. Stop and
// the mark button stay as they were, since the file is still loaded.
void TPageOverlapping::OffSet_TimerTimer()
{
    if (!m_lecteur) {
        OffSet_Timer.stop();
        ActualiserBoutonsOverlap(Bascule::Non, Bascule::Non, Bascule::Non, Bascule::Non);
        return;
    }
    placerBarre(Arrondi(m_lecteur->PositionSecondes() + 0.5));
    if (m_lecteur->Etat() != TEtatLecture::Arrete)
        return;
    OffSet_Timer.stop();
    ActualiserBoutonsOverlap(Bascule::Oui, Bascule::Non, Bascule::Inchange, Bascule::Inchange);
    // The slider cuts a larger value to its maximum, so reaching it marks the end. A stream halted
    // earlier keeps its place, and the next play goes on from there.
    if (m_barre->value() >= m_barre->maximum()) {
        // Heard to its end: the next play starts again from the top, where
        // the bar now stands.
        placerBarre(0);
        m_lecteur->DefinirPositionSecondes(0);
    }
}

void TPageOverlapping::Overlap_BarreChange()
{
    if (!m_barre->isEnabled()) {
        m_barreInfo->clear();
        return;
    }
    m_barreInfo->setText(FormaterMinutesSecondes(m_barre->value()) + QStringLiteral(" / ")
                         + FormaterMinutesSecondes(m_barre->maximum()));
    // Only a move by the user places the stream. Without the flag, each tick of the timer would
    // seek to the rounded second and make the sound jump.
    if (!m_barreParProgramme && m_lecteur)
        m_lecteur->DefinirPositionSecondes(m_barre->value());
}

void TPageOverlapping::Overlap_PeripheriqueSelect()
{
    const int i = m_peripherique->currentIndex();
    // The name shown is what gets stored, and ActualiserPeripheriques looks it up by that text;
    // the player gets the system name instead. An open player is switched in place, without
    // loading the file again.
    m_reglages.Peripherique = i >= 0 ? m_peripherique->itemText(i) : QString();
    if (m_lecteur)
        m_lecteur->DefinirSortie(SortieChoisie());
}

void TPageOverlapping::Overlap_ListeSelectCell()
{
    const int ligne = m_liste->currentRow();
    if (ligne >= 0) {
        // The whole row shows chosen, the current cell staying where the
        // click or the arrow put it: in the value column a key typed edits
        // the mark (selectRow would take the cell back to the name).
        m_liste->selectionModel()->select(m_liste->model()->index(ligne, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_liste->scrollToItem(m_liste->item(ligne, 0));
    }
    // The signal also comes when the cell changes within a row: the preview goes on there, and
    // stops once the current row holds another file.
    if (!m_fichier.isEmpty() && (ligne < 0 || cheminLigne(ligne) != m_fichier))
        ArreterLectureOverlap();
}

// Loads the current row's file. Ctrl passes 0 seconds instead of the mark.
void TPageOverlapping::Overlap_ListeDblClick(bool ctrl)
{
    const int ligne = m_liste->currentRow();
    const QString fichier = cheminLigne(ligne);
    if (fichier.isEmpty())
        return;
    if (ctrl) {
        ChargerLectureOverlap(fichier, 0);
        return;
    }
    // A text that gives no number falls back to the 10 seconds of kSecondesSansMarque.
    const auto valeur = LireNombrePositif(m_liste->item(ligne, 1)->text());
    ChargerLectureOverlap(fichier, valeur ? *valeur : kSecondesSansMarque);
}

void TPageOverlapping::Overlap_Bouton1Click(bool suivant)
{
    const int n = m_liste->rowCount();
    if (n == 0)
        return;
    // Wraps at both ends: with 5 rows, next from row 4 gives 0 and previous from row 0 gives 4.
    // With no current row (-1) the same tests give 0 and 4.
    int ligne = m_liste->currentRow();
    if (suivant)
        ligne = ligne + 1 >= n ? 0 : ligne + 1;
    else
        ligne = ligne - 1 < 0 ? n - 1 : ligne - 1;
    // A change of row runs Overlap_ListeSelectCell, which stops the former preview; the call below
    // then loads the new file, ready but not playing.
    m_liste->setCurrentCell(ligne, 1);
    m_liste->scrollToItem(m_liste->item(ligne, 0));
    Overlap_ListeDblClick(false);
}

// Reads the mark from the current row's cell, so the cell must hold the new text before the call.
void TPageOverlapping::Overlap_ListeValidate()
{
    const int ligne = m_liste->currentRow();
    if (ligne < 0)
        return;
    AppliquerValeurOverlap(cheminLigne(ligne), ValeurSaisieOverlap(m_liste->item(ligne, 1)->text()));
}

void TPageOverlapping::Overlap_Bouton6Click()
{
    const int ligne = m_liste->currentRow();
    // The position belongs to the loaded file; the mark is written only if the current row is that
    // file.
    if (!m_lecteur || ligne < 0 || cheminLigne(ligne) != m_fichier)
        return;
    const QString valeur = ValeurRestanteOverlap(m_lecteur->LongueurSecondes(), m_lecteur->PositionSecondes());
    // Without the flag, setText would itself apply the mark through itemChanged, and the call
    // below would do so a second time.
    m_remplissage = true;
    m_liste->item(ligne, 1)->setText(valeur);
    m_remplissage = false;
    Overlap_ListeValidate();
}

// Renames the file for its new mark and carries row and preview over to the new path. A missing
// file counts as a failed rename.
void TPageOverlapping::AppliquerValeurOverlap(const QString &fichier, const QString &valeur)
{
    if (!m_liste->isEnabled())
        return;
    // Looked up before the rename, while the row still holds the old path.
    const int ligne = ligneDe(fichier);
    // Starts as a failure with the path unchanged, which is what stays when the file is missing.
    TRenommageOverlap renommage{false, fichier};
    double reste = -1;
    if (QFileInfo(fichier).isFile()) {
        if (m_lecteur && m_fichier == fichier) {
            // Taken before the player goes: at 228 s of 240 it is 12, and the preview is placed
            // again from those 12 seconds. The -1 set above means that no preview has to come
            // back.
            reste = std::max(m_lecteur->LongueurSecondes() - m_lecteur->PositionSecondes(), 0.0);
            // The player has the file open, so it is released before the name changes.
            ArreterLectureOverlap();
        }
        renommage = RenommerOverlap(fichier, valeur);
    }
    if (ligne >= 0) {
        // Writing the cells would otherwise come back here through itemChanged. The path is
        // updated even without success, and the value is then emptied.
        m_remplissage = true;
        QTableWidgetItem *nom = m_liste->item(ligne, 0);
        nom->setData(Qt::UserRole, renommage.Chemin);
        nom->setText(QFileInfo(renommage.Chemin).fileName());
        m_liste->item(ligne, 1)->setText(renommage.Reussi ? valeur : QString());
        m_remplissage = false;
    }
    // The preview comes back ready at its place but not playing, even if it was playing before.
    if (reste >= 0)
        ChargerLectureOverlap(renommage.Chemin, reste);
    // Comes last, so that row and preview are settled when the message shows; it names the file by
    // its old name.
    if (!renommage.Reussi)
        Avertir(this, u'\n' + Texte(kTexteRenommage).replace(u'%', QFileInfo(fichier).fileName()));
}

// Returning true keeps a handled key from the table; the others go on to it.
bool TPageOverlapping::eventFilter(QObject *objet, QEvent *evenement)
{
    // Keys reach the list only outside an edit: the editor takes its own.
    if (objet == m_liste && evenement->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(evenement)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Applies the mark shown, changed or not. Return inside an open editor gets there
            // through itemChanged instead.
            Overlap_ListeValidate();
            return true;
        case Qt::Key_Space:
            // isHidden tells whether the button itself was hidden, while isVisible would also be
            // false on a page not shown. Space thus plays, pauses, or loads the current row when
            // neither button can be used.
            if (!m_lecture->isHidden() && m_lecture->isEnabled())
                Overlap_Bouton2Click();
            else if (!m_pause->isHidden() && m_pause->isEnabled())
                Overlap_Bouton3Click();
            else
                Overlap_ListeDblClick(false);
            return true;
        case Qt::Key_Escape:
            ArreterLectureOverlap();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(objet, evenement);
}

} // namespace ondi
