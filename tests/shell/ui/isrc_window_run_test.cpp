// The ISRC window of a started run, opened from the titles page's button:
// whatever it closes with, its size, column widths and folder are in the
// database file as soon as the page has applied the result, committed with
// the titles it brought and before any whole save, so a crash that follows
// keeps them.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <sqlite3.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include "foundation/database.h"
#include "foundation/texts.h"
#include "history/playlist_columns.h"
#include "history/ui/isrc_window.h"
#include "history/ui/playlist_grid.h"
#include "history/ui/playlist_page.h"
#include "shell/data_folder.h"
#include "shell/program_core.h"
#include "shell/settings.h"
#include "shell/ui/side_windows.h"
#include "shell/ui/main_window.h"
#include "support/dialog_capture.h"
#include "support/environment.h"
#include "support/failing_commit.h"
#include "support/started_run_window.h"

using namespace ondi;

namespace {

// What another connection reads from the database file: only what was
// committed.
std::string ValeurCommise(const QString &requete, const QString &parametre)
{
    sqlite3 *autre = nullptr;
    // This value stays when the open, the query or the binding fails, or when no row matches, so a
    // missing key shows plainly in the failed comparison instead of passing for an empty setting.
    std::string valeur = "(absent)";
    if (sqlite3_open_v2(QFile::encodeName(CheminBDD()).constData(), &autre, SQLITE_OPEN_READONLY, nullptr)
        == SQLITE_OK) {
        // The program's own connection may hold a lock on the file: wait up to five seconds for it
        // rather than fail at once.
        sqlite3_busy_timeout(autre, 5000);
        sqlite3_stmt *instruction = nullptr;
        // Both byte arrays need a name, because the pointers given to SQLite below must stay valid
        // during the calls.
        const QByteArray texte = requete.toUtf8();
        const QByteArray cle = parametre.toUtf8();
        if (sqlite3_prepare_v2(autre, texte.constData(), -1, &instruction, nullptr) == SQLITE_OK
            && sqlite3_bind_text(instruction, 1, cle.constData(), -1, SQLITE_TRANSIENT) == SQLITE_OK
            && sqlite3_step(instruction) == SQLITE_ROW)
            valeur = reinterpret_cast<const char *>(sqlite3_column_text(instruction, 0));
        // The statement goes before its connection. Finalizing a null statement does nothing, so a
        // failed prepare needs no case of its own.
        sqlite3_finalize(instruction);
    }
    // Outside the condition, since a failed open can still leave a handle to release.
    sqlite3_close_v2(autre);
    return valeur;
}

std::string CleCommise(const char *cle)
{
    return ValeurCommise(QStringLiteral("SELECT Valeur FROM configuration WHERE Cle = ?"), QString::fromUtf8(cle));
}

// A started run whose database holds one title, "Alpha" by "Les Uns", with id 1. The analysis
// window is created once per test and only closed between uses, so what it read the first time can
// serve again.
class FicheISRCExecution : public test::FixtureExecutionFenetre
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
        Executer(QStringLiteral("INSERT INTO diffusion_playlist_artistes (id, artiste) VALUES (1, 'Les Uns')"));
        Executer(QStringLiteral("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id, duree) "
                                "VALUES (1, 'Alpha', 1, 185)"));
        // Built after the inserts, so the titles page has title 1 to show.
        fiche = &execution.construireFenetre();
        isrc = shell::CreerFicheISRC(programme);
        // No CD drive and no sound output on the test machine.
        isrc->lecteursCD = [] { return QStringList(); };
        isrc->listerSorties = [] { return QList<TPeripheriqueSortie>(); };
        page = fiche->findChild<TPagePlaylist *>();
        ASSERT_NE(page, nullptr);
        fiche->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The window was created on the run's program, so it is destroyed before the run closes.
        isrc.reset();
        execution.fermer();
    }

    // From the titles page's button: the folder analysed, the row of that
    // title chosen, the button pressed; avantClic runs just before.
    void Utiliser(const QString &dossier, const char *bouton, const QString &titre,
                  const std::function<void()> &avantClic = {})
    {
        // Title 1 is made the current row because "ISRC_Copier" writes onto the page's selection.
        // It is looked up by id, so the grid's sort order does not matter.
        page->Grille()->AllerA(page->Grille()->Modele()->LigneDeId(kColonneId, 1), kColonneTitre);
        // Queued before the click at the end, which returns only once the window has closed: this
        // code runs from the window's own event loop. That is also why capturing the arguments by
        // reference holds.
        QTimer::singleShot(0, isrc.get(), [&] {
            // On a second use the rows of the first are still there, and the folder is not read
            // again.
            if (isrc->Grille()->rowCount() == 0) {
                isrc->findChild<QComboBox *>(QStringLiteral("ISRC_Lecteurs"))->setEditText(dossier);
                isrc->ISRC_LecteursChange();
                test::Attendre([&] {
                    QApplication::processEvents();
                    return !isrc->AnalyseEnCours() && isrc->Grille()->rowCount() > 0;
                });
            }
            // The row is found by its title, so the test does not depend on the order in which the
            // files were read.
            for (int ligne = 0; ligne < isrc->Grille()->rowCount(); ++ligne)
                if (isrc->Lignes().at(ligne).Titre == titre)
                    isrc->Grille()->setCurrentCell(ligne, 0);
            // Called after the reading, so that what it sets up, such as failing commits, meets
            // only the effects of the button.
            if (avantClic)
                avantClic();
            isrc->findChild<QPushButton *>(QLatin1String(bouton))->click();
        });
        page->findChild<QPushButton *>(QStringLiteral("Playlist_CD"))->click();
    }

    TFicheOndivelkaster *fiche = nullptr;
    // Owned by the fixture, unlike the two plain pointers around it: the run builds the main
    // window, and the page is found among its children.
    std::unique_ptr<TFicheISRC> isrc;
    TPagePlaylist *page = nullptr;
};

