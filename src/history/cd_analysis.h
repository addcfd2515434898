// The declaration data of a set of recordings, read from an audio CD (or a
// BIN/CUE image) or from a folder of audio files, and its copy into the
// titles database: "Copier" onto the playlist's current title, "Tout
// ajouter" for every row.
#pragma once

#include "foundation/workers.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace ondi {

// One row of the analysis.
struct TLigneISRC
{
    int Piste = 0; // the CD track, 0 for a file
    QString Artiste;
    QString Titre;
    int Duree = 0;     // seconds, rounded up
    QString ISRC;      // a CD track's ISRC (empty: not found)
    QString Fichier;   // a file's path
    QString Reference; // the disc's catalogue number (UPC/EAN)
    QString Auteur;
    QString Compositeur;
};

// A folder's file as a row: artist and title from the name without its
// extension and overlap mark, the decoded length rounded up, the composer
// (TCOM) and the author (TOPE, else TOLY) of an ID3v2 tag at the file's
// start. Nothing for a file that is not audio (".wma" only with avecWMA),
// missing or empty, or that gives neither a title nor an artist.
std::optional<TLigneISRC> AnalyserFichierISRC(const QString &chemin, bool avecWMA);

// The analysis, off the main thread. The target is a disc (a drive's device
// path or a ".cue" image) or a folder (not searched recursively). Every
// callback runs on the main thread, in a synchronous call; Fin always runs
// last, also after a stop request.
class TThreadAnalyzeCD final : public TThreadTravail
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TThreadAnalyzeCD)

public:
    struct TRappels
    {
        std::function<void(const TLigneISRC &)> AjouterLigne;
        // A disc's row completed (CD-TEXT, then its ISRC), by its index.
        std::function<void(int, const TLigneISRC &)> ModifierLigne;
        std::function<void(int position, int maximum)> Progression;
        std::function<void()> Fin;
    };
    TThreadAnalyzeCD(const QString &cible, bool avecWMA, TRappels rappels);

protected:
    void Executer() override;

private:
    void AnalyserDisque();
    void AnalyserDossier();
    void Appeler(const std::function<void()> &appel);

    QString m_cible;
    bool m_avecWMA;
    TRappels m_rappels;
};

// --- Into the titles database (main thread; each throws ErreurBase) --------------------

// The playlist's current title as "Copier" reads and rewrites it.
struct TTitreCourantISRC
{
    qint64 TitreId = 0;
    qint64 ArtisteId = 0;
    QString Artiste;
    QString Titre;
    int Duree = 0;
    int Piste = 0;
    QString ISRC;
    QString Reference;
    QString Auteur;
    QString Compositeur;
};

struct TResultatCopieISRC
{
    // Another title already has this artist and title: nothing changed, and
    // PressePapiers ("artiste - titre") goes to the clipboard.
    bool Existe = false;
    QString PressePapiers;
    bool ArtisteChange = false; // the playlist is then reloaded
    // What the current title holds now; with Existe, the values that would
    // have been written (their title and artist are those that exist).
    TTitreCourantISRC Valeurs;
};

// "Copier": the row's values, each empty one (0 for numbers) taken from the
// current title, written onto it in one transaction.
TResultatCopieISRC CopierLigneISRC(const TLigneISRC &ligne, const TTitreCourantISRC &courant);

// "Tout ajouter": each row with a title updates the title of that text and
// artist ("*" for none) with the values it has, or inserts it. The number of
// titles updated or inserted.
int AjouterLignesISRC(const QList<TLigneISRC> &lignes);

} // namespace ondi
