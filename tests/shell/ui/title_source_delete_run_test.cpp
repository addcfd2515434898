// A title source deleted on its page, on a started run with its window: the
// broadcasts that named it forget it, in memory and stored, and the
// broadcast editor's source choice goes back to its first item, while a
// choice of another source stays on that source.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

#include "foundation/database.h"
#include "foundation/texts.h"
#include "shell/program_core.h"
#include "shell/ui/main_window.h"
#include "support/dialog_capture.h"
#include "support/started_run_window.h"
#include "titling/titling.h"

using namespace ondi;

namespace {

class SuppressionSourceTitrage : public test::FixtureExecutionFenetre
{
protected:
    void SetUp() override
    {
        RetablirTextesFrancais();
        // Two local sources with no file, so that no read goes anywhere; the
        // broadcast names the second.
        ASSERT_NO_FATAL_FAILURE(test::ExecutionProgramme::preparerBase([] {
            Executer("INSERT INTO titrage_sources (id, nom, defaut, type, lien, montage, offset, tag, duree) VALUES "
                     "(1, 'Fichier', -1, 0, '', '/', 1, 'Current Song:', 10), "
                     "(2, 'Antenne', 0, 0, '', '/', 1, 'Current Song:', 10)");
            Executer("INSERT INTO emissions (message, parametres, repertoire, nom, podcast_repertoire, podcast_nom, "
                     "source_titrage) VALUES ('Matinale', '', '', '', '', '', 2)");
        }));
        ASSERT_NO_FATAL_FAILURE(execution.demarrerAvecFenetre());
        TFicheOndivelkaster *fiche = execution.fiche();
        choix = fiche->findChild<QComboBox *>(QStringLiteral("EmissionSourceTitrage"));
        sources = fiche->findChild<QListWidget *>(QStringLiteral("Source_Liste"));
        supprimer = fiche->findChild<QPushButton *>(QStringLiteral("Source_Supprimer"));
        ASSERT_TRUE(choix && sources && supprimer);
        dialogues.RepondreToujours(QMessageBox::Yes);
    }

    // Deletes the source at that row of the source list, as the user does.
    void supprimerSource(int ligne)
    {
        sources->setCurrentRow(ligne);
        supprimer->click();
    }

    qint64 sourceEnMemoire() { return programme.Titrage().Emissions.Emissions.at(0).SourceTitrage; }
    static qint64 sourceEnregistree() { return ValeurUnique("SELECT source_titrage FROM emissions").toLongLong(); }

    test::DialoguesCaptures dialogues;
    QComboBox *choix = nullptr;
    QListWidget *sources = nullptr;
    QPushButton *supprimer = nullptr;
};

} // namespace

TEST_F(SuppressionSourceTitrage, TheBroadcastsChoiceFollowsTheDeletedSources)
{
    ASSERT_EQ(choix->currentText(), QString("Antenne"));

    // Another source goes: the choice stays on its source, one row up.
    supprimerSource(0);
    EXPECT_EQ(dialogues.Textes(), QStringList{"Supprimer la ligne sélectionnée ?"});
    EXPECT_EQ(choix->count(), 2);
    EXPECT_EQ(choix->currentIndex(), 1);
    EXPECT_EQ(choix->currentText(), QString("Antenne"));
    EXPECT_EQ(sourceEnMemoire(), 2);
    EXPECT_EQ(sourceEnregistree(), 2);

    // The broadcast's own source goes: back to the first item, forgotten.
    supprimerSource(0);
    EXPECT_EQ(choix->count(), 1);
    EXPECT_EQ(choix->currentIndex(), 0);
    EXPECT_EQ(sourceEnMemoire(), -1);
    EXPECT_EQ(sourceEnregistree(), -1);
    EXPECT_EQ(dialogues.boites.size(), 2);
}
