// The audience's list kind against a real database: the servers go to their
// table and come back, and a deleted server's id is never given again.
#include "audience/audience_lists.h"
#include "foundation/cipher.h"
#include "foundation/configuration.h"
#include "foundation/database.h"

#include <gtest/gtest.h>

#include "support/database_fixture.h"
#include "support/failing_commit.h"

using namespace ondi;

namespace {

// Saving and loading go by list key through the shared registry, so SetUp registers the fixture's
// lists there and TearDown empties it before they are destroyed.
class ListesAudience : public test::FixtureBase
{
protected:
    TListesAudience listes;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        InscrireListesAudience(RegistreListes(), listes);
    }
    void TearDown() override
    {
        RegistreListes().Vider();
        FixtureBase::TearDown();
    }
};

} // namespace

TEST_F(ListesAudience, ServersComeBackAsTheyWereSaved)
{
    TServeur s;
    s.Pseudo = "Principal";
    s.Adresse = "http://radio:8000";
    s.TypeServeur = 3;
    s.Login = "admin";
    s.Passe = "adm&pass";
    s.Montage = "/stream";
    listes.Serveurs.elements = {s};
    ASSERT_TRUE(EnregistrerListe(kListeServeurs));

    // Passwords are stored enciphered, never in clear.
    EXPECT_EQ(ValeurUnique("SELECT COUNT(*) FROM serveurs WHERE passe = 'adm&pass'").toInt(), 0);
    EXPECT_EQ(DechiffrerChaine(ValeurUnique("SELECT passe FROM serveurs").toString(), PhraseChiffrement()),
              QString("adm&pass"));

    TListesAudience relu;
    // Registering a second set under the same key sends the load into relu. What is checked next
    // therefore comes from the table, not from the objects that were saved.
    InscrireListesAudience(RegistreListes(), relu);
    ASSERT_TRUE(ChargerListe(kListeServeurs));
    ASSERT_EQ(relu.Serveurs.elements.size(), 1);
    EXPECT_EQ(relu.Serveurs.elements.first().Passe, "adm&pass");
    EXPECT_EQ(relu.Serveurs.elements.first().NomServeur(), "Principal");
    EXPECT_EQ(relu.Serveurs.elements.first().Montage, "/stream");
    EXPECT_EQ(relu.Serveurs.elements.first().TypeServeur, 3);
    EXPECT_EQ(relu.Serveurs.elements.first().Etat, -1);
}

TEST_F(ListesAudience, AudienceServerIdsAreNeverGivenTwice)
{
    for (int i = 1; i <= 5; ++i) {
        TServeur s;
        s.Adresse = QString("http://s%1").arg(i);
        listes.Serveurs.elements.append(s);
    }
    ASSERT_TRUE(EnregistrerListe(kListeServeurs));
    // The save numbers the new servers in list order and writes the ids back into the list.
    EXPECT_EQ(listes.Serveurs.elements.last().Id, 5);
    listes.Serveurs.elements.removeLast();
    ASSERT_TRUE(EnregistrerListe(kListeServeurs));
    TServeur nouveau;
    nouveau.Adresse = "http://s6";
    listes.Serveurs.elements.append(nouveau);
    ASSERT_TRUE(EnregistrerListe(kListeServeurs));
    // After the deletion the highest id left in the table is 4, so numbering from the rows would
    // give 5 again. The stored index remembers 5 and gives 6.
    EXPECT_EQ(listes.Serveurs.elements.last().Id, 6);
    EXPECT_EQ(LireConfigurationEntier("index_serveurs", -1), 6);
}

// A save whose commit fails stores nothing, not even the server index it
// took, and leaves the list as it was, without moving it; the next save does
// it all.
TEST_F(ListesAudience, AFailedCommitStoresNothingAndTheNextSaveDoesItAll)
{
    TServeur a;
    a.Adresse = "http://a";
    listes.Serveurs.elements = {a};
    ASSERT_TRUE(EnregistrerListe(kListeServeurs));
    const qint64 idA = listes.Serveurs.elements.first().Id;
    const auto adresses = [] { return ValeurUnique("SELECT group_concat(adresse) FROM serveurs").toString(); };

    TServeur b;
    b.Adresse = "http://b";
    listes.Serveurs.elements = {b};
    // The address of the elements is kept to detect a list that was copied or replaced during the
    // failed save, even with equal content.
    const TServeur *tenu = listes.Serveurs.elements.constData();
    {
        test::CommitsEnEchec echec;
        EXPECT_FALSE(EnregistrerListe(kListeServeurs));
        // No planned failure is left over, which shows that the save really reached the commit and
        // failed there.
        EXPECT_EQ(echec.restants(), 0);
    }
    EXPECT_EQ(listes.Serveurs.elements.constData(), tenu);
    // b was copied into the list and never saved itself, so its Id is still the initial one; the
    // listed server must not keep an id from the failed save.
    EXPECT_EQ(listes.Serveurs.elements.first().Id, b.Id);
    EXPECT_EQ(adresses(), "http://a");
    EXPECT_EQ(LireConfigurationEntier("index_serveurs", -1), idA);

    ASSERT_TRUE(EnregistrerListe(kListeServeurs));
    EXPECT_EQ(adresses(), "http://b");
    // The id follows idA directly: the failed attempt left no gap, because the index it had taken
    // was undone with the rest.
    EXPECT_EQ(listes.Serveurs.elements.first().Id, idA + 1);
}
