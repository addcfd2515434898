// End to end against the Icecast server of the test kit: the title set on a
// live mount is read from the server's status page by the default source.
#include "foundation/http.h"
#include "support/environment.h"
#include "titling/sources.h"

#include <QCoreApplication>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace ondi;

TEST(SourceIcecast, TitleOfALiveMountIsReadFromItsStatusPage)
{
    const QString adresse = test::VariableKit("TEST_ICECAST_URL");
    if (adresse.isEmpty())
        GTEST_SKIP() << "no Icecast server: run the tests through scripts/test";
    const QString montage = test::VariableKit("TEST_ICECAST_MOUNT");

    // What the playout software does: set the title of the live mount.
    const QString titre = QStringLiteral("Artiste Été - Chanson n°%1").arg(QCoreApplication::applicationPid());
    QUrl miseAJour(adresse + "/admin/metadata");
    miseAJour.setUserName(test::VariableKit("TEST_ICECAST_ADMIN_USER"));
    miseAJour.setPassword(test::VariableKit("TEST_ICECAST_ADMIN_PASSWORD"));
    QUrlQuery requete;
    requete.addQueryItem("mount", montage);
    requete.addQueryItem("mode", "updinfo");
    requete.addQueryItem("charset", "UTF-8");
    requete.addQueryItem("song", QString::fromLatin1(QUrl::toPercentEncoding(titre)));
    miseAJour.setQuery(requete);
    // Other tests set titles on the same mount: the title is set again
    // before each read until this one is seen.
    const auto poser = [&] {
        TIDHttp http;
        http.Get(miseAJour.toString(QUrl::FullyEncoded));
    };
    ASSERT_NO_THROW(poser());

    TTitreSource source;
    source.Id = 1;
    source.Nom = "Icecast";
    source.Defaut = true;
    source.TypeSource = kSourceIcecast;
    source.Lien = adresse;
    source.Montage = montage;
    source.Offset = 1;
    source.Tag = "Currently playing:";
    source.Duree = 10;

    TLectureSources lecture;
    // The server's statistics may lag a little: read again until it shows.
    const bool lu = test::Attendre(
        [&] {
            if (!lecture.ThreadsLectureSource[1].Occupe()) {
                try {
                    poser();
                } catch (const ErreurHttp &) {
                }
                lecture.ChoisirSources({source}, -1, TLectureSources::Maintenant() + 3600);
            }
            QCoreApplication::processEvents();
            return lecture.SourcesALire.Sources[1].Titre == titre;
        },
        20000);
    EXPECT_TRUE(lu) << "last title read: " << lecture.SourcesALire.Sources[1].Titre.toStdString();
    lecture.ArreterTout();
}
