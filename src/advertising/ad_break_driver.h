// The ad break driver: a few minutes before each ad minute it has a worker
// prepare the break for the playout software (a playlist, or spot files
// under generic names), and at the ad minute it stamps the listener total on
// the spots that were really placed. The files themselves are written by the
// routines of ad_files.h.
#pragma once

#include "advertising/ad_config.h"
#include "advertising/ad_patterns.h"
#include "foundation/workers.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace ondi {

// --- What a preparation does (files only) -----------------------------------------------

// Why a planned spot of a break was not placed for the playout software.
enum class TRaisonSpotNonPlace : int {
    DestinationIntrouvable, // the destination folder (or the playlist's) is missing
    DossierIntrouvable,     // the campaign folder is missing
    DossierDestination,     // the campaign folder is the destination itself
    AuDelaDuMaximum,        // the break holds more spots than the maximum
    AucunFichierAudio,      // the campaign folder holds no file to play (of the
                            // generic name's extension, in the folder interface)
    CheminHorsAnsi,         // the playlist's code page cannot hold the file's path
    EcritureImpossible,     // the copy or the playlist could not be written
};

// What the copy worker gets, copied at its creation.
struct TReglagesCopiePublicites
{
    bool ModePlaylist = true; // playlist interface, else folder interface
    QString Chemin;           // the playlist file, or the destination folder
    QString NomGenerique;     // the generic name pattern (folder interface)
    int Maximum = 5;          // spots per break
    // The jingle and logo folders, each empty when not used.
    QString DossierIntro;
    QString DossierFin;
    QString DossierLogos;
    QStringList Sources; // the spots' folders, in rank order
};

// What a preparation placed: the indexes into Sources that got their file
// (copied, or listed in a playlist that was written), and why the others
// did not.
struct TBilanCopiePublicites
{
    QList<int> Places;
    QHash<int, TRaisonSpotNonPlace> NonPlaces;
};

// Prepares one break on the calling thread (the worker's job). Folder
// interface: the intro, spot 1..Maximum and end files are first reset to
// silence and the spot files above the maximum (up to 20) deleted, so the
// playout software always finds the same set; then each gets a random file
// of its folder; a break without spots gets a sound logo as its intro.
// Playlist interface: the same picks listed in the playlist. interrompu is
// asked between two files; once true the rest is left as it is.
TBilanCopiePublicites PreparerEcranPublicitaire(const TReglagesCopiePublicites &reglages, const TAleatoire &aleatoire,
                                                const std::function<bool()> &interrompu = {});

class TThreadCopiePublicites final : public TThreadTravail
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TThreadCopiePublicites)

public:
    // terminer runs on the main thread with what was placed, unless the
    // preparation was stopped before its end.
    using Terminer = std::function<void(const TBilanCopiePublicites &)>;
    TThreadCopiePublicites(TReglagesCopiePublicites reglages, TAleatoire aleatoire, Terminer terminer);

    const TReglagesCopiePublicites &Reglages() const { return m_reglages; }

protected:
    void Executer() override;

private:
    TReglagesCopiePublicites m_reglages;
    TAleatoire m_aleatoire;
    Terminer m_terminer;
};

// The journal line of a spot that was not placed: the break's time of day,
// the campaign and the reason.
QString LigneSpotNonPlace(qint64 ecran, const QString &campagne, TRaisonSpotNonPlace raison);

// --- The driver -----------------------------------------------------------------------

// The minute of the hour of t + decalage minutes is one of the ad minutes.
bool EstMinuteEcran(qint64 t, int decalage, const QList<int> &minutes);
// The moment's local Unix seconds with its seconds (and milliseconds) dropped.
qint64 MinuteCourante(qint64 t);
qint64 MinuteCourante(const QDateTime &moment);

// A spot of a planned break, as the preparation found it.
struct TSpotEcran
{
    qint64 Id = 0; // its row in pub_diffusions
    qint64 IdCampagne = 0;
    int Rang = 0;
    QString Campagne; // the campaign's name
    QString Dossier;  // the campaign's source folder
};

// A spot that the playout software got, as its stamp finds it again: by
// its place in the break (its row may be written anew before the minute).
struct TSpotPlace
{
    qint64 IdCampagne = 0;
    int Rang = 0;
};

// Lives on the main thread and announces there (a preparation's result
// reaches it through the worker's synchronous call). Every method is for
// the main thread.
class TEcransPublicitaires final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TEcransPublicitaires)

