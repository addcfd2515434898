// The programme tree (the planned breaks from now to the planning horizon,
// day by day, with their spots, jingles, sound logos and the planner's
// notes) and the history tree (the aired breaks of the last days with their
// listeners), built from pub_diffusions without any widget. The pages show
// these trees through a Qt model; the view's expansion and selection are
// kept in the nodes' flags so that a rebuild can give them back.
//
// The moves, deletions and the purge that act on the rows behind the nodes
// are in ad_tree_edits.h.
#pragma once

#include "foundation/configuration_keys.h"

#include <QList>
#include <QString>

#include <array>
#include <memory>
#include <vector>

namespace ondi {

// The kinds of node (TPublicitePlanningItem::Nature).
enum : int {
    kNatureJour = 1,
    kNatureEcran = 2,
    kNatureSpot = 3,
    kNatureEcranVide = 4, // an ad minute without a planned break: a sound logo plays
    kNatureIntro = 5,
    kNatureFin = 6,
    kNoteQuantite = -3,       // under a spot: its daily quantity is too high
    kNoteAutopromotions = -2, // under a break: too few self-promotions
    kNoteSpotsCoupes = -1,    // under a break: spots were cut to the maximum
};

// The images of the trees' image list (resources/images/pub_arbre_<n>.png).
enum : int {
    kImageSpotAnnonceur = 0,
    kImageSpotAutopromotion = 1,
    kImageEcranVide = 2,
    kImageIntro = 3,
    kImageFin = 4,
    kImageCorrect = 5,
    kImageErreur = 6,
    kImageEnAttente = 7,
    kImageNote = 8,
    kNombreImagesArbres = 9,
};

struct TPublicitePlanningItem
{
    qint64 Date = 0;       // the node's moment (local Unix seconds)
    qint64 DateEntree = 0; // when the row was planned
    qint64 IdCampagne = 0;
    qint64 IdAnnonceur = 0;
    int Rang = 0;
    int Nature = 0;
    int Auditeurs = -2;
    bool Erreur = false;
    QString NomCampagne;
    QString NomAnnonceur;
};

struct TNoeudPublicite
{
    TPublicitePlanningItem Donnees;
    TNoeudPublicite *Parent = nullptr;
    std::vector<std::unique_ptr<TNoeudPublicite>> Enfants;
    // The view's state, written by the page before a rebuild and read back
    // after it.
    bool Developpe = false;
    bool Selectionne = false;
    bool Focus = false;

    // 0 for a root node.
    int Niveau() const;
    // The position among its parent's children (or among the roots).
    int Ligne() const { return m_ligne; }
    TNoeudPublicite *Ajouter(const TPublicitePlanningItem &donnees);

private:
    friend class TArbrePublicites;
    int m_ligne = 0;
};

// One tree; a page owns one of each kind.
class TArbrePublicites final
{
public:
    explicit TArbrePublicites(bool historique)
        : Historique(historique)
    {
    }
    TArbrePublicites(const TArbrePublicites &) = delete;
    TArbrePublicites &operator=(const TArbrePublicites &) = delete;

    const bool Historique;
    std::vector<std::unique_ptr<TNoeudPublicite>> Racines;
    // The node the view showed at its top, set by the page before a
    // rebuild; after it, the rebuilt node recorded so (or nullptr).
    const TNoeudPublicite *PremierVisible = nullptr;
    // A build is under way: a call made meanwhile is skipped.
    bool EnConstruction = false;

    TNoeudPublicite *AjouterRacine(const TPublicitePlanningItem &donnees);
    void Vider();
    // Every node in tree order (a node before its children).
    QList<TNoeudPublicite *> Noeuds() const;
    QList<TNoeudPublicite *> Selection() const;

