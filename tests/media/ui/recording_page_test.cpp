// The page "Enregistrement" against a real database: a source chosen fills
// its combos from the stored keys (with the fallbacks for unknown values), a
// user choice stores the five keys in one transaction, the test button
// follows the countdown, and the broadcast settings are shown, enabled and
// saved two seconds after the last change; another language rewrites the
// captions, the hints and the proposed name pattern.
#include "recording_fixture.h"

#include "support/language_support.h"

#include "foundation/configuration.h"
#include "media/ui/recording_page.h"
#include "support/failing_commit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <sqlite3.h>

using namespace ondi;
using namespace ondi::test;

namespace {

// Checks the recording page in both its parts: the sound sources, whose choices are stored at
// once, and the settings of a broadcast, where typed changes wait for a timer. The page is built
// by creer on the scheduler enr and the list emissions, so tests prepare the devices and stored
// values before it. User actions are imitated by choisir and cliquer; results are read from the
// widgets, from the stored keys and, through ligne, from the broadcast's row. The page also hands
// callbacks to the scheduler, which lives on after it, and it has to take them back when
// destroyed.
class PageEnregistrement : public FixtureEnregistrement
{
protected:
    std::unique_ptr<TPageEnregistrement> page;

    void TearDown() override
    {
        page.reset();
        FixtureEnregistrement::TearDown();
    }

    void creer() { page = std::make_unique<TPageEnregistrement>(*enr, *emissions); }

    template<class W> W *controle(const char *nom)
    {
        W *w = page->findChild<W *>(QString::fromLatin1(nom));
        EXPECT_NE(w, nullptr) << nom;
        return w;
    }
    QComboBox *combo(const char *nom) { return controle<QComboBox>(nom); }

    // A choice made by the user in a combo.
    void choisir(QComboBox *c, int index)
    {
        c->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, the signal Qt keeps for a user's choice;
        // without this line the page would see a change of index but no choice.
        emit c->activated(index);
    }
    void choisirEmission(const QString &nom)
    {
        QComboBox *c = combo("Enregistrement_Emission");
        choisir(c, c->findText(nom));
    }
    void cliquer(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton); }

    // Reads the stored row, not the copy in emissions, so a test can tell what is saved from what
    // is merely shown.
    TReglagesEnregistrementEmission ligne(qint64 id)
    {
        TReglagesEnregistrementEmission r;
        EXPECT_TRUE(LireReglagesEmission(id, r));
        return r;
    }
};

TEST_F(PageEnregistrement, ASourceChosenShowsItsStoredSettingsOrTheFallbacks)
{
    // Source 1's values all match what the page offers; source 0 has a device, an input, a rate
    // and a bitrate that it does not.
    EcrireSourceEnregistrement(
        1,
        {QStringLiteral("Carte interne"), QStringLiteral("Ligne"), 1, QStringLiteral("32000"), QStringLiteral("192")});
    EcrireSourceEnregistrement(
        0, {QStringLiteral("USB"), QStringLiteral("Aux"), 2, QStringLiteral("11025"), QStringLiteral("64")});
    creer();

    // Source 1 (shown "1") at start: nothing it stores exists.
    EXPECT_EQ(combo("PodCast_Peripherique")->currentText(), QStringLiteral("sine440"));
    EXPECT_FALSE(combo("PodCast_Entree")->isEnabled());
    // The stored 64 and 11025 are not on offer: 320 and 48000 are shown in their place.
    EXPECT_EQ(combo("PodCast_Bitrate")->currentText(), QStringLiteral("320"));
    EXPECT_EQ(combo("PodCast_Echantillonnage")->currentText(), QStringLiteral("48000"));
    EXPECT_TRUE(controle<QRadioButton>("PodCast_Stereo")->isChecked());
    EXPECT_TRUE(controle<QPushButton>("PodCast_Recording")->isEnabled());
    // The panel goes by whether some device has inputs, the combo by the device chosen: sine440
    // has none, so the combo is off in a panel that is still there. isHidden is used because the
    // page itself is never shown.
    EXPECT_FALSE(controle<QWidget>("Panel_Entree_Son")->isHidden()) << "a device has inputs";

    choisir(combo("PodCast_Type"), 1);
    EXPECT_EQ(combo("PodCast_Peripherique")->currentText(), QStringLiteral("Carte interne"));
    EXPECT_EQ(combo("PodCast_Entree")->count(), 2);
    EXPECT_EQ(combo("PodCast_Entree")->currentText(), QStringLiteral("Ligne"));
    EXPECT_TRUE(combo("PodCast_Entree")->isEnabled());
    EXPECT_EQ(combo("PodCast_Bitrate")->currentText(), QStringLiteral("192"));
    EXPECT_EQ(combo("PodCast_Echantillonnage")->currentText(), QStringLiteral("32000"));
    EXPECT_TRUE(controle<QRadioButton>("PodCast_Mono")->isChecked());

    // Loading wrote nothing back.
    EXPECT_EQ(LireConfiguration(QStringLiteral("Enregistrement 0 Bitrate")), QStringLiteral("64"));
}

