/*
 * Converts desktop entry files to key maps and back, and Exec command lines to argument lists and
 * back. Exec text passes through two layers of escaping. ComposerExec quotes the arguments first,
 * then EcrireEntreeBureau applies the string escapes to the whole value. Reading runs the other
 * way: LireEntreeBureau undoes the string escapes, and DecouperExec splits what is left. Callers
 * therefore hand over and receive plain values, and must not escape them a second time. The
 * functions share no state.
 */
#include "foundation/platform/desktop_entry.h"

#include <QFile>
#include <QSaveFile>

namespace ondi {
namespace {

const QString kGroupe = QStringLiteral("[Desktop Entry]");

bool estBlanc(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

} // namespace

// Backslashes are doubled here even when ComposerExec has already doubled them: the argument a\b
// becomes "a\\b" when quoted and "a\\\\b" in the file. Only a space in first position needs its
// escape, as the later ones survive trimming.
QString EchapperValeurBureau(const QString &valeur)
{
    QString r;
    r.reserve(valeur.size() + 8);
    for (qsizetype i = 0; i < valeur.size(); ++i) {
        const QChar c = valeur.at(i);
        if (c == u'\\')
            r += QLatin1String("\\\\");
        else if (c == u'\n')
            r += QLatin1String("\\n");
        else if (c == u'\t')
            r += QLatin1String("\\t");
        else if (c == u'\r')
            r += QLatin1String("\\r");
        else if (c == u' ' && i == 0)
            r += QLatin1String("\\s"); // readers trim blanks after "="
        else
            r += c;
    }
    return r;
}

// One pass from left to right, taking each escape as a pair, so \\n gives a backslash and the
// letter n, not a line feed. Chained replacements would get that case wrong. A lone backslash at
// the end is kept.
QString DesechapperValeurBureau(const QString &valeur)
{
    QString r;
    r.reserve(valeur.size());
    for (qsizetype i = 0; i < valeur.size(); ++i) {
        const QChar c = valeur.at(i);
        if (c != u'\\' || i + 1 >= valeur.size()) {
            r += c;
            continue;
        }
        const QChar s = valeur.at(i + 1);
        if (s == u's')
            r += u' ';
        else if (s == u'n')
            r += u'\n';
        else if (s == u't')
            r += u'\t';
        else if (s == u'r')
            r += u'\r';
        else if (s == u'\\')
            r += u'\\';
        else {
            // Not a string escape: left for the Exec quoting level (\" \$ \`).
            r += c;
            r += s;
        }
        ++i;
    }
    return r;
}

// An empty argument becomes "" and so survives DecouperExec; the argument 50% becomes "50%%". An
// empty list gives an empty text, which DecouperExec refuses.
QString ComposerExec(const QStringList &arguments)
{
    QStringList parties;
    parties.reserve(arguments.size());
    for (const QString &argument : arguments) {
        QString q = QStringLiteral("\"");
        for (const QChar c : argument) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                q += u'\\';
            if (c == u'%')
                q += u'%';
            q += c;
        }
        q += u'"';
        parties << q;
    }
    return parties.join(u' ');
}

// Reads one character at a time, inside or outside quotes. Quoted and bare pieces that touch form
// one argument: a"b c"d gives ab cd.
std::optional<QStringList> DecouperExec(const QString &exec)
{
    QStringList jetons;
    QString jeton;
    bool commence = false; // an empty "" is still an argument
    bool entreGuillemets = false;
    bool codeSeul = false; // the token so far is one bare field code

    const auto finir = [&] {
        // Without the test on commence, each extra blank between arguments would add an empty one.
        if (commence && !codeSeul)
            jetons << jeton;
        jeton.clear();
        commence = false;
        codeSeul = false;
    };

    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (entreGuillemets) {
            if (c == u'"') {
                entreGuillemets = false;
            } else if (c == u'\\' && i + 1 < exec.size()) {
                // The next character is taken literally, so \" does not close the quotes.
                jeton += exec.at(++i);
            } else if (c == u'%' && i + 1 < exec.size() && exec.at(i + 1) == u'%') {
                jeton += u'%';
                ++i;
            } else {
                // A single "%" inside quotes is plain text: "%f" in quotes stays an argument.
                jeton += c;
            }
            continue;
        }
        if (estBlanc(c)) {
            finir();
            continue;
        }
        if (c == u'"') {
            entreGuillemets = true;
            commence = true;
            codeSeul = false;
            continue;
        }
        if (c == u'%' && i + 1 < exec.size()) {
            const QChar s = exec.at(i + 1);
            ++i;
            if (s == u'%') {
                jeton += u'%';
                codeSeul = false;
            } else {
                // A field code: dropped when it is the whole argument.
                codeSeul = !commence;
                // The code is kept in the token in case more text follows. A bare %f is dropped by
                // finir, while --file=%f stays whole because commence was already true, and %fx
                // stays because the x clears codeSeul.
                jeton += u'%';
                jeton += s;
            }
            commence = true;
            continue;
        }
        if (c == u'\\' && i + 1 < exec.size()) {
            jeton += exec.at(++i);
        } else {
            jeton += c;
        }
        commence = true;
        codeSeul = false;
    }
    if (entreGuillemets)
        return std::nullopt;
    finir();
    // An empty first token would leave no program to run, even with arguments after it.
    if (jetons.isEmpty() || jetons.first().isEmpty())
        return std::nullopt;
    return jetons;
}

