// Advertising's list kinds against a real database: campaigns and advertisers
// go to their tables and come back; a campaign's save asks the planner for the
// re-planning its changes call for; an advertiser's save triggers the web
// report after its transaction, and its deletion frees its campaigns.
#include "advertising/ad_lists.h"
#include "advertising/ad_planning_core.h"
#include "foundation/cipher.h"
#include "foundation/database.h"
#include "foundation/dates.h"

#include <gtest/gtest.h>

#include "support/database_fixture.h"

#include <functional>

using namespace ondi;

namespace {

// Each test edits the fixture's in-memory lists, saves them by kind through the registry, then
// checks the list entries, the stored rows and the planner's pending request or the signals
// raised. SetUp binds the registry to this fixture's lists and planner, so EnregistrerListe and
// ChargerListe work on them without being passed them. Saving a campaign before its advertiser has
// an Id would leave nothing to link to, so the advertiser test saves advertisers first. The
// planner runs on a fixed clock, which lets due times be compared exactly.
class ListesPublicites : public test::FixtureBase
{
protected:
    TListesPublicites listes;
    TPlanificationPublicites planificateur;
    const qint64 maintenant = MaintenantUnixLocale();
    int demandes = 0; // re-planning requests the planner received

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        planificateur.JoursAPlanifier = 31;
        planificateur.Maintenant = [this] { return maintenant; };
        QObject::connect(&planificateur, &TPlanificationPublicites::ActiverRecalculer, [this](bool) { ++demandes; });
        InscrireListesPublicites(RegistreListes(), listes, planificateur);
    }
    void TearDown() override
    {
        // The registry outlives the fixture while its entries work on the fixture's own lists, so
        // it is emptied before those members are destroyed.
        RegistreListes().Vider();
        FixtureBase::TearDown();
    }

    // Clears both the counter and the pending request, since days or periods left by an earlier
    // save would mix with those the next check expects.
    void oublierDemandes()
    {
        demandes = 0;
        planificateur.ProgrammationPublicites = {};
    }
    // The text is pasted straight after FROM, so a caller may add a WHERE clause to the table
    // name.
    int compte(const QString &table) { return ValeurUnique("SELECT COUNT(*) FROM " + table).toInt(); }
};

} // namespace

TEST_F(ListesPublicites, CampaignsAndAdvertisersComeBackAsTheyWereSaved)
{
    TCampagne c;
    c.Nom = "Boulangerie";
    c.RepertoireSource = "/pub/b";
    c.IdAnnonceur = 0;
    c.DiffusionJours = 3;
    // Bits 8 to 15 are set, one bit per hour as in 1 << 10 below.
    c.DiffusionHeures = 0xFF00;
    c.DiffusionQuantite = 4;
    c.Degre = 2;
    c.PeriodeDebut = 1000;
    c.PeriodeFin = 2000;
    c.Commentaire = "note";
    listes.Campagnes.elements = {c};

    TAnnonceur a;
    a.Nom = "Dupont";
    a.Commentaire = "c";
    a.Login = "dupont";
    a.Passe = "pw";
    listes.Annonceurs.elements = {TAnnonceur{0, "Autopromotion", {}, {}, {}, true}, a};

    for (TTypeListe type : {kListeCampagnes, kListeAnnonceurs})
        ASSERT_TRUE(EnregistrerListe(type)) << type;

    // Passwords are stored enciphered, never in clear.
    EXPECT_EQ(compte("pub_annonceurs WHERE passe = 'pw'"), 0);
    // No WHERE is needed: the self-promotion entry is not stored, so Dupont's row is the only one.
    EXPECT_EQ(DechiffrerChaine(ValeurUnique("SELECT passe FROM pub_annonceurs").toString(), PhraseChiffrement()),
              QString("pw"));

    TListesPublicites relu;
    // Registering again makes the loads fill relu instead of listes, so the checks below see what
    // the database holds and not what stayed in memory.
    InscrireListesPublicites(RegistreListes(), relu, planificateur);
    for (TTypeListe type : {kListeAnnonceurs, kListeCampagnes})
        ASSERT_TRUE(ChargerListe(type)) << type;

    ASSERT_EQ(relu.Campagnes.elements.size(), 1);
    EXPECT_EQ(relu.Campagnes.elements.first().DiffusionHeures, 0xFF00);
    EXPECT_EQ(relu.Campagnes.elements.first().PeriodeFin, 2000);
    EXPECT_EQ(relu.Campagnes.elements.first().RepertoireSource, "/pub/b");
    EXPECT_EQ(relu.Campagnes.elements.first().Commentaire, "note");

    // Two entries come back from a single stored row, because loading supplies the self-promotion
    // itself.
    ASSERT_EQ(relu.Annonceurs.elements.size(), 2);
    EXPECT_EQ(relu.Annonceurs.elements.first().Id, 0) << "the self-promotion comes first";
    EXPECT_EQ(relu.Annonceurs.elements.at(1).Passe, "pw");
    EXPECT_EQ(relu.Annonceurs.elements.at(1).Login, "dupont");
}

