/*
 * Turns a memo's text into lines, has the list overload of AjouterJournal edit them, then writes
 * them back.
 */
#include "shell/ui/journal_memo.h"

#include "shell/journal.h"

#include <QPlainTextEdit>
#include <QTextBlock>

namespace ondi {

QStringList LignesJournal(const QPlainTextEdit *journal)
{
    QStringList lignes;
    const QTextDocument *document = journal->document();
    // A document always holds one block; an empty memo has no line.
    if (document->isEmpty())
        return lignes;
    for (QTextBlock bloc = document->begin(); bloc.isValid(); bloc = bloc.next())
        lignes.append(bloc.text());
    return lignes;
}

void AjouterJournal(QPlainTextEdit *journal, const QString &texte, const QDateTime &moment)
{
    const QStringList avant = LignesJournal(journal);
    // The rules edit this copy; avant stays as read for the comparison.
    QStringList lignes = avant;
    AjouterJournal(lignes, texte, moment);
    // setPlainText replaces the whole document and resets the cursor, so unchanged lines are not
    // written back.
    if (lignes != avant)
        journal->setPlainText(lignes.join(u'\n'));
}

} // namespace ondi
