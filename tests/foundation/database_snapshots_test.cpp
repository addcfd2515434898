#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/database_backup.h"
#include "foundation/database_snapshots.h"
#include "foundation/files.h"

#include "support/database_fixture.h"
#include "foundation/texts.h"
#include "support/environment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <vector>

namespace ondi {
namespace {

const QDateTime kAutrefois(QDate(2026, 12, 14), QTime(10, 15, 0));

// Each fake snapshot holds its original number, so that where it went shows.
void creerInstantane(const QString &bdd, int n, const QDateTime &date)
{
    const QString chemin = NomInstantane(bdd, n);
    test::EcrireFichier(chemin, QByteArray::number(n));
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(date, QFileDevice::FileModificationTime));
}

// The original numbers found at 2 to 20 (-1 for a gap).
std::vector<int> contenus(const QString &bdd)
{
    std::vector<int> trouves;
    for (int n = 2; n <= 20; ++n) {
        if (QFileInfo::exists(NomInstantane(bdd, n)))
            trouves.push_back(test::LireFichier(NomInstantane(bdd, n)).toInt());
        else
            trouves.push_back(-1);
    }
    while (!trouves.empty() && trouves.back() == -1)
        trouves.pop_back();
    return trouves;
}

// A configuration value read from a copy on a connection of its own.
QByteArray valeurConfiguration(const QString &chemin, const char *cle)
{
    sqlite3 *handle = nullptr;
    QByteArray valeur;
    if (sqlite3_open_v2(chemin.toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *requete = nullptr;
        if (sqlite3_prepare_v2(handle, "SELECT Valeur FROM configuration WHERE Cle = ?", -1, &requete, nullptr)
            == SQLITE_OK) {
            sqlite3_bind_text(requete, 1, cle, -1, SQLITE_STATIC);
            if (sqlite3_step(requete) == SQLITE_ROW)
                valeur = reinterpret_cast<const char *>(sqlite3_column_text(requete, 0));
        }
        sqlite3_finalize(requete);
    }
    sqlite3_close(handle);
    return valeur;
}

TEST(NomInstantane, KeepsTheFolderAndTheExtension)
{
    EXPECT_EQ(NomInstantane(QStringLiteral("/d/Ondivelkaster.db"), 2), QStringLiteral("/d/Ondivelkaster (2).db"));
    EXPECT_EQ(NomInstantane(QStringLiteral("/d/a.b.sqlite"), 11), QStringLiteral("/d/a.b (11).sqlite"));
    EXPECT_EQ(NomInstantane(QStringLiteral("/d/base"), 3), QStringLiteral("/d/base (3)"));
}

// Renumbering keeps the order, closes the gaps and keeps the newest ten.
TEST(ActualiserInstantanes, RenumbersInOrderAndKeepsTheNewestTen)
{
    struct Cas
    {
        std::vector<int> existants;
        std::vector<int> attendus; // the original numbers at 2, 3, ...
    };
    const std::vector<Cas> cas = {
        {{}, {}},
        {{2, 5, 9}, {2, 5, 9}},
        {{3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, {5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        // Past 99, the search goes on only while files follow: 103 is not seen.
        {{99, 100, 101, 103}, {99, 100, 101}},
    };
    for (const Cas &c : cas) {
        QTemporaryDir dossier;
        const QString bdd = dossier.filePath(QStringLiteral("Ondivelkaster.db"));
        for (int n : c.existants)
            ASSERT_NO_FATAL_FAILURE(creerInstantane(bdd, n, kAutrefois));
        const TListeInstantanes liste = ActualiserInstantanes(bdd, false);
        EXPECT_EQ(contenus(bdd), c.attendus) << "from " << testing::PrintToString(c.existants);
        EXPECT_EQ(liste.Chemins.size(), qsizetype(c.attendus.size()));
    }
}

// The list texts print the French day names and dates.
class InstantanesSurBase : public test::FixtureBase
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        RetablirTextesFrancais();
    }
    void TearDown() override
    {
        QLocale::setDefault(m_locale);
        FixtureBase::TearDown();
    }

private:
    QLocale m_locale;
};

TEST_F(InstantanesSurBase, ListsNewestFirstWithTheFileTimes)
{
    const QString bdd = CheminBDD();
    ASSERT_NO_FATAL_FAILURE(creerInstantane(bdd, 2, kAutrefois.addDays(-1)));
    ASSERT_NO_FATAL_FAILURE(creerInstantane(bdd, 4, kAutrefois));
    const TListeInstantanes liste = ActualiserInstantanes(bdd, false);
    EXPECT_EQ(liste.Textes,
              QStringList({QStringLiteral("1. Lundi 14/12/2026 - 10:15:00"),
                           QStringLiteral("2. Dimanche 13/12/2026 - 10:15:00")}));
    EXPECT_EQ(liste.Chemins, QStringList({NomInstantane(bdd, 3), NomInstantane(bdd, 2)}));
}

// With ten snapshots and a changed database, the oldest goes and the copy is
// the newest, with the database's time; a second call without a change takes
// none.
TEST_F(InstantanesSurBase, ANewSnapshotReplacesTheOldestOnceOnly)
{
    const QString bdd = CheminBDD();
    for (int n = 2; n <= 11; ++n)
        ASSERT_NO_FATAL_FAILURE(creerInstantane(bdd, n, kAutrefois.addSecs(n)));
    EcrireConfiguration(QStringLiteral("marque"), QStringLiteral("avant"));

    TListeInstantanes liste = ActualiserInstantanes(bdd, true);
    ASSERT_EQ(liste.Chemins.size(), 10);
    EXPECT_EQ(contenus(bdd).front(), 3);
    EXPECT_EQ(test::LireFichier(NomInstantane(bdd, 10)).toInt(), 11);
    EXPECT_FALSE(QFileInfo::exists(NomInstantane(bdd, 12)));
    const QString nouveau = NomInstantane(bdd, 11);
    EXPECT_EQ(DateFichier(nouveau), DateFichier(bdd));
    EXPECT_TRUE(EstBaseDonneesProgramme(nouveau));
    EXPECT_EQ(valeurConfiguration(nouveau, "marque"), "avant");

    liste = ActualiserInstantanes(bdd, true);
    EXPECT_EQ(contenus(bdd).front(), 3) << "an unchanged database took a second snapshot";
    EXPECT_EQ(liste.Chemins.size(), 10);
}

} // namespace
} // namespace ondi
