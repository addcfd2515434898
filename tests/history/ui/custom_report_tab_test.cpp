// The tab "Personnalisé" bound to the custom report's settings: what it
// shows after a load, the reordering of the sort list by keys, buttons and
// drag, the grouping buttons that refill the list only once the program
// runs, their caption labels, the file chooser, the check before a job, and
// the centred drawing of the list.
#include "foundation/texts.h"
#include "history/custom_report.h"
#include "history/ui/custom_report_tab.h"
#include "support/dialog_capture.h"
#include "support/language_support.h"

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace ondi;

namespace {

// Each test gets a fresh tab opened on its own settings object, and both sides are checked: the
// tab's working copy, read through Travail(), and the settings it writes back. Tests act either
// through simulated keys and clicks or by calling the tab's handlers directly. Changes made to the
// settings by the test itself reach the tab through Recharger(). The order of the criteria is
// compared as a string of digits, one per row: 0 date, 1 title, 2 artist, 3 duration, 4 listeners,
// 5 number of plays.
class OngletRapportPerso : public ::testing::Test
{
protected:
    // Declared before the tab, which is built on it and reads and writes it: members are destroyed
    // in reverse order, so the settings outlive the tab.
    TReglagesRapportPerso reglages;
    test::DialoguesCaptures dialogues;
    std::unique_ptr<TOngletRapportPerso> onglet;
    // Read through the HorlogeActive callback at the time of the call, so a test can switch it in
    // mid-run without reopening the tab.
    bool horlogeActive = true;

    void SetUp() override
    {
        // The texts are shared by the whole process, so they are reset before the tab is built and
        // again in TearDown; otherwise the French captions expected here would depend on the test
        // run before.
        RetablirTextesFrancais();
        ouvrir();
    }
    void TearDown() override { RetablirTextesFrancais(); }

    void ouvrir()
    {
        onglet = std::make_unique<TOngletRapportPerso>(reglages);
        onglet->HorlogeActive = [this] { return horlogeActive; };
        // The default answer fails the test, so a chooser opened by mistake is noticed. The test
        // of the chooser replaces this callback with its own.
        dialogues.CheminChoisi = [](const TChoixFichier &) -> QString {
            ADD_FAILURE() << "no dialog expected";
            return {};
        };
        onglet->resize(400, 420);
        onglet->show();
        // Clicks, item rectangles and the grabbed image depend on a laid-out window, hence the
        // wait. The assertion only leaves ouvrir(), which is enough because SetUp() does nothing
        // after it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(onglet.get()));
    }

    // Both the object name and the type must match. A miss is reported with its name but still
    // returns null, and callers use the result without checking it.
    template<typename T> T *w(const char *nom) const
    {
        auto *trouve = onglet->findChild<T *>(QLatin1String(nom));
        EXPECT_NE(trouve, nullptr) << nom;
        return trouve;
    }

    QListWidget *liste() const { return w<QListWidget>("Playlist_RapportPerso_ClassementListe"); }
    QAbstractButton *haut() const { return w<QAbstractButton>("Playlist_RapportPerso_ClassementHaut"); }
    QAbstractButton *bas() const { return w<QAbstractButton>("Playlist_RapportPerso_ClassementBas"); }

    // The list's digits, its texts and the selected row.
    std::string code() const { return onglet->Travail().CodeTri.toStdString(); }
    std::string textes() const
    {
        QStringList t;
        for (int i = 0; i < liste()->count(); ++i)
            t << liste()->item(i)->text();
        return t.join(u'|').toStdString();
    }
    int ligne() const { return liste()->currentRow(); }

