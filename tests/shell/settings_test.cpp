// The settings file, the one-shot "Database" request and the whole save of
// the configuration keys.
#include "foundation/cipher.h"
#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/database_backup.h"
#include "foundation/ini_file.h"
#include "media/media_lists.h"
#include "shell/settings.h"
#include "support/database_fixture.h"
#include "support/failing_commit.h"
#include "titling/titling_settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

using namespace ondi;

namespace {

// A failed ASSERT leaves only this helper, and the test calling it goes on. The assertion macro
// also needs the void return type. WriteOnly empties an existing file first, and the bytes reach
// the disk when f closes at the end of the scope.
void ecrireOctets(const QString &chemin, const QByteArray &octets)
{
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(octets);
}

// A database of the program holding one marker value.
void creerBase(const QString &chemin, const QString &marque)
{
    // The path is program-wide state and must be set before the opening, which creates the file if
    // there is none. Later calls that open the database use this path until another one is set.
    DefinirCheminBDD(chemin);
    ASSERT_TRUE(OuvrirBaseDonnees());
    EcrireConfiguration("marque", marque);
    // Closed at once, so that the tests can copy, replace or delete the file with no connection on
    // it.
    FermerBaseDonnees();
}

// Gives back two different texts for a database that does not open and for one without the marker,
// so that a failed comparison tells which happened. It leaves the program's path set to chemin.
QString marqueDe(const QString &chemin)
{
    DefinirCheminBDD(chemin);
    if (!OuvrirBaseDonnees())
        return "(ne s'ouvre pas)";
    const QString marque = LireConfiguration("marque", "(aucune)");
    FermerBaseDonnees();
    return marque;
}

} // namespace

