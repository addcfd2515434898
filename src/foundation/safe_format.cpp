/*
 * Expands percent placeholders from a list of variants in a single pass over the format. remplir
 * parses one placeholder at a time, then turns the next argument into text through texte or
 * entier, depending on the type letter. These helpers and nombre answer nullopt when the input
 * does not fit; remplir passes the failure up, and FormaterSansErreur then returns the format in
 * place of any partial result.
 */
#include "foundation/safe_format.h"

#include <optional>

namespace ondi {
namespace {

// A larger field is no message text: it is a hostile or broken format.
constexpr int kLargeurMax = 1024;

// brut holds the 64-bit pattern that u and x print: for -1 it is 18446744073709551615, or
// FFFFFFFFFFFFFFFF in hexadecimal. signe stays 0 when nonSigne is set, so only brut carries the
// value then.
struct Entier
{
    bool nonSigne = false;
    qint64 signe = 0;
    quint64 brut = 0;
};

// The stored type decides, not what QVariant could convert: the text "12" is refused for d.
std::optional<Entier> entier(const QVariant &v)
{
    Entier e;
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
        e.signe = v.toLongLong();
        e.brut = quint64(e.signe);
        return e;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        e.nonSigne = true;
        e.brut = v.toULongLong();
        return e;
    default:
        return std::nullopt;
    }
}

std::optional<QString> texte(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::QChar:
        return QString(v.toChar());
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return std::nullopt;
    }
}

// Reads decimal digits at i; nullopt past the limit.
std::optional<int> nombre(const QString &format, qsizetype &i)
{
    int valeur = 0;
    while (i < format.size() && format[i] >= u'0' && format[i] <= u'9') {
        valeur = valeur * 10 + (format[i].unicode() - u'0');
        // Testing after each digit keeps valeur at 10249 or less, so a long run of digits cannot
        // overflow. No digit at all gives 0 and leaves i where it was.
        if (valeur > kLargeurMax)
            return std::nullopt;
        ++i;
    }
    return valeur;
}

std::optional<QString> remplir(const QString &format, const QVariantList &arguments)
{
    QString sortie;
    qsizetype suivant = 0;
    const qsizetype n = format.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = format[i++];
        if (c != u'%') {
            sortie += c;
            continue;
        }
        if (i < n && format[i] == u'%') {
            sortie += u'%';
            ++i;
            continue;
        }

        // Optional "n:" argument index, then flags, width and precision.
        const qsizetype debutNombre = i;
        auto premier = nombre(format, i);
        if (!premier)
            return std::nullopt;
        int largeur = 0;
        if (i < n && format[i] == u':' && i > debutNombre) {
            suivant = *premier;
            ++i;
        } else {
            // Without a colon the digits were no index: in "%5d" the 5 is read again below as the
            // width.
            i = debutNombre;
        }
        bool aGauche = false;
        if (i < n && format[i] == u'-') {
            aGauche = true;
            ++i;
        }
        auto w = nombre(format, i);
        if (!w)
            return std::nullopt;
        largeur = *w;
        std::optional<int> precision;
        if (i < n && format[i] == u'.') {
            ++i;
            precision = nombre(format, i);
            if (!precision)
                return std::nullopt;
        }
        if (i >= n)
            return std::nullopt;
        const char16_t type = format[i++].toLower().unicode();
        if (suivant >= arguments.size())
            return std::nullopt;
        const QVariant &argument = arguments[suivant++];

        QString champ;
        if (type == u's') {
            auto t = texte(argument);
            if (!t)
                return std::nullopt;
            champ = precision ? t->left(*precision) : *t;
        } else if (type == u'd' || type == u'u' || type == u'x') {
            auto e = entier(argument);
            if (!e)
                return std::nullopt;
            // The magnitude is taken in unsigned arithmetic, which holds even for the lowest
            // qint64, and the sign waits until the zeros are in: -5 with precision 3 gives 005,
            // then -005.
            const bool negatif = type == u'd' && !e->nonSigne && e->signe < 0;
            if (type == u'x')
                champ = QString::number(e->brut, 16).toUpper();
            else if (type == u'u' || e->nonSigne)
                champ = QString::number(e->brut);
            else
                champ = QString::number(negatif ? -(quint64(e->signe)) : quint64(e->signe));
            if (precision)
                champ = champ.rightJustified(*precision, u'0');
            if (negatif)
                champ.prepend(u'-');
        } else {
            return std::nullopt;
        }
        // Neither call cuts a field that is longer than largeur.
        sortie += aGauche ? champ.leftJustified(largeur, u' ') : champ.rightJustified(largeur, u' ');
    }
    return sortie;
}

} // namespace

QString FormaterSansErreur(const QString &format, const QVariantList &arguments)
{
    return remplir(format, arguments).value_or(format);
}

} // namespace ondi
