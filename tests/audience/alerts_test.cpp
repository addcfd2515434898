// The alert dispatcher on the scripted HTTP peer: which boxes an alert
// unchecks, what its worker sends, one worker per kind, and the servers'
// failure count fed by the store of the polls.
#include "polling_test_data.h"

#include "audience/alerts.h"
#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/http.h"
#include "support/database_fixture.h"
#include "support/environment.h"
#include "support/fake_http_peer.h"
#include "support/local_time.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <gtest/gtest.h>

using namespace ondi;
using namespace ondi::test;

namespace {

using Paires = QList<QPair<QString, QString>>;

// The worker of a kind has ended (it is left in its slot).
void attendreFin(TAlertes &alertes, int type)
{
    if (TThreadAlerte *travail = alertes.ThreadsAlerte[type - 1].get()) {
        ASSERT_TRUE(travail->wait(10000)) << "the alert worker of kind " << type << " does not end";
    }
}

void attendreRequetes(const PairHttpFactice &pair, int nombre)
{
    QElapsedTimer horloge;
    horloge.start();
    while (pair.nombreRequetes() < nombre && horloge.elapsed() < 10000)
        QThread::msleep(5);
    ASSERT_GE(pair.nombreRequetes(), nombre);
}

// The parts of a request as "name=value" lines, in order.
QStringList champs(const RequeteRecue &requete)
{
    QStringList lignes;
    for (const PartieFormulaire &partie : PartiesFormulaire(requete))
        lignes.append(QString::fromUtf8(partie.nom + '=' + partie.contenu));
    return lignes;
}

class Alertes : public ::testing::Test
{
protected:
    Alertes()
    {
        QObject::connect(&alertes, &TAlertes::MontrerAlerte, [this](int type) { montrees.append(type); });
        QObject::connect(&alertes, &TAlertes::ReglagesModifies, [this](int type) { modifiees.append(type); });
    }

    // The peer outlives the dispatcher, whose slots stop their workers.
    PairHttpFactice pair;
    TReglagesAlertes reglages;
    TAlertes alertes{reglages};
    QList<int> montrees;
    QList<int> modifiees;
};

} // namespace

// Both boxes fire for every kind; only the servers' and the podcasts'
// alerts are one-shot, and the boxes that fired are unchecked in the kind's
// own settings.
TEST_F(Alertes, OneShotKindsUncheckTheBoxesThatFired)
{
    struct Cas
    {
        int type;
        bool uneFois;
    };
    for (const Cas cas : {Cas{kAlerteServeurs, true}, Cas{kAlerteTelechargements, false}, Cas{kAlertePodcasts, true}}) {
        SCOPED_TRACE(cas.type);
        pair.Ajouter(ReponseScriptee::Vide());
        TReglagesAlerte &r = *reglages.Type(cas.type);
        r = {true, true, QStringLiteral("  ") + pair.url(QStringLiteral("/alerte.php")) + QStringLiteral(" ")};
        montrees.clear();
        modifiees.clear();
        const int avant = pair.nombreRequetes();

        alertes.DeclencherAlerte(r.Fenetre, r.Url, cas.uneFois, Paires{{"date", "1765800000"}}, cas.type, r.Adresse);
        attendreFin(alertes, cas.type);

        EXPECT_EQ(montrees, QList<int>{cas.type});
        EXPECT_EQ(r.Fenetre, !cas.uneFois);
        EXPECT_EQ(r.Url, !cas.uneFois);
        EXPECT_EQ(modifiees, cas.uneFois ? QList<int>{cas.type} : QList<int>{});
        ASSERT_EQ(pair.nombreRequetes(), avant + 1);
        const RequeteRecue requete = pair.requetes().constLast();
        EXPECT_EQ(requete.chemin, "/alerte.php"); // the trimmed address
        EXPECT_EQ(champs(requete), QStringList{"date=1765800000"});
    }
}

