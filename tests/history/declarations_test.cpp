// The declaration writers on plays built in memory: the fixed-width field
// rule, which plays each society receives, the warnings and their
// de-duplication, the names of the archives and entries, and the period
// letter.
#include "foundation/texts.h"
#include "history/declarations.h"
#include "support/local_time.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace ondi;

namespace {

// Called with three, four or six numbers: a day alone, a day and an hour, or a time down to the
// second. The results count in seconds, so a start plus a length gives the start of the next play.
constexpr auto &local = test::UnixLocal;

// The two flags after the width are easy to swap: the first asks for a numeric field, the second
// for Roman numerals to be turned into figures.
QString champ(const QString &valeur, int largeur, bool numerique, bool romains)
{
    return EcrireChamp(valeur, largeur, numerique, romains);
}

TEST(EcrireChamp, NormaliseAligneEtCoupe)
{
    struct Cas
    {
        const char *valeur;
        int largeur;
        bool numerique;
        bool romains;
        const char *attendu;
    };
    // Text is cut on its right and filled with blanks; a numeric field is cut on its left and
    // filled with zeros, so "123456789" over 6 keeps "456789". A run of punctuation and blanks
    // shrinks to one blank, while the apostrophe stays. The Roman reading also takes an ordinary
    // word that happens to fit: MIX is M + IX, 1000 + 9, hence "CLUB 1009 ".
    const Cas cas[] = {
        {"Été", 5, false, false, "ETE  "},
        {"MMXII", 4, false, true, "2012"},
        {"MMXII", 6, false, false, "MMXII "},
        {"Rocky IV : l'été", 16, false, true, "ROCKY 4 L'ETE   "},
        {"Club Mix", 10, false, true, "CLUB 1009 "},
        {"(Intro) Song", 12, false, false, " INTRO SONG "},
        {"abcdef", 3, false, false, "ABC"},
        {"123456789", 6, true, false, "456789"},
        {"42", 6, true, false, "000042"},
        {"", 4, true, false, "0000"},
        {"", 3, false, false, "   "},
        {"Les \"Fous\" ; Rieurs", 20, false, false, "LES FOUS RIEURS     "},
    };
    // Both texts are decoded from UTF-8 first, so widths count characters and not bytes: "Été"
    // takes five bytes but three characters, and still gets two blanks to reach 5.
    for (const Cas &c : cas)
        EXPECT_EQ(champ(QString::fromUtf8(c.valeur), c.largeur, c.numerique, c.romains), QString::fromUtf8(c.attendu))
            << c.valeur;
}

// Plays built one by one, each title with its own artist.
class Diffusions
{
public:
    // Returns the title's index, counted from 0, while its Id counts from 1. The index stays good
    // when more titles are added, which a reference taken through operator[] may not. The fields
    // set here keep the default title free of warnings, so a test clears just the field it is
    // about; Auteur, Prenom and Reference are left unset.
    int titre(const QString &titre, const QString &genre = QStringLiteral("CHT"),
              const QString &artiste = QStringLiteral("Artiste"))
    {
        TTitreDeclare t;
        t.Id = qint64(m_donnees.Titres.size()) + 1;
        t.Titre = titre;
        t.Genre = genre;
        t.Support = QStringLiteral("F");
        t.Compositeur = QStringLiteral("Compositeur");
        t.Marque = QStringLiteral("Marque");
        t.Isrc = QStringLiteral("FRZ039800212");
        t.Artiste = artiste;
        t.Nom = QStringLiteral("Nom");
        m_donnees.Titres.push_back(t);
        return int(m_donnees.Titres.size()) - 1;
    }
    TTitreDeclare &operator[](int i) { return m_donnees.Titres[std::size_t(i)]; }
    // Plays follow each other without a gap: each starts where the one before ended. A length of
    // -1 moves the clock back one second.
    void jouer(int titre, qint64 duree)
    {
        m_donnees.Diffusions.push_back({m_moment, duree, titre});
        m_moment += duree;
    }
    const TDonneesDeclaration &donnees() const { return m_donnees; }

private:
    TDonneesDeclaration m_donnees;
    // The date and time expected in the written lines derive from this start: a play that follows
    // one of 200 seconds begins at 20:16:25.
    qint64 m_moment = local(2010, 12, 6, 20, 13, 5);
};

// The period is the whole of December 2010, to its last second, and holds the start used by
// Diffusions. One month gives the period letter M in the SPPF lines, and the code "AB" opens the
// SACEM ones.
TParametresDeclaration parametres()
{
    TParametresDeclaration p;
    p.Premier = local(2010, 12, 1);
    p.Dernier = local(2010, 12, 31, 23, 59, 59);
    p.Code = QStringLiteral("AB");
    p.NomRadio = QStringLiteral("Radio Test");
    p.Aujourdhui = local(2011, 1, 15, 10);
    return p;
}

// Latin-1 maps one byte to one character, so the sizes and offsets checked on these strings are
// those of the bytes written. No bytes, as after a stopped writing, give an empty list.
QStringList lignes(const std::optional<QByteArray> &octets)
{
    return octets ? QString::fromLatin1(*octets).split(QStringLiteral("\r\n")) : QStringList();
}

// The lines of each file after its header (and before the SACEM trailer).
struct Fichiers
{
    QStringList sacem, scpp, sppf;
    // One journal for each society, so that a warning can be traced to the declaration that raised
    // it.
    TJournalRapport journalSacem, journalScpp, journalSppf;
};

// Meant for declarations that are written to the end: removeFirst() needs the header line to be
// there. No progress function is passed, so nothing asks the writers to stop.
Fichiers ecrire(const TDonneesDeclaration &d)
{
    Fichiers f;
    const TParametresDeclaration p = parametres();
    f.sacem = lignes(EcrireDeclarationSACEM(d, p, f.journalSacem, {}));
    f.scpp = lignes(EcrireDeclarationSCPP(d, p, f.journalScpp, {}));
    f.sppf = lignes(EcrireDeclarationSPPF(d, p, f.journalSppf, {}));
    // The count is two less than the size because both ends go: a header, one play and the trailer
    // leave one line. The other two declarations lose just their header.
    f.sacem = f.sacem.mid(1, f.sacem.size() - 2);
    f.scpp.removeFirst();
    f.sppf.removeFirst();
    return f;
}

TEST(Declarations, SeuilsDeDureeEtGenres)
{
    struct Cas
    {
        const char *genre;
        const char *artiste;
        qint64 duree;
        bool sacem, scpp, sppf;
        bool avertissementCHT; // SACEM
        bool erreurCHT;        // every declaration
    };
    // The rows sit on either side of each limit. A play of 2 seconds is left out and one of 3 is
    // kept; "EMI" enters the SACEM declaration from 501 seconds and stays out of the SCPP one;
    // SPPF stops at 86399, a second short of a day. The genre's case matters in places: "emi" at
    // 300 is declared as an ordinary title, and "cht" over 1800 is still warned but is no error at
    // 86400.
    const Cas cas[] = {
        {"CHT", "A", 2, false, false, false, false, false},   {"CHT", "A", 3, true, true, true, false, false},
        {"CHT", "*", 300, false, false, false, false, false}, {"EMI", "A", 500, false, false, true, false, false},
        {"EMI", "A", 501, true, false, true, false, false},   {"EMS", "A", 501, true, false, true, false, false},
        {"emi", "A", 300, true, true, true, false, false},    {"CHT", "A", 1800, true, true, true, false, false},
        {"CHT", "A", 1801, true, true, true, true, false},    {"cht", "A", 1801, true, true, true, true, false},
        {"CHT", "A", 86399, true, true, true, true, false},   {"CHT", "A", 86400, true, true, false, true, true},
        {"cht", "A", 86400, true, true, false, true, false},  {"JIN", "A", 90061, true, true, false, false, false},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(testing::Message() << c.genre << " " << c.artiste << " " << c.duree);
        Diffusions d;
        d.jouer(d.titre(QStringLiteral("Un"), QString::fromUtf8(c.genre), QString::fromUtf8(c.artiste)), c.duree);
        const Fichiers f = ecrire(d.donnees());
        EXPECT_EQ(f.sacem.size(), c.sacem ? 1 : 0);
        EXPECT_EQ(f.scpp.size(), c.scpp ? 1 : 0);
        EXPECT_EQ(f.sppf.size(), c.sppf ? 1 : 0);
        EXPECT_EQ(f.journalSacem.NombreAvertissements, c.avertissementCHT ? 1 : 0);
        // The two other declarations stay silent even for the long "CHT" plays: the length warning
        // belongs to SACEM, and the default title has its fields filled.
        EXPECT_EQ(f.journalScpp.NombreAvertissements + f.journalSppf.NombreAvertissements, 0);
        TJournalRapport verification;
        // The check takes no report kind, so its verdict is the same whichever declaration is
        // being prepared. It fills a journal of its own, apart from the warnings counted above.
        VerifierDureesCHT(d.donnees(), verification);
        EXPECT_EQ(verification.NombreErreurs, c.erreurCHT ? 1 : 0);
    }
}

TEST(Declarations, ChampsObligatoires)
{
    // Every play counts, whatever its length; only the empty text is
    // missing (a NULL field reads empty but is no finding).
    Diffusions d;
    const int genreVide = d.titre(QStringLiteral("B genre vide"), QString());
    // The flag, and not the empty Genre, makes this a finding: the next title has the same empty
    // Genre without the flag and is not reported.
    d[genreVide].GenreTexteVide = true;
    const int genreNul = d.titre(QStringLiteral("Genre nul"), QString());
    // The artist "*" excuses a title from the genre check but not from the "Marque Producteur"
    // one: "Seul" is missing from the SACEM errors below, "Seul sans marque" is present in the
    // SCPP ones.
    const int seulGenreVide = d.titre(QStringLiteral("Seul"), QString(), QStringLiteral("*"));
    d[seulGenreVide].GenreTexteVide = true;
    const int marqueVide = d.titre(QStringLiteral("A marque vide"));
    d[marqueVide].Marque.clear();
    d[marqueVide].MarqueTexteVide = true;
    const int seulMarqueVide = d.titre(QStringLiteral("Seul sans marque"), QStringLiteral("CHT"), QStringLiteral("*"));
    d[seulMarqueVide].Marque.clear();
    d[seulMarqueVide].MarqueTexteVide = true;
    d.jouer(marqueVide, 2);
    d.jouer(seulMarqueVide, 200);
    d.jouer(seulGenreVide, 200);
    d.jouer(genreNul, 200);
    d.jouer(genreVide, -1);
    TJournalRapport sacem, scpp;
    // The report kind chooses the field that is checked: the genre for SACEM, the label for SCPP.
    // The same plays therefore give two different lists.
    VerifierChampsObligatoires(kRapportSACEM, d.donnees(), sacem);
    VerifierChampsObligatoires(kRapportSCPP, d.donnees(), scpp);
    EXPECT_EQ(sacem.TexteErreurs, QStringLiteral("Le champ \"Genre\" du titre \"B genre vide\" doit être renseigné."));
    EXPECT_EQ(scpp.TexteErreurs,
              QStringLiteral("Le champ \"Marque Producteur\" du titre \"A marque vide\" doit être renseigné.\n"
                             "Le champ \"Marque Producteur\" du titre \"Seul sans marque\" doit être renseigné."));
}

TEST(Declarations, ChampsDeLaLigneSACEM)
{
    Diffusions d;
    const int t = d.titre(QStringLiteral("Rocky IV : l'été"));
    // With neither composer nor author, the rights holder is built from Nom and Prenom, which is
    // what the field at 277 checks.
    d[t].Compositeur.clear();
    d[t].Auteur.clear();
    d[t].Nom = QStringLiteral("Conti");
    d[t].Prenom = QStringLiteral("Bill");
    d[t].InterpretesPresents = true;
    d[t].Reference = QStringLiteral("ref-12");
    // 90061 is 86400 + 3600 + 60 + 1, that is 25:01:01. The hour wraps to 01, so the length is
    // written "010101" after the genre.
    d.jouer(t, 90061);
    const QStringList l = ecrire(d.donnees()).sacem;
    ASSERT_EQ(l.size(), 1);
    // The offsets below hold as long as each field keeps its width; changing one width shifts all
    // the fields after it.
    EXPECT_EQ(l[0].size(), 400);
    // Reads as the code filled to three characters, a six-digit 1, the date 20101206 and the time
    // 201305: 3 + 6 + 8 + 6 = 23 characters.
    EXPECT_EQ(l[0].mid(0, 23), QStringLiteral("AB 00000120101206201305"));
    EXPECT_EQ(l[0].mid(33, 13), QStringLiteral("ROCKY 4 L'ETE"));
    EXPECT_EQ(l[0].mid(174, 9), QStringLiteral("CHT010101")); // hours modulo 24
    EXPECT_EQ(l[0].mid(277, 11), QStringLiteral("CONTI BILL "));
    EXPECT_EQ(l[0].mid(322, 18), QStringLiteral("REF-12            "));
    EXPECT_EQ(l[0].mid(357, 11), QStringLiteral("B000000OU O"));
}

TEST(Declarations, AyantDroitEtSesRemplacants)
{
    struct Cas
    {
        const char *compositeur, *auteur, *nom, *prenom, *artiste;
        const char *ecrit;
        bool avertissement;
    };
    // The order of choice is composer, author, Nom followed by Prenom, then artist. Falling back
    // to the artist is what raises the warning, even when the artist is empty too. The emptiness
    // test looks at the raw text: "***" stops the search though nothing readable is left of it
    // once written.
    const Cas cas[] = {
        {"Bill Conti", "Auteur", "Nom", "", "Art", "BILL CONTI", false},
        {"", "Joe Esposito", "Nom", "", "Art", "JOE ESPOSITO", false},
        {"", "", "  Conti", "Bill ", "Art", "CONTI BILL", false},
        {"", "", "", "", "Survivor", "SURVIVOR", true},
        {"***", "", "", "", "Survivor", "", false}, // written as a blank: not empty
        {"", "", "", "", "", "", true},
        {"Mix", "", "", "", "Art", "1009", false},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.ecrit);
        Diffusions d;
        const int t = d.titre(QStringLiteral("Titre"), QStringLiteral("CHT"), QString::fromUtf8(c.artiste));
        d[t].Compositeur = QString::fromUtf8(c.compositeur);
        d[t].Auteur = QString::fromUtf8(c.auteur);
        d[t].Nom = QString::fromUtf8(c.nom);
        d[t].Prenom = QString::fromUtf8(c.prenom);
        d.jouer(t, 200);
        const Fichiers f = ecrire(d.donnees());
        ASSERT_EQ(f.sacem.size(), 1);
        // Trimming removes the filling, so a field of 30 blanks compares equal to the empty text
        // expected in two of the rows.
        EXPECT_EQ(f.sacem[0].mid(277, 30).trimmed(), QString::fromUtf8(c.ecrit));
        EXPECT_EQ(f.journalSacem.NombreAvertissements, c.avertissement ? 1 : 0);
        if (c.avertissement) {
            EXPECT_EQ(f.journalSacem.DernierAvertissement,
                      QStringLiteral("Le champ \"Nom\" du titre \"Titre\" n'est pas renseigné."));
        }
    }
}

