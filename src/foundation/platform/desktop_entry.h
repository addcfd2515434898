// Reading and writing freedesktop.org desktop entries (the menu, desktop and
// autostart entries and the file-type handlers), with the quoting rules of
// their Exec key. Shared by the shortcuts and the file associations.
#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace ondi {

// The string escapes of a value (\\, \n, \t, \r, a leading \s) and back.
QString EchapperValeurBureau(const QString &valeur);
QString DesechapperValeurBureau(const QString &valeur);

// An Exec command line (before the string escapes) running the program with
// these arguments exactly: every argument is double-quoted with the double
// quote, backquote, dollar and backslash escaped, and every "%" doubled, so no field code or shell character in a
// path can change the command.
QString ComposerExec(const QStringList &arguments);

// The program and arguments of an Exec command line (after the string
// escapes are undone). Field codes standing alone (%f, %U...) are dropped,
// "%%" is "%". Nothing for an unterminated quote or an empty command.
std::optional<QStringList> DecouperExec(const QString &exec);

// The keys of the [Desktop Entry] group, values unescaped (localised keys
// such as "Name[fr]" are kept under that name). Nothing when the file cannot
// be read or has no such group.
std::optional<QMap<QString, QString>> LireEntreeBureau(const QString &fichier);

// Writes a [Desktop Entry] group with these keys in this order (values are
// escaped here) as a UTF-8 file of mode 0644, replacing the file at once.
bool EcrireEntreeBureau(const QString &fichier, const QList<QPair<QString, QString>> &cles);

} // namespace ondi
