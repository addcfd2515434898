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
#include <functional>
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

// A door the test opens: a worker waits behind it, whatever its flag says
// (a record waiting for a database another program holds).
class Porte final
{
public:
    void Attendre()
    {
        std::unique_lock verrou(m_mutex);
        m_reveil.wait(verrou, [this] { return m_ouverte; });
    }
    void Ouvrir()
    {
        {
            std::lock_guard verrou(m_mutex);
            m_ouverte = true;
        }
        m_reveil.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_reveil;
    bool m_ouverte = false;
};

// Runs the event loop until the condition holds: the slot starts a waiting
// job from there.
bool AttendreAvecEvenements(const std::function<bool()> &condition, int delaiMs = 5000)
{
    return test::Attendre(
        [&] {
            QCoreApplication::processEvents();
            return condition();
        },
        delaiMs);
}

QStringList g_journal;

void NoterJournal(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_journal.append(message);
}

// A new job of a kind neither waits for the previous one nor runs beside it:
// DemarrerThread() returns at once, the previous worker gets its flag, and
// the new one starts once the previous thread has ended, however long after
// (past the bound of ArreterThread() too), with the previous worker's last
// synchronous call served first. A newer job replaces one still waiting.
TEST_F(Travailleurs, UnNouveauTravailAttendLaFinDuPrecedentSansBloquer)
{
    EmplacementThread<TravailFonction> slot;
    Porte porte;
    std::mutex mutexOrdre;
    QStringList ordre; // guarded by mutexOrdre
    const auto noter = [&](const QString &evenement) {
        std::lock_guard verrou(mutexOrdre);
        ordre << evenement;
    };
    std::atomic<bool> ancienDemarre{false};
    std::atomic<bool> ancienArretVu{false};
    std::atomic<bool> ancienDetruit{false};
    ASSERT_NE(DemarrerThread(
                  slot,
                  [&](TravailFonction &t) {
                      ancienDemarre = true;
                      porte.Attendre();
                      ancienArretVu = t.Termine();
                      Synchroniser([&] { noter("appel final de l'ancien"); });
                  },
                  &ancienDetruit),
              nullptr);
    ASSERT_TRUE(test::Attendre([&] { return ancienDemarre.load(); }, 5000));

    g_journal.clear();
    const QtMessageHandler avant = qInstallMessageHandler(NoterJournal);
    std::atomic<bool> remplaceDemarre{false};
    std::atomic<bool> remplaceDetruit{false};
    TravailFonction *remplace = DemarrerThread(
        slot, [&](TravailFonction &) { remplaceDemarre = true; }, &remplaceDetruit);
    ASSERT_NE(remplace, nullptr) << "the previous worker still running does not refuse the new job";
    EXPECT_EQ(slot.get(), remplace);
    EXPECT_TRUE(slot.Occupe()) << "a job waiting for its start counts as busy";
    // Returned while the previous worker is still behind its door.
    EXPECT_FALSE(ancienDetruit);

    std::atomic<bool> nouveauDemarre{false};
    std::atomic<bool> nouveauArretVu{true};
    TravailFonction *nouveau = DemarrerThread(slot, [&](TravailFonction &t) {
        noter("début du nouveau");
        nouveauArretVu = t.Termine();
        nouveauDemarre = true;
    });
    ASSERT_NE(nouveau, nullptr);
    EXPECT_EQ(slot.get(), nouveau);
    EXPECT_TRUE(remplaceDetruit) << "a job replaced before its start is dropped";

    // Longer than ArreterThread() would give it: nothing is abandoned and
    // nothing starts beside the previous worker.
    QElapsedTimer chrono;
    chrono.start();
    while (chrono.elapsed() < kDelaiAbandonMs + 500) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    EXPECT_FALSE(nouveauDemarre);
    EXPECT_FALSE(ancienDetruit);
    EXPECT_TRUE(slot.Occupe());

    porte.Ouvrir();
    ASSERT_TRUE(AttendreAvecEvenements([&] { return nouveauDemarre.load(); }));
    qInstallMessageHandler(avant);
    EXPECT_TRUE(g_journal.filter(QStringLiteral("abandoned")).isEmpty()) << g_journal.join('\n').toStdString();
    EXPECT_TRUE(ancienArretVu) << "the previous worker was told to stop";
    EXPECT_TRUE(ancienDetruit);
    EXPECT_FALSE(remplaceDemarre);
    EXPECT_FALSE(nouveauArretVu);
    {
        std::lock_guard verrou(mutexOrdre);
        EXPECT_EQ(ordre, (QStringList{"appel final de l'ancien", "début du nouveau"}));
    }
    ArreterThread(slot);
    EXPECT_FALSE(slot);
}

// A job still waiting in its slot for the previous worker to end was
// accepted: a stop request reaches it from its first step (the transfers
// included), and a stop of the slot runs it after the previous worker,
// flagged, so that its last synchronous call is served before the stop
// returns.
TEST_F(Travailleurs, UnTravailEnAttenteDeDemarrageRecoitLArret)
{
    enum class Action { Terminer, ArreterThread };
    for (Action action : {Action::Terminer, Action::ArreterThread}) {
        SCOPED_TRACE(action == Action::Terminer ? "Terminer()" : "ArreterThread()");
        EmplacementThread<TravailFonction> slot;
        Porte porte;
        std::atomic<bool> ancienDemarre{false};
        DemarrerThread(slot, [&](TravailFonction &) {
            ancienDemarre = true;
            porte.Attendre();
        });
        ASSERT_TRUE(test::Attendre([&] { return ancienDemarre.load(); }, 5000));
        std::atomic<bool> arretVu{false};
        std::atomic<bool> arretDuThread{false};
        bool livre = false; // main thread only
        TravailFonction *enAttente = DemarrerThread(slot, [&](TravailFonction &t) {
            arretVu = t.Termine();
            arretDuThread = QThread::currentThread()->isInterruptionRequested();
            Synchroniser([&] { livre = true; });
        });
        ASSERT_NE(enAttente, nullptr);
        if (action == Action::Terminer) {
            enAttente->Terminer();
            porte.Ouvrir();
            ASSERT_TRUE(AttendreAvecEvenements([&] { return livre; }));
        } else {
            // The previous worker ends within the stop's first second.
            std::thread ouvrir([&] {
                QThread::msleep(100);
                porte.Ouvrir();
            });
            ArreterThread(slot);
            ouvrir.join();
            EXPECT_TRUE(livre);
            EXPECT_FALSE(slot);
        }
        EXPECT_TRUE(arretVu);
        EXPECT_TRUE(arretDuThread) << "ExecuterCurl() reads the thread's own flag";
        ArreterThread(slot);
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

// A worker stuck where its flag cannot reach it (here: waiting for the test)
// does not hold the main thread at a stop (the end of the run, an owner going
// away): it is abandoned after the bound and the log says so. Its slot reads
// as empty, but a new job of its kind waits for its end; once it wakes up its
// synchronous call is refused instead of run, it is freed, and the new job
// starts.
TEST_F(Travailleurs, UnTravailQuiNeSArretePasEstAbandonne)
{
    Porte porte;
    std::atomic<bool> appelServi{false};
    std::atomic<bool> appelRefuse{false};
    std::atomic<bool> finAbandonne{false};
    std::atomic<bool> detruit{false};
    EmplacementThread<TravailFonction> slot;
    DemarrerThread(
        slot,
        [&](TravailFonction &) {
            porte.Attendre();
            try {
                Synchroniser([&] { appelServi = true; });
            } catch (const std::runtime_error &) {
                appelRefuse = true;
            }
            finAbandonne = true;
        },
        &detruit);

    g_journal.clear();
    const QtMessageHandler avant = qInstallMessageHandler(NoterJournal);
    ArreterThread(slot, true); // the fixture's watchdog bounds this wait
    qInstallMessageHandler(avant);
    EXPECT_FALSE(slot);
    EXPECT_FALSE(slot.Occupe());
    ASSERT_EQ(g_journal.size(), 1);
    EXPECT_TRUE(g_journal[0].contains(QStringLiteral("TravailFonction"))) << g_journal[0].toStdString();
    EXPECT_TRUE(g_journal[0].contains(QStringLiteral("abandoned"))) << g_journal[0].toStdString();
    // Given its time once: a second stop does not wait for it again.
    QElapsedTimer chrono;
    chrono.start();
    ArreterThread(slot, true);
    EXPECT_LT(chrono.elapsed(), 1000);

    std::atomic<bool> suivant{false};
    std::atomic<bool> suivantApres{false};
    ASSERT_NE(DemarrerThread(slot,
                             [&](TravailFonction &) {
                                 suivantApres = finAbandonne.load();
                                 suivant = true;
                             }),
              nullptr);
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    EXPECT_FALSE(suivant) << "no job of the kind starts beside the abandoned worker";

    porte.Ouvrir();
    ASSERT_TRUE(AttendreAvecEvenements([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return detruit.load() && suivant.load();
    }));
    EXPECT_TRUE(suivantApres);
    EXPECT_TRUE(appelRefuse);
    EXPECT_FALSE(appelServi);
    ArreterThread(slot);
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

// An FTP peer for one client and one file, on 127.0.0.1. It answers the
// first "REST 0" together with the reply to the EPSV that will follow it, so
// that libcurl, when it sends EPSV on that connection, finds the reply
// already there and reads it in the same pass.
class PairFtpEnAvance final
{
public:
    explicit PairFtpEnAvance(QByteArray fichier)
        : m_fichier(std::move(fichier))
    {
        m_controle = Ecouter(m_port);
        m_donnees = Ecouter(m_portDonnees);
        if (m_controle >= 0 && m_donnees >= 0)
            m_thread = std::thread([this] { Servir(); });
        else
            m_port = 0;
    }
    ~PairFtpEnAvance()
    {
        m_fin = true;
        if (m_thread.joinable())
            m_thread.join();
        for (const int s : {m_controle, m_donnees})
            if (s >= 0)
                ::close(s);
    }
    int port() const { return m_port; }

private:
    static int Ecouter(int &port)
    {
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in adresse{};
        adresse.sin_family = AF_INET;
        adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t taille = sizeof adresse;
        if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr *>(&adresse), taille) == 0 && ::listen(s, 4) == 0
            && ::getsockname(s, reinterpret_cast<sockaddr *>(&adresse), &taille) == 0) {
            port = ntohs(adresse.sin_port);
            return s;
        }
        if (s >= 0)
            ::close(s);
        return -1;
    }

    // Whether s became readable before the peer was told to end.
    bool Pret(int s) const
    {
        while (!m_fin) {
            pollfd p{s, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0)
                return true;
        }
        return false;
    }

    static bool Envoyer(int s, const QByteArray &octets)
    {
        return ::send(s, octets.constData(), size_t(octets.size()), MSG_NOSIGNAL) == octets.size();
    }

    void Servir()
    {
        if (!Pret(m_controle))
            return;
        const int client = ::accept4(m_controle, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        const QByteArray passif = "229 Entering Extended Passive Mode (|||" + QByteArray::number(m_portDonnees) + "|)\r\n";
        bool passifEnvoye = false;
        QByteArray recu;
        bool fini = !Envoyer(client, "220 ready\r\n");
        while (!fini && Pret(client)) {
            char tampon[512];
            const ssize_t n = ::recv(client, tampon, sizeof tampon, 0);
            if (n <= 0)
                break;
            recu.append(tampon, qsizetype(n));
            for (qsizetype fin = recu.indexOf("\r\n"); !fini && fin >= 0; fin = recu.indexOf("\r\n")) {
                const QByteArray ligne = recu.left(fin);
                recu.remove(0, fin + 2);
                const QByteArray verbe = ligne.split(' ').value(0).toUpper();
                QByteArray reponse;
                if (verbe == "USER")
                    reponse = "331 password\r\n";
                else if (verbe == "PASS")
                    reponse = "230 logged in\r\n";
                else if (verbe == "PWD")
                    reponse = "257 \"/\"\r\n";
                else if (verbe == "TYPE")
                    reponse = "200 type set\r\n";
                else if (verbe == "SIZE")
                    reponse = "213 " + QByteArray::number(m_fichier.size()) + "\r\n";
                else if (ligne == "REST 0" && !passifEnvoye) {
                    reponse = "350 restarting\r\n" + passif;
                    passifEnvoye = true;
                } else if (verbe == "REST")
                    reponse = "350 restarting\r\n";
                else if (verbe == "EPSV") {
                    if (!passifEnvoye)
                        reponse = passif;
                    passifEnvoye = false;
                } else if (verbe == "RETR") {
                    int donnees = -1;
                    if (Pret(m_donnees))
                        donnees = ::accept4(m_donnees, nullptr, nullptr, SOCK_CLOEXEC);
                    fini = donnees < 0 || !Envoyer(client, "150 sending\r\n") || !Envoyer(donnees, m_fichier);
                    if (donnees >= 0)
                        ::close(donnees);
                    reponse = "226 done\r\n";
                } else if (verbe == "QUIT") {
                    reponse = "221 bye\r\n";
                    fini = true;
                } else
                    reponse = "502 not here\r\n";
                fini = !Envoyer(client, reponse) || fini;
            }
        }
        ::close(client);
    }

    const QByteArray m_fichier;
    int m_controle = -1;
    int m_donnees = -1;
    int m_port = 0;
    int m_portDonnees = 0;
    std::atomic<bool> m_fin = false;
    std::thread m_thread;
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

// libcurl reads the reply to EPSV in the same pass as it sends the command:
// it then offers no socket to wait on while it opens the data connection.
// The transfer goes on all the same, rather than sleeping until its
// connection time-out and failing on it.
TEST_F(Travailleurs, UnTransfertFtpDontLaReponsePassiveEstDejaArriveeAboutit)
{
    const QByteArray fichier(3000, 'k');
    PairFtpEnAvance pair(fichier);
    ASSERT_NE(pair.port(), 0);
    CURL *curl = curl_easy_init();
    ASSERT_NE(curl, nullptr);
    QByteArray recu;
    const QByteArray url = "ftp://127.0.0.1:" + QByteArray::number(pair.port()) + "/f.bin";
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_USERNAME, "u");
    curl_easy_setopt(curl, CURLOPT_PASSWORD, "p");
    // Room for a loaded machine, well within the watchdog.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 4000L);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &recu);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char *donnees, size_t, size_t taille, void *destination) {
        static_cast<QByteArray *>(destination)->append(donnees, qsizetype(taille));
        return taille;
    });
    // As the downloads do: the size first, then the file on the same
    // connection, whose EPSV follows "REST 0".
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    EXPECT_EQ(ExecuterCurl(curl), CURLE_OK);
    recu.clear();
    curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
    EXPECT_EQ(ExecuterCurl(curl), CURLE_OK);
    EXPECT_EQ(recu, fichier);
    curl_easy_cleanup(curl);
}

} // namespace
