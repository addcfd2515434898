// A list page's edit not yet validated when the operator ends the run, in a
// started run with its window: "Quitter" from the tray, and a database
// restart, first ask the list editor's own question; each answer does what
// it says, and a Cancel leaves the run and the edit as they were. With
// nothing pending, the end asks nothing.
#include <gtest/gtest.h>

#include <ostream>

#include <QAction>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "foundation/database.h"
#include "foundation/texts.h"
#include "foundation/ui/list_editor.h"
#include "foundation/ui/page_widgets.h"
#include "shell/finalization.h"
#include "shell/program_core.h"
#include "shell/ui/main_window.h"
#include "support/dialog_capture.h"
#include "support/started_run_window.h"
#include "titling/ui/sources_page.h"

using namespace ondi;

namespace {

class SourceEnCoursDeSaisie : public test::FixtureExecutionFenetre
{
protected:
    void SetUp() override
    {
        Finalisation = {};
        RetablirTextesFrancais();
        ASSERT_NO_FATAL_FAILURE(test::ExecutionProgramme::preparerBase([] {
            Executer("DELETE FROM titrage_sources");
            Executer("INSERT INTO titrage_sources (id, nom, defaut, type, lien, montage, offset, tag, duree) VALUES "
                     "(1, 'Antenne', -1, 0, '', '/', 1, 'Current Song:', 10)");
        }));
        ASSERT_NO_FATAL_FAILURE(execution.demarrerAvecFenetre());
        ASSERT_NO_FATAL_FAILURE(execution.montrerActive());
        fiche = execution.fiche();
        page = fiche->findChild<TPageSources *>();
        nom = fiche->findChild<QLineEdit *>(QStringLiteral("Source_Nom"));
        quitter = fiche->findChild<QAction *>(QStringLiteral("MenuQuitter"));
        ASSERT_TRUE(page && nom && quitter);
        ASSERT_EQ(nom->text(), QStringLiteral("Antenne"));
        // The question names the stored source, as before another item.
        invite = page->editeur().texteInvite();
        ASSERT_TRUE(invite.contains(QStringLiteral("Antenne"))) << invite.toStdString();
    }

    void TearDown() override { Finalisation = {}; }

    // " FM" typed at the end of "Nom :", as the operator types it.
    void taper()
    {
        AfficherOnglets(nom);
        QTest::mouseClick(nom, Qt::LeftButton);
        QTest::keyClick(nom, Qt::Key_End);
        QTest::keyClicks(nom, QStringLiteral(" FM"));
        ASSERT_EQ(nom->text(), QStringLiteral("Antenne FM"));
        ASSERT_TRUE(page->editeur().modifie());
    }

    // The list editor's question answered with reponse, any other box with
    // OK (the restart's warning) or No (the backup offer).
    void repondre(QMessageBox::StandardButton reponse)
    {
        dialogues.Repondre = [this, reponse](const TBoite &boite) {
            if (boite.texte == invite)
                return reponse;
            return boite.boutons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::No;
        };
    }

    QString nomEnMemoire() { return programme.Listes().Titrage.SourcesTitrage.elements.at(0).Nom; }
    static QString nomEnregistre() { return ValeurUnique("SELECT nom FROM titrage_sources WHERE id = 1").toString(); }

    test::DialoguesCaptures dialogues;
    TFicheOndivelkaster *fiche = nullptr;
    TPageSources *page = nullptr;
    QLineEdit *nom = nullptr;
    QAction *quitter = nullptr;
    QString invite;
};

struct CasReponse
{
    const char *nom;
    QMessageBox::StandardButton reponse;
    const char *enregistre;
    bool fin;
};

void PrintTo(const CasReponse &c, std::ostream *flux)
{
    *flux << c.nom;
}

class QuitterAvecSourceModifiee : public SourceEnCoursDeSaisie, public ::testing::WithParamInterface<CasReponse>
{
};

} // namespace

