// The start's work on the data: the one-time passes on a private database,
// the older title-source keys, the one-time notices, the ad clean-up and the
// order in which the lists load.
#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/texts.h"
#include "shell/settings.h"
#include "shell/startup_passes.h"
#include "support/database_fixture.h"
#include "support/failing_commit.h"
#include "support/local_time.h"
#include "titling/sources.h"

#include <gtest/gtest.h>

using namespace ondi;

namespace {

// Called below both with five fields, down to the minute, and with six, down to the second.
constexpr auto &local = test::UnixLocal;

// The default genre, support and disc are neither empty nor zero, and differ from the values the
// passes fill in (CHT, F, 1), so a test that only looks at the title is not disturbed by that
// filling.
qint64 insererTitre(const QString &titre, const QString &genre = "POP", const QString &support = "C", int rondelle = 2)
{
    Executer(
        "INSERT INTO diffusion_playlist_titres (titre, artiste_id, genre, support, rondelle) VALUES (?, 1, ?, ?, ?)",
        {titre, genre, support, rondelle});
    // Read straight after the insertion: another insertion in between would give the id of a
    // different row.
    return DernierIdInsere();
}

QString titre(qint64 id)
{
    return ValeurUnique("SELECT titre FROM diffusion_playlist_titres WHERE id = ?", {id}).toString();
}

// Counts repeats of the whole pattern, not QString units: 300 repeats of a pattern of two UTF-16
// units give a string whose size() is 600.
QString repetition(const QString &motif, int fois)
{
    QString texte;
    for (int i = 0; i < fois; ++i)
        texte += motif;
    return texte;
}

} // namespace

class TraitementsDemarrage : public test::FixtureBase
{
};

// The cut counts characters, never bytes or UTF-16 units, and keeps what is
// not too long to the letter.
TEST_F(TraitementsDemarrage, LongTitlesAreCutToTheirFirst255Characters)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\xB5"); // one character, two UTF-16 units
    struct Cas
    {
        QString stocke;
        QString attendu;
    };
    // The pairs separate the possible ways of counting. 255 "é" take 510 bytes in UTF-8 and must
    // still stay whole. In the case of 254 "a", the emoji is the 255th character but fills units
    // 255 and 256, so a cut at 255 units would split its surrogate pair, while the right cut drops
    // only "bc".
    const QList<Cas> cas = {
        {repetition("é", 300), repetition("é", 255)},
        {repetition("é", 255), repetition("é", 255)},
        {repetition("a", 256), repetition("a", 255)},
        {repetition(emoji, 300), repetition(emoji, 255)},
        {repetition("a", 254) + emoji + "bc", repetition("a", 254) + emoji},
        // A quote is a value like any other.
        {repetition("'", 260), repetition("'", 255)},
        {"Zaz - Je veux", "Zaz - Je veux"},
    };
    // The rows all go in before the single run, and the ids keep the order of the cases, so that
    // the same index finds a row and its expected title.
    QList<qint64> ids;
    for (const Cas &c : cas)
        ids.append(insererTitre(c.stocke));
    ASSERT_TRUE(ExecuterTraitementsDemarrage());
    for (int i = 0; i < cas.size(); ++i)
        EXPECT_EQ(titre(ids.at(i)), cas.at(i).attendu) << "case " << i;
}

// The titles' empty fields are filled once per database: a database that
// was done keeps what the operator emptied since.
TEST_F(TraitementsDemarrage, EmptyGenresSupportsAndDiscZeroAreFilledOncePerDatabase)
{
    const qint64 vide = insererTitre("Vide", "", "", 0);
    const qint64 plein = insererTitre("Plein", "JAZ", "V", 3);
    ASSERT_TRUE(ExecuterTraitementsDemarrage());
    // In SQL, joining with a NULL gives NULL, which would read here as an empty string. The "||0"
    // expected further down therefore also shows that the two emptied texts are empty strings and
    // not NULL.
    const auto champs = [](qint64 id) {
        return ValeurUnique("SELECT genre || '|' || support || '|' || rondelle FROM diffusion_playlist_titres "
                            "WHERE id = ?",
                            {id})
            .toString();
    };
    EXPECT_EQ(champs(vide), "CHT|F|1");
    EXPECT_EQ(champs(plein), "JAZ|V|3");
    // This configuration entry is the mark that the filling was done. It is kept in the database
    // itself, hence once per database.
    EXPECT_TRUE(LireConfigurationBooleen("Playlist traitée", false));

    // Puts the row back as it was before the first run. The second run still reports success, but
    // with the mark set it leaves the three fields alone.
    Executer("UPDATE diffusion_playlist_titres SET genre = '', support = '', rondelle = 0 WHERE id = ?", {vide});
    ASSERT_TRUE(ExecuterTraitementsDemarrage());
    EXPECT_EQ(champs(vide), "||0");
}

