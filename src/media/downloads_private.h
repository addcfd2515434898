// What the downloads engine and its worker share. Private to them.
#pragma once

#include <QtGlobal>

#include <algorithm>

namespace ondi::telechargement_detail {

// The bytes of a ".part" fetched again on a resume, so that a tail written
// badly before a cut is replaced.
constexpr qint64 kRecouvrement = 4096;

inline qint64 Reprendre(qint64 taille)
{
    return std::max<qint64>(taille - kRecouvrement, 0);
}

} // namespace ondi::telechargement_detail