public:
    TEcransPublicitaires() = default;
    ~TEcransPublicitaires() override;

    // --- Set when wiring (each hook optional) ---
    // The advertising page's settings; empty: the tool is off.
    std::function<TReglagesPublicites()> Reglages;
    // The listeners of the audience servers (-1: the audience tool is off or
    // no server has a figure).
    std::function<int()> TotalAuditeurs;
    // The counters window exists, and its "Montrer publicités" is ticked
    // (each false when empty).
    std::function<bool()> FenetreCompteursPresente;
    std::function<bool()> MontrerPublicites;
    // The random source of the picks; called from the copy worker's thread.
    // AleatoireSysteme() when empty.
    TAleatoire Aleatoire;
    // The settings file's "Ecrans copie minutes": a break is prepared this
    // many minutes before its minute.
    int CopieEcrans = 2;

    // The minute (true Unix seconds, UTC) each step last ran: each runs at
    // most once a minute, and again when the clock is set back over it, but
    // not in the hour the local clock repeats in autumn.
    qint64 DerniereMinuteCopie = 0;
    qint64 DerniereMinuteAuditeurs = 0;
    // -1 refreshes the counters window at the next second (the ad minutes
    // changed).
    qint64 DerniereMinuteCompteurs = 0;

    EmplacementThread<TThreadCopiePublicites> ThreadCopiePublicites;

    // Each main-clock second, at maintenant (local Unix seconds) whose true
    // instant is vrai (UTC Unix seconds). Without vrai it is taken from the
    // local reading, which in the repeated hour of autumn reads as the
    // first pass: the main clock gives both.
    void GererEcransPublicitaires(qint64 maintenant);
    void GererEcransPublicitaires(qint64 maintenant, qint64 vrai);

    // The latest break handed to the playout software that is still to air
    // at maintenant (0: none), as local Unix seconds. A re-planning leaves
    // the breaks up to it as they were prepared.
    qint64 DernierEcranPrepare(qint64 maintenant) const;
    qint64 DernierEcranPrepare(qint64 maintenant, qint64 vrai) const;

    // At the start, once the database is open: the breaks an earlier run
    // handed to the playout software and that still air after maintenant
    // are taken back, so that their stamp credits the spots placed in them
    // and a re-planning leaves them as they were. A stored break whose
    // minute went by while the program was off, or a record that cannot be
    // read, is dropped with a log line.
    void ReprendreEcransPrepares(qint64 maintenant);
    void ReprendreEcransPrepares(qint64 maintenant, qint64 vrai);

signals:
    // The counters window's ad icon (hidden while the tool is off), and its
    // balloon: the break within three minutes and its campaigns, one
    // "- name" line each.
    void AfficherIconePublicites(bool visible);
    void BullePublicites(const QString &titre, const QString &texte);
    // A planned spot of the break at ecran that the playout software will not
    // play; its row keeps -2 (never aired) and is later cleared as a plan.
    void SpotNonPlace(qint64 ecran, const QString &campagne, ondi::TRaisonSpotNonPlace raison);
    // The break at ecran has aired and its placed spots carry their listeners:
    // the programme tree drops it, the history tree shows it.
    void EcranDiffuse(qint64 ecran);
    // The advertisers' web report has new rows to send.
    void EnvoyerRapportPublicitesWeb(bool complet);

private:
    void preparer(qint64 ecran, qint64 ecranVrai, const TReglagesPublicites &reglages);
    void marquerAuditeurs(qint64 t, qint64 tv);
    qint64 vraiEcran(qint64 ecran) const;
    void actualiserCompteurs(qint64 t, const TReglagesPublicites &reglages);
    void terminerCopie(qint64 ecran, const QList<TSpotEcran> &spots, const TBilanCopiePublicites &bilan);
    void enregistrerPlaces();

    // The breaks handed to the playout software and not yet stamped, each
    // with its spots that got a file. Kept in the database as well (every
    // change is written at once), since the break airs whether or not the
    // program runs between its preparation and its minute.
    QHash<qint64, QList<TSpotPlace>> m_places;
    // The true instant of each prepared break (keys as in m_places): in the
    // repeated hour a local reading alone does not tell it.
    QHash<qint64, qint64> m_vraisEcrans;
    qint64 m_dernierEcranPrepare = 0;
    qint64 m_dernierEcranPrepareVrai = 0;
    bool m_enCours = false; // a call runs (a wait inside it serves the worker)
    bool m_fin = false;     // being destroyed: a preparation's end changes nothing
};

} // namespace ondi
