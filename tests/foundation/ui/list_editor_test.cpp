// The editor shared by the list pages, driven through a small in-memory
// page: a name and a note field, and a scripted answer to the save prompt.
#include "foundation/texts.h"
#include "foundation/ui/list_editor.h"
#include "support/dialog_capture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

using namespace ondi;

namespace {

// Runs a TEditeurListe over real Qt widgets and an in-memory page, then compares the list box, the
// fields, the buttons and the stored elements. Control goes both ways: a click or a direct call
// reaches the editor, which calls back into the page to create, save, fill, clear or enable. Save
// prompts go to a hook that records their text in questions and returns reponse, so a test sets
// reponse before the action that would ask. The editor's tag, the list's current row and the
// page's elements must agree after a move, with -1 meaning that nothing is shown.
struct Element
{
    QString nom;
    QString note;
};

class PageFactice final : public AdaptateurListe
{
public:
    TTypeListe typeListe = kListeFiltresTitre;
    QList<Element> elements;
    // The default 0 must leave adding open: one test goes from one item to two with it. Setting 3
    // makes the add button go off at the third item.
    int limite = 0;
    bool refuser = false;
    int validations = 0;
    int creations = 0;
    QList<int> affichages; // apresAffichage calls
    QLineEdit *nom = nullptr;
    QLineEdit *note = nullptr;
    // Not owned. It is null until SetUp has built the editor, because the editor's constructor
    // needs the page first; valider() reads the tag through it.
    TEditeurListe *editeur = nullptr;

    TTypeListe type() const override { return typeListe; }
    int nombre() const override { return int(elements.size()); }
    int maximum() const override { return limite; }
    QString nomInvite(int i) const override { return elements.at(i).nom; }
    // The prefix makes the list text differ from the name, so a test can tell which of the two the
    // editor used: "- www" in the list box, "www" in the field.
    QString texteListe(int i) const override { return QStringLiteral("- ") + elements.at(i).nom; }
    void creerElement() override
    {
        ++creations;
        elements.append({QStringLiteral("www"), QString()});
    }
    bool valider() override
    {
        // Counted before the refusal, so a refused save still shows up as one call.
        ++validations;
        if (refuser)
            return false;
        // Writes to the item the tag designates, so the tag must still be on the old item when a
        // save precedes a move. With item 0 edited and item 1 picked, a tag moved too early would
        // overwrite "b".
        elements[editeur->tag()] = {nom->text(), note->text()};
        return true;
    }
    void remplir(int i) override
    {
        // setText emits the same change signals as other text changes, so the editor has to tell
        // its own filling from an edit.
        nom->setText(elements.at(i).nom);
        note->setText(elements.at(i).note);
    }
    void vider() override
    {
        nom->clear();
        note->clear();
    }
    void rendreEditable(bool editable) override
    {
        nom->setEnabled(editable);
        note->setEnabled(editable);
    }
    void apresAffichage(int index) override { affichages.append(index); }
};

class EditeurListe : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RetablirTextesFrancais();
        fenetre = std::make_unique<QWidget>();
        auto *disposition = new QVBoxLayout(fenetre.get());
        // The raw pointers need no delete: adding a widget to a layout installed on a parent
        // widget makes that parent its owner, so fenetre ends up owning the whole tree, the
        // panel's fields included.
        liste = new QListWidget;
        panel = new QWidget;
        auto *champs = new QVBoxLayout(panel);
        page.nom = new QLineEdit;
        page.note = new QLineEdit;
        valider = new QPushButton(Texte(69));
        champs->addWidget(page.nom);
        champs->addWidget(page.note);
        champs->addWidget(valider);
        ajouter = new QPushButton;
        supprimer = new QPushButton;
        disposition->addWidget(liste);
        disposition->addWidget(panel);
        disposition->addWidget(ajouter);
        disposition->addWidget(supprimer);

