/*
 * Keeps a list of named stops, each either a worker slot or a function, and runs them all at the
 * end of the program. The take-down can first flag the slots' workers without waiting; the full
 * stop then halts the timers, flags the workers again, and waits for them in order under one
 * shared deadline. Each step runs inside its own exception guard, so a failure costs that step
 * alone. Slots are held by plain pointer and belong to whoever registered them.
 */
#include "foundation/worker_registry.h"

#include <algorithm>
#include <exception>

#include <QDeadlineTimer>
#include <QLoggingCategory>

#include "foundation/workers.h"

Q_LOGGING_CATEGORY(lcArret, "ondivelkaster.shutdown", QtInfoMsg)

namespace ondi {

void EtapeArret(const char *nom, const std::function<void()> &f)
{
    try {
        if (f)
            f();
    } catch (const std::exception &e) {
        qCWarning(lcArret).noquote() << "shutdown step" << nom << "failed:" << e.what();
    } catch (...) {
        qCWarning(lcArret).noquote() << "shutdown step" << nom << "failed";
    }
}

// --- Stopping the workers ---------------------------------------------------

const QStringList &TRegistreTraitements::OrdreArret()
{
    // Names are matched as exact text, index included: "ThreadsEvenement[1]" has a rank, while
    // "ThreadsEvenement[0]" would count as unknown and be stopped after the whole list.
    static const QStringList ordre = {
        QStringLiteral("ThreadEnvoiBDD"),
        QStringLiteral("ThreadRechercheArtistes"),
        QStringLiteral("ThreadRechercheAnnonceurs"),
        QStringLiteral("ThreadRapportPubliciteEnvoi"),
        QStringLiteral("ThreadRapportArtiste"),
        QStringLiteral("ThreadRapportAnnonceur"),
        QStringLiteral("ThreadRapportGlobal"),
        QStringLiteral("ThreadRapportPubliciteGlobal"),
        QStringLiteral("ThreadMiseAJourHistorique"),
        QStringLiteral("ThreadsInfosTitre[0]"),
        QStringLiteral("ThreadsInfosTitre[1]"),
        QStringLiteral("ThreadsEvenement[1]"),
        QStringLiteral("ThreadsEvenement[2]"),
        QStringLiteral("ThreadServeurs"),
        QStringLiteral("ThreadServeursDiffusion"),
        QStringLiteral("ThreadsLectureSource[0]"),
        QStringLiteral("ThreadsLectureSource[1]"),
        QStringLiteral("ThreadTestSource"),
        QStringLiteral("ThreadMessages"),
        QStringLiteral("ThreadMiseAJourInfos"),
        QStringLiteral("ThreadEnvoiURL"),
        QStringLiteral("ThreadGenerationLOG"),
        QStringLiteral("ThreadGenerationStats"),
        QStringLiteral("ThreadsGraphique[0]"),
        QStringLiteral("ThreadsGraphique[1]"),
        QStringLiteral("ThreadsGraphique[2]"),
        QStringLiteral("ThreadsGraphique[3]"),
        QStringLiteral("ThreadEnvoiPlaylistURL"),
        QStringLiteral("ThreadMaintenancePlaylist"),
        QStringLiteral("ThreadTestEnregistrement"),
        QStringLiteral("ThreadEnregistrement"),
        QStringLiteral("ThreadPodcastingFTP"),
        QStringLiteral("ThreadsAlerte[1]"),
        QStringLiteral("ThreadsAlerte[2]"),
        QStringLiteral("ThreadsAlerte[3]"),
        QStringLiteral("ThreadAnalyzeCD"),
        QStringLiteral("ThreadCopiePublicites"),
        QStringLiteral("ThreadCalculPublicites"),
        QStringLiteral("ThreadCrontab"),
    };
    return ordre;
}

void TRegistreTraitements::Inscrire(const QString &nom, EmplacementTravail &slot)
{
    inscrire({nom, {}, &slot});
}

void TRegistreTraitements::Inscrire(const QString &nom, std::function<void()> arreter)
{
    inscrire({nom, std::move(arreter), nullptr});
}

// A replaced entry keeps its place in the list, and so its turn among the names OrdreArret() does
// not know. The former slot or function is dropped without being stopped.
void TRegistreTraitements::inscrire(Entree nouvelle)
{
    for (Entree &entree : m_entrees) {
        if (entree.nom == nouvelle.nom) {
            entree = std::move(nouvelle);
            return;
        }
    }
    m_entrees.push_back(std::move(nouvelle));
}

void TRegistreTraitements::Retirer(const QString &nom)
{
    std::erase_if(m_entrees, [&nom](const Entree &entree) { return entree.nom == nom; });
}

QStringList TRegistreTraitements::Inscrits() const
{
    QStringList noms;
    for (const Entree &entree : m_entrees)
        noms << entree.nom;
    return noms;
}

void TRegistreTraitements::ArreterTraitements()
{
    EtapeArret("timers", ArreterHorloges);

    // Known names first, in their fixed order; a stable sort keeps the
    // others in their order of registration, after them.
    const QStringList &ordre = OrdreArret();
    // The list is taken out before any stop runs, so a step that registers or removes a name
    // cannot upset the loops below. Such a removal no longer cancels a stop already taken: the
    // slot must live until this call ends. A name registered meanwhile waits for the next call.
    std::vector<Entree> entrees = std::move(m_entrees);
    m_entrees.clear();
    std::stable_sort(entrees.begin(), entrees.end(), [&ordre](const Entree &a, const Entree &b) {
        const auto rang = [&ordre](const QString &nom) {
            const qsizetype i = ordre.indexOf(nom);
            // An unknown name ranks one past the last index, equal to every other unknown name.
            return i < 0 ? ordre.size() : i;
        };
        return rang(a.nom) < rang(b.nom);
    });
    // Every worker is told first, so that they all wind down together; then
    // each is waited for in the fixed order, all of them within the one
    // delay that a single worker gets: stuck workers cost that delay once,
    // not once each.
    demanderArret(entrees);
    // A fixed point in time, not a delay per slot: what one worker uses up is gone for the next. A
    // slot reached after it has passed still gets one look, so a worker that has ended by then is
    // released as usual.
    const QDeadlineTimer abandon(kDelaiAbandonMs);
    for (const Entree &entree : entrees) {
        if (entree.slot)
            EtapeArret(qPrintable(entree.nom), [&entree, &abandon] { ArreterThread(*entree.slot, true, abandon); });
        else
            EtapeArret(qPrintable(entree.nom), entree.arreter);
    }
}

void TRegistreTraitements::DemanderArretTraitements()
{
    // The entries stay registered, so the full stop still finds them.
    demanderArret(m_entrees);
}

void TRegistreTraitements::demanderArret(const std::vector<Entree> &entrees)
{
    for (const Entree &entree : entrees) {
        // Entries with a stop function are skipped, since calling it would be the stop itself.
        // Asking a worker twice does no harm: it sets the same flags again.
        if (entree.slot)
            EtapeArret(qPrintable(entree.nom), [&entree] { DemanderArretThread(*entree.slot); });
    }
}

TRegistreTraitements &RegistreTraitements()
{
    static TRegistreTraitements registre;
    return registre;
}

} // namespace ondi
