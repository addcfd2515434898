#include "shell/ui/main_window.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QDir>
#include <QTabBar>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "audience/listener_polling.h"
#include "foundation/configuration.h"
#include "foundation/configuration_keys.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/platform/program.h"
#include "foundation/composed_texts.h"
#include "foundation/texts.h"
#include "foundation/translation_registry.h"
#include "foundation/ui/date_pickers.h"
#include "foundation/ui/dialogs.h"
#include "foundation/ui/list_editor.h"
#include "foundation/ui/page_widgets.h"
#include "foundation/ui/recording_indicator.h"
#include "foundation/ui/work_area.h"
#include "foundation/ui/shared_handlers.h"
#include "history/title_file_import.h"
#include "shell/data_folder.h"
#include "shell/settings.h"
#include "shell/shutdown.h"
#include "shell/start_request.h"
#include "shell/version_exchange.h"
#include "shell/window_title.h"
#include "shell/ui/shortcut_options.h"
#include "shell/startup.h"
#include "shell/ui/application.h"
#include "shell/ui/journal_memo.h"
#include "shell/ui/main_pages.h"
#include "shell/ui/options_page.h"
#include "shell/ui/window_frame.h"
#include "shell/ui/script_window.h"
#include "shell/ui/tray_icon.h"
#include "titling/titling.h"

Q_LOGGING_CATEGORY(lcFenetre, "ondivelkaster.window", QtInfoMsg)

namespace ondi {

namespace {
// The accessible name of the Infos journal.
constexpr int kTexteJournalInfos = 1012;
// Told when a rebuild start found this run in its place.
constexpr int kTexteCompactageNonFait = 1076;
} // namespace

TFicheOndivelkaster::TFicheOndivelkaster(TProgramme &programme, QWidget *parent)
    : QMainWindow(parent)
    , m_programme(programme)
{
    setObjectName(QStringLiteral("FicheOndivelkaster"));
    setWindowTitle(QStringLiteral("%1 %2").arg(QLatin1String(kNomProduit), VersionProgramme(4)));
    setMinimumWidth(kLargeurMinFenetre);
    // The pages are built from the settings and lists loaded by then; the
    // tab order and the pages shown come after them.
    construireClasseurs();
    relierDemandesScript();
    relierCoeurs();
    relierMiseAJour();
    creerOptionsRaccourcis();
    creerIconePlateau();
    restaurerOnglets();
    preparerApparence();
    installerGestionnairesPartages();
    // Once every page is built, in its icon format: the width of a first
    // start is the width that shows them whole.
    appliquerGeometrie();

    if (auto *app = qobject_cast<ApplicationOndivelkaster *>(QCoreApplication::instance()))
        connect(app, &ApplicationOndivelkaster::fermerDefinitivement, this, [this] { FermerDefinitivement(); });

    inscrireEtapes();
}

void TFicheOndivelkaster::appliquerGeometrie()
{
    // Without a screen there is no work area to keep the window on: the
    // stored place would mean nothing, and the window keeps a usable size.
    const QList<QRect> aires = AiresTravail();
    if (aires.isEmpty()) {
        ajusterLargeurMinimale(QRect());
        resize(1120, 760);
        return;
    }
    placer(aires);
    m_programme.FenetreNormale = [fenetre = QPointer<TFicheOndivelkaster>(this)] {
        return !fenetre || (fenetre->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)) == 0;
    };
    // The title bar and borders are known only once the window manager has
    // put them around the shown window; the whole frame then goes in the
    // work area, and again each time the window comes back from the
    // taskbar or from a maximised state.
    auto *ajustement = new TCadreDansAire(*this);
    ajustement->AvantAjustement = [this](const QMargins &cadre, const QRect &aire) {
        m_cadre = cadre;
        ajusterLargeurMinimale(aire);
    };
}

void TFicheOndivelkaster::placer(const QList<QRect> &aires)
{
    // The stored place is the frame's, the size the inside's. The monitor
    // is the one the stored place lies on; a first start's, the primary.
    TGeometrieFenetre &g = m_programme.GeometrieFenetre();
    QRect aire = aires.first();
    if (g.Left || g.Top) {
        const QRect stockee(g.Left.value_or(aire.x()), g.Top.value_or(aire.y()),
                            std::max(1, g.Width.value_or(kLargeurMinFenetre)), std::max(1, g.Height.value_or(1)));
        aire = AireDe(stockee, aires);
    }
    ajusterLargeurMinimale(aire);
    // A first start is as wide as the pages and as tall as the area: the
    // lists and journals of the pages take what a taller screen gives.
    const QSize premiere(taillePages().width(), aire.height());
    const QRect place = PlacerFenetre(g, aire, premiere, minimumWidth());
    resize(place.size());
    move(place.topLeft());
    // A window that stays hidden all the run saves where it would have been.
    g = {x(), y(), width(), height()};
}

