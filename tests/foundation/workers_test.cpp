#include "foundation/workers.h"

#include "support/environment.h"
#include "support/watchdog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QStringList>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace ondi;

namespace {

using Horloge = std::chrono::steady_clock;

// A worker whose job is given by the test.
class TravailFonction final : public TThreadTravail
{
public:
    using Travail = std::function<void(TravailFonction &)>;
    explicit TravailFonction(Travail travail, std::atomic<bool> *detruit = nullptr)
        : m_travail(std::move(travail))
        , m_detruit(detruit)
    {
    }
    ~TravailFonction() override
    {
        if (m_detruit)
            *m_detruit = true;
    }

protected:
    void Executer() override { m_travail(*this); }

private:
    Travail m_travail;
    std::atomic<bool> *m_detruit;
};

void AttendreArret(TThreadTravail &travail)
{
    while (!travail.Termine())
        QThread::msleep(2);
}

qint64 MillisecondesDepuis(Horloge::time_point debut)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Horloge::now() - debut).count();
}

class Travailleurs : public ::testing::Test
{
    test::ChienDeGarde m_garde{std::chrono::seconds(10)};
};

TEST_F(Travailleurs, EtatsDUnEmplacement)
{
    EmplacementThread<TravailFonction> slot;
    for (bool attendre : {true, false}) {
        ArreterThread(slot, attendre);
        EXPECT_FALSE(slot);
        EXPECT_FALSE(slot.Occupe());
    }

    std::atomic<bool> detruit{false};
    TravailFonction *travail = DemarrerThread(
        slot, [](TravailFonction &t) { AttendreArret(t); }, &detruit);
    ASSERT_NE(travail, nullptr);
    EXPECT_EQ(slot.get(), travail);
    EXPECT_TRUE(slot.Occupe());

    // Ended but not released: the worker stays in the slot and is not busy.
    travail->Terminer();
    ASSERT_TRUE(travail->wait(5000));
    EXPECT_TRUE(slot);
    EXPECT_FALSE(slot.Occupe());
    EXPECT_FALSE(detruit);

    const auto debut = Horloge::now();
    ArreterThread(slot, true);
    EXPECT_LT(MillisecondesDepuis(debut), 1000) << "an ended worker is released without waiting";
    EXPECT_FALSE(slot);
    EXPECT_TRUE(detruit);
}

TEST_F(Travailleurs, UnEmplacementQuiDisparaitArreteSonTravail)
{
    std::atomic<bool> detruit{false};
    std::atomic<bool> arretVu{false};
    {
        EmplacementThread<TravailFonction> slot;
        DemarrerThread(
            slot,
            [&](TravailFonction &t) {
                AttendreArret(t);
                arretVu = true;
            },
            &detruit);
        ASSERT_TRUE(slot.Occupe());
    }
    EXPECT_TRUE(arretVu);
    EXPECT_TRUE(detruit);
}

struct Ouvrier
{
    int numero;
    std::atomic<bool> arretVu{false};
    Horloge::time_point debut{};
    Horloge::time_point fin{};
    std::atomic<bool> demarre{false};
};

// A new job of a kind starts only after the previous one has returned, also
// when the previous one ignores its flag for longer than the first second.
TEST_F(Travailleurs, UnNouveauTravailDemarreApresLaFinDuPrecedent)
{
    for (int retardFinMs : {100, 1300}) {
        SCOPED_TRACE(retardFinMs);
        EmplacementThread<TravailFonction> slot;
        Ouvrier ancien{1}, nouveau{2};
        auto travail = [retardFinMs](Ouvrier &o) {
            return [&o, retardFinMs](TravailFonction &t) {
                o.debut = Horloge::now();
                o.demarre = true;
                AttendreArret(t);
                o.arretVu = true;
                QThread::msleep(retardFinMs);
                o.fin = Horloge::now();
            };
        };
        std::atomic<bool> ancienDetruit{false};
        ASSERT_NE(DemarrerThread(slot, travail(ancien), &ancienDetruit), nullptr);
        ASSERT_TRUE(test::Attendre([&] { return ancien.demarre.load(); }, 5000));

        TravailFonction *second = DemarrerThread(slot, travail(nouveau));
        ASSERT_NE(second, nullptr);
        EXPECT_TRUE(ancien.arretVu);
        EXPECT_TRUE(ancienDetruit);
        ASSERT_TRUE(test::Attendre([&] { return nouveau.demarre.load(); }, 5000));
        EXPECT_GE(nouveau.debut, ancien.fin);
        EXPECT_FALSE(nouveau.arretVu);
        ArreterThread(slot);
        EXPECT_TRUE(nouveau.arretVu);
    }
}

