// The database file: creation against the schema, the version question,
// migrations of older layouts, failures that must leave the file alone,
// the configuration accessors and the nested transactions.
#include "foundation/cipher.h"
#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/database_lock.h"
#include "foundation/dates.h"
#include "support/environment.h"
#include "support/failing_commit.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <thread>
#include <unistd.h>

using namespace ondi;

namespace {

QStringList schemaAttendu()
{
    QFile f(test::CheminFixture("schema_golden.txt"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// A second, independent connection on the same file, as another program
// would see it.
class Temoin
{
public:
    explicit Temoin(const QString &chemin)
    {
        sqlite3_open_v2(chemin.toUtf8().constData(), &m_h, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~Temoin() { sqlite3_close_v2(m_h); }
    void executer(const QString &sql)
    {
        char *erreur = nullptr;
        ASSERT_EQ(sqlite3_exec(m_h, sql.toUtf8().constData(), nullptr, nullptr, &erreur), SQLITE_OK) << erreur;
    }
    QStringList colonne(const QString &sql)
    {
        QStringList valeurs;
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_h, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            return {QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(m_h))};
        while (sqlite3_step(st) == SQLITE_ROW) {
            const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
            valeurs.append(t ? QString::fromUtf8(t) : QStringLiteral("NULL"));
        }
        sqlite3_finalize(st);
        return valeurs;
    }
    QString valeur(const QString &sql) { return colonne(sql).value(0); }

private:
    sqlite3 *m_h = nullptr;
};

class Base : public ::testing::Test
{
protected:
    QTemporaryDir dossier;
    QString chemin = dossier.path() + "/ondivelkaster.db";

    void SetUp() override
    {
        DefinirCheminBDD(chemin);
        DefinirQuestionVersionPlusRecente({});
    }
    void TearDown() override
    {
        FermerBaseDonnees();
        DefinirQuestionVersionPlusRecente({});
    }
    // Builds a database file in an older layout.
    void fixture(const QString &sql)
    {
        Temoin t(chemin);
        sqlite3 *h = nullptr;
        sqlite3_open(chemin.toUtf8().constData(), &h);
        char *erreur = nullptr;
        ASSERT_EQ(sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, &erreur), SQLITE_OK) << erreur;
        sqlite3_close(h);
    }
    QByteArray octets() const
    {
        QFile f(chemin);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(Base, NewFileHoldsTheSchemaExactly)
{
    for (bool videExistant : {false, true}) {
        QFile::remove(chemin);
        if (videExistant) {
            QFile f(chemin);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        ASSERT_TRUE(OuvrirBaseDonnees());
        EXPECT_EQ(LireConfiguration("version"), QString("5"));
        FermerBaseDonnees();
        Temoin t(chemin);
        EXPECT_EQ(
            t.colonne("SELECT sql FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY rowid"),
            schemaAttendu());
    }
    // What the command-line shell prints for the file.
    const QString shell = QStandardPaths::findExecutable("sqlite3");
    if (shell.isEmpty())
        GTEST_SKIP() << "the sqlite3 shell is not installed";
    QProcess p;
    p.start(shell, {chemin, ".schema"});
    ASSERT_TRUE(p.waitForFinished(10000));
    QStringList attendu;
    for (const QString &ligne : schemaAttendu())
        attendu.append(ligne + u';');
    QStringList lu = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    lu.removeIf([](const QString &l) { return l.startsWith("CREATE TABLE sqlite_") || l.startsWith("CREATE INDEX"); });
    EXPECT_EQ(lu, attendu);
}

TEST_F(Base, TemplateTextAndIndexBounds)
{
    EXPECT_EQ(
        TexteCreationTable(14, "x"),
        QString(
            "CREATE TABLE `x` (`date` INT( 11 ) NOT NULL DEFAULT -2, `horaires` TEXT NOT NULL, `jours` INT( 5 ) DEFAULT 127)"));
    EXPECT_EQ(TexteCreationTable(1, "diffusion_historique~"),
              TexteCreationTable(1).replace("`diffusion_historique`", "`diffusion_historique~`"));
    EXPECT_TRUE(TexteCreationTable(-1).isEmpty());
    EXPECT_TRUE(TexteCreationTable(17).isEmpty());
}

TEST_F(Base, NewerStoredVersionAsksBeforeOpening)
{
    struct Cas
    {
        const char *version;
        bool question;
    };
    const Cas cas[] = {{"6", true},        {"5.1", true},  {"5.0.1", true}, {"5", false},
                       {"5.0.0.9", false}, {"4.9", false}, {"", false},     {"abc", false}};
    for (const Cas &c : cas) {
        QFile::remove(chemin);
        fixture(QString("CREATE TABLE `configuration` (`Cle` VARCHAR( 255 ) NOT NULL UNIQUE, `Valeur` VARCHAR( 255 ));"
                        "INSERT INTO configuration VALUES ('version', '%1');")
                    .arg(c.version));
        const QByteArray avant = octets();
        int questions = 0;
        DefinirQuestionVersionPlusRecente([&] {
            ++questions;
            return false;
        });
        const bool ouvert = OuvrirBaseDonnees();
        EXPECT_EQ(questions, c.question ? 1 : 0) << c.version;
        EXPECT_EQ(ouvert, !c.question) << c.version;
        if (c.question) {
            EXPECT_EQ(octets(), avant) << "a declined question must leave the file alone";
        }
        FermerBaseDonnees();
    }
    // Answering yes opens it and writes this version.
    DefinirQuestionVersionPlusRecente([] { return true; });
    QFile::remove(chemin);
    fixture("CREATE TABLE configuration (Cle VARCHAR(255) NOT NULL UNIQUE, Valeur VARCHAR(255));"
            "INSERT INTO configuration VALUES ('version', '6');");
    ASSERT_TRUE(OuvrirBaseDonnees());
    EXPECT_EQ(LireConfiguration("version"), QString("5"));
}

TEST_F(Base, FilesThatCannotBeUsedFailWithoutCrashing)
{
    // Not a database at all.
    {
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    const QByteArray avant = octets();
    EXPECT_FALSE(OuvrirBaseDonnees());
    EXPECT_EQ(ConnexionBDD(), nullptr);
    EXPECT_EQ(octets(), avant);

    // A folder that does not exist.
    DefinirCheminBDD(dossier.path() + "/absent/ondivelkaster.db");
    EXPECT_FALSE(OuvrirBaseDonnees());

    // A file this user may not write, whose schema needs a change: root
    // writes anyway, so as root the check runs as the user nobody.
    QTemporaryDir partage(QDir::tempPath() + "/ondi-lecture-XXXXXX");
    QFile::setPermissions(partage.path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther
                              | QFile::ReadGroup | QFile::ExeGroup);
    const QString lectureSeule = partage.path() + "/ondivelkaster.db";
    DefinirCheminBDD(lectureSeule);
    ASSERT_TRUE(OuvrirBaseDonnees());
    FermerBaseDonnees();
    {
        Temoin t(lectureSeule);
        t.executer("DROP TABLE serveurs");
    }
    QFile::setPermissions(lectureSeule, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    if (geteuid() != 0) {
        EXPECT_FALSE(OuvrirBaseDonnees());
        return;
    }
    const QString runuser = QStandardPaths::findExecutable("runuser");
    if (runuser.isEmpty())
        GTEST_SKIP() << "runuser is not installed";
    const QString moi = QFileInfo("/proc/self/exe").canonicalFilePath();
    if (QProcess::execute(runuser, {"-u", "nobody", "--", "test", "-x", moi}) != 0)
        GTEST_SKIP() << "the user nobody cannot run " << moi.toStdString();
    QProcess enfant;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ONDI_BASE_LECTURE_SEULE", lectureSeule);
    enfant.setProcessEnvironment(env);
    enfant.setProcessChannelMode(QProcess::MergedChannels);
    enfant.start(runuser,
                 {"-u", "nobody", "--", moi, "--gtest_also_run_disabled_tests",
                  "--gtest_filter=BaseLectureSeule.DISABLED_RefuseDeSOuvrir"});
    ASSERT_TRUE(enfant.waitForFinished(30000));
    const QString sortie = QString::fromUtf8(enfant.readAll());
    EXPECT_EQ(enfant.exitCode(), 0) << sortie.toStdString();
    EXPECT_TRUE(sortie.contains("[  PASSED  ] 1 test")) << sortie.toStdString();
}

// Run by the test above as another user.
TEST(BaseLectureSeule, DISABLED_RefuseDeSOuvrir)
{
    const QString chemin = qEnvironmentVariable("ONDI_BASE_LECTURE_SEULE");
    ASSERT_FALSE(chemin.isEmpty());
    DefinirCheminBDD(chemin);
    EXPECT_FALSE(OuvrirBaseDonnees());
    EXPECT_EQ(ConnexionBDD(), nullptr);
}

TEST_F(Base, TablesThatDifferOnlyInCaseAreKept)
{
    QString sql;
    for (int i = 0; i < kNombreTables; ++i)
        sql += TexteCreationTable(i).toLower() + ";";
    fixture(sql + "INSERT INTO serveurs (pseudo, adresse, type, login, passe, montage) VALUES ('a','b',1,'','','');");
    ASSERT_TRUE(OuvrirBaseDonnees());
    EXPECT_EQ(ValeurUnique("SELECT COUNT(*) FROM serveurs").toInt(), 1);
}

TEST_F(Base, TableWithoutMigrationIsCreatedAnewAndOthersAreLeft)
{
    fixture(
        "CREATE TABLE `serveurs` (`id` INTEGER PRIMARY KEY, `pseudo` VARCHAR( 255 ) NOT NULL);"
        "INSERT INTO serveurs VALUES (1, 'perdu');"
        "CREATE TABLE `evenements` (`id` INTEGER PRIMARY KEY, `message` VARCHAR( 255 ) NOT NULL , `parametres` VARCHAR( 255 ) NOT NULL);"
        "INSERT INTO evenements VALUES (3, 'garde', '');");
    ASSERT_TRUE(OuvrirBaseDonnees());
    EXPECT_EQ(ValeurUnique("SELECT COUNT(*) FROM serveurs").toInt(), 0);
    EXPECT_EQ(ValeurUnique("SELECT message FROM evenements WHERE id = 3").toString(), QString("garde"));
    EXPECT_EQ(ValeurUnique("SELECT sql FROM sqlite_master WHERE name = 'serveurs'").toString(), TexteCreationTable(4));
}

TEST_F(Base, BroadcastsGainTheAdFreeFlag)
{
    fixture(
        "CREATE TABLE `emissions` (`id` INTEGER PRIMARY KEY, `message` VARCHAR( 255 ) NOT NULL , `parametres` VARCHAR( 255 ) NOT NULL, "
        "`enregistrement` TINYINT( 0 ) NOT NULL DEFAULT 0, `source` TINYINT( 0 ) NOT NULL DEFAULT 0, `repertoire` VARCHAR( 255 ) NOT NULL ,"
        "`nom` VARCHAR( 255 ) NOT NULL, `podcast` TINYINT( 0 ) NOT NULL DEFAULT 0, `podcast_repertoire` VARCHAR( 255 ) NOT NULL ,"
        "`podcast_nom` VARCHAR( 255 ) NOT NULL, `podcast_delai` INTEGER, `source_titrage` INTEGER DEFAULT -1);"
        "INSERT INTO emissions VALUES (7, 'Matinale', '1*360$540|', 1, 0, '/rec', 'mat', 1, '/pod', 'p', 3, 2);");
    ASSERT_TRUE(OuvrirBaseDonnees());
    Requete r("SELECT id, message, parametres, podcast_delai, source_titrage, pub_desactivee FROM emissions");
    ASSERT_TRUE(r.suivante());
    EXPECT_EQ(r.entier(0), 7);
    EXPECT_EQ(r.texte(1), QString("Matinale"));
    EXPECT_EQ(r.texte(2), QString("1*360$540|"));
    EXPECT_EQ(r.entier(3), 3);
    EXPECT_EQ(r.entier(4), 2);
    EXPECT_EQ(r.entier(5), 0);
}

TEST_F(Base, DownloadCredentialsLeaveTheirAddresses)
{
    fixture(
        "CREATE TABLE telechargements (id INTEGER PRIMARY KEY, source VARCHAR(255) NOT NULL, repertoire VARCHAR(255) NOT NULL, "
        "nom VARCHAR(255) NOT NULL, heure INT(4) NOT NULL, jours INT(3) NOT NULL, debit_max INT(11) NOT NULL DEFAULT 0);"
        "INSERT INTO telechargements VALUES (1, 'http://bob:s%40cret@example.org/a.mp3', '/in', 'a', 600, 127, 0);"
        "INSERT INTO telechargements VALUES (2, 'ftp://example.org/b.mp3', '/in', 'b', 610, 3, 50);");
    ASSERT_TRUE(OuvrirBaseDonnees());
    const qint64 aujourdhui = NumeroJour(QDate::currentDate());
    Requete r(
        "SELECT source, login, passe, debut, fin, actif, supprimer, passif, date, debit_max FROM telechargements ORDER BY id");
    ASSERT_TRUE(r.suivante());
    EXPECT_EQ(r.texte(0), QString("http://example.org/a.mp3"));
    EXPECT_EQ(r.texte(1), QString("bob"));
    EXPECT_EQ(DechiffrerChaine(r.texte(2), PhraseChiffrement()), QString("s@cret"));
    EXPECT_EQ(r.entier(3), aujourdhui);
    EXPECT_EQ(r.entier(4), aujourdhui);
    EXPECT_EQ(r.entier(5), 1);
    EXPECT_EQ(r.entier(6), 1);
    EXPECT_EQ(r.entier(7), 0);
    EXPECT_EQ(r.entier(8), 0);
    ASSERT_TRUE(r.suivante());
    EXPECT_EQ(r.texte(0), QString("ftp://example.org/b.mp3"));
    EXPECT_TRUE(r.texte(1).isEmpty());
    EXPECT_TRUE(r.texte(2).isEmpty());
    EXPECT_EQ(r.entier(9), 50);
}

TEST_F(Base, DownloadsMissingOnlyThePassiveFlagKeepTheRest)
{
    fixture(
        "CREATE TABLE `telechargements` (`id` INTEGER PRIMARY KEY, `source` VARCHAR( 255 ) NOT NULL , `login` VARCHAR( 255 ) NOT NULL , "
        "`passe` VARCHAR( 255 ) NOT NULL , `repertoire` VARCHAR( 255 ) NOT NULL, `nom` VARCHAR( 255 ) NOT NULL, `heure` INT( 4 ) NOT NULL, "
        "`jours` INT( 3 ) NOT NULL, `debit_max` INT( 11 ) NOT NULL DEFAULT 0, `date` TINYINT( 1 ) NOT NULL DEFAULT 0, "
        "`debut` INT( 11 ) NOT NULL DEFAULT 0, `fin` INT( 11 ) NOT NULL DEFAULT 0, `actif` TINYINT( 1 ) NOT NULL DEFAULT 1, "
        "`supprimer` TINYINT( 1 ) NOT NULL DEFAULT 1);"
        "INSERT INTO telechargements VALUES (4, 's', 'l', 'p', 'r', 'n', 1, 2, 3, 1, 100, 200, 0, 0);");
    ASSERT_TRUE(OuvrirBaseDonnees());
    Requete r("SELECT id, login, date, debut, fin, actif, supprimer, passif FROM telechargements");
    ASSERT_TRUE(r.suivante());
    EXPECT_EQ(r.entier(0), 4);
    EXPECT_EQ(r.texte(1), QString("l"));
    EXPECT_EQ(r.entier(2), 1);
    EXPECT_EQ(r.entier(3), 100);
    EXPECT_EQ(r.entier(4), 200);
    EXPECT_EQ(r.entier(5), 0);
    EXPECT_EQ(r.entier(6), 0);
    EXPECT_EQ(r.entier(7), 0);
}

TEST_F(Base, FormerPlaylistLayoutIsDroppedWithItsHistory)
{
    fixture("CREATE TABLE diffusion_playlist (id INTEGER PRIMARY KEY, titre TEXT);"
            "INSERT INTO diffusion_playlist VALUES (1, 'x');"
            "CREATE TABLE diffusion_historique (id INTEGER PRIMARY KEY, date INT, titre_id INT);"
            "INSERT INTO diffusion_historique VALUES (1, 100, 1);");
    ASSERT_TRUE(OuvrirBaseDonnees());
    EXPECT_FALSE(ValeurUnique("SELECT 1 FROM sqlite_master WHERE name = 'diffusion_playlist'").isValid());
    EXPECT_EQ(ValeurUnique("SELECT COUNT(*) FROM diffusion_historique").toInt(), 0);
    EXPECT_EQ(ValeurUnique("SELECT sql FROM sqlite_master WHERE name = 'diffusion_historique'").toString(),
              TexteCreationTable(1));
    // The tables rebuilt by the migration have their look-up indexes again.
    EXPECT_EQ(ValeurUnique("SELECT group_concat(tbl_name, ',') FROM (SELECT tbl_name FROM sqlite_master "
                           "WHERE type = 'index' AND name LIKE 'index_%' ORDER BY tbl_name)")
                  .toString(),
              QString("diffusion_historique,diffusion_historique,diffusion_playlist_artistes,"
                      "diffusion_playlist_titres,diffusion_playlist_titres,statistiques"));
}

TEST_F(Base, OlderPlaylistTablesAreRebuiltAndTheHistoryCompleted)
{
    fixture(
        "CREATE TABLE diffusion_playlist_artistes (id INTEGER PRIMARY KEY, artiste VARCHAR(255) NOT NULL, premiere_diffusion INT);"
        "INSERT INTO diffusion_playlist_artistes VALUES (1, 'Alpha', 0);"
        "CREATE TABLE diffusion_playlist_titres (id INTEGER PRIMARY KEY, titre VARCHAR(255) NOT NULL, artiste_id INTEGER NOT NULL, `index` INT);"
        "INSERT INTO diffusion_playlist_titres VALUES (10, 'Un', 1, 0);"
        "INSERT INTO diffusion_playlist_titres VALUES (11, 'Deux', 1, 0);"
        "CREATE TABLE diffusion_historique (id INTEGER PRIMARY KEY, date INT(11) NOT NULL, titre_id INTEGER NOT NULL, auditeurs INT(5) NOT NULL DEFAULT 0);"
        // Title 10 lasts 180 then 181 s: the mean 180.5 goes to the even 180.
        "INSERT INTO diffusion_historique VALUES (5, 1000, 10, 3);"
        "INSERT INTO diffusion_historique VALUES (6, 1180, 0, 3);"
        "INSERT INTO diffusion_historique VALUES (7, 1300, 10, 4);"
        "INSERT INTO diffusion_historique VALUES (8, 1481, 11, 4);");
    ASSERT_TRUE(OuvrirBaseDonnees());
    EXPECT_EQ(ValeurUnique("SELECT nom FROM diffusion_playlist_artistes WHERE id = 1").toString(), QString(""));
    Requete t("SELECT genre, support, rondelle, duree FROM diffusion_playlist_titres WHERE id = 10");
    ASSERT_TRUE(t.suivante());
    EXPECT_EQ(t.texte(0), QString("CHT"));
    EXPECT_EQ(t.texte(1), QString("F"));
    EXPECT_EQ(t.entier(2), 1);
    EXPECT_EQ(t.entier(3), 180);
    // The history was renumbered from 1 in its order, and untitled rows carry -1.
    Requete h("SELECT group_concat(id || ':' || titre_id, ',') FROM (SELECT * FROM diffusion_historique ORDER BY id)");
    ASSERT_TRUE(h.suivante());
    EXPECT_EQ(h.texte(0), QString("1:10,2:-1,3:10,4:11"));
}

TEST_F(Base, TitlesWithoutASupportDefaultAreFilledIn)
{
    fixture(
        "CREATE TABLE `diffusion_playlist_titres` (`id` INTEGER PRIMARY KEY,`titre` VARCHAR( 255 ) NOT NULL,`artiste_id` INTEGER NOT NULL,"
        "`intro_timing` REAL DEFAULT 0,`duree` INT ( 5 ) DEFAULT 0,`auteur` VARCHAR( 255 ),`compositeur` VARCHAR( 255 ),`marque` VARCHAR( 255 ),"
        "`interpretes_presents` INT (1) DEFAULT 0,`genre` VARCHAR ( 3 ),`support` VARCHAR( 1 ),`isrc` VARCHAR ( 12 ),"
        "`reference_commerciale` VARCHAR( 255 ),`code_barre` VARCHAR( 13 ),`rondelle` INT (3) DEFAULT 1,`piste` INT (3) DEFAULT 0,"
        "`traite` INT (1) DEFAULT 0,`transmis` INT (1) DEFAULT 0);"
        "INSERT INTO diffusion_playlist_titres (id, titre, artiste_id, genre, support, duree) VALUES (1, 'a', 1, NULL, '', 200);"
        "INSERT INTO diffusion_playlist_titres (id, titre, artiste_id, genre, support, duree) VALUES (2, 'b', 1, 'JAZ', 'C', 90);");
    ASSERT_TRUE(OuvrirBaseDonnees());
    EXPECT_EQ(
        ValeurUnique("SELECT group_concat(genre || support || duree, ',') FROM diffusion_playlist_titres").toString(),
        QString("CHTF200,JAZC90"));
}

// Tables from older versions lack columns that their copy lists name: each
// such column takes its template's default (the empty value of its type
// where the template has none), and every row is kept.
TEST_F(Base, OlderTablesKeepTheirRowsAndTakeTheDefaultsOfTheColumnsTheyLack)
{
    struct Cas
    {
        const char *quoi;
        const char *ancien;
        const char *lecture;
        const char *attendu;
    };
    const Cas cas[] = {
        {"broadcasts before the podcast delay, the title source and the ad flag",
         "CREATE TABLE `emissions` (`id` INTEGER PRIMARY KEY, `message` VARCHAR( 255 ) NOT NULL , `parametres` VARCHAR( 255 ) NOT NULL, "
         "`enregistrement` TINYINT( 0 ) NOT NULL DEFAULT 0, `source` TINYINT( 0 ) NOT NULL DEFAULT 0, `repertoire` VARCHAR( 255 ) NOT NULL ,"
         "`nom` VARCHAR( 255 ) NOT NULL, `podcast` TINYINT( 0 ) NOT NULL DEFAULT 0, `podcast_repertoire` VARCHAR( 255 ) NOT NULL ,"
         "`podcast_nom` VARCHAR( 255 ) NOT NULL);"
         "INSERT INTO emissions VALUES (7, 'Matinale', '1*360$540|', 1, 2, '/rec', 'mat', 1, '/pod', 'p');"
         "INSERT INTO emissions VALUES (3, 'Soirée', '0*-1$-1|', 0, 0, '', '', 0, '', '');",
         "SELECT group_concat(id || ':' || message || ':' || parametres || ':' || enregistrement || source || ':' || repertoire "
         "|| ':' || podcast_nom || ':' || ifnull(podcast_delai, 'null') || ':' || source_titrage || ':' || pub_desactivee, ',') "
         "FROM (SELECT * FROM emissions ORDER BY id)",
         "3:Soirée:0*-1$-1|:00:::null:-1:0,7:Matinale:1*360$540|:12:/rec:p:null:-1:0"},
        {"broadcasts from before the recordings",
         "CREATE TABLE emissions (id INTEGER PRIMARY KEY, message VARCHAR(255) NOT NULL, parametres VARCHAR(255) NOT NULL);"
         "INSERT INTO emissions VALUES (1, 'Jazz', '1*0$60|');",
         "SELECT id || ':' || message || ':' || enregistrement || podcast || ':[' || repertoire || nom || podcast_repertoire "
         "|| podcast_nom || ']:' || typeof(repertoire) || ':' || source_titrage || ':' || pub_desactivee FROM emissions",
         "1:Jazz:00:[]:text:-1:0"},
        {"plays without their listener count",
         "CREATE TABLE diffusion_historique (id INTEGER PRIMARY KEY, date INT(11) NOT NULL, titre_id INTEGER NOT NULL);"
         "INSERT INTO diffusion_historique VALUES (5, 1000, 10);"
         "INSERT INTO diffusion_historique VALUES (9, 1200, 11);"
         "INSERT INTO diffusion_historique VALUES (12, 1400, -1);",
         "SELECT group_concat(id || ':' || date || ':' || titre_id || ':' || auditeurs, ',') "
         "FROM (SELECT * FROM diffusion_historique ORDER BY id)",
         "1:1000:10:0,2:1200:11:0,3:1400:-1:0"},
        {"titles before the support default and the declaration columns",
         "CREATE TABLE `diffusion_playlist_titres` (`id` INTEGER PRIMARY KEY,`titre` VARCHAR( 255 ) NOT NULL,`artiste_id` INTEGER NOT NULL,"
         "`intro_timing` REAL DEFAULT 0,`duree` INT ( 5 ) DEFAULT 0,`auteur` VARCHAR( 255 ),`compositeur` VARCHAR( 255 ),"
         "`marque` VARCHAR( 255 ),`interpretes_presents` INT (1) DEFAULT 0,`genre` VARCHAR ( 3 ),`support` VARCHAR( 1 ));"
         "INSERT INTO diffusion_playlist_titres (id, titre, artiste_id, intro_timing, duree, auteur, genre, support) "
         "VALUES (4, 'Un', 2, 7.5, 200, 'Moi', NULL, '');"
         "INSERT INTO diffusion_playlist_titres (id, titre, artiste_id, duree, genre, support) VALUES (8, 'Deux', 2, 90, 'JAZ', 'C');",
         "SELECT group_concat(id || ':' || titre || ':' || artiste_id || ':' || intro_timing || ':' || duree || ':' "
         "|| ifnull(auteur, 'null') || ':' || genre || support || ':' || ifnull(isrc, 'null') || ':' || rondelle || piste "
         "|| traite || transmis, ',') FROM (SELECT * FROM diffusion_playlist_titres ORDER BY id)",
         "4:Un:2:7.5:200:Moi:CHTF:null:1000,8:Deux:2:0.0:90:null:JAZC:null:1000"},
        {"downloads with every column under another text",
         "CREATE TABLE telechargements (id INTEGER PRIMARY KEY, source VARCHAR(255) NOT NULL, login VARCHAR(255) NOT NULL, "
         "passe VARCHAR(255) NOT NULL, repertoire VARCHAR(255) NOT NULL, nom VARCHAR(255) NOT NULL, heure INT(4) NOT NULL, "
         "jours INT(3) NOT NULL, debit_max INT(11) NOT NULL DEFAULT 0, date TINYINT(1) NOT NULL DEFAULT 0, "
         "debut INT(11) NOT NULL DEFAULT 0, fin INT(11) NOT NULL DEFAULT 0, actif TINYINT(1) NOT NULL DEFAULT 1, "
         "supprimer TINYINT(1) NOT NULL DEFAULT 1, passif TINYINT(1) NOT NULL DEFAULT 0);"
         "INSERT INTO telechargements VALUES (4, 'http://a/x.mp3', 'l', 'p', '/in/', 'x', 600, 127, 5, 2, 46000, 46100, 0, 0, -1);"
         "INSERT INTO telechargements VALUES (6, 'http://a/y.mp3', '', '', '/in/', 'y', 30, 3, 0, 0, 0, 0, -1, -1, 0);",
         "SELECT group_concat(id || ':' || source || ':' || login || passe || ':' || repertoire || nom || ':' || heure || ':' "
         "|| jours || ':' || debit_max || ':' || date || ':' || debut || '-' || fin || ':' || actif || supprimer || ':' "
         "|| passif, ',') FROM (SELECT * FROM telechargements ORDER BY id)",
         "4:http://a/x.mp3:lp:/in/x:600:127:5:2:46000-46100:00:-1,6:http://a/y.mp3::/in/y:30:3:0:0:0-0:-1-1:0"},
    };
    for (const Cas &c : cas) {
        QFile::remove(chemin);
        ASSERT_NO_FATAL_FAILURE(fixture(c.ancien)) << c.quoi;
        if (!OuvrirBaseDonnees()) {
            ADD_FAILURE() << c.quoi << ": " << ErreurOuvertureBDD().toStdString();
            continue;
        }
        EXPECT_EQ(ValeurUnique(c.lecture).toString(), QString::fromUtf8(c.attendu)) << c.quoi;
        for (int i = 0; i < kNombreTables; ++i)
            EXPECT_EQ(ValeurUnique("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?",
                                   {QString::fromUtf8(StructureBase[i].nom)})
                          .toString(),
                      TexteCreationTable(i))
                << c.quoi;
        EXPECT_FALSE(ValeurUnique("SELECT 1 FROM sqlite_master WHERE name LIKE '%~'").isValid()) << c.quoi;
        FermerBaseDonnees();
    }
}

TEST_F(Base, AFailedMigrationLeavesTheFileAsItWas)
{
    // The history, the titles and the downloads migrate before the
    // broadcasts, whose old table holds a row the new one refuses.
    fixture(
        "CREATE TABLE diffusion_historique (id INTEGER PRIMARY KEY, date INT(11) NOT NULL, titre_id INTEGER NOT NULL);"
        "INSERT INTO diffusion_historique VALUES (5, 1000, 10);"
        "CREATE TABLE telechargements (id INTEGER PRIMARY KEY, source VARCHAR(255) NOT NULL, repertoire VARCHAR(255) NOT NULL, "
        "nom VARCHAR(255) NOT NULL, heure INT(4) NOT NULL, jours INT(3) NOT NULL, debit_max INT(11) NOT NULL DEFAULT 0);"
        "INSERT INTO telechargements VALUES (1, 'http://bob:secret@example.org/a.mp3', '/in', 'a', 600, 127, 0);"
        "CREATE TABLE emissions (id INTEGER PRIMARY KEY, message VARCHAR(255), parametres VARCHAR(255) NOT NULL);"
        "INSERT INTO emissions VALUES (1, NULL, 'p');");
    const QByteArray avant = octets();
    EXPECT_FALSE(OuvrirBaseDonnees());
    EXPECT_EQ(ConnexionBDD(), nullptr);
    EXPECT_EQ(octets(), avant);
    EXPECT_FALSE(QFileInfo::exists(chemin + "-journal"));
}

TEST_F(Base, ConfigurationValuesAndTheirTextForms)
{
    ASSERT_TRUE(OuvrirBaseDonnees());
    EcrireConfigurationBooleen("b", true);
    EXPECT_EQ(LireConfiguration("b"), QString("-1"));
    struct Cas
    {
        const char *stocke;
        bool booleen;
        int entier;
    };
    const Cas cas[] = {{"1", true, 1},  {"-1", true, -1},   {"2", true, 2},
                       {"0", false, 0}, {"abc", false, 77}, {"", false, 77}};
    for (const Cas &c : cas) {
        EcrireConfiguration("k", c.stocke);
        EXPECT_EQ(LireConfigurationBooleen("k", false), c.booleen) << c.stocke;
        EXPECT_EQ(LireConfigurationEntier("k", 77), c.entier) << c.stocke;
    }
    EXPECT_TRUE(LireConfigurationBooleen("absent", true));
    EXPECT_EQ(LireConfiguration("absent", "défaut"), QString("défaut"));

    EcrireConfiguration("Application cachée", "Été");
    EcrireConfiguration("Application cachée", "Été 2");
    EXPECT_EQ(LireConfiguration("Application cachée"), QString("Été 2"));
    EXPECT_EQ(LireConfiguration("application cachée", "x"), QString("x")) << "keys compare exactly";
    EXPECT_EQ(
        ValeurUnique("SELECT COUNT(*) || hex(Valeur) FROM configuration WHERE Cle = 'Application cachée'").toString(),
        QString("1C38974C3A92032"));
    SupprimerConfiguration("Application cachée");
    EXPECT_EQ(LireConfiguration("Application cachée", "none"), QString("none"));

    // A key and a value that look like SQL are only data.
    EcrireConfiguration("x'); DROP TABLE configuration; --", "'");
    EXPECT_EQ(LireConfiguration("x'); DROP TABLE configuration; --"), QString("'"));

    EXPECT_EQ(DernierIndexServeurs(), 0);
    Executer(
        "INSERT INTO serveurs (id, pseudo, adresse, type, login, passe, montage) VALUES (12, 'a', 'b', 1, '', '', '')");
    SupprimerConfiguration("index_serveurs");
    EXPECT_EQ(DernierIndexServeurs(), 12);
    EXPECT_EQ(LireConfigurationEntier("index_serveurs", -1), 12);
}

// A save that changes nothing must leave the file untouched, so that an
// unchanged database keeps its time.
TEST_F(Base, WritingAnUnchangedValueChangesNothing)
{
    ASSERT_TRUE(OuvrirBaseDonnees());
    EcrireConfiguration("k", "v");
    EcrireConfiguration("vide", "");
    const int avant = sqlite3_total_changes(ConnexionBDD()->handle);
    const QByteArray octetsAvant = octets();
    EcrireConfiguration("k", "v");
    EcrireConfiguration("vide", "");
    EXPECT_EQ(sqlite3_total_changes(ConnexionBDD()->handle), avant);
    EXPECT_EQ(octets(), octetsAvant);
    EcrireConfiguration("k", "w");
    EXPECT_EQ(sqlite3_total_changes(ConnexionBDD()->handle), avant + 1);
    EXPECT_EQ(LireConfiguration("k"), QString("w"));
    EXPECT_EQ(ValeurUnique("SELECT COUNT(*) FROM configuration WHERE Cle = 'k'").toInt(), 1);
}

TEST_F(Base, NestedTransactionsCommitAtTheOutermostLevel)
{
    ASSERT_TRUE(OuvrirBaseDonnees());
    Temoin temoin(chemin);
    const auto visible = [&](const char *cle) {
        return !temoin.valeur(QString("SELECT Valeur FROM configuration WHERE Cle = '%1'").arg(cle)).isEmpty();
    };

    DebutTransaction();
    DebutTransaction();
    EcrireConfiguration("a", "1");
    FinTransaction(false);
    EXPECT_EQ(ConnexionBDD()->Tag, 1);
    EXPECT_FALSE(visible("a"));
    FinTransaction(false);
    EXPECT_EQ(ConnexionBDD()->Tag, 0);
    EXPECT_TRUE(visible("a"));

    FinTransaction(false); // at 0: nothing
    EXPECT_EQ(ConnexionBDD()->Tag, 0);

    DebutTransaction();
    DebutTransaction();
    DebutTransaction();
    EcrireConfiguration("b", "1");
    FinTransaction(true);
    EXPECT_EQ(ConnexionBDD()->Tag, 0);
    EXPECT_TRUE(visible("b"));
    EXPECT_FALSE(BaseVerrouilleeParCeThread());
}

// A guard stores its work only when the code commits it and the COMMIT
// succeeds; whatever else happens, every level ends, the lock is given back
// and the connection stays usable.
TEST_F(Base, GuardsStoreOnlyACommitThatSucceeded)
{
    ASSERT_TRUE(OuvrirBaseDonnees());
    Temoin temoin(chemin);
    const auto ecrire = [](const char *cle) { EcrireConfiguration(QString::fromUtf8(cle), QStringLiteral("1")); };

    struct Cas
    {
        const char *nom;
        // What the outermost valider() said (false when it was not called).
        std::function<bool()> scenario;
        bool valide;
        bool stocke;
    };
    const Cas cas[] = {
        {"committed",
         [&] {
             Transaction t;
             ecrire("cle");
             return t.valider();
         },
         true, true},
        {"the commit fails",
         [&] {
             Transaction t;
             ecrire("cle");
             test::CommitsEnEchec echec;
             const bool valide = t.valider();
             EXPECT_EQ(echec.restants(), 0) << "the COMMIT was not tried";
             return valide;
         },
         false, false},
        {"never committed",
         [&] {
             Transaction t;
             ecrire("cle");
             return false;
         },
         false, false},
        {"an exception in flight",
         [&] {
             try {
                 Transaction externe;
                 ecrire("cle");
                 Transaction interne;
                 Executer("INSERT INTO pas_de_table VALUES (1)");
             } catch (const ErreurBase &) {
             }
             return false;
         },
         false, false},
        {"rolled back",
         [&] {
             Transaction t;
             ecrire("cle");
             t.annuler();
             return t.valider();
         },
         false, false},
        {"inner level committed, kept by the outer commit",
         [&] {
             Transaction externe;
             {
                 Transaction interne;
                 ecrire("cle");
                 EXPECT_TRUE(interne.valider());
                 EXPECT_EQ(ConnexionBDD()->Tag, 1);
             }
             EXPECT_TRUE(temoin.valeur("SELECT Valeur FROM configuration WHERE Cle = 'cle'").isEmpty())
                 << "an inner level commits nothing yet";
             return externe.valider();
         },
         true, true},
        {"inner level committed, lost with the outer commit",
         [&] {
             Transaction externe;
             {
                 Transaction interne;
                 ecrire("cle");
                 EXPECT_TRUE(interne.valider());
             }
             test::CommitsEnEchec echec;
             return externe.valider();
         },
         false, false},
        {"inner level not committed undoes the outer one",
         [&] {
             Transaction externe;
             ecrire("cle");
             {
                 Transaction interne;
                 ecrire("autre");
             }
             EXPECT_EQ(ConnexionBDD()->Tag, 0);
             EXPECT_FALSE(BaseVerrouilleeParCeThread());
             return externe.valider();
         },
         false, false},
        {"a level whose transaction is over leaves the next one alone",
         [&] {
             Transaction ancienne;
             {
                 Transaction interne;
             }
             Transaction suivante;
             ecrire("cle");
             EXPECT_FALSE(ancienne.valider());
             ancienne.annuler();
             EXPECT_EQ(ConnexionBDD()->Tag, 1);
             return suivante.valider();
         },
         true, true},
        {"rolled back by the database before the commit",
         [&] {
             Transaction t;
             ecrire("cle");
             sqlite3_exec(ConnexionBDD()->handle, "ROLLBACK", nullptr, nullptr, nullptr);
             return t.valider();
         },
         false, false},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(c.scenario(), c.valide);
        EXPECT_EQ(ConnexionBDD()->Tag, 0);
        EXPECT_FALSE(BaseVerrouilleeParCeThread());
        EXPECT_EQ(temoin.valeur("SELECT Valeur FROM configuration WHERE Cle = 'cle'"),
                  c.stocke ? QStringLiteral("1") : QString());
        EXPECT_TRUE(temoin.valeur("SELECT Valeur FROM configuration WHERE Cle = 'autre'").isEmpty());
        // The connection is usable again, outside any transaction.
        SupprimerConfiguration(QStringLiteral("cle"));
        EXPECT_TRUE(temoin.valeur("SELECT Valeur FROM configuration WHERE Cle = 'cle'").isEmpty());
    }
}

// What a level asks to put back in memory runs once the transaction it
// belongs to ends unstored, whichever level ends it, and never when it is
// stored.
TEST_F(Base, WhatALevelPutsBackRunsOnlyWhenNothingIsStored)
{
    ASSERT_TRUE(OuvrirBaseDonnees());
    int fois = 0;
    const auto compter = [&fois] { ++fois; };
    const auto ecrire = [] { EcrireConfiguration(QStringLiteral("cle"), QStringLiteral("1")); };
    // An inner level that registers, writes and commits.
    const auto niveauInterne = [&] {
        Transaction interne;
        interne.siNonStockee(compter);
        ecrire();
        EXPECT_TRUE(interne.valider());
    };
    struct Cas
    {
        const char *nom;
        std::function<void()> scenario;
        int fois;
    };
    const Cas cas[] = {
        {"committed",
         [&] {
             Transaction t;
             t.siNonStockee(compter);
             ecrire();
             EXPECT_TRUE(t.valider());
         },
         0},
        {"the commit fails",
         [&] {
             Transaction t;
             t.siNonStockee(compter);
             ecrire();
             test::CommitsEnEchec echec;
             EXPECT_FALSE(t.valider());
         },
         1},
        {"never committed",
         [&] {
             Transaction t;
             t.siNonStockee(compter);
             ecrire();
         },
         1},
        {"inner level committed, outer committed",
         [&] {
             Transaction externe;
             niveauInterne();
             EXPECT_TRUE(externe.valider());
         },
         0},
        {"inner level committed, outer commit fails",
         [&] {
             Transaction externe;
             niveauInterne();
             EXPECT_EQ(fois, 0) << "too early: the outer level may still commit";
             test::CommitsEnEchec echec;
             EXPECT_FALSE(externe.valider());
         },
         1},
        {"inner level committed, outer rolled back",
         [&] {
             Transaction externe;
             niveauInterne();
             externe.annuler();
         },
         1},
        {"inner level committed, the primitives' commit fails",
         [&] {
             DebutTransaction();
             niveauInterne();
             test::CommitsEnEchec echec;
             EXPECT_THROW(FinTransaction(false), ErreurBase);
         },
         1},
        {"asked once another level rolled back",
         [&] {
             Transaction externe;
             {
                 Transaction interne;
             }
             externe.siNonStockee(compter);
         },
         1},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        fois = 0;
        c.scenario();
        EXPECT_EQ(fois, c.fois);
        EXPECT_EQ(ConnexionBDD()->Tag, 0);
        EXPECT_FALSE(BaseVerrouilleeParCeThread());
    }
}

// A COMMIT that fails at the outermost level of the primitives rolls back
// and throws, with every level given back.
TEST_F(Base, AFailedCommitOfThePrimitivesThrows)
{
    ASSERT_TRUE(OuvrirBaseDonnees());
    DebutTransaction();
    DebutTransaction();
    EcrireConfiguration("a", "1");
    FinTransaction(false);
    {
        test::CommitsEnEchec echec;
        EXPECT_THROW(FinTransaction(false), ErreurBase);
    }
    EXPECT_EQ(ConnexionBDD()->Tag, 0);
    EXPECT_FALSE(BaseVerrouilleeParCeThread());
    EXPECT_EQ(LireConfiguration("a", "absent"), QString("absent"));
}

TEST_F(Base, AnotherThreadWaitsForTheOpenTransaction)
{
    ASSERT_TRUE(OuvrirBaseDonnees());
    Temoin temoin(chemin);
    DebutTransaction();
    EcrireConfiguration("principal", "1");
    std::atomic<bool> ecrit{false};
    std::thread autre([&] {
        EcrireConfiguration("autre", "1");
        ecrit = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(ecrit.load()) << "the other thread must wait for the commit";
    EXPECT_EQ(ConnexionBDD()->Tag, 1);
    FinTransaction(false);
    autre.join();
    EXPECT_TRUE(ecrit.load());
    EXPECT_EQ(ConnexionBDD()->Tag, 0);
    EXPECT_EQ(temoin.colonne("SELECT Cle FROM configuration WHERE Cle IN ('principal', 'autre') ORDER BY Cle"),
              QStringList({"autre", "principal"}));
}
