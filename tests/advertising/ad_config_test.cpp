// The advertising configuration's rules: the least gap between ad minutes
// and the stored minutes' load, the rows of the pattern drawing, the page's
// keys, and what a change of interface does to the files the playout
// software reads (on temporary folders, through fake driver tools).
#include "advertising/ad_config_rules.h"
#include "advertising/fake_interface_tools.h"
#include "foundation/configuration.h"
#include "support/database_fixture.h"
#include "support/environment.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

// Turns plain UTF-8 literals into a QStringList, so that the expected rows in the tables below can
// be written as braced lists of C strings.
QStringList liste(std::initializer_list<const char *> textes)
{
    QStringList l;
    for (const char *t : textes)
        l.append(QString::fromUtf8(t));
    return l;
}

} // namespace

// --- Minutes --------------------------------------------------------------------------

TEST(PubConfigMinutes, EcartCirculaire)
{
    // The distance is measured round the hour and compared strictly: 58 and 2 are 4 minutes apart,
    // too close for a gap of 5, while 58 and 3 are exactly 5 apart and pass. The result does not
    // depend on the order of the two minutes, hence the pair 58, 2 and 2, 58. With 10 and 57 the
    // short way round is 13 minutes, below 15, although the plain difference is 47.
    const struct
    {
        int a, b, ecart;
        bool insuffisant;
    } cas[] = {
        {58, 2, 5, true},   {58, 3, 5, false},   {2, 58, 5, true},   {0, 0, 5, true},
        {30, 25, 5, false}, {30, 26, 5, true},   {0, 59, 2, true},   {59, 1, 2, false},
        {10, 57, 15, true}, {10, 40, 15, false}, {118, 62, 5, true}, // taken modulo 60: 58 and 2
    };
    for (const auto &c : cas)
        EXPECT_EQ(EcartMinuteInsuffisant(c.a, c.b, c.ecart), c.insuffisant) << c.a << " " << c.b << " " << c.ecart;
}

TEST(PubConfigMinutes, VerifierEcartAvecLesMinutesListees)
{
    // The candidate is measured against both listed minutes, again round the hour: 57 is 3 minutes
    // before 0 and is refused, 55 is 5 minutes before it and is accepted.
    const QList<int> minutes = {0, 30};
    EXPECT_FALSE(VerifierEcartMinute(57, minutes, 5));
    EXPECT_FALSE(VerifierEcartMinute(3, minutes, 5));
    EXPECT_TRUE(VerifierEcartMinute(55, minutes, 5));
    EXPECT_TRUE(VerifierEcartMinute(5, minutes, 5));
    // A listed minute is too close to itself, unless it is the one left out.
    EXPECT_FALSE(VerifierEcartMinute(30, minutes, 5));
    // The fourth argument is a position in the list, not a minute: 1 leaves out minutes[1], which
    // is 30, so the candidate 30 is compared with 0 alone. This is what lets a listed minute be
    // checked while it is being edited.
    EXPECT_TRUE(VerifierEcartMinute(30, minutes, 5, 1));
    // Leaving out one entry does not relax the rule for the others: 58 is still 2 minutes from 0.
    EXPECT_FALSE(VerifierEcartMinute(58, minutes, 5, 1));
    EXPECT_EQ(MinuteDeuxChiffres(5), QStringLiteral("05"));
    EXPECT_EQ(MinuteDeuxChiffres(30), QStringLiteral("30"));
}

