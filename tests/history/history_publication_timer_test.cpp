// The timed publication on a fixed clock: when "Forcer màj" can run, what
// one tick writes and posts, the timer held off while the post runs and
// counting the chosen minutes again from its end.
#include "foundation/database.h"
#include "history/history_publication_timer.h"
#include "history/history_update.h"
#include "support/database_fixture.h"
#include "support/environment.h"
#include "support/fake_http_peer.h"
#include "support/local_time.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace ondi;

namespace {

constexpr auto &local = test::UnixLocal;

// Two conditions must hold together. There must be a usable target, meaning a ticked box with an
// http or https address that has a host, or a file path with a folder. And the playlist timer must
// either be running or be off because the main clock has not started yet.
TEST(PublicationHistorique, ForcerIsEnabledWhenSomethingIsToPublishAndTheTimerCanRun)
{
    struct Cas
    {
        const char *nom;
        bool optionURL;
        const char *url;
        bool optionFichier;
        const char *fichier;
        bool horlogePlaylist;
        bool horlogePrincipale;
        bool actif;
    };
    // Every row that isn't active breaks one condition alone. The last two rows have the same
    // address and differ just in the main clock: running with the timer off means no, not yet
    // running means yes.
    const Cas cas[] = {
        {"http post", true, " http://radio.example/phpplaylist.php ", false, "", true, true, true},
        {"https post", true, "https://radio.example/p.php", false, "", true, true, true},
        {"ftp address", true, "ftp://radio.example/p.php", false, "", true, true, false},
        {"address without host", true, "http://", false, "", true, true, false},
        {"address with its box off", false, "http://radio.example/p.php", false, "", true, true, false},
        {"file", false, "", true, "/srv/www/playlist.html", true, true, true},
        {"file without a folder", false, "", true, "playlist.html", true, true, false},
        {"file with its box off", false, "", false, "/srv/www/playlist.html", true, true, false},
        // While a post runs the timer is off; during the start it is not on yet.
        {"timer off, clock running", true, "http://radio.example/p.php", false, "", false, true, false},
        {"timer off, during the start", true, "http://radio.example/p.php", false, "", false, false, true},
    };
    for (const Cas &c : cas) {
        TReglagesHistorique r;
        r.OptionURLPublication = c.optionURL;
        r.URLPublication = QString::fromUtf8(c.url);
        r.OptionFichierPublication = c.optionFichier;
        r.FichierPublication = QString::fromUtf8(c.fichier);
        TPublicationHistorique publication(r);
        // Stands in for the main clock. It refers to the current row, which outlives the
        // publication object of the same turn.
        publication.HorlogeActive = [&] { return c.horlogePrincipale; };
        // No event loop runs in this test, so the started timer can't fire and nothing is written
        // to the paths or posted to the addresses of the table.
        if (c.horlogePlaylist)
            publication.Demarrer();
        EXPECT_EQ(publication.ForcerMAJActif(), c.actif) << c.nom;
    }
}

// The page state restarts an enabled timer with the chosen minutes and
// leaves a disabled one alone.
TEST(PublicationHistorique, ThePageStateCountsTheIntervalAgainOnlyWhenTheTimerRuns)
{
    TReglagesHistorique r;
    r.MinutesPublication = 7;
    r.OptionFichierPublication = true;
    r.FichierPublication = QStringLiteral("/srv/www/playlist.xml");
    TPublicationHistorique publication(r);
    QSignalSpy etats(&publication, &TPublicationHistorique::EtatModifie);
    // Called while the timer is off: the state is announced, but the timer must not be started by
    // it.
    publication.Playlist_Enregistrement2Click();
    EXPECT_FALSE(publication.HorlogePlaylist.isActive());
    publication.Demarrer();
    // The first wait is the start-up interval, not the chosen minutes. The chosen minutes take
    // over at the next click, where 7 minutes give 420000 ms.
    EXPECT_EQ(publication.HorlogePlaylist.interval(), TPublicationHistorique::kIntervalleDepartMs);
    publication.Playlist_Enregistrement2Click();
    EXPECT_TRUE(publication.HorlogePlaylist.isActive());
    EXPECT_EQ(publication.HorlogePlaylist.interval(), 7 * 60000);
    // One signal for each of the two clicks, so Demarrer() itself announces nothing. The size is a
    // fatal check because the second entry is read next.
    ASSERT_EQ(etats.size(), 2);
    EXPECT_EQ(etats.at(1).at(0).toBool(), true);
}

class TickPublication : public test::FixtureBase
{
protected:
    const qint64 maintenant = local(2026, 12, 16, 18, 0, 0);

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        Executer(QStringLiteral("INSERT INTO diffusion_playlist_artistes (id, artiste) VALUES (2, 'Duo')"));
        Executer(QStringLiteral("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id) VALUES (21, 'Un', 2)"));
        // One play is two days old and the other one hour old. A period of three days takes both
        // and a period of one day takes just the second, so the file's content shows which number
        // of days was used.
        Executer(QStringLiteral("INSERT INTO diffusion_historique (id, date, titre_id, auditeurs) VALUES "
                                "(1, ?, 21, 3), (2, ?, 21, 4)"),
                 {maintenant - 2 * 86400, maintenant - 3600});
        r.MinutesPublication = 5;
        publication = std::make_unique<TPublicationHistorique>(r);
        // The fixed clock makes the timestamp and the period of the published document repeatable,
        // so it can be compared byte for byte with attendu().
        publication->Maintenant = [this] { return maintenant; };
        publication->Version = QStringLiteral("1.2.3.4");
        publication->Station = [] { return TStationPublication{QStringLiteral("Radio"), {}, {}, {}, {}}; };
        // With the main clock reported as running, "Forcer màj" depends on the playlist timer and
        // the targets alone.
        publication->HorlogeActive = [] { return true; };
    }