TEST_F(Travailleurs, UnCreateurQuiEchoueLaisseLEmplacementVide)
{
    struct TravailQuiRefuse final : TThreadTravail
    {
        explicit TravailQuiRefuse(bool refuser)
        {
            if (refuser)
                throw std::runtime_error("réglage invalide");
        }
        void Executer() override { AttendreArret(*this); }
    };
    EmplacementThread<TravailQuiRefuse> slot;
    TravailQuiRefuse *premier = DemarrerThread(slot, false);
    ASSERT_NE(premier, nullptr);
    EXPECT_EQ(DemarrerThread(slot, true), nullptr);
    EXPECT_FALSE(slot) << "the previous worker is stopped, the failed one not stored";
}

// The worker's last synchronous call, made just before or just after the stop
// request, must complete on the main thread while the worker is still in its
// slot, and the stop must not wait out its first second for it.
TEST_F(Travailleurs, LAppelSynchroneFinalEstServiPendantLArret)
{
    struct Cas
    {
        const char *nom;
        bool appelAvantArret; // already waiting in the call when the stop comes
        bool attendre;
    };
    const Cas cas[] = {
        {"appel en attente, Attendre", true, true},
        {"appel en attente, sans Attendre", true, false},
        {"appel après le drapeau, Attendre", false, true},
        {"appel après le drapeau, sans Attendre", false, false},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        EmplacementThread<TravailFonction> slot;
        std::atomic<bool> entre{false};
        std::atomic<bool> servi{false};
        bool surPrincipal = false;
        bool encoreDansLEmplacement = false;
        std::atomic<bool> finJob{false};
        DemarrerThread(slot, [&](TravailFonction &t) {
            if (!c.appelAvantArret)
                AttendreArret(t);
            entre = true;
            Synchroniser([&] {
                surPrincipal = QThread::currentThread() == QCoreApplication::instance()->thread();
                encoreDansLEmplacement = slot.get() == &t;
                servi = true;
            });
            finJob = true;
        });
        if (c.appelAvantArret) {
            ASSERT_TRUE(test::Attendre([&] { return entre.load(); }, 5000));
            QThread::msleep(20);
            EXPECT_FALSE(servi) << "no event loop ran: nothing may have served the call yet";
        }
        const auto debut = Horloge::now();
        ArreterThread(slot, c.attendre);
        EXPECT_LT(MillisecondesDepuis(debut), 3000);
        EXPECT_TRUE(servi);
        EXPECT_TRUE(surPrincipal);
        EXPECT_TRUE(encoreDansLEmplacement);
        EXPECT_TRUE(finJob);
        EXPECT_FALSE(slot);
    }
}

// A call served during a stop may itself stop workers, including the very one
// being stopped: the outer stop must then leave the already freed worker alone.
TEST_F(Travailleurs, UnAppelServiPendantLArretPeutArreterDesTravaux)
{
    EmplacementThread<TravailFonction> slotA, slotB;
    std::atomic<bool> aDetruit{false};
    DemarrerThread(
        slotA,
        [](TravailFonction &t) {
            AttendreArret(t);
            QThread::msleep(50);
        },
        &aDetruit);
    TravailFonction *a = slotA.get();
    DemarrerThread(slotB, [&](TravailFonction &) {
        while (!a->Termine())
            QThread::msleep(1);
        Synchroniser([&] { ArreterThread(slotA); });
    });
    ArreterThread(slotA);
    EXPECT_FALSE(slotA);
    EXPECT_TRUE(aDetruit);
    ArreterThread(slotB);
    EXPECT_FALSE(slotB);
}

QStringList g_journal;

void NoterJournal(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_journal.append(message);
}

