/*
 * Builds advertiser reports as PDF files from a small fixture database and checks them by reading
 * their text and metadata back with the poppler command-line tools. The fixture's helpers insert
 * the rows, prepare the parameters, run the generator and pick single lines out of the extracted
 * text. Most tests call the generator directly, while one goes through the worker and needs the
 * event loop to learn the result. The last test checks the rules for the dialog's choices and
 * needs neither database nor PDF. Expected dates and counts depend on a clock fixed at noon on 20
 * May 2026.
 */
#include "advertising/advertiser_report.h"

#include "advertising/ad_model.h"
#include "foundation/database.h"
#include "support/database_fixture.h"
#include "support/environment.h"
#include "support/local_time.h"
#include "support/pdf_tools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace ondi {
namespace {

constexpr auto &local = test::UnixLocal;

// Advertiser 1 "Boulangerie" with campaigns "Pain" and "Croissant";
// advertiser 2 "Muet" with two campaigns that never aired; two
// self-promotion campaigns (advertiser 0).
class RapportAnnonceur : public test::FixtureBase
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        // Skipping here also keeps the test body from running. Without the tools the text would
        // come back empty and the tests would fail for a reason that has nothing to do with the
        // report.
        if (!test::OutilsPdfPresents())
            GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are needed to read the reports";
        annonceur(1, QStringLiteral("Boulangerie"));
        annonceur(2, QStringLiteral("Muet"));
        campagne(1, QStringLiteral("Pain"), 1);
        campagne(2, QStringLiteral("Croissant"), 1);
        campagne(3, QStringLiteral("Silence"), 2);
        campagne(4, QStringLiteral("Attente"), 2);
        campagne(5, QStringLiteral("Notre station"), 0);
        campagne(6, QStringLiteral("Nos émissions"), 0);
        // Aired: listeners 12, unknown, 8; then planned in the future.
        diffusion(hier + 3600, 1, 12);
        // A count of -1 means aired with an unknown audience and -2 planned but not aired. Neither
        // is added to the audience totals, though both kinds of row count as broadcasts.
        diffusion(hier + 7200, 1, -1);
        diffusion(hier + 7300, 2, 8);
        diffusion(maintenant + 3600, 1, -2);
        diffusion(maintenant + 7200, 2, -2);
        // Belongs to a self-promotion, so it must not show in an advertiser's report. It is the
        // single row behind the "1 4" expected for "Notre station".
        diffusion(hier + 3600, 5, 4);
    }

    static void annonceur(qint64 id, const QString &nom)
    {
        Executer(QStringLiteral("INSERT INTO `pub_annonceurs` (`id`, `nom`, `commentaire`, `login`, `passe`) "
                                "VALUES (?, ?, '', '', '')"),
                 {id, nom});
    }
    static void campagne(qint64 id, const QString &nom, qint64 annonceurId)
    {
        Executer(QStringLiteral("INSERT INTO `pub_campagnes` (`id`, `nom`, `repertoire_source`, `id_annonceur`, "
                                "`commentaire`) VALUES (?, ?, '', ?, '')"),
                 {id, nom, annonceurId});
    }
    static void diffusion(qint64 date, qint64 campagneId, int auditeurs)
    {
        Executer(QStringLiteral("INSERT INTO `pub_diffusions` (`date`, `date_entree`, `id_campagne`, `auditeurs`) "
                                "VALUES (?, ?, ?, ?)"),
                 {date, date, campagneId, auditeurs});
    }

    // The file name is the same for each call within a test, so a later report replaces the
    // earlier one, and a test can call this again just to get the path. Options 1 is used for the
    // campaign list alone, 2 for the detailed parts alone and 3 for both.
    TParametresRapport parametres(const QString &nom, int options = 3) const
    {
        TParametresRapport p;
        p.Chemin = QDir(dossierBase().path()).filePath(QStringLiteral("annonceur.pdf"));
        p.Nom = nom;
        p.Options = options;
        p.NomRadio = QStringLiteral("Radio Test");
        p.Responsable = QStringLiteral("Jeanne\\Martin");
        p.Maintenant = maintenant;
        return p;
    }

    // With attendu false the file is not read and an empty text is returned, since a refused
    // report may have left no file.
    QString generer(const TParametresRapport &p, const TDetailsRapportAnnonceur &d, bool attendu = true) const
    {
        TFicheExporterAnnonceur fiche;
        EXPECT_EQ(fiche.GenererRapport(p, d, QStringLiteral("Programmation")), attendu);
        return attendu ? test::TextePdf(p.Chemin).value_or(QString()) : QString();
    }

    // Extracted PDF text pads its columns with varying runs of spaces, so they are reduced to one
    // before comparing. The space required after the prefix keeps "1" from matching a date such as
    // 19/05/2026. The first match wins, and no match gives an empty string, which makes the
    // caller's comparison fail.
    static QString ligne(const QString &texte, const QString &debut)
    {
        const QRegularExpression blancs(QStringLiteral("\\s+"));
        for (QString l : texte.split(u'\n')) {
            l = l.replace(blancs, QStringLiteral(" ")).trimmed();
            if (l.startsWith(debut + u' '))
                return l;
        }
        return {};
    }

    const qint64 maintenant = local(2026, 5, 20, 12, 0);
    // Midnight of the day before, so adding 3600 gives the spot printed at 01:00 and adding 7200
    // the one at 02:00.
    const qint64 hier = local(2026, 5, 19);
};

