// The settings page: the station's identity and banner, the window colour,
// and the publisher's links, which stay disabled without their address.
#include "foundation/ini_file.h"
#include "foundation/texts.h"
#include "shell/data_folder.h"
#include "shell/language.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "foundation/ui/shared_handlers.h"
#include "shell/ui/options_page.h"
#include "shell/ui/window_frame.h"
#include "support/dialog_capture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QSignalSpy>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

// Builds the settings page on its own, without the program's window, and checks both directions of
// its traffic: stored settings fill the controls, and edits, dialogs or clicks write back to the
// settings or ask for an address to be opened. The settings live in the fixture and the page works
// on them directly, so a test reads the outcome there after acting on a control. Openings are
// recorded in a list instead of reaching a browser or mail program. Settings and addresses must be
// filled before the page is created, because it reads them while it is being built.
struct PageOptionsTest : ::testing::Test
{
    TReglagesShell reglages;
    // Empty unless a test fills it, which is what leaves the links disabled.
    TAdressesEditeur adresses;
    QList<QUrl> ouverts;
    QTemporaryDir dossier;

    std::unique_ptr<TPageOptions> creer()
    {
        auto page = std::make_unique<TPageOptions>(reglages, adresses);
        // Both openers, this one and the shared handlers' one below, append to the same list, so
        // the order of entries is the order of the clicks whichever path they took.
        page->Ouvrir = [this](const QUrl &url) { ouverts << url; };
        // The site's test button is the window's shared URL test.
        auto *partages = new TGestionnairesPartages(page.get());
        partages->Ouvrir = page->Ouvrir;
        return page;
    }
    template<typename T> static T *controle(TPageOptions &page, const char *nom)
    {
        // findChild looks through the whole widget tree by object name and returns null when the
        // name exists on another type of widget, so a control changed to another class fails here
        // too, with its name in the message.
        T *c = page.findChild<T *>(QLatin1String(nom));
        EXPECT_NE(c, nullptr) << nom;
        return c;
    }
    QString image(const char *nom)
    {
        const QString chemin = dossier.filePath(QLatin1String(nom));
        // QImage::save picks the format from the file's suffix, so the name passed in must end in
        // a picture extension.
        QImage i(468, 60, QImage::Format_RGB32);
        i.fill(Qt::green);
        EXPECT_TRUE(i.save(chemin));
        return chemin;
    }
};

} // namespace

