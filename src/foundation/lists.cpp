#include "foundation/lists.h"

#include "foundation/cipher.h"
#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/strings.h"
#include "foundation/texts.h"

#include <QLoggingCategory>

#include <algorithm>
#include <functional>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcBase)

namespace ondi {
namespace {

int g_maxTelechargements = 50;

qint64 booleen(bool valeur)
{
    return valeur ? -1 : 0;
}

QString dechiffre(const QString &stocke)
{
    return DechiffrerChaine(stocke, PhraseChiffrement());
}

QString chiffre(const QString &passe)
{
    return ChiffrerChaine(passe, PhraseChiffrement());
}

// Reads rows into items until the end, an error or the cap.
template<class T, class Conversion>
bool lire(TListe<T> &liste, const QString &sql, Conversion conversion, int maximum = -1)
{
    liste.elements.clear();
    liste.idsConnus.clear();
    try {
        Requete requete(sql);
        while ((maximum < 0 || liste.elements.size() < maximum) && requete.suivante()) {
            T element = conversion(requete);
            liste.idsConnus.insert(element.Id);
            liste.elements.append(std::move(element));
        }
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcBase).noquote() << "a list stopped loading:" << e.what();
        return false;
    }
}

// How one kind is written.
template<class T> struct Ecriture
{
    const char *table;
    QStringList colonnesMaj;
    QStringList colonnesInsertion;
    std::function<QVariantList(const T &)> valeursMaj;
    std::function<QVariantList(const T &)> valeursInsertion;
    std::function<bool(const T &)> ignore = [](const T &) { return false; };
    std::function<void(qint64)> avantSuppression = [](qint64) {};
    std::function<void(const T &)> avantMiseAJour = [](const T &) {};
    // The id a new row gets; empty: the table's.
    std::function<std::optional<qint64>()> nouvelId = [] { return std::nullopt; };
    std::function<void(T &)> apresInsertion = [](T &) {};
};

QString identifiant(const QString &nom)
{
    return u'`' + nom + u'`';
}

template<class T> void ecrire(TListe<T> &liste, const Ecriture<T> &e)
{
    const QString table = identifiant(QString::fromUtf8(e.table));
    QSet<qint64> idsTable;
    QList<qint64> ids;
    {
        Requete requete(QStringLiteral("SELECT `id` FROM %1 ORDER BY `id`").arg(table));
        while (requete.suivante())
            ids.append(requete.entier(0));
    }
    QStringList affectations;
    for (const QString &c : e.colonnesMaj)
        affectations.append(identifiant(c) + QStringLiteral(" = ?"));
    const QString maj =
        QStringLiteral("UPDATE %1 SET %2 WHERE `id` = ?").arg(table, affectations.join(QStringLiteral(", ")));
    for (qint64 id : ids) {
        idsTable.insert(id);
        auto it = std::find_if(liste.elements.begin(), liste.elements.end(),
                               [&](const T &x) { return x.Id == id && !e.ignore(x); });
        if (it != liste.elements.end()) {
            e.avantMiseAJour(*it);
            QVariantList valeurs = e.valeursMaj(*it);
            valeurs.append(id);
            Executer(maj, valeurs);
        } else if (liste.idsConnus.contains(id)) {
            // Removed by the operator since it was loaded or saved.
            e.avantSuppression(id);
            Executer(QStringLiteral("DELETE FROM %1 WHERE `id` = ?").arg(table), {id});
        }
    }
    QStringList colonnes{QStringLiteral("`id`")};
    QStringList marques{QStringLiteral("?")};
    for (const QString &c : e.colonnesInsertion) {
        colonnes.append(identifiant(c));
        marques.append(QStringLiteral("?"));
    }
    const QString insertion = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(table, colonnes.join(QStringLiteral(", ")), marques.join(QStringLiteral(", ")));
    for (T &element : liste.elements) {
        if (e.ignore(element) || idsTable.contains(element.Id))
            continue;
        QVariantList valeurs{QVariant()};
        if (const std::optional<qint64> id = e.nouvelId())
            valeurs[0] = *id;
        valeurs.append(e.valeursInsertion(element));
        Executer(insertion, valeurs);
        element.Id = DernierIdInsere();
        e.apresInsertion(element);
    }
    liste.idsConnus.clear();
    for (const T &element : liste.elements)
        liste.idsConnus.insert(element.Id);
}

// What a save changes in a list (the ids it gives, the ids known to be
// stored, the names it makes), to put back when its commit fails so that the
// next save does it all again. The copy is made independent at once: the
// save must not make the caller's list move, whose items the caller may
// hold by reference.
template<class T> std::function<void()> retenir(TListe<T> &liste)
{
    TListe<T> avant = liste;
    avant.elements.detach();
    return [&liste, avant = std::move(avant)] {
        for (qsizetype i = 0; i < liste.elements.size() && i < avant.elements.size(); ++i)
            liste.elements[i] = avant.elements.at(i);
        liste.idsConnus = avant.idsConnus;
    };
}

// ------------------------------------------------------------------ loads

bool chargerServeursDiffusion(TListesParametres &l)
{
    return lire(
        l.ServeursDiffusion,
        QStringLiteral(
            "SELECT id, adresse, type, login, passe, montage, encodage, actif FROM titrage_serveurs ORDER BY id"),
        [](const Requete &r) {
            TServeurDiffusion s;
            s.Id = r.entier(0);
            s.Adresse = r.texte(1);
            s.TypeServeur = int(r.entier(2));
            s.Login = r.texte(3);
            s.Passe = dechiffre(r.texte(4));
            s.Montage = r.texte(5);
            s.Encodage = int(r.entier(6));
            s.Actif = r.entier(7) != 0;
            return s;
        });
}

bool chargerFiltres(TListesParametres &l)
{
    return lire(l.ModificationsTitrage,
                QStringLiteral("SELECT id, avant, apres, type, occurrence FROM titrage_modifications ORDER BY id"),
                [](const Requete &r) {
                    TTitre t;
                    t.Id = r.entier(0);
                    t.Avant = r.texte(1);
                    t.Apres = r.texte(2);
                    t.TypeModification = int(r.entier(3));
                    t.Occurrence = int(r.entier(4));
                    return t;
                });
}

bool chargerTelechargements(TListesParametres &l)
{
    return lire(
        l.Telechargements,
        QStringLiteral("SELECT id, source, login, passe, repertoire, nom, heure, jours, debit_max, date, debut, fin, "
                       "actif, supprimer, passif FROM telechargements ORDER BY id"),
        [](const Requete &r) {
            TTelechargement t;
            t.Id = r.entier(0);
            t.ModeleURL = r.texte(1);
            t.Login = r.texte(2);
            t.Passe = dechiffre(r.texte(3));
            t.Repertoire = r.texte(4);
            if (!t.Repertoire.endsWith(u'/'))
                t.Repertoire += u'/';
            t.NomFichier = r.texte(5);
            t.Heure = int(r.entier(6));
            t.Jours = MasqueVersJours(int(r.entier(7)));
            t.Debit = int(r.entier(8));
            t.Periode = int(r.entier(9));
            t.PremierJour = int(r.entier(10));
            t.DernierJour = int(r.entier(11));
            t.Actif = r.entier(12) != 0;
            t.SupprimerAvant = r.entier(13) != 0;
            t.Passif = r.entier(14) != 0;
            return t;
        },
        g_maxTelechargements);
}

bool chargerServeurs(TListesParametres &l)
{
    return lire(
        l.Serveurs,
        QStringLiteral("SELECT id, pseudo, adresse, type, login, passe, montage, actif FROM serveurs ORDER BY id"),
        [](const Requete &r) {
            TServeur s;
            s.Id = r.entier(0);
            s.Pseudo = r.texte(1);
            s.Adresse = r.texte(2);
            s.TypeServeur = int(r.entier(3));
            s.Login = r.texte(4);
            s.Passe = dechiffre(r.texte(5));
            s.Montage = r.texte(6);
            s.Actif = r.entier(7) != 0;
            return s;
        });
}

bool chargerSources(TListesParametres &l)
{
    return lire(l.SourcesTitrage,
                QStringLiteral(
                    "SELECT id, nom, defaut, type, lien, montage, offset, tag, duree FROM titrage_sources ORDER BY id"),
                [](const Requete &r) {
                    TTitreSource s;
                    s.Id = r.entier(0);
                    s.Nom = r.texte(1);
                    s.Defaut = r.entier(2) != 0;
                    s.TypeSource = r.texte(3).toInt();
                    s.Lien = r.texte(4);
                    s.Montage = r.texte(5);
                    s.Offset = int(r.entier(6));
                    s.Tag = r.texte(7);
                    s.Duree = int(r.entier(8));
                    return s;
                });
}

bool chargerPodcasts(TListesParametres &l)
{
    try {
        // A transfer cut by the end of the previous run, or overdue, failed.
        Executer(QStringLiteral("UPDATE podcasting SET etat = -1 WHERE etat = 0 OR date < ?"),
                 {MaintenantUnixLocale()});
    } catch (const std::exception &e) {
        qCWarning(lcBase).noquote() << "podcasts left running stay as they were:" << e.what();
    }
    return lire(
        l.Podcasts,
        QStringLiteral("SELECT id, etat, date, nom, repertoire_ftp, nom_ftp FROM podcasting ORDER BY etat, date"),
        [](const Requete &r) {
            TPodcast p;
            p.Id = r.entier(0);
            p.Etat = int(r.entier(1));
            p.Date = r.entier(2);
            p.Nom = r.texte(3);
            p.RepertoireFTP = r.texte(4);
            p.NomFTP = r.texte(5);
            return p;
        });
}

bool chargerCampagnes(TListesParametres &l)
{
    return lire(
        l.Campagnes,
        QStringLiteral(
            "SELECT id, nom, repertoire_source, id_annonceur, actif, diffusion_jours, diffusion_heures, "
            "diffusion_quantite, degre, periode_debut, periode_fin, commentaire FROM pub_campagnes ORDER BY nom"),
        [](const Requete &r) {
            TCampagne c;
            c.Id = r.entier(0);
            c.Nom = r.texte(1);
            c.RepertoireSource = r.texte(2);
            c.IdAnnonceur = r.entier(3);
            c.Actif = r.entier(4) != 0;
            c.DiffusionJours = int(r.entier(5));
            c.DiffusionHeures = int(r.entier(6));
            c.DiffusionQuantite = int(r.entier(7));
            c.Degre = int(r.entier(8));
            c.PeriodeDebut = r.entier(9);
            c.PeriodeFin = r.entier(10);
            c.Commentaire = r.texte(11);
            return c;
        });
}

TAnnonceur autopromotion()
{
    TAnnonceur a;
    a.Id = 0;
    a.Nom = Texte(555);
    return a;
}

bool chargerAnnonceurs(TListesParametres &l)
{
    // The self-promotion pseudo-advertiser stays first.
    const TAnnonceur premier = l.Annonceurs.elements.isEmpty() || l.Annonceurs.elements.first().Id != 0
        ? autopromotion()
        : l.Annonceurs.elements.first();
    const bool lu = lire(
        l.Annonceurs,
        QStringLiteral("SELECT id, nom, commentaire, login, passe, actif FROM pub_annonceurs ORDER BY nom"),
        [](const Requete &r) {
            TAnnonceur a;
            a.Id = r.entier(0);
            a.Nom = r.texte(1);
            a.Commentaire = r.texte(2);
            a.Login = r.texte(3);
            a.Passe = dechiffre(r.texte(4));
            a.Actif = r.entier(5) != 0;
            return a;
        });
    l.Annonceurs.elements.prepend(premier);
    return lu;
}

// ------------------------------------------------------------------ saves

void ecrireServeursDiffusion(TListesParametres &l)
{
    const QStringList colonnes{"adresse", "type", "login", "passe", "montage", "encodage", "actif"};
    const auto valeurs = [](const TServeurDiffusion &s) {
        return QVariantList{s.Adresse, s.TypeServeur, s.Login,         chiffre(s.Passe),
                            s.Montage, s.Encodage,    booleen(s.Actif)};
    };
    ecrire<TServeurDiffusion>(l.ServeursDiffusion, {"titrage_serveurs", colonnes, colonnes, valeurs, valeurs});
}

void ecrireFiltres(TListesParametres &l)
{
    const QStringList colonnes{"avant", "apres", "type", "occurrence"};
    const auto valeurs = [](const TTitre &t) {
        return QVariantList{t.Avant, t.Apres, t.TypeModification, t.Occurrence};
    };
    ecrire<TTitre>(l.ModificationsTitrage, {"titrage_modifications", colonnes, colonnes, valeurs, valeurs});
}

void ecrireTelechargements(TListesParametres &l)
{
    Ecriture<TTelechargement> e{
        "telechargements",
        {"source", "login", "passe", "repertoire", "nom", "heure", "jours", "date", "debut", "fin", "debit_max",
         "supprimer", "actif", "passif"},
        {"source", "login", "passe", "repertoire", "nom", "heure", "jours", "actif", "date", "debut", "fin",
         "supprimer", "debit_max", "passif"},
        [](const TTelechargement &t) {
            return QVariantList{t.ModeleURL,
                                t.Login,
                                chiffre(t.Passe),
                                t.Repertoire,
                                t.NomFichier,
                                t.Heure,
                                JoursVersMasque(t.Jours),
                                t.Periode,
                                t.PremierJour,
                                t.DernierJour,
                                t.Debit,
                                booleen(t.SupprimerAvant),
                                booleen(t.Actif),
                                booleen(t.Passif)};
        },
        [](const TTelechargement &t) {
            return QVariantList{t.ModeleURL,
                                t.Login,
                                chiffre(t.Passe),
                                t.Repertoire,
                                t.NomFichier,
                                t.Heure,
                                JoursVersMasque(t.Jours),
                                booleen(t.Actif),
                                t.Periode,
                                t.PremierJour,
                                t.DernierJour,
                                booleen(t.SupprimerAvant),
                                t.Debit,
                                booleen(t.Passif)};
        },
    };
    ecrire(l.Telechargements, e);
}

void ecrireServeurs(TListesParametres &l)
{
    const QStringList colonnes{"pseudo", "adresse", "type", "login", "passe", "montage", "actif"};
    const auto valeurs = [](const TServeur &s) {
        return QVariantList{s.Pseudo, s.Adresse, s.TypeServeur, s.Login, chiffre(s.Passe), s.Montage, booleen(s.Actif)};
    };
    Ecriture<TServeur> e{"serveurs", colonnes, colonnes, valeurs, valeurs};
    // The id of a deleted server, whose statistics stay, is never given again.
    e.nouvelId = [] {
        const int id = DernierIndexServeurs() + 1;
        EcrireConfigurationEntier(QStringLiteral("index_serveurs"), id);
        return std::optional<qint64>(id);
    };
    ecrire(l.Serveurs, e);
}

void ecrireSources(TListesParametres &l)
{
    const QStringList colonnes{"nom", "defaut", "type", "lien", "montage", "offset", "tag", "duree"};
    const auto valeurs = [](const TTitreSource &s) {
        return QVariantList{
            s.Nom, booleen(s.Defaut), QString::number(s.TypeSource), s.Lien, s.Montage, s.Offset, s.Tag, s.Duree};
    };
    Ecriture<TTitreSource> e{"titrage_sources", colonnes, colonnes, valeurs, valeurs};
    e.avantMiseAJour = [](const TTitreSource &s) {
        if (s.Defaut)
            Executer(QStringLiteral("UPDATE titrage_sources SET defaut = 0"));
    };
    e.avantSuppression = [](qint64 id) {
        Executer(QStringLiteral("UPDATE emissions SET source_titrage = -1 WHERE source_titrage = ?"), {id});
        if (ServicesListes().SourceTitrageSupprimee)
            ServicesListes().SourceTitrageSupprimee(id);
    };
    e.apresInsertion = [](TTitreSource &s) {
        s.Nom = RemplacerTout(QStringLiteral("%"), QString::number(s.Id), Texte(390));
        Executer(QStringLiteral("UPDATE titrage_sources SET nom = ? WHERE id = ?"), {s.Nom, s.Id});
    };
    ecrire(l.SourcesTitrage, e);
}

bool comptePourPlanning(const TCampagne &c, qint64 debut, qint64 fin)
{
    return c.Actif && !(c.IdAnnonceur > 0 && c.DiffusionQuantite == 0) && c.DiffusionJours != 0
        && c.DiffusionHeures != 0 && PlagesChevauchent(c.PeriodeDebut, c.PeriodeFin, debut, fin);
}

void demanderRecalcul(qint64 debut, qint64 fin, int jours)
{
    if (ServicesListes().DemanderRecalculPublicites)
        ServicesListes().DemanderRecalculPublicites(debut, fin, jours, 2);
}

// The re-planning a campaign's new values ask for.
void replanifierCampagne(const TCampagne &avant, const TCampagne &apres)
{
    const qint64 maintenant = MaintenantUnixLocale();
    const int jours = ServicesListes().JoursAProgrammer ? ServicesListes().JoursAProgrammer() : 0;
    const qint64 horizon = FinJour(maintenant + qint64(jours) * 86400);
    const bool avantCompte = avant.Actif && (avant.DiffusionQuantite != 0 || avant.IdAnnonceur < 1)
        && avant.DiffusionJours != 0 && avant.DiffusionHeures != 0
        && PlagesChevauchent(avant.PeriodeDebut, avant.PeriodeFin, maintenant, horizon);
    const bool apresCompte = comptePourPlanning(apres, maintenant, horizon);
    if (!avantCompte && !apresCompte)
        return;
    int masque = 0;
    const bool annonceurChange = (avant.IdAnnonceur == 0) != (apres.IdAnnonceur == 0);
    if (annonceurChange || avant.Actif != apres.Actif || avant.Degre != apres.Degre
        || avant.DiffusionQuantite != apres.DiffusionQuantite || avant.DiffusionHeures != apres.DiffusionHeures
        || avant.PeriodeDebut != apres.PeriodeDebut || avant.PeriodeFin != apres.PeriodeFin)
        masque = avant.DiffusionJours | apres.DiffusionJours;
    else if (avant.DiffusionJours != apres.DiffusionJours)
        masque = avant.DiffusionJours ^ apres.DiffusionJours;
    else
        return;
    demanderRecalcul(std::min(avant.PeriodeDebut, apres.PeriodeDebut), std::max(avant.PeriodeFin, apres.PeriodeFin),
                     masque);
}

void ecrireCampagnes(TListesParametres &l, bool renomme, const std::optional<TEditionCampagne> &edition)
{
    if (edition && edition->index >= 0 && edition->index < l.Campagnes.elements.size()) {
        const TCampagne &c = l.Campagnes.elements.at(edition->index);
        replanifierCampagne(edition->avant, c);
        if (renomme && l.Campagnes.idsConnus.contains(c.Id))
            Executer(QStringLiteral("UPDATE pub_diffusions SET nom_campagne = ? WHERE id_campagne = ?"), {c.Nom, c.Id});
    }
    const QStringList colonnes{"nom",
                               "repertoire_source",
                               "actif",
                               "id_annonceur",
                               "diffusion_jours",
                               "diffusion_heures",
                               "diffusion_quantite",
                               "degre",
                               "periode_debut",
                               "periode_fin",
                               "commentaire"};
    const auto valeurs = [](const TCampagne &c) {
        return QVariantList{c.Nom,
                            c.RepertoireSource,
                            booleen(c.Actif),
                            c.IdAnnonceur,
                            c.DiffusionJours,
                            c.DiffusionHeures,
                            c.DiffusionQuantite,
                            c.Degre,
                            c.PeriodeDebut,
                            c.PeriodeFin,
                            c.Commentaire};
    };
    Ecriture<TCampagne> e{"pub_campagnes", colonnes, colonnes, valeurs, valeurs};
    e.apresInsertion = [](TCampagne &c) {
        if (c.Actif && !(c.IdAnnonceur != 0 && c.DiffusionQuantite == 0) && c.DiffusionJours != 0
            && c.DiffusionHeures != 0)
            demanderRecalcul(c.PeriodeDebut, c.PeriodeFin, c.DiffusionJours);
    };
    ecrire(l.Campagnes, e);
}

// Returns whether the advertisers' web report must be sent.
bool ecrireAnnonceurs(TListesParametres &l, bool renomme, const std::optional<TEditionAnnonceur> &edition)
{
    bool rapport = renomme;
    if (edition && edition->index > 0 && edition->index < l.Annonceurs.elements.size()) {
        const TAnnonceur &a = l.Annonceurs.elements.at(edition->index);
        const bool enAttente = ServicesListes().RecalculPublicitesEnAttente
            && ServicesListes().RecalculPublicitesEnAttente();
        if (!enAttente
            && (a.Login != edition->avant.Login || a.Passe != edition->avant.Passe || a.Actif != edition->avant.Actif))
            rapport = true;
        if (renomme && l.Annonceurs.idsConnus.contains(a.Id))
            Executer(QStringLiteral("UPDATE pub_diffusions SET nom_annonceur = ? "
                                    "WHERE id_campagne IN (SELECT id FROM pub_campagnes WHERE id_annonceur = ?)"),
                     {a.Nom, a.Id});
    }
    const QStringList colonnes{"nom", "commentaire", "login", "passe", "actif"};
    const auto valeurs = [](const TAnnonceur &a) {
        return QVariantList{a.Nom, a.Commentaire, a.Login, chiffre(a.Passe), booleen(a.Actif)};
    };
    Ecriture<TAnnonceur> e{"pub_annonceurs", colonnes, colonnes, valeurs, valeurs};
    e.ignore = [](const TAnnonceur &a) { return a.Id == 0; };
    e.avantSuppression = [&l](qint64 id) {
        // Its campaigns become self-promotions.
        Executer(QStringLiteral("UPDATE pub_campagnes SET id_annonceur = 0 WHERE id_annonceur = ?"), {id});
        for (TCampagne &c : l.Campagnes.elements) {
            if (c.IdAnnonceur == id)
                c.IdAnnonceur = 0;
        }
    };
    e.apresInsertion = [&rapport](TAnnonceur &) { rapport = true; };
    ecrire(l.Annonceurs, e);
    return rapport;
}

} // namespace

