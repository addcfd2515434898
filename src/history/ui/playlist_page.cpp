#include "history/ui/playlist_page.h"

#include "foundation/database.h"
#include "foundation/ui/page_widgets.h"
#include "foundation/safe_format.h"
#include "foundation/text_routines.h"
#include "foundation/texts.h"
#include "foundation/translation_registry.h"
#include "history/history_update.h"
#include "history/playlist_editing.h"
#include "history/ui/isrc_window.h"
#include "history/ui/page_texts.h"
#include "history/ui/playlist_grid.h"
#include "history/ui/search_edit.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcPlaylist, "ondi.history.playlist")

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

constexpr int kDelaiBalloonMs = 200;
constexpr int kDureeBalloonMs = 2000;

// The wait cursor for the time of a search.
class CurseurAttente
{
public:
    CurseurAttente() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CurseurAttente() { QApplication::restoreOverrideCursor(); }
    Q_DISABLE_COPY_MOVE(CurseurAttente)
};

} // namespace

TPagePlaylist::TPagePlaylist(TMiseAJourHistorique &historique, QWidget *parent)
    : QWidget(parent)
    , m_historique(historique)
    , m_reglages(historique.Reglages)
{
    setObjectName(QStringLiteral("PagePlaylist"));
    m_rangs.resize(kNombreColonnesPlaylist);
    for (int champ = 0; champ < kNombreColonnesPlaylist; ++champ)
        m_rangs[champ] = champ + 1;
    QuestionOuiNonAnnuler = [this](const QString &texte) {
        return int(QMessageBox::question(this, QStringLiteral("Ondivelkaster"), TexteEnLignes(texte),
                                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel));
    };
    AvertissementOkAnnuler = [this](const QString &texte) {
        return QMessageBox::warning(this, QStringLiteral("Ondivelkaster"), TexteEnLignes(texte),
                                    QMessageBox::Ok | QMessageBox::Cancel)
            == QMessageBox::Ok;
    };
    LancerMaintenancePlaylist = [](int operation, const QList<qint64> &ids, int colonne, qint64 cible,
                                   qint64 selection) {
        qCInfo(lcPlaylist).nospace() << "titles maintenance " << operation << " not available: ids " << ids
                                     << ", column " << colonne << ", target " << cible << ", select " << selection;
    };
    ConfirmerAvertissement = [this](const QString &texte) {
        return QMessageBox::warning(this, QStringLiteral("Ondivelkaster"), TexteEnLignes(texte),
                                    QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes;
    };
    Vider = [this] { Playlist_ViderClick(); };
    SupprimerParTitre = [this] { MenuPlaylist_Item3Click(QStringLiteral("MenuPlaylist_Item3")); };
    EditerCellule = [this](int ligne, int champ) {
        if (champ == kColonneTraite || champ == kColonneInterpretesPresents)
            BasculerCase(ligne, champ);
        else
            m_grille->edit(m_grille->Modele()->index(ligne, champ));
    };
    construire();
    RegistreTraduction().Inscrire(this, [this] { appliquerTextes(); });
    // The column captions and code labels of the new language, and the
    // header's merged cells worked out again with them.
    RegistreTraduction().InscrireActualisation(this, [this] { ActualiserLibelles(); });
    relier();
}

TPagePlaylist::~TPagePlaylist()
{
    m_ferme = true;
}

void TPagePlaylist::construire()
{
    auto *recherche = new TEditionRecherche;
    recherche->Rechercher = [this] { RechercherPlaylist(m_recherche->text(), -1); };
    m_recherche = recherche;
    m_recherche->setObjectName(QStringLiteral("Playlist_Edit"));
    m_recherche->setClearButtonEnabled(true);
    m_rechercher = Bouton(QStringLiteral("Playlist_Rechercher"), QString());
    m_rechercher->setEnabled(false);
    m_infobulles = new QCheckBox;
    m_infobulles->setObjectName(QStringLiteral("Playlist_Infobulles"));
    m_infobulles->setChecked(m_reglages.InfobullesPlaylist);

    m_ignorerAvertissement = new QCheckBox;
    m_ignorerAvertissement->setObjectName(QStringLiteral("Playlist_IgnorerAvertissementCheckBox"));
    m_ignorerAvertissement->setChecked(m_reglages.IgnorerAvertissementPlaylist);
    m_ajouter = Bouton(QStringLiteral("Playlist_Ajouter"), QString());
    m_viderBouton = Bouton(QStringLiteral("Playlist_Vider"), QString());
    auto *analyserCD = Bouton(QStringLiteral("Playlist_CD"), QString());
    m_analyserCD = analyserCD;
    connect(analyserCD, &QPushButton::clicked, this, [this] { AnalyserCD(); });
    AnalyserCD = [this] { MenuPlaylist_Item7Click(); };
    InformerISRC = [this](const QString &texte) {
        QMessageBox::information(this, QStringLiteral("Ondivelkaster"), TexteEnLignes(texte));
    };

    auto *barre = new QHBoxLayout;
    barre->addWidget(m_recherche, 1);
    barre->addWidget(m_rechercher);
    barre->addWidget(m_ajouter);
    barre->addWidget(m_viderBouton);
    barre->addWidget(analyserCD);
    barre->addSpacing(12);
    barre->addWidget(m_infobulles);
    barre->addWidget(m_ignorerAvertissement);

    m_grille = new TGrillePlaylist;
    m_grille->Entete()->DefinirIcones(m_reglages.InfobullesPlaylist);
    m_grille->setContextMenuPolicy(Qt::CustomContextMenu);
    if (auto *dessin = qobject_cast<TDessinPlaylist *>(m_grille->itemDelegate()))
        dessin->Enregistrer = [this](int ligne, int champ, const QString &texte) {
            GrillePlaylistEditorDataToGrid(ligne, champ, texte);
        };

    m_vide = new QLabel;
    m_vide->setObjectName(QStringLiteral("PlaylistVisible_Label"));
    m_vide->setAlignment(Qt::AlignCenter);
    m_vide->setWordWrap(true);
    m_vide->setTextFormat(Qt::PlainText);
    m_vide->setContextMenuPolicy(Qt::CustomContextMenu);
    m_vide->hide();

    m_horlogeBalloon = new QTimer(this);
    m_horlogeBalloon->setObjectName(QStringLiteral("HorlogeBalloon"));
    m_horlogeBalloon->setSingleShot(true);
    m_horlogeBalloon->setInterval(kDelaiBalloonMs);

    auto *disposition = new QVBoxLayout(this);
    disposition->addLayout(barre);
    disposition->addWidget(m_grille, 1);
    disposition->addWidget(m_vide, 1);
}

void TPagePlaylist::appliquerTextes()
{
    LegenderPage(this, Texte(kTexteLegendePage));
    DefinirBulle(m_recherche, Texte(kTexteNomRecherche));
    m_rechercher->setText(Texte(kTexteRechercher));
    m_infobulles->setText(Texte(kTexteInfobulles));
    m_ignorerAvertissement->setText(Texte(kTexteIgnorerAvertissement));
    m_ajouter->setText(Texte(kTexteAjouter));
    m_viderBouton->setText(Texte(kTexteVider));
    DefinirBulle(m_viderBouton, Texte(kTexteNomVider));
    m_analyserCD->setText(Texte(kTexteCD));
    DefinirBulle(m_analyserCD, Texte(kTexteAnalyserCD));
    m_grille->setAccessibleName(Texte(kTexteLegendePage));
    m_vide->setText(Texte(kTexteBaseVide));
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
        m_grille->Entete()->DefinirIcones(montrer);
        m_grille->viewport()->update();
    });

    TEntetePlaylist *entete = m_grille->Entete();
    connect(entete, &QHeaderView::sortIndicatorChanged, this,
            [this](int champ, Qt::SortOrder ordre) { TrierPlaylist(champ, ordre == Qt::DescendingOrder); });
    connect(entete, &QHeaderView::sectionMoved, this, [this, entete](int, int, int nouvelle) {
        // The hidden id columns stay last: a column dropped after them comes
        // back before them.
        const int derniere = entete->count() - 3;
        if (nouvelle > derniere) {
            const QSignalBlocker bloqueur(entete);
            entete->moveSection(nouvelle, derniere);
        }
        FusionnerEntetesPlaylist();
        enregistrerDisposition();
    });
    connect(entete, &QHeaderView::sectionResized, this, [this] { enregistrerDisposition(); });
    connect(entete, &TEntetePlaylist::SurIcone, this, &TPagePlaylist::surIcone);
    connect(entete, &TEntetePlaylist::HorsIcone, m_horlogeBalloon, &QTimer::stop);
    connect(entete, &TEntetePlaylist::SortieCellule, this, [this] {
        if (m_balloonMontre != -2)
            m_balloonMontre = -1;
    });
    connect(entete, &TEntetePlaylist::DebutManipulation, this, [this] {
        m_balloonMontre = -2;
        m_horlogeBalloon->stop();
    });
    connect(entete, &TEntetePlaylist::FinManipulation, this, [this] { m_balloonMontre = -1; });
    connect(m_horlogeBalloon, &QTimer::timeout, this, &TPagePlaylist::afficherBalloon);

    connect(m_grille, &TGrillePlaylist::Copier, this, &TPagePlaylist::CopierSelection);
    connect(m_grille, &TGrillePlaylist::Frappe, this, &TPagePlaylist::touche);
    connect(m_grille, &TGrillePlaylist::Supprimer, this, &TPagePlaylist::supprimer);
    connect(m_grille, &TGrillePlaylist::Valider, this, [this] {
        const QModelIndex courant = m_grille->currentIndex();
        if (EditerCellule && courant.isValid())
            EditerCellule(courant.row(), courant.column());
    });
    connect(m_grille, &QWidget::customContextMenuRequested, this, &TPagePlaylist::menuGrille);
    // One click on a check cell of a single selected row toggles it.
    connect(m_grille, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if ((index.column() == kColonneTraite || index.column() == kColonneInterpretesPresents)
            && m_grille->LignesSelectionnees().size() == 1)
            BasculerCase(index.row(), index.column());
    });
    connect(m_vide, &QWidget::customContextMenuRequested, this, &TPagePlaylist::menuVide);

    connect(&m_historique, &TMiseAJourHistorique::TitreAjoute, this, &TPagePlaylist::AjouterTitre);
}

