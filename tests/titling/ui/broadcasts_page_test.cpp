// The broadcast editor against a real database: which names may be added,
// what add, rename and delete store, the time fields with their green and
// maroon reports, the deferred save of the times, the ad-free box asking
// advertising for the days it frees, and the labels the page shows.
#include "foundation/database.h"
#include "titling/titling_lists.h"
#include "foundation/texts.h"
#include "support/database_fixture.h"
#include "support/dialog_capture.h"
#include "support/local_time.h"
#include "titling/broadcasts.h"
#include "titling/ui/broadcasts_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <tuple>

using namespace ondi;

namespace {

// Local Unix seconds of a wall-clock reading; 2026-07-06 is a Monday.
qint64 T(int jour, int heure, int minute)
{
    // Year and month are fixed, so jour alone picks the weekday: 6 is Monday, 7 is Tuesday.
    return test::UnixLocal(2026, 7, jour, heure, minute);
}

// Builds a source in memory only, with the two fields the page's combo needs; the other fields
// keep their defaults.
TTitreSource Source(qint64 id, const QString &nom)
{
    TTitreSource s;
    s.Id = id;
    s.Nom = nom;
    return s;
}

const QColor kVert(0, 128, 0);
const QColor kMarron(128, 0, 0);

// Drives the real page through its named controls, then checks three places: the Emissions list in
// memory, the table and the widgets. SetUp builds the broadcasts without a page; each test calls
// creer() once its sources or stored rows are ready.
class PageEmissions : public test::FixtureBase
{
protected:
    TListesTitrage listes;
    std::unique_ptr<TEmissions> emissions;
    std::unique_ptr<TPageEmissions> page;
    // One entry for each recalculation asked of advertising, with its arguments in call order.
    QList<std::tuple<qint64, qint64, int, int>> demandes;
    test::DialoguesCaptures dialogues;
    // Read when a dialog opens, not when the page is built, so a test can change its answer
    // between two clicks.
    bool reponse = true;
    // Monday at 09:00, the time the broadcasts take as now.
    qint64 maintenant = T(6, 9, 0);

    void SetUp() override
    {
        // The tests compare literal French texts, so the wording is reset before anything is
        // built.
        RetablirTextesFrancais();
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        emissions = std::make_unique<TEmissions>();
        emissions->Maintenant = [this] { return maintenant; };
        emissions->DemanderRecalculPublicites = [this](qint64 d, qint64 f, int j, int delai) {
            demandes << std::make_tuple(d, f, j, delai);
        };
    }
    void TearDown() override
    {
        // The page was built on a reference to the broadcasts, so it goes first; the broadcasts go
        // next, while the database still stands.
        page.reset();
        emissions.reset();
        FixtureBase::TearDown();
    }

    // Kept out of SetUp because the page fills its combos while it is being built, so sources and
    // loaded broadcasts must be there beforehand.
    void creer()
    {
        page = std::make_unique<TPageEmissions>(*emissions, listes);
        dialogues.Repondre = [this](const TBoite &) { return reponse ? QMessageBox::Yes : QMessageBox::No; };
    }

    // Finds a control by its object name, so these names are part of what the page must keep. A
    // missing one, or one of another widget class, is reported by name.
    template<class W> W *controle(const char *nom)
    {
        W *w = page->findChild<W *>(QString::fromLatin1(nom));
        EXPECT_NE(w, nullptr) << nom;
        return w;
    }
    QComboBox *liste() { return controle<QComboBox>("EmissionListe"); }
    QPushButton *ajouter() { return controle<QPushButton>("EmissionAjouter"); }
    QPushButton *renommer() { return controle<QPushButton>("EmissionRenommer"); }
    QPushButton *supprimer() { return controle<QPushButton>("EmissionSupprimer"); }
    QLabel *info() { return controle<QLabel>("EmissionLabelInfo"); }
    QLineEdit *lundi() { return controle<QLineEdit>("EmissionEditLundi"); }

