// The frame of the main window: the eleven pages in their order, each named
// and numbered, and the bottom area, built from a started program core; an
// alert bringing it up on its page; the stored tab order and pages.
#include "advertising/ad_break_driver.h"
#include "advertising/ad_trees.h"
#include "advertising/ui/ad_tree_model.h"
#include "advertising/ui/ad_tree_pages.h"
#include "audience/listener_polling.h"
#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/texts.h"
#include "foundation/ui/date_pickers.h"
#include "foundation/ui/own_controls.h"
#include "foundation/ui/work_area.h"
#include "history/history_update.h"
#include "history/intro_counters.h"
#include "history/ui/counters_window.h"
#include "history/ui/artist_report_tab.h"
#include "history/ui/custom_report_tab.h"
#include "history/ui/history_page.h"
#include "history/ui/playlist_grid.h"
#include "history/ui/playlist_page.h"
#include "history/ui/reports_page.h"
#include "media/recording_scheduler.h"
#include "media/scheduled_downloads.h"
#include "media/ui/recording_page.h"
#include "foundation/platform/program.h"
#include "shell/data_folder.h"
#include "shell/language.h"
#include "shell/program_core.h"
#include "shell/settings.h"
#include "shell/shutdown.h"
#include "shell/version_exchange.h"
#include "foundation/ui/shared_handlers.h"
#include "shell/ui/main_window.h"
#include "shell/ui/script_window.h"
#include "shell/ui/side_windows.h"
#include "shell/ui/window_frame.h"
#include "foundation/platform/program.h"
#include "foundation/ini_file.h"
#include "titling/titling.h"
#include "titling/ui/broadcasts_page.h"
#include "titling/ui/messages_page.h"
#include "support/dialog_capture.h"
#include "support/environment.h"
#include "support/started_run_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using namespace ondi;

namespace {

// The settings file's [Options] "Messages animateurs": the run builds the
// custom messages page.
void activerMessagesAnimateurs()
{
    ASSERT_TRUE(QDir().mkpath(DossierDonnees()));
    TFichierIni ini(CheminFichierParametres());
    ini.EcrireBooleen(QString::fromUtf8(kSectionOptions), QStringLiteral("Messages animateurs"), true);
    ASSERT_TRUE(ini.Enregistrer());
}

} // namespace

TEST(FicheOndivelkaster, TheMessagesPageComesWithItsOption)
{
    test::DomicileTemporaire domicile;
    InitialiserDossierDonnees();
    ASSERT_NO_FATAL_FAILURE(activerMessagesAnimateurs());
    test::ExecutionFenetre execution;
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    TFicheOndivelkaster &fiche = execution.construireFenetre();
    EXPECT_TRUE(fiche.ClasseurPrincipal()->isTabVisible(1));
    auto *page = fiche.findChild<TPageMessages *>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->objectName(), QString("PageMessages"));
    EXPECT_TRUE(page->isEnabled());
    execution.arreter();
}

TEST(FicheOndivelkaster, PagesInTheirOrderWithTheirNames)
{
    test::DomicileTemporaire domicile;
    InitialiserDossierDonnees();
    {
        test::ExecutionFenetre execution;
        ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
        EXPECT_TRUE(QDir(DossierDonnees()).exists());
        ASSERT_NE(ConnexionBDD(), nullptr) << "the database opens with the start";
        TFicheOndivelkaster &fiche = execution.construireFenetre();

        QTabWidget *classeur = fiche.ClasseurPrincipal();
        ASSERT_NE(classeur, nullptr);
        EXPECT_EQ(classeur->objectName(), QString("ClasseurPrincipal"));
        const QStringList noms = {"PageTitrage",        "PageMessages",        "PageDiffusion",  "PageAudience",
                                  "PageEnregistrement", "PageTelechargements", "PagePublicites", "PageOverlapping",
                                  "PageCron",           "PageBaseDonnees",     "PageOptions"};
        const QStringList legendes = {"Titrage",        "Messages",        "Diffusion",  "Audience",
                                      "Enregistrement", "Téléchargements", "Publicités", "Crossfading",
                                      "Tâche cron",     "Base de données", "Paramètres"};
        ASSERT_EQ(classeur->count(), noms.size());
        for (int i = 0; i < classeur->count(); ++i) {
            EXPECT_EQ(classeur->widget(i)->objectName(), noms.at(i));
            EXPECT_EQ(classeur->tabText(i), legendes.at(i));
            EXPECT_EQ(classeur->widget(i)->property("HelpContext").toInt(), i);
            EXPECT_EQ(fiche.page(noms.at(i)), classeur->widget(i));
        }
        // Without [Options] "Messages animateurs" the messages have no tab.
        EXPECT_FALSE(classeur->isTabVisible(1));
        EXPECT_EQ(fiche.findChild<TPageMessages *>(), nullptr);
        ASSERT_NE(fiche.ClasseurBas(), nullptr);
        EXPECT_EQ(fiche.ClasseurBas()->widget(0)->objectName(), QString("PageInfos"));
        EXPECT_NE(fiche.page("LabelMiseAJour"), nullptr);

        // The pages go in the take-down, before the database closes.
        execution.arreter();
        EXPECT_EQ(fiche.ClasseurPrincipal(), nullptr);
        EXPECT_EQ(fiche.page("PageTitrage"), nullptr);
    }
    EXPECT_EQ(ConnexionBDD(), nullptr) << "the database closes with the run";
}

// The broadcast page holds the reports beside the titles, wired to the run:
// the station name of the options, the options page brought into view when
// it is missing, the captions the titles' balloons name, the main clock that
// lets a grouping refill the sort list, and the custom report's settings
// kept from one run to the next.
TEST(FicheOndivelkaster, TheTabCaptionsFollowTheLanguageApplied)
{
    test::DomicileTemporaire domicile;
    test::ExecutionFenetre execution;
    TProgramme &programme = execution.programme();
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    TFicheOndivelkaster &fiche = execution.construireFenetre();
    QTabWidget *classeur = fiche.ClasseurPrincipal();
    ASSERT_EQ(classeur->count(), 11);
    const QString francais = classeur->tabText(4);

    // A language added to the file after start, chosen at run time.
    const QString lng = DossierDonnees() + NomExecutable() + ".lng";
    {
        TFichierIni ini(lng);
        for (int i = 0; i < 11; ++i)
            ini.EcrireChaine("Test", QString("STRING%1").arg(412 + i), QString("Page %1").arg(i));
        ASSERT_TRUE(ini.Enregistrer());
    }
    QStringList langues = programme.Langues();
    langues << "Test";
    AppliquerLangue(lng, langues, "Test");
    for (int i = 0; i < classeur->count(); ++i)
        EXPECT_EQ(classeur->tabText(i), QString("Page %1").arg(i));

    AppliquerLangue(lng, langues, "Français");
    EXPECT_EQ(classeur->tabText(4), francais);
    EXPECT_EQ(francais, QString("Enregistrement"));
    execution.arreter();
}

