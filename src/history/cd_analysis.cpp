/*
 * Turns an audio CD or a folder of audio files into rows of title details, then stores such rows
 * in the titles database. The worker chooses the disc or the folder path from its target, hands
 * the rows out through optional callbacks as it finds them, and stops early once Termine() is
 * true. The second half works on rows passed back in: one function merges a single row into an
 * existing title, the other adds or updates a whole list. Both write inside one transaction and
 * return only after it has been committed.
 */
#include "history/cd_analysis.h"

#include "foundation/database.h"
#include "foundation/overlap_suffix.h"
#include "foundation/text_routines.h"
#include "media/audio_files.h"
#include "media/cd_info.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <cmath>

namespace ondi {

namespace {

// Table names cannot be bound as SQL parameters, so the queries below insert these with arg() and
// bind the values separately.
const QString kTitres = QStringLiteral("diffusion_playlist_titres");
const QString kArtistes = QStringLiteral("diffusion_playlist_artistes");

// Returns the first frame with this identifier, read as UTF-8 and trimmed; further frames of the
// same kind are ignored, and a missing one gives an empty string.
QString Cadre(const TagLib::ID3v2::Tag &tag, const char *nom)
{
    const TagLib::ID3v2::FrameList cadres = tag.frameListMap()[nom];
    if (cadres.isEmpty())
        return {};
    return QString::fromStdString(cadres.front()->toString().to8Bit(true)).trimmed();
}

} // namespace

// Gives no row for a wrong extension, something that is not a regular file, an empty file, or a
// name yielding neither artist nor title. Artist and title come from the file name alone; the tag
// only supplies the composer and author.
std::optional<TLigneISRC> AnalyserFichierISRC(const QString &chemin, bool avecWMA)
{
    const QFileInfo info(chemin);
    if (!ExtensionAudio(chemin, avecWMA) || !info.isFile() || info.size() == 0)
        return std::nullopt;
    TLigneISRC ligne;
    ligne.Fichier = chemin;
    const TDecoupeTitre decoupe = DecouperArtisteTitre(SuffixeOverlap(info.completeBaseName(), {}, kOverlapNom));
    ligne.Artiste = decoupe.Artiste;
    ligne.Titre = decoupe.Titre;
    if (ligne.Titre.isEmpty() && ligne.Artiste.isEmpty())
        return std::nullopt;
    // Rounded up to whole seconds: 181.2 becomes 182.
    ligne.Duree = int(std::ceil(DureeFichierAudio(chemin)));
    // Only a tag at the very start counts, whatever the file's format.
    const QByteArray nom = QFile::encodeName(chemin);
    // The false argument skips reading the audio properties, since the duration is already known.
    TagLib::MPEG::File fichier(nom.constData(), false);
    if (fichier.isValid() && fichier.hasID3v2Tag()) {
        const TagLib::ID3v2::Tag &tag = *fichier.ID3v2Tag();
        ligne.Compositeur = Cadre(tag, "TCOM");
        ligne.Auteur = Cadre(tag, "TOPE");
        // TOLY is only a fallback; a non-empty TOPE wins.
        if (ligne.Auteur.isEmpty())
            ligne.Auteur = Cadre(tag, "TOLY");
    }
    return ligne;
}

// --- The worker -------------------------------------------------------------------------

TThreadAnalyzeCD::TThreadAnalyzeCD(const QString &cible, bool avecWMA, TRappels rappels)
    : m_cible(cible)
    , m_avecWMA(avecWMA)
    , m_rappels(std::move(rappels))
{
}

// The callers' lambdas capture locals by reference, so each call has to be finished before this
// returns.
void TThreadAnalyzeCD::Appeler(const std::function<void()> &appel)
{
    Synchroniser(appel);
}

void TThreadAnalyzeCD::Executer()
{
    if (EstSourceCD(m_cible)) {
        // Whatever ends the disc's work early, the window is still told.
        try {
            AnalyserDisque();
        } catch (...) {
        }
    } else {
        AnalyserDossier();
    }
    if (m_rappels.Fin)
        Appeler(m_rappels.Fin);
}

void TThreadAnalyzeCD::AnalyserDisque()
{
    TCDInfos cd;
    if (!cd.Ouvrir(m_cible))
        return;
    TCDTrackList &pistes = cd.Pistes();
    // Position 1 is the opened disc, 2 its text, and each track adds one. With 12 tracks the
    // maximum is 14, which the last track reaches as 3 + 11.
    const int maximum = int(pistes.size()) + 2;
    std::vector<TLigneISRC> lignes;
    // Every track is announced before any slow reading, in disc order, so that the index later
    // given to ModifierLigne matches the order in which the rows were added.
    for (const TCDTrackItem &p : pistes) {
        TLigneISRC ligne;
        ligne.Piste = p.Numero;
        ligne.Duree = p.Longueur;
        lignes.push_back(ligne);
        if (m_rappels.AjouterLigne)
            Appeler([&] { m_rappels.AjouterLigne(ligne); });
    }
    auto progression = [&](int position) {
        if (m_rappels.Progression)
            Appeler([&] { m_rappels.Progression(position, maximum); });
    };
    auto modifier = [&](size_t i) {
        if (m_rappels.ModifierLigne)
            Appeler([&] { m_rappels.ModifierLigne(int(i), lignes[i]); });
    };
    progression(1);
    // Without disc text the rows keep just their number and duration, and progress goes from 1
    // straight to 3.
    if (!Termine() && cd.LireTexte()) {
        progression(2);
        for (size_t i = 0; i < pistes.size(); ++i) {
            lignes[i].Artiste = pistes[i].Interprete.trimmed();
            lignes[i].Titre = pistes[i].Titre.trimmed();
            // The UPC belongs to the whole disc, so each track receives the same reference.
            lignes[i].Reference = cd.UPC().trimmed();
            lignes[i].Auteur = pistes[i].Parolier.trimmed();
            lignes[i].Compositeur = pistes[i].Compositeur.trimmed();
            modifier(i);
        }
    }
    // The stop request is tested before each track; rows already completed stay as they were sent.
    for (size_t i = 0; i < pistes.size() && !Termine(); ++i) {
        lignes[i].ISRC = pistes[i].LireISRC();
        modifier(i);
        progression(3 + int(i));
    }
}

void TThreadAnalyzeCD::AnalyserDossier()
{
    // Sorted by name, hidden and system files included, subfolders not entered.
    const QStringList noms = QDir(m_cible).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &nom : noms) {
        if (Termine())
            return;
        const std::optional<TLigneISRC> ligne = AnalyserFichierISRC(QDir(m_cible).filePath(nom), m_avecWMA);
        if (ligne && m_rappels.AjouterLigne)
            Appeler([&] { m_rappels.AjouterLigne(*ligne); });
    }
}

