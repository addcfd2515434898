// Audio CDs without a drive: the ISRC decoding, the sub-channel scan and the
// table of contents against a scripted drive, and a whole disc from a BIN/CUE
// image written at test time.
#include "media/cd_info.h"
#include "media/pcm_source.h"

#include "support/cd_image.h"
#include "support/environment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <tuple>
#include <functional>
#include <optional>

using namespace ondi;

namespace {

using TrameQ = std::array<uint8_t, 12>;

// The ISRC "FRZ039800212" as a mode-3 Q frame (control 0, ADR 3).
constexpr TrameQ kTrameISRC = {0x03, 0x5A, 0x2A, 0x80, 0x0C, 0x98, 0x00, 0x21, 0x20, 0x00, 0x12, 0x34};
// Another ISRC, "USRC17607839".
constexpr TrameQ kAutreISRC = {0x03, 0x96, 0x38, 0x93, 0x04, 0x76, 0x07, 0x83, 0x90, 0x00, 0x56, 0x78};
// A position frame (ADR 1), the usual Q content between ISRC frames.
constexpr TrameQ kTramePosition = {0x01, 0x01, 0x01, 0x00, 0x00, 0x10, 0x00, 0x00, 0x02, 0x10, 0x00, 0x00};

// A READ CD request as the drive received it, recorded whether it was accepted or refused, so read
// counts in the tests include the failed attempts.
struct Lecture
{
    qint64 Lba;
    int Secteurs;
};

// A drive answering READ TOC with its bytes and READ CD with sectors whose
// sub-channel carries the Q frame given for their address.
class LecteurSimule final : public TTransportMMC
{
public:
    // Raw reply to READ TOC. It may be shorter than what its own header announces; the copy then
    // stops at its end and leaves the rest of the caller's buffer untouched.
    QByteArray Toc;
    bool TocAccepte = true;
    // A sector with no value gets a frame of twelve zero bytes, which has ADR 0 and so is neither
    // a position frame nor an ISRC frame.
    std::function<std::optional<TrameQ>(qint64)> Q = [](qint64) { return std::nullopt; };
    std::function<bool(qint64, int)> Accepte = [](qint64, int) { return true; };
    std::vector<Lecture> Lectures;
    std::vector<unsigned> AllocationsToc;
    // Set by a wrong command and not cleared by later good ones. The drive does not stop on it, so
    // a test must check the flag after the calls.
    bool CommandeMalFormee = false;

