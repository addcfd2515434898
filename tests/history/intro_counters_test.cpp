// The intro-timing counters without their window: the counter text, the
// countdown, the background rule on a fixed clock, the first place, the glide
// and the balloon's place in a monitor's work area, the lookups of a title change on a private database,
// and the watched title files.
#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "history/intro_counters.h"
#include "support/database_fixture.h"
#include "support/local_time.h"
#include "titling/sources.h"
#include "titling/title_filters.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

using namespace ondi;

namespace {

// The moments in these tests are seconds counted in local time, so a play two hours earlier is
// plain arithmetic: the moment minus 7200.
constexpr auto &local = test::UnixLocal;

// The tenth is cut, never rounded up: 9460 ms reads 09.4 and 59999 ms reads 59.9. Two digits are a
// minimum width, so 123456 ms keeps its three. Zero is a valid time, 00.0, while -1 gives the
// question marks.
TEST(FormaterCompteur, WholeSecondsOnTwoDigitsAndTheTenthCut)
{
    const struct
    {
        qint64 ms;
        const char *texte;
    } cas[] = {
        {9460, "09.4"}, {12000, "12.0"}, {123456, "123.4"}, {0, "00.0"}, {999, "00.9"}, {59999, "59.9"}, {-1, "??.?"},
    };
    for (const auto &c : cas)
        EXPECT_EQ(FormaterCompteur(c.ms), QLatin1String(c.texte)) << c.ms;
}

// The remaining time is the intro length less the time since Debut, held at zero. With 12.5 s,
// 3040 ms after the start leaves 12500 - 3040 = 9460 ms, shown as 09.4.
TEST(RestantIntro, CountsDownFromTheFileChangeAndStopsAtZero)
{
    TInfosTitre infos;
    infos.IntroTiming = 12.5;
    infos.Debut = QDateTime(QDate(2026, 6, 1), QTime(12, 0));
    EXPECT_EQ(FormaterCompteur(RestantIntro(infos, infos.Debut)), QStringLiteral("12.5"));
    EXPECT_EQ(FormaterCompteur(RestantIntro(infos, infos.Debut.addMSecs(3040))), QStringLiteral("09.4"));
    EXPECT_EQ(RestantIntro(infos, infos.Debut.addMSecs(12500)), 0);
    // Without the floor, 60 s after the start would give 12500 - 60000 = -47500 ms instead of 0.
    EXPECT_EQ(RestantIntro(infos, infos.Debut.addSecs(60)), 0);
    // An intro time stored with binary noise rounds to the millisecond.
    infos.IntroTiming = 0.1 + 0.2;
    // 0.1 + 0.2 is slightly more than 0.3 in binary, so the conversion to milliseconds must still
    // land on exactly 300.
    EXPECT_EQ(IntroTimingMs(infos), 300);
}

// The four colours are the numbers 1 to 4, so the value returned tells which rule won. A play
// counts as recent up to and including its limit: exactly 3 * 3600 s ago with 3 hours still gives
// the title colour. An id of -1 shuts out its rule even when the date beside it is fresh.
TEST(CouleurFondCompteur, TitleThenArtistThenBroadcastThenWindow)
{
    TReglagesIntroTiming r;
    r.TitreCouleurFond = 1;
    r.ArtisteCouleurFond = 2;
    r.EmissionCouleurFond = 3;
    r.CouleurFond = 4;
    const qint64 maintenant = local(2026, 6, 1, 12, 0, 0);
    const struct
    {
        const char *cas;
        qint64 idTitre, passageTitre, idArtiste, passageArtiste;
        int heuresTitre, heuresArtiste;
        bool emission;
        int couleur;
    } cas[] = {
        {"title 2 h ago, 3 h", 5, maintenant - 7200, 9, maintenant - 7200, 3, 3, true, 1},
        {"title just at the limit", 5, maintenant - 3 * 3600, 9, 0, 3, 3, false, 1},
        {"title 2 h ago, 1 h; artist 30 min ago, 1 h", 5, maintenant - 7200, 9, maintenant - 1800, 1, 1, true, 2},
        {"unknown title with an old date", -1, maintenant, 9, 0, 3, 3, false, 4},
        {"artist known but played long ago, a broadcast", 5, 0, 9, maintenant - 5 * 3600, 3, 3, true, 3},
        {"unknown artist with a fresh date", -1, -1, -1, maintenant, 3, 3, false, 4},
        {"nothing, no broadcast", -1, -1, -1, -1, 3, 3, false, 4},
    };
    for (const auto &c : cas) {
        TInfosTitre infos;
        infos.IdTitre = c.idTitre;
        infos.DernierPassageTitre = c.passageTitre;
        infos.IdArtiste = c.idArtiste;
        infos.DernierPassageArtiste = c.passageArtiste;
        // The hour limits change with each row while the colours stay. In the third row the title
        // played 7200 s ago misses its limit of 3600 s, but the artist played 1800 s ago is within
        // it, so 2 wins although a broadcast runs.
        r.TitreHeures = c.heuresTitre;
        r.ArtisteHeures = c.heuresArtiste;
        EXPECT_EQ(CouleurFondCompteur(infos, r, maintenant, c.emission), c.couleur) << c.cas;
    }
}

// The work areas of two monitors side by side: the primary, 1024x768 with a
// panel at its top, and a taller one on its right with a panel at its bottom.
const QRect kPrimaire(0, 32, 1024, 736);
// The right monitor covers x from 1024 up to 2304 and y from 0 up to 984; the primary covers y
// from 32 up to 768. Neither area has both its origin at zero and the size of the other, so a
// place computed without the area's own offset shows up as a wrong number.
const QRect kDroite(1024, 0, 1280, 984);

TEST(PositionCompteursDefaut, CentredInTheAreaItIsGiven)
{
    const QSize taille(100, 50);
    // Half of the free space is added to the area's origin: x = (1024 - 100) / 2 = 462 and y = 32
    // + (736 - 50) / 2 = 375.
    EXPECT_EQ(PositionCompteursDefaut(kPrimaire, taille), QPoint(462, 375));
    // The same sum with the second origin: x = 1024 + (1280 - 100) / 2 = 1614 and y = (984 - 50) /
    // 2 = 467.
    EXPECT_EQ(PositionCompteursDefaut(kDroite, taille), QPoint(1614, 467));
}

// Each launch is mostly along one axis, so the loop can follow that axis alone: the furthest place
// reached, the change of direction at the edge, and the place and speed at the end. The bounds on
// both axes are checked after each tick that reports the glide as still running.
TEST(Glissement, BouncesOffTheEdgesOfItsAreaAndStopsBelowTheThreshold)
{
    const QSize taille(100, 50);
    const struct
    {
        const char *cas;
        QRect aire;
        QPointF depart, lancer;
    } cas[] = {
        {"to the right of the second monitor", kDroite, {2150, 500}, {80, -8}},
        {"to the left, onto the edge between the monitors", kDroite, {1060, 500}, {-80, 8}},
        {"down, off the bottom of the primary", kPrimaire, {300, 680}, {8, 80}},
        {"up, into the panel of the primary", kPrimaire, {300, 70}, {8, -80}},
    };
    for (const auto &c : cas) {
        const double gauche = c.aire.x();
        const double haut = c.aire.y();
        // The limits apply to the window's top-left corner, so its size is taken off: on the right
        // monitor maxX = 1024 + 1280 - 100 = 2204. Adding width to x avoids QRect::right(), which
        // is one pixel less than that sum.
        const double maxX = c.aire.x() + c.aire.width() - taille.width();
        const double maxY = c.aire.y() + c.aire.height() - taille.height();
        TGlissement g;
        g.X = c.depart.x();
        g.Y = c.depart.y();
        // 80 pixels (and 8 across) between the last two samples: 2 (and 0.2)
        // pixels each glide tick.
        ASSERT_TRUE(LancerGlissement(g, c.lancer)) << c.cas;
        // A launch of 80 and 8 pixels is divided by 40, giving 2 + 0.2. The absolute values let
        // one check serve all four directions.
        EXPECT_DOUBLE_EQ(std::abs(g.VX) + std::abs(g.VY), 2.2) << c.cas;
        const bool horizontal = std::abs(g.VX) > std::abs(g.VY);
        // The launch speed is kept because its sign is needed after the bounce, when the current
        // speed has the opposite one.
        const double sens = horizontal ? g.VX : g.VY;
        bool rebond = false;
        double plusLoin = horizontal ? g.X : g.Y;
        int pas = 0;
        // PasGlissement moves the window one tick and returns false once the glide is over, so the
        // body sees the state after each tick that continues.
        while (PasGlissement(g, taille, c.aire)) {
            ASSERT_GE(g.X, gauche) << c.cas;
            ASSERT_LE(g.X, maxX) << c.cas;
            ASSERT_GE(g.Y, haut) << c.cas;
            ASSERT_LE(g.Y, maxY) << c.cas;
            const double v = horizontal ? g.VX : g.VY;
            const double p = horizontal ? g.X : g.Y;
            // The product turns negative once the speed has the opposite sign to the launch, and
            // the flag then stays set for the rest of the glide.
            rebond = rebond || v * sens < 0;
            // Furthest means the largest coordinate for a launch right or down and the smallest
            // for one left or up. After the bounce the window moves away, so the value stays at
            // the turning point.
            plusLoin = sens > 0 ? std::max(plusLoin, p) : std::min(plusLoin, p);
            // A glide that did not slow down would loop for ever; the fatal check leaves the test
            // after 100000 ticks instead.
            ASSERT_LT(++pas, 100000) << c.cas << ": the glide never stops";
        }
        EXPECT_TRUE(rebond) << c.cas;
        // The edge it reaches: the last place with the window whole inside,
        // never a pixel past it.
        const double bord = horizontal ? (sens > 0 ? maxX : gauche) : (sens > 0 ? maxY : haut);
        // It reached the edge (to within a tick) and came back from it.
        EXPECT_NEAR(plusLoin, bord, 2.2) << c.cas;
        // Ending exactly on the edge would mean the window stuck there rather than coming back
        // into the area.
        EXPECT_NE(horizontal ? g.X : g.Y, bord) << c.cas;
        // kVitesseArret is compared with the sum of the squared speeds, not with the speed itself.
        // Together with the next check it holds the final value in a narrow band: below the
        // threshold, yet at least 0.98 * 0.98, about 96 %, of it.
        EXPECT_LT(g.VX * g.VX + g.VY * g.VY, kVitesseArret) << c.cas;
        // It ended once the speed fell below the threshold, not much later.
        EXPECT_GE((g.VX * g.VX + g.VY * g.VY) / (0.98 * 0.98), kVitesseArret) << c.cas;
    }

    // A release with hardly any move does not glide at all.
    TGlissement lent;
    EXPECT_FALSE(LancerGlissement(lent, QPointF(1, 1)));
}

// Vertical and sideways placement are separate. Below is used when icon bottom plus 60 stays
// within the area: 692 + 16 + 60 = 768 just fits the primary, and one pixel lower the balloon goes
// to 693 - 60 = 633. Sideways, x is held to the right edge less 180, so 1024 - 180 = 844. When the
// balloon is larger than the area, the left or top edge wins. An empty rectangle switches the
// limits off.
TEST(PositionBulle, BelowTheIconWhenItFitsElseAboveAndMovedInFromTheSides)
{
    const QSize bulle(180, 60);
    const struct
    {
        const char *cas;
        QRect icone, aire;
        QPoint attendue;
    } cas[] = {
        {"room below", {500, 300, 16, 16}, kPrimaire, {500, 316}},
        {"just fits below", {500, 692, 16, 16}, kPrimaire, {500, 708}},
        {"a pixel short below: above", {500, 693, 16, 16}, kPrimaire, {500, 633}},
        {"near the right edge: moved left", {950, 300, 16, 16}, kPrimaire, {844, 316}},
        {"the bottom-right corner", {1005, 749, 16, 16}, kPrimaire, {844, 689}},
        {"the bottom-right corner of the second monitor", {2285, 965, 16, 16}, kDroite, {2124, 905}},
        {"past the left edge: moved right", {-10, 300, 16, 16}, kPrimaire, {0, 316}},
        {"wider than the area: from its left", {1030, 300, 16, 16}, QRect(1024, 0, 100, 984), {1024, 316}},
        {"taller than the room on either side: from the area's top",
         {500, 40, 16, 16},
         QRect(0, 32, 1024, 70),
         {500, 32}},
        {"no area: below the icon", {500, 300, 16, 16}, QRect(), {500, 316}},
    };
    for (const auto &c : cas)
        EXPECT_EQ(PositionBulle(c.icone, bulle, c.aire), c.attendue) << c.cas;
}

// --- The lookups ----------------------------------------------------------------------------

class InfosTitre : public test::FixtureBase
{
protected:
    // The title 'Titre' exists under both artists with different intro times, so a lookup by title
    // alone could return the wrong row. Artist 1 also has a second title, which lets the latest
    // play of the artist differ from that of the title.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        Executer(QStringLiteral("INSERT INTO diffusion_playlist_artistes (id, artiste) VALUES (1, 'Artiste'), "
                                "(2, 'Autre')"));
        Executer(QStringLiteral("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id, intro_timing) VALUES "
                                "(10, 'Titre', 1, 12.5), (11, 'Deuxième', 1, 3), (12, 'Titre', 2, 7.2)"));
    }

    // Adds one play to the history. The ids must be those inserted in SetUp for the lookups to
    // link the play to an artist.
    void jouer(qint64 titre, qint64 date)
    {
        Executer(QStringLiteral("INSERT INTO diffusion_historique (date, titre_id, auditeurs) VALUES (?, ?, 0)"),
                 {date, titre});
    }

    const qint64 m_debut = local(2026, 6, 1, 12, 0, 0);
    // The same moment as m_debut in the form the lookup takes. It is initialised from m_debut, so
    // it must stay declared after it.
    const QDateTime m_debutDate = DateHeureDepuisUnixLocale(m_debut);
};

