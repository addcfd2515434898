// Every reader of the program's HTTP replies, on the run as the program
// assembles it, against a local peer that answers badly, set where an
// operator sets that reader's address: an endless reply (an address typed
// with a stream mount), a reply past the reader's limit, a trickle that is
// never silent long enough for the read time-out, a status page of many
// small elements under the byte limit. Each request ends as a
// failure (the cron reply cut, and said so) within its deadline, the peer
// could hand over only its limit and what the socket buffers hold, and the
// title goes on air each second all the while.
#include "audience/listener_polling.h"
#include "foundation/database.h"
#include "foundation/http.h"
#include "foundation/texts.h"
#include "media/cron_task.h"
#include "shell/data_folder.h"
#include "support/environment.h"
#include "support/fake_http_peer.h"
#include "support/started_run.h"
#include "titling/titling.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace ondi;
using test::ReponseScriptee;

namespace {

// What a reader left when its request ended: a failure, or (the cron call)
// a reply shown cut.
enum class Issue { Echec, Coupee };

// What the readers leave on the started run, gathered as they go.
struct Contexte
{
    QStringList lignesEnvoi; // the web post's journal
    // A peer of its own, where a reader needs a second address (the failing
    // audience server whose outage calls the alert address).
    std::unique_ptr<test::PairHttpFactice> autrePair;
};

struct Lecteur
{
    int delaiMaximalMs; // the deadline of its request
    qint64 limite;      // the bytes it reads at most
    // Before the start, on the run's database (a list the operator filled).
    std::function<void(Contexte &, const QString &url)> preparerBase;
    // On the started core, before its clocks run (the settings' values).
    std::function<void(TProgramme &, Contexte &, const QString &url)> regler;
    // The request has ended as issue says, as the program shows it.
    std::function<bool(TProgramme &, Contexte &, Issue)> fini;
};

// "127.0.0.1:port", as the server lists hold an address.
QString HotePort(const QString &url)
{
    return QStringLiteral("127.0.0.1:%1").arg(QUrl(url).port());
}

bool JournalCronContient(TProgramme &programme, const QString &ligne)
{
    return programme.Cron().Journal().contains(ligne);
}

const std::map<std::string, Lecteur> &Lecteurs()
{
    static const std::map<std::string, Lecteur> lecteurs = {
        {"TitlePush",
         {kDelaiRequeteCourteMs,
          kTailleReponseCourte,
          [](Contexte &, const QString &url) {
              // A Shoutcast server: any reply, or an error, leaves it red.
              Executer("INSERT INTO titrage_serveurs (id, adresse, type, login, passe, montage, encodage, actif) "
                       "VALUES (1, ?, 0, 'admin', 'secret', '/', 0, -1)",
                       {HotePort(url)});
          },
          {},
          [](TProgramme &programme, Contexte &, Issue) {
              const auto &serveurs = programme.Listes().Titrage.ServeursDiffusion.elements;
              return !serveurs.isEmpty() && serveurs.first().Etat == kEtatServeurEchec
                  && !programme.Titrage().Poussee.Reponse(1).isEmpty();
          }}},
        {"WebPost",
         {kDelaiRequeteCourteMs,
          kTailleReponseCourte,
          {},
          [](TProgramme &programme, Contexte &c, const QString &url) {
              programme.Titrage().Envoi.URLEnvoi = url;
              programme.Titrage().Envoi.Decalage = 0;
              QObject::connect(&programme.Titrage().Envoi, &TFileEnvoi::AjouterLigneJournal,
                               [&c](const QString &ligne) { c.lignesEnvoi << ligne; });
          },
          [](TProgramme &, Contexte &c, Issue) {
              return !c.lignesEnvoi.isEmpty() && c.lignesEnvoi.first().contains(u' ' + Texte(99) + u' ');
          }}},
        {"Cron",
         {kDelaiMaximalCronMs,
          kTailleReponseCronMax,
          {},
          [](TProgramme &programme, Contexte &, const QString &url) {
              programme.Cron().Reglages = {true, url, 120};
          },
          [](TProgramme &programme, Contexte &, Issue issue) {
              if (issue == Issue::Echec)
                  return JournalCronContient(programme, QStringLiteral("-- ") + Texte(99) + QStringLiteral(" --"));
              // The reply's first bytes, then the mark that says they are all.
              const QString marque = MarqueReponseCoupeeCron().trimmed();
              return JournalCronContient(programme, QString(int(kTailleReponseCronMax), u'x'))
                  && JournalCronContient(programme, marque);
          }}},
        {"CustomMessages",
         {kDelaiRequeteCourteMs,
          kTailleReponseCourte,
          {},
          [](TProgramme &programme, Contexte &, const QString &url) {
              programme.Titrage().Messages.Reglages = {true, url, QStringLiteral("Bonne écoute")};
          },
          // A post was made and none went through (a failed one is made again
          // once the interval has passed).
          [](TProgramme &programme, Contexte &, Issue) {
              const TMessagesPersonnalises &messages = programme.Titrage().Messages;
              return messages.DernierEnvoiMessage > 0 && messages.DernierMessageEnvoye.isEmpty();
          }}},
        {"AudiencePoll",
         {kDelaiMaximalDirectMs, kTailleReponseMax,
          [](Contexte &, const QString &url) {
              Executer("INSERT INTO serveurs (id, pseudo, adresse, type, login, passe, montage, actif) "
                       "VALUES (1, 'Principal', ?, 0, 'admin', '', '', -1)",
                       {HotePort(url)});
              Executer("INSERT INTO configuration (Cle, Valeur) VALUES ('index_serveurs', '1')");
          },
          [](TProgramme &programme, Contexte &, const QString &) {
              programme.ReglagesAudience().Outil = true;
              programme.ReglagesAudience().ScriptPHP = false;
              programme.ReglagesAudience().Intervalle = 1;
          },
          // The outage is recorded: the poll's row says the server failed.
          [](TProgramme &, Contexte &, Issue) {
              return ValeurUnique(
                         QStringLiteral("SELECT COUNT(*) FROM statistiques WHERE serveur_id = 1 AND etat <> 3"))
                         .toInt()
                  > 0;
          }}},
        {"AudienceAlert",
         {kDelaiMaximalAlerteMs, kTailleReponseAlerteMax,
          [](Contexte &c, const QString &) {
              // An audience server that answers 404 fails the first poll,
              // whose failure calls the alert address.
              c.autrePair = std::make_unique<test::PairHttpFactice>();
              Executer("INSERT INTO serveurs (id, pseudo, adresse, type, login, passe, montage, actif) "
                       "VALUES (1, 'Principal', ?, 0, 'admin', '', '', -1)",
                       {QStringLiteral("127.0.0.1:%1").arg(c.autrePair->port())});
              Executer("INSERT INTO configuration (Cle, Valeur) VALUES ('index_serveurs', '1')");
          },
          [](TProgramme &programme, Contexte &, const QString &url) {
              TReglagesAudience &reglages = programme.ReglagesAudience();
              reglages.Outil = true;
              reglages.ScriptPHP = false;
              reglages.Intervalle = 1;
              reglages.Alertes.Pannes = 1;
              reglages.Alertes.Serveurs.Url = true;
              reglages.Alertes.Serveurs.Adresse = url;
          },
          [](TProgramme &programme, Contexte &, Issue) {
              const auto &emplacement = programme.Audience().Alertes.ThreadsAlerte[kAlerteServeurs - 1];
              return emplacement && emplacement->isFinished();
          }}},
    };
    return lecteurs;
}

struct Cas
{
    const char *nom;
    const char *lecteur; // a key of Lecteurs()
    std::function<ReponseScriptee(const Lecteur &)> reponse;
    Issue issue;
};

void PrintTo(const Cas &c, std::ostream *os)
{
    *os << c.nom;
}

// The bad replies.
ReponseScriptee SansFin(const Lecteur &)
{
    return ReponseScriptee::SansFin();
}
// Announced with its length, a mebibyte past the reader's limit.
ReponseScriptee AuDelaDeLaLimite(const Lecteur &l)
{
    return ReponseScriptee::Volumineuse(l.limite + 1024 * 1024);
}
// A byte every 200 ms: the read time-out (2 s at the least) never falls due.
ReponseScriptee Filet(const Lecteur &)
{
    return ReponseScriptee::Filet(200);
}
// A status page well under the byte limit whose million small elements
// would make a tree of gigabytes; its figure alone would read as an answer.
ReponseScriptee MilleMilleElements(const Lecteur &)
{
    return ReponseScriptee::Statut(200,
                                   "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<SHOUTCASTSERVER>"
                                   "<CURRENTLISTENERS>5</CURRENTLISTENERS><MAXLISTENERS>100</MAXLISTENERS>"
                                   "<AVERAGETIME>60</AVERAGETIME><STREAMSTATUS>1</STREAMSTATUS>"
                                   "<BITRATE>128</BITRATE>"
                                       + QByteArray("<a/>").repeated(1000000) + "</SHOUTCASTSERVER>");
}

// One row per reader and bad reply; a new reader or a new kind of bad reply
// is one more row.
const Cas kCas[] = {
    {"TitlePushEndless", "TitlePush", SansFin, Issue::Echec},
    {"TitlePushPastTheLimit", "TitlePush", AuDelaDeLaLimite, Issue::Echec},
    {"TitlePushTrickle", "TitlePush", Filet, Issue::Echec},
    {"WebPostEndless", "WebPost", SansFin, Issue::Echec},
    {"WebPostPastTheLimit", "WebPost", AuDelaDeLaLimite, Issue::Echec},
    {"WebPostTrickle", "WebPost", Filet, Issue::Echec},
    {"CronEndless", "Cron", SansFin, Issue::Coupee},
    {"CronPastTheLimit", "Cron", AuDelaDeLaLimite, Issue::Coupee},
    {"CronTrickle", "Cron", Filet, Issue::Echec},
    {"CustomMessagesEndless", "CustomMessages", SansFin, Issue::Echec},
    {"CustomMessagesPastTheLimit", "CustomMessages", AuDelaDeLaLimite, Issue::Echec},
    {"CustomMessagesTrickle", "CustomMessages", Filet, Issue::Echec},
    {"AudiencePollEndless", "AudiencePoll", SansFin, Issue::Echec},
    {"AudiencePollPastTheLimit", "AudiencePoll", AuDelaDeLaLimite, Issue::Echec},
    {"AudiencePollTrickle", "AudiencePoll", Filet, Issue::Echec},
    {"AudiencePollManySmallElements", "AudiencePoll", MilleMilleElements, Issue::Echec},
    {"AudienceAlertEndless", "AudienceAlert", SansFin, Issue::Echec},
    {"AudienceAlertPastTheLimit", "AudienceAlert", AuDelaDeLaLimite, Issue::Echec},
    {"AudienceAlertTrickle", "AudienceAlert", Filet, Issue::Echec},
};

// What the socket buffers of the loopback may hold besides a limit: a
// client that kept reading would take gigabytes in the same time.
constexpr qint64 kTamponsSockets = 24 * 1024 * 1024;
// The longest a title change may take to reach the on-air file: not a speed
// check, the bound of a frozen main thread (a reply handled there whole
// froze it for tens of seconds).
constexpr int kAttenteTitreMs = 5000;

class ReponsesBornees : public test::FixtureExecution<>, public ::testing::WithParamInterface<Cas>
{
protected:
    void SetUp() override
    {
        const Cas &c = GetParam();
        lecteur = &Lecteurs().at(c.lecteur);
        pair.DefinirParDefaut(c.reponse(*lecteur));
        titres = domicile.racine() + QStringLiteral("/playout.txt");
        test::EcrireFichier(titres, "Titre 0\n");
        ASSERT_NO_FATAL_FAILURE(execution.preparerBase([&] {
            // The station's title source: a local file the playout rewrites.
            test::InscrireSourcePlayout(titres);
            if (lecteur->preparerBase)
                lecteur->preparerBase(contexte, pair.url(QStringLiteral("/adresse")));
        }));
        ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
        antenne = programme.Titrage().Cycle.FichierTitreEnCours;
        if (lecteur->regler)
            lecteur->regler(programme, contexte, pair.url(QStringLiteral("/adresse")));
        programme.Lancer(MaintenantUnixLocale());
    }

