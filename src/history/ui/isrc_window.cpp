/*
 * Lists the tracks of a CD or a folder with their ISRC codes, lets the operator preview them, and
 * reports which button closed the dialog. ISRC_LecteursChange starts the analysis thread, whose
 * callbacks fill m_lignes and the grid in step; TerminerAnalyse then gives the controls back.
 * JouerLigne opens the current row in m_lecteur, and OffSet_Timer keeps the slider and the buttons
 * in line with it. Closing depends on m_resultat: while it is 0, done and closeEvent refuse unless
 * the session is ending. The analysis is stopped before the dialog closes or is destroyed, because
 * its callbacks work on the dialog's widgets.
 */
#include "history/ui/isrc_window.h"

#include "foundation/dates.h"
#include "foundation/texts.h"
#include "foundation/ui/caption_table.h"
#include "foundation/ui/dialogs.h"
#include "foundation/ui/page_widgets.h"
#include "foundation/ui/work_area.h"
#include "history/ui/page_texts.h"
#include "media/cd_info.h"
#include "media/overlap.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ondi {
namespace {

// Numbers of texts for Texte and m_legendes, like those of the enum further down.
constexpr int kTexteAnalyse = 213;
constexpr int kTexteCopier = 488;
constexpr int kTexteAucuneDonnee = 489;
constexpr int kTexteChoix = 490;
constexpr int kTexteArret = 495;
constexpr int kTexteToutAjouter = 532;
// The playlist item that opens the window names it too.
constexpr int kTexteTitre = 286;
// The time an analysis has to end by itself after Stop, one second, before HorlogeStopTimer ends
// it with ArreterThread.
constexpr int kDelaiArretMs = 1000;
// The player's position is read five times a second while OffSet_Timer runs.
constexpr int kIntervalleSuiviMs = 200;
// The column order is shared by kTextesEntetes, the texts of ecrireLigne, the exceptions in
// colorer and the stored widths; a new column has to be added to each.
constexpr int kColonnes = 8;
constexpr int kLargeurMinimale = 10;

// The window's other texts; "..." stays as it is.
enum : int {
    kTexteStopper = 763,
    kTexteRecalculer = 778,
    kTexteAnnuler = 779,
    kTexteNomChoix = 780,
    kTexteReglage = 781,
    kTexteSortie = 782,
    kTextePrecedent = 783,
    kTexteLecture = 784,
    kTextePause = 785,
    kTexteArretLecture = 786,
    kTexteSuivant = 787,
    kTexteNomBarre = 788,
    kTexteNomGrille = 789,
    kTexteNomProgression = 790,
};
const QString kLegendeChoix = QStringLiteral("...");
// The playlist's column captions: track, artist, title, duration, ISRC,
// catalogue reference, author, composer.
constexpr int kTextesEntetes[kColonnes] = {439, 235, 236, 426, 435, 436, 429, 430};
// A repeated value: pure blue raised 60 % of the way to white.
const QColor kCouleurRepetition(153, 153, 255);

// The dialog built last, for Instance. It is not owned here, and is null once that dialog is
// destroyed.
TFicheISRC *g_instance = nullptr;

int ArrondiDemiHaut(double valeur)
{
    return int(std::floor(valeur + 0.5));
}

} // namespace

