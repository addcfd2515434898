// The language file applied: how a section's values are read, which language
// is chosen and stored, the texts completed once per language, the credit,
// and the pages registered for the texts.
#include "foundation/ini_file.h"
#include "foundation/texts.h"
#include "foundation/translation_registry.h"
#include "history/playlist_columns.h"
#include "shell/data_folder.h"
#include "shell/finalization.h"
#include "shell/language.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "support/environment.h"

#include <QDir>
#include <QObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace ondi;

namespace {

// A data folder of its own; the texts, labels and credit of the built-in
// language come back afterwards, whatever the test applied.
class Langue : public ::testing::Test
{
protected:
    // A fatal assertion here makes GoogleTest skip the test body, so no test runs with the data
    // folder pointing nowhere. TearDown() still runs.
    void SetUp() override
    {
        ASSERT_TRUE(m_dossier.isValid());
        DefinirDossierDonnees(m_dossier.path());
    }
    void TearDown() override
    {
        RetablirTextesFrancais();
        Genres() = GenresDefaut();
        Supports() = SupportsDefaut();
    }
    // The language file sits in the data folder under the executable's own name. Every test writes
    // it here and passes this same path on to the functions it calls.
    QString lng() const { return m_dossier.path() + "/" + NomExecutable() + ".lng"; }
    QString ini() const { return CheminFichierParametres(); }

