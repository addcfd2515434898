/*
 * Turns a day's chart into the bytes of a picture file and puts them on disk.
 * EnregistrerImageGraphique first gets the background, then sends the same DessinerGraphique call
 * either to a QImage through TSurfacePainter or to TSurfaceWmf, which turns each primitive into
 * metafile records. The whole file is built in memory before the target is touched, so a failed
 * encoding leaves the target alone. TSurfaceWmf gathers its body, object table and largest record
 * size while drawing; it needs Dimensions before the first primitive and Terminer once, last,
 * because the headers depend on those totals.
 */
#include "audience/graph_files.h"

#include "foundation/encodings.h"
#include "foundation/files.h"

#include "version.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>

#include <gif_lib.h>

#include <algorithm>
#include <cmath>

// Stays outside the namespace because Q_INIT_RESOURCE declares an external function and does not
// work inside one.
static void initialiserRessourcesAudience()
{
    Q_INIT_RESOURCE(audience);
}

namespace ondi {

const QStringList &TypesFichiersGraphique()
{
    // The order matters beyond the list shown: kTypeCsv is the index 5 of "CSV", and the settings
    // store the chosen type as an index. A type inserted before the end shifts both.
    static const QStringList types = {QStringLiteral("GIF"), QStringLiteral("PNG"), QStringLiteral("JPG"),
                                      QStringLiteral("BMP"), QStringLiteral("WMF"), QStringLiteral("CSV")};
    return types;
}

TCibleGraphique CibleGraphique(const QString &chemin, const QString &typeChoisi)
{
    // Only the part after the last dot counts. With PNG picked, "jour.jpeg" keeps its name and
    // becomes JPG, while "jour.2024" has no known extension and becomes "jour.2024.png".
    const QString extension = QFileInfo(chemin).suffix().toUpper();
    const QString type = extension == QLatin1String("JPEG") ? QStringLiteral("JPG") : extension;
    if (TypesFichiersGraphique().contains(type))
        return {chemin, type};
    return {chemin + u'.' + typeChoisi.toLower(), typeChoisi};
}

QImage FondParDefaut()
{
    // The static initialiser runs the registration once, at the first call, before the resource
    // path below is opened.
    static const bool initialise = [] {
        initialiserRessourcesAudience();
        return true;
    }();
    Q_UNUSED(initialise);
    return QImage(QStringLiteral(":/audience/fond.png"));
}

bool MentionFondTient(double largeurTexte, int largeurImage)
{
    // Cross-multiplied to avoid a division: on 800 pixels the limit is 1600 / 7, so a text of 228
    // fits (1596) and one of 229 does not (1603).
    return largeurTexte * 7 < largeurImage * 2.0;
}

QImage FondGraphique(const QString &fichier, int largeur, int hauteur, const QString &mention)
{
    const QString chemin = fichier.trimmed();
    if (chemin.isEmpty() || !QFileInfo(chemin).isFile() || largeur <= 0 || hauteur <= 0)
        return FondParDefaut();
    const QImage motif(chemin);
    if (motif.isNull())
        return FondParDefaut();
    QImage fond(largeur, hauteur, QImage::Format_RGB32);
    fond.fill(Qt::white);
    QPainter p(&fond);
    // A brush made from an image repeats it from the origin, so a small picture tiles and a larger
    // one is cut at the right and bottom.
    p.fillRect(fond.rect(), QBrush(motif));
    if (!mention.isEmpty()) {
        QFont police = QGuiApplication::font();
        police.setPointSize(7);
        police.setBold(true);
        const QFontMetricsF mesure(police);
        const double largeurTexte = mesure.horizontalAdvance(mention);
        if (MentionFondTient(largeurTexte, largeur)) {
            p.setFont(police);
            p.setPen(QColor(0, 0, 255));
            // drawText takes the baseline, so the descent is taken off the height to keep the
            // letters' tails inside the picture; 10 pixels stay free on the right.
            p.drawText(QPointF(largeur - 10 - largeurTexte, hauteur - mesure.descent()), mention);
        }
    }
    return fond;
}

QImage FondGraphique(const QString &fichier, int largeur, int hauteur)
{
    return FondGraphique(fichier, largeur, hauteur, QStringLiteral(ONDI_ADRESSE_EDITEUR));
}

// --- GIF ---------------------------------------------------------------------------------

namespace {

// The write callback of giflib. UserData is the byte array handed to EGifOpen, and returning the
// full size tells giflib that the write succeeded.
int ecrireGif(GifFileType *gif, const GifByteType *octets, int taille)
{
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(octets), taille);
    return taille;
}

} // namespace