    // Takes a plain int so that the step table can store its keys as int.
    void touche(int cle, Qt::KeyboardModifiers modificateurs = Qt::NoModifier)
    {
        QTest::keyClick(liste(), Qt::Key(cle), modificateurs);
    }
    void cliquer(QWidget *cible) { QTest::mouseClick(cible, Qt::LeftButton, {}, cible->rect().center()); }
    // In viewport coordinates, which is why clicks on items are sent to liste()->viewport() and
    // not to the list itself.
    QPoint centreLigne(int i) const { return liste()->visualItemRect(liste()->item(i)).center(); }
};

TEST_F(OngletRapportPerso, ALoadShowsTheStoredGroupingOrderAndFile)
{
    reglages.Regroupement = kRegroupementArtiste;
    // Four digits are a full order here, since grouping by artist has no title: 3, 5, 4, 2 read as
    // duration, number of plays, listeners, artist.
    reglages.Classement = QStringLiteral("3542");
    reglages.Fichier = QStringLiteral("/srv/rapports/trimestre.csv");
    onglet->Recharger();

    EXPECT_EQ(onglet->windowTitle(), QStringLiteral("Personnalisé"));
    EXPECT_TRUE(w<QRadioButton>("Playlist_RapportPerso_Regroupement3")->isChecked());
    EXPECT_EQ(code(), "3542");
    EXPECT_EQ(textes(), "Durée|Nombre de diffusions|Auditeurs|Artiste");
    EXPECT_EQ(ligne(), 0);
    // The first row is selected after a load, so only the way down is open.
    EXPECT_FALSE(haut()->isEnabled());
    EXPECT_TRUE(bas()->isEnabled());
    auto *fichier = w<QLineEdit>("Personnalise_Fichier");
    EXPECT_EQ(fichier->text(), reglages.Fichier);
    EXPECT_TRUE(fichier->isReadOnly());
    EXPECT_EQ(onglet->Travail().Fichier, reglages.Fichier);
    // The running program's clock does not make the load reset the order.
    EXPECT_EQ(reglages.Classement, QStringLiteral("3542"));
    EXPECT_EQ(reglages.Regroupement, kRegroupementArtiste);
}

TEST_F(OngletRapportPerso, CtrlOrShiftWithTheArrowsMovesTheSelectedCriterion)
{
    const struct
    {
        int cle;
        Qt::KeyboardModifiers modificateurs;
        const char *code;
        int ligne;
    } etapes[] = {
        {Qt::Key_Down, Qt::ControlModifier, "10234", 1}, {Qt::Key_Down, Qt::ShiftModifier, "12034", 2},
        {Qt::Key_Down, Qt::NoModifier, "12034", 3}, // plain arrows only move the selection
        {Qt::Key_Up, Qt::ShiftModifier, "12304", 2},     {Qt::Key_End, Qt::NoModifier, "12304", 4},
        {Qt::Key_Down, Qt::ControlModifier, "12304", 4}, // the last stays last
        {Qt::Key_Up, Qt::ControlModifier, "12340", 3},   {Qt::Key_Home, Qt::NoModifier, "12340", 0},
        {Qt::Key_Up, Qt::ShiftModifier, "12340", 0}, // the first stays first
    };
    // The steps build on each other, so their order matters. From 01234 with row 0 selected,
    // Ctrl+Down swaps 0 and 1 to give 10234, and the selection follows to row 1. The plain Down
    // then selects the 3, which is what the next Shift+Up carries over the 0: 12034 becomes 12304.
    for (const auto &e : etapes) {
        SCOPED_TRACE(e.code);
        touche(e.cle, e.modificateurs);
        EXPECT_EQ(code(), e.code);
        EXPECT_EQ(ligne(), e.ligne);
        EXPECT_EQ(reglages.Classement.toStdString(), e.code);
    }
    // With Ctrl or Shift the arrows are used up even where nothing moves.
    EXPECT_TRUE(onglet->Playlist_RapportPerso_ClassementListeKeyDown(Qt::Key_Up, Qt::ShiftModifier));
    EXPECT_TRUE(onglet->Playlist_RapportPerso_ClassementListeKeyDown(Qt::Key_Down, Qt::ControlModifier));
    // False means the key was not used up: a plain arrow, or a modifier with an arrow that is not
    // vertical, is no reordering.
    EXPECT_FALSE(onglet->Playlist_RapportPerso_ClassementListeKeyDown(Qt::Key_Down, Qt::NoModifier));
    EXPECT_FALSE(onglet->Playlist_RapportPerso_ClassementListeKeyDown(Qt::Key_Left, Qt::ControlModifier));
}

TEST_F(OngletRapportPerso, TheButtonsMoveTheSelectedCriterionAndFollowItsPlace)
{
    cliquer(bas());
    EXPECT_EQ(code(), "10234");
    EXPECT_EQ(ligne(), 1);
    EXPECT_TRUE(haut()->isEnabled());
    EXPECT_TRUE(bas()->isEnabled());
    // The 0 sits at row 1 after the first click, so three more take it through 12034 and 12304 to
    // the last row.
    for (int i = 0; i < 3; ++i)
        cliquer(bas());
    EXPECT_EQ(code(), "12340");
    EXPECT_EQ(ligne(), 4);
    EXPECT_TRUE(haut()->isEnabled());
    EXPECT_FALSE(bas()->isEnabled());
    cliquer(haut());
    EXPECT_EQ(code(), "12304");
    EXPECT_EQ(reglages.Classement, QStringLiteral("12304"));

    // A click on an item updates the buttons for it.
    QTest::mouseClick(liste()->viewport(), Qt::LeftButton, {}, centreLigne(0));
    EXPECT_EQ(ligne(), 0);
    EXPECT_FALSE(haut()->isEnabled());
    EXPECT_TRUE(bas()->isEnabled());
    QTest::mouseClick(liste()->viewport(), Qt::LeftButton, {}, centreLigne(4));
    EXPECT_TRUE(haut()->isEnabled());
    EXPECT_FALSE(bas()->isEnabled());
}

TEST_F(OngletRapportPerso, ADraggedCriterionMovesAtOnceUnderTheMouse)
{
    // The item pressed on becomes the dragged one.
    QTest::mousePress(liste()->viewport(), Qt::LeftButton, {}, centreLigne(1));
    // Press and release only choose the dragged criterion, here the 1 in row 1; the drag itself is
    // played by calling the handler with a target row.
    QTest::mouseRelease(liste()->viewport(), Qt::LeftButton, {}, centreLigne(1));
    EXPECT_TRUE(onglet->Playlist_RapportPerso_ClassementListeDragOver(true, 3));
    // The criterion is taken out and inserted at row 3, not swapped with it: 01234 gives 02314,
    // where a swap would give 03214.
    EXPECT_EQ(code(), "02314");
    EXPECT_EQ(ligne(), 3);
    EXPECT_TRUE(onglet->Playlist_RapportPerso_ClassementListeDragOver(true, 3)); // over itself
    EXPECT_EQ(code(), "02314");
    EXPECT_TRUE(onglet->Playlist_RapportPerso_ClassementListeDragOver(true, 0)); // it stays the dragged one
    EXPECT_EQ(code(), "10234");
    EXPECT_EQ(ligne(), 0);
    // Row -1 stands for no item under the mouse; the drag is still accepted but the order stays.
    EXPECT_TRUE(onglet->Playlist_RapportPerso_ClassementListeDragOver(true, -1)); // below the items
    EXPECT_EQ(code(), "10234");
    EXPECT_FALSE(onglet->Playlist_RapportPerso_ClassementListeDragOver(false, 4)); // from elsewhere
    EXPECT_EQ(code(), "10234");
    EXPECT_EQ(reglages.Classement, QStringLiteral("10234"));
}

TEST_F(OngletRapportPerso, AGroupingRefillsTheListOnlyOnceTheProgramRuns)
{
    horlogeActive = false;
    // With the clock off the choice is stored, yet the list keeps the ungrouped order.
    cliquer(w<QRadioButton>("Playlist_RapportPerso_Regroupement3"));
    EXPECT_EQ(reglages.Regroupement, kRegroupementArtiste);
    EXPECT_EQ(code(), "01234");

    horlogeActive = true;
    const struct
    {
        const char *bouton;
        int regroupement;
        const char *code;
        const char *textes;
    } cas[] = {
        {"Playlist_RapportPerso_Regroupement2", kRegroupementTitre, "51234",
         "Nombre de diffusions|Titre|Artiste|Durée|Auditeurs"},
        {"Playlist_RapportPerso_Regroupement3", kRegroupementArtiste, "5234",
         "Nombre de diffusions|Artiste|Durée|Auditeurs"},
        {"Playlist_RapportPerso_Regroupement1", kRegroupementAucun, "01234", "Date|Titre|Artiste|Durée|Auditeurs"},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.bouton);
        // Disturbs the order and moves the selection to row 1 first, so that the refill shows:
        // 51234 becomes 15234, and grouping by artist must then give 5234 with row 0 selected.
        touche(Qt::Key_Down, Qt::ControlModifier);
        cliquer(w<QRadioButton>(c.bouton));
        EXPECT_EQ(reglages.Regroupement, c.regroupement);
        EXPECT_EQ(code(), c.code);
        EXPECT_EQ(textes(), c.textes);
        EXPECT_EQ(ligne(), 0);
        EXPECT_EQ(reglages.Classement.toStdString(), c.code);
    }
}

