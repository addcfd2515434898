// The tray icon, offscreen (no notification area unless a test says there
// is one): its tooltip, balloons and pictures, the animation the main clock
// asks for, its clicks; and the main window with it: closing hides to the
// tray or minimises, the start with the session, the menu PopupMenu1 with its
// Shift rule, and what the window selects when it comes back.
#include "foundation/configuration.h"
#include "foundation/dates.h"
#include "foundation/ini_file.h"
#include "foundation/platform/program.h"
#include "foundation/texts.h"
#include "shell/data_folder.h"
#include "shell/language.h"
#include "shell/main_clock.h"
#include "shell/program_core.h"
#include "shell/settings.h"
#include "shell/ui/main_window.h"
#include "shell/ui/options_page.h"
#include "shell/ui/tray_icon.h"
#include "shell/version_exchange.h"
#include "titling/titling.h"
#include "titling/ui/broadcasts_page.h"
#include "titling/ui/messages_page.h"
#include "support/environment.h"
#include "support/started_run_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <set>

using namespace ondi;

namespace {

struct Bulle
{
    QString titre, texte;
    QSystemTrayIcon::MessageIcon icone;
};

// A started run in a private home.
class Plateau : public ::testing::Test
{
protected:
    test::DomicileTemporaire domicile;
    std::unique_ptr<test::ExecutionFenetre> execution;
    TProgramme *programme = nullptr;

    void SetUp() override
    {
        InitialiserDossierDonnees();
        RetablirTextesFrancais();
        ASSERT_TRUE(QDir().mkpath(DossierDonnees()));
    }

    // A new run on the home; the one before, if any, is over.
    void demarrer(const QStringList &arguments = {})
    {
        execution.reset();
        execution = std::make_unique<test::ExecutionFenetre>();
        programme = &execution->programme();
        programme->Arguments = arguments;
        ASSERT_EQ(execution->demarrer(), TResultatDemarrage::Demarre);
    }
};

QStringList legendes(const QMenu &menu)
{
    QStringList textes;
    for (const QAction *action : menu.actions())
        textes << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return textes;
}

} // namespace

TEST(PiconeBarreTache, TheTooltipBalloonsAndPicturesFollowTheirProperties)
{
    QWidget fenetre;
    TPiconeBarreTache picone(&fenetre);
    EXPECT_EQ(picone.IconeSysteme()->objectName(), QStringLiteral("Picone"));

    const QString long200 = QStringLiteral("Ondivelkaster 1.2.3.4 - ") + QString(176, u'é');
    picone.DefinirHint(long200);
    EXPECT_EQ(picone.Hint(), long200);
    EXPECT_EQ(picone.InfobulleAffichee(), long200.left(127));

    QList<Bulle> bulles;
    picone.MontrerMessage = [&](const QString &titre, const QString &texte, QSystemTrayIcon::MessageIcon icone) {
        bulles << Bulle{titre, texte, icone};
    };
    const struct
    {
        int genre;
        QSystemTrayIcon::MessageIcon icone;
    } genres[] = {{0, QSystemTrayIcon::Warning},
                  {1, QSystemTrayIcon::Critical},
                  {2, QSystemTrayIcon::Information},
                  {-3, QSystemTrayIcon::Information}};
    for (const auto &g : genres)
        picone.AfficherBulle(QString(70, u't'), QString(300, u'x'), g.genre);
    ASSERT_EQ(bulles.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bulles[i].icone, genres[i].icone) << genres[i].genre;
        EXPECT_EQ(bulles[i].titre, QString(63, u't'));
        EXPECT_EQ(bulles[i].texte, QString(300, u'x').left(255));
    }

    // Our seven pictures; the resting one shows once they are there.
    const QList<QIcon> images = PetiteIcone();
    ASSERT_EQ(images.size(), 7);
    for (const QIcon &image : images)
        EXPECT_FALSE(image.pixmap(22, 22).isNull());
    picone.DefinirImageList(images);
    EXPECT_EQ(picone.Icone().cacheKey(), images[0].cacheKey());
    picone.DefinirNumIconeImageList(3);
    EXPECT_EQ(picone.ImageAffichee(), 3);
    EXPECT_EQ(picone.Icone().cacheKey(), images[3].cacheKey());
    // A picture the list does not hold leaves the icon as it was.
    picone.DefinirNumIconeImageList(7);
    EXPECT_EQ(picone.Icone().cacheKey(), images[3].cacheKey());
    picone.DefinirIcone(QIcon());
    EXPECT_EQ(picone.Icone().cacheKey(), QApplication::windowIcon().cacheKey()) << "an empty icon: the application's";

    // A refused order raises and keeps the one in force.
    picone.DefinirOrdreImageListAffiche(QStringLiteral("0,1"));
    EXPECT_THROW(picone.DefinirOrdreImageListAffiche(QStringLiteral("0;1")), ExceptionNumsImageLIstAffiche);
    EXPECT_EQ(picone.OrdreImageListAffiche(), QStringLiteral("0,1"));
}

