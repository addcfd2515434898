// The advertiser report tab as the main window builds it for a started run on
// a private home: a click on a caption of its period or on one of its pickers
// chooses the period, as on the artist report tab.
#include "advertising/ad_planning_core.h"
#include "advertising/ui/advertiser_report_tab.h"
#include "foundation/texts.h"
#include "shell/program_core.h"
#include "shell/ui/main_window.h"
#include "support/environment.h"
#include "support/started_run_window.h"
#include "support/period_targets.h"

#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

// Shows the page, as clicks on the tabs that hold it do.
void afficher(QWidget *page)
{
    for (QWidget *w = page; w && w->parentWidget(); w = w->parentWidget())
        if (qobject_cast<QStackedWidget *>(w->parentWidget()))
            if (auto *classeur = qobject_cast<QTabWidget *>(w->parentWidget()->parentWidget()))
                classeur->setCurrentWidget(w);
}

template<typename T> T *controle(QWidget *dans, const char *nom)
{
    T *c = dans->findChild<T *>(QString::fromLatin1(nom));
    EXPECT_NE(c, nullptr) << nom;
    return c;
}

} // namespace

class RapportAnnonceurEnCours : public test::FixtureExecutionFenetre
{
protected:
    void SetUp() override
    {
        RetablirTextesFrancais();
        ASSERT_NO_FATAL_FAILURE(execution.demarrerAvecFenetre());
        fiche = execution.fiche();
        fiche->show();
    }

    TFicheOndivelkaster *fiche = nullptr;
};

TEST_F(RapportAnnonceurEnCours, AClickOnThePeriodsCaptionsOrPickersChoosesIt)
{
    auto *onglet = fiche->findChild<TOngletRapportAnnonceur *>();
    ASSERT_NE(onglet, nullptr);
    afficher(onglet);
    ASSERT_TRUE(onglet->isVisible());

    auto *sections = controle<QRadioButton>(onglet, "Publicite_RapportAnnonceur_Option1_Radio");
    auto *periode = controle<QRadioButton>(onglet, "Publicite_RapportAnnonceur_Option2_Radio");
    ASSERT_NE(sections, nullptr);
    ASSERT_NE(periode, nullptr);
    ASSERT_TRUE(sections->isChecked());
    TReglagesRapportAnnonceur &reglages = programme.Publicites().RapportAnnonceur.Reglages;
    const qint64 debut = reglages.Debut;
    const qint64 fin = reglages.Fin;

    const QList<QWidget *> cibles = test::CiblesPeriode(onglet, QStringLiteral("Publicite_RapportAnnonceur_"));
    ASSERT_EQ(cibles.size(), 8);
    for (QWidget *cible : cibles) {
        sections->click();
        ASSERT_FALSE(reglages.Choix.ParPeriode);
        QTest::mouseClick(cible, Qt::LeftButton, {}, cible->rect().center());
        EXPECT_TRUE(periode->isChecked())
            << cible->metaObject()->className() << " " << cible->property("text").toString().toStdString();
        EXPECT_TRUE(reglages.Choix.ParPeriode);
    }
    EXPECT_EQ(reglages.Debut, debut) << "the dates stay as proposed";
    EXPECT_EQ(reglages.Fin, fin);
}
