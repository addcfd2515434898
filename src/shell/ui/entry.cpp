#include "shell/ui/entry.h"

#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/platform/instance.h"
#include "foundation/platform/program.h"
#include "foundation/rebuild.h"
#include "foundation/platform/processes.h"
#include "foundation/restart.h"
#include "foundation/strings.h"
#include "foundation/texts.h"
#include "foundation/translation_registry.h"
#include "foundation/ui/dialogs.h"
#include "foundation/ui/rebuild_window.h"
#include "history/history_recording.h"
#include "history/ui/counters_window.h"
#include "history/ui/isrc_window.h"
#include "shell/data_folder.h"
#include "shell/finalization.h"
#include "shell/language.h"
#include "shell/installation.h"
#include "shell/program_core.h"
#include "shell/start_request.h"
#include "shell/ui/application.h"
#include "shell/ui/main_window.h"
#include "shell/ui/script_window.h"
#include "shell/ui/side_windows.h"
#include "shell/ui/splash_window.h"
#include "shell/settings.h"
#include "shell/shutdown.h"
#include "shell/termination_signal.h"

#include <QLoggingCategory>
#include <QSessionManager>

#include <QDeadlineTimer>
#include <QDir>
#include <QMessageBox>
#include <QThread>

#include <cerrno>
#include <cfenv>
#include <csignal>
#include <cstdio>
#include <memory>

#include "version.h"

Q_LOGGING_CATEGORY(lcEntree, "ondivelkaster.entry", QtInfoMsg)