// Only plays before the start count, and each date is the latest of its kind. Title 10 was last
// played 7200 s before; its artist 1800 s before, through title 11. The play 60 s before belongs
// to artist 2 and must change neither.
TEST_F(InfosTitre, FindsTheTitleOfItsArtistAndTheLatestPlaysBeforeItsStart)
{
    jouer(10, m_debut - 7200);
    jouer(11, m_debut - 1800);
    jouer(12, m_debut - 60); // the same title by another artist
    // The play that starts now, recorded a second after the file changed.
    jouer(10, m_debut + 1);
    const TInfosTitre infos = ChercherInfosTitre(QStringLiteral("Artiste"), QStringLiteral("Titre"), m_debutDate);
    EXPECT_EQ(infos.IdArtiste, 1);
    EXPECT_EQ(infos.IdTitre, 10);
    EXPECT_DOUBLE_EQ(infos.IntroTiming, 12.5);
    EXPECT_EQ(infos.DernierPassageTitre, m_debut - 7200);
    EXPECT_EQ(infos.DernierPassageArtiste, m_debut - 1800);
    EXPECT_EQ(infos.Debut, m_debutDate);

    // With one title hour, the play of a second ago does not make it recent.
    TReglagesIntroTiming r;
    r.TitreHeures = 1;
    r.ArtisteHeures = 1;
    // At m_debut + 1 the title's last play is 7201 s old, beyond the one-hour limit, and the
    // artist's is 1801 s old, within it. Had the lookup counted the play just recorded, the title
    // colour would win here.
    EXPECT_EQ(CouleurFondCompteur(infos, r, m_debut + 1, false), r.ArtisteCouleurFond);
}

