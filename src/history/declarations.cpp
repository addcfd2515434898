/*
 * Holds what the declaration writers and the report worker share: the message log, the fixed-width
 * field, the file names, the period letter and the checks made before writing. The checks and the
 * writers both report through TJournalRapport, which passes warnings and advice on at once but
 * stores errors as text. The worker runs the checks first and writes nothing if they logged an
 * error. Apart from the log, the functions keep no state between calls; LettreSACEMLibre alone
 * looks at the disk.
 */
#include "history/declarations.h"

#include <algorithm>
#include <cmath>

#include <QDir>
#include <QFileInfo>

#include "foundation/dates.h"
#include "foundation/encodings.h"
#include "foundation/safe_format.h"
#include "foundation/text_routines.h"
#include "foundation/texts.h"
#include "history/declaration_lines.h"

namespace ondi {

using namespace declaration;

// --- The message log ---------------------------------------------------------------

void TJournalRapport::AjouterMessageRapport(TTypeMessageRapport type, const QString &texte, qint64 titreId,
                                            bool toujours)
{
    switch (type) {
    case TTypeMessageRapport::Avertissement:
        // Warnings left at the default titreId of 0 count as one title, so after the first the
        // others are dropped unless toujours is set.
        if (!toujours && (TitresAvertis.count(titreId) != 0 || TitresAvertis.size() >= kTitresAvertisMax))
            return;
        // With toujours set and the list full, the warning is still shown and counted, but its
        // title is not remembered.
        if (TitresAvertis.size() < kTitresAvertisMax)
            TitresAvertis.insert(titreId);
        DernierAvertissement = texte;
        ++NombreAvertissements;
        if (Afficher)
            Afficher(u'(' + Texte(516) + QStringLiteral(") - ") + texte);
        break;
    case TTypeMessageRapport::Erreur:
        // The break goes between errors, not after the last: TerminerRapport splits on it and
        // would show an empty error line otherwise.
        if (!TexteErreurs.isEmpty())
            TexteErreurs += u'\n';
        TexteErreurs += texte;
        ++NombreErreurs;
        break;
    case TTypeMessageRapport::Conseil:
        DernierConseil = texte;
        ++NombreConseils;
        if (Afficher)
            Afficher(u'(' + Texte(534) + QStringLiteral(") - ") + texte);
        break;
    }
}

// Afficher is left as it is, so a log can be emptied without being connected again.
void TJournalRapport::Vider()
{
    NombreErreurs = 0;
    TexteErreurs.clear();
    NombreAvertissements = 0;
    DernierAvertissement.clear();
    NombreConseils = 0;
    DernierConseil.clear();
    TitresAvertis.clear();
}

// --- Fields, names and periods -------------------------------------------------------

QString EcrireChamp(const QString &valeur, int largeur, bool numerique, bool romains)
{
    // Normalised before it is framed, so that the width holds for the text as written. With a
    // width of 3, the number "7" gives "007" and "12345" gives "345".
    return cadrer(normaliserChamp(valeur, romains), largeur, numerique);
}

QString NomFichierSACEM(const QString &code, const QDate &premierJour, QChar lettre)
{
    QString nom = majusculesAZ(code);
    for (QChar &c : nom) {
        if (c == u'/' || c.unicode() < 32 || c.unicode() == 127)
            c = u'_';
    }
    // Code "ab", a first day in March 2024 and the letter "a" give "AB_2403a.zip".
    if (nombreCaracteres(nom) < 3)
        nom += QString(3 - nombreCaracteres(nom), u'_');
    return nom + premierJour.toString(QStringLiteral("yyMM")) + lettre + QStringLiteral(".zip");
}

QChar LettreSACEMLibre(const QString &dossier, const QString &code, const QDate &premierJour)
{
    const QDir d(dossier);
    // Only looks at the folder: the letter is not reserved, and stays free until an archive of
    // that name is written.
    for (char16_t c = u'a'; c <= u'z'; ++c) {
        if (!QFileInfo::exists(d.filePath(NomFichierSACEM(code, premierJour, QChar(c)))))
            return QChar(c);
    }
    return {};
}

QString NomAvecExtension(const QString &chemin, const QString &extension)
{
    const QString nom = QFileInfo(chemin).fileName();
    const qsizetype point = nom.lastIndexOf(u'.');
    // "a.b.txt" with ".csv" gives "a.b.csv"; a name without a "." just gets the extension added.
    // The folder part of chemin is dropped.
    return (point < 0 ? nom : nom.left(point)) + extension;
}

QString NomEntreeSPPF(const QString &nomRadio, const QString &cible)
{
    const QString nom = rogner(nomRadio);
    if (NormaliserTitre(nom, false).isEmpty())
        return NomAvecExtension(cible, QStringLiteral(".csv"));
    const qsizetype point = nom.lastIndexOf(u'.');
    const QString base = point < 0 ? nom : nom.left(point);
    static const QString interdits = QStringLiteral("/\\:*?\"<>|");
    QString propre;
    // Goes by code point, so that a character stored as two UTF-16 units becomes one "_" and not
    // two. "Radio 7/8.fm" gives "Radio 7_8.csv".
    for (const uint code : base.toUcs4()) {
        const QString c = QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
        // VersAnsi is expected to give "?" for what Windows-1252 lacks; a real "?" is already
        // among the forbidden characters, so the two need no telling apart.
        const bool gardable = code >= 32 && code != 127 && !interdits.contains(c)
            && VersAnsi(c) != QByteArrayLiteral("?");
        propre += gardable ? c : QStringLiteral("_");
    }
    return propre + QStringLiteral(".csv");
}

QChar LettrePeriodeSPPF(qint64 premier, qint64 dernier)
{
    // nearbyint rounds halves to even in the default rounding mode.
    const double mois = std::nearbyint(double(dernier - premier) / 86400.0 / 30.4375);
    // 31 days round to 1 month and give "M", 59 days to 2 and "T", 181 days to 6 and "S", 365 days
    // to 12 and "A". The change from "M" to "T" falls between 45 days (1.48) and 46 (1.51).
    if (mois < 2)
        return u'M';
    if (mois <= 4)
        return u'T';
    if (mois <= 8)
        return u'S';
    return u'A';
}

// --- Pre-checks ------------------------------------------------------------------------

qint64 TotalDeclaration(int type, const TDonneesDeclaration &donnees)
{
    qint64 total = 0;
    for (const TDiffusionDeclaree &d : donnees.Diffusions) {
        const TTitreDeclare &t = donnees.Titres[d.Titre];
        // Has to follow the filter of the writers, since the progress bar is measured against this
        // total.
        if (estLue(d, t) && (type == kRapportSACEM || !estEmission(t.Genre)))
            ++total;
    }
    return total;
}

QString ErreurChampObligatoire(const QString &libelle, const QString &titre)
{
    return FormaterSansErreur(Texte(519), {libelle, titre});
}

QString MessageDureeCHT(const QString &titre, qint64 date, qint64 duree)
{
    const QString moment = FormaterDate(QStringLiteral("- hh:mm:ss"), false, true, DateHeureDepuisUnixLocale(date));
    return FormaterSansErreur(Texte(536), {titre, moment.toLower(), FormaterDuree(duree, true, true), libelleGenre()});
}

void VerifierChampsObligatoires(int type, const TDonneesDeclaration &donnees, TJournalRapport &journal)
{
    const bool sacem = type == kRapportSACEM;
    std::vector<const TTitreDeclare *> titres;
    for (const TTitreDeclare &t : donnees.Titres) {
        // Reads as sacem ? (genre empty and artist not "*") : label empty; the artist "*" is
        // exempt for SACEM only. A NULL field does not count as empty here.
        if (sacem ? t.GenreTexteVide && t.Artiste != QLatin1String("*") : t.MarqueTexteVide)
            titres.push_back(&t);
    }
    std::sort(titres.begin(), titres.end(),
              [](const TTitreDeclare *a, const TTitreDeclare *b) { return a->Id < b->Id; });
    const QString libelle = sacem ? libelleGenre() : libelleMarque();
    for (const TTitreDeclare *t : titres)
        journal.AjouterMessageRapport(TTypeMessageRapport::Erreur, ErreurChampObligatoire(libelle, t->Titre));
}

void VerifierDureesCHT(const TDonneesDeclaration &donnees, TJournalRapport &journal)
{
    // One error for each play and not for each title, in play order. The check does not depend on
    // the report kind, so a single such play stops any of the three declarations.
    for (const TDiffusionDeclaree &d : donnees.Diffusions) {
        const TTitreDeclare &t = donnees.Titres[d.Titre];
        // The length first: it rules out nearly every play without a text
        // compared.
        if (d.Duree >= 86400 && t.Genre == QLatin1String("CHT") && t.Artiste != QLatin1String("*"))
            journal.AjouterMessageRapport(TTypeMessageRapport::Erreur, MessageDureeCHT(t.Titre, d.Date, d.Duree));
    }
}

} // namespace ondi
