// What the whole advertising subsystem shares: the meaning of the rows of the
// advertising tables, the pending re-planning request (its periods, their
// merge, their text form and the row of pub_requete that keeps it), and the
// planning objects the planner builds in memory (days, breaks, spots).
//
// Campaigns and advertisers themselves (TCampagne, TAnnonceur) are list
// items (advertising/ad_lists.h): they are loaded and saved through the
// list store and only read here.
//
// All moments are local Unix seconds (foundation/dates.h).
#pragma once

#include <QList>
#include <QString>

namespace ondi {

// --- pub_diffusions ----------------------------------------------------------

// `auditeurs`: planned and not aired yet (the column default); aired without
// a listener count; 0 or more is the count. A row has aired when >= -1.
constexpr int kAuditeursPlanifie = -2;
constexpr int kAuditeursInconnus = -1;

// `erreur` of a spot row (id_campagne > 0).
constexpr int kErreurSpotQuantite = 1; // the daily quantity cannot be reached
// `erreur` bits of a break error row (id_campagne 0, rang 0).
constexpr int kErreurEcranAutopromotions = 2; // too few self-promotions
constexpr int kErreurEcranMaximum = 4;        // spots cut to the maximum

// `transmis`: state of the row for the advertisers' web report.
constexpr int kTransmisAEnvoyer = 0;
constexpr int kTransmisEnCours = -1;
constexpr int kTransmisEnvoye = 1;

// The pseudo-advertiser of self-promotions (no row in pub_annonceurs).
constexpr qint64 kIdAutopromotion = 0;

// "* Autopromotion *" in the language in force: the first item of the
// advertiser list.
QString LibelleAutopromotion();

// --- Days to plan ------------------------------------------------------------

// "Publicités Jours": the planning horizon is the end of the day that lies
// that many days after today.
constexpr int kJoursPublicitesMin = 3;
constexpr int kJoursPublicitesMax = 31;
constexpr int kJoursPublicitesDefaut = 7;

// 23:59:59 of the day jours days after maintenant's.
qint64 HorizonPublicites(qint64 maintenant, int jours);

// --- The re-planning request -------------------------------------------------

struct THoraire
{
    qint64 Debut = 0;
    qint64 Fin = 0;
    bool operator==(const THoraire &) const = default;
};
// Sorted by start, without overlaps.
using THoraires = QList<THoraire>;

struct TProgrammationPublicites
{
    bool EnAttente = false;
    qint64 Echeance = 0; // local Unix seconds from which the planner may start
    int Jours = 0;       // weekday mask, bit 0 Monday, at most 127
    THoraires Periodes;
};

// "100*199|300*399|" for [100, 199] and [300, 399].
QString HorairesVersTexte(const THoraires &periodes);
// The reverse; the first malformed item ends the reading, the items before
// it are kept. A number that does not read reads as -3 (and so fails).
THoraires TexteVersHoraires(const QString &texte);

// [a, b] and [c, d] overlap, bounds included.
bool PlagesChevauchent(qint64 a, qint64 b, qint64 c, qint64 d);

// Adds [Debut, Fin] (Debut -1: from the next minute; Fin -1: to the horizon),
// widened to whole days and cut to [next minute, horizon of Jours days],
// absorbing every stored period it overlaps (ends included). False, and
// nothing changes, when nothing of it is left after the cut.
bool FusionnerPeriode(THoraires &periodes, qint64 Debut, qint64 Fin, int Jours, qint64 maintenant);

struct TRequeteStockee
{
    qint64 Echeance = 0; // 0 or less: due at once
    THoraires Periodes;
    int Jours = 0;
};
// The row of pub_requete; the empty request when there is none or on any
// database error.
TRequeteStockee LireRequetePublicites();
// Replaces the row of pub_requete (one row afterwards). Throws ErreurBase;
// the stored row and an enclosing transaction are then left as they were.
// Outside a transaction a failed commit throws too, the former row kept.
void EcrireRequetePublicites(const THoraires &periodes, int jours, qint64 echeance);
// Removes the stored request. Throws ErreurBase.
void SupprimerRequetePublicites();

// --- Planning objects (one planner run) --------------------------------------

struct TSpot
{
    qint64 IdCampagne = 0;
    qint64 IdAnnonceur = 0; // 0: self-promotion
    int IndexCampagne = -1; // in the campaign table of the day
    int Degre = 0;
    quint8 Erreur = 0; // kErreurSpotQuantite or 0
    QString NomCampagne;
    QString NomAnnonceur;
    bool Selectionne = true; // false: removed at the next clean-up
};

class TSpotList
{
public:
    TSpot &AjouterSpot(qint64 idCampagne, qint64 idAnnonceur, int indexCampagne, int degre, const QString &nomCampagne,
                       const QString &nomAnnonceur);
    int Count() const { return int(Items.size()); }
    TSpot &operator[](int i) { return Items[i]; }
    const TSpot &operator[](int i) const { return Items[i]; }

    QList<TSpot> Items;
};

struct TEcran
{
    qint64 Date = 0;   // local Unix time of the break
    quint8 Erreur = 0; // kErreurEcran* bits
    TSpotList Spots;

    // Selected spots of advertisers (id above 0).
    int NombreSpotsAnnonceurs() const;
    // Index of the first spot of the campaign, -1 when none.
    int IndexCampagne(qint64 idCampagne) const;
    // Keeps the order of the spots left.
    void SupprimerNonSelectionnes();
};

class TEcranList
{
public:
    TEcran &AjouterEcran(qint64 date);
    int Count() const { return int(Items.size()); }
    TEcran &operator[](int i) { return Items[i]; }
    const TEcran &operator[](int i) const { return Items[i]; }

    QList<TEcran> Items;
};

struct TJourPublicitaire
{
    qint64 Debut = 0;      // 00:00:00, or the period's start on its first day
    bool Planifie = false; // false: a day of the period outside the weekday mask, left as stored
    TEcranList Ecrans;

    void SupprimerEcransVides();
};

class TJourPublicitaireList
{
public:
    TJourPublicitaire &AjouterJour(qint64 debut);
    int Count() const { return int(Items.size()); }
    TJourPublicitaire &operator[](int i) { return Items[i]; }
    const TJourPublicitaire &operator[](int i) const { return Items[i]; }

    QList<TJourPublicitaire> Items;
};

// One element of a ranking list.
struct TClassementObject
{
    qint64 Index = 0; // the index, or the campaign id, of what is ranked
    int Cle = 0;      // sort key
    bool Autopromotion = false;
};
using TClassement = QList<TClassementObject>;

} // namespace ondi
