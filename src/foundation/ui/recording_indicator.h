// The recording picture and the indicators that show it: beside the on-air
// title and beside the recording page's broadcast list, blinking while a
// scheduled recording runs.
#pragma once

#include <QString>

class QLabel;
class QPixmap;
class QWidget;

namespace ondi {

// The glyph of the sound-card test button, which the indicators show too.
QPixmap ImageEnregistrement();

// A recording indicator: that picture alone, hidden until a running
// recording shows it. It keeps its place while hidden, so its blinking moves
// nothing beside it; its name for screen readers and its hint follow the
// language.
QLabel *IndicateurEnregistrement(const QString &nom, QWidget *parent = nullptr);

} // namespace ondi