// Builds the controls first, since the texts, the column widths and viderGrille all work on them,
// then restores the stored geometry.
TFicheISRC::TFicheISRC(TReglagesFicheISRC &reglages, QWidget *parent)
    : QDialog(parent)
    , m_reglages(reglages)
{
    setObjectName(QStringLiteral("FicheISRC"));
    g_instance = this;
    construire();
    m_legendes.Inscrire(this, [this] { appliquerTextes(); });
    HorlogeStop.setInterval(kDelaiArretMs);
    // Single shot: one press of Stop leads to at most one forced end.
    HorlogeStop.setSingleShot(true);
    connect(&HorlogeStop, &QTimer::timeout, this, &TFicheISRC::HorlogeStopTimer);
    OffSet_Timer.setInterval(kIntervalleSuiviMs);
    connect(&OffSet_Timer, &QTimer::timeout, this, &TFicheISRC::OffSet_TimerTimer);

    // FormCreate: size, place and widths restored within the work area of
    // the monitor the stored place lands on (a monitor that is gone gives
    // way to the nearest), or centred on the primary monitor's. The title
    // bar and borders are not known before the window manager frames the
    // window: the whole frame is fitted then, and at each showing, so the
    // buttons never lie under a panel.
    const QList<QRect> aires = AiresTravail();
    // -1 in either coordinate counts as no stored place, so a window left exactly at -1 on one
    // axis is centred the next time.
    const bool placeStockee = m_reglages.Haut != -1 && m_reglages.Gauche != -1;
    // Any stored value is taken, held where the sums of a rectangle stay
    // within an int.
    const auto place = [](int valeur) { return std::clamp(valeur, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX); };
    // A width or height of zero or less becomes 1, which keeps the rectangle from being empty when
    // AireDe looks for its monitor.
    const auto taille = [](int valeur) { return std::clamp(valeur, 1, QWIDGETSIZE_MAX); };
    const QRect stockee(place(m_reglages.Gauche), place(m_reglages.Haut), taille(m_reglages.Largeur),
                        taille(m_reglages.Hauteur));
    QRect aire = placeStockee ? AireDe(stockee, aires) : aires.value(0);
    // value(0) gives an empty rectangle when no work area is reported; this size stands in, so
    // that the limits below do not shrink the window to nothing.
    if (aire.isEmpty())
        aire = QRect(0, 0, 1920, 1080);
    // The size is cut before the place is worked out: a stored width of 2500 on an area 1920 wide
    // becomes 1920, and DansAire then places a window that can fit.
    resize(std::min(stockee.width(), aire.width()), std::min(stockee.height(), aire.height()));
    if (placeStockee)
        move(DansAire(QRect(stockee.topLeft(), size()), aire).topLeft());
    else
        move(aire.center() - rect().center());
    new TCadreDansAire(*this);
    // The stored text is turned into widths, given the minimum and the width of the area as
    // limits. The loop reads eight entries, so the list must hold at least as many.
    const QList<int> largeurs = LargeursFicheISRC(m_reglages.Largeurs, kLargeurMinimale, aire.width());
    for (int c = 0; c < kColonnes; ++c)
        m_grille->setColumnWidth(c, largeurs[c]);
    // Starts with the grid hidden and the player's controls at rest.
    viderGrille();
}

TFicheISRC::~TFicheISRC()
{
    // The thread's callbacks hold this, so it is stopped before the members they use are
    // destroyed.
    ArreterThread(m_analyse, true);
    // A newer dialog may have taken the place meanwhile; its pointer must not be cleared by the
    // older one.
    if (g_instance == this)
        g_instance = nullptr;
}

TFicheISRC *TFicheISRC::Instance()
{
    return g_instance;
}

