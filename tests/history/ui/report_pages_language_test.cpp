// The reports pages, the per-artist report, the shared titles database option
// and the history archive frequency under another language: the captions,
// hints, screen-reader names and tab captions, the list items (the choice
// kept) and the texts composed from other captions change at once, and come
// back when French returns.
#include "foundation/texts.h"
#include "history/artist_report.h"
#include "history/general_report.h"
#include "history/history_update.h"
#include "history/shared_upload.h"
#include "history/ui/artist_report_tab.h"
#include "history/ui/custom_report_tab.h"
#include "history/ui/history_page.h"
#include "history/ui/reports_page.h"
#include "history/ui/shared_upload_group.h"
#include "support/language_support.h"
#include "support/database_fixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

using namespace ondi;

namespace {

// What a row checks on its control.
enum class Quoi {
    Legende, // the text of a label or button, the title of a group box
    Conseil, // the hint
    Nom,     // the name for screen readers
    Onglet,  // the caption of the tab that holds it
};

// One row serves both directions: verifier() compares a control with one of the two texts, and
// traduits() builds the language from the number and the translated text. The texts are UTF-8
// literals.
struct Attendu
{
    int numero; // the text the control takes
    const char *controle;
    Quoi quoi;
    const char *francais;
    const char *traduit;
};

// Problems come back as text such as "<... missing>" instead of a null pointer, so the comparison
// in verifier() fails with a readable value and goes on to the next row.
QString lire(QWidget *racine, const Attendu &a)
{
    // findChild() looks only below the widget it is called on, so the root has to be compared by
    // itself.
    QWidget *w = racine->objectName() == QLatin1String(a.controle)
        ? racine
        : racine->findChild<QWidget *>(QLatin1String(a.controle));
    if (!w)
        return QStringLiteral("<%1 missing>").arg(QLatin1String(a.controle));
    switch (a.quoi) {
    case Quoi::Legende:
        return test::Legende(w);
    case Quoi::Conseil:
        return w->toolTip();
    case Quoi::Nom:
        return w->accessibleName();
    case Quoi::Onglet:
        // A page's direct parent is the stack inside the tab widget, not the tab widget, hence the
        // climb. indexOf() knows only the pages themselves: for a control deeper inside one it
        // gives -1, and the caption read is empty.
        for (QWidget *parent = w->parentWidget(); parent; parent = parent->parentWidget())
            if (auto *classeur = qobject_cast<QTabWidget *>(parent))
                return classeur->tabText(classeur->indexOf(w));
        return QStringLiteral("<no tab>");
    }
    // Reached only by a value outside the enumeration. The cases above all return.
    return {};
}

// A test checks its table three times: in French, while a test::LangueAppliquee object is alive,
// and again after its block ends. The last pass catches a control that takes the new language but
// does not come back.
class LangueRapports : public test::FixtureBase
{
protected:
    void SetUp() override
    {
        // The first check of each test is against French, so the texts must start from there
        // whatever ran before.
        RetablirTextesFrancais();
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
    }

    // Every row shows its French or its translated text.
    static void verifier(QWidget *racine, std::initializer_list<Attendu> table, bool traduit)
    {
        // Converted to UTF-8 in a std::string, the text is compared with the literal by content,
        // and a failure prints both.
        for (const Attendu &a : table)
            EXPECT_EQ(lire(racine, a).toStdString(), traduit ? a.traduit : a.francais)
                << a.controle << " STRING" << a.numero;
    }

