// The audience statistics page of a started run with its window: the server
// chosen by keys for the incidents report and the maintenance stays chosen
// when a server above it is deleted on the servers page, and the
// maintenance then deletes that server's figures, no other's.
#include "audience/audience_lists.h"
#include "audience/ui/statistics_page.h"
#include "foundation/database.h"
#include "foundation/lists.h"
#include "foundation/ui/page_widgets.h"
#include "shell/program_core.h"
#include "shell/ui/main_window.h"
#include "support/dialog_capture.h"
#include "support/environment.h"
#include "support/language_support.h"
#include "support/started_run_window.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

// The helpers look at the run from both ends: one finds the window's controls by object name, the
// other counts the stored figures in the database, whatever the page shows.
class ChoixServeurStatistiques : public test::FixtureExecutionFenetre
{
protected:
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns one. A null still reaches the caller, which must check it before use.
    template<typename T> T *controle(const char *nom) const
    {
        T *c = execution.fiche()->findChild<T *>(QString::fromLatin1(nom));
        EXPECT_NE(c, nullptr) << nom;
        return c;
    }

    static int figures(qint64 serveur)
    {
        return ValeurUnique(QStringLiteral("SELECT COUNT(*) FROM statistiques WHERE serveur_id = ?"), {serveur})
            .toInt();
    }
};

TEST_F(ChoixServeurStatistiques, TheServerChosenStaysChosenWhenAServerAboveItIsDeleted)
{
    RetablirTextesFrancais();
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    const char *noms[] = {"Alpha", "Bravo", "Charlie", "Delta"};
    for (const char *nom : noms) {
        TServeur s;
        s.Pseudo = QString::fromLatin1(nom);
        s.Adresse = QStringLiteral("127.0.0.1:8000");
        s.Actif = false;
        programme.Listes().Audience.Serveurs.elements.append(s);
    }
    // The ids are collected after this save, since the figures inserted below must carry those the
    // servers are stored under.
    ASSERT_TRUE(EnregistrerListe(kListeServeurs));
    QList<qint64> ids;
    for (const TServeur &s : programme.Listes().Audience.Serveurs.elements)
        ids << s.Id;
    ASSERT_EQ(ids.size(), 4);
    // Each server gets a single row, so a count of 0 or 1 at the end tells exactly whose figures
    // were deleted.
    const qint64 maintenant = MaintenantUnixLocale();
    for (qint64 id : ids)
        Executer(QStringLiteral("INSERT INTO statistiques (date, serveur_id, etat, auditeurs) VALUES (?, ?, 3, 5)"),
                 {maintenant - 3600, id});

    TFicheOndivelkaster &fiche = execution.construireFenetre();
    test::DialoguesCaptures dialogues;
    // The deletion and the maintenance run through without an operator: any question they ask is
    // answered Yes.
    dialogues.RepondreToujours(QMessageBox::Yes);
    auto *statistiques = fiche.findChild<TPageStatistiquesAudience *>();
    ASSERT_NE(statistiques, nullptr);
    AfficherOnglets(statistiques);
    ASSERT_NO_FATAL_FAILURE(execution.montrerActive());
    auto *serveur = controle<QComboBox>("Serveurs_SelectionServeurJournal");
    ASSERT_NE(serveur, nullptr);
    // Four servers and one entry ahead of them: Alpha is at 1, Bravo at 2, Charlie at 3, Delta at
    // 4. Three Down keys from 0 therefore reach Charlie.
    ASSERT_EQ(serveur->count(), 5);
    serveur->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    ASSERT_EQ(serveur->currentText(), QStringLiteral("Charlie"));

    // Bravo deleted on the servers page.
    auto *liste = controle<QListWidget>("Serveurs_Liste");
    auto *supprimer = controle<QPushButton>("Serveurs_Supprimer");
    ASSERT_TRUE(liste && supprimer);
    AfficherOnglets(liste);
    // An item view takes its clicks on the viewport, and visualItemRect is in the viewport's
    // coordinates. This list has no leading entry, so Bravo is row 1.
    QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, liste->visualItemRect(liste->item(1)).center());
    QCoreApplication::processEvents();
    // Checked before the button is pressed, because with every question answered Yes a wrong row
    // would be deleted without notice.
    ASSERT_EQ(liste->currentRow(), 1);
    QTest::mouseClick(supprimer, Qt::LeftButton);
    ASSERT_EQ(programme.Listes().Audience.Serveurs.elements.size(), 3);

    AfficherOnglets(statistiques);
    // Charlie has moved from position 3 to 2. A choice kept by position would now show Delta,
    // which is why Delta is the name ruled out below.
    EXPECT_EQ(serveur->currentText(), QStringLiteral("Charlie"));
    auto *info = controle<QLabel>("Serveurs_LabelMaintenanceInfo");
    auto *toutSupprimer = controle<QRadioButton>("Serveurs_Maintenance3");
    auto *ok = controle<QPushButton>("Serveurs_BaseVider");
    ASSERT_TRUE(info && toutSupprimer && ok);
    QTest::mouseClick(toutSupprimer, Qt::LeftButton);
    ASSERT_TRUE(toutSupprimer->isChecked());
    EXPECT_TRUE(info->text().contains(QStringLiteral("Charlie"))) << info->text().toStdString();
    EXPECT_FALSE(info->text().contains(QStringLiteral("Delta"))) << info->text().toStdString();
    QTest::mouseClick(ok, Qt::LeftButton);
    // The ids were taken before the deletion, so index 2 is still Charlie here although the list
    // of servers has shrunk to three.
    EXPECT_EQ(figures(ids[2]), 0) << "Charlie's";
    EXPECT_EQ(figures(ids[3]), 1) << "Delta's";
    EXPECT_EQ(figures(ids[0]), 1);
    EXPECT_EQ(figures(ids[1]), 1) << "a deleted server's figures stay until they are purged";
}

} // namespace
