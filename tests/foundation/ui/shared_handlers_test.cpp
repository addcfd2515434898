// The shared handlers on controls of their real names: the partner found by
// name, the folder buttons and menu, Ctrl+A, the centred lists and the two
// shared routines.
#include "foundation/texts.h"
#include "foundation/ui/shared_handlers.h"
#include "support/dialog_capture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

// The second name of each pair is the expected partner, and an empty one means that the button has
// none. Cutting "Test" or "2" off the end does not cover every case: "Source_SteamCastURLTest"
// must give "Source_SteamcastURL", whose letter case differs.
TEST(EditionPartenaire, FindsTheEditOfEachSharedButtonByName)
{
    const std::pair<const char *, const char *> cas[] = {
        {"Serveurs_URLEnvoiTest", "Serveurs_URLEnvoi"},
        {"ServeurIPPortTest", "ServeurIPPort"},
        {"Source_SteamCastURLTest", "Source_SteamcastURL"},
        {"Enregistrement_RepertoireTest", "Enregistrement_Repertoire"},
        {"Enregistrement_Repertoire2", "Enregistrement_Repertoire"},
        {"PubConfig_RepertoireDestination2", "PubConfig_RepertoireDestination"},
        {"Options_Option4RepertoireTest", "Options_Option4Repertoire"},
        // Not shared: their pages handle them.
        {"Options_Option5Test", ""},
        {"Telechargements_Test", ""},
        {"Enregistrement_Nom2", ""},
        {"Test", ""},
        {"2", ""},
    };
    // QString compares null and empty as equal, so either result passes for a button without a
    // partner.
    for (const auto &[bouton, edition] : cas)
        EXPECT_EQ(EditionPartenaire(QString::fromLatin1(bouton)), QString::fromLatin1(edition)) << bouton;
    EXPECT_TRUE(EstTestStatutSteamcast(QStringLiteral("Source_SteamCastURLTest")));
    EXPECT_FALSE(EstTestStatutSteamcast(QStringLiteral("Source_IceCastURLTest")));
}

// A page of named controls as the real pages name them, with the shared
// handlers over it and a fake opener and folder dialog.
struct GestionnairesPartages : ::testing::Test
{
    QTemporaryDir temporaire;
    QWidget page;
    test::DialoguesCaptures dialogues;
    // Addresses handed to Ouvrir, in order; the fake records them, so no browser or file manager
    // starts during the tests.
    QList<QUrl> ouverts;
    // The folder each dialog was asked to start from, one entry per browse, cancelled ones
    // included.
    QStringList departsDialogue;
    // The answer of the next folder dialogs; a null string stands for a cancel.
    QString choixDialogue;
    TGestionnairesPartages *partages = nullptr;

    // The page owns the new control as its parent. The layout must already be installed, since
    // page.layout() is dereferenced here, and the object name is what controle() later searches
    // for.
    template<typename T> T *ajouter(const char *nom)
    {
        auto *w = new T(&page);
        w->setObjectName(QLatin1String(nom));
        page.layout()->addWidget(w);
        return w;
    }

    // The order matters: the layout comes first because ajouter() uses it, and the handlers are
    // built last, over a page that already holds its named controls.
    void SetUp() override
    {
        ASSERT_TRUE(temporaire.isValid());
        new QVBoxLayout(&page);
        for (const char *nom : {"Source_SteamcastURL", "Playlist_Historique_ArchivageRepertoire",
                                "PubConfig_RepertoireDestination", "Upload_OptionsFichier",
                                "Telechargements_Repertoire", "Telechargements_Nom", "Options_Option4Repertoire"})
            ajouter<QLineEdit>(nom);
        for (const char *nom : {"Source_SteamCastURLTest", "Playlist_Historique_ArchivageRepertoireTest",
                                "Playlist_Historique_ArchivageRepertoire2", "PubConfig_RepertoireDestination2"})
            ajouter<QPushButton>(nom);
        ajouter<QListWidget>("PubCampagnesDiffusions_Jours");
        partages = new TGestionnairesPartages(&page);
        partages->Ouvrir = [this](const QUrl &url) { ouverts << url; };
        // Stands in for the folder dialog: it checks that a folder, not a file, is asked for,
        // notes the starting folder and returns the prepared answer.
        dialogues.CheminChoisi = [this](const TChoixFichier &choix) {
            EXPECT_EQ(choix.mode, TChoixFichier::Mode::Dossier);
            departsDialogue << choix.dossier;
            return choixDialogue;
        };
    }