TEST(PubConfigMinutes, ChargementDuTexteStocke)
{
    // Loading sorts, removes duplicates and then applies the gap, so the result does not depend on
    // the order of the text. With "10,13,16" and a gap of 5, 10 goes because 13 is 3 minutes away,
    // then 13 goes because of 16, and 16 stays. The same chain reduces "00,04,08,12" to its last
    // minute. A damaged item is dropped whole: "15;x" does not yield 15, and "0x1e" is not read as
    // hexadecimal.
    const struct
    {
        const char *texte;
        int ecart;
        QList<int> attendues;
    } cas[] = {
        {"", 5, {}},
        {"30,00", 5, {0, 30}},
        {"30,00,30,0", 5, {0, 30}},         // duplicates, "0" and "00" alike
        {"05,60,-1,45,99", 5, {5, 45}},     // outside 0..59
        {"10,13,16", 5, {16}},              // of two close minutes the first goes
        {"02,58", 5, {58}},                 // close across the hour
        {"02,58", 3, {2, 58}},              // a smaller gap keeps both
        {"abc,,15;x, 40 ,0x1e", 5, {40}},   // damaged items are dropped
        {"00 20 40", 5, {0, 20, 40}},       // blanks separate items too
        {"00,05,10,15", 5, {0, 5, 10, 15}}, // exactly the gap is enough
        {"00,04,08,12", 5, {12}},
    };
    for (const auto &c : cas)
        EXPECT_EQ(ChargerMinutesPublicites(QString::fromUtf8(c.texte), c.ecart), c.attendues) << c.texte;
    // The reverse direction pads to two digits and joins with commas, a form that
    // ChargerMinutesPublicites reads back. An empty list gives an empty text.
    EXPECT_EQ(TexteMinutesPublicites({0, 5, 45}), QStringLiteral("00,05,45"));
    EXPECT_EQ(TexteMinutesPublicites({}), QString());
}

// --- Pattern rows ---------------------------------------------------------------------

TEST(PubConfigSchema, Lignes)
{
    const struct
    {
        int maximum, ratio;
        bool intro, fin, logo;
        QStringList attendues;
    } cas[] = {
        {3, 3, false, false, false, liste({"PPP", "PP", "P"})},
        {3, 3, false, false, true, liste({"PPP", "PP", "P", "L"})},
        {8, 3, false, false, false, liste({"PPAPPAPP", "PPPAPPP", "PPAPPP", "PPAPP", "PAPP", "PPP", "PP", "P"})},
        {3, 1, false, false, false, liste({"PAP", "AP", "P"})},
        {3, 3, true, true, false, liste({"IPPPF", "IPPF", "IPF"})},
        {2, 3, true, false, true, liste({"IPP", "IP", "L"})},
        {0, 3, false, false, false, {}},
        {0, 3, true, true, true, liste({"L"})},
    };
    for (const auto &c : cas)
        EXPECT_EQ(LignesSchemaPublicites(c.maximum, c.ratio, c.intro, c.fin, c.logo), c.attendues)
            << c.maximum << "/" << c.ratio << " " << c.intro << c.fin << c.logo;
}

// A folder draws its letter only when it is not the destination itself, in
// either spelling of the same folder.
TEST(PubConfigSchema, DossiersUtilisesSelonLaDestination)
{
    QTemporaryDir racine;
    ASSERT_TRUE(racine.isValid());
    const QString destination = racine.filePath(QStringLiteral("dest"));
    const QString jingles = racine.filePath(QStringLiteral("jingles"));
    ASSERT_TRUE(QDir().mkpath(destination));
    ASSERT_TRUE(QDir().mkpath(jingles));

    // Two spots with a ratio of 3 leave no place for an A, so the rows show nothing but the effect
    // of the folders. The first two jingle folders below are the destination written in other
    // ways, one with a trailing slash and one through "..", and an empty logo folder counts as
    // unused. That is why neither I, F nor L is expected.
    TReglagesPublicites r;
    r.Maximum = 2;
    r.Ratio = 3;
    r.Mode = kInterfaceDossier;
    r.RepertoireDestination = destination;
    r.RepertoireDecrochages = destination + QStringLiteral("/");
    r.RepertoireRaccrochages = destination + QStringLiteral("/../dest");
    r.RepertoireLogos = QString();
    EXPECT_EQ(DossierDestinationPublicites(r), destination);
    EXPECT_EQ(LignesSchemaPublicites(r), liste({"PP", "P"}));

    r.RepertoireDecrochages = jingles;
    r.RepertoireLogos = racine.filePath(QStringLiteral("logos")); // need not exist
    EXPECT_EQ(LignesSchemaPublicites(r), liste({"IPP", "IP", "L"}));

    // In playlist mode the destination is the playlist's folder.
    r.Mode = kInterfacePlaylist;
    r.FichierPlaylist = jingles + QStringLiteral("/pub.pls");
    // The folder of a playlist comes back with a trailing slash while RepertoireDecrochages has
    // none, so the comparison that follows also has to see through that difference.
    EXPECT_EQ(DossierDestinationPublicites(r), jingles + QStringLiteral("/"));
    EXPECT_EQ(LignesSchemaPublicites(r), liste({"PPF", "PF", "L"}));
}

