// The tab "Rapports généraux" offscreen over a fixture database: when
// "Générer" is allowed, its messages, the sort list (arrows, Shift or Ctrl
// with Up and Down, a drag) and the period pickers that keep start before end.
#include "advertising/ad_global_report.h"
#include "advertising/ui/ad_global_report_page.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/texts.h"
#include "foundation/workers.h"
#include "support/database_fixture.h"
#include "support/dialog_capture.h"
#include "support/environment.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <gtest/gtest.h>

#include <memory>

using namespace ondi;

namespace {

// Drives the general report page with real button clicks, key presses and handler calls over a
// database holding one campaign and one past airing. The page writes what the user picks into
// rapport.Reglages, and the tests read the result there as well as on the controls. Boxes and file
// choosers never reach a user: the captures answer them, with choix as the chosen path and
// messages as the log of boxes. A report runs on a worker thread, so a test that starts one waits
// with attendreFin before it looks at the messages or the file.
class PageRapportPubliciteGlobal : public test::FixtureBase
{
protected:
    void SetUp() override
    {
        RetablirTextesFrancais();
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        ASSERT_TRUE(dossier.isValid());
        Executer("INSERT INTO pub_campagnes (id, nom, repertoire_source, actif, id_annonceur, periode_debut, "
                 "periode_fin, commentaire) VALUES (1, 'Radio', '/b', -1, 0, 0, 0, '')");
        // The airing lies one hour before now and was entered an hour before that, so it belongs
        // to the history and not to the programme.
        Executer("INSERT INTO pub_diffusions (date, date_entree, rang, id_campagne, auditeurs) VALUES (?, ?, 1, 1, 5)",
                 {MaintenantUnixLocale() - 3600, MaintenantUnixLocale() - 7200});
        page = std::make_unique<TPageRapportPubliciteGlobal>(rapport);
        // Each box as its kind, its title and its text.
        dialogues.Repondre = [this](const TBoite &b) {
            // The icon becomes the first word of the entry, so one string comparison checks the
            // kind of box, its title and its text together.
            const QString genre = b.icone == QMessageBox::Warning ? QStringLiteral("avertir")
                : b.icone == QMessageBox::Information             ? QStringLiteral("informer")
                : b.icone == QMessageBox::Critical                ? QStringLiteral("erreur")
                                                                  : QStringLiteral("autre");
            messages << genre + u':' + b.titre + u':' + b.texte;
            return QMessageBox::Ok;
        };
        // The path is read when the chooser opens, not when this is set, so choisir can change it
        // before each click.
        dialogues.CheminChoisi = [this](const TChoixFichier &) { return choix; };
    }

    // The page goes first because it was built on rapport; the worker is then stopped while
    // rapport still exists and before the base fixture tears down what it set up.
    void TearDown() override
    {
        page.reset();
        ArreterThread(rapport.ThreadRapportPubliciteGlobal, true);
        FixtureBase::TearDown();
    }

    void choisir(const QString &chemin)
    {
        choix = chemin;
        QTest::mouseClick(page->Publicite_RapportGlobal_FichierChoisir, Qt::LeftButton);
    }

    // One digit per criterion, in list order: "0123" is the starting order, and "0132" means the
    // last two have changed places.
    QString ordre() const { return rapport.Reglages.Classement; }

    // Runs the calls and events waiting on the test's thread while it polls, then asks for two
    // things at once: an idle worker and at least one box. A box left from an earlier step would
    // meet the second condition too soon, so messages must be cleared before each new run.
    bool attendreFin()
    {
        return test::Attendre([this] {
            DrainerAppelsSynchrones();
            QCoreApplication::processEvents();
            return !rapport.ThreadRapportPubliciteGlobal.Occupe() && !messages.isEmpty();
        });
    }

