// An independent judge of an ad plan: given what the planner was asked to
// do, the database as it stood before the run and the rows of pub_diffusions
// after it, it lists every rule the written plan breaks.
//
// It deliberately shares no code with the planner (only the foundation's day
// arithmetic and the titling's planning-text decoder): whatever it expects is
// recomputed here from the rules, so that a fault in the planner is not
// copied into its judge.
//
// What a run may legitimately choose at random (which breaks of an hour keep
// a campaign, which self-promotion rotates out, the order inside a run of
// equal degree) is checked by the bounds the rules put on it, never by one
// expected outcome.
#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace ondi::verif {

// What the planner is given when it is created, and its clock.
struct TReglagesPlan
{
    int Maximum = 5;    // spots per break, as given (clamped to 0..20 here too)
    int Ratio = 3;      // advertiser spots per self-promotion
    QList<int> Minutes; // ad minutes of the hour
    struct TPeriode
    {
        qint64 Debut = 0;
        qint64 Fin = 0;
    };
    QList<TPeriode> Periodes; // as the request holds them
    int JoursAPlanifier = 7;  // N: the horizon is the end of today + N days
    int Masque = 127;         // weekdays to plan, bit 0 Monday
    qint64 Maintenant = 0;    // the run's clock (local Unix seconds)
    // Bounds of date_entree of the written rows; both 0: Maintenant.
    qint64 DateEntreeMin = 0;
    qint64 DateEntreeMax = 0;

    // Two rules the planner reads in their corrected form, and so does the
    // checker by default:
    // - a self-promotion's quantity means nothing, so its spots never carry
    //   the quantity error (the literal rule gives it to them when their
    //   quantity exceeds the breaks allowed to them);
    // - bit 4 marks a break where the cap had to take a spot whose campaign
    //   then misses its quantity (by the literal rule the cap always reaches
    //   the maximum, so bit 4 never appears).
    bool ErreurQuantiteAutopromotions = false;
    bool ErreurMaximumSurCoupe = true;
};

struct TCampagneVerif
{
    qint64 Id = 0;
    QString Nom;
    qint64 IdAnnonceur = 0; // 0: self-promotion
    bool Actif = true;
    int Jours = 127;       // bit 0 Monday
    int Heures = 0xFFFFFF; // bit h: hour h
    int Quantite = 0;
    int Degre = 0;
    qint64 Debut = 0;
    qint64 Fin = 0;
};

struct TAnnonceurVerif
{
    qint64 Id = 0;
    QString Nom;
};

struct TEmissionVerif
{
    QString Parametres; // the planning text of the broadcast
    bool PubDesactivee = false;
};

struct TLigneDiffusion
{
    qint64 Id = 0;
    qint64 Date = 0;
    qint64 DateEntree = 0;
    qint64 Rang = 0;
    qint64 IdCampagne = 0;
    qint64 Auditeurs = -2;
    qint64 Erreur = 0;
    qint64 Transmis = 0;
    std::optional<QString> NomCampagne;
    std::optional<QString> NomAnnonceur;

    bool operator==(const TLigneDiffusion &) const = default;
};

// The tables the planner reads, as they stood before its run.
struct TEtatPub
{
    QList<TCampagneVerif> Campagnes;
    QList<TAnnonceurVerif> Annonceurs;
    QList<TEmissionVerif> Emissions;
    QList<TLigneDiffusion> Diffusions;
};

// Reads from the open connection.
TEtatPub LireEtatPub();
QList<TLigneDiffusion> LireDiffusions();

struct TViolation
{
    QString Regle;    // a short stable name, e.g. "heure" or "quantite"
    qint64 Date = -1; // the break or the day concerned, -1 none
    qint64 IdCampagne = 0;
    QString Detail;

    // "2026-07-06 10:20 campagne 3 [heure] ..." (local reading of Date).
    QString Texte() const;
};

QList<TViolation> VerifierPlan(const TReglagesPlan &reglages, const TEtatPub &avant,
                               const QList<TLigneDiffusion> &apres);

// One violation per line; empty when there is none.
QString TexteViolations(const QList<TViolation> &violations);

// --- The rules' own small functions, recomputed independently ---------------

// The break pattern of n spots with k self-promotions ("P"/"A" only).
QString Schema(int n, int k);
// Entry p: the self-promotions that go with p advertiser spots; its last
// index is the most advertiser spots a break may hold.
QList<int> TableAutopromotions(int ratio, int maximum);

} // namespace ondi::verif
