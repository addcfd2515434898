/*
 * Normalises titles, formats sizes, decodes HTML entities and matches wildcard masks.
 * NormaliserTitre takes the longest path: it strips accents, upper-cases, hands the text to
 * ConvertirNombresRomains when asked, and filters what is left. The Roman conversion in turn picks
 * its words with motRomain and sums their letters through RomainVersEntier. DecoderEntitesHTML
 * also depends on the order of its passes, since each reads the output of the one before.
 */
#include "foundation/text_routines.h"

#include "foundation/encodings.h"
#include "foundation/strings.h"

#include <QLocale>
#include <QRandomGenerator>

#include <cmath>
#include <iterator>

namespace ondi {
namespace {

// HTML 4 names of the characters 160 to 255, in code order.
constexpr const char16_t *kEntites[96] = {
    u"nbsp",   u"iexcl",  u"cent",   u"pound",  u"curren", u"yen",    u"brvbar", u"sect",   u"uml",    u"copy",
    u"ordf",   u"laquo",  u"not",    u"shy",    u"reg",    u"macr",   u"deg",    u"plusmn", u"sup2",   u"sup3",
    u"acute",  u"micro",  u"para",   u"middot", u"cedil",  u"sup1",   u"ordm",   u"raquo",  u"frac14", u"frac12",
    u"frac34", u"iquest", u"Agrave", u"Aacute", u"Acirc",  u"Atilde", u"Auml",   u"Aring",  u"AElig",  u"Ccedil",
    u"Egrave", u"Eacute", u"Ecirc",  u"Euml",   u"Igrave", u"Iacute", u"Icirc",  u"Iuml",   u"ETH",    u"Ntilde",
    u"Ograve", u"Oacute", u"Ocirc",  u"Otilde", u"Ouml",   u"times",  u"Oslash", u"Ugrave", u"Uacute", u"Ucirc",
    u"Uuml",   u"Yacute", u"THORN",  u"szlig",  u"agrave", u"aacute", u"acirc",  u"atilde", u"auml",   u"aring",
    u"aelig",  u"ccedil", u"egrave", u"eacute", u"ecirc",  u"euml",   u"igrave", u"iacute", u"icirc",  u"iuml",
    u"eth",    u"ntilde", u"ograve", u"oacute", u"ocirc",  u"otilde", u"ouml",   u"divide", u"oslash", u"ugrave",
    u"uacute", u"ucirc",  u"uuml",   u"yacute", u"thorn",  u"yuml",
};

// Letter k here becomes letter k of kSansAccents, so both strings must change together. The 55 in
// the assertion below is 54 letters and the closing zero; it catches a difference in length, not a
// shifted letter.
constexpr char16_t kAccentues[] = u"€ÀÁÂÃÄÅàáâãäåÒÓÔÕÖØòóôõöøÈÉÊËèéêëÇçÌÍÎÏìíîïÙÚÛÜùúûüÿÑñ";
constexpr char16_t kSansAccents[] = u"EAAAAAAaaaaaaOOOOOOooooooEEEEeeeeCcIIIIiiiiUUUUuuuuyNn";
static_assert(std::size(kAccentues) == 55 && std::size(kSansAccents) == 55);

// The character of a numeric entity. 0-255 are bytes of the ANSI code page;
// above, no byte can hold the number, and the Unicode character of it is
// what the page's author meant.
QString caractereNumerique(int valeur)
{
    if (valeur < 256)
        return DepuisAnsi(QByteArray(1, char(valeur)));
    return QString(QChar(char16_t(valeur)));
}

bool lireDecimal(QStringView texte, int &valeur)
{
    // Digits are checked first because toInt would also take a sign, as in "+12".
    for (const QChar c : texte) {
        if (c < u'0' || c > u'9')
            return false;
    }
    valeur = texte.toInt();
    return true;
}

} // namespace

TDecoupeTitre DecouperArtisteTitre(const QString &texte)
{
    TDecoupeTitre resultat;
    // The blanks are part of the separator, so a hyphen inside a name does not split: "A-B - C -
    // D" gives artist "A-B" and title "C - D".
    const qsizetype position = texte.indexOf(QStringLiteral(" - "));
    if (position >= 0) {
        resultat.Artiste = texte.left(position).trimmed();
        resultat.Titre = texte.mid(position + 3).trimmed();
        return resultat;
    }
    resultat.Artiste = QStringLiteral("*");
    resultat.Titre = texte.trimmed();
    if (resultat.Titre == u"-")
        resultat.Titre.clear();
    return resultat;
}

QString SupprimerAccents(const QString &texte)
{
    static const QString accentues = QString::fromUtf16(kAccentues);
    QString resultat = texte;
    // Every accented character is above ASCII: most texts are left as they
    // are, without a copy.
    for (qsizetype i = 0; i < resultat.size(); ++i) {
        if (resultat.at(i).unicode() < 0x80)
            continue;
        const qsizetype position = accentues.indexOf(resultat.at(i));
        if (position >= 0)
            resultat[i] = QChar(kSansAccents[position]);
    }
    return resultat;
}

int ValeurChiffreRomain(QChar lettre)
{
    switch (lettre.toUpper().unicode()) {
    case u'M':
        return 1000;
    case u'D':
        return 500;
    case u'C':
        return 100;
    case u'L':
        return 50;
    case u'X':
        return 10;
    case u'V':
        return 5;
    case u'I':
        return 1;
    default:
        return 0;
    }
}

qint64 RomainVersEntier(const QString &texte)
{
    qint64 total = 0;
    const qsizetype n = texte.size();
    for (qsizetype i = 0; i < n;) {
        const int valeur = ValeurChiffreRomain(texte[i]);
        const int suivante = i + 1 < n ? ValeurChiffreRomain(texte[i + 1]) : 0;
        // Looks one letter ahead and consumes both letters of a subtracting pair: MCMXCIX adds
        // 1000, 900, 90 and 9. The last letter is compared with 0, so it is added as it stands.
        if (valeur < suivante) {
            total += suivante - valeur;
            i += 2;
        } else {
            total += valeur;
            ++i;
        }
    }
    return total;
}

namespace {

bool lettreRomaine(QChar c)
{
    switch (c.unicode()) {
    case u'M':
    case u'D':
    case u'C':
    case u'L':
    case u'X':
    case u'V':
    case u'I':
    case u'm':
    case u'd':
    case u'c':
    case u'l':
    case u'x':
    case u'v':
    case u'i':
        return true;
    default:
        return false;
    }
}

// Roman letters only, in either case; one line break may end the word, as
// "$" lets it in a pattern.
bool motRomain(QStringView mot)
{
    qsizetype n = mot.size();
    if (n > 0 && mot.back() == u'\n')
        --n;
    if (n == 0)
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        if (!lettreRomaine(mot[i]))
            return false;
    }
    return true;
}

} // namespace

