// The media's list kinds against a real database: the downloads go to their
// table and come back, their load stops at the cap without losing the rows
// it left out, and the podcasts load with their cut transfers failed.
#include "foundation/cipher.h"
#include "foundation/database.h"
#include "media/media_lists.h"

#include <gtest/gtest.h>

#include "support/database_fixture.h"

using namespace ondi;

namespace {

// Loads and saves go through the shared registry, which acts on whichever TListesMedia was
// registered last; SetUp registers the fixture's own.
class ListesMedia : public test::FixtureBase
{
protected:
    TListesMedia listes;

    void SetUp() override
    {
        // A fatal failure in the base only returns from the base's SetUp; the macro makes this one
        // stop too.
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        // The cap lives outside the fixture and a test below changes it, so it is set again before
        // each test.
        DefinirMaxTelechargements(50);
        InscrireListesMedia(RegistreListes(), listes);
    }
    void TearDown() override
    {
        RegistreListes().Vider();
        FixtureBase::TearDown();
    }
};

} // namespace

TEST_F(ListesMedia, DownloadsComeBackAsTheyWereSaved)
{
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
    ASSERT_TRUE(EnregistrerListe(kListeTelechargements));

    // Passwords are stored enciphered, never in clear.
    EXPECT_EQ(ValeurUnique("SELECT COUNT(*) FROM telechargements WHERE passe = 'secret'").toInt(), 0);
    // The zero count above would also hold if the password had been lost; deciphering the column
    // proves it was saved.
    EXPECT_EQ(DechiffrerChaine(ValeurUnique("SELECT passe FROM telechargements").toString(), PhraseChiffrement()),
              QString("secret"));

    // Loading into a second, empty set of lists makes the values below come from the table, not
    // from what the first set still holds.
    TListesMedia relu;
    InscrireListesMedia(RegistreListes(), relu);
    ASSERT_TRUE(ChargerListe(kListeTelechargements));
    ASSERT_EQ(relu.Telechargements.elements.size(), 1);
    const TTelechargement &t2 = relu.Telechargements.elements.first();
    EXPECT_EQ(t2.ModeleURL, t.ModeleURL);
    EXPECT_EQ(t2.Passe, "secret");
    EXPECT_EQ(t2.Cible(), QString("/srv/in/a.mp3"));
    EXPECT_EQ(t2.Jours, t.Jours);
    // One bit per day, entry 0 lowest: entries 0, 2 and 6 are true, giving 1 + 4 + 64 = 69.
    EXPECT_EQ(ValeurUnique("SELECT jours FROM telechargements").toInt(), 1 + 4 + 64);
    EXPECT_EQ(t2.Debit, 64);
    EXPECT_EQ(t2.PremierJour, 46000);
    EXPECT_EQ(t2.DernierJour, 46010);
    EXPECT_FALSE(t2.Actif);
    EXPECT_FALSE(t2.SupprimerAvant);
    EXPECT_TRUE(t2.Passif);
    // The test never sets this field, so 2 is a default.
    EXPECT_EQ(t2.Tentatives, 2);
}

TEST_F(ListesMedia, DownloadsALoadLeftOutAreKept)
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
    ASSERT_TRUE(ChargerListe(kListeTelechargements));
    ASSERT_EQ(listes.Telechargements.elements.size(), 50);
    // The directory here has no final slash and gets one; "/srv/in/" in the test above does not
    // get a second.
    EXPECT_EQ(listes.Telechargements.elements.first().Cible(), QString("/d/f0"));
    listes.Telechargements.elements.removeFirst();
    ASSERT_TRUE(EnregistrerListe(kListeTelechargements));
    // Of 60 rows, only f0 goes, because it was loaded and then removed from the list; the ten that
    // were never loaded stay.
    EXPECT_EQ(ValeurUnique("SELECT COUNT(*) FROM telechargements").toInt(), 59);

    // The settings file's limit raises the cap, never below 50.
    DefinirMaxTelechargements(55);
    ASSERT_TRUE(ChargerListe(kListeTelechargements));
    EXPECT_EQ(listes.Telechargements.elements.size(), 55);
    DefinirMaxTelechargements(10);
    EXPECT_EQ(MaxTelechargements(), 50);
}

TEST_F(ListesMedia, PodcastsLeftRunningOrOverdueLoadAsFailed)
{
    // Read once, so the four dates keep their distances. The row 60 s ahead must be loaded before
    // that minute is over, or it would count as overdue.
    const qint64 maintenant = MaintenantUnixLocale();
    Executer(
        "INSERT INTO podcasting (id, etat, date, nom, repertoire_ftp, nom_ftp) VALUES "
        "(1, 0, ?, 'en cours', '', ''), (2, 1, ?, 'en retard', '', ''), (3, 1, ?, 'a venir', '', ''), (4, 2, ?, 'fait', '', '')",
        {maintenant + 3600, maintenant - 60, maintenant + 60, maintenant + 7200});
    ASSERT_TRUE(ChargerListe(kListePodcasts));
    QStringList ordre;
    for (const TPodcast &p : listes.Podcasts.elements)
        ordre.append(QString("%1:%2").arg(p.Nom).arg(p.Etat));
    // State 0 fails whatever its date, state 1 only once its date is past. The order fits the
    // state after that change, then the date: "en cours", 3600 s ahead, still comes before "a
    // venir", 60 s ahead.
    EXPECT_EQ(ordre, QStringList({"en retard:-1", "en cours:-1", "a venir:1", "fait:2"}));
    EXPECT_FALSE(EnregistrerListe(kListePodcasts)) << "podcasts have no list save";
}