namespace ondi::shell {
namespace {

// How long a closing instance may take to save and stop its work before the
// uninstall ends it.
constexpr int kAttenteFermetureInstanceMs = 30000;
// A start that lost the claim waits this long for the winner's channel, then
// as long again for the winner (still starting, perhaps) to carry out its
// request.
constexpr int kAttenteCanalInstanceMs = 30000;
constexpr int kAttenteReponseInstanceMs = 60000;

bool processusVivant(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// False when the operator kept the running instance (long operations under
// way): the uninstall then stops rather than cutting them off.
bool demanderFermetureInstance()
{
    const ResultatRequete resultat = EnvoyerRequete(QStringLiteral("CLOSE"), 24 * 3600 * 1000);
    if (!resultat.remise)
        return true;
    if (resultat.reponse == QLatin1String(kReponseRefus))
        return false;
    const QDeadlineTimer delai(kAttenteFermetureInstanceMs);
    while (processusVivant(resultat.pid) && !delai.hasExpired())
        QThread::msleep(100);
    if (processusVivant(resultat.pid))
        TerminerInstance(resultat.pid);
    return true;
}

void executerDesinstallation()
{
    ServicesDesinstallation &services = Desinstallation();
    if (!services.confirmer || !services.confirmer())
        return;
    if (InstanceDejaLancee() && !demanderFermetureInstance())
        return;
    if (services.nettoyer)
        services.nettoyer();
}

void direSurErreurStandard(const QString &texte)
{
    std::fprintf(stderr, "%s: %s\n", kNomProduit, texte.toLocal8Bit().constData());
}

// The request of a start that found the claim taken goes to the instance
// that holds it. False, said on the log and on standard error, when it could
// not be delivered: the start ends all the same.
bool remettreRequete(const QStringList &arguments)
{
    const auto requete = RequetePourInstance(arguments, QDir::currentPath());
    const ResultatRequete resultat = EnvoyerRequete(requete.value_or(QString()), kAttenteReponseInstanceMs, {},
                                                    kAttenteCanalInstanceMs);
    if (resultat.remise)
        return true;
    qCWarning(lcInstance).noquote() << "request not delivered to the running instance:" << resultat.erreur;
    direSurErreurStandard(
        QStringLiteral("the program is already running, and this start's request could not be handed to it (%1).")
            .arg(resultat.erreur));
    return false;
}

// The database was written by a newer version: Yes opens it all the same.
bool questionVersionPlusRecente()
{
    // Without a publisher's site the text points to the internet at large.
    const QString site = QStringLiteral(ONDI_ADRESSE_EDITEUR);
    QString texte = RemplacerTout(QStringLiteral("%"), site.isEmpty() ? QStringLiteral("internet") : site, Texte(303));
    texte.replace(u'|', u'\n');
    return Demander(nullptr, QMessageBox::Warning, texte, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void afficherErreurEcriture(const QString &texte)
{
    SignalerErreur(nullptr, texte);
}

// A box of the uninstall start, titled as it asks.
QMessageBox::StandardButton boiteDesinstallation(QMessageBox::Icon icone, const QString &titre, const QString &texte,
                                                 QMessageBox::StandardButtons boutons)
{
    return Dialogues().Montrer(nullptr, {icone, titre, texte, boutons});
}

} // namespace

ServicesDesinstallation &Desinstallation()
{
    // The uninstall start has no window: its boxes stand alone, titled with
    // the product and version.
    static TDesinstallation desinstallation;
    static ServicesDesinstallation services{
        [] {
            desinstallation.Confirmer = [](const QString &titre, const QString &texte) {
                return boiteDesinstallation(QMessageBox::Question, titre, texte, QMessageBox::Yes | QMessageBox::No)
                    == QMessageBox::Yes;
            };
            desinstallation.Demander = [](const QString &titre, const QString &texte) {
                switch (boiteDesinstallation(QMessageBox::Warning, titre, texte,
                                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
                case QMessageBox::Yes:
                    return TDesinstallation::Reponse::Oui;
                case QMessageBox::No:
                    return TDesinstallation::Reponse::Non;
                default:
                    return TDesinstallation::Reponse::Annuler;
                }
            };
            desinstallation.ChoisirFichier = [](const QString &titre, const QString &dossier, const QString &filtre) {
                TChoixFichier choix;
                choix.titre = titre;
                choix.dossier = dossier;
                choix.filtres = filtre.split(QStringLiteral(";;"));
                // The only file the uninstall asks for is the database's
                // copy: any name not ending in ".db" gets it, so that a
                // later "Importer" lists the copy.
                choix.suffixe = QStringLiteral("db");
                choix.suffixeImpose = true;
                return ChoisirFichierAEnregistrer(nullptr, choix);
            };
            desinstallation.Signaler = [](const QString &titre, const QString &texte) {
                boiteDesinstallation(QMessageBox::Critical, titre, texte, QMessageBox::Ok);
            };
            return desinstallation.ConfirmerDesinstallation();
        },
        [] { desinstallation.NettoyerInstallation(); },
    };
    return services;
}

void ExecuterJusquALaFin(TProgramme &programme, TFicheOndivelkaster &fiche, const std::function<void()> &apresBoucle,
                         const std::function<void()> &avantBoucle)
{
    // The end of the desktop session or of the terminal (SIGTERM, SIGINT,
    // SIGHUP), or the session manager.
    TSignalTerminaison finSession([&fiche] { fiche.TerminerSessionBureau(); });
    const QMetaObject::Connection session = QObject::connect(qApp, &QGuiApplication::commitDataRequest, &fiche,
                                                             [](QSessionManager &) {
                                                                 DefinirArretWindows(true);
                                                                 EnregistrerParametres();
                                                             });
    if (avantBoucle)
        avantBoucle();
    QApplication::exec();
    QObject::disconnect(session);
    if (apresBoucle)
        apresBoucle();
    // A SIGTERM during the take-down finds the bridge still there and
    // changes nothing: the take-down is the end already.
    programme.Arreter(fiche.EtapesArret());
}

void ExecuterFinalisation(const std::function<void(const QString &)> &afficherErreur)
{
    switch (Finalisation.Action) {
    case kFinalisationRedemarrage:
        RedemarrerProgramme(Finalisation.Parametre);
        break;
    case kFinalisationErreurEcriture:
        afficherErreur(TexteErreurEcriture(Finalisation.Parametre));
        break;
    default:
        break;
    }
}

int Principal(int argc, char **argv)
{
    InitialiserDossierDonnees();
    // Floating-point errors give infinities and NaNs, never a trap.
    fedisableexcept(FE_ALL_EXCEPT);

    // Every account may run the program: its data folder is the account's
    // own, and no group grants anything more on this system.
    InitialiserSQLite();
    // The migration of old databases cleans the history with the history's own routine.
    EnregistrerTraitementsHistorique();

    ApplicationOndivelkaster app(argc, argv);
    // Qt's own buttons, dialogs and edit menus speak the language in force
    // (English is Qt's own, without translation).
    RegistreTraduction().Inscrire(&app, [&app] {
        const QString langue = LangueAppliquee();
        const bool espagnol = langue.compare(QStringLiteral("Español"), Qt::CaseInsensitive) == 0;
        const bool francais = langue.compare(QString::fromUtf8(kLangueIntegree), Qt::CaseInsensitive) == 0;
        app.InstallerTraductionQt(espagnol       ? QStringLiteral("es")
                                      : francais ? QStringLiteral("fr")
                                                 : QStringLiteral("en"));
    });
    QCoreApplication::setApplicationName(QLatin1String(kNomProduit));
    QGuiApplication::setQuitOnLastWindowClosed(false);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const TypeDemarrage demarrage = AnalyserPremierArgument(arguments.value(0));

    if (demarrage == TypeDemarrage::Desinstallation) {
        executerDesinstallation();
        return 0;
    }

    // The claim comes before anything touches the data folder: of starts
    // made together, exactly one goes on; the others hand their request to
    // it and end, delivered or not. The claim lasts until this process ends.
    ServeurInstance canal;
    switch (canal.revendiquer()) {
    case Revendication::Obtenue:
        break;
    case Revendication::Prise:
        return remettreRequete(arguments) ? 0 : 1;
    case Revendication::Impossible:
        // Without its channel, later starts could not find this run.
        direSurErreurStandard(QStringLiteral("the channel of the running instance cannot be opened."));
        return 1;
    }

    Finalisation = {};
    if (demarrage == TypeDemarrage::Reconstruction) {
        TFicheReconstruction reconstruction(DossierDonnees() + NomExecutable() + QStringLiteral(".db"));
        reconstruction.show();
        reconstruction.demarrer();
        app.exec();
        ArreterThread(ThreadRegeneration, true);
    } else {
        std::unique_ptr<TFicheSplash> splash;
        if (demarrage != TypeDemarrage::AvecSession) {
            splash = std::make_unique<TFicheSplash>();
            splash->show();
            splash->repaint();
            QCoreApplication::processEvents();
        }
        const auto avancer = [&splash] {
            if (splash)
                splash->Avancer();
        };
        // The run outlives its windows: they are built from it and go
        // before it is taken down. Its steps run in the order of the
        // start-up sequence: those up to the loaded lists, then the window
        // (its pages show what was loaded), then the rest with the window's
        // own steps among them.
        TProgramme programme;
        programme.Arguments = arguments;
        QObject::connect(&programme, &TProgramme::Avancer, avancer);
        programme.QuestionVersionPlusRecente = questionVersionPlusRecente;
        programme.AvertirEchecDemarrage = [](const QString &texte) { Avertir(nullptr, texte); };
        // The notices carry a URL the operator typed: the seam shows them
        // as plain text.
        programme.AfficherAvertissement = [](const QString &texte) { Avertir(nullptr, texte); };
        std::unique_ptr<TFicheOndivelkaster> fiche;
        try {
            if (programme.Demarrer() == TResultatDemarrage::BaseDonneesInaccessible) {
                // The start cannot go on: what was built is taken down and
                // the program ends at once, without its exit action.
                const QString texte = TexteBaseDonneesInaccessible(programme.EchecBaseDonnees());
                qCCritical(lcEntree).noquote() << texte.trimmed();
                splash.reset();
                SignalerErreur(nullptr, texte);
                programme.Arreter();
                TerminerSQLite();
                return 0;
            }
            fiche = std::make_unique<TFicheOndivelkaster>(programme);
            programme.Lancer(MaintenantUnixLocale());
        } catch (...) {
            // The start stopped (a file that cannot be written): what was
            // built is taken down, no message loop, straight to the exit
            // action.
            fiche.reset();
            programme.Arreter();
            TraiterExceptionApplication(nullptr, std::current_exception());
        }
        if (fiche) {
            TFicheCode code;
            fiche->DefinirFicheCode(&code);
            canal.definirTraitement([&fiche](const QString &requete) { return fiche->TraiterRequete(requete); });
            TFicheCompteurs compteurs(programme.Compteurs());
            RelierFicheCompteurs(programme, *fiche, compteurs);
            const std::unique_ptr<TFicheISRC> isrc = CreerFicheISRC(programme);
            splash.reset();
            const auto montrer = [&fiche] {
                if (fiche->ApplicationCachee()) {
                    qCInfo(lcEntree) << "main window hidden: started with the session";
                } else if (fiche->isMinimized()) {
                    // A start with the session on a desktop without a
                    // notification area: hidden, nothing could show it again.
                    fiche->show();
                    qCInfo(lcEntree) << "main window minimised: started with the session, no notification area";
                } else {
                    fiche->show();
                    qCInfo(lcEntree) << "main window shown";
                }
            };
            ExecuterJusquALaFin(
                programme, *fiche,
                [&] {
                    canal.definirTraitement({});
                    fiche->DefinirFicheCode(nullptr);
                    DelierFicheCompteurs(programme, *fiche, compteurs);
                },
                montrer);
            fiche.reset();
        }
    }
    ExecuterFinalisation(afficherErreurEcriture);
    TerminerSQLite();
    return 0;
}

} // namespace ondi::shell