    // The recorded states per level 0 to 3 (EtatsArbres).
    struct TEtatNoeud
    {
        qint64 Date = 0;
        qint64 IdCampagne = 0;
        bool Developpe = false;
        bool Selectionne = false;
        bool Focus = false;
        bool PremierVisible = false;
    };
    std::array<QList<TEtatNoeud>, 4> Etats;
};

// Records the state of every node of levels 0 to 3, replacing what was
// recorded.
void MemoriserEtatArbre(TArbrePublicites &arbre);
// Gives each node of the rebuilt tree the state of the first record of its
// level with the same time (from level 2 on, the same campaign id too), sets
// PremierVisible to the node recorded as first visible, and forgets the
// records. Returns PremierVisible.
const TNoeudPublicite *RestaurerEtatArbre(TArbrePublicites &arbre);

// --- Settings -------------------------------------------------------------------------

struct TReglagesArbresPublicites
{
    bool MontrerLogos = true;         // jingles and sound logos in the programme tree
    int HistoriqueJours = 15;         // 1..31
    bool HistoriqueAujourdhui = true; // the history ends today, else with HistoriqueJour
    qint64 HistoriqueJour = -1;       // 00:00:00 of the chosen last day; -1: today at start
    int HistoriqueLargeur = 130;      // width of the listeners column, pixels
};
constexpr int kHistoriqueJoursMin = 1;
constexpr int kHistoriqueJoursMax = 31;
// "Publicités montrer logos", "Publicités Historique jours", "... affichage",
// "... affichage jour" (the date alone; today when missing), "... largeur".
TClesConfiguration ClesConfigurationArbresPublicites(TReglagesArbresPublicites &r);

// --- Building -----------------------------------------------------------------------

struct TParametresProgrammation
{
    qint64 Maintenant = 0;
    int JoursAPlanifier = 7; // days after today: N + 1 days are shown
    bool MontrerLogos = true;
    QList<int> Minutes;     // the ad minutes of every hour, ascending
    bool EnAttente = false; // a re-planning request is pending
};

// Rebuilds the programme tree (state kept) and returns the programme tab's
// image: kImageEnAttente with an empty tree while a request is pending,
// kImageErreur when a day is in error or the database failed (the tree then
// stays as far as it was built), else kImageCorrect. -1 when skipped because
// a build is under way.
int ConstruireArbreProgrammation(TArbrePublicites &arbre, const TParametresProgrammation &p);

// Rebuilds the history tree (state kept) over the nbJours days that end
// with dernierJour's, oldest first, up to maintenant. False on a database
// error (the tree stays as far as it was built) or when skipped.
bool ConstruireArbreHistoriquePublicites(TArbrePublicites &arbre, qint64 maintenant, qint64 dernierJour, int nbJours);

// The empty breaks of a day: one node per ad minute t with debut <= t < fin
// and maintenant <= t, numbered on from *numero. debut and fin lie in the
// same day (fin at most the next day's 00:00:00).
void AjouterEcransVides(TNoeudPublicite &jour, qint64 debut, qint64 fin, qint64 maintenant, const QList<int> &minutes,
                        int *numero);

// Puts the new name of a campaign (or of an advertiser) into the spots of
// the programme tree that show it.
void RenommerDansArbreProgrammation(TArbrePublicites &arbre, bool annonceur, qint64 id, const QString &nom);

// --- Texts ----------------------------------------------------------------------------

// The node's text (may hold line breaks). maintenant decides which notes
// get their advice (those of the days after today).
QString TexteNoeudPublicite(const TNoeudPublicite &noeud, bool historique, qint64 maintenant);
// The history's listeners column; empty but for breaks.
QString TexteAuditeursPublicite(const TNoeudPublicite &noeud);
// The node's hint; empty but for a programme day with a planning moment.
QString BulleNoeudPublicite(const TNoeudPublicite &noeud, bool historique);
// The image of the node, -1 for none.
int ImageNoeudPublicite(const TNoeudPublicite &noeud, bool historique);

// The tree as indented text: mode 0 every node, mode 2 the selected nodes
// with what is below them (and their ancestors' lines).
QString ArbreVersTexte(const TArbrePublicites &arbre, int mode, qint64 maintenant);
// Writes the text in the ANSI code page, replacing the file in one step.
// False, with the system's reason in erreur, when it could not.
bool EcrireExportArbre(const QString &chemin, const QString &texte, QString *erreur = nullptr);

// The captions of the intro and end jingle nodes.
QString LegendeDecrochage();
QString LegendeRaccrochage();

} // namespace ondi