    // The language of the rows, plus other texts the page composes from.
    static test::LangueAppliquee::Textes traduits(std::initializer_list<Attendu> table,
                                                  std::initializer_list<std::pair<int, const char *>> autres = {})
    {
        // The language holds only the texts a test gives. Captions with other numbers keep their
        // French text, which some expectations count on.
        test::LangueAppliquee::Textes textes;
        for (const Attendu &a : table)
            textes.append({a.numero, QString::fromUtf8(a.traduit)});
        // These are texts without a row of their own, because the test checks them through a list
        // or inside a longer caption.
        for (const auto &[numero, texte] : autres)
            textes.append({numero, QString::fromUtf8(texte)});
        return textes;
    }
};

TEST_F(LangueRapports, TheReportsPageAndItsCustomTabTakeTheLanguageAndKeepTheSortOrder)
{
    TRapportGlobal rapport;
    // Declared after the report, so it is destroyed first and takes the page with it while the
    // report still exists.
    QTabWidget classeur;
    auto *page = new TPageRapports(rapport);
    // The tab starts with the window title as its caption. The first row of the table checks that
    // this caption follows the language too.
    classeur.addTab(page, page->windowTitle());
    page->OngletPerso().HorlogeActive = [] { return true; };
    // Stop's hint shows only while a job may be stopped: one is running.
    emit rapport.Progression(10, true);
    auto *criteres = page->findChild<QListWidget *>(QStringLiteral("Playlist_RapportPerso_ClassementListe"));
    ASSERT_NE(criteres, nullptr);
    // Each digit stands for one criterion, in list order: 0 Date, 1 Titre, 2 Artiste, 3 Durée, 4
    // Auditeurs. Row 2, chosen next, is therefore the artist.
    page->OngletPerso().RemplirTriRapportPerso(QStringLiteral("01234"));
    criteres->setCurrentRow(2);

    // The braces with auto make an initializer_list. Its rows live as long as this variable, so it
    // can be handed to verifier() and traduits() several times.
    const auto table = {
        Attendu{492, "PageRapports", Quoi::Onglet, "Rapports", "Reports"},
        Attendu{800, "OngletRapportPerso", Quoi::Onglet, "Personnalisé", "Custom"},
        Attendu{493, "RapportGlobal_Label1", Quoi::Legende, "Du", "From"},
        Attendu{499, "RapportGlobal_Date2", Quoi::Nom, "au", "to"},
        Attendu{501, "RapportGlobal_Generer", Quoi::Legende, "Générer", "Generate"},
        Attendu{508, "RapportGlobal_Stop", Quoi::Conseil, "Arrêter la création du rapport", "Stop creating the report"},
        Attendu{509, "RapportGlobal_Vider", Quoi::Legende, "&Vider", "&Clear"},
        Attendu{809, "RapportGlobal_Log", Quoi::Nom, "Journal", "Log"},
        Attendu{525, "SACEM_Ordonnancement_Automatique", Quoi::Legende, "Automatique", "Automatic"},
        Attendu{515, "SCPP_CodeDeclarant", Quoi::Nom, "Code déclarant :", "Declarant code:"},
        Attendu{807, "SACEM_RepertoireChoisir", Quoi::Conseil, "Choisir le répertoire", "Choose the folder"},
        Attendu{531, "SPPF_Fichier", Quoi::Nom, "Fichier :", "File:"},
        Attendu{801, "Playlist_RapportPerso_Regroupement", Quoi::Legende, "Regroupement", "Grouping"},
        Attendu{94, "Playlist_RapportPerso_Regroupement1", Quoi::Nom, "Aucun", "None"},
        Attendu{803, "Playlist_RapportPerso_Regroupement3Label", Quoi::Legende, "Par artiste", "By artist"},
        Attendu{806, "Playlist_RapportPerso_ClassementBas", Quoi::Conseil, "Descendre le critère",
                "Move the criterion down"},
        Attendu{808, "Personnalise_FichierChoisir", Quoi::Nom, "Choisir le fichier", "Choose the file"},
    };
    // Reads the list anew at each call. Joined into one string, a wrong order shows as clearly as
    // a wrong text.
    const auto criteresTextes = [criteres] {
        QStringList textes;
        for (int i = 0; i < criteres->count(); ++i)
            textes << criteres->item(i)->text();
        return textes.join(u'|');
    };

    auto *debut = page->findChild<QDateEdit *>(QStringLiteral("RapportGlobal_Date1"));
    ASSERT_NE(debut, nullptr);
    EXPECT_EQ(debut->displayFormat(), QStringLiteral("dd/MM/yyyy"));

    verifier(&classeur, table, false);
    {
        // The language lasts as long as this object. The end of the block brings the French texts
        // and date format back. Numbers 236 and 235 are two of the sort criteria, which have no
        // row in the table.
        const test::LangueAppliquee anglais(traduits(table, {{236, "Title"}, {235, "Artist"}}), {}, "YYYY/MM/DD");
        verifier(&classeur, table, true);
        // The language writes its date pattern in capitals. The picker needs Qt's letters, where
        // "yyyy" is the year, "MM" the month and "dd" the day.
        EXPECT_EQ(debut->displayFormat(), QStringLiteral("yyyy/MM/dd"));
        // The criteria are renamed where they stand; the one chosen stays.
        EXPECT_EQ(criteresTextes(), QStringLiteral("Date|Title|Artist|Durée|Auditeurs"));
        EXPECT_EQ(criteres->currentRow(), 2);
        // The order is kept as digits, not as captions, so renaming the items must leave the code
        // as it was.
        EXPECT_EQ(page->OngletPerso().Travail().CodeTri, QStringLiteral("01234"));
        // The declarations keep the societies' names.
        EXPECT_EQ(page->LibellesDeclarations(), QStringList({"SACEM", "SCPP", "SPPF"}));
    }
    verifier(&classeur, table, false);
    // Only the texts went back: the five criteria are still in the order set at the start.
    EXPECT_EQ(criteresTextes(), QStringLiteral("Date|Titre|Artiste|Durée|Auditeurs"));
    EXPECT_EQ(debut->displayFormat(), QStringLiteral("dd/MM/yyyy"));
}

TEST_F(LangueRapports, TheArtistReportTabTakesTheLanguage)
{
    TRapportArtiste rapport;
    QTabWidget classeur;
    // The tab widget becomes the owner of this page through addTab(), and being declared after the
    // report it goes before it.
    auto *onglet = new TOngletRapportArtiste(rapport);
    classeur.addTab(onglet, onglet->windowTitle());

    const auto table = {
        Attendu{533, "PageRapportArtiste", Quoi::Onglet, "Rapports par artiste", "Artist reports"},
        Attendu{535, "RapportArtiste_Artistes", Quoi::Nom, "Artiste :", "Artist:"},
        Attendu{541, "RapportArtiste_Option1_Radio", Quoi::Legende, "Historique complet", "Whole history"},
        Attendu{811, "RapportArtiste_Option2_Radio", Quoi::Nom, "Période", "Period"},
        Attendu{493, "RapportArtiste_Option2_Date1", Quoi::Nom, "Du", "From"},
        Attendu{9, "RapportArtiste_Option2_Heure2", Quoi::Nom, "à", "at"},
        Attendu{544, "RapportArtiste_Saut", Quoi::Legende, "Saut de page entre les deux parties",
                "Page break between the two parts"},
        Attendu{527, "RapportArtiste_Commentaire", Quoi::Nom, "Commentaire :", "Comment:"},
        Attendu{501, "RapportArtiste_Generer", Quoi::Legende, "Générer", "Generate"},
    };
    auto *fin = onglet->findChild<QDateEdit *>(QStringLiteral("RapportArtiste_Option2_Date2"));
    ASSERT_NE(fin, nullptr);

    verifier(&classeur, table, false);
    {
        // Number 493 also appears on the general reports page. Here it is checked as the screen
        // reader's name of the date picker, not as a label.
        const test::LangueAppliquee anglais(traduits(table), {}, "YYYY/MM/DD");
        verifier(&classeur, table, true);
        // The end picker has no row in the table, since only its date format is checked.
        EXPECT_EQ(fin->displayFormat(), QStringLiteral("yyyy/MM/dd"));
    }
    verifier(&classeur, table, false);
    EXPECT_EQ(fin->displayFormat(), QStringLiteral("dd/MM/yyyy"));
}

TEST_F(LangueRapports, TheSharedDatabaseOptionNamesTheRenamedReadyColumn)
{
    TEnvoiBDD envoi;
    envoi.Adresse = AdresseBaseCommune(QStringLiteral("bdd.example.org"));
    TGroupeEnvoiBDD groupe(envoi);
    auto *legende = groupe.findChild<QLabel *>(QStringLiteral("Options_Option5Label"));
    ASSERT_NE(legende, nullptr);

    // Both rows are about one button: its caption and its hint have different numbers and must
    // change separately.
    const auto table = {
        Attendu{812, "Options_Option5Test", Quoi::Legende, "Tester", "Test"},
        Attendu{529, "Options_Option5Test", Quoi::Conseil, "Consulter la base commune", "Browse the shared database"},
    };
    verifier(&groupe, table, false);
    {
        // The caption is composed from the column's caption, which the same
        // language renames.
        const test::LangueAppliquee anglais(
            traduits(table, {{528, "Allow %s to collect data marked \"%s\""}, {423, "Ready"}}));
        verifier(&groupe, table, true);
        // The first %s takes the program's name, the second the caption of column 423. If the text
        // were composed before that column was renamed, "Prêt" would remain in an English
        // sentence.
        EXPECT_EQ(legende->text(), QStringLiteral("Allow Ondivelkaster to collect data marked \"Ready\""));
        // The option itself is named with the whole composed sentence, so a screen reader follows
        // the label in each language.
        EXPECT_EQ(groupe.findChild<QWidget *>(QStringLiteral("Options_Option5"))->accessibleName(), legende->text());
    }
    verifier(&groupe, table, false);
    // Only the end is compared: it holds the column's French caption, the part that had to be
    // composed again.
    EXPECT_TRUE(legende->text().endsWith(QStringLiteral("marquées \"Prêt\", pour gérer la base de données commune "
                                                        "consultable sur le site officiel")));
}

TEST_F(LangueRapports, TheArchiveFrequencyItemsAreRenamedAndTheChoiceStays)
{
    TMiseAJourHistorique historique;
    // The setting is the index of the item: 0 never, 1 per day, 2 per week, 3 per month. It is set
    // before the page is built, so the page must open on the third item.
    historique.Reglages.ArchivageFrequence = 2;
    TPageHistorique page(historique);
    auto *frequence = page.findChild<QComboBox *>(QStringLiteral("Playlist_Historique_ArchivageFrequence"));
    ASSERT_NE(frequence, nullptr);
    // The items are read at each call, so the same function serves before, during and after the
    // other language.
    const auto elements = [frequence] {
        QStringList textes;
        for (int i = 0; i < frequence->count(); ++i)
            textes << frequence->itemText(i);
        return textes;
    };
    EXPECT_EQ(elements(), QStringList({"Jamais", "1 fichier par jour", "1 fichier par semaine", "1 fichier par mois"}));
    EXPECT_EQ(frequence->currentIndex(), 2);

    {
        const test::LangueAppliquee anglais(
            {{545, "Never"}, {546, "1 file per day"}, {547, "1 file per week"}, {548, "1 file per month"}});
        EXPECT_EQ(elements(), QStringList({"Never", "1 file per day", "1 file per week", "1 file per month"}));
        // Emptying and refilling the list would move the index, and the page could then store
        // another frequency. The index and the setting must both still be 2.
        EXPECT_EQ(frequence->currentIndex(), 2);
        EXPECT_EQ(historique.Reglages.ArchivageFrequence, 2);
    }
    EXPECT_EQ(elements().value(0), QStringLiteral("Jamais"));
    // The choice must survive the way back too, since the items are renamed a second time.
    EXPECT_EQ(frequence->currentIndex(), 2);
}

} // namespace