TEST(Declarations, ConseilDesEmissions)
{
    // An interview written with a rights holder asks for the programme's
    // name to be checked; without one it does not.
    for (const bool avecAyantDroit : {true, false}) {
        Diffusions d;
        const int t = d.titre(QStringLiteral("Interview"), QStringLiteral("EMI"),
                              avecAyantDroit ? QStringLiteral("Invité") : QString());
        d[t].Compositeur.clear();
        d[t].Nom.clear();
        // 600 seconds is above the 500 an "EMI" play must exceed to enter the SACEM declaration.
        d.jouer(t, 600);
        TJournalRapport journal;
        QStringList affiche;
        journal.Afficher = [&](const QString &ligne) { affiche << ligne; };
        ASSERT_TRUE(EcrireDeclarationSACEM(d.donnees(), parametres(), journal, {}));
        const QString conseilAuteurs = QStringLiteral(
            "(Conseil) - Veillez à bien avoir renseigné les champs \"Auteur\" et \"Compositeur\" sous la forme "
            "\"Nom Prénom\".");
        const QString conseilEmissions = QStringLiteral("(Conseil) - Assurez-vous d'avoir indiqué le titre de vos "
                                                        "émissions et interviews dans le champ adéquat.");
        // The first line shown is left aside: it is the warning about the empty name, raised in
        // both rounds since neither composer, author nor Nom is set. The order of the advice lines
        // is checked too, programmes before authors.
        if (avecAyantDroit)
            EXPECT_EQ(affiche.mid(1), QStringList({conseilEmissions, conseilAuteurs}));
        else
            EXPECT_EQ(affiche.mid(1), QStringList({conseilAuteurs}));
    }
}