QByteArray EncoderGif(const QImage &image, bool transparent)
{
    if (image.isNull())
        return {};
    // Passing through RGB32 drops any alpha before the palette is made. Dithering is avoided so
    // that flat areas keep one index, which the transparent colour relies on.
    const QImage indexee = image.convertToFormat(QImage::Format_RGB32)
                               .convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    const QList<QRgb> table = indexee.colorTable();
    if (table.isEmpty() || table.size() > 256)
        return {};
    // A GIF palette holds a power of two of entries: 200 colours give 8 bits and 256 entries, the
    // 56 spare ones being filled with black below.
    int bits = 1;
    while ((1 << bits) < table.size())
        ++bits;

    QByteArray sortie;
    int erreur = 0;
    GifFileType *gif = EGifOpen(&sortie, ecrireGif, &erreur);
    if (!gif)
        return {};
    ColorMapObject *palette = GifMakeMapObject(1 << bits, nullptr);
    bool ok = palette != nullptr;
    if (ok) {
        for (int i = 0; i < palette->ColorCount; ++i) {
            const QRgb c = i < table.size() ? table.at(i) : qRgb(0, 0, 0);
            palette->Colors[i] = {GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c))};
        }
        // The graphic control extension, which carries the transparency, belongs to GIF89a. The
        // version is set before the screen descriptor because the file's signature is written with
        // it.
        EGifSetGifVersion(gif, true);
        ok = EGifPutScreenDesc(gif, indexee.width(), indexee.height(), bits, 0, palette) == GIF_OK;
    }
    if (ok && transparent) {
        GraphicsControlBlock bloc{};
        bloc.DisposalMode = DISPOSAL_UNSPECIFIED;
        // Transparency is a palette index, not a position: wherever this index occurs in the
        // picture, the pixel becomes transparent. The extension must precede the image descriptor
        // it applies to.
        bloc.TransparentColor = indexee.pixelIndex(0, indexee.height() - 1);
        GifByteType extension[4];
        const size_t taille = EGifGCBToExtension(&bloc, extension);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(taille), extension) == GIF_OK;
    }
    if (ok)
        ok = EGifPutImageDesc(gif, 0, 0, indexee.width(), indexee.height(), false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < indexee.height(); ++y)
        ok = EGifPutLine(gif, const_cast<GifPixelType *>(indexee.constScanLine(y)), indexee.width()) == GIF_OK;
    // giflib copied the palette into its own state, so ours is released here whether or not the
    // steps above succeeded.
    GifFreeMapObject(palette);
    // Closing also runs after a failure, since it frees the encoder. It writes the trailer too, so
    // the output is complete only after this call and an error here voids it.
    if (EGifCloseFile(gif, &erreur) != GIF_OK)
        ok = false;
    return ok ? sortie : QByteArray();
}

// --- WMF ---------------------------------------------------------------------------------

namespace {

// The records of a metafile, written as the chart is drawn. Pens, brushes
// and fonts are created once per kind and kept (the object table only
// grows), so a record never selects a deleted object.
class TSurfaceWmf final : public TSurfaceDessin
{
public:
    // These records open the body and so govern all the drawing after them: the picture scales to
    // the size it is played at, text leaves the ground visible, and a text's point is its top-left
    // corner.
    TSurfaceWmf()
    {
        enregistrement(0x0103, {8}); // SETMAPMODE MM_ANISOTROPIC
        enregistrement(0x0102, {1}); // SETBKMODE TRANSPARENT
        enregistrement(0x012E, {0}); // SETTEXTALIGN TA_TOP | TA_LEFT
    }

