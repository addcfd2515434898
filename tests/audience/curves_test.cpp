// The day's curves built from rows a test writes (gap filling, sums,
// smoothing, means), the CSV files of the polls and the archive job that
// writes one file per day.
#include "audience/audience_curves.h"
#include "audience/audience_graphs.h"
#include "audience/chart_painter.h"
#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/texts.h"
#include "support/database_fixture.h"
#include "support/environment.h"
#include "support/local_time.h"

#include <QBuffer>
#include <QLocale>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

// Checks how audience polls become per-minute curves, then how a day of polls is read back,
// written as CSV and archived. The curve tests pass their rows through courbes(), which runs the
// calculator from first row to finished result, or call the mean, smoothing, axis and footer
// functions on values set by hand. The database tests insert rows with releve() and call the
// reader, the CSV writer or an archive job. For a job, graphiques() builds the object on first use
// and records its signals in m_jours and m_fins, and attendreFin() runs the event loop until the
// job has ended.
constexpr auto &local = test::UnixLocal;
// Midnight at the start of the day under test. Poll times are offsets in seconds from it: 10:02:05
// is kJour + 36125, and kJour + 86400 already belongs to the next day.
const qint64 kJour = local(2026, 12, 15);

// One server's answer to a poll, with a clock time in place of a Unix time. Rows that share the
// same time belong to the same poll and are summed in the total.
struct Releve
{
    int heure, minute, seconde;
    qint64 serveur;
    int auditeurs;
};

// Adds the rows in the order given and then finishes the calculation, which yields the curves. A
// serveur of -1 means no server is chosen, unique asks for the chosen server's curve without the
// total, and lisser turns smoothing on.
TCourbesJour courbes(const QList<Releve> &releves, qint64 serveur = -1, bool unique = false, bool lisser = false)
{
    TCalculCourbes calcul(kJour, serveur, unique);
    for (const Releve &r : releves)
        calcul.Ajouter(kJour + r.heure * 3600 + r.minute * 60 + r.seconde, r.serveur, r.auditeurs);
    return calcul.Terminer(lisser);
}

// Index of a clock time in a curve's values, one per minute of the day: minute(10, 5) is 605 and
// the last minute, 23:59, is 1439.
int minute(int heure, int m)
{
    return heure * 60 + m;
}

// --- Curves --------------------------------------------------------------------------------

TEST(CourbesAudience, LesEcartsSousDixMinutesSontComblesLesAutresRestentAZero)
{
    struct Cas
    {
        const char *nom;
        int ecartMinutes;
        int attendu; // the minutes strictly between the two polls
    };
    // The limit is 600 seconds, itself excluded. From 10:00:00 to 10:09:59 is 599 seconds, so
    // 10:01 to 10:08 keep the earlier poll's 50; from 10:00:00 to 10:10:00 is exactly 600, so
    // 10:01 to 10:09 stay at 0.
    for (const Cas &cas :
         {Cas{"7 minutes: filled", 7, 50}, Cas{"9 min 59: filled", 9, 50}, Cas{"10 minutes: an outage", 10, 0}}) {
        SCOPED_TRACE(cas.nom);
        // The 9 minute case ends on second 59 to come as close to the limit as whole seconds
        // allow.
        const int seconde = cas.ecartMinutes == 9 ? 59 : 0;
        const TCourbesJour c = courbes({{10, 0, 0, 1, 50}, {10, cas.ecartMinutes, seconde, 1, 70}});
        for (int m = minute(10, 1); m < minute(10, cas.ecartMinutes); ++m)
            EXPECT_EQ(c.Total.Valeurs[m], cas.attendu) << "minute " << m;
        EXPECT_EQ(c.Total.Valeurs[minute(10, 0)], 50);
        EXPECT_EQ(c.Total.Valeurs[minute(10, cas.ecartMinutes)], 70);
        // A poll with no later one is not carried forward, so the minute after the last poll is 0.
        EXPECT_EQ(c.Total.Valeurs[minute(10, cas.ecartMinutes) + 1], 0);
    }
}

