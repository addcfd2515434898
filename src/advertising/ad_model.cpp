#include "advertising/ad_model.h"

#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/texts.h"

#include <algorithm>

namespace ondi {

namespace {
constexpr qint64 kSecondesJour = 86400;

// One number of a stored period; anything but a plain decimal number reads as
// -3, below every accepted start.
qint64 nombreOuMoinsTrois(QStringView texte)
{
    bool ok = false;
    const qint64 v = texte.toLongLong(&ok);
    return ok ? v : -3;
}
} // namespace

QString LibelleAutopromotion()
{
    return QStringLiteral("* ") + Texte(555) + QStringLiteral(" *");
}

qint64 HorizonPublicites(qint64 maintenant, int jours)
{
    return FinJour(maintenant + qint64(jours) * kSecondesJour);
}

QString HorairesVersTexte(const THoraires &periodes)
{
    QString texte;
    for (const THoraire &p : periodes)
        texte += QString::number(p.Debut) + QLatin1Char('*') + QString::number(p.Fin) + QLatin1Char('|');
    return texte;
}

THoraires TexteVersHoraires(const QString &texte)
{
    // Read in place: the text comes from the database, which an import can
    // fill with anything, and copying the rest after every item would make a
    // long text take quadratic time at start-up.
    THoraires resultat;
    const QStringView vue(texte);
    qsizetype debut = 0;
    while (debut < vue.size()) {
        const qsizetype etoile = vue.indexOf(QLatin1Char('*'), debut);
        const qsizetype barre = vue.indexOf(QLatin1Char('|'), debut);
        if (etoile < 0 || barre < 0 || barre < etoile)
            break;
        const qint64 debutPeriode = nombreOuMoinsTrois(vue.sliced(debut, etoile - debut));
        const qint64 finPeriode = nombreOuMoinsTrois(vue.sliced(etoile + 1, barre - etoile - 1));
        if (debutPeriode < -2 || finPeriode < debutPeriode)
            break;
        resultat.append({debutPeriode, finPeriode});
        debut = barre + 1;
    }
    return resultat;
}

bool PlagesChevauchent(qint64 a, qint64 b, qint64 c, qint64 d)
{
    return !(b < c || d < a);
}

bool FusionnerPeriode(THoraires &periodes, qint64 Debut, qint64 Fin, int Jours, qint64 maintenant)
{
    const qint64 minuteSuivante = maintenant - (maintenant % 60 + 60) % 60 + 60;
    qint64 lo = std::max(DebutJour(Debut), minuteSuivante);
    qint64 hi = HorizonPublicites(maintenant, Jours);
    if (Fin != -1)
        hi = std::min(FinJour(Fin), hi);
    if (hi < lo)
        return false;
    for (qsizetype i = 0; i < periodes.size();) {
        const THoraire &p = periodes.at(i);
        if (PlagesChevauchent(p.Debut, p.Fin, lo, hi)) {
            lo = std::min(lo, p.Debut);
            hi = std::max(hi, p.Fin);
            periodes.removeAt(i);
        } else {
            ++i;
        }
    }
    qsizetype position = 0;
    while (position < periodes.size() && periodes.at(position).Debut < lo)
        ++position;
    periodes.insert(position, {lo, hi});
    return true;
}

TRequeteStockee LireRequetePublicites()
{
    TRequeteStockee requete;
    try {
        Requete r(QStringLiteral("SELECT date, horaires, jours FROM pub_requete"));
        if (r.suivante()) {
            requete.Echeance = r.entier(0);
            requete.Periodes = TexteVersHoraires(r.texte(1));
            requete.Jours = int(r.entier(2));
        }
    } catch (const ErreurBase &) {
        return {};
    }
    return requete;
}

void EcrireRequetePublicites(const THoraires &periodes, int jours, qint64 echeance)
{
    // Requests are made from inside other saves (a campaign stored with new
    // dates asks for one in the middle of the list's transaction). A failure
    // here must undo only this row's replacement, never the caller's work:
    // a savepoint, not a rollback of the whole transaction.
    Transaction transaction;
    Executer(QStringLiteral("SAVEPOINT requete_publicites"));
    try {
        Executer(QStringLiteral("DELETE FROM pub_requete"));
        Executer(QStringLiteral("INSERT INTO pub_requete (date, horaires, jours) VALUES (?, ?, ?)"),
                 {echeance, HorairesVersTexte(periodes), jours});
    } catch (...) {
        try {
            Executer(QStringLiteral("ROLLBACK TO requete_publicites"));
            Executer(QStringLiteral("RELEASE requete_publicites"));
            // Only this row's replacement is undone: the level ends as
            // committed, so that the caller's work goes on. The guard would
            // otherwise roll the whole transaction back.
            static_cast<void>(transaction.valider());
        } catch (const std::exception &) {
        }
        throw;
    }
    Executer(QStringLiteral("RELEASE requete_publicites"));
    if (!transaction.valider())
        throw ErreurBase(QStringLiteral("the ad planning request could not be committed"));
}

void SupprimerRequetePublicites()
{
    Executer(QStringLiteral("DELETE FROM pub_requete"));
}

// --- Planning objects --------------------------------------------------------

TSpot &TSpotList::AjouterSpot(qint64 idCampagne, qint64 idAnnonceur, int indexCampagne, int degre,
                              const QString &nomCampagne, const QString &nomAnnonceur)
{
    TSpot spot;
    spot.IdCampagne = idCampagne;
    spot.IdAnnonceur = idAnnonceur;
    spot.IndexCampagne = indexCampagne;
    spot.Degre = degre;
    spot.NomCampagne = nomCampagne;
    spot.NomAnnonceur = nomAnnonceur;
    Items.append(spot);
    return Items.last();
}

int TEcran::NombreSpotsAnnonceurs() const
{
    return int(std::count_if(Spots.Items.cbegin(), Spots.Items.cend(),
                             [](const TSpot &s) { return s.Selectionne && s.IdAnnonceur > 0; }));
}

int TEcran::IndexCampagne(qint64 idCampagne) const
{
    for (int i = 0; i < Spots.Count(); ++i)
        if (Spots[i].IdCampagne == idCampagne)
            return i;
    return -1;
}

void TEcran::SupprimerNonSelectionnes()
{
    Spots.Items.removeIf([](const TSpot &s) { return !s.Selectionne; });
}

TEcran &TEcranList::AjouterEcran(qint64 date)
{
    TEcran ecran;
    ecran.Date = date;
    Items.append(ecran);
    return Items.last();
}

void TJourPublicitaire::SupprimerEcransVides()
{
    Ecrans.Items.removeIf([](const TEcran &e) { return e.Spots.Count() == 0; });
}

TJourPublicitaire &TJourPublicitaireList::AjouterJour(qint64 debut)
{
    TJourPublicitaire jour;
    jour.Debut = debut;
    Items.append(jour);
    return Items.last();
}

} // namespace ondi
