/*
 * Turns the settings and the clock into a period, reads its plays for the grid, and blanks or
 * searches them. The id and date read into each row are what EffacerDiffusions later matches to
 * find it again. Both readings keep titre_id above 0, so a row blanked to -1 leaves the grid
 * though it still exists. Database exceptions stop here and come back as a flag, an empty optional
 * or false. The timer reads nothing: it emits Actualiser and leaves the reading to the receiver.
 */
#include "history/history_grid.h"

#include "foundation/database.h"
#include "foundation/dates.h"
#include "history/history_update.h"
#include "history/playlist_query.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace ondi {

TPeriodeHistorique PeriodeHistorique(bool aujourdhui, qint64 jourChoisi, int jours, qint64 maintenant)
{
    TPeriodeHistorique p;
    // Up to and including the current second: a play is recorded with the
    // second it was seen, and the grid reads it again within that second.
    // In an hour the clock shows twice, the first pass's later readings are
    // past plays too: the whole hour is in. The start is the true time so
    // many days before, which a change of the clock between moves by its
    // shift (the first pass taken for now: the period covers a little more,
    // never less).
    if (aujourdhui) {
        // Fin is exclusive, so the + 1 takes in the current second; the maximum moves it only when
        // the repeated range ends later.
        p.Fin = std::max(maintenant + 1, PlageRepetee(maintenant).Fin);
        // With jours = 1 and the clock put forward an hour in between, the local start lies 25
        // hours back, not 24.
        p.Debut = UnixVraieVersLocale(UnixLocaleVersVraie(maintenant + 1) - qint64(jours) * 86400);
        return p;
    }
    // Today and yesterday give the same period: yesterday's 00:00 + 86400 is today's 00:00.
    if (DebutJour(jourChoisi) == DebutJour(maintenant))
        p.Fin = DebutJour(maintenant);
    else
        p.Fin = DebutJour(jourChoisi) + 86400;
    p.Debut = p.Fin - qint64(jours) * 86400;
    return p;
}

QList<TLigneHistorique> LireHistorique(const TPeriodeHistorique &periode, bool *erreur)
{
    QList<TLigneHistorique> lignes;
    if (erreur)
        *erreur = false;
    try {
        // LEFT JOIN keeps a play whose title or artist row is gone; its null ids are read as 0.
        Requete requete(QStringLiteral(
            "SELECT a.`id`, a.`artiste`, t.`id`, t.`titre`, h.`date`, h.`id` FROM `diffusion_historique` h "
            "LEFT JOIN `diffusion_playlist_titres` t ON t.`id` = h.`titre_id` "
            "LEFT JOIN `diffusion_playlist_artistes` a ON a.`id` = t.`artiste_id` "
            "WHERE h.`titre_id` > 0 AND h.`date` >= ? AND h.`date` < ? "
            "ORDER BY moment_vrai(h.`id`, h.`date`) DESC, h.`id` DESC"));
        requete.lier(1, periode.Debut).lier(2, periode.Fin);
        while (requete.suivante()) {
            TLigneHistorique l;
            l.ArtisteId = requete.estNul(0) ? 0 : requete.entier(0);
            l.Artiste = requete.texte(1);
            l.TitreId = requete.estNul(2) ? 0 : requete.entier(2);
            l.Titre = requete.texte(3);
            l.Date = requete.entier(4);
            l.Id = requete.entier(5);
            lignes.push_back(std::move(l));
        }
    } catch (const std::exception &) {
        if (erreur)
            *erreur = true;
    }
    return lignes;
}