TEST(CourbesAudience, LesServeursDUnMemeSondageSAdditionnentDansLeTotal)
{
    // Two servers at 10:00:00, then again at 10:02:00, the second alone at
    // 10:05:30.
    const TCourbesJour c = courbes(
        {{10, 0, 0, 1, 12}, {10, 0, 0, 2, 30}, {10, 2, 0, 1, 5}, {10, 2, 0, 2, 6}, {10, 5, 30, 2, 4}}, 2);
    // 12 + 30 from the two rows at 10:00:00. The sum as a whole then fills 10:01, as the next poll
    // comes 120 seconds later.
    EXPECT_EQ(c.Total.Valeurs[minute(10, 0)], 42);
    EXPECT_EQ(c.Total.Valeurs[minute(10, 1)], 42);
    EXPECT_EQ(c.Total.Valeurs[minute(10, 2)], 11);
    EXPECT_EQ(c.Total.Valeurs[minute(10, 4)], 11);
    // A poll counts in the minute it falls in, so 10:05:30 lands in 10:05. Its single row starts a
    // new sum of 4 and adds nothing to the 11 before it.
    EXPECT_EQ(c.Total.Valeurs[minute(10, 5)], 4);
    // The server's own curve takes its values, gaps filled from its own rows.
    EXPECT_TRUE(c.AvecServeur);
    EXPECT_EQ(c.Serveur.Valeurs[minute(10, 0)], 30);
    EXPECT_EQ(c.Serveur.Valeurs[minute(10, 1)], 30);
    // Server 2 went from 30 to 6 at 10:02:00 and answers again 210 seconds later, so 10:03 is
    // filled with its own 6 and not with the total's 11.
    EXPECT_EQ(c.Serveur.Valeurs[minute(10, 3)], 6);
    EXPECT_EQ(c.Serveur.Valeurs[minute(10, 5)], 4);
    // Both maxima come from the poll at 10:00:00, where the total is 42 and server 2 alone has 30.
    EXPECT_EQ(c.Total.Maximum, 42);
    EXPECT_EQ(c.Serveur.Maximum, 30);
}

// With unique set, server 1's 12 must not show up anywhere: the total is switched off and the
// curve holds server 2's 30. The flag needs a chosen server to have an effect, otherwise the graph
// would have no curve left.
TEST(CourbesAudience, UneSeuleCourbeNeCalculeQueLeServeurChoisi)
{
    const TCourbesJour c = courbes({{10, 0, 0, 1, 12}, {10, 0, 0, 2, 30}}, 2, true);
    EXPECT_FALSE(c.AvecTotal);
    EXPECT_TRUE(c.AvecServeur);
    EXPECT_EQ(c.Serveur.Valeurs[minute(10, 0)], 30);
    // Without a server chosen the box changes nothing.
    EXPECT_TRUE(courbes({{10, 0, 0, 1, 12}}, -1, true).AvecTotal);
}

// The mean divides by the number of minutes above zero, so outages do not pull it down. With no
// such minute there is nothing to divide by, and the result has to be 0.
TEST(CourbesAudience, LaMoyenneIgnoreLesMinutesAZeroEtArrondiAuPair)
{
    TValeursCourbe v{};
    EXPECT_EQ(MoyenneCourbe(v), 0) << "all zero: 0, not a NaN turned into an integer";
    struct Cas
    {
        QList<int> valeurs;
        int moyenne;
    };
    // Halves go to the even neighbour: 1.5 gives 2, 2.5 also gives 2 and 3.5 gives 4. In the last
    // case 5 and 7 give 12 / 2 = 6; counting the two zeros would give 12 / 4 = 3.
    for (const Cas &cas : {Cas{{10, 20}, 15}, Cas{{1, 2}, 2}, Cas{{2, 3}, 2}, Cas{{3, 4}, 4}, Cas{{5, 0, 0, 7}, 6}}) {
        // The array is shared by the cases, so it is cleared to keep a longer case's values out of
        // the next mean.
        v.fill(0);
        for (int i = 0; i < cas.valeurs.size(); ++i)
            v[100 + i] = cas.valeurs.at(i);
        EXPECT_EQ(MoyenneCourbe(v), cas.moyenne) << cas.valeurs.size() << " values from " << cas.valeurs.first();
    }
}

