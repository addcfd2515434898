#include "history/history_recording.h"

#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/history_moments.h"

#include <sqlite3.h>

#include <QList>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace ondi {

namespace {

// Trims characters below code 33 at both ends.
QString rogner(const QString &texte)
{
    qsizetype debut = 0;
    qsizetype fin = texte.size();
    while (debut < fin && texte.at(debut).unicode() < 33)
        ++debut;
    while (fin > debut && texte.at(fin - 1).unicode() < 33)
        --fin;
    return texte.mid(debut, fin - debut);
}

QString couperAvant(const QString &texte, QChar c)
{
    const qsizetype position = texte.indexOf(c);
    if (position < 0)
        return texte;
    return rogner(texte.left(position));
}

// The first n characters (code points; a surrogate pair counts once).
QString premiersCaracteres(const QString &texte, int n)
{
    qsizetype i = 0;
    int compte = 0;
    while (i < texte.size() && compte < n) {
        if (texte.at(i).isHighSurrogate() && i + 1 < texte.size() && texte.at(i + 1).isLowSurrogate())
            i += 2;
        else
            ++i;
        ++compte;
    }
    return texte.left(i);
}

sqlite3 *connexion()
{
    TConnexionBDD *c = ConnexionBDD();
    if (!c || !c->handle)
        throw ErreurBase(QStringLiteral("no open database"));
    return c->handle;
}

// The most recent history row, optionally among the rows with a known
// title: latest date, then highest id. In an hour the clock showed twice the
// latest reading can be the first pass's: there the rows of that hour follow
// their recording order. False when there is none.
bool derniereLigne(bool titreConnu, qint64 &id, qint64 &titreId, qint64 &date)
{
    const QString titres = titreConnu ? QStringLiteral("`titre_id` NOT IN (-1, 0)") : QStringLiteral("1");
    {
        Requete requete(QStringLiteral("SELECT `id`, `titre_id`, `date` FROM `diffusion_historique` WHERE ") + titres
                        + QStringLiteral(" ORDER BY `date` DESC, `id` DESC LIMIT 1"));
        if (!requete.suivante())
            return false;
        id = requete.entier(0);
        titreId = requete.entier(1);
        date = requete.entier(2);
    }
    const TPlageRepetee plage = PlageRepetee(date);
    if (plage.Debut < 0)
        return true;
    Requete requete(QStringLiteral("SELECT `id`, `titre_id`, `date` FROM `diffusion_historique` WHERE ") + titres
                    + QStringLiteral(" AND `date` >= ? ORDER BY `id` DESC LIMIT 1"));
    requete.lier(1, plage.Debut);
    if (requete.suivante()) {
        id = requete.entier(0);
        titreId = requete.entier(1);
        date = requete.entier(2);
    }
    return true;
}

void insererLigne(qint64 date, qint64 titreId, int auditeurs)
{
    Executer(QStringLiteral("INSERT INTO `diffusion_historique` (`date`, `titre_id`, `auditeurs`) VALUES (?, ?, ?)"),
             {QVariant(date), QVariant(titreId), QVariant(auditeurs)});
}

// Finds the artist and the title, inserting what is missing.
void chercherOuCreer(const QString &artiste, const QString &titre, TInfoMiseAJourHistorique &Info)
{
    for (int essai = 0; essai < 2; ++essai) {
        Requete requete(QStringLiteral("SELECT `id`, `nom`, `prenom` FROM `diffusion_playlist_artistes` "
                                       "WHERE `artiste` = ? LIMIT 1"));
        requete.lier(1, artiste);
        if (requete.suivante()) {
            Info.Titre.ArtisteId = requete.entier(0);
            Info.Titre.Artiste = artiste;
            Info.Titre.Nom = requete.texte(1);
            Info.Titre.Prenom = requete.texte(2);
            break;
        }
        if (essai == 1)
            throw ErreurBase(QStringLiteral("artist not found after insert"));
        Executer(QStringLiteral("INSERT INTO `diffusion_playlist_artistes` (`artiste`) VALUES (?)"), {artiste});
    }
    for (int essai = 0; essai < 2; ++essai) {
        Requete requete(QStringLiteral("SELECT `id` FROM `diffusion_playlist_titres` "
                                       "WHERE `titre` = ? AND `artiste_id` = ? LIMIT 1"));
        requete.lier(1, titre);
        requete.lier(2, Info.Titre.ArtisteId);
        if (requete.suivante()) {
            Info.Titre.Id = requete.entier(0);
            Info.Titre.Titre = titre;
            break;
        }
        if (essai == 1)
            throw ErreurBase(QStringLiteral("title not found after insert"));
        Executer(QStringLiteral("INSERT INTO `diffusion_playlist_titres` (`titre`, `artiste_id`) VALUES (?, ?)"),
                 {titre, QVariant(Info.Titre.ArtisteId)});
        Info.TitreCree = true;
    }
}

// The same inside one transaction. After an error what was found or
// created stands, committed; after a failed commit Info is as it was: ids of
// rows rolled back must not reach the history row or the playlist grid.
void trouverOuCreer(const QString &artiste, const QString &titre, TInfoMiseAJourHistorique &Info)
{
    const TInfoMiseAJourHistorique avant = Info;
    Transaction transaction;
    try {
        chercherOuCreer(artiste, titre, Info);
    } catch (...) {
        if (!transaction.valider())
            Info = avant;
        throw;
    }
    if (!transaction.valider()) {
        Info = avant;
        throw ErreurBase(QStringLiteral("the artist and title could not be committed"));
    }
}

} // namespace