// The lowest id stays and the following ones are renumbered without gaps, in the same order: 3, 7,
// 8, 20 become 3, 4, 5, 6.
TEST_F(TraitementsDemarrage, TheHistoryIdsAreClosedUpInTheSamePasses)
{
    // Each row's titre_id equals its first id, so that it can still be recognised once its id has
    // changed: "4:7" is the row that was 7.
    for (int id : {3, 7, 8, 20})
        Executer("INSERT INTO diffusion_historique (id, date, titre_id, auditeurs) VALUES (?, ?, ?, 0)",
                 {id, 1000 + id, id});
    ASSERT_TRUE(ExecuterTraitementsDemarrage());
    EXPECT_EQ(ValeurUnique("SELECT group_concat(id || ':' || titre_id) FROM "
                           "(SELECT id, titre_id FROM diffusion_historique ORDER BY id)")
                  .toString(),
              "3:3,4:7,5:8,6:20");
}

// A commit that fails is no success: nothing of the passes is kept, and the
// next start does them all again.
TEST_F(TraitementsDemarrage, AFailedCommitKeepsNothingAndTheNextStartDoesItAll)
{
    // Too long a title and an empty genre, so that two different passes have something to undo.
    const qint64 id = insererTitre(repetition("é", 300), "", "F", 1);
    {
        // The block ends the helper's life before the second run below, which needs its commit to
        // succeed.
        test::CommitsEnEchec echec;
        EXPECT_FALSE(ExecuterTraitementsDemarrage());
        EXPECT_EQ(echec.restants(), 0);
    }
    EXPECT_EQ(titre(id).size(), 300);
    // The mark must be undone along with the rows: had it stayed, the next start would skip the
    // filling and the genre would remain empty.
    EXPECT_FALSE(LireConfigurationBooleen("Playlist traitée", false));
    ASSERT_TRUE(ExecuterTraitementsDemarrage());
    EXPECT_EQ(titre(id), repetition("é", 255));
    EXPECT_EQ(ValeurUnique("SELECT genre FROM diffusion_playlist_titres WHERE id = ?", {id}).toString(), "CHT");
}

// --- The older title-source keys -----------------------------------------------------------------

namespace {

// "IceCast" and "Icecast" are two separate keys, told apart by case alone. The order here is also
// the order in which clesRestantes() reports what is left.
const QStringList kAnciennesCles = {"Source",          "PHP/TXT",        "Shoutcast",   "IceCast", "Icecast",
                                    "IceCast_montage", "IceCast offset", "IceCast_tag", "Bouton"};

QStringList clesRestantes()
{
    QStringList restantes;
    for (const QString &cle : kAnciennesCles)
        if (ValeurUnique("SELECT COUNT(*) FROM configuration WHERE Cle = ?", {cle}).toInt() > 0)
            restantes << cle;
    return restantes;
}

// Puts the fields compared on one line: id, default or not, type, link, mount, offset, tag and
// duration. Link and mount are passed in a single arg() call, so a place marker inside the link is
// not replaced by the mount.
QString resume(const TTitreSource &s)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
        .arg(s.Id)
        .arg(s.Defaut ? "défaut" : "-")
        .arg(s.TypeSource)
        .arg(s.Lien, s.Montage)
        .arg(s.Offset)
        .arg(s.Tag)
        .arg(s.Duree);
}

} // namespace

