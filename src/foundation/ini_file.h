// A small INI file as the settings file and the language file use it:
// "[section]" lines, then "key=value" lines. Reading follows the rules of the
// profile files these files were first written for, so hand-edited files
// read as before:
//  - section and key names are found ignoring case (the first of several
//    same-named sections or keys wins);
//  - a value is trimmed, a pair of enclosing quotes (" or ') is dropped and
//    it is cut at kLongueurMaxValeurIni characters;
//  - a missing section or key gives the caller's default;
//  - lines that are neither a section, a key nor a comment are skipped, and
//    kept as they are when the file is written back.
//
// On disk the text is Windows-1252. Bytes that form valid UTF-8 are read as
// UTF-8 (a file saved by a modern editor), and such a file is written back
// as UTF-8; so is a file holding a character Windows-1252 cannot store,
// rather than turning it into "?". Writing changes only the lines of the
// keys written; other sections, keys, comments and line ends stay as read.
#pragma once

#include <QString>
#include <QStringList>

#include <utility>

namespace ondi {

constexpr int kLongueurMaxValeurIni = 2047;
// A larger file is not a settings or language file: it is neither read nor
// overwritten.
constexpr qint64 kTailleMaxFichierIni = 16 * 1024 * 1024;

class TFichierIni final
{
public:
    // Reads the file now; a missing or unreadable file reads as empty.
    explicit TFichierIni(const QString &chemin);

    const QString &chemin() const { return m_chemin; }
    // False when the file exists but could not be read (or is too large).
    bool lisible() const { return m_lisible; }

    bool SectionExiste(const QString &section) const;
    bool CleExiste(const QString &section, const QString &cle) const;
    // The section names in file order, as written in the file.
    QStringList Sections() const;

    QString LireChaine(const QString &section, const QString &cle, const QString &defaut = {}) const;
    // Every key of a section with its value read as LireChaine reads it, in
    // one pass (a language section holds some 700 keys); the first of
    // same-named keys comes first. Empty for a missing section.
    QList<std::pair<QString, QString>> LireSection(const QString &section) const;
    // A value that is not a whole number (decimal, or hexadecimal after "$"
    // or "0x") gives the default.
    int LireEntier(const QString &section, const QString &cle, int defaut) const;
    // Any non-zero number is true; a value that is not a number gives the
    // default.
    bool LireBooleen(const QString &section, const QString &cle, bool defaut) const;

    // Changes the text in memory; Enregistrer puts it on disk. Line breaks
    // in a value become blanks (they would end the line), and a value that
    // the reading rules would change (blanks around it, enclosing quotes) is
    // written between quotes so it reads back as given.
    void EcrireChaine(const QString &section, const QString &cle, const QString &valeur);
    void EcrireEntier(const QString &section, const QString &cle, int valeur);
    void EcrireBooleen(const QString &section, const QString &cle, bool valeur);
    void SupprimerCle(const QString &section, const QString &cle);

    // Writes the whole text at once (a crash leaves the old file or the new
    // one, never half of one). False when the file cannot be written.
    bool Enregistrer();

    // The text as it would be written (for the tests and the viewer).
    QString Texte() const;

private:
    int ligneSection(const QString &section) const;
    // The index of the key's line in the section starting at ligne, or -1.
    int ligneCle(int ligneSection, const QString &cle) const;
    int finSection(int ligneSection) const;

    QString m_chemin;
    bool m_lisible = true;
    bool m_utf8 = false;
    bool m_bom = false;
    QString m_finLigne = QStringLiteral("\r\n");
    bool m_finFinale = true;
    QStringList m_lignes;
};

} // namespace ondi