TEST_F(PageEnregistrement, WithoutInputsTheInputChoiceIsHidden)
{
    // The device taken out is the one with inputs; what is left has none.
    enr->PeripheriquesEnregistrement.removeLast();
    creer();
    EXPECT_TRUE(controle<QWidget>("Panel_Entree_Son")->isHidden());
    enr->PeripheriquesEnregistrement.clear();
    page->RemplirPeripheriques();
    EXPECT_FALSE(controle<QPushButton>("PodCast_Recording")->isEnabled());
}

int compterCommit(void *compte)
{
    ++*static_cast<int *>(compte);
    // SQLite turns the commit into a rollback when this hook returns non-zero, so it must return 0
    // to count without disturbing.
    return 0;
}

TEST_F(PageEnregistrement, AUserChoiceStoresTheFiveKeysInOneTransaction)
{
    creer();
    choisir(combo("PodCast_Type"), 1);
    int commits = 0;
    // Set after the source is chosen, so that the choice of the device is the one thing counted.
    sqlite3_commit_hook(ConnexionBDD()->handle, compterCommit, &commits);
    choisir(combo("PodCast_Peripherique"), 1);
    // Taken off again before commits, a local variable the hook points to, goes out of scope, and
    // so that later choices are not counted.
    sqlite3_commit_hook(ConnexionBDD()->handle, nullptr, nullptr);
    // Five writes each in its own transaction would give 5.
    EXPECT_EQ(commits, 1);
    // One combo was touched, yet all five keys are written, the others with what the page shows:
    // the input "Micro", stereo, 48000 and 320.
    EXPECT_EQ(LireSourceEnregistrement(1),
              (TSourceEnregistrement{QStringLiteral("Carte interne"), QStringLiteral("Micro"), 2,
                                     QStringLiteral("48000"), QStringLiteral("320")}));

    cliquer(controle<QLabel>("PodCast_MonoLabel"));
    EXPECT_TRUE(controle<QRadioButton>("PodCast_Mono")->isChecked());
    choisir(combo("PodCast_Bitrate"), 4);
    choisir(combo("PodCast_Entree"), 1);
    EXPECT_EQ(LireSourceEnregistrement(1),
              (TSourceEnregistrement{QStringLiteral("Carte interne"), QStringLiteral("Ligne"), 1,
                                     QStringLiteral("48000"), QStringLiteral("160")}));
    cliquer(controle<QLabel>("PodCast_StereoLabel"));
    EXPECT_EQ(LireConfiguration(QStringLiteral("Enregistrement 1 Canaux")), QStringLiteral("2"));
    // Source 0 was shown first but never edited, so its keys are still absent.
    EXPECT_TRUE(LireConfiguration(QStringLiteral("Enregistrement 0 Canaux")).isEmpty());
}

// A choice whose commit fails stores none of the five keys; the page keeps
// showing it, and the next choice writes them all.
TEST_F(PageEnregistrement, AChoiceThatCannotBeCommittedIsWrittenByTheNextOne)
{
    creer();
    choisir(combo("PodCast_Type"), 1);
    {
        // Commits fail within this block; the count left is checked so that the empty keys below
        // are known to come from a failed commit.
        CommitsEnEchec echec;
        choisir(combo("PodCast_Peripherique"), 1);
        EXPECT_EQ(echec.restants(), 0);
    }
    EXPECT_TRUE(LireConfiguration(QStringLiteral("Enregistrement 1 Périphérique")).isEmpty());
    EXPECT_TRUE(LireConfiguration(QStringLiteral("Enregistrement 1 Bitrate")).isEmpty());
    EXPECT_EQ(combo("PodCast_Peripherique")->currentIndex(), 1);

    // Just the bitrate changes here, entry 4 being 160; the device and input shown since the
    // failed commit must be written with it.
    choisir(combo("PodCast_Bitrate"), 4);
    EXPECT_EQ(LireSourceEnregistrement(1),
              (TSourceEnregistrement{QStringLiteral("Carte interne"), QStringLiteral("Micro"), 2,
                                     QStringLiteral("48000"), QStringLiteral("160")}));
}