QString ConvertirNombresRomains(const QString &texte)
{
    // The words between blanks, joined by one blank: titles are normalised
    // by the thousand in a report, so no list of words is built.
    QString resultat;
    resultat.reserve(texte.size());
    const QStringView vue(texte);
    bool premier = true;
    for (qsizetype debut = 0; debut < vue.size();) {
        if (vue[debut] == u' ') {
            ++debut;
            continue;
        }
        qsizetype fin = debut;
        while (fin < vue.size() && vue[fin] != u' ')
            ++fin;
        const QStringView mot = vue.sliced(debut, fin - debut);
        if (!premier)
            resultat += u' ';
        premier = false;
        // A single letter such as "I" is left alone, while "Part IV" becomes "Part 4".
        if (mot.size() >= 2 && motRomain(mot))
            resultat += QString::number(RomainVersEntier(mot.toString()));
        else
            resultat += mot;
        debut = fin;
    }
    return resultat;
}

QString NormaliserTitre(const QString &texte, bool avecRomains)
{
    // Accents must go before upper-casing, which only knows a-z: "é" turns into "e" and then "E",
    // whereas left accented it would end as a blank.
    QString resultat = SupprimerAccents(texte);
    for (QChar &c : resultat) {
        if (c >= u'a' && c <= u'z')
            c = QChar(char16_t(c.unicode() - 32));
    }
    // Runs before punctuation is filtered, so a numeral with a sign attached, such as "IV.", is
    // not converted.
    if (avecRomains)
        resultat = ConvertirNombresRomains(resultat);

    QString propre;
    propre.reserve(resultat.size());
    QChar derniere;
    for (const QChar c : resultat) {
        const bool garde = c == u' ' || c == u'\'' || c == u'-' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z');
        const QChar sortie = garde ? c : QChar(u' ');
        // derniere starts as the null character, so one leading blank survives. In "Été (live)"
        // the blank and the opening bracket merge, and the closing bracket leaves a blank at the
        // end: "ETE LIVE ".
        if (sortie == u' ' && derniere == u' ')
            continue;
        propre += sortie;
        derniere = sortie;
    }
    return propre;
}

QStringList DecouperChaine(const QString &texte, QChar separateur)
{
    return texte.split(separateur, Qt::SkipEmptyParts);
}

