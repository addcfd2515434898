/*
 * Brings titles into the database from two sources: a description file of 15 lines and a set of
 * dropped audio files. LireFichierTitre reads and deletes the description file,
 * AnalyserFichierTitre checks its text, and EnregistrerFichierTitre stores the result. For dropped
 * files, EnregistrerFichiersDeposes calls AnalyserFichierDepose on each one and stores them all in
 * one transaction. Both paths look a title up by its text and its artist's alias, then complete
 * the row found or insert a new one. Both report a database error in their return value and the
 * log instead of throwing.
 */
#include "history/title_file_import.h"

#include "foundation/database.h"
#include "foundation/text_routines.h"
#include "history/playlist_columns.h"
#include "media/audio_files.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tstring.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcFichierTitre, "ondi.history.titlefile")

namespace ondi {

namespace {

constexpr int kLignesFichierTitre = 15;
// No description file is anywhere near this; a larger one is not read.
constexpr qint64 kTailleMaxFichierTitre = 1 << 20;

// A number out of range is brought to the nearest bound, while a text that is not a number gives
// defaut. With the limits of Rondelle (1 to 99, default 1), "120" gives 99, "0" gives 1 and "abc"
// gives 1. A number too large for 64 bits does not convert, so it gives defaut and not maxi.
qint64 entierBorne(const QString &texte, qint64 defaut, qint64 mini, qint64 maxi)
{
    bool ok = false;
    const qint64 valeur = texte.trimmed().toLongLong(&ok);
    return ok ? std::clamp(valeur, mini, maxi) : defaut;
}

// The codes of the table are compared with the upper-cased text, so "cht" is accepted for "CHT".
// An unknown or empty code becomes defaut, which means the result is never empty as long as defaut
// is not.
QString code(const QString &texte, const QList<TGenre> &table, const QString &defaut)
{
    const QString majuscules = texte.trimmed().toUpper();
    for (const TGenre &g : table)
        if (g.Code == majuscules)
            return majuscules;
    return defaut;
}

// The artist of that alias, inserted when missing.
qint64 trouverOuCreerArtiste(const QString &alias)
{
    // MIN gives one row even when no artist matches, with NULL in it, hence the isNull test. When
    // several artists share the alias, the lowest id is taken each time.
    const QVariant id = ValeurUnique(
        QStringLiteral("SELECT MIN(`id`) FROM `diffusion_playlist_artistes` WHERE `artiste` = ?"), {alias});
    if (id.isValid() && !id.isNull())
        return id.toLongLong();
    Executer(QStringLiteral("INSERT INTO `diffusion_playlist_artistes` (`artiste`) VALUES (?)"), {alias});
    // Must come right after the INSERT: another insertion in between would change the id returned.
    return DernierIdInsere();
}

// The title of that text whose artist has that alias; 0 when none.
qint64 trouverTitre(const QString &titre, const QString &alias)
{
    const QVariant id = ValeurUnique(QStringLiteral("SELECT MIN(t.`id`) FROM `diffusion_playlist_titres` t "
                                                    "JOIN `diffusion_playlist_artistes` a ON a.`id` = t.`artiste_id` "
                                                    "WHERE t.`titre` = ? AND a.`artiste` = ?"),
                                     {titre, alias});
    return id.isValid() && !id.isNull() ? id.toLongLong() : 0;
}

// A frame's text, or nothing when it does not decode: TagLib keeps an
// invalid UTF-16 sequence as lone surrogate units, and broken bytes as
// replacement or control characters, none of which belongs in a name.
QString trame(const TagLib::ID3v2::Tag &tag, const char *identifiant)
{
    const auto &trames = tag.frameListMap();
    const auto trouve = trames.find(identifiant);
    if (trouve == trames.end() || trouve->second.isEmpty())
        return {};
    // TagLib's wide string keeps a UTF-16 frame's units as they are, one per
    // wchar_t, so a pair is joined here and a lone half shows.
    QString texte;
    // Only the first frame of that identifier is read.
    for (const wchar_t unite : trouve->second.front()->toString().toWString()) {
        // Beyond the last Unicode code point: the whole frame is given up.
        if (char32_t(unite) > 0x10FFFF)
            return {};
        // Happens only where wchar_t has 32 bits. The character takes two QChar in texte, a valid
        // pair that the check below steps over.
        if (char32_t(unite) > 0xFFFF)
            texte.append(QString::fromUcs4(reinterpret_cast<const char32_t *>(&unite), 1));
        else
            texte.append(QChar(char16_t(unite)));
    }
    // Runs on the finished text, since a high half can only be judged once the unit after it is
    // known. A proper pair is skipped as a whole; a half left alone fails the test further down.
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const QChar c = texte.at(i);
        if (c.isHighSurrogate() && i + 1 < texte.size() && texte.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        // One bad character drops the whole frame, not just that character. Tabs and line breaks
        // are control characters too, so a frame that holds one is ignored.
        if (c.isSurrogate() || c == QChar::ReplacementCharacter || c.category() == QChar::Other_Control) {
            qCWarning(lcFichierTitre).noquote() << "a tag frame" << identifiant << "does not decode; ignored";
            return {};
        }
    }
    return texte.trimmed();
}

// The ID3v2 tag's author and composer. A frame that runs past the end of
// the file is left out by TagLib itself; one that does not decode is
// ignored by trame.
void lireTags(const QString &chemin, TFichierDepose &d)
{
    const QByteArray nomFichier = QFile::encodeName(chemin);
    // The false tells TagLib not to read the audio properties: the duration comes from
    // InfosFichierAudio.
    TagLib::MPEG::File fichier(nomFichier.constData(), false);
    if (!fichier.isValid())
        return;
    const TagLib::ID3v2::Tag *tag = fichier.ID3v2Tag();
    if (!tag || tag->isEmpty())
        return;
    d.Auteur = trame(*tag, "TOPE");
    // TOLY serves only when TOPE is missing, empty or does not decode.
    if (d.Auteur.isEmpty())
        d.Auteur = trame(*tag, "TOLY");
    d.Compositeur = trame(*tag, "TCOM");
}

} // namespace

std::optional<TFichierTitre> AnalyserFichierTitre(const QByteArray &contenu)
{
    QByteArray octets = contenu;
    // The byte order mark is removed first, otherwise it would become the first character of the
    // title.
    if (octets.startsWith("\xEF\xBB\xBF"))
        octets.remove(0, 3);
    if (octets.isEmpty())
        return std::nullopt;
    // With a final line break, 15 lines split into 16 parts, the last one empty. It is removed
    // before the count is checked.
    QStringList lignes = QString::fromUtf8(octets).split(u'\n');
    // A final line break ends the last line; it does not start another.
    if (lignes.last().isEmpty())
        lignes.removeLast();
    // The fields are known by their line number alone, so a file with a line too many or too few
    // is refused whole instead of being read shifted.
    if (lignes.size() != kLignesFichierTitre)
        return std::nullopt;
    // This also removes the CR that a CR LF file leaves at the end of each line, before the
    // lengths and codes are checked.
    for (QString &ligne : lignes)
        ligne = ligne.trimmed();
    TFichierTitre f;
    f.Titre = lignes[0];
    f.Artiste = lignes[1];
    f.Duree = entierBorne(lignes[2], 0, 0, 86400);
    f.Nom = lignes[3];
    f.Prenom = lignes[4];
    f.Auteur = lignes[5];
    f.Compositeur = lignes[6];
    f.Marque = lignes[7];
    f.Genre = code(lignes[8], GenresDefaut(), QStringLiteral("CHT"));
    f.Support = code(lignes[9], SupportsDefaut(), QStringLiteral("F"));
    // Only the length is checked, here and for the bar code. A code of another length is dropped,
    // and an empty field leaves the stored value alone when the title already exists.
    f.Isrc = lignes[10].size() == 12 ? lignes[10] : QString();
    f.ReferenceCommerciale = lignes[11];
    f.CodeBarre = lignes[12].size() == 13 ? lignes[12] : QString();
    f.Rondelle = entierBorne(lignes[13], 1, 1, 99);
    f.Piste = entierBorne(lignes[14], 0, 0, 255);
    return f;
}

// A path that is a link, not a regular file or not named ".odk" is left untouched. Any other file
// is deleted whatever its content, so a file that does not parse is not met again and the caller
// has only this one chance to use it.
std::optional<TFichierTitre> LireFichierTitre(const QString &chemin)
{
    const QFileInfo info(chemin);
    if (info.isSymLink() || !info.isFile() || !info.fileName().endsWith(QLatin1String(".odk"), Qt::CaseInsensitive))
        return std::nullopt;
    QByteArray contenu;
    {
        // The block closes the file before it is removed; Windows does not delete a file that is
        // still open.
        QFile fichier(chemin);
        // A file that cannot be opened or is too large leaves contenu empty, which
        // AnalyserFichierTitre turns into nothing.
        if (fichier.open(QIODevice::ReadOnly) && fichier.size() <= kTailleMaxFichierTitre)
            contenu = fichier.read(kTailleMaxFichierTitre);
    }
    if (!QFile::remove(chemin))
        qCWarning(lcFichierTitre).noquote() << "the title file could not be deleted:" << chemin;
    return AnalyserFichierTitre(contenu);
}

// Returns the id of the title completed or created, or 0 when nothing was stored. The title, its
// artist and their names go in one transaction, so a title is not kept without the artist changes
// that belong to it.
qint64 EnregistrerFichierTitre(const TFichierTitre &f)
{
    try {
        Transaction transaction;
        qint64 id = trouverTitre(f.Titre, f.Artiste);
        if (id > 0) {
            // `transmis` goes back to 0 so that the changed title can be uploaded again. Genre and
            // support are always written, since AnalyserFichierTitre gives them a default code.
            QStringList affectations = {QStringLiteral("`transmis` = 0"), QStringLiteral("`genre` = ?"),
                                        QStringLiteral("`support` = ?")};
            QVariantList valeurs = {f.Genre, f.Support};
            // Adds the column and its value together, which keeps the "?" marks and valeurs in the
            // same order. The column name goes into the SQL text itself, so it must be a literal
            // from the calls below; the value is bound.
            const auto ajouter = [&](bool condition, const char *colonne, const QVariant &valeur) {
                if (!condition)
                    return;
                affectations << QStringLiteral("`%1` = ?").arg(QLatin1String(colonne));
                valeurs << valeur;
            };
            ajouter(f.Duree > 0, "duree", f.Duree);
            ajouter(!f.Auteur.isEmpty(), "auteur", f.Auteur);
            ajouter(!f.Compositeur.isEmpty(), "compositeur", f.Compositeur);
            ajouter(!f.Marque.isEmpty(), "marque", f.Marque);
            ajouter(!f.Isrc.isEmpty(), "isrc", f.Isrc);
            ajouter(!f.ReferenceCommerciale.isEmpty(), "reference_commerciale", f.ReferenceCommerciale);
            ajouter(!f.CodeBarre.isEmpty(), "code_barre", f.CodeBarre);
            // 1 is what a missing or unreadable disc number becomes, and 0 plays that part for the
            // track, so neither replaces a stored number.
            ajouter(f.Rondelle > 1, "rondelle", f.Rondelle);
            ajouter(f.Piste > 0, "piste", f.Piste);
            // Last, because the "?" of the WHERE comes after those of the SET. A file that gives
            // only a duration of 200 binds genre, support, 200 and id.
            valeurs << id;
            Executer(QStringLiteral("UPDATE `diffusion_playlist_titres` SET %1 WHERE `id` = ?")
                         .arg(affectations.join(QStringLiteral(", "))),
                     valeurs);
            // Only the names the file gives replace the artist's.
            const QVariant artiste = ValeurUnique(
                QStringLiteral("SELECT `artiste_id` FROM `diffusion_playlist_titres` WHERE `id` = ?"), {id});
            if (!f.Nom.isEmpty())
                Executer(QStringLiteral("UPDATE `diffusion_playlist_artistes` SET `nom` = ? WHERE `id` = ?"),
                         {f.Nom, artiste});
            if (!f.Prenom.isEmpty())
                Executer(QStringLiteral("UPDATE `diffusion_playlist_artistes` SET `prenom` = ? WHERE `id` = ?"),
                         {f.Prenom, artiste});
        } else {
            const qint64 artiste = trouverOuCreerArtiste(f.Artiste);
            Executer(QStringLiteral("UPDATE `diffusion_playlist_artistes` SET `nom` = ?, `prenom` = ? WHERE `id` = ?"),
                     {f.Nom, f.Prenom, artiste});
            Executer(
                QStringLiteral("INSERT INTO `diffusion_playlist_titres` (`titre`, `artiste_id`, `duree`, `auteur`, "
                               "`compositeur`, `marque`, `genre`, `support`, `isrc`, `reference_commerciale`, "
                               "`code_barre`, `rondelle`, `piste`) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {f.Titre, artiste, f.Duree, f.Auteur, f.Compositeur, f.Marque, f.Genre, f.Support, f.Isrc,
                 f.ReferenceCommerciale, f.CodeBarre, f.Rondelle, f.Piste});
            id = DernierIdInsere();
        }
        // The id counts only once the commit has succeeded.
        return transaction.valider() ? id : 0;
    } catch (const std::exception &e) {
        qCWarning(lcFichierTitre).noquote() << "the title file could not be stored:" << e.what();
        return 0;
    }
}

// The checks go from cheap to costly: the extension, then the name, then the decoding of the file.
// Title and artist come from the file name alone, and the tags add only the author and the
// composer.
std::optional<TFichierDepose> AnalyserFichierDepose(const QString &chemin)
{
    if (!ExtensionAudio(chemin))
        return std::nullopt;
    // Only the last extension is cut: "A - B.live.mp3" gives "A - B.live". A file named just
    // ".mp3" has no base name and is refused.
    const QString nom = QFileInfo(chemin).completeBaseName();
    if (nom.isEmpty())
        return std::nullopt;
    const TDecoupeTitre decoupe = DecouperArtisteTitre(nom);
    TFichierDepose d;
    d.Titre = decoupe.Titre;
    d.Artiste = decoupe.Artiste;
    // Only a file that decodes as audio is a title: an empty file or other
    // bytes under an audio name would become a title of no length.
    const QFileInfo info(chemin);
    if (!info.isFile())
        return std::nullopt;
    const TInfosFichierAudio audio = InfosFichierAudio(chemin);
    if (!audio.Valide || audio.DureeSecondes <= 0)
        return std::nullopt;
    // Rounded up to whole seconds, so 180.2 gives 181 and a sound of 0.3 second gives 1, never 0.
    d.Duree = qint64(std::ceil(audio.DureeSecondes));
    lireTags(chemin, d);
    return d;
}

// A refused file does not stop the others, but a database error cancels the whole drop. One new
// title, one known title and one text file give 1 in each of Crees, Completes and Refuses.
TBilanDepot EnregistrerFichiersDeposes(const QStringList &chemins)
{
    TBilanDepot bilan;
    try {
        Transaction transaction;
        for (const QString &chemin : chemins) {
            const auto d = AnalyserFichierDepose(chemin);
            if (!d) {
                ++bilan.Refuses;
                continue;
            }
            // The lookup sees the rows inserted earlier in this transaction: two files of the same
            // title and artist give one creation, then one completion.
            if (const qint64 id = trouverTitre(d->Titre, d->Artiste); id > 0) {
                if (d->Duree <= 0 && d->Auteur.isEmpty() && d->Compositeur.isEmpty())
                    continue;
                // Same rule as for the description file: only what the dropped file gives is
                // written, and the title can be uploaded again.
                QStringList affectations = {QStringLiteral("`transmis` = 0")};
                QVariantList valeurs;
                if (d->Duree > 0) {
                    affectations << QStringLiteral("`duree` = ?");
                    valeurs << d->Duree;
                }
                if (!d->Auteur.isEmpty()) {
                    affectations << QStringLiteral("`auteur` = ?");
                    valeurs << d->Auteur;
                }
                if (!d->Compositeur.isEmpty()) {
                    affectations << QStringLiteral("`compositeur` = ?");
                    valeurs << d->Compositeur;
                }
                valeurs << id;
                Executer(QStringLiteral("UPDATE `diffusion_playlist_titres` SET %1 WHERE `id` = ?")
                             .arg(affectations.join(QStringLiteral(", "))),
                         valeurs);
                ++bilan.Completes;
            } else {
                const qint64 artiste = trouverOuCreerArtiste(d->Artiste);
                Executer(QStringLiteral("INSERT INTO `diffusion_playlist_titres` (`titre`, `artiste_id`, `duree`, "
                                        "`auteur`, `compositeur`) VALUES (?, ?, ?, ?, ?)"),
                         {d->Titre, artiste, d->Duree, d->Auteur, d->Compositeur});
                ++bilan.Crees;
            }
        }
        // Thrown so that a failed commit takes the same way out as a failed statement; the counts
        // gathered so far are dropped with it.
        if (!transaction.valider())
            throw std::runtime_error("the commit failed");
    } catch (const std::exception &e) {
        qCWarning(lcFichierTitre).noquote() << "the dropped files could not be stored:" << e.what();
        // Nothing of the drop was kept: every file counts as refused.
        return TBilanDepot{0, 0, int(chemins.size())};
    }
    return bilan;
}

} // namespace ondi
