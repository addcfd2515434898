/*
 * Builds timestamped journal lines and stacks them newest first in a list the caller owns,
 * dropping the oldest beyond the limit.
 */
#include "shell/journal.h"

#include "foundation/dates.h"

namespace ondi {

QString LigneJournal(const QString &texte, const QDateTime &moment)
{
    return u'(' + FormaterDate(QStringLiteral("- hh:nn:ss"), true, false, moment) + QStringLiteral(") ") + texte;
}

void AjouterJournal(QStringList &lignes, const QString &texte, const QDateTime &moment)
{
    if (!texte.isEmpty()) {
        const QString ligne = LigneJournal(texte, moment);
        // Only the top line is compared, so A, B, A within one second gives three lines.
        if (lignes.isEmpty() || lignes.first() != ligne)
            lignes.prepend(ligne);
    } else if (!lignes.isEmpty()) {
        lignes.prepend(QString());
    }
    while (lignes.size() > kLignesJournalMax)
        lignes.removeLast();
}

} // namespace ondi
