/*
 * Builds the advertising trees in memory from pub_diffusions, keeps the view's state across
 * rebuilds, and turns nodes into texts, hints, images and an indented export. A build runs in a
 * fixed order: set the EnConstruction flag, record the old nodes' state with MemoriserEtatArbre,
 * empty the tree, add day, break, spot and note nodes from the rows, then give the state back with
 * RestaurerEtatArbre. Nodes are owned by their parent's list, or by Racines for the days, so a raw
 * node pointer dies with the next Vider. The text and image functions only read a node and its
 * ancestors, and the export is built on them.
 */
#include "advertising/ad_trees.h"

#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/datetime_format.h"
#include "foundation/encodings.h"
#include "foundation/safe_format.h"
#include "foundation/texts.h"

#include <QHash>
#include <QPair>
#include <QSaveFile>

#include <algorithm>

namespace ondi {

// --- Nodes -------------------------------------------------------------------------------

int TNoeudPublicite::Niveau() const
{
    // Counts the ancestors: a day gives 0, its break 1, a spot 2 and the note under a spot 3.
    // These four depths are the ones Etats has room for.
    int niveau = 0;
    for (const TNoeudPublicite *p = Parent; p; p = p->Parent)
        ++niveau;
    return niveau;
}

// The row number is taken before the push, so it equals the index the node gets. It stays right as
// long as children are only appended. The node lives on the heap, so the returned pointer survives
// later growth of Enfants.
TNoeudPublicite *TNoeudPublicite::Ajouter(const TPublicitePlanningItem &donnees)
{
    auto noeud = std::make_unique<TNoeudPublicite>();
    noeud->Donnees = donnees;
    noeud->Parent = this;
    noeud->m_ligne = int(Enfants.size());
    Enfants.push_back(std::move(noeud));
    return Enfants.back().get();
}

// Parent stays null here, and that is what marks a day: Niveau, dateDuJour and the export all
// climb until they meet it.
TNoeudPublicite *TArbrePublicites::AjouterRacine(const TPublicitePlanningItem &donnees)
{
    auto noeud = std::make_unique<TNoeudPublicite>();
    noeud->Donnees = donnees;
    noeud->m_ligne = int(Racines.size());
    Racines.push_back(std::move(noeud));
    return Racines.back().get();
}

// PremierVisible points into the nodes about to be destroyed, so it goes first. Etats is left
// alone on purpose of order: a rebuild records the states before this call and reads them back
// after it.
void TArbrePublicites::Vider()
{
    PremierVisible = nullptr;
    Racines.clear();
}

namespace {

// Goes depth first, adding a node before its children. The recursion is shallow, since the builds
// below nest four levels at most.
void parcourir(const std::vector<std::unique_ptr<TNoeudPublicite>> &noeuds, QList<TNoeudPublicite *> &liste)
{
    for (const auto &n : noeuds) {
        liste.append(n.get());
        parcourir(n->Enfants, liste);
    }
}

} // namespace

// The list is a snapshot of borrowed pointers: nodes added later are not in it, and Vider leaves
// its pointers dangling.
QList<TNoeudPublicite *> TArbrePublicites::Noeuds() const
{
    QList<TNoeudPublicite *> liste;
    parcourir(Racines, liste);
    return liste;
}

QList<TNoeudPublicite *> TArbrePublicites::Selection() const
{
    QList<TNoeudPublicite *> liste;
    for (TNoeudPublicite *n : Noeuds()) {
        if (n->Selectionne)
            liste.append(n);
    }
    return liste;
}

// --- State across rebuilds -----------------------------------------------------------------

void MemoriserEtatArbre(TArbrePublicites &arbre)
{
    for (auto &liste : arbre.Etats)
        liste.clear();
    for (const TNoeudPublicite *n : arbre.Noeuds()) {
        // Compared by address, so PremierVisible must still point into the tree being recorded.
        // This is why recording comes before Vider.
        const bool premier = n == arbre.PremierVisible;
        const int niveau = n->Niveau();
        if (niveau >= int(arbre.Etats.size()))
            continue;
        arbre.Etats[niveau].append(
            {n->Donnees.Date, n->Donnees.IdCampagne, n->Developpe, n->Selectionne, n->Focus, premier});
    }
}

const TNoeudPublicite *RestaurerEtatArbre(TArbrePublicites &arbre)
{
    arbre.PremierVisible = nullptr;
    // The first record of each (time, campaign) per level.
    std::array<QHash<QPair<qint64, qint64>, int>, 4> index;
    // Etats is indexed by position, with one hash per level, so the lookup below costs the same
    // however many nodes there are. The lists must not change until the second loop has read them.
    for (int niveau = 0; niveau < int(arbre.Etats.size()); ++niveau) {
        const auto &liste = arbre.Etats[niveau];
        // From the last to the first: the first record of a key stays.
        for (int i = int(liste.size()) - 1; i >= 0; --i) {
            // Days and breaks are known by their time alone. From level 2 on the campaign tells
            // the spots of one break apart. Nodes without a campaign, such as the intro, the end
            // and the notes of a break, all have id 0 and so share one key, whose first record
            // wins.
            const qint64 campagne = niveau >= 2 ? liste.at(i).IdCampagne : 0;
            index[niveau].insert({liste.at(i).Date, campagne}, i);
        }
    }
    for (TNoeudPublicite *n : arbre.Noeuds()) {
        const int niveau = n->Niveau();
        if (niveau >= int(arbre.Etats.size()))
            continue;
        const qint64 campagne = niveau >= 2 ? n->Donnees.IdCampagne : 0;
        const auto it = index[niveau].constFind({n->Donnees.Date, campagne});
        // A node with no record is new since the last build and keeps its default flags:
        // collapsed, not selected, not focused.
        if (it == index[niveau].constEnd())
            continue;
        const TArbrePublicites::TEtatNoeud &e = arbre.Etats[niveau].at(it.value());
        n->Developpe = e.Developpe;
        n->Selectionne = e.Selectionne;
        n->Focus = e.Focus;
        if (e.PremierVisible)
            arbre.PremierVisible = n;
    }
    for (auto &liste : arbre.Etats)
        liste.clear();
    return arbre.PremierVisible;
}

// --- Settings ---------------------------------------------------------------------------

TClesConfiguration ClesConfigurationArbresPublicites(TReglagesArbresPublicites &r)
{
    // The keys returned here hold references to r, as the day's two functions plainly do, so r
    // must outlive them.
    TClesConfiguration cles;
    cles.push_back(CleBooleenne(QStringLiteral("Publicités montrer logos"), r.MontrerLogos, true));
    cles.push_back(CleEntiere(QStringLiteral("Publicités Historique jours"), r.HistoriqueJours, 15, kHistoriqueJoursMin,
                              kHistoriqueJoursMax));
    cles.push_back(CleBooleenne(QStringLiteral("Publicités Historique affichage"), r.HistoriqueAujourdhui, true));
    // The chosen day alone (its 00:00:00); today when missing.
    const QString cleJour = QStringLiteral("Publicités Historique affichage jour");
    cles.push_back({cleJour,
                    [cleJour, &r] {
                        bool ok = false;
                        const qint64 jour = LireConfiguration(cleJour).trimmed().toLongLong(&ok);
                        // A text that is not a number, or a value of zero or less, falls back to
                        // now. DebutJour then cuts either case to midnight, so HistoriqueJour
                        // holds a whole day after any read.
                        r.HistoriqueJour = DebutJour(ok && jour > 0 ? jour : MaintenantUnixLocale());
                    },
                    [cleJour, &r] {
                        // An unset day, -1 by default, is written as today's midnight rather than
                        // as -1.
                        const qint64 jour = r.HistoriqueJour > 0 ? r.HistoriqueJour : MaintenantUnixLocale();
                        EcrireConfiguration(cleJour, QString::number(DebutJour(jour)));
                    }});
    cles.push_back(CleEntiere(QStringLiteral("Publicités Historique largeur"), r.HistoriqueLargeur, 130, 20, 2000));
    return cles;
}

// --- Building -----------------------------------------------------------------------------

void AjouterEcransVides(TNoeudPublicite &jour, qint64 debut, qint64 fin, qint64 maintenant, const QList<int> &minutes,
                        int *numero)
{
    // Nothing is offered in the past: for today the start moves up to maintenant, for a later day
    // debut already lies beyond it. An interval left empty by this adds no node.
    const qint64 depart = std::max(debut, maintenant);
    if (depart >= fin)
        return;
    const qint64 jour0 = DebutJour(depart);
    const int heureDepart = int((depart - jour0) / 3600);
    // fin is exclusive, so fin - 1 gives the last hour to visit. With minutes 15 and 45, a start
    // at 10:20 and fin at 12:00, the hours are 10 and 11 and the nodes are 10:45, 11:15 and 11:45.
    // When fin is the next midnight, fin - 1 still falls in hour 23.
    const int heureFin = int(std::min<qint64>((fin - 1 - jour0) / 3600, 23));
    for (int h = heureDepart; h <= heureFin; ++h) {
        for (int minute : minutes) {
            const qint64 t = jour0 + qint64(h) * 3600 + qint64(minute) * 60;
            // The hours are taken whole, so the first and last ones can hold minutes outside the
            // interval, like 10:15 for a start at 10:20.
            if (t < depart || t >= fin)
                continue;
            TPublicitePlanningItem d;
            d.Nature = kNatureEcranVide;
            d.Date = t;
            // The counter belongs to the caller, which passes the same one for each gap of a day,
            // so the numbers run on from one gap to the next.
            d.Rang = ++*numero;
            jour.Ajouter(d);
        }
    }
}

namespace {

// Holds EnConstruction up for the length of a build and lowers it on every way out, exceptions
// included. Without that, one failed build would make all later ones be skipped. Copying is
// forbidden because the first copy destroyed would lower the flag too early.
class GardeConstruction final
{
public:
    explicit GardeConstruction(TArbrePublicites &arbre)
        : m_arbre(arbre)
    {
        m_arbre.EnConstruction = true;
    }
    ~GardeConstruction() { m_arbre.EnConstruction = false; }
    GardeConstruction(const GardeConstruction &) = delete;
    GardeConstruction &operator=(const GardeConstruction &) = delete;

private:
    TArbrePublicites &m_arbre;
};

TPublicitePlanningItem noeudSimple(int nature, qint64 date)
{
    TPublicitePlanningItem d;
    d.Nature = nature;
    d.Date = date;
    return d;
}

// One day of the programme: false on a database error.
bool construireJourProgrammation(TNoeudPublicite &jour, const TParametresProgrammation &p, bool &erreurJour)
{
    const qint64 d0 = jour.Donnees.Date;
    // The day's last second: it is an inclusive bound in the query below, and d1 + 1 serves as the
    // exclusive end for the empty breaks.
    const qint64 d1 = FinJour(d0);
    TNoeudPublicite *ecran = nullptr;
    int numeroEcran = 0;
    int numeroVide = 0;
    // Empty breaks fill the ad minutes after the previous break (or from the
    // day's start) up to the next one; a real break's own minute is never
    // one of them.
    qint64 debutVides = d0;

    // Finishes the current break. The end node must follow the last spot, so it can only be added
    // once the next break or the end of the rows is reached. The break's error is passed up to the
    // day here, after all its rows have been seen.
    const auto fermerEcran = [&] {
        if (!ecran)
            return;
        if (p.MontrerLogos)
            ecran->Ajouter(noeudSimple(kNatureFin, ecran->Donnees.Date));
        if (ecran->Donnees.Erreur)
            erreurJour = true;
    };

    Requete r(QStringLiteral(
        "SELECT date, erreur, rang, id_campagne, id_annonceur, pub_campagnes.nom, pub_annonceurs.nom, date_entree "
        "FROM pub_diffusions LEFT JOIN pub_campagnes ON id_campagne=pub_campagnes.id "
        "LEFT JOIN pub_annonceurs ON id_annonceur=pub_annonceurs.id "
        "WHERE date>=? AND date<=? ORDER BY date ASC, rang ASC"));
    // Today's rows start at the present moment, a later day's at its midnight.
    r.lier(1, std::max(d0, p.Maintenant)).lier(2, d1);
    while (r.suivante()) {
        const qint64 date = r.entier(0);
        const int erreur = int(r.entier(1));
        const qint64 idCampagne = r.entier(3);
        // The rows come sorted by time, so a change of date is enough to tell that a new break
        // starts.
        if (!ecran || ecran->Donnees.Date != date) {
            // Added before the new break's node, which keeps the day's children in time order. The
            // break's own time is the exclusive end of the gap.
            if (p.MontrerLogos)
                AjouterEcransVides(jour, debutVides, date, p.Maintenant, p.Minutes, &numeroVide);
            fermerEcran();
            TPublicitePlanningItem d;
            d.Nature = kNatureEcran;
            d.Date = date;
            d.DateEntree = r.entier(7);
            d.Rang = ++numeroEcran;
            ecran = jour.Ajouter(d);
            // The day node takes the time and planning moment of each break in turn and so ends
            // with those of its last one. Its Date is then no longer midnight: code that needs the
            // day must pass it through DebutJour. The planning moment is what BulleNoeudPublicite
            // shows.
            jour.Donnees.Date = date;
            jour.Donnees.DateEntree = d.DateEntree;
            debutVides = date + 1;
        }
        if (idCampagne > 0) {
            // Looks for a spot rather than for an empty list, since the planner's notes may
            // already stand under the break. The intro goes in just before the first spot, once
            // per break.
            const bool premier = std::none_of(ecran->Enfants.begin(), ecran->Enfants.end(),
                                              [](const auto &n) { return n->Donnees.Nature == kNatureSpot; });
            if (p.MontrerLogos && premier)
                ecran->Ajouter(noeudSimple(kNatureIntro, date));
            TPublicitePlanningItem d;
            d.Nature = kNatureSpot;
            d.Date = date;
            d.DateEntree = r.entier(7);
            d.Rang = int(r.entier(2));
            d.IdCampagne = idCampagne;
            d.IdAnnonceur = r.entier(4);
            d.NomCampagne = r.texte(5);
            d.NomAnnonceur = r.texte(6);
            d.Erreur = erreur != 0;
            TNoeudPublicite *spot = ecran->Ajouter(d);
            if (d.Erreur) {
                spot->Ajouter(noeudSimple(kNoteQuantite, date));
                ecran->Donnees.Erreur = true;
            }
        } else if (erreur > 0) {
            if (erreur & 2)
                ecran->Ajouter(noeudSimple(kNoteAutopromotions, date));
            if (erreur & 4)
                ecran->Ajouter(noeudSimple(kNoteSpotsCoupes, date));
            ecran->Donnees.Erreur = true;
        }
    }
    // The loop closes a break only when another one follows, so the last is closed here. The empty
    // breaks after it come next, up to the end of the day.
    fermerEcran();
    if (p.MontrerLogos)
        AjouterEcransVides(jour, debutVides, d1 + 1, p.Maintenant, p.Minutes, &numeroVide);
    return true;
}

} // namespace

int ConstruireArbreProgrammation(TArbrePublicites &arbre, const TParametresProgrammation &p)
{
    // Checked before the guard is made: a guard created here and destroyed on return would lower
    // the flag of the build already under way.
    if (arbre.EnConstruction)
        return -1;
    GardeConstruction garde(arbre);
    MemoriserEtatArbre(arbre);
    arbre.Vider();
    if (p.EnAttente) {
        RestaurerEtatArbre(arbre);
        return kImageEnAttente;
    }
    bool erreur = false;
    try {
        for (int j = 0; j <= p.JoursAPlanifier; ++j) {
            TPublicitePlanningItem d;
            d.Nature = kNatureJour;
            // Dates are local seconds, so adding 86400 per step moves one calendar day. With
            // JoursAPlanifier at 7, j runs from 0 to 7 and gives eight days, today first.
            d.Date = DebutJour(p.Maintenant + qint64(j) * 86400);
            d.Rang = j;
            TNoeudPublicite *jour = arbre.AjouterRacine(d);
            bool erreurJour = false;
            // Runs after a day is built and also when its build throws, so that an error found
            // before the failure still shows on that day's node.
            const auto marquer = [&] {
                jour->Donnees.Erreur = jour->Donnees.Erreur || erreurJour;
                erreur = erreur || jour->Donnees.Erreur;
            };
            try {
                construireJourProgrammation(*jour, p, erreurJour);
            } catch (...) {
                marquer();
                throw;
            }
            marquer();
        }
    } catch (const ErreurBase &) {
        // The days built so far stay in the tree, and the state is given back to them below as
        // after a full build.
        erreur = true;
    }
    RestaurerEtatArbre(arbre);
    return erreur ? kImageErreur : kImageCorrect;
}

bool ConstruireArbreHistoriquePublicites(TArbrePublicites &arbre, qint64 maintenant, qint64 dernierJour, int nbJours)
{
    if (arbre.EnConstruction)
        return false;
    GardeConstruction garde(arbre);
    MemoriserEtatArbre(arbre);
    arbre.Vider();
    bool reussi = true;
    try {
        const qint64 dernier = DebutJour(dernierJour);
        for (int p = 0; p < nbJours; ++p) {
            TPublicitePlanningItem d;
            d.Nature = kNatureJour;
            // Counts back from the last day so that the oldest comes first: with 15 days, p = 0
            // lies 14 days before dernier and p = 14 is dernier itself.
            d.Date = DebutJour(dernier - qint64(nbJours - 1 - p) * 86400);
            d.Rang = p;
            TNoeudPublicite *jour = arbre.AjouterRacine(d);
            Requete r(QStringLiteral("SELECT date, erreur, rang, id_campagne, id_annonceur, nom_campagne, "
                                     "nom_annonceur, date_entree, auditeurs FROM pub_diffusions "
                                     "LEFT JOIN pub_campagnes ON id_campagne=pub_campagnes.id "
                                     "LEFT JOIN pub_annonceurs ON id_annonceur=pub_annonceurs.id "
                                     "WHERE date>=? AND date<=? ORDER BY date ASC, rang ASC"));
            // The last day stops at maintenant, which leaves out breaks still to come. For a day
            // that starts after it the bounds cross and no row is returned.
            r.lier(1, d.Date).lier(2, std::min(FinJour(d.Date), maintenant));
            TNoeudPublicite *ecran = nullptr;
            int numero = 0;
            while (r.suivante()) {
                const qint64 date = r.entier(0);
                if (!ecran || ecran->Donnees.Date != date) {
                    TPublicitePlanningItem e;
                    e.Nature = kNatureEcran;
                    e.Date = date;
                    e.DateEntree = r.entier(7);
                    e.Rang = ++numero;
                    ecran = jour->Ajouter(e);
                }
                // Campaign ids start at 1, so a lower value marks a row that is not a spot.
                if (r.entier(3) < 1)
                    continue; // the planner's error rows are not history
                TPublicitePlanningItem s;
                s.Nature = kNatureSpot;
                s.Date = date;
                s.DateEntree = r.entier(7);
                s.Rang = int(r.entier(2));
                s.IdCampagne = r.entier(3);
                s.IdAnnonceur = r.entier(4);
                s.NomCampagne = r.texte(5);
                s.NomAnnonceur = r.texte(6);
                s.Erreur = r.entier(1) != 0;
                s.Auditeurs = int(r.entier(8));
                // Only the spots placed for the playout software carry the
                // break's figure; one left unplaced keeps -2 and must not
                // hide it, wherever it stands in the break.
                ecran->Donnees.Auditeurs = std::max(ecran->Donnees.Auditeurs, s.Auditeurs);
                ecran->Ajouter(s);
            }
        }
    } catch (const ErreurBase &) {
        reussi = false;
    }
    RestaurerEtatArbre(arbre);
    return reussi;
}

// Changes the texts in place, so no rebuild is needed and the view's state is untouched. The
// annonceur flag picks which id is compared, since a campaign and an advertiser may have the same
// number.
void RenommerDansArbreProgrammation(TArbrePublicites &arbre, bool annonceur, qint64 id, const QString &nom)
{
    for (TNoeudPublicite *n : arbre.Noeuds()) {
        TPublicitePlanningItem &d = n->Donnees;
        if (d.Nature != kNatureSpot)
            continue;
        if (annonceur && d.IdAnnonceur == id)
            d.NomAnnonceur = nom;
        else if (!annonceur && d.IdCampagne == id)
            d.NomCampagne = nom;
    }
}

// --- Texts --------------------------------------------------------------------------------

namespace {

QString heureMinute(qint64 t)
{
    // The second modulo keeps a negative time within the day: -60 gives 86340, shown as 23:59. A
    // plain case is 37500, which gives 10:25.
    const qint64 s = ((t % 86400) + 86400) % 86400;
    return QStringLiteral("%1:%2").arg(s / 3600, 2, 10, QLatin1Char('0')).arg((s % 3600) / 60, 2, 10, QLatin1Char('0'));
}

// Gives the time held by the root node, which may be that of a break and not midnight. The caller
// cuts it with DebutJour before comparing days.
qint64 dateDuJour(const TNoeudPublicite &noeud)
{
    const TNoeudPublicite *n = &noeud;
    while (n->Parent)
        n = n->Parent;
    return n->Donnees.Date;
}

// The advice goes on a second line, so the text can hold a line break that ligneExport has to
// flatten.
QString note(int texte, int conseil, bool avecConseil)
{
    QString s = Texte(texte);
    if (avecConseil)
        s += u'\n' + Texte(534) + QStringLiteral(" : ") + Texte(conseil);
    return s;
}

} // namespace

QString LegendeDecrochage()
{
    return Texte(577);
}

QString LegendeRaccrochage()
{
    return Texte(578);
}

QString TexteNoeudPublicite(const TNoeudPublicite &noeud, bool historique, qint64 maintenant)
{
    const TPublicitePlanningItem &d = noeud.Donnees;
    // Compares midnights, so any moment of today counts as today whatever the hour.
    const bool apresAujourdhui = DebutJour(dateDuJour(noeud)) > DebutJour(maintenant);
    switch (d.Nature) {
    case kNatureJour:
        return FormaterDate(QString(), false, true, DateHeureDepuisUnixLocale(d.Date));
    case kNatureEcran:
        return FormaterSansErreur(Texte(historique ? 592 : 593), {QString::number(d.Rang), heureMinute(d.Date)});
    case kNatureSpot: {
        QString s = FormaterSansErreur(Texte(594), {QString::number(d.Rang)}) + u' ' + d.NomCampagne;
        if (!d.NomAnnonceur.isEmpty())
            s += QStringLiteral(" (") + d.NomAnnonceur + u')';
        return s;
    }
    case kNatureEcranVide:
        return FormaterSansErreur(Texte(595), {heureMinute(d.Date)});
    case kNatureIntro:
        return LegendeDecrochage();
    case kNatureFin:
        return LegendeRaccrochage();
    case kNoteQuantite:
        return note(600, 601, apresAujourdhui);
    case kNoteAutopromotions:
        // This note has its advice on every day, while the other two give theirs only for days
        // after today.
        return note(602, 603, true);
    case kNoteSpotsCoupes:
        return note(604, 605, apresAujourdhui);
    default:
        return QString();
    }
}

QString TexteAuditeursPublicite(const TNoeudPublicite &noeud)
{
    if (noeud.Donnees.Nature != kNatureEcran)
        return QString();
    const int a = noeud.Donnees.Auditeurs;
    // Zero is a real figure and is shown as a number. Of the negative values, -1 has its own text
    // and the rest, including the initial -2, share another.
    if (a >= 0)
        return QString::number(a);
    return a == -1 ? Texte(506) : Texte(630);
}

QString BulleNoeudPublicite(const TNoeudPublicite &noeud, bool historique)
{
    const TPublicitePlanningItem &d = noeud.Donnees;
    // The history build leaves a day's DateEntree at 0, and a programme day without a break keeps
    // 0 too, so neither has a moment to show.
    if (historique || d.Nature != kNatureJour || d.DateEntree <= 0)
        return QString();
    // The text keeps its "|" around the moment: filled with the patterns,
    // they become the marks of the translated date.
    const QString modele = FormaterSansErreur(Texte(598), {FormatDateLong(), QStringLiteral("hh:mm:ss")});
    return FormaterDateTraduite(QString(modele).replace(u'|', u'%'), DateHeureDepuisUnixLocale(d.DateEntree));
}

int ImageNoeudPublicite(const TNoeudPublicite &noeud, bool historique)
{
    const TPublicitePlanningItem &d = noeud.Donnees;
    if (historique) {
        if (d.Nature != kNatureSpot)
            return -1;
        // The history goes by the joined advertiser name, the programme below by the advertiser
        // id.
        return d.NomAnnonceur.isEmpty() ? kImageSpotAutopromotion : kImageSpotAnnonceur;
    }
    switch (d.Nature) {
    case kNatureJour:
    case kNatureEcran:
        return d.Erreur ? kImageErreur : kImageCorrect;
    case kNatureSpot:
        return d.IdAnnonceur < 1 ? kImageSpotAutopromotion : kImageSpotAnnonceur;
    case kNatureEcranVide:
        return kImageEcranVide;
    case kNatureIntro:
        return kImageIntro;
    case kNatureFin:
        return kImageFin;
    case kNoteQuantite:
    case kNoteAutopromotions:
    case kNoteSpotsCoupes:
        return kImageNote;
    default:
        return -1;
    }
}

// --- Export --------------------------------------------------------------------------------

namespace {

QString ligneExport(const TNoeudPublicite &n, bool historique, qint64 maintenant)
{
    QString texte = TexteNoeudPublicite(n, historique, maintenant);
    // The pair is replaced first, or one Windows line break would become two spaces. Each node
    // must stay on a single line because the export ends its lines with that same pair.
    texte.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    texte.replace(u'\n', u' ');
    texte.replace(u'\r', u' ');
    texte = texte.trimmed();
    if (historique && n.Donnees.Nature == kNatureEcran)
        texte += QStringLiteral("\t-\t") + Texte(279) + QStringLiteral(" : ") + TexteAuditeursPublicite(n);
    return texte;
}

// True when the node or one of its ancestors is selected, so selecting a day takes in all its
// breaks and spots.
bool dansSelection(const TNoeudPublicite *n)
{
    for (; n; n = n->Parent) {
        if (n->Selectionne)
            return true;
    }
    return false;
}

} // namespace

// Builds the path of lines from the day down to each node and writes only the part that differs
// from the previous path. After day A, break 1, spot X, the path day A, break 1, spot Y shares two
// lines, so only spot Y is written, behind two tabs. In mode 2 this also brings in the unselected
// ancestors of a selected node, once.
QString ArbreVersTexte(const TArbrePublicites &arbre, int mode, qint64 maintenant)
{
    QString resultat;
    QStringList dernier;
    for (const TNoeudPublicite *n : arbre.Noeuds()) {
        if (mode == 2 && !dansSelection(n))
            continue;
        QStringList chemin;
        for (const TNoeudPublicite *p = n; p; p = p->Parent)
            chemin.prepend(ligneExport(*p, arbre.Historique, maintenant));
        int premiere = 0;
        while (premiere < chemin.size() && premiere < dernier.size() && chemin.at(premiere) == dernier.at(premiere))
            ++premiere;
        for (int niveau = premiere; niveau < chemin.size(); ++niveau)
            resultat += QString(niveau, u'\t') + chemin.at(niveau) + QStringLiteral("\r\n");
        dernier = chemin;
    }
    return resultat.trimmed();
}

bool EcrireExportArbre(const QString &chemin, const QString &texte, QString *erreur)
{
    QSaveFile fichier(chemin);
    const QByteArray octets = VersAnsi(texte);
    // The && order matters: the target is replaced only by commit, which runs only when every byte
    // was written. On an earlier failure the existing file keeps its content.
    if (fichier.open(QIODevice::WriteOnly) && fichier.write(octets) == octets.size() && fichier.commit())
        return true;
    // The reason is read before cancelWriting, while it still describes the step that failed.
    if (erreur)
        *erreur = fichier.errorString();
    fichier.cancelWriting();
    return false;
}

} // namespace ondi
