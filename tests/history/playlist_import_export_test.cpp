// The export and import of titles, artists and history through a separate
// file: what the file holds, the round trip into a second database, the
// history splice with its end marker, and the files and events that must
// leave the database exactly as it was.
#include "history/playlist_maintenance.h"

#include "foundation/database.h"
#include "foundation/texts.h"
#include "history/history_update.h"
#include "support/database_fixture.h"
#include "support/environment.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace ondi;
using namespace Qt::Literals::StringLiterals;

namespace {

using Lignes = QList<std::pair<qint64, QString>>; // (date, "title/artist" or "-1")

// Each test has its own folder for files and its own database. The helpers take no connection:
// Executer and a Requete built from a text alone use the program's current one, so they act on
// whichever database is open when they are called. exporterAutreBase relies on this to fill
// another database with the same helpers.
class ImportExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RetablirTextesFrancais();
        ASSERT_TRUE(m_fichiers.isValid());
        ASSERT_TRUE(m_base.ouvrir());
    }
    void TearDown() override { m_base.fermer(); }

    QString fichier(const QString &nom) const { return m_fichiers.filePath(nom); }

    static void artiste(qint64 id, const QString &alias, const QString &nom = {})
    {
        Executer(QStringLiteral("INSERT INTO diffusion_playlist_artistes (id, artiste, nom) VALUES (?, ?, ?)"),
                 {id, alias, nom});
    }
    static void titre(qint64 id, const QString &texte, qint64 artisteId, qint64 traite = 0, qint64 duree = 0)
    {
        Executer(
            QStringLiteral(
                "INSERT INTO diffusion_playlist_titres (id, titre, artiste_id, traite, duree) VALUES (?, ?, ?, ?, ?)"),
            {id, texte, artisteId, traite, duree});
    }
    // The row ids are left to the table, so the order of the list becomes the order in which
    // lireHistorique reads the rows. A title id of -1 stands for an end marker and names no title.
    static void historique(const QList<std::pair<qint64, qint64>> &lignes)
    {
        for (const auto &[date, titreId] : lignes)
            Executer(QStringLiteral("INSERT INTO diffusion_historique (date, titre_id, auditeurs) VALUES (?, ?, 7)"),
                     {date, titreId});
    }
    // The database's own history alone, anew: titles X and Y of "Moi"
    // (ids 1 and 2) played at the given seconds.
    static void historiquePropre(const QList<std::pair<qint64, qint64>> &lignes)
    {
        // The titles and artists go too, because an import in an earlier case may have added its
        // own, and ids 1 and 2 must be free for the inserts below.
        Executer(QStringLiteral("DELETE FROM diffusion_historique"));
        Executer(QStringLiteral("DELETE FROM diffusion_playlist_titres"));
        Executer(QStringLiteral("DELETE FROM diffusion_playlist_artistes"));
        artiste(1, QStringLiteral("Moi"));
        titre(1, QStringLiteral("X"), 1);
        titre(2, QStringLiteral("Y"), 1);
        historique(lignes);
    }
    // The history as dates and "title/alias" (or "-1").
    static Lignes lireHistorique()
    {
        Lignes lignes;
        // The rows are read by id and not by date, so a splice that stored the right plays in the
        // wrong order would show. The left joins keep the markers: a titre_id of -1 matches no
        // title, and an inner join would drop the row.
        Requete q(
            QStringLiteral("SELECT h.date, CASE WHEN h.titre_id = -1 THEN '-1' ELSE t.titre || '/' || a.artiste "
                           "END FROM diffusion_historique h LEFT JOIN diffusion_playlist_titres t ON t.id = "
                           "h.titre_id LEFT JOIN diffusion_playlist_artistes a ON a.id = t.artiste_id ORDER BY h.id"));
        while (q.suivante())
            lignes.append({q.entier(0), q.texte(1)});
        return lignes;
    }
    // Every row of the three tables and the schema, for "nothing changed".
    static QString empreinte()
    {
        QString texte;
        // The last query takes in the schema, so a table, index or trigger left behind counts as a
        // change just as a changed row does.
        for (const char *sql :
             {"SELECT * FROM diffusion_playlist_artistes ORDER BY id",
              "SELECT * FROM diffusion_playlist_titres ORDER BY id", "SELECT * FROM diffusion_historique ORDER BY id",
              "SELECT type, name, sql FROM sqlite_master ORDER BY name"}) {
            Requete q(QString::fromUtf8(sql));
            while (q.suivante()) {
                for (int c = 0; c < q.nombreColonnes(); ++c)
                    texte += q.texte(c) + u'|';
                texte += u'\n';
            }
        }
        return texte;
    }

    // Questions receives the texts of both kinds of question, in the order they were asked. Erreur
    // and Arret are copied from the TMaintenance once the run is over.
    struct Resultat
    {
        bool Erreur = false;
        bool Arret = false;
        QStringList Erreurs;
        QStringList Questions;
    };
    // Runs one export or import in the calling thread and answers its questions from a script.
    // remplacer is the answer to the question about existing titles: 1 replaces their data, 0
    // keeps it and -1 cancels. With debut and fin both at 0 the history is not limited to a
    // period.
    Resultat executer(int operation, const QString &chemin, int options, qint64 debut = 0, qint64 fin = 0,
                      int remplacer = 0, std::function<void(TMaintenance &)> reglage = {})
    {
        Resultat r;
        TMaintenance m;
        m.Requete.Operation = operation;
        m.Requete.Fichier = chemin;
        m.Requete.Options = options;
        m.Requete.DateDebut = debut;
        m.Requete.DateFin = fin;
        m.FichierBase = m_base.chemin();
        m.DossierTemporaire = m_fichiers.path();
        // r is captured by reference, which holds because the callbacks are used during
        // ExecuterMaintenance, while r is still alive in this function.
        m.Questions.Erreur = [&r](const QString &texte) { r.Erreurs << texte; };
        m.Questions.OuiNonAnnuler = [&r, remplacer](const QString &texte) {
            r.Questions << texte;
            return remplacer;
        };
        m.Questions.OkAnnuler = [&r](const QString &texte) {
            r.Questions << texte;
            return true;
        };
        // reglage comes last so that it can override anything set above. It gets m itself, so a
        // callback it installs can still change the run while it is going on, for instance by
        // setting Arret.
        if (reglage)
            reglage(m);
        ExecuterMaintenance(m);
        r.Erreur = m.Erreur;
        r.Arret = m.Arret;
        return r;
    }

    // The own database of the splice cases: titles of "Moi", plays every 100 s.
    static void baseDuSplice()
    {
        artiste(1, QStringLiteral("Moi"));
        titre(1, QStringLiteral("X"), 1);
        titre(2, QStringLiteral("Y"), 1);
        historique({{100, 1}, {200, 2}, {300, 1}, {400, 2}, {500, 1}});
    }

    // A second database, filled by remplir and exported whole to chemin.
    void exporterAutreBase(const QString &chemin, const std::function<void()> &remplir, int options = 5)
    {
        // The own database must be closed first, since the helpers and the export work on the
        // program's one connection. The tests call this before they fill the own database, so that
        // remplir and their own inserts do not mix.
        m_base.fermer();
        {
            // Closes the connection when it goes: the own base opens after.
            test::BaseTemporaire autre;
            ASSERT_TRUE(autre.ouvrir());
            remplir();
            const Resultat r = executer(kMaintenanceExport, chemin, options);
            ASSERT_FALSE(r.Erreur);
        }
        ASSERT_TRUE(m_base.ouvrir());
    }

    static QString lireSchema(const QString &chemin)
    {
        // The file is opened through its own read-only handle, so reading it neither changes it
        // nor touches the program's connection. The order by rowid gives the tables as they were
        // created, and the version value follows after the last one.
        sqlite3 *h = nullptr;
        sqlite3_open_v2(chemin.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
        QString texte;
        {
            // The inner block ends both statements before the close. sqlite3_close_v2 with a
            // statement still alive would only put off the closing and keep the file open.
            Requete q(h, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' ORDER BY rowid"));
            while (q.suivante())
                texte += q.texte(0) + u'\n';
            Requete v(h, QStringLiteral("SELECT group_concat(Version) FROM version"));
            if (v.suivante())
                texte += v.texte(0);
        }
        sqlite3_close_v2(h);
        return texte;
    }

    QTemporaryDir m_fichiers;
    test::BaseTemporaire m_base;
};

TEST_F(ImportExport, TheExportFileHoldsTheTemplatesAndTheChosenRows)
{
    artiste(1, QStringLiteral("Prêt"));
    artiste(2, QStringLiteral("Joué"));
    artiste(3, QStringLiteral("Rien"));
    // Each title stands for one reason to be chosen: title 1 is ready (traite at 1) but was never
    // played, while titles 2 and 3 were played at 100 and 200 without being ready.
    titre(1, QStringLiteral("A"), 1, 1);
    titre(2, QStringLiteral("B"), 2);
    titre(3, QStringLiteral("C"), 3);
    historique({{100, 2}, {200, 3}, {300, -1}});
    // Neither folder of this path exists yet, so the export has to create them both.
    const QString ready = fichier(QStringLiteral("sous/dossier/prets.db"));
    ASSERT_FALSE(executer(kMaintenanceExport, ready, kOptionTitresPrets).Erreur);
    // The templates as the program's own tables have them, and version "1".
    EXPECT_EQ(lireSchema(ready),
              QStringLiteral("CREATE TABLE `version` (`Version` VARCHAR( 255 ))\n") + TexteCreationTable(2) + u'\n'
                  + TexteCreationTable(3) + u"\n1"_s);
    const QString complet = fichier(QStringLiteral("complet.db"));
    ASSERT_FALSE(executer(kMaintenanceExport, complet, kOptionHistorique).Erreur);
    EXPECT_EQ(lireSchema(complet),
              QStringLiteral("CREATE TABLE `version` (`Version` VARCHAR( 255 ))\n") + TexteCreationTable(1) + u'\n'
                  + TexteCreationTable(2) + u'\n' + TexteCreationTable(3) + u"\n1"_s);

    // lignes at -1 means that the file must have no history table at all, which is not the same as
    // an empty one. In the last case the period 50 to 150 takes in only the play at 100, so title
    // 2 comes in as played and title 1 as ready: titles "1,2" and one history row.
    const struct
    {
        int options;
        qint64 debut, fin;
        const char *titres;
        const char *artistes;
        qint64 lignes;
    } cas[] = {
        {kOptionTitresPrets, 0, 0, "1", "1", -1},
        {kOptionTitresComplet, 0, 0, "1,2,3", "1,2,3", -1},
        {kOptionHistorique, 0, 0, "2,3", "2,3", 3},
        {kOptionHistorique | kOptionTitresPrets, 50, 150, "1,2", "1,2", 1},
    };
    int n = 0;
    for (const auto &c : cas) {
        SCOPED_TRACE(n);
        const QString chemin = fichier(QStringLiteral("export%1.db").arg(n++));
        ASSERT_FALSE(executer(kMaintenanceExport, chemin, c.options, c.debut, c.fin).Erreur);
        sqlite3 *h = nullptr;
        ASSERT_EQ(sqlite3_open_v2(chemin.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        {
            // group_concat joins the rows in the order it receives them. The sorted subquery is
            // there to make the result comparable with a fixed text such as "1,2,3".
            Requete t(
                h,
                QStringLiteral("SELECT group_concat(id) FROM (SELECT id FROM diffusion_playlist_titres ORDER BY id)"));
            ASSERT_TRUE(t.suivante());
            EXPECT_EQ(t.texte(0), QLatin1String(c.titres));
            Requete a(h,
                      QStringLiteral(
                          "SELECT group_concat(id) FROM (SELECT id FROM diffusion_playlist_artistes ORDER BY id)"));
            ASSERT_TRUE(a.suivante());
            EXPECT_EQ(a.texte(0), QLatin1String(c.artistes));
            Requete s(h, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'diffusion_historique'"));
            ASSERT_TRUE(s.suivante());
            EXPECT_EQ(s.entier(0), c.lignes >= 0 ? 1 : 0);
        }
        // The rows are counted only where the table is expected, as a query on a table that does
        // not exist cannot be prepared.
        if (c.lignes >= 0) {
            Requete l(h, QStringLiteral("SELECT count(*) FROM diffusion_historique"));
            ASSERT_TRUE(l.suivante());
            EXPECT_EQ(l.entier(0), c.lignes);
        }
        sqlite3_close_v2(h);
    }
}

TEST_F(ImportExport, AnExportIsRefusedAndLeavesNoFile)
{
    artiste(1, QStringLiteral("A"));
    titre(1, QStringLiteral("T"), 1);
    struct Cas
    {
        QString chemin;
        int options;
    };
    // The extra "/./" makes the third path differ as a text from the one the database was opened
    // with, though both lead to the same file. Comparing the two strings would not be enough to
    // recognise it.
    const Cas cas[] = {
        {fichier(QStringLiteral("aucune-option.db")), 0},
        {QStringLiteral("relatif.db"), kOptionTitresComplet},
        // The live database itself, named another way.
        {m_base.dossier().path() + u"/./"_s + QFileInfo(m_base.chemin()).fileName(), kOptionTitresComplet},
    };
    const QString avant = empreinte();
    for (const Cas &c : cas) {
        EXPECT_TRUE(executer(kMaintenanceExport, c.chemin, c.options).Erreur) << c.chemin.toStdString();
        EXPECT_EQ(empreinte(), avant);
    }
    // Only the first two paths can be checked this way: the third is the live database, which has
    // to be there still. A file written for the relative path would have landed in the working
    // directory.
    EXPECT_FALSE(QFile::exists(cas[0].chemin));
    EXPECT_FALSE(QFile::exists(QStringLiteral("relatif.db")));
}

TEST_F(ImportExport, ExportThenImportIntoASecondDatabaseRoundTrips)
{
    const QString chemin = fichier(QStringLiteral("tout.db"));
    // In the file B is artist 1 and A is artist 2; in the database below it is the other way
    // round, and the two titles are swapped as well. The import has to match on alias and title:
    // going by id would give each title the other's data.
    exporterAutreBase(chemin, [] {
        artiste(1, QStringLiteral("B"), QStringLiteral("NomB"));
        artiste(2, QStringLiteral("A"), QStringLiteral("NomA"));
        // Artist ids swapped against the database below.
        titre(1, QStringLiteral("Chanson de B"), 1, 1, 180);
        titre(2, QStringLiteral("Chanson de A"), 2, 0, 200);
        titre(3, QStringLiteral("Nouvelle"), 2, 1, 222);
        historique({{1000, 1}, {1200, 2}, {1400, 3}, {1600, -1}});
    });
    artiste(1, QStringLiteral("A"), QStringLiteral("Ancien"));
    artiste(2, QStringLiteral("B"));
    titre(1, QStringLiteral("Chanson de A"), 1, 0, 1);
    titre(2, QStringLiteral("Chanson de B"), 2, 0, 2);

    // The 1 answers that existing titles take the file's data, so "Chanson de A" goes from a
    // duration of 1 to 200 and the artist's name from "Ancien" to "NomA".
    const Resultat r = executer(kMaintenanceImport, chemin, kOptionTitresComplet | kOptionHistorique, 0, 0, 1);
    ASSERT_FALSE(r.Erreur);
    // The question about the titles comes first and the one about the history second, each asked
    // once.
    ASSERT_EQ(r.Questions.size(), 2);
    EXPECT_TRUE(
        r.Questions[0].startsWith(QStringLiteral("Le fichier d'importation contient les données de 2 artiste(s) "
                                                 "et 3 titre(s).")));
    EXPECT_TRUE(r.Questions[1].startsWith(Texte(289) + u"||"_s));
    // Two of the file's three titles are already there, so only "Nouvelle" adds a row.
    EXPECT_EQ(ValeurUnique(QStringLiteral("SELECT count(*) FROM diffusion_playlist_titres")).toLongLong(), 3);
    EXPECT_EQ(ValeurUnique(QStringLiteral("SELECT group_concat(t.titre || '/' || a.artiste || '/' || t.duree || '/' || "
                                          "t.traite, ',') FROM (SELECT * FROM diffusion_playlist_titres ORDER BY id) t "
                                          "JOIN diffusion_playlist_artistes a ON a.id = t.artiste_id"))
                  .toString(),
              QStringLiteral("Chanson de A/A/200/0,Chanson de B/B/180/1,Nouvelle/A/222/1"));
    EXPECT_EQ(ValeurUnique(QStringLiteral("SELECT nom FROM diffusion_playlist_artistes WHERE id = 1")).toString(),
              QStringLiteral("NomA"));
    // No own history to give way to: every play of the file comes in.
    EXPECT_EQ(
        lireHistorique(),
        (Lignes{{1000, u"Chanson de B/B"_s}, {1200, u"Chanson de A/A"_s}, {1400, u"Nouvelle/A"_s}, {1600, u"-1"_s}}));
    // The history is back under its own CREATE text, with its index.
    EXPECT_EQ(
        ValeurUnique(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'diffusion_historique'")).toString(),
        TexteCreationTable(1));
    EXPECT_TRUE(ValeurUnique(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = "
                                            "'index_historique_date'"))
                    .isValid());
    // A table whose name ends in "~" would be a working table of the import; none may outlive it.
    EXPECT_FALSE(ValeurUnique(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name LIKE '%~'")).isValid());
    // The user's file is unchanged and no work copy is left.
    EXPECT_FALSE(QDir(m_fichiers.path()).entryList({QStringLiteral("ondi-import-*")}, QDir::AllEntries).size());
}

TEST_F(ImportExport, WithoutReplacingExistingTitlesKeepTheirData)
{
    const QString chemin = fichier(QStringLiteral("nouveaux.db"));
    exporterAutreBase(
        chemin,
        [] {
            artiste(1, QStringLiteral("A"), QStringLiteral("NomFichier"));
            titre(1, QStringLiteral("Existant"), 1, 1, 300);
            titre(2, QStringLiteral("Neuf"), 1, 0, 100);
        },
        kOptionTitresComplet);
    // The ids differ from the file's on purpose: the artist is 5 here and 1 there, the title 9
    // here and 1 there.
    artiste(5, QStringLiteral("A"), QStringLiteral("NomBase"));
    titre(9, QStringLiteral("Existant"), 5, 0, 10);
    // With the answer 0 "Existant" keeps its duration of 10 instead of the file's 300, and the
    // artist keeps "NomBase". "Neuf" still comes in, under artist 5: its artist id of 1 in the
    // file has to be translated to the one the alias has here.
    ASSERT_FALSE(executer(kMaintenanceImport, chemin, kOptionTitresComplet, 0, 0, 0).Erreur);
    EXPECT_EQ(ValeurUnique(QStringLiteral("SELECT group_concat(titre || '/' || artiste_id || '/' || duree, ',') FROM "
                                          "(SELECT * FROM diffusion_playlist_titres ORDER BY id)"))
                  .toString(),
              QStringLiteral("Existant/5/10,Neuf/5/100"));
    EXPECT_EQ(ValeurUnique(QStringLiteral("SELECT group_concat(nom) FROM diffusion_playlist_artistes")).toString(),
              QStringLiteral("NomBase"));
}

TEST_F(ImportExport, APeriodIsSplicedBetweenTheOwnHistoryWithTheEndOfItsLastPlay)
{
    // The file: its plays from 150 on; its last play of the period (350)
    // ends with a marker at 380.
    const QString chemin = fichier(QStringLiteral("periode.db"));
    exporterAutreBase(chemin, [] {
        artiste(1, QStringLiteral("Fic"));
        titre(1, QStringLiteral("F1"), 1);
        titre(2, QStringLiteral("F2"), 1);
        historique({{150, 1}, {250, 2}, {350, 1}, {380, -1}, {450, 2}});
    });
    // propre lists the own plays as (date, title id), with title 1 being X and title 2 being Y.
    // attendu is the whole history after the import, own and imported rows together.
    struct Cas
    {
        const char *nom;
        QList<std::pair<qint64, qint64>> propre;
        Lignes attendu;
    };
    const Cas cas[] = {
        {"own history resumes after the end: a marker closes the last play",
         {{100, 1}, {200, 2}, {300, 1}, {400, 2}, {500, 1}},
         {{100, u"X/Moi"_s},
          {150, u"F1/Fic"_s},
          {250, u"F2/Fic"_s},
          {350, u"F1/Fic"_s},
          {380, u"-1"_s},
          {400, u"Y/Moi"_s},
          {500, u"X/Moi"_s}}},
        {"own history resumes before the end: no marker",
         {{100, 1}, {150, 2}, {360, 1}, {500, 2}},
         {{100, u"X/Moi"_s},
          {150, u"Y/Moi"_s},
          {250, u"F2/Fic"_s},
          {350, u"F1/Fic"_s},
          {360, u"X/Moi"_s},
          {500, u"Y/Moi"_s}}},
        {"no own history after the period: the marker ends it",
         {{100, 1}},
         {{100, u"X/Moi"_s}, {150, u"F1/Fic"_s}, {250, u"F2/Fic"_s}, {350, u"F1/Fic"_s}, {380, u"-1"_s}}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // The import before this one left its plays and the titles of "Fic", so the own history is
        // built anew for each case.
        historiquePropre(c.propre);
        // The period 120 to 350 takes the file's plays at 150, 250 and 350 and leaves out 450. The
        // marker at 380 lies past the period but still tells when the last play ended. In the
        // first case the own plays at 200 and 300 give way and 400 stays, so the marker fits in
        // between; in the second the own play at 360 comes before 380 and already ends the last
        // one.
        const Resultat r = executer(kMaintenanceImport, chemin, kOptionHistorique, 120, 350);
        ASSERT_FALSE(r.Erreur);
        EXPECT_EQ(lireHistorique(), c.attendu);
    }
}

// The file's first play is the start the question names. It gives way
// only to an own play at its very second; otherwise (no own row there, or
// an own marker, which holds no play) it is imported. (A period keeps the
// own history around it: the splice test above.)
TEST_F(ImportExport, TheFilesFirstPlayGivesWayOnlyToAnOwnPlayAtItsSecond)
{
    const QString chemin = fichier(QStringLiteral("premier.db"));
    exporterAutreBase(chemin, [] {
        artiste(1, QStringLiteral("Fic"));
        titre(1, QStringLiteral("F1"), 1);
        titre(2, QStringLiteral("F2"), 1);
        // The file opens with a marker at 90, before any play. It closes nothing and none of the
        // expected results has it, so the file's history starts at 150.
        historique({{90, -1}, {150, 1}, {250, 2}, {350, 1}, {380, -1}, {450, 2}});
    });
    // Outside the second of the file's first play, own rows within the span of the file's history
    // give way whatever they hold. In the last case 151 goes, while 149 and 500 lie outside the
    // span and stay.
    struct Cas
    {
        const char *nom;
        QList<std::pair<qint64, qint64>> propre;
        Lignes attendu;
    };
    // "Historique complet" each time.
    const Cas cas[] = {
        {"empty own history: every play of the file",
         {},
         {{150, u"F1/Fic"_s}, {250, u"F2/Fic"_s}, {350, u"F1/Fic"_s}, {380, u"-1"_s}, {450, u"F2/Fic"_s}}},
        {"an own play at that second stays, the file's gives way",
         {{150, 2}},
         {{150, u"Y/Moi"_s}, {250, u"F2/Fic"_s}, {350, u"F1/Fic"_s}, {380, u"-1"_s}, {450, u"F2/Fic"_s}}},
        {"an own marker at that second gives way: it holds no play",
         {{100, 1}, {150, -1}},
         {{100, u"X/Moi"_s},
          {150, u"F1/Fic"_s},
          {250, u"F2/Fic"_s},
          {350, u"F1/Fic"_s},
          {380, u"-1"_s},
          {450, u"F2/Fic"_s}}},
        {"own rows just around that second: the file's first play between them",
         {{149, 1}, {151, 2}, {500, 1}},
         {{149, u"X/Moi"_s},
          {150, u"F1/Fic"_s},
          {250, u"F2/Fic"_s},
          {350, u"F1/Fic"_s},
          {380, u"-1"_s},
          {450, u"F2/Fic"_s},
          {500, u"X/Moi"_s}}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        historiquePropre(c.propre);
        // No dates are passed, so the period is open at both ends and the play at 450 comes in
        // too, unlike in the splice test.
        const Resultat r = executer(kMaintenanceImport, chemin, kOptionHistorique);
        ASSERT_FALSE(r.Erreur);
        EXPECT_EQ(lireHistorique(), c.attendu);
    }
}

TEST_F(ImportExport, AFileWithoutHistoryImportsItsTitlesOnlyAfterTheQuestion)
{
    const QString chemin = fichier(QStringLiteral("sans-historique.db"));
    exporterAutreBase(
        chemin,
        [] {
            artiste(1, QStringLiteral("Fic"));
            titre(1, QStringLiteral("F1"), 1);
        },
        kOptionTitresComplet);
    baseDuSplice();
    const Lignes avant = lireHistorique();
    // Both options are asked for, though the file was exported without its history table. The
    // second question tells the user so, and the answers given here let the run go on with the
    // titles alone.
    const Resultat r = executer(kMaintenanceImport, chemin, kOptionTitresComplet | kOptionHistorique);
    ASSERT_FALSE(r.Erreur);
    ASSERT_EQ(r.Questions.size(), 2);
    EXPECT_EQ(r.Questions[1], u'|' + Texte(292));
    // The own plays must all remain: a file with no history must not be taken for one with an
    // empty history that replaces them.
    EXPECT_EQ(lireHistorique(), avant);
    EXPECT_TRUE(ValeurUnique(QStringLiteral("SELECT 1 FROM diffusion_playlist_titres WHERE titre = 'F1'")).isValid());
}

// Writes a file another program or a hostile hand could give.
void ecrireBase(const QString &chemin, const QStringList &instructions)
{
    // sqlite3_open creates the file if it is missing. Going through SQLite directly allows tables
    // that the program's own export would not write. The instructions run one by one in the order
    // given, so a CREATE has to come before its INSERT.
    sqlite3 *h = nullptr;
    ASSERT_EQ(sqlite3_open(chemin.toUtf8().constData(), &h), SQLITE_OK);
    for (const QString &sql : instructions)
        ASSERT_EQ(sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sql.toStdString();
    sqlite3_close(h);
}

TEST_F(ImportExport, RefusedFilesChangeNothing)
{
    // The own database is given titles and plays first, so that "nothing changed" is checked on
    // real rows and not on empty tables.
    baseDuSplice();
    const QString complet = fichier(QStringLiteral("complet.db"));
    {
        const Resultat r = executer(kMaintenanceExport, complet, kOptionTitresComplet | kOptionHistorique);
        ASSERT_FALSE(r.Erreur);
    }
    const QByteArray octets = test::LireFichier(complet);
    // The truncated case keeps half of these bytes. Above 2048 that half is still longer than
    // SQLite's 100-byte file header, so the file starts like a real database and differs from the
    // "not SQLite" case.
    ASSERT_GT(octets.size(), 2048);
    const QString artistes = TexteCreationTable(2);
    const QString titres = TexteCreationTable(3);
    const QString version = QStringLiteral("CREATE TABLE `version` (`Version` VARCHAR( 255 ))");
    // Each case built from instructions departs in one point from a file that would be accepted,
    // so the refusal can be put down to that point. brut is used only when instructions is empty.
    const struct
    {
        const char *nom;
        QStringList instructions; // empty: raw bytes below
        QByteArray brut;
    } cas[] = {
        {"version 2", {version, u"INSERT INTO version VALUES ('2')"_s, artistes, titres}, {}},
        {"version unreadable", {version, u"INSERT INTO version VALUES ('x.y')"_s, artistes, titres}, {}},
        {"no version row", {version, artistes, titres}, {}},
        {"a view for the titles",
         {version, u"INSERT INTO version VALUES ('1')"_s, artistes,
          u"CREATE VIEW diffusion_playlist_titres AS SELECT 1 AS id, 'x' AS titre"_s},
         {}},
        {"a column missing",
         {version, u"INSERT INTO version VALUES ('1')"_s, artistes,
          u"CREATE TABLE diffusion_playlist_titres (id INTEGER PRIMARY KEY, titre TEXT, artiste_id INTEGER)"_s},
         {}},
        {"no artists table", {version, u"INSERT INTO version VALUES ('1')"_s, titres}, {}},
        {"not SQLite", {}, QByteArray("This is only a text file, not a database.\n").repeated(100)},
        {"truncated", {}, octets.left(octets.size() / 2)},
    };
    int n = 0;
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        const QString chemin = fichier(QStringLiteral("refus%1.db").arg(n++));
        if (c.instructions.isEmpty())
            test::EcrireFichier(chemin, c.brut);
        else
            ecrireBase(chemin, c.instructions);
        const QString avant = empreinte();
        const Resultat r = executer(kMaintenanceImport, chemin, kOptionTitresComplet | kOptionHistorique);
        // A refused file ends the run through Arret with one message, and not through Erreur as a
        // refused export does. The refusal must also come before any question is put to the user.
        EXPECT_FALSE(r.Erreur);
        EXPECT_TRUE(r.Arret);
        ASSERT_EQ(r.Erreurs.size(), 1);
        // The text has a "%" where the program's name goes, and the message shown has it filled
        // in.
        EXPECT_EQ(r.Erreurs[0], Texte(511).replace(u'%', u"Ondivelkaster"_s));
        EXPECT_TRUE(r.Questions.isEmpty());
        EXPECT_EQ(empreinte(), avant);
        // Nothing stays attached.
        EXPECT_FALSE(
            ValeurUnique(QStringLiteral("SELECT 1 FROM pragma_database_list WHERE name = 'DBTemp'")).isValid());
    }
}

TEST_F(ImportExport, AStopACancelOrAnErrorDuringTheImportChangesNothing)
{
    const QString chemin = fichier(QStringLiteral("source.db"));
    exporterAutreBase(chemin, [] {
        artiste(1, QStringLiteral("Fic"));
        titre(1, QStringLiteral("F1"), 1);
        titre(2, QStringLiteral("F2"), 1);
        historique({{150, 1}, {250, 2}, {350, 1}});
    });
    baseDuSplice();
    const QString avant = empreinte();
    // reponse goes to executer as its answer about existing titles, and -1 is the cancel. erreur
    // separates the two kinds of end: a stop or a cancel is the user's choice and leaves Erreur
    // false, a refused insert sets it.
    const struct
    {
        const char *nom;
        std::function<void(TMaintenance &)> reglage;
        int reponse;
        bool erreur;
    } cas[] = {
        {"stop at the first step", [](TMaintenance &m) { m.Progression = [&m] { m.Arret = true; }; }, 0, false},
        {"stop at the history step",
         [](TMaintenance &m) {
             m.Progression = [&m] {
                 // The stop waits for step 3, so whatever the earlier steps have written by then
                 // must be taken back as well.
                 if (m.Avancement == 3)
                     m.Arret = true;
             };
         },
         0, false},
        {"cancelled at the first question", {}, -1, false},
        {"a title insert refused",
         [](TMaintenance &) {
             // The trigger makes the first insert of a title fail. It is put in by reglage, just
             // before the run and after the fingerprint was taken.
             Executer(QStringLiteral("CREATE TRIGGER refus BEFORE INSERT ON diffusion_playlist_titres "
                                     "BEGIN SELECT RAISE(ABORT, 'refusé'); END"));
         },
         0, true},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        const Resultat r = executer(kMaintenanceImport, chemin, kOptionTitresComplet | kOptionHistorique, 0, 0,
                                    c.reponse, c.reglage);
        // The trigger has to go before the comparison below, because the fingerprint includes the
        // schema and would show it as a change. IF EXISTS covers the cases that did not create it.
        Executer(QStringLiteral("DROP TRIGGER IF EXISTS refus"));
        EXPECT_EQ(r.Erreur, c.erreur);
        EXPECT_EQ(empreinte(), avant);
        EXPECT_EQ(ConnexionBDD()->Tag, 0);
        EXPECT_FALSE(
            ValeurUnique(QStringLiteral("SELECT 1 FROM pragma_database_list WHERE name = 'DBTemp'")).isValid());
    }
    // The user's file was never changed.
    EXPECT_FALSE(ValeurUnique(QStringLiteral("SELECT 1 FROM diffusion_playlist_titres WHERE titre = 'F1'")).isValid());
}

// The worker of the run: recording is off for the whole import and back on
// after every end, refusals included.
TEST_F(ImportExport, TheRecordingFlagIsClearedAfterEveryImport)
{
    const QString invalide = fichier(QStringLiteral("invalide.db"));
    // 4096 bytes of 'x' do not have the header of an SQLite file, so this one is refused.
    test::EcrireFichier(invalide, QByteArray(4096, 'x'));
    const QString valide = fichier(QStringLiteral("valide.db"));
    exporterAutreBase(valide, [] {
        artiste(1, QStringLiteral("Fic"));
        titre(1, QStringLiteral("F1"), 1);
        historique({{150, 1}, {250, 1}});
    });
    // The object changes this flag through a reference while the test reads it, so the flag is
    // declared first and outlives it.
    bool importEnCours = false;
    TMaintenancePlaylist maintenance(importEnCours);
    maintenance.DossierTemporaire = m_fichiers.path();
    QList<bool> pendantQuestions;
    // Both callbacks note the state of the flag at the moment they are called, which shows that it
    // is on while a message or a question is open.
    maintenance.Questions.Erreur = [&](const QString &) { pendantQuestions << importEnCours; };
    maintenance.Questions.OuiNonAnnuler = [&](const QString &) {
        pendantQuestions << importEnCours;
        return 0;
    };
    for (const QString &chemin : {invalide, valide, fichier(QStringLiteral("absent.db"))}) {
        SCOPED_TRACE(chemin.toStdString());
        // The spy is connected before the start, so that no Termine can be missed. wait() then
        // runs the event loop until the signal comes, and gives up after 15 seconds.
        QSignalSpy fin(&maintenance, &TMaintenancePlaylist::Termine);
        TRequeteMaintenance requete;
        requete.Operation = kMaintenanceImport;
        requete.Fichier = chemin;
        requete.Options = kOptionTitresComplet | kOptionHistorique;
        requete.IdSelection = 42;
        ASSERT_TRUE(maintenance.LancerMaintenancePlaylist(requete));
        // The flag must be on as soon as the start returns, before the event loop runs again;
        // otherwise a title change could be recorded between the start and the import itself.
        EXPECT_TRUE(importEnCours);
        ASSERT_TRUE(fin.wait(15000));
        EXPECT_FALSE(importEnCours);
        // The selection id of the request comes back as the second argument of Termine, even when
        // the file was refused or does not exist.
        EXPECT_EQ(fin.at(0).at(1).toLongLong(), 42);
    }
    // There are two entries for three files: the error for the invalid one and the question for
    // the valid one. The absent file calls neither of the two.
    EXPECT_EQ(pendantQuestions, (QList<bool>{true, true}));
}

} // namespace

// The same through the history of the run: once an import ended, refused or
// failed, the next title change is recorded again.
TEST_F(ImportExport, TitleChangesAreRecordedAgainAfterARefusedOrFailedImport)
{
    const QString invalide = fichier(QStringLiteral("version2.db"));
    // The two tables are the right ones, so only the version "2" gets this file refused.
    ecrireBase(invalide,
               {QStringLiteral("CREATE TABLE `version` (`Version` VARCHAR( 255 ))"),
                QStringLiteral("INSERT INTO version VALUES ('2')"), TexteCreationTable(2), TexteCreationTable(3)});
    const QString valide = fichier(QStringLiteral("source.db"));
    exporterAutreBase(valide, [] {
        artiste(1, QStringLiteral("Fic"));
        titre(1, QStringLiteral("F1"), 1);
    });
    // The WHEN clause limits the trigger to the title F1 of the file. The inserts of "Titre 1" and
    // "Titre 2" made by the recording must go through, or the test would fail for another reason.
    // It is created once the other database is closed, so it acts in the own one.
    Executer(QStringLiteral("CREATE TRIGGER refus BEFORE INSERT ON diffusion_playlist_titres WHEN NEW.titre = 'F1' "
                            "BEGIN SELECT RAISE(ABORT, 'refusé'); END"));
    TMiseAJourHistorique historique;
    qint64 maintenant = 1'800'000'000;
    // The clock reads maintenant by reference, so changing the variable moves the time the history
    // sees, without waiting.
    historique.Maintenant = [&maintenant] { return maintenant; };
    historique.Maintenance.DossierTemporaire = m_fichiers.path();
    historique.Maintenance.Questions.Erreur = [](const QString &) {};
    historique.Maintenance.Questions.OuiNonAnnuler = [](const QString &) { return 0; };
    int n = 0;
    // The two files give the two ways to fail: the first is refused before it is imported, the
    // second breaks off at its first title because of the trigger.
    for (const QString &chemin : {invalide, valide}) {
        SCOPED_TRACE(chemin.toStdString());
        QSignalSpy fin(&historique.Maintenance, &TMaintenancePlaylist::Termine);
        TRequeteMaintenance requete;
        requete.Operation = kMaintenanceImport;
        requete.Fichier = chemin;
        requete.Options = kOptionTitresComplet;
        ASSERT_TRUE(historique.Maintenance.LancerMaintenancePlaylist(requete));
        ASSERT_TRUE(fin.wait(15000));
        // Two minutes pass between one title change and the next, so the two recorded plays do not
        // share a date.
        maintenant += 120;
        const QString titre = QStringLiteral("Artiste - Titre %1").arg(++n);
        historique.MettreAJourHistorique(titre, true);
        // The join asks for the title and for a play of it, so a title added without its play
        // would not be enough. The text before " - " is the artist, and the title is stored as
        // "Titre 1" and then "Titre 2".
        EXPECT_TRUE(ValeurUnique(QStringLiteral("SELECT 1 FROM diffusion_historique h JOIN diffusion_playlist_titres t "
                                                "ON t.id = h.titre_id WHERE t.titre = ?"),
                                 {QStringLiteral("Titre %1").arg(n)})
                        .isValid());
    }
    Executer(QStringLiteral("DROP TRIGGER refus"));
}
