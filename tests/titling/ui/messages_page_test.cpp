// The message editor against a real database: case-sensitive messages, the
// time fields with their overlap report, add, rename and delete with what
// they store, the settings the page edits, the tool box emptying the site's
// message, and the "PHP..." button handing the viewer an escaped password.
#include "foundation/database.h"
#include "foundation/texts.h"
#include "support/database_fixture.h"
#include "support/dialog_capture.h"
#include "support/local_time.h"
#include "titling/broadcasts.h"
#include "titling/custom_messages.h"
#include "titling/ui/messages_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace ondi;

namespace {

// The label under the time fields turns green when a range is accepted and maroon when it is
// refused.
const QColor kVert(0, 128, 0);
const QColor kMarron(128, 0, 0);

// Builds the broadcasts and the messages in SetUp but leaves the page to creer(), so that a test
// can change the settings the page reads when it is built.
class PageMessages : public test::FixtureBase
{
protected:
    std::unique_ptr<TEmissions> emissions;
    std::unique_ptr<TMessagesPersonnalises> messages;
    std::unique_ptr<TPageMessages> page;
    test::DialoguesCaptures dialogues;
    // The answer given to confirmation boxes. It is read when each question is asked, so a test
    // can change it between two clicks.
    bool reponse = true;
    // 2026-07-06 is a Monday.
    qint64 maintenant = test::UnixLocal(2026, 7, 6, 9, 0);

    void SetUp() override
    {
        // The expected texts are in French, so a language left by an earlier test must not remain.
        RetablirTextesFrancais();
        // A fatal failure in the base set-up only leaves that function; this wrapper stops here as
        // well, before objects are built on a database that did not open.
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        emissions = std::make_unique<TEmissions>();
        // Replaces the clock with the fixture's fixed time, so that results do not depend on when
        // the tests run.
        emissions->Maintenant = [this] { return maintenant; };
        messages = std::make_unique<TMessagesPersonnalises>(*emissions);
    }
    void TearDown() override
    {
        // Taken down in the reverse order of building: the page was built from both objects and
        // the messages from the broadcasts, and the database goes last.
        page.reset();
        messages.reset();
        emissions.reset();
        FixtureBase::TearDown();
    }

    void creer()
    {
        page = std::make_unique<TPageMessages>(*emissions, *messages);
        dialogues.Repondre = [this](const TBoite &) { return reponse ? QMessageBox::Yes : QMessageBox::No; };
    }

    template<class W> W *controle(const char *nom)
    {
        W *w = page->findChild<W *>(QString::fromLatin1(nom));
        EXPECT_NE(w, nullptr) << nom;
        return w;
    }
    QComboBox *liste() { return controle<QComboBox>("ListeEvenements"); }
    QPushButton *bouton(const char *nom) { return controle<QPushButton>(nom); }
    QLabel *info() { return controle<QLabel>("LabelInfo"); }

    void ajouterMessage(const QString &texte)
    {
        // Goes through the combo's edit field and the button, as a user would; the check on the
        // button names the text if the page refuses it.
        liste()->setEditText(texte);
        ASSERT_TRUE(bouton("Ajouter")->isEnabled()) << texte.toStdString();
        bouton("Ajouter")->click();
    }
    void saisir(const char *champ, const QString &texte)
    {
        QLineEdit *e = controle<QLineEdit>(champ);
        // Selecting everything first makes the typed text replace the old one. The keys arrive one
        // by one, so the page also sees the unfinished ranges, such as "12:", before the final
        // text.
        e->selectAll();
        QTest::keyClicks(e, texte);
    }
    // One string per row in id order, the name and the stored settings joined by "|".
    QStringList lignes()
    {
        QStringList resultat;
        Requete r(QStringLiteral("SELECT message, parametres FROM evenements ORDER BY id"));
        while (r.suivante())
            resultat << r.texte(0) + u'|' + r.texte(1);
        return resultat;
    }
};

} // namespace

