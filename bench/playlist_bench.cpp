// The titles grid ("Playlist") over a titles database of 50,000 titles by
// some 8,000 artists: the first load, a sort (a new query with the whole
// order) and the view put back after a new query with a row far down must
// each take under half a second; scrolling from the first row to the last
// must not run a single SQL statement (every row is held in memory).
//
// Times are printed, never checked: a loaded machine would fail a check.
#include "foundation/database.h"
#include "history/history_update.h"
#include "history/playlist_columns.h"
#include "history/playlist_query.h"
#include "history/ui/playlist_grid.h"
#include "history/ui/playlist_page.h"
#include "bench_database.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <stdexcept>

using namespace ondi;

namespace {

constexpr int kTitres = 50'000;
constexpr int kArtistes = 8'000;
// The row the user stands on before the new query, near the end.
constexpr int kLigneLointaine = 45'000;
constexpr int kDecalageLigne = 12; // from the top row of the view

using Horloge = std::chrono::steady_clock;

double secondesDepuis(Horloge::time_point debut)
{
    return std::chrono::duration<double>(Horloge::now() - debut).count();
}

// --- The titles database ------------------------------------------------------------

const char *const kPrenoms[] = {
    "Amélie", "Zoé",    "Hélène",   "Jérôme",   "François", "Gaël",     "Loïc",      "Noël",    "Chloé",    "Léa",
    "Maëlle", "Benoît", "Céline",   "Stéphane", "Frédéric", "Agnès",    "Régis",     "Joël",    "Anaïs",    "Thérèse",
    "Jean",   "Marc",   "Sophie",   "Paul",     "Émile",    "Édith",    "Clément",   "Inès",    "Raphaël",  "Océane",
    "Ève",    "Cécile", "Aurélien", "Gérard",   "Josée",    "Nathalie", "Sébastien", "Mélanie", "Bérénice", "Jérémie",
};
const char *const kNoms[] = {
    "Lefèvre", "Béranger",  "Moreau", "Duchêne",  "Mercier", "Lemaître", "Gaudé",    "Besançon", "Faure",
    "Rivière", "Chevalier", "Girard", "Brûlé",    "Delâtre", "Pérez",    "Nguyen",   "Müller",   "Dubœuf",
    "Lacôte",  "Fénelon",   "Ménard", "Thibault", "Guérin",  "Lévêque",  "Crépin",   "Mathé",    "Roussel",
    "Hébert",  "Bélanger",  "Côté",   "Gagné",    "Pâquet",  "Lemoine",  "Sénéchal", "Barbès",   "Daumier",
};
const char *const kNomsCommuns[] = {
    "été",       "cœur",    "rêve",   "forêt",   "fenêtre", "château", "île",     "nuit",   "mémoire", "chanson",
    "âme",       "soleil",  "étoile", "océan",   "désir",   "hiver",   "lumière", "ville",  "voyage",  "fièvre",
    "marée",     "tempête", "prière", "rivière", "fumée",   "saison",  "guitare", "rue",    "pluie",   "aurore",
    "frontière", "mélodie", "épaule", "silence", "chimère", "boîte",   "neige",   "vérité", "colère",  "fête",
};
const char *const kAdjectifs[] = {
    "indien", "éternel", "perdu",   "bleue", "défendu", "fragile", "brûlant", "doré", "lointain", "fané",
    "égaré",  "sucré",   "étrange", "ivre",  "léger",   "dernier", "secret",  "bleu", "glacé",    "enchanté",
};
const char *const kVerbes[] = {"plane", "danse", "brûle", "s'en va", "revient", "chante", "tombe", "s'éteint"};
const char *const kMarques[] = {
    "Éditions du Néant",         "Disques Méridien", "Rouge-Gorge Musique", "Label Château-Gaillard", "Ondes Boréales",
    "Les Productions Éphémères", "Sillon d'Or",      "Musiques Océanes",    "Zèbre Records",          "Pavillon Bleu",
};
const char *const kEditeurs[] = {"MER", "OND", "SIL", "ZEB", "PAV", "ROU"};

class Generateur
{
public:
    explicit Generateur(unsigned graine)
        : m_gen(graine)
    {
    }