TServicesListes &ServicesListes()
{
    static TServicesListes services;
    return services;
}

void DefinirMaxTelechargements(int maximum)
{
    g_maxTelechargements = std::max(50, maximum);
}

int MaxTelechargements()
{
    return g_maxTelechargements;
}

bool PlagesChevauchent(qint64 a, qint64 b, qint64 c, qint64 d)
{
    return !(b < c || d < a);
}

bool ChargerListe(TTypeListe Type, TListesParametres &listes)
{
    bool lu = false;
    switch (Type) {
    case kListeServeursDiffusion:
        lu = chargerServeursDiffusion(listes);
        break;
    case kListeFiltresTitre:
        lu = chargerFiltres(listes);
        break;
    case kListeTelechargements:
        lu = chargerTelechargements(listes);
        break;
    case kListeServeurs:
        lu = chargerServeurs(listes);
        break;
    case kListeSourcesTitrage:
        lu = chargerSources(listes);
        break;
    case kListePodcasts:
        lu = chargerPodcasts(listes);
        break;
    case kListeCampagnes:
        lu = chargerCampagnes(listes);
        break;
    case kListeAnnonceurs:
        lu = chargerAnnonceurs(listes);
        break;
    }
    if (ServicesListes().ListeChargee)
        ServicesListes().ListeChargee(Type);
    return lu;
}

