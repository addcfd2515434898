// The companion script "phpplaylist.php" under the test kit's PHP server:
// what it keeps of a publication, what it refuses and the page it shows.
#include "foundation/http.h"
#include "foundation/zip.h"
#include "foundation/database.h"
#include "history/history_publication.h"
#include "history/history_publication_timer.h"
#include "history/history_update.h"
#include "support/database_fixture.h"
#include "support/environment.h"
#include "support/script_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace ondi;
using namespace ondi::test;

namespace {

// Runs the script from a folder of its own, with a sample publication to send and a way to post
// archives that EnvoyerHistorique would not build.
class ScriptPlaylist : public ScriptDansDossier
{
protected:
    ScriptPlaylist()
        : ScriptDansDossier(QStringLiteral("playlist-"), QStringLiteral(":/scripts/PHPPlaylist"),
                            QStringLiteral("phpplaylist.php"))
    {
    }

    // Everything but the title is fixed, so two calls with the same title give the same document,
    // and another title is enough to tell a replaced playlist from the kept one.
    static TDonneesPublication donnees(const QString &titre)
    {
        TDonneesPublication d;
        // The markup in the station's name, and in the artist's below, lets the page test see
        // whether the script escapes them.
        d.Station.Nom = QStringLiteral("Radio <b>");
        d.Maintenant = 1797440400;
        d.Version = QStringLiteral("1.2.3.4");
        TDiffusionPubliee p;
        p.Date = 1797408000;
        p.TitreId = 21;
        p.Titre = titre;
        p.ArtisteId = 2;
        p.Artiste = QStringLiteral("Duo <i>");
        d.Diffusions = {p};
        return d;
    }

    // A post of the archive as the field "historique", with the password.
    QByteArray poster(const QByteArray &archive, const QString &motDePasse)
    {
        TIdMultiPartFormDataStreamEx formulaire;
        // The form is filled by the program's own function, so a refusal comes from the archive or
        // the password and not from a different form.
        RemplirFormulaireHistorique(formulaire, archive, motDePasse);
        TIDHttp http;
        // A refusal can surface as an exception from Post; turned into a text, it lets the caller
        // go on to look at the kept file.
        try {
            return http.Post(url, formulaire);
        } catch (const std::exception &) {
            return "<refused>";
        }
    }
};

} // namespace

TEST_F(ScriptPlaylist, KeepsTheDocumentAndShowsItsPlaysEscaped)
{
    installer(QStringLiteral("s3cret"));
    const TDonneesPublication d = donnees(QStringLiteral("Tom & Jerry"));
    ASSERT_TRUE(EnvoyerHistorique(url, d, QStringLiteral("s3cret")));
    // The comparison is byte for byte with the document before zipping, so the script must store
    // the unpacked entry as it is.
    EXPECT_EQ(lire(QStringLiteral("playlist.xml")), TexteDocumentHistorique(d));
    EXPECT_EQ(QDir(dossier).entryList(QDir::Files).size(), 2); // the script and its playlist

    TIDHttp http;
    const QByteArray page = http.Get(url);
    EXPECT_TRUE(page.contains("<td>Tom &amp; Jerry</td>")) << page.toStdString();
    EXPECT_TRUE(page.contains("<td>Duo &lt;i&gt;</td>")) << page.toStdString();
    EXPECT_TRUE(page.contains("Radio &lt;b&gt;")) << page.toStdString();
    // The escaped form being present does not prove the raw one absent, hence this separate check.
    EXPECT_FALSE(page.contains("<i>")) << page.toStdString();
}

