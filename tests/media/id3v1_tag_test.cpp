/*
 * Tests EcrireTagID3v1 by comparing the raw bytes it leaves at the end of an MP3 with expected
 * ones. Each writing test passes pairs of a field number and a text, then reads the block back
 * through BlocID3v1. The first also reopens the file with TagLib, to see that the ID3v2 tag and
 * the audio survive.
 */
#include "engine_test_support.h"
#include "media/recording_engine.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

using namespace ondi;
using namespace ondi::test;

namespace {

// The 128-byte ID3v1 block at the end of the file.
QByteArray BlocID3v1(const QString &chemin)
{
    QFile f(chemin);
    // A shorter file would make the seek offset negative; the empty result fails the callers'
    // comparisons instead.
    if (!f.open(QIODevice::ReadOnly) || f.size() < 128)
        return {};
    f.seek(f.size() - 128);
    return f.read(128);
}

class TagID3v1 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dossier.isValid());
        m_mp3 = m_dossier.filePath(QStringLiteral("enregistrement.mp3"));
        // Both tags, as a file already tagged elsewhere would be.
        if (!CreerMp3(m_mp3, {"--add-id3v2", "--ta", "Ancien artiste", "--tt", "Titre v2"}))
            GTEST_SKIP() << "lame cannot make the MP3 fixture";
    }

    QTemporaryDir m_dossier;
    QString m_mp3;
};

TEST_F(TagID3v1, FieldsCutAndWrittenInWindows1252)
{
    // The offsets checked below show the numbering: 1 is the year at byte 93, 2 the title at 3, 3
    // the comment at 97.
    const TListIDMP3 tags{
        {2, QStringLiteral("Émission du matin — édition spéciale de Noël")},
        {1, QStringLiteral("2024")},
        {3, QStringLiteral("Prix 5 € : ça coûte vraiment trop cher")},
    };
    ASSERT_TRUE(EcrireTagID3v1(m_mp3, tags));

    const QByteArray bloc = BlocID3v1(m_mp3);
    ASSERT_EQ(bloc.left(3), "TAG");
    // Title cut at 30 characters, one Windows-1252 byte each (the em dash is 0x97).
    EXPECT_EQ(bloc.mid(3, 30),
              QByteArray("\xC9mission du matin \x97 \xE9"
                         "dition sp"));
    EXPECT_EQ(bloc.mid(93, 4), "2024");
    EXPECT_EQ(bloc.mid(97, 30),
              QByteArray("Prix 5 \x80 : \xE7"
                         "a co\xFBte vraiment t"));
    EXPECT_EQ(quint8(bloc.at(127)), 255) << "genre none";

    TagLib::MPEG::File relu(QFile::encodeName(m_mp3).constData());
    ASSERT_TRUE(relu.ID3v1Tag());
    // TagLib reads ID3v1 text as Latin-1, so the dash's byte 0x97 comes back as U+0097, while É
    // and é have the same code in both sets.
    EXPECT_EQ(QString::fromStdWString(relu.ID3v1Tag()->title().toWString()),
              QStringLiteral("Émission du matin \u0097 édition sp"));
    EXPECT_EQ(relu.ID3v1Tag()->year(), 2024u);
    // The fields not given keep what the tag held; the ID3v2 tag stays.
    EXPECT_EQ(relu.ID3v1Tag()->artist().to8Bit(true), "Ancien artiste");
    ASSERT_TRUE(relu.ID3v2Tag());
    EXPECT_EQ(relu.ID3v2Tag()->title().to8Bit(true), "Titre v2");
    EXPECT_GT(relu.audioProperties()->lengthInMilliseconds(), 900);
}

TEST_F(TagID3v1, ArtistAndYearKeptAsText)
{
    ASSERT_TRUE(EcrireTagID3v1(m_mp3, {{0, QStringLiteral("Zoë Brûlé")}, {1, QStringLiteral("199?-2000")}}));
    const QByteArray bloc = BlocID3v1(m_mp3);
    // The explicit 11 keeps the two zero bytes after the 9-character name; they show that nothing
    // of the longer "Ancien artiste" remains there.
    EXPECT_EQ(bloc.mid(33, 11),
              QByteArray("Zo\xEB"
                         " Br\xFBl\xE9\0\0",
                         11));
    EXPECT_EQ(bloc.mid(93, 4), "199?");

    // Handled as a number, this year would lose its leading zero.
    ASSERT_TRUE(EcrireTagID3v1(m_mp3, {{1, QStringLiteral("0987")}}));
    EXPECT_EQ(BlocID3v1(m_mp3).mid(93, 4), "0987");
    ASSERT_TRUE(EcrireTagID3v1(m_mp3, {{1, QStringLiteral("2024")}}));
    EXPECT_EQ(BlocID3v1(m_mp3).mid(93, 4), "2024");
}

TEST_F(TagID3v1, NotAnMp3IsRefusedAndLeftAlone)
{
    EXPECT_FALSE(EcrireTagID3v1(m_dossier.filePath("absent.mp3"), {{2, "Titre"}}));
    EXPECT_FALSE(QFile::exists(m_dossier.filePath("absent.mp3")));

    const QString texte = m_dossier.filePath("notes.mp3");
    const QByteArray contenu("Ceci n'est pas un fichier audio.\n");
    {
        // The block closes the file, and so flushes it, before the tag writer opens it.
        QFile f(texte);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenu);
    }
    EXPECT_FALSE(EcrireTagID3v1(texte, {{2, "Titre"}}));
    QFile f(texte);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), contenu);
}

} // namespace