bool EnregistrerListe(TTypeListe Type, TListesParametres &listes, bool Renomme,
                      const std::optional<TEditionCampagne> &campagne,
                      const std::optional<TEditionAnnonceur> &annonceur)
{
    if (Type == kListePodcasts)
        return false;
    bool reussi = true;
    bool rapportWeb = false;
    // What the save changes in memory, put back when nothing of it is stored.
    std::function<void()> remettre;
    // Ended after the error path too: what ran before an error is kept.
    std::optional<Transaction> transaction;
    try {
        transaction.emplace();
        switch (Type) {
        case kListeServeursDiffusion:
            remettre = retenir(listes.ServeursDiffusion);
            ecrireServeursDiffusion(listes);
            break;
        case kListeFiltresTitre:
            remettre = retenir(listes.ModificationsTitrage);
            ecrireFiltres(listes);
            break;
        case kListeTelechargements:
            remettre = retenir(listes.Telechargements);
            ecrireTelechargements(listes);
            break;
        case kListeServeurs:
            remettre = retenir(listes.Serveurs);
            ecrireServeurs(listes);
            break;
        case kListeSourcesTitrage:
            remettre = retenir(listes.SourcesTitrage);
            ecrireSources(listes);
            break;
        case kListeCampagnes:
            remettre = retenir(listes.Campagnes);
            ecrireCampagnes(listes, Renomme, campagne);
            break;
        case kListeAnnonceurs:
            remettre = retenir(listes.Annonceurs);
            rapportWeb = ecrireAnnonceurs(listes, Renomme, annonceur);
            break;
        case kListePodcasts:
            break;
        }
    } catch (const std::exception &e) {
        qCWarning(lcBase).noquote() << "a list could not be saved:" << e.what();
        reussi = false;
    }
    if (transaction && !transaction->valider()) {
        if (remettre)
            remettre();
        reussi = false;
    }
    // Other subsystems are called once the transaction has ended.
    if (ServicesListes().ListeEnregistree)
        ServicesListes().ListeEnregistree(Type);
    if (rapportWeb && reussi && ServicesListes().EnvoyerRapportPublicitesWeb)
        ServicesListes().EnvoyerRapportPublicitesWeb();
    return reussi;
}

} // namespace ondi
