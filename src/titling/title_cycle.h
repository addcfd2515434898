// The title cycle: once a second, the title for the air is chosen from the
// source in force, the title filters, the running broadcast under the title
// modes, the station-name alternation and the emergency title; each change is
// queued for the station's web site and written to the on-air title file.
//
// The cycle is a function of the time it is given (local Unix seconds), so
// every timeline can be stepped second by second.
#pragma once

#include "titling/titling_lists.h"
#include "titling/broadcasts.h"
#include "titling/sources.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace ondi {

// The page "Mode" and the emergency title.
struct TReglagesModes
{
    // 0 broadcasts over the source, 1 broadcasts at each title change,
    // 2 broadcasts and titles in turn.
    int EmissionPrioritaire = 0;
    int Temps = 30;                 // seconds, 10 to 300
    bool TitresNomAlternes = false; // station name and titles in turn
    int TitresNomDuree = 30;        // seconds, 10 to 300
    bool AnnoncePrioritaire = false;
    bool AnnonceA = true; // which emergency text is chosen
    QString TexteAnnonceA;
    QString TexteAnnonceB;
    QString NomRadio; // the station's name (settings page)
};

// One change of the title for the air, waiting to be sent to the web site.
struct TEnvoiURL
{
    qint64 Date = 0;
    QString TitreAffiche;
    qint64 DebutTitre = 0; // local Unix seconds
    QString TitreBrut;
    qint64 IdEmission = 0;
    qint64 DebutEmission = 0;
    qint64 FinEmission = 0;
    QString TitreEmission;
};

// Writes the title as the file's only line, in Windows-1252 followed by
// CR LF (a character that code page cannot hold becomes "?"), through a file
// beside it renamed over it, so that a reader never finds it empty. False
// when the file cannot be written or replaced (it then keeps its old title).
bool EcrireFichierTitreEnCours(const QString &chemin, const QString &titre);

// Lives on the main thread and announces there (every signal is emitted
// from ExecuterCycleTitrage or AjouterEnvoiForce, in the order listed).
class TCycleTitrage final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TCycleTitrage)

public:
    TCycleTitrage(TLectureSources &sources, TEmissions &emissions, const TListesTitrage &listes);

    TReglagesModes Reglages;
    QString FichierTitreEnCours; // <data folder>/<exe name>.txt

    // State kept between cycles.
    int EmissionPrecedente = -1;
    bool AlternanceEmission = false;
    qint64 DebutAlternanceEmission = -1;
    bool AlternanceNom = false;
    qint64 DebutAlternanceNom = -1;
    QString DernierTitreBrutEnvoye; // written by the send queue
    QList<TEnvoiURL> EnvoisURL;
    QString TitreEnCours; // the title for the air last shown

    // What the cycle asks of the rest of the program; may stay empty.
    // The source in force's title (default: the title sources).
    std::function<QString(qint64 idSourceEmission, qint64 maintenant)> ChoisirSources;

    void ExecuterCycleTitrage(qint64 maintenant);

    // "Forcer màj": the title for the air queued again as the cycle would
    // queue it, so the web site gets it without waiting for a change.
    void AjouterEnvoiForce(qint64 maintenant);

    const QString &TitreBrut() const { return m_sources.SourcesALire.TitreBrut; }

signals:
    // A new raw title (empty when the source has none): the history takes it.
    void MettreAJourHistorique(const QString &titre);
    void EmissionChangee(int emission); // the counters window follows
    void RelancerHorlogeHistorique();   // the history grid's minute refresh
    // The running broadcast (-1 none), each cycle: the recordings follow it.
    void PlanifierEnregistrement(int emission, qint64 maintenant);
    void PlanifierPodcasts(qint64 maintenant);
    void AfficherProchaineEmission(const TProchainEvenement &prochaine);
    void AfficherTitre(const QString &titre); // the TitreEnCours field

private:
    QString filtrer(const QString &texte) const;
    QString titrePourLAntenne(int emission, qint64 maintenant);
    bool aMettreEnFile(const QString &titre) const;
    void mettreEnFile(const QString &titre, int emission, qint64 maintenant);

    TLectureSources &m_sources;
    TEmissions &m_emissions;
    const TListesTitrage &m_listes;
};

} // namespace ondi