        editeur = std::make_unique<TEditeurListe>(page, ControlesListe{panel, liste, valider, ajouter, supprimer});
        page.editeur = editeur.get();
        // Called once the fields are in the panel; a field created later needs another call, as
        // the test on the kinds of field makes.
        editeur->suivreModifications(panel);
        // The lambda reads reponse when the question comes up, so one test can answer Cancel first
        // and No the next time.
        dialogues.Repondre = [this](const TBoite &boite) {
            questions.append(boite.texte);
            return reponse;
        };
    }

    // DefinirTexte changes texts held outside the fixture, so without this a replaced prompt would
    // leak into whatever test runs next.
    void TearDown() override { RetablirTextesFrancais(); }

    // A page holding the given names, its panel cleared as at start-up.
    void charger(const QStringList &noms)
    {
        // Adds to what the page already holds. The note is derived from the name, "b" giving "note
        // b", so both fields can be checked after a display.
        for (const QString &n : noms)
            page.elements.append({n, QStringLiteral("note ") + n});
        editeur->remplirListe();
        editeur->AfficherElementListe(false, -1);
    }

    // The user selects a line of the list box.
    void cliquer(int ligne)
    {
        liste->setCurrentRow(ligne);
        // Lets anything queued by the selection change run before the test looks at the result.
        QCoreApplication::processEvents();
    }

    // The red caption is the visible mark of an unsaved edit. Reading the Active group gives the
    // same answer whether or not the window is shown or has the focus.
    bool rouge() const { return valider->palette().color(QPalette::Active, QPalette::ButtonText) == QColor(Qt::red); }

    test::DialoguesCaptures dialogues;
    PageFactice page;
    std::unique_ptr<QWidget> fenetre;
    QListWidget *liste = nullptr;
    QWidget *panel = nullptr;
    QPushButton *valider = nullptr;
    QPushButton *ajouter = nullptr;
    QPushButton *supprimer = nullptr;
    // Declared after page and fenetre, hence destroyed before them: the editor never outlives the
    // widgets and the page it was given.
    std::unique_ptr<TEditeurListe> editeur;
    // With Cancel as the default, a prompt that a test did not foresee leaves the edit in place
    // and saves nothing.
    QMessageBox::StandardButton reponse = QMessageBox::Cancel;
    QStringList questions;
};

TEST_F(EditeurListe, StartsEmptyAndDisabled)
{
    charger({"a", "b"});
    EXPECT_EQ(editeur->tag(), -1);
    EXPECT_EQ(panel->property("Tag").toInt(), -1);
    EXPECT_FALSE(valider->isEnabled());
    EXPECT_FALSE(page.nom->isEnabled());
    EXPECT_EQ(liste->count(), 2);
    EXPECT_EQ(liste->currentRow(), -1);
    EXPECT_EQ(page.affichages, QList<int>{-1});

    // Fields changed while nothing is shown are no edit.
    page.nom->setText("x");
    EXPECT_FALSE(editeur->modifie());
    EXPECT_FALSE(rouge());
}

// The pages' start-up: the first item shown when there is one, Supprimer
// following; the list box always refilled from memory.
TEST_F(EditeurListe, FirstDisplayShowsTheFirstItemOnlyWhenThereIsOne)
{
    struct Cas
    {
        QStringList noms;
        int tag;
        bool supprimer;
        const char *nom;
    };
    // Both cases run on the same editor, the empty page first, so the second also checks the
    // passage from nothing shown to item 0.
    for (const Cas &c : {Cas{{}, -1, false, ""}, Cas{{"a", "b"}, 0, true, "a"}}) {
        page.elements.clear();
        for (const QString &n : c.noms)
            page.elements.append({n, QString()});
        liste->addItem(QStringLiteral("stale"));
        // Set to the opposite of the expected state, so the later check passes only if the editor
        // itself changed the button.
        supprimer->setEnabled(!c.supprimer);
        editeur->AfficherPremierElement();
        EXPECT_EQ(liste->count(), c.noms.size());
        EXPECT_EQ(editeur->tag(), c.tag);
        EXPECT_EQ(liste->currentRow(), c.tag);
        EXPECT_EQ(valider->isEnabled(), c.tag >= 0);
        EXPECT_EQ(supprimer->isEnabled(), c.supprimer);
        EXPECT_EQ(page.nom->text(), c.nom);
        EXPECT_FALSE(rouge());
    }
}

