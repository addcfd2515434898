// How the playlist page is built: its controls, captions and links, and the
// column hints (balloons) its header shows on a hovered icon.
#include "history/ui/playlist_page.h"

#include "foundation/ui/caption_table.h"
#include "foundation/ui/page_widgets.h"
#include "foundation/ui/wrapping_label.h"
#include "foundation/texts.h"
#include "foundation/translation_registry.h"
#include "history/history_update.h"
#include "history/ui/page_texts.h"
#include "history/ui/playlist_grid.h"
#include "history/ui/search_edit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

// Builds the playlist page's widgets, connects their signals and shows the timed balloons of the
// column header. The constructor first installs default callbacks, then construire creates the
// controls and relier connects them, an order the connections depend on. The check boxes start
// from m_reglages and write back to it when toggled. For the balloons, surIcone notes the column
// and starts a timer, and afficherBalloon shows the text when it runs out. Both share
// m_balloonMontre: a column number while that balloon counts as shown, -1 for none, -2 while the
// header is being handled.
Q_DECLARE_LOGGING_CATEGORY(lcPlaylist)

namespace ondi {

namespace {

// The page's texts.
enum : int {
    kTexteLegendePage = 232,
    kTexteRechercher = 263,
    kTexteVider = 264,
    kTexteInfobulles = 268,
    kTexteIgnorerAvertissement = 269,
    kTexteAjouter = 270,
    kTexteNomVider = 271,
    kTexteBaseVide = 274,
    kTexteNomRecherche = 275,
    kTexteCD = 285,
    kTexteAnalyserCD = 286,
};

// How long the pointer must rest on an icon before its balloon opens; leaving the icon sooner
// stops the timer.
constexpr int kDelaiBalloonMs = 200;
constexpr int kDureeBalloonMs = 2000;

} // namespace

TPagePlaylist::TPagePlaylist(TMiseAJourHistorique &historique, QWidget *parent)
    : QWidget(parent)
    , m_historique(historique)
    , m_reglages(historique.Reglages)
{
    setObjectName(QStringLiteral("PagePlaylist"));
    m_rangs.resize(kNombreColonnesPlaylist);
    // Ranks count from 1 while columns count from 0: column 0 starts with rank 1, column 4 with
    // rank 5.
    for (int champ = 0; champ < kNombreColonnesPlaylist; ++champ)
        m_rangs[champ] = champ + 1;
    // Default handler that only logs the request and changes nothing. It lets the editing code
    // call LancerMaintenancePlaylist without testing it first; assigning another function replaces
    // it.
    LancerMaintenancePlaylist = [](int operation, const QList<qint64> &ids, int colonne, qint64 cible,
                                   qint64 selection) {
        qCInfo(lcPlaylist).nospace() << "titles maintenance " << operation << " not available: ids " << ids
                                     << ", column " << colonne << ", target " << cible << ", select " << selection;
    };
    Vider = [this] { Playlist_ViderClick(); };
    SupprimerParTitre = [this] { MenuPlaylist_Item3Click(QStringLiteral("MenuPlaylist_Item3")); };
    // Check cells have no text editor: they toggle at once, and the other columns open theirs.
    EditerCellule = [this](int ligne, int champ) {
        if (champ == kColonneTraite || champ == kColonneInterpretesPresents)
            BasculerCase(ligne, champ);
        else
            m_grille->edit(m_grille->Modele()->index(ligne, champ));
    };
    // Must run before relier, which connects the widgets made here. Since the check boxes are also
    // given their initial state here, setting it does not fire the handlers that write the
    // settings.
    construire();
    m_legendes.Inscrire(this, [this] { LegenderPage(this, Texte(kTexteLegendePage)); });
    // The column captions and code labels of the new language, and the
    // header's merged cells worked out again with them.
    RegistreTraduction().InscrireActualisation(this, [this] { ActualiserLibelles(); });
    relier();
}

TPagePlaylist::~TPagePlaylist()
{
    // Entry points such as MenuPlaylist_Item5Click test this flag and return, so a call arriving
    // during destruction no longer works on the grid.
    m_ferme = true;
}

void TPagePlaylist::construire()
{
    auto *recherche = new TEditionRecherche;
    // The lambda reads m_recherche when a search is asked for, not now, so it does not matter that
    // the member is set on the next line.
    recherche->Rechercher = [this] { RechercherPlaylist(m_recherche->text(), -1); };
    m_recherche = recherche;
    m_recherche->setObjectName(QStringLiteral("Playlist_Edit"));
    m_recherche->setClearButtonEnabled(true);
    m_legendes.Bulle(m_recherche, kTexteNomRecherche);
    m_legendes.Nom(m_recherche, kTexteNomRecherche);
    m_rechercher = m_legendes.Legende(Bouton(QStringLiteral("Playlist_Rechercher"), QString()), kTexteRechercher);
    // The box starts empty, so there is nothing to search for yet; each textChanged signal has the
    // state worked out again.
    m_rechercher->setEnabled(false);
    m_infobulles = m_legendes.Legende(new QCheckBox, kTexteInfobulles);
    m_infobulles->setObjectName(QStringLiteral("Playlist_Infobulles"));
    m_infobulles->setChecked(m_reglages.InfobullesPlaylist);

    m_ignorerAvertissement = m_legendes.Legende(new QCheckBox, kTexteIgnorerAvertissement);
    m_ignorerAvertissement->setObjectName(QStringLiteral("Playlist_IgnorerAvertissementCheckBox"));
    m_ignorerAvertissement->setChecked(m_reglages.IgnorerAvertissementPlaylist);
    m_ajouter = m_legendes.Legende(Bouton(QStringLiteral("Playlist_Ajouter"), QString()), kTexteAjouter);
    m_viderBouton = m_legendes.Legende(Bouton(QStringLiteral("Playlist_Vider"), QString()), kTexteVider);
    m_legendes.Bulle(m_viderBouton, kTexteNomVider);
    m_legendes.Nom(m_viderBouton, kTexteNomVider);
    auto *analyserCD = m_legendes.Legende(Bouton(QStringLiteral("Playlist_CD"), QString()), kTexteCD);
    m_legendes.Bulle(analyserCD, kTexteAnalyserCD);
    m_legendes.Nom(analyserCD, kTexteAnalyserCD);
    m_analyserCD = analyserCD;
    // The callback is looked up at the moment of the click. It can therefore be assigned after
    // this connection, as is done just below, and replaced later without reconnecting the button.
    connect(analyserCD, &QPushButton::clicked, this, [this] { AnalyserCD(); });
    AnalyserCD = [this] { MenuPlaylist_Item7Click(); };

    auto *barre = new QHBoxLayout;
    barre->addWidget(m_recherche, 1);
    barre->addWidget(m_rechercher);
    barre->addWidget(m_ajouter);
    barre->addWidget(m_viderBouton);
    barre->addWidget(analyserCD);
    // The two switches on a row of their own: beside the buttons their long
    // captions left the search box a few characters wide in a narrow window.
    auto *options = new QHBoxLayout;
    options->addWidget(m_infobulles);
    options->addSpacing(12);
    options->addWidget(m_ignorerAvertissement);
    options->addStretch(1);

    m_grille = new TGrillePlaylist;
    m_legendes.Nom(m_grille, kTexteLegendePage);
    m_grille->Entete()->DefinirIcones(m_reglages.InfobullesPlaylist);
    // Makes Qt emit customContextMenuRequested instead of handling the event itself; relier
    // connects that signal to menuGrille, and the one of m_vide to menuVide.
    m_grille->setContextMenuPolicy(Qt::CustomContextMenu);
    // The link from a closed cell editor to the database: the delegate hands over row, column and
    // typed text. With a delegate of another class the cast gives null and no link is made.
    if (auto *dessin = qobject_cast<TDessinPlaylist *>(m_grille->itemDelegate()))
        dessin->Enregistrer = [this](int ligne, int champ, const QString &texte) {
            GrillePlaylistEditorDataToGrid(ligne, champ, texte);
        };

    m_vide = m_legendes.Legende(new TEtiquetteRepliee, kTexteBaseVide);
    m_vide->setObjectName(QStringLiteral("PlaylistVisible_Label"));
    m_vide->setAlignment(Qt::AlignCenter);
    // The caption is translated text, so any markup in it is shown literally instead of being
    // interpreted.
    m_vide->setTextFormat(Qt::PlainText);
    m_vide->setContextMenuPolicy(Qt::CustomContextMenu);
    m_vide->hide();

    m_horlogeBalloon = new QTimer(this);
    m_horlogeBalloon->setObjectName(QStringLiteral("HorlogeBalloon"));
    m_horlogeBalloon->setSingleShot(true);
    m_horlogeBalloon->setInterval(kDelaiBalloonMs);

    // The controls created without a parent become children of the page once their layouts join
    // this one, and are then deleted with it.
    auto *disposition = new QVBoxLayout(this);
    disposition->addLayout(barre);
    disposition->addLayout(options);
    disposition->addWidget(m_grille, 1);
    disposition->addWidget(m_vide, 1);
}

void TPagePlaylist::relier()
{
    connect(m_rechercher, &QPushButton::clicked, this, [this] { RechercherPlaylist(m_recherche->text(), -1); });
    connect(m_recherche, &QLineEdit::textChanged, this, [this] { actualiserBoutonRecherche(); });
    connect(m_ignorerAvertissement, &QCheckBox::toggled, this,
            [this](bool ignorer) { m_reglages.IgnorerAvertissementPlaylist = ignorer; });
    connect(m_ajouter, &QPushButton::clicked, this, &TPagePlaylist::MenuPlaylist_Item5Click);
    connect(m_viderBouton, &QPushButton::clicked, this, &TPagePlaylist::Playlist_ViderClick);
    connect(m_infobulles, &QCheckBox::toggled, this, [this](bool montrer) {
        m_reglages.InfobullesPlaylist = montrer;
        // The header draws the icons, so it must be told as well as the settings; the viewport is
        // then repainted.
        m_grille->Entete()->DefinirIcones(montrer);
        m_grille->viewport()->update();
    });

    TEntetePlaylist *entete = m_grille->Entete();
    connect(entete, &QHeaderView::sortIndicatorChanged, this,
            [this](int champ, Qt::SortOrder ordre) { TrierPlaylist(champ, ordre == Qt::DescendingOrder); });
    // The grid is disabled while its rows are read, its header with it: its
    // clicks are taken here then.
    entete->viewport()->installEventFilter(this);
    // Keeps the two hidden id columns at the end after a drag, then works out the merged header
    // cells for the new order and saves the layout.
    connect(entete, &QHeaderView::sectionMoved, this, [this, entete](int, int, int nouvelle) {
        // The hidden id columns stay last: a column dropped after them comes
        // back before them.
        const int derniere = entete->count() - 3;
        // With 20 sections the hidden ones sit at 18 and 19, so derniere is 17. A column dropped
        // at 19 pushes them to 17 and 18; moving it back to 17 restores both.
        if (nouvelle > derniere) {
            // Without the blocker moveSection would emit sectionMoved and enter this handler
            // again. It lasts for this block only, so the steps below run once, on the corrected
            // order.
            const QSignalBlocker bloqueur(entete);
            entete->moveSection(nouvelle, derniere);
        }
        FusionnerEntetesPlaylist();
        enregistrerDisposition();
    });
    connect(entete, &QHeaderView::sectionResized, this, [this] { enregistrerDisposition(); });
    connect(entete, &TEntetePlaylist::SurIcone, this, &TPagePlaylist::surIcone);
    connect(entete, &TEntetePlaylist::HorsIcone, m_horlogeBalloon, &QTimer::stop);
    // Leaving the cell forgets which balloon was shown, so coming back to the same icon can show
    // it again. The -2 of a manipulation in progress must survive, hence the test.
    connect(entete, &TEntetePlaylist::SortieCellule, this, [this] {
        if (m_balloonMontre != -2)
            m_balloonMontre = -1;
    });
    // While the header is being handled, -2 makes surIcone return at once, and stopping the timer
    // cancels a balloon already due. FinManipulation sets -1 and so allows balloons again.
    connect(entete, &TEntetePlaylist::DebutManipulation, this, [this] {
        m_balloonMontre = -2;
        m_horlogeBalloon->stop();
    });
    connect(entete, &TEntetePlaylist::FinManipulation, this, [this] { m_balloonMontre = -1; });
    connect(m_horlogeBalloon, &QTimer::timeout, this, &TPagePlaylist::afficherBalloon);

    connect(m_grille, &TGrillePlaylist::Copier, this, &TPagePlaylist::CopierSelection);
    connect(m_grille, &TGrillePlaylist::Frappe, this, &TPagePlaylist::touche);
    connect(m_grille, &TGrillePlaylist::Supprimer, this, &TPagePlaylist::supprimer);
    // Goes through EditerCellule, so validating a check cell toggles it and validating another
    // cell opens its editor.
    connect(m_grille, &TGrillePlaylist::Valider, this, [this] {
        const QModelIndex courant = m_grille->currentIndex();
        if (EditerCellule && courant.isValid())
            EditerCellule(courant.row(), courant.column());
    });
    connect(m_grille, &QWidget::customContextMenuRequested, this, &TPagePlaylist::menuGrille);
    // One click on a check cell of a single selected row toggles it.
    connect(m_grille, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        // A click that leaves several rows selected is part of selecting and must not change a
        // value.
        if ((index.column() == kColonneTraite || index.column() == kColonneInterpretesPresents)
            && m_grille->LignesSelectionnees().size() == 1)
            BasculerCase(index.row(), index.column());
    });
    connect(m_vide, &QWidget::customContextMenuRequested, this, &TPagePlaylist::menuVide);

