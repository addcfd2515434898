// The program core: the run without its windows. It registers the steps of
// the start-up sequence that need no window (RegistreDemarrage(), see
// shell/startup.h): the data folder and the files it takes over, the first
// run, the language file, the settings file, the snapshots, the database,
// the cores of the subsystems wired in the order they depend on each other,
// the plug-in, the settings, the lists, the timers. It owns the main clock
// and takes the run down in its fixed order at the end. The main window
// receives it, builds its pages from it and registers its own steps; a test
// can start and stop a whole run without a display.
//
// Threads: every method here is for the main thread only (the one that runs
// the message loop); the cores' workers never call into this object.
#pragma once

#include "audience/audience_settings.h"
#include "media/audio_services.h"
#include "media/overlap.h"
#include "history/isrc_settings.h"
#include "shell/program_lists.h"
#include "shell/main_clock.h"
#include "shell/plugin.h"
#include "shell/settings.h"
#include "shell/startup.h"

#include <QObject>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

class QTimer;

namespace ondi {

class TTitrage;
class TMiseAJourHistorique;
class TSondageAudience;
class TGraphiquesAudience;
class TEnregistrementsEmissions;
class TPodcasts;
class TPlanificationPublicites;
class TEcransPublicitaires;
class TEditeurCampagnes;
class TTacheCron;
class TTelechargementsPlanifies;
class TCompteursIntro;
class TMiseAJourInfos;

enum class TResultatDemarrage {
    Demarre,
    // The database could not be opened (or the operator declined a newer
    // one): the program ends at once, without its exit action, after the
    // entry has said so.
    BaseDonneesInaccessible,
};

// What the entry tells the operator when the database could not be opened.
struct TEchecBaseDonnees
{
    QString Chemin; // the database file
    // SQLite's reason ("file is not a database"); empty when the operator
    // declined a database of a newer version.
    QString Raison;
};

// The text of the box shown when the database could not be opened: STRING151,
// then the file and the reason on their own lines and how to get a working
// database back (STRING648). A declined newer database gets STRING151 alone.
QString TexteBaseDonneesInaccessible(const TEchecBaseDonnees &echec);

// What the windows add to the take-down. Each is optional.
struct TArretFenetres
{
    // Their deferred saves still pending; they run before the cores' own.
    std::vector<std::function<void()>> SauvegardesDifferees;
    // Their timers, stopped with the main clock.
    std::function<void()> ArreterHorloges;
    // The pages hold references into the cores and the lists: they go with
    // the lists, and must drop every hook they set on the cores.
    std::function<void()> LibererPages;
    // The titles grid's rows, when its page is still there.
    std::function<void()> FermerPlaylist;
};

class TProgramme final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TProgramme)