TEST(Declarations, UnAvertissementParTitreEtPlafond)
{
    Diffusions d;
    // One character over the 60 allowed, the shortest title that is cut. The warning quotes it
    // uncut.
    const QString long61 = QString(61, u'X');
    const int repete = d.titre(long61);
    for (int i = 0; i < 5; ++i)
        d.jouer(repete, 200);
    TJournalRapport journal;
    ASSERT_TRUE(EcrireDeclarationSACEM(d.donnees(), parametres(), journal, {}));
    EXPECT_EQ(journal.NombreAvertissements, 1);
    EXPECT_EQ(journal.DernierAvertissement,
              QStringLiteral("Le champ \"Titre\" du titre \"%1\" dépasse la longueur autorisée (60 caractères) et a "
                             "été tronqué.")
                  .arg(long61));

    // 1000 titles warned fill the list: later titles are not warned, the
    // long "CHT" play is warned all the same.
    Diffusions plein;
    // The number at the end makes each title distinct, so each would earn its own warning; 1001 of
    // them go one past the limit of the list.
    for (int i = 0; i < 1001; ++i)
        plein.jouer(plein.titre(long61 + QString::number(i)), 200);
    plein.jouer(plein.titre(QStringLiteral("Long")), 1801);
    TJournalRapport j;
    ASSERT_TRUE(EcrireDeclarationSACEM(plein.donnees(), parametres(), j, {}));
    // 1000 cut titles plus the long play; the 1001st title adds nothing.
    EXPECT_EQ(j.NombreAvertissements, 1001);
    EXPECT_EQ(j.TitresAvertis.size(), TJournalRapport::kTitresAvertisMax);
    // 1001 plays of 200 seconds last 200200 seconds, or 2 days 7:36:40. From 6 December 20:13:05
    // this leads to 9 December 03:49:45, a Thursday, hence the date in the message.
    EXPECT_TRUE(
        j.DernierAvertissement.startsWith(QStringLiteral("Le titre \"Long\" a été diffusé jeudi 09/12/2010 - ")))
        << j.DernierAvertissement.toStdString();
    EXPECT_TRUE(j.DernierAvertissement.contains(QStringLiteral(" durant 00:30:01 : ")));
}

