/*
 * Builds small ZIP archives in memory with TNanoZip and TNanoContent and checks them in two ways:
 * by reading fields at known offsets in the bytes, and by handing the archive to Python's zipfile
 * and, where installed, unzip. The usual order is to attach a QBuffer with SetContainer, name and
 * fill a content, pass it to Add or AddContent, then detach with SetContainer(nullptr), which
 * completes the archive. Where Python is absent, a test skips its outside check, so byte checks in
 * the same test come first. The other tests cover ownership between content and archive,
 * containers and error texts.
 */
#include "foundation/zip.h"

#include "foundation/checksums.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

using namespace ondi;

namespace {

using Niveau = TNanoCompressionLevel;
using Methode = TNanoCompressionMethod;

const QString kPython = QStringLiteral("/usr/bin/python3");

// ZIP numbers are little-endian and fall on arbitrary offsets, which qFromLittleEndian reads
// without needing alignment. Nothing checks the bounds: position + 2 must lie within the array.
quint16 lire16(const QByteArray &octets, qsizetype position)
{
    return qFromLittleEndian<quint16>(octets.constData() + position);
}

// As lire16, but needs four bytes from position on.
quint32 lire32(const QByteArray &octets, qsizetype position)
{
    return qFromLittleEndian<quint32>(octets.constData() + position);
}

// In DOS format this moment gives the time 0x51E3 (10 << 11 | 15 << 5 | 6 / 2) and the date 0x5D8E
// (46 << 9 | 12 << 5 | 14, with 46 = 2026 - 1980). The layout tests compare with these numbers, so
// a change here changes them too.
QDateTime momentFixe()
{
    return QDateTime(QDate(2026, 12, 14), QTime(10, 15, 6));
}

QByteArray hasardeux(qsizetype taille)
{
    QByteArray octets(taille, Qt::Uninitialized);
    // The fixed seed yields the same sequence on each run. Deflate cannot shrink such data, so its
    // output is about as long as the input, unlike the repeated text used elsewhere.
    QRandomGenerator generateur(20261214);
    generateur.fillRange(reinterpret_cast<quint32 *>(octets.data()), taille / 4);
    return octets;
}

QByteArray sha256(const QByteArray &octets)
{
    return QCryptographicHash::hash(octets, QCryptographicHash::Sha256).toHex();
}

// Left at their defaults, the settings give a deflated entry whose flags are 2 and whose date is
// known, so header fields can be predicted.
struct Reglages
{
    Methode methode = Methode::cmDeflated;
    Niveau niveau = Niveau::clTightest;
    QDateTime date = momentFixe();
};

// Makes a complete archive of one entry by going through the writer's normal sequence once. Tests
// that need several entries, pieces or a failing step drive TNanoZip themselves.
QByteArray archiver(const QString &nom, const QByteArray &donnees, const Reglages &reglages = {})
{
    QBuffer flux;
    // Declared after the buffer and before the content: destruction runs in reverse, so the
    // content goes first, then the writer, and the buffer outlives both.
    TNanoZip zip;
    zip.SetCompressionMethod(reglages.methode);
    zip.SetCompressionLevel(reglages.niveau);
    zip.SetContainer(&flux);
    TNanoContent contenu;
    contenu.SetName(nom);
    contenu.SetDate(reglages.date);
    contenu.Stream().write(donnees);
    zip.Add(&contenu);
    // Detaching writes what ends the archive, including the end record. Read before this call, the
    // buffer would hold only the entry and no reader could open it.
    zip.SetContainer(nullptr);
    return flux.data();
}

// What a reader other than ours makes of an archive.
struct EntreeLue
{
    QString nom;
    int methode = -1;
    int drapeaux = -1;
    quint32 crc = 0;
    qint64 taille = -1;
    QByteArray empreinte;
};

bool pythonDisponible()
{
    return QFile::exists(kPython);
}

// Python's zipfile checks every entry's CRC (testzip) and reads it back;
// unzip -t checks the archive again where it is installed.
std::vector<EntreeLue> lireAilleurs(const QByteArray &archive)
{
    // On any failure along the way the function records it with ADD_FAILURE and returns an empty
    // list or leaves an entry out. The ASSERT macros return without a value and so cannot be used
    // in a function that returns one. Callers therefore check the number of entries before they
    // index the result.
    std::vector<EntreeLue> entrees;
    // Removes the folder and the archive in it when the function returns, so both processes must
    // have finished by then.
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("essai.zip"));
    QFile fichier(chemin);
    if (!fichier.open(QIODevice::WriteOnly) || fichier.write(archive) != archive.size()) {
        ADD_FAILURE() << "cannot write " << chemin.toStdString();
        return entrees;
    }
    // Closing flushes what QFile still buffers; the Python process opens the same path and would
    // otherwise see a shortened archive.
    fichier.close();

