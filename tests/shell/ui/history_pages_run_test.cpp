// The broadcast pages as the main window builds them for a started run on a
// private home: the history search on a page nobody has clicked yet and
// typed across the page's readings, the export file chosen through "...",
// the CD button while a batch runs, the artist report's period chosen by a
// click on its captions or pickers, the titles search box's width, and the
// titles grid's new queries read by their worker, with the titles they keep
// chosen, the keyboard kept through them and the header's presses that are
// no clicks.
#include "foundation/database.h"
#include "foundation/texts.h"
#include "foundation/worker_registry.h"
#include "history/history_recording.h"
#include "history/history_update.h"
#include "history/playlist_columns.h"
#include "history/playlist_maintenance.h"
#include "history/playlist_reading.h"
#include "history/ui/artist_report_tab.h"
#include "history/ui/history_page.h"
#include "history/ui/import_export_page.h"
#include "history/ui/playlist_grid.h"
#include "history/ui/playlist_page.h"
#include "shell/data_folder.h"
#include "shell/program_core.h"
#include "shell/start_request.h"
#include "shell/ui/main_window.h"
#include "support/dialog_capture.h"
#include "support/environment.h"
#include "support/period_targets.h"
#include "support/playlist_reading.h"
#include "support/started_run_window.h"

#include <sqlite3.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace ondi;

namespace {

// Answers the modal windows the program opens: a file dialog goes once to
// the test's function (and is cancelled when it stays open after that), a
// message box is accepted (Yes, else OK).
class RepondeurModal final
{
public:
    std::function<void(QFileDialog &)> Fichier;

    RepondeurModal()
    {
        m_minuterie.setInterval(10);
        QObject::connect(&m_minuterie, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            if (auto *dialogue = qobject_cast<QFileDialog *>(modal)) {
                if (Fichier && dialogue != m_dialogueServi) {
                    m_dialogueServi = dialogue;
                    Fichier(*dialogue);
                } else {
                    dialogue->reject();
                }
            } else if (auto *boite = qobject_cast<QMessageBox *>(modal)) {
                QAbstractButton *bouton = boite->button(QMessageBox::Yes);
                if (!bouton)
                    bouton = boite->button(QMessageBox::Ok);
                if (bouton)
                    bouton->click();
            }
        });
        m_minuterie.start();
    }

private:
    QTimer m_minuterie;
    QPointer<QFileDialog> m_dialogueServi;
};

class PagesDiffusion : public test::FixtureExecutionFenetre
{
protected:
    void SetUp() override
    {
        RetablirTextesFrancais();
        ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
        Executer(QStringLiteral("INSERT INTO diffusion_playlist_artistes (id, artiste) VALUES (7, 'Alpha'), "
                                "(8, 'Beta')"));
        Executer(QStringLiteral("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id) VALUES "
                                "(70, 'Premier', 7), (71, 'Second', 7), (80, 'Rhapsodie', 8)"));
        // Within the last hour, the oldest first: the page shows Second,
        // Premier, Rhapsodie.
        const qint64 maintenant = MaintenantUnixLocale();
        Executer(QStringLiteral("INSERT INTO diffusion_historique (id, date, titre_id, auditeurs) VALUES "
                                "(1, ?, 80, 0), (2, ?, 70, 0), (3, ?, 71, 0), (4, ?, -1, 0)"),
                 {maintenant - 3000, maintenant - 2000, maintenant - 1000, maintenant - 500});
        fiche = &execution.construireFenetre();
        fiche->show();
        historique = fiche->findChild<TPageHistorique *>();
        playlist = fiche->findChild<TPagePlaylist *>();
        importExport = fiche->findChild<TPageImportExport *>();
        rapportArtiste = fiche->findChild<TOngletRapportArtiste *>();
        ASSERT_NE(historique, nullptr);
        ASSERT_NE(playlist, nullptr);
        ASSERT_NE(importExport, nullptr);
        ASSERT_NE(rapportArtiste, nullptr);
        // The titles written above join the grid.
        playlist->SuspendrePlaylist(TPagePlaylist::TSuspension::Suspendre);
        playlist->SuspendrePlaylist(TPagePlaylist::TSuspension::Reprendre);
        ASSERT_TRUE(test::AttendreLignesPlaylist(*playlist));
    }

    // Shows a page of the broadcast pages, as a click on its tab does.
    void afficher(QWidget *page)
    {
        fiche->ClasseurPrincipal()->setCurrentWidget(fiche->page(QStringLiteral("PageDiffusion")));
        fiche->findChild<QTabWidget *>(QStringLiteral("ClasseurDiffusion"))->setCurrentWidget(page);
    }

    // Until the history page shows n plays (its readings follow the clock).
    bool attendreLignesHistorique(int n) const
    {
        return test::Attendre(
            [&] {
                QCoreApplication::processEvents();
                return historique->Grille()->model()->rowCount() == n;
            },
            5000);
    }

    template<typename T> T *controle(const char *nom) const
    {
        T *c = fiche->findChild<T *>(QString::fromLatin1(nom));
        EXPECT_NE(c, nullptr) << nom;
        return c;
    }

    // Starts a batch with lancer and waits for its end.
    void attendreFin(const std::function<void()> &lancer)
    {
        QSignalSpy fin(&programme.Historique().Maintenance, &TMaintenancePlaylist::Termine);
        lancer();
        ASSERT_TRUE(fin.wait(15000));
        EXPECT_FALSE(fin.at(0).at(2).toBool()) << "no error";
    }

