// The podcast upload against the test kit's FTP server (pyftpdlib with
// faults on demand): resume after a cut, servers without resume, stale
// remote files, cancel, failures and their alert, the rate limit.
#include "media/podcasts.h"

#include "support/database_fixture.h"
#include "support/environment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ondi;
using namespace ondi::test;

namespace {

struct Alerte
{
    bool fenetre, url, uneFois;
    QList<QPair<QString, QString>> paires;
    int type;
    QString adresse;
};

class EnvoiPodcast : public FixtureBase
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        if (VariableKit("TEST_FTP_PORT").isEmpty())
            GTEST_SKIP() << "no FTP server from the test kit (TEST_FTP_PORT): run through scripts/test";
        ASSERT_TRUE(m_local.isValid());
        // One FTP user per test: its own folder, log and faults.
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_utilisateur = QStringLiteral("%1-%2-%3")
                            .arg(QString::fromLatin1(info->test_suite_name()), QString::fromLatin1(info->name()))
                            .arg(QCoreApplication::applicationPid());
        m_utilisateur.replace(u'/', u'-');
        ASSERT_TRUE(QDir().mkpath(dossierDistant() + QStringLiteral("/podcasts/2025")));
        m_podcasts.Reglages.FTP.Hote = VariableKit("TEST_FTP_HOST");
        m_podcasts.Reglages.FTP.Port = VariableKit("TEST_FTP_PORT").toInt();
        m_podcasts.Reglages.FTP.Login = m_utilisateur;
        m_podcasts.Reglages.FTP.Passe = VariableKit("TEST_FTP_PASSWORD");
        m_podcasts.Reglages.FTP.Passif = true;
        *m_podcasts.Alerte = {true, true, QStringLiteral("http://127.0.0.1:9/alerte.php")};
        m_podcasts.Journal = [this](const QString &t) { m_journal.append(t); };
        m_podcasts.DeclencherAlerte = [this](bool f, bool u, bool une, const QList<QPair<QString, QString>> &p, int t,
                                             const QString &a) {
            m_alertes.append({f, u, une, p, t, a});
        };
        QObject::connect(&m_podcasts, &TPodcasts::FinEnvoi, [this](qint64) { ++m_fins; });
    }

    QString dossierDistant() const { return VariableKit("TEST_FTP_ROOT") + u'/' + m_utilisateur; }
    QString distant() const { return dossierDistant() + QStringLiteral("/podcasts/2025/emission.mp3"); }

    void fautes(const QByteArray &json)
    {
        EcrireFichier(VariableKit("TEST_FTP_STATE") + u'/' + m_utilisateur + QStringLiteral(".json"), json);
    }
    QStringList commandes() const
    {
        const QByteArray log = LireFichier(VariableKit("TEST_FTP_STATE") + u'/' + m_utilisateur
                                           + QStringLiteral(".log"));
        return QString::fromUtf8(log).split(u'\n', Qt::SkipEmptyParts);
    }

    QByteArray fichierLocal(qsizetype taille)
    {
        QByteArray octets(taille, Qt::Uninitialized);
        QRandomGenerator generateur(42);
        for (char &c : octets)
            c = char(generateur.generate() & 0xff);
        m_fichier = m_local.filePath(QStringLiteral("Emission du matin.mp3"));
        EcrireFichier(m_fichier, octets);
        return octets;
    }

    // Queues the file and starts it; true once the worker has reported its end.
    // The wait only guards against a hung worker: on a loaded machine the
    // one-threaded test server may take each attempt to its time-outs.
    int envoyer(int delaiMs = 120000)
    {
        TPodcast p;
        p.Nom = m_fichier;
        p.RepertoireFTP = QStringLiteral("podcasts\\2025");
        p.NomFTP = QStringLiteral("emi/ssion.mp3");
        p.Date = 1000;
        const int index = m_podcasts.EnregistrerInfosPodcast(p, false);
        EXPECT_GE(index, 0);
        m_id = m_podcasts.Liste().value(index).Id;
        EXPECT_TRUE(m_podcasts.LancerEnvoiPodcast(index));
        return QTest::qWaitFor([this] { return m_fins > 0; }, delaiMs);
    }

    int lignesTable()
    {
        int n = -1;
        LireLignes(QStringLiteral("SELECT COUNT(*) FROM podcasting"), [&n](const Requete &r) { n = int(r.entier(0)); });
        return n;
    }

    QTemporaryDir m_local;
    QString m_utilisateur;
    QString m_fichier;
    TListe<TPodcast> m_liste;
    TPodcasts m_podcasts{m_liste};
    QStringList m_journal;
    QList<Alerte> m_alertes;
    int m_fins = 0;
    qint64 m_id = -1;
};