// The window box alone brings the page up and calls nothing; an address that
// is not http or https calls nothing and keeps the URL box checked, while
// the window box that fired is still unchecked.
TEST_F(Alertes, AnAddressThatIsNotHttpCallsNothingAndKeepsTheUrlBox)
{
    TReglagesAlerte &r = reglages.Serveurs;
    r = {true, false, pair.url()};
    alertes.DeclencherAlerte(true, false, true, Paires{{"adresse1", "a:8000"}}, kAlerteServeurs, r.Adresse);
    EXPECT_EQ(montrees, QList<int>{kAlerteServeurs});
    EXPECT_FALSE(r.Fenetre);
    EXPECT_FALSE(alertes.ThreadsAlerte[0]);

    for (const QString &adresse : {QStringLiteral("ftp://x"), QStringLiteral("x"), QStringLiteral("  "),
                                   QStringLiteral("javascript:alert(1)")}) {
        SCOPED_TRACE(adresse.toStdString());
        r = {true, true, adresse};
        montrees.clear();
        alertes.DeclencherAlerte(r.Fenetre, r.Url, true, Paires{{"adresse1", "a:8000"}}, kAlerteServeurs, r.Adresse);
        EXPECT_EQ(montrees, QList<int>{kAlerteServeurs});
        EXPECT_FALSE(r.Fenetre);
        EXPECT_TRUE(r.Url);
        EXPECT_FALSE(alertes.ThreadsAlerte[0]);
    }
    EXPECT_EQ(pair.nombreConnexions(), 0);
}

// The form holds, in order, the pairs whose trimmed name and value are both
// non-empty, as UTF-8 text fields, then the shared password.
TEST_F(Alertes, ThePostCarriesTheTrimmedPairsInOrderThenThePassword)
{
    pair.Ajouter(ReponseScriptee::Vide());
    alertes.MotDePasse = [] { return QStringLiteral("s3cr'et"); };
    const QList<TParametresPOST> paires = {{"adresse1", " radio.example:8000 "},
                                           {"pseudo2", "  Radio  Été "},
                                           {"adresse2", "b.example:80"},
                                           {"  ", "sans nom"},
                                           {"pseudo3", "   "},
                                           {"adresse3", "c.example:80"}};
    alertes.DeclencherAlerte(false, true, true, paires, kAlertePodcasts, pair.url(QStringLiteral("/a.php")));
    attendreFin(alertes, kAlertePodcasts);

    ASSERT_EQ(pair.nombreRequetes(), 1);
    const RequeteRecue requete = pair.requetes().at(0);
    EXPECT_EQ(requete.methode, "POST");
    EXPECT_EQ(champs(requete),
              (QStringList{"adresse1=radio.example:8000", "pseudo2=Radio  Été", "adresse2=b.example:80",
                           "adresse3=c.example:80", "motdepasse=s3cr'et"}));
    for (const PartieFormulaire &partie : PartiesFormulaire(requete)) {
        const QByteArray enTetes = partie.enTetes.toLower();
        EXPECT_TRUE(enTetes.contains("charset=utf-8")) << enTetes.constData();
        EXPECT_TRUE(enTetes.contains("content-transfer-encoding: 8bit")) << enTetes.constData();
    }
    EXPECT_EQ(requete.enTete("user-agent"), QByteArray(kUserAgent));
}

// No pair at all is a bare GET (the password goes only with a form); pairs
// whose values are all empty still make a POST, of an empty form.
TEST_F(Alertes, NoPairsGetAndEmptyPairsPostAnEmptyForm)
{
    alertes.MotDePasse = [] { return QString(); };
    pair.Ajouter(ReponseScriptee::Vide());
    alertes.DeclencherAlerte(false, true, false, Paires{}, kAlerteTelechargements, pair.url(QStringLiteral("/g")));
    attendreFin(alertes, kAlerteTelechargements);
    pair.Ajouter(ReponseScriptee::Vide());
    alertes.DeclencherAlerte(false, true, false, Paires{{"date", ""}, {"fichier", " "}}, kAlerteTelechargements,
                             pair.url(QStringLiteral("/p")));
    attendreFin(alertes, kAlerteTelechargements);

    ASSERT_EQ(pair.nombreRequetes(), 2);
    const RequeteRecue get = pair.requetes().at(0);
    EXPECT_EQ(get.methode, "GET");
    EXPECT_EQ(get.cible, "/g");
    EXPECT_TRUE(get.corps.isEmpty());
    const RequeteRecue post = pair.requetes().at(1);
    EXPECT_EQ(post.methode, "POST");
    EXPECT_TRUE(post.enTete("content-type").startsWith("multipart/form-data")) << post.enTete("content-type").data();
    EXPECT_TRUE(PartiesFormulaire(post).isEmpty());
}

// One redirection is followed; the alert's reply and errors are ignored.
TEST_F(Alertes, OneRedirectionIsFollowedAndAFailureIsSwallowed)
{
    const QByteArray debut = pair.DefinirChaineRedirections("/r", 1, ReponseScriptee::Statut(500, "boom"));
    alertes.DeclencherAlerte(false, true, false, Paires{{"date", "1"}}, kAlerteTelechargements,
                             pair.url(QString::fromLatin1(debut)));
    attendreFin(alertes, kAlerteTelechargements);
    ASSERT_EQ(pair.nombreRequetes(), 2);
    EXPECT_EQ(pair.requetes().at(1).chemin, "/rfin");
    EXPECT_FALSE(alertes.ThreadsAlerte[1]->Echoue());
}

