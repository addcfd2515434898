/*
 * Seeds a small database with artists and advertisers, then checks what a typed prefix finds in
 * it. One test calls ChercherNoms directly over a table of texts and sizes. The others go through
 * TRechercheNoms: Demarrer starts its worker, Rechercher posts a request and tells whether it was
 * accepted, and the answer arrives by the signal Resultat while the test pumps the main thread's
 * events. Both of those stop the worker with ArreterThread before the objects it answers to are
 * gone.
 */
#include "history/name_search.h"

#include "foundation/database.h"
#include "support/database_fixture.h"
#include "support/environment.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace ondi {
namespace {

const QString kAutopromotion = QStringLiteral("* Autopromotion *");

// Twelve artists whose names begin with "Da" (three with "Dal"), a few
// others, and three advertisers.
class RechercheNoms : public test::FixtureBase
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp returns from that function alone; the macro makes this
        // one return too, so no row is inserted after a failed setup.
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        // Seventeen names in all: the "*" search further down counts them, so a name added here
        // changes that count as well as the prefix lists.
        const QStringList artistes = {
            QStringLiteral("Da"),      QStringLiteral("Dalida"),    QStringLiteral("dalton"),
            QStringLiteral("Dalí"),    QStringLiteral("Damien"),    QStringLiteral("Dan"),
            QStringLiteral("Daniel"),  QStringLiteral("Daphné"),    QStringLiteral("Dario"),
            QStringLiteral("Dave"),    QStringLiteral("David"),     QStringLiteral("Dayna"),
            QStringLiteral("Édith"),   QStringLiteral("100% Rock"), QStringLiteral("1000 Rock"),
            QStringLiteral("O'Brien"), QStringLiteral("*"),
        };
        // The names are bound, not pasted into the statement, so the quote of O'Brien needs no
        // escaping.
        for (const QString &a : artistes)
            Executer(QStringLiteral("INSERT INTO `diffusion_playlist_artistes` (`artiste`) VALUES (?)"), {a});
        for (const QString &a :
             {QStringLiteral("Agence Alpha"), QStringLiteral("agence beta"), QStringLiteral("Zèbre")})
            Executer(QStringLiteral("INSERT INTO `pub_annonceurs` (`nom`, `commentaire`, `login`, `passe`) "
                                    "VALUES (?, '', '', '')"),
                     {a});
    }
};