std::optional<bool> HistoriqueContientDiffusions()
{
    try {
        Requete requete(QStringLiteral("SELECT 1 FROM `diffusion_historique` WHERE `titre_id` > 0 LIMIT 1"));
        return requete.suivante();
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

bool EffacerHistorique(qint64 date1, qint64 date2)
{
    const qint64 debut = qMin(date1, date2);
    const qint64 fin = qMax(date1, date2);
    try {
        // A smaller date of 0 makes the other one irrelevant: 0 and 5000 also delete the rows
        // dated after 5000.
        if (debut != 0)
            Executer(QStringLiteral("UPDATE `diffusion_historique` SET `titre_id` = -1 WHERE `date` BETWEEN ? AND ?"),
                     {debut, fin});
        else
            Executer(QStringLiteral("DELETE FROM `diffusion_historique`"));
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool EffacerDiffusions(const QList<TLigneHistorique> &diffusions)
{
    try {
        Transaction transaction;
        {
            // One prepared statement serves every play, reset before each new binding; the inner
            // block destroys it before valider is called.
            Requete requete(
                QStringLiteral("UPDATE `diffusion_historique` SET `titre_id` = -1 WHERE `id` = ? AND `date` = ?"));
            for (const TLigneHistorique &d : diffusions) {
                requete.reinitialiser();
                requete.lier(1, d.Id).lier(2, d.Date);
                requete.executer();
            }
        }
        return transaction.valider();
    } catch (const std::exception &) {
        return false;
    }
}

QString TexteHeureDiffusion(qint64 date)
{
    return FormaterDate(QStringLiteral(" hh:mm:ss"), true, true, DateHeureDepuisUnixLocale(date), true);
}

std::optional<TCelluleHistorique> RechercherHistorique(const std::function<QString(int, int)> &texte, int lignes,
                                                       TCelluleHistorique depart, const QString &recherche)
{
    // An empty grid is refused here too, since no row index is valid for it, so the modulo below
    // never divides by zero.
    if (depart.Ligne < 0 || depart.Ligne >= lignes || recherche.trimmed().isEmpty())
        return std::nullopt;
    // Only the blank test trims: spaces around the typed text count in the match.
    const QString aiguille = MinusculesRecherche(recherche);
    // Cells are numbered row by row, two to a row.
    const int total = lignes * 2;
    const int debut = depart.Ligne * 2 + (depart.Colonne == 0 ? 0 : 1);
    // With 3 rows and depart on the last title, debut is 5 of 6: step 1 gives n = 0, the first
    // artist, and step 5 ends on n = 4, the artist beside depart.
    for (int pas = 1; pas < total; ++pas) {
        const int n = (debut + pas) % total;
        const TCelluleHistorique cellule{n / 2, n % 2};
        if (MinusculesRecherche(texte(cellule.Ligne, cellule.Colonne)).contains(aiguille))
            return cellule;
    }
    return std::nullopt;
}

THorlogeHistorique::THorlogeHistorique(const TReglagesHistorique &reglages)
    : m_reglages(reglages)
{
    HorlogeProgrammationHistorique.setObjectName(QStringLiteral("HorlogeProgrammationHistorique"));
    HorlogeProgrammationHistorique.setSingleShot(true);
    HorlogeProgrammationHistorique.setInterval(kIntervalleMinuteMs);
    connect(&HorlogeProgrammationHistorique, &QTimer::timeout, this,
            &THorlogeHistorique::HorlogeProgrammationHistoriqueTimer);
}

void THorlogeHistorique::Relancer()
{
    HorlogeProgrammationHistorique.stop();
    HorlogeProgrammationHistorique.start(kIntervalleRelanceMs);
}

void THorlogeHistorique::RelancerMinute()
{
    // A running timer is left alone: restarted each second, the minute would never elapse, and a
    // pending kick would be lost.
    if (!HorlogeProgrammationHistorique.isActive())
        HorlogeProgrammationHistorique.start(kIntervalleMinuteMs);
}

void THorlogeHistorique::HorlogeProgrammationHistoriqueTimer()
{
    // The interval is the only record of which start armed the timer; start(ms) stores its
    // argument there.
    const bool relance = HorlogeProgrammationHistorique.interval() == kIntervalleRelanceMs;
    HorlogeProgrammationHistorique.stop();
    if (relance || m_reglages.AffichageAujourdhui)
        emit Actualiser();
}

} // namespace ondi
