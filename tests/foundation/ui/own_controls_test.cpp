// The program's own controls on Qt's offscreen platform: the masked edit
// falling back to its empty form, the numeric edit's keys and pastes, the
// combo box's balloon for long items, and the check box group box.
#include "foundation/input_filters.h"
#include "foundation/ui/own_controls.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace ondi;

TEST(TAlignMaskEdit, UnfinishedTextGoesBackToItsEmptyFormAndEveryMaskShowsItsVide)
{
    struct Cas
    {
        const char *masque;
        const char *vide;
    };
    // The grid's three masks show exactly the empty texts it stores as Vide.
    const Cas cas[] = {
        {">LL-AAA-00-00000;1;_", "__-___-__-_____"},
        {"00:00:00;1;0", "00:00:00"},
        {"!0\\-000000\\-000000;1;0", "0-000000-000000"},
    };
    for (const Cas &c : cas) {
        TAlignMaskEdit edit;
        edit.DefinirMasque(QString::fromUtf8(c.masque));
        EXPECT_EQ(edit.displayText(), QString::fromUtf8(c.vide)) << c.masque;
    }

    TAlignMaskEdit isrc;
    isrc.DefinirMasque(QStringLiteral(">LL-AAA-00-00000;1;_"));
    isrc.Defaut = QStringLiteral("__-___-__-_____");
    isrc.setAlignment(TAlignmentValue::taCenter);
    EXPECT_EQ(isrc.QLineEdit::alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QTest::keyClicks(&isrc, QStringLiteral("frz03"));
    EXPECT_EQ(isrc.text(), QStringLiteral("FR-Z03--"));
    EXPECT_FALSE(isrc.ValiderSaisie());
    EXPECT_EQ(isrc.displayText(), QStringLiteral("__-___-__-_____"));
    isrc.clear();
    QTest::keyClicks(&isrc, QStringLiteral("frz039800212"));
    EXPECT_TRUE(isrc.ValiderSaisie());
    EXPECT_EQ(isrc.text(), QStringLiteral("FR-Z03-98-00212"));
}

TEST(TNumEditDecimal, KeysPastesAndOptions)
{
    TNumEditDecimal edit;
    edit.setLocale(QLocale(QLocale::French, QLocale::France));
    EXPECT_EQ(edit.text(), QStringLiteral("0"));
    edit.setAllowDecimales(true);
    edit.clear();
    QTest::keyClicks(&edit, QStringLiteral("1.2,"));
    EXPECT_EQ(edit.text(), QStringLiteral("1,2"));
    // Enter neither goes in nor leaves anything behind.
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(edit.text(), QStringLiteral("1,2"));
    edit.clear();
    QTest::keyClicks(&edit, QStringLiteral("-3"));
    EXPECT_EQ(edit.text(), QStringLiteral("3"));

    edit.setAllowNegatives(true);
    edit.clear();
    QTest::keyClicks(&edit, QStringLiteral("-3,5"));
    EXPECT_EQ(edit.text(), QStringLiteral("-3,5"));
    edit.setAllowNegatives(false);
    EXPECT_EQ(edit.text(), QStringLiteral("3,5"));

    // A paste that the keys could not have typed is refused whole.
    edit.clear();
    QApplication::clipboard()->setText(QStringLiteral("douze"));
    edit.paste();
    EXPECT_EQ(edit.text(), QString());
    QApplication::clipboard()->setText(QStringLiteral("12,5"));
    edit.paste();
    EXPECT_EQ(edit.text(), QStringLiteral("12,5"));

    // A setter on a text that is not a number empties the field.
    edit.QLineEdit::setValidator(nullptr);
    edit.setText(QStringLiteral("abc"));
    edit.setAllowDecimales(false);
    EXPECT_EQ(edit.text(), QString());
}

TEST(TAlignComboBox, BalloonOnlyForItemsLongerThanTheBox)
{
    struct Cas
    {
        const char *texte;
        int largeurTexte, largeurCombo, largeurBarre;
        bool bulle;
    };
    const Cas cas[] = {
        {"court", 40, 100, 0, false},
        {"juste", 96, 100, 0, false},
        {"limite", 97, 100, 0, true},
        {"long", 150, 100, 0, true},
        // The scroll bar takes its share of the width.
        {"avec barre", 85, 100, 12, true},
        {"", 0, 0, 0, false},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(BulleElementCombo(QString::fromUtf8(c.texte), c.largeurTexte, c.largeurCombo, c.largeurBarre),
                  c.bulle)
            << c.texte;

    TAlignComboBox combo;
    combo.resize(120, 24);
    combo.addItem(QStringLiteral("Pop"));
    combo.addItem(QStringLiteral("Une très longue étiquette de genre qui déborde largement de la liste"));
    combo.SetItemsAlignment(2);
    EXPECT_EQ(combo.ItemsAlignment(), 2);
    combo.showPopup();
    QAbstractItemView *vue = combo.view();
    EXPECT_TRUE(combo.BulleA(vue->visualRect(combo.model()->index(0, 0)).center()).isEmpty());
    EXPECT_EQ(combo.BulleA(vue->visualRect(combo.model()->index(1, 0)).center()), combo.itemText(1));
    combo.hidePopup();
}

namespace {

// The mean column of the pixels the chosen item's text paints on a combo
// box (those that differ from the same combo box with an empty item), as a
// fraction of the width; -1 when nothing is painted.
double colonneTexte(TAlignComboBox &combo)
{
    combo.setCurrentIndex(1);
    const QImage vide = combo.grab().toImage();
    combo.setCurrentIndex(0);
    const QImage texte = combo.grab().toImage();
    double somme = 0;
    int points = 0;
    for (int y = 0; y < texte.height(); ++y) {
        for (int x = 0; x < texte.width(); ++x) {
            if (texte.pixel(x, y) != vide.pixel(x, y)) {
                somme += x;
                ++points;
            }
        }
    }
    return points ? somme / points / texte.width() : -1;
}

} // namespace

// The language list shows its chosen item as its items: centred; a list
// left as it is keeps the style's left text, and an edited one its editor.
TEST(TAlignComboBox, TheChosenItemIsShownAlignedAsTheItems)
{
    struct Cas
    {
        int alignement;
        double de, a; // where the text's middle falls, as a part of the width
    };
    const Cas cas[] = {{0, 0.0, 0.3}, {2, 0.4, 0.6}, {1, 0.6, 1.0}};
    for (const Cas &c : cas) {
        TAlignComboBox combo;
        combo.resize(300, 26);
        combo.addItems({QStringLiteral("Français"), QString()});
        combo.SetItemsAlignment(c.alignement);
        const double milieu = colonneTexte(combo);
        EXPECT_GE(milieu, c.de) << c.alignement;
        EXPECT_LE(milieu, c.a) << c.alignement;
    }
}

TEST(TCheckGroupBox, ChildrenFollowTheSwitchOrStayUsable)
{
    TCheckGroupBox boite(QStringLiteral("Annonce"));
    auto *edit = new QLineEdit(&boite);
    auto *disposition = new QVBoxLayout(&boite);
    disposition->addWidget(edit);
    int clics = 0;
    QObject::connect(&boite, &TCheckGroupBox::OnCheckBoxClick, [&] { ++clics; });
    boite.show();

    EXPECT_TRUE(boite.isChecked());
    EXPECT_TRUE(edit->isEnabled());
    boite.setChecked(false);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_EQ(clics, 1);

    // CheckedEnables off: the children are on while the box is unchecked.
    boite.setCheckedEnables(false);
    EXPECT_TRUE(edit->isEnabled());
    boite.setChecked(true);
    EXPECT_FALSE(edit->isEnabled());

    // Without AutoEnableComponents the children stay usable either way.
    boite.setAutoEnableComponents(false);
    EXPECT_TRUE(edit->isEnabled());
    boite.setChecked(false);
    EXPECT_TRUE(edit->isEnabled());
    auto *tard = new QLineEdit(&boite);
    disposition->addWidget(tard);
    tard->show();
    EXPECT_TRUE(tard->isEnabled());
}