TEST_F(TraitementsDemarrage, OlderTitleSourceKeysBecomeSourcesAndGoOnceStored)
{
    struct Cas
    {
        const char *nom;
        QList<QPair<QString, QString>> cles;
        QStringList attendu;
    };
    // "Bouton" is not a type number: 4 makes type 1 the default, 3 makes type 3 the default, and
    // without the key the local file, type 0, is chosen. The local file gets a duration of 1, the
    // others 10. In the last case the Icecast source has no mount key and its mount stays empty,
    // whereas its missing tag still becomes "Current Song:". The "stale" value under "Icecast"
    // reaches no source, yet that key must go too.
    const QList<Cas> cas = {
        {"a local file alone, no button: the default, read each second",
         {{"Source", "  /srv/playout/titre.txt "}},
         {"-1|défaut|0|/srv/playout/titre.txt|/|1|Current Song:|1"}},
        {"every kind, the Icecast button, the Icecast details trimmed and the offset raised to 1",
         {{"Source", "/a.txt"},
          {"PHP/TXT", "http://r.example/t.txt"},
          {"Shoutcast", "http://r.example:8000"},
          {"IceCast", "http://r.example:8001"},
          {"IceCast_montage", " /live "},
          {"IceCast offset", "0"},
          {"IceCast_tag", " Now: "},
          {"Bouton", "3"},
          {"Icecast", "stale"}},
         {"-1|-|0|/a.txt|/|1|Current Song:|1", "-1|-|1|http://r.example/t.txt|/|1|Current Song:|10",
          "-1|-|2|http://r.example:8000|/|1|Current Song:|10", "-1|défaut|3|http://r.example:8001|/live|1|Now:|10"}},
        {"the remote file as default, blank keys skipped, an Icecast offset kept",
         {{"Source", "   "},
          {"PHP/TXT", "http://r.example/t.txt"},
          {"IceCast", "http://h"},
          {"IceCast offset", "40"},
          {"Bouton", "4"}},
         {"-1|défaut|1|http://r.example/t.txt|/|1|Current Song:|10", "-1|-|3|http://h||40|Current Song:|10"}},
    };
    for (const Cas &c : cas) {
        Executer("DELETE FROM configuration");
        for (const auto &[cle, valeur] : c.cles)
            EcrireConfiguration(cle, valeur);
        // The list starts with a source that appears in no expected result: the migration must
        // drop it before adding its own.
        QList<TTitreSource> sources = {TTitreSource{}};
        QStringList enregistrees;
        // The sources are noted inside the save callback because that is the only moment they can
        // be seen: the list is empty again when the call returns.
        const bool migrees = MigrerAnciennesSources(sources, [&] {
            for (const TTitreSource &s : std::as_const(sources))
                enregistrees << resume(s);
            return true;
        });
        EXPECT_TRUE(migrees) << c.nom;
        EXPECT_EQ(enregistrees, c.attendu) << c.nom;
        EXPECT_TRUE(sources.isEmpty()) << c.nom;
        EXPECT_EQ(clesRestantes(), QStringList()) << c.nom;
    }
}

// The older keys are deleted only after a save that succeeded. Until then they are the only copy
// of the operator's sources, and a later start can try again.
TEST_F(TraitementsDemarrage, OlderKeysStayWhenTheSaveFailsOrThereIsNothingToMigrate)
{
    EcrireConfiguration("Source", "/a.txt");
    EcrireConfiguration("Bouton", "1");
    QList<TTitreSource> sources;
    int enregistrements = 0;
    EXPECT_FALSE(MigrerAnciennesSources(sources, [&] {
        ++enregistrements;
        return false;
    }));
    EXPECT_EQ(enregistrements, 1);
    EXPECT_TRUE(sources.isEmpty());
    EXPECT_EQ(clesRestantes(), QStringList({"Source", "Bouton"}));

    // Only blank keys: nothing is saved, and nothing is deleted.
    Executer("DELETE FROM configuration");
    EcrireConfiguration("Source", " ");
    EcrireConfiguration("Bouton", "2");
    EXPECT_FALSE(MigrerAnciennesSources(sources, [&] {
        ++enregistrements;
        return true;
    }));
    // Still 1, from the first half: with nothing but blank links the save callback is not called
    // at all, even though it would have succeeded. The button alone does not count as a source.
    EXPECT_EQ(enregistrements, 1);
    EXPECT_EQ(clesRestantes(), QStringList({"Source", "Bouton"}));
}

// --- The one-time notices ------------------------------------------------------------------------

TEST_F(TraitementsDemarrage, EachNoticeShowsOncePerDatabaseAndAnEmptyUrlOnlyMarksIt)
{
    struct Cas
    {
        const char *cle;
        int numero;
    };
    for (const Cas &c : {Cas{"URL Envoi Update", 553}, Cas{"Historique URL Update", 552}}) {
        QStringList montres;
        const auto avertir = [&](const QString &texte) { montres << texte; };
        // True means that the notice was shown. The text is followed by an empty line and the URL,
        // trimmed of its spaces.
        EXPECT_TRUE(AvertirMiseAJourScript(c.cle, "  http://r.example/envoi.php ", c.numero, avertir));
        EXPECT_EQ(montres, QStringList({Texte(c.numero) + "\n\nhttp://r.example/envoi.php"})) << c.cle;
        // The value 2 under the notice's key is what silences the next call.
        EXPECT_EQ(LireConfigurationEntier(c.cle, 0), 2);
        EXPECT_FALSE(AvertirMiseAJourScript(c.cle, "http://r.example/envoi.php", c.numero, avertir));
        EXPECT_EQ(montres.size(), 1) << c.cle;

        // A database whose URL is empty: marked, silently, for good.
        SupprimerConfiguration(c.cle);
        EXPECT_FALSE(AvertirMiseAJourScript(c.cle, "   ", c.numero, avertir));
        EXPECT_EQ(LireConfigurationEntier(c.cle, 0), 2);
        // A URL entered later brings no notice, since the blank one already stored the mark.
        EXPECT_FALSE(AvertirMiseAJourScript(c.cle, "http://r.example/envoi.php", c.numero, avertir));
        EXPECT_EQ(montres.size(), 1) << c.cle;
    }
    // The loop compares Texte() with itself and would not see two exchanged numbers. These lines
    // tie 553 to the sending script and 552 to the history script.
    EXPECT_TRUE(Texte(553).startsWith("Vous devriez mettre à jour le script d'envoi"));
    EXPECT_TRUE(Texte(552).startsWith("Vous devez mettre à jour le script d'historique"));
}

