// The list-type settings against a real database: every kind goes to its
// table and comes back, removed items lose their rows (and only those), new
// ones get their ids, and the side effects on other tables happen.
#include "foundation/cipher.h"
#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/lists.h"
#include "support/failing_commit.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

class Listes : public ::testing::Test
{
protected:
    QTemporaryDir dossier;
    TListesParametres listes;

    void SetUp() override
    {
        DefinirCheminBDD(dossier.path() + "/l.db");
        ASSERT_TRUE(OuvrirBaseDonnees());
        ServicesListes() = {};
        DefinirMaxTelechargements(50);
    }
    void TearDown() override
    {
        ServicesListes() = {};
        FermerBaseDonnees();
    }
    int compte(const QString &table) { return ValeurUnique("SELECT COUNT(*) FROM " + table).toInt(); }
};

} // namespace

TEST_F(Listes, EveryKindComesBackAsItWasSaved)
{
    TServeurDiffusion sd;
    sd.Adresse = "http://127.0.0.1:8000";
    sd.TypeServeur = 2;
    sd.Login = "source";
    sd.Passe = "mot de passe é";
    sd.Montage = "/live";
    sd.Encodage = 1;
    sd.Actif = false;
    listes.ServeursDiffusion.elements = {sd};

    TTitre f;
    f.Avant = "Jingle*";
    f.Apres = "Radio";
    f.TypeModification = 1;
    f.Occurrence = 2;
    listes.ModificationsTitrage.elements = {f};

    TTelechargement t;
    t.ModeleURL = "https://example.org/\\yyyy\\.mp3";
    t.Login = "bob";
    t.Passe = "secret";
    t.Repertoire = "/srv/in/";
    t.NomFichier = "a.mp3";
    t.Heure = 600;
    t.Jours = {true, false, true, false, false, false, true};
    t.Debit = 64;
    t.Periode = 1;
    t.PremierJour = 46000;
    t.DernierJour = 46010;
    t.Actif = false;
    t.SupprimerAvant = false;
    t.Passif = true;
    listes.Telechargements.elements = {t};

    TServeur s;
    s.Pseudo = "Principal";
    s.Adresse = "http://radio:8000";
    s.TypeServeur = 3;
    s.Login = "admin";
    s.Passe = "adm&pass";
    s.Montage = "/stream";
    listes.Serveurs.elements = {s};

    TCampagne c;
    c.Nom = "Boulangerie";
    c.RepertoireSource = "/pub/b";
    c.IdAnnonceur = 0;
    c.DiffusionJours = 3;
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

    for (TTypeListe type : {kListeServeursDiffusion, kListeFiltresTitre, kListeTelechargements, kListeServeurs,
                            kListeCampagnes, kListeAnnonceurs})
        ASSERT_TRUE(EnregistrerListe(type, listes)) << type;

    // Passwords are stored enciphered, never in clear.
    EXPECT_EQ(DechiffrerChaine(ValeurUnique("SELECT passe FROM titrage_serveurs").toString(), PhraseChiffrement()),
              QString("mot de passe é"));
    for (const char *table : {"titrage_serveurs", "telechargements", "serveurs", "pub_annonceurs"})
        EXPECT_EQ(compte(QString("%1 WHERE passe IN ('mot de passe é', 'secret', 'adm&pass', 'pw')").arg(table)), 0)
            << table;

    TListesParametres relu;
    for (int type = 0; type <= 7; ++type)
        ASSERT_TRUE(ChargerListe(TTypeListe(type), relu)) << type;

    ASSERT_EQ(relu.ServeursDiffusion.elements.size(), 1);
    const TServeurDiffusion &sd2 = relu.ServeursDiffusion.elements.first();
    EXPECT_EQ(sd2.Id, listes.ServeursDiffusion.elements.first().Id);
    EXPECT_EQ(sd2.Passe, sd.Passe);
    EXPECT_EQ(sd2.Montage, sd.Montage);
    EXPECT_EQ(sd2.Encodage, 1);
    EXPECT_FALSE(sd2.Actif);
    EXPECT_EQ(sd2.Etat, 2);

    ASSERT_EQ(relu.ModificationsTitrage.elements.size(), 1);
    EXPECT_EQ(relu.ModificationsTitrage.elements.first().Avant, f.Avant);
    EXPECT_EQ(relu.ModificationsTitrage.elements.first().Occurrence, 2);

    ASSERT_EQ(relu.Telechargements.elements.size(), 1);
    const TTelechargement &t2 = relu.Telechargements.elements.first();
    EXPECT_EQ(t2.ModeleURL, t.ModeleURL);
    EXPECT_EQ(t2.Passe, "secret");
    EXPECT_EQ(t2.Cible(), QString("/srv/in/a.mp3"));
    EXPECT_EQ(t2.Jours, t.Jours);
    EXPECT_EQ(ValeurUnique("SELECT jours FROM telechargements").toInt(), 1 + 4 + 64);
    EXPECT_EQ(t2.Debit, 64);
    EXPECT_EQ(t2.PremierJour, 46000);
    EXPECT_EQ(t2.DernierJour, 46010);
    EXPECT_FALSE(t2.Actif);
    EXPECT_FALSE(t2.SupprimerAvant);
    EXPECT_TRUE(t2.Passif);
    EXPECT_EQ(t2.Tentatives, 2);

    ASSERT_EQ(relu.Serveurs.elements.size(), 1);
    EXPECT_EQ(relu.Serveurs.elements.first().Passe, "adm&pass");
    EXPECT_EQ(relu.Serveurs.elements.first().NomServeur(), "Principal");
    EXPECT_EQ(relu.Serveurs.elements.first().Etat, -1);

    ASSERT_EQ(relu.Campagnes.elements.size(), 1);
    EXPECT_EQ(relu.Campagnes.elements.first().DiffusionHeures, 0xFF00);
    EXPECT_EQ(relu.Campagnes.elements.first().PeriodeFin, 2000);

    ASSERT_EQ(relu.Annonceurs.elements.size(), 2);
    EXPECT_EQ(relu.Annonceurs.elements.first().Id, 0);
    EXPECT_EQ(relu.Annonceurs.elements.at(1).Passe, "pw");
}

