// The installation's own traces in a private home: the uninstall entry, the
// shortcut names beside another installation's, the "/U" questions and the
// copy they record, and the clean-up that removes what is ours and nothing
// else.
#include "foundation/platform/association.h"
#include "foundation/platform/desktop_entry.h"
#include "foundation/platform/folders.h"
#include "foundation/platform/program.h"
#include "foundation/platform/registry.h"
#include "foundation/platform/shortcuts.h"
#include "shell/data_folder.h"
#include "shell/installation.h"
#include "support/environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "version.h"

using namespace ondi;

namespace {

const QString kAutreProgramme = QStringLiteral("/opt/autre installation/ondivelkaster");

// A small database of this program: its `configuration` table with one row.
void creerBase(const QString &chemin, const QString &valeur)
{
    // sqlite3_open creates a missing file but not the folders above it.
    QDir().mkpath(QFileInfo(chemin).path());
    sqlite3 *base = nullptr;
    // A failed assertion here leaves this helper only; the calling test runs on and fails at its
    // own checks.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(chemin).constData(), &base), SQLITE_OK);
    // The value goes between SQL quotes as it is, so it must hold no apostrophe. CREATE TABLE
    // fails on a file that already has the table, which is why callers remove an earlier database
    // first.
    const QByteArray sql = "CREATE TABLE configuration (nom TEXT, valeur TEXT);"
                           "INSERT INTO configuration VALUES ('cle', '"
        + valeur.toUtf8() + "');";
    // EXPECT rather than ASSERT, so that a failing statement still reaches the close below.
    EXPECT_EQ(sqlite3_exec(base, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(base);
}

// Gives the stored text, or a null string when the file, the table or the row is missing. Opening
// read-only keeps a missing copy missing, where a plain open would create an empty file and hide
// its absence.
QString lireBase(const QString &chemin)
{
    sqlite3 *base = nullptr;
    QString valeur;
    if (sqlite3_open_v2(QFile::encodeName(chemin).constData(), &base, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *requete = nullptr;
        // The column text belongs to the statement and dies with it, so it is converted to a
        // QString before the finalize.
        if (sqlite3_prepare_v2(base, "SELECT valeur FROM configuration", -1, &requete, nullptr) == SQLITE_OK
            && sqlite3_step(requete) == SQLITE_ROW)
            valeur = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(requete, 0)));
        sqlite3_finalize(requete);
    }
    // Outside the test on purpose: SQLite can hand back a handle even when opening fails, and
    // closing a null one does nothing.
    sqlite3_close(base);
    return valeur;
}

QString dossierProgramme()
{
    return DossierExecutable();
}

} // namespace

// Holds one uninstall object wired to scripted dialogs. A test fills `reponses` in the order the
// questions will come and sets `choix`, then reads `questions`, `dialogue` and `fins` to see what
// was asked and whether the end was reached.
class Installation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The same computation as the program's own, from the application data folder and the
        // program's folder, so the files planted by the tests lie where the uninstall looks.
        dossierDonnees = CalculerDossierDonnees(DossierSpecial(Dossier::DonneesApplication), dossierProgramme());
        ASSERT_TRUE(QDir().mkpath(dossierDonnees));
        desinstallation.Dossier = dossierDonnees;
        desinstallation.Terminer = [this] { ++fins; };
        // Confirmer and Demander draw from the same queue, so `reponses` lists the answers in
        // asking order whichever callback is used. Each question adds two strings, title then
        // text. With the queue empty the answer is no, so an unexpected question cannot push an
        // uninstall forward.
        desinstallation.Confirmer = [this](const QString &titre, const QString &texte) {
            questions << titre << texte;
            return reponses.isEmpty() ? false : reponses.takeFirst() == TDesinstallation::Reponse::Oui;
        };
        // This one keeps three outcomes apart, since no and cancel lead to different results; an
        // empty queue counts as cancel.
        desinstallation.Demander = [this](const QString &titre, const QString &texte) {
            questions << titre << texte;
            return reponses.isEmpty() ? TDesinstallation::Reponse::Annuler : reponses.takeFirst();
        };
        // An empty `choix` plays the part of a cancelled file dialog.
        desinstallation.ChoisirFichier = [this](const QString &titre, const QString &dossier, const QString &filtre) {
            dialogue << titre << dossier << filtre;
            return choix;
        };
    }

    QString base() const { return desinstallation.BaseDonnees(); }
    // Derived from the program's folder, not from the executable's path, like the last part of the
    // data folder's name.
    QString cle() const { return CleDesinstallation(NomSommeInstallation(dossierProgramme())); }

    // Declared first, so the private home is set up before the other members are built and
    // outlives them.
    test::DomicileTemporaire domicile;
    QString dossierDonnees;
    TDesinstallation desinstallation;
    QList<TDesinstallation::Reponse> reponses;
    QStringList questions;
    QStringList dialogue;
    QString choix;
    // Number of calls to Terminer, the callback that closes a completed uninstall.
    int fins = 0;
};