    // Gives nullptr when the name or the type does not match, and the tests use the result
    // unchecked, so a control named in a test must also be created in SetUp().
    template<typename T> T *controle(const char *nom) const { return page.findChild<T *>(QLatin1String(nom)); }
    void cliquer(const char *bouton) const { controle<QPushButton>(bouton)->click(); }
};

TEST_F(GestionnairesPartages, TheSteamcastTestOpensItsStatusPage)
{
    controle<QLineEdit>("Source_SteamcastURL")->setText(QStringLiteral(" steam.example:8000 "));
    cliquer("Source_SteamCastURLTest");
    EXPECT_EQ(ouverts, QList<QUrl>{QUrl(QStringLiteral("http://steam.example:8000/status.xml"))});
}

TEST_F(GestionnairesPartages, TheOpenButtonOpensOnlyAnExistingFolderAsALocalFile)
{
    auto *archive = controle<QLineEdit>("Playlist_Historique_ArchivageRepertoire");
    const QString fichier = temporaire.filePath(QStringLiteral("script.sh"));
    QFile f(fichier);
    // The file has to exist, so that the case shows a path being refused for not being a folder
    // rather than for being absent.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    for (const QString &texte :
         {temporaire.filePath(QStringLiteral("absent")), fichier, QString(), QStringLiteral("  ")}) {
        archive->setText(texte);
        cliquer("Playlist_Historique_ArchivageRepertoireTest");
        // The list is not cleared between passes, so one wrong opening would make every later pass
        // fail too.
        EXPECT_TRUE(ouverts.isEmpty()) << qPrintable(texte);
    }
    archive->setText(QStringLiteral(" ") + temporaire.path() + QStringLiteral(" "));
    cliquer("Playlist_Historique_ArchivageRepertoireTest");
    EXPECT_EQ(ouverts, QList<QUrl>{QUrl::fromLocalFile(temporaire.path())});
}

TEST_F(GestionnairesPartages, TheBrowseButtonPutsTheChosenFolderAndACancelKeepsTheOldOne)
{
    auto *archive = controle<QLineEdit>("Playlist_Historique_ArchivageRepertoire");
    auto *destination = controle<QLineEdit>("PubConfig_RepertoireDestination");
    // Counts the browses announced to the owning page, with the edit concerned as the signal's
    // argument.
    QSignalSpy choisis(partages, &TGestionnairesPartages::DossierChoisi);
    archive->setText(QStringLiteral("/ancien"));
    choixDialogue = QStringLiteral("/nouveau");
    cliquer("Playlist_Historique_ArchivageRepertoire2");
    EXPECT_EQ(archive->text(), QStringLiteral("/nouveau"));
    choixDialogue = QString(); // cancelled
    cliquer("Playlist_Historique_ArchivageRepertoire2");
    EXPECT_EQ(archive->text(), QStringLiteral("/nouveau"));
    // The second dialog starts from "/nouveau", the text the first one had just put in the edit.
    EXPECT_EQ(departsDialogue, QStringList({QStringLiteral("/ancien"), QStringLiteral("/nouveau")}));

    // The page that owns the edit hears of each browse (the ad destination
    // moves the advertising interface).
    cliquer("PubConfig_RepertoireDestination2");
    // Three clicks give three signals, although the second and third were cancelled: the signal
    // tells of a browse, not of a changed folder.
    ASSERT_EQ(choisis.size(), 3);
    EXPECT_EQ(choisis.at(2).at(0).value<QLineEdit *>(), destination);
    // choixDialogue is still null from the earlier cancel, so this browse must leave the empty
    // edit empty.
    EXPECT_TRUE(destination->text().isEmpty());
}

