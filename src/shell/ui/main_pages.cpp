#include "shell/ui/main_pages.h"

#include "advertising/ad_planning_core.h"
#include "advertising/ui/ad_global_report_page.h"
#include "advertising/ui/ad_campaigns_page.h"
#include "advertising/ui/ad_config_page.h"
#include "advertising/ui/ad_page.h"
#include "advertising/ui/ad_web_access.h"
#include "advertising/ui/ad_tree_pages.h"
#include "advertising/ui/advertiser_report_tab.h"
#include "audience/alerts.h"
#include "audience/listener_polling.h"
#include "audience/ui/audience_page.h"
#include "audience/ui/curves_page.h"
#include "foundation/texts.h"
#include "foundation/translation_registry.h"
#include "foundation/ui/page_widgets.h"
#include "history/history_update.h"
#include "history/intro_counters.h"
#include "history/ui/artist_report_tab.h"
#include "history/ui/custom_report_tab.h"
#include "history/ui/intro_timing_page.h"
#include "history/ui/history_page.h"
#include "foundation/ui/database_save.h"
#include "history/shared_upload.h"
#include "history/ui/playlist_grid.h"
#include "history/ui/import_export_page.h"
#include "history/ui/playlist_page.h"
#include "history/ui/shared_upload_group.h"
#include "history/ui/reports_page.h"
#include "media/podcasts.h"
#include "media/recording_scheduler.h"
#include "media/ui/cron_page.h"
#include "media/ui/podcast_page.h"
#include "media/scheduled_downloads.h"
#include "media/ui/downloads_page.h"
#include "media/ui/overlap_page.h"
#include "media/ui/recording_page.h"
#include "shell/program_core.h"
#include "shell/settings.h"
#include "shell/ui/database_page.h"
#include "shell/ui/journal_memo.h"
#include "shell/ui/main_window.h"
#include "shell/ui/options_page.h"
#include "shell/ui/shortcut_options.h"
#include "advertising/ad_break_driver.h"
#include "titling/titling.h"
#include "titling/ui/broadcasts_page.h"
#include "titling/ui/messages_page.h"
#include "titling/ui/titling_page.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace ondi {
namespace {

// The station's details the PDF reports print, as typed on the options page.
TStationRapport stationRapport(TProgramme &programme)
{
    const TReglagesShell &r = programme.ReglagesShell();
    return {r.NomRadio, r.URLRadio, r.ResponsableRadio, r.MailRadio, r.TelephoneRadio, r.BanniereRadio};
}

// Read at the click: the settings page is built after the pages that lead
// to it.
std::function<void()> afficherPageOptions(const TLiensPages &liens)
{
    return [&liens] { AfficherOnglets(liens.Options); };
}

// Each journal memo shows its core's lines, newest first.
template<typename Emetteur, typename Signal>
void relierJournal(const Emetteur *coeur, Signal signal, QPlainTextEdit *journal)
{
    if (journal)
        QObject::connect(coeur, signal, journal, [journal](const QString &texte) { AjouterJournal(journal, texte); });
}

QWidget *creerPageTitrage(TProgramme &programme, TLiensPages &liens, QWidget *parent)
{
    auto *page = new TPageTitrage(programme.Titrage(), parent);
    // The next-broadcast labels follow the cycle; a broadcast being recorded
    // keeps its times.
    TPageEmissions *emissions = page->pageEmissions();
    QObject::connect(&programme.Titrage().Cycle, &TCycleTitrage::AfficherProchaineEmission, emissions,
                     &TPageEmissions::AfficherProchaineEmission);
    emissions->HorlogeActive = [&programme] { return programme.HorlogeActive(); };
    emissions->EmissionEnregistree = [&programme] { return programme.Enregistrements().SuivreEmissionEnregistree(); };
    QObject::connect(&programme.Enregistrements(), &TEnregistrementsEmissions::VerrouillerHorairesEnregistrement,
                     emissions, &TPageEmissions::VerrouillerHorairesEnregistrement);
    liens.Emissions = emissions;
    // Back from the tray, the broadcast running now is selected.
    liens.SelectionnerEnCours.push_back([emissions = QPointer(emissions)] {
        if (emissions)
            emissions->PageEmissionsShow();
    });
    return page;
}

// The custom messages exist only with the settings file's [Options]
// "Messages animateurs"; without it the page stays empty and disabled.
QWidget *creerPageMessages(TProgramme &programme, TLiensPages &liens, QWidget *parent)
{
    if (!ParametresFichier().MessagesAnimateurs) {
        auto *page = new QWidget(parent);
        page->setEnabled(false);
        return page;
    }
    TEmissions &emissions = programme.Titrage().Emissions;
    auto *page = new TPageMessages(emissions, programme.Titrage().Messages, parent);
    // Back from the tray, the message running now is selected.
    liens.SelectionnerEnCours.push_back([page = QPointer(page), &emissions] {
        const int enCours = emissions.IndexEvenementEnCours();
        if (page && enCours >= 0)
            page->AfficherEvenementEnCours(enCours);
    });
    return page;
}

// The recording tool: the recording page beside the journal of the
// recordings and the podcast uploads, with the podcast pages.
QWidget *creerPageEnregistrement(TProgramme &programme, TLiensPages &liens, QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *classeur = new QTabWidget(page);
    classeur->setObjectName(QStringLiteral("ClasseurPodcastFTP"));
    auto *enregistrement = new TPageEnregistrement(programme.Enregistrements(), programme.Titrage().Emissions);
    // The frame names the main page "PageEnregistrement".
    enregistrement->setObjectName(QStringLiteral("OngletEnregistrement"));
    enregistrement->NomWebCompatible = [](const QString &nom) { return NomWebCompatible(nom); };
    // Its recording indicator blinks with the main window's.
    QObject::connect(&programme.HorlogePrincipale(), &THorlogePrincipale::MontrerIndicateursEnregistrement,
                     enregistrement, &TPageEnregistrement::MontrerIndicateurEnregistrement);
    classeur->addTab(enregistrement, enregistrement->windowTitle());
    const QPointer<TPageEnregistrement> pointeur(enregistrement);
    // A broadcast's settings edited and not yet saved go with every save
    // and with the end.
    RegistreConfiguration().AjouterSauvegardeEnAttente([pointeur] {
        if (pointeur)
            pointeur->EnregistrerSiEnAttente();
    });
    liens.DossierChoisi.insert(QStringLiteral("Enregistrement_Repertoire"), [pointeur] {
        if (pointeur)
            pointeur->Enregistrement_RepertoireChange();
    });
    // The broadcasts added, renamed or deleted on the titling page, built
    // before this one, reach the recording list.
    if (TPageEmissions *emissions = liens.Emissions) {
        QObject::connect(emissions, &TPageEmissions::EmissionAjoutee, enregistrement,
                         &TPageEnregistrement::EmissionAjoutee);
        QObject::connect(emissions, &TPageEmissions::EmissionRenommee, enregistrement,
                         &TPageEnregistrement::EmissionRenommee);
        QObject::connect(emissions, &TPageEmissions::EmissionSupprimee, enregistrement,
                         &TPageEnregistrement::EmissionSupprimee);
    }
    auto *podcasts = new TPagePodcasts(programme.Podcasts());
    relierJournal(&programme.Enregistrements(), &TEnregistrementsEmissions::Journal,
                  podcasts->PageJournal()->findChild<QPlainTextEdit *>(QStringLiteral("Podcast_Journal")));
    classeur->addTab(podcasts, podcasts->windowTitle());
    QObject::connect(&programme.Audience().Alertes, &TAlertes::ReglagesModifies, podcasts, [podcasts](int type) {
        if (type == kAlertePodcasts)
            podcasts->ActualiserAlerte();
    });
    // The journal of the recordings and the uploads comes last.
    for (QWidget *cote :
         {podcasts->PageFTP(), podcasts->PageEmissions(), podcasts->PageManuels(), podcasts->PageJournal()})
        classeur->addTab(cote, cote->windowTitle());
    // Each tab shows its page's title in the language in force.
    RegistreTraduction().Inscrire(classeur, [classeur] {
        for (int i = 0; i < classeur->count(); ++i)
            classeur->setTabText(i, classeur->widget(i)->windowTitle());
    });
    auto *disposition = new QVBoxLayout(page);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->addWidget(classeur);
    return page;
}

// The broadcast pages in one page control: the titles database and the
// reports; the history joins them.
QWidget *creerPageDiffusion(TProgramme &programme, TLiensPages &liens, QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *classeur = new QTabWidget(page);
    classeur->setObjectName(QStringLiteral("ClasseurDiffusion"));
    auto *playlist = new TPagePlaylist(programme.Historique());
    classeur->addTab(playlist, playlist->windowTitle());
    // The history grid: read only once the start is over, its double click
    // turns to the titles grid, which refreshes it when it resumes.
    auto *historique = new TPageHistorique(programme.Historique());
    historique->HorlogeActive = [&programme] { return programme.HorlogeActive(); };
    historique->AtteindreLignePlaylist = [playlist](int champ, qint64 id) {
        playlist->AtteindreLignePlaylist(champ, id);
    };
    playlist->ActualiserHistorique = [&horloge = programme.Historique().HorlogeHistorique] { horloge.Relancer(); };
    classeur->addTab(historique, historique->windowTitle());

    auto *rapports = new TPageRapports(programme.Historique().RapportGlobal);
    rapports->NomRadio = [&programme] { return programme.ReglagesShell().NomRadio; };
    rapports->AfficherOptions = afficherPageOptions(liens);
    rapports->OngletPerso().HorlogeActive = [&programme] { return programme.HorlogeActive(); };
    classeur->addTab(rapports, rapports->windowTitle());
    // The per-artist report, beside the general reports.
    auto *rapportArtiste = new TOngletRapportArtiste(programme.Historique().RapportArtiste);
    rapportArtiste->Station = [&programme] { return stationRapport(programme); };
    rapportArtiste->AfficherOptions = afficherPageOptions(liens);
    classeur->addTab(rapportArtiste, rapportArtiste->windowTitle());
    playlist->RapportArtiste = [rapportArtiste](const QString &artiste) {
        rapportArtiste->MenuPlaylist_Item8Click(artiste);
    };
    playlist->ActualiserArtistesRapport = [rapportArtiste] { rapportArtiste->ClientDataSetAfterOpen(); };
    QObject::connect(playlist->Grille()->Modele(), &QAbstractItemModel::modelReset, rapportArtiste,
                     &TOngletRapportArtiste::ClientDataSetAfterOpen);
    playlist->LibellesDeclarations = [rapports] { return rapports->LibellesDeclarations(); };
    // "Vider" offers a copy of the database first, with the settings it holds.
    const auto sauvegarder = [&programme](QWidget *parent) {
        return [parent, &programme] {
            TSauvegardeBaseDonnees sauvegarde;
            sauvegarde.Parent = parent;
            sauvegarde.Dossier = programme.ReglagesShell().OptionArchivageRepertoire;
            sauvegarde.EnregistrerParametres = [] { return EnregistrerParametres(); };
            return SauvegarderBaseDonnees(sauvegarde);
        };
    };
    playlist->SauvegarderBaseDonnees = sauvegarder(playlist);
    historique->SauvegarderBaseDonnees = sauvegarder(historique);
    // "Consulter la base commune" only when the publisher's server is set.
    TEnvoiBDD &envoi = programme.Historique().EnvoiBDD;
    if (envoi.ServeurDefini())
        playlist->ConsulterBaseCommune = [playlist, &envoi] {
            const QModelIndex courant = playlist->Grille()->currentIndex();
            const QStringList ligne = playlist->LireLignePlaylist({kColonneArtiste, kColonneTitre},
                                                                  courant.isValid() ? courant.row() : -1);
            MenuPlaylist_Item11Click(envoi, playlist->ListerIdsSelection(kColonneId).size() > 1, ligne.value(0),
                                     ligne.value(1));
        };

    // The titles' import and export, and the batch worker behind the grid.
    auto *importExport = new TPageImportExport(programme.Historique().Reglages.ImportExport);
    classeur->addTab(importExport, importExport->windowTitle());
    RelierMaintenancePlaylist(*playlist, *importExport, programme.Historique().Maintenance);
    // What a file drop on the titles did goes to the Infos journal.
    QObject::connect(playlist, &TPagePlaylist::Information, &programme, &TProgramme::Informer);

    // The intro-timing page; an intro time edited in the grid reaches the
    // counters.
    TCompteursIntro &compteurs = programme.Compteurs();
    auto *introTiming = new TPageIntroTiming(compteurs);
    introTiming->OublierDerniereMinuteCompteurs = [&programme] {
        programme.EcransPublicitaires().DerniereMinuteCompteurs = -1;
    };
    classeur->addTab(introTiming, introTiming->windowTitle());
    playlist->IntroTimingModifie = [&compteurs](qint64 titreId, const QString &introTiming) {
        compteurs.IntroTimingModifie(titreId, introTiming.toDouble());
    };

    playlist->Ouvrir();
    // The take-down closes the grid; a title file imported shows its title.
    liens.FermerPlaylist = [playlist = QPointer(playlist)] {
        if (playlist)
            playlist->Fermer();
    };
    liens.AfficherTitreImporte = [playlist = QPointer(playlist)](qint64 titreId) {
        if (playlist)
            AfficherTitreImporte(*playlist, titreId);
    };
    auto *disposition = new QVBoxLayout(page);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->addWidget(classeur);
    return page;
}

QWidget *creerPageTelechargements(TProgramme &programme, TLiensPages &liens, QWidget *parent)
{
    auto *page = new TPageTelechargements(programme.Telechargements(), *programme.Telechargements().Alerte, parent);
    relierJournal(&programme.Telechargements(), &TTelechargementsPlanifies::Journal,
                  page->champs().Telechargements_Memo);
    liens.InitialisationTelechargementPossible = [page = QPointer(page)] {
        return page && page->InitialisationFichierPossible();
    };
    liens.InitialiserTelechargement = [page = QPointer(page)] {
        if (page)
            page->InitialiserFichierClick();
    };
    return page;
}

QWidget *creerPageAudience(TProgramme &programme, TLiensPages &liens, QWidget *parent)
{
    auto *page = new TPageAudience(programme.Audience(), programme.Listes().Audience, programme.ReglagesAudience(),
                                   parent, &programme.GraphiquesAudience());
    // The charts are computed once the start-up is over (the main clock runs).
    page->pageCourbes()->HorlogeActive = [&programme] { return programme.HorlogeActive(); };
    // The start-up's request of the charts: it runs from the message loop,
    // once the main clock runs.
    QTimer::singleShot(0, page->pageCourbes(), [courbes = page->pageCourbes()] {
        courbes->ActualiserGraphiques(true, courbes->Serveurs_GraphiqueSwitch->isChecked());
    });
    // The window's refresh key redraws the charts while they are shown.
    liens.ActualiserGraphiques = [courbes = QPointer(page->pageCourbes())] {
        if (!courbes || !courbes->isVisible())
            return false;
        courbes->ActualiserGraphiques(true, courbes->Serveurs_GraphiqueSwitch->isChecked());
        return true;
    };
    return page;
}

QWidget *creerPagePublicites(TProgramme &programme, TLiensPages &liens, QWidget *parent)
{
    auto *page = new TPagePublicites(programme.Publicites(), parent);
    page->AjouterPagesCampagnes(programme.EditeurCampagnes(), &programme.EcransPublicitaires());
    page->pageRapportGlobal()->HorlogeActive = [&programme] { return programme.HorlogeActive(); };
    page->HorlogeActive = [&programme] { return programme.HorlogeActive(); };
    TOngletRapportAnnonceur *rapport = page->ongletRapportAnnonceur();
    rapport->Station = [&programme] { return stationRapport(programme); };
    rapport->AfficherOptions = afficherPageOptions(liens);
    // The web access journal: the report's exchanges and the spots a break
    // could not place.
    QPlainTextEdit *journal = page->pageConfiguration()->Publicites_AccesWeb->Publicites_AccesWeb_Journal;
    relierJournal(&programme.Publicites().RapportWeb, &TRapportPublicitesWeb::AjouterJournal, journal);
    QObject::connect(&programme.EcransPublicitaires(), &TEcransPublicitaires::SpotNonPlace, journal,
                     [journal](qint64 ecran, const QString &campagne, TRaisonSpotNonPlace raison) {
                         AjouterJournal(journal, LigneSpotNonPlace(ecran, campagne, raison));
                     });
    // The start fills the trees once it has read the stored re-planning
    // request: the programme only when none is pending.
    programme.ConstruireArbreProgrammation = [arbre = QPointer(page->pageProgrammation())] {
        if (arbre)
            arbre->ConstruireArbreProgrammation();
    };
    programme.ActualiserHistoriquePublicites = [arbre = QPointer(page->pageHistorique())] {
        if (arbre)
            arbre->ActualiserHistoriquePublicites();
    };
    liens.DossierChoisi.insert(QStringLiteral("PubConfig_RepertoireDestination"),
                               [config = QPointer(page->pageConfiguration())] {
                                   if (config)
                                       config->PubConfig_RepertoireDestinationFin();
                               });
    liens.DossierChoisi.insert(QStringLiteral("PubCampagnes_Sources"), [campagnes = QPointer(page->pageCampagnes())] {
        if (campagnes)
            campagnes->PubCampagnes_SourcesChoisi();
    });
    return page;
}

// The cron page shows the main clock's countdown and moves its count.
QWidget *creerPageCron(TProgramme &programme, TLiensPages &, QWidget *parent)
{
    auto *page = new TPageCron(programme.Cron(), parent);
    THorlogePrincipale &horloge = programme.HorlogePrincipale();
    page->DefinirCompteurCron = [&horloge](int compteur) { horloge.DefinirCompteurCron(compteur); };
    QObject::connect(&horloge, &THorlogePrincipale::AfficherLabelAppel, page, &TPageCron::AfficherLabelAppel);
    return page;
}

// The crossfading page reads its folder only once the start-up is over.
QWidget *creerPageOverlapping(TProgramme &programme, TLiensPages &, QWidget *parent)
{
    auto *page = new TPageOverlapping(programme.ReglagesOverlap(), parent);
    page->demarrageTermine = [&programme] { return programme.HorlogeActive(); };
    // A folder typed and not yet left is the one the settings hold, at the
    // end as well (an end by signal leaves no field).
    RegistreConfiguration().AjouterSauvegardeEnAttente([page = QPointer(page)] {
        if (page)
            page->PrendreDossierSaisi();
    });
    return page;
}

// The database page; its replacements close the main window it sits in.
QWidget *creerPageBaseDonnees(TProgramme &programme, TLiensPages &, QWidget *parent)
{
    auto *page = new TPageBaseDonnees(programme.ReglagesShell(), parent);
    page->EnregistrerParametres = [] { return EnregistrerParametres(); };
    page->PoserQuestionOperationLongues = [&programme] {
        return programme.HorlogePrincipale().Operations.PoserQuestionOperationLongues();
    };
    page->ArreterOperationsLongues = [&programme] {
        programme.HorlogePrincipale().Operations.ArreterOperationsLongues();
    };
    page->FermerDefinitivement = [page] {
        if (auto *fenetre = qobject_cast<TFicheOndivelkaster *>(page->window()))
            fenetre->FermerDefinitivement();
    };
    page->ActualiserInstantanes(false);
    return page;
}

// The settings page, with the shared titles database option among the
// program's options.
QWidget *creerPageOptions(TProgramme &programme, TLiensPages &liens, QWidget *parent)
{
    auto *page = new TPageOptions(programme.ReglagesShell(), AdressesEditeurConstruction(), parent);
    page->AjouterOptionConfiguration(new TGroupeEnvoiBDD(programme.Historique().EnvoiBDD));
    page->RemplirLangues(programme.Langues());
    QObject::connect(page, &TPageOptions::LangueChoisie, page,
                     [&programme](const QString &langue) { programme.ListeLanguesSelect(langue); });
    liens.Options = page;
    // The shortcut options act on the page's two boxes.
    liens.Raccourcis = new TOptionsRaccourcis(page, page->Options_Option1(), page->Options_Option2());
    return page;
}

} // namespace

const std::vector<TDescriptionPage> &PagesPrincipales()
{
    static const std::vector<TDescriptionPage> pages = {
        {"PageTitrage", 412, creerPageTitrage},
        {"PageMessages", 413, creerPageMessages},
        {"PageDiffusion", 414, creerPageDiffusion},
        {"PageAudience", 415, creerPageAudience},
        {"PageEnregistrement", 416, creerPageEnregistrement},
        {"PageTelechargements", 417, creerPageTelechargements},
        {"PagePublicites", 418, creerPagePublicites},
        {"PageOverlapping", 419, creerPageOverlapping},
        {"PageCron", 420, creerPageCron},
        {"PageBaseDonnees", 421, creerPageBaseDonnees},
        {"PageOptions", 422, creerPageOptions},
    };
    return pages;
}

} // namespace ondi
