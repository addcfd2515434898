// The counters window on an X display: the countdown of a title written to
// the watched file, the next half, the ads icon and balloon fed by the break
// driver, the double click that hides it, its place and its colours. The
// screen is given a desktop of two monitors' work areas, so the window's
// places, drags, throws and balloon are seen kept within one of them.
#include "advertising/ad_break_driver.h"
#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/ui/work_area.h"
#include "history/intro_counters.h"
#include "history/ui/counters_window.h"
#include "history/ui/intro_timing_page.h"
#include "support/database_fixture.h"
#include "support/local_time.h"
#include "titling/sources.h"
#include "titling/title_filters.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

using namespace ondi;

// The window is placed by X11: the whole suite runs on xcb at the kit's
// display, and on the offscreen platform (every test skipped) without it.
QApplication *ondiCreerApplicationTest(int &argc, char **argv)
{
    // Qt reads both variables while the application is being built, so they must be set before it.
    // An empty value counts as unset and leaves the environment as it was.
    if (const char *affichage = std::getenv("TEST_X_DISPLAY"); affichage && *affichage) {
        setenv("DISPLAY", affichage, 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    return new QApplication(argc, argv);
}

namespace {

constexpr auto &local = test::UnixLocal;
// On the 1280x1024 screen: a primary monitor of 1024x768 with a panel at its
// top, and a narrow, taller one on its right with a panel at its bottom.
const QRect kPrimaire(0, 32, 1024, 736);
// The window is 100 by 50, or 200 wide with its next half. Its furthest whole places follow from
// that: x 924 and y 32 to 718 on the primary (1024 - 100, 768 - 50), x 1180 and y 0 to 934 on this
// one (1280 - 100, 984 - 50). The numbers expected in the tests below are these.
const QRect kDroite(1024, 0, 256, 984);

class FicheCompteurs : public test::FixtureBase
{
protected:
    void SetUp() override
    {
        // The skip comes before the base set-up, so the database is not prepared on another
        // platform; TearDown makes the same test to leave the base tear-down out as well.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X display: run through the test kit (TEST_X_DISPLAY)";
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        // Stands in for the real screen's areas for the length of one test; TearDown gives them
        // back with an empty list.
        FixerAiresTravail({kPrimaire, kDroite});
        Executer(QStringLiteral("INSERT INTO diffusion_playlist_artistes (id, artiste) VALUES (1, 'Artiste')"));
        // Title 10 has an intro of 12.5 seconds and title 11 one of 3. The files written by the
        // tests hold "artist - title" texts that match these rows.
        Executer(QStringLiteral("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id, intro_timing) VALUES "
                                "(10, 'Titre', 1, 12.5), (11, 'Deuxième', 1, 3)"));
        // The counters reach files and filters through these functions. The filter gets an empty
        // list of filters, and both readers take the first line of the file, so what a test writes
        // is what the counters look up.
        m_compteurs.FiltrerTitre = [](const QString &texte) { return AppliquerFiltresTitre(texte, {}); };
        m_compteurs.TexteTitreEnCours = [](const QString &chemin) { return LirePremiereLigneFichier(chemin); };
        m_compteurs.LirePremiereLigne = [](const QString &chemin) { return LirePremiereLigneFichier(chemin); };
    }
    void TearDown() override
    {
        // The window goes first because it was built on m_compteurs; the areas and the counters
        // are let go after it.
        m_fiche.reset();
        FixerAiresTravail({});
        m_compteurs.Detacher();
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            FixtureBase::TearDown();
    }

    TFicheCompteurs &fiche()
    {
        // Built on first use and not in SetUp, so that a test can store a place in the
        // configuration or set options before the window exists.
        if (!m_fiche)
            m_fiche = std::make_unique<TFicheCompteurs>(m_compteurs);
        return *m_fiche;
    }
    TFicheCompteurs &montrer()
    {
        // The flag is set before fiche() may build the window, so this covers both ways to appear:
        // a window already built is shown, a new one comes up visible because the flag is on.
        m_compteurs.DefinirVisible(true);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&fiche()));
        return fiche();
    }
    // Widgets are found by object name, and the result is used without a check: renaming one in
    // the window stops these tests.
    QString texte(const char *nom) { return fiche().findChild<QLabel *>(QLatin1String(nom))->text(); }
    QTimer *horloge() { return fiche().findChild<QTimer *>(QStringLiteral("Horloge")); }

    static bool ecrire(const QString &chemin, const QByteArray &contenu)
    {
        // True when the whole content was taken. The file is closed as f goes out of scope, before
        // the caller goes on.
        QFile f(chemin);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(contenu) == contenu.size();
    }

    TCompteursIntro m_compteurs;
    // Declared after m_compteurs, hence destroyed before it even without the reset in TearDown.
    std::unique_ptr<TFicheCompteurs> m_fiche;
    QTemporaryDir m_dossier;
};

TEST_F(FicheCompteurs, ATitleWrittenToTheWatchedFileCountsDownToZero)
{
    const QString chemin = m_dossier.filePath(QStringLiteral("titre.txt"));
    // The second way puts another file under the watched name, as programs that save through a
    // temporary file do. A watch tied to the old file alone would miss it.
    const struct
    {
        const char *cas;
        std::function<bool()> ecrireTitre;
    } cas[] = {
        {"written in place", [&] { return ecrire(chemin, "Artiste - Titre\r\n"); }},
        {"replaced by a rename",
         [&] {
             const QString temp = m_dossier.filePath(QStringLiteral("titre.tmp"));
             return ecrire(temp, "Artiste - Titre\r\n") && std::rename(qPrintable(temp), qPrintable(chemin)) == 0;
         }},
    };
    // The file exists before the watch starts, with a title the database does not know, so the
    // countdown begins from rest.
    ASSERT_TRUE(ecrire(chemin, "Personne - Rien\n"));
    m_compteurs.SurveillerTitreEnCours(chemin);
    montrer();
    for (const auto &c : cas) {
        ASSERT_EQ(texte("TempsCurrent"), QStringLiteral("00.0")) << c.cas;
        ASSERT_TRUE(c.ecrireTitre()) << c.cas;
        // It starts at once and counts in tenths.
        ASSERT_TRUE(QTest::qWaitFor([&] { return texte("TempsCurrent") != QLatin1String("00.0"); }, 3000)) << c.cas;
        EXPECT_TRUE(horloge()->isActive()) << c.cas;
        // A second into 12.5 leaves about 11.5. The bounds are wide below and tight above: a slow
        // machine may lose more time, but the count must have moved.
        QTest::qWait(1000);
        const double reste = texte("TempsCurrent").toDouble();
        EXPECT_GT(reste, 9.0) << c.cas;
        EXPECT_LT(reste, 11.9) << c.cas;
        ASSERT_TRUE(QTest::qWaitFor([&] { return texte("TempsCurrent") == QLatin1String("00.0"); }, 14000)) << c.cas;
        // The last tenth shows "00.0" while it still runs out.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !horloge()->isActive(); }, 500)) << c.cas;
        EXPECT_EQ(texte("TempsCurrent"), QStringLiteral("00.0")) << c.cas;
        // Back to an unknown title before the next case.
        ASSERT_TRUE(ecrire(chemin, "Personne - Rien\n"));
        // Both cases write the same title. Without waiting for the unknown one to be noticed, the
        // second write could look like no change at all.
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_compteurs.InfosTitres[0].IdTitre == -1; }, 3000)) << c.cas;
    }
}

