// The keys an operator types while a button of a started window is away for
// its work: "Forcer màj" greyed by the audience poll inside the ticked
// "Surveillance de l'audience" group, "Forcer màj" of the curves greyed by
// an upload in a plain group after "Courbe lisse", "Ajouter un instantané"
// greyed while the snapshot is written, "Recalculer" hidden by the
// statistics' computation. The keys typed meanwhile reach no other control,
// and the button has the keyboard again once the work ends.
#include "advertising/ui/ad_campaigns_page.h"
#include "audience/listener_polling.h"
#include "audience/ui/curves_page.h"
#include "audience/ui/servers_page.h"
#include "audience/ui/statistics_page.h"
#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/database_snapshots.h"
#include "foundation/texts.h"
#include "foundation/ui/page_widgets.h"
#include "shell/program_core.h"
#include "shell/ui/database_page.h"
#include "shell/ui/main_window.h"
#include "support/environment.h"
#include "support/fake_http_peer.h"
#include "support/started_run_window.h"
#include "titling/ui/broadcasts_page.h"

#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

// Runs the program with its real window and types on the keyboard while a button is disabled or
// hidden by the work it started. Most tests put the focus on a button, press Space to start the
// work, send more keys to whatever widget then holds the focus, and check that the neighbouring
// controls kept their state and that the button has the focus again at the end. The last test
// covers an add button that stays disabled, where the focus goes to the name field instead.
// Database rows the start must find are written before the program starts, and controls can be
// looked up after the window is built.
class ClavierEnAttente : public test::FixtureExecutionFenetre
{
protected:
    template<class T> T *controle(const char *nom)
    {
        // Searches the window already built, so a call before construireFenetre() has nothing to
        // search.
        auto *trouve = execution.fiche()->findChild<T *>(QString::fromLatin1(nom));
        EXPECT_NE(trouve, nullptr) << nom;
        return trouve;
    }

    // A started window on Audience › Serveurs, monitoring one server that
    // answers its poll 1.5 s late.
    void DemarrerSurServeurLent(test::PairHttpFactice &serveur)
    {
        // This answer serves every request. The 1.5 s delay holds the button greyed far longer
        // than the keys and the 50 ms pause of DoublePression take.
        serveur.DefinirParDefaut(test::ReponseScriptee::Statut(200,
                                                               "<SHOUTCASTSERVER><CURRENTLISTENERS>5"
                                                               "</CURRENTLISTENERS></SHOUTCASTSERVER>")
                                     .Delai(1500));
        // The server and its configuration go in before the start, so that the program comes up
        // with monitoring on and one server to poll. The port is the one the fake server was
        // given.
        ASSERT_NO_FATAL_FAILURE(test::ExecutionProgramme::preparerBase([&] {
            Executer("INSERT INTO serveurs (id, pseudo, adresse, type, login, passe, montage, actif) "
                     "VALUES (1, 'Lent', ?, ?, '', '', '', -1)",
                     {QStringLiteral("127.0.0.1:%1").arg(serveur.port()), kTypeAudienceShoutcast});
            EcrireConfigurationBooleen(QStringLiteral("Serveurs_Actif"), true);
            EcrireConfigurationBooleen(QStringLiteral("Serveurs_ScriptPHP"), false);
        }));
        RetablirTextesFrancais();
        ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
        // The page's tabs are brought forward before the window is shown active: a widget on a
        // hidden tab cannot take the keyboard focus.
        AfficherOnglets(execution.construireFenetre().findChild<TPageServeursAudience *>());
        ASSERT_NO_FATAL_FAILURE(execution.montrerActive());
    }

    // The button pressed by Space, then Space again and an arrow while it is
    // greyed; `intacts` checks the group and its first control after each
    // key. The button has the keyboard again once its work ends.
    void DoublePression(QPushButton *bouton, const std::function<void()> &intacts)
    {
        // The focus has to be on the button before the first key, otherwise Space would start
        // nothing and the later checks would prove nothing.
        bouton->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), bouton);
        // Keys go to QApplication::focusWidget(), looked up afresh for each press, as real typing
        // would. Sent to the button itself, they would never show which control had received the
        // focus in its place.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        // Checked with no wait in between: the button must be greyed by the time the key press has
        // been handled, so that the next key finds it away.
        ASSERT_FALSE(bouton->isEnabled()) << "the work did not start";
        intacts();
        // Lets the event loop run, so that a focus change posted for later takes place before the
        // second key.
        QTest::qWait(50);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        intacts();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        intacts();
        // The predicate runs the event loop itself, since the answer arrives and the button is
        // enabled again through events. A failed ASSERT leaves just this helper, so callers wrap
        // it in ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(test::Attendre(
            [&] {
                QApplication::processEvents();
                return bouton->isEnabled();
            },
            15000))
            << "the work did not end";
        EXPECT_EQ(QApplication::focusWidget(), bouton);
        // Once more after the end, in case a parked key is delivered late, when the button comes
        // back.
        intacts();
    }
};

