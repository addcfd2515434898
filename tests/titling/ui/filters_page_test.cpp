// The page "Filtrage" on a temporary database: what the buttons store, what
// the choices leave usable, and how the list is drawn.
#include "foundation/database.h"
#include "titling/titling_lists.h"
#include "foundation/texts.h"
#include "support/database_fixture.h"
#include "support/dialog_capture.h"
#include "support/language_support.h"
#include "support/list_page_fixture.h"
#include "foundation/ui/list_editor.h"
#include "titling/title_filters.h"
#include "titling/ui/filters_adapter.h"
#include "titling/ui/filters_page.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace ondi;

namespace {

// One row of titrage_modifications as lignes() reads it back, so tests can compare what reached
// the database and not only the list in memory. A type of 1 is an ignore filter and 0 a
// replacement; an occurrence of -1 replaces just the matching part, 0 the whole title.
struct Ligne
{
    QString avant;
    QString apres;
    int type = 0;
    int occurrence = 0;
};

// The page, the lists and the captured questions and warnings come from the base fixture. A test
// calls stocker() first if it needs filters, then ouvrir(), because the page shows the filters it
// finds in the lists when it is built.
class PageFiltrage : public test::FixturePageListe<TPageFiltrage, TListesTitrage, InscrireListesTitrage>
{
protected:
    // Filters stored before the page exists, as a start-up load leaves them.
    void stocker(const QList<TTitre> &filtres)
    {
        listes.ModificationsTitrage.elements = filtres;
        // A failed ASSERT leaves only this helper, not the test that called it, so the test would
        // carry on with filters that were not saved.
        ASSERT_TRUE(EnregistrerListe(kListeFiltresTitre));
    }

    // The page is built and sized but not shown. Checks of enabled states, texts and selection
    // work that way; a test that looks at pixels has to show it itself.
    void ouvrir()
    {
        page = std::make_unique<TPageFiltrage>(listes);
        page->resize(600, 400);
    }

    // Finds a control by its object name, which makes those names part of what the tests rely on.
    // The check is an EXPECT because gtest's fatal assertions cannot be used in a function that
    // returns a value; the missing name is reported and null is returned.
    template<class T> T *controle(const char *nom) const
    {
        T *c = page->findChild<T *>(QString::fromLatin1(nom));
        EXPECT_NE(c, nullptr) << nom;
        return c;
    }
    QListWidget *liste() const { return controle<QListWidget>("TitreListe"); }
    QLineEdit *avant() const { return controle<QLineEdit>("TitreAvant"); }
    QLineEdit *apres() const { return controle<QLineEdit>("TitreApres"); }
    QRadioButton *radio(const char *nom) const { return controle<QRadioButton>(nom); }
    QPushButton *bouton(const char *nom) const { return controle<QPushButton>(nom); }

    // Selects the line by code, without a mouse event, then lets pending events run so that the
    // checks see the page settled. On the line that is already current, setCurrentRow changes
    // nothing and the list signals no change.
    void cliquer(int ligne)
    {
        liste()->setCurrentRow(ligne);
        QCoreApplication::processEvents();
    }

    // Counts the rows, then reads each one column by column in id order, so index 0 is the oldest
    // id.
    QList<Ligne> lignes() const
    {
        QList<Ligne> resultat;
        const int n = ValeurUnique("SELECT COUNT(*) FROM titrage_modifications").toInt();
        for (int i = 0; i < n; ++i) {
            const QVariantList args{i};
            // A bound parameter cannot stand for a column name, so the name goes in through arg()
            // and only the offset is bound. For i = 1 and "avant" the query reads SELECT avant ...
            // LIMIT 1 OFFSET ? with 1 bound, the second row.
            const QString colonnes = "SELECT %1 FROM titrage_modifications ORDER BY id LIMIT 1 OFFSET ?";
            resultat.append({ValeurUnique(colonnes.arg("avant"), args).toString(),
                             ValeurUnique(colonnes.arg("apres"), args).toString(),
                             ValeurUnique(colonnes.arg("type"), args).toInt(),
                             ValeurUnique(colonnes.arg("occurrence"), args).toInt()});
        }
        return resultat;
    }