TEST_F(EditeurListe, ClickShowsTheItemEditTurnsRedValiderTurnsBlack)
{
    charger({"a", "b"});
    // Forced off so that finding it enabled after the click proves the display turned it on.
    supprimer->setEnabled(false);
    cliquer(1);
    EXPECT_EQ(editeur->tag(), 1);
    EXPECT_EQ(page.nom->text(), "b");
    EXPECT_EQ(page.note->text(), "note b");
    EXPECT_TRUE(valider->isEnabled());
    EXPECT_TRUE(page.nom->isEnabled());
    EXPECT_TRUE(supprimer->isEnabled());
    EXPECT_FALSE(rouge()) << "filling the fields is no edit";

    page.note->setText("changed");
    EXPECT_TRUE(editeur->modifie());
    EXPECT_TRUE(rouge());

    valider->click();
    EXPECT_EQ(page.validations, 1);
    EXPECT_EQ(page.elements[1].note, "changed");
    EXPECT_FALSE(editeur->modifie());
    EXPECT_FALSE(rouge());

    // A refused Valider keeps the mark.
    page.note->setText("again");
    page.refuser = true;
    valider->click();
    EXPECT_TRUE(rouge());
    // Still the value from the first save: the refused one must not let "again" reach memory.
    EXPECT_EQ(page.elements[1].note, "changed");
}

TEST_F(EditeurListe, AddCreatesSavesSelectsAndShowsTheNewItem)
{
    charger({"a"});
    supprimer->setEnabled(false);
    ajouter->click();
    EXPECT_EQ(page.creations, 1);
    ASSERT_EQ(page.nombre(), 2);
    EXPECT_EQ(editeur->tag(), 1);
    ASSERT_EQ(liste->count(), 2);
    EXPECT_EQ(liste->item(1)->text(), "- www");
    EXPECT_EQ(liste->currentRow(), 1);
    EXPECT_EQ(page.nom->text(), "www");
    EXPECT_TRUE(valider->isEnabled());
    EXPECT_FALSE(rouge());
    EXPECT_TRUE(supprimer->isEnabled());
    // Nothing was shown before the add, so there was no edit to ask about.
    EXPECT_TRUE(questions.isEmpty());
}

// Item 0 shown with an unsaved edit, then the user picks item 1.
struct CasInvite
{
    // Also becomes the test's name through the generator below, so it must be unique and made of
    // letters and digits.
    const char *nom;
    QMessageBox::StandardButton reponse;
    bool refuser;
    int tagAttendu;
    bool rougeAttendu;
    int validationsAttendues;
    const char *nomMemoire0; // item 0 in memory afterwards
    const char *champNom;    // the name field afterwards
};

class InviteAvantChangement : public EditeurListe, public ::testing::WithParamInterface<CasInvite>
{
};