TEST_F(EnvoiPodcast, ACutUploadResumesFromTheRemoteSizeLessFourKilobytes)
{
    const QByteArray octets = fichierLocal(2'000'000);
    fautes(R"({"cut_after": 1000000, "cuts": 1})");
    ASSERT_TRUE(envoyer());

    EXPECT_EQ(LireFichier(distant()), octets);
    const QStringList c = commandes();
    const qsizetype rest = c.indexOf(QStringLiteral("REST 995904"));
    ASSERT_GE(rest, 0) << c.join(u'|').toStdString();
    EXPECT_EQ(c.value(rest + 1), QStringLiteral("STOR /podcasts/2025/emission.mp3"));
    // Binary before the probe's REST and SIZE, and before the resume's REST.
    const qsizetype probe = c.indexOf(QStringLiteral("REST 1"));
    ASSERT_GE(probe, 0);
    EXPECT_EQ(c.lastIndexOf(QStringLiteral("TYPE I"), probe), probe - 1);
    EXPECT_EQ(c.count(QStringLiteral("STOR /podcasts/2025/emission.mp3")), 2);
    EXPECT_FALSE(c.contains(QStringLiteral("APPE /podcasts/2025/emission.mp3")));
    // Done: the row leaves the table and the list, without an alert.
    EXPECT_EQ(m_podcasts.IndexId(m_id), -1);
    EXPECT_EQ(lignesTable(), 0);
    EXPECT_TRUE(m_alertes.isEmpty());
    EXPECT_TRUE(
        m_journal.last().startsWith(QStringLiteral("Podcasting correctement terminé de : Emission du matin.mp3")));
}

TEST_F(EnvoiPodcast, WithoutRestTheWholeFileGoesAgain)
{
    const QByteArray octets = fichierLocal(1'500'000);
    fautes(R"({"cut_after": 700000, "cuts": 1, "refuse_rest": true})");
    ASSERT_TRUE(envoyer());

    EXPECT_EQ(LireFichier(distant()), octets);
    const QStringList c = commandes();
    // The probe's "REST 1" (once per retry: a loaded machine can time an
    // attempt out before its STOR) and never a resume offset.
    EXPECT_EQ(c.filter(QRegularExpression(QStringLiteral("^REST [1-9]"))),
              c.filter(QRegularExpression(QStringLiteral("^REST 1$"))))
        << c.join(u'|').toStdString();
    EXPECT_FALSE(c.filter(QRegularExpression(QStringLiteral("^REST 1$"))).isEmpty());
    EXPECT_GE(c.count(QStringLiteral("STOR /podcasts/2025/emission.mp3")), 2);
    EXPECT_EQ(lignesTable(), 0);
}

