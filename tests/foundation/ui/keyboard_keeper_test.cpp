// The keyboard given back after a piece of work greyed the control that had
// it: a small window of a field, a search button and a "Vider" button next in
// the tab chain, as the history page lays them out.
#include "foundation/ui/keyboard_keeper.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace ondi;

namespace {

struct Fenetre
{
    std::unique_ptr<QWidget> fenetre = std::make_unique<QWidget>();
    QGroupBox *groupe = new QGroupBox(fenetre.get());
    QLineEdit *champ = new QLineEdit(groupe);
    QPushButton *rechercher = new QPushButton(QStringLiteral("Rechercher"), groupe);
    QPushButton *vider = new QPushButton(QStringLiteral("Vider"), fenetre.get());
    QLineEdit *autre = new QLineEdit(fenetre.get());

    Fenetre()
    {
        auto *dansGroupe = new QVBoxLayout(groupe);
        dansGroupe->addWidget(champ);
        dansGroupe->addWidget(rechercher);
        auto *disposition = new QVBoxLayout(fenetre.get());
        disposition->addWidget(groupe);
        disposition->addWidget(vider);
        disposition->addWidget(autre);
    }

    bool montrerActive()
    {
        fenetre->show();
        QApplication::setActiveWindow(fenetre.get());
        return QTest::qWaitForWindowActive(fenetre.get());
    }
};

} // namespace

TEST(TGardeClavier, TheControlThatHadTheKeyboardHasItAgainAndNothingElseTakesTheKeysMeanwhile)
{
    struct Cas
    {
        const char *nom;
        // Greys the controls of the work, then what the operator does
        // meanwhile, then the controls back.
        std::function<void(Fenetre &)> griser;
        std::function<void(Fenetre &)> entreTemps;
        std::function<void(Fenetre &)> rendre;
        // Who has the keyboard at the end; nullptr: the field.
        std::function<QWidget *(Fenetre &)> attendu;
    };
    const auto griserChampEtBouton = [](Fenetre &f) {
        f.rechercher->setEnabled(false);
        f.champ->setEnabled(false);
    };
    const auto rendreChampEtBouton = [](Fenetre &f) {
        f.rechercher->setEnabled(true);
        f.champ->setEnabled(true);
    };
    const auto rien = [](Fenetre &) {};
    const Cas cas[] = {
        {"the field and the next button greyed one after the other", griserChampEtBouton, rien, rendreChampEtBouton,
         nullptr},
        {"the field's group greyed", [](Fenetre &f) { f.groupe->setEnabled(false); }, rien,
         [](Fenetre &f) { f.groupe->setEnabled(true); }, nullptr},
        {"the window shown again in between", griserChampEtBouton,
         [](Fenetre &f) {
             auto autreFenetre = std::make_unique<QWidget>();
             autreFenetre->show();
             QApplication::setActiveWindow(autreFenetre.get());
             ASSERT_TRUE(QTest::qWaitForWindowActive(autreFenetre.get()));
             autreFenetre.reset();
             QApplication::setActiveWindow(f.fenetre.get());
             ASSERT_TRUE(QTest::qWaitForWindowActive(f.fenetre.get()));
         },
         rendreChampEtBouton, nullptr},
        {"the operator clicked another field meanwhile: that choice stands", griserChampEtBouton,
         [](Fenetre &f) { QTest::mouseClick(f.autre, Qt::LeftButton); }, rendreChampEtBouton,
         [](Fenetre &f) -> QWidget * { return f.autre; }},
        {"the field stays grey: nothing takes the keys", griserChampEtBouton, rien,
         [](Fenetre &f) { f.rechercher->setEnabled(true); }, [](Fenetre &f) -> QWidget * { return f.groupe; }},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        TGardeClavier garde;
        Fenetre f;
        ASSERT_TRUE(f.montrerActive());
        QSignalSpy vides(f.vider, &QPushButton::clicked);
        f.champ->setFocus();
        QTest::keyClicks(f.champ, QStringLiteral("Titre"));

        c.griser(f);
        // What the operator types on while the controls are grey goes to no
        // control: above all not to "Vider".
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" no"));
        EXPECT_EQ(vides.count(), 0);
        EXPECT_EQ(f.autre->text(), QString());
        ASSERT_NO_FATAL_FAILURE(c.entreTemps(f));
        c.rendre(f);

        QWidget *attendu = c.attendu ? c.attendu(f) : f.champ;
        EXPECT_EQ(QApplication::focusWidget(), attendu);
        if (attendu == f.champ) {
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" de"));
            EXPECT_EQ(f.champ->text(), QStringLiteral("Titre de"));
        }
        EXPECT_EQ(vides.count(), 0);
    }
}

TEST(TGardeClavier, AWindowBehindAnotherGetsItsKeyboardBackBeforeItComesToTheFront)
{
    TGardeClavier garde;
    Fenetre f;
    ASSERT_TRUE(f.montrerActive());
    f.champ->setFocus();
    QWidget devant;
    devant.show();
    QApplication::setActiveWindow(&devant);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&devant));

    // A background reading greys and brings back the field while the
    // operator works in another window.
    f.rechercher->setEnabled(false);
    f.champ->setEnabled(false);
    EXPECT_NE(f.fenetre->focusWidget(), f.vider);
    f.rechercher->setEnabled(true);
    f.champ->setEnabled(true);
    EXPECT_EQ(f.fenetre->focusWidget(), f.champ);

    devant.hide();
    QApplication::setActiveWindow(f.fenetre.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.fenetre.get()));
    EXPECT_EQ(QApplication::focusWidget(), f.champ);
}
