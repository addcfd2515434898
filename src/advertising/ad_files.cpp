/*
 * Produces the files a break hands to the playout software, either as generically named audio
 * files or as one playlist. NomGenerique turns a pattern into a file name that
 * CopierFichierAleatoire can fill with a spot drawn by FichierAleatoire, or CreerFichierBlanc with
 * silence. On the playlist side, EcrirePlaylistPublicites filters the paths, has
 * ConstruirePlaylist lay out the lines and writes them encoded. The functions share no mutable
 * state, and failures come back as false or an empty text.
 */
#include "advertising/ad_files.h"

#include "foundation/encodings.h"
#include "foundation/files.h"
#include "foundation/platform/resources.h"
#include "media/audio_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

// The QtInfoMsg threshold leaves debug messages off by default, so a failed extraction of the
// silent sound is logged only when the category is enabled, while playlist warnings show.
Q_LOGGING_CATEGORY(lcFichiersPublicites, "ondivelkaster.advertising.files", QtInfoMsg)

namespace ondi {

namespace {

// The order is part of the contract: IndexCaractereInterdit returns the position here plus one.
constexpr QStringView kCaracteresInterdits = u"?*:\"<>|\\/";

} // namespace

// --- Generic names ---------------------------------------------------------------

int IndexCaractereInterdit(QChar c)
{
    const qsizetype i = kCaracteresInterdits.indexOf(c);
    return i < 0 ? -1 : int(i) + 1;
}

QString NomGenerique(const QString &modele, int numero, bool intro, bool fin)
{
    QString source = modele.trimmed();
    if (source.isEmpty())
        source = QStringLiteral("pub_");

    // The one "?" kept is the first met before the first "." of the pattern.
    const qsizetype premierPoint = source.indexOf(u'.');
    QString nom;
    bool marqueGardee = false;
    // For "a*b?c?.wav" and number 4, the "*" and the second "?" are dropped, leaving "ab?c.wav"
    // and finally "ab4c.wav".
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i);
        if (IndexCaractereInterdit(c) < 0) {
            nom += c;
        } else if (c == u'?' && !marqueGardee && (premierPoint < 0 || i < premierPoint)) {
            nom += c;
            marqueGardee = true;
        }
    }

    if (!marqueGardee) {
        // The last "." marks the extension here, so "a.b.wav" becomes "a.b_?.wav". A "?" standing
        // only after the first "." was dropped above, so "spot.v?" becomes "spot_?.v".
        const qsizetype point = nom.lastIndexOf(u'.');
        const QString base = point < 0 ? nom : nom.left(point);
        const QString extension = point < 0 ? QString() : nom.mid(point);
        nom = base + (base.endsWith(u'_') ? QString() : QStringLiteral("_")) + u'?' + extension;
    }
    // If both flags are set, intro wins.
    const int valeur = intro ? kNumeroIntro : (fin ? kNumeroFin : numero);
    nom.replace(u'?', QString::number(valeur));
    if (!nom.contains(u'.'))
        nom += QStringLiteral(".mp3");
    return nom;
}

// --- Audio files of a folder -----------------------------------------------------------

QString FichierAleatoire(const QString &dossier, const QString &masque, const TAleatoire &aleatoire)
{
    // An empty path would make QDir look in the working folder.
    if (dossier.isEmpty())
        return {};
    const QDir d(dossier);
    if (!d.exists())
        return {};
    // No QDir::CaseSensitive: the masks match whatever the case, as the
    // spot folders filled on other systems expect.
    const QStringList filtres = masque.isEmpty() ? QStringList() : QStringList{masque};
    QStringList fichiers = d.entryList(filtres, QDir::Files | QDir::Readable, QDir::Name);
    if (masque.isEmpty())
        fichiers.removeIf([](const QString &nom) { return !ExtensionAudio(nom); });
    if (fichiers.isEmpty())
        return {};
    const int n = int(fichiers.size());
    // The generator receives the number of files and must answer from 0 to n - 1; an answer
    // outside that range yields an empty result instead of a bad index.
    const int choix = aleatoire ? aleatoire(n) : AleatoireSysteme()(n);
    if (choix < 0 || choix >= n)
        return {};
    return d.filePath(fichiers.at(choix));
}

