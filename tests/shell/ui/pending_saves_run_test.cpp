// Edits the operator has typed and the program has not stored yet, in a
// started run with its window: a broadcast's recording settings waiting for
// their deferred save are in the snapshot or the export made just after, and
// the crossfading folder typed and not left is stored by an end by SIGTERM,
// as by a save while it is typed, without listing a half-typed folder.
#include <csignal>
#include <functional>

#include <sqlite3.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/database_snapshots.h"
#include "foundation/dates.h"
#include "foundation/texts.h"
#include "foundation/ui/page_widgets.h"
#include "media/ui/recording_page.h"
#include "shell/finalization.h"
#include "shell/program_core.h"
#include "shell/settings.h"
#include "shell/ui/entry.h"
#include "shell/ui/main_window.h"
#include "support/dialog_capture.h"
#include "support/environment.h"
#include "support/started_run_window.h"

using namespace ondi;

namespace {

// The first column of the first row of a query on a database file that the
// run has not open (a snapshot, an export).
QString lireDans(const QString &fichier, const char *sql)
{
    sqlite3 *base = nullptr;
    QString valeur;
    if (sqlite3_open_v2(QFile::encodeName(fichier).constData(), &base, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *requete = nullptr;
        if (sqlite3_prepare_v2(base, sql, -1, &requete, nullptr) == SQLITE_OK && sqlite3_step(requete) == SQLITE_ROW)
            valeur = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(requete, 0)));
        sqlite3_finalize(requete);
    }
    sqlite3_close_v2(base);
    return valeur;
}

template<class W> W *controle(QWidget *fiche, const char *nom)
{
    auto *w = fiche->findChild<W *>(QLatin1String(nom));
    EXPECT_NE(w, nullptr) << nom;
    return w;
}

class CopieApresEdition : public test::FixtureExecutionFenetre
{
protected:
    void SetUp() override
    {
        RetablirTextesFrancais();
        ASSERT_NO_FATAL_FAILURE(test::ExecutionProgramme::preparerBase([] {
            Executer("INSERT INTO emissions (message, parametres, enregistrement, repertoire, nom, podcast_repertoire, "
                     "podcast_nom) VALUES ('Matinale', '', -1, '', 'Matinale', '', '')");
        }));
        ASSERT_NO_FATAL_FAILURE(execution.demarrerAvecFenetre());
        ASSERT_NO_FATAL_FAILURE(execution.montrerActive());
        fiche = execution.fiche();
        page = fiche->findChild<TPageEnregistrement *>();
        ASSERT_NE(page, nullptr);
        AfficherOnglets(page);
        auto *emission = controle<QComboBox>(fiche, "Enregistrement_Emission");
        ASSERT_NE(emission, nullptr);
        const int matinale = emission->findText(QStringLiteral("Matinale"));
        ASSERT_GE(matinale, 0);
        emission->setCurrentIndex(matinale);
        emit emission->activated(matinale);
        dialogues.Repondre = [](const TBoite &) { return QMessageBox::Ok; };
    }

    TFicheOndivelkaster *fiche = nullptr;
    TPageEnregistrement *page = nullptr;
    test::DialoguesCaptures dialogues;
};

} // namespace

// "Nom :" typed, then at once "Ajouter" of the snapshots or "Exporter": the
// copy holds the name, though its deferred save was still waiting.
TEST_F(CopieApresEdition, TheCopyMadeRightAfterAnEditHoldsIt)
{
    const QString exportation = domicile.racine() + QStringLiteral("/copie.db");
    const struct
    {
        const char *bouton;
        QString copie;
        const char *ajout;
    } cas[] = {
        {"Instantane_Nouveau", NomInstantane(CheminBDD(), 2), " du matin"},
        {"Options_Exporter", exportation, " et du soir"},
    };
    QString attendu = QStringLiteral("Matinale");
    for (const auto &c : cas) {
        SCOPED_TRACE(c.bouton);
        auto *nom = controle<QLineEdit>(fiche, "Enregistrement_Nom");
        ASSERT_NE(nom, nullptr);
        AfficherOnglets(nom);
        ASSERT_TRUE(nom->isEnabled());
        QTest::mouseClick(nom, Qt::LeftButton);
        QTest::keyClick(nom, Qt::Key_End);
        QTest::keyClicks(nom, QString::fromUtf8(c.ajout));
        attendu += QString::fromUtf8(c.ajout);
        ASSERT_EQ(nom->text(), attendu);
        ASSERT_TRUE(page->HorlogeEnregistrementDonneesPodcast().isActive()) << "the edit waits for its save";

        dialogues.ChoisirToujours(c.copie);
        auto *bouton = controle<QPushButton>(fiche, c.bouton);
        ASSERT_NE(bouton, nullptr);
        AfficherOnglets(bouton);
        QTest::mouseClick(bouton, Qt::LeftButton);
        ASSERT_TRUE(QFile::exists(c.copie));
        EXPECT_EQ(lireDans(c.copie, "SELECT nom FROM emissions"), attendu);
        EXPECT_FALSE(page->HorlogeEnregistrementDonneesPodcast().isActive());
    }
}