// Each case writes a one-section file and compares six fields, not just the one it sets. A key
// that changed a neighbouring field would therefore fail too.
TEST(FichierParametres, KeysAreLimitedAsDocumented)
{
    QTemporaryDir dossier;
    const QString chemin = dossier.path() + "/o.ini";
    struct Cas
    {
        QByteArray general;
        TParametresFichier attendu;
    };
    // Starts from the default settings and changes only what the case is about, so the expected
    // values of the other fields follow the defaults by themselves.
    const auto avec = [](auto modifier) {
        TParametresFichier p;
        modifier(p);
        return p;
    };
    // The accented letters are single Latin-1 bytes. A "c" or "a" after such a byte is written
    // \x63 or \x61, because a hexadecimal escape in C++ takes in every hexadecimal digit that
    // follows: \xE9c would be read as one escape. Numbers out of range go to the nearest limit (1
    // minute becomes 5, 9999 becomes 720), while text that is no number gives the default. The key
    // in the other letter case, with spaces around "=", must still be found.
    const Cas cas[] = {
        {"", TParametresFichier{}},
        {"Downloads=10\n", avec([](auto &p) { p.MaxTelechargements = 50; })},
        {"Downloads=500\n", avec([](auto &p) { p.MaxTelechargements = 500; })},
        {"Downloads=beaucoup\n", avec([](auto &p) { p.MaxTelechargements = 50; })},
        {"T\xE9l\xE9\x63hargements \xE9\x63\x61rt minutes=1\n", avec([](auto &p) { p.EcartTelechargements = 5; })},
        {"T\xE9l\xE9\x63hargements \xE9\x63\x61rt minutes=9999\n", avec([](auto &p) { p.EcartTelechargements = 720; })},
        {"Ecrans \xE9\x63\x61rt minutes=1\nEcrans copie minutes=5\n", avec([](auto &p) {
             // The copy time has to stay below the gap, and its limit is taken from the gap once
             // that is corrected: 1 is raised to 2, so a copy time of 5 comes down to 2 - 1 = 1.
             p.EcartEcrans = 2;
             p.CopieEcrans = 1;
         })},
        {"Ecrans \xE9\x63\x61rt minutes=40\nEcrans copie minutes=40\n", avec([](auto &p) {
             // The same rule at the upper end: the gap of 40 is lowered to 15, then the copy time
             // of 40 to 14.
             p.EcartEcrans = 15;
             p.CopieEcrans = 14;
         })},
        {"Ecrans copie minutes=0\n", avec([](auto &p) { p.CopieEcrans = 1; })},
        {"Ecrans copie minutes=-8\n", avec([](auto &p) { p.CopieEcrans = 1; })},
        {"Ecrans copie minutes=4\n", avec([](auto &p) { p.CopieEcrans = 4; })},
        {"Ecrans copie minutes=5\n", avec([](auto &p) { p.CopieEcrans = 4; })},
        {"D\xE9lai envoi serveurs=1\n", avec([](auto &p) { p.DelaiEnvoiServeurs = 5; })},
        {"d\xC9LAI ENVOI SERVEURS = 61\n", avec([](auto &p) { p.DelaiEnvoiServeurs = 60; })},
        {"Langue= English \n", avec([](auto &p) { p.Langue = "English"; })},
    };
    for (const Cas &c : cas) {
        ecrireOctets(chemin, "[G\xE9n\xE9ral]\n" + c.general);
        const TParametresFichier lu = LireFichierParametres(chemin);
        // The text of the case is added to each message, since a line number alone would not tell
        // which entry of the table failed.
        EXPECT_EQ(lu.MaxTelechargements, c.attendu.MaxTelechargements) << c.general.constData();
        EXPECT_EQ(lu.EcartTelechargements, c.attendu.EcartTelechargements) << c.general.constData();
        EXPECT_EQ(lu.EcartEcrans, c.attendu.EcartEcrans) << c.general.constData();
        EXPECT_EQ(lu.CopieEcrans, c.attendu.CopieEcrans) << c.general.constData();
        EXPECT_EQ(lu.DelaiEnvoiServeurs, c.attendu.DelaiEnvoiServeurs) << c.general.constData();
        EXPECT_EQ(lu.Langue, c.attendu.Langue) << c.general.constData();
    }

    // The blanks and the tab around a value are dropped but those inside it stay, which is why
    // "mot de passe" keeps its two spaces.
    ecrireOctets(chemin,
                 "[Options]\nMessages animateurs=1\nPassword=  mot de passe  \nPlugin=\t/opt/p --a \n"
                 "Phrase chiffrement=autre@domaine.fr\n");
    const TParametresFichier options = LireFichierParametres(chemin);
    EXPECT_TRUE(options.MessagesAnimateurs);
    EXPECT_EQ(options.MotDePasseMessages, "mot de passe");
    EXPECT_EQ(options.PluginODK, "/opt/p --a");
    EXPECT_EQ(options.PhraseChiffrement, "autre@domaine.fr");

    // Handed to their owners.
    const QString phraseAvant = PhraseChiffrement();
    // The settings go into program-wide state, so the phrase in force is read beforehand. Applying
    // default settings afterwards must bring back both the limit of 50 and that phrase, which also
    // keeps this test from affecting later ones.
    TParametresFichier p;
    p.MaxTelechargements = 77;
    p.PhraseChiffrement = "autre@domaine.fr";
    AppliquerParametresFichier(p);
    EXPECT_EQ(MaxTelechargements(), 77);
    EXPECT_EQ(PhraseChiffrement(), "autre@domaine.fr");
    AppliquerParametresFichier({});
    EXPECT_EQ(MaxTelechargements(), 50);
    EXPECT_EQ(PhraseChiffrement(), phraseAvant);

    // No file at all: the defaults.
    EXPECT_EQ(LireFichierParametres(dossier.path() + "/absent.ini").DelaiEnvoiServeurs, 10);
}

class RequeteBase : public ::testing::Test
{
protected:
    // Must stay declared before the two paths: members are initialised in the order of
    // declaration, and both paths are built from this folder.
    QTemporaryDir dossier;
    QString ini = dossier.path() + "/ondivelkaster.ini";
    QString bdd = dossier.path() + "/ondivelkaster.db";

    void SetUp() override { creerBase(bdd, "actuelle"); }
    // Closes a connection that a test stopped halfway may have left open, before the temporary
    // folder is deleted with the fixture.
    void TearDown() override { FermerBaseDonnees(); }

    // Writes a second key next to the request, so that a test can see that handling the request
    // removes that key alone.
    void demander(const QString &valeur)
    {
        TFichierIni f(ini);
        f.EcrireChaine("Général", "Langue", "English");
        f.EcrireChaine("Général", "Database", valeur);
        ASSERT_TRUE(f.Enregistrer());
    }
    // Builds a new reader on each call, so the answer comes from the file and not from an object
    // filled before the request was handled.
    bool requeteRestante() const { return TFichierIni(ini).CleExiste("Général", "Database"); }
};

