// The broadcasts' and the custom messages' editors of a started run with its
// window, driven as an operator drives them: an item chosen there stays the
// one edited when the operator comes back to the page (window minimised and
// restored, Ctrl+Tab, a tab clicked, back from the tray), and "Renommer"
// renames the item chosen before a new name was typed, even when that name
// went through another item's name on the way.
#include "foundation/dates.h"
#include "foundation/database.h"
#include "foundation/ini_file.h"
#include "foundation/texts.h"
#include "foundation/ui/page_widgets.h"
#include "shell/program_core.h"
#include "shell/settings.h"
#include "shell/ui/main_window.h"
#include "support/environment.h"
#include "support/started_run_window.h"
#include "titling/titling.h"
#include "titling/weekly_planning.h"
#include "titling/ui/broadcasts_page.h"
#include "titling/ui/day_grid.h"
#include "titling/ui/messages_page.h"
#include "titling/ui/weekly_event_editor.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace ondi;

namespace {

// One editor's items: the first of its combo, the one on air now (a prefix
// of the new name typed), the one the operator chooses, and that new name.
struct TCasEditeur
{
    const char *nom;
    const char *table;
    bool emissions;
    QString premier;
    QString enAir;
    QString choisi;
    QString nouveauNom;
};

const TCasEditeur kEditeurs[] = {
    {"broadcasts", "emissions", true, QStringLiteral("Apero"), QStringLiteral("Info"), QStringLiteral("Matin"),
     QStringLiteral("Info matin")},
    {"custom messages", "evenements", false, QStringLiteral("Annonce"), QStringLiteral("Bonjour"),
     QStringLiteral("Bonjour a tous"), QStringLiteral("Bonjour, a tous")},
};

// Today (the item on air runs all day) and the day the operator edits,
// where the item on air has a range of its own: 06:00 - 06:59.
int aujourdhui()
{
    return DateHeureDepuisUnixLocale(MaintenantUnixLocale()).date().dayOfWeek() - 1;
}

int jourEdite()
{
    return (aujourdhui() + 1) % 7;
}

QString planningEnAir()
{
    TJoursPlanning jours;
    jours[std::size_t(aujourdhui())] = {1, 0, 1439};
    jours[std::size_t(jourEdite())] = {1, 360, 419};
    return EncoderPlanning(jours);
}

class EditeursHebdomadaires : public ::testing::Test
{
protected:
    void demarrer()
    {
        RetablirTextesFrancais();
        ASSERT_NO_FATAL_FAILURE(test::ExecutionProgramme::preparerParametres([](TFichierIni &ini) {
            ini.EcrireBooleen(QString::fromUtf8(kSectionOptions), QStringLiteral("Messages animateurs"), true);
        }));
        ASSERT_NO_FATAL_FAILURE(test::ExecutionProgramme::preparerBase([] {
            for (const TCasEditeur &c : kEditeurs) {
                const QString insertion = c.emissions
                    ? QStringLiteral("INSERT INTO emissions (id, message, parametres, repertoire, nom, "
                                     "podcast_repertoire, podcast_nom) VALUES (?, ?, ?, '', '', '', '')")
                    : QStringLiteral("INSERT INTO evenements (id, message, parametres) VALUES (?, ?, ?)");
                Executer(insertion, {1, c.premier, QString()});
                Executer(insertion, {2, c.enAir, planningEnAir()});
                Executer(insertion, {3, c.choisi, QString()});
            }
        }));
        ASSERT_NO_FATAL_FAILURE(m_execution.demarrerAvecFenetre());
        m_fiche = m_execution.fiche();
        ASSERT_NO_FATAL_FAILURE(m_execution.montrerActive());
    }

    // The editor of a case, its page shown as the operator turns to it.
    TEditeurHebdomadaire *ouvrir(const TCasEditeur &c)
    {
        QWidget *page = c.emissions ? static_cast<QWidget *>(m_fiche->findChild<TPageEmissions *>())
                                    : m_fiche->findChild<TPageMessages *>();
        if (!page)
            return nullptr;
        AfficherOnglets(page);
        QApplication::processEvents();
        return page->findChild<TEditeurHebdomadaire *>();
    }

    TEmissions &emissions() { return m_execution.programme().Titrage().Emissions; }

    // The item of that name in the case's list, -1 none.
    int index(const TCasEditeur &c, const QString &nom)
    {
        for (int i = 0; i < nombre(c); ++i)
            if (evenement(c, i).Nom == nom)
                return i;
        return -1;
    }
    int nombre(const TCasEditeur &c)
    {
        return int(c.emissions ? emissions().Emissions.size() : emissions().Evenements.size());
    }
    const TEvenement &evenement(const TCasEditeur &c, int i)
    {
        return c.emissions ? emissions().Emissions[i] : emissions().Evenements[i];
    }
    int affiche(const TCasEditeur &c)
    {
        return c.emissions ? emissions().EmissionAffichee : emissions().EvenementAffiche;
    }

