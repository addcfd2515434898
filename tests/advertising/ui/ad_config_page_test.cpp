// The advertising configuration page offscreen, over a real database (the
// re-planning requests are stored) and temporary folders (the interface
// files): the minutes with their gap rule, the minute up-down, the spots
// and ratio, the interface switch and its edits, the "Playlist" buttons,
// and the settings the save writes back.
#include "advertising/ad_config_rules.h"
#include "advertising/ad_planning_core.h"
#include "advertising/fake_interface_tools.h"
#include "advertising/ui/ad_config_page.h"
#include "foundation/configuration.h"
#include "foundation/texts.h"
#include "foundation/ui/shared_handlers.h"
#include "support/database_fixture.h"
#include "support/dialog_capture.h"
#include "support/environment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace ondi;

namespace {

// The planner's clock is frozen at this value, so a due time can be compared exactly, as in
// kMaintenant + 2.
constexpr qint64 kMaintenant = 1765800000; // local Unix seconds

// Builds a planner with a fixed clock and recording tools, then the page over it. A test changes
// the settings through r(), calls creer(), acts on the controls, and compares three things: the
// settings, the configuration in force, and the files or stored request left behind. Dialogs are
// answered from the fields reponseOui, fichierChoisi and dossierChoisi.
class PageConfigPublicites : public test::FixtureBase
{
protected:
    void SetUp() override
    {
        RetablirTextesFrancais();
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        ASSERT_TRUE(racine.isValid());
        dossier = racine.filePath(QStringLiteral("diffusion"));
        ASSERT_TRUE(QDir().mkpath(dossier));
        pub = std::make_unique<TPlanificationPublicites>();
        // Replaced before the page exists, so every request made through the page is dated by the
        // frozen clock.
        pub->Maintenant = [] { return kMaintenant; };
        TConfigurationPublicites &c = pub->Configuration;
        // The tools record in playlists the path of each playlist written, which is how the tests
        // count the times a path is applied.
        c.Outils = test::OutilsSimples(&playlists);
        c.OublierDerniereMinuteCompteurs = [this] { ++compteursOublies; };
        r().Maximum = 5;
        r().Ratio = 3;
        // The four folders start out as the same one; a test that needs a separate folder sets it
        // itself.
        r().RepertoireDestination = dossier;
        r().RepertoireDecrochages = dossier;
        r().RepertoireRaccrochages = dossier;
        r().RepertoireLogos = dossier;
        r().FichierPlaylist = racine.filePath(QStringLiteral("pub.pls"));
    }
    void TearDown() override
    {
        // The page refers to the planner, so it goes first. Both are released here and not left to
        // the destructors: playlists and the counters are declared after them and would be
        // destroyed before them, while the tools and callbacks still point there.
        page.reset();
        pub.reset();
        FixtureBase::TearDown();
    }

    // The live settings, not a copy: a change made by the page can be read here at once.
    TReglagesPublicites &r() { return pub->Configuration.Reglages; }
    // The configuration in force, as opposed to the settings of r(): a path being typed is already
    // in the settings while this still holds the previous one.
    const TConfigGeneralePublicites &config() { return pub->Configuration.ConfigPublicites; }

    // The page over the settings as read at start.
    void creer()
    {
        // Tests fill r() before calling creer(), so that this load and the page both start from
        // their values.
        pub->Configuration.ChargerConfigPublicites();
        page = std::make_unique<TPageConfigPublicites>(*pub);
        // The answer is read when the question comes, so a test can change reponseOui between two
        // clicks.
        dialogues.Repondre = [this](const TBoite &boite) {
            questions.append(boite.texte);
            return reponseOui ? QMessageBox::Yes : QMessageBox::No;
        };
        // The folder buttons are the window's shared ones; the playlist
        // buttons choose a file.
        dialogues.CheminChoisi = [this](const TChoixFichier &choix) {
            return choix.mode == TChoixFichier::Mode::Dossier ? dossierChoisi : fichierChoisi;
        };
        // Owned by the page, its parent, and deleted with it; the fixture's pointer must not be
        // used after page.reset().
        partages = new TGestionnairesPartages(page.get());
        // The signal carries the edit that received the folder. Just the destination needs a
        // follow-up, because choosing it moves the interface files; the other folders are plain
        // settings.
        QObject::connect(partages, &TGestionnairesPartages::DossierChoisi, page.get(), [this](QLineEdit *e) {
            if (e == page->PubConfig_RepertoireDestination)
                page->PubConfig_RepertoireDestinationFin();
        });
        page->ouvrirDossier = [this](const QString &d) { ouverts.append(d); };
        page->Publicites_AccesWeb_URLChange = [this] { ++accesWeb; };
        // Shown and laid out, so that clicks land where the user's would.
        page->resize(1100, 650);
        // Simulated mouse clicks go to the position of a control, which is settled once the window
        // is laid out and exposed.
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }

    QStringList minutesListees() const
    {
        QStringList l;
        for (int i = 0; i < page->PubConfig_Minutes->count(); ++i)
            l.append(page->PubConfig_Minutes->item(i)->text());
        return l;
    }
    QStringList selection() const
    {
        QStringList l;
        for (const QListWidgetItem *e : page->PubConfig_Minutes->selectedItems())
            l.append(e->text());
        // Sorted because selectedItems() promises no particular order.
        l.sort();
        return l;
    }
    QStringList fichiers(const QString &d) const { return QDir(d).entryList(QDir::Files, QDir::Name); }
    // Writes the numbers 0 to jusqua, both included, and 99: remplir("pub_", 5) gives 7 files and
    // remplir("pub_", 20) gives 22.
    void remplir(const QString &prefixe, int jusqua)
    {
        for (int i = 0; i <= jusqua; ++i)
            test::EcrireFichier(QDir(dossier).filePath(prefixe + QString::number(i) + QStringLiteral(".mp3")), "audio");
        test::EcrireFichier(QDir(dossier).filePath(prefixe + QStringLiteral("99.mp3")), "audio");
    }
    // The request the page left for the planner: a full re-planning in 2 s.
    void attendreRecalculComplet()
    {
        // Without a pending request the checks below would compare meaningless fields, so the
        // helper stops here.
        ASSERT_TRUE(pub->RecalculEnAttente());
        EXPECT_EQ(pub->ProgrammationPublicites.Jours, 127);
        EXPECT_EQ(pub->ProgrammationPublicites.Echeance, kMaintenant + 2);
        // Read back from the database: the stored request must agree with the one in memory.
        EXPECT_EQ(LireRequetePublicites().Jours, 127);
    }
    // Clears the request in memory and in the database, so that the next attendreRecalculComplet()
    // proves a new request and not the previous one.
    void oublierRecalcul()
    {
        pub->ProgrammationPublicites = {};
        SupprimerRequetePublicites();
    }
    // Replaces the whole text key by key, as a user would, and does not end the editing: a test
    // adds Enter or quitter() when it wants the text applied.
    void taper(QLineEdit *edition, const QString &texte)
    {
        edition->setFocus();
        edition->selectAll();
        QTest::keyClicks(edition, texte);
    }
    void quitter(QLineEdit *edition)
    {
        // The event is sent straight to the edit, so the result doesn't depend on another control
        // taking the focus.
        QFocusEvent sortie(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edition, &sortie);
    }

    // Declared first and so destroyed last: the folder stays until everything that writes in it is
    // gone.
    QTemporaryDir racine;
    QString dossier;
    std::unique_ptr<TPlanificationPublicites> pub;
    std::unique_ptr<TPageConfigPublicites> page;
    // The playlists written, in order, one entry for each time.
    QStringList playlists;
    test::DialoguesCaptures dialogues;
    QStringList questions;
    bool reponseOui = true;
    // Left empty, it stands for a cancelled dialog.
    QString fichierChoisi;
    QString dossierChoisi;
    TGestionnairesPartages *partages = nullptr; // a child of the page
    QStringList ouverts;
    int compteursOublies = 0;
    int accesWeb = 0;
};

} // namespace