    TFicheOndivelkaster *fiche = nullptr;
    TPageHistorique *historique = nullptr;
    TPagePlaylist *playlist = nullptr;
    TPageImportExport *importExport = nullptr;
    TOngletRapportArtiste *rapportArtiste = nullptr;
    RepondeurModal repondeur;
};

// The search typed across the page's readings (the minute refresh, a play
// recorded): the field keeps the keyboard and what is typed, and no key
// reaches "Vider l'historique".
TEST_F(PagesDiffusion, TheHistorySearchTypedAcrossAReadingKeepsEveryPlay)
{
    test::DialoguesCaptures dialogues;
    const auto plays = [] {
        return ValeurUnique(QStringLiteral("SELECT COUNT(*) FROM diffusion_historique WHERE titre_id > 0")).toInt();
    };
    programme.Lancer(MaintenantUnixLocale());
    ASSERT_TRUE(attendreLignesHistorique(3));
    afficher(historique);
    execution.montrerActive();
    auto *recherche = controle<QLineEdit>("Playlist_Historique_Rechercher_Edit");
    ASSERT_NE(recherche, nullptr);
    QTest::mouseClick(recherche, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), recherche);
    QTest::keyClicks(recherche, QStringLiteral("Titre"));

    historique->AfficherHistorique();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" no"));
    EXPECT_EQ(QApplication::focusWidget(), recherche);

    programme.Historique().MettreAJourHistorique(QStringLiteral("Gamma - Nouveau"), false);
    ASSERT_TRUE(attendreLignesHistorique(4));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" no"));
    EXPECT_EQ(QApplication::focusWidget(), recherche);
    EXPECT_EQ(recherche->text(), QStringLiteral("Titre no no"));
    EXPECT_EQ(dialogues.Textes(), QStringList());
    EXPECT_EQ(plays(), 4);
}

// Typed into the page as the run filled it, before any click on the grid:
// Enter finds the word from the newest play on, and F3 goes on from the hit,
// wrapping past the oldest play.
TEST_F(PagesDiffusion, TheHistorySearchNeedsNoSelectionFirst)
{
    programme.Lancer(MaintenantUnixLocale());
    QTableView *grille = historique->Grille();
    ASSERT_TRUE(attendreLignesHistorique(3));
    afficher(historique);
    ASSERT_TRUE(grille->selectionModel()->selection().isEmpty());
    ASSERT_FALSE(grille->currentIndex().isValid());

    auto *recherche = controle<QLineEdit>("Playlist_Historique_Rechercher_Edit");
    ASSERT_NE(recherche, nullptr);
    recherche->setFocus();
    QTest::keyClicks(recherche, QStringLiteral("rhaps"));
    QTest::keyClick(recherche, Qt::Key_Return);
    EXPECT_EQ(grille->currentIndex().row(), 2);
    EXPECT_EQ(grille->currentIndex().column(), 1);

    recherche->selectAll();
    QTest::keyClicks(recherche, QStringLiteral("alpha"));
    QTest::keyClick(recherche, Qt::Key_F3);
    EXPECT_EQ(grille->currentIndex().row(), 0);
    EXPECT_EQ(grille->currentIndex().column(), 0);

    // The button does the same from the hit: the next Alpha is one row down.
    controle<QPushButton>("Playlist_Historique_Rechercher")->click();
    EXPECT_EQ(grille->currentIndex().row(), 1);
    EXPECT_EQ(grille->currentIndex().column(), 0);
}

// "..." takes the name of a file that does not exist yet, the export writes
// it; "..." cancelled empties the field.
TEST_F(PagesDiffusion, TheExportFileIsANewNameChosenThroughTheDialog)
{
    afficher(importExport);
    const QString cible = domicile.racine() + QStringLiteral("/exports/titres.db");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(cible).path()));
    ASSERT_FALSE(QFileInfo::exists(cible));
    QString titre;
    QStringList filtres;
    repondeur.Fichier = [&](QFileDialog &dialogue) {
        titre = dialogue.windowTitle();
        filtres = dialogue.nameFilters();
        dialogue.selectFile(cible);
        // As its button does, once this timer's turn is over: a dialog that
        // refuses the name answers with a box of its own.
        QMetaObject::invokeMethod(&dialogue, &QDialog::accept, Qt::QueuedConnection);
    };
    auto *fichier = controle<QLineEdit>("PlaylistIEFichier");
    controle<QPushButton>("PlaylistIEFichier_Choisir")->click();
    EXPECT_EQ(titre, Texte(776));
    EXPECT_EQ(filtres, (QStringList{Texte(421) + QStringLiteral(" (*.db)"), Texte(777) + QStringLiteral(" (*)")}));
    ASSERT_EQ(QFileInfo(fichier->text()).absoluteFilePath(), cible);

    auto *exporter = controle<QPushButton>("PlaylistIE_Exporter");
    ASSERT_TRUE(exporter->isEnabled());
    attendreFin([exporter] { exporter->click(); });
    ASSERT_TRUE(QFileInfo::exists(cible));
    sqlite3 *base = detail::OuvrirConnexion(cible, false);
    ASSERT_NE(base, nullptr);
    {
        Requete titres(base, QStringLiteral("SELECT COUNT(*) FROM diffusion_playlist_titres"));
        ASSERT_TRUE(titres.suivante());
        EXPECT_EQ(titres.entier(0), 3);
    }
    detail::FermerConnexion(base);

    repondeur.Fichier = [](QFileDialog &dialogue) { dialogue.reject(); };
    controle<QPushButton>("PlaylistIEFichier_Choisir")->click();
    EXPECT_TRUE(fichier->text().isEmpty());
}

