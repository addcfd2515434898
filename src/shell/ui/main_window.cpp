#include "shell/ui/main_window.h"

#include "foundation/database.h"
#include "foundation/platform/instance.h"
#include "foundation/strings.h"
#include "foundation/texts.h"
#include "foundation/platform/program.h"
#include "shell/data_folder.h"
#include "shell/ui/application.h"
#include "shell/ui/main_pages.h"
#include "shell/ui/script_window.h"

#include <QCloseEvent>
#include <QDir>
#include <QLabel>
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
    construireClasseurs();
    resize(1120, 760);

    // The data folder; when it cannot be created, the program folder serves.
    if (!QDir().mkpath(DossierDonnees())) {
        qCWarning(lcFenetre).noquote() << "cannot create the data folder" << DossierDonnees()
                                       << "- using the program folder";
        DefinirDossierDonnees(DossierExecutable());
    }

    ouvrirBaseDonnees();
    if (avancer)
        avancer();

    if (auto *app = qobject_cast<ApplicationOndivelkaster *>(QCoreApplication::instance()))
        app->fermerDefinitivement = [this] { FermerDefinitivement(); };

    m_serveur = new ServeurInstance([this](const QString &r) { return TraiterRequete(r); }, this);
    m_serveur->ecouter();

    if (demarrage == TypeDemarrage::FichierTitre)
        ImporterFichierTitre(QDir::cleanPath(QDir::current().absoluteFilePath(arguments.value(0))));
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

    m_classeurPrincipal = new QTabWidget(contenu);
    m_classeurPrincipal->setObjectName(QStringLiteral("ClasseurPrincipal"));
    const auto &pages = PagesPrincipales();
    for (std::size_t position = 0; position < pages.size(); ++position) {
        const TDescriptionPage &description = pages[position];
        QWidget *page = description.creer ? description.creer(m_classeurPrincipal) : new QWidget(m_classeurPrincipal);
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