    int entier(int min, int max) { return std::uniform_int_distribution<int>(min, max)(m_gen); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(m_gen) < p; }
    template<std::size_t N> QString choix(const char *const (&liste)[N])
    {
        return QString::fromUtf8(liste[std::size_t(entier(0, int(N) - 1))]);
    }
    QString chiffres(int n)
    {
        QString texte;
        for (int i = 0; i < n; ++i)
            texte.append(QChar(u'0' + entier(0, 9)));
        return texte;
    }

    QString nomPropre() { return choix(kPrenoms) + u' ' + choix(kNoms); }
    QString titre()
    {
        QString t;
        switch (entier(0, 6)) {
        case 0:
            t = QStringLiteral("L'") + choix(kNomsCommuns) + u' ' + choix(kAdjectifs);
            break;
        case 1:
            t = QStringLiteral("Ça ") + choix(kVerbes) + QStringLiteral(" pour moi");
            break;
        case 2:
            t = choix(kNomsCommuns) + QStringLiteral(" de ") + choix(kNomsCommuns);
            break;
        case 3:
            t = QStringLiteral("Où est passé ") + choix(kNomsCommuns) + QStringLiteral(" ?");
            break;
        case 4:
            t = QStringLiteral("Mon ") + choix(kNomsCommuns) + u' ' + choix(kAdjectifs);
            break;
        case 5:
            t = choix(kNomsCommuns) + QStringLiteral(", ") + choix(kNomsCommuns) + QStringLiteral(" et ")
                + choix(kNomsCommuns);
            break;
        default:
            t = QStringLiteral("Quand ") + choix(kNomsCommuns) + u' ' + choix(kVerbes);
            break;
        }
        t[0] = t[0].toUpper();
        if (chance(0.08))
            t += QStringLiteral(" (remix %1)").arg(entier(1970, 2026));
        else if (chance(0.05))
            t += QStringLiteral(" (feat. %1)").arg(nomPropre());
        return t;
    }
    // Two letters, three letters or digits, the year, five digits.
    QString isrc()
    {
        static const char *const pays[] = {"FR", "GB", "US", "DE", "BE", "CA"};
        QString registrant;
        for (int i = 0; i < 3; ++i)
            registrant.append(chance(0.5) ? QChar(u'A' + entier(0, 25)) : QChar(u'0' + entier(0, 9)));
        return choix(pays) + registrant + chiffres(2) + chiffres(5);
    }

private:
    std::mt19937 m_gen;
};

QVariant ouNul(bool present, const QString &texte)
{
    return present ? QVariant(texte) : QVariant();
}

// A database of kTitres titles over kArtistes artists with every field of
// the grid filled the way a station's database is: accented French names
// and titles, a few artists holding many titles, declaration data on most
// titles but not all. Written in one transaction.
class BaseTitres : bench::BaseBanc
{
public:
    BaseTitres()
    {
        Generateur g(2026);
        Transaction transaction;
        {
            Requete artiste(QStringLiteral(
                "INSERT INTO `diffusion_playlist_artistes` (`id`, `artiste`, `nom`, `prenom`) VALUES (?, ?, ?, ?)"));
            for (int i = 1; i <= kArtistes; ++i) {
                artiste.lier(1, i);
                if (g.chance(0.7)) {
                    const QString prenom = g.choix(kPrenoms);
                    const QString nom = g.choix(kNoms);
                    artiste.lier(2, prenom + u' ' + nom).lier(3, nom.toUpper()).lier(4, prenom);
                } else {
                    const QString groupe = g.chance(0.5) ? QStringLiteral("Les ") + g.choix(kNomsCommuns)
                            + QStringLiteral("s ") + g.choix(kAdjectifs) + u's'
                                                         : g.choix(kNoms) + QStringLiteral(" & ") + g.choix(kNoms);
                    artiste.lier(2, groupe).lierNul(3).lierNul(4);
                }
                artiste.executer();
                artiste.reinitialiser();
            }
        }
        {
            Requete titre(QStringLiteral(
                "INSERT INTO `diffusion_playlist_titres` (`id`, `titre`, `artiste_id`, `intro_timing`, `duree`, "
                "`auteur`, `compositeur`, `marque`, `interpretes_presents`, `genre`, `support`, `isrc`, "
                "`reference_commerciale`, `code_barre`, `rondelle`, `piste`, `traite`, `transmis`) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            const QList<TGenre> &genres = GenresDefaut();
            const QList<TGenre> &supports = SupportsDefaut();
            for (int i = 1; i <= kTitres; ++i) {
                // Every artist has a title; the others go mostly to the
                // first artists, as a station plays some artists a lot.
                const double u = g.entier(0, 1'000'000) / 1e6;
                const int artisteId = i <= kArtistes ? i : 1 + int(u * u * (kArtistes - 1));
                const bool declare = g.chance(0.7);
                titre.lier(1, i).lier(2, g.titre()).lier(3, artisteId);
                titre.lier(4, g.chance(0.4) ? g.entier(50, 300) / 10.0 : 0.0);
                titre.lier(5, g.entier(95, 480));
                titre.lier(6, ouNul(declare, g.nomPropre()));
                titre.lier(7, ouNul(declare && g.chance(0.8), g.nomPropre()));
                titre.lier(8, ouNul(declare, g.choix(kMarques)));
                titre.lier(9, g.chance(0.3) ? 1 : 0);
                titre.lier(10,
                           g.chance(0.8) ? QStringLiteral("CHT") : genres[g.entier(0, int(genres.size()) - 1)].Code);
                titre.lier(11,
                           g.chance(0.85) ? QStringLiteral("F") : supports[g.entier(0, int(supports.size()) - 1)].Code);
                titre.lier(12, ouNul(declare, g.isrc()));
                titre.lier(
                    13,
                    ouNul(declare && g.chance(0.8), g.choix(kEditeurs) + u' ' + g.chiffres(5) + u'-' + g.chiffres(1)));
                titre.lier(14, ouNul(declare && g.chance(0.8), g.chiffres(13)));
                titre.lier(15, g.chance(0.9) ? 1 : g.entier(2, 3));
                titre.lier(16, g.entier(1, 18));
                titre.lier(17, declare && g.chance(0.5) ? 1 : 0);
                titre.lier(18, declare && g.chance(0.3) ? 1 : 0);
                titre.executer();
                titre.reinitialiser();
            }
        }
        if (!transaction.valider())
            throw std::runtime_error("the titles could not be committed");
    }
    ~BaseTitres() { FermerBaseDonnees(); }
    BaseTitres(const BaseTitres &) = delete;
    BaseTitres &operator=(const BaseTitres &) = delete;

private:
};

BaseTitres &Base()
{
    static BaseTitres base;
    return base;
}

// --- The page -------------------------------------------------------------------------------

// The page at a main window's size, shown on the offscreen screen, with a
// history core of default settings (the default layout: sorted by artist).
struct PageMontree
{
    TMiseAJourHistorique historique;
    std::unique_ptr<TPagePlaylist> page;

    PageMontree()
    {
        Base();
        page = std::make_unique<TPagePlaylist>(historique);
        page->resize(1280, 800);
        page->show();
        QCoreApplication::processEvents();
    }
    TGrillePlaylist &grille() const { return *page->Grille(); }
};

// Lets the application paint what is pending, and counts the paints of the
// grid's cells.
class CompteurPeintures final : public QObject
{
public:
    explicit CompteurPeintures(QWidget *cible)
        : m_cible(cible)
    {
        m_cible->installEventFilter(this);
    }
    ~CompteurPeintures() override { m_cible->removeEventFilter(this); }
    int nombre() const { return m_nombre; }

protected:
    bool eventFilter(QObject *objet, QEvent *event) override
    {
        if (objet == m_cible && event->type() == QEvent::Paint)
            ++m_nombre;
        return false;
    }

private:
    QWidget *m_cible;
    int m_nombre = 0;
};

// Counts the statements SQLite starts on the connection while it lives.
class CompteurInstructions final
{
public:
    CompteurInstructions()
        : m_handle(ConnexionBDD() ? ConnexionBDD()->handle : nullptr)
    {
        if (!m_handle)
            throw std::runtime_error("no database connection");
        sqlite3_trace_v2(m_handle, SQLITE_TRACE_STMT, &CompteurInstructions::trace, this);
    }
    ~CompteurInstructions() { sqlite3_trace_v2(m_handle, 0, nullptr, nullptr); }
    CompteurInstructions(const CompteurInstructions &) = delete;
    CompteurInstructions &operator=(const CompteurInstructions &) = delete;

    int nombre() const { return m_nombre; }
    void remettreAZero() { m_nombre = 0; }

private:
    static int trace(unsigned, void *contexte, void *, void *)
    {
        ++static_cast<CompteurInstructions *>(contexte)->m_nombre;
        return 0;
    }

    sqlite3 *m_handle;
    int m_nombre = 0;
};

// The ORDER BY the page's last sort built, from its layout text.
QString OrdreDeLaPage(const TPagePlaylist &page)
{
    const QList<TValeurs> entrees = AnalyserColonnesPlaylist(page.TexteColonnes(), 1, 1'000'000);
    const int position = ColonneTriPlaylist(entrees);
    if (position < 0)
        return {};
    QList<TChampTri> champs;
    for (const TValeurs &e : entrees)
        champs.append({e.Champ, e.Rang});
    return ConstruireOrdrePlaylist(champs, entrees[position].Champ, entrees[position].Rang < 0);
}

constexpr auto kCible = "target < 500 ms";

// --- (1) The first load ------------------------------------------------------------------

// Ouvrir on a page just built and shown: the layout, the query sorted by
// artist, the 50,000 rows into the model, the view. The first paint that
// follows is counted apart.
void ChargerLaPage(benchmark::State &state)
{
    double peinture = 0;
    for (auto _ : state) {
        PageMontree montree;
        const auto debut = Horloge::now();
        montree.page->Ouvrir();
        state.SetIterationTime(secondesDepuis(debut));
        if (montree.grille().model()->rowCount() != kTitres) {
            state.SkipWithError("the page did not load every title");
            break;
        }
        const auto debutPeinture = Horloge::now();
        QCoreApplication::processEvents();
        peinture += secondesDepuis(debutPeinture);
    }
    state.counters["first_paint_ms"] = benchmark::Counter(peinture * 1000, benchmark::Counter::kAvgIterations);
    state.SetLabel(kCible);
}
BENCHMARK(ChargerLaPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// --- (2) A sort -------------------------------------------------------------------------------

// The user clicks "Titre" (sorted descending), then "Artiste" (ascending):
// each a new query with the whole order and the view put back. The time is
// that of one sort; each is also shown apart.
void TrierLaPage(benchmark::State &state)
{
    PageMontree montree;
    montree.page->Ouvrir();
    QCoreApplication::processEvents();
    double titre = 0;
    double artiste = 0;
    for (auto _ : state) {
        auto debut = Horloge::now();
        montree.page->TrierPlaylist(kColonneTitre, true);
        QCoreApplication::processEvents();
        const double t1 = secondesDepuis(debut);
        debut = Horloge::now();
        montree.page->TrierPlaylist(kColonneArtiste, false);
        QCoreApplication::processEvents();
        const double t2 = secondesDepuis(debut);
        titre += t1;
        artiste += t2;
        state.SetIterationTime((t1 + t2) / 2);
    }
    if (montree.grille().model()->rowCount() != kTitres)
        state.SkipWithError("a sort lost titles");
    state.counters["title_desc_ms"] = benchmark::Counter(titre * 1000, benchmark::Counter::kAvgIterations);
    state.counters["artist_asc_ms"] = benchmark::Counter(artiste * 1000, benchmark::Counter::kAvgIterations);
    state.SetLabel(kCible);
}
BENCHMARK(TrierLaPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// --- (3) The view after a new query ---------------------------------------------------------

// Row 45,000 current and selected, 12 rows below the top of the view: the
// view is kept, the rows are queried again in the same order, and the view
// is put back and painted. The query and the restore are also shown apart.
void RestaurerLaVue(benchmark::State &state)
{
    PageMontree montree;
    TPagePlaylist &page = *montree.page;
    TGrillePlaylist &grille = montree.grille();
    page.Ouvrir();
    QCoreApplication::processEvents();
    const QString ordre = OrdreDeLaPage(page);
    grille.AllerA(kLigneLointaine, kColonneTitre);
    grille.DefinirLigneHaut(kLigneLointaine - kDecalageLigne);
    QCoreApplication::processEvents();
    const qint64 titreId = IdLignePlaylist(grille.Modele()->Lignes(), kColonneId, kLigneLointaine);
    if (grille.LigneHaut() != kLigneLointaine - kDecalageLigne) {
        state.SkipWithError("the grid could not be scrolled to the far row");
        return;
    }

    double requete = 0;
    double restauration = 0;
    for (auto _ : state) {
        const auto debut = Horloge::now();
        page.MemoriserVuePlaylist();
        grille.Modele()->Remplacer(ChargerPlaylist(ordre));
        const auto debutRestauration = Horloge::now();
        page.RestaurerVuePlaylist(true);
        QCoreApplication::processEvents();
        const auto fin = Horloge::now();
        state.SetIterationTime(std::chrono::duration<double>(fin - debut).count());
        requete += std::chrono::duration<double>(debutRestauration - debut).count();
        restauration += std::chrono::duration<double>(fin - debutRestauration).count();

        const auto [haut, bas] = grille.BornesSelection();
        if (grille.currentIndex().row() != kLigneLointaine || haut != kLigneLointaine || bas != kLigneLointaine
            || grille.LigneHaut() != kLigneLointaine - kDecalageLigne
            || IdLignePlaylist(grille.Modele()->Lignes(), kColonneId, kLigneLointaine) != titreId) {
            state.SkipWithError("the view was not put back on the far row");
            break;
        }
    }
    state.counters["query_ms"] = benchmark::Counter(requete * 1000, benchmark::Counter::kAvgIterations);
    state.counters["restore_paint_ms"] = benchmark::Counter(restauration * 1000, benchmark::Counter::kAvgIterations);
    state.SetLabel(kCible);
}
BENCHMARK(RestaurerLaVue)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// --- (4) Scrolling ------------------------------------------------------------------------------

// The vertical scroll bar from the first row to the last, a page at a time,
// each page painted, while SQLite's statements are counted: the count must
// be 0. A statement run under the same counter first shows that it counts.
void DefilerSansRequete(benchmark::State &state)
{
    PageMontree montree;
    montree.page->Ouvrir();
    QCoreApplication::processEvents();
    TGrillePlaylist &grille = montree.grille();
    QScrollBar *barre = grille.verticalScrollBar();

    CompteurInstructions instructions;
    ValeurUnique(QStringLiteral("SELECT COUNT(*) FROM `diffusion_playlist_titres`"));
    if (instructions.nombre() != 1) {
        state.SkipWithError("the statement counter does not see the statements");
        return;
    }

    CompteurPeintures peintures(grille.viewport());
    int pages = 0;
    for (auto _ : state) {
        barre->setValue(barre->minimum());
        QCoreApplication::processEvents();
        instructions.remettreAZero();
        const auto debut = Horloge::now();
        for (int valeur = barre->minimum(); valeur <= barre->maximum(); valeur += barre->pageStep()) {
            barre->setValue(valeur);
            QCoreApplication::processEvents();
            ++pages;
        }
        barre->setValue(barre->maximum());
        QCoreApplication::processEvents();
        state.SetIterationTime(secondesDepuis(debut));
    }
    if (barre->value() != barre->maximum() || grille.rowAt(grille.viewport()->height() - 1) != kTitres - 1)
        state.SkipWithError("the grid did not reach its last row");
    state.counters["sql_statements"] = instructions.nombre();
    state.counters["pages"] = benchmark::Counter(pages, benchmark::Counter::kAvgIterations);
    state.counters["paints"] = benchmark::Counter(peintures.nombre(), benchmark::Counter::kAvgIterations);
    state.SetLabel("sql_statements must be 0");
}
BENCHMARK(DefilerSansRequete)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