// An older, larger file of that name is on the server and the first attempt
// fails before its STOR: the second one must not take that file for an
// earlier part of ours.
TEST_F(EnvoiPodcast, AStaleLargerRemoteFileIsRewrittenFromTheStart)
{
    const QByteArray octets = fichierLocal(600'000);
    EcrireFichier(distant(), QByteArray(900'000, 'x'));
    fautes(R"({"refuse_logins": 1})");
    ASSERT_TRUE(envoyer());

    EXPECT_EQ(LireFichier(distant()), octets);
    const QStringList c = commandes();
    EXPECT_EQ(c.count(QStringLiteral("PASS ******")), 2);
    EXPECT_TRUE(c.filter(QStringLiteral("REST")).isEmpty()) << c.join(u'|').toStdString();
    EXPECT_EQ(lignesTable(), 0);
}

TEST_F(EnvoiPodcast, CancelDeletesThePartialFileWithoutAlert)
{
    fichierLocal(3'000'000);
    m_podcasts.Reglages.FTP.Debit = 200; // kB/s: time to cancel mid-way
    TPodcast p;
    p.Nom = m_fichier;
    p.RepertoireFTP = QStringLiteral("/podcasts/2025/");
    p.NomFTP = QStringLiteral("emission.mp3");
    const int index = m_podcasts.EnregistrerInfosPodcast(p, false);
    m_id = m_podcasts.Liste().value(index).Id;
    qint64 position = 0;
    QObject::connect(&m_podcasts, &TPodcasts::Progression, [&position](qint64, qint64 pos, qint64) { position = pos; });
    ASSERT_TRUE(m_podcasts.LancerEnvoiPodcast(index));
    EXPECT_TRUE(m_podcasts.EnvoiPodcastEnCours());
    ASSERT_TRUE(QTest::qWaitFor([&] { return position > 100'000; }, 15000));
    ASSERT_TRUE(QFileInfo::exists(distant()));

    m_podcasts.ArreterEnvoiPodcast();
    // It returns once the worker has ended; its end report came meanwhile.
    EXPECT_FALSE(m_podcasts.ThreadPodcastingFTP.Occupe());
    EXPECT_EQ(m_fins, 1);

    EXPECT_TRUE(commandes().contains(QStringLiteral("DELE /podcasts/2025/emission.mp3")));
    EXPECT_FALSE(QFileInfo::exists(distant()));
    EXPECT_TRUE(m_journal.last().startsWith(QStringLiteral("Podcasting stoppé de : ")));
    EXPECT_TRUE(m_alertes.isEmpty());
    ASSERT_GE(m_podcasts.IndexId(m_id), 0);
    EXPECT_EQ(m_podcasts.Liste()[m_podcasts.IndexId(m_id)].Etat, -1);
    int etat = 0;
    LireLignes(QStringLiteral("SELECT etat FROM podcasting"), [&etat](const Requete &r) { etat = int(r.entier(0)); });
    EXPECT_EQ(etat, -1);
}

// The scheduler keeps ticking while the interrupted upload ends: another
// transfer that is due waits until the slot is free. The server answers the
// DELE of the partial file late, so the upload is still ending when the wait
// begins.
TEST_F(EnvoiPodcast, NothingStartsWhileAnInterruptedUploadEnds)
{
    fichierLocal(3'000'000);
    fautes(R"({"dele_delay_ms": 300})");
    m_podcasts.Reglages.FTP.Debit = 200;
    TPodcast suivant;
    suivant.Nom = m_fichier;
    suivant.RepertoireFTP = QStringLiteral("/podcasts/2025/");
    suivant.NomFTP = QStringLiteral("suivant.mp3");
    suivant.Date = 2000;
    const qint64 idSuivant = m_podcasts.Liste().value(m_podcasts.EnregistrerInfosPodcast(suivant, false)).Id;
    TPodcast premier = suivant;
    premier.NomFTP = QStringLiteral("emission.mp3");
    premier.Date = 1000;
    m_podcasts.EnregistrerInfosPodcast(premier, false);
    qint64 position = 0;
    QObject::connect(&m_podcasts, &TPodcasts::Progression, [&position](qint64, qint64 pos, qint64) { position = pos; });
    m_podcasts.PlanifierPodcasts(3000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return position > 100'000; }, 15000));

    bool tic = false;
    QObject horloge;
    QTimer::singleShot(0, &horloge, [&] {
        tic = true;
        m_podcasts.PlanifierPodcasts(3000);
    });
    m_podcasts.ArreterEnvoiPodcast();
    EXPECT_TRUE(tic) << "the clock's tick came during the wait";
    EXPECT_FALSE(m_podcasts.EnvoiPodcastEnCours());
    EXPECT_EQ(m_podcasts.Liste().value(m_podcasts.IndexId(idSuivant)).Etat, 1);
    // The next tick starts it.
    m_podcasts.PlanifierPodcasts(3000);
    EXPECT_EQ(m_podcasts.IdEnCours(), idSuivant);
    m_podcasts.ArreterEnvoiPodcast();
}

// Each transfer fails all of its attempts; the row stays, failed, with one
// alert carrying the scheduled time in UTC, the file and its destination.
TEST_F(EnvoiPodcast, FailuresEndWithTheTransferProblemAndOneAlert)
{
    fichierLocal(200'000);
    struct Cas
    {
        const char *nom;
        std::function<void()> preparer;
    };
    const Cas cas[] = {
        {"four cut attempts", [this] { fautes(R"({"cut_after": 5000, "cuts": 4})"); }},
        {"a wrong password", [this] { m_podcasts.Reglages.FTP.Passe = QStringLiteral("faux"); }},
        {"an unreachable host", [this] { m_podcasts.Reglages.FTP.Port = 1; }},
    };
    TPodcast autre;
    autre.Nom = QStringLiteral("/nulle/part.mp3");
    autre.Date = 4'000'000'000;
    const qint64 idAutre = m_liste.elements.value(m_podcasts.EnregistrerInfosPodcast(autre, false)).Id;
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const TReglagesFTP avant = m_podcasts.Reglages.FTP;
        c.preparer();
        m_alertes.clear();
        m_fins = 0;
        ASSERT_TRUE(envoyer());
        m_podcasts.Reglages.FTP = avant;
        fautes("{}");
        EXPECT_TRUE(m_journal.last().startsWith(QStringLiteral("Problème de transfert durant le podcasting de : ")));
        ASSERT_EQ(m_alertes.size(), 1);
        const Alerte &a = m_alertes[0];
        EXPECT_EQ(a.type, 3);
        EXPECT_TRUE(a.uneFois);
        EXPECT_TRUE(a.fenetre && a.url);
        EXPECT_EQ(a.adresse, QStringLiteral("http://127.0.0.1:9/alerte.php"));
        const QList<QPair<QString, QString>> attendues{
            {QStringLiteral("date"), QString::number(UnixLocaleVersUTC(1000))},
            {QStringLiteral("source"), m_fichier},
            {QStringLiteral("destination"), QStringLiteral("/podcasts/2025/emission.mp3")},
        };
        EXPECT_EQ(a.paires, attendues);
        ASSERT_GE(m_podcasts.IndexId(m_id), 0);
        EXPECT_EQ(m_podcasts.Liste()[m_podcasts.IndexId(m_id)].Etat, -1);
        EXPECT_GE(m_podcasts.IndexId(idAutre), 0) << "the other rows stay";
    }
    EXPECT_EQ(lignesTable(), 4);
}

TEST_F(EnvoiPodcast, AMissingFileFailsAtOnce)
{
    m_fichier = m_local.filePath(QStringLiteral("absent.mp3"));
    ASSERT_TRUE(envoyer());
    // At once: the server never hears of it.
    EXPECT_TRUE(commandes().isEmpty()) << commandes().join(u'|').toStdString();
    EXPECT_TRUE(
        m_journal.last().startsWith(QStringLiteral("Erreur (fichier inaccessible ?) durant le podcasting de : ")));
    EXPECT_EQ(m_alertes.size(), 1);
    EXPECT_EQ(m_podcasts.Liste()[m_podcasts.IndexId(m_id)].Etat, -1);
}

// A behaviour, not a speed target: the limit holds the upload back.
TEST_F(EnvoiPodcast, TheRateLimitHoldsTheUploadBack)
{
    const QByteArray octets = fichierLocal(300 * 1024);
    m_podcasts.Reglages.FTP.Debit = 100;
    QElapsedTimer chrono;
    chrono.start();
    ASSERT_TRUE(envoyer());
    EXPECT_GE(chrono.elapsed(), 2500);
    EXPECT_EQ(LireFichier(distant()), octets);
}

} // namespace
