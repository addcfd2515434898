/*
 * Checks the artist broadcast report from end to end: a history is seeded in a test database, a
 * PDF is generated from it, then the text and document information are read back with external
 * tools and compared. The fixture inserts the rows and prepares the parameters, and its helpers
 * fetch the text of chosen pages and pick out single lines. The first tests call the generator
 * directly, later ones go through the worker thread and the object that owns it, where the result
 * arrives while events are processed. The last tests need no database and cover banner sizing,
 * caption splitting, backslash escaping and the update of PDF information.
 */
#include "history/artist_report.h"

#include "foundation/database.h"
#include "foundation/report_pdf.h"
#include "support/database_fixture.h"
#include "support/environment.h"
#include "support/local_time.h"
#include "support/pdf_tools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace ondi {
namespace {

constexpr auto &local = test::UnixLocal;

// A day's history for artist X: A at 0 s, B at 200 s, A at 500 s, the end
// marker at 700 s (listeners 10, -1, 5), and a title C never played.
class RapportArtiste : public test::FixtureBase
{
protected:
    void SetUp() override
    {
        // A plain call would let SetUp carry on after a fatal failure in the base class, and the
        // inserts below would then run without a working fixture.
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        // Skipping here returns before any row is inserted, and the test body does not run.
        if (!test::OutilsPdfPresents())
            GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are needed to read the reports";
        artiste(1, QStringLiteral("X"));
        titre(1, QStringLiteral("A"), 1);
        titre(2, QStringLiteral("B"), 1);
        titre(3, QStringLiteral("C"), 1);
        // A play lasts until the next row, whatever its title. A gets 200 + 200 = 400 s
        // (00:06:40), B gets 500 - 200 = 300 s (00:05:00), and together they make 700 s
        // (00:11:40).
        jouer(t0, 1, 10);
        jouer(t0 + 200, 2, -1);
        jouer(t0 + 500, 1, 5);
        jouer(t0 + 700, -1, 0);
    }

    static void artiste(qint64 id, const QString &nom)
    {
        Executer(QStringLiteral("INSERT INTO `diffusion_playlist_artistes` (`id`, `artiste`) VALUES (?, ?)"),
                 {id, nom});
    }
    static void titre(qint64 id, const QString &nom, qint64 artisteId)
    {
        Executer(
            QStringLiteral("INSERT INTO `diffusion_playlist_titres` (`id`, `titre`, `artiste_id`) VALUES (?, ?, ?)"),
            {id, nom, artisteId});
    }
    // A titreId of -1 writes an end marker, which closes the play before it without being one
    // itself. An auditeurs of -1 means the listener count is unknown.
    static void jouer(qint64 date, qint64 titreId, int auditeurs)
    {
        Executer(
            QStringLiteral("INSERT INTO `diffusion_historique` (`date`, `titre_id`, `auditeurs`) VALUES (?, ?, ?)"),
            {date, titreId, auditeurs});
    }

    // Options is a set of bits: 1 prints the global list, 2 the chronological detail, and 3 both.
    // Debut, Fin, Saut and Banniere keep their defaults unless a test sets them.
    TParametresRapport parametres(int options = 3) const
    {
        TParametresRapport p;
        p.Chemin = QDir(dossierBase().path()).filePath(QStringLiteral("rapport.pdf"));
        p.Nom = QStringLiteral("X");
        p.Options = options;
        p.NomRadio = QStringLiteral("Radio Test");
        p.Responsable = QStringLiteral("Jeanne Martin");
        p.Mail = QStringLiteral("contact@radio.test");
        // A fixed clock makes the generation date in the document title predictable.
        p.Maintenant = local(2026, 4, 1, 12, 0);
        return p;
    }

    // With both page numbers left at 0 the tests read the whole document; a page is read alone by
    // giving its number twice. A failed extraction yields an empty string, so a check that some
    // text is absent says little without another that finds text.
    static QString texte(const TParametresRapport &p, int premiere = 0, int derniere = 0)
    {
        return test::TextePdf(p.Chemin, premiere, derniere).value_or(QString());
    }

