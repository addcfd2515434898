// The shared upload's controls offscreen: the caption and its label click,
// the option driving the schedule, the test button and the grid's popup item
// opening the common database's pages, and without a server the option
// greyed with its reason and nothing opened.
#include "foundation/texts.h"
#include "history/shared_upload.h"
#include "history/ui/shared_upload_group.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

// Takes the addresses the desktop would open in a browser.
class Navigateur final : public QObject
{
    Q_OBJECT

public:
    // The handler is registered for the whole process and for https alone. Qt invokes ouvrir by
    // its name, so it must stay a slot of a Q_OBJECT class.
    Navigateur() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "ouvrir"); }
    // Each test builds its own fixture, so the registration is withdrawn here before the next one
    // is made.
    ~Navigateur() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

    QStringList adresses;

public slots:
    // The fully encoded form keeps escapes in the text, so the tests can compare exact strings.
    void ouvrir(const QUrl &url) { adresses.append(url.toString(QUrl::FullyEncoded)); }
};

class GroupeEnvoiBDD : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The expected caption and tooltip are French literals, so the texts are set before any
        // group is built.
        RetablirTextesFrancais();
        envoi.Adresse = AdresseBaseCommune(QStringLiteral("bdd.example.org"));
    }

    // Searches all descendants by object name and type, and gives null when none matches.
    template<class T> T *controle(QWidget &groupe, const char *nom)
    {
        return groupe.findChild<T *>(QString::fromLatin1(nom));
    }

    // Outlives the group, a local of each test body, whose clicks change the option and clock read
    // back here.
    TEnvoiBDD envoi;
    Navigateur navigateur;
};

} // namespace

TEST_F(GroupeEnvoiBDD, LaLegendeCocheLOptionEtLHorlogeSuit)
{
    TGroupeEnvoiBDD groupe(envoi);
    auto *option = controle<QCheckBox>(groupe, "Options_Option5");
    auto *legende = controle<QLabel>(groupe, "Options_Option5Label");
    ASSERT_TRUE(option && legende);
    EXPECT_EQ(legende->text(),
              QStringLiteral("Autoriser Ondivelkaster à collecter de façon anonyme vos données de playlist (titres et "
                             "artistes) marquées \"Prêt\", pour gérer la base de données commune consultable sur le "
                             "site officiel"));
    // A buddy only takes focus from the label's shortcut and relays no click, so the click is
    // tested separately below.
    EXPECT_EQ(legende->buddy(), option);
    EXPECT_FALSE(option->isChecked());

    // Showing lays out the controls; mouseClick without a position aims at the widget's centre.
    groupe.show();
    QTest::mouseClick(legende, Qt::LeftButton);
    EXPECT_TRUE(option->isChecked());
    EXPECT_TRUE(envoi.OptionEnvoiBDD);
    EXPECT_TRUE(envoi.HorlogeEnvoiBDD.isActive());
    // In milliseconds: 300000 / 1000 / 60 = 5 minutes.
    EXPECT_EQ(envoi.HorlogeEnvoiBDD.interval(), 300000);

    QTest::mouseClick(option, Qt::LeftButton);
    EXPECT_FALSE(envoi.OptionEnvoiBDD);
    EXPECT_FALSE(envoi.HorlogeEnvoiBDD.isActive());
}

TEST_F(GroupeEnvoiBDD, LeBoutonEtLItemDuMenuOuvrentLaBaseCommune)
{
    TGroupeEnvoiBDD groupe(envoi);
    auto *test = controle<QPushButton>(groupe, "Options_Option5Test");
    ASSERT_TRUE(test);
    EXPECT_TRUE(test->isEnabled());
    EXPECT_EQ(test->toolTip(), QStringLiteral("Consulter la base commune"));
    test->click();

    // The grid's popup item: the current row's title, or the whole page
    // for several rows.
    MenuPlaylist_Item11Click(envoi, false, QStringLiteral("Zaz"), QStringLiteral("Je veux"));
    MenuPlaylist_Item11Click(envoi, true, QStringLiteral("Zaz"), QStringLiteral("Je veux"));

    // Addresses are kept in call order: button, single row, several rows. The space in "Je veux"
    // becomes a plus sign.
    EXPECT_EQ(
        navigateur.adresses,
        QStringList({"https://bdd.example.org/bdd.html", "https://bdd.example.org/bdd.html?artiste=Zaz&titre=Je+veux",
                     "https://bdd.example.org/bdd.html"}));
}

TEST_F(GroupeEnvoiBDD, SansServeurLeBoutonEtLItemSontInactifs)
{
    // Undoes the address given by SetUp, before the group is built from it.
    envoi.Adresse.clear();
    envoi.OptionEnvoiBDD = true;
    TGroupeEnvoiBDD groupe(envoi);
    auto *test = controle<QPushButton>(groupe, "Options_Option5Test");
    ASSERT_TRUE(test);
    EXPECT_FALSE(test->isEnabled());
    auto *option = controle<QCheckBox>(groupe, "Options_Option5");
    EXPECT_TRUE(option->isChecked()) << "the stored value is shown";
    EXPECT_FALSE(option->isEnabled());
    EXPECT_FALSE(controle<QLabel>(groupe, "Options_Option5Label")->isEnabled());
    EXPECT_FALSE(option->toolTip().isEmpty());

    MenuPlaylist_Item11Click(envoi, false, QStringLiteral("Zaz"), QStringLiteral("Je veux"));
    EXPECT_TRUE(navigateur.adresses.isEmpty());
    // The option is stored as true, yet without an address that does not set the clock running.
    EXPECT_FALSE(envoi.HorlogeEnvoiBDD.isActive());
}

#include "shared_upload_group_test.moc"