// A new alert of a kind stops and releases the worker still calling for
// that kind before its own worker starts; other kinds are left alone.
TEST_F(Alertes, ANewAlertStopsThePreviousWorkerOfItsKind)
{
    pair.Definir("/muet", ReponseScriptee::Silence());
    pair.Definir("/ok", ReponseScriptee::Vide());
    alertes.DeclencherAlerte(false, true, false, Paires{{"n", "1"}}, kAlerteTelechargements,
                             pair.url(QStringLiteral("/muet")));
    alertes.DeclencherAlerte(false, true, false, Paires{{"n", "autre"}}, kAlertePodcasts,
                             pair.url(QStringLiteral("/muet")));
    ASSERT_NO_FATAL_FAILURE(attendreRequetes(pair, 2));
    const QPointer<TThreadAlerte> premier = alertes.ThreadsAlerte[1].get();
    const QPointer<TThreadAlerte> autreType = alertes.ThreadsAlerte[2].get();
    ASSERT_TRUE(premier);
    ASSERT_TRUE(premier->isRunning());

    alertes.DeclencherAlerte(false, true, false, Paires{{"n", "2"}}, kAlerteTelechargements,
                             pair.url(QStringLiteral("/ok")));
    ASSERT_TRUE(alertes.ThreadsAlerte[1]);
    const QPointer<TThreadAlerte> second = alertes.ThreadsAlerte[1].get();
    EXPECT_NE(second, premier);
    // The previous one ends on the stop request and is freed; the new one
    // starts after it, never beside it.
    ASSERT_TRUE(test::Attendre([&] {
        QCoreApplication::processEvents();
        return !premier && second && second->isFinished();
    }));
    ASSERT_EQ(pair.nombreRequetes(), 3);
    EXPECT_EQ(champs(pair.requetes().at(2)), QStringList{"n=2"});
    ASSERT_TRUE(autreType);
    EXPECT_TRUE(autreType->isRunning());
}

// --- The servers' failure count, fed by the store of each poll ---------------------------

namespace {

class CompteurAlertes : public test::FixtureBase
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        reglages.Outil = true;
        for (qint64 id : {4, 7}) {
            TServeur s = serveur(id);
            listes.Serveurs.elements.append(s);
            Executer(QStringLiteral("INSERT INTO serveurs (id, pseudo, adresse, type, login, passe, montage, actif) "
                                    "VALUES (?, ?, ?, 1, '', '', '', 1)"),
                     {id, s.Pseudo, s.Adresse});
        }
        sondage = std::make_unique<TSondageAudience>(listes, reglages);
        sondage->HorlogeEnvoiServeurs.stop();
        sondage->Maintenant = [this] { return maintenant; };
        QObject::connect(&sondage->Alertes, &TAlertes::MontrerAlerte, [this](int type) { montrees.append(type); });
    }
    void TearDown() override
    {
        sondage.reset();
        FixtureBase::TearDown();
    }

    // One poll of both servers; the boxes are checked again before it, as
    // the operator re-arms the one-shot alert.
    void sonder(const char *resultat)
    {
        reglages.Alertes.Serveurs.Fenetre = true;
        ++maintenant;
        sondage->EnregistrerResultats(listes.Serveurs.elements, texte(resultat), false);
    }

    TListesAudience listes;
    TReglagesAudience reglages;
    std::unique_ptr<TSondageAudience> sondage;
    qint64 maintenant = test::UnixLocal(2026, 12, 15, 14, 5, 9);
    QList<int> montrees;
};

const char *const kEchec = "3|100|140|128|60~2~~";
const char *const kBon = "3|100|140|128|60~3|10|1|64|5~~";
// Both servers failing, but the result is cut: it is not accepted.
const char *const kEchecRefuse = "2~2~";

} // namespace

