// The keyboard given back after a piece of work greyed or hid the control
// that had it: a small window of a field, a search button and a "Vider"
// button next in the tab chain, as the history page lays them out; and
// buttons that grey or hide themselves inside a checkable group and a plain
// one, each after a control that keys would change.
#include "foundation/ui/keyboard_keeper.h"

#include <functional>
#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

// The window most of these tests work on. Widgets are created in the order Tab should visit them,
// since no explicit tab order is set: after champ and rechercher comes vider, and after lisse and
// lancer comes dernier. Inserting a control in between changes where a lost keyboard would land,
// and so what the tests prove.
struct Fenetre
{
    // Declared first because the members below use it as parent while they are initialised. It
    // owns them through Qt's parent links, so the raw pointers must not be used once it is gone.
    std::unique_ptr<QWidget> fenetre = std::make_unique<QWidget>();
    QGroupBox *groupe = new QGroupBox(fenetre.get());
    QLineEdit *champ = new QLineEdit(groupe);
    QPushButton *rechercher = new QPushButton(QStringLiteral("Rechercher"), groupe);
    QPushButton *vider = new QPushButton(QStringLiteral("Vider"), fenetre.get());
    QLineEdit *autre = new QLineEdit(fenetre.get());
    // "Surveillance" ticked with its "Forcer" button; a plain group whose
    // first control is a check box, then its "Lancer" button.
    QGroupBox *surveillance = new QGroupBox(QStringLiteral("Surveillance"), fenetre.get());
    QPushButton *forcer = new QPushButton(QStringLiteral("Forcer"), surveillance);
    QGroupBox *courbes = new QGroupBox(QStringLiteral("Courbes"), fenetre.get());
    QCheckBox *lisse = new QCheckBox(QStringLiteral("Lisse"), courbes);
    QPushButton *lancer = new QPushButton(QStringLiteral("Lancer"), courbes);
    QLineEdit *dernier = new QLineEdit(fenetre.get());

    Fenetre()
    {
        auto *dansGroupe = new QVBoxLayout(groupe);
        dansGroupe->addWidget(champ);
        dansGroupe->addWidget(rechercher);
        // A checkable group takes the keyboard itself and Space toggles it, so a keyboard falling
        // back on the group would show up as a lost tick.
        surveillance->setCheckable(true);
        surveillance->setChecked(true);
        (new QVBoxLayout(surveillance))->addWidget(forcer);
        auto *dansCourbes = new QVBoxLayout(courbes);
        dansCourbes->addWidget(lisse);
        dansCourbes->addWidget(lancer);
        auto *disposition = new QVBoxLayout(fenetre.get());
        disposition->addWidget(groupe);
        disposition->addWidget(vider);
        disposition->addWidget(autre);
        disposition->addWidget(surveillance);
        disposition->addWidget(courbes);
        disposition->addWidget(dernier);
    }

    // Focus is only reported by QApplication for the active window, so callers must assert this
    // result before they look at who has the keyboard.
    bool montrerActive()
    {
        fenetre->show();
        QApplication::setActiveWindow(fenetre.get());
        return QTest::qWaitForWindowActive(fenetre.get());
    }
};

// The keeper's focus sink of the window (none before a first parking).
QWidget *abri(const Fenetre &f)
{
    // Looks at direct children only, so a sink belonging to a dialog parented to this window is
    // not taken for the window's own.
    return f.fenetre->findChild<QWidget *>(TGardeClavier::NomAbri(), Qt::FindDirectChildrenOnly);
}

} // namespace