TEST(Declarations, AvertissementsDansLOrdreDeLaLigne)
{
    // SCPP: the title's cut comes first; the name warning that follows is
    // about the same title and is dropped. Another title gets the name
    // warning before its own cut.
    Diffusions d;
    // Two faults on each title, and one warning kept for each. Here the 61 characters of the title
    // are met before the empty Nom; for the next one the empty Nom is met before the 41 characters
    // of the artist.
    const int a = d.titre(QString(61, u'A'));
    d[a].Nom.clear();
    const int b = d.titre(QStringLiteral("Court"), QStringLiteral("CHT"), QString(41, u'B'));
    d[b].Nom.clear();
    d.jouer(a, 200);
    d.jouer(b, 200);
    TJournalRapport journal;
    QStringList affiche;
    journal.Afficher = [&](const QString &ligne) { affiche << ligne; };
    ASSERT_TRUE(EcrireDeclarationSCPP(d.donnees(), parametres(), journal, {}));
    ASSERT_EQ(affiche.size(), 3);
    EXPECT_TRUE(affiche[0].startsWith(QStringLiteral("(Avertissement) - Le champ \"Titre\" du titre \"AAA")));
    EXPECT_EQ(affiche[1], QStringLiteral("(Avertissement) - Le champ \"Nom\" du titre \"Court\" n'est pas renseigné."));
    EXPECT_TRUE(affiche[2].startsWith(QStringLiteral("(Conseil) - ")));
}