    // Types a name into the combo as the user would.
    void taper(const QString &nom)
    {
        liste()->lineEdit()->selectAll();
        // The keys arrive one by one, so the page reacts to each partial name; the checks concern
        // the state after the last key.
        QTest::keyClicks(liste()->lineEdit(), nom);
    }
    // Picks a name from the combo's list.
    void choisir(const QString &nom)
    {
        // Qt reports no index change when the same index is set again. Passing through -1 makes
        // the choice count even if the name is already current.
        liste()->setCurrentIndex(-1);
        liste()->setCurrentIndex(liste()->findText(nom));
    }
    void ajouterEmission(const QString &nom)
    {
        // Sets the whole text at once, which also lets accented names through, then relies on the
        // page to enable the button for it.
        liste()->setEditText(nom);
        ASSERT_TRUE(ajouter()->isEnabled()) << nom.toStdString();
        ajouter()->click();
    }
    void saisir(const char *champ, const QString &texte)
    {
        QLineEdit *e = controle<QLineEdit>(champ);
        // The selection makes the first key replace the old times. The page then sees unfinished
        // ranges until the last key.
        e->selectAll();
        QTest::keyClicks(e, texte);
    }

    QStringList elements()
    {
        QStringList noms;
        for (int i = 0; i < liste()->count(); ++i)
            noms << liste()->itemText(i);
        return noms;
    }
    // Returns each column as text, so expected numbers are written as strings, such as "3" for a
    // count.
    QList<QStringList> lignes(const QString &sql)
    {
        QList<QStringList> resultat;
        Requete r(sql);
        while (r.suivante()) {
            QStringList ligne;
            for (int c = 0; c < r.nombreColonnes(); ++c)
                ligne << r.texte(c);
            resultat << ligne;
        }
        return resultat;
    }
};

} // namespace