TEST_F(PageEnregistrement, TheTestButtonRecordsTheShownSourceAndFollowsTheCountdown)
{
    enr->Message = [](int, const QString &) { return false; };
    // Takes the place of reading the recorded file, and reports the 22050, 1 and 80 that are asked
    // for below.
    enr->InfosFichier = [](const QString &) { return TInfosFichierAudio{true, 10.0, 10, 22050, 1, 80}; };
    creer();
    // The device comes first, since it decides which inputs can be chosen next.
    choisir(combo("PodCast_Peripherique"), 1);
    choisir(combo("PodCast_Entree"), 1);
    cliquer(controle<QLabel>("PodCast_MonoLabel"));
    choisir(combo("PodCast_Echantillonnage"), 0);
    choisir(combo("PodCast_Bitrate"), 0);
    QPushButton *tester = controle<QPushButton>("PodCast_Recording");
    tester->click();

    ASSERT_EQ(moteur.demandes.size(), 1);
    const TParametresEnregistrement &p = moteur.demandes[0].Parametres;
    // The request carries the device's own source name, not the "Carte interne" shown in the
    // combo.
    EXPECT_EQ(p.Source, QStringLiteral("alsa_input.pci"));
    EXPECT_EQ(p.Entree, QStringLiteral("Ligne"));
    EXPECT_EQ(std::tuple(p.Canaux, p.Echantillonnage, p.Bitrate), std::tuple(1, 22050, 80));
    EXPECT_FALSE(tester->isEnabled());
    EXPECT_EQ(tester->text(), QStringLiteral("10"));
    // The timer's handler is called directly, so the ten seconds take no time: one call gives 9,
    // nine more reach the end and bring the caption back.
    enr->HorlogeTestCarteSonTimer();
    EXPECT_EQ(tester->text(), QStringLiteral("9"));
    for (int n = 0; n < 9; ++n)
        enr->HorlogeTestCarteSonTimer();
    EXPECT_TRUE(tester->isEnabled());
    EXPECT_EQ(tester->text(), QStringLiteral("Tester"));
}

TEST_F(PageEnregistrement, TheSchedulerOutlivesThePageWithoutCallingBackIntoIt)
{
    creer();
    cliquer(controle<QLabel>("PodCast_MonoLabel"));
    choisir(combo("PodCast_Echantillonnage"), 0);
    // The page has put its own callbacks into the scheduler; they can be used just while the page
    // lives.
    ASSERT_TRUE(enr->SourceAffichee);
    ASSERT_TRUE(enr->Message);
    EXPECT_EQ(enr->SourceAffichee().Canaux, 1) << "the scheduler reads what the page shows";

    page.reset();
    // The defaults, no message box (a modal box here would never return),
    // and the test's end reaches no button.
    EXPECT_EQ(enr->SourceAffichee(), SourceParDefaut());
    EXPECT_FALSE(enr->Message(TEnregistrementsEmissions::kMessageConfirmation, QStringLiteral("?")));
    // There is nothing to compare: the test passes if the signals reach no deleted object.
    emit enr->TestCarteSonTermine();
    emit enr->CompteARebours(3);
}