// "Quitter" from the tray with " FM" typed and not validated: the editor's
// Yes/No/Cancel question first; Yes stores the name and quits, No quits with
// the old name, Cancel quits nothing and leaves the edit to finish.
TEST_P(QuitterAvecSourceModifiee, TheAnswerDecidesTheEditAndTheEnd)
{
    const CasReponse &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(taper());
    repondre(c.reponse);

    quitter->trigger();

    EXPECT_EQ(dialogues.Textes(), QStringList{invite});
    ASSERT_FALSE(dialogues.boites.isEmpty());
    EXPECT_EQ(dialogues.boites[0].boite.boutons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(nomEnregistre(), QString::fromUtf8(c.enregistre));
    EXPECT_EQ(nomEnMemoire(), QString::fromUtf8(c.enregistre));
    EXPECT_EQ(fiche->isVisible(), !c.fin) << "the window closes only when the run ends";
    if (!c.fin) {
        EXPECT_EQ(nom->text(), QStringLiteral("Antenne FM"));
        EXPECT_TRUE(nom->isEnabled());
        EXPECT_TRUE(page->editeur().modifie()) << "Valider still shows the edit pending";
    }
}

INSTANTIATE_TEST_SUITE_P(Reponses, QuitterAvecSourceModifiee,
                         ::testing::Values(CasReponse{"Oui", QMessageBox::Yes, "Antenne FM", true},
                                           CasReponse{"Non", QMessageBox::No, "Antenne", true},
                                           CasReponse{"Annuler", QMessageBox::Cancel, "Antenne", false}),
                         [](const ::testing::TestParamInfo<CasReponse> &info) { return info.param.nom; });

using QuitterSansEdition = SourceEnCoursDeSaisie;

// Nothing typed, or the edit validated before: "Quitter" quits as ever,
// without a question.
TEST_F(QuitterSansEdition, NothingPendingAsksNothing)
{
    ASSERT_NO_FATAL_FAILURE(taper());
    auto *valider = fiche->findChild<QPushButton *>(QStringLiteral("Source_Valider"));
    ASSERT_NE(valider, nullptr);
    QTest::mouseClick(valider, Qt::LeftButton);
    ASSERT_FALSE(page->editeur().modifie());
    ASSERT_EQ(nomEnregistre(), QStringLiteral("Antenne FM"));

    quitter->trigger();

    EXPECT_EQ(dialogues.Textes(), QStringList{});
    EXPECT_FALSE(fiche->isVisible());
    EXPECT_EQ(nomEnregistre(), QStringLiteral("Antenne FM"));
}

using CompacterAvecSourceModifiee = SourceEnCoursDeSaisie;

// "Compacter" restarts the program: the same question comes before its own
// warning, the source page brought into sight. Cancel stops there (no
// warning, no restart); Yes stores the name, then the restart goes on.
TEST_F(CompacterAvecSourceModifiee, TheRestartAsksTheSameQuestionFirst)
{
    ASSERT_NO_FATAL_FAILURE(taper());
    auto *compacter = fiche->findChild<QPushButton *>(QStringLiteral("Options_Compacter"));
    ASSERT_NE(compacter, nullptr);

    repondre(QMessageBox::Cancel);
    AfficherOnglets(compacter);
    QTest::mouseClick(compacter, Qt::LeftButton);
    EXPECT_EQ(dialogues.Textes(), QStringList{invite});
    EXPECT_EQ(Finalisation.Action, kFinalisationAucune);
    EXPECT_TRUE(fiche->isVisible());
    EXPECT_TRUE(nom->isVisible()) << "the source page is in sight, the edit ready to be finished";
    EXPECT_EQ(nom->text(), QStringLiteral("Antenne FM"));
    EXPECT_EQ(nomEnregistre(), QStringLiteral("Antenne"));

    dialogues.boites.clear();
    repondre(QMessageBox::Yes);
    AfficherOnglets(compacter);
    QTest::mouseClick(compacter, Qt::LeftButton);
    ASSERT_EQ(dialogues.boites.size(), 2);
    EXPECT_EQ(dialogues.boites[0].boite.texte, invite);
    EXPECT_NE(dialogues.boites[1].boite.texte, invite) << "then the restart's own warning";
    EXPECT_EQ(nomEnregistre(), QStringLiteral("Antenne FM"));
    EXPECT_EQ(Finalisation.Action, kFinalisationRedemarrage);
    EXPECT_FALSE(fiche->isVisible());
}
