// Checks of the addresses the user types before anything is fetched.
#pragma once

#include <QString>
#include <QStringList>

namespace ondi {

// True when the URL parses with a scheme among schemas (ignoring case;
// "http", "ftp", "https" when the list is empty) and a host, and, with
// avecPort, an explicit port.
bool URLValide(const QString &url, const QStringList &schemas = QStringList(), bool avecPort = false);
// The same with one scheme, or the default list when schema is blank.
bool URLValideProtocole(const QString &url, const QString &schema = QString(), bool avecPort = false);

} // namespace ondi