TEST_F(Listes, RemovedItemsLoseTheirRowsAndNewOnesGetIds)
{
    for (const char *avant : {"a", "b", "c"}) {
        TTitre f;
        f.Avant = avant;
        listes.ModificationsTitrage.elements.append(f);
    }
    ASSERT_TRUE(EnregistrerListe(kListeFiltresTitre, listes));
    const qint64 idB = listes.ModificationsTitrage.elements.at(1).Id;
    EXPECT_GT(idB, 0);
    listes.ModificationsTitrage.elements.removeAt(1);
    TTitre d;
    d.Avant = "d";
    listes.ModificationsTitrage.elements.append(d);
    ASSERT_TRUE(EnregistrerListe(kListeFiltresTitre, listes));
    EXPECT_EQ(ValeurUnique("SELECT group_concat(avant, '') FROM (SELECT avant FROM titrage_modifications ORDER BY id)")
                  .toString(),
              QString("acd"));
    EXPECT_EQ(ValeurUnique("SELECT id FROM titrage_modifications WHERE avant = 'd'").toLongLong(),
              listes.ModificationsTitrage.elements.last().Id);
    EXPECT_FALSE(ValeurUnique("SELECT 1 FROM titrage_modifications WHERE id = ?", {idB}).isValid());
}

TEST_F(Listes, RowsALoadLeftOutAreKept)
{
    // Sixty downloads, fifty loaded: saving the fifty must not delete the rest.
    {
        Transaction t;
        for (int i = 0; i < 60; ++i)
            Executer(
                "INSERT INTO telechargements (source, login, passe, repertoire, nom, heure, jours) VALUES (?, '', '', '/d', ?, 0, 127)",
                {QString("http://h/%1").arg(i), QString("f%1").arg(i)});
        ASSERT_TRUE(t.valider());
    }
    ASSERT_TRUE(ChargerListe(kListeTelechargements, listes));
    ASSERT_EQ(listes.Telechargements.elements.size(), 50);
    listes.Telechargements.elements.removeFirst();
    ASSERT_TRUE(EnregistrerListe(kListeTelechargements, listes));
    EXPECT_EQ(compte("telechargements"), 59);
}