TEST_F(FicheCompteurs, TheNextHalfOnlyWithTitreSuivant)
{
    const QString chemin = m_dossier.filePath(QStringLiteral("suivant.txt"));
    ASSERT_TRUE(ecrire(chemin, "Artiste - Deuxième\n"));
    // At the right edge of the primary monitor: grown by the next half, it
    // moves left to stay whole on that monitor, not onto its neighbour.
    EcrireConfigurationEntier(QLatin1String(kCleFicheCompteurLeft), 924);
    // Stored before the window is built, since it takes its place from the configuration at that
    // moment.
    EcrireConfigurationEntier(QLatin1String(kCleFicheCompteurTop), 300);
    montrer();
    const struct
    {
        bool suivant;
        int largeur;
        QPoint place;
    } cas[] = {{false, 100, {924, 300}}, {true, 200, {824, 300}}, {false, 100, {824, 300}}};
    // Growing from 100 to 200 at x 924 would end at 1124, 100 pixels into the other monitor, so
    // the window moves to 1024 - 200 = 824. Shrinking again leaves it there: nothing calls for a
    // second move.
    for (const auto &c : cas) {
        m_compteurs.Reglages.ProchainTitre = c.suivant;
        m_compteurs.OptionsModifiees();
        m_compteurs.DefinirFichierTitreSuivant(chemin);
        // The next title shows its whole intro, 3 seconds, and does not run down.
        const QString attendu = c.suivant ? QStringLiteral("03.0") : QStringLiteral("00.0");
        EXPECT_TRUE(QTest::qWaitFor([&] { return texte("TempsNext") == attendu; }, 3000)) << c.suivant;
        EXPECT_EQ(fiche().width(), c.largeur);
        EXPECT_EQ(fiche().height(), 50);
        EXPECT_EQ(fiche().pos(), c.place) << c.suivant;
    }
    // Switching the option off empties the stored timing as well as the display.
    EXPECT_DOUBLE_EQ(m_compteurs.InfosTitres[1].IntroTiming, 0);
}

