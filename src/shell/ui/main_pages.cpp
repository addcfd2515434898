#include "shell/ui/main_pages.h"

#include "advertising/ui/ad_page.h"
#include "advertising/ui/advertiser_report_tab.h"
#include "audience/alerts.h"
#include "audience/listener_polling.h"
#include "audience/ui/audience_page.h"
#include "foundation/ui/page_widgets.h"
#include "history/history_update.h"
#include "history/ui/artist_report_tab.h"
#include "history/ui/custom_report_tab.h"
#include "foundation/ui/database_save.h"
#include "history/shared_upload.h"
#include "history/ui/playlist_grid.h"
#include "history/ui/playlist_page.h"
#include "history/ui/shared_upload_group.h"
#include "history/ui/reports_page.h"
#include "media/podcasts.h"
#include "media/recording_scheduler.h"
#include "media/ui/cron_page.h"
#include "media/ui/podcast_page.h"
#include "media/scheduled_downloads.h"
#include "media/ui/downloads_page.h"
#include "media/ui/recording_page.h"
#include "shell/program_core.h"
#include "shell/settings.h"
#include "shell/ui/database_page.h"
#include "shell/ui/main_window.h"
#include "titling/titling.h"
#include "titling/ui/messages_page.h"
#include "titling/ui/titling_page.h"

