// The history page on the offscreen platform over a real database and a
// fixed clock: what the grid shows, the empty page, blanking a selection,
// the paths of "Vider", the search from the grid, the double click, and the
// period and publication controls writing the settings.
#include "foundation/database.h"
#include "foundation/texts.h"
#include "foundation/ui/page_widgets.h"
#include "foundation/ui/shared_handlers.h"
#include "history/history_update.h"
#include "history/playlist_columns.h"
#include "history/ui/history_page.h"
#include "support/database_fixture.h"
#include "support/dialog_capture.h"
#include "support/local_time.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QHeaderView>
#include <QTableView>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

using namespace ondi;

namespace {

constexpr auto &local = test::UnixLocal;

class PageHistorique : public test::FixtureBase
{
protected:
    const qint64 maintenant = local(2026, 12, 16, 18, 0, 0);

    void SetUp() override
    {
        RetablirTextesFrancais();
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        Executer(QStringLiteral("INSERT INTO diffusion_playlist_artistes (id, artiste) VALUES (7, 'Alpha'), "
                                "(8, 'Beta')"));
        Executer(QStringLiteral("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id) VALUES "
                                "(70, 'Premier', 7), (71, 'Second', 7), (80, 'Rhapsodie', 8)"));
    }

    void TearDown() override
    {
        page.reset();
        FixtureBase::TearDown();
    }

    // Plays every ten minutes from 10:00 today, the first one the oldest.
    void jouer(const QList<qint64> &titres)
    {
        qint64 id = ValeurUnique(QStringLiteral("SELECT IFNULL(MAX(id), 0) FROM diffusion_historique")).toLongLong();
        for (int i = 0; i < titres.size(); ++i)
            Executer(QStringLiteral("INSERT INTO diffusion_historique (id, date, titre_id, auditeurs) "
                                    "VALUES (?, ?, ?, 0)"),
                     {++id, local(2026, 12, 16, 10, 0, 0) + i * 600, titres.at(i)});
    }

    void ouvrir()
    {
        page = std::make_unique<TPageHistorique>(historique);
        page->Maintenant = [this] { return maintenant; };
        // The backup question offers Cancel; the confirmations do not.
        dialogues.Repondre = [this](const TBoite &boite) {
            questions << boite.texte;
            if (boite.boutons.testFlag(QMessageBox::Cancel))
                return QMessageBox::StandardButton(reponseSauvegarde);
            return confirmation ? QMessageBox::Yes : QMessageBox::No;
        };
        page->resize(1100, 600);
        page->show();
        page->AfficherHistorique();
        QApplication::processEvents();
    }

    QTableView *grille() const { return page->Grille(); }
    QAbstractItemModel *modele() const { return grille()->model(); }
    int lignes() const { return modele()->rowCount(); }
    qint64 valeur(int ligne, int colonne) const
    {
        return modele()->index(ligne, colonne).data(Qt::UserRole).toLongLong();
    }
    int ligneCourante() const { return grille()->currentIndex().row(); }
    int colonneCourante() const { return grille()->currentIndex().column(); }
    template<class T> T *controle(const char *nom) const { return page->findChild<T *>(QLatin1String(nom)); }
    QString texte(int ligne, int colonne) const
    {
        const QModelIndex index = modele()->index(ligne, colonne);
        return index.isValid() ? index.data().toString() : QStringLiteral("<none>");
    }
    QList<qint64> titresHistorique() const
    {
        QList<qint64> ids;
        Requete r(QStringLiteral("SELECT titre_id FROM diffusion_historique ORDER BY id"));
        while (r.suivante())
            ids.push_back(r.entier(0));
        return ids;
    }
    void selectionner(int premiere, int derniere)
    {
        grille()->clearSelection();
        grille()->selectionModel()->setCurrentIndex(modele()->index(derniere, 0), QItemSelectionModel::NoUpdate);
        grille()->selectionModel()->select(QItemSelection(modele()->index(premiere, 0), modele()->index(derniere, 2)),
                                           QItemSelectionModel::Select);
    }

