// The start-up sequence on its own: steps in the order of their numbers, the
// guarded range, a halt; the files an older installation left beside the
// executable; the built-in language written into the language file.
#include "foundation/ini_file.h"
#include "foundation/texts.h"
#include "shell/finalization.h"
#include "shell/startup.h"
#include "support/environment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace ondi;

TEST(RegistreDemarrage, StepsRunByNumberThenByRegistrationAndMayAddLaterOnes)
{
    TRegistreDemarrage registre;
    QStringList ordre;
    const auto etape = [&](const QString &nom) { return [&ordre, nom] { ordre << nom; }; };
    registre.Ajouter(35, "35", etape("35"));
    registre.Ajouter(4, "4", etape("4"));
    registre.Ajouter(31, "31a", etape("31a"));
    registre.Ajouter(28, "28", [&] {
        ordre << "28";
        // A step may bring the steps of what it built.
        registre.Ajouter(45, "45", etape("45"));
        registre.Ajouter(31, "31b", etape("31b"));
    });
    registre.Ajouter(48, "48", etape("48"));

    EXPECT_TRUE(registre.Executer(34));
    EXPECT_EQ(ordre.join(' '), "4 28 31a 31b");
    // The rest of the sequence, once what runs between has been built; a
    // step registered meanwhile with a number already passed still runs.
    registre.Ajouter(34, "34", etape("34"));
    registre.Ajouter(46, "46", etape("46"));
    EXPECT_TRUE(registre.Executer());
    EXPECT_EQ(ordre.join(' '), "4 28 31a 31b 34 35 45 46 48");
    // Each step runs once.
    EXPECT_TRUE(registre.Executer());
    EXPECT_EQ(ordre.size(), 9);
}

TEST(RegistreDemarrage, GuardedStepsFailAloneWhileOtherFailuresEndTheStart)
{
    struct Cas
    {
        const char *quoi;
        int numeroEchec;
        bool interrompre; // the failing step halts instead of throwing
        bool propage;
        bool termine;
        QString executees;
        QStringList echecs;
    };
    const Cas cas[] = {
        {"a reading fails", 31, false, false, true, "22 27 29 31 34 37 48", {"échec"}},
        {"first guarded step", 29, false, false, true, "22 27 29 31 34 37 48", {"échec"}},
        {"last guarded step", 43, false, false, true, "22 27 29 31 34 37 43 48", {"échec"}},
        // Before the guarded range, an error ends the start (the language file).
        {"language file", 22, false, true, false, "22", {}},
        // After it too: nothing runs behind a failed end of the start.
        {"after the range", 44, false, true, false, "22 27 29 31 34 37 44", {}},
        // The database does not open: the start halts.
        {"database", 27, true, false, false, "22 27", {}},
    };
    for (const Cas &c : cas) {
        TRegistreDemarrage registre;
        QStringList executees;
        for (int numero : {22, 27, 29, 31, 34, 37, 43, 44, 48}) {
            if (numero != c.numeroEchec && (numero == 43 || numero == 44))
                continue;
            const bool echec = numero == c.numeroEchec;
            registre.Ajouter(numero, echec ? "échec" : QString::number(numero), [&, numero, echec] {
                executees << QString::number(numero);
                if (!echec)
                    return;
                if (c.interrompre)
                    registre.Interrompre();
                else
                    throw std::runtime_error("échec");
            });
        }
        bool termine = false;
        bool propage = false;
        try {
            termine = registre.Executer();
        } catch (const std::runtime_error &) {
            propage = true;
        }
        EXPECT_EQ(propage, c.propage) << c.quoi;
        EXPECT_EQ(termine, c.termine) << c.quoi;
        EXPECT_EQ(executees.join(' '), c.executees) << c.quoi;
        EXPECT_EQ(registre.EtapesEchouees(), c.echecs) << c.quoi;
        EXPECT_EQ(registre.Interrompu(), c.interrompre) << c.quoi;
    }
}

// --- The files of the program folder -------------------------------------------------------

