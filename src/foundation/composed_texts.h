// Texts completed once per language: the numbered texts with the
// placeholders that never change during a run filled in, kept beside the
// text table so that pages and workers of every subsystem show the same.
#pragma once

#include <QString>

namespace ondi {

struct TTextesComposes
{
    QString ErreurEncadree;        // "-- " STRING99 " --"
    QString AucunEntreParentheses; // "(" STRING94 ")": nothing planned next
    QString Autopromotion;         // "* " STRING555 " *": item 0 of the advertisers
    QString ContenuTitre;          // STRING24 naming the on-air title file
    QString InstantanesConserves;  // STRING483 with the number of snapshots kept
    QString SiteWeb;               // STRING109 trimmed
    QString GenerePar;             // STRING282 followed by the product's name
    QString DateVersion;           // " - " month and year of this release, trimmed
    QString OngletParametres;      // STRING422 trimmed: the settings tab's caption, which hints name
};
// Composed from the text table in force.
TTextesComposes ComposerTextes();
// The texts of the language in force (workers read them too).
TTextesComposes TextesComposes();
// Composes them again; the language does it each time it is applied.
void ActualiserTextesComposes();

} // namespace ondi
