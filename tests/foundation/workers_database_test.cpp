// Workers and the main thread share the one connection: a worker's
// synchronous calls and the main thread's transactions must never wait on
// each other, however they interleave.
#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/workers.h"
#include "support/database_fixture.h"
#include "support/environment.h"
#include "support/watchdog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace ondi;

namespace {

// Each round: a transaction of its own, then a synchronous call that writes
// on the main thread.
class TravailEcrivain final : public TThreadTravail
{
public:
    explicit TravailEcrivain(int tours)
        : m_tours(tours)
    {
    }
    std::atomic<int> appels{0};

protected:
    void Executer() override
    {
        for (int i = 0; i < m_tours && !Termine(); ++i) {
            {
                Transaction t;
                EcrireConfiguration(QStringLiteral("travail"), QString::number(i));
                EcrireConfiguration(QStringLiteral("travail bis"), QString::number(i));
                if (!t.valider())
                    throw ErreurBase(QStringLiteral("the worker's transaction was not committed"));
            }
            Synchroniser([this, i] {
                EcrireConfiguration(QStringLiteral("appel"), QString::number(i));
                ++appels;
            });
        }
    }

private:
    int m_tours;
};

} // namespace

TEST(TravailleursEtBase, SynchronousCallsAndMainThreadTransactionsNeverDeadlock)
{
    test::BaseTemporaire base;
    ASSERT_TRUE(base.ouvrir());
    test::ChienDeGarde chien(std::chrono::seconds(60));
    for (int essai = 0; essai < 20; ++essai) {
        EmplacementThread<TravailEcrivain> slot;
        TravailEcrivain *travail = DemarrerThread(slot, 50);
        ASSERT_NE(travail, nullptr);
        // The main thread keeps opening transactions and serving events.
        int tour = 0;
        while (slot.Occupe()) {
            {
                Transaction t;
                EcrireConfiguration(QStringLiteral("principal"), QString::number(tour++));
                ASSERT_TRUE(t.valider());
            }
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(travail->appels.load(), 50);
        EXPECT_FALSE(travail->Echoue()) << travail->Erreur().toStdString();
        ArreterThread(slot);
        // Stopping mid-way, outside any transaction of the main thread.
        DemarrerThread(slot, 1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(essai % 5));
        ArreterThread(slot);
        EXPECT_FALSE(slot);
        EXPECT_EQ(ConnexionBDD()->Tag, 0);
    }
    FermerBaseDonnees();
}
