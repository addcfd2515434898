// The audience servers page against a real database: what Ajouter, Valider
// and Supprimer store, the field rules of each server type, the line
// colours, the tool box's settings and signals, and the alert group.
#include "audience/audience_settings.h"
#include "audience/listener_polling.h"
#include "audience/ui/audience_page.h"
#include "audience/ui/servers_page.h"
#include "foundation/cipher.h"
#include "foundation/configuration.h"
#include "foundation/database.h"
#include "audience/audience_lists.h"
#include "foundation/texts.h"
#include "foundation/translation_registry.h"
#include "foundation/ui/shared_handlers.h"
#include "shell/script_viewer.h"
#include "support/database_fixture.h"
#include "support/list_page_fixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTabWidget>
#include <QUrl>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace ondi;

namespace {

using Page = TPageServeursAudience;

// The base class, instantiated with the page, its lists and their registration, brings the page,
// the captured questions and the prepared answers. Tests fill listes and reglages, call creer(),
// then compare three views of one server: the fields through c, the list in memory and the row in
// the table.
class PageServeursAudience : public test::FixturePageListe<Page, TListesAudience, InscrireListesAudience>
{
protected:
    // The page over the servers in memory, as at start-up.
    void creer()
    {
        // The page works on the fixture's own lists and settings, so what a test puts there before
        // this call is shown, and what the page stores can be read back from the same objects.
        page = std::make_unique<Page>(listes, reglages);
        // The test buttons are the window's shared URL tests.
        auto *partages = new TGestionnairesPartages(page.get());
        // Addresses are recorded in place of being opened, so the test buttons can be clicked
        // without starting a browser.
        partages->Ouvrir = [this](const QUrl &url) { ouvertes.append(url); };
        page->AfficherPremierServeur();
        // Points into the page just built. After page.reset() it is stale until creer() runs
        // again.
        c = &page->champs();
    }
    // The user picks a type in the combo.
    void choisirType(int type)
    {
        c->Serveurs_Type->setCurrentIndex(type);
        // Changing the index in code does not emit activated, which Qt keeps for a choice by the
        // user, so it is sent by hand.
        emit c->Serveurs_Type->activated(type);
    }
    void cliquer(int ligne)
    {
        c->Serveurs_Liste->setCurrentRow(ligne);
        QCoreApplication::processEvents();
    }
    bool rouge() const
    {
        // A red caption on Valider is how the page marks unsaved edits; the tests read it as the
        // sign that an edit of the shown server is pending.
        return c->Serveurs_Valider->palette().color(QPalette::Active, QPalette::ButtonText) == QColor(Qt::red);
    }
    QVariant colonne(const QString &nom, qint64 id)
    {
        // A column name cannot be a bound parameter, so it is joined to the query text and must be
        // a name written in a test; the id is bound.
        return ValeurUnique("SELECT " + nom + " FROM serveurs WHERE id = ?", {id});
    }
    int lignesTable() { return ValeurUnique("SELECT COUNT(*) FROM serveurs").toInt(); }
    const QList<TServeur> &serveurs() const { return listes.Serveurs.elements; }

    TReglagesAudience reglages;
    const TChampsServeursAudience *c = nullptr;
    QList<QUrl> ouvertes;
};

} // namespace

// The counter starts at 41, so the 30 servers take the numbers 42 to 71. Deleting 71 frees a place
// but not its number: the next one is 72.
TEST_F(PageServeursAudience, AjouterNamesAfterTheNextIndexAndStopsAtThirtyServers)
{
    // Servers were created and deleted before: their numbers are not reused.
    EcrireConfigurationEntier("index_serveurs", 41);
    creer();
    EXPECT_EQ(c->Serveurs_Panel->objectName(), "Serveurs_Panel");
    EXPECT_FALSE(c->Serveurs_Adresse->isEnabled());
    EXPECT_FALSE(c->Serveurs_Type->isEnabled());
    EXPECT_FALSE(c->Serveurs_Valider->isEnabled());
    EXPECT_FALSE(c->Serveurs_Supprimer->isEnabled());
    EXPECT_FALSE(c->Serveurs_AdresseTest->isEnabled());
    // A tag of -1 is the editor's state with no server shown; otherwise it is the row of the
    // server in the panel.
    EXPECT_EQ(page->editeur().tag(), -1);
    for (QWidget *w : {static_cast<QWidget *>(c->Serveurs_Type), static_cast<QWidget *>(c->Serveurs_Pseudo),
                       static_cast<QWidget *>(c->Serveurs_Adresse), static_cast<QWidget *>(c->Serveurs_Login),
                       static_cast<QWidget *>(c->Serveurs_Passe), static_cast<QWidget *>(c->Serveurs_Montage),
                       static_cast<QWidget *>(c->Serveurs_Actif), static_cast<QWidget *>(c->Serveurs_Liste),
                       static_cast<QWidget *>(c->Serveurs_URLEnvoi), static_cast<QWidget *>(c->Serveurs_Intervalle)})
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();

    QSignalSpy modifiee(page.get(), &Page::listeModifiee);
    for (int n = 1; n <= kMaxServeurs; ++n) {
        // Checked before clicking since click() does nothing on a disabled button, and the count
        // below would then fail without telling why.
        ASSERT_TRUE(c->Serveurs_Ajouter->isEnabled()) << n;
        c->Serveurs_Ajouter->click();
        ASSERT_EQ(serveurs().size(), n);
        // Taken again on each turn: the list grows by one server per click and may move its
        // elements, which would leave an older reference dangling.
        const TServeur &s = serveurs().last();
        EXPECT_EQ(s.Id, 41 + n);
        EXPECT_EQ(s.Adresse, QString("Serveur %1").arg(41 + n));
        EXPECT_EQ(colonne("adresse", s.Id).toString(), s.Adresse);
        EXPECT_EQ(c->Serveurs_Liste->currentRow(), n - 1);
        EXPECT_EQ(c->Serveurs_Liste->item(n - 1)->text(), s.Adresse);
    }
    EXPECT_EQ(modifiee.size(), kMaxServeurs);
    EXPECT_FALSE(c->Serveurs_Ajouter->isEnabled());
    // Calling the handler directly gets past the disabled button and checks that the handler
    // itself holds the limit.
    page->Serveurs_AjouterClick();
    EXPECT_EQ(serveurs().size(), kMaxServeurs);

    const TServeur &s = serveurs().first();
    EXPECT_TRUE(s.Pseudo.isEmpty());
    EXPECT_EQ(s.Login, "admin");
    EXPECT_TRUE(s.Passe.isEmpty());
    EXPECT_EQ(s.Montage, "/");
    EXPECT_TRUE(s.Actif);
    EXPECT_EQ(s.TypeServeur, Page::kTypeShoutcast);
    EXPECT_EQ(s.Etat, Page::kEtatNonTeste);
    EXPECT_EQ(s.Disponibilite, -1.0);
    // The panel shows the last one, unchanged.
    EXPECT_EQ(c->Serveurs_Adresse->text(), "Serveur 71");
    EXPECT_EQ(c->Serveurs_Login->text(), "admin");
    EXPECT_EQ(c->Serveurs_Type->currentIndex(), Page::kTypeShoutcast);
    EXPECT_TRUE(c->Serveurs_Valider->isEnabled());
    EXPECT_TRUE(c->Serveurs_Supprimer->isEnabled());
    EXPECT_FALSE(rouge());

    // Deleting one enables Ajouter again; the next server still takes a new number.
    c->Serveurs_Supprimer->click();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.at(0), "\nSupprimer le serveur sélectionné ?");
    EXPECT_EQ(lignesTable(), kMaxServeurs - 1);
    EXPECT_TRUE(c->Serveurs_Ajouter->isEnabled());
    c->Serveurs_Ajouter->click();
    EXPECT_EQ(serveurs().last().Adresse, "Serveur 72");
    EXPECT_FALSE(c->Serveurs_Ajouter->isEnabled());
}

