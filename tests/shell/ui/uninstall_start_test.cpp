// The "/U" start as the program's entry assembles it: its questions, its
// chooser and its error box come through the dialog seam.
#include "foundation/platform/program.h"
#include "shell/data_folder.h"
#include "shell/ui/entry.h"
#include "support/dialog_capture.h"
#include "support/environment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "version.h"

using namespace ondi;

// Nothing may be deleted once the copy failed: the uninstall stops at the
// choice, before the running program is asked to close.
TEST(DemarrageDesinstallation, ACopyThatFailsIsToldWithItsReasonAndStopsTheUninstall)
{
    test::DomicileTemporaire domicile;
    InitialiserDossierDonnees();
    const QString base = DossierDonnees() + NomExecutable() + QStringLiteral(".db");
    ASSERT_TRUE(QDir().mkpath(DossierDonnees()));
    sqlite3 *handle = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(base).constData(), &handle), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(handle, "CREATE TABLE configuration (Cle TEXT, Valeur TEXT)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(handle);

    // Yes to uninstalling, Yes to a copy first, into a folder that is not there.
    test::DialoguesCaptures dialogues;
    dialogues.RepondreToujours(QMessageBox::Yes);
    const QString cible = domicile.racine() + QStringLiteral("/absent/copie.db");
    dialogues.ChoisirToujours(cible);
    EXPECT_FALSE(shell::Desinstallation().confirmer());

    ASSERT_EQ(dialogues.choix.size(), 1);
    EXPECT_EQ(dialogues.choix[0].choix.suffixe, QStringLiteral("db")) << "a name typed bare becomes a .db";
    EXPECT_TRUE(dialogues.choix[0].choix.suffixeImpose) << "a dated name becomes a .db too";
    ASSERT_EQ(dialogues.boites.size(), 3) << dialogues.Textes().join(u'\n').toStdString();
    const TBoite &erreur = dialogues.boites[2].boite;
    EXPECT_EQ(erreur.icone, QMessageBox::Critical);
    EXPECT_EQ(erreur.titre, QStringLiteral("Ondivelkaster ") + VersionProgramme(4));
    EXPECT_EQ(erreur.boutons, QMessageBox::Ok);
    EXPECT_EQ(erreur.texte,
              QStringLiteral("La copie de la base de données vers %1 a échoué :\n%1.copie: No such file "
                             "or directory\n\nRien n'a été désinstallé.")
                  .arg(cible));
    EXPECT_TRUE(QFile::exists(base));
}
