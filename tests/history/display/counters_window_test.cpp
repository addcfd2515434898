// The counters window on an X display: the countdown of a title written to
// the watched file, the next half, the ads icon and balloon fed by the break
// driver, the double click that hides it, its place and its colours.
#include "advertising/ad_break_driver.h"
#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/dates.h"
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

using namespace ondi;

// The window is placed by X11: the whole suite runs on xcb at the kit's
// display, and on the offscreen platform (every test skipped) without it.
QApplication *ondiCreerApplicationTest(int &argc, char **argv)
{
    if (const char *affichage = std::getenv("TEST_X_DISPLAY"); affichage && *affichage) {
        setenv("DISPLAY", affichage, 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    return new QApplication(argc, argv);
}

namespace {

constexpr auto &local = test::UnixLocal;
const TBordsZone kZone{0, 0, 1280, 1024};

class FicheCompteurs : public test::FixtureBase
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X display: run through the test kit (TEST_X_DISPLAY)";
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        Executer(QStringLiteral("INSERT INTO diffusion_playlist_artistes (id, artiste) VALUES (1, 'Artiste')"));
        Executer(QStringLiteral("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id, intro_timing) VALUES "
                                "(10, 'Titre', 1, 12.5), (11, 'Deuxième', 1, 3)"));
        m_compteurs.FiltrerTitre = [](const QString &texte) { return AppliquerFiltresTitre(texte, {}); };
        m_compteurs.TexteTitreEnCours = [](const QString &chemin) { return LirePremiereLigneFichier(chemin); };
        m_compteurs.LirePremiereLigne = [](const QString &chemin) { return LirePremiereLigneFichier(chemin); };
    }
    void TearDown() override
    {
        m_fiche.reset();
        m_compteurs.Detacher();
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            FixtureBase::TearDown();
    }

    TFicheCompteurs &fiche()
    {
        if (!m_fiche)
            m_fiche = std::make_unique<TFicheCompteurs>(m_compteurs, kZone);
        return *m_fiche;
    }
    TFicheCompteurs &montrer()
    {
        m_compteurs.DefinirVisible(true);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&fiche()));
        return fiche();
    }
    QString texte(const char *nom) { return fiche().findChild<QLabel *>(QLatin1String(nom))->text(); }
    QTimer *horloge() { return fiche().findChild<QTimer *>(QStringLiteral("Horloge")); }

    static bool ecrire(const QString &chemin, const QByteArray &contenu)
    {
        QFile f(chemin);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(contenu) == contenu.size();
    }

    TCompteursIntro m_compteurs;
    std::unique_ptr<TFicheCompteurs> m_fiche;
    QTemporaryDir m_dossier;
};

TEST_F(FicheCompteurs, ATitleWrittenToTheWatchedFileCountsDownToZero)
{
    const QString chemin = m_dossier.filePath(QStringLiteral("titre.txt"));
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
    ASSERT_TRUE(ecrire(chemin, "Personne - Rien\n"));
    m_compteurs.SurveillerTitreEnCours(chemin);
    montrer();
    for (const auto &c : cas) {
        ASSERT_EQ(texte("TempsCurrent"), QStringLiteral("00.0")) << c.cas;
        ASSERT_TRUE(c.ecrireTitre()) << c.cas;
        // It starts at once and counts in tenths.
        ASSERT_TRUE(QTest::qWaitFor([&] { return texte("TempsCurrent") != QLatin1String("00.0"); }, 3000)) << c.cas;
        EXPECT_TRUE(horloge()->isActive()) << c.cas;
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
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_compteurs.InfosTitres[0].IdTitre == -1; }, 3000)) << c.cas;
    }
}

TEST_F(FicheCompteurs, TheNextHalfOnlyWithTitreSuivant)
{
    const QString chemin = m_dossier.filePath(QStringLiteral("suivant.txt"));
    ASSERT_TRUE(ecrire(chemin, "Artiste - Deuxième\n"));
    montrer();
    for (const bool suivant : {false, true, false}) {
        m_compteurs.Reglages.ProchainTitre = suivant;
        m_compteurs.OptionsModifiees();
        m_compteurs.DefinirFichierTitreSuivant(chemin);
        const QString attendu = suivant ? QStringLiteral("03.0") : QStringLiteral("00.0");
        EXPECT_TRUE(QTest::qWaitFor([&] { return texte("TempsNext") == attendu; }, 3000)) << suivant;
        EXPECT_EQ(fiche().width(), suivant ? 200 : 100);
        EXPECT_EQ(fiche().height(), 50);
    }
    EXPECT_DOUBLE_EQ(m_compteurs.InfosTitres[1].IntroTiming, 0);
}