TEST_F(Listes, AudienceServerIdsAreNeverGivenTwice)
{
    for (int i = 1; i <= 5; ++i) {
        TServeur s;
        s.Adresse = QString("http://s%1").arg(i);
        listes.Serveurs.elements.append(s);
    }
    ASSERT_TRUE(EnregistrerListe(kListeServeurs, listes));
    EXPECT_EQ(listes.Serveurs.elements.last().Id, 5);
    listes.Serveurs.elements.removeLast();
    ASSERT_TRUE(EnregistrerListe(kListeServeurs, listes));
    TServeur nouveau;
    nouveau.Adresse = "http://s6";
    listes.Serveurs.elements.append(nouveau);
    ASSERT_TRUE(EnregistrerListe(kListeServeurs, listes));
    EXPECT_EQ(listes.Serveurs.elements.last().Id, 6);
    EXPECT_EQ(LireConfigurationEntier("index_serveurs", -1), 6);
}

TEST_F(Listes, TitleSourcesRenameThemselvesAndFreeTheirBroadcasts)
{
    Executer(
        "INSERT INTO titrage_sources (id, nom, defaut, type, lien, montage, offset, tag, duree) VALUES (11, 'x', 1, '0', '', '', 0, '', 1)");
    Executer(
        "INSERT INTO emissions (id, message, parametres, repertoire, nom, podcast_repertoire, podcast_nom, source_titrage) "
        "VALUES (1, 'a', '', '', '', '', '', 11), (2, 'b', '', '', '', '', '', 3)");
    ASSERT_TRUE(ChargerListe(kListeSourcesTitrage, listes));
    QList<qint64> supprimees;
    ServicesListes().SourceTitrageSupprimee = [&](qint64 id) { supprimees.append(id); };

    TTitreSource studio;
    studio.Nom = "Studio";
    studio.Defaut = true;
    listes.SourcesTitrage.elements.append(studio);
    ASSERT_TRUE(EnregistrerListe(kListeSourcesTitrage, listes));
    EXPECT_EQ(listes.SourcesTitrage.elements.last().Id, 12);
    EXPECT_EQ(listes.SourcesTitrage.elements.last().Nom, QString("Source 12"));
    EXPECT_EQ(ValeurUnique("SELECT nom FROM titrage_sources WHERE id = 12").toString(), QString("Source 12"));

    // Saving again: only the last default source keeps its flag.
    ASSERT_TRUE(EnregistrerListe(kListeSourcesTitrage, listes));
    EXPECT_EQ(ValeurUnique("SELECT group_concat(id || ':' || defaut) FROM titrage_sources").toString(),
              QString("11:0,12:-1"));

    listes.SourcesTitrage.elements.removeFirst();
    ASSERT_TRUE(EnregistrerListe(kListeSourcesTitrage, listes));
    EXPECT_EQ(ValeurUnique("SELECT group_concat(id || ':' || source_titrage) FROM emissions").toString(),
              QString("1:-1,2:3"));
    EXPECT_EQ(supprimees, QList<qint64>({11}));
}