QString CompleterGauche(const QString &texte, QChar caractere, int largeur, const QString &condition)
{
    if (condition.isEmpty())
        return texte;
    // The length is in code points, so a surrogate pair fills one place; "7" with "0" and largeur
    // 3 gives "007".
    const qsizetype longueur = texte.toUcs4().size();
    if (longueur >= largeur)
        return texte;
    return QString(largeur - longueur, caractere) + texte;
}

QString TailleEnTexte(quint64 octets)
{
    static const char *const kUnites[] = {"Ko", "Mo", "Go"};
    double valeur = double(octets);
    int divisions = 0;
    // The strict comparison leaves 1024 undivided, hence the empty result for 1024 bytes and "1024
    // Ko" for 1048576. kUnites has three names, so the loop stops there and larger counts stay in
    // Go.
    while (valeur > 1024 && divisions < 3) {
        valeur /= 1024;
        ++divisions;
    }
    if (divisions == 0)
        return {};
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Rounding comes before the whole-number test: 2089 bytes are 2.04 and show as "2 Ko", without
    // a zero decimal.
    const double arrondi = std::round(valeur * 10) / 10;
    const bool entier = arrondi == std::floor(arrondi);
    return locale.toString(arrondi, 'f', entier ? 0 : 1) + u' ' + QLatin1String(kUnites[divisions - 1]);
}

QString LettresAleatoires(int n)
{
    QString lettres;
    for (int i = 0; i < n; ++i)
        lettres += QChar(char16_t(u'A' + QRandomGenerator::global()->bounded(26)));
    return lettres;
}

QString DecoderEntitesHTML(const QString &texte)
{
    QString resultat = texte;
    if (!resultat.contains(u'&'))
        return resultat;

    for (int i = 0; i < 96; ++i) {
        const QString nom = u'&' + QString::fromUtf16(kEntites[i]) + u';';
        resultat = RemplacerTout(nom, QString(QChar(char16_t(160 + i))), resultat);
    }

    // The search goes on one unit past the decoded character, so a result is not decoded twice:
    // "&#38;#65;" ends as "&#65;".
    for (qsizetype i = resultat.indexOf(QStringLiteral("&#")); i >= 0;
         i = resultat.indexOf(QStringLiteral("&#"), i + 1)) {
        // The semicolon must follow exactly two or three digits: "&#233;" fails at two, matches at
        // three, and its six units are replaced. Other lengths stay as written.
        for (const qsizetype chiffres : {2, 3}) {
            const qsizetype pointVirgule = i + 2 + chiffres;
            int valeur = 0;
            if (pointVirgule < resultat.size() && resultat[pointVirgule] == u';'
                && lireDecimal(QStringView(resultat).mid(i + 2, chiffres), valeur)) {
                resultat.replace(i, chiffres + 3, caractereNumerique(valeur));
                break;
            }
        }
    }

    resultat = RemplacerTout(QStringLiteral("&quot;"), QStringLiteral("\""), resultat);
    resultat = RemplacerTout(QStringLiteral("&gt;"), QStringLiteral(">"), resultat);
    resultat = RemplacerTout(QStringLiteral("&lt;"), QStringLiteral("<"), resultat);
    // The ampersand comes last: "&amp;lt;" must give the text "&lt;", which the pass for "&lt;"
    // would otherwise go on to turn into "<".
    return RemplacerTout(QStringLiteral("&amp;"), QStringLiteral("&"), resultat);
}

bool CorrespondMasque(const QString &texte, const QString &masque)
{
    // Backtracking to the last "*" only: linear in practice, never
    // exponential, whatever the number of stars.
    const QList<uint> t = texte.toUcs4();
    const QList<uint> m = masque.toUcs4();
    qsizetype ti = 0;
    qsizetype mi = 0;
    qsizetype etoile = -1;
    qsizetype reprise = 0;
    while (ti < t.size()) {
        if (mi < m.size() && m[mi] == u'*') {
            etoile = mi++;
            reprise = ti;
        } else if (mi < m.size() && (m[mi] == u'?' || m[mi] == t[ti])) {
            ++mi;
            ++ti;
        } else if (etoile >= 0) {
            // Lets the last star take one more character and tries again behind it. With "abcbd"
            // against "a*bd", c fails after the first b, so the star grows to "b", then "bc", and
            // "bd" matches the rest.
            mi = etoile + 1;
            ti = ++reprise;
        } else {
            return false;
        }
    }
    // Stars left over match an empty run; anything else left means the text was too short.
    while (mi < m.size() && m[mi] == u'*')
        ++mi;
    return mi == m.size();
}

} // namespace ondi