// Creates the controls without a parent; the layouts set on the dialog and on the group box adopt
// them at the end. A widget left out of the layouts would stay a separate window with no owner.
void TFicheISRC::construire()
{
    m_legende = m_legendes.Legende(new QLabel, kTexteChoix);
    m_legende->setObjectName(QStringLiteral("ISRC_Legende"));
    m_lecteurs = new QComboBox;
    m_lecteurs->setObjectName(QStringLiteral("ISRC_Lecteurs"));
    m_lecteurs->setEditable(true);
    // A path typed by hand is used but not added to the list, which remplirLecteurs fills with the
    // drives.
    m_lecteurs->setInsertPolicy(QComboBox::NoInsert);
    m_legende->setBuddy(m_lecteurs);
    // activated answers the operator's choice, not changes made by code, so refilling the list in
    // remplirLecteurs does not start an analysis.
    connect(m_lecteurs, &QComboBox::activated, this, &TFicheISRC::ISRC_LecteursChange);
    m_choix = Bouton(QStringLiteral("ISRC_Choix"), kLegendeChoix);
    m_legendes.Bulle(m_choix, kTexteNomChoix);
    m_legendes.Nom(m_choix, kTexteNomChoix);
    connect(m_choix, &QPushButton::clicked, this, [this] {
        const QString choix = ChoisirDossier(this, {}, m_lecteurs->currentText());
        if (choix.isEmpty())
            return;
        m_lecteurs->setEditText(QDir::toNativeSeparators(choix));
        // setEditText does not emit activated, so the analysis of the chosen folder is started by
        // hand.
        ISRC_LecteursChange();
    });
    m_recalculer = m_legendes.Legende(Bouton(QStringLiteral("ISRC_Recalculer"), QString()), kTexteRecalculer);
    connect(m_recalculer, &QPushButton::clicked, this, &TFicheISRC::ISRC_RecalculerClick);
    m_stopper = m_legendes.Legende(Bouton(QStringLiteral("ISRC_Stopper"), QString()), kTexteStopper);
    connect(m_stopper, &QPushButton::clicked, this, &TFicheISRC::ISRC_StopperClick);
    m_stopper->hide();
    m_progression = new QProgressBar;
    m_progression->setObjectName(QStringLiteral("ISRC_Progression"));
    m_legendes.Nom(m_progression, kTexteNomProgression);
    m_progression->hide();
    m_panneau = LabelInformation(QStringLiteral("ISRC_Panneau"));
    m_panneau->setAlignment(Qt::AlignCenter);

    m_grille = new QTableWidget(0, kColonnes);
    m_grille->setObjectName(QStringLiteral("ISRC_GrilleInfos"));
    m_legendes.Nom(m_grille, kTexteNomGrille);
    QFont gras = m_grille->horizontalHeader()->font();
    gras.setBold(true);
    m_grille->horizontalHeader()->setFont(gras);
    m_grille->verticalHeader()->hide();
    m_grille->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grille->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grille->setSelectionMode(QAbstractItemView::SingleSelection);
    // Two filters are needed: mouse events on cells arrive at the viewport, keys at the table
    // itself.
    m_grille->viewport()->installEventFilter(this);
    m_grille->installEventFilter(this);
    // Keeps the column for ISRC_MenuCopierClick and for moving between rows. It is -1 when the
    // grid has no current cell, as after it is emptied.
    connect(m_grille, &QTableWidget::currentCellChanged, this, [this](int, int colonne) { m_colonne = colonne; });
    connect(m_grille, &QTableWidget::cellDoubleClicked, this, &TFicheISRC::JouerLigne);

    m_peripherique = new QComboBox;
    m_peripherique->setObjectName(QStringLiteral("ISRC_Peripherique"));
    m_titre = LabelInformation(QStringLiteral("ISRC_BarreInfoTitre"));
    m_barre = new QSlider(Qt::Horizontal);
    m_barre->setObjectName(QStringLiteral("ISRC_Barre"));
    m_legendes.Nom(m_barre, kTexteNomBarre);
    m_barre->setTickPosition(QSlider::TicksBelow);
    m_barre->hide();
    connect(m_barre, &QSlider::valueChanged, this, &TFicheISRC::ISRC_BarreChange);
    m_barreInfo = LabelInformation(QStringLiteral("ISRC_BarreInfo"));
    // The five player buttons start disabled. JouerLigne, TerminerAnalyse and the player's
    // handlers enable them as rows and a player become available.
    auto bouton = [this](const QString &nom, QStyle::StandardPixmap image, int bulle) {
        QPushButton *b = Bouton(nom, QString());
        b->setIcon(style()->standardIcon(image));
        b->setEnabled(false);
        m_legendes.Bulle(b, bulle);
        m_legendes.Nom(b, bulle);
        return b;
    };
    m_precedent = bouton(QStringLiteral("ISRC_Bouton1"), QStyle::SP_MediaSkipBackward, kTextePrecedent);
    connect(m_precedent, &QPushButton::clicked, this, [this] { ISRC_Bouton1Click(false); });
    m_lecture = bouton(QStringLiteral("ISRC_Bouton2"), QStyle::SP_MediaPlay, kTexteLecture);
    connect(m_lecture, &QPushButton::clicked, this, &TFicheISRC::ISRC_Bouton2Click);
    m_pause = bouton(QStringLiteral("ISRC_Bouton3"), QStyle::SP_MediaPause, kTextePause);
    connect(m_pause, &QPushButton::clicked, this, &TFicheISRC::ISRC_Bouton3Click);
    m_arret = bouton(QStringLiteral("ISRC_Bouton4"), QStyle::SP_MediaStop, kTexteArretLecture);
    connect(m_arret, &QPushButton::clicked, this, &TFicheISRC::ISRC_Bouton4Click);
    m_suivant = bouton(QStringLiteral("ISRC_Bouton5"), QStyle::SP_MediaSkipForward, kTexteSuivant);
    connect(m_suivant, &QPushButton::clicked, this, [this] { ISRC_Bouton1Click(true); });

    m_copier = m_legendes.Legende(Bouton(QStringLiteral("ISRC_Copier"), QString()), kTexteCopier);
    connect(m_copier, &QPushButton::clicked, this, [this] { fermerAvec(kResultatCopier); });
    m_ajouter = m_legendes.Legende(Bouton(QStringLiteral("ISRC_Ajouter"), QString()), kTexteToutAjouter);
    connect(m_ajouter, &QPushButton::clicked, this, [this] { fermerAvec(kResultatToutAjouter); });
    m_annuler = m_legendes.Legende(Bouton(QStringLiteral("ISRC_Annuler"), QString()), kTexteAnnuler);
    connect(m_annuler, &QPushButton::clicked, this, [this] { fermerAvec(kResultatAnnuler); });

    auto *choix = new QHBoxLayout;
    choix->addWidget(m_lecteurs, 1);
    choix->addWidget(m_choix);
    choix->addWidget(m_recalculer);
    choix->addWidget(m_stopper);

    auto *reglage = m_legendes.Legende(new QGroupBox, kTexteReglage);
    m_reglage = reglage;
    reglage->setObjectName(QStringLiteral("ISRC_Reglage"));
    auto *sortie = new QHBoxLayout;
    m_sortieLabel = m_legendes.Etiquette(kTexteSortie, m_peripherique);
    sortie->addWidget(m_sortieLabel);
    sortie->addWidget(m_peripherique, 1);
    auto *position = new QHBoxLayout;
    position->addWidget(m_barre, 1);
    position->addWidget(m_barreInfo);
    auto *commandes = new QHBoxLayout;
    // Play and pause share one place: exactly one of them shows.
    for (QPushButton *b : {m_precedent, m_lecture, m_pause, m_arret, m_suivant})
        commandes->addWidget(b);
    commandes->addWidget(m_titre, 1);
    auto *dispositionReglage = new QVBoxLayout(reglage);
    dispositionReglage->addLayout(sortie);
    dispositionReglage->addLayout(position);
    dispositionReglage->addLayout(commandes);

    auto *boutons = new QHBoxLayout;
    boutons->addStretch(1);
    boutons->addWidget(m_copier);
    boutons->addWidget(m_ajouter);
    boutons->addWidget(m_annuler);

    auto *disposition = new QVBoxLayout(this);
    disposition->addWidget(m_legende);
    disposition->addLayout(choix);
    disposition->addWidget(m_progression);
    disposition->addWidget(m_panneau);
    disposition->addWidget(m_grille, 1);
    disposition->addWidget(reglage);
    disposition->addLayout(boutons);
}

