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

// The address a URL test button opens for the text of its edit: the text
// trimmed, with "http://" put in front unless it is already a valid URL
// (the default schemes, any case), so a bare "host:port" opens as a web
// page. statutSteamcast: a Steamcast server shows its state at
// "status.xml" under its address ("/" added when missing). Empty for an
// empty text: there is nothing to open.
QString AdresseTestURL(const QString &texte, bool statutSteamcast = false);

} // namespace ondi
