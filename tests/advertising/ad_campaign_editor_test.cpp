// The campaigns and advertisers editor without widgets, on a temporary
// database and a clock of its own: name matching, what Add copies, the
// self-promotion item, the deferred saves (one per burst, advertisers
// first), the period pickers, deletions and the missing-folder rule.
#include "advertising/ad_campaign_editor.h"
#include "advertising/ad_lists.h"
#include "advertising/ad_model.h"
#include "advertising/ad_planning_core.h"
#include "foundation/database.h"
#include "foundation/texts.h"
#include "support/database_fixture.h"
#include "support/environment.h"
#include "support/local_time.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace ondi;

namespace {

// One callable, used below with a date alone or with an hour and minute as well, so periods read
// as local dates and not as raw seconds.
constexpr auto &local = test::UnixLocal;

// Timers that fire when the test moves its clock on.
struct HorlogeFactice
{
    // Starts at 0 in a new fixture, so a save expected at 9000 means 9000 ms after the editor was
    // made.
    qint64 ms = 0;
    // Pointers not owned here: a timer adds itself when built and removes itself when destroyed.
    std::vector<class MinuterieFactice *> minuteries;
    // The argument is a moment to reach, not a duration: after avancer(2000), avancer(4000) moves
    // the clock on by 2000 ms.
    void avancer(qint64 jusqua);
};

// A timer with no thread or event loop behind it. It just holds a deadline;
// HorlogeFactice::avancer compares that with its own time and calls Expiree, so a test decides
// exactly when a deferred save runs.
class MinuterieFactice final : public TMinuterieUnique
{
public:
    explicit MinuterieFactice(HorlogeFactice &h)
        : m_horloge(h)
    {
        h.minuteries.push_back(this);
    }
    // Without this the clock would keep a dangling pointer and read it on the next avancer. It
    // also means the clock must outlive its timers.
    ~MinuterieFactice() override { std::erase(m_horloge.minuteries, this); }
    // Counts from the clock's present time and replaces any earlier deadline, so repeated edits
    // push the save back. Relaunched at 4000 with a delay of 5000, the timer is due at 9000,
    // whatever was set before.
    void Relancer(int ms) override
    {
        m_actif = true;
        echeance = m_horloge.ms + ms;
    }
    void Arreter() override { m_actif = false; }
    bool Active() const override { return m_actif; }
    // Arreter leaves the old value here, so a deadline means something only while the timer is
    // active.
    qint64 echeance = 0;

private:
    HorlogeFactice &m_horloge;
    bool m_actif = false;
};

// Fires the due timers in order of deadline, not of registration. The list is searched afresh
// after each one, because a handler may stop or restart either timer.
void HorlogeFactice::avancer(qint64 jusqua)
{
    for (;;) {
        MinuterieFactice *prochaine = nullptr;
        for (MinuterieFactice *m : minuteries) {
            // A deadline equal to the target counts as due: avancer(5000) fires a timer set for
            // 5000. Among equal deadlines the strict comparison keeps the one registered first.
            if (m->Active() && m->echeance <= jusqua && (!prochaine || m->echeance < prochaine->echeance))
                prochaine = m;
        }
        if (!prochaine)
            break;
        // The clock must stand at the deadline before the handler runs: saves are recorded with
        // this time, and a timer restarted by the handler counts from it. With avancer(20000), a
        // save due at 9000 is noted at 9000.
        ms = prochaine->echeance;
        // The loop ends only because a fired timer is left inactive or with a later deadline;
        // otherwise the same one would be picked again without end.
        prochaine->Expiree();
    }
    // Covers the rest of the way after the last firing. Nothing stops a smaller value from turning
    // the clock back, so tests pass rising moments.
    ms = jusqua;
}

// Gives each test an editor over two advertisers and two campaigns read from the database, and
// records what leaves the editor: saves, questions and requests for a new planning. Tests then
// compare the editor's public fields with the stored rows.
class EditeurCampagnes : public test::FixtureBase
{
protected:
    // A new campaign's folder is made under the user's music folder.
    test::DomicileTemporaire domicile;
    // The date the rules see, inside both campaigns' periods. It is separate from horloge, so
    // moving the timers on by some seconds does not change it.
    const qint64 maintenant = local(2026, 12, 16, 10, 0);
    // Declared before editeur because the editor's timers keep a reference to it and unregister
    // from it when they are destroyed.
    HorlogeFactice horloge;
    TListesPublicites listes;
    TPlanificationPublicites planificateur;
    std::unique_ptr<TEditeurCampagnes> editeur;
    // A folder that really exists, so that the campaigns do not start out marked as having a
    // missing one.
    QTemporaryDir dossier;
    // (moment in ms, kind) of every save the registry made.
    std::vector<std::pair<qint64, int>> sauvegardes;
    // The arguments of each planning request, in order: start and end of the span, days, delay.
    std::vector<std::tuple<qint64, qint64, int, int>> demandes;
    QStringList questions;
    // The answer given to every confirmation; a test sets it to false to play an operator who
    // refuses.
    bool reponse = true;
    // Ends the connections to the run's registry with the test.
    QObject contexte;

