// The title filters: the operator's ordered rewrite and ignore rules that
// every title goes through before it is shown, sent or recorded.
#pragma once

#include "titling/titling_lists.h"

#include <QList>
#include <QString>

namespace ondi {

// texte through each filter in list order, stopping once the result is
// empty, then cut before its last "~" (the crossfading mark of file names).
// A pattern without "*" or "?" matches a substring, case ignored; with
// either it must match the whole text, case ignored. An ignore filter that
// matches empties the result; a replace filter makes it Apres, or, for a
// substring filter with Occurrence, replaces each occurrence in one pass.
// The result may be empty.
QString AppliquerFiltresTitre(const QString &texte, const QList<TTitre> &filtres);

} // namespace ondi
