// The page "Tâche cron" on the main clock, against a peer counting the GETs:
// an address being typed is called once, when its edit ends, or at once by
// Enter; a change of the period calls at the next tick; the buttons follow
// the address and the call; the journal and the countdown are shown, in the
// language in force.
#include "foundation/ui/shared_handlers.h"
#include "foundation/workers.h"
#include "support/language_support.h"
#include "media/cron_task.h"
#include "media/ui/cron_page.h"
#include "shell/main_clock.h"
#include "support/environment.h"
#include "support/fake_http_peer.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace ondi;
using namespace ondi::test;

namespace {

class PageCron : public ::testing::Test
{
protected:
    PairHttpFactice pair;
    TTacheCron cron;
    THorlogePrincipale horloge;
    std::unique_ptr<TPageCron> page;
    qint64 maintenant = 1'000'000;
    QList<QUrl> ouvertes;

    void SetUp() override
    {
        pair.Definir("/cron.php", ReponseScriptee::Statut(200, "ok"));
        cron.Reglages.Actif = true;
        cron.Reglages.URL = pair.url(QStringLiteral("/cron.php"));
        cron.Reglages.Secondes = 120;
        // Wired as the program wires them.
        horloge.CronActif = [this] { return cron.Reglages.Actif; };
        horloge.PeriodeCron = [this] { return cron.Reglages.Secondes; };
        horloge.UrlCron = [this] { return cron.Reglages.URL; };
        horloge.LancerAppelCron = [this] { cron.LancerAppelCron(); };
        page = std::make_unique<TPageCron>(cron);
        page->DefinirCompteurCron = [this](int compteur) { horloge.DefinirCompteurCron(compteur); };
        // The test button is the window's shared URL test.
        auto *partages = new TGestionnairesPartages(page.get());
        partages->Ouvrir = [this](const QUrl &url) { ouvertes << url; };
        QObject::connect(&horloge, &THorlogePrincipale::AfficherLabelAppel, page.get(), &TPageCron::AfficherLabelAppel);
    }
    void TearDown() override
    {
        page.reset();
        ArreterThread(cron.ThreadCrontab);
    }

    template<class W> W *controle(const char *nom)
    {
        W *w = page->findChild<W *>(QString::fromLatin1(nom));
        EXPECT_NE(w, nullptr) << nom;
        return w;
    }
    QLineEdit *url() { return controle<QLineEdit>("Cron_URL"); }

    // Ticks, and waits for every call they started to be journaled.
    void tics(int nombre)
    {
        for (int i = 0; i < nombre; ++i) {
            horloge.HorlogeTimer(++maintenant);
            attendreFinAppel();
        }
    }
    void attendreFinAppel()
    {
        // The worker clears its busy flag before it hands its reply to this
        // thread: wait for the worker itself to end, reply shown.
        ASSERT_TRUE(Attendre([this] {
            QCoreApplication::processEvents();
            return !cron.AppelEnCours() && (!cron.ThreadCrontab || cron.ThreadCrontab->isFinished());
        }));
        QCoreApplication::processEvents();
    }
    void quitter(QLineEdit *edition)
    {
        QFocusEvent sortie(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edition, &sortie);
    }
    int appels() const { return pair.nombreRequetes(); }
};

} // namespace

TEST_F(PageCron, AnAddressBeingTypedIsCalledOnceWhenItsEditEndsOrAtOnceByEnter)
{
    struct Cas
    {
        const char *nom;
        bool entree; // the edit ends with Enter rather than by leaving the field
    };
    const Cas cas[] = {{"leaving the field", false}, {"Enter", true}};
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        tics(1); // the call due at start
        const int avant = appels();
        ASSERT_EQ(avant, cron.Journal().count(QStringLiteral("ok")));
        url()->setFocus();
        url()->end(false);
        // Ten characters, a tick after each: no half-typed address is called.
        for (const QChar car : QStringLiteral("?job=abcde")) {
            QTest::keyClick(url(), car.toLatin1());
            tics(1);
        }
        EXPECT_EQ(appels(), avant) << "called while typing";
        EXPECT_EQ(cron.Reglages.URL, pair.url(QStringLiteral("/cron.php?job=abcde")));
        if (c.entree) {
            QTest::keyClick(url(), Qt::Key_Return);
            attendreFinAppel();
            EXPECT_EQ(appels(), avant + 1) << "Enter calls at once";
        }
        quitter(url());
        tics(3);
        EXPECT_EQ(appels(), avant + 1);
        EXPECT_EQ(pair.requetes().last().cible, "/cron.php?job=abcde");
        // Leaving again without a change calls nothing more.
        url()->setFocus();
        quitter(url());
        tics(3);
        EXPECT_EQ(appels(), avant + 1);
        // Back to the first address for the next case.
        cron.Reglages.URL = pair.url(QStringLiteral("/cron.php"));
        page->AfficherReglages();
        horloge.ReinitialiserCron();
    }
}