// --- The data -------------------------------------------------------------------------

QList<int> TPagePlaylist::ChampsEnOrdre() const
{
    QList<int> champs;
    const QHeaderView *entete = m_grille->Entete();
    for (int v = 0; v < entete->count(); ++v)
        champs.append(entete->logicalIndex(v));
    return champs;
}

void TPagePlaylist::appliquerDisposition()
{
    const QScreen *ecran = screen() ? screen() : QGuiApplication::primaryScreen();
    const int largeurMax = ecran ? ecran->geometry().width() : 4096;
    TEntetePlaylist *entete = m_grille->Entete();
    const QList<TValeurs> entrees = AnalyserColonnesPlaylist(
        m_reglages.DispositionPlaylist, entete->minimumSectionSize(), qMax(largeurMax, entete->minimumSectionSize()));
    const QSignalBlocker bloqueur(entete);
    for (int position = 0; position < entrees.size(); ++position) {
        const TValeurs &e = entrees[position];
        entete->moveSection(entete->visualIndex(e.Champ), position);
        if (e.Champ <= kDerniereColonneVisiblePlaylist)
            entete->resizeSection(e.Champ, e.Largeur);
        m_rangs[e.Champ] = e.Rang;
    }
    FusionnerEntetesPlaylist();
}

QString TPagePlaylist::TexteColonnes() const
{
    QList<TValeurs> entrees;
    const QHeaderView *entete = m_grille->Entete();
    for (int champ : ChampsEnOrdre())
        entrees.append({champ, m_rangs[champ], entete->isSectionHidden(champ) ? 0 : entete->sectionSize(champ)});
    return TexteColonnesPlaylist(entrees);
}

void TPagePlaylist::enregistrerDisposition()
{
    if (!m_ferme)
        m_reglages.DispositionPlaylist = TexteColonnes();
}

