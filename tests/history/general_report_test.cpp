// The report worker on a small history (tests/fixtures/declarations.sql):
// the declaration files compared line by line on the archive's entry, their
// names, the pre-checks, the end messages, Stop and the failures, and what
// Python's zipfile and csv modules make of the archives.
#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/files.h"
#include "foundation/texts.h"
#include "history/general_report.h"
#include "support/database_fixture.h"
#include "support/environment.h"
#include "support/local_time.h"
#include "support/zip_reader.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

using namespace ondi;

namespace {

constexpr auto &local = test::UnixLocal;

// A fixed-width line: blanks with the given texts at their positions (from 1).
QString ligneFixe(int largeur, std::initializer_list<std::pair<int, const char *>> morceaux)
{
    QString ligne(largeur, u' ');
    for (const auto &[position, texte] : morceaux) {
        const QString t = QString::fromUtf8(texte);
        ligne.replace(position - 1, t.size(), t);
    }
    return ligne;
}

// What one job reported through its signals, gathered by generer(). termine tells a job that ended
// from one that ran into the time limit, since the other fields can keep their initial values in
// both cases.
struct Resultat
{
    QStringList journal;
    TBoiteRapport boite = TBoiteRapport::Aucune;
    QString texteBoite;
    QList<int> positions;
    QList<bool> arretsPossibles;
    bool termine = false;
};

class RapportGlobal : public test::FixtureBase
{
protected:
    // Each test gets its own database, folder and settings, so letters, files and changes to the
    // tables do not pass from one test to the next. The base's assertions only leave the base's
    // function, hence the explicit check before going on.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        ASSERT_TRUE(m_dossier.isValid());
        const QByteArray sql = test::LireFichier(test::CheminFixture(QStringLiteral("declarations.sql")));
        ASSERT_FALSE(sql.isEmpty());
        char *erreur = nullptr;
        ASSERT_EQ(sqlite3_exec(ConnexionBDD()->handle, sql.constData(), nullptr, nullptr, &erreur), SQLITE_OK)
            << (erreur ? erreur : "");
        // Both bounds are midnights: the job extends the last day to 23:59:59 by itself, which
        // RapportPersonnaliseSesTroisFins checks. The society code is in small letters on purpose,
        // as the expected names and lines have it in capitals (AB_1012a).
        m_reglages.Debut = local(2010, 12, 1);
        m_reglages.Fin = local(2010, 12, 31);
        m_reglages.CodeSACEM = QStringLiteral("ab");
        m_reglages.RepertoireSACEM = m_dossier.path();
        m_reglages.CodeSCPP = QStringLiteral("ABC123");
        m_reglages.CommentaireSCPP = QStringLiteral("Déclaration décembre");
        m_reglages.FichierSCPP = chemin(QStringLiteral("scpp.zip"));
        m_reglages.FichierSPPF = chemin(QStringLiteral("sppf.zip"));
    }

    QString chemin(const QString &nom) const { return m_dossier.filePath(nom); }

    // Builds the request from the current m_reglages, so tests change the settings first and call
    // this afterwards. The target is settled here too: with the automatic letter it depends on the
    // archives already in the folder. EXPECT is used because a function returning a value cannot
    // hold an ASSERT.
    TDemandeRapport demande(int type, const QString &nomRadio = QStringLiteral("Radio Test")) const
    {
        const TVerificationRapport v = VerifierDemandeRapport(type, m_reglages, nomRadio);
        EXPECT_TRUE(v.Message.isEmpty()) << v.Message.toStdString();
        return v.Demande;
    }

    // A job through the core, waited for.
    Resultat generer(const TDemandeRapport &d)
    {
        TRapportGlobal rapport;
        // A fixed clock makes the output reproducible: the SCPP header carries this day as
        // 15012011.
        rapport.Maintenant = [] { return local(2011, 1, 15, 10, 30); };
        Resultat r;
        // The local loop lets the job's signals be delivered while the test waits. The lambdas
        // write into r and quit the loop by reference, so both must live until the job has ended.
        QEventLoop boucle;
        QObject::connect(&rapport, &TRapportGlobal::JournalVide, [&] { r.journal.clear(); });
        QObject::connect(&rapport, &TRapportGlobal::LigneJournal, [&](const QString &l) { r.journal << l; });
        QObject::connect(&rapport, &TRapportGlobal::Progression, [&](int position, bool arret) {
            r.positions << position;
            r.arretsPossibles << arret;
        });
        QObject::connect(&rapport, &TRapportGlobal::RapportTermine, [&](TBoiteRapport boite, const QString &texte) {
            r.boite = boite;
            r.texteBoite = texte;
            r.termine = true;
            boucle.quit();
        });
        const QStringList onglets = {QStringLiteral("SACEM"), QStringLiteral("SCPP"), QStringLiteral("SPPF")};
        // The type serves as the index of the tab's name, which comes back in the first journal
        // line ("Rapport de diffusion SACEM..."). For a type past the list, value() gives an empty
        // text instead of failing.
        EXPECT_TRUE(rapport.Generer(d, onglets.value(d.Type)));
        // The core takes one job at a time: generation is barred from the accepted start until the
        // end signal, and possible again afterwards.
        EXPECT_FALSE(rapport.GenerationPossible());
        // Ends the wait after 30 s if the end signal does not come, so a stuck job fails on
        // termine instead of hanging the run. The loop is the timer's context object, so a timer
        // still pending is dropped when the loop is destroyed.
        QTimer::singleShot(30000, &boucle, &QEventLoop::quit);
        // A quit() made before exec() has no effect, so a job already finished must not enter the
        // loop: it would wait for the full 30 s.
        if (!r.termine)
            boucle.exec();
        EXPECT_TRUE(r.termine);
        EXPECT_TRUE(rapport.GenerationPossible());
        return r;
    }