TEST_F(FicheCompteurs, TheAdsIconAndBalloonAroundABreak)
{
    // A folder that really exists for the first campaign; the second points to one that does not,
    // which keeps it out of the balloon's text.
    QTemporaryDir campagne;
    Executer(QStringLiteral("INSERT INTO pub_campagnes (id, nom, repertoire_source, commentaire, actif) "
                            "VALUES (1, 'Campagne A', ?, '', 1), (2, 'Sans dossier', '/nulle/part', '', 1)"),
             {campagne.path()});
    const qint64 ecran = local(2026, 6, 1, 12, 30, 0);
    // Both campaigns belong to the 12:30 break, ranked 0 and 1, so the one left out is left out
    // for its folder and not for its time.
    Executer(QStringLiteral("INSERT INTO pub_diffusions (date, date_entree, rang, id_campagne) VALUES "
                            "(?, ?, 0, 1), (?, ?, 1, 2)"),
             {ecran, ecran, ecran, ecran});
    TEcransPublicitaires ecrans;
    ecrans.Reglages = [] {
        TReglagesPublicites r;
        r.Actif = true;
        r.Minutes = {30};
        return r;
    };
    // Wired as the main window wires it.
    ecrans.FenetreCompteursPresente = [] { return true; };
    // Reads the setting at each call, which lets the rows below switch it between two passes of
    // the driver.
    ecrans.MontrerPublicites = [this] { return m_compteurs.Reglages.Publicites; };
    QObject::connect(&ecrans, &TEcransPublicitaires::BullePublicites, &fiche(),
                     &TFicheCompteurs::DefinirBullePublicites);
    QObject::connect(&ecrans, &TEcransPublicitaires::AfficherIconePublicites, &fiche(),
                     &TFicheCompteurs::AfficherIconePublicites);
    montrer();
    auto *icone = fiche().findChild<QLabel *>(QStringLiteral("Publicites"));

    // The icon shows from 12:27 to 12:33, three minutes on either side of the break counted in
    // whole minutes: 12:33:05 is still in. With the option off it stays hidden even at 12:29. The
    // last row must leave it visible for the click that follows.
    const struct
    {
        int heure, minute;
        bool montrer, visible;
    } cas[] = {
        {12, 26, true, false}, {12, 27, true, true},   {12, 33, true, true},
        {12, 34, true, false}, {12, 29, false, false}, {12, 31, true, true},
    };
    for (const auto &c : cas) {
        // The option has to be set before the driver runs, as the icon is decided during that
        // call.
        m_compteurs.Reglages.Publicites = c.montrer;
        ecrans.GererEcransPublicitaires(local(2026, 6, 1, c.heure, c.minute, 5));
        EXPECT_EQ(icone->isVisible(), c.visible) << c.heure << ":" << c.minute << " " << c.montrer;
    }

    ASSERT_TRUE(icone->isVisible());
    QTest::mouseClick(icone, Qt::LeftButton);
    ASSERT_TRUE(fiche().Bulle());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(fiche().Bulle()));
    EXPECT_EQ(fiche().Bulle()->findChild<QLabel *>(QStringLiteral("BalloonTitre"))->text(),
              QStringLiteral("Ecran publicitaire de 12:30"));
    // Only the campaigns whose folder exists.
    EXPECT_EQ(fiche().Bulle()->findChild<QLabel *>(QStringLiteral("BalloonTexte"))->text(),
              QStringLiteral("- Campagne A"));
    // The click on the icon neither drags nor hides the window.
    EXPECT_TRUE(fiche().isVisible());

    // Past the break the icon goes, and its balloon with it.
    ecrans.GererEcransPublicitaires(local(2026, 6, 1, 12, 40, 5));
    EXPECT_FALSE(icone->isVisible());
    EXPECT_FALSE(fiche().Bulle());
}