// Smoothing replaces a minute by the mean of the minutes around it that are above zero. Five
// separate spots of one array are prepared, far enough apart not to influence each other, so one
// call covers them all.
TEST(CourbesAudience, LeLissageGardeLesBoutsLesZerosEtUneMinuteIsolee)
{
    TValeursCourbe v{};
    v[0] = 100;
    v[1] = 10;
    v[1438] = 10;
    v[1439] = 100;
    v[500] = 33; // isolated
    // Odd minutes hold 20 and even ones 0. The zeros must stay zero, and the 20s must stay 20
    // because their zero neighbours do not count in the mean.
    for (int i = 700; i < 710; ++i)
        v[i] = i % 2 ? 20 : 0; // every other minute
    v[900] = 10;
    v[901] = 11; // mean 10.5: halves go to even
    LisserCourbe(v);
    EXPECT_EQ(v[0], 100);
    EXPECT_EQ(v[1439], 100);
    // The window is cut at the start of the day. Of minutes 0 to 10 just two are above zero, so
    // the mean is (100 + 10) / 2 = 55; the nine zeros are left out. Minute 1438 mirrors this at
    // the end of the day.
    EXPECT_EQ(v[1], 55) << "minute 1 takes the mean of minutes 0 to 10";
    EXPECT_EQ(v[1438], 55);
    EXPECT_EQ(v[500], 33);
    // A zero next to an isolated value stays zero: smoothing does not spread an audience into
    // minutes that had none.
    EXPECT_EQ(v[499], 0);
    EXPECT_EQ(v[700], 0);
    EXPECT_EQ(v[701], 20);
    EXPECT_EQ(v[900], 10);
    EXPECT_EQ(v[901], 10);
}

// The maximum and the mean are figures of the real polls, so they have to be taken before
// smoothing flattens the values. Taken afterwards, the maximum here would be 50 and the real peak
// of 100 would be lost.
TEST(CourbesAudience, LeMaximumEtLaMoyennePrecedentLeLissage)
{
    // The poll at 10:01 reports a real 0, which is left out of the mean just like a minute without
    // a poll.
    const TCourbesJour c = courbes({{10, 0, 0, 1, 100}, {10, 1, 0, 1, 0}, {10, 2, 0, 1, 1}}, -1, false, true);
    EXPECT_EQ(c.Total.Maximum, 100);
    EXPECT_EQ(c.Total.Moyenne, 50) << "over the unsmoothed 100 and 1, rounded to even";
    // Minutes 10:00 and 10:02 average (100 + 1) / 2 = 50.5, which rounds to the even 50, so the
    // last poll's 1 is drawn as 50.
    EXPECT_EQ(c.Total.Valeurs[minute(10, 2)], 50) << "smoothed";
}

// The left axis ends on a round number at or above the highest value: 37 goes up to 40 and 1234 to
// 1300. A day without any audience still gets an axis up to 10, so its height is not zero.
TEST(CourbesAudience, LAxeGaucheArrondiLePlusGrandMaximum)
{
    for (const auto &[maximum, axe] : {std::pair{37, 40.0}, std::pair{1234, 1300.0}, std::pair{0, 10.0}}) {
        // The maximum is split between two servers, 18 and 19 for 37, with server 1 chosen. The
        // axis must follow the total, the larger of the two curves, and not the chosen server's
        // 18.
        const TCourbesJour c = courbes({{10, 0, 0, 1, maximum / 2}, {10, 0, 0, 2, maximum - maximum / 2}}, 1);
        EXPECT_EQ(ContenuGraphique(kJour, c, QStringLiteral("A"), false).MaximumGauche, axe) << maximum;
    }
}

// The footer has one line for the maximum and one for the mean. The server's name appears just
// when both series are shown, to tell the two figures apart; a series shown alone has its figure
// without a name.
TEST(CourbesAudience, LesLignesDePiedSuiventLesSeriesAffichees)
{
    // AvecTotal is left at its default, and the first expectation relies on that default being
    // true.
    TCourbesJour c;
    c.Total.Maximum = 40;
    c.Total.Moyenne = 12;
    c.Serveur.Maximum = 25;
    c.Serveur.Moyenne = 7;
    c.AvecServeur = true;
    EXPECT_EQ(LignesPied(c, QStringLiteral("Radio A")),
              QStringList(
                  {QStringLiteral("Maximum : 40      Radio A : 25"), QStringLiteral("Moyenne : 12      Radio A : 7")}));
    c.AvecTotal = false;
    EXPECT_EQ(LignesPied(c, QStringLiteral("Radio A")),
              QStringList({QStringLiteral("Maximum : 25"), QStringLiteral("Moyenne : 7")}));
    c.AvecTotal = true;
    c.AvecServeur = false;
    EXPECT_EQ(LignesPied(c, {}), QStringList({QStringLiteral("Maximum : 40"), QStringLiteral("Moyenne : 12")}));
}