// Each case runs the same steps: type in the field, grey or hide controls, type again, let the
// operator act, bring the controls back, then check who has the keyboard.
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
    // The button goes first, so that when the focused field is greyed the next usable control in
    // the tab chain is "Vider", the one that must not receive the keys.
    const auto griserChampEtBouton = [](Fenetre &f) {
        f.rechercher->setEnabled(false);
        f.champ->setEnabled(false);
    };
    // Static so that the captureless lambda of the hidden-window case can call it.
    static const auto rendreChampEtBouton = [](Fenetre &f) {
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
             // The second window takes the activation and is destroyed before the first is
             // activated again, so the first window loses and regains the activation while its
             // field is still grey.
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
         [](Fenetre &f) { f.rechercher->setEnabled(true); }, [](Fenetre &f) { return abri(f); }},
        {"the field hidden and shown again", [](Fenetre &f) { f.champ->hide(); }, rien,
         [](Fenetre &f) { f.champ->show(); }, nullptr},
        {"the field's group hidden, then the field greyed and both back",
         [](Fenetre &f) {
             // Two separate reasons keep the field away here. Showing the group lifts only the
             // first, so the keyboard must wait until the field is enabled as well.
             f.groupe->hide();
             f.champ->setEnabled(false);
         },
         rien,
         [](Fenetre &f) {
             f.groupe->show();
             EXPECT_NE(QApplication::focusWidget(), f.champ) << "still greyed";
             f.champ->setEnabled(true);
         },
         nullptr},
        {"a dialog opened and closed meanwhile", griserChampEtBouton,
         [](Fenetre &f) {
             // The dialog is a child of the window and takes the keyboard for its own button. Once
             // it closes, the keyboard must return to the sink, because the field is still grey.
             QDialog boite(f.fenetre.get());
             auto *bouton = new QPushButton(QStringLiteral("OK"), &boite);
             boite.show();
             QApplication::setActiveWindow(&boite);
             ASSERT_TRUE(QTest::qWaitForWindowActive(&boite));
             bouton->setFocus();
             boite.hide();
             QApplication::setActiveWindow(f.fenetre.get());
             ASSERT_TRUE(QTest::qWaitForWindowActive(f.fenetre.get()));
             EXPECT_EQ(QApplication::focusWidget(), abri(f));
         },
         rendreChampEtBouton, nullptr},
        {"the window hidden, the field back while hidden, the window shown again", griserChampEtBouton,
         [](Fenetre &f) {
             // The field becomes usable while its window is invisible, and nothing is left to
             // restore afterwards: showing the window has to be enough for the field to have the
             // keyboard.
             f.fenetre->hide();
             rendreChampEtBouton(f);
             ASSERT_TRUE(f.montrerActive());
         },
         rien, nullptr},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // Declared before the window, so it is destroyed after it and is still there while the
        // window's controls go. Both are new for each case, so no parked state carries over.
        TGardeClavier garde;
        Fenetre f;
        ASSERT_TRUE(f.montrerActive());
        QSignalSpy vides(f.vider, &QPushButton::clicked);
        f.champ->setFocus();
        QTest::keyClicks(f.champ, QStringLiteral("Titre"));

        // From here the focused field is unusable, and the keys typed next go to whatever
        // QApplication reports as focused.
        c.griser(f);
        // What the operator types on while the controls are grey goes to no
        // control: above all not to "Vider".
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" no"));
        EXPECT_EQ(vides.count(), 0);
        EXPECT_EQ(f.autre->text(), QString());
        // An ASSERT inside the lambda only leaves the lambda; this wrapper makes such a failure
        // stop the test too.
        ASSERT_NO_FATAL_FAILURE(c.entreTemps(f));
        c.rendre(f);

        // Worked out only now, because the sink does not exist until the keyboard has been parked.
        QWidget *attendu = c.attendu ? c.attendu(f) : f.champ;
        EXPECT_EQ(QApplication::focusWidget(), attendu);
        // The new letters must follow the old ones: "Titre" then " de" gives "Titre de". The " no"
        // typed while parked must be missing, and a field that came back with its text selected
        // would have lost "Titre".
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
    // This window only has to take the activation, so that the tested one keeps a remembered focus
    // without having the keyboard.
    QWidget devant;
    devant.show();
    QApplication::setActiveWindow(&devant);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&devant));

    // A background reading greys and brings back the field while the
    // operator works in another window.
    f.rechercher->setEnabled(false);
    f.champ->setEnabled(false);
    // The window's own focusWidget() is read here, not QApplication's: it tells which control
    // would get the keyboard when the window becomes active, even while another window is in
    // front.
    EXPECT_NE(f.fenetre->focusWidget(), f.vider);
    f.rechercher->setEnabled(true);
    f.champ->setEnabled(true);
    EXPECT_EQ(f.fenetre->focusWidget(), f.champ);

    // Coming to the front must not undo the choice restored in the background.
    devant.hide();
    QApplication::setActiveWindow(f.fenetre.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.fenetre.get()));
    EXPECT_EQ(QApplication::focusWidget(), f.champ);
}