    // The deletion question, noted and answered by reponseOui.
};

// Builds a filter in memory only. With the defaults it replaces a whole title containing the
// pattern with nothing.
TTitre filtre(const QString &avant, int type = 0, const QString &apres = {}, int occurrence = 0)
{
    TTitre f;
    f.Avant = avant;
    f.Apres = apres;
    f.TypeModification = type;
    f.Occurrence = occurrence;
    return f;
}

TEST_F(PageFiltrage, WithoutFiltersThePanelIsEmptyAndDisabled)
{
    ouvrir();
    EXPECT_EQ(page->objectName(), "PageFiltrage");
    EXPECT_EQ(page->windowTitle(), "Filtrage");
    // The editor's tag is the index of the filter shown, and -1 when there is none.
    EXPECT_EQ(page->editeur().tag(), -1);
    EXPECT_EQ(liste()->count(), 0);
    EXPECT_FALSE(bouton("TitreValider")->isEnabled());
    EXPECT_FALSE(bouton("TitreSupprimer")->isEnabled());
    EXPECT_TRUE(bouton("TitreAjouter")->isEnabled());
    for (const char *nom : {"TitreRemplacer", "TitreIgnorer", "TitreRemplaceOccurrence", "TitreRemplaceTitre"})
        EXPECT_FALSE(radio(nom)->isEnabled()) << nom;
    EXPECT_FALSE(avant()->isEnabled());
    EXPECT_FALSE(apres()->isEnabled());

    auto *note = controle<QLabel>("TitreLabel2");
    EXPECT_EQ(note->text(),
              "Cet outil permet de modifier le titrage selon des régles spécifiques.\n"
              "L'utilisation des jokers (* et ?) est autorisée.");
    // Plain text keeps any markup in a translated note from being rendered.
    EXPECT_EQ(note->textFormat(), Qt::PlainText);
    // A language applied while the page is open reaches its texts.
    {
        // A "|" in a translated text stands for a line break: "Rules|for the titles" must come out
        // on two lines. The language lasts as long as this object, hence the inner block.
        const test::LangueAppliquee anglais({{76, "Rules|for the titles"}, {69, "Save"}});
        EXPECT_EQ(note->text(), "Rules\nfor the titles");
        EXPECT_EQ(test::Legende(bouton("TitreValider")), "Save");
    }
    // Every input is named for a screen reader.
    EXPECT_FALSE(avant()->accessibleName().isEmpty());
    // The label names the replacement field through its buddy link, which is what a screen reader
    // announces for it.
    EXPECT_EQ(controle<QLabel>("TitreLabel1")->buddy(), apres());
}

TEST_F(PageFiltrage, StartShowsTheFirstStoredFilter)
{
    // The two filters differ in kind and in occurrence, so moving from one to the other has to
    // update both radio groups and the enabled states.
    stocker({filtre("jingle*", 1), filtre("feat.", 0, "ft.", -1)});
    ouvrir();
    EXPECT_EQ(page->editeur().tag(), 0);
    EXPECT_EQ(liste()->currentRow(), 0);
    ASSERT_EQ(liste()->count(), 2);
    EXPECT_EQ(liste()->item(1)->text(), "feat.");
    EXPECT_TRUE(radio("TitreIgnorer")->isChecked());
    EXPECT_EQ(avant()->text(), "jingle*");
    // An ignore filter has no replacement, so neither the replacement field nor the whole/part
    // choice can be used while it is shown.
    EXPECT_FALSE(apres()->isEnabled());
    EXPECT_FALSE(radio("TitreRemplaceTitre")->isEnabled());
    EXPECT_TRUE(bouton("TitreSupprimer")->isEnabled());
    // Filling the fields from a stored filter changes the widgets too, and must not count as an
    // edit by the user.
    EXPECT_FALSE(page->editeur().modifie());

    cliquer(1);
    EXPECT_TRUE(radio("TitreRemplacer")->isChecked());
    EXPECT_TRUE(radio("TitreRemplaceOccurrence")->isChecked());
    EXPECT_EQ(apres()->text(), "ft.");
    EXPECT_TRUE(apres()->isEnabled());
    EXPECT_TRUE(radio("TitreRemplaceOccurrence")->isEnabled());
}

TEST_F(PageFiltrage, AddStoresTheDefaultFilterAndShowsIt)
{
    ouvrir();
    // Adding writes to the table at once; Valider is not needed for the row to exist.
    bouton("TitreAjouter")->click();

    const QList<Ligne> stockees = lignes();
    ASSERT_EQ(stockees.size(), 1);
    EXPECT_EQ(stockees[0].avant, "www");
    EXPECT_EQ(stockees[0].apres, "");
    EXPECT_EQ(stockees[0].type, 0);
    EXPECT_EQ(stockees[0].occurrence, 0);
    ASSERT_EQ(listes.ModificationsTitrage.elements.size(), 1);
    // After the save, the filter in memory carries a positive Id.
    EXPECT_GT(listes.ModificationsTitrage.elements[0].Id, 0);

    ASSERT_EQ(liste()->count(), 1);
    EXPECT_EQ(liste()->item(0)->text(), "www");
    EXPECT_EQ(liste()->currentRow(), 0);
    EXPECT_EQ(page->editeur().tag(), 0);
    EXPECT_EQ(avant()->text(), "www");
    EXPECT_TRUE(radio("TitreRemplacer")->isChecked());
    EXPECT_TRUE(radio("TitreRemplaceTitre")->isChecked());
    EXPECT_TRUE(radio("TitreRemplaceTitre")->isEnabled());
    EXPECT_TRUE(bouton("TitreValider")->isEnabled());
    EXPECT_TRUE(bouton("TitreSupprimer")->isEnabled());
    EXPECT_FALSE(page->editeur().modifie());

    // As stored, the new filter drops any title naming a web site.
    EXPECT_EQ(AppliquerFiltresTitre("Visit www.radio.fr", listes.ModificationsTitrage.elements), "");
}

TEST_F(PageFiltrage, ValiderStoresTheFieldsAsTyped)
{
    ouvrir();
    bouton("TitreAjouter")->click();
    // Typed in capitals on purpose for the two checks below: the stored text keeps its case, while
    // the matching ignores it.
    avant()->setText("FEAT.");
    apres()->setText("ft.");
    radio("TitreRemplaceOccurrence")->setChecked(true);
    EXPECT_TRUE(page->editeur().modifie());
    bouton("TitreValider")->click();

    EXPECT_FALSE(page->editeur().modifie());
    EXPECT_TRUE(avertissements.isEmpty());
    QList<Ligne> stockees = lignes();
    ASSERT_EQ(stockees.size(), 1);
    EXPECT_EQ(stockees[0].avant, "FEAT.");
    EXPECT_EQ(stockees[0].apres, "ft.");
    EXPECT_EQ(stockees[0].type, 0);
    EXPECT_EQ(stockees[0].occurrence, -1);
    EXPECT_EQ(liste()->item(0)->text(), "FEAT.");
    // "FEAT." matches "feat." whatever the case, and occurrence -1 limits the change to that part:
    // "A feat. B" becomes "A ft. B", with the rest untouched.
    EXPECT_EQ(AppliquerFiltresTitre("A feat. B", listes.ModificationsTitrage.elements), "A ft. B");

    // An ignore filter never keeps the occurrence choice, even left checked.
    radio("TitreIgnorer")->setChecked(true);
    // Switching to ignore leaves this button checked, so the stored 0 below comes from the
    // filter's kind and not from the radio button.
    EXPECT_TRUE(radio("TitreRemplaceOccurrence")->isChecked());
    // Calls the page's handler directly instead of clicking the button.
    page->TitreValiderClick();
    stockees = lignes();
    EXPECT_EQ(stockees[0].type, 1);
    EXPECT_EQ(stockees[0].occurrence, 0);
}

TEST_F(PageFiltrage, BlankPatternIsRefused)
{
    ouvrir();
    bouton("TitreAjouter")->click();
    // Spaces alone count as empty. The replacement "x" is valid by itself, which shows below that
    // a refusal stores none of the fields.
    avant()->setText("   ");
    apres()->setText("x");
    bouton("TitreValider")->click();

    ASSERT_EQ(avertissements.size(), 1);
    EXPECT_EQ(avertissements[0], "Les données ne peuvent pas être vides.\n\nModification non enregistrée.");
    EXPECT_EQ(lignes()[0].avant, "www");
    EXPECT_EQ(lignes()[0].apres, "");
    // The refusal must leave the old pattern in all three places: the table, the list in memory
    // and the line drawn on the page.
    EXPECT_EQ(listes.ModificationsTitrage.elements[0].Avant, "www");
    EXPECT_EQ(liste()->item(0)->text(), "www");
    EXPECT_TRUE(page->editeur().modifie()) << "the edits are still pending";
}

// The whole/part choice on the filter shown, after the user's choices.
struct CasChoix
{
    const char *nom;
    bool ignorer;
    // UTF-8 text, decoded with fromUtf8 before it is typed into the pattern field.
    const char *motif;
    bool remplacementActif; // "par" and the replacement
    bool choixActif;        // TitreRemplaceOccurrence and TitreRemplaceTitre
};

// gtest finds this function by argument lookup and prints the case's name in failure messages
// instead of the bytes of the struct.
void PrintTo(const CasChoix &c, std::ostream *os)
{
    *os << c.nom;
}

// WithParamInterface adds the parameter to a fixture that already derives from gtest's Test, so
// the helpers of PageFiltrage stay usable in TEST_P.
class ChoixOccurrence : public PageFiltrage, public ::testing::WithParamInterface<CasChoix>
{
};

TEST_P(ChoixOccurrence, FollowsKindAndPattern)
{
    const CasChoix &c = GetParam();
    // Every case starts from the same stored replacement filter, so in the replace cases the radio
    // button is already checked and the pattern is the only edit.
    stocker({filtre("www")});
    ouvrir();
    ASSERT_FALSE(page->editeur().modifie());
    (c.ignorer ? radio("TitreIgnorer") : radio("TitreRemplacer"))->setChecked(true);
    avant()->setText(QString::fromUtf8(c.motif));

    EXPECT_EQ(apres()->isEnabled(), c.remplacementActif);
    EXPECT_EQ(controle<QLabel>("TitreLabel1")->isEnabled(), c.remplacementActif);
    // The choice needs both a replacement filter and a pattern without jokers. "feat." with
    // replace enables it; "jingle*" or "a?c" disables it but keeps the replacement field; ignore
    // disables both.
    EXPECT_EQ(radio("TitreRemplaceOccurrence")->isEnabled(), c.choixActif);
    EXPECT_EQ(radio("TitreRemplaceTitre")->isEnabled(), c.choixActif);
    EXPECT_TRUE(page->editeur().modifie());
}

// The last argument turns each case's name into a part of the test's name, so the names must be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Cas, ChoixOccurrence,
                         ::testing::Values(CasChoix{"ReplaceSubstring", false, "feat.", true, true},
                                           CasChoix{"ReplaceStar", false, "jingle*", true, false},
                                           CasChoix{"ReplaceQuestionMark", false, "a?c", true, false},
                                           CasChoix{"IgnoreSubstring", true, "feat.", false, false},
                                           CasChoix{"IgnoreStar", true, "jingle*", false, false}),
                         [](const ::testing::TestParamInfo<CasChoix> &info) { return std::string(info.param.nom); });

