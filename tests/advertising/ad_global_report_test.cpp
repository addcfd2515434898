// The global advertising CSV on a fixture database: golden bytes of the
// sections and groupings, what another CSV reader makes of the file, the
// sort order and its stored form, and the worker's outcomes.
#include "advertising/ad_global_report.h"
#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/texts.h"
#include "foundation/workers.h"
#include "support/database_fixture.h"
#include "support/environment.h"
#include "support/local_time.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

// A short name for the function that turns a local date and time into Unix seconds.
constexpr auto &local = test::UnixLocal;

// Dupont's campaign 'Boulangerie "Le Pain" é€' (1) and the self-promotion
// Radio (2); spots of a campaign deleted since (9) keep their stored names.
// Now is Wednesday 16 December 2026, 12:00.
class RapportPubliciteGlobal : public test::FixtureBase
{
protected:
    // The boundary between the two sections: spots before this moment are history, later ones are
    // the programme. It is handed to the report as a function, so the real clock plays no part.
    const qint64 maintenant = local(2026, 12, 16, 12, 0);

    void SetUp() override
    {
        // The expected bytes contain the French headings and labels, so the texts are put back to
        // French before anything is written.
        RetablirTextesFrancais();
        // A fatal failure in the base SetUp leaves that function but not this one. The macro stops
        // here, before the inserts run on a database that is not ready.
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        ASSERT_TRUE(dossier.isValid());
        Executer("INSERT INTO pub_annonceurs (id, nom, commentaire, login, passe, actif) VALUES "
                 "(1, 'Dupont', '', '', '', -1)");
        // The first name holds what a CSV writer can get wrong: double quotes, to be doubled, and
        // two characters whose Windows-1252 bytes differ from their UTF-8 ones. Radio has
        // advertiser 0, which the report shows as "* Autopromotion *".
        Executer("INSERT INTO pub_campagnes (id, nom, repertoire_source, actif, id_annonceur, periode_debut, "
                 "periode_fin, commentaire) VALUES (1, 'Boulangerie \"Le Pain\" é€', '/a', -1, 1, 0, 0, ''), "
                 "(2, 'Radio', '/b', -1, 0, 0, 0, '')");
        // The last number is the audience: 40 is a figure, -1 appears as N/C, and -2, used for the
        // spots still to come, appears as N/A when a period mixes both kinds.
        spot(local(2026, 12, 15, 10, 0), 1, 1, 40);
        spot(local(2026, 12, 15, 10, 0), 2, 2, -1);
        spot(local(2026, 12, 16, 9, 0), 1, 9, 12, "Ancienne", "Martin");
        spot(local(2026, 12, 17, 10, 0), 1, 1, -2);
        spot(local(2026, 12, 17, 10, 0), 2, 2, -2);
        spot(local(2026, 12, 15, 11, 0), 0, 0, -1); // a break row carrying only error bits
        spot(local(2026, 12, 30, 10, 0), 1, 1, -2); // beyond the programme's days
    }

    // Without stored names the report has to find them through the campaign number. They are given
    // for campaign 9, which has no row of its own.
    void spot(qint64 date, int rang, qint64 campagne, int auditeurs, const QString &nom = {},
              const QString &annonceur = {})
    {
        Executer("INSERT INTO pub_diffusions (date, date_entree, rang, id_campagne, auditeurs, nom_campagne, "
                 "nom_annonceur) VALUES (?, ?, ?, ?, ?, ?, ?)",
                 {date, date - 86400, rang, campagne, auditeurs, nom, annonceur});
    }

    // Writes one report and returns its raw bytes. Sections is 1 for the history, 2 for the
    // programme, 3 for both and 0 for the period between debut and fin; -1 leaves those bounds
    // unset. Three days of programme include 17 December but not the 30th.
    QByteArray ecrire(int sections, int regroupement, const QString &classement, qint64 debut = -1, qint64 fin = -1)
    {
        TDemandeRapportPubliciteGlobal d;
        d.Sections = sections;
        d.Debut = debut;
        d.Fin = fin;
        d.Regroupement = regroupement;
        d.Classement = classement;
        d.Fichier = chemin;
        d.JoursProgrammation = 3;
        // EXPECT and not ASSERT, because the fatal form cannot be used in a function that returns
        // a value. The marker returned below then tells a missing file from an empty one.
        EXPECT_TRUE(EcrireRapportPubliciteGlobal(d, [this] { return maintenant; }));
        QFile f(chemin);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
    }