TEST_F(Listes, CampaignChangesAskForTheRightReplanning)
{
    struct Demande
    {
        qint64 debut, fin;
        int jours;
    };
    QList<Demande> demandes;
    ServicesListes().DemanderRecalculPublicites = [&](qint64 d, qint64 f, int j, int delai) {
        EXPECT_EQ(delai, 2);
        demandes.append({d, f, j});
    };
    ServicesListes().JoursAProgrammer = [] { return 7; };
    const qint64 maintenant = MaintenantUnixLocale();

    TCampagne c;
    c.Nom = "C";
    c.Actif = true;
    c.DiffusionJours = 1 | 2; // Monday, Tuesday
    c.DiffusionHeures = 1 << 10;
    c.PeriodeDebut = maintenant - 86400;
    c.PeriodeFin = maintenant + 10 * 86400;
    listes.Campagnes.elements = {c};
    ASSERT_TRUE(EnregistrerListe(kListeCampagnes, listes));
    ASSERT_EQ(demandes.size(), 1) << "a new campaign asks for its planning";
    EXPECT_EQ(demandes.first().jours, 3);
    demandes.clear();

    struct Cas
    {
        const char *nom;
        std::function<void(TCampagne &)> changement;
        int jours; // -1: no request
        qint64 debut = 0;
        qint64 fin = 0;
    };
    const qint64 nouvelleFin = maintenant + 20 * 86400;
    const Cas cas[] = {
        {"nothing changed", [](TCampagne &) {}, -1},
        {"days only: Mon+Tue -> Tue+Wed asks Mon and Wed", [](TCampagne &x) { x.DiffusionJours = 2 | 4; }, 1 | 4},
        {"hours: both day masks", [](TCampagne &x) { x.DiffusionHeures = 1 << 11; }, 3},
        {"period end: the union of the periods", [&](TCampagne &x) { x.PeriodeFin = nouvelleFin; }, 3, c.PeriodeDebut,
         nouvelleFin},
    };
    for (const Cas &k : cas) {
        demandes.clear();
        TCampagne &edite = listes.Campagnes.elements.first();
        const TCampagne avant = edite;
        k.changement(edite);
        ASSERT_TRUE(EnregistrerListe(kListeCampagnes, listes, false, TEditionCampagne{0, avant})) << k.nom;
        if (k.jours < 0) {
            EXPECT_TRUE(demandes.isEmpty()) << k.nom;
        } else {
            ASSERT_EQ(demandes.size(), 1) << k.nom;
            EXPECT_EQ(demandes.first().jours, k.jours) << k.nom;
            if (k.fin) {
                EXPECT_EQ(demandes.first().fin, k.fin) << k.nom;
            }
        }
        edite = avant; // back for the next case
        ASSERT_TRUE(EnregistrerListe(kListeCampagnes, listes));
    }

    // A suspended campaign wholly in the past asks for nothing.
    demandes.clear();
    TCampagne &edite = listes.Campagnes.elements.first();
    edite.Actif = false;
    edite.PeriodeDebut = maintenant - 30 * 86400;
    edite.PeriodeFin = maintenant - 20 * 86400;
    ASSERT_TRUE(EnregistrerListe(kListeCampagnes, listes));
    TCampagne avant = edite;
    edite.DiffusionJours = 64;
    ASSERT_TRUE(EnregistrerListe(kListeCampagnes, listes, false, TEditionCampagne{0, avant}));
    EXPECT_TRUE(demandes.isEmpty());

    // A rename follows into the ads already aired.
    Executer("INSERT INTO pub_diffusions (date, date_entree, id_campagne, nom_campagne) VALUES (1, 1, ?, 'C')",
             {edite.Id});
    avant = edite;
    edite.Nom = "C2";
    ASSERT_TRUE(EnregistrerListe(kListeCampagnes, listes, true, TEditionCampagne{0, avant}));
    EXPECT_EQ(ValeurUnique("SELECT nom_campagne FROM pub_diffusions").toString(), QString("C2"));
}

TEST_F(Listes, AdvertisersAndTheirWebReport)
{
    TAnnonceur a;
    a.Nom = "Dupont";
    a.Login = "d";
    listes.Annonceurs.elements = {TAnnonceur{0, "Autopromotion", {}, {}, {}, true}, a};
    int rapports = 0;
    int niveauPendantRapport = -1;
    ServicesListes().EnvoyerRapportPublicitesWeb = [&] {
        ++rapports;
        niveauPendantRapport = ConnexionBDD()->Tag;
    };
    ASSERT_TRUE(EnregistrerListe(kListeAnnonceurs, listes));
    EXPECT_EQ(rapports, 1) << "a new advertiser is reported";
    EXPECT_EQ(niveauPendantRapport, 0) << "the report is sent after the transaction";
    EXPECT_EQ(compte("pub_annonceurs"), 1) << "the self-promotion has no row";
    const qint64 id = listes.Annonceurs.elements.at(1).Id;

    TCampagne c;
    c.Nom = "Sa campagne";
    c.IdAnnonceur = id;
    listes.Campagnes.elements = {c};
    ASSERT_TRUE(EnregistrerListe(kListeCampagnes, listes));

    // A changed password is reported, unless a re-planning is pending.
    TAnnonceur avant = listes.Annonceurs.elements.at(1);
    listes.Annonceurs.elements[1].Passe = "nouveau";
    bool enAttente = true;
    ServicesListes().RecalculPublicitesEnAttente = [&] { return enAttente; };
    ASSERT_TRUE(EnregistrerListe(kListeAnnonceurs, listes, false, std::nullopt, TEditionAnnonceur{1, avant}));
    EXPECT_EQ(rapports, 1);
    enAttente = false;
    ASSERT_TRUE(EnregistrerListe(kListeAnnonceurs, listes, false, std::nullopt, TEditionAnnonceur{1, avant}));
    EXPECT_EQ(rapports, 2);

    // Deleting the advertiser turns its campaigns into self-promotions.
    listes.Annonceurs.elements.removeAt(1);
    ASSERT_TRUE(EnregistrerListe(kListeAnnonceurs, listes));
    EXPECT_EQ(listes.Campagnes.elements.first().IdAnnonceur, 0);
    EXPECT_EQ(ValeurUnique("SELECT id_annonceur FROM pub_campagnes").toInt(), 0);
    EXPECT_EQ(compte("pub_annonceurs"), 0);
}

