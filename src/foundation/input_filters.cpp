/*
 * Decides which keystrokes and pasted texts a numeric field takes, rewrites its text when its
 * settings change, and translates stored edit masks into Qt's syntax. A paste is checked by
 * replaying it through the key filter one character at a time, so both follow the same rules. The
 * two rewriting functions parse with lireNombre and print with ecrireNombre, both given the
 * field's separator. Nothing is kept between calls.
 */
#include "foundation/input_filters.h"

#include <QStringList>

#include <cmath>

namespace ondi {

namespace {

bool chiffre(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The text as a number written with separateur; nothing when it is not one.
std::optional<double> lireNombre(const QString &texte, QChar separateur)
{
    QString t = texte.trimmed();
    if (separateur != u'.') {
        if (t.contains(u'.'))
            return std::nullopt;
        t.replace(separateur, u'.');
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString ecrireNombre(double v, QChar separateur)
{
    QString t = QString::number(v, 'g', 15);
    t.replace(u'.', separateur);
    return t;
}

} // namespace

std::optional<QChar> FiltrerToucheNumerique(QChar touche, const QString &texte, bool negatifs, bool decimales,
                                            QChar separateur)
{
    // Done before the tests below, so that the duplicate check looks for the character that will
    // really be inserted.
    if (touche == u'.' || touche == u',')
        touche = separateur;
    if (touche == u'\b' || chiffre(touche))
        return touche;
    if (touche == u'-' && negatifs && texte.isEmpty())
        return touche;
    if (touche == separateur && decimales && !texte.contains(separateur))
        return touche;
    return std::nullopt;
}

bool TexteNumeriqueValide(const QString &texte, bool negatifs, bool decimales, QChar separateur)
{
    QString saisi;
    for (QChar c : texte) {
        // saisi holds the converted characters: "1.5,2" under "," becomes "1,5" and its second
        // separator is refused. Backspace passes as a key but is no text.
        const std::optional<QChar> accepte = FiltrerToucheNumerique(c, saisi, negatifs, decimales, separateur);
        if (!accepte || *accepte == u'\b')
            return false;
        saisi.append(*accepte);
    }
    return true;
}

QString TexteApresNegatifs(const QString &texte, bool negatifs, QChar separateur)
{
    if (texte.isEmpty() || texte == QLatin1String("-"))
        return {};
    const std::optional<double> v = lireNombre(texte, separateur);
    if (!v)
        return {};
    if (*v < 0 && !negatifs)
        return ecrireNombre(-*v, separateur);
    return texte;
}

QString TexteApresDecimales(const QString &texte, QChar separateur)
{
    if (texte.isEmpty() || texte == QLatin1String("-"))
        return {};
    // Adding 0.0 after the rounding turns a negative zero into plain zero: "-0.4" gives "0", not
    // "-0".
    const std::optional<double> v = lireNombre(texte, separateur);
    if (!v)
        return {};
    // The default rounding mode takes halves to the even integer.
    return ecrireNombre(std::nearbyint(*v) + 0.0, separateur);
}

QString MasqueQt(const QString &masque)
{
    const QStringList parties = masque.split(u';');
    const QString source = parties.value(0);
    const QString blanc = parties.size() >= 3 ? parties.at(2) : QString();
    static const QString codesQt = QStringLiteral("AaNnXx90DdHhBb#><![]{}\\");
    QString qt;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i);
        // Both syntaxes share letters with different meanings, so the codes are mapped in one
        // pass: successive replacements would turn "L" into "A" and then into "N".
        switch (c.unicode()) {
        case u'L':
            qt += u'A';
            break;
        case u'l':
            qt += u'a';
            break;
        case u'A':
            qt += u'N';
            break;
        case u'a':
            qt += u'n';
            break;
        case u'C':
            qt += u'X';
            break;
        case u'c':
            qt += u'x';
            break;
        case u'0':
            qt += u'9';
            break;
        case u'9':
            qt += u'0';
            break;
        case u'#':
            qt += u'#';
            break;
        case u'>':
            qt += u'>';
            break;
        case u'<':
            // "<>" switches the case conversion off.
            if (i + 1 < source.size() && source.at(i + 1) == u'>') {
                qt += u'!';
                ++i;
            } else {
                qt += u'<';
            }
            break;
        case u'!':
            break;
        case u'\\':
            if (i + 1 < source.size()) {
                const QChar litteral = source.at(++i);
                // "\A" keeps its backslash because Qt reads A as a code; "\L" becomes a bare L.
                if (codesQt.contains(litteral))
                    qt += u'\\';
                qt += litteral;
            }
            break;
        default:
            if (codesQt.contains(c))
                qt += u'\\';
            qt += c;
        }
    }
    // Without a third part Qt's own blank, a space, applies.
    if (!blanc.isEmpty())
        qt += u';' + blanc.left(1);
    return qt;
}

} // namespace ondi
