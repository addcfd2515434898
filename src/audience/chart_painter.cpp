/*
 * Turns a day's curves into a chart in two steps. ContenuGraphique gathers the title, the series,
 * the left scale and the foot lines; DessinerGraphique lays them out in pixels on a
 * TSurfaceDessin, whose primitives TSurfacePainter carries out with a QPainter. The layout works
 * inwards: the title from the top, then the foot, the legend and the hour labels from the bottom,
 * and the plot takes what remains. Later drawing covers earlier drawing, so the ground comes first
 * and the axes last.
 */
#include "audience/chart_painter.h"

#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/texts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace ondi {

namespace {

constexpr int kTexteTitre = 217;
constexpr int kTexteMaximum = 229;
constexpr int kTexteMoyenne = 230;

constexpr double kMarge = 8;
const QColor kCouleurTitre(0, 0, 128);
const QColor kCouleurPied(128, 0, 0);
const QColor kCouleurGrille(200, 200, 200);
const QColor kCouleurAxe(0, 0, 0);

QFont police(double pixels, bool gras)
{
    QFont f;
    // Qt accepts only pixel sizes above 0, hence the floor of 1.
    f.setPixelSize(std::max(1, int(std::lround(pixels))));
    f.setBold(gras);
    return f;
}

QColor plusSombre(const QColor &c)
{
    return c.darker(140);
}

// Piece of the foot: a label then " : " and a figure.
QString paire(const QString &libelle, int valeur)
{
    return libelle + QStringLiteral(" : ") + QString::number(valeur);
}

} // namespace

// Gives the smallest step of the form 1, 2, 5 or 10 times a power of ten that needs no more than
// the wanted graduations, and never less than 1, as listeners are whole. For a maximum of 130 and
// 5 graduations, the raw step 26 has the power 10; 10 and 20 are too small, so the step is 50.
double PasGraduation(double maximum, int graduations)
{
    const double brut = maximum / std::max(1, graduations);
    // The floor of 1 keeps the logarithm away from 0 when the maximum is 0.
    const double puissance = std::pow(10.0, std::floor(std::log10(std::max(brut, 1.0))));
    for (double facteur : {1.0, 2.0, 5.0, 10.0})
        if (facteur * puissance >= brut)
            return std::max(1.0, facteur * puissance);
    return std::max(1.0, 10 * puissance);
}

QString TitreGraphique(qint64 jour)
{
    // The carriage return parts the text from the date; DessinerGraphique breaks the title into
    // lines there.
    return FormaterDateTraduite(Texte(kTexteTitre) + QStringLiteral("\r%") + FormatDateLong() + u'%',
                                DateHeureDepuisUnixLocale(jour));
}

QStringList LignesPied(const TCourbesJour &courbes, const QString &nomServeur)
{
    // Always gives two lines, the maximum then the mean, and leaves them empty when neither curve
    // is held. With both curves the text labels the total and the server's name labels its own
    // figure; with the server alone, the text labels the server's figure.
    QStringList lignes;
    for (const auto &[numero, moyenne] : {std::pair{kTexteMaximum, false}, std::pair{kTexteMoyenne, true}}) {
        const QString libelle = Texte(numero);
        const int total = moyenne ? courbes.Total.Moyenne : courbes.Total.Maximum;
        const int serveur = moyenne ? courbes.Serveur.Moyenne : courbes.Serveur.Maximum;
        QString ligne;
        if (courbes.AvecTotal) {
            ligne = paire(libelle, total);
            if (courbes.AvecServeur)
                ligne += QStringLiteral("      ") + paire(nomServeur, serveur);
        } else if (courbes.AvecServeur) {
            ligne = paire(libelle, serveur);
        }
        lignes.append(ligne);
    }
    return lignes;
}

TContenuGraphique ContenuGraphique(qint64 jour, const TCourbesJour &courbes, const QString &nomServeur,
                                   bool afficherPied)
{
    TContenuGraphique c;
    c.Titre = TitreGraphique(jour);
    c.NomServeur = nomServeur;
    c.AfficherTotal = courbes.AvecTotal;
    c.AfficherServeur = courbes.AvecServeur;
    c.Total = courbes.Total.Valeurs;
    c.Serveur = courbes.Serveur.Valeurs;
    // The maximum is taken again from the values to be drawn, because TCourbe::Maximum dates from
    // before the smoothing. The scale thus fits the visible curves, while the foot keeps the
    // unsmoothed figures. A hidden curve does not count.
    int maximum = 0;
    if (c.AfficherTotal)
        maximum = std::max(maximum, MaximumCourbe(c.Total));
    if (c.AfficherServeur)
        maximum = std::max(maximum, MaximumCourbe(c.Serveur));
    c.MaximumGauche = ArrondirEchelle(maximum);
    c.AfficherPied = afficherPied;
    c.Pied = LignesPied(courbes, nomServeur);
    return c;
}