TEST_F(PageFiltrage, EveryFieldMarksTheEdit)
{
    stocker({filtre("www")});
    ouvrir();
    // Each lambda has its own type, so std::function is what lets them share an array. Each one
    // sets a value different from the stored filter's, since a widget given the value it already
    // has signals no change.
    const std::function<void()> changements[] = {
        [this] { avant()->setText("a"); },
        [this] { apres()->setText("b"); },
        [this] { radio("TitreIgnorer")->setChecked(true); },
        [this] { radio("TitreRemplaceOccurrence")->setChecked(true); },
    };
    for (const auto &changer : changements) {
        // Shows the stored filter again before each change, which clears the edit flag and undoes
        // the previous change. Without it the second field would pass on the first one's flag.
        page->editeur().AfficherElementListe(true, 0);
        ASSERT_FALSE(page->editeur().modifie());
        changer();
        EXPECT_TRUE(page->editeur().modifie());
    }
}

TEST_F(PageFiltrage, DeleteAsksThenRemovesAndShowsTheNext)
{
    stocker({filtre("a"), filtre("b"), filtre("c")});
    ouvrir();
    cliquer(1);
    ASSERT_TRUE(bouton("TitreSupprimer")->isEnabled());

    // Answering no must leave the table and the list as they were.
    reponseOui = false;
    bouton("TitreSupprimer")->click();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0], "\nSupprimer la ligne sélectionnée ?");
    EXPECT_EQ(lignes().size(), 3);
    EXPECT_EQ(liste()->count(), 3);

    reponseOui = true;
    bouton("TitreSupprimer")->click();
    QList<Ligne> stockees = lignes();
    ASSERT_EQ(stockees.size(), 2);
    EXPECT_EQ(stockees[0].avant, "a");
    EXPECT_EQ(stockees[1].avant, "c");
    ASSERT_EQ(liste()->count(), 2);
    // Removing index 1 of a, b, c moves "c" to index 1, so the row number stays the same while the
    // filter shown changes.
    EXPECT_EQ(liste()->currentRow(), 1);
    EXPECT_EQ(page->editeur().tag(), 1);
    EXPECT_EQ(avant()->text(), "c");
    // Not twice in a row by accident: a click gives Supprimer back.
    EXPECT_FALSE(bouton("TitreSupprimer")->isEnabled());
    QTest::keyClick(liste(), Qt::Key_Delete);
    EXPECT_EQ(questions.size(), 2) << "the Delete key asks nothing while Supprimer is disabled";

    // Row 1 is already current, so setting it by code would do nothing; a real click is needed to
    // enable Supprimer. The item's rectangle is in viewport coordinates, so the click goes to the
    // viewport and not to the list.
    const QRect ligne = liste()->visualItemRect(liste()->item(1));
    QTest::mouseClick(liste()->viewport(), Qt::LeftButton, {}, ligne.center());
    QCoreApplication::processEvents();
    ASSERT_TRUE(bouton("TitreSupprimer")->isEnabled());

    // The last line goes: the one before it is shown.
    QTest::keyClick(liste(), Qt::Key_Delete);
    // Three questions so far: the one refused, the one accepted, and this one from the Delete key.
    // The key pressed while Supprimer was disabled added none.
    EXPECT_EQ(questions.size(), 3);
    ASSERT_EQ(lignes().size(), 1);
    EXPECT_EQ(liste()->currentRow(), 0);
    EXPECT_EQ(avant()->text(), "a");

    cliquer(0);
    // Row 0 is already the current one, so the selection above changes no row; the button is
    // enabled directly so that the Delete key is accepted.
    bouton("TitreSupprimer")->setEnabled(true);
    QTest::keyClick(liste(), Qt::Key_Delete);
    EXPECT_TRUE(lignes().isEmpty());
    EXPECT_TRUE(listes.ModificationsTitrage.elements.isEmpty());
    EXPECT_EQ(liste()->count(), 0);
    EXPECT_EQ(page->editeur().tag(), -1);
    EXPECT_FALSE(bouton("TitreValider")->isEnabled());
    EXPECT_FALSE(bouton("TitreSupprimer")->isEnabled());
    EXPECT_FALSE(avant()->isEnabled());
    // With the last filter gone the fields are emptied as well as disabled, so no text of a
    // deleted filter stays on the page.
    EXPECT_EQ(avant()->text(), "");
}

