// The page "URL d'envoi" bound to the send queue: the address colouring and
// its test button, what the fields write back, the script button and the
// send journal with its clear button.
#include "foundation/ui/shared_handlers.h"
#include "titling/send_queue.h"
#include "titling/send_settings.h"
#include "titling/ui/send_page.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

using namespace ondi;

namespace {

// Each test drives a shown page as a user would, with key and mouse events, then reads the result
// in the send queue `file`, in the widgets or in the page's signals. The queue runs over empty
// lists, so values seen at the start are defaults. Members are destroyed in reverse order, so
// `page` goes before the queue it was built on.
class PageEnvoi : public ::testing::Test
{
protected:
    TLectureSources sources;
    TEmissions emissions;
    TListesTitrage listes;
    TCycleTitrage cycle{sources, emissions, listes};
    TFileEnvoi file{cycle};
    std::unique_ptr<TPageEnvoi> page;
    QList<QUrl> ouvertes;

    void SetUp() override { ouvrir(); }

    // Mouse and key events need a window that is really on screen, hence the wait for exposure
    // before any test body runs.
    void ouvrir()
    {
        page = std::make_unique<TPageEnvoi>(file);
        // The test button is the window's shared URL test.
        auto *partages = new TGestionnairesPartages(page.get());
        // The handler object is a child of the page and dies with it. Its opening step is replaced
        // by one that keeps the URL, so a click leaves something to compare.
        partages->Ouvrir = [this](const QUrl &url) { ouvertes.append(url); };
        page->resize(700, 400);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }

    // The search goes through the whole widget tree and both the object name and the type must
    // match: a right name on a widget of another class gives null. The name is printed because the
    // caller uses the pointer at once.
    template<typename T> T *w(const char *nom) const
    {
        auto *trouve = page->findChild<T *>(QLatin1String(nom));
        EXPECT_NE(trouve, nullptr) << nom;
        return trouve;
    }

    void cliquer(QWidget *cible) { QTest::mouseClick(cible, Qt::LeftButton, {}, cible->rect().center()); }
    QColor couleurURL() const { return w<QLineEdit>("URLEnvoi")->palette().color(QPalette::Text); }
    // Selecting everything first makes the typed text replace the old one. An empty text has no
    // key to send, so Delete removes the selection instead. Real keystrokes also raise the line
    // edit's user-edit signal, which setText() does not.
    void taper(const QString &texte)
    {
        auto *champ = w<QLineEdit>("URLEnvoi");
        champ->selectAll();
        if (texte.isEmpty())
            QTest::keyClick(champ, Qt::Key_Delete);
        else
            QTest::keyClicks(champ, texte);
    }
};

} // namespace

TEST_F(PageEnvoi, AddressIsBlueOnlyForHttpOrHttpsAndTheTestNeedsAText)
{
    EXPECT_EQ(page->objectName(), QString("PageEnvoi"));
    EXPECT_EQ(w<QSpinBox>("Decalage")->value(), 20);
    EXPECT_FALSE(w<QPushButton>("URLEnvoiTest")->isEnabled());

    // Validity changes only the colour: the test button is enabled for all four texts, and the
    // queue receives even the red ones exactly as typed.
    const struct
    {
        QString texte;
        bool valide;
    } cas[] = {
        {"http://radio.example/phpenvoi.php", true},
        {"https://radio.example/phpenvoi.php", true},
        {"ftp://radio.example/phpenvoi.php", false},
        {"radio.example", false},
    };
    for (const auto &c : cas) {
        taper(c.texte);
        EXPECT_EQ(couleurURL(), c.valide ? QColor(Qt::blue) : QColor(Qt::red)) << c.texte.toStdString();
        EXPECT_TRUE(w<QPushButton>("URLEnvoiTest")->isEnabled()) << c.texte.toStdString();
        EXPECT_EQ(file.URLEnvoi, c.texte);
    }
    // Emptying the field is the one case that disables the button; the colour is red, as for any
    // other text that is no http or https address.
    taper({});
    EXPECT_FALSE(w<QPushButton>("URLEnvoiTest")->isEnabled());
    EXPECT_EQ(couleurURL(), QColor(Qt::red));
    EXPECT_TRUE(file.URLEnvoi.isEmpty());
}

TEST_F(PageEnvoi, TestButtonOpensTheAddressAddingTheSchemeWhenMissing)
{
    taper("  radio.example/phpenvoi.php ");
    cliquer(w<QPushButton>("URLEnvoiTest"));
    taper("https://radio.example/a.php");
    cliquer(w<QPushButton>("URLEnvoiTest"));
    ASSERT_EQ(ouvertes.size(), 2);
    EXPECT_EQ(ouvertes[0], QUrl("http://radio.example/phpenvoi.php"));
    EXPECT_EQ(ouvertes[1], QUrl("https://radio.example/a.php"));
}

