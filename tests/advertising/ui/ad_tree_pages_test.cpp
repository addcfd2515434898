// The programme, history and campaigns pages offscreen over a real
// database: the view keeps its expansion and selection across a rebuild,
// the tab image follows a pending request, the popup offers what the
// selection allows, the keys delete and move, the purge asks first, and the
// campaigns page shows and edits through its editor.
#include "advertising/ad_campaign_editor.h"
#include "advertising/ad_lists.h"
#include "advertising/ad_planning_core.h"
#include "advertising/ui/ad_campaigns_page.h"
#include "advertising/ui/ad_page.h"
#include "advertising/ui/ad_tree_model.h"
#include "advertising/ui/ad_tree_pages.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/texts.h"
#include "foundation/ui/shared_handlers.h"
#include "support/database_fixture.h"
#include "support/dialog_capture.h"

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <memory>

using namespace ondi;

namespace {

// Exercises the two tree pages and the campaigns page against real tables, checking both what the
// page shows and what the database holds. SetUp plans two breaks for tomorrow, each with one spot
// of each campaign. The tests build a page on pub, give it the fixture's clock through preparer,
// build its tree and then act through selection, keys or handlers. A rebuild replaces the nodes,
// so the tests look an index up again with trouver instead of keeping an old one.
class PagesArbresPublicites : public test::FixtureBase
{
protected:
    // Read once and given to the planning and the pages as their clock, so a test can't change
    // second or day while it runs. The three constants below are computed from it and must stay
    // after it, as members are initialised in order of declaration.
    const qint64 maintenant = MaintenantUnixLocale();
    const qint64 demain = DebutJour(maintenant + 86400);
    const qint64 ecran1 = demain + 10 * 3600;
    const qint64 ecran2 = demain + 11 * 3600;
    std::unique_ptr<TPlanificationPublicites> pub;
    test::DialoguesCaptures dialogues;

    void SetUp() override
    {
        RetablirTextesFrancais();
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        pub = std::make_unique<TPlanificationPublicites>();
        pub->Maintenant = [this] { return maintenant; };
        pub->JoursAPlanifier = 3;
        pub->Configuration.Reglages.Minutes = {0, 30};
        Executer("INSERT INTO pub_annonceurs (id, nom, commentaire, login, passe, actif) VALUES "
                 "(1, 'Dupont', '', '', '', -1)");
        // The campaigns differ where the page reacts: the first has an advertiser and a quantity
        // of 3, the second has advertiser 0, which stands for self-promotion. The day mask 127 has
        // its seven bits set, so both may run on any day.
        Executer("INSERT INTO pub_campagnes (id, nom, repertoire_source, actif, id_annonceur, diffusion_jours, "
                 "diffusion_heures, diffusion_quantite, degre, periode_debut, periode_fin, commentaire) VALUES "
                 "(1, 'Boulangerie', '/a', -1, 1, 127, 16777215, 3, 0, 0, 0, ''), "
                 "(2, 'Radio', '/b', -1, 0, 127, 16777215, 0, 0, 0, 0, '')");
        // Rank and campaign number are the same in each break: campaign 1 is first, campaign 2
        // second. That makes four planned rows, a total the purge test relies on.
        for (qint64 ecran : {ecran1, ecran2}) {
            for (int rang = 1; rang <= 2; ++rang)
                Executer("INSERT INTO pub_diffusions (date, date_entree, rang, id_campagne) VALUES (?, ?, ?, ?)",
                         {ecran, maintenant, rang, qint64(rang)});
        }
    }
    void TearDown() override
    {
        pub.reset();
        FixtureBase::TearDown();
    }

    // Must come before the first build, so that the tree is dated by the fixed clock. Every
    // question is then answered with yes, so deletions and purges go through.
    template<class Page> void preparer(Page &page)
    {
        page.Maintenant = [this] { return maintenant; };
        dialogues.RepondreToujours(QMessageBox::Yes);
    }
    // Breaks are searched with campaign 0, spots with their campaign's number. An invalid index
    // means that no such node is in the tree, which is how the tests check a removal.
    static QModelIndex trouver(TPageArbrePublicites &page, int nature, qint64 date, qint64 campagne = 0)
    {
        for (const TNoeudPublicite *n : page.arbre().Noeuds()) {
            if (n->Donnees.Nature == nature && n->Donnees.Date == date && n->Donnees.IdCampagne == campagne)
                return page.modele()->indexDe(n);
        }
        return {};
    }
    // The condition is put into the query as it is, so "1" counts the whole table.
    int compte(const QString &condition)
    {
        return ValeurUnique("SELECT COUNT(*) FROM pub_diffusions WHERE " + condition).toInt();
    }
};

} // namespace

