// The tray icon's animation: which picture of the tray's image list shows at
// each tick of its timer, from an order given as text ("0,2,4,5"), and the
// limits the tray puts on its texts. Pure, so every sequence can be stepped
// without a notification area.
#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace ondi {

// An order holding anything but digits and ",". Thrown by the order setter,
// which then keeps the order it had.
class ExceptionNumsImageLIstAffiche final : public std::runtime_error
{
public:
    ExceptionNumsImageLIstAffiche();
    // The message, as the operator's texts carry it.
    static QString Message();
};

// The tray's tooltip keeps its first 127 characters, a balloon's text 255
// and its title 63: what the notification area of the stations' desktops has
// always shown, so a long station name reads the same everywhere.
constexpr int kLongueurInfobulle = 127;
constexpr int kLongueurTexteBulle = 255;
constexpr int kLongueurTitreBulle = 63;
QString InfobullePlateau(const QString &texte);

// An image index the tray can show: within the list and below 256.
bool ImageAffichable(int index, int nombreImages);

class TSequenceImages final
{
public:
    // The number of pictures in the image list (0: no list, nothing moves).
    void DefinirNombreImages(int nombre) { m_nombreImages = nombre; }
    int NombreImages() const { return m_nombreImages; }

    // "0,2,4,5": the images shown in turn; "" shows every image in turn; an
    // empty entry reads as image 0. Throws ExceptionNumsImageLIstAffiche on
    // any other character, the order then unchanged. The position in the
    // order is kept: a shorter order wraps at the next tick.
    void DefinirOrdre(const QString &ordre);
    QString Ordre() const { return m_ordre; }
    int NombreEntrees() const { return int(m_entrees.size()); }
    int Position() const { return m_position; }

    // The picture now shown (set by AfficherImage and each tick).
    int IndexAffiche() const { return m_indexAffiche; }
    // Takes index as the picture shown; true when the tray can show it.
    bool AfficherImage(int index);

    // One tick of the animation: the position moves on and the picture of
    // that entry is returned (an entry past the list gives its last
    // picture); without an order the next picture of the list. -1 when there
    // is nothing the tray can show (no picture in the list).
    int Avancer();

private:
    int entree(int position) const;

    QString m_ordre = QStringLiteral("0");
    QStringList m_entrees{QStringLiteral("0")};
    int m_nombreImages = 0;
    int m_position = 0;
    int m_indexAffiche = 0;
};

} // namespace ondi
