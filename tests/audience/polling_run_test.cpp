// Whole polling runs through the worker, on a scripted peer and a database
// of their own: what is stored, the "Forcer màj" button and the timer
// around a run, and a run stopped half-way.
#include "audience/listener_polling.h"
#include "foundation/database.h"
#include "support/database_fixture.h"
#include "support/fake_http_peer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

using namespace ondi;
using namespace ondi::test;

namespace {

// Waits with the main event loop running (it serves the worker's
// synchronous calls).
bool attendre(const std::function<bool()> &condition, int delaiMs = 15000)
{
    // A monotonic clock, so a change of the system time cannot shorten or stretch the wait. The
    // condition is tested before the deadline, so one that already holds returns at once.
    QElapsedTimer chrono;
    chrono.start();
    while (!condition()) {
        if (chrono.elapsed() > delaiMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns as soon as no event is pending, so without this pause the loop
        // would spin at full speed.
        QThread::msleep(5);
    }
    return true;
}

const QByteArray kShoutcast = "<?xml version=\"1.0\" standalone=\"yes\" ?><SHOUTCASTSERVER>"
                              "<CURRENTLISTENERS>5</CURRENTLISTENERS><MAXLISTENERS>100</MAXLISTENERS>"
                              "<AVERAGETIME>60</AVERAGETIME><STREAMSTATUS>1</STREAMSTATUS><BITRATE>128</BITRATE>"
                              "</SHOUTCASTSERVER>";
// This answer gives the bitrate and the capacity of 50 but no audience; the listeners come from
// the client list below.
const QByteArray kStatsIcecast = "<icestats><source mount=\"/live\"><bitrate>64</bitrate>"
                                 "<max_listeners>50</max_listeners></source></icestats>";
// Two listener elements make a count of 2, and their times of 20 and 40 an average of 30.
const QByteArray kClientsIcecast = "<icestats><source mount=\"/live\"><listener><Connected>20</Connected></listener>"
                                   "<listener><Connected>40</Connected></listener></source></icestats>";

// Runs the real polling object against one local peer that plays every server. Each server is
// entered both in the memory list and in the database under the same id. The tests change
// m_reglages after the object is built, and it works with the changed values.
class SondageComplet : public test::FixtureBase
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base set-up only leaves that function; this check stops here as
        // well, before the database is used.
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        m_reglages.Outil = true;
        m_reglages.Intervalle = 3;
        ajouter(1, kTypeAudienceShoutcast, {}, true);
        ajouter(2, kTypeAudienceIcecast, QStringLiteral("live"), true);
        ajouter(3, kTypeAudienceSteamcast, QStringLiteral("/stream"), false);
        m_sondage = std::make_unique<TSondageAudience>(m_listes, m_reglages);
        // Stopped so that only the tests start a run, and so that a timer found active later must
        // have been restarted by the code under test.
        m_sondage->HorlogeEnvoiServeurs.stop();
        m_sondage->Maintenant = [] { return qint64(1765800000); };
        QObject::connect(&*m_sondage, &TSondageAudience::ActiverForcerMAJ,
                         [this](bool actif) { m_forcerMAJ.append(actif); });
        QObject::connect(&*m_sondage, &TSondageAudience::ActualiserAudience, [this] { ++m_actualisations; });
    }
    void TearDown() override
    {
        // Destroyed before the base fixture is taken down, and while the members its signal
        // handlers write to still exist: m_forcerMAJ and m_actualisations are declared after it
        // and would otherwise go first.
        m_sondage.reset();
        FixtureBase::TearDown();
    }

    void ajouter(qint64 id, int type, const QString &montage, bool actif)
    {
        TServeur s;
        s.Id = id;
        s.TypeServeur = type;
        // All servers share the peer's address, so the requested path is what tells them apart in
        // chemins().
        s.Adresse = QStringLiteral("127.0.0.1:%1").arg(m_pair.port());
        s.Login = QStringLiteral("admin");
        s.Passe = QStringLiteral("pw");
        s.Montage = montage;
        s.Actif = actif;
        m_listes.Serveurs.elements.append(s);
        Executer(QStringLiteral("INSERT INTO serveurs (id, pseudo, adresse, type, login, passe, montage, actif) "
                                "VALUES (?, '', ?, ?, '', '', ?, ?)"),
                 {id, s.Adresse, type, montage, actif ? 1 : 0});
    }