TEST_F(Listes, PodcastsLeftRunningOrOverdueLoadAsFailed)
{
    const qint64 maintenant = MaintenantUnixLocale();
    Executer(
        "INSERT INTO podcasting (id, etat, date, nom, repertoire_ftp, nom_ftp) VALUES "
        "(1, 0, ?, 'en cours', '', ''), (2, 1, ?, 'en retard', '', ''), (3, 1, ?, 'a venir', '', ''), (4, 2, ?, 'fait', '', '')",
        {maintenant + 3600, maintenant - 60, maintenant + 60, maintenant + 7200});
    ASSERT_TRUE(ChargerListe(kListePodcasts, listes));
    QStringList ordre;
    for (const TPodcast &p : listes.Podcasts.elements)
        ordre.append(QString("%1:%2").arg(p.Nom).arg(p.Etat));
    EXPECT_EQ(ordre, QStringList({"en retard:-1", "en cours:-1", "a venir:1", "fait:2"}));
    EXPECT_FALSE(EnregistrerListe(kListePodcasts, listes)) << "podcasts have no list save";
}

TEST_F(Listes, ASaveThatFailsSaysSo)
{
    TTitre f;
    f.Avant = "a";
    listes.ModificationsTitrage.elements = {f};
    Executer("DROP TABLE titrage_modifications");
    EXPECT_FALSE(EnregistrerListe(kListeFiltresTitre, listes));
    EXPECT_EQ(listes.ModificationsTitrage.elements.first().Id, -1) << "an item not inserted keeps its id";
    EXPECT_EQ(ConnexionBDD()->Tag, 0);
    EXPECT_FALSE(ChargerListe(kListeFiltresTitre, listes));
}

// A save whose commit fails stores nothing and says so. The list is as it
// was before the save (the new item without an id, the removed one still to
// delete) and has not moved, so items the caller holds stay valid; the next
// save does it all.
TEST_F(Listes, AFailedCommitStoresNothingAndTheNextSaveDoesItAll)
{
    TServeur a;
    a.Adresse = "http://a";
    listes.Serveurs.elements = {a};
    ASSERT_TRUE(EnregistrerListe(kListeServeurs, listes));
    const qint64 idA = listes.Serveurs.elements.first().Id;
    const auto adresses = [] { return ValeurUnique("SELECT group_concat(adresse) FROM serveurs").toString(); };

    TServeur b;
    b.Adresse = "http://b";
    listes.Serveurs.elements = {b};
    const TServeur *tenu = listes.Serveurs.elements.constData();
    {
        test::CommitsEnEchec echec;
        EXPECT_FALSE(EnregistrerListe(kListeServeurs, listes));
        EXPECT_EQ(echec.restants(), 0);
    }
    EXPECT_EQ(listes.Serveurs.elements.constData(), tenu);
    EXPECT_EQ(listes.Serveurs.elements.first().Id, b.Id);
    EXPECT_EQ(adresses(), "http://a");
    EXPECT_EQ(LireConfigurationEntier("index_serveurs", -1), idA);

    ASSERT_TRUE(EnregistrerListe(kListeServeurs, listes));
    EXPECT_EQ(adresses(), "http://b");
    EXPECT_EQ(listes.Serveurs.elements.first().Id, idA + 1);
}