TEST_F(PageMessages, TabsAndMessagesDistinctByCase)
{
    creer();
    auto *classeur = controle<QTabWidget>("ClasseurMessages");
    ASSERT_EQ(classeur->count(), 2);
    EXPECT_EQ(classeur->tabText(0), "Messages personnalisés");
    EXPECT_EQ(classeur->tabText(1), "Planning de la semaine");
    // Nothing yet: the editor is off, no text may be added but a real one.
    EXPECT_FALSE(controle<QCheckBox>("CheckLundi")->isEnabled());
    // Empty text, blanks only, and texts starting with "#" or "-" cannot become messages.
    for (const char *refuse : {"", "   ", "#note", "-x"}) {
        liste()->setEditText(QString::fromUtf8(refuse));
        EXPECT_FALSE(bouton("Ajouter")->isEnabled()) << refuse;
    }

    ajouterMessage("Flash");
    // "flash" is not "Flash": it may be added, and is a message of its own.
    liste()->setEditText("flash");
    EXPECT_TRUE(bouton("Ajouter")->isEnabled());
    EXPECT_TRUE(bouton("Renommer")->isEnabled());
    // The typed text matches no stored message, so there is nothing to delete, yet "Flash" can
    // still be renamed to it.
    EXPECT_FALSE(bouton("Supprimer")->isEnabled());
    EXPECT_FALSE(controle<QCheckBox>("CheckLundi")->isEnabled());
    bouton("Ajouter")->click();
    ASSERT_EQ(emissions->Evenements.size(), 2);
    EXPECT_EQ(emissions->EvenementAffiche, 1);
    // After the name come seven blocks, one a day, each written as ticked*start$end. "0*-1$-1" is
    // a day not ticked and without times.
    EXPECT_EQ(lignes(),
              QStringList({"Flash|0*-1$-1|0*-1$-1|0*-1$-1|0*-1$-1|0*-1$-1|0*-1$-1|0*-1$-1|",
                           "flash|0*-1$-1|0*-1$-1|0*-1$-1|0*-1$-1|0*-1$-1|0*-1$-1|0*-1$-1|"}));
    liste()->setEditText("Flash");
    // Typing the exact name of a stored message selects it, without picking it from the list.
    EXPECT_EQ(emissions->EvenementAffiche, 0);
    EXPECT_TRUE(bouton("Supprimer")->isEnabled());
    EXPECT_FALSE(bouton("Ajouter")->isEnabled());
}

TEST_F(PageMessages, TimeFieldsReportStoredOverlappingAndInvalidRanges)
{
    creer();
    ajouterMessage("Flash");
    controle<QCheckBox>("CheckLundi")->click();
    saisir("EditLundi", "12:00 - 12:30");
    // Times are kept as minutes since midnight: 12:00 is 720 and 12:30 is 750. The leading 1 is
    // the ticked day.
    EXPECT_EQ(emissions->Evenements[0].Jours[0], (TPlageJour{1, 720, 750}));
    EXPECT_EQ(info()->text(), "Horaire de Lundi en mémoire");
    EXPECT_EQ(info()->palette().color(QPalette::WindowText), kVert);

    ajouterMessage("flash");
    controle<QCheckBox>("CheckLundi")->click();
    // Starts at the very minute "Flash" ends, 750, and is still refused: both ends belong to a
    // range. The spaces round the dash are optional.
    saisir("EditLundi", "12:30-13:00");
    // A refused range leaves the stored times at -1 while the day stays ticked.
    EXPECT_EQ(emissions->Evenements[1].Jours[0], (TPlageJour{1, -1, -1}));
    EXPECT_EQ(info()->text(), "Horaire non validé : chevauchement avec\n\"Flash\"");
    EXPECT_EQ(info()->palette().color(QPalette::WindowText), kMarron);

    // Here the end comes before the start, 780 against 720, so the report says the range is
    // invalid and mentions no overlap.
    saisir("EditLundi", "13:00-12:00");
    EXPECT_EQ(emissions->Evenements[1].Jours[0], (TPlageJour{1, -1, -1}));
    EXPECT_EQ(info()->text(), "Horaire de Lundi non validé");
    EXPECT_EQ(info()->palette().color(QPalette::WindowText), kMarron);

    // The times reach the table with the deferred save.
    EXPECT_TRUE(emissions->HorlogeSauvegardeEvenements().isActive());
    // Saves directly instead of waiting for the timer that has just been checked.
    emissions->SauvegarderEvenements(kTypeEvenements);
    EXPECT_TRUE(lignes().at(0).startsWith("Flash|1*720$750|"));
}