    // The order matters: lists are registered before they are loaded, rows exist before loading,
    // and the editor gets its hooks before Initialiser shows the first campaign.
    void SetUp() override
    {
        // A fatal failure inside a called function only leaves that function; the wrapper makes it
        // stop this one too, so nothing runs without a database.
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        planificateur.JoursAPlanifier = 31;
        planificateur.Maintenant = [this] { return maintenant; };
        InscrireListesPublicites(RegistreListes(), listes, planificateur);
        Executer("INSERT INTO pub_annonceurs (id, nom, commentaire, login, passe, actif) VALUES "
                 "(1, 'Dupont', '', 'dupont', '', -1), (2, 'Martin', 'm', '', '', -1)");
        // Boulangerie belongs to Dupont (1) and is active. Garage is inactive and names advertiser
        // 9, which has no row, so that the tests meet a dangling reference.
        Executer("INSERT INTO pub_campagnes (id, nom, repertoire_source, actif, id_annonceur, diffusion_jours, "
                 "diffusion_heures, diffusion_quantite, degre, periode_debut, periode_fin, commentaire) VALUES "
                 "(1, 'Boulangerie', ?, -1, 1, 5, 1024, 3, 2, ?, ?, 'pain'), "
                 "(2, 'Garage', ?, 0, 9, 1, 1, 4, 0, ?, ?, '')",
                 {dossier.path(), local(2026, 12, 1), local(2027, 1, 31, 23, 59), dossier.path(), local(2026, 12, 1),
                  local(2027, 1, 31)});
        ASSERT_TRUE(ChargerListe(kListeAnnonceurs));
        ASSERT_TRUE(ChargerListe(kListeCampagnes));
        // Connected after the two loads, and with contexte as receiver: the registry outlives the
        // test, and the lambda uses this fixture, so the connection has to end with it.
        QObject::connect(&RegistreListes(), &TRegistreListes::ListeEnregistree, &contexte,
                         [this](TTypeListe type) { sauvegardes.emplace_back(horloge.ms, int(type)); });
        // C++ does not fix which of the two arguments is built first, so the timers' order of
        // registration is open and no expectation may rest on it.
        editeur = std::make_unique<TEditeurCampagnes>(listes, std::make_unique<MinuterieFactice>(horloge),
                                                      std::make_unique<MinuterieFactice>(horloge));
        editeur->Maintenant = [this] { return maintenant; };
        editeur->Confirmer = [this](const QString &q) {
            questions.append(q);
            return reponse;
        };
        editeur->DemanderRecalculPublicites = [this](qint64 d, qint64 f, int j, int delai) {
            demandes.emplace_back(d, f, j, delai);
        };
        editeur->Initialiser();
    }
    void TearDown() override
    {
        // The editor goes first, while the lists and the clock it refers to still exist. The
        // registry is emptied next, since it was given lists that are members of this fixture.
        editeur.reset();
        RegistreListes().Vider();
        FixtureBase::TearDown();
    }
    QVariant valeur(const QString &sql, const QVariantList &v = {}) { return ValeurUnique(sql, v); }
};

} // namespace

// Blanks are folded on both sides, in the typed text and in the stored names, but not removed:
// "BoulangerieDupont" does not match "Boulangerie Dupont", while a tab counts as a blank.
TEST(CampagnesRegles, NameMatchingIgnoresCaseAndBlanks)
{
    // The last one as an older database may hold it, with runs of blanks.
    const QStringList noms{"* Autopromotion *",  "Boulangerie",  "boulangerie ", "Garage",
                           "Boulangerie Dupont", "Pain  de\tmie"};
    const struct
    {
        const char *texte;
        // Index where the search begins. It lets a caller leave out the self-promotion item at 0:
        // the same text gives 0 when searched from 0 and -1 from 1.
        int premier;
        // The first match wins: "Boulangerie" gives 1 although item 2 differs from it by a
        // trailing blank alone. An empty text or a mere beginning such as "Gar" gives -1.
        int attendu;
    } cas[] = {
        {"Boulangerie", 0, 1},
        {"  BOULANGERIE ", 0, 1},
        {"garage", 0, 3},
        {"Gar", 0, -1},
        {"", 0, -1},
        {"* autopromotion *", 0, 0},
        {"* autopromotion *", 1, -1},
        {" Boulangerie  Dupont ", 0, 4},
        {"boulangerie\t DUPONT", 0, 4},
        {"BoulangerieDupont", 0, -1},
        {"pain de mie", 0, 5},
    };
    for (const auto &c : cas)
        EXPECT_EQ(IndexCorrespondance(noms, QString::fromUtf8(c.texte), c.premier), c.attendu) << c.texte;
}

// Both ends belong to the period: 100 and 200 are green, 99 and 201 red. Being outside the period
// comes before the active flag, so an inactive campaign at 250 is red and not grey.
TEST(CampagnesRegles, ColoursFollowThePeriodAndTheActiveFlag)
{
    TCampagne c;
    c.PeriodeDebut = 100;
    c.PeriodeFin = 200;
    const struct
    {
        bool actif;
        qint64 maintenant;
        CouleurCampagne attendue;
    } cas[] = {
        {true, 99, CouleurCampagne::Rouge}, {true, 201, CouleurCampagne::Rouge}, {true, 100, CouleurCampagne::Vert},
        {true, 200, CouleurCampagne::Vert}, {false, 150, CouleurCampagne::Gris}, {false, 250, CouleurCampagne::Rouge},
    };
    for (const auto &x : cas) {
        c.Actif = x.actif;
        EXPECT_EQ(CouleurDeCampagne(&c, x.maintenant), x.attendue) << x.actif << " " << x.maintenant;
    }
    // No campaign at all has a colour of its own, so callers may pass a null pointer.
    EXPECT_EQ(CouleurDeCampagne(nullptr, 0), CouleurCampagne::Bleu);
}