// In the dates, 0 and -1 differ: 0 stands for a known row without any play, -1 for a row not
// found. An unknown title leaves the artist's id and date valid, but an unknown artist makes both
// ids -1 even though the title text exists.
TEST_F(InfosTitre, NeverPlayedAndUnknownTexts)
{
    const struct
    {
        const char *artiste, *titre;
        qint64 idArtiste, idTitre, passageTitre, passageArtiste;
        double intro;
    } cas[] = {
        {"Artiste", "Titre", 1, 10, 0, 0, 12.5},  // known, never played
        {"Artiste", "Inconnu", 1, -1, -1, 0, 0},  // unknown title of a known artist
        {"Personne", "Titre", -1, -1, -1, -1, 0}, // unknown artist
        {"artiste", "Titre", -1, -1, -1, -1, 0},  // the texts match exactly
    };
    for (const auto &c : cas) {
        const TInfosTitre infos = ChercherInfosTitre(QString::fromUtf8(c.artiste), QString::fromUtf8(c.titre),
                                                     m_debutDate);
        EXPECT_EQ(infos.IdArtiste, c.idArtiste) << c.artiste << " - " << c.titre;
        EXPECT_EQ(infos.IdTitre, c.idTitre) << c.artiste << " - " << c.titre;
        EXPECT_EQ(infos.DernierPassageTitre, c.passageTitre) << c.artiste << " - " << c.titre;
        EXPECT_EQ(infos.DernierPassageArtiste, c.passageArtiste) << c.artiste << " - " << c.titre;
        EXPECT_DOUBLE_EQ(infos.IntroTiming, c.intro) << c.artiste << " - " << c.titre;
        // A missing intro time is 0 and so reads 00.0; the question marks are not used for an
        // unknown title.
        EXPECT_EQ(FormaterCompteur(IntroTimingMs(infos)),
                  c.intro > 0 ? QStringLiteral("12.5") : QStringLiteral("00.0"));
    }
}

