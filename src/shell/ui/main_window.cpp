#include "shell/ui/main_window.h"

#include "audience/listener_polling.h"
#include "audience/ui/audience_page.h"
#include "advertising/ad_planning_core.h"
#include "foundation/configuration.h"
#include "foundation/database.h"
#include "media/audio_services.h"
#include "media/recording_scheduler.h"
#include "media/ui/recording_page.h"
#include "foundation/dates.h"
#include "foundation/platform/instance.h"
#include "foundation/strings.h"
#include "history/history_update.h"
#include "titling/title_filters.h"
#include "foundation/texts.h"
#include "foundation/platform/program.h"
#include "shell/data_folder.h"
#include "shell/main_clock.h"
#include "shell/settings.h"
#include "shell/shutdown.h"
#include "titling/send_settings.h"
#include "titling/titling_settings.h"
#include "titling/ui/send_page.h"
#include "shell/ui/application.h"
#include "shell/ui/main_pages.h"
#include "shell/ui/script_window.h"
#include "titling/titling.h"
#include "titling/ui/broadcasts_page.h"
#include "titling/ui/titling_page.h"

#include <QCloseEvent>

#include <algorithm>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QMessageBox>
#include <QPlainTextEdit>
#include "shell/ui/journal_memo.h"
#include <QMenu>
#include <QSystemTrayIcon>
#include <QLoggingCategory>

#include "version.h"

Q_LOGGING_CATEGORY(lcFenetre, "ondivelkaster.window", QtInfoMsg)