TEST_F(PageEnvoi, EditsWriteIntoTheQueueAndAReloadShowsItsSettings)
{
    QSignalSpy modifiee(page.get(), &TPageEnvoi::urlEnvoiModifiee);
    taper("http://radio.example/e.php");
    EXPECT_EQ(file.URLEnvoi, QString("http://radio.example/e.php"));
    // At least one, not exactly one: the text is typed key by key, so the signal may come several
    // times.
    EXPECT_GE(modifiee.count(), 1);
    EXPECT_TRUE(URLEnvoiValide(file.URLEnvoi));

    auto *decalage = w<QSpinBox>("Decalage");
    decalage->setValue(0);
    EXPECT_EQ(file.Decalage, 0);
    // The upper limit is 60, so 99 reaches the queue as 60, while 0 above is accepted as it
    // stands.
    decalage->setValue(99);
    EXPECT_EQ(file.Decalage, 60);

    // Settings loaded from the database: a delay out of range is brought back.
    file.URLEnvoi = QStringLiteral("bad address");
    // Written straight into the queue, past the spin box and its limit, as loaded settings would
    // be.
    file.Decalage = 75;
    // Cleared so that the count checked at the end belongs to the reload alone.
    modifiee.clear();
    page->Recharger();
    EXPECT_EQ(w<QLineEdit>("URLEnvoi")->text(), QString("bad address"));
    EXPECT_EQ(couleurURL(), QColor(Qt::red));
    EXPECT_EQ(decalage->value(), 60);
    // The corrected delay is written back to the queue, not just shown: 75 becomes 60 in both
    // places. The bad address, in contrast, is kept and only coloured red.
    EXPECT_EQ(file.Decalage, 60);
    EXPECT_EQ(file.URLEnvoi, QString("bad address"));
    // "Forcer màj" follows the loaded address too.
    EXPECT_EQ(modifiee.count(), 1);
}

TEST_F(PageEnvoi, ScriptButtonAsksForTheSendScriptWithTheAddress)
{
    QSignalSpy demandes(page.get(), &TPageEnvoi::afficherScript);
    taper(" http://radio.example/phpenvoi.php ");
    cliquer(w<QPushButton>("EnvoiURLPHP"));
    ASSERT_EQ(demandes.count(), 1);
    // The signal has a single argument, a whole TDemandeScript, which the spy keeps inside a
    // QVariant.
    const QList<QVariant> arguments = demandes.takeFirst();
    ASSERT_EQ(arguments.size(), 1);
    const TDemandeScript args = arguments.at(0).value<TDemandeScript>();
    EXPECT_EQ(args.Ressource, QString("PHPEnvoi"));
    EXPECT_TRUE(args.Recherche.isEmpty());
    EXPECT_TRUE(args.Remplacement.isEmpty());
    EXPECT_EQ(args.NomPropose, QString("phpenvoi.php"));
    // The address was typed with a space at each end; the request carries it trimmed.
    EXPECT_EQ(args.Url, QString("http://radio.example/phpenvoi.php"));
    EXPECT_TRUE(args.Texte.isEmpty());
    EXPECT_TRUE(args.Extension.isEmpty());
}

TEST_F(PageEnvoi, JournalGrowsAtTheBottomAndClearTurnsItselfOff)
{
    auto *journal = w<QPlainTextEdit>("EnvoiURLJournal");
    auto *vider = w<QPushButton>("EnvoiURLJournalVider");
    EXPECT_TRUE(journal->isReadOnly());
    EXPECT_FALSE(vider->isEnabled());

    page->AjouterLigneJournal(QStringLiteral("01/02/2024 - 10:00:00 - ABC123 - Envoi du titrage : OK (A)"));
    // The angle brackets must come back unchanged: lines are added as plain text, since a line
    // read as HTML would lose its tags in toPlainText().
    page->AjouterLigneJournal(QStringLiteral("01/02/2024 - 10:00:20 - DEF456 - Envoi du titrage : Erreur (<b>B</b>)"));
    EXPECT_EQ(journal->toPlainText(),
              QString("01/02/2024 - 10:00:00 - ABC123 - Envoi du titrage : OK (A)\n"
                      "01/02/2024 - 10:00:20 - DEF456 - Envoi du titrage : Erreur (<b>B</b>)"));
    EXPECT_TRUE(vider->isEnabled());

    cliquer(vider);
    EXPECT_TRUE(journal->toPlainText().isEmpty());
    EXPECT_FALSE(vider->isEnabled());

    // The queue's journal lines feed the page.
    QObject::connect(&file, &TFileEnvoi::AjouterLigneJournal, page.get(), &TPageEnvoi::AjouterLigneJournal);
    // The connection is made here and not by the page. If the page also connected itself, this
    // single line would appear twice.
    emit file.AjouterLigneJournal(QStringLiteral("x"));
    EXPECT_EQ(journal->toPlainText(), QString("x"));
    EXPECT_TRUE(vider->isEnabled());
}

TEST_F(PageEnvoi, EveryInputIsNamedForScreenReaders)
{
    for (const char *nom : {"URLEnvoi", "Decalage", "EnvoiURLJournal"}) {
        auto *champ = w<QWidget>(nom);
        EXPECT_FALSE(champ->accessibleName().isEmpty()) << nom;
        bool avecLegende = false;
        // An accessible name alone is not enough: a visible label must also have the field as its
        // buddy.
        for (QLabel *label : page->findChildren<QLabel *>())
            avecLegende = avecLegende || label->buddy() == champ;
        EXPECT_TRUE(avecLegende) << nom;
    }
    for (const char *nom : {"URLEnvoiTest", "EnvoiURLPHP", "EnvoiURLJournalVider"})
        EXPECT_FALSE(w<QPushButton>(nom)->accessibleName().isEmpty()) << nom;
}

TEST(PageEnvoiCles, SendKeysAreTheAddressAndTheDelay)
{
    TLectureSources sources;
    TEmissions emissions;
    TListesTitrage listes;
    TCycleTitrage cycle{sources, emissions, listes};
    TFileEnvoi file{cycle};
    const TClesConfiguration cles = ClesConfigurationEnvoi(file);
    // Checked first because the two lines below index the list. The order matters too: address,
    // then delay.
    ASSERT_EQ(cles.size(), 2u);
    EXPECT_EQ(cles[0].cle, QString("URL Envoi"));
    EXPECT_EQ(cles[1].cle, QString("URL Décalage"));
    for (const TCleConfiguration &c : cles)
        EXPECT_TRUE(c.lire && c.ecrire) << c.cle.toStdString();
}
