// How fast the downloads engine fetches a large file from a loopback HTTP
// server, beside the curl tool fetching the same file (target: within 1.5
// times its time), and how close a 1 MB/s rate limit keeps the rate (target:
// within 10%).
//
//     ondi_bench_downloads [MB of the large file, 200 by default] [seconds of the limited run, 8 by default]
#include "media/downloads.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace ondi;

namespace {

// Serves a body of taille bytes to every GET, one connection at a time,
// until the process ends.
class ServeurFichier final
{
public:
    explicit ServeurFichier(qint64 taille)
        : m_taille(taille)
    {
        m_ecoute = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in adresse{};
        adresse.sin_family = AF_INET;
        adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t longueur = sizeof adresse;
        ::bind(m_ecoute, reinterpret_cast<sockaddr *>(&adresse), sizeof adresse);
        ::listen(m_ecoute, 8);
        ::getsockname(m_ecoute, reinterpret_cast<sockaddr *>(&adresse), &longueur);
        m_port = ntohs(adresse.sin_port);
        std::thread([this] { servir(); }).detach();
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/gros.bin").arg(m_port); }

private:
    void servir()
    {
        const QByteArray morceau(1 << 20, 'x');
        for (;;) {
            const int fd = ::accept(m_ecoute, nullptr, nullptr);
            if (fd < 0)
                continue;
            QByteArray requete;
            char tampon[4096];
            while (!requete.contains("\r\n\r\n")) {
                const ssize_t n = ::recv(fd, tampon, sizeof tampon, 0);
                if (n <= 0)
                    break;
                requete.append(tampon, n);
            }
            const QByteArray tete = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(m_taille)
                + "\r\nConnection: close\r\n\r\n";
            bool ok = ::send(fd, tete.constData(), size_t(tete.size()), MSG_NOSIGNAL) == tete.size();
            if (!requete.startsWith("HEAD"))
                for (qint64 reste = m_taille; ok && reste > 0; reste -= morceau.size()) {
                    const qint64 n = std::min<qint64>(reste, morceau.size());
                    for (qint64 envoye = 0; ok && envoye < n;) {
                        const ssize_t e = ::send(fd, morceau.constData() + envoye, size_t(n - envoye), MSG_NOSIGNAL);
                        ok = e > 0;
                        envoye += std::max<ssize_t>(e, 0);
                    }
                }
            ::shutdown(fd, SHUT_WR);
            ::close(fd);
        }
    }

    qint64 m_taille;
    int m_ecoute = -1;
    quint16 m_port = 0;
};

// One run of the engine to its end; the seconds it took, negative on failure.
double Telecharger(const QString &url, const QString &cible, int debit)
{
    TIndyDownloads moteur;
    bool fini = false;
    bool reussi = false;
    QObject::connect(&moteur, &TIndyDownloads::OnSucceeded, [&] { fini = reussi = true; });
    QObject::connect(&moteur, &TIndyDownloads::OnFailed, [&] { fini = true; });
    TIndyDownloadableFile *e = moteur.Ajouter(std::make_unique<TIndyDownloadableFile>(
        moteur, url, QString(), QString(), cible, -1, debit, 1, 0, 5000, true, true));
    QElapsedTimer chrono;
    chrono.start();
    e->Demarrer();
    while (!fini)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double secondes = double(chrono.nsecsElapsed()) / 1e9;
    return reussi ? secondes : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const qint64 megaOctets = argc > 1 ? QByteArray(argv[1]).toLongLong() : 200;
    const int secondesLimitees = argc > 2 ? QByteArray(argv[2]).toInt() : 8;
    const qint64 taille = megaOctets * 1024 * 1024;
    QTemporaryDir dossier;
    ServeurFichier serveur(taille);
    const QString cible = dossier.filePath(QStringLiteral("gros.bin"));

    const double moteur = Telecharger(serveur.url(), cible, 0);
    if (moteur < 0 || QFileInfo(cible).size() != taille) {
        std::fprintf(stderr, "the engine's download failed\n");
        return 1;
    }
    QFile::remove(cible);

    QProcess curl;
    QElapsedTimer chrono;
    chrono.start();
    curl.start(QStringLiteral("curl"), {"-s", "-o", cible, serveur.url()});
    if (!curl.waitForFinished(600000) || curl.exitCode() != 0) {
        std::fprintf(stderr, "curl failed\n");
        return 1;
    }
    const double outil = double(chrono.nsecsElapsed()) / 1e9;
    QFile::remove(cible);

    std::printf("%lld MB: engine %.2f s (%.0f MB/s), curl %.2f s (%.0f MB/s), ratio %.2f (target <= 1.5)\n", megaOctets,
                moteur, double(megaOctets) / moteur, outil, double(megaOctets) / outil, moteur / outil);

    // A rate limit of 1024 kB/s over a file of that many seconds.
    ServeurFichier lent(qint64(secondesLimitees) * 1024 * 1024);
    const double limite = Telecharger(lent.url(), cible, 1024);
    if (limite < 0) {
        std::fprintf(stderr, "the limited download failed\n");
        return 1;
    }
    const double debit = double(secondesLimitees) * 1024 / limite;
    std::printf("limit 1024 kB/s: %.0f kB/s, %+.1f%% (target within 10%%)\n", debit, (debit / 1024 - 1) * 100);
    return 0;
}