// --- Minutes ---------------------------------------------------------------------------

TEST_F(PageConfigPublicites, MinutesAjouteesEtRetireesSelonLEcart)
{
    // The gap has to be set before creer(), as the state of the add button depends on it from the
    // start.
    pub->Configuration.EcartEcrans = 5;
    r().Minutes = {0, 30};
    creer();
    EXPECT_EQ(minutesListees(), (QStringList{"00", "30"}));
    EXPECT_EQ(page->PubConfig_Minute->value(), 0); // the first minute kept
    // Nothing is selected yet, so there is nothing to remove.
    EXPECT_FALSE(page->PubConfig_Minutes_Retirer->isEnabled());

    // With 00 and 30 listed and a gap of 5: 57 is refused because the hour wraps, leaving 3
    // minutes to the next 00; 55 and 5 are exactly 5 away from 00, which is enough; 26 is 4 before
    // 30; 35 is 5 after it; 0 is already there.
    const struct
    {
        int minute;
        bool possible;
    } cas[] = {{57, false}, {3, false}, {0, false}, {55, true}, {5, true}, {26, false}, {35, true}};
    for (const auto &c : cas) {
        page->PubConfig_Minute->setValue(c.minute);
        EXPECT_EQ(page->PubConfig_Minutes_Ajouter->isEnabled(), c.possible) << c.minute;
    }

    // Enter in the minute's edit adds nothing while the button is disabled.
    page->PubConfig_Minute->setValue(57);
    QTest::keyClick(page->PubConfig_Minute, Qt::Key_Return);
    EXPECT_EQ(minutesListees(), (QStringList{"00", "30"}));
    EXPECT_FALSE(pub->RecalculEnAttente());
    EXPECT_EQ(compteursOublies, 0);

    // 00 is selected beforehand to show that adding a minute replaces the selection instead of
    // extending it.
    page->PubConfig_Minutes->item(0)->setSelected(true);
    page->PubConfig_Minute->setValue(55);
    QTest::mouseClick(page->PubConfig_Minutes_Ajouter, Qt::LeftButton);
    EXPECT_EQ(minutesListees(), (QStringList{"00", "30", "55"}));
    EXPECT_EQ(selection(), QStringList{"55"}); // the new minute alone
    EXPECT_EQ(r().Minutes, (QList<int>{0, 30, 55}));
    // The up-down still holds 55, now a duplicate, so it can't be added a second time.
    EXPECT_FALSE(page->PubConfig_Minutes_Ajouter->isEnabled());
    EXPECT_TRUE(page->PubConfig_Minutes_Retirer->isEnabled());
    attendreRecalculComplet();
    EXPECT_EQ(compteursOublies, 1);

    // Forgetting the first request makes the second addition prove its own.
    oublierRecalcul();
    page->PubConfig_Minute->setValue(12);
    // Key_Enter is the keypad's key and Key_Return, used above, the main one; both must work. 12
    // is 12 minutes from 00 and 18 from 30, so it is accepted.
    QTest::keyClick(page->PubConfig_Minute, Qt::Key_Enter);
    EXPECT_EQ(minutesListees(), (QStringList{"00", "12", "30", "55"}));
    attendreRecalculComplet();

    // A click on an item gives its minute to the up-down.
    page->PubConfig_Minutes->setCurrentRow(2);
    // The handler is called directly: setCurrentRow() moves the current item but makes no click.
    // Row 2 is 30.
    page->PubConfig_MinutesClick();
    EXPECT_EQ(page->PubConfig_Minute->value(), 30);

    oublierRecalcul();
    // Starts from an empty selection, then takes rows 1 and 2, which are 12 and 30, to remove both
    // with one key.
    page->PubConfig_Minutes->clearSelection();
    page->PubConfig_Minutes->item(1)->setSelected(true);
    page->PubConfig_Minutes->item(2)->setSelected(true);
    QTest::keyClick(page->PubConfig_Minutes, Qt::Key_Delete);
    EXPECT_EQ(minutesListees(), (QStringList{"00", "55"}));
    EXPECT_EQ(r().Minutes, (QList<int>{0, 55}));
    EXPECT_FALSE(page->PubConfig_Minutes_Retirer->isEnabled());
    EXPECT_TRUE(page->PubConfig_Minutes_Ajouter->isEnabled()); // 30 is free again
    attendreRecalculComplet();
    // One for each change of the list: 55 added, 12 added, then two minutes removed together,
    // which count once.
    EXPECT_EQ(compteursOublies, 3);
}