// --- Into the titles database -------------------------------------------------------------

namespace {

// Returns 0 when no title has this exact pair, which callers treat as absent.
qint64 TitreNomme(const QString &titre, const QString &artiste)
{
    return ValeurUnique(QStringLiteral("SELECT t.`id` FROM `%1` t JOIN `%2` a ON a.`id` = t.`artiste_id` "
                                       "WHERE t.`titre` = ? AND a.`artiste` = ? LIMIT 1")
                            .arg(kTitres, kArtistes),
                        {titre, artiste})
        .toLongLong();
}

// Finds the artist's id or inserts the artist, so it must run inside the caller's transaction.
qint64 ArtisteCree(const QString &artiste)
{
    const qint64 id = ValeurUnique(QStringLiteral("SELECT `id` FROM `%1` WHERE `artiste` = ? LIMIT 1").arg(kArtistes),
                                   {artiste})
                          .toLongLong();
    if (id != 0)
        return id;
    Executer(QStringLiteral("INSERT INTO `%1` (`artiste`) VALUES (?)").arg(kArtistes), {artiste});
    return DernierIdInsere();
}

// Turns a failed commit into an exception, so no caller reports success for unsaved changes.
void Valider(Transaction &transaction)
{
    if (!transaction.valider())
        throw ErreurBase(QStringLiteral("the analysed titles could not be stored"));
}

} // namespace