    // The archive's only entry as lines; nom receives the entry's name.
    static QStringList entree(const QString &archive, QString &nom)
    {
        const QByteArray octets = test::contenuUniqueZip(test::LireFichier(archive), nom);
        // CRLF separates the lines and does not end the last one; a final one would add an empty
        // line to the split and upset the line counts of the tests. The two counts below make sure
        // that no CR or LF stands alone, so splitting on the pair finds every break.
        EXPECT_FALSE(octets.endsWith("\r\n"));
        EXPECT_EQ(octets.count('\n'), octets.count("\r\n"));
        EXPECT_EQ(octets.count('\r'), octets.count("\r\n"));
        return QString::fromLatin1(octets).split(QStringLiteral("\r\n"));
    }

    // Keeps the warnings only, in journal order and without their prefix, whose length is 18
    // characters: 15 for the word in parentheses and 3 for " - ".
    static QStringList avertissements(const QStringList &journal)
    {
        QStringList resultat;
        for (const QString &l : journal) {
            if (l.startsWith(QStringLiteral("(Avertissement) - ")))
                resultat << l.mid(18);
        }
        return resultat;
    }

    QTemporaryDir m_dossier;
    TReglagesRapportGlobal m_reglages;
};

// The two titles sit on either side of the 60-character limit: the first has exactly 60 and must
// be kept whole, the second has 61 and must lose its final F. Their first 20 characters are the
// same, so the SCPP groups show both as UNE CHANSON AU TITRE.
const char *const kTitre60 = "Une chanson au titre long qui tient juste dans sa case ABCDE";
const char *const kTitre61 = "Une chanson au titre long qui déborde de sa case de un ABCDEF";

TEST_F(RapportGlobal, SACEMLignesNomEtLettreSuivante)
{
    const Resultat r = generer(demande(kRapportSACEM));
    QString nom;
    const QStringList l = entree(chemin(QStringLiteral("AB_1012a.zip")), nom);
    EXPECT_EQ(nom, QStringLiteral("AB_1012a.txt"));
    // The month has 15 plays: the 500 s interview is left out here, while the 25-hour jingle is
    // written. SPPF also arrives at 14 plays, but by keeping the interview and dropping the
    // jingle.
    ASSERT_EQ(l.size(), 16); // header, 14 plays, trailer
    for (const QString &ligne : l)
        EXPECT_EQ(ligne.size(), 400);

    EXPECT_EQ(l[0], ligneFixe(400, {{1, "AB 000000201012012010123100"}, {31, "DIP4SRADIO TEST"}}));
    // Builds the whole expected line of one play, so that a stray character in a column that
    // should be blank fails as well. The parameters are the columns that differ between plays; the
    // others are the same for all the lines compared this way. genreDuree holds three characters
    // of genre, then hours, minutes and seconds in two digits each: CHT000320 is 200 s.
    const auto enregistrement = [](int numero, const char *debut, const char *titre, const char *genreDuree,
                                   const char *support, const char *ayantDroit, const char *reference, const char *isrc,
                                   const char *interpretes) {
        // The pointer from constData() refers to a temporary array that lives until the end of
        // this full expression. ligneFixe() has copied the text by then; storing the pointer in a
        // variable first would leave it dangling.
        return ligneFixe(400,
                         {{1, (QByteArray("AB ") + QByteArray::number(numero).rightJustified(6, '0')).constData()},
                          {10, debut},
                          {26, "10"},
                          {31, "OT"},
                          {34, titre},
                          {160, "00000"},
                          {175, genreDuree},
                          {198, "N"},
                          {199, support},
                          {200, "UUMUS"},
                          {218, "000000010001000000000000000000"},
                          {278, ayantDroit},
                          {323, reference},
                          {341, isrc},
                          {358, "B000000OU"},
                          {368, interpretes}});
    };
    // The start times follow from the durations: 200 s from midnight puts the next play at
    // 00:03:20, the merged 400 s after it put the third at 00:10:00, and 180 s more put the fourth
    // at 00:13:00. The title MMXII is written 2012 here and in SCPP, while SPPF keeps it as it is.
    EXPECT_EQ(l[1],
              enregistrement(1, "20101201000000", "2012", "CHT000320", "C", "BANGALTER THOMAS", "VIR 8496",
                             "GBDUW0000059", "O"));
    // The repeated row is merged: 400 s.
    EXPECT_EQ(l[2],
              enregistrement(2, "20101201000320", "L UVRE D ART", "CHT000640", "F", "MARGUERITE MONNOT", "", "", "N"));
    EXPECT_EQ(l[3],
              enregistrement(3, "20101201001000", "CLUB 1009", "CHT000300", "F", "THOMAS BANGALTER", "", "GBDUW0000060",
                             "N"));
    EXPECT_EQ(
        l[4],
        enregistrement(4, "20101201001300", "ROCKY 4 L'ETE", "CHT000320", "F", "BILL CONTI", "", "FRZ039800212", "N"));
    // Index 33 is column 34, where the title starts. This title has no accent, so plain capitals
    // give the expected text.
    EXPECT_EQ(l[5].mid(33, 60), QString::fromUtf8(kTitre60).toUpper());
    // Reads 61 characters, one more than the title's field: the blank at the end shows that the
    // cut title does not spill over into the next column. The é has become a plain E.
    EXPECT_EQ(l[6].mid(33, 61), QStringLiteral("UNE CHANSON AU TITRE LONG QUI DEBORDE DE SA CASE DE UN ABCDE "));
    // The interview of 500 s is left out, the one of 501 s is written.
    EXPECT_EQ(
        l[8],
        enregistrement(8, "20101201003245", "INTERVIEW DU MATIN", "EMI000821", "F", "LES FOUS RIEURS", "", "", "N"));
    EXPECT_EQ(l[10].mid(174, 9), QStringLiteral("CHT003140")); // "cht" written in capitals
    // A title without genre is still declared, with three blanks before its duration: 250 s gives
    // 000410. Only an empty text in the genre blocks SACEM, as PreControlesBloquantsOuNon shows.
    EXPECT_EQ(l[11], enregistrement(11, "20101201012107", "SANS GENRE", "   000410", "F", "ANONYME", "", "", "N"));
    // The jingle lasts 90061 s, or 25:01:01, and the field shows 010101: the hours start again at
    // 24. SCPP writes the same play in seconds, as 090061.
    EXPECT_EQ(l[13], enregistrement(13, "20101206201305", "LE JINGLE", "JIN010101", "F", "STUDIO MAISON", "", "", "N"));
    EXPECT_EQ(l[14].left(23), QStringLiteral("AB 00001420101231235900"));
    // The trailer has nines in place of the number and the dates, and carries the count of the 14
    // play lines without the header and itself.
    EXPECT_EQ(l[15],
              ligneFixe(400, {{1, "AB 999999999999999999999999"}, {31, "000014000000000014000000000000000000000000"}}));

    // The whole list is compared, so an additional warning fails as much as a missing one, and the
    // order counts. Nuit blanche, at 1900 s (00:31:40), only gets a warning, whereas a far longer
    // play of this kind stops the job in PreControlesBloquantsOuNon.
    EXPECT_EQ(
        avertissements(r.journal),
        QStringList(
            {QStringLiteral("Le champ \"Nom\" du titre \"%1\" n'est pas renseigné.").arg(QString::fromUtf8(kTitre60)),
             QStringLiteral("Le champ \"Titre\" du titre \"%1\" dépasse la longueur autorisée (60 "
                            "caractères) et a été tronqué.")
                 .arg(QString::fromUtf8(kTitre61)),
             QStringLiteral("Le champ \"Nom\" du titre \"Interview du matin\" n'est pas renseigné."),
             QStringLiteral("Le titre \"Nuit blanche\" a été diffusé mercredi 01/12/2010 - 00:44:27 "
                            "durant 00:31:40 : cette durée semble anormalement élevée. Indiquez un "
                            "Genre mieux adapté ou supprimez l'entrée de votre historique.")}));
    EXPECT_EQ(r.journal.first(), QStringLiteral("Rapport de diffusion SACEM..."));
    EXPECT_EQ(r.journal.mid(r.journal.size() - 2),
              QStringList({QString(),
                           QStringLiteral("Le rapport de diffusion a été créé correctement, mais il y a des "
                                          "avertissements.")}));
    EXPECT_EQ(r.boite, TBoiteRapport::Information);
    EXPECT_EQ(r.texteBoite, Texte(538) + QStringLiteral("\n\n") + Texte(539));

    // Progress: from 0 to 500, Stop disabled only at the end, at most 501 calls.
    ASSERT_FALSE(r.positions.isEmpty());
    EXPECT_EQ(r.positions.first(), 0);
    EXPECT_EQ(r.positions.last(), 500);
    // The positions must not go backwards. The test accepts equal neighbours here;
    // RapportPersonnaliseSesTroisFins checks that a repeated position is not reported twice.
    EXPECT_TRUE(std::is_sorted(r.positions.begin(), r.positions.end()));
    EXPECT_FALSE(r.arretsPossibles.last());
    EXPECT_TRUE(r.arretsPossibles.first());

    // With "Automatique" the next job of the month takes the next letter;
    // a letter chosen by hand is used as it is.
    const TDemandeRapport suivante = demande(kRapportSACEM);
    EXPECT_EQ(suivante.Cible, chemin(QStringLiteral("AB_1012b.zip")));
    generer(suivante);
    entree(chemin(QStringLiteral("AB_1012b.zip")), nom);
    EXPECT_EQ(nom, QStringLiteral("AB_1012b.txt"));
    m_reglages.OrdonnancementAutomatiqueSACEM = false;
    // The setting is an index starting at 0 for a, so 3 gives d. The automatic choice would have
    // been c, the first letter still free, which tells the two modes apart.
    m_reglages.OrdonnancementSACEM = 3;
    EXPECT_EQ(demande(kRapportSACEM).Cible, chemin(QStringLiteral("AB_1012d.zip")));
}