TEST_F(RechercheNoms, PrefixesFillTheListOnlyWhenItHoldsThemAll)
{
    struct Cas
    {
        int type;
        const char *texte;
        // The most names the list can hold. A larger set of matches is dropped, not cut: "Dal" has
        // three, so size 3 returns them and size 2 returns nothing.
        int taille;
        QStringList attendus;
    };
    const Cas cas[] = {
        // 12 names, 8 lines: none but the exact one.
        {kRechercheArtistes, "Da", 8, {QStringLiteral("Da")}},
        {kRechercheArtistes, "Dav", 8, {QStringLiteral("Dave"), QStringLiteral("David")}},
        {kRechercheArtistes, "Dave", 1, {QStringLiteral("Dave")}},
        // No more than the size: every one, ordered without the case of A to Z
        // (an accented letter sorts after them).
        {kRechercheArtistes, "dal", 8, {QStringLiteral("Dalida"), QStringLiteral("dalton"), QStringLiteral("Dalí")}},
        {kRechercheArtistes, "Dal", 3, {QStringLiteral("Dalida"), QStringLiteral("dalton"), QStringLiteral("Dalí")}},
        {kRechercheArtistes, "Dal", 2, {}},
        {kRechercheArtistes,
         "Da",
         20,
         {QStringLiteral("Da"), QStringLiteral("Dalida"), QStringLiteral("dalton"), QStringLiteral("Dalí"),
          QStringLiteral("Damien"), QStringLiteral("Dan"), QStringLiteral("Daniel"), QStringLiteral("Daphné"),
          QStringLiteral("Dario"), QStringLiteral("Dave"), QStringLiteral("David"), QStringLiteral("Dayna")}},
        // "%" and "_" typed are wildcards; quotes are plain letters.
        {kRechercheArtistes, "100%", 8, {QStringLiteral("100% Rock"), QStringLiteral("1000 Rock")}},
        {kRechercheArtistes, "D_v", 8, {QStringLiteral("Dave"), QStringLiteral("David")}},
        {kRechercheArtistes, "O'", 8, {QStringLiteral("O'Brien")}},
        {kRechercheArtistes, "Zz", 8, {}},
        // Advertisers: the self-promotion entry comes last when the text
        // begins it.
        {kRechercheAnnonceurs, "agence", 8, {QStringLiteral("Agence Alpha"), QStringLiteral("agence beta")}},
        {kRechercheAnnonceurs, "* a", 8, {kAutopromotion}},
        {kRechercheAnnonceurs,
         "",
         8,
         {QStringLiteral("Agence Alpha"), QStringLiteral("agence beta"), QStringLiteral("Zèbre"), kAutopromotion}},
        {kRechercheAnnonceurs, "", 2, {kAutopromotion}},
        {kRechercheAnnonceurs, "* b", 8, {}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(std::string(c.texte) + " / " + std::to_string(c.taille));
        // The self-promotion entry is not held to the size: with an empty text and size 2, the
        // three advertisers are too many and are dropped, yet the entry still comes back alone.
        EXPECT_EQ(ChercherNoms(c.type, QString::fromUtf8(c.texte), c.taille, kAutopromotion), c.attendus);
    }
}

TEST_F(RechercheNoms, TheWorkerAnswersOnTheMainThreadAndSameRequestsAreNotPostedAgain)
{
    TRechercheNoms recherche(kRechercheArtistes);
    std::vector<QStringList> resultats;
    QObject::connect(&recherche, &TRechercheNoms::Resultat,
                     [&](const QStringList &noms) { resultats.push_back(noms); });
    // A request refused here is not remembered either, since the same text and size are accepted
    // after Demarrer.
    EXPECT_FALSE(recherche.Rechercher(QStringLiteral("Dal"), 8)); // not started yet
    recherche.Demarrer();
    // Waits for at least n answers in total. Events are pumped inside the condition because the
    // answers are delivered on this thread.
    const auto attendre = [&](size_t n) {
        return test::Attendre([&] {
            QCoreApplication::processEvents();
            return resultats.size() >= n;
        });
    };

    // The spaces around the text do not count: after this request, "Dal" with size 8 is taken for
    // the same one.
    EXPECT_TRUE(recherche.Rechercher(QStringLiteral(" Dal "), 8));
    ASSERT_TRUE(attendre(1));
    EXPECT_EQ(resultats.back(),
              QStringList({QStringLiteral("Dalida"), QStringLiteral("dalton"), QStringLiteral("Dalí")}));
    // The end of a search refreshes the page, which asks again: nothing is
    // posted for the same text and size.
    EXPECT_FALSE(recherche.Rechercher(QStringLiteral("Dal"), 8));
    // The size is part of the request. Three matches do not fit in two lines, and the empty answer
    // is signalled all the same, so the count reaches 2.
    EXPECT_TRUE(recherche.Rechercher(QStringLiteral("Dal"), 2));
    ASSERT_TRUE(attendre(2));
    EXPECT_TRUE(resultats.back().isEmpty());
    // "*" alone asks for every artist.
    EXPECT_TRUE(recherche.Rechercher(QStringLiteral("*"), 50));
    ASSERT_TRUE(attendre(3));
    EXPECT_EQ(resultats.back().size(), 17);
    // Once forgotten, the same request goes out again (the names changed).
    recherche.Oublier();
    EXPECT_TRUE(recherche.Rechercher(QStringLiteral("*"), 50));
    ASSERT_TRUE(attendre(4));
    // One more round of events gives a surplus answer the chance to arrive before the counts are
    // checked.
    QCoreApplication::processEvents();
    // Four searches: "Dal" with 8, "Dal" with 2, and "*" twice. The request before the start and
    // the repeated one add nothing. The count is read before ArreterThread, which clears the
    // pointer.
    EXPECT_EQ(recherche.ThreadRecherche->NombreRecherches(), 4u);
    EXPECT_EQ(resultats.size(), 4u);
    ArreterThread(recherche.ThreadRecherche);
    EXPECT_FALSE(recherche.ThreadRecherche);
}

TEST_F(RechercheNoms, AFailedQueryDropsTheRequestAndTheWorkerServesTheNextOne)
{
    TRechercheNoms recherche(kRechercheAnnonceurs);
    recherche.Autopromotion = [] { return kAutopromotion; };
    std::vector<QStringList> resultats;
    QObject::connect(&recherche, &TRechercheNoms::Resultat,
                     [&](const QStringList &noms) { resultats.push_back(noms); });
    recherche.Demarrer();
    // With the table renamed, the worker's query fails, while the rows stay ready for the second
    // search.
    Executer(QStringLiteral("ALTER TABLE `pub_annonceurs` RENAME TO `ailleurs`"));
    EXPECT_TRUE(recherche.Rechercher(QStringLiteral("Ag"), 8));
    // A failed search is counted too. As it signals no result, the counter is what tells that the
    // worker has taken it, and the table must not get its name back before that.
    ASSERT_TRUE(test::Attendre([&] { return recherche.ThreadRecherche->NombreRecherches() == 1; }));
    Executer(QStringLiteral("ALTER TABLE `ailleurs` RENAME TO `pub_annonceurs`"));
    EXPECT_TRUE(recherche.Rechercher(QStringLiteral("Agence"), 8));
    ASSERT_TRUE(test::Attendre([&] {
        QCoreApplication::processEvents();
        return !resultats.empty();
    }));
    // Exactly one result: the failed search sent none, not even an empty list.
    ASSERT_EQ(resultats.size(), 1u);
    EXPECT_EQ(resultats.front(), QStringList({QStringLiteral("Agence Alpha"), QStringLiteral("agence beta")}));
    ArreterThread(recherche.ThreadRecherche);
}

} // namespace
} // namespace ondi