    // Dispatches on the operation code in byte 0 of the command. Each known command is checked for
    // shape, logged, then refused or answered, in that order, so a refused command is still
    // verified and counted.
    bool Executer(std::span<const uint8_t> c, bool entree, int delai, uint8_t *tampon, unsigned longueur) override
    {
        if (!entree || delai != 3)
            CommandeMalFormee = true;
        if (c[0] == 0x43) {
            // The allocation length in bytes 7 and 8, big-endian, has to match the buffer actually
            // passed. Bit 0x02 of byte 1 must be clear: set, it would ask for minute/second/frame
            // addresses instead of LBAs.
            if (c.size() != 10 || (c[1] & 0x02) != 0 || c[2] != 0 || ((c[7] << 8) | c[8]) != int(longueur))
                CommandeMalFormee = true;
            AllocationsToc.push_back(longueur);
            if (!TocAccepte)
                return false;
            std::copy_n(Toc.constData(), std::min<qsizetype>(Toc.size(), longueur), tampon);
            return true;
        }
        if (c[0] == 0xBE) {
            // The start address is big-endian in bytes 2 to 5. The top byte is widened before the
            // shift so that it cannot overflow an int.
            const qint64 lba = (qint64(c[2]) << 24) | (c[3] << 16) | (c[4] << 8) | c[5];
            const int n = c[8];
            // A sector takes 2448 bytes: 2352 of audio followed by 96 of raw sub-channel data. A
            // six-sector read therefore needs a buffer of 14688 bytes.
            if (c.size() != 12 || c[9] != 0xF8 || c[10] != 0x01 || longueur != 2448u * unsigned(n))
                CommandeMalFormee = true;
            Lectures.push_back({lba, n});
            if (!Accepte(lba, n))
                return false;
            for (int s = 0; s < n; ++s) {
                // The audio part of the sector is left unwritten, since the scan is judged on the
                // sub-channel alone.
                uint8_t *sousCanal = tampon + s * 2448 + 2352;
                // Q is spread over the 96 bytes, one bit in bit 6 of each, most significant bit of
                // the frame first. For a frame starting with 0x03, bytes 0 to 5 have bit 6 clear
                // and bytes 6 and 7 have it set. The mask 0xBF keeps the noise out of that bit.
                const TrameQ q = Q(lba + s).value_or(TrameQ{});
                // The other sub-channels' bits are noise the reader must ignore.
                for (int i = 0; i < 96; ++i)
                    sousCanal[i] = uint8_t(0xBF & (0x95 + i * 7)) | ((q[i / 8] & (0x80 >> (i % 8))) ? 0x40 : 0);
            }
            return true;
        }
        CommandeMalFormee = true;
        return false;
    }
};

TEST(CDInfo, DecodesAndShowsISRC)
{
    const struct
    {
        // The characters start at byte 1. For kTrameISRC, 5A 2A 80 0C gives the 6-bit values 22,
        // 34, 42, 0 and 3, which plus 48 are F, R, Z, 0 and 3. Two filler bits follow, then the
        // nibbles 9, 8, 0, 0, 2, 1, 2 are the digits.
        TrameQ Trame;
        const char *ISRC;
        // The displayed form cuts the twelve characters into groups of 2, 3, 2 and 5.
        const char *Affiche;
    } cas[] = {
        {kTrameISRC, "FRZ039800212", "FR-Z03-98-00212"},
        {kAutreISRC, "USRC17607839", "US-RC1-76-07839"},
        // Five 6-bit characters then seven 4-bit digits, each plus 48.
        {{0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "ooooo\?\?\?\?\?\?\?", "oo-ooo-\?\?-\?\?\?\?\?"},
    };
    for (const auto &c : cas) {
        const QString isrc = DecoderISRC(c.Trame);
        EXPECT_EQ(isrc, QLatin1String(c.ISRC));
        EXPECT_EQ(FormaterISRC(isrc), QLatin1String(c.Affiche));
    }
    // The twelfth character sits in the high nibble of byte 8, so a frame needs at least nine
    // bytes to hold a whole ISRC.
    EXPECT_EQ(DecoderISRC(std::array<uint8_t, 8>{}), QString()) << "a short frame decodes to nothing";
    // A text too short to be an ISRC comes back unchanged instead of being cut into groups.
    EXPECT_EQ(FormaterISRC(QStringLiteral("?")), QStringLiteral("?"));
}

// The sub-channel scan from sector 5000: which Q frames confirm an ISRC, and
// how far and how often the drive is read.
TEST(CDInfo, ScansTheQSubChannelWithinItsBounds)
{
    constexpr qint64 debut = 5000;
    using Trames = std::map<qint64, TrameQ>;
    // Puts the same frame on 1100 sectors, 100 beyond the bound, so a scan that ran too far would
    // still meet frames and show up in the read count.
    auto partout = [](const TrameQ &t) {
        Trames m;
        for (qint64 s = 0; s < 1100; ++s)
            m[debut + s] = t;
        return m;
    };
    const struct
    {
        // Sectors are read six at a time, so a full scan of 1000 takes 166 reads of six and a last
        // one of four, 167 in all. Two equal frames at offsets 10 and 11 both fall in the second
        // read, hence 2.
        const char *Cas;
        Trames Q;
        std::function<bool(qint64, int)> Accepte;
        const char *ISRC;
        int LecturesAttendues; // -1: not checked
    } cas[] = {
        {"two equal frames in a row", {{debut + 10, kTrameISRC}, {debut + 11, kTrameISRC}}, nullptr, "FRZ039800212", 2},
        {"equal frames apart, position frames between",
         [] {
             Trames m;
             // Position frames surround both ISRC frames and must not reset the confirmation.
             // Offset 140 lies in the read covering 138 to 143, the 24th.
             for (qint64 s = 0; s < 300; ++s)
                 m[debut + s] = kTramePosition;
             m[debut + 40] = kTrameISRC;
             m[debut + 140] = kTrameISRC;
             return m;
         }(),
         nullptr, "FRZ039800212", 24},
        {"a different frame restarts the confirmation",
         {{debut + 3, kTrameISRC}, {debut + 4, kAutreISRC}, {debut + 5, kAutreISRC}},
         nullptr,
         "USRC17607839",
         1},
        {"one frame only", {{debut + 10, kTrameISRC}}, nullptr, "", 167},
        {"control nibble not 0", partout(TrameQ{0x13, 0x5A, 0x2A, 0x80, 0x0C, 0x98, 0x00, 0x21, 0x20}), nullptr, "",
         167},
        {"byte 1 zero is never confirmed", partout(TrameQ{0x03, 0x00, 0x2A, 0x80, 0x0C, 0x98, 0x00, 0x21, 0x20}),
         nullptr, "", 167},
        {"the last two sectors of the bound",
         {{debut + 998, kTrameISRC}, {debut + 999, kTrameISRC}},
         nullptr,
         "FRZ039800212",
         167},
        {"one sector past the bound", {{debut + 999, kTrameISRC}, {debut + 1000, kTrameISRC}}, nullptr, "", 167},
        {"six-sector reads refused: one at a time",
         {{debut + 7, kTrameISRC}, {debut + 8, kTrameISRC}},
         [](qint64, int n) { return n == 1; },
         "FRZ039800212",
         18},
        {"every read fails: 100 failures", partout(kTrameISRC), [](qint64, int) { return false; }, "", 200},
        {"failures below 100 are retried at the same sector",
         {{debut + 1, kTrameISRC}, {debut + 2, kTrameISRC}},
         [n = std::make_shared<int>(0)](qint64, int) { return ++*n > 2 * 99; },
         "FRZ039800212",
         199},
    };
    // A refused six-sector read is followed by a one-sector read at the same address, so a sector
    // can cost two requests. With six refused, offsets 0 to 8 take 9 x 2 = 18 reads. With
    // everything refused, 100 failures take 200. With 198 requests refused, 99 failures pass and
    // the 199th read finds both frames.
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Cas);
        LecteurSimule lecteur;
        lecteur.Q = [&](qint64 lba) -> std::optional<TrameQ> {
            const auto it = c.Q.find(lba);
            return it == c.Q.end() ? std::nullopt : std::optional(it->second);
        };
        // A null function in the table keeps the drive's default, which accepts all reads.
        if (c.Accepte)
            lecteur.Accepte = c.Accepte;
        EXPECT_EQ(LireISRCSousCanal(lecteur, int(debut)), QLatin1String(c.ISRC));
        EXPECT_FALSE(lecteur.CommandeMalFormee);
        if (c.LecturesAttendues >= 0) {
            EXPECT_EQ(int(lecteur.Lectures.size()), c.LecturesAttendues);
        }
        // Refused requests are checked too: even an attempt that fails must stay within the bound.
        for (const Lecture &l : lecteur.Lectures) {
            EXPECT_GE(l.Lba, debut);
            EXPECT_LE(l.Lba + l.Secteurs, debut + 1000) << "read past the 1000-sector bound";
            // A length other than 6 or 1 is allowed just for the read that ends on the bound, here
            // four sectors from 5996 to 6000.
            EXPECT_TRUE(l.Secteurs == 6 || l.Secteurs == 1 || l.Lba + l.Secteurs == debut + 1000);
        }
    }
}

