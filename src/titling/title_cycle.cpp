/*
 * Decides which title is on air at a given second and records each change. The cycle finds the
 * running broadcast, asks the source callback for a raw title, stores that title with its start
 * time in the shared source state, and only then picks the title, since the choice reads both. A
 * title that changes, or whose raw title changes, is queued for sending and written to the title
 * file. The alternation flags and start times stay in the object, so each call builds on the ones
 * before it.
 */
#include "titling/title_cycle.h"

#include "foundation/encodings.h"
#include "foundation/files.h"
#include "titling/title_filters.h"

#include <QSaveFile>

namespace ondi {

bool EcrireFichierTitreEnCours(const QString &chemin, const QString &titre)
{
    if (chemin.isEmpty())
        return false;
    // Encoders read the file at any moment: it is written beside itself and
    // renamed over, so that a reader finds the old title or the new one,
    // never an empty or half-written file. It lies in the data folder, whose
    // files are the user's alone.
    QSaveFile fichier(chemin);
    if (!OuvrirFichierPrive(fichier, QIODevice::WriteOnly))
        return false;
    const QByteArray ligne = VersAnsi(titre) + QByteArrayLiteral("\r\n");
    if (fichier.write(ligne) != ligne.size()) {
        fichier.cancelWriting();
        return false;
    }
    // The rename happens here, so a failure to replace the old file shows only in this result.
    return fichier.commit();
}

TCycleTitrage::TCycleTitrage(TLectureSources &sources, TEmissions &emissions, const TListesTitrage &listes)
    : m_sources(sources)
    , m_emissions(emissions)
    , m_listes(listes)
{
    // The list is read through the reference at each call, so an edit of the sources counts from
    // the next cycle.
    ChoisirSources = [this](qint64 idSourceEmission, qint64 maintenant) {
        return m_sources.ChoisirSources(m_listes.SourcesTitrage.elements, idSourceEmission, maintenant);
    };
}

QString TCycleTitrage::filtrer(const QString &texte) const
{
    return AppliquerFiltresTitre(texte, m_listes.ModificationsTitrage.elements);
}

void TCycleTitrage::ExecuterCycleTitrage(qint64 maintenant)
{
    const QList<TEvenementPodcastable> &emissions = m_emissions.Emissions;
    const int a = IndexEmissionEnCours(emissions, maintenant);

    if (a != EmissionPrecedente) {
        EmissionPrecedente = a;
        emit EmissionChangee(a);
    }

    // The source in force and the reads that are due.
    const qint64 idSource = a >= 0 ? emissions.at(a).SourceTitrage : -1;
    const QString s = ChoisirSources ? ChoisirSources(idSource, maintenant) : QString();

    // A new raw title, unless the filters reduce a non-empty one to nothing.
    TSourcesALire &etat = m_sources.SourcesALire;
    // When a filter ignores the new raw title, the former one stays with its start time and the
    // air does not change. An empty title from the source passes, so a source that falls silent
    // does clear the raw title.
    if (s != etat.TitreBrut && (!filtrer(s).isEmpty() || s.isEmpty())) {
        etat.TitreBrut = s;
        etat.DebutTitre = maintenant;
        emit MettreAJourHistorique(s);
    }

    emit RelancerHorlogeHistorique();
    emit PlanifierEnregistrement(a, maintenant);
    emit PlanifierPodcasts(maintenant);

    // Called once a cycle, after the raw title is stored: it reads DebutTitre and moves the
    // alternation timers.
    const QString titre = titrePourLAntenne(a, maintenant);

    emit AfficherProchaineEmission(m_emissions.ProchaineEmission());

    // With nothing to show, the last title stays on display, in the file and in TitreEnCours.
    if (titre.isEmpty())
        return;
    if (!aMettreEnFile(titre)) {
        TitreEnCours = titre;
        emit AfficherTitre(titre);
        return;
    }

    mettreEnFile(titre, a, maintenant);

    // A file that cannot be written is skipped: the next change rewrites it.
    EcrireFichierTitreEnCours(FichierTitreEnCours, titre);
    TitreEnCours = titre;
    emit AfficherTitre(titre);
}

void TCycleTitrage::mettreEnFile(const QString &titre, int a, qint64 maintenant)
{
    const QList<TEvenementPodcastable> &emissions = m_emissions.Emissions;
    const TSourcesALire &etat = m_sources.SourcesALire;
    TEnvoiURL envoi;
    envoi.Date = maintenant;
    envoi.TitreAffiche = titre;
    envoi.DebutTitre = etat.DebutTitre;
    envoi.TitreBrut = etat.TitreBrut;
    // The test also covers -1: without a broadcast the entry keeps id 0, zero times and an empty
    // name.
    if (a >= 0 && a < emissions.size()) {
        envoi.IdEmission = emissions.at(a).Id;
        envoi.DebutEmission = DebutEmissionEnCours(emissions, a, maintenant);
        envoi.FinEmission = FinEmissionEnCours(emissions, a, maintenant);
        envoi.TitreEmission = emissions.at(a).Nom;
    }
    EnvoisURL.append(envoi);
}

void TCycleTitrage::AjouterEnvoiForce(qint64 maintenant)
{
    mettreEnFile(TitreEnCours, IndexEmissionEnCours(m_emissions.Emissions, maintenant), maintenant);
}

QString TCycleTitrage::titrePourLAntenne(int a, qint64 maintenant)
{
    const TReglagesModes &r = Reglages;
    // The emergency text skips the filters and returns before the alternations, whose timers stand
    // still meanwhile.
    if (r.AnnoncePrioritaire)
        return r.AnnonceA ? r.TexteAnnonceA : r.TexteAnnonceB;

    // The broadcast's name; at its start minute this also marks the history.
    const QString nom = m_emissions.NomEmission(a);
    QString titre = filtrer(nom).trimmed();
    const TSourcesALire &etat = m_sources.SourcesALire;

    // With Temps 30, in mode 1 a raw title that starts at 1000 leaves the broadcast's name up
    // until 1029 and shows from 1030. In mode 2 a name first shown at 1000 gives way at 1030; at
    // 1060 the flag drops while the source title is still returned, and the name is back at 1061
    // with a new start time.
    bool titreSource = titre.isEmpty();
    if (!titreSource && r.EmissionPrioritaire == 1 && maintenant - etat.DebutTitre >= r.Temps)
        titreSource = true;
    else if (!titreSource && r.EmissionPrioritaire == 2 && AlternanceEmission
             && maintenant - DebutAlternanceEmission >= r.Temps)
        titreSource = true;

    if (!titreSource) {
        if (!AlternanceEmission) {
            AlternanceEmission = true;
            DebutAlternanceEmission = maintenant;
        }
        return titre;
    }

    if (AlternanceEmission && maintenant - DebutAlternanceEmission >= 2 * qint64(r.Temps)) {
        AlternanceEmission = false;
        DebutAlternanceEmission = maintenant;
    }
    titre = filtrer(etat.TitreBrut);
    // The test is on the unfiltered name, so a broadcast whose name the filters remove does not
    // bring in the station name. DebutAlternanceNom starts at -1, so the first pass flips the flag
    // at once and the source title comes before the station name.
    if (nom.isEmpty() && r.TitresNomAlternes) {
        if (maintenant - DebutAlternanceNom >= r.TitresNomDuree) {
            AlternanceNom = !AlternanceNom;
            DebutAlternanceNom = maintenant;
        }
        if (!AlternanceNom && !r.NomRadio.trimmed().isEmpty())
            titre = r.NomRadio;
    }
    if (titre.isEmpty() && !nom.trimmed().isEmpty())
        titre = filtrer(nom).trimmed();
    return titre;
}

bool TCycleTitrage::aMettreEnFile(const QString &titre) const
{
    const QString &brut = m_sources.SourcesALire.TitreBrut;
    // One broadcast name can cover several songs: the shown title is then the same, but each new
    // raw title is still queued. The comparison is with the newest waiting entry, or with the last
    // one sent once the queue is empty.
    if (titre != TitreEnCours)
        return true;
    if (!EnvoisURL.isEmpty())
        return EnvoisURL.last().TitreBrut != brut;
    return DernierTitreBrutEnvoye != brut;
}

} // namespace ondi
