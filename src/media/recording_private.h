// What the recording files of this folder share. Private to them.
#pragma once

#include "foundation/texts.h"

#include <QLoggingCategory>
#include <QString>

namespace ondi {

Q_DECLARE_LOGGING_CATEGORY(lcEnregistrement)

namespace enregistrement_detail {

// Texts with one "%" (and "$" for the test's report) filled in.
inline QString Remplir(int numero, const QString &valeur)
{
    QString t = Texte(numero);
    return t.replace(u'%', valeur);
}

} // namespace enregistrement_detail

} // namespace ondi
