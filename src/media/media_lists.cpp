/*
 * Loads the scheduled downloads and the podcast rows from the database into the caller's
 * TListesMedia, and writes the downloads back. InscrireListesMedia hands these functions to the
 * registry, the podcasts with a loader only. Passwords, days and flags are stored in another form
 * than in memory, so each conversion made on loading a download has its reverse in
 * ecrireTelechargements.
 */
#include "media/media_lists.h"

#include "foundation/database.h"

#include <QLoggingCategory>

#include <algorithm>

Q_DECLARE_LOGGING_CATEGORY(lcBase)

namespace ondi {
namespace {

int g_maxTelechargements = 50;

bool chargerTelechargements(TListesMedia &l)
{
    // The reader takes columns by position, so the SELECT and the indexes below change together.
    // This order is not the one used for writing: debit_max is column 8 here but follows fin
    // there.
    return LireListe(
        l.Telechargements,
        QStringLiteral("SELECT id, source, login, passe, repertoire, nom, heure, jours, debit_max, date, debut, fin, "
                       "actif, supprimer, passif FROM telechargements ORDER BY id"),
        [](const Requete &r) {
            TTelechargement t;
            t.Id = r.entier(0);
            t.ModeleURL = r.texte(1);
            t.Login = r.texte(2);
            t.Passe = DechiffrerPasseListe(r.texte(3));
            t.Repertoire = r.texte(4);
            // Cible() joins folder and name as they are: without the slash, "/music" and "a.mp3"
            // would give "/musica.mp3".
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

bool chargerPodcasts(TListesMedia &l)
{
    // The update comes before the SELECT so that the list shows the new states. If it fails, the
    // error is logged and the rows load as they stand.
    try {
        // A transfer cut by the end of the previous run, or overdue, failed.
        Executer(QStringLiteral("UPDATE podcasting SET etat = -1 WHERE etat = 0 OR date < ?"),
                 {MaintenantUnixLocale()});
    } catch (const std::exception &e) {
        qCWarning(lcBase).noquote() << "podcasts left running stay as they were:" << e.what();
    }
    return LireListe(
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

void ecrireTelechargements(TListesMedia &l)
{
    // An insertion names its columns, so both statements take one order.
    const QStringList colonnes{"source", "login", "passe", "repertoire", "nom",       "heure", "jours",
                               "date",   "debut", "fin",   "debit_max",  "supprimer", "actif", "passif"};
    // Each value stands at the place of its column in colonnes: Periode goes to "date", eighth in
    // both. A field added to one needs its partner at the same place in the other.
    const auto valeurs = [](const TTelechargement &t) {
        return QVariantList{t.ModeleURL,
                            t.Login,
                            ChiffrerPasseListe(t.Passe),
                            t.Repertoire,
                            t.NomFichier,
                            t.Heure,
                            JoursVersMasque(t.Jours),
                            t.Periode,
                            t.PremierJour,
                            t.DernierJour,
                            t.Debit,
                            BooleenListe(t.SupprimerAvant),
                            BooleenListe(t.Actif),
                            BooleenListe(t.Passif)};
    };
    TEcritureListe<TTelechargement> e{"telechargements", colonnes, colonnes, valeurs, valeurs};
    EcrireListe(l.Telechargements, e);
}

} // namespace

void DefinirMaxTelechargements(int maximum)
{
    // Read at the next load. A smaller request is raised: 20 gives 50, 200 stays 200.
    g_maxTelechargements = std::max(50, maximum);
}

int MaxTelechargements()
{
    return g_maxTelechargements;
}

void InscrireListesMedia(TRegistreListes &registre, TListesMedia &listes)
{
    InscrireListe(registre, kListeTelechargements, listes, chargerTelechargements, ecrireTelechargements);
    InscrireListe(registre, kListePodcasts, listes, chargerPodcasts);
}

} // namespace ondi