    // A failed assert or an exception from zipfile ends Python with a nonzero exit code and its
    // message on standard error, which is how a refusal gets back to the test. Each entry gives
    // six fields separated by tabs, in the order of the members of EntreeLue.
    static const char *script = R"(
import hashlib, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    bad = z.testzip()
    assert bad is None, bad
    for i in z.infolist():
        d = z.read(i)
        print(i.filename, i.compress_type, i.flag_bits, i.CRC, i.file_size,
              hashlib.sha256(d).hexdigest(), sep='\t')
)";
    QProcess python;
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    // Without this, Python may encode its output after the locale, and a name such as
    // "Émissions/été à Noël.txt" could fail to print or not decode as UTF-8 below.
    environnement.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    python.setProcessEnvironment(environnement);
    python.start(kPython, {QStringLiteral("-c"), QString::fromLatin1(script), chemin});
    // Also catches a Python that does not start or takes over a minute, since waitForFinished then
    // returns false.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << "zipfile refused the archive: " << python.readAllStandardError().toStdString();
        return entrees;
    }
    const QStringList lignes =
        QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &ligne : lignes) {
        const QStringList champs = ligne.split(QLatin1Char('\t'));
        if (champs.size() != 6) {
            ADD_FAILURE() << "unexpected line " << ligne.toStdString();
            continue;
        }
        entrees.push_back({champs[0], champs[1].toInt(), champs[2].toInt(), champs[3].toUInt(), champs[4].toLongLong(),
                           champs[5].toLatin1()});
    }

    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    // unzip calls an archive without entries an error ("zipfile is empty").
    if (!unzip.isEmpty() && !entrees.empty()) {
        QProcess test;
        // Puts errors and normal output in one channel, so that readAll below shows everything
        // unzip said.
        test.setProcessChannelMode(QProcess::MergedChannels);
        test.start(unzip, {QStringLiteral("-t"), chemin});
        EXPECT_TRUE(test.waitForFinished(60000));
        EXPECT_EQ(test.exitCode(), 0) << test.readAll().toStdString();
    }
    return entrees;
}

// A macro because GTEST_SKIP returns from the function it stands in, which has to be the test
// itself. Checks placed above it still count on a machine without Python; those below do not run.
#define EXIGER_PYTHON()                                                                                                \
    if (!pythonDisponible())                                                                                           \
    GTEST_SKIP() << "no /usr/bin/python3: archives cannot be checked by another reader"

// Offsets in an archive of one entry.
struct Disposition
{
    qsizetype donnees;  // first byte of the entry's data
    qsizetype centrale; // central record
    qsizetype fin;      // end record
};

// Works backwards from the end record, so it holds only for an archive without a comment, whose
// end record is exactly 22 bytes. For "hello" stored as a.txt, 113 bytes in all, fin is 113 - 22 =
// 91, centrale is the 40 read at 91 + 16, and donnees is 30 + 5 + 0 = 35: the fixed local header,
// the name and the extra field.
Disposition disposition(const QByteArray &archive)
{
    const qsizetype fin = archive.size() - 22;
    const qsizetype centrale = lire32(archive, fin + 16);
    return {30 + lire16(archive, 26) + lire16(archive, 28), centrale, fin};
}