TEST_F(PageFiltrage, SelectedLineOnYellowTextInBlue)
{
    stocker({filtre("WWWWWWWW"), filtre("MMMMMMMM")});
    ouvrir();
    page->show();
    // The list must really be on screen before its image is taken.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    const QImage image = liste()->viewport()->grab().toImage();
    const qreal echelle = image.devicePixelRatio();
    // Widget positions are logical while the image is in device pixels. At a ratio of 2, point
    // (10, 5) is read at pixel (20, 10).
    const auto pixel = [&](const QPoint &p) { return image.pixelColor((QPointF(p) * echelle).toPoint()); };
    // Looks for one pixel of pure blue. Smoothed letter edges blend with the background and do not
    // match, so a stroke has to cover a pixel fully.
    const auto contientBleu = [&](const QRect &zone) {
        // Both bounds are inclusive because QRect::bottom() and right() are the last row and
        // column inside the rectangle.
        for (int y = zone.top(); y <= zone.bottom(); ++y)
            for (int x = zone.left(); x <= zone.right(); ++x)
                if (pixel({x, y}) == QColor(Qt::blue))
                    return true;
        return false;
    };

    const QRect choisie = liste()->visualItemRect(liste()->item(0));
    const QRect autre = liste()->visualItemRect(liste()->item(1));
    // One pixel in from the top right corner, to sample the background of the line and not its
    // text.
    EXPECT_EQ(pixel(choisie.topRight() + QPoint(-1, 1)), QColor(Qt::yellow));
    // Compared with the palette's base colour rather than a fixed white, so the check follows the
    // theme in use.
    EXPECT_EQ(pixel(autre.topRight() + QPoint(-1, 1)), liste()->palette().color(QPalette::Base));
    EXPECT_TRUE(contientBleu(choisie));
    EXPECT_TRUE(contientBleu(autre));
}

} // namespace