// A table of contents as a drive sends it: 4 header bytes, then 8-byte
// descriptors (control/ADR, track number, start LBA big-endian).
QByteArray Toc(const std::vector<std::array<int, 3>> &descripteurs, int longueurAnnoncee = -1)
{
    QByteArray toc(4, 0);
    for (const auto &[controle, piste, lba] : descripteurs) {
        // The address takes the last four bytes, high byte first: 15000 is 0x3A98 and is sent as
        // 00 00 3A 98.
        const char d[8] = {0,        char(controle), char(piste), 0, char(lba >> 24), char(lba >> 16), char(lba >> 8),
                           char(lba)};
        toc.append(d, 8);
    }
    // The announced length does not count its own two bytes: four descriptors make 36 bytes and
    // announce 34. A non-negative argument replaces it, to simulate a drive that announces more
    // than it sends.
    const int l = longueurAnnoncee >= 0 ? longueurAnnoncee : int(toc.size()) - 2;
    toc[0] = char(l >> 8);
    toc[1] = char(l);
    toc[3] = 1;
    return toc;
}

TEST(CDInfo, ReadsTheTableOfContents)
{
    const struct
    {
        const char *Cas;
        QByteArray Toc;
        bool Accepte;
        // One audio track found is enough for success; the call fails when no track could be
        // placed.
        bool Resultat;
        std::vector<int> Lbas; // per track, -1: no device
    } cas[] = {
        {"audio tracks then a data track",
         Toc({{0x10, 1, 0}, {0x10, 2, 15000}, {0x14, 3, 30000}, {0x14, 0xAA, 45000}}),
         true,
         true,
         {0, 15000, -1}},
        {"more bytes announced than held", Toc({{0x10, 1, 0}, {0x10, 2, 15000}}, 0x0400), true, true, {0, 15000, -1}},
        {"the largest announce", Toc({{0x10, 1, 150}}, 0xFFFF), true, true, {150, -1, -1}},
        {"track numbers above the count or zero",
         Toc({{0x10, 7, 100}, {0x10, 0, 200}, {0x10, 4, 300}}),
         true,
         false,
         {-1, -1, -1}},
        {"a track number above the count among good ones",
         Toc({{0x10, 1, 0}, {0x10, 200, 9}, {0x10, 3, 700}}),
         true,
         true,
         {0, -1, 700}},
        {"a header alone", Toc({}), true, false, {-1, -1, -1}},
        {"nothing at all", QByteArray(), true, false, {-1, -1, -1}},
        {"the drive refuses", Toc({{0x10, 1, 0}}), false, false, {-1, -1, -1}},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Cas);
        LecteurSimule lecteur;
        lecteur.Toc = c.Toc;
        lecteur.TocAccepte = c.Accepte;
        // The list is sized and numbered before the call, and descriptors can only fill entries
        // that exist. Number 0, numbers above 3 and the lead-out 0xAA match none of them.
        TCDTrackList pistes(3);
        for (int i = 0; i < 3; ++i)
            pistes[size_t(i)].Numero = i + 1;
        EXPECT_EQ(LireTableDesMatieres(lecteur, pistes), c.Resultat);
        EXPECT_FALSE(lecteur.CommandeMalFormee);
        for (size_t i = 0; i < 3; ++i) {
            // A track is readable once it has a device. The data track, marked by bit 0x04 of its
            // control, gets none, and its address 30000 is not kept: LBA stays 0.
            EXPECT_EQ(pistes[i].Peripherique != nullptr, c.Lbas[i] >= 0) << "track " << i + 1;
            EXPECT_EQ(pistes[i].LBA, std::max(c.Lbas[i], 0)) << "track " << i + 1;
        }
        // The announced length is read from the scripted bytes, so the check is skipped when there
        // are fewer than two of them, and when the drive refuses the command.
        if (c.Accepte && c.Toc.size() >= 2) {
            ASSERT_EQ(lecteur.AllocationsToc.size(), 2u);
            EXPECT_EQ(lecteur.AllocationsToc[0], 4u);
            const unsigned annonce = (quint8(c.Toc[0]) << 8) | quint8(c.Toc[1]);
            // The first request fetches the 4-byte header to learn the length, the second asks for
            // that length plus 4. An announce of 0x0400 gives 1028. An announce of 0xFFFF is first
            // limited to 65531, so the sum stays at 65535 and fits the 16-bit field.
            EXPECT_EQ(lecteur.AllocationsToc[1], std::min(annonce, 0xFFFFu - 4) + 4);
        }
    }

    // The data track's ISRC is never asked of the drive: its row keeps "?".
    LecteurSimule lecteur;
    lecteur.Toc = Toc({{0x10, 1, 0}, {0x14, 2, 30000}});
    lecteur.Q = [](qint64) { return std::optional(kTrameISRC); };
    TCDTrackList pistes(2);
    pistes[0].Numero = 1;
    pistes[1].Numero = 2;
    ASSERT_TRUE(LireTableDesMatieres(lecteur, pistes));
    // The data track is asked first, while the log is still empty, so that a read made for it
    // could not be hidden by those of track 1.
    EXPECT_EQ(pistes[1].LireISRC(), QString());
    EXPECT_TRUE(lecteur.Lectures.empty());
    EXPECT_EQ(pistes[0].LireISRC(), QStringLiteral("FRZ039800212"));
    // The count is taken after the first successful scan; an unchanged count after the second call
    // shows that the ISRC was kept with the track.
    const size_t lectures = lecteur.Lectures.size();
    EXPECT_EQ(pistes[0].LireISRC(), QStringLiteral("FRZ039800212"));
    EXPECT_EQ(lecteur.Lectures.size(), lectures) << "a known ISRC is not scanned again";
}

