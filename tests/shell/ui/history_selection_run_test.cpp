// The history page of a started run with its window, worked by mouse and
// keys while the page is read again under the operator's hands: a play
// recorded pushes every row down one, the minute refresh drops the plays
// that left the period. The plays chosen, the current cell and the first row
// in view stay with their plays, and Delete blanks exactly the plays chosen.
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/texts.h"
#include "history/history_grid.h"
#include "history/history_update.h"
#include "history/ui/history_page.h"
#include "shell/program_core.h"
#include "shell/ui/main_window.h"
#include "support/dialog_capture.h"
#include "support/environment.h"
#include "support/language_support.h"
#include "support/local_time.h"
#include "support/started_run_window.h"

#include <QAbstractItemModel>
#include <QAbstractSlider>
#include <QApplication>
#include <QHash>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

class SelectionHistorique : public test::FixtureExecutionFenetre
{
protected:
    void SetUp() override
    {
        RetablirTextesFrancais();
        ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
        Executer(QStringLiteral("INSERT INTO diffusion_playlist_artistes (id, artiste) VALUES (1, 'Artiste')"));
    }

    // The plays, oldest first: title i+1 ("Titre 01"...) at dates[i], with
    // the history ids 1, 2, ...
    void enregistrerDiffusions(const QList<qint64> &dates)
    {
        for (int i = 0; i < dates.size(); ++i) {
            Executer(QStringLiteral("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id) VALUES (?, ?, 1)"),
                     {i + 1, QStringLiteral("Titre %1").arg(i + 1, 2, 10, QLatin1Char('0'))});
            Executer(
                QStringLiteral("INSERT INTO diffusion_historique (id, date, titre_id, auditeurs) VALUES (?, ?, ?, -1)"),
                {i + 1, dates.at(i), i + 1});
        }
    }

    // The window on the run, its clocks held at horloge, the history page in
    // front ("Aujourd'hui") and filled.
    void ouvrirPage(int lignes)
    {
        TFicheOndivelkaster &fiche = execution.construireFenetre();
        page = fiche.findChild<TPageHistorique *>();
        ASSERT_NE(page, nullptr);
        programme.Historique().Maintenant = [this] { return horloge; };
        page->Maintenant = [this] { return horloge; };
        fiche.ClasseurPrincipal()->setCurrentWidget(fiche.page(QStringLiteral("PageDiffusion")));
        fiche.findChild<QTabWidget *>(QStringLiteral("ClasseurDiffusion"))->setCurrentWidget(page);
        execution.montrerActive();
        programme.Lancer(horloge);
        grille = page->Grille();
        ASSERT_TRUE(attendreLignes(lignes));
        ASSERT_TRUE(grille->isVisible());
    }

    bool attendreLignes(int n) const
    {
        return test::Attendre(
            [&] {
                QCoreApplication::processEvents();
                return grille->model()->rowCount() == n;
            },
            5000);
    }

    // A play as the title cycle hands it on, and the page read after it.
    void diffuser(const QString &titre)
    {
        const int avant = grille->model()->rowCount();
        programme.Historique().MettreAJourHistorique(QStringLiteral("Nouvel Artiste - ") + titre, false);
        ASSERT_TRUE(attendreLignes(avant + 1));
    }

    QString titre(int ligne) const { return grille->model()->index(ligne, 1).data().toString(); }

    int ligneDe(const QString &t) const
    {
        for (int ligne = 0; ligne < grille->model()->rowCount(); ++ligne)
            if (titre(ligne) == t)
                return ligne;
        return -1;
    }

    void cliquer(int ligne, Qt::KeyboardModifiers touches = {})
    {
        grille->scrollTo(grille->model()->index(ligne, 1));
        QTest::mouseClick(grille->viewport(), Qt::LeftButton, touches,
                          grille->visualRect(grille->model()->index(ligne, 1)).center());
    }

    // The titles of the selected rows, top down.
    QStringList selection() const
    {
        QStringList titres;
        for (int ligne = 0; ligne < grille->model()->rowCount(); ++ligne)
            if (grille->selectionModel()->isRowSelected(ligne))
                titres << titre(ligne);
        return titres;
    }

