// The long operations' question as the running program puts it, with a real
// download held open by a silent server: the operator's Yes stops nothing
// by itself; the download stops only once the quit or the database
// replacement really begins, and every way out before that leaves it
// running. A sound-card test running is asked about the same way.
#include "foundation/database.h"
#include "foundation/database_backup.h"
#include "foundation/ini_file.h"
#include "foundation/texts.h"
#include "media/recording_scheduler.h"
#include "media/scheduled_downloads.h"
#include "shell/data_folder.h"
#include "shell/finalization.h"
#include "shell/program_core.h"
#include "shell/settings.h"
#include "shell/ui/database_page.h"
#include "shell/ui/main_window.h"
#include "support/dialog_capture.h"
#include "support/environment.h"
#include "support/fake_http_peer.h"
#include "support/started_run_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

// Answers the message boxes the program shows, in turn, with these buttons,
// and keeps their texts.
class RepondeurBoites final
{
public:
    explicit RepondeurBoites(QList<QMessageBox::StandardButton> reponses)
        : m_reponses(std::move(reponses))
    {
        m_minuterie.setInterval(10);
        QObject::connect(&m_minuterie, &QTimer::timeout, [this] {
            auto *boite = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!boite || !boite->isVisible() || m_reponses.isEmpty())
                return;
            textes << boite->text();
            if (QAbstractButton *bouton = boite->button(m_reponses.takeFirst()))
                bouton->click();
        });
        m_minuterie.start();
    }

    QStringList textes;

private:
    QList<QMessageBox::StandardButton> m_reponses;
    QTimer m_minuterie;
};

class OperationsLongues : public test::FixtureExecutionFenetre
{
protected:
    void SetUp() override
    {
        Finalisation = {};
        ASSERT_NO_FATAL_FAILURE(execution.demarrerAvecFenetre());
        fiche = execution.fiche();
        // A download started by hand from a server that never answers: it
        // runs until something stops it.
        pair.Definir("/long.mp3", test::ReponseScriptee::Silence());
        TTelechargement ligne;
        ligne.ModeleURL = pair.url("/long.mp3");
        ligne.Repertoire = domicile.racine() + '/';
        ligne.Jours.fill(true);
        ligne.DelaiLectureMs = 600000;
        TTelechargementsPlanifies &telechargements = programme.Telechargements();
        telechargements.Ajouter(ligne);
        telechargements.TesterOuStopper(telechargements.Nombre() - 1);
        ASSERT_TRUE(enCours());
    }
    // The run goes while the server its download waits for is still there.
    void TearDown() override
    {
        execution.fermer();
        Finalisation = {};
    }

    bool enCours()
    {
        QCoreApplication::processEvents();
        return programme.HorlogePrincipale().Operations.OperationsLonguesEnCours() == kOperationTelechargement;
    }
    QString requete() const
    {
        return TFichierIni(CheminFichierParametres())
            .LireChaine(QString::fromUtf8(kSectionGeneral), QStringLiteral("Database"));
    }

    test::PairHttpFactice pair;
    TFicheOndivelkaster *fiche = nullptr;
};

QString texteQuestion()
{
    return Texte(376).replace(u'|', u'\n');
}

} // namespace

TEST_F(OperationsLongues, AnImportStopsTheDownloadOnlyOnceItBegins)
{
    auto *page = fiche->findChild<TPageBaseDonnees *>();
    ASSERT_NE(page, nullptr);
    const QString autre = domicile.racine() + "/autre.db";
    ASSERT_TRUE(CopierBaseDonneesOuverte(autre));
    // The page's own questions and dialog, after the program's question,
    // which stays the real box.
    QMessageBox::StandardButton sauvegarde = QMessageBox::No;
    QString fichier;
    bool ok = false;
    test::DialoguesCaptures dialogues;
    TDialogues reelles;
    dialogues.Repondre = [&](const TBoite &boite) {
        if (boite.icone == QMessageBox::Question)
            return reelles.Montrer(fiche, boite);
        if (boite.boutons.testFlag(QMessageBox::Yes))
            return sauvegarde;
        return ok ? QMessageBox::Ok : QMessageBox::Cancel;
    };
    dialogues.CheminChoisi = [&](const TChoixFichier &) { return fichier; };

    struct Cas
    {
        const char *nom;
        QMessageBox::StandardButton reponse; // to the long operations' question
        QMessageBox::StandardButton sauvegarde;
        QString fichier;
        bool ok;
    };
    const Cas cas[] = {
        {"No to the question", QMessageBox::No, QMessageBox::No, autre, true},
        {"Cancel at the backup offer", QMessageBox::Yes, QMessageBox::Cancel, autre, true},
        {"the file dialog cancelled", QMessageBox::Yes, QMessageBox::No, QString(), true},
        {"Cancel at the restart warning", QMessageBox::Yes, QMessageBox::No, autre, false},
    };
    for (const Cas &c : cas) {
        RepondeurBoites boites({c.reponse});
        sauvegarde = c.sauvegarde;
        fichier = c.fichier;
        ok = c.ok;
        page->findChild<QPushButton *>(QStringLiteral("Options_Importer"))->click();
        EXPECT_EQ(boites.textes, QStringList{texteQuestion()}) << c.nom;
        EXPECT_TRUE(enCours()) << c.nom;
        EXPECT_EQ(requete(), QString()) << c.nom;
        EXPECT_EQ(Finalisation.Action, kFinalisationAucune) << c.nom;
    }

    RepondeurBoites boites({QMessageBox::Yes});
    fichier = autre;
    ok = true;
    page->findChild<QPushButton *>(QStringLiteral("Options_Importer"))->click();
    EXPECT_EQ(boites.textes, QStringList{texteQuestion()});
    EXPECT_FALSE(enCours()) << "the import began: the download is stopped";
    EXPECT_EQ(requete(), autre);
    EXPECT_EQ(Finalisation.Action, kFinalisationRedemarrage);
}

