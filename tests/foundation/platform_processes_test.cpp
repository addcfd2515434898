/*
 * Checks the helpers that act on other processes: starting a program once a given process has
 * ended, ending another running copy of this executable, and deleting a program's files after its
 * end. Short sleep commands play the process that is waited for, so the tests can look at the disk
 * while it still runs and again once it has finished. The copy to be ended is this very test
 * executable, started again with a filter that selects a disabled waiting test. Results that a
 * helper produces later are polled for with test::Attendre, and the files live in a temporary home
 * created by the test.
 */
#include "foundation/platform/processes.h"
#include "foundation/platform/program.h"

#include "support/environment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace ondi;

namespace {

// ASSERT_TRUE needs a function that returns void; when it fails it leaves this helper, not the
// test that called it.
void creer(const QString &chemin)
{
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << chemin.toStdString();
    f.write("x");
}

// Signal 0 delivers nothing: kill only checks that the pid exists and that the caller may signal
// it.
bool vivant(qint64 pid)
{
    return ::kill(static_cast<pid_t>(pid), 0) == 0;
}

} // namespace

TEST(Processus, LancerApresFinAttendLaFinPuisPasseLesArgumentsTelsQuels)
{
    test::DomicileTemporaire domicile;
    // The path holds blanks, a dollar sign and quotes, so the output file appears under this name
    // only if the path too goes through unchanged.
    const QString sortie = domicile.temporaire() + QStringLiteral("/a b $HOME 'x'.txt");
    // A second pass through a shell would change these: it would split at the blank, expand the
    // variable, run the command or trip on the lone quote.
    const QStringList hostiles{"a b", "$HOME", "`id`", "it's", "\"q\"", "; rm -rf /", ""};

    QProcess sommeil;
    sommeil.start(QStringLiteral("sleep"), {QStringLiteral("1")});
    ASSERT_TRUE(sommeil.waitForStarted());
    // After -c and its script, sh takes the next argument as $0 and the others as "$@". The script
    // thus writes each argument it received on its own line into the file sortie.
    ASSERT_TRUE(LancerApresFin(sommeil.processId(), QStringLiteral("/bin/sh"),
                               QStringList{"-c", "printf '%s\\n' \"$@\" > \"$0\"", sortie} + hostiles));
    // The sleep lasts one second, so at 400 ms it is still running and the file must not exist
    // yet.
    QThread::msleep(400);
    EXPECT_FALSE(QFile::exists(sortie)) << "started before the process ended";
    ASSERT_TRUE(sommeil.waitForFinished());
    // The shell creates the file for the redirection before printf writes to it, so the test waits
    // for a size above zero and not for mere existence.
    ASSERT_TRUE(test::Attendre([&] { return QFileInfo(sortie).size() > 0; }));
    QThread::msleep(50);
    QFile f(sortie);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // join puts line breaks only between the arguments, while printf also ends the last one, hence
    // the added break.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), hostiles.join(u'\n') + u'\n');
}

TEST(Processus, LancerApresFinRefuseUnPidInvalide)
{
    // To kill, pid 0 and negative pids stand for groups of processes, so they cannot name one
    // process to wait for.
    EXPECT_FALSE(LancerApresFin(0, QStringLiteral("/bin/true")));
    EXPECT_FALSE(LancerApresFin(-5, QStringLiteral("/bin/true")));
    // The pid is a usable one here, which leaves the missing program as the reason for the
    // refusal.
    EXPECT_FALSE(LancerApresFin(1, QString()));
}

TEST(Processus, TerminerInstanceNeTouchePasAuxAutresProgrammes)
{
    QProcess sommeil;
    sommeil.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(sommeil.waitForStarted());
    // The pid is valid, but it runs sleep and not this executable, so the call must refuse it.
    EXPECT_FALSE(TerminerInstance(sommeil.processId(), 200));
    QThread::msleep(100);
    EXPECT_EQ(sommeil.state(), QProcess::Running);
    EXPECT_TRUE(vivant(sommeil.processId()));
    sommeil.kill();
    sommeil.waitForFinished();

    // The caller's own pid is refused although its executable matches; otherwise the call would
    // end the test run.
    EXPECT_FALSE(TerminerInstance(getpid(), 10));
    EXPECT_FALSE(TerminerInstance(0, 10));
    EXPECT_FALSE(TerminerInstance(-1, 10));
}