// Covers two rebuilds with opposite results: an ordinary one keeps the user's place, and one made
// while a request is pending leaves nothing to show.
TEST_F(PagesArbresPublicites, ProgrammeRebuildKeepsTheViewAndPendingRequestsEmptyIt)
{
    TPagePubProgrammation page(*pub);
    preparer(page);
    page.resize(700, 500);
    page.ConstruireArbreProgrammation();
    EXPECT_EQ(page.ImageOnglet(), kImageCorrect);
    QTreeView *vue = page.vue();
    EXPECT_EQ(vue->objectName(), "Publicites_Programmation");
    ASSERT_EQ(page.modele()->rowCount(), 4); // today and three days

    // Row 0 is today, so row 1 is tomorrow, the day of both breaks.
    const QModelIndex jour = page.modele()->index(1, 0);
    const QModelIndex spot = trouver(page, kNatureSpot, ecran1, 2);
    ASSERT_TRUE(spot.isValid());
    vue->setExpanded(jour, true);
    // The parent of a spot is its break; both levels above the spot are open before the rebuild.
    vue->setExpanded(spot.parent(), true);
    vue->selectionModel()->setCurrentIndex(spot, QItemSelectionModel::ClearAndSelect);

    page.ConstruireArbreProgrammation();
    // Looked up afresh, since the index taken before the rebuild belongs to nodes that are gone.
    const QModelIndex spot2 = trouver(page, kNatureSpot, ecran1, 2);
    ASSERT_TRUE(spot2.isValid());
    EXPECT_TRUE(vue->isExpanded(page.modele()->index(1, 0)));
    EXPECT_TRUE(vue->isExpanded(spot2.parent()));
    // A day that was never opened has to stay closed; otherwise a rebuild that opens everything
    // would pass.
    EXPECT_FALSE(vue->isExpanded(page.modele()->index(2, 0)));
    EXPECT_EQ(vue->selectionModel()->selectedRows(), QModelIndexList{spot2});
    EXPECT_EQ(vue->currentIndex(), spot2);

    // A pending request: an empty tree and the pending image on the tab.
    pub->DemanderRecalculPublicites(-1, -1, 127, 60);
    // The tab shows the waiting image as soon as the request is made, before the tree is rebuilt.
    EXPECT_EQ(page.ImageOnglet(), kImageEnAttente);
    page.ConstruireArbreProgrammation();
    EXPECT_EQ(page.modele()->rowCount(), 0);
    EXPECT_EQ(page.ImageOnglet(), kImageEnAttente);
    EXPECT_FALSE(page.Publicites_Programmation_Recalculer->isEnabled());
}

