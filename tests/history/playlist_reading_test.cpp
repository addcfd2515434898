// The titles grid's readings in a worker: the rows in the order asked, and
// a reading told to stop before it could read hands in nothing.
#include "foundation/database.h"
#include "history/playlist_reading.h"
#include "support/database_fixture.h"
#include "support/environment.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

using namespace ondi;

namespace {

class LecturePlaylist : public test::FixtureBase
{
protected:
    void SetUp() override
    {
        // A fatal assertion leaves just the function it is in, so the base set-up's failure has to
        // be checked here to stop this one.
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        Transaction transaction;
        Executer(QStringLiteral("INSERT INTO diffusion_playlist_artistes (id, artiste) VALUES (1, 'Seul')"));
        // Padded to four digits so that text order is also numeric order; without it "Titre 10"
        // would come before "Titre 2".
        for (int i = 1; i <= 3000; ++i)
            Executer(QStringLiteral("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id) VALUES (?, ?, 1)"),
                     {i, QStringLiteral("Titre %1").arg(i, 4, 10, QLatin1Char('0'))});
        ASSERT_TRUE(transaction.valider());
    }
    void TearDown() override
    {
        // The worker reads the database, so it has to end before the base class takes the fixture
        // down.
        ArreterThread(lecture.ThreadLecturePlaylist);
        FixtureBase::TearDown();
    }

    static QString ordre(bool descendant)
    {
        QList<TChampTri> champs;
        for (int j = 0; j < kNombreColonnesPlaylist; ++j)
            champs.append({j, j + 1});
        return ConstruireOrdrePlaylist(champs, kColonneTitre, descendant);
    }

    TLecturePlaylist lecture;
};

TEST_F(LecturePlaylist, TheRowsComeInTheOrderAskedOnTheMainThread)
{
    for (const bool descendant : {false, true}) {
        // The outer optional tells whether the callback has run, the inner one whether it brought
        // rows.
        std::optional<std::optional<QList<TLignePlaylist>>> recu;
        bool surThreadPrincipal = false;
        ASSERT_TRUE(lecture.Lire(ordre(descendant), [&](std::optional<QList<TLignePlaylist>> lignes) {
            surThreadPrincipal = QThread::currentThread() == QCoreApplication::instance()->thread();
            recu = std::move(lignes);
        }));
        ASSERT_TRUE(test::Attendre([&] {
            // The result is handed over through the main thread's event loop; without this the
            // wait would not see it arrive.
            QCoreApplication::processEvents();
            return recu.has_value();
        }));
        EXPECT_TRUE(surThreadPrincipal);
        ASSERT_TRUE(recu->has_value());
        const QList<TLignePlaylist> &lignes = **recu;
        ASSERT_EQ(lignes.size(), 3000);
        EXPECT_EQ(lignes.first()[kColonneTitre],
                  descendant ? QStringLiteral("Titre 3000") : QStringLiteral("Titre 0001"));
        EXPECT_EQ(lignes.last()[kColonneTitre],
                  descendant ? QStringLiteral("Titre 0001") : QStringLiteral("Titre 3000"));
    }
}

// Another thread holds the connection while the reading starts, so the
// worker is still before its read when it is told to stop.
TEST_F(LecturePlaylist, AReadingToldToStopHandsInNothing)
{
    // Keeps the holder thread waiting: it takes the connection's lock, reports it through tenu,
    // then blocks on this mutex until the test unlocks it.
    std::mutex attente;
    std::unique_lock libere(attente);
    std::atomic<bool> tenu{false};
    std::thread detenteur([&] {
        std::lock_guard verrou(detail::Verrou());
        tenu = true;
        const std::lock_guard fin(attente);
    });
    // The reading may start once the lock is really held; otherwise the worker could read first.
    ASSERT_TRUE(test::Attendre([&] { return tenu.load(); }));
    bool recu = false;
    const bool lancee = lecture.Lire(ordre(false), [&](auto) { recu = true; });
    // The stop comes before the unlock, so the worker finds it as soon as it gets the connection.
    lecture.Abandonner();
    libere.unlock();
    detenteur.join();
    ASSERT_TRUE(lancee);
    ArreterThread(lecture.ThreadLecturePlaylist);
    // Runs whatever the ended worker may have queued, so that a callback delivered late would be
    // caught by the check below.
    QCoreApplication::processEvents();
    EXPECT_FALSE(recu);
    EXPECT_FALSE(lecture.ThreadLecturePlaylist.Occupe());
}

} // namespace
