#include "shell/program_core.h"

#include "advertising/ad_break_driver.h"
#include "advertising/ad_campaign_editor.h"
#include "advertising/ad_files.h"
#include "advertising/ad_planning_core.h"
#include "advertising/ad_workers.h"
#include "audience/audience_graphs.h"
#include "audience/audience_workers.h"
#include "audience/listener_polling.h"
#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/database_copy_worker.h"
#include "foundation/database_snapshots.h"
#include "foundation/dates.h"
#include "foundation/files.h"
#include "foundation/platform/program.h"
#include "foundation/platform/resources.h"
#include "foundation/strings.h"
#include "foundation/texts.h"
#include "history/history_update.h"
#include "history/history_workers.h"
#include "history/intro_counters.h"
#include "history/playlist_columns.h"
#include "media/audio_services.h"
#include "media/cron_task.h"
#include "media/media_workers.h"
#include "media/podcasts.h"
#include "media/recording_scheduler.h"
#include "media/scheduled_downloads.h"
#include "shell/data_folder.h"
#include "shell/embedded_resources.h"
#include "shell/installation.h"
#include "shell/language.h"
#include "shell/shutdown.h"
#include "shell/version_exchange.h"
#include "shell/startup_passes.h"
#include "titling/send_settings.h"
#include "titling/sources.h"
#include "titling/title_filters.h"
#include "titling/titling.h"
#include "titling/titling_settings.h"
#include "titling/titling_workers.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcProgramme, "ondivelkaster.program", QtInfoMsg)