TEST_F(PageConfigPublicites, LaMinuteBoucleEtSAfficheSurDeuxChiffres)
{
    creer();
    QSpinBox *minute = page->PubConfig_Minute;
    minute->setValue(0);
    // Stepping past either end of the hour wraps: 0 goes down to 59, and 59 up to 0.
    minute->stepBy(-1);
    EXPECT_EQ(minute->value(), 59);
    minute->stepBy(1);
    EXPECT_EQ(minute->value(), 0);
    minute->setValue(5);
    EXPECT_EQ(minute->text(), QStringLiteral("05"));
    // The spin box's inner edit must carry this object name to be found.
    EXPECT_NE(minute->findChild<QLineEdit *>(QStringLiteral("PubConfig_Minute2")), nullptr);
    // This test leaves the gap as the planner creates it, and the label has to state it.
    EXPECT_TRUE(page->PubConfig_Minutes_Label->text().contains(QStringLiteral("2 minutes")));
}

// --- Spots, ratio and pattern ------------------------------------------------------------

TEST_F(PageConfigPublicites, MaximumEtRatioRedessinentEtReplanifient)
{
    r().Actif = true;
    r().Mode = kInterfaceDossier;
    remplir(QStringLiteral("pub_"), 5);
    creer();
    // One row for each possible number of spots in a break, here 5 down to 1.
    EXPECT_EQ(page->PubConfig_Spots_Schema->lignes().size(), 5);

    page->PubConfig_SpotsMaximum->setValue(3);
    // With a ratio of 3, three spots are too few for an A to appear.
    EXPECT_EQ(page->PubConfig_Spots_Schema->lignes(), (QStringList{"PPP", "PP", "P"}));
    // Each row is 20 high: 60 for three rows here, 80 for four at the end of the test.
    EXPECT_EQ(page->PubConfig_Spots_Schema->height(), 60);
    EXPECT_EQ(r().Maximum, 3);
    EXPECT_EQ(config().Maximum, 3);
    attendreRecalculComplet();
    // The interface was brought in line: the spot files above 3 are gone.
    EXPECT_FALSE(QFileInfo::exists(QDir(dossier).filePath(QStringLiteral("pub_4.mp3"))));
    // The maximum itself is kept: 3 stays, 4 goes.
    EXPECT_TRUE(QFileInfo::exists(QDir(dossier).filePath(QStringLiteral("pub_3.mp3"))));

    oublierRecalcul();
    page->PubConfig_SpotsAutopromotions->setValue(1);
    // At a ratio of 1 an A separates two P. The pattern is laid from the end, so each shorter row
    // is the end of the longer one: PAP, AP, P.
    EXPECT_EQ(page->PubConfig_Spots_Schema->lignes(), (QStringList{"PAP", "AP", "P"}));
    EXPECT_EQ(config().Ratio, 1);
    attendreRecalculComplet();

    // A logo folder of its own adds the row of the empty break.
    page->PubConfig_Logos->setText(racine.filePath(QStringLiteral("logos")));
    // Until now the logo folder was the destination folder itself, which gives no such row.
    EXPECT_EQ(page->PubConfig_Spots_Schema->lignes(), (QStringList{"PAP", "AP", "P", "L"}));
    EXPECT_EQ(page->PubConfig_Spots_Schema->height(), 80);
}

// --- The interface -------------------------------------------------------------------------