TEST(FicheOndivelkaster, TheReportsPageIsWiredToTheRun)
{
    test::DomicileTemporaire domicile;
    InitialiserDossierDonnees();
    RetablirTextesFrancais();
    const QString cible = domicile.racine() + "/rapport.csv";
    {
        test::ExecutionFenetre execution;
        TProgramme &programme = execution.programme();
        ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
        programme.ReglagesShell().NomRadio.clear();
        TFicheOndivelkaster &fiche = execution.construireFenetre();

        auto *diffusion = fiche.findChild<QTabWidget *>("ClasseurDiffusion");
        ASSERT_NE(diffusion, nullptr);
        ASSERT_EQ(diffusion->count(), 6);
        EXPECT_EQ(diffusion->tabText(0), QString("Playlist"));
        EXPECT_EQ(diffusion->tabText(1), QString("Historique"));
        EXPECT_EQ(diffusion->tabText(2), QString("Rapports"));
        EXPECT_EQ(diffusion->tabText(3), QString("Rapports par artiste"));
        EXPECT_EQ(diffusion->tabText(4), QString("Import/Export"));
        EXPECT_EQ(diffusion->tabText(5), QString("Intro timing"));
        auto *rapports = qobject_cast<TPageRapports *>(diffusion->widget(2));
        ASSERT_NE(rapports, nullptr);
        auto *playlist = qobject_cast<TPagePlaylist *>(diffusion->widget(0));
        ASSERT_NE(playlist, nullptr);
        ASSERT_TRUE(playlist->LibellesDeclarations);
        EXPECT_EQ(playlist->LibellesDeclarations(), QStringList({"SACEM", "SCPP", "SPPF"}));
        // The titles' popup opens the artist's report with the artist in it.
        auto *rapportArtiste = qobject_cast<TOngletRapportArtiste *>(diffusion->widget(3));
        ASSERT_NE(rapportArtiste, nullptr);
        ASSERT_TRUE(playlist->RapportArtiste);
        playlist->RapportArtiste("Dalida");
        EXPECT_EQ(diffusion->currentWidget(), rapportArtiste);
        EXPECT_EQ(rapportArtiste->Artistes()->currentText(), QString("Dalida"));

        test::DialoguesCaptures dialogues;
        fiche.ClasseurPrincipal()->setCurrentWidget(fiche.page("PageDiffusion"));
        diffusion->setCurrentWidget(rapports);
        rapports->RapportGlobal_GenererClick();
        EXPECT_EQ(dialogues.Textes(), QStringList({"\n" + Texte(517)}));
        EXPECT_EQ(fiche.ClasseurPrincipal()->currentWidget(), fiche.page("PageOptions"));
        // The name typed on the options page is read at the click.
        programme.ReglagesShell().NomRadio = "Radio Kerne";
        rapports->RapportGlobal_GenererClick();
        EXPECT_EQ(dialogues.Textes().value(1), "\n" + Texte(518));

        // Before the clock runs a grouping keeps the order loaded at start.
        TOngletRapportPerso &perso = rapports->OngletPerso();
        dialogues.ChoisirToujours(cible);
        perso.Personnalise_FichierChoisirClick();
        perso.Playlist_RapportPerso_Regroupement3LabelClick();
        EXPECT_EQ(perso.Travail().CodeTri, QString("01234"));
        // The window's close saves the settings.
        EXPECT_TRUE(EnregistrerParametres());
        execution.arreter();
    }
    {
        // The next run loads them, the order giving way to the grouping's.
        test::ExecutionFenetre execution;
        TProgramme &programme = execution.programme();
        ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
        const TReglagesRapportPerso &r = programme.Historique().RapportGlobal.ReglagesPerso;
        EXPECT_EQ(r.Fichier, cible);
        EXPECT_EQ(r.Regroupement, kRegroupementArtiste);
        EXPECT_EQ(r.Classement, QString("5234"));
        programme.Arreter();
    }
}

// The history page fills once the run is launched, its double click turns
// to the title in the titles grid, and "PHP..." shows its companion script.
TEST(FicheOndivelkaster, TheHistoryPageIsWiredToTheRun)
{
    test::DomicileTemporaire domicile;
    InitialiserDossierDonnees();
    RetablirTextesFrancais();
    test::ExecutionFenetre execution;
    TProgramme &programme = execution.programme();
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    Executer("INSERT INTO diffusion_playlist_artistes (id, artiste) VALUES (7, 'Zaz')");
    Executer("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id) VALUES (70, 'Je veux', 7), "
             "(71, 'Eblouie', 7)");
    Executer("INSERT INTO diffusion_historique (id, date, titre_id, auditeurs) VALUES (1, ?, 71, 0)",
             {MaintenantUnixLocale() - 600});
    TFicheOndivelkaster &fiche = execution.construireFenetre();
    TFicheCode code;
    fiche.DefinirFicheCode(&code);
    auto *diffusion = fiche.findChild<QTabWidget *>("ClasseurDiffusion");
    auto *historique = fiche.findChild<TPageHistorique *>();
    auto *playlist = fiche.findChild<TPagePlaylist *>();
    ASSERT_NE(historique, nullptr);
    ASSERT_NE(playlist, nullptr);
    QAbstractItemModel *lignes = historique->Grille()->model();
    EXPECT_EQ(lignes->rowCount(), 0) << "read only once the run is launched";

    programme.Lancer(MaintenantUnixLocale());
    ASSERT_TRUE(test::Attendre(
        [&] {
            QCoreApplication::processEvents();
            return lignes->rowCount() == 1;
        },
        5000));
    fiche.ClasseurPrincipal()->setCurrentWidget(fiche.page("PageDiffusion"));
    diffusion->setCurrentWidget(historique);
    historique->Playlist_Historique_DblClick(0, 1);
    EXPECT_EQ(diffusion->currentWidget(), playlist);
    const QModelIndex courant = playlist->Grille()->currentIndex();
    ASSERT_TRUE(courant.isValid());
    EXPECT_EQ(playlist->IdLignePlaylist(kColonneId, courant.row()), 71);

    historique->Playlist_EnregistrementPHPClick();
    EXPECT_TRUE(code.texte().contains("$ondi_motdepasse")) << code.texte().left(200).toStdString();

    execution.arreter();
}

// Every page's script button, however deep its page sits, shows its
// companion script in the run's script viewer.
TEST(FicheOndivelkaster, EveryScriptButtonReachesTheScriptViewer)
{
    test::DomicileTemporaire domicile;
    InitialiserDossierDonnees();
    RetablirTextesFrancais();
    ASSERT_NO_FATAL_FAILURE(activerMessagesAnimateurs());
    test::ExecutionFenetre execution;
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    TFicheOndivelkaster &fiche = execution.construireFenetre();
    TFicheCode code;
    fiche.DefinirFicheCode(&code);
    const struct
    {
        const char *bouton;
        const char *script;
    } cas[] = {
        {"EnvoiURLPHP", "phpenvoi.php"},
        {"EnvoiURLMessage", "phpmessages.php"},
        {"Serveurs_EnvoiPHP", "phpanalyse.php"},
        {"Serveurs_AlertesPHP", "php_alerte_serveurs.php"},
        {"Serveurs_StockageURLPHP", "phpuploadgraphe.php"},
        {"Telechargements_AlertesPHP", "php_alerte_telechargement.php"},
        {"Podcast_AlertesPHP", "php_alerte_podcasting.php"},
        {"Playlist_EnregistrementPHP", "phpplaylist.php"},
        {"Publicites_AccesWeb_PHP", "phppublicites.php"},
    };
    for (const auto &c : cas) {
        code.hide();
        auto *bouton = fiche.findChild<QAbstractButton *>(QLatin1String(c.bouton));
        ASSERT_NE(bouton, nullptr) << c.bouton;
        // Some buttons wait for an address; the request is the same.
        emit bouton->clicked(false);
        EXPECT_TRUE(code.isVisible()) << c.bouton;
        EXPECT_TRUE(code.nomFichier().endsWith(QLatin1String(c.script)))
            << c.bouton << " " << code.nomFichier().toStdString();
        EXPECT_FALSE(code.texte().isEmpty()) << c.bouton;
    }
    // Without the viewer (the run's end), a request shows nothing.
    code.hide();
    fiche.DefinirFicheCode(nullptr);
    emit fiche.findChild<QAbstractButton *>(QStringLiteral("EnvoiURLPHP"))->clicked(false);
    EXPECT_FALSE(code.isVisible());
    execution.arreter();
}