// The CD button gives way while the titles page's bar or the import's bar
// shows, and comes back once the batch has ended.
TEST_F(PagesDiffusion, TheCDButtonHidesWhileABatchShowsItsProgress)
{
    afficher(playlist);
    auto *cd = controle<QPushButton>("Playlist_CD");
    ASSERT_NE(cd, nullptr);
    ASSERT_FALSE(cd->isHidden());
    // Read after the pages' own handlers, which were connected first.
    QList<bool> cachePendant;
    QList<bool> cacheApres;
    // The grid's popup, opened on its first row: whether it offers the
    // analysis.
    auto *grille = playlist->findChild<TGrillePlaylist *>();
    ASSERT_NE(grille, nullptr);
    const auto analyseOfferte = [grille] {
        bool offerte = true;
        QTimer::singleShot(0, grille, [&offerte] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            auto *action = menu->findChild<QAction *>(QStringLiteral("MenuPlaylist_Item7"));
            offerte = action && action->isEnabled();
            menu->close();
        });
        grille->selectRow(0);
        const QModelIndex cellule = grille->model()->index(0, 2);
        emit grille->customContextMenuRequested(grille->visualRect(cellule).center());
        return offerte;
    };
    ASSERT_TRUE(analyseOfferte());
    QList<bool> offertePendant;
    bool popupOuvert = false;
    TMaintenancePlaylist &maintenance = programme.Historique().Maintenance;
    QObject::connect(&maintenance, &TMaintenancePlaylist::Progression, cd, [&](int, int, int total, const QString &) {
        if (total > 0) {
            cachePendant << cd->isHidden();
            // Once: the popup's own loop lets the next steps come in.
            if (!popupOuvert) {
                popupOuvert = true;
                offertePendant << analyseOfferte();
            }
        }
    });
    QObject::connect(&maintenance, &TMaintenancePlaylist::Termine, cd,
                     [&](int, qint64, bool) { cacheApres << cd->isHidden(); });

    // "Estimer la durée" of the three titles, as the grid's batch item starts
    // it.
    attendreFin([this] { playlist->LancerMaintenancePlaylist(kMaintenanceDurees, {70, 71, 80}, 0, 0, 0); });
    ASSERT_FALSE(cachePendant.isEmpty());
    EXPECT_EQ(cachePendant, QList<bool>(cachePendant.size(), true));
    EXPECT_EQ(cacheApres, QList<bool>{false});
    EXPECT_EQ(offertePendant, QList<bool>{false}) << "the popup offered the analysis during the batch";
    EXPECT_TRUE(analyseOfferte());

    // An export, then its file imported back through the page.
    const QString fichier = domicile.racine() + QStringLiteral("/titres.db");
    controle<QLineEdit>("PlaylistIEFichier")->setText(fichier);
    attendreFin([this] { importExport->PlaylistIE_ExporterClick(false); });
    ASSERT_TRUE(QFileInfo::exists(fichier));
    cachePendant.clear();
    cacheApres.clear();
    attendreFin([this] { importExport->PlaylistIE_ExporterClick(true); });
    ASSERT_FALSE(cachePendant.isEmpty());
    EXPECT_EQ(cachePendant, QList<bool>(cachePendant.size(), true));
    EXPECT_EQ(cacheApres, QList<bool>{false});
    EXPECT_FALSE(cd->isHidden());
}