TEST_F(PageConfigPublicites, ChangerDeModeAppliqueLInterface)
{
    r().Actif = true;
    r().Mode = kInterfaceDossier;
    // More files than the maximum of 5 needs, so that the switch has to clear them all, 6 to 20
    // included.
    remplir(QStringLiteral("pub_"), 20);
    creer();
    EXPECT_EQ(page->PubConfig_ClasseurInterface->currentIndex(), 1);

    // A click on the label must act like one on its radio button.
    QTest::mouseClick(page->PubConfig_Mode1Label, Qt::LeftButton);
    EXPECT_TRUE(page->PubConfig_Mode1->isChecked());
    EXPECT_EQ(page->PubConfig_ClasseurInterface->currentIndex(), 0);
    EXPECT_EQ(r().Mode, kInterfacePlaylist);
    // Leaving folder mode removes its 22 files; the playlist then takes their place as the
    // interface.
    EXPECT_TRUE(fichiers(dossier).isEmpty());
    EXPECT_EQ(playlists, QStringList{r().FichierPlaylist});
    EXPECT_EQ(config().Mode, kInterfacePlaylist);
    EXPECT_EQ(config().Chemin, r().FichierPlaylist);

    QTest::mouseClick(page->PubConfig_Mode2, Qt::LeftButton);
    EXPECT_EQ(page->PubConfig_ClasseurInterface->currentIndex(), 1);
    EXPECT_FALSE(QFileInfo::exists(r().FichierPlaylist));
    // The files are made anew from the maximum of 5, so the numbers 6 to 20 present at the start
    // don't come back.
    EXPECT_EQ(fichiers(dossier).size(), 7); // intro, 1 to 5, end
    EXPECT_EQ(config().Chemin, dossier);
}

// Typing a path applies nothing; the end of the editing (Enter, or the focus
// leaving) applies it once, and so does the chooser.
TEST_F(PageConfigPublicites, LeFichierPlaylistSAppliqueEnFinDEdition)
{
    r().Actif = true;
    r().Mode = kInterfacePlaylist;
    // The old playlist must exist for its removal to be visible below.
    test::EcrireFichier(r().FichierPlaylist, "[Playlist]");
    creer();
    QLineEdit *fichier = page->PubConfig_ClasseurInterface_Page1_Fichier;
    const QString b = racine.filePath(QStringLiteral("b.m3u"));

    taper(fichier, b);
    EXPECT_TRUE(playlists.isEmpty());
    EXPECT_EQ(r().FichierPlaylist, b); // the setting follows at once
    QTest::keyClick(fichier, Qt::Key_Return);
    EXPECT_EQ(playlists, QStringList{b});
    // Applying a new path deletes the file of the path in force until then, pub.pls, although the
    // setting itself had already changed with each key.
    EXPECT_FALSE(QFileInfo::exists(racine.filePath(QStringLiteral("pub.pls"))));
    EXPECT_EQ(config().Chemin, b);
    // The focus leaves after Enter has already applied the path: a second end of editing that must
    // do nothing.
    quitter(fichier);
    EXPECT_EQ(playlists.size(), 1) << "the same path is not applied again";

    const QString c = racine.filePath(QStringLiteral("c.m3u"));
    taper(fichier, c);
    quitter(fichier);
    EXPECT_EQ(playlists, (QStringList{b, c}));
    // The file removed is the last one applied, b.m3u, not the first.
    EXPECT_FALSE(QFileInfo::exists(b));

    // The chooser proposes the file as a PLS, offers PLS and M3U.
    fichierChoisi = racine.filePath(QStringLiteral("d.pls"));
    QTest::mouseClick(page->PubConfig_ClasseurInterface_Page1_Fichier2, Qt::LeftButton);
    ASSERT_EQ(dialogues.choix.size(), 1);
    const TChoixFichier &demande = dialogues.choix[0].choix;
    EXPECT_EQ(demande.mode, TChoixFichier::Mode::Enregistrer);
    EXPECT_EQ(QDir(demande.dossier).filePath(demande.fichier), racine.filePath(QStringLiteral("c.pls")));
    EXPECT_EQ(
        demande.filtres,
        (QStringList{QStringLiteral("Playlist PLS (*.pls *.PLS)"), QStringLiteral("Playlist M3U (*.m3u *.M3U)")}));
    EXPECT_EQ(demande.suffixe, QStringLiteral("pls"));
    EXPECT_EQ(fichier->text(), fichierChoisi);
    EXPECT_EQ(playlists, (QStringList{b, c, fichierChoisi}));

    // The test button opens the folder that holds the playlist, not the playlist.
    QTest::mouseClick(page->PubConfig_ClasseurInterface_Page1_FichierTest, Qt::LeftButton);
    EXPECT_EQ(ouverts, QStringList{racine.path()});

    // Cancelling empties the file: nothing is left to test or show.
    fichierChoisi.clear();
    QTest::mouseClick(page->PubConfig_ClasseurInterface_Page1_Fichier2, Qt::LeftButton);
    EXPECT_TRUE(fichier->text().isEmpty());
    EXPECT_FALSE(page->PubConfig_ClasseurInterface_Page1_FichierTest->isEnabled());
    EXPECT_FALSE(page->PubConfig_Playlist1->isEnabled());
}