// Puts in place the texts the caption table does not handle. The title comes from a menu caption,
// without its shortcut mark and final dots: "&Read ISRC ..." becomes "Read ISRC", the last trim
// removing the space that stood before the dots.
void TFicheISRC::appliquerTextes()
{
    QString titre = Texte(kTexteTitre).remove(u'&').trimmed();
    if (titre.endsWith(QStringLiteral("...")))
        titre.chop(3);
    setWindowTitle(titre.trimmed());
    QStringList entetes;
    for (int numero : kTextesEntetes)
        entetes << Texte(numero);
    m_grille->setHorizontalHeaderLabels(entetes);
}

int TFicheISRC::Afficher()
{
    // Cleared so that the result of an earlier showing cannot let this one close without a button.
    m_resultat = 0;
    const int resultat = exec();
    // Size, place, widths and source are kept however the dialog was closed, Cancel included.
    EnregistrerReglages();
    return resultat;
}

// Takes the measures the constructor restores: x() and y() include the frame, as move() expects,
// while width() and height() leave it out, as resize() does.
void TFicheISRC::EnregistrerReglages()
{
    m_reglages.Largeur = width();
    m_reglages.Hauteur = height();
    m_reglages.Haut = y();
    m_reglages.Gauche = x();
    QList<int> largeurs;
    for (int c = 0; c < kColonnes; ++c)
        largeurs << m_grille->columnWidth(c);
    m_reglages.Largeurs = TexteLargeursFicheISRC(largeurs);
    m_reglages.Dossier = m_lecteurs->currentText();
}

int TFicheISRC::LigneSelectionnee() const
{
    // -1 when no row is current.
    return m_grille->currentRow();
}

void TFicheISRC::LibererAnalyse()
{
    ArreterThread(m_analyse, true);
}

bool TFicheISRC::AnalyseEnCours() const
{
    return m_analyse.Occupe();
}

// Refills the list of drives without losing the source in the field; the stored folder serves when
// the field is empty.
void TFicheISRC::remplirLecteurs()
{
    // Read before clear(), which empties the field as well.
    const QString texte = m_lecteurs->currentText().isEmpty() ? m_reglages.Dossier : m_lecteurs->currentText();
    m_lecteurs->clear();
    m_lecteurs->addItems(lecteursCD ? lecteursCD() : QStringList());
    // Must come last: adding items to an empty combo box selects the first one and would leave its
    // name in the field.
    m_lecteurs->setEditText(texte);
}

void TFicheISRC::showEvent(QShowEvent *evenement)
{
    QDialog::showEvent(evenement);
    // The window, or the main window, restored from the taskbar: the
    // operator did not open it again. The running analysis, the rows and
    // the output chosen for the preview stay as they were.
    if (evenement->spontaneous())
        return;
    m_resultat = 0;
    m_legendes.Appliquer();
    appliquerTextes();
    // Kept in the same order as the combo box, because JouerLigne finds the system name of the
    // output by the box's index.
    m_sorties = listerSorties ? listerSorties() : QList<TPeripheriqueSortie>();
    m_peripherique->clear();
    for (const TPeripheriqueSortie &s : m_sorties)
        m_peripherique->addItem(s.Nom);
    const int choisi = m_peripherique->findText(peripheriqueLecture ? peripheriqueLecture() : QString());
    // findText gives -1 when the playback device is not among the outputs; the first one is then
    // proposed.
    m_peripherique->setCurrentIndex(choisi >= 0 ? choisi : 0);
    ArreterThread(m_analyse, true);
    remplirLecteurs();
    // Rows left from an earlier showing are offered again as they are, with the buttons that act
    // on them.
    m_grille->setVisible(m_grille->rowCount() > 0);
    m_copier->setEnabled(m_grille->rowCount() > 0);
    m_ajouter->setEnabled(m_grille->rowCount() > 0);
}