    // Takes a position in the list, not an id: serveur(0) is the server with id 1.
    const TServeur &serveur(int i) const { return m_listes.Serveurs.elements.at(i); }

    static QStringList statistiques()
    {
        QStringList lignes;
        Requete r(QStringLiteral("SELECT serveur_id, etat, auditeurs FROM statistiques ORDER BY serveur_id"));
        while (r.suivante())
            lignes.append(QStringLiteral("%1 %2 %3").arg(r.entier(0)).arg(r.entier(1)).arg(r.entier(2)));
        return lignes;
    }

    bool finDuSondage()
    {
        // Waits for the last button signal as well as the end of the run, so the signal has
        // arrived before the checks. The empty test matters because last() needs at least one
        // element.
        return attendre(
            [this] { return !m_sondage->SondageEnCours() && !m_forcerMAJ.isEmpty() && m_forcerMAJ.last(); });
    }

    QStringList chemins() const
    {
        QStringList resultat;
        for (const RequeteRecue &r : m_pair.requetes())
            resultat.append(QString::fromLatin1(r.chemin));
        return resultat;
    }

    PairHttpFactice m_pair;
    TListesAudience m_listes;
    TReglagesAudience m_reglages;
    std::unique_ptr<TSondageAudience> m_sondage;
    QList<bool> m_forcerMAJ;
    int m_actualisations = 0;
};

} // namespace

TEST_F(SondageComplet, ModeDirect)
{
    // The delayed answer keeps the run in progress while the checks below are made.
    m_pair.Definir("/admin.cgi", ReponseScriptee::Statut(200, kShoutcast).Delai(200));
    m_pair.Definir("/admin/stats", ReponseScriptee::Statut(200, kStatsIcecast));
    m_pair.Definir("/admin/listclients", ReponseScriptee::Statut(200, kClientsIcecast));

    m_sondage->ForcerMiseAJour(false);
    EXPECT_TRUE(m_sondage->SondageEnCours());
    EXPECT_FALSE(m_sondage->SurveillanceAudiencePrete());
    ASSERT_FALSE(m_forcerMAJ.isEmpty());
    EXPECT_FALSE(m_forcerMAJ.last());
    EXPECT_FALSE(m_sondage->HorlogeEnvoiServeurs.isActive());
    // One run at a time: neither the button nor the timer starts another.
    m_sondage->ForcerMiseAJour(false);
    // These extra calls would show up as repeated paths in the exact list of requests below.
    m_sondage->HorlogeEnvoiServeursTimer();

    ASSERT_TRUE(finDuSondage());
    // Shoutcast takes one request and Icecast two, in list order; the disabled third server is not
    // asked.
    EXPECT_EQ(chemins(), QStringList({"/admin.cgi", "/admin/stats", "/admin/listclients"}));
    EXPECT_EQ(statistiques(), QStringList({"1 3 5", "2 3 2"}));
    EXPECT_EQ(serveur(0).Etat, kEtatAudienceOK);
    EXPECT_EQ(serveur(1).Auditeurs, 2);
    EXPECT_EQ(serveur(1).Moyenne, 30);
    EXPECT_EQ(serveur(1).Slots, 50);
    EXPECT_EQ(serveur(2).Etat, kEtatAudienceNonTeste);
    // The 5 listeners of the first server plus the 2 of the second.
    EXPECT_EQ(m_sondage->TotalAuditeurs(), 7);
    EXPECT_EQ(m_actualisations, 1);
    EXPECT_TRUE(m_sondage->HorlogeEnvoiServeurs.isActive());
    // The interval is set in minutes and the timer counts milliseconds, so 3 becomes 180000.
    EXPECT_EQ(m_sondage->HorlogeEnvoiServeurs.interval(), 3 * 60000);
    EXPECT_TRUE(m_sondage->SurveillanceAudiencePrete());
}