TEST_F(PagesArbresPublicites, PopupOffersWhatTheSelectionAllowsAndKeysAct)
{
    TPagePubProgrammation page(*pub);
    preparer(page);
    page.ConstruireArbreProgrammation();
    QTreeView *vue = page.vue();
    // Lists the visible entries without their common prefix and without separators. A trailing "-"
    // marks one that is shown but disabled, so "Monter-" is there and can't be used, while a
    // hidden entry is absent.
    const auto visibles = [&page] {
        QStringList noms;
        for (QAction *a : page.PopupMenuPublicites()->actions()) {
            if (a->isVisible() && !a->isSeparator())
                noms.append(a->objectName().mid(QStringLiteral("MenuItemPublicites_").size())
                            + (a->isEnabled() ? "" : "-"));
        }
        return noms;
    };
    // One spot, the first of its break: down only.
    vue->selectionModel()->setCurrentIndex(trouver(page, kNatureSpot, ecran1, 1), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(visibles(), (QStringList{"Monter-", "Descendre", "Supprimer", "MontrerLogos", "Exporter"}));
    // Days only: re-planning, no deletion.
    vue->selectionModel()->setCurrentIndex(page.modele()->index(1, 0), QItemSelectionModel::ClearAndSelect);
    // Select adds to the selection instead of replacing it, so two days are now selected.
    vue->selectionModel()->select(page.modele()->index(2, 0), QItemSelectionModel::Select);
    EXPECT_EQ(visibles(), (QStringList{"Recalculer", "MontrerLogos", "Exporter"}));
    // A day and a spot: neither.
    vue->selectionModel()->select(trouver(page, kNatureSpot, ecran1, 1), QItemSelectionModel::Select);
    // With the days and a spot selected together, both the re-planning of days and the actions on
    // spots disappear.
    EXPECT_EQ(visibles(), (QStringList{"MontrerLogos", "Exporter"}));

    // Ctrl+Down moves the first spot down; the web report follows.
    QSignalSpy rapports(pub.get(), &TPlanificationPublicites::EnvoyerRapportPublicitesWeb);
    // ClearAndSelect also drops the mixed selection left by the step above, so the key acts on
    // this spot alone.
    vue->selectionModel()->setCurrentIndex(trouver(page, kNatureSpot, ecran1, 1), QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(vue, Qt::Key_Down, Qt::ControlModifier);
    // Campaign 1 had rank 1 in this break; it has changed places with campaign 2.
    EXPECT_EQ(ValeurUnique("SELECT rang FROM pub_diffusions WHERE date=? AND id_campagne=1", {ecran1}).toInt(), 2);
    EXPECT_EQ(rapports.count(), 1);

    // Delete asks STRING631 and removes the spot; the break keeps one.
    vue->selectionModel()->setCurrentIndex(trouver(page, kNatureSpot, ecran2, 2), QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(vue, Qt::Key_Delete);
    EXPECT_EQ(dialogues.Textes(), QStringList{Texte(631)});
    // The break held two spots, and the one of campaign 2 was deleted.
    EXPECT_EQ(compte(QString("date=%1 AND id_campagne>0").arg(ecran2)), 1);
    EXPECT_FALSE(trouver(page, kNatureSpot, ecran2, 2).isValid());

    // A double click on a spot asks for its campaign.
    QSignalSpy campagnes(&page, &TPageArbrePublicites::AfficherCampagne);
    // The view's signal is emitted by hand, which tests the page's answer without having to find
    // the row on screen. The campaign's number is the first argument of the signal that follows.
    emit vue->doubleClicked(trouver(page, kNatureSpot, ecran1, 2));
    ASSERT_EQ(campagnes.count(), 1);
    EXPECT_EQ(campagnes.first().first().toLongLong(), 2);
}

TEST_F(PagesArbresPublicites, HistoryPurgeIsOfferedForPastRowsAndAsksFirst)
{
    // One row an hour in the past, with the campaign and advertiser names stored in the row
    // itself. It's the only row the purge may remove.
    Executer("INSERT INTO pub_diffusions (date, date_entree, rang, id_campagne, auditeurs, nom_campagne, "
             "nom_annonceur) VALUES (?, ?, 1, 1, 42, 'Boulangerie', 'Dupont')",
             {maintenant - 3600, maintenant - 86400});
    TPagePubHistorique page(*pub);
    preparer(page);
    page.ActualiserHistoriquePublicites();
    EXPECT_TRUE(page.Publicites_Historique_Vider->isEnabled());
    EXPECT_EQ(page.modele()->columnCount(), 2);
    // One row per day shown: 15 to begin with, and 2 once the spin box below is set to 2, which
    // also writes the value into the planning's settings.
    EXPECT_EQ(page.modele()->rowCount(), 15);
    EXPECT_TRUE(page.TexteExport(0).contains(QString::fromUtf8("\t-\tAuditeurs : 42")));

    page.Publicites_Historique_NbJours->setValue(2);
    EXPECT_EQ(pub->Arbres.HistoriqueJours, 2);
    EXPECT_EQ(page.modele()->rowCount(), 2);

    page.Publicites_Historique_ViderClick();
    EXPECT_EQ(dialogues.Textes(), QStringList{Texte(632)});
    // The yes given by preparer lets the purge run; the past row is gone, and with nothing left to
    // purge the button is disabled.
    EXPECT_EQ(compte("date<" + QString::number(maintenant)), 0);
    EXPECT_EQ(compte("1"), 4); // the planned rows of tomorrow
    EXPECT_FALSE(page.Publicites_Historique_Vider->isEnabled());
}

TEST_F(PagesArbresPublicites, CampaignsPageShowsTheTypedCampaignAndDefersItsEdits)
{
    TListesPublicites listes;
    // Registered, loaded, then used by the editor: the page shows the first campaign as soon as it
    // is built because the lists are already filled.
    InscrireListesPublicites(RegistreListes(), listes, *pub);
    ASSERT_TRUE(ChargerListe(kListeAnnonceurs));
    ASSERT_TRUE(ChargerListe(kListeCampagnes));
    TEditeurCampagnes editeur(listes);
    editeur.Initialiser();
    {
        // The inner block destroys the page while the editor and the lists still exist, and before
        // the registry is emptied.
        TPagePubCampagnes page(editeur);
        EXPECT_EQ(page.ListeCampagnes->currentText(), "Boulangerie");
        EXPECT_EQ(page.ListeAnnonceurs->currentText(), "Dupont");
        EXPECT_TRUE(page.PubCampagnesDiffusions_Quantite->isEnabled());
        EXPECT_EQ(page.PubCampagnesDiffusions_Jours->count(), 7);
        // The days are drawn centred, by the shared drawing of small lists.
        EXPECT_NE(dynamic_cast<TDessinCentre *>(page.PubCampagnesDiffusions_Jours->itemDelegate()), nullptr);

        // Typed in lower case, "radio" still finds "Radio" at index 1. The rest follows from that
        // campaign: it is self-promotion, so its quantity can't be edited, and its name is taken,
        // so it can't be added again.
        page.ListeCampagnes->setEditText("radio");
        EXPECT_EQ(editeur.IndexCampagne, 1);
        EXPECT_EQ(page.ListeAnnonceurs->currentText(), LibelleAutopromotion());
        EXPECT_FALSE(page.PubCampagnesDiffusions_Quantite->isEnabled());
        EXPECT_FALSE(page.PubCampagnes_Ajouter->isEnabled());

        page.PubCampagnes_Degre->setValue(7);
        // The edit only starts the save timer.
        EXPECT_TRUE(editeur.HorlogeSauvegardeCampagnes().Active());
        // Writes the waiting edit at once, so the test doesn't depend on the timer's delay.
        editeur.SauvegarderSiEnAttente();
        EXPECT_EQ(ValeurUnique("SELECT degre FROM pub_campagnes WHERE id=2").toInt(), 7);

        page.ListeCampagnes->setEditText("Nouvelle");
        // A name that matches no campaign can serve either way, for a new campaign or as the new
        // name of the current one.
        EXPECT_TRUE(page.PubCampagnes_Ajouter->isEnabled());
        EXPECT_TRUE(page.PubCampagnes_Renommer->isEnabled());
    }
    RegistreListes().Vider();
}

// The break goes out of the tree when it airs, while the rest of the programme and its open days
// stay as they were.
TEST_F(PagesArbresPublicites, TheAiredBreakLeavesTheProgrammeWithTheViewKept)
{
    // A break at this very second is still planned until it is stamped.
    const qint64 ecran = maintenant;
    Executer("INSERT INTO pub_diffusions (date, date_entree, rang, id_campagne) VALUES (?, ?, 1, 1)",
             {ecran, maintenant});
    TPagePubProgrammation page(*pub);
    preparer(page);
    page.ConstruireArbreProgrammation();
    ASSERT_TRUE(trouver(page, kNatureEcran, ecran).isValid());
    // Opens today, which holds the break about to air, and tomorrow, whose state is checked
    // afterwards.
    page.vue()->setExpanded(page.modele()->index(0, 0), true);
    page.vue()->setExpanded(page.modele()->index(1, 0), true);

    page.EcranDiffuse(ecran);
    EXPECT_FALSE(trouver(page, kNatureEcran, ecran).isValid());
    EXPECT_TRUE(page.vue()->isExpanded(page.modele()->index(1, 0)));
    // A break that has not aired is still there.
    EXPECT_TRUE(trouver(page, kNatureEcran, ecran1).isValid());
    // Later rebuilds in the same second leave it out too.
    page.ConstruireArbreProgrammation();
    // The page's clock still stands at the second of the break, so its time alone would not
    // exclude it from this rebuild.
    EXPECT_FALSE(trouver(page, kNatureEcran, ecran).isValid());
}