// --- Keys -----------------------------------------------------------------------------

class PubConfigCles : public test::FixtureBase
{
protected:
    // Runs the read side of each configuration key, which loads the stored value into the settings
    // of c. The tests call it again after each write, since a stored value has no effect on c
    // before then.
    void lire(TConfigurationPublicites &c)
    {
        for (const TCleConfiguration &cle : c.ClesConfiguration())
            cle.lire();
    }
};

TEST_F(PubConfigCles, DefautsBornesEtModeSelonLaDestination)
{
    // This test has not written a key yet, so the first reading shows the defaults.
    TConfigurationPublicites c;
    lire(c);
    EXPECT_FALSE(c.Reglages.Actif);
    EXPECT_EQ(c.Reglages.Maximum, 5);
    EXPECT_EQ(c.Reglages.Ratio, 3);
    EXPECT_TRUE(c.Reglages.Minutes.isEmpty());
    EXPECT_FALSE(c.Reglages.RepertoireDestination.isEmpty());
    // The logos' default is a folder of its own, never the destination.
    EXPECT_EQ(c.Reglages.RepertoireLogos, c.Reglages.RepertoireDestination + QStringLiteral("Logos/"));
    EXPECT_TRUE(DossierPublicitesUtilise(c.Reglages.RepertoireLogos, c.Reglages));
    // A mode never chosen follows the destination, which defaults to a folder.
    EXPECT_EQ(c.Reglages.Mode, kInterfaceDossier);

    // An empty destination that was stored on purpose is kept and not replaced by the default.
    // With no folder to write to, a mode that was never chosen falls to the playlist.
    EcrireConfiguration(QStringLiteral("Publicités Répertoire Destination"), QString());
    lire(c);
    EXPECT_EQ(c.Reglages.Mode, kInterfacePlaylist);
    // A stored 2 stands for the folder mode, 1 for the playlist. The explicit choice wins over the
    // deduction from the destination, which is still empty here.
    EcrireConfigurationEntier(QStringLiteral("Publicités Interface Playlist"), 2);
    lire(c);
    EXPECT_EQ(c.Reglages.Mode, kInterfaceDossier);

    // Values out of range are brought to the nearest bound on reading: 50 becomes 20 and 0 becomes
    // 1. The generic name loses its outer blanks but keeps its "?", which marks the place of the
    // number.
    EcrireConfigurationEntier(QStringLiteral("Publicités Maximum"), 50);
    EcrireConfigurationEntier(QStringLiteral("Publicités Répartition Autopromotions"), 0);
    EcrireConfiguration(QStringLiteral("Publicités Nom Générique"), QStringLiteral("  ad?.wav "));
    EcrireConfiguration(QStringLiteral("Publicités Minutes"), QStringLiteral("10,13,16,99,40"));
    // The gap has to be set before the keys are read, because the minutes are filtered during the
    // reading. With 5, 99 is out of range and 10 and 13 give way to 16.
    c.EcartEcrans = 5;
    lire(c);
    EXPECT_EQ(c.Reglages.Maximum, 20);
    EXPECT_EQ(c.Reglages.Ratio, 1);
    EXPECT_EQ(c.Reglages.NomGenerique, QStringLiteral("ad?.wav"));
    EXPECT_EQ(c.Reglages.Minutes, (QList<int>{16, 40}));
    // Reading does not write the filtered list back: with a smaller gap the same stored text gives
    // 10 and 13 again, as 3 minutes are enough for a gap of 2.
    c.EcartEcrans = 2;
    lire(c);
    EXPECT_EQ(c.Reglages.Minutes, (QList<int>{10, 13, 16, 40}));
}

