/*
 * Builds a PDF report in memory from bands stacked down A4 pages, then writes it to disk in one
 * go. Each band passes through a single routine that decides on a page break, draws the old page's
 * footer, starts the new page and repeats the column header. The vertical position, the page-empty
 * flag and the pending-break flag carry the layout from one band to the next. Saving draws the
 * last footer, ends the painter so that the PDF is complete, and only then appends the document
 * information as an incremental update.
 */
#include "foundation/report_pdf.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/files.h"

namespace ondi {

namespace {

// 96 units an inch, A4 portrait with 10 mm margins: bands are about 718
// units wide, enough for a 693-unit banner.
constexpr int kResolution = 96;
constexpr qreal kMargeMm = 10;
// Kept free at the bottom of each page; bands stop above it.
constexpr qreal kHauteurPied = 24;
// A column header is not left alone at the foot of a page.
constexpr qreal kHauteurLigneMinimale = 25;

constexpr int kLargeurBanniere = 693;
constexpr int kHauteurBanniere = 65;

// A PDF text string that holds any character: UTF-16BE with its byte order
// mark, written in hexadecimal so that no character needs escaping.
QByteArray chaineTexte(const QString &texte)
{
    QByteArray octets("<FEFF");
    for (const QChar c : texte)
        octets += QByteArray::number(c.unicode() | 0x10000, 16).mid(1).toUpper();
    return octets + '>';
}

// Cross-reference offsets have a fixed width of ten digits: 1234 becomes 0000001234.
QByteArray dixChiffres(qint64 n)
{
    return QByteArray::number(n).rightJustified(10, '0');
}

QFont police(const TStyleTexte &style)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(style.Points);
    f.setBold(style.Gras);
    // A spacing other than none stops the shaper from joining letters
    // ("ff", "fi") into one glyph, which text extraction and searching in
    // the PDF would then read as a different character. 1/64 unit is the
    // smallest step the font engine keeps.
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.0 / 64);
    return f;
}

} // namespace

// --- The document information ------------------------------------------------------