TEST(DeplacerVersDossierDonnees, CopiesOnlyWhatTheDataFolderLacksAndDeletesOnlyACopiedFile)
{
    struct Cas
    {
        const char *quoi;
        const char *programme; // the program folder's file, nullptr: none
        const char *donnees;   // the data folder's file, nullptr: none
        bool dossierDonnees;   // the data folder exists
        bool deplace;
        const char *resteProgramme;
        const char *resteDonnees;
    };
    const Cas cas[] = {
        {"only beside the program", "ancienne", nullptr, true, true, nullptr, "ancienne"},
        {"in both", "ancienne", "actuelle", true, false, "ancienne", "actuelle"},
        {"only in the data folder", nullptr, "actuelle", true, false, nullptr, "actuelle"},
        {"the copy fails", "ancienne", nullptr, false, false, "ancienne", nullptr},
    };
    for (const Cas &c : cas) {
        QTemporaryDir racine;
        const QString programme = racine.path() + "/bin/";
        const QString donnees = racine.path() + "/donnees/";
        ASSERT_TRUE(QDir().mkpath(programme));
        if (c.dossierDonnees) {
            ASSERT_TRUE(QDir().mkpath(donnees));
        }
        const QString nom = "ondivelkaster (2).db";
        if (c.programme) {
            test::EcrireFichier(programme + nom, c.programme);
            // An installation's files may be read-only.
            QFile::setPermissions(programme + nom, QFileDevice::ReadOwner);
        }
        if (c.donnees)
            test::EcrireFichier(donnees + nom, c.donnees);

        EXPECT_EQ(DeplacerVersDossierDonnees(programme + nom, donnees), c.deplace) << c.quoi;
        EXPECT_EQ(QFile::exists(programme + nom), c.resteProgramme != nullptr) << c.quoi;
        if (c.resteProgramme) {
            EXPECT_EQ(test::LireFichier(programme + nom), QByteArray(c.resteProgramme)) << c.quoi;
        }
        EXPECT_EQ(QFile::exists(donnees + nom), c.resteDonnees != nullptr) << c.quoi;
        if (c.resteDonnees) {
            EXPECT_EQ(test::LireFichier(donnees + nom), QByteArray(c.resteDonnees)) << c.quoi;
            EXPECT_EQ(test::ModeFichier(donnees + nom) & 0200u, 0200u) << c.quoi << ": left read-only";
        }
    }
}

// --- The language file ----------------------------------------------------------------------

TEST(FichierLangue, TheBuiltInSectionIsAddedOnceAndTheSectionsAreListedSorted)
{
    QTemporaryDir dossier;
    const QString chemin = dossier.path() + "/ondivelkaster.lng";
    // A language file from the resource: other languages, no French.
    test::EcrireFichier(chemin, "[Español]\r\nSTRING1=Lunes\r\n[English]\r\nSTRING1=Monday\r\n");

    EXPECT_EQ(PreparerFichierLangue(chemin), (QStringList{"English", "Español", "Français"}));
    {
        const TFichierIni ini(chemin);
        EXPECT_EQ(ini.LireChaine("English", "STRING1"), QString("Monday")) << "the other sections are kept";
        const QString fr = QStringLiteral("Français");
        EXPECT_EQ(ini.LireChaine(fr, "DATE1"), QString("DD/MM/YYYY"));
        EXPECT_EQ(ini.LireChaine(fr, "DATE2"), QString("dddd DD mmmm YYYY"));
        EXPECT_EQ(ini.LireChaine(fr, "STRING1"), QString("Lundi"));
        EXPECT_EQ(ini.LireChaine(fr, "STRING151"), QString("Impossible d'accéder à la base de données de %."));
        // Every number is written, those without a built-in text too, as the section the file describes.
        EXPECT_TRUE(ini.CleExiste(fr, "STRING647"));
        // This build's own texts beyond them are written too, so a translator sees them; only those.
        EXPECT_EQ(ini.LireChaine(fr, "STRING648"), TexteFrancais(648));
        EXPECT_FALSE(ini.CleExiste(fr, "STRING1099"));
        EXPECT_TRUE(ini.CleExiste(fr, "GENRE41"));
        EXPECT_FALSE(ini.CleExiste(fr, "GENRE42"));
        EXPECT_TRUE(ini.CleExiste(fr, "SUPPORT7"));
        EXPECT_FALSE(ini.CleExiste(fr, "SUPPORT8"));
    }

    // A French section already there (perhaps edited) is left alone.
    {
        TFichierIni ini(chemin);
        ini.EcrireChaine("Français", "STRING1", "Lun.");
        ASSERT_TRUE(ini.Enregistrer());
    }
    EXPECT_EQ(PreparerFichierLangue(chemin).size(), 3);
    EXPECT_EQ(TFichierIni(chemin).LireChaine("Français", "STRING1"), QString("Lun."));
}

TEST(FichierLangue, AFileThatCannotBeWrittenEndsTheStartWithItsPath)
{
    QTemporaryDir dossier;
    // A folder in the file's place cannot be read or written, even by root.
    const QString chemin = dossier.path() + "/ondivelkaster.lng";
    ASSERT_TRUE(QDir().mkpath(chemin));
    try {
        PreparerFichierLangue(chemin);
        FAIL() << "no EAdminRights";
    } catch (const EAdminRights &e) {
        EXPECT_EQ(e.chemin(), chemin);
    }
}