namespace ondi {

TFicheOndivelkaster::TFicheOndivelkaster(TypeDemarrage demarrage, const QStringList &arguments,
                                         std::function<void()> avancer, QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FicheOndivelkaster"));
    setWindowTitle(QStringLiteral("%1 %2").arg(QLatin1String(kNomProduit), VersionProgramme(4)));
    // The data folder; when it cannot be created, the program folder serves.
    if (!QDir().mkpath(DossierDonnees())) {
        qCWarning(lcFenetre).noquote() << "cannot create the data folder" << DossierDonnees()
                                       << "- using the program folder";
        DefinirDossierDonnees(DossierExecutable());
    }

    // The start-up settings, and a database replacement asked for at the
    // previous run, come before the database opens.
    ParametresFichier() = LireFichierParametres(CheminFichierParametres());
    AppliquerParametresFichier(ParametresFichier());
    TraiterRequeteBaseDonnees(CheminFichierParametres(), DossierDonnees() + NomExecutable() + QStringLiteral(".db"));

    ouvrirBaseDonnees();
    if (avancer)
        avancer();
    chargerDonnees();
    construireClasseurs();
    resize(1120, 760);
    if (avancer)
        avancer();

    // The next-broadcast labels follow the cycle.
    if (auto *pageTitrage = findChild<TPageTitrage *>()) {
        TPageEmissions *emissions = pageTitrage->pageEmissions();
        connect(&m_titrage->Cycle, &TCycleTitrage::AfficherProchaineEmission, emissions,
                &TPageEmissions::AfficherProchaineEmission);
        emissions->HorlogeActive = [this] { return m_horloge && m_horloge->isActive(); };
        emissions->EmissionEnregistree = [this] { return m_enregistrements->SuivreEmissionEnregistree(); };
        connect(m_enregistrements.get(), &TEnregistrementsEmissions::VerrouillerHorairesEnregistrement, emissions,
                &TPageEmissions::VerrouillerHorairesEnregistrement);
        if (auto *enregistrement = findChild<TPageEnregistrement *>()) {
            connect(emissions, &TPageEmissions::EmissionAjoutee, enregistrement, &TPageEnregistrement::EmissionAjoutee);
            connect(emissions, &TPageEmissions::EmissionRenommee, enregistrement,
                    &TPageEnregistrement::EmissionRenommee);
            connect(emissions, &TPageEmissions::EmissionSupprimee, enregistrement,
                    &TPageEnregistrement::EmissionSupprimee);
        }
    }
    if (auto *journal = findChild<QPlainTextEdit *>(QStringLiteral("Podcast_Journal")))
        connect(m_enregistrements.get(), &TEnregistrementsEmissions::Journal, journal,
                [journal](const QString &texte) { AjouterJournal(journal, texte); });

    // The main clock: the title cycle each second, then the rest of the tick.
    auto &h = m_horlogePrincipale;
    h.ExecuterCycleTitrage = [this](qint64 t) {
        m_titrage->Cycle.Reglages.NomRadio = m_reglagesShell.NomRadio;
        m_titrage->Cycle.ExecuterCycleTitrage(t);
    };
    h.Operations.Confirmer = [this](const QString &message) {
        QMessageBox boite(QMessageBox::Question, QLatin1String(kNomProduit), message,
                          QMessageBox::Yes | QMessageBox::No, this);
        boite.setTextFormat(Qt::PlainText);
        boite.setDefaultButton(QMessageBox::No);
        return boite.exec() == QMessageBox::Yes;
    };
    h.EnregistrerParametres = [] { EnregistrerParametres(); };
    h.Operations.EnregistrementEnCours = [this] { return m_enregistrements->EnregistrementEnCours(); };
    h.Operations.ArreterEnregistrement = [this] { m_enregistrements->ArreterEnregistrement(); };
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

    // The send step: the queue to the web site and the push to the servers.
    m_titrage->Envoi.NomRadio = m_reglagesShell.NomRadio;
    m_titrage->Envoi.MotDePasse = ParametresFichier().MotDePasseMessages;
    m_titrage->Poussee.DelaiEnvoiServeurs = ParametresFichier().DelaiEnvoiServeurs;
    auto *envoi = new QTimer(this);
    envoi->setObjectName(QStringLiteral("HorlogeEnvoiServeursDiffusion"));
    envoi->setInterval(1000);
    connect(envoi, &QTimer::timeout, this, [this] {
        m_titrage->Envoi.NomRadio = m_reglagesShell.NomRadio;
        m_titrage->HorlogeEnvoiServeursDiffusionTimer(MaintenantUnixLocale());
    });
    envoi->start();

    m_horloge = new QTimer(this);
    m_horloge->setObjectName(QStringLiteral("Horloge"));
    m_horloge->setInterval(1000);
    connect(m_horloge, &QTimer::timeout, this, &TFicheOndivelkaster::HorlogeTimer);
    m_horloge->start();

    if (auto *app = qobject_cast<ApplicationOndivelkaster *>(QCoreApplication::instance()))
        connect(app, &ApplicationOndivelkaster::fermerDefinitivement, this, [this] { FermerDefinitivement(); });

    m_serveur = new ServeurInstance([this](const QString &r) { return TraiterRequete(r); }, this);
    m_serveur->ecouter();

    creerIconePlateau();

    // The 10-minute save counts from the end of the start.
    DefinirDerniereSauvegardeParametres(MaintenantUnixLocale());

    if (demarrage == TypeDemarrage::FichierTitre)
        ImporterFichierTitre(QDir::cleanPath(QDir::current().absoluteFilePath(arguments.value(0))));
}

void TFicheOndivelkaster::chargerDonnees()
{
    for (TTypeListe type : {kListeSourcesTitrage, kListeServeursDiffusion, kListeFiltresTitre, kListeTelechargements,
                            kListeServeurs, kListePodcasts, kListeAnnonceurs, kListeCampagnes})
        ChargerListe(type, m_listes);
    m_titrage = std::make_unique<TTitrage>(m_listes);
    m_titrage->Cycle.FichierTitreEnCours = DossierDonnees() + NomExecutable() + QStringLiteral(".txt");
    connect(&m_titrage->Cycle, &TCycleTitrage::AfficherTitre, this, [this](const QString &titre) {
        if (m_titreEnCours)
            m_titreEnCours->setText(titre);
    });
    m_titrage->Charger();

    // Each change of the title on air, and each broadcast start, goes to
    // the history.
    m_historique = std::make_unique<TMiseAJourHistorique>();
    m_historique->FiltrerTitre = [this](const QString &titre) {
        return AppliquerFiltresTitre(titre, m_listes.ModificationsTitrage.elements);
    };
    m_historique->IndexEmissionEnCours = [this] { return m_titrage->Emissions.IndexEmissionEnCours(); };
    const auto mettreAJourHistorique = [this](const QString &titre) {
        m_historique->MettreAJourHistorique(titre, false);
    };
    connect(&m_titrage->Cycle, &TCycleTitrage::MettreAJourHistorique, m_historique.get(), mettreAJourHistorique);
    connect(&m_titrage->Emissions, &TEmissions::MettreAJourHistorique, m_historique.get(), mettreAJourHistorique);

    // The listener polling; every history row carries its listener total.
    m_reglagesAudience.HoteServiceAudience = ParametresFichier().HoteServiceAudience;
    m_reglagesAudience.MotDePasse = ParametresFichier().MotDePasseMessages;
    m_audience = std::make_unique<TSondageAudience>(m_listes, m_reglagesAudience);
    m_historique->TotalAuditeurs = [this] { return m_audience->TotalAuditeurs(); };

    // The recording of the broadcasts whose recording is on, started and
    // stopped by the title cycle.
    m_enregistrements = std::make_unique<TEnregistrementsEmissions>(m_titrage->Emissions);
    m_enregistrements->PeripheriquesEnregistrement = ListerPeripheriquesEnregistrement();
    m_enregistrements->NomExecutable = NomExecutable();
    m_enregistrements->NomRadio = [this] { return m_reglagesShell.NomRadio; };
    m_enregistrements->ListePodcasts = &m_listes.Podcasts;
    connect(&m_titrage->Cycle, &TCycleTitrage::PlanifierEnregistrement, m_enregistrements.get(),
            qOverload<int, qint64>(&TEnregistrementsEmissions::PlanifierEnregistrement));

    // The ad planner: every change of what a plan depends on asks for a
    // re-planning, which the main clock starts when it falls due.
    m_publicites = std::make_unique<TPlanificationPublicites>();
    m_publicites->HorlogeActive = [this] { return m_horloge && m_horloge->isActive(); };
    // The ad configuration as stored (its page keeps the same keys).
    m_publicites->SpotsMaximum = [] {
        return std::clamp(LireConfigurationEntier(QStringLiteral("Publicités Maximum"), 5), 0, 20);
    };
    m_publicites->SpotsAutopromotions = [] {
        return std::clamp(LireConfigurationEntier(QStringLiteral("Publicités Répartition Autopromotions"), 3), 1, 20);
    };
    // The planner reads the items as numbers, in time order, each once.
    m_publicites->MinutesEcrans = [] {
        return LireConfiguration(QStringLiteral("Publicités Minutes"), {}).split(u',', Qt::SkipEmptyParts);
    };
    {
        auto &services = ServicesListes();
        services.DemanderRecalculPublicites = [this](qint64 debut, qint64 fin, int jours, int delai) {
            m_publicites->DemanderRecalculPublicites(debut, fin, jours, delai);
        };
        services.RecalculPublicitesEnAttente = [this] { return m_publicites->RecalculEnAttente(); };
        services.JoursAProgrammer = [this] { return m_publicites->JoursAPlanifier; };
        m_titrage->Emissions.DemanderRecalculPublicites = services.DemanderRecalculPublicites;
    }

    // Every worker slot, stopped in order at the end of the run.
    auto &registre = RegistreTraitements();
    registre.Inscrire(QStringLiteral("ThreadsLectureSource[0]"), m_titrage->Sources.ThreadsLectureSource[0]);
    registre.Inscrire(QStringLiteral("ThreadsLectureSource[1]"), m_titrage->Sources.ThreadsLectureSource[1]);
    registre.Inscrire(QStringLiteral("ThreadTestSource"), m_titrage->Sources.ThreadTestSource);
    registre.Inscrire(QStringLiteral("ThreadsEvenement[1]"), m_titrage->Emissions.ThreadsEvenement[0]);
    registre.Inscrire(QStringLiteral("ThreadsEvenement[2]"), m_titrage->Emissions.ThreadsEvenement[1]);
    registre.Inscrire(QStringLiteral("ThreadEnvoiURL"), m_titrage->Envoi.ThreadEnvoiURL);
    registre.Inscrire(QStringLiteral("ThreadServeursDiffusion"), m_titrage->Poussee.ThreadServeursDiffusion);
    registre.Inscrire(QStringLiteral("ThreadMiseAJourHistorique"), m_historique->ThreadMiseAJourHistorique);
    registre.Inscrire(QStringLiteral("ThreadServeurs"), m_audience->ThreadServeurs);
    registre.Inscrire(QStringLiteral("ThreadCalculPublicites"), m_publicites->ThreadCalculPublicites);
    registre.Inscrire(QStringLiteral("ThreadEnregistrement"), [this] {
        if (m_enregistrements)
            m_enregistrements->LibererThreadEnregistrement();
    });
    registre.Inscrire(QStringLiteral("ThreadTestEnregistrement"), [this] {
        if (m_enregistrements)
            m_enregistrements->LibererThreadTestEnregistrement();
    });

    // The settings of the configuration table, each subsystem's own keys.
    auto &configuration = RegistreConfiguration();
    configuration.Vider();
    configuration.Ajouter(ClesConfigurationShell(m_reglagesShell));
    configuration.Ajouter(ClesConfigurationTitrage(m_titrage->Cycle.Reglages, ParametresFichier().MessagesAnimateurs));
    configuration.Ajouter(ClesConfigurationEnvoi(m_titrage->Envoi));
    configuration.Ajouter(ClesConfigurationHistorique(m_historique->Reglages));
    configuration.Ajouter(ClesConfigurationAudience(m_reglagesAudience));
    configuration.Ajouter(m_publicites->ClesConfiguration());
    configuration.AjouterEnregistrementListes([this] {
        m_titrage->Emissions.SauvegarderEvenements(kTypeEmissions);
        m_titrage->Emissions.SauvegarderEvenements(kTypeEvenements);
    });
    DefinirChargementEnCours(true);
    configuration.ChargerConfiguration();
    DefinirChargementEnCours(false);
    // A re-planning asked for at the previous run and not carried out.
    m_publicites->ChargerRequetePublicites();
    m_titrage->Cycle.Reglages.NomRadio = m_reglagesShell.NomRadio;
}

void TFicheOndivelkaster::HorlogeTimer()
{
    m_horlogePrincipale.HorlogeTimer(MaintenantUnixLocale());
}

void TFicheOndivelkaster::construireClasseurs()
{
    auto *defilement = new QScrollArea(this);
    defilement->setObjectName(QStringLiteral("ScrollBox"));
    defilement->setWidgetResizable(true);
    defilement->setFrameShape(QFrame::NoFrame);
    auto *contenu = new QWidget(defilement);
    auto *disposition = new QVBoxLayout(contenu);
    disposition->setContentsMargins(0, 0, 0, 0);

    // The title for the air last shown.
    m_titreEnCours = new QLineEdit(contenu);
    m_titreEnCours->setObjectName(QStringLiteral("TitreEnCours"));
    m_titreEnCours->setReadOnly(true);
    m_titreEnCours->setAccessibleName(QStringLiteral("Titre en cours"));
    disposition->addWidget(m_titreEnCours);

    m_classeurPrincipal = new QTabWidget(contenu);
    m_classeurPrincipal->setObjectName(QStringLiteral("ClasseurPrincipal"));
    const auto &pages = PagesPrincipales();
    for (std::size_t position = 0; position < pages.size(); ++position) {
        const TDescriptionPage &description = pages[position];
        QWidget *page = description.creer ? description.creer(*this, m_classeurPrincipal)
                                          : new QWidget(m_classeurPrincipal);
        page->setObjectName(QLatin1String(description.nom));
        // The page's identifying number: the saved tab order refers to it.
        page->setProperty("HelpContext", int(position));
        m_classeurPrincipal->addTab(page, description.legende);
    }
    disposition->addWidget(m_classeurPrincipal, 1);

    m_classeurBas = new QTabWidget(contenu);
    m_classeurBas->setObjectName(QStringLiteral("ClasseurBas"));
    auto *infos = new QWidget(m_classeurBas);
    infos->setObjectName(QStringLiteral("PageInfos"));
    auto *dispositionInfos = new QVBoxLayout(infos);
    auto *miseAJour = new QLabel(infos);
    miseAJour->setObjectName(QStringLiteral("LabelMiseAJour"));
    miseAJour->setAlignment(Qt::AlignCenter);
    miseAJour->setTextFormat(Qt::PlainText);
    miseAJour->setCursor(Qt::PointingHandCursor);
    miseAJour->hide();
    dispositionInfos->addWidget(miseAJour);
    dispositionInfos->addStretch();
    m_classeurBas->addTab(infos, QStringLiteral("Infos"));
    disposition->addWidget(m_classeurBas);

    defilement->setWidget(contenu);
    setCentralWidget(defilement);
}

QWidget *TFicheOndivelkaster::page(const QString &nom) const
{
    return findChild<QWidget *>(nom);
}

void TFicheOndivelkaster::ouvrirBaseDonnees()
{
    DefinirCheminBDD(DossierDonnees() + NomExecutable() + QStringLiteral(".db"));
    DefinirQuestionVersionPlusRecente([] {
        QString texte = RemplacerTout(QStringLiteral("%"), QStringLiteral(ONDI_ADRESSE_EDITEUR), Texte(303));
        texte.replace(u'|', u'\n');
        return QMessageBox::warning(nullptr, QLatin1String(kNomProduit), texte, QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes;
    });
    if (OuvrirBaseDonnees())
        return;
    FermerBaseDonnees();
    QMessageBox::critical(nullptr, QLatin1String(kNomProduit),
                          u'\n' + RemplacerTout(QStringLiteral("%"), QLatin1String(kNomProduit), Texte(151)));
    throw EArretDemarrage{};
}

TFicheOndivelkaster::~TFicheOndivelkaster()
{
    TEtapesDestruction etapes;
    etapes.SauvegardesDifferees = {
        [this] {
            if (auto *enregistrement = findChild<TPageEnregistrement *>())
                enregistrement->EnregistrerSiEnAttente();
        },
        [this] {
            if (m_titrage && m_titrage->Emissions.HorlogeSauvegardeEvenements().isActive())
                m_titrage->Emissions.SauvegarderEvenements(kTypeEvenements);
        },
        [this] {
            if (m_titrage && m_titrage->Emissions.HorlogeSauvegardeEmissions().isActive())
                m_titrage->Emissions.SauvegarderEvenements(kTypeEmissions);
        },
    };
    etapes.ArreterHorloges = [this] {
        for (QTimer *horloge : findChildren<QTimer *>())
            horloge->stop();
        if (m_audience)
            m_audience->HorlogeEnvoiServeurs.stop();
    };
    // The pages hold references into the titling: they go first.
    etapes.LibererListes = [this] {
        delete takeCentralWidget();
        m_titreEnCours = nullptr;
    };
    etapes.MarquerFinHistorique = [this] {
        if (m_historique)
            m_historique->MarquerFin();
    };
    etapes.Traitements = &RegistreTraitements();
    etapes.Traitements->ArreterHorloges = etapes.ArreterHorloges;
    etapes.FermerBaseDonnees = [] { FermerBaseDonnees(); };
    FormDestroy(etapes);
    m_titrage.reset();
    if (m_historique)
        m_historique->TotalAuditeurs = nullptr;
    m_audience.reset();
    m_enregistrements.reset();
    {
        auto &services = ServicesListes();
        services.DemanderRecalculPublicites = nullptr;
        services.RecalculPublicitesEnAttente = nullptr;
        services.JoursAProgrammer = nullptr;
    }
    m_publicites.reset();
    m_historique.reset();
    RegistreConfiguration().Vider();
}

QString TFicheOndivelkaster::TraiterRequete(const QString &requete)
{
    switch (AnalyserRequete(requete)) {
    case TypeRequete::FichierTitre:
        ImporterFichierTitre(requete);
        break;
    case TypeRequete::Afficher:
        MontrerApplication();
        break;
    case TypeRequete::Fermer:
        return QLatin1String(QuitterClick() ? kReponseFermeture : kReponseRefus);
    case TypeRequete::Ignoree:
        break;
    }
    return QLatin1String(kReponseFait);
}

void TFicheOndivelkaster::MontrerApplication()
{
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
    repaint();
}

bool TFicheOndivelkaster::QuitterClick()
{
    TQuitter quitter;
    quitter.PoserQuestionOperationLongues = [this] {
        return m_horlogePrincipale.Operations.PoserQuestionOperationLongues();
    };
    quitter.DesactiverReduireSiFin = [this] { m_reduireSiFin = false; };
    quitter.CacherIconePlateau = [this] {
        if (m_plateau)
            m_plateau->hide();
    };
    quitter.FermerFenetre = [this] { close(); };
    return ondi::QuitterClick(quitter);
}

void TFicheOndivelkaster::FermerDefinitivement()
{
    m_reduireSiFin = false;
    if (m_plateau)
        m_plateau->hide();
    close();
}

void TFicheOndivelkaster::creerIconePlateau()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_plateau = new QSystemTrayIcon(QIcon(QStringLiteral(":/images/logo.png")), this);
    m_plateau->setObjectName(QStringLiteral("Picone"));
    m_plateau->setToolTip(windowTitle());
    auto *menu = new QMenu(this);
    menu->addAction(QStringLiteral("&Ouvrir"), this, [this] { MontrerApplication(); });
    menu->addSeparator();
    menu->addAction(Texte(116), this, [this] { QuitterClick(); });
    m_plateau->setContextMenu(menu);
    connect(m_plateau, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason raison) {
        if (raison == QSystemTrayIcon::Trigger)
            MontrerApplication();
    });
    m_plateau->show();
}