TEST_F(PageConfigPublicites, NomGeneriqueRogneEtAppliqueEnFinDEdition)
{
    r().Actif = true;
    r().Mode = kInterfaceDossier;
    r().NomGenerique = QStringLiteral("pub_");
    remplir(QStringLiteral("pub_"), 20);
    creer();
    // The name has no question mark, so the number goes at its end, followed by .mp3.
    EXPECT_EQ(page->PubConfig_NomGenerique_Info->text(), QStringLiteral("pub_0.mp3\npub_1.mp3"));

    QLineEdit *nom = page->PubConfig_NomGenerique;
    taper(nom, QStringLiteral(" ad? "));
    // The spaces at both ends are dropped while typing, before the editing ends.
    EXPECT_EQ(nom->text(), QStringLiteral("ad?"));
    EXPECT_EQ(fichiers(dossier).size(), 22) << "nothing applied while typing";
    // A question mark marks the place of the number: ad? gives ad0 and ad1, and .mp3 is added
    // since no extension was typed.
    EXPECT_EQ(page->PubConfig_NomGenerique_Info->text(), QStringLiteral("ad0.mp3\nad1.mp3"));
    EXPECT_TRUE(page->PubConfig_ClasseurInterface_Page2_Infos->text().contains(QStringLiteral("MP3")));
    quitter(nom);
    // The 22 files under the old name are gone, and the new ones follow the maximum of 5: 0, 1 to
    // 5 and 99.
    EXPECT_EQ(fichiers(dossier),
              (QStringList{"ad0.mp3", "ad1.mp3", "ad2.mp3", "ad3.mp3", "ad4.mp3", "ad5.mp3", "ad99.mp3"}));
    EXPECT_EQ(config().NomGenerique, QStringLiteral("ad?"));
}

TEST_F(PageConfigPublicites, OutilActifRecreeLInterface)
{
    // The tool is left off here, so the first click switches it on over an empty folder.
    r().Mode = kInterfaceDossier;
    creer();
    page->Pub_Outil->click();
    EXPECT_TRUE(r().Actif);
    EXPECT_EQ(fichiers(dossier).size(), 7);
    EXPECT_EQ(accesWeb, 1);

    // Switched off, the files stay; only a user's click reaches the web access.
    page->Pub_Outil->click();
    EXPECT_FALSE(r().Actif);
    EXPECT_EQ(fichiers(dossier).size(), 7);
    // Called with false, as for a change that is no user click: the count stays at the 2 made by
    // the two clicks before.
    page->Pub_OutilClick(false);
    EXPECT_EQ(accesWeb, 2);
}

// --- The "Playlist" buttons ----------------------------------------------------------------

