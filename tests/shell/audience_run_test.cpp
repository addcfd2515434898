// The audience poll as the program runs it, on servers that answer badly:
// absurd listener figures and status pages that would make a tree of
// gigabytes count as failed answers, and the listener total that reaches
// the history is the plain sum of the servers that answered well.
#include "audience/listener_polling.h"
#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "history/history_update.h"
#include "shell/program_core.h"
#include "support/environment.h"
#include "support/fake_http_peer.h"
#include "support/started_run.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace ondi;
using namespace ondi::test;

namespace {

// A Shoutcast status page with that listener figure and no capacity, so
// that the figure is stored as given; bourrage goes inside the server's
// element.
QByteArray PageShoutcast(const QByteArray &auditeurs, const QByteArray &bourrage = {})
{
    return "<?xml version=\"1.0\" standalone=\"yes\" ?>\n<SHOUTCASTSERVER><CURRENTLISTENERS>" + auditeurs
        + "</CURRENTLISTENERS><MAXLISTENERS>0</MAXLISTENERS><AVERAGETIME>60</AVERAGETIME>"
          "<STREAMSTATUS>1</STREAMSTATUS><BITRATE>128</BITRATE>"
        + bourrage + "</SHOUTCASTSERVER>";
}

QString adresse(const PairHttpFactice &pair)
{
    return QStringLiteral("127.0.0.1:%1").arg(pair.port());
}

using AudienceEnCours = FixtureExecution<>;

} // namespace

TEST_F(AudienceEnCours, AbsurdFiguresAndOversizedPagesFailTheirServersAndTheHistoryGetsThePlainTotal)
{
    struct Cas
    {
        const char *nom;
        QByteArray page;
        int etat;
        int auditeurs;
    };
    const std::vector<Cas> cas = {
        {"the 32-bit top", PageShoutcast("2147483647"), kEtatAudienceIlisible, 0},
        {"the 32-bit top again", PageShoutcast("2147483647"), kEtatAudienceIlisible, 0},
        // 4 MB, half the byte limit: a million elements.
        {"many small elements", PageShoutcast("5", QByteArray("<a/>").repeated(1000000)), kEtatAudienceIlisible, 0},
        {"the ceiling", PageShoutcast("1000000"), kEtatAudienceOK, 1000000},
        {"a few", PageShoutcast("5"), kEtatAudienceOK, 5},
    };
    std::vector<std::unique_ptr<PairHttpFactice>> pairs;
    for (const Cas &c : cas) {
        pairs.push_back(std::make_unique<PairHttpFactice>());
        pairs.back()->Definir("/admin.cgi", ReponseScriptee::Statut(200, c.page));
    }
    const QString titres = domicile.racine() + "/playout.txt";
    // The title comes once the poll is stored: a play takes the total of
    // the moment its title is seen.
    EcrireFichier(titres, "");
    ASSERT_NO_FATAL_FAILURE(ExecutionProgramme::preparerBase([&] {
        for (std::size_t i = 0; i < cas.size(); ++i)
            Executer("INSERT INTO serveurs (id, pseudo, adresse, type, login, passe, montage, actif) "
                     "VALUES (?, ?, ?, ?, '', '', '', -1)",
                     {qint64(i + 1), QString::fromUtf8(cas[i].nom), adresse(*pairs[i]), kTypeAudienceShoutcast});
        EcrireConfigurationBooleen(QStringLiteral("Serveurs_Actif"), true);
        EcrireConfigurationBooleen(QStringLiteral("Serveurs_ScriptPHP"), false);
        test::InscrireSourcePlayout(titres);
    }));

    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    QStringList alertes;
    QObject::connect(&programme.Audience(), &TSondageAudience::CompterAlerte,
                     [&](const QList<QPair<QString, QString>> &paires) {
                         for (const auto &[nom, valeur] : paires)
                             alertes.append(nom + u'=' + valeur);
                     });
    qint64 t = MaintenantUnixLocale();
    programme.Historique().Maintenant = [&] { return t; };
    programme.Lancer(t);

    // The first poll comes a second after the launch, on the run's own timer.
    const auto lignesStatistiques = [] { return ValeurUnique("SELECT COUNT(*) FROM statistiques").toInt(); };
    ASSERT_TRUE(Attendre([&] {
        QCoreApplication::processEvents();
        return lignesStatistiques() == int(cas.size()) && !programme.Audience().SondageEnCours();
    }));
    for (std::size_t i = 0; i < cas.size(); ++i) {
        SCOPED_TRACE(cas[i].nom);
        const qint64 id = qint64(i + 1);
        EXPECT_EQ(ValeurUnique("SELECT etat FROM statistiques WHERE serveur_id=?", {id}).toInt(), cas[i].etat);
        EXPECT_EQ(ValeurUnique("SELECT auditeurs FROM statistiques WHERE serveur_id=?", {id}).toInt(),
                  cas[i].auditeurs);
    }
    // The failing servers go to the audience alert, in their order.
    EXPECT_EQ(alertes,
              (QStringList{"pseudo1=the 32-bit top", "adresse1=" + adresse(*pairs[0]), "pseudo2=the 32-bit top again",
                           "adresse2=" + adresse(*pairs[1]), "pseudo3=many small elements",
                           "adresse3=" + adresse(*pairs[2])}));
    EXPECT_EQ(programme.Audience().TotalAuditeurs(), 1000005);
    EXPECT_EQ(LireConfiguration(QStringLiteral("record_auditeurs")), QStringLiteral("1000005"));

    // A title change records the total with its play.
    EcrireFichier(titres, "Zaz - Je veux\n");
    ASSERT_TRUE(Attendre([&] {
        programme.HorlogeTimer(++t);
        QCoreApplication::processEvents();
        return ValeurUnique("SELECT COUNT(*) FROM diffusion_historique WHERE titre_id > 0").toInt() == 1
            && !programme.Historique().ThreadMiseAJourHistorique.Occupe();
    }));
    EXPECT_EQ(ValeurUnique("SELECT auditeurs FROM diffusion_historique WHERE titre_id > 0").toInt(), 1000005);
    EXPECT_EQ(ValeurUnique("SELECT COUNT(*) FROM diffusion_historique WHERE auditeurs < -1").toInt(), 0);
    execution.arreter();
}