TEST_F(FicheCompteurs, TheAdsIconAndBalloonAroundABreak)
{
    QTemporaryDir campagne;
    Executer(QStringLiteral("INSERT INTO pub_campagnes (id, nom, repertoire_source, commentaire, actif) "
                            "VALUES (1, 'Campagne A', ?, '', 1), (2, 'Sans dossier', '/nulle/part', '', 1)"),
             {campagne.path()});
    const qint64 ecran = local(2026, 6, 1, 12, 30, 0);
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
    ecrans.MontrerPublicites = [this] { return m_compteurs.Reglages.Publicites; };
    QObject::connect(&ecrans, &TEcransPublicitaires::BullePublicites, &fiche(),
                     &TFicheCompteurs::DefinirBullePublicites);
    QObject::connect(&ecrans, &TEcransPublicitaires::AfficherIconePublicites, &fiche(),
                     &TFicheCompteurs::AfficherIconePublicites);
    montrer();
    auto *icone = fiche().findChild<QLabel *>(QStringLiteral("Publicites"));

    const struct
    {
        int heure, minute;
        bool montrer, visible;
    } cas[] = {
        {12, 26, true, false}, {12, 27, true, true},   {12, 33, true, true},
        {12, 34, true, false}, {12, 29, false, false}, {12, 31, true, true},
    };
    for (const auto &c : cas) {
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

TEST_F(FicheCompteurs, ADoubleClickHidesTheWindowAndUnticksTheBox)
{
    TPageIntroTiming page(m_compteurs);
    auto *afficher = page.findChild<QCheckBox *>(QStringLiteral("IntroTiming_AfficherCheckbox"));
    fiche();
    // Ticked through its caption, as the operator does.
    QTest::mouseClick(page.findChild<QLabel *>(QStringLiteral("IntroTiming_AfficherLabel")), Qt::LeftButton);
    ASSERT_TRUE(afficher->isChecked());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fiche()));
    if (const char *captures = std::getenv("ONDI_CAPTURES")) {
        page.resize(700, 560);
        page.grab().save(QDir(QString::fromLocal8Bit(captures)).filePath(QStringLiteral("intro-timing-page.png")));
    }
    for (const char *cible : {"TempsCurrent", "OnAir", "PanelOnAir"}) {
        m_compteurs.DefinirVisible(true);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fiche()));
        QTest::mouseDClick(fiche().findChild<QWidget *>(QLatin1String(cible)), Qt::LeftButton);
        EXPECT_FALSE(fiche().isVisible()) << cible;
        EXPECT_FALSE(afficher->isChecked()) << cible;
        EXPECT_FALSE(m_compteurs.Reglages.Visible) << cible;
    }
}

TEST_F(FicheCompteurs, ASavedPlaceOffTheZoneIsBroughtBack)
{
    EcrireConfigurationEntier(QLatin1String(kCleFicheCompteurLeft), 5000);
    EcrireConfigurationEntier(QLatin1String(kCleFicheCompteurTop), -300);
    montrer();
    QTest::qWait(100);
    EXPECT_EQ(fiche().pos(), QPoint(1181, 0));
    // The save writes where it is.
    const std::optional<QPoint> place = m_compteurs.PositionFenetre();
    ASSERT_TRUE(place);
    EXPECT_EQ(*place, QPoint(1181, 0));
}