    QTemporaryDir dossier;
    // Declared before page, so that it also outlives the page when members are destroyed in
    // reverse order.
    TRapportPubliciteGlobal rapport;
    std::unique_ptr<TPageRapportPubliciteGlobal> page;
    test::DialoguesCaptures dialogues;
    QString choix;
    QStringList messages;
};

// The rows follow one rule: the button needs a usable file, and either the period option or at
// least one of the two boxes. The third row has a file but nothing to report, the fifth has every
// option but no usable file, and both leave it disabled.
TEST_F(PageRapportPubliciteGlobal, GenererSuitLeFichierEtLesOptions)
{
    struct Cas
    {
        bool fichierValide;
        bool periode;
        bool historique;
        bool programmation;
        bool generer;
    };
    const QList<Cas> cas{
        {true, false, true, false, true}, {true, false, false, true, true}, {true, false, false, false, false},
        {true, true, false, false, true}, {false, true, true, true, false}, {false, false, true, false, false},
    };
    for (const Cas &c : cas) {
        // Neither file exists yet. What differs is the folder: "absent" was never created, so the
        // second path could not be written.
        choisir(c.fichierValide ? dossier.filePath(QStringLiteral("r.csv"))
                                : dossier.filePath(QStringLiteral("absent/r.csv")));
        page->Publicite_RapportGlobal_Historique->setChecked(c.historique);
        page->Publicite_RapportGlobal_Programmation->setChecked(c.programmation);
        if (c.periode)
            page->Publicite_RapportGlobal_Option2_Heure1Click();
        else
            page->Publicite_RapportGlobal_ProgrammationClick();
        // The four inputs are streamed out so that a failure tells which row of the table it came
        // from.
        EXPECT_EQ(page->Publicite_RapportGlobal_Generer->isEnabled(), c.generer)
            << c.fichierValide << c.periode << c.historique << c.programmation;
        EXPECT_EQ(rapport.Reglages.ParPeriode, c.periode);
    }
    // The dialog cancelled: the file edit is emptied.
    choisir(QString());
    EXPECT_TRUE(page->Publicite_RapportGlobal_Fichier->text().isEmpty());
    EXPECT_TRUE(page->Publicite_RapportGlobal_Fichier->isReadOnly());
}

// Three outcomes in turn: no file chosen, a report written, and a path that cannot be written.
// Each gives exactly one box, since the whole list of messages is compared.
TEST_F(PageRapportPubliciteGlobal, GenererEcritLeFichierOuDitPourquoiNon)
{
    // The handler is called directly, so its own check is tested whatever the state of the button.
    page->Publicite_RapportGlobal_GenererClick();
    EXPECT_EQ(messages, QStringList{QStringLiteral("avertir:Ondivelkaster:\n") + Texte(526)});
    // A refusal comes before any worker is made.
    EXPECT_FALSE(rapport.ThreadRapportPubliciteGlobal);

    messages.clear();
    const QString chemin = dossier.filePath(QStringLiteral("r.csv"));
    choisir(chemin);
    page->Publicite_RapportGlobal_Historique->setChecked(true);
    page->Publicite_RapportGlobal_ProgrammationClick();
    QTest::mouseClick(page->Publicite_RapportGlobal_Generer, Qt::LeftButton);
    ASSERT_TRUE(attendreFin());
    // The two colons in a row stand for an empty title; the text itself starts with a line break.
    EXPECT_EQ(messages, QStringList{QStringLiteral("informer::\n") + Texte(502)});
    EXPECT_TRUE(QFile::exists(chemin));
    EXPECT_TRUE(page->Publicite_RapportGlobal_Generer->isEnabled());

    messages.clear();
    const QString bloque = dossier.filePath(QStringLiteral("bloque.csv"));
    // A folder takes the name of the report. Its parent exists, so the path is accepted and the
    // button works, but opening it as a file fails, and the error comes from the worker's run.
    ASSERT_TRUE(QDir().mkpath(bloque));
    choisir(bloque);
    // The chooser proposed the file chosen before, as a CSV file.
    const TChoixFichier &demande = dialogues.choix.last().choix;
    EXPECT_EQ(demande.mode, TChoixFichier::Mode::Enregistrer);
    EXPECT_EQ(demande.dossier, dossier.path());
    EXPECT_EQ(demande.fichier, QStringLiteral("r.csv"));
    EXPECT_EQ(demande.filtres, QStringList{QStringLiteral("CSV (*.csv)")});
    EXPECT_EQ(demande.suffixe, QStringLiteral("csv"));
    QTest::mouseClick(page->Publicite_RapportGlobal_Generer, Qt::LeftButton);
    ASSERT_TRUE(attendreFin());
    EXPECT_EQ(messages, QStringList{QStringLiteral("erreur::\n") + Texte(504)});
}

// Each move is checked through the digits in Reglages.Classement, which have to follow the list
// whether a key, a button or the model moved the item.
TEST_F(PageRapportPubliciteGlobal, LaListeDeClassementSeReordonne)
{
    QListWidget *liste = page->Publicite_RapportGlobal_ClassementListe;
    ASSERT_EQ(liste->count(), 4);
    EXPECT_EQ(liste->item(0)->text(), QStringLiteral("Date"));
    EXPECT_EQ(liste->currentRow(), 0);
    // The first row is current, so there is nothing above it to move past.
    EXPECT_FALSE(page->Publicite_RapportGlobal_ClassementHaut->isEnabled());
    EXPECT_TRUE(page->Publicite_RapportGlobal_ClassementBas->isEnabled());

    struct Cas
    {
        Qt::KeyboardModifiers modificateurs;
        Qt::Key touche;
        const char *ordre;
    };
    // The cases build on each other. Shift+Down turns 0123 into 0132; row 2 then holds 3, and
    // Ctrl+Down brings back 0123. Both modifiers together, or none, must leave the order as it is.
    for (const Cas &c : QList<Cas>{{Qt::ShiftModifier, Qt::Key_Down, "0132"},
                                   {Qt::ControlModifier, Qt::Key_Down, "0123"},
                                   {Qt::ShiftModifier | Qt::ControlModifier, Qt::Key_Up, "0123"},
                                   {Qt::NoModifier, Qt::Key_Up, "0123"}}) {
        liste->setCurrentRow(2);
        QTest::keyClick(liste, c.touche, c.modificateurs);
        EXPECT_EQ(ordre(), QString::fromLatin1(c.ordre)) << c.ordre;
    }
    // Set again because a plain Up, the last case, moves the current row without moving the item.
    liste->setCurrentRow(2);
    QTest::keyClick(liste, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(ordre(), QStringLiteral("0213"));
    // The current row follows the moved item from 2 to 1, so the next clicks act on the same
    // criterion.
    EXPECT_EQ(liste->currentRow(), 1);
    // Criterion 2 goes from 0213 to 0123, then to 0132, where it is last and the down button has
    // to go grey.
    QTest::mouseClick(page->Publicite_RapportGlobal_ClassementBas, Qt::LeftButton);
    QTest::mouseClick(page->Publicite_RapportGlobal_ClassementBas, Qt::LeftButton);
    EXPECT_EQ(ordre(), QStringLiteral("0132"));
    EXPECT_FALSE(page->Publicite_RapportGlobal_ClassementBas->isEnabled());

    // The fourth item dragged onto the first.
    ASSERT_TRUE(liste->model()->moveRow(QModelIndex(), 3, QModelIndex(), 0));
    // Row 3 of 0132 holds criterion 2, so moving it to the front gives 2013.
    EXPECT_EQ(ordre(), QStringLiteral("2013"));
    EXPECT_EQ(liste->item(0)->text(), QStringLiteral("Annonceur"));

    page->Publicite_RapportGlobal_Regroupement3->click();
    // This grouping has its own criteria: 0 and 1 disappear, and 4, the number of airings, comes
    // first.
    EXPECT_EQ(ordre(), QStringLiteral("423"));
    EXPECT_EQ(liste->item(0)->text(), QStringLiteral("Nombre de diffusions"));
    EXPECT_EQ(rapport.Reglages.Regroupement, kRegroupementPubParAnnonceur);
    // While the settings load, a grouping leaves the list alone.
    page->HorlogeActive = [] { return false; };
    page->Publicite_RapportGlobal_Regroupement2->click();
    EXPECT_EQ(ordre(), QStringLiteral("423"));
}

// Whichever end is edited wins, and the other one is moved onto it with date and time together.
// Start and end may be equal.
TEST_F(PageRapportPubliciteGlobal, LaPeriodeGardeSonDebutAvantSaFin)
{
    const QDate jour(2026, 12, 16);
    // The start is set first and the end after it, so these four steps don't push each other
    // whatever the pickers held before.
    page->Publicite_RapportGlobal_Option2_Date1->setDate(jour);
    page->Publicite_RapportGlobal_Option2_Heure1->setTime(QTime(8, 0));
    page->Publicite_RapportGlobal_Option2_Date2->setDate(jour.addDays(2));
    page->Publicite_RapportGlobal_Option2_Heure2->setTime(QTime(9, 30));

    // The start jumps to the 21st at 8:00, past the end on the 18th at 9:30. The end takes over
    // the time too, so 9:30 becomes 8:00.
    page->Publicite_RapportGlobal_Option2_Date1->setDate(jour.addDays(5));
    EXPECT_EQ(page->Publicite_RapportGlobal_Option2_Date2->date(), jour.addDays(5));
    EXPECT_EQ(page->Publicite_RapportGlobal_Option2_Heure2->time(), QTime(8, 0));

    // The other direction: an end on the 17th at 8:00 falls before the start on the 21st and pulls
    // it back to the 17th.
    page->Publicite_RapportGlobal_Option2_Date2->setDate(jour.addDays(1));
    EXPECT_EQ(page->Publicite_RapportGlobal_Option2_Date1->date(), jour.addDays(1));
    EXPECT_EQ(page->Publicite_RapportGlobal_Option2_Heure1->time(), QTime(8, 0));
    EXPECT_EQ(rapport.Reglages.Debut, UnixLocale(QDateTime(jour.addDays(1), QTime(8, 0))));
    EXPECT_EQ(rapport.Reglages.Fin, UnixLocale(QDateTime(jour.addDays(1), QTime(8, 0))));

    // A click on a picker chooses the period option.
    page->Publicite_RapportGlobal_ProgrammationClick();
    QTest::mouseClick(page->Publicite_RapportGlobal_Option2_Date2, Qt::LeftButton);
    EXPECT_TRUE(page->Publicite_RapportGlobal_Option2_Radio->isChecked());
}

} // namespace
