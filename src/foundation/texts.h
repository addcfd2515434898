// The translated texts: every caption, hint and message is looked up by its
// number here, never written as a literal in a widget. The built-in French
// values are compiled in; the language file replaces them when another
// language is applied.
#pragma once

#include <QString>
#include <cstddef>
#include <utility>

namespace ondi {

constexpr int kNombreTextes = 647;

// The text in force for STRING<numero>: the applied language's value, else
// the built-in French one, else one blank (a missing value reads as a blank).
QString Texte(int numero);

// The built-in French value, or an empty text when none is compiled in.
QString TexteFrancais(int numero);

// Installs the value of one number for the language being applied.
void DefinirTexte(int numero, const QString &valeur);
// Back to the built-in French values.
void RetablirTextesFrancais();

namespace detail {
extern const std::pair<int, const char *> kTextesFrancais[];
extern const std::size_t kNombreTextesFrancais;
} // namespace detail

} // namespace ondi
