/*
 * Runs poppler's tools as child processes and turns their standard output into text or a map of
 * fields, with one shared helper deciding what counts as failure.
 */
#include "pdf_tools.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace ondi::test {

namespace {

std::optional<QByteArray> executer(const QString &programme, const QStringList &arguments)
{
    // A missing program, a run over 30 seconds, a crash and a non-zero exit code all end as
    // nullopt. On a timeout the QProcess destructor kills the child.
    QProcess processus;
    processus.start(programme, arguments);
    if (!processus.waitForFinished(30000) || processus.exitStatus() != QProcess::NormalExit
        || processus.exitCode() != 0)
        return std::nullopt;
    return processus.readAllStandardOutput();
}

} // namespace

bool OutilsPdfPresents()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
}

std::optional<QString> TextePdf(const QString &chemin, int premiere, int derniere)
{
    QStringList arguments = {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (premiere > 0)
        arguments << QStringLiteral("-f") << QString::number(premiere);
    if (derniere > 0)
        arguments << QStringLiteral("-l") << QString::number(derniere);
    // The final dash sends the text to standard output, where executer collects it, instead of to
    // a file beside the PDF.
    arguments << chemin << QStringLiteral("-");
    const auto sortie = executer(QStringLiteral("pdftotext"), arguments);
    if (!sortie)
        return std::nullopt;
    return QString::fromUtf8(*sortie);
}

QMap<QString, QString> InfosPdf(const QString &chemin)
{
    QMap<QString, QString> infos;
    const auto sortie = executer(QStringLiteral("pdfinfo"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), chemin});
    if (!sortie)
        return infos;
    for (const QString &ligne : QString::fromUtf8(*sortie).split(u'\n')) {
        // Only the first colon separates name from value, so a time such as 10:20:30 stays whole.
        // Lines with no colon, such as the empty last one, are dropped.
        const qsizetype deuxPoints = ligne.indexOf(u':');
        if (deuxPoints > 0)
            infos.insert(ligne.left(deuxPoints), ligne.mid(deuxPoints + 1).trimmed());
    }
    return infos;
}

} // namespace ondi::test