// Without the password, with a body that is not a ZIP, with two entries or
// an oversized one, the kept playlist stays as it was.
TEST_F(ScriptPlaylist, RefusedPostsLeaveThePlaylistUnchanged)
{
    installer(QStringLiteral("s3cret"));
    const TDonneesPublication d = donnees(QStringLiteral("Premier"));
    ASSERT_TRUE(EnvoyerHistorique(url, d, QStringLiteral("s3cret")));
    const QByteArray avant = lire(QStringLiteral("playlist.xml"));
    ASSERT_EQ(avant, TexteDocumentHistorique(d));

    // This valid archive holds another title: if a post were wrongly accepted, the kept file would
    // change and the comparison would show it.
    const QByteArray bonne = CreerArchiveZip(QStringLiteral("historique.xml"),
                                             TexteDocumentHistorique(donnees(QStringLiteral("Second"))));
    // The first two rows vary the password alone and the other three the archive alone, so each
    // refusal has one cause. The oversized row adds 5 * 1024 * 1024 = 5242880 bytes to the valid
    // archive.
    const struct
    {
        const char *cas;
        QByteArray archive;
        QString motDePasse;
    } cas[] = {
        {"no password", bonne, QString()},
        {"wrong password", bonne, QStringLiteral("autre")},
        {"not a zip", QByteArray("<?xml version=\"1.0\"?><Ondivelkaster/>"), QStringLiteral("s3cret")},
        {"oversized", bonne + QByteArray(5 * 1024 * 1024, 'x'), QStringLiteral("s3cret")},
        {"two entries", bonne + bonne, QStringLiteral("s3cret")},
    };
    for (const auto &c : cas) {
        // The reply is ignored on purpose: what counts is the file, read again after each post so
        // that a failure names its case.
        poster(c.archive, c.motDePasse);
        EXPECT_EQ(lire(QStringLiteral("playlist.xml")), avant) << c.cas;
    }
}

// The whole run of a publication: the timer's tick reads the plays of the
// database, its worker posts them with the shared password, and the script
// keeps exactly the document of those plays.
TEST_F(ScriptPlaylist, ATickPublishesTheDatabasesPlaysToTheScript)
{
    installer(QStringLiteral("s3cret"));
    test::BaseTemporaire base;
    ASSERT_TRUE(base.ouvrir());
    const qint64 maintenant = 1797440400;
    Executer(QStringLiteral("INSERT INTO diffusion_playlist_artistes (id, artiste) VALUES (2, 'Duo')"));
    Executer(
        QStringLiteral("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id) VALUES (21, 'Un & deux', 2)"));
    // The play starts ten minutes before the fixed time. The second row, five minutes later, has
    // no title (-1) and is not published, which leaves one play.
    Executer(QStringLiteral("INSERT INTO diffusion_historique (id, date, titre_id, auditeurs) VALUES "
                            "(1, ?, 21, 5), (2, ?, -1, 0)"),
             {maintenant - 600, maintenant - 300});
    TReglagesHistorique reglages;
    reglages.OptionURLPublication = true;
    reglages.URLPublication = url;
    TPublicationHistorique publication(reglages);
    // The clock is fixed because the time goes into the document; the expected one below is built
    // with the same value.
    publication.Maintenant = [=] { return maintenant; };
    publication.MotDePasse = QStringLiteral("s3cret");
    publication.Version = QStringLiteral("1.2.3.4");
    publication.HorlogeActive = [] { return true; };
    publication.Demarrer();
    // The tick is called by hand, so the test need not wait for the interval.
    publication.HorlogePlaylistTimer();
    // The post runs on the worker, so this thread keeps serving calls and events meanwhile. The
    // timer being active again is taken as the end of the run, and the file is read only then.
    ASSERT_TRUE(test::Attendre([&] {
        DrainerAppelsSynchrones();
        QCoreApplication::processEvents();
        return publication.HorlogePlaylist.isActive();
    }));

    TDonneesPublication attendu;
    attendu.Maintenant = maintenant;
    attendu.Version = QStringLiteral("1.2.3.4");
    attendu.Genres = Genres();
    attendu.Supports = Supports();
    attendu.Diffusions = LireDiffusionsPubliees(maintenant, 1);
    // Without this check, a reader that found no play would give two equal empty documents and the
    // test would prove nothing.
    ASSERT_EQ(attendu.Diffusions.size(), 1);
    EXPECT_EQ(lire(QStringLiteral("playlist.xml")), TexteDocumentHistorique(attendu));
}