// --- The day read from the database, its CSV and the archive ------------------------------

class FichiersCourbes : public test::FixtureBase
{
protected:
    // Server 4 has a name with double quotes, a semicolon and an accent, the characters that put
    // CSV quoting and the Windows-1252 encoding to the test. It goes both into the table and into
    // the list in memory, so the two agree.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        Executer(QStringLiteral("INSERT INTO serveurs (id, pseudo, adresse, type, login, passe, montage, actif) "
                                "VALUES (4, 'Radio \"A\"; été', 'a:8000', 1, '', '', '', 1)"));
        TServeur s;
        s.Id = 4;
        s.Pseudo = QStringLiteral("Radio \"A\"; été");
        m_listes.Serveurs.elements.append(s);
    }
    // The object goes first, while the base fixture is still up and while m_jours and m_fins,
    // which its signal handlers write to, still exist. Members are destroyed in reverse order, so
    // without this reset those lists would go before it.
    void TearDown() override
    {
        m_graphiques.reset();
        FixtureBase::TearDown();
    }

    // Inserts one poll row. The date is a Unix time, and any server number is accepted by the
    // tests, even one absent from the table of servers.
    static void releve(qint64 date, qint64 serveur, int etat, int auditeurs)
    {
        Executer(QStringLiteral("INSERT INTO statistiques (date, serveur_id, etat, auditeurs) VALUES (?, ?, ?, ?)"),
                 {date, serveur, etat, auditeurs});
    }

    // Built on first call, so tests that just read or write a day do without it. The upload timer
    // is stopped at once to keep uploads out of these tests.
    TGraphiquesAudience &graphiques()
    {
        if (!m_graphiques) {
            m_graphiques = std::make_unique<TGraphiquesAudience>(m_listes, m_reglages);
            m_graphiques->HorlogeProgrammationUploadGraphe.stop();
            QObject::connect(&*m_graphiques, &TGraphiquesAudience::JourGraphique,
                             [this](int, qint64 jour, const TCourbesJour &) { m_jours.append(jour); });
            QObject::connect(&*m_graphiques, &TGraphiquesAudience::FinGraphique, [this](int, bool arrete, bool erreur) {
                m_fins.append({arrete, erreur});
            });
        }
        return *m_graphiques;
    }

    // Waits until the mode is idle and an end has been recorded, or returns false after delaiMs.
    // m_fins is not emptied here, so the second condition tells something for the first job of a
    // test.
    bool attendreFin(int mode, int delaiMs = 20000)
    {
        QElapsedTimer chrono;
        chrono.start();
        // Both conditions are needed: the end signal is handled apart from the busy state, and the
        // tests read m_fins as soon as this returns.
        while (graphiques().GraphiqueOccupe(mode) || m_fins.isEmpty()) {
            if (chrono.elapsed() > delaiMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    // The lists and settings are declared before the object built from them, so they outlive it.
    TListesAudience m_listes;
    TReglagesAudience m_reglages;
    std::unique_ptr<TGraphiquesAudience> m_graphiques;
    QList<qint64> m_jours;
    // One pair per finished job: whether it was stopped, then whether it failed.
    QList<std::pair<bool, bool>> m_fins;
};

// The day is a half-open range: the row one second before midnight and the row at the next
// midnight, both with 99, must leave minutes 0 and 1439 at 0. Servers 4 and 5 add up to 10 + 20 =
// 30 at 10:00, which fills up to 10:02, and 10:03 drops to 11.
TEST_F(FichiersCourbes, LaJourneeLueNeRetientQueSesLignesEtLeServeurChoisi)
{
    releve(kJour - 1, 4, 3, 99);        // the day before
    releve(kJour + 600 * 60, 4, 3, 10); // 10:00
    releve(kJour + 600 * 60, 5, 3, 20);
    releve(kJour + 603 * 60, 4, 3, 11);
    releve(kJour + 86400, 4, 3, 99); // the next day
    const TCourbesJour tous = LireCourbesJour(kJour, 4, false, false);
    EXPECT_EQ(tous.Total.Valeurs[0], 0);
    EXPECT_EQ(tous.Total.Valeurs[600], 30);
    EXPECT_EQ(tous.Total.Valeurs[602], 30);
    EXPECT_EQ(tous.Total.Valeurs[603], 11);
    EXPECT_EQ(tous.Total.Valeurs[1439], 0);
    EXPECT_EQ(tous.Serveur.Valeurs[600], 10);
    const TCourbesJour seul = LireCourbesJour(kJour, 4, true, false);
    EXPECT_FALSE(seul.AvecTotal);
    EXPECT_EQ(seul.Serveur.Valeurs[602], 10);
}

// Python's csv module reads the file back field by field (";" and cp1252).
QList<QStringList> lireCsvPython(const QByteArray &octets, QString &erreur)
{
    // A missing interpreter is reported by a fixed text in erreur, which the caller compares to
    // skip instead of failing.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        erreur = QStringLiteral("no python3");
        return {};
    }
    QProcess p;
    p.start(python,
            {QStringLiteral("-c"),
             QStringLiteral("import csv, io, json, sys\n"
                            "t = sys.stdin.buffer.read().decode('cp1252')\n"
                            "print(json.dumps(list(csv.reader(io.StringIO(t, newline=''), delimiter=';'))))\n")});
    p.waitForStarted();
    p.write(octets);
    // The script reads its input to the end, so the channel must be closed or it would wait until
    // the timeout.
    p.closeWriteChannel();
    p.waitForFinished(30000);
    QList<QStringList> lignes;
    for (const QJsonValue &ligne : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        QStringList champs;
        for (const QJsonValue &champ : ligne.toArray())
            champs.append(champ.toString());
        lignes.append(champs);
    }
    if (p.exitCode() != 0)
        erreur = QString::fromUtf8(p.readAllStandardError());
    return lignes;
}

// The bytes are compared first and the file is then parsed by an independent reader, so a wrong
// idea of the format in the expected text would show up too. State 3 is written as 1 and state 2
// as 0 with an empty audience, and a server number without a name becomes N/C.
TEST_F(FichiersCourbes, LeCsvDUneJourneeSeRelitChampParChamp)
{
    releve(kJour + 36000, 4, 3, 12);    // 10:00:00, online
    releve(kJour + 36000, 9, 3, 7);     // a server deleted since
    releve(kJour + 36120 + 5, 4, 2, 0); // 10:02:05, no answer
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    ASSERT_TRUE(EcrireCsvJour(tampon, QStringLiteral("statistiques"), kJour, kJour + 86400));

    // Quotes inside a field are doubled, \xE9 is the é in Windows-1252, and lines are separated by
    // CRLF with none after the last.
    const QByteArray attendu = "\"Date\";\"Date (Unix)\";\"Serveur\";\"Etat\";\"Auditeurs\"\r\n"
                               "\"15/12/2026 - 10:00:00\";\""
        + QByteArray::number(kJour + 36000)
        + "\";\"Radio \"\"A\"\"; \xE9t\xE9\";\"1\";\"12\"\r\n"
          "\"15/12/2026 - 10:00:00\";\""
        + QByteArray::number(kJour + 36000)
        + "\";\"N/C\";\"1\";\"7\"\r\n"
          "\"15/12/2026 - 10:02:05\";\""
        + QByteArray::number(kJour + 36125) + "\";\"Radio \"\"A\"\"; \xE9t\xE9\";\"0\";\"\"";
    EXPECT_EQ(octets, attendu);
    EXPECT_FALSE(octets.endsWith("\r\n"));
    // The same file on every machine, whatever its locale's separators.
    const QLocale avant;
    for (const QLocale &locale :
         {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Finnish, QLocale::Finland),
          QLocale(QLocale::Turkish, QLocale::Turkey)}) {
        QLocale::setDefault(locale);
        QByteArray autre;
        QBuffer tamponAutre(&autre);
        tamponAutre.open(QIODevice::WriteOnly);
        ASSERT_TRUE(EcrireCsvJour(tamponAutre, QStringLiteral("statistiques"), kJour, kJour + 86400));
        EXPECT_EQ(autre, attendu) << locale.name().toStdString();
    }
    // The default locale belongs to the whole process, so it is put back for the tests that
    // follow.
    QLocale::setDefault(avant);

    QString erreur;
    const QList<QStringList> lignes = lireCsvPython(octets, erreur);
    if (erreur == QLatin1String("no python3"))
        GTEST_SKIP() << "python3 is not installed";
    ASSERT_TRUE(erreur.isEmpty()) << erreur.toStdString();
    // The header and the three polls. A semicolon or quote in the name taken as a separator would
    // change the fields checked below.
    ASSERT_EQ(lignes.size(), 4);
    EXPECT_EQ(lignes.at(0), QStringList({"Date", "Date (Unix)", "Serveur", "Etat", "Auditeurs"}));
    EXPECT_EQ(lignes.at(1),
              QStringList({"15/12/2026 - 10:00:00", QString::number(kJour + 36000), QStringLiteral("Radio \"A\"; été"),
                           "1", "12"}));
    EXPECT_EQ(lignes.at(2).at(2), QStringLiteral("N/C"));
    EXPECT_EQ(lignes.at(3).mid(3), QStringList({"0", ""}));
}