    // Makes one logical unit equal one pixel of the chart, so the drawing code's coordinates go in
    // unchanged.
    void Dimensions(int largeur, int hauteur)
    {
        enregistrement(0x020B, {0, 0});                               // SETWINDOWORG y, x
        enregistrement(0x020C, {quint16(hauteur), quint16(largeur)}); // SETWINDOWEXT y, x
    }

    void Image(const QImage &image) override
    {
        const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
        const int largeur = rgb.width();
        const int hauteur = rgb.height();
        // DIB rows are padded to a multiple of 4 bytes: 201 pixels take 603 bytes and are stored
        // as 604. This also keeps the record's byte count even.
        const int ligne = (largeur * 3 + 3) & ~3;
        QByteArray dib;
        dib.reserve(40 + ligne * hauteur);
        ajouter32(dib, 40);
        ajouter32(dib, quint32(largeur));
        ajouter32(dib, quint32(hauteur)); // bottom-up rows
        ajouter16(dib, 1);
        ajouter16(dib, 24);
        for (int i = 0; i < 6; ++i)
            ajouter32(dib, i == 1 ? quint32(ligne * hauteur) : 0);
        for (int y = hauteur - 1; y >= 0; --y) {
            const uchar *source = rgb.constScanLine(y);
            QByteArray rangee(ligne, '\0');
            for (int x = 0; x < largeur; ++x) {
                // RGB888 holds red first, while a 24-bit DIB wants blue first, so the outer bytes
                // are swapped.
                rangee[x * 3] = char(source[x * 3 + 2]);
                rangee[x * 3 + 1] = char(source[x * 3 + 1]);
                rangee[x * 3 + 2] = char(source[x * 3]);
            }
            dib += rangee;
        }
        // The raster operation comes low word first. Source and destination sizes are equal and
        // the origins zero, so the ground is not scaled.
        QList<quint16> mots = {0x0020,           0x00CC, 0, quint16(hauteur), quint16(largeur), 0, 0, quint16(hauteur),
                               quint16(largeur), 0,      0};
        enregistrement(0x0F43, mots, dib); // STRETCHDIB, SRCCOPY, DIB_RGB_COLORS
    }

    void Rectangle(const QRectF &rect, const QColor &fond) override { Polygone(QPolygonF(rect), fond, fond); }

    void Polygone(const QPolygonF &points, const QColor &fond, const QColor &trait) override
    {
        selectionner(stylo(trait));
        selectionner(brosse(fond));
        enregistrement(0x0324, pointsEnMots(points));
    }

    void Ligne(const QPolygonF &points, const QColor &trait) override
    {
        selectionner(stylo(trait));
        enregistrement(0x0325, pointsEnMots(points));
    }

    void Texte(const QPointF &position, const QString &texte, const QFont &police, const QColor &couleur) override
    {
        selectionner(fonte(police));
        enregistrement(0x0209, {quint16(couleurRef(couleur) & 0xFFFF), quint16(couleurRef(couleur) >> 16)});
        // The length field is a signed word, hence the cut. The padding byte is not counted in it:
        // 5 characters give a length of 5 but 6 stored bytes, and a record of 3 + 1 + 3 + 2 = 9
        // words.
        QByteArray octets = VersAnsi(texte).left(0x7FFF);
        const quint16 longueur = quint16(octets.size());
        if (octets.size() % 2)
            octets.append('\0');
        QList<quint16> mots = {longueur};
        QList<quint16> fin = {coordonnee(position.y()), coordonnee(position.x())};
        enregistrement(0x0521, mots, octets, fin);
    }