// --- The painter surface -----------------------------------------------------------------

void TSurfacePainter::Image(const QImage &image)
{
    m_painter.drawImage(QPointF(0, 0), image);
}

void TSurfacePainter::Rectangle(const QRectF &rect, const QColor &fond)
{
    m_painter.fillRect(rect, fond);
}

void TSurfacePainter::Polygone(const QPolygonF &points, const QColor &fond, const QColor &trait)
{
    m_painter.setPen(QPen(trait, 1));
    m_painter.setBrush(fond);
    m_painter.drawPolygon(points);
}

void TSurfacePainter::Ligne(const QPolygonF &points, const QColor &trait)
{
    m_painter.setPen(QPen(trait, 1));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawPolyline(points);
}

void TSurfacePainter::Texte(const QPointF &position, const QString &texte, const QFont &police, const QColor &couleur)
{
    m_painter.setFont(police);
    m_painter.setPen(couleur);
    // Callers give the top of the text, but drawText places its baseline, so the ascent is added.
    m_painter.drawText(QPointF(position.x(), position.y() + QFontMetricsF(police).ascent()), texte);
}

// --- The chart ---------------------------------------------------------------------------

void DessinerGraphique(TSurfaceDessin &surface, const TContenuGraphique &contenu, const QImage &fond, int largeur,
                       int hauteur)
{
    if (largeur <= 0 || hauteur <= 0)
        return;
    // The ground: white, then the background tiled from the top-left corner.
    {
        // The white fill shows through wherever the background image is transparent.
        QImage sol(largeur, hauteur, QImage::Format_RGB32);
        sol.fill(Qt::white);
        if (!fond.isNull()) {
            QPainter p(&sol);
            p.fillRect(sol.rect(), QBrush(fond));
        }
        surface.Image(sol);
    }

    // Font sizes follow the height within limits: 480 pixels give 15 for the title and 10 for the
    // text, 1000 pixels stop at 18 and 13.
    const QFont titre = police(std::clamp(hauteur / 32.0, 11.0, 18.0), true);
    const QFont texte = police(std::clamp(hauteur / 48.0, 9.0, 13.0), false);
    const QFontMetricsF mTitre(titre);
    const QFontMetricsF mTexte(texte);
    const double ligne = mTexte.height();

    // Title lines, centred.
    double y = kMarge;
    for (const QString &l : contenu.Titre.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        surface.Texte(QPointF((largeur - mTitre.horizontalAdvance(l)) / 2, y), l, titre, kCouleurTitre);
        y += mTitre.height();
    }
    // The label of the highest graduation is centred on its line, so half a text line is kept free
    // above the plot.
    const double haut = y + ligne / 2;

    // From the bottom up: the foot lines, the legend, the hour labels.
    double bas = hauteur - kMarge;
    if (contenu.AfficherPied) {
        // The last line is placed first, since bas climbs from the bottom edge.
        for (qsizetype i = contenu.Pied.size() - 1; i >= 0; --i) {
            bas -= ligne;
            const QString &l = contenu.Pied.at(i);
            surface.Texte(QPointF((largeur - mTexte.horizontalAdvance(l)) / 2, bas), l, texte, kCouleurPied);
        }
        bas -= 4;
    }
    struct Entree
    {
        QString nom;
        QColor couleur;
    };
    QList<Entree> legende;
    if (contenu.AfficherTotal)
        legende.append({contenu.NomTotal, kCouleurTotal});
    if (contenu.AfficherServeur)
        legende.append({contenu.NomServeur, kCouleurServeur});
    if (!legende.isEmpty()) {
        bas -= ligne;
        const double carre = std::round(ligne * 0.7);
        double total = 0;
        for (const Entree &e : legende)
            total += carre + 4 + mTexte.horizontalAdvance(e.nom) + 16;
        // Each entry's width counts a gap of 16 after it; the last gap is taken off so that the
        // visible legend is centred.
        double x = (largeur - (total - 16)) / 2;
        for (const Entree &e : legende) {
            surface.Polygone(QPolygonF(QRectF(x, bas + (ligne - carre) / 2, carre, carre)), e.couleur,
                             plusSombre(e.couleur));
            x += carre + 4;
            surface.Texte(QPointF(x, bas), e.nom, texte, kCouleurAxe);
            x += mTexte.horizontalAdvance(e.nom) + 16;
        }
        bas -= 4;
    }
    // This reserves the row of hour labels, drawn later at bas + 4. From here on bas is the height
    // of the horizontal axis and must not move.
    bas -= ligne + 4;

    // The left axis and its labels.
    const double maximum = std::max(1.0, contenu.MaximumGauche);
    const double hauteurTrace = std::max(1.0, bas - haut);
    // Each graduation gets about two text lines of height, with at least two graduations wanted. A
    // plot 300 high with lines of 15 allows 10, so a maximum of 200 is marked every 20.
    const double pas = PasGraduation(maximum, std::max(2, int(hauteurTrace / (ligne * 2))));
    double largeurEtiquettes = 0;
    // The widest label decides where the plot begins, so the graduations are run through once
    // before any is drawn. The drawing loop below must keep the same bounds and step.
    for (double v = 0; v <= maximum + 0.5; v += pas)
        largeurEtiquettes = std::max(largeurEtiquettes, mTexte.horizontalAdvance(QString::number(qint64(v))));
    const double gauche = kMarge + largeurEtiquettes + 6;
    // The "24h" label is centred on the right end of the axis, so half its width must fit beyond
    // it.
    const double droite = largeur - kMarge - mTexte.horizontalAdvance(QStringLiteral("24h")) / 2;
    const double largeurTrace = std::max(1.0, droite - gauche);
    // Pixels count downwards, so 0 lies at bas and the maximum at haut; values outside the scale
    // are held to its ends.
    auto yValeur = [&](double v) { return bas - std::clamp(v, 0.0, maximum) / maximum * hauteurTrace; };
    auto xHeure = [&](double h) { return gauche + h / 24.0 * largeurTrace; };

    for (double v = 0; v <= maximum + 0.5; v += pas) {
        const double yy = yValeur(v);
        if (v > 0)
            surface.Ligne(QPolygonF({QPointF(gauche, yy), QPointF(droite, yy)}), kCouleurGrille);
        const QString etiquette = QString::number(qint64(v));
        surface.Texte(QPointF(gauche - 4 - mTexte.horizontalAdvance(etiquette), yy - ligne / 2), etiquette, texte,
                      kCouleurAxe);
    }
    // The hour labels ("#,##0h"), as dense as their width allows.
    int pasHeures = 1;
    // Takes the first step that leaves a label one and a half times its width. With 480 pixels and
    // labels 20 wide, one hour gives 20 of the 30 needed and two give 40, so every second hour is
    // marked. If none suffices, 12 stays. Every candidate divides 24, so the "24h" label is always
    // reached.
    for (int candidat : {1, 2, 3, 4, 6, 12}) {
        pasHeures = candidat;
        if (largeurTrace / 24 * candidat >= mTexte.horizontalAdvance(QStringLiteral("00h")) * 1.5)
            break;
    }
    for (int h = 0; h <= 24; h += pasHeures) {
        const double xx = xHeure(h);
        if (h > 0 && h < 24)
            surface.Ligne(QPolygonF({QPointF(xx, haut), QPointF(xx, bas)}), kCouleurGrille);
        const QString etiquette = QString::number(h) + u'h';
        surface.Texte(QPointF(xx - mTexte.horizontalAdvance(etiquette) / 2, bas + 4), etiquette, texte, kCouleurAxe);
    }

    // The series: the total first, the server over it.
    auto aire = [&](const TValeursCourbe &valeurs, const QColor &couleur) {
        QPolygonF points;
        points.reserve(kMinutesCourbe + 2);
        for (int i = 0; i < kMinutesCourbe; ++i)
            points.append(QPointF(xHeure(i / 60.0), yValeur(valeurs[i])));
        // Two more points bring the outline down to the axis and back to its start, closing the
        // area. The last minute is 23:59, so the area ends just short of the 24h mark.
        points.append(QPointF(xHeure((kMinutesCourbe - 1) / 60.0), bas));
        points.append(QPointF(xHeure(0), bas));
        surface.Polygone(points, couleur, plusSombre(couleur));
    };
    if (contenu.AfficherTotal)
        aire(contenu.Total, kCouleurTotal);
    if (contenu.AfficherServeur)
        aire(contenu.Serveur, kCouleurServeur);

    // The axes come last so that the areas and their outlines do not cover them.
    surface.Ligne(QPolygonF({QPointF(gauche, haut), QPointF(gauche, bas), QPointF(droite, bas)}), kCouleurAxe);
}

} // namespace ondi