TEST(Declarations, GroupesSCPP)
{
    Diffusions d;
    const int a = d.titre(QStringLiteral("Un"));
    const int b = d.titre(QStringLiteral("Deux"));
    // An artist "***" and a Nom "?" come out blank, yet they count as filled because emptiness is
    // judged before the text is normalised.
    const int sansNom = d.titre(QStringLiteral("Sans nom"), QStringLiteral("CHT"), QStringLiteral("***"));
    d[sansNom].Nom = QStringLiteral("?");
    const int vide = d.titre(QStringLiteral("Vide"), QStringLiteral("CHT"), QString());
    d[vide].Nom.clear();
    d.jouer(a, 200);
    d.jouer(b, 300);
    // One second more than the first play of the same title: plays are grouped by title and length
    // together, so this one gets its own line.
    d.jouer(a, 201);
    d.jouer(vide, 100);
    d.jouer(a, 200);
    d.jouer(sansNom, 100);
    const QStringList l = ecrire(d.donnees()).scpp;
    // By latest play: Deux, Un 201, Un 200 (x2), the "?" one (written as a
    // blank, so not empty); the title with neither name nor artist is left
    // out.
    ASSERT_EQ(l.size(), 4);
    // Picks the title at 0, the length in seconds at 72 and the number of plays at 301. Eight
    // characters of title are enough, "SANS NOM" being exactly that long.
    const auto resume = [](const QString &ligne) {
        return ligne.left(8).trimmed() + u'|' + ligne.mid(72, 6) + u'|' + ligne.mid(301, 8);
    };
    EXPECT_EQ(resume(l[0]), QStringLiteral("DEUX|000300|00000001"));
    EXPECT_EQ(resume(l[1]), QStringLiteral("UN|000201|00000001"));
    EXPECT_EQ(resume(l[2]), QStringLiteral("UN|000200|00000002"));
    EXPECT_EQ(resume(l[3]), QStringLiteral("SANS NOM|000100|00000001"));
    for (const QString &ligne : l)
        EXPECT_EQ(ligne.size(), 350);
}