// --- The lists -----------------------------------------------------------------------------------

TEST_F(TraitementsDemarrage, TheAdCleanUpFreesOrphanCampaignsAndDropsPlannedRowsOutsideTheHorizon)
{
    Executer("INSERT INTO pub_annonceurs (id, nom, commentaire, login, passe) VALUES (4, 'Garage', '', '', '')");
    // Advertiser 4 exists and 9 does not, so only campaign 2 is an orphan. It is kept and its
    // advertiser becomes 0, the value campaign 3 has from the start.
    Executer("INSERT INTO pub_campagnes (id, nom, repertoire_source, id_annonceur, commentaire) VALUES "
             "(1, 'Garde', '', 4, ''), (2, 'Orpheline', '', 9, ''), (3, 'Autopromo', '', 0, '')");
    const qint64 maintenant = local(2026, 3, 10, 14, 30);
    const qint64 horizon = local(2026, 3, 17, 23, 59, 59); // 7 days on, end of day
    struct Ligne
    {
        qint64 date;
        int auditeurs;
        bool reste;
    };
    // An audience of -2 marks a planned row, and only such rows are dropped. Both bounds are
    // included: a row dated exactly now or exactly at the horizon stays, one second before or
    // after goes. The last row lies a day past the horizon but has an audience of 0, so it stays.
    const QList<Ligne> lignes = {
        {maintenant - 1, -2, false},                                                  // planned, already past
        {maintenant, -2, true},        {horizon, -2, true}, {horizon + 1, -2, false}, // planned beyond the horizon
        {maintenant - 3600, 12, true},                                                // aired: history, kept
        {horizon + 86400, 0, true},
    };
    // The rows all belong to campaign 1, whose advertiser exists, so their date and audience alone
    // decide whether they stay.
    for (int i = 0; i < lignes.size(); ++i)
        Executer("INSERT INTO pub_diffusions (id, date, date_entree, id_campagne, auditeurs) VALUES (?, ?, 0, 1, ?)",
                 {i + 1, lignes.at(i).date, lignes.at(i).auditeurs});

    NettoyerPublicites(maintenant, 7);

    EXPECT_EQ(ValeurUnique("SELECT group_concat(id || ':' || id_annonceur) FROM "
                           "(SELECT id, id_annonceur FROM pub_campagnes ORDER BY id)")
                  .toString(),
              "1:4,2:0,3:0");
    for (int i = 0; i < lignes.size(); ++i)
        EXPECT_EQ(ValeurUnique("SELECT COUNT(*) FROM pub_diffusions WHERE id = ?", {i + 1}).toInt(),
                  lignes.at(i).reste ? 1 : 0)
            << "row " << i + 1;
}

// The broadcasts load after the title sources they name, the loading ends
// before the lists the operator edits, and the campaigns load after their
// advertisers and the clean-up.
TEST(ChargementListes, RunsTheStepsInTheStartOrder)
{
    QStringList appels;
    // The name is captured by copy, since the parameter is gone by the time the step runs. The
    // list is captured by reference, so that the steps write to the same one.
    const auto spy = [&appels](const char *nom) { return [&appels, nom] { appels << nom; }; };
    TChargementListes c;
    c.ChargerListe = [&](TTypeListe type) {
        appels << QStringLiteral("liste %1").arg(int(type));
        return true;
    };
    c.ChargerEmissions = spy("émissions");
    c.ChargerEvenements = spy("messages");
    c.TerminerChargement = spy("fin du chargement");
    c.NettoyerPublicites = spy("nettoyage");
    ChargerListesDemarrage(c);
    // Comparing the whole list also catches a step that is left out or run twice. The order is not
    // that of the type numbers: list 4 comes first, and list 7 precedes list 6.
    EXPECT_EQ(appels,
              QStringList({"liste 4", "émissions", "messages", "fin du chargement", "liste 0", "liste 1", "liste 2",
                           "liste 3", "liste 5", "nettoyage", "liste 7", "liste 6"}));
}