// Each signal that ends a run: a session's SIGTERM, Ctrl+C's SIGINT in the
// terminal it was started from, that terminal's SIGHUP when it closes.
struct SignalFin
{
    const char *nom;
    int numero;
};

class DossierCrossfading : public ::testing::TestWithParam<SignalFin>
{
protected:
    // As in a terminal, whatever the test's own start left ignored.
    void SetUp() override
    {
        struct sigaction defaut = {};
        defaut.sa_handler = SIG_DFL;
        ::sigaction(GetParam().numero, &defaut, &m_avant);
    }
    void TearDown() override { ::sigaction(GetParam().numero, &m_avant, nullptr); }

private:
    struct sigaction m_avant = {};
};

// The folder typed in "Crossfading" and not left: a save meanwhile (the main
// clock's) stores it without listing it, and leaving the field lists it; an
// end by each signal with the field not left stores it, and the settings, as
// the other pages' edits are stored.
TEST_P(DossierCrossfading, TheFolderTypedAndNotLeftIsStoredBySavesAndByTheSignal)
{
    const int numero = GetParam().numero;
    test::DomicileTemporaire domicile;
    Finalisation = {};
    const QString musique = domicile.racine() + QStringLiteral("/musique");
    const QString fin = domicile.racine() + QStringLiteral("/fin");
    ASSERT_TRUE(QDir().mkpath(musique));
    ASSERT_TRUE(QDir().mkpath(fin));
    test::EcrireFichier(musique + QStringLiteral("/a~4.mp3"), QByteArray(64, 'a'));
    test::EcrireFichier(musique + QStringLiteral("/b.mp3"), QByteArray(64, 'b'));
    {
        test::ExecutionFenetre execution;
        TProgramme &programme = execution.programme();
        ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
        TFicheOndivelkaster &fiche = execution.construireFenetre();
        programme.Lancer(MaintenantUnixLocale());
        ASSERT_NO_FATAL_FAILURE(execution.montrerActive());
        auto *dossier = controle<QLineEdit>(&fiche, "Overlap_Repertoire");
        auto *liste = controle<QTableWidget>(&fiche, "Overlap_Liste");
        ASSERT_TRUE(dossier && liste);
        AfficherOnglets(dossier);
        QTest::mouseClick(dossier, Qt::LeftButton);
        QTest::keyClick(dossier, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dossier, QDir::toNativeSeparators(musique));
        ASSERT_TRUE(dossier->hasFocus());

        ASSERT_TRUE(EnregistrerParametres());
        EXPECT_EQ(LireConfiguration(QStringLiteral("Overlap")), musique);
        EXPECT_EQ(liste->rowCount(), 0) << "nothing is listed while the folder is typed";
        QTest::keyClick(dossier, Qt::Key_Return);
        EXPECT_EQ(liste->rowCount(), 2) << "the folder left is listed";

        // Typed again, and the program ended by the signal.
        QTest::keyClick(dossier, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dossier, QDir::toNativeSeparators(fin));
        ASSERT_TRUE(dossier->hasFocus());
        bool apresBoucle = false;
        shell::ExecuterJusquALaFin(
            programme, fiche, [&] { apresBoucle = true; }, [numero] { ::kill(::getpid(), numero); });
        ASSERT_TRUE(apresBoucle);
        ASSERT_TRUE(programme.Arrete());
    }
    DefinirCheminBDD(test::ExecutionProgramme::cheminBase());
    ASSERT_TRUE(OuvrirBaseDonnees());
    EXPECT_EQ(LireConfiguration(QStringLiteral("Overlap")), fin);
    FermerBaseDonnees();
    Finalisation = {};
}

INSTANTIATE_TEST_SUITE_P(Signaux, DossierCrossfading,
                         ::testing::Values(SignalFin{"Sigterm", SIGTERM}, SignalFin{"Sigint", SIGINT},
                                           SignalFin{"Sighup", SIGHUP}),
                         [](const ::testing::TestParamInfo<SignalFin> &info) { return std::string(info.param.nom); });