bool AjouterInfosPdf(QByteArray &pdf, const TInfosPdf &infos)
{
    const qsizetype debutXref = pdf.lastIndexOf("startxref");
    // Searching backwards from startxref finds the trailer that belongs to the last
    // cross-reference section.
    const qsizetype debutTrailer = pdf.lastIndexOf("trailer", debutXref);
    if (debutXref < 0 || debutTrailer < 0)
        return false;
    // Latin-1 maps each byte to one character, so copying captured parts back into the file loses
    // nothing.
    const QString trailer = QString::fromLatin1(pdf.mid(debutTrailer, debutXref - debutTrailer));
    static const QRegularExpression taille(QStringLiteral("/Size\\s+(\\d+)"));
    static const QRegularExpression racine(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)"));
    static const QRegularExpression id(QStringLiteral("/ID\\s*(\\[[^\\]]*\\])"));
    static const QRegularExpression info(QStringLiteral("/Info\\s+(\\d+)\\s+(\\d+)\\s+R"));
    static const QRegularExpression position(QStringLiteral("startxref\\s+(\\d+)"));
    const auto mTaille = taille.match(trailer);
    const auto mRacine = racine.match(trailer);
    const auto mPosition = position.match(QString::fromLatin1(pdf.mid(debutXref, 40)));
    if (!mTaille.hasMatch() || !mRacine.hasMatch() || !mPosition.hasMatch())
        return false;
    // /Size is one more than the highest object number, hence the first free one. With /Size 42
    // the new information object is 42 and the new /Size is 43.
    const qint64 numero = mTaille.captured(1).toLongLong();

    // The entries of the old information that we do not set (producer,
    // dates) are carried over.
    QByteArray autres;
    const auto mInfo = info.match(trailer);
    if (mInfo.hasMatch()) {
        // The leading line break keeps "17 0 obj" from matching inside "117 0 obj"; an object at
        // the very start of the data is handled separately below.
        const QByteArray entete = '\n' + mInfo.captured(1).toLatin1() + ' ' + mInfo.captured(2).toLatin1() + " obj";
        qsizetype debut = pdf.indexOf(entete);
        if (debut < 0 && pdf.startsWith(entete.mid(1)))
            debut = 0;
        const qsizetype fin = debut < 0 ? -1 : pdf.indexOf("endobj", debut);
        if (fin > 0) {
            // Accepts a value in parentheses, with backslash escapes, or a hexadecimal one in
            // angle brackets.
            static const QRegularExpression entree(
                QStringLiteral("/(Producer|CreationDate|ModDate|Keywords)\\s*(\\((?:\\\\.|[^\\\\)])*\\)|<[^>]*>)"));
            const QString ancien = QString::fromLatin1(pdf.mid(debut, fin - debut));
            for (auto it = entree.globalMatch(ancien); it.hasNext();)
                autres += it.next().captured(0).toLatin1() + '\n';
        }
    }

    // pdf is changed only from here on, after every check that can return false. The line break
    // must come before the offset is taken.
    if (!pdf.endsWith('\n'))
        pdf += '\n';
    const qint64 positionObjet = pdf.size();
    QByteArray ajout = QByteArray::number(numero) + " 0 obj\n<<\n";
    ajout += "/Creator " + chaineTexte(infos.Createur) + '\n';
    ajout += "/Title " + chaineTexte(infos.Titre) + '\n';
    ajout += "/Author " + chaineTexte(infos.Auteur) + '\n';
    ajout += "/Subject " + chaineTexte(infos.Sujet) + '\n';
    ajout += autres;
    ajout += ">>\nendobj\n";
    // Offsets count from the start of the whole file, so the length of the existing data is
    // included.
    const qint64 positionXref = positionObjet + ajout.size();
    // The section lists just the new object. Its entry must be exactly 20 bytes, which is why a
    // blank precedes the line break.
    ajout += "xref\n" + QByteArray::number(numero) + " 1\n" + dixChiffres(positionObjet) + " 00000 n \n";
    // /Prev points to the earlier cross-reference table, through which readers still find all the
    // old objects.
    ajout += "trailer\n<<\n/Size " + QByteArray::number(numero + 1) + "\n/Root " + mRacine.captured(1).toLatin1()
        + "\n/Info " + QByteArray::number(numero) + " 0 R\n/Prev " + mPosition.captured(1).toLatin1() + '\n';
    const auto mId = id.match(trailer);
    if (mId.hasMatch())
        ajout += "/ID " + mId.captured(1).toLatin1() + '\n';
    ajout += ">>\nstartxref\n" + QByteArray::number(positionXref) + "\n%%EOF\n";
    pdf += ajout;
    return true;
}

// --- Layout helpers ----------------------------------------------------------------------

QStringList RepartirSurTroisLignes(const QString &legende)
{
    QStringList parties = legende.split(u'|');
    switch (parties.size()) {
    case 1:
        return {QString(), parties.at(0), QString()};
    case 2:
        return {parties.at(0), QString(), parties.at(1)};
    default:
        // "A|B|C|D" gives "A", "B" and "C D".
        return {parties.at(0), parties.at(1), parties.mid(2).join(u' ')};
    }
}

QSize TailleBanniere(const QSize &pixels)
{
    if (pixels.width() <= 0 || pixels.height() <= 0)
        return {};
    // The larger ratio is the tighter limit: 1386 by 65 pixels gives max(1, 2) = 2, so the banner
    // is drawn at 693 by 32.
    const qreal echelle = std::max(qreal(pixels.height()) / kHauteurBanniere, qreal(pixels.width()) / kLargeurBanniere);
    return {int(std::floor(pixels.width() / echelle)), int(std::floor(pixels.height() / echelle))};
}

QImage LireBanniere(const QString &chemin)
{
    if (chemin.trimmed().isEmpty())
        return {};
    QImageReader lecteur(chemin);
    // The file's content, not its extension, selects the decoder.
    lecteur.setDecideFormatFromContent(true);
    return lecteur.read();
}