TEST_F(EditeurCampagnes, StartShowsTheFirstCampaignAndTypingDecidesTheButtons)
{
    EXPECT_EQ(editeur->IndexCampagne, 0);
    EXPECT_EQ(editeur->TexteCampagne, "Boulangerie");
    EXPECT_EQ(editeur->TexteAnnonceur, "Dupont");
    EXPECT_EQ(editeur->Campagne.Jours, 5);
    EXPECT_EQ(editeur->Campagne.Quantite, 3);
    EXPECT_TRUE(editeur->QuantiteActive);

    // The leading blank and small letters still name Garage. The text is then a name already
    // taken, which turns Add and Rename off and Delete on.
    editeur->ListeCampagnesChange(" garage");
    EXPECT_EQ(editeur->IndexCampagne, 1);
    EXPECT_FALSE(editeur->AjouterCampagneActif);
    EXPECT_TRUE(editeur->SupprimerCampagneActif);
    EXPECT_FALSE(editeur->RenommerCampagneActif);
    // Its advertiser (9) is unknown: shown as a self-promotion, no quantity.
    EXPECT_EQ(editeur->IndexAnnonceur, 0);
    EXPECT_EQ(editeur->TexteAnnonceur, LibelleAutopromotion());
    // The row holds 4, but a self-promotion has no quantity, so the editor shows 0.
    EXPECT_EQ(editeur->Campagne.Quantite, 0);
    EXPECT_FALSE(editeur->QuantiteActive);
    // Suspendre is the reverse of the stored flag: Garage has actif 0.
    EXPECT_TRUE(editeur->Campagne.Suspendre);

    // A text naming nothing may become a new campaign or a new name for the chosen one, hence both
    // buttons. Delete and the value editor go off, as they would act on a campaign the text no
    // longer names.
    editeur->ListeCampagnesChange("Fleuriste");
    EXPECT_TRUE(editeur->AjouterCampagneActif);
    EXPECT_TRUE(editeur->RenommerCampagneActif);
    EXPECT_FALSE(editeur->SupprimerCampagneActif);
    EXPECT_FALSE(editeur->EditeurCampagneActif);
}

// The advertiser list and its buttons edit the shown campaign's advertiser:
// a campaign text that names no campaign takes them away with the campaign
// editor and the advertiser editor (their values kept in view); a
// campaign's name gives the list back.
TEST_F(EditeurCampagnes, TheAdvertiserGroupFollowsTheCampaignShownUnderItsName)
{
    const struct
    {
        const char *texte;
        bool liste;
        // Differs from the list for "garage": the list comes back, but that campaign is shown as a
        // self-promotion, which has no advertiser values to edit.
        bool editeurAnnonceur;
    } cas[] = {
        {"Fleuriste", false, false}, {"", false, false},           {"   ", false, false},
        {"garage", true, false},     {" BOULANGERIE", true, true},
    };
    for (const auto &c : cas) {
        // Boulangerie and Dupont shown, then a new advertiser name typed
        // (Add and Rename offered) or Dupont's (Delete offered).
        for (const char *annonceur : {"Bernard", "Dupont"}) {
            SCOPED_TRACE(std::string(c.texte) + " / " + annonceur);
            // Each pass starts again from the same state, because the pass before left another
            // text or another campaign behind.
            editeur->ListeCampagnesChange("Boulangerie");
            editeur->ListeAnnonceursChange("Dupont");
            editeur->ListeAnnonceursChange(annonceur);
            ASSERT_TRUE(editeur->ListeAnnonceursActive);
            // Makes sure a button was on beforehand; without it the checks for "off" below could
            // pass with nothing having changed.
            ASSERT_TRUE(editeur->AjouterAnnonceurActif || editeur->SupprimerAnnonceurActif);

            editeur->ListeCampagnesChange(c.texte);
            EXPECT_EQ(editeur->ListeAnnonceursActive, c.liste);
            if (c.liste)
                continue;
            EXPECT_FALSE(editeur->AjouterAnnonceurActif);
            EXPECT_FALSE(editeur->RenommerAnnonceurActif);
            EXPECT_FALSE(editeur->SupprimerAnnonceurActif);
            EXPECT_FALSE(editeur->EditeurAnnonceurActif);
            // The chosen campaign stays chosen while the text names none, which is what lets
            // Rename know its target.
            EXPECT_EQ(editeur->IndexCampagne, 0);
            EXPECT_EQ(editeur->TexteAnnonceur, annonceur);
            // Dupont's values stay even in the pass where "Bernard" was typed, since that name
            // belongs to no advertiser yet.
            EXPECT_EQ(editeur->Annonceur.Login, "dupont");
        }
        // Checked after the last pass, the one where Dupont's name was typed, so " BOULANGERIE"
        // must find his editor on.
        EXPECT_EQ(editeur->EditeurAnnonceurActif, c.editeurAnnonceur);
    }
}

