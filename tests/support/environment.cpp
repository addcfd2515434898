/*
 * Helpers that give tests their files, waits and process state, and a temporary home that keeps a
 * test off the user's own folders. The file helpers report a failed write as a test failure, while
 * a failed read comes back as empty bytes. The two waits share one polling loop; the second also
 * serves the queued calls and Qt events on which a condition may depend. The temporary home and
 * the creation mask change the whole process and put the former values back on destruction.
 */
#include "support/environment.h"

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>

#include "foundation/database.h"
#include "foundation/workers.h"

namespace ondi::test {

QString CheminBinaire()
{
    const char *v = getenv("ONDI_BINARY");
    // An empty ONDI_BINARY counts as unset and the path fixed at build time is used.
    const QString chemin = v && *v ? QString::fromLocal8Bit(v) : QStringLiteral(ONDI_BINARY_PATH);
    // The running instance names itself by its resolved path.
    const QString reel = QFileInfo(chemin).canonicalFilePath();
    // The canonical path is empty when the file does not exist; the path as given is then kept, so
    // that an error can still name it.
    return reel.isEmpty() ? chemin : reel;
}

QString DossierSources()
{
    return QStringLiteral(ONDI_SOURCE_DIR);
}

QString CheminFixture(const QString &nom)
{
    return DossierSources() + QStringLiteral("/tests/fixtures/") + nom;
}

QByteArray LireFichier(const QString &chemin)
{
    QFile f(chemin);
    // A file that cannot be opened and an empty one look the same to the caller.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void EcrireFichier(const QString &chemin, const QByteArray &octets)
{
    QFile f(chemin);
    // The failure is recorded without stopping the test, and a short write counts as one too.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(octets) != octets.size())
        ADD_FAILURE() << "cannot write " << chemin.toStdString();
}

void EcrireFichierTitre(const QString &chemin, const QString &titre, const QString &artiste)
{
    // Fifteen values, one a line, told apart by position alone: the empty ones must stay, or those
    // after them would move up.
    const QStringList valeurs = {titre,
                                 artiste,
                                 QStringLiteral("245"),
                                 QString(),
                                 QString(),
                                 QString(),
                                 QString(),
                                 QString(),
                                 QStringLiteral("CHT"),
                                 QStringLiteral("F"),
                                 QString(),
                                 QString(),
                                 QString(),
                                 QStringLiteral("1"),
                                 QStringLiteral("3")};
    EcrireFichier(chemin, valeurs.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
}

QString VariableKit(const char *nom)
{
    const char *v = getenv(nom);
    return v ? QString::fromLocal8Bit(v) : QString();
}

bool ProcessusVivant(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray ligne = stat.readAll();
    // The state follows the command name, which is in parentheses.
    const qsizetype fin = ligne.lastIndexOf(')');
    return fin >= 0 && fin + 2 < ligne.size() && ligne.at(fin + 2) != 'Z' && ligne.at(fin + 2) != 'X';
}

// umask returns the mask it replaces, which is kept for the destructor. Nested objects must go in
// reverse order for the first mask to come back.
MasqueCreation::MasqueCreation(unsigned masque)
    : m_ancien(::umask(mode_t(masque)))
{
}

MasqueCreation::~MasqueCreation()
{
    ::umask(mode_t(m_ancien));
}

unsigned ModeFichier(const QString &chemin)
{
    struct stat etat;
    // A failed stat gives every permission bit, so a check that a file is closed to others fails
    // rather than passes on a missing file.
    return ::stat(QFile::encodeName(chemin).constData(), &etat) == 0 ? unsigned(etat.st_mode & 07777) : 07777u;
}

bool Attendre(const std::function<bool()> &condition, int delaiMs)
{
    QElapsedTimer chrono;
    chrono.start();
    // The condition is tested before the clock, so it runs at least once even with a delay of
    // zero. The thread sleeps between tests and handles no events; a condition that needs them
    // belongs in AttendreEnServant.
    while (!condition()) {
        if (chrono.elapsed() > delaiMs)
            return false;
        QThread::msleep(20);
    }
    return true;
}

bool AttendreEnServant(const std::function<bool()> &condition, int delaiMs)
{
    return Attendre(
        [&] {
            // Pending calls and events are served before each test of the condition, so it sees
            // their effects in the same round.
            DrainerAppelsSynchrones();
            QCoreApplication::processEvents();
            return condition();
        },
        delaiMs);
}

void InscrireSourcePlayout(const QString &fichier)
{
    // The file goes in as the source's link through a bound parameter, so quotes in its path need
    // no escaping. The database must already be open.
    Executer("INSERT INTO titrage_sources (nom, defaut, type, lien, montage, offset, tag, duree) "
             "VALUES ('Playout', -1, '0', ?, '/', 1, 'Current Song:', 1)",
             {fichier});
}

namespace {
// Each variable the constructor sets must be listed here, or the destructor would not restore it.
const char *const kVariables[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "TMPDIR"};
}

struct DomicileTemporaire::Sauvegarde
{
    // No value means the variable was unset, which differs from set but empty.
    std::map<std::string, std::optional<std::string>> valeurs;
};

DomicileTemporaire::DomicileTemporaire()
    : m_sauvegarde(std::make_unique<Sauvegarde>())
{
    // The old values have to be saved before the loop below overwrites them.
    for (const char *nom : kVariables) {
        const char *v = getenv(nom);
        m_sauvegarde->valeurs[nom] = v ? std::optional<std::string>(v) : std::nullopt;
    }
    const QString r = racine();
    const std::pair<const char *, QString> valeurs[] = {
        {"HOME", r + "/home"},
        {"XDG_DATA_HOME", donnees()},
        {"XDG_CONFIG_HOME", configuration()},
        {"XDG_RUNTIME_DIR", execution()},
        {"TMPDIR", temporaire()},
    };
    for (const auto &[nom, chemin] : valeurs) {
        QDir().mkpath(chemin);
        setenv(nom, QFile::encodeName(chemin).constData(), 1);
    }
    // A runtime folder must belong to its user alone (mode 0700), and Qt checks this.
    QFile::setPermissions(execution(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Qt's test mode would send the standard paths to folders of its own instead of those set
    // above.
    QStandardPaths::setTestModeEnabled(false);
}

DomicileTemporaire::~DomicileTemporaire()
{
    // Variables that were unset are removed again rather than left empty.
    for (const auto &[nom, valeur] : m_sauvegarde->valeurs) {
        if (valeur)
            setenv(nom.c_str(), valeur->c_str(), 1);
        else
            unsetenv(nom.c_str());
    }
}

QString DomicileTemporaire::racine() const
{
    return m_dossier.path();
}
QString DomicileTemporaire::donnees() const
{
    // The same place as the XDG default under HOME, so code that looks only at HOME finds the same
    // folder.
    return racine() + "/home/.local/share";
}
QString DomicileTemporaire::configuration() const
{
    return racine() + "/home/.config";
}
QString DomicileTemporaire::execution() const
{
    return racine() + "/run";
}
QString DomicileTemporaire::temporaire() const
{
    return racine() + "/tmp";
}

} // namespace ondi::test