TEST_F(ListesPublicites, CampaignChangesAskForTheRightReplanning)
{
    TCampagne c;
    c.Nom = "C";
    c.Actif = true;
    c.DiffusionJours = 1 | 2; // Monday, Tuesday
    c.DiffusionHeures = 1 << 10;
    c.PeriodeDebut = maintenant - 86400;
    c.PeriodeFin = maintenant + 10 * 86400;
    listes.Campagnes.elements = {c};
    ASSERT_TRUE(EnregistrerListe(kListeCampagnes));
    ASSERT_EQ(demandes, 1) << "a new campaign asks for its planning";
    EXPECT_EQ(planificateur.ProgrammationPublicites.Jours, 3);
    EXPECT_EQ(planificateur.ProgrammationPublicites.Echeance, maintenant + 2) << "due two seconds later";

    struct Cas
    {
        const char *nom;
        std::function<void(TCampagne &)> changement;
        int jours; // -1: no request
        // Zero means the case does not check the period's end.
        qint64 fin = 0;
    };
    // Later than the saved end of ten days ahead, yet inside the 31 days to plan, so the union of
    // both periods must end here.
    const qint64 nouvelleFin = maintenant + 20 * 86400;
    // For the days case, the old mask is 1 | 2 = 3 and the new one 2 | 4 = 6. Tuesday (2) is in
    // both and needs nothing, which leaves 3 ^ 6 = 5, Monday and Wednesday. A change of hours or
    // period touches every day kept, so the whole mask 3 is expected.
    const Cas cas[] = {
        {"nothing changed", [](TCampagne &) {}, -1},
        {"days only: Mon+Tue -> Tue+Wed asks Mon and Wed", [](TCampagne &x) { x.DiffusionJours = 2 | 4; }, 1 | 4},
        {"hours: both day masks", [](TCampagne &x) { x.DiffusionHeures = 1 << 11; }, 3},
        {"period end: the union of the periods", [&](TCampagne &x) { x.PeriodeFin = nouvelleFin; }, 3, nouvelleFin},
    };
    for (const Cas &k : cas) {
        oublierDemandes();
        TCampagne &edite = listes.Campagnes.elements.first();
        // Must be a copy taken before the change: edite refers to the list's own element.
        const TCampagne avant = edite;
        k.changement(edite);
        // The edition gives the element's position in the list and its former state, against which
        // the save finds what changed. The leading flag is true only in the saves that rename.
        ASSERT_TRUE(EnregistrerListe(kListeCampagnes, {false, TEditionCampagne{0, avant}})) << k.nom;
        const TProgrammationPublicites &p = planificateur.ProgrammationPublicites;
        if (k.jours < 0) {
            EXPECT_EQ(demandes, 0) << k.nom;
            EXPECT_FALSE(p.EnAttente) << k.nom;
        } else {
            ASSERT_EQ(demandes, 1) << k.nom;
            EXPECT_EQ(p.Jours, k.jours) << k.nom;
            EXPECT_EQ(p.Echeance, maintenant + 2) << k.nom;
            if (k.fin) {
                // The old and new periods overlap, so they must merge into one, stretched to the
                // end of its last day.
                ASSERT_EQ(p.Periodes.size(), 1) << k.nom;
                EXPECT_EQ(p.Periodes.first().Fin, FinJour(k.fin)) << k.nom;
            }
        }
        // Whatever this restoring save asks for is wiped by oublierDemandes before the next check.
        edite = avant; // back for the next case
        ASSERT_TRUE(EnregistrerListe(kListeCampagnes));
    }

    // A suspended campaign wholly in the past asks for nothing.
    oublierDemandes();
    TCampagne &edite = listes.Campagnes.elements.first();
    edite.Actif = false;
    edite.PeriodeDebut = maintenant - 30 * 86400;
    edite.PeriodeFin = maintenant - 20 * 86400;
    // The counter is not cleared after this save, so the zero below covers both saves. It also
    // puts the former state in the past, leaving the next save no current period on either side.
    ASSERT_TRUE(EnregistrerListe(kListeCampagnes));
    TCampagne avant = edite;
    edite.DiffusionJours = 64;
    ASSERT_TRUE(EnregistrerListe(kListeCampagnes, {false, TEditionCampagne{0, avant}}));
    EXPECT_EQ(demandes, 0);

    // A rename follows into the ads already aired.
    Executer("INSERT INTO pub_diffusions (date, date_entree, id_campagne, nom_campagne) VALUES (1, 1, ?, 'C')",
             {edite.Id});
    avant = edite;
    edite.Nom = "C2";
    ASSERT_TRUE(EnregistrerListe(kListeCampagnes, {true, TEditionCampagne{0, avant}}));
    EXPECT_EQ(ValeurUnique("SELECT nom_campagne FROM pub_diffusions").toString(), QString("C2"));
}

