// The real program, started twice and more: one instance per executable, the
// hand-over of a later start's request, a copy elsewhere running on its own,
// and a restart that waits for the old process to end.
#include "foundation/platform/instance.h"
#include "foundation/platform/processes.h"
#include "foundation/database.h"
#include "support/environment.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <pwd.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

using namespace ondi;
using ondi::test::CheminBinaire;
using ondi::test::DomicileTemporaire;

namespace {

bool vivant(qint64 pid)
{
    return test::ProcessusVivant(pid);
}

// One started copy of the program, its output gathered as it comes.
class Programme
{
public:
    Programme(const QString &executable, const QStringList &arguments, const QString &dossierCourant = {})
        : m_executable(executable)
    {
        m_processus.setProcessChannelMode(QProcess::MergedChannels);
        if (!dossierCourant.isEmpty())
            m_processus.setWorkingDirectory(dossierCourant);
        m_processus.start(executable, arguments);
        m_processus.waitForStarted(10000);
        m_pid = m_processus.processId();
    }
    ~Programme()
    {
        if (m_processus.state() != QProcess::NotRunning) {
            m_processus.kill();
            m_processus.waitForFinished(5000);
        }
    }

    // Kept after the end, for the checks that follow.
    qint64 pid() const { return m_pid; }
    bool fini(int delaiMs) { return m_processus.waitForFinished(delaiMs); }
    int codeSortie() const { return m_processus.exitCode(); }
    bool enCours() const { return m_processus.state() == QProcess::Running; }
    QString sortie()
    {
        m_sortie += QString::fromUtf8(m_processus.readAll());
        return m_sortie;
    }
    // Waits until the instance answers on its channel.
    bool pret()
    {
        return test::Attendre([this] { return TrouverInstance(m_executable) == pid(); });
    }
    // Waits until the output holds the text (at least n times).
    bool attendreSortie(const QString &texte, int n = 1)
    {
        return test::Attendre([&] {
            m_processus.waitForReadyRead(20);
            return sortie().count(texte) >= n;
        });
    }

private:
    QString m_executable;
    QProcess m_processus;
    qint64 m_pid = 0;
    QString m_sortie;
};

class Instance : public ::testing::Test
{
protected:
    DomicileTemporaire domicile;
    QString binaire = CheminBinaire();

    void SetUp() override { ASSERT_TRUE(QFile::exists(binaire)) << binaire.toStdString(); }
    QString dossierDonneesRacine() const { return domicile.donnees() + "/Ondivelkaster"; }

