// The advertising reports as the main window builds them for a started run
// on a private home: a click on a caption of the advertiser report's period
// or on one of its pickers chooses the period, as on the artist report tab;
// the advertisers' names are offered as they are typed; the global report's
// file field says how its file is chosen.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include "advertising/ad_planning_core.h"
#include "advertising/ui/ad_global_report_page.h"
#include "advertising/ui/advertiser_report_tab.h"
#include "foundation/database.h"
#include "foundation/texts.h"
#include "shell/program_core.h"
#include "shell/ui/main_window.h"
#include "support/dialog_capture.h"
#include "support/environment.h"
#include "support/period_targets.h"
#include "support/started_run_window.h"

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

// Typed into the advertiser field: the names the search finds drop down
// under it while the typing goes on in the field, and the name chosen there
// is the report's advertiser.
TEST_F(RapportAnnonceurEnCours, TheAdvertisersNamesAreOfferedAsTheyAreTyped)
{
    Executer("INSERT INTO pub_annonceurs (nom, commentaire, login, passe) VALUES "
             "('Boulangerie Martin', '', '', ''), ('Boucherie Durand', '', '', ''), ('Garage', '', '', '')");
    auto *onglet = fiche->findChild<TOngletRapportAnnonceur *>();
    ASSERT_NE(onglet, nullptr);
    afficher(onglet);
    ASSERT_NO_FATAL_FAILURE(execution.montrerActive());
    QComboBox *noms = onglet->Annonceurs();
    QLineEdit *saisie = noms->lineEdit();
    ASSERT_NE(saisie, nullptr);
    saisie->setFocus();
    QCompleter *propositions = noms->completer();
    ASSERT_NE(propositions, nullptr);
    QAbstractItemView *liste = propositions->popup();
    const auto proposes = [&] {
        QStringList textes;
        for (int i = 0; i < liste->model()->rowCount(); ++i)
            textes << liste->model()->index(i, 0).data().toString();
        return textes;
    };
    const auto attendreProposes = [&](const QStringList &attendus) {
        return test::Attendre([&] {
            QApplication::processEvents();
            return liste->isVisible() && proposes() == attendus;
        });
    };

    QTest::keyClicks(saisie, QStringLiteral("bou"));
    ASSERT_TRUE(attendreProposes({QStringLiteral("Boucherie Durand"), QStringLiteral("Boulangerie Martin")}))
        << proposes().join(u'|').toStdString();
    EXPECT_EQ(saisie->text(), QStringLiteral("bou"));
    EXPECT_FALSE(onglet->Generer()->isEnabled());

    // With the list open, the keys still write in the field.
    QTest::keyClicks(QApplication::activePopupWidget() ? QApplication::activePopupWidget() : saisie,
                     QStringLiteral("l"));
    ASSERT_TRUE(attendreProposes({QStringLiteral("Boulangerie Martin")})) << proposes().join(u'|').toStdString();
    EXPECT_EQ(saisie->text(), QStringLiteral("boul"));

    QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, liste->visualRect(liste->model()->index(0, 0)).center());
    EXPECT_EQ(noms->currentText(), QStringLiteral("Boulangerie Martin"));
    EXPECT_EQ(programme.Publicites().RapportAnnonceur.Reglages.Annonceur, QStringLiteral("Boulangerie Martin"));
    EXPECT_TRUE(onglet->Generer()->isEnabled());
    EXPECT_FALSE(liste->isVisible());
}

// The global report's file is only chosen with "...": the empty field says
// so, and "Générer" follows the file chosen there.
TEST_F(RapportAnnonceurEnCours, TheGlobalReportsFileFieldSaysHowItIsChosen)
{
    auto *page = fiche->findChild<TPageRapportPubliciteGlobal *>();
    ASSERT_NE(page, nullptr);
    afficher(page);
    auto *fichier = controle<QLineEdit>(page, "Publicite_RapportGlobal_Fichier");
    auto *choisir = controle<QPushButton>(page, "Publicite_RapportGlobal_FichierChoisir");
    auto *generer = controle<QPushButton>(page, "Publicite_RapportGlobal_Generer");
    ASSERT_TRUE(fichier && choisir && generer);
    ASSERT_TRUE(fichier->text().isEmpty());
    EXPECT_TRUE(fichier->isReadOnly());
    const QString indication = QStringLiteral("Choisissez le fichier CSV du rapport avec le bouton \"...\".");
    EXPECT_EQ(fichier->placeholderText(), indication);
    EXPECT_EQ(fichier->toolTip(), indication);
    EXPECT_EQ(fichier->accessibleDescription(), indication);
    EXPECT_FALSE(generer->isEnabled());

    test::DialoguesCaptures dialogues;
    const QString chemin = domicile.racine() + QStringLiteral("/rapport.csv");
    dialogues.ChoisirToujours(chemin);
    choisir->click();
    EXPECT_EQ(fichier->text(), chemin);
    EXPECT_TRUE(generer->isEnabled());
}