TEST_F(OngletRapportPerso, EachGroupingCaptionChecksItsButton)
{
    // Button 1 comes last because the tab opens on the ungrouped order; clicked first, its caption
    // would have nothing to change.
    for (int i : {2, 3, 1}) {
        const QByteArray nom = "Playlist_RapportPerso_Regroupement" + QByteArray::number(i);
        SCOPED_TRACE(nom.constData());
        auto *label = w<QLabel>((nom + "Label").constData());
        auto *bouton = w<QRadioButton>(nom.constData());
        // A buddy only gives QLabel a keyboard mnemonic, so checking the button on a mouse click
        // needs handling by the tab.
        EXPECT_EQ(label->buddy(), bouton);
        cliquer(label);
        EXPECT_TRUE(bouton->isChecked());
        // Captions count from 1, the stored groupings from 0.
        EXPECT_EQ(reglages.Regroupement, i - 1);
        EXPECT_EQ(reglages.Classement, CodeTriDefaut(i - 1));
    }
}

TEST_F(OngletRapportPerso, TheChooserProposesACsvNameAndCancellingEmptiesTheField)
{
    // A real folder is needed because the check looks for the target's folder. The file itself is
    // not created, and the check still passes.
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString choisi = QDir(dossier.path()).filePath(QStringLiteral("rapport.csv"));
    QStringList propositions;
    QString reponse = choisi;
    // Captures by reference, so clearing reponse later turns the same callback into a cancelled
    // dialog.
    dialogues.CheminChoisi = [&](const TChoixFichier &choix) {
        propositions << choix.fichier;
        return reponse;
    };
    auto *choisir = w<QAbstractButton>("Personnalise_FichierChoisir");
    auto *fichier = w<QLineEdit>("Personnalise_Fichier");

    EXPECT_EQ(onglet->VerifierAvantRapport(),
              QStringLiteral("\nMerci de préciser un fichier ou répertoire d'enregistrement valide."));
    cliquer(choisir);
    EXPECT_EQ(fichier->text(), choisi);
    EXPECT_EQ(reglages.Fichier, choisi);
    EXPECT_TRUE(onglet->VerifierAvantRapport().isEmpty());

    reglages.Fichier = QStringLiteral("/srv/rapports/janvier.txt");
    onglet->Recharger();
    reponse.clear();
    cliquer(choisir);
    // The first proposal is empty as no file was set; the second keeps folder and base name but
    // turns .txt into .csv.
    EXPECT_EQ(propositions, (QStringList{QString(), QStringLiteral("/srv/rapports/janvier.csv")}));
    // A name typed without an extension is saved as a CSV file.
    ASSERT_FALSE(dialogues.choix.isEmpty());
    EXPECT_EQ(dialogues.choix.last().choix.mode, TChoixFichier::Mode::Enregistrer);
    EXPECT_EQ(dialogues.choix.last().choix.filtres, QStringList{QStringLiteral("CSV (*.csv)")});
    EXPECT_EQ(dialogues.choix.last().choix.suffixe, QStringLiteral("csv"));
    EXPECT_TRUE(fichier->text().isEmpty());
    EXPECT_TRUE(reglages.Fichier.isEmpty());

    // A target whose folder is missing is refused like an empty one.
    reglages.Fichier = QDir(dossier.path()).filePath(QStringLiteral("absent/rapport.csv"));
    onglet->Recharger();
    EXPECT_FALSE(onglet->VerifierAvantRapport().isEmpty());
    EXPECT_TRUE(onglet->VerifierAvantRapport().startsWith(u'\n'));
}