// The end of a batch reads the titles again only when it changed some: an
// export leaves the rows as they were (unless a title was recorded while the
// grid was suspended); a merge swaps in the rows its worker read, in the
// grid's own order, and selects the title it names.
TEST_F(PagesDiffusion, AfterABatchTheGridIsReadAgainOnlyWhenTitlesChanged)
{
    afficher(playlist);
    TMaintenancePlaylist &maintenance = programme.Historique().Maintenance;
    TModelePlaylist *modele = playlist->Grille()->Modele();
    ASSERT_EQ(modele->rowCount(), 3);
    QSignalSpy remises(modele, &QAbstractItemModel::modelReset);
    TRequeteMaintenance exportation;
    exportation.Operation = kMaintenanceExport;
    exportation.Options = kOptionTitresComplet;
    exportation.Fichier = domicile.racine() + QStringLiteral("/export.db");
    attendreFin([&] { maintenance.LancerMaintenancePlaylist(exportation); });
    EXPECT_EQ(remises.count(), 0) << "an export read the titles again";
    EXPECT_EQ(modele->rowCount(), 3);
    EXPECT_FALSE(playlist->Suspendue());

    Executer(QStringLiteral("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id) VALUES (72, 'Ballade', 7)"));
    const auto enregistrement = QObject::connect(&maintenance, &TMaintenancePlaylist::Demarre, playlist, [&] {
        TNouveauTitre titre;
        titre.Id = 72;
        titre.ArtisteId = 7;
        titre.Titre = QStringLiteral("Ballade");
        titre.Artiste = QStringLiteral("Alpha");
        emit programme.Historique().TitreAjoute(titre);
    });
    // Read by the worker: until its rows are in, the grid holds its rows
    // as they were and stays suspended. Seen just after the page took the
    // end of the batch, before any later event could bring the rows.
    struct
    {
        bool lecture = false;
        bool suspendue = false;
        qsizetype remises = -1;
        int lignes = -1;
    } aLaFin;
    const auto fin = QObject::connect(&maintenance, &TMaintenancePlaylist::Termine, playlist, [&] {
        aLaFin = {playlist->LectureEnCours(), playlist->Suspendue(), remises.count(), modele->rowCount()};
    });
    attendreFin([&] { maintenance.LancerMaintenancePlaylist(exportation); });
    QObject::disconnect(enregistrement);
    QObject::disconnect(fin);
    EXPECT_TRUE(aLaFin.lecture);
    EXPECT_TRUE(aLaFin.suspendue);
    EXPECT_EQ(aLaFin.remises, 0);
    EXPECT_EQ(aLaFin.lignes, 3);
    ASSERT_TRUE(test::AttendreLignesPlaylist(*playlist));
    EXPECT_FALSE(playlist->Suspendue());
    EXPECT_EQ(remises.count(), 1) << "a title recorded during the export was left out";
    EXPECT_GE(modele->LigneDeId(kColonneId, 72), 0);

    // Titles descending: Second, Rhapsodie, Premier, Ballade.
    playlist->TrierPlaylist(kColonneTitre, true);
    ASSERT_TRUE(test::AttendreLignesPlaylist(*playlist));
    remises.clear();
    TRequeteMaintenance fusion;
    fusion.Operation = kMaintenanceFusionTitres;
    fusion.Ids = {71};
    fusion.IdCible = 70;
    fusion.IdSelection = 70;
    attendreFin([&] { maintenance.LancerMaintenancePlaylist(fusion); });
    EXPECT_EQ(remises.count(), 1);
    ASSERT_EQ(modele->rowCount(), 3);
    EXPECT_EQ(playlist->LireLignePlaylist({kColonneTitre}, 0), QStringList{QStringLiteral("Rhapsodie")});
    EXPECT_EQ(playlist->LireLignePlaylist({kColonneTitre}, 1), QStringList{QStringLiteral("Premier")});
    EXPECT_EQ(playlist->LireLignePlaylist({kColonneTitre}, 2), QStringList{QStringLiteral("Ballade")});
    EXPECT_EQ(playlist->IdLignePlaylist(kColonneId, playlist->Grille()->currentIndex().row()), 70);
}

// In a window 893 px wide, as a 1024×768 desktop with a side panel leaves
// it, the titles page's search box takes what its row has to spare: the
// buttons beside it end at the page's edge, and the box shows more than a
// handful of characters.
TEST_F(PagesDiffusion, TheTitlesSearchBoxTakesTheSpareWidthOfItsRow)
{
    fiche->resize(893, 700);
    afficher(playlist);
    QApplication::processEvents();
    auto *recherche = controle<QLineEdit>("Playlist_Edit");
    auto *cd = controle<QPushButton>("Playlist_CD");
    ASSERT_TRUE(recherche && cd);
    ASSERT_TRUE(recherche->isVisible());
    const int bordDroit = playlist->contentsRect().right() - playlist->layout()->contentsMargins().right();
    EXPECT_GE(cd->geometry().right(), bordDroit - 1) << "the row leaves width unused";
    EXPECT_GE(recherche->width(), recherche->fontMetrics().averageCharWidth() * 40);
    // Nothing of the row was pushed off the page.
    for (const char *nom : {"Playlist_Infobulles", "Playlist_IgnorerAvertissementCheckBox"}) {
        auto *c = controle<QWidget>(nom);
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->isVisible()) << nom;
        EXPECT_LE(c->geometry().right(), bordDroit) << nom;
        EXPECT_GE(c->width(), c->sizeHint().width()) << nom;
    }
}

// A click on "Du", "à", "au", "à" or on any of the four pickers chooses the
// period with the dates it shows; the choice is the one the settings keep.
TEST_F(PagesDiffusion, AClickOnTheArtistReportsPeriodChoosesIt)
{
    afficher(rapportArtiste);
    auto *complet = controle<QRadioButton>("RapportArtiste_Option1_Radio");
    auto *periode = controle<QRadioButton>("RapportArtiste_Option2_Radio");
    ASSERT_NE(complet, nullptr);
    ASSERT_NE(periode, nullptr);
    ASSERT_TRUE(complet->isChecked());
    TReglagesRapportArtiste &reglages = programme.Historique().RapportArtiste.Reglages;
    const qint64 debut = reglages.Debut;
    const qint64 fin = reglages.Fin;

    const QList<QWidget *> cibles = test::CiblesPeriode(rapportArtiste, QStringLiteral("RapportArtiste_"));
    ASSERT_EQ(cibles.size(), 8);
    for (QWidget *cible : cibles) {
        complet->click();
        ASSERT_TRUE(reglages.HistoriqueComplet);
        QTest::mouseClick(cible, Qt::LeftButton, {}, cible->rect().center());
        EXPECT_TRUE(periode->isChecked())
            << cible->metaObject()->className() << " " << cible->property("text").toString().toStdString();
        EXPECT_FALSE(reglages.HistoriqueComplet);
    }
    EXPECT_EQ(reglages.Debut, debut) << "the dates stay as proposed";
    EXPECT_EQ(reglages.Fin, fin);
}

