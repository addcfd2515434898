// Reads back what the program's ZIP writer made, independently of it.
#pragma once

#include <QByteArray>
#include <QString>

namespace ondi::test {

// The only entry of a one-entry archive, inflated; nom receives its name.
// Empty when the archive cannot be read.
QByteArray contenuUniqueZip(const QByteArray &zip, QString &nom);

} // namespace ondi::test