// Passes only if the action throws E, or a class derived from it, with exactly this text. The
// handler for E comes first because std::exception would otherwise catch an E derived from it.
// Both failures are recorded without stopping the test, so later cases still run.
template<class E> void attendreErreur(const std::function<void()> &action, const char *message)
{
    try {
        action();
        ADD_FAILURE() << "no error, expected: " << message;
    } catch (const E &e) {
        EXPECT_STREQ(e.what(), message);
    } catch (const std::exception &e) {
        ADD_FAILURE() << "wrong error class: " << e.what() << ", expected: " << message;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Layout

TEST(NanoZip, ArchiveWithoutEntriesIsTheBareEndRecord)
{
    QBuffer flux;
    TNanoZip zip;
    zip.SetContainer(&flux);
    zip.SetContainer(nullptr);
    // Signature plus 18 zero bytes make the 22 bytes of an end record: no entries, no central
    // records, no comment.
    EXPECT_EQ(flux.data(), QByteArray::fromHex("504B0506") + QByteArray(18, '\0'));
    EXPECT_EQ(zip.Container(), nullptr);
    EXPECT_EQ(zip.Count(), 0);
    EXIGER_PYTHON();
    EXPECT_TRUE(lireAilleurs(flux.data()).empty());
}

TEST(NanoZip, StoredEntryExactBytes)
{
    // Stored, so the bytes do not depend on zlib's version. Flags follow the
    // level (8 gives 2) whatever the method.
    const QByteArray archive = archiver(QStringLiteral("a.txt"), "hello",
                                        {Methode::cmStored, Niveau::clTightest, momentFixe()});
    // Numbers stand low byte first, so the date 0x5D8E reads 8E5D. In the end record, 0x33 = 51 is
    // the size of the central record (46 + 5 for the name) and 0x28 = 40 its offset (30 + 5 for
    // the name + 5 for the data).
    const QByteArray attendu = QByteArray::fromHex(
        // local header
        "504B0304"
        "1400"
        "0200"
        "0000"
        "E351"
        "8E5D"
        "86A61036"
        "05000000"
        "05000000"
        "0500"
        "0000"
        "612E747874" // a.txt
        "68656C6C6F" // hello
        // central record
        "504B0102"
        "0000"
        "1400"
        "0200"
        "0000"
        "E3518E5D"
        "86A61036"
        "05000000"
        "05000000"
        "0500"
        "0000"
        "0000"
        "0000"
        "0000"
        "00000000"
        "00000000"
        "612E747874"
        // end record
        "504B0506"
        "0000"
        "0000"
        "0100"
        "0100"
        "33000000"
        "28000000"
        "0000");
    EXPECT_EQ(archive.toHex(), attendu.toHex());
}

TEST(NanoZip, OnairXmlIsDeflatedWithFlags2AndPatchedHeader)
{
    QByteArray document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Ondivelkaster version=\"1.0.0.0\">";
    for (int i = 0; i < 200; ++i)
        document += "<title>Morceau " + QByteArray::number(i) + "</title>\r\n";
    document += "</Ondivelkaster>";
    const QByteArray archive = archiver(QStringLiteral("onair.xml"), document);
    const Disposition d = disposition(archive);

    EXPECT_EQ(lire32(archive, 0), 0x04034B50u);
    EXPECT_EQ(lire16(archive, 4), 20);
    EXPECT_EQ(lire16(archive, 6), 2);
    EXPECT_EQ(lire16(archive, 8), 8);
    EXPECT_EQ(lire16(archive, 10), 0x51E3);
    EXPECT_EQ(lire16(archive, 12), 0x5D8E);
    // The CRC and the sizes are known only after the data has been compressed, yet they stand in
    // the header in front of it, so the writer has to go back and fill them in.
    EXPECT_EQ(lire32(archive, 14), CRC32Chaine(document));
    EXPECT_EQ(lire32(archive, 22), static_cast<quint32>(document.size()));
    EXPECT_EQ(archive.mid(30, 9), QByteArray("onair.xml"));
    const quint32 compresse = lire32(archive, 18);
    EXPECT_LT(compresse, static_cast<quint32>(document.size()));
    // The central record must follow the compressed data directly. A data descriptor, the other
    // way to give sizes found late, would lie between the two and break this equality.
    EXPECT_EQ(static_cast<qsizetype>(d.donnees + compresse), d.centrale) << "no data descriptor";

    EXPECT_EQ(lire32(archive, d.centrale), 0x02014B50u);
    EXPECT_EQ(lire16(archive, d.centrale + 4), 0);
    EXPECT_EQ(lire16(archive, d.centrale + 6), 20);
    // The central record has one more version field than the local header, which shifts the shared
    // fields from offset 6 to 8. The 20 bytes are flags and method (4), time and date (4), CRC and
    // two sizes (12).
    EXPECT_EQ(archive.mid(d.centrale + 8, 4 + 4 + 12), archive.mid(6, 4 + 4 + 12))
        << "flags, method, time, date, CRC and sizes as in the local header";
    EXPECT_EQ(lire32(archive, d.centrale + 42), 0u);
    EXPECT_EQ(archive.mid(d.centrale + 46, 9), QByteArray("onair.xml"));
    EXPECT_EQ(lire16(archive, d.fin + 8), 1);
    EXPECT_EQ(lire16(archive, d.fin + 10), 1);
    EXPECT_EQ(lire32(archive, d.fin + 12), static_cast<quint32>(46 + 9));

    EXIGER_PYTHON();
    const auto lues = lireAilleurs(archive);
    ASSERT_EQ(lues.size(), 1u);
    EXPECT_EQ(lues[0].nom, QStringLiteral("onair.xml"));
    EXPECT_EQ(lues[0].empreinte, sha256(document));
}

// The archive asks for clTightest, which gives flags 2 for other entries; here the flags are 0, as
// for level 0. The five bytes are one stored deflate block: 01 marks the last block, 0000 is its
// length and ffff the complement of that length. Method 8 needs them, as zero bytes would not be a
// valid deflate stream.
TEST(NanoZip, EmptyEntryIsAFinishedLevel0Stream)
{
    const QByteArray archive = archiver(QStringLiteral("vide.txt"), QByteArray());
    EXPECT_EQ(lire16(archive, 6), 0);
    EXPECT_EQ(lire16(archive, 8), 8);
    EXPECT_EQ(lire32(archive, 14), 0u);
    EXPECT_EQ(lire32(archive, 18), 5u);
    EXPECT_EQ(lire32(archive, 22), 0u);
    EXPECT_EQ(archive.mid(disposition(archive).donnees, 5).toHex(), QByteArray("010000ffff"));
}

TEST(NanoZip, DosDateTime)
{
    const struct
    {
        QDateTime date;
        quint16 heure;
        quint16 jour;
    } cas[] = {
        {momentFixe(), 0x51E3, 0x5D8E},
        // Two-second resolution: odd seconds round down.
        {QDateTime(QDate(2026, 12, 14), QTime(10, 15, 7)), 0x51E3, 0x5D8E},
        {QDateTime(QDate(1980, 1, 1), QTime(0, 0, 0)), 0x0000, 0x0021},
        // Outside what the format holds: its bounds, not wrapped bits.
        {QDateTime(QDate(1970, 6, 1), QTime(12, 0, 0)), 0x0000, 0x0021},
        {QDateTime(QDate(2200, 1, 1), QTime(12, 0, 0)), 0xBF7D, 0xFF9F},
        // A UTC moment is written in local (Paris) time.
        {QDateTime(QDate(2026, 7, 1), QTime(8, 0, 0), Qt::UTC), 10 << 11, (46 << 9) | (7 << 5) | 1},
    };
    for (const auto &c : cas) {
        const QByteArray archive = archiver(QStringLiteral("d"), "x", {Methode::cmStored, Niveau::clTightest, c.date});
        EXPECT_EQ(lire16(archive, 10), c.heure) << c.date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(lire16(archive, 12), c.jour) << c.date.toString(Qt::ISODate).toStdString();
    }
}

// ---------------------------------------------------------------------------
// Round trips through another reader

TEST(NanoZip, OtherReadersGetTheContentBack)
{
    EXIGER_PYTHON();
    const QByteArray texte = QByteArray("Artiste;Titre;Horaire\r\n").repeated(500);
    const QByteArray gros = hasardeux(3 * 1024 * 1024 + 17); // more than two 1 MiB buffers
    // 16 bytes times 204800 make 3276800, a little over three 1 MiB buffers of input.
    const QByteArray grosTexte = QByteArray("0123456789abcdef").repeated(200 * 1024);
    const struct
    {
        const char *libelle;
        QString nom;
        QByteArray donnees;
        Methode methode;
        Niveau niveau;
        QString nomLu;
        // The flags vary with the level: clTightest gives 2, clFastest 6, clFaster 4, and the
        // others here 0. Bit 0x800 is added for a UTF-8 name, and an empty entry has 0 even with
        // clTightest.
        int drapeaux;
    } cas[] = {
        {"deflated, default level", QStringLiteral("Datas.txt"), texte, Methode::cmDeflated, Niveau::clTightest,
         QStringLiteral("Datas.txt"), 2},
        {"level 1", QStringLiteral("a.txt"), texte, Methode::cmDeflated, Niveau::clFastest, QStringLiteral("a.txt"), 6},
        {"level 2", QStringLiteral("a.txt"), texte, Methode::cmDeflated, Niveau::clFaster, QStringLiteral("a.txt"), 4},
        {"level 9 (clNone)", QStringLiteral("a.txt"), texte, Methode::cmDeflated, Niveau::clNone,
         QStringLiteral("a.txt"), 0},
        {"level 0 (clDefault)", QStringLiteral("a.txt"), texte, Methode::cmDeflated, Niveau::clDefault,
         QStringLiteral("a.txt"), 0},
        {"stored", QStringLiteral("a.txt"), texte, Methode::cmStored, Niveau::clNormal, QStringLiteral("a.txt"), 0},
        {"empty", QStringLiteral("vide.xml"), QByteArray(), Methode::cmDeflated, Niveau::clTightest,
         QStringLiteral("vide.xml"), 0},
        {"3 MiB random, deflated", QStringLiteral("gros.bin"), gros, Methode::cmDeflated, Niveau::clTightest,
         QStringLiteral("gros.bin"), 2},
        {"3 MiB random, stored", QStringLiteral("gros.bin"), gros, Methode::cmStored, Niveau::clTightest,
         QStringLiteral("gros.bin"), 2},
        // Output far smaller than input: several input pieces, one output buffer.
        {"3 MiB repetitive", QStringLiteral("r.txt"), grosTexte, Methode::cmDeflated, Niveau::clFastest,
         QStringLiteral("r.txt"), 6},
        // Folders travel with "/", and a name beyond ASCII is marked UTF-8.
        {"non-ASCII name in a folder", QStringLiteral("Émissions\\été à Noël.txt"), texte, Methode::cmDeflated,
         Niveau::clTightest, QStringLiteral("Émissions/été à Noël.txt"), 2 | 0x800},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.libelle);
        const QByteArray archive = archiver(c.nom, c.donnees, {c.methode, c.niveau, momentFixe()});
        // The trace above names the failing case. A wrong number of entries ends the whole test,
        // because the lines below index the first one.
        const auto lues = lireAilleurs(archive);
        ASSERT_EQ(lues.size(), 1u);
        EXPECT_EQ(lues[0].nom, c.nomLu);
        // The cast relies on the enumerators having the method numbers of the ZIP format, as
        // zipfile reports them.
        EXPECT_EQ(lues[0].methode, static_cast<int>(c.methode));
        EXPECT_EQ(lues[0].drapeaux, c.drapeaux);
        EXPECT_EQ(lues[0].crc, CRC32Chaine(c.donnees));
        EXPECT_EQ(lues[0].taille, c.donnees.size());
        EXPECT_EQ(lues[0].empreinte, sha256(c.donnees));
    }
}

TEST(NanoZip, SeveralEntriesAndArchiveFields)
{
    QBuffer flux;
    TNanoZip zip;
    zip.SetComment(QStringLiteral("programme"));
    zip.SetContainer(&flux);
    TNanoContent contenu;
    for (const char *nom : {"c.txt", "a.txt", "b\\d.txt"}) {
        contenu.SetName(QString::fromLatin1(nom));
        // One content serves for all three entries: Add clears it, so name and data are set anew
        // each time.
        contenu.Stream().write(QByteArray(nom).repeated(100));
        zip.Add(&contenu);
    }
    EXPECT_EQ(zip.Count(), 3);
    EXPECT_EQ(zip.IndexOf(QStringLiteral("a.txt")), 0);
    EXPECT_EQ(zip.IndexOf(QStringLiteral("b/d.txt")), 1);
    EXPECT_EQ(zip.IndexOf(QStringLiteral("b\\d.txt")), 1);
    EXPECT_EQ(zip.IndexOf(QStringLiteral("c.txt")), 2);
    EXPECT_EQ(zip.IndexOf(QStringLiteral("C.txt")), -1);
    EXPECT_TRUE(zip.Contains(QStringLiteral("c.txt")));
    EXPECT_FALSE(zip.Contains(QStringLiteral("d.txt")));
    zip.SetContainer(nullptr);

    const QByteArray archive = flux.data();
    // The end record closes with the comment's length, 9 in two bytes, and its text. The explicit
    // 11 is needed because the zero byte would otherwise end the literal early.
    EXPECT_TRUE(archive.endsWith(QByteArray("\x09\x00programme", 11)));
    EXIGER_PYTHON();
    const auto lues = lireAilleurs(archive);
    ASSERT_EQ(lues.size(), 3u);
    EXPECT_EQ(lues[0].nom, QStringLiteral("c.txt"));
    EXPECT_EQ(lues[1].nom, QStringLiteral("a.txt"));
    EXPECT_EQ(lues[2].nom, QStringLiteral("b/d.txt"));
    EXPECT_EQ(lues[2].empreinte, sha256(QByteArray("b\\d.txt").repeated(100)));
}

// ---------------------------------------------------------------------------
// Contents

TEST(NanoContent, NameIsStoredWithSlashesAndReadWithBackslashes)
{
    TNanoContent contenu;
    contenu.SetName(QStringLiteral("dossier\\sous/fichier.txt"));
    EXPECT_EQ(contenu.Name(), QStringLiteral("dossier\\sous\\fichier.txt"));
    // A lone "-" stands for no name, which is why the error test counts it among the blank ones.
    contenu.SetName(QStringLiteral("-"));
    EXPECT_EQ(contenu.Name(), QString());
}

TEST(NanoContent, ClearedOnceWrittenAndOnClear)
{
    QBuffer flux;
    TNanoZip zip;
    zip.SetContainer(&flux);
    TNanoContent contenu;
    contenu.SetName(QStringLiteral("onair.xml"));
    contenu.SetDate(momentFixe());
    contenu.SetComment(QStringLiteral("note"));
    contenu.SetExternalAttributes(0x20);
    contenu.Stream().write("data");
    // Taken before Add, with a second of slack, because clearing a content sets its date back to
    // the current time.
    const QDateTime avant = QDateTime::currentDateTime().addSecs(-1);
    zip.Add(&contenu);
    EXPECT_EQ(contenu.Name(), QString());
    EXPECT_EQ(contenu.Comment(), QString());
    EXPECT_EQ(contenu.ExternalAttributes(), 0u);
    EXPECT_EQ(contenu.Stream().size(), 0);
    EXPECT_EQ(contenu.Owner(), nullptr);
    EXPECT_GE(contenu.Date(), avant);
    zip.SetContainer(nullptr);

    // The comment and attributes were taken when the entry was written.
    const QByteArray archive = flux.data();
    const Disposition d = disposition(archive);
    EXPECT_EQ(lire16(archive, d.centrale + 32), 4);
    EXPECT_EQ(lire32(archive, d.centrale + 38), 0x20u);
    EXPECT_TRUE(archive.mid(d.centrale + 46).startsWith("onair.xmlnote"));
}

TEST(NanoContent, EntryWrittenInPieces)
{
    QBuffer flux;
    TNanoZip zip;
    zip.SetContainer(&flux);
    TNanoContent contenu;
    contenu.SetName(QStringLiteral("morceaux.txt"));
    const QByteArray morceaux[] = {"premier ", hasardeux(1024 * 1024 + 3), " dernier"};

    contenu.Stream().write(morceaux[0]);
    // The second argument opens the entry and the third completes it. With true, false the entry
    // stays open: the content keeps its name and belongs to the archive, and only its data is
    // written out and emptied.
    zip.AddContent(&contenu, true, false);
    EXPECT_EQ(contenu.Owner(), &zip);
    EXPECT_EQ(contenu.Stream().size(), 0) << "data emptied for the next piece";
    EXPECT_EQ(contenu.Name(), QStringLiteral("morceaux.txt"));
    contenu.Stream().write(morceaux[1]);
    // Asking to open again must not start a second header inside the entry.
    zip.AddContent(&contenu, true, false);
    contenu.Stream().write(morceaux[2]);
    zip.AddContent(&contenu, false, true);
    zip.SetContainer(nullptr);

    const QByteArray tout = morceaux[0] + morceaux[1] + morceaux[2];
    // The CRC in the header covers all three pieces, so it can only be filled in when the last
    // call completes the entry.
    EXPECT_EQ(lire32(flux.data(), 14), CRC32Chaine(tout));
    EXIGER_PYTHON();
    const auto lues = lireAilleurs(flux.data());
    ASSERT_EQ(lues.size(), 1u);
    EXPECT_EQ(lues[0].empreinte, sha256(tout));
}

TEST(NanoContent, DestroyingAContentCompletesItsOpenEntry)
{
    QBuffer flux;
    TNanoZip zip;
    zip.SetContainer(&flux);
    {
        TNanoContent contenu;
        contenu.SetName(QStringLiteral("x.txt"));
        contenu.Stream().write("debut");
        zip.AddContent(&contenu, true, false);
        // This piece is never passed to AddContent. The content's destructor has to write it and
        // complete the entry, or the digest below would be that of "debut" alone.
        contenu.Stream().write(" fin");
    }
    EXPECT_EQ(zip.Count(), 1);
    zip.SetContainer(nullptr);
    EXIGER_PYTHON();
    const auto lues = lireAilleurs(flux.data());
    ASSERT_EQ(lues.size(), 1u);
    EXPECT_EQ(lues[0].empreinte, sha256("debut fin"));
}

TEST(NanoContent, ArchiveMayGoFirst)
{
    QBuffer flux;
    // Held by pointer so that it can outlive the archive declared in the inner block. The
    // archive's destructor must reset Owner, because the content's destructor would otherwise use
    // a dangling pointer to complete its open entry.
    auto contenu = std::make_unique<TNanoContent>();
    {
        TNanoZip zip;
        zip.SetContainer(&flux);
        contenu->SetName(QStringLiteral("x.txt"));
        contenu->Stream().write("a");
        zip.AddContent(contenu.get(), true, false);
    }
    EXPECT_EQ(contenu->Owner(), nullptr);
    contenu.reset(); // must not touch the archive that is gone
}

// ---------------------------------------------------------------------------
// Containers

TEST(NanoZip, AttachingAContainer)
{
    QBuffer premier;
    premier.setData("vieux contenu");
    QBuffer second;
    TNanoZip zip;
    zip.SetContainer(&premier);
    EXPECT_EQ(premier.size(), 0) << "a new archive starts in an emptied buffer";
    EXPECT_TRUE(premier.isOpen());

    TNanoContent contenu;
    contenu.SetName(QStringLiteral("a"));
    contenu.Stream().write("1");
    zip.Add(&contenu);
    // QByteArray shares its data until one side changes, so this copy keeps the state as it is now
    // even if the buffer is written to later.
    const QByteArray apresEntree = premier.data();
    zip.SetContainer(&premier); // the same again: nothing happens
    EXPECT_EQ(premier.data(), apresEntree);
    EXPECT_EQ(zip.Count(), 1);
    // Once entries exist, moving to another buffer is refused and the first stays attached. The
    // archive must first be completed with SetContainer(nullptr).
    attendreErreur<EInvalidContent>([&] { zip.SetContainer(&second); }, "Contains Data");
    EXPECT_EQ(zip.Container(), &premier);

    zip.SetContainer(nullptr);
    zip.SetContainer(nullptr); // closing without a container does nothing
    // A second archive with the same writer starts from scratch.
    zip.SetContainer(&second);
    EXPECT_EQ(zip.Count(), 0);
    EXPECT_FALSE(zip.Contains(QStringLiteral("a")));
    contenu.SetName(QStringLiteral("a"));
    contenu.Stream().write("2");
    zip.Add(&contenu);
    zip.SetContainer(nullptr);
    EXPECT_TRUE(second.data().startsWith("PK\x03\x04"));
    EXPECT_EQ(lire32(second.data(), disposition(second.data()).centrale + 42), 0u)
        << "offsets start at the new buffer's start";
}

TEST(NanoZip, ArchiveBeyondTheClassicFormatIsRefused)
{
    // Entry counts are 16 bits in the end record: the 65536th entry would
    // silently wrap.
    QBuffer flux;
    TNanoZip zip;
    zip.SetCompressionMethod(Methode::cmStored);
    zip.SetContainer(&flux);
    TNanoContent contenu;
    for (int i = 0; i < 65535; ++i) {
        // Padding to five digits gives 65535 distinct names, 00000 to 65534; a repeated name would
        // be refused as a duplicate.
        contenu.SetName(QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')));
        zip.Add(&contenu);
    }
    contenu.SetName(QStringLiteral("trop"));
    attendreErreur<EInvalidContainer>([&] { zip.Add(&contenu); }, "Archive too large for the ZIP format");
    EXPECT_EQ(contenu.Owner(), nullptr);
    // The refusal leaves the archive usable: it can still be completed, with the highest count
    // that 16 bits can hold.
    zip.SetContainer(nullptr);
    const QByteArray archive = flux.data();
    EXPECT_EQ(lire16(archive, archive.size() - 22 + 10), 65535);
}

// ---------------------------------------------------------------------------
// Errors

TEST(NanoZip, ErrorsAndTheirTexts)
{
    const QByteArray donnees = "x";
    // A writer attached to its buffer and a content with one byte waiting, fresh for each case so
    // that no error carries over. The order of the members matters: the content is destroyed
    // before the writer it may belong to, and the writer before its buffer.
    struct Situation
    {
        QBuffer flux;
        TNanoZip zip;
        TNanoContent contenu;
        Situation()
        {
            zip.SetContainer(&flux);
            contenu.Stream().write("x");
        }
    };

    {
        Situation s;
        attendreErreur<EInvalidContent>([&] { s.zip.Add(nullptr); }, "Content event must be assigned");
    }
    for (const char *nom : {"", "   ", "-"}) {
        SCOPED_TRACE(nom);
        Situation s;
        s.contenu.SetName(QString::fromLatin1(nom));
        attendreErreur<EInvalidContent>([&] { s.zip.Add(&s.contenu); }, "Content name can not be blank");
        EXPECT_EQ(s.contenu.Stream().size(), 1) << "nothing lost";
    }
    for (const char *nom : {"a:b", "a*", "a?", "a\x01", "a\tb", "\x1f"}) {
        SCOPED_TRACE(nom);
        TNanoContent contenu;
        // SetName rejects these characters itself, without any archive. The temporary std::string
        // lives until the end of the whole call, so the pointer from c_str() is still valid when
        // the texts are compared.
        attendreErreur<EInvalidContent>([&] { contenu.SetName(QString::fromLatin1(nom)); },
                                        (std::string("Invalid Content name: ") + nom).c_str());
    }
    {
        Situation s;
        s.contenu.SetName(QStringLiteral("onair.xml"));
        s.zip.Add(&s.contenu);
        // The first Add cleared the content, so it needs its name again to become a duplicate.
        s.contenu.SetName(QStringLiteral("onair.xml"));
        s.contenu.Stream().write(donnees);
        attendreErreur<EInvalidContent>([&] { s.zip.Add(&s.contenu); }, "Content already in the Container");
        EXPECT_EQ(s.zip.Count(), 1);
        s.zip.SetContainer(nullptr);
        EXPECT_EQ(lire16(s.flux.data(), s.flux.size() - 22 + 10), 1);
    }
    {
        // While the content belongs to the archive, renaming is checked too.
        Situation s;
        s.contenu.SetName(QStringLiteral("a"));
        s.zip.Add(&s.contenu);
        TNanoContent deuxieme;
        deuxieme.SetName(QStringLiteral("b"));
        // Leaves the entry of deuxieme open and owned by the archive. Until it is completed
        // further down, neither another content nor closing the archive is accepted.
        s.zip.AddContent(&deuxieme, true, false);
        attendreErreur<EInvalidContent>([&] { deuxieme.SetName(QStringLiteral("a")); },
                                        "Content already in the Container");
        attendreErreur<EInvalidContent>([&] { deuxieme.SetName(QStringLiteral(" ")); },
                                        "Content name can not be blank");
        // Another content while an entry is open.
        s.contenu.SetName(QStringLiteral("c"));
        attendreErreur<EInvalidContent>([&] { s.zip.Add(&s.contenu); }, "Content Contains Data");
        attendreErreur<EInvalidContent>([&] { s.zip.SetContainer(nullptr); }, "Content Contains Data");
        s.zip.AddContent(&deuxieme, false, true);
        s.zip.SetContainer(nullptr);
        EXPECT_EQ(s.zip.Count(), 2);
    }
    {
        // Without a container the content would be cleared with nothing
        // written.
        TNanoZip zip;
        TNanoContent contenu;
        contenu.SetName(QStringLiteral("onair.xml"));
        contenu.Stream().write(donnees);
        attendreErreur<EInvalidContainer>([&] { zip.Add(&contenu); }, "Container must be assigned");
        EXPECT_EQ(contenu.Stream().size(), 1);
        EXPECT_EQ(contenu.Name(), QStringLiteral("onair.xml"));
    }
    for (Methode methode : {Methode::cmShrunk, Methode::cmImploded, Methode::cmDeflated64}) {
        Situation s;
        s.zip.SetCompressionMethod(methode);
        s.contenu.SetName(QStringLiteral("a"));
        attendreErreur<EInvalidCompressionMethod>([&] { s.zip.Add(&s.contenu); },
                                                  "Invalid Compression Compression Method");
        // The method is checked before the content is attached or a header written, so closing
        // leaves just the 22 bytes of an empty archive's end record.
        EXPECT_EQ(s.contenu.Owner(), nullptr);
        s.zip.SetContainer(nullptr);
        EXPECT_EQ(s.flux.size(), 22) << "nothing written";
    }
    {
        QBuffer lectureSeule;
        lectureSeule.open(QIODevice::ReadOnly);
        TNanoZip zip;
        // Attaching a read-only buffer is accepted here; the error appears only with the first
        // entry.
        zip.SetContainer(&lectureSeule);
        TNanoContent contenu;
        contenu.SetName(QStringLiteral("a"));
        attendreErreur<EInvalidStream>([&] { zip.Add(&contenu); }, "Unable to Write to stream");
    }
}

// ---------------------------------------------------------------------------
// The callers' shortcut

TEST(NanoZip, OneDocumentArchiveSavedToAFile)
{
    const QByteArray document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Ondivelkaster/>";
    const QByteArray archive = CreerArchiveZip(QStringLiteral("historique.xml"), document);
    EXPECT_EQ(lire16(archive, 6), 2);
    EXPECT_EQ(lire16(archive, 8), 8);
    // The entry holds the document, which the archive reads in place and
    // leaves as the caller has it.
    if (pythonDisponible()) {
        const std::vector<EntreeLue> lues = lireAilleurs(archive);
        ASSERT_EQ(lues.size(), 1u);
        EXPECT_EQ(lues[0].empreinte, sha256(document));
    }
    EXPECT_EQ(document, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Ondivelkaster/>");

    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("historique.zip"));
    ASSERT_TRUE(EnregistrerArchiveZip(chemin, archive));
    QFile fichier(chemin);
    ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
    EXPECT_EQ(fichier.readAll(), archive);
    // Saving into a folder that does not exist returns false and does not create the folder.
    EXPECT_FALSE(EnregistrerArchiveZip(dossier.filePath(QStringLiteral("absent/historique.zip")), archive));
    EXPECT_FALSE(QFile::exists(dossier.filePath(QStringLiteral("absent"))));

    EXIGER_PYTHON();
    const auto lues = lireAilleurs(archive);
    ASSERT_EQ(lues.size(), 1u);
    EXPECT_EQ(lues[0].nom, QStringLiteral("historique.xml"));
    EXPECT_EQ(lues[0].empreinte, sha256(document));
}