    connect(&m_historique, &TMiseAJourHistorique::TitreAjoute, this, &TPagePlaylist::AjouterTitre);
}

// --- The balloons ---------------------------------------------------------------------------

void TPagePlaylist::surIcone(int champ, int rangee, const QPoint &point)
{
    // Nothing to do during a manipulation, nor for the column whose balloon already counts as
    // shown.
    if (m_balloonMontre == -2 || m_balloonMontre == champ)
        return;
    m_balloonChamp = champ;
    m_balloonRangee = rangee;
    m_balloonPoint = point;
    // Starting a running timer restarts it, so the delay counts from the latest icon signal and
    // only the last column noted gets a balloon.
    m_horlogeBalloon->start();
}

void TPagePlaylist::afficherBalloon()
{
    const auto &colonnes = m_grille->Modele()->Colonnes();
    // Checked again here because the page may have been suspended during the delay, and because
    // the column noted must be a valid index for the access below.
    if (Suspendue() || m_balloonChamp < 0 || m_balloonChamp >= colonnes.size() || m_balloonChamp == m_balloonMontre)
        return;
    const TTypeColumnObject &colonne = colonnes[m_balloonChamp];
    QStringList pages = LibellesDeclarations ? LibellesDeclarations() : QStringList();
    // The three names are read by index just below, so a missing callback or a list that is too
    // short is replaced as a whole by the default names.
    if (pages.size() < 3)
        pages = {QStringLiteral("SACEM"), QStringLiteral("SCPP"), QStringLiteral("SPPF")};
    const QString texte = TexteInfobulleColonne(colonne.Declarations, pages[0], pages[1], pages[2]);
    if (texte.isEmpty())
        return;
    // The header has two rows: row 1 carries the column's own title, the row above it the group's.
    // Over the group row the balloon is headed by the group, unless the column has none.
    const QString titre = m_balloonRangee == 1 || colonne.Groupe.isEmpty() ? colonne.Titre : colonne.Groupe;
    // Captions and texts may come from a language file: shown as text only.
    const QString html = QStringLiteral("<b>%1</b><br>%2")
                             .arg(titre.toHtmlEscaped(),
                                  texte.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    // QToolTip::showText expects global coordinates, so the point passed to surIcone has to be
    // global already.
    QToolTip::showText(m_balloonPoint, html, m_grille->Entete(), {}, kDureeBalloonMs);
    // Set only once a balloon has really been shown; the early returns above leave the former
    // state as it was.
    m_balloonMontre = m_balloonChamp;
}

} // namespace ondi
