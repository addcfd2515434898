// The crossfading page's preview on the test kit's PulseAudio null sink: a
// file loaded its mark's seconds before its end, played, paused, marked at
// the playing position (renamed and reloaded where it was), stopped by
// another row, and moved to another output while loaded.
#include "media/ui/overlap_page.h"
#include "support/dialog_capture.h"
#include "support/environment.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace ondi;

namespace {

// Checks the page's preview with real playback on a null sink: sox writes two tones, the page
// loads one, and the tests follow the player's position and the server's own list of streams.
// SetUp makes the files and the page, or skips when the sound server or sox is lacking. A test
// then has the outputs listed, the folder read and a row chosen, in that order, before it plays.
// Executer runs the outside programs for all of this; it blocks for up to 30 seconds and reports
// success only for a normal exit with code 0.
QByteArray Executer(const QString &programme, const QStringList &arguments, bool *ok = nullptr)
{
    QProcess p;
    p.start(programme, arguments);
    const bool fini = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (ok)
        *ok = fini;
    return p.readAllStandardOutput();
}

class PreviewOverlap : public ::testing::Test
{
protected:
    // A skip here leaves out the test body but TearDown still runs, so that must cope with a page
    // never made and a module never loaded.
    void SetUp() override
    {
        if (test::VariableKit("PULSE_SERVER").isEmpty() || test::VariableKit("TEST_PULSE_NULL_SINK").isEmpty())
            GTEST_SKIP() << "needs the test kit's PulseAudio daemon (PULSE_SERVER, TEST_PULSE_NULL_SINK)";
        if (QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty())
            GTEST_SKIP() << "sox makes the test's sound files";
        QLocale::setDefault(QLocale::c());
        ASSERT_TRUE(m_dossier.isValid());
        // In the list "Court~5.wav" is row 0 and "Ton~2.wav" row 1. A mark of 5 s on a 1 s file
        // gives the case of a start before the beginning.
        ASSERT_TRUE(Ton(QStringLiteral("Ton~2.wav"), 6));
        ASSERT_TRUE(Ton(QStringLiteral("Court~5.wav"), 1));
        reglages.Dossier = m_dossier.path();
        reglages.Peripherique = QStringLiteral("Kit");
        page = std::make_unique<TPageOverlapping>(reglages);
        page->listerSorties = [this] {
            QList<TPeripheriqueSortie> sorties{{QStringLiteral("Kit"), test::VariableKit("TEST_PULSE_NULL_SINK"), 0}};
            // Looked at when the page asks for its outputs, so m_sortiePrivee has to be set before
            // ActualiserPeripheriques.
            if (!m_sortiePrivee.isEmpty())
                sorties.append({QStringLiteral("Privée"), m_sortiePrivee, 1});
            return sorties;
        };
        page->decodeurWMA = [] { return false; };
        dialogues.Repondre = [this](const TBoite &boite) {
            messages << boite.texte;
            return QMessageBox::Ok;
        };
    }
    void TearDown() override
    {
        // The page lets go of its player before the sink it may be playing to is unloaded.
        page.reset();
        if (!m_module.isEmpty())
            Executer(QStringLiteral("pactl"), {"unload-module", m_module});
        QLocale::setDefault(QLocale::system());
    }
    bool Ton(const QString &nom, int secondes)
    {
        bool ok = false;
        Executer(QStringLiteral("sox"),
                 {"-n", "-r", "44100", "-c", "2", "-b", "16", m_dossier.filePath(nom), "synth",
                  QString::number(secondes), "sine", "1000", "vol", "0.3"},
                 &ok);
        return ok;
    }
    QPushButton *bouton(const char *nom) { return page->findChild<QPushButton *>(QString::fromLatin1(nom)); }
    QSlider *barre() { return page->findChild<QSlider *>(QStringLiteral("Overlap_Barre")); }
    // With no player the value is below any real position, so a wait on it times out instead of
    // using a null pointer.
    double position() { return page->Lecteur() ? page->Lecteur()->PositionSecondes() : -1; }
    void Choisir(int ligne)
    {
        page->Liste()->setCurrentCell(ligne, 1);
        page->Overlap_ListeDblClick(false);
    }