// The pages their factories wire to the run: the downloads journal, the
// next broadcast shown by the cycle, a broadcast added, renamed or deleted
// on the titling page reaching the recording page's list.
TEST(FicheOndivelkaster, TheFactoriesWireJournalsLabelsAndBroadcasts)
{
    test::DomicileTemporaire domicile;
    InitialiserDossierDonnees();
    test::ExecutionFenetre execution;
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    TFicheOndivelkaster &fiche = execution.construireFenetre();
    TProgramme &programme = execution.programme();

    auto *telechargements = fiche.findChild<QPlainTextEdit *>(QStringLiteral("Telechargements_Memo"));
    ASSERT_NE(telechargements, nullptr);
    emit programme.Telechargements().Journal(QStringLiteral("fichier du jour"));
    EXPECT_TRUE(telechargements->toPlainText().contains(QStringLiteral("fichier du jour")));

    emit programme.Titrage().Cycle.AfficherProchaineEmission({QStringLiteral("La Matinale"), QStringLiteral("07:00")});
    EXPECT_EQ(fiche.findChild<QLabel *>(QStringLiteral("EmissionProchain_Message"))->text(), QString("La Matinale"));
    EXPECT_EQ(fiche.findChild<QLabel *>(QStringLiteral("HeureProchaineEmission"))->text(), QString("07:00"));

    auto *emissions = fiche.findChild<TPageEmissions *>();
    auto *liste = fiche.findChild<QComboBox *>(QStringLiteral("Enregistrement_Emission"));
    ASSERT_NE(emissions, nullptr);
    ASSERT_NE(liste, nullptr);
    emit emissions->EmissionAjoutee(4242, QStringLiteral("Jazz du soir"));
    ASSERT_GE(liste->findData(4242), 0);
    emit emissions->EmissionRenommee(4242, QStringLiteral("Jazz de nuit"));
    EXPECT_EQ(liste->itemText(liste->findData(4242)), QString("Jazz de nuit"));
    emit emissions->EmissionSupprimee(4242);
    EXPECT_LT(liste->findData(4242), 0);
    execution.arreter();
}

// The history archive's folder shows from its start, as stored and as the
// folder chooser sets it: its end alone names no place.
TEST(FicheOndivelkaster, TheArchiveFolderShowsFromItsStart)
{
    test::DomicileTemporaire domicile;
    InitialiserDossierDonnees();
    ASSERT_TRUE(QDir().mkpath(DossierDonnees()));
    const QString long_ = domicile.racine() + "/Archives de la station/" + QString(80, u'x') + "/historique";
    const QString autre = domicile.racine() + "/Autres archives/" + QString(80, u'y') + "/historique";
    ASSERT_TRUE(QDir().mkpath(long_));
    ASSERT_TRUE(QDir().mkpath(autre));
    DefinirCheminBDD(DossierDonnees() + NomExecutable() + ".db");
    ASSERT_TRUE(OuvrirBaseDonnees());
    EcrireConfiguration("Playlist historique archivage dossier", long_);
    FermerBaseDonnees();

    test::ExecutionFenetre execution;
    TProgramme &programme = execution.programme();
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    TFicheOndivelkaster &fiche = execution.construireFenetre();
    fiche.show();
    auto *dossier = fiche.findChild<QLineEdit *>("Playlist_Historique_ArchivageRepertoire");
    ASSERT_NE(dossier, nullptr);
    EXPECT_EQ(dossier->text(), long_);
    EXPECT_EQ(dossier->cursorPosition(), 0);
    // What the shared folder chooser does with the folder picked.
    dossier->setText(autre);
    EXPECT_EQ(dossier->cursorPosition(), 0);
    EXPECT_EQ(programme.Historique().Reglages.ArchivageRepertoire, autre);
    execution.arreter();
}

// An alert with its window box brings the hidden window up on the page of
// its settings; the three alert slots are stopped with the run.
// The counters window reaches the run as the entry wires it, until it is
// unwired: the break driver's icon, the recording blink, the page's ads
// option, an intro edited in the grid, the running broadcast.
TEST(FicheOndivelkaster, TheCountersWindowIsWiredToTheRun)
{
    test::DomicileTemporaire domicile;
    test::ExecutionFenetre execution;
    TProgramme &programme = execution.programme();
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    {
        TFicheOndivelkaster &fiche = execution.construireFenetre();
        TCompteursIntro &coeur = programme.Compteurs();
        TFicheCompteurs compteurs(coeur);
        shell::RelierFicheCompteurs(programme, fiche, compteurs);
        TEcransPublicitaires &ecrans = programme.EcransPublicitaires();
        auto *icone = compteurs.findChild<QWidget *>(QStringLiteral("Publicites"));
        auto *enregistrement = compteurs.findChild<QWidget *>(QStringLiteral("Recording"));

        ASSERT_TRUE(ecrans.FenetreCompteursPresente);
        EXPECT_TRUE(ecrans.FenetreCompteursPresente());
        emit ecrans.AfficherIconePublicites(true);
        EXPECT_FALSE(icone->isHidden());
        emit programme.HorlogePrincipale().MontrerIndicateursEnregistrement(true);
        EXPECT_FALSE(enregistrement->isHidden());

        // "Montrer publicités": the driver asks the option and refreshes at
        // its next tick.
        auto *publicites = fiche.findChild<QCheckBox *>(QStringLiteral("IntroTiming_Options_PublicitesCheckbox"));
        ASSERT_NE(publicites, nullptr);
        ecrans.DerniereMinuteCompteurs = 1000;
        publicites->click();
        EXPECT_EQ(ecrans.DerniereMinuteCompteurs, -1);
        ASSERT_TRUE(ecrans.MontrerPublicites);
        EXPECT_TRUE(ecrans.MontrerPublicites());

        auto *playlist = fiche.findChild<TPagePlaylist *>();
        ASSERT_TRUE(playlist->IntroTimingModifie);
        coeur.InfosTitres[0].IdTitre = 7;
        playlist->IntroTimingModifie(7, QStringLiteral("4.5"));
        EXPECT_DOUBLE_EQ(coeur.InfosTitres[0].IntroTiming, 4.5);

        coeur.Reglages.Emission = true;
        emit programme.Titrage().Cycle.EmissionChangee(0);
        EXPECT_TRUE(coeur.Reglages.Visible);
        EXPECT_TRUE(fiche.findChild<QCheckBox *>(QStringLiteral("IntroTiming_AfficherCheckbox"))->isChecked());
        emit programme.Titrage().Cycle.EmissionChangee(-1);
        EXPECT_FALSE(coeur.Reglages.Visible);

        // Unwired before the main window goes: nothing reaches it any more.
        shell::DelierFicheCompteurs(programme, fiche, compteurs);
        EXPECT_FALSE(ecrans.FenetreCompteursPresente);
        emit ecrans.AfficherIconePublicites(false);
        EXPECT_FALSE(icone->isHidden());
        execution.arreter();
    }
}