TEST_F(PageServeursAudience, ValiderStoresTheTrimmedFieldsAndForgetsTheLastResult)
{
    creer();
    c->Serveurs_Ajouter->click();
    const qint64 id = serveurs().at(0).Id;
    // A poll had found it.
    listes.Serveurs.elements[0].Etat = Page::kEtatOK;
    listes.Serveurs.elements[0].Auditeurs = 12;

    choisirType(Page::kTypeIcecast);
    c->Serveurs_Pseudo->setText("  Radio Nord  ");
    c->Serveurs_Adresse->setText("  radio.example:8000  ");
    c->Serveurs_Login->setText(" source ");
    // The spaces, ampersand and hash make a change to the password visible, whether by trimming or
    // by treating & as a shortcut mark.
    c->Serveurs_Passe->setText(" s&cret#1 ");
    c->Serveurs_Montage->setText(" /live ");
    c->Serveurs_Actif->click();
    ASSERT_TRUE(rouge());
    QSignalSpy modifiee(page.get(), &Page::listeModifiee);
    ASSERT_TRUE(page->Serveurs_ValiderClick());
    EXPECT_FALSE(rouge());
    EXPECT_EQ(modifiee.size(), 1);

    const TServeur s = serveurs().at(0);
    EXPECT_EQ(s.Pseudo, "Radio Nord");
    EXPECT_EQ(s.Adresse, "radio.example:8000");
    // Credentials are kept exactly as typed.
    EXPECT_EQ(s.Login, " source ");
    EXPECT_EQ(s.Passe, " s&cret#1 ");
    EXPECT_EQ(s.Montage, "/live");
    EXPECT_EQ(s.TypeServeur, Page::kTypeIcecast);
    EXPECT_FALSE(s.Actif);
    // The earlier OK was obtained with the old address and type, so validating returns the server
    // to the untested state.
    EXPECT_EQ(s.Etat, Page::kEtatNonTeste);
    EXPECT_EQ(c->Serveurs_Liste->item(0)->text(), "Radio Nord");

    EXPECT_EQ(colonne("pseudo", id).toString(), "Radio Nord");
    EXPECT_EQ(colonne("adresse", id).toString(), "radio.example:8000");
    EXPECT_EQ(colonne("montage", id).toString(), "/live");
    EXPECT_EQ(colonne("login", id).toString(), " source ");
    EXPECT_EQ(colonne("type", id).toInt(), Page::kTypeIcecast);
    EXPECT_EQ(colonne("actif", id).toInt(), 0);
    // The password is enciphered in the table: the column must differ from the typed text and give
    // it back, spaces included, through DechiffrerChaine.
    const QString stocke = colonne("passe", id).toString();
    EXPECT_NE(stocke, " s&cret#1 ");
    EXPECT_EQ(DechiffrerChaine(stocke), " s&cret#1 ");

    // Without a name the line shows the address.
    c->Serveurs_Pseudo->setText("   ");
    // A name of three spaces is trimmed to nothing, and the list line falls back to the address.
    ASSERT_TRUE(page->Serveurs_ValiderClick());
    EXPECT_EQ(c->Serveurs_Liste->item(0)->text(), "radio.example:8000");

    // Loaded again, the page shows what was stored.
    page.reset();
    // The page goes before the list it shows. Emptying the list and loading it from the table
    // proves that the values come from the database and not from memory.
    listes.Serveurs = {};
    ASSERT_TRUE(ChargerListe(kListeServeurs));
    creer();
    EXPECT_EQ(c->Serveurs_Liste->currentRow(), 0);
    EXPECT_EQ(c->Serveurs_Adresse->text(), "radio.example:8000");
    EXPECT_EQ(c->Serveurs_Passe->text(), " s&cret#1 ");
    EXPECT_EQ(c->Serveurs_Type->currentIndex(), Page::kTypeIcecast);
    EXPECT_FALSE(c->Serveurs_Actif->isChecked());
    EXPECT_TRUE(c->Serveurs_Login->isEnabled());
    EXPECT_FALSE(rouge());
}

