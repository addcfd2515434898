// The tray's picture sequence: the pictures an order shows tick after tick,
// the orders refused with their message (the old order kept), empty entries
// and orders, entries past the list, and the tooltip's length.
#include "shell/tray_animation.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <vector>

using namespace ondi;

namespace {

std::vector<int> ticks(TSequenceImages &sequence, int nombre)
{
    std::vector<int> vus;
    for (int i = 0; i < nombre; ++i)
        vus.push_back(sequence.Avancer());
    return vus;
}

} // namespace

TEST(SequenceImages, EachTickShowsTheNextEntryOfTheOrder)
{
    const struct
    {
        int images;
        const char *ordre;
        std::vector<int> attendus;
    } cas[] = {
        // Image 0 shows at load, so the first tick moves on to the second entry.
        {7, "0,2,4,5", {2, 4, 5, 0, 2, 4}},
        {7, "0,3,4,6", {3, 4, 6, 0, 3}},
        {7, "0,1", {1, 0, 1, 0}},
        {7, "0", {0, 0, 0}},
        // Commas alone: every empty entry is image 0.
        {6, ",,", {0, 0, 0, 0}},
        // No order: every image in turn.
        {6, "", {1, 2, 3, 4, 5, 0, 1}},
        // Past the list: its last picture, also for a number no int holds.
        {4, "0,9", {3, 0, 3}},
        {4, "1,99999999999", {3, 1, 3}},
        {4, "007,2", {2, 3, 2}},
    };
    for (const auto &c : cas) {
        TSequenceImages sequence;
        sequence.DefinirNombreImages(c.images);
        sequence.DefinirOrdre(QString::fromLatin1(c.ordre));
        EXPECT_EQ(ticks(sequence, int(c.attendus.size())), c.attendus) << c.ordre;
    }
}

TEST(SequenceImages, EntriesCountTheCommas)
{
    const struct
    {
        const char *ordre;
        int entrees;
    } cas[] = {{"0,2,4,5", 4}, {",,", 3}, {"", 0}, {"3", 1}, {",", 2}};
    for (const auto &c : cas) {
        TSequenceImages sequence;
        sequence.DefinirOrdre(QString::fromLatin1(c.ordre));
        EXPECT_EQ(sequence.NombreEntrees(), c.entrees) << c.ordre;
    }
}

TEST(SequenceImages, AnOrderWithAnyOtherCharacterIsRefusedAndTheOldOneStays)
{
    const QString message = QString::fromUtf8(
        "Erreur dans PiconeBarreTache : Mauvaise entrée dans NumsImageListAffiche. Mettre les numéros des images de "
        "la liste (ImageList) que vous voulez voir défiler séparés par des virgules");
    EXPECT_EQ(ExceptionNumsImageLIstAffiche::Message(), message);
    for (const char *refuse : {"0;1", "0, 2", "-1", "1a", "٣"}) {
        TSequenceImages sequence;
        sequence.DefinirNombreImages(7);
        sequence.DefinirOrdre(QStringLiteral("0,2,4,5"));
        sequence.Avancer();
        try {
            sequence.DefinirOrdre(QString::fromUtf8(refuse));
            ADD_FAILURE() << refuse << " was accepted";
        } catch (const ExceptionNumsImageLIstAffiche &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), message) << refuse;
        }
        EXPECT_EQ(sequence.Ordre(), QStringLiteral("0,2,4,5")) << refuse;
        EXPECT_EQ(ticks(sequence, 2), (std::vector<int>{4, 5})) << "the sequence goes on: " << refuse;
    }
}

// The position is kept across a change of order: a shorter order wraps at
// the next tick, a longer one goes on from there.
TEST(SequenceImages, ANewOrderKeepsThePosition)
{
    TSequenceImages sequence;
    sequence.DefinirNombreImages(7);
    sequence.DefinirOrdre(QStringLiteral("0,2,4,5"));
    EXPECT_EQ(ticks(sequence, 3), (std::vector<int>{2, 4, 5}));
    EXPECT_EQ(sequence.Position(), 3);
    sequence.DefinirOrdre(QStringLiteral("0"));
    EXPECT_EQ(ticks(sequence, 2), (std::vector<int>{0, 0}));

    sequence.DefinirOrdre(QStringLiteral("0,2,4,5"));
    sequence.Avancer();
    sequence.DefinirOrdre(QStringLiteral("0,3,4,6"));
    EXPECT_EQ(ticks(sequence, 3), (std::vector<int>{4, 6, 0}));
}

TEST(SequenceImages, WithoutPicturesNothingMovesAndAPictureOutsideTheListIsNotShown)
{
    TSequenceImages vide;
    EXPECT_EQ(vide.Avancer(), -1);
    EXPECT_EQ(vide.Position(), 0);

    TSequenceImages sequence;
    sequence.DefinirNombreImages(4);
    const struct
    {
        int index;
        bool affichable;
    } cas[] = {{0, true}, {3, true}, {4, false}, {7, false}, {-1, false}};
    for (const auto &c : cas) {
        EXPECT_EQ(sequence.AfficherImage(c.index), c.affichable) << c.index;
        EXPECT_EQ(sequence.IndexAffiche(), c.index);
    }
    // No order from an index past the list: back to the first picture.
    sequence.DefinirOrdre(QString());
    sequence.AfficherImage(7);
    EXPECT_EQ(sequence.Avancer(), 0);
    EXPECT_FALSE(ImageAffichable(256, 300)) << "the tray shows at most 256 pictures";
    EXPECT_TRUE(ImageAffichable(255, 300));
}

TEST(InfobullePlateau, KeepsTheFirst127Characters)
{
    const QString long200 = QString(120, u'é') + QString(80, u'x');
    const struct
    {
        QString texte, attendu;
    } cas[] = {
        {long200, long200.left(127)},
        {QString(127, u'a'), QString(127, u'a')},
        {QStringLiteral("Ondivelkaster 1.2.3.4 - Radio X"), QStringLiteral("Ondivelkaster 1.2.3.4 - Radio X")},
        {QString(), QString()},
    };
    for (const auto &c : cas)
        EXPECT_EQ(InfobullePlateau(c.texte), c.attendu) << c.texte.size();
    EXPECT_EQ(InfobullePlateau(long200).size(), 127);
}