// Merges the row over the current title: an empty text or a zero number in the row keeps the
// current value.
TResultatCopieISRC CopierLigneISRC(const TLigneISRC &ligne, const TTitreCourantISRC &courant)
{
    auto texte = [](const QString &valeur, const QString &sinon) { return valeur.isEmpty() ? sinon : valeur; };
    TResultatCopieISRC r;
    TTitreCourantISRC &v = r.Valeurs;
    // The copy also carries TitreId and ArtisteId, which the row lacks and the UPDATE needs.
    v = courant;
    v.Piste = ligne.Piste != 0 ? ligne.Piste : courant.Piste;
    v.Artiste = texte(ligne.Artiste.trimmed(), courant.Artiste);
    v.Titre = texte(ligne.Titre.trimmed(), courant.Titre);
    v.Duree = ligne.Duree > 0 ? ligne.Duree : courant.Duree;
    // Only a disc track, with a nonzero Piste, can replace the ISRC.
    v.ISRC = texte(ligne.Piste != 0 ? ligne.ISRC : QString(), courant.ISRC);
    v.Reference = texte(ligne.Reference, courant.Reference);
    v.Auteur = texte(ligne.Auteur, courant.Auteur);
    v.Compositeur = texte(ligne.Compositeur, courant.Compositeur);

    Transaction transaction;
    // Renaming onto a pair that already exists would create a duplicate, so nothing is updated and
    // "artist - title" is returned instead. The search is skipped when the pair is unchanged, as
    // it would find the title itself.
    if ((v.Titre != courant.Titre || v.Artiste != courant.Artiste) && TitreNomme(v.Titre, v.Artiste) != 0) {
        Valider(transaction);
        r.Existe = true;
        r.PressePapiers = v.Artiste + QStringLiteral(" - ") + v.Titre;
        return r;
    }
    r.ArtisteChange = v.Artiste != courant.Artiste;
    if (r.ArtisteChange)
        v.ArtisteId = ArtisteCree(v.Artiste);
    Executer(QStringLiteral("UPDATE `%1` SET `transmis` = 0, `duree` = ?, `piste` = ?, `auteur` = ?, "
                            "`reference_commerciale` = ?, `titre` = ?, `compositeur` = ?, `isrc` = ?, "
                            "`artiste_id` = ? WHERE `id` = ?")
                 .arg(kTitres),
             {v.Duree, v.Piste, v.Auteur, v.Reference, v.Titre, v.Compositeur, v.ISRC, v.ArtisteId, v.TitreId});
    // Has to follow the UPDATE: earlier, the old artist would still be referenced and a newly
    // created one would not be, so the wrong one would go.
    if (r.ArtisteChange)
        Executer(QStringLiteral("DELETE FROM `%1` WHERE `id` NOT IN (SELECT `artiste_id` FROM `%2`)")
                     .arg(kArtistes, kTitres));
    Valider(transaction);
    return r;
}

// Returns the number of rows inserted or updated; rows without a title are skipped and not
// counted.
int AjouterLignesISRC(const QList<TLigneISRC> &lignes)
{
    int changes = 0;
    Transaction transaction;
    for (const TLigneISRC &ligne : lignes) {
        if (ligne.Titre.isEmpty())
            continue;
        // A title without an artist is filed under "*", for the search as well as the insertion.
        const QString artiste = ligne.Artiste.isEmpty() ? QStringLiteral("*") : ligne.Artiste;
        if (const qint64 id = TitreNomme(ligne.Titre, artiste)) {
            // Starting with this field keeps the SET list valid even when the row brings nothing
            // else.
            QStringList champs{QStringLiteral("`transmis` = 0")};
            QVariantList valeurs;
            // Keeps column and value in step. A row with track 3, no duration and only an ISRC
            // gives "`transmis` = 0, `piste` = ?, `isrc` = ?" with two values, and known details
            // are not overwritten by blanks.
            auto ajouter = [&](const char *colonne, const QVariant &valeur) {
                champs << QStringLiteral("`%1` = ?").arg(QLatin1String(colonne));
                valeurs << valeur;
            };
            if (ligne.Piste != 0)
                ajouter("piste", ligne.Piste);
            if (ligne.Duree > 0)
                ajouter("duree", ligne.Duree);
            for (const auto &[colonne, valeur] :
                 {std::pair{"isrc", ligne.ISRC}, std::pair{"reference_commerciale", ligne.Reference},
                  std::pair{"auteur", ligne.Auteur}, std::pair{"compositeur", ligne.Compositeur}})
                if (!valeur.isEmpty())
                    ajouter(colonne, valeur);
            // Added last because its placeholder, in the WHERE clause, comes after those of the
            // SET list.
            valeurs << id;
            Executer(
                QStringLiteral("UPDATE `%1` SET %2 WHERE `id` = ?").arg(kTitres, champs.join(QStringLiteral(", "))),
                valeurs);
        } else {
            const qint64 artisteId = ArtisteCree(artiste);
            Executer(QStringLiteral("INSERT INTO `%1` (`titre`, `artiste_id`, `piste`, `duree`, `isrc`, "
                                    "`reference_commerciale`, `auteur`, `compositeur`) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                         .arg(kTitres),
                     {ligne.Titre, artisteId, ligne.Piste, ligne.Duree, ligne.ISRC, ligne.Reference, ligne.Auteur,
                      ligne.Compositeur});
        }
        ++changes;
    }
    Valider(transaction);
    return changes;
}

} // namespace ondi