// Playback stops first, as the player belongs to a row about to go. m_lignes and the grid are
// emptied together because a row number is used as the index in both.
void TFicheISRC::viderGrille()
{
    ArreterLecture();
    m_lignes.clear();
    m_grille->setRowCount(0);
    m_grille->hide();
}

// Writes row ligne of m_lignes into the grid. The row must exist in both, so AjouterLigne enlarges
// the grid before calling this.
void TFicheISRC::ecrireLigne(int ligne)
{
    const TLigneISRC &l = m_lignes[ligne];
    const QStringList textes{
        QString::number(l.Piste),
        l.Artiste,
        l.Titre,
        FormaterDuree(l.Duree, true, true),
        l.ISRC.isEmpty() ? QStringLiteral("?") : FormaterISRC(l.ISRC),
        l.Reference,
        l.Auteur,
        l.Compositeur,
    };
    for (int c = 0; c < kColonnes; ++c) {
        QTableWidgetItem *item = m_grille->item(ligne, c);
        // A new row has no items yet; a row changed by ModifierLigne has them, and only their text
        // is replaced.
        if (!item) {
            item = new QTableWidgetItem;
            m_grille->setItem(ligne, c, item);
        }
        item->setText(textes[c]);
    }
    // A row's text decides its own colours and those of the row below.
    colorer(ligne);
    colorer(ligne + 1);
}

// Tints each cell that repeats the text just above it: with the same artist in rows 0 and 1, the
// artist of row 1 is tinted. Row 0 has nothing above it and keeps the normal colour.
void TFicheISRC::colorer(int ligne)
{
    // ecrireLigne also asks for the row below the one it wrote, which does not exist after the
    // last row.
    if (ligne < 0 || ligne >= m_grille->rowCount())
        return;
    const QBrush normal = m_grille->palette().brush(QPalette::Text);
    for (int c = 0; c < kColonnes; ++c) {
        QTableWidgetItem *item = m_grille->item(ligne, c);
        if (!item)
            continue;
        const QTableWidgetItem *dessus = ligne > 0 ? m_grille->item(ligne - 1, c) : nullptr;
        // Columns 3 and 4, the duration and the ISRC, are left out, so equal durations or two "?"
        // in a row are not tinted.
        const bool repete = c != 3 && c != 4 && dessus && dessus->text() == item->text();
        // The normal brush is set again as well, so a cell whose text no longer repeats loses its
        // tint.
        item->setForeground(repete ? QBrush(kCouleurRepetition) : normal);
    }
}

// Analyses the source in the field: a disc if EstSourceCD or the list of drives recognises it,
// otherwise a folder. Anything else empties the grid and says there is no data, without starting a
// thread.
void TFicheISRC::ISRC_LecteursChange()
{
    const QString chemin = m_lecteurs->currentText().trimmed();
    const bool disque = EstSourceCD(chemin) || (lecteursCD && lecteursCD().contains(chemin));
    if (!disque && !QFileInfo(chemin).isDir()) {
        viderGrille();
        m_panneau->setText(Texte(kTexteAucuneDonnee));
        return;
    }
    if (!isVisible())
        return;
    // The previous analysis first: its last calls would otherwise land in
    // the new one's grid and buttons.
    ArreterThread(m_analyse, true);
    viderGrille();
    m_lecteurs->setEnabled(false);
    m_choix->setEnabled(false);
    // During the analysis Stop takes the place of Recalculate. Cancel is disabled too, so the
    // operator has to stop the analysis before leaving; TerminerAnalyse undoes these changes.
    m_stopper->show();
    m_stopper->setEnabled(true);
    m_copier->setEnabled(false);
    m_ajouter->setEnabled(false);
    m_annuler->setEnabled(false);
    m_recalculer->hide();
    m_panneau->setText(Texte(kTexteAnalyse));
    // Kept apart from the field, whose text may change later: JouerLigne opens CD tracks from the
    // disc that was analysed.
    m_cible = chemin;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // The progress bar is shown for a disc only; a folder has just the message in the panel.
    if (disque) {
        m_progression->setValue(0);
        m_progression->show();
    }
    TThreadAnalyzeCD::TRappels rappels;
    // These callbacks touch widgets, which Qt allows only in the GUI thread. The grid was hidden
    // by viderGrille and stays so while rows arrive; TerminerAnalyse shows it.
    rappels.AjouterLigne = [this](const TLigneISRC &ligne) {
        m_lignes << ligne;
        // The row must exist before ecrireLigne, as setItem has no effect outside the table. With
        // two rows held, a third makes the count 3 and is written at index 2.
        m_grille->setRowCount(int(m_lignes.size()));
        ecrireLigne(int(m_lignes.size()) - 1);
    };
    rappels.ModifierLigne = [this](int i, const TLigneISRC &ligne) {
        // An index outside the rows held is ignored rather than reaching past the end of m_lignes.
        if (i < 0 || i >= m_lignes.size())
            return;
        m_lignes[i] = ligne;
        ecrireLigne(i);
    };
    rappels.Progression = [this](int position, int maximum) {
        m_progression->setMaximum(maximum);
        m_progression->setValue(position);
    };
    rappels.Fin = [this] { TerminerAnalyse(); };
    // Without decodeurWMA the argument is false. If the thread does not start, Fin cannot be
    // relied on, so the controls are given back here.
    if (!DemarrerThread(m_analyse, chemin, decodeurWMA && decodeurWMA(), rappels)) {
        ArreterThread(m_analyse, true);
        TerminerAnalyse();
    }
}

