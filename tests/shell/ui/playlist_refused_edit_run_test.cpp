// The titles grid of a started run with its window, on a database that
// refuses writes: a value typed into a cell, or a check cell clicked, is
// told as not stored with the database's reason, and the cell shows the
// stored value again.
#include "foundation/database.h"
#include "foundation/texts.h"
#include "history/playlist_columns.h"
#include "history/ui/playlist_grid.h"
#include "history/ui/playlist_page.h"
#include "shell/program_core.h"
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

#include <functional>

using namespace ondi;
using namespace Qt::Literals::StringLiterals;

namespace {

// The run's connection refuses every write while the object lives, as a
// read-only database does.
class BaseEnLectureSeule final
{
public:
    BaseEnLectureSeule() { Executer(QStringLiteral("PRAGMA query_only = ON")); }
    ~BaseEnLectureSeule() { Executer(QStringLiteral("PRAGMA query_only = OFF")); }
    BaseEnLectureSeule(const BaseEnLectureSeule &) = delete;
    BaseEnLectureSeule &operator=(const BaseEnLectureSeule &) = delete;
};

class EditionRefusee : public test::FixtureExecutionFenetre
{
protected:
    void SetUp() override
    {
        RetablirTextesFrancais();
        ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
        Executer(QStringLiteral("INSERT INTO diffusion_playlist_artistes (id, artiste) VALUES (1, 'Les Uns')"));
        Executer(QStringLiteral("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id, auteur, traite) "
                                "VALUES (1, 'Alpha', 1, 'Auteur stocké', 0)"));
        fiche = &execution.construireFenetre();
        page = fiche->findChild<TPagePlaylist *>();
        ASSERT_NE(page, nullptr);
        programme.Lancer(MaintenantUnixLocale());
        fiche->show();
        fiche->ClasseurPrincipal()->setCurrentWidget(fiche->page(QStringLiteral("PageDiffusion")));
        fiche->findChild<QTabWidget *>(QStringLiteral("ClasseurDiffusion"))->setCurrentWidget(page);
        page->SuspendrePlaylist(TPagePlaylist::TSuspension::Suspendre);
        page->SuspendrePlaylist(TPagePlaylist::TSuspension::Reprendre);
        ASSERT_TRUE(test::AttendreLignesPlaylist(*page));
        QApplication::processEvents();
    }

    QModelIndex cellule(int champ) const
    {
        TModelePlaylist *modele = page->Grille()->Modele();
        return modele->index(modele->LigneDeId(kColonneId, 1), champ);
    }

    TFicheOndivelkaster *fiche = nullptr;
    TPagePlaylist *page = nullptr;
};

TEST_F(EditionRefusee, ACellTheDatabaseRefusesIsToldAndShowsTheStoredValue)
{
    const struct
    {
        const char *nom;
        int champ;
        const char *colonne; // in diffusion_playlist_titres
        std::function<void(TGrillePlaylist *, const QModelIndex &)> modifier;
    } cas[] = {
        {"a text typed, then Enter", kColonneAuteur, "auteur",
         [](TGrillePlaylist *grille, const QModelIndex &index) {
             grille->setFocus();
             grille->AllerA(index.row(), index.column());
             grille->scrollTo(index);
             grille->edit(index);
             auto *editeur = grille->viewport()->findChild<QLineEdit *>(QStringLiteral("EditeurPlaylist"));
             ASSERT_NE(editeur, nullptr);
             editeur->selectAll();
             QTest::keyClicks(editeur, QStringLiteral("Auteur perdu"));
             QTest::keyClick(editeur, Qt::Key_Return);
         }},
        {"a check cell clicked", kColonneTraite, "traite",
         [](TGrillePlaylist *grille, const QModelIndex &index) {
             grille->AllerA(index.row(), index.column());
             grille->scrollTo(index);
             QTest::mouseClick(grille->viewport(), Qt::LeftButton, {}, grille->visualRect(index).center());
         }},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        const QString requete =
            QStringLiteral("SELECT %1 FROM diffusion_playlist_titres WHERE id = 1").arg(QLatin1String(c.colonne));
        const QString stockee = ValeurUnique(requete).toString();
        const QModelIndex index = cellule(c.champ);
        ASSERT_TRUE(index.isValid());
        const QVariant affichee = index.data();
        test::DialoguesCaptures dialogues;

        {
            // The database is read-only until the change has been told.
            BaseEnLectureSeule lectureSeule;
            c.modifier(page->Grille(), index);
            ASSERT_TRUE(test::Attendre([&] {
                QApplication::processEvents();
                return !dialogues.boites.isEmpty();
            }));
        }

        ASSERT_EQ(dialogues.boites.size(), 1);
        EXPECT_EQ(dialogues.boites[0].boite.icone, QMessageBox::Critical);
        EXPECT_EQ(dialogues.boites[0].boite.texte,
                  QStringLiteral("La modification n'a pas pu être enregistrée dans la base de données :\n"
                                 "attempt to write a readonly database"));
        EXPECT_EQ(ValeurUnique(requete).toString(), stockee);
        EXPECT_EQ(cellule(c.champ).data(), affichee);
        EXPECT_EQ(cellule(c.champ).data(Qt::UserRole).toString(), stockee);
        for (const QWidget *editeur : page->Grille()->viewport()->findChildren<QWidget *>(u"EditeurPlaylist"_s))
            EXPECT_FALSE(editeur->isVisible()) << "the editor is closed";
    }
}

} // namespace