TEST_F(ListesPublicites, AdvertisersAndTheirWebReport)
{
    TAnnonceur a;
    a.Nom = "Dupont";
    a.Login = "d";
    listes.Annonceurs.elements = {TAnnonceur{0, "Autopromotion", {}, {}, {}, true}, a};
    int rapports = 0;
    // Starts at -1 so that a 0 proves the handler ran.
    int niveauPendantRapport = -1;
    QObject::connect(&listes, &TListesPublicites::EnvoyerRapportPublicitesWeb, [&] {
        ++rapports;
        // Read inside the handler, because once the save has returned the transaction would be
        // over in any case.
        niveauPendantRapport = ConnexionBDD()->Tag;
    });
    ASSERT_TRUE(EnregistrerListe(kListeAnnonceurs));
    EXPECT_EQ(rapports, 1) << "a new advertiser is reported";
    EXPECT_EQ(niveauPendantRapport, 0) << "the report is sent after the transaction";
    EXPECT_EQ(compte("pub_annonceurs"), 1) << "the self-promotion has no row";
    const qint64 id = listes.Annonceurs.elements.at(1).Id;

    TCampagne c;
    c.Nom = "Sa campagne";
    c.IdAnnonceur = id;
    listes.Campagnes.elements = {c};
    ASSERT_TRUE(EnregistrerListe(kListeCampagnes));

    // A changed password is reported, unless a re-planning is pending.
    TAnnonceur avant = listes.Annonceurs.elements.at(1);
    listes.Annonceurs.elements[1].Passe = "nouveau";
    planificateur.ProgrammationPublicites.EnAttente = true;
    ASSERT_TRUE(EnregistrerListe(kListeAnnonceurs, {false, TEditionAnnonceur{1, avant}}));
    EXPECT_EQ(rapports, 1);
    planificateur.ProgrammationPublicites.EnAttente = false;
    // The password is already stored by the save above. Passing the same former state still shows
    // a change, so only the pending flag differs between the two saves.
    ASSERT_TRUE(EnregistrerListe(kListeAnnonceurs, {false, TEditionAnnonceur{1, avant}}));
    EXPECT_EQ(rapports, 2);

    // A rename is reported and follows into the ads of its campaigns.
    Executer("INSERT INTO pub_diffusions (date, date_entree, id_campagne, nom_annonceur) VALUES (1, 1, ?, 'Dupont')",
             {listes.Campagnes.elements.first().Id});
    avant = listes.Annonceurs.elements.at(1);
    listes.Annonceurs.elements[1].Nom = "Durand";
    ASSERT_TRUE(EnregistrerListe(kListeAnnonceurs, {true, TEditionAnnonceur{1, avant}}));
    EXPECT_EQ(rapports, 3);
    EXPECT_EQ(ValeurUnique("SELECT nom_annonceur FROM pub_diffusions").toString(), QString("Durand"));

    // Deleting the advertiser turns its campaigns into self-promotions.
    listes.Annonceurs.elements.removeAt(1);
    ASSERT_TRUE(EnregistrerListe(kListeAnnonceurs));
    // The campaign list was neither saved nor reloaded, so the advertiser's save must correct the
    // entry in memory as well as the stored row.
    EXPECT_EQ(listes.Campagnes.elements.first().IdAnnonceur, 0);
    EXPECT_EQ(ValeurUnique("SELECT id_annonceur FROM pub_campagnes").toInt(), 0);
    EXPECT_EQ(compte("pub_annonceurs"), 0);
}