TEST_F(GestionnairesPartages, TheFolderMenuFollowsItsEdit)
{
    QMenu *menu = partages->PopupMenu3();
    QAction *ouvrir = menu->findChild<QAction *>(QStringLiteral("OuvrirRepertoire"));
    QAction *initialiser = menu->findChild<QAction *>(QStringLiteral("InitialiserFichier"));
    ASSERT_TRUE(ouvrir && initialiser);
    EXPECT_EQ(ouvrir->text(), Texte(408));
    EXPECT_EQ(initialiser->text(), Texte(409));
    bool initialisable = false;
    int initialisations = 0;
    // Both callbacks capture locals by reference: each row of the table sets the answer of the
    // first, and the second counts its calls.
    partages->InitialisationTelechargementPossible = [&] { return initialisable; };
    partages->InitialiserTelechargement = [&] { ++initialisations; };

    const QString dossier = temporaire.path();
    // One edit holds a file inside the temporary folder, one a folder that does not exist and one
    // the folder itself, so a single expected address serves every row that opens something.
    controle<QLineEdit>("Upload_OptionsFichier")->setText(dossier + QStringLiteral("/podcast.xml"));
    controle<QLineEdit>("Options_Option4Repertoire")->setText(dossier + QStringLiteral("/absent"));
    controle<QLineEdit>("Telechargements_Repertoire")->setText(dossier);
    // The first two rows allow the initialisation and still expect its action disabled: it also
    // depends on the edit the menu was opened from. The third row does the reverse, with the right
    // kind of edit but no permission. Telechargements_Nom holds no folder, so its row must open
    // the one in Telechargements_Repertoire.
    const struct
    {
        const char *edition;
        bool initialisable;
        bool ouvrirActif;
        bool initialiserActif;
        bool ouvre; // the folder opened is always the temporary one
    } cas[] = {
        {"Upload_OptionsFichier", true, true, false, true},       // the folder of its file
        {"Options_Option4Repertoire", true, false, false, false}, // a missing folder
        {"Telechargements_Nom", false, true, false, true},        // the download folder
        {"Telechargements_Repertoire", true, true, true, true},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.edition);
        initialisable = c.initialisable;
        ouverts.clear();
        // Prepares the menu for this edit without showing it, so the states of the actions can be
        // read straight after.
        partages->PopupMenu3Popup(controle<QLineEdit>(c.edition));
        EXPECT_EQ(ouvrir->isEnabled(), c.ouvrirActif);
        EXPECT_EQ(initialiser->isEnabled(), c.initialiserActif);
        // Triggered even when disabled: the row with the missing folder then expects an empty
        // list.
        ouvrir->trigger();
        EXPECT_EQ(ouverts, c.ouvre ? QList<QUrl>{QUrl::fromLocalFile(dossier)} : QList<QUrl>{});
    }
    // Relies on the last row having left this action enabled; a row added after it with the action
    // disabled would break the count below.
    initialiser->trigger();
    EXPECT_EQ(initialisations, 1);
    // With this policy a right click emits a signal instead of showing the edit's standard menu.
    EXPECT_EQ(controle<QLineEdit>("Options_Option4Repertoire")->contextMenuPolicy(), Qt::CustomContextMenu);
}