// Run in a child copy of this executable by the test below: waits to be ended.
TEST(ProcessusAide, DISABLED_Attendre)
{
    // Without this variable a plain run of the disabled tests skips the wait instead of blocking
    // for 30 seconds.
    if (!getenv("ONDI_TEST_ATTENDRE"))
        GTEST_SKIP();
    // With SIGTERM ignored, the parent can end this process only with SIGKILL. This must come
    // before the "pret" line, which tells the parent that it may start sending signals.
    if (getenv("ONDI_TEST_IGNORER_TERM"))
        std::signal(SIGTERM, SIG_IGN);
    std::printf("pret\n");
    // Standard output is a pipe here and so is buffered in full; without the flush the parent
    // would not see the line during the sleep.
    std::fflush(stdout);
    // The limit lets the child end by itself if the parent never ends it.
    QThread::sleep(30);
}

TEST(Processus, TerminerInstanceArreteUneAutreInstance)
{
    const struct
    {
        bool ignoreTerm;
        int signalAttendu;
    } cas[] = {{false, SIGTERM}, {true, SIGKILL}};
    for (const auto &k : cas) {
        QProcess instance;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ONDI_TEST_ATTENDRE"), QStringLiteral("1"));
        if (k.ignoreTerm)
            env.insert(QStringLiteral("ONDI_TEST_IGNORER_TERM"), QStringLiteral("1"));
        instance.setProcessEnvironment(env);
        // The child has to run the same executable, since TerminerInstance refuses other programs.
        // The filter alone would not run the test: its DISABLED_ prefix also calls for the second
        // option.
        instance.start(CheminExecutable(),
                       {QStringLiteral("--gtest_filter=ProcessusAide.DISABLED_Attendre"),
                        QStringLiteral("--gtest_also_run_disabled_tests")});
        ASSERT_TRUE(instance.waitForStarted());
        ASSERT_TRUE(test::Attendre([&] {
            // This call waits up to 50 ms for output and also lets QProcess notice that the child
            // has ended. The loop stops in either case, and the assertion after it tells them
            // apart.
            instance.waitForReadyRead(50);
            return instance.readAllStandardOutput().contains("pret") || instance.state() != QProcess::Running;
        }));
        ASSERT_EQ(instance.state(), QProcess::Running);

        EXPECT_TRUE(TerminerInstance(instance.processId(), 300)) << k.ignoreTerm;
        ASSERT_TRUE(instance.waitForFinished(5000));
        EXPECT_EQ(instance.exitStatus(), QProcess::CrashExit);
        // For a process ended by a signal, QProcess on Unix gives CrashExit and the signal's
        // number as exit code: SIGTERM in the first case, SIGKILL in the second, where SIGTERM had
        // no effect.
        EXPECT_EQ(instance.exitCode(), k.signalAttendu);
    }
}

TEST(Processus, SuppressionDuProgrammeApresSaFin)
{
    test::DomicileTemporaire domicile;
    const struct
    {
        const char *dossier;
        bool autreFichier;
    } cas[] = {{"programme seul", false}, {"programme et un autre 'fichier'", true}};
    for (const auto &k : cas) {
        const QString dossier = domicile.temporaire() + u'/' + QString::fromUtf8(k.dossier);
        ASSERT_TRUE(QDir().mkpath(dossier));
        const QString exe = dossier + QStringLiteral("/ondivelkaster");
        const QString lib = dossier + QStringLiteral("/libaudio $x.so");
        const QString autre = dossier + QStringLiteral("/notes.txt");
        creer(exe);
        creer(lib);
        if (k.autreFichier)
            creer(autre);

        QProcess ancien;
        ancien.start(QStringLiteral("sleep"), {QStringLiteral("0.7")});
        ASSERT_TRUE(ancien.waitForStarted());
        // absent.so is never created: a listed file that is missing must not keep the others, or
        // the folder, from being removed.
        ASSERT_TRUE(
            DemarrerSuppressionProgramme(ancien.processId(), exe, {lib, dossier + QStringLiteral("/absent.so")}));
        // The process lasts 0.7 seconds, so both files must still be there after 0.3.
        QThread::msleep(300);
        EXPECT_TRUE(QFile::exists(exe)) << "deleted before the process ended";
        EXPECT_TRUE(QFile::exists(lib));
        ASSERT_TRUE(ancien.waitForFinished());

        ASSERT_TRUE(test::Attendre([&] { return !QFile::exists(exe); })) << k.dossier;
        // Only the executable was waited for, so this check relies on the listed files being gone
        // by the time the executable is.
        EXPECT_FALSE(QFile::exists(lib));
        if (k.autreFichier) {
            // Give the helper time to try the folder: it must stay.
            QThread::msleep(300);
            EXPECT_TRUE(QFileInfo::exists(dossier)) << k.dossier;
        } else {
            // The folder goes only when nothing else is left in it, and after the files, so its
            // removal is polled for separately.
            EXPECT_TRUE(test::Attendre([&] { return !QFileInfo::exists(dossier); })) << k.dossier;
        }
        if (k.autreFichier) {
            EXPECT_TRUE(QFile::exists(autre));
        }
    }
}

