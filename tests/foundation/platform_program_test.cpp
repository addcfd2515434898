/*
 * Checks what the program can tell about executables: the path, folder and base name of its own,
 * the path behind a pid, and version numbers. Expected paths are worked out separately through Qt
 * and resolved to their canonical form, and expected versions are built from the macros in
 * version.h. Failures come in two forms: a path lookup for an unusable pid gives an empty string,
 * while a version lookup throws.
 */
#include "foundation/platform/program.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

#include "version.h"

using namespace ondi;

TEST(Programme, CheminDossierEtNomDeLExecutable)
{
    const QString chemin = CheminExecutable();
    EXPECT_EQ(chemin, QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    EXPECT_EQ(DossierExecutable(), QFileInfo(chemin).path() + u'/');
    EXPECT_EQ(NomExecutable(), QFileInfo(chemin).completeBaseName());
    // Looking up the own pid must agree with the direct call.
    EXPECT_EQ(CheminExecutableProcessus(getpid()), chemin);
}

TEST(Programme, CheminExecutableDUnAutreProcessus)
{
    QProcess sommeil;
    sommeil.start(QStringLiteral("sleep"), {QStringLiteral("5")});
    ASSERT_TRUE(sommeil.waitForStarted());
    // The sleep found in PATH may be a symbolic link, so it is resolved before it is compared with
    // the path of the running process.
    const QString attendu = QFileInfo(QStandardPaths::findExecutable(QStringLiteral("sleep"))).canonicalFilePath();
    EXPECT_EQ(CheminExecutableProcessus(sommeil.processId()), attendu);
    sommeil.kill();
    sommeil.waitForFinished();
    EXPECT_EQ(CheminExecutableProcessus(sommeil.processId()), QString());
    EXPECT_EQ(CheminExecutableProcessus(0), QString());
    EXPECT_EQ(CheminExecutableProcessus(-1), QString());
}

TEST(Programme, VersionSelonLeNombreDeParties)
{
    const int M = ONDI_VERSION_MAJEURE, m = ONDI_VERSION_MINEURE, r = ONDI_VERSION_REVISION,
              c = ONDI_VERSION_CONSTRUCTION;
    // Counts from 1 to 4 give that many parts; counts outside that range, here 0 and 7, give all
    // four.
    const struct
    {
        int parties;
        QString attendu;
    } cas[] = {
        {1, QString::asprintf("%d", M)},
        {2, QString::asprintf("%d.%d", M, m)},
        {3, QString::asprintf("%d.%d.%d", M, m, r)},
        {4, QString::asprintf("%d.%d.%d.%d", M, m, r, c)},
        {0, QString::asprintf("%d.%d.%d.%d", M, m, r, c)},
        {7, QString::asprintf("%d.%d.%d.%d", M, m, r, c)},
    };
    for (const auto &k : cas)
        EXPECT_EQ(VersionProgramme(k.parties), k.attendu) << k.parties;
}

TEST(Programme, SeulLExecutableLuiMemePorteUneVersion)
{
    // The running executable carries the compiled-in version.
    EXPECT_EQ(VersionFichier(CheminExecutable(), 3), VersionProgramme(3));
    const TInfosVersion v = LireInfosVersion(CheminExecutable());
    EXPECT_EQ(v.majeure, ONDI_VERSION_MAJEURE);
    EXPECT_EQ(v.construction, ONDI_VERSION_CONSTRUCTION);

    QTemporaryDir dossier;
    // An existing program that is not this one, a missing file and a null path all end the same
    // way: with an exception, not with a version of zeros.
    for (const QString &autre : {QStringLiteral("/bin/sh"), dossier.filePath(QStringLiteral("absent")), QString()}) {
        EXPECT_THROW(VersionFichier(autre, 4), ErreurVersion) << autre.toStdString();
        EXPECT_THROW(LireInfosVersion(autre), std::runtime_error) << autre.toStdString();
    }
}