TEST_F(GestionnairesPartages, CtrlWithAnyOtherModifierAndASelectsTheWholeEdit)
{
    auto *edition = controle<QLineEdit>("Telechargements_Nom");
    const struct
    {
        Qt::KeyboardModifiers modificateurs;
        bool tout;
    } cas[] = {
        {Qt::ControlModifier, true},
        {Qt::ControlModifier | Qt::ShiftModifier, true},
        {Qt::ControlModifier | Qt::AltModifier, true},
        {Qt::AltModifier, false},
        {Qt::NoModifier, false},
    };
    for (const auto &c : cas) {
        // Set again on each pass, because a plain A is typed into the edit and would alter the
        // text for the next row.
        edition->setText(QStringLiteral("emission"));
        // Starts without a selection, so whatever is selected afterwards comes from the key.
        edition->setCursorPosition(0);
        QTest::keyClick(edition, Qt::Key_A, c.modificateurs);
        EXPECT_EQ(edition->selectedText(), c.tout ? QStringLiteral("emission") : QString()) << int(c.modificateurs);
    }
    // Only an edit: a list box keeps its own keys.
    QListWidget liste;
    // Passed straight to the handler, whose false result means that the key was not taken.
    const QKeyEvent ctrlA(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(TGestionnairesPartages::Telechargements_SourceKeyDown(&liste, ctrlA));
}

// The day lists draw each line centred, "&" as it is.
TEST_F(GestionnairesPartages, TheDayListDrawsItsTextCentred)
{
    auto *jours = controle<QListWidget>("PubCampagnesDiffusions_Jours");
    ASSERT_NE(dynamic_cast<TDessinCentre *>(jours->itemDelegate()), nullptr);
    // The empty second line goes through the same drawing as the first, without text.
    jours->addItems({QStringLiteral("M&M"), QString()});
    jours->setFixedSize(200, 60);
    page.resize(240, 400);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // As large as the viewport, so item rectangles can be used directly as pixel coordinates.
    QImage image(jours->viewport()->size(), QImage::Format_RGB32);
    jours->viewport()->render(&image);

    const QRect ligne = jours->visualItemRect(jours->item(0));
    // The background is sampled one pixel from the left edge at mid-height, where a centred short
    // text leaves the row empty.
    const QColor fond = image.pixelColor(ligne.left() + 1, ligne.center().y());
    // The bounds start crossed over, so a row without any drawn pixel leaves gauche greater than
    // droite and fails the assertion after the loop.
    int gauche = ligne.right();
    int droite = ligne.left();
    for (int y = ligne.top(); y <= ligne.bottom(); ++y)
        for (int x = ligne.left(); x <= ligne.right(); ++x)
            if (image.pixelColor(x, y) != fond) {
                gauche = std::min(gauche, x);
                droite = std::max(droite, x);
            }
    ASSERT_LE(gauche, droite) << "the text is drawn";
    // In a row spanning 0 to 199, ink from 84 to 115 has its middle at 99.5. The three pixels of
    // tolerance allow for glyphs that do not fill their advance width.
    EXPECT_NEAR((gauche + droite) / 2.0, ligne.center().x(), 3);
    // Three characters wide: the "&" is drawn, not taken as a mnemonic.
    EXPECT_NEAR(droite - gauche + 1, jours->fontMetrics().horizontalAdvance(QStringLiteral("M&M")), 3);
}

TEST(PropagerActivation, EveryChildTakesTheContainersState)
{
    QWidget conteneur;
    auto *groupe = new QGroupBox(&conteneur);
    auto *edition = new QLineEdit(groupe);
    auto *bouton = new QPushButton(&conteneur);
    // Switched off by itself under an enabled container, so only the propagation can switch it on
    // again.
    bouton->setEnabled(false);
    PropagerActivation(&conteneur);
    EXPECT_TRUE(bouton->isEnabled());
    conteneur.setEnabled(false);
    PropagerActivation(&conteneur);
    // Qt gives back their state to children that were disabled merely through their parent. Those
    // still disabled after this line were therefore disabled explicitly, the edit nested in the
    // group box included.
    conteneur.setEnabled(true);
    for (QWidget *w : {static_cast<QWidget *>(groupe), static_cast<QWidget *>(edition), static_cast<QWidget *>(bouton)})
        EXPECT_FALSE(w->isEnabled()) << "each one was switched off itself";
}

TEST(LargeurBarreVerticale, IsTheBarsWidthOnlyWhileItShows)
{
    QListWidget liste;
    liste.resize(150, 80);
    liste.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&liste));
    // An empty list needs no bar, so no width is reserved.
    EXPECT_EQ(LargeurBarreVerticale(&liste), 0);
    for (int i = 0; i < 50; ++i)
        liste.addItem(QString::number(i));
    // The view lays out its new items from the event loop; until then the bar may not be shown
    // yet.
    QApplication::processEvents();
    ASSERT_TRUE(liste.verticalScrollBar()->isVisible());
    EXPECT_EQ(LargeurBarreVerticale(&liste), liste.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &liste));
    // A control that is not a scrolling view has no bar and gives 0.
    QLineEdit edition;
    EXPECT_EQ(LargeurBarreVerticale(&edition), 0);
}

} // namespace
