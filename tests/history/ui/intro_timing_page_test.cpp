// The page "Intro timing": captions that toggle their boxes, the options
// written to the counters' settings, the colour panels and their dialog's
// custom colours, the test buttons, the next-title file.
#include "history/intro_counters.h"
#include "history/ui/counters_window.h"
#include "history/ui/intro_timing_page.h"
#include "support/dialog_capture.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

// Exercises the page against a real counters object and checks both directions between them:
// clicks on captions, panels and buttons must reach the settings and emit the right signals, and a
// change made on the counters must come back to the widgets. The page holds no separate copy that
// the tests look at; they read the counters' settings directly. Signal spies count what one action
// emits, so they are created just before it. The counters are detached in TearDown, while both
// objects still exist.
class PageIntroTiming : public ::testing::Test
{
protected:
    void TearDown() override { m_compteurs.Detacher(); }

    template<class T> T *controle(const char *nom)
    {
        // A missing widget is recorded with EXPECT, since ASSERT cannot be used in a function that
        // returns a value. The null is still returned, and a caller that must not go on with it
        // checks for itself.
        T *c = m_page.findChild<T *>(QLatin1String(nom));
        EXPECT_NE(c, nullptr) << nom;
        return c;
    }

    TCompteursIntro m_compteurs;
    // Declared after the counters it is built on: members are constructed in this order and
    // destroyed in reverse, so the page goes first.
    TPageIntroTiming m_page{m_compteurs};
};

TEST_F(PageIntroTiming, EachCaptionTogglesItsBoxAndTheSettingFollows)
{
    // A reference, not a copy: the table below keeps pointers into it and reads the current value
    // after each click.
    const TReglagesIntroTiming &r = m_compteurs.Reglages;
    const struct
    {
        const char *nom;
        const bool *reglage;
        bool appliquer; // re-applies the window's options
    } cas[] = {
        {"IntroTiming_Afficher", &r.Visible, false},
        {"IntroTiming_ProchainTitre", &r.ProchainTitre, true},
        {"IntroTiming_Titre", &r.Titre, true},
        {"IntroTiming_Artiste", &r.Artiste, true},
        {"IntroTiming_Options_Transparente", &r.Transparente, true},
        {"IntroTiming_Options_Publicites", &r.Publicites, false},
        {"IntroTiming_Emissions_Montrer", &r.Emission, true},
    };
    for (const auto &c : cas) {
        // Both widgets share a stem, for example "IntroTiming_Titre" gives
        // "IntroTiming_TitreLabel" and "IntroTiming_TitreCheckbox". The temporary string lives
        // until the call has returned.
        auto *label = controle<QLabel>((std::string(c.nom) + "Label").c_str());
        auto *boite = controle<QCheckBox>((std::string(c.nom) + "Checkbox").c_str());
        ASSERT_TRUE(label && boite);
        EXPECT_EQ(label->buddy(), boite) << c.nom;
        EXPECT_FALSE(boite->accessibleName().isEmpty()) << c.nom;
        // The order matters: the boxes start unticked, so the first click must tick and the second
        // untick.
        for (const bool attendu : {true, false}) {
            // A new spy for each click, so the count is that of a single toggle.
            QSignalSpy options(&m_compteurs, &TCompteursIntro::AppliquerOptions);
            // A buddy by itself only takes the focus from the caption's shortcut key; toggling on
            // a mouse click is the page's own work.
            QTest::mouseClick(label, Qt::LeftButton);
            EXPECT_EQ(boite->isChecked(), attendu) << c.nom;
            EXPECT_EQ(*c.reglage, attendu) << c.nom;
            EXPECT_EQ(options.size(), c.appliquer ? 1 : 0) << c.nom;
        }
    }
}