TEST(PiconeBarreTache, ClicksAreToldThenOpenTheWindowOrTheMenuAsAsked)
{
    QWidget fenetre;
    TPiconeBarreTache picone(&fenetre);
    QMenu menu;
    picone.DefinirMenuPop(&menu);
    EXPECT_EQ(picone.IconeSysteme()->contextMenu(), &menu) << "a right click opens the menu";
    picone.DefinirMenuSiClicDroit(false);
    EXPECT_EQ(picone.IconeSysteme()->contextMenu(), nullptr);

    QList<Qt::MouseButton> relaches;
    QObject::connect(&picone, &TPiconeBarreTache::OnMouseUp, [&](Qt::MouseButton b) { relaches << b; });
    const struct
    {
        QSystemTrayIcon::ActivationReason raison;
        bool ouvreSiClicGauche, ouvreSiDblClick, montree;
    } cas[] = {
        {QSystemTrayIcon::Trigger, false, true, false},     {QSystemTrayIcon::Trigger, true, false, true},
        {QSystemTrayIcon::DoubleClick, true, false, false}, {QSystemTrayIcon::DoubleClick, false, true, true},
        {QSystemTrayIcon::Context, true, true, false},      {QSystemTrayIcon::MiddleClick, true, true, false},
    };
    for (const auto &c : cas) {
        fenetre.hide();
        picone.OuvreSiClicGauche = c.ouvreSiClicGauche;
        picone.OuvreSiDblClick = c.ouvreSiDblClick;
        emit picone.IconeSysteme()->activated(c.raison);
        EXPECT_EQ(fenetre.isVisible(), c.montree) << c.raison;
    }
    EXPECT_EQ(relaches, (QList<Qt::MouseButton>{Qt::LeftButton, Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}));
}

// Minimising hides the window only with CacherSiMinimize and a tray icon to
// bring it back.
TEST(PiconeBarreTache, MinimisingHidesTheWindowOnlyWhenTheTrayCanBringItBack)
{
    const struct
    {
        bool cacherSiMinimize, zone, icone, cachee;
    } cas[] = {
        {true, true, true, true},
        {false, true, true, false},
        {true, false, true, false},
        {true, true, false, false},
    };
    for (const auto &c : cas) {
        QWidget fenetre;
        TPiconeBarreTache picone(&fenetre);
        picone.ZoneNotificationDisponible = [&] { return c.zone; };
        picone.DefinirPetiteIconeVisible(c.icone);
        picone.CacherSiMinimize = c.cacherSiMinimize;
        fenetre.show();
        fenetre.showMinimized();
        QTest::qWait(20);
        EXPECT_EQ(fenetre.isHidden(), c.cachee) << c.cacherSiMinimize << c.zone << c.icone;
        if (c.cachee) {
            picone.MontrerApplication();
            EXPECT_TRUE(fenetre.isVisible());
            EXPECT_FALSE(fenetre.isMinimized()) << "back in its normal state";
        }
    }
}

// Pictures in turn, one per interval, in the order given; switched off, the
// resting picture comes back.
TEST(PiconeBarreTache, TheAnimationStepsThroughItsOrderAndRestsOnItsPicture)
{
    QWidget fenetre;
    TPiconeBarreTache picone(&fenetre);
    const QList<QIcon> images = PetiteIcone();
    picone.DefinirImageList(images);
    picone.DefinirIntervalAnimation(40);
    picone.DefinirOrdreImageListAffiche(QStringLiteral("0,2,4,5"));
    QList<int> vues;
    picone.DefinirAnimation(true);
    ASSERT_TRUE(test::Attendre(
        [&] {
            QTest::qWait(1);
            const int image = picone.ImageAffichee();
            if (vues.isEmpty() || vues.last() != image) {
                vues << image;
                EXPECT_EQ(picone.Icone().cacheKey(), images[image].cacheKey()) << image;
            }
            return vues.size() >= 6;
        },
        5000));
    EXPECT_EQ(vues.mid(1, 4), (QList<int>{2, 4, 5, 0})) << "every picture shows, none skipped";
    picone.DefinirAnimation(false);
    EXPECT_FALSE(picone.Animation());
    EXPECT_EQ(picone.ImageAffichee(), 0);
    EXPECT_EQ(picone.Icone().cacheKey(), images[0].cacheKey());
}