// The core with a real worker per slot, fed the way the run feeds it: the
// title filters and the first line of the watched file.
class CompteursIntro : public InfosTitre
{
protected:
    // The core reaches the outside through these function members, so they are set before any test
    // asks for a lookup. The filter gets an empty second argument, and the clock stands still at
    // the start moment.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(InfosTitre::SetUp());
        m_compteurs.FiltrerTitre = [](const QString &texte) { return AppliquerFiltresTitre(texte, {}); };
        m_compteurs.TexteTitreEnCours = [](const QString &chemin) { return LirePremiereLigneFichier(chemin); };
        m_compteurs.LirePremiereLigne = [](const QString &chemin) { return LirePremiereLigneFichier(chemin); };
        m_compteurs.Maintenant = [this] { return m_debutDate; };
    }
    // The core is detached first, while what the base fixture set up for it is still in place.
    void TearDown() override
    {
        m_compteurs.Detacher();
        InfosTitre::TearDown();
    }

    // The text asked for slot 0, its lookup waited for.
    TInfosTitre demander(const QString &texte)
    {
        // The spy has to exist before the request, because the signal can be emitted during the
        // call itself.
        QSignalSpy rafraichi(&m_compteurs, &TCompteursIntro::RafraichirCompteur);
        m_compteurs.DemanderInfosTitre(0, texte, m_debutDate);
        // When the signal has already come, waiting would look for a second one and fail after
        // five seconds. Otherwise wait() runs the event loop until the lookup's result arrives.
        if (rafraichi.isEmpty()) {
            // A fatal assertion needs a function returning void, so a timeout is only recorded
            // here and the slot is returned as it stands.
            EXPECT_TRUE(rafraichi.wait(5000)) << qPrintable(texte);
        }
        return m_compteurs.InfosTitres[0];
    }

    // The result is true only when the file opened and took every byte. The file is closed on
    // return, so a reader started afterwards finds the full content.
    bool ecrire(const QString &chemin, const QByteArray &contenu)
    {
        QFile f(chemin);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(contenu) == contenu.size();
    }

    TCompteursIntro m_compteurs;
    QTemporaryDir m_dossier;
};