// A break whose last spot's campaign folder is missing: the unplaced spot
// is said in the advertising journal, and once the break has aired the
// history shows the figure of the spot that did air, in the tree and in
// its text export.
TEST(FicheOndivelkaster, AnUnplacedSpotIsJournaledAndTheBreakShowsTheFigureOfWhatAired)
{
    test::DomicileTemporaire domicile;
    InitialiserDossierDonnees();
    ASSERT_TRUE(QDir().mkpath(DossierDonnees()));
    const QString destination = domicile.racine() + "/playout";
    const QString dossierA = domicile.racine() + "/spots/A";
    ASSERT_TRUE(QDir().mkpath(destination));
    ASSERT_TRUE(QDir().mkpath(dossierA));
    test::EcrireFichier(dossierA + "/annonce.mp3", "the spot of A");

    // A break a few minutes ago, so that the history holds it once stamped.
    const qint64 ecran = MinuteCourante(MaintenantUnixLocale()) - 180;
    DefinirCheminBDD(DossierDonnees() + NomExecutable() + ".db");
    ASSERT_TRUE(OuvrirBaseDonnees());
    EcrireConfiguration(QStringLiteral("Publicités actif"), QStringLiteral("-1"));
    EcrireConfiguration(QStringLiteral("Publicités Minutes"),
                        QStringLiteral("%1").arg((ecran / 60) % 60, 2, 10, QChar(u'0')));
    EcrireConfiguration(QStringLiteral("Publicités Interface Playlist"), QStringLiteral("2"));
    EcrireConfiguration(QStringLiteral("Publicités Répertoire Destination"), destination);
    FermerBaseDonnees();

    test::ExecutionFenetre execution;
    TProgramme &programme = execution.programme();
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    // The past break goes in once the start has cleared the past plan.
    Executer("INSERT INTO pub_annonceurs (id, nom, commentaire, login, passe) VALUES (1, 'Annonceur', '', '', '')");
    Executer("INSERT INTO pub_campagnes (id, nom, repertoire_source, id_annonceur, actif, commentaire) "
             "VALUES (1, 'A', ?, 1, -1, ''), (2, 'B', ?, 1, -1, '')",
             {dossierA, domicile.racine() + "/spots/B"});
    Executer("INSERT INTO pub_diffusions (date, date_entree, rang, id_campagne, nom_campagne, nom_annonceur) "
             "VALUES (?, ?, 1, 1, 'A', 'Annonceur'), (?, ?, 2, 2, 'B', 'Annonceur')",
             {ecran, ecran - 3600, ecran, ecran - 3600});
    {
        TFicheOndivelkaster &fiche = execution.construireFenetre();
        TEcransPublicitaires &ecrans = programme.EcransPublicitaires();
        auto *journal = fiche.findChild<QPlainTextEdit *>(QStringLiteral("Publicites_AccesWeb_Journal"));
        auto *historique = fiche.findChild<TPagePubHistorique *>();
        ASSERT_NE(journal, nullptr);
        ASSERT_NE(historique, nullptr);

        ecrans.GererEcransPublicitaires(ecran - 120);
        ASSERT_TRUE(test::Attendre([&] {
            QCoreApplication::processEvents();
            return test::LireFichier(destination + "/pub_1.mp3") == "the spot of A"
                && !ecrans.ThreadCopiePublicites.Occupe();
        }));
        const QString ligne = LigneSpotNonPlace(ecran, "B", TRaisonSpotNonPlace::DossierIntrouvable);
        EXPECT_TRUE(ligne.contains(QStringLiteral("B (répertoire de la campagne introuvable)"))) << ligne.toStdString();
        EXPECT_EQ(journal->toPlainText().count(ligne), 1) << journal->toPlainText().toStdString();
        EXPECT_FALSE(journal->toPlainText().contains(QStringLiteral(": A ("))) << journal->toPlainText().toStdString();

        ecrans.GererEcransPublicitaires(ecran + 1);
        const TNoeudPublicite *noeud = nullptr;
        for (const TNoeudPublicite *n : historique->arbre().Noeuds()) {
            if (n->Donnees.Nature == kNatureEcran && n->Donnees.Date == ecran)
                noeud = n;
        }
        ASSERT_NE(noeud, nullptr);
        // The audience tool is off: the spot that aired holds -1, "n.c.".
        const QModelIndex figure = historique->modele()->indexDe(noeud, 1);
        EXPECT_EQ(figure.data().toString(), Texte(506));
        const QString export_ = ArbreVersTexte(historique->arbre(), 0, MaintenantUnixLocale());
        EXPECT_TRUE(export_.contains(Texte(279) + QStringLiteral(" : ") + Texte(506))) << export_.toStdString();
        EXPECT_FALSE(export_.contains(Texte(630))) << export_.toStdString();
        execution.arreter();
    }
}

TEST(FicheOndivelkaster, AnAlertBringsTheWindowUpOnItsPage)
{
    test::DomicileTemporaire domicile;
    test::ExecutionFenetre execution;
    TProgramme &programme = execution.programme();
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    for (const char *nom : {"ThreadsAlerte[1]", "ThreadsAlerte[2]", "ThreadsAlerte[3]"})
        EXPECT_TRUE(RegistreTraitements().Inscrits().contains(QString::fromLatin1(nom))) << nom;
    TFicheOndivelkaster &fiche = execution.construireFenetre();
    fiche.ClasseurPrincipal()->setCurrentIndex(0);
    ASSERT_FALSE(fiche.isVisible());

    programme.Audience().Alertes.DeclencherAlerte(true, false, true, QList<QPair<QString, QString>>{{"adresse1", "a"}},
                                                  kAlerteServeurs, QString());
    EXPECT_TRUE(fiche.isVisible());
    EXPECT_EQ(fiche.ClasseurPrincipal()->currentWidget(), fiche.page("PageAudience"));
    auto *boite = fiche.findChild<QWidget *>(QStringLiteral("Serveurs_Alertes1"));
    ASSERT_NE(boite, nullptr);
    EXPECT_TRUE(boite->isVisibleTo(&fiche));

    execution.arreter();
}

// While a newer version blinks at the bottom, the settings page's "Site web"
// link is out of sight; a later reply naming no newer version brings it back.
TEST(FicheOndivelkaster, TheSiteLinkMakesWayForTheNewVersionNotice)
{
    test::DomicileTemporaire domicile;
    test::ExecutionFenetre execution;
    TProgramme &programme = execution.programme();
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    TFicheOndivelkaster &fiche = execution.construireFenetre();
    auto *site = fiche.findChild<QLabel *>(QStringLiteral("LabelTutoriel"));
    auto *notice = fiche.findChild<QLabel *>(QStringLiteral("LabelMiseAJour"));
    ASSERT_NE(site, nullptr);
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(site->isHidden());
    EXPECT_TRUE(notice->isHidden());

    TMiseAJourInfos &mise = programme.MiseAJourInfos();
    mise.TraiterReponseMiseAJour("[Version]\nVersion=999.0\nExécutable=https://editeur.example/odk.exe\n");
    ASSERT_TRUE(mise.HorlogeClignoteMiseAJour.isActive());
    for (int phase = 0; phase < 2; ++phase) {
        mise.HorlogeClignoteMiseAJourTimer();
        EXPECT_FALSE(notice->isHidden()) << phase;
        EXPECT_TRUE(site->isHidden()) << phase;
    }

    mise.TraiterReponseMiseAJour("[Version]\nVersion=0.1\n");
    EXPECT_TRUE(notice->isHidden());
    EXPECT_FALSE(site->isHidden());
    execution.arreter();
}