TEST_F(RapportAnnonceur, CampaignListHistoryAndProgrammeOfAnAdvertiser)
{
    // The three flags are history, programme and period, in that order.
    const QString t = generer(parametres(QStringLiteral("Boulangerie")), {true, true, false});
    EXPECT_TRUE(t.contains(QStringLiteral("Rapport de diffusion publicitaire Radio Test")));
    EXPECT_TRUE(t.contains(QStringLiteral("Campagnes référencées :")));
    // The planned rows count; listeners 0 read "N/C".
    EXPECT_EQ(ligne(t, QStringLiteral("1")), QStringLiteral("1 Croissant 2 8"));
    // Campaigns are numbered in name order, not by id, so Croissant comes first. Pain has three
    // rows, aired with 12, aired with unknown audience and planned, hence a count of 3 and an
    // audience of 12. With Croissant's 2 and 8 the total is 5 and 20.
    EXPECT_EQ(ligne(t, QStringLiteral("2")), QStringLiteral("2 Pain 3 12"));
    EXPECT_EQ(ligne(t, QStringLiteral("Total")), QStringLiteral("Total 5 20"));
    EXPECT_TRUE(t.contains(QStringLiteral("Période concernée")));
    EXPECT_TRUE(t.contains(QStringLiteral("Historique :")));
    EXPECT_TRUE(t.contains(QRegularExpression(QStringLiteral("19/05/2026\\s+01:00\\s+Pain\\s+12"))));
    EXPECT_TRUE(t.contains(QRegularExpression(QStringLiteral("02:00\\s+Pain\\s+N/C"))));
    // The programme part: its rows without a listeners column.
    EXPECT_TRUE(t.contains(QStringLiteral("Programmation")));
    // The line break right after the name shows that no further column follows. The history rows
    // above have the audience in that place.
    EXPECT_TRUE(t.contains(QRegularExpression(QStringLiteral("20/05/2026\\s+13:00\\s+Pain\\n"))));
    EXPECT_TRUE(t.contains(QRegularExpression(QStringLiteral("14:00\\s+Croissant\\n"))));
    EXPECT_FALSE(t.contains(QStringLiteral("Notre station")));

    const QMap<QString, QString> infos = test::InfosPdf(parametres(QStringLiteral("Boulangerie")).Chemin);
    EXPECT_EQ(infos.value(QStringLiteral("Creator")), QStringLiteral("Ondivelkaster"));
    EXPECT_TRUE(
        infos.value(QStringLiteral("Title"))
            .startsWith(QStringLiteral("Rapport de diffusion publicitaire Radio Test - Généré par Ondivelkaster")));
    EXPECT_EQ(infos.value(QStringLiteral("Author")), QStringLiteral("Jeanne\\\\Martin"));
    EXPECT_EQ(infos.value(QStringLiteral("Subject")), QStringLiteral("Boulangerie"));
}

TEST_F(RapportAnnonceur, AProgrammeAloneHasNoListenersColumn)
{
    const QString t = generer(parametres(QStringLiteral("Boulangerie"), 2), {false, true, false});
    EXPECT_FALSE(t.contains(QStringLiteral("Campagnes référencées :")));
    EXPECT_FALSE(t.contains(QStringLiteral("Auditeurs")));
    EXPECT_FALSE(t.contains(QStringLiteral("Historique :")));
    EXPECT_TRUE(t.contains(QRegularExpression(QStringLiteral("13:00\\s+Pain\\n"))));
}