TEST_F(PageEmissions, AddsOnlyNewNamesAndKeepsTheComboSorted)
{
    creer();
    EXPECT_FALSE(ajouter()->isEnabled());
    EXPECT_FALSE(controle<QCheckBox>("EmissionCheckLundi")->isEnabled());
    QSignalSpy ajoutees(page.get(), &TPageEmissions::EmissionAjoutee);

    // The spaces around the name are dropped when it is added: the row and the combo below both
    // read "Matin".
    taper("  Matin ");
    EXPECT_TRUE(ajouter()->isEnabled());
    EXPECT_FALSE(renommer()->isEnabled()); // nothing shown to rename
    EXPECT_FALSE(supprimer()->isEnabled());
    // Enter neither adds nor inserts the typed name.
    QTest::keyClick(liste()->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(emissions->Emissions.isEmpty());
    EXPECT_EQ(liste()->count(), 0);

    ajouter()->click();
    ASSERT_EQ(emissions->Emissions.size(), 1);
    const qint64 id = emissions->Emissions[0].Id;
    EXPECT_GT(id, 0);
    // A new broadcast stores seven day entries, Monday first. Each has 0 for an unticked day, then
    // -1 and -1 for a start and an end not yet set.
    EXPECT_EQ(lignes("SELECT id, message, parametres FROM emissions"),
              (QList<QStringList>{{QString::number(id), "Matin", QString("0*-1$-1|").repeated(7)}}));
    // EmissionAffichee is a position in Emissions, not a database id; -1 means that none is shown.
    EXPECT_EQ(emissions->EmissionAffichee, 0);
    EXPECT_EQ(liste()->currentText(), "Matin");
    EXPECT_TRUE(controle<QCheckBox>("EmissionCheckLundi")->isEnabled());
    EXPECT_FALSE(ajouter()->isEnabled());
    EXPECT_TRUE(supprimer()->isEnabled());
    ASSERT_EQ(ajoutees.count(), 1);
    EXPECT_EQ(ajoutees.at(0).at(0).toLongLong(), id);
    EXPECT_EQ(ajoutees.at(0).at(1).toString(), "Matin");

    // The same name in another case finds the broadcast instead.
    taper("MATIN");
    EXPECT_FALSE(ajouter()->isEnabled());
    EXPECT_TRUE(supprimer()->isEnabled());
    EXPECT_TRUE(lundi()->isEnabled());

    for (const char *refuse : {"#x", "-x", "   ", ""}) {
        taper(refuse);
        EXPECT_FALSE(ajouter()->isEnabled()) << refuse;
        EXPECT_FALSE(renommer()->isEnabled()) << refuse;
        EXPECT_FALSE(supprimer()->isEnabled()) << refuse;
        // Not found: the editor is disabled but keeps what it showed.
        EXPECT_FALSE(lundi()->isEnabled()) << refuse;
        EXPECT_EQ(emissions->EmissionAffichee, 0);
    }
    // The call goes around the disabled button, so the handler itself has to refuse the name.
    page->EmissionAjouterClick(); // even called directly, "" is not added
    EXPECT_EQ(emissions->Emissions.size(), 1);

    ajouterEmission("soir");
    ajouterEmission("Après-midi");
    // The combo sorts by name, whereas Emissions keeps the order of adding, so a combo index must
    // not be used as a position in Emissions.
    EXPECT_EQ(elements(), (QStringList{"Après-midi", "Matin", "soir"}));
    EXPECT_EQ(lignes("SELECT count(*) FROM emissions").at(0).at(0), "3");
}

TEST_F(PageEmissions, TimeFieldsReportStoredOverlappingAndInvalidRanges)
{
    creer();
    ajouterEmission("Matin");
    controle<QCheckBox>("EmissionCheckLundi")->click();
    saisir("EmissionEditLundi", "10:00 - 11:00");
    // Times are minutes since midnight: 10:00 is 10 * 60 = 600 and 11:00 is 660. The leading 1 is
    // the ticked box.
    EXPECT_EQ(emissions->Emissions[0].Jours[0], (TPlageJour{1, 600, 660}));
    EXPECT_EQ(info()->text(), "Horaire de Lundi en mémoire");
    EXPECT_EQ(info()->palette().color(QPalette::WindowText), kVert);

    ajouterEmission("Midi");
    EXPECT_EQ(emissions->EmissionAffichee, 1);
    // A second broadcast shares 11:00 with the first.
    controle<QCheckBox>("EmissionCheckLundi")->click();
    // Both ends belong to a range, so 600 to 660 and 660 to 720 clash on minute 660 alone.
    saisir("EmissionEditLundi", "11:00-12:00");
    // A refused range leaves the day ticked but without times, so the clash never reaches the
    // stored data.
    EXPECT_EQ(emissions->Emissions[1].Jours[0], (TPlageJour{1, -1, -1}));
    // The report names the broadcast that already holds the time.
    EXPECT_EQ(info()->text(), Texte(40) + "\n\"Matin\"");
    EXPECT_EQ(info()->palette().color(QPalette::WindowText), kMarron);

    // Tuesday is free of the first broadcast.
    controle<QCheckBox>("EmissionCheckMardi")->click();
    saisir("EmissionEditMardi", "11:00-12:00");
    EXPECT_EQ(emissions->Emissions[1].Jours[1], (TPlageJour{1, 660, 720}));
    EXPECT_EQ(info()->text(), "Horaire de Mardi en mémoire");

    // An end before its start, a text that is no time and an hour past 23 are all refused. The
    // first follows a valid 660 to 720, which shows that bad input drops the earlier times instead
    // of keeping them.
    for (const char *invalide : {"12:00 - 11:00", "abc", "25:00 - 26:00"}) {
        saisir("EmissionEditMardi", invalide);
        EXPECT_EQ(emissions->Emissions[1].Jours[1], (TPlageJour{1, -1, -1})) << invalide;
        EXPECT_EQ(info()->text(), "Horaire de Mardi non validé") << invalide;
        EXPECT_EQ(info()->palette().color(QPalette::WindowText), kMarron);
    }

    // Leaving a field clears the report; entering one checks it again.
    QFocusEvent sortie(QEvent::FocusOut);
    // The focus events are sent by hand, so the test does not depend on the window really having
    // the keyboard focus.
    QCoreApplication::sendEvent(controle<QLineEdit>("EmissionEditMardi"), &sortie);
    EXPECT_EQ(info()->text(), "");
    QFocusEvent entree(QEvent::FocusIn);
    QCoreApplication::sendEvent(lundi(), &entree);
    // Monday still holds the refused 11:00-12:00, so entering the field finds the same clash
    // again.
    EXPECT_EQ(info()->text(), Texte(40) + "\n\"Matin\"");

    // Unchecking a day keeps its times and re-reads its field.
    saisir("EmissionEditMardi", "13:00-14:00");
    controle<QCheckBox>("EmissionCheckMardi")->click();
    // Only the first number changes: 13:00 and 14:00 stay as 780 and 840, ready for the day to be
    // ticked again.
    EXPECT_EQ(emissions->Emissions[1].Jours[1], (TPlageJour{0, 780, 840}));

    // Showing the first again fills its fields without touching anything.
    const auto avant = emissions->Emissions;
    choisir("Matin");
    EXPECT_EQ(lundi()->text(), "10:00 - 11:00");
    // A day without times shows the bare separator.
    EXPECT_EQ(controle<QLineEdit>("EmissionEditMardi")->text(), " - ");
    EXPECT_TRUE(controle<QCheckBox>("EmissionCheckLundi")->isChecked());
    EXPECT_FALSE(controle<QCheckBox>("EmissionCheckMardi")->isChecked());
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(emissions->Emissions[i].Jours, avant[i].Jours);
}

TEST_F(PageEmissions, TimeEditsAreStoredOnceAfterTheLastOne)
{
    creer();
    ajouterEmission("Matin");
    controle<QCheckBox>("EmissionCheckLundi")->click();
    // Each timeout of this timer stands for one deferred save, so counting them counts the writes.
    QSignalSpy sauvegardes(&emissions->HorlogeSauvegardeEmissions(), &QTimer::timeout);
    saisir("EmissionEditLundi", "10:00 - 11:00");
    // This second edit comes while the first is still waiting to be saved, and both must end in a
    // single write.
    saisir("EmissionEditLundi", "10:00 - 11:30");
    EXPECT_TRUE(emissions->HorlogeSauvegardeEmissions().isActive());
    EXPECT_EQ(sauvegardes.count(), 0);
    // The row still has the Monday entry written when the broadcast was added; only memory holds
    // the new times.
    EXPECT_EQ(lignes("SELECT parametres FROM emissions").at(0).at(0).left(8), "0*-1$-1|");

    ASSERT_TRUE(sauvegardes.wait(10000));
    EXPECT_EQ(sauvegardes.count(), 1);
    // The last edit wins: 11:30 is 11 * 60 + 30 = 690.
    EXPECT_EQ(lignes("SELECT parametres FROM emissions").at(0).at(0).left(10), "1*600$690|");
}

TEST_F(PageEmissions, AdFreeBoxAndSourceAreStoredAtOnce)
{
    listes.SourcesTitrage.elements = {Source(7, "Flux"), Source(9, "Fichier")};
    creer();
    // Two sources and a leading entry for no source, which is index 0 and is stored as -1.
    EXPECT_EQ(controle<QComboBox>("EmissionSourceTitrage")->count(), 3);
    ajouterEmission("Matin");
    controle<QCheckBox>("EmissionCheckLundi")->click();
    saisir("EmissionEditLundi", "10:00 - 11:00");
    controle<QCheckBox>("EmissionCheckMercredi")->click();
    saisir("EmissionEditMercredi", "14:00 - 15:00");
    // Changing hours asks nothing of advertising as long as the box is unticked.
    ASSERT_TRUE(demandes.isEmpty());

    // Clicking the caption toggles the box.
    QTest::mouseClick(controle<QLabel>("EmissionLabelPublicites"), Qt::LeftButton);
    EXPECT_TRUE(controle<QCheckBox>("EmissionCheckPublicites")->isChecked());
    // Ticking the box saves the whole broadcast at once, including the times that were waiting, so
    // the deferred save is cancelled. The row read next already has Monday's 600 to 660.
    EXPECT_FALSE(emissions->HorlogeSauvegardeEmissions().isActive());
    EXPECT_EQ(lignes("SELECT pub_desactivee, substr(parametres, 1, 10) FROM emissions"),
              (QList<QStringList>{{"-1", "1*600$660|"}}));
    // The third value holds one bit per day: 1 for Monday plus 4 for Wednesday gives 5, the two
    // days with hours.
    EXPECT_EQ(demandes, (QList<std::tuple<qint64, qint64, int, int>>{{-1, -1, 5, 2}}));

    controle<QComboBox>("EmissionSourceTitrage")->setCurrentIndex(2);
    // The row keeps the source's id, 9, not its place in the combo, 2.
    EXPECT_EQ(lignes("SELECT source_titrage FROM emissions").at(0).at(0), "9");
    controle<QComboBox>("EmissionSourceTitrage")->setCurrentIndex(0);
    EXPECT_EQ(lignes("SELECT source_titrage FROM emissions").at(0).at(0), "-1");

    // Refilled after the sources changed, the combo still shows the source.
    controle<QComboBox>("EmissionSourceTitrage")->setCurrentIndex(1);
    // The new source pushes source 7 from index 1 to index 2. The refill must find it again by id
    // and must not take the move for a new choice.
    listes.SourcesTitrage.elements.prepend(Source(3, "Autre"));
    page->RemplirSourcesTitrage();
    EXPECT_EQ(controle<QComboBox>("EmissionSourceTitrage")->currentIndex(), 2);
    EXPECT_EQ(emissions->Emissions[0].SourceTitrage, 7);
}

TEST_F(PageEmissions, DeleteAsksThenShowsTheNeighbourAndEmptiesTheEditorAtTheEnd)
{
    creer();
    ajouterEmission("A");
    ajouterEmission("B");
    ajouterEmission("C");
    // Read now, because after the deletion position 1 belongs to C.
    const qint64 idB = emissions->Emissions[1].Id;
    choisir("B");
    QSignalSpy supprimees(page.get(), &TPageEmissions::EmissionSupprimee);

    reponse = false;
    supprimer()->click();
    EXPECT_EQ(dialogues.Textes(), QStringList{"\nSupprimer l'émission sélectionnée ?"});
    // Answering no leaves the list whole; the dialog's text was recorded either way.
    EXPECT_EQ(emissions->Emissions.size(), 3);

    reponse = true;
    supprimer()->click();
    ASSERT_EQ(supprimees.count(), 1);
    EXPECT_EQ(supprimees.at(0).at(0).toLongLong(), idB);
    EXPECT_EQ(lignes("SELECT message FROM emissions ORDER BY id"), (QList<QStringList>{{"A"}, {"C"}}));
    EXPECT_EQ(elements(), (QStringList{"A", "C"}));
    // The one now at the same position.
    EXPECT_EQ(emissions->EmissionAffichee, 1);
    EXPECT_EQ(liste()->currentText(), "C");

    supprimer()->click();
    // C was the last one and nothing took its place, so the page falls back to the one before it.
    EXPECT_EQ(liste()->currentText(), "A");
    controle<QCheckBox>("EmissionCheckLundi")->click();
    // Gives the last broadcast a ticked day and times, so the checks below prove that the editor
    // is really emptied, not just disabled.
    saisir("EmissionEditLundi", "10:00 - 11:00");
    supprimer()->click();
    EXPECT_TRUE(emissions->Emissions.isEmpty());
    EXPECT_EQ(emissions->EmissionAffichee, -1);
    EXPECT_EQ(lignes("SELECT count(*) FROM emissions").at(0).at(0), "0");
    EXPECT_EQ(liste()->count(), 0);
    EXPECT_EQ(liste()->currentText(), "");
    EXPECT_FALSE(lundi()->isEnabled());
    EXPECT_EQ(lundi()->text(), "");
    EXPECT_FALSE(controle<QCheckBox>("EmissionCheckLundi")->isChecked());
    EXPECT_FALSE(supprimer()->isEnabled());
    EXPECT_FALSE(ajouter()->isEnabled());
    EXPECT_FALSE(renommer()->isEnabled());
}

TEST_F(PageEmissions, RenameReplacesTheNameEverywhere)
{
    creer();
    ajouterEmission("Matin");
    ajouterEmission("Soir");
    choisir("Matin");
    const qint64 id = emissions->Emissions[0].Id;
    QSignalSpy renommees(page.get(), &TPageEmissions::EmissionRenommee);

    taper("Soir"); // taken
    EXPECT_FALSE(renommer()->isEnabled());
    // Typing a name that exists shows that broadcast, so the editor has moved to Soir and Matin
    // must be chosen again before the rename.
    EXPECT_EQ(emissions->EmissionAffichee, 1);
    choisir("Matin");
    // A leading dash is refused for a rename just as it is for a new name.
    taper("-Matinale");
    EXPECT_FALSE(renommer()->isEnabled());
    // The typed name matches no broadcast, so Matin stays the one shown and is the one renamed.
    // The spaces are dropped here too.
    liste()->setEditText(" Zénith "); // pasted: the test keyboard has no accents
    ASSERT_TRUE(renommer()->isEnabled());
    renommer()->click();

    EXPECT_EQ(emissions->Emissions[0].Nom, "Zénith");
    // Looking the row up by its old id shows that it was updated in place, not deleted and added
    // again.
    EXPECT_EQ(lignes("SELECT message FROM emissions WHERE id = " + QString::number(id)).at(0).at(0), "Zénith");
    // The combo is sorted again: the broadcast moves from before Soir to after it.
    EXPECT_EQ(elements(), (QStringList{"Soir", "Zénith"}));
    ASSERT_EQ(renommees.count(), 1);
    EXPECT_EQ(renommees.at(0).at(0).toLongLong(), id);
    EXPECT_EQ(renommees.at(0).at(1).toString(), "Zénith");
    // The renamed broadcast is shown and editable again.
    EXPECT_EQ(emissions->EmissionAffichee, 0);
    EXPECT_TRUE(lundi()->isEnabled());
    EXPECT_TRUE(supprimer()->isEnabled());
}

TEST_F(PageEmissions, StartUpShowPlanningTextAndTheRecordingLock)
{
    // Two broadcasts stored; the second runs now (Monday 09:00).
    Requete(QStringLiteral("INSERT INTO emissions (message, parametres, enregistrement, source, repertoire, nom, "
                           "podcast, podcast_repertoire, podcast_nom, podcast_delai, source_titrage, pub_desactivee) "
                           "VALUES ('Zoo', '1*600$660|', 0, 0, '', '', 0, '', '', 5, 9, -1)"))
        .executer();
    // Aube runs from 360 to 599, 06:00 to 09:59, on Monday and Tuesday. It stops one minute before
    // Zoo starts at 600, so the two do not clash.
    Requete(QStringLiteral("INSERT INTO emissions (message, parametres, enregistrement, source, repertoire, nom, "
                           "podcast, podcast_repertoire, podcast_nom, podcast_delai, source_titrage, pub_desactivee) "
                           "VALUES ('Aube', '1*360$599|1*360$599|', 0, 0, '', '', 0, '', '', 5, -1, 0)"))
        .executer();
    listes.SourcesTitrage.elements = {Source(7, "Flux"), Source(9, "Fichier")};
    // Attached before the load so that the first planning result, awaited further down, cannot be
    // missed.
    QSignalSpy planning(emissions.get(), &TEmissions::PlanningRecalcule);
    emissions->ChargerEmissions();
    creer();

    // The first in the combo is shown, and showing it stores nothing.
    EXPECT_EQ(liste()->currentText(), "Aube");
    // Aube was stored second, so it is at position 1 even though it comes first in the sorted
    // combo.
    EXPECT_EQ(emissions->EmissionAffichee, 1);
    EXPECT_EQ(lundi()->text(), "06:00 - 09:59");

    // Shown while the operator has chosen none, the page selects the
    // broadcast running now.
    page->AfficherEmission(0, true);
    EXPECT_EQ(liste()->currentText(), "Zoo");
    page->show();
    EXPECT_EQ(liste()->currentText(), "Aube");
    EXPECT_EQ(emissions->EmissionAffichee, 1);

    // Going through the combo counts as the operator's choice, which the hide and show below must
    // respect.
    choisir("Zoo");
    EXPECT_TRUE(controle<QCheckBox>("EmissionCheckPublicites")->isChecked());
    EXPECT_EQ(controle<QComboBox>("EmissionSourceTitrage")->currentIndex(), 2);
    // Filling the box and the source combo from the stored row must not pass for an edit: no save
    // is pending and advertising is asked nothing.
    EXPECT_FALSE(emissions->HorlogeSauvegardeEmissions().isActive());
    EXPECT_TRUE(demandes.isEmpty());
    // Once the operator chose one, shown again the page keeps it.
    page->hide();
    page->show();
    EXPECT_EQ(liste()->currentText(), "Zoo");
    EXPECT_EQ(emissions->EmissionAffichee, 0);
    choisir("Aube");

    // Today's field is locked while the shown broadcast records.
    page->EmissionEnregistree = [] { return 1; };
    page->VerrouillerHorairesEnregistrement();
    EXPECT_TRUE(lundi()->isReadOnly());
    EXPECT_EQ(lundi()->palette().color(QPalette::Base), QColor(228, 226, 222));
    // Only Monday is locked, since now is Monday; Aube also runs on Tuesday, but that field stays
    // open.
    EXPECT_FALSE(controle<QLineEdit>("EmissionEditMardi")->isReadOnly());
    EXPECT_EQ(controle<QLineEdit>("EmissionEditMardi")->palette().color(QPalette::Base), QColor(Qt::white));
    choisir("Zoo");
    // Choosing another broadcast updates the lock by itself, with no second call.
    EXPECT_FALSE(lundi()->isReadOnly());

    // The week map's text lands in the planning view; the labels follow
    // only once the main clock runs.
    while (planning.isEmpty())
        ASSERT_TRUE(planning.wait(10000));
    // The planning has arrived, but the label stays empty because HorlogeActive has not been set
    // yet.
    EXPECT_TRUE(controle<QLabel>("EmissionProchain_Message")->text().isEmpty());
    page->HorlogeActive = [] { return true; };
    planning.clear();
    // The labels are refreshed when a result arrives, so turning the clock on takes a new
    // calculation to show. It ends later, hence the wait.
    emissions->LancerCalculPlanning(kTypeEmissions);
    ASSERT_TRUE(planning.wait(10000));
    const QString texte = controle<QPlainTextEdit>("EmissionPlanning")->toPlainText();
    EXPECT_EQ(texte, emissions->TextePlanningEmissions());
    // Within a day the lines follow the start times, so Aube precedes Zoo although Zoo was stored
    // first.
    EXPECT_TRUE(texte.startsWith("Lundi\n-----\n06:00 - 09:59 : Aube\n10:00 - 11:00 : Zoo\n")) << texte.toStdString();
    // At 09:00 Aube is already running, so the next broadcast is Zoo at 10:00.
    EXPECT_EQ(controle<QLabel>("EmissionProchain_Message")->text(), "Zoo");
    EXPECT_EQ(controle<QLabel>("HeureProchaineEmission")->text(), "Prochaine émission aujourd'hui à 10:00 :");

    // The order of the pair matters: the first text goes to the name label, the second to the time
    // label.
    page->AfficherProchaineEmission({"X", "Y"});
    EXPECT_EQ(controle<QLabel>("EmissionProchain_Message")->text(), "X");
    EXPECT_EQ(controle<QLabel>("HeureProchaineEmission")->text(), "Y");
}
