// The companion script "phppublicites.php" under the test kit's PHP server,
// on an SQLite database: what it keeps of the program's sends, what it
// refuses, and the pages an advertiser sees once logged in, at the
// station's hour.
#include <optional>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimeZone>
#include <QUuid>

#include "advertising/ad_planning_core.h"
#include "advertising/ad_web_report.h"
#include "foundation/checksums.h"
#include "foundation/cipher.h"
#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/http.h"
#include "foundation/lists.h"
#include "foundation/workers.h"
#include "shell/script_viewer.h"
#include "shell/ui/main_window.h"
#include "shell/ui/script_window.h"
#include "support/database_fixture.h"
#include "support/dialog_capture.h"
#include "support/environment.h"
#include "support/local_time.h"
#include "support/started_run_window.h"

using namespace ondi;
using namespace ondi::test;

namespace {

constexpr auto &local = test::UnixLocal;
// The program posts this text as it is, while the installed script holds only its MD5 digest. The
// accented letter makes the match depend on both sides encoding it alike.
const QString kCle = QStringLiteral("clé du site");

// The rows of a query as text, one line each, fields joined by "|".
QStringList lignes(sqlite3 *handle, const QString &sql)
{
    QStringList resultat;
    // A null handle reads the program's own database, and any other reads the connection given.
    // Both sides of a comparison thus go through the same conversion to text.
    Requete r = handle ? Requete(handle, sql) : Requete(sql);
    while (r.suivante()) {
        QStringList champs;
        for (int i = 0; i < r.nombreColonnes(); ++i)
            champs << r.texte(i);
        resultat << champs.join(u'|');
    }
    return resultat;
}

// Logs in to the script at url; the cookies of the session, as a Cookie
// header (empty when the login was refused).
QByteArray connecterA(const QString &url, const QString &login, const QString &passe)
{
    // The field names are those of the script's login form, posted to the same address as the
    // reports.
    TIdMultiPartFormDataStreamEx formulaire;
    formulaire.AddFormField(QStringLiteral("auth_login"), login);
    formulaire.AddFormField(QStringLiteral("auth_passwd"), passe);
    TIDHttp http;
    http.Post(url, formulaire);
    QByteArrayList cookies;
    // Captures the name=value part of each Set-Cookie header and stops at the first semicolon,
    // leaving out attributes such as the path. The multiline option lets ^ match at every header
    // line.
    const QRegularExpression setCookie(QStringLiteral("^set-cookie:\\s*([^;\\r\\n]+)"),
                                       QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    auto i = setCookie.globalMatch(QString::fromUtf8(http.EnTetesReponse()));
    while (i.hasNext())
        cookies << i.next().captured(1).toUtf8();
    return cookies.join("; ");
}

QString pageDe(const QString &url, const QByteArray &cookies, const QString &requete = {})
{
    TIDHttp http;
    // Without cookies no header is sent, and the script sees a visitor who is not logged in.
    // requete is appended as it stands, so it must bring its own "?".
    if (!cookies.isEmpty())
        http.EnTetes = {{"Cookie", cookies}};
    return QString::fromUtf8(http.Get(url + requete));
}

// Gives each test its own copy of the script in a new directory of the PHP server, with its own
// SQLite file, next to a program database filled with two advertisers, three campaigns and five
// spots. A test sends with envoyer(), then reads the result through the server's tables or through
// the pages.
class ScriptPublicites : public FixtureBase
{
protected:
    QString url;
    QString dossier;
    // The test's own connection to the script's database, opened by the first call to base() and
    // closed in TearDown.
    sqlite3 *distante = nullptr;
    TRapportPublicitesWeb rapport;
    // The lines the report logs, emptied at the start of each send so that they describe the
    // latest one only.
    QStringList journal;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        const QString base = VariableKit("TEST_PHP_URL");
        const QString racine = VariableKit("TEST_PHP_ROOT");
        // Skips when there is no PHP server. TearDown still runs after a skip, so it has to cope
        // with the members that are not yet set.
        if (base.isEmpty() || racine.isEmpty())
            GTEST_SKIP() << "TEST_PHP_URL is not set: run under scripts/test to start the PHP server";
        // A unique name keeps runs sharing one server from meeting in the same files. The
        // directory is reached as dossier on disk and through url over HTTP, and both must keep
        // the same last part.
        const QString sous = QStringLiteral("publicites-") + QUuid::createUuid().toString(QUuid::Id128);
        dossier = racine + u'/' + sous;
        ASSERT_TRUE(QDir().mkpath(dossier));
        url = base + u'/' + sous + QStringLiteral("/phppublicites.php");
        ASSERT_NO_FATAL_FAILURE(installer());

        // Every row due: the server starts empty.
        Executer("INSERT INTO pub_annonceurs (id, nom, commentaire, login, passe, actif) VALUES "
                 "(1, 'Dupont & <Fils>', '', 'dupont', ?, -1), (2, 'Martin', '', 'martin', ?, 0)",
                 {ChiffrerPasseListe(QStringLiteral("abc")), ChiffrerPasseListe(QStringLiteral("m"))});
        // Advertiser 1 is active and owns campaign 1, while advertiser 2 is suspended and owns
        // campaign 2. Campaign 3 has advertiser 0, which matches nobody, so comparer() expects the
        // server never to receive it.
        Executer("INSERT INTO pub_campagnes (id, nom, repertoire_source, actif, id_annonceur, periode_debut, "
                 "periode_fin, commentaire) VALUES (1, 'Boulangerie', '/a', -1, 1, ?, ?, ''), "
                 "(2, 'Garage', '/b', 0, 2, 0, 0, ''), (3, 'Radio', '/c', -1, 0, 0, 0, '')",
                 {local(2026, 12, 1), local(2026, 12, 31)});
        const qint64 maintenant = MaintenantUnixLocale();
        // The tests refer to these rows by the ids the insertions give them: 3 is tomorrow's spot
        // of campaign 1 and 4 the planned spot of campaign 2. Keep the order when adding rows. The
        // dates follow the clock so that past and planned stay so on whatever day the test runs.
        spot(maintenant - 2 * 86400, 1, 1, 40);
        spot(maintenant - 86400, 2, 1, -1);
        spot(maintenant + 86400, 1, 1, -2);
        spot(maintenant + 2 * 86400, 3, 2, -2);
        spot(maintenant - 86400, 1, 3, 7);

        rapport.URL = url;
        rapport.Cle = kCle;
        rapport.OutilActif = [] { return true; };
        QObject::connect(&rapport, &TRapportPublicitesWeb::AjouterJournal,
                         [this](const QString &ligne) { journal << ligne; });
    }

    void TearDown() override
    {
        // The sending thread has to stop first, since it may still be using the program's database
        // and the script's address, both of which are taken away below.
        ArreterThread(rapport.ThreadRapportPubliciteEnvoi, true);
        if (distante)
            detail::FermerConnexion(distante);
        // dossier is empty when SetUp stopped before choosing it. The test matters, because a QDir
        // built on an empty path means the current directory, which would then be deleted.
        if (!dossier.isEmpty())
            QDir(dossier).removeRecursively();
        FixtureBase::TearDown();
    }

    // Copies the script from the sources, setting its key and its database on the way.
    void installer()
    {
        QFile source(DossierSources() + QStringLiteral("/resources/scripts/phppublicites.php"));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        QByteArray texte = source.readAll();
        const QByteArray cle = "$Ondivelkaster_KEY = '***';";
        const QByteArray dsn = "$db_dsn = '';";
        // A replace that finds nothing changes nothing and reports nothing, so the two lines are
        // first checked to be there word for word. If the script's wording changes, the failure
        // shows here and not as a refused send later.
        ASSERT_TRUE(texte.contains(cle));
        ASSERT_TRUE(texte.contains(dsn));
        texte.replace(cle, "$Ondivelkaster_KEY = '" + CalculerMD5(kCle).toLower().toUtf8() + "';");
        // The server creates its tables in this file, the same one base() opens to look at them.
        texte.replace(dsn, "$db_dsn = 'sqlite:" + QFile::encodeName(dossier) + "/publicites.db';");
        QFile cible(dossier + QStringLiteral("/phppublicites.php"));
        ASSERT_TRUE(cible.open(QIODevice::WriteOnly));
        cible.write(texte);
    }

    // transmis is 0, so the row is due at the next send. auditeurs follows the program's
    // convention: -2 for a planned spot, a count once aired, and -1 for a spot the history page
    // shows as "N/C".
    void spot(qint64 date, int rang, qint64 campagne, int auditeurs)
    {
        Executer("INSERT INTO pub_diffusions (date, date_entree, rang, id_campagne, auditeurs, transmis) "
                 "VALUES (?, ?, ?, ?, ?, 0)",
                 {date, date - 86400, rang, campagne, auditeurs});
    }

    // Runs one send to its end. The ASSERT macros only leave this function, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    void envoyer(bool complet)
    {
        journal.clear();
        ASSERT_TRUE(rapport.EnvoyerRapportPublicitesWeb(complet));
        // The send runs in its own thread, so this loop keeps serving the synchronous calls and
        // the Qt events meant for the test's thread while it waits. A plain blocking wait could
        // leave the two threads waiting for each other.
        ASSERT_TRUE(Attendre([this] {
            DrainerAppelsSynchrones();
            QCoreApplication::processEvents();
            return !rapport.ThreadRapportPubliciteEnvoi.Occupe();
        }));
        // The end of the thread does not mean the send worked, so its result is checked apart,
        // with the log as explanation.
        ASSERT_TRUE(rapport.ThreadRapportPubliciteEnvoi->EnvoiReussi()) << journal.join(u'\n').toStdString();
    }

    sqlite3 *base()
    {
        if (!distante)
            distante = detail::OuvrirConnexion(dossier + QStringLiteral("/publicites.db"), false);
        return distante;
    }

    // The server's tables and what the program's data says they should hold.
    void comparer()
    {
        const QString p = QStringLiteral("ondivelkaster__ad_");
        // The program stores an active state as -1 and the server as 1, hence abs() on the local
        // side.
        EXPECT_EQ(lignes(base(), "SELECT id, name, login, state FROM " + p + "advertisers ORDER BY id"),
                  lignes(nullptr, "SELECT id, nom, login, abs(actif) FROM pub_annonceurs ORDER BY id"));
        // Only campaigns whose advertiser exists are expected on the server, which leaves out the
        // self-promotion.
        EXPECT_EQ(lignes(base(), "SELECT id, id_advertiser, name, state FROM " + p + "campaigns ORDER BY id"),
                  lignes(nullptr,
                         "SELECT id, id_annonceur, nom, abs(actif) FROM pub_campagnes "
                         "WHERE id_annonceur IN (SELECT id FROM pub_annonceurs) ORDER BY id"));
        QStringList attendu;
        Requete r(QStringLiteral("SELECT date, id_campagne, rang, auditeurs FROM pub_diffusions WHERE id_campagne "
                                 "IN (SELECT id FROM pub_campagnes WHERE id_annonceur IN (SELECT id FROM "
                                 "pub_annonceurs)) ORDER BY id_campagne, date"));
        // The server keeps real UTC seconds while the program stores local ones, so each date is
        // converted before the comparison. The lists are compared in order, so both queries must
        // sort by campaign, then by date.
        while (r.suivante())
            attendu << QStringLiteral("%1|%2|%3|%4")
                           .arg(UnixLocaleVersUTC(r.entier(0)))
                           .arg(r.entier(1))
                           .arg(r.entier(2))
                           .arg(r.entier(3));
        EXPECT_EQ(
            lignes(base(),
                   "SELECT date, id_campaign, position, listeners FROM " + p + "playlist ORDER BY id_campaign, date"),
            attendu);
    }

    QByteArray connecter(const QString &login, const QString &passe) { return connecterA(url, login, passe); }
    QString page(const QByteArray &cookies, const QString &requete = {}) { return pageDe(url, cookies, requete); }
};

TEST_F(ScriptPublicites, LesEnvoisSuccessifsLaissentSesTablesEgalesAuxDonnees)
{
    ASSERT_NO_FATAL_FAILURE(envoyer(false));
    // One send logs exactly two lines.
    EXPECT_EQ(journal.size(), 2);
    comparer();

    // A stamp, a new spot, a planned spot dropped by a re-planning, a
    // renamed advertiser: the next incremental send.
    Executer("UPDATE pub_diffusions SET auditeurs=55, transmis=0 WHERE id=3");
    // This is the planned spot of campaign 2. comparer() then requires it to be gone from the
    // server too, so an incremental send must be able to withdraw planned spots, unlike the aired
    // one removed further down.
    Executer("DELETE FROM pub_diffusions WHERE id=4");
    spot(MaintenantUnixLocale() + 3 * 86400, 2, 1, -2);
    Executer("UPDATE pub_annonceurs SET nom='Dupont SA' WHERE id=1");
    ASSERT_NO_FATAL_FAILURE(envoyer(false));
    comparer();

    // Rows removed here only leave the server with a complete send.
    Executer("DELETE FROM pub_diffusions WHERE id=1");
    // The campaign leaves with an aired spot, deleted just before; the complete send must remove
    // both from the server.
    Executer("DELETE FROM pub_campagnes WHERE id=2");
    ASSERT_NO_FATAL_FAILURE(envoyer(true));
    comparer();
    // The script logs each send with its kind, here two incremental ones and then the complete
    // one.
    EXPECT_EQ(lignes(base(), "SELECT full_update FROM ondivelkaster__ad_logs ORDER BY id"),
              (QStringList{"0", "0", "1"}));
}

// Posts by hand what the program would send, to read the script's bare answers: -1 for a refused
// key and -2 for an archive it cannot open.
TEST_F(ScriptPublicites, UneCleFausseOuUneArchiveIllisibleSontRefusees)
{
    struct Cas
    {
        QString cle;
        QByteArray archive;
        const char *reponse;
    };
    // The key is judged before the archive: "PK" is no readable archive either, yet a wrong key
    // still answers -1. The last case has the right key, which shows that -2 concerns the archive
    // alone.
    const QList<Cas> cas{
        {QStringLiteral("autre clé"), QByteArray("PK"), "-1"},
        {QString(), QByteArray("PK"), "-1"},
        {QStringLiteral("***"), QByteArray("PK"), "-1"},
        {kCle, QByteArray("pas une archive"), "-2"},
    };
    for (const Cas &c : cas) {
        TIdMultiPartFormDataStreamEx formulaire;
        formulaire.AddFormField(QStringLiteral("key"), c.cle);
        formulaire.AddFormField(QStringLiteral("complete"), QStringLiteral("1"));
        formulaire.AddFormFieldStream(QStringLiteral("advertisers"), QStringLiteral("advertisers.zip"), c.archive,
                                      QStringLiteral("application/zip"));
        TIDHttp http;
        EXPECT_EQ(http.Post(url, formulaire), c.reponse) << c.cle.toStdString();
    }
}

TEST_F(ScriptPublicites, UnAnnonceurConnecteVoitSesCampagnesSonHistoriqueEtSaProgrammation)
{
    ASSERT_NO_FATAL_FAILURE(envoyer(false));

    EXPECT_TRUE(page({}).contains(QStringLiteral("name=\"auth_login\"")));
    // A refused login sets no cookie, which is how the tests recognise it.
    EXPECT_TRUE(connecter(QStringLiteral("dupont"), QStringLiteral("faux")).isEmpty());

    const QByteArray cookies = connecter(QStringLiteral("dupont"), QStringLiteral("abc"));
    ASSERT_FALSE(cookies.isEmpty());
    const QString campagnes = page(cookies);
    // The name stored as "Dupont & <Fils>" must reach the page escaped.
    EXPECT_TRUE(campagnes.contains(QStringLiteral("<h1>Dupont &amp; &lt;Fils&gt;</h1>"))) << campagnes.toStdString();
    EXPECT_TRUE(campagnes.contains(QStringLiteral("<td>Boulangerie</td><td>OK</td>")));
    EXPECT_FALSE(campagnes.contains(QStringLiteral("Garage")));

    const QString historique = page(cookies, QStringLiteral("?page=history"));
    // Campaign 1 has two past spots; its spot of tomorrow must not be counted among them.
    EXPECT_EQ(historique.count(QStringLiteral("<td>Boulangerie</td>")), 2) << historique.toStdString();
    EXPECT_TRUE(historique.contains(QStringLiteral("<td>1</td><td>40</td>")));
    // The spot stored with -1 listeners is displayed as "N/C".
    EXPECT_TRUE(historique.contains(QStringLiteral("<td>2</td><td>N/C</td>")));
    // Newest first.
    EXPECT_LT(historique.indexOf(QStringLiteral("N/C")), historique.indexOf(QStringLiteral("<td>40</td>")));

    const QString programmation = page(cookies, QStringLiteral("?page=programming"));
    // Tomorrow's spot alone is listed, without the past ones and without the planned spot of the
    // other advertiser.
    EXPECT_EQ(programmation.count(QStringLiteral("<td>Boulangerie</td>")), 1) << programmation.toStdString();

    // A send that leaves the login and the password as they were keeps the
    // session; a new password ends it.
    ASSERT_NO_FATAL_FAILURE(envoyer(false));
    EXPECT_TRUE(page(cookies).contains(QStringLiteral("<td>Boulangerie</td>")));
    // The cookies remain those of the old password, so the next page must ask for a login again.
    Executer("UPDATE pub_annonceurs SET passe=? WHERE id=1", {ChiffrerPasseListe(QStringLiteral("abcd"))});
    ASSERT_NO_FATAL_FAILURE(envoyer(false));
    EXPECT_TRUE(page(cookies).contains(QStringLiteral("name=\"auth_login\"")));

    // Logging out ends the session's key.
    const QByteArray nouveaux = connecter(QStringLiteral("dupont"), QStringLiteral("abcd"));
    ASSERT_FALSE(nouveaux.isEmpty());
    // The same cookies are sent again afterwards, so the session must have ended on the server and
    // not merely in the browser.
    page(nouveaux, QStringLiteral("?logout"));
    EXPECT_TRUE(page(nouveaux).contains(QStringLiteral("name=\"auth_login\"")));
}

TEST_F(ScriptPublicites, UnAnnonceurSuspenduOuUnLoginPartageNOuvrentRien)
{
    ASSERT_NO_FATAL_FAILURE(envoyer(false));
    const QByteArray cookies = connecter(QStringLiteral("martin"), QStringLiteral("m"));
    // A suspended advertiser can still log in; it is the pages that withhold the data, showing a
    // notice in place of the campaigns.
    ASSERT_FALSE(cookies.isEmpty());
    const QString suspendu = page(cookies, QStringLiteral("?page=history"));
    EXPECT_TRUE(suspendu.contains(QStringLiteral("<p>Accès inactif.</p>")));
    EXPECT_FALSE(suspendu.contains(QStringLiteral("Garage")));

    // The program only warns of a login two advertisers use; the site opens
    // neither account.
    Executer("UPDATE pub_annonceurs SET login='dupont', actif=-1 WHERE id=2");
    ASSERT_NO_FATAL_FAILURE(envoyer(false));
    // Both passwords are right for one of the two accounts, and advertiser 2 is active again by
    // now, so the shared login is the only cause of refusal.
    EXPECT_TRUE(connecter(QStringLiteral("dupont"), QStringLiteral("abc")).isEmpty());
    EXPECT_TRUE(connecter(QStringLiteral("dupont"), QStringLiteral("m")).isEmpty());
}

// --- The station's hour ----------------------------------------------------------------

// A station on Paris time whose web server runs on UTC, as Debian's PHP does
// by default: the script as the running program's "PHP..." shows and saves
// it, the report as its "Forcer màj" posts it. Each break of a winter and a
// summer day, aired and planned, shows at the station's hour; a zone the
// server does not know shows the server's hour, and never an error.
TEST(PagesAnnonceurs, EachBreakShowsAtTheStationsHourWhateverTheServersZone)
{
    const QString base = VariableKit("TEST_PHP_URL");
    const QString racine = VariableKit("TEST_PHP_ROOT");
    if (base.isEmpty() || racine.isEmpty())
        GTEST_SKIP() << "TEST_PHP_URL is not set: run under scripts/test to start the PHP server";
    const QString sous = QStringLiteral("publicites-heures-") + QUuid::createUuid().toString(QUuid::Id128);
    const QString site = racine + u'/' + sous;
    ASSERT_TRUE(QDir().mkpath(site));
    // Set as soon as the directory exists, so that it is removed even when an ASSERT leaves the
    // test early.
    const auto nettoyage = qScopeGuard([&] { QDir(site).removeRecursively(); });
    const QString script = site + QStringLiteral("/phppublicites.php");
    const QString url = base + u'/' + sous + QStringLiteral("/phppublicites.php");
    const QByteArray dsn = "$db_dsn = 'sqlite:" + QFile::encodeName(site) + "/publicites.db';";

    // Without a server off the station's zone the hours would prove nothing.
    EcrireFichier(site + QStringLiteral("/zone.php"), "<?php echo date_default_timezone_get();");
    TIDHttp sonde;
    ASSERT_EQ(sonde.Get(base + u'/' + sous + QStringLiteral("/zone.php")), "UTC");
    // The expected texts are written for these two zones, so either of them differing has to stop
    // the test.
    ASSERT_EQ(QTimeZone::systemTimeZoneId(), "Europe/Paris");

    struct Ecran
    {
        qint64 moment;
        int auditeurs;
        const char *page;
        const char *station; // as shown on Paris time
        const char *serveur; // as shown on UTC
    };
    // Winter and summer are both needed because Paris is one hour ahead of UTC in January and two
    // in July: 09:05 becomes 08:05, but 14:35 becomes 12:35. The two listener counts belong on the
    // history page and the two -2 on the programming page.
    const Ecran ecrans[] = {
        {local(2025, 1, 15, 9, 5), 12, "?page=history", "Mercredi 15/01/2025 09:05", "Mercredi 15/01/2025 08:05"},
        {local(2025, 7, 15, 14, 35), 30, "?page=history", "Mardi 15/07/2025 14:35", "Mardi 15/07/2025 12:35"},
        {local(2031, 1, 15, 10, 20), -2, "?page=programming", "Mercredi 15/01/2031 10:20", "Mercredi 15/01/2031 09:20"},
        {local(2031, 7, 15, 18, 50), -2, "?page=programming", "Mardi 15/07/2031 18:50", "Mardi 15/07/2031 16:50"},
    };

    DomicileTemporaire domicile;
    TFicheCode code;
    ExecutionFenetre execution;
    // The settings and the advertiser are stored before the program starts, so that the run finds
    // them when it reads its configuration.
    ASSERT_NO_FATAL_FAILURE(ExecutionProgramme::preparerBase([&] {
        EcrireConfiguration(QStringLiteral("Publicités actif"), QStringLiteral("-1"));
        EcrireConfiguration(QStringLiteral("Publicités Accès Web URL"), url);
        EcrireConfiguration(QStringLiteral("Publicités Accès Web Clé"), ChiffrerChaine(kCle));
        Executer("INSERT INTO pub_annonceurs (id, nom, commentaire, login, passe, actif) "
                 "VALUES (1, 'Dupont', '', 'dupont', ?, -1)",
                 {ChiffrerPasseListe(QStringLiteral("abc"))});
        Executer("INSERT INTO pub_campagnes (id, nom, repertoire_source, actif, id_annonceur, periode_debut, "
                 "periode_fin, commentaire) VALUES (1, 'Boulangerie', '/a', -1, 1, ?, ?, '')",
                 {local(2025, 1, 1), local(2031, 12, 31)});
    }));
    ASSERT_NO_FATAL_FAILURE(execution.demarrerAvecFenetre());
    // Once the run is up: its start drops the planned breaks beyond the
    // planning horizon, and a summer one cannot lie within it in winter.
    for (const Ecran &e : ecrans)
        Executer("INSERT INTO pub_diffusions (date, date_entree, rang, id_campagne, auditeurs, transmis) "
                 "VALUES (?, ?, 1, 1, ?, 0)",
                 {e.moment, e.moment - 86400, e.auditeurs});
    TFicheOndivelkaster &fiche = *execution.fiche();
    // Connects the script window to the main one, so that the click on "PHP..." fills code, from
    // which the test reads the text and saves it.
    fiche.DefinirFicheCode(&code);
    DialoguesCaptures dialogues;

    // "PHP...", saved where the web server serves it; the operator then
    // points it at its database.
    auto *php = fiche.findChild<QPushButton *>(QStringLiteral("Publicites_AccesWeb_PHP"));
    ASSERT_NE(php, nullptr);
    php->click();
    EXPECT_TRUE(code.texte().contains(QStringLiteral("$ondi_fuseau_horaire = 'Europe/Paris';")));
    // The choice of file must be prepared before the save, which asks for it.
    dialogues.ChoisirToujours(script);
    code.EnregistrerClick();
    // A captured message box would mean that the save ran into trouble; its text is given as the
    // explanation.
    ASSERT_TRUE(dialogues.boites.isEmpty()) << dialogues.Textes().join(u'\n').toStdString();
    QByteArray texte = LireFichier(script);
    ASSERT_TRUE(texte.contains("$db_dsn = '';"));
    EcrireFichier(script, texte.replace("$db_dsn = '';", dsn));

    // "Forcer màj", once whatever the start sent has ended.
    TRapportPublicitesWeb &rapport = execution.programme().Publicites().RapportWeb;
    const auto attendreEnvoi = [&rapport] {
        return Attendre([&rapport] {
            DrainerAppelsSynchrones();
            QCoreApplication::processEvents();
            return !rapport.EnvoiEnCours();
        });
    };
    // Without this wait, the click could meet a send still under way, and the success read below
    // might be that of the start and not of the forced send.
    ASSERT_TRUE(attendreEnvoi());
    auto *forcer = fiche.findChild<QPushButton *>(QStringLiteral("Publicites_AccesWeb_ForcerMAJ"));
    ASSERT_TRUE(forcer && forcer->isEnabled());
    forcer->click();
    ASSERT_TRUE(attendreEnvoi());
    // The thread is reached through a pointer, so it is checked before its result is read.
    ASSERT_TRUE(rapport.ThreadRapportPubliciteEnvoi);
    ASSERT_TRUE(rapport.ThreadRapportPubliciteEnvoi->EnvoiReussi())
        << rapport.ThreadRapportPubliciteEnvoi->ReponseRapportWeb().toStdString();

    // These cookies also serve for the scripts written further down: the database stays in place,
    // so the session survives the replacement of the script.
    const QByteArray cookies = connecterA(url, QStringLiteral("dupont"), QStringLiteral("abc"));
    ASSERT_FALSE(cookies.isEmpty());
    for (const Ecran &e : ecrans) {
        const QString page = pageDe(url, cookies, QLatin1String(e.page));
        EXPECT_TRUE(page.contains(QStringLiteral("<td>%1</td>").arg(QLatin1String(e.station)))) << page.toStdString();
    }

    // The script as the viewer fills it for a zone the server cannot use.
    const std::optional<QByteArray> ressource = LireRessourceScript(QStringLiteral("PHPPUBLICITES"));
    ASSERT_TRUE(ressource.has_value());
    // An empty zone, one that does not exist, and one whose quote would end the PHP string if it
    // were written unescaped. In that last case "intrus" would be printed on the page.
    for (const QString &fuseau :
         {QString(), QStringLiteral("Nowhere/Bogus"), QStringLiteral("Europe/Paris'; echo 'intrus")}) {
        SCOPED_TRACE(fuseau.toStdString());
        const TDemandeScript d = DemandeScriptPublicites(kCle, url, fuseau);
        QString erreur;
        ASSERT_TRUE(
            EcrireScript(script, TexteScript(*ressource, d.Recherche, d.Remplacement, d.AutresRemplacements), erreur))
            << erreur.toStdString();
        // Each pass writes a new script from the resource, so the database has to be set again
        // each time.
        EcrireFichier(script, LireFichier(script).replace("$db_dsn = '';", dsn));
        for (const Ecran &e : ecrans) {
            const QString page = pageDe(url, cookies, QLatin1String(e.page));
            // The server's hour is expected, 08:05 for the winter break that airs at 09:05 in
            // Paris.
            EXPECT_TRUE(page.contains(QStringLiteral("<td>%1</td>").arg(QLatin1String(e.serveur))))
                << page.toStdString();
            // PHP may print its messages inside an otherwise complete page, so the right hour
            // alone does not prove that the zone was refused quietly.
            for (const char *defaut : {"Warning", "Notice", "Fatal", "Deprecated", "intrus"})
                EXPECT_FALSE(page.contains(QLatin1String(defaut))) << page.toStdString();
        }
    }
    // code is local to this test, so the main window must let go of it before the test ends.
    fiche.DefinirFicheCode(nullptr);
}

} // namespace