TEST_F(PageEnregistrement, ABroadcastNeverSetUpGetsTheProposedSettings)
{
    const int i = ajouterEmission(QStringLiteral("Morning"), 8 * 60, 9 * 60, false);
    // An empty name and folder in the row are what the page takes for a broadcast never set up.
    Executer(QStringLiteral("UPDATE emissions SET nom = '', podcast = 0, podcast_repertoire = '' WHERE id = ?"),
             {emissions->Emissions[i].Id});
    enr->ReglagesPodcast.RepertoireFTPDefaut = QStringLiteral(" /defaut ");
    creer();

    // Nothing chosen yet.
    EXPECT_EQ(page->EmissionAffichee(), -1);
    EXPECT_EQ(controle<QLineEdit>("Enregistrement_Repertoire")->text(), dossier.filePath(QStringLiteral("bureau")));
    EXPECT_EQ(controle<QSpinBox>("Enregistrement_OptionDelai")->value(), 5);
    EXPECT_FALSE(controle<QCheckBox>("Enregistrement_Enregistrer")->isEnabled());
    EXPECT_FALSE(controle<QLineEdit>("Enregistrement_Nom")->isEnabled());

    choisirEmission(QStringLiteral("Morning"));
    EXPECT_EQ(page->EmissionAffichee(), emissions->Emissions[i].Id);
    // The part between backslashes is a date pattern, filled in by the sample label below:
    // "Morning \DD-MM-YYYY\" gives "Morning 15-12-2025.mp3".
    EXPECT_EQ(controle<QLineEdit>("Enregistrement_Nom")->text(), QStringLiteral("Morning \\DD-MM-YYYY\\"));
    EXPECT_EQ(controle<QLineEdit>("Enregistrement_OptionNom")->text(), QStringLiteral("Morning \\DD-MM-YYYY\\"));
    EXPECT_EQ(controle<QLineEdit>("Enregistrement_OptionRepertoire")->text(), QStringLiteral("/defaut"));
    EXPECT_EQ(controle<QSpinBox>("Enregistrement_OptionDelai")->value(), 3);
    EXPECT_EQ(controle<QLabel>("Enregistrement_NomLabel")->text(), QStringLiteral(" Morning 15-12-2025.mp3 "));
    // Filling the fields changes them much as typing does; if that started the timer, merely
    // looking at a broadcast would store the proposals.
    EXPECT_FALSE(page->HorlogeEnregistrementDonneesPodcast().isActive()) << "showing is not editing";

    // The enabling rule, boxes ticked through their captions.
    EXPECT_TRUE(controle<QCheckBox>("Enregistrement_Enregistrer")->isEnabled());
    EXPECT_FALSE(controle<QLineEdit>("Enregistrement_Nom")->isEnabled());
    cliquer(controle<QLabel>("GroupeEnregistrerCaption"));
    // Two boxes work in a chain: the first frees the recording name, and the FTP name needs both.
    // Unticking the first closes the FTP name again, though the second was not touched.
    EXPECT_TRUE(controle<QLineEdit>("Enregistrement_Nom")->isEnabled());
    EXPECT_EQ(controle<QLineEdit>("Enregistrement_Nom")->toolTip(), QStringLiteral("Morning \\DD-MM-YYYY\\"));
    EXPECT_FALSE(controle<QLineEdit>("Enregistrement_OptionNom")->isEnabled());
    cliquer(controle<QLabel>("GroupeEnregistrementOptionFTPCaption"));
    EXPECT_TRUE(controle<QLineEdit>("Enregistrement_OptionNom")->isEnabled());
    EXPECT_TRUE(ligne(emissions->Emissions[i].Id).Podcast) << "a box is stored when clicked";
    cliquer(controle<QLabel>("GroupeEnregistrerCaption"));
    EXPECT_FALSE(controle<QLineEdit>("Enregistrement_OptionNom")->isEnabled()) << "follows the recording box";
}

