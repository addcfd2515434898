// Title sources: decoding of title files and pages, the extraction per source
// type, the choice of the slots each cycle, and the reading workers (local
// files for real; HTTP against the scripted peer).
#include "titling/sources.h"

#include "foundation/http.h"
#include "support/environment.h"
#include "support/fake_http_peer.h"
#include "support/watchdog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ondi {
namespace {

using test::Attendre;

// Takes the length explicitly because these texts contain zero bytes: building a QByteArray from
// the pointer alone would stop at the first one.
QByteArray Octets(const char *texte, qsizetype longueur)
{
    return QByteArray(texte, longueur);
}

// Pumps the event loop, which serves the workers' synchronous calls, until
// the condition holds.
bool AttendreEnServant(const std::function<bool()> &condition, int delaiMs = 15000)
{
    return Attendre(
        [&] {
            // Events are served before the condition is tested, so a title handed over during this
            // pass is seen in the same pass.
            QCoreApplication::processEvents();
            return condition();
        },
        delaiMs);
}

// A temporary folder of title files, deleted with the object. A reader still using one of its
// paths should therefore be declared after it, so as to go first.
class DossierTitres
{
public:
    // Creates the file or replaces its whole content, and returns its full path. The QFile closes
    // on return, which flushes the bytes before any reader opens the path.
    QString Ecrire(const QString &nom, const QByteArray &octets)
    {
        const QString chemin = m_dossier.filePath(nom);
        QFile fichier(chemin);
        // EXPECT and not ASSERT, because ASSERT can be used only in functions that return void.
        EXPECT_TRUE(fichier.open(QIODevice::WriteOnly | QIODevice::Truncate));
        fichier.write(octets);
        return chemin;
    }
    // Gives the path without creating anything, so it also serves for files meant to be absent.
    // With an empty name it designates the folder itself.
    QString Chemin(const QString &nom) const { return m_dossier.filePath(nom); }

private:
    QTemporaryDir m_dossier;
};

// A named pipe no one writes to: opening it to read blocks until a writer
// comes. Going away, it opens and closes a writer, which releases a reader
// still blocked there, so that a test of a blocking read fails rather than
// hangs.
class TubeNomme
{
public:
    explicit TubeNomme(const QString &chemin)
        : m_chemin(chemin)
    {
        EXPECT_EQ(::mkfifo(QFile::encodeName(chemin).constData(), 0600), 0);
    }
    ~TubeNomme() { Liberer(); }
    // Not copyable: a copy would run the release a second time on the same path when destroyed.
    TubeNomme(const TubeNomme &) = delete;
    TubeNomme &operator=(const TubeNomme &) = delete;