TEST(TGardeClavier, KeysTypedWhileAButtonIsAwayChangeNothingAndTheButtonHasThemAgain)
{
    // The operator presses a button by Space, which starts a piece of work
    // that greys or hides the button; the operator presses Space again (an
    // impatient double press), then an arrow, then the work ends.
    struct Cas
    {
        const char *nom;
        // A pointer to member, because the window holding the button is only built inside the
        // loop, once per case.
        QPushButton *Fenetre::*bouton;
        bool cacher;
    };
    const Cas cas[] = {
        {"a button greyed inside a checkable group", &Fenetre::forcer, false},
        {"a button greyed inside a plain group after a check box", &Fenetre::lancer, false},
        {"a button hidden inside a checkable group", &Fenetre::forcer, true},
        {"a button hidden inside a plain group after a check box", &Fenetre::lancer, true},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        TGardeClavier garde;
        Fenetre f;
        ASSERT_TRUE(f.montrerActive());
        QPushButton *bouton = f.*c.bouton;
        int travaux = 0;
        // The button disappears from within its own click, so the focus is lost while the key that
        // pressed it is still being handled, as with work started directly by a click.
        QObject::connect(bouton, &QPushButton::clicked, bouton, [&] {
            ++travaux;
            if (c.cacher)
                bouton->hide();
            else
                bouton->setEnabled(false);
        });
        // Focus is given as Tab would give it, so the Space below reaches the button as from an
        // operator using the keyboard.
        bouton->setFocus(Qt::TabFocusReason);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        ASSERT_EQ(travaux, 1);
        // Kept to check that the keys that follow do not move the keyboard off the sink.
        QWidget *parque = QApplication::focusWidget();
        EXPECT_EQ(parque, abri(f));
        // Each key has a control it could disturb: Space would toggle the group or the check box,
        // Down could move the focus, and the letters could end up in the last field.
        QTest::keyClick(parque, Qt::Key_Space);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab"));
        EXPECT_TRUE(f.surveillance->isChecked());
        EXPECT_FALSE(f.lisse->isChecked());
        EXPECT_EQ(f.dernier->text(), QString());
        EXPECT_EQ(QApplication::focusWidget(), parque);
        // The sink carries the button's caption as its accessible name, so assistive tools still
        // announce the control the operator was on.
        EXPECT_EQ(parque->accessibleName(), bouton->text());

        if (c.cacher)
            bouton->show();
        else
            bouton->setEnabled(true);
        // The button gets the keyboard back on its own and the sink is hidden again. The work
        // count stays at 1, so the Space typed while parked is not replayed on the button.
        EXPECT_EQ(QApplication::focusWidget(), bouton);
        EXPECT_FALSE(abri(f)->isVisible());
        EXPECT_EQ(travaux, 1);
        EXPECT_TRUE(f.surveillance->isChecked());
        EXPECT_FALSE(f.lisse->isChecked());
    }
}