TEST_F(OngletRapportPerso, ALanguageChangeRenamesTheCriteriaInPlace)
{
    // Moves a criterion first, so that a rename which rebuilt the default order or lost the
    // selection would be noticed.
    touche(Qt::Key_Down, Qt::ControlModifier);
    const test::LangueAppliquee anglais({{236, "Title"}, {500, "Number|of|plays"}});
    // An empty code keeps the present digits and selected row and only renews the texts; a code
    // such as 51234 below replaces the order.
    onglet->RemplirTriRapportPerso(QString());
    EXPECT_EQ(code(), "10234");
    EXPECT_EQ(ligne(), 1);
    EXPECT_EQ(textes(), "Title|Date|Artiste|Durée|Auditeurs");
    onglet->RemplirTriRapportPerso(QStringLiteral("51234"));
    // The bars in the stored text become spaces in the list.
    EXPECT_EQ(liste()->item(0)->text(), QStringLiteral("Number of plays"));
}

TEST_F(OngletRapportPerso, EveryControlHasANameForScreenReaders)
{
    for (QWidget *controle : onglet->findChildren<QWidget *>()) {
        if (!qobject_cast<QAbstractButton *>(controle) && !qobject_cast<QLineEdit *>(controle)
            && !qobject_cast<QListWidget *>(controle))
            continue;
        // The accessibleName property does not fall back on a button's caption, so it must be set
        // explicitly even on buttons with text.
        EXPECT_FALSE(controle->accessibleName().isEmpty()) << controle->objectName().toStdString();
    }
}