TEST_F(PageCron, ThePeriodAndTheToolBoxCallAtTheNextTick)
{
    tics(2);
    ASSERT_EQ(appels(), 1);
    auto *secondes = controle<QSpinBox>("Cron_Secondes");
    secondes->stepUp();
    EXPECT_EQ(cron.Reglages.Secondes, 121);
    tics(2);
    EXPECT_EQ(appels(), 2);

    auto *outil = controle<QWidget>("Cron_Outil");
    QTest::mouseClick(outil, Qt::LeftButton, {}, QPoint(5, outil->height() / 2));
    EXPECT_FALSE(cron.Reglages.Actif);
    tics(2);
    EXPECT_EQ(appels(), 2);
    EXPECT_TRUE(controle<QLabel>("LabelAppel")->text().isEmpty());
    QTest::mouseClick(outil, Qt::LeftButton, {}, QPoint(5, outil->height() / 2));
    tics(1);
    EXPECT_EQ(appels(), 3);
    EXPECT_EQ(controle<QLabel>("LabelAppel")->text(), QStringLiteral("Prochain appel dans 121 seconde(s)"));
}

TEST_F(PageCron, TheButtonsFollowTheAddressAndTheCallAndTheJournalIsShownNewestFirst)
{
    auto *envoyer = controle<QPushButton>("Cron_Envoyer");
    auto *vider = controle<QPushButton>("Cron_Vider");
    auto *test = controle<QPushButton>("Cron_URLTest");
    auto *memo = controle<QPlainTextEdit>("Cron_Memo");
    EXPECT_TRUE(envoyer->isEnabled());
    EXPECT_FALSE(vider->isEnabled());

    pair.Definir("/lent.php", ReponseScriptee::Statut(200, "lent").Delai(300));
    url()->setFocus();
    url()->selectAll();
    QTest::keyClicks(url(), pair.url(QStringLiteral("/lent.php")));
    QTest::mouseClick(envoyer, Qt::LeftButton);
    EXPECT_FALSE(envoyer->isEnabled()) << "one call at a time";
    attendreFinAppel();
    EXPECT_TRUE(envoyer->isEnabled());
    EXPECT_TRUE(vider->isEnabled());
    EXPECT_EQ(horloge.CompteurCron(), 0) << "the period counts from the call made out of turn";
    EXPECT_EQ(memo->toPlainText().split(u'\n').mid(1), QStringList({"lent"}));

    QTest::mouseClick(envoyer, Qt::LeftButton);
    attendreFinAppel();
    const QStringList lignes = memo->toPlainText().split(u'\n');
    ASSERT_EQ(lignes.size(), 4);
    EXPECT_TRUE(lignes.at(0).startsWith(QStringLiteral("** Log du ")));
    EXPECT_EQ(lignes.at(1), QStringLiteral("lent"));
    EXPECT_TRUE(lignes.at(2).startsWith(QStringLiteral("** Log du ")));

    QTest::mouseClick(test, Qt::LeftButton);
    EXPECT_EQ(ouvertes, QList<QUrl>({QUrl(pair.url(QStringLiteral("/lent.php")))}));

    QTest::mouseClick(vider, Qt::LeftButton);
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    EXPECT_FALSE(vider->isEnabled());

    const struct
    {
        const char *adresse;
        bool valide;
    } adresses[] = {{"https://radio.example/cron.php", true},
                    {"radio.example/cron.php", false},
                    {"ftp://radio.example/cron.php", false},
                    {"", false}};
    for (const auto &a : adresses) {
        SCOPED_TRACE(a.adresse);
        url()->selectAll();
        QTest::keyClick(url(), Qt::Key_Delete);
        QTest::keyClicks(url(), QString::fromLatin1(a.adresse));
        EXPECT_EQ(envoyer->isEnabled(), a.valide);
        EXPECT_EQ(test->isEnabled(), a.valide);
    }
    // Enter on an address that cannot be called does nothing.
    const int avant = appels();
    QTest::keyClick(url(), Qt::Key_Return);
    attendreFinAppel();
    EXPECT_EQ(appels(), avant);
}