TEST_F(FicheCompteurs, TheBalloonOpensWholeWithinTheAreaOfTheIconsMonitor)
{
    // The text is handed over and the icon asked for before the window is shown; both must still
    // be there when the icon is clicked.
    fiche().DefinirBullePublicites(QStringLiteral("Ecran publicitaire de 12:30"),
                                   QStringLiteral("- Campagne A\n- Campagne B"));
    fiche().AfficherIconePublicites(true);
    TFicheCompteurs &f = montrer();
    auto *icone = f.findChild<QLabel *>(QStringLiteral("Publicites"));
    const struct
    {
        const char *cas;
        QPoint fenetre;
        QRect aire;
        bool dessous;
    } cas[] = {
        {"room below", {300, 300}, kPrimaire, true},
        {"the bottom-right corner of the primary", {924, 718}, kPrimaire, false},
        {"the bottom-right corner of the narrow right monitor", {1180, 934}, kDroite, false},
        {"the top-right corner of the narrow right monitor", {1180, 0}, kDroite, true},
    };
    for (const auto &c : cas) {
        f.move(c.fenetre);
        ASSERT_EQ(f.pos(), c.fenetre) << c.cas;
        QTest::mouseClick(icone, Qt::LeftButton);
        QWidget *bulle = f.Bulle();
        ASSERT_TRUE(bulle) << c.cas;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bulle)) << c.cas;
        // The frame is used, in screen coordinates, so that any border counts as part of what must
        // fit.
        const QRect cadre = bulle->frameGeometry();
        EXPECT_TRUE(c.aire.contains(cadre))
            << c.cas << ": " << cadre.x() << "," << cadre.y() << " " << cadre.width() << "x" << cadre.height();
        // Both campaign lines, whole.
        auto *lignes = bulle->findChild<QLabel *>(QStringLiteral("BalloonTexte"));
        EXPECT_EQ(lignes->text(), QStringLiteral("- Campagne A\n- Campagne B")) << c.cas;
        EXPECT_TRUE(c.aire.contains(QRect(lignes->mapToGlobal(QPoint(0, 0)), lignes->size()))) << c.cas;
        // A label squeezed below its size hint would cut the second line while still lying inside
        // the area.
        EXPECT_GE(lignes->height(), lignes->sizeHint().height()) << c.cas;
        // Against the icon, below it or above it.
        const QRect rectIcone(icone->mapToGlobal(QPoint(0, 0)), icone->size());
        // QRect::bottom() is the last row inside the rectangle, so touching without overlap means
        // a difference of one.
        if (c.dessous)
            EXPECT_EQ(cadre.top(), rectIcone.bottom() + 1) << c.cas;
        else
            EXPECT_EQ(cadre.bottom() + 1, rectIcone.top()) << c.cas;
    }
}