public:
    // Registers the run's steps in a fresh RegistreDemarrage(); a feature
    // adds its own by number before Demarrer.
    explicit TProgramme(QObject *parent = nullptr);
    // A run that was launched and not stopped is stopped without windows; a
    // start that stopped half-way only releases what it built.
    ~TProgramme() override;

    // The command-line arguments after the program's name ("/N", "/P",
    // "/M", a ".odk" file...), set before Demarrer.
    QStringList Arguments;

    // --- What the start asks of whoever shows it (optional) ---
    // The database was written by a newer version: true opens it all the
    // same. Empty: such a database is not opened.
    std::function<bool()> QuestionVersionPlusRecente;
    // Told once, at the end of the start, when guarded steps failed: the
    // text names them (and says when the settings will not be saved).
    std::function<void(const QString &texte)> AvertirEchecDemarrage;
    // A warning box (OK) of the start: a refused or failed database
    // replacement, the one-time notices met while the keys are read.
    // Empty: the notice is only logged or marked as given.
    std::function<void(const QString &texte)> AfficherAvertissement;
    // Whether the main window is in its normal state (neither minimised nor
    // maximised): its size is saved only then. Empty: always.
    std::function<bool()> FenetreNormale;
    // The ad programme tree, built at the end of the start when no
    // re-planning is pending, and the ad history view; the advertising
    // page's factory sets them.
    std::function<void()> ConstruireArbreProgrammation;
    std::function<void()> ActualiserHistoriquePublicites;

    // The start's steps up to the loaded lists (34); the timers wait for
    // Lancer. The data folder must have been computed
    // (InitialiserDossierDonnees). What a step before the guarded range
    // throws propagates (EAdminRights from the language or settings file);
    // Arreter then takes down what was built.
    TResultatDemarrage Demarrer();
    // After BaseDonneesInaccessible: which file, and why. The file is left
    // as it was.
    const TEchecBaseDonnees &EchecBaseDonnees() const { return m_echecBaseDonnees; }
    // The end of the start, once the windows are built (steps 35 on): the
    // main clock and the send step tick each second, and the 10-minute
    // settings save counts from maintenant (local Unix seconds).
    void Lancer(qint64 maintenant);

    // 0 hidden (a start with "/P"), 1 shown, 255 not decided (step 18).
    quint8 ModeDemarrage() const { return m_modeDemarrage; }
    // The section names of the language file, sorted (step 22).
    const QStringList &Langues() const { return m_langues; }
    // The chooser's choice at run time: the outage journal under way stops,
    // then the language is applied to every page and stored (EAdminRights
    // when the settings file is read-only).
    void ListeLanguesSelect(const QString &langue);
    // The plug-in of [Options] "Plugin" (step 29).
    const TPluginODK &PluginODK() const { return m_plugin; }
    // The ordered take-down (FormDestroy), the windows' steps in their place,
    // then the cores are released. Once: a second call does nothing.
    void Arreter(const TArretFenetres &fenetres = {});

    bool Lance() const { return m_lance; }
    bool Arrete() const { return m_arrete; }

    // --- The cores (valid from a successful Demarrer until Arreter) ---
    TListesProgramme &Listes() { return m_listes; }
    TReglagesShell &ReglagesShell() { return m_reglagesShell; }
    // The main window's place and size, read with the keys (step 31) and
    // saved with them; the window takes it when built and keeps it current.
    TGeometrieFenetre &GeometrieFenetre() { return m_geometrieFenetre; }
    TTitrage &Titrage() { return *m_titrage; }
    TMiseAJourHistorique &Historique() { return *m_historique; }
    // The listener polling of the audience servers and its settings.
    TSondageAudience &Audience() { return *m_audience; }
    TGraphiquesAudience &GraphiquesAudience() { return *m_graphiquesAudience; }
    TReglagesAudience &ReglagesAudience() { return m_reglagesAudience; }
    TReglagesOverlap &ReglagesOverlap() { return m_reglagesOverlap; }
    TReglagesFicheISRC &ReglagesFicheISRC() { return m_reglagesFicheISRC; }
    // The recording of broadcasts and the sound-card test.
    TEnregistrementsEmissions &Enregistrements() { return *m_enregistrements; }
    // The podcast queue and its FTP upload.
    TPodcasts &Podcasts() { return *m_podcasts; }
    // The planning of the ad breaks of the coming days.
    TPlanificationPublicites &Publicites() { return *m_publicites; }
    // The ad breaks: their files before each ad minute, their listeners after.
    TEcransPublicitaires &EcransPublicitaires() { return *m_ecransPublicitaires; }
    // The campaigns and advertisers editor's state and its deferred saves.
    TEditeurCampagnes &EditeurCampagnes() { return *m_editeurCampagnes; }
    // The periodic call of the station's cron address.
    TTacheCron &Cron() { return *m_cron; }
    // The scheduled downloads, run each second by "HorlogeTelechargements".
    TTelechargementsPlanifies &Telechargements() { return *m_telechargements; }
    // The intro-timing counters: the two title files followed, their
    // lookups and the counters window's settings. Valid until destruction:
    // the counters window outlives the main window.
    TCompteursIntro &Compteurs() { return *m_compteurs; }
    // The version question put to the publisher's server, and its notice.
    TMiseAJourInfos &MiseAJourInfos() { return *m_miseAJour; }

    // The main clock; the windows give it the Yes/No question of the long
    // operations and ask it before quitting.
    THorlogePrincipale &HorlogePrincipale() { return m_horlogePrincipale; }
    // The one-second timer "Horloge" runs.
    bool HorlogeActive() const;

    // The handlers of the two one-second timers, for the tick at maintenant
    // (local Unix seconds): the main clock, and the send step (the queue to
    // the web site and the push to the broadcast servers).
    void HorlogeTimer(qint64 maintenant);
    void HorlogeEnvoiServeursDiffusionTimer(qint64 maintenant);

    // A line for the window's Infos journal, from any page or core.
    void Informer(const QString &ligne) { emit LigneInfos(ligne); }

