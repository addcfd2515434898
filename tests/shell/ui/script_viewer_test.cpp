// The script viewer: what it proposes to save, what it shows, what it writes,
// and the splash window's progress.
#include "foundation/checksums.h"
#include "foundation/texts.h"
#include "foundation/translation_registry.h"
#include "shell/script_viewer.h"
#include "shell/ui/script_window.h"
#include "shell/ui/splash_window.h"
#include "support/dialog_capture.h"
#include "support/environment.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

using namespace ondi;

namespace {

// Checks the script viewer from the pure functions up to the window. The functions that build the
// filter, the proposed name, the decoded text and the saved bytes are tested first with tables of
// cases, then the viewer that shows and saves a script. In the fixture, AfficherScript fills the
// viewer, a save asks the captured chooser, which answers with `reponse`, and the outcome is read
// from the file or from the captured boxes. A test must therefore set `reponse` before it saves.
// The viewer remembers where it last saved, so the order of calls within a test matters.
class VisionneuseScript : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RetablirTextesFrancais();
        ASSERT_TRUE(m_dossier.isValid());
        // The lambda reads `reponse` when the chooser is asked, not now, so a test can change the
        // answer between two saves.
        dialogues.CheminChoisi = [this](const TChoixFichier &) { return reponse; };
    }

    // The save choosers asked, and the boxes shown as "title|text".
    const QList<test::DialoguesCaptures::Choix> &demandes() const { return dialogues.choix; }
    // Every captured box is listed, whatever its icon, so an empty list proves that no box was
    // shown at all.
    QStringList erreurs() const
    {
        QStringList textes;
        for (const auto &b : dialogues.boites)
            textes << b.boite.titre + u'|' + b.boite.texte;
        return textes;
    }

    // Shows a built-in script under the fixed proposed name phptest.php, with no address, given
    // text or extension, which leaves the resource as the only source of the text.
    void afficherRessource(const QString &nom, const QString &recherche = QString(),
                           const QString &remplacement = QString())
    {
        fiche.AfficherScript(nom, recherche, remplacement, QStringLiteral("phptest.php"), QString(), QString(),
                             QString());
    }

    QString chemin(const QString &nom) const { return m_dossier.filePath(nom); }

    TFicheCode fiche;
    QString reponse;
    test::DialoguesCaptures dialogues;

private:
    QTemporaryDir m_dossier;
};

} // namespace

// Each filter is checked twice: as "label|pattern" pairs, then converted for Qt. The conversion
// lists the pattern in both cases, so "*.PLS" gives "*.PLS *.pls", and turns "*.*" into "*", which
// also matches names without a dot.
TEST(FiltreScript, ExtensionReplacesPhpInLabelAndPattern)
{
    RetablirTextesFrancais();
    struct Cas
    {
        QString extension, filtre, filtreQt;
    };
    const std::vector<Cas> cas = {
        {"", "Fichiers PHP|*.php|Tous les fichiers (*.*)|*.*",
         "Fichiers PHP (*.php *.PHP);;Tous les fichiers (*.*) (*)"},
        {"PLS", "Fichiers PLS|*.PLS|Tous les fichiers (*.*)|*.*",
         "Fichiers PLS (*.PLS *.pls);;Tous les fichiers (*.*) (*)"},
        {"M3U", "Fichiers M3U|*.M3U|Tous les fichiers (*.*)|*.*",
         "Fichiers M3U (*.M3U *.m3u);;Tous les fichiers (*.*) (*)"},
    };
    for (const Cas &c : cas) {
        const QString filtre = FiltreEnregistrementScript(c.extension);
        EXPECT_EQ(filtre, c.filtre) << c.extension.toStdString();
        EXPECT_EQ(FiltreVersQt(filtre), c.filtreQt) << c.extension.toStdString();
    }
}

