// The journal panes: newest first, one line per text and second, an empty
// line between runs, at most 1000 lines.
#include "foundation/french_locale_fixture.h"
#include "shell/journal.h"
#include "shell/ui/journal_memo.h"

#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include <vector>

using namespace ondi;

namespace {

// A fixed moment, so the expected lines do not depend on the day or the hour of the run.
const QDateTime kMoment(QDate(2025, 12, 15), QTime(8, 30, 5));

struct Ecriture
{
    QString texte;
    int decalageSecondes = 0;
};

// Both lists are written as the journal shows them, newest line first, while the entries are
// applied in the order given.
struct CasJournal
{
    const char *nom;
    QStringList avant;
    std::vector<Ecriture> ecritures;
    QStringList apres;
};

// Expected lines come from LigneJournal itself. Its exact format is therefore checked only by the
// test with a literal line.
QString ligne(const QString &texte, int decalage = 0)
{
    return LigneJournal(texte, kMoment.addSecs(decalage));
}

// The French locale gives the day before the month, "15/12", whatever the machine's own settings.
class Journal : public test::SousLocaleFrancaise
{
};

} // namespace

TEST_F(Journal, LineCarriesTheShortDateWithoutYearAndTheTime)
{
    EXPECT_EQ(LigneJournal(QStringLiteral("Téléchargement terminé"), kMoment),
              QStringLiteral("(15/12 - 08:30:05) Téléchargement terminé"));
}

TEST_F(Journal, Rules)
{
    // A repeat is dropped only when the whole line, time included, equals the top one: one second
    // later, or with "B" in between, it is added.
    const std::vector<CasJournal> cas = {
        {"same text within one second gives one line", {}, {{"Début"}, {"Début"}}, {ligne("Début")}},
        {"same text in two seconds gives two lines",
         {},
         {{"Début"}, {"Début", 1}},
         {ligne("Début", 1), ligne("Début")}},
        {"a repeat only counts against the top line", {}, {{"A"}, {"B"}, {"A"}}, {ligne("A"), ligne("B"), ligne("A")}},
        {"newest first", {}, {{"un"}, {"deux"}}, {ligne("deux"), ligne("un")}},
        {"empty text on an empty journal adds nothing", {}, {{""}}, {}},
        {"empty text separates runs", {"x"}, {{""}}, {"", "x"}},
        {"empty text below an empty top line adds another", {"", "x"}, {{""}}, {"", "", "x"}},
        {"empty then text on an empty journal", {}, {{""}, {"Fin"}}, {ligne("Fin")}},
    };
    for (const CasJournal &c : cas) {
        QStringList lignes = c.avant;
        for (const Ecriture &e : c.ecritures)
            AjouterJournal(lignes, e.texte, kMoment.addSecs(e.decalageSecondes));
        EXPECT_EQ(lignes, c.apres) << c.nom;
    }
}

TEST_F(Journal, KeepsTheNewestThousandLines)
{
    QStringList lignes;
    // Fills the journal to its limit with "999" on top and "0" at the bottom, so one more line
    // must push out "0".
    for (int i = 0; i < kLignesJournalMax; ++i)
        lignes.prepend(QString::number(i));
    AjouterJournal(lignes, QStringLiteral("nouvelle"), kMoment);
    ASSERT_EQ(lignes.size(), kLignesJournalMax);
    EXPECT_EQ(lignes.first(), ligne("nouvelle"));
    EXPECT_EQ(lignes.at(1), QStringLiteral("999"));
    EXPECT_EQ(lignes.last(), QStringLiteral("1")); // "0", the oldest, is gone

    // A separator counts as a line too: the size stays at the limit.
    AjouterJournal(lignes, QString(), kMoment);
    EXPECT_EQ(lignes.size(), kLignesJournalMax);
    EXPECT_EQ(lignes.first(), QString());
}

TEST_F(Journal, MemoFollowsTheSameRules)
{
    QPlainTextEdit memo;
    // An empty pane must read as no line at all, not as one empty line.
    AjouterJournal(&memo, QString(), kMoment);
    EXPECT_TRUE(LignesJournal(&memo).isEmpty());

    // Four entries give three lines: the second "Envoi" repeats the top line, while the last
    // follows a separator and is a second later.
    AjouterJournal(&memo, QStringLiteral("Envoi"), kMoment);
    AjouterJournal(&memo, QStringLiteral("Envoi"), kMoment);
    AjouterJournal(&memo, QString(), kMoment);
    AjouterJournal(&memo, QStringLiteral("Envoi"), kMoment.addSecs(1));
    EXPECT_EQ(LignesJournal(&memo), QStringList({ligne("Envoi", 1), QString(), ligne("Envoi")}));
    // The pane's raw text has no line break left over at either end.
    EXPECT_EQ(memo.toPlainText(), QStringList({ligne("Envoi", 1), QString(), ligne("Envoi")}).join(u'\n'));
}
