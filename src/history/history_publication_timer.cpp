/*
 * Runs the publication cycle on one timer whose active state doubles as the busy flag: a tick
 * stops it, and Terminer, called directly or by the worker's callback, starts it again. Demarrer
 * must come first, since a publication is refused while the timer is stopped. An interval changed
 * during a post takes effect when the cycle closes.
 */
#include "history/history_publication_timer.h"

#include "foundation/dates.h"
#include "foundation/urls.h"
#include "history/history_update.h"

#include <QPointer>

namespace ondi {

TPublicationHistorique::TPublicationHistorique(const TReglagesHistorique &reglages)
    : m_reglages(reglages)
{
    HorlogePlaylist.setObjectName(QStringLiteral("HorlogePlaylist"));
    HorlogePlaylist.setInterval(kIntervalleDepartMs);
    connect(&HorlogePlaylist, &QTimer::timeout, this, &TPublicationHistorique::HorlogePlaylistTimer);
}

TPublicationHistorique::~TPublicationHistorique()
{
    HorlogePlaylist.stop();
    ArreterThread(ThreadEnvoiPlaylistURL, true);
}

bool TPublicationHistorique::AdresseValide() const
{
    return URLValide(m_reglages.URLPublication.trimmed(), {QStringLiteral("http"), QStringLiteral("https")});
}

bool TPublicationHistorique::FichierActif() const
{
    const QString &fichier = m_reglages.FichierPublication;
    // The slash must follow at least one character: "/a.xml" gives 0 and "a.xml" gives -1, so both
    // are refused.
    return m_reglages.OptionFichierPublication && fichier.lastIndexOf(u'/') > 0;
}

bool TPublicationHistorique::ForcerMAJActif() const
{
    const bool aPublier = (AdresseValide() && m_reglages.OptionURLPublication) || FichierActif();
    // With no HorlogeActive set, the timer's state stops mattering here; HorlogePlaylistTimer
    // still checks it.
    return aPublier && (HorlogePlaylist.isActive() || !(HorlogeActive && HorlogeActive()));
}

void TPublicationHistorique::Demarrer()
{
    HorlogePlaylist.start(kIntervalleDepartMs);
}

void TPublicationHistorique::Playlist_Enregistrement2Click()
{
    // Restarting a stopped timer here would allow a tick while a post runs. 5 minutes gives 300000
    // ms.
    if (HorlogePlaylist.isActive())
        HorlogePlaylist.start(m_reglages.MinutesPublication * 60000);
    emit EtatModifie(ForcerMAJActif());
}

qint64 TPublicationHistorique::maintenant() const
{
    return Maintenant ? Maintenant() : MaintenantUnixLocale();
}

TDonneesPublication TPublicationHistorique::donnees(qint64 moment) const
{
    TDonneesPublication d;
    if (Station)
        d.Station = Station();
    d.Maintenant = moment;
    d.Version = Version;
    d.Genres = Genres();
    d.Supports = Supports();
    return d;
}

void TPublicationHistorique::HorlogePlaylistTimer()
{
    // With nothing to publish the repeating timer keeps running, so the next tick tries again.
    if (!HorlogePlaylist.isActive() || !ForcerMAJActif())
        return;
    HorlogePlaylist.stop();
    emit EtatModifie(false);

    const int jours = m_reglages.JoursHistorique;
    if (FichierActif()) {
        TDonneesPublication fichier = donnees(maintenant());
        fichier.Diffusions = LireDiffusionsPubliees(fichier.Maintenant, jours);
        EcrireFichierPlaylist(m_reglages.FichierPublication, fichier);
    }

    if (AdresseValide() && m_reglages.OptionURLPublication) {
        // The worker reads its own moment; the core may be gone when it ends.
        auto terminer = [publication = QPointer<TPublicationHistorique>(this)] {
            if (publication)
                publication->Terminer();
        };
        std::function<qint64()> horloge = Maintenant;
        if (DemarrerThread(ThreadEnvoiPlaylistURL, m_reglages.URLPublication, donnees(0), jours, MotDePasse,
                           std::move(horloge), std::move(terminer)))
            return;
    }
    // Also reached when DemarrerThread returns false; otherwise the timer would stay stopped.
    Terminer();
}

void TPublicationHistorique::Terminer()
{
    // Must precede the next call, which sets the chosen interval only on an active timer.
    HorlogePlaylist.start();
    Playlist_Enregistrement2Click();
}

} // namespace ondi