// With two failing polls per alert: failing, good, failing fires on the
// third poll; a result that was not accepted does not count; the next alert
// needs two more failing polls.
TEST_F(CompteurAlertes, EveryNthAcceptedFailingPollFires)
{
    reglages.Alertes.Pannes = 2;
    struct Poll
    {
        const char *resultat;
        int compteur; // after the poll
        bool alerte;
    };
    const Poll polls[] = {{kEchec, 1, false}, {kBon, 1, false},         {kEchec, 0, true}, {kEchecRefuse, 0, false},
                          {kEchec, 1, false}, {kEchecRefuse, 1, false}, {kBon, 1, false},  {kEchec, 0, true}};
    int rang = 0;
    for (const Poll &poll : polls) {
        SCOPED_TRACE(++rang);
        montrees.clear();
        sonder(poll.resultat);
        EXPECT_EQ(sondage->Alertes.CompteurPannes(), poll.compteur);
        EXPECT_EQ(montrees, poll.alerte ? QList<int>{kAlerteServeurs} : QList<int>{});
        EXPECT_EQ(reglages.Alertes.Serveurs.Fenetre, !poll.alerte); // one-shot
    }
}

// The servers' alert posts each failing server of the poll that fired it: a
// server without a name sends only its address; the values are trimmed.
TEST_F(CompteurAlertes, TheServersAlertPostsTheFailingServersOfItsPoll)
{
    PairHttpFactice pair;
    pair.Ajouter(ReponseScriptee::Vide());
    reglages.Alertes.Pannes = 1;
    reglages.Alertes.Serveurs = {false, true, pair.url(QStringLiteral("/php_alerte_serveurs.php"))};
    listes.Serveurs.elements[0].Pseudo.clear();
    listes.Serveurs.elements[1].Pseudo = QStringLiteral("  Radio 7 ");

    sonder("2~0~~");
    attendreFin(sondage->Alertes, kAlerteServeurs);

    ASSERT_EQ(pair.nombreRequetes(), 1);
    EXPECT_EQ(champs(pair.requetes().at(0)),
              (QStringList{"adresse1=host4.example:8000", "pseudo2=Radio 7", "adresse2=host7.example:8000"}));
    EXPECT_FALSE(reglages.Alertes.Serveurs.Url);
}

// --- The alerts' configuration keys ----------------------------------------------------

namespace {
class ClesAlertes : public test::FixtureBase
{
};
} // namespace

// The keys of the three kinds, read with their defaults and their limits,
// written back under the same names.
TEST_F(ClesAlertes, EachKindReadsAndWritesItsOwnKeys)
{
    TReglagesAudience reglages;
    reglages.Alertes.Serveurs = {true, true, QStringLiteral("x")};
    for (TCleConfiguration &cle : ClesConfigurationAudience(reglages))
        cle.lire();
    // Nothing stored: off, empty, two failing polls.
    EXPECT_FALSE(reglages.Alertes.Serveurs.Fenetre);
    EXPECT_FALSE(reglages.Alertes.Serveurs.Url);
    EXPECT_TRUE(reglages.Alertes.Serveurs.Adresse.isEmpty());
    EXPECT_EQ(reglages.Alertes.Pannes, 2);

    const QList<QPair<QString, QString>> stockees = {
        {"Alertes méthode 1", "-1"},
        {"Alertes URL", "http://a.example/s.php"},
        {"Téléchargements Alertes méthode 2", "-1"},
        {"Téléchargements Alertes URL", "http://a.example/t.php"},
        {"Podcast Alertes méthode 1", "-1"},
        {"Podcast Alertes méthode 2", "-1"},
        {"Podcast Alertes URL", "http://a.example/p.php"},
        {"Alertes répétitions", "40"},
    };
    for (const auto &[cle, valeur] : stockees)
        EcrireConfiguration(cle, valeur);
    for (TCleConfiguration &cle : ClesConfigurationAudience(reglages))
        cle.lire();
    const TReglagesAlertes &a = reglages.Alertes;
    EXPECT_TRUE(a.Serveurs.Fenetre && !a.Serveurs.Url);
    EXPECT_EQ(a.Serveurs.Adresse, "http://a.example/s.php");
    EXPECT_TRUE(!a.Telechargements.Fenetre && a.Telechargements.Url);
    EXPECT_EQ(a.Telechargements.Adresse, "http://a.example/t.php");
    EXPECT_TRUE(a.Podcasts.Fenetre && a.Podcasts.Url);
    EXPECT_EQ(a.Podcasts.Adresse, "http://a.example/p.php");
    EXPECT_EQ(a.Pannes, kPannesMax);

    reglages.Alertes.Podcasts.Url = false;
    reglages.Alertes.Pannes = 4;
    for (TCleConfiguration &cle : ClesConfigurationAudience(reglages))
        if (cle.ecrire)
            cle.ecrire();
    EXPECT_EQ(LireConfiguration(QStringLiteral("Podcast Alertes méthode 2")), "0");
    EXPECT_EQ(LireConfiguration(QStringLiteral("Alertes répétitions")), "4");
}
