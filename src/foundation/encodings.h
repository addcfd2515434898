// Text at the file boundaries. In memory text is QString; the settings file,
// the language file and the on-air title file are "ANSI" (Windows-1252), a
// few console-era files are "OEM" (code page 850). A character without a
// byte in the target code page is written as "?".
#pragma once

#include <QByteArray>
#include <QString>

namespace ondi {

QString DepuisAnsi(const QByteArray &octets);
QByteArray VersAnsi(const QString &texte);

QString DepuisOem(const QByteArray &octets);
QByteArray VersOem(const QString &texte);

// A text file of unknown encoding: UTF-8 when its bytes are well formed
// UTF-8 (EstTamponUTF8), else Windows-1252. A leading UTF-8 byte-order mark
// is dropped.
QString DecoderTexteFichier(const QByteArray &octets);

} // namespace ondi
