// The registry of the run's worker slots: each subsystem registers the
// slots of its cores as it builds them, and the take-down stops them all in
// one fixed order.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace ondi {

class EmplacementTravail;

// One step of the take-down: whatever it throws is logged and the next step
// runs (the take-down runs from a destructor).
void EtapeArret(const char *nom, const std::function<void()> &f);

// --- Stopping the workers ---------------------------------------------------

// Every worker slot of the run, stopped in one fixed order at the end. The
// subsystems register their slots as they create them; the order of
// registration does not matter.
class TRegistreTraitements final
{
    Q_DISABLE_COPY_MOVE(TRegistreTraitements)

public:
    TRegistreTraitements() = default;

    // The stop order. Slots that come in several are named with their index,
    // e.g. "ThreadsEvenement[1]", "ThreadsGraphique[0]".
    static const QStringList &OrdreArret();

    // A slot stopped by ArreterThread with its 1000 ms wait (never killed).
    // The slots are all told to stop before the first wait, and share one
    // kDelaiAbandonMs. The slot must outlive the registration (see Retirer).
    void Inscrire(const QString &nom, EmplacementTravail &slot);
    // Any other way to stop a job. A second registration of a name replaces
    // the first.
    void Inscrire(const QString &nom, std::function<void()> arreter);
    // Slots that come in several, each named "nom[i]" from the first index
    // on (some series count from 1, as the events do).
    template<class Serie> void InscrireSerie(const QString &nom, Serie &serie, int premier = 0)
    {
        int indice = premier;
        for (EmplacementTravail &slot : serie)
            Inscrire(QStringLiteral("%1[%2]").arg(nom).arg(indice++), slot);
    }
    void Retirer(const QString &nom);

    // Disables the timers, then stops every registered slot: the names of
    // OrdreArret() in that order, then the others in their order of
    // registration. Each stop is then forgotten, so a second call does
    // nothing more.
    std::function<void()> ArreterHorloges;
    void ArreterTraitements();
    // Sets the terminate flag of every registered slot's workers, without
    // waiting: the take-down tells them at its start, so that a worker in a
    // long query lets go of the database before the history's end marker is
    // written. ArreterTraitements still waits for them and releases them.
    void DemanderArretTraitements();

    QStringList Inscrits() const;

private:
    struct Entree
    {
        QString nom;
        std::function<void()> arreter; // when slot is null
        EmplacementTravail *slot = nullptr;
    };
    void inscrire(Entree nouvelle);
    static void demanderArret(const std::vector<Entree> &entrees);
    std::vector<Entree> m_entrees;
};

// The registry of the run.
TRegistreTraitements &RegistreTraitements();

} // namespace ondi
