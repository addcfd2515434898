// The planning of the days in memory and the run over the requested periods
// on the database.
#include "advertising/ad_planner.h"

#include "foundation/database.h"
#include "foundation/dates.h"
#include "titling/weekly_planning.h"

#include <QTimeZone>

#include <algorithm>

namespace ondi {

namespace {

constexpr qint64 kSecondesJour = 86400;

int heureDe(qint64 t)
{
    return int((t - DebutJour(t)) / 3600);
}

// The local clock shows the minute t that day: the hour it skips when
// summer time begins has no break (a spot booked there would never air).
bool minuteExiste(qint64 t)
{
    const QDateTime moment = DateHeureDepuisUnixLocale(t);
    return moment.isValid()
        && UnixLocale(QDateTime::fromSecsSinceEpoch(moment.toSecsSinceEpoch(), QTimeZone::utc())) == t;
}

TQuotaCampagne &quotaDe(QList<TQuotaCampagne> &quotas, const TSpot &spot)
{
    return quotas[spot.IndexCampagne];
}

void marquerErreurQuantite(TJourPublicitaire &jour, qint64 idCampagne)
{
    for (TEcran &ecran : jour.Ecrans.Items)
        for (TSpot &spot : ecran.Spots.Items)
            if (spot.IdCampagne == idCampagne)
                spot.Erreur = kErreurSpotQuantite;
}

// e. No break may hold more advertiser spots than pmax. Spots of campaigns
// with the most places to spare go first; only when none has any to spare
// is a spot cut that its campaign needed, and the break says so.
void plafonnerEcran(TEcran &ecran, QList<TQuotaCampagne> &quotas, int pmax, const TAleatoire &aleatoire)
{
    bool coupeNecessaire = false;
    while (ecran.NombreSpotsAnnonceurs() > pmax) {
        int plusGrandSurplus = -1;
        for (const TSpot &spot : ecran.Spots.Items) {
            if (!spot.Selectionne || spot.IdAnnonceur <= 0)
                continue;
            const TQuotaCampagne &q = quotaDe(quotas, spot);
            plusGrandSurplus = std::max(plusGrandSurplus, std::max(0, q.Places - q.Restant));
        }
        TClassement candidats;
        for (int i = 0; i < ecran.Spots.Count(); ++i) {
            const TSpot &spot = ecran.Spots[i];
            if (!spot.Selectionne || spot.IdAnnonceur <= 0)
                continue;
            const TQuotaCampagne &q = quotaDe(quotas, spot);
            if (std::max(0, q.Places - q.Restant) == plusGrandSurplus)
                AjouterClassement(candidats, i, 0, false);
        }
        TrierClassement(candidats, false, aleatoire);
        for (const TClassementObject &c : candidats) {
            if (ecran.NombreSpotsAnnonceurs() <= pmax)
                break;
            TSpot &spot = ecran.Spots[int(c.Index)];
            spot.Selectionne = false;
            --quotaDe(quotas, spot).Places;
            if (plusGrandSurplus == 0)
                coupeNecessaire = true;
        }
        if (plusGrandSurplus <= 0)
            break;
    }
    ecran.SupprimerNonSelectionnes();
    if (ecran.NombreSpotsAnnonceurs() > pmax || coupeNecessaire)
        ecran.Erreur |= kErreurEcranMaximum;
}

// f. Thins an advertiser campaign to what it still wants today, keeping
// every hour within one spot of the others.
void repartirCampagne(TJourPublicitaire &jour, TQuotaCampagne &quota, const TAleatoire &aleatoire)
{
    TClassement ecrans;
    int debutGroupe = 0;
    int heureGroupe = -1;
    for (int e = 0; e < jour.Ecrans.Count(); ++e) {
        if (jour.Ecrans[e].IndexCampagne(quota.Id) < 0)
            continue;
        const int heure = heureDe(jour.Ecrans[e].Date);
        if (heure != heureGroupe) {
            if (heureGroupe >= 0)
                MelangerSerie(ecrans, debutGroupe, int(ecrans.size()) - 1, aleatoire);
            debutGroupe = int(ecrans.size());
            heureGroupe = heure;
        }
        AjouterClassement(ecrans, e, 0, false);
    }
    if (heureGroupe >= 0)
        MelangerSerie(ecrans, debutGroupe, int(ecrans.size()) - 1, aleatoire);
    // The key is the rank inside the hour: the last ranks of every hour go
    // before any hour loses its first.
    int premierDuGroupe = 0;
    for (int i = 0; i < ecrans.size(); ++i) {
        if (i > 0
            && heureDe(jour.Ecrans[int(ecrans.at(i).Index)].Date)
                != heureDe(jour.Ecrans[int(ecrans.at(i - 1).Index)].Date))
            premierDuGroupe = i;
        ecrans[i].Cle = i - premierDuGroupe;
    }
    TrierClassement(ecrans, true, aleatoire);
    for (const TClassementObject &c : ecrans) {
        if (quota.Places <= quota.Restant)
            break;
        TEcran &ecran = jour.Ecrans[int(c.Index)];
        const int i = ecran.IndexCampagne(quota.Id);
        if (i >= 0) {
            ecran.Spots.Items.removeAt(i);
            --quota.Places;
        }
    }
}

// g. The self-promotions of break j: as many as its advertiser spots call
// for, the campaigns least heard earlier in the same hour first.
void choisirAutopromotions(TJourPublicitaire &jour, int j, int maximum, const QList<int> &table,
                           const TAleatoire &aleatoire)
{
    TEcran &ecran = jour.Ecrans[j];
    ecran.SupprimerNonSelectionnes();
    const int p = ecran.NombreSpotsAnnonceurs();
    const int voulu = p > 0 ? table.value(p, 0) : std::min(maximum, std::min(ecran.Spots.Count(), 1));

    const int heure = heureDe(ecran.Date);
    int premier = j;
    while (premier > 0 && heureDe(jour.Ecrans[premier - 1].Date) == heure
           && DebutJour(jour.Ecrans[premier - 1].Date) == DebutJour(ecran.Date))
        --premier;

    TClassement autopromotions;
    for (int i = 0; i < ecran.Spots.Count(); ++i) {
        const TSpot &spot = ecran.Spots[i];
        if (spot.IdAnnonceur != kIdAutopromotion)
            continue;
        int avant = 0;
        for (int e = premier; e < j; ++e)
            if (jour.Ecrans[e].IndexCampagne(spot.IdCampagne) >= 0)
                ++avant;
        AjouterClassement(autopromotions, i, avant, true);
    }
    TrierClassement(autopromotions, true, aleatoire);
    int restants = int(autopromotions.size());
    for (const TClassementObject &c : autopromotions) {
        if (restants <= voulu)
            break;
        ecran.Spots[int(c.Index)].Selectionne = false;
        --restants;
    }
    if (restants < voulu)
        ecran.Erreur += kErreurEcranAutopromotions;
    ecran.SupprimerNonSelectionnes();
}

// i. By degree, the lowest first; inside a degree at random, with the
// self-promotions spread among the advertiser spots.
void ordonnerEcran(TEcran &ecran, const TAleatoire &aleatoire)
{
    TClassement ordre;
    for (int i = 0; i < ecran.Spots.Count(); ++i)
        AjouterClassement(ordre, i, ecran.Spots[i].Degre, ecran.Spots[i].IdAnnonceur == kIdAutopromotion);
    TrierClassement(ordre, false, aleatoire);
    QList<TSpot> spots;
    spots.reserve(ordre.size());
    for (const TClassementObject &c : ordre)
        spots.append(ecran.Spots[int(c.Index)]);
    ecran.Spots.Items = spots;
}

} // namespace

TCarteSemaine CarteSemainePublicites(const QStringList &planningsSansPublicite)
{
    TCarteSemaine carte;
    carte.fill(true);
    for (const QString &texte : planningsSansPublicite) {
        const TJoursPlanning jours = DecoderPlanning(texte);
        for (int j = 0; j < 7; ++j) {
            const TPlageJour &plage = jours[j];
            if (plage.Actif == 0 || plage.Debut < 0 || plage.Fin < plage.Debut)
                continue;
            // Stored texts can come from an imported database: a minute
            // past the day must not block the next day, let alone run off
            // the end of the week.
            const int debut = std::clamp(int(plage.Debut), 0, kMinutesJour - 1);
            const int fin = std::clamp(int(plage.Fin), 0, kMinutesJour - 1);
            for (int m = debut; m <= fin; ++m)
                carte[j * kMinutesJour + m] = false;
        }
    }
    return carte;
}

QList<int> MinutesPublicites(const QStringList &items)
{
    QList<int> minutes;
    for (const QString &item : items) {
        bool ok = false;
        int m = item.trimmed().toInt(&ok);
        if (!ok)
            m = 0;
        if (m >= 0 && m <= 59)
            minutes.append(m);
    }
    // The settings list is sorted as text and can be edited by hand: "5"
    // would come after "30", and "5" next to "05" would give two breaks at
    // the same moment. The day's breaks must be in time order and distinct.
    std::sort(minutes.begin(), minutes.end());
    minutes.erase(std::unique(minutes.begin(), minutes.end()), minutes.end());
    return minutes;
}

QList<qint64> EcransDuJour(qint64 d, const QList<int> &minutes, const TCarteSemaine &carte)
{
    QList<qint64> ecrans;
    const qint64 debutJour = DebutJour(d);
    const int jour = JourSemaine(d) - 1;
    for (int h = heureDe(d); h < 24; ++h) {
        for (int m : minutes) {
            if (m < 0 || m > 59)
                continue;
            const qint64 t = debutJour + h * 3600 + m * 60;
            if (t >= d && carte[jour * kMinutesJour + h * 60 + m] && minuteExiste(t))
                ecrans.append(t);
        }
    }
    return ecrans;
}

void PlanifierJourPublicitaire(TJourPublicitaire &jour, const QList<qint64> &ecrans,
                               const QList<TCampagneJour> &campagnes, const QHash<qint64, int> &diffuses, int maximum,
                               const QList<int> &table, const TAleatoire &aleatoire)
{
    jour.Planifie = true;
    for (qint64 t : ecrans)
        jour.Ecrans.AjouterEcran(t);
    const int pmax = maximum - (table.isEmpty() ? 0 : table.last());

    // d. Every campaign in every break it may stand in.
    QList<TQuotaCampagne> quotas;
    for (const TCampagneJour &c : campagnes) {
        const bool autopromotion = c.IdAnnonceur == kIdAutopromotion;
        // A self-promotion has no quantity to reach: what is left in its
        // row from the time it had an advertiser must raise no error.
        const int restant = autopromotion ? 0 : std::max(0, c.Quantite - diffuses.value(c.Id, 0));
        if (!autopromotion && restant < 1)
            continue;
        TQuotaCampagne quota;
        quota.Id = c.Id;
        quota.Restant = restant;
        quota.Degre = c.Degre;
        quota.Autopromotion = autopromotion;
        quotas.append(quota);
        const int index = int(quotas.size()) - 1;
        int places = 0;
        for (TEcran &ecran : jour.Ecrans.Items) {
            if (ecran.Date < c.PeriodeDebut || ecran.Date > c.PeriodeFin)
                continue;
            if (!(c.Heures & (1 << heureDe(ecran.Date))))
                continue;
            ecran.Spots.AjouterSpot(c.Id, c.IdAnnonceur, index, c.Degre, c.NomCampagne, c.NomAnnonceur);
            ++places;
        }
        quotas[index].Places = places;
        if (places < restant)
            marquerErreurQuantite(jour, c.Id);
    }

    // e.
    for (TEcran &ecran : jour.Ecrans.Items)
        plafonnerEcran(ecran, quotas, pmax, aleatoire);

    // f.
    for (TQuotaCampagne &quota : quotas) {
        if (quota.Autopromotion)
            continue;
        if (quota.Restant < quota.Places)
            repartirCampagne(jour, quota, aleatoire);
        else if (quota.Places < quota.Restant)
            marquerErreurQuantite(jour, quota.Id);
    }

    // g.
    for (int j = 0; j < jour.Ecrans.Count(); ++j)
        choisirAutopromotions(jour, j, maximum, table, aleatoire);

    // h.
    jour.SupprimerEcransVides();

    // i.
    for (TEcran &ecran : jour.Ecrans.Items)
        ordonnerEcran(ecran, aleatoire);
}

// --- The run ---------------------------------------------------------------------

namespace {

// The spots of d's day that aired, or that are still to air from a break
// kept as prepared (after maintenant, before d). Aired rows after d count as
// well: they are kept, and a clock set back (or the repeated hour of autumn)
// puts them after the moment the day is planned from.
QHash<qint64, int> spotsDiffuses(qint64 d, qint64 maintenant)
{
    QHash<qint64, int> diffuses;
    Requete r(QStringLiteral("SELECT id_campagne, COUNT(*) AS total FROM pub_diffusions WHERE id_campagne>0 "
                             "AND date>=? AND date<=? AND (auditeurs>=-1 OR (rang>0 AND date>? AND date<?)) "
                             "GROUP BY id_campagne"));
    r.lier(1, DebutJour(d)).lier(2, FinJour(d)).lier(3, maintenant).lier(4, d);
    while (r.suivante())
        diffuses.insert(r.entier(0), int(r.entier(1)));
    return diffuses;
}

QList<TCampagneJour> campagnesDuJour(qint64 d)
{
    QList<TCampagneJour> campagnes;
    Requete r(QStringLiteral(
        "SELECT T1.id, diffusion_quantite, periode_debut, periode_fin, diffusion_heures, id_annonceur, degre, "
        "T1.nom AS nom_campagne, T2.nom AS nom_annonceur FROM pub_campagnes AS T1 LEFT JOIN pub_annonceurs AS T2 "
        "ON T2.id=T1.id_annonceur WHERE T1.actif AND (diffusion_quantite>0 OR id_annonceur=0) AND "
        "(periode_debut<=? AND periode_fin>=?) AND (diffusion_jours & (1 << ?)) ORDER BY T1.id"));
    r.lier(1, FinJour(d)).lier(2, d).lier(3, JourSemaine(d) - 1);
    while (r.suivante()) {
        TCampagneJour c;
        c.Id = r.entier(0);
        c.Quantite = int(r.entier(1));
        c.PeriodeDebut = r.entier(2);
        c.PeriodeFin = r.entier(3);
        c.Heures = int(r.entier(4));
        c.IdAnnonceur = r.entier(5);
        c.Degre = int(r.entier(6));
        c.NomCampagne = r.texte(7);
        c.NomAnnonceur = r.estNul(8) ? QString() : r.texte(8);
        campagnes.append(c);
    }
    return campagnes;
}

QStringList planningsSansPublicite()
{
    QStringList textes;
    Requete r(QStringLiteral("SELECT parametres FROM emissions WHERE pub_desactivee<>0"));
    while (r.suivante())
        textes.append(r.texte(0));
    return textes;
}

void ecrireJour(const TJourPublicitaire &jour, const std::function<qint64()> &maintenant)
{
    for (const TEcran &ecran : jour.Ecrans.Items) {
        if (ecran.Erreur != 0)
            Executer(QStringLiteral("INSERT INTO pub_diffusions (date_entree, date, erreur) VALUES (?, ?, ?)"),
                     {maintenant(), ecran.Date, int(ecran.Erreur)});
        for (int q = 0; q < ecran.Spots.Count(); ++q) {
            const TSpot &spot = ecran.Spots[q];
            Executer(QStringLiteral("INSERT INTO pub_diffusions (date_entree, date, rang, id_campagne, erreur, "
                                    "nom_campagne, nom_annonceur) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     {maintenant(), ecran.Date, q + 1, spot.IdCampagne, int(spot.Erreur), spot.NomCampagne,
                      spot.NomAnnonceur.isNull() ? QStringLiteral("") : spot.NomAnnonceur});
        }
    }
}

} // namespace

TBilanCalculPublicites CalculerPublicites(const TReglagesCalculPublicites &reglages,
                                          const TContexteCalculPublicites &contexte)
{
    const std::function<qint64()> maintenant = contexte.Maintenant ? contexte.Maintenant
                                                                   : std::function<qint64()>(MaintenantUnixLocale);
    const TAleatoire aleatoire = contexte.Aleatoire ? contexte.Aleatoire : AleatoireSysteme();

    const int maximum = std::clamp(reglages.Maximum, 0, 20);
    const int ratio = std::clamp(reglages.Ratio, 1, 20);
    const QList<int> table = CalculerTableAutopromotions(ratio, maximum);
    const int jours = reglages.JoursAPlanifier;

    TBilanCalculPublicites bilan;
    bilan.Masque = reglages.Masque;

    int periode = 0;
    try {
        const TCarteSemaine carte = CarteSemainePublicites(planningsSansPublicite());

        bool horizonAtteint = false;
        qint64 dernierJour = -1;
        for (; periode < reglages.Periodes.size(); ++periode) {
            const THoraire &demande = reglages.Periodes.at(periode);
            const qint64 t = maintenant();
            const qint64 minuteSuivante = t - (t % 60 + 60) % 60 + 60;
            const qint64 horizon = HorizonPublicites(t, jours);
            const qint64 debut = std::max({DebutJour(demande.Debut), minuteSuivante, contexte.EcransPrepares + 60});
            const qint64 fin = std::min(FinJour(demande.Fin), horizon);
            if (fin == horizon)
                horizonAtteint = true;

            // The period's deletions and insertions land together or not at
            // all: the break driver never finds a day emptied but not yet
            // planned again, and a failure leaves the old plan whole. A
            // COMMIT that fails (disk full) rolls the period back too, and
            // the run must then report it instead of passing for a success
            // whose request is gone.
            Transaction transaction;
            TJourPublicitaireList liste;
            qint64 d = debut;
            dernierJour = std::max(d, dernierJour);
            if (!reglages.Minutes.isEmpty()) {
                while (d <= fin) {
                    TJourPublicitaire &jour = liste.AjouterJour(d);
                    if (reglages.Masque & (1 << (JourSemaine(d) - 1))) {
                        // Only what is still planned: an aired row is the record the
                        // advertisers' reports and bills are made from, and the clock
                        // set back puts aired rows after d.
                        Executer(QStringLiteral("DELETE FROM pub_diffusions WHERE date>=? AND date<=? AND "
                                                "auditeurs<-1"),
                                 {d, FinJour(d)});
                        PlanifierJourPublicitaire(jour, EcransDuJour(d, reglages.Minutes, carte), campagnesDuJour(d),
                                                  spotsDiffuses(d, t), maximum, table, aleatoire);
                    }
                    d = DebutJour(d) + kSecondesJour;
                    dernierJour = std::max(d, dernierJour);
                }
            }
            for (const TJourPublicitaire &jour : liste.Items)
                ecrireJour(jour, maintenant);
            if (periode == reglages.Periodes.size() - 1 && horizonAtteint)
                Executer(QStringLiteral("DELETE FROM pub_diffusions WHERE date>? AND date<=? AND auditeurs<-1"),
                         {dernierJour, HorizonPublicites(maintenant(), jours)});
            if (!transaction.valider())
                throw ErreurBase(QStringLiteral("the plan of the period could not be committed"));
        }
    } catch (const std::exception &e) {
        bilan.Reussi = false;
        bilan.Erreur = QString::fromUtf8(e.what());
        bilan.PeriodesNonEcrites = reglages.Periodes.mid(periode);
    }
    return bilan;
}

} // namespace ondi
