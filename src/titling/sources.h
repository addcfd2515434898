// Where the title on air comes from, and how it is read.
//
// A title source (TTitreSource, titling/titling_lists.h) is a local text file
// written by the playout program, a remote text file, or the status page of a
// Shoutcast, Icecast or Steamcast server. Every cycle of the titling clock
// picks the source in force (the running broadcast's own, else the default
// one), starts one reading worker per due slot, and takes the title the
// workers left in SourcesALire.
//
// Threads: the workers only read the file or make the HTTP request. Decoding,
// extraction and the write into SourcesALire happen in the worker's
// synchronous call on the main thread, so the cycle never sees half a slot.
//
// Clock: every moment here (DerniereLecture, DebutTitre, the "now" given to
// the cycle) is whole seconds of the titling clock, local Unix time
// (MaintenantUnixLocale(), foundation/dates.h), the clock the broadcasts'
// schedule runs on. A read is due when "now - DerniereLecture >= Delai", or
// when that difference is negative: the local clock steps back an hour in
// autumn, and a slot must not go unread for that hour.
#pragma once

#include "titling/titling_lists.h"
#include "foundation/text_routines.h"
#include "foundation/workers.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace ondi {

// --- Source types (the item index of the type combo) ------------------------

enum TTypeSource : int {
    kSourceFichierLocal = 0,
    kSourceFichierDistant = 1,
    kSourceShoutcast = 2,
    kSourceIcecast = 3,
    kSourceSteamcast = 4,
};

inline constexpr auto kTagParDefaut = "Current Song:";
inline constexpr auto kMontageParDefaut = "/";
inline constexpr int kDelaiLectureSourceMs = 5000;    // a cycle's read
inline constexpr int kDelaiTestOffsetMs = 10000;      // the Icecast offset test
inline constexpr qint64 kTaillePageMaximale = 131072; // more received: the read fails
inline constexpr qint64 kLongueurPlage = 30720;       // bytes asked past the offset
inline constexpr int kRedirectionsSource = 2;
// The most read of a title file: the title is its first line, and a runaway
// writer's huge file must never be loaded whole, once a second.
inline constexpr qint64 kTailleFichierMaximale = 64 * 1024;

// --- Reading state -----------------------------------------------------------

// The reading state of one slot.
struct TSource
{
    QString Titre;              // the last title extracted
    qint64 DerniereLecture = 0; // start of the last read (local Unix time); -1 forces a read
    int Delai = 0;              // seconds between two reads
    int TypeSource = kSourceFichierLocal;
    QString Lien;
    QString Montage;
    qint64 Offset = 0;
    QString Tag;
};

// Slot 0: the source in force (the running broadcast's own source, or a copy
// of slot 1 taken at every cycle). Slot 1: the default source.
struct TSourcesALire
{
    std::array<TSource, 2> Sources;
    QString TitreBrut;     // the raw title last taken by the cycle
    qint64 DebutTitre = 0; // when TitreBrut last changed (local Unix time)
};

// --- Text routines -------------------------------------------------------------

// Removes the characters of code 32 and below at both ends (the title files'
// notion of blank, which is not QString::trimmed()'s).
QString RognerTexte(const QString &texte);

// The text before the first character of code 0 to 30.
QString CouperAuControle(const QString &texte);

// Bytes of a title file or page: EF BB: UTF-8 without its byte-order mark;
// FF FE: UTF-16 little-endian, FE FF: UTF-16 big-endian (an odd last byte
// counts as a unit); otherwise UTF-8 when well formed, else Windows-1252.
QString DecoderTexteSource(const QByteArray &octets);

// Drops every "<...>" whose ">" comes before any further "<" (a lone "<"
// stays), then makes every run of blanks one blank.
QString SupprimerBalisesHTML(const QString &texte);

// Fills liste (cleared first) with the trimmed, non-empty texts between the
// tags of page, in order.
void TextesEntreBalises(const QString &page, QStringList &liste);
QStringList TextesEntreBalises(const QString &page);

// The raw title as every source gives it: at most kLongueurTitreMaximale
// UTF-16 units (one fewer rather than half a surrogate pair), trimmed again
// after the cut.
QString LimiterTitre(const QString &titre);

// --- Local file ----------------------------------------------------------------

// The bytes a title file is read from. Only a regular file is read (checked
// before the open and again on the descriptor, opened non-blocking): a named
// pipe, a device or a directory would block the read or never end it.
struct TDebutFichier
{
    QByteArray octets;    // at most kTailleFichierMaximale
    bool tronque = false; // the file holds more
};
// Empty when the path is empty or names nothing; nullopt when it names
// something that is not a regular file or cannot be opened or read.
std::optional<TDebutFichier> LireDebutFichier(const QString &chemin);

// The title line of a local file, from LireDebutFichier(): empty when the path
// is empty, the file does not exist or cannot be read. A file whose second byte is 0 is taken as
// UTF-16 little-endian without a byte-order mark.
QString LirePremiereLigneFichier(const QString &chemin);
// The same, but nullopt when the file exists and cannot be opened or read
// (the worker then leaves the slot's title as it was).
std::optional<QString> LirePremiereLigneFichierSiLisible(const QString &chemin);