QSize TFicheOndivelkaster::taillePages() const
{
    QScrollArea *defilement = m_defilement;
    QWidget *contenu = defilement ? defilement->widget() : nullptr;
    if (!contenu)
        return {kLargeurMinFenetre, 0};
    contenu->ensurePolished();
    const QSize minimum = contenu->minimumSizeHint().expandedTo(contenu->minimumSize());
    // Room for the vertical scroll bar: on a screen lower than the pages
    // the scroll box scrolls up and down, and the pages keep their width.
    const int cadre = 2 * defilement->frameWidth();
    return {minimum.width() + defilement->verticalScrollBar()->sizeHint().width() + cadre, minimum.height() + cadre};
}

void TFicheOndivelkaster::ajusterLargeurMinimale(std::optional<QRect> aire)
{
    // The window never gets narrower than its pages, so it never scrolls
    // sideways; nor wider than its monitor's work area, frame included,
    // where a page too wide for the screen still scrolls rather than lose
    // its controls.
    if (!aire)
        aire = AireDe(frameGeometry(), AiresTravail());
    int largeur = std::max(kLargeurMinFenetre, taillePages().width());
    if (!aire->isEmpty())
        largeur = std::min(largeur, std::max(kLargeurMinFenetre, aire->width() - m_cadre.left() - m_cadre.right()));
    if (largeur != minimumWidth())
        setMinimumWidth(largeur);
}

void TFicheOndivelkaster::memoriserGeometrie()
{
    if (!m_programme.FenetreNormale)
        return;
    TGeometrieFenetre &g = m_programme.GeometrieFenetre();
    g.Left = x();
    g.Top = y();
    if (m_programme.FenetreNormale()) {
        g.Width = width();
        g.Height = height();
    }
}

void TFicheOndivelkaster::moveEvent(QMoveEvent *evenement)
{
    QMainWindow::moveEvent(evenement);
    memoriserGeometrie();
}

void TFicheOndivelkaster::resizeEvent(QResizeEvent *evenement)
{
    QMainWindow::resizeEvent(evenement);
    memoriserGeometrie();
}

void TFicheOndivelkaster::inscrireEtapes()
{
    const QPointer<TFicheOndivelkaster> fenetre(this);
    TRegistreDemarrage &registre = RegistreDemarrage();
    registre.Ajouter(45, QStringLiteral("Zone de notification"), [fenetre] {
        if (!fenetre)
            return;
        // A start with the session stays in the tray; any other shows the
        // window (the entry shows it once the start is through).
        fenetre->m_picone->DefinirPetiteIconeVisible(true);
        if (fenetre->m_programme.ModeDemarrage() == kModeCache)
            fenetre->m_picone->DefinirApplicationCachee(true);
        // The shortcut options show the shortcuts present, written again.
        fenetre->m_raccourcis->LancerClick(nullptr);
        fenetre->m_raccourcis->IconeClick(nullptr);
    });
    registre.Ajouter(46, QStringLiteral("Fichier de titres"), [fenetre] {
        if (!fenetre)
            return;
        const QString premier = fenetre->m_programme.Arguments.value(0);
        if (AnalyserPremierArgument(premier) == TypeDemarrage::FichierTitre)
            fenetre->ImporterFichierTitre(QDir::cleanPath(QDir::current().absoluteFilePath(premier)));
    });
}

int TFicheOndivelkaster::TrouverPageOnglet(int numero) const
{
    if (!m_classeurPrincipal)
        return -1;
    for (int position = 0; position < m_classeurPrincipal->count(); ++position) {
        if (m_classeurPrincipal->widget(position)->property("HelpContext").toInt() == numero)
            return position;
    }
    return -1;
}