void TPagePlaylist::Ouvrir()
{
    appliquerDisposition();
    QList<TValeurs> entrees;
    for (int champ : ChampsEnOrdre())
        entrees.append({champ, m_rangs[champ], 0});
    const int position = ColonneTriPlaylist(entrees);
    const int champ = position >= 0 ? entrees[position].Champ : kColonneArtiste;
    TrierPlaylist(champ, position >= 0 && entrees[position].Rang < 0);
}

void TPagePlaylist::Fermer()
{
    m_ferme = true;
    m_horlogeBalloon->stop();
    m_grille->Modele()->Vider();
}

bool TPagePlaylist::charger()
{
    if (m_ferme)
        return false;
    try {
        m_grille->Modele()->Remplacer(ChargerPlaylist(m_ordre));
        return true;
    } catch (const ErreurBase &e) {
        qCWarning(lcPlaylist).noquote() << "the titles could not be read:" << e.what();
        return false;
    }
}

void TPagePlaylist::TrierPlaylist(int champ, bool descendant)
{
    if (champ < 0 || champ > kDerniereColonneVisiblePlaylist || m_ferme)
        return;
    SuspendrePlaylist(TSuspension::Suspendre);
    const QList<int> rangsAvant = m_rangs;
    const QString ordreAvant = m_ordre;
    QList<TChampTri> champs;
    for (int c : ChampsEnOrdre())
        champs.append({c, m_rangs[c]});
    const QString ordre = ConstruireOrdrePlaylist(champs, champ, descendant);
    for (const TChampTri &c : champs)
        m_rangs[c.Champ] = c.Rang;
    m_ordre = ordre;

    // The query runs on the resume; when it fails the rows, the order and
    // the ranks stay as they were.
    m_triAnnulable = TTriAnnulable{rangsAvant, ordreAvant, true};
    SuspendrePlaylist(TSuspension::Reprendre);
    const bool charge = m_triAnnulable->Charge;
    m_triAnnulable.reset();
    afficherIndicateurTri();
    FusionnerEntetesPlaylist();
    if (charge)
        enregistrerDisposition();
}