TEST_F(PageIntroTiming, ShowingTheWindowEnablesTheColourTestsAndTheTrayFollows)
{
    auto *afficher = controle<QCheckBox>("IntroTiming_AfficherCheckbox");
    const char *const testeurs[] = {"IntroTiming_Titre_CouleurTester", "IntroTiming_Artiste_CouleurTester",
                                    "IntroTiming_Emissions_CouleurTester"};
    QSignalSpy visibilite(&m_compteurs, &TCompteursIntro::VisibiliteChangee);
    for (const char *nom : testeurs)
        EXPECT_FALSE(controle<QPushButton>(nom)->isEnabled()) << nom;
    afficher->click();
    ASSERT_EQ(visibilite.size(), 1);
    EXPECT_TRUE(visibilite.at(0).at(0).toBool());
    for (const char *nom : testeurs)
        EXPECT_TRUE(controle<QPushButton>(nom)->isEnabled()) << nom;
    // Hidden from elsewhere (a double click on the window, the tray).
    m_compteurs.DefinirVisible(false);
    // The box must follow the counters as well as lead them, or it would stay ticked with the
    // window hidden.
    EXPECT_FALSE(afficher->isChecked());
    for (const char *nom : testeurs)
        EXPECT_FALSE(controle<QPushButton>(nom)->isEnabled()) << nom;

    // A test button held shows its colour; released, the real ones.
    afficher->click();
    // The window was shown again just above because a press on a disabled button emits nothing.
    QSignalSpy apercu(&m_page, &TPageIntroTiming::ApercuFond);
    QSignalSpy fin(&m_page, &TPageIntroTiming::FinApercuFond);
    auto *artiste = controle<QPushButton>("IntroTiming_Artiste_CouleurTester");
    QTest::mousePress(artiste, Qt::LeftButton);
    ASSERT_EQ(apercu.size(), 1);
    // The settings have not been touched, so the colour shown is the artist's default.
    EXPECT_EQ(apercu.at(0).at(0).toInt(), kCouleurArtisteDefaut);
    QTest::mouseRelease(artiste, Qt::LeftButton);
    EXPECT_EQ(fin.size(), 1);
}

TEST_F(PageIntroTiming, AColourPanelOpensTheDialogWithTheCurrentAndDefaultColours)
{
    TReglagesIntroTiming &r = m_compteurs.Reglages;
    // Colours are integers with red in the low byte: 0x112233 is blue 0x11, green 0x22, red 0x33,
    // which the dialog must show as QColor(0x33, 0x22, 0x11).
    r.CouleurTexte = 0x112233;
    r.EmissionCouleurFond = 0x445566;
    int dialogue = -1;
    std::optional<int> reponse = 0x0000FF; // red
    // Stands in for the colour dialog: it notes the colour proposed and returns the answer. Both
    // variables are captured by reference, so the test can change the answer between clicks.
    m_page.ChoisirCouleur = [&](int couleur) {
        dialogue = couleur;
        return reponse;
    };
    const struct
    {
        const char *panel;
        int *reglage;
    } panneaux[] = {
        {"IntroTiming_Options_CouleurTexte", &r.CouleurTexte},
        {"IntroTiming_Emissions_CouleurFond", &r.EmissionCouleurFond},
        {"IntroTiming_Options_CouleurFond", &r.CouleurFond},
        {"IntroTiming_ProchainTitre_CouleurTexte", &r.ProchainTitreCouleurTexte},
        {"IntroTiming_Titre_CouleurFond", &r.TitreCouleurFond},
        {"IntroTiming_Artiste_CouleurFond", &r.ArtisteCouleurFond},
    };
    auto *texte = controle<QFrame>("IntroTiming_Options_CouleurTexte");
    QTest::mouseClick(texte, Qt::LeftButton);
    EXPECT_EQ(dialogue, 0x112233);
    // "ColorA" to "ColorF": the six colours as they were; "ColorI" to
    // "ColorN": the defaults.
    EXPECT_EQ(QColorDialog::customColor(0), QColor(0x33, 0x22, 0x11));
    EXPECT_EQ(QColorDialog::customColor(1), QColor(0x66, 0x55, 0x44));
    EXPECT_EQ(QColorDialog::customColor(3), QColor(0, 255, 0));
    // A slot's number is its letter's distance from A: "ColorI" is 8 and "ColorN" is 13.
    EXPECT_EQ(QColorDialog::customColor(8), QColor(255, 0, 0));
    EXPECT_EQ(QColorDialog::customColor(9), QColor(128, 0, 0));
    EXPECT_EQ(QColorDialog::customColor(12), QColor(0, 0, 128));
    EXPECT_EQ(QColorDialog::customColor(13), QColor(128, 0, 128));
    // The answer is applied after the custom colours were filled, which is why slot 0 above still
    // holds the earlier colour.
    EXPECT_EQ(r.CouleurTexte, 0xFF);
    EXPECT_EQ(texte->palette().color(QPalette::Window), QColor(255, 0, 0));

    // Each panel sets its own colour; a cancelled dialog changes nothing.
    for (const auto &p : panneaux) {
        reponse = 0x00AB00;
        QTest::mouseClick(controle<QFrame>(p.panel), Qt::LeftButton);
        EXPECT_EQ(*p.reglage, 0x00AB00) << p.panel;
        // An empty optional plays the cancelled dialog.
        reponse.reset();
        QSignalSpy options(&m_compteurs, &TCompteursIntro::AppliquerOptions);
        QTest::mouseClick(controle<QFrame>(p.panel), Qt::LeftButton);
        EXPECT_EQ(*p.reglage, 0x00AB00) << p.panel;
        // The spy was created after the accepted click, so this one emission belongs to the
        // cancelled dialog: the colour stays, yet the options are applied again.
        EXPECT_EQ(options.size(), 1) << p.panel;
    }
}

