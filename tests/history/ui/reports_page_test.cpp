// The page "Rapports" over a small history (tests/fixtures/declarations.sql):
// the period pickers that never cross, the order letter's automatic box,
// requests refused with their box before anything starts, a real SPPF job
// started from the page up to its end box, Stop, the log's buttons, the
// settings written back as the controls change, and the screen reader's
// names.
#include "foundation/database.h"
#include "foundation/texts.h"
#include "history/general_report.h"
#include "history/ui/custom_report_tab.h"
#include "history/ui/reports_page.h"
#include "support/database_fixture.h"
#include "support/dialog_capture.h"
#include "support/environment.h"
#include "support/local_time.h"
#include "support/zip_reader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <memory>

using namespace ondi;

namespace {

// A reference to the function, so the expected times read as plain dates. The settings are
// compared with what it returns for the same day.
constexpr auto &local = test::UnixLocal;

// The page and the report behind it are real, and so are the database and the files. Only the
// dialogs are replaced: their answers come from the members at the end of the class, which a test
// sets before it clicks, and the texts of the boxes are collected there to be compared.
class PageRapports : public test::FixtureBase
{
protected:
    void SetUp() override
    {
        RetablirTextesFrancais();
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        // Without a temporary folder the file checks would mean nothing, so the test stops here.
        ASSERT_TRUE(dossier.isValid());
        const QByteArray sql = test::LireFichier(test::CheminFixture(QStringLiteral("declarations.sql")));
        // An empty result means the script could not be read. Running it would succeed and leave
        // the tests without a history.
        ASSERT_FALSE(sql.isEmpty());
        char *erreur = nullptr;
        // sqlite3_exec() runs the script's statements one after the other and stops at the first
        // that fails. Its message is shown with the failure, and a null one is replaced by an
        // empty text because a null char pointer must not be streamed.
        ASSERT_EQ(sqlite3_exec(ConnexionBDD()->handle, sql.constData(), nullptr, nullptr, &erreur), SQLITE_OK)
            << (erreur ? erreur : "");
        rapport = std::make_unique<TRapportGlobal>();
        // The report asks this function for the present moment, so the results do not depend on
        // the day the tests run.
        rapport->Maintenant = [] { return local(2011, 1, 15, 10, 30); };
        // The period is set before ouvrir(), because the page fills its pickers from these
        // settings when it is built.
        rapport->Reglages.Debut = local(2010, 12, 1);
        rapport->Reglages.Fin = local(2010, 12, 31);
        ouvrir();
    }

    void TearDown() override
    {
        // The page was built over *rapport, so it has to go first.
        page.reset();
        rapport.reset(); // waits for a job still running
        FixtureBase::TearDown();
    }