// Boulangerie is still the chosen campaign when "Fleuriste" is typed, so it is the one copied. The
// quantity is the exception: 3 in the original, 0 in the copy.
TEST_F(EditeurCampagnes, AddWhileACampaignIsShownCopiesItWithQuantityZero)
{
    editeur->ListeCampagnesChange("Fleuriste");
    editeur->PubCampagnes_AjouterClick();
    ASSERT_EQ(editeur->NomsCampagnes(), (QStringList{"Boulangerie", "Fleuriste", "Garage"}));
    // The list is sorted by name, so the new campaign lands between the other two and the index
    // follows it.
    EXPECT_EQ(editeur->IndexCampagne, 1);
    EXPECT_EQ(editeur->TexteCampagne, "Fleuriste");
    // The column name goes in as text because a bound value cannot stand for a column.
    const auto ligne = [this](const char *colonne) {
        return valeur(QString("SELECT %1 FROM pub_campagnes WHERE nom='Fleuriste'").arg(colonne));
    };
    EXPECT_EQ(ligne("id_annonceur").toInt(), 1);
    EXPECT_EQ(ligne("diffusion_jours").toInt(), 5);
    EXPECT_EQ(ligne("diffusion_heures").toInt(), 1024);
    EXPECT_EQ(ligne("diffusion_quantite").toInt(), 0);
    EXPECT_EQ(ligne("degre").toInt(), 2);
    EXPECT_EQ(ligne("commentaire").toString(), "pain");
    EXPECT_EQ(ligne("periode_debut").toLongLong(), local(2026, 12, 1));
    EXPECT_EQ(ligne("repertoire_source").toString(), dossier.path());

    // Nothing shown: the start values, folder from the edit, one month.
    editeur->PubCampagnes_SupprimerClick(); // Fleuriste
    editeur->PubCampagnes_SupprimerClick(); // the one shown next
    editeur->PubCampagnes_SupprimerClick();
    ASSERT_EQ(editeur->IndexCampagne, -1);
    // With no campaign shown the choice has no row to go to; it stays in the editor and the next
    // Add takes it.
    editeur->ChoisirRepertoire("/pub/neuf");
    editeur->ListeCampagnesChange("Neuve");
    editeur->PubCampagnes_AjouterClick();
    EXPECT_EQ(ligne("diffusion_quantite").toInt(), 0);
    // Read in order: the folder, active, no advertiser, no days, then a period from 16 December
    // 10:00 to 16 January 10:00.
    EXPECT_EQ(valeur("SELECT repertoire_source || '|' || actif || '|' || id_annonceur || '|' || diffusion_jours || "
                     "'|' || periode_debut || '|' || periode_fin FROM pub_campagnes WHERE nom='Neuve'")
                  .toString(),
              QString("/pub/neuf|-1|0|0|%1|%2").arg(maintenant).arg(local(2027, 1, 16, 10, 0)));
}

TEST_F(EditeurCampagnes, StarTextBecomesTheSelfPromotionItem)
{
    editeur->ListeAnnonceursChange("*x");
    EXPECT_EQ(editeur->TexteAnnonceur, LibelleAutopromotion());
    EXPECT_EQ(editeur->IndexAnnonceur, 0);
    EXPECT_FALSE(editeur->AjouterAnnonceurActif);
    EXPECT_FALSE(editeur->SupprimerAnnonceurActif);
    EXPECT_FALSE(editeur->RenommerAnnonceurActif);
    EXPECT_FALSE(editeur->EditeurAnnonceurActif);
    EXPECT_EQ(editeur->Campagne.Quantite, 0);
    EXPECT_FALSE(editeur->QuantiteActive);

    // Saved 5 s later: the campaign is a self-promotion without quantity.
    horloge.avancer(5000);
    // The row held advertiser 1 and quantity 3 before; both must have gone to the database.
    EXPECT_EQ(valeur("SELECT id_annonceur || '|' || diffusion_quantite FROM pub_campagnes WHERE id=1").toString(),
              "0|0");

    // A new advertiser name offers Add; another existing one shows it.
    editeur->ListeAnnonceursChange("Nouveau");
    EXPECT_TRUE(editeur->AjouterAnnonceurActif);
    // Rename stays off because the item shown is the self-promotion, which is no advertiser that
    // could take a new name.
    EXPECT_FALSE(editeur->RenommerAnnonceurActif);
    editeur->ListeAnnonceursChange("martin");
    // Self-promotion is 0, Dupont 1 and Martin 2. Showing a real advertiser also makes the
    // quantity editable again.
    EXPECT_EQ(editeur->IndexAnnonceur, 2);
    EXPECT_EQ(editeur->Annonceur.Commentaire, "m");
    EXPECT_TRUE(editeur->QuantiteActive);
}