TEST(Declarations, LignesSPPF)
{
    Diffusions d;
    const int vide = d.titre(QString());
    const int alias = d.titre(QStringLiteral("Été \"indien\""), QStringLiteral("EMI"), QStringLiteral("Joe"));
    d[alias].Nom.clear();
    d[alias].Marque = QStringLiteral("a\"b;c é");
    d[alias].Isrc.clear();
    const int numeraux = d.titre(QStringLiteral("MMXII"));
    d.jouer(vide, 200);
    d.jouer(alias, 200);
    d.jouer(numeraux, 200);
    TJournalRapport journal;
    const QStringList l = lignes(EcrireDeclarationSPPF(d.donnees(), parametres(), journal, {}));
    // The header and two plays: the one without a title is left out, though it still moves the
    // clock on by 200 seconds.
    ASSERT_EQ(l.size(), 3);
    // These fields are not filled to a width. The closing quote of the title has become a blank,
    // the label keeps its quote, doubled, along with its semicolon and its "é", and the artist
    // stands in for the empty Nom.
    EXPECT_EQ(l[1],
              QString::fromUtf8("\"06/12/2010\";\"20:16:25\";\"200\";\"1\";\"ETE INDIEN \";\"JOE\";\"A\"\"B;C é\";"
                                "\"\";\"\";\"COMPOSITEUR\";\"\";\"\";\"M\""));
    EXPECT_TRUE(l[2].contains(QStringLiteral(";\"MMXII\";\"NOM\";")));
    EXPECT_EQ(journal.NombreAvertissements, 1); // the empty ISRC of the written line
}

TEST(Declarations, ArretEnCoursDEcriture)
{
    Diffusions d;
    const int t = d.titre(QStringLiteral("Un"));
    for (int i = 0; i < 10; ++i)
        d.jouer(t, 200);
    TJournalRapport journal;
    qint64 vus = 0;
    // Returning false asks the writer to stop. The counts 1 to 3 are accepted and 4 is refused, so
    // 4 is the last value seen.
    const TAvancementRapport avancer = [&](qint64 traites) {
        vus = traites;
        return traites < 4;
    };
    EXPECT_FALSE(EcrireDeclarationSACEM(d.donnees(), parametres(), journal, avancer));
    EXPECT_EQ(vus, 4);
    // The ten plays share one title and one length, a single SCPP group. Stopping at 4 therefore
    // shows that progress counts plays read and not lines written.
    EXPECT_FALSE(EcrireDeclarationSCPP(d.donnees(), parametres(), journal, avancer));
    EXPECT_FALSE(EcrireDeclarationSPPF(d.donnees(), parametres(), journal, avancer));
    EXPECT_EQ(TotalDeclaration(kRapportSACEM, d.donnees()), 10);
}