// A worker stuck where its flag cannot reach it (here: waiting for the test)
// does not hold the main thread: it is abandoned after the bound, the log
// says so, the slot takes a new job, and once it wakes up its synchronous
// call is refused instead of run, and it is freed.
TEST_F(Travailleurs, UnTravailQuiNeSArretePasEstAbandonne)
{
    std::mutex mutex;
    std::condition_variable reveil;
    bool liberer = false;
    std::atomic<bool> appelServi{false};
    std::atomic<bool> appelRefuse{false};
    std::atomic<bool> detruit{false};
    EmplacementThread<TravailFonction> slot;
    DemarrerThread(
        slot,
        [&](TravailFonction &) {
            {
                std::unique_lock verrou(mutex);
                reveil.wait(verrou, [&] { return liberer; });
            }
            try {
                Synchroniser([&] { appelServi = true; });
            } catch (const std::runtime_error &) {
                appelRefuse = true;
            }
        },
        &detruit);

    g_journal.clear();
    const QtMessageHandler avant = qInstallMessageHandler(NoterJournal);
    ArreterThread(slot, true); // the fixture's watchdog bounds this wait
    qInstallMessageHandler(avant);
    EXPECT_FALSE(slot);
    ASSERT_EQ(g_journal.size(), 1);
    EXPECT_TRUE(g_journal[0].contains(QStringLiteral("TravailFonction"))) << g_journal[0].toStdString();
    EXPECT_TRUE(g_journal[0].contains(QStringLiteral("abandoned"))) << g_journal[0].toStdString();

    std::atomic<bool> suivant{false};
    ASSERT_NE(DemarrerThread(slot, [&](TravailFonction &) { suivant = true; }), nullptr);
    ASSERT_TRUE(test::Attendre([&] { return suivant.load(); }, 5000));
    ArreterThread(slot);

    {
        std::lock_guard verrou(mutex);
        liberer = true;
    }
    reveil.notify_all();
    ASSERT_TRUE(test::Attendre(
        [&] {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return detruit.load();
        },
        5000));
    EXPECT_TRUE(appelRefuse);
    EXPECT_FALSE(appelServi);
}

TEST_F(Travailleurs, SynchroniserParLaBoucleDEvenements)
{
    // From the main thread: at once, on the caller's stack.
    bool direct = false;
    Synchroniser([&] { direct = true; });
    EXPECT_TRUE(direct);

    EmplacementThread<TravailFonction> slot;
    std::vector<int> ordre; // touched on the main thread only
    std::atomic<int> appelsFaits{0};
    DemarrerThread(slot, [&](TravailFonction &) {
        for (int i = 0; i < 20; ++i) {
            Synchroniser([&, i] { ordre.push_back(i); });
            ++appelsFaits;
        }
    });
    ASSERT_TRUE(test::Attendre(
        [&] {
            QCoreApplication::processEvents();
            return appelsFaits == 20;
        },
        5000));
    std::vector<int> attendu(20);
    for (int i = 0; i < 20; ++i)
        attendu[i] = i;
    EXPECT_EQ(ordre, attendu);
    ArreterThread(slot);
}