TEST_F(PageEnregistrement, ChangesAreSavedTwoSecondsAfterTheLastOrWhenAnotherBroadcastIsChosen)
{
    const int a = ajouterEmission(QStringLiteral("Alpha"), 8 * 60, 9 * 60);
    const int b = ajouterEmission(QStringLiteral("Beta"), 10 * 60, 11 * 60);
    const qint64 idA = emissions->Emissions[a].Id;
    // Set beforehand so that the save can be seen to clear it.
    emissions->Emissions[a].EchecEnregistrement = true;
    creer();
    choisirEmission(QStringLiteral("Alpha"));
    QLineEdit *nom = controle<QLineEdit>("Enregistrement_Nom");
    EXPECT_EQ(nom->text(), QStringLiteral("Alpha \\yyyy-mm-dd\\"));

    nom->setFocus();
    // Puts the cursor at the end with nothing selected, so that typing adds to the name instead of
    // replacing it.
    nom->end(false);
    QTest::keyClicks(nom, QStringLiteral(" & co"));
    const QTimer &horloge = page->HorlogeEnregistrementDonneesPodcast();
    EXPECT_TRUE(horloge.isActive());
    EXPECT_TRUE(horloge.isSingleShot());
    EXPECT_EQ(horloge.interval(), 2000);
    EXPECT_EQ(ligne(idA).NomFichier, QStringLiteral("Alpha \\yyyy-mm-dd\\")) << "not saved while typing";
    // The "&" is doubled in the label, where a single one can be read as a shortcut mark; the tool
    // tip shows it as it is.
    EXPECT_EQ(controle<QLabel>("Enregistrement_NomLabel")->text(), QStringLiteral(" Alpha 2025-12-15 && co.mp3 "));
    EXPECT_EQ(controle<QLabel>("Enregistrement_NomLabel")->toolTip(), QStringLiteral("Alpha 2025-12-15 & co.mp3"));

    controle<QSpinBox>("Enregistrement_OptionDelai")->setValue(12);
    // The timer's handler is called instead of waiting two seconds; one call saves both the name
    // and the delay.
    page->HorlogeEnregistrementDonneesPodcastTimer();
    EXPECT_FALSE(horloge.isActive());
    EXPECT_EQ(ligne(idA).NomFichier, QStringLiteral("Alpha \\yyyy-mm-dd\\ & co"));
    EXPECT_EQ(ligne(idA).DelaiPodcast, 12);
    EXPECT_EQ(emissions->Emissions[a].NomFichier, QStringLiteral("Alpha \\yyyy-mm-dd\\ & co"));
    EXPECT_EQ(emissions->Emissions[a].DelaiPodcast, 12);
    EXPECT_FALSE(emissions->Emissions[a].EchecEnregistrement) << "a save allows a new attempt";

    // A pending change goes to its own broadcast before the next is shown.
    choisir(combo("Enregistrement_Source"), 1);
    EXPECT_TRUE(horloge.isActive());
    // The change of source is still waiting here. It has to be saved under Alpha's id before
    // Beta's values replace it in the fields, or it would be lost or land in Beta's row.
    choisirEmission(QStringLiteral("Beta"));
    EXPECT_FALSE(horloge.isActive());
    EXPECT_EQ(ligne(idA).Source, 1);
    EXPECT_EQ(ligne(emissions->Emissions[b].Id).Source, 0);
    EXPECT_EQ(combo("Enregistrement_Source")->currentIndex(), 0);
}

TEST_F(PageEnregistrement, TheFtpNameTakesNoSlashAndDoubleClicksProposeNames)
{
    ajouterEmission(QStringLiteral("Alpha"), 8 * 60, 9 * 60);
    creer();
    choisirEmission(QStringLiteral("Alpha"));
    QLineEdit *ftp = controle<QLineEdit>("Enregistrement_OptionNom");
    ftp->clear();
    QTest::keyClicks(ftp, QStringLiteral("a/b"));
    EXPECT_EQ(ftp->text(), QStringLiteral("ab"));
    ftp->setCursorPosition(1);
    // Inserted at 1 in "ab", this gives "ax/yb" with the cursor at 4; taking the slash out must
    // bring it to 3, after the "y", and not to the end of the text.
    ftp->insert(QStringLiteral("x/y")); // a paste
    EXPECT_EQ(ftp->text(), QStringLiteral("axyb"));
    EXPECT_EQ(ftp->cursorPosition(), 3);

    // A double click copies the recording name when there is one. Once that holds just spaces it
    // counts as empty, and the proposed pattern is used for both fields.
    QTest::mouseDClick(ftp, Qt::LeftButton);
    EXPECT_EQ(ftp->text(), QStringLiteral("Alpha \\yyyy-mm-dd\\"));
    QLineEdit *nom = controle<QLineEdit>("Enregistrement_Nom");
    nom->setText(QStringLiteral("  "));
    QTest::mouseDClick(ftp, Qt::LeftButton);
    EXPECT_EQ(ftp->text(), QStringLiteral("Alpha \\DD-MM-YYYY\\"));
    QTest::mouseDClick(nom, Qt::LeftButton);
    EXPECT_EQ(nom->text(), QStringLiteral("Alpha \\DD-MM-YYYY\\"));
}

TEST_F(PageEnregistrement, ARenameKeepsTheChangesWaitingToBeSaved)
{
    const int a = ajouterEmission(QStringLiteral("Alpha"), 8 * 60, 9 * 60);
    const qint64 id = emissions->Emissions[a].Id;
    creer();
    choisirEmission(QStringLiteral("Alpha"));
    QSpinBox *delai = controle<QSpinBox>("Enregistrement_OptionDelai");
    delai->setValue(40);
    ASSERT_TRUE(page->HorlogeEnregistrementDonneesPodcast().isActive());

    emissions->Emissions[a].Nom = QStringLiteral("Aube");
    page->EmissionRenommee(id, QStringLiteral("Aube"));
    // A reload from the row would bring back the stored delay; instead 40 stays in the field and
    // is saved by the time the call returns.
    EXPECT_EQ(delai->value(), 40);
    EXPECT_EQ(ligne(id).DelaiPodcast, 40);
    EXPECT_EQ(controle<QLineEdit>("Enregistrement_Nom")->toolTip(), QStringLiteral("Aube \\DD-MM-YYYY\\"));
}