TEST_F(RapportGlobal, SCPPEnteteEtGroupes)
{
    generer(demande(kRapportSCPP));
    QString nom;
    const QStringList l = entree(m_reglages.FichierSCPP, nom);
    EXPECT_EQ(nom, QStringLiteral("scpp.txt"));
    // A header and 11 groups, with no trailer. SCPP counts plays instead of listing them.
    ASSERT_EQ(l.size(), 12);
    for (const QString &ligne : l)
        EXPECT_EQ(ligne.size(), 350);
    // Today comes from the injected clock.
    EXPECT_EQ(l[0], ligneFixe(350, {{1, "RADIO TEST"}, {51, "ABC123011220103112201015012011DDECLARATION DECEMBRE"}}));

    // Reduces each group to its title cut at 20 characters, its duration in seconds (columns 73 to
    // 78) and its number of plays (columns 302 to 309).
    QStringList groupes;
    for (const QString &ligne : l.mid(1))
        groupes << ligne.left(20).trimmed() + u'|' + ligne.mid(72, 6) + u'|' + ligne.mid(301, 8);
    // Plays are grouped by duration as well as title: ROCKY 4 L'ETE has one group at 201 s and
    // another at 200 s with two plays. The duration is that of one play, not the sum. The order
    // fits each group's last play: the 200 s group was first played at 00:13:00 but stands after
    // SANS GENRE (01:21:07), because its second play began at 01:25:17. The counts add up to 13 of
    // the month's 15 plays; neither interview has a group.
    EXPECT_EQ(groupes,
              QStringList({
                  QStringLiteral("2012|000200|00000001"),
                  QStringLiteral("L UVRE D ART|000400|00000001"),
                  QStringLiteral("CLUB 1009|000180|00000001"),
                  QStringLiteral("UNE CHANSON AU TITRE|000003|00000001"),
                  QStringLiteral("UNE CHANSON AU TITRE|000240|00000002"),
                  QStringLiteral("ROCKY 4 L'ETE|000201|00000001"),
                  QStringLiteral("NUIT BLANCHE|001900|00000001"),
                  QStringLiteral("SANS GENRE|000250|00000001"),
                  QStringLiteral("ROCKY 4 L'ETE|000200|00000002"),
                  QStringLiteral("LE JINGLE|090061|00000001"),
                  QStringLiteral("L UVRE D ART|000120|00000001"),
              }));
    // Index 9 is the ninth group, the one with two plays. The last piece holds 13 digits for the
    // bar code, all zeros here, then the count 00000002, then 0100I.
    EXPECT_EQ(l[9],
              ligneFixe(350,
                        {{1, "ROCKY 4 L'ETE"},
                         {61, "FRZ039800212000200SURVIVOR"},
                         {199, "BILL CONTI"},
                         {239, "SCOTTI BROS"},
                         {289, "0000000000000000000020100I"}}));
    // The performer BANGALTER THOMAS is split over two fields, the first word at column 79 and the
    // second at column 119.
    EXPECT_EQ(l[1],
              ligneFixe(350,
                        {{1, "2012"},
                         {61, "GBDUW0000059000200BANGALTER"},
                         {119, "THOMAS"},
                         {239, "VIRGIN"},
                         {269, "VIR 8496"},
                         {289, "0724384960650000000010211I"}}));
}