TEST(Processus, SuppressionRefuseUnAppelIncomplet)
{
    EXPECT_FALSE(DemarrerSuppressionProgramme(0, QStringLiteral("/tmp/x"), {}));
    EXPECT_FALSE(DemarrerSuppressionProgramme(1, QString(), {}));
    // A relative path would depend on the current folder of whoever resolves it, so it is refused
    // even with a valid pid.
    EXPECT_FALSE(DemarrerSuppressionProgramme(1, QStringLiteral("relatif"), {}));
}

TEST(Processus, SeulUnProgrammeQueLUtilisateurPeutEffacerEstSupprimable)
{
    test::DomicileTemporaire domicile;
    const QString libre = domicile.temporaire() + QStringLiteral("/libre");
    const QString ferme = domicile.temporaire() + QStringLiteral("/ferme");
    ASSERT_TRUE(QDir().mkpath(libre));
    ASSERT_TRUE(QDir().mkpath(ferme));
    creer(libre + QStringLiteral("/odk"));
    creer(ferme + QStringLiteral("/odk"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/bin/env"), libre + QStringLiteral("/lien-systeme")));
    // Removing a file takes write permission on its folder, not on the file. The folder is
    // therefore closed only after odk has been created in it.
    ASSERT_TRUE(QFile::setPermissions(ferme, QFile::ReadOwner | QFile::ExeOwner));
    const bool superUtilisateur = geteuid() == 0;
    const struct
    {
        const char *nom;
        QString executable;
        bool attendu;
    } cas[] = {
        {"in a folder of the user", libre + QStringLiteral("/odk"), true},
        {"a system program", QStringLiteral("/usr/bin/ondivelkaster"), false},
        {"under /usr/local", QStringLiteral("/usr/local/bin/ondivelkaster"), false},
        {"a link to a system program", libre + QStringLiteral("/lien-systeme"), false},
        // The superuser may write any folder.
        {"in a folder the user may not write", ferme + QStringLiteral("/odk"), superUtilisateur},
        {"relative", QStringLiteral("odk"), false},
        {"empty", QString(), false},
    };
    for (const auto &c : cas)
        EXPECT_EQ(ProgrammeSupprimable(c.executable), c.attendu) << c.nom;
    // Write permission comes back so that the temporary home can be emptied when it is removed.
    QFile::setPermissions(ferme, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The helper leaves a program it may not remove, and its folder.
    QProcess ancien;
    ancien.start(QStringLiteral("sleep"), {QStringLiteral("0.2")});
    ASSERT_TRUE(ancien.waitForStarted());
    ASSERT_TRUE(DemarrerSuppressionProgramme(ancien.processId(), libre + QStringLiteral("/lien-systeme"), {}));
    ASSERT_TRUE(ancien.waitForFinished());
    // The sleep has already ended, so this leaves the helper time to act before the test checks
    // that the link and its target are still there.
    QThread::msleep(600);
    EXPECT_TRUE(QFileInfo(libre + QStringLiteral("/lien-systeme")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("/usr/bin/env")));
}