// With no rows the writer still succeeds, and the header has no line end after it, as CRLF is put
// between lines.
TEST_F(FichiersCourbes, UnJourSansReleveDonneLEnteteSeul)
{
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    ASSERT_TRUE(EcrireCsvJour(tampon, QStringLiteral("statistiques"), kJour, kJour + 86400));
    EXPECT_EQ(octets, QByteArray("\"Date\";\"Date (Unix)\";\"Serveur\";\"Etat\";\"Auditeurs\""));
}

// The first and third days have one row each and the second has none, yet it gets its own file
// with the header alone. The end of the range is the last second of the third day, so a fourth
// file would be an error.
TEST_F(FichiersCourbes, UneArchiveCsvDeTroisJoursEcritTroisFichiersNommesParLeModele)
{
    releve(kJour + 36000, 4, 3, 12);
    releve(kJour + 2 * 86400 + 60, 4, 3, 5);
    QTemporaryDir dossier;
    TInfosGraphiquesMini infos;
    infos.PremierJour = kJour;
    infos.Fin = kJour + 2 * 86400 + 86399;
    infos.Dossier = dossier.path();
    infos.NomFichier = QStringLiteral("Audience \\YYYY-MM-DD\\");
    infos.TypeFichier = QStringLiteral("CSV");
    ASSERT_NE(graphiques().LancerGraphique(kModeArchive, infos), nullptr);
    ASSERT_TRUE(attendreFin(kModeArchive));
    EXPECT_EQ(m_fins, (QList<std::pair<bool, bool>>{{false, false}}));
    EXPECT_EQ(m_jours.size(), 3) << "one progress step per day";
    EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files),
              QStringList({"Audience 2026-12-15.csv", "Audience 2026-12-16.csv", "Audience 2026-12-17.csv"}));
    const QByteArray vide = test::LireFichier(dossier.filePath(QStringLiteral("Audience 2026-12-16.csv")));
    EXPECT_EQ(vide, QByteArray("\"Date\";\"Date (Unix)\";\"Serveur\";\"Etat\";\"Auditeurs\""));
    EXPECT_TRUE(test::LireFichier(dossier.filePath(QStringLiteral("Audience 2026-12-17.csv"))).contains("\"5\""));
    // The private copy of the range is gone.
    EXPECT_FALSE(ValeurUnique(QStringLiteral("SELECT count(*) FROM temp.sqlite_master WHERE name LIKE "
                                             "'statistiques_temp_%'"))
                     .toInt());
}