// The titles grid's new queries: each path that reads every title again
// keeps the rows shown until the reading worker's rows are in, then shows
// them in the grid's order with the place that path keeps; a newer request
// wins over the reading in flight, and a suspension drops it.
class RelecturePlaylist : public PagesDiffusion
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PagesDiffusion::SetUp());
        // Titles descending: Second, Rhapsodie, Premier.
        playlist->TrierPlaylist(kColonneTitre, true);
        ASSERT_TRUE(test::AttendreLignesPlaylist(*playlist));
        ASSERT_EQ(titres(), (QStringList{"Second", "Rhapsodie", "Premier"}));
    }

    QStringList titres() const
    {
        QStringList liste;
        for (int ligne = 0; ligne < modele()->rowCount(); ++ligne)
            liste << modele()->Valeur(ligne, kColonneTitre);
        return liste;
    }
    TModelePlaylist *modele() const { return playlist->Grille()->Modele(); }
    // A click in the middle of a field's header section, as the operator
    // sorts by it.
    void cliquerEntete(int champ)
    {
        TEntetePlaylist *entete = playlist->Grille()->Entete();
        const int x = entete->sectionViewportPosition(champ) + entete->sectionSize(champ) / 2;
        ASSERT_GT(x, 0);
        ASSERT_LT(x, entete->viewport()->width());
        QTest::mouseClick(entete->viewport(), Qt::LeftButton, {}, QPoint(x, entete->height() - 4));
    }
    qint64 titreCourant() const
    {
        return playlist->IdLignePlaylist(kColonneId, playlist->Grille()->currentIndex().row());
    }

    // Title 72 "Ballade" in the database, as the history records it.
    static TNouveauTitre ballade()
    {
        Executer(
            QStringLiteral("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id) VALUES (72, 'Ballade', 7)"));
        TNouveauTitre titre;
        titre.Id = 72;
        titre.ArtisteId = 7;
        titre.Titre = QStringLiteral("Ballade");
        titre.Artiste = QStringLiteral("Alpha");
        return titre;
    }
};

TEST_F(RelecturePlaylist, EachPathKeepsTheRowsUntilTheWorkersAreInThenShowsThemInOrderWithItsPlace)
{
    struct Cas
    {
        const char *chemin;
        std::function<void(TPagePlaylist &, TMiseAJourHistorique &)> agir;
        QStringList attendus;
        qint64 courant;
    };
    const Cas cas[] = {
        {"a title recorded while the grid is suspended",
         [](TPagePlaylist &page, TMiseAJourHistorique &coeur) {
             page.SuspendrePlaylist(TPagePlaylist::TSuspension::Suspendre);
             emit coeur.TitreAjoute(ballade());
             page.SuspendrePlaylist(TPagePlaylist::TSuspension::Reprendre);
         },
         {"Second", "Rhapsodie", "Premier", "Ballade"},
         80},
        {"a title description file imported",
         [](TPagePlaylist &page, TMiseAJourHistorique &coeur) {
             ballade();
             AfficherTitreImporte(page, 72);
         },
         {"Second", "Rhapsodie", "Premier", "Ballade"},
         72},
        {"a sort",
         [](TPagePlaylist &page, TMiseAJourHistorique &coeur) {
             ballade();
             page.TrierPlaylist(kColonneTitre, false);
         },
         {"Ballade", "Premier", "Rhapsodie", "Second"},
         80}, // the title chosen, which the sort moved a row down
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.chemin);
        Executer(QStringLiteral("DELETE FROM diffusion_playlist_titres WHERE id = 72"));
        playlist->TrierPlaylist(kColonneTitre, true);
        ASSERT_TRUE(test::AttendreLignesPlaylist(*playlist));
        // The second row current and selected, as a click leaves it.
        playlist->Grille()->AllerA(1, kColonneTitre);

        c.agir(*playlist, programme.Historique());
        EXPECT_TRUE(playlist->LectureEnCours());
        EXPECT_TRUE(playlist->Suspendue());
        EXPECT_FALSE(playlist->Grille()->isEnabled());
        EXPECT_EQ(titres(), (QStringList{"Second", "Rhapsodie", "Premier"})) << "the rows shown changed early";

        ASSERT_TRUE(test::AttendreLignesPlaylist(*playlist));
        EXPECT_FALSE(playlist->Suspendue());
        EXPECT_TRUE(playlist->Grille()->isEnabled());
        EXPECT_EQ(titres(), c.attendus);
        EXPECT_EQ(titreCourant(), c.courant);
        const int ligne = modele()->LigneDeId(kColonneId, c.courant);
        EXPECT_EQ(playlist->Grille()->BornesSelection(), std::make_pair(ligne, ligne));
    }
}

// A sort over a sort whose rows are still read, and a title recorded during
// a reading: the rows shown are those of the latest request. A suspension
// drops the reading in flight; its resume reads them anew.
TEST_F(RelecturePlaylist, TheLatestRequestWinsAndASuspensionDropsTheReadingInFlight)
{
    EmplacementThread<TThreadLecturePlaylist> &slot = programme.Historique().LecturePlaylist.ThreadLecturePlaylist;

    playlist->TrierPlaylist(kColonneTitre, false);
    playlist->TrierPlaylist(kColonneTitre, true);
    ASSERT_TRUE(test::AttendreLignesPlaylist(*playlist));
    EXPECT_EQ(titres(), (QStringList{"Second", "Rhapsodie", "Premier"}));
    EXPECT_EQ(playlist->Grille()->Entete()->sortIndicatorOrder(), Qt::DescendingOrder);

    playlist->TrierPlaylist(kColonneTitre, false);
    emit programme.Historique().TitreAjoute(ballade());
    ASSERT_TRUE(test::AttendreLignesPlaylist(*playlist));
    EXPECT_EQ(titres(), (QStringList{"Ballade", "Premier", "Rhapsodie", "Second"}));

    Executer(QStringLiteral("DELETE FROM diffusion_playlist_titres WHERE id = 72"));
    playlist->TrierPlaylist(kColonneTitre, true);
    playlist->SuspendrePlaylist(TPagePlaylist::TSuspension::Suspendre);
    EXPECT_FALSE(playlist->LectureEnCours());
    ASSERT_TRUE(test::Attendre([&] {
        QApplication::processEvents();
        return !slot.Occupe();
    }));
    QApplication::processEvents();
    EXPECT_EQ(titres(), (QStringList{"Ballade", "Premier", "Rhapsodie", "Second"})) << "a dropped reading came in";
    EXPECT_TRUE(playlist->Suspendue());
    playlist->SuspendrePlaylist(TPagePlaylist::TSuspension::Reprendre);
    ASSERT_TRUE(test::AttendreLignesPlaylist(*playlist));
    EXPECT_EQ(titres(), (QStringList{"Second", "Rhapsodie", "Premier"}));
    EXPECT_EQ(playlist->Grille()->Entete()->sortIndicatorOrder(), Qt::DescendingOrder);
}