TEST_P(InviteAvantChangement, FollowsTheAnswer)
{
    const CasInvite &c = GetParam();
    charger({"a", "b"});
    cliquer(0);
    page.nom->setText("edited");
    ASSERT_TRUE(rouge());

    reponse = c.reponse;
    page.refuser = c.refuser;
    // The list box has already moved to row 1 when the editor learns of the change, so a cancelled
    // move means putting row 0 back, not just staying there.
    cliquer(1);

    // Exactly one question: restoring the old row changes the selection again and must not prompt
    // a second time.
    ASSERT_EQ(questions.size(), 1);
    // A question over the page's window: Yes by default, Escape cancels.
    const TBoite &invite = dialogues.boites.first().boite;
    EXPECT_EQ(dialogues.boites.first().parent, fenetre.get());
    EXPECT_EQ(invite.icone, QMessageBox::Question);
    EXPECT_EQ(invite.titre, "Ondivelkaster");
    EXPECT_EQ(invite.boutons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(invite.defaut, QMessageBox::Yes);
    EXPECT_EQ(invite.echap, QMessageBox::Cancel);
    EXPECT_EQ(editeur->tag(), c.tagAttendu);
    EXPECT_EQ(liste->currentRow(), c.tagAttendu);
    EXPECT_EQ(rouge(), c.rougeAttendu);
    EXPECT_EQ(editeur->modifie(), c.rougeAttendu);
    EXPECT_EQ(page.validations, c.validationsAttendues);
    EXPECT_EQ(page.elements[0].nom, c.nomMemoire0);
    EXPECT_EQ(page.elements[1].nom, "b");
    EXPECT_EQ(page.nom->text(), c.champNom);
}

// A refused save counts as a cancelled move: valider() is called once and returns false, so the
// tag stays 0, memory keeps "a" and the field keeps "edited". A box closed without a button gives
// NoButton, which must act as Cancel.
INSTANTIATE_TEST_SUITE_P(
    Reponses, InviteAvantChangement,
    ::testing::Values(CasInvite{"YesSavesThenShows", QMessageBox::Yes, false, 1, false, 1, "edited", "b"},
                      CasInvite{"NoDropsTheEdits", QMessageBox::No, false, 1, false, 0, "a", "b"},
                      CasInvite{"CancelKeepsEverything", QMessageBox::Cancel, false, 0, true, 0, "a", "edited"},
                      CasInvite{"ClosedBoxIsCancel", QMessageBox::NoButton, false, 0, true, 0, "a", "edited"},
                      CasInvite{"YesWithRefusedSaveStays", QMessageBox::Yes, true, 0, true, 1, "a", "edited"}),
    [](const ::testing::TestParamInfo<CasInvite> &info) { return std::string(info.param.nom); });

TEST_F(EditeurListe, AddWithUnsavedEditsAsksFirst)
{
    charger({"a"});
    cliquer(0);
    page.nom->setText("edited");

    reponse = QMessageBox::Cancel;
    ajouter->click();
    // The question comes before the creation, so a cancelled add leaves no stray element behind.
    EXPECT_EQ(page.creations, 0);
    EXPECT_EQ(editeur->tag(), 0);
    EXPECT_TRUE(rouge());

    reponse = QMessageBox::No;
    ajouter->click();
    EXPECT_EQ(page.creations, 1);
    EXPECT_EQ(editeur->tag(), 1);
    EXPECT_EQ(page.elements[0].nom, "a");
    // Cancel kept the edit marked, which is why the second click asks again.
    EXPECT_EQ(questions.size(), 2);
}

TEST_F(EditeurListe, ShowingTheSameItemAgainReloadsWithoutAsking)
{
    charger({"a", "b"});
    cliquer(0);
    page.nom->setText("edited");
    // Called directly because setCurrentRow(0) on the row already current emits no signal, and the
    // editor would not hear of it.
    editeur->AfficherElementListe(true, 0);
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(page.nom->text(), "a");
    EXPECT_FALSE(rouge());
    EXPECT_EQ(page.validations, 0);
}

TEST_F(EditeurListe, AMouseClickCancelledPutsTheSelectionBack)
{
    charger({"a", "b", "c"});
    fenetre->show();
    // The item rectangles used for the clicks below need a window that is up and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fenetre.get()));
    cliquer(0);
    page.nom->setText("edited");

    reponse = QMessageBox::Cancel;
    // Unlike setCurrentRow, a real click goes through the view's own press and release handling,
    // which also touches the selection, so the restored row has to survive that too.
    QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, liste->visualItemRect(liste->item(2)).center());
    QCoreApplication::processEvents();
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(liste->currentRow(), 0);
    // Qt keeps the current row and the selected items apart; a correct current row could still
    // leave item 2 highlighted.
    ASSERT_EQ(liste->selectedItems().size(), 1);
    EXPECT_EQ(liste->selectedItems().first(), liste->item(0));
    EXPECT_EQ(editeur->tag(), 0);
    EXPECT_TRUE(rouge());

    reponse = QMessageBox::No;
    QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, liste->visualItemRect(liste->item(2)).center());
    QCoreApplication::processEvents();
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(liste->currentRow(), 2);
    EXPECT_EQ(editeur->tag(), 2);
    EXPECT_EQ(page.nom->text(), "c");
}