    QTemporaryDir dossier;
    // Must stay after dossier: members are initialised in the order of their declaration, and this
    // one calls the folder.
    const QString chemin = dossier.filePath(QStringLiteral("rapport.csv"));
};

TEST_F(RapportPubliciteGlobal, HistoriqueEtProgrammationParSpot)
{
    // The first column is the Unix time and the second the same moment in local time. 1797328800
    // is 10:00 in UTC, so these figures need a test time zone with no offset on that date. Rows
    // are separated by CRLF with none at the end, and an empty line parts the sections. The
    // programme has no audience, but its heading keeps an empty fifth field so that both section
    // labels stand in the sixth column.
    const QByteArray attendu = "\"Date\";\"Heure de diffusion\";\"Campagne\";\"Annonceur\";\"Auditeurs\";"
                               "\"(Historique)\"\r\n"
                               "\"1797328800\";\"15/12/2026 - 10:00\";\"Boulangerie \"\"Le Pain\"\" \xE9\x80\";"
                               "\"Dupont\";\"40\"\r\n"
                               "\"1797328800\";\"15/12/2026 - 10:00\";\"Radio\";\"* Autopromotion *\";\"N/C\"\r\n"
                               "\"1797411600\";\"16/12/2026 - 09:00\";\"Ancienne\";\"Martin\";\"12\"\r\n"
                               "\r\n"
                               "\"Date\";\"Heure de diffusion\";\"Campagne\";\"Annonceur\";\"\";\"(Programmation)\"\r\n"
                               "\"1797501600\";\"17/12/2026 - 10:00\";\"Boulangerie \"\"Le Pain\"\" \xE9\x80\";"
                               "\"Dupont\"\r\n"
                               "\"1797501600\";\"17/12/2026 - 10:00\";\"Radio\";\"* Autopromotion *\"";
    EXPECT_EQ(ecrire(3, 1, QStringLiteral("0123")), attendu);

    // Another reader of CSV files finds the same fields.
    QProcess python;
    // The script reads the file as Windows-1252 and leaves the line ends to the csv module. It
    // writes UTF-8 bytes itself, so the result does not depend on the encoding Python would choose
    // for its output.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, sys\n"
                                 "with open(sys.argv[1], encoding='cp1252', newline='') as f:\n"
                                 "    for ligne in csv.reader(f, delimiter=';'):\n"
                                 "        sys.stdout.buffer.write('|'.join(ligne).encode('utf-8') + b'\\n')\n"),
                  chemin});
    ASSERT_TRUE(python.waitForFinished(20000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // Skipping the empty parts removes both the end of the output and the blank line between the
    // sections, which is why the expected list goes straight from one section to the next.
    const QStringList lignes = QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lignes,
              (QStringList{
                  "Date|Heure de diffusion|Campagne|Annonceur|Auditeurs|(Historique)",
                  "1797328800|15/12/2026 - 10:00|Boulangerie \"Le Pain\" é€|Dupont|40",
                  "1797328800|15/12/2026 - 10:00|Radio|* Autopromotion *|N/C",
                  "1797411600|16/12/2026 - 09:00|Ancienne|Martin|12",
                  "Date|Heure de diffusion|Campagne|Annonceur||(Programmation)",
                  "1797501600|17/12/2026 - 10:00|Boulangerie \"Le Pain\" é€|Dupont",
                  "1797501600|17/12/2026 - 10:00|Radio|* Autopromotion *",
              }));
}