TEST_F(FicheISRCExecution, EachUseStoresTheWindowsSettingsWithItsImportBeforeAnySave)
{
    // The cases run in turn on the same window and database, so their effects add up: cancelling
    // changes no title, copying renames title 1, adding brings the count to 2. Sizes differ from
    // case to case, so a value left by the previous one cannot pass.
    const struct
    {
        const char *bouton;
        int largeur;       // the window's
        int largeurTitres; // the grid's title column
        const char *titre; // title 1 afterwards
        int titres;        // how many titles afterwards
    } cas[] = {
        {"ISRC_Annuler", 610, 201, "Alpha", 1},
        {"ISRC_Copier", 620, 202, "Alpha bis", 1},
        {"ISRC_Ajouter", 630, 203, "Alpha bis", 2},
    };
    // Read before the first use and compared at the end: an unchanged moment shows that the
    // settings were stored by the import itself.
    const qint64 derniereSauvegarde = DerniereSauvegardeParametres();
    for (const auto &c : cas) {
        SCOPED_TRACE(c.bouton);
        QTemporaryDir dossier;
        ASSERT_TRUE(dossier.isValid());
        // The content is not sound. The artist and title come from the file name, "Les Uns - Alpha
        // bis" giving "Alpha bis" by "Les Uns".
        test::EcrireFichier(dossier.filePath(QStringLiteral("Les Uns - Alpha bis.wav")), "pas de son");
        test::EcrireFichier(dossier.filePath(QStringLiteral("Autres - Beta.wav")), "pas de son");
        page->Grille()->AllerA(page->Grille()->Modele()->LigneDeId(kColonneId, 1), kColonneTitre);

        // The operator picks the folder, resizes the window and a column,
        // chooses the first row and closes with the button.
        QTimer::singleShot(0, isrc.get(), [&] {
            isrc->findChild<QComboBox *>(QStringLiteral("ISRC_Lecteurs"))->setEditText(dossier.path());
            isrc->ISRC_LecteursChange();
            test::Attendre([&] {
                QApplication::processEvents();
                return !isrc->AnalyseEnCours() && isrc->Grille()->rowCount() == 2;
            });
            isrc->resize(c.largeur, 480);
            isrc->Grille()->setColumnWidth(2, c.largeurTitres);
            for (int ligne = 0; ligne < isrc->Grille()->rowCount(); ++ligne)
                if (isrc->Lignes().at(ligne).Titre == QLatin1String("Alpha bis"))
                    isrc->Grille()->setCurrentCell(ligne, 0);
            isrc->findChild<QPushButton *>(QLatin1String(c.bouton))->click();
        });
        page->findChild<QPushButton *>(QStringLiteral("Playlist_CD"))->click();

        EXPECT_EQ(CleCommise("Fiche ISRC - Dossier"), dossier.path().toStdString());
        EXPECT_EQ(CleCommise("Fiche ISRC - Width"), std::to_string(c.largeur));
        EXPECT_EQ(CleCommise("Fiche ISRC - Height"), "480");
        // The widths are stored in one value, separated by bars and counted from 0, so section 2
        // is the column resized above: in "40|90|201" it would be "201".
        EXPECT_EQ(QString::fromStdString(CleCommise("Fiche ISRC - Largeurs")).section(u'|', 2, 2).toStdString(),
                  std::to_string(c.largeurTitres));
        EXPECT_EQ(ValeurCommise(QStringLiteral("SELECT titre FROM diffusion_playlist_titres WHERE id = ?"),
                                QStringLiteral("1")),
                  c.titre);
        // The condition "id > 0" takes in every title while still using the single parameter that
        // ValeurCommise binds.
        EXPECT_EQ(ValeurCommise(QStringLiteral("SELECT count(*) FROM diffusion_playlist_titres WHERE id > ?"),
                                QStringLiteral("0")),
                  std::to_string(c.titres));
    }
    EXPECT_EQ(DerniereSauvegardeParametres(), derniereSauvegarde) << "no whole save stored them";
}