void TPagePlaylist::afficherIndicateurTri()
{
    int meilleur = -1;
    for (int champ : ChampsEnOrdre())
        if (champ <= kDerniereColonneVisiblePlaylist
            && (meilleur < 0 || std::abs(m_rangs[champ]) < std::abs(m_rangs[meilleur])))
            meilleur = champ;
    if (meilleur < 0)
        return;
    TEntetePlaylist *entete = m_grille->Entete();
    const QSignalBlocker bloqueur(entete);
    entete->setSortIndicator(meilleur, m_rangs[meilleur] < 0 ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TPagePlaylist::AjouterTitre(const TNouveauTitre &titre)
{
    // A suspended grid reads every title again when it resumes.
    if (m_ferme || Suspendue() || titre.Id <= 0)
        return;
    TModelePlaylist *modele = m_grille->Modele();
    const bool vide = modele->rowCount() == 0;
    modele->Ajouter(NouvelleLignePlaylist(titre));
    if (vide)
        ActualiserEtatPlaylist();
}

// --- Suspension and the view -------------------------------------------------------------

void TPagePlaylist::SuspendrePlaylist(TSuspension operation, bool complete, qint64 titreId)
{
    if (operation == TSuspension::Suspendre) {
        if (m_suspension == 0) {
            MemoriserVuePlaylist();
            m_grille->setUpdatesEnabled(false);
            m_grille->setEnabled(false);
            m_rechercher->setEnabled(false);
            m_recherche->setEnabled(false);
            m_ajouter->setEnabled(false);
            m_viderBouton->setEnabled(false);
            if (ActualiserImportExport)
                ActualiserImportExport(false);
        }
        ++m_suspension;
        return;
    }
    if (m_suspension == 0)
        return;
    if (--m_suspension > 0)
        return;
    if (!charger() && m_triAnnulable) {
        m_rangs = m_triAnnulable->Rangs;
        m_ordre = m_triAnnulable->Ordre;
        m_triAnnulable->Charge = false;
    }
    if (titreId > 0) {
        const int ligne = m_grille->Modele()->LigneDeId(kColonneId, titreId);
        if (ligne >= 0) {
            m_vue.Ligne = ligne;
            m_vue.SelectionHaut = ligne;
            m_vue.SelectionBas = ligne;
            m_ligneHautAttente = qMax(0, ligne - m_vue.Decalage);
            m_vue.LigneHaut = m_ligneHautAttente;
        }
    }
    m_grille->setUpdatesEnabled(true);
    RestaurerVuePlaylist(complete);
    ActualiserEtatPlaylist();
    if (ActualiserHistorique)
        ActualiserHistorique();
}

void TPagePlaylist::MemoriserVuePlaylist()
{
    m_vue.DefilementHorizontal = m_grille->horizontalScrollBar()->value();
    m_vue.LigneHaut = m_grille->LigneHaut();
    const QModelIndex courant = m_grille->currentIndex();
    m_vue.Ligne = courant.isValid() ? courant.row() : -1;
    m_vue.Decalage = m_vue.Ligne >= 0 ? m_vue.Ligne - m_vue.LigneHaut : 0;
    m_vue.ColonneCliquee = m_grille->ColonneCliquee();
    const auto [haut, bas] = m_grille->BornesSelection();
    m_vue.SelectionHaut = haut;
    m_vue.SelectionBas = bas;
}

void TPagePlaylist::RestaurerVuePlaylist(bool complete)
{
    TModelePlaylist *modele = m_grille->Modele();
    const int n = modele->rowCount();
    m_grille->MettreAJourGeometrie();
    if (complete && n > 0) {
        QItemSelectionModel *selection = m_grille->selectionModel();
        if (m_vue.Ligne >= 0 && m_vue.Ligne < n)
            selection->setCurrentIndex(modele->index(m_vue.Ligne, m_vue.ColonneCliquee), QItemSelectionModel::NoUpdate);
        if (m_vue.SelectionHaut >= 0)
            m_grille->SelectionnerLignes(qMin(m_vue.SelectionHaut, n - 1), qMin(m_vue.SelectionBas, n - 1));
        m_grille->DefinirColonneCliquee(m_vue.ColonneCliquee);
        const int haut = m_ligneHautAttente > 0 ? m_ligneHautAttente : m_vue.LigneHaut;
        m_grille->DefinirLigneHaut(haut);
        if (m_grille->LigneHaut() == haut)
            m_ligneHautAttente = 0;
        else {
            // The scroll range follows the rows only at the next layout.
            m_ligneHautAttente = haut;
            programmerInactivite();
        }
    }
    m_grille->horizontalScrollBar()->setValue(m_vue.DefilementHorizontal);
    afficherIndicateurTri();
}

void TPagePlaylist::programmerInactivite()
{
    if (m_inactivitePrevue)
        return;
    m_inactivitePrevue = true;
    QTimer::singleShot(0, this, [this] {
        m_inactivitePrevue = false;
        TraiterInactiviteApplication();
    });
}

void TPagePlaylist::TraiterInactiviteApplication()
{
    if (m_ferme || m_ligneHautAttente <= 0 || !m_grille->isVisible())
        return;
    m_grille->MettreAJourGeometrie();
    m_grille->DefinirLigneHaut(m_ligneHautAttente);
    m_ligneHautAttente = 0;
}

// --- The page ----------------------------------------------------------------------------------

void TPagePlaylist::ActualiserEtatPlaylist()
{
    const bool lignes = m_grille->Modele()->rowCount() > 0;
    const bool active = lignes && !Suspendue() && !m_ferme;
    m_grille->setVisible(lignes);
    m_vide->setVisible(!lignes);
    m_grille->setEnabled(active);
    m_recherche->setEnabled(true);
    m_ajouter->setEnabled(!m_ferme);
    m_viderBouton->setEnabled(active);
    if (DefinirCibleDepot)
        DefinirCibleDepot(lignes ? static_cast<QWidget *>(m_grille) : this);
    if (ActualiserImportExport)
        ActualiserImportExport(active);
    actualiserBoutonRecherche();
    FusionnerEntetesPlaylist();
}

void TPagePlaylist::actualiserBoutonRecherche()
{
    m_rechercher->setEnabled(!Suspendue() && !m_rechercheEnCours && m_grille->isEnabled()
                             && !m_recherche->text().trimmed().isEmpty());
}

void TPagePlaylist::FusionnerEntetesPlaylist()
{
    m_grille->Entete()->FusionnerEntetes();
}

void TPagePlaylist::ActualiserLibelles()
{
    m_grille->Modele()->DefinirColonnes(ColonnesPlaylist());
    FusionnerEntetesPlaylist();
    m_grille->viewport()->update();
}

void TPagePlaylist::RechercherPlaylist(const QString &texte, int colonne)
{
    if (m_rechercheEnCours || m_ferme)
        return;
    TModelePlaylist *modele = m_grille->Modele();
    const int n = modele->rowCount();
    if (n == 0 || Suspendue())
        return;
    const QModelIndex courant = m_grille->currentIndex();
    const int depart = courant.isValid() ? courant.row() : 0;
    m_rechercheEnCours = true;
    actualiserBoutonRecherche();
    std::optional<TTrouvaille> trouvaille;
    if (colonne < 0) {
        if (!AiguilleRecherche(texte).isEmpty()) {
            const CurseurAttente attente;
            MemoriserVuePlaylist();
            // The columns from the left up to the first hidden one.
            QList<int> colonnes;
            for (int champ : ChampsEnOrdre()) {
                if (m_grille->Entete()->isSectionHidden(champ))
                    break;
                colonnes.append(champ);
            }
            const auto trouve = ondi::RechercherPlaylist(modele->Lignes(), colonnes, depart, texte);
            if (trouve)
                trouvaille = TTrouvaille{trouve->Ligne, colonnes[trouve->Colonne]};
            else
                RestaurerVuePlaylist(true);
        }
    } else if (colonne <= kDerniereColonneVisiblePlaylist) {
        MemoriserVuePlaylist();
        if (const auto ligne = RechercherFrappePlaylist(modele->Lignes(), colonne, depart, texte))
            trouvaille = TTrouvaille{*ligne, colonne};
    }
    if (trouvaille) {
        const int decalage = courant.isValid() ? courant.row() - m_grille->LigneHaut() : 0;
        m_grille->AllerA(trouvaille->Ligne, trouvaille->Colonne);
        m_grille->DefinirLigneHaut(trouvaille->Ligne - qMax(0, decalage));
        m_grille->scrollTo(modele->index(trouvaille->Ligne, trouvaille->Colonne));
        m_grille->setFocus();
    }
    m_rechercheEnCours = false;
    actualiserBoutonRecherche();
}

void TPagePlaylist::touche(const QString &caractere)
{
    RechercherPlaylist(caractere, m_grille->ColonneCliquee());
}

void TPagePlaylist::AtteindreLignePlaylist(int champ, qint64 id)
{
    TModelePlaylist *modele = m_grille->Modele();
    if (Suspendue() || m_ferme || modele->rowCount() == 0)
        return;
    const int ligne = modele->LigneDeId(champ, id);
    if (ligne < 0)
        return;
    AfficherOnglets(m_grille);
    m_grille->AllerA(ligne, champ == kColonneId ? kColonneTitre : kColonneArtiste);
    m_grille->scrollTo(modele->index(ligne, champ == kColonneId ? kColonneTitre : kColonneArtiste));
    m_grille->setFocus();
}

void TPagePlaylist::SelectionnerTitrePlaylist(qint64 id)
{
    TModelePlaylist *modele = m_grille->Modele();
    if (id <= 0 || m_ferme || !m_grille->isVisible() || modele->rowCount() == 0)
        return;
    const int ligne = modele->LigneDeId(kColonneId, id);
    if (ligne < 0)
        return;
    const int cliquee = m_grille->ColonneCliquee();
    m_grille->AllerA(ligne, cliquee);
    m_grille->scrollTo(modele->index(ligne, cliquee));
}

void TPagePlaylist::CopierSelection()
{
    const QString texte = TextePressePapiersPlaylist(m_grille->Modele()->Lignes(), m_grille->LignesSelectionnees());
    if (!texte.isEmpty())
        QGuiApplication::clipboard()->setText(texte);
}

void TPagePlaylist::supprimer()
{
    const int n = m_grille->Modele()->rowCount();
    const auto [haut, bas] = m_grille->BornesSelection();
    if (haut < 0)
        return;
    if (haut == 0 && bas == n - 1 && n > 1) {
        if (Vider)
            Vider();
    } else if (SupprimerParTitre) {
        SupprimerParTitre();
    }
}

void TPagePlaylist::menuGrille(const QPoint &point)
{
    TModelePlaylist *modele = m_grille->Modele();
    const QModelIndex clic = m_grille->indexAt(point);
    const QList<int> selection = m_grille->LignesSelectionnees();
    if (!clic.isValid() || !selection.contains(clic.row()))
        return;
    m_grille->DefinirColonneCliquee(clic.column());
    const QModelIndex courant = m_grille->currentIndex();
    const int reference = courant.isValid() && selection.contains(courant.row()) ? courant.row() : clic.row();
    TContextePopupPlaylist contexte;
    contexte.Colonne = clic.column();
    contexte.LignesSelectionnees = int(selection.size());
    contexte.MultiArtistes = SelectionMultiArtistes();
    contexte.AliasReference = modele->Valeur(reference, kColonneArtiste);
    contexte.ValeurReference = modele->Valeur(reference, clic.column());
    contexte.TexteReference = TexteColonne(contexte.ValeurReference, clic.column());
    contexte.AliasCourant = modele->Valeur(courant.isValid() ? courant.row() : reference, kColonneArtiste);
    contexte.LegendeNom = modele->headerData(kColonneNom, Qt::Horizontal).toString();
    contexte.LegendePrenom = modele->headerData(kColonnePrenom, Qt::Horizontal).toString();

    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PopupMenu_Playlist"));
    for (const TElementPopupPlaylist &e : ElementsPopupPlaylist(contexte)) {
        QAction *action = menu.addAction(e.Legende);
        action->setObjectName(e.Nom);
        action->setVisible(e.Visible);
        const QString nom = e.Nom;
        if (nom == QLatin1String("MenuPlaylist_Item6")) {
            action->setShortcut(QKeySequence::Copy);
            connect(action, &QAction::triggered, this, &TPagePlaylist::CopierSelection);
        } else if (nom == QLatin1String("MenuPlaylist_Item5")) {
            connect(action, &QAction::triggered, this, &TPagePlaylist::MenuPlaylist_Item5Click);
        } else if (nom == QLatin1String("MenuPlaylist_Item7")) {
            action->setEnabled(AnalyseCDPossible());
            connect(action, &QAction::triggered, this, [this] { AnalyserCD(); });
        } else if (nom == QLatin1String("MenuPlaylist_Item8")) {
            action->setEnabled(bool(RapportArtiste));
            connect(action, &QAction::triggered, this,
                    [this, alias = contexte.AliasCourant] { RapportArtiste(alias); });
        } else if (nom == QLatin1String("MenuPlaylist_Item11")) {
            action->setEnabled(bool(ConsulterBaseCommune));
            connect(action, &QAction::triggered, this, [this] { ConsulterBaseCommune(); });
        } else {
            connect(action, &QAction::triggered, this, [this, nom] { MenuPlaylist_Item3Click(nom); });
        }
    }
    menu.exec(m_grille->viewport()->mapToGlobal(point));
}

void TPagePlaylist::menuVide(const QPoint &point)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PopupPlaylistVide"));
    QAction *analyser = menu.addAction(Texte(kTexteAnalyserCD), this, [this] {
        if (AnalyserCD)
            AnalyserCD();
    });
    analyser->setEnabled(AnalyseCDPossible());
    menu.exec(m_vide->mapToGlobal(point));
}

// --- The balloons ---------------------------------------------------------------------------

void TPagePlaylist::surIcone(int champ, int rangee, const QPoint &point)
{
    if (m_balloonMontre == -2 || m_balloonMontre == champ)
        return;
    m_balloonChamp = champ;
    m_balloonRangee = rangee;
    m_balloonPoint = point;
    m_horlogeBalloon->start();
}

void TPagePlaylist::afficherBalloon()
{
    const auto &colonnes = m_grille->Modele()->Colonnes();
    if (Suspendue() || m_balloonChamp < 0 || m_balloonChamp >= colonnes.size() || m_balloonChamp == m_balloonMontre)
        return;
    const TTypeColumnObject &colonne = colonnes[m_balloonChamp];
    QStringList pages = LibellesDeclarations ? LibellesDeclarations() : QStringList();
    if (pages.size() < 3)
        pages = {QStringLiteral("SACEM"), QStringLiteral("SCPP"), QStringLiteral("SPPF")};
    const QString texte = TexteInfobulleColonne(colonne.Declarations, pages[0], pages[1], pages[2]);
    if (texte.isEmpty())
        return;
    const QString titre = m_balloonRangee == 1 || colonne.Groupe.isEmpty() ? colonne.Titre : colonne.Groupe;
    // Captions and texts may come from a language file: shown as text only.
    const QString html = QStringLiteral("<b>%1</b><br>%2")
                             .arg(titre.toHtmlEscaped(),
                                  texte.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    QToolTip::showText(m_balloonPoint, html, m_grille->Entete(), {}, kDureeBalloonMs);
    m_balloonMontre = m_balloonChamp;
}

// --- Editing ------------------------------------------------------------------------------------

void TPagePlaylist::BasculerCase(int ligne, int champ)
{
    TModelePlaylist *modele = m_grille->Modele();
    const qint64 id = IdLignePlaylist(kColonneId, ligne);
    if (id <= 0 || (champ != kColonneTraite && champ != kColonneInterpretesPresents))
        return;
    const QString valeur = modele->Valeur(ligne, champ).trimmed().toLongLong() != 0 ? QStringLiteral("0")
                                                                                    : QStringLiteral("1");
    try {
        EnregistrerChampTitre(id, champ, valeur);
        modele->DefinirValeur(ligne, champ, valeur);
    } catch (const ErreurBase &e) {
        qCWarning(lcPlaylist).noquote() << "the check could not be stored:" << e.what();
    }
}

void TPagePlaylist::GrillePlaylistEditorDataToGrid(int ligne, int champ, const QString &texte)
{
    TModelePlaylist *modele = m_grille->Modele();
    const qint64 id = IdLignePlaylist(kColonneId, ligne);
    const qint64 artisteId = IdLignePlaylist(kColonneArtisteId, ligne);
    if (id <= 0)
        return;
    // An editor closed on the value it opened with changes nothing, not
    // even transmis.
    auto stocker = [&](const QString &valeur) {
        if (valeur == modele->Valeur(ligne, champ))
            return;
        if (EnregistrerChampTitre(id, champ, valeur))
            modele->DefinirValeur(ligne, champ, valeur);
    };
    try {
        switch (champ) {
        case kColonneArtiste:
            editerAlias(ligne, texte);
            return;
        case kColonneTitre:
            editerTitre(ligne, texte);
            return;
        case kColonneIntroTiming: {
            const QString valeur = ValeurIntroTiming(texte, locale().decimalPoint().at(0));
            if (valeur.toDouble() == modele->Valeur(ligne, champ).toDouble())
                return;
            stocker(valeur);
            if (IntroTimingModifie)
                IntroTimingModifie(id, valeur);
            return;
        }
        case kColonneDuree:
        case kColonneGenre:
        case kColonneSupport:
        case kColonneIsrc:
        case kColonneCodeBarre: {
            const TMaskInfos &masque = MasquesColonnes()[champ];
            TValeurSaisie v;
            if (!masque.Vide.isEmpty() && texte == masque.Vide)
                v = {QString(), true};
            else
                v = ValeurColonne(texte, champ, masque, champ == kColonneGenre ? Genres() : Supports());
            if (!v.Valide)
                return;
            if (champ == kColonneDuree && v.Valeur.isEmpty())
                v.Valeur = QStringLiteral("0");
            stocker(v.Valeur);
            return;
        }
        case kColonneNom:
        case kColonnePrenom:
            if (artisteId <= 0 || texte == modele->Valeur(ligne, champ))
                return;
            EnregistrerChampArtiste(artisteId, champ, texte);
            modele->DefinirValeurArtiste(artisteId, champ, texte);
            return;
        case kColonneRondelle:
        case kColonnePiste: {
            stocker(QString::number(ValeurNumero(texte, champ)));
            return;
        }
        default:
            stocker(texte);
        }
    } catch (const ErreurBase &e) {
        qCWarning(lcPlaylist).noquote() << "the edit could not be stored:" << e.what();
    }
}

void TPagePlaylist::editerAlias(int ligne, const QString &texte)
{
    TModelePlaylist *modele = m_grille->Modele();
    const QString nouveau = texte.trimmed();
    const QString ancien = modele->Valeur(ligne, kColonneArtiste);
    const qint64 id = IdLignePlaylist(kColonneId, ligne);
    const qint64 artisteId = IdLignePlaylist(kColonneArtisteId, ligne);
    if (nouveau.isEmpty() || nouveau == ancien || artisteId <= 0)
        return;
    TPorteeAlias portee = PorteeAlias(nouveau, NombreTitresArtiste(artisteId));
    if (portee == TPorteeAlias::Demander) {
        const QString qTitre = GuillemetsPlaylist(modele->Valeur(ligne, kColonneTitre));
        const QString qNouveau = GuillemetsPlaylist(nouveau), qAncien = GuillemetsPlaylist(ancien);
        const int reponse = QuestionOuiNonAnnuler(
            FormaterSansErreur(Texte(486), {qTitre, qNouveau, qAncien, qAncien, qAncien, qNouveau, qAncien, qNouveau}));
        if (reponse == QMessageBox::Yes)
            portee = TPorteeAlias::CeTitre;
        else if (reponse == QMessageBox::No)
            portee = TPorteeAlias::Artiste;
        else
            return;
    }
    const qint64 autre = ArtisteNomme(nouveau, artisteId);
    const bool identique = autre > 0 && TitreDeLArtiste(autre, modele->Valeur(ligne, kColonneTitre), id) > 0;
    const TDecisionAlias decision = DecisionAlias(portee, autre > 0, identique);
    if (decision.Avertissement == 273
        && !AvertissementOkAnnuler(
            RemplirPlaylist(Texte(273), GuillemetsPlaylist(modele->Valeur(ligne, kColonneTitre)))))
        return;
    if (decision.Avertissement == 272
        && !AvertissementOkAnnuler(RemplirPlaylist(Texte(272), GuillemetsPlaylist(nouveau))))
        return;
    switch (decision.Action) {
    case TActionAlias::LierAArtiste:
        LancerMaintenancePlaylist(4, {id}, kColonneArtiste, autre, id);
        break;
    case TActionAlias::FusionnerArtiste:
        LancerMaintenancePlaylist(3, {artisteId}, kColonneArtiste, autre, id);
        break;
    case TActionAlias::NouvelArtiste:
        SuspendrePlaylist(TSuspension::Suspendre);
        try {
            LierTitreANouvelArtiste(id, nouveau);
        } catch (const ErreurBase &e) {
            qCWarning(lcPlaylist).noquote() << "the title could not be moved:" << e.what();
        }
        SuspendrePlaylist(TSuspension::Reprendre, true, id);
        break;
    case TActionAlias::RenommerArtiste:
        EnregistrerChampArtiste(artisteId, kColonneArtiste, nouveau);
        modele->DefinirValeurArtiste(artisteId, kColonneArtiste, nouveau);
        if (ActualiserArtistesRapport)
            ActualiserArtistesRapport();
        break;
    }
}

void TPagePlaylist::editerTitre(int ligne, const QString &texte)
{
    TModelePlaylist *modele = m_grille->Modele();
    const QString nouveau = texte.trimmed();
    const qint64 id = IdLignePlaylist(kColonneId, ligne);
    const qint64 artisteId = IdLignePlaylist(kColonneArtisteId, ligne);
    if (nouveau.isEmpty() || nouveau == modele->Valeur(ligne, kColonneTitre))
        return;
    const qint64 autre = TitreDeLArtiste(artisteId, nouveau, id);
    if (autre > 0) {
        if (!m_reglages.IgnorerAvertissementPlaylist
            && !AvertissementOkAnnuler(RemplirPlaylist(Texte(273), GuillemetsPlaylist(nouveau))))
            return;
        LancerMaintenancePlaylist(2, {id}, kColonneTitre, autre, autre);
        return;
    }
    EnregistrerChampTitre(id, kColonneTitre, nouveau);
    modele->DefinirValeur(ligne, kColonneTitre, nouveau);
}

bool TPagePlaylist::confirmer(const QString &texte)
{
    return m_reglages.IgnorerAvertissementPlaylist || ConfirmerAvertissement(texte);
}

void TPagePlaylist::MenuPlaylist_Item5Click()
{
    if (m_ferme)
        return;
    TModelePlaylist *modele = m_grille->Modele();
    m_grille->setFocus(); // closes an open cell editor
    std::optional<TNouveauTitre> artiste;
    const QModelIndex courant = m_grille->currentIndex();
    if (modele->rowCount() > 0) {
        const int ligne = courant.isValid() ? courant.row() : 0;
        TNouveauTitre a;
        a.ArtisteId = IdLignePlaylist(kColonneArtisteId, ligne);
        a.Artiste = modele->Valeur(ligne, kColonneArtiste);
        a.Nom = modele->Valeur(ligne, kColonneNom);
        a.Prenom = modele->Valeur(ligne, kColonnePrenom);
        artiste = a;
    }
    TNouveauTitre titre;
    try {
        titre = AjouterTitrePlaylist(artiste, m_recherche->text(), LettresAleatoires);
    } catch (const ErreurBase &e) {
        qCWarning(lcPlaylist).noquote() << "the title could not be added:" << e.what();
        return;
    }
    modele->Ajouter(NouvelleLignePlaylist(titre));
    ActualiserEtatPlaylist();
    // The title cell of the new row, opened so the user types the title.
    const int ligne = modele->LigneDeId(kColonneId, titre.Id);
    if (ligne < 0)
        return;
    m_grille->AllerA(ligne, kColonneTitre);
    m_grille->scrollTo(modele->index(ligne, kColonneTitre));
    m_grille->setFocus();
    m_grille->edit(modele->index(ligne, kColonneTitre));
}

void TPagePlaylist::MenuPlaylist_Item3Click(const QString &item)
{
    if (m_ferme || Suspendue())
        return;
    TModelePlaylist *modele = m_grille->Modele();
    m_grille->setFocus(); // closes an open cell editor
    const QList<int> selection = m_grille->LignesSelectionnees();
    if (selection.isEmpty())
        return;
    const QModelIndex courant = m_grille->currentIndex();
    const int reference = courant.isValid() && selection.contains(courant.row()) ? courant.row() : selection.last();
    const int colonne = m_grille->ColonneCliquee();
    const qint64 titreRef = IdLignePlaylist(kColonneId, reference);
    const qint64 artisteRef = IdLignePlaylist(kColonneArtisteId, reference);
    const QString vide = Texte(287);
    const QString ligneVide = QStringLiteral("|");
    auto lancer = [this](int operation, const QList<qint64> &ids, int kind, qint64 cible, qint64 choix) {
        LancerMaintenancePlaylist(operation, ids, kind, cible, choix);
    };

    if (item == QLatin1String("MenuPlaylist_Item12")) {
        const bool titres = colonne == kColonneAuteur || colonne == kColonneCompositeur;
        lancer(10, ListerIdsSelection(titres ? kColonneId : kColonneArtisteId), colonne, 0, 0);
    } else if (item == QLatin1String("MenuPlaylist_Item9") || item == QLatin1String("MenuPlaylist_Item10")) {
        lancer(9, ListerIdsSelection(kColonneArtisteId),
               item == QLatin1String("MenuPlaylist_Item9") ? kColonneNom : kColonnePrenom, 0, 0);
    } else if (item == QLatin1String("MenuPlaylist_Item0")) {
        if (selection.size() < 2 || !SelectionMultiArtistes())
            return;
        if (!confirmer(RemplirPlaylist(Texte(485), GuillemetsPlaylist(modele->Valeur(reference, kColonneArtiste)))))
            return;
        lancer(4, ListerIdsSelection(kColonneId, titreRef), kColonneArtiste, artisteRef, 0);
    } else if (item == QLatin1String("MenuPlaylist_Item1")) {
        if (selection.size() < 2 || titreRef <= 0)
            return;
        QString question;
        int operation = 5;
        qint64 choix = 0;
        if (colonne == kColonneTitre) {
            question = RemplirPlaylist(Texte(452), GuillemetsPlaylist(modele->Valeur(reference, kColonneTitre), vide));
            if (SelectionMultiArtistes())
                question += u'|'
                    + RemplirPlaylist(Texte(453), GuillemetsPlaylist(modele->Valeur(reference, kColonneArtiste), vide));
            operation = 2;
            choix = titreRef;
        } else if (colonne == kColonneTraite || colonne == kColonneInterpretesPresents) {
            question = ligneVide + Texte(modele->Valeur(reference, colonne).trimmed().toLongLong() != 0 ? 477 : 478);
        } else {
            question = ligneVide
                + RemplirPlaylist(Texte(446),
                                  GuillemetsPlaylist(TexteColonne(modele->Valeur(reference, colonne), colonne), vide));
        }
        if (!confirmer(question))
            return;
        lancer(operation, ListerIdsSelection(kColonneId, titreRef), colonne, titreRef, choix);
    } else if (item == QLatin1String("MenuPlaylist_Item2")) {
        if (colonne != kColonneDuree || !confirmer(Texte(448)))
            return;
        lancer(6, ListerIdsSelection(kColonneId), kColonneDuree, 0, 0);
    } else if (item == QLatin1String("MenuPlaylist_Item3")) {
        if (!confirmer(Texte(441) + ligneVide + u'|' + Texte(440)))
            return;
        lancer(7, ListerIdsSelection(kColonneId), kColonneId, 0, 0);
    } else if (item == QLatin1String("MenuPlaylist_Item4")) {
        if (!confirmer(Texte(442) + ligneVide + u'|' + Texte(440)))
            return;
        lancer(7, ListerIdsSelection(kColonneArtisteId), kColonneArtisteId, 0, 0);
    }
}

void TPagePlaylist::Playlist_ViderClick()
{
    if (m_ferme)
        return;
    const int sauvegarde = QuestionOuiNonAnnuler(QStringLiteral("|") + Texte(260));
    if (sauvegarde == QMessageBox::Cancel)
        return;
    if (sauvegarde == QMessageBox::Yes && !(SauvegarderBaseDonnees && SauvegarderBaseDonnees()))
        return;
    if (!ConfirmerAvertissement(QStringLiteral("|") + Texte(450)))
        return;
    m_grille->setFocus(); // closes an open cell editor
    SuspendrePlaylist(TSuspension::Suspendre);
    LancerMaintenancePlaylist(8, {}, kColonneId, 0, 0);
    SuspendrePlaylist(TSuspension::Reprendre);
}

// --- Reading the grid ---------------------------------------------------------------------------

qint64 TPagePlaylist::IdLignePlaylist(int champ, int ligne) const
{
    return ondi::IdLignePlaylist(m_grille->Modele()->Lignes(), champ, ligne);
}

QList<qint64> TPagePlaylist::ListerIdsSelection(int champ, qint64 exclu) const
{
    return ondi::ListerIdsSelection(m_grille->Modele()->Lignes(), m_grille->LignesSelectionnees(), champ, exclu);
}

bool TPagePlaylist::SelectionMultiArtistes() const
{
    return ondi::SelectionMultiArtistes(m_grille->Modele()->Lignes(), m_grille->LignesSelectionnees());
}

QStringList TPagePlaylist::LireLignePlaylist(const QList<int> &champs, int ligne) const
{
    return ondi::LireLignePlaylist(m_grille->Modele()->Lignes(), champs, ligne);
}

// --- The CD and folder analysis ---------------------------------------------------------------

void TPagePlaylist::AfficherBoutonCD(bool visible)
{
    m_analyserCD->setVisible(visible);
}

bool TPagePlaylist::AnalyseCDPossible() const
{
    // The popups follow the button: no analysis beside a running batch.
    return bool(AnalyserCD) && !m_analyserCD->isHidden();
}

void TPagePlaylist::MenuPlaylist_Item7Click()
{
    TFicheISRC *fiche = TFicheISRC::Instance();
    if (!fiche)
        return;
    const int resultat = fiche->Afficher();
    const QModelIndex courant = m_grille->currentIndex();
    const int ligne = courant.isValid() ? courant.row() : -1;
    const qint64 titreCourant = ligne >= 0 ? IdLignePlaylist(kColonneId, ligne) : 0;
    const int choisie = fiche->LigneSelectionnee();
    const bool copier = resultat == TFicheISRC::kResultatCopier && choisie >= 0 && choisie < fiche->Lignes().size()
        && ligne >= 0 && titreCourant != 0;
    std::optional<TResultatCopieISRC> copie;
    int ajoutes = 0;
    try {
        // The window's settings go with what it brought, in one
        // transaction: a crash before the next whole save keeps them too.
        Transaction transaction;
        EcrireReglagesFicheISRC(fiche->Reglages());
        if (copier) {
            // The stored values, not their display (a length in seconds).
            auto valeur = [this, ligne](int champ) { return m_grille->Modele()->Valeur(ligne, champ); };
            TTitreCourantISRC c;
            c.TitreId = titreCourant;
            c.ArtisteId = valeur(kColonneArtisteId).toLongLong();
            c.Artiste = valeur(kColonneArtiste);
            c.Titre = valeur(kColonneTitre);
            c.Duree = valeur(kColonneDuree).toInt();
            c.Piste = valeur(kColonnePiste).toInt();
            c.ISRC = valeur(kColonneIsrc);
            c.Reference = valeur(kColonneReferenceCommerciale);
            c.Auteur = valeur(kColonneAuteur);
            c.Compositeur = valeur(kColonneCompositeur);
            copie = CopierLigneISRC(fiche->Lignes()[choisie], c);
        } else if (resultat == TFicheISRC::kResultatToutAjouter) {
            ajoutes = AjouterLignesISRC(fiche->Lignes());
        }
        if (!transaction.valider())
            throw ErreurBase(QStringLiteral("the transaction was not stored"));
    } catch (const ErreurBase &e) {
        qCWarning(lcPlaylist).noquote() << "the analysed titles and the window's settings could not be stored:"
                                        << e.what();
        return;
    }

    // Committed: the box and the new query no longer hold the database.
    auto recharger = [this, titreCourant] {
        SuspendrePlaylist(TSuspension::Suspendre);
        SuspendrePlaylist(TSuspension::Reprendre, true, titreCourant);
    };
    if (ajoutes > 0) {
        recharger();
    } else if (copie && copie->Existe) {
        QApplication::clipboard()->setText(copie->PressePapiers);
        QString texte = Texte(491);
        texte.replace(texte.indexOf(QLatin1String("%s")), 2, u'"' + copie->Valeurs.Titre + u'"');
        texte.replace(texte.indexOf(QLatin1String("%s")), 2, u'"' + copie->Valeurs.Artiste + u'"');
        if (InformerISRC)
            InformerISRC(texte);
    } else if (copie && copie->ArtisteChange) {
        recharger();
    } else if (copie) {
        const TTitreCourantISRC &n = copie->Valeurs;
        m_grille->Modele()->DefinirValeur(ligne, kColonneTitre, n.Titre);
        m_grille->Modele()->DefinirValeur(ligne, kColonneDuree, QString::number(n.Duree));
        m_grille->Modele()->DefinirValeur(ligne, kColonnePiste, QString::number(n.Piste));
        m_grille->Modele()->DefinirValeur(ligne, kColonneIsrc, n.ISRC);
        m_grille->Modele()->DefinirValeur(ligne, kColonneReferenceCommerciale, n.Reference);
        m_grille->Modele()->DefinirValeur(ligne, kColonneAuteur, n.Auteur);
        m_grille->Modele()->DefinirValeur(ligne, kColonneCompositeur, n.Compositeur);
    }
}

} // namespace ondi
