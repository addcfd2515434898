// What the tests need to know about their surroundings: the program binary,
// the source tree, the servers started by the test kit, and a private home.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace ondi::test {

// The program binary under test ($ONDI_BINARY overrides the built one).
QString CheminBinaire();
// The root of the source tree (fixtures live under tests/fixtures/).
QString DossierSources();
QString CheminFixture(const QString &nom);

// The whole file, or an empty array when it cannot be read.
QByteArray LireFichier(const QString &chemin);
// Makes octets the whole file; a file that cannot be written fails the test.
void EcrireFichier(const QString &chemin, const QByteArray &octets);
// A title file (".odk") as a playout hands it over: the title and artist,
// 245 s, genre "CHT" on support "F", disc 1 track 3, the other fields empty.
void EcrireFichierTitre(const QString &chemin, const QString &titre, const QString &artiste);

// Value of a variable exported by the test kit (scripts/test), or an empty
// text when the test runs outside the kit. Tests that need a server call
// GTEST_SKIP() with a clear message when it is empty.
QString VariableKit(const char *nom);

// True while the process runs (a zombie waiting to be reaped counts as ended).
bool ProcessusVivant(qint64 pid);

// Polls the condition until it holds (true) or the delay has passed (false).
bool Attendre(const std::function<bool()> &condition, int delaiMs = 15000);
// The same, serving meanwhile what a run's workers wait for on the main
// thread: their synchronous calls, then the queued events.
bool AttendreEnServant(const std::function<bool()> &condition, int delaiMs = 15000);

// The station's title source on the current database: the local file
// fichier, which a playout rewrites, "Current Song:" read from it each second.
void InscrireSourcePlayout(const QString &fichier);

// The process's umask is masque while the object lives (permissions checked
// under a permissive umask), and comes back as it was afterwards.
class MasqueCreation final
{
public:
    explicit MasqueCreation(unsigned masque);
    ~MasqueCreation();
    MasqueCreation(const MasqueCreation &) = delete;
    MasqueCreation &operator=(const MasqueCreation &) = delete;

private:
    unsigned m_ancien;
};

// The permission bits of a file or folder (links followed), or 07777 when it
// is missing.
unsigned ModeFichier(const QString &chemin);

// A private home for one test: HOME, XDG_DATA_HOME, XDG_CONFIG_HOME,
// XDG_RUNTIME_DIR and TMPDIR point into a new temporary folder while the
// object lives, and come back as they were afterwards.
class DomicileTemporaire final
{
public:
    DomicileTemporaire();
    ~DomicileTemporaire();
    DomicileTemporaire(const DomicileTemporaire &) = delete;
    DomicileTemporaire &operator=(const DomicileTemporaire &) = delete;

    QString racine() const;
    QString donnees() const;       // XDG_DATA_HOME
    QString configuration() const; // XDG_CONFIG_HOME
    QString execution() const;     // XDG_RUNTIME_DIR (mode 0700)
    QString temporaire() const;    // TMPDIR

private:
    QTemporaryDir m_dossier;
    struct Sauvegarde;
    std::unique_ptr<Sauvegarde> m_sauvegarde;
};

} // namespace ondi::test