TEST_F(FicheISRCExecution, AnImportTheDatabaseRefusesIsToldAndCanBeMadeAgain)
{
    RetablirTextesFrancais();
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    test::EcrireFichier(dossier.filePath(QStringLiteral("Autres - Beta.wav")), "pas de son");
    test::DialoguesCaptures dialogues;
    const std::string titres = "SELECT count(*) FROM diffusion_playlist_titres WHERE id > ?";

    // Empty until the moment before the click, so neither the start nor the reading of the folder
    // uses up the failure.
    std::optional<test::CommitsEnEchec> echec;
    Utiliser(dossier.path(), "ISRC_Ajouter", QStringLiteral("Beta"), [&] { echec.emplace(); });
    // Also proves that the window opened and the queued code ran.
    ASSERT_TRUE(echec);
    EXPECT_EQ(echec->restants(), 0) << "the import tried to commit";
    // Commits work again from here, which the second attempt needs.
    echec.reset();
    // Still only "Alpha": nothing of the refused import reached the file.
    EXPECT_EQ(ValeurCommise(QString::fromStdString(titres), QStringLiteral("0")), "1");
    ASSERT_EQ(dialogues.boites.size(), 1);
    EXPECT_EQ(dialogues.boites[0].boite.icone, QMessageBox::Critical);
    EXPECT_EQ(dialogues.boites[0].boite.texte,
              QStringLiteral("Les données de l'analyse n'ont pas pu être enregistrées dans la base de données :\n"
                             "the transaction was not stored"));

    // The window kept its rows: the same button again brings them in.
    Utiliser(dossier.path(), "ISRC_Ajouter", QStringLiteral("Beta"));
    EXPECT_EQ(ValeurCommise(QString::fromStdString(titres), QStringLiteral("0")), "2");
    // Still the one box of the first attempt: the second succeeded without a message.
    EXPECT_EQ(dialogues.boites.size(), 1);
}

TEST_F(FicheISRCExecution, TheExistingTitleBoxShowsTitlesThatHoldPercentSigns)
{
    RetablirTextesFrancais();
    // The names hold "%d" and "%s", which would be taken for conversions if the finished text went
    // through a format again. They must come out unchanged.
    Executer(QStringLiteral("INSERT INTO diffusion_playlist_artistes (id, artiste) VALUES (2, 'So%dlo')"));
    Executer(QStringLiteral("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id) VALUES (2, '100%s', 2)"));
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    test::EcrireFichier(dossier.filePath(QStringLiteral("So%dlo - 100%s.wav")), "pas de son");
    test::DialoguesCaptures dialogues;

    // Copying onto title 1 would give it the artist and title that title 2 already has, so the box
    // appears and title 1 keeps its name, as checked last.
    Utiliser(dossier.path(), "ISRC_Copier", QStringLiteral("100%s"));
    ASSERT_EQ(dialogues.boites.size(), 1);
    EXPECT_EQ(dialogues.boites[0].boite.texte,
              QStringLiteral("Le titre \"100%s\" existe déjà pour l'artiste \"So%dlo\".\n\n"
                             "Ces informations ont été copiées dans le presse-papiers.\n\n"
                             "Veuillez éditer manuellement votre sélection."));
    EXPECT_EQ(
        ValeurCommise(QStringLiteral("SELECT titre FROM diffusion_playlist_titres WHERE id = ?"), QStringLiteral("1")),
        "Alpha");
}

} // namespace
