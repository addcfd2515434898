// The generic list store against a real database, over a record and a table
// of the test's own: removed items lose their rows (and only those), new ones
// get their ids, rows a load left out are never lost, a failed save says so;
// and the registry hands each kind's load and save to its owner.
#include "foundation/database.h"
#include "foundation/lists.h"
#include "support/failing_commit.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace ondi;

namespace {

struct Essai
{
    qint64 Id = -1;
    QString Nom;
};

class Listes : public ::testing::Test
{
protected:
    QTemporaryDir dossier;
    TListe<Essai> essais;

    void SetUp() override
    {
        DefinirCheminBDD(dossier.path() + "/l.db");
        ASSERT_TRUE(OuvrirBaseDonnees());
        Executer("CREATE TABLE essais (id INTEGER PRIMARY KEY, nom TEXT NOT NULL)");
        RegistreListes().Vider();
    }
    void TearDown() override
    {
        RegistreListes().Vider();
        FermerBaseDonnees();
    }

    // A row named "illisible" fails to read, as a damaged row would.
    bool charger(int maximum = -1)
    {
        return LireListe(
            essais, "SELECT id, nom FROM essais ORDER BY id",
            [](const Requete &r) {
                Essai e{r.entier(0), r.texte(1)};
                if (e.Nom == "illisible")
                    throw std::runtime_error("unreadable row");
                return e;
            },
            maximum);
    }
    void ecrire()
    {
        const QStringList colonnes{"nom"};
        const auto valeurs = [](const Essai &e) { return QVariantList{e.Nom}; };
        EcrireListe<Essai>(essais, {"essais", colonnes, colonnes, valeurs, valeurs});
    }
    bool enregistrer()
    {
        try {
            Transaction transaction;
            ecrire();
            return transaction.valider();
        } catch (const std::exception &) {
            return false;
        }
    }
    void inserer(const QStringList &noms)
    {
        for (const QString &nom : noms)
            Executer("INSERT INTO essais (nom) VALUES (?)", {nom});
    }
    QString noms() const
    {
        return ValeurUnique("SELECT group_concat(nom, '') FROM (SELECT nom FROM essais ORDER BY id)").toString();
    }
};

} // namespace

TEST_F(Listes, RemovedItemsLoseTheirRowsAndNewOnesGetIds)
{
    for (const char *nom : {"a", "b", "c"})
        essais.elements.append(Essai{-1, nom});
    ASSERT_TRUE(enregistrer());
    const qint64 idB = essais.elements.at(1).Id;
    EXPECT_GT(idB, 0);
    essais.elements.removeAt(1);
    essais.elements[0].Nom = "a2";
    essais.elements.append(Essai{-1, "d"});
    ASSERT_TRUE(enregistrer());
    EXPECT_EQ(noms(), QString("a2cd"));
    EXPECT_EQ(ValeurUnique("SELECT id FROM essais WHERE nom = 'd'").toLongLong(), essais.elements.last().Id);
    EXPECT_FALSE(ValeurUnique("SELECT 1 FROM essais WHERE id = ?", {idB}).isValid());
    EXPECT_EQ(essais.idsConnus,
              QSet<qint64>({essais.elements.at(0).Id, essais.elements.at(1).Id, essais.elements.at(2).Id}));
}

TEST_F(Listes, RowsALoadLeftOutAreKept)
{
    // Capped: sixty rows, fifty loaded; saving the fifty must not delete the rest.
    {
        Transaction t;
        for (int i = 0; i < 60; ++i)
            inserer({QString("r%1").arg(i)});
        ASSERT_TRUE(t.valider());
    }
    ASSERT_TRUE(charger(50));
    ASSERT_EQ(essais.elements.size(), 50);
    EXPECT_EQ(essais.idsConnus.size(), 50);
    essais.elements.removeFirst();
    ASSERT_TRUE(enregistrer());
    EXPECT_EQ(ValeurUnique("SELECT COUNT(*) FROM essais").toInt(), 59);

    // Stopped by a row that fails: the rows before it stay in memory, and
    // neither it nor the rows after it are lost by the next save.
    Executer("DELETE FROM essais");
    inserer({"a", "b", "illisible", "c"});
    EXPECT_FALSE(charger());
    ASSERT_EQ(essais.elements.size(), 2);
    EXPECT_EQ(essais.elements.last().Nom, QString("b"));
    essais.elements.removeFirst();
    ASSERT_TRUE(enregistrer());
    EXPECT_EQ(noms(), QString("billisiblec"));
}

TEST_F(Listes, ASaveThatFailsSaysSo)
{
    RegistreListes().Inscrire(
        kListeFiltresTitre, [this] { return charger(); },
        [this](const TOptionsEnregistrement &) {
            ecrire();
            return TSuiteEnregistrement();
        });
    essais.elements = {Essai{-1, "a"}};
    Executer("DROP TABLE essais");
    EXPECT_FALSE(EnregistrerListe(kListeFiltresTitre));
    EXPECT_EQ(essais.elements.first().Id, -1) << "an item not inserted keeps its id";
    EXPECT_EQ(ConnexionBDD()->Tag, 0);
    EXPECT_FALSE(ChargerListe(kListeFiltresTitre));
}