// The main clock's long operations reach the window's tray: a download
// animates it, the end of it rests it on the station's picture.
TEST_F(Plateau, TheMainClockAnimatesTheTrayWhileALongOperationRuns)
{
    demarrer();
    TFicheOndivelkaster &fiche = execution->construireFenetre();
    TPiconeBarreTache *picone = fiche.Picone();
    ASSERT_NE(picone, nullptr);
    THorlogePrincipale &horloge = programme->HorlogePrincipale();
    bool telechargement = true;
    bool enregistrement = false;
    horloge.Operations.TelechargementEnCours = [&] { return telechargement; };
    horloge.Operations.EnregistrementEnCours = [&] { return enregistrement; };
    const qint64 maintenant = MaintenantUnixLocale();

    horloge.HorlogeTimer(maintenant);
    EXPECT_EQ(picone->OrdreImageListAffiche(), QStringLiteral("0,2,4,5"));
    EXPECT_TRUE(picone->Animation());
    enregistrement = true;
    horloge.HorlogeTimer(maintenant + 1);
    EXPECT_EQ(picone->OrdreImageListAffiche(), QStringLiteral("0,3,4,6"));
    EXPECT_TRUE(picone->Animation());

    telechargement = enregistrement = false;
    horloge.HorlogeTimer(maintenant + 2);
    EXPECT_EQ(picone->OrdreImageListAffiche(), QStringLiteral("0"));
    EXPECT_FALSE(picone->Animation());
    EXPECT_EQ(picone->ImageAffichee(), 0);
    execution->arreter();
    EXPECT_FALSE(picone->Animation()) << "the take-down stops the tray's timers";
}

// Closing hides the window where the tray can bring it back, and the next
// start that nothing else decides begins hidden; without a notification
// area it is only minimised. A left click on the icon opens it again.
TEST_F(Plateau, CloseHidesToTheTrayOrMinimisesWithoutOne)
{
    demarrer();
    TFicheOndivelkaster &fiche = execution->construireFenetre();
    TPiconeBarreTache *picone = fiche.Picone();
    bool zone = true;
    picone->ZoneNotificationDisponible = [&] { return zone; };
    picone->DefinirPetiteIconeVisible(true);
    fiche.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fiche));
    EcrireConfigurationBooleen(QStringLiteral("Application cachée"), false);

    EXPECT_FALSE(fiche.close()) << "the close is cancelled";
    EXPECT_FALSE(fiche.isVisible());
    EXPECT_TRUE(LireConfigurationBooleen(QStringLiteral("Application cachée"), false));

    emit picone->IconeSysteme()->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(fiche.isVisible());
    EXPECT_FALSE(LireConfigurationBooleen(QStringLiteral("Application cachée"), true));

    zone = false;
    EXPECT_FALSE(fiche.close());
    EXPECT_TRUE(fiche.isVisible());
    EXPECT_TRUE(fiche.isMinimized());
    EXPECT_FALSE(LireConfigurationBooleen(QStringLiteral("Application cachée"), true));

    // Hidden with the icon switched off, nothing could bring it back either.
    zone = true;
    fiche.Picone()->MontrerApplication();
    EXPECT_FALSE(fiche.isMinimized());
    picone->DefinirPetiteIconeVisible(false);
    EXPECT_FALSE(fiche.close());
    EXPECT_TRUE(fiche.isMinimized());
    execution->arreter();
}

TEST_F(Plateau, QuittingLetsTheCloseThroughAndTakesTheIconAway)
{
    demarrer();
    TFicheOndivelkaster &fiche = execution->construireFenetre();
    TPiconeBarreTache *picone = fiche.Picone();
    picone->ZoneNotificationDisponible = [] { return true; };
    picone->DefinirPetiteIconeVisible(true);
    fiche.show();
    EcrireConfigurationBooleen(QStringLiteral("Application cachée"), false);
    EXPECT_TRUE(fiche.QuitterClick());
    EXPECT_FALSE(picone->ReduireSiFin);
    EXPECT_FALSE(picone->PetiteIconeVisible());
    EXPECT_FALSE(fiche.isVisible());
    EXPECT_FALSE(LireConfigurationBooleen(QStringLiteral("Application cachée"), true)) << "quitting is no hiding";
    execution->arreter();
}

