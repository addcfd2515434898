// What the three declaration writers share: the captions their messages
// name the fields by, the moments broken down as UTC, the fixed-width lines
// and the lines of a file in Windows-1252.
#pragma once

#include <algorithm>

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringView>

#include "foundation/encodings.h"
#include "foundation/safe_format.h"
#include "foundation/text_routines.h"
#include "foundation/texts.h"
#include "history/declarations.h"

namespace ondi::declaration {

// --- Texts -------------------------------------------------------------------

// The column captions the messages name the fields by.
inline QString libelleTitre()
{
    return Texte(236);
}
inline QString libelleArtiste()
{
    return Texte(235);
}
inline QString libelleDuree()
{
    return Texte(426);
}
inline QString libelleNom()
{
    return Texte(427);
}
inline QString libellePrenom()
{
    return Texte(428);
}
inline QString libelleAuteur()
{
    return Texte(429);
}
inline QString libelleCompositeur()
{
    return Texte(430);
}
inline QString libelleMarque()
{
    return Texte(431);
}
inline QString libelleGenre()
{
    return Texte(433);
}
inline QString libelleIsrc()
{
    return Texte(435);
}
inline QString libelleReference()
{
    return Texte(436);
}
inline QString libelleCodeBarre()
{
    return Texte(437);
}
inline QString libelleRondelle()
{
    return Texte(438);
}
inline QString libellePiste()
{
    return Texte(439);
}

// Characters, not UTF-16 units: a surrogate pair counts once.
inline qsizetype nombreCaracteres(const QString &texte)
{
    qsizetype n = texte.size();
    for (const QChar c : texte) {
        if (c.isLowSurrogate())
            --n;
    }
    return n;
}

// Blanks and control characters off both ends, as the stored names were
// trimmed when they were typed.
inline QString rogner(const QString &texte)
{
    qsizetype debut = 0;
    qsizetype fin = texte.size();
    while (debut < fin && texte.at(debut).unicode() <= 32)
        ++debut;
    while (fin > debut && texte.at(fin - 1).unicode() <= 32)
        --fin;
    return texte.mid(debut, fin - debut);
}

// Only a to z: the SPPF values keep their accents.
inline QString majusculesAZ(const QString &texte)
{
    QString resultat = texte;
    for (QChar &c : resultat) {
        if (c >= u'a' && c <= u'z')
            c = QChar(char16_t(c.unicode() - 32));
    }
    return resultat;
}

// Already what NormaliserTitre makes of it (without numerals): the dates,
// times and counts of every line.
inline bool estNormalise(const QString &texte)
{
    QChar precedent;
    for (const QChar c : texte) {
        const bool garde = c == u' ' || c == u'\'' || c == u'-' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z');
        if (!garde || (c == u' ' && precedent == u' '))
            return false;
        precedent = c;
    }
    return true;
}

inline bool estEmission(const QString &genre)
{
    return genre == QLatin1String("EMI") || genre == QLatin1String("EMS");
}

// --- Moments (local Unix seconds broken down as UTC) ---------------------------

inline qint64 jourUnix(qint64 t)
{
    return t >= 0 ? t / 86400 : -((-t + 86399) / 86400);
}

inline QDate dateDe(qint64 t)
{
    return QDate::fromJulianDay(jourUnix(t) + 2440588);
}

inline qint64 secondeDuJour(qint64 t)
{
    return t - jourUnix(t) * 86400;
}

inline QString deuxChiffres(qint64 n)
{
    return QString::number(n).rightJustified(2, u'0');
}

inline QString aaaammjj(qint64 t)
{
    const QDate d = dateDe(t);
    return QString::number(d.year()).rightJustified(4, u'0') + deuxChiffres(d.month()) + deuxChiffres(d.day());
}

inline QString jjmmaaaa(qint64 t)
{
    const QDate d = dateDe(t);
    return deuxChiffres(d.day()) + deuxChiffres(d.month()) + QString::number(d.year()).rightJustified(4, u'0');
}

inline QString heureMinuteSeconde(qint64 secondes, const QString &separateur)
{
    return deuxChiffres(secondes / 3600) + separateur + deuxChiffres(secondes / 60 % 60) + separateur
        + deuxChiffres(secondes % 60);
}

// --- Fixed-width lines ------------------------------------------------------------

// What EcrireChamp writes of a value before it sets it to its width.
inline QString normaliserChamp(const QString &valeur, bool romains)
{
    return !romains && estNormalise(valeur) ? valeur : NormaliserTitre(valeur, romains);
}

// A normalised value at its width: see EcrireChamp.
inline QString cadrer(const QString &v, int largeur, bool numerique)
{
    if (numerique) {
        if (v.size() >= largeur)
            return v.right(largeur);
        return QString(largeur - v.size(), u'0') + v;
    }
    if (v.size() >= largeur)
        return v.left(largeur);
    return v + QString(largeur - v.size(), u' ');
}

// Appends what cadrer(v, largeur, numerique) makes, without the temporaries.
inline void ajouterCadre(QString &ligne, QStringView v, int largeur, bool numerique)
{
    if (v.size() >= largeur) {
        ligne += numerique ? v.right(largeur) : v.left(largeur);
        return;
    }
    const QChar remplissage = numerique ? u'0' : u' ';
    if (!numerique)
        ligne += v;
    for (qsizetype i = v.size(); i < largeur; ++i)
        ligne += remplissage;
    if (numerique)
        ligne += v;
}

// One line of a fixed-width layout, with the title its warnings name.
class LigneFixe
{
public:
    LigneFixe(TJournalRapport *journal = nullptr, const TTitreDeclare *titre = nullptr)
        : m_journal(journal)
        , m_titre(titre)
    {
    }