// A text without a title part is not looked up as an unknown title, which would set the ids to -1:
// only the intro time goes to 0, and the ids found by the first request remain.
TEST_F(CompteursIntro, AnEmptyTitlePartZeroesTheIntroAndKeepsTheIds)
{
    const TInfosTitre trouve = demander(QStringLiteral("Artiste - Titre"));
    ASSERT_EQ(trouve.IdTitre, 10);
    for (const char *texte : {"", "Artiste - ", "   "}) {
        const TInfosTitre vide = demander(QString::fromUtf8(texte));
        EXPECT_DOUBLE_EQ(vide.IntroTiming, 0) << texte;
        EXPECT_EQ(vide.IdTitre, 10) << texte;
        EXPECT_EQ(vide.IdArtiste, 1) << texte;
        // Puts a non-zero intro time back, so the next text has to zero it again and cannot pass
        // on the result of the one before.
        m_compteurs.InfosTitres[0].IntroTiming = 12.5;
    }
}

TEST_F(CompteursIntro, TheOnAirLineGoesThroughTheTitleFilters)
{
    // The playout names the file with its crossfading mark; the history
    // stored the title without it.
    EXPECT_EQ(demander(QStringLiteral("Artiste - Titre~4")).IdTitre, 10);
    // Unlike an empty text, a full one that matches nothing replaces the ids: the 10 found just
    // before becomes -1.
    EXPECT_EQ(demander(QStringLiteral("Inconnu - Titre")).IdTitre, -1);
}