TEST_F(PageIntroTiming, TheTrackBarTicksTransparenteAndTheHoursAreKept)
{
    controle<QSlider>("IntroTiming_Options_TransparenteTrackBar")->setValue(180);
    // Moving the slider is enough to turn transparency on; the box was not clicked.
    EXPECT_TRUE(controle<QCheckBox>("IntroTiming_Options_TransparenteCheckbox")->isChecked());
    EXPECT_TRUE(m_compteurs.Reglages.Transparente);
    EXPECT_EQ(m_compteurs.Reglages.Transparence, 180);
    auto *heures = controle<QSpinBox>("IntroTiming_Titre_HeuresUpDown");
    EXPECT_EQ(heures->minimum(), 1);
    EXPECT_EQ(heures->maximum(), 24);
    heures->setValue(7);
    controle<QSpinBox>("IntroTiming_Artiste_HeuresUpDown")->setValue(30);
    EXPECT_EQ(m_compteurs.Reglages.TitreHeures, 7);
    // The spin box limits 30 to its maximum before the page sees the value, so the setting
    // receives 24.
    EXPECT_EQ(m_compteurs.Reglages.ArtisteHeures, 24);
}

TEST_F(PageIntroTiming, TheChosenNextTitleFileIsWatchedAndCancellingEmptiesIt)
{
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("suivant.txt"));
    test::DialoguesCaptures dialogues;
    dialogues.ChoisirToujours(chemin);
    // Placed before the click because the file is read during it; a later spy would miss the
    // signal. The file itself is never created.
    QSignalSpy rafraichi(&m_compteurs, &TCompteursIntro::RafraichirCompteur);
    controle<QPushButton>("IntroTiming_ProchainTitre_FichierTest")->click();
    EXPECT_EQ(controle<QLineEdit>("IntroTiming_ProchainTitre_Fichier")->text(), chemin);
    EXPECT_EQ(m_compteurs.Reglages.ProchainTitreFichier, chemin);
    // Read at once: "Titre suivant" is off, so the next half is empty.
    ASSERT_EQ(rafraichi.size(), 1);
    EXPECT_EQ(rafraichi.at(0).at(0).toInt(), 1);
    // Without a chosen path the capture acts as a cancelled chooser, and here cancelling clears
    // the setting instead of keeping the previous file.
    dialogues.CheminChoisi = nullptr;
    controle<QPushButton>("IntroTiming_ProchainTitre_FichierTest")->click();
    EXPECT_TRUE(m_compteurs.Reglages.ProchainTitreFichier.isEmpty());
}

} // namespace