namespace ondi {

namespace {

QString cheminBase()
{
    return DossierDonnees() + NomExecutable() + QStringLiteral(".db");
}

QString cheminLangue()
{
    return DossierDonnees() + NomExecutable() + QStringLiteral(".lng");
}

QString titreFenetre()
{
    return QStringLiteral("%1 %2").arg(QLatin1String(kNomProduit), VersionProgramme(4));
}

} // namespace

TProgramme::TProgramme(QObject *parent)
    : QObject(parent)
{
    m_horloge = new QTimer(this);
    m_horloge->setObjectName(QStringLiteral("Horloge"));
    m_horloge->setInterval(1000);
    connect(m_horloge, &QTimer::timeout, this, [this] { HorlogeTimer(MaintenantUnixLocale()); });

    m_envoiServeursDiffusion = new QTimer(this);
    m_envoiServeursDiffusion->setObjectName(QStringLiteral("HorlogeEnvoiServeursDiffusion"));
    m_envoiServeursDiffusion->setInterval(1000);
    connect(m_envoiServeursDiffusion, &QTimer::timeout, this,
            [this] { HorlogeEnvoiServeursDiffusionTimer(MaintenantUnixLocale()); });

    m_horlogeTelechargements = new QTimer(this);
    m_horlogeTelechargements->setObjectName(QStringLiteral("HorlogeTelechargements"));
    m_horlogeTelechargements->setInterval(1000);
    connect(m_horlogeTelechargements, &QTimer::timeout, this, [this] {
        if (m_telechargements)
            m_telechargements->HorlogeTelechargementsTimer(MaintenantUnixLocale());
    });

    RegistreDemarrage().Vider();
    inscrireEtapes();
}

TProgramme::~TProgramme()
{
    if (m_lance)
        Arreter();
    else
        libererCoeurs();
    m_plugin.Terminer();
    RegistreDemarrage().Vider();
    // The run is over: nothing of it is loading any more.
    DefinirChargementEnCours(false);
}

// --- The start ----------------------------------------------------------------------------

TResultatDemarrage TProgramme::Demarrer()
{
    if (!RegistreDemarrage().Executer(34))
        return TResultatDemarrage::BaseDonneesInaccessible;
    return TResultatDemarrage::Demarre;
}

// The steps of the start that need no window, numbered as the sequence
// numbers them; the main window registers its own once it is built (after
// step 34: its pages show the settings and lists loaded by then).
void TProgramme::inscrireEtapes()
{
    TRegistreDemarrage &r = RegistreDemarrage();
    r.Ajouter(4, QStringLiteral("Dossier de données"), [] { PreparerDossierDonnees(); });
    r.Ajouter(5, QStringLiteral("Progression"), [this] { emit Avancer(); });
    // The devices are listed once; the recordings get them with their core.
    r.Ajouter(10, QStringLiteral("Périphériques audio"),
              [this] { m_peripheriques = ListerPeripheriquesEnregistrement(); });
    r.Ajouter(12, QStringLiteral("Fichiers du dossier du programme"), [] {
        DeplacerFichiersProgramme();
        DefinirCheminBDD(cheminBase());
    });
    // Until every key is read, a save writes no key: a half-loaded run must
    // never overwrite the stored settings with defaults.
    r.Ajouter(16, QStringLiteral("Chargement"), [] { DefinirChargementEnCours(true); });
    r.Ajouter(17, QStringLiteral("Fichier des serveurs"), [] { RenommerFichierServeurs(); });
    r.Ajouter(18, QStringLiteral("Mode de démarrage"), [this] { deciderModeDemarrage(); });
    // After an installation or update: the entry that lets the system
    // uninstall this installation. A failure only costs the entry.
    r.Ajouter(20, QStringLiteral("Entrée de désinstallation"), [this] {
        if (apresInstallation() && !EcrireEntreeDesinstallation(CheminExecutable()))
            qCInfo(lcProgramme) << "the uninstall entry could not be written";
    });
    r.Ajouter(21, QStringLiteral("Fichier de langue"),
              [this] { InstallerFichierLangue(cheminLangue(), apresInstallation()); });
    r.Ajouter(22, QStringLiteral("Langue intégrée"), [this] { m_langues = PreparerFichierLangue(cheminLangue()); });
    // The settings file, and a database replacement asked for at the
    // previous run, before the database opens.
    r.Ajouter(23, QStringLiteral("Fichier de paramètres"), [this] { lireParametres(); });
    r.Ajouter(25, QStringLiteral("Langue"), [this] {
        appliquerLangue();
        emit Avancer();
    });
    // In the operator's language: a database replacement asked for at the
    // previous run that was refused or failed.
    r.Ajouter(25, QStringLiteral("Requête de base de données"), [this] {
        const QString texte = TexteRequeteBaseNonTraitee(m_requeteBase);
        if (texte.isEmpty())
            return;
        qCWarning(lcProgramme).noquote() << texte;
        if (AfficherAvertissement)
            AfficherAvertissement(texte);
    });
    // After an installation or update, the database as the older version
    // left it is kept before the new one opens (and migrates) it.
    r.Ajouter(26, QStringLiteral("Instantanés"),
              [this] { ActualiserInstantanes(cheminBase(), apresInstallation() && QFileInfo::exists(cheminBase())); });
    r.Ajouter(27, QStringLiteral("Base de données"), [this] {
        if (!ouvrirBaseDonnees())
            RegistreDemarrage().Interrompre();
    });
    // The cores are built once the database is open; a failure here is not
    // guarded: nothing after it could run without them.
    r.Ajouter(28, QStringLiteral("Modules"), [this] {
        emit Avancer();
        construireCoeurs();
    });
    r.Ajouter(29, QStringLiteral("Plugin"), [this] {
        m_plugin.LigneCommande = ParametresFichier().PluginODK;
        m_plugin.Lancer();
    });
    // Right after the plug-in: the passes must be done before any list or
    // page reads the titles and the history.
    r.Ajouter(30, QStringLiteral("Traitements des données"), [] { ExecuterTraitementsDemarrage(); });
    r.Ajouter(31, QStringLiteral("Lecture des paramètres"), [this] { chargerConfiguration(); });
    r.Ajouter(32, QStringLiteral("Progression"), [this] { emit Avancer(); });
    r.Ajouter(34, QStringLiteral("Chargement des listes"), [this] {
        chargerListes();
        if (m_editeurCampagnes)
            m_editeurCampagnes->Initialiser();
    });
    r.Ajouter(35, QStringLiteral("Minuteries"), [this] { lancerHorloges(); });
    r.Ajouter(37, QStringLiteral("Horloge principale"), [this] {
        // The 10-minute save counts from the end of the start.
        DefinirDerniereSauvegardeParametres(m_maintenantLancement);
        m_horloge->start();
    });
    // Once the main clock runs the history grid fills at once.
    r.Ajouter(39, QStringLiteral("Historique"), [this] { m_historique->HorlogeHistorique.Relancer(); });
    r.Ajouter(42, QStringLiteral("Progression"), [this] { emit Avancer(); });
    r.Ajouter(48, QStringLiteral("Requête publicitaire"), [this] { lireRequetePublicites(); });
}

QString TProgramme::premierArgument() const
{
    return Arguments.value(0);
}

bool TProgramme::apresInstallation() const
{
    return premierArgument().compare(QStringLiteral("/N"), Qt::CaseInsensitive) == 0;
}

void TProgramme::deciderModeDemarrage()
{
    const QString premier = premierArgument();
    if (QFileInfo::exists(CheminFichierParametres())) {
        if (premier.compare(QStringLiteral("/P"), Qt::CaseInsensitive) == 0)
            m_modeDemarrage = kModeCache;
        else if (premier.compare(QStringLiteral("/M"), Qt::CaseInsensitive) == 0)
            m_modeDemarrage = kModeVisible;
        else
            m_modeDemarrage = kModeIndecis;
        return;
    }
    // The first run: started with the session from now on, and in the menu.
    m_modeDemarrage = kModeVisible;
    CreerRaccourcisPremierDemarrage(titreFenetre());
}

void TProgramme::ListeLanguesSelect(const QString &langue)
{
    // A journal under way stops before any text changes: it would mix two
    // languages. The statistics page gives "Générer" back with the texts.
    if (m_audience)
        m_audience->Statistiques.ArreterJournal();
    ParametresFichier().Langue = AppliquerLangue(cheminLangue(), m_langues, langue);
}

void TProgramme::appliquerLangue()
{
    ParametresFichier().Langue = AppliquerLangue(cheminLangue(), m_langues, ParametresFichier().Langue);
}

void TProgramme::lireParametres()
{
    ParametresFichier() = LireFichierParametres(CheminFichierParametres());
    AppliquerParametresFichier(ParametresFichier());
    m_requeteBase = TraiterRequeteBaseDonnees(CheminFichierParametres(), cheminBase());
}

bool TProgramme::ouvrirBaseDonnees()
{
    DefinirCheminBDD(cheminBase());
    DefinirQuestionVersionPlusRecente(QuestionVersionPlusRecente);
    m_echecBaseDonnees = {};
    if (OuvrirBaseDonnees())
        return true;
    m_echecBaseDonnees = {CheminBDD(), ErreurOuvertureBDD()};
    FermerBaseDonnees();
    return false;
}

QString TexteBaseDonneesInaccessible(const TEchecBaseDonnees &echec)
{
    QString texte = u'\n' + RemplacerTout(QStringLiteral("%"), QLatin1String(kNomProduit), Texte(151));
    if (echec.Raison.isEmpty())
        return texte;
    texte += QStringLiteral("\n\n") + QDir::toNativeSeparators(echec.Chemin) + u'\n' + echec.Raison;
    return texte + QStringLiteral("\n\n") + Texte(648);
}

void TProgramme::construireCoeurs()
{
    // Each core is wired into those built before it: the history hangs on
    // the titling's cycle, the audience gives the history its listener
    // total, the recordings follow the titling's broadcasts and are started
    // by its cycle; the planner is reached through the lists' services.
    construireTitrage();
    construireHistorique();
    construireAudience();
    construireEnregistrements();
    construirePublicites();
    // The list kinds register over the cores' lists; they are read at step 34.
    InscrireListesProgramme(RegistreListes(), m_listes, *m_publicites);
    // A change of the broadcasts re-plans the ads of the days it touches.
    m_titrage->Emissions.DemanderRecalculPublicites = [this](qint64 debut, qint64 fin, int jours, int delai) {
        m_publicites->DemanderRecalculPublicites(debut, fin, jours, delai);
    };
    // The downloads engine takes its items again each time their list is read.
    construireTelechargements();
    m_miseAJour = std::make_unique<TMiseAJourInfos>();
    m_miseAJour->NomRadio = [this] { return m_reglagesShell.NomRadio; };
    construireCompteurs();
    construireHorlogePrincipale();
    inscrireTraitements();
}

void TProgramme::construireTitrage()
{
    m_titrage = std::make_unique<TTitrage>(m_listes.Titrage);
    m_titrage->Cycle.FichierTitreEnCours = DossierDonnees() + NomExecutable() + QStringLiteral(".txt");
    // The send step: the queue to the web site and the push to the servers.
    m_titrage->Envoi.MotDePasse = ParametresFichier().MotDePasseMessages;
    m_titrage->Messages.MotDePasseMessages = ParametresFichier().MotDePasseMessages;
    m_titrage->Poussee.DelaiEnvoiServeurs = ParametresFichier().DelaiEnvoiServeurs;
    // The song of each send is looked up in the titles database on its
    // worker, with the genre and support labels in force when it starts.
    m_titrage->Envoi.CopierRechercheChanson = [] {
        return TRechercheChanson(
            [genres = Genres(), supports = Supports()](const QString &artiste, const QString &titre) {
                return ChercherChansonBDD(
                    artiste, titre, [&](const QString &code) { return LibelleCode(code, genres); },
                    [&](const QString &code) { return LibelleCode(code, supports); });
            });
    };
}

void TProgramme::construireHistorique()
{
    // Each change of the title on air, and each broadcast start, goes to
    // the history.
    m_historique = std::make_unique<TMiseAJourHistorique>();
    m_historique->FiltrerTitre = [this](const QString &titre) {
        return AppliquerFiltresTitre(titre, m_listes.Titrage.ModificationsTitrage.elements);
    };
    m_historique->IndexEmissionEnCours = [this] { return m_titrage->Emissions.IndexEmissionEnCours(); };
    const auto mettreAJourHistorique = [this](const QString &titre) {
        m_historique->MettreAJourHistorique(titre, false);
    };
    connect(&m_titrage->Cycle, &TCycleTitrage::MettreAJourHistorique, m_historique.get(), mettreAJourHistorique);
    connect(&m_titrage->Emissions, &TEmissions::MettreAJourHistorique, m_historique.get(), mettreAJourHistorique);
    // The history grid reads again just after each new play, and each
    // minute: the title cycle re-arms its timer whenever it is idle.
    THorlogeHistorique &horlogeHistorique = m_historique->HorlogeHistorique;
    connect(m_historique.get(), &TMiseAJourHistorique::DiffusionAjoutee, &horlogeHistorique,
            &THorlogeHistorique::Relancer);
    connect(&m_titrage->Cycle, &TCycleTitrage::RelancerHorlogeHistorique, &horlogeHistorique,
            &THorlogeHistorique::RelancerMinute);
    // A history that stops (or starts again) writing says so in Infos.
    connect(m_historique.get(), &TMiseAJourHistorique::Journal, this, &TProgramme::Informer);
    // The publication of the recent history carries the station's details
    // and posts with the shared password.
    TPublicationHistorique &publication = m_historique->Publication;
    publication.Station = [this] {
        const TReglagesShell &r = m_reglagesShell;
        return TStationPublication{r.NomRadio, r.URLRadio, r.ResponsableRadio, r.MailRadio, r.TelephoneRadio};
    };
    publication.MotDePasse = ParametresFichier().MotDePasseMessages;
    publication.HorlogeActive = [this] { return HorlogeActive(); };
    // Each upload of the shared titles database filters with the filters in
    // force when it starts, on its own copy.
    m_historique->EnvoiBDD.CopierFiltresTitre = [this] {
        return [filtres = m_listes.Titrage.ModificationsTitrage.elements](const QString &titre) {
            return AppliquerFiltresTitre(titre, filtres);
        };
    };
}

void TProgramme::construireAudience()
{
    // The listener polling; every history row carries its listener total.
    m_reglagesAudience.HoteServiceAudience = ParametresFichier().HoteServiceAudience;
    m_reglagesAudience.MotDePasse = ParametresFichier().MotDePasseMessages;
    m_audience = std::make_unique<TSondageAudience>(m_listes.Audience, m_reglagesAudience);
    m_historique->TotalAuditeurs = [this] { return m_audience->TotalAuditeurs(); };
    // The audience curves: the chart, archive and upload jobs.
    m_graphiquesAudience = std::make_unique<TGraphiquesAudience>(m_listes.Audience, m_reglagesAudience);
}

void TProgramme::construireEnregistrements()
{
    // The recording of the broadcasts whose recording is on, started and
    // stopped by the title cycle.
    m_enregistrements = std::make_unique<TEnregistrementsEmissions>(m_titrage->Emissions);
    m_enregistrements->PeripheriquesEnregistrement = m_peripheriques;
    m_enregistrements->NomExecutable = NomExecutable();
    m_enregistrements->NomRadio = [this] { return m_reglagesShell.NomRadio; };
    m_enregistrements->ListePodcasts = &m_listes.Media.Podcasts;
    connect(&m_titrage->Cycle, &TCycleTitrage::PlanifierEnregistrement, m_enregistrements.get(),
            qOverload<int, qint64>(&TEnregistrementsEmissions::PlanifierEnregistrement));

    // The podcast queue: a finished recording joins it, the title cycle
    // starts what falls due, and its journal is the recordings' one.
    m_podcasts = std::make_unique<TPodcasts>(m_listes.Media.Podcasts);
    m_podcasts->Journal = [this](const QString &texte) { emit m_enregistrements->Journal(texte); };
    // A failed upload raises the podcast alert with the other alerts' settings.
    m_podcasts->Alerte = &m_reglagesAudience.Alertes.Podcasts;
    m_podcasts->DeclencherAlerte = [this](bool fenetre, bool url, bool uneFois,
                                          const QList<QPair<QString, QString>> &paires, int type,
                                          const QString &adresse) {
        m_audience->Alertes.DeclencherAlerte(fenetre, url, uneFois, paires, type, adresse);
    };
    m_enregistrements->AjouterPodcast = [this](TPodcast &p) {
        m_enregistrements->ReglagesPodcast = m_podcasts->Reglages.ReglagesEmissions();
        const int index = m_podcasts->EnregistrerInfosPodcast(p, false);
        if (index >= 0)
            p = m_podcasts->Liste().at(index);
    };
    connect(&m_titrage->Cycle, &TCycleTitrage::PlanifierPodcasts, m_podcasts.get(), &TPodcasts::PlanifierPodcasts);
}

void TProgramme::construirePublicites()
{
    // The ad planner: every change of what a plan depends on asks for a
    // re-planning, which the main clock starts when it falls due.
    m_publicites = std::make_unique<TPlanificationPublicites>();
    m_publicites->HorlogeActive = [this] { return HorlogeActive(); };
    // The advertising page's settings; the minutes' gap and the preparation
    // lead come from the settings file.
    TConfigurationPublicites &configuration = m_publicites->Configuration;
    configuration.EcartEcrans = ParametresFichier().EcartEcrans;
    configuration.CopieEcrans = ParametresFichier().CopieEcrans;
    configuration.HorlogeActive = [this] { return HorlogeActive(); };
    const TReglagesPublicites &reglages = configuration.Reglages;
    m_publicites->SpotsMaximum = [&reglages] { return reglages.Maximum; };
    m_publicites->SpotsAutopromotions = [&reglages] { return reglages.Ratio; };
    m_publicites->MinutesEcrans = [&reglages] {
        QStringList minutes;
        for (int minute : reglages.Minutes)
            minutes.append(MinuteDeuxChiffres(minute));
        return minutes;
    };

    // The break driver; its silent placeholder file is a compiled-in resource.
    InitialiserRessources();
    m_ecransPublicitaires = std::make_unique<TEcransPublicitaires>();
    m_ecransPublicitaires->CopieEcrans = ParametresFichier().CopieEcrans;
    m_ecransPublicitaires->Reglages = [&configuration] { return configuration.Reglages; };
    m_ecransPublicitaires->TotalAuditeurs = [this] { return m_audience->TotalAuditeurs(); };
    // A break handed to the playout software before a restart airs at its
    // minute all the same: its stamp and the planner go on from what was
    // placed in it.
    const QDateTime demarrage = QDateTime::currentDateTime();
    m_ecransPublicitaires->ReprendreEcransPrepares(UnixLocale(demarrage), demarrage.toSecsSinceEpoch());
    // The configuration page brings the interface on disk in line with the
    // driver's own file routines, and a change of minutes refreshes the
    // counters window's break at the next second.
    configuration.Outils.NomGenerique = [](const QString &modele, int numero, bool intro, bool fin) {
        return NomGenerique(modele, numero, intro, fin);
    };
    configuration.Outils.CreerFichierBlanc = [](const QString &dossier, const QString &nom) {
        CreerFichierBlanc(dossier, nom);
    };
    configuration.Outils.EcrirePlaylistPublicites = [](const QString &chemin, const QStringList &fichiers) {
        EcrirePlaylistPublicites(chemin, fichiers);
    };
    configuration.Outils.ConstruirePlaylist = [](bool m3u, const QStringList &fichiers) {
        return ConstruirePlaylist(m3u, fichiers);
    };
    configuration.OublierDerniereMinuteCompteurs = [this] { m_ecransPublicitaires->DerniereMinuteCompteurs = -1; };
    // A re-planning leaves the breaks already prepared as they were handed
    // to the playout software, so their stamp finds the spots that air.
    m_publicites->EcransPrepares = [this] {
        const QDateTime maintenant = QDateTime::currentDateTime();
        return m_ecransPublicitaires->DernierEcranPrepare(UnixLocale(maintenant), maintenant.toSecsSinceEpoch());
    };
    // A spot the playout software will not play is said in the log (the
    // window adds it to the advertising journal).
    connect(m_ecransPublicitaires.get(), &TEcransPublicitaires::SpotNonPlace, this,
            [](qint64 ecran, const QString &campagne, TRaisonSpotNonPlace raison) {
                qCWarning(lcProgramme).noquote() << LigneSpotNonPlace(ecran, campagne, raison);
            });

    // The advertisers' web report follows each saved change of the lists
    // and each listener stamp of a break.
    TRapportPublicitesWeb *rapportWeb = &m_publicites->RapportWeb;
    rapportWeb->Maintenant = [] { return MaintenantUnixLocale(); };
    connect(&m_listes.Publicites, &TListesPublicites::EnvoyerRapportPublicitesWeb, rapportWeb,
            [rapportWeb] { rapportWeb->EnvoyerRapportPublicitesWeb(false); });
    connect(m_ecransPublicitaires.get(), &TEcransPublicitaires::EnvoyerRapportPublicitesWeb, rapportWeb,
            &TRapportPublicitesWeb::EnvoyerRapportPublicitesWeb);
}

// --- The lists (one step) -----------------------------------------------------------------
// Every kind, registered with the cores, is read from its table. The
// planner exists first: the campaign and advertiser saves ask it for the
// re-plannings their changes call for.
void TProgramme::chargerListes()
{
    TChargementListes chargement;
    chargement.ChargerListe = [](TTypeListe type) { return ChargerListe(type); };
    // The broadcasts and messages once the passes and the keys are through;
    // their week maps are computed from here.
    chargement.ChargerEmissions = [this] { m_titrage->Emissions.ChargerEmissions(); };
    chargement.ChargerEvenements = [this] { m_titrage->Emissions.ChargerEvenements(); };
    // A failed reading of the keys keeps the save off for the run.
    chargement.TerminerChargement = [this] {
        if (m_configurationLue)
            DefinirChargementEnCours(false);
    };
    chargement.NettoyerPublicites = [this] {
        NettoyerPublicites(MaintenantUnixLocale(), m_publicites->JoursAPlanifier);
    };
    ChargerListesDemarrage(chargement);
}
// --- End of the lists step -----------------------------------------------------------------

void TProgramme::construireTelechargements()
{
    m_telechargements = std::make_unique<TTelechargementsPlanifies>(m_listes.Media.Telechargements);
    m_telechargements->EcartTelechargements = ParametresFichier().EcartTelechargements;
    // A download given up raises the download alert with the other alerts' settings.
    m_telechargements->Alerte = &m_reglagesAudience.Alertes.Telechargements;
    m_telechargements->DeclencherAlerte = [this](bool fenetre, bool url, bool uneFois,
                                                 const QList<QPair<QString, QString>> &paires, int type,
                                                 const QString &adresse) {
        m_audience->Alertes.DeclencherAlerte(fenetre, url, uneFois, paires, type, adresse);
    };
    m_telechargements->Charger();
    // A list read again (a database replaced) gives the engine new items.
    connect(&RegistreListes(), &TRegistreListes::ListeChargee, m_telechargements.get(), [this](TTypeListe type) {
        if (type == kListeTelechargements)
            m_telechargements->Charger();
    });
}

// The counters follow the local title file the title reading last read,
// the running broadcast, and the titles as the history stores them.
void TProgramme::construireCompteurs()
{
    m_compteurs = std::make_unique<TCompteursIntro>();
    m_compteurs->FiltrerTitre = [this](const QString &titre) {
        return AppliquerFiltresTitre(titre, m_listes.Titrage.ModificationsTitrage.elements);
    };
    m_compteurs->TexteTitreEnCours = [this](const QString &chemin) {
        // Slot 1 is the default source, slot 0 the one in force.
        const auto &sources = m_titrage->Sources.SourcesALire.Sources;
        const bool local = sources[1].TypeSource == kSourceFichierLocal
            || (sources[1].Titre.isEmpty() && sources[0].TypeSource == kSourceFichierLocal);
        return local ? LirePremiereLigneFichier(chemin) : QString();
    };
    m_compteurs->LirePremiereLigne = [](const QString &chemin) { return LirePremiereLigneFichier(chemin); };
    m_compteurs->EmissionEnCours = [this] { return m_titrage->Emissions.IndexEmissionEnCours() >= 0; };
    connect(&m_titrage->Sources, &TLectureSources::SurveillerFichier, m_compteurs.get(),
            &TCompteursIntro::SurveillerTitreEnCours);
    connect(&m_titrage->Cycle, &TCycleTitrage::EmissionChangee, m_compteurs.get(),
            [this](int emission) { m_compteurs->EmissionChangee(emission >= 0); });
}

void TProgramme::construireHorlogePrincipale()
{
    // The main clock: the title cycle each second, then the rest of the
    // tick. The Yes/No question of the long operations is the windows'.
    auto &h = m_horlogePrincipale;
    h.ExecuterCycleTitrage = [this](qint64 t) {
        m_titrage->Cycle.Reglages.NomRadio = m_reglagesShell.NomRadio;
        // The recordings queue their podcasts with the page's defaults.
        m_enregistrements->ReglagesPodcast = m_podcasts->Reglages.ReglagesEmissions();
        m_titrage->Cycle.ExecuterCycleTitrage(t);
    };
    h.EnregistrerParametres = [] { EnregistrerParametres(); };
    h.Operations.EnregistrementEnCours = [this] { return m_enregistrements->EnregistrementEnCours(); };
    h.Operations.ArreterEnregistrement = [this] { m_enregistrements->ArreterEnregistrement(); };
    h.Operations.EnvoiPodcastEnCours = [this] { return m_podcasts->EnvoiPodcastEnCours(); };
    h.Operations.ArreterEnvoiPodcast = [this] { m_podcasts->ArreterEnvoiPodcast(); };
    h.Operations.TelechargementEnCours = [this] { return m_telechargements->TelechargementEnCours(); };
    h.Operations.ArreterTelechargements = [this] { m_telechargements->ArreterTelechargements(); };
    h.Operations.TestEnregistrementEnCours = [this] { return m_enregistrements->TestEnCours(); };
    h.Operations.ArreterTestEnregistrement = [this] { m_enregistrements->LibererThreadTestEnregistrement(); };
    // The true instant goes with the local reading: in the hour the local
    // clock repeats in autumn the reading alone does not tell the two apart.
    h.GererEcransPublicitaires = [this] {
        const QDateTime maintenant = QDateTime::currentDateTime();
        m_ecransPublicitaires->GererEcransPublicitaires(UnixLocale(maintenant), maintenant.toSecsSinceEpoch());
    };
    h.LancerCalculPublicites = [this] { m_publicites->LancerCalculPublicites(); };
    h.JoursRecalculPublicites = [this] { return m_publicites->JoursAPlanifier; };
    h.DemanderRecalculPublicites = [this](qint64 debut, qint64 fin, int jours, int delai) {
        m_publicites->DemanderRecalculPublicites(debut, fin, jours, delai);
    };
    h.DerniereSauvegardeParametres = [] { return DerniereSauvegardeParametres(); };
    h.ArchivageActif = [this] {
        return m_reglagesShell.OptionArchivage
            && !DossierArchivageUtilisable(m_reglagesShell.OptionArchivageRepertoire).isEmpty();
    };
    h.DossierArchivage = [this] { return DossierArchivageUtilisable(m_reglagesShell.OptionArchivageRepertoire); };
    m_cron = std::make_unique<TTacheCron>();
    h.CronActif = [this] { return m_cron->Reglages.Actif; };
    h.PeriodeCron = [this] { return m_cron->Reglages.Secondes; };
    h.UrlCron = [this] { return m_cron->Reglages.URL; };
    h.LancerAppelCron = [this] { m_cron->LancerAppelCron(); };
}

void TProgramme::inscrireTraitements()
{
    // Every worker slot, stopped in order at the end of the run: each
    // subsystem registers its cores' own, the shell the update check's.
    auto &registre = RegistreTraitements();
    InscrireTraitementsTitrage(registre, *m_titrage);
    InscrireTraitementsHistorique(registre, *m_historique, *m_compteurs);
    registre.Inscrire(QStringLiteral("ThreadMiseAJourInfos"), m_miseAJour->ThreadMiseAJourInfos);
    // The copies of the database: the weekly one and the pages' ones.
    registre.Inscrire(QStringLiteral("ThreadCopieHebdomadaire"), m_horlogePrincipale.ThreadCopieHebdomadaire);
    registre.Inscrire(QStringLiteral("ThreadCopieBase"), EmplacementCopieBase());
    InscrireTraitementsAudience(registre, *m_audience, *m_graphiquesAudience);
    InscrireTraitementsPublicites(registre, *m_publicites, *m_ecransPublicitaires);
    InscrireTraitementsMedia(registre, *m_cron, *m_enregistrements, *m_podcasts);
}

void TProgramme::chargerConfiguration()
{
    // The settings of the configuration table, each subsystem's own keys,
    // in the order the start reads them: the titling and its send queue,
    // the listener polling and the cron, the history, the counters and the
    // podcasts, the titles database and its reports, the advertising, then
    // the station's options. The steps between reads come with
    // inscrireEtapesLecture.
    auto &configuration = RegistreConfiguration();
    configuration.Vider();
    configuration.Ajouter(ClesConfigurationTitrage(m_titrage->Cycle.Reglages, ParametresFichier().MessagesAnimateurs,
                                                   &m_titrage->Messages.Reglages));
    configuration.Ajouter(ClesConfigurationEnvoi(m_titrage->Envoi));
    configuration.Ajouter(ClesConfigurationAudience(m_reglagesAudience));
    configuration.Ajouter(ClesConfigurationCron(m_cron->Reglages));
    configuration.Ajouter(
        ClesConfigurationFenetre(m_geometrieFenetre, [this] { return !FenetreNormale || FenetreNormale(); }));
    configuration.Ajouter(ClesConfigurationHistorique(m_historique->Reglages));
    configuration.Ajouter(ClesConfigurationIntroTiming(m_compteurs->Reglages));
    configuration.Ajouter(m_compteurs->ClesPositionFenetre());
    configuration.Ajouter(ClesConfigurationPodcasts(m_podcasts->Reglages));
    configuration.Ajouter(ClesConfigurationEnvoiBDD(m_historique->EnvoiBDD));
    configuration.Ajouter(ClesConfigurationRapportArtiste(m_historique->RapportArtiste.Reglages));
    // The artists' names are searched from here to the end of the run; the
    // report page posts its saved name once it is built.
    configuration.Ajouter({{QStringLiteral("ThreadRechercheArtistes"),
                            [this] { m_historique->RapportArtiste.RechercheArtistes.Demarrer(); },
                            {}}});
    configuration.Ajouter(m_publicites->ClesConfiguration());
    configuration.Ajouter(ClesConfigurationRapportGlobal(m_historique->RapportGlobal.Reglages));
    configuration.Ajouter({{QStringLiteral("ThreadRechercheAnnonceurs"),
                            [this] { m_publicites->RapportAnnonceur.RechercheAnnonceurs.Demarrer(); },
                            {}}});
    configuration.Ajouter(ClesConfigurationOverlap(m_reglagesOverlap));
    configuration.Ajouter(ClesConfigurationFicheISRC(m_reglagesFicheISRC));
    configuration.Ajouter(ClesConfigurationShell(m_reglagesShell));
    configuration.Ajouter(ClesConfigurationRapportPerso(m_historique->RapportGlobal.ReglagesPerso));
    configuration.AjouterEnregistrementListes([this] {
        m_titrage->Emissions.SauvegarderEvenements(kTypeEmissions);
        m_titrage->Emissions.SauvegarderEvenements(kTypeEvenements);
    });
    // The campaigns editor's pending saves (the advertisers' first); the
    // editor shows its first campaign once the lists are read (step 34).
    m_editeurCampagnes = std::make_unique<TEditeurCampagnes>(m_listes.Publicites);
    m_editeurCampagnes->HorlogeActive = [this] { return HorlogeActive(); };
    m_editeurCampagnes->DemanderRecalculPublicites = [this](qint64 debut, qint64 fin, int jours, int delai) {
        m_publicites->DemanderRecalculPublicites(debut, fin, jours, delai);
    };
    configuration.AjouterSauvegardeEnAttente([this] {
        if (m_editeurCampagnes)
            m_editeurCampagnes->SauvegarderSiEnAttente();
    });
    inscrireEtapesLecture();
    // A save during the load writes no key (ChargementEnCours, set since
    // step 16): the keys are half read.
    configuration.ChargerConfiguration();
    m_configurationLue = true;
    // The ad interface on disk is what the settings name.
    m_publicites->Configuration.ChargerConfigPublicites();
    m_titrage->Cycle.Reglages.NomRadio = m_reglagesShell.NomRadio;
    m_titrage->Envoi.NomRadio = m_reglagesShell.NomRadio;
}

// The steps the reading of the keys runs between two keys: each one reads
// what the keys before it set, and is never written by the save (it has no
// writer).
void TProgramme::inscrireEtapesLecture()
{
    auto &configuration = RegistreConfiguration();
    // First of all: a start that neither the command line nor the first run
    // decided shows the window as it was left.
    configuration.InsererAvant(
        configuration.Cles().empty() ? QString() : configuration.Cles().front().cle,
        {QStringLiteral("Application cachée"),
         [this] {
             if (m_modeDemarrage == kModeIndecis)
                 m_modeDemarrage = LireConfigurationBooleen(QStringLiteral("Application cachée"), true) ? kModeCache
                                                                                                        : kModeVisible;
         },
         {}});
    // Between the announcements and the broadcast priority: the title
    // sources of older versions become list items.
    configuration.InsererAvant(QStringLiteral("Emission prioritaire"),
                               {QStringLiteral("Source"),
                                [this] {
                                    MigrerAnciennesSources(m_listes.Titrage.SourcesTitrage.elements,
                                                           [] { return EnregistrerListe(kListeSourcesTitrage); });
                                },
                                {}});
    const auto avertir = [this](const QString &texte) {
        if (AfficherAvertissement)
            AfficherAvertissement(texte);
    };
    // Once the send URL is read, and once the history URL is.
    configuration.InsererApres(QStringLiteral("URL Décalage"),
                               {QStringLiteral("URL Envoi Update"),
                                [this, avertir] {
                                    AvertirMiseAJourScript(QStringLiteral("URL Envoi Update"),
                                                           m_titrage->Envoi.URLEnvoi, 553, avertir);
                                },
                                {}});
    configuration.InsererApres(QStringLiteral("Historique URL"),
                               {QStringLiteral("Historique URL Update"),
                                [this, avertir] {
                                    AvertirMiseAJourScript(QStringLiteral("Historique URL Update"),
                                                           m_historique->Reglages.URLPublication, 552, avertir);
                                },
                                {}});
}

void TProgramme::lancerHorloges()
{
    m_envoiServeursDiffusion->start();
    // The first poll comes a second after the start, over the servers loaded.
    m_audience->HorlogeEnvoiServeurs.start();
    m_titrage->Messages.HorlogeMessages.start();
    m_horlogeTelechargements->start();
    // The publication of the recent history at its interval.
    m_historique->Publication.Demarrer();
    m_miseAJour->Demarrer();
    m_graphiquesAudience->HorlogeProgrammationUploadGraphe.start();
    // The next-title file of the settings is followed from now on.
    m_compteurs->DefinirFichierTitreSuivant(m_compteurs->Reglages.ProchainTitreFichier);
}

void TProgramme::lireRequetePublicites()
{
    // A re-planning asked for at the previous run and not carried out waits
    // for its moment; otherwise the programme tree shows the stored plan.
    if (!m_publicites->ChargerRequetePublicites() && ConstruireArbreProgrammation)
        ConstruireArbreProgrammation();
    if (ActualiserHistoriquePublicites)
        ActualiserHistoriquePublicites();
}

void TProgramme::Lancer(qint64 maintenant)
{
    m_maintenantLancement = maintenant;
    RegistreDemarrage().Executer();
    m_lance = true;
    avertirEchecs();
}

void TProgramme::avertirEchecs()
{
    const QStringList &echecs = RegistreDemarrage().EtapesEchouees();
    if (echecs.isEmpty())
        return;
    QString texte = RemplacerTout(QStringLiteral("%"), echecs.join(QStringLiteral(", ")), Texte(649));
    if (ChargementEnCours())
        texte += QStringLiteral("\n\n") + Texte(650);
    qCWarning(lcProgramme).noquote() << texte;
    if (AvertirEchecDemarrage)
        AvertirEchecDemarrage(texte);
}

// --- The clocks ---------------------------------------------------------------------------

bool TProgramme::HorlogeActive() const
{
    return m_horloge->isActive();
}

void TProgramme::HorlogeTimer(qint64 maintenant)
{
    m_horlogePrincipale.HorlogeTimer(maintenant);
}

void TProgramme::HorlogeEnvoiServeursDiffusionTimer(qint64 maintenant)
{
    m_titrage->Envoi.NomRadio = m_reglagesShell.NomRadio;
    m_titrage->HorlogeEnvoiServeursDiffusionTimer(maintenant);
}

void TProgramme::arreterHorloges()
{
    m_horloge->stop();
    m_envoiServeursDiffusion->stop();
    if (m_titrage)
        m_titrage->Messages.HorlogeMessages.stop();
    m_horlogeTelechargements->stop();
    if (m_miseAJour) {
        m_miseAJour->HorlogeMisesAJour.stop();
        m_miseAJour->HorlogeClignoteMiseAJour.stop();
    }
    if (m_audience)
        m_audience->HorlogeEnvoiServeurs.stop();
    if (m_graphiquesAudience)
        m_graphiquesAudience->HorlogeProgrammationUploadGraphe.stop();
    if (m_historique) {
        m_historique->EnvoiBDD.HorlogeEnvoiBDD.stop();
        m_historique->Publication.HorlogePlaylist.stop();
        m_historique->HorlogeHistorique.HorlogeProgrammationHistorique.stop();
    }
}

// --- The take-down ------------------------------------------------------------------------

void TProgramme::Arreter(const TArretFenetres &fenetres)
{
    if (m_arrete)
        return;
    m_arrete = true;
    // From here the main thread's last writes have the right of way on the
    // database, and the workers, all told to stop now (they are waited for
    // and released in their order further on), leave it at once.
    AnnoncerFinExecution();
    RegistreTraitements().DemanderArretTraitements();

    TEtapesDestruction etapes;
    // The windows' own first, then every pending save the pages and the
    // cores registered (the campaigns editor's, the recording page's...),
    // then the broadcasts' and messages' timers.
    etapes.SauvegardesDifferees = fenetres.SauvegardesDifferees;
    for (const auto &sauvegarder : RegistreConfiguration().SauvegardesEnAttente())
        etapes.SauvegardesDifferees.push_back(sauvegarder);
    etapes.SauvegardesDifferees.push_back([this] {
        if (m_titrage && m_titrage->Emissions.HorlogeSauvegardeEvenements().isActive())
            m_titrage->Emissions.SauvegarderEvenements(kTypeEvenements);
    });
    etapes.SauvegardesDifferees.push_back([this] {
        if (m_titrage && m_titrage->Emissions.HorlogeSauvegardeEmissions().isActive())
            m_titrage->Emissions.SauvegarderEvenements(kTypeEmissions);
    });
    etapes.ArreterHorloges = [this, horlogesFenetres = fenetres.ArreterHorloges] {
        arreterHorloges();
        if (horlogesFenetres)
            horlogesFenetres();
    };
    // The pages hold references into the cores: they go before the history
    // end marker, the workers and the cores themselves.
    // The downloads go with the in-memory lists: every item stopped, its
    // ".part" deleted.
    etapes.LibererListes = [this, pages = fenetres.LibererPages] {
        if (pages)
            pages();
        if (m_telechargements)
            m_telechargements->Liberer();
    };
    etapes.MarquerFinHistorique = [this] {
        if (m_historique)
            m_historique->MarquerFin();
    };
    etapes.TerminerPlugin = [this] { m_plugin.Terminer(); };
    etapes.FermerPlaylist = fenetres.FermerPlaylist;
    etapes.Traitements = &RegistreTraitements();
    etapes.Traitements->ArreterHorloges = etapes.ArreterHorloges;
    etapes.FermerBaseDonnees = [] { FermerBaseDonnees(); };
    FormDestroy(etapes);
    etapes.Traitements->ArreterHorloges = nullptr;
    libererCoeurs();
}

void TProgramme::libererCoeurs()
{
    m_editeurCampagnes.reset();
    // The counters stay for the counters window, cut off from the cores.
    if (m_compteurs)
        m_compteurs->Detacher();
    m_ecransPublicitaires.reset();
    m_titrage.reset();
    if (m_historique)
        m_historique->TotalAuditeurs = nullptr;
    m_audience.reset();
    m_podcasts.reset();
    m_enregistrements.reset();
    m_cron.reset();
    m_telechargements.reset();
    m_miseAJour.reset();
    // The kinds' closures hold the lists and the planner.
    RegistreListes().Vider();
    m_publicites.reset();
    m_historique.reset();
    RegistreConfiguration().Vider();
}

} // namespace ondi