TEST_F(Installation, TheEntryHoldsTheInstallationsValuesUnderTheDataFoldersName)
{
    ASSERT_TRUE(EcrireEntreeDesinstallation(CheminExecutable()));
    // The data folder and the entry share the checksum name.
    EXPECT_TRUE(dossierDonnees.endsWith(u'/' + NomSommeInstallation(dossierProgramme()) + u'/'))
        << dossierDonnees.toStdString();
    EXPECT_TRUE(cle().startsWith(QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ODK_")));
    const QString version = VersionProgramme(4);
    // The path in UninstallString is quoted so that a folder with spaces stays one argument, with
    // "/U" following as the second.
    const QList<std::pair<const char *, QString>> attendues = {
        {"InstallLocation", dossierProgramme()},
        {"DisplayName", QStringLiteral("Ondivelkaster ") + version},
        {"DisplayVersion", version},
        {"DisplayIcon", CheminExecutable()},
        {"HelpLink", QStringLiteral(ONDI_ADRESSE_EDITEUR)},
        {"Publisher", QStringLiteral("BRUNDA-KEL")},
        {"UninstallString", u'"' + CheminExecutable() + QStringLiteral("\" /U")},
    };
    for (const auto &[nom, valeur] : attendues)
        EXPECT_EQ(LireValeurRegistre(RacineRegistre::LocalMachine, cle(), QLatin1String(nom))
                      .value_or(QStringLiteral("<none>")),
                  valeur)
            << nom;
}

TEST_F(Installation, TheShortcutNameStepsAsideForAnotherInstallation)
{
    const QString dossier = DossierSpecial(Dossier::Demarrage);
    const QString moi = CheminExecutable();
    const QString simple = dossier + QStringLiteral("Ondivelkaster.desktop");
    const QString deux = dossier + QStringLiteral("Ondivelkaster (2).desktop");
    const QString trois = dossier + QStringLiteral("Ondivelkaster (3).desktop");

    EXPECT_EQ(CheminRaccourci(moi, dossier, QStringLiteral("Ondivelkaster")), simple);
    ASSERT_TRUE(CreerRaccourci(kAutreProgramme, simple, QStringLiteral("autre")));
    EXPECT_EQ(CheminRaccourci(moi, dossier, QStringLiteral("Ondivelkaster")), deux);

    // Ours, made at the name given, is found again; switching it off
    // deletes that one only.
    ASSERT_TRUE(CreerRaccourci(moi, deux, QStringLiteral("moi"), QStringLiteral("/P")));
    // The shortcut carries the argument "/P" and is still recognised: ownership goes by the
    // program, not by its arguments.
    EXPECT_EQ(CheminRaccourci(moi, dossier, QStringLiteral("Ondivelkaster")), deux);
    // An outside check of the entry's syntax, skipped on machines without the tool.
    const QString outil = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (!outil.isEmpty()) {
        EXPECT_EQ(QProcess::execute(outil, {deux}), 0);
    }
    QFile::remove(CheminRaccourci(moi, dossier, QStringLiteral("Ondivelkaster")));
    EXPECT_TRUE(QFile::exists(simple));
    EXPECT_FALSE(QFile::exists(deux));

    // Two names taken by others: the third; ours further on is still found.
    ASSERT_TRUE(CreerRaccourci(kAutreProgramme + QStringLiteral("2"), deux, QStringLiteral("autre")));
    EXPECT_EQ(CheminRaccourci(moi, dossier, QStringLiteral("Ondivelkaster")), trois);
    // Names 1 and 2 belong to others, 3 to 6 are free and 7 is ours. The search must not settle
    // for the first free name, or the installation would end up with a second shortcut beside its
    // own.
    ASSERT_TRUE(CreerRaccourci(moi, dossier + QStringLiteral("Ondivelkaster (7).desktop"), QStringLiteral("moi")));
    EXPECT_EQ(CheminRaccourci(moi, dossier, QStringLiteral("Ondivelkaster")),
              dossier + QStringLiteral("Ondivelkaster (7).desktop"));

    // A hostile program path survives the entry.
    const QString hostile = QStringLiteral("/tmp/a b/%x$y/odk");
    // Space, "%" and "$" all have a special meaning in the command line of a desktop entry. Unless
    // what is escaped on writing is undone on reading, the program would not recognise its own
    // shortcut and a different name would come back.
    ASSERT_TRUE(CreerRaccourci(hostile, dossier + QStringLiteral("Hostile.desktop"), QStringLiteral("h")));
    EXPECT_EQ(CheminRaccourci(hostile, dossier, QStringLiteral("Hostile")),
              dossier + QStringLiteral("Hostile.desktop"));
}

TEST_F(Installation, TheAnswersDecideWhetherTheUninstallGoesOnAndWhatItCopies)
{
    using R = TDesinstallation::Reponse;
    creerBase(base(), QStringLiteral("copiée"));
    const QString bureau = DossierSpecial(Dossier::Bureau);
    // The copy is written into this folder, and a missing target folder makes the copy fail.
    ASSERT_TRUE(QDir().mkpath(bureau));
    // `suite` is the expected return value, `questions` the number of questions asked, `dialogue`
    // whether the file dialog opened, and `copie` the target remembered afterwards, empty when no
    // copy is to be made.
    struct Cas
    {
        const char *nom;
        QList<R> reponses;
        QString choix;
        bool suite;
        int questions;
        bool dialogue;
        QString copie;
    };
    // No to the first question ends at once. For the second, cancel stops the uninstall while no
    // goes on without a copy. Cancelling the file dialog also stops it, and so does choosing the
    // database itself, even when the path differs only in letter case: the upper-cased path keeps
    // "/tmp" in lower case and must still be refused.
    const Cas cas[] = {
        {"No", {R::Non}, {}, false, 1, false, {}},
        {"Yes then Cancel", {R::Oui, R::Annuler}, {}, false, 2, false, {}},
        {"Yes then No", {R::Oui, R::Non}, {}, true, 2, false, {}},
        {"dialog cancelled", {R::Oui, R::Oui}, {}, false, 2, true, {}},
        {"the database itself",
         {R::Oui, R::Oui},
         base().toUpper().replace(QStringLiteral("/TMP"), QStringLiteral("/tmp")),
         false,
         2,
         true,
         {}},
        {"the database itself, exactly", {R::Oui, R::Oui}, base(), false, 2, true, {}},
        {"a file on the desktop",
         {R::Oui, R::Oui},
         bureau + QStringLiteral("copie.db"),
         true,
         2,
         true,
         bureau + QStringLiteral("copie.db")},
    };
    // The same uninstall object serves all the cases; the answers and recordings are reset each
    // round.
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        reponses = c.reponses;
        choix = c.choix;
        questions.clear();
        dialogue.clear();
        EXPECT_EQ(desinstallation.ConfirmerDesinstallation(), c.suite);
        // Two strings per question, so two questions give 4. It is an ASSERT because the lines
        // below index into the list.
        ASSERT_EQ(questions.size(), 2 * c.questions);
        EXPECT_EQ(questions.at(0), QStringLiteral("Ondivelkaster ") + VersionProgramme(4));
        EXPECT_EQ(questions.at(1),
                  QStringLiteral("Souhaitez-vous réellement désinstaller Ondivelkaster %1 ?\n\n"
                                 "Répertoire : %2")
                      .arg(VersionProgramme(4), dossierProgramme()));
        // Index 2 is the second question's title and index 3 its text.
        if (c.questions > 1) {
            EXPECT_EQ(questions.at(3),
                      QStringLiteral("\nSouhaitez-vous faire une sauvegarde préalable des données actuelles ?"));
        }
        EXPECT_EQ(!dialogue.isEmpty(), c.dialogue);
        if (c.dialogue) {
            EXPECT_EQ(dialogue.at(0), QStringLiteral("Sélection d'une base de données"));
            EXPECT_EQ(dialogue.at(1), bureau);
            EXPECT_TRUE(dialogue.at(2).startsWith(QStringLiteral("Base de données (*.db);;Tous les fichiers")));
        }
        EXPECT_EQ(desinstallation.CibleCopie(), c.copie);
        // NettoyerInstallation is not called in this test, so the file can only come from the
        // confirmation itself.
        if (!c.copie.isEmpty()) {
            EXPECT_EQ(lireBase(c.copie), QStringLiteral("copiée")) << "made at once";
        }
    }
    // Agreeing to the uninstall does not end it: Terminer is left to the clean-up.
    EXPECT_EQ(fins, 0);
}

TEST_F(Installation, TheQuestionsSpeakTheChosenLanguage)
{
    // The bytes E9 are "é" in Windows-1252, the encoding of the program's text files, so the
    // literal does not depend on how this source is encoded.
    test::EcrireFichier(dossierDonnees + NomExecutable() + QStringLiteral(".ini"),
                        "[G\xE9n\xE9ral]\r\nLangue=English\r\n");
    // The section name must equal the value of Langue above. The "%" of the text gives way to the
    // program's name and version, as the expected question shows.
    test::EcrireFichier(dossierDonnees + NomExecutable() + QStringLiteral(".lng"),
                        "[English]\r\nSTRING117=Really uninstall % ?\r\n");
    reponses = {TDesinstallation::Reponse::Non};
    EXPECT_FALSE(desinstallation.ConfirmerDesinstallation());
    ASSERT_EQ(questions.size(), 2);
    // A text the language lacks stays French.
    EXPECT_EQ(questions.at(1),
              QStringLiteral("Really uninstall Ondivelkaster %1 ?\n\nRépertoire : %2")
                  .arg(VersionProgramme(4), dossierProgramme()));
}

// The copy is made when chosen, while a running instance still runs, and
// again once it has ended. Either failing is told with its reason and stops
// the uninstall before anything is deleted; the copy made first stays.
TEST_F(Installation, AFailedCopyIsToldAndEndsTheUninstallBeforeAnythingIsDeleted)
{
    // With `auChoix` the confirmation itself returns false; otherwise it succeeds and the failure
    // comes from NettoyerInstallation.
    struct Cas
    {
        const char *nom;
        QString cible;
        bool auChoix; // fails at the choice, else when made again
        const char *raison;
    };
    const QString copies = domicile.temporaire() + QStringLiteral("/copies");
    const Cas cas[] = {
        {"a folder that does not exist", domicile.temporaire() + QStringLiteral("/absent/copie.db"), true,
         "No such file or directory"},
        {"the copy made again cannot be written", copies + QStringLiteral("/copie.db"), false, "Is a directory"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // The database of the previous round is still there, since a failed copy deletes nothing,
        // and creerBase needs a fresh file.
        QFile::remove(base());
        creerBase(base(), QStringLiteral("au moment du choix"));
        ASSERT_TRUE(EcrireEntreeDesinstallation(CheminExecutable()));
        ASSERT_TRUE(QDir().mkpath(copies));
        QStringList boites;
        // The callback refers to this round's `boites`, so it has to be set again in each round
        // before anything can report.
        desinstallation.Signaler = [&boites](const QString &titre, const QString &texte) { boites << titre << texte; };
        reponses = {TDesinstallation::Reponse::Oui, TDesinstallation::Reponse::Oui};
        choix = c.cible;

        EXPECT_EQ(desinstallation.ConfirmerDesinstallation(), !c.auChoix);
        if (!c.auChoix) {
            EXPECT_TRUE(boites.isEmpty());
            EXPECT_EQ(lireBase(c.cible), QStringLiteral("au moment du choix"));
            // What the instance wrote before it ended cannot reach the copy.
            QFile::remove(base());
            // A different text from the first, so that reading the copy tells which of the two
            // databases it came from.
            creerBase(base(), QStringLiteral("au moment de la fermeture"));
            // A folder standing at the target's name plus ".copie" blocks the second copy, hence
            // the reason "Is a directory", while the target file itself is left as it was.
            ASSERT_TRUE(QDir().mkpath(c.cible + QStringLiteral(".copie")));
            EXPECT_FALSE(desinstallation.NettoyerInstallation());
            EXPECT_EQ(lireBase(c.cible), QStringLiteral("au moment du choix")) << "the first copy stays";
        }
        // Exactly one message, as title and text.
        ASSERT_EQ(boites.size(), 2);
        EXPECT_EQ(boites[0], QStringLiteral("Ondivelkaster ") + VersionProgramme(4));
        EXPECT_TRUE(
            boites[1].startsWith(QStringLiteral("La copie de la base de données vers %1 a échoué :\n").arg(c.cible)))
            << boites[1].toStdString();
        EXPECT_TRUE(boites[1].contains(QLatin1String(c.raison))) << boites[1].toStdString();
        EXPECT_TRUE(boites[1].endsWith(QStringLiteral("\n\nRien n'a été désinstallé."))) << boites[1].toStdString();
        // The end was not reached, and the database and the registry entry are both still there:
        // the failure came before any deletion.
        EXPECT_EQ(fins, 0);
        EXPECT_TRUE(QFile::exists(base()));
        EXPECT_TRUE(CleRegistreExiste(RacineRegistre::LocalMachine, cle()));
    }
}

TEST_F(Installation, TheCleanUpRemovesEveryTraceOfOursAndNothingElse)
{
    // Each round plants everything afresh, because the first one ends with the data folder gone.
    for (const bool associationTierce : {false, true}) {
        SCOPED_TRACE(associationTierce ? "another program owns .odk" : ".odk is ours");
        ASSERT_TRUE(QDir().mkpath(dossierDonnees));
        creerBase(base(), QStringLiteral("au moment du choix"));
        for (const char *extension : {".ini", ".lng", ".txt"})
            test::EcrireFichier(dossierDonnees + NomExecutable() + QLatin1String(extension), "x");
        // A subfolder with a file in it, so the removal has to go below the top level.
        ASSERT_TRUE(QDir().mkpath(dossierDonnees + QStringLiteral("Logs")));
        test::EcrireFichier(dossierDonnees + QStringLiteral("Logs/journal.log"), "x");
        ASSERT_TRUE(EcrireEntreeDesinstallation(CheminExecutable()));

        const QString demarrage = DossierSpecial(Dossier::Demarrage);
        const QString etranger = demarrage + QStringLiteral("Ondivelkaster.desktop");
        // Takes the plain name in the start-up folder before ours is made, which pushes ours to
        // "(2)" there.
        ASSERT_TRUE(CreerRaccourci(kAutreProgramme, etranger, QStringLiteral("autre")));
        QStringList miens;
        for (const Dossier dossier : {Dossier::Demarrage, Dossier::Programmes, Dossier::Bureau}) {
            const QString chemin = CheminRaccourci(CheminExecutable(), DossierSpecial(dossier),
                                                   QStringLiteral("Ondivelkaster"));
            ASSERT_TRUE(CreerRaccourci(CheminExecutable(), chemin, QStringLiteral("moi")));
            miens << chemin;
        }
        EXPECT_TRUE(miens.at(0).endsWith(QStringLiteral("Ondivelkaster (2).desktop")));

        // The states seen here are -1 when nothing is associated and 0 when another program is.
        // Ours is registered only if nothing is yet.
        if (associationTierce) {
            ASSERT_TRUE(AssocierExtension(QStringLiteral(".odk"), QStringLiteral("/bin/true")));
        } else if (EtatAssociationExtension(QStringLiteral(".odk")) == -1) {
            ASSERT_TRUE(AssocierExtension(QStringLiteral(".odk"), CheminExecutable(), QStringLiteral("Ondivelkaster")));
        }
        const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
        // Asks the desktop's own tool which entry opens the type, independently of the code that
        // registered it. Skipped where the tool is missing.
        if (!associationTierce && !xdgMime.isEmpty()) {
            QProcess requete;
            requete.start(
                xdgMime,
                {QStringLiteral("query"), QStringLiteral("default"), TypeMimeExtension(QStringLiteral(".odk"))});
            ASSERT_TRUE(requete.waitForFinished(30000));
            EXPECT_EQ(requete.readAllStandardOutput().trimmed(), EntreeAssociation(QStringLiteral(".odk")).toUtf8());
        }

        reponses = {TDesinstallation::Reponse::Oui, TDesinstallation::Reponse::Oui};
        choix = DossierSpecial(Dossier::Bureau) + QStringLiteral("copie.db");
        // The first round's copy survives on the desktop; without this, a leftover could pass for
        // a new copy.
        QFile::remove(choix);
        ASSERT_TRUE(desinstallation.ConfirmerDesinstallation());
        // The running instance writes its last rows as it ends: the copy is
        // made again after it.
        QFile::remove(base());
        creerBase(base(), QStringLiteral("au moment de la fermeture"));
        // `fins` keeps counting over both rounds, 0 to 1 and then 1 to 2, so the check is on the
        // difference.
        const int finsAvant = fins;
        EXPECT_TRUE(desinstallation.NettoyerInstallation());
        EXPECT_EQ(fins, finsAvant + 1);

        // The closing text proves that the second copy replaced the one made at the choice, and
        // that the copy outlives the clean-up.
        EXPECT_EQ(lireBase(choix), QStringLiteral("au moment de la fermeture"));
        EXPECT_FALSE(QFileInfo::exists(dossierDonnees));
        // The parent folder must be gone too. The path ends in a slash, and without cleanPath
        // `path()` would only strip that slash: "/x/a/" would give "/x/a", the folder already
        // checked, instead of "/x".
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(QDir::cleanPath(dossierDonnees)).path()));
        EXPECT_FALSE(CleRegistreExiste(RacineRegistre::LocalMachine, cle()));
        for (const QString &chemin : std::as_const(miens))
            EXPECT_FALSE(QFile::exists(chemin)) << chemin.toStdString();
        // The other installation's shortcut is still there and still points to its own program.
        EXPECT_EQ(LireRaccourci(etranger, 1), kAutreProgramme);
        // An association held by another program stays in place (0), while ours is gone (-1).
        EXPECT_EQ(EtatAssociationExtension(QStringLiteral(".odk")), associationTierce ? 0 : -1);
        if (associationTierce)
            DissocierExtension(QStringLiteral(".odk"));
        // The clean-up rightly left this shortcut alone, so the test takes it away itself before
        // the next round.
        QFile::remove(etranger);
    }
}