    // Also called a second time within a test, to build a new page over the same settings. The
    // page's functions are set again because they belong to the page, not to the report.
    void ouvrir()
    {
        page = std::make_unique<TPageRapports>(*rapport);
        // Read at each request, so a test can change or empty the station's name while the page is
        // open.
        page->NomRadio = [this] { return nomRadio; };
        page->AfficherOptions = [this] { ++optionsAffichees; };
        // A warning is a request refused; an error or an information box
        // is a job's end.
        dialogues.Repondre = [this](const TBoite &boite) {
            // The icon alone decides the list: a refusal goes to avertissements, the end of a job
            // to fins. A test can then require that the other list stays empty.
            if (boite.icone == QMessageBox::Warning)
                avertissements << boite.texte;
            else
                fins.append({boite.icone == QMessageBox::Critical ? TBoiteRapport::Erreur : TBoiteRapport::Information,
                             boite.texte});
            return QMessageBox::Ok;
        };
        // The folder, the log (".log"), the archives (".zip") and the
        // custom report (".csv").
        dialogues.CheminChoisi = [this](const TChoixFichier &choix) {
            // An empty answer stands for a cancelled dialog, which is how each of these members
            // begins.
            if (choix.mode == TChoixFichier::Mode::Dossier)
                return dossierChoisi;
            if (choix.suffixe == QStringLiteral("log"))
                return journalChoisi;
            // Only the archive dialog's proposal is recorded. The archives and the custom report
            // then share archiveChoisie as their answer.
            if (choix.suffixe == QStringLiteral("zip"))
                propositions << choix.fichier;
            return archiveChoisie;
        };
        page->resize(1000, 520);
        page->show();
        // Clicks, focus and isVisible() need a window that is really shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }

    // Reports a wrong name or type and returns null. ASSERT cannot be used here, since it returns
    // nothing and this function has a value to give back.
    template<typename T> T *w(const char *nom) const
    {
        auto *trouve = page->findChild<T *>(QLatin1String(nom));
        EXPECT_NE(trouve, nullptr) << nom;
        return trouve;
    }

    QDateEdit *date1() const { return w<QDateEdit>("RapportGlobal_Date1"); }
    QDateEdit *date2() const { return w<QDateEdit>("RapportGlobal_Date2"); }
    QPushButton *generer() const { return w<QPushButton>("RapportGlobal_Generer"); }
    QPushButton *stop() const { return w<QPushButton>("RapportGlobal_Stop"); }
    QPushButton *vider() const { return w<QPushButton>("RapportGlobal_Vider"); }
    QPushButton *enregistrer() const { return w<QPushButton>("RapportGlobal_Enregistrer"); }
    QProgressBar *barre() const { return w<QProgressBar>("RapportGlobal_Progression"); }
    QPlainTextEdit *journal() const { return w<QPlainTextEdit>("RapportGlobal_Log"); }
    QTabWidget *classeur() const { return w<QTabWidget>("ClasseurRapportsGeneraux"); }

    // The controls of a page that is not in front are hidden, so the right tab has to be current
    // before cliquer().
    void onglet(const char *nom) { classeur()->setCurrentWidget(w<QWidget>(nom)); }
    void cliquer(QAbstractButton *bouton) { QTest::mouseClick(bouton, Qt::LeftButton); }
    QString chemin(const QString &nom) const { return dossier.filePath(nom); }
    // An empty log gives one empty line, not an empty list, so last() can be called on the result.
    QStringList lignesJournal() const { return journal()->toPlainText().split(u'\n'); }

    struct Fin
    {
        TBoiteRapport boite;
        QString texte;
    };

    // The folder and what the jobs wrote in it are removed when this object is destroyed.
    QTemporaryDir dossier;
    test::DialoguesCaptures dialogues;
    std::unique_ptr<TRapportGlobal> rapport;
    std::unique_ptr<TPageRapports> page;
    QString nomRadio = QStringLiteral("Radio Test");
    int optionsAffichees = 0;
    QStringList avertissements;
    QList<Fin> fins;
    // The answer for the archives and for the custom report. Empty, the dialog counts as
    // cancelled.
    QString archiveChoisie;
    QStringList propositions; // what the archive dialog proposed
    QString dossierChoisi;
    QString journalChoisi;
};

TEST_F(PageRapports, ThePickersNeverCrossAndTheirDaysAreStored)
{
    EXPECT_EQ(date1()->date(), QDate(2010, 12, 1));
    EXPECT_EQ(date2()->date(), QDate(2010, 12, 31));
    EXPECT_TRUE(date1()->calendarPopup());
    EXPECT_TRUE(date2()->calendarPopup());

    // The steps build on each other: each starts from the period the one before left. From 1 to 31
    // December the period becomes 10 to 31, then 10 to 20, then the single day 3 February, then 5
    // January.
    const struct
    {
        const char *picker;
        QDate date;
        QDate debut, fin;
    } etapes[] = {
        // Inside the period: the other picker stays.
        {"RapportGlobal_Date1", QDate(2010, 12, 10), QDate(2010, 12, 10), QDate(2010, 12, 31)},
        {"RapportGlobal_Date2", QDate(2010, 12, 20), QDate(2010, 12, 10), QDate(2010, 12, 20)},
        // The first day after the last: the last day follows.
        {"RapportGlobal_Date1", QDate(2011, 2, 3), QDate(2011, 2, 3), QDate(2011, 2, 3)},
        // The last day before the first: the first day follows.
        {"RapportGlobal_Date2", QDate(2011, 1, 5), QDate(2011, 1, 5), QDate(2011, 1, 5)},
        // The same day is a period of one day.
        {"RapportGlobal_Date2", QDate(2011, 1, 5), QDate(2011, 1, 5), QDate(2011, 1, 5)},
    };
    for (const auto &e : etapes) {
        // Names the step in a failure, since the checks are the same lines for all five.
        SCOPED_TRACE(std::string(e.picker) + " " + e.date.toString(Qt::ISODate).toStdString());
        w<QDateEdit>(e.picker)->setDate(e.date);
        EXPECT_EQ(date1()->date(), e.debut);
        EXPECT_EQ(date2()->date(), e.fin);
        // The settings are checked after each step as well as the pickers, because the picker that
        // follows must store its day too.
        EXPECT_EQ(rapport->Reglages.Debut, local(e.debut.year(), e.debut.month(), e.debut.day()));
        EXPECT_EQ(rapport->Reglages.Fin, local(e.fin.year(), e.fin.month(), e.fin.day()));
    }

    // Typing into the first picker moves the last day along as well.
    date1()->setFocus();
    // Up on the year section turns 5 January 2011 into 5 January 2012. That is past the last day,
    // which has to follow as it did with setDate().
    date1()->setCurrentSection(QDateTimeEdit::YearSection);
    QTest::keyClick(date1(), Qt::Key_Up);
    EXPECT_EQ(date1()->date(), QDate(2012, 1, 5));
    EXPECT_EQ(date2()->date(), QDate(2012, 1, 5));
    EXPECT_EQ(rapport->Reglages.Fin, local(2012, 1, 5));
}

TEST_F(PageRapports, TheLetterListIsOnlyUsableWithoutAutomatique)
{
    auto *automatique = w<QCheckBox>("SACEM_Ordonnancement_Automatique");
    auto *lettres = w<QComboBox>("SACEM_Ordonnancement");
    EXPECT_EQ(automatique->text(), QStringLiteral("Automatique"));
    // The setting is an index from 0 for "a" to 25 for "z".
    ASSERT_EQ(lettres->count(), 26);
    EXPECT_EQ(lettres->itemText(0), QStringLiteral("a"));
    EXPECT_EQ(lettres->itemText(25), QStringLiteral("z"));

    // The default: automatic, the list unusable.
    EXPECT_TRUE(automatique->isChecked());
    EXPECT_FALSE(lettres->isEnabled());

    // A click unticks the box: the setting and the list must both change at once, without a
    // reload.
    cliquer(automatique);
    EXPECT_FALSE(rapport->Reglages.OrdonnancementAutomatiqueSACEM);
    EXPECT_TRUE(lettres->isEnabled());
    lettres->setCurrentIndex(3);
    // Index 3 is the letter "d". The choice is stored as the index, not as the text.
    EXPECT_EQ(rapport->Reglages.OrdonnancementSACEM, 3);

    cliquer(automatique);
    EXPECT_TRUE(rapport->Reglages.OrdonnancementAutomatiqueSACEM);
    EXPECT_FALSE(lettres->isEnabled());

    // A load shows the stored state, the letter clamped to the list.
    rapport->Reglages.OrdonnancementAutomatiqueSACEM = false;
    // 40 is past the last index, 25, so the list shows "z" instead of having no current item.
    rapport->Reglages.OrdonnancementSACEM = 40;
    page->Recharger();
    EXPECT_FALSE(automatique->isChecked());
    EXPECT_TRUE(lettres->isEnabled());
    EXPECT_EQ(lettres->currentText(), QStringLiteral("z"));
}

TEST_F(PageRapports, AnIncompleteRequestShowsItsBoxAndStartsNothing)
{
    // A reference: changing r changes the report's own settings, which Recharger() then shows on
    // the page.
    TReglagesRapportGlobal &r = rapport->Reglages;
    r.CodeSACEM = QStringLiteral("ab");
    r.RepertoireSACEM = dossier.path();
    r.CodeSCPP = QStringLiteral("ABC123");
    r.FichierSCPP = chemin(QStringLiteral("scpp.zip"));
    r.FichierSPPF = chemin(QStringLiteral("sppf.zip"));
    rapport->ReglagesPerso.Fichier = chemin(QStringLiteral("perso.csv"));
    // A copy of complete settings. Each case starts from it again and spoils one thing, so a
    // refusal can come only from that.
    const TReglagesRapportGlobal complets = r;
    // Neither this folder nor the file exists, so the path is filled in but cannot be used.
    const QString absent = chemin(QStringLiteral("absent/fichier.zip"));

    // A case names its tab, the station name, an optional change to the settings, the number of
    // the expected text, and whether the options must open.
    const struct
    {
        const char *cas;
        const char *onglet;
        QString radio;
        std::function<void(TReglagesRapportGlobal &, TReglagesRapportPerso &)> modifier;
        int texte;
        bool options;
    } cas[] = {
        {"SACEM without a station name", "PageSACEM", QString(), {}, 517, true},
        {"SCPP without a station name", "PageSCPP", QString(), {}, 517, true},
        {"SACEM without a code", "PageSACEM", QStringLiteral("Radio Test"),
         [](auto &g, auto &) { g.CodeSACEM.clear(); }, 518, false},
        {"SACEM folder missing", "PageSACEM", QStringLiteral("Radio Test"),
         [&](auto &g, auto &) { g.RepertoireSACEM = chemin(QStringLiteral("absent")); }, 526, false},
        {"SCPP without a code", "PageSCPP", QStringLiteral("Radio Test"), [](auto &g, auto &) { g.CodeSCPP.clear(); },
         518, false},
        {"SCPP without a file", "PageSCPP", QStringLiteral("Radio Test"),
         [](auto &g, auto &) { g.FichierSCPP.clear(); }, 526, false},
        {"SPPF folder missing", "PageSPPF", QString(), [&](auto &g, auto &) { g.FichierSPPF = absent; }, 526, false},
        {"custom report without a file", "OngletRapportPerso", QString(), [](auto &, auto &p) { p.Fichier.clear(); },
         526, false},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.cas);
        r = complets;
        rapport->ReglagesPerso.Fichier = chemin(QStringLiteral("perso.csv"));
        // The two cases about the station name have an empty function here, and calling one would
        // throw.
        if (c.modifier)
            c.modifier(r, rapport->ReglagesPerso);
        page->Recharger();
        nomRadio = c.radio;
        avertissements.clear();
        optionsAffichees = 0;
        journal()->clear();
        onglet(c.onglet);
        // Created for each case after the log was emptied, so it counts only the lines of this
        // click.
        QSignalSpy lignes(rapport.get(), &TRapportGlobal::LigneJournal);

        cliquer(generer());
        // Exactly one box: the first thing found missing ends the request. The SPPF and custom
        // cases have no station name either, yet they are refused for their file (526) and not for
        // the name (517).
        EXPECT_EQ(avertissements, QStringList({u'\n' + Texte(c.texte)}));
        // Only a missing station name opens the options. The other refusals concern fields of this
        // page.
        EXPECT_EQ(optionsAffichees, c.options ? 1 : 0);
        EXPECT_TRUE(rapport->GenerationPossible());
        // No thread was created, and the button stays usable so the request can be corrected and
        // sent again.
        EXPECT_FALSE(rapport->ThreadRapportGlobal);
        EXPECT_TRUE(generer()->isEnabled());
        EXPECT_TRUE(lignes.isEmpty());
        EXPECT_TRUE(journal()->toPlainText().isEmpty());
    }
    // Checked once after the eight cases, since a file written by one of them would still be
    // there.
    EXPECT_TRUE(QDir(dossier.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(PageRapports, AnSPPFJobFromThePageEndsWithItsBoxAndItsFile)
{
    // The answer has to be in place before the click that opens the dialog.
    archiveChoisie = chemin(QStringLiteral("sppf.zip"));
    onglet("PageSPPF");
    cliquer(w<QPushButton>("SPPF_FichierChoisir"));
    EXPECT_EQ(w<QLineEdit>("SPPF_Fichier")->text(), archiveChoisie);
    EXPECT_EQ(rapport->Reglages.FichierSPPF, archiveChoisie);

    // Before the job: no Stop, no bar, nothing to clear or save.
    EXPECT_FALSE(stop()->isVisible());
    EXPECT_FALSE(barre()->isVisible());
    // The log is empty, so both of its buttons are disabled, though Save is in view when no job
    // runs.
    EXPECT_FALSE(vider()->isEnabled());
    EXPECT_FALSE(enregistrer()->isEnabled());

    // What the page shows each time the job moves on (the page hears the
    // signal first).
    int progressions = 0;
    // Each flag starts true and is combined with every step, so one bad moment is enough to leave
    // it false to the end.
    bool stopVisible = true, enregistrerCache = true, barreVisible = true, genererInactif = true;
    // Slots run in the order they were connected. The page connected itself when it was built, so
    // it has already shown the new position when this function reads it.
    QObject::connect(rapport.get(), &TRapportGlobal::Progression, [&](int position, bool arretPossible) {
        ++progressions;
        stopVisible = stopVisible && stop()->isVisible();
        enregistrerCache = enregistrerCache && !enregistrer()->isVisible();
        barreVisible = barreVisible && barre()->isVisible() && barre()->value() == position;
        genererInactif = genererInactif && !generer()->isEnabled();
        EXPECT_EQ(stop()->isEnabled(), arretPossible);
        // The hint is there exactly when Stop can be used: an empty hint goes with a disabled
        // button.
        EXPECT_EQ(stop()->toolTip().isEmpty(), !arretPossible);
    });
    // Created before the click, so the end of the job cannot be missed however soon it comes.
    QSignalSpy termine(rapport.get(), &TRapportGlobal::RapportTermine);

    cliquer(generer());
    // Already disabled when the click returns, before any progress, so a second job cannot be
    // started from the page.
    EXPECT_FALSE(generer()->isEnabled());
    ASSERT_TRUE(termine.wait(30000));

    // Without a single step the four flags would still be true and prove nothing.
    EXPECT_GT(progressions, 0);
    EXPECT_TRUE(stopVisible);
    EXPECT_TRUE(enregistrerCache);
    EXPECT_TRUE(barreVisible);
    EXPECT_TRUE(genererInactif);
    EXPECT_EQ(barre()->maximum(), 500);

    // The end: the file, the box for a report with warnings (an ISRC is
    // missing), the page back at rest.
    ASSERT_TRUE(QFileInfo::exists(archiveChoisie));
    QString entree;
    // The archive has to hold one entry with some content. Its name, handed back through entree,
    // is made from the station's name.
    EXPECT_FALSE(test::contenuUniqueZip(test::LireFichier(archiveChoisie), entree).isEmpty());
    EXPECT_EQ(entree, QStringLiteral("Radio Test.csv"));
    ASSERT_EQ(fins.size(), 1);
    EXPECT_EQ(fins[0].boite, TBoiteRapport::Information);
    // The box joins two texts with an empty line between them. The log, checked below, ends with
    // the first of them only.
    EXPECT_EQ(fins[0].texte, Texte(538) + QStringLiteral("\n\n") + Texte(539));
    const QStringList lignes = lignesJournal();
    EXPECT_EQ(lignes.value(0), QStringLiteral("Rapport de diffusion SPPF..."));
    EXPECT_EQ(lignes.value(1), QString());
    EXPECT_TRUE(lignes.value(2).startsWith(QStringLiteral("(Avertissement) - ")));
    EXPECT_EQ(lignes.last(), Texte(538));
    EXPECT_FALSE(stop()->isVisible());
    EXPECT_FALSE(barre()->isVisible());
    // Save was hidden while the job ran and takes its place again once Stop is gone.
    EXPECT_TRUE(enregistrer()->isVisible());
    EXPECT_TRUE(enregistrer()->isEnabled());
    EXPECT_TRUE(vider()->isEnabled());
    EXPECT_TRUE(generer()->isEnabled());
}

TEST_F(PageRapports, StopEndsTheRunningJobWithoutAFile)
{
    rapport->Reglages.FichierSCPP = chemin(QStringLiteral("scpp.zip"));
    rapport->Reglages.CodeSCPP = QStringLiteral("ABC123");
    page->Recharger();
    onglet("PageSCPP");
    // The old file serves as a marker: once it has disappeared, the job is known to be running and
    // past the deletion of its target.
    test::EcrireFichier(rapport->Reglages.FichierSCPP, "ancien");
    QSignalSpy termine(rapport.get(), &TRapportGlobal::RapportTermine);
    // Another thread holds the database: the job waits for it (after
    // deleting its target) while the page asks it to stop.
    QSemaphore tenue, rendre;
    // This thread opens a transaction, announces it through tenue and keeps it until rendre is
    // released. The job is then certain to be waiting when Stop comes, whatever the speed of the
    // machine.
    std::unique_ptr<QThread> bloqueur(QThread::create([&] {
        Transaction attente;
        Executer(QStringLiteral("SELECT 1"));
        tenue.release();
        rendre.acquire();
        EXPECT_TRUE(attente.valider());
    }));
    bloqueur->start();
    // Waits until the database is really held. Clicking earlier would let the job slip past and
    // finish.
    tenue.acquire();
    cliquer(generer());
    // The results are only stored for now. An assertion that returned here would leave the other
    // thread waiting for rendre, with nobody to release it.
    const bool supprime = QTest::qWaitFor([&] { return !QFileInfo::exists(rapport->Reglages.FichierSCPP); }, 30000);
    const bool enCours = !rapport->GenerationPossible();
    // The slot is called directly. The button must be disabled at once, while the job has not yet
    // been able to take notice.
    page->RapportGlobal_StopClick();
    EXPECT_FALSE(stop()->isEnabled());
    EXPECT_TRUE(stop()->toolTip().isEmpty());
    // Gives the database back, and the job can go on to the point where it sees the request.
    // wait() then makes sure the thread has ended before the semaphores it uses go away.
    rendre.release();
    bloqueur->wait();
    // The assertions may return from here on, since no thread is blocked any more.
    ASSERT_TRUE(supprime);
    ASSERT_TRUE(enCours);
    ASSERT_TRUE(termine.wait(30000));
    // A job that was stopped ends without a box. Only the last line of the log tells it.
    EXPECT_TRUE(fins.isEmpty());
    EXPECT_EQ(lignesJournal().last(), QStringLiteral("Compilation annulée."));
    // The old file is not brought back and no partial one is left.
    EXPECT_FALSE(QFileInfo::exists(rapport->Reglages.FichierSCPP));
    EXPECT_FALSE(stop()->isVisible());
    EXPECT_TRUE(generer()->isEnabled());

    // Without a job, Stop does nothing.
    page->RapportGlobal_StopClick();
    EXPECT_TRUE(rapport->GenerationPossible());
}

TEST_F(PageRapports, TheLogIsClearedAndSaved)
{
    // The lines are written straight into the log, with no job. This shows that the two buttons
    // follow its content and not the state of a job.
    journal()->appendPlainText(QStringLiteral("Rapport de diffusion SACEM..."));
    journal()->appendPlainText(QString());
    journal()->appendPlainText(QStringLiteral("Compilation réussie."));
    EXPECT_TRUE(vider()->isEnabled());
    EXPECT_TRUE(enregistrer()->isEnabled());

    // Cancelling the dialog writes nothing; a chosen file gets every line.
    cliquer(enregistrer());
    EXPECT_TRUE(QDir(dossier.path()).entryList(QDir::Files).isEmpty());
    journalChoisi = chemin(QStringLiteral("rapport.log"));
    // The old content is longer than the log, so anything left over behind the new text would show
    // in the comparison.
    test::EcrireFichier(journalChoisi, "ancien contenu plus long que le journal lui-même, bien plus long encore");
    cliquer(enregistrer());
    // Each line ends with a newline, the last one and the blank one included.
    EXPECT_EQ(QString::fromUtf8(test::LireFichier(journalChoisi)),
              QStringLiteral("Rapport de diffusion SACEM...\n\nCompilation réussie.\n"));
    // A file that cannot be written is let go without a word.
    journalChoisi = chemin(QStringLiteral("absent/rapport.log"));
    // The folder "absent" does not exist, so the file cannot be opened for writing.
    cliquer(enregistrer());
    EXPECT_TRUE(avertissements.isEmpty());

    cliquer(vider());
    // Emptying the log disables Save as well as Clear, the state the page starts in.
    EXPECT_TRUE(journal()->toPlainText().isEmpty());
    EXPECT_FALSE(vider()->isEnabled());
    EXPECT_FALSE(enregistrer()->isEnabled());
}

TEST_F(PageRapports, EveryControlWritesItsSettingBack)
{
    // Belongs to the report, so it stays valid when the page is destroyed and built again further
    // down.
    TReglagesRapportGlobal &r = rapport->Reglages;
    auto *codeSACEM = w<QLineEdit>("SACEM_CodeDeclarant");
    auto *codeSCPP = w<QLineEdit>("SCPP_CodeDeclarant");
    auto *commentaire = w<QPlainTextEdit>("SCPP_Commentaire");
    auto *repertoire = w<QLineEdit>("SACEM_Repertoire");

    onglet("PageSACEM");
    codeSACEM->setFocus();
    QTest::keyClicks(codeSACEM, QStringLiteral("abcd"));
    // Four letters were typed and three are kept: the field refuses the fourth, and the setting
    // never receives it.
    EXPECT_EQ(r.CodeSACEM, QStringLiteral("abc"));
    dossierChoisi = dossier.path();
    cliquer(w<QPushButton>("SACEM_RepertoireChoisir"));
    EXPECT_EQ(r.RepertoireSACEM, dossier.path());
    // A cancelled folder dialog keeps the folder.
    dossierChoisi.clear();
    // The folder keeps its value when the dialog is cancelled, unlike the archive field below,
    // which is emptied.
    cliquer(w<QPushButton>("SACEM_RepertoireChoisir"));
    EXPECT_EQ(repertoire->text(), dossier.path());
    // The folder is also stored when the text changes without the dialog, and nothing is checked
    // on disk at that moment.
    repertoire->setText(QStringLiteral("/srv/declarations"));
    EXPECT_EQ(r.RepertoireSACEM, QStringLiteral("/srv/declarations"));

    onglet("PageSCPP");
    codeSCPP->setFocus();
    QTest::keyClicks(codeSCPP, QStringLiteral("ABC1234"));
    // Seven characters were typed and the field keeps six.
    EXPECT_EQ(r.CodeSCPP, QStringLiteral("ABC123"));
    commentaire->setFocus();
    QTest::keyClicks(commentaire, QStringLiteral("Declaration"));
    EXPECT_EQ(r.CommentaireSCPP, QStringLiteral("Declaration"));
    // At most 200 characters, typed or pasted.
    commentaire->insertPlainText(QString(250, u'x'));
    // "Declaration" has 11 characters, so 189 of the 250 pasted ones fit: 11 + 189 = 200. The
    // excess is cut and the text typed before it stays.
    EXPECT_EQ(commentaire->toPlainText().size(), 200);
    EXPECT_EQ(r.CommentaireSCPP, QStringLiteral("Declaration") + QString(189, u'x'));
    QTest::keyClick(commentaire, Qt::Key_Y);
    // One more key at the limit changes nothing, in the setting either.
    EXPECT_EQ(r.CommentaireSCPP.size(), 200);

    // The archive dialog: a choice is kept, a cancel empties the field.
    auto *fichierSCPP = w<QLineEdit>("SCPP_Fichier");
    // The path can only come from the dialog, so a cancel is the way to empty the field.
    EXPECT_TRUE(fichierSCPP->isReadOnly());
    archiveChoisie = chemin(QStringLiteral("scpp.zip"));
    cliquer(w<QPushButton>("SCPP_FichierChoisir"));
    EXPECT_EQ(r.FichierSCPP, archiveChoisie);
    archiveChoisie.clear();
    cliquer(w<QPushButton>("SCPP_FichierChoisir"));
    EXPECT_TRUE(fichierSCPP->text().isEmpty());
    EXPECT_TRUE(r.FichierSCPP.isEmpty());
    // It proposes the station's name as one file name, in the folder of
    // the file before; without a name, nothing.
    nomRadio = QStringLiteral("Radio 80/90: \"Live\"");
    // Three dialogs follow. The first opens with the field still empty from the cancel and
    // proposes a bare file name. The second adds the folder of the file just chosen. The third has
    // no station name and proposes nothing.
    archiveChoisie = chemin(QStringLiteral("scpp.zip"));
    cliquer(w<QPushButton>("SCPP_FichierChoisir"));
    cliquer(w<QPushButton>("SCPP_FichierChoisir"));
    nomRadio.clear();
    cliquer(w<QPushButton>("SCPP_FichierChoisir"));
    // The two dialogs before these are skipped with mid(2). The slash, the colon and both quotes
    // each become "_", since they cannot be counted on in a file name.
    EXPECT_EQ(propositions.mid(2),
              QStringList({QStringLiteral("Radio 80_90_ _Live_.zip"), chemin(QStringLiteral("Radio 80_90_ _Live_.zip")),
                           QString()}));

    // The custom tab writes into the core's custom settings.
    archiveChoisie = chemin(QStringLiteral("perso.csv"));
    onglet("OngletRapportPerso");
    cliquer(w<QPushButton>("Personnalise_FichierChoisir"));
    // The custom report's dialog answers with the same member, but its path goes into
    // ReglagesPerso and not into r.
    EXPECT_EQ(rapport->ReglagesPerso.Fichier, archiveChoisie);

    // A new page over the same settings shows them all.
    const TReglagesRapportGlobal avant = r;
    // Destroyed before ouvrir(), which would otherwise build the new page while the old one was
    // still attached to the same report.
    page.reset();
    ASSERT_NO_FATAL_FAILURE(ouvrir());
    EXPECT_EQ(w<QLineEdit>("SACEM_CodeDeclarant")->text(), avant.CodeSACEM);
    EXPECT_EQ(w<QLineEdit>("SACEM_Repertoire")->text(), avant.RepertoireSACEM);
    EXPECT_EQ(w<QLineEdit>("SCPP_CodeDeclarant")->text(), avant.CodeSCPP);
    EXPECT_EQ(w<QPlainTextEdit>("SCPP_Commentaire")->toPlainText(), avant.CommentaireSCPP);
    EXPECT_EQ(w<QLineEdit>("Personnalise_Fichier")->text(), archiveChoisie);
    // Filling the controls can fire the same handlers as typing. These last checks make sure that
    // building the page wrote nothing different back into the settings.
    EXPECT_EQ(r.CommentaireSCPP, avant.CommentaireSCPP);
    EXPECT_EQ(r.Debut, avant.Debut);
    EXPECT_EQ(r.Fin, avant.Fin);
}

TEST_F(PageRapports, TheTabsAndEveryControlCarryTheirNames)
{
    EXPECT_EQ(page->objectName(), QStringLiteral("PageRapports"));
    EXPECT_EQ(page->windowTitle(), QStringLiteral("Rapports"));
    ASSERT_EQ(classeur()->count(), 4);
    // In tab order, and parallel to the captions below: the same index is used for both.
    const char *const pages[] = {"PageSACEM", "PageSCPP", "PageSPPF", "OngletRapportPerso"};
    const QStringList legendes = {QStringLiteral("SACEM"), QStringLiteral("SCPP"), QStringLiteral("SPPF"),
                                  QStringLiteral("Personnalisé")};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(classeur()->widget(i)->objectName(), QLatin1String(pages[i]));
        EXPECT_EQ(classeur()->tabText(i), legendes[i]);
    }
    // The custom report has a tab but is not a declaration, so only the first three captions are
    // expected.
    EXPECT_EQ(page->LibellesDeclarations(), legendes.mid(0, 3));

    EXPECT_EQ(w<QLabel>("RapportGlobal_Label1")->text(), QStringLiteral("Du"));
    // The buddy ties the label to its picker, which gives the picker a name and the label's
    // shortcut a target.
    EXPECT_EQ(w<QLabel>("RapportGlobal_Label1")->buddy(), date1());
    EXPECT_EQ(w<QLabel>("RapportGlobal_Label2")->text(), QStringLiteral("au"));
    EXPECT_EQ(w<QLabel>("RapportGlobal_Label2")->buddy(), date2());
    EXPECT_EQ(generer()->text(), QStringLiteral("Générer"));
    EXPECT_EQ(vider()->text(), QStringLiteral("&Vider"));
    EXPECT_EQ(enregistrer()->text(), QStringLiteral("&Enregistrer"));
    EXPECT_TRUE(journal()->isReadOnly());

    // Every input, on every tab, is named for the screen reader.
    for (QWidget *controle : page->findChildren<QWidget *>()) {
        // Keeps the kinds of control a user acts on or reads a value from. The date pickers count
        // as QAbstractSpinBox, and labels and plain containers are skipped.
        if (!qobject_cast<QAbstractButton *>(controle) && !qobject_cast<QLineEdit *>(controle)
            && !qobject_cast<QPlainTextEdit *>(controle) && !qobject_cast<QComboBox *>(controle)
            && !qobject_cast<QAbstractSpinBox *>(controle) && !qobject_cast<QProgressBar *>(controle))
            continue;
        // The pieces Qt builds inside its own controls are named by them.
        if (controle->objectName().startsWith(QLatin1String("qt_")) || controle->objectName().isEmpty())
            continue;
        // A button without a name of its own is announced by its text, so the text is accepted for
        // buttons. Any other control needs an accessible name.
        const QString nom = controle->accessibleName().isEmpty()
            ? (qobject_cast<QAbstractButton *>(controle) ? qobject_cast<QAbstractButton *>(controle)->text()
                                                         : QString())
            : controle->accessibleName();
        // The object name in the message tells which control failed, as the loop goes through the
        // controls of all tabs, hidden ones included.
        EXPECT_FALSE(nom.isEmpty()) << controle->objectName().toStdString();
    }
}

} // namespace