TEST(NomFichierScript, KeepsTheFolderOfThePreviousSave)
{
    struct Cas
    {
        QString precedent, nomPropose, url, attendu;
    };
    const std::vector<Cas> cas = {
        {"/tmp/x/old.php", "phpanalyse.php", "http://h/dir/analyse.php", "/tmp/x/analyse.php"},
        {"/tmp/x/old.php", "", "http://h/dir/analyse.php?id=3#fin", "/tmp/x/analyse.php"},
        {"/tmp/x/old.php", "phpanalyse.php", "http://h/", "/tmp/x/old.php"},
        {"/tmp/x/old.php", "phpanalyse.php", "http://h", "/tmp/x/old.php"},
        {"/tmp/x/old.php", "", "http://h/dir/?a=b/c.php", "/tmp/x/old.php"},
        {"/tmp/x/old.php", "phpenvoi.php", "", "/tmp/x/phpenvoi.php"},
        {"/tmp/x/old.php", "", "", "/tmp/x/old.php"},
        {"", "phpenvoi.php", "", "phpenvoi.php"},
        {"", "", "www.radio.example/php/envoi.php", "envoi.php"},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(NomFichierPropose(c.precedent, c.nomPropose, c.url), c.attendu)
            << c.precedent.toStdString() << " + " << c.nomPropose.toStdString() << " + " << c.url.toStdString();
}

// Bytes that are not valid UTF-8 are read as Windows-1252, where 0x80 is "€". The replacement is a
// single pass: "x***y" with "***" replaced by "***z" gives "x***zy", and the stars just inserted
// are not searched again.
TEST(TexteScript, DecodesAndReplaces)
{
    struct Cas
    {
        const char *nom;
        QByteArray octets;
        QString recherche, remplacement, attendu;
        // The default lets the shorter cases leave the further settings out. The pairs run after
        // the main replacement, and one whose text is not found, such as "$absent = '';", changes
        // nothing.
        TRemplacementsScript autres{};
    };
    const std::vector<Cas> cas = {
        {"UTF-8", "\xc3\xa9t\xc3\xa9", "", "", "été"},
        {"not UTF-8: Windows-1252 byte for byte", "\xe9t\xe9 \x80", "", "", "été €"},
        {"every occurrence, case counts", "a*b*A", "*", "s3cret", "as3cretbs3cretA"},
        {"replacement not searched again", "x***y", "***", "***z", "x***zy"},
        {"empty search leaves the text", "a*b", "", "z", "a*b"},
        {"further settings after the first, in order",
         "$k = '***';\n$z = '';",
         "***",
         "d1g",
         "$k = 'd1g';\n$z = 'Europe/Paris';",
         {{"$z = '';", "$z = 'Europe/Paris';"}, {"$absent = '';", "x"}}},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(TexteScript(c.octets, c.recherche, c.remplacement, c.autres), c.attendu) << c.nom;
}

// A lone LF, a lone CR and a CR LF pair each become one CR LF, so text that already has Windows
// line ends does not get its CR doubled.
TEST(OctetsScript, Utf8WithoutMarkAndCrLf)
{
    struct Cas
    {
        QString texte;
        QByteArray octets;
    };
    const std::vector<Cas> cas = {
        {"a\nb", "a\r\nb"}, {"a\r\nb\r\n", "a\r\nb\r\n"}, {"a\rb", "a\r\nb"}, {"été", "\xc3\xa9t\xc3\xa9"}, {"", ""},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(OctetsScriptEnregistre(c.texte), c.octets) << c.texte.toStdString();
}

// An unknown name and a null name both give an empty optional, not an empty script.
TEST(RessourceScript, FoundWithoutRegardToCase)
{
    for (const char *nom : {"TestMessages", "testmessages", "TESTMESSAGES"})
        EXPECT_TRUE(LireRessourceScript(QString::fromLatin1(nom)).has_value()) << nom;
    EXPECT_FALSE(LireRessourceScript(QStringLiteral("TestInconnu")).has_value());
    EXPECT_FALSE(LireRessourceScript(QString()).has_value());
}

TEST_F(VisionneuseScript, MessagesScriptCarriesThePassword)
{
    afficherRessource(QStringLiteral("testmessages"), QStringLiteral("*"), QStringLiteral("s3cret"));
    EXPECT_TRUE(fiche.isVisible());
    EXPECT_EQ(fiche.size(), QSize(750, 600));
    EXPECT_TRUE(fiche.texte().contains(QStringLiteral("$motdepasse = 's3cret';")));
    // The star searched for is the script's only one, so none may remain once the password is in.
    EXPECT_FALSE(fiche.texte().contains(u'*'));
    EXPECT_TRUE(fiche.texte().contains(QStringLiteral("été")));
}

TEST_F(VisionneuseScript, AdvertisingScriptCarriesTheKeyDigest)
{
    const QString empreinte = CalculerMD5(QStringLiteral("abc")).toLower();
    // Checked before the viewer is used, so that a wrong digest is not taken for a fault of the
    // replacement.
    ASSERT_EQ(empreinte, QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    afficherRessource(QStringLiteral("TestPublicites"), QStringLiteral("***"), empreinte);
    EXPECT_EQ(fiche.texte(), QStringLiteral("<?php\n$cle = '%1';\necho md5($cle);\n").arg(empreinte));
}

TEST_F(VisionneuseScript, ScriptThatIsNotUtf8IsShownAsWindows1252)
{
    afficherRessource(QStringLiteral("TestAnsi"));
    EXPECT_EQ(fiche.texte(), QStringLiteral("été\ndéjà €\n"));
}

TEST_F(VisionneuseScript, MissingResourceShowsAnEmptyMemo)
{
    // Puts text in the memo first; otherwise the empty memo below could simply be one that was
    // never filled.
    fiche.AfficherScript(QString(), QString(), QString(), QString(), QString(), QStringLiteral("avant"), QString());
    afficherRessource(QStringLiteral("TestInconnu"));
    EXPECT_TRUE(fiche.isVisible());
    EXPECT_EQ(fiche.texte(), QString());
}

TEST_F(VisionneuseScript, GivenTextIsShownAsItIsWithItsExtension)
{
    // The "*" in "*.mp3" is the trap: the call below asks for "*" to become "x", and given text
    // must come through without that replacement.
    const QString playlist = QStringLiteral("[playlist]\r\nFile1=http://radio.example/*.mp3\r\nNumberOfEntries=1");
    fiche.AfficherScript(QString(), QStringLiteral("*"), QStringLiteral("x"), QStringLiteral("playlist.pls"), QString(),
                         playlist, QStringLiteral("PLS"));
    // Only the line ends differ, because the text edit gives its lines back separated by LF.
    EXPECT_EQ(fiche.texte(), QString(playlist).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_EQ(fiche.filtre(), QStringLiteral("Fichiers PLS (*.PLS *.pls);;Tous les fichiers (*.*) (*)"));
    EXPECT_EQ(fiche.nomFichier(), QStringLiteral("playlist.pls"));
}

TEST_F(VisionneuseScript, TakesTheMainWindowCaptionAndTheLanguageCaptions)
{
    QWidget principale;
    principale.setWindowTitle(QStringLiteral("Ondivelkaster 1.0.0.1"));
    // Set before the script is shown, since the caption is compared right after.
    fiche.fenetrePrincipale = &principale;
    afficherRessource(QStringLiteral("TestMessages"));
    EXPECT_EQ(fiche.windowTitle(), principale.windowTitle());
    EXPECT_EQ(fiche.findChild<QAction *>(QStringLiteral("Enregistrer"))->text(), QStringLiteral("Enregistrer"));
    EXPECT_EQ(fiche.findChild<QAction *>(QStringLiteral("Quitter"))->text(), QStringLiteral("&Quitter"));

    // A language applied reaches the open viewer.
    DefinirTexte(145, QStringLiteral("Save"));
    // DefinirTexte changes the stored text; this refresh is what carries it to the viewer already
    // on screen.
    RegistreTraduction().Actualiser();
    EXPECT_EQ(fiche.findChild<QAction *>(QStringLiteral("Enregistrer"))->text(), QStringLiteral("Save"));
    // The texts are shared by the whole process, so the French ones are put back for the tests
    // that follow.
    RetablirTextesFrancais();
}

TEST_F(VisionneuseScript, SavesUtf8WithCrLfAndKeepsTheFolderForTheNextScript)
{
    afficherRessource(QStringLiteral("TestMessages"), QStringLiteral("*"), QStringLiteral("mot de passe é"));
    reponse = chemin(QStringLiteral("messages.php"));
    fiche.findChild<QAction *>(QStringLiteral("Enregistrer"))->trigger();

    ASSERT_EQ(demandes().size(), 1);
    // A reference into the capture's list: it must not be used after the second save, which adds
    // an entry and may move the others.
    const TChoixFichier &demande = demandes()[0].choix;
    EXPECT_EQ(demande.mode, TChoixFichier::Mode::Enregistrer);
    EXPECT_EQ(demande.titre, QStringLiteral("Sélection du fichier à enregistrer"));
    // Nothing has been saved yet, so the name is proposed without a folder.
    EXPECT_EQ(demande.dossier + demande.fichier, QStringLiteral("phptest.php"));
    EXPECT_EQ(demande.filtres.join(QStringLiteral(";;")),
              QStringLiteral("Fichiers PHP (*.php *.PHP);;Tous les fichiers (*.*) (*)"));
    EXPECT_EQ(demande.suffixe, QStringLiteral("php"));
    EXPECT_TRUE(erreurs().isEmpty()) << erreurs().join(u'\n').toStdString();

    const QByteArray octets = test::LireFichier(reponse);
    // A byte order mark would come before "<?php" and be sent as output ahead of the script's
    // header() call.
    EXPECT_FALSE(octets.startsWith("\xef\xbb\xbf"));
    EXPECT_EQ(octets,
              QByteArray("<?php\r\n"
                         "// Messages test script: the placeholder below is the only star in it.\r\n"
                         "$motdepasse = 'mot de passe \xc3\xa9';\r\n"
                         "header('Content-Type: text/plain; charset=UTF-8');\r\n"
                         "echo '\xc3\xa9t\xc3\xa9';\r\n"));

    // An existing file is replaced.
    afficherRessource(QStringLiteral("TestAnsi"));
    // The first save went to messages.php, yet only its folder is kept: the name is again the
    // proposed one.
    EXPECT_EQ(fiche.nomFichier(), chemin(QStringLiteral("phptest.php")));
    fiche.EnregistrerClick();
    ASSERT_EQ(demandes().size(), 2);
    EXPECT_EQ(demandes()[1].choix.dossier, QFileInfo(reponse).absolutePath() + u'/')
        << "the chooser opens where the last save went";
    EXPECT_EQ(demandes()[1].choix.fichier, QStringLiteral("phptest.php"));
    // `reponse` still names messages.php, so the second script overwrites the first. Its
    // Windows-1252 source is written out as UTF-8.
    EXPECT_EQ(test::LireFichier(reponse), QByteArray("\xc3\xa9t\xc3\xa9\r\nd\xc3\xa9j\xc3\xa0 \xe2\x82\xac\r\n"));

    fiche.AfficherScript(QStringLiteral("TestAnsi"), QString(), QString(), QStringLiteral("ignore.php"),
                         QStringLiteral("https://radio.example/scripts/analyse.php"), QString(), QString());
    // The address supplies the name, so "ignore.php" is dropped while the folder of the last save
    // stays.
    EXPECT_EQ(fiche.nomFichier(), chemin(QStringLiteral("analyse.php")));
}

TEST_F(VisionneuseScript, CancelledSaveWritesNothing)
{
    afficherRessource(QStringLiteral("TestMessages"));
    // An empty path is how the chooser reports a cancel. It must be asked once, show no box and
    // leave the proposed name as it was.
    reponse.clear();
    fiche.EnregistrerClick();
    EXPECT_EQ(demandes().size(), 1);
    EXPECT_TRUE(erreurs().isEmpty());
    EXPECT_EQ(fiche.nomFichier(), QStringLiteral("phptest.php"));
}

TEST_F(VisionneuseScript, FailedSaveIsReported)
{
    afficherRessource(QStringLiteral("TestMessages"));
    // The "absent" folder is never created, so the file cannot be opened for writing.
    reponse = chemin(QStringLiteral("absent/messages.php"));
    fiche.EnregistrerClick();
    ASSERT_EQ(erreurs().size(), 1);
    EXPECT_TRUE(erreurs()[0].startsWith(QStringLiteral("Erreur|") + reponse + QStringLiteral("\n\n")))
        << erreurs()[0].toStdString();
    EXPECT_EQ(dialogues.boites[0].boite.icone, QMessageBox::Critical);
    EXPECT_FALSE(QFile::exists(reponse));
    // The failed save leaves the script on screen, so the operator can try another folder.
    EXPECT_TRUE(fiche.texte().startsWith(QStringLiteral("<?php")));
}

TEST_F(VisionneuseScript, QuitHidesAndCtrlASelectsAll)
{
    afficherRessource(QStringLiteral("TestAnsi"));
    auto *memo = fiche.findChild<QPlainTextEdit *>(QStringLiteral("Memo"));
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->isReadOnly());
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
    // Qt separates paragraphs in selectedText() with U+2029 instead of LF; the last one shows that
    // the selection reaches the final line end.
    EXPECT_EQ(memo->textCursor().selectedText(), QStringLiteral("été\u2029déjà €\u2029"));

    fiche.findChild<QAction *>(QStringLiteral("Quitter"))->trigger();
    EXPECT_FALSE(fiche.isVisible());
    // Quitting only hid the window, so the same viewer can be shown again.
    afficherRessource(QStringLiteral("TestAnsi"));
    EXPECT_TRUE(fiche.isVisible());
}

TEST(Splash, PictureSizedAndProgressNeverPastItsEnd)
{
    TFicheSplash splash;
    EXPECT_EQ(splash.size(), QSize(189, 180));
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    // The outline leaves out the picture's pure green corners only.
    EXPECT_FALSE(splash.mask().contains(QPoint(0, 0)));
    // The middle of the picture: 189 / 2 gives 94 and 180 / 2 gives 90.
    EXPECT_TRUE(splash.mask().contains(QPoint(94, 90)));
    auto *barre = splash.findChild<QProgressBar *>(QStringLiteral("Progression"));
    ASSERT_NE(barre, nullptr);
    EXPECT_EQ(barre->minimum(), 0);
    EXPECT_EQ(barre->maximum(), 9);

    // Indexed by the number of steps taken. Each step adds 2 up to the bar's maximum: the fifth
    // would go from 8 to 10 and stops at 9, and the sixth stays there.
    const std::vector<int> positions = {0, 2, 4, 6, 8, 9, 9};
    EXPECT_EQ(splash.position(), positions[0]);
    for (std::size_t i = 1; i < positions.size(); ++i) {
        splash.Avancer();
        EXPECT_EQ(splash.position(), positions[i]) << "after " << i << " steps";
        EXPECT_EQ(barre->value(), positions[i]);
    }
}
