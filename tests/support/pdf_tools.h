// Reading back the PDF files the program writes, with poppler's command-line
// tools (Debian package poppler-utils, installed by scripts/setup).
#pragma once

#include <QMap>
#include <QString>

#include <optional>

namespace ondi::test {

// Whether pdftotext and pdfinfo can be run; tests that read PDF files skip
// with a clear message without them.
bool OutilsPdfPresents();

// The text of the pages premiere..derniere (0: all) laid out as on the page
// (pdftotext -layout); nothing when the tool failed.
std::optional<QString> TextePdf(const QString &chemin, int premiere = 0, int derniere = 0);

// The document information as pdfinfo shows it ("Title", "Author", "Pages"...).
QMap<QString, QString> InfosPdf(const QString &chemin);

} // namespace ondi::test