    void TearDown() override
    {
        // The publication object goes first, so its timer and its posting thread are gone before
        // the base takes down what they read from.
        publication.reset();
        FixtureBase::TearDown();
    }

    // Builds the expected data from the same database and clock, without going through the object
    // under test. Only the number of days varies between callers.
    TDonneesPublication attendu(int jours) const
    {
        TDonneesPublication d;
        d.Station.Nom = QStringLiteral("Radio");
        d.Maintenant = maintenant;
        d.Version = QStringLiteral("1.2.3.4");
        d.Genres = Genres();
        d.Supports = Supports();
        d.Diffusions = LireDiffusionsPubliees(maintenant, jours);
        return d;
    }

    // The tests change these settings after SetUp has built the publication object and expect it
    // to follow them. Being declared before it, they are also destroyed after it.
    TReglagesHistorique r;
    std::unique_ptr<TPublicationHistorique> publication;
};

// One tick writes the file of the chosen days, posts them, and holds the
// timer and "Forcer màj" off until the post has ended; then the timer
// counts the chosen minutes.
TEST_F(TickPublication, OneTickWritesTheFileAndPostsThenTheTimerComesBack)
{
    const QString fichier = dossierBase().filePath(QStringLiteral("playlist.XML"));
    test::PairHttpFactice pair;
    // The answer comes after 500 ms, which leaves time to check the state while the post is still
    // running. An immediate answer could end the post before those checks.
    pair.Ajouter(test::ReponseScriptee::Statut(200, "ok").Delai(500));
    r.JoursHistorique = 3;
    r.OptionFichierPublication = true;
    r.FichierPublication = fichier;
    r.OptionURLPublication = true;
    r.URLPublication = pair.url(QStringLiteral("/phpplaylist.php"));
    publication->Demarrer();
    QSignalSpy etats(publication.get(), &TPublicationHistorique::EtatModifie);

    // The tick is called directly, so the test doesn't wait for the interval. The file is complete
    // when the call returns, while the post goes on in its thread.
    publication->HorlogePlaylistTimer();
    EXPECT_EQ(test::LireFichier(fichier), TexteDocumentHistorique(attendu(3)));
    ASSERT_TRUE(publication->ThreadEnvoiPlaylistURL.Occupe());
    EXPECT_FALSE(publication->HorlogePlaylist.isActive());
    EXPECT_FALSE(publication->ForcerMAJActif());
    // Fatal because last() needs at least one entry.
    ASSERT_FALSE(etats.isEmpty());
    EXPECT_FALSE(etats.last().at(0).toBool());
    // "Forcer màj" pressed meanwhile starts nothing.
    QFile::remove(fichier);
    // The file was removed just before, so its return would show that this second tick had done
    // some work.
    publication->HorlogePlaylistTimer();
    EXPECT_FALSE(QFile::exists(fichier));

    // The timer restarting is the sign that the post has ended. That step is handed to this
    // thread, so pending calls and events must be served while waiting.
    ASSERT_TRUE(test::Attendre([&] {
        DrainerAppelsSynchrones();
        QCoreApplication::processEvents();
        return publication->HorlogePlaylist.isActive();
    }));
    EXPECT_EQ(publication->HorlogePlaylist.interval(), 5 * 60000);
    EXPECT_TRUE(etats.last().at(0).toBool());
    // Still one request after two ticks: the one made during the post was neither sent nor kept
    // for later.
    EXPECT_EQ(pair.nombreRequetes(), 1);
    const QList<test::PartieFormulaire> parties = test::PartiesFormulaire(pair.requetes().at(0));
    ASSERT_EQ(parties.size(), 1);
    EXPECT_EQ(parties.at(0).nom, "historique");
}

// No http or https address: the file alone, and the timer back at once.
TEST_F(TickPublication, AnFtpAddressPostsNothingAndTheTimerGoesOn)
{
    test::PairHttpFactice pair;
    const QString fichier = dossierBase().filePath(QStringLiteral("playlist.html"));
    r.OptionFichierPublication = true;
    r.FichierPublication = fichier;
    r.OptionURLPublication = true;
    // The address uses the port of the listening peer, so a connection attempt of any kind would
    // be counted.
    r.URLPublication = QStringLiteral("ftp://127.0.0.1:%1/phpplaylist.php").arg(pair.port());
    publication->Demarrer();
    publication->HorlogePlaylistTimer();
    EXPECT_TRUE(test::LireFichier(fichier).startsWith("<!DOCTYPE html"));
    // The slot holds no thread at all. The timer is therefore checked right after the tick,
    // without waiting, and must already count 5 minutes, or 300000 ms.
    EXPECT_FALSE(publication->ThreadEnvoiPlaylistURL);
    EXPECT_TRUE(publication->HorlogePlaylist.isActive());
    EXPECT_EQ(publication->HorlogePlaylist.interval(), 5 * 60000);
    // Gives anything that was queued a chance to run before the connections are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(pair.nombreConnexions(), 0);
}

// Before the start's step the timer is off: a tick does nothing.
TEST_F(TickPublication, NothingIsPublishedWhileTheTimerIsOff)
{
    const QString fichier = dossierBase().filePath(QStringLiteral("playlist.xml"));
    r.OptionFichierPublication = true;
    r.FichierPublication = fichier;
    // Demarrer() has not been called, although a valid file target is set. The tick must leave the
    // timer off as well, so that it can't start the publication by itself.
    publication->HorlogePlaylistTimer();
    EXPECT_FALSE(QFile::exists(fichier));
    EXPECT_FALSE(publication->HorlogePlaylist.isActive());
}

} // namespace