TEST_F(RapportGlobal, SPPFEnteteLignesEtLettre)
{
    generer(demande(kRapportSPPF));
    QString nom;
    const QByteArray octets = test::contenuUniqueZip(test::LireFichier(m_reglages.FichierSPPF), nom);
    // The entry is named after the radio, not after the archive as in SCPP, where scpp.zip holds
    // scpp.txt.
    EXPECT_EQ(nom, QStringLiteral("Radio Test.csv"));
    // The literals are cut after each \xE9 because a hexadecimal escape takes in all the hex
    // digits that follow: in one piece, the e or f after it would become part of the escape. The
    // byte E9 shows that the text is written in one byte per character and not in UTF-8.
    EXPECT_TRUE(octets.startsWith("\"Date\";\"Heure\";\"Dur\xE9"
                                  "e\";\"Nombre de diffusions\";\"Titre\";\"Artiste\";"
                                  "\"Marque Producteur\";\"R\xE9"
                                  "f\xE9rence catalogue\";\"Auteur\";\"Compositeur\";"
                                  "\"Code barre\";\"Code ISRC\";\"P\xE9riode concern\xE9"
                                  "e\"\r\n"));
    const QStringList l = QString::fromLatin1(octets).split(QStringLiteral("\r\n"));
    ASSERT_EQ(l.size(), 15); // the jingle of 25 h is left out
    for (const QString &ligne : l.mid(1))
        EXPECT_TRUE(ligne.endsWith(QStringLiteral(";\"M\""))) << ligne.toStdString();
    // The duration is in plain seconds, and the title keeps its Roman numeral where the two
    // fixed-width files write 4.
    EXPECT_EQ(l[4],
              QStringLiteral("\"01/12/2010\";\"00:13:00\";\"200\";\"1\";\"ROCKY IV L'ETE\";\"SURVIVOR\";"
                             "\"SCOTTI BROS\";\"\";\"\";\"BILL CONTI\";\"\";\"FRZ039800212\";\"M\""));
    // This is the 500 s interview that SACEM leaves out. Its label tests the quoting: quotes
    // inside the field are doubled and the semicolon stays, as the field is quoted. The é of the
    // label remains small among the capitals.
    EXPECT_EQ(l[7],
              QStringLiteral("\"01/12/2010\";\"00:20:25\";\"500\";\"1\";\"INTERVIEW DU MATIN\";"
                             "\"LES FOUS RIEURS\";\"LES \"\"PROD\"\" ; ASSOCIéS\";\"\";\"\";\"\";\"\";\"\";\"M\""));
    EXPECT_EQ(l[1].section(u';', 4, 5), QStringLiteral("\"MMXII\";\"BANGALTER THOMAS\""));
    // The 26 characters stop after the first digit of the duration. This play starts at 23:59:00
    // and lasts 120 s, as its SCPP group shows, so it ends in January: the start alone decides
    // whether a play belongs to the period.
    EXPECT_EQ(l[14].left(26), QStringLiteral("\"31/12/2010\";\"23:59:00\";\"1"));
}

// A declaration is the same file on every machine: the dates of its lines
// and of the job's warnings keep the language's pattern, "/" and ":"
// included, whatever the system's locale (a German, Finnish or Turkish
// machine writes dots).
TEST_F(RapportGlobal, LesDeclarationsSontLesMemesSousToutesLesLocales)
{
    struct Declaration
    {
        QList<QByteArray> fichiers; // SACEM, SCPP, SPPF
        QStringList journal;        // SACEM's, with its warnings
    };
    const QLocale avant;
    // Makes the three declarations under one default locale. Each call has a folder of its own, so
    // the SACEM letter is a again and the names match between calls. The bytes are read before
    // returning because the folder is deleted with its object; m_reglages keeps the old paths
    // until the next call replaces them.
    const auto declarer = [this, &avant](const QLocale &locale) {
        QLocale::setDefault(locale);
        QTemporaryDir dossier;
        m_reglages.RepertoireSACEM = dossier.path();
        m_reglages.FichierSCPP = dossier.filePath(QStringLiteral("scpp.zip"));
        m_reglages.FichierSPPF = dossier.filePath(QStringLiteral("sppf.zip"));
        Declaration d;
        d.journal = generer(demande(kRapportSACEM)).journal;
        generer(demande(kRapportSCPP));
        generer(demande(kRapportSPPF));
        for (const QString &archive :
             {dossier.filePath(QStringLiteral("AB_1012a.zip")), m_reglages.FichierSCPP, m_reglages.FichierSPPF}) {
            QString nom;
            d.fichiers << test::contenuUniqueZip(test::LireFichier(archive), nom);
        }
        // The default locale belongs to the whole process, so it is put back for the tests that
        // follow.
        QLocale::setDefault(avant);
        return d;
    };
    // The French run is the reference, and it is checked against fixed texts first: comparing the
    // runs only with each other would also pass if all of them were wrong in the same way.
    const Declaration francaise = declarer(QLocale(QLocale::French, QLocale::France));
    ASSERT_EQ(francaise.fichiers.size(), 3);
    for (const QByteArray &fichier : francaise.fichiers)
        ASSERT_FALSE(fichier.isEmpty());
    EXPECT_TRUE(francaise.fichiers[2].contains("\r\n\"01/12/2010\";\"00:13:00\";\"200\";"));
    EXPECT_TRUE(francaise.journal.contains(QStringLiteral(
        "(Avertissement) - Le titre \"Nuit blanche\" a été diffusé mercredi 01/12/2010 - 00:44:27 durant "
        "00:31:40 : cette durée semble anormalement élevée. Indiquez un Genre mieux adapté ou supprimez "
        "l'entrée de votre historique.")));
    for (const QLocale &locale :
         {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Finnish, QLocale::Finland),
          QLocale(QLocale::Turkish, QLocale::Turkey)}) {
        SCOPED_TRACE(locale.name().toStdString());
        const Declaration d = declarer(locale);
        const char *const noms[] = {"SACEM", "SCPP", "SPPF"};
        for (qsizetype i = 0; i < d.fichiers.size(); ++i)
            EXPECT_EQ(d.fichiers[i], francaise.fichiers[i]) << noms[i];
        EXPECT_EQ(d.journal, francaise.journal);
    }
}

