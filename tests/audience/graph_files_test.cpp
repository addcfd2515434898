// The graph files as outside decoders read them: GIF, PNG, JPG and BMP by
// ffprobe at the asked size (the GIF's transparent colour when asked), the
// metafile through wmf2svg; the background picture and its credit line.
#include "audience/graph_files.h"
#include "foundation/encodings.h"
#include "support/environment.h"
#include "support/local_time.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

// Writes a graph of fixed curves in each supported format and has the results checked by decoders
// independent of the writer. contenu() supplies the same drawing to the tests that save a file,
// and tailleFfprobe() reads back a picture's size. Other tests call the background functions
// directly, comparing pixels with the built-in picture or counting those of the credit line. Files
// go to temporary folders removed at the end of each test, and a test that needs an external
// program is skipped when that program is not installed.
const qint64 kJour = test::UnixLocal(2026, 12, 15);

// Both curves run from minute 300 to 1299, 05:00 to 21:39, with zeros on either side. The
// remainders give them a sawtooth shape: 20 to 116 for the total, 5 to 35 for the server. The
// accent in the name exercises the text encoding of the formats.
TContenuGraphique contenu()
{
    TCourbesJour c;
    c.AvecServeur = true;
    for (int i = 300; i < 1300; ++i) {
        c.Total.Valeurs[i] = 20 + (i % 97);
        c.Serveur.Valeurs[i] = 5 + (i % 31);
    }
    // No calculator ran here, so the maxima are taken from the values by hand; the graph's left
    // axis is derived from them.
    c.Total.Maximum = MaximumCourbe(c.Total.Valeurs);
    c.Serveur.Maximum = MaximumCourbe(c.Serveur.Valeurs);
    return ContenuGraphique(kJour, c, QStringLiteral("Serveur été"), true);
}

// "largeur,hauteur" of the first video stream as ffprobe reads it.
QString tailleFfprobe(const QString &chemin)
{
    // The answer is a bare "800,600". If ffprobe fails its output is empty, so the caller's
    // comparison fails without a separate check.
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("v:0"),
             QStringLiteral("-show_entries"), QStringLiteral("stream=width,height"), QStringLiteral("-of"),
             QStringLiteral("csv=p=0"), chemin});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

TEST(FichiersGraphique, LesImagesSeDecodentALaTailleDemandee)
{
    if (QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty())
        GTEST_SKIP() << "ffprobe is not installed";
    QTemporaryDir dossier;
    for (const char *type : {"GIF", "PNG", "JPG", "BMP"}) {
        // One wide size and one much taller than wide, so that swapped width and height would be
        // noticed.
        for (const auto &[largeur, hauteur] : {std::pair{800, 600}, std::pair{200, 1024}}) {
            SCOPED_TRACE(std::string(type) + " " + std::to_string(largeur) + "x" + std::to_string(hauteur));
            const QString chemin = dossier.filePath(QStringLiteral("g.") + QString::fromLatin1(type).toLower());
            // The target already exists with other content, so saving has to replace it; leftover
            // text would not decode as a picture.
            test::EcrireFichier(chemin, "an older file");
            ASSERT_TRUE(
                EnregistrerImageGraphique(contenu(), QString::fromLatin1(type), chemin, largeur, hauteur, false, {}));
            EXPECT_EQ(tailleFfprobe(chemin), QStringLiteral("%1,%2").arg(largeur).arg(hauteur));
            // Transparency was not asked for, so not even the GIF and the PNG may come with an
            // alpha channel.
            EXPECT_FALSE(QImage(chemin).hasAlphaChannel());
        }
    }
}

TEST(FichiersGraphique, LeGifTransparentPorteSaCouleurTransparente)
{
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("t.gif"));
    ASSERT_TRUE(EnregistrerImageGraphique(contenu(), QStringLiteral("GIF"), chemin, 400, 300, true, {}));
    const QByteArray octets = test::LireFichier(chemin);
    // The graphics control extension with its transparency flag.
    const qsizetype extension = octets.indexOf(QByteArray("\x21\xF9\x04", 3));
    ASSERT_GE(extension, 0);
    EXPECT_TRUE(octets.at(extension + 3) & 1);
    const QImage image(chemin);
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.hasAlphaChannel());
    EXPECT_EQ(qAlpha(image.pixel(0, image.height() - 1)), 0) << "the bottom-left pixel's colour is transparent";
    // Transparency goes by colour, so a badly chosen one could also erase the drawing. More than a
    // tenth must stay opaque, which is over 12000 of the 120000 pixels at 400 by 300.
    int opaques = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            opaques += qAlpha(image.pixel(x, y)) == 255;
    EXPECT_GT(opaques, image.width() * image.height() / 10) << "the curves and texts stay opaque";
}