TEST_F(Travailleurs, LesErreursDuTravailSontConsignees)
{
    struct Cas
    {
        const char *nom;
        TravailFonction::Travail travail;
        QString erreur; // "*": any non-empty message
    };
    const Cas cas[] = {
        {"aucune", [](TravailFonction &) {}, QString()},
        {"std::exception", [](TravailFonction &) { throw std::runtime_error("délai dépassé"); }, "délai dépassé"},
        {"message vide", [](TravailFonction &) { throw std::runtime_error(""); }, "*"},
        {"autre type", [](TravailFonction &) { throw 42; }, "*"},
        {"dans l'appel synchrone",
         [](TravailFonction &) { Synchroniser([] { throw std::logic_error("liste absente"); }); }, "liste absente"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        EmplacementThread<TravailFonction> slot;
        TravailFonction *travail = DemarrerThread(slot, c.travail);
        ASSERT_NE(travail, nullptr);
        ASSERT_TRUE(test::Attendre(
            [&] {
                QCoreApplication::processEvents();
                return travail->isFinished();
            },
            5000));
        if (c.erreur == "*")
            EXPECT_TRUE(travail->Echoue()) << travail->Erreur().toStdString();
        else
            EXPECT_EQ(travail->Erreur(), c.erreur);
        ArreterThread(slot);
    }
}

// A peer that completes the TCP handshake (the kernel does it for a listening
// socket) and then never says a word.
class PairMuet final
{
public:
    PairMuet()
    {
        m_ecoute = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in adresse{};
        adresse.sin_family = AF_INET;
        adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t taille = sizeof adresse;
        if (m_ecoute >= 0 && ::bind(m_ecoute, reinterpret_cast<sockaddr *>(&adresse), taille) == 0
            && ::listen(m_ecoute, 4) == 0
            && ::getsockname(m_ecoute, reinterpret_cast<sockaddr *>(&adresse), &taille) == 0)
            m_port = ntohs(adresse.sin_port);
    }
    ~PairMuet()
    {
        if (m_client >= 0)
            ::close(m_client);
        if (m_ecoute >= 0)
            ::close(m_ecoute);
    }
    int port() const { return m_port; }
    // True once a client has connected and its request has arrived.
    bool AttendreRequete(int delaiMs)
    {
        pollfd p{m_ecoute, POLLIN, 0};
        if (::poll(&p, 1, delaiMs) != 1)
            return false;
        m_client = ::accept4(m_ecoute, nullptr, nullptr, SOCK_CLOEXEC);
        pollfd q{m_client, POLLIN, 0};
        return m_client >= 0 && ::poll(&q, 1, delaiMs) == 1;
    }

private:
    int m_ecoute = -1;
    int m_client = -1;
    int m_port = 0;
};

TEST_F(Travailleurs, UnTransfertCurlBloqueSArreteApresLaDemande)
{
    struct Cas
    {
        const char *nom;
        bool multi; // ExecuterCurl, else curl_easy_perform with the callback
        int limiteMs;
    };
    // The transfer's own time-out is 60 s: a stop must come long before.
    // The stop request wakes ExecuterCurl (within a second here); plain
    // libcurl runs the progress callback about once a second while the peer
    // is silent.
    const Cas cas[] = {
        {"ExecuterCurl", true, 1000},
        {"curl_easy_perform + ConfigurerArretCurl", false, 5000},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        PairMuet pair;
        ASSERT_NE(pair.port(), 0);
        EmplacementThread<TravailFonction> slot;
        std::atomic<int> code{-1};
        const QByteArray url = "http://127.0.0.1:" + QByteArray::number(pair.port()) + "/titre.php";
        DemarrerThread(slot, [&](TravailFonction &) {
            CURL *curl = curl_easy_init();
            curl_easy_setopt(curl, CURLOPT_URL, url.constData());
            curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
            if (c.multi) {
                code = ExecuterCurl(curl);
            } else {
                ConfigurerArretCurl(curl);
                code = curl_easy_perform(curl);
            }
            curl_easy_cleanup(curl);
        });
        ASSERT_TRUE(pair.AttendreRequete(5000));
        // Past libcurl's first callbacks, into the silent wait.
        QThread::msleep(300);
        const auto debut = Horloge::now();
        ArreterThread(slot);
        const qint64 duree = MillisecondesDepuis(debut);
        EXPECT_LT(duree, c.limiteMs);
        EXPECT_EQ(code, CURLE_ABORTED_BY_CALLBACK);
        EXPECT_FALSE(slot);
    }
}

TEST_F(Travailleurs, UnTransfertMuetDortJusquALaDemandeDArret)
{
    // Two seconds of silence under a 60 s time-out: the transfer has no
    // reason to wake but the stop request (a poll every 100 ms would make
    // about twenty wake-ups).
    PairMuet pair;
    ASSERT_NE(pair.port(), 0);
    EmplacementThread<TravailFonction> slot;
    std::atomic<int> code{-1};
    std::atomic<quint64> reveils{0};
    const QByteArray url = "http://127.0.0.1:" + QByteArray::number(pair.port()) + "/titre.php";
    DemarrerThread(slot, [&](TravailFonction &) {
        CURL *curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
        const quint64 avant = ReveilsExecuterCurl();
        code = ExecuterCurl(curl);
        reveils = ReveilsExecuterCurl() - avant;
        curl_easy_cleanup(curl);
    });
    ASSERT_TRUE(pair.AttendreRequete(5000));
    QThread::msleep(2000);
    slot->Terminer();
    EXPECT_TRUE(slot->wait(QDeadlineTimer(20000))) << "the stop must end the transfer, not its time-out";
    ArreterThread(slot);
    EXPECT_EQ(code, CURLE_ABORTED_BY_CALLBACK);
    EXPECT_LE(reveils, 6u) << "connection, request and the stop only";
}

TEST_F(Travailleurs, ExecuterCurlRendLeResultatDuTransfert)
{
    // Nobody listens on the port of a socket just closed: the transfer fails
    // at once with libcurl's own code, as curl_easy_perform would report it.
    int port = 0;
    {
        PairMuet pair;
        port = pair.port();
    }
    ASSERT_NE(port, 0);
    CURL *curl = curl_easy_init();
    const QByteArray url = "http://127.0.0.1:" + QByteArray::number(port) + "/";
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    EXPECT_EQ(ExecuterCurl(curl), CURLE_COULDNT_CONNECT);
    EXPECT_EQ(ExecuterCurl(curl), CURLE_COULDNT_CONNECT) << "the handle is reusable";
    curl_easy_cleanup(curl);
}

} // namespace
