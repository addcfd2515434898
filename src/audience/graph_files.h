// The graph files of the audience charts: the background picture, and the
// chart written as GIF (giflib), PNG, JPG or BMP (QImage) or as a placeable
// Windows metafile of our own (polygons, polylines, text and the ground as
// one bitmap). Pictures are drawn straight to their file: nothing goes
// through the shared temporary folder.
#pragma once

#include "audience/chart_painter.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

namespace ondi {

// The file types of the storage group, in the order of its list.
const QStringList &TypesFichiersGraphique();
inline constexpr int kTypeCsv = 5;

// Where a chart saved from the page goes and in which type, once the
// operator named the file with `typeChoisi` picked in the dialog: the
// extension typed decides when it names a type of the list (".jpeg" is JPG),
// so that "x.png" holds a PNG whatever type was picked; otherwise the picked
// type, the name then getting that type's extension.
struct TCibleGraphique
{
    QString Chemin;
    QString Type;
};
TCibleGraphique CibleGraphique(const QString &chemin, const QString &typeChoisi);

// The built-in background "fond".
QImage FondParDefaut();

// True when a credit line this wide may be written on a picture this wide
// (narrower than two sevenths of it).
bool MentionFondTient(double largeurTexte, int largeurImage);

// The background of the exported charts: the picture of the file tiled over
// largeur x hauteur from the top-left corner, with the publisher's web
// address in its bottom-right corner when it fits (see MentionFondTient;
// none while the address is empty); the built-in "fond" at its own size
// when the trimmed path names no readable picture or the size is empty.
QImage FondGraphique(const QString &fichier, int largeur, int hauteur, const QString &mention);
// The same with the build's publisher address.
QImage FondGraphique(const QString &fichier, int largeur, int hauteur);

// A GIF of the picture (reduced to 256 colours); with transparent, the
// colour of its bottom-left pixel is the transparent one. Empty on failure.
QByteArray EncoderGif(const QImage &image, bool transparent);

// The chart as a placeable metafile of largeur x hauteur.
QByteArray EncoderWmf(const TContenuGraphique &contenu, const QImage &fond, int largeur, int hauteur);

// Draws the chart and writes it as `type` ("GIF", "PNG", "JPG", "BMP" or
// "WMF"; any other picture type is written as JPEG) to the file, replacing
// it. False on any failure, with the system's reason in erreur when there is
// one and erreur is given.
bool EnregistrerImageGraphique(const TContenuGraphique &contenu, const QString &type, const QString &chemin,
                               int largeur, int hauteur, bool transparent, const QString &fichierFond,
                               QString *erreur = nullptr);

} // namespace ondi