TEST_F(RapportGlobal, LaDerniereLigneNEstDansAucuneDeclaration)
{
    // January 2011 holds rows 22 (200 s) and 23, the newest.
    m_reglages.Debut = m_reglages.Fin = local(2011, 1, 1);
    generer(demande(kRapportSPPF));
    QString nom;
    const QByteArray octets = test::contenuUniqueZip(test::LireFichier(m_reglages.FichierSPPF), nom);
    const QStringList l = QString::fromLatin1(octets).split(QStringLiteral("\r\n"));
    // The header and row 22. A play's duration runs to the start of the next row, and the newest
    // row has none after it.
    ASSERT_EQ(l.size(), 2);
    EXPECT_TRUE(l[1].startsWith(QStringLiteral("\"01/01/2011\";\"00:01:00\";\"200\";\"1\";\"MMXII\"")));

    // It is a play of the period all the same for the pre-checks.
    Executer(QStringLiteral("UPDATE `diffusion_playlist_titres` SET `marque` = '' WHERE `id` = 1"));
    const Resultat r = generer(demande(kRapportSPPF));
    // The first job of this test wrote this very file, so its absence shows that a refused job
    // also removes the earlier archive.
    EXPECT_FALSE(QFileInfo::exists(m_reglages.FichierSPPF));
    EXPECT_TRUE(r.journal.contains(QStringLiteral(
        "(Erreur) - Le champ \"Marque Producteur\" du titre \"Rocky IV : l'été\" doit être renseigné.")));
}

TEST_F(RapportGlobal, LesArchivesSeLisentAvecPython)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    generer(demande(kRapportSACEM));
    generer(demande(kRapportSCPP));
    generer(demande(kRapportSPPF, QStringLiteral("Radio Été")));
    // The flag 0x800 of a zip entry says that its name is in UTF-8. json.dumps writes accents as
    // ASCII escapes, so the result does not depend on the encoding of Python's output. newline=""
    // leaves the CRLF to the csv module, which expects to handle line ends itself.
    const QString script = QStringLiteral(R"(
import csv, io, json, sys, zipfile
out = []
for path in sys.argv[1:]:
    with zipfile.ZipFile(path) as z:
        infos = z.infolist()
        entry = {"names": [i.filename for i in infos], "utf8": bool(infos[0].flag_bits & 0x800)}
        if infos[0].filename.endswith(".csv"):
            text = z.read(infos[0]).decode("cp1252")
            entry["rows"] = list(csv.reader(io.StringIO(text, newline=""), delimiter=";"))
        out.append(entry)
print(json.dumps(out))
)");
    QProcess p;
    p.start(python,
            {QStringLiteral("-c"), script, chemin(QStringLiteral("AB_1012a.zip")), m_reglages.FichierSCPP,
             m_reglages.FichierSPPF});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QJsonArray archives = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    ASSERT_EQ(archives.size(), 3);
    EXPECT_EQ(archives[0][QStringLiteral("names")].toArray(), QJsonArray({QStringLiteral("AB_1012a.txt")}));
    // A plain ASCII name goes without the UTF-8 flag; the accented radio name below needs it to be
    // read back correctly.
    EXPECT_FALSE(archives[0][QStringLiteral("utf8")].toBool());
    EXPECT_EQ(archives[1][QStringLiteral("names")].toArray(), QJsonArray({QStringLiteral("scpp.txt")}));
    EXPECT_FALSE(archives[1][QStringLiteral("utf8")].toBool());
    EXPECT_EQ(archives[2][QStringLiteral("names")].toArray(), QJsonArray({QStringLiteral("Radio Été.csv")}));
    EXPECT_TRUE(archives[2][QStringLiteral("utf8")].toBool());

    const QJsonArray lignes = archives[2][QStringLiteral("rows")].toArray();
    ASSERT_EQ(lignes.size(), 15);
    for (const QJsonValue &ligne : lignes)
        EXPECT_EQ(ligne.toArray().size(), 13);
    EXPECT_EQ(lignes[0].toArray()[2].toString(), QStringLiteral("Durée"));
    EXPECT_EQ(lignes[0].toArray()[12].toString(), QStringLiteral("Période concernée"));
    // The same field as in SPPFEnteteLignesEtLettre after a real CSV reader: the doubled quotes
    // are single again and the semicolon has not split the field.
    EXPECT_EQ(lignes[7].toArray()[6].toString(), QStringLiteral("LES \"PROD\" ; ASSOCIéS"));
}