TEST_F(PageConfigPublicites, BoutonPlaylistProposeDeCreerPuisAffiche)
{
    // The tool is off throughout this test: the button works all the same.
    r().Actif = false;
    r().Mode = kInterfaceDossier;
    r().Maximum = 2;
    creer();
    // Keeps every request to show a script, with its argument, so that each one can be read back
    // by its rank.
    QSignalSpy affichages(page.get(), &TPageConfigPublicites::afficherScript);

    reponseOui = false;
    QTest::mouseClick(page->PubConfig_Playlist2, Qt::LeftButton);
    EXPECT_EQ(questions, QStringList{Texte(635)});
    EXPECT_TRUE(fichiers(dossier).isEmpty());
    // Refusing the creation doesn't cancel the display: the signal still goes out.
    ASSERT_EQ(affichages.size(), 1);

    reponseOui = true;
    QTest::mouseClick(page->PubConfig_Playlist2, Qt::LeftButton);
    // A maximum of 2 gives four files: 0, 1, 2 and 99.
    EXPECT_EQ(fichiers(dossier), (QStringList{"pub_0.mp3", "pub_1.mp3", "pub_2.mp3", "pub_99.mp3"}));
    ASSERT_EQ(affichages.size(), 2);
    const TDemandeScript dossierMode = affichages.at(1).at(0).value<TDemandeScript>();
    EXPECT_EQ(dossierMode.NomPropose, QStringLiteral("playlist.pls"));
    EXPECT_EQ(dossierMode.Extension, QStringLiteral("PLS"));
    const QDir d(dossier);
    // The entries are numbered by their rank, not by the number in the file name, so pub_99.mp3 is
    // File3 and the count is 4.
    EXPECT_EQ(dossierMode.Texte,
              QStringList({"[Playlist]", "File0=" + d.filePath("pub_0.mp3"), "File1=" + d.filePath("pub_1.mp3"),
                           "File2=" + d.filePath("pub_2.mp3"), "File3=" + d.filePath("pub_99.mp3"), "NumberOfEntries=4",
                           "NextIndex=0"})
                  .join(u'\n'));

    // Playlist mode: a missing file is offered; an empty one shows "(vide)".
    questions.clear();
    QTest::mouseClick(page->PubConfig_Mode1, Qt::LeftButton);
    reponseOui = false;
    QTest::mouseClick(page->PubConfig_Playlist1, Qt::LeftButton);
    // Playlist mode asks a question of its own, 638 and not 635, because here it is the playlist
    // file that is missing.
    EXPECT_EQ(questions, QStringList{Texte(638)});
    ASSERT_EQ(affichages.size(), 3);
    EXPECT_EQ(affichages.at(2).at(0).value<TDemandeScript>().Texte, QStringLiteral("(vide)"));
    // With no file to show, the proposed name is the default one and not pub.pls from the
    // settings.
    EXPECT_EQ(affichages.at(2).at(0).value<TDemandeScript>().NomPropose, QStringLiteral("playlist.pls"));
    EXPECT_EQ(affichages.at(2).at(0).value<TDemandeScript>().Extension, QStringLiteral("PLS"));

    // An existing playlist is shown as it is, under its own name and kind.
    questions.clear();
    const QString m3u = racine.filePath(QStringLiteral("Pub.M3U"));
    test::EcrireFichier(m3u, "/srv/a.mp3\r\n/srv/b.mp3\r\n");
    // Typing is enough, without ending the editing, since the button works from the setting, which
    // follows each key.
    taper(page->PubConfig_ClasseurInterface_Page1_Fichier, m3u);
    QTest::mouseClick(page->PubConfig_Playlist1, Qt::LeftButton);
    EXPECT_TRUE(questions.isEmpty());
    ASSERT_EQ(affichages.size(), 4);
    // The line break at the end is dropped, while the one between the two entries stays as it is
    // in the file.
    EXPECT_EQ(affichages.at(3).at(0).value<TDemandeScript>().Texte, QStringLiteral("/srv/a.mp3\r\n/srv/b.mp3"));
    EXPECT_EQ(affichages.at(3).at(0).value<TDemandeScript>().NomPropose, QStringLiteral("Pub.M3U"));
    EXPECT_EQ(affichages.at(3).at(0).value<TDemandeScript>().Extension, QStringLiteral("M3U"));
}

// --- What the save writes -------------------------------------------------------------------