TEST_F(OperationsLongues, QuittingAsksFirstAndNoKeepsTheDownloadRunning)
{
    fiche->show();
    {
        RepondeurBoites boites({QMessageBox::No});
        EXPECT_FALSE(fiche->QuitterClick());
        EXPECT_EQ(boites.textes, QStringList{texteQuestion()});
    }
    EXPECT_TRUE(enCours());
    EXPECT_TRUE(fiche->isVisible());

    RepondeurBoites boites({QMessageBox::Yes});
    EXPECT_TRUE(fiche->QuitterClick());
    EXPECT_FALSE(enCours());
    EXPECT_FALSE(fiche->isVisible());
}

namespace {

// A sound-card test that records nothing: its countdown starts as the real
// one's does, once the capture is set up, and it counts its stops.
class EnregistreurTest final : public TEnregistreur
{
public:
    EnregistreurTest(const TDemandeEnregistrement &demande, int &arrets)
        : m_debuter(demande.DebuterTestCarteSon)
        , m_arrets(arrets)
    {
    }
    ~EnregistreurTest() override { ++m_arrets; }
    bool Demarrer() override
    {
        if (m_debuter)
            m_debuter();
        return true;
    }
    void ArreterCapture() override {}

private:
    std::function<void()> m_debuter;
    int &m_arrets;
};

} // namespace

// "Tester" on the recording page, then "Quitter" from the tray within the
// ten seconds: the question comes, No keeps the test and the window, Yes
// ends the test and quits. The tray still shows nothing long running.
using TestCarteSon = test::FixtureExecutionFenetre;

TEST_F(TestCarteSon, QuittingDuringTheTestAsksFirst)
{
    RetablirTextesFrancais();
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    TEnregistrementsEmissions &enregistrements = programme.Enregistrements();
    TRecordPeripherique carte;
    carte.Nom = QStringLiteral("Carte");
    carte.NomSysteme = QStringLiteral("alsa_input.carte");
    carte.Index = 0;
    enregistrements.PeripheriquesEnregistrement = {carte};
    int arrets = 0;
    enregistrements.Fabrique = [&arrets](const TDemandeEnregistrement &demande) {
        return std::make_unique<EnregistreurTest>(demande, arrets);
    };
    enregistrements.DossierBureau = [racine = domicile.racine()] { return racine; };
    TFicheOndivelkaster &fiche = execution.construireFenetre();
    fiche.show();
    auto *tester = fiche.findChild<QPushButton *>(QStringLiteral("PodCast_Recording"));
    auto *quitter = fiche.findChild<QAction *>(QStringLiteral("MenuQuitter"));
    ASSERT_TRUE(tester && quitter);

    tester->click();
    ASSERT_TRUE(enregistrements.TestEnCours());
    EXPECT_EQ(tester->text(), QStringLiteral("10"));
    EXPECT_EQ(programme.HorlogePrincipale().Operations.OperationsLonguesEnCours(), 0);
    {
        RepondeurBoites boites({QMessageBox::No});
        quitter->trigger();
        EXPECT_EQ(boites.textes, QStringList{texteQuestion()});
    }
    EXPECT_TRUE(enregistrements.TestEnCours());
    EXPECT_EQ(arrets, 0);
    EXPECT_TRUE(fiche.isVisible());

    RepondeurBoites boites({QMessageBox::Yes});
    quitter->trigger();
    EXPECT_EQ(boites.textes, QStringList{texteQuestion()});
    EXPECT_FALSE(enregistrements.TestEnCours());
    EXPECT_EQ(arrets, 1);
    EXPECT_EQ(tester->text(), QStringLiteral("Tester"));
    EXPECT_TRUE(tester->isEnabled());
    EXPECT_FALSE(fiche.isVisible());
    execution.arreter();
}
