#include "shell/ui/main_window.h"

#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/platform/instance.h"
#include "foundation/strings.h"
#include "foundation/texts.h"
#include "foundation/platform/program.h"
#include "shell/data_folder.h"
#include "shell/ui/application.h"
#include "shell/ui/main_pages.h"
#include "shell/ui/script_window.h"
#include "titling/titling.h"
#include "titling/ui/broadcasts_page.h"
#include "titling/ui/titling_page.h"

#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QMessageBox>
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

    ouvrirBaseDonnees();
    if (avancer)
        avancer();
    chargerDonnees();
    construireClasseurs();
    resize(1120, 760);

    // The next-broadcast labels follow the cycle.
    if (auto *pageTitrage = findChild<TPageTitrage *>()) {
        TPageEmissions *emissions = pageTitrage->pageEmissions();
        m_titrage->Cycle.AfficherProchaineEmission = [emissions](const TProchainEvenement &prochaine) {
            emissions->AfficherProchaineEmission(prochaine);
        };
        emissions->HorlogeActive = [this] { return m_horloge && m_horloge->isActive(); };
    }

    // The main clock: the title cycle each second.
    m_horloge = new QTimer(this);
    m_horloge->setObjectName(QStringLiteral("Horloge"));
    m_horloge->setInterval(1000);
    connect(m_horloge, &QTimer::timeout, this, &TFicheOndivelkaster::HorlogeTimer);
    m_horloge->start();

    if (auto *app = qobject_cast<ApplicationOndivelkaster *>(QCoreApplication::instance()))
        app->fermerDefinitivement = [this] { FermerDefinitivement(); };

    m_serveur = new ServeurInstance([this](const QString &r) { return TraiterRequete(r); }, this);
    m_serveur->ecouter();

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
    m_titrage->Cycle.AfficherTitre = [this](const QString &titre) {
        if (m_titreEnCours)
            m_titreEnCours->setText(titre);
    };
    m_titrage->Charger();
}

void TFicheOndivelkaster::HorlogeTimer()
{
    m_titrage->Cycle.ExecuterCycleTitrage(MaintenantUnixLocale());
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
        QWidget *page = description.creer ? description.creer(*this, m_classeurPrincipal) : new QWidget(m_classeurPrincipal);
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
    if (m_horloge)
        m_horloge->stop();
    // The pages hold references into the titling: they go first.
    if (m_titrage)
        m_titrage->Cycle.AfficherProchaineEmission = nullptr;
    delete takeCentralWidget();
    m_titreEnCours = nullptr;
    if (m_titrage)
        m_titrage->Arreter();
    m_titrage.reset();
    FermerBaseDonnees();
    if (auto *app = qobject_cast<ApplicationOndivelkaster *>(QCoreApplication::instance()))
        app->fermerDefinitivement = nullptr;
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
    FermerDefinitivement();
    return true;
}

void TFicheOndivelkaster::FermerDefinitivement()
{
    close();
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
}

bool TFicheOndivelkaster::canalOuvert() const
{
    return m_serveur && m_serveur->ecoute();
}

void TFicheOndivelkaster::closeEvent(QCloseEvent *evenement)
{
    evenement->accept();
    QCoreApplication::quit();
}

} // namespace ondi
