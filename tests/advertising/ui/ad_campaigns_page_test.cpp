// The campaign list of the campaigns page draws each campaign in the colour
// of its state, on white, and the chosen one in the highlight colours.
#include "advertising/ad_campaign_editor.h"
#include "advertising/ad_lists.h"
#include "advertising/ad_planning_core.h"
#include "advertising/ui/ad_campaigns_page.h"
#include "foundation/lists.h"
#include "foundation/texts.h"
#include "foundation/ui/own_controls.h"
#include "support/database_fixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

// Puts one campaign in each state into a real database, loads the lists from it, then paints the
// page's rows into small images and looks for colours there. The rows go in first because the
// lists read them from the database, and a row's place in the list follows the order of the names,
// A to D.
class ListeCampagnesDessinee : public test::FixtureBase
{
protected:
    void SetUp() override
    {
        RetablirTextesFrancais();
        // Leaves SetUp at once if the base could not prepare the database, so the inserts below
        // never run without one.
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        // Listed by name: running, ended, suspended, not started yet.
        Executer("INSERT INTO pub_campagnes (id, nom, repertoire_source, actif, id_annonceur, diffusion_jours, "
                 "diffusion_heures, diffusion_quantite, degre, periode_debut, periode_fin, commentaire) VALUES "
                 "(1, 'A en cours', '/a', -1, 0, 127, 16777215, 3, 0, 0, 4102444800, ''), "
                 "(2, 'B finie', '/b', -1, 0, 127, 16777215, 3, 0, 0, 1000, ''), "
                 "(3, 'C suspendue', '/c', 0, 0, 127, 16777215, 3, 0, 0, 4102444800, ''), "
                 "(4, 'D future', '/d', -1, 0, 127, 16777215, 3, 0, 4102444800, 4102444900, '')");
        // ChargerListe gets nothing but a list's key, so the lists must be registered before they
        // can be loaded.
        InscrireListesPublicites(RegistreListes(), listes, pub);
        ASSERT_TRUE(ChargerListe(kListeAnnonceurs));
        ASSERT_TRUE(ChargerListe(kListeCampagnes));
    }

    void TearDown() override
    {
        // The registration was made with this fixture's own listes and pub, which end with the
        // test; emptying the registry keeps their entries from the next one.
        RegistreListes().Vider();
        FixtureBase::TearDown();
    }

    TListesPublicites listes;
    TPlanificationPublicites pub;
};

// Row ligne of the list as its popup draws it.
QImage dessinerLigne(QComboBox *liste, int ligne, bool choisie)
{
    QImage image(240, 20, QImage::Format_RGB32);
    // Black to begin with, so any white found later was painted by the delegate.
    image.fill(Qt::black);
    QStyleOptionViewItem option;
    option.initFrom(liste->view());
    option.rect = image.rect();
    option.widget = liste->view();
    option.state = QStyle::State_Enabled | (choisie ? QStyle::State_Selected : QStyle::State_None);
    QPainter peintre(&image);
    // Calls the popup's delegate directly, so the row is drawn without opening the popup.
    liste->view()->itemDelegate()->paint(&peintre, option, liste->model()->index(ligne, 0));
    return image;
}

// Needs one pixel of exactly this colour: the blended pixels on the edge of a letter don't count,
// its solid parts do.
bool contient(const QImage &image, const QColor &couleur)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == couleur)
                return true;
    return false;
}

TEST_F(ListeCampagnesDessinee, EachCampaignInTheColourOfItsStateOnWhite)
{
    TEditeurCampagnes editeur(listes);
    editeur.Initialiser();
    TPagePubCampagnes page(editeur);
    ASSERT_NE(qobject_cast<TComboboxOwnerDraw *>(page.ListeCampagnes), nullptr);
    // The rows 0 to 3 used below rely on this count.
    ASSERT_EQ(page.ListeCampagnes->count(), 4);

    struct Cas
    {
        int ligne;
        QColor texte;
    };
    // Row 1 ended at second 1000, in 1970, and row 3 starts in 2100: both are outside their
    // period, hence red. Row 2 is inside its period but has actif at 0, hence gray.
    const Cas cas[] = {{0, QColor(0, 128, 0)}, {1, Qt::red}, {2, Qt::gray}, {3, Qt::red}};
    for (const Cas &c : cas) {
        const QImage image = dessinerLigne(page.ListeCampagnes, c.ligne, false);
        // The corner pixel lies outside the text and shows the background.
        EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white)) << c.ligne;
        EXPECT_TRUE(contient(image, c.texte)) << c.ligne;
    }
    const QPalette palette = page.ListeCampagnes->view()->palette();
    // Row 1 is red when not chosen, so the absence of red here shows that the highlight replaces
    // the state's colour.
    const QImage choisie = dessinerLigne(page.ListeCampagnes, 1, true);
    EXPECT_EQ(choisie.pixelColor(0, 0), palette.color(QPalette::Highlight));
    EXPECT_FALSE(contient(choisie, Qt::red)) << "the chosen one in the highlight text colour";
    EXPECT_TRUE(contient(choisie, palette.color(QPalette::HighlightedText)));
}

} // namespace
