// The window from the keyboard alone, as the program builds it: Ctrl+Tab
// reaches every main tab from anywhere and Ctrl+PageDown a page's own tabs,
// the arrows on the main tabs never land on the hidden messages tab, and Tab
// goes through each page's controls in the order they are seen, main
// buttons included, leaving no grid a trap; the main tab row shows a mark
// while it has the focus, and a screen reader is not offered its hidden tab.
#include "foundation/ini_file.h"
#include "foundation/ui/page_widgets.h"
#include "history/shared_upload.h"
#include "shell/data_folder.h"
#include "shell/program_core.h"
#include "shell/settings.h"
#include "shell/ui/main_window.h"
#include "support/environment.h"
#include "support/started_run_window.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

// A started run with its window shown and active; the custom messages as
// the settings file says.
class ClavierFenetre : public ::testing::Test
{
protected:
    void demarrer(bool messages)
    {
        ASSERT_NO_FATAL_FAILURE(test::ExecutionProgramme::preparerParametres([messages](TFichierIni &ini) {
            ini.EcrireBooleen(QString::fromUtf8(kSectionOptions), QStringLiteral("Messages animateurs"), messages);
        }));
        ASSERT_NO_FATAL_FAILURE(m_execution.demarrerAvecFenetre());
        m_fiche = m_execution.fiche();
        ASSERT_NO_FATAL_FAILURE(m_execution.montrerActive());
        m_principal = m_fiche->ClasseurPrincipal();
        m_defilement = m_fiche->findChild<QScrollArea *>(QStringLiteral("ScrollBox"));
        ASSERT_TRUE(m_principal && m_defilement);
    }

    QWidget *controle(const char *nom) const { return m_fiche->findChild<QWidget *>(QLatin1String(nom)); }
    QString pageCourante() const { return m_principal->currentWidget()->objectName(); }

    // The key, sent where the focus is, as the keyboard sends it.
    static void touche(Qt::Key cle, Qt::KeyboardModifiers modificateurs = Qt::NoModifier)
    {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, cle, modificateurs);
    }

    test::DomicileTemporaire m_domicile;
    test::ExecutionFenetre m_execution;
    TFicheOndivelkaster *m_fiche = nullptr;
    QTabWidget *m_principal = nullptr;
    QScrollArea *m_defilement = nullptr;
};

} // namespace