TEST_F(FicheCompteurs, ADoubleClickHidesTheWindowAndUnticksTheBox)
{
    // The page and the window share one m_compteurs: a change made in either reaches the other
    // through it.
    TPageIntroTiming page(m_compteurs);
    auto *afficher = page.findChild<QCheckBox *>(QStringLiteral("IntroTiming_AfficherCheckbox"));
    // Builds the window, still hidden, before the box is ticked, so that ticking has to bring up
    // an existing window.
    fiche();
    // Ticked through its caption, as the operator does.
    QTest::mouseClick(page.findChild<QLabel *>(QStringLiteral("IntroTiming_AfficherLabel")), Qt::LeftButton);
    ASSERT_TRUE(afficher->isChecked());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fiche()));
    // Saves a picture when the variable names a folder; nothing is checked on it.
    if (const char *captures = std::getenv("ONDI_CAPTURES")) {
        page.resize(700, 560);
        page.grab().save(QDir(QString::fromLocal8Bit(captures)).filePath(QStringLiteral("intro-timing-page.png")));
    }
    // The double click lands on a child of the window each time, on the figures, the caption or
    // the panel, and has to work from all three.
    for (const char *cible : {"TempsCurrent", "OnAir", "PanelOnAir"}) {
        // The previous double click hid the window, so it is shown again for each target.
        m_compteurs.DefinirVisible(true);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fiche()));
        QTest::mouseDClick(fiche().findChild<QWidget *>(QLatin1String(cible)), Qt::LeftButton);
        EXPECT_FALSE(fiche().isVisible()) << cible;
        EXPECT_FALSE(afficher->isChecked()) << cible;
        EXPECT_FALSE(m_compteurs.Reglages.Visible) << cible;
    }
}

TEST_F(FicheCompteurs, ASavedPlaceComesBackWholeIntoTheAreaOfItsMonitor)
{
    const struct
    {
        const char *cas;
        // No value means that both keys are removed, as on a first start.
        std::optional<QPoint> lue;
        QPoint attendue;
    } cas[] = {
        {"none saved: centred on the primary monitor", std::nullopt, {462, 375}},
        {"under the top panel", QPoint(500, 5), {500, 32}},
        {"below the smaller monitor", QPoint(300, 760), {300, 718}},
        {"a pixel past the primary's right, on the edge between monitors", QPoint(925, 100), {924, 100}},
        {"a pixel past the bottom of the taller monitor", QPoint(1100, 935), {1100, 934}},
        {"a monitor gone on the right, above the top", QPoint(5000, -300), {1180, 0}},
        {"inside: left as it is", QPoint(1100, 900), {1100, 900}},
    };
    for (const auto &c : cas) {
        if (c.lue) {
            EcrireConfigurationEntier(QLatin1String(kCleFicheCompteurLeft), c.lue->x());
            EcrireConfigurationEntier(QLatin1String(kCleFicheCompteurTop), c.lue->y());
        } else {
            SupprimerConfiguration(QLatin1String(kCleFicheCompteurLeft));
            SupprimerConfiguration(QLatin1String(kCleFicheCompteurTop));
        }
        // The place is read when the window is built, so each row needs a new one.
        m_fiche.reset();
        montrer();
        QTest::qWait(50);
        EXPECT_EQ(fiche().pos(), c.attendue) << c.cas;
        // The save writes where it is.
        const std::optional<QPoint> place = m_compteurs.PositionFenetre();
        ASSERT_TRUE(place) << c.cas;
        EXPECT_EQ(*place, c.attendue) << c.cas;
    }
}

