// A title file handed over by a later start while the operator types in a
// title cell of the titles grid, on a started run with its window: the cell
// editor stays open on what the operator typed, nothing of it is stored
// until Return, Escape still cancels it, and the grid is read again on the
// handed-over title once the editor is closed.
#include "foundation/database.h"
#include "foundation/texts.h"
#include "history/playlist_columns.h"
#include "history/ui/playlist_grid.h"
#include "history/ui/playlist_page.h"
#include "shell/program_core.h"
#include "shell/start_request.h"
#include "shell/ui/main_window.h"
#include "support/dialog_capture.h"
#include "support/environment.h"
#include "support/playlist_reading.h"
#include "support/started_run_window.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

class RemiseEnEdition : public test::FixtureExecutionFenetre
{
protected:
    void SetUp() override
    {
        RetablirTextesFrancais();
        ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
        Executer(QStringLiteral("INSERT INTO diffusion_playlist_artistes (id, artiste) VALUES (1, 'Les Uns')"));
        for (int i = 1; i <= 5; ++i)
            Executer(QStringLiteral("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id) VALUES (?, ?, 1)"),
                     {i, QStringLiteral("Titre %1").arg(i, 2, 10, QLatin1Char('0'))});
        fiche = &execution.construireFenetre();
        page = fiche->findChild<TPagePlaylist *>();
        ASSERT_NE(page, nullptr);
        programme.Lancer(MaintenantUnixLocale());
        ASSERT_NO_FATAL_FAILURE(execution.montrerActive());
        fiche->ClasseurPrincipal()->setCurrentWidget(fiche->page(QStringLiteral("PageDiffusion")));
        fiche->findChild<QTabWidget *>(QStringLiteral("ClasseurDiffusion"))->setCurrentWidget(page);
        page->SuspendrePlaylist(TPagePlaylist::TSuspension::Suspendre);
        page->SuspendrePlaylist(TPagePlaylist::TSuspension::Reprendre);
        ASSERT_TRUE(test::AttendreLignesPlaylist(*page));
        QApplication::processEvents();
    }

    static QString titreStocke(int id)
    {
        return ValeurUnique(QStringLiteral("SELECT titre FROM diffusion_playlist_titres WHERE id = ?"), {id})
            .toString();
    }

    // A later start hands over a title file: the request the running
    // instance receives from it.
    QString remettreFichier(const QString &titre)
    {
        const QString chemin = domicile.racine() + QStringLiteral("/remis.odk");
        test::EcrireFichierTitre(chemin, titre, QStringLiteral("Artiste remis"));
        return fiche->TraiterRequete(chemin);
    }

    static qint64 idTitre(const QString &titre)
    {
        Requete requete(QStringLiteral("SELECT id FROM diffusion_playlist_titres WHERE titre = ?"));
        requete.lier(1, titre);
        return requete.suivante() ? requete.entier(0) : 0;
    }

    TFicheOndivelkaster *fiche = nullptr;
    TPagePlaylist *page = nullptr;
};

} // namespace

TEST_F(RemiseEnEdition, AHandedOverTitleWaitsForTheCellEditorToClose)
{
    const struct
    {
        const char *nom;
        Qt::Key fin;
        const char *stocke;
    } cas[] = {
        {"Return stores what was typed", Qt::Key_Return, "Titre 03 remix"},
        {"Escape cancels it", Qt::Key_Escape, "Titre 03"},
    };
    for (int k = 0; k < int(std::size(cas)); ++k) {
        const auto &c = cas[k];
        SCOPED_TRACE(c.nom);
        Executer(QStringLiteral("UPDATE diffusion_playlist_titres SET titre = 'Titre 03' WHERE id = 3"));
        page->SuspendrePlaylist(TPagePlaylist::TSuspension::Suspendre);
        page->SuspendrePlaylist(TPagePlaylist::TSuspension::Reprendre);
        ASSERT_TRUE(test::AttendreLignesPlaylist(*page));
        TGrillePlaylist *grille = page->Grille();
        const int ligne = grille->Modele()->LigneDeId(kColonneId, 3);
        ASSERT_GE(ligne, 0);
        test::DialoguesCaptures dialogues;
        grille->setFocus(Qt::TabFocusReason);
        grille->AllerA(ligne, kColonneTitre);

        // The operator opens the title cell and types after its text.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        auto *editeur = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editeur, nullptr) << "no cell editor";
        ASSERT_EQ(editeur->objectName(), QStringLiteral("EditeurPlaylist"));
        QTest::keyClick(editeur, Qt::Key_End);
        QTest::keyClicks(editeur, QStringLiteral(" rem"));

        const QString remis = QStringLiteral("Titre remis %1").arg(k);
        EXPECT_EQ(remettreFichier(remis), QLatin1String(kReponseFait));
        const qint64 idRemis = idTitre(remis);
        ASSERT_GT(idRemis, 0) << "the handed-over title was not stored";
        QApplication::processEvents();

        // The editor is still the operator's, on what was typed.
        EXPECT_EQ(QApplication::focusWidget(), editeur);
        EXPECT_EQ(editeur->text(), QStringLiteral("Titre 03 rem"));
        EXPECT_EQ(titreStocke(3), QStringLiteral("Titre 03")) << "the half-typed text was stored";
        EXPECT_FALSE(page->LectureEnCours());

        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ix"));
        QTest::keyClick(QApplication::focusWidget(), c.fin);
        QApplication::processEvents();
        EXPECT_EQ(titreStocke(3), QLatin1String(c.stocke));

        // Then the grid is read again, on the handed-over title.
        ASSERT_TRUE(test::AttendreLignesPlaylist(*page));
        QApplication::processEvents();
        const int ligneRemise = grille->Modele()->LigneDeId(kColonneId, idRemis);
        ASSERT_GE(ligneRemise, 0) << "the grid was not read again";
        EXPECT_EQ(grille->currentIndex().row(), ligneRemise);
        EXPECT_EQ(grille->Modele()->Valeur(grille->Modele()->LigneDeId(kColonneId, 3), kColonneTitre),
                  QLatin1String(c.stocke));
        EXPECT_EQ(titreStocke(3), QLatin1String(c.stocke));
        EXPECT_TRUE(dialogues.boites.isEmpty());
    }
}