TEST_F(ClavierEnAttente, TheAudiencePollForcedByADoubleSpaceLeavesTheMonitoringOn)
{
    test::PairHttpFactice serveur;
    ASSERT_NO_FATAL_FAILURE(DemarrerSurServeurLent(serveur));
    // Space toggles a checkable group box that has the focus, so a focus moving from the greyed
    // button to this group would switch the monitoring off. An arrow key on a radio button can
    // likewise change the choice.
    auto *surveillance = controle<QGroupBox>("Serveurs_Outil");
    auto *forcer = controle<QPushButton>("Serveurs_ForcerMAJ");
    auto *premier = controle<QRadioButton>("Serveurs_Ordinateur");
    ASSERT_TRUE(surveillance && forcer && premier);
    ASSERT_TRUE(surveillance->isChecked());
    ASSERT_TRUE(forcer->isEnabled());

    ASSERT_NO_FATAL_FAILURE(DoublePression(forcer, [&] {
        EXPECT_TRUE(surveillance->isChecked()) << "the monitoring was switched off";
        EXPECT_TRUE(premier->isChecked());
    }));
    // The tick is the visible half; this asks the audience service whether monitoring is still
    // configured.
    EXPECT_TRUE(programme.Audience().SurveillanceAudienceConfiguree());
    // One request in all: the second Space neither started another poll nor was kept to start one
    // afterwards.
    EXPECT_EQ(serveur.nombreRequetes(), 1);
}

TEST_F(ClavierEnAttente, CtrlPageDownWhileAButtonIsAwayTurnsThePagesItSitsAmong)
{
    test::PairHttpFactice serveur;
    ASSERT_NO_FATAL_FAILURE(DemarrerSurServeurLent(serveur));
    auto *forcer = controle<QPushButton>("Serveurs_ForcerMAJ");
    auto *principal = controle<QTabWidget>("ClasseurPrincipal");
    ASSERT_TRUE(forcer && principal);
    // The audience's own pages, the nearest page control around the button.
    QTabWidget *audience = nullptr;
    // Climbs from the button through its parents and stops at the first tab widget found. The main
    // one ends the climb, so a button sitting directly on a main page leaves the pointer null and
    // the assertion below reports it.
    for (QWidget *w = forcer->parentWidget(); w && w != principal && !audience; w = w->parentWidget())
        audience = qobject_cast<QTabWidget *>(w);
    ASSERT_NE(audience, nullptr);
    // Both positions are noted, because the shortcut could wrongly turn the outer tabs instead of
    // the inner ones.
    const int pagePrincipale = principal->currentIndex();
    const int pageAudience = audience->currentIndex();

    forcer->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_FALSE(forcer->isEnabled()) << "the poll did not start";
    // Ctrl+PageDown turns the audience's pages, as it does from the button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(principal->currentIndex(), pagePrincipale);
    EXPECT_NE(audience->currentIndex(), pageAudience);
    // Turns back while the button is still greyed, so its page is in front again when the poll
    // ends and it can take the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(principal->currentIndex(), pagePrincipale);
    EXPECT_EQ(audience->currentIndex(), pageAudience);
    ASSERT_TRUE(test::Attendre(
        [&] {
            QApplication::processEvents();
            return forcer->isEnabled();
        },
        15000))
        << "the poll did not end";
    // The button gets the keyboard back even though its page was hidden and shown again during the
    // poll.
    EXPECT_EQ(QApplication::focusWidget(), forcer);
}