TEST_F(Listes, TheRegistryHandsEachKindToItsOwner)
{
    QSignalSpy charges(&RegistreListes(), &TRegistreListes::ListeChargee);
    QSignalSpy enregistres(&RegistreListes(), &TRegistreListes::ListeEnregistree);
    int suites = 0;
    int niveauPendantSuite = -1;
    bool renommeRecu = false;
    RegistreListes().Inscrire(
        kListeServeurs, [this] { return charger(); },
        [&](const TOptionsEnregistrement &options) {
            renommeRecu = options.Renomme;
            ecrire();
            return TSuiteEnregistrement([&] {
                ++suites;
                niveauPendantSuite = ConnexionBDD()->Tag;
            });
        });
    RegistreListes().Inscrire(kListePodcasts, [] { return true; });

    inserer({"a"});
    ASSERT_TRUE(ChargerListe(kListeServeurs));
    ASSERT_EQ(essais.elements.size(), 1);
    ASSERT_EQ(charges.size(), 1);
    EXPECT_EQ(charges.at(0).at(0).value<TTypeListe>(), kListeServeurs);

    essais.elements.append(Essai{-1, "b"});
    ASSERT_TRUE(EnregistrerListe(kListeServeurs, {true, {}}));
    EXPECT_TRUE(renommeRecu);
    EXPECT_EQ(noms(), QString("ab"));
    EXPECT_EQ(suites, 1);
    EXPECT_EQ(niveauPendantSuite, 0) << "what follows a save runs after its transaction";
    ASSERT_EQ(enregistres.size(), 1);
    EXPECT_EQ(enregistres.at(0).at(0).value<TTypeListe>(), kListeServeurs);

    // A save that fails announces its end but leaves out what follows it.
    Executer("DROP TABLE essais");
    EXPECT_FALSE(EnregistrerListe(kListeServeurs));
    EXPECT_EQ(suites, 1);
    EXPECT_EQ(enregistres.size(), 2);

    // A load-only kind and a kind nobody registered cannot be saved.
    EXPECT_TRUE(ChargerListe(kListePodcasts));
    EXPECT_FALSE(EnregistrerListe(kListePodcasts));
    EXPECT_FALSE(RegistreListes().Inscrit(kListeCampagnes));
    EXPECT_FALSE(ChargerListe(kListeCampagnes));
    EXPECT_FALSE(EnregistrerListe(kListeCampagnes));
    EXPECT_EQ(enregistres.size(), 2);

    RegistreListes().Retirer(kListeServeurs);
    EXPECT_FALSE(RegistreListes().Inscrit(kListeServeurs));
}

namespace {

// A subsystem's lists, loaded and written by functions that take them.
struct ListesEssai
{
    TListe<Essai> essais;
    int ecritures = 0;
};

bool chargerEssais(ListesEssai &l)
{
    return LireListe(l.essais, "SELECT id, nom FROM essais ORDER BY id", [](const Requete &r) {
        return Essai{r.entier(0), r.texte(1)};
    });
}

void ecrireEssais(ListesEssai &l)
{
    ++l.ecritures;
    const QStringList colonnes{"nom"};
    const auto valeurs = [](const Essai &e) { return QVariantList{e.Nom}; };
    EcrireListe<Essai>(l.essais, {"essais", colonnes, colonnes, valeurs, valeurs});
}

} // namespace

TEST_F(Listes, AKindRegisteredByItsFunctionsWorksOnTheListsGiven)
{
    ListesEssai listes;
    InscrireListe(RegistreListes(), kListeSourcesTitrage, listes, chargerEssais, ecrireEssais);
    InscrireListe(RegistreListes(), kListePodcasts, listes, chargerEssais);

    inserer({"a"});
    ASSERT_TRUE(ChargerListe(kListeSourcesTitrage));
    ASSERT_EQ(listes.essais.elements.size(), 1);
    listes.essais.elements.append(Essai{-1, "b"});
    ASSERT_TRUE(EnregistrerListe(kListeSourcesTitrage));
    EXPECT_EQ(listes.ecritures, 1);
    EXPECT_EQ(noms(), QString("ab"));
    EXPECT_GT(listes.essais.elements.at(1).Id, 0);

    // Without a write the kind loads and cannot be saved.
    EXPECT_TRUE(ChargerListe(kListePodcasts));
    EXPECT_FALSE(EnregistrerListe(kListePodcasts));
    EXPECT_EQ(listes.ecritures, 1);
}

// A save whose commit fails stores nothing and says so. The list is as it
// was before the save (the new item without an id, the removed one still to
// delete, the known ids) and has not moved, so items the caller holds stay
// valid; the next save does it all.
TEST_F(Listes, AFailedCommitStoresNothingAndTheNextSaveDoesItAll)
{
    RegistreListes().Inscrire(
        kListeServeurs, [this] { return charger(); },
        [this](const TOptionsEnregistrement &) {
            ecrire();
            return TSuiteEnregistrement();
        });
    inserer({"a", "b"});
    ASSERT_TRUE(ChargerListe(kListeServeurs));
    const QSet<qint64> connus = essais.idsConnus;

    essais.elements.removeFirst();
    essais.elements.append(Essai{-1, "c"});
    const Essai *tenu = essais.elements.constData();
    {
        test::CommitsEnEchec echec;
        EXPECT_FALSE(EnregistrerListe(kListeServeurs));
        EXPECT_EQ(echec.restants(), 0) << "the save tried to commit";
    }
    EXPECT_EQ(essais.elements.constData(), tenu);
    EXPECT_EQ(essais.elements.last().Id, -1);
    EXPECT_EQ(essais.idsConnus, connus);
    EXPECT_EQ(noms(), QString("ab"));

    ASSERT_TRUE(EnregistrerListe(kListeServeurs));
    EXPECT_EQ(noms(), QString("bc"));
    EXPECT_NE(essais.elements.last().Id, -1);
}