    // Starts the program n times at once on a fresh home: exactly one start
    // stays, answers on the channel and owns the only data folder; the
    // others end. The one that stays is closed at the end.
    void demarrerEnsemble(int n)
    {
        DomicileTemporaire frais;
        std::vector<std::unique_ptr<Programme>> demarrages;
        for (int i = 0; i < n; ++i)
            demarrages.push_back(std::make_unique<Programme>(binaire, QStringList{}));
        const auto vivants = [&] {
            std::vector<Programme *> v;
            for (const auto &p : demarrages)
                if (vivant(p->pid()))
                    v.push_back(p.get());
            return v;
        };
        // The starts that lost wait for the winner to carry out their
        // request, so the bound is generous.
        ASSERT_TRUE(test::Attendre([&] { return vivants().size() <= 1; }, 120000))
            << vivants().size() << " of " << n << " starts still run";
        const auto restants = vivants();
        ASSERT_EQ(restants.size(), 1u) << "no start stayed";
        Programme &instance = *restants.front();
        EXPECT_EQ(TrouverInstance(binaire), instance.pid()) << instance.sortie().toStdString();
        EXPECT_EQ(QDir(frais.donnees() + "/Ondivelkaster").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
        // Every start that ended well had its "OK" carried out by the one
        // that stayed.
        int remises = 0;
        for (const auto &p : demarrages)
            if (p.get() != &instance && p->fini(5000) && p->codeSortie() == 0)
                ++remises;
        EXPECT_TRUE(instance.attendreSortie("request received: OK", remises)) << instance.sortie().toStdString();
        EXPECT_TRUE(EnvoyerRequete("CLOSE", 30000, binaire).remise);
        EXPECT_TRUE(instance.fini(30000));
    }
};

} // namespace

TEST_F(Instance, LaterStartsHandTheirRequestToTheRunningInstance)
{
    Programme premier(binaire, {});
    ASSERT_TRUE(premier.pret()) << premier.sortie().toStdString();

    // The data folder is created by the first start (after its channel
    // opened: the claim comes first).
    QStringList dossiers;
    test::Attendre([&] {
        dossiers = QDir(dossierDonneesRacine()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        return !dossiers.isEmpty();
    });
    ASSERT_EQ(dossiers.size(), 1);
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}$").match(dossiers.first()).hasMatch());

    {
        Programme second(binaire, {});
        ASSERT_TRUE(second.fini(15000));
        EXPECT_EQ(second.codeSortie(), 0);
        EXPECT_TRUE(premier.attendreSortie("request received: OK"));
    }
    {
        // Started with the session while an instance runs: nothing is handed over.
        Programme second(binaire, {"/P"});
        ASSERT_TRUE(second.fini(15000));
        EXPECT_EQ(second.codeSortie(), 0);
    }
    {
        // A relative title file in upper case arrives as an absolute path.
        QDir(domicile.racine()).mkpath("titres/sub");
        Programme second(binaire, {"sub/nouveau.ODK"}, domicile.racine() + "/titres");
        ASSERT_TRUE(second.fini(15000));
        const QString attendu = domicile.racine() + "/titres/sub/nouveau.ODK";
        EXPECT_TRUE(premier.attendreSortie("request received: " + attendu)) << premier.sortie().toStdString();
        EXPECT_TRUE(premier.attendreSortie("title file to import: " + attendu));
    }
    {
        // A rebuild start is handed over: no rebuild runs, the instance
        // shows itself and says that the compaction was not made.
        Programme second(binaire, {"/R"});
        ASSERT_TRUE(second.fini(15000));
        EXPECT_EQ(second.codeSortie(), 0);
        EXPECT_TRUE(premier.attendreSortie("request received: REBUILD")) << premier.sortie().toStdString();
        EXPECT_TRUE(premier.attendreSortie("compaction not made")) << premier.sortie().toStdString();
    }
    // Exactly one request per start that had one to give: "/P" gave none.
    EXPECT_EQ(premier.sortie().count("request received:"), 3) << premier.sortie().toStdString();
    EXPECT_TRUE(premier.enCours());
    EXPECT_EQ(TrouverInstance(binaire), premier.pid());

    // "CLOSE" runs the quit command: the instance ends normally.
    const ResultatRequete fermeture = EnvoyerRequete("CLOSE", 15000, binaire);
    EXPECT_TRUE(fermeture.remise);
    EXPECT_EQ(fermeture.reponse, QString("FERMETURE"));
    ASSERT_TRUE(premier.fini(15000));
    EXPECT_EQ(premier.codeSortie(), 0);
}

TEST_F(Instance, FiftyStartsAtOnceLeaveOneInstance)
{
    for (int tour = 0; tour < 3 && !HasFatalFailure(); ++tour) {
        SCOPED_TRACE(tour);
        demarrerEnsemble(50);
    }
}

TEST_F(Instance, TwoStartsAtTheSameMomentLeaveOneInstance)
{
    for (int tour = 0; tour < 15 && !HasFatalFailure(); ++tour) {
        SCOPED_TRACE(tour);
        demarrerEnsemble(2);
    }
}

TEST_F(Instance, AStartWhoseRequestCannotBeDeliveredEndsAndSaysSo)
{
    Programme premier(binaire, {});
    ASSERT_TRUE(premier.pret()) << premier.sortie().toStdString();

    // A title file's path longer than a request may be.
    const QString chemin = QString(10 * 1024, u'x') + ".odk";
    Programme second(binaire, {chemin}, domicile.racine());
    ASSERT_TRUE(second.fini(120000));
    EXPECT_NE(second.codeSortie(), 0);
    EXPECT_TRUE(second.sortie().contains("request could not be handed to it")) << second.sortie().toStdString();
    EXPECT_TRUE(premier.enCours());
    EXPECT_EQ(TrouverInstance(binaire), premier.pid());
    EXPECT_FALSE(premier.sortie().contains("request received")) << premier.sortie().toStdString();
    EXPECT_EQ(QDir(dossierDonneesRacine()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);

    EXPECT_TRUE(EnvoyerRequete("CLOSE", 30000, binaire).remise);
    EXPECT_TRUE(premier.fini(30000));
}

TEST_F(Instance, WhileAnotherProcessHoldsTheClaimTheProgramNeverRunsOnItsOwn)
{
    // A claimant that never opens its channel: the start waits for it,
    // a bounded while, then ends without touching the data folder.
    const QString verrou = CheminVerrouInstance(binaire);
    ASSERT_FALSE(verrou.isEmpty());
    const int fd = ::open(QFile::encodeName(verrou).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);

    Programme start(binaire, {});
    const bool fini = start.fini(150000);
    ::close(fd);
    ASSERT_TRUE(fini);
    EXPECT_NE(start.codeSortie(), 0);
    EXPECT_TRUE(start.sortie().contains("request could not be handed to it")) << start.sortie().toStdString();
    EXPECT_FALSE(QDir(dossierDonneesRacine()).exists());
    EXPECT_FALSE(TrouverInstance(binaire).has_value());

    // The claim free again, the next start is the instance.
    Programme suivant(binaire, {});
    ASSERT_TRUE(suivant.pret()) << suivant.sortie().toStdString();
    EXPECT_TRUE(EnvoyerRequete("CLOSE", 30000, binaire).remise);
    EXPECT_TRUE(suivant.fini(30000));
}

TEST_F(Instance, ACopyInAnotherFolderIsAnInstanceOfItsOwn)
{
    const QString ailleurs = domicile.racine() + "/autre/bin";
    ASSERT_TRUE(QDir().mkpath(ailleurs));
    const QString copie = ailleurs + "/ondivelkaster";
    ASSERT_TRUE(QFile::copy(binaire, copie));

    Programme premier(binaire, {});
    ASSERT_TRUE(premier.pret());
    Programme second(copie, {});
    ASSERT_TRUE(second.pret()) << second.sortie().toStdString();
    EXPECT_FALSE(second.fini(500));
    EXPECT_TRUE(premier.enCours());
    EXPECT_TRUE(test::Attendre(
        [&] { return QDir(dossierDonneesRacine()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() == 2; }));
    // Neither received anything from the other.
    EXPECT_FALSE(premier.sortie().contains("request received"));
    EXPECT_FALSE(second.sortie().contains("request received"));
}

TEST_F(Instance, RestartWaitsForTheOldProcessToEnd)
{
    auto premier = std::make_unique<Programme>(binaire, QStringList{});
    ASSERT_TRUE(premier->pret());
    const qint64 ancien = premier->pid();

    // What the exit action "restart" starts: the new start waits for this
    // process, so it cannot find the dying instance and hand it "OK".
    ASSERT_TRUE(LancerApresFin(ancien, binaire, {"/M"}));
    QThread::msleep(700);
    EXPECT_EQ(TrouverInstance(binaire), ancien);
    EXPECT_FALSE(premier->sortie().contains("request received: OK"));

    EXPECT_TRUE(EnvoyerRequete("CLOSE", 15000, binaire).remise);
    ASSERT_TRUE(premier->fini(15000));
    EXPECT_FALSE(premier->sortie().contains("request received: OK")) << premier->sortie().toStdString();
    premier.reset();

    std::optional<qint64> nouveau;
    ASSERT_TRUE(test::Attendre([&] {
        nouveau = TrouverInstance(binaire);
        return nouveau.has_value();
    }));
    EXPECT_NE(*nouveau, ancien);
    // The new start became the instance and stays.
    QThread::msleep(300);
    EXPECT_TRUE(vivant(*nouveau));
    EXPECT_TRUE(EnvoyerRequete("CLOSE", 15000, binaire).remise);
    EXPECT_TRUE(test::Attendre([&] { return !vivant(*nouveau); }));
    if (vivant(*nouveau))
        ::kill(pid_t(*nouveau), SIGKILL);
}

TEST_F(Instance, UninstallWithoutConfirmationLeavesTheInstanceRunning)
{
    Programme premier(binaire, {});
    ASSERT_TRUE(premier.pret());
    {
        // Unanswered, the first question holds the uninstall: nothing is
        // asked of the running instance meanwhile, nor once it is gone.
        Programme desinstallation(binaire, {"/U"});
        EXPECT_FALSE(desinstallation.fini(1500));
    }
    QThread::msleep(300);
    EXPECT_TRUE(premier.enCours()) << premier.sortie().toStdString() << premier.codeSortie();
    EXPECT_FALSE(premier.sortie().contains("request received"));
}

// An account in none of the groups that administer the machine runs the
// program like any other: its window shows and its data folder is its own.
TEST_F(Instance, AnAccountWithoutAdministrationRightsRunsTheProgram)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to start the program as another user";
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    if (setpriv.isEmpty())
        GTEST_SKIP() << "setpriv is not installed";
    const passwd *nobody = getpwnam("nobody");
    if (!nobody)
        GTEST_SKIP() << "there is no user nobody";
    const QStringList commeNobody = {QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
                                     QStringLiteral("--regid=%1").arg(nobody->pw_gid), "--clear-groups", "--"};
    if (QProcess::execute(setpriv, commeNobody + QStringList{"test", "-x", binaire}) != 0)
        GTEST_SKIP() << "the user nobody cannot run " << binaire.toStdString();
    // The private home becomes that account's.
    ASSERT_EQ(QProcess::execute(
                  "chown", {"-R", QStringLiteral("%1:%2").arg(nobody->pw_uid).arg(nobody->pw_gid), domicile.racine()}),
              0);

    // setpriv runs the program in its own process: the pid is the program's.
    Programme programme(setpriv, commeNobody + QStringList{binaire});
    EXPECT_TRUE(programme.attendreSortie("main window shown")) << programme.sortie().toStdString();
    const QStringList dossiers = QDir(dossierDonneesRacine()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(dossiers.size(), 1);
    const QFileInfo donnees(dossierDonneesRacine() + '/' + dossiers.front());
    EXPECT_EQ(donnees.ownerId(), nobody->pw_uid);
    EXPECT_TRUE(QFileInfo::exists(donnees.filePath() + "/" + QFileInfo(binaire).completeBaseName() + ".db"));
    // The end of the desktop session ends it as usual.
    ASSERT_EQ(::kill(pid_t(programme.pid()), SIGTERM), 0);
    EXPECT_TRUE(programme.fini(30000));
    EXPECT_EQ(programme.codeSortie(), 0);
}

TEST_F(Instance, TitleFilesAreImportedAtStartAndByTheRunningInstance)
{
    const auto ecrireTitre = [this](const QString &nom, const QString &titre) {
        const QString chemin = domicile.racine() + u'/' + nom;
        QStringList lignes(15);
        lignes[0] = titre;
        lignes[1] = QStringLiteral("Artiste de bout en bout");
        lignes[2] = QStringLiteral("185");
        test::EcrireFichier(chemin, lignes.join(u'\n').toUtf8() + '\n');
        return chemin;
    };
    const QString premierFichier = ecrireTitre(QStringLiteral("premier.odk"), QStringLiteral("Titre au démarrage"));
    Programme premier(binaire, {premierFichier});
    ASSERT_TRUE(premier.pret()) << premier.sortie().toStdString();
    EXPECT_TRUE(premier.attendreSortie("title file imported")) << premier.sortie().toStdString();
    EXPECT_FALSE(QFile::exists(premierFichier));

    const QString secondFichier = ecrireTitre(QStringLiteral("second.odk"), QStringLiteral("Titre transmis"));
    {
        Programme second(binaire, {secondFichier});
        ASSERT_TRUE(second.fini(15000));
        EXPECT_EQ(second.codeSortie(), 0);
    }
    EXPECT_TRUE(premier.attendreSortie("title file imported", 2)) << premier.sortie().toStdString();
    EXPECT_FALSE(QFile::exists(secondFichier));
    EXPECT_TRUE(EnvoyerRequete("CLOSE", 15000, binaire).remise);
    ASSERT_TRUE(premier.fini(30000));

    QDirIterator fichiers(dossierDonneesRacine(), {QStringLiteral("*.db")}, QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(fichiers.hasNext());
    const QString base = fichiers.next();
    sqlite3 *h = detail::OuvrirConnexion(base, false);
    QStringList titres;
    {
        Requete q(
            h,
            QStringLiteral("SELECT t.titre || '/' || a.artiste || '/' || t.duree FROM diffusion_playlist_titres t "
                           "JOIN diffusion_playlist_artistes a ON a.id = t.artiste_id ORDER BY t.id"));
        while (q.suivante())
            titres << q.texte(0);
    }
    detail::FermerConnexion(h);
    EXPECT_EQ(titres,
              (QStringList{QStringLiteral("Titre au démarrage/Artiste de bout en bout/185"),
                           QStringLiteral("Titre transmis/Artiste de bout en bout/185")}));
}