TEST_F(FicheCompteurs, EachHalfTakesItsBackgroundAndTextColours)
{
    const qint64 maintenant = local(2026, 6, 1, 12, 0, 0);
    m_compteurs.Reglages.ProchainTitre = true;
    m_compteurs.Reglages.TitreHeures = 3;
    m_compteurs.InfosTitres[0].IdTitre = 10;
    // 7200 seconds is two hours, inside the three of TitreHeures. The text of this half is
    // expected in red, while the next half, given no last play, is expected in green.
    m_compteurs.InfosTitres[0].DernierPassageTitre = maintenant - 7200;
    m_compteurs.InfosTitres[0].IntroTiming = 7;
    m_compteurs.InfosTitres[0].Debut = QDateTime::currentDateTime();
    m_compteurs.EmissionEnCours = [] { return true; };
    // The same fixed instant as the last play is measured from, so the age of two hours does not
    // depend on when the test runs. Debut above uses the real time, which puts the countdown at
    // its start.
    fiche().MaintenantUnix = [maintenant] { return maintenant; };
    montrer();
    // The fields were written directly, without passing through a title change, so both halves are
    // refreshed by hand: 0 is the current title, 1 the next.
    m_compteurs.RafraichirCompteur(0);
    m_compteurs.RafraichirCompteur(1);
    fiche().MontrerEnregistrement(true);
    fiche().AfficherIconePublicites(true);
    const QImage image = fiche().grab().toImage();
    // For a look at the window as X shows it (its rounded corners).
    if (const char *captures = std::getenv("ONDI_CAPTURES")) {
        // Leaves X the time to paint before the screen is read. The picture takes 10 pixels around
        // the 200 by 50 window, hence 220 by 70.
        QTest::qWait(200);
        const QDir dossier(QString::fromLocal8Bit(captures));
        fiche()
            .screen()
            ->grabWindow(0, fiche().x() - 10, fiche().y() - 10, 220, 70)
            .save(dossier.filePath(QStringLiteral("counters-window.png")));
    }
    // Navy (8388608: blue in the third byte) on the left, maroon (128: red in
    // the low byte) for the broadcast on the right.
    EXPECT_EQ(image.pixelColor(50, 48), QColor(0, 0, 128));
    // x 50 and x 150 are the middles of the two halves, and y 48 is close to the bottom edge of
    // the 50 rows.
    EXPECT_EQ(image.pixelColor(150, 48), QColor(128, 0, 0));
    EXPECT_EQ(CouleurDepuisEntier(m_compteurs.Reglages.CouleurTexte), QColor(255, 0, 0));
    EXPECT_EQ(fiche().findChild<QLabel *>(QStringLiteral("TempsCurrent"))->palette().color(QPalette::WindowText),
              QColor(255, 0, 0));
    EXPECT_EQ(fiche().findChild<QLabel *>(QStringLiteral("TempsNext"))->palette().color(QPalette::WindowText),
              QColor(0, 255, 0));
    // A colour test button held: both halves take its colour.
    fiche().ApercuFond(8388736);
    const QImage apercu = fiche().grab().toImage();
    // 8388736 is 8388608 + 128: blue 128 in the third byte and red 128 in the low one, which gives
    // purple.
    EXPECT_EQ(apercu.pixelColor(50, 48), QColor(128, 0, 128));
    EXPECT_EQ(apercu.pixelColor(150, 48), QColor(128, 0, 128));
}

TEST_F(FicheCompteurs, DraggedItStaysWholeOnTheMonitorItIsOverAndCanCrossToTheOther)
{
    TFicheCompteurs &f = montrer();
    QTimer *deplacement = f.findChild<QTimer *>(QStringLiteral("HorlogeDeplacement"));
    auto *compteur = f.findChild<QLabel *>(QStringLiteral("TempsCurrent"));
    // The cursor's place on the screen, as a move on the label gives it.
    const auto amener = [&](QPoint global) { QTest::mouseMove(compteur, compteur->mapFromGlobal(global)); };
    const struct
    {
        const char *cas;
        // The expected place is the cursor less the 10 pixels of the grab, then brought into the
        // area. (2000, 410) gives (1990, 400), held at x 1180; (310, 12) gives (300, 2), pushed
        // down to y 32. In the last row the cursor is below the primary's area but within its
        // columns, so that monitor is the one chosen.
        QPoint depart, curseur, attendue;
    } cas[] = {
        {"past the right of the right monitor", {300, 300}, {2000, 410}, {1180, 400}},
        {"below the smaller monitor", {300, 300}, {310, 910}, {300, 718}},
        {"into the top panel", {300, 300}, {310, 12}, {300, 32}},
        {"across to the right monitor", {300, 300}, {1110, 310}, {1100, 300}},
        {"back across, off the bottom of the right one", {1100, 900}, {510, 960}, {500, 718}},
    };
    for (const auto &c : cas) {
        f.move(c.depart);
        ASSERT_EQ(f.pos(), c.depart) << c.cas;
        // Grabbed 10 pixels into the window.
        QTest::mousePress(compteur, Qt::LeftButton, {}, compteur->mapFromGlobal(c.depart + QPoint(10, 10)));
        amener(c.curseur);
        EXPECT_EQ(f.pos(), c.attendue) << c.cas;
        // The cursor is hidden meanwhile.
        EXPECT_EQ(f.cursor().shape(), Qt::BlankCursor) << c.cas;
        // The same timer runs during the drag and during a glide, so it must be running here and
        // stopped after a release without speed.
        EXPECT_TRUE(deplacement->isActive()) << c.cas;
        // Released without moving for a while: no glide.
        QTest::qWait(200);
        // Released at the same 10 pixels inside the window's present place, which may be far from
        // the last cursor position, so that the release adds no movement of its own.
        QTest::mouseRelease(compteur, Qt::LeftButton, {}, compteur->mapFromGlobal(f.pos() + QPoint(10, 10)));
        EXPECT_NE(f.cursor().shape(), Qt::BlankCursor) << c.cas;
        EXPECT_FALSE(deplacement->isActive()) << c.cas;
        EXPECT_EQ(f.pos(), c.attendue) << c.cas;
    }
}

