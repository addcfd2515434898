// The podcast pages as the main window holds them in a started run: the
// journal that the recordings and the uploads write, with its "&Vider";
// "&Interrompre" on an upload to the test kit's FTP server, which returns
// once the upload has ended, with the window's events served meanwhile; and
// the operator's edit of one transfer through another one's start and
// failure in the background.
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/ui/page_widgets.h"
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

#include <functional>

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

// The operator edits a waiting transfer, a.mp3, in "Fichier :" while the
// scheduler starts b.mp3 (whose file is missing, so it fails at once). The
// list follows both changes, and the details stay on a.mp3 as typed: the
// keys typed next and Return store into a.mp3's row, never into b.mp3's.
// Without the keyboard in the details, the failure selects b.mp3.
TEST_F(PodcastsEnMarche, AnEditStaysOnItsTransferThroughAnotherOnesStartAndFailure)
{
    ASSERT_NO_FATAL_FAILURE(execution.montrerActive());
    TPodcasts &podcasts = programme.Podcasts();
    auto *liste = controle<QTableWidget>("Upload_Liste");
    auto *fichier = controle<QLineEdit>("Upload_OptionsFichier");
    auto *valider = controle<QPushButton>("Upload_Options1Valider");
    ASSERT_TRUE(liste && fichier && valider);
    AfficherOnglets(liste);

    const struct
    {
        const char *nom;
        // Where the operator is when b.mp3 starts.
        std::function<void()> saisir;
        bool valider; // "&Valider" on
        bool resteSurA;
        const char *ajout; // what the field reads after a.mp3's path
    } cas[] = {
        {"an edit typed",
         [fichier] {
             QTest::mouseClick(fichier, Qt::LeftButton);
             QTest::keyClick(fichier, Qt::Key_End);
             QTest::keyClicks(fichier, QStringLiteral("X"));
         },
         true, true, "X"},
        {"the caret in the field, nothing typed",
         [fichier] {
             QTest::mouseClick(fichier, Qt::LeftButton);
             QTest::keyClick(fichier, Qt::Key_End);
         },
         false, true, ""},
        {"the keyboard on the list", [] {}, false, false, ""},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        while (!podcasts.Liste().isEmpty())
            ASSERT_TRUE(podcasts.SupprimerPodcast(podcasts.Liste().first().Id));
        const qint64 maintenant = MaintenantUnixLocale();
        const QString a = domicile.racine() + QStringLiteral("/a.mp3");
        test::EcrireFichier(a, QByteArray(4096, 'a'));
        TPodcast pa;
        pa.Nom = a;
        pa.Date = maintenant + 3600;
        TPodcast pb;
        pb.Nom = domicile.racine() + QStringLiteral("/absent/b.mp3");
        pb.Date = maintenant - 60;
        ASSERT_GE(podcasts.EnregistrerInfosPodcast(pa, false), 0);
        ASSERT_GE(podcasts.EnregistrerInfosPodcast(pb, false), 0);
        const qint64 idA = podcasts.Liste().at(1).Id;
        const qint64 idB = podcasts.Liste().at(0).Id;
        ASSERT_EQ(podcasts.Liste().at(1).Nom, a);

        // a.mp3 chosen in the list by the mouse, then the operator's place.
        QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, liste->visualItemRect(liste->item(1, 0)).center());
        ASSERT_EQ(fichier->text(), a);
        c.saisir();
        const QString tape = a + QString::fromLatin1(c.ajout);
        ASSERT_EQ(fichier->text(), tape);
        ASSERT_EQ(valider->isEnabled(), c.valider);

        // b.mp3 starts as the title cycle's scheduler starts it.
        podcasts.PlanifierPodcasts(maintenant);
        ASSERT_EQ(podcasts.Liste().at(podcasts.IndexId(idB)).Etat, 0) << "b.mp3 runs";
        EXPECT_EQ(liste->item(podcasts.IndexId(idB), 1)->text(), QStringLiteral("En cours..."));
        EXPECT_EQ(liste->currentRow(), podcasts.IndexId(idA));
        EXPECT_EQ(fichier->text(), tape) << "the start of another transfer";
        EXPECT_EQ(valider->isEnabled(), c.valider);

        // Its failure.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return podcasts.Liste().at(podcasts.IndexId(idB)).Etat == -1 && !podcasts.ThreadPodcastingFTP.Occupe();
            },
            10000));
        EXPECT_EQ(liste->item(podcasts.IndexId(idB), 1)->text(), QStringLiteral("Echec"));
        if (!c.resteSurA) {
            EXPECT_EQ(liste->currentRow(), podcasts.IndexId(idB)) << "a failure is selected and shown";
            EXPECT_EQ(fichier->text(), pb.Nom);
            continue;
        }
        EXPECT_EQ(liste->currentRow(), podcasts.IndexId(idA));
        EXPECT_EQ(fichier->text(), tape) << "the failure of another transfer";
        EXPECT_EQ(valider->isEnabled(), c.valider);

        // The operator types on, and Return stores.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Y"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        const auto ligne = [](qint64 id) {
            return ValeurUnique(QStringLiteral("SELECT etat || '|' || nom FROM podcasting WHERE id = ?"), {id})
                .toString();
        };
        EXPECT_EQ(ligne(idA), QStringLiteral("1|") + tape + u'Y');
        EXPECT_EQ(ligne(idB), QStringLiteral("-1|") + pb.Nom) << "nothing of the edit goes to b.mp3";
        EXPECT_EQ(podcasts.Liste().at(podcasts.IndexId(idB)).Nom, pb.Nom);
        EXPECT_FALSE(valider->isEnabled());
    }
}
