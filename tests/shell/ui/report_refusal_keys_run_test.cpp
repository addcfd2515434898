// The declarations page of a started run, from the keyboard: a request that
// "Générer" refuses for a missing input leaves the keyboard, once its box is
// answered, on that input (the code field, the folder field, or the "..."
// that chooses a file), whether "Générer" was pressed by Space after Tab or
// clicked with the mouse; what the operator types next goes into the field.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "foundation/texts.h"
#include "foundation/ui/page_widgets.h"
#include "history/custom_report.h"
#include "history/general_report.h"
#include "history/history_update.h"
#include "history/ui/reports_page.h"
#include "shell/program_core.h"
#include "shell/settings.h"
#include "shell/ui/main_window.h"
#include "support/dialog_capture.h"
#include "support/environment.h"
#include "support/started_run_window.h"

using namespace ondi;

namespace {

// Drives one started window through a table of refusals, each case differing from a complete set
// of report settings by a single missing input. For a case, the settings are put back whole, one
// is spoilt, the page is reloaded, and "Générer" is pressed. The captured box, the name of the
// focused control and the idle report thread are then compared with the case. The cases share the
// window and the capture, so whatever one case changes must be reset before the next.
QString NomFocus()
{
    QWidget *focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QStringLiteral("(none)");
}

// The folder belongs to the fixture, so the paths built in it stay usable for the whole test, and
// QTemporaryDir removes it afterwards.
class RefusRapportClavier : public test::FixtureExecutionFenetre
{
protected:
    QTemporaryDir m_dossier;
};

TEST_F(RefusRapportClavier, TheBoxOfAMissingInputLeavesTheKeyboardOnThatInput)
{
    RetablirTextesFrancais();
    ASSERT_TRUE(m_dossier.isValid());
    // Nothing creates the "absent" subfolder, so the same path serves as a missing folder for
    // SACEM and as a file in a missing folder for SPPF.
    const QString absent = m_dossier.filePath(QStringLiteral("absent/declaration.zip"));
    const struct
    {
        const char *cas;
        const char *depart; // the control the operator was on
        bool souris;        // "Générer" clicked, else Tab then Space
        // A plain function pointer is enough because the lambdas capture nothing; that is why the
        // missing path is passed as an argument.
        void (*modifier)(TReglagesRapportGlobal &, TReglagesRapportPerso &, const QString &absent);
        int texte;          // the box's
        const char *saisie; // the control with the keyboard after the box
        const char *tape;   // typed next; nullptr: nothing typed
    } cas[] = {
        {"SACEM code, by Tab", "SACEM_CodeDeclarant", false, [](auto &r, auto &, auto &) { r.CodeSACEM.clear(); }, 518,
         "SACEM_CodeDeclarant", "AB1"},
        {"SACEM code, by the mouse", "SACEM_CodeDeclarant", true, [](auto &r, auto &, auto &) { r.CodeSACEM.clear(); },
         518, "SACEM_CodeDeclarant", "CD3"},
        {"SCPP code", "SCPP_CodeDeclarant", false, [](auto &r, auto &, auto &) { r.CodeSCPP.clear(); }, 518,
         "SCPP_CodeDeclarant", "XY9"},
        {"SACEM folder", "SACEM_Repertoire", false, [](auto &r, auto &, auto &a) { r.RepertoireSACEM = a; }, 526,
         "SACEM_Repertoire", nullptr},
        {"SCPP file", "SCPP_CodeDeclarant", true, [](auto &r, auto &, auto &) { r.FichierSCPP.clear(); }, 526,
         "SCPP_FichierChoisir", nullptr},
        {"SPPF file", "SPPF_FichierChoisir", false, [](auto &r, auto &, auto &a) { r.FichierSPPF = a; }, 526,
         "SPPF_FichierChoisir", nullptr},
        {"custom report's file", "Personnalise_FichierChoisir", true,
         [](auto &, auto &p, auto &) { p.Fichier.clear(); }, 526, "Personnalise_FichierChoisir", nullptr},
    };
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    programme.ReglagesShell().NomRadio = QStringLiteral("Radio Test");
    TRapportGlobal &rapport = programme.Historique().RapportGlobal;
    rapport.Reglages.CodeSACEM = QStringLiteral("ab");
    rapport.Reglages.RepertoireSACEM = m_dossier.path();
    rapport.Reglages.CodeSCPP = QStringLiteral("ABC123");
    rapport.Reglages.FichierSCPP = m_dossier.filePath(QStringLiteral("scpp.zip"));
    rapport.Reglages.FichierSPPF = m_dossier.filePath(QStringLiteral("sppf.zip"));
    rapport.ReglagesPerso.Fichier = m_dossier.filePath(QStringLiteral("perso.csv"));
    // Copies, not references: the loop spoils rapport.Reglages and rapport.ReglagesPerso, and
    // these hold the complete values that each case starts from.
    const TReglagesRapportGlobal complets = rapport.Reglages;
    const TReglagesRapportPerso persoComplet = rapport.ReglagesPerso;
    TFicheOndivelkaster &fiche = execution.construireFenetre();
    auto *page = fiche.findChild<TPageRapports *>();
    ASSERT_NE(page, nullptr);
    auto *generer = page->findChild<QPushButton *>(QStringLiteral("RapportGlobal_Generer"));
    ASSERT_NE(generer, nullptr);
    // QApplication::focusWidget() answers only for the active window, so the window must be active
    // before any key is sent or focus read.
    ASSERT_NO_FATAL_FAILURE(execution.montrerActive());
    test::DialoguesCaptures dialogues;
    dialogues.RepondreToujours(QMessageBox::Ok);

    for (const auto &c : cas) {
        SCOPED_TRACE(c.cas);
        rapport.Reglages = complets;
        rapport.ReglagesPerso = persoComplet;
        c.modifier(rapport.Reglages, rapport.ReglagesPerso, absent);
        // The settings were changed behind the page's back, so it has to reload them before
        // "Générer" is pressed.
        page->Recharger();
        auto *depart = page->findChild<QWidget *>(QLatin1String(c.depart));
        ASSERT_NE(depart, nullptr);
        // The tabs come first: a control on a hidden page cannot take the focus at once.
        AfficherOnglets(depart);
        depart->setFocus(Qt::MouseFocusReason);
        // Emptied for each case, so that the comparison below sees only this refusal's box.
        dialogues.boites.clear();

        if (c.souris) {
            QTest::mouseClick(generer, Qt::LeftButton);
        } else {
            // Each Tab goes to the control focused at that moment. The limit of 40 ends the walk
            // if the tab order never reaches the button, and the assertion after it then fails.
            for (int pas = 0; pas < 40 && QApplication::focusWidget() != generer; ++pas)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), generer);
            QTest::keyClick(generer, Qt::Key_Space);
        }
        // Comparing whole lists also proves that exactly one box came up.
        ASSERT_EQ(dialogues.Textes(), QStringList{u'\n' + Texte(c.texte)});
        EXPECT_EQ(NomFocus(), QLatin1String(c.saisie));
        EXPECT_FALSE(rapport.ThreadRapportGlobal) << "nothing started";
        // Only the three code cases type. Their field was emptied, so it must hold the typed
        // characters alone, "AB1" for instance; in the file cases the focus lands on a button,
        // which has no text to read.
        if (c.tape) {
            QTest::keyClicks(QApplication::focusWidget(), QLatin1String(c.tape));
            EXPECT_EQ(page->findChild<QLineEdit *>(QLatin1String(c.saisie))->text().trimmed(), QLatin1String(c.tape));
        }
    }
}

} // namespace