// The main tabs take their stored order by the pages' identifying numbers,
// every tab control shows its stored page, and the save keeps both.
TEST(FicheOndivelkaster, TheTabsTakeTheirStoredOrderAndPagesAndTheSaveKeepsThem)
{
    const QStringList noms = {"PageTitrage",        "PageMessages",        "PageDiffusion",  "PageAudience",
                              "PageEnregistrement", "PageTelechargements", "PagePublicites", "PageOverlapping",
                              "PageCron",           "PageBaseDonnees",     "PageOptions"};
    struct Cas
    {
        const char *quoi;
        QList<QPair<QString, QString>> cles;
        QList<int> ordre;   // design positions, tab by tab
        QString pageActive; // of ClasseurPrincipal
    };
    const Cas cas[] = {
        {"nothing stored", {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "PageTitrage"},
        {"first and fourth swapped",
         {{"Classeur onglet 0", "3"}, {"Classeur onglet 3", "0"}, {"Page ClasseurPrincipal", "3"}},
         {3, 1, 2, 0, 4, 5, 6, 7, 8, 9, 10},
         "PageTitrage"},
        // A number no page carries brings the first page there.
        {"unknown number",
         {{"Classeur onglet 2", "99"}, {"Page ClasseurPrincipal", "1"}},
         {1, 2, 0, 3, 4, 5, 6, 7, 8, 9, 10},
         "PageDiffusion"},
        // The messages tab is hidden without its option: the first page shows.
        {"hidden page",
         {{"Page ClasseurPrincipal", "1"}, {"Page ClasseurBas", "3"}},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         "PageTitrage"},
        {"out of range", {{"Page ClasseurPrincipal", "40"}}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "PageOptions"},
    };
    for (const Cas &c : cas) {
        test::DomicileTemporaire domicile;
        InitialiserDossierDonnees();
        ASSERT_TRUE(QDir().mkpath(DossierDonnees()));
        DefinirCheminBDD(DossierDonnees() + NomExecutable() + ".db");
        ASSERT_TRUE(OuvrirBaseDonnees());
        for (const auto &[cle, valeur] : c.cles)
            EcrireConfiguration(cle, valeur);
        FermerBaseDonnees();

        test::ExecutionFenetre execution;
        ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
        TFicheOndivelkaster &fiche = execution.construireFenetre();
        QTabWidget *classeur = fiche.ClasseurPrincipal();
        QList<int> ordre;
        for (int i = 0; i < classeur->count(); ++i) {
            ordre << classeur->widget(i)->property("HelpContext").toInt();
            EXPECT_EQ(fiche.TrouverPageOnglet(ordre.last()), i) << c.quoi;
            EXPECT_EQ(classeur->widget(i)->objectName(), noms.at(ordre.last())) << c.quoi;
        }
        EXPECT_EQ(ordre, c.ordre) << c.quoi;
        EXPECT_EQ(fiche.TrouverPageOnglet(99), -1);
        EXPECT_EQ(classeur->currentWidget()->objectName(), c.pageActive) << c.quoi;
        EXPECT_EQ(fiche.ClasseurBas()->currentIndex(), 0) << c.quoi;

        // The operator moves the audience page first and opens the cron page.
        classeur->tabBar()->moveTab(classeur->indexOf(fiche.page("PageAudience")), 0);
        classeur->setCurrentWidget(fiche.page("PageCron"));
        ASSERT_TRUE(EnregistrerParametres());
        EXPECT_EQ(LireConfiguration("Classeur onglet 0"), QString("3")) << c.quoi;
        EXPECT_EQ(LireConfigurationEntier("Page ClasseurPrincipal", -1), classeur->currentIndex()) << c.quoi;
        for (int i = 0; i < classeur->count(); ++i)
            EXPECT_EQ(LireConfigurationEntier(QString("Classeur onglet %1").arg(i), -1),
                      classeur->widget(i)->property("HelpContext").toInt())
                << c.quoi;
        execution.arreter();
    }
}

// The window opens where the previous run left it, limited to the desktop
// zone, at the size that shows its pages whole when no stored size fits in
// the zone, and its place and size go with the settings of the run.
TEST(FicheOndivelkaster, TheWindowTakesItsStoredPlaceAndSizeAndTheSaveKeepsItsMoves)
{
    test::DomicileTemporaire domicile;
    InitialiserDossierDonnees();
    // Put back even after a failed assertion: the other tests run without screens.
    struct ZoneRemise
    {
        ~ZoneRemise() { FixerAiresTravail({}); }
    } remise;
    FixerAiresTravail({QRect(0, 0, 3000, 2000)});
    QSize premiere;
    {
        test::ExecutionFenetre execution;
        TProgramme &programme = execution.programme();
        ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
        EXPECT_FALSE(programme.GeometrieFenetre().Width) << "nothing stored yet";
        TFicheOndivelkaster &fiche = execution.construireFenetre();
        // The first start: as wide as the pages and as tall as the zone,
        // centred in it; the window is never narrower than its pages.
        premiere = fiche.size();
        EXPECT_EQ(premiere.height(), 2000);
        EXPECT_EQ(fiche.pos(), QPoint((3000 - premiere.width()) / 2, (2000 - premiere.height()) / 2));
        EXPECT_EQ(fiche.minimumWidth(), premiere.width());
        fiche.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fiche));
        auto *defilement = fiche.findChild<QScrollArea *>("ScrollBox");
        ASSERT_NE(defilement, nullptr);
        EXPECT_FALSE(defilement->horizontalScrollBar()->isVisible());
        EXPECT_FALSE(defilement->verticalScrollBar()->isVisible());
        EXPECT_EQ(fiche.width(), premiere.width());
        EXPECT_EQ(fiche.frameGeometry().height(), 2000) << "as tall as the zone, its frame included";
        // A place off the zone, a width larger than it.
        programme.GeometrieFenetre() = {3100, 40, 4000, 1500};
        ASSERT_TRUE(EnregistrerParametres());
        execution.arreter();
    }
    {
        test::ExecutionFenetre execution;
        ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
        TFicheOndivelkaster &fiche = execution.construireFenetre();
        EXPECT_EQ(fiche.size(), premiere) << "a size larger than the zone is not kept";
        // As tall as the zone, it can only stand at its top.
        EXPECT_EQ(fiche.pos(), QPoint(3000 - premiere.width(), 0)) << "back whole inside the zone";
        fiche.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fiche));
        fiche.move(120, 30);
        fiche.resize(1900, 1400);
        QCoreApplication::processEvents();
        ASSERT_TRUE(EnregistrerParametres());
        execution.arreter();
    }
    {
        test::ExecutionFenetre execution;
        TProgramme &programme = execution.programme();
        ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
        const TGeometrieFenetre g = programme.GeometrieFenetre();
        EXPECT_EQ(QRect(g.Left.value_or(-1), g.Top.value_or(-1), g.Width.value_or(-1), g.Height.value_or(-1)),
                  QRect(120, 30, 1900, 1400));
        TFicheOndivelkaster &fiche = execution.construireFenetre();
        EXPECT_EQ(QRect(fiche.pos(), fiche.size()), QRect(120, 30, 1900, 1400));
        execution.arreter();
    }
}

// The window never gets narrower than its pages, so that it never scrolls
// sideways, nor wider than the desktop zone; its minimum follows a page that
// grows or shrinks while it runs.
TEST(FicheOndivelkaster, TheWindowIsNeverNarrowerThanItsPagesNorWiderThanTheZone)
{
    test::DomicileTemporaire domicile;
    InitialiserDossierDonnees();
    struct ZoneRemise
    {
        ~ZoneRemise() { FixerAiresTravail({}); }
    } remise;
    FixerAiresTravail({QRect(0, 0, 3000, 2000)});
    test::ExecutionFenetre execution;
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    TFicheOndivelkaster &fiche = execution.construireFenetre();
    fiche.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fiche));
    auto *defilement = fiche.findChild<QScrollArea *>("ScrollBox");
    ASSERT_NE(defilement, nullptr);
    const int depart = fiche.minimumWidth();
    QWidget *cron = fiche.page("PageCron");
    ASSERT_NE(cron, nullptr);
    fiche.ClasseurPrincipal()->setCurrentWidget(cron);
    const struct
    {
        int largeurPage;
        bool bornee; // the zone's width bounds the window
    } cas[] = {{1800, false}, {5000, true}, {0, false}};
    for (const auto &c : cas) {
        cron->setMinimumWidth(c.largeurPage);
        // The layouts are redone on the event loop, level by level.
        for (int tour = 0; tour < 10; ++tour)
            QApplication::processEvents();
        if (c.largeurPage == 0)
            EXPECT_EQ(fiche.minimumWidth(), depart) << "back to the pages' own minimum";
        else if (c.bornee)
            EXPECT_EQ(fiche.minimumWidth(), 3000 - (fiche.frameGeometry().width() - fiche.width()));
        else
            EXPECT_GT(fiche.minimumWidth(), c.largeurPage);
        EXPECT_GE(fiche.width(), fiche.minimumWidth()) << c.largeurPage;
        if (!c.bornee) {
            EXPECT_FALSE(defilement->horizontalScrollBar()->isVisible()) << c.largeurPage;
        }
    }
    execution.arreter();
}

