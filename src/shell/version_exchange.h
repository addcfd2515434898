// The question put to the publisher's server from time to time: which
// version of the program is current. The request tells the server the
// station's name, the program's version and its memory use; a reply naming
// a newer version makes a notice blink at the bottom of the main window
// (with the caption) and, while the window is hidden, a balloon of the tray
// icon announce it. The exchange runs in a worker started by a 20-second
// timer that stays off while the worker runs, so there is at most one
// exchange at a time; the next one comes 10 hours after a reply with a
// valid version, 1 hour after any other outcome.
//
// The publisher's server is a build setting (ONDI_SERVEUR_EDITEUR). Without
// it no request is ever made, and the log says so once.
#pragma once

#include "foundation/workers.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace ondi {

inline constexpr int kIntervalleMisesAJourMs = 20000;
inline constexpr int kIntervalleClignoteMiseAJourMs = 1000;
inline constexpr qint64 kDelaiApresVersionValide = 36000; // s
inline constexpr qint64 kDelaiApresEchecMiseAJour = 3600; // s
inline constexpr qint64 kTailleMaxReponseMiseAJour = 10240;
inline constexpr int kDelaiLectureMiseAJourMs = 5000;

// The program's resident memory in bytes (from /proc/self/statm); 0 when it
// cannot be read.
qint64 MemoireUtilisee();
// Bytes in KiB, rounded to the nearest with a half to the even neighbour.
qint64 KioArrondis(qint64 octets);

// "https://" + hote + "/odk.php"; empty for an empty host.
QString AdresseMiseAJour(const QString &hote);

// [Version] of a reply, read as UTF-8 (Windows-1252 when the bytes are not
// valid UTF-8). Lues is false for a reply without a line.
struct TReponseMiseAJour
{
    bool Lue = false;
    QString Version;
    QString Executable; // "Exécutable": the download link
};
TReponseMiseAJour LireReponseMiseAJour(const QByteArray &corps);

// One exchange. The reply (empty after any failure, a reply over 10240
// bytes included) reaches the main thread through terminer. A worker
// stopped before its end does not call terminer.
class TThreadMiseAJourInfos final : public TThreadTravail
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TThreadMiseAJourInfos)

public:
    TThreadMiseAJourInfos(const QString &adresse, const QString &nomRadio, const QString &version,
                          std::function<void(const QByteArray &reponse)> terminer);

protected:
    void Executer() override;

private:
    const QString m_adresse;
    const QString m_nomRadio;
    const QString m_version;
    const std::function<void(const QByteArray &)> m_terminer;
};

// The schedule, the worker and the notice. Main thread only.
class TMiseAJourInfos final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TMiseAJourInfos)

public:
    TMiseAJourInfos();
    ~TMiseAJourInfos() override;

    // The publisher's server (the build's); empty: nothing is ever asked.
    QString Hote;
    // The version the replies are compared with; empty: the program's own.
    QString VersionReference;

    // What the exchange asks of the shell.
    std::function<qint64()> Maintenant; // local Unix seconds
    std::function<QString()> NomRadio;  // Options_NomRadio as typed
    std::function<bool()> FenetreVisible;
    std::function<void(const QString &url)> OuvrirLien;

    QTimer HorlogeMisesAJour;
    QTimer HorlogeClignoteMiseAJour;
    EmplacementThread<TThreadMiseAJourInfos> ThreadMiseAJourInfos;

    // The next check moment (local Unix seconds); 0: at the next tick.
    qint64 ProchaineVerification = 0;
    QString NouvelleVersion;
    QString LienNouvelleVersion;

    bool NoticeVisible() const { return m_noticeVisible; }
    QString TexteNotice() const { return m_texteNotice; }

    // Starts the 20-second timer (start-up).
    void Demarrer();
    void HorlogeMisesAJourTimer();
    void TraiterReponseMiseAJour(const QByteArray &reponse);
    void HorlogeClignoteMiseAJourTimer();
    // Opens the download link, only when it is an http or https address.
    void LabelMiseAJourClick();
    // The exchange in course is stopped and both timers with it (shutdown).
    void Arreter();

signals:
    // The notice (LabelMiseAJour) and its text; the "Site web" link shows
    // exactly when the notice does not.
    void NoticeChangee(bool visible, const QString &texte);
    // The main window's caption.
    void TitreChange(const QString &titre);
    // The tray icon's balloon (information icon).
    void Bulle(const QString &titre, const QString &texte);

private:
    void afficherNotice(bool visible, const QString &texte);
    qint64 maintenant() const;
    QString titre() const;

    bool m_noticeVisible = false;
    QString m_texteNotice;
    bool m_sansServeurSignale = false;
};

} // namespace ondi