// Slot 1 is tried before slot 0, and an edit goes to one slot only, even when both hold the title.
TEST_F(CompteursIntro, AnEditedIntroReachesTheNextTitleFirst)
{
    m_compteurs.InfosTitres[0].IdTitre = 10;
    m_compteurs.InfosTitres[1].IdTitre = 10;
    QSignalSpy rafraichi(&m_compteurs, &TCompteursIntro::RafraichirCompteur);
    m_compteurs.IntroTimingModifie(10, 4.5);
    ASSERT_EQ(rafraichi.size(), 1);
    // The signal's first argument is the slot to redraw.
    EXPECT_EQ(rafraichi.at(0).at(0).toInt(), 1);
    EXPECT_DOUBLE_EQ(m_compteurs.InfosTitres[1].IntroTiming, 4.5);
    EXPECT_DOUBLE_EQ(m_compteurs.InfosTitres[0].IntroTiming, 0);
    // With slot 1 on another title, the same edit now falls through to slot 0.
    m_compteurs.InfosTitres[1].IdTitre = 11;
    m_compteurs.IntroTimingModifie(10, 6);
    EXPECT_EQ(rafraichi.at(1).at(0).toInt(), 0);
    EXPECT_DOUBLE_EQ(m_compteurs.InfosTitres[0].IntroTiming, 6);
    // An id held by neither slot changes nothing and sends no signal, so the count stays at the
    // two earlier edits.
    m_compteurs.IntroTimingModifie(99, 1);
    EXPECT_EQ(rafraichi.size(), 2);
}

TEST_F(CompteursIntro, AWatchedFileThatCannotBeReadGivesNoIntro)
{
    const QString chemin = m_dossier.filePath(QStringLiteral("titre.txt"));
    // Deleted, then a folder in its place (unreadable as a file, even as root).
    for (int cas = 0; cas < 2; ++cas) {
        // Cleared so that the 12.5 checked below can only come from this round's lookup.
        m_compteurs.InfosTitres[0] = {};
        ASSERT_TRUE(ecrire(chemin, "Artiste - Titre\r\n"));
        m_compteurs.SurveillerTitreEnCours(chemin);
        QSignalSpy rafraichi(&m_compteurs, &TCompteursIntro::RafraichirCompteur);
        // Calls the handler directly for the first reading, so the 12.5 is in place before the
        // file goes and the later 0 is a real change.
        m_compteurs.NotificationTitreEnCoursChanged();
        ASSERT_TRUE(rafraichi.wait(5000));
        ASSERT_DOUBLE_EQ(m_compteurs.InfosTitres[0].IntroTiming, 12.5);
        ASSERT_TRUE(QFile::remove(chemin));
        if (cas == 1) {
            // The folder is made before the event loop runs again, so by the time the change is
            // handled a folder already stands at the watched path.
            ASSERT_TRUE(QDir().mkdir(chemin));
        }
        // The watcher tells of the change by itself.
        ASSERT_TRUE(rafraichi.wait(5000)) << cas;
        EXPECT_DOUBLE_EQ(m_compteurs.InfosTitres[0].IntroTiming, 0) << cas;
        if (cas == 1)
            QDir().rmdir(chemin);
        m_compteurs.SurveillerTitreEnCours(QString());
    }
}