// A start with the session stays in the tray; without a notification area
// it starts minimised, so the operator can still reach it.
TEST_F(Plateau, AStartWithTheSessionHidesOrMinimisesTheWindow)
{
    // Not the first run: that one always shows the window.
    {
        TFichierIni ini(CheminFichierParametres());
        ini.EcrireChaine(QStringLiteral("Général"), QStringLiteral("Langue"), QStringLiteral("Français"));
        ASSERT_TRUE(ini.Enregistrer());
    }
    const struct
    {
        QStringList arguments;
        bool zone, cachee, reduite;
    } cas[] = {
        {{QStringLiteral("/P")}, true, true, false},
        {{QStringLiteral("/P")}, false, false, true},
        {{QStringLiteral("/M")}, true, false, false},
    };
    for (const auto &c : cas) {
        demarrer(c.arguments);
        TFicheOndivelkaster &fiche = execution->construireFenetre();
        fiche.Picone()->ZoneNotificationDisponible = [&] { return c.zone; };
        programme->Lancer(MaintenantUnixLocale());
        EXPECT_TRUE(fiche.Picone()->PetiteIconeVisible());
        EXPECT_EQ(fiche.ApplicationCachee(), c.cachee) << c.arguments.join(' ').toStdString() << c.zone;
        EXPECT_EQ(fiche.isMinimized(), c.reduite) << c.arguments.join(' ').toStdString() << c.zone;
        EXPECT_FALSE(fiche.isVisible()) << "the entry shows it once the start is through";
        execution.reset();
    }
}