    QByteArray Terminer(int largeur, int hauteur)
    {
        enregistrement(0x0000, {}); // EOF
        QByteArray fichier;
        // The placeable header: the picture's size at 96 units per inch.
        QByteArray entete;
        ajouter32(entete, 0x9AC6CDD7);
        ajouter16(entete, 0);
        ajouter16(entete, 0);
        ajouter16(entete, 0);
        ajouter16(entete, quint16(largeur));
        ajouter16(entete, quint16(hauteur));
        ajouter16(entete, 96);
        ajouter32(entete, 0);
        // The checksum is the XOR of the ten words before it. For 800 x 600 it is 0xCDD7 ^ 0x9AC6
        // ^ 0x0320 ^ 0x0258 ^ 0x0060 = 0x5609.
        quint16 somme = 0;
        for (int i = 0; i < 10; ++i)
            somme ^= quint16(uchar(entete[i * 2]) | (uchar(entete[i * 2 + 1]) << 8));
        ajouter16(entete, somme);
        fichier += entete;
        // The metafile header.
        const quint32 tailleMots = 9 + quint32(m_corps.size() / 2);
        ajouter16(fichier, 1);
        ajouter16(fichier, 9);
        ajouter16(fichier, 0x0300);
        // Sizes here are in 16-bit words: the 9 of this header plus the body, without the
        // placeable header.
        ajouter32(fichier, tailleMots);
        ajouter16(fichier, quint16(m_objets));
        ajouter32(fichier, m_plusGrand);
        ajouter16(fichier, 0);
        fichier += m_corps;
        return fichier;
    }

private:
    static void ajouter16(QByteArray &o, quint16 v)
    {
        o.append(char(v & 0xFF));
        o.append(char(v >> 8));
    }
    static void ajouter32(QByteArray &o, quint32 v)
    {
        ajouter16(o, quint16(v & 0xFFFF));
        ajouter16(o, quint16(v >> 16));
    }
    // Rounds, then clamps to the signed 16 bits a record can hold, so a far point sticks to the
    // limit instead of wrapping. -3.6 becomes -4, stored as 0xFFFC.
    static quint16 coordonnee(double v) { return quint16(qint16(std::clamp<long>(std::lround(v), -32768, 32767))); }
    // Red sits in the low byte: (0, 128, 255) gives 0x00FF8000, written as the words 0x8000 and
    // 0x00FF.
    static quint32 couleurRef(const QColor &c)
    {
        return quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16;
    }

    // The point count followed by x, y pairs, x first here, unlike the text and window records: 3
    // points make 7 words.
    static QList<quint16> pointsEnMots(const QPolygonF &points)
    {
        QList<quint16> mots;
        const qsizetype n = std::min<qsizetype>(points.size(), 0x7FFF);
        mots.reserve(1 + 2 * n);
        mots.append(quint16(n));
        for (qsizetype i = 0; i < n; ++i) {
            mots.append(coordonnee(points.at(i).x()));
            mots.append(coordonnee(points.at(i).y()));
        }
        return mots;
    }

    // The size counts words, including 3 for the size and function fields. octets must have an
    // even length, or the size would be wrong and a reader would lose its place in the records
    // that follow.
    void enregistrement(quint16 fonction, const QList<quint16> &mots, const QByteArray &octets = {},
                        const QList<quint16> &suite = {})
    {
        const quint32 taille = 3 + quint32(mots.size() + octets.size() / 2 + suite.size());
        ajouter32(m_corps, taille);
        ajouter16(m_corps, fonction);
        for (quint16 m : mots)
            ajouter16(m_corps, m);
        m_corps += octets;
        for (quint16 m : suite)
            ajouter16(m_corps, m);
        m_plusGrand = std::max(m_plusGrand, taille);
    }

    void selectionner(int objet) { enregistrement(0x012D, {quint16(objet)}); }

    // Players number objects in creation order as long as none is deleted, so m_objets is both the
    // next index and the count for the header. It must grow only together with a creation record.
    // The key's first letter keeps pens, brushes and fonts of equal values apart.
    int objet(const QString &cle, quint16 fonction, const QList<quint16> &mots, const QByteArray &octets = {})
    {
        const auto trouve = m_table.constFind(cle);
        if (trouve != m_table.constEnd())
            return *trouve;
        enregistrement(fonction, mots, octets);
        m_table.insert(cle, m_objets);
        return m_objets++;
    }

