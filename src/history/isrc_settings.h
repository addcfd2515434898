// The ISRC window's place, size, column widths and last folder or drive,
// written after every use of the window.
#pragma once

#include "foundation/configuration_keys.h"

#include <QList>
#include <QString>

namespace ondi {

struct TReglagesFicheISRC
{
    int Largeur = 450;
    int Hauteur = 455;
    int Haut = -1; // -1 here or in Gauche: centred on the primary monitor
    int Gauche = -1;
    QString Largeurs; // the 8 column widths, each followed by "|"
    QString Dossier;  // the last folder, drive or image analysed
};

TClesConfiguration ClesConfigurationFicheISRC(TReglagesFicheISRC &reglages);
// The same keys written at once, after a use of the window: they go into the
// caller's transaction (the import of the window's rows), so a crash before
// the next whole save keeps them. Main thread; throws ErreurBase.
void EcrireReglagesFicheISRC(TReglagesFicheISRC &reglages);

// The 8 column widths of the text, each at least minimum and at most
// maximum; a missing or unreadable width takes its default (80, 190, 190,
// 120, 150, 150, 150, 150).
QList<int> LargeursFicheISRC(const QString &texte, int minimum, int maximum);
QString TexteLargeursFicheISRC(const QList<int> &largeurs);

} // namespace ondi