TEST_F(RapportPubliciteGlobal, SectionsEtRegroupements)
{
    struct Cas
    {
        const char *nom;
        int sections;
        int regroupement;
        // The sort keys in order of weight, one digit for each: 0 the date and rank, 1 the
        // campaign, 2 the advertiser, 3 the audience from the highest, 4 the number of spots from
        // the highest.
        const char *classement;
        qint64 debut;
        qint64 fin;
        QByteArray attendu;
    };
    // The section label depends on the request: with both sections each heading carries its own,
    // the programme alone carries it in place of the audience, and the history alone or a period
    // has none. Where the first key ties, the next decides: by advertiser with "342", both
    // advertisers of the programme have no audience and one spot, so the name settles it and "*"
    // comes before "D". In the history N/C sorts below the figures, so self-promotion comes last
    // there.
    const QList<Cas> cas{
        {"une période à cheval sur maintenant", 0, 1, "0123", local(2026, 12, 15), local(2026, 12, 17, 23, 59, 59),
         "\"Date\";\"Heure de diffusion\";\"Campagne\";\"Annonceur\";\"Auditeurs\"\r\n"
         "\"1797328800\";\"15/12/2026 - 10:00\";\"Boulangerie \"\"Le Pain\"\" \xE9\x80\";\"Dupont\";\"40\"\r\n"
         "\"1797328800\";\"15/12/2026 - 10:00\";\"Radio\";\"* Autopromotion *\";\"N/C\"\r\n"
         "\"1797411600\";\"16/12/2026 - 09:00\";\"Ancienne\";\"Martin\";\"12\"\r\n"
         "\"1797501600\";\"17/12/2026 - 10:00\";\"Boulangerie \"\"Le Pain\"\" \xE9\x80\";\"Dupont\";\"N/A\"\r\n"
         "\"1797501600\";\"17/12/2026 - 10:00\";\"Radio\";\"* Autopromotion *\";\"N/A\""},
        {"la programmation seule", 2, 1, "0123", -1, -1,
         "\"Date\";\"Heure de diffusion\";\"Campagne\";\"Annonceur\";\"(Programmation)\"\r\n"
         "\"1797501600\";\"17/12/2026 - 10:00\";\"Boulangerie \"\"Le Pain\"\" \xE9\x80\";\"Dupont\"\r\n"
         "\"1797501600\";\"17/12/2026 - 10:00\";\"Radio\";\"* Autopromotion *\""},
        // Radio aired only without a figure: N/C, never 0.
        {"par campagne", 1, 2, "4123", -1, -1,
         "\"Titre\";\"Annonceur\";\"Nombre de diffusions\";\"Auditeurs\"\r\n"
         "\"Ancienne\";\"Martin\";\"1\";\"12\"\r\n"
         "\"Boulangerie \"\"Le Pain\"\" \xE9\x80\";\"Dupont\";\"1\";\"40\"\r\n"
         "\"Radio\";\"* Autopromotion *\";\"1\";\"N/C\""},
        {"par annonceur, classé par auditeurs", 3, 3, "342", -1, -1,
         "\"Annonceur\";\"Nombre de diffusions\";\"Auditeurs\";\"(Historique)\"\r\n"
         "\"Dupont\";\"1\";\"40\"\r\n"
         "\"Martin\";\"1\";\"12\"\r\n"
         "\"* Autopromotion *\";\"1\";\"N/C\"\r\n"
         "\r\n"
         "\"Annonceur\";\"Nombre de diffusions\";\"\";\"(Programmation)\"\r\n"
         "\"* Autopromotion *\";\"1\"\r\n"
         "\"Dupont\";\"1\""},
        // The sort list moved: listeners first.
        {"par spot, classé par auditeurs", 1, 1, "3012", -1, -1,
         "\"Date\";\"Heure de diffusion\";\"Campagne\";\"Annonceur\";\"Auditeurs\"\r\n"
         "\"1797328800\";\"15/12/2026 - 10:00\";\"Boulangerie \"\"Le Pain\"\" \xE9\x80\";\"Dupont\";\"40\"\r\n"
         "\"1797411600\";\"16/12/2026 - 09:00\";\"Ancienne\";\"Martin\";\"12\"\r\n"
         "\"1797328800\";\"15/12/2026 - 10:00\";\"Radio\";\"* Autopromotion *\";\"N/C\""},
        {"par spot, classé par campagne", 1, 1, "1023", -1, -1,
         "\"Date\";\"Heure de diffusion\";\"Campagne\";\"Annonceur\";\"Auditeurs\"\r\n"
         "\"1797411600\";\"16/12/2026 - 09:00\";\"Ancienne\";\"Martin\";\"12\"\r\n"
         "\"1797328800\";\"15/12/2026 - 10:00\";\"Boulangerie \"\"Le Pain\"\" \xE9\x80\";\"Dupont\";\"40\"\r\n"
         "\"1797328800\";\"15/12/2026 - 10:00\";\"Radio\";\"* Autopromotion *\";\"N/C\""},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(ecrire(c.sections, c.regroupement, QString::fromLatin1(c.classement), c.debut, c.fin), c.attendu)
            << c.nom;
}

TEST_F(RapportPubliciteGlobal, LeClassementNeVientQueDeLaTableDesCodes)
{
    EXPECT_EQ(OrdreTriPublicites(QStringLiteral("0123")),
              "T1.date ASC, rang ASC,campagne COLLATE NOCASE ASC,annonceur COLLATE NOCASE ASC,auditeurs DESC");
    // Each character is looked up in the table of codes, and one without an entry adds nothing.
    // The 9 is no code either, so the 4 alone is left.
    EXPECT_EQ(OrdreTriPublicites(QStringLiteral("4; DROP TABLE x;9")), "diffusions DESC");

    struct Cas
    {
        int regroupement;
        const char *stocke;
        const char *lu;
    };
    // A stored order is kept when it holds each code of the grouping exactly once: 0 to 3 by spot,
    // 1 to 4 by campaign, 2 to 4 by advertiser. Otherwise the default replaces it whole, without
    // repair: "0012" repeats 0 and lacks 3, and "34;2" becomes 423, not 342.
    for (const Cas &c : QList<Cas>{{kRegroupementPubParSpot, "01234", "0123"},
                                   {kRegroupementPubParSpot, "3210", "3210"},
                                   {kRegroupementPubParSpot, "0012", "0123"},
                                   {kRegroupementPubParCampagne, "2143", "2143"},
                                   {kRegroupementPubParCampagne, "0123", "4123"},
                                   {kRegroupementPubParAnnonceur, "342", "342"},
                                   {kRegroupementPubParAnnonceur, "34;2", "423"},
                                   {kRegroupementPubParAnnonceur, "", "423"}})
        EXPECT_EQ(CodesTriCharges(c.regroupement, QString::fromLatin1(c.stocke)), QString::fromLatin1(c.lu))
            << c.regroupement << c.stocke;

    // Stored and read back through the configuration keys.
    TReglagesRapportPubliciteGlobal r;
    // The keys write into r when they are read, so r has to live as long as they do.
    TClesConfiguration cles = ClesConfigurationRapportPubliciteGlobal(r);
    // The key counts from 0, so 2 means by advertiser, where a request uses 3. The stored order
    // has to be judged against that grouping: 01234 would give 0123 by spot but becomes 423 here.
    EcrireConfiguration(QStringLiteral("Publicités rapport Global regroupement"), QStringLiteral("2"));
    EcrireConfiguration(QStringLiteral("Publicités rapport Global classement"), QStringLiteral("01234"));
    for (const TCleConfiguration &cle : cles)
        cle.lire();
    EXPECT_EQ(r.Regroupement, kRegroupementPubParAnnonceur);
    EXPECT_EQ(r.Classement, QStringLiteral("423"));
}

TEST_F(RapportPubliciteGlobal, LeTravailleurSignaleSonIssue)
{
    TRapportPubliciteGlobal rapport;
    rapport.Maintenant = [this] { return maintenant; };
    rapport.JoursProgrammation = [] { return 3; };
    QList<bool> issues;
    QObject::connect(&rapport, &TRapportPubliciteGlobal::Termine, [&issues](bool succes) { issues << succes; });
    // Each turn of the wait drains the pending synchronous calls and runs the Qt events before
    // asking whether the worker is still busy. A plain sleep on this thread would leave both
    // waiting.
    const auto attendre = [&rapport] {
        return test::Attendre([&rapport] {
            DrainerAppelsSynchrones();
            QCoreApplication::processEvents();
            return !rapport.ThreadRapportPubliciteGlobal.Occupe();
        });
    };

    // A folder that does not exist: no worker.
    rapport.Reglages.Fichier = dossier.filePath(QStringLiteral("absent/rapport.csv"));
    // The missing folder is noticed before a worker is created, so the call returns false and no
    // outcome is signalled. The list checked after the next run therefore holds one entry, not
    // two.
    EXPECT_FALSE(rapport.Generer());
    EXPECT_FALSE(rapport.ThreadRapportPubliciteGlobal);

    rapport.Reglages.Fichier = chemin;
    // True means that the worker has started, not that the report is written. The file and the
    // outcome can be checked only after the wait.
    ASSERT_TRUE(rapport.Generer());
    ASSERT_TRUE(attendre());
    EXPECT_EQ(issues, QList<bool>{true});
    EXPECT_TRUE(QFile::exists(chemin));

    // A target that cannot be replaced: a folder of that name.
    const QString bloque = dossier.filePath(QStringLiteral("bloque.csv"));
    // The parent folder exists, so the first check passes and the failure happens in the worker:
    // Generer still returns true, and the signal then brings false.
    ASSERT_TRUE(QDir().mkpath(bloque));
    rapport.Reglages.Fichier = bloque;
    ASSERT_TRUE(rapport.Generer());
    ASSERT_TRUE(attendre());
    EXPECT_EQ(issues, (QList<bool>{true, false}));
    // The worker object can still be asked about its failure once it has finished.
    EXPECT_TRUE(rapport.ThreadRapportPubliciteGlobal->Echec());
}

} // namespace