// --- Requests and extraction (pure) ----------------------------------------------

// The address fetched: the trimmed link; for Icecast "status.xsl" and for
// Steamcast "status.xml" appended (after a "/" unless the link ends with one)
// when the link does not already hold it (case ignored).
QString AdresseLecture(int typeSource, const QString &lien);

// The Range header value for an offset: "bytes=<offset>-<offset+30720>" when
// the offset is above 1, else empty (no header).
QByteArray PlageLecture(qint64 offset);

// The title of each type. page is the reply body as received.
QString ExtraireTitreFichierLocal(const QString &ligne);
QString ExtraireTitreFichierDistant(const QByteArray &page);
QString ExtraireTitreShoutcast(const QByteArray &page, const QString &tag);
QString ExtraireTitreIcecast(const QByteArray &page, const QString &montage, const QString &tag);
QString ExtraireTitreSteamcast(const QByteArray &page, const QString &montage);
// Types 1 to 4 (a local file's title comes from ExtraireTitreFichierLocal).
QString ExtraireTitrePage(int typeSource, const QByteArray &page, const QString &montage, const QString &tag);

// The Icecast offset test's proposal for a page and a mount: the mount found
// (case ignored) at the 1-based byte position p gives
// max((p div 100) * 100 - 10240, 2); not found gives "1".
QString OffsetPropose(const QByteArray &page, const QString &montage);

// --- The reading worker ------------------------------------------------------------

class TThreadServeurLecture final : public TThreadTravail
{
public:
    // Runs in the worker's synchronous call on the main thread, once the
    // file or page is in.
    using TFin = std::function<void(TThreadServeurLecture &)>;

    // test: the Icecast offset test (offset is then minus the tested
    // source's id, and no Range is sent whatever its value).
    TThreadServeurLecture(bool defaut, const QString &lien, const QString &montage, qint64 offset, int typeSource,
                          int delaiMs, const QString &tag, qint64 debut, TFin fin, bool test = false);

    const bool Defaut; // reads slot 1 (else slot 0)
    const QString Lien;
    const QString Montage;
    const qint64 Offset;
    const int TypeSource;
    const int DelaiMs;
    const QString Tag;
    const qint64 Debut;
    const bool Test;

    // Filled by the worker before its synchronous call (a cycle's read gives
    // them up once its title is taken).
    QByteArray Page; // types 1 to 4: the body, empty on any failure
    QString Ligne;   // type 0: the line read

protected:
    void Executer() override;

private:
    TFin m_fin;
};

// --- The core ------------------------------------------------------------------------

// Owns the reading state and the reading workers; lives on the main thread.
class TLectureSources final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TLectureSources)

public:
    explicit TLectureSources(QObject *parent = nullptr);
    ~TLectureSources() override;

    TSourcesALire SourcesALire;
    TSourcesALire SourcesALirePrecedentes;
    std::array<EmplacementThread<TThreadServeurLecture>, 2> ThreadsLectureSource;
    EmplacementThread<TThreadServeurLecture> ThreadTestSource;

    // Starts the read of slot 1 (defaut) or slot 0; DerniereLecture becomes
    // maintenant (or the clock's now). False when the worker could not be
    // started (the slot's title is then emptied).
    bool LancerLectureSource(bool defaut);
    bool LancerLectureSource(bool defaut, qint64 maintenant);

    // The first step of every titling cycle: fills both slots from the
    // sources and the running broadcast's own source id (-1: none, or no
    // running broadcast), starts the due reads, and returns the title for
    // the rest of the cycle.
    QString ChoisirSources(const QList<TTitreSource> &sources, qint64 idSourceEmission, qint64 maintenant);
    // After ChoisirSources: true when the broadcast's own source (not the
    // default one) is in force.
    bool SourceEmissionEnVigueur() const { return m_sourceEmissionEnVigueur; }

    // The Icecast offset test for the source page. False (nothing started)
    // while a test runs or when the worker cannot start. fin gets the tested
    // id and the proposed offset as text, in the worker's synchronous call:
    // it must not start another test from there.
    bool LancerTestOffset(const QString &lien, const QString &montage, const QString &tag, qint64 idSource,
                          std::function<void(qint64 idSource, const QString &offset)> fin);
    bool TestOffsetEnCours() const;

    // Stops every worker (shutdown); waits for each, within the bound of
    // ArreterThread().
    void ArreterTout();

    // The titling clock's now.
    static qint64 Maintenant();
    // Whether a slot is due for a read at maintenant.
    static bool LectureDue(const TSource &slot, qint64 maintenant);

signals:
    // The local file just read, when it differs from the one last given
    // (main thread, in the reading worker's synchronous call): the window's
    // file watcher follows it.
    void SurveillerFichier(const QString &chemin);

private:
    void Livrer(TThreadServeurLecture &travail);

    bool m_sourceEmissionEnVigueur = false;
    QString m_cheminSurveille;
    bool m_surveillanceFaite = false;
};

} // namespace ondi