TEST_F(PageConfigPublicites, LesReglagesModifiesSontCeuxQueLaSauvegardeEcrit)
{
    creer();
    page->Pub_Outil->click();
    page->PubConfig_Minute->setValue(15);
    // The handler is called directly, without the button. Nothing but 15 and 45 is expected in the
    // saved list, as it starts empty.
    page->PubConfig_Minutes_AjouterClick();
    page->PubConfig_Minute->setValue(45);
    page->PubConfig_Minutes_AjouterClick();
    page->PubConfig_SpotsMaximum->setValue(4);
    page->PubConfig_SpotsAutopromotions->setValue(2);
    QTest::mouseClick(page->PubConfig_Mode2, Qt::LeftButton);
    const QString autre = racine.filePath(QStringLiteral("autre"));
    ASSERT_TRUE(QDir().mkpath(autre));
    // Every folder button answers with this path from here on, so the destination and, further
    // down, Decrochages both receive it.
    dossierChoisi = autre;
    page->findChild<QAbstractButton *>(QStringLiteral("PubConfig_RepertoireDestination2"))->click();
    // The editing is not ended, yet the save must write this name, because the settings follow
    // each key.
    taper(page->PubConfig_NomGenerique, QStringLiteral("spot?.wav"));
    page->findChild<QAbstractButton *>(QStringLiteral("PubConfig_Decrochages2"))->click();
    page->PubConfig_Logos->setText(QStringLiteral("/srv/logos"));

    // Runs the writer of each key the planner declares, then reads the values back by name, which
    // checks both the key names and the stored form.
    for (const TCleConfiguration &cle : pub->ClesConfiguration())
        cle.ecrire();
    const auto lire = [](const char *cle) { return LireConfiguration(QString::fromUtf8(cle)); };
    // True is stored as -1.
    EXPECT_EQ(lire("Publicités actif"), QStringLiteral("-1"));
    // The minutes are joined by commas, in rising order.
    EXPECT_EQ(lire("Publicités Minutes"), QStringLiteral("15,45"));
    EXPECT_EQ(lire("Publicités Maximum"), QStringLiteral("4"));
    EXPECT_EQ(lire("Publicités Répartition Autopromotions"), QStringLiteral("2"));
    EXPECT_EQ(lire("Publicités Interface Playlist"), QStringLiteral("2"));
    EXPECT_EQ(lire("Publicités Répertoire Destination"), autre);
    EXPECT_EQ(lire("Publicités Nom Générique"), QStringLiteral("spot?.wav"));
    EXPECT_EQ(lire("Publicités Répertoire Décrochages"), autre);
    // Never touched on the page, so it keeps the folder given in SetUp.
    EXPECT_EQ(lire("Publicités Répertoire Raccrochages"), dossier);
    EXPECT_EQ(lire("Publicités Répertoire Logos"), QStringLiteral("/srv/logos"));
    EXPECT_EQ(lire("Publicités Interface Playlist Fichier"), racine.filePath(QStringLiteral("pub.pls")));
    // The destination chosen moved the interface there at once.
    EXPECT_EQ(config().Chemin, autre);
    // Six files for the maximum of 4 set above: 0, 1 to 4 and 99.
    EXPECT_EQ(fichiers(autre).size(), 6);
}

// Every input can be reached by a screen reader under a name.
TEST_F(PageConfigPublicites, ChaqueControleANom)
{
    creer();
    // The search goes through all levels of the page, so a control added later is checked without
    // touching this test.
    for (QWidget *w : page->findChildren<QWidget *>()) {
        const bool saisie = qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractButton *>(w)
            || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QListWidget *>(w);
        // A spin box's own edit is named by its spin box.
        if (!saisie || qobject_cast<QAbstractSpinBox *>(w->parentWidget()))
            continue;
        const auto *bouton = qobject_cast<QAbstractButton *>(w);
        // A button may be named by its own text; an edit, a spin box or a list needs an accessible
        // name.
        const bool nomme = !w->accessibleName().isEmpty() || (bouton && !bouton->text().isEmpty());
        EXPECT_TRUE(nomme) << w->objectName().toStdString();
    }
}