TEST_F(ClavierFenetre, CtrlTabGoesThroughTheMainTabsCtrlPageDownThroughThePagesOwn)
{
    ASSERT_NO_FATAL_FAILURE(demarrer(false));
    auto *diffusion = qobject_cast<QTabWidget *>(controle("ClasseurDiffusion"));
    ASSERT_NE(diffusion, nullptr);
    m_principal->setCurrentWidget(controle("PageTitrage"));
    controle("Source_Liste")->setFocus();
    const int defilement = m_defilement->horizontalScrollBar()->value();

    // From inside a page with tabs of its own: the main tab changes, the
    // hidden messages tab is stepped over, the focus follows into the page.
    touche(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(pageCourante(), QString("PageDiffusion"));
    EXPECT_TRUE(m_principal->currentWidget()->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(diffusion->currentIndex(), 0) << "the page's own tabs stay";
    touche(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(pageCourante(), QString("PageTitrage"));
    touche(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(pageCourante(), QString("PageOptions")) << "the first tab leads to the last";
    touche(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(pageCourante(), QString("PageTitrage"));

    // Ctrl+PageDown and Ctrl+PageUp: the tabs of the page holding the focus.
    m_principal->setCurrentWidget(controle("PageDiffusion"));
    controle("Playlist_Edit")->setFocus();
    touche(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(diffusion->currentIndex(), 1);
    EXPECT_EQ(pageCourante(), QString("PageDiffusion"));
    touche(Qt::Key_PageUp, Qt::ControlModifier);
    touche(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(diffusion->currentIndex(), diffusion->count() - 1);
    // On the main tabs themselves, the main tabs.
    m_principal->tabBar()->setFocus();
    touche(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(pageCourante(), QString("PageAudience"));
    EXPECT_EQ(m_defilement->horizontalScrollBar()->value(), defilement) << "no sideways scroll";
}

TEST_F(ClavierFenetre, TheArrowsOnTheMainTabsStepOverTheHiddenMessagesTab)
{
    ASSERT_NO_FATAL_FAILURE(demarrer(false));
    QTabBar *barre = m_principal->tabBar();
    ASSERT_FALSE(barre->isTabVisible(1));
    QStringList vues;
    QObject::connect(m_principal, &QTabWidget::currentChanged, m_fiche,
                     [&] { vues << m_principal->currentWidget()->objectName(); });
    m_principal->setCurrentIndex(0);
    barre->setFocus();
    touche(Qt::Key_Right);
    touche(Qt::Key_Left);
    touche(Qt::Key_Left);
    touche(Qt::Key_Tab, Qt::ControlModifier);
    touche(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(vues, QStringList({"PageDiffusion", "PageTitrage", "PageDiffusion", "PageTitrage"}));
    EXPECT_EQ(QApplication::focusWidget(), barre);
    m_principal->setCurrentIndex(m_principal->count() - 1);
    touche(Qt::Key_Right);
    EXPECT_EQ(pageCourante(), QString("PageOptions")) << "the last tab stays";
}

TEST_F(ClavierFenetre, TheArrowsReachTheMessagesTabWhenItIsOn)
{
    ASSERT_NO_FATAL_FAILURE(demarrer(true));
    m_principal->setCurrentIndex(0);
    m_principal->tabBar()->setFocus();
    touche(Qt::Key_Right);
    EXPECT_EQ(pageCourante(), QString("PageMessages"));
    touche(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(pageCourante(), QString("PageDiffusion"));
}

// The main tab row shows where the keyboard is: the current tab carries a
// mark while the row has the focus, and loses it with the focus.
TEST_F(ClavierFenetre, TheMainTabRowShowsAMarkWhileItHasTheFocus)
{
    ASSERT_NO_FATAL_FAILURE(demarrer(false));
    QTabBar *barre = m_principal->tabBar();
    ASSERT_NE(barre->focusPolicy() & Qt::TabFocus, 0) << "Tab reaches the row";
    m_principal->setCurrentIndex(0);
    controle("Source_Liste")->setFocus(Qt::TabFocusReason);
    const QRect onglet = barre->tabRect(0);
    const QImage sans = barre->grab(onglet).toImage();
    barre->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(barre->hasFocus());
    const QImage avec = barre->grab(onglet).toImage();
    EXPECT_NE(avec, sans) << "a mark on the current tab";
    // The other tabs look the same: the mark says which tab is current.
    EXPECT_EQ(barre->grab(barre->tabRect(2)).toImage(), [&] {
        controle("Source_Liste")->setFocus(Qt::TabFocusReason);
        return barre->grab(barre->tabRect(2)).toImage();
    }());
    EXPECT_EQ(barre->grab(onglet).toImage(), sans) << "gone with the focus";
}

// A screen reader hears the tabs that are shown: the messages' tab, hidden
// while the custom messages are off, is not offered as a tab, and comes
// back with them.
TEST_F(ClavierFenetre, TheHiddenMessagesTabIsNotOfferedToScreenReaders)
{
    for (const bool messages : {false, true}) {
        SCOPED_TRACE(messages);
        test::DomicileTemporaire domicile;
        test::ExecutionFenetre execution;
        ASSERT_NO_FATAL_FAILURE(test::ExecutionProgramme::preparerParametres([messages](TFichierIni &ini) {
            ini.EcrireBooleen(QString::fromUtf8(kSectionOptions), QStringLiteral("Messages animateurs"), messages);
        }));
        ASSERT_NO_FATAL_FAILURE(execution.demarrerAvecFenetre());
        ASSERT_NO_FATAL_FAILURE(execution.montrerActive());
        QTabBar *barre = execution.fiche()->ClasseurPrincipal()->tabBar();
        QAccessibleInterface *rangee = QAccessible::queryAccessibleInterface(barre);
        ASSERT_NE(rangee, nullptr);
        QStringList offerts;
        for (int i = 0; i < rangee->childCount(); ++i) {
            QAccessibleInterface *enfant = rangee->child(i);
            if (enfant && enfant->role() == QAccessible::PageTab && !enfant->state().invisible)
                offerts << enfant->text(QAccessible::Name);
        }
        QStringList montres;
        for (int i = 0; i < barre->count(); ++i)
            if (barre->isTabVisible(i))
                montres << barre->tabText(i);
        EXPECT_EQ(offerts, montres);
        EXPECT_EQ(offerts.contains(barre->tabText(1)), messages) << barre->tabText(1).toStdString();
        execution.fermer();
    }
}

// From the main tabs, Tab enters the page shown and goes through it: each
// page's controls named here come in this order (others may come between),
// and the focus leaves the page at its end.
TEST_F(ClavierFenetre, TabGoesThroughEachPageInTheOrderItIsSeen)
{
    ASSERT_NO_FATAL_FAILURE(demarrer(false));
    struct Cas
    {
        const char *page; // the main page, on the inner tab of the first control
        QStringList ordre;
    };
    const Cas cas[] = {
        {"PageTitrage", {"Source_Liste", "Source_Ajouter"}},
        {"PageTitrage", {"URLEnvoi", "EnvoiURLPHP", "Decalage", "EnvoiURLJournal"}},
        {"PageDiffusion",
         {"Playlist_Historique_Rechercher_Edit", "Playlist_Historique_Rechercher", "Playlist_Historique_Vider",
          "Playlist_Historique", "Playlist_Historique_Affichage1", "Playlist_Historique_ArchivageRepertoire",
          "Playlist_Historique_ArchivageRepertoire2", "Playlist_Historique_ArchivageRepertoireTest",
          "Playlist_Historique_ArchivageFrequence", "Playlist_IgnorerMiseAJourEmissionCheckBox",
          "Playlist_EnregistrementIntervalle", "Playlist_Enregistrement1", "Playlist_EnregistrementSelectionDisque",
          "Playlist_Enregistrement2", "Playlist_EnregistrementURL"}},
        {"PageAudience",
         {"Serveur_SelectionDureeStats", "Grille", "Serveurs_SelectionServeurJournal", "Serveurs_GenererJournal",
          "Serveurs_Maintenance1", "Serveurs_BaseVider"}},
        {"PageEnregistrement", {"Upload_Liste", "Upload_Ajouter"}},
        {"PageTelechargements", {"Telechargements_Liste", "Telechargements_Ajouter"}},
        {"PagePublicites",
         {"Pub_Outil", "PubConfig_Minutes", "PubConfig_Mode1", "PubConfig_RepertoireDestination",
          "Publicites_AccesWeb_URL", "Publicites_AccesWeb_Cle", "Publicites_AccesWeb_PHP",
          "Publicites_AccesWeb_Journal"}},
        {"PagePublicites",
         {"Publicites_Programmation_Recalculer", "Publicites_Programmation_Exporter", "Publicites_Programmation"}},
        {"PagePublicites",
         {"Publicites_Historique_Affichage1", "Publicites_Historique_Actualiser", "Publicites_Historique_Exporter",
          "Publicites_Historique"}},
        {"PageOverlapping", {"Overlap_Repertoire", "Overlap_RepertoireActualiser", "Overlap_Peripherique"}},
        {"PageCron", {"Cron_Outil", "Cron_URL", "Cron_Secondes", "Cron_Memo"}},
        {"PageBaseDonnees",
         {"Instantane_Liste", "Instantane_Nouveau", "Options_Exporter", "Options_Importer", "Options_Compacter",
          "Options_Vider", "Options_Option4", "Options_Option4Repertoire"}},
        // The shared titles option only in a build with the publisher's
        // server (greyed otherwise, so Tab passes it by).
        {"PageOptions",
         QStringList{"Options_NomRadio", "Options_TelephoneRadio", "Options_Option1", "Options_Option2",
                     "Options_Option3"}
             + (HoteServeurEditeur().isEmpty() ? QStringList() : QStringList{"Options_Option5"})
             + QStringList{"Option6_Couleur", "ListeLangues"}},
    };
    QTabBar *barre = m_principal->tabBar();
    for (const Cas &c : cas) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.page), c.ordre.first()).toStdString());
        QWidget *page = controle(c.page);
        ASSERT_NE(page, nullptr);
        AfficherOnglets(m_fiche->findChild<QWidget *>(c.ordre.first()));
        ASSERT_EQ(m_principal->currentWidget(), page);
        barre->setFocus();
        QStringList vus;
        bool sortie = false;
        for (int pas = 0; pas < 200 && !sortie; ++pas) {
            touche(Qt::Key_Tab);
            QWidget *focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            EXPECT_TRUE(pas > 0 || page->isAncestorOf(focus)) << "the first Tab enters the page";
            sortie = !page->isAncestorOf(focus);
            if (!sortie && (vus.isEmpty() || vus.last() != focus->objectName()))
                vus << focus->objectName();
        }
        EXPECT_TRUE(sortie) << "Tab leaves the page at its end: " << vus.join(' ').toStdString();
        qsizetype suivant = 0;
        for (const QString &nom : vus)
            if (suivant < c.ordre.size() && nom == c.ordre.at(suivant))
                ++suivant;
        EXPECT_EQ(suivant, c.ordre.size()) << "seen: " << vus.join(' ').toStdString();
    }
}