TEST_F(OngletRapportPerso, TheCriteriaAreDrawnCentredAndTheSelectedOneHighlighted)
{
    liste()->setCurrentRow(2);
    const QImage image = liste()->viewport()->grab().toImage();
    const QColor fond = liste()->palette().color(QPalette::Base);
    const QColor surligne = liste()->palette().color(QPalette::Highlight);
    // Row 0 is checked on the plain background, row 2 on the highlight.
    for (int i : {0, 2}) {
        SCOPED_TRACE(i);
        const QRect zone = liste()->visualItemRect(liste()->item(i));
        const QColor sol = i == 2 ? surligne : fond;
        EXPECT_EQ(image.pixelColor(zone.left() + 1, zone.center().y()), sol);
        // The ink of the text lies as far from both sides.
        int gauche = zone.right(), droite = zone.left();
        // The bounds start crossed over, left at the right edge and right at the left one, so a
        // row without ink fails the assertion after the loops.
        for (int y = zone.top() + 1; y < zone.bottom(); ++y) {
            // Two pixels at either side are skipped, so that an edge or frame there does not count
            // as ink.
            for (int x = zone.left() + 2; x < zone.right() - 2; ++x) {
                if (image.pixelColor(x, y) != sol) {
                    gauche = std::min(gauche, x);
                    droite = std::max(droite, x);
                }
            }
        }
        ASSERT_LT(gauche, droite);
        // For an item from 0 to 299 the centre is 149: ink from 100 to 200 has its middle at 150
        // and passes, while left-aligned ink from 4 to 104 gives 54 and fails.
        EXPECT_NEAR((gauche + droite) / 2.0, zone.center().x(), 3.0);
    }
}

} // namespace
