// The titling core as the program builds it: its once-a-second send step
// drives the web site's queue and the push to the broadcast servers, and a
// title posted to the web site makes the next push go to every server.
#include "titling/titling.h"

#include "support/environment.h"
#include "support/fake_http_peer.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace ondi;
using ondi::test::PairHttpFactice;
using ondi::test::ReponseScriptee;

TEST(Titrage, ATitleSentToTheWebSiteForcesTheNextPushToServersThatAlreadyShowIt)
{
    PairHttpFactice site;
    site.Definir("/phpenvoi.php", ReponseScriptee::Vide());
    PairHttpFactice serveur;
    serveur.Definir("/admin/metadata",
                    ReponseScriptee::Statut(200,
                                            "<iceresponse><message>Metadata update successful</message>"
                                            "</iceresponse>"));
    TListesTitrage listes;
    // An Icecast server that took the title on air at an earlier push.
    TServeurDiffusion s;
    s.Id = 1;
    s.Adresse = QStringLiteral("127.0.0.1:%1").arg(serveur.port());
    s.TypeServeur = kServeurIcecast;
    s.Login = QStringLiteral("admin");
    s.Passe = QStringLiteral("secret");
    s.Montage = QStringLiteral("/live");
    s.Actif = true;
    s.Etat = kEtatServeurAccepte;
    s.DernierTitre = QStringLiteral("Zaz - Je veux");
    listes.ServeursDiffusion.elements << s;

    TTitrage titrage(listes);
    titrage.Envoi.URLEnvoi = site.url("/phpenvoi.php");
    titrage.Envoi.Decalage = 0;
    titrage.Poussee.DelaiEnvoiServeurs = 1; // a push at every tick
    titrage.Poussee.Outils.Pinger = [](const QString &, int, int) { return true; };
    titrage.Cycle.TitreEnCours = QStringLiteral("Zaz - Je veux");

    qint64 t = 1'800'000'000;
    // One tick, then the wait for its send and its push to end.
    const auto tick = [&] {
        titrage.HorlogeEnvoiServeursDiffusionTimer(t++);
        return test::Attendre([&] {
            QCoreApplication::processEvents();
            return !titrage.Envoi.Occupe() && !titrage.Poussee.ThreadServeursDiffusion.Occupe();
        });
    };

    struct Pas
    {
        const char *quoi;
        bool enFile;         // the title cycle queued the title before the tick
        int envoisSite;      // posts the web site has received after it
        int requetesServeur; // requests the server has received after it
    };
    const Pas pas[] = {
        {"nothing queued: the server already shows the title", false, 0, 0},
        {"the title goes to the web site, and again to the server", true, 1, 1},
        {"the forced push is over", false, 1, 1},
    };
    for (const Pas &p : pas) {
        if (p.enFile) {
            TEnvoiURL envoi;
            envoi.Date = t;
            envoi.DebutTitre = t;
            envoi.TitreAffiche = titrage.Cycle.TitreEnCours;
            envoi.TitreBrut = titrage.Cycle.TitreEnCours;
            titrage.Cycle.EnvoisURL.append(envoi);
        }
        ASSERT_TRUE(tick()) << p.quoi;
        EXPECT_EQ(site.nombreRequetes(), p.envoisSite) << p.quoi;
        EXPECT_EQ(serveur.nombreRequetes(), p.requetesServeur) << p.quoi;
        EXPECT_FALSE(titrage.Poussee.PousseeForcee()) << p.quoi;
    }
}