// Campaign edits at 0, 2000 and 4000 move the deadline to 5000, 7000 and at last 9000. The
// advertiser edit at 4500 does not wait for a deadline of its own: the campaign save at 9000 takes
// it along, and first.
TEST_F(EditeurCampagnes, ABurstOfEditsIsSavedOnceAdvertisersFirst)
{
    // Edits pass the whole set of values, so the copy is kept and changed step by step; a fresh
    // set of defaults would wipe the other fields.
    TValeursCampagne v = editeur->Campagne;
    v.Degre = 3;
    editeur->ModifierCampagne(v);
    horloge.avancer(2000);
    v.Jours = 127;
    editeur->ModifierCampagne(v);
    horloge.avancer(4000);
    v.Commentaire = "pain frais";
    editeur->ModifierCampagne(v);
    horloge.avancer(4500);
    TValeursAnnonceur a = editeur->Annonceur;
    a.Login = "dupont2";
    editeur->PubCampagnesAnnonceurs_CommentaireChange(a);

    // One millisecond before the deadline, which shows that the earlier deadlines of 5000 and 7000
    // were really dropped.
    horloge.avancer(8999);
    EXPECT_TRUE(sauvegardes.empty());
    // Goes far beyond 9000 so that a second save, from either timer, would show up in the list.
    horloge.avancer(20000);
    EXPECT_EQ(sauvegardes, (std::vector<std::pair<qint64, int>>{{9000, kListeAnnonceurs}, {9000, kListeCampagnes}}));
    EXPECT_EQ(
        valeur("SELECT degre || '|' || diffusion_jours || '|' || commentaire FROM pub_campagnes WHERE id=1").toString(),
        "3|127|pain frais");
    EXPECT_EQ(valeur("SELECT login FROM pub_annonceurs WHERE id=1").toString(), "dupont2");

    // The main clock stopped (start-up, end): edits wait for a save asked.
    sauvegardes.clear();
    // Read through a hook, so it can change while the editor lives. The edit stays pending, with
    // no save even at 40000.
    editeur->HorlogeActive = [] { return false; };
    v.Degre = 9;
    editeur->ModifierCampagne(v);
    horloge.avancer(40000);
    EXPECT_TRUE(sauvegardes.empty());
}

TEST_F(EditeurCampagnes, PendingSavesRunBeforeAnotherCampaignIsShown)
{
    TValeursCampagne v = editeur->Campagne;
    v.Degre = -7;
    editeur->ModifierCampagne(v);
    // The clock has not moved, so the write of -7 can only come from the change of campaign.
    // Without it the values of Garage would replace an edit not yet stored.
    editeur->ListeCampagnesChange("Garage");
    EXPECT_EQ(valeur("SELECT degre FROM pub_campagnes WHERE id=1").toInt(), -7);
    // The save done early must also stop the timer, or it would run again later for nothing.
    EXPECT_FALSE(editeur->HorlogeSauvegardeCampagnes().Active());
    EXPECT_EQ(editeur->Campagne.Degre, 0); // Garage's

    // The settings save and the end save both pending edits.
    TValeursAnnonceur a = editeur->Annonceur;
    // Choosing Martin is an edit of the campaign Garage, so after the comment below both kinds
    // have something pending.
    editeur->ListeAnnonceursChange("Martin");
    a = editeur->Annonceur;
    a.Commentaire = "nouveau";
    editeur->PubCampagnesAnnonceurs_CommentaireChange(a);
    sauvegardes.clear();
    editeur->SauvegarderSiEnAttente();
    ASSERT_FALSE(sauvegardes.empty());
    EXPECT_EQ(sauvegardes.front().second, kListeAnnonceurs);
    EXPECT_EQ(valeur("SELECT commentaire FROM pub_annonceurs WHERE id=2").toString(), "nouveau");
    // The dangling 9 has been replaced by Martin's id.
    EXPECT_EQ(valeur("SELECT id_annonceur FROM pub_campagnes WHERE id=2").toInt(), 2);
}

// The cases run on one editor and each starts from the period the one before left. From 1 December
// to 31 January, the first pushes both ends to 10 February, the second pulls both back to 1
// November, and the last two widen the period one side at a time.
TEST_F(EditeurCampagnes, PeriodPickersKeepTheEndAfterTheStart)
{
    const struct
    {
        // True for the start pair of pickers, false for the end pair.
        bool debut;
        qint64 moment;
        qint64 debutAttendu, finAttendue;
    } cas[] = {
        // The start moved after the end: the end follows it.
        {true, local(2027, 2, 10, 8, 30), local(2027, 2, 10, 8, 30), local(2027, 2, 10, 8, 30)},
        // The end moved before the start: the start follows it.
        {false, local(2026, 11, 1, 6, 0), local(2026, 11, 1, 6, 0), local(2026, 11, 1, 6, 0)},
        // Inside the period: the other pair stays.
        {true, local(2026, 10, 1), local(2026, 10, 1), local(2026, 11, 1, 6, 0)},
        {false, local(2027, 3, 1), local(2026, 10, 1), local(2027, 3, 1)},
    };
    for (const auto &c : cas) {
        editeur->PubCampagnesPeriode_DebutJourChange(c.debut, c.moment);
        EXPECT_EQ(editeur->Campagne.Debut, c.debutAttendu) << c.moment;
        EXPECT_EQ(editeur->Campagne.Fin, c.finAttendue) << c.moment;
    }
    horloge.avancer(5000);
    EXPECT_EQ(valeur("SELECT periode_debut || '|' || periode_fin FROM pub_campagnes WHERE id=1").toString(),
              QString("%1|%2").arg(local(2026, 10, 1)).arg(local(2027, 3, 1)));
}

