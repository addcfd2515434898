// The journal panes (downloads, recordings and podcasts, the advertisers'
// web report): newest line first, at most kLignesJournalMax lines, kept in
// memory only.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace ondi {

constexpr int kLignesJournalMax = 1000;

// "(" + the short date without its year + " - hh:mm:ss" + ") " + texte.
QString LigneJournal(const QString &texte, const QDateTime &moment);

// Adds texte at the top of lignes (index 0 is the newest line). The same
// line twice within one second is written once; an empty texte separates two
// runs with an empty line, but only below something already written. The
// oldest lines go beyond kLignesJournalMax. moment is the clock reading the
// line carries.
void AjouterJournal(QStringList &lignes, const QString &texte, const QDateTime &moment);

} // namespace ondi
