/*
 * Checks the file helpers: emptying and deleting folders, sizes, dates and paths, temporary files,
 * image types, file names and private permissions. Tests that touch the disk build their files in
 * a temporary home, call the helpers and look at what is left. The deletion tests share a fixture
 * whose tree mixes hidden folders, links leading out and a folder without write access, next to an
 * outside folder that must come through unchanged. The name tests work on text alone.
 */
#include "foundation/files.h"

#include "foundation/platform/folders.h"
#include "support/environment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

using namespace ondi;

namespace {

// Creates the missing parent folders first, since opening a file does not. True means every byte
// was accepted; the content of a file already there is replaced.
bool ecrire(const QString &chemin, const QByteArray &contenu)
{
    QDir().mkpath(QFileInfo(chemin).absolutePath());
    QFile f(chemin);
    return f.open(QIODevice::WriteOnly) && f.write(contenu) == contenu.size();
}

bool lien(const QString &cible, const QString &nom)
{
    return QFile::link(cible, nom);
}

// A private data home with an installation folder inside and a folder outside
// it that nothing may touch.
class Suppression : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installation = domicile.donnees() + "/Ondivelkaster/0A1B2C3D";
        dehors = domicile.temporaire() + "/dehors";
        ASSERT_TRUE(ecrire(dehors + "/garde.txt", "garde"));
        ASSERT_TRUE(ecrire(installation + "/base.db", "db"));
        ASSERT_TRUE(ecrire(installation + "/.hidden/x", "x"));
        ASSERT_TRUE(ecrire(installation + "/a/b/c/profond.txt", "p"));
        ASSERT_TRUE(lien(dehors, installation + "/lien-dossier"));
        ASSERT_TRUE(lien(dehors + "/garde.txt", installation + "/a/lien-fichier"));
        // A broken link counts as missing for a check that follows links, so it can be overlooked
        // and then keep its folder from being removed.
        ASSERT_TRUE(lien(installation + "/absent", installation + "/lien-casse"));
        // A folder without write access must still be emptied.
        ASSERT_TRUE(ecrire(installation + "/lecture/f", "f"));
        // Must come after f is written. Without the owner's write right, the entries inside cannot
        // be removed until the right is given back, except by root.
        QFile::setPermissions(installation + "/lecture", QFile::ReadOwner | QFile::ExeOwner);
    }

    void attendreDehorsIntact() const
    {
        EXPECT_TRUE(QFileInfo::exists(dehors + "/garde.txt"));
        QFile f(dehors + "/garde.txt");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("garde"));
    }

    test::DomicileTemporaire domicile;
    QString installation;
    QString dehors;
};

} // namespace

TEST_F(Suppression, EmptiesHiddenFoldersAndRemovesLinksAsLinks)
{
    ASSERT_TRUE(ViderDossier(installation));
    EXPECT_TRUE(QFileInfo(installation).isDir());
    // System makes QDir list broken links and Hidden the dot folders; without these flags,
    // leftovers of both kinds would go unseen.
    EXPECT_TRUE(
        QDir(installation).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty());
    attendreDehorsIntact();

    // The folder is filled again so that the deletion has a hidden folder to go through. The slash
    // at the end of its path is accepted for a real folder.
    ASSERT_TRUE(ecrire(installation + "/.cache/y", "y"));
    EXPECT_TRUE(SupprimerDossier(installation + "/"));
    EXPECT_FALSE(QFileInfo::exists(installation));
    attendreDehorsIntact();
    EXPECT_FALSE(SupprimerDossier(installation)) << "a missing folder";
}

TEST_F(Suppression, RefusesAnythingNotStrictlyInsideTheDataHome)
{
    const QString donnees = domicile.donnees();
    ASSERT_TRUE(lien(installation, donnees + "/lien-installation"));
    // Gives the path through lien-dossier a real folder at its end, so that it is refused for
    // where it lies and not for being missing.
    ASSERT_TRUE(ecrire(dehors + "/sous/f", "f"));
    // A path counts for where it leads, not for how it is spelled: /Ondivelkaster/.. is the data
    // home itself, and lien-dossier/sous begins inside but ends in dehors. The data home is
    // refused too, because only what lies strictly below it may go.
    const QString refuses[] = {
        QStringLiteral("/"),
        QString(),
        donnees,
        donnees + "/",
        donnees + "/.",
        donnees + "/Ondivelkaster/..",
        DossierSpecial(Dossier::Aucun),
        dehors,
        installation + "/../../../../../tmp/dehors", // climbs out through ".."
        installation + "/lien-dossier",              // a link to the outside
        donnees + "/lien-installation",              // a link, even to a folder inside
        installation + "/lien-dossier/sous",         // named from inside, lies outside
        installation + "/lien-dossier/",
    };
    for (const QString &dossier : refuses) {
        EXPECT_FALSE(ViderDossier(dossier)) << qPrintable(dossier);
        EXPECT_FALSE(SupprimerDossier(dossier)) << qPrintable(dossier);
    }
    attendreDehorsIntact();
    EXPECT_TRUE(QFileInfo::exists(dehors + "/sous/f"));
    EXPECT_TRUE(QFileInfo::exists(installation + "/base.db"));
    EXPECT_TRUE(QFileInfo::exists(installation + "/.hidden/x"));
    EXPECT_TRUE(QFileInfo(donnees + "/lien-installation").isSymLink());
}