    void texte(const QString &valeur, int largeur, bool romains = false, const QString &libelle = {})
    {
        champ(valeur, largeur, false, romains, libelle);
    }
    void nombre(const QString &valeur, int largeur, const QString &libelle = {})
    {
        champ(valeur, largeur, true, false, libelle);
    }
    void nombre(qint64 valeur, int largeur, const QString &libelle = {})
    {
        champ(QString::number(valeur), largeur, true, false, libelle);
    }
    // A constant already in its written form (what EcrireChamp would make of
    // it): blanks, zeros and the layouts' fixed letters.
    void fixe(const QString &valeur) { m_texte += valeur; }
    void blancs(int largeur) { remplir(largeur, u' '); }
    void zeros(int largeur) { remplir(largeur, u'0'); }
    void reserver(qsizetype taille) { m_texte.reserve(taille); }

    const QString &resultat() const { return m_texte; }

    // A text field whose value was already normalised by the caller.
    void texteNormalise(const QString &valeur, const QString &normalise, int largeur, const QString &libelle)
    {
        avertir(valeur, largeur, libelle);
        ajouterCadre(m_texte, normalise, largeur, false);
    }

private:
    void champ(const QString &valeur, int largeur, bool numerique, bool romains, const QString &libelle)
    {
        avertir(valeur, largeur, libelle);
        ajouterCadre(m_texte, normaliserChamp(valeur, romains), largeur, numerique);
    }
    void remplir(int largeur, QChar c)
    {
        for (int i = 0; i < largeur; ++i)
            m_texte += c;
    }
    void avertir(const QString &valeur, int largeur, const QString &libelle)
    {
        if (m_journal && m_titre && !libelle.isEmpty() && nombreCaracteres(valeur) > largeur)
            m_journal->AjouterMessageRapport(TTypeMessageRapport::Avertissement,
                                             FormaterSansErreur(Texte(521), {libelle, m_titre->Titre, largeur}),
                                             m_titre->Id);
    }

    TJournalRapport *m_journal;
    const TTitreDeclare *m_titre;
    QString m_texte;
};

// A text as the files hold it, in Windows-1252. Each character is written
// on its own, so pieces written apart join into the bytes of the whole line
// (a piece never ends inside a surrogate pair).
inline QByteArray octetsFichier(const QString &texte)
{
    // The fixed-width fields are plain ASCII, which Latin-1 writes as
    // Windows-1252 does, many times faster.
    const bool ascii = std::all_of(texte.cbegin(), texte.cend(), [](QChar c) { return c.unicode() < 0x80; });
    return ascii ? texte.toLatin1() : VersAnsi(texte);
}

// The lines of a file: CR LF between them, none after the last.
class Fichier
{
public:
    void ligne(const QString &texte) { nouvelleLigne() += octetsFichier(texte); }
    // Where a line is appended as bytes, piece by piece.
    QByteArray &nouvelleLigne()
    {
        if (!m_octets.isEmpty())
            m_octets += "\r\n";
        return m_octets;
    }
    // Room for a file of about this size, so that it is not copied as it
    // grows.
    void reserver(qsizetype octets) { m_octets.reserve(octets); }
    QByteArray octets() const { return m_octets; }

private:
    QByteArray m_octets;
};

// The plays a declaration reads: long enough and with a known artist.
inline bool estLue(const TDiffusionDeclaree &d, const TTitreDeclare &t)
{
    return d.Duree >= 3 && t.Artiste != QLatin1String("*");
}

inline QString champCSV(const QString &valeur)
{
    QString v = valeur;
    v.replace(u'"', QLatin1String("\"\""));
    return u'"' + v + u'"';
}

} // namespace ondi::declaration