QString MarqueurHistorique()
{
    return QString(QChar(u'\0'));
}

bool EstMarqueurHistorique(const QString &titre)
{
    return titre.size() == 1 && titre.at(0).unicode() == 0;
}

QString NettoyerTexteHistorique(const QString &texte)
{
    return couperAvant(couperAvant(texte, QChar(u'\r')), QChar(u'\n'));
}

bool EnregistrerTitreDiffuse(const TDecoupeTitre &Titre, int Auditeurs, qint64 Date, TInfoMiseAJourHistorique &Info,
                             bool Inconnu)
{
    Info.TitreCree = false;
    Info.DiffusionAjoutee = false;
    Info.Echec = false;
    Info.Titre.Date = Date;
    try {
        const QString artiste = NettoyerTexteHistorique(Titre.Artiste);
        const QString titre = premiersCaracteres(NettoyerTexteHistorique(Titre.Titre), kLongueurTitreMaximale);

        qint64 id = 0;
        qint64 titreId = 0;
        qint64 date = 0;
        if (Inconnu) {
            Transaction transaction;
            const bool existe = derniereLigne(false, id, titreId, date);
            if (!existe || (titreId != -1 && titreId != 0))
                insererLigne(Date, -1, Auditeurs);
            // A failed commit ends the record like any database error: the
            // -1 row is not there and nothing says it is.
            if (!transaction.valider())
                throw ErreurBase(QStringLiteral("the marker row could not be committed"));
            return true;
        }

        trouverOuCreer(artiste, titre, Info);

        // Ten minutes of true time: the clock may have gone back between them.
        if (derniereLigne(true, id, titreId, date) && titreId == Info.Titre.Id
            && std::llabs(MomentVraiHistorique(connexion(), kIdNouvelleLigne, Date)
                          - MomentVraiHistorique(connexion(), id, date))
                <= 600)
            return true;
        insererLigne(Date, Info.Titre.Id, Auditeurs);
        Info.DiffusionAjoutee = true;
    } catch (const ErreurBase &erreur) {
        // Another connection holds the write lock: the same record run again
        // later completes it.
        if ((erreur.code() & 0xFF) == SQLITE_BUSY)
            return false;
        // What was set in Info stands; the update tells the operator.
        Info.Echec = true;
    } catch (const std::exception &) {
        Info.Echec = true;
    }
    return true;
}

std::optional<QString> DeciderMiseAJourHistorique(const QString &Titre, qint64 maintenant, qint64 &DerniereMiseAJour)
{
    QString texte = Titre;
    if (EstMarqueurHistorique(Titre)) {
        if (std::llabs(maintenant - DerniereMiseAJour) < 60)
            return std::nullopt;
        texte.clear();
    }
    DerniereMiseAJour = maintenant;
    return texte;
}