// A title description file handed over by a later start while a batch holds
// the grid: the batch's end reads the titles after the file's write, even
// when it brings rows of its own, and shows and selects the handed-over
// title (asked for after the batch's own choice).
TEST_F(RelecturePlaylist, ATitleHandedOverWhileABatchHoldsTheGridIsShownAndSelectedAtItsEnd)
{
    TMaintenancePlaylist &maintenance = programme.Historique().Maintenance;
    afficher(playlist);
    // The file handed over, as a second start does; the id it stored.
    const auto remettre = [this](const QString &titre) {
        const QString chemin = domicile.racine() + QStringLiteral("/titre.odk");
        QStringList lignes(15);
        lignes[0] = titre;
        lignes[1] = QStringLiteral("Gamma");
        test::EcrireFichier(chemin, lignes.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
        EXPECT_EQ(fiche->TraiterRequete(chemin), QLatin1String(kReponseFait));
        return ValeurUnique(QStringLiteral("SELECT id FROM diffusion_playlist_titres WHERE titre = ?"), {titre})
            .toLongLong();
    };
    // The batch run with the file handed over as it takes the grid; the id
    // the file stored.
    const auto pendantLeLot = [&](const QString &titre, const TRequeteMaintenance &requete) {
        qint64 id = 0;
        const auto lien = QObject::connect(&maintenance, &TMaintenancePlaylist::Demarre, playlist,
                                           [&, titre] { id = remettre(titre); });
        attendreFin([&] { maintenance.LancerMaintenancePlaylist(requete); });
        QObject::disconnect(lien);
        return id;
    };

    struct Cas
    {
        const char *lot;
        std::function<qint64()> agir; // the id handed over
    };
    const Cas cas[] = {
        {"an export, which changes no title",
         [&] {
             TRequeteMaintenance exportation;
             exportation.Operation = kMaintenanceExport;
             exportation.Options = kOptionTitresComplet;
             exportation.Fichier = domicile.racine() + QStringLiteral("/export.db");
             return pendantLeLot(QStringLiteral("Pendant l'export"), exportation);
         }},
        {"a merge, which selects the title it kept",
         [&] {
             TRequeteMaintenance fusion;
             fusion.Operation = kMaintenanceFusionTitres;
             fusion.Ids = {71};
             fusion.IdCible = 70;
             fusion.IdSelection = 70;
             return pendantLeLot(QStringLiteral("Pendant la fusion"), fusion);
         }},
        {"a batch whose rows were read before the file's write",
         [&] {
             playlist->SuspendrePlaylist(TPagePlaylist::TSuspension::Suspendre);
             auto lignes = RelirePlaylist(playlist->OrdrePlaylist());
             EXPECT_TRUE(lignes.has_value());
             const qint64 id = remettre(QStringLiteral("Après la lecture"));
             playlist->ReprendreApresMaintenance(true, std::move(lignes), 80);
             return id;
         }},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.lot);
        // The first row current and selected, as a click leaves it.
        playlist->Grille()->AllerA(0, kColonneTitre);
        const qint64 id = c.agir();
        ASSERT_GT(id, 0) << "the title was not stored";
        ASSERT_TRUE(test::AttendreLignesPlaylist(*playlist));
        EXPECT_FALSE(playlist->Suspendue());
        const int ligne = modele()->LigneDeId(kColonneId, id);
        ASSERT_GE(ligne, 0) << "the handed-over title is not in the grid";
        EXPECT_EQ(titreCourant(), id);
        EXPECT_EQ(playlist->Grille()->LignesSelectionnees(), QList<int>{ligne});
    }
}