    QTemporaryDir m_dossier;
};

TEST_F(Langue, ASectionIsReadByTheProfileRulesWithItsOwnFallbacks)
{
    // Windows-1252 on disk: 0xE9 is "é", 0x80 is the euro sign.
    QByteArray texte = "[ENGLISH]\r\n"
                       "string1=  Monday  \r\n"
                       "STRING1=second of the same name\r\n"
                       "STRING2=\"  Tuesday \"\r\n"
                       "STRING4=\r\n"
                       "STRING5=   \r\n"
                       "STRING8=caf\xE9 \x80\r\n"
                       "STRING78=Save \"%\"?|Now\r\n"
                       "STRING294=Dur|ation\r\n"
                       "STRING500=Number|of|plays\r\n"
                       "GENRE1=Rock|Pop\r\n"
                       "GENRE2=   \r\n"
                       "SUPPORT1=Vinyl record\r\n"
                       "STRING9=";
    // The last key of the literal is left open so that this run completes it: 3000 characters on
    // one line, of which 2047 are expected back.
    texte += QByteArray(3000, 'x') + "\r\n";
    test::EcrireFichier(lng(), texte);

    // The section is asked for as "English" while the file says [ENGLISH]. The key string1 comes
    // before STRING1, and "Monday" is expected, so of two keys that differ only by case the first
    // one counts.
    const TSectionLangue s = LireSectionLangue(TFichierIni(lng()), "English");
    // The list has an entry for each number up to 647, even where the section has no key. Stopping
    // here on a wrong size keeps the at() calls below within bounds.
    ASSERT_EQ(s.Textes.size(), 647);
    const struct
    {
        // Numbers count from 1 as in the keys, while the list counts from 0: STRING78 is read at
        // index 77.
        int numero;
        QString attendu;
        const char *quoi;
    } cas[] = {
        {1, "Monday", "blanks around a value and the case of section and key names do not count"},
        {2, "  Tuesday ", "enclosing quotes are dropped, the blanks inside them kept"},
        {3, " ", "a missing value reads as one blank"},
        {4, " ", "an empty value reads as one blank"},
        {5, " ", "a value of blanks is trimmed to nothing, so one blank"},
        {8, QString::fromUtf8("café €"), "Windows-1252 bytes"},
        {9, QString(2047, 'x'), "a value is cut at 2047 characters"},
        {78, "Save \"%\"?\nNow", "\"|\" is a line break"},
        {294, "Dur|ation", "column headings keep their \"|\""},
        {500, "Number|of|plays", "column headings keep their \"|\""},
    };
    for (const auto &c : cas)
        EXPECT_EQ(s.Textes.at(c.numero - 1), c.attendu) << "STRING" << c.numero << ": " << c.quoi;

    // Labels follow another rule than texts: a blank or missing one takes the built-in label
    // instead of a single blank. GENRE1 is index 0, so index 11 stands for GENRE12, which the
    // section lacks.
    ASSERT_EQ(s.Genres.size(), GenresDefaut().size());
    EXPECT_EQ(s.Genres.at(0), QString("Rock|Pop")) << "a genre label keeps its \"|\"";
    EXPECT_EQ(s.Genres.at(1), GenresDefaut().at(1).Libelle) << "a blank genre label is the built-in one";
    EXPECT_EQ(s.Genres.at(11), GenresDefaut().at(11).Libelle) << "a missing genre label is the built-in one";
    ASSERT_EQ(s.Supports.size(), SupportsDefaut().size());
    EXPECT_EQ(s.Supports.at(0), QString("Vinyl record"));
    EXPECT_EQ(s.Supports.at(6), SupportsDefaut().at(6).Libelle);
    EXPECT_EQ(s.FormatDateCourt, QString(" ")) << "a missing date pattern reads as one blank";

    // What a section without the key shows, once applied.
    AppliquerLangue(lng(), {"English"}, "English");
    EXPECT_EQ(Texte(78), QString("Save \"%\"?\nNow"));
    EXPECT_EQ(Texte(12), QString(" ")) << "the name of March, missing, is a blank and not French";
    // The month names follow the applied texts: index 2 is text 12, so the same blank must come
    // out of both.
    EXPECT_EQ(NomsMois().at(2), QString(" "));
    EXPECT_EQ(Genres().at(0).Libelle, QString("Rock|Pop"));
    EXPECT_EQ(Genres().at(11).Libelle, GenresDefaut().at(11).Libelle);
    // Applying a language replaces the labels and leaves the codes, so whatever refers to a genre
    // by its code still finds it.
    EXPECT_EQ(Genres().at(0).Code, GenresDefaut().at(0).Code) << "codes never change";
}

TEST_F(Langue, TheChosenLanguageIsStoredAndAnUnknownOneFallsBackToTheBuiltIn)
{
    test::EcrireFichier(lng(), "[English]\r\nSTRING1=Monday\r\nDATE1=YYYY/MM/DD\r\n");
    const QStringList langues = PreparerFichierLangue(lng());
    // The file written above holds one section, yet two names come back: preparing the file adds
    // the built-in language to the choice.
    ASSERT_EQ(langues, (QStringList{"English", "Français"}));

    // One row for each stored name: what is applied, then a text and the short date pattern that
    // prove it. "english" finds the section [English] but comes back spelled as it was stored,
    // whereas an empty or unknown name is replaced by "Français".
    const struct
    {
        QString stockee;
        QString appliquee;
        QString lundi;
        QString formatCourt;
    } cas[] = {
        {"", "Français", "Lundi", "DD/MM/YYYY"},
        {"Klingon", "Français", "Lundi", "DD/MM/YYYY"},
        {"english", "english", "Monday", "YYYY/MM/DD"},
        {"English", "English", "Monday", "YYYY/MM/DD"},
    };
    for (const auto &c : cas) {
        EXPECT_EQ(AppliquerLangue(lng(), langues, c.stockee), c.appliquee) << c.stockee.toStdString();
        // The settings file is opened again for each row, so this checks what reached the disk.
        // For "Klingon" the fallback name is stored in place of the unknown one.
        EXPECT_EQ(TFichierIni(ini()).LireChaine("Général", "Langue"), c.appliquee) << c.stockee.toStdString();
        EXPECT_EQ(Texte(1), c.lundi) << c.stockee.toStdString();
        EXPECT_EQ(FormatDateCourt(), c.formatCourt) << c.stockee.toStdString();
    }
    // The built-in language goes the same road as any other: read back.
    AppliquerLangue(lng(), langues, "Français");
    EXPECT_EQ(Texte(151), QString("Impossible d'accéder à la base de données de %."));
    // In the language file a line break is written "|", so the blank line between the two
    // sentences comes from two of them in a row. The "%" stays in the text until a caller fills it
    // in.
    EXPECT_EQ(Texte(78), QString("Les données de \"%\" n'ont pas été enregistrées.\n\nLes enregistrer maintenant ?"));
}

TEST_F(Langue, ASettingsFileThatCannotBeWrittenStopsTheLanguageWithItsPath)
{
    test::EcrireFichier(lng(), "[English]\r\nSTRING1=Monday\r\n");
    // A folder in the file's place cannot be written, even by root.
    ASSERT_TRUE(QDir().mkpath(ini()));
    // Caught by hand because the path carried by the exception has to be checked as well as its
    // type.
    try {
        AppliquerLangue(lng(), {"English"}, "English");
        FAIL() << "no EAdminRights";
    } catch (const EAdminRights &e) {
        EXPECT_EQ(e.chemin(), ini());
    }
    // The choice is stored before any text changes. A failed write therefore leaves the former
    // language whole, not half replaced.
    EXPECT_EQ(Texte(1), QString("Lundi")) << "nothing is applied";
}

TEST_F(Langue, TextsCompletedOncePerLanguage)
{
    test::EcrireFichier(lng(),
                        "[Test]\r\n"
                        "STRING11=February \r\n"
                        "STRING24=The title is kept in % next to the program\r\n"
                        "STRING94=None\r\n"
                        "STRING99=Error\r\n"
                        "STRING109=  Web site \r\n"
                        "STRING282=Made by\r\n"
                        "STRING483=% snapshots are kept\r\n"
                        "STRING555=Self promotion\r\n");
    AppliquerLangue(lng(), {"Test"}, "Test");
    // This is a copy, so it keeps the values of the "Test" language. After the next change of
    // language the function has to be called again, as is done below.
    const TTextesComposes t = TextesComposes();
    EXPECT_EQ(t.ErreurEncadree, QString("-- Error --"));
    EXPECT_EQ(t.AucunEntreParentheses, QString("(None)"));
    EXPECT_EQ(t.Autopromotion, QString("* Self promotion *"));
    // Each "%" is filled in when the texts are composed: here with the executable's name and
    // ".txt", in the next check with 10.
    EXPECT_EQ(t.ContenuTitre, "The title is kept in " + NomExecutable() + ".txt next to the program");
    EXPECT_EQ(t.InstantanesConserves, QString("10 snapshots are kept"));
    EXPECT_EQ(t.SiteWeb, QString("Web site"));
    EXPECT_EQ(t.GenerePar, QString("Made by Ondivelkaster"));
    // The month is text 11 of the applied language, so the version date follows the language while
    // its year stays. The blank after "February" in the file is gone, since values are trimmed on
    // reading.
    EXPECT_EQ(t.DateVersion, QString("- February 2024"));

    // The built-in texts give the French forms.
    AppliquerLangue(lng(), PreparerFichierLangue(lng()), "Français");
    EXPECT_EQ(TextesComposes().ErreurEncadree, QString("-- Erreur --"));
    EXPECT_EQ(TextesComposes().AucunEntreParentheses, QString("(Aucun)"));
    // Two blanks before and one after become one on each side: the existing blanks are dropped
    // before the new ones are put round the text.
    EXPECT_EQ(EntourerBlancs("  http://IP:PORT "), QString(" http://IP:PORT "));
}

TEST_F(Langue, TheCreditNamesTheTranslatorOrTheAddressAndHidesWhenBothAreMissing)
{
    // The rows cover both keys, each key alone and neither. An address alone serves as label and
    // tooltip, a name alone leaves the tooltip empty, and with neither the credit is hidden.
    const struct
    {
        QByteArray cles;
        TCreditTraduction attendu;
    } cas[] = {
        {"TRANSLATION_NAME=Ann Lee\r\nTRANSLATION_MAIL=ann@example.org\r\n", {"Ann Lee", "ann@example.org", true}},
        {"TRANSLATION_MAIL=ann@example.org\r\n", {"ann@example.org", "ann@example.org", true}},
        {"TRANSLATION_NAME=Ann Lee\r\n", {"Ann Lee", "", true}},
        {"STRING1=Monday\r\n", {"", "", false}},
    };
    for (const auto &c : cas) {
        // The section is written anew for each row, so no credit from the row before can show
        // through.
        test::EcrireFichier(lng(), "[Test]\r\n" + c.cles);
        AppliquerLangue(lng(), {"Test"}, "Test");
        EXPECT_EQ(CreditLangue().Libelle, c.attendu.Libelle) << c.cles.constData();
        EXPECT_EQ(CreditLangue().Bulle, c.attendu.Bulle) << c.cles.constData();
        EXPECT_EQ(CreditLangue().Visible, c.attendu.Visible) << c.cles.constData();
    }
    // The built-in section carries no credit.
    AppliquerLangue(lng(), PreparerFichierLangue(lng()), "Français");
    EXPECT_FALSE(CreditLangue().Visible);
}

TEST_F(Langue, RegisteredPagesTakeEachLanguageUntilTheyAreGone)
{
    test::EcrireFichier(lng(), "[English]\r\nSTRING1=Monday\r\nSTRING69=Save\r\n");
    const QStringList langues = PreparerFichierLangue(lng());
    // Declared before the pages, because their setters write to it by reference: locals are
    // destroyed in reverse order, so the pages go first even when an assertion fails.
    QStringList journal;
    // Plain objects are enough to stand for pages: the registry ties a setter to the life of its
    // owner and asks nothing else of it.
    auto page = std::make_unique<QObject>();
    auto autre = std::make_unique<QObject>();
    // The hook reads what the setters have just set, whatever the order of registration.
    RegistreTraduction().InscrireActualisation(page.get(), [&] { journal << "hook " + Texte(1); });
    RegistreTraduction().Inscrire(page.get(), [&] { journal << "page " + Texte(1); });
    RegistreTraduction().Inscrire(autre.get(), [&] { journal << "other " + Texte(69); });
    // Only the two setters have run so far. The hook, though registered first, waits for a
    // language to be applied.
    EXPECT_EQ(journal, (QStringList{"page Lundi", "other Valider"})) << "a setter runs as it registers";

    journal.clear();
    AppliquerLangue(lng(), langues, "English");
    // Setters run in the order they were registered and hooks after all of them, so the hook comes
    // last here.
    EXPECT_EQ(journal, (QStringList{"page Monday", "other Save", "hook Monday"}));

    journal.clear();
    page.reset();
    AppliquerLangue(lng(), langues, "Français");
    EXPECT_EQ(journal, (QStringList{"other Valider"})) << "a page gone takes its setter and hooks with it";
    autre.reset();

    // A page built by a setter while a language is applied gets its texts once.
    auto fenetre = std::make_unique<QObject>();
    std::unique_ptr<QObject> sousPage;
    RegistreTraduction().Inscrire(fenetre.get(), [&] {
        // The setter runs again at each change of language. Without this test it would replace the
        // sub-page and register a new one every time.
        if (!sousPage) {
            sousPage = std::make_unique<QObject>();
            RegistreTraduction().Inscrire(sousPage.get(), [&] { journal << "sub-page " + Texte(1); });
        }
    });
    // Registering the outer setter has already run it, which built the sub-page and noted its
    // first text. Clearing the journal leaves only what the next language adds: one entry, not
    // two.
    journal.clear();
    AppliquerLangue(lng(), langues, "English");
    EXPECT_EQ(journal, (QStringList{"sub-page Monday"}));
    fenetre.reset();
    sousPage.reset();
}

} // namespace