    static QString stocke(const TCasEditeur &c, int id, const char *colonne)
    {
        return ValeurUnique(
                   QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(QLatin1String(colonne), QLatin1String(c.table)),
                   {id})
            .toString();
    }

    // The key, sent where the focus is, as the keyboard sends it.
    static void touche(Qt::Key cle, Qt::KeyboardModifiers modificateurs = Qt::NoModifier)
    {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, cle, modificateurs);
    }
    static void taper(const QString &texte)
    {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClicks(focus, texte);
    }
    // The keyboard is on that control or inside it.
    static bool dans(QWidget *controle)
    {
        QWidget *focus = QApplication::focusWidget();
        return focus && (focus == controle || controle->isAncestorOf(focus));
    }
    static void cliquer(QWidget *controle)
    {
        QTest::mouseClick(controle, Qt::LeftButton, {}, controle->rect().center());
        QApplication::processEvents();
    }

    // The main tab holding the page, and another one to go to.
    void cliquerOnglet(int index)
    {
        QTabBar *barre = m_fiche->ClasseurPrincipal()->tabBar();
        QTest::mouseClick(barre, Qt::LeftButton, {}, barre->tabRect(index).center());
        QApplication::processEvents();
    }

    test::DomicileTemporaire m_domicile;
    test::ExecutionFenetre m_execution;
    TFicheOndivelkaster *m_fiche = nullptr;
};

} // namespace

