// The audience chart as the graph files show it, drawn by our own painter:
// the background, the title, the two area series on a 0 to 24 hour axis
// ("#,##0h"), a fixed left axis, the legend at the bottom and the foot
// lines. It draws on a small surface interface, so the same drawing goes to
// a QImage (GIF, PNG, JPG, BMP) and to a placeable metafile (WMF).
#pragma once

#include "audience/audience_curves.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPolygonF>
#include <QString>
#include <QStringList>

class QPainter;

namespace ondi {

// The series colours: the total's blue and the server's red.
inline const QColor kCouleurTotal = QColor(0, 128, 255);
inline const QColor kCouleurServeur = QColor(255, 0, 0);

// What one picture of a day shows (chart 1's settings at the time the job
// was made).
struct TContenuGraphique
{
    QString Titre; // may hold line breaks (CR or LF)
    QString NomTotal = QStringLiteral("Total");
    QString NomServeur;
    bool AfficherTotal = true;
    bool AfficherServeur = false;
    bool AfficherPied = false;
    QStringList Pied;
    double MaximumGauche = 10; // the left axis's top value
    TValeursCourbe Total{};
    TValeursCourbe Serveur{};
};

// A step of the left axis: a whole 1, 2 or 5 times a power of ten giving at
// most `graduations` intervals up to maximum (listeners come whole).
double PasGraduation(double maximum, int graduations);

// The day's title: "Audience du", a line break and the day in the
// language's long date format with translated names.
QString TitreGraphique(qint64 jour);
// The two foot lines ("Maximum" and "Moyenne") for the series shown.
QStringList LignesPied(const TCourbesJour &courbes, const QString &nomServeur);
// Fills the chart's content for a day's curves (the left axis from the
// larger maximum).
TContenuGraphique ContenuGraphique(qint64 jour, const TCourbesJour &courbes, const QString &nomServeur,
                                   bool afficherPied);

// The drawing primitives the chart needs, in pixels from the top-left corner.
class TSurfaceDessin
{
public:
    virtual ~TSurfaceDessin() = default;
    virtual void Image(const QImage &image) = 0; // at (0, 0), its own size
    virtual void Rectangle(const QRectF &rect, const QColor &fond) = 0;
    virtual void Polygone(const QPolygonF &points, const QColor &fond, const QColor &trait) = 0;
    virtual void Ligne(const QPolygonF &points, const QColor &trait) = 0;
    // The text's top-left corner.
    virtual void Texte(const QPointF &position, const QString &texte, const QFont &police, const QColor &couleur) = 0;
};

// The surface of a QPainter (an image, a widget).
class TSurfacePainter final : public TSurfaceDessin
{
public:
    explicit TSurfacePainter(QPainter &painter)
        : m_painter(painter)
    {
    }
    void Image(const QImage &image) override;
    void Rectangle(const QRectF &rect, const QColor &fond) override;
    void Polygone(const QPolygonF &points, const QColor &fond, const QColor &trait) override;
    void Ligne(const QPolygonF &points, const QColor &trait) override;
    void Texte(const QPointF &position, const QString &texte, const QFont &police, const QColor &couleur) override;

private:
    QPainter &m_painter;
};

// Draws the chart over largeur x hauteur pixels on the surface. fond is
// tiled from the top-left corner (a null picture: plain white).
void DessinerGraphique(TSurfaceDessin &surface, const TContenuGraphique &contenu, const QImage &fond, int largeur,
                       int hauteur);

// Bounds of the picture sizes the storage group offers.
inline constexpr int kTailleGraphiqueMin = 200;
inline constexpr int kTailleGraphiqueMax = 1024;

} // namespace ondi
