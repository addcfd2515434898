// Every stop of a whole run with its window as the program builds it, on a
// database large enough that its long jobs take seconds: the termination
// request comes as SIGTERM brings it (the signal itself, sent to this
// process, through the program's own bridge and loop), during each long job
// and after it (its end box open, where it has one). The run always ends,
// and leaves a sound database that lost no committed row, no half-written
// file, and the title changes it had seen recorded.
#include <csignal>
#include <functional>
#include <optional>

#include <sqlite3.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "foundation/database.h"
#include "foundation/database_snapshots.h"
#include "foundation/dates.h"
#include "foundation/platform/program.h"
#include "history/custom_report.h"
#include "history/general_report.h"
#include "history/history_update.h"
#include "history/playlist_columns.h"
#include "history/playlist_maintenance.h"
#include "history/playlist_reading.h"
#include "history/ui/playlist_page.h"
#include "shell/data_folder.h"
#include "shell/finalization.h"
#include "shell/program_core.h"
#include "shell/ui/database_page.h"
#include "shell/ui/entry.h"
#include "shell/ui/main_window.h"
#include "support/dialog_capture.h"
#include "support/environment.h"
#include "support/large_database.h"
#include "support/report_settings.h"
#include "support/started_run_window.h"
#include "support/watchdog.h"

using namespace ondi;

namespace {

// Not a speed target: only what tells a stop that ends from one that hangs.
constexpr qint64 kGardeArretMs = 15000;

enum class Moment { Pendant, Apres };

class Arret;

struct Travail
{
    const char *nom;
    // Its start returns only at its end: main-thread work, or a copy the
    // window waits for in its own loop (the signal must then be waiting
    // before it starts, to come during it).
    bool surThreadPrincipal;
    std::function<void(Arret &)> lancer;
    // The job has ended (its end box is open, where it shows one).
    std::function<bool(Arret &)> fini;
    // What the job left, the run stopped.
    std::function<void(Arret &, Moment)> verifier;
};

const std::vector<Travail> &travaux();

class Arret : public test::FixtureExecutionFenetre, public ::testing::WithParamInterface<std::tuple<int, Moment>>
{
public:
    using test::FixtureExecutionFenetre::programme;
    test::TGrandeBase grande;
    TFicheOndivelkaster *fiche = nullptr;
    QString base;
    QString dossierSACEM;
    QString rapportPerso;
    QString exportPlaylist;
    QString exportBase;
    bool finDeclenchee = false;
    // The boxes and choosers a job answers, from its start to the test's end.
    std::optional<test::DialoguesCaptures> dialogues;

    void SetUp() override
    {
        Finalisation = {};
        base = test::ExecutionProgramme::cheminBase();
        // Enough for the first report's history clean-up to hold the
        // database for seconds.
        grande.Diffusions = 120000;
        grande.PeriodeRepetition = 12;
        grande.DernierePassage = MaintenantUnixLocale() - 3600;
        ASSERT_NO_FATAL_FAILURE(execution.preparerBase([this] { ASSERT_NO_THROW(test::RemplirGrandeBase(grande)); }));

        ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
        // What the operator set on the pages, before the window shows it.
        dossierSACEM = domicile.racine() + "/sacem";
        ASSERT_TRUE(QDir().mkpath(dossierSACEM));
        rapportPerso = domicile.racine() + "/rapport.csv";
        exportPlaylist = domicile.racine() + "/playlist.db";
        exportBase = domicile.racine() + "/copie.db";
        test::ReglerRapportsGrandeBase(programme, grande, dossierSACEM, rapportPerso);
        fiche = &execution.construireFenetre();
        programme.Lancer(MaintenantUnixLocale());
        fiche->show();
    }

    void TearDown() override
    {
        lacherAutreProgramme();
        execution.fermer();
        Finalisation = {};
    }

    template<class T> T *trouver(const char *nom)
    {
        T *objet = fiche->findChild<T *>(QLatin1String(nom));
        EXPECT_NE(objet, nullptr) << nom;
        return objet;
    }

    void genererRapport(const char *onglet)
    {
        auto *classeur = trouver<QTabWidget>("ClasseurRapportsGeneraux");
        auto *page = trouver<QWidget>(onglet);
        auto *generer = trouver<QPushButton>("RapportGlobal_Generer");
        if (!classeur || !page || !generer)
            return;
        classeur->setCurrentWidget(page);
        generer->click();
    }

