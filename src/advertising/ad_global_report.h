// The global advertising report: a CSV file (Windows-1252, fields in double
// quotes separated by ";") of the aired spots, the planned ones or those of
// a chosen period, one line per spot, per campaign or per advertiser with
// the number of broadcasts and the listener total, sorted by the order of a
// list the user arranges. The worker writes it in the slot
// "ThreadRapportPubliciteGlobal".
#pragma once

#include "foundation/configuration_keys.h"
#include "foundation/dates.h"
#include "foundation/workers.h"

#include <QAtomicInt>
#include <QObject>
#include <QString>

#include <functional>

namespace ondi {

// The "Regroupement" radio buttons, in their order.
enum : int {
    kRegroupementPubParSpot = 0,
    kRegroupementPubParCampagne = 1,
    kRegroupementPubParAnnonceur = 2,
};

// The sort codes of a grouping, in their default order: "0123", "4123", "423".
QString CodesTriRapportPublicites(int regroupement);
// A stored sort order kept only when it holds exactly the grouping's codes,
// each once; else the grouping's default.
QString CodesTriCharges(int regroupement, const QString &stocke);
// The caption of a sort code in the sort list ("Date", "Campagne"...).
QString LibelleTriPublicites(int code);
// The ORDER BY text of the codes, from the fixed table only: any other
// character is skipped.
QString OrdreTriPublicites(const QString &classement);

// The tab's settings (one field per configuration key).
struct TReglagesRapportPubliciteGlobal
{
    qint64 Debut = DebutJour(MaintenantUnixLocale()); // the period, local Unix seconds
    qint64 Fin = DebutJour(MaintenantUnixLocale());
    bool ParPeriode = false;
    bool Historique = true;
    bool Programmation = false;
    int Regroupement = kRegroupementPubParSpot;
    QString Classement = QStringLiteral("0123"); // fits Regroupement once read
    QString Fichier;
};
// The eight "Publicités rapport Global ..." keys.
TClesConfiguration ClesConfigurationRapportPubliciteGlobal(TReglagesRapportPubliciteGlobal &r);

// What one report writes.
struct TDemandeRapportPubliciteGlobal
{
    int Sections = 1; // bit 1 the history, bit 2 the programme; 0 the period
    qint64 Debut = -1;
    qint64 Fin = -1;
    int Regroupement = 1; // 1 per spot, 2 per campaign, 3 per advertiser
    QString Classement;
    QString Fichier;
    int JoursProgrammation = 7; // the days ahead the programme covers
};

// The request of the tab's settings; JoursProgrammation as given.
TDemandeRapportPubliciteGlobal DemandeRapportPubliciteGlobal(const TReglagesRapportPubliciteGlobal &r,
                                                             int joursProgrammation);

// The target is usable: not empty and its folder exists.
bool FichierRapportValide(const QString &fichier);

// Writes the file. maintenant gives the local time at the start of each
// section; arret, when set, stops between rows (what was written stays).
// False when the file could not be replaced or written.
bool EcrireRapportPubliciteGlobal(const TDemandeRapportPubliciteGlobal &demande,
                                  const std::function<qint64()> &maintenant, const std::function<bool()> &arret = {});

class TThreadRapportPubliciteGlobal final : public TThreadTravail
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TThreadRapportPubliciteGlobal)

public:
    // terminer runs on the main thread once the file is finished, with the
    // outcome (true: written).
    TThreadRapportPubliciteGlobal(TDemandeRapportPubliciteGlobal demande, std::function<qint64()> maintenant,
                                  std::function<void(bool)> terminer);

    bool EnCours() const { return m_enCours.loadAcquire() != 0; }
    bool Echec() const { return m_echec.loadAcquire() != 0; }
    const TDemandeRapportPubliciteGlobal &Demande() const { return m_demande; }

protected:
    void Executer() override;

private:
    TDemandeRapportPubliciteGlobal m_demande;
    std::function<qint64()> m_maintenant;
    std::function<void(bool)> m_terminer;
    QAtomicInt m_enCours{1};
    QAtomicInt m_echec{0};
};

// Lives on the main thread and announces there.
class TRapportPubliciteGlobal final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TRapportPubliciteGlobal)

public:
    TRapportPubliciteGlobal() = default;
    ~TRapportPubliciteGlobal() override;

    TReglagesRapportPubliciteGlobal Reglages;
    std::function<int()> JoursProgrammation; // the planner's days to plan (7 when empty)
    std::function<qint64()> Maintenant;      // local Unix seconds (now when empty)

    EmplacementThread<TThreadRapportPubliciteGlobal> ThreadRapportPubliciteGlobal;

    bool EnCours() const;
    // Starts the report of the settings after releasing the previous one.
    // False when the target is not usable or the worker could not start.
    bool Generer();

signals:
    // The report ended (true: the file was written).
    void Termine(bool succes);
};

} // namespace ondi