TEST_F(PageEnregistrement, ADeletedBroadcastDropsItsPendingSave)
{
    const int a = ajouterEmission(QStringLiteral("Alpha"), 8 * 60, 9 * 60);
    const qint64 id = emissions->Emissions[a].Id;
    creer();
    choisirEmission(QStringLiteral("Alpha"));
    controle<QSpinBox>("Enregistrement_OptionDelai")->setValue(40);
    EXPECT_TRUE(page->HorlogeEnregistrementDonneesPodcast().isActive());
    page->EmissionSupprimee(id);
    EXPECT_FALSE(page->HorlogeEnregistrementDonneesPodcast().isActive());
    EXPECT_EQ(page->EmissionAffichee(), -1);
    EXPECT_EQ(combo("Enregistrement_Emission")->findData(id), -1);
    // The page alone was told of the deletion, so the row still exists and can show that the 40
    // was dropped: it keeps 3.
    EXPECT_EQ(ligne(id).DelaiPodcast, 3);
}

// The captions and hints of both panels follow the language, and the
// proposed name pattern shown as the names' hint takes its short date; a
// hint still shows only on a field that can be used.
TEST_F(PageEnregistrement, AnotherLanguageRewritesCaptionsHintsAndTheProposedPattern)
{
    ajouterEmission(QStringLiteral("Morning"), 8 * 60, 9 * 60);
    creer();
    choisirEmission(QStringLiteral("Morning"));
    cliquer(controle<QLabel>("GroupeEnregistrementOptionFTPCaption")); // no podcast: its delay unused
    ASSERT_TRUE(controle<QLineEdit>("Enregistrement_Nom")->isEnabled());
    ASSERT_FALSE(controle<QSpinBox>("Enregistrement_OptionDelai")->isEnabled());
    const auto vus = [&] {
        return QStringList{
            Legende(page.get()),
            Legende(page->findChildren<QGroupBox *>().value(0)),
            combo("PodCast_Peripherique")->accessibleName(),
            Legende(controle<QLabel>("PodCast_StereoLabel")),
            combo("PodCast_Bitrate")->toolTip(),
            Legende(controle<QPushButton>("PodCast_Recording")),
            controle<QPushButton>("Enregistrement_Repertoire2")->accessibleName(),
            controle<QLineEdit>("Enregistrement_Repertoire")->toolTip(),
            controle<QSpinBox>("Enregistrement_OptionDelai")->toolTip(),
            controle<QLineEdit>("Enregistrement_Nom")->toolTip(),
        };
    };
    // The empty entry is the delay's hint: the field is off, so it shows none in either language.
    const QStringList francais{"Enregistrement",
                               "Sources d'enregistrement",
                               "Périphérique :",
                               "Stéréo",
                               "Débit du fichier MP3, en kbits/s",
                               "Tester",
                               "Choisir le répertoire d'enregistrement",
                               "Répertoire où les fichiers de l'émission sont enregistrés",
                               "",
                               "Morning \\DD-MM-YYYY\\"};
    EXPECT_EQ(vus(), francais);
    {
        // The last argument is the short date of this language; in the proposed name its "/"
        // become "-", as a file name cannot hold a slash.
        const LangueAppliquee anglais({{304, "Recording sources"},
                                       {306, "Device:"},
                                       {309, "Stereo"},
                                       {326, "Choose the recording folder"},
                                       {334, "Test"},
                                       {348, "Bitrate of the MP3 file"},
                                       {350, "Recording folder"},
                                       {353, "Delay before the upload"},
                                       {416, "Recording"}},
                                      "YYYY/MM/DD");
        EXPECT_EQ(vus(),
                  (QStringList{"Recording", "Recording sources", "Device:", "Stereo", "Bitrate of the MP3 file", "Test",
                               "Choose the recording folder", "Recording folder", "", "Morning \\YYYY-MM-DD\\"}));
    }
    EXPECT_EQ(vus(), francais);
}

} // namespace