// Reading must stop at the first line end, or at a limit when none comes. The title before 64 MB
// of other bytes is still found; the two contents without a title give -1 and must not bring the
// whole file into memory as text.
TEST_F(CompteursIntro, AHugeOrBinaryFileIsReadOnlyToItsFirstLine)
{
    const QString chemin = m_dossier.filePath(QStringLiteral("gros.txt"));
    QByteArray binaire(64 * 1024 * 1024, '\0');
    // Sets every seventh byte to a changing value from 0 to 250 and leaves the others zero. Line
    // feeds do occur: the first is at offset 763, since 763 % 251 = 10. The content made only of
    // 'x' has none, so there the length limit is what ends the reading.
    for (qsizetype i = 0; i < binaire.size(); i += 7)
        binaire[i] = char(i % 251);
    const struct
    {
        const char *cas;
        QByteArray contenu;
        qint64 idTitre;
    } cas[] = {
        {"a title then 64 MB of binary", QByteArray("Artiste - Titre\n") + binaire, 10},
        {"64 MB of binary", binaire, -1},
        {"one 64 MB line", QByteArray(64 * 1024 * 1024, 'x'), -1},
    };
    for (const auto &c : cas) {
        ASSERT_TRUE(ecrire(chemin, c.contenu)) << c.cas;
        // The first content leaves title 10 in the slot; clearing it keeps that id from reaching
        // the next case.
        m_compteurs.InfosTitres[0] = {};
        const QString texte = LirePremiereLigneFichier(chemin);
        EXPECT_LE(texte.size(), 1024 * 1024) << c.cas;
        const TInfosTitre infos = demander(texte);
        EXPECT_EQ(infos.IdTitre, c.idTitre) << c.cas;
    }
}

// The file is the same in both rounds and only ProchainTitre differs. Off, slot 1 stays without a
// title: id -1 and intro 0. On, it receives title 11 with its 3 seconds.
TEST_F(CompteursIntro, TheNextTitleIsEmptyUnlessShown)
{
    const QString chemin = m_dossier.filePath(QStringLiteral("suivant.txt"));
    ASSERT_TRUE(ecrire(chemin, "Artiste - Deuxième\n"));
    for (const bool montre : {false, true}) {
        m_compteurs.Reglages.ProchainTitre = montre;
        m_compteurs.InfosTitres[1] = {};
        QSignalSpy rafraichi(&m_compteurs, &TCompteursIntro::RafraichirCompteur);
        m_compteurs.DefinirFichierTitreSuivant(chemin);
        // The refresh may already have been sent during the call, in which case there is nothing
        // left to wait for.
        if (rafraichi.isEmpty()) {
            ASSERT_TRUE(rafraichi.wait(5000));
        }
        EXPECT_DOUBLE_EQ(m_compteurs.InfosTitres[1].IntroTiming, montre ? 3.0 : 0.0) << montre;
        EXPECT_EQ(m_compteurs.InfosTitres[1].IdTitre, montre ? 11 : -1) << montre;
    }
}

// Reglages.Emission turns the automatic display on, and Reglages.Visible is both the state before
// and the result. The visibility signal is sent only when that state really changes, so a
// broadcast starting with the counters already shown gives none.
TEST(CompteursIntroAffichage, AfficherAutomatiquementFollowsTheBroadcasts)
{
    const struct
    {
        bool automatique, visible, emission;
        bool visibleApres;
        int changements;
    } cas[] = {
        {true, false, true, true, 1},   // a broadcast starts: shown
        {true, true, false, false, 1},  // none runs: hidden
        {true, true, true, true, 0},    // already shown
        {false, false, true, false, 0}, // without the option nothing moves
        {false, true, false, true, 0},
    };
    for (const auto &c : cas) {
        TCompteursIntro compteurs;
        compteurs.Reglages.Emission = c.automatique;
        compteurs.Reglages.Visible = c.visible;
        QSignalSpy visibilite(&compteurs, &TCompteursIntro::VisibiliteChangee);
        QSignalSpy options(&compteurs, &TCompteursIntro::AppliquerOptions);
        compteurs.EmissionChangee(c.emission);
        EXPECT_EQ(compteurs.Reglages.Visible, c.visibleApres) << c.automatique << c.visible << c.emission;
        EXPECT_EQ(visibilite.size(), c.changements) << c.automatique << c.visible << c.emission;
        // The broadcast colour is applied again in every case.
        EXPECT_EQ(options.size(), 1) << c.automatique << c.visible << c.emission;
    }
}

