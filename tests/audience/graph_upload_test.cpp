// The web upload of the day's graph on an injected clock against the
// scripted peer: when the next upload comes after a success, a refusal or a
// network failure, yesterday's final graph after a date change, and what
// each post carries.
#include "audience/audience_graphs.h"
#include "support/database_fixture.h"
#include "support/fake_http_peer.h"
#include "support/local_time.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace ondi;
using namespace ondi::test;

namespace {

// Drives the upload scheduler by hand: tic() sets the injected clock, fires one timer tick and
// waits for the upload it may start, and prochainEnvoi() repeats this second by second to measure
// a delay. The posts go to a local scripted peer, whose answers must be queued before the upload
// that uses them. The tests then look at the moment of the next upload, at the requests the peer
// received and at the signals counted by the fixture. Settings are changed in place between ticks,
// and the next upload uses the new values.
constexpr auto &local = test::UnixLocal;

class EnvoiGraphiques : public test::FixtureBase
{
protected:
    // Prepares an hourless setting that can send at once: uploads enabled, an HTTP address on the
    // peer, a two hour interval and a small PNG. The timer is restarted at one hour so that no
    // real tick falls among those of a test, and the clock is replaced by m_maintenant.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        m_reglages.Outil = true;
        m_reglages.Graphiques.URL = m_pair.url(QStringLiteral("/phpuploadgraphe.php"));
        m_reglages.Graphiques.URLIntervalle = 2;
        m_reglages.Graphiques.Type = 1; // PNG
        m_reglages.Graphiques.Nom = QStringLiteral("Audience \\YYYY-MM-DD\\");
        m_reglages.Graphiques.TailleX = 200;
        m_reglages.Graphiques.TailleY = 200;
        m_graphiques = std::make_unique<TGraphiquesAudience>(m_listes, m_reglages);
        m_graphiques->HorlogeProgrammationUploadGraphe.stop();
        m_graphiques->HorlogeProgrammationUploadGraphe.start(3600 * 1000); // ticks come from the test
        m_graphiques->Maintenant = [this] { return m_maintenant; };
        // Counts the ends of uploads alone, as other modes use the same signal. tic() compares
        // this count before and after a tick.
        QObject::connect(&*m_graphiques, &TGraphiquesAudience::FinGraphique, [this](int mode, bool, bool) {
            if (mode == kModeUpload)
                ++m_fins;
        });
        QObject::connect(&*m_graphiques, &TGraphiquesAudience::ActiverForcerMAJ,
                         [this](bool actif) { m_boutons.append(actif); });
    }
    // The handlers and the clock refer to members of this fixture, so the object is destroyed
    // before them.
    void TearDown() override
    {
        m_graphiques.reset();
        FixtureBase::TearDown();
    }