void EcrireTexte(QPainter &peintre, const QRectF &rectangle, const QString &texte, const TStyleTexte &style)
{
    if (texte.isEmpty())
        return;
    peintre.save();
    peintre.setFont(police(style));
    peintre.setPen(style.Couleur);
    // Wrapped text keeps only the horizontal part of the alignment and starts at the top, so that
    // it fills downwards a rectangle sized with HauteurTexte.
    peintre.drawText(rectangle,
                     style.RetourLigne ? (style.Alignement & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextWordWrap
                                       : style.Alignement | Qt::TextSingleLine,
                     texte);
    peintre.restore();
}

qreal HauteurLigne(const TStyleTexte &style)
{
    // Points are 1/72 inch, units 1/96.
    return std::ceil(style.Points * kResolution / 72.0 * 1.25);
}

void ImprimerConclusion(TEtatPdf &etat, const QString &commentaire, const TCoordonneesRapport &c)
{
    const qreal largeur = etat.Largeur();
    TStyleTexte memo;
    memo.RetourLigne = true;
    const qreal marge = 10;
    qreal y = 25;
    qreal hauteurMemo = 0;
    if (!commentaire.isEmpty()) {
        hauteurMemo = etat.HauteurTexte(commentaire, largeur - 2 * marge, memo);
        // 15 units above the comment, its measured height, then 20 below it.
        y = 15 + hauteurMemo + 20;
    }
    struct TLigne
    {
        QString texte;
        QColor couleur;
    };
    std::vector<TLigne> lignes;
    for (const TLigne &l : {TLigne{c.Responsable, Qt::black}, TLigne{c.Mail, Qt::blue}, TLigne{c.Telephone, Qt::black},
                            TLigne{c.Radio, Qt::black}, TLigne{c.URL, Qt::blue}})
        if (!l.texte.isEmpty())
            lignes.push_back(l);
    TStyleTexte gras;
    gras.Gras = true;
    const qreal ligne = HauteurLigne(gras);
    // Everything goes into one band so that a page break cannot separate the details from the
    // comment. With no comment and two details at 9 points, the height is 25 + 2 * 17 + 5 = 64.
    // The drawing repeats the same offsets, so both must change together.
    etat.Imprimer(y + qreal(lignes.size()) * (ligne + 2) + 5, [&](QPainter &peintre, const QRectF &bande) {
        if (hauteurMemo > 0)
            EcrireTexte(peintre, QRectF(bande.left() + marge, bande.top() + 15, largeur - 2 * marge, hauteurMemo),
                        commentaire, memo);
        qreal yy = bande.top() + y;
        for (const TLigne &l : lignes) {
            TStyleTexte s = gras;
            s.Couleur = l.couleur;
            EcrireTexte(peintre, QRectF(bande.left(), yy, largeur, ligne), l.texte, s);
            yy += ligne + 2;
        }
    });
}

// --- The engine ----------------------------------------------------------------------

qreal TEtatPdf::HauteurTexte(const QString &texte, qreal largeur, const TStyleTexte &style) const
{
    // Measured against the PDF writer with the same font as the drawing; screen metrics could wrap
    // the lines differently.
    const QFontMetricsF mesure(police(style), m_ecrivain.get());
    const int drapeaux = style.RetourLigne ? Qt::TextWordWrap : Qt::TextSingleLine;
    // The huge height leaves the text unbounded downwards; the result is rounded up with 2 units
    // to spare.
    return std::ceil(mesure.boundingRect(QRectF(0, 0, largeur, 1e6), drapeaux, texte).height()) + 2;
}

TEtatPdf::TEtatPdf()
    : m_tampon(&m_octets)
{
    m_tampon.open(QIODevice::WriteOnly);
    m_ecrivain = std::make_unique<QPdfWriter>(&m_tampon);
    m_ecrivain->setResolution(kResolution);
    m_ecrivain->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                          QMarginsF(kMargeMm, kMargeMm, kMargeMm, kMargeMm), QPageLayout::Millimeter));
    // When this fails, printing does nothing and Enregistrer returns false.
    m_pretAImprimer = m_peintre.begin(m_ecrivain.get());
}

TEtatPdf::~TEtatPdf()
{
    // A report dropped without being saved still has an active painter, which must end while its
    // writer exists.
    if (m_peintre.isActive())
        m_peintre.end();
}

qreal TEtatPdf::Largeur() const
{
    return m_ecrivain->pageLayout().paintRectPixels(kResolution).width();
}

// The texts are read when a page is finished, so a change also applies to the page in progress.
void TEtatPdf::DefinirPied(const QString &gauche, const QString &libellePage)
{
    m_piedGauche = gauche;
    m_libellePage = libellePage;
}

