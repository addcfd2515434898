/*
 * Draws a planner situation from a seed, stores it in the database, and adapts its settings and a
 * seeded random source to the planner's interface. The scenario is built in memory first; writing
 * it then replaces the contents of the tables concerned in one transaction. One generator serves
 * the whole scenario in code order, so adding, removing or moving a draw changes what existing
 * seeds produce.
 */
#include "ad_scenario.h"

#include "foundation/database.h"
#include "foundation/dates.h"
#include "titling/weekly_planning.h"

#include <algorithm>
#include <set>

namespace ondi::verif {

namespace {

constexpr qint64 kJour = 86400;

// Ranges are reduced with a plain modulo because the standard fixes the mt19937 sequence, while
// its distributions may give different values from one library to another. Callers must keep a <=
// b: b = a - 1 would make the divisor zero.
class Tirage
{
public:
    explicit Tirage(std::uint32_t graine)
        : m_gen(graine)
    {
    }
    // a to b, both included.
    int entre(int a, int b) { return a + int(m_gen() % std::uint32_t(b - a + 1)); }
    // 0 never succeeds and 100 always does, but both still spend a draw.
    bool chance(int pourcent) { return entre(1, 100) <= pourcent; }
    // Spends one draw per bit whether or not the bit is set, so the draws that follow do not
    // depend on the mask obtained. The result may be 0.
    int masque(int bits, int pourcent)
    {
        int m = 0;
        for (int i = 0; i < bits; ++i)
            if (chance(pourcent))
                m |= 1 << i;
        return m;
    }

private:
    std::mt19937 m_gen;
};

} // namespace

TScenario ScenarioAleatoire(std::uint32_t graine)
{
    Tirage t(graine);
    TScenario sc;
    TReglagesPlan &r = sc.Reglages;

    // The clock: some day of 2026, often in the middle of a minute.
    const qint64 jour0 = Moment(2026, 1, 5, 0, 0) + qint64(t.entre(0, 360)) * kJour;
    r.Maintenant = jour0 + t.entre(0, 86399);
    r.JoursAPlanifier = t.chance(85) ? t.entre(3, 6) : t.entre(7, 31);
    // About one scenario in twenty allows no spot at all.
    r.Maximum = t.chance(5) ? 0 : t.entre(1, 8);
    r.Ratio = t.entre(1, 5);
    r.Masque = t.chance(60) ? 127 : t.entre(1, 127);
    // Otherwise Minutes stays empty, a situation without any ad minute.
    if (!t.chance(4)) {
        std::set<int> minutes;
        const int n = t.entre(1, 4);
        // A duplicate leaves the set's size unchanged and is drawn again; the set also hands the
        // minutes over in ascending order.
        while (int(minutes.size()) < n)
            minutes.insert(t.chance(50) ? 15 * t.entre(0, 3) : t.entre(0, 59));
        r.Minutes = QList<int>(minutes.begin(), minutes.end());
    }

    // The periods: one to three runs of days, some reaching the horizon,
    // some starting yesterday or ending beyond the horizon, with random
    // times inside their first and last days.
    const int nPeriodes = t.entre(1, 3);
    // Day offsets count from today: -1 is yesterday.
    int jourLibre = t.entre(-1, 1);
    // A run starting too far past the horizon ends the loop, so fewer periods than drawn may
    // result, but at least one.
    for (int i = 0; i < nPeriodes && jourLibre <= r.JoursAPlanifier + 1; ++i) {
        const int a = jourLibre;
        const int b = (i == nPeriodes - 1 && t.chance(50)) ? r.JoursAPlanifier + t.entre(0, 2) : a + t.entre(0, 2);
        const qint64 debut = DebutJour(r.Maintenant) + a * kJour + (t.chance(50) ? 0 : t.entre(0, 86399));
        const qint64 fin = DebutJour(r.Maintenant) + b * kJour + (t.chance(50) ? 86399 : t.entre(0, 86399));
        // The end can fall before the start, either within one day or when the last run is cut to
        // the horizon: with 3 days ahead, a = 4 and b = 3 are possible. The period then shrinks to
        // a single instant.
        r.Periodes.append({debut, std::max(debut, fin)});
        // At least one day after b, so two runs do not share a day: b = 1 gives 2 to 4.
        jourLibre = b + 1 + t.entre(0, 2);
    }

    // Advertisers and campaigns.
    const int nAnnonceurs = t.entre(1, 3);
    for (int i = 1; i <= nAnnonceurs; ++i)
        sc.Etat.Annonceurs.append({i, QStringLiteral("Annonceur %1").arg(i)});
    const int nCampagnes = t.chance(20) ? t.entre(8, 14) : t.entre(2, 7);
    const int degres[] = {-10, 0, 0, 0, 5};
    for (int i = 1; i <= nCampagnes; ++i) {
        TCampagneVerif c;
        c.Id = i;
        c.Nom = QStringLiteral("Campagne %1").arg(i);
        const int genre = t.entre(1, 100);
        // About 30% are self-promotions (advertiser 0) and 3% point to advertiser 99, which has no
        // row because ids stop at 3.
        c.IdAnnonceur = genre <= 30 ? 0 : genre <= 33 ? 99 /* advertiser gone */ : t.entre(1, nAnnonceurs);
        c.Actif = t.chance(90);
        c.Jours = t.chance(60) ? 127 : t.masque(7, 60);
        // The density is itself drawn for each campaign, giving both sparse and well-filled hour
        // masks.
        c.Heures = t.chance(30) ? 0xFFFFFF : t.masque(24, t.entre(10, 60));
        c.Quantite = c.IdAnnonceur != 0 ? t.entre(0, 8) : (t.chance(20) ? t.entre(1, 4) : 0);
        c.Degre = degres[t.entre(0, 4)];
        c.Debut = r.Maintenant + qint64(t.entre(-5 * 86400, (r.JoursAPlanifier + 1) * 86400));
        if (t.chance(50))
            c.Debut = r.Maintenant - 30 * kJour;
        // Counted from the final start, so a campaign begun 30 days ago ends between 29 days 23
        // hours ago and 10 days from now: some are already over.
        c.Fin = c.Debut + qint64(t.entre(3600, 40 * 86400));
        sc.Etat.Campagnes.append(c);
    }

    // Broadcasts, some without ads (a minute range on some weekdays).
    const int nEmissions = t.entre(0, 3);
    for (int i = 0; i < nEmissions; ++i) {
        TJoursPlanning jours{};
        for (int j = 0; j < 7; ++j) {
            if (!t.chance(50))
                continue;
            const int debut = t.chance(30) ? 60 * t.entre(0, 23) : t.entre(0, 1439);
            // Clipped to the last minute of the day: 1400 + 100 becomes 1439, not 1500. Weekdays
            // skipped above stay zeroed.
            jours[j] = TPlageJour{1, debut, std::min(1439, debut + t.entre(0, 240))};
        }
        sc.Etat.Emissions.append({EncoderPlanning(jours), t.chance(70)});
    }

    // Rows already there: spots aired earlier today (some before a break
    // error row), and planned rows of an earlier run from yesterday to
    // beyond the horizon.
    qint64 id = 1;
    const auto ajouter = [&](qint64 date, qint64 rang, qint64 campagne, qint64 auditeurs, qint64 erreur) {
        TLigneDiffusion l;
        l.Id = id++;
        l.Date = date;
        l.DateEntree = r.Maintenant - 7 * kJour;
        l.Rang = rang;
        l.IdCampagne = campagne;
        l.Auditeurs = auditeurs;
        l.Erreur = erreur;
        // An audience of -2 marks a row still planned, which is never flagged as transmitted.
        l.Transmis = auditeurs >= -1 ? t.entre(0, 1) : 0;
        // Break error rows have campaign 0 and leave both names unset, which EcrireEtat stores as
        // NULL.
        if (campagne > 0) {
            l.NomCampagne = QStringLiteral("Campagne %1").arg(campagne);
            l.NomAnnonceur = QString();
        }
        sc.Etat.Diffusions.append(l);
    };
    // Rounded down to the minute: 09:59:30 gives 09:59:00.
    const qint64 minuteCourante = r.Maintenant - r.Maintenant % 60;
    for (qint64 debut = DebutJour(r.Maintenant) - kJour;
         debut <= DebutJour(r.Maintenant) + (r.JoursAPlanifier + 2) * kJour; debut += kJour) {
        const int n = t.entre(0, 6);
        for (int k = 0; k < n; ++k) {
            const qint64 date = debut + 60 * t.entre(0, 1439);
            // The current minute counts as past. About 80% of past spots get an audience of -1 or
            // more; the others stay at -2 like the future ones.
            const bool passe = date <= minuteCourante;
            const int nSpots = t.entre(1, 3);
            for (int q = 1; q <= nSpots; ++q)
                ajouter(date, q, t.entre(1, nCampagnes), passe && t.chance(80) ? t.entre(-1, 40) : -2, t.chance(10));
            if (t.chance(15))
                ajouter(date, 0, 0, passe ? -1 : -2, 2);
        }
    }
    // The current minute itself, when it was a break, has aired.
    if (t.chance(30))
        ajouter(minuteCourante, 1, t.entre(1, nCampagnes), t.entre(-1, 10), 0);
    return sc;
}

void EcrireEtat(const TEtatPub &etat)
{
    // The deletes and inserts take effect together, at valider().
    Transaction transaction;
    // Clears what the previous seed left in the same database; pub_requete is emptied and not
    // refilled.
    for (const char *table : {"pub_annonceurs", "pub_campagnes", "pub_diffusions", "pub_requete", "emissions"})
        Executer(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    for (const TAnnonceurVerif &a : etat.Annonceurs)
        Executer(
            QStringLiteral("INSERT INTO pub_annonceurs (id, nom, commentaire, login, passe) VALUES (?, ?, '', ?, '')"),
            {a.Id, a.Nom, QStringLiteral("login%1").arg(a.Id)});
    for (const TCampagneVerif &c : etat.Campagnes)
        Executer(QStringLiteral("INSERT INTO pub_campagnes (id, nom, repertoire_source, id_annonceur, actif, "
                                "diffusion_jours, diffusion_heures, diffusion_quantite, degre, periode_debut, "
                                "periode_fin, commentaire) VALUES (?, ?, '', ?, ?, ?, ?, ?, ?, ?, ?, '')"),
                 {c.Id, c.Nom, c.IdAnnonceur, int(c.Actif), c.Jours, c.Heures, c.Quantite, c.Degre, c.Debut, c.Fin});
    for (const TEmissionVerif &e : etat.Emissions)
        Executer(QStringLiteral("INSERT INTO emissions (message, parametres, repertoire, nom, podcast_repertoire, "
                                "podcast_nom, pub_desactivee) VALUES ('', ?, '', '', '', '', ?)"),
                 {e.Parametres, int(e.PubDesactivee)});
    for (const TLigneDiffusion &l : etat.Diffusions)
        Executer(QStringLiteral("INSERT INTO pub_diffusions (id, date, date_entree, rang, id_campagne, auditeurs, "
                                "erreur, transmis, nom_campagne, nom_annonceur) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {l.Id, l.Date, l.DateEntree, l.Rang, l.IdCampagne, l.Auditeurs, l.Erreur, l.Transmis,
                  l.NomCampagne ? QVariant(*l.NomCampagne) : QVariant(),
                  l.NomAnnonceur ? QVariant(*l.NomAnnonceur) : QVariant()});
    if (!transaction.valider())
        throw ErreurBase(QStringLiteral("the scenario could not be committed"));
}

// Maintenant is not copied here: the caller passes the clock through the calculation context.
TReglagesCalculPublicites ReglagesPlanificateur(const TReglagesPlan &reglages)
{
    TReglagesCalculPublicites p;
    p.Maximum = reglages.Maximum;
    p.Ratio = reglages.Ratio;
    p.Minutes = reglages.Minutes;
    for (const TReglagesPlan::TPeriode &periode : reglages.Periodes)
        p.Periodes.append(THoraire{periode.Debut, periode.Fin});
    p.JoursAPlanifier = reglages.JoursAPlanifier;
    p.Masque = reglages.Masque;
    return p;
}

TAleatoire AleatoireReproductible(std::uint32_t graine)
{
    // Shared ownership lets copies of the returned function advance one sequence instead of each
    // restarting it.
    auto gen = std::make_shared<std::mt19937>(graine);
    // Gives 0 to m - 1. With m <= 1 no draw is spent, and a modulo by zero is avoided.
    return [gen](int m) { return m <= 1 ? 0 : int((*gen)() % std::uint32_t(m)); };
}

} // namespace ondi::verif