std::optional<QMap<QString, QString>> LireEntreeBureau(const QString &fichier)
{
    QFile f(fichier);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Desktop entries are small; a huge file is not one.
    if (f.size() > 1024 * 1024)
        return std::nullopt;
    const QString texte = QString::fromUtf8(f.readAll());
    QMap<QString, QString> cles;
    bool dansGroupe = false;
    bool trouve = false;
    // The lines are views into texte, which must stay alive and unchanged during the loop.
    for (const QStringView brute : QStringView(texte).split(u'\n')) {
        const QStringView ligne = brute.trimmed();
        if (ligne.isEmpty() || ligne.startsWith(u'#'))
            continue;
        if (ligne.startsWith(u'[')) {
            dansGroupe = ligne == kGroupe;
            // Only the first such group counts.
            if (dansGroupe && trouve)
                break;
            trouve = trouve || dansGroupe;
            continue;
        }
        if (!dansGroupe)
            continue;
        const qsizetype egal = ligne.indexOf(u'=');
        // Skips lines without "=" and lines with nothing before it.
        if (egal <= 0)
            continue;
        // The first of two equal keys wins. Blanks are trimmed before the escapes are undone, so a
        // leading \s still ends up as a space in the value.
        const QString cle = ligne.left(egal).trimmed().toString();
        if (!cles.contains(cle))
            cles.insert(cle, DesechapperValeurBureau(ligne.mid(egal + 1).trimmed().toString()));
    }
    if (!trouve)
        return std::nullopt;
    return cles;
}

// Keys are written as given, so they must hold no "=" or line break. The text goes to a temporary
// file that takes the old one's place only at commit; a failure before that leaves the old entry
// untouched.
bool EcrireEntreeBureau(const QString &fichier, const QList<QPair<QString, QString>> &cles)
{
    QString texte = kGroupe + u'\n';
    for (const auto &[cle, valeur] : cles)
        texte += cle + u'=' + EchapperValeurBureau(valeur) + u'\n';
    QSaveFile f(fichier);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // Autostart and menu entries must not be executable.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                     | QFileDevice::ReadOther);
    // The count is compared in bytes, since an accented letter takes more than one in UTF-8.
    const QByteArray octets = texte.toUtf8();
    if (f.write(octets) != octets.size()) {
        f.cancelWriting();
        return false;
    }
    if (!f.commit())
        return false;
    // The mode is set again on the final path. False from here means the new content is already in
    // place.
    return QFile::setPermissions(
        fichier, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

} // namespace ondi
