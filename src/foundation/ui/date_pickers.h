// How every date picker of the window shows its date: the language's short
// date pattern, so that each field reads like the dates the pages write
// ("17/12/2026" in French), whatever the system's own locale says.
#pragma once

#include <QString>

class QDateTimeEdit;
class QWidget;

namespace ondi {

// The language's short date (DATE1, in the letters of FormaterDateHeure)
// as a Qt display pattern: days, months and years as numbers or names, any
// other character kept as it stands.
QString FormatDateSelecteur(const QString &formatCourt);
// The same for the pattern in force.
QString FormatDateSelecteur();

// The picker takes the pattern in force and keeps its range.
void FormaterSelecteurDate(QDateTimeEdit *date);
// Every date picker under racine (date alone, no time sections) takes the
// pattern in force, as above; main thread only.
void FormaterSelecteursDates(QWidget *racine);

} // namespace ondi