// The failure has to come in the middle of a job, after one day was written. The job must then end
// with its error flag set, announce no further day, keep the first file and not create the folder
// again.
TEST_F(FichiersCourbes, UnDossierDisparuArreteLArchiveEnGardantLesFichiersEcrits)
{
    QTemporaryDir racine;
    const QString dossier = racine.filePath(QStringLiteral("archives"));
    ASSERT_TRUE(QDir().mkpath(dossier));
    TInfosGraphiquesMini infos;
    infos.PremierJour = kJour;
    infos.Fin = kJour + 4 * 86400;
    infos.Dossier = dossier;
    infos.NomFichier = QStringLiteral("A \\YYYY-MM-DD\\");
    infos.TypeFichier = QStringLiteral("CSV");
    // The folder moves away once the first day's file is there.
    const QString ailleurs = racine.filePath(QStringLiteral("ailleurs"));
    // A lambda connected without a context object runs directly during the emission, so the folder
    // is moved before the job goes on to its second day.
    QObject::connect(&graphiques(), &TGraphiquesAudience::JourGraphique, [&](int, qint64 jour, const TCourbesJour &) {
        if (jour == kJour)
            QDir().rename(dossier, ailleurs);
    });
    ASSERT_NE(graphiques().LancerGraphique(kModeArchive, infos), nullptr);
    ASSERT_TRUE(attendreFin(kModeArchive));
    EXPECT_EQ(m_fins, (QList<std::pair<bool, bool>>{{false, true}})) << "ends with the saving error";
    EXPECT_EQ(m_jours, QList<qint64>{kJour});
    EXPECT_EQ(QDir(ailleurs).entryList(QDir::Files), QStringList{QStringLiteral("A 2026-12-15.csv")});
    EXPECT_FALSE(QFileInfo::exists(dossier));
}