// The window's look comes from the stored settings, follows the tab menu
// and the station's name, and goes back into the settings at the save.
TEST(FicheOndivelkaster, TheLookFollowsTheSettingsTheTabMenuAndTheStationName)
{
    test::DomicileTemporaire domicile;
    InitialiserDossierDonnees();
    ASSERT_TRUE(QDir().mkpath(DossierDonnees()));
    DefinirCheminBDD(DossierDonnees() + NomExecutable() + ".db");
    ASSERT_TRUE(OuvrirBaseDonnees());
    EcrireConfiguration("Format icônes", "1");
    EcrireConfiguration("Couleur", QString::number(0x563412));
    EcrireConfiguration("Option nom radio", " Radio X ");
    FermerBaseDonnees();

    test::ExecutionFenetre execution;
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    TFicheOndivelkaster &fiche = execution.construireFenetre();
    auto *classeur = qobject_cast<TClasseurPrincipal *>(fiche.ClasseurPrincipal());
    ASSERT_NE(classeur, nullptr);
    EXPECT_EQ(fiche.windowTitle(), "Ondivelkaster " + VersionProgramme(4) + " - Radio X");
    EXPECT_EQ(fiche.palette().color(QPalette::Window), QColor(0x12, 0x34, 0x56));

    // Below the tabs, the page control needs what its pages need, whatever
    // the tabs' height.
    const struct
    {
        const char *action;
        int format, hauteurOnglet;
    } cas[] = {{nullptr, 1, 47}, {"MenuItem_Icones2", 2, 20}, {"MenuItem_Icones0", 0, 70}};
    std::optional<int> hauteurPages;
    classeur->setCurrentWidget(fiche.page("PageCron"));
    for (const auto &c : cas) {
        if (c.action) {
            auto *action = fiche.findChild<QAction *>(QLatin1String(c.action));
            ASSERT_NE(action, nullptr) << c.action;
            action->trigger();
            EXPECT_TRUE(action->isChecked()) << c.action;
        }
        EXPECT_EQ(classeur->Barre()->Format(), c.format);
        EXPECT_EQ(classeur->Barre()->tabSizeHint(0).height(), c.hauteurOnglet) << c.format;
        EXPECT_EQ(classeur->Barre()->iconSize().height(), TailleIconeOnglets(c.format)) << c.format;
        const int pages = classeur->minimumSizeHint().height() - classeur->Barre()->minimumSizeHint().height();
        EXPECT_EQ(pages, hauteurPages.value_or(pages)) << c.format;
        hauteurPages = pages;
        EXPECT_EQ(classeur->currentWidget(), fiche.page("PageCron")) << "the active page stays";
    }

    auto *nom = fiche.findChild<QLineEdit *>("Options_NomRadio");
    ASSERT_NE(nom, nullptr);
    nom->setText("Radio Y");
    EXPECT_EQ(fiche.windowTitle(), "Ondivelkaster " + VersionProgramme(4) + " - Radio Y");
    nom->clear();
    EXPECT_EQ(fiche.windowTitle(), "Ondivelkaster " + VersionProgramme(4));
    nom->setText("Radio Z");

    ASSERT_TRUE(EnregistrerParametres());
    EXPECT_EQ(LireConfiguration("Format icônes"), QString("0"));
    EXPECT_EQ(LireConfiguration("Option nom radio"), QString("Radio Z"));
    EXPECT_EQ(LireConfigurationEntier("Couleur", 0), 0x563412);
    execution.arreter();
}

// Each main tab's picture fills the format's icon size, whatever sizes its
// icon offers: the style gives some pictures at 16 px only.
TEST(FicheOndivelkaster, EveryMainTabPictureIsDrawnAtTheFormatsSize)
{
    test::DomicileTemporaire domicile;
    test::ExecutionFenetre execution;
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    TFicheOndivelkaster &fiche = execution.construireFenetre();
    auto *classeur = qobject_cast<TClasseurPrincipal *>(fiche.ClasseurPrincipal());
    ASSERT_NE(classeur, nullptr);
    TBarreOnglets *barre = classeur->Barre();
    for (int format : {kGrandesIcones, kPetitesIcones}) {
        barre->DefinirFormat(format);
        barre->resize(barre->count() * TailleOngletsPrincipaux(format).width() + 100, barre->sizeHint().height());
        const QImage image = barre->grab().toImage();
        const int a = TailleIconeOnglets(format);
        QStringList vus;
        for (int index = 0; index < barre->count(); ++index) {
            // The picture's square, on the tab's plain colour.
            const QRect r = barre->tabRect(index);
            const QRect carre(r.left() + (r.width() - a) / 2 + 2, r.top() + 4, a, a);
            if (!barre->isTabVisible(index) || !image.rect().contains(carre))
                continue;
            vus << barre->tabText(index);
            const QRgb fond = image.pixel(r.left() + 1, r.top() + 1);
            QRect peint;
            for (int y = carre.top(); y <= carre.bottom(); ++y)
                for (int x = carre.left(); x <= carre.right(); ++x)
                    if (image.pixel(x, y) != fond)
                        peint |= QRect(x, y, 1, 1);
            EXPECT_GT(std::max(peint.width(), peint.height()), a * 2 / 3)
                << barre->tabText(index).toStdString() << " at " << a << " px: " << peint.width() << "x"
                << peint.height();
        }
        EXPECT_TRUE(vus.contains("Audience") && vus.contains("Enregistrement")) << vus.join(',').toStdString();
    }
    execution.arreter();
}