TEST_F(CompteursIntro, TheWindowPlaceIsSavedOnlyWhileTheWindowExists)
{
    // The keys are fetched once, before any window place is available, and used for both rounds.
    // Their write functions must therefore ask for the place at the time of writing, not when the
    // keys are made.
    const TClesConfiguration cles = m_compteurs.ClesPositionFenetre();
    ASSERT_EQ(cles.size(), 2u);
    const auto enregistrer = [&] {
        for (const TCleConfiguration &cle : cles)
            cle.ecrire();
    };
    // With PositionFenetre unset the write must leave the configuration alone; reading then
    // returns the fallback text.
    enregistrer();
    EXPECT_EQ(LireConfiguration(QLatin1String(kCleFicheCompteurTop), QStringLiteral("absent")),
              QStringLiteral("absent"));
    m_compteurs.PositionFenetre = [] { return std::optional<QPoint>(QPoint(321, 45)); };
    enregistrer();
    // The point is x = 321, y = 45, so Top takes y and Left takes x.
    EXPECT_EQ(LireConfigurationEntier(QLatin1String(kCleFicheCompteurTop), -1), 45);
    EXPECT_EQ(LireConfigurationEntier(QLatin1String(kCleFicheCompteurLeft), -1), 321);
}

// --- The watched file -------------------------------------------------------------------------

TEST(SurveillanceFichier, WritesReplacementsAndDeletionsButNotItsNeighbours)
{
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("titre.txt"));
    const auto ecrire = [](const QString &c, const QByteArray &contenu) {
        QFile f(c);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(contenu) == contenu.size();
    };
    ASSERT_TRUE(ecrire(chemin, "A - B\n"));
    TSurveillanceFichier surveillance;
    surveillance.Surveiller(chemin);
    QSignalSpy change(&surveillance, &TSurveillanceFichier::Change);

    // A neighbour in the same folder says nothing.
    ASSERT_TRUE(ecrire(dossier.filePath(QStringLiteral("autre.txt")), "x"));
    // Here success is silence, so this step always takes the full half second.
    EXPECT_FALSE(change.wait(500));

    const struct
    {
        const char *cas;
        // The steps run in order and each starts from what the last one left: the file deleted by
        // one is created again by the next. They capture the path and folder by reference.
        std::function<bool()> faire;
    } etapes[] = {
        {"written in place", [&] { return ecrire(chemin, "C - D\n"); }},
        {"replaced by a rename",
         [&] {
             const QString temp = dossier.filePath(QStringLiteral("titre.tmp"));
             // std::rename puts the new file over the existing one in a single step on Unix;
             // QFile::rename refuses a target that already exists.
             return ecrire(temp, "E - F\n") && std::rename(qPrintable(temp), qPrintable(chemin)) == 0;
         }},
        // The watch follows the file that replaced the first one.
        {"written again after the rename", [&] { return ecrire(chemin, "G - H\n"); }},
        {"deleted", [&] { return QFile::remove(chemin); }},
        {"created again", [&] { return ecrire(chemin, "I - J\n"); }},
    };
    for (const auto &e : etapes) {
        // One change can send several signals. Clearing drops those of the previous step, and the
        // wait below then needs a new one for this step.
        change.clear();
        ASSERT_TRUE(e.faire()) << e.cas;
        EXPECT_TRUE(change.wait(3000)) << e.cas;
        // Let the burst of one change settle before the next step.
        QTest::qWait(100);
    }
}

} // namespace