TEST(Declarations, TotauxDeProgression)
{
    Diffusions d;
    d.jouer(d.titre(QStringLiteral("Un")), 200);
    d.jouer(d.titre(QStringLiteral("Deux"), QStringLiteral("EMI")), 200);
    d.jouer(d.titre(QStringLiteral("Trois"), QStringLiteral("CHT"), QStringLiteral("*")), 200);
    d.jouer(d.titre(QStringLiteral("Quatre")), 2);
    // These totals size the progress and are not counts of lines. By the limits tested above,
    // SACEM would write just "Un" of these four but its total is 2, and SPPF would write "Un" and
    // "Deux" but its total is 1.
    EXPECT_EQ(TotalDeclaration(kRapportSACEM, d.donnees()), 2);
    EXPECT_EQ(TotalDeclaration(kRapportSCPP, d.donnees()), 1);
    EXPECT_EQ(TotalDeclaration(kRapportSPPF, d.donnees()), 1);
}

TEST(Declarations, LettreDePeriode)
{
    struct Cas
    {
        qint64 premier, dernier;
        char lettre;
    };
    // The change from M to T falls at a month and a half. 1 January to the end of 14 February is
    // 45 days, about 1.48 months; one day more gives 1.51. A single day is still M.
    const Cas cas[] = {
        {local(2011, 1, 1), local(2011, 1, 31, 23, 59, 59), 'M'},
        {local(2011, 1, 1), local(2011, 2, 14, 23, 59, 59), 'M'}, // 1.48 months
        {local(2011, 1, 1), local(2011, 2, 15, 23, 59, 59), 'T'}, // 1.51 months
        {local(2011, 1, 1), local(2011, 3, 31, 23, 59, 59), 'T'},
        {local(2011, 1, 1), local(2011, 6, 30, 23, 59, 59), 'S'},
        {local(2011, 1, 1), local(2011, 12, 31, 23, 59, 59), 'A'},
        {local(2011, 1, 1), local(2011, 1, 1, 23, 59, 59), 'M'},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(LettrePeriodeSPPF(c.premier, c.dernier), QChar(c.lettre)) << c.dernier;
}

TEST(Declarations, NomsDesArchivesEtDesEntrees)
{
    const QDate decembre(2010, 12, 6);
    // The code is filled to three characters with "_" and followed by the year on two digits, the
    // month and the letter; the day plays no part. Plain letters are raised but "é" is kept as it
    // is, and the slash and the line break become "_".
    EXPECT_EQ(NomFichierSACEM(QStringLiteral("ab"), decembre, u'a'), QStringLiteral("AB_1012a.zip"));
    EXPECT_EQ(NomFichierSACEM(QStringLiteral("x1z"), decembre, u'c'), QStringLiteral("X1Z1012c.zip"));
    EXPECT_EQ(NomFichierSACEM(QStringLiteral(" a"), decembre, u'a'), QStringLiteral(" A_1012a.zip"));
    EXPECT_EQ(NomFichierSACEM(QStringLiteral("é/"), decembre, u'z'), QStringLiteral("é__1012z.zip"));
    EXPECT_EQ(NomFichierSACEM(QStringLiteral("a\nb"), decembre, u'a'), QStringLiteral("A_B1012a.zip"));

    EXPECT_EQ(NomAvecExtension(QStringLiteral("/d/AB_1012a.zip"), QStringLiteral(".txt")),
              QStringLiteral("AB_1012a.txt"));
    // The dot of the folder must not be taken for the start of an extension.
    EXPECT_EQ(NomAvecExtension(QStringLiteral("/d.x/scpp"), QStringLiteral(".txt")), QStringLiteral("scpp.txt"));

    const QString cible = QStringLiteral("/d/sppf.zip");
    // The station's name is trimmed, cut at its dot and cleaned of characters such as ":" or "?",
    // each replaced by "_". When nothing is left, the name of the archive is used instead, so the
    // entry always has one.
    const char *const cas[][2] = {
        {"Radio Test", "Radio Test.csv"},
        {"  Radio Test  ", "Radio Test.csv"},
        {"Radio 1.5", "Radio 1.csv"},
        {"Radio: Top?", "Radio_ Top_.csv"},
        {"a/b\\c*d\"e<f>g|h", "a_b_c_d_e_f_g_h.csv"},
        {"Radio Été €", "Radio Été €.csv"},
        {"Radio ★", "Radio _.csv"},
        {"   ", "sppf.csv"},
        {"", "sppf.csv"},
    };
    for (const auto &c : cas)
        EXPECT_EQ(NomEntreeSPPF(QString::fromUtf8(c[0]), cible), QString::fromUtf8(c[1])) << c[0];
}

} // namespace