TEST_F(PageMessages, RenameAndDeleteStoreAtOnce)
{
    creer();
    ajouterMessage("Un");
    ajouterMessage("Deux");
    ajouterMessage("Trois");
    // "Deux" picked from the list, then a new text typed over it.
    liste()->setCurrentIndex(liste()->findText("Deux"));
    liste()->setEditText("  Deux bis");
    ASSERT_TRUE(bouton("Renommer")->isEnabled());
    bouton("Renommer")->click();
    // The stored name loses its leading spaces, while the line in the combo keeps the text as
    // typed.
    EXPECT_EQ(emissions->Evenements[1].Nom, "Deux bis");
    EXPECT_EQ(liste()->itemText(1), "  Deux bis");
    EXPECT_TRUE(lignes().at(1).startsWith("Deux bis|"));

    // No: nothing changes. Yes: the message at the same place is shown.
    reponse = false;
    bouton("Supprimer")->click();
    EXPECT_EQ(emissions->Evenements.size(), 3);
    reponse = true;
    bouton("Supprimer")->click();
    EXPECT_EQ(dialogues.Textes().last(), "\nSupprimer le message sélectionné ?");
    ASSERT_EQ(emissions->Evenements.size(), 2);
    // "Trois" has moved from index 2 to index 1, so the index shown does not change.
    EXPECT_EQ(emissions->EvenementAffiche, 1);
    EXPECT_EQ(liste()->currentText(), "Trois");
    EXPECT_EQ(lignes().size(), 2);

    // Two clicks with no selection between them: after each deletion the page shows a remaining
    // message, so the second click has one to delete.
    bouton("Supprimer")->click();
    bouton("Supprimer")->click();
    EXPECT_TRUE(emissions->Evenements.isEmpty());
    EXPECT_EQ(emissions->EvenementAffiche, -1);
    EXPECT_EQ(liste()->count(), 0);
    EXPECT_FALSE(controle<QCheckBox>("CheckLundi")->isEnabled());
    EXPECT_TRUE(lignes().isEmpty());
}

TEST_F(PageMessages, SettingsToolBoxAndScript)
{
    // Set before creer() because the page fills its controls from these values when it is built.
    messages->Reglages.Outil = true;
    messages->Reglages.URL = "http://exemple.invalid/phpmessages.php";
    messages->Reglages.Defaut = "Bienvenue";
    messages->MotDePasseMessages = "a'b\\c";
    messages->DernierMessageEnvoye = "Bienvenue";
    creer();
    EXPECT_TRUE(controle<QCheckBox>("Message_Outil")->isChecked());
    EXPECT_EQ(controle<QLineEdit>("Message_URL")->text(), messages->Reglages.URL);
    EXPECT_EQ(controle<QLineEdit>("Message_URL")->maxLength(), 500);
    EXPECT_TRUE(bouton("Message_URLTest")->isEnabled());

    saisir("Message_Defaut", "Bonjour");
    EXPECT_EQ(messages->Reglages.Defaut, "Bonjour");
    // Emptying the address is written to the settings at once and disables the test button, which
    // has no address left to call.
    controle<QLineEdit>("Message_URL")->clear();
    EXPECT_FALSE(bouton("Message_URLTest")->isEnabled());
    EXPECT_TRUE(messages->Reglages.URL.isEmpty());

    // Switched off, the remembered text is forgotten (no address: no post).
    controle<QCheckBox>("Message_Outil")->click();
    EXPECT_FALSE(messages->Reglages.Outil);
    EXPECT_TRUE(messages->DernierMessageEnvoye.isEmpty());

    // The spy must be connected before the click, or the signal would be missed.
    QSignalSpy script(page.get(), &TPageMessages::afficherScript);
    bouton("EnvoiURLMessage")->click();
    ASSERT_EQ(script.size(), 1);
    EXPECT_EQ(script.at(0).at(0).value<TDemandeScript>().Ressource, "PHPMessages");
    EXPECT_EQ(script.at(0).at(0).value<TDemandeScript>().Recherche, "*");
    // A backslash is put before each quote and each backslash: a'b\c becomes a\'b\\c, so the
    // password keeps its value inside a quoted script string.
    EXPECT_EQ(script.at(0).at(0).value<TDemandeScript>().Remplacement, "a\\'b\\\\c");
    EXPECT_EQ(script.at(0).at(0).value<TDemandeScript>().NomPropose, "phpmessages.php");

    // The clock's step fills the fields of the moment.
    messages->Reglages.Outil = false;
    messages->HorlogeMessagesTimer(maintenant);
    // No message is scheduled, so the default text applies, and it is the one typed above rather
    // than the one loaded at the start.
    EXPECT_EQ(controle<QLineEdit>("MessageEnCours")->text(), "Bonjour");
    EXPECT_EQ(controle<QLabel>("Prochain_Message")->text(), "(Aucun)");
    EXPECT_EQ(controle<QLabel>("HeureProchainMessage")->text(), "Prochain message :");
}
