// The window on a screen of 1024×768, the smallest operators run it on, on a
// desktop: its panel takes up to 40 pixels of the screen and the window's
// title bar up to 38. Qt's offscreen platform has neither, so the suite's
// one screen is what such a desktop leaves the inside of the window,
// 1024×690. In each language the program ships, the window opens within
// that area, and every page of every tab, the custom messages' included,
// shows its buttons and the Infos journal without scrolling the window, and
// the audience chart's left axis shows figures. With ONDI_IMAGES_PAGES naming a folder, a picture of the window on each
// page goes there, to look at.
#include "audience/ui/curves_page.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/ini_file.h"
#include "foundation/ui/work_area.h"
#include "shell/data_folder.h"
#include "shell/program_core.h"
#include "shell/ui/main_window.h"
#include "support/environment.h"
#include "support/page_tour.h"
#include "support/started_run_window.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace ondi;

namespace {

constexpr QSize kEcran(1024, 768 - 40 - 38);

// The offscreen platform's screen taken as the desktop's one monitor, for
// the test's length.
struct EcranDuBureau
{
    EcranDuBureau() { FixerAiresTravail({QGuiApplication::primaryScreen()->availableGeometry()}); }
    ~EcranDuBureau() { FixerAiresTravail({}); }
    Q_DISABLE_COPY_MOVE(EcranDuBureau)
};

// The part of `w` its parents let show, in the window's coordinates.
QRect partieVisible(const QWidget *w)
{
    QRect visible(w->mapTo(w->window(), QPoint(0, 0)), w->size());
    for (const QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        visible &= QRect(p->mapTo(p->window(), QPoint(0, 0)), p->size());
    return visible;
}

// Inside a control that scrolls its content by design (a grid's editors,
// a list's items) or a composite control's own parts.
bool DansControle(const QWidget *w, const QWidget *fenetre)
{
    for (const QWidget *p = w->parentWidget(); p && p != fenetre; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView *>(p) || qobject_cast<const QComboBox *>(p)
            || qobject_cast<const QAbstractSpinBox *>(p))
            return true;
    return false;
}

// What of the window's buttons, and of the Infos journal, is not shown
// whole on the screen: cut by the scroll box or a parent, or off the zone.
QStringList HorsEcran(TFicheOndivelkaster &fiche, const QRect &zone)
{
    QStringList hors;
    QList<QWidget *> controles;
    for (QAbstractButton *bouton : fiche.findChildren<QAbstractButton *>())
        if (bouton->isVisible() && !DansControle(bouton, &fiche))
            controles << bouton;
    controles << fiche.findChild<QPlainTextEdit *>(QStringLiteral("MemoInfos"));
    const QPoint origine = fiche.mapToGlobal(QPoint(0, 0));
    for (QWidget *w : controles) {
        if (!w) {
            hors << QStringLiteral("no Infos journal");
            continue;
        }
        const QRect entier(w->mapTo(&fiche, QPoint(0, 0)), w->size());
        const QRect visible = partieVisible(w);
        if (visible != entier || !zone.contains(entier.translated(origine))) {
            const auto *bouton = qobject_cast<const QAbstractButton *>(w);
            hors << QStringLiteral("%1 \"%2\" at %3,%4 %5x%6, shown %7x%8")
                        .arg(w->objectName(), bouton ? bouton->text() : QString())
                        .arg(entier.x() + origine.x())
                        .arg(entier.y() + origine.y())
                        .arg(entier.width())
                        .arg(entier.height())
                        .arg(visible.width())
                        .arg(visible.height());
        }
    }
    return hors;
}

// The texts the chart shows left of its plot, level with it, from the
// bottom up: the left axis's labels as they are drawn.
QStringList EtiquettesGauche(QChart *graphique)
{
    const QRectF trace = graphique->mapToScene(graphique->plotArea()).boundingRect();
    QList<std::pair<qreal, QString>> etiquettes;
    for (QGraphicsItem *element : graphique->scene()->items()) {
        const auto *texte = dynamic_cast<QGraphicsTextItem *>(element);
        if (!texte || !texte->isVisible())
            continue;
        const QRectF cadre = texte->sceneBoundingRect();
        if (cadre.right() <= trace.left() + 1 && cadre.center().y() <= trace.bottom() + 1
            && cadre.center().y() >= trace.top() - 1)
            etiquettes.append({-cadre.center().y(), texte->toPlainText()});
    }
    std::sort(etiquettes.begin(), etiquettes.end());
    QStringList l;
    for (const auto &e : etiquettes)
        l << e.second;
    return l;
}

// Figures only, from 0 up to the top of the axis.
bool AxeLisible(const QStringList &etiquettes, const QString &sommet)
{
    static const QRegularExpression nombre(QStringLiteral("^\\d+$"));
    return etiquettes.size() >= 2 && etiquettes.first() == QLatin1String("0") && etiquettes.last() == sommet
        && std::all_of(etiquettes.begin(), etiquettes.end(),
                       [](const QString &e) { return nombre.match(e).hasMatch(); });
}

} // namespace

// One screen for the whole suite, before the application.
QApplication *ondiCreerApplicationTest(int &argc, char **argv)
{
    static QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("ecran.json"));
    QFile fichier(chemin);
    if (fichier.open(QIODevice::WriteOnly))
        fichier.write(QStringLiteral(R"({"screens": [{"name": "ecran", "x": 0, "y": 0, "width": %1, "height": %2,)"
                                     R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                          .arg(kEcran.width())
                          .arg(kEcran.height())
                          .toUtf8());
    fichier.close();
    setenv("QT_QPA_PLATFORM", qPrintable(QStringLiteral("offscreen:configfile=") + chemin), 1);
    return new QApplication(argc, argv);
}

TEST(PetitEcran, EveryPageShowsItsButtonsAndTheJournalInEachLanguage)
{
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry().size(), kEcran);
    const QString images = qEnvironmentVariable("ONDI_IMAGES_PAGES");
    const EcranDuBureau ecran;
    for (const char *langue : {"Français", "English", "Español"}) {
        SCOPED_TRACE(langue);
        test::DomicileTemporaire domicile;
        InitialiserDossierDonnees();
        ASSERT_NO_FATAL_FAILURE(test::ExecutionProgramme::preparerParametres([langue](TFichierIni &ini) {
            ini.EcrireChaine(QStringLiteral("Général"), QStringLiteral("Langue"), QString::fromUtf8(langue));
            ini.EcrireBooleen(QStringLiteral("Options"), QStringLiteral("Messages animateurs"), true);
        }));
        const QRect zone = AiresTravail().value(0);
        test::ExecutionFenetre execution;
        ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
        TFicheOndivelkaster &fiche = execution.construireFenetre();
        fiche.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fiche));
        QApplication::processEvents();
        const QRect cadre = fiche.frameGeometry();
        EXPECT_TRUE(zone.contains(cadre))
            << cadre.x() << "," << cadre.y() << " " << cadre.width() << "x" << cadre.height();
        auto *defilement = fiche.findChild<QScrollArea *>(QStringLiteral("ScrollBox"));
        ASSERT_NE(defilement, nullptr);
        test::ParcourirOnglets(*fiche.ClasseurPrincipal(), [&](const QString &chemin) {
            const QStringList hors = HorsEcran(fiche, zone);
            EXPECT_TRUE(hors.isEmpty()) << chemin.toStdString() << ":\n  "
                                        << hors.join(QStringLiteral("\n  ")).toStdString();
            // The pages' minimum is the largest of every page's: the height
            // the window needs, whatever page it shows.
            EXPECT_FALSE(defilement->verticalScrollBar()->isVisible())
                << chemin.toStdString() << ": the window needs " << defilement->widget()->minimumSizeHint().height()
                << " pixels of height, the screen gives " << zone.height();
            EXPECT_FALSE(defilement->horizontalScrollBar()->isVisible()) << chemin.toStdString();
            EXPECT_TRUE(zone.contains(fiche.frameGeometry())) << chemin.toStdString();
            if (!images.isEmpty()) {
                QString nom = QString::fromUtf8(langue) + QLatin1Char('-') + chemin;
                nom.replace(
                    QRegularExpression(QStringLiteral("[^\\w-]+"), QRegularExpression::UseUnicodePropertiesOption),
                    QStringLiteral("_"));
                fiche.grab().save(QDir(images).filePath(nom + QStringLiteral(".png")));
            }
        });
        execution.arreter();
    }
}

