// What a typed cell becomes in the titles database, which way an alias
// change goes, and the grid's popup items for each column and selection.
#include "history/playlist_editing.h"

#include "foundation/texts.h"

#include <gtest/gtest.h>

using namespace ondi;

TEST(ValeurColonne, TypedTextsAndTheirStoredForms)
{
    // The code "PO " carries a trailing blank while the expected value is "PO": codes come out
    // trimmed. The same list serves the genre and the support columns, as each call is given the
    // labels to search.
    const QList<TGenre> genres = {{QStringLiteral("PO "), QStringLiteral("Pop")},
                                  {QStringLiteral("RO"), QStringLiteral("Rock")}};
    // valeur is compared only when valide is true; in the refused cases it is a filler.
    struct Cas
    {
        const char *texte;
        int colonne;
        bool valide;
        const char *valeur;
    };
    // A duration becomes a count of seconds: 01:02:03 gives 1 x 3600 + 2 x 60 + 3 = 3723. A minute
    // of 75 or a second of 60 is refused, not carried over to the next unit.
    const Cas cas[] = {
        // Durations: minutes and seconds 0 to 59, any number of hours.
        {"12:75:00", kColonneDuree, false, ""},
        {"01:02:03", kColonneDuree, true, "3723"},
        {"00:00:59", kColonneDuree, true, "59"},
        {"00:59:60", kColonneDuree, false, ""},
        {"0a:00:00", kColonneDuree, false, ""},
        {"00:00:00", kColonneDuree, true, ""}, // the mask's empty form
        // ISRC: small letters go to capitals, the registrant may hold letters.
        {"fr-z03-98-00212", kColonneIsrc, true, "FRZ039800212"},
        {"FR-AB1-98-00212", kColonneIsrc, true, "FRAB19800212"},
        {"F1-Z03-98-00212", kColonneIsrc, false, ""},
        {"FR-Z03-9A-00212", kColonneIsrc, false, ""},
        {"FR-Z03-98-0021_", kColonneIsrc, false, ""},
        {"__-___-__-_____", kColonneIsrc, true, ""},
        {"  ", kColonneIsrc, true, ""},
        // Barcode: the 13 digits, nothing else.
        {"3-259130-001234", kColonneCodeBarre, true, "3259130001234"},
        {"3-259130-00123_", kColonneCodeBarre, false, ""},
        {"0-000000-000000", kColonneCodeBarre, true, ""},
        // Labels to codes, trimmed, ignoring case; an unknown label is invalid,
        // even an empty one.
        {" rock ", kColonneGenre, true, "RO"},
        {"Pop", kColonneSupport, true, "PO"},
        {"Jazz", kColonneGenre, false, ""},
        {"", kColonneGenre, false, ""},
        // Free texts as typed.
        {" Label ", kColonneMarque, true, " Label "},
    };
    for (const Cas &c : cas) {
        // The mask is looked up with the same column number as the rule. It matters for fields
        // left untouched: 00:00:00 and 0-000000-000000 are expected as valid but empty, not as the
        // values 0 and 0000000000000.
        const TValeurSaisie v = ValeurColonne(QString::fromUtf8(c.texte), c.colonne, MasquesColonnes()[c.colonne],
                                              genres);
        EXPECT_EQ(v.Valide, c.valide) << c.texte;
        if (c.valide) {
            EXPECT_EQ(v.Valeur, QString::fromUtf8(c.valeur)) << c.texte;
        }
    }
}

