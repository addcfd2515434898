/*
 * Turns the stored advertising settings into checked values and keeps the playout interface on
 * disk in step with them. ClesConfiguration supplies the read and write actions that fill
 * Reglages; once they have read, ChargerConfigPublicites copies the interface into
 * ConfigPublicites, the record of what was last applied. On a change, AppliquerInterfacePublicites
 * removes the old interface's files, prepares the new ones through Outils and updates that record,
 * from which ReappliquerInterfacePublicites repeats the work. The path comparison in MemeChemin
 * decides both whether a jingle folder counts as used and whether the interface has moved.
 */
#include "advertising/ad_config_rules.h"

#include "advertising/ad_patterns.h"
#include "foundation/configuration.h"
#include "foundation/platform/program.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <cstdlib>

namespace ondi {
namespace {

// The remainder in C++ keeps the sign of its left operand, so -3 % 60 is -3; adding 60 and
// reducing again gives 57. A value already in range comes through unchanged: 3 becomes 63, then 3.
int modulo60(int valeur)
{
    return ((valeur % 60) + 60) % 60;
}

QString formeComparable(const QString &chemin)
{
    // The canonical form resolves symbolic links, so two routes to one existing folder compare
    // equal. It is empty for a path that does not exist, and the cleaned absolute path then stands
    // in for it.
    const QFileInfo info(chemin);
    const QString canonique = info.canonicalFilePath();
    return canonique.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonique;
}

// The file nom of dossier; empty when there is no folder to speak of (an
// empty text must never fall back on the working folder).
QString cheminDans(const QString &dossier, const QString &nom)
{
    if (dossier.trimmed().isEmpty() || nom.isEmpty())
        return {};
    return QDir(dossier).filePath(nom);
}

// Only builds the text and touches no disk, so a default can be compared with a stored value
// without creating a folder. The result ends with "/" with or without a subfolder.
QString cheminPublicitesParDefaut(const QString &sousDossier = {})
{
    QString musique = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    if (musique.isEmpty())
        musique = QDir::homePath();
    const QString dossier = QDir(musique).filePath(QStringLiteral("%1/Publicités/").arg(QLatin1String(kNomProduit)));
    return sousDossier.isEmpty() ? dossier : dossier + sousDossier + u'/';
}

void supprimer(const QString &chemin)
{
    if (!chemin.isEmpty())
        QFile::remove(chemin);
}

} // namespace

// --- Ad minutes ------------------------------------------------------------------

bool EcartMinuteInsuffisant(int a, int b, int ecart)
{
    // The gap is measured both ways round the hour and the shorter one counts: for 58 and 2, d is
    // 56, the other way is 4, and 4 is what is compared with ecart.
    const int d = std::abs(modulo60(a) - modulo60(b));
    return std::min(d, 60 - d) < modulo60(ecart);
}

bool VerifierEcartMinute(int minute, const QList<int> &minutes, int ecart, int exclu)
{
    for (int i = 0; i < minutes.size(); ++i) {
        if (i != exclu && EcartMinuteInsuffisant(minute, minutes.at(i), ecart))
            return false;
    }
    return true;
}

QString MinuteDeuxChiffres(int minute)
{
    return QStringLiteral("%1").arg(minute, 2, 10, QLatin1Char('0'));
}

QList<int> ChargerMinutesPublicites(const QString &texte, int ecart)
{
    // Commas and blanks both separate items, as in the stored comma text.
    static const QRegularExpression separateurs(QStringLiteral("[,\\s]+"));
    QList<int> minutes;
    for (const QString &element : texte.split(separateurs, Qt::SkipEmptyParts)) {
        bool ok = false;
        const int minute = element.toInt(&ok);
        // The ok test is needed because toInt gives 0 for text that is no number, which would
        // otherwise pass as minute 0.
        if (ok && minute >= 0 && minute <= 59)
            minutes.append(minute);
    }
    // std::unique removes only neighbouring equals, so the sort has to come first.
    std::sort(minutes.begin(), minutes.end());
    minutes.erase(std::unique(minutes.begin(), minutes.end()), minutes.end());

    // The index moves on only when an item stays, since a removal slides the next one into its
    // place. With ecart 5, the list 0, 3, 10, 58 loses 0 (3 away from 3); then 3 is exactly 5 away
    // from 58 and stays, leaving 3, 10, 58. Items already kept need no second check, because later
    // removals only shorten the list.
    for (int i = 0; i < minutes.size();) {
        if (VerifierEcartMinute(minutes.at(i), minutes, ecart, i))
            ++i;
        else
            minutes.removeAt(i);
    }
    return minutes;
}

QString TexteMinutesPublicites(const QList<int> &minutes)
{
    QStringList textes;
    for (int minute : minutes)
        textes.append(MinuteDeuxChiffres(minute));
    return textes.join(u',');
}

// --- Folders ---------------------------------------------------------------------

bool MemeChemin(const QString &a, const QString &b)
{
    // Blank texts are settled before any path is built, since an empty path could resolve to the
    // working folder. Two blanks are equal; a blank and a real path are not.
    if (a.trimmed().isEmpty() || b.trimmed().isEmpty())
        return a.trimmed().isEmpty() && b.trimmed().isEmpty();
    return formeComparable(a) == formeComparable(b);
}

QString DossierDestinationPublicites(const TReglagesPublicites &reglages)
{
    if (reglages.Mode == kInterfaceDossier)
        return reglages.RepertoireDestination;
    const QString &fichier = reglages.FichierPlaylist;
    // Without a "/" lastIndexOf gives -1, so left(0) returns an empty folder rather than the file
    // name. With "/radio/pub.m3u" the last "/" is at 6 and the result is "/radio/".
    return fichier.left(fichier.lastIndexOf(u'/') + 1);
}

QString DossierPublicitesParDefaut(const QString &sousDossier)
{
    const QString dossier = cheminPublicitesParDefaut(sousDossier);
    // A folder that cannot be made is still offered: the page and the break
    // driver report a missing folder as they do for any other.
    QDir().mkpath(dossier);
    return dossier;
}

bool DossierPublicitesUtilise(const QString &dossier, const TReglagesPublicites &reglages)
{
    return !dossier.trimmed().isEmpty() && !MemeChemin(dossier, DossierDestinationPublicites(reglages));
}

// --- Patterns --------------------------------------------------------------------

QStringList LignesSchemaPublicites(int maximum, int ratio, bool intro, bool fin, bool logo)
{
    QStringList lignes;
    // With maximum 3 this gives the rows for 3, 2, 1 and, with a logo, 0. A maximum of 0 without a
    // logo gives no row at all.
    for (int n = maximum; n >= (logo ? 0 : 1); --n)
        lignes.append(SchemaEcranRepartition(n, ratio, intro, fin, logo));
    return lignes;
}

QStringList LignesSchemaPublicites(const TReglagesPublicites &reglages)
{
    return LignesSchemaPublicites(reglages.Maximum, reglages.Ratio,
                                  DossierPublicitesUtilise(reglages.RepertoireDecrochages, reglages),
                                  DossierPublicitesUtilise(reglages.RepertoireRaccrochages, reglages),
                                  DossierPublicitesUtilise(reglages.RepertoireLogos, reglages));
}

// --- Interface on disk -------------------------------------------------------------

QStringList FichiersGeneriquesPublicites(const QString &dossier, const QString &modele, int maximum,
                                         const TOutilsInterfacePublicites &outils)
{
    QStringList fichiers;
    if (!outils.NomGenerique)
        return fichiers;
    // A maximum of 3 yields five entries, numbered 0, 1, 2, 3 and 99. With a blank folder the
    // entries are empty strings, which supprimer skips.
    fichiers.append(cheminDans(dossier, outils.NomGenerique(modele, 0, true, false)));
    for (int i = 1; i <= maximum; ++i)
        fichiers.append(cheminDans(dossier, outils.NomGenerique(modele, i, false, false)));
    fichiers.append(cheminDans(dossier, outils.NomGenerique(modele, 99, false, true)));
    return fichiers;
}

// The returned actions hold references to the fields of Reglages, or this itself, so they must not
// be used after this object is gone. Their order matters where one key's reading depends on a
// field filled by an earlier one.
TClesConfiguration TConfigurationPublicites::ClesConfiguration()
{
    TReglagesPublicites &r = Reglages;
    // A folder key: the default folder is made only when the key reads it.
    // The jingles' and logos' defaults are folders of their own: a folder
    // equal to the destination feeds no file, so the breaks' jingle slots
    // would stay silent whatever the operator put there.
    const auto cleDossier = [](const QString &cle, QString &cible, const QString &sousDossier = {}) {
        return TCleConfiguration{cle,
                                 [cle, &cible, sousDossier] {
                                     const QString defaut = cheminPublicitesParDefaut(sousDossier);
                                     cible = LireConfiguration(cle, defaut);
                                     // Only the default folder is created here; a different folder
                                     // chosen by the operator is left as it is, even if missing.
                                     if (cible == defaut)
                                         cible = DossierPublicitesParDefaut(sousDossier);
                                 },
                                 [cle, &cible] { EcrireConfiguration(cle, cible); }};
    };
    TClesConfiguration cles;
    cles.push_back(CleBooleenne(QStringLiteral("Publicités actif"), r.Actif, false));
    // The destination before the mode: a mode never chosen follows it.
    cles.push_back(cleDossier(QStringLiteral("Publicités Répertoire Destination"), r.RepertoireDestination));
    {
        const QString cle = QStringLiteral("Publicités Interface Playlist");
        cles.push_back(
            {cle,
             [cle, &r] {
                 // The fallback 0 is neither of the two modes, so a key without a value takes the
                 // same path as an unknown number: the mode is deduced from the destination.
                 const int mode = LireConfigurationEntier(cle, 0);
                 if (mode == kInterfacePlaylist || mode == kInterfaceDossier)
                     r.Mode = mode;
                 else
                     r.Mode = r.RepertoireDestination.trimmed().isEmpty() ? kInterfacePlaylist : kInterfaceDossier;
             },
             [cle, &r] {
                 EcrireConfigurationEntier(cle, r.Mode == kInterfaceDossier ? kInterfaceDossier : kInterfacePlaylist);
             }});
    }
    cles.push_back(CleTexte(QStringLiteral("Publicités Interface Playlist Fichier"), r.FichierPlaylist));
    cles.push_back(CleTexte(QStringLiteral("Publicités Nom Générique"), r.NomGenerique, {}, true));
    cles.push_back(cleDossier(QStringLiteral("Publicités Répertoire Décrochages"), r.RepertoireDecrochages,
                              QStringLiteral("Décrochages")));
    cles.push_back(cleDossier(QStringLiteral("Publicités Répertoire Raccrochages"), r.RepertoireRaccrochages,
                              QStringLiteral("Raccrochages")));
    cles.push_back(
        cleDossier(QStringLiteral("Publicités Répertoire Logos"), r.RepertoireLogos, QStringLiteral("Logos")));
    cles.push_back(CleEntiere(QStringLiteral("Publicités Maximum"), r.Maximum, 5, kSpotsMaximumMin, kSpotsMaximumMax));
    cles.push_back(
        CleEntiere(QStringLiteral("Publicités Répartition Autopromotions"), r.Ratio, 3, kRatioMin, kRatioMax));
    {
        const QString cle = QStringLiteral("Publicités Minutes");
        // EcartEcrans is looked up through this when the key is read, not when the list of keys is
        // built, so the gap in force at that moment decides which minutes are dropped.
        cles.push_back(
            {cle, [this, cle] { Reglages.Minutes = ChargerMinutesPublicites(LireConfiguration(cle), EcartEcrans); },
             [this, cle] { EcrireConfiguration(cle, TexteMinutesPublicites(Reglages.Minutes)); }});
    }
    return cles;
}

QString TConfigurationPublicites::CheminCourant() const
{
    return Reglages.Mode == kInterfaceDossier ? Reglages.RepertoireDestination : Reglages.FichierPlaylist;
}

void TConfigurationPublicites::ChargerConfigPublicites()
{
    ConfigPublicites.Mode = Reglages.Mode;
    ConfigPublicites.Chemin = CheminCourant();
    ConfigPublicites.NomGenerique = Reglages.NomGenerique.trimmed();
    ConfigPublicites.Maximum = Reglages.Maximum;
    ConfigPublicites.Ratio = Reglages.Ratio;
}

void TConfigurationPublicites::AppliquerInterfacePublicites(int ancienMode, const QString &ancienChemin,
                                                            QString ancienNom, int nouveauMode,
                                                            const QString &nouveauChemin, QString nouveauNom,
                                                            bool forcer)
{
    ancienNom = ancienNom.trimmed();
    nouveauNom = nouveauNom.trimmed();

    if ((Reglages.Actif || forcer) && horlogeActive()) {
        const bool modeChange = ancienMode != nouveauMode;
        const bool cheminChange = !MemeChemin(ancienChemin, nouveauChemin);
        // File names are case-sensitive here: another case is another file.
        const bool nomChange = ancienNom != nouveauNom;

        // The old files go before the new ones are made, because two different patterns can give
        // the same names: "spot" and "spot_?" both lead to spot_1.mp3, and deleting last would
        // erase the new file. All numbers up to kFichiersGeneriquesMax are covered, since the
        // maximum may have been higher when the files were made.
        if (ancienMode == kInterfaceDossier && (modeChange || cheminChange || nomChange) && Outils.NomGenerique) {
            for (const QString &fichier :
                 FichiersGeneriquesPublicites(ancienChemin, ancienNom, kFichiersGeneriquesMax, Outils))
                supprimer(fichier);
        } else if (ancienMode == kInterfacePlaylist && (modeChange || cheminChange) && !ancienChemin.trimmed().isEmpty()
                   && QFileInfo(ancienChemin).isFile()) {
            supprimer(ancienChemin);
        }

        if (nouveauMode == kInterfacePlaylist) {
            // The playlist is handed an empty list on every pass through here, even when neither
            // mode nor path has changed.
            if (!nouveauChemin.trimmed().isEmpty() && Outils.EcrirePlaylistPublicites)
                Outils.EcrirePlaylistPublicites(nouveauChemin, {});
        } else if (!nouveauChemin.trimmed().isEmpty() && Outils.NomGenerique) {
            // The existence test protects a spot already in place: the tool replaces what it
            // finds, so calling it unconditionally would silence a file that is ready to play.
            const auto creerSiAbsent = [this, &nouveauChemin](const QString &nom) {
                if (!QFileInfo::exists(cheminDans(nouveauChemin, nom)) && Outils.CreerFichierBlanc)
                    Outils.CreerFichierBlanc(nouveauChemin, nom);
            };
            creerSiAbsent(Outils.NomGenerique(nouveauNom, 0, true, false));
            // Goes past the maximum on purpose, to clear what a larger one left behind. With
            // Maximum 5, files 1 to 5 are created if absent and 6 to 20 are deleted.
            for (int i = 1; i <= kFichiersGeneriquesMax; ++i) {
                const QString nom = Outils.NomGenerique(nouveauNom, i, false, false);
                if (i <= Reglages.Maximum)
                    creerSiAbsent(nom);
                else
                    supprimer(cheminDans(nouveauChemin, nom));
            }
            creerSiAbsent(Outils.NomGenerique(nouveauNom, 99, false, true));
        }
    }

    // Recorded even when the disk was left alone, so a later ReappliquerInterfacePublicites can
    // create the files for this interface once the tool is on and the clock runs.
    ConfigPublicites.Mode = nouveauMode;
    ConfigPublicites.Chemin = nouveauChemin;
    ConfigPublicites.NomGenerique = nouveauNom;
}

void TConfigurationPublicites::ReappliquerInterfacePublicites(bool forcer)
{
    // A copy, because the paths are passed by reference and the call assigns to ConfigPublicites
    // while they are still in use.
    const TConfigGeneralePublicites c = ConfigPublicites;
    AppliquerInterfacePublicites(c.Mode, c.Chemin, c.NomGenerique, c.Mode, c.Chemin, c.NomGenerique, forcer);
}

} // namespace ondi