// A header that is still set would be printed above this one if the call starts a new page;
// RetirerEntete() beforehand avoids that.
void TEtatPdf::DefinirEntete(qreal hauteur, Dessin dessin)
{
    // Printed before it is set, so that a page started for it does not
    // print it twice; it keeps room for one row under it.
    imprimerAvecReserve(hauteur, dessin, kHauteurLigneMinimale);
    m_hauteurEntete = hauteur;
    m_entete = std::move(dessin);
}

void TEtatPdf::RetirerEntete()
{
    m_entete = {};
    m_hauteurEntete = 0;
}

void TEtatPdf::Imprimer(qreal hauteur, const Dessin &dessin)
{
    imprimerAvecReserve(hauteur, dessin, 0);
}

// The reserve is room that must remain under the band without being used. The usable height is
// about 1023 units: at 990, a plain band of 20 fits (1010), but a column header of 20 needs 25
// more (1035) and moves to the next page.
void TEtatPdf::imprimerAvecReserve(qreal hauteur, const Dessin &dessin, qreal reserve)
{
    if (!m_pretAImprimer)
        return;
    const qreal bas = m_ecrivain->pageLayout().paintRectPixels(kResolution).height() - kHauteurPied;
    // An empty page is never broken, so a band taller than a page is printed there instead of
    // leaving a blank page before it.
    if (!m_pageVide && (m_sautDemande || m_y + hauteur + reserve > bas)) {
        // The footer goes on the page being left, with its number, so it is drawn before newPage()
        // and the increment.
        finirPage();
        m_ecrivain->newPage();
        ++m_page;
        commencerPage();
    }
    // Cleared even when the page was empty and no break took place, so the request does not carry
    // over to a later band.
    m_sautDemande = false;
    imprimerBande(hauteur, dessin);
}

void TEtatPdf::NouvellePage()
{
    // Only a request: several calls in a row give one break, and one at the end of the report adds
    // no blank page.
    m_sautDemande = true;
}

void TEtatPdf::commencerPage()
{
    m_y = 0;
    m_pageVide = true;
    // The column header heads each new page; printing it does not make the
    // page count as started, so that a break asked right after it does not
    // leave a page holding the header alone.
    if (m_entete) {
        imprimerBande(m_hauteurEntete, m_entete);
        m_pageVide = true;
    }
}

void TEtatPdf::imprimerBande(qreal hauteur, const Dessin &dessin)
{
    const QRectF bande(0, m_y, Largeur(), hauteur);
    // Saving and restoring the painter keeps the clip and whatever the drawing function sets from
    // reaching the next band. The clip cuts anything drawn outside the band.
    m_peintre.save();
    m_peintre.setClipRect(bande);
    dessin(m_peintre, bande);
    m_peintre.restore();
    m_y += hauteur;
    m_pageVide = false;
}

void TEtatPdf::finirPage()
{
    const QRectF zone = m_ecrivain->pageLayout().paintRectPixels(kResolution);
    // Coordinates start at 0 because the painter's origin is the corner of the area inside the
    // margins. The first 6 of the footer's 24 units stay blank as a gap.
    const QRectF pied(0, zone.height() - kHauteurPied + 6, zone.width(), kHauteurPied - 6);
    TStyleTexte style;
    style.Points = 7.5;
    // Stops 80 units short of the right edge to leave room for the page number.
    EcrireTexte(m_peintre, pied.adjusted(0, 0, -80, 0), m_piedGauche, style);
    style.Alignement = Qt::AlignRight | Qt::AlignVCenter;
    EcrireTexte(m_peintre, pied, m_libellePage + u' ' + QString::number(m_page), style);
}

bool TEtatPdf::Enregistrer(const QString &chemin, const TInfosPdf &infos)
{
    if (!m_pretAImprimer)
        return false;
    // Other pages get their footer when the next one begins; the last one gets it here.
    finirPage();
    m_ecrivain->setCreator(infos.Createur);
    m_ecrivain->setTitle(infos.Titre);
    // Ending the painter writes the cross-reference table and trailer that AjouterInfosPdf looks
    // for.
    if (!m_peintre.end())
        return false;
    // The report is finished: later bands are ignored and a second save returns false.
    m_pretAImprimer = false;
    m_tampon.close();
    if (!AjouterInfosPdf(m_octets, infos))
        return false;
    return EcrireFichierEntier(chemin, m_octets);
}

} // namespace ondi