TEST_F(RapportGlobal, PreControlesBloquantsOuNon)
{
    // Each case changes the database, runs one job and undoes the change, as all the cases share
    // one database. An empty annulation means that nothing is undone.
    struct Cas
    {
        const char *modification;
        const char *annulation;
        int type;
        const char *erreur; // empty: the file is written
    };
    const char *const genreVide = "UPDATE `diffusion_playlist_titres` SET `genre` = '' WHERE `id` = 10";
    // The undo writes NULL, not an empty text, and the two differ: the SACEM case with the label
    // emptied runs after this undo and succeeds with the genre at NULL.
    const char *const genreNul = "UPDATE `diffusion_playlist_titres` SET `genre` = NULL WHERE `id` = 10";
    // Titre seul appears in none of the groups that SCPPEnteteEtGroupes expects, yet its empty
    // label blocks SCPP: the pre-checks reach further than the lines written.
    const char *const marqueVide = "UPDATE `diffusion_playlist_titres` SET `marque` = '' WHERE `id` = 11";
    const char *const marqueSolo = "UPDATE `diffusion_playlist_titres` SET `marque` = 'Solo' WHERE `id` = 11";
    // Without the marker row after it, the last play of the first day lasts
    // until the jingle.
    const char *const chtTropLong = "DELETE FROM `diffusion_historique` WHERE `date` = 1291166917";
    const Cas cas[] = {
        {genreVide, genreNul, kRapportSACEM, "Le champ \"Genre\" du titre \"Sans genre\" doit être renseigné."},
        {genreVide, genreNul, kRapportSCPP, ""},
        {marqueVide, marqueSolo, kRapportSACEM, ""},
        {marqueVide, marqueSolo, kRapportSCPP,
         "Le champ \"Marque Producteur\" du titre \"Titre seul\" doit être renseigné."},
        {marqueVide, marqueSolo, kRapportSPPF,
         "Le champ \"Marque Producteur\" du titre \"Titre seul\" doit être renseigné."},
        {chtTropLong, "", kRapportSPPF,
         "Le titre \"Rocky IV : l'été\" a été diffusé mercredi 01/12/2010 - 01:25:17 durant 138:47:48 : cette durée "
         "semble anormalement élevée. Indiquez un Genre mieux adapté ou supprimez l'entrée de votre historique."},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(testing::Message() << c.modification << " / " << c.type);
        Executer(QString::fromUtf8(c.modification));
        const TDemandeRapport d = demande(c.type);
        const Resultat r = generer(d);
        const QString erreur = QString::fromUtf8(c.erreur);
        if (erreur.isEmpty()) {
            EXPECT_TRUE(QFileInfo::exists(d.Cible));
            EXPECT_EQ(r.boite, TBoiteRapport::Information);
        } else {
            EXPECT_FALSE(QFileInfo::exists(d.Cible));
            EXPECT_EQ(r.journal.mid(r.journal.size() - 3),
                      QStringList(
                          {QStringLiteral("(Erreur) - ") + erreur, QString(), QStringLiteral("Compilation annulée.")}));
            EXPECT_EQ(r.boite, TBoiteRapport::Erreur);
            EXPECT_EQ(r.texteBoite, Texte(504));
            // The refusal comes before the writing starts: no progress has been reported.
            EXPECT_TRUE(r.positions.isEmpty());
        }
        if (*c.annulation)
            Executer(QString::fromUtf8(c.annulation));
        // Clears the target so that the next case's check for the file is about its own job, and
        // so that SACEM starts from the letter a again.
        SupprimerFichier(d.Cible);
    }
}

TEST_F(RapportGlobal, PeriodeVideSansFichierNiBoite)
{
    // A single day between the plays of 6 and 31 December. Nothing to declare counts as a success,
    // but without a file the job shows no box.
    m_reglages.Debut = m_reglages.Fin = local(2010, 12, 15);
    const Resultat r = generer(demande(kRapportSCPP));
    EXPECT_FALSE(QFileInfo::exists(m_reglages.FichierSCPP));
    EXPECT_EQ(r.journal.last(), QStringLiteral("Compilation réussie."));
    EXPECT_EQ(r.boite, TBoiteRapport::Aucune);
    EXPECT_TRUE(r.positions.isEmpty());
}

TEST_F(RapportGlobal, CibleIndelebileOuBaseEnErreur)
{
    // A folder in the way of the archive cannot be deleted.
    ASSERT_TRUE(QDir().mkpath(m_reglages.FichierSPPF + QStringLiteral("/dedans")));
    Resultat r = generer(demande(kRapportSPPF));
    EXPECT_EQ(r.journal.last(), QStringLiteral("Compilation annulée."));
    EXPECT_EQ(r.boite, TBoiteRapport::Erreur);
    EXPECT_EQ(r.texteBoite, QStringLiteral("Erreur durant l'enregistrement !"));
    EXPECT_TRUE(QFileInfo(m_reglages.FichierSPPF).isDir());

    // A database error after the opening: the previous file is gone and no
    // new one is written.
    test::EcrireFichier(m_reglages.FichierSCPP, "ancien");
    // Comes last because the database is of no use for reports afterwards. The SCPP target is used
    // so that the folder blocking the SPPF one plays no part.
    Executer(QStringLiteral("DROP TABLE `diffusion_playlist_artistes`"));
    r = generer(demande(kRapportSCPP));
    EXPECT_EQ(r.journal.last(), QStringLiteral("Compilation annulée."));
    EXPECT_EQ(r.boite, TBoiteRapport::Erreur);
    EXPECT_EQ(r.texteBoite, QStringLiteral("Erreur durant l'enregistrement !"));
    EXPECT_FALSE(QFileInfo::exists(m_reglages.FichierSCPP));
}

TEST_F(RapportGlobal, StopPendantLEcriture)
{
    // The worker alone, its calls answered on its own thread: the first
    // progress call asks for the stop, seen at the next play.
    const TDemandeRapport d = demande(kRapportSACEM);
    test::EcrireFichier(d.Cible, "ancien");
    // The progress callback needs the worker, which can only be built once the callbacks are
    // ready. The pointer breaks the circle: it is set before start(), so it is valid by the first
    // call.
    TThreadRapportGlobal *travail = nullptr;
    TFinRapport fin;
    int progressions = 0;
    QStringList journal;
    TThreadRapportGlobal::TRappels rappels;
    rappels.Journal = [&](const QString &l) { journal << l; };
    rappels.Progression = [&](int, bool) {
        ++progressions;
        travail->DemanderArretRapport();
    };
    rappels.Terminer = [&](const TFinRapport &f) { fin = f; };
    auto t = std::make_unique<TThreadRapportGlobal>(d, local(2011, 1, 15), rappels);
    travail = t.get();
    t->start();
    // The callbacks write to the test's variables from the worker's thread without a lock; they
    // are read only after wait() has seen the thread end.
    ASSERT_TRUE(t->wait(30000));
    EXPECT_EQ(progressions, 1);
    EXPECT_FALSE(t->EnCours());
    EXPECT_FALSE(QFileInfo::exists(d.Cible));
    // No blank line comes before the message: TerminerRapport() adds one to a stopped job only if
    // something was reported before. The earlier file is gone too, since the target is cleared
    // before writing.
    EXPECT_EQ(fin.Lignes, QStringList({QStringLiteral("Compilation annulée.")}));
    EXPECT_EQ(fin.Boite, TBoiteRapport::Aucune);
    EXPECT_TRUE(journal.isEmpty());
}