namespace {

// What the pass changes, from one read of the rows in id order.
struct TChangementsHistorique
{
    // The rows before the first one that changes (they stay as they are:
    // ids without gaps from the lowest, no repeat); -1 when none changes.
    qint64 Rang = -1;
    qint64 PlusBas = 0;
    qint64 Lignes = 0;
    // The repeats, when every title id is an integer; otherwise the rewrite
    // finds them itself, comparing the values as SQL does.
    QList<qint64> Repetitions;
    bool TitresEntiers = true;
};

TChangementsHistorique lireChangements(sqlite3 *handle, bool doublons)
{
    TChangementsHistorique c;
    Requete requete(handle, QStringLiteral("SELECT `id`, `titre_id` FROM `main`.`diffusion_historique` ORDER BY `id`"));
    qint64 precedent = 0;
    const auto changement = [&c] {
        if (c.Rang < 0)
            c.Rang = c.Lignes;
    };
    while (requete.suivante()) {
        const qint64 id = requete.entier(0);
        if (c.Lignes == 0)
            c.PlusBas = id;
        else if (id != c.PlusBas + c.Lignes)
            changement();
        if (doublons) {
            if (requete.type(1) != SQLITE_INTEGER) {
                c.TitresEntiers = false;
                changement();
            } else {
                const qint64 titre = requete.entier(1);
                if (c.Lignes > 0 && titre == precedent) {
                    c.Repetitions.append(id);
                    changement();
                }
                precedent = titre;
            }
        }
        ++c.Lignes;
    }
    return c;
}

// The history's own indexes (their CREATE texts), dropped for the time of
// a rewrite of most of its rows.
QStringList retirerIndex(sqlite3 *handle)
{
    QStringList textes;
    QStringList noms;
    {
        Requete requete(handle,
                        QStringLiteral("SELECT `name`, `sql` FROM `main`.`sqlite_master` WHERE `type` = 'index' "
                                       "AND `tbl_name` = 'diffusion_historique' AND `sql` IS NOT NULL"));
        while (requete.suivante()) {
            noms << requete.texte(0);
            textes << requete.texte(1);
        }
    }
    for (const QString &nom : std::as_const(noms)) {
        QString identifiant = nom;
        identifiant.replace(u'"', QStringLiteral("\"\""));
        Executer(handle, QStringLiteral("DROP INDEX `main`.\"%1\"").arg(identifiant));
    }
    return textes;
}

// Closes the gaps in the ids and, with doublons, drops every row whose
// title id equals that of the row before it (in id order, the first row of
// each run stays): the result of renumbering, deleting the repeats by id - 1
// and renumbering again. Only the rows from the first one that changes are
// written again, once, through a temporary table: a row's id is its place
// in the table, so each moved row is a deletion and an insertion whatever
// the way. All of it or nothing, inside the caller's transaction.
void reecrireHistorique(sqlite3 *handle, bool doublons)
{
    const TChangementsHistorique c = lireChangements(handle, doublons);
    if (c.Rang < 0)
        return;
    const qint64 debut = c.PlusBas + c.Rang;
    Executer(handle, QStringLiteral("SAVEPOINT `historique_reecrit`"));
    try {
        // Many rows moved: their index entries, scattered over the title
        // index, cost far more one by one than building the indexes again
        // by one sort each. A few (a repeat among the latest plays) move
        // with their entries.
        const QStringList index = (c.Lignes - c.Rang) * 8 > c.Lignes ? retirerIndex(handle) : QStringList();
        Executer(handle, QStringLiteral("DROP TABLE IF EXISTS `temp`.`historique_reecrit`"));
        Executer(handle,
                 QStringLiteral("CREATE TEMP TABLE `historique_reecrit` "
                                "(`rang` INTEGER PRIMARY KEY, `date`, `titre_id`, `auditeurs`)"));
        if (doublons && !c.TitresEntiers) {
            // The row before the first changed one is read for its title
            // only.
            Executer(handle,
                     QStringLiteral("INSERT INTO `temp`.`historique_reecrit` (`date`, `titre_id`, `auditeurs`) "
                                    "SELECT `date`, `titre_id`, `auditeurs` FROM ("
                                    "SELECT `id`, `date`, `titre_id`, `auditeurs`, "
                                    "LAG(`titre_id`) OVER (ORDER BY `id`) AS `precedent` "
                                    "FROM `main`.`diffusion_historique` WHERE `id` >= ?1 - 1) "
                                    "WHERE `id` >= ?1 AND NOT IFNULL(`precedent` = `titre_id`, 0) ORDER BY `id`"),
                     {QVariant(debut)});
        } else {
            if (!c.Repetitions.isEmpty()) {
                Requete suppression(handle, QStringLiteral("DELETE FROM `main`.`diffusion_historique` WHERE `id` = ?"));
                for (qint64 id : c.Repetitions) {
                    suppression.lier(1, id);
                    suppression.executer();
                    suppression.reinitialiser();
                }
            }
            Executer(handle,
                     QStringLiteral("INSERT INTO `temp`.`historique_reecrit` (`date`, `titre_id`, `auditeurs`) "
                                    "SELECT `date`, `titre_id`, `auditeurs` FROM `main`.`diffusion_historique` "
                                    "WHERE `id` >= ? ORDER BY `id`"),
                     {QVariant(debut)});
        }
        // From the lowest row, the table is emptied at once rather than
        // row by row.
        if (c.Rang == 0)
            Executer(handle, QStringLiteral("DELETE FROM `main`.`diffusion_historique`"));
        else
            Executer(handle, QStringLiteral("DELETE FROM `main`.`diffusion_historique` WHERE `id` >= ?"),
                     {QVariant(debut)});
        Executer(handle,
                 QStringLiteral("INSERT INTO `main`.`diffusion_historique` (`id`, `date`, `titre_id`, `auditeurs`) "
                                "SELECT ? + `rang` - 1, `date`, `titre_id`, `auditeurs` "
                                "FROM `temp`.`historique_reecrit` ORDER BY `rang`"),
                 {QVariant(debut)});
        Executer(handle, QStringLiteral("DROP TABLE `temp`.`historique_reecrit`"));
        for (const QString &texte : index)
            Executer(handle, texte);
        Executer(handle, QStringLiteral("RELEASE `historique_reecrit`"));
    } catch (...) {
        // The history as it was; when SQLite has already rolled the
        // whole transaction back, there is nothing left to undo here.
        try {
            Executer(handle, QStringLiteral("ROLLBACK TO `historique_reecrit`"));
            Executer(handle, QStringLiteral("RELEASE `historique_reecrit`"));
        } catch (const std::exception &) {
        }
        throw;
    }
}

void renumeroter(sqlite3 *handle)
{
    // A history without gaps, the usual case at every start, is told by its
    // count alone, without reading every row.
    {
        Requete etendue(handle,
                        QStringLiteral("SELECT COUNT(*), IFNULL(MAX(`id`) - MIN(`id`) + 1, 0) "
                                       "FROM `main`.`diffusion_historique`"));
        if (etendue.suivante() && etendue.entier(0) == etendue.entier(1))
            return;
    }
    reecrireHistorique(handle, false);
}

void supprimerDoublons(sqlite3 *handle)
{
    reecrireHistorique(handle, true);
}

} // namespace