TEST_F(FicheCompteurs, EachHalfTakesItsBackgroundAndTextColours)
{
    const qint64 maintenant = local(2026, 6, 1, 12, 0, 0);
    m_compteurs.Reglages.ProchainTitre = true;
    m_compteurs.Reglages.TitreHeures = 3;
    m_compteurs.InfosTitres[0].IdTitre = 10;
    m_compteurs.InfosTitres[0].DernierPassageTitre = maintenant - 7200;
    m_compteurs.InfosTitres[0].IntroTiming = 7;
    m_compteurs.InfosTitres[0].Debut = QDateTime::currentDateTime();
    m_compteurs.EmissionEnCours = [] { return true; };
    fiche().MaintenantUnix = [maintenant] { return maintenant; };
    montrer();
    m_compteurs.RafraichirCompteur(0);
    m_compteurs.RafraichirCompteur(1);
    fiche().MontrerEnregistrement(true);
    fiche().AfficherIconePublicites(true);
    const QImage image = fiche().grab().toImage();
    // For a look at the window as X shows it (its rounded corners).
    if (const char *captures = std::getenv("ONDI_CAPTURES")) {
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
    EXPECT_EQ(image.pixelColor(150, 48), QColor(128, 0, 0));
    EXPECT_EQ(CouleurDepuisEntier(m_compteurs.Reglages.CouleurTexte), QColor(255, 0, 0));
    EXPECT_EQ(fiche().findChild<QLabel *>(QStringLiteral("TempsCurrent"))->palette().color(QPalette::WindowText),
              QColor(255, 0, 0));
    EXPECT_EQ(fiche().findChild<QLabel *>(QStringLiteral("TempsNext"))->palette().color(QPalette::WindowText),
              QColor(0, 255, 0));
    // A colour test button held: both halves take its colour.
    fiche().ApercuFond(8388736);
    const QImage apercu = fiche().grab().toImage();
    EXPECT_EQ(apercu.pixelColor(50, 48), QColor(128, 0, 128));
    EXPECT_EQ(apercu.pixelColor(150, 48), QColor(128, 0, 128));
}

TEST_F(FicheCompteurs, DraggedItFollowsInsideTheZoneAndThrownItGlidesBackOffTheEdge)
{
    EcrireConfigurationEntier(QLatin1String(kCleFicheCompteurLeft), 300);
    EcrireConfigurationEntier(QLatin1String(kCleFicheCompteurTop), 300);
    TFicheCompteurs &f = montrer();
    ASSERT_EQ(f.pos(), QPoint(300, 300));
    QTimer *deplacement = f.findChild<QTimer *>(QStringLiteral("HorlogeDeplacement"));
    auto *compteur = f.findChild<QLabel *>(QStringLiteral("TempsCurrent"));
    // The cursor's place on the screen, as a move on the label gives it.
    const auto amener = [&](QPoint global) { QTest::mouseMove(compteur, compteur->mapFromGlobal(global)); };

    // A drag past the right edge: the window follows, kept in the zone,
    // and the cursor is hidden meanwhile.
    QTest::mousePress(compteur, Qt::LeftButton, {}, compteur->mapFromGlobal(QPoint(310, 310)));
    amener({2000, 410});
    EXPECT_EQ(f.pos(), QPoint(1181, 400));
    EXPECT_EQ(f.cursor().shape(), Qt::BlankCursor);
    EXPECT_TRUE(deplacement->isActive());
    // Released without moving for a while: no glide.
    QTest::qWait(200);
    QTest::mouseRelease(compteur, Qt::LeftButton, {}, compteur->mapFromGlobal(QPoint(1191, 410)));
    EXPECT_NE(f.cursor().shape(), Qt::BlankCursor);
    EXPECT_FALSE(deplacement->isActive());
    EXPECT_EQ(f.pos(), QPoint(1181, 400));

    // A throw to the left from near the left edge: it glides, bounces off
    // the edge and comes to rest inside the zone.
    f.move(150, 400);
    QTest::mousePress(compteur, Qt::LeftButton, {}, compteur->mapFromGlobal(QPoint(160, 410)));
    for (int pas = 1; pas <= 12; ++pas) {
        amener({160 - 12 * pas, 410});
        QTest::qWait(20);
    }
    const int lache = f.x();
    QTest::mouseRelease(compteur, Qt::LeftButton, {}, compteur->mapFromGlobal(QPoint(lache + 10, 410)));
    ASSERT_TRUE(deplacement->isActive()) << "a throw glides";
    int plusAGauche = f.x();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            plusAGauche = std::min(plusAGauche, f.x());
            return !deplacement->isActive();
        },
        10000));
    EXPECT_EQ(plusAGauche, 0) << "it reached the edge";
    EXPECT_GT(f.x(), 0) << "and came back from it";
    EXPECT_EQ(f.y(), 400);
}

} // namespace
