// The charts page of the window as the program builds it keeps within a
// screen of 1024×768 whatever the operator names: a server of the audience
// list, or the pattern of the chart files, as long as they come.
#include "audience/audience_lists.h"
#include "audience/audience_settings.h"
#include "shell/data_folder.h"
#include "foundation/ui/work_area.h"
#include "shell/program_core.h"
#include "shell/ui/main_window.h"
#include "support/environment.h"
#include "support/started_run_window.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

struct ZoneRemise
{
    ~ZoneRemise() { FixerAiresTravail({}); }
};

// The tab page that holds `controle`, made current with every tab above it.
QWidget *Montrer(QWidget *controle)
{
    QWidget *page = nullptr;
    for (QWidget *w = controle; w; w = w->parentWidget()) {
        QWidget *pile = w->parentWidget();
        auto *classeur = pile ? qobject_cast<QTabWidget *>(pile->parentWidget()) : nullptr;
        if (classeur && classeur->indexOf(w) >= 0) {
            classeur->setCurrentWidget(w);
            if (!page)
                page = w;
        }
    }
    QApplication::processEvents();
    return page;
}

} // namespace

TEST(PageCourbesNomsLongs, KeepsWithinTheScreenWhateverTheNames)
{
    // No spaces, so no wrapping can hide the length.
    const QString serveur = QStringLiteral("http://") + QString(140, u'w') + QStringLiteral(":8000");
    // The pattern at its longest (50 characters), in the widest letter.
    const QString modele = QString(50, u'W');
    struct Cas
    {
        const char *quoi;
        QString serveur, modele;
        const char *controle;
    };
    const Cas cas[] = {
        {"a server's name", serveur, {}, "Serveurs_SelectionServeurGraphiques"},
        {"the chart files' pattern", {}, modele, "Serveurs_StockageExemple"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.quoi);
        test::DomicileTemporaire domicile;
        InitialiserDossierDonnees();
        ZoneRemise remise;
        FixerAiresTravail({QRect(0, 0, 1024, 768)});
        test::ExecutionFenetre execution;
        TProgramme &programme = execution.programme();
        ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
        if (!c.serveur.isEmpty()) {
            TServeur s;
            s.Adresse = c.serveur;
            programme.Listes().Audience.Serveurs.elements.append(s);
        }
        if (!c.modele.isEmpty())
            programme.ReglagesAudience().Graphiques.Nom = c.modele;
        TFicheOndivelkaster &fiche = execution.construireFenetre();
        fiche.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fiche));
        fiche.setGeometry(0, 0, 1024, 768);
        QApplication::processEvents();

        auto *controle = fiche.findChild<QWidget *>(QLatin1String(c.controle));
        ASSERT_NE(controle, nullptr);
        // The name is on the page: in the server list, in the example.
        if (auto *choix = qobject_cast<QComboBox *>(controle))
            EXPECT_GE(choix->findText(c.serveur), 0);
        else
            EXPECT_TRUE(qobject_cast<QLabel *>(controle)->text().contains(c.modele));
        QWidget *page = Montrer(controle);
        ASSERT_NE(page, nullptr);
        auto *defilement = fiche.findChild<QScrollArea *>(QStringLiteral("ScrollBox"));
        ASSERT_NE(defilement, nullptr);
        // The room the page has in a window that fits the screen: the
        // viewport less what the tab widgets around the page take.
        const int place = defilement->viewport()->width() - (fiche.ClasseurPrincipal()->width() - page->width());
        EXPECT_LE(page->minimumSizeHint().width(), place);
        EXPECT_FALSE(defilement->horizontalScrollBar()->isVisible());
        execution.arreter();
    }
}
