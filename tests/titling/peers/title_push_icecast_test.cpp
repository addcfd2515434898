// The title push on the test kit's Icecast: the pushed title shows on the
// mount, a wrong password changes nothing, and a UTF-8 mount gets UTF-8.
#include "titling/title_push.h"

#include "foundation/http.h"
#include "support/environment.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

// The title of the mount on the server's JSON status page; null when absent.
QString TitreMontageIcecast(const QString &adresse, const QString &montage)
{
    try {
        TIDHttp http;
        const QJsonObject icestats = QJsonDocument::fromJson(http.Get(adresse + QStringLiteral("/status-json.xsl")))
                                         .object()
                                         .value("icestats")
                                         .toObject();
        const QJsonValue sources = icestats.value("source");
        const QJsonArray liste = sources.isArray() ? sources.toArray() : QJsonArray{sources};
        for (const QJsonValue &source : liste) {
            const QJsonObject o = source.toObject();
            if (o.value("listenurl").toString().endsWith(montage))
                return o.value("title").toString();
        }
    } catch (const ErreurHttp &) {
    }
    return {};
}

} // namespace

// Pushes the title again until the mount's status page shows it (at most
// 10 s); returns what the page shows last.
static QString PousserJusquAffichage(const TServeurDiffusion &s, const QString &titre, const QString &adresse,
                                     const QString &montage)
{
    QString vu;
    test::Attendre(
        [&] {
            if ((vu = TitreMontageIcecast(adresse, montage)) == titre)
                return true;
            TServeurPousse encore{s, {}, false};
            PousserServeur(encore, titre, false, OutilsPousseeParDefaut());
            return false;
        },
        10000);
    return vu;
}

TEST(PousseeTitreIcecast, PushedTitleShowsOnTheMountAndAWrongPasswordFails)
{
    const QString adresse = test::VariableKit("TEST_ICECAST_URL");
    if (adresse.isEmpty())
        GTEST_SKIP() << "no Icecast server: run the tests through scripts/test";
    const QString montage = test::VariableKit("TEST_ICECAST_MOUNT");

    TServeurDiffusion s;
    s.Id = 1;
    s.Adresse = adresse.mid(adresse.indexOf(QStringLiteral("://")) + 3); // as typed: "IP:Port"
    s.TypeServeur = kServeurIcecast;
    s.Login = test::VariableKit("TEST_ICECAST_ADMIN_USER");
    s.Passe = test::VariableKit("TEST_ICECAST_ADMIN_PASSWORD");
    s.Montage = montage;
    s.Encodage = kEncodageLatin1; // an MP3 mount reads the title as ISO-8859-1

    const QString titre = QStringLiteral("Café & Co n°%1").arg(QCoreApplication::applicationPid());
    TServeurPousse p{s, {}, false};
    PousserServeur(p, titre, false, OutilsPousseeParDefaut());
    EXPECT_EQ(p.Serveur.Etat, kEtatServeurAccepte) << p.Reponse.toStdString();
    EXPECT_EQ(p.Serveur.DernierTitre, titre);
    EXPECT_TRUE(p.Reponse.contains(QStringLiteral("Metadata update successful"))) << p.Reponse.toStdString();
    // Other tests set titles on the same mount: push again until seen.
    const QString vu = PousserJusquAffichage(s, titre, adresse, montage);
    EXPECT_EQ(vu, titre) << "title on the status page: " << vu.toStdString();

    const QString mauvais = QStringLiteral("pas&le-bon%mot");
    TServeurPousse refuse{s, {}, false};
    refuse.Serveur.Passe = mauvais;
    PousserServeur(refuse, QStringLiteral("Autre titre"), false, OutilsPousseeParDefaut());
    EXPECT_EQ(refuse.Serveur.Etat, kEtatServeurEchec);
    EXPECT_TRUE(refuse.Serveur.DernierTitre.isEmpty());
    EXPECT_TRUE(refuse.Reponse.contains(QStringLiteral("401"))) << refuse.Reponse.toStdString();
    EXPECT_FALSE(refuse.Reponse.contains(mauvais)) << refuse.Reponse.toStdString();
    EXPECT_NE(TitreMontageIcecast(adresse, montage), QStringLiteral("Autre titre")) << "a refused push changes nothing";
}

TEST(PousseeTitreIcecast, AUtf8MountGetsItsTitleInUtf8)
{
    const QString adresse = test::VariableKit("TEST_ICECAST_URL");
    const QString montage = test::VariableKit("TEST_ICECAST_MOUNT_UTF8");
    if (adresse.isEmpty() || montage.isEmpty())
        GTEST_SKIP() << "no Icecast server with a UTF-8 mount: run the tests through scripts/test";

    TServeurDiffusion s;
    s.Id = 2;
    s.Adresse = adresse;
    s.TypeServeur = kServeurIcecast;
    s.Login = test::VariableKit("TEST_ICECAST_ADMIN_USER");
    s.Passe = test::VariableKit("TEST_ICECAST_ADMIN_PASSWORD");
    s.Montage = montage;
    s.Encodage = kEncodageUTF8;

    // Characters Latin-1 cannot hold reach the mount intact.
    const QString titre = QStringLiteral("L’été à 5 € — n°%1").arg(QCoreApplication::applicationPid());
    TServeurPousse p{s, {}, false};
    PousserServeur(p, titre, false, OutilsPousseeParDefaut());
    EXPECT_EQ(p.Serveur.Etat, kEtatServeurAccepte) << p.Reponse.toStdString();
    const QString vu = PousserJusquAffichage(s, titre, adresse, montage);
    EXPECT_EQ(vu, titre) << "title on the status page: " << vu.toStdString();
}
