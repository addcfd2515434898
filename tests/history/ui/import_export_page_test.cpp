// The page "Import/Export" offscreen: the request each choice of options
// gives, the period kept in order, the live database refused, and the
// buttons' states.
#include "foundation/dates.h"
#include "foundation/database.h"
#include "foundation/texts.h"
#include "foundation/ui/page_widgets.h"
#include "history/ui/import_export_page.h"
#include "support/database_fixture.h"
#include "support/dialog_capture.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

// Drives the page through its named child widgets and reads back what it hands to Lancer, which
// here only records the request. Questions, error boxes and requests gather in three lists that
// the tests examine after calling the page's own slot. The page works on the fixture's settings
// object itself: edits made in the widgets show up there, and the expected periods are taken from
// it. The settings therefore have to be filled before the page is built.
class PageImportExport : public test::FixtureBase
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp would only leave that function; the macro makes it
        // leave this one too, before a page is built on an unfinished fixture.
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        RetablirTextesFrancais();
        reglages.Debut = UnixLocale(QDateTime(QDate(2026, 3, 1), QTime(8, 0)));
        reglages.Fin = UnixLocale(QDateTime(QDate(2026, 3, 2), QTime(20, 30)));
        reglages.Fichier = dossierBase().filePath(QStringLiteral("echange.db"));
        page = std::make_unique<TPageImportExport>(reglages);
        // A question is answered Yes; an error box is only noted.
        dialogues.Repondre = [this](const TBoite &boite) {
            if (boite.icone == QMessageBox::Critical) {
                erreurs << boite.texte;
                return QMessageBox::Ok;
            }
            questions << boite.texte;
            return QMessageBox::Yes;
        };
        page->Lancer = [this](const TRequeteMaintenance &r) { requetes << r; };
    }
    void TearDown() override
    {
        // The page is released first, so that it does not outlive what the base class takes down.
        page.reset();
        FixtureBase::TearDown();
    }
    // Gives null when no child has both this object name and this type; the tests use the result
    // unchecked, so the names must match the page's exactly.
    template<class T> T *controle(const char *nom) { return page->findChild<T *>(QString::fromLatin1(nom)); }

    TReglagesImportExport reglages;
    test::DialoguesCaptures dialogues;
    std::unique_ptr<TPageImportExport> page;
    QList<TRequeteMaintenance> requetes;
    QStringList questions;
    QStringList erreurs;
};

TEST_F(PageImportExport, EachChoiceGivesItsOptionsAndPeriod)
{
    struct Cas
    {
        bool titres;
        bool complet;
        bool historique;
        bool historiqueComplet;
        int options;
        bool periode;
    };
    // The third case leaves the "complete" radio on with the titles unticked: the radio must then
    // add nothing to the options. The fourth joins both flags and is the one case that carries a
    // period.
    const Cas cas[] = {
        {true, true, false, true, kOptionTitresComplet, false},
        {true, false, false, true, kOptionTitresPrets, false},
        {false, true, true, true, kOptionHistorique, false},
        {true, true, true, false, kOptionTitresComplet | kOptionHistorique, true},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.options);
        requetes.clear();
        controle<QRadioButton>(c.complet ? "PlaylistIEOption11_Radio" : "PlaylistIEOption12_Radio")->setChecked(true);
        controle<QRadioButton>(c.historiqueComplet ? "PlaylistIEOption21_Radio" : "PlaylistIEOption22_Radio")
            ->setChecked(true);
        // The boxes are set after the radios because choosing a radio can tick its box, as the
        // last test shows; the third case needs the titles to end up unticked.
        controle<QCheckBox>("PlaylistIEOption1_Checkbox")->setChecked(c.titres);
        controle<QCheckBox>("PlaylistIEOption2_Checkbox")->setChecked(c.historique);
        page->PlaylistIE_ExporterClick(true);
        ASSERT_EQ(requetes.size(), 1);
        EXPECT_EQ(requetes[0].Operation, kMaintenanceImport);
        EXPECT_EQ(requetes[0].Options, c.options);
        EXPECT_EQ(requetes[0].Fichier, reglages.Fichier);
        // The whole history is asked for with 0 at both ends, even though the settings still hold
        // a period.
        EXPECT_EQ(requetes[0].DateDebut, c.periode ? reglages.Debut : 0);
        EXPECT_EQ(requetes[0].DateFin, c.periode ? reglages.Fin : 0);
    }
    // Four imports have run by now and none asked for a confirmation; only the export does.
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(PageImportExport, AnExportAsksAboutThePlaysItFoundAndTakesTheirPeriod)
{
    Executer(QStringLiteral("INSERT INTO diffusion_playlist_artistes (id, artiste) VALUES (1, '*')"));
    Executer(QStringLiteral("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id) VALUES (1, 'Jingle', 1)"));
    const qint64 premier = reglages.Debut + 600;
    const qint64 dernier = reglages.Debut + 3600;
    // Two plays lie 10 outside the period and two inside, at 600 and 3600 past its start. The
    // request must shrink to those two dates instead of repeating the period's own limits.
    for (qint64 date : {reglages.Debut - 10, premier, dernier, reglages.Fin + 10})
        Executer(QStringLiteral("INSERT INTO diffusion_historique (date, titre_id) VALUES (?, 1)"), {date});
    controle<QRadioButton>("PlaylistIEOption22_Radio")->click();
    page->PlaylistIE_ExporterClick(false);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].startsWith(TexteEnLignes(Texte(290) + QStringLiteral("|| - "))));
    // The title follows the colon directly: the artist "*" is not written in the question.
    EXPECT_TRUE(questions[0].endsWith(TexteEnLignes(QStringLiteral(" : Jingle||") + Texte(291))))
        << questions[0].toStdString();
    ASSERT_EQ(requetes.size(), 1);
    EXPECT_EQ(requetes[0].DateDebut, premier);
    EXPECT_EQ(requetes[0].DateFin, dernier);

    // Without the history, only the last question.
    controle<QCheckBox>("PlaylistIEOption2_Checkbox")->setChecked(false);
    page->PlaylistIE_ExporterClick(false);
    // The list still holds the first question, hence index 1; value() gives an empty string
    // instead of stopping the program if no second one came.
    EXPECT_EQ(questions.value(1), TexteEnLignes(Texte(291)));
}