TEST_F(ClavierEnAttente, TheCurvesUploadForcedByADoubleSpaceLeavesTheSmoothCurveAsItWas)
{
    test::PairHttpFactice site;
    // The upload ends when this answer arrives, 1.5 s after the request, which leaves time for the
    // keys typed meanwhile.
    site.DefinirParDefaut(test::ReponseScriptee::Statut(200, "OK").Delai(1500));
    RetablirTextesFrancais();
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    TFicheOndivelkaster &fiche = execution.construireFenetre();
    AfficherOnglets(fiche.findChild<TPageCourbesAudience *>());
    ASSERT_NO_FATAL_FAILURE(execution.montrerActive());
    auto *adresse = controle<QLineEdit>("Serveurs_StockageURL");
    auto *forcer = controle<QPushButton>("Serveurs_StockageURLForcerMAJ");
    auto *lisse = controle<QCheckBox>("Serveurs_StockageLisse");
    ASSERT_TRUE(adresse && forcer && lisse);
    adresse->setFocus(Qt::TabFocusReason);
    // Forcing an upload needs an address, so the fake site's is typed in as an operator would; the
    // button is checked to be enabled just after.
    QTest::keyClicks(adresse, site.url(QStringLiteral("/courbes.php")));
    // Compared with its own earlier state, so the test does not depend on whether the box starts
    // ticked. Space on a focused check box would toggle it.
    const bool lisseAvant = lisse->isChecked();
    ASSERT_TRUE(forcer->isEnabled());

    ASSERT_NO_FATAL_FAILURE(DoublePression(forcer, [&] { EXPECT_EQ(lisse->isChecked(), lisseAvant); }));
    // A second upload would mean that the second Space had reached the button or been replayed.
    EXPECT_EQ(site.nombreRequetes(), 1);
}

TEST_F(ClavierEnAttente, ASnapshotAddedBySpaceLeavesTheKeyboardOnItsButtonAndTheSnapshotChosen)
{
    RetablirTextesFrancais();
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    // An older snapshot: the list has a choice an arrow could change.
    test::EcrireFichier(NomInstantane(CheminBDD(), 3), "x");
    TFicheOndivelkaster &fiche = execution.construireFenetre();
    auto *page = fiche.findChild<TPageBaseDonnees *>();
    ASSERT_NE(page, nullptr);
    AfficherOnglets(page);
    ASSERT_NO_FATAL_FAILURE(execution.montrerActive());
    // The older file was put in the folder by hand, so the list is refreshed to take it in before
    // the count below.
    page->ActualiserInstantanes(false);
    auto *nouveau = controle<QPushButton>("Instantane_Nouveau");
    auto *liste = controle<QComboBox>("Instantane_Liste");
    ASSERT_TRUE(nouveau && liste);
    ASSERT_EQ(liste->count(), 1);

    nouveau->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // No wait is needed: the snapshot is written and listed before the key press returns, so the
    // button is already back.
    ASSERT_EQ(liste->count(), 2);
    EXPECT_EQ(QApplication::focusWidget(), nouveau);
    // The newest is chosen; the arrows typed next leave it so.
    const QString choisi = liste->currentData().toString();
    // A combo box with the focus would follow these arrows: from the first of two entries it would
    // go to the second, back, and to the second again, ending on another snapshot.
    for (Qt::Key fleche : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Down})
        QTest::keyClick(QApplication::focusWidget(), fleche);
    // Compares the entry's data and not its position, so it is the same snapshot that must still
    // be chosen.
    EXPECT_EQ(liste->currentData().toString(), choisi);
}

