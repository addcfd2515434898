/*
 * Reads, edits and saves a settings file in the INI format while keeping its layout. The
 * constructor decodes the file into a list of lines, and every lookup scans that list again, so
 * there is no separate index to keep in step with edits. Comments, blank lines and damaged lines
 * stay in the list and are written back. Readers go through ligneSection(), ligneCle() and
 * valeurLue(); writers change or insert one line in memory, and nothing reaches the disk until
 * Enregistrer() is called. The encoding, the byte order mark, the line ending and the final
 * newline noted at load decide the form of the saved text.
 */
#include "foundation/ini_file.h"

#include "foundation/encodings.h"
#include "foundation/files.h"
#include "foundation/utf8.h"

#include <QFile>
#include <QSaveFile>

#include <limits>

namespace ondi {

namespace {

// Expects a line already trimmed. Only ";" opens a comment: "#a=1" is read as a key named "#a".
bool estCommentaire(const QString &ligneNette)
{
    return ligneNette.startsWith(u';');
}

// The name of a "[section]" line, or a null text when the line is not one.
// A line opening a bracket it never closes is damaged, not a section.
QString nomSection(const QString &ligne)
{
    const QString nette = ligne.trimmed();
    if (!nette.startsWith(u'['))
        return {};
    const qsizetype fin = nette.indexOf(u']');
    if (fin < 0)
        return {};
    // Blanks inside the brackets are dropped and text after "]" is ignored: "[ Radio ] x" gives
    // "Radio".
    const QString nom = nette.mid(1, fin - 1).trimmed();
    // "[]" is a section with an empty name. It must not come back null, which callers take as "not
    // a section".
    return nom.isNull() ? QStringLiteral("") : nom;
}

// Splits a "key=value" line; false when the line holds no key.
bool decouperCle(const QString &ligne, QString &cle, QString &valeur)
{
    const QString nette = ligne.trimmed();
    if (nette.isEmpty() || estCommentaire(nette) || nette.startsWith(u'['))
        return false;
    // The first "=" splits the line, so "a=b=c" gives the key "a" and the value "b=c". A line
    // without "=" or starting with it holds no key.
    const qsizetype egal = nette.indexOf(u'=');
    if (egal <= 0)
        return false;
    cle = nette.left(egal).trimmed();
    if (cle.isEmpty())
        return false;
    valeur = nette.mid(egal + 1);
    return true;
}

// Turns the raw text after "=" into the value: outer blanks go first, then one pair of matching
// quotes, so blanks inside the quotes survive. The length cap applies to what is left.
QString valeurLue(const QString &brute)
{
    QString v = brute.trimmed();
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    if (v.size() > kLongueurMaxValeurIni)
        v.truncate(kLongueurMaxValeurIni);
    return v;
}

// The inverse of valeurLue(): the text returned here must read back as the same value, once line
// breaks are blanks and the length is capped.
QString valeurEcrite(QString v)
{
    // The pair goes first so that it becomes one blank, not two. A line break left in the value
    // would cut it into two lines at the next load.
    v.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    v.replace(u'\r', u' ');
    v.replace(u'\n', u' ');
    if (v.size() > kLongueurMaxValeurIni)
        v.truncate(kLongueurMaxValeurIni);
    // Quotes are added only when reading would alter the value: " x " would lose its blanks, and a
    // value already in quotes would lose them.
    if (valeurLue(v) != v)
        v = u'"' + v + u'"';
    return v;
}

// Accepts an optional sign, then decimal digits or hexadecimal after "$" or "0x": "-$10" gives
// -16. On failure resultat is left untouched.
bool parserEntier(QString texte, int &resultat)
{
    texte = texte.trimmed();
    bool ok = false;
    int signe = 1;
    QString corps = texte;
    if (corps.startsWith(u'-') || corps.startsWith(u'+')) {
        signe = corps.startsWith(u'-') ? -1 : 1;
        corps = corps.mid(1);
    }
    qlonglong v = 0;
    if (corps.startsWith(u'$'))
        v = corps.mid(1).toLongLong(&ok, 16);
    else if (corps.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        v = corps.mid(2).toLongLong(&ok, 16);
    else if (!corps.isEmpty() && corps.front().isDigit())
        v = corps.toLongLong(&ok, 10);
    if (!ok)
        return false;
    v *= signe;
    // The 64-bit value is checked before narrowing: "3000000000" is refused instead of wrapping to
    // a negative int.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    resultat = int(v);
    return true;
}

} // namespace

TFichierIni::TFichierIni(const QString &chemin)
    : m_chemin(chemin)
{
    QFile fichier(chemin);
    if (!fichier.exists())
        return;
    if (fichier.size() > kTailleMaxFichierIni || !fichier.open(QIODevice::ReadOnly)) {
        m_lisible = false;
        return;
    }
    // Asks for one byte more than the cap, so a file that grew after the size check is detected
    // rather than silently cut.
    QByteArray octets = fichier.read(kTailleMaxFichierIni + 1);
    if (fichier.error() != QFileDevice::NoError || octets.size() > kTailleMaxFichierIni) {
        m_lisible = false;
        return;
    }
    m_bom = octets.startsWith("\xEF\xBB\xBF");
    if (m_bom)
        octets.remove(0, 3);
    // Pure ASCII is both; only a file with valid multi-byte sequences is
    // taken as UTF-8 and written back so.
    bool ascii = true;
    for (char c : std::as_const(octets)) {
        if (quint8(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    m_utf8 = m_bom || (!ascii && EstUTF8(octets));
    const QString texte = m_utf8 ? QString::fromUtf8(octets) : DepuisAnsi(octets);
    if (texte.isEmpty())
        return;
    // One ending serves the whole file: a single "\r\n", or no line break at all, selects "\r\n",
    // so mixed endings become uniform when saved.
    m_finLigne = texte.contains(QStringLiteral("\r\n")) || !texte.contains(u'\n') ? QStringLiteral("\r\n")
                                                                                  : QStringLiteral("\n");
    m_finFinale = texte.endsWith(u'\n');
    // "a\nb\n" splits into "a", "b" and an empty text. That last item is removed, and m_finFinale
    // remembers the final newline for Texte().
    m_lignes = texte.split(u'\n');
    if (m_finFinale)
        m_lignes.removeLast();
    for (QString &ligne : m_lignes) {
        if (ligne.endsWith(u'\r'))
            ligne.chop(1);
    }
}

// Ignores case and returns the first match: when a section name appears twice, the keys of the
// second block are not reached.
int TFichierIni::ligneSection(const QString &section) const
{
    const QString voulue = section.trimmed();
    for (int i = 0; i < m_lignes.size(); ++i) {
        const QString nom = nomSection(m_lignes[i]);
        if (!nom.isNull() && nom.compare(voulue, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Index of the next section header, or the number of lines when the section is the last; the
// result is one past the section's content.
int TFichierIni::finSection(int ligneSection) const
{
    int i = ligneSection + 1;
    while (i < m_lignes.size() && nomSection(m_lignes[i]).isNull())
        ++i;
    return i;
}

// Accepts the -1 of a failed ligneSection(), so the two calls can be chained without a test. The
// first of duplicate keys wins.
int TFichierIni::ligneCle(int ligneSection, const QString &cle) const
{
    if (ligneSection < 0)
        return -1;
    const QString voulue = cle.trimmed();
    const int fin = finSection(ligneSection);
    for (int i = ligneSection + 1; i < fin; ++i) {
        QString nom, valeur;
        if (decouperCle(m_lignes[i], nom, valeur) && nom.compare(voulue, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool TFichierIni::SectionExiste(const QString &section) const
{
    return ligneSection(section) >= 0;
}

bool TFichierIni::CleExiste(const QString &section, const QString &cle) const
{
    return ligneCle(ligneSection(section), cle) >= 0;
}

QStringList TFichierIni::Sections() const
{
    QStringList noms;
    for (const QString &ligne : m_lignes) {
        const QString nom = nomSection(ligne);
        if (!nom.isNull())
            noms << nom;
    }
    return noms;
}

// The default is for an absent key only; "key=" gives an empty text.
QString TFichierIni::LireChaine(const QString &section, const QString &cle, const QString &defaut) const
{
    const int i = ligneCle(ligneSection(section), cle);
    if (i < 0)
        return defaut;
    QString nom, valeur;
    decouperCle(m_lignes[i], nom, valeur);
    return valeurLue(valeur);
}

QList<std::pair<QString, QString>> TFichierIni::LireSection(const QString &section) const
{
    QList<std::pair<QString, QString>> cles;
    const int debut = ligneSection(section);
    if (debut < 0)
        return cles;
    const int fin = finSection(debut);
    for (int i = debut + 1; i < fin; ++i) {
        QString nom, valeur;
        if (decouperCle(m_lignes[i], nom, valeur))
            cles.append({nom, valeurLue(valeur)});
    }
    return cles;
}

int TFichierIni::LireEntier(const QString &section, const QString &cle, int defaut) const
{
    int v = 0;
    return parserEntier(LireChaine(section, cle), v) ? v : defaut;
}

// Any number but 0 is true. A word such as "true" is not a number and gives the default.
bool TFichierIni::LireBooleen(const QString &section, const QString &cle, bool defaut) const
{
    return LireEntier(section, cle, defaut ? 1 : 0) != 0;
}

void TFichierIni::EcrireChaine(const QString &section, const QString &cle, const QString &valeur)
{
    const QString ligne = cle.trimmed() + u'=' + valeurEcrite(valeur);
    int s = ligneSection(section);
    if (s < 0) {
        // A blank line separates the new section from preceding text, unless one is already there.
        if (!m_lignes.isEmpty() && !m_lignes.back().trimmed().isEmpty())
            m_lignes << QString();
        m_lignes << u'[' + section.trimmed() + u']' << ligne;
        return;
    }
    const int i = ligneCle(s, cle);
    if (i >= 0) {
        m_lignes[i] = ligne;
        return;
    }
    // After the section's last non-blank line, so the blank line that
    // separates it from the next section stays in place.
    int position = finSection(s);
    // With "[A]", "x=1", "", "[B]", position goes from 3 back to 2, just before the blank line.
    // The bound keeps it below the section's header.
    while (position > s + 1 && m_lignes[position - 1].trimmed().isEmpty())
        --position;
    m_lignes.insert(position, ligne);
}

void TFichierIni::EcrireEntier(const QString &section, const QString &cle, int valeur)
{
    EcrireChaine(section, cle, QString::number(valeur));
}

void TFichierIni::EcrireBooleen(const QString &section, const QString &cle, bool valeur)
{
    EcrireChaine(section, cle, valeur ? QStringLiteral("1") : QStringLiteral("0"));
}

void TFichierIni::SupprimerCle(const QString &section, const QString &cle)
{
    const int i = ligneCle(ligneSection(section), cle);
    if (i >= 0)
        m_lignes.removeAt(i);
}

QString TFichierIni::Texte() const
{
    QString texte = m_lignes.join(m_finLigne);
    if (m_finFinale && !m_lignes.isEmpty())
        texte += m_finLigne;
    return texte;
}

bool TFichierIni::Enregistrer()
{
    // Never replace a file that was not read: its content would be lost.
    if (!m_lisible)
        return false;
    const QString texte = Texte();
    bool utf8 = m_utf8;
    QByteArray octets;
    if (!utf8) {
        octets = VersAnsi(texte);
        // Decoding the bytes again shows whether the ANSI encoding lost a character; if so, the
        // whole file is written as UTF-8.
        if (DepuisAnsi(octets) != texte)
            utf8 = true;
    }
    if (utf8)
        octets = (m_bom ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + texte.toUtf8();
    // The settings file holds the messages password in clear.
    QSaveFile fichier(m_chemin);
    if (!OuvrirFichierPrive(fichier, QIODevice::WriteOnly))
        return false;
    if (fichier.write(octets) != octets.size()) {
        fichier.cancelWriting();
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only here, so a failure leaves
    // the previous settings intact. m_utf8 changes only after that success.
    if (!fichier.commit())
        return false;
    m_utf8 = utf8;
    return true;
}

} // namespace ondi
