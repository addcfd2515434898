// The claim of the instance inside one process: one holder at a time, the
// lock going with its holder, a socket left by an ended run replaced, and
// requests that arrive before anyone carries them out.
#include "foundation/platform/instance.h"
#include "support/environment.h"

#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace ondi;

namespace {

// Runs the main thread's events until the sender on its own thread is done.
bool attendreEnvoi(std::future<ResultatRequete> &envoi, int delaiMs = 15000)
{
    return test::Attendre(
        [&] {
            QCoreApplication::processEvents();
            return envoi.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        },
        delaiMs);
}

std::future<ResultatRequete> envoyer(const QString &requete, int attenteReponseMs)
{
    return std::async(std::launch::async, [=] { return EnvoyerRequete(requete, attenteReponseMs); });
}

} // namespace

TEST(RevendicationInstance, OneHolderAtATimeAndTheClaimEndsWithItsHolder)
{
    test::DomicileTemporaire domicile;
    auto premier = std::make_unique<ServeurInstance>();
    ASSERT_EQ(premier->revendiquer(), Revendication::Obtenue);
    EXPECT_TRUE(premier->ecoute());
    EXPECT_TRUE(QFile::exists(CheminVerrouInstance()));

    // The lock belongs to an open file, so a second claim fails even here.
    ServeurInstance second;
    EXPECT_EQ(second.revendiquer(), Revendication::Prise);
    EXPECT_FALSE(second.ecoute());

    premier.reset();
    EXPECT_FALSE(InstanceDejaLancee());
    EXPECT_EQ(second.revendiquer(), Revendication::Obtenue);
    EXPECT_TRUE(InstanceDejaLancee());
}

TEST(RevendicationInstance, ASocketLeftByARunThatCrashedIsReplaced)
{
    test::DomicileTemporaire domicile;
    // Bound and never unlinked, as a crash leaves it: nobody listens.
    const QByteArray chemin = QFile::encodeName(CheminCanalInstance());
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    ASSERT_LT(size_t(chemin.size()), sizeof adresse.sun_path);
    memcpy(adresse.sun_path, chemin.constData(), size_t(chemin.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&adresse), sizeof adresse), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(QFile::decodeName(chemin)));
    EXPECT_FALSE(InstanceDejaLancee());

    ServeurInstance serveur;
    EXPECT_EQ(serveur.revendiquer(), Revendication::Obtenue);
    EXPECT_TRUE(InstanceDejaLancee());
}

TEST(RevendicationInstance, RequestsWaitForTheirHandlerAndThoseGivenUpAreDropped)
{
    test::DomicileTemporaire domicile;
    ServeurInstance serveur;
    ASSERT_EQ(serveur.revendiquer(), Revendication::Obtenue);
    QStringList traitees;
    const auto traitement = [&traitees](const QString &requete) {
        traitees.append(requete);
        return QStringLiteral("VU ") + requete;
    };

    // A sender that gives up before any handler exists: its request is not
    // carried out later.
    auto abandon = envoyer(QStringLiteral("ABANDON"), 300);
    ASSERT_TRUE(attendreEnvoi(abandon));
    const ResultatRequete abandonnee = abandon.get();
    EXPECT_FALSE(abandonnee.remise);
    EXPECT_FALSE(abandonnee.erreur.isEmpty());

    // One that waits gets its reply once a handler is set.
    auto patient = envoyer(QStringLiteral("OK"), 30000);
    EXPECT_FALSE(attendreEnvoi(patient, 1000)) << "answered without a handler";
    serveur.definirTraitement(traitement);
    ASSERT_TRUE(attendreEnvoi(patient));
    const ResultatRequete resultat = patient.get();
    EXPECT_TRUE(resultat.remise) << resultat.erreur.toStdString();
    EXPECT_EQ(resultat.pid, qint64(getpid()));
    EXPECT_EQ(resultat.reponse, QString("VU OK"));
    EXPECT_EQ(traitees, QStringList{"OK"});

    // Without a handler again (the window has gone), requests wait again.
    serveur.definirTraitement({});
    auto tardif = envoyer(QStringLiteral("CLOSE"), 30000);
    EXPECT_FALSE(attendreEnvoi(tardif, 1000));
    serveur.definirTraitement(traitement);
    ASSERT_TRUE(attendreEnvoi(tardif));
    EXPECT_EQ(tardif.get().reponse, QString("VU CLOSE"));
    EXPECT_EQ(traitees, (QStringList{"OK", "CLOSE"}));
}
