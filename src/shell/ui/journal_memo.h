// The journal panes as the main window shows them: read-only memos written
// through AjouterJournal's rules (shell/journal.h).
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class QPlainTextEdit;

namespace ondi {

// The memo's lines, newest first; an empty memo holds none.
QStringList LignesJournal(const QPlainTextEdit *journal);

// Writes texte in the memo by AjouterJournal's rules, stamped with moment.
void AjouterJournal(QPlainTextEdit *journal, const QString &texte,
                    const QDateTime &moment = QDateTime::currentDateTime());

} // namespace ondi