    // The run goes before the peer and what the readers' signals write to.
    void TearDown() override { execution.arreter(); }

    const Lecteur *lecteur = nullptr;
    test::PairHttpFactice pair;
    Contexte contexte;
    QString titres;
    QString antenne;
};

} // namespace

TEST_P(ReponsesBornees, TheRequestEndsWithinItsDeadlineTakingLittleWhileTheTitleGoesOnAir)
{
    const Cas &c = GetParam();
    // Long enough for the reader's first request to come and its deadline to
    // pass, with room to spare on a loaded machine.
    const int tempsMaximal = lecteur->delaiMaximalMs + 20000;
    QElapsedTimer chrono;
    chrono.start();
    qint64 premiereConnexion = -1;
    qint64 clientParti = -1;
    int changements = 0;
    // The playout changes the title each second; each change must reach the
    // on-air file while the request runs.
    while (chrono.elapsed() < tempsMaximal) {
        const QByteArray titre = "Titre " + QByteArray::number(++changements);
        test::EcrireFichier(titres, titre + '\n');
        ASSERT_TRUE(
            test::AttendreEnServant([&] { return test::LireFichier(antenne) == titre + "\r\n"; }, kAttenteTitreMs))
            << "the title did not go on air: " << titre.constData()
            << " (file: " << test::LireFichier(antenne).constData() << ")";
        if (premiereConnexion < 0 && pair.nombreConnexions() > 0)
            premiereConnexion = chrono.elapsed();
        if (clientParti < 0 && pair.nombreConnexionsTerminees() > 0)
            clientParti = chrono.elapsed();
        // A few changes at least, however soon the request ended.
        if (clientParti >= 0 && changements >= 3 && lecteur->fini(programme, contexte, c.issue))
            break;
        test::AttendreEnServant([] { return false; }, 1000);
    }
    ASSERT_GE(premiereConnexion, 0) << "the reader never called its address";
    ASSERT_GE(clientParti, 0) << "the request did not end";
    // Seen at one-second steps: the deadline and two steps.
    EXPECT_LE(clientParti - premiereConnexion, lecteur->delaiMaximalMs + 2000 + kAttenteTitreMs);
    EXPECT_TRUE(lecteur->fini(programme, contexte, c.issue)) << "the request did not end as it should";
    EXPECT_GE(changements, 3);
    EXPECT_LT(pair.octetsEnvoyes(), lecteur->limite + kTamponsSockets) << "the client read far past its limit";
}

INSTANTIATE_TEST_SUITE_P(Lecteurs, ReponsesBornees, ::testing::ValuesIn(kCas),
                         [](const ::testing::TestParamInfo<Cas> &info) { return std::string(info.param.nom); });