TEST(Fichiers, SupprimerFichierRemovesLinksNotTargetsNorFolders)
{
    test::DomicileTemporaire domicile;
    const QString base = domicile.temporaire();
    ASSERT_TRUE(ecrire(base + "/cible", "c"));
    ASSERT_TRUE(ecrire(base + "/jetable", "j"));
    ASSERT_TRUE(lien(base + "/cible", base + "/lien"));
    QDir().mkpath(base + "/dossier");

    SupprimerFichier(base + "/jetable");
    SupprimerFichier(base + "/lien");
    SupprimerFichier(base + "/dossier");
    SupprimerFichier(base + "/absent");
    SupprimerFichier(QString());
    EXPECT_FALSE(QFileInfo::exists(base + "/jetable"));
    EXPECT_FALSE(QFileInfo(base + "/lien").isSymLink());
    EXPECT_TRUE(QFileInfo::exists(base + "/cible"));
    EXPECT_TRUE(QFileInfo(base + "/dossier").isDir());
}

TEST(Fichiers, SizeIsSixtyFourBits)
{
    test::DomicileTemporaire domicile;
    const QString chemin = domicile.temporaire() + "/creux.bin";
    // Cut to 32 bits, this size would become 1 GiB + 3 = 1073741827, so a narrower type cannot
    // pass the comparison by chance.
    const qint64 taille = 5LL * 1024 * 1024 * 1024 + 3; // sparse: takes no room
    {
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(taille));
    }
    EXPECT_EQ(TailleFichier(chemin), taille);
    ASSERT_TRUE(ecrire(domicile.temporaire() + "/petit", "12345"));
    EXPECT_EQ(TailleFichier(domicile.temporaire() + "/petit"), 5);
    EXPECT_EQ(TailleFichier(domicile.temporaire() + "/absent"), 0);
    EXPECT_EQ(TailleFichier(domicile.temporaire()), 0);
}

