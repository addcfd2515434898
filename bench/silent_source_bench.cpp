// What a title source that accepts the connection and never answers costs:
// the process CPU time per second of wall time. First the transfer alone,
// beside a bare idle process: one read held for the whole run (the cost of
// waiting), and reads with a title source's 5 s time-out one after the other
// (each new read adds its connection). Then the whole run of the program
// without its window (its clocks, cycle and workers), idle with no title
// source, and with its default title source a remote file on the silent
// peer. A hung peer must cost no more than an idle program: within 1.5 times.
//
//     ondi_bench_silent_source [seconds per run, 10 by default]
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/http.h"
#include "foundation/platform/program.h"
#include "foundation/workers.h"
#include "shell/data_folder.h"
#include "shell/program_core.h"

#include <atomic>
#include <cstdio>
#include <functional>

#include <curl/curl.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

using namespace ondi;

namespace {

constexpr int kDelaiLectureMs = 5000; // a title source's read time-out

double SecondesCpu()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// Accepts every connection, reads what comes and never sends a byte; a
// connection stays open until the client leaves.
class PairMuet final
{
public:
    PairMuet()
    {
        QObject::connect(&m_serveur, &QTcpServer::newConnection, &m_serveur, [this] {
            while (QTcpSocket *client = m_serveur.nextPendingConnection()) {
                QObject::connect(client, &QTcpSocket::readyRead, client, [client] { client->readAll(); });
                QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            }
        });
        m_serveur.listen(QHostAddress::LocalHost, 0);
    }
    bool ecoute() const { return m_serveur.isListening(); }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/titre.txt").arg(m_serveur.serverPort()); }

private:
    QTcpServer m_serveur;
};

class TravailLectureMuette final : public TThreadTravail
{
public:
    TravailLectureMuette(QString url, int delaiMs)
        : m_url(std::move(url))
        , m_delaiMs(delaiMs)
    {
    }
    std::atomic<int> lectures = 0;

protected:
    void Executer() override
    {
        while (!Termine()) {
            TIDHttp http;
            http.ReadTimeout = m_delaiMs;
            http.ConnectTimeout = m_delaiMs;
            try {
                http.Get(m_url);
            } catch (const ErreurHttp &) {
            }
            ++lectures;
        }
    }

private:
    QString m_url;
    int m_delaiMs;
};

struct Mesure
{
    double cpu = 0; // s
    double mur = 0; // s
    double millisecondesParSeconde() const { return mur > 0 ? 1000 * cpu / mur : 0; }
};

void TournerBoucle(int millisecondes)
{
    QTimer::singleShot(millisecondes, Qt::PreciseTimer, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
}

// The process's CPU time over that many seconds of its event loop, once
// whatever `debut` starts has run for a second (its thread started and its
// first connection made).
Mesure Mesurer(int secondes, const std::function<void()> &debut)
{
    debut();
    TournerBoucle(1000);
    Mesure m;
    const double cpu = SecondesCpu();
    QElapsedTimer mur;
    mur.start();
    TournerBoucle(secondes * 1000);
    m.cpu = SecondesCpu() - cpu;
    m.mur = double(mur.nsecsElapsed()) / 1e9;
    return m;
}

// A whole run of the program without its window, on a private data folder,
// with its default title source a remote file at lien (none when empty),
// read every second as the program does.
Mesure MesurerProgramme(int secondes, const QString &lien)
{
    QTemporaryDir dossier;
    // A first run creates its menu and session entries and the file-type
    // association: in the private folder, never in the user's own.
    for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"})
        qputenv(variable, QFile::encodeName(dossier.path()));
    DefinirDossierDonnees(dossier.path());
    DefinirCheminBDD(dossier.path() + u'/' + NomExecutable() + QStringLiteral(".db"));
    if (!OuvrirBaseDonnees()) {
        std::fprintf(stderr, "cannot create the database\n");
        return {};
    }
    if (!lien.isEmpty())
        Executer(QStringLiteral("INSERT INTO titrage_sources (nom, defaut, type, lien, montage, offset, tag, duree) "
                                "VALUES ('Silencieux', -1, '1', ?, '/', 0, '', 1)"),
                 {lien});
    FermerBaseDonnees();
    TProgramme programme;
    if (programme.Demarrer() != TResultatDemarrage::Demarre) {
        std::fprintf(stderr, "the run did not start\n");
        return {};
    }
    programme.Lancer(MaintenantUnixLocale());
    const Mesure m = Mesurer(secondes, [] {});
    programme.Arreter();
    return m;
}

void Afficher(const char *nom, const Mesure &m)
{
    std::printf("%-22s %8.2f ms CPU in %5.1f s: %6.3f ms/s (%.3f %% of a core)\n", nom, m.cpu * 1000, m.mur,
                m.millisecondesParSeconde(), m.millisecondesParSeconde() / 10);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int secondes = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 10;

    // As the program does once at its start: not part of any read.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    InitialiserSQLite();
    PairMuet pair;
    if (!pair.ecoute()) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 1;
    }

    const Mesure repos = Mesurer(secondes, [] {});
    Afficher("idle", repos);

    struct Cas
    {
        const char *nom;
        int delaiMs;
    };
    const Cas cas[] = {
        {"silent, one read", (secondes + 60) * 1000},
        {"silent, 5 s reads", kDelaiLectureMs},
    };
    for (const Cas &c : cas) {
        EmplacementThread<TravailLectureMuette> slot;
        const Mesure muet = Mesurer(secondes, [&] {
            if (!DemarrerThread(slot, pair.url(), c.delaiMs))
                std::fprintf(stderr, "cannot start the worker\n");
        });
        const int lectures = slot ? slot->lectures.load() : 0;
        QElapsedTimer arret;
        arret.start();
        ArreterThread(slot, true);
        Afficher(c.nom, muet);
        std::printf("%-22s %.2f times a bare idle process; %d reads timed out; the stop took %lld ms\n", "",
                    repos.cpu > 0 ? muet.millisecondesParSeconde() / repos.millisecondesParSeconde() : 0.0, lectures,
                    qint64(arret.elapsed()));
    }

    const Mesure programme = MesurerProgramme(secondes, {});
    Afficher("program, idle", programme);
    const Mesure programmeMuet = MesurerProgramme(secondes, pair.url());
    Afficher("program, silent source", programmeMuet);
    std::printf("%-22s %.2f times idle (target: at most 1.5)\n", "",
                programme.cpu > 0 ? programmeMuet.millisecondesParSeconde() / programme.millisecondesParSeconde()
                                  : 0.0);
    return 0;
}