TEST_F(PubConfigCles, EcritureEtInterfaceAuDemarrage)
{
    TConfigurationPublicites c;
    c.Reglages.Actif = true;
    c.Reglages.Minutes = {0, 5, 30};
    c.Reglages.Mode = kInterfacePlaylist;
    c.Reglages.FichierPlaylist = QStringLiteral("/srv/pub.m3u");
    c.Reglages.NomGenerique = QStringLiteral("spot?");
    c.Reglages.Maximum = 7;
    c.Reglages.Ratio = 2;
    // Writing goes through the same list of keys as reading, with values that differ from the
    // defaults, so that a key forgotten on either side would show below.
    for (const TCleConfiguration &cle : c.ClesConfiguration())
        cle.ecrire();
    EXPECT_EQ(LireConfiguration(QStringLiteral("Publicités Minutes")), QStringLiteral("00,05,30"));
    EXPECT_EQ(LireConfigurationEntier(QStringLiteral("Publicités Interface Playlist"), 0), 1);
    // A true value is stored as -1, not 1.
    EXPECT_EQ(LireConfiguration(QStringLiteral("Publicités actif")), QStringLiteral("-1"));

    // A fresh object, so that what is checked below can have come from the stored keys and not
    // from memory.
    TConfigurationPublicites relue;
    lire(relue);
    // Fills ConfigPublicites, the description of the interface in use. In playlist mode its path
    // is the playlist file, not the destination folder.
    relue.ChargerConfigPublicites();
    EXPECT_EQ(relue.ConfigPublicites.Mode, kInterfacePlaylist);
    EXPECT_EQ(relue.ConfigPublicites.Chemin, QStringLiteral("/srv/pub.m3u"));
    EXPECT_EQ(relue.ConfigPublicites.NomGenerique, QStringLiteral("spot?"));
    EXPECT_EQ(relue.ConfigPublicites.Maximum, 7);
    EXPECT_EQ(relue.ConfigPublicites.Ratio, 2);
    EXPECT_EQ(relue.Reglages.Minutes, (QList<int>{0, 5, 30}));
}

// --- The interface on disk --------------------------------------------------------------

namespace {

class PubConfigInterface : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(racine.isValid());
        dossier = racine.filePath(QStringLiteral("diffusion"));
        ASSERT_TRUE(QDir().mkpath(dossier));
        // The fake tools note in playlists the path of each playlist they create, which lets the
        // tests tell a creation from a file that was already there.
        c.Outils = test::OutilsSimples(&playlists);
        // The function reads the member at each call, so a test can stop or start the clock after
        // SetUp by changing horloge.
        c.HorlogeActive = [this] { return horloge; };
        c.Reglages.Actif = true;
        c.Reglages.Maximum = 5;
    }

    // The names come back sorted and without their folder, so an expected list must be sorted in
    // the same way before it is compared.
    QStringList fichiers(const QString &d) const { return QDir(d).entryList(QDir::Files, QDir::Name); }
    // The content "audio" differs from the "BLANC" of the fake placeholder, which makes a file
    // that was kept distinguishable from one created again.
    void remplir(const QString &d, const QStringList &noms)
    {
        for (const QString &nom : noms)
            test::EcrireFichier(QDir(d).filePath(nom), QByteArrayLiteral("audio"));
    }
    // Lists number 0, the spots 1 to jusqua, and 99 for the end. The sort is by text, as in
    // fichiers: pub_10.mp3 comes before pub_2.mp3. The prefix carries its own underscore, if there
    // is one.
    static QStringList generiques(const QString &prefixe, int jusqua, bool avecFin = true)
    {
        QStringList noms;
        for (int i = 0; i <= jusqua; ++i)
            noms.append(prefixe + QString::number(i) + QStringLiteral(".mp3"));
        if (avecFin)
            noms.append(prefixe + QStringLiteral("99.mp3"));
        noms.sort();
        return noms;
    }

    QTemporaryDir racine;
    QString dossier;
    TConfigurationPublicites c;
    QStringList playlists;
    bool horloge = true;
};

} // namespace