TEST_F(PageImportExport, TheLiveDatabaseIsNeverTheFile)
{
    // The "/./" spells the live database's path differently, so comparing the two texts would not
    // recognise it.
    controle<QLineEdit>("PlaylistIEFichier")
        ->setText(dossierBase().path() + QStringLiteral("/./") + QFileInfo(CheminBDD()).fileName());
    page->PlaylistIE_ExporterClick(false);
    page->PlaylistIE_ExporterClick(true);
    EXPECT_TRUE(requetes.isEmpty());
    // One error for the export and one for the import, with the same text.
    EXPECT_EQ(erreurs, (QStringList{TexteEnLignes(u'|' + Texte(183)), TexteEnLignes(u'|' + Texte(183))}));
}

TEST_F(PageImportExport, ThePeriodStaysInOrderAndTheButtonsFollowTheChoices)
{
    auto *date1 = controle<QDateEdit>("PlaylistIEOption22_Date1");
    auto *date2 = controle<QDateEdit>("PlaylistIEOption22_Date2");
    date1->setDate(QDate(2026, 3, 5));
    EXPECT_EQ(date2->date(), QDate(2026, 3, 5));
    // Editing a date also selects the dated period, without a click on its radio.
    EXPECT_TRUE(controle<QRadioButton>("PlaylistIEOption22_Radio")->isChecked());
    date2->setDate(QDate(2026, 2, 1));
    EXPECT_EQ(date1->date(), QDate(2026, 2, 1));
    // The whole moment is copied, not just the day. The end takes 5 March 8:00 from the start,
    // then moves to 1 February 8:00 and pulls the start there. Had only days been copied, 8:00 and
    // 20:30 would still differ.
    EXPECT_EQ(reglages.Debut, reglages.Fin);

    bool lignes = false;
    page->GrilleALignes = [&lignes] { return lignes; };
    page->ActualiserBoutons();
    auto *exporter = controle<QPushButton>("PlaylistIE_Exporter");
    auto *importer = controle<QPushButton>("PlaylistIE_Importer");
    // An empty grid blocks the export only; an import does not need rows.
    EXPECT_FALSE(exporter->isEnabled());
    EXPECT_TRUE(importer->isEnabled());
    lignes = true;
    page->ActualiserBoutons();
    EXPECT_TRUE(exporter->isEnabled());
    controle<QCheckBox>("PlaylistIEOption1_Checkbox")->setChecked(false);
    controle<QCheckBox>("PlaylistIEOption2_Checkbox")->setChecked(false);
    // With both boxes clear there is nothing to import, and this follows at once, without a call
    // to ActualiserBoutons.
    EXPECT_FALSE(importer->isEnabled());
    controle<QRadioButton>("PlaylistIEOption12_Radio")->click();
    EXPECT_TRUE(controle<QCheckBox>("PlaylistIEOption1_Checkbox")->isChecked());
    controle<QLineEdit>("PlaylistIEFichier")->setText(QStringLiteral("relatif.db"));
    // Titles are ticked again by now, so the relative path alone is what disables the button. The
    // setting still takes the text as typed.
    EXPECT_FALSE(importer->isEnabled());
    EXPECT_EQ(reglages.Fichier, QStringLiteral("relatif.db"));
    EXPECT_FALSE(reglages.TitresComplet);
}

} // namespace