// The drives are listed again first, so a disc drive that has appeared since can be recognised by
// its name.
void TFicheISRC::ISRC_RecalculerClick()
{
    remplirLecteurs();
    ISRC_LecteursChange();
}

// Asks the analysis to end and starts the one second clock. If the analysis ends in time,
// TerminerAnalyse stops the clock; if not, HorlogeStopTimer forces the end. The button is disabled
// so that a second press cannot restart the delay.
void TFicheISRC::ISRC_StopperClick()
{
    if (m_analyse)
        m_analyse->Terminer();
    m_stopper->setEnabled(false);
    m_progression->hide();
    m_panneau->setText(Texte(kTexteArret));
    HorlogeStop.start();
}

void TFicheISRC::HorlogeStopTimer()
{
    ArreterThread(m_analyse, true);
    TerminerAnalyse();
}

// Common end of an analysis, reached from Fin, from HorlogeStopTimer and from a failed start. Rows
// received before a stop are kept and can be copied or added like those of a full analysis.
void TFicheISRC::TerminerAnalyse()
{
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    // An analysis that ends during the delay after Stop must not be ended a second time by the
    // clock.
    HorlogeStop.stop();
    m_lecteurs->setEnabled(true);
    m_choix->setEnabled(true);
    m_recalculer->show();
    m_stopper->hide();
    m_annuler->setEnabled(true);
    m_progression->hide();
    ArreterLecture();
    const bool donnees = m_grille->rowCount() > 0;
    m_grille->setVisible(donnees);
    m_panneau->setText(donnees ? QString() : Texte(kTexteAucuneDonnee));
    m_copier->setEnabled(donnees);
    m_ajouter->setEnabled(donnees);
    if (donnees) {
        // Selecting the first cell also sets m_colonne through currentCellChanged, and the focus
        // lets Enter and Space reach the grid at once.
        m_grille->setCurrentCell(0, 0);
        m_grille->setFocus();
    }
    // With a single row, previous and next would both lead back to it.
    m_precedent->setEnabled(m_grille->rowCount() > 1);
    m_suivant->setEnabled(m_grille->rowCount() > 1);
}

// --- Closing ------------------------------------------------------------------------------

void TFicheISRC::fermerAvec(int resultat)
{
    // Set before done, which refuses to close while this is 0.
    m_resultat = resultat;
    done(resultat);
}

void TFicheISRC::reject()
{
    // Esc: the analysis stops first; only then does it cancel.
    if (m_stopper->isVisible()) {
        // A first Esc presses Stop and disables it; further ones are swallowed here until
        // TerminerAnalyse hides the button. The next Esc cancels.
        if (m_stopper->isEnabled())
            ISRC_StopperClick();
        return;
    }
    fermerAvec(kResultatAnnuler);
}

void TFicheISRC::done(int resultat)
{
    // 0 means that no button has been used, so a plain accept() or done() does not close the
    // dialog. The end of the session passes whatever the result.
    if (m_resultat == 0 && !(arretSession && arretSession()))
        return;
    ArreterLecture();
    // Stopped before the dialog closes, so that no row arrives in a window that is gone from the
    // screen.
    ArreterThread(m_analyse, true);
    HorlogeStop.stop();
    QDialog::done(resultat);
}

void TFicheISRC::closeEvent(QCloseEvent *evenement)
{
    // Only the window's buttons (or the end of the session) close it.
    if (m_resultat == 0 && !(arretSession && arretSession())) {
        evenement->ignore();
        return;
    }
    ArreterLecture();
    QDialog::closeEvent(evenement);
}

// --- Keys and the grid's menu ---------------------------------------------------------------

