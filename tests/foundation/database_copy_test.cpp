// The copy of the open database in steps: what is committed between two
// steps goes into the copy, a stopped copy leaves no file (and the file it
// would have replaced as it was), and a copy waiting behind another thread's
// long transaction still ends at its stop request.
#include "foundation/database.h"
#include "foundation/database_backup.h"
#include "foundation/database_copy_worker.h"
#include "support/database_fixture.h"
#include "support/environment.h"
#include "support/large_database.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace ondi {
namespace {

class CopieBase : public test::FixtureBase
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        // Several megabytes: the copy takes several steps.
        test::TGrandeBase grande;
        grande.Artistes = 200;
        grande.Titres = 5000;
        grande.Diffusions = 100000;
        test::RemplirGrandeBase(grande);
    }

    QString fichier(const QString &nom) const { return dossierBase().filePath(nom); }

    // Read from the copy on a connection of its own.
    static QString lire(const QString &chemin, const char *sql)
    {
        sqlite3 *handle = nullptr;
        QString valeur;
        if (sqlite3_open_v2(QFile::encodeName(chemin).constData(), &handle, SQLITE_OPEN_READONLY, nullptr)
            == SQLITE_OK) {
            sqlite3_stmt *requete = nullptr;
            if (sqlite3_prepare_v2(handle, sql, -1, &requete, nullptr) == SQLITE_OK
                && sqlite3_step(requete) == SQLITE_ROW)
                valeur = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(requete, 0)));
            sqlite3_finalize(requete);
        }
        sqlite3_close_v2(handle);
        return valeur;
    }
};

TEST_F(CopieBase, WhatIsCommittedBetweenStepsGoesIntoTheCopy)
{
    const QString copie = fichier(QStringLiteral("copie.db"));
    int demandes = 0;
    const bool reussie = CopierBaseDonneesOuverte(copie, [&] {
        if (++demandes == 2) {
            Transaction transaction;
            Executer(QStringLiteral("INSERT INTO diffusion_playlist_artistes (artiste) VALUES ('Pendant la copie')"));
            Executer(QStringLiteral("DELETE FROM diffusion_historique WHERE id <= 50000"));
            EXPECT_TRUE(transaction.valider());
        }
        return false;
    });
    ASSERT_TRUE(reussie);
    ASSERT_GE(demandes, 2) << "the copy was not made in steps";
    EXPECT_EQ(lire(copie, "PRAGMA integrity_check"), QStringLiteral("ok"));
    EXPECT_EQ(lire(copie, "SELECT COUNT(*) FROM diffusion_playlist_artistes WHERE artiste = 'Pendant la copie'"),
              QStringLiteral("1"));
    EXPECT_EQ(lire(copie, "SELECT COUNT(*) FROM diffusion_historique"), QStringLiteral("50000"));
    EXPECT_FALSE(QFileInfo::exists(copie + QStringLiteral(".copie")));
}

// Stopped before its first step or in the middle: nothing half-written is
// left, and the file it was to replace stays whole.
TEST_F(CopieBase, AStoppedCopyLeavesNoFileAndKeepsTheOneItWasToReplace)
{
    for (const int arretALaDemande : {1, 3}) {
        const QString copie = fichier(QStringLiteral("copie %1.db").arg(arretALaDemande));
        test::EcrireFichier(copie, "ancienne");
        int demandes = 0;
        EXPECT_FALSE(CopierBaseDonneesOuverte(copie, [&] { return ++demandes >= arretALaDemande; })) << arretALaDemande;
        EXPECT_EQ(test::LireFichier(copie), QByteArray("ancienne")) << arretALaDemande;
        EXPECT_FALSE(QFileInfo::exists(copie + QStringLiteral(".copie"))) << arretALaDemande;
    }
}

// Another thread holds a long transaction: the worker waits for the
// connection, and its stop ends it there (it is released by the stop, not
// abandoned), with no file left.
TEST_F(CopieBase, AWorkerWaitingBehindALongTransactionEndsAtItsStop)
{
    std::atomic<bool> tenue{false};
    std::atomic<bool> liberer{false};
    std::thread transactionLongue([&] {
        Transaction transaction;
        Executer(QStringLiteral("INSERT INTO diffusion_playlist_artistes (artiste) VALUES ('Longue')"));
        tenue = true;
        while (!liberer)
            std::this_thread::yield();
        EXPECT_TRUE(transaction.valider());
    });
    ASSERT_TRUE(test::Attendre([&] { return tenue.load(); }));

    const QString copie = fichier(QStringLiteral("arretee.db"));
    EmplacementThread<TThreadCopieBase> slot;
    QPointer<TThreadCopieBase> travail = DemarrerThread(slot, copie, true);
    ASSERT_FALSE(travail.isNull());
    EXPECT_TRUE(slot.Occupe());
    ArreterThread(slot, true);
    EXPECT_TRUE(travail.isNull()) << "the copy did not end at its stop";
    EXPECT_FALSE(QFileInfo::exists(copie));
    EXPECT_FALSE(QFileInfo::exists(copie + QStringLiteral(".copie")));

    liberer = true;
    transactionLongue.join();

    // The same copy, unhindered, ends with the whole database.
    travail = DemarrerThread(slot, copie, true);
    ASSERT_TRUE(test::Attendre([&] { return !slot.Occupe(); }));
    EXPECT_TRUE(travail->Reussie());
    EXPECT_EQ(lire(copie, "SELECT COUNT(*) FROM diffusion_playlist_artistes WHERE artiste = 'Longue'"),
              QStringLiteral("1"));
}

} // namespace
} // namespace ondi
