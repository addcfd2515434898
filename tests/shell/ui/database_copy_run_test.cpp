// The copies of the database in the running program: "Ajouter" and
// "Exporter" on the database page and the weekly copy of the main clock copy
// in a worker while the window's event loop goes on, and end as before (the
// snapshot listed, the boxes told, the failed copy leaving no file). A name
// typed bare in the real chooser gets the ".db" the import lists.
#include "foundation/database.h"
#include "foundation/database_copy_worker.h"
#include "foundation/database_snapshots.h"
#include "foundation/texts.h"
#include "foundation/worker_registry.h"
#include "shell/main_clock.h"
#include "shell/program_core.h"
#include "shell/ui/database_page.h"
#include "shell/ui/main_window.h"
#include "support/dialog_capture.h"
#include "support/environment.h"
#include "support/large_database.h"
#include "support/local_time.h"
#include "support/started_run_window.h"

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace ondi;

namespace {

QString integrite(const QString &chemin)
{
    return test::LireEtatBase(chemin).Integrite;
}

// Counts the ticks of a short timer that find the copy's worker busy: the
// event loop ran while the copy did.
class TemoinBoucle final
{
public:
    explicit TemoinBoucle(const EmplacementTravail &slot)
    {
        m_minuterie.setInterval(1);
        QObject::connect(&m_minuterie, &QTimer::timeout, [this, &slot] {
            if (slot.Occupe())
                ++TicsPendantCopie;
        });
        m_minuterie.start();
    }
    int TicsPendantCopie = 0;

private:
    QTimer m_minuterie;
};

class CopiesBase : public test::FixtureExecutionFenetre
{
protected:
    void SetUp() override
    {
        RetablirTextesFrancais();
        // Tens of megabytes: each copy takes several steps.
        ASSERT_NO_FATAL_FAILURE(test::ExecutionProgramme::preparerBase([] {
            test::TGrandeBase grande;
            grande.PeriodeRepetition = 0;
            grande.DernierePassage = MaintenantUnixLocale() - 3600;
            test::RemplirGrandeBase(grande);
        }));
        ASSERT_NO_FATAL_FAILURE(execution.demarrerAvecFenetre());
        page = execution.fiche()->findChild<TPageBaseDonnees *>();
        ASSERT_NE(page, nullptr);
        dialogues.Repondre = [](const TBoite &) { return QMessageBox::Ok; };
    }

    template<typename T> T *controle(const char *nom) const
    {
        T *c = execution.fiche()->findChild<T *>(QString::fromLatin1(nom));
        EXPECT_NE(c, nullptr) << nom;
        return c;
    }