TEST_F(PageServeursAudience, AnEmptyAddressIsRefusedExceptForTheAudienceService)
{
    struct Cas
    {
        int type;
        QString adresse;
        bool accepte;
    };
    // The row for kTypeRadionomy passes with an empty address because that type is identified by
    // its login and its address field is greyed out. Blank text counts as empty: space, tab, space
    // is refused like no text at all.
    const Cas cas[] = {
        {Page::kTypeShoutcast, "", false}, {Page::kTypeIcecast, " \t ", false}, {Page::kTypeShoutcast2, "  ", false},
        {Page::kTypeRadionomy, "", true},  {Page::kTypeSteamcast, "h:1", true},
    };
    creer();
    c->Serveurs_Ajouter->click();
    const qint64 id = serveurs().at(0).Id;
    for (const Cas &k : cas) {
        SCOPED_TRACE(k.type);
        avertissements.clear();
        choisirType(k.type);
        c->Serveurs_Adresse->setText(k.adresse);
        // The login holds the radio's identifier in the service's case; giving it in every case
        // leaves the address as the field in question.
        c->Serveurs_Login->setText("uid-1");
        ASSERT_TRUE(rouge());
        EXPECT_EQ(page->Serveurs_ValiderClick(), k.accepte);
        if (k.accepte) {
            EXPECT_TRUE(avertissements.isEmpty());
            EXPECT_EQ(serveurs().at(0).TypeServeur, k.type);
            EXPECT_EQ(colonne("adresse", id).toString(), k.adresse.trimmed());
            EXPECT_FALSE(rouge());
        } else {
            ASSERT_EQ(avertissements.size(), 1);
            EXPECT_EQ(avertissements.at(0), "Les données ne peuvent pas être vides.\n\nModification non enregistrée.");
            // A refusal must touch neither the list nor the table: both still hold the address
            // stored before, and the red caption keeps the edit pending.
            EXPECT_FALSE(serveurs().at(0).Adresse.trimmed().isEmpty());
            EXPECT_FALSE(colonne("adresse", id).toString().trimmed().isEmpty());
            EXPECT_TRUE(rouge());
        }
        // The next case starts from a stored address.
        c->Serveurs_Adresse->setText("h:1");
        // Back to a type that requires an address, stored together with h:1, so a later case
        // cannot pass or fail because of what the previous one left.
        choisirType(Page::kTypeShoutcast);
        ASSERT_TRUE(page->Serveurs_ValiderClick());
    }
}