TEST_F(RapportGlobal, RapportPersonnaliseSesTroisFins)
{
    // The custom writer's three results become the worker's ends; the
    // writer gets the sort code and the period's bounds.
    struct Cas
    {
        TResultatRapportPerso resultat;
        QStringList lignes;
        TBoiteRapport boite;
        QString texteBoite;
        bool fichier;
    };
    const Cas cas[] = {
        {TResultatRapportPerso::Reussi, {Texte(522)}, TBoiteRapport::Information, Texte(502), true},
        {TResultatRapportPerso::Arrete, {Texte(523)}, TBoiteRapport::Aucune, {}, false},
        {TResultatRapportPerso::Erreur, {Texte(523)}, TBoiteRapport::Erreur, Texte(183), false},
    };
    // The code is given with blanks around it; the writer must receive it trimmed, as 510.
    const TVerificationRapport v = VerifierDemandeRapport(kRapportPersonnalise, m_reglages, {},
                                                          chemin(QStringLiteral("p.csv")), QStringLiteral(" 510 "));
    ASSERT_TRUE(v.Message.isEmpty());
    for (const Cas &c : cas) {
        SCOPED_TRACE(int(c.resultat));
        TFinRapport fin;
        QList<int> positions;
        QString code;
        qint64 premier = 0, dernier = 0;
        TThreadRapportGlobal::TRappels rappels;
        rappels.Progression = [&](int position, bool) { positions << position; };
        rappels.Terminer = [&](const TFinRapport &f) { fin = f; };
        // Stands in for the custom writer. It creates the file in all three cases, so the file's
        // absence at the end shows that the worker deletes it after a stop or an error. The text
        // put in erreur appears neither in the end lines nor in the box.
        rappels.RapportPersonnalise = [&](const QString &codeTri, qint64 p, qint64 d, const QString &cible,
                                          const std::function<void(qint64, qint64)> &progression,
                                          const std::function<bool()> &, QString &erreur) {
            code = codeTri;
            premier = p;
            dernier = d;
            test::EcrireFichier(cible, "\"Titre\"");
            progression(0, 0);
            progression(0, 2);
            progression(1, 2);
            progression(2, 2);
            erreur = QStringLiteral("disque plein");
            return c.resultat;
        };
        TThreadRapportGlobal travail(v.Demande, local(2011, 1, 15), rappels);
        travail.start();
        ASSERT_TRUE(travail.wait(30000));
        EXPECT_EQ(code, QStringLiteral("510"));
        EXPECT_EQ(premier, local(2010, 12, 1));
        EXPECT_EQ(dernier, local(2010, 12, 31, 23, 59, 59));
        // Four calls give three positions: (0, 0) and (0, 2) both come to 0 and the second is not
        // passed on, (1, 2) gives 250 and (2, 2) gives 500.
        EXPECT_EQ(positions, QList<int>({0, 250, 500}));
        EXPECT_EQ(fin.Lignes, c.lignes);
        EXPECT_EQ(fin.Boite, c.boite);
        EXPECT_EQ(fin.TexteBoite, c.texteBoite);
        EXPECT_EQ(QFileInfo::exists(v.Demande.Cible), c.fichier);
    }
}

TEST_F(RapportGlobal, LesDoublonsSontFusionnesALOuverture)
{
    generer(demande(kRapportSPPF));
    // Row 23 was the newest before the job. With 22 rows left and 22 as the highest id, the merge
    // has also closed the gap in the numbering.
    EXPECT_EQ(ValeurUnique(QStringLiteral("SELECT COUNT(*) FROM `diffusion_historique`")).toInt(), 22);
    EXPECT_EQ(ValeurUnique(QStringLiteral("SELECT MAX(`id`) FROM `diffusion_historique`")).toInt(), 22);
}

TEST_F(RapportGlobal, VerificationDeLaDemande)
{
    struct Cas
    {
        int type;
        std::function<void(TReglagesRapportGlobal &)> changer;
        const char *nomRadio;
        int message; // 0: the request passes
        bool options;
    };
    const auto rien = [](TReglagesRapportGlobal &) {};
    // A missing radio name stops SACEM and SCPP with message 517 and asks for the options to be
    // shown; SPPF accepts it. Only an empty name counts as missing: " (!) " passes. An empty
    // society code gives 518, and a target that is empty or whose folder does not exist gives 526.
    const Cas cas[] = {
        {kRapportSACEM, rien, "Radio Test", 0, false},
        {kRapportSACEM, rien, " (!) ", 0, false},
        {kRapportSACEM, rien, "", 517, true},
        {kRapportSCPP, rien, "", 517, true},
        {kRapportSPPF, rien, "", 0, false},
        {kRapportSACEM, [](auto &r) { r.CodeSACEM.clear(); }, "R", 518, false},
        {kRapportSCPP, [](auto &r) { r.CodeSCPP.clear(); }, "R", 518, false},
        {kRapportSACEM, [](auto &r) { r.RepertoireSACEM += QStringLiteral("/absent"); }, "R", 526, false},
        {kRapportSCPP, [](auto &r) { r.FichierSCPP.clear(); }, "R", 526, false},
        {kRapportSPPF, [](auto &r) { r.FichierSPPF += QStringLiteral("/absent/x.zip"); }, "R", 526, false},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.nomRadio << " " << c.message);
        // The change is made on a copy, so each case starts from the fixture's valid settings.
        TReglagesRapportGlobal r = m_reglages;
        c.changer(r);
        const TVerificationRapport v = VerifierDemandeRapport(c.type, r, QString::fromUtf8(c.nomRadio));
        // A message starts with a line break, and an accepted request has an empty one.
        EXPECT_EQ(v.Message, c.message ? u'\n' + Texte(c.message) : QString());
        EXPECT_EQ(v.AfficherOptions, c.options);
        if (!c.message) {
            EXPECT_FALSE(v.Demande.Cible.isEmpty());
        }
    }

    // The custom report needs its file's folder.
    EXPECT_EQ(VerifierDemandeRapport(kRapportPersonnalise, m_reglages, {}, chemin(QStringLiteral("absent/p.csv")),
                                     QStringLiteral("01234"))
                  .Message,
              u'\n' + Texte(526));
    const TVerificationRapport perso = VerifierDemandeRapport(kRapportPersonnalise, m_reglages, {},
                                                              chemin(QStringLiteral("p.csv")), QStringLiteral("01234"));
    EXPECT_TRUE(perso.Message.isEmpty());
    EXPECT_EQ(perso.Demande.Code, QStringLiteral("01234"));

    // All 26 letters of the month taken: the start is refused with a word.
    for (char16_t c = u'a'; c <= u'z'; ++c)
        test::EcrireFichier(chemin(NomFichierSACEM(QStringLiteral("ab"), QDate(2010, 12, 1), QChar(c))), "x");
    EXPECT_EQ(VerifierDemandeRapport(kRapportSACEM, m_reglages, QStringLiteral("R")).Message, u'\n' + Texte(526));
}

