// The ad break driver on an injected clock: the preparation of each break
// for the playout software a few minutes ahead (playlist or generic files,
// in temporary folders), and the listener stamp of the spots really placed.
#include "advertising/ad_break_driver.h"
#include "advertising/ad_files.h"
#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "support/database_fixture.h"
#include "support/environment.h"
#include "support/local_time.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

using namespace ondi;

namespace {

constexpr auto &local = test::UnixLocal;
using Raison = TRaisonSpotNonPlace;

QByteArray blanc()
{
    QFile f(QStringLiteral(":/RCDATA/BLANC"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(PubMinutes, MinuteCouranteEtMinuteEcran)
{
    EXPECT_EQ(MinuteCourante(local(2027, 1, 4, 10, 29, 59)), local(2027, 1, 4, 10, 29));
    EXPECT_EQ(MinuteCourante(local(2027, 1, 4, 10, 29)), local(2027, 1, 4, 10, 29));
    EXPECT_EQ(MinuteCourante(QDateTime(QDate(2027, 1, 4), QTime(10, 29, 59, 999))), local(2027, 1, 4, 10, 29));

    const struct
    {
        int heure, minute, seconde, decalage;
        QList<int> minutes;
        bool attendu;
    } cas[] = {
        {10, 28, 0, 2, {30}, true},      {10, 28, 59, 2, {30}, true}, {10, 29, 0, 2, {30}, false},
        {10, 30, 0, 0, {30}, true},      {10, 58, 10, 2, {0}, true},  {23, 59, 0, 1, {0}, true},
        {10, 33, 0, -3, {15, 30}, true}, {10, 30, 0, 0, {}, false},   {10, 5, 0, 0, {0, 10, 50}, false},
    };
    for (const auto &c : cas) {
        EXPECT_EQ(EstMinuteEcran(local(2027, 1, 4, c.heure, c.minute, c.seconde), c.decalage, c.minutes), c.attendu)
            << c.heure << ":" << c.minute << ":" << c.seconde << " offset " << c.decalage;
    }
}

// A database with the campaigns and the breaks, the driver on it, and the
// folders of the spots and of the playout software in a temporary folder.
class PubEcrans : public test::FixtureBase
{
protected:
    QTemporaryDir racine;
    TReglagesPublicites reglages;
    TEcransPublicitaires ecrans;
    int auditeurs = 2;
    QList<std::tuple<qint64, QString, Raison>> nonPlaces;
    QList<qint64> diffuses;
    QList<qint64> preparations;
    QList<qint64> marquages;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        ASSERT_FALSE(blanc().isEmpty());
        reglages.Actif = true;
        reglages.Minutes = {30};
        reglages.Maximum = 5;
        reglages.Mode = kInterfaceDossier;
        reglages.RepertoireDestination = chemin("playout");
        ASSERT_TRUE(QDir().mkpath(reglages.RepertoireDestination));
        reglages.FichierPlaylist = chemin("playout/pub.pls");
        brancher(ecrans);
        QObject::connect(&ecrans, &TEcransPublicitaires::SpotNonPlace,
                         [this](qint64 ecran, const QString &campagne, Raison raison) {
                             nonPlaces.append({ecran, campagne, raison});
                         });
        QObject::connect(&ecrans, &TEcransPublicitaires::EcranDiffuse, [this](qint64 e) { diffuses.append(e); });
    }
    void TearDown() override
    {
        ArreterThread(ecrans.ThreadCopiePublicites, true);
        FixtureBase::TearDown();
    }

    // The hooks of a driver on the fixture's settings and listeners (the
    // fixture's own, or the one of a later start).
    void brancher(TEcransPublicitaires &e)
    {
        e.Reglages = [this] { return reglages; };
        e.TotalAuditeurs = [this] { return auditeurs; };
        e.Aleatoire = [](int) { return 0; };
        e.CopieEcrans = 2;
    }

    QString chemin(const QString &nom) const { return racine.filePath(nom); }
    QString destination(const QString &nom) const { return QDir(reglages.RepertoireDestination).filePath(nom); }

    // A folder of the given files, each holding its own name.
    QString dossier(const QString &nom, const QStringList &fichiers = {})
    {
        const QString d = chemin(nom);
        EXPECT_TRUE(QDir().mkpath(d));
        for (const QString &f : fichiers)
            test::EcrireFichier(QDir(d).filePath(f), f.toUtf8());
        return d;
    }
    qint64 campagne(const QString &nom, const QString &repertoire)
    {
        Executer("INSERT INTO pub_campagnes (nom, repertoire_source, id_annonceur, actif, commentaire) "
                 "VALUES (?, ?, 1, -1, '')",
                 {nom, repertoire});
        return DernierIdInsere();
    }
    // The spot of rank rang of the break at date; it has not been sent yet.
    qint64 spot(qint64 date, int rang, qint64 idCampagne)
    {
        Executer("INSERT INTO pub_diffusions (date, date_entree, rang, id_campagne, transmis, nom_campagne) "
                 "SELECT ?, ?, ?, id, 1, nom FROM pub_campagnes WHERE id=?",
                 {date, date - 86400, rang, idCampagne});
        return DernierIdInsere();
    }
    int auditeursDe(qint64 id) { return ValeurUnique("SELECT auditeurs FROM pub_diffusions WHERE id=?", {id}).toInt(); }
    int transmisDe(qint64 id) { return ValeurUnique("SELECT transmis FROM pub_diffusions WHERE id=?", {id}).toInt(); }

    // One tick of the main clock at the local reading t (gerer calls the
    // driver); a preparation started is waited for, and the preparations and
    // stamps are listed by their local readings.
    void tic(qint64 t, const std::function<void()> &gerer)
    {
        const qint64 copie = ecrans.DerniereMinuteCopie;
        const qint64 marque = ecrans.DerniereMinuteAuditeurs;
        gerer();
        ASSERT_TRUE(test::Attendre([&] {
            DrainerAppelsSynchrones();
            return !ecrans.ThreadCopiePublicites.Occupe();
        }));
        if (ecrans.DerniereMinuteCopie != copie)
            preparations.append(t);
        if (ecrans.DerniereMinuteAuditeurs != marque)
            marquages.append(t);
    }
    // One second of the main clock.
    void seconde(qint64 t)
    {
        tic(t, [&] { ecrans.GererEcransPublicitaires(t); });
    }
    // Every second of [debut, fin].
    void secondes(qint64 debut, qint64 fin)
    {
        for (qint64 t = debut; t <= fin; ++t)
            ASSERT_NO_FATAL_FAILURE(seconde(t));
    }

    // The main clock across a change of the local clock: it runs in true
    // time (UTC Unix seconds, every pas seconds of [debut, fin]) and gives
    // the local reading with it, as the program does. The preparations and
    // stamps are listed by their local readings.
    void instants(qint64 debut, qint64 fin, qint64 pas = 10)
    {
        for (qint64 vrai = debut; vrai <= fin; vrai += pas) {
            const qint64 t = UnixVraieVersLocale(vrai);
            ASSERT_NO_FATAL_FAILURE(tic(t, [&] { ecrans.GererEcransPublicitaires(t, vrai); }));
        }
    }
    static qint64 utc(int annee, int mois, int jour, int heure, int minute, int seconde = 0)
    {
        return QDateTime(QDate(annee, mois, jour), QTime(heure, minute, seconde), QTimeZone::utc()).toSecsSinceEpoch();
    }
};

TEST_F(PubEcrans, PreparationDeuxMinutesAvantPuisAuditeursALaMinute)
{
    reglages.Mode = kInterfacePlaylist;
    reglages.RepertoireDecrochages = dossier("intro", {"intro.mp3"});
    reglages.RepertoireRaccrochages = dossier("fin", {"fin.wav"});
    const QString dA = dossier("A", {"a.mp3", "notes.txt"});
    const QString dC = dossier("C", {"c.ogg"});
    const qint64 ecran = local(2027, 1, 4, 10, 30);
    const qint64 a = spot(ecran, 1, campagne("A", dA));
    const qint64 b = spot(ecran, 2, campagne("B", chemin("B-absent")));
    const qint64 c = spot(ecran, 3, campagne("C", dC));
    const qint64 suivant = spot(local(2027, 1, 4, 11, 30), 1, campagne("A2", dA));

    ASSERT_NO_FATAL_FAILURE(secondes(local(2027, 1, 4, 10, 25), local(2027, 1, 4, 10, 31, 59)));
    EXPECT_EQ(preparations, QList<qint64>{local(2027, 1, 4, 10, 28)});
    EXPECT_EQ(marquages, QList<qint64>{ecran});
    EXPECT_EQ(diffuses, QList<qint64>{ecran});

    // The missing folder was passed over; the playlist holds the jingles
    // around the spots that have a file.
    EXPECT_EQ(test::LireFichier(reglages.FichierPlaylist),
              ("[Playlist]\r\nFile0=" + QDir(chemin("intro")).filePath("intro.mp3")
               + "\r\nFile1=" + QDir(dA).filePath("a.mp3") + "\r\nFile2=" + QDir(dC).filePath("c.ogg")
               + "\r\nFile3=" + QDir(chemin("fin")).filePath("fin.wav") + "\r\nNumberOfEntries=4\r\nNextIndex=0")
                  .toUtf8());
    EXPECT_EQ(nonPlaces, (QList<std::tuple<qint64, QString, Raison>>{{ecran, "B", Raison::DossierIntrouvable}}));

    // Only the placed spots aired; the other keeps -2 and is not due for
    // the web report; the next break is untouched.
    EXPECT_EQ(auditeursDe(a), 2);
    EXPECT_EQ(auditeursDe(c), 2);
    EXPECT_EQ(transmisDe(a), 0);
    EXPECT_EQ(auditeursDe(b), -2);
    EXPECT_EQ(transmisDe(b), 1);
    EXPECT_EQ(auditeursDe(suivant), -2);

    // The audience tool off: the next break's spots get -1.
    auditeurs = -1;
    ASSERT_NO_FATAL_FAILURE(secondes(local(2027, 1, 4, 11, 28), local(2027, 1, 4, 11, 28, 5)));
    ASSERT_NO_FATAL_FAILURE(seconde(local(2027, 1, 4, 11, 30, 0)));
    EXPECT_EQ(auditeursDe(suivant), -1);
    EXPECT_EQ(transmisDe(suivant), 0);
    EXPECT_EQ(auditeursDe(a), 2);
}

// The break's rows written anew between its preparation and its minute (a
// re-planning, an edit of the tree): the spot that was placed is found by
// its place in the break, not by its old row.
TEST_F(PubEcrans, LesLignesRecriteesApresLaPreparationGardentLeurMarque)
{
    const qint64 ecran = local(2027, 1, 4, 10, 30);
    const qint64 idA = campagne("A", dossier("A", {"a.mp3"}));
    const qint64 idB = campagne("B", chemin("B-absent"));
    const qint64 idC = campagne("C", dossier("C", {"c.mp3"}));
    const struct
    {
        const char *nom;
        QList<std::pair<int, qint64>> apres; // rank, campaign of the rows written anew
        QHash<qint64, int> attendus;         // campaign → listeners after the minute
    } cas[] = {
        {"same spots, new rows", {{1, idA}, {2, idB}}, {{idA, 2}, {idB, -2}}},
        {"reordered, a campaign not prepared first", {{1, idC}, {2, idA}}, {{idA, 2}, {idC, -2}}},
        {"the placed campaign gone", {{1, idB}, {2, idC}}, {{idB, -2}, {idC, -2}}},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        Executer("DELETE FROM pub_diffusions");
        spot(ecran, 1, idA);
        spot(ecran, 2, idB);
        ecrans.DerniereMinuteCopie = ecrans.DerniereMinuteAuditeurs = 0;
        ASSERT_NO_FATAL_FAILURE(seconde(local(2027, 1, 4, 10, 28, 1)));
        EXPECT_EQ(ecrans.DernierEcranPrepare(local(2027, 1, 4, 10, 29, 30)), ecran);
        Executer("DELETE FROM pub_diffusions");
        for (const auto &[rang, id] : c.apres)
            spot(ecran, rang, id);
        ASSERT_NO_FATAL_FAILURE(seconde(ecran + 1));
        EXPECT_EQ(ecrans.DernierEcranPrepare(ecran + 61), 0);
        for (auto it = c.attendus.cbegin(); it != c.attendus.cend(); ++it) {
            EXPECT_EQ(
                ValeurUnique("SELECT auditeurs FROM pub_diffusions WHERE date=? AND id_campagne=?", {ecran, it.key()})
                    .toInt(),
                it.value())
                << "campaign " << it.key();
        }
    }
}

// The program stopped between a break's preparation and its minute: the
// next start takes back what the playout software got, so the break's stamp
// credits the spots placed in it, and the planner leaves the break alone.
TEST_F(PubEcrans, UnRedemarrageAvantLaMinuteGardeLaMarqueDesSpotsPlaces)
{
    const qint64 ecran = local(2027, 1, 4, 10, 30);
    const qint64 a = spot(ecran, 1, campagne("A", dossier("A", {"a.mp3"})));
    const qint64 b = spot(ecran, 2, campagne("B", chemin("B-absent")));
    const qint64 c = spot(ecran, 3, campagne("C", dossier("C", {"c.mp3"})));
    ASSERT_NO_FATAL_FAILURE(seconde(local(2027, 1, 4, 10, 28, 1)));
    EXPECT_EQ(test::LireFichier(destination("pub_2.mp3")), QByteArray("c.mp3"));

    TEcransPublicitaires suivant;
    brancher(suivant);
    suivant.ReprendreEcransPrepares(local(2027, 1, 4, 10, 29, 10));
    EXPECT_EQ(suivant.DernierEcranPrepare(local(2027, 1, 4, 10, 29, 30)), ecran);
    suivant.GererEcransPublicitaires(ecran + 1);
    EXPECT_EQ(auditeursDe(a), 2);
    EXPECT_EQ(auditeursDe(b), -2);
    EXPECT_EQ(auditeursDe(c), 2);
    EXPECT_TRUE(LireConfiguration(QStringLiteral("Publicités Ecrans préparés")).isEmpty()) << "the break is stamped";
}

namespace {

QStringList g_avertissementsEcrans;

void noterAvertissementEcrans(QtMsgType type, const QMessageLogContext &contexte, const QString &message)
{
    if (type == QtWarningMsg && qstrcmp(contexte.category, "ondivelkaster.advertising.breaks") == 0)
        g_avertissementsEcrans.append(message);
}

} // namespace

// What a start finds stored for the breaks handed over before it: only a
// well-formed record of a break still within its lead is taken back; any
// other is dropped with a log line and credits nothing, even when the clock
// then reaches that break's minute without a preparation.
TEST_F(PubEcrans, UnEnregistrementPerimeOuIlliblePasseSansRienCrediter)
{
    const qint64 ecran = local(2027, 1, 4, 10, 30);
    const QString e = QString::number(ecran);
    const qint64 idA = campagne("A", dossier("A", {"a.mp3"}));
    const QString a = QString::number(idA);
    const qint64 ligneA = spot(ecran, 1, idA);
    const QString cle = QStringLiteral("Publicités Ecrans préparés");
    const qint64 avant = local(2027, 1, 4, 10, 29, 10);
    const struct
    {
        const char *nom;
        QString texte;
        qint64 reprise; // the start
        bool repris;
        int auditeursA;
    } cas[] = {
        {"A placed", e + ',' + a + "*1|", avant, true, 2},
        {"prepared, nothing placed yet", e + '|', avant, true, -2},
        {"its minute gone by", e + ',' + a + "*1|", ecran + 60, false, -2},
        {"beyond the lead (clock set back)", e + ',' + a + "*1|", local(2027, 1, 4, 10, 20), false, -2},
        {"a spot half written", e + ',' + a + "*1," + a + "*x|", avant, false, -2},
        {"no rank", e + ',' + a + "|", avant, false, -2},
        {"rank 0", e + ',' + a + "*0|", avant, false, -2},
        {"not ended", e + ',' + a + "*1", avant, false, -2},
        {"the break twice", e + ',' + a + "*1|" + e + ',' + a + "*1|", avant, false, -2},
        {"trailing garbage", e + ',' + a + "*1|x", avant, false, -2},
        {"no date", ',' + a + "*1|", avant, false, -2},
        {"words", "pas un écran", avant, false, -2},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        Executer("UPDATE pub_diffusions SET auditeurs=-2");
        EcrireConfiguration(cle, c.texte);
        g_avertissementsEcrans.clear();
        const QtMessageHandler precedent = qInstallMessageHandler(noterAvertissementEcrans);
        TEcransPublicitaires suivant;
        brancher(suivant);
        suivant.ReprendreEcransPrepares(c.reprise);
        qInstallMessageHandler(precedent);

        EXPECT_EQ(suivant.DernierEcranPrepare(avant), c.repris ? ecran : 0);
        EXPECT_EQ(LireConfiguration(cle), c.repris ? c.texte : QString());
        EXPECT_EQ(g_avertissementsEcrans.size(), c.repris ? 0 : 1) << g_avertissementsEcrans.join('\n').toStdString();
        suivant.GererEcransPublicitaires(ecran + 1);
        EXPECT_EQ(auditeursDe(ligneA), c.auditeursA);
        EXPECT_TRUE(LireConfiguration(cle).isEmpty());
    }
}

TEST_F(PubEcrans, OutilInactifRienNeSePasse)
{
    const qint64 id = spot(local(2027, 1, 4, 10, 30), 1, campagne("A", dossier("A", {"a.mp3"})));
    reglages.Actif = false;
    ecrans.FenetreCompteursPresente = [] { return true; };
    int icones = 0;
    QObject::connect(&ecrans, &TEcransPublicitaires::AfficherIconePublicites, [&](bool visible) {
        EXPECT_FALSE(visible);
        ++icones;
    });
    ASSERT_NO_FATAL_FAILURE(secondes(local(2027, 1, 4, 10, 27, 58), local(2027, 1, 4, 10, 30, 2)));
    EXPECT_TRUE(preparations.isEmpty());
    EXPECT_TRUE(marquages.isEmpty());
    EXPECT_GT(icones, 0);
    EXPECT_TRUE(QDir(reglages.RepertoireDestination).isEmpty());
    EXPECT_EQ(auditeursDe(id), -2);
}

TEST_F(PubEcrans, MaximumCinqPuisTrois)
{
    QList<qint64> dix, onze;
    for (int i = 1; i <= 5; ++i) {
        const qint64 id = campagne(QString("C%1").arg(i), dossier(QString("C%1").arg(i), {QString("s%1.mp3").arg(i)}));
        dix.append(spot(local(2027, 1, 4, 10, 30), i, id));
        onze.append(spot(local(2027, 1, 4, 11, 30), i, id));
    }
    ASSERT_NO_FATAL_FAILURE(seconde(local(2027, 1, 4, 10, 28, 1)));
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(test::LireFichier(destination(QString("pub_%1.mp3").arg(i))), QString("s%1.mp3").arg(i).toUtf8());
    EXPECT_EQ(test::LireFichier(destination("pub_0.mp3")), blanc());
    EXPECT_EQ(test::LireFichier(destination("pub_99.mp3")), blanc());
    EXPECT_FALSE(QFileInfo::exists(destination("pub_6.mp3")));
    ASSERT_NO_FATAL_FAILURE(seconde(local(2027, 1, 4, 10, 30, 1)));

    // A spot file left above the maximum goes too, as far as 20.
    test::EcrireFichier(destination("pub_12.mp3"), "stale");
    test::EcrireFichier(destination("pub_21.mp3"), "not ours");
    reglages.Maximum = 3;
    ASSERT_NO_FATAL_FAILURE(seconde(local(2027, 1, 4, 11, 28)));
    QStringList fichiers = QDir(reglages.RepertoireDestination).entryList(QDir::Files | QDir::Hidden);
    fichiers.sort();
    EXPECT_EQ(fichiers, (QStringList{"pub_0.mp3", "pub_1.mp3", "pub_2.mp3", "pub_21.mp3", "pub_3.mp3", "pub_99.mp3"}));
    EXPECT_EQ(test::LireFichier(destination("pub_3.mp3")), QByteArray("s3.mp3"));
    const qint64 onzeTrente = local(2027, 1, 4, 11, 30);
    EXPECT_EQ(nonPlaces,
              (QList<std::tuple<qint64, QString, Raison>>{{onzeTrente, "C4", Raison::AuDelaDuMaximum},
                                                          {onzeTrente, "C5", Raison::AuDelaDuMaximum}}));

    ASSERT_NO_FATAL_FAILURE(seconde(onzeTrente));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(auditeursDe(dix[i]), 2) << i;
        EXPECT_EQ(auditeursDe(onze[i]), i < 3 ? 2 : -2) << i;
    }
}

TEST_F(PubEcrans, MinuteSansEcranAvecLogo)
{
    reglages.RepertoireLogos = dossier("logos", {"logo.mp3"});
    reglages.RepertoireDecrochages = dossier("intro", {"intro.mp3"});
    test::EcrireFichier(destination("pub_2.mp3"), "previous break");

    // Folder mode: the logo as the intro, everything else silent.
    ASSERT_NO_FATAL_FAILURE(seconde(local(2027, 1, 4, 10, 28)));
    EXPECT_EQ(test::LireFichier(destination("pub_0.mp3")), QByteArray("logo.mp3"));
    for (int n : {1, 2, 3, 4, 5, 99})
        EXPECT_EQ(test::LireFichier(destination(NomGenerique({}, n, false, n == 99))), blanc()) << n;

    // Playlist mode: the logo alone.
    reglages.Mode = kInterfacePlaylist;
    ASSERT_NO_FATAL_FAILURE(seconde(local(2027, 1, 4, 11, 28)));
    EXPECT_EQ(
        test::LireFichier(reglages.FichierPlaylist),
        ("[Playlist]\r\nFile0=" + QDir(chemin("logos")).filePath("logo.mp3") + "\r\nNumberOfEntries=1\r\nNextIndex=0")
            .toUtf8());
    ASSERT_NO_FATAL_FAILURE(seconde(local(2027, 1, 4, 11, 30)));
    EXPECT_EQ(diffuses, QList<qint64>{local(2027, 1, 4, 11, 30)});
    EXPECT_TRUE(nonPlaces.isEmpty());
}

TEST_F(PubEcrans, DestinationJamaisSource)
{
    // The destination under other names: a "/./" path and a link to it.
    test::EcrireFichier(destination("jingle.mp3"), "in the destination");
    const QString lien = chemin("lien-playout");
    ASSERT_TRUE(QFile::link(reglages.RepertoireDestination, lien));
    reglages.RepertoireDecrochages = lien;
    const qint64 ecran = local(2027, 1, 4, 10, 30);
    const qint64 soi = spot(ecran, 1, campagne("Soi", reglages.RepertoireDestination + "/./"));
    const qint64 autre = spot(ecran, 2, campagne("Autre", dossier("autre", {"autre.mp3"})));

    ASSERT_NO_FATAL_FAILURE(seconde(local(2027, 1, 4, 10, 28)));
    // The next spot moved up to the first file; the intro stays silent.
    EXPECT_EQ(test::LireFichier(destination("pub_1.mp3")), QByteArray("autre.mp3"));
    EXPECT_EQ(test::LireFichier(destination("pub_2.mp3")), blanc());
    EXPECT_EQ(test::LireFichier(destination("pub_0.mp3")), blanc());
    EXPECT_EQ(nonPlaces, (QList<std::tuple<qint64, QString, Raison>>{{ecran, "Soi", Raison::DossierDestination}}));
    ASSERT_NO_FATAL_FAILURE(seconde(ecran));
    EXPECT_EQ(auditeursDe(soi), -2);
    EXPECT_EQ(auditeursDe(autre), 2);

    // In playlist mode the destination is the playlist's folder.
    reglages.Mode = kInterfacePlaylist;
    reglages.RepertoireDecrochages.clear();
    const qint64 onzeTrente = local(2027, 1, 4, 11, 30);
    spot(onzeTrente, 1, campagne("Soi2", lien));
    ASSERT_NO_FATAL_FAILURE(seconde(local(2027, 1, 4, 11, 28)));
    EXPECT_EQ(test::LireFichier(reglages.FichierPlaylist),
              QByteArray("[Playlist]\r\nNumberOfEntries=0\r\nNextIndex=0"));
}

TEST_F(PubEcrans, MauvaisesEntreesRienNEstPerdu)
{
    const QString dA = dossier("A", {"a.mp3"});
    const QString vide = dossier("vide", {"notes.txt", "cover.jpg"});
    const qint64 dixTrente = local(2027, 1, 4, 10, 30);
    const qint64 onzeTrente = local(2027, 1, 4, 11, 30);
    const qint64 midiTrente = local(2027, 1, 4, 12, 30);
    const qint64 idA = campagne("A", dA);
    const qint64 idVide = campagne("Vide", vide);
    const qint64 a10 = spot(dixTrente, 1, idA);
    const qint64 a11 = spot(onzeTrente, 1, idA);
    const qint64 vide11 = spot(onzeTrente, 2, idVide);
    const qint64 a11b = spot(onzeTrente, 3, idA);
    const qint64 a12 = spot(midiTrente, 1, idA);

    // The destination folder is missing: nothing is created, nothing aired.
    ASSERT_TRUE(QDir(reglages.RepertoireDestination).removeRecursively());
    ASSERT_NO_FATAL_FAILURE(seconde(local(2027, 1, 4, 10, 28)));
    ASSERT_NO_FATAL_FAILURE(seconde(dixTrente));
    EXPECT_FALSE(QFileInfo::exists(reglages.RepertoireDestination));
    EXPECT_EQ(auditeursDe(a10), -2);
    EXPECT_EQ(nonPlaces,
              (QList<std::tuple<qint64, QString, Raison>>{{dixTrente, "A", Raison::DestinationIntrouvable}}));

    // Back, with a folder in the place of the third spot file, and a
    // campaign folder holding no audio: the rest of the break runs.
    nonPlaces.clear();
    ASSERT_TRUE(QDir().mkpath(destination("pub_3.mp3")));
    ASSERT_NO_FATAL_FAILURE(seconde(local(2027, 1, 4, 11, 28)));
    EXPECT_EQ(test::LireFichier(destination("pub_1.mp3")), QByteArray("a.mp3"));
    EXPECT_EQ(test::LireFichier(destination("pub_2.mp3")), blanc());
    EXPECT_TRUE(QFileInfo(destination("pub_3.mp3")).isDir());
    EXPECT_EQ(nonPlaces,
              (QList<std::tuple<qint64, QString, Raison>>{{onzeTrente, "Vide", Raison::AucunFichierAudio},
                                                          {onzeTrente, "A", Raison::EcritureImpossible}}));
    ASSERT_NO_FATAL_FAILURE(seconde(onzeTrente));
    EXPECT_EQ(auditeursDe(a11), 2);
    EXPECT_EQ(auditeursDe(vide11), -2);
    EXPECT_EQ(auditeursDe(a11b), -2);

    // A playlist that cannot be written (a folder in its place) airs
    // nothing; the folder interface's files stay as they were.
    reglages.Mode = kInterfacePlaylist;
    reglages.FichierPlaylist = destination("pub_3.mp3");
    nonPlaces.clear();
    ASSERT_NO_FATAL_FAILURE(seconde(local(2027, 1, 4, 12, 28)));
    EXPECT_EQ(nonPlaces, (QList<std::tuple<qint64, QString, Raison>>{{midiTrente, "A", Raison::EcritureImpossible}}));
    EXPECT_EQ(test::LireFichier(destination("pub_1.mp3")), QByteArray("a.mp3"));
    ASSERT_NO_FATAL_FAILURE(seconde(midiTrente));
    EXPECT_EQ(auditeursDe(a12), -2);
    EXPECT_EQ(diffuses, (QList<qint64>{dixTrente, onzeTrente, midiTrente}));
}

// The counters window shows the campaigns of the break within three minutes.
TEST_F(PubEcrans, BulleDesCompteurs)
{
    bool fenetre = false;
    bool montrer = true;
    ecrans.FenetreCompteursPresente = [&] { return fenetre; };
    ecrans.MontrerPublicites = [&] { return montrer; };
    QList<std::tuple<qint64, QString, QString>> bulles;
    QList<std::pair<qint64, bool>> icones;
    qint64 maintenant = 0;
    QObject::connect(&ecrans, &TEcransPublicitaires::BullePublicites, [&](const QString &titre, const QString &texte) {
        bulles.append({maintenant, titre, texte});
    });
    QObject::connect(&ecrans, &TEcransPublicitaires::AfficherIconePublicites, [&](bool visible) {
        icones.append({maintenant, visible});
    });
    const auto pas = [&](qint64 t) {
        maintenant = t;
        seconde(t);
    };
    const qint64 ecran = local(2027, 1, 4, 10, 30);
    spot(ecran, 1, campagne(QStringLiteral("\u00c9t\u00e9"), dossier("A", {"a.mp3"})));
    spot(ecran, 2, campagne("Absente", chemin("absent")));
    spot(ecran, 3, campagne("Vide", dossier("vide")));

    // No window: nothing to show.
    for (qint64 t = local(2027, 1, 4, 10, 26); t < local(2027, 1, 4, 10, 29); t += 20)
        ASSERT_NO_FATAL_FAILURE(pas(t));
    EXPECT_TRUE(bulles.isEmpty());
    EXPECT_TRUE(icones.isEmpty());

    // Once a minute while the break is within three minutes; the missing
    // folder is left out.
    fenetre = true;
    for (qint64 t = local(2027, 1, 4, 10, 29); t < local(2027, 1, 4, 10, 35); t += 20)
        ASSERT_NO_FATAL_FAILURE(pas(t));
    QList<std::tuple<qint64, QString, QString>> attendues;
    QList<std::pair<qint64, bool>> iconesAttendues;
    for (int m = 29; m <= 33; ++m) {
        attendues.append({local(2027, 1, 4, 10, m), "Ecran publicitaire de 10:30", "- \u00c9t\u00e9\n- Vide"});
        iconesAttendues.append({local(2027, 1, 4, 10, m), true});
    }
    iconesAttendues.append({local(2027, 1, 4, 10, 34), false});
    EXPECT_EQ(bulles, attendues);
    EXPECT_EQ(icones, iconesAttendues);

    // "Montrer publicités" off: the balloon is kept up to date, the icon
    // hidden; a change of the ad minutes refreshes at the next second.
    montrer = false;
    bulles.clear();
    icones.clear();
    ecrans.DerniereMinuteCompteurs = -1;
    ASSERT_NO_FATAL_FAILURE(pas(local(2027, 1, 4, 10, 33, 50)));
    EXPECT_EQ(bulles,
              (QList<std::tuple<qint64, QString, QString>>{
                  {local(2027, 1, 4, 10, 33, 50), "Ecran publicitaire de 10:30", "- \u00c9t\u00e9\n- Vide"}}));
    bulles.clear();
    reglages.Minutes = {30, 36};
    ecrans.DerniereMinuteCompteurs = -1;
    ASSERT_NO_FATAL_FAILURE(pas(local(2027, 1, 4, 10, 34, 51)));
    EXPECT_EQ(icones,
              (QList<std::pair<qint64, bool>>{{local(2027, 1, 4, 10, 33, 50), false},
                                              {local(2027, 1, 4, 10, 34, 51), false}}));
    EXPECT_TRUE(bulles.isEmpty()) << "the 10:36 break has no spot";
}

// A spot whose path the playlist's code page cannot hold is left out of the
// playlist, so it does not air; the others do.
TEST_F(PubEcrans, PlaylistSansLesCheminsHorsWindows1252)
{
    reglages.Mode = kInterfacePlaylist;
    reglages.FichierPlaylist = chemin("playout/pub.m3u");
    const QString russe = dossier(QStringLiteral("\u0440\u0435\u043a\u043b\u0430\u043c\u0430"), {"r.mp3"});
    const QString francais = dossier(QStringLiteral("r\u00e9clame"), {"f.mp3"});
    const qint64 ecran = local(2027, 1, 4, 10, 30);
    const qint64 r = spot(ecran, 1, campagne("R", russe));
    const qint64 f = spot(ecran, 2, campagne("F", francais));

    ASSERT_NO_FATAL_FAILURE(seconde(local(2027, 1, 4, 10, 28)));
    EXPECT_EQ(test::LireFichier(reglages.FichierPlaylist), chemin(QStringLiteral("r\u00e9clame/f.mp3")).toLatin1());
    EXPECT_EQ(nonPlaces, (QList<std::tuple<qint64, QString, Raison>>{{ecran, "R", Raison::CheminHorsAnsi}}));
    ASSERT_NO_FATAL_FAILURE(seconde(ecran));
    EXPECT_EQ(auditeursDe(r), -2);
    EXPECT_EQ(auditeursDe(f), 2);
}

// Spring: 02:00 winter time is 03:00 summer time. The 03:00 break is
// prepared two true minutes ahead, at 01:58, and stamped at 03:00; no
// minute of the hour that does not exist is prepared or stamped.
TEST_F(PubEcrans, PassageALHeureDEteLEcranDeTroisHeuresPrepareEtMarque)
{
    reglages.Minutes = {0, 30};
    const qint64 a = spot(local(2027, 3, 28, 1, 30), 1, campagne("A", dossier("A", {"a.mp3"})));
    const qint64 c = spot(local(2027, 3, 28, 3, 0), 1, campagne("C", dossier("C", {"c.mp3"})));

    // 01:25 winter time (00:25 UTC) to 03:01 summer time (01:01 UTC).
    ASSERT_NO_FATAL_FAILURE(instants(utc(2027, 3, 28, 0, 25), utc(2027, 3, 28, 0, 58, 30)));
    EXPECT_EQ(test::LireFichier(destination("pub_1.mp3")), QByteArray("c.mp3"));
    ASSERT_NO_FATAL_FAILURE(instants(utc(2027, 3, 28, 0, 58, 40), utc(2027, 3, 28, 1, 1)));

    EXPECT_EQ(preparations, (QList<qint64>{local(2027, 3, 28, 1, 28), local(2027, 3, 28, 1, 58)}));
    EXPECT_EQ(marquages, (QList<qint64>{local(2027, 3, 28, 1, 30), local(2027, 3, 28, 3, 0)}));
    EXPECT_EQ(auditeursDe(a), 2);
    EXPECT_EQ(auditeursDe(c), 2);
    EXPECT_EQ(ecrans.DernierEcranPrepare(local(2027, 3, 28, 1, 59), utc(2027, 3, 28, 0, 59)), local(2027, 3, 28, 3, 0));
}

// Autumn: 03:00 summer time is 02:00 winter time, and the 02:xx readings
// come twice. The breaks of 02:00 and 02:30 were booked once and air in
// the first pass; the second pass has no booking of its own and gets a
// break without spots (silence), not the first pass's nor the 03:00 spots.
// The 03:00 break is prepared at 02:58 winter time, not an hour early, and
// the stamps of the first pass are not done again.
TEST_F(PubEcrans, PassageALHeureDHiverLHeureRepeteeSansSpotsPerimes)
{
    reglages.Minutes = {0, 30};
    const qint64 a = spot(local(2027, 10, 31, 2, 0), 1, campagne("A", dossier("A", {"a.mp3"})));
    const qint64 b = spot(local(2027, 10, 31, 2, 30), 1, campagne("B", dossier("B", {"b.mp3"})));
    const qint64 c = spot(local(2027, 10, 31, 3, 0), 1, campagne("C", dossier("C", {"c.mp3"})));

    // 01:55 to 02:59:50 summer time (23:55 to 00:59:50 UTC).
    ASSERT_NO_FATAL_FAILURE(instants(utc(2027, 10, 30, 23, 55), utc(2027, 10, 31, 0, 59, 50)));
    EXPECT_EQ(auditeursDe(a), 2);
    EXPECT_EQ(auditeursDe(b), 2);
    // What the playout software finds at 02:00 winter time: nothing stale.
    EXPECT_EQ(test::LireFichier(destination("pub_1.mp3")), blanc());

    // 02:00 winter time (01:00 UTC) to 03:01 winter time (02:01 UTC).
    auditeurs = 7;
    ASSERT_NO_FATAL_FAILURE(instants(utc(2027, 10, 31, 1, 0), utc(2027, 10, 31, 1, 28, 30)));
    EXPECT_EQ(test::LireFichier(destination("pub_1.mp3")), blanc()); // 02:30 winter time
    ASSERT_NO_FATAL_FAILURE(instants(utc(2027, 10, 31, 1, 28, 40), utc(2027, 10, 31, 1, 58, 30)));
    EXPECT_EQ(test::LireFichier(destination("pub_1.mp3")), QByteArray("c.mp3"));
    ASSERT_NO_FATAL_FAILURE(instants(utc(2027, 10, 31, 1, 58, 40), utc(2027, 10, 31, 2, 1)));

    const qint64 h2 = local(2027, 10, 31, 2, 0);
    EXPECT_EQ(preparations,
              (QList<qint64>{local(2027, 10, 31, 1, 58), h2 + 28 * 60, h2 + 58 * 60, h2 + 28 * 60, h2 + 58 * 60}));
    EXPECT_EQ(marquages, (QList<qint64>{h2, h2 + 1800, h2, h2 + 1800, local(2027, 10, 31, 3, 0)}));
    EXPECT_EQ(auditeursDe(a), 2); // aired once, in summer time
    EXPECT_EQ(auditeursDe(b), 2);
    EXPECT_EQ(auditeursDe(c), 7); // at 03:00 winter time
    EXPECT_TRUE(nonPlaces.isEmpty());
}