void TFicheOndivelkaster::restaurerOnglets()
{
    const QPointer<TFicheOndivelkaster> fenetre(this);
    TClesConfiguration cles;
    // "Classeur onglet n" holds the identifying number of the page at
    // position n; a number no page carries brings the first page there.
    const int nombre = m_classeurPrincipal->count();
    for (int n = 0; n < nombre; ++n) {
        const QString cle = QStringLiteral("Classeur onglet %1").arg(n);
        cles.push_back({cle,
                        [fenetre, cle, n, nombre] {
                            if (!fenetre || !fenetre->m_classeurPrincipal)
                                return;
                            const int position = std::clamp(
                                std::max(0, fenetre->TrouverPageOnglet(LireConfigurationEntier(cle, n))), 0,
                                nombre - 1);
                            fenetre->m_classeurPrincipal->tabBar()->moveTab(position, n);
                        },
                        [fenetre, cle, n] {
                            if (!fenetre || !fenetre->m_classeurPrincipal)
                                return;
                            if (QWidget *page = fenetre->m_classeurPrincipal->widget(n))
                                EcrireConfigurationEntier(cle, page->property("HelpContext").toInt());
                        }});
    }
    // "Page " + name: the page each tab control shows.
    for (QTabWidget *classeur : findChildren<QTabWidget *>()) {
        if (classeur->objectName().isEmpty())
            continue;
        const QString cle = QStringLiteral("Page ") + classeur->objectName();
        const QPointer<QTabWidget> pointeur(classeur);
        cles.push_back({cle,
                        [pointeur, cle] {
                            if (!pointeur || pointeur->count() == 0)
                                return;
                            int page = std::clamp(LireConfigurationEntier(cle, 0), 0, pointeur->count() - 1);
                            if (!pointeur->isTabVisible(page))
                                page = 0;
                            pointeur->setCurrentIndex(page);
                        },
                        [pointeur, cle] {
                            if (pointeur)
                                EcrireConfigurationEntier(cle, pointeur->currentIndex());
                        }});
    }
    for (const TCleConfiguration &cle : cles)
        cle.lire();
    if (m_classeurBas)
        m_classeurBas->setCurrentIndex(0);
    RegistreConfiguration().Ajouter(std::move(cles));
}