struct CasSuppression
{
    const char *nom;
    int taille;
    int supprime;
    int tagAttendu;
    const char *champNom;
};

class ApresSuppression : public EditeurListe, public ::testing::WithParamInterface<CasSuppression>
{
};

TEST_P(ApresSuppression, ShowsTheNeighbourOrNothing)
{
    const CasSuppression &c = GetParam();
    charger(QStringList{"a", "b", "c"}.first(c.taille));
    cliquer(c.supprime);
    page.nom->setText("edited, then deleted");

    // Memory is shortened first and the editor told afterwards, with the index the item had.
    // Deleting 1 from a, b, c leaves "c" at index 1, which the editor then shows.
    page.elements.removeAt(c.supprime);
    editeur->elementSupprime(c.supprime);

    // The pending edit belonged to the deleted item, so it is dropped without a question.
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(liste->count(), c.taille - 1);
    EXPECT_EQ(editeur->tag(), c.tagAttendu);
    EXPECT_EQ(liste->currentRow(), c.tagAttendu);
    EXPECT_EQ(page.nom->text(), c.champNom);
    EXPECT_FALSE(rouge());
    const bool reste = c.tagAttendu >= 0;
    EXPECT_EQ(valider->isEnabled(), reste);
    EXPECT_EQ(page.nom->isEnabled(), reste);
    EXPECT_EQ(supprimer->isEnabled(), reste);
    if (!reste) {
        EXPECT_TRUE(liste->selectedItems().isEmpty());
    }
}

// Deleting index 2 of three leaves a and b, where 2 no longer exists, so the tag falls back to 1
// and "b". Deleting the sole item gives -1 with an empty, disabled panel.
INSTANTIATE_TEST_SUITE_P(Positions, ApresSuppression,
                         ::testing::Values(CasSuppression{"MiddleNextTakesItsPlace", 3, 1, 1, "c"},
                                           CasSuppression{"LastTheOneBefore", 3, 2, 1, "b"},
                                           CasSuppression{"OnlyItemEmptyPanel", 1, 0, -1, ""}),
                         [](const ::testing::TestParamInfo<CasSuppression> &info) {
                             return std::string(info.param.nom);
                         });

TEST_F(EditeurListe, AddIsDisabledAtTheKindsLimit)
{
    // Set before loading, so the button's state already takes the limit into account: two items
    // leave it on, the third turns it off, and a deletion turns it on again.
    page.limite = 3;
    charger({"a", "b"});
    EXPECT_TRUE(ajouter->isEnabled());
    ajouter->click();
    EXPECT_EQ(page.nombre(), 3);
    EXPECT_FALSE(ajouter->isEnabled());

    page.elements.removeAt(2);
    editeur->elementSupprime(2);
    EXPECT_TRUE(ajouter->isEnabled());
}

struct CasTexte
{
    TTypeListe type;
    const char *nomElement;
    const char *attendu;
};