    bool rapportFini()
    {
        const TRapportGlobal &rapport = programme.Historique().RapportGlobal;
        return !rapport.ThreadRapportGlobal.Occupe()
            && qobject_cast<QMessageBox *>(QApplication::activeModalWidget()) != nullptr;
    }

    TPageBaseDonnees *pageBase() { return fiche->findChild<TPageBaseDonnees *>(); }

    // The title changes the job runs beside: their records wait for the
    // database the job holds.
    void changerTitres()
    {
        for (int i = 1; i <= 2; ++i)
            programme.Historique().MettreAJourHistorique(QStringLiteral("Artiste Neuf - Nouveau %1").arg(i), false);
    }

    static void envoyerSigterm() { ::kill(::getpid(), SIGTERM); }

    // Another program (a backup, the command-line shell) holds the database
    // file's lock: every write of the run waits for it, up to its bound.
    sqlite3 *autreProgramme = nullptr;
    void prendreAutreProgramme()
    {
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(base).constData(), &autreProgramme, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        // The run may be in the middle of a write of its own.
        sqlite3_busy_timeout(autreProgramme, 10000);
        ASSERT_EQ(sqlite3_exec(autreProgramme, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    void lacherAutreProgramme()
    {
        if (!autreProgramme)
            return;
        sqlite3_exec(autreProgramme, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(autreProgramme);
        autreProgramme = nullptr;
    }

    // The plays of the fixture are all there, or all but the repeats that
    // the first declaration's clean-up removes: never a part of it.
    void verifierBase()
    {
        FermerBaseDonnees();
        const test::TEtatBase etat = test::LireEtatBase(base);
        EXPECT_EQ(etat.Integrite, QString("ok"));
        EXPECT_GE(etat.Titres, grande.Titres);
        EXPECT_GE(etat.Artistes, grande.Artistes);
        const qint64 repetitions = (grande.Diffusions + grande.PeriodeRepetition - 2) / grande.PeriodeRepetition;
        DefinirCheminBDD(base);
        ASSERT_TRUE(OuvrirBaseDonnees());
        const qint64 anciennes = ValeurUnique(
                                     QStringLiteral("SELECT COUNT(*) FROM diffusion_historique WHERE date <= ?"),
                                     {grande.DernierePassage})
                                     .toLongLong();
        const qint64 repetees =
            ValeurUnique(QStringLiteral("SELECT COUNT(*) FROM diffusion_historique h JOIN diffusion_historique p "
                                        "ON p.id = h.id - 1 WHERE h.titre_id = p.titre_id AND h.date <= ?"),
                         {grande.DernierePassage})
                .toLongLong();
        if (repetees == 0)
            EXPECT_EQ(anciennes, grande.Diffusions - repetitions) << "the clean-up was stored whole";
        else
            EXPECT_TRUE(anciennes == grande.Diffusions && repetees == repetitions)
                << anciennes << " plays, " << repetees << " repeats: the clean-up was stored in part";
        FermerBaseDonnees();
    }

    // A copy of the database the stop met on its way leaves no file; one it
    // met done holds every play.
    void verifierCopie(const QString &chemin, Moment moment)
    {
        EXPECT_FALSE(QFile::exists(chemin + QStringLiteral(".copie"))) << "a half-written copy was left";
        if (moment == Moment::Pendant) {
            EXPECT_FALSE(QFile::exists(chemin)) << "a copy cut short left a file";
            return;
        }
        const test::TEtatBase copie = test::LireEtatBase(chemin);
        EXPECT_EQ(copie.Integrite, QString("ok"));
        EXPECT_EQ(copie.Diffusions, grande.Diffusions);
    }

    void verifierTitresRecords()
    {
        DefinirCheminBDD(base);
        ASSERT_TRUE(OuvrirBaseDonnees());
        for (int i = 1; i <= 2; ++i) {
            const QString titre = QStringLiteral("Nouveau %1").arg(i);
            EXPECT_EQ(ValeurUnique(QStringLiteral("SELECT COUNT(*) FROM diffusion_historique h "
                                                  "JOIN diffusion_playlist_titres t ON t.id = h.titre_id "
                                                  "WHERE t.titre = ?"),
                                   {titre})
                          .toInt(),
                      1)
                << titre.toStdString() << ": a title change seen is recorded";
        }
        FermerBaseDonnees();
    }
};

bool archiveZip(const QString &chemin)
{
    return test::LireFichier(chemin).startsWith(QByteArray("PK\x03\x04", 4));
}

const std::vector<Travail> &travaux()
{
    static const std::vector<Travail> liste = {
        {"FirstSacemDeclaration", false,
         [](Arret &a) {
             a.genererRapport("PageSACEM");
             a.changerTitres();
         },
         [](Arret &a) { return a.rapportFini(); },
         [](Arret &a, Moment moment) {
             const QStringList fichiers = QDir(a.dossierSACEM).entryList(QDir::Files | QDir::Hidden);
             if (moment == Moment::Pendant) {
                 EXPECT_TRUE(fichiers.isEmpty()) << fichiers.join(' ').toStdString();
             } else {
                 ASSERT_EQ(fichiers.size(), 1) << fichiers.join(' ').toStdString();
                 EXPECT_TRUE(archiveZip(a.dossierSACEM + '/' + fichiers.first()));
             }
             a.verifierTitresRecords();
         }},
        {"CustomReport", false, [](Arret &a) { a.genererRapport("OngletRapportPerso"); },
         [](Arret &a) { return a.rapportFini(); },
         [](Arret &a, Moment moment) {
             if (moment == Moment::Pendant)
                 EXPECT_FALSE(QFile::exists(a.rapportPerso)) << "a report cut short leaves no file";
             else
                 EXPECT_GT(QFileInfo(a.rapportPerso).size(), 0);
         }},
        {"PlaylistExport", false,
         [](Arret &a) {
             TRequeteMaintenance requete;
             requete.Operation = kMaintenanceExport;
             requete.Fichier = a.exportPlaylist;
             requete.Options = kOptionTitresComplet | kOptionHistorique;
             a.programme.Historique().Maintenance.LancerMaintenancePlaylist(requete);
         },
         [](Arret &a) {
             return !a.programme.Historique().Maintenance.ThreadMaintenancePlaylist.Occupe()
                 && QFile::exists(a.exportPlaylist);
         },
         [](Arret &a, Moment moment) {
             if (moment == Moment::Pendant) {
                 EXPECT_FALSE(QFile::exists(a.exportPlaylist)) << "an export cut short leaves no file";
             } else {
                 const test::TEtatBase copie = test::LireEtatBase(a.exportPlaylist);
                 EXPECT_EQ(copie.Integrite, QString("ok"));
                 EXPECT_EQ(copie.Diffusions, a.grande.Diffusions);
             }
         }},
        // The titles grid sorted anew: its worker reads every title.
        {"TitlesGridReading", false,
         [](Arret &a) {
             auto *page = a.fiche->findChild<TPagePlaylist *>();
             ASSERT_NE(page, nullptr);
             page->TrierPlaylist(kColonneTitre, true);
             ASSERT_TRUE(page->LectureEnCours());
         },
         [](Arret &a) {
             const auto *page = a.fiche->findChild<TPagePlaylist *>();
             return page && !page->LectureEnCours()
                 && !a.programme.Historique().LecturePlaylist.ThreadLecturePlaylist.Occupe();
         },
         [](Arret &, Moment) {}},
        {"DatabaseExport", true,
         [](Arret &a) {
             TPageBaseDonnees *page = a.pageBase();
             ASSERT_NE(page, nullptr);
             a.dialogues.emplace();
             a.dialogues->CheminChoisi = [&a](const TChoixFichier &) { return a.exportBase; };
             // The copy's outcome stays the real box: the stop meets it open.
             a.dialogues->Repondre = [page](const TBoite &boite) { return TDialogues().Montrer(page, boite); };
             if (auto *bouton = a.trouver<QPushButton>("Options_Exporter"))
                 bouton->click();
         },
         [](Arret &a) {
             return QFile::exists(a.exportBase) && qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
         },
         [](Arret &a, Moment moment) { a.verifierCopie(a.exportBase, moment); }},
        {"Snapshot", true,
         [](Arret &a) {
             if (auto *bouton = a.trouver<QPushButton>("Instantane_Nouveau"))
                 bouton->click();
         },
         [](Arret &a) { return QFile::exists(NomInstantane(a.base, 2)); },
         [](Arret &a, Moment moment) { a.verifierCopie(NomInstantane(a.base, 2), moment); }},
        {"Compaction", true,
         [](Arret &a) {
             TPageBaseDonnees *page = a.pageBase();
             ASSERT_NE(page, nullptr);
             // OK to the restart warning; any other box stays the real one.
             a.dialogues.emplace();
             a.dialogues->Repondre = [page](const TBoite &boite) {
                 return boite.boutons.testFlag(QMessageBox::Ok) && boite.boutons.testFlag(QMessageBox::Cancel)
                     ? QMessageBox::Ok
                     : TDialogues().Montrer(page, boite);
             };
             if (auto *bouton = a.trouver<QPushButton>("Options_Compacter"))
                 bouton->click();
         },
         [](Arret &) { return true; },
         [](Arret &, Moment) {
             // The compaction itself is the next start's ("/R").
             EXPECT_EQ(Finalisation.Action, kFinalisationRedemarrage);
             EXPECT_EQ(Finalisation.Parametre, QString("/R"));
         }},
        // Not a job of the program's: the stop meets another program's lock
        // on the file (after: once it has let go).
        // Taken on the main thread, at once: during, the signal waits for it.
        {"AnotherProgramsLock", true, [](Arret &a) { a.prendreAutreProgramme(); },
         [](Arret &a) {
             a.lacherAutreProgramme();
             return true;
         },
         [](Arret &, Moment) {}},
    };
    return liste;
}

} // namespace

TEST_P(Arret, EndsAndLeavesTheDatabaseSound)
{
    // A stop that hangs ends the test with a message rather than CI's limit.
    test::ChienDeGarde garde(std::chrono::seconds(90));
    const Travail &travail = travaux().at(std::get<0>(GetParam()));
    const Moment moment = std::get<1>(GetParam());

    QElapsedTimer depuisSignal;
    bool enCoursAuSignal = false;
    QTimer attente;
    const auto signaler = [&] {
        depuisSignal.start();
        envoyerSigterm();
    };
    QTimer::singleShot(0, fiche, [&] {
        if (moment == Moment::Pendant) {
            // Main-thread work: the signal waits in the bridge and is read
            // by the first events the job lets through.
            if (travail.surThreadPrincipal)
                signaler();
            travail.lancer(*this);
            if (!travail.surThreadPrincipal) {
                enCoursAuSignal = !travail.fini(*this);
                signaler();
            }
            return;
        }
        // After: as soon as the job has ended, its end box still open (the
        // box's own loop runs this timer).
        QObject::connect(&attente, &QTimer::timeout, fiche, [&] {
            if (!depuisSignal.isValid() && travail.fini(*this))
                signaler();
        });
        attente.start(20);
        travail.lancer(*this);
        // Done within the call (the compaction's quit ends the loop next).
        if (!depuisSignal.isValid() && travail.fini(*this))
            signaler();
    });
    shell::ExecuterJusquALaFin(programme, *fiche);
    attente.stop();
    lacherAutreProgramme();
    ASSERT_TRUE(depuisSignal.isValid()) << "the run ended before the signal";
    const qint64 duree = depuisSignal.elapsed();
    execution.fermer();
    fiche = nullptr;
    RecordProperty("stop_ms", std::to_string(duree));

    EXPECT_LT(duree, kGardeArretMs) << "the stop took " << duree << " ms";
    if (moment == Moment::Pendant && !travail.surThreadPrincipal) {
        EXPECT_TRUE(enCoursAuSignal) << "the job had already ended: the fixture is too small to stop it on the way";
    }
    ASSERT_NO_FATAL_FAILURE(verifierBase());
    travail.verifier(*this, moment);
}

INSTANTIATE_TEST_SUITE_P(Travaux, Arret,
                         ::testing::Combine(::testing::Range(0, int(travaux().size())),
                                            ::testing::Values(Moment::Pendant, Moment::Apres)),
                         [](const ::testing::TestParamInfo<std::tuple<int, Moment>> &info) {
                             return std::string(travaux().at(std::get<0>(info.param)).nom)
                                 + (std::get<1>(info.param) == Moment::Pendant ? "During" : "After");
                         });

// The program shows its window in the loop's set-up, once the end of the
// session is heard: a SIGTERM that comes as the window shows ends the run in
// its order instead of killing the process.
TEST(ArretDesLaFenetre, ASigtermAsSoonAsTheWindowShowsEndsTheRunInItsOrder)
{
    test::DomicileTemporaire domicile;
    Finalisation = {};
    test::ExecutionFenetre execution;
    TProgramme &programme = execution.programme();
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    TFicheOndivelkaster &fiche = execution.construireFenetre();
    programme.Lancer(MaintenantUnixLocale());
    bool apresBoucle = false;
    shell::ExecuterJusquALaFin(
        programme, fiche, [&] { apresBoucle = true; },
        [&] {
            fiche.show();
            ::kill(::getpid(), SIGTERM);
        });
    EXPECT_TRUE(apresBoucle);
    EXPECT_TRUE(programme.Arrete());
    Finalisation = {};
}