TEST_F(PageServeursAudience, FieldsFollowTheServerType)
{
    struct Cas
    {
        int type;
        bool montage, login, passe, adresse;
        QString legendeMontage, legendeLogin;
    };
    const Cas cas[] = {
        {Page::kTypeShoutcast, false, false, true, true, "Montage :", "Login :"},
        {Page::kTypeIcecast, true, true, true, true, "Montage :", "Login :"},
        {Page::kTypeSteamcast, true, false, false, true, "Montage :", "Login :"},
        {Page::kTypeRadionomy, false, true, false, false, "Montage :", "Radio UID :"},
        {Page::kTypeShoutcast2, true, true, true, true, "Identifiant :", "Login :"},
    };
    creer();
    c->Serveurs_Ajouter->click();
    // Two servers are needed because the end of the test moves between them; the type changes
    // below apply to the second, and the first keeps the default type.
    c->Serveurs_Ajouter->click();
    ASSERT_TRUE(page->Serveurs_ValiderClick());
    for (const Cas &k : cas) {
        SCOPED_TRACE(k.type);
        choisirType(k.type);
        EXPECT_TRUE(rouge()); // picking a type is an edit
        EXPECT_EQ(c->Serveurs_Montage->isEnabled(), k.montage);
        EXPECT_EQ(c->Serveurs_MontageLabel->isEnabled(), k.montage);
        EXPECT_EQ(c->Serveurs_Login->isEnabled(), k.login);
        EXPECT_EQ(c->Serveurs_LoginLabel->isEnabled(), k.login);
        EXPECT_EQ(c->Serveurs_Passe->isEnabled(), k.passe);
        EXPECT_EQ(c->Serveurs_PasseLabel->isEnabled(), k.passe);
        EXPECT_EQ(c->Serveurs_Adresse->isEnabled(), k.adresse);
        EXPECT_EQ(c->Serveurs_AdresseLabel->isEnabled(), k.adresse);
        EXPECT_EQ(c->Serveurs_MontageLabel->text(), k.legendeMontage);
        EXPECT_EQ(c->Serveurs_LoginLabel->text(), k.legendeLogin);
        EXPECT_EQ(c->Serveurs_Login->accessibleName(), k.legendeLogin);
        EXPECT_TRUE(c->Serveurs_Type->isEnabled());
        EXPECT_TRUE(c->Serveurs_Pseudo->isEnabled());
        // Storing after each case clears the red caption, so the check at the top of the next turn
        // proves that picking the type marked the edit.
        ASSERT_TRUE(page->Serveurs_ValiderClick());
    }

    // Shoutcast 2: the mount holds the stream identifier, a whole number.
    const std::pair<QString, QString> identifiants[] = {{"/", "0"}, {" 7 ", "7"}, {"abc", "0"}, {"-2", "-2"}};
    // Text that is no whole number becomes 0, blanks around a number are dropped and a negative
    // number is kept: "/" gives 0, " 7 " gives 7 and -2 stays -2.
    for (const auto &[saisi, attendu] : identifiants) {
        // The mount is typed under a type that leaves it as text; the conversion happens on the
        // way to Shoutcast 2, so passing through Icecast makes each sample go through it.
        choisirType(Page::kTypeIcecast);
        c->Serveurs_Montage->setText(saisi);
        choisirType(Page::kTypeShoutcast2);
        EXPECT_EQ(c->Serveurs_Montage->text(), attendu) << saisi.toStdString();
    }
    ASSERT_TRUE(page->Serveurs_ValiderClick());

    // Showing a stored server applies its type's rules without marking an edit.
    cliquer(0);
    EXPECT_EQ(c->Serveurs_Type->currentIndex(), Page::kTypeShoutcast);
    EXPECT_FALSE(c->Serveurs_Login->isEnabled());
    EXPECT_EQ(c->Serveurs_MontageLabel->text(), "Montage :");
    cliquer(1);
    EXPECT_EQ(c->Serveurs_MontageLabel->text(), "Identifiant :");
    EXPECT_TRUE(c->Serveurs_Login->isEnabled());
    EXPECT_FALSE(rouge());

    // An empty panel keeps every field disabled, whatever type is picked.
    reponseOui = true;
    c->Serveurs_Supprimer->click();
    c->Serveurs_Supprimer->click();
    ASSERT_TRUE(serveurs().isEmpty());
    EXPECT_EQ(page->editeur().tag(), -1);
    EXPECT_EQ(c->Serveurs_MontageLabel->text(), "Montage :");
    // The combo is disabled now, so the handler is called directly: with no server shown it must
    // not apply the type's rules, even for Icecast, which otherwise enables all four fields.
    page->Serveurs_TypeSelect(Page::kTypeIcecast);
    for (QWidget *w : {static_cast<QWidget *>(c->Serveurs_Montage), static_cast<QWidget *>(c->Serveurs_Login),
                       static_cast<QWidget *>(c->Serveurs_Passe), static_cast<QWidget *>(c->Serveurs_Adresse),
                       static_cast<QWidget *>(c->Serveurs_Pseudo), static_cast<QWidget *>(c->Serveurs_Type),
                       static_cast<QWidget *>(c->Serveurs_Valider)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    for (QLineEdit *e :
         {c->Serveurs_Montage, c->Serveurs_Login, c->Serveurs_Passe, c->Serveurs_Adresse, c->Serveurs_Pseudo})
        EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
    EXPECT_EQ(c->Serveurs_Type->currentIndex(), -1);
    EXPECT_FALSE(rouge());
}

TEST_F(PageServeursAudience, AddressColourAndTestButtons)
{
    struct Cas
    {
        QString adresse;
        bool valide;
    };
    const Cas cas[] = {
        {"radio.example:8000", true},
        {"  10.0.0.1:8000  ", true},
        {"", false},
        {"   ", false},
        {"http://radio.example", false},
        {"radio example:80", false},
        {"radio.example\t:80", false},
    };
    creer();
    c->Serveurs_Ajouter->click();
    // Spaces around the address are tolerated, while a space or tab inside it and a leading scheme
    // are refused; the field holds a bare host and port.
    for (const Cas &k : cas) {
        SCOPED_TRACE(k.adresse.toStdString());
        c->Serveurs_Adresse->setText(k.adresse);
        // Calling this handler makes the page judge the current address again without a click that
        // would toggle the box.
        page->Serveurs_ActifClick();
        EXPECT_EQ(c->Serveurs_Adresse->palette().color(QPalette::Text), k.valide ? QColor(Qt::blue) : QColor(Qt::red));
        EXPECT_EQ(c->Serveurs_AdresseTest->isEnabled(), k.valide);
    }
    EXPECT_TRUE(rouge());

    c->Serveurs_Adresse->setText(" radio.example:8000 ");
    c->Serveurs_AdresseTest->click();
    ASSERT_EQ(ouvertes.size(), 1);
    EXPECT_EQ(ouvertes.at(0), QUrl("http://radio.example:8000"));

    // The script's address: its test button follows the text.
    c->Serveurs_Outil->setChecked(true);
    // Blanks alone count as no address and disable the button. The box was ticked first because a
    // checkable QGroupBox disables its content while unticked.
    c->Serveurs_URLEnvoi->setText("   ");
    EXPECT_FALSE(c->Serveurs_URLEnvoiTest->isEnabled());
    c->Serveurs_URLEnvoi->setText(" https://radio.example/phpanalyse.php ");
    EXPECT_TRUE(c->Serveurs_URLEnvoiTest->isEnabled());
    c->Serveurs_URLEnvoiTest->click();
    ASSERT_EQ(ouvertes.size(), 2);
    EXPECT_EQ(ouvertes.at(1), QUrl("https://radio.example/phpanalyse.php"));
}

TEST_F(PageServeursAudience, SupprimerAsksThenShowsTheNeighbour)
{
    creer();
    for (int i = 0; i < 3; ++i)
        c->Serveurs_Ajouter->click();
    // Kept by id, since the positions shift: once the second server is gone, the third is found at
    // position 1.
    const qint64 troisieme = serveurs().at(2).Id;
    cliquer(1);
    ASSERT_EQ(page->editeur().tag(), 1);

    reponseOui = false;
    c->Serveurs_Supprimer->click();
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(serveurs().size(), 3);
    EXPECT_EQ(lignesTable(), 3);

    // The Delete key of the list asks too.
    reponseOui = true;
    QSignalSpy modifiee(page.get(), &Page::listeModifiee);
    QTest::keyClick(c->Serveurs_Liste, Qt::Key_Delete);
    EXPECT_EQ(questions.size(), 2);
    ASSERT_EQ(serveurs().size(), 2);
    EXPECT_EQ(lignesTable(), 2);
    EXPECT_EQ(modifiee.size(), 1);
    EXPECT_EQ(c->Serveurs_Liste->count(), 2);
    // The selection stays at position 1, which now holds the former third server, and the tag
    // follows, so the panel shows that server.
    EXPECT_EQ(c->Serveurs_Liste->currentRow(), 1);
    EXPECT_EQ(page->editeur().tag(), 1);
    EXPECT_EQ(serveurs().at(1).Id, troisieme);
    EXPECT_EQ(c->Serveurs_Adresse->text(), serveurs().at(1).Adresse);

    // Deleting the last line shows the one before it.
    c->Serveurs_Supprimer->click();
    EXPECT_EQ(c->Serveurs_Liste->currentRow(), 0);
    EXPECT_EQ(page->editeur().tag(), 0);
    c->Serveurs_Supprimer->click();
    EXPECT_TRUE(serveurs().isEmpty());
    EXPECT_EQ(lignesTable(), 0);
    EXPECT_EQ(page->editeur().tag(), -1);
    EXPECT_FALSE(c->Serveurs_Supprimer->isEnabled());
    EXPECT_FALSE(c->Serveurs_Valider->isEnabled());
    EXPECT_TRUE(c->Serveurs_Ajouter->isEnabled());
    // With no server shown the handler returns without asking. The count of 4 is one refusal, one
    // Delete key and two clicks on the button.
    page->Serveurs_SupprimerClick();
    EXPECT_EQ(questions.size(), 4);
}

TEST_F(PageServeursAudience, UnsavedEditsAreOfferedUnderTheServersAddress)
{
    creer();
    c->Serveurs_Ajouter->click();
    c->Serveurs_Ajouter->click();
    cliquer(0);
    c->Serveurs_Pseudo->setText("Nord & Sud");
    c->Serveurs_Adresse->setText("nord:8000");
    // Changing row with edits pending opens the prompt; Yes stores the first server and lets the
    // move to the second go on, as the tag of 1 shows.
    reponseInvite = QMessageBox::Yes;
    cliquer(1);
    ASSERT_EQ(invites.size(), 1);
    // The stored address, not the name.
    EXPECT_EQ(invites.at(0),
              "Les données du serveur \"Serveur 1\" n'ont pas été enregistrées.\n\n"
              "Les enregistrer maintenant ?");
    EXPECT_EQ(serveurs().at(0).Adresse, "nord:8000");
    EXPECT_EQ(c->Serveurs_Liste->item(0)->text(), "Nord & Sud");
    EXPECT_EQ(page->editeur().tag(), 1);
}

TEST_F(PageServeursAudience, LineColoursFollowTheLastPoll)
{
    TListe<TServeur> liste;
    struct Cas
    {
        bool actif;
        int etat;
        QColor texte;
    };
    // An inactive server is black with state 3 as with state 1, while an active one is green for
    // 3, red for 0 to 2 and black for -1.
    const Cas cas[] = {
        {true, 3, QColor(Qt::darkGreen)}, {true, 0, QColor(Qt::red)},    {true, 1, QColor(Qt::red)},
        {true, 2, QColor(Qt::red)},       {true, -1, QColor(Qt::black)}, {false, 3, QColor(Qt::black)},
        {false, 1, QColor(Qt::black)},
    };
    for (const Cas &k : cas) {
        TServeur s;
        s.Actif = k.actif;
        s.Etat = k.etat;
        liste.elements.append(s);
    }
    TDessinServeursAudience dessin(liste);
    for (int i = 0; i < int(std::size(cas)); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dessin.apparence(i, false).texte, cas[i].texte);
        // An invalid colour stands for no background of its own; yellow is kept for the selected
        // line, whose text keeps its state colour.
        EXPECT_FALSE(dessin.apparence(i, false).fond.isValid());
        EXPECT_EQ(dessin.apparence(i, true).texte, cas[i].texte);
        EXPECT_EQ(dessin.apparence(i, true).fond, QColor(Qt::yellow));
    }
    // Position 7 is one past the last server: the look of a line that has no server must be plain
    // black, not a read beyond the list.
    EXPECT_EQ(dessin.apparence(int(std::size(cas)), false).texte, QColor(Qt::black));

    // On screen: the selected line is painted on yellow, the others on the list's ground.
    creer();
    c->Serveurs_Ajouter->click();
    c->Serveurs_Ajouter->click();
    cliquer(0);
    page->resize(800, 600);
    page->show();
    QCoreApplication::processEvents();
    const QImage image = c->Serveurs_Liste->viewport()->grab().toImage();
    const QRect l0 = c->Serveurs_Liste->visualItemRect(c->Serveurs_Liste->item(0));
    const QRect l1 = c->Serveurs_Liste->visualItemRect(c->Serveurs_Liste->item(1));
    // The image is in device pixels and the line rectangles are in logical ones, so the points are
    // scaled. With a ratio of 2, the point (100, 10) is read at (200, 20). The samples lie near
    // the right edge, away from where a short name is drawn.
    const qreal r = c->Serveurs_Liste->viewport()->devicePixelRatioF();
    EXPECT_EQ(image.pixelColor(QPoint(l0.right() - 2, l0.center().y()) * r), QColor(Qt::yellow));
    EXPECT_NE(image.pixelColor(QPoint(l1.right() - 2, l1.center().y()) * r), QColor(Qt::yellow));
}

TEST_F(PageServeursAudience, ToolBoxShowsAndEditsTheSettings)
{
    reglages.Outil = true;
    reglages.ScriptPHP = true;
    reglages.URLEnvoi = "https://radio.example/phpanalyse.php";
    // Beyond the spin box's range, so the value shown is the maximum; it must also be written back
    // to the settings, or they would keep 99 while the page shows another number.
    reglages.Intervalle = 99;
    creer();
    QSignalSpy changes(page.get(), &Page::reglagesChanges);
    QSignalSpy intervalle(page.get(), &Page::intervalleChange);
    QSignalSpy outil(page.get(), &Page::outilChange);
    // The spies exist already, so this loading shows that filling the controls from the settings
    // does not pass for a change by the user.
    page->ChargerReglages();
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_TRUE(outil.isEmpty());
    EXPECT_TRUE(c->Serveurs_Outil->isChecked());
    EXPECT_TRUE(c->Serveurs_Serveur->isChecked());
    EXPECT_EQ(c->Serveurs_URLEnvoi->text(), "https://radio.example/phpanalyse.php");
    // Out of range: the spin box's value is what polling uses.
    EXPECT_EQ(c->Serveurs_Intervalle->value(), Page::kIntervalleMax);
    EXPECT_EQ(reglages.Intervalle, Page::kIntervalleMax);
    // The bandwidth reminder is for direct mode only.
    EXPECT_TRUE(c->Serveurs_LabelPanel->isHidden());
    EXPECT_FALSE(c->Serveurs_LabelPanel->text().isEmpty());

    c->Serveurs_Ordinateur->click();
    // The page is not on screen, so isVisible() would be false in both modes; isHidden() tells
    // whether the label itself was hidden.
    EXPECT_FALSE(c->Serveurs_LabelPanel->isHidden());
    EXPECT_FALSE(reglages.ScriptPHP);
    // Switching one radio button on turns the other off, yet the settings change is announced
    // once. The count runs on through the test: 1, 2, then 3 after the address.
    EXPECT_EQ(changes.size(), 1);
    c->Serveurs_Serveur->click();
    EXPECT_TRUE(c->Serveurs_LabelPanel->isHidden());
    EXPECT_TRUE(reglages.ScriptPHP);
    EXPECT_EQ(changes.size(), 2);

    c->Serveurs_URLEnvoi->setText("http://autre.example/a.php");
    EXPECT_EQ(reglages.URLEnvoi, "http://autre.example/a.php");
    EXPECT_EQ(changes.size(), 3);

    c->Serveurs_Intervalle->setValue(5);
    EXPECT_EQ(reglages.Intervalle, 5);
    ASSERT_EQ(intervalle.size(), 1);
    EXPECT_EQ(intervalle.at(0).at(0).toInt(), 5);

    // "PHP..." offers the companion script with the script's address.
    QSignalSpy script(page.get(), &Page::afficherScript);
    c->Serveurs_URLEnvoi->setText("  https://radio.example/phpanalyse.php ");
    c->Serveurs_EnvoiPHP->click();
    ASSERT_EQ(script.size(), 1);
    const TDemandeScript args = script.at(0).at(0).value<TDemandeScript>();
    EXPECT_EQ(args.Ressource, "PHPAnalyse");
    EXPECT_TRUE(args.Recherche.isEmpty());
    EXPECT_TRUE(args.Remplacement.isEmpty());
    EXPECT_EQ(args.NomPropose, "phpanalyse.php");
    EXPECT_EQ(args.Url, "https://radio.example/phpanalyse.php");
    EXPECT_TRUE(args.Texte.isEmpty());
    EXPECT_TRUE(args.Extension.isEmpty());

    c->Serveurs_Outil->setChecked(false);
    EXPECT_FALSE(reglages.Outil);
    ASSERT_EQ(outil.size(), 1);
    EXPECT_FALSE(outil.at(0).at(0).toBool());
}

TEST_F(PageServeursAudience, ForcerMajRunsAtOnceWhenTheToolBecomesReadyAndRawWithCtrl)
{
    creer();
    c->Serveurs_Ajouter->click();
    // The shell answers a change of the box with whether polling is ready.
    bool configuree = true;
    // Plays the shell's part: the slot runs inside setChecked, so the button's state is settled
    // when that call returns. The answer depends on configuree, which the test changes to simulate
    // missing settings.
    QObject::connect(page.get(), &Page::outilChange, page.get(),
                     [&](bool actif) { page->DefinirForcerMiseAJourActif(actif && configuree); });
    QSignalSpy forcer(page.get(), &Page::forcerMiseAJour);
    EXPECT_FALSE(c->Serveurs_ForcerMAJ->isEnabled());

    c->Serveurs_Outil->setChecked(true);
    EXPECT_TRUE(reglages.Outil);
    EXPECT_TRUE(c->Serveurs_ForcerMAJ->isEnabled());
    // Ticking the box with a ready answer starts a run with no click on the button. The argument
    // is false for a normal run and true for a raw one.
    ASSERT_EQ(forcer.size(), 1);
    EXPECT_FALSE(forcer.at(0).at(0).toBool());

    // Switched off: nothing runs, and the button is greyed out.
    c->Serveurs_Outil->setChecked(false);
    EXPECT_FALSE(c->Serveurs_ForcerMAJ->isEnabled());
    EXPECT_EQ(forcer.size(), 1);
    page->Serveurs_ForcerMAJClick();
    EXPECT_EQ(forcer.size(), 1);

    // Switched on but not configured: no run either.
    configuree = false;
    c->Serveurs_Outil->setChecked(true);
    EXPECT_FALSE(c->Serveurs_ForcerMAJ->isEnabled());
    EXPECT_EQ(forcer.size(), 1);

    // The shell reports a run over: the button comes back.
    page->DefinirForcerMiseAJourActif(true);
    // Readiness reported while the box was already ticked enables the button but starts nothing,
    // so the count goes from 1 to 3 with the two clicks below.
    ASSERT_TRUE(c->Serveurs_ForcerMAJ->isEnabled());
    page->show();
    // Mouse events are sent because click() takes no modifier keys; holding Ctrl turns the
    // argument to true.
    QTest::mouseClick(c->Serveurs_ForcerMAJ, Qt::LeftButton);
    QTest::mouseClick(c->Serveurs_ForcerMAJ, Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(forcer.size(), 3);
    EXPECT_FALSE(forcer.at(1).at(0).toBool());
    EXPECT_TRUE(forcer.at(2).at(0).toBool());

    // A run busy: the button is disabled and pressing it does nothing.
    page->DefinirForcerMiseAJourActif(false);
    page->Serveurs_ForcerMAJClick();
    EXPECT_EQ(forcer.size(), 3);

    // Readiness reported while the box was off does not enable the button,
    // and does not hold back the run when the box is ticked again.
    configuree = true;
    c->Serveurs_Outil->setChecked(false);
    page->DefinirForcerMiseAJourActif(true);
    EXPECT_FALSE(c->Serveurs_ForcerMAJ->isEnabled());
    c->Serveurs_Outil->setChecked(true);
    ASSERT_EQ(forcer.size(), 4);
    EXPECT_FALSE(forcer.at(3).at(0).toBool());
}

TEST_F(PageServeursAudience, ThePasswordIsShownNowhereButInItsMaskedField)
{
    TServeur s;
    s.Adresse = "radio.example:8000";
    s.Pseudo = "Radio";
    s.Login = "admin";
    s.Passe = "Zq9-secret";
    s.TypeServeur = Page::kTypeIcecast;
    listes.Serveurs.elements.append(s);
    ASSERT_TRUE(EnregistrerListe(kListeServeurs));
    creer();
    ASSERT_EQ(c->Serveurs_Passe->text(), "Zq9-secret");
    EXPECT_EQ(c->Serveurs_Passe->echoMode(), QLineEdit::Password);
    EXPECT_NE(c->Serveurs_Passe->displayText(), "Zq9-secret");

    c->Serveurs_Pseudo->setText("Radio 2"); // an edit, so that the prompt text exists
    EXPECT_FALSE(page->editeur().texteInvite().contains("Zq9"));
    // Walks through the page's descendants, with the password field as the one exception. The
    // fragment Zq9 is searched for instead of the whole password, so a cut or decorated copy is
    // found too.
    for (QWidget *w : page->findChildren<QWidget *>()) {
        if (w == c->Serveurs_Passe)
            continue;
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_FALSE(w->accessibleName().contains("Zq9"));
        EXPECT_FALSE(w->toolTip().contains("Zq9"));
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            EXPECT_FALSE(e->text().contains("Zq9"));
        }
        if (auto *l = qobject_cast<QLabel *>(w)) {
            EXPECT_FALSE(l->text().contains("Zq9"));
        }
    }
    // The lines of the list are items and not widgets, so the walk above does not reach them.
    for (int i = 0; i < c->Serveurs_Liste->count(); ++i)
        EXPECT_FALSE(c->Serveurs_Liste->item(i)->text().contains("Zq9"));
}

// The group "Alerte": the settings in the controls, their captions toggling
// the boxes, each change back in the settings, and "PHP..." offering the
// servers' alert script, which the viewer finds under that name.
TEST_F(PageServeursAudience, AlertGroupShowsAndEditsTheServersAlert)
{
    reglages.Alertes.Serveurs = {true, false, QStringLiteral("https://radio.example/php_alerte_serveurs.php")};
    reglages.Alertes.Pannes = 15;
    creer();
    EXPECT_TRUE(c->Serveurs_Alertes1->isChecked());
    EXPECT_FALSE(c->Serveurs_Alertes2->isChecked());
    EXPECT_EQ(c->Serveurs_AlertesURL->text(), "https://radio.example/php_alerte_serveurs.php");
    // Out of range: the count in force is the one shown.
    EXPECT_EQ(c->Serveurs_AlertesPannes->value(), kPannesMax);
    EXPECT_EQ(reglages.Alertes.Pannes, kPannesMax);
    EXPECT_EQ(c->Serveurs_AlertesFenetreLabel->text(), "Fenêtre surgissante");
    EXPECT_EQ(c->Serveurs_AlertesURLLabel->text(), "Appel URL :");
    EXPECT_EQ(c->Serveurs_AlertesFenetreLabel->buddy(), c->Serveurs_Alertes1);
    EXPECT_EQ(c->Serveurs_AlertesURLLabel->buddy(), c->Serveurs_Alertes2);
    EXPECT_EQ(c->Serveurs_AlertesPannesLabel->text(), "Sondages en échec avant l'alerte");
    EXPECT_EQ(c->Serveurs_AlertesPannesLabel->buddy(), c->Serveurs_AlertesPannes);

    // A QLabel's buddy merely receives focus from a shortcut, so a click on the caption toggles
    // the box because the page handles it; the setting must follow as for a click on the box.
    QTest::mouseClick(c->Serveurs_AlertesFenetreLabel, Qt::LeftButton);
    EXPECT_FALSE(c->Serveurs_Alertes1->isChecked());
    EXPECT_FALSE(reglages.Alertes.Serveurs.Fenetre);
    QTest::mouseClick(c->Serveurs_AlertesURLLabel, Qt::LeftButton);
    EXPECT_TRUE(c->Serveurs_Alertes2->isChecked());
    EXPECT_TRUE(reglages.Alertes.Serveurs.Url);
    c->Serveurs_Alertes1->click();
    EXPECT_TRUE(reglages.Alertes.Serveurs.Fenetre);
    c->Serveurs_AlertesURL->setText(QStringLiteral("http://autre.example/a.php"));
    EXPECT_EQ(reglages.Alertes.Serveurs.Adresse, "http://autre.example/a.php");
    c->Serveurs_AlertesPannes->setValue(3);
    EXPECT_EQ(reglages.Alertes.Pannes, 3);
    // The other kinds are their own pages' business.
    EXPECT_FALSE(reglages.Alertes.Telechargements.Fenetre || reglages.Alertes.Telechargements.Url);
    EXPECT_FALSE(reglages.Alertes.Podcasts.Fenetre || reglages.Alertes.Podcasts.Url);

    QSignalSpy script(page.get(), &Page::afficherScript);
    c->Serveurs_AlertesPHP->click();
    ASSERT_EQ(script.size(), 1);
    EXPECT_EQ(script.at(0).at(0).value<TDemandeScript>().Ressource, "PHPALERTE_SERVEURS");
    EXPECT_EQ(script.at(0).at(0).value<TDemandeScript>().NomPropose, "php_alerte_serveurs.php");
    const TDemandeScript alerte = script.at(0).at(0).value<TDemandeScript>();
    // The alert script is offered as it is: unlike the request for the polling script, this one
    // carries no address either.
    for (const QString &vide : {alerte.Recherche, alerte.Remplacement, alerte.Url, alerte.Texte, alerte.Extension})
        EXPECT_TRUE(vide.isEmpty());
    // The scripts of the two other alert kinds are looked up here as well, so a resource name
    // missing from the program is caught.
    for (const char *nom : {"PHPALERTE_SERVEURS", "PHPALERTE_TELECHARGEMENT", "PHPALERTE_PODCASTING"})
        EXPECT_TRUE(LireRessourceScript(QString::fromLatin1(nom)).has_value()) << nom;
}

// A one-shot alert of the servers unchecks the boxes that fired, and the
// page follows; an address that is not http leaves the URL box checked.
TEST_F(PageServeursAudience, AFiredServersAlertUnchecksItsBoxesOnThePage)
{
    reglages.Alertes.Serveurs = {true, true, QStringLiteral("ftp://radio.example/a.php")};
    TSondageAudience sondage(listes, reglages);
    sondage.HorlogeEnvoiServeurs.stop();
    QList<int> montrees;
    QObject::connect(&sondage.Alertes, &TAlertes::MontrerAlerte, [&montrees](int type) { montrees.append(type); });
    TPageAudience audience(sondage, listes, reglages);
    const TChampsServeursAudience &champs = audience.pageServeurs()->champs();
    ASSERT_TRUE(champs.Serveurs_Alertes1->isChecked());

    // Both boxes are ticked but the address starts with ftp, so the window is shown and its box
    // cleared while the URL box keeps its tick. Settings and page are compared separately, since
    // the page must follow a change it did not make.
    sondage.Alertes.DeclencherAlerte(true, true, true, QList<QPair<QString, QString>>{{"adresse1", "a:8000"}},
                                     kAlerteServeurs, reglages.Alertes.Serveurs.Adresse);
    EXPECT_EQ(montrees, QList<int>{kAlerteServeurs});
    EXPECT_FALSE(champs.Serveurs_Alertes1->isChecked());
    EXPECT_TRUE(champs.Serveurs_Alertes2->isChecked());
    EXPECT_FALSE(reglages.Alertes.Serveurs.Fenetre);
    EXPECT_TRUE(reglages.Alertes.Serveurs.Url);
}

// Another language applied: every caption and name of the page and its tab
// follows at once, the type's own captions those of the server shown; this
// is no edit of that server. Back in French, the French texts return.
class PageServeursAudienceTraduite : public PageServeursAudience
{
protected:
    void TearDown() override
    {
        // Done here and not in the test alone, because a failed ASSERT would leave the test with
        // the texts still in English for the ones that follow. The refresh comes before the base
        // class is torn down.
        RetablirTextesFrancais();
        RegistreTraduction().Actualiser();
        PageServeursAudience::TearDown();
    }
};

TEST_F(PageServeursAudienceTraduite, CaptionsNamesAndTheTypesCaptionsFollowTheLanguage)
{
    TSondageAudience sondage(listes, reglages);
    sondage.HorlogeEnvoiServeurs.stop();
    TPageAudience audience(sondage, listes, reglages);
    Page *serveurs = audience.pageServeurs();
    // This page belongs to the audience page and not to creer(), so c is pointed at it by hand for
    // choisirType() and rouge() to work on it.
    c = &serveurs->champs();
    c->Serveurs_Ajouter->click();
    choisirType(Page::kTypeRadionomy);
    ASSERT_TRUE(serveurs->Serveurs_ValiderClick());
    ASSERT_FALSE(rouge());

    struct Cas
    {
        int numero;
        QString traduit;
        std::function<QString()> lu;
    };
    // Each entry ties a text number to a widget that shows it. A | in a stored text becomes a line
    // break in the label, so the last reader turns it back for the comparison.
    const Cas cas[] = {
        {141, "Servers", [&] { return audience.classeur()->tabText(0); }},
        {186, "&Add", [&] { return c->Serveurs_Ajouter->text(); }},
        {199, "Active", [&] { return c->Serveurs_Actif->accessibleName(); }},
        {703, "Radio UID:", [&] { return c->Serveurs_LoginLabel->text(); }},
        {703, "Radio UID:", [&] { return c->Serveurs_Login->accessibleName(); }},
        {550, "Audience monitoring", [&] { return c->Serveurs_Outil->title(); }},
        {706, "On this computer", [&] { return c->Serveurs_Ordinateur->text(); }},
        // A box without text takes the name of its caption label.
        {249, "Pop-up window", [&] { return c->Serveurs_Alertes1->accessibleName(); }},
        {716, "Failing polls before the alert", [&] { return c->Serveurs_AlertesPannesLabel->text(); }},
        {716, "Failing polls before the alert", [&] { return c->Serveurs_AlertesPannes->accessibleName(); }},
        {712, "Test the server address", [&] { return c->Serveurs_AdresseTest->accessibleName(); }},
        {710, "Audience servers", [&] { return c->Serveurs_Liste->accessibleName(); }},
        {551, "Mind|the bandwidth", [&] { return c->Serveurs_LabelPanel->text().replace(u'\n', u'|'); }},
    };
    QStringList francais;
    // Numbers 703 and 716 occur twice. Their second reading follows DefinirTexte but still returns
    // French, because widgets are rewritten by Actualiser and not by DefinirTexte.
    for (const Cas &k : cas) {
        francais << k.lu();
        DefinirTexte(k.numero, k.traduit);
    }
    RegistreTraduction().Actualiser();
    for (const Cas &k : cas)
        EXPECT_EQ(k.lu(), k.traduit) << k.numero;
    EXPECT_FALSE(rouge()) << "a change of language is no edit";
    EXPECT_EQ(c->Serveurs_Type->currentIndex(), Page::kTypeRadionomy);

    RetablirTextesFrancais();
    RegistreTraduction().Actualiser();
    for (int i = 0; i < std::ssize(cas); ++i)
        EXPECT_EQ(cas[i].lu(), francais.at(i)) << cas[i].numero;
    EXPECT_EQ(c->Serveurs_LoginLabel->text(), "Radio UID :");
}