TEST_F(PageOptionsTest, TheBannerIsAPictureOrEmptyWithItsPathForgotten)
{
    const QString banniere = image("banniere.png");
    // The suffix says picture but the content is text, so a check on the file name alone would let
    // it through.
    const QString pasImage = dossier.filePath("notes.png");
    {
        // The inner block closes the file, and so flushes it, before the page tries to read it.
        QFile f(pasImage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture at all");
    }
    reglages.BanniereRadio = banniere;
    auto page = creer();
    QLabel *panneau = controle<QLabel>(*page, "Options_BanniereRadio");
    EXPECT_FALSE(panneau->pixmap().isNull()) << "the stored banner loads with the page";
    EXPECT_EQ(panneau->text(), QString());

    // The order matters: the first case starts from the banner loaded with the page and the last
    // from the one loaded just before, so both prove that a refused path clears a picture already
    // on show.
    const struct
    {
        const char *quoi;
        QString chemin;
        bool image;
    } cas[] = {{"missing file", dossier.filePath("absent.png"), false},
               {"not a picture", pasImage, false},
               {"a picture", banniere, true},
               {"no path", QString(), false}};
    for (const auto &c : cas) {
        page->ChargerBanniereRadio(c.chemin);
        EXPECT_EQ(!panneau->pixmap().isNull(), c.image) << c.quoi;
        EXPECT_EQ(panneau->text(), c.image ? QString() : QString("(vide)")) << c.quoi;
        // A refused path is also removed from the settings; otherwise the next start would try the
        // same bad file again.
        EXPECT_EQ(reglages.BanniereRadio, c.image ? c.chemin : QString()) << c.quoi;
    }

    // The dialog: a chosen picture loads, a cancelled dialog empties it.
    test::DialoguesCaptures dialogues;
    dialogues.ChoisirToujours(banniere);
    QTest::mouseClick(panneau, Qt::LeftButton);
    EXPECT_EQ(reglages.BanniereRadio, banniere);
    // A null path stands for the operator cancelling the dialog.
    dialogues.CheminChoisi = nullptr;
    QTest::mouseClick(panneau, Qt::LeftButton);
    // Guards the index below. The second dialog is the one examined, because the first opened
    // after the "no path" case, when there was no banner whose folder it could start in.
    ASSERT_EQ(dialogues.choix.size(), 2);
    EXPECT_EQ(dialogues.choix[1].choix.mode, TChoixFichier::Mode::Ouvrir);
    EXPECT_EQ(dialogues.choix[1].choix.dossier, QFileInfo(banniere).absolutePath()) << "opens beside the banner";
    EXPECT_EQ(reglages.BanniereRadio, QString());
    EXPECT_EQ(panneau->text(), QString("(vide)"));
}

TEST_F(PageOptionsTest, TheIdentityFillsAndFollowsItsFieldsAndTheSiteTestOpensAWebAddress)
{
    reglages.NomRadio = "Radio X";
    reglages.MailRadio = "studio@radio.example";
    auto page = creer();
    EXPECT_EQ(controle<QLineEdit>(*page, "Options_NomRadio")->text(), QString("Radio X"));
    EXPECT_EQ(controle<QLineEdit>(*page, "Options_MailRadio")->text(), QString("studio@radio.example"));
    int changements = 0;
    // Connected after the page is built, so filling the fields from the settings is not counted,
    // just the edits made below.
    QObject::connect(page.get(), &TPageOptions::IdentiteModifiee, [&] { ++changements; });
    for (const char *nom : {"Options_NomRadio", "Options_MailRadio", "Options_TelephoneRadio"})
        controle<QLineEdit>(*page, nom)->setText("1");
    // The manager's name is stored like the others but does not signal an identity change, hence
    // three signals for four edits.
    controle<QLineEdit>(*page, "Options_ResponsableRadio")->setText("Chef");
    EXPECT_EQ(changements, 3) << "name, mail and telephone move the caption";
    EXPECT_EQ(reglages.NomRadio, QString("1"));
    EXPECT_EQ(reglages.TelephoneRadio, QString("1"));
    EXPECT_EQ(reglages.ResponsableRadio, QString("Chef"));

    QLineEdit *site = controle<QLineEdit>(*page, "Options_URLRadio");
    QPushButton *test = controle<QPushButton>(*page, "Options_URLRadioTest");
    const struct
    {
        const char *saisie;
        const char *ouvert; // nullptr: the button is disabled
    } cas[] = {{"radio.example", "http://radio.example"},
               {"  radio.example:8000/live ", "http://radio.example:8000/live"},
               {"HTTPS://radio.example/x", "HTTPS://radio.example/x"},
               {"radio example", nullptr},
               {"", nullptr}};
    for (const auto &c : cas) {
        site->setText(QString::fromUtf8(c.saisie));
        EXPECT_EQ(test->isEnabled(), c.ouvert != nullptr) << c.saisie;
        // Emptied for each case so that an address opened by the previous one cannot satisfy this
        // one.
        ouverts.clear();
        // click() does nothing on a disabled button, so the refused cases expect an empty list.
        test->click();
        EXPECT_EQ(ouverts, c.ouvert ? QList<QUrl>{QUrl(QString::fromUtf8(c.ouvert))} : QList<QUrl>{}) << c.saisie;
    }

    // The Shift option is the shell's setting.
    controle<QCheckBox>(*page, "Options_Option3")->click();
    EXPECT_TRUE(reglages.OptionShift);
}

TEST_F(PageOptionsTest, TheColourDialogRoundTripsTheStoredInteger)
{
    // Red sits in the low byte: 4227327 is 0x4080FF, which gives red 0xFF, green 0x80 and blue
    // 0x40, the 255, 128, 64 expected below.
    reglages.Couleur = 4227327;
    auto page = creer();
    QList<int> choisies;
    QObject::connect(page.get(), &TPageOptions::CouleurChoisie, [&](int c) { choisies << c; });
    QColor proposee;
    std::optional<QColor> reponse;
    // Takes the place of the colour dialog: it notes the colour proposed and returns the prepared
    // answer, where an empty optional means cancelled.
    page->ChoisirCouleur = [&](const QColor &courante) {
        proposee = courante;
        return reponse;
    };
    controle<QPushButton>(*page, "Option6_Couleur")->click();
    EXPECT_EQ(proposee, QColor(255, 128, 64));
    EXPECT_TRUE(choisies.isEmpty()) << "a cancelled dialog keeps the colour";
    EXPECT_EQ(reglages.Couleur, 4227327);

    reponse = QColor(0x12, 0x34, 0x56);
    page->Option6_CouleurClick();
    // The same byte order on the way back: red 0x12 goes lowest and blue 0x56 highest, giving
    // 0x563412.
    EXPECT_EQ(reglages.Couleur, 0x563412);
    EXPECT_EQ(choisies, QList<int>{0x563412});
    EXPECT_EQ(CouleurFenetre(reglages.Couleur), *reponse);
}

TEST_F(PageOptionsTest, LinksWithoutAnAddressAreDisabledAndOpenNothing)
{
    auto page = creer();
    for (const char *nom : {"LabelTutoriel", "LabelDeveloppe2", "Paypal"}) {
        QLabel *label = controle<QLabel>(*page, nom);
        EXPECT_FALSE(label->isEnabled()) << nom;
        QTest::mouseClick(label, Qt::LeftButton);
    }
    // Calling the handlers directly goes past the disabled labels, so each handler must itself
    // refuse an empty address. The translator's has no mail address set here.
    page->LabelTutorielClick();
    page->LabelDeveloppe2Click();
    page->PaypalClick();
    page->LabelTraduitParClick();
    EXPECT_TRUE(ouverts.isEmpty());
    EXPECT_EQ(controle<QLabel>(*page, "LabelTutoriel")->text(), QString("Site web"));
}

TEST_F(PageOptionsTest, LinksOpenTheSiteANewMailAndTheDonationPageInItsLanguage)
{
    // The percent sign in the donation address is the place where the language code goes, FR or US
    // according to DonAnglais.
    adresses = {"https://editeur.example/", "contact@editeur.example", "https://don.example/?lang=%"};
    auto page = creer();
    QTest::mouseClick(controle<QLabel>(*page, "LabelTutoriel"), Qt::LeftButton);
    QTest::mouseClick(controle<QLabel>(*page, "Paypal"), Qt::LeftButton);
    page->DonAnglais = true;
    page->PaypalClick();
    QTest::mouseClick(controle<QLabel>(*page, "LabelDeveloppe2"), Qt::LeftButton);
    page->MailTraducteur = "traducteur@langue.example";
    page->LabelTraduitParClick();
    // Stops before the indexing below if an opening is missing. The order is site, donation in
    // French, donation in English, publisher's mail, translator's mail.
    ASSERT_EQ(ouverts.size(), 5);
    EXPECT_EQ(ouverts[0], QUrl("https://editeur.example/"));
    EXPECT_EQ(ouverts[1], QUrl("https://don.example/?lang=FR"));
    EXPECT_EQ(ouverts[2], QUrl("https://don.example/?lang=US"));
    // The subject is the window title, percent-encoded. The mails are compared fully encoded
    // because QUrl's default text form decodes some characters, such as spaces.
    const QString sujet = QString::fromLatin1(QUrl::toPercentEncoding(TitreFenetre(-1, QString())));
    EXPECT_EQ(ouverts[3].scheme(), QString("mailto"));
    EXPECT_EQ(ouverts[3].toString(QUrl::FullyEncoded), "mailto:contact@editeur.example?subject=" + sujet);
    EXPECT_EQ(ouverts[4].toString(QUrl::FullyEncoded), "mailto:traducteur@langue.example?subject=" + sujet);
}

TEST(AdresseCourriel, OnlyOnePlainAddressMakesAMail)
{
    EXPECT_EQ(AdresseCourriel(" a@b.c ", "Ondivelkaster 1.2.3.4").toString(QUrl::FullyEncoded),
              QString("mailto:a@b.c?subject=Ondivelkaster%201.2.3.4"));
    // A language file is outside input: nothing that adds headers or
    // recipients gives a mail.
    for (const char *adresse :
         {"", "  ", "a@b.c?bcc=x@y.z", "a@b.c&cc=x@y.z", "a@b.c,x@y.z", "a@b.c; x@y.z", "a@b.c x@y.z"})
        EXPECT_FALSE(AdresseCourriel(QString::fromUtf8(adresse), "s").isValid()) << adresse;
    // Without a donation address the result is an invalid URL, not a bare language code.
    EXPECT_FALSE(AdresseDon("", true).isValid());
    EXPECT_EQ(AdresseDon("https://d.example/%/", false), QUrl("https://d.example/FR/"));
}

// The chooser lists the file's languages and hands the choice on; the page
// takes the language applied: captions, the translator's credit (hidden for
// the built-in language) and the release month.
TEST_F(PageOptionsTest, TheLanguageChooserShowsTheLanguageInForceAndItsTranslator)
{
    // Points the data folder at the temporary directory, where the language file is written next.
    DefinirDossierDonnees(dossier.path());
    const QString lng = dossier.filePath("ondivelkaster.lng");
    {
        TFichierIni ini(lng);
        for (const auto &[cle, valeur] : {std::pair{"TRANSLATION_NAME", "Ann Translator"},
                                          {"TRANSLATION_MAIL", "ann@lang.example"},
                                          {"STRING2", "Tuesday"},
                                          {"STRING11", "February"},
                                          {"STRING120", "Language:"},
                                          {"STRING252", "Station"},
                                          {"STRING639", "Translated by"}})
            ini.EcrireChaine("English", cle, valeur);
        ASSERT_TRUE(ini.Enregistrer());
    }
    // The test wrote English alone; the built-in French is listed as well.
    const QStringList langues = PreparerFichierLangue(lng);
    ASSERT_EQ(langues, QStringList({"English", "Français"}));

    auto page = creer();
    page->RemplirLangues(langues);
    auto *liste = controle<QComboBox>(*page, "ListeLangues");
    auto *traduit = controle<QLabel>(*page, "LabelTraduit");
    auto *traducteur = controle<QLabel>(*page, "LabelTraduitPar");
    auto *radio = controle<QGroupBox>(*page, "GroupeRadio");
    EXPECT_EQ(liste->count(), 2);
    EXPECT_EQ(liste->currentText(), QString("Français"));
    // The page is never shown, so isVisible() would be false for every control; isHidden() tells
    // whether the label itself was hidden.
    EXPECT_TRUE(traduit->isHidden() && traducteur->isHidden()) << "no credit for the built-in language";

    QSignalSpy choix(page.get(), &TPageOptions::LangueChoisie);
    // Emitted by hand because activated reports a choice by the user, which setCurrentIndex() does
    // not trigger. Index 0 is "English".
    emit liste->activated(0);
    ASSERT_EQ(choix.size(), 1);
    EXPECT_EQ(choix.at(0).at(0).toString(), QString("English"));

    // As stored in another case: the section is found, the name kept.
    AppliquerLangue(lng, langues, "english");
    EXPECT_EQ(liste->currentText(), QString("English"));
    EXPECT_EQ(radio->title(), QString("Station"));
    EXPECT_FALSE(traduit->isHidden());
    EXPECT_EQ(traduit->text(), QString("Translated by"));
    EXPECT_EQ(traducteur->text(), QString("Ann Translator"));
    EXPECT_EQ(traducteur->toolTip(), QString("ann@lang.example"));
    EXPECT_TRUE(controle<QLabel>(*page, "LabelDate")->text().startsWith("- February ")) << "the release month";
    page->LabelTraduitParClick();
    ASSERT_EQ(ouverts.size(), 1);
    // In a mailto URL the address is the path.
    EXPECT_EQ(ouverts[0].path(), QString("ann@lang.example"));

    AppliquerLangue(lng, langues, "Français");
    EXPECT_EQ(radio->title(), QString("Radio"));
    EXPECT_TRUE(traduit->isHidden() && traducteur->isHidden());
    EXPECT_EQ(liste->currentText(), QString("Français"));
    // The applied language is shared by the whole process, not held by this page, so French is put
    // back for the tests that follow.
    RetablirTextesFrancais();
}