TEST_F(RapportAnnonceur, APeriodReachingTheFutureShowsPlannedRowsAsNotAvailable)
{
    TParametresRapport p = parametres(QStringLiteral("Boulangerie"));
    p.Debut = hier;
    // The end falls on 21 May at noon, so the period takes in both planned rows of 20 May as well
    // as the aired ones.
    p.Fin = maintenant + 86400;
    const QString t = generer(p, {false, false, true});
    EXPECT_TRUE(t.contains(QStringLiteral("Détail chronologique des diffusions :")));
    EXPECT_TRUE(t.contains(QRegularExpression(QStringLiteral("02:00\\s+Pain\\s+N/C"))));
    // A planned row reads N/A and an aired one with unknown audience N/C, so the two kinds stay
    // distinct when one table lists both.
    EXPECT_TRUE(t.contains(QRegularExpression(QStringLiteral("20/05/2026\\s+13:00\\s+Pain\\s+N/A"))));
    EXPECT_TRUE(t.contains(QRegularExpression(QStringLiteral("14:00\\s+Croissant\\s+N/A"))));
    // The period line names the chosen days.
    EXPECT_TRUE(t.contains(QStringLiteral("Du mardi 19/05/2026 au jeudi 21/05/2026")));
    EXPECT_EQ(ligne(t, QStringLiteral("Total")), QStringLiteral("Total 5 20"));

    // A period before everything: no rows, nothing planned or aired.
    p.Debut = local(2020, 1, 1);
    p.Fin = local(2020, 1, 2);
    const QString vide = generer(p, {false, false, true});
    EXPECT_TRUE(vide.contains(QStringLiteral("Aucune campagne diffusée ou programmée.")));
    EXPECT_FALSE(vide.contains(QStringLiteral("Période concernée")));
    EXPECT_EQ(ligne(vide, QStringLiteral("Total")), QStringLiteral("Total 0 N/C"));
}

// The advertiser exists but its campaigns never aired, so they are still listed, while each
// detailed part prints a sentence in place of a table.
TEST_F(RapportAnnonceur, CampaignsWithoutRowsReadZeroAndNotCounted)
{
    struct Cas
    {
        const char *nom;
        TDetailsRapportAnnonceur details;
        const char *partie;
    };
    const Cas cas[] = {
        {"sections", {true, true, false}, "Aucune campagne programmée."},
        {"period", {false, false, true}, "Aucune campagne diffusée ou programmée."},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        TParametresRapport p = parametres(QStringLiteral("Muet"));
        // The bounds are set just for the period report; the other case leaves them at their
        // defaults.
        if (c.details.Periode) {
            p.Debut = hier;
            p.Fin = maintenant;
        }
        const QString t = generer(p, c.details);
        EXPECT_EQ(ligne(t, QStringLiteral("1")), QStringLiteral("1 Attente 0 N/C"));
        EXPECT_EQ(ligne(t, QStringLiteral("2")), QStringLiteral("2 Silence 0 N/C"));
        EXPECT_EQ(ligne(t, QStringLiteral("Total")), QStringLiteral("Total 0 N/C"));
        EXPECT_FALSE(t.contains(QStringLiteral("Période concernée")));
        EXPECT_TRUE(t.contains(QString::fromUtf8(c.partie)));
        // "Heure" heads the tables of broadcasts, so its absence shows that no empty table was
        // printed.
        EXPECT_FALSE(t.contains(QStringLiteral("Heure")));
        if (!c.details.Periode) {
            // Separate sections give one sentence for the history and one for the programme. The
            // full stop matters, since the period report's sentence begins with the same words.
            EXPECT_TRUE(t.contains(QStringLiteral("Aucune campagne diffusée.")));
        }
    }
}

TEST_F(RapportAnnonceur, OnlyTheSelfPromotionLabelSelectsTheSelfPromotions)
{
    // Self-promotions have no advertiser row, so the report is asked for by this label instead of
    // a name and finds the campaigns whose advertiser id is 0.
    const QString t = generer(parametres(LibelleAutopromotion(), 1), {});
    EXPECT_EQ(ligne(t, QStringLiteral("1")), QStringLiteral("1 Nos émissions 0 N/C"));
    EXPECT_EQ(ligne(t, QStringLiteral("2")), QStringLiteral("2 Notre station 1 4"));
    EXPECT_FALSE(t.contains(QStringLiteral("Pain")));

    // An advertiser deleted after the search filled the list.
    TParametresRapport p = parametres(QStringLiteral("Disparu"));
    // A path of its own is needed, because the report generated above already exists under the
    // usual name and would make the check for a missing file fail.
    p.Chemin = QDir(dossierBase().path()).filePath(QStringLiteral("disparu.pdf"));
    generer(p, {true, true, false}, false);
    EXPECT_FALSE(QFileInfo::exists(p.Chemin));
}