TEST_F(PubConfigInterface, DuDossierALaPlaylist)
{
    // The files go up to 20, the highest maximum the settings accept, although the current maximum
    // is 5. Leaving the folder must clear them all, or the playout software could go on airing
    // spots left from a higher setting. The unrelated autre.mp3 has to survive.
    remplir(dossier, generiques(QStringLiteral("pub_"), 20) + QStringList{QStringLiteral("autre.mp3")});
    const QString playlist = racine.filePath(QStringLiteral("pub.pls"));
    // The arguments are the old mode, path and generic name, then the new three, then whether to
    // act even with the tool off.
    c.AppliquerInterfacePublicites(kInterfaceDossier, dossier, QStringLiteral("pub_"), kInterfacePlaylist, playlist,
                                   QStringLiteral("pub_"), false);
    EXPECT_EQ(fichiers(dossier), QStringList{QStringLiteral("autre.mp3")});
    EXPECT_EQ(playlists, QStringList{playlist});
    EXPECT_EQ(test::LireFichier(playlist), QByteArrayLiteral("[Playlist]\r\nNumberOfEntries=0\r\nNextIndex=0"));
    EXPECT_EQ(c.ConfigPublicites.Mode, kInterfacePlaylist);
    EXPECT_EQ(c.ConfigPublicites.Chemin, playlist);

    // And back: the playlist goes, the folder gets its silent files.
    c.AppliquerInterfacePublicites(kInterfacePlaylist, playlist, QStringLiteral("pub_"), kInterfaceDossier, dossier,
                                   QStringLiteral("pub_"), false);
    EXPECT_FALSE(QFileInfo::exists(playlist));
    // Seven placeholders are expected, 0 to 5 and 99, this time following the maximum of 5. The
    // list is sorted again because autre.mp3 was appended last but comes first by name.
    QStringList attendus = generiques(QStringLiteral("pub_"), 5) + QStringList{QStringLiteral("autre.mp3")};
    attendus.sort();
    EXPECT_EQ(fichiers(dossier), attendus);
    EXPECT_EQ(test::LireFichier(QDir(dossier).filePath(QStringLiteral("pub_3.mp3"))), QByteArrayLiteral("BLANC"));
}

TEST_F(PubConfigInterface, ChangementDeNomGenerique)
{
    remplir(dossier, generiques(QStringLiteral("pub_"), 20));
    // Mode and folder stay the same, so the generic name alone has to trigger the change. The
    // outer blanks are removed, and the "?" gives ad0.mp3 where a plain name would give ad_0.mp3.
    c.AppliquerInterfacePublicites(kInterfaceDossier, dossier, QStringLiteral("pub_"), kInterfaceDossier, dossier,
                                   QStringLiteral(" ad? "), false);
    EXPECT_EQ(fichiers(dossier), generiques(QStringLiteral("ad"), 5));
    EXPECT_EQ(c.ConfigPublicites.NomGenerique, QStringLiteral("ad?"));
    EXPECT_TRUE(playlists.isEmpty());
}

// Bringing the same interface in line again keeps what is there, re-creates
// what is missing and drops the spot files above a lowered maximum.
TEST_F(PubConfigInterface, ReappliquerAvecUnMaximumPlusBas)
{
    remplir(dossier, generiques(QStringLiteral("pub_"), 5));
    QFile::remove(QDir(dossier).filePath(QStringLiteral("pub_99.mp3")));
    // States the interface in use with a maximum of 5, while the settings ask for 3 on the next
    // line. ReappliquerInterfacePublicites takes no arguments and works from these two, so both
    // must be set before the call.
    c.ConfigPublicites = {kInterfaceDossier, 5, 3, dossier, QStringLiteral("pub_")};
    c.Reglages.Maximum = 3;
    c.ReappliquerInterfacePublicites();
    EXPECT_EQ(fichiers(dossier), generiques(QStringLiteral("pub_"), 3));
    // The content tells the two cases apart: pub_2.mp3 still holds its audio, and pub_99.mp3,
    // removed above, is back as a placeholder.
    EXPECT_EQ(test::LireFichier(QDir(dossier).filePath(QStringLiteral("pub_2.mp3"))), QByteArrayLiteral("audio"));
    EXPECT_EQ(test::LireFichier(QDir(dossier).filePath(QStringLiteral("pub_99.mp3"))), QByteArrayLiteral("BLANC"));
}