// Errors are ignored: on the shared connection the whole pass runs in one
// transaction that is rolled back on an error or a failed commit; on a connection being
// prepared it runs inside the caller's transaction.
void RenumeroterHistorique(sqlite3 *handle)
{
    try {
        renumeroter(handle);
    } catch (const std::exception &) {
    }
}

void RenumeroterHistorique()
{
    try {
        Transaction transaction;
        renumeroter(connexion());
        // A failed commit has rolled the whole pass back, as an error does.
        static_cast<void>(transaction.valider());
    } catch (const std::exception &) {
    }
}

void SupprimerDoublonsHistorique(sqlite3 *handle)
{
    try {
        supprimerDoublons(handle);
    } catch (const std::exception &) {
    }
}

void SupprimerDoublonsHistorique()
{
    try {
        Transaction transaction;
        supprimerDoublons(connexion());
        // A failed commit has rolled the whole pass back, as an error does.
        static_cast<void>(transaction.valider());
    } catch (const std::exception &) {
    }
}

void SupprimerLignesHistorique(QList<qint64> ids)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (ids.isEmpty())
        return;
    for (qint64 id : std::as_const(ids))
        Executer(QStringLiteral("DELETE FROM `diffusion_historique` WHERE `id` = ?"), {QVariant(id)});
    // One statement per stretch between two deleted rows, each on its id
    // range. The moved rows first go to the negated new id, then back: no
    // two rows ever share an id, whatever order the engine updates in.
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const qint64 decalage = i + 1;
        if (i + 1 < ids.size())
            Executer(QStringLiteral("UPDATE `diffusion_historique` SET `id` = -(`id` - ?) WHERE `id` > ? AND `id` < ?"),
                     {QVariant(decalage), QVariant(ids[i]), QVariant(ids[i + 1])});
        else
            Executer(QStringLiteral("UPDATE `diffusion_historique` SET `id` = -(`id` - ?) WHERE `id` > ?"),
                     {QVariant(decalage), QVariant(ids[i])});
    }
    Executer(QStringLiteral("UPDATE `diffusion_historique` SET `id` = -`id` WHERE `id` < 0"));
}

void EnregistrerTraitementsHistorique()
{
    DefinirSupprimerDoublonsHistorique([](sqlite3 *handle) { supprimerDoublons(handle); });
}

} // namespace ondi