signals:
    // The start moved on a step (the splash window's progress): five times,
    // at steps 5, 25 (the language applied), 28 (the database open), 32 and
    // 42 of the sequence.
    void Avancer();
    // A line to add to the Infos journal.
    void LigneInfos(const QString &ligne);

private:
    // The start's steps, in their order (see inscrireEtapes).
    void inscrireEtapes();
    QString premierArgument() const;
    // Started with "/N": right after an installation or update.
    bool apresInstallation() const;
    void deciderModeDemarrage();
    void lireParametres();
    void appliquerLangue();
    bool ouvrirBaseDonnees();
    void construireCoeurs();
    void construireTitrage();
    void construireHistorique();
    void construireAudience();
    void construireEnregistrements();
    void construirePublicites();
    void chargerListes();
    void construireTelechargements();
    void construireCompteurs();
    void construireHorlogePrincipale();
    void inscrireTraitements();
    void chargerConfiguration();
    void inscrireEtapesLecture();
    void lancerHorloges();
    void lireRequetePublicites();
    void avertirEchecs();

    void arreterHorloges();
    // The cores, in the order the old window released them.
    void libererCoeurs();

    TListesProgramme m_listes;
    TReglagesShell m_reglagesShell;
    TGeometrieFenetre m_geometrieFenetre;
    TReglagesAudience m_reglagesAudience;
    TReglagesOverlap m_reglagesOverlap;
    TReglagesFicheISRC m_reglagesFicheISRC;
    THorlogePrincipale m_horlogePrincipale;
    TEchecBaseDonnees m_echecBaseDonnees;
    TRequeteBaseTraitee m_requeteBase; // the "Database" request of this start
    std::unique_ptr<TTitrage> m_titrage;
    std::unique_ptr<TMiseAJourHistorique> m_historique;
    std::unique_ptr<TSondageAudience> m_audience;
    std::unique_ptr<TGraphiquesAudience> m_graphiquesAudience;
    std::unique_ptr<TEnregistrementsEmissions> m_enregistrements;
    std::unique_ptr<TPodcasts> m_podcasts;
    std::unique_ptr<TPlanificationPublicites> m_publicites;
    std::unique_ptr<TEcransPublicitaires> m_ecransPublicitaires;
    std::unique_ptr<TEditeurCampagnes> m_editeurCampagnes; // over m_listes.Publicites
    std::unique_ptr<TTacheCron> m_cron;
    std::unique_ptr<TTelechargementsPlanifies> m_telechargements;
    std::unique_ptr<TCompteursIntro> m_compteurs;
    std::unique_ptr<TMiseAJourInfos> m_miseAJour;
    QTimer *m_horloge = nullptr;
    QTimer *m_horlogeTelechargements = nullptr;
    QTimer *m_envoiServeursDiffusion = nullptr;
    QList<TRecordPeripherique> m_peripheriques;
    QStringList m_langues;
    TPluginODK m_plugin;
    quint8 m_modeDemarrage = kModeIndecis;
    qint64 m_maintenantLancement = 0;
    // Every configuration key was read: the save may write them.
    bool m_configurationLue = false;
    bool m_lance = false;
    bool m_arrete = false;
};

} // namespace ondi