    // One tick of the timer at that moment; true when an upload ran (and
    // has ended).
    bool tic(qint64 maintenant)
    {
        // The clock is set before the tick, since the tick decides from it whether an upload is
        // due.
        m_maintenant = maintenant;
        const int avant = m_fins;
        m_graphiques->HorlogeProgrammationUploadGrapheTimer();
        if (!m_graphiques->UploadEnCours())
            return false;
        QElapsedTimer chrono;
        chrono.start();
        // Stops at the end signal or after 20 seconds, so an upload that hangs fails the check
        // below instead of blocking the run.
        while (m_fins == avant && chrono.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(m_fins, avant + 1) << "the upload did not end";
        EXPECT_FALSE(m_graphiques->UploadEnCours());
        return true;
    }

    // The first moment after `depuis` (scanning second by second up to
    // `limite` seconds) at which a tick starts an upload; -1 for none.
    qint64 prochainEnvoi(qint64 depuis, qint64 limite)
    {
        // Both ends are tried. The upload found has already run when the moment is returned, so it
        // has used up a queued answer.
        for (qint64 t = depuis; t <= depuis + limite; ++t)
            if (tic(t))
                return t;
        return -1;
    }

    PairHttpFactice m_pair;
    TListesAudience m_listes;
    TReglagesAudience m_reglages;
    std::unique_ptr<TGraphiquesAudience> m_graphiques;
    qint64 m_maintenant = 0;
    int m_fins = 0;
    QList<bool> m_boutons;
};

// A port on which nothing listens: the connection is refused.
QString adresseRefusee()
{
    // Port 0 lets the system pick a free port; closing the server then leaves that port without a
    // listener.
    QTcpServer serveur;
    serveur.listen(QHostAddress::LocalHost, 0);
    const quint16 port = serveur.serverPort();
    serveur.close();
    return QStringLiteral("http://127.0.0.1:%1/phpuploadgraphe.php").arg(port);
}

// The delay depends on whether the peer could be reached, not on what it said: "error" waits as
// long as "ok", and just the refused connection is tried again after ten minutes. The upload goes
// out on the first second past the delay, hence 7201 for two hours and 601 for ten minutes.
TEST_F(EnvoiGraphiques, LaReponseDecideDuProchainEnvoi)
{
    struct Cas
    {
        const char *nom;
        std::optional<QByteArray> reponse; // none: the connection is refused
        qint64 delai;                      // until the next upload
    };
    // Ten uploads about two hours apart stay within the day.
    const qint64 t0 = local(2026, 12, 15, 2, 10);
    const QString adresse = m_reglages.Graphiques.URL;
    qint64 t = t0;
    m_pair.Ajouter(ReponseScriptee::Statut(200, "ok"));
    ASSERT_TRUE(tic(t)); // the first tick after start sends at once
    for (const Cas &cas : {Cas{"ok", QByteArray("ok"), 7201}, Cas{"refused", std::nullopt, 601},
                           Cas{"OK in capitals", QByteArray("OK"), 7201}, Cas{"error", QByteArray("error"), 7201},
                           Cas{"ok and a line end", QByteArray("ok\n"), 7201}}) {
        SCOPED_TRACE(cas.nom);
        m_reglages.Graphiques.URL = cas.reponse ? adresse : adresseRefusee();
        // A refused connection does not reach the peer, so an answer queued for it would be left
        // over for the next upload.
        if (cas.reponse)
            m_pair.Ajouter(ReponseScriptee::Statut(200, *cas.reponse));
        // The upload being judged runs after the previous one's delay.
        const qint64 envoi = prochainEnvoi(t + 1, 8000);
        // Also stops the case when no upload was found, as -1 is below t.
        ASSERT_GT(envoi, t);
        t = envoi;
        // The upload that ends the measured delay must succeed, so that the next case starts from
        // a normal two hour wait.
        m_pair.Ajouter(ReponseScriptee::Statut(200, "ok"));
        m_reglages.Graphiques.URL = adresse;
        EXPECT_EQ(prochainEnvoi(t + 1, 8000) - t, cas.delai);
        t += cas.delai;
    }
}

// Covers both ways to start an upload, a tick and a direct call, and the content of the post with
// and without a password. The file part keeps its plain name and a generic content type, while its
// data starts with the PNG signature.
TEST_F(EnvoiGraphiques, ChaqueEnvoiPosteLeFichierDuJourCommeArchive)
{
    m_pair.Ajouter(ReponseScriptee::Statut(200, "ok"));
    ASSERT_TRUE(tic(local(2026, 12, 15, 10)));
    ASSERT_EQ(m_pair.requetes().size(), 1);
    const QList<PartieFormulaire> parties = PartiesFormulaire(m_pair.requetes().at(0));
    ASSERT_EQ(parties.size(), 1) << "no password: no motdepasse";
    EXPECT_EQ(parties.at(0).nom, "archive");
    EXPECT_TRUE(parties.at(0).enTetes.contains("filename=\"Audience 2026-12-15.png\""));
    EXPECT_TRUE(parties.at(0).enTetes.toLower().contains("content-type: application/octet-stream"));
    EXPECT_TRUE(parties.at(0).contenu.startsWith("\x89PNG"));
    EXPECT_EQ(m_boutons, (QList<bool>{false, true})) << "\"Forcer màj\" off during the upload";

    m_reglages.MotDePasse = QStringLiteral("s3cret");
    m_pair.Ajouter(ReponseScriptee::Statut(200, "ok"));
    // The direct call does not wait for the interval after the first upload. It does not go
    // through tic(), so the loop below waits for the second end itself.
    ASSERT_TRUE(m_graphiques->EnvoyerGraphiquesWeb());
    QElapsedTimer chrono;
    chrono.start();
    while (m_fins < 2 && chrono.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(m_pair.requetes().size(), 2);
    bool motDePasse = false;
    for (const PartieFormulaire &p : PartiesFormulaire(m_pair.requetes().at(1)))
        motDePasse |= p.nom == "motdepasse" && p.contenu == "s3cret";
    EXPECT_TRUE(motDePasse);
}

// At 22:00 the day was not over, so its graph was incomplete. The first upload after midnight
// sends the finished day and then the new one, two posts that count as a single upload with one
// end, hence the two queued answers.
TEST_F(EnvoiGraphiques, ApresUnChangementDeDateLaVeilleEstEnvoyeeDAbord)
{
    m_pair.Ajouter(ReponseScriptee::Statut(200, "ok"));
    ASSERT_TRUE(tic(local(2026, 12, 15, 22)));
    m_pair.Ajouter(ReponseScriptee::Statut(200, "ok"));
    m_pair.Ajouter(ReponseScriptee::Statut(200, "ok"));
    ASSERT_TRUE(tic(local(2026, 12, 16, 0, 30)));
    ASSERT_EQ(m_pair.requetes().size(), 3);
    // A request without parts gives an empty part here, so the check fails instead of reading past
    // the list.
    auto nom = [&](int i) { return PartiesFormulaire(m_pair.requetes().at(i)).value(0).enTetes; };
    EXPECT_TRUE(nom(1).contains("Audience 2026-12-15.png"));
    EXPECT_TRUE(nom(2).contains("Audience 2026-12-16.png"));
}

// The files of one upload are sent in order, and an answer other than a success ends the upload.
// One answer is queued for the second tick, as a single post is expected.
TEST_F(EnvoiGraphiques, UnRefusArreteLesJoursSuivants)
{
    m_pair.Ajouter(ReponseScriptee::Statut(200, "ok"));
    ASSERT_TRUE(tic(local(2026, 12, 15, 22)));
    m_pair.Ajouter(ReponseScriptee::Statut(200, "no"));
    ASSERT_TRUE(tic(local(2026, 12, 16, 0, 30)));
    EXPECT_EQ(m_pair.requetes().size(), 2) << "today's file is not sent after yesterday's was refused";
}

// The first tick would normally send at once, so each false comes from the setting under test:
// uploads turned off, an address of spaces, or a scheme that is not HTTP. The pairs hold copies,
// so changing the address in the loop does not alter the cases.
TEST_F(EnvoiGraphiques, RienSansOutilNiAdresseHttp)
{
    for (const auto &[outil, adresse] : {std::pair{false, m_reglages.Graphiques.URL}, std::pair{true, QString(" ")},
                                         std::pair{true, QStringLiteral("ftp://127.0.0.1/x.php")}}) {
        m_reglages.Outil = outil;
        m_reglages.Graphiques.URL = adresse;
        EXPECT_FALSE(tic(local(2026, 12, 15, 10)));
    }
    EXPECT_TRUE(m_pair.requetes().isEmpty());
}

} // namespace