    QTemporaryDir m_dossier;
    TReglagesOverlap reglages;
    std::unique_ptr<TPageOverlapping> page;
    test::DialoguesCaptures dialogues;
    QStringList messages;
    QString m_sortiePrivee;
    QString m_module;
};

TEST_F(PreviewOverlap, TheEndIsPreviewedPlayedPausedAndMarkedWhereItPlays)
{
    page->ActualiserPeripheriques();
    page->Overlap_RepertoireActualiserClick();
    ASSERT_EQ(page->Liste()->rowCount(), 2);

    // "Ton~2.wav" (6 s) is loaded 2 s before its end.
    Choisir(1);
    ASSERT_NE(page->Lecteur(), nullptr);
    EXPECT_NEAR(position(), 4.0, 0.05);
    EXPECT_EQ(barre()->maximum(), 6);
    EXPECT_EQ(barre()->value(), 4); // 4.5 to even
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("Overlap_BarreInfo"))->text(), "0:04 / 0:06");
    EXPECT_TRUE(bouton("Overlap_Bouton2")->isEnabled());
    EXPECT_TRUE(bouton("Overlap_Bouton6")->isEnabled());

    page->Overlap_Bouton2Click();
    EXPECT_TRUE(bouton("Overlap_Bouton2")->isHidden());
    EXPECT_FALSE(bouton("Overlap_Bouton3")->isHidden());
    ASSERT_TRUE(test::Attendre([&] { return position() > 4.4; }, 5000));
    page->Overlap_Bouton3Click();
    const double tenue = position();
    QTest::qWait(300);
    EXPECT_NEAR(position(), tenue, 0.01) << "the paused preview moved on";

    // Marked where it stands: the time left, truncated to a tenth, and the
    // preview reloaded at that same time left under the new name.
    const double reste = 6.0 - position();
    page->Overlap_Bouton6Click();
    // With the preview held at 4.43, for example, 1.57 s are left: 15.7 is cut to 15 and the file
    // becomes "Ton~1.5.wav".
    const QString attendu = QString::number(std::trunc(reste * 10) / 10);
    const QString nouveau = m_dossier.filePath(QStringLiteral("Ton~%1.wav").arg(attendu));
    EXPECT_TRUE(QFile::exists(nouveau)) << attendu.toStdString();
    EXPECT_EQ(page->Liste()->item(1, 1)->text(), attendu);
    EXPECT_EQ(page->FichierEnLecture(), nouveau);
    // The reload keeps the exact time left, 1.57 in that example, not the 1.5 now in the name.
    EXPECT_NEAR(6.0 - position(), reste, 0.05);
    EXPECT_TRUE(messages.isEmpty());

    // Another row stops the preview; "Court~5.wav" (1 s) starts at 0.
    page->Liste()->setCurrentCell(0, 1);
    EXPECT_EQ(page->Lecteur(), nullptr);
    Choisir(0);
    ASSERT_NE(page->Lecteur(), nullptr);
    // 1 s less a mark of 5 s would be -4, so the start is held at the beginning.
    EXPECT_NEAR(position(), 0.0, 0.01);

    // Heard to the end: play again offered, the bar back at 0.
    page->Overlap_Bouton2Click();
    ASSERT_TRUE(test::Attendre(
        [&] {
            QCoreApplication::processEvents();
            return !bouton("Overlap_Bouton2")->isHidden();
        },
        5000));
    EXPECT_EQ(barre()->value(), 0);
    EXPECT_NEAR(position(), 0.0, 0.01);
}

TEST_F(PreviewOverlap, AnotherOutputTakesTheLoadedPreview)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty())
        GTEST_SKIP() << "pactl (pulseaudio-utils) adds the second output";
    // The process number keeps runs side by side on one server from sharing a sink name.
    m_sortiePrivee = QStringLiteral("ondi_overlap_%1").arg(QCoreApplication::applicationPid());
    bool ok = false;
    // load-module prints the module's number; it is kept before the check below so that TearDown
    // can unload it whatever fails later.
    m_module = QString::fromLatin1(
                   Executer(QStringLiteral("pactl"),
                            {"load-module", "module-null-sink", QStringLiteral("sink_name=%1").arg(m_sortiePrivee)},
                            &ok))
                   .trimmed();
    ASSERT_TRUE(ok) << "could not add a null sink to the test daemon";

    // The sink index the server gave the private output.
    QString index;
    // The fields are separated by tabs, the index first and the name second. The empty last piece
    // of the split matches nothing, as value() gives an empty array past the end.
    for (const QByteArray &ligne : Executer(QStringLiteral("pactl"), {"list", "short", "sinks"}).split('\n'))
        if (ligne.split('\t').value(1) == m_sortiePrivee.toUtf8())
            index = QString::fromLatin1(ligne.split('\t').value(0));
    ASSERT_FALSE(index.isEmpty());
    auto surLaSortiePrivee = [&] {
        // The second field of a sink input is the index of the sink it plays to, hence the index
        // looked up above.
        for (const QByteArray &ligne : Executer(QStringLiteral("pactl"), {"list", "short", "sink-inputs"}).split('\n'))
            if (QString::fromLatin1(ligne.split('\t').value(1)) == index)
                return true;
        return false;
    };

    page->ActualiserPeripheriques();
    page->Overlap_RepertoireActualiserClick();
    Choisir(1);
    ASSERT_NE(page->Lecteur(), nullptr);
    page->Overlap_Bouton2Click();
    EXPECT_FALSE(surLaSortiePrivee());

    auto *choix = page->findChild<QComboBox *>(QStringLiteral("Overlap_Peripherique"));
    choix->setCurrentIndex(1);
    // setCurrentIndex does not emit the signal of a user's choice, so the handler is called
    // directly.
    page->Overlap_PeripheriqueSelect();
    EXPECT_EQ(reglages.Peripherique, "Privée");
    // Nothing is loaded or played again after the choice; the stream has to move by itself, and
    // the server may take a moment to show it.
    EXPECT_TRUE(test::Attendre(surLaSortiePrivee, 5000));
}

} // namespace
