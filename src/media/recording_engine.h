// One recording: the capture of a PulseAudio source fed to the `lame`
// encoder process on its standard input, at a constant bit rate, into an
// MP3 file; and the ID3v1 tag of a finished recording.
#pragma once

#include "foundation/workers.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace ondi {

struct TParametresEnregistrement
{
    QString Fichier;             // output path
    int Bitrate = 128;           // kbit/s: 80, 96, 112, 128, 160, 192, 224, 256, 320
    int Echantillonnage = 44100; // Hz: 22050, 24000, 32000, 44100, 48000
    int Canaux = 2;              // 1 or 2
    QString Source;              // the PulseAudio source name (empty: the default source)
    QString Entree;              // the port (system or shown name) to switch the source to
                                 // (empty: leave it); one that cannot be chosen: no recording
    bool Silencieux = true;      // true: a scheduled recording; false: the sound-card test
    QString Encodeur;            // absolute path of the encoder; empty: CheminEncodeur()
};

// The encoder's argument vector (no shell): "-r", "-s", <rate in kHz>,
// ["-m", "m"], "--cbr", "-b", <bit rate>, "-", <file>; the rate written
// with the shortest decimal text and a "." (44100 gives "44.1").
QStringList ArgumentsEncodeur(const TParametresEnregistrement &p);
// The absolute path of the encoder (`lame` on the PATH); empty when missing.
QString CheminEncodeur();

class TThreadEnregistrement final : public TThreadTravail
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TThreadEnregistrement)

public:
    explicit TThreadEnregistrement(const TParametresEnregistrement &parametres);
    ~TThreadEnregistrement() override; // stops the capture when still running

    const TParametresEnregistrement &Parametres() const { return m_parametres; }

    // Set by the scheduler before the start (a scheduled recording).
    QString NomEmission;
    bool Podcast = false;
    QString RepertoireFTP;
    QString NomFTP;       // expanded
    int DelaiPodcast = 0; // hours
    qint64 Debut = 0;     // local Unix seconds

    // The test's first step, run on the main thread through a synchronous
    // call when the recording is not silent.
    std::function<void()> DebuterTestCarteSon;

    // Main thread: stops the capture, closes the encoder's input and waits
    // (bounded) for the encoder to end, so the file is complete. Nothing
    // when nothing runs. Never leaves an encoder process behind.
    void ArreterCapture();
    // True from the start of the capture and the encoder until the stop or
    // the encoder's end.
    bool EnCours() const;
    // The bytes of samples handed to the encoder so far: how much has been
    // recorded, whatever the wall clock says.
    qint64 OctetsEnregistres() const;

protected:
    void Executer() override;

private:
    TParametresEnregistrement m_parametres;
    struct Etat;
    std::unique_ptr<Etat> m_etat;
};

// The ID3v1 fields to write: kind 0 artist, 1 year, 2 title, 3 comment.
struct TIDMP3
{
    int Type = 0;
    QString Valeur;
};
using TListIDMP3 = QList<TIDMP3>;

// Reads the file's ID3v1 tag, sets each field (Windows-1252; artist, title
// and comment cut to 30 characters, the year to 4), the genre to none, and
// writes it back. False on any failure.
bool EcrireTagID3v1(const QString &chemin, const TListIDMP3 &tags);

} // namespace ondi