TEST_F(ClavierEnAttente, RecalculerPressedBySpaceHasTheKeyboardAgainAndTheIncidentsServerStays)
{
    // Two servers: the incidents report's combo has more than one choice.
    ASSERT_NO_FATAL_FAILURE(test::ExecutionProgramme::preparerBase([] {
        for (qint64 id = 1; id <= 2; ++id)
            Executer("INSERT INTO serveurs (id, pseudo, adresse, type, login, passe, montage, actif) "
                     "VALUES (?, ?, '127.0.0.1:1', ?, '', '', '', -1)",
                     {id, QStringLiteral("Serveur %1").arg(id), kTypeAudienceShoutcast});
    }));
    RetablirTextesFrancais();
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    const qint64 maintenant = MaintenantUnixLocale();
    // Three samples for server 1, taken one, two and three hours ago with 1, 2 and 3 listeners,
    // give the statistics something to compute.
    for (int heure = 1; heure <= 3; ++heure)
        Executer(QStringLiteral("INSERT INTO statistiques (date, serveur_id, etat, auditeurs) VALUES (?, 1, 3, ?)"),
                 {maintenant - heure * 3600, heure});
    TFicheOndivelkaster &fiche = execution.construireFenetre();
    auto *page = fiche.findChild<TPageStatistiquesAudience *>();
    ASSERT_NE(page, nullptr);
    AfficherOnglets(page);
    ASSERT_NO_FATAL_FAILURE(execution.montrerActive());
    auto *periode = controle<QComboBox>("Serveur_SelectionDureeStats");
    auto *serveurIncidents = controle<QComboBox>("Serveurs_SelectionServeurJournal");
    auto *recalculer = controle<QPushButton>("Serveurs_Recalculer");
    auto *stopper = controle<QPushButton>("Serveurs_StopperCalcul");
    ASSERT_TRUE(periode && serveurIncidents && recalculer && stopper);
    // The computation counts as finished when the period can be chosen again and the stop button
    // is gone; either sign alone is not taken as enough.
    const auto calculFini = [&] {
        return test::Attendre(
            [&] {
                QApplication::processEvents();
                return periode->isEnabled() && !stopper->isVisible();
            },
            10000);
    };
    // A period computed over several days shows "Recalculer" once done.
    periode->setFocus(Qt::TabFocusReason);
    // Moves to the next period, which starts a computation without the button under test.
    QTest::keyClick(periode, Qt::Key_Down);
    ASSERT_TRUE(calculFini()) << "the computation did not end";
    ASSERT_TRUE(recalculer->isVisible());
    // With a single entry an arrow could not change the combo, and the check on its index would
    // pass for nothing.
    ASSERT_GE(serveurIncidents->count(), 2);
    const int serveur = serveurIncidents->currentIndex();
    const int periodeChoisie = periode->currentIndex();

    // The second round starts from a button that has already been hidden and given the focus back
    // once, so a return that works a single time is caught.
    for (int fois = 1; fois <= 2; ++fois) {
        SCOPED_TRACE(fois);
        recalculer->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        // Either button may be on show here, because a short computation can be over before the
        // key press returns.
        EXPECT_TRUE(stopper->isVisible() || recalculer->isVisible());
        // Space would stop the computation, an arrow change a combo.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        ASSERT_TRUE(calculFini()) << "the computation did not end";
        EXPECT_TRUE(recalculer->isVisible());
        // The button was hidden and not just greyed, and still has to get the focus back.
        EXPECT_EQ(QApplication::focusWidget(), recalculer);
        EXPECT_EQ(serveurIncidents->currentIndex(), serveur);
        EXPECT_EQ(periode->currentIndex(), periodeChoisie);
    }
}

TEST_F(ClavierEnAttente, AfterTheOperatorsOwnAddTheKeyboardIsOnTheNewItemsName)
{
    RetablirTextesFrancais();
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    TFicheOndivelkaster &fiche = execution.construireFenetre();
    ASSERT_NO_FATAL_FAILURE(execution.montrerActive());
    // One row per add button: a label for failure messages, the page to bring forward, and the
    // object names of the editable list and of its button.
    struct Cas
    {
        const char *nom;
        QWidget *page;
        const char *liste;
        const char *ajouter;
    };
    const Cas cas[] = {
        {"a campaign", fiche.findChild<TPagePubCampagnes *>(), "ListeCampagnes", "PubCampagnes_Ajouter"},
        {"an advertiser", fiche.findChild<TPagePubCampagnes *>(), "ListeAnnonceurs", "PubCampagnesAnnonceurs_Ajouter"},
        {"a broadcast", fiche.findChild<TPageEmissions *>(), "EmissionListe", "EmissionAjouter"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        ASSERT_NE(c.page, nullptr);
        AfficherOnglets(c.page);
        auto *liste = controle<QComboBox>(c.liste);
        auto *ajouter = controle<QPushButton>(c.ajouter);
        ASSERT_TRUE(liste && ajouter);
        liste->setFocus(Qt::TabFocusReason);
        // Typing a name that is not in the list yet is what enables the add button.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Matin"));
        ASSERT_TRUE(ajouter->isEnabled());
        ajouter->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        // The item must exist and be the current one before the focus is judged, otherwise a
        // failed add would look like a focus problem.
        ASSERT_GE(liste->findText(QStringLiteral("Matin")), 0);
        ASSERT_EQ(liste->currentText(), QStringLiteral("Matin"));
        // The button stays greyed after the add, so it cannot take the keyboard back as in the
        // other tests; the name field is where the operator goes on.
        ASSERT_FALSE(ajouter->isEnabled());

        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        // On failure the message gives the object name of the widget that took the focus instead.
        EXPECT_TRUE(liste->hasFocus()) << qPrintable(focus->objectName());
        EXPECT_TRUE(focus->isVisible());
    }
}

} // namespace