// The range covers 301 days, so the job cannot finish by itself before the stop asked for at its
// first day. A stop is not an error: the pair is stopped, no error. Up to two files are accepted,
// as the job may complete another day before it notices.
TEST_F(FichiersCourbes, UneArchiveArreteeSeTermineSansErreurEtMarqueeArretee)
{
    QTemporaryDir dossier;
    TInfosGraphiquesMini infos;
    infos.PremierJour = kJour;
    infos.Fin = kJour + 300 * 86400;
    infos.Dossier = dossier.path();
    infos.NomFichier = QStringLiteral("A \\YYYY-MM-DD\\");
    infos.TypeFichier = QStringLiteral("CSV");
    QObject::connect(&graphiques(), &TGraphiquesAudience::JourGraphique,
                     [&](int mode, qint64, const TCourbesJour &) { graphiques().ThreadsGraphique[mode]->Terminer(); });
    ASSERT_NE(graphiques().LancerGraphique(kModeArchive, infos), nullptr);
    ASSERT_TRUE(attendreFin(kModeArchive));
    EXPECT_EQ(m_fins, (QList<std::pair<bool, bool>>{{true, false}}));
    EXPECT_LT(QDir(dossier.path()).entryList(QDir::Files).size(), 3);
}

// The page's keys go with the audience keys: sizes on their step and range,
// days defaulting to today, the pattern cut at 50 characters.
TEST_F(FichiersCourbes, LesClesDesCourbesSeLisentDansLeursBornes)
{
    struct Cas
    {
        const char *cle;
        const char *stocke;
    };
    // Sizes end at 1024 and go down to a multiple of 10, so 1500 gives 1024 and 333 gives 330. The
    // type is held at 5 at most and the upload interval at 1 at least.
    for (const Cas &c : {Cas{"Graphique X", "1500"}, Cas{"Graphique Y", "333"}, Cas{"Graphique type", "9"},
                         Cas{"Graphique URL intervalle", "0"}, Cas{"Graphique 2", "1797292800"},
                         Cas{"Graphique nom", "Un modèle de nom de fichier bien plus long que cinquante caractères"}})
        EcrireConfiguration(QString::fromUtf8(c.cle), QString::fromUtf8(c.stocke));
    TReglagesAudience reglages;
    // The keys are bound to the settings object passed in, so reading them fills its fields.
    for (TCleConfiguration &cle : ClesConfigurationAudience(reglages))
        cle.lire();
    const TReglagesGraphiques &g = reglages.Graphiques;
    EXPECT_EQ(g.TailleX, 1024);
    EXPECT_EQ(g.TailleY, 330);
    EXPECT_EQ(g.Type, 5);
    EXPECT_EQ(g.URLIntervalle, 1);
    EXPECT_EQ(g.Date2, 1797292800);
    // Compared by day, since a default date may carry a time of day.
    EXPECT_EQ(DebutJour(g.Date1), DebutJour(MaintenantUnixLocale())) << "nothing stored: today";
    EXPECT_EQ(g.Nom.size(), 50);
    EXPECT_TRUE(g.Actuel);
    EXPECT_TRUE(g.Lisse);
    EXPECT_FALSE(g.DeuxGraphiques);

    reglages.Graphiques.Fond = QStringLiteral("/images/fond été.png");
    reglages.Graphiques.Date1 = 1797379200;
    // Some keys may have no writer, hence the test before the call. The keys are bound to the same
    // object, so they store the values just changed.
    for (TCleConfiguration &cle : ClesConfigurationAudience(reglages))
        if (cle.ecrire)
            cle.ecrire();
    EXPECT_EQ(LireConfiguration(QStringLiteral("Graphique Fond")), QStringLiteral("/images/fond été.png"));
    EXPECT_EQ(LireConfiguration(QStringLiteral("Graphique 1")), QStringLiteral("1797379200"));
}

} // namespace