// Parking must not trap the operator: moving by Tab, mouse or mnemonic leaves the sink for good,
// and the button's return must not take the keyboard back.
TEST(TGardeClavier, WhileParkedTheOperatorsOwnMovesAndCommandsStand)
{
    struct Cas
    {
        const char *nom;
        // What the operator does while "Lancer" is greyed, and who has the
        // keyboard after it (also once "Lancer" is back).
        std::function<void(Fenetre &)> geste;
        std::function<QWidget *(Fenetre &)> attendu;
    };
    const Cas cas[] = {
        {"Tab goes on from the button's place", [](Fenetre &f) { QTest::keyClick(abri(f), Qt::Key_Tab); },
         [](Fenetre &f) -> QWidget * { return f.dernier; }},
        {"Shift+Tab goes back from the button's place",
         [](Fenetre &f) { QTest::keyClick(abri(f), Qt::Key_Tab, Qt::ShiftModifier); },
         [](Fenetre &f) -> QWidget * { return f.lisse; }},
        {"a click elsewhere", [](Fenetre &f) { QTest::mouseClick(f.autre, Qt::LeftButton); },
         [](Fenetre &f) -> QWidget * { return f.autre; }},
        {"a mnemonic moves to its field", [](Fenetre &f) { QTest::keyClick(abri(f), Qt::Key_D, Qt::AltModifier); },
         [](Fenetre &f) -> QWidget * { return f.dernier; }},
        {"the button destroyed: Tab still goes on from its place",
         [](Fenetre &f) {
             // The button is gone from the tab chain, yet Tab must still reach the control that
             // followed it. The pointer is cleared so that the later steps can tell there is
             // nothing to enable.
             delete f.lancer;
             f.lancer = nullptr;
             QTest::keyClicks(abri(f), QStringLiteral("ab"));
             EXPECT_EQ(QApplication::focusWidget(), abri(f));
             QTest::keyClick(abri(f), Qt::Key_Tab);
         },
         [](Fenetre &f) -> QWidget * { return f.dernier; }},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        TGardeClavier garde;
        Fenetre f;
        // The label gives the last field its Alt+D mnemonic through the buddy link; a label takes
        // no focus itself, so the tab order is unchanged.
        auto *etiquette = new QLabel(QStringLiteral("&Dernier"), f.fenetre.get());
        etiquette->setBuddy(f.dernier);
        int raccourcis = 0;
        QObject::connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), f.fenetre.get()), &QShortcut::activated,
                         f.fenetre.get(), [&] { ++raccourcis; });
        ASSERT_TRUE(f.montrerActive());
        f.lancer->setFocus(Qt::TabFocusReason);
        // Greying the focused button is what parks the keyboard; before this the window has no
        // sink for abri() to find.
        f.lancer->setEnabled(false);
        ASSERT_EQ(QApplication::focusWidget(), abri(f));
        // A window shortcut is a command given on purpose: it still works.
        QTest::keyClick(abri(f), Qt::Key_K, Qt::ControlModifier);
        EXPECT_EQ(raccourcis, 1);

        c.geste(f);
        // Read after the gesture and checked twice, before and after the button returns, so that a
        // late restoration would be caught.
        QWidget *attendu = c.attendu(f);
        EXPECT_EQ(QApplication::focusWidget(), attendu);
        // Null only in the case where the button was destroyed.
        if (f.lancer)
            f.lancer->setEnabled(true);
        EXPECT_EQ(QApplication::focusWidget(), attendu);
        // Once the keyboard has moved elsewhere the sink has no further use and must not stay
        // visible.
        EXPECT_FALSE(abri(f)->isVisible());
        EXPECT_TRUE(f.surveillance->isChecked());
        EXPECT_FALSE(f.lisse->isChecked());
    }
}

