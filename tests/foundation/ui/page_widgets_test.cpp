// Bringing a control into view through the tab pages around it: every tab
// page between the control and the window is turned to, whatever else lies
// in between (a scroll area, plain frames).
#include "foundation/ui/page_widgets.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

// A window with a scroll area holding an outer tab widget of three pages;
// its third page holds, inside a frame, an inner tab widget of two pages
// whose second holds the control. The first pages are current.
struct FenetreOnglets
{
    QWidget fenetre;
    QTabWidget *exterieur = nullptr;
    QTabWidget *interieur = nullptr;
    QLineEdit *controle = nullptr;
    QLineEdit *horsOnglets = nullptr;

    FenetreOnglets()
    {
        auto *disposition = new QVBoxLayout(&fenetre);
        horsOnglets = new QLineEdit(&fenetre);
        disposition->addWidget(horsOnglets);
        auto *defilement = new QScrollArea(&fenetre);
        defilement->setWidgetResizable(true);
        disposition->addWidget(defilement);
        exterieur = new QTabWidget;
        defilement->setWidget(exterieur);
        exterieur->addTab(new QWidget, QStringLiteral("Un"));
        exterieur->addTab(new QWidget, QStringLiteral("Deux"));
        auto *troisieme = new QWidget;
        exterieur->addTab(troisieme, QStringLiteral("Trois"));
        auto *cadre = new QWidget(troisieme);
        (new QVBoxLayout(troisieme))->addWidget(cadre);
        interieur = new QTabWidget(cadre);
        (new QVBoxLayout(cadre))->addWidget(interieur);
        interieur->addTab(new QWidget, QStringLiteral("A"));
        auto *pageB = new QWidget;
        interieur->addTab(pageB, QStringLiteral("B"));
        controle = new QLineEdit(pageB);
        (new QVBoxLayout(pageB))->addWidget(controle);
        exterieur->setCurrentIndex(0);
        interieur->setCurrentIndex(0);
    }
};

} // namespace

TEST(AfficherOnglets, TurnsEveryTabPageBetweenTheControlAndTheWindow)
{
    FenetreOnglets f;
    AfficherOnglets(f.controle);
    EXPECT_EQ(f.exterieur->currentIndex(), 2);
    EXPECT_EQ(f.interieur->currentIndex(), 1);

    // A page itself is brought into view like a control on it.
    f.exterieur->setCurrentIndex(1);
    AfficherOnglets(f.interieur->widget(0));
    EXPECT_EQ(f.exterieur->currentIndex(), 2);
    EXPECT_EQ(f.interieur->currentIndex(), 0);
}

TEST(AfficherOnglets, AControlOnNoTabPageOrNoControlChangesNothing)
{
    FenetreOnglets f;
    f.exterieur->setCurrentIndex(1);
    AfficherOnglets(f.horsOnglets);
    AfficherOnglets(nullptr);
    // The tab bar of a tab widget is not one of its pages.
    AfficherOnglets(f.exterieur->findChild<QTabBar *>());
    EXPECT_EQ(f.exterieur->currentIndex(), 1);
    EXPECT_EQ(f.interieur->currentIndex(), 0);
}

// A change of language rewrites the items of the lists: the selection stays
// where the operator left it, and the pages' handlers see no choice made.
TEST(RemplacerElementsListe, TheTextsChangeAndTheChoiceStays)
{
    QComboBox liste;
    liste.addItems({"Lundi", "Mardi", "Mercredi"});
    liste.setCurrentIndex(1);
    QSignalSpy choix(&liste, &QComboBox::currentIndexChanged);
    RemplacerElementsListe(&liste, {"Monday", "Tuesday", "Wednesday", "Thursday"});
    EXPECT_EQ(liste.count(), 4) << "an item the list lacked is added";
    EXPECT_EQ(liste.currentText(), QString("Tuesday"));
    EXPECT_EQ(choix.size(), 0);
    RemplacerElementsListe(&liste, {"Lunes"});
    EXPECT_EQ(liste.itemText(0), QString("Lunes"));
    EXPECT_EQ(liste.itemText(3), QString("Thursday")) << "items beyond the texts are kept";
    RemplacerElementsListe(nullptr, {"x"});

    QListWidget jours;
    jours.setSelectionMode(QAbstractItemView::MultiSelection);
    jours.addItems({"Lundi", "Mardi"});
    jours.item(1)->setSelected(true);
    RemplacerElementListe(&jours, 0, "Monday");
    RemplacerElementListe(&jours, 1, "Tuesday");
    RemplacerElementListe(&jours, -1, "ignored");
    EXPECT_EQ(jours.item(0)->text(), QString("Monday"));
    EXPECT_FALSE(jours.item(0)->isSelected());
    EXPECT_EQ(jours.item(1)->text(), QString("Tuesday"));
    EXPECT_TRUE(jours.item(1)->isSelected());
    EXPECT_EQ(jours.count(), 2);
}
