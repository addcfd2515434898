// The running program prepares the next ad break in the folder the playout
// software reads, and once the break has aired stamps its placed spots with
// the listeners the audience servers count (the test kit's Icecast, with
// listeners of the test's own).
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/http.h"
#include "foundation/ini_file.h"
#include "foundation/lists.h"
#include "shell/data_folder.h"
#include "shell/settings.h"
#include "support/environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTime>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <vector>

using namespace ondi;

namespace {

// Processes started by a test, killed (by their own handles) when it ends.
class Processus final
{
public:
    ~Processus()
    {
        for (auto &p : m_liste) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
    void lancer(const QString &programme, const QStringList &arguments)
    {
        m_liste.push_back(std::make_unique<QProcess>());
        QProcess &p = *m_liste.back();
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(programme, arguments);
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_liste;
};

QString pageAdmin(const QString &url, const QString &admin, const QString &motDePasse, const QString &chemin)
{
    TIDHttp http;
    http.ReadTimeout = 3000;
    http.EnTetes.append({"Authorization", "Basic " + (admin + u':' + motDePasse).toUtf8().toBase64()});
    try {
        return TexteReponse(http.Get(url + chemin));
    } catch (const ErreurHttp &) {
        return {};
    }
}

} // namespace

// The program started on a private home whose database plans one break at
// the next minute: campaign A's folder holds a spot, campaign B's folder is
// missing. The advertising tool runs in folder mode, each break prepared a
// minute ahead.
class EcransPublicitaires : public ::testing::Test
{
protected:
    test::DomicileTemporaire domicile;
    QString binaire = test::CheminBinaire();
    QString dossier;
    QString nom;
    QString destination;
    QString spotA;
    qint64 ecran = 0;
    qint64 idA = 0;
    qint64 idB = 0;
    QProcess programme;
    QByteArray sortie; // what the program wrote, once it has ended