TEST_F(RequeteBase, EachKindOfRequest)
{
    const QString importee = dossier.path() + "/importee.db";
    creerBase(importee, "importee");
    const QString dechets = dossier.path() + "/dechets.db";
    // Not a SQLite file at all, since the header that such a file begins with is missing.
    ecrireOctets(dechets, QByteArray(8192, 'z'));
    const QString etrangere = dossier.path() + "/etrangere.db";
    {
        // A valid SQLite file, but with a table of its own in place of the program's. Being
        // readable by SQLite must not be enough for a file to be accepted.
        sqlite3 *h = nullptr;
        sqlite3_open(etrangere.toUtf8().constData(), &h);
        sqlite3_exec(h, "CREATE TABLE t(x); INSERT INTO t VALUES (1);", nullptr, nullptr, nullptr);
        sqlite3_close(h);
    }

    struct Cas
    {
        QString requete;
        TResultatRequeteBase resultat;
        bool requeteRestante;
        QString marqueApres; // of the database afterwards
        bool instantane;
    };
    // The request stays in the file in two situations: its value is empty, or the named file is
    // not found, and a folder counts as not found. The other outcomes, refusals included, use it
    // up. Only a real replacement leaves a snapshot, and naming the current database itself is
    // recognised instead of copying it onto itself.
    const Cas cas[] = {
        {"", TResultatRequeteBase::Aucune, true, "actuelle", false}, // an empty value is no request
        {"*", TResultatRequeteBase::Videe, false, "(aucune)", false},
        {importee, TResultatRequeteBase::Remplacee, false, "importee", true},
        {dechets, TResultatRequeteBase::Refusee, false, "actuelle", false},
        {etrangere, TResultatRequeteBase::Refusee, false, "actuelle", false},
        {dossier.path() + "/absente.db", TResultatRequeteBase::FichierAbsent, true, "actuelle", false},
        {bdd, TResultatRequeteBase::Identique, false, "actuelle", false},
        {dossier.path(), TResultatRequeteBase::FichierAbsent, true, "actuelle", false},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.requete.toStdString());
        // The previous case may have deleted or replaced the database. It is removed first because
        // creerBase would open an existing file and change just its marker.
        QFile::remove(bdd);
        creerBase(bdd, "actuelle");
        // Removes the snapshots of earlier cases, otherwise the number in the name expected below
        // would depend on the order of the table.
        for (const QString &f : QDir(dossier.path()).entryList({"ondivelkaster (*).db"}))
            QFile::remove(dossier.path() + "/" + f);
        demander(c.requete);

        const TRequeteBaseTraitee t = TraiterRequeteBaseDonnees(ini, bdd);
        EXPECT_EQ(t.resultat, c.resultat);
        EXPECT_EQ(requeteRestante(), c.requeteRestante);
        EXPECT_EQ(TFichierIni(ini).LireChaine("Général", "Langue"), "English"); // the rest of the file stays
        // The file itself is looked for here, because opening creates a missing database and
        // marqueDe would bring it back.
        if (c.requete == "*")
            EXPECT_FALSE(QFile::exists(bdd));
        else
            EXPECT_EQ(marqueDe(bdd), c.marqueApres);
        // The snapshot must hold the data from before the replacement: bdd now reads "importee"
        // while the snapshot still reads "actuelle".
        if (c.instantane) {
            EXPECT_EQ(t.instantane, dossier.path() + "/ondivelkaster (2).db");
            EXPECT_EQ(marqueDe(t.instantane), "actuelle");
        } else {
            EXPECT_TRUE(t.instantane.isEmpty());
        }
        EXPECT_EQ(marqueDe(importee), "importee"); // the source is only read
    }
}

// The occupied names hold plain text, not databases: that a file exists is enough to take its
// number. With 2 and 3 taken, the result is 4.
TEST_F(RequeteBase, SnapshotsTakeTheNextFreeNumber)
{
    ecrireOctets(dossier.path() + "/ondivelkaster (2).db", "occupe");
    ecrireOctets(dossier.path() + "/ondivelkaster (3).db", "occupe");
    EXPECT_EQ(CheminInstantaneLibre(bdd), dossier.path() + "/ondivelkaster (4).db");
}

