// The page "Mode" bound to the title cycle's settings: what each control
// writes back, what the page shows for each mode, the emergency box colours,
// the caption labels that act as their controls, and a reload.
#include "foundation/texts.h"
#include "support/language_support.h"
#include "titling/title_cycle.h"
#include "titling/ui/modes_page.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace ondi;

namespace {

// Yellow marks the emergency text on the air, white a text that is not.
const QColor kJaune(Qt::yellow);
const QColor kBlanc(Qt::white);

// Needs no database: the page works directly on a settings object, and the tests read that object
// to see what each control wrote.
class PageMode : public ::testing::Test
{
protected:
    // Declared before the page so that it is destroyed after it, since the page keeps using these
    // settings.
    TReglagesModes reglages;
    std::unique_ptr<TPageMode> page;

    void SetUp() override
    {
        RetablirTextesFrancais();
        ouvrir();
    }

    void ouvrir()
    {
        page = std::make_unique<TPageMode>(reglages);
        page->resize(700, 500);
        page->show();
        // The page has to be on screen: isVisible() on a child is false while its window is
        // hidden, and the tests send mouse clicks.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }

    // Reports a missing control by name without a fatal assertion, which gtest does not allow in a
    // function returning a value.
    template<typename T> T *w(const char *nom) const
    {
        auto *trouve = page->findChild<T *>(QLatin1String(nom));
        EXPECT_NE(trouve, nullptr) << nom;
        return trouve;
    }

    void cliquer(QWidget *cible) { QTest::mouseClick(cible, Qt::LeftButton, {}, cible->rect().center()); }

    // The background colour of a text field, which is how the page marks the chosen emergency
    // text.
    QColor fond(const char *champ) const { return w<QLineEdit>(champ)->palette().color(QPalette::Base); }
    QString infoSource() const { return w<QLabel>("LabelSourceInfo")->text(); }
    bool panelDelaiVisible() const { return w<QWidget>("PanelDelai")->isVisible(); }
};

} // namespace

TEST_F(PageMode, DefaultsShowTheFirstModeWithoutDelayPanel)
{
    EXPECT_EQ(page->objectName(), QString("PageMode"));
    EXPECT_EQ(page->windowTitle(), QString("Mode"));
    EXPECT_TRUE(w<QRadioButton>("Emission_Priorite1")->isChecked());
    EXPECT_FALSE(panelDelaiVisible());
    EXPECT_EQ(infoSource(), QString("Durant une émission, son titre sera affiché en permanence."));
    // Both delays start at 30 seconds, even though the first mode hides the panel of one of them.
    EXPECT_EQ(w<QSpinBox>("SourcePrioritaire_Delai")->value(), 30);
    EXPECT_EQ(w<QSpinBox>("Titres_Nom_Alternance")->value(), 30);
    EXPECT_FALSE(w<QCheckBox>("Titre_Nom_Alternes")->isChecked());
    EXPECT_FALSE(w<QGroupBox>("Annonce_Prioritaire")->isChecked());
    EXPECT_TRUE(w<QRadioButton>("Annonce_A_Radio")->isChecked());
    EXPECT_EQ(fond("Annonce_A"), kBlanc);
    EXPECT_EQ(fond("Annonce_B"), kBlanc);
}

TEST_F(PageMode, EachModeWritesItsNumberAndShowsItsMessageWithTheDelay)
{
    cliquer(w<QRadioButton>("Emission_Priorite2"));
    // The settings count modes from 0 while the control names count from 1, so Emission_Priorite2
    // writes 1.
    EXPECT_EQ(reglages.EmissionPrioritaire, 1);
    EXPECT_TRUE(panelDelaiVisible());
    EXPECT_EQ(infoSource(),
              QString("Durant une émission, son titre sera affiché à chaque changement de titre de la "
                      "source toutes les 30 secondes."));

    w<QSpinBox>("SourcePrioritaire_Delai")->setValue(45);
    EXPECT_EQ(reglages.Temps, 45);
    EXPECT_EQ(reglages.EmissionPrioritaire, 1);
    // The sentence contains the delay, so it has to be rebuilt when the spin box changes and not
    // only when the mode does.
    EXPECT_EQ(infoSource(),
              QString("Durant une émission, son titre sera affiché à chaque changement de titre de la "
                      "source toutes les 45 secondes."));

    cliquer(w<QRadioButton>("Emission_Priorite3"));
    EXPECT_EQ(reglages.EmissionPrioritaire, 2);
    EXPECT_TRUE(panelDelaiVisible());
    EXPECT_EQ(infoSource(),
              QString("Durant une émission, son titre sera affiché en alternance avec le titre de la "
                      "source toutes les 45 secondes."));

    cliquer(w<QRadioButton>("Emission_Priorite1"));
    EXPECT_EQ(reglages.EmissionPrioritaire, 0);
    EXPECT_FALSE(panelDelaiVisible());
    EXPECT_EQ(infoSource(), QString("Durant une émission, son titre sera affiché en permanence."));
    // The delay is kept for the next time a timed mode is chosen.
    EXPECT_EQ(reglages.Temps, 45);
}

TEST_F(PageMode, DelaysStayWithinTenAndThreeHundredSeconds)
{
    auto *delai = w<QSpinBox>("SourcePrioritaire_Delai");
    // The spin box limits the value before it is written: 5 becomes 10 and 301 becomes 300, so the
    // settings do not receive the number asked for. The period below follows the same limits.
    delai->setValue(5);
    EXPECT_EQ(reglages.Temps, 10);
    delai->setValue(301);
    EXPECT_EQ(reglages.Temps, 300);
    auto *periode = w<QSpinBox>("Titres_Nom_Alternance");
    periode->setValue(9);
    EXPECT_EQ(reglages.TitresNomDuree, 10);
    periode->setValue(1000);
    EXPECT_EQ(reglages.TitresNomDuree, 300);
}

TEST_F(PageMode, NameAlternationAndItsPeriod)
{
    cliquer(w<QCheckBox>("Titre_Nom_Alternes"));
    EXPECT_TRUE(reglages.TitresNomAlternes);
    w<QSpinBox>("Titres_Nom_Alternance")->setValue(120);
    EXPECT_EQ(reglages.TitresNomDuree, 120);
    EXPECT_EQ(w<QLabel>("LabelTitresNomInfo")->text(),
              QString("Le titre en cours et le nom de la radio (modifiable dans l'onglet \"Paramètres\") "
                      "s'alternent toutes les 120 secondes quand il n'y a pas d'émission."));
    cliquer(w<QCheckBox>("Titre_Nom_Alternes"));
    EXPECT_FALSE(reglages.TitresNomAlternes);
    // Switching the alternation off keeps its period for the next time.
    EXPECT_EQ(reglages.TitresNomDuree, 120);
}

TEST_F(PageMode, CaptionLabelsActAsTheirControls)
{
    // Clicks the caption, not the button, and expects the same result as a click on the button:
    // the mode is checked and written.
    cliquer(w<QLabel>("Emission_Priorite3Label"));
    EXPECT_TRUE(w<QRadioButton>("Emission_Priorite3")->isChecked());
    EXPECT_EQ(reglages.EmissionPrioritaire, 2);
    cliquer(w<QLabel>("Emission_Priorite2Label"));
    EXPECT_TRUE(w<QRadioButton>("Emission_Priorite2")->isChecked());
    EXPECT_EQ(reglages.EmissionPrioritaire, 1);
    cliquer(w<QLabel>("Emission_Priorite1Label"));
    EXPECT_TRUE(w<QRadioButton>("Emission_Priorite1")->isChecked());
    EXPECT_EQ(reglages.EmissionPrioritaire, 0);
    EXPECT_FALSE(panelDelaiVisible());

    cliquer(w<QLabel>("Titre_Nom_AlternesLabel"));
    EXPECT_TRUE(w<QCheckBox>("Titre_Nom_Alternes")->isChecked());
    EXPECT_TRUE(reglages.TitresNomAlternes);
    // A second click on the caption clears the box again; the label toggles it and does not merely
    // check it.
    cliquer(w<QLabel>("Titre_Nom_AlternesLabel"));
    EXPECT_FALSE(w<QCheckBox>("Titre_Nom_Alternes")->isChecked());
    EXPECT_FALSE(reglages.TitresNomAlternes);

    // The emergency box is off here, and its two captions still change the choice.
    cliquer(w<QLabel>("Annonce_B_Label"));
    EXPECT_TRUE(w<QRadioButton>("Annonce_B_Radio")->isChecked());
    EXPECT_FALSE(reglages.AnnonceA);
    cliquer(w<QLabel>("Annonce_A_Label"));
    EXPECT_TRUE(w<QRadioButton>("Annonce_A_Radio")->isChecked());
    EXPECT_TRUE(reglages.AnnonceA);
}

TEST_F(PageMode, EveryInputHasACaptionForTheScreenReader)
{
    for (const char *nom : {"Emission_Priorite1", "Emission_Priorite2", "Emission_Priorite3", "SourcePrioritaire_Delai",
                            "Titre_Nom_Alternes", "Titres_Nom_Alternance", "Annonce_A_Radio", "Annonce_B_Radio"})
        EXPECT_FALSE(w<QWidget>(nom)->accessibleName().isEmpty()) << nom;
    // This label's buddy is the text field, although a click on it checks the radio button. The
    // buddy link names the field for a screen reader; the click is handled separately.
    EXPECT_EQ(w<QLabel>("Annonce_A_Label")->buddy(), w<QWidget>("Annonce_A"));
    EXPECT_EQ(w<QLabel>("Annonce_B_Label")->buddy(), w<QWidget>("Annonce_B"));
    EXPECT_EQ(w<QLabel>("Emission_Priorite2Label")->buddy(), w<QWidget>("Emission_Priorite2"));
    EXPECT_EQ(w<QLabel>("Titre_Nom_AlternesLabel")->buddy(), w<QWidget>("Titre_Nom_Alternes"));
}

TEST_F(PageMode, EmergencyBoxColoursTheChosenTextWhileOn)
{
    auto *boite = w<QGroupBox>("Annonce_Prioritaire");
    EXPECT_EQ(boite->title(), QString("Annonce prioritaire"));
    EXPECT_TRUE(boite->isCheckable());

    boite->setChecked(true);
    EXPECT_TRUE(reglages.AnnoncePrioritaire);
    EXPECT_EQ(fond("Annonce_A"), kJaune);
    EXPECT_EQ(fond("Annonce_B"), kBlanc);

    // Changing the choice while the box is on moves the yellow at once from one text to the other.
    cliquer(w<QRadioButton>("Annonce_B_Radio"));
    EXPECT_FALSE(reglages.AnnonceA);
    EXPECT_EQ(fond("Annonce_A"), kBlanc);
    EXPECT_EQ(fond("Annonce_B"), kJaune);

    boite->setChecked(false);
    EXPECT_FALSE(reglages.AnnoncePrioritaire);
    // Switching the box off clears both colours but keeps the choice, so B is still the text
    // chosen.
    EXPECT_FALSE(reglages.AnnonceA);
    EXPECT_EQ(fond("Annonce_A"), kBlanc);
    EXPECT_EQ(fond("Annonce_B"), kBlanc);

    // Choosing while off changes the choice but colours nothing.
    cliquer(w<QLabel>("Annonce_A_Label"));
    EXPECT_TRUE(reglages.AnnonceA);
    EXPECT_EQ(fond("Annonce_A"), kBlanc);
}

TEST_F(PageMode, EmergencyTextsArePreparedWhileTheBoxIsOff)
{
    auto *texteA = w<QLineEdit>("Annonce_A");
    // A checkable QGroupBox normally disables its children while it is unchecked. The page has to
    // counter that so the texts can be written in advance.
    EXPECT_TRUE(texteA->isEnabled());
    EXPECT_TRUE(w<QRadioButton>("Annonce_B_Radio")->isEnabled());
    // Disabling and enabling the page must not leave them greyed either.
    page->setEnabled(false);
    // Enabling a parent makes the group box update its children again, which is the moment they
    // could be disabled.
    page->setEnabled(true);
    EXPECT_TRUE(texteA->isEnabled());

    texteA->setFocus();
    QTest::keyClicks(texteA, " Flash info ");
    // The spaces at both ends are kept as typed, and typing a text does not switch the
    // announcement on.
    EXPECT_EQ(reglages.TexteAnnonceA, QString(" Flash info "));
    EXPECT_FALSE(reglages.AnnoncePrioritaire);
    w<QLineEdit>("Annonce_B")->setText("Coupure");
    EXPECT_EQ(reglages.TexteAnnonceB, QString("Coupure"));

    texteA->setText(QString(300, u'x'));
    // The field accepts at most 255 characters, so 300 are cut before they reach the settings.
    EXPECT_EQ(reglages.TexteAnnonceA.size(), 255);
}

TEST_F(PageMode, ReloadShowsTheGivenSettings)
{
    TReglagesModes charges;
    charges.EmissionPrioritaire = 2;
    charges.Temps = 90;
    charges.TitresNomAlternes = true;
    charges.TitresNomDuree = 45;
    charges.AnnoncePrioritaire = true;
    charges.AnnonceA = false;
    charges.TexteAnnonceA = "Alerte";
    charges.TexteAnnonceB = "Travaux";
    charges.NomRadio = "Radio Test";
    // Copies into the object the page already works on. The widgets show nothing of it until
    // Recharger() is called.
    reglages = charges;
    page->Recharger();

    EXPECT_TRUE(w<QRadioButton>("Emission_Priorite3")->isChecked());
    EXPECT_EQ(w<QSpinBox>("SourcePrioritaire_Delai")->value(), 90);
    EXPECT_TRUE(panelDelaiVisible());
    EXPECT_EQ(infoSource(),
              QString("Durant une émission, son titre sera affiché en alternance avec le titre de la "
                      "source toutes les 90 secondes."));
    EXPECT_TRUE(w<QCheckBox>("Titre_Nom_Alternes")->isChecked());
    EXPECT_EQ(w<QSpinBox>("Titres_Nom_Alternance")->value(), 45);
    // The space before the number matters: without it a period of 145 would pass too.
    EXPECT_TRUE(w<QLabel>("LabelTitresNomInfo")->text().contains(" 45 secondes"));
    EXPECT_TRUE(w<QGroupBox>("Annonce_Prioritaire")->isChecked());
    EXPECT_TRUE(w<QRadioButton>("Annonce_B_Radio")->isChecked());
    EXPECT_EQ(w<QLineEdit>("Annonce_A")->text(), QString("Alerte"));
    EXPECT_EQ(w<QLineEdit>("Annonce_B")->text(), QString("Travaux"));
    EXPECT_EQ(fond("Annonce_A"), kBlanc);
    EXPECT_EQ(fond("Annonce_B"), kJaune);

    // Filling the widgets must not disturb what was loaded.
    EXPECT_EQ(reglages.EmissionPrioritaire, 2);
    EXPECT_EQ(reglages.Temps, 90);
    EXPECT_TRUE(reglages.TitresNomAlternes);
    EXPECT_EQ(reglages.TitresNomDuree, 45);
    EXPECT_TRUE(reglages.AnnoncePrioritaire);
    EXPECT_FALSE(reglages.AnnonceA);
    EXPECT_EQ(reglages.TexteAnnonceA, QString("Alerte"));
    EXPECT_EQ(reglages.TexteAnnonceB, QString("Travaux"));
    // The radio's name is not edited by the controls tested here, so a reload must carry it
    // through unchanged.
    EXPECT_EQ(reglages.NomRadio, QString("Radio Test"));

    // Back to the first mode: the panel hides again.
    reglages.EmissionPrioritaire = 0;
    reglages.AnnoncePrioritaire = false;
    page->Recharger();
    EXPECT_TRUE(w<QRadioButton>("Emission_Priorite1")->isChecked());
    EXPECT_FALSE(panelDelaiVisible());
    // Clearing the box by a reload must remove the yellow from B, as a click would.
    EXPECT_EQ(fond("Annonce_B"), kBlanc);
}

TEST_F(PageMode, ReloadWritesBackWhatTheWidgetsCanHold)
{
    // None of these values fits its control: there are modes 0 to 2, delays of 10 to 300 and texts
    // of 255 characters at most.
    reglages.EmissionPrioritaire = 7;
    reglages.Temps = 3;
    reglages.TitresNomDuree = 900;
    reglages.TexteAnnonceB = QString(400, u'b');
    page->Recharger();
    // An unknown mode falls back to the first one. The other values go to the nearest limit, 3 to
    // 10 and 900 to 300, and the settings are corrected so that they agree with what is shown.
    EXPECT_EQ(reglages.EmissionPrioritaire, 0);
    EXPECT_TRUE(w<QRadioButton>("Emission_Priorite1")->isChecked());
    EXPECT_EQ(reglages.Temps, 10);
    EXPECT_EQ(reglages.TitresNomDuree, 300);
    EXPECT_EQ(reglages.TexteAnnonceB.size(), 255);
}

TEST_F(PageMode, ATranslatedMessageIsShownAsPlainText)
{
    {
        // The "%" alone is replaced by the delay, so "Every % s" gives "Every 30 s". The bold tags
        // must stay visible as characters.
        const test::LangueAppliquee anglais({{48, "<b>Every % s</b>"}});
        cliquer(w<QRadioButton>("Emission_Priorite2"));
        EXPECT_EQ(infoSource(), QString("<b>Every 30 s</b>"));
        EXPECT_EQ(w<QLabel>("LabelSourceInfo")->textFormat(), Qt::PlainText);
    }
    // French is back once the language goes.
    EXPECT_TRUE(infoSource().startsWith("Durant une émission"));
}

TEST_F(PageMode, TheCycleAirsWhatThePageSets)
{
    TLectureSources sources;
    TEmissions emissions;
    TListesTitrage listes;
    // The cycle is built from the three objects above, so they are declared first and outlive it.
    TCycleTitrage cycle{sources, emissions, listes};
    const qint64 t = 1'800'000'000;
    emissions.Maintenant = [t] { return t; };
    // Stands in for the real sources: whatever times it is given, the title on the air is
    // "Chanson".
    cycle.ChoisirSources = [](qint64, qint64) { return QString("Chanson"); };

    // Replaces the page made by SetUp with one working on the cycle's own settings, so each
    // control changes what the cycle will use. It is not shown, so the controls are set by code
    // and not clicked.
    page = std::make_unique<TPageMode>(cycle.Reglages);
    w<QLineEdit>("Annonce_A")->setText("Flash spécial");
    w<QGroupBox>("Annonce_Prioritaire")->setChecked(true);
    // The cycle runs by hand at a fixed time. With the box checked, text A goes out in place of
    // the source's title.
    cycle.ExecuterCycleTitrage(t);
    EXPECT_EQ(cycle.TitreEnCours, QString("Flash spécial"));

    w<QGroupBox>("Annonce_Prioritaire")->setChecked(false);
    // One second later, with the box cleared, the source's title is back at the next run.
    cycle.ExecuterCycleTitrage(t + 1);
    EXPECT_EQ(cycle.TitreEnCours, QString("Chanson"));
}