// Two header clicks in a row, the second while the rows of the first are
// read: the grid, still held, takes it, and ends in the second order.
TEST_F(RelecturePlaylist, AHeaderClickDuringAReadingIsTakenAndTheLatestOrderWins)
{
    Executer(QStringLiteral("UPDATE diffusion_playlist_titres SET duree = CASE id WHEN 80 THEN 100 WHEN 70 THEN 200 "
                            "ELSE 300 END"));
    afficher(playlist);
    TEntetePlaylist *entete = playlist->Grille()->Entete();
    const auto cliquer = [this](int champ) { cliquerEntete(champ); };

    ASSERT_NO_FATAL_FAILURE(cliquer(kColonneTitre));
    ASSERT_TRUE(playlist->LectureEnCours());
    ASSERT_NO_FATAL_FAILURE(cliquer(kColonneDuree));
    EXPECT_TRUE(playlist->LectureEnCours());
    EXPECT_FALSE(playlist->Grille()->isEnabled()) << "the cells took edits before their rows came";
    ASSERT_TRUE(test::AttendreLignesPlaylist(*playlist));
    EXPECT_EQ(titres(), (QStringList{"Rhapsodie", "Premier", "Second"}));
    EXPECT_EQ(entete->sortIndicatorSection(), kColonneDuree);
    EXPECT_EQ(entete->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_TRUE(playlist->Grille()->isEnabled());

    // A click on the sorted column during a reading turns its direction.
    ASSERT_NO_FATAL_FAILURE(cliquer(kColonneTitre));
    ASSERT_NO_FATAL_FAILURE(cliquer(kColonneTitre));
    ASSERT_TRUE(test::AttendreLignesPlaylist(*playlist));
    EXPECT_EQ(titres(), (QStringList{"Second", "Rhapsodie", "Premier"}));
    EXPECT_EQ(entete->sortIndicatorOrder(), Qt::DescendingOrder);
}

// The keyboard through the grid's readings, as the operator types: after a
// header click the grid has it again, and Delete asks about the chosen
// title; the search box keeps what is typed while the rows are read.
TEST_F(RelecturePlaylist, TheKeyboardStaysInTheGridAndTheSearchBoxThroughAReading)
{
    test::DialoguesCaptures dialogues;
    afficher(playlist);
    execution.montrerActive();
    TGrillePlaylist *grille = playlist->Grille();
    const int ligne = modele()->LigneDeId(kColonneId, 80);
    QTest::mouseClick(grille->viewport(), Qt::LeftButton, {},
                      grille->visualRect(modele()->index(ligne, kColonneTitre)).center());
    ASSERT_EQ(QApplication::focusWidget(), grille);
    ASSERT_NO_FATAL_FAILURE(cliquerEntete(kColonneTitre));
    ASSERT_TRUE(playlist->LectureEnCours());
    ASSERT_TRUE(test::AttendreLignesPlaylist(*playlist));
    ASSERT_EQ(titres(), (QStringList{"Premier", "Rhapsodie", "Second"}));
    EXPECT_EQ(QApplication::focusWidget(), grille);
    EXPECT_EQ(titreCourant(), 80);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    ASSERT_EQ(dialogues.boites.size(), 1);
    EXPECT_TRUE(dialogues.boites[0].boite.texte.contains(Texte(441))) << dialogues.boites[0].boite.texte.toStdString();
    EXPECT_EQ(ValeurUnique(QStringLiteral("SELECT COUNT(*) FROM diffusion_playlist_titres")).toInt(), 3)
        << "answered No";

    auto *recherche = controle<QLineEdit>("Playlist_Edit");
    ASSERT_NE(recherche, nullptr);
    QTest::mouseClick(recherche, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), recherche);
    QTest::keyClicks(recherche, QStringLiteral("Rha"));
    playlist->TrierPlaylist(kColonneTitre, true);
    ASSERT_TRUE(playlist->LectureEnCours());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ps"));
    ASSERT_TRUE(test::AttendreLignesPlaylist(*playlist));
    EXPECT_EQ(QApplication::focusWidget(), recherche);
    EXPECT_EQ(recherche->text(), QStringLiteral("Rhaps"));
    QTest::keyClick(recherche, Qt::Key_Return);
    EXPECT_EQ(titreCourant(), 80) << "the search found the title typed";
}