TEST_F(RequeteBase, ARequestThatCannotBeRemovedIsNotCarriedOut)
{
    // Permission bits do not stop root, so the request could be removed after all and the test
    // would check nothing.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    demander("*");
    // Without write permission on the folder the settings file cannot be saved without its
    // request. The erasure asked for by "*" must then not happen, since a request still in the
    // file would erase the database again the next time it is handled.
    QFile::setPermissions(dossier.path(), QFile::ReadOwner | QFile::ExeOwner);
    const TRequeteBaseTraitee t = TraiterRequeteBaseDonnees(ini, bdd);
    // Given back before the checks: marqueDe has to open the database in this folder, and the
    // temporary folder has to be able to delete its contents.
    QFile::setPermissions(dossier.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(t.resultat, TResultatRequeteBase::Echec);
    EXPECT_EQ(marqueDe(bdd), "actuelle");
}

TEST(CopieBase, CopiesAConsistentDatabaseAndRefusesOtherFiles)
{
    QTemporaryDir dossier;
    const QString source = dossier.path() + "/source.db";
    const QString cible = dossier.path() + "/cible.db";
    creerBase(source, "source");
    ecrireOctets(cible, "pas une base");
    // SQLite takes a file of this name for the rollback journal of the database beside it. Left in
    // place, it could be applied to the fresh copy, so the copy has to remove it.
    ecrireOctets(cible + "-journal", "journal perime");
    ASSERT_TRUE(CopierBaseDonnees(source, cible));
    EXPECT_FALSE(QFile::exists(cible + "-journal"));
    EXPECT_TRUE(EstBaseDonneesProgramme(cible));
    EXPECT_EQ(marqueDe(cible), "source");

    EXPECT_FALSE(CopierBaseDonnees(dossier.path() + "/absente.db", cible));
    // Overwrites the source with bytes that are no database. The destination is still the good
    // copy made above, so its marker shows whether the failed attempt touched it.
    ecrireOctets(source, QByteArray(4096, '\x01'));
    EXPECT_FALSE(CopierBaseDonnees(source, cible));
    EXPECT_EQ(marqueDe(cible), "source"); // a failed copy leaves the destination as it was
    EXPECT_FALSE(EstBaseDonneesProgramme(source));

    // The open connection, copied while it is in use.
    DefinirCheminBDD(cible);
    ASSERT_TRUE(OuvrirBaseDonnees());
    EcrireConfiguration("marque", "ouverte");
    // Takes no source path: it copies what the current connection has open, including the value
    // just written. Once the connection is closed there is nothing to copy, and the same call
    // below must return false.
    EXPECT_TRUE(CopierBaseDonneesOuverte(dossier.path() + "/hebdo.db"));
    FermerBaseDonnees();
    EXPECT_EQ(marqueDe(dossier.path() + "/hebdo.db"), "ouverte");
    EXPECT_FALSE(CopierBaseDonneesOuverte(dossier.path() + "/sans.db"));
}

// Keeps the database open for the whole test and ties the registry to the fields modes and
// messagesAnimateurs. Tests change these fields, save or load through the registry, then look at
// the stored texts or at the fields.
class Enregistrement : public test::FixtureBase
{
protected:
    const QTemporaryDir &dossier = dossierBase();
    TRegistreConfiguration registre;
    TReglagesModes modes;
    bool messagesAnimateurs = true;
    int commits = 0;

    void SetUp() override
    {
        // Stops here if the base fixture failed, because the next statement uses the handle of the
        // connection that it opens.
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        // SQLite calls this hook at each commit on the connection. Returning 0 lets the commit go
        // through; any other value would turn it into a rollback. The counter is reached through
        // the pointer given as the last argument, as a captureless lambda is needed for a C
        // callback.
        sqlite3_commit_hook(
            ConnexionBDD()->handle,
            [](void *n) {
                ++*static_cast<int *>(n);
                return 0;
            },
            &commits);
        // The loading flag is program-wide and one test sets it. It is cleared here and again in
        // TearDown, because a save made while it is set writes no keys.
        DefinirChargementEnCours(false);
        // The keys refer to the fixture's fields and do not hold copies of them, so a test can
        // change modes after this line and still have the new values saved.
        registre.Ajouter(ClesConfigurationTitrage(modes, messagesAnimateurs));
    }
    void TearDown() override
    {
        DefinirChargementEnCours(false);
        FixtureBase::TearDown();
    }
};

TEST_F(Enregistrement, TitlingModesRoundTripInOneCommit)
{
    modes.EmissionPrioritaire = 2;
    modes.Temps = 45;
    modes.TitresNomAlternes = true;
    modes.TitresNomDuree = 120;
    modes.AnnoncePrioritaire = true;
    modes.AnnonceA = false;
    modes.TexteAnnonceA = "Flash spécial";
    modes.TexteAnnonceB = "Alerte";
    int listes = 0;
    registre.AjouterEnregistrementListes([&] { ++listes; });

    // Set to 0 so that any later value proves that the save recorded its time. The commit counter
    // is cleared after this call, so that only commits made by the save are counted.
    DefinirDerniereSauvegardeParametres(0);
    commits = 0;
    ASSERT_TRUE(registre.EnregistrerParametres());
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(listes, 1);
    EXPECT_GT(DerniereSauvegardeParametres(), 0);

    struct Cas
    {
        const char *cle;
        const char *stocke;
    };
    // Shows the stored forms: a true switch is "-1", and the choice of announcement is "1" when
    // AnnonceA is false. The two announcement texts have a key each, whichever of them is chosen.
    const Cas cas[] = {
        {"Emission prioritaire", "2"}, {"Source délai", "45"},        {"Titres & Nom alternés", "-1"},
        {"Titres & Nom durée", "120"}, {"Annonce prioritaire", "-1"}, {"Annonce choix", "1"},
        {"Annonce", "Flash spécial"},  {"Annonce_B", "Alerte"},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(LireConfiguration(c.cle, "(absente)"), QString::fromUtf8(c.stocke)) << c.cle;

    // The expected values are set aside and modes goes back to its defaults, so what is compared
    // below can only have come from the database.
    const TReglagesModes ecrits = modes;
    modes = TReglagesModes{};
    registre.ChargerConfiguration();
    EXPECT_EQ(modes.EmissionPrioritaire, ecrits.EmissionPrioritaire);
    EXPECT_EQ(modes.Temps, ecrits.Temps);
    EXPECT_EQ(modes.TitresNomAlternes, ecrits.TitresNomAlternes);
    EXPECT_EQ(modes.TitresNomDuree, ecrits.TitresNomDuree);
    EXPECT_EQ(modes.AnnoncePrioritaire, ecrits.AnnoncePrioritaire);
    EXPECT_EQ(modes.AnnonceA, ecrits.AnnonceA);
    EXPECT_EQ(modes.TexteAnnonceA, ecrits.TexteAnnonceA);
    EXPECT_EQ(modes.TexteAnnonceB, ecrits.TexteAnnonceB);

    // Without the settings-file option the announcement is not restored.
    messagesAnimateurs = false;
    // The key still holds "-1" in the database. The option is looked at when loading, not when the
    // keys were registered, so changing the field is enough to turn the announcement off.
    registre.ChargerConfiguration();
    EXPECT_FALSE(modes.AnnoncePrioritaire);
}

TEST_F(Enregistrement, StoredValuesAreBroughtIntoRange)
{
    struct Cas
    {
        const char *cle;
        const char *stocke;
        // A pointer to a member lets one table check several fields: modes.*c.champ picks the
        // field that the case names.
        int TReglagesModes::*champ;
        int attendu;
    };
    // Numbers go to the nearest limit, such as 2 to 10, 9000 to 300 and 7 to 2, whereas text that
    // is no number or an empty value gives the default of 30.
    const Cas cas[] = {
        {"Source délai", "2", &TReglagesModes::Temps, 10},
        {"Source délai", "9000", &TReglagesModes::Temps, 300},
        {"Source délai", "vite", &TReglagesModes::Temps, 30},
        {"Titres & Nom durée", "", &TReglagesModes::TitresNomDuree, 30},
        {"Titres & Nom durée", "301", &TReglagesModes::TitresNomDuree, 300},
        {"Emission prioritaire", "7", &TReglagesModes::EmissionPrioritaire, 2},
        {"Emission prioritaire", "-1", &TReglagesModes::EmissionPrioritaire, 0},
    };
    for (const Cas &c : cas) {
        EcrireConfiguration(c.cle, QString::fromUtf8(c.stocke));
        registre.ChargerConfiguration();
        EXPECT_EQ(modes.*c.champ, c.attendu) << c.cle << " = " << c.stocke;
        // Removed so that the next case starts without this key and loads only its own value.
        SupprimerConfiguration(c.cle);
    }

    // The blanks must be trimmed before the text is cut. Cutting first would let the three leading
    // spaces use up places, and the result would be three letters short of kLongueurMaxAnnonce.
    EcrireConfiguration("Annonce", "   " + QString(300, u'é') + "   ");
    registre.ChargerConfiguration();
    EXPECT_EQ(modes.TexteAnnonceA, QString(kLongueurMaxAnnonce, u'é'));
}

TEST_F(Enregistrement, ASaveWhileLoadingWritesNoKeyButSavesTheLists)
{
    int listes = 0;
    registre.AjouterEnregistrementListes([&] { ++listes; });
    // While the configuration is loading, the fields may not hold the stored values yet, so a save
    // must leave the keys alone. It still succeeds and still runs the list callback; the 99 set
    // below must not reach the database.
    DefinirChargementEnCours(true);
    modes.Temps = 99;
    ASSERT_TRUE(registre.EnregistrerParametres());
    EXPECT_EQ(listes, 1);
    EXPECT_EQ(LireConfiguration("Source délai", "(absente)"), "(absente)");
}

// A value typed and not yet taken (a field not left) is taken by its
// pending save, which every save runs before it writes the keys.
TEST_F(Enregistrement, ThePendingSavesRunBeforeTheKeysAreWritten)
{
    int enAttente = 0;
    // The callback itself changes the field, so finding "77" in the database proves the order: had
    // the keys been written first, the earlier value would have been stored.
    registre.AjouterSauvegardeEnAttente([&] {
        ++enAttente;
        modes.Temps = 77;
    });
    ASSERT_TRUE(registre.EnregistrerParametres());
    EXPECT_EQ(enAttente, 1);
    EXPECT_EQ(LireConfiguration("Source délai", "(absente)"), "77");
}

TEST_F(Enregistrement, ADatabaseErrorEndsTheSaveAndKeepsWhatWasWritten)
{
    // Both keys come after the titling keys and have no loading function. The first throws when
    // saved, so the second shows whether the save goes on after an error.
    registre.Ajouter({{"Erreur", {}, [] { throw ErreurBase("disque plein"); }},
                      {"Apres", {}, [] { EcrireConfiguration("Apres", "1"); }}});
    int listes = 0;
    registre.AjouterEnregistrementListes([&] { ++listes; });
    DefinirDerniereSauvegardeParametres(123);
    EXPECT_FALSE(registre.EnregistrerParametres());
    EXPECT_EQ(DerniereSauvegardeParametres(), 123);
    EXPECT_EQ(listes, 0);
    // The titling key written before the error is kept, with its default of 30. This differs from
    // a failed commit, which leaves none of the keys.
    EXPECT_EQ(LireConfiguration("Source délai", "(absente)"), "30");
    EXPECT_EQ(LireConfiguration("Apres", "(absente)"), "(absente)");
}

// A save whose commit fails stores none of its keys and lists and is not the
// last save; the next one writes them all.
TEST_F(Enregistrement, AFailedCommitStoresNothingAndIsNotTheLastSave)
{
    modes.Temps = 45;
    // The list callback writes through the same connection, so its key shows whether the lists
    // belong to the same transaction as the settings and vanish with them.
    registre.AjouterEnregistrementListes([] { EcrireConfiguration("liste", "1"); });
    DefinirDerniereSauvegardeParametres(123);
    {
        // The block limits the life of this object, so the checks and the second save come after
        // it has gone. The count of 0 confirms that the planned failure really took place.
        test::CommitsEnEchec echec;
        EXPECT_FALSE(registre.EnregistrerParametres());
        EXPECT_EQ(echec.restants(), 0);
    }
    EXPECT_EQ(DerniereSauvegardeParametres(), 123);
    EXPECT_EQ(LireConfiguration("Source délai", "(absente)"), "(absente)");
    EXPECT_EQ(LireConfiguration("liste", "(absente)"), "(absente)");

    // The failed save leaves the fields in memory unchanged, so repeating it stores the same 45
    // without anything being set again.
    ASSERT_TRUE(registre.EnregistrerParametres());
    EXPECT_EQ(LireConfiguration("Source délai"), "45");
    EXPECT_EQ(LireConfiguration("liste"), "1");
    EXPECT_GT(DerniereSauvegardeParametres(), 123);
}

TEST_F(Enregistrement, ShellKeysReadTheirDefaultsAndRules)
{
    TReglagesShell shell;
    shell.OptionArchivageRepertoire = dossier.path() + "/archives/";
    registre.Ajouter(ClesConfigurationShell(shell));
    ASSERT_TRUE(registre.EnregistrerParametres());
    EXPECT_EQ(LireConfiguration("Couleur"), "4227327");

    struct Cas
    {
        const char *stocke;
        int attendu;
    };
    // Only 1 and 2 are kept, and anything else reads as 0. An unknown value is not moved to the
    // nearest limit here: 7 gives 0 and not 2.
    for (const Cas &c : {Cas{"1", 1}, Cas{"2", 2}, Cas{"7", 0}, Cas{"0", 0}, Cas{"x", 0}}) {
        EcrireConfiguration("Format icônes", c.stocke);
        registre.ChargerConfiguration();
        EXPECT_EQ(shell.FormatIcones, c.attendu) << c.stocke;
    }

    // A missing archive folder is created, and shown without its final "/".
    EcrireConfiguration("Option archivage répertoire", dossier.path() + "/a/b/c/");
    registre.ChargerConfiguration();
    EXPECT_EQ(shell.OptionArchivageRepertoire, dossier.path() + "/a/b/c");
    // None of the three levels existed, so the parent folders have to be created as well.
    EXPECT_TRUE(QDir(dossier.path() + "/a/b/c").exists());
}

TEST_F(Enregistrement, EncipheredKeysAreStoredEncipheredAndBadValuesReadEmpty)
{
    QString passe = "s3cr3t";
    registre.Ajouter({CleTexteChiffre("FTP Passe", passe)});
    ASSERT_TRUE(registre.EnregistrerParametres());
    const QString stocke = LireConfiguration("FTP Passe");
    EXPECT_NE(stocke, "s3cr3t");
    EXPECT_EQ(DechiffrerChaine(stocke), "s3cr3t");
    // Emptied so that the right value after loading can only come from deciphering the stored
    // text.
    passe.clear();
    registre.ChargerConfiguration();
    EXPECT_EQ(passe, "s3cr3t");
    // The field still holds the good value at this point, so the empty result shows that an
    // unreadable text replaces it instead of leaving the old one or raising an error.
    EcrireConfiguration("FTP Passe", "%%% pas du base64 %%%");
    registre.ChargerConfiguration();
    EXPECT_EQ(passe, "");
}

TEST_F(Enregistrement, WindowPlaceStaysOnTheWorkArea)
{
    const QRect zone(0, 0, 1920, 1040);
    // The size that shows the pages whole.
    const QSize pages(1000, 800);
    const std::optional<int> aucun;
    struct Cas
    {
        std::optional<int> width, height, left, top; // empty: not stored
        int largeurMin;
        QRect attendu;
    };
    // A missing place is centred on the zone: (1920 - 1000) / 2 = 460 and (1040 - 800) / 2 = 120.
    // One side too large drops both, so 1921 x 600 becomes 1000 x 800. A missing side takes that
    // of the pages. A width under the minimum is raised to it, and a negative height becomes 0. A
    // given place is pulled back to at most 1920 - 800 = 1120 and 1040 - 600 = 440 for a window of
    // 800 x 600.
    const Cas cas[] = {
        // First start: the pages' size, centred.
        {aucun, aucun, aucun, aucun, 600, {460, 120, 1000, 800}},
        // A size kept from a larger screen is not kept, whole.
        {5000, 5000, aucun, aucun, 600, {460, 120, 1000, 800}},
        {1921, 600, 10, 20, 600, {10, 20, 1000, 800}},
        {800, 1041, 10, 20, 600, {10, 20, 1000, 800}},
        // A size that fits stays, even smaller than the pages' size.
        {1920, 1040, aucun, aucun, 600, {0, 0, 1920, 1040}},
        {800, aucun, aucun, aucun, 600, {560, 120, 800, 800}},
        {100, -20, aucun, aucun, 600, {660, 520, 600, 0}},
        {800, 600, aucun, aucun, 900, {510, 220, 900, 600}},
        // Wholly or partly off the zone: back whole inside it.
        {800, 600, -3000, -3000, 600, {0, 0, 800, 600}},
        {800, 600, 5000, 5000, 600, {1120, 440, 800, 600}},
        {800, 600, 1500, 700, 600, {1120, 440, 800, 600}},
        {800, 600, -10, 500, 600, {0, 440, 800, 600}},
        {1920, 1040, 10, 20, 600, {0, 0, 1920, 1040}},
        {800, 600, 10, 20, 600, {10, 20, 800, 600}},
    };
    for (const Cas &c : cas) {
        // The table lists the size before the place, but the function takes left and top first,
        // hence the reordering.
        const QRect r = PlacerFenetre({c.left, c.top, c.width, c.height}, zone, pages, c.largeurMin);
        EXPECT_EQ(r, c.attendu) << c.width.value_or(-1) << "x" << c.height.value_or(-1) << " at " << c.left.value_or(-1)
                                << "," << c.top.value_or(-1);
    }
    // Pages larger than the screen: the window fills the area.
    EXPECT_EQ(PlacerFenetre({}, QRect(-100, 30, 1280, 768), {1300, 900}, 600), QRect(-100, 30, 1280, 768));
    // Panels on the top and the left: a place stored under them comes out.
    const QRect panneaux(48, 32, 976, 736);
    // The zone does not start at 0,0, so limits have to be counted from its own corner. In the
    // next check the pages' 1000 x 800 exceeds the 976 x 736 available, and the window takes the
    // whole zone.
    EXPECT_EQ(PlacerFenetre({0, 0, 800, 600}, panneaux, pages, 600), QRect(48, 32, 800, 600));
    EXPECT_EQ(PlacerFenetre({}, panneaux, pages, 600), QRect(48, 32, 976, 736));
}

TEST_F(Enregistrement, WindowKeysAreReadAsStoredAndAMaximisedWindowKeepsItsNormalSize)
{
    TGeometrieFenetre g;
    bool normale = true;
    // A registry of its own, so that loading and saving here concern the window keys alone.
    TRegistreConfiguration fenetre;
    // The function is asked again at each save, so changing normale later is enough to act as a
    // maximised window.
    fenetre.Ajouter(ClesConfigurationFenetre(g, [&] { return normale; }));

    // Nothing known: nothing read, nothing written.
    fenetre.ChargerConfiguration();
    EXPECT_FALSE(g.Width || g.Height || g.Left || g.Top);
    // Saving empty fields must not create keys, or the next start would take them for a stored
    // place and size.
    ASSERT_TRUE(fenetre.EnregistrerParametres());
    EXPECT_EQ(LireConfiguration("Width", "absent"), "absent");
    EXPECT_EQ(LireConfiguration("Left", "absent"), "absent");

    EcrireConfiguration("Width", "5000");
    EcrireConfiguration("Height", "pas un nombre");
    EcrireConfiguration("Left", "-3000");
    fenetre.ChargerConfiguration();
    // Loading keeps 5000 and -3000 as they are, because the work area is known only where the
    // window is placed. A text that is no number counts as not stored, like the missing Top.
    EXPECT_EQ(g.Width, 5000) << "limited where the window is placed";
    EXPECT_EQ(g.Height, std::nullopt);
    EXPECT_EQ(g.Left, -3000);
    EXPECT_EQ(g.Top, std::nullopt);

    // A maximised window keeps its last normal size but saves its place.
    g = {10, 20, 800, 600};
    ASSERT_TRUE(fenetre.EnregistrerParametres());
    normale = false;
    // Only Left and Top may be written now. The 800 x 600 read below is what the previous save
    // left in the database, not the 1920 x 1040 held in g.
    g = {0, 0, 1920, 1040};
    ASSERT_TRUE(fenetre.EnregistrerParametres());
    EXPECT_EQ(LireConfiguration("Width"), "800");
    EXPECT_EQ(LireConfiguration("Height"), "600");
    EXPECT_EQ(LireConfiguration("Left"), "0");
    EXPECT_EQ(LireConfiguration("Top"), "0");
}
