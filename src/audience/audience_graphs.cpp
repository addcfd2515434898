/*
 * Runs graph jobs in slots indexed by mode and schedules the web upload around them.
 * LancerGraphique turns a request and the graph settings into the worker's parameters, and its
 * callbacks relay each day and the job's end as signals. The timer's handler calls
 * EnvoyerGraphiquesWeb once the interval has passed; that stops the timer, and terminerUpload
 * starts it again and sets the moment the next wait counts from. m_uploadEnCours spans the whole
 * upload and keeps a second one from starting.
 */
#include "audience/audience_graphs.h"

#include "audience/graph_files.h"
#include "foundation/dates.h"
#include "foundation/urls.h"

#include <cstdlib>

namespace ondi {

TGraphiquesAudience::TGraphiquesAudience(TListesAudience &listes, TReglagesAudience &reglages)
    : m_listes(listes)
    , m_reglages(reglages)
{
    HorlogeProgrammationUploadGraphe.setInterval(1000);
    connect(&HorlogeProgrammationUploadGraphe, &QTimer::timeout, this,
            &TGraphiquesAudience::HorlogeProgrammationUploadGrapheTimer);
}

TGraphiquesAudience::~TGraphiquesAudience()
{
    // The jobs' callbacks capture this object, so every job must be over before its members go.
    for (auto &slot : ThreadsGraphique)
        ArreterThread(slot, true);
}

qint64 TGraphiquesAudience::maintenant() const
{
    return Maintenant ? Maintenant() : MaintenantUnixLocale();
}

const TServeur *TGraphiquesAudience::ServeurIndex(int index) const
{
    if (index < 0 || index >= m_listes.Serveurs.elements.size())
        return nullptr;
    return &m_listes.Serveurs.elements.at(index);
}

bool TGraphiquesAudience::GraphiqueOccupe(int mode) const
{
    return mode >= 0 && mode < kNombreThreadsGraphique && ThreadsGraphique[mode].Occupe();
}

TThreadGraphique *TGraphiquesAudience::LancerGraphique(int mode, const TInfosGraphiquesMini &infos)
{
    if (mode < 0 || mode >= kNombreThreadsGraphique)
        return nullptr;
    const TReglagesGraphiques &g = m_reglages.Graphiques;
    TThreadGraphique::TParametres p;
    p.Mode = mode;
    p.Infos = infos;
    // Index -1 finds no server, so ServeurId and NomServeur then keep their defaults.
    if (const TServeur *serveur = ServeurIndex(infos.Serveur)) {
        p.ServeurId = serveur->Id;
        p.NomServeur = serveur->NomServeur();
    }
    p.Fond = g.Fond;
    p.Transparent = g.Transparent;
    p.AfficherPied = g.Record;
    if (mode == kModeUpload) {
        p.URL = g.URL.trimmed();
        p.MotDePasse = m_reglages.MotDePasse;
        p.DelaiLectureMs = DelaiLectureUploadMs;
    }
    auto dessiner = [this](TThreadGraphique &t, qint64 jour, const TCourbesJour &courbes) {
        emit JourGraphique(t.Mode(), jour, courbes);
    };
    auto terminer = [this](TThreadGraphique &t) {
        // The upload's state is settled before FinGraphique goes out, so a listener already sees
        // UploadEnCours() false and the new schedule.
        if (t.Mode() == kModeUpload)
            terminerUpload(t);
        emit FinGraphique(t.Mode(), t.Termine(), t.ErreurEnregistrement());
    };
    return DemarrerThread(ThreadsGraphique[mode], std::move(p), std::move(dessiner), std::move(terminer));
}

void TGraphiquesAudience::HorlogeProgrammationUploadGrapheTimer()
{
    if (!m_reglages.Outil || m_reglages.Graphiques.URL.trimmed().isEmpty())
        return;
    const qint64 intervalle = qint64(m_reglages.Graphiques.URLIntervalle) * 3600;
    // The initial 0 lies far beyond any normal interval, so the first tick sends. The absolute
    // value also lets an upload through when the clock was set back by more than the interval.
    if (std::llabs(maintenant() - DerniereMiseAJourGraphe) > intervalle)
        EnvoyerGraphiquesWeb();
}

bool TGraphiquesAudience::EnvoyerGraphiquesWeb()
{
    const TReglagesGraphiques &g = m_reglages.Graphiques;
    if (!URLValide(g.URL.trimmed(), {QStringLiteral("http"), QStringLiteral("https")}) || UploadEnCours())
        return false;
    // The schedule resumes after the upload only if it ran: an upload
    // forced before the start, or ending in the take-down, starts nothing.
    m_reprendreProgrammation = HorlogeProgrammationUploadGraphe.isActive();
    HorlogeProgrammationUploadGraphe.stop();
    m_uploadEnCours = true;
    emit ActiverForcerMAJ(false);

    // The day's files wait in a folder of our own until they are sent.
    if (!m_dossierUpload || !m_dossierUpload->isValid())
        m_dossierUpload = std::make_unique<QTemporaryDir>();
    const qint64 maintenant = this->maintenant();
    const qint64 aujourdhui = DebutJour(maintenant);
    TInfosGraphiquesMini infos;
    // When the last upload fell on yesterday, that day's graph lacks its final hours and is sent
    // again: last sent at 23:30, now 00:40, the job starts from yesterday. An older last upload,
    // or none, sends today only.
    infos.PremierJour = DebutJour(DerniereMiseAJourGraphe) == aujourdhui - 86400 ? aujourdhui - 86400 : aujourdhui;
    infos.Fin = maintenant;
    infos.Serveur = -1;
    infos.Dossier = m_dossierUpload->isValid() ? m_dossierUpload->path() : QString();
    infos.NomFichier = g.Nom;
    infos.TypeFichier = TypesFichiersGraphique().value(g.Type, TypesFichiersGraphique().first());
    infos.CourbeUnique = g.Unique;
    infos.CourbeLissee = g.Lisse;
    infos.Largeur = g.TailleX;
    infos.Hauteur = g.TailleY;
    // A failed start undoes the steps above but leaves DerniereMiseAJourGraphe alone, so the wait
    // does not begin anew.
    if (infos.Dossier.isEmpty() || !LancerGraphique(kModeUpload, infos)) {
        reprendreProgrammation();
        emit ActiverForcerMAJ(true);
        return false;
    }
    return true;
}

void TGraphiquesAudience::reprendreProgrammation()
{
    m_uploadEnCours = false;
    if (m_reprendreProgrammation)
        HorlogeProgrammationUploadGraphe.start();
}

void TGraphiquesAudience::terminerUpload(const TThreadGraphique &travail)
{
    reprendreProgrammation();
    emit ActiverForcerMAJ(true);
    const qint64 maintenant = this->maintenant();
    // After a failure the moment is set back so that only kDelaiNouvelEssaiUpload remains of the
    // interval. With 1 hour and a failure at 10:00 it becomes 09:10, and the timer sends again
    // just after 10:10.
    DerniereMiseAJourGraphe = travail.EchecEnvoi()
        ? maintenant - qint64(m_reglages.Graphiques.URLIntervalle) * 3600 + kDelaiNouvelEssaiUpload
        : maintenant;
}

} // namespace ondi