// PopupMenu1: the site first (greyed without its address in this build),
// then the Part's order; "&Quitter" needs Shift under "Option SHIFT"; the
// captions follow the language.
TEST_F(Plateau, TheTrayMenuListsTheSiteFirstAndQuittingNeedsShiftWithItsOption)
{
    demarrer();
    TFicheOndivelkaster &fiche = execution->construireFenetre();
    auto *menu = fiche.findChild<QMenu *>(QStringLiteral("PopupMenu1"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(fiche.Picone()->MenuPop(), menu);
    EXPECT_EQ(legendes(*menu),
              QStringList({"Site web", "-", "&Ouvrir", "-", "Afficher le compte à rebours", "-",
                           "Lancer avec la &session", "Icône sur le &bureau", "-", "&Quitter"}));
    EXPECT_EQ(menu->defaultAction()->text(), QStringLiteral("&Ouvrir"));

    QAction *site = menu->actions().first();
    ASSERT_TRUE(AdressesEditeurConstruction().Site.isEmpty()) << "this test needs a build without the site's address";
    EXPECT_FALSE(site->isEnabled());
    auto *options = fiche.findChild<TPageOptions *>();
    QList<QUrl> ouverts;
    options->Ouvrir = [&](const QUrl &url) { ouverts << url; };
    site->trigger();
    EXPECT_TRUE(ouverts.isEmpty());

    Qt::KeyboardModifiers touches;
    fiche.Modificateurs = [&] { return touches; };
    QAction *quitter = menu->actions().last();
    const struct
    {
        bool optionShift;
        Qt::KeyboardModifiers touches;
        bool actif;
    } cas[] = {
        {false, Qt::NoModifier, true},      {true, Qt::NoModifier, false},    {true, Qt::ShiftModifier, true},
        {true, Qt::ControlModifier, false}, {false, Qt::ShiftModifier, true},
    };
    for (const auto &c : cas) {
        programme->ReglagesShell().OptionShift = c.optionShift;
        touches = c.touches;
        emit menu->aboutToShow();
        EXPECT_EQ(quitter->isEnabled(), c.actif) << c.optionShift << " " << int(c.touches);
    }

    const QString lng = DossierDonnees() + NomExecutable() + ".lng";
    {
        TFichierIni ini(lng);
        const char *const textes[] = {"Web site",      "&Open", "Show the countdown", "Start with the &session",
                                      "&Desktop icon", "&Quit"};
        const int numeros[] = {109, 112, 113, 114, 115, 116};
        for (int i = 0; i < 6; ++i)
            ini.EcrireChaine("English", QString("STRING%1").arg(numeros[i]), textes[i]);
        ASSERT_TRUE(ini.Enregistrer());
    }
    QStringList langues = programme->Langues();
    langues << "English";
    AppliquerLangue(lng, langues, "English");
    EXPECT_EQ(legendes(*menu),
              QStringList({"Web site", "-", "&Open", "-", "Show the countdown", "-", "Start with the &session",
                           "&Desktop icon", "-", "&Quit"}));
    AppliquerLangue(lng, programme->Langues(), "Français");
    execution->arreter();
}

// "&Ouvrir" brings the window back from the tray on the version notice's
// page; the new-version balloon goes through the tray; shown again, the
// window selects the broadcast and the message running now.
TEST_F(Plateau, BackFromTheTrayTheWindowShowsTheNoticeAndWhatRunsNow)
{
    ASSERT_NO_FATAL_FAILURE(test::ExecutionProgramme::preparerParametres([](TFichierIni &ini) {
        ini.EcrireBooleen(QString::fromUtf8(kSectionOptions), QStringLiteral("Messages animateurs"), true);
    }));
    demarrer();
    TEmissions &emissions = programme->Titrage().Emissions;
    const auto toujours = [](const QString &nom) {
        TEvenementPodcastable e;
        e.Nom = nom;
        e.Jours.fill({1, 0, 1439});
        return e;
    };
    TEvenementPodcastable jamais;
    jamais.Nom = QStringLiteral("Jamais");
    emissions.Emissions = {jamais, toujours(QStringLiteral("Matinale"))};
    emissions.Evenements = {jamais, toujours(QStringLiteral("Rappel"))};

    TFicheOndivelkaster &fiche = execution->construireFenetre();
    TPiconeBarreTache *picone = fiche.Picone();
    QList<Bulle> bulles;
    picone->MontrerMessage = [&](const QString &titre, const QString &texte, QSystemTrayIcon::MessageIcon icone) {
        bulles << Bulle{titre, texte, icone};
    };
    auto *emission = fiche.findChild<QComboBox *>(QStringLiteral("EmissionListe"));
    auto *message = fiche.findChild<QComboBox *>(QStringLiteral("ListeEvenements"));
    ASSERT_NE(emission, nullptr);
    ASSERT_NE(message, nullptr);
    // Shown by the program, not chosen by the operator (a choice of the
    // operator's would stay).
    fiche.findChild<TPageEmissions *>()->AfficherEmission(0, true);
    fiche.findChild<TPageMessages *>()->AfficherEvenement(0, true);
    ASSERT_EQ(emission->currentText(), QStringLiteral("Jamais"));
    ASSERT_EQ(message->currentText(), QStringLiteral("Jamais"));

    // Hidden in the tray, a newer version is announced with a balloon.
    TMiseAJourInfos &mise = programme->MiseAJourInfos();
    mise.VersionReference = QStringLiteral("1.2.3.4");
    mise.TraiterReponseMiseAJour("[Version]\r\nVersion=99.0\r\n");
    mise.HorlogeClignoteMiseAJourTimer();
    ASSERT_TRUE(mise.NoticeVisible());
    ASSERT_EQ(bulles.size(), 1);
    EXPECT_EQ(bulles[0].titre, QStringLiteral("Ondivelkaster 99.0"));
    EXPECT_EQ(bulles[0].texte, QStringLiteral("Mise à jour disponible !"));
    EXPECT_EQ(bulles[0].icone, QSystemTrayIcon::Information);

    fiche.ClasseurBas()->addTab(new QWidget, QStringLiteral("autre"));
    fiche.ClasseurBas()->setCurrentIndex(1);
    fiche.findChild<QAction *>(QStringLiteral("MenuOuvrir"))->trigger();
    EXPECT_TRUE(fiche.isVisible());
    EXPECT_EQ(fiche.ClasseurBas()->currentIndex(), 0);
    EXPECT_EQ(emission->currentText(), QStringLiteral("Matinale"));
    EXPECT_EQ(message->currentText(), QStringLiteral("Rappel"));

    // Already shown, "&Ouvrir" only brings it to the front.
    fiche.ClasseurBas()->setCurrentIndex(1);
    fiche.MenuOuvrirClick();
    EXPECT_EQ(fiche.ClasseurBas()->currentIndex(), 1);
    execution->arreter();
}