TEST(ValeurColonne, IntroTimingRoundsTheTypedDigitsAndNumbersHaveFloors)
{
    // separateur is the decimal sign of the typed text. The result is written with a point
    // whichever sign was typed.
    struct Cas
    {
        const char *texte;
        QChar separateur;
        const char *valeur;
    };
    // One decimal is kept, and an exact tie goes to the even digit: 12,25 gives 12.2 and 12,35
    // gives 12.4, while 12,251 is past the tie and gives 12.3. A double holds 12,35 only
    // approximately, so the tie has to be seen in the typed digits. The result stays between 0 and
    // 60: 75 comes down to 60, -3 goes up to 0, and a text that is no number gives 0.
    const Cas cas[] = {
        {"75", u',', "60"},      {"12,34", u',', "12.3"},  {"12.34", u'.', "12.3"}, {"12,25", u',', "12.2"},
        {"12,35", u',', "12.4"}, {"12,251", u',', "12.3"}, {"0,05", u',', "0"},     {"59,96", u',', "60"},
        {"-3", u',', "0"},       {"abc", u',', "0"},       {"", u',', "0"},         {"7", u',', "7"},
        {",5", u',', "0.5"},     {"060", u',', "60"},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(ValeurIntroTiming(QString::fromUtf8(c.texte), c.separateur), QString::fromUtf8(c.valeur)) << c.texte;

    // The floor depends on the column: 1 for kColonneRondelle, 0 for kColonnePiste. A text that is
    // no number falls to the floor in the same way as a value below it.
    EXPECT_EQ(ValeurNumero(QStringLiteral("0"), kColonneRondelle), 1);
    EXPECT_EQ(ValeurNumero(QStringLiteral("4"), kColonneRondelle), 4);
    EXPECT_EQ(ValeurNumero(QStringLiteral("-3"), kColonnePiste), 0);
    EXPECT_EQ(ValeurNumero(QStringLiteral("x"), kColonnePiste), 0);
    EXPECT_EQ(ValeurNumero(QStringLiteral("12"), kColonnePiste), 12);
}

TEST(Alias, DecisionTable)
{
    // For "*" the number plays no part, as 5 and 1 give the same scope. For another alias it
    // decides: 1 goes straight to the artist, 2 has to be asked.
    EXPECT_EQ(PorteeAlias(QStringLiteral("*"), 5), TPorteeAlias::CeTitre);
    EXPECT_EQ(PorteeAlias(QStringLiteral("*"), 1), TPorteeAlias::CeTitre);
    EXPECT_EQ(PorteeAlias(QStringLiteral("Autre"), 1), TPorteeAlias::Artiste);
    EXPECT_EQ(PorteeAlias(QStringLiteral("Autre"), 2), TPorteeAlias::Demander);

    // avertissement is 0 when the decision carries no warning. Demander has no row in the table,
    // because it is a question still open and only its answer leads to an action.
    struct Cas
    {
        TPorteeAlias portee;
        bool artisteExistant;
        bool titreIdentique;
        TActionAlias action;
        int avertissement;
    };
    // titreIdentique makes a difference only for CeTitre with an existing artist, where it adds
    // warning 273. For Artiste the existing artist alone leads to the merge and its warning 272,
    // whichever way titreIdentique stands.
    const Cas cas[] = {
        {TPorteeAlias::CeTitre, true, true, TActionAlias::LierAArtiste, 273},
        {TPorteeAlias::CeTitre, true, false, TActionAlias::LierAArtiste, 0},
        {TPorteeAlias::CeTitre, false, false, TActionAlias::NouvelArtiste, 0},
        {TPorteeAlias::Artiste, true, false, TActionAlias::FusionnerArtiste, 272},
        {TPorteeAlias::Artiste, true, true, TActionAlias::FusionnerArtiste, 272},
        {TPorteeAlias::Artiste, false, false, TActionAlias::RenommerArtiste, 0},
    };
    for (const Cas &c : cas) {
        const TDecisionAlias d = DecisionAlias(c.portee, c.artisteExistant, c.titreIdentique);
        // The scope is cast to int because an enum class has no stream output of its own.
        EXPECT_EQ(d.Action, c.action) << int(c.portee) << c.artisteExistant << c.titreIdentique;
        EXPECT_EQ(d.Avertissement, c.avertissement) << int(c.portee) << c.artisteExistant << c.titreIdentique;
    }
}

namespace {

class PopupPlaylist : public ::testing::Test
{
protected:
    // The captions are compared with French texts, so a language left by another test must not
    // carry over.
    void SetUp() override { RetablirTextesFrancais(); }

    // The items keep the order ElementsPopupPlaylist gives them, so a comparison checks their
    // places as well as their presence. mid() cuts by length alone: "MenuPlaylist_Item2" becomes
    // "Item2".
    static QStringList visibles(const TContextePopupPlaylist &c)
    {
        QStringList noms;
        for (const TElementPopupPlaylist &e : ElementsPopupPlaylist(c))
            if (e.Visible)
                noms.append(e.Nom.mid(QStringLiteral("MenuPlaylist_").size()));
        return noms;
    }
    // Visible is ignored here, so a caption can be checked without setting up a selection that
    // shows the item. "<absent>" tells a missing item from one with an empty caption.
    static QString legende(const TContextePopupPlaylist &c, const QString &nom)
    {
        for (const TElementPopupPlaylist &e : ElementsPopupPlaylist(c))
            if (e.Nom == nom)
                return e.Legende;
        return QStringLiteral("<absent>");
    }
};

} // namespace

TEST_F(PopupPlaylist, VisibleItemsByColumnAndSelection)
{
    struct Cas
    {
        int colonne;
        int lignes;
        bool multi;
        const char *alias;
        const char *attendus;
    };
    // The rows are best read in pairs. One selected row brings Item7, and a selection over several
    // artists brings Item0. On the artist column, the alias "*" takes away Item8 and nothing else.
    const Cas cas[] = {
        {kColonneDuree, 1, false, "A", "Item2 Item7 Item6 Item11 Item5 Item3"},
        {kColonneDuree, 3, true, "A", "Item2 Item0 Item6 Item11 Item5 Item3"},
        {kColonneArtiste, 1, false, "A", "Item7 Item10 Item9 Item6 Item11 Item5 Item8 Item3 Item4"},
        {kColonneArtiste, 1, false, "*", "Item7 Item10 Item9 Item6 Item11 Item5 Item3 Item4"},
        {kColonneTitre, 2, false, "A", "Item1 Item6 Item11 Item5 Item3 Item4"},
        {kColonneNom, 2, true, "A", "Item0 Item12 Item6 Item11 Item5 Item3 Item4"},
        {kColonneAuteur, 2, false, "A", "Item1 Item12 Item6 Item11 Item5 Item3"},
        {kColonneIntroTiming, 2, false, "A", "Item6 Item5 Item3"},
        {kColonneInterpretesPresents, 2, false, "A", "Item1 Item6 Item5 Item3"},
        {kColonneIsrc, 2, false, "A", "Item6 Item11 Item5 Item3"},
        {kColonneGenre, 1, false, "A", "Item7 Item6 Item11 Item5 Item3"},
    };
    for (const Cas &c : cas) {
        // A fresh context for each case keeps the fields not set below at their defaults, with
        // nothing left from the case before.
        TContextePopupPlaylist contexte;
        contexte.Colonne = c.colonne;
        contexte.LignesSelectionnees = c.lignes;
        contexte.MultiArtistes = c.multi;
        contexte.AliasCourant = QString::fromUtf8(c.alias);
        EXPECT_EQ(visibles(contexte).join(u' '), QString::fromUtf8(c.attendus)) << "kind " << c.colonne;
    }
}

TEST_F(PopupPlaylist, CaptionsQuoteTheReferenceValue)
{
    TContextePopupPlaylist c;
    c.LignesSelectionnees = 3;
    c.Colonne = kColonneTraite;
    c.ValeurReference = QStringLiteral("1");
    EXPECT_EQ(legende(c, QStringLiteral("MenuPlaylist_Item1")), QStringLiteral("Cocher la sélection"));
    c.ValeurReference = QStringLiteral("0");
    EXPECT_EQ(legende(c, QStringLiteral("MenuPlaylist_Item1")), QStringLiteral("Décocher la sélection"));

    c.Colonne = kColonneTitre;
    // The reference is trimmed before it is quoted, and its ampersand is doubled: in a Qt menu a
    // single & is not shown but marks the shortcut letter.
    c.TexteReference = QStringLiteral(" Rock & Roll ");
    EXPECT_EQ(legende(c, QStringLiteral("MenuPlaylist_Item1")),
              QStringLiteral("Regrouper les titres selon le titre \"Rock && Roll\""));
    // The language key's caption, and an empty value leaves no double blank.
    c.Colonne = kColonneMarque;
    // Without this the title's text from the step above would still be in the context and would
    // end up in the caption.
    c.TexteReference.clear();
    EXPECT_EQ(legende(c, QStringLiteral("MenuPlaylist_Item1")),
              QStringLiteral("Copier la donnée dans toute la sélection"));
    c.AliasReference = QStringLiteral("Les Uns");
    EXPECT_EQ(legende(c, QStringLiteral("MenuPlaylist_Item0")),
              QStringLiteral("Lier les titres sélectionnés à l'artiste \"Les Uns\""));
    EXPECT_EQ(legende(c, QStringLiteral("MenuPlaylist_Item8")),
              QStringLiteral("Créer un rapport de diffusion pour cet artiste"));

    // The quoted words come from the context and not from the item itself, so they follow the
    // captions the grid's columns have. Item10 and Item9 differ only in the order of the two.
    c.LegendeNom = QStringLiteral("Nom");
    c.LegendePrenom = QStringLiteral("Prénom");
    EXPECT_EQ(legende(c, QStringLiteral("MenuPlaylist_Item10")), QStringLiteral("Assigner \"Prénom\" puis \"Nom\""));
    EXPECT_EQ(legende(c, QStringLiteral("MenuPlaylist_Item9")), QStringLiteral("Assigner \"Nom\" puis \"Prénom\""));
}