    TMiseAJourHistorique historique;
    test::DialoguesCaptures dialogues;
    std::unique_ptr<TPageHistorique> page;
    QStringList questions;
    int reponseSauvegarde = QMessageBox::No;
    bool confirmation = true;
};

// Newest first, markers left out, each cell carrying its id or date; the
// time column with the day name and no year in the current year.
TEST_F(PageHistorique, TheGridShowsThePlaysNewestFirstWithoutMarkers)
{
    jouer({70, -1, 80, 0, 71});
    ouvrir();
    ASSERT_EQ(lignes(), 3);
    EXPECT_EQ(texte(0, 1), QStringLiteral("Second"));
    EXPECT_EQ(texte(1, 0), QStringLiteral("Beta"));
    EXPECT_EQ(texte(2, 1), QStringLiteral("Premier"));
    EXPECT_EQ(valeur(1, 0), 8);
    EXPECT_EQ(valeur(1, 1), 80);
    EXPECT_EQ(valeur(2, 2), local(2026, 12, 16, 10, 0, 0));
    EXPECT_EQ(texte(2, 2), TexteHeureDiffusion(local(2026, 12, 16, 10, 0, 0)));
    EXPECT_EQ(modele()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Heure de diffusion"));
    EXPECT_TRUE(grille()->isVisible());
    EXPECT_TRUE(controle<QPushButton>("Playlist_Historique_Rechercher")->isEnabled());
    EXPECT_EQ(controle<QPushButton>("Playlist_Historique_Vider")->toolTip(), QStringLiteral("Vider l'historique"));
}

// Only markers: "Historique vide." and no clearing. Plays outside the
// period: an empty grid, but "Vider" stays usable.
TEST_F(PageHistorique, AnEmptyHistoryShowsItsLabelAndCannotBeCleared)
{
    jouer({-1, 0, -1});
    ouvrir();
    auto *vider = controle<QPushButton>("Playlist_Historique_Vider");
    auto *vide = controle<QLabel>("PlaylistHistoriqueVisible_Label");
    EXPECT_FALSE(vider->isEnabled());
    EXPECT_TRUE(vider->toolTip().isEmpty());
    EXPECT_TRUE(vide->isVisible());
    EXPECT_EQ(vide->text(), QStringLiteral("Historique vide."));
    EXPECT_FALSE(grille()->isVisible());
    EXPECT_FALSE(controle<QPushButton>("Playlist_Historique_Rechercher")->isEnabled());

    Executer(QStringLiteral("INSERT INTO diffusion_historique (id, date, titre_id, auditeurs) VALUES (10, ?, 70, 0)"),
             {local(2025, 1, 1)});
    page->AfficherHistorique();
    EXPECT_EQ(lignes(), 0);
    EXPECT_TRUE(vider->isEnabled());
    EXPECT_TRUE(grille()->isVisible());
    EXPECT_FALSE(vide->isVisible());
}

// Before the start is over (and during the take-down) nothing is read.
TEST_F(PageHistorique, NothingIsReadWhileTheMainClockIsOff)
{
    jouer({70});
    ouvrir();
    bool horloge = false;
    page->HorlogeActive = [&] { return horloge; };
    jouer({71});
    page->AfficherHistorique();
    EXPECT_EQ(lignes(), 1);
    horloge = true;
    page->AfficherHistorique();
    EXPECT_EQ(lignes(), 2);
}

// Three selected rows become markers after the question; No leaves them.
TEST_F(PageHistorique, BlankingASelectionAsksThenTurnsItsRowsIntoMarkers)
{
    jouer({70, 71, 80, 70, 71});
    ouvrir();
    selectionner(1, 3);
    confirmation = false;
    page->Supprimer1Click();
    EXPECT_EQ(titresHistorique(), (QList<qint64>{70, 71, 80, 70, 71}));
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.at(0), TexteEnLignes(QStringLiteral("|") + Texte(410)));

    confirmation = true;
    page->Supprimer1Click();
    EXPECT_EQ(titresHistorique(), (QList<qint64>{70, -1, -1, -1, 71}));
    EXPECT_EQ(lignes(), 2);

    // The Delete key does the same on the grid.
    selectionner(0, 0);
    QKeyEvent suppr(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(grille(), &suppr);
    EXPECT_EQ(titresHistorique(), (QList<qint64>{70, -1, -1, -1, -1}));
}

// "Vider": Cancel stops at once, a failed backup stops, a No at the last
// question keeps everything; Yes deletes every history row and keeps the
// titles and artists.
TEST_F(PageHistorique, ClearingOffersABackupThenAsksAgain)
{
    struct Cas
    {
        const char *nom;
        int sauvegarde;
        bool reussie;
        bool confirmation;
        int appelsSauvegarde;
        int questions;
        bool efface;
    };
    const Cas cas[] = {
        {"cancel", QMessageBox::Cancel, true, true, 0, 1, false},
        {"backup failed", QMessageBox::Yes, false, true, 1, 1, false},
        {"backup, then no", QMessageBox::Yes, true, false, 1, 2, false},
        {"no backup, yes", QMessageBox::No, true, true, 0, 2, true},
        {"backup, yes", QMessageBox::Yes, true, true, 1, 2, true},
    };
    jouer({70, 71});
    ouvrir();
    for (const Cas &c : cas) {
        if (titresHistorique().isEmpty())
            jouer({70, 71});
        questions.clear();
        reponseSauvegarde = c.sauvegarde;
        confirmation = c.confirmation;
        int appels = 0;
        page->SauvegarderBaseDonnees = [&] {
            ++appels;
            return c.reussie;
        };
        page->Playlist_Historique_ViderClick();
        EXPECT_EQ(appels, c.appelsSauvegarde) << c.nom;
        ASSERT_EQ(questions.size(), c.questions) << c.nom;
        EXPECT_EQ(questions.at(0), TexteEnLignes(QStringLiteral("|") + Texte(260))) << c.nom;
        if (c.questions > 1) {
            EXPECT_EQ(questions.at(1), TexteEnLignes(QStringLiteral("|") + Texte(411))) << c.nom;
        }
        EXPECT_EQ(titresHistorique().isEmpty(), c.efface) << c.nom;
        EXPECT_EQ(ValeurUnique(QStringLiteral("SELECT COUNT(*) FROM diffusion_playlist_titres")).toInt(), 3);
        if (c.efface) {
            EXPECT_FALSE(grille()->isVisible()) << c.nom;
            EXPECT_FALSE(controle<QPushButton>("Playlist_Historique_Vider")->isEnabled()) << c.nom;
        }
    }
}

// From the newest row's title, the word only in the oldest row's title is
// found; the hit becomes the current cell and the clicked column.
TEST_F(PageHistorique, TheSearchStartsAfterTheSelectedCell)
{
    jouer({80, 70, 71, 70});
    ouvrir();
    auto *recherche = controle<QLineEdit>("Playlist_Historique_Rechercher_Edit");
    recherche->setText(QStringLiteral("RHAPS"));
    grille()->setCurrentIndex(modele()->index(0, 2));
    page->DefinirColonneCliquee(2); // the time column counts as the title
    page->Playlist_Historique_RechercherClick();
    EXPECT_EQ(ligneCourante(), 3);
    EXPECT_EQ(colonneCourante(), 1);
    EXPECT_EQ(page->ColonneCliquee(), 1);

    // A range starts at the artist of its anchor row, not at its current row.
    recherche->setText(QStringLiteral("premier"));
    selectionner(1, 3);
    page->Playlist_Historique_RechercherClick();
    EXPECT_EQ(ligneCourante(), 2);
    EXPECT_EQ(colonneCourante(), 1);

    // Enter in the box searches too, wrapping past the oldest row.
    recherche->setText(QStringLiteral("alpha"));
    QKeyEvent entree(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(recherche, &entree);
    EXPECT_EQ(ligneCourante(), 0);
    EXPECT_EQ(colonneCourante(), 0);
}

TEST_F(PageHistorique, ADoubleClickTurnsToTheArtistOrTheTitle)
{
    jouer({80});
    ouvrir();
    QList<std::pair<int, qint64>> appels;
    page->AtteindreLignePlaylist = [&](int champ, qint64 id) { appels.push_back({champ, id}); };
    page->Playlist_Historique_DblClick(0, 0);
    page->Playlist_Historique_DblClick(0, 1);
    page->Playlist_Historique_DblClick(0, 2);
    EXPECT_EQ(appels, (QList<std::pair<int, qint64>>{{kColonneArtisteId, 8}, {kColonneId, 80}}));
}

// The mode and the day refresh at once; the number of days kicks the timer
// and names the publication's days in the group caption.
TEST_F(PageHistorique, ThePeriodControlsWriteTheSettings)
{
    Executer(QStringLiteral("INSERT INTO diffusion_historique (id, date, titre_id, auditeurs) VALUES "
                            "(1, ?, 70, 0), (2, ?, 71, 0)"),
             {local(2026, 12, 14, 12), local(2026, 12, 16, 9)});
    ouvrir();
    EXPECT_EQ(lignes(), 1);
    controle<QRadioButton>("Playlist_Historique_Affichage2")->click();
    EXPECT_FALSE(historique.Reglages.AffichageAujourdhui);
    EXPECT_EQ(lignes(), 0) << "today chosen: the days before it";

    auto *jours = controle<QSpinBox>("Playlist_Historique_NbJours");
    jours->setValue(3);
    EXPECT_EQ(historique.Reglages.JoursHistorique, 3);
    EXPECT_TRUE(historique.HorlogeHistorique.HorlogeProgrammationHistorique.isActive());
    EXPECT_EQ(historique.HorlogeHistorique.HorlogeProgrammationHistorique.interval(),
              THorlogeHistorique::kIntervalleRelanceMs);
    EXPECT_EQ(controle<QGroupBox>("Playlist_Historique_GroupeEnregistrement")->title(),
              QStringLiteral("Enregistrement HTML/XML (Nombre de jours : 3)"));
    QSignalSpy actualise(&historique.HorlogeHistorique, &THorlogeHistorique::Actualiser);
    ASSERT_TRUE(actualise.wait(2000));
    EXPECT_EQ(lignes(), 1);

    controle<QDateEdit>("Playlist_Historique_Affichage2Date")->setDate(QDate(2026, 12, 14));
    EXPECT_EQ(historique.Reglages.AffichageJour, local(2026, 12, 14));
    EXPECT_EQ(texte(0, 1), QStringLiteral("Premier"));
}

TEST_F(PageHistorique, TheArchiveFrequenceNeedsAnExistingFolder)
{
    ouvrir();
    auto *dossier = controle<QLineEdit>("Playlist_Historique_ArchivageRepertoire");
    auto *frequence = controle<QComboBox>("Playlist_Historique_ArchivageFrequence");
    dossier->setText(dossierBase().path() + QStringLiteral("/absent"));
    EXPECT_FALSE(frequence->isEnabled());
    dossier->setText(dossierBase().path() + u'/');
    EXPECT_TRUE(frequence->isEnabled());
    EXPECT_EQ(historique.Reglages.ArchivageRepertoire, dossierBase().path());
    frequence->setCurrentIndex(2);
    EXPECT_EQ(historique.Reglages.ArchivageFrequence, kArchivageSemaine);
}

// The address enables its test only for http and https; the test opens
// nothing else; "PHP..." shows the companion script; cancelling "..."
// empties the file and "Forcer màj" follows.
TEST_F(PageHistorique, ThePublicationControlsFollowTheirSettings)
{
    ouvrir();
    auto *url = controle<QLineEdit>("Playlist_EnregistrementURL");
    auto *test = controle<QPushButton>("Playlist_EnregistrementURLTest");
    auto *maj = controle<QPushButton>("Playlist_EnregistrementMAJ");
    // The test button is the window's shared URL test.
    TGestionnairesPartages partages(page.get());
    QList<QUrl> ouvertes;
    partages.Ouvrir = [&](const QUrl &u) { ouvertes << u; };

    url->setText(QStringLiteral("ftp://radio.example/phpplaylist.php"));
    EXPECT_FALSE(test->isEnabled());
    test->click();
    EXPECT_TRUE(ouvertes.isEmpty());
    url->setText(QStringLiteral(" https://radio.example/phpplaylist.php "));
    EXPECT_TRUE(test->isEnabled());
    test->click();
    EXPECT_EQ(ouvertes, QList<QUrl>{QUrl(QStringLiteral("https://radio.example/phpplaylist.php"))});
    EXPECT_EQ(historique.Reglages.URLPublication, url->text());

    EXPECT_FALSE(maj->isEnabled()) << "par URL is off";
    controle<QCheckBox>("Playlist_Enregistrement2")->click();
    EXPECT_TRUE(historique.Reglages.OptionURLPublication);
    EXPECT_TRUE(maj->isEnabled()) << "during the start the timer is not on yet";

    QSignalSpy scripts(page.get(), &TPageHistorique::afficherScript);
    page->Playlist_EnregistrementPHPClick();
    ASSERT_EQ(scripts.size(), 1);
    EXPECT_EQ(scripts.at(0).at(0).value<TDemandeScript>().Ressource, QStringLiteral("PHPPlaylist"));
    EXPECT_EQ(scripts.at(0).at(0).value<TDemandeScript>().NomPropose, QStringLiteral("phpplaylist.php"));
    EXPECT_EQ(scripts.at(0).at(0).value<TDemandeScript>().Url, QStringLiteral("https://radio.example/phpplaylist.php"));

    controle<QCheckBox>("Playlist_Enregistrement2")->click();
    controle<QCheckBox>("Playlist_Enregistrement1")->click();
    EXPECT_FALSE(maj->isEnabled()) << "no file yet";
    dialogues.ChoisirToujours(dossierBase().filePath(QStringLiteral("playlist.html")));
    page->Playlist_EnregistrementSelectionDisqueClick();
    EXPECT_TRUE(maj->isEnabled());
    // The next choice opens in the chosen file's folder, offering HTML first.
    dialogues.CheminChoisi = nullptr;
    page->Playlist_EnregistrementSelectionDisqueClick();
    ASSERT_EQ(dialogues.choix.size(), 2);
    const TChoixFichier &choix = dialogues.choix.last().choix;
    EXPECT_EQ(choix.mode, TChoixFichier::Mode::Enregistrer);
    EXPECT_EQ(choix.dossier, dossierBase().path());
    EXPECT_EQ(choix.filtres, QStringList({QStringLiteral("HTML (*.html *.htm)"), QStringLiteral("XML (*.xml)")}));
    EXPECT_EQ(choix.suffixe, QStringLiteral("html"));
    EXPECT_TRUE(historique.Reglages.FichierPublication.isEmpty());
    EXPECT_TRUE(controle<QLineEdit>("Playlist_EnregistrementDisque")->text().isEmpty());
    EXPECT_FALSE(maj->isEnabled());

    controle<QSpinBox>("Playlist_EnregistrementIntervalle")->setValue(12);
    EXPECT_EQ(historique.Reglages.MinutesPublication, 12);
}

// Saved widths come back once the grid is shown; without them each column
// takes a third; a column sized by hand is written back.
TEST_F(PageHistorique, TheColumnWidthsComeFromTheSettingsAndGoBack)
{
    jouer({70});
    historique.Reglages.ColonnesHistorique[0] = 210;
    historique.Reglages.ColonnesHistorique[1] = 0;
    ouvrir();
    EXPECT_EQ(grille()->columnWidth(0), 210);
    EXPECT_NEAR(grille()->columnWidth(1), grille()->viewport()->width() / 3, 1);
    grille()->setColumnWidth(1, 150);
    EXPECT_EQ(historique.Reglages.ColonnesHistorique[1], 150);
    EXPECT_EQ(historique.Reglages.ColonnesHistorique[0], 210);
}

// Every control of the page has a caption or a name for screen readers.
TEST_F(PageHistorique, EveryControlIsNamed)
{
    ouvrir();
    for (QWidget *w : page->findChildren<QWidget *>()) {
        const bool controleSaisie = qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractButton *>(w)
            || qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QTableView *>(w);
        if (!controleSaisie || w->objectName().isEmpty() || w->parent()->inherits("QAbstractSpinBox")
            || w->parent()->inherits("QComboBox"))
            continue;
        const auto *bouton = qobject_cast<QAbstractButton *>(w);
        const bool nomme = !w->accessibleName().isEmpty() || (bouton && !bouton->text().isEmpty());
        bool legende = false;
        for (QLabel *l : page->findChildren<QLabel *>())
            legende = legende || l->buddy() == w;
        EXPECT_TRUE(nomme || legende) << w->objectName().toStdString();
    }
}

} // namespace