void TFicheOndivelkaster::relierCoeurs()
{
    TProgramme &programme = m_programme;
    connect(&programme.Titrage().Cycle, &TCycleTitrage::AfficherTitre, this, [this](const QString &titre) {
        if (m_titreEnCours)
            m_titreEnCours->setText(titre);
    });

    // An alert brings the window up on the tab pages of its window box.
    connect(&programme.Audience().Alertes, &TAlertes::MontrerAlerte, this, [this](int type) {
        static const char *const boites[] = {"Serveurs_Alertes1", "Telechargements_Alertes1", "Podcast_Alertes1"};
        if (type < 1 || type > 3)
            return;
        MontrerApplication();
        AfficherOnglets(findChild<QWidget *>(QLatin1String(boites[type - 1])));
    });

    // The long operations' question, before a quit or a maintenance. Once
    // the window is gone nobody can answer it: the operations keep running.
    programme.HorlogePrincipale().Operations.Confirmer = [fenetre = QPointer<TFicheOndivelkaster>(this)](
                                                             const QString &message) {
        return fenetre
            && Demander(fenetre, QMessageBox::Question, message, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
    };
}

namespace {

// A click on the notice: QLabel has no click of its own.
class FiltreClic final : public QObject
{
public:
    FiltreClic(QObject *parent, std::function<void()> clic)
        : QObject(parent)
        , m_clic(std::move(clic))
    {
    }

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override
    {
        if (evenement->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(evenement)->button() == Qt::LeftButton) {
            m_clic();
            return true;
        }
        return QObject::eventFilter(objet, evenement);
    }

private:
    std::function<void()> m_clic;
};

} // namespace

void TFicheOndivelkaster::relierMiseAJour()
{
    TMiseAJourInfos &mise = m_programme.MiseAJourInfos();
    auto *notice = findChild<QLabel *>(QStringLiteral("LabelMiseAJour"));
    mise.FenetreVisible = [this] { return isVisible(); };
    mise.OuvrirLien = [](const QString &url) { OuvrirDansNavigateur(QUrl(url)); };
    if (notice) {
        // The settings page's "Site web" link makes way while the notice shows.
        const QPointer<QLabel> site = m_pages.Options ? m_pages.Options->LabelTutoriel() : nullptr;
        connect(&mise, &TMiseAJourInfos::NoticeChangee, notice, [notice, site](bool visible, const QString &texte) {
            notice->setText(texte);
            notice->setVisible(visible);
            if (site)
                site->setVisible(!visible);
        });
        notice->installEventFilter(new FiltreClic(notice, [&mise] { mise.LabelMiseAJourClick(); }));
    }
    connect(&mise, &TMiseAJourInfos::TitreChange, this, &QWidget::setWindowTitle);
    connect(&mise, &TMiseAJourInfos::Bulle, this, [this](const QString &titre, const QString &texte) {
        if (m_picone)
            m_picone->AfficherBulle(titre, texte, 2);
    });
}

void TFicheOndivelkaster::creerOptionsRaccourcis()
{
    // The settings page's factory made them on its two boxes; a window
    // without that page gets a group of its own.
    m_raccourcis = m_pages.Raccourcis;
    if (!m_raccourcis) {
        auto *groupe = new QGroupBox(QStringLiteral("Configuration"), this);
        groupe->setObjectName(QStringLiteral("GroupeConfiguration"));
        m_raccourcis = new TOptionsRaccourcis(groupe);
        auto *disposition = new QVBoxLayout(groupe);
        disposition->addWidget(m_raccourcis->Options_Option1);
        disposition->addWidget(m_raccourcis->Options_Option2);
    }
    TProgramme &programme = m_programme;
    m_raccourcis->Description = [&programme] { return TitreFenetre(0, programme.ReglagesShell().NomRadio); };
}

void TFicheOndivelkaster::libererPages()
{
    TMiseAJourInfos &mise = m_programme.MiseAJourInfos();
    mise.FenetreVisible = nullptr;
    mise.OuvrirLien = nullptr;
    delete takeCentralWidget();
    m_defilement = nullptr;
    m_titreEnCours = nullptr;
    m_classeurPrincipal = nullptr;
    m_classeurBas = nullptr;
}

TArretFenetres TFicheOndivelkaster::EtapesArret()
{
    TArretFenetres etapes;
    etapes.ArreterHorloges = [this] {
        for (QTimer *horloge : findChildren<QTimer *>())
            horloge->stop();
    };
    etapes.LibererPages = [this] { libererPages(); };
    etapes.FermerPlaylist = m_pages.FermerPlaylist;
    return etapes;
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
    // The title line, the tab row and the bottom area have frames of their
    // own: the height between them goes to the pages.
    disposition->setSpacing(0);

    // The title for the air last shown.
    m_titreEnCours = new QLineEdit(contenu);
    m_titreEnCours->setObjectName(QStringLiteral("TitreEnCours"));
    m_titreEnCours->setReadOnly(true);
    m_legendes.Nom(m_titreEnCours, 992);
    // Before it, the indicator that blinks while a scheduled recording runs,
    // where no long title can hide it.
    auto *titreRecord = IndicateurEnregistrement(QStringLiteral("TitreRecord"), contenu);
    connect(&m_programme.HorlogePrincipale(), &THorlogePrincipale::MontrerIndicateursEnregistrement, titreRecord,
            &QWidget::setVisible);
    auto *ligneTitre = new QHBoxLayout;
    ligneTitre->addWidget(titreRecord);
    ligneTitre->addWidget(m_titreEnCours, 1);
    disposition->addLayout(ligneTitre);

    m_classeurPrincipal = new TClasseurPrincipal(contenu);
    m_classeurPrincipal->setObjectName(QStringLiteral("ClasseurPrincipal"));
    const auto &pages = PagesPrincipales();
    for (std::size_t position = 0; position < pages.size(); ++position) {
        const TDescriptionPage &description = pages[position];
        QWidget *page = description.creer ? description.creer(m_programme, m_pages, m_classeurPrincipal)
                                          : new QWidget(m_classeurPrincipal);
        page->setObjectName(QLatin1String(description.nom));
        // The page's identifying number: the saved tab order refers to it.
        page->setProperty("HelpContext", int(position));
        const int onglet = m_classeurPrincipal->addTab(page, Texte(description.legende));
        RegistreTraduction().Inscrire(page, [this, page, numero = description.legende] {
            m_classeurPrincipal->setTabText(m_classeurPrincipal->indexOf(page), Texte(numero));
        });
        // The custom messages exist only with [Options] "Messages animateurs".
        if (qstrcmp(description.nom, "PageMessages") == 0)
            m_classeurPrincipal->setTabVisible(onglet, ParametresFichier().MessagesAnimateurs);
    }
    disposition->addWidget(m_classeurPrincipal, 1);

    m_classeurBas = new QTabWidget(contenu);
    m_classeurBas->setObjectName(QStringLiteral("ClasseurBas"));
    m_classeurBas->setFixedHeight(kHauteurClasseurBas);
    auto *infos = new QWidget(m_classeurBas);
    infos->setObjectName(QStringLiteral("PageInfos"));
    auto *dispositionInfos = new QVBoxLayout(infos);
    // The bottom area is only a few lines high: the journal takes all of it.
    dispositionInfos->setContentsMargins(2, 2, 2, 2);
    auto *miseAJour = new QLabel(infos);
    miseAJour->setObjectName(QStringLiteral("LabelMiseAJour"));
    miseAJour->setAlignment(Qt::AlignCenter);
    miseAJour->setTextFormat(Qt::PlainText);
    miseAJour->setCursor(Qt::PointingHandCursor);
    miseAJour->hide();
    m_legendes.Nom(miseAJour, 119);
    dispositionInfos->addWidget(miseAJour);
    // The journal of what the program did on its own or was handed (a file
    // drop), newest first.
    auto *journalInfos = new QPlainTextEdit(infos);
    journalInfos->setObjectName(QStringLiteral("MemoInfos"));
    journalInfos->setReadOnly(true);
    journalInfos->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_legendes.Nom(journalInfos, kTexteJournalInfos);
    dispositionInfos->addWidget(journalInfos, 1);
    connect(&m_programme, &TProgramme::LigneInfos, journalInfos,
            [journalInfos](const QString &ligne) { AjouterJournal(journalInfos, ligne); });
    m_classeurBas->addTab(infos, QStringLiteral("Infos"));
    disposition->addWidget(m_classeurBas);

    defilement->setWidget(contenu);
    setCentralWidget(defilement);
    // The pages' minimum width changes with the language and what they show:
    // the window's minimum follows it.
    contenu->installEventFilter(this);
    m_defilement = defilement;
    m_legendes.Inscrire(this, [this] {
        if (m_titreEnCours)
            m_titreEnCours->setToolTip(TextesComposes().ContenuTitre);
    });
}

QWidget *TFicheOndivelkaster::page(const QString &nom) const
{
    return findChild<QWidget *>(nom);
}

TFicheOndivelkaster::~TFicheOndivelkaster() {}

QString TFicheOndivelkaster::TraiterRequete(const QString &requete)
{
    switch (AnalyserRequete(requete)) {
    case TypeRequete::FichierTitre:
        ImporterFichierTitre(requete);
        break;
    case TypeRequete::Afficher:
        MontrerApplication();
        break;
    case TypeRequete::ReconstructionNonFaite:
        // This run began between the end of the last one and its rebuild
        // start: the compaction asked for there did not happen. Said once the
        // rebuild start has its reply, so that it ends meanwhile.
        MontrerApplication();
        qCInfo(lcFenetre) << "compaction not made: an instance was already running";
        QTimer::singleShot(0, this, [this] {
            QString texte = Texte(kTexteCompactageNonFait);
            Avertir(this, texte.replace(u'|', u'\n'));
        });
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
    // While a new version is announced, its notice is what the operator sees.
    if (m_classeurBas && m_programme.MiseAJourInfos().NoticeVisible())
        m_classeurBas->setCurrentIndex(0);
    m_picone->MontrerApplication();
}

bool TFicheOndivelkaster::QuitterClick()
{
    TQuitter quitter;
    quitter.ProposerEnregistrementListes = [] { return ProposerEnregistrementListes(); };
    quitter.PoserQuestionOperationLongues = [this] {
        return m_programme.HorlogePrincipale().Operations.PoserQuestionOperationLongues();
    };
    quitter.ArreterOperationsLongues = [this] {
        m_programme.HorlogePrincipale().Operations.ArreterOperationsLongues();
    };
    quitter.DesactiverReduireSiFin = [this] { m_picone->ReduireSiFin = false; };
    quitter.CacherIconePlateau = [this] { m_picone->DefinirPetiteIconeVisible(false); };
    quitter.FermerFenetre = [this] { close(); };
    return ondi::QuitterClick(quitter);
}

void TFicheOndivelkaster::FermerDefinitivement()
{
    AnnoncerFinExecution();
    m_picone->ReduireSiFin = false;
    m_picone->DefinirPetiteIconeVisible(false);
    close();
}

void TFicheOndivelkaster::TerminerSessionBureau()
{
    TFinSession session;
    session.EnregistrerParametres = [] { EnregistrerParametres(); };
    session.DesactiverReduireSiFin = [this] { m_picone->ReduireSiFin = false; };
    session.TerminerBoucle = [] { QCoreApplication::exit(0); };
    TerminerSession(session);
}

void TFicheOndivelkaster::ImporterFichierTitre(const QString &chemin)
{
    // The file is read and deleted whatever it holds; a file that stores
    // nothing ends the import quietly.
    qCInfo(lcFenetre).noquote() << "title file to import:" << chemin;
    const auto fichier = LireFichierTitre(chemin);
    const qint64 id = fichier ? EnregistrerFichierTitre(*fichier) : 0;
    qCInfo(lcFenetre).noquote() << (id > 0 ? "title file imported, title" : "title file not imported") << id;
    if (id <= 0 || !m_pages.AfficherTitreImporte)
        return;
    MontrerApplication();
    m_pages.AfficherTitreImporte(id);
}

void TFicheOndivelkaster::DefinirFicheCode(TFicheCode *code)
{
    m_code = code;
    if (m_code)
        m_code->fenetrePrincipale = this;
}

void TFicheOndivelkaster::relierDemandesScript()
{
    // The pages' "PHP..." and "Playlist" buttons show their script: every
    // page that asks is heard, save one held by a page that asks too, which
    // relays its requests.
    const QByteArray signature = QMetaObject::normalizedSignature("afficherScript(TDemandeScript)");
    const QMetaMethod afficher = metaObject()->method(metaObject()->indexOfSlot(signature.constData()));
    const auto demande = [&signature](const QObject *objet) {
        return objet->metaObject()->indexOfSignal(signature.constData());
    };
    for (QWidget *page : findChildren<QWidget *>()) {
        const int signal = demande(page);
        if (signal < 0)
            continue;
        bool relayee = false;
        for (const QObject *parent = page->parent(); parent && parent != this && !relayee; parent = parent->parent())
            relayee = demande(parent) >= 0;
        if (!relayee)
            connect(page, page->metaObject()->method(signal), this, afficher);
    }
}

void TFicheOndivelkaster::afficherScript(const TDemandeScript &demande)
{
    if (m_code)
        m_code->AfficherScript(demande.Ressource, demande.Recherche, demande.Remplacement, demande.NomPropose,
                               demande.Url, demande.Texte, demande.Extension, demande.AutresRemplacements);
}

namespace {

void memoriserApplicationCachee(bool cachee)
{
    if (!ConnexionBDD())
        return;
    try {
        EcrireConfigurationBooleen(QStringLiteral("Application cachée"), cachee);
    } catch (const std::exception &e) {
        qCWarning(lcFenetre).noquote() << "start mode not stored:" << e.what();
    }
}

} // namespace

void TFicheOndivelkaster::showEvent(QShowEvent *evenement)
{
    QMainWindow::showEvent(evenement);
    if (evenement->spontaneous())
        return;
    raise();
    memoriserApplicationCachee(false);
    selectionnerEnCours();
}

void TFicheOndivelkaster::hideEvent(QHideEvent *evenement)
{
    QMainWindow::hideEvent(evenement);
    // Quitting hides the window too: that is no choice of the next start.
    if (!evenement->spontaneous() && m_picone->ReduireSiFin)
        memoriserApplicationCachee(true);
}

// ---- The pages' shared handlers ---------------------------------------

void TFicheOndivelkaster::installerGestionnairesPartages()
{
    // The pages are built: their shared buttons, menus and keys are found
    // by name. Everything they open goes through the window's opener; what
    // a chosen folder or the downloads' menu sets off on a page, the page's
    // factory registered.
    m_partages = new TGestionnairesPartages(this);
    m_partages->Ouvrir = [this](const QUrl &url) {
        if (Ouvrir)
            Ouvrir(url);
    };
    m_partages->InitialisationTelechargementPossible = m_pages.InitialisationTelechargementPossible;
    m_partages->InitialiserTelechargement = m_pages.InitialiserTelechargement;
    connect(m_partages, &TGestionnairesPartages::DossierChoisi, this, [this](QLineEdit *edition) {
        const auto suite = m_pages.DossierChoisi.constFind(edition->objectName());
        if (suite != m_pages.DossierChoisi.cend())
            (*suite)();
    });
}

} // namespace ondi
