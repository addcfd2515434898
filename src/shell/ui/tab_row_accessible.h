// What a screen reader is told of a row of owner-drawn tabs: one page tab
// per tab, and a tab the row hides (the custom messages' tab while they are
// off) is said to be invisible, as it is on screen.
#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace ondi {

// The factory the accessibility bus asks for the interface of a widget:
// it answers for the main tab row (TBarreOnglets), nullptr for the rest.
QAccessibleInterface *InterfaceRangeeOnglets(const QString &classe, QObject *objet);

} // namespace ondi
