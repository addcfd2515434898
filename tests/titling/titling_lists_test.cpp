// The titling's list kinds against a real database: broadcast servers,
// title filters and title sources go to their tables and come back, and a
// source's save renames new sources and frees the broadcasts of a deleted one.
#include "foundation/cipher.h"
#include "foundation/database.h"
#include "titling/titling_lists.h"

#include <gtest/gtest.h>

#include "support/database_fixture.h"

using namespace ondi;

namespace {

// Each test starts with an empty set of lists registered on the fixture's database.
// EnregistrerListe and ChargerListe take only a kind, so the registry decides which object they
// work on, and registration has to come before the first save or load.
class ListesTitrage : public test::FixtureBase
{
protected:
    TListesTitrage listes;

    void SetUp() override
    {
        // A fatal assertion in the base only leaves the base's own function, so this wrapper stops
        // SetUp before lists are registered without a working database.
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        InscrireListesTitrage(RegistreListes(), listes);
    }
    void TearDown() override
    {
        // The registry was filled from listes, a member that dies with the fixture, so it is
        // emptied before anything else goes.
        RegistreListes().Vider();
        FixtureBase::TearDown();
    }
};

} // namespace

TEST_F(ListesTitrage, EveryKindComesBackAsItWasSaved)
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

    for (TTypeListe type : {kListeServeursDiffusion, kListeFiltresTitre})
        ASSERT_TRUE(EnregistrerListe(type)) << type;

    // Passwords are stored enciphered, never in clear.
    EXPECT_EQ(DechiffrerChaine(ValeurUnique("SELECT passe FROM titrage_serveurs").toString(), PhraseChiffrement()),
              QString("mot de passe é"));
    EXPECT_EQ(ValeurUnique("SELECT COUNT(*) FROM titrage_serveurs WHERE passe = 'mot de passe é'").toInt(), 0);

    TListesTitrage relu;
    // Registering a second set makes the loads below fill relu and leaves listes as it was saved,
    // so the two can be compared.
    InscrireListesTitrage(RegistreListes(), relu);
    for (TTypeListe type : {kListeServeursDiffusion, kListeFiltresTitre, kListeSourcesTitrage})
        ASSERT_TRUE(ChargerListe(type)) << type;

    ASSERT_EQ(relu.ServeursDiffusion.elements.size(), 1);
    const TServeurDiffusion &sd2 = relu.ServeursDiffusion.elements.first();
    // The id is taken from the list's element, because the save works on that element while sd is
    // a separate copy.
    EXPECT_EQ(sd2.Id, listes.ServeursDiffusion.elements.first().Id);
    EXPECT_EQ(sd2.Passe, sd.Passe);
    EXPECT_EQ(sd2.Montage, sd.Montage);
    EXPECT_EQ(sd2.Encodage, 1);
    EXPECT_FALSE(sd2.Actif);
    EXPECT_EQ(sd2.Etat, 2);

    ASSERT_EQ(relu.ModificationsTitrage.elements.size(), 1);
    EXPECT_EQ(relu.ModificationsTitrage.elements.first().Avant, f.Avant);
    EXPECT_EQ(relu.ModificationsTitrage.elements.first().Occurrence, 2);
}

TEST_F(ListesTitrage, TitleSourcesRenameThemselvesAndFreeTheirBroadcasts)
{
    Executer(
        "INSERT INTO titrage_sources (id, nom, defaut, type, lien, montage, offset, tag, duree) VALUES (11, 'x', 1, '0', '', '', 0, '', 1)");
    // Broadcast 1 uses source 11, which is deleted below; broadcast 2 uses 3 and shows that other
    // links are left alone.
    Executer(
        "INSERT INTO emissions (id, message, parametres, repertoire, nom, podcast_repertoire, podcast_nom, source_titrage) "
        "VALUES (1, 'a', '', '', '', '', '', 11), (2, 'b', '', '', '', '', '', 3)");
    ASSERT_TRUE(ChargerListe(kListeSourcesTitrage));
    QList<qint64> supprimees;
    QObject::connect(&listes, &TListesTitrage::SourceTitrageSupprimee, [&](qint64 id) { supprimees.append(id); });

    TTitreSource studio;
    studio.Nom = "Studio";
    studio.Defaut = true;
    listes.SourcesTitrage.elements.append(studio);
    ASSERT_TRUE(EnregistrerListe(kListeSourcesTitrage));
    // The new source takes the id after 11, and its typed name "Studio" gives way to one built
    // from that id.
    EXPECT_EQ(listes.SourcesTitrage.elements.last().Id, 12);
    EXPECT_EQ(listes.SourcesTitrage.elements.last().Nom, QString("Source 12"));
    EXPECT_EQ(ValeurUnique("SELECT nom FROM titrage_sources WHERE id = 12").toString(), QString("Source 12"));

    // Saving again: only the last default source keeps its flag.
    ASSERT_TRUE(EnregistrerListe(kListeSourcesTitrage));
    // Source 11 was loaded as default and 12 was added as default; 11 drops to 0, and a true flag
    // is written as -1.
    EXPECT_EQ(ValeurUnique("SELECT group_concat(id || ':' || defaut) FROM titrage_sources").toString(),
              QString("11:0,12:-1"));

    // This changes memory only; the save that follows has to notice that row 11 is no longer in
    // the list.
    listes.SourcesTitrage.elements.removeFirst();
    ASSERT_TRUE(EnregistrerListe(kListeSourcesTitrage));
    EXPECT_EQ(ValeurUnique("SELECT group_concat(id || ':' || source_titrage) FROM emissions").toString(),
              QString("1:-1,2:3"));
    // Three saves ran, yet the signal came once, for the save that really removed a source.
    EXPECT_EQ(supprimees, QList<qint64>({11}));
}
