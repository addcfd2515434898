// The translated texts: every caption, hint and message is looked up by its
// number here, never written as a literal in a widget. The built-in French
// values are compiled in; the language file replaces them when another
// language is applied.
#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <utility>

namespace ondi {

// STRING1 to STRING647 are the language file's numbered texts; this build's
// own texts, which older language files do not carry, take numbers from 648
// up to kNombreTextes and fall back to French where a section lacks them.
constexpr int kNombreTextesFichier = 647;
constexpr int kNombreTextes = 1099;

// The numbers that have a built-in French text, in increasing order.
QList<int> NumerosTextesFrancais();

// The text in force for STRING<numero>: the applied language's value, else
// the built-in French one, else one blank (a missing value reads as a blank).
QString Texte(int numero);

// The built-in French value, or an empty text when none is compiled in.
QString TexteFrancais(int numero);

// Installs the value of one number for the language being applied.
void DefinirTexte(int numero, const QString &valeur);
// Back to the built-in French values (texts and date patterns).
void RetablirTextesFrancais();

// The language's date patterns DATE1 (short, French "DD/MM/YYYY") and DATE2
// (long, French "dddd DD mmmm YYYY"), written in the letters of
// FormaterDateHeure.
QString FormatDateCourt();
QString FormatDateLong();
// Installs both patterns for the language being applied.
void DefinirFormatsDate(const QString &court, const QString &long_);

// The translated day names STRING1..STRING7, Monday first, and month names
// STRING10..STRING21, January first: always 7 and 12 entries.
QStringList NomsJours();
QStringList NomsMois();

namespace detail {
extern const std::pair<int, const char *> kTextesFrancais[];
extern const std::size_t kNombreTextesFrancais;
// The numbers from 500 on (the same table, in a second file).
extern const std::pair<int, const char *> kTextesFrancaisSuite[];
extern const std::size_t kNombreTextesFrancaisSuite;
extern const char *const kFormatDateCourtFrancais;
extern const char *const kFormatDateLongFrancais;
} // namespace detail

} // namespace ondi