TEST_F(EditeurListe, PromptQuotesTheStoredNameUnchanged)
{
    // The names carry characters that a mnemonic, rich text, a line-break mark or the "%"
    // placeholder could alter, and must come out as stored. The list kind picks the wording: the
    // two server kinds say "du serveur", the other three "de".
    const CasTexte cas[] = {
        {kListeFiltresTitre, "A&B%",
         "Les données de \"A&B%\" n'ont pas été enregistrées.\n\nLes enregistrer maintenant ?"},
        {kListeTelechargements, "x|<b>y</b>",
         "Les données de \"x|<b>y</b>\" n'ont pas été enregistrées.\n\nLes enregistrer maintenant ?"},
        {kListeSourcesTitrage, "", "Les données de \"\" n'ont pas été enregistrées.\n\nLes enregistrer maintenant ?"},
        {kListeServeursDiffusion, "http://a&b:8000",
         "Les données du serveur \"http://a&b:8000\" n'ont pas été enregistrées.\n\nLes enregistrer maintenant ?"},
        {kListeServeurs, "100%",
         "Les données du serveur \"100%\" n'ont pas été enregistrées.\n\nLes enregistrer maintenant ?"},
    };
    for (const CasTexte &c : cas) {
        SCOPED_TRACE(c.nomElement);
        page.typeListe = c.type;
        // Replaces the elements behind the editor's back, so the list box has to be refilled
        // before a row is picked.
        page.elements = {{"other", ""}, {QString::fromUtf8(c.nomElement), ""}};
        editeur->remplirListe();
        cliquer(1);
        page.note->setText("edited");
        questions.clear();
        // No lets the move go through without saving, so one case's edit does not carry over into
        // the next.
        reponse = QMessageBox::No;
        cliquer(0);
        ASSERT_EQ(questions.size(), 1);
        EXPECT_EQ(questions.first().toStdString(), c.attendu);
    }
}

TEST_F(EditeurListe, PromptTakesTheLanguagesLineBreaks)
{
    // A language file's "|" arrives as a carriage return.
    DefinirTexte(78, QStringLiteral("Save \"%\"?\r\rNow"));
    // The "|" in the name must stay, while the carriage returns of the text itself become line
    // feeds.
    charger({"a|b", "c"});
    cliquer(0);
    EXPECT_EQ(editeur->texteInvite(), QStringLiteral("Save \"a|b\"?\n\nNow"));
}

TEST_F(EditeurListe, EveryKindOfFieldMarksAnEdit)
{
    // These fields have the panel as parent but are in no layout, so they must be found as its
    // children.
    auto *coche = new QCheckBox(panel);
    auto *combo = new QComboBox(panel);
    combo->addItems({"0", "1"});
    auto *comboLibre = new QComboBox(panel);
    comboLibre->setEditable(true);
    auto *nombre = new QSpinBox(panel);
    auto *date = new QDateEdit(panel);
    editeur->suivreModifications(panel); // again: no double connection harm

    // The changes are relative to the current value, since remplir() resets just the two line
    // edits: 1 - currentIndex() swaps 0 and 1, for instance, so a change signal is sure to follow.
    const std::pair<const char *, std::function<void()>> cas[] = {
        {"check box", [&] { coche->toggle(); }},
        {"combo box", [&] { combo->setCurrentIndex(1 - combo->currentIndex()); }},
        {"typed combo box", [&] { comboLibre->setEditText(comboLibre->currentText() + "x"); }},
        {"spin box", [&] { nombre->setValue(nombre->value() + 1); }},
        {"date edit", [&] { date->setDate(date->date().addDays(1)); }},
        {"line edit", [&] { page.note->setText(page.note->text() + "x"); }},
    };
    charger({"a"});
    for (const auto &[nom, changer] : cas) {
        SCOPED_TRACE(nom);
        // Reloading the item clears the mark left by the previous case; otherwise the red seen
        // after the change would prove nothing.
        editeur->AfficherElementListe(true, 0);
        ASSERT_FALSE(rouge());
        changer();
        EXPECT_TRUE(rouge());
    }
}

} // namespace