// A press on a column's border, dragged to size it, or a press dragged past
// the drag distance, while the rows are read: no sort.
TEST_F(RelecturePlaylist, AColumnSizedDuringAReadingSortsNothing)
{
    afficher(playlist);
    TEntetePlaylist *entete = playlist->Grille()->Entete();
    const int y = entete->height() - 4;
    const int debut = entete->sectionViewportPosition(kColonneTitre);
    const int fin = debut + entete->sectionSize(kColonneTitre);
    ASSERT_GT(fin - debut, 3 * QApplication::startDragDistance());
    struct Cas
    {
        const char *nom;
        QPoint presse;
        QPoint lache;
    };
    const Cas cas[] = {
        {"the right border dragged to the left", {fin - 1, y}, {fin - 2 * QApplication::startDragDistance(), y}},
        {"the left border, the previous column's", {debut + 1, y}, {debut + 2 * QApplication::startDragDistance(), y}},
        {"a press in the middle dragged",
         {(debut + fin) / 2, y},
         {(debut + fin) / 2 + QApplication::startDragDistance() + 1, y}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        ASSERT_EQ(entete->sortIndicatorSection(), kColonneTitre);
        ASSERT_EQ(entete->sortIndicatorOrder(), Qt::DescendingOrder);
        playlist->TrierPlaylist(kColonneTitre, true);
        ASSERT_TRUE(playlist->LectureEnCours());
        QTest::mousePress(entete->viewport(), Qt::LeftButton, {}, c.presse);
        QTest::mouseMove(entete->viewport(), c.lache);
        QTest::mouseRelease(entete->viewport(), Qt::LeftButton, {}, c.lache);
        ASSERT_TRUE(test::AttendreLignesPlaylist(*playlist));
        EXPECT_EQ(entete->sortIndicatorSection(), kColonneTitre);
        EXPECT_EQ(entete->sortIndicatorOrder(), Qt::DescendingOrder);
        EXPECT_FALSE(playlist->LectureEnCours()) << "a second reading was asked";
        EXPECT_EQ(titres(), (QStringList{"Second", "Rhapsodie", "Premier"}));
    }
}

// The titles chosen before a sort are the ones chosen after it, wherever
// their rows went, and the current one is in view: the batch items of the
// popup act on them.
TEST_F(RelecturePlaylist, ASortKeepsTheChosenTitlesSelectedAndTheCurrentOneInView)
{
    // 300 more titles, whose lengths scatter them in another order.
    Transaction transaction;
    for (int i = 0; i < 300; ++i)
        Executer(QStringLiteral("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id, duree) VALUES "
                                "(?, ?, 8, ?)"),
                 {1000 + i, QStringLiteral("Titre %1").arg(i, 3, 10, QLatin1Char('0')), (i * 37) % 300 + 1});
    ASSERT_TRUE(transaction.valider());
    afficher(playlist);
    playlist->TrierPlaylist(kColonneTitre, false);
    ASSERT_TRUE(test::AttendreLignesPlaylist(*playlist));
    TGrillePlaylist *grille = playlist->Grille();
    // "Titre 147" and "Titre 148", the second current.
    const int premiere = modele()->LigneDeId(kColonneId, 1147);
    ASSERT_EQ(modele()->LigneDeId(kColonneId, 1148), premiere + 1);
    grille->AllerA(premiere, kColonneTitre);
    grille->selectionModel()->setCurrentIndex(modele()->index(premiere + 1, kColonneTitre),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_EQ(playlist->ListerIdsSelection(kColonneId), (QList<qint64>{1147, 1148}));

    playlist->TrierPlaylist(kColonneDuree, false);
    ASSERT_TRUE(test::AttendreLignesPlaylist(*playlist));
    QApplication::processEvents(); // the top row waiting for the layout
    const int ligne147 = modele()->LigneDeId(kColonneId, 1147);
    const int ligne148 = modele()->LigneDeId(kColonneId, 1148);
    ASSERT_GT(std::abs(ligne148 - ligne147), 1) << "the two titles should have parted";
    EXPECT_EQ(grille->LignesSelectionnees(), (QList<int>{qMin(ligne147, ligne148), qMax(ligne147, ligne148)}));
    EXPECT_EQ(playlist->ListerIdsSelection(kColonneId), (QList<qint64>{1147, 1148}));
    EXPECT_EQ(titreCourant(), 1148);
    EXPECT_TRUE(grille->viewport()->rect().contains(grille->visualRect(grille->currentIndex())))
        << "the current title is out of view";
}

// The end of a merge of three titles selects the title it kept, wherever the
// rows went, and that one alone, also when the grid's page is not the one
// shown then.
TEST_F(RelecturePlaylist, AfterAMergeTheKeptTitleIsSelected)
{
    Executer(QStringLiteral("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id) VALUES "
                            "(72, 'Ballade', 7), (73, 'Aube', 8)"));
    playlist->TrierPlaylist(kColonneTitre, false);
    ASSERT_TRUE(test::AttendreLignesPlaylist(*playlist));
    ASSERT_EQ(titres(), (QStringList{"Aube", "Ballade", "Premier", "Rhapsodie", "Second"}));
    afficher(playlist);
    programme.Historique().Reglages.IgnorerAvertissementPlaylist = true;
    // Rows 0 to 2, "Premier" current, as a click on it and a shift-click
    // upwards leave them: "Copier la donnée" in the title column merges the
    // other two into it.
    TGrillePlaylist *grille = playlist->Grille();
    grille->AllerA(2, kColonneTitre);
    grille->selectionModel()->select(
        QItemSelection(modele()->index(0, 0), modele()->index(2, kNombreColonnesPlaylist - 1)),
        QItemSelectionModel::Select);
    ASSERT_EQ(playlist->ListerIdsSelection(kColonneId), (QList<qint64>{73, 72, 70}));

    // A long merge: the operator looks at the history meanwhile.
    const auto ailleurs = QObject::connect(&programme.Historique().Maintenance, &TMaintenancePlaylist::Demarre,
                                           playlist, [this] { afficher(historique); });
    attendreFin([this] { playlist->MenuPlaylist_Item3Click(QStringLiteral("MenuPlaylist_Item1")); });
    QObject::disconnect(ailleurs);
    ASSERT_TRUE(test::AttendreLignesPlaylist(*playlist));
    afficher(playlist);
    ASSERT_EQ(titres(), (QStringList{"Premier", "Rhapsodie", "Second"}));
    EXPECT_EQ(titreCourant(), 70);
    EXPECT_EQ(grille->LignesSelectionnees(), QList<int>{0});
}

// The run's take-down while the rows are read: the pages go first, the
// reading's slot is stopped with the others, and rows handed in late find
// no page.
TEST_F(RelecturePlaylist, TheTakeDownDuringAReadingStopsIt)
{
    EmplacementThread<TThreadLecturePlaylist> &slot = programme.Historique().LecturePlaylist.ThreadLecturePlaylist;
    const QPointer<TPagePlaylist> page(playlist);
    playlist->TrierPlaylist(kColonneTitre, false);
    ASSERT_TRUE(playlist->LectureEnCours());
    execution.arreter();
    EXPECT_TRUE(page.isNull());
    EXPECT_FALSE(slot.Occupe());
    EXPECT_FALSE(RegistreTraitements().Inscrits().contains(QStringLiteral("ThreadLecturePlaylist")));
    QApplication::processEvents();
}

} // namespace