    QString titreCourant() const { return titre(grille->currentIndex().row()); }
    QString titreEnHaut() const { return titre(grille->rowAt(0)); }

    // Each history row's title id, by the row's id.
    static QHash<qint64, qint64> titresParLigne()
    {
        QHash<qint64, qint64> titres;
        Requete r(QStringLiteral("SELECT id, titre_id FROM diffusion_historique"));
        while (r.suivante())
            titres.insert(r.entier(0), r.entier(1));
        return titres;
    }

    // Delete on the grid, as typed, the question answered "Oui"; pendant runs
    // while the question waits for its answer.
    void supprimer(const std::function<void()> &pendant = {})
    {
        ASSERT_EQ(QApplication::focusWidget(), grille);
        dialogues.Repondre = [&](const TBoite &) {
            if (pendant)
                pendant();
            return QMessageBox::Yes;
        };
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        dialogues.Repondre = {};
        ASSERT_EQ(dialogues.boites.size(), 1);
        EXPECT_EQ(dialogues.boites.at(0).boite.texte,
                  QStringLiteral("\nSouhaitez-vous réellement supprimer la sélection de l'historique de diffusion ?"));
        dialogues.boites.clear();
    }

    qint64 horloge = test::UnixLocal(2026, 12, 16, 10, 30, 0);
    TPageHistorique *page = nullptr;
    QTableView *grille = nullptr;
    test::DialoguesCaptures dialogues;
};

// The fourth row clicked, a title goes on air and every row moves down one:
// the highlight stays on the play chosen, and Delete, even with another play
// recorded while the question waits, blanks that play and no other.
TEST_F(SelectionHistorique, DeleteAfterAPlayIsRecordedBlanksThePlayChosen)
{
    QList<qint64> dates;
    for (int i = 0; i < 6; ++i)
        dates << horloge - 3600 + i * 210;
    enregistrerDiffusions(dates);
    ASSERT_NO_FATAL_FAILURE(ouvrirPage(6));
    cliquer(3);
    ASSERT_EQ(selection(), QStringList{QStringLiteral("Titre 03")});
    const QHash<qint64, qint64> avant = titresParLigne();

    horloge += 60;
    ASSERT_NO_FATAL_FAILURE(diffuser(QStringLiteral("Sur les ondes")));
    EXPECT_EQ(titre(0), QStringLiteral("Sur les ondes"));
    EXPECT_EQ(selection(), QStringList{QStringLiteral("Titre 03")});
    EXPECT_EQ(titreCourant(), QStringLiteral("Titre 03"));
    EXPECT_EQ(grille->currentIndex().column(), 1);

    horloge += 60;
    ASSERT_NO_FATAL_FAILURE(supprimer([this] { diffuser(QStringLiteral("Pendant la question")); }));
    QHash<qint64, qint64> attendu = avant;
    attendu[3] = -1;
    const QHash<qint64, qint64> apres = titresParLigne();
    for (auto it = avant.cbegin(); it != avant.cend(); ++it)
        EXPECT_EQ(apres.value(it.key()), attendu.value(it.key())) << "history row " << it.key();
    EXPECT_EQ(ValeurUnique(QStringLiteral("SELECT COUNT(*) FROM diffusion_historique WHERE titre_id > 0")).toInt(), 7);
    EXPECT_EQ(ligneDe(QStringLiteral("Titre 03")), -1);
    // The play blanked is no longer shown nor selected; the two plays
    // recorded meanwhile keep their titles.
    EXPECT_EQ(selection(), QStringList());
    EXPECT_EQ(ligneDe(QStringLiteral("Pendant la question")), 0);
    EXPECT_EQ(ligneDe(QStringLiteral("Sur les ondes")), 1);
}