TEST_F(FicheCompteurs, ThrownItGlidesBackOffTheEdgeOfItsMonitor)
{
    TFicheCompteurs &f = montrer();
    QTimer *deplacement = f.findChild<QTimer *>(QStringLiteral("HorlogeDeplacement"));
    auto *compteur = f.findChild<QLabel *>(QStringLiteral("TempsCurrent"));
    // The position is converted again at each call, because the label moves along with the window.
    const auto amener = [&](QPoint global) { QTest::mouseMove(compteur, compteur->mapFromGlobal(global)); };
    const struct
    {
        const char *cas;
        // Twelve steps of 12 pixels make 144, which brings the window close to the edge without
        // touching it: x 150 - 144 = 6, y 570 + 144 = 714 for an edge at 718, x 1030 + 144 = 1174
        // for one at 1180. The glide has to do the rest.
        QPoint depart, pas;
        // The edge it reaches and comes back from, on x or on y.
        bool horizontal;
        int bord;
    } cas[] = {
        {"to the left of the primary", {150, 400}, {-12, 0}, true, 0},
        {"down to the bottom of the primary", {300, 570}, {0, 12}, false, 718},
        {"to the right of the right monitor", {1030, 400}, {12, 0}, true, 1180},
    };
    for (const auto &c : cas) {
        f.move(c.depart);
        QTest::mousePress(compteur, Qt::LeftButton, {}, compteur->mapFromGlobal(c.depart + QPoint(10, 10)));
        for (int n = 1; n <= 12; ++n) {
            amener(c.depart + QPoint(10, 10) + n * c.pas);
            // The pause gives the moves a duration, and so a speed; the release follows at once,
            // unlike in the drag test.
            QTest::qWait(20);
        }
        const QPoint lache = f.pos();
        QTest::mouseRelease(compteur, Qt::LeftButton, {}, compteur->mapFromGlobal(lache + QPoint(10, 10)));
        ASSERT_TRUE(deplacement->isActive()) << c.cas << ": a throw glides";
        const auto axe = [&] { return c.horizontal ? f.x() : f.y(); };
        // One of the two components is zero, so the sign of their sum is the direction of the
        // throw.
        const bool enAvant = c.pas.x() + c.pas.y() > 0;
        int plusLoin = axe();
        QRect dehors;
        // The condition also does the recording: each time it is polled it notes the furthest
        // point reached and the first frame found outside, then ends the wait when the timer
        // stops.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                plusLoin = enAvant ? std::max(plusLoin, axe()) : std::min(plusLoin, axe());
                const QRect cadre = f.frameGeometry();
                // A frame lying across the two monitors counts as outside too, since neither area
                // contains it whole. The invalid default rectangle means nothing has been caught
                // yet.
                if (!dehors.isValid() && !kPrimaire.contains(cadre) && !kDroite.contains(cadre))
                    dehors = cadre;
                return !deplacement->isActive();
            },
            10000))
            << c.cas;
        EXPECT_FALSE(dehors.isValid()) << c.cas << ": it went off its area at " << dehors.x() << "," << dehors.y();
        // Within a glide tick or two of it: the ticks are seen as they come.
        EXPECT_LE(std::abs(plusLoin - c.bord), 2) << c.cas << ": it reached the edge, not " << plusLoin;
        // Stopping against the edge would not do: the window must have bounced and come to rest
        // away from it.
        EXPECT_NE(axe(), c.bord) << c.cas << ": and came back from it";
        // The throw was straight, so the other coordinate must be the one it had at release.
        EXPECT_EQ(c.horizontal ? f.y() : f.x(), c.horizontal ? lache.y() : lache.x()) << c.cas;
    }
}

} // namespace