bool CopierFichierAleatoire(const QString &source, const QString &destination, const QString &nom,
                            const TAleatoire &aleatoire)
{
    if (source.isEmpty() || destination.isEmpty() || !QFileInfo(source).isDir() || !QFileInfo(destination).isDir())
        return false;
    // The mask follows the target's extension: "spot1.mp3" gives "*.mp3". A name without a "."
    // gives "*", which admits any file.
    const qsizetype point = nom.lastIndexOf(u'.');
    const QString masque = u'*' + (point < 0 ? QString() : nom.mid(point));
    const QString fichier = FichierAleatoire(source, masque, aleatoire);
    if (fichier.isEmpty())
        return false;

    QFile lu(fichier);
    if (!lu.open(QIODevice::ReadOnly))
        return false;
    QSaveFile ecrit(QDir(destination).filePath(nom));
    // Without the fallback, opening fails when no temporary file can be made, rather than writing
    // straight over the target.
    ecrit.setDirectWriteFallback(false);
    if (!ecrit.open(QIODevice::WriteOnly))
        return false;
    // By blocks: a spot may be a long WAV.
    QByteArray bloc;
    while (!(bloc = lu.read(1 << 16)).isEmpty()) {
        if (ecrit.write(bloc) != bloc.size()) {
            // After this, commit returns false and the old target stays.
            ecrit.cancelWriting();
            break;
        }
    }
    // An empty block means either the end of the file or a read error, so the error has to be
    // checked before a truncated copy could be committed.
    if (lu.error() != QFileDevice::NoError) {
        ecrit.cancelWriting();
        return false;
    }
    return ecrit.commit();
}

bool CreerFichierBlanc(const QString &dossier, const QString &nom)
{
    if (dossier.isEmpty() || nom.isEmpty())
        return false;
    const QString chemin = QDir(dossier).filePath(nom);
    SupprimerFichier(chemin);
    try {
        ExtraireRessource(QStringLiteral("BLANC"), QStringLiteral("RCDATA"), chemin);
        return true;
    } catch (const ErreurRessource &e) {
        qCDebug(lcFichiersPublicites) << e.what();
        return false;
    }
}

// --- Playlists ------------------------------------------------------------------------

bool AjouterFichierPlaylist(QStringList &entrees, const QString &fichier)
{
    if (fichier.isEmpty() || !QFileInfo::exists(fichier))
        return false;
    entrees.append(fichier);
    return true;
}

QStringList ConstruirePlaylist(bool m3u, const QStringList &fichiers)
{
    if (m3u)
        return fichiers;
    QStringList lignes{QStringLiteral("[Playlist]")};
    // The path goes in with the last arg call, so a "%1" inside a file name is not taken for a
    // placeholder. Two files give File0, File1 and NumberOfEntries=2.
    for (qsizetype i = 0; i < fichiers.size(); ++i)
        lignes.append(QStringLiteral("File%1=%2").arg(i).arg(fichiers.at(i)));
    lignes.append(QStringLiteral("NumberOfEntries=%1").arg(fichiers.size()));
    lignes.append(QStringLiteral("NextIndex=0"));
    return lignes;
}

bool RepresentableEnAnsi(const QString &texte)
{
    // A character without a byte in the code page comes back as "?".
    return DepuisAnsi(VersAnsi(texte)) == texte;
}

bool EcrirePlaylistPublicites(const QString &chemin, const QStringList &fichiers, QStringList *ignores)
{
    QStringList retenus;
    // Filtering comes before the numbering, so a path left out makes no gap in the File entries.
    // It also precedes the check of chemin, so ignores may be filled even when the result is
    // false.
    for (const QString &fichier : fichiers) {
        if (RepresentableEnAnsi(fichier)) {
            retenus.append(fichier);
            continue;
        }
        qCWarning(lcFichiersPublicites).noquote()
            << "left out of the ad playlist (not representable in Windows-1252):" << fichier;
        if (ignores)
            ignores->append(fichier);
    }
    if (!CheminFichierValide(chemin) || !QFileInfo(QFileInfo(chemin).absolutePath()).isDir())
        return false;
    // Only the exact suffix selects M3U; "m3u8", for one, gets the PLS form.
    const bool m3u = QFileInfo(chemin).suffix().compare(QLatin1String("m3u"), Qt::CaseInsensitive) == 0;
    const QString texte = ConstruirePlaylist(m3u, retenus).join(QStringLiteral("\r\n")).trimmed();
    if (!EcrireFichierEntier(chemin, VersAnsi(texte))) {
        qCWarning(lcFichiersPublicites).noquote() << "cannot write the ad playlist" << chemin;
        return false;
    }
    return true;
}

} // namespace ondi
