#include "foundation/ui/date_pickers.h"

#include <QDateTimeEdit>
#include <QWidget>

#include "foundation/texts.h"

namespace ondi {

QString FormatDateSelecteur(const QString &formatCourt)
{
    QString resultat;
    QString litteral;
    const auto fermerLitteral = [&] {
        if (litteral.isEmpty())
            return;
        resultat += u'\'' + QString(litteral).replace(u'\'', QLatin1String("''")) + u'\'';
        litteral.clear();
    };
    for (qsizetype i = 0; i < formatCourt.size();) {
        const QChar c = formatCourt.at(i);
        // Quoted text of the language's pattern stays text in the picker.
        if (c == u'\'' || c == u'"') {
            const qsizetype fin = formatCourt.indexOf(c, i + 1);
            litteral += formatCourt.mid(i + 1, (fin < 0 ? formatCourt.size() : fin) - i - 1);
            i = fin < 0 ? formatCourt.size() : fin + 1;
            continue;
        }
        const char16_t lettre = c.toLower().unicode();
        if (lettre != u'd' && lettre != u'm' && lettre != u'y') {
            // Any other letter would be read by the picker as a time or a
            // date field of its own; the separators are plain text.
            if (c.isLetter())
                litteral += c;
            else {
                fermerLitteral();
                resultat += c;
            }
            ++i;
            continue;
        }
        qsizetype n = 1;
        while (i + n < formatCourt.size() && formatCourt.at(i + n).toLower() == QChar(lettre))
            ++n;
        i += n;
        fermerLitteral();
        switch (lettre) {
        case u'd':
            resultat += QString(std::min<qsizetype>(n, 4), u'd');
            break;
        case u'm':
            resultat += QString(std::min<qsizetype>(n, 4), u'M');
            break;
        default:
            // "y" and "yy" are the year's last two digits, longer runs all four.
            resultat += n <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
        }
    }
    fermerLitteral();
    return resultat;
}

QString FormatDateSelecteur()
{
    return FormatDateSelecteur(FormatDateCourt());
}

void FormaterSelecteurDate(QDateTimeEdit *date)
{
    // A new pattern gives the picker Qt's whole range again: the page's own
    // limits are put back.
    const QDateTime minimum = date->minimumDateTime();
    const QDateTime maximum = date->maximumDateTime();
    date->setDisplayFormat(FormatDateSelecteur());
    date->setDateTimeRange(minimum, maximum);
}

void FormaterSelecteursDates(QWidget *racine)
{
    for (QDateTimeEdit *date : racine->findChildren<QDateTimeEdit *>()) {
        const QDateTimeEdit::Sections sections = date->displayedSections();
        if ((sections & QDateTimeEdit::DateSections_Mask) && !(sections & QDateTimeEdit::TimeSections_Mask))
            FormaterSelecteurDate(date);
    }
}

} // namespace ondi