TEST_F(EditeursHebdomadaires, ComingBackToThePageKeepsTheChosenItemAndTheFieldBeingEdited)
{
    ASSERT_NO_FATAL_FAILURE(demarrer());
    QTabWidget *principal = m_fiche->ClasseurPrincipal();
    const struct
    {
        const char *nom;
        std::function<void()> allerRevenir;
    } chemins[] = {
        {"the window minimised and restored",
         [&] {
             m_fiche->showMinimized();
             QApplication::processEvents();
             m_fiche->showNormal();
             m_execution.montrerActive();
             QApplication::processEvents();
         }},
        {"Ctrl+Tab away and back",
         [&] {
             touche(Qt::Key_Tab, Qt::ControlModifier);
             touche(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
             QApplication::processEvents();
         }},
        {"a main tab clicked away and back",
         [&] {
             const int ici = principal->currentIndex();
             cliquerOnglet(ici == 0 ? principal->count() - 1 : 0);
             cliquerOnglet(ici);
         }},
        {"hidden in the tray and shown again",
         [&] {
             m_fiche->hide();
             QApplication::processEvents();
             m_execution.montrerActive();
             QApplication::processEvents();
         }},
    };
    const int jour = jourEdite();
    for (const TCasEditeur &c : kEditeurs) {
        SCOPED_TRACE(c.nom);
        TEditeurHebdomadaire *editeur = ouvrir(c);
        ASSERT_NE(editeur, nullptr);
        QComboBox *liste = editeur->liste();
        QLineEdit *champ = editeur->grille()->champ(jour);
        const int enAir = index(c, c.enAir);
        const int choisi = index(c, c.choisi);
        ASSERT_GE(enAir, 0);
        ASSERT_GE(choisi, 0);
        const QString planningEnAirStocke = stocke(c, 2, "parametres");

        // Nothing chosen yet: back from the tray, the editor shows the item
        // on air (the broadcasts' page did so when it was first shown).
        m_fiche->hide();
        m_execution.montrerActive();
        QApplication::processEvents();
        EXPECT_EQ(liste->currentText(), c.enAir);
        EXPECT_EQ(affiche(c), enAir);

        // The operator chooses the other item by typing its name and leaving
        // the combo.
        cliquer(liste->lineEdit());
        touche(Qt::Key_A, Qt::ControlModifier);
        taper(c.choisi);
        touche(Qt::Key_Tab);
        ASSERT_EQ(affiche(c), choisi);

        for (int k = 0; k < int(std::size(chemins)); ++k) {
            SCOPED_TRACE(chemins[k].nom);
            cliquer(champ);
            ASSERT_EQ(QApplication::focusWidget(), champ);
            touche(Qt::Key_A, Qt::ControlModifier);
            taper(QStringLiteral("14:00 -"));

            chemins[k].allerRevenir();

            EXPECT_EQ(liste->currentText(), c.choisi) << "the editor switched items";
            EXPECT_EQ(affiche(c), choisi);
            EXPECT_EQ(champ->text(), QStringLiteral("14:00 -"));
            // The operator goes on typing in the field, clicking it first
            // when the way back left the keyboard elsewhere.
            if (QApplication::focusWidget() != champ)
                cliquer(champ);
            const int fin = 15 * 60 + k;
            taper(QStringLiteral(" ") + MinutesVersHeure(fin));

            const TPlageJour &plageChoisi = evenement(c, choisi).Jours[std::size_t(jour)];
            EXPECT_EQ(plageChoisi.Debut, 14 * 60);
            EXPECT_EQ(plageChoisi.Fin, fin);
            const TPlageJour &plageEnAir = evenement(c, enAir).Jours[std::size_t(jour)];
            EXPECT_EQ(plageEnAir.Debut, 360) << "the item on air was edited";
            EXPECT_EQ(plageEnAir.Fin, 419);
        }

        // The deferred save stores the chosen item's day, and nothing of the
        // item on air.
        const int derniere = 15 * 60 + int(std::size(chemins)) - 1;
        EXPECT_TRUE(test::Attendre(
            [&] {
                QApplication::processEvents();
                return DecoderPlanning(stocke(c, 3, "parametres"))[std::size_t(jour)].Fin == derniere;
            },
            10000))
            << "the chosen item's range was not stored";
        EXPECT_EQ(stocke(c, 2, "parametres"), planningEnAirStocke);
        principal->setCurrentIndex(0);
    }
}

// A new name typed over the chosen item's goes through the name of the item
// on air ("I" is completed into "Info" at the first key): "Renommer" still
// renames the item chosen before the typing, chosen from the combo's list
// by an arrow key or by its name typed and left; the item on air keeps its
// name.
TEST_F(EditeursHebdomadaires, RenameRenamesTheItemChosenBeforeTheTyping)
{
    ASSERT_NO_FATAL_FAILURE(demarrer());
    const struct
    {
        const char *nom;
        // From the combo showing the item on air.
        std::function<void(const TCasEditeur &, QComboBox *)> choisir;
    } choix[] = {
        {"chosen from the list by an arrow key",
         [&](const TCasEditeur &c, QComboBox *liste) {
             // The chosen item follows the one on air in the combo
             // (alphabetically, or as added).
             touche(Qt::Key_Down);
             ASSERT_EQ(liste->currentText(), c.choisi);
         }},
        {"its name typed, the combo left and come back to",
         [&](const TCasEditeur &c, QComboBox *) {
             touche(Qt::Key_A, Qt::ControlModifier);
             taper(c.choisi);
             touche(Qt::Key_Tab);
             touche(Qt::Key_Backtab, Qt::ShiftModifier);
         }},
        {"its name typed, the combo not left",
         [&](const TCasEditeur &c, QComboBox *) {
             touche(Qt::Key_A, Qt::ControlModifier);
             taper(c.choisi);
         }},
    };
    for (const TCasEditeur &c : kEditeurs) {
        SCOPED_TRACE(c.nom);
        TEditeurHebdomadaire *editeur = ouvrir(c);
        ASSERT_NE(editeur, nullptr);
        QComboBox *liste = editeur->liste();
        auto *renommer = editeur->findChild<QPushButton *>(c.emissions ? QStringLiteral("EmissionRenommer")
                                                                       : QStringLiteral("Renommer"));
        ASSERT_NE(renommer, nullptr);
        QString nomActuel = c.choisi;
        for (int k = 0; k < int(std::size(choix)); ++k) {
            SCOPED_TRACE(choix[k].nom);
            // From the item on air, shown by the program.
            editeur->Afficher(index(c, c.enAir), true);
            cliquer(liste->lineEdit());
            ASSERT_TRUE(dans(liste));
            choix[k].choisir(c, liste);
            ASSERT_TRUE(dans(liste));
            const int choisi = index(c, nomActuel);
            ASSERT_EQ(affiche(c), choisi);

            touche(Qt::Key_A, Qt::ControlModifier);
            const QString nouveau = c.nouveauNom + QString(k, u'!');
            taper(nouveau);
            ASSERT_TRUE(renommer->isEnabled());
            EXPECT_EQ(affiche(c), choisi) << "the typing switched the item edited";
            cliquer(renommer);

            EXPECT_EQ(stocke(c, 3, "message"), nouveau);
            EXPECT_EQ(stocke(c, 2, "message"), c.enAir) << "the item on air was renamed";
            EXPECT_EQ(stocke(c, 1, "message"), c.premier);
            EXPECT_EQ(liste->currentText(), nouveau);
            EXPECT_EQ(affiche(c), index(c, nouveau));
            EXPECT_TRUE(editeur->grille()->champ(0)->isEnabled()) << "the renamed item is shown, editable";
            // Back to its name, for the next way of choosing it.
            editeur->Afficher(index(c, nouveau), true);
            cliquer(liste->lineEdit());
            touche(Qt::Key_A, Qt::ControlModifier);
            taper(c.choisi);
            cliquer(renommer);
            ASSERT_EQ(stocke(c, 3, "message"), c.choisi);
            nomActuel = c.choisi;
        }
    }
}