// The chart of the "Courbes" page is short in a window of this size: its
// left axis shows fewer figures, or smaller ones, but never dots, in each
// language, with no poll yet (the axis of 10) and with one of 260 listeners
// (the axis of 300).
TEST(PetitEcran, TheAudienceChartsLeftAxisShowsFiguresInEachLanguage)
{
    const EcranDuBureau ecran;
    for (const char *langue : {"Français", "English", "Español"}) {
        SCOPED_TRACE(langue);
        test::DomicileTemporaire domicile;
        InitialiserDossierDonnees();
        ASSERT_NO_FATAL_FAILURE(test::ExecutionProgramme::preparerParametres([langue](TFichierIni &ini) {
            ini.EcrireChaine(QStringLiteral("Général"), QStringLiteral("Langue"), QString::fromUtf8(langue));
        }));
        test::ExecutionFenetre execution;
        ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
        TFicheOndivelkaster &fiche = execution.construireFenetre();
        fiche.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fiche));
        auto *page = fiche.findChild<TPageCourbesAudience *>();
        ASSERT_NE(page, nullptr);
        QChart *graphique = page->graphique(1);
        // The page made current, as the operator opens it.
        for (QWidget *w = page; w; w = w->parentWidget()) {
            QWidget *pile = w->parentWidget();
            if (auto *classeur = pile ? qobject_cast<QTabWidget *>(pile->parentWidget()) : nullptr)
                classeur->setCurrentWidget(w);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return graphique->plotArea().height() > 0; }, 20000));
        EXPECT_LT(graphique->plotArea().height(), 100) << "the window gives the chart little height";
        execution.programme().Lancer(MaintenantUnixLocale());

        const struct
        {
            int auditeurs; // of a poll now, none at 0
            const char *sommet;
        } cas[] = {{0, "10"}, {260, "300"}};
        for (const auto &c : cas) {
            SCOPED_TRACE(c.sommet);
            if (c.auditeurs > 0) {
                Executer(QStringLiteral("INSERT INTO statistiques (date, serveur_id, etat, auditeurs) "
                                        "VALUES (?, 1, 3, ?)"),
                         {MaintenantUnixLocale(), c.auditeurs});
            }
            page->Serveurs_GraphiqueUpdateClick(1);
            const QString sommet = QString::fromUtf8(c.sommet);
            EXPECT_TRUE(QTest::qWaitFor([&] { return AxeLisible(EtiquettesGauche(graphique), sommet); }, 20000))
                << EtiquettesGauche(graphique).join(QLatin1Char(' ')).toStdString();
        }
        execution.arreter();
    }
}