TEST_F(EditeurCampagnes, DeletingAsksThenRemovesTheRowAndAsksForARePlanning)
{
    // A refusal must leave no trace: the question was asked, but both rows remain and no planning
    // request went out.
    reponse = false;
    editeur->PubCampagnes_SupprimerClick();
    EXPECT_EQ(questions, QStringList{Texte(587)});
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM pub_campagnes").toInt(), 2);
    EXPECT_TRUE(demandes.empty());

    reponse = true;
    TValeursCampagne v = editeur->Campagne;
    // Leaves a save pending at the moment of deletion, to check that it cannot run afterwards for
    // a campaign that is gone.
    v.Commentaire = "perdu";
    editeur->ModifierCampagne(v);
    editeur->PubCampagnes_SupprimerClick();
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM pub_campagnes WHERE id=1").toInt(), 0);
    // The request spans the deleted campaign's whole period and passes 127 for the days, not the 5
    // of the campaign itself.
    EXPECT_EQ(
        demandes,
        (std::vector<std::tuple<qint64, qint64, int, int>>{{local(2026, 12, 1), local(2027, 1, 31, 23, 59), 127, 2}}));
    // The pending edit went with it; the next campaign is shown.
    EXPECT_FALSE(editeur->HorlogeSauvegardeCampagnes().Active());
    EXPECT_EQ(editeur->TexteCampagne, "Garage");
    // Garage moved up from 1 to 0 when the row before it went, so the index shown stays the same
    // while the campaign differs.
    EXPECT_EQ(editeur->IndexCampagne, 0);

    // The last one: the editors are emptied and disabled.
    editeur->PubCampagnes_SupprimerClick();
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM pub_campagnes").toInt(), 0);
    EXPECT_EQ(editeur->IndexCampagne, -1);
    EXPECT_TRUE(editeur->TexteCampagne.isEmpty());
    EXPECT_FALSE(editeur->EditeurCampagneActif);
    EXPECT_FALSE(editeur->ListeAnnonceursActive);
    EXPECT_EQ(editeur->IndexAnnonceur, 0);
    EXPECT_TRUE(editeur->Campagne.Commentaire.isEmpty());
}

TEST_F(EditeurCampagnes, AdvertisersAreAddedRenamedAndDeletedAtOnce)
{
    editeur->ListeAnnonceursChange("Bernard");
    // The clock is not moved in this test: adding, renaming and deleting reach the database
    // without the deferred save.
    editeur->PubCampagnesAnnonceurs_AjouterClick();
    EXPECT_EQ(editeur->NomsAnnonceurs(), (QStringList{LibelleAutopromotion(), "Bernard", "Dupont", "Martin"}));
    // Unlike a new campaign, a new advertiser copies nothing from the one shown: the login is
    // empty, not "dupont".
    EXPECT_EQ(valeur("SELECT actif || '|' || login FROM pub_annonceurs WHERE nom='Bernard'").toString(), "-1|");
    EXPECT_EQ(editeur->IndexAnnonceur, 1);

    QList<std::tuple<bool, qint64, QString>> renommes;
    QObject::connect(editeur.get(), &TEditeurCampagnes::Renomme, [&](bool annonceur, qint64 id, const QString &nom) {
        renommes.append({annonceur, id, nom});
    });
    editeur->ListeAnnonceursChange("Albert");
    EXPECT_TRUE(editeur->RenommerAnnonceurActif);
    editeur->PubCampagnesAnnonceurs_RenommerClick();
    const qint64 id = valeur("SELECT id FROM pub_annonceurs WHERE nom='Albert'").toLongLong();
    EXPECT_GT(id, 0);
    // One signal for one rename; the flag tells listeners that the id is an advertiser's and not a
    // campaign's.
    EXPECT_EQ(renommes, (QList<std::tuple<bool, qint64, QString>>{{true, id, "Albert"}}));
    EXPECT_EQ(editeur->NomsAnnonceurs().at(1), "Albert");

    editeur->ListeAnnonceursChange("Dupont");
    editeur->PubCampagnesAnnonceurs_SupprimerClick();
    EXPECT_EQ(questions.last(), Texte(588));
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM pub_annonceurs WHERE id=1").toInt(), 0);
    // The campaign that named Dupont falls back to 0, the self-promotion, so no row is left
    // pointing at a deleted advertiser.
    EXPECT_EQ(valeur("SELECT id_annonceur FROM pub_campagnes WHERE id=1").toInt(), 0);
    EXPECT_EQ(editeur->IndexAnnonceur, 0);
    EXPECT_EQ(editeur->TexteAnnonceur, LibelleAutopromotion());
}