TEST(Fichiers, DateFichier)
{
    test::DomicileTemporaire domicile;
    const QString chemin = domicile.temporaire() + "/date.txt";
    ASSERT_TRUE(ecrire(chemin, "d"));
    const QDateTime moment(QDate(2026, 12, 14), QTime(21, 30, 5));
    {
        // Qt sets times only on an open file. The inner block closes it again before the date is
        // read.
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(moment, QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(DateFichier(chemin), moment);
    // QDateTime compares instants, so the equality above would also hold for a UTC value; the
    // local form needs its own check.
    EXPECT_EQ(DateFichier(chemin).timeSpec(), Qt::LocalTime);
    EXPECT_FALSE(DateFichier(domicile.temporaire() + "/absent").isValid());
    EXPECT_FALSE(DateFichier(domicile.temporaire()).isValid());
    // Root can open a file whatever its mode, so the unreadable case has a meaning only for other
    // users. The system would still report the date of such a file to its owner, yet DateFichier
    // must give an invalid one.
    if (geteuid() != 0) {
        QFile::setPermissions(chemin, QFileDevice::Permissions());
        EXPECT_FALSE(DateFichier(chemin).isValid());
    }
}

TEST(Fichiers, CheminLong)
{
    test::DomicileTemporaire domicile;
    // The temporary folder may itself be reached through a link. CheminLong resolves links, so the
    // expected paths must start from the resolved form.
    const QString reel = QFileInfo(domicile.temporaire()).canonicalFilePath();
    ASSERT_TRUE(ecrire(reel + "/vrai/f.txt", "f"));
    ASSERT_TRUE(lien(reel + "/vrai", reel + "/raccourci"));
    EXPECT_EQ(CheminLong(reel + "/raccourci/./f.txt"), reel + "/vrai/f.txt");
    EXPECT_EQ(CheminLong(reel + "/raccourci/"), reel + "/vrai/");
    EXPECT_EQ(CheminLong(reel + "/vrai/../vrai"), reel + "/vrai");
    EXPECT_TRUE(CheminLong(reel + "/absent").isEmpty());
    EXPECT_TRUE(CheminLong(QString()).isEmpty());
}

TEST(Fichiers, FichierTemporaireCreatesOnlyTheNamedFile)
{
    test::DomicileTemporaire domicile;
    const QString un = FichierTemporaire(QStringLiteral(".bat"));
    const QString deux = FichierTemporaire(QStringLiteral(".bat"));
    ASSERT_FALSE(un.isEmpty());
    ASSERT_FALSE(deux.isEmpty());
    EXPECT_NE(un, deux);
    for (const QString &chemin : {un, deux}) {
        EXPECT_TRUE(chemin.startsWith(DossierTemporaire() + "uis")) << qPrintable(chemin);
        EXPECT_TRUE(chemin.endsWith(QStringLiteral(".bat")));
        EXPECT_TRUE(QFileInfo(chemin).isFile());
        EXPECT_EQ(QFileInfo(chemin).size(), 0);
    }
    // The folder must hold the two files and nothing else, so that no extra file without the
    // suffix is left behind. entryList sorts by name, hence the sort here.
    QStringList attendus{QFileInfo(un).fileName(), QFileInfo(deux).fileName()};
    attendus.sort();
    EXPECT_EQ(QDir(domicile.temporaire()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              attendus);

    // The suffix becomes part of the path, so one holding slashes could place the file elsewhere;
    // it gives an empty result.
    EXPECT_TRUE(FichierTemporaire(QStringLiteral("/../../evasion")).isEmpty());
    EXPECT_TRUE(FichierTemporaire(QStringLiteral(".sh")).endsWith(QStringLiteral(".sh")));
    EXPECT_FALSE(FichierTemporaire(QString()).isEmpty());
}

TEST(Fichiers, CheminFichierValide)
{
    // Blanks at the ends are ignored. * and ? are allowed after the last slash but not in a
    // folder, while the other forbidden characters are refused in the name as well.
    const std::pair<const char *, bool> cas[] = {
        {"/home/radio/Musique/a.mp3", true},
        {"  /home/radio/a.mp3\t", true},
        {"/a.mp3", true},
        {"/home/radio/a*?.mp3", true}, // wildcards are allowed in the name
        {"Musique/a.mp3", false},      // not absolute
        {"/home/radio/", false},       // no file name
        {"/", false},
        {"", false},
        {"/home/ra|dio/a.mp3", false},
        {"/home/ra*dio/a.mp3", false},
        {"/home/ra?dio/a.mp3", false},
        {"/home/\"radio\"/a.mp3", false},
        {"/home/radio/a|b.mp3", false},
        {"/home/radio/a<b.mp3", false},
        {"/home/radio/a>b.mp3", false},
        {"/home/radio/a\\b.mp3", false},
        {"/home/radio/a\"b.mp3", false},
    };
    for (const auto &[chemin, attendu] : cas)
        EXPECT_EQ(CheminFichierValide(QString::fromLatin1(chemin)), attendu) << chemin;
}

TEST(Fichiers, TypeImage)
{
    test::DomicileTemporaire domicile;
    const QString base = domicile.temporaire() + "/";
    // The type comes from the first bytes, as the names used here have no extension. Two bytes
    // suffice for JPEG, but GI and 89 50 are too short for GIF and PNG. BM6 is given its length
    // because the constructor would otherwise stop at the first zero byte.
    const std::pair<QByteArray, TypeImageFichier> cas[] = {
        {QByteArray("\xFF\xD8\xFF\xE0"), TypeImageFichier::Jpeg},
        {QByteArray("\xFF\xD8"), TypeImageFichier::Jpeg},
        {QByteArray("BM6\0\0", 5), TypeImageFichier::Bmp},
        {QByteArray("GIF89a"), TypeImageFichier::Gif},
        {QByteArray("\x89PNG\r\n"), TypeImageFichier::Png},
        {QByteArray("GI"), TypeImageFichier::Autre},
        {QByteArray("\x89P"), TypeImageFichier::Autre},
        {QByteArray("RIFF"), TypeImageFichier::Autre},
        {QByteArray(), TypeImageFichier::Autre},
    };
    int n = 0;
    for (const auto &[tete, attendu] : cas) {
        const QString chemin = base + QString::number(n++);
        ASSERT_TRUE(ecrire(chemin, tete));
        EXPECT_EQ(TypeImage(chemin), attendu) << tete.toHex(' ').constData();
    }
    EXPECT_EQ(TypeImage(base + "absent"), TypeImageFichier::Autre);
    EXPECT_EQ(TypeImage(base), TypeImageFichier::Autre);
}

TEST(Fichiers, EcrireTexteWritesExactBytes)
{
    QBuffer tampon;
    ASSERT_TRUE(tampon.open(QIODevice::WriteOnly));
    // The length is given so that the zero byte is part of the data. These 5 bytes and the CR LF
    // make the 7 expected below; the empty write succeeds and adds nothing.
    EXPECT_TRUE(EcrireTexte(tampon, QByteArray("a;b\0c", 5)));
    EXPECT_TRUE(EcrireFinLigne(tampon));
    EXPECT_TRUE(EcrireTexte(tampon, QByteArray()));
    EXPECT_EQ(tampon.data(), QByteArray("a;b\0c\r\n", 7));

    QBuffer fermeALecture;
    ASSERT_TRUE(fermeALecture.open(QIODevice::ReadOnly));
    EXPECT_FALSE(EcrireTexte(fermeALecture, "x"));
    EXPECT_FALSE(EcrireFinLigne(fermeALecture));
}

TEST(NomsFichiers, NettoyerEtSupprimer)
{
    // Forbidden and control characters are removed and the ends trimmed. Taking out the colon
    // leaves the two spaces around it, and 14/12 becomes 1412. The no-break space stays, though
    // QString::trimmed would strip it.
    const std::pair<QString, QString> nettoyer[] = {
        {QStringLiteral("a<b>:c\"d|e?f*g\\h/i\x01\x02"), QStringLiteral("abcdefghi")},
        {QStringLiteral("x\x01\x02\x03y"), QStringLiteral("xy")},
        {QStringLiteral("\t Émission : 14/12 \n"), QStringLiteral("Émission  1412")},
        {QStringLiteral("\u00A0nom\u00A0"), QStringLiteral("\u00A0nom\u00A0")},
        {QStringLiteral("  \x1F "), QString()},
    };
    for (const auto &[texte, attendu] : nettoyer)
        EXPECT_EQ(NettoyerNomFichier(texte), attendu) << qPrintable(texte);

    const QString url = QStringLiteral("http://h/\\a:b*c?d\"e<f>g|h");
    // false removes all the forbidden characters; true removes the backslash alone, so the slashes
    // and question mark of a URL survive.
    EXPECT_EQ(SupprimerCaracteresInterdits(url, false), QStringLiteral("httphabcdefgh"));
    EXPECT_EQ(SupprimerCaracteresInterdits(url, true), QStringLiteral("http://h/a:b*c?d\"e<f>g|h"));
}

TEST(NomsFichiers, RemplacerCaracteresInterdits)
{
    const std::pair<QString, QString> cas[] = {
        {QStringLiteral("Radio 80/90"), QStringLiteral("Radio 80_90")},
        {QStringLiteral("a\\b:c*d?e\"f<g>h|i"), QStringLiteral("a_b_c_d_e_f_g_h_i")},
        {QStringLiteral("..//"), QStringLiteral("..__")},
        {QStringLiteral(" Radio Étoile "), QStringLiteral(" Radio Étoile ")},
        {QString(), QString()},
    };
    for (const auto &[texte, attendu] : cas)
        EXPECT_EQ(RemplacerCaracteresInterdits(texte), attendu) << qPrintable(texte);
}

TEST(NomsFichiers, NomFichierStation)
{
    // The folder of the current path is kept only when that path is absolute, so relatif.zip gives
    // plain R.zip. The name is trimmed, each forbidden character becomes an underscore, and the
    // extension ZIP is put in lower case. A blank name gives empty text, not a file called .zip.
    const struct
    {
        const char *actuel;
        const char *nom;
        const char *attendu;
    } cas[] = {
        {"/srv/declarations/ancien.zip", " Radio 80/90 ", "/srv/declarations/Radio 80_90.zip"},
        {"", "Radio: \"X\"?", "Radio_ _X__.zip"},
        {"relatif.zip", "R", "R.zip"},
        {"/srv/", "R*<>|", "/srv/R____.zip"},
        {"/srv/ancien.zip", "   ", ""},
    };
    for (const auto &c : cas)
        EXPECT_EQ(NomFichierStation(QString::fromUtf8(c.actuel), QString::fromUtf8(c.nom), QStringLiteral("ZIP")),
                  QString::fromUtf8(c.attendu))
            << c.nom;
}

// Whatever the umask, a file opened or created private is the owner's alone,
// a new one as an existing one that was readable by all, and its content is
// what was written (CreerFichierPrive keeps what was there).
TEST(Fichiers, PrivateFilesAreTheOwnersAloneWhateverTheUmask)
{
    test::DomicileTemporaire domicile;
    // With no bits masked, an ordinary creation would leave the file readable by all, so 0600 has
    // to come from the helper itself.
    const test::MasqueCreation masque(0);
    struct Cas
    {
        const char *nom;
        bool existant;
        std::function<bool(const QString &)> ecrire;
        QByteArray attendu;
    };
    const auto parQFile = [](const QString &chemin) {
        QFile f(chemin);
        // neuf is shorter than ancien: without truncation an existing file would end up holding
        // neufen.
        return OuvrirFichierPrive(f, QIODevice::WriteOnly | QIODevice::Truncate) && f.write("neuf") == 4;
    };
    const auto parQSaveFile = [](const QString &chemin) {
        QSaveFile f(chemin);
        // QSaveFile normally writes a separate temporary file that replaces the target at commit,
        // so the mode has to be right on the new file, not just on the old one.
        return OuvrirFichierPrive(f, QIODevice::WriteOnly) && f.write("neuf") == 4 && f.commit();
    };
    const Cas cas[] = {
        {"qfile-nouveau", false, parQFile, "neuf"},         {"qfile-existant", true, parQFile, "neuf"},
        {"qsavefile-nouveau", false, parQSaveFile, "neuf"}, {"qsavefile-existant", true, parQSaveFile, "neuf"},
        {"cree-nouveau", false, CreerFichierPrive, ""},     {"cree-existant", true, CreerFichierPrive, "ancien"},
    };
    for (const Cas &c : cas) {
        const QString chemin = domicile.racine() + "/" + c.nom;
        if (c.existant) {
            test::EcrireFichier(chemin, "ancien");
            ASSERT_EQ(::chmod(QFile::encodeName(chemin).constData(), 0644), 0);
        }
        EXPECT_TRUE(c.ecrire(chemin)) << c.nom;
        EXPECT_EQ(test::ModeFichier(chemin), 0600u) << c.nom;
        EXPECT_EQ(test::LireFichier(chemin), c.attendu) << c.nom;
    }
}

// The start takes the other accounts' rights off the folder and the files
// in it, leaves a file's owner rights and the target of a link alone.
TEST(Fichiers, RendreDossierPriveTightensTheFolderAndItsFiles)
{
    test::DomicileTemporaire domicile;
    const QString dossier = domicile.racine() + "/donnees";
    const QString dehors = domicile.racine() + "/dehors.txt";
    ASSERT_TRUE(QDir().mkpath(dossier));
    test::EcrireFichier(dossier + "/a.db", "a");
    test::EcrireFichier(dossier + "/.cache", "b");
    test::EcrireFichier(dossier + "/lecture.txt", "c");
    test::EcrireFichier(dehors, "d");
    ASSERT_TRUE(QFile::link(dehors, dossier + "/lien"));
    const auto mode = test::ModeFichier;
    const auto changer = [](const QString &chemin, mode_t m) { ::chmod(QFile::encodeName(chemin).constData(), m); };
    // Each mode is cut down to the owner's share: 0644 & 0700 = 0600 and 0444 & 0700 = 0400, so a
    // read-only file does not gain the write right.
    changer(dossier, 0755);
    changer(dossier + "/a.db", 0644);
    changer(dossier + "/.cache", 0666);
    changer(dossier + "/lecture.txt", 0444);
    changer(dehors, 0644);

    EXPECT_TRUE(RendreDossierPrive(dossier));
    EXPECT_EQ(mode(dossier), 0700u);
    EXPECT_EQ(mode(dossier + "/a.db"), 0600u);
    EXPECT_EQ(mode(dossier + "/.cache"), 0600u);
    EXPECT_EQ(mode(dossier + "/lecture.txt"), 0400u);
    // chmod follows links, so a helper that did not skip them would turn this 0644 into 0600.
    EXPECT_EQ(mode(dehors), 0644u) << "a link's target lies outside the folder";
}