TEST_F(SondageComplet, ModeScriptAvecResultatBrut)
{
    // The length is given because the text holds NULs: 13 characters, a NUL, the 0 and two NULs
    // make 17. The literal is split so that the 0 after the first NUL is not read as part of its
    // octal escape.
    m_pair.Definir("/phpanalyse.php",
                   ReponseScriptee::Statut(200,
                                           QByteArray("3|10|4|128|50\0"
                                                      "0\0\0",
                                                      17)));
    m_reglages.ScriptPHP = true;
    m_reglages.URLEnvoi = m_pair.url(QStringLiteral("/phpanalyse.php"));
    m_reglages.MotDePasse = QStringLiteral("k3y");
    QStringList affiches;
    // Declared after affiches and so destroyed before it, which cuts the connection while the list
    // still exists; m_sondage itself outlives the test body.
    QObject contexte; // the listener goes with this test's locals
    QObject::connect(&*m_sondage, &TSondageAudience::AfficherResultatBrut, &contexte,
                     [&affiches](const QString &t) { affiches.append(t); });

    m_sondage->ForcerMiseAJour(true);
    ASSERT_TRUE(finDuSondage());

    EXPECT_EQ(affiches, QStringList({"3|10|4|128|50\r\n0"}));
    EXPECT_EQ(statistiques(), QStringList({"1 3 4", "2 0 0"}));
    // One request covers both enabled servers in script mode. The check is fatal because at(0)
    // below needs an element.
    ASSERT_EQ(m_pair.nombreRequetes(), 1);
    const QByteArray corps = m_pair.requetes().at(0).corps;
    EXPECT_TRUE(corps.contains("name=\"motdepasse\""));
    EXPECT_TRUE(corps.contains("k3y"));
    EXPECT_FALSE(corps.contains("name=\"adresse2\""));
}

// A run that cannot go on (no script address, tool off) does not start.
TEST_F(SondageComplet, RienSansConfiguration)
{
    m_reglages.ScriptPHP = true;
    m_sondage->ForcerMiseAJour(false);
    // Script mode is switched off again so that the disabled tool is the only reason left for the
    // timer not to start a run.
    m_reglages.ScriptPHP = false;
    m_reglages.Outil = false;
    m_sondage->HorlogeEnvoiServeursTimer();
    EXPECT_FALSE(m_sondage->ThreadServeurs);
    EXPECT_FALSE(m_sondage->SondageEnCours());
    EXPECT_EQ(m_pair.nombreConnexions(), 0);
}

// Stopped while a server keeps it waiting, a run stores nothing, asks no
// further server and leaves the button and the timer ready again.
TEST_F(SondageComplet, ArretEnCoursDeRoute)
{
    m_pair.Definir("/admin.cgi", ReponseScriptee::Silence());
    // Far longer than the 15 seconds attendre() allows, so the run cannot end by its own read
    // timeout and only Arreter() can break the wait.
    m_sondage->DelaiLectureDirectMs = 60000;
    m_sondage->ForcerMiseAJour(false);
    // The stop must come after the request has reached the peer, otherwise it might hit a run that
    // has not asked anything yet.
    ASSERT_TRUE(attendre([this] { return m_pair.nombreRequetes() == 1; }));

    m_sondage->Arreter();
    // Checked without running the event loop in between, so Arreter() must have finished with the
    // thread by the time it returns.
    EXPECT_FALSE(m_sondage->ThreadServeurs);
    EXPECT_FALSE(m_sondage->SondageEnCours());
    EXPECT_EQ(chemins(), QStringList({"/admin.cgi"}));
    EXPECT_TRUE(statistiques().isEmpty());
    EXPECT_EQ(serveur(0).Etat, kEtatAudienceNonTeste);
    // The test counters must stay at 0 too, since an interrupted poll would otherwise lower the
    // availability of its servers.
    EXPECT_EQ(ValeurUnique(QStringLiteral("SELECT SUM(tests) FROM serveurs")).toInt(), 0);
    EXPECT_EQ(m_actualisations, 0);
    ASSERT_FALSE(m_forcerMAJ.isEmpty());
    EXPECT_TRUE(m_forcerMAJ.last());
    // SetUp stopped the timer, so it can only be active here if it was started again around the
    // stopped run.
    EXPECT_TRUE(m_sondage->HorlogeEnvoiServeurs.isActive());
}
