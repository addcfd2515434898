// The publication of the recent history at its interval: "HorlogePlaylist"
// writes the playlist file on the main thread and hands the post to the
// companion script to its worker; the timer waits while a post runs and
// counts the interval again from its end. "Forcer màj" runs a publication at
// once. Main thread only.
#pragma once

#include "history/history_publication.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace ondi {

struct TReglagesHistorique;

class TPublicationHistorique final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPublicationHistorique)

public:
    // The first publication comes a minute after the start, whatever the
    // chosen interval.
    static constexpr int kIntervalleDepartMs = 60000;

    // reglages (the publication's settings and "Historique jours") must
    // outlive the object.
    explicit TPublicationHistorique(const TReglagesHistorique &reglages);
    ~TPublicationHistorique() override;

    QTimer HorlogePlaylist;
    EmplacementThread<TThreadEnvoiPlaylistURL> ThreadEnvoiPlaylistURL;

    // --- What the publication asks of the rest of the program (each optional) ---
    std::function<TStationPublication()> Station; // the options page's details
    std::function<bool()> HorlogeActive;          // the main clock runs (the start is over)
    std::function<qint64()> Maintenant;           // local Unix seconds
    QString MotDePasse;                           // [Options] "Password"
    QString Version;                              // empty: the running program's

    // The address is an http or https address with a host (its test button
    // is enabled then).
    bool AdresseValide() const;
    // "sur disque" is on and the file has a folder part.
    bool FichierActif() const;
    // "Forcer màj" is enabled: something is to publish, and the timer is
    // enabled or the start is not over.
    bool ForcerMAJActif() const;

    // The start's step: the timer runs, its first tick a minute later.
    void Demarrer();
    // The page state: an enabled timer counts the chosen interval again,
    // and EtatModifie tells the page whether "Forcer màj" is enabled.
    void Playlist_Enregistrement2Click();
    // One publication ("Forcer màj" calls it too); nothing while the timer
    // or "Forcer màj" is disabled.
    void HorlogePlaylistTimer();
    // The post's worker ended (main thread).
    void Terminer();

signals:
    void EtatModifie(bool forcerActif);

private:
    TDonneesPublication donnees(qint64 maintenant) const;
    qint64 maintenant() const;

    const TReglagesHistorique &m_reglages;
};

} // namespace ondi