// The buttons are off while the text names an item (trimmed, blanks
// between words folded, any case); the handlers refuse such a name too, so
// nothing stores a second item of one name that could never be told from
// the first.
TEST_F(EditeurCampagnes, AddAndRenameNeverStoreANameAlreadyTaken)
{
    // The inner query sorts by id because group_concat joins rows in the order it receives them; a
    // stable order lets the whole table be compared as one string.
    const auto noms = [this](const char *table) {
        return valeur(QStringLiteral("SELECT group_concat(nom, ',') FROM (SELECT nom FROM %1 ORDER BY id)")
                          .arg(QLatin1String(table)))
            .toString()
            .toStdString();
    };
    // A name of several words of each kind.
    editeur->ListeCampagnesChange("Pain de mie");
    editeur->PubCampagnes_AjouterClick();
    editeur->ListeAnnonceursChange("Jean Martin");
    editeur->PubCampagnesAnnonceurs_AjouterClick();
    // Stores what is pending, so the two reference strings describe settled tables and later
    // differences come from the clicks under test.
    editeur->SauvegarderSiEnAttente();
    const std::string campagnes = noms("pub_campagnes");
    const std::string annonceurs = noms("pub_annonceurs");
    ASSERT_EQ(campagnes, "Boulangerie,Garage,Pain de mie");
    ASSERT_EQ(annonceurs, "Dupont,Martin,Jean Martin");
    struct Cas
    {
        const char *texte;
        bool annonceur;
        void (TEditeurCampagnes::*clic)();
    };
    const Cas cas[] = {
        {" garage ", false, &TEditeurCampagnes::PubCampagnes_AjouterClick},
        {"GARAGE", false, &TEditeurCampagnes::PubCampagnes_RenommerClick},
        {" martin ", true, &TEditeurCampagnes::PubCampagnesAnnonceurs_AjouterClick},
        {"MARTIN", true, &TEditeurCampagnes::PubCampagnesAnnonceurs_RenommerClick},
        {" pain  DE mie ", false, &TEditeurCampagnes::PubCampagnes_AjouterClick},
        {"Pain   de mie", false, &TEditeurCampagnes::PubCampagnes_RenommerClick},
        {" jean  martin ", true, &TEditeurCampagnes::PubCampagnesAnnonceurs_AjouterClick},
        {"JEAN   MARTIN", true, &TEditeurCampagnes::PubCampagnesAnnonceurs_RenommerClick},
    };
    // The text field is set directly and not through the change handlers, which would show the
    // item named and turn the buttons off. The click handler is thus tried on its own, with
    // Boulangerie and Dupont still chosen.
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.texte);
        // Boulangerie of Dupont shown.
        editeur->AfficherCampagne(0, true);
        ASSERT_EQ(editeur->IndexAnnonceur, 1);
        (c.annonceur ? editeur->TexteAnnonceur : editeur->TexteCampagne) = QString::fromLatin1(c.texte);
        (editeur.get()->*c.clic)();
        EXPECT_EQ(noms("pub_campagnes"), campagnes);
        EXPECT_EQ(noms("pub_annonceurs"), annonceurs);
    }
}

TEST_F(EditeurCampagnes, AMissingFolderIsKeptUntilTheOperatorPicksOne)
{
    // The row is changed behind the editor's back, so the list must be loaded again before the
    // campaign is shown.
    Executer("UPDATE pub_campagnes SET repertoire_source='/mnt/partage/pubs' WHERE id=2");
    ASSERT_TRUE(ChargerListe(kListeCampagnes));
    editeur->ListeCampagnesChange("Garage");
    EXPECT_EQ(editeur->Campagne.Repertoire, "/mnt/partage/pubs");
    EXPECT_TRUE(editeur->Campagne.RepertoireManquant);

    // Saving another field must write the folder back as it was: a share may be absent for a
    // while, and replacing its path would lose it for good.
    TValeursCampagne v = editeur->Campagne;
    v.Degre = 5;
    editeur->ModifierCampagne(v);
    horloge.avancer(5000);
    EXPECT_EQ(valeur("SELECT repertoire_source || '|' || degre FROM pub_campagnes WHERE id=2").toString(),
              "/mnt/partage/pubs|5");
    EXPECT_TRUE(editeur->Campagne.RepertoireManquant);

    editeur->ChoisirRepertoire(dossier.path());
    EXPECT_FALSE(editeur->Campagne.RepertoireManquant);
    // The folder was chosen at 5000, so the save is due at exactly 10000, which avancer still
    // counts as reached.
    horloge.avancer(10000);
    EXPECT_EQ(valeur("SELECT repertoire_source FROM pub_campagnes WHERE id=2").toString(), dossier.path());
}

TEST_F(EditeurCampagnes, RenamingACampaignKeepsItShownAndRenamesItsRows)
{
    // This row holds its own copy of the campaign's name beside the id, so a rename has to update
    // it as well.
    Executer(
        "INSERT INTO pub_diffusions (date, date_entree, rang, id_campagne, nom_campagne) VALUES (1, 1, 1, 2, 'Garage')");
    QList<qint64> renommes;
    QObject::connect(editeur.get(), &TEditeurCampagnes::Renomme,
                     [&](bool, qint64 id, const QString &) { renommes.append(id); });
    editeur->ListeCampagnesChange("Garage", 1); // picked in the list
    editeur->ListeCampagnesChange("Atelier");
    ASSERT_TRUE(editeur->RenommerCampagneActif);
    editeur->PubCampagnes_RenommerClick();
    EXPECT_EQ(editeur->NomsCampagnes(), (QStringList{"Atelier", "Boulangerie"}));
    // Garage was at 1; as Atelier it sorts before Boulangerie, and the shown index must follow the
    // campaign and not the position.
    EXPECT_EQ(editeur->IndexCampagne, 0);
    EXPECT_EQ(valeur("SELECT nom FROM pub_campagnes WHERE id=2").toString(), "Atelier");
    EXPECT_EQ(valeur("SELECT nom_campagne FROM pub_diffusions").toString(), "Atelier");
    EXPECT_EQ(renommes, QList<qint64>{2});
}

