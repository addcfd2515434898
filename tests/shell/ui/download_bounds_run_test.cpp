// The downloads page of the running program: a download started by hand from
// an address that answers without end stops at the length its server
// announced, says why in the page's journal, and leaves no ".part".
#include "foundation/texts.h"
#include "media/downloads.h"
#include "support/environment.h"
#include "support/fake_http_peer.h"
#include "support/started_run_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

// The run and its main window start before each test and close after it. A fatal failure in SetUp
// keeps the test body from running, so the body can count on a window being there.
class BornesTelechargementExecution : public test::FixtureExecutionFenetre
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(execution.demarrerAvecFenetre()); }
    void TearDown() override { execution.fermer(); }

    // Finds a control by type and object name, failing the test by name if there is none. A
    // function that returns a value cannot use the ASSERT macros, so null still comes back.
    template<class T> T *controle(const char *nom) const
    {
        auto *c = execution.fiche()->findChild<T *>(QString::fromLatin1(nom));
        EXPECT_NE(c, nullptr) << nom;
        return c;
    }
};

} // namespace

TEST_F(BornesTelechargementExecution, AnEndlessReplyStartedByHandStopsAtItsAnnouncedLength)
{
    test::PairHttpFactice pair;
    // In HTTP, chunked framing takes precedence over Content-Length, so the transport alone would
    // not end this body at 300000 bytes.
    pair.Definir("/flux.mp3",
                 test::ReponseScriptee::SansFin(200, {{"Content-Length", "300000"}, {"Transfer-Encoding", "chunked"}}));

    controle<QPushButton>("Telechargements_Ajouter")->click();
    auto *source = controle<QLineEdit>("Telechargements_Source");
    ASSERT_NE(source, nullptr);
    // Typed as keys because setText would not emit textEdited.
    source->setFocus();
    QTest::keyClicks(source, pair.url("/flux.mp3"));
    const QString dossier = controle<QLineEdit>("Telechargements_Repertoire")->text();
    // With an empty folder the checks at the end would look in the current directory and prove
    // nothing.
    ASSERT_FALSE(dossier.isEmpty());
    controle<QPushButton>("Telechargements_Valider")->click();
    controle<QPushButton>("Telechargements_Test")->click();

    auto *memo = controle<QPlainTextEdit>("Telechargements_Memo");
    ASSERT_NE(memo, nullptr);
    const QString fin = " (" + pair.url("/flux.mp3") + ")";
    // Pumping events inside the condition lets the page work while the test waits; on a timeout
    // the journal is printed.
    ASSERT_TRUE(test::Attendre(
        [&] {
            QCoreApplication::processEvents();
            return memo->toPlainText().contains(Texte(136).replace(u'%', QStringLiteral("flux.mp3")));
        },
        30000))
        << memo->toPlainText().toStdString();
    // Each line is dated, the newest first.
    const QString journal = memo->toPlainText();
    EXPECT_TRUE(journal.contains(Texte(1078).replace(u'%', QStringLiteral("flux.mp3")) + fin)) << journal.toStdString();
    EXPECT_TRUE(journal.contains(Texte(134).replace(u'%', QStringLiteral("flux.mp3")) + fin));
    const QString cible = QDir(dossier).filePath(QStringLiteral("flux.mp3"));
    // Neither the partial file nor one under the final name may remain.
    EXPECT_FALSE(QFile::exists(cible + ".part"));
    EXPECT_FALSE(QFile::exists(cible));
    EXPECT_EQ(controle<QPushButton>("Telechargements_Test")->text(), Texte(126));
}