void TFicheISRC::keyPressEvent(QKeyEvent *evenement)
{
    // These keys are handled before QDialog, which would otherwise turn Enter into a click on a
    // default button. Esc is not among them: QDialog receives it and calls reject.
    switch (evenement->key()) {
    case Qt::Key_F5:
        ISRC_RecalculerClick();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With rows on screen Enter opens the current one. With none it analyses the source, but
        // only while Recalculate is visible, that is when no analysis is running.
        if (m_grille->isVisible())
            JouerLigne();
        else if (m_recalculer->isVisible())
            ISRC_RecalculerClick();
        return;
    case Qt::Key_Space:
        // Space acts as whichever of play and pause is in place; with neither enabled it does
        // nothing.
        if (m_lecture->isEnabled() && !m_lecture->isHidden())
            ISRC_Bouton2Click();
        else if (m_pause->isEnabled() && !m_pause->isHidden())
            ISRC_Bouton3Click();
        return;
    default:
        break;
    }
    if (evenement->matches(QKeySequence::Copy)) {
        ISRC_MenuCopierClick();
        return;
    }
    QDialog::keyPressEvent(evenement);
}

bool TFicheISRC::eventFilter(QObject *objet, QEvent *evenement)
{
    // The table would use these keys itself before the dialog saw them, so they are taken here.
    // Enter goes straight to JouerLigne; Space and Copy go through keyPressEvent, to act as they
    // do elsewhere in the dialog.
    if (objet == m_grille && evenement->type() == QEvent::KeyPress) {
        auto *touche = static_cast<QKeyEvent *>(evenement);
        if (touche->key() == Qt::Key_Return || touche->key() == Qt::Key_Enter) {
            JouerLigne();
            return true;
        }
        if (touche->key() == Qt::Key_Space || touche->matches(QKeySequence::Copy)) {
            keyPressEvent(touche);
            return true;
        }
    }
    if (objet == m_grille->viewport() && evenement->type() == QEvent::MouseButtonRelease) {
        auto *souris = static_cast<QMouseEvent *>(evenement);
        // The event comes from the viewport, so its position is already in the coordinates indexAt
        // expects.
        const QModelIndex index = m_grille->indexAt(souris->position().toPoint());
        if (souris->button() == Qt::RightButton && index.isValid() && !index.data().toString().trimmed().isEmpty()) {
            // The cell under the mouse becomes the current one first, because ISRC_MenuCopierClick
            // copies from the current row and m_colonne.
            m_grille->setCurrentCell(index.row(), index.column());
            QMenu menu(this);
            QAction *copier = menu.addAction(Texte(kTexteCopier), this, &TFicheISRC::ISRC_MenuCopierClick);
            copier->setObjectName(QStringLiteral("ISRC_MenuCopier"));
            copier->setShortcut(QKeySequence::Copy);
            menu.exec(souris->globalPosition().toPoint());
            return true;
        }
    }
    return QDialog::eventFilter(objet, evenement);
}

void TFicheISRC::ISRC_MenuCopierClick()
{
    // item() gives null when there is no current row, and a blank cell is skipped, so in both
    // cases the clipboard keeps its content.
    const QTableWidgetItem *item = m_grille->item(m_grille->currentRow(), m_colonne);
    if (item && !item->text().trimmed().isEmpty())
        QApplication::clipboard()->setText(item->text());
}

// --- The quick-set player ---------------------------------------------------------------------

void TFicheISRC::JouerLigne()
{
    // Opens the current row in the player and leaves it ready at the start, without calling Jouer:
    // ISRC_Bouton2Click begins the playback. The previous player is released first, so two never
    // hold the device or the disc together.
    ArreterLecture();
    const int ligne = m_grille->currentRow();
    if (ligne < 0 || ligne >= m_lignes.size())
        return;
    const TLigneISRC &l = m_lignes[ligne];
    // value() gives a default entry when the list of outputs is empty, so the name passed on is
    // then empty.
    const QString sortie = m_sorties.value(m_peripherique->currentIndex()).NomSysteme;
    QString legende;
    // A track number above 0 means a track of the disc in m_cible. Other rows are played from
    // their file, if it still exists.
    if (l.Piste > 0) {
        m_lecteur = TLecteurAudio::OuvrirPisteCD(m_cible, l.Piste, sortie);
        legende = l.Titre;
    } else if (QFileInfo(l.Fichier).isFile()) {
        m_lecteur = TLecteurAudio::Ouvrir(l.Fichier, sortie);
        legende = QFileInfo(l.Fichier).completeBaseName();
    }
    // Either the row had no file to open or opening it failed; the controls stay at rest.
    if (!m_lecteur) {
        ArreterLecture();
        return;
    }
    m_titre->setText(legende);
    // Both setters can emit valueChanged; with the flag up, ISRC_BarreChange only rewrites the
    // time and does not move the player.
    m_barreParProgramme = true;
    // Rounded up so that the last fraction of a second has its place on the bar: 215.3 seconds
    // give a maximum of 216.
    m_barre->setMaximum(int(std::ceil(m_lecteur->LongueurSecondes())));
    m_barre->setValue(0);
    m_barreParProgramme = false;
    m_barre->show();
    // Called by hand because setValue(0) emits nothing when the bar already stood at 0, and the
    // text would miss the new length.
    ISRC_BarreChange();
    m_lecture->setEnabled(true);
    m_pause->setEnabled(false);
    m_arret->setEnabled(true);
    actualiserBoutons();
}