// A view scrolled down to the oldest plays, three of them chosen by keys: a
// play recorded leaves the same plays in view, chosen and current; the
// minute refresh, once the oldest has left the last 24 hours, drops that
// one from the choice, and Delete blanks the two still chosen.
TEST_F(SelectionHistorique, AScrolledViewAndARangeFollowTheirPlaysThroughEveryReading)
{
    QList<qint64> dates{horloge - 86400 + 30};
    for (int i = 1; i < 60; ++i)
        dates << horloge - 60 * 180 + i * 180;
    enregistrerDiffusions(dates);
    ASSERT_NO_FATAL_FAILURE(ouvrirPage(60));
    cliquer(0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up, Qt::ShiftModifier);
    const QStringList choisis{QStringLiteral("Titre 03"), QStringLiteral("Titre 02"), QStringLiteral("Titre 01")};
    ASSERT_EQ(selection(), choisis);
    ASSERT_EQ(titreCourant(), QStringLiteral("Titre 03"));
    // Three clicks on the scroll bar's upper arrow.
    for (int i = 0; i < 3; ++i)
        grille->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    ASSERT_GT(grille->rowAt(0), 0) << "the view is scrolled";
    const QString enHaut = titreEnHaut();

    horloge += 20;
    ASSERT_NO_FATAL_FAILURE(diffuser(QStringLiteral("Sur les ondes")));
    EXPECT_EQ(titreEnHaut(), enHaut);
    EXPECT_EQ(selection(), choisis);
    EXPECT_EQ(titreCourant(), QStringLiteral("Titre 03"));

    // The minute refresh with the clock past the oldest play's 24 hours.
    horloge += 60;
    THorlogeHistorique &minute = programme.Historique().HorlogeHistorique;
    minute.HorlogeProgrammationHistorique.stop();
    minute.HorlogeProgrammationHistorique.setInterval(THorlogeHistorique::kIntervalleMinuteMs);
    minute.HorlogeProgrammationHistoriqueTimer();
    ASSERT_TRUE(attendreLignes(60));
    EXPECT_EQ(ligneDe(QStringLiteral("Titre 01")), -1);
    EXPECT_EQ(titreEnHaut(), enHaut);
    EXPECT_EQ(selection(), choisis.mid(0, 2));
    EXPECT_EQ(titreCourant(), QStringLiteral("Titre 03"));

    ASSERT_NO_FATAL_FAILURE(supprimer());
    const QHash<qint64, qint64> apres = titresParLigne();
    EXPECT_EQ(apres.value(1), 1) << "out of the period, not chosen any more";
    EXPECT_EQ(apres.value(2), -1);
    EXPECT_EQ(apres.value(3), -1);
    EXPECT_EQ(apres.value(4), 4);
    EXPECT_EQ(ValeurUnique(QStringLiteral("SELECT COUNT(*) FROM diffusion_historique WHERE titre_id > 0")).toInt(), 59);
}

