// The titles grid of a whole run with its window, on a private home of
// 50,000 titles, read by a screen reader over Qt's accessibility bridge: a
// client reads 1,000 rows of every column through the table interface, and
// the stop that follows, or a new query of the grid, ends at once; the cells
// read the grid's texts before and after the new query.
#include "foundation/database.h"
#include "foundation/texts.h"
#include "history/playlist_columns.h"
#include "history/ui/playlist_grid.h"
#include "history/ui/playlist_page.h"
#include "support/environment.h"
#include "support/large_database.h"
#include "support/playlist_reading.h"
#include "support/session_bus.h"
#include "support/started_run_window.h"
#include "support/watchdog.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>

using namespace ondi;

// The bridge comes on only on a display, with the session's accessibility
// bus there before the application starts: the suite starts its own bus,
// and runs on the offscreen platform (every test skipped) without them.
QApplication *ondiCreerApplicationTest(int &argc, char **argv)
{
    static std::unique_ptr<test::BusSession> bus;
    const QString affichage = test::VariableKit("TEST_X_DISPLAY");
    if (!affichage.isEmpty()) {
        bus = std::make_unique<test::BusSession>();
        if (bus->busAccessibilite()) {
            setenv("DISPLAY", affichage.toLocal8Bit().constData(), 1);
            setenv("QT_QPA_PLATFORM", "xcb", 1);
            setenv("DBUS_SESSION_BUS_ADDRESS", bus->adresse().toLocal8Bit().constData(), 1);
            setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
        }
    }
    auto *application = new QApplication(argc, argv);
    // The bridge joins the accessibility bus a moment after the start.
    if (bus && bus->busAccessibilite())
        test::Attendre(
            [] {
                QCoreApplication::processEvents();
                return QAccessible::isActive();
            },
            10000);
    return application;
}

namespace {

constexpr int kTitres = 50'000;
constexpr int kLignesLues = 1'000;
// Not a speed target (bench/playlist_accessibility_bench.cpp has the
// figures): only what tells a stop or a query that ends from one that hangs
// on the cells read.
constexpr std::chrono::seconds kGarde(30);

class LecteurEcranPlaylist : public test::FixtureExecutionFenetre
{
protected:
    void SetUp() override
    {
        if (!QAccessible::isActive())
            GTEST_SKIP() << "no accessibility bridge: run through the test kit (TEST_X_DISPLAY, dbus-daemon, "
                            "at-spi2-core)";
        ASSERT_NO_FATAL_FAILURE(test::ExecutionProgramme::preparerBase([] {
            test::TGrandeBase grande;
            grande.Artistes = 8'000;
            grande.Titres = kTitres;
            grande.Diffusions = 0;
            test::RemplirGrandeBase(grande);
        }));
        ASSERT_NO_FATAL_FAILURE(execution.demarrerAvecFenetre());
        execution.fiche()->show();
        playlist = execution.fiche()->findChild<TPagePlaylist *>();
        ASSERT_NE(playlist, nullptr);
        ASSERT_EQ(modele()->rowCount(), kTitres);
        QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(playlist->Grille());
        ASSERT_NE(interface, nullptr);
        table = interface->tableInterface();
        ASSERT_NE(table, nullptr);
    }

    TModelePlaylist *modele() const { return playlist->Grille()->Modele(); }

    // The rows from premiere on, every column, cell by cell as a screen
    // reader walks the table: each cell in its place, reading what the
    // grid shows (a check column its yes or no).
    void lire(int premiere, int nombre)
    {
        int fausses = 0;
        for (int ligne = premiere; ligne < premiere + nombre; ++ligne) {
            for (int champ = 0; champ < kNombreColonnesPlaylist; ++champ) {
                QAccessibleInterface *cellule = table->cellAt(ligne, champ);
                ASSERT_NE(cellule, nullptr) << ligne << ", " << champ;
                QAccessibleTableCellInterface *place = cellule->tableCellInterface();
                ASSERT_NE(place, nullptr);
                const QString attendu = modele()->index(ligne, champ).data(Qt::AccessibleTextRole).toString();
                if (place->rowIndex() != ligne || place->columnIndex() != champ
                    || cellule->text(QAccessible::Name) != attendu) {
                    if (fausses++ == 0)
                        ADD_FAILURE() << "cell " << ligne << ", " << champ << " reads \""
                                      << cellule->text(QAccessible::Name).toStdString() << "\" at " << place->rowIndex()
                                      << ", " << place->columnIndex() << " instead of \"" << attendu.toStdString()
                                      << "\"";
                }
            }
        }
        EXPECT_EQ(fausses, 0) << "cells read wrong";
    }

    // The text a screen reader reads in a title's cell.
    QString texteTitre(qint64 titreId, int champ) const
    {
        const int ligne = modele()->LigneDeId(kColonneId, titreId);
        if (ligne < 0)
            return QStringLiteral("<no row>");
        QAccessibleInterface *cellule = table->cellAt(ligne, champ);
        return cellule ? cellule->text(QAccessible::Name) : QStringLiteral("<no cell>");
    }

    void arreter()
    {
        test::ChienDeGarde garde(kGarde);
        execution.fermer();
    }

    TPagePlaylist *playlist = nullptr;
    QAccessibleTableInterface *table = nullptr;
};

TEST_F(LecteurEcranPlaylist, TheStopAfterReadingEndsAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(lire(0, kLignesLues));
    // Titles keep their text and cells their place however far down the
    // reader goes.
    ASSERT_NO_FATAL_FAILURE(lire(kTitres - 10, 10));
    EXPECT_EQ(texteTitre(4'321, kColonneTitre), QStringLiteral("Titre 4321"));
    EXPECT_EQ(texteTitre(4'321, kColonneArtiste), QStringLiteral("Artiste 4322"));
    EXPECT_EQ(texteTitre(4'321, kColonneTraite), Texte(761));

    arreter();
    EXPECT_TRUE(programme.Arrete());
}

TEST_F(LecteurEcranPlaylist, ANewQueryAfterReadingEndsAtOnceAndReadsTheNewRows)
{
    ASSERT_NO_FATAL_FAILURE(lire(0, kLignesLues));
    Executer(QStringLiteral("UPDATE diffusion_playlist_titres SET titre = 'Nouveau titre', traite = 1 WHERE id = 17"));
    Executer(QStringLiteral("DELETE FROM diffusion_playlist_titres WHERE id = 18"));

    {
        // The page's own reload, as after a batch on the titles.
        test::ChienDeGarde garde(kGarde);
        playlist->SuspendrePlaylist(TPagePlaylist::TSuspension::Suspendre);
        playlist->SuspendrePlaylist(TPagePlaylist::TSuspension::Reprendre);
        // The rows come from the reading worker and are swapped in here.
        ASSERT_TRUE(test::AttendreLignesPlaylist(*playlist));
    }
    ASSERT_EQ(modele()->rowCount(), kTitres - 1);
    EXPECT_EQ(texteTitre(17, kColonneTitre), QStringLiteral("Nouveau titre"));
    EXPECT_EQ(texteTitre(17, kColonneTraite), Texte(760));
    EXPECT_EQ(modele()->LigneDeId(kColonneId, 18), -1);
    ASSERT_NO_FATAL_FAILURE(lire(0, kLignesLues));

    arreter();
    EXPECT_TRUE(programme.Arrete());
}

} // namespace