// A reply longer than the journal keeps (an address that points at a stream
// or a large file) reached the job: its first bytes are shown under their
// header, with the line that says they were cut; a short one as it came.
TEST_F(PageCron, ALongOrEndlessReplyIsShownCutAndSaysSo)
{
    auto *memo = controle<QPlainTextEdit>("Cron_Memo");
    auto *envoyer = controle<QPushButton>("Cron_Envoyer");
    const QString coupee = QStringLiteral("-- Réponse coupée : seuls ses 8192 premiers octets sont affichés --");
    const struct
    {
        const char *nom;
        ReponseScriptee reponse;
        QStringList attendu; // the entry's lines under its header
    } cas[] = {
        {"50 MB announced",
         ReponseScriptee::Volumineuse(50 * 1024 * 1024),
         {QString(int(kTailleReponseCronMax), u'x'), coupee, QString()}},
        {"without end", ReponseScriptee::SansFin(), {QString(int(kTailleReponseCronMax), u'x'), coupee, QString()}},
        {"exactly the limit",
         ReponseScriptee::Statut(200, QByteArray(kTailleReponseCronMax, 'y')),
         {QString(int(kTailleReponseCronMax), u'y')}},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        PairHttpFactice p;
        p.DefinirParDefaut(c.reponse);
        url()->setFocus();
        url()->selectAll();
        QTest::keyClicks(url(), p.url(QStringLiteral("/flux")));
        QTest::keyClick(url(), Qt::Key_Return);
        EXPECT_FALSE(envoyer->isEnabled()) << "the call is under way";
        attendreFinAppel();
        const QStringList lignes = memo->toPlainText().split(u'\n');
        ASSERT_GE(lignes.size(), 1 + c.attendu.size());
        EXPECT_TRUE(lignes.at(0).startsWith(QStringLiteral("** Log du ")));
        EXPECT_EQ(lignes.mid(1, c.attendu.size()), c.attendu);
        EXPECT_LT(p.octetsEnvoyes(), 32 * 1024 * 1024) << "the reply was read far past the limit";
        QTest::mouseClick(controle<QPushButton>("Cron_Vider"), Qt::LeftButton);
    }
}

// Another language rewrites the captions and hints at once, and the
// countdown at the next tick.
TEST_F(PageCron, AnotherLanguageRewritesTheCaptionsHintsAndTheCountdown)
{
    tics(1);
    const auto vus = [&] {
        return QStringList{
            Legende(page.get()),
            Legende(controle<QCheckBox>("Cron_Outil")),
            url()->accessibleName(),
            url()->toolTip(),
            Legende(controle<QPushButton>("Cron_URLTest")),
            controle<QPushButton>("Cron_URLTest")->toolTip(),
            controle<QPlainTextEdit>("Cron_Memo")->accessibleName(),
            controle<QLabel>("LabelAppel")->text(),
        };
    };
    const QStringList francais{"Tâche cron",
                               "Outil actif",
                               "URL à appeler :",
                               "Adresse complète de la page à appeler, commençant par http:// ou https://",
                               "Tester",
                               "Tester l'URL à appeler",
                               "Journal des appels",
                               "Prochain appel dans 120 seconde(s)"};
    EXPECT_EQ(vus(), francais);
    {
        const LangueAppliquee anglais({{96, "Tool enabled"},
                                       {97, "URL to call:"},
                                       {103, "Test the URL to call"},
                                       {104, "Call log"},
                                       {105, "Full address of the page to call"},
                                       {106, "Next call in % second(s)"},
                                       {334, "Test"},
                                       {420, "Cron task"}});
        tics(1);
        EXPECT_EQ(vus(),
                  (QStringList{"Cron task", "Tool enabled", "URL to call:", "Full address of the page to call", "Test",
                               "Test the URL to call", "Call log", "Next call in 119 second(s)"}));
    }
    tics(1);
    EXPECT_EQ(vus().mid(0, 7), francais.mid(0, 7));
    EXPECT_EQ(vus().last(), QStringLiteral("Prochain appel dans 118 seconde(s)"));
}