    // serveur: an audience server to poll (none when empty).
    void demarrer(const std::function<void()> &serveur)
    {
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        ASSERT_FALSE(ffmpeg.isEmpty()) << "ffmpeg makes the spot (scripts/setup)";
        dossier = CalculerDossierDonnees(domicile.donnees(), QFileInfo(binaire).absolutePath());
        ASSERT_TRUE(QDir().mkpath(dossier));
        nom = QFileInfo(binaire).completeBaseName();
        destination = domicile.racine() + "/playout";
        ASSERT_TRUE(QDir().mkpath(destination));
        const QString campagneA = domicile.racine() + "/spots/A";
        ASSERT_TRUE(QDir().mkpath(campagneA));
        spotA = campagneA + "/annonce.mp3";
        ASSERT_EQ(QProcess::execute(ffmpeg,
                                    {"-nostdin", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                                     "sine=frequency=880:sample_rate=44100:duration=1", "-c:a", "libmp3lame", "-b:a",
                                     "64k", spotA}),
                  0);

        // Breaks are prepared a minute ahead.
        TFichierIni ini(dossier + nom + ".ini");
        ini.EcrireEntier(QString::fromUtf8(kSectionGeneral), QStringLiteral("Ecrans copie minutes"), 1);
        ASSERT_TRUE(ini.Enregistrer());

        // The break is the next minute; its preparation must fall in this
        // one, so a start too close to its end waits for the next.
        while (MaintenantUnixLocale() % 60 >= 30)
            QThread::msleep(500);
        ecran = MinuteCourante() + 60;

        DefinirCheminBDD(dossier + nom + ".db");
        ASSERT_TRUE(OuvrirBaseDonnees());
        Executer("INSERT INTO configuration (Cle, Valeur) VALUES ('Publicités actif', '-1')");
        Executer("INSERT INTO configuration (Cle, Valeur) VALUES ('Publicités Minutes', ?)",
                 {QStringLiteral("%1").arg((ecran / 60) % 60, 2, 10, QChar(u'0'))});
        Executer("INSERT INTO configuration (Cle, Valeur) VALUES ('Publicités Interface Playlist', '2')");
        Executer("INSERT INTO configuration (Cle, Valeur) VALUES ('Publicités Répertoire Destination', ?)",
                 {destination});
        Executer("INSERT INTO pub_campagnes (id, nom, repertoire_source, id_annonceur, actif, commentaire) "
                 "VALUES (1, 'A', ?, 1, -1, ''), (2, 'B', ?, 1, -1, '')",
                 {campagneA, domicile.racine() + "/spots/B"});
        Executer("INSERT INTO pub_diffusions (date, date_entree, rang, id_campagne, nom_campagne) "
                 "VALUES (?, ?, 1, 1, 'A')",
                 {ecran, ecran - 3600});
        idA = DernierIdInsere();
        Executer("INSERT INTO pub_diffusions (date, date_entree, rang, id_campagne, nom_campagne) "
                 "VALUES (?, ?, 2, 2, 'B')",
                 {ecran, ecran - 3600});
        idB = DernierIdInsere();
        if (serveur)
            serveur();
        FermerBaseDonnees();

        programme.setProcessChannelMode(QProcess::MergedChannels);
        programme.start(binaire, {"/M"});
        ASSERT_TRUE(programme.waitForStarted());
    }
    static qint64 MinuteCourante()
    {
        const qint64 t = MaintenantUnixLocale();
        return t - t % 60;
    }
    // Waits for the break to have aired, ends the program and reads what the
    // spots of the break were stamped with.
    void attendreEcranEtArreter()
    {
        while (MaintenantUnixLocale() < ecran + 4)
            QThread::msleep(500);
        ::kill(pid_t(programme.processId()), SIGTERM);
        ASSERT_TRUE(programme.waitForFinished(20000));
        sortie = programme.readAll();
        EXPECT_EQ(programme.exitCode(), 0) << sortie.toStdString();
        ASSERT_TRUE(OuvrirBaseDonnees());
    }
    int auditeurs(qint64 id) { return ValeurUnique("SELECT auditeurs FROM pub_diffusions WHERE id=?", {id}).toInt(); }
    void TearDown() override
    {
        FermerBaseDonnees();
        if (programme.state() != QProcess::NotRunning) {
            programme.kill();
            programme.waitForFinished(5000);
        }
    }
};

TEST_F(EcransPublicitaires, PlacedSpotsGetTheListenersOfTheKitsIcecast)
{
    const QString url = test::VariableKit("TEST_ICECAST_URL");
    const QString admin = test::VariableKit("TEST_ICECAST_ADMIN_USER");
    const QString motDePasse = test::VariableKit("TEST_ICECAST_ADMIN_PASSWORD");
    const QString motDePasseSource = test::VariableKit("TEST_ICECAST_SOURCE_PASSWORD");
    if (url.isEmpty() || admin.isEmpty() || motDePasse.isEmpty() || motDePasseSource.isEmpty())
        GTEST_SKIP() << "no Icecast server: TEST_ICECAST_URL and its accounts are set by the test kit (scripts/test)";
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    ASSERT_FALSE(ffmpeg.isEmpty() || curl.isEmpty()) << "ffmpeg and curl feed and hear the test mount (scripts/setup)";

    // A mount of the test's own, fed at its pace for longer than the test,
    // with two listeners.
    const QString flux = domicile.racine() + "/flux.mp3";
    ASSERT_EQ(QProcess::execute(ffmpeg,
                                {"-nostdin", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                                 "sine=frequency=440:sample_rate=44100:duration=170", "-ac", "1", "-c:a", "libmp3lame",
                                 "-b:a", "64k", flux}),
              0);
    const QString montage = QStringLiteral("/ads-%1").arg(QCoreApplication::applicationPid());
    Processus processus;
    processus.lancer(curl,
                     {"-sS", "-T", flux, "--limit-rate", "8k", "-H", "Content-Type: audio/mpeg", "-H",
                      "ice-bitrate: 64", "-H", "Expect:", "-u", "source:" + motDePasseSource, url + montage});
    ASSERT_TRUE(test::Attendre([&] {
        return pageAdmin(url, admin, motDePasse, "/admin/stats").contains(QStringLiteral("mount=\"%1\"").arg(montage));
    })) << "the test's own mount did not go live";
    for (int i = 0; i < 2; ++i)
        processus.lancer(curl, {"-s", "-o", "/dev/null", "--max-time", "170", url + montage});
    ASSERT_TRUE(test::Attendre([&] {
        return pageAdmin(url, admin, motDePasse, "/admin/listclients?mount=" + montage).count("<listener>") == 2;
    })) << "the two listeners did not show";

    ASSERT_NO_FATAL_FAILURE(demarrer([&] {
        Executer("INSERT INTO serveurs (id, pseudo, adresse, type, login, passe, montage, actif) "
                 "VALUES (1, 'Kit', ?, 1, ?, ?, ?, -1)",
                 {QString(url).remove("http://"), admin, ChiffrerPasseListe(motDePasse), montage});
        Executer("INSERT INTO configuration (Cle, Valeur) VALUES ('index_serveurs', '1')");
        Executer("INSERT INTO configuration (Cle, Valeur) VALUES ('Serveurs_Actif', '-1')");
        Executer("INSERT INTO configuration (Cle, Valeur) VALUES ('Serveurs_ScriptPHP', '0')");
    }));

    // What the playout software will read at the break: the spot of A as
    // its first file, silence wherever nothing plays (B's folder is
    // missing), every file of the set there.
    const QByteArray silence = test::LireFichier(test::DossierSources() + "/resources/audio/blanc.mp3");
    ASSERT_FALSE(silence.isEmpty());
    const auto fichier = [&](const QString &n) { return test::LireFichier(destination + u'/' + n); };
    // The silent set is written first, then the spots copied over it.
    EXPECT_TRUE(test::Attendre([&] { return fichier("pub_1.mp3") == test::LireFichier(spotA); }, 30000))
        << programme.readAll().toStdString();
    for (const char *n : {"pub_0.mp3", "pub_2.mp3", "pub_3.mp3", "pub_4.mp3", "pub_5.mp3", "pub_99.mp3"})
        EXPECT_EQ(fichier(n), silence) << n;
    EXPECT_EQ(QDir(destination).entryList(QDir::Files | QDir::Hidden).size(), 7);

    ASSERT_NO_FATAL_FAILURE(attendreEcranEtArreter());
    EXPECT_EQ(auditeurs(idA), 2);
    EXPECT_EQ(auditeurs(idB), -2);
    EXPECT_EQ(ValeurUnique("SELECT transmis FROM pub_diffusions WHERE id=?", {idA}).toInt(), 0);
}

// The spot the driver could not place is said in the program's log, with
// its break and why.
TEST_F(EcransPublicitaires, WithoutTheAudienceToolTheAiredSpotsGetMinusOne)
{
    ASSERT_NO_FATAL_FAILURE(demarrer({}));
    ASSERT_NO_FATAL_FAILURE(attendreEcranEtArreter());
    EXPECT_EQ(auditeurs(idA), -1);
    EXPECT_EQ(auditeurs(idB), -2);
    const QString heure = QTime(0, 0).addSecs(int(ecran % 86400)).toString(QStringLiteral("HH:mm"));
    const QString sortieTexte = QString::fromUtf8(sortie);
    EXPECT_TRUE(sortieTexte.contains(
        QStringLiteral("Spot non placé à %1 : B (répertoire de la campagne introuvable)").arg(heure)))
        << sortie.toStdString();
    EXPECT_FALSE(sortieTexte.contains(QStringLiteral(" : A ("))) << "A was placed";
}