TEST(TGardeClavier, EscapeStillLeavesADialogWhoseButtonIsAway)
{
    TGardeClavier garde;
    QDialog boite;
    auto *appliquer = new QPushButton(QStringLiteral("Appliquer"), &boite);
    auto *ok = new QPushButton(QStringLiteral("OK"), &boite);
    // Makes Return an accepting key for the whole dialog, so that a key passed on by the sink
    // would be seen in the accepted signal.
    ok->setDefault(true);
    auto *disposition = new QVBoxLayout(&boite);
    disposition->addWidget(appliquer);
    disposition->addWidget(ok);
    QSignalSpy acceptee(&boite, &QDialog::accepted);
    QSignalSpy rejetee(&boite, &QDialog::rejected);
    boite.show();
    QApplication::setActiveWindow(&boite);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&boite));
    // The focused button is the one greyed, while OK stays enabled and could take the keyboard or
    // answer Return.
    appliquer->setFocus(Qt::TabFocusReason);
    appliquer->setEnabled(false);

    // Return would press the default button: dropped like any other key.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(acceptee.count(), 0);
    // Escape is the exception among the dropped keys: it has to reach the dialog, or the operator
    // could not leave it while the work runs.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(rejetee.count(), 1);
}

TEST(TGardeClavier, ACellEditorsKeyboardIsItsGridsWhenTheEditorGoes)
{
    // A grid of three titles being edited on its second row, a "Vider"
    // button after it; what takes the editor away, and what brings the
    // grid back if it went too.
    struct Cas
    {
        const char *nom;
        std::function<void(QTableView &, QStandardItemModel &)> oter;
        // Left empty when the grid itself never went away; it is then expected to have the
        // keyboard without any further step.
        std::function<void(QTableView &)> rendre;
    };
    const Cas cas[] = {
        {"the grid read again",
         [](QTableView &, QStandardItemModel &modele) {
             // Removing the rows also removes the item being edited, and its editor with it. The
             // grid is filled again at once and stays enabled throughout.
             modele.setRowCount(0);
             modele.setRowCount(3);
         },
         nullptr},
        {"the edited row hidden", [](QTableView &grille, QStandardItemModel &) { grille.setRowHidden(1, true); },
         nullptr},
        {"the grid greyed by a reading", [](QTableView &grille, QStandardItemModel &) { grille.setEnabled(false); },
         [](QTableView &grille) { grille.setEnabled(true); }},
        {"the grid hidden by a reading", [](QTableView &grille, QStandardItemModel &) { grille.hide(); },
         [](QTableView &grille) { grille.show(); }},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        TGardeClavier garde;
        QWidget fenetre;
        QStandardItemModel modele(3, 1);
        auto *grille = new QTableView(&fenetre);
        auto *vider = new QPushButton(QStringLiteral("Vider"), &fenetre);
        auto *disposition = new QVBoxLayout(&fenetre);
        disposition->addWidget(grille);
        disposition->addWidget(vider);
        grille->setModel(&modele);
        QSignalSpy vide(vider, &QPushButton::clicked);
        fenetre.show();
        QApplication::setActiveWindow(&fenetre);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&fenetre));
        grille->setFocus(Qt::TabFocusReason);
        // The second of three rows is edited so that hiding it still leaves a row on either side
        // for the arrow check at the end.
        grille->setCurrentIndex(modele.index(1, 0));
        QTest::keyClick(grille, Qt::Key_F2);
        // The focus having left the grid shows that F2 opened an editor; without one the rest of
        // the case would prove nothing.
        ASSERT_NE(QApplication::focusWidget(), grille) << "no editor";

        c.oter(*grille, modele);
        // Lets the events posted by the removal run before the focus is read.
        QApplication::processEvents();
        if (c.rendre) {
            // Space would empty the list, were the keyboard thrown on
            // "Vider" while the grid is away.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            EXPECT_EQ(vide.count(), 0);
            c.rendre(*grille);
        }
        // The editor that had the keyboard no longer exists or is hidden, so its grid is the
        // control that must receive it.
        EXPECT_EQ(QApplication::focusWidget(), grille);
        // The grid takes the arrows again.
        grille->setCurrentIndex(modele.index(0, 0));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        // Down from row 0 reaches row 1, or row 2 when row 1 is hidden. Comparing the name
        // pointers is enough to recognise that case, because c refers to an element of the same
        // array.
        EXPECT_EQ(grille->currentIndex().row(), c.nom == cas[1].nom ? 2 : 1);
        EXPECT_EQ(vide.count(), 0);
    }
}