TEST_F(RapportAnnonceur, ThePageBreakPutsTheFirstDetailedPartOnPageTwo)
{
    TParametresRapport p = parametres(QStringLiteral("Boulangerie"));
    p.Saut = true;
    generer(p, {true, true, false});
    // One page holds the campaign list and the second both detailed parts, so the break comes
    // once, before the first part, and not before each of them.
    EXPECT_EQ(test::InfosPdf(p.Chemin).value(QStringLiteral("Pages")), QStringLiteral("2"));
    EXPECT_TRUE(
        test::TextePdf(p.Chemin, 2, 2).value_or(QString()).trimmed().startsWith(QStringLiteral("Historique :")));
}

TEST_F(RapportAnnonceur, TheCoreRunsTheReportInTheSharedWorker)
{
    TRapportAnnonceur core;
    // Empty until the signal arrives, which keeps "not finished yet" apart from "finished with a
    // failure".
    std::optional<bool> fin;
    QObject::connect(&core, &TRapportAnnonceur::RapportTermine,
                     [&](bool resultat, const QString &) { fin = resultat; });
    const TParametresRapport p = parametres(QStringLiteral("Boulangerie"), 1);
    ASSERT_TRUE(core.Generer(p, {}, QStringLiteral("Programmation")));
    ASSERT_TRUE(test::Attendre([&] {
        // The test has no running event loop, so pending events are processed at each poll; a
        // result queued from the worker's thread would otherwise never be delivered.
        QCoreApplication::processEvents();
        return fin.has_value();
    }));
    EXPECT_TRUE(*fin);
    // The core must be free again by the time the result has been announced, so that a listener
    // can start the next report.
    EXPECT_FALSE(core.Occupe());
    EXPECT_EQ(ligne(test::TextePdf(p.Chemin).value_or(QString()), QStringLiteral("Total")),
              QStringLiteral("Total 5 20"));
    // The worker is stopped here, before the objects it reports to go out of scope.
    ArreterThread(core.ThreadRapportAnnonceur);
}

// Plain functions of the choices, so no fixture is used and the test runs even where the PDF tools
// are absent.
TEST(RapportAnnonceurChoix, GenerateIsEnabledOnlyForAPartThatCanPrint)
{
    struct Cas
    {
        const char *nom;
        TChoixRapportAnnonceur choix;
        bool nomConnu;
        bool occupe;
        bool generer;
        TDetailsRapportAnnonceur details;
    };
    // Global, Detail, ParPeriode, Historique, Programmation.
    const Cas cas[] = {
        {"detail, sections, no box, even with global", {true, true, false, false, false}, true, false, false, {}},
        {"detail, sections, no box", {false, true, false, false, false}, true, false, false, {}},
        {"global only", {true, false, false, false, false}, true, false, true, {}},
        {"global only, boxes ticked", {true, false, false, true, true}, true, false, true, {}},
        {"nothing", {false, false, false, true, true}, true, false, false, {}},
        {"detail by period", {false, true, true, false, false}, true, false, true, {false, false, true}},
        {"detail by period, boxes ticked", {true, true, true, true, true}, true, false, true, {false, false, true}},
        {"detail, history", {false, true, false, true, false}, true, false, true, {true, false, false}},
        {"detail, programme", {false, true, false, false, true}, true, false, true, {false, true, false}},
        {"both parts", {true, true, false, true, true}, true, false, true, {true, true, false}},
        {"name not an item", {true, true, false, true, true}, false, false, false, {true, true, false}},
        {"a report is running", {true, true, false, true, true}, true, true, false, {true, true, false}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(GenerationAnnonceurPossible(c.choix, c.nomConnu, c.occupe), c.generer);
        // Checked for refused choices too, since the details are worked out from the boxes alone.
        const TDetailsRapportAnnonceur d = DetailsRapportAnnonceur(c.choix);
        EXPECT_EQ(d.Historique, c.details.Historique);
        EXPECT_EQ(d.Programmation, c.details.Programmation);
        EXPECT_EQ(d.Periode, c.details.Periode);
    }
}

} // namespace
} // namespace ondi