TEST_F(PubConfigInterface, ChangementDeFichierPlaylist)
{
    const QString ancien = racine.filePath(QStringLiteral("a.pls"));
    const QString nouveau = racine.filePath(QStringLiteral("b.m3u"));
    test::EcrireFichier(ancien, QByteArrayLiteral("[Playlist]"));
    c.AppliquerInterfacePublicites(kInterfacePlaylist, ancien, {}, kInterfacePlaylist, nouveau, {}, false);
    EXPECT_FALSE(QFileInfo::exists(ancien));
    EXPECT_EQ(playlists, QStringList{nouveau});
    // The same file in another spelling is not a change: it stays.
    ASSERT_TRUE(QDir(racine.path()).mkdir(QStringLiteral("x")));
    // The folder x has to exist for the system to resolve "x/..". If the paths were compared as
    // text they would differ, and removing the old playlist would delete the new one, as they are
    // the same file.
    c.AppliquerInterfacePublicites(kInterfacePlaylist, nouveau, {}, kInterfacePlaylist,
                                   racine.filePath(QStringLiteral("x/../b.m3u")), {}, false);
    EXPECT_TRUE(QFileInfo::exists(nouveau));
}

// With the tool off (unless forced), or before the main clock runs, only the
// configuration follows: the disk stays as it was.
TEST_F(PubConfigInterface, DisqueIntactSansOutilOuAvantLHorloge)
{
    remplir(dossier, generiques(QStringLiteral("pub_"), 20));
    const QStringList avant = fichiers(dossier);
    const QString playlist = racine.filePath(QStringLiteral("pub.pls"));

    c.Reglages.Actif = false;
    c.AppliquerInterfacePublicites(kInterfaceDossier, dossier, QStringLiteral("pub_"), kInterfacePlaylist, playlist, {},
                                   false);
    EXPECT_EQ(fichiers(dossier), avant);
    EXPECT_FALSE(QFileInfo::exists(playlist));
    EXPECT_EQ(c.ConfigPublicites.Mode, kInterfacePlaylist);
    EXPECT_EQ(c.ConfigPublicites.Chemin, playlist);

    c.Reglages.Actif = true;
    // The clock rule is stronger than forcing: the next call passes true and still leaves the disk
    // alone.
    horloge = false;
    c.AppliquerInterfacePublicites(kInterfaceDossier, dossier, QStringLiteral("pub_"), kInterfaceDossier, dossier,
                                   QStringLiteral("ad?"), true);
    EXPECT_EQ(fichiers(dossier), avant);
    EXPECT_EQ(c.ConfigPublicites.NomGenerique, QStringLiteral("ad?"));
    EXPECT_TRUE(playlists.isEmpty());

    // Forced with the tool off: the "Playlist" button's offer.
    horloge = true;
    c.Reglages.Actif = false;
    // The files to remove are those of the old name passed here, pub_, although ConfigPublicites
    // has held "ad?" since the previous call.
    c.AppliquerInterfacePublicites(kInterfaceDossier, dossier, QStringLiteral("pub_"), kInterfacePlaylist, playlist, {},
                                   true);
    EXPECT_TRUE(fichiers(dossier).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(playlist));
}

// A folder that cannot be written or does not exist is left alone, and an
// empty path never means the working folder.
TEST_F(PubConfigInterface, DossierAbsentOuCheminVide)
{
    // The working folder is moved into the watched one, so that an empty path taken for "." would
    // leave visible files there. Both directions are tried, then the folder is put back, since the
    // working folder belongs to the whole process and later tests share it.
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dossier));
    c.AppliquerInterfacePublicites(kInterfacePlaylist, {}, {}, kInterfaceDossier, {}, {}, false);
    c.AppliquerInterfacePublicites(kInterfaceDossier, {}, {}, kInterfacePlaylist, {}, {}, false);
    QDir::setCurrent(cwd);
    EXPECT_TRUE(fichiers(dossier).isEmpty());
    EXPECT_TRUE(playlists.isEmpty());
}
