/*
 * Picks the tray picture for each timer tick and checks the limits on its order, index and
 * tooltip. With an order, Avancer follows m_position through the entries; without one it goes on
 * from the picture last shown.
 */
#include "shell/tray_animation.h"

#include <algorithm>
#include <limits>

namespace ondi {

namespace {

const char kMessageOrdre[] =
    "Erreur dans PiconeBarreTache : Mauvaise entrée dans NumsImageListAffiche. Mettre les numéros des images de la "
    "liste (ImageList) que vous voulez voir défiler séparés par des virgules";

} // namespace

ExceptionNumsImageLIstAffiche::ExceptionNumsImageLIstAffiche()
    : std::runtime_error(kMessageOrdre)
{
}

QString ExceptionNumsImageLIstAffiche::Message()
{
    return QString::fromUtf8(kMessageOrdre);
}

QString InfobullePlateau(const QString &texte)
{
    return texte.left(kLongueurInfobulle);
}

bool ImageAffichable(int index, int nombreImages)
{
    return index >= 0 && index < nombreImages && index < 256;
}

void TSequenceImages::DefinirOrdre(const QString &ordre)
{
    // The whole text is checked before either member changes, which is what keeps the old order on
    // a throw.
    for (const QChar c : ordre)
        if (c != u',' && (c < u'0' || c > u'9'))
            throw ExceptionNumsImageLIstAffiche();
    m_ordre = ordre;
    // "0,,2" gives three entries; splitting "" would give one empty entry, read as image 0,
    // instead of none.
    m_entrees = ordre.isEmpty() ? QStringList() : ordre.split(u',');
}

bool TSequenceImages::AfficherImage(int index)
{
    // Recorded even when it cannot be shown.
    m_indexAffiche = index;
    return ImageAffichable(index, m_nombreImages);
}

int TSequenceImages::entree(int position) const
{
    const QString &texte = m_entrees.at(position);
    if (texte.isEmpty())
        return 0;
    bool nombre = false;
    const int index = texte.toInt(&nombre);
    // Only digits get this far: what does not fit an int lies past any list.
    return nombre ? index : std::numeric_limits<int>::max();
}

int TSequenceImages::Avancer()
{
    if (m_nombreImages <= 0)
        return -1;
    const int dernier = m_nombreImages - 1;
    int index = 0;
    if (!m_entrees.isEmpty()) {
        // A position left beyond a shorter order also returns to 0.
        m_position = m_position >= NombreEntrees() - 1 ? 0 : m_position + 1;
        // Entry 9 with 5 pictures gives 4.
        index = std::min(entree(m_position), dernier);
    } else {
        index = m_indexAffiche < 0 || m_indexAffiche >= dernier ? 0 : m_indexAffiche + 1;
    }
    return AfficherImage(index) ? index : -1;
}

} // namespace ondi