// A metafile holds drawing orders instead of pixels, so it is converted to SVG and the test looks
// for the size, the filled areas and the texts in the result.
TEST(FichiersGraphique, LeMetafichierSeConvertitALaTailleDemandee)
{
    const QString wmf2svg = QStandardPaths::findExecutable(QStringLiteral("wmf2svg"));
    if (wmf2svg.isEmpty())
        GTEST_SKIP() << "wmf2svg (Debian package libwmf-bin) is not installed";
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("g.wmf"));
    ASSERT_TRUE(EnregistrerImageGraphique(contenu(), QStringLiteral("WMF"), chemin, 640, 480, false, {}));
    // The length is checked before the header's bytes are compared, so an empty or cut file stops
    // the test here.
    const QByteArray octets = test::LireFichier(chemin);
    ASSERT_GE(octets.size(), 40);
    EXPECT_EQ(octets.left(4), QByteArray("\xD7\xCD\xC6\x9A", 4)) << "placeable header";

    const QString svg = dossier.filePath(QStringLiteral("g.svg"));
    QProcess p;
    p.start(wmf2svg, {QStringLiteral("-o"), svg, chemin});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // wmf2svg copies the metafile's text bytes as they are (Windows-1252),
    // so the file is read as such and not through an XML parser.
    const QString texte = DepuisAnsi(test::LireFichier(svg));
    // The sizes may be written with decimals, so they are captured as text and compared as
    // numbers.
    const QRegularExpressionMatch taille =
        QRegularExpression(QStringLiteral("<svg width=\"([0-9.]+)\" height=\"([0-9.]+)\"")).match(texte);
    ASSERT_TRUE(taille.hasMatch()) << texte.left(400).toStdString();
    EXPECT_EQ(taille.captured(1).toDouble(), 640);
    EXPECT_EQ(taille.captured(2).toDouble(), 480);
    EXPECT_TRUE(texte.contains(QStringLiteral("<polygon"))) << "the area series";
    EXPECT_TRUE(texte.contains(QStringLiteral("Audience du"))) << "the title";
    EXPECT_TRUE(texte.contains(QStringLiteral("Serveur été"))) << "the legend, in the ANSI code page";
}

// Whatever keeps a path from giving a picture leads to the built-in background, returned as it is
// and not fitted to the 400 by 300 asked for: a file that is not an image despite its extension, a
// missing file, an empty path or one of spaces.
TEST(FichiersGraphique, UnFondQuiNEstPasUneImageDonneLeFondIntegre)
{
    QTemporaryDir dossier;
    const QImage integre = FondParDefaut();
    ASSERT_FALSE(integre.isNull());
    const QString texte = dossier.filePath(QStringLiteral("fond.png"));
    test::EcrireFichier(texte, "not a picture");
    for (const QString &chemin :
         {texte, dossier.filePath(QStringLiteral("absent.png")), QString(), QStringLiteral("  ")})
        EXPECT_EQ(FondGraphique(chemin, 400, 300, {}), integre) << chemin.toStdString();
    // A real picture is tiled to the asked size.
    QImage motif(7, 5, QImage::Format_RGB32);
    motif.fill(QColor(10, 200, 30));
    const QString image = dossier.filePath(QStringLiteral("motif.png"));
    ASSERT_TRUE(motif.save(image));
    // The spaces around the path must be trimmed, otherwise the file would not be found and the
    // built-in picture would come back.
    const QImage fond = FondGraphique(QStringLiteral(" ") + image + QStringLiteral(" "), 400, 300, {});
    EXPECT_EQ(fond.size(), QSize(400, 300));
    EXPECT_EQ(fond.pixelColor(399, 299), QColor(10, 200, 30));
    // An empty size falls back too.
    EXPECT_EQ(FondGraphique(image, 0, 300, {}), integre);
}

TEST(FichiersGraphique, LaMentionNApparaitQueSiElleTientDansLesDeuxSeptiemes)
{
    struct Cas
    {
        double texte;
        int image;
        bool tient;
    };
    // Two sevenths of 700 is 200, and the text has to be strictly narrower: 199 fits and 200 does
    // not.
    for (const Cas &c : {Cas{199, 700, true}, Cas{200, 700, false}, Cas{201, 700, false}, Cas{0, 7, true}})
        EXPECT_EQ(MentionFondTient(c.texte, c.image), c.tient) << c.texte << " in " << c.image;

    QTemporaryDir dossier;
    QImage motif(8, 8, QImage::Format_RGB32);
    motif.fill(Qt::white);
    const QString image = dossier.filePath(QStringLiteral("blanc.png"));
    ASSERT_TRUE(motif.save(image));
    // Counts clearly blue pixels in the right half of the last 20 rows, where the credit line is
    // written. The white tile has red at 255 and is not counted, so a result above zero comes from
    // the text.
    auto bleus = [](const QImage &fond) {
        int n = 0;
        for (int y = fond.height() - 20; y < fond.height(); ++y)
            for (int x = fond.width() / 2; x < fond.width(); ++x)
                n += fond.pixelColor(x, y).blue() > 200 && fond.pixelColor(x, y).red() < 100;
        return n;
    };
    const QString adresse = QStringLiteral("https://www.exemple.org");
    // The room is about 285 pixels in a width of 1000 and about 71 in a width of 250, with the
    // same text in both.
    EXPECT_GT(bleus(FondGraphique(image, 1000, 300, adresse)), 0) << "narrow enough: written";
    EXPECT_EQ(bleus(FondGraphique(image, 250, 300, adresse)), 0) << "wider than 2/7: not written";
    EXPECT_EQ(bleus(FondGraphique(image, 1000, 300, {})), 0) << "no address: none";
}

// The parent folder does not exist and is not created, so saving must return false, for the
// pictures as for the metafile. The format comes from the type argument; the extension x plays no
// part.
TEST(FichiersGraphique, UnDossierAbsentEchoueSansRienEcrire)
{
    QTemporaryDir dossier;
    for (const char *type : {"GIF", "PNG", "WMF"})
        EXPECT_FALSE(EnregistrerImageGraphique(contenu(), QString::fromLatin1(type),
                                               dossier.filePath(QStringLiteral("absent/g.x")), 400, 300, false, {}));
}

} // namespace