    // Style 0 is a solid pen, one unit wide; the colour fills the last two words.
    int stylo(const QColor &c)
    {
        const quint32 ref = couleurRef(c);
        return objet(QStringLiteral("p%1").arg(ref), 0x02FA, {0, 1, 0, quint16(ref & 0xFFFF), quint16(ref >> 16)});
    }

    int brosse(const QColor &c)
    {
        const quint32 ref = couleurRef(c);
        return objet(QStringLiteral("b%1").arg(ref), 0x02FC, {0, quint16(ref & 0xFFFF), quint16(ref >> 16), 0});
    }

    int fonte(const QFont &police)
    {
        // A font sized in points reports a pixel size of -1 and gets 12 pixels.
        const int pixels = police.pixelSize() > 0 ? police.pixelSize() : 12;
        // A face name has room for 32 bytes with its terminator. A second zero evens the length:
        // "Tahoma" takes 6 + 1 + 1 bytes.
        QByteArray nom = VersAnsi(police.family()).left(31);
        nom.append('\0');
        if (nom.size() % 2)
            nom.append('\0');
        // Height negative: the characters' height, not the cell's.
        QList<quint16> mots = {quint16(qint16(-pixels)),
                               0,
                               0,
                               0,
                               quint16(police.bold() ? 700 : 400),
                               0 /* italic, underline */,
                               0 /* strike out, ANSI charset */,
                               0 /* precisions */,
                               0 /* quality, pitch */};
        return objet(QStringLiteral("f%1%2%3").arg(pixels).arg(police.bold()).arg(police.family()), 0x02FB, mots, nom);
    }

    QByteArray m_corps;
    // A record without parameters, such as the end record, is 3 words long, the smallest possible.
    quint32 m_plusGrand = 3;
    int m_objets = 0;
    QHash<QString, int> m_table;
};

// The removal's own result is not looked at; the returned value and erreur come from the write.
bool ecrireFichier(const QString &chemin, const QByteArray &octets, QString *erreur)
{
    SupprimerFichier(chemin);
    return EcrireFichierEntier(chemin, octets, erreur);
}

} // namespace

QByteArray EncoderWmf(const TContenuGraphique &contenu, const QImage &fond, int largeur, int hauteur)
{
    TSurfaceWmf surface;
    surface.Dimensions(largeur, hauteur);
    DessinerGraphique(surface, contenu, fond, largeur, hauteur);
    return surface.Terminer(largeur, hauteur);
}

bool EnregistrerImageGraphique(const TContenuGraphique &contenu, const QString &type, const QString &chemin,
                               int largeur, int hauteur, bool transparent, const QString &fichierFond, QString *erreur)
{
    if (largeur <= 0 || hauteur <= 0)
        return false;
    const QImage fond = FondGraphique(fichierFond, largeur, hauteur);
    const QString genre = type.toUpper();
    if (genre == QLatin1String("WMF"))
        return ecrireFichier(chemin, EncoderWmf(contenu, fond, largeur, hauteur), erreur);

    QImage image(largeur, hauteur, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read for encoding.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        TSurfacePainter surface(painter);
        DessinerGraphique(surface, contenu, fond, largeur, hauteur);
    }
    QByteArray octets;
    if (genre == QLatin1String("GIF")) {
        octets = EncoderGif(image, transparent);
    } else {
        // Quality 90 applies to JPEG alone; -1 leaves the other formats at Qt's default.
        const char *format = genre == QLatin1String("PNG") ? "PNG" : genre == QLatin1String("BMP") ? "BMP" : "JPG";
        QBuffer tampon(&octets);
        tampon.open(QIODevice::WriteOnly);
        if (!image.save(&tampon, format, format[0] == 'J' ? 90 : -1))
            octets.clear();
    }
    // An encoding failure stops here without filling erreur, which only the file write receives.
    return !octets.isEmpty() && ecrireFichier(chemin, octets, erreur);
}

} // namespace ondi