    TPageBaseDonnees *page = nullptr;
    test::DialoguesCaptures dialogues;
};

TEST_F(CopiesBase, TheCopiesAreRegisteredWithTheRunsWorkers)
{
    const QStringList inscrits = RegistreTraitements().Inscrits();
    EXPECT_TRUE(inscrits.contains(QStringLiteral("ThreadCopieBase")));
    EXPECT_TRUE(inscrits.contains(QStringLiteral("ThreadCopieHebdomadaire")));
}

// "Ajouter": the copy runs while the window's loop goes on; then, as before,
// the snapshot is listed first, "Ajouter" is enabled again and the cursor
// is back.
TEST_F(CopiesBase, AddTakesTheSnapshotInAWorkerAndEndsAsBefore)
{
    auto *liste = controle<QComboBox>("Instantane_Liste");
    auto *nouveau = controle<QPushButton>("Instantane_Nouveau");
    ASSERT_EQ(liste->count(), 0);
    TemoinBoucle temoin(EmplacementCopieBase());
    nouveau->click();
    EXPECT_GT(temoin.TicsPendantCopie, 0) << "the window waited for the copy";
    ASSERT_EQ(liste->count(), 1);
    const QString instantane = NomInstantane(CheminBDD(), 2);
    EXPECT_EQ(liste->currentData().toString(), instantane);
    EXPECT_EQ(integrite(instantane), QStringLiteral("ok"));
    EXPECT_EQ(QFileInfo(instantane).lastModified(), QFileInfo(CheminBDD()).lastModified());
    EXPECT_TRUE(nouveau->isEnabled());
    EXPECT_TRUE(controle<QPushButton>("Instantane_Restaurer")->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(dialogues.boites.isEmpty());
}

// "Exporter" copies in a worker too and tells its end as before: the
// information box, or the error box with no file left behind.
TEST_F(CopiesBase, ExportCopiesInAWorkerAndTellsItsEnd)
{
    struct Cas
    {
        const char *nom;
        QString fichier;
        bool reussie;
    };
    const QString dossier = domicile.racine() + QStringLiteral("/exports");
    ASSERT_TRUE(QDir().mkpath(dossier));
    const Cas cas[] = {
        {"a writable folder", dossier + QStringLiteral("/copie.db"), true},
        {"a folder that does not exist", dossier + QStringLiteral("/absent/copie.db"), false},
    };
    for (const Cas &c : cas) {
        dialogues.boites.clear();
        dialogues.ChoisirToujours(c.fichier);
        TemoinBoucle temoin(EmplacementCopieBase());
        controle<QPushButton>("Options_Exporter")->click();
        ASSERT_EQ(dialogues.boites.size(), 1) << c.nom;
        const TBoite &boite = dialogues.boites.front().boite;
        EXPECT_EQ(boite.texte, Texte(c.reussie ? 182 : 183).trimmed()) << c.nom;
        EXPECT_EQ(boite.icone, c.reussie ? QMessageBox::Information : QMessageBox::Critical) << c.nom;
        EXPECT_EQ(QFileInfo::exists(c.fichier), c.reussie) << c.nom;
        EXPECT_FALSE(QFileInfo::exists(c.fichier + QStringLiteral(".copie"))) << c.nom;
        if (c.reussie) {
            EXPECT_GT(temoin.TicsPendantCopie, 0) << "the window waited for the copy";
            EXPECT_EQ(integrite(c.fichier), QStringLiteral("ok"));
        }
    }
}

// The Monday 00:00 tick starts the copy and returns: the copy ends in its
// worker, whole.
TEST_F(CopiesBase, TheWeeklyCopyRunsInItsWorker)
{
    const QString dossier = domicile.racine() + QStringLiteral("/hebdo");
    ASSERT_TRUE(QDir().mkpath(dossier));
    programme.ReglagesShell().OptionArchivage = true;
    programme.ReglagesShell().OptionArchivageRepertoire = dossier;
    const qint64 lundiMinuit = test::UnixLocal(2026, 3, 2, 0, 0, 0);
    EmplacementThread<TThreadCopieBase> &slot = programme.HorlogePrincipale().ThreadCopieHebdomadaire;
    programme.HorlogeTimer(lundiMinuit);
    EXPECT_TRUE(slot.Occupe()) << "the tick waited for the copy";
    ASSERT_TRUE(test::Attendre([&] { return !slot.Occupe(); }));
    ASSERT_TRUE(slot->Reussie());
    const QString copie = QDir(dossier).filePath(NomCopieHebdomadaire(lundiMinuit));
    EXPECT_EQ(integrite(copie), QStringLiteral("ok"));
}

// The boxes answered by the test, the file chooser the real one.
class ChoixReel final : public TDialogues
{
public:
    std::function<QMessageBox::StandardButton(const TBoite &)> Repondre;
    QStringList textes;

    QMessageBox::StandardButton Montrer(QWidget *, const TBoite &boite) override
    {
        textes << boite.texte;
        return Repondre(boite);
    }
};

// Types a name in the next save chooser that opens, then Return, as the
// operator does.
void TaperNomDansChoix(const QString &nom)
{
    auto *minuterie = new QTimer;
    minuterie->setInterval(10);
    QObject::connect(minuterie, &QTimer::timeout, minuterie, [minuterie, nom] {
        auto *dialogue = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialogue || !dialogue->isVisible())
            return;
        minuterie->stop();
        minuterie->deleteLater();
        auto *champ = dialogue->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(champ, nullptr);
        champ->clear();
        QTest::keyClicks(champ, nom);
        // The completion list, when a name listed starts the same way, would
        // take the Return.
        if (champ->completer() && champ->completer()->popup())
            champ->completer()->popup()->hide();
        QTest::keyClick(champ, Qt::Key_Return);
    });
    minuterie->start();
}

using NomCopieBase = test::FixtureExecutionFenetre;

// "Exporter", and the copy offered before a restore, with a name typed
// without its extension or with dots of its own (a date): the file written
// ends in ".db", which the import's chooser ("*.db") lists.
TEST_F(NomCopieBase, ANameTypedWithoutExtensionGetsDb)
{
    RetablirTextesFrancais();
    ASSERT_NO_FATAL_FAILURE(execution.demarrerAvecFenetre());
    TFicheOndivelkaster &fiche = *execution.fiche();
    const QString dossier = domicile.racine() + QStringLiteral("/copies");
    ASSERT_TRUE(QDir().mkpath(dossier));
    auto *repertoire = fiche.findChild<QLineEdit *>(QStringLiteral("Options_Option4Repertoire"));
    auto *restaurer = fiche.findChild<QPushButton *>(QStringLiteral("Instantane_Restaurer"));
    ASSERT_TRUE(repertoire && restaurer);
    repertoire->setText(dossier);
    fiche.findChild<QPushButton *>(QStringLiteral("Instantane_Nouveau"))->click();
    ASSERT_TRUE(restaurer->isEnabled());
    auto *exporter = fiche.findChild<QPushButton *>(QStringLiteral("Options_Exporter"));
    ASSERT_NE(exporter, nullptr);

    ChoixReel dialogues;
    TDialoguesEnPlace enPlace(dialogues);
    // Yes to the copy first, Cancel to the restart: the restore stops once
    // the copy is made.
    dialogues.Repondre = [](const TBoite &boite) {
        if (boite.boutons.testFlag(QMessageBox::Yes))
            return QMessageBox::Yes;
        return boite.boutons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::Ok;
    };
    struct Cas
    {
        const char *nom;
        QPushButton *bouton;
        QString tape;
        QString ecrit;
    };
    const Cas cas[] = {
        {"Exporter", exporter, QStringLiteral("copie"), QStringLiteral("copie.db")},
        {"the copy before a restore", restaurer, QStringLiteral("avant"), QStringLiteral("avant.db")},
        {"Exporter, a dated name", exporter, QStringLiteral("sauvegarde du 18.12.2026"),
         QStringLiteral("sauvegarde du 18.12.2026.db")},
        {"the copy before a restore, a dated name", restaurer, QStringLiteral("restauration 18.12.2026"),
         QStringLiteral("restauration 18.12.2026.db")},
    };
    QStringList ecrits;
    for (const Cas &c : cas) {
        dialogues.textes.clear();
        TaperNomDansChoix(c.tape);
        c.bouton->click();
        EXPECT_TRUE(dialogues.textes.contains(Texte(182).trimmed())) << c.nom;
        EXPECT_EQ(integrite(dossier + u'/' + c.ecrit), QStringLiteral("ok")) << c.nom;
        if (c.tape != c.ecrit) {
            EXPECT_FALSE(QFileInfo::exists(dossier + u'/' + c.tape)) << c.nom;
        }
        ecrits << c.ecrit;
    }
    ecrits.sort();
    QStringList presents = QDir(dossier).entryList(QDir::Files);
    presents.removeIf([](const QString &nom) { return !nom.endsWith(QStringLiteral(".db"), Qt::CaseInsensitive); });
    presents.sort();
    EXPECT_EQ(presents, ecrits);
}

} // namespace