// Writes a fresh two-track image into a temporary directory for each test, so a test may add files
// beside it without affecting the others. The directory goes away with the fixture.
class ImageCD : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running without an image.
        ASSERT_TRUE(m_dossier.isValid());
        m_image = test::EcrireImageCD(m_dossier.path());
    }
    QTemporaryDir m_dossier;
    test::TImageCD m_image;
};

TEST_F(ImageCD, GivesTracksLengthsTextCatalogueAndISRC)
{
    EXPECT_TRUE(EstSourceCD(m_image.Cue));
    EXPECT_FALSE(EstSourceCD(m_dossier.path()));
    TCDInfos cd;
    ASSERT_TRUE(cd.Ouvrir(m_image.Cue));
    ASSERT_EQ(cd.Pistes().size(), 2u);
    // Titles, names and the catalogue number are compared after this call, which needs a disc
    // opened successfully beforehand.
    ASSERT_TRUE(cd.LireTexte());
    EXPECT_EQ(cd.UPC(), QStringLiteral("3760123456789"));
    const struct
    {
        // Track 1 starts at sector 0, so track 2 starts at the sector count of track 1.
        int Longueur, LBA;
        // A field the disc does not give for a track is expected as an empty string, as for the
        // lyricist and composer of track 2.
        const char *Titre, *Interprete, *Parolier, *Compositeur, *ISRC;
    } attendu[] = {
        {3, 0, "Première", "Artiste Un", "Auteur Un", "Compositeur Un", "FRZ039800212"},
        {4, test::SecteursPiste1, "Seconde", "Artiste Deux", "", "", "USRC17607839"},
    };
    for (size_t i = 0; i < 2; ++i) {
        TCDTrackItem &p = cd.Pistes()[i];
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(p.Numero, int(i) + 1);
        EXPECT_EQ(p.Longueur, attendu[i].Longueur);
        EXPECT_EQ(p.LBA, attendu[i].LBA);
        EXPECT_EQ(p.Titre, QString::fromUtf8(attendu[i].Titre));
        EXPECT_EQ(p.Interprete, QString::fromUtf8(attendu[i].Interprete));
        EXPECT_EQ(p.Parolier, QString::fromUtf8(attendu[i].Parolier));
        EXPECT_EQ(p.Compositeur, QString::fromUtf8(attendu[i].Compositeur));
        EXPECT_EQ(p.LireISRC(), QLatin1String(attendu[i].ISRC));
    }
}