// A new name typed over the chosen campaign's may go through another
// campaign's name ("Garage" on the way to "Garage Martin"): that campaign is
// shown while the text names it, then the editor holds the chosen campaign
// again, and "Renommer" renames that one, with its own values.
TEST_F(EditeurCampagnes, ANameTypedThroughAnotherCampaignsRenamesTheChosenOne)
{
    const auto ligne = [this](int id) {
        return valeur(QStringLiteral("SELECT nom || '|' || diffusion_jours || '|' || actif || '|' || degre "
                                     "FROM pub_campagnes WHERE id = %1")
                          .arg(id))
            .toString();
    };
    const QString garage = ligne(2);
    const QString boulangerie = ligne(1);
    ASSERT_EQ(editeur->TexteCampagne, "Boulangerie");
    QString texte;
    bool garageMontre = false;
    // Sends the text after each letter, as typing would. "Garage" names the other campaign, and so
    // does "Garage " with its trailing blank; "Garage M" no longer does.
    for (const QChar c : QStringLiteral("Garage Martin")) {
        texte += c;
        editeur->ListeCampagnesChange(texte);
        garageMontre = garageMontre || editeur->IndexCampagne == 1;
    }
    // Guards the test itself: had Garage not been shown on the way, the checks below would prove
    // nothing.
    EXPECT_TRUE(garageMontre) << "the name typed never named Garage";
    EXPECT_EQ(editeur->IndexCampagne, 0);
    EXPECT_FALSE(editeur->EditeurCampagneActif);
    EXPECT_FALSE(editeur->SupprimerCampagneActif);
    // Garage has 1 here, so 5 shows that the values went back with the index.
    EXPECT_EQ(editeur->Campagne.Jours, 5) << "Boulangerie's values in view";
    ASSERT_TRUE(editeur->RenommerCampagneActif);
    editeur->PubCampagnes_RenommerClick();

    // Replacing just the name in the old row gives the expected one, so days, active flag and
    // degree must be unchanged: none of Garage's values may have slipped in.
    EXPECT_EQ(ligne(1), QString(boulangerie).replace("Boulangerie", "Garage Martin"));
    EXPECT_EQ(ligne(2), garage);
    EXPECT_EQ(editeur->NomsCampagnes(), (QStringList{"Garage", "Garage Martin"}));
    EXPECT_EQ(editeur->TexteCampagne, "Garage Martin");
    EXPECT_TRUE(editeur->EditeurCampagneActif);
}

// The same for the advertiser shown with the campaign: a new name typed
// through another advertiser's ("Dupont" on the way to "Dupont Martin")
// gives the campaign that advertiser only while the text names it; then the
// chosen advertiser is the campaign's again, and "Renommer" renames it.
TEST_F(EditeurCampagnes, ANameTypedThroughAnotherAdvertisersRenamesTheChosenOne)
{
    const QStringList noms = editeur->NomsAnnonceurs();
    const int martin = int(noms.indexOf("Martin"));
    // Excludes both -1, not found, and 0, the self-promotion item.
    ASSERT_GT(martin, 0);
    // This gives campaign 1 Martin in place of Dupont, so the advertiser chosen here differs from
    // the one in the database.
    editeur->ListeAnnonceursChange("Martin", martin); // picked in the list
    QString texte;
    bool dupontMontre = false;
    for (const QChar c : QStringLiteral("Dupont Martin")) {
        texte += c;
        editeur->ListeAnnonceursChange(texte);
        dupontMontre = dupontMontre || editeur->IndexAnnonceur == noms.indexOf("Dupont");
    }
    EXPECT_TRUE(dupontMontre) << "the name typed never named Dupont";
    EXPECT_EQ(editeur->IndexAnnonceur, martin);
    EXPECT_FALSE(editeur->SupprimerAnnonceurActif);
    ASSERT_TRUE(editeur->RenommerAnnonceurActif);
    editeur->PubCampagnesAnnonceurs_RenommerClick();
    // The rename is stored at once, but the campaign's change of advertiser waits for the deferred
    // save; this runs it without moving the clock.
    editeur->SauvegarderSiEnAttente();

    EXPECT_EQ(valeur("SELECT group_concat(id || '=' || nom, ',') FROM (SELECT id, nom FROM pub_annonceurs ORDER BY id)")
                  .toString(),
              "1=Dupont,2=Dupont Martin");
    // The row began with 1, Dupont. It must end with Martin's id, although typing passed through
    // Dupont's name after Martin was chosen.
    EXPECT_EQ(valeur("SELECT id_annonceur FROM pub_campagnes WHERE id=1").toInt(), 2);
}