// Releases the player and puts its controls at rest. It may be called with nothing open, as
// viderGrille and TerminerAnalyse do.
void TFicheISRC::ArreterLecture()
{
    OffSet_Timer.stop();
    m_lecteur.reset();
    if (!m_barre)
        return;
    m_barreParProgramme = true;
    // A maximum of 0 pulls the slider back to 0 and can emit valueChanged, hence the flag around
    // it.
    m_barre->setMaximum(0);
    m_barreParProgramme = false;
    m_barre->hide();
    m_barreInfo->clear();
    m_lecture->setEnabled(false);
    m_pause->setEnabled(false);
    m_arret->setEnabled(false);
    m_titre->clear();
    actualiserBoutons();
}

void TFicheISRC::actualiserBoutons()
{
    // Pause takes the place only when it is enabled and play is not. With both disabled, as after
    // ArreterLecture, the play button shows, greyed.
    const bool pause = !m_lecture->isEnabled() && m_pause->isEnabled();
    m_lecture->setVisible(!pause);
    m_pause->setVisible(pause);
}

// Moves to the next or previous row, turning round at the ends, and opens it. With five rows, next
// from row 4 gives 0 and previous from row 0 gives 4. No current row, -1, leads to the first row
// or the last.
void TFicheISRC::ISRC_Bouton1Click(bool suivant)
{
    const int lignes = m_grille->rowCount();
    if (lignes == 0)
        return;
    const int courante = m_grille->currentRow();
    int cible = 0;
    if (suivant)
        cible = courante >= lignes - 1 ? 0 : courante + 1;
    else
        cible = courante <= 0 ? lignes - 1 : courante - 1;
    // m_colonne may be -1 when no cell was current; the first column is then used.
    m_grille->setCurrentCell(cible, std::max(m_colonne, 0));
    JouerLigne();
}

// Starts or resumes the open row and the timer that follows it. Without a player there is nothing
// to do: JouerLigne has to open one first.
void TFicheISRC::ISRC_Bouton2Click()
{
    if (!m_lecteur)
        return;
    m_lecture->setEnabled(false);
    m_pause->setEnabled(true);
    m_arret->setEnabled(true);
    actualiserBoutons();
    m_lecteur->Jouer();
    OffSet_Timer.start();
}

void TFicheISRC::ISRC_Bouton3Click()
{
    if (!m_lecteur)
        return;
    // Play is offered again and the player is kept, so playback can resume. The timer is not
    // stopped here.
    m_lecture->setEnabled(true);
    m_arret->setEnabled(true);
    m_pause->setEnabled(false);
    actualiserBoutons();
    m_lecteur->Pause();
}

void TFicheISRC::ISRC_Bouton4Click()
{
    // Stop releases the player altogether, so the play button is disabled until JouerLigne opens a
    // row again.
    ArreterLecture();
}

void TFicheISRC::OffSet_TimerTimer()
{
    // With no player left to follow, the timer stops itself and the buttons return to rest.
    if (!m_lecteur) {
        OffSet_Timer.stop();
        m_lecture->setEnabled(false);
        m_pause->setEnabled(false);
        m_arret->setEnabled(false);
        actualiserBoutons();
        return;
    }
    m_barreParProgramme = true;
    m_barre->setValue(ArrondiDemiHaut(m_lecteur->PositionSecondes()));
    m_barreParProgramme = false;
    ISRC_BarreChange();
    // Playback ended without the stop button. The player stays open, so play is offered again in
    // place of pause.
    if (m_lecteur->Etat() == TEtatLecture::Arrete) {
        OffSet_Timer.stop();
        m_lecture->setEnabled(true);
        m_pause->setEnabled(false);
        m_arret->setEnabled(true);
        actualiserBoutons();
        if (m_barre->value() >= m_barre->maximum()) {
            m_barreParProgramme = true;
            m_barre->setValue(0);
            m_barreParProgramme = false;
            m_lecteur->DefinirPositionSecondes(0);
            ISRC_BarreChange();
        }
    }
}

// Writes the position and the length beside the bar. When the change does not come from code, the
// value in seconds is also sent to the player, so dragging the slider moves the playback.
void TFicheISRC::ISRC_BarreChange()
{
    m_barreInfo->setText(FormaterMinutesSecondes(m_barre->value()) + QStringLiteral(" / ")
                         + FormaterMinutesSecondes(m_barre->maximum()));
    if (!m_barreParProgramme && m_lecteur)
        m_lecteur->DefinirPositionSecondes(m_barre->value());
}

} // namespace ondi