// The samples of a track are that track's own: the zero crossings of the
// left channel give its tone's frequency.
TEST_F(ImageCD, TrackSourceReadsTheTracksOwnSectors)
{
    for (const auto &[piste, secteurs, frequence] : {std::tuple{1, test::SecteursPiste1, test::FrequencePiste1},
                                                     std::tuple{2, test::SecteursPiste2, test::FrequencePiste2}}) {
        SCOPED_TRACE(piste);
        auto source = OuvrirSourcePisteCD(m_image.Cue, piste);
        ASSERT_NE(source, nullptr);
        // One second of CD audio is 44100 frames of 4 bytes, 176400 bytes, which makes 75 sectors
        // of 2352 bytes.
        EXPECT_NEAR(source->Infos().DureeSecondes, secteurs * 2352 / 176400.0, 1e-9);
        std::vector<uint8_t> pcm;
        // Lire appends to the vector and returns false at the end, so the loop collects the whole
        // track. The exact size below would reveal sectors missing or taken from the neighbouring
        // track.
        while (source->Lire(pcm)) {
        }
        ASSERT_EQ(pcm.size(), size_t(secteurs) * 2352);
        int passages = 0;
        // Steps one stereo frame at a time, starting at the second so there is a previous one to
        // compare with. The left sample is the first two bytes, low byte first.
        for (size_t i = 4; i + 1 < pcm.size(); i += 4) {
            const auto avant = qint16(pcm[i - 4] | (pcm[i - 3] << 8));
            const auto v = qint16(pcm[i] | (pcm[i + 1] << 8));
            passages += (avant < 0) != (v < 0);
        }
        // A tone crosses zero twice per period, so half the crossings divided by the seconds is
        // its frequency: 880 crossings in one second mean 440 Hz. The 2% margin absorbs the
        // periods cut at the ends.
        EXPECT_NEAR(passages / 2.0 / (pcm.size() / 176400.0), frequence, frequence * 0.02);

        // A jump lands on the frame and reads from there.
        ASSERT_TRUE(source->Positionner(176400 + 3));
        // The jump asked for byte 176403, three bytes into a frame. Reading has to resume at
        // 176400, the start of that frame, otherwise channels and sample bytes would be shifted.
        std::vector<uint8_t> suite;
        ASSERT_TRUE(source->Lire(suite));
        ASSERT_GE(suite.size(), 4u);
        EXPECT_TRUE(std::equal(suite.begin(), suite.begin() + 64, pcm.begin() + 176400));
    }
    // Track numbers start at 1 and the image has two, so 3 and 0 fall just outside on either side.
    EXPECT_EQ(OuvrirSourcePisteCD(m_image.Cue, 3), nullptr);
    EXPECT_EQ(OuvrirSourcePisteCD(m_image.Cue, 0), nullptr);
}