// The window's keys reach it from any control of it: Ctrl+R opens the data
// folder, with Shift nothing.
TEST(FicheOndivelkaster, CtrlROpensTheDataFolderFromAnyControl)
{
    test::DomicileTemporaire domicile;
    test::ExecutionFenetre execution;
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    TFicheOndivelkaster &fiche = execution.construireFenetre();
    QList<QUrl> ouverts;
    fiche.Ouvrir = [&](const QUrl &url) { ouverts << url; };
    QWidget *champ = fiche.page("Options_MailRadio");
    ASSERT_NE(champ, nullptr);
    QTest::keyClick(champ, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(ouverts.isEmpty());
    QTest::keyClick(champ, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(ouverts, QList<QUrl>{QUrl::fromLocalFile(DossierDonnees())});
    EXPECT_EQ(static_cast<QLineEdit *>(champ)->text(), QString()) << "the key went no further";
    execution.arreter();
}

// The pages' URL test and folder buttons, and the small lists, are the
// window's shared ones: what they open goes through the window's opener.
TEST(FicheOndivelkaster, ThePagesSharedButtonsOpenThroughTheWindow)
{
    test::DomicileTemporaire domicile;
    test::ExecutionFenetre execution;
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    TFicheOndivelkaster &fiche = execution.construireFenetre();
    QList<QUrl> ouverts;
    fiche.Ouvrir = [&](const QUrl &url) { ouverts << url; };
    const auto controle = [&](const char *nom) { return fiche.findChild<QWidget *>(QLatin1String(nom)); };

    auto *archive = qobject_cast<QLineEdit *>(controle("Playlist_Historique_ArchivageRepertoire"));
    auto *ouvrir = qobject_cast<QPushButton *>(controle("Playlist_Historique_ArchivageRepertoireTest"));
    auto *url = qobject_cast<QLineEdit *>(controle("URLEnvoi"));
    auto *tester = qobject_cast<QPushButton *>(controle("URLEnvoiTest"));
    ASSERT_TRUE(archive && ouvrir && url && tester);
    archive->setText(DossierDonnees());
    ouvrir->click();
    url->setText(QStringLiteral("radio.example:8000/phpenvoi.php"));
    tester->click();
    EXPECT_EQ(ouverts,
              QList<QUrl>({QUrl::fromLocalFile(DossierDonnees()),
                           QUrl(QStringLiteral("http://radio.example:8000/phpenvoi.php"))}));
    // Every folder edit has its browse ("2") and open ("Test") buttons.
    for (const char *edition :
         {"Playlist_Historique_ArchivageRepertoire", "Enregistrement_Repertoire", "Telechargements_Repertoire",
          "PubConfig_RepertoireDestination", "PubConfig_Decrochages", "PubConfig_Raccrochages", "PubConfig_Logos",
          "PubCampagnes_Sources", "Options_Option4Repertoire"}) {
        const QString nom = QLatin1String(edition);
        EXPECT_NE(fiche.findChild<QLineEdit *>(nom), nullptr) << edition;
        for (const QString &bouton : {nom + QStringLiteral("2"), nom + QStringLiteral("Test")})
            EXPECT_NE(fiche.findChild<QPushButton *>(bouton), nullptr) << qPrintable(bouton);
    }
    for (const char *liste : {"PubConfig_Minutes", "PubCampagnesDiffusions_Heures"}) {
        auto *vue = qobject_cast<QAbstractItemView *>(controle(liste));
        ASSERT_NE(vue, nullptr) << liste;
        EXPECT_NE(dynamic_cast<TDessinCentre *>(vue->itemDelegate()), nullptr) << liste;
    }
    execution.arreter();
}

// Dragging the third visible tab onto the first moves that page there, the
// hidden messages page counted out; the next start shows the same order.
TEST(FicheOndivelkaster, ATabDraggedFirstStaysFirstAtTheNextStart)
{
    test::DomicileTemporaire domicile;
    InitialiserDossierDonnees();
    {
        test::ExecutionFenetre execution;
        ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
        TFicheOndivelkaster &fiche = execution.construireFenetre();
        fiche.show();
        QTabBar *barre = fiche.ClasseurPrincipal()->tabBar();
        ASSERT_FALSE(barre->isTabVisible(1));
        const QPoint depart = barre->tabRect(3).center();
        const QPoint arrivee = barre->tabRect(0).center();
        QTest::mousePress(barre, Qt::LeftButton, {}, depart);
        for (int pas = 1; pas <= 10; ++pas)
            QTest::mouseMove(barre, depart + (arrivee - depart) * pas / 10);
        QTest::mouseRelease(barre, Qt::LeftButton, {}, arrivee);
        QTest::qWait(400); // the tab's slide back
        EXPECT_EQ(fiche.ClasseurPrincipal()->widget(0)->objectName(), QString("PageAudience"));
        ASSERT_TRUE(EnregistrerParametres());
        EXPECT_EQ(LireConfiguration("Classeur onglet 0"), QString("3"));
        execution.arreter();
    }
    test::ExecutionFenetre execution;
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    TFicheOndivelkaster &fiche = execution.construireFenetre();
    QStringList ordre;
    for (int i = 0; i < 4; ++i)
        ordre << fiche.ClasseurPrincipal()->widget(i)->objectName();
    EXPECT_EQ(ordre, QStringList({"PageAudience", "PageTitrage", "PageMessages", "PageDiffusion"}));
    execution.arreter();
}

// Started with "Langue=English", the window comes up in the shipped English;
// the chooser then switches the whole window to Spanish at run time, lists
// included, and the choice is stored.
TEST(FicheOndivelkaster, AnEnglishStartShowsEnglishAndTheChooserSwitchesToSpanish)
{
    test::DomicileTemporaire domicile;
    InitialiserDossierDonnees();
    ASSERT_TRUE(QDir().mkpath(DossierDonnees()));
    {
        TFichierIni ini(CheminFichierParametres());
        ini.EcrireChaine("Général", "Langue", "English");
        ASSERT_TRUE(ini.Enregistrer());
    }
    test::ExecutionFenetre execution;
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    TFicheOndivelkaster &fiche = execution.construireFenetre();
    QTabWidget *classeur = fiche.ClasseurPrincipal();
    auto *liste = fiche.findChild<QComboBox *>("ListeLangues");
    auto *jours = fiche.findChild<QListWidget *>("PubCampagnesDiffusions_Jours");
    ASSERT_TRUE(liste && jours);
    jours->item(2)->setSelected(true);

    struct Attendu
    {
        const char *langue, *enregistrement, *parametres, *lundi;
    };
    const auto verifier = [&](const Attendu &a) {
        EXPECT_EQ(liste->currentText(), QString::fromUtf8(a.langue));
        EXPECT_EQ(classeur->tabText(4), QString::fromUtf8(a.enregistrement)) << a.langue;
        EXPECT_EQ(classeur->tabText(10), QString::fromUtf8(a.parametres)) << a.langue;
        EXPECT_EQ(jours->item(0)->text(), QString::fromUtf8(a.lundi)) << a.langue;
        EXPECT_TRUE(jours->item(2)->isSelected()) << "the days chosen stay chosen";
        EXPECT_EQ(TFichierIni(CheminFichierParametres()).LireChaine("Général", "Langue"), QString::fromUtf8(a.langue));
    };
    verifier({"English", "Recording", "Settings", "Monday"});

    emit liste->activated(liste->findText("Español"));
    verifier({"Español", "Grabación", "Parámetros", "Lunes"});

    emit liste->activated(liste->findText("Français"));
    verifier({"Français", "Enregistrement", "Paramètres", "Lundi"});
    execution.arreter();
}

namespace {

// A recording that starts and stops as asked, with no sound and no file.
class EnregistreurMuet final : public TEnregistreur
{
public:
    bool Demarrer() override { return true; }
    void ArreterCapture() override {}
};

} // namespace

// A scheduled recording makes the indicator beside the on-air title blink
// with the main clock, and the one beside the recording page's broadcast
// list only while that page shows the broadcast being recorded.
TEST(FicheOndivelkaster, TheRecordingIndicatorsBlinkWhileARecordingRuns)
{
    test::DomicileTemporaire domicile;
    InitialiserDossierDonnees();
    RetablirTextesFrancais();
    test::ExecutionFenetre execution;
    TProgramme &programme = execution.programme();
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    const QString dossier = domicile.racine() + "/enregistrements";
    ASSERT_TRUE(QDir().mkpath(dossier));
    TEmissions &emissions = programme.Titrage().Emissions;
    TEvenementPodcastable matinale;
    matinale.Nom = "Matinale";
    for (TPlageJour &jour : matinale.Jours)
        jour = {1, 0, 1439};
    matinale.Enregistrement = true;
    matinale.Repertoire = dossier;
    matinale.NomFichier = "matinale";
    TEvenementPodcastable journal;
    journal.Nom = "Journal";
    emissions.Emissions << matinale << journal;
    emissions.SauvegarderEvenements(kTypeEmissions);
    programme.Enregistrements().Fabrique = [](const TDemandeEnregistrement &) {
        return std::make_unique<EnregistreurMuet>();
    };

    TFicheOndivelkaster &fiche = execution.construireFenetre();
    auto *page = fiche.findChild<TPageEnregistrement *>();
    auto *choix = fiche.findChild<QComboBox *>("Enregistrement_Emission");
    QWidget *titreRecord = fiche.page("TitreRecord");
    QWidget *titreRecord2 = fiche.page("TitreRecord2");
    ASSERT_TRUE(page && choix && titreRecord && titreRecord2);
    for (QWidget *indicateur : {titreRecord, titreRecord2}) {
        EXPECT_TRUE(indicateur->isHidden()) << "nothing records at start";
        EXPECT_EQ(indicateur->accessibleName(), QString("Enregistrement en cours"));
    }
    const auto choisir = [&](const char *nom) {
        choix->setCurrentIndex(choix->findText(QLatin1String(nom)));
        page->Enregistrement_EmissionSelect();
    };

    struct Seconde
    {
        const char *quoi;
        std::function<void()> avant;
        bool enregistre, titreRecord, titreRecord2;
    };
    const Seconde secondes[] = {
        {"the recording starts, shown", [&] { choisir("Matinale"); }, true, true, true},
        {"second phase", {}, true, false, false},
        {"another broadcast shown", [&] { choisir("Journal"); }, true, true, false},
        {"second phase again", {}, true, false, false},
        {"the recorded one shown again", [&] { choisir("Matinale"); }, true, true, true},
        {"recording switched off: stopped", [&] { emissions.Emissions[0].Enregistrement = false; }, false, false,
         false},
        {"and it stays off", {}, false, false, false},
    };
    // Noon today: the broadcast runs all day, every day.
    qint64 t = DebutJour(MaintenantUnixLocale()) + 12 * 3600;
    for (const Seconde &s : secondes) {
        if (s.avant)
            s.avant();
        programme.HorlogeTimer(t++);
        EXPECT_EQ(programme.Enregistrements().EnregistrementEnCours(), s.enregistre) << s.quoi;
        EXPECT_EQ(!titreRecord->isHidden(), s.titreRecord) << s.quoi;
        EXPECT_EQ(!titreRecord2->isHidden(), s.titreRecord2) << s.quoi;
    }
    execution.arreter();
}

// What the window's creation prepares on the pages it frames: the bottom
// area's fixed height, the latest day of every date picker, the centred
// language list and the owner-drawn campaign list.
TEST(FicheOndivelkaster, TheCreationPreparesThePagesControls)
{
    test::DomicileTemporaire domicile;
    test::ExecutionFenetre execution;
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    TFicheOndivelkaster &fiche = execution.construireFenetre();
    EXPECT_EQ(fiche.ClasseurBas()->minimumHeight(), 86);
    EXPECT_EQ(fiche.ClasseurBas()->maximumHeight(), 86);

    const QDateTime dernier(QDate(2038, 1, 18), QTime(3, 14, 7));
    for (QDateTimeEdit *date : fiche.findChildren<QDateTimeEdit *>()) {
        if (date->displayedSections() & QDateTimeEdit::DateSections_Mask) {
            EXPECT_LE(date->maximumDateTime(), dernier) << qPrintable(date->objectName());
        }
    }
    // Pickers of several pages, each built by its page in its own way.
    for (const char *nom : {"PubCampagnesPeriode_FinJour", "Telechargements_Date_Fin", "Serveurs_DateFinArchiver",
                            "Publicites_Historique_Affichage2Date"}) {
        auto *date = fiche.findChild<QDateTimeEdit *>(QLatin1String(nom));
        ASSERT_NE(date, nullptr) << nom;
        EXPECT_EQ(date->maximumDateTime(), dernier) << nom;
    }
    auto *fin = fiche.findChild<QDateEdit *>("PubCampagnesPeriode_FinJour");
    ASSERT_NE(fin, nullptr);
    fin->setDate(QDate(2040, 6, 1));
    EXPECT_EQ(fin->date(), QDate(2038, 1, 18));

    auto *langues = qobject_cast<TAlignComboBox *>(fiche.page("ListeLangues"));
    ASSERT_NE(langues, nullptr);
    EXPECT_EQ(langues->ItemsAlignment(), 2);
    EXPECT_NE(qobject_cast<TComboboxOwnerDraw *>(fiche.page("ListeCampagnes")), nullptr);
    execution.arreter();
}

// The six password and key edits of the pages, as the window frames them:
// each shows a middle dot for every character typed, and keeps the text.
TEST(FicheOndivelkaster, EveryPasswordEditShowsMiddleDots)
{
    test::DomicileTemporaire domicile;
    test::ExecutionFenetre execution;
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    TFicheOndivelkaster &fiche = execution.construireFenetre();
    const QChar point(0xB7);
    for (const char *nom : {"ServeurPasse", "Telechargements_Passe", "Serveurs_Passe", "FTP_Passe",
                            "PubCampagnesAnnonceurs_Passe", "Publicites_AccesWeb_Cle"}) {
        SCOPED_TRACE(nom);
        auto *edition = fiche.findChild<QLineEdit *>(QLatin1String(nom));
        ASSERT_NE(edition, nullptr);
        EXPECT_EQ(edition->echoMode(), QLineEdit::Password);
        EXPECT_EQ(edition->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edition),
                  point.unicode());
        // Shown without the page's handlers: nothing is stored.
        const QSignalBlocker muet(edition);
        const QString avant = edition->text();
        edition->setText(QStringLiteral("s3cret"));
        EXPECT_EQ(edition->displayText(), QString(6, point));
        EXPECT_EQ(edition->text(), "s3cret");
        edition->setText(avant);
    }
    execution.arreter();
}

// The outage journal under way when another language is chosen: it stops
// before any text changes (its text is all in the language it began in)
// and "Générer" is given back, in the new language.
TEST(FicheOndivelkaster, AnotherLanguageStopsTheOutageJournalAndGivesGenerateBack)
{
    test::DomicileTemporaire domicile;
    test::ExecutionFenetre execution;
    TProgramme &programme = execution.programme();
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    TFicheOndivelkaster &fiche = execution.construireFenetre();
    auto *liste = fiche.findChild<QComboBox *>("ListeLangues");
    auto *generer = fiche.findChild<QPushButton *>("Serveurs_GenererJournal");
    auto *journal = fiche.findChild<QPlainTextEdit *>("Serveurs_Journal");
    ASSERT_TRUE(liste && generer && journal);

    // The language in force when the worker hands its text over.
    QString titreALaLivraison;
    QObject::connect(&programme.Audience().Statistiques, &TStatistiquesAudience::JournalGenere,
                     [&] { titreALaLivraison = Texte(100); });
    // Without events served, the worker waits to hand its text over.
    QTest::mouseClick(generer, Qt::LeftButton);
    EXPECT_TRUE(programme.Audience().Statistiques.ThreadGenerationLOG);
    EXPECT_FALSE(generer->isEnabled());

    emit liste->activated(liste->findText("English"));
    EXPECT_FALSE(programme.Audience().Statistiques.ThreadGenerationLOG);
    EXPECT_EQ(titreALaLivraison.toStdString(), "** Log du % **");
    EXPECT_TRUE(generer->isEnabled());
    EXPECT_EQ(generer->text(), QString("&Generate"));
    EXPECT_TRUE(journal->toPlainText().startsWith("** Log du ")) << journal->toPlainText().toStdString();
    emit liste->activated(liste->findText("Français"));
    execution.arreter();
}

// Every date picker of the window reads like the dates the pages write, in
// the language chosen, whatever the system's locale would show; a change of
// language reaches them all.
TEST(FicheOndivelkaster, EveryDatePickerShowsTheLanguagesShortDate)
{
    // A system locale that writes dates its own way ("12/17/26").
    const QLocale systeme;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct RetourLocale
    {
        QLocale locale;
        ~RetourLocale() { QLocale::setDefault(locale); }
    } retour{systeme};

    test::DomicileTemporaire domicile;
    test::ExecutionFenetre execution;
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    TFicheOndivelkaster &fiche = execution.construireFenetre();
    auto *liste = fiche.findChild<QComboBox *>("ListeLangues");
    ASSERT_NE(liste, nullptr);

    QList<QDateTimeEdit *> dates;
    for (QDateTimeEdit *date : fiche.findChildren<QDateTimeEdit *>())
        if (!(date->displayedSections() & QDateTimeEdit::TimeSections_Mask))
            dates.append(date);
    // Pickers of the pages the system's locale used to reach.
    for (const char *nom : {"PlaylistIEOption22_Date1", "Serveurs_DateDebutArchiver", "Upload_OptionsProgrammationJour",
                            "PubCampagnesPeriode_DebutJour", "PubCampagnesPeriode_FinJour",
                            "Publicite_RapportGlobal_Option2_Date1", "Telechargements_Date_Debut",
                            "Telechargements_Date_Fin", "Serveurs_ArchivesDebut", "Playlist_Historique_Affichage2Date"})
        EXPECT_NE(fiche.findChild<QDateTimeEdit *>(QLatin1String(nom)), nullptr) << nom;
    ASSERT_GT(dates.size(), 10);

    // The day shown, written by hand in the language's order (a picker
    // that cannot reach the 17th of December keeps its own day).
    const auto verifier = [&](const char *langue, bool anneeDabord) {
        for (QDateTimeEdit *date : std::as_const(dates)) {
            const QSignalBlocker blocage(date);
            date->setDate(QDate(2026, 12, 17));
            const QDate d = date->date();
            const QString jour = QString::number(d.day()).rightJustified(2, u'0');
            const QString mois = QString::number(d.month()).rightJustified(2, u'0');
            const QString annee = QString::number(d.year());
            const QString attendu = anneeDabord ? annee + '/' + mois + '/' + jour : jour + '/' + mois + '/' + annee;
            EXPECT_EQ(date->text().toStdString(), attendu.toStdString())
                << langue << " " << qPrintable(date->objectName());
        }
    };
    verifier("Français", false);
    emit liste->activated(liste->findText("English"));
    verifier("English", true);
    // The new pattern leaves each picker's limits as they were.
    for (const char *nom : {"PubCampagnesPeriode_FinJour", "Serveurs_GraphiqueDate1", "Telechargements_Date_Fin"})
        EXPECT_EQ(fiche.findChild<QDateTimeEdit *>(QLatin1String(nom))->maximumDate(), QDate(2038, 1, 18)) << nom;
    emit liste->activated(liste->findText("Français"));
    verifier("Français", false);
    execution.arreter();
}

TEST(FormatDateSelecteur, TheLanguagesPatternInTheLettersOfThePicker)
{
    const struct
    {
        const char *langue, *picker;
    } cas[] = {
        {"DD/MM/YYYY", "dd/MM/yyyy"},
        {"YYYY/MM/DD", "yyyy/MM/dd"},
        {"d.m.yy", "d.M.yy"},
        {"dd-mmm-yyy", "dd-MMM-yyyy"},
        // Quoted text stays text, and so does a letter the picker would read.
        {"DD 'de' MM \"h\" YYYY", "dd 'de' MM 'h' yyyy"},
        {"YYYY年MM月DD日", "yyyy'年'MM'月'dd'日'"},
    };
    for (const auto &c : cas)
        EXPECT_EQ(FormatDateSelecteur(QString::fromUtf8(c.langue)).toStdString(), c.picker) << c.langue;
}