// A range chosen from an anchor, by Shift+Down or by Shift+click, and a
// play recorded: the next Shift+Down or Shift+click extends the range from
// the same play, as it does when no play comes between.
TEST_F(SelectionHistorique, ARangeExtendsFromItsAnchorAfterAReading)
{
    QList<qint64> dates;
    for (int i = 0; i < 10; ++i)
        dates << horloge - 3600 + i * 210;
    enregistrerDiffusions(dates);
    ASSERT_NO_FATAL_FAILURE(ouvrirPage(10));
    auto titres = [](int premier, int dernier) {
        QStringList t;
        for (int i = premier; i >= dernier; --i)
            t << QStringLiteral("Titre %1").arg(i, 2, 10, QLatin1Char('0'));
        return t;
    };

    // By keys: from "Titre 08" down to "Titre 06", then one more.
    cliquer(2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_EQ(selection(), titres(8, 6));
    horloge += 60;
    ASSERT_NO_FATAL_FAILURE(diffuser(QStringLiteral("Sur les ondes")));
    ASSERT_EQ(selection(), titres(8, 6));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(selection(), titres(8, 5));
    // Back up past the anchor: the range turns round it.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(selection(), titres(10, 8));
    EXPECT_EQ(titreCourant(), QStringLiteral("Titre 10"));

    // By the mouse: "Titre 09" clicked, Shift+click on "Titre 08", a play,
    // Shift+click on "Titre 04".
    cliquer(ligneDe(QStringLiteral("Titre 09")));
    cliquer(ligneDe(QStringLiteral("Titre 08")), Qt::ShiftModifier);
    ASSERT_EQ(selection(), titres(9, 8));
    horloge += 60;
    ASSERT_NO_FATAL_FAILURE(diffuser(QStringLiteral("Encore")));
    cliquer(ligneDe(QStringLiteral("Titre 04")), Qt::ShiftModifier);
    EXPECT_EQ(selection(), titres(9, 4));

    ASSERT_NO_FATAL_FAILURE(supprimer());
    const QHash<qint64, qint64> apres = titresParLigne();
    for (qint64 id = 1; id <= 10; ++id)
        EXPECT_EQ(apres.value(id), id >= 4 && id <= 9 ? -1 : id) << "history row " << id;
}

// A view at the top stays at the top, where the play just recorded shows.
TEST_F(SelectionHistorique, AViewAtTheTopShowsThePlayJustRecorded)
{
    QList<qint64> dates;
    for (int i = 0; i < 60; ++i)
        dates << horloge - 60 * 180 + i * 180;
    enregistrerDiffusions(dates);
    ASSERT_NO_FATAL_FAILURE(ouvrirPage(60));
    cliquer(1);
    ASSERT_EQ(grille->rowAt(0), 0);
    horloge += 20;
    ASSERT_NO_FATAL_FAILURE(diffuser(QStringLiteral("Sur les ondes")));
    EXPECT_EQ(grille->rowAt(0), 0);
    EXPECT_EQ(titreEnHaut(), QStringLiteral("Sur les ondes"));
    EXPECT_EQ(selection(), QStringList{QStringLiteral("Titre 59")});
}

// The night the clock goes back, two plays carry the same reading 02:30:00,
// one in each pass of the hour: Delete on the second pass's play blanks it
// alone; a range over the second pass leaves the first pass's plays of the
// same readings alone.
TEST_F(SelectionHistorique, InTheHourShownTwiceDeleteBlanksOnlyThePlaysChosen)
{
    constexpr auto &local = test::UnixLocal;
    // The first pass 02:10, 02:30, 02:50, then the second pass 02:10,
    // 02:30, 02:50 (ids 1 to 6), then 03:10.
    enregistrerDiffusions({local(2027, 10, 31, 2, 10), local(2027, 10, 31, 2, 30), local(2027, 10, 31, 2, 50),
                           local(2027, 10, 31, 2, 10), local(2027, 10, 31, 2, 30), local(2027, 10, 31, 2, 50),
                           local(2027, 10, 31, 3, 10)});
    horloge = local(2027, 10, 31, 4, 0);
    ASSERT_NO_FATAL_FAILURE(ouvrirPage(7));
    // Newest first: 03:10, the second pass, then the first pass.
    ASSERT_EQ(titre(2), QStringLiteral("Titre 05"));
    ASSERT_EQ(titre(5), QStringLiteral("Titre 02"));

    cliquer(2);
    ASSERT_NO_FATAL_FAILURE(supprimer());
    QHash<qint64, qint64> apres = titresParLigne();
    EXPECT_EQ(apres.value(5), -1);
    EXPECT_EQ(apres.value(2), 2) << "the first pass's play of the same reading";

    // Now 03:10, 02:50 (second pass), 02:10 (second pass), 02:50...: the
    // second pass's two plays left, chosen by Shift+click.
    ASSERT_EQ(titre(1), QStringLiteral("Titre 06"));
    ASSERT_EQ(titre(2), QStringLiteral("Titre 04"));
    cliquer(1);
    cliquer(2, Qt::ShiftModifier);
    ASSERT_EQ(selection(), (QStringList{QStringLiteral("Titre 06"), QStringLiteral("Titre 04")}));
    ASSERT_NO_FATAL_FAILURE(supprimer());
    apres = titresParLigne();
    const qint64 attendus[] = {1, 2, 3, -1, -1, -1, 7};
    for (int id = 1; id <= 7; ++id)
        EXPECT_EQ(apres.value(id), attendus[id - 1]) << "history row " << id;
}

} // namespace
