// The podcast pages as the main window holds them in a started run: the
// journal that the recordings and the uploads write, with its "&Vider"; and
// "&Interrompre" on an upload to the test kit's FTP server, which returns
// once the upload has ended, with the window's events served meanwhile.
#include "media/podcasts.h"
#include "media/recording_scheduler.h"
#include "shell/data_folder.h"
#include "shell/program_core.h"
#include "shell/ui/journal_memo.h"
#include "shell/ui/main_window.h"
#include "support/environment.h"
#include "support/started_run_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

class PodcastsEnMarche : public test::FixtureExecutionFenetre
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(execution.demarrerAvecFenetre());
        fiche = execution.fiche();
        journal = fiche->findChild<QPlainTextEdit *>(QStringLiteral("Podcast_Journal"));
        vider = fiche->findChild<QPushButton *>(QStringLiteral("Podcast_JournalVider"));
        ASSERT_NE(journal, nullptr);
        ASSERT_NE(vider, nullptr);
    }
    // A transfer of that file, due now, started as the scheduler starts it.
    qint64 lancer(const QString &fichier)
    {
        TPodcasts &podcasts = programme.Podcasts();
        TPodcast p;
        p.Nom = fichier;
        p.RepertoireFTP = QStringLiteral("/podcasts/");
        p.NomFTP = QStringLiteral("emission.mp3");
        p.Date = 1000;
        const int index = podcasts.EnregistrerInfosPodcast(p, false);
        EXPECT_GE(index, 0);
        EXPECT_TRUE(podcasts.LancerEnvoiPodcast(index));
        return podcasts.Liste().value(index).Id;
    }

    template<class W> W *controle(const char *nom)
    {
        auto *w = fiche->findChild<W *>(QLatin1String(nom));
        EXPECT_NE(w, nullptr) << nom;
        return w;
    }

    TFicheOndivelkaster *fiche = nullptr;
    QPlainTextEdit *journal = nullptr;
    QPushButton *vider = nullptr;
};

} // namespace

TEST_F(PodcastsEnMarche, TheJournalTabClearsWithItsButton)
{
    auto *classeur = controle<QTabWidget>("ClasseurPodcastFTP");
    ASSERT_NE(classeur, nullptr);
    const int onglet = classeur->indexOf(vider->parentWidget());
    ASSERT_EQ(onglet, classeur->count() - 1) << "the journal is the last tab, with its button";
    EXPECT_EQ(classeur->tabText(onglet), QStringLiteral("Journal"));
    EXPECT_EQ(journal->accessibleName(), QStringLiteral("Journal"));
    EXPECT_EQ(vider->text(), QStringLiteral("&Vider"));
    EXPECT_FALSE(vider->isEnabled()) << "nothing to clear at the start";

    // An upload of a missing file fails at once: its lines reach the
    // journal through the run's own wiring.
    lancer(domicile.racine() + QStringLiteral("/absent.mp3"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return LignesJournal(journal).size() >= 2; }, 10000));
    EXPECT_TRUE(LignesJournal(journal).first().contains(
        QStringLiteral("Erreur (fichier inaccessible ?) durant le podcasting de : absent.mp3")));
    EXPECT_TRUE(vider->isEnabled());

    vider->click();
    EXPECT_TRUE(journal->toPlainText().isEmpty());
    EXPECT_FALSE(vider->isEnabled());

    // A later line enables it again.
    emit programme.Enregistrements().Journal(QStringLiteral("Fin de l'enregistrement"));
    EXPECT_TRUE(vider->isEnabled());
}

TEST_F(PodcastsEnMarche, InterruptReturnsOnceTheUploadHasEnded)
{
    if (test::VariableKit("TEST_FTP_PORT").isEmpty())
        GTEST_SKIP() << "no FTP server from the test kit (TEST_FTP_PORT): run through scripts/test";
    const QString utilisateur = QStringLiteral("interrompre-%1").arg(QCoreApplication::applicationPid());
    const QString distant = test::VariableKit("TEST_FTP_ROOT") + u'/' + utilisateur + QStringLiteral("/podcasts");
    ASSERT_TRUE(QDir().mkpath(distant));
    // The settings as typed on the page "Paramètres serveur FTP"; the rate
    // limit leaves time to interrupt half-way.
    controle<QLineEdit>("FTP_Hote")->setText(test::VariableKit("TEST_FTP_HOST"));
    controle<QLineEdit>("FTP_Port")->setText(test::VariableKit("TEST_FTP_PORT"));
    controle<QLineEdit>("FTP_Login")->setText(utilisateur);
    controle<QLineEdit>("FTP_Passe")->setText(test::VariableKit("TEST_FTP_PASSWORD"));
    controle<QCheckBox>("FTP_Passif")->setChecked(true);
    controle<QSpinBox>("FTP_Debit")->setValue(200);

    const QString fichier = domicile.racine() + QStringLiteral("/Emission.mp3");
    test::EcrireFichier(fichier, QByteArray(3'000'000, 'x'));
    qint64 position = 0;
    QObject::connect(&programme.Podcasts(), &TPodcasts::Progression,
                     [&position](qint64, qint64 pos, qint64) { position = pos; });
    const qint64 id = lancer(fichier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return position > 100'000; }, 15000));

    // The operator's Yes to the page's question.
    QTimer repondeur;
    QObject::connect(&repondeur, &QTimer::timeout, [] {
        if (auto *boite = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            if (QAbstractButton *oui = boite->button(QMessageBox::Yes))
                oui->click();
    });
    repondeur.start(10);
    auto *interrompre = controle<QPushButton>("Upload_Options1Interrompre");
    ASSERT_NE(interrompre, nullptr);
    ASSERT_TRUE(interrompre->isEnabled());
    interrompre->click();
    repondeur.stop();

    // Back from the click: the worker has ended, and its end report was
    // handled during the wait, which only a served event loop does.
    EXPECT_FALSE(programme.Podcasts().ThreadPodcastingFTP.Occupe());
    ASSERT_FALSE(LignesJournal(journal).isEmpty());
    EXPECT_TRUE(LignesJournal(journal).first().contains(QStringLiteral("Podcasting stoppé de : Emission.mp3")));
    const int index = programme.Podcasts().IndexId(id);
    ASSERT_GE(index, 0);
    EXPECT_EQ(programme.Podcasts().Liste().at(index).Etat, -1);
    auto *liste = controle<QTableWidget>("Upload_Liste");
    ASSERT_NE(liste, nullptr);
    EXPECT_EQ(liste->item(index, 1)->text(), QStringLiteral("Echec"));
    EXPECT_FALSE(QFileInfo::exists(distant + QStringLiteral("/emission.mp3"))) << "the partial file is deleted";
}
