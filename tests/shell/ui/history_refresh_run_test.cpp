// The history page of a started run with its window, read again just after
// a play is recorded: the refresh that follows the record runs within the
// same second as the play it must show.
#include "foundation/database.h"
#include "foundation/dates.h"
#include "history/history_grid.h"
#include "history/history_update.h"
#include "history/ui/history_page.h"
#include "shell/program_core.h"
#include "shell/ui/main_window.h"
#include "support/environment.h"
#include "support/started_run_window.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QStringList>
#include <QTableView>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

class RafraichissementHistorique : public test::FixtureExecutionFenetre
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
        Executer(QStringLiteral("INSERT INTO diffusion_playlist_artistes (id, artiste) VALUES (1, 'Ancien')"));
        Executer(
            QStringLiteral("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id) VALUES (1, 'Avant', 1)"));
        Executer(
            QStringLiteral("INSERT INTO diffusion_historique (id, date, titre_id, auditeurs) VALUES (1, ?, 1, -1)"),
            {maintenant - 600});
        TFicheOndivelkaster &fiche = execution.construireFenetre();
        page = fiche.findChild<TPageHistorique *>();
        ASSERT_NE(page, nullptr);
        // The record and the refresh 30 ms after it read the same clock;
        // held still, the refresh falls in the play's second, as it does in
        // almost every run.
        programme.Historique().Maintenant = [this] { return maintenant; };
        page->Maintenant = [this] { return maintenant; };
        fiche.show();
    }

    QString cellule(int ligne, int colonne) const
    {
        return page->Grille()->model()->index(ligne, colonne).data().toString();
    }

    qint64 maintenant = MaintenantUnixLocale();
    TPageHistorique *page = nullptr;
};

TEST_F(RafraichissementHistorique, ThePlayJustRecordedIsTheFirstRowOnceThePageIsReadAgain)
{
    programme.Lancer(maintenant);
    QAbstractItemModel *modele = page->Grille()->model();
    ASSERT_TRUE(test::Attendre([&] {
        QCoreApplication::processEvents();
        return modele->rowCount() == 1;
    }));

    // What follows the record: the row added, then the page read again.
    TMiseAJourHistorique &historique = programme.Historique();
    QStringList suite;
    QObject::connect(&historique, &TMiseAJourHistorique::DiffusionAjoutee, page,
                     [&] { suite << QStringLiteral("ajoutee"); });
    QObject::connect(&historique.HorlogeHistorique, &THorlogeHistorique::Actualiser, page, [&] {
        if (!suite.isEmpty())
            suite << QStringLiteral("actualisee");
    });
    // As the title cycle hands a new title on.
    historique.MettreAJourHistorique(QStringLiteral("Nouvel Artiste - Nouveau Titre"), false);
    ASSERT_TRUE(test::Attendre([&] {
        QCoreApplication::processEvents();
        return suite.size() >= 2;
    })) << suite.join(u' ').toStdString();

    EXPECT_EQ(ValeurUnique(QStringLiteral("SELECT date FROM diffusion_historique WHERE titre_id > 0 "
                                          "ORDER BY id DESC LIMIT 1"))
                  .toLongLong(),
              maintenant);
    ASSERT_EQ(modele->rowCount(), 2);
    EXPECT_EQ(cellule(0, 0), QStringLiteral("Nouvel Artiste"));
    EXPECT_EQ(cellule(0, 1), QStringLiteral("Nouveau Titre"));
    EXPECT_EQ(cellule(1, 1), QStringLiteral("Avant"));
}

} // namespace