#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ondi {
namespace {

// The station's details the PDF reports print, as typed on the options page.
TStationRapport stationRapport(TProgramme &programme)
{
    const TReglagesShell &r = programme.ReglagesShell();
    return {r.NomRadio, r.URLRadio, r.ResponsableRadio, r.MailRadio, r.TelephoneRadio, r.BanniereRadio};
}

void afficherPageOptions(QWidget *depuis)
{
    // Looked up at the click: the page is built before the window holds it.
    AfficherOnglets(depuis->window()->findChild<QWidget *>(QStringLiteral("PageOptions")));
}

QWidget *creerPageTitrage(TProgramme &programme, QWidget *parent)
{
    return new TPageTitrage(programme.Titrage(), parent);
}

// The custom messages exist only with the settings file's [Options]
// "Messages animateurs"; without it the page stays empty and disabled.
QWidget *creerPageMessages(TProgramme &programme, QWidget *parent)
{
    if (!ParametresFichier().MessagesAnimateurs) {
        auto *page = new QWidget(parent);
        page->setEnabled(false);
        return page;
    }
    return new TPageMessages(programme.Titrage().Emissions, programme.Titrage().Messages, parent);
}

// The recording tool: the recording page beside the journal of the
// recordings and the podcast uploads, with the podcast pages.
QWidget *creerPageEnregistrement(TProgramme &programme, QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *classeur = new QTabWidget(page);
    classeur->setObjectName(QStringLiteral("ClasseurPodcastFTP"));
    auto *enregistrement = new TPageEnregistrement(programme.Enregistrements(), programme.Titrage().Emissions);
    // The frame names the main page "PageEnregistrement".
    enregistrement->setObjectName(QStringLiteral("OngletEnregistrement"));
    enregistrement->NomWebCompatible = [](const QString &nom) { return NomWebCompatible(nom); };
    classeur->addTab(enregistrement, enregistrement->windowTitle());
    auto *podcasts = new TPagePodcasts(programme.Podcasts());
    classeur->addTab(podcasts, podcasts->windowTitle());
    QObject::connect(&programme.Audience().Alertes, &TAlertes::ReglagesModifies, podcasts, [podcasts](int type) {
        if (type == kAlertePodcasts)
            podcasts->ActualiserAlerte();
    });
    for (QWidget *reglages : {podcasts->PageFTP(), podcasts->PageEmissions(), podcasts->PageManuels()})
        classeur->addTab(reglages, reglages->windowTitle());
    auto *journal = new QPlainTextEdit;
    journal->setObjectName(QStringLiteral("Podcast_Journal"));
    journal->setReadOnly(true);
    journal->setAccessibleName(QStringLiteral("Journal"));
    classeur->addTab(journal, QStringLiteral("Journal"));
    auto *disposition = new QVBoxLayout(page);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->addWidget(classeur);
    return page;
}

// The broadcast pages in one page control: the titles database and the
// reports; the history joins them.
QWidget *creerPageDiffusion(TProgramme &programme, QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *classeur = new QTabWidget(page);
    classeur->setObjectName(QStringLiteral("ClasseurDiffusion"));
    auto *playlist = new TPagePlaylist(programme.Historique());
    classeur->addTab(playlist, playlist->windowTitle());

    auto *rapports = new TPageRapports(programme.Historique().RapportGlobal);
    rapports->NomRadio = [&programme] { return programme.ReglagesShell().NomRadio; };
    // Looked up at the click: the page is built before the window holds it.
    rapports->AfficherOptions = [rapports] {
        AfficherOnglets(rapports->window()->findChild<QWidget *>(QStringLiteral("PageOptions")));
    };
    rapports->OngletPerso().HorlogeActive = [&programme] { return programme.HorlogeActive(); };
    classeur->addTab(rapports, rapports->windowTitle());
    // The per-artist report, beside the general reports.
    auto *rapportArtiste = new TOngletRapportArtiste(programme.Historique().RapportArtiste);
    rapportArtiste->Station = [&programme] { return stationRapport(programme); };
    rapportArtiste->AfficherOptions = [rapportArtiste] { afficherPageOptions(rapportArtiste); };
    classeur->addTab(rapportArtiste, rapportArtiste->windowTitle());
    playlist->RapportArtiste = [rapportArtiste](const QString &artiste) {
        rapportArtiste->MenuPlaylist_Item8Click(artiste);
    };
    playlist->ActualiserArtistesRapport = [rapportArtiste] { rapportArtiste->ClientDataSetAfterOpen(); };
    QObject::connect(playlist->Grille()->Modele(), &QAbstractItemModel::modelReset, rapportArtiste,
                     &TOngletRapportArtiste::ClientDataSetAfterOpen);
    playlist->LibellesDeclarations = [rapports] { return rapports->LibellesDeclarations(); };
    // "Vider" offers a copy of the database first, with the settings it holds.
    playlist->SauvegarderBaseDonnees = [playlist, &programme] {
        TSauvegardeBaseDonnees sauvegarde;
        sauvegarde.Parent = playlist;
        sauvegarde.Dossier = programme.ReglagesShell().OptionArchivageRepertoire;
        sauvegarde.EnregistrerParametres = [] { return EnregistrerParametres(); };
        return SauvegarderBaseDonnees(sauvegarde);
    };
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

    playlist->Ouvrir();
    auto *disposition = new QVBoxLayout(page);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->addWidget(classeur);
    return page;
}

QWidget *creerPageTelechargements(TProgramme &programme, QWidget *parent)
{
    auto *page = new TPageTelechargements(programme.Telechargements(), *programme.Telechargements().Alerte, parent);
    return page;
}

QWidget *creerPageAudience(TProgramme &programme, QWidget *parent)
{
    return new TPageAudience(programme.Audience(), programme.Listes().Audience, programme.ReglagesAudience(), parent);
}

QWidget *creerPagePublicites(TProgramme &programme, QWidget *parent)
{
    auto *page = new TPagePublicites(programme.Publicites(), parent);
    TOngletRapportAnnonceur *rapport = page->ongletRapportAnnonceur();
    rapport->Station = [&programme] { return stationRapport(programme); };
    rapport->AfficherOptions = [rapport] { afficherPageOptions(rapport); };
    return page;
}

// The cron page shows the main clock's countdown and moves its count.
QWidget *creerPageCron(TProgramme &programme, QWidget *parent)
{
    auto *page = new TPageCron(programme.Cron(), parent);
    THorlogePrincipale &horloge = programme.HorlogePrincipale();
    page->DefinirCompteurCron = [&horloge](int compteur) { horloge.DefinirCompteurCron(compteur); };
    QObject::connect(&horloge, &THorlogePrincipale::AfficherLabelAppel, page, &TPageCron::AfficherLabelAppel);
    return page;
}

// The database page; its replacements close the main window it sits in.
QWidget *creerPageBaseDonnees(TProgramme &programme, QWidget *parent)
{
    auto *page = new TPageBaseDonnees(programme.ReglagesShell(), parent);
    page->EnregistrerParametres = [] { return EnregistrerParametres(); };
    page->PoserQuestionOperationLongues = [&programme] {
        return programme.HorlogePrincipale().Operations.PoserQuestionOperationLongues();
    };
    page->FermerDefinitivement = [page] {
        if (auto *fenetre = qobject_cast<TFicheOndivelkaster *>(page->window()))
            fenetre->FermerDefinitivement();
    };
    page->ActualiserInstantanes(false);
    return page;
}

} // namespace

const std::vector<TDescriptionPage> &PagesPrincipales()
{
    // Built-in French captions; the language file replaces them.
    static const std::vector<TDescriptionPage> pages = {
        {"PageTitrage", QStringLiteral("Titrage"), creerPageTitrage},
        {"PageMessages", QStringLiteral("Messages"), creerPageMessages},
        {"PageDiffusion", QStringLiteral("Diffusion"), creerPageDiffusion},
        {"PageAudience", QStringLiteral("Audience"), creerPageAudience},
        {"PageEnregistrement", QStringLiteral("Enregistrement"), creerPageEnregistrement},
        {"PageTelechargements", QStringLiteral("Téléchargements"), creerPageTelechargements},
        {"PagePublicites", QStringLiteral("Publicités"), creerPagePublicites},
        {"PageOverlapping", QStringLiteral("Crossfading"), {}},
        {"PageCron", QStringLiteral("Tâche cron"), creerPageCron},
        {"PageBaseDonnees", QStringLiteral("Base de données"), creerPageBaseDonnees},
        {"PageOptions", QStringLiteral("Paramètres"), {}},
    };
    return pages;
}

} // namespace ondi