    void Liberer() const
    {
        // With O_NONBLOCK, opening a pipe for writing fails at once if no reader has it open,
        // instead of waiting for one. A negative result therefore just means that nobody has to be
        // released.
        const int fd = ::open(QFile::encodeName(m_chemin).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        // When a reader was waiting, the successful open lets it go on, and the close then gives
        // it an end of file.
        if (fd >= 0)
            ::close(fd);
    }

private:
    QString m_chemin;
};

// Writes a one-line file of that size (a sparse tail after the given bytes).
QString EcrireEnorme(DossierTitres &dossier, const QString &nom, const QByteArray &debut, qint64 taille)
{
    const QString chemin = dossier.Ecrire(nom, debut);
    QFile fichier(chemin);
    // Growing the file by resize adds zero bytes without writing them, so a file of 100 MB costs
    // almost no time or disk space.
    EXPECT_TRUE(fichier.resize(taille));
    return chemin;
}

// --- Local files -------------------------------------------------------------

struct CasFichier
{
    // Shown by SCOPED_TRACE, so that a failure names its case.
    const char *nom;
    QByteArray octets;
    // The first line after decoding, cutting and trimming, with its HTML entities still in place.
    QString attendu;
};

TEST(SourceLirePremiereLigneFichier, DecodesAndCutsTheFirstLine)
{
    // Bytes that are not valid UTF-8 are read as Windows-1252, so \xE9 gives "é". UTF-16 is
    // recognised with or without a mark, and an odd last byte is dropped. Leading blank lines are
    // skipped; after that a tab or a code such as 1 ends the title, while code 31 does not.
    const CasFichier cas[] = {
        {"utf8", QByteArray("Artiste \xE2\x80\x93 Titre\n"), QString::fromUtf8("Artiste – Titre")},
        {"utf8 with mark",
         QByteArray("\xEF\xBB\xBF"
                    "Caf\xC3\xA9"),
         QString::fromUtf8("Café")},
        {"latin-1, not utf-8", QByteArray("Caf\xE9 cr\xE8me"), QString::fromUtf8("Café crème")},
        {"windows-1252 quotes",
         QByteArray("\x93"
                    "Titre"
                    "\x94 \x80"),
         QString::fromUtf8("“Titre” €")},
        {"utf-16le with mark",
         Octets("\xFF\xFE"
                "A\0B\0",
                6),
         QStringLiteral("AB")},
        {"utf-16le without mark", Octets("A\0B\0", 4), QStringLiteral("AB")},
        {"utf-16le odd last byte",
         Octets("\xFF\xFE"
                "A\0B",
                5),
         QStringLiteral("AB")},
        {"utf-16le above U+00FF",
         Octets("\xFF\xFE"
                "L\0\x19\x20"
                "a\0m\0o\0u\0r\0\x53\x01\r\0\n\0x\0",
                22),
         QString::fromUtf8("L’amourœ")},
        {"utf-16le no mark above U+00FF",
         Octets("L\0\x19\x20"
                "a\0",
                6),
         QString::fromUtf8("L’a")},
        {"utf-16be with mark", Octets("\xFE\xFF\0L\x20\x19\0a", 8), QString::fromUtf8("L’a")},
        {"crlf first line", QByteArray("Premier titre\r\nSecond titre\r\n"), QStringLiteral("Premier titre")},
        {"blank lines and blanks first", QByteArray(" \r\n\t  Titre  \r\nx"), QStringLiteral("Titre")},
        {"control character inside",
         QByteArray("Ab\x01"
                    "cd"),
         QStringLiteral("Ab")},
        {"tab cuts", QByteArray("Artiste\tTitre"), QStringLiteral("Artiste")},
        {"code 31 does not cut",
         QByteArray("A\x1F"
                    "B"),
         QString::fromLatin1("A\x1F"
                             "B")},
        {"empty file", QByteArray(), QString()},
        {"one byte", QByteArray("A"), QStringLiteral("A")},
        {"entities kept (decoded by the extraction)", QByteArray("A &amp; B"), QStringLiteral("A &amp; B")},
    };
    // Every case rewrites the same file name, which works because Ecrire truncates the file first.
    DossierTitres dossier;
    for (const CasFichier &c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(LirePremiereLigneFichier(dossier.Ecrire(QStringLiteral("titre.txt"), c.octets)), c.attendu);
    }
}

TEST(SourceLirePremiereLigneFichier, MissingEmptyUnreadableAndHugeFiles)
{
    DossierTitres dossier;
    // An empty path and a missing file both read as an empty title and not as a failure: the
    // optional has a value, so the worker clears the title it had.
    EXPECT_EQ(LirePremiereLigneFichier(QString()), QString());
    EXPECT_EQ(LirePremiereLigneFichier(dossier.Chemin(QStringLiteral("absent.txt"))), QString());
    ASSERT_TRUE(LirePremiereLigneFichierSiLisible(dossier.Chemin(QStringLiteral("absent.txt"))).has_value());

    // Present but not readable as a file: the worker must keep the old title.
    QDir(dossier.Chemin({})).mkdir(QStringLiteral("dossier"));
    // A directory gives no value at all, which is how the worker can tell "no title" from "could
    // not read". The plain function reduces both to an empty string.
    EXPECT_FALSE(LirePremiereLigneFichierSiLisible(dossier.Chemin(QStringLiteral("dossier"))).has_value());
    EXPECT_EQ(LirePremiereLigneFichier(dossier.Chemin(QStringLiteral("dossier"))), QString());

    // A runaway writer: only the first bytes are read, the first line still comes.
    QByteArray grand("Titre\n");
    // Adds 3 MiB behind a short first line, more than the reader will take in.
    grand.append(QByteArray(3 << 20, 'x'));
    EXPECT_EQ(LirePremiereLigneFichier(dossier.Ecrire(QStringLiteral("grand.txt"), grand)), QStringLiteral("Titre"));

    // One huge UTF-8 line cut by the cap in the middle of a character must
    // still read as UTF-8, not as Windows-1252.
    QByteArray ligne("a");
    for (int i = 0; i < 600000; ++i)
        ligne.append("\xC3\xA9");
    const QString lu = LirePremiereLigneFichier(dossier.Ecrire(QStringLiteral("ligne.txt"), ligne));
    // With a cap of 10 bytes, for example, there would be "a", then (10 - 1) / 2 = 4 whole "é",
    // and the tenth byte, half a character, would be dropped: 5 characters in all.
    EXPECT_EQ(lu.size(), (kTailleFichierMaximale - 1) / 2 + 1);
    // Had the half character made the text invalid UTF-8, each "é" would have come out as two
    // Windows-1252 characters.
    EXPECT_TRUE(lu.startsWith(QString::fromUtf8("aéé")));
    EXPECT_TRUE(lu.endsWith(QString::fromUtf8("éé")));
}

// A named pipe (or a path that leads to one) holds open() until a writer
// comes, and a directory never reads as a file: none is opened to read, and
// the read returns at once, as for a file that cannot be read.
TEST(SourceLirePremiereLigneFichier, PathsThatWouldStallAreNotRead)
{
    // Bounds the whole test in time, in case a blocked read cannot be released.
    test::ChienDeGarde garde(std::chrono::seconds(60));
    DossierTitres dossier;
    // Declared after the folder, so that it releases any reader before the folder and the pipe in
    // it are deleted.
    const TubeNomme tube(dossier.Chemin(QStringLiteral("tube")));
    // Links to the pipe and to the directory: the check must look at what the path leads to, not
    // at the link itself.
    ASSERT_TRUE(QFile::link(dossier.Chemin(QStringLiteral("tube")), dossier.Chemin(QStringLiteral("lien-tube"))));
    ASSERT_TRUE(QDir(dossier.Chemin({})).mkdir(QStringLiteral("dossier")));
    ASSERT_TRUE(QFile::link(dossier.Chemin(QStringLiteral("dossier")), dossier.Chemin(QStringLiteral("lien-dossier"))));

    for (const char *nom : {"tube", "lien-tube", "dossier", "lien-dossier"}) {
        SCOPED_TRACE(nom);
        const QString chemin = dossier.Chemin(QString::fromLatin1(nom));
        // The reads run in another thread so that this one can give up waiting. The path is
        // captured by value, which keeps it valid for that thread.
        auto lecture = std::async(std::launch::async, [chemin] {
            return std::make_pair(LirePremiereLigneFichierSiLisible(chemin), LirePremiereLigneFichier(chemin));
        });
        if (lecture.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << "the read blocks";
            // Repeated because the thread makes two reads and each can block in turn. It must
            // finish before the loop goes on: the destructor of a future from std::async waits for
            // its thread.
            while (lecture.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
                tube.Liberer();
            continue;
        }
        const auto [siLisible, ligne] = lecture.get();
        EXPECT_FALSE(siLisible.has_value());
        EXPECT_EQ(ligne, QString());
        // Called directly on the test's own thread, which is reasonable only now that the reads
        // above are known not to block on this path.
        EXPECT_FALSE(LireDebutFichier(chemin).has_value());
    }
}

// However big the file, no more than kTailleFichierMaximale bytes of it are
// read; a file of exactly that size is whole.
TEST(SourceLireDebutFichier, ReadsNoMoreThanTheBound)
{
    DossierTitres dossier;
    const struct
    {
        const char *nom;
        // Full size of the file, of which at most the first 2 MiB are really written; the
        // remainder is the sparse tail.
        qint64 taille;
        // True only when bytes were left unread, so a file of exactly the bound is not marked as
        // truncated.
        bool tronque;
    } cas[] = {
        {"100 MB", 100'000'000, true},
        {"one byte over", kTailleFichierMaximale + 1, true},
        {"exactly the bound", kTailleFichierMaximale, false},
        {"small", 5, false},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        const QByteArray debut(qMin<qint64>(c.taille, 2 << 20), 'x');
        const QString chemin = EcrireEnorme(dossier, QStringLiteral("titre.txt"), debut, c.taille);
        const std::optional<TDebutFichier> lu = LireDebutFichier(chemin);
        ASSERT_TRUE(lu.has_value());
        EXPECT_EQ(lu->octets.size(), qMin(c.taille, kTailleFichierMaximale));
        EXPECT_EQ(lu->tronque, c.tronque);
        // Compares the content too: the bytes returned must be the start of the file, not just the
        // right number of bytes.
        EXPECT_EQ(lu->octets, debut.left(kTailleFichierMaximale));
    }
    // The optional is dereferenced at once because an empty path and a missing file both give a
    // value with no bytes, unlike a path that cannot be read.
    EXPECT_EQ(LireDebutFichier(QString())->octets, QByteArray());
    EXPECT_EQ(LireDebutFichier(dossier.Chemin(QStringLiteral("absent.txt")))->octets, QByteArray());
}

TEST(SourceLimiterTitre, CutsWithoutSplittingAPair)
{
    const QString note = QString::fromUtf8("\xF0\x9F\x8E\xB5"); // one character, two UTF-16 units
    // One unit short of the limit, so what is appended decides what falls on the last allowed
    // unit.
    const QString a254(kLongueurTitreMaximale - 1, QLatin1Char('a'));
    // A pair starting on the last allowed unit would be split, so it is left out entirely and 254
    // units remain. Starting one unit earlier, 253 + 2 = 255 units, it fits. A blank left at the
    // end by the cut is trimmed away as well.
    const struct
    {
        const char *nom;
        QString titre;
        QString attendu;
    } cas[] = {
        {"short", QStringLiteral("Titre"), QStringLiteral("Titre")},
        {"exactly the limit", a254 + QLatin1Char('b'), a254 + QLatin1Char('b')},
        {"one over", a254 + QStringLiteral("bc"), a254 + QLatin1Char('b')},
        {"a pair across the cut", a254 + note + QLatin1Char('c'), a254},
        {"a pair just before the cut", a254.left(253) + note + QLatin1Char('c'), a254.left(253) + note},
        {"a blank at the cut", a254 + QStringLiteral(" c"), a254},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(LimiterTitre(c.titre), c.attendu);
    }
}

// --- Text routines -------------------------------------------------------------------

TEST(SourceDecoderTexteSource, ByteOrderMarksUtf8AndAnsi)
{
    // A byte order mark decides first; without one the text must be valid UTF-8 as a whole, or
    // else it is read as Windows-1252. So "\x80\x9C", which cannot start a UTF-8 character, gives
    // "€œ", and a lone "\xC3" gives "Ã". The bytes 3D D8 35 DE are the two units D83D and DE35 of
    // one character.
    const struct
    {
        QByteArray octets;
        QString attendu;
    } cas[] = {
        {QByteArray("\xEF\xBB\xBF"
                    "\xC3\xA9t\xC3\xA9"),
         QString::fromUtf8("été")},
        {Octets("\xFF\xFE"
                "\x19\x20",
                4),
         QString::fromUtf8("’")},
        {Octets("\xFE\xFF"
                "\x20\x19",
                4),
         QString::fromUtf8("’")},
        {Octets("\xFF\xFE"
                "\x3D\xD8\x35\xDE",
                6),
         QString::fromUtf8("\xF0\x9F\x98\xB5")}, // surrogate pair
        {QByteArray("\xC3\xA9t\xC3\xA9"), QString::fromUtf8("été")},
        {QByteArray("\xE9t\xE9"), QString::fromUtf8("été")},
        {QByteArray("\x80\x9C"), QString::fromUtf8("€œ")},
        {QByteArray("\xC3"), QString::fromUtf8("Ã")}, // a cut sequence is not UTF-8
        {QByteArray(), QString()},
    };
    // Failures show the input in hexadecimal, since several of these inputs are not printable
    // text.
    for (const auto &c : cas)
        EXPECT_EQ(DecoderTexteSource(c.octets), c.attendu) << c.octets.toHex().constData();
}

TEST(SourceSupprimerBalisesHTML, DropsClosedTagsAndCollapsesBlanks)
{
    // A tag runs from a "<" to the next ">" with no other "<" between them. In "a <b <i>c</i>" the
    // first "<" is therefore plain text and only "<i>" and "</i>" go. Runs of blanks shrink to one
    // blank but the ends are not trimmed: "  deux  " gives " deux ".
    const struct
    {
        const char *texte;
        const char *attendu;
    } cas[] = {
        {"<b>Artiste</b> - <i>Titre</i>", "Artiste - Titre"},
        {"a < b", "a < b"},          // no ">" at all
        {"a <b <i>c</i>", "a <b c"}, // a "<" before the ">" keeps the first "<"
        {"x<y", "x<y"},
        {"<a>>", ">"},
        {"a<br>    b     c", "a b c"},
        {"  deux  ", " deux "},
        {"a\t\tb", "a\t\tb"}, // only blanks are collapsed
        {"<<<<", "<<<<"},
        {"", ""},
    };
    for (const auto &c : cas)
        EXPECT_EQ(SupprimerBalisesHTML(QString::fromUtf8(c.texte)), QString::fromUtf8(c.attendu)) << c.texte;
}

TEST(SourceTextesEntreBalises, TrimmedNonEmptyTextsInOrder)
{
    // Unlike the removal of tags above, a "<" met inside an open tag does not start a new one: the
    // tag goes on to its ">". Texts that are empty or only white space are left out.
    const struct
    {
        const char *page;
        QStringList attendu;
    } cas[] = {
        {"<html><td> A </td><td></td>\n<td>B</td>fin", {"A", "B", "fin"}},
        {"debut<b>x</b>", {"debut", "x"}},
        {"<a>x<b", {"x"}},              // an unclosed tag ends the page
        {"<a href=\"<\">x</a>", {"x"}}, // a "<" inside a tag does not cut
        {"aucune balise", {"aucune balise"}},
        {"<p>\r\n\t </p>", {}},
        {"", {}},
    };
    for (const auto &c : cas) {
        // Starts with an old entry to check that the list is replaced and not appended to.
        QStringList liste{QStringLiteral("ancien")};
        TextesEntreBalises(QString::fromUtf8(c.page), liste);
        EXPECT_EQ(liste, c.attendu) << c.page;
    }
}

// --- Extraction per type ---------------------------------------------------------------

TEST(SourceExtraction, LocalAndRemoteFiles)
{
    // The local extraction decodes named and numeric entities and trims; the file reader before it
    // leaves entities alone.
    EXPECT_EQ(ExtraireTitreFichierLocal(QStringLiteral("A &amp; B &eacute;t&#233; ")), QString::fromUtf8("A & B été"));
    EXPECT_EQ(ExtraireTitreFichierLocal(QString()), QString());

    // The first line is cut before it is trimmed, so a page that starts with a line break has no
    // title. The local file reader differs here: it skips leading blank lines.
    const struct
    {
        QByteArray page;
        QString attendu;
    } cas[] = {
        {QByteArray("Titre distant\r\nautre ligne"), QStringLiteral("Titre distant")},
        {QByteArray("  Titre  \n"), QStringLiteral("Titre")},
        {QByteArray("\xEF\xBB\xBF"
                    "Caf\xC3\xA9"),
         QString::fromUtf8("Café")},
        {QByteArray("Caf\xE9"), QString::fromUtf8("Café")},
        {QByteArray("\r\nTitre"), QString()}, // cut before trimming
        {QByteArray(), QString()},
    };
    for (const auto &c : cas)
        EXPECT_EQ(ExtraireTitreFichierDistant(c.page), c.attendu) << c.page.constData();
}

TEST(SourceExtraction, Shoutcast)
{
    const QString tag = QString::fromLatin1(kTagParDefaut);
    // The title runs from the tag to the next tab, with the HTML removed from what lies between.
    // Without a tab after the tag there is no title, and the tag must match in case. When the tag
    // occurs twice, the first one counts.
    const struct
    {
        const char *nom;
        QByteArray page;
        QString attendu;
    } cas[] = {
        {"title up to the tab",
         "<tr><td>Current Song: </td><td><b>Artiste - Titre</b></td>\t</tr>\n<tr><td>x</td></tr>",
         QStringLiteral("Artiste - Titre")},
        {"no tab after the tag", "<td>Current Song: </td><td><b>Artiste - Titre</b></td></tr>", QString()},
        {"no tag", "<td>Stream Title: </td><td>Radio</td>\t", QString()},
        {"tag case counts", "<td>current song: </td><td>Titre</td>\t", QString()},
        {"first occurrence", "Current Song: Un\tCurrent Song: Deux\t", QStringLiteral("Un")},
        {"entities", "Current Song: <b>A &amp; B</b>\t", QStringLiteral("A & B")},
        {"ansi bytes", "Current Song: Caf\xE9\t", QString::fromUtf8("Café")},
        {"empty page", QByteArray(), QString()},
    };
    for (const auto &c : cas)
        EXPECT_EQ(ExtraireTitreShoutcast(c.page, tag), c.attendu) << c.nom;
}

// Builds a status page for one mount: a heading with the mount, a table with the title cell, then
// a footer with a link. The footer matters, since its text is the next one on the page when the
// title cell is empty. Joining two results imitates a page with two mounts.
QByteArray PageIcecast(const QByteArray &montage, const QByteArray &cellule,
                       const QByteArray &etiquette = "Current Song:")
{
    return "<html><body><div class=\"roundbox\">\n<h3>Mount Point " + montage
        + "</h3>\n<table class=\"yellowkeys\"><tbody>\n"
          "<tr><td>Stream Name:</td><td class=\"streamstats\">Radio</td></tr>\n"
          "<tr><td>"
        + etiquette + "</td>\n<td class=\"streamstats\">" + cellule
        + "</td></tr>\n</tbody></table></div>\n"
          "<div id=\"footer\">Support icecast development at <a href=\"https://x\">x</a></div>"
          "</body></html>";
}

TEST(SourceExtraction, Icecast)
{
    const QString tag = QString::fromLatin1(kTagParDefaut);
    // The search goes forward from the mount to the tag and then to the title, so a tag that
    // stands before the mount is ignored. Mount and tag are both matched without regard to case,
    // unlike the Shoutcast tag.
    const struct
    {
        const char *nom;
        QByteArray page;
        const char *montage;
        // Null means the default tag, which the loop below puts in its place.
        const char *tag;
        QString attendu;
    } cas[] = {
        {"mount then tag then title", PageIcecast("/live", "Artiste - Titre"), "/live", nullptr,
         QStringLiteral("Artiste - Titre")},
        {"mount ignoring case", PageIcecast("/Live", "Titre"), "/LIVE", nullptr, QStringLiteral("Titre")},
        {"tag ignoring case", PageIcecast("/live", "Titre", "CURRENT SONG:"), "/live", nullptr,
         QStringLiteral("Titre")},
        {"other tag", PageIcecast("/live", "Titre", "Currently playing:"), "/live",
         "Currently playing:", QStringLiteral("Titre")},
        {"utf-8 title", PageIcecast("/live", "Caf\xC3\xA9 cr\xC3\xA8me"), "/live", nullptr,
         QString::fromUtf8("Café crème")},
        {"entities after utf-8", PageIcecast("/live", "&eacute;t\xC3\xA9 &amp; &#233;"), "/live", nullptr,
         QString::fromUtf8("été & é")},
        {"latin-1 title", PageIcecast("/live", "Caf\xE9"), "/live", nullptr, QString::fromUtf8("Café")},
        {"the matching mount, not the first", PageIcecast("/autre", "Faux") + PageIcecast("/live", "Vrai"), "/live",
         nullptr, QStringLiteral("Vrai")},
        {"mount absent", PageIcecast("/autre", "Titre"), "/live", nullptr, QString()},
        {"tag absent", PageIcecast("/live", "Titre", "Genre:"), "/live", nullptr, QString()},
        {"tag only before the mount", "<td>Current Song:</td><td>Avant</td>" + PageIcecast("/live", "Titre", "Genre:"),
         "/live", nullptr, QString()},
        // A mount with no title has an empty cell: neither the footer nor the
        // next mount's heading is its title.
        {"empty cell, footer follows", PageIcecast("/live", ""), "/live", nullptr, QString()},
        {"empty cell, another mount follows", PageIcecast("/live", "") + PageIcecast("/autre", "Autre"), "/live",
         nullptr, QString()},
        {"title in nested markup", PageIcecast("/live", "<b>Gras</b>"), "/live", nullptr, QStringLiteral("Gras")},
        {"title after a line break", "<p>Mount /live</p><p>Current Song:<br/>Apres</p>", "/live", nullptr,
         QStringLiteral("Apres")},
        {"nothing after the tag", "<p>/live</p><p>Current Song:</p>", "/live", nullptr, QString()},
        {"empty page", QByteArray(), "/live", nullptr, QString()},
    };
    for (const auto &c : cas)
        EXPECT_EQ(ExtraireTitreIcecast(c.page, QString::fromUtf8(c.montage), c.tag ? QString::fromUtf8(c.tag) : tag),
                  c.attendu)
            << c.nom;
}

TEST(SourceExtraction, Steamcast)
{
    // The second source spells its mount differently in the attribute and in the element. The last
    // two share one mount, the first of them with no title, so the search must go on past an empty
    // title.
    const QByteArray page =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<steamcast><sources>"
        "<source mount=\"/a\"><mount>/a</mount><meta_song>Un</meta_song></source>"
        "<source mount=\"/live\"><mount>/Live</mount><meta_song>Deux &amp; Caf\xC3\xA9</meta_song></source>"
        "<source><mount>/vide</mount><meta_song></meta_song></source>"
        "<source><mount>/vide</mount><meta_song>Second</meta_song></source>"
        "</sources></steamcast>";
    // The document must be XML with the steamcast root: the same content under icestats gives
    // nothing, and neither does plain text. The XML declaration is optional, and the title is
    // trimmed.
    const struct
    {
        const char *nom;
        QByteArray page;
        const char *montage;
        QString attendu;
    } cas[] = {
        {"first mount", page, "/a", QStringLiteral("Un")},
        {"mount ignoring case, entities, utf-8", page, "/LIVE", QString::fromUtf8("Deux & Café")},
        {"no title yet: the next source of that mount", page, "/vide", QStringLiteral("Second")},
        {"mount absent", page, "/b", QString()},
        {"without declaration",
         "<steamcast><sources><source><mount>/a</mount><meta_song> X </meta_song></source>"
         "</sources></steamcast>",
         "/a", QStringLiteral("X")},
        {"other root",
         "<icestats><sources><source><mount>/a</mount><meta_song>X</meta_song></source></sources></icestats>", "/a",
         QString()},
        {"not xml", "Current Song: X", "/a", QString()},
        {"empty", QByteArray(), "/a", QString()},
    };
    for (const auto &c : cas)
        EXPECT_EQ(ExtraireTitreSteamcast(c.page, QString::fromUtf8(c.montage)), c.attendu) << c.nom;
    // Checks that the general entry point sends this type to the Steamcast extraction, which needs
    // the mount but no tag.
    EXPECT_EQ(ExtraireTitrePage(kSourceSteamcast, page, QStringLiteral("/a"), QString()), QStringLiteral("Un"));
}

// --- Requests -------------------------------------------------------------------------

TEST(SourceRequete, AddressAndRange)
{
    // Icecast gets status.xsl and Steamcast status.xml, added with exactly one slash. An address
    // that already names the page, in whatever case, is kept with its query. Other types are used
    // as given, and a blank address stays empty instead of becoming a bare page name.
    const struct
    {
        int type;
        const char *lien;
        const char *attendu;
    } adresses[] = {
        {kSourceIcecast, "http://h:8000", "http://h:8000/status.xsl"},
        {kSourceIcecast, " http://h:8000/ ", "http://h:8000/status.xsl"},
        {kSourceIcecast, "http://h:8000/STATUS.XSL?mount=/a", "http://h:8000/STATUS.XSL?mount=/a"},
        {kSourceSteamcast, "http://h:8000/admin", "http://h:8000/admin/status.xml"},
        {kSourceSteamcast, "http://h:8000/status.xml", "http://h:8000/status.xml"},
        {kSourceIcecast, "  ", ""},
        {kSourceShoutcast, "http://h:8000", "http://h:8000"},
        {kSourceFichierDistant, "http://h/titre.txt", "http://h/titre.txt"},
    };
    for (const auto &a : adresses)
        EXPECT_EQ(AdresseLecture(a.type, QString::fromUtf8(a.lien)), QString::fromUtf8(a.attendu)) << a.lien;

    // The range ends 30720 bytes after its start: 40000 + 30720 = 70720.
    EXPECT_EQ(PlageLecture(40000), QByteArray("bytes=40000-70720"));
    EXPECT_EQ(PlageLecture(2), QByteArray("bytes=2-30722"));
    // An offset of 1 or less asks for no range, so the whole page is requested; 2 is the smallest
    // offset that gives one.
    EXPECT_TRUE(PlageLecture(1).isEmpty());
    EXPECT_TRUE(PlageLecture(0).isEmpty());
    EXPECT_TRUE(PlageLecture(-12).isEmpty());
}

TEST(SourceOffsetPropose, FromTheMountPosition)
{
    const auto page = [](qsizetype position, const QByteArray &montage) {
        // Puts position - 1 filler bytes first, so the mount starts at that position counted from
        // 1.
        QByteArray p(position - 1, 'x');
        p.append(montage);
        p.append(QByteArray(100, 'y'));
        return p;
    };
    // The mount is too near the start to step back from it, so the smallest offset that still asks
    // for a range is proposed.
    EXPECT_EQ(OffsetPropose(page(9999, "/live"), QStringLiteral("/live")), QStringLiteral("2"));
    // The expected values fit the position rounded down to a hundred, less 10240: 52345 gives
    // 52300 - 10240 = 42060, and 10340 gives 10300 - 10240 = 60. The read thus starts some way
    // before the mount.
    EXPECT_EQ(OffsetPropose(page(52345, "/live"), QStringLiteral("/live")), QStringLiteral("42060"));
    EXPECT_EQ(OffsetPropose(page(52345, "/LIVE"), QStringLiteral("/Live")), QStringLiteral("42060"));
    EXPECT_EQ(OffsetPropose(page(10340, "/live"), QStringLiteral("/live")), QStringLiteral("60"));
    // A mount that is not on the page gives "1", which means reading the whole page.
    EXPECT_EQ(OffsetPropose(page(500, "/autre"), QStringLiteral("/live")), QStringLiteral("1"));
    EXPECT_EQ(OffsetPropose(QByteArray(), QStringLiteral("/live")), QStringLiteral("1"));
}

// --- The choice of the slots and the workers ---------------------------------------------

TTitreSource Source(qint64 id, bool defaut, int type, const QString &lien, int duree = 10)
{
    // Fills in every setting that the tests do not vary, with the same mount, offset and tag that
    // an empty slot gets.
    TTitreSource s;
    s.Id = id;
    s.Nom = QStringLiteral("Source %1").arg(id);
    s.Defaut = defaut;
    s.TypeSource = type;
    s.Lien = lien;
    s.Montage = QStringLiteral("/");
    s.Offset = 1;
    s.Tag = QString::fromLatin1(kTagParDefaut);
    s.Duree = duree;
    return s;
}

// Nothing listens there: a network read fails at once, with no title.
const QString kLienRefuse = QStringLiteral("http://127.0.0.1:1/titre.txt");

bool Repos(const TLectureSources &lecture)
{
    // A slot whose worker was never started counts as idle, so this also works when only one slot
    // is read.
    return !lecture.ThreadsLectureSource[0].Occupe() && !lecture.ThreadsLectureSource[1].Occupe();
}

// An arbitrary fixed second used as the start of the simulated time; only differences from it
// matter in these tests.
constexpr qint64 kT = 1'800'000'000;

TEST(SourceChoix, NoSourceReadsAnEmptyLocalPath)
{
    TLectureSources lecture;
    QStringList surveilles;
    QObject contexte; // the listener goes with this test's locals
    QObject::connect(&lecture, &TLectureSources::SurveillerFichier, &contexte,
                     [&](const QString &chemin) { surveilles.append(chemin); });

    // With no source at all, both slots are set to a local file with an empty path instead of
    // being left as they were.
    EXPECT_EQ(lecture.ChoisirSources({}, -1, kT), QString());
    for (const TSource &slot : lecture.SourcesALire.Sources) {
        EXPECT_EQ(slot.TypeSource, kSourceFichierLocal);
        EXPECT_EQ(slot.Lien, QString());
        EXPECT_EQ(slot.Montage, QStringLiteral("/"));
        EXPECT_EQ(slot.Offset, 1);
        EXPECT_EQ(slot.Tag, QStringLiteral("Current Song:"));
        EXPECT_EQ(slot.Delai, 1);
    }
    EXPECT_FALSE(lecture.SourceEmissionEnVigueur());
    // The time of the read is set when the read is started, before its worker has ended.
    EXPECT_EQ(lecture.SourcesALire.Sources[1].DerniereLecture, kT);
    // Only the default slot is read; the worker ends after handing its
    // title over.
    EXPECT_FALSE(lecture.ThreadsLectureSource[0]);
    ASSERT_TRUE(AttendreEnServant([&] { return Repos(lecture); }));
    // The watcher is told even about an empty path, and only once, because one slot was read.
    EXPECT_EQ(surveilles, QStringList{QString()});
    EXPECT_EQ(lecture.SourcesALire.Sources[1].Titre, QString());
    EXPECT_EQ(lecture.ChoisirSources({}, -1, kT + 1), QString());
}

TEST(SourceChoix, LocalFilesThroughTheWorkers)
{
    DossierTitres dossier;
    // The literal is split after \xA9 because a hexadecimal escape takes in all the hexadecimal
    // digits that follow, and the "f" of "faut" is one.
    const QString fichierDefaut = dossier.Ecrire(QStringLiteral("defaut.txt"),
                                                 "Titre &amp; d\xC3\xA9"
                                                 "faut\r\nx");
    const QString fichierEmission = dossier.Ecrire(QStringLiteral("emission.txt"), "Titre emission\n");
    // Source 1 is neither the default nor the broadcast's, and its address is refused; it must
    // have no influence on the titles.
    const QList<TTitreSource> sources{Source(1, false, kSourceFichierDistant, kLienRefuse),
                                      Source(2, true, kSourceFichierLocal, fichierDefaut),
                                      Source(3, false, kSourceFichierLocal, fichierEmission)};
    TLectureSources lecture;
    QStringList surveilles;
    QObject contexte; // the listener goes with this test's locals
    QObject::connect(&lecture, &TLectureSources::SurveillerFichier, &contexte,
                     [&](const QString &chemin) { surveilles.append(chemin); });

    // Default source only.
    qint64 t = kT;
    // A call starts the reads and returns the title the slots hold at that moment, so what a read
    // brings can show only in a later call.
    EXPECT_EQ(lecture.ChoisirSources(sources, -1, t), QString()); // nothing read yet
    // The source asks for 10 seconds, but that delay is not applied to a local file.
    EXPECT_EQ(lecture.SourcesALire.Sources[1].Delai, 1);          // a local file: every second
    ASSERT_TRUE(AttendreEnServant([&] { return !lecture.SourcesALire.Sources[1].Titre.isEmpty(); }));
    // Slot 1 already holds this title; the call also starts another read, since a second has
    // passed.
    EXPECT_EQ(lecture.ChoisirSources(sources, -1, ++t), QString::fromUtf8("Titre & défaut"));
    ASSERT_TRUE(AttendreEnServant([&] { return Repos(lecture); }));
    EXPECT_EQ(lecture.SourcesALire.Sources[0].Titre, QString::fromUtf8("Titre & défaut")); // copy of slot 1

    // The broadcast's own source: in force once read.
    lecture.ChoisirSources(sources, 3, ++t);
    EXPECT_TRUE(lecture.SourceEmissionEnVigueur());
    // Waits for the workers to rest as well as for the title, so that the next call finds both
    // slots free to be read again.
    ASSERT_TRUE(AttendreEnServant(
        [&] { return lecture.SourcesALire.Sources[0].Titre == QStringLiteral("Titre emission") && Repos(lecture); }));
    EXPECT_EQ(lecture.ChoisirSources(sources, 3, ++t), QStringLiteral("Titre emission"));
    ASSERT_TRUE(AttendreEnServant([&] { return Repos(lecture); }));
    // Both slots read local files: the watcher follows whichever was read last.
    EXPECT_TRUE(surveilles.contains(fichierDefaut));
    EXPECT_TRUE(surveilles.contains(fichierEmission));

    // Its file emptied: the default source's title stands in.
    dossier.Ecrire(QStringLiteral("emission.txt"), "");
    lecture.ChoisirSources(sources, 3, ++t);
    ASSERT_TRUE(AttendreEnServant([&] { return lecture.SourcesALire.Sources[0].Titre.isEmpty() && Repos(lecture); }));
    // The broadcast's source is still in force here; only its missing title makes the default one
    // show through.
    EXPECT_EQ(lecture.ChoisirSources(sources, 3, ++t), QString::fromUtf8("Titre & défaut"));

    // The broadcast names the default source itself, or a source that is gone.
    for (const qint64 id : {qint64(2), qint64(99), qint64(-1)}) {
        lecture.ChoisirSources(sources, id, ++t);
        EXPECT_FALSE(lecture.SourceEmissionEnVigueur()) << id;
    }
    // Lets the last workers end while the files and the lists used by this test still exist.
    ASSERT_TRUE(AttendreEnServant([&] { return Repos(lecture); }));
}

TEST(SourceChoix, FileThatCannotBeOpenedKeepsTheTitle)
{
    DossierTitres dossier;
    QDir(dossier.Chemin({})).mkdir(QStringLiteral("dossier"));
    TLectureSources lecture;
    // The slot is filled by hand and read directly, which leaves the choice of sources out of this
    // test. Slot 1 is the one that LancerLectureSource reads when given true.
    TSource &slot = lecture.SourcesALire.Sources[1];
    slot.Titre = QStringLiteral("Ancien");
    slot.TypeSource = kSourceFichierLocal;
    slot.Lien = dossier.Chemin(QStringLiteral("dossier"));
    ASSERT_TRUE(lecture.LancerLectureSource(true, kT));
    // The failed read is stamped like any other, so a source that cannot be read is still subject
    // to its delay.
    EXPECT_EQ(slot.DerniereLecture, kT);
    ASSERT_TRUE(AttendreEnServant([&] { return Repos(lecture); }));
    // One more pass over the events, so that a title handed over late would be caught by the check
    // below.
    QCoreApplication::processEvents();
    EXPECT_EQ(slot.Titre, QStringLiteral("Ancien"));
}

// A named pipe as the title file: the worker does not block on it, so it
// ends, the next read can replace it, and the slot keeps its title.
TEST(SourceChoix, ANamedPipeNeitherBlocksTheReadNorTheNextOne)
{
    // A second bound on time besides the waits below, for the case where the worker cannot be
    // stopped.
    test::ChienDeGarde garde(std::chrono::seconds(60));
    DossierTitres dossier;
    TLectureSources lecture;
    // Declared after the reader: it goes first and releases a blocked worker.
    const TubeNomme tube(dossier.Chemin(QStringLiteral("tube")));
    TSource &slot = lecture.SourcesALire.Sources[1];
    slot.Titre = QStringLiteral("Ancien");
    slot.TypeSource = kSourceFichierLocal;
    slot.Lien = dossier.Chemin(QStringLiteral("tube"));
    // Two reads one second apart: the second can start only if the worker of the first has ended.
    for (const qint64 t : {kT, kT + 1}) {
        ASSERT_TRUE(lecture.LancerLectureSource(true, t));
        ASSERT_TRUE(AttendreEnServant([&] { return Repos(lecture); }, 5000)) << "the read blocks";
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(slot.Titre, QStringLiteral("Ancien"));
}

// Every read here is remote, slow (60 s) and fails at once, so that
// DerniereLecture tells which reads were started.
QList<TTitreSource> SourcesDistantes()
{
    // Source 1 is the default and lands in slot 1; source 2 is the broadcast's own and lands in
    // slot 0. The list index and the slot number are thus the reverse of each other.
    QList<TTitreSource> sources{Source(1, true, kSourceFichierDistant, kLienRefuse, 60),
                                Source(2, false, kSourceIcecast, QStringLiteral("http://127.0.0.1:1"), 60)};
    sources[1].Montage = QStringLiteral("/live");
    // An offset above 1, so that the first read is made with a range and the offset has a value to
    // change from.
    sources[1].Offset = 40000;
    return sources;
}

// One full cycle: choose the sources for second t, then wait for the reads to end, so that a later
// cycle never meets a busy worker. Source 2 is the broadcast's source unless told otherwise.
void Cycle(TLectureSources &lecture, const QList<TTitreSource> &sources, qint64 t, qint64 idEmission = 2)
{
    lecture.ChoisirSources(sources, idEmission, t);
    // An ASSERT that fails here leaves only this function; the calling test goes on and fails at
    // its own checks.
    ASSERT_TRUE(AttendreEnServant([&] { return Repos(lecture); }));
}

TEST(SourceChoixDistant, OnlyAChangedSourceIsReadAtOnce)
{
    // Address, mount, tag, delay and type decide what is read or how often, so changing one calls
    // for a new read at once. The offset and the name do not: they wait for the usual delay.
    const struct
    {
        const char *nom;
        int index; // 0: the default source, 1: the broadcast's own
        std::function<void(TTitreSource &)> changer;
        // Whether the change alone must trigger a read before the delay is over.
        bool lu;
    } cas[] = {
        {"offset", 1, [](TTitreSource &s) { s.Offset += 100; }, false},
        {"name", 1, [](TTitreSource &s) { s.Nom += QStringLiteral("x"); }, false},
        {"url", 1, [](TTitreSource &s) { s.Lien += QStringLiteral("/x"); }, true},
        {"mount", 1, [](TTitreSource &s) { s.Montage += QStringLiteral("x"); }, true},
        {"tag", 1, [](TTitreSource &s) { s.Tag += QStringLiteral("x"); }, true},
        {"delay", 1, [](TTitreSource &s) { s.Duree += 1; }, true},
        {"type", 1, [](TTitreSource &s) { s.TypeSource = kSourceShoutcast; }, true},
        {"default's offset", 0, [](TTitreSource &s) { s.Offset = 5000; }, false},
        {"default's url", 0, [](TTitreSource &s) { s.Lien += QStringLiteral("/x"); }, true},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        TLectureSources lecture;
        QList<TTitreSource> sources = SourcesDistantes();
        // Neither slot has been read yet, so both reads start and take kT as their time.
        Cycle(lecture, sources, kT);
        EXPECT_EQ(lecture.SourcesALire.Sources[0].DerniereLecture, kT);
        EXPECT_EQ(lecture.SourcesALire.Sources[1].DerniereLecture, kT);
        c.changer(sources[c.index]);
        // Only 5 of the 60 seconds have passed, so a read at this point can come only from the
        // change.
        Cycle(lecture, sources, kT + 5);
        // Index 0, the default source, is held in slot 1, and index 1 in slot 0.
        const int slot = c.index == 0 ? 1 : 0;
        EXPECT_EQ(lecture.SourcesALire.Sources[size_t(slot)].DerniereLecture, c.lu ? kT + 5 : kT);
        // The other slot keeps its time: a change to one source must not cause a read of the
        // other.
        EXPECT_EQ(lecture.SourcesALire.Sources[size_t(1 - slot)].DerniereLecture, kT);
    }
}

TEST(SourceChoixDistant, DueOnceTheDelayHasPassed)
{
    TLectureSources lecture;
    const QList<TTitreSource> sources = SourcesDistantes();
    Cycle(lecture, sources, kT);
    // One second short of the delay: neither slot is read. At exactly 60 seconds both are.
    Cycle(lecture, sources, kT + 59);
    EXPECT_EQ(lecture.SourcesALire.Sources[0].DerniereLecture, kT);
    EXPECT_EQ(lecture.SourcesALire.Sources[1].DerniereLecture, kT);
    Cycle(lecture, sources, kT + 60);
    EXPECT_EQ(lecture.SourcesALire.Sources[0].DerniereLecture, kT + 60);
    EXPECT_EQ(lecture.SourcesALire.Sources[1].DerniereLecture, kT + 60);
    // The local clock steps back (end of summer time): read, not stalled for an hour.
    Cycle(lecture, sources, kT + 60 - 3600 + 5);
    EXPECT_EQ(lecture.SourcesALire.Sources[1].DerniereLecture, kT + 60 - 3600 + 5);
    // One second after that read the ordinary rule applies again, and the next read comes 60
    // seconds after it, not earlier.
    Cycle(lecture, sources, kT + 60 - 3600 + 6);
    EXPECT_EQ(lecture.SourcesALire.Sources[1].DerniereLecture, kT + 60 - 3600 + 5);
    Cycle(lecture, sources, kT + 60 - 3600 + 65);
    EXPECT_EQ(lecture.SourcesALire.Sources[1].DerniereLecture, kT + 60 - 3600 + 65);
    // With the default source in force the broadcast's slot is not read.
    Cycle(lecture, sources, kT + 200, -1);
    EXPECT_EQ(lecture.SourcesALire.Sources[1].DerniereLecture, kT + 200);
    // Slot 0 (now a copy of slot 1) changed, but is not read while not in force.
    EXPECT_EQ(lecture.SourcesALire.Sources[0].DerniereLecture, -1);
}

TEST(SourceChoixDistant, TitleGivenToTheCycle)
{
    // The broadcast's title wins only if its source is in force and has a title; otherwise the
    // default one is returned. "Emission" in slot 0 is ignored when the broadcast names the
    // default source or when there is no broadcast.
    const QList<TTitreSource> sources = SourcesDistantes();
    const struct
    {
        const char *nom;
        qint64 idEmission;
        const char *titre0;
        const char *titre1;
        const char *attendu;
    } cas[] = {
        {"broadcast's source with a title", 2, "Emission", "Defaut", "Emission"},
        {"broadcast's source without a title", 2, "", "Defaut", "Defaut"},
        {"broadcast names the default source", 1, "Emission", "Defaut", "Defaut"},
        {"no broadcast", -1, "Emission", "Defaut", "Defaut"},
        {"nothing at all", 2, "", "", ""},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        TLectureSources lecture;
        // Uses up the first reads: they fail and leave both titles empty, and they stamp the slots
        // with kT. The titles can then be set by hand without a worker overwriting them.
        Cycle(lecture, sources, kT, c.idEmission);
        lecture.SourcesALire.Sources[0].Titre = QString::fromUtf8(c.titre0);
        lecture.SourcesALire.Sources[1].Titre = QString::fromUtf8(c.titre1);
        // Nothing is due a second later: the titles stay as set.
        EXPECT_EQ(lecture.ChoisirSources(sources, c.idEmission, kT + 1), QString::fromUtf8(c.attendu));
        // No read was started by the second call, which confirms that the titles came from the
        // slots as set.
        EXPECT_TRUE(Repos(lecture));
    }
}

// --- HTTP reads against the scripted peer ---------------------------------------------

class SourceLectureHttp : public ::testing::Test
{
protected:
    // Reads slot 1 with these settings and waits for the worker to end.
    QString Lire(int type, const QString &lien, qint64 offset = 1, const QString &montage = QStringLiteral("/live"))
    {
        TSource &slot = m_lecture.SourcesALire.Sources[1];
        // Every read starts from an old title, so an empty result proves that a failed network
        // read clears the title. A local path that cannot be read keeps it.
        slot.Titre = QStringLiteral("Ancien");
        slot.TypeSource = type;
        slot.Lien = lien;
        slot.Montage = montage;
        slot.Offset = offset;
        slot.Tag = QString::fromLatin1(kTagParDefaut);
        // Started directly, without looking at the delay, which is why a test can call this
        // repeatedly with the same time. The EXPECT is needed because the function returns a
        // value.
        EXPECT_TRUE(m_lecture.LancerLectureSource(true, kT));
        // The worker ends only after its title was handed over.
        EXPECT_TRUE(AttendreEnServant([&] { return Repos(m_lecture); }));
        return slot.Titre;
    }

    // Declared before the reader and therefore destroyed after it: workers never outlive the
    // server they talk to.
    test::PairHttpFactice m_pair;
    TLectureSources m_lecture;
};

TEST_F(SourceLectureHttp, IcecastRequestRangeAndTitle)
{
    m_pair.Definir("/status.xsl", test::ReponseScriptee::Statut(200, PageIcecast("/live", "Artiste - Titre")));
    // The address has no path, so status.xsl is added to it. The peer answers with a plain 200 and
    // the whole page in spite of the range, and the title is still found.
    EXPECT_EQ(Lire(kSourceIcecast, m_pair.url(QString()), 40000), QStringLiteral("Artiste - Titre"));
    // A final slash must not be doubled, or the request would miss the path defined above. Offset
    // 1 asks for the whole page.
    EXPECT_EQ(Lire(kSourceIcecast, m_pair.url(QStringLiteral("/")), 1), QStringLiteral("Artiste - Titre"));
    const QList<test::RequeteRecue> requetes = m_pair.requetes();
    ASSERT_EQ(requetes.size(), 2);
    EXPECT_EQ(requetes[0].chemin, QByteArray("/status.xsl"));
    EXPECT_EQ(requetes[0].enTete("range"), QByteArray("bytes=40000-70720"));
    EXPECT_EQ(requetes[0].enTete("user-agent"), QByteArray(kUserAgent));
    EXPECT_FALSE(requetes[1].aEnTete("range"));
}

TEST_F(SourceLectureHttp, OtherTypesAndFailures)
{
    m_pair.Definir("/titre.txt", test::ReponseScriptee::Statut(200, "Titre distant\r\nsuite"));
    m_pair.Definir("/7.html", test::ReponseScriptee::Statut(200, "<td>Current Song: </td><td>Shout</td>\t"));
    m_pair.Definir("/status.xml",
                   test::ReponseScriptee::Statut(200,
                                                 "<steamcast><sources><source><mount>/live</mount>"
                                                 "<meta_song>Steam</meta_song></source></sources></steamcast>"));
    // A page of exactly the maximum size is accepted, and one byte more makes the read fail as a
    // whole instead of being cut.
    m_pair.Definir("/juste", test::ReponseScriptee::Volumineuse(kTaillePageMaximale));
    m_pair.Definir("/trop", test::ReponseScriptee::Volumineuse(kTaillePageMaximale + 1, true));
    // Chains of two and three redirects, either side of the limit: the second hop is still
    // followed, the third is not.
    const QByteArray deux = m_pair.DefinirChaineRedirections("/r", 2, test::ReponseScriptee::Statut(200, "Apres 2"));
    const QByteArray trois = m_pair.DefinirChaineRedirections("/s", 3, test::ReponseScriptee::Statut(200, "Apres 3"));

    EXPECT_EQ(Lire(kSourceFichierDistant, m_pair.url(QStringLiteral("/titre.txt"))), QStringLiteral("Titre distant"));
    EXPECT_EQ(Lire(kSourceShoutcast, m_pair.url(QStringLiteral("/7.html"))), QStringLiteral("Shout"));
    EXPECT_EQ(Lire(kSourceSteamcast, m_pair.url(QString())), QStringLiteral("Steam"));
    // The page is a single long line, so what comes back is the title cut to its maximum length.
    EXPECT_EQ(Lire(kSourceFichierDistant, m_pair.url(QStringLiteral("/juste"))).size(), kLongueurTitreMaximale);
    EXPECT_EQ(Lire(kSourceFichierDistant, m_pair.url(QStringLiteral("/trop"))), QString());
    EXPECT_EQ(Lire(kSourceFichierDistant, m_pair.url(QString::fromLatin1(deux))), QStringLiteral("Apres 2"));
    // A chain that is too long, a 404 and a refused connection all end the same way, with an empty
    // title.
    EXPECT_EQ(Lire(kSourceFichierDistant, m_pair.url(QString::fromLatin1(trois))), QString());
    EXPECT_EQ(Lire(kSourceFichierDistant, m_pair.url(QStringLiteral("/absent"))), QString()); // 404
    EXPECT_EQ(Lire(kSourceFichierDistant, kLienRefuse), QString());
}

// Whatever the source, the raw title holds at most kLongueurTitreMaximale
// UTF-16 units, and a character made of a surrogate pair is not split.
TEST_F(SourceLectureHttp, EverySourceCutsAHugeTitle)
{
    // Far longer than the limit but well below the size at which a page is refused, so the title
    // itself has to be cut.
    const QByteArray long_ = "Artiste - " + QByteArray(100000, 'x');
    // The text is plain ASCII, so cutting bytes here gives the same result as cutting UTF-16
    // units.
    const QString coupe = QString::fromLatin1(long_.left(kLongueurTitreMaximale));
    // The pair would be units 255 and 256.
    const QByteArray paire = QByteArray(kLongueurTitreMaximale - 1, 'a') + "\xF0\x9F\x8E\xB5" + QByteArray(100, 'b');
    // The pair does not fit in the one unit left, so the title stops before it, one unit short of
    // the limit.
    const QString avantPaire(kLongueurTitreMaximale - 1, QLatin1Char('a'));
    m_pair.Definir("/long.txt", test::ReponseScriptee::Statut(200, long_ + "\r\nsuite"));
    m_pair.Definir("/paire.txt", test::ReponseScriptee::Statut(200, paire));
    m_pair.Definir("/7.html", test::ReponseScriptee::Statut(200, "<td>Current Song: </td><td>" + long_ + "</td>\t"));
    m_pair.Definir("/status.xsl", test::ReponseScriptee::Statut(200, PageIcecast("/live", long_)));
    m_pair.Definir("/status.xml",
                   test::ReponseScriptee::Statut(200,
                                                 "<steamcast><sources><source><mount>/live</mount><meta_song>" + long_
                                                     + "</meta_song></source></sources></steamcast>"));
    DossierTitres dossier;
    const struct
    {
        const char *nom;
        int type;
        QString lien;
        QString attendu;
    } cas[] = {
        {"local file of 100 MB", kSourceFichierLocal,
         EcrireEnorme(dossier, QStringLiteral("enorme.txt"), long_, 100'000'000), coupe},
        {"local file, a pair at the cut", kSourceFichierLocal, dossier.Ecrire(QStringLiteral("paire.txt"), paire),
         avantPaire},
        {"remote file", kSourceFichierDistant, m_pair.url(QStringLiteral("/long.txt")), coupe},
        {"remote file, a pair at the cut", kSourceFichierDistant, m_pair.url(QStringLiteral("/paire.txt")), avantPaire},
        {"shoutcast page", kSourceShoutcast, m_pair.url(QStringLiteral("/7.html")), coupe},
        {"icecast page", kSourceIcecast, m_pair.url(QString()), coupe},
        {"steamcast page", kSourceSteamcast, m_pair.url(QString()), coupe},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        const QString titre = Lire(c.type, c.lien);
        EXPECT_EQ(titre, c.attendu);
        // What the worker read goes with the title taken.
        const TThreadServeurLecture *travail = m_lecture.ThreadsLectureSource[1].get();
        // The worker object stays in its slot after it has ended, which is what allows its buffers
        // to be examined.
        ASSERT_NE(travail, nullptr);
        EXPECT_TRUE(travail->Page.isNull() && travail->Ligne.isNull());
    }
}

TEST_F(SourceLectureHttp, AStoppedReadLeavesTheTitle)
{
    // The peer takes the request and never answers, which keeps the worker in the middle of its
    // read.
    m_pair.Definir("/lent", test::ReponseScriptee::Silence());
    TSource &slot = m_lecture.SourcesALire.Sources[1];
    slot.Titre = QStringLiteral("Ancien");
    slot.TypeSource = kSourceFichierDistant;
    slot.Lien = m_pair.url(QStringLiteral("/lent"));
    ASSERT_TRUE(m_lecture.LancerLectureSource(true, kT));
    // Waits until the request has arrived, so that the stop hits a read in progress and not one
    // that has yet to begin.
    ASSERT_TRUE(Attendre([&] { return m_pair.nombreRequetes() == 1; }));
    m_lecture.ArreterTout();
    // The stop also removes the worker from its slot, so nothing is left that could hand over a
    // title later.
    EXPECT_FALSE(m_lecture.ThreadsLectureSource[1]);
    // Serves whatever the stopped worker may have queued; the old title must survive that too.
    QCoreApplication::processEvents();
    EXPECT_EQ(slot.Titre, QStringLiteral("Ancien"));
}

TEST_F(SourceLectureHttp, OffsetTest)
{
    // With the 16 characters of "<h3>Mount Point " the mount is at position 52361, which is
    // rounded down to 52300 and gives 52300 - 10240 = 42060. Its case differs from the mount asked
    // for.
    QByteArray page(52344, 'x');
    page.append("<h3>Mount Point /Live</h3>");
    m_pair.Definir("/status.xsl", test::ReponseScriptee::Statut(200, page));
    m_pair.Definir("/lent/status.xsl", test::ReponseScriptee::Silence());

    QList<QPair<qint64, QString>> resultats;
    // Records the id with the offset, which shows that each result is returned with the id given
    // at launch.
    const auto noter = [&](qint64 id, const QString &offset) { resultats.append({id, offset}); };
    ASSERT_TRUE(m_lecture.LancerTestOffset(m_pair.url(QString()), QStringLiteral("/live"),
                                           QString::fromLatin1(kTagParDefaut), 7, noter));
    ASSERT_TRUE(AttendreEnServant([&] { return !resultats.isEmpty(); }));
    EXPECT_FALSE(m_lecture.TestOffsetEnCours());
    EXPECT_EQ(resultats.at(0), (QPair<qint64, QString>(7, QStringLiteral("42060"))));
    ASSERT_EQ(m_pair.nombreRequetes(), 1);
    // The test needs the position of the mount in the entire page, so it must not ask for a range.
    EXPECT_FALSE(m_pair.requetes().at(0).aEnTete("range"));

    // One test at a time.
    ASSERT_TRUE(m_lecture.LancerTestOffset(m_pair.url(QStringLiteral("/lent")), QStringLiteral("/live"),
                                           QString::fromLatin1(kTagParDefaut), 8, noter));
    EXPECT_TRUE(m_lecture.TestOffsetEnCours());
    // A launch during a test is refused and changes nothing: its id 9 never reaches the results.
    EXPECT_FALSE(m_lecture.LancerTestOffset(m_pair.url(QString()), QStringLiteral("/live"),
                                            QString::fromLatin1(kTagParDefaut), 9, noter));
    m_lecture.ArreterTout();
    EXPECT_FALSE(m_lecture.TestOffsetEnCours());
    QCoreApplication::processEvents();
    // Still the result of the first test alone: the stopped test does not call back, even after
    // the events are served.
    EXPECT_EQ(resultats.size(), 1);
}

} // namespace
} // namespace ondi
