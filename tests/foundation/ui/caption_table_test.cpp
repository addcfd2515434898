// A page's captions tied to their text numbers once: every kind of text a
// table holds follows the language applied, and the table goes with its page.
#include "foundation/ui/caption_table.h"

#include "foundation/texts.h"
#include "foundation/translation_registry.h"
#include "foundation/ui/page_widgets.h"
#include "support/language_support.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

constexpr int kLibelle = 15;
constexpr int kBouton = 16;
constexpr int kGroupe = 17;
constexpr int kBulle = 18;
constexpr int kTous = 19;
constexpr int kNom = 20;

// A page whose captions are set up from outside it, as a page factory does.
struct Page
{
    QPointer<QWidget> page = new QWidget;
    QLineEdit *champ = new QLineEdit(page);
    QPushButton *bouton = new QPushButton(page);
    QGroupBox *groupe = new QGroupBox(page);
    QComboBox *liste = new QComboBox(page);
    QLabel *libelle = nullptr;
    int ensuite = 0;

    Page()
    {
        liste->addItems({QString(), QStringLiteral("Serveur A")});
        TLegendes &t = TLegendes::Pour(page);
        libelle = t.Etiquette(kLibelle, champ);
        t.Legende(bouton, kBouton, QStringLiteral("..."));
        t.Legende(groupe, kGroupe);
        t.Bulle(bouton, kBulle);
        t.Element(liste, 0, kTous);
        t.Element(liste, 5, kTous); // no such item: left alone
        t.Nom(liste, kNom, kLibelle);
        t.Inscrire(page, [this] { ++ensuite; });
    }
    ~Page() { delete page; }
};

} // namespace

TEST(TableDeLegendes, EveryTextFollowsTheLanguageAndTheTableGoesWithItsPage)
{
    const auto attendu = [](Page &p, const QString &libelle, const QString &bouton, const QString &groupe,
                            const QString &bulle, const QString &tous, const QString &nom) {
        EXPECT_EQ(p.libelle->text(), libelle);
        EXPECT_EQ(p.champ->accessibleName(), NomSansRaccourci(libelle));
        EXPECT_EQ(test::Legende(p.bouton), bouton + QStringLiteral("..."));
        EXPECT_EQ(test::Legende(p.groupe), groupe);
        EXPECT_EQ(p.bouton->toolTip(), bulle);
        EXPECT_EQ(p.bouton->accessibleDescription(), bulle);
        EXPECT_EQ(p.liste->itemText(0), tous);
        EXPECT_EQ(p.liste->itemText(1), QStringLiteral("Serveur A"));
        EXPECT_EQ(p.liste->count(), 2);
        EXPECT_EQ(p.liste->accessibleName(), NomSansRaccourci(libelle + u' ' + nom));
    };

    Page p;
    // Registered: the texts in force are in place at once, then the rest.
    attendu(p, Texte(kLibelle), Texte(kBouton), Texte(kGroupe), Texte(kBulle), Texte(kTous), Texte(kNom));
    EXPECT_EQ(p.ensuite, 1);
    {
        const test::LangueAppliquee langue({{kLibelle, "&Title && text"},
                                            {kBouton, "Browse"},
                                            {kGroupe, "Group"},
                                            {kBulle, "Opens the folder"},
                                            {kTous, "All servers"},
                                            {kNom, "Server"}});
        EXPECT_EQ(p.champ->accessibleName(), QStringLiteral("Title & text"));
        attendu(p, QStringLiteral("&Title && text"), QStringLiteral("Browse"), QStringLiteral("Group"),
                QStringLiteral("Opens the folder"), QStringLiteral("All servers"), QStringLiteral("Server"));
        EXPECT_EQ(p.ensuite, 2);
    }
    attendu(p, Texte(kLibelle), Texte(kBouton), Texte(kGroupe), Texte(kBulle), Texte(kTous), Texte(kNom));

    // One table per page, and none left behind once the page is gone.
    EXPECT_EQ(&TLegendes::Pour(p.page), &TLegendes::Pour(p.page));
    delete p.page;
    RegistreTraduction().Actualiser();
}

// A menu's items follow the language as the page's controls do: one line,
// whatever padding a language puts around it, and an item deleted before
// its menu is simply skipped.
TEST(TableDeLegendes, MenuItemsFollowTheLanguageWithoutPadding)
{
    TLegendes t;
    QMenu menu;
    QAction *ouvrir = menu.addAction(QString());
    QAction *enregistrer = menu.addAction(QString());
    QPointer<QAction> perdu = menu.addAction(QString());
    EXPECT_EQ(t.Legende(ouvrir, kBouton), ouvrir);
    t.Legende(enregistrer, kGroupe, QStringLiteral("..."));
    t.Bulle(enregistrer, kBulle);
    t.Legende(perdu.data(), kLibelle);
    t.Inscrire(&menu);
    EXPECT_EQ(ouvrir->text(), Texte(kBouton).trimmed());
    delete perdu;
    {
        const test::LangueAppliquee langue(
            {{kBouton, "  &Open "}, {kGroupe, "Save|as"}, {kBulle, "Saves the text"}, {kLibelle, "Lost"}});
        EXPECT_EQ(ouvrir->text(), QStringLiteral("&Open"));
        EXPECT_EQ(enregistrer->text(), QStringLiteral("Save|as..."));
        EXPECT_EQ(enregistrer->toolTip(), QStringLiteral("Saves the text"));
    }
    EXPECT_EQ(ouvrir->text(), Texte(kBouton).trimmed());
    EXPECT_EQ(enregistrer->text(), Texte(kGroupe).trimmed() + QStringLiteral("..."));
}