    // The line of the global list or of the total that begins with this
    // caption, its blanks squeezed.
    static QString ligne(const QString &texte, const QString &debut)
    {
        const QRegularExpression blancs(QStringLiteral("\\s+"));
        // Each line is taken by value because it is rewritten in place; the column padding that
        // the text extraction leaves would otherwise make exact comparisons impossible.
        for (QString l : texte.split(u'\n')) {
            l = l.replace(blancs, QStringLiteral(" ")).trimmed();
            // The added space makes the caption match as a whole word: "1" finds "1 C 0 N/A N/A"
            // but not a row numbered 10. The first match wins, and an empty string means there was
            // none.
            if (l.startsWith(debut + u' '))
                return l;
        }
        return {};
    }

    // Initialised when the fixture is constructed, hence before SetUp, which dates its rows from
    // it.
    const qint64 t0 = local(2026, 3, 2, 10, 0);
};

TEST_F(RapportArtiste, GlobalListCountsPlaysLengthsAndListenersUpToTheNextRow)
{
    const TParametresRapport p = parametres();
    TFicheExporterArtiste fiche;
    ASSERT_TRUE(fiche.GenererRapport(p));
    const QString t = texte(p);
    // Row number, title, plays, length, listeners; unplayed titles first.
    EXPECT_EQ(ligne(t, QStringLiteral("1")), QStringLiteral("1 C 0 N/A N/A"));
    // B's unknown count of -1 is shown as 0 here and must not lower the sum: the total is 10 + 0 +
    // 5 = 15, not 14.
    EXPECT_EQ(ligne(t, QStringLiteral("2")), QStringLiteral("2 B 1 00:05:00 0"));
    EXPECT_EQ(ligne(t, QStringLiteral("3")), QStringLiteral("3 A 2 00:06:40 15"));
    EXPECT_EQ(ligne(t, QStringLiteral("Total")), QStringLiteral("Total 3 00:11:40 15"));
    EXPECT_TRUE(t.contains(QStringLiteral("Titres référencés :")));
    EXPECT_TRUE(t.contains(QStringLiteral("Période concernée")));
    EXPECT_TRUE(t.contains(QStringLiteral("Détail chronologique des diffusions :")));
    // The detail: one row per play, N/C for an unknown listener count.
    EXPECT_TRUE(t.contains(QRegularExpression(QStringLiteral("02/03/2026\\s+10:00\\s+A\\s+10"))));
    // B starts 200 s after 10:00, at 10:03:20, and the seconds are dropped rather than rounded.
    EXPECT_TRUE(t.contains(QRegularExpression(QStringLiteral("10:03\\s+B\\s+N/C"))));
    EXPECT_TRUE(t.contains(QStringLiteral("Jeanne Martin")));
    EXPECT_TRUE(t.contains(QStringLiteral("Page 1")));
}

TEST_F(RapportArtiste, APeriodBackwardsOrFromBeforeTheEpochReportsTheWholeHistory)
{
    // ligneA is the expected row of title A and ligneTotal that of the total. A stays third in
    // each case, since titles without a play in the period are still listed, ahead of it.
    struct Cas
    {
        const char *nom;
        qint64 debut;
        qint64 fin;
        const char *ligneA;
        const char *ligneTotal;
    };
    // The period selects plays by their start and does not cut their length. From t0 to t0 + 199
    // only the first A is kept, yet it still lasts 200 s, up to B's row outside the period. The
    // last case has equal bounds and still catches the play at that very second, which runs to the
    // marker at 700 s.
    const Cas cas[] = {
        {"whole history", 0, 0, "3 A 2 00:06:40 15", "Total 3 00:11:40 15"},
        {"start after end", t0 + 400, t0 + 100, "3 A 2 00:06:40 15", "Total 3 00:11:40 15"},
        {"negative start", -5, t0 + 100, "3 A 2 00:06:40 15", "Total 3 00:11:40 15"},
        {"first play only, bounds included", t0, t0 + 199, "3 A 1 00:03:20 10", "Total 1 00:03:20 10"},
        {"the last play of A", t0 + 500, t0 + 500, "3 A 1 00:03:20 5", "Total 1 00:03:20 5"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        TParametresRapport p = parametres();
        p.Debut = c.debut;
        p.Fin = c.fin;
        TFicheExporterArtiste fiche;
        ASSERT_TRUE(fiche.GenererRapport(p));
        const QString t = texte(p);
        EXPECT_EQ(ligne(t, QStringLiteral("3")), QLatin1String(c.ligneA));
        EXPECT_EQ(ligne(t, QStringLiteral("Total")), QLatin1String(c.ligneTotal));
    }
}

TEST_F(RapportArtiste, AnArtistNeverPlayedHasNoPeriodLinesAndNoPlays)
{
    // X's plays stay in the history, so this also shows that they do not leak into the report on
    // another artist.
    artiste(2, QStringLiteral("Y"));
    titre(4, QStringLiteral("Jamais"), 2);
    TParametresRapport p = parametres();
    p.Nom = QStringLiteral("Y");
    TFicheExporterArtiste fiche;
    ASSERT_TRUE(fiche.GenererRapport(p));
    const QString t = texte(p);
    EXPECT_EQ(ligne(t, QStringLiteral("1")), QStringLiteral("1 Jamais 0 N/A N/A"));
    EXPECT_TRUE(t.contains(QStringLiteral("Aucun titre diffusé.")));
    EXPECT_FALSE(t.contains(QStringLiteral("Période concernée")));
    EXPECT_FALSE(t.contains(QStringLiteral(" au ")));
    // "Heure" is a column caption of the detail table, so the header must be missing too and not
    // just the rows.
    EXPECT_FALSE(t.contains(QStringLiteral("Heure")));
}

TEST_F(RapportArtiste, EachPartPrintsOnlyWhenChosenAndThePageBreakPutsTheDetailOnPageTwo)
{
    {
        const TParametresRapport p = parametres(2);
        TFicheExporterArtiste fiche;
        ASSERT_TRUE(fiche.GenererRapport(p));
        const QString t = texte(p);
        // The report title does not depend on the parts chosen.
        EXPECT_TRUE(t.contains(QStringLiteral("Rapport de diffusion Radio Test")));
        EXPECT_FALSE(t.contains(QStringLiteral("Titres référencés :")));
        EXPECT_TRUE(t.contains(QStringLiteral("Détail chronologique des diffusions :")));
        // The total row belongs to the global list and goes away with it.
        EXPECT_TRUE(ligne(t, QStringLiteral("Total")).isEmpty());
    }
    {
        const TParametresRapport p = parametres(1);
        TFicheExporterArtiste fiche;
        ASSERT_TRUE(fiche.GenererRapport(p));
        const QString t = texte(p);
        EXPECT_TRUE(t.contains(QStringLiteral("Titres référencés :")));
        EXPECT_FALSE(t.contains(QStringLiteral("Détail chronologique")));
    }
    {
        TParametresRapport p = parametres(3);
        // Without the break both parts could share a page; with it, the small history must give
        // exactly two pages.
        p.Saut = true;
        TFicheExporterArtiste fiche;
        ASSERT_TRUE(fiche.GenererRapport(p));
        EXPECT_EQ(test::InfosPdf(p.Chemin).value(QStringLiteral("Pages")), QStringLiteral("2"));
        EXPECT_FALSE(texte(p, 1, 1).contains(QStringLiteral("Détail chronologique")));
        const QString page2 = texte(p, 2, 2);
        // Comparing the start of the trimmed text proves that the detail heading is the first
        // thing on the page, not merely somewhere on it.
        EXPECT_TRUE(page2.trimmed().startsWith(QStringLiteral("Détail chronologique des diffusions :")));
        EXPECT_TRUE(page2.contains(QStringLiteral("Page 2")));
    }
}

TEST_F(RapportArtiste, TheDateShowsOnTheFirstRowOfEachDayAndOfEachPage)
{
    // 120 plays of B on one day, then one of C on the next: the detail runs
    // over several pages.
    for (int i = 0; i < 120; ++i)
        jouer(t0 + 1000 + i * 60, 2, 1);
    // C is played only here, on the following day, so the loop below can recognise the change of
    // day by the title alone. The marker one minute later closes that play.
    jouer(t0 + 86400, 3, 1);
    jouer(t0 + 86400 + 60, -1, 0);
    const TParametresRapport p = parametres(2);
    TFicheExporterArtiste fiche;
    ASSERT_TRUE(fiche.GenererRapport(p));
    const int pages = test::InfosPdf(p.Chemin).value(QStringLiteral("Pages")).toInt();
    // Three pages or more ensure that one day's plays run across page breaks, which is where the
    // date has to be repeated.
    ASSERT_GE(pages, 3);
    // The date is an optional group, since most rows leave that cell blank. The listener count
    // must be digits, so the row of B with N/C does not match.
    const QRegularExpression rangee(
        QStringLiteral("^\\s*(\\d\\d/\\d\\d/\\d{4})?\\s*\\d\\d:\\d\\d\\s+([ABC])\\s+\\d+$"));
    const QRegularExpression entete(QStringLiteral("^\\s*Date\\s+Heure\\s+Titre\\s+Auditeurs\\s*$"));
    int rangees = 0;
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        bool premiere = true;
        const QString t = texte(p, page, page);
        // The column header heads once every page that holds rows.
        const bool avecRangees = t.split(u'\n').indexOf(rangee) >= 0;
        // A page without rows must have no column header either, so the expected count follows
        // from the page's own text.
        EXPECT_EQ(t.split(u'\n').filter(entete).size(), avecRangees ? 1 : 0);
        for (const QString &l : t.split(u'\n')) {
            const auto m = rangee.match(l);
            if (!m.hasMatch())
                continue;
            ++rangees;
            // The date is expected on the first matching row of a page and on the row of C, and
            // must be absent from the others.
            const bool changementJour = m.captured(2) == QLatin1String("C");
            EXPECT_EQ(m.hasCaptured(1), premiere || changementJour) << l.toStdString();
            if (m.hasCaptured(1)) {
                EXPECT_EQ(m.captured(1), changementJour ? QStringLiteral("03/03/2026") : QStringLiteral("02/03/2026"));
            }
            premiere = false;
        }
    }
    // The detail holds 3 seeded plays + 120 of B + 1 of C = 124 rows, less the one showing N/C,
    // which the pattern leaves out.
    EXPECT_EQ(rangees, 123);
}

TEST_F(RapportArtiste, TheDocumentInformationNamesTheReportWithBackslashesDoubled)
{
    TParametresRapport p = parametres();
    // The C++ literal stands for a single backslash. The Title read back must hold two, while the
    // printed footer keeps one.
    p.NomRadio = QStringLiteral("Radio\\Sud");
    p.Responsable = QStringLiteral("Ana Ödön");
    TFicheExporterArtiste fiche;
    ASSERT_TRUE(fiche.GenererRapport(p));
    const QMap<QString, QString> infos = test::InfosPdf(p.Chemin);
    EXPECT_EQ(infos.value(QStringLiteral("Creator")), QStringLiteral("Ondivelkaster"));
    // Only the beginning is compared, which leaves open what follows the minutes. The date and
    // time come from the fixed Maintenant.
    EXPECT_TRUE(infos.value(QStringLiteral("Title"))
                    .startsWith(QStringLiteral(
                        "Rapport de diffusion Radio\\\\Sud - Généré par Ondivelkaster - 01/04/2026 @ 12:00")))
        << infos.value(QStringLiteral("Title")).toStdString();
    EXPECT_EQ(infos.value(QStringLiteral("Author")), QStringLiteral("Ana Ödön"));
    EXPECT_EQ(infos.value(QStringLiteral("Subject")), QStringLiteral("X"));
    // The footer carries the title as typed.
    EXPECT_TRUE(texte(p).contains(QStringLiteral("Rapport de diffusion Radio\\Sud - Généré par Ondivelkaster")));
}

TEST_F(RapportArtiste, NamesWithQuotesPercentAndOtherScriptsComeOutWhole)
{
    // The apostrophe would end an SQL string if the name were pasted into a query, and the percent
    // signs here and in the title would upset code that used the text as a format.
    const QString nom = QStringLiteral("L'\"Été\" 100% Жанна Ωμέγα");
    const QString titreNom = QStringLiteral("Ça _plane_ \"ici\" %s Ленинград");
    artiste(2, nom);
    titre(4, titreNom, 2);
    // This play comes after the end marker at 700 s and needs its own marker at 900 s to have a
    // length.
    jouer(t0 + 800, 4, 3);
    jouer(t0 + 900, -1, 0);
    TParametresRapport p = parametres();
    p.Nom = nom;
    TFicheExporterArtiste fiche;
    ASSERT_TRUE(fiche.GenererRapport(p));
    const QString t = texte(p);
    // The name must be found in one piece, so a line break inside it would fail the check as well
    // as a lost character.
    EXPECT_TRUE(t.contains(nom));
    EXPECT_TRUE(t.contains(titreNom));
    EXPECT_EQ(test::InfosPdf(p.Chemin).value(QStringLiteral("Subject")), nom);
}

// Each failure must return false and leave no new file behind. The closing query looks for
// leftover temporary tables; SQLite shows those only to the connection that created them.
TEST_F(RapportArtiste, NoReportForAnUnknownArtistOrATargetThatCannotBeWritten)
{
    {
        TParametresRapport p = parametres();
        p.Nom = QStringLiteral("x"); // names compare exactly
        TFicheExporterArtiste fiche;
        EXPECT_FALSE(fiche.GenererRapport(p));
        EXPECT_FALSE(QFileInfo::exists(p.Chemin));
    }
    {
        TParametresRapport p = parametres();
        // The folder "absent" is never created, so the path has no parent and the file cannot be
        // opened for writing.
        p.Chemin = QDir(dossierBase().path()).filePath(QStringLiteral("absent/rapport.pdf"));
        TFicheExporterArtiste fiche;
        EXPECT_FALSE(fiche.GenererRapport(p));
        EXPECT_FALSE(QFileInfo::exists(p.Chemin));
    }
    {
        // A folder in the target's place cannot be deleted.
        TParametresRapport p = parametres();
        // The inner folder keeps the one named rapport.pdf from being empty, so it cannot be
        // removed as an empty directory either.
        ASSERT_TRUE(QDir(dossierBase().path()).mkpath(QStringLiteral("rapport.pdf/dedans")));
        TFicheExporterArtiste fiche;
        EXPECT_FALSE(fiche.GenererRapport(p));
        EXPECT_TRUE(QFileInfo(p.Chemin).isDir());
    }
    // The temporary tables are gone whatever the outcome.
    EXPECT_FALSE(ValeurUnique(QStringLiteral("SELECT name FROM sqlite_temp_master WHERE name LIKE 'rapport_artiste%'"))
                     .isValid());
}

TEST_F(RapportArtiste, ABannerIsDrawnWhenItIsAPictureAndIgnoredWhenItIsNot)
{
    const QString dossier = dossierBase().path();
    QImage image(1386, 65, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    ASSERT_TRUE(image.save(dossier + QStringLiteral("/banniere.png")));
    // The content begins like a GIF but holds no image, so a check on the extension or the first
    // bytes would not be enough to reject it.
    test::EcrireFichier(dossier + QStringLiteral("/banniere.gif"), QByteArrayLiteral("GIF89a but not really"));

    EXPECT_EQ(LireBanniere(dossier + QStringLiteral("/banniere.png")).size(), QSize(1386, 65));
    EXPECT_TRUE(LireBanniere(dossier + QStringLiteral("/banniere.gif")).isNull());
    EXPECT_TRUE(LireBanniere(QString()).isNull());

    for (const QString &nom : {QStringLiteral("banniere.png"), QStringLiteral("banniere.gif")}) {
        SCOPED_TRACE(nom.toStdString());
        TParametresRapport p = parametres();
        // For the false GIF this is a null image, which must leave the report complete instead of
        // making it fail.
        p.Banniere = LireBanniere(dossier + u'/' + nom);
        TFicheExporterArtiste fiche;
        ASSERT_TRUE(fiche.GenererRapport(p));
        EXPECT_EQ(ligne(texte(p), QStringLiteral("Total")), QStringLiteral("Total 3 00:11:40 15"));
    }
}

// --- The worker ---------------------------------------------------------------------------

TEST_F(RapportArtiste, TheWorkerBuildsTheReportItIsHandedAndEndsOnTheMainThread)
{
    // resultat is the outcome passed to the end callback, and optionsVues the Options value the
    // build callback received, or 0 if it was not called.
    struct Cas
    {
        const char *nom;
        int options;
        bool resultat;
        int appels; // of the report handed over
        int optionsVues;
    };
    // With -2 the build callback must see 2. With 0 there is nothing to print: the callback is not
    // called and the result is false, but the old file is deleted all the same.
    const Cas cas[] = {
        {"artist", 3, true, 1, 3},
        {"advertiser: options made positive", -2, true, 1, 2},
        {"no part", 0, false, 0, 0},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        TParametresRapport p = parametres(c.options);
        test::EcrireFichier(p.Chemin, QByteArrayLiteral("old"));
        int appels = 0;
        int optionsVues = 0;
        // Starts as true so that only a build callback that finds the file gone can turn it false.
        bool fichierAncienVu = true;
        std::optional<bool> fin;
        EmplacementThread<TThreadRapportArtisteAnnonceur> slot;
        // Both callbacks capture this iteration's variables by reference, so the thread has to be
        // finished with them before the iteration ends; hence the wait and the stop below.
        DemarrerThread(
            slot, p,
            [&](const TParametresRapport &recu) {
                ++appels;
                optionsVues = recu.Options;
                fichierAncienVu = QFileInfo::exists(recu.Chemin);
                return true;
            },
            [&](bool resultat) { fin = resultat; });
        // Events are processed on each turn of the wait, because an end queued for this thread
        // could not be delivered otherwise.
        ASSERT_TRUE(test::Attendre([&] {
            QCoreApplication::processEvents();
            return fin.has_value();
        }));
        EXPECT_EQ(*fin, c.resultat);
        EXPECT_EQ(appels, c.appels);
        EXPECT_EQ(optionsVues, c.optionsVues);
        // The old file is deleted before the report is built.
        EXPECT_FALSE(QFileInfo::exists(p.Chemin));
        // When the build callback is not called the flag keeps its initial value and says nothing
        // about the file.
        if (c.appels) {
            EXPECT_FALSE(fichierAncienVu);
        }
        EXPECT_FALSE(slot->EnCours());
        ArreterThread(slot);
    }
}

TEST_F(RapportArtiste, TheCoreReportsTheEndOfARealReport)
{
    TRapportArtiste core;
    std::optional<bool> fin;
    // Connected before Generer so that a quick end cannot be missed. The true returned by Generer
    // is not the outcome, which arrives with this signal.
    QObject::connect(&core, &TRapportArtiste::RapportTermine, [&](bool resultat, const QString &) { fin = resultat; });
    const TParametresRapport p = parametres();
    ASSERT_TRUE(core.Generer(p));
    ASSERT_TRUE(test::Attendre([&] {
        QCoreApplication::processEvents();
        return fin.has_value();
    }));
    EXPECT_TRUE(*fin);
    EXPECT_FALSE(core.Occupe());
    EXPECT_EQ(ligne(texte(p), QStringLiteral("Total")), QStringLiteral("Total 3 00:11:40 15"));
    // The thread is stopped while core, which holds it, still exists.
    ArreterThread(core.ThreadRapportArtiste);
}

// --- Pure helpers ---------------------------------------------------------------------------

TEST(RapportPdf, BannerSizesAndThreeLineCaptions)
{
    struct CasBanniere
    {
        QSize pixels;
        QSize dessin;
    };
    // Pictures are fitted into 693 x 65 with their proportions kept. 1386 x 65 is halved, and 32.5
    // is cut to 32; 100 x 130 is limited by its height; 200 x 20 is enlarged 3.25 times to 650 x
    // 65. A zero or unset size gives an invalid QSize.
    const CasBanniere banniere[] = {
        {{1386, 65}, {693, 32}}, {{693, 65}, {693, 65}}, {{100, 130}, {50, 65}},
        {{200, 20}, {650, 65}},  {{0, 65}, {}},          {{}, {}},
    };
    for (const CasBanniere &c : banniere)
        EXPECT_EQ(TailleBanniere(c.pixels), c.dessin) << c.pixels.width() << "x" << c.pixels.height();

    // A lone caption goes on the middle line, two parts take the first and last, and three fill
    // all the lines. From the fourth on, parts join the third with a space, so nothing is lost.
    EXPECT_EQ(RepartirSurTroisLignes(QStringLiteral("Titre")), QStringList({{}, QStringLiteral("Titre"), {}}));
    EXPECT_EQ(RepartirSurTroisLignes(QStringLiteral("Auditeurs|(cumul)")),
              QStringList({QStringLiteral("Auditeurs"), {}, QStringLiteral("(cumul)")}));
    EXPECT_EQ(RepartirSurTroisLignes(QStringLiteral("Nombre|de|diffusions")),
              QStringList({QStringLiteral("Nombre"), QStringLiteral("de"), QStringLiteral("diffusions")}));
    EXPECT_EQ(RepartirSurTroisLignes(QStringLiteral("Durée|approximative|(cumul)|x")),
              QStringList({QStringLiteral("Durée"), QStringLiteral("approximative"), QStringLiteral("(cumul) x")}));
    // Each backslash is doubled on its own, even next to another: the single one becomes two and
    // the pair becomes four.
    EXPECT_EQ(EchapperAntislash(QStringLiteral("a\\b\\\\c")), QStringLiteral("a\\\\b\\\\\\\\c"));
}

TEST(RapportPdf, TheInformationUpdateKeepsTheTrailerAndNeedsOne)
{
    // With no trailer to extend, the call must return false and leave the bytes as they were.
    QByteArray sansTrailer("%PDF-1.4\n1 0 obj\n<<>>\nendobj\n");
    const QByteArray avant = sansTrailer;
    EXPECT_FALSE(AjouterInfosPdf(sansTrailer, {}));
    EXPECT_EQ(sansTrailer, avant);

    // A minimal PDF with the values the update must pick up: /Size 3 gives the number of the new
    // object, startxref 52 becomes /Prev, and object 1 holds a Producer to keep and a Title to
    // replace.
    QByteArray pdf("%PDF-1.4\n1 0 obj\n<< /Producer (Qt) /Title (old) >>\nendobj\n"
                   "xref\n0 2\n0000000000 65535 f \n0000000009 00000 n \n"
                   "trailer\n<< /Size 3 /Info 1 0 R /Root 2 0 R /ID [<AB> <CD>] >>\nstartxref\n52\n%%EOF\n");
    ASSERT_TRUE(AjouterInfosPdf(pdf, {QStringLiteral("C"), QStringLiteral("T"), QStringLiteral("é"), QString()}));
    // Adding 6 skips "%%EOF" and its newline, so ajout is exactly what was appended after the
    // original content.
    const QByteArray ajout = pdf.mid(pdf.indexOf("%%EOF") + 6);
    EXPECT_TRUE(ajout.startsWith("3 0 obj\n"));
    // PDF text strings can be UTF-16BE behind the mark FEFF; é is U+00E9, hence FEFF00E9.
    EXPECT_TRUE(ajout.contains("/Author <FEFF00E9>"));
    EXPECT_TRUE(ajout.contains("/Producer (Qt)"));
    EXPECT_FALSE(ajout.contains("(old)"));
    // One object was added, so the size goes from 3 to 4 and /Info points to object 3, while /Root
    // and /ID are carried over.
    EXPECT_TRUE(ajout.contains("/Size 4\n/Root 2 0 R\n/Info 3 0 R\n/Prev 52\n/ID [<AB> <CD>]"));
    const qsizetype xref = ajout.indexOf("xref\n");
    // startxref counts from the beginning of the whole file, so the table's position within ajout
    // is added to the length of the original part.
    EXPECT_TRUE(ajout.endsWith("startxref\n" + QByteArray::number(pdf.indexOf("%%EOF") + 6 + xref) + "\n%%EOF\n"));
}

} // namespace
} // namespace ondi