// Checks the end messages without a thread or a database, from the counters alone. A stop comes
// before errors and shows no box. Errors with a text are listed one per line and give box 504; an
// error counted without text gives only 183. A success shows a box only if a file was written.
// Warnings change the closing message, while advice alone only adds the blank line before it.
TEST(TerminerRapport, CasDeFin)
{
    struct Cas
    {
        bool arret;
        int erreurs;
        const char *texteErreurs;
        int avertissements, conseils;
        bool fichier;
        QStringList lignes;
        TBoiteRapport boite;
        QString texteBoite;
    };
    const QString annule = Texte(523);
    const Cas cas[] = {
        {true, 0, "", 0, 0, false, {annule}, TBoiteRapport::Aucune, {}},
        {true, 0, "", 1, 0, false, {QString(), annule}, TBoiteRapport::Aucune, {}},
        {true, 2, "a\nb", 0, 1, false, {QString(), annule}, TBoiteRapport::Aucune, {}},
        {false, 1, "", 3, 0, false, {annule}, TBoiteRapport::Erreur, Texte(183)},
        {false,
         2,
         "a\nb",
         1,
         0,
         false,
         {QStringLiteral("(Erreur) - a"), QStringLiteral("(Erreur) - b"), QString(), annule},
         TBoiteRapport::Erreur,
         Texte(504)},
        {false,
         1,
         "a",
         0,
         0,
         false,
         {QStringLiteral("(Erreur) - a"), QString(), annule},
         TBoiteRapport::Erreur,
         Texte(504)},
        {false,
         0,
         "",
         2,
         1,
         true,
         {QString(), Texte(538)},
         TBoiteRapport::Information,
         Texte(538) + QStringLiteral("\n\n") + Texte(539)},
        {false, 0, "", 2, 0, false, {QString(), Texte(538)}, TBoiteRapport::Aucune, {}},
        {false, 0, "", 0, 1, true, {QString(), Texte(522)}, TBoiteRapport::Information, Texte(502)},
        {false, 0, "", 0, 0, false, {Texte(522)}, TBoiteRapport::Aucune, {}},
    };
    for (const Cas &c : cas) {
        TJournalRapport j;
        j.NombreErreurs = c.erreurs;
        j.TexteErreurs = QString::fromUtf8(c.texteErreurs);
        j.NombreAvertissements = c.avertissements;
        j.NombreConseils = c.conseils;
        const TFinRapport fin = TerminerRapport(c.arret, j, c.fichier);
        EXPECT_EQ(fin.Lignes, c.lignes) << c.lignes.join(u'|').toStdString();
        EXPECT_EQ(fin.Boite, c.boite);
        EXPECT_EQ(fin.TexteBoite, c.texteBoite);
    }
}

// The scale runs from 0 to 500, rounded up: 1 of 1000 is 0.5 and gives 1, 1 of 3 is 166.7 and
// gives 167. A total of 0 gives 0, and a position beyond the total stays at 500.
TEST(PositionProgression, ArrondieAuDessusSansDiviserParZero)
{
    EXPECT_EQ(PositionProgression(0, 0), 0);
    EXPECT_EQ(PositionProgression(0, 7), 0);
    EXPECT_EQ(PositionProgression(1, 1000), 1);
    EXPECT_EQ(PositionProgression(1, 3), 167);
    EXPECT_EQ(PositionProgression(3, 3), 500);
    EXPECT_EQ(PositionProgression(4, 3), 500);
}

TEST_F(RapportGlobal, ClesDeLaPage)
{
    // Values out of range are corrected on reading: 40 becomes 25, the index of z, and the
    // eight-character code is cut to six. The start date is left unset so that its default, the
    // beginning of today, can be checked.
    EcrireConfigurationEntier(QStringLiteral("SACEM Ordonnancement"), 40);
    EcrireConfiguration(QStringLiteral("SCPP Déclarant"), QStringLiteral("ABCDEFGH"));
    EcrireConfiguration(QStringLiteral("Rapport global Fin"), QString::number(local(2010, 12, 31)));
    TReglagesRapportGlobal r;
    // The entries are tied to the r passed in: lire() fills its fields and ecrire() saves their
    // current values, so r must outlive the list.
    for (const TCleConfiguration &cle : ClesConfigurationRapportGlobal(r))
        cle.lire();
    EXPECT_EQ(r.OrdonnancementSACEM, 25);
    EXPECT_TRUE(r.OrdonnancementAutomatiqueSACEM);
    EXPECT_EQ(r.CodeSCPP, QStringLiteral("ABCDEF"));
    EXPECT_EQ(r.Debut, DebutJour(MaintenantUnixLocale()));
    EXPECT_EQ(r.Fin, local(2010, 12, 31));
    r.Debut = local(2010, 12, 1);
    for (const TCleConfiguration &cle : ClesConfigurationRapportGlobal(r))
        cle.ecrire();
    EXPECT_EQ(LireConfiguration(QStringLiteral("Rapport global Début")), QString::number(local(2010, 12, 1)));
}

} // namespace