void TFicheOndivelkaster::TerminerSessionBureau()
{
    TFinSession session;
    session.EnregistrerParametres = [] { EnregistrerParametres(); };
    session.DesactiverReduireSiFin = [this] { m_reduireSiFin = false; };
    session.TerminerBoucle = [] { QCoreApplication::exit(0); };
    TerminerSession(session);
}

void TFicheOndivelkaster::ImporterFichierTitre(const QString &chemin)
{
    qCInfo(lcFenetre).noquote() << "title file to import:" << chemin;
}

void TFicheOndivelkaster::DefinirFicheCode(TFicheCode *code)
{
    m_code = code;
    if (m_code)
        m_code->fenetrePrincipale = this;
    // The pages' "PHP..." buttons show their companion script.
    if (auto *pageTitrage = findChild<TPageTitrage *>()) {
        disconnect(pageTitrage->pageEnvoi(), &TPageEnvoi::afficherScript, this, nullptr);
        if (m_code)
            connect(
                pageTitrage->pageEnvoi(), &TPageEnvoi::afficherScript, this,
                [this](const QString &ressource, const QString &recherche, const QString &remplacement,
                       const QString &nomPropose, const QString &url, const QString &texte, const QString &extension) {
                    if (m_code)
                        m_code->AfficherScript(ressource, recherche, remplacement, nomPropose, url, texte, extension);
                });
    }
    if (auto *pageAudience = findChild<TPageAudience *>()) {
        disconnect(pageAudience, &TPageAudience::afficherScript, this, nullptr);
        if (m_code)
            connect(
                pageAudience, &TPageAudience::afficherScript, this,
                [this](const QString &ressource, const QString &recherche, const QString &remplacement,
                       const QString &nomPropose, const QString &url, const QString &texte, const QString &extension) {
                    if (m_code)
                        m_code->AfficherScript(ressource, recherche, remplacement, nomPropose, url, texte, extension);
                });
    }
}

bool TFicheOndivelkaster::canalOuvert() const
{
    return m_serveur && m_serveur->ecoute();
}

void TFicheOndivelkaster::closeEvent(QCloseEvent *evenement)
{
    // Closing hides the window where the notification area can bring it
    // back; without one it is only minimised; quitting really quits.
    const SuiteFermeture suite = DeciderFermeture(m_reduireSiFin, m_plateau && m_plateau->isVisible());
    if (suite != SuiteFermeture::Reduire)
        hide();
    EnregistrerParametres();
    if (suite == SuiteFermeture::Quitter) {
        evenement->accept();
        QCoreApplication::quit();
        return;
    }
    evenement->ignore();
    if (suite == SuiteFermeture::Reduire)
        showMinimized();
}

} // namespace ondi