TEST_F(ImageCD, UnreadableDiscsGiveNoTracks)
{
    const QString sansBin = m_dossier.filePath(QStringLiteral("sans-bin.cue"));
    QByteArray feuille = test::LireFichier(m_image.Cue);
    // The sheet itself stays well formed; just the name of the data file it refers to is changed
    // to one that does not exist.
    feuille.replace("disque.bin", "absent.bin");
    test::EcrireFichier(sansBin, feuille);
    const QString vide = m_dossier.filePath(QStringLiteral("vide.cue"));
    test::EcrireFichier(vide, "");
    // Besides the two sheets written above, the list has a missing file, a directory and a device
    // that reads as empty.
    for (const QString &chemin : {sansBin, vide, m_dossier.filePath(QStringLiteral("absent.cue")), m_dossier.path(),
                                  QStringLiteral("/dev/null")}) {
        SCOPED_TRACE(chemin.toStdString());
        TCDInfos cd;
        EXPECT_FALSE(cd.Ouvrir(chemin));
        EXPECT_TRUE(cd.Pistes().empty());
        EXPECT_EQ(OuvrirSourcePisteCD(chemin, 1), nullptr);
    }
    // A disc opened before is forgotten by a failed opening.
    TCDInfos cd;
    // The same object is used for both openings, so tracks left over from the first would be
    // visible after the second.
    ASSERT_TRUE(cd.Ouvrir(m_image.Cue));
    EXPECT_FALSE(cd.Ouvrir(sansBin));
    EXPECT_TRUE(cd.Pistes().empty());
    EXPECT_FALSE(cd.LireTexte());
}

} // namespace
