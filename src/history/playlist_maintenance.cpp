#include "history/playlist_maintenance.h"

#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/texts.h"
#include "history/history_recording.h"
#include "history/playlist_columns.h"
#include "history/playlist_file.h"
#include "history/playlist_reading.h"

#include <QHash>
#include <QPointer>
#include <QLoggingCategory>
#include <QSet>

#include <sqlite3.h>

#include <cmath>

Q_LOGGING_CATEGORY(lcMaintenancePlaylist, "ondi.history.maintenance")

using namespace Qt::Literals::StringLiterals;

namespace ondi {

namespace {

using maintenance::arrete;
using maintenance::exporter;
using maintenance::importer;
using maintenance::progresser;
using maintenance::sql;

// A title's id list as a set, for the one pass over the history.
QSet<qint64> ensemble(const QList<qint64> &ids)
{
    return QSet<qint64>(ids.cbegin(), ids.cend());
}

// The stored value of one column as a value to bind again, its type kept.
QVariant valeurColonne(const Requete &r, int colonne)
{
    switch (r.type(colonne)) {
    case SQLITE_INTEGER:
        return QVariant(r.entier(colonne));
    case SQLITE_FLOAT:
        return QVariant(r.reel(colonne));
    case SQLITE_NULL:
        return QVariant();
    default:
        return QVariant(r.texte(colonne));
    }
}

// --- The shared steps ---------------------------------------------------------------------

// The history rows whose title an operation changed, with the title each
// had before. Only these rows and the rows just after them can have become
// repeats of the row before them; the rest of the history, with the repeats
// and the marker pairs it already had, is no business of the operation.
class SuiviHistorique final
{
public:
    SuiviHistorique() = default;
    Q_DISABLE_COPY_MOVE(SuiviHistorique)

    // Before the plays of `titre` change title.
    void noter(qint64 titre)
    {
        Requete q(sql("SELECT `id` FROM `diffusion_historique` WHERE `titre_id` = ?"));
        q.lier(1, titre);
        while (q.suivante())
            // A row changed twice keeps the title it had at first.
            m_avant.insert(q.entier(0), m_avant.value(q.entier(0), titre));
    }

    // Deletes each row that is now a repeat of the row before it while it
    // was not one before the operation; the first row of each run stays.
    void supprimerDoublons()
    {
        QSet<qint64> candidats;
        for (auto it = m_avant.cbegin(); it != m_avant.cend(); ++it)
            candidats << it.key() << it.key() + 1;
        QList<qint64> repetes;
        Requete q(sql("SELECT p.`titre_id`, h.`titre_id` FROM `diffusion_historique` h "
                      "JOIN `diffusion_historique` p ON p.`id` = h.`id` - 1 WHERE h.`id` = ?"));
        for (qint64 id : std::as_const(candidats)) {
            q.reinitialiser();
            q.lier(1, id);
            if (!q.suivante())
                continue;
            const qint64 precedent = q.entier(0);
            const qint64 titre = q.entier(1);
            if (titre == precedent && m_avant.value(id, titre) != m_avant.value(id - 1, precedent))
                repetes.append(id);
        }
        SupprimerLignesHistorique(std::move(repetes));
    }

private:
    QHash<qint64, qint64> m_avant;
};

// One title merged into another: its plays become the target's and it goes.
// A title is never merged into itself (that would delete it).
void fusionnerTitre(qint64 source, qint64 cible, SuiviHistorique &suivi)
{
    if (source == cible || source <= 0)
        return;
    suivi.noter(source);
    Executer(sql("UPDATE `diffusion_historique` SET `titre_id` = ? WHERE `titre_id` = ?"), {cible, source});
    Executer(sql("DELETE FROM `diffusion_playlist_titres` WHERE `id` = ?"), {source});
}

// The end of a merge: the artists left without titles go, then the plays
// the merge made repeats of.
void finirFusion(TMaintenance &m, SuiviHistorique &suivi)
{
    SupprimerArtistesOrphelins();
    suivi.supprimerDoublons();
    progresser(m);
}

// A merge title by title: one step for each title of the request, one for
// the end.
template<class Titre> void fusionnerParTitre(TMaintenance &m, Titre traiterTitre)
{
    m.Total = int(m.Requete.Ids.size()) + 1;
    SuiviHistorique suivi;
    for (qint64 id : m.Requete.Ids) {
        if (arrete(m))
            return;
        traiterTitre(id, suivi);
        progresser(m);
    }
    finirFusion(m, suivi);
}

// --- Operations 2 to 10 --------------------------------------------------------------------

void fusionnerTitres(TMaintenance &m)
{
    fusionnerParTitre(m, [&m](qint64 id, SuiviHistorique &suivi) { fusionnerTitre(id, m.Requete.IdCible, suivi); });
}

void fusionnerArtistes(TMaintenance &m)
{
    const auto &r = m.Requete;
    m.Total = 2 * int(r.Ids.size()) + 1;
    SuiviHistorique suivi;
    for (qint64 source : r.Ids) {
        if (arrete(m))
            return;
        if (source != r.IdCible) {
            QList<std::pair<qint64, qint64>> paires;
            {
                Requete q(sql("SELECT s.`id`, MIN(c.`id`) FROM `diffusion_playlist_titres` s "
                              "JOIN `diffusion_playlist_titres` c ON c.`titre` = s.`titre` AND c.`artiste_id` = ? "
                              "WHERE s.`artiste_id` = ? GROUP BY s.`id`"));
                q.lier(1, r.IdCible).lier(2, source);
                while (q.suivante())
                    paires.append({q.entier(0), q.entier(1)});
            }
            for (const auto &[titre, cible] : paires)
                fusionnerTitre(titre, cible, suivi);
        }
        progresser(m);
    }
    for (qint64 source : r.Ids) {
        if (arrete(m))
            return;
        if (source != r.IdCible) {
            Executer(sql("UPDATE `diffusion_playlist_titres` SET `artiste_id` = ?, `transmis` = 0 "
                         "WHERE `artiste_id` = ?"),
                     {r.IdCible, source});
            Executer(sql("DELETE FROM `diffusion_playlist_artistes` WHERE `id` = ?"), {source});
        }
        progresser(m);
    }
    finirFusion(m, suivi);
}

void lierTitres(TMaintenance &m)
{
    const auto &r = m.Requete;
    fusionnerParTitre(m, [&r](qint64 id, SuiviHistorique &suivi) {
        qint64 artiste = 0;
        QString texte;
        {
            Requete titre(sql("SELECT `artiste_id`, `titre` FROM `diffusion_playlist_titres` WHERE `id` = ?"));
            titre.lier(1, id);
            if (titre.suivante()) {
                artiste = titre.entier(0);
                texte = titre.texte(1);
            }
        }
        if (artiste > 0 && artiste != r.IdCible) {
            const QVariant existant = ValeurUnique(sql("SELECT MIN(`id`) FROM `diffusion_playlist_titres` "
                                                       "WHERE `artiste_id` = ? AND `titre` = ? AND `id` <> ?"),
                                                   {r.IdCible, texte, id});
            if (existant.isValid() && !existant.isNull())
                fusionnerTitre(id, existant.toLongLong(), suivi);
            else
                Executer(sql("UPDATE `diffusion_playlist_titres` SET `artiste_id` = ?, `transmis` = 0 "
                             "WHERE `id` = ?"),
                         {r.IdCible, id});
        }
    });
}

void copierValeur(TMaintenance &m)
{
    const auto &r = m.Requete;
    m.Total = int(r.Ids.size());
    // Only one of the grid's own names reaches the statement's text.
    const QString champ = NomChampPlaylist(r.Colonne);
    const bool colonneTitre = !champ.isEmpty() && r.Colonne != kColonneArtiste && r.Colonne != kColonneNom
        && r.Colonne != kColonnePrenom && r.Colonne != kColonneId && r.Colonne != kColonneArtisteId;
    if (!colonneTitre) {
        m.Erreur = true;
        return;
    }
    QVariant valeur;
    {
        Requete q(QStringLiteral("SELECT `%1` FROM `diffusion_playlist_titres` WHERE `id` = ?").arg(champ));
        q.lier(1, r.IdCible);
        if (!q.suivante())
            return;
        valeur = valeurColonne(q, 0);
    }
    const QString ecriture = r.Colonne == kColonneIntroTiming
        ? QStringLiteral("UPDATE `diffusion_playlist_titres` SET `%1` = ? WHERE `id` = ?").arg(champ)
        : QStringLiteral("UPDATE `diffusion_playlist_titres` SET `%1` = ?, `transmis` = 0 WHERE `id` = ?").arg(champ);
    for (qint64 id : r.Ids) {
        if (arrete(m))
            return;
        Requete q(ecriture);
        q.lier(1, valeur).lier(2, id);
        q.executer();
        progresser(m);
    }
}

void estimerDurees(TMaintenance &m)
{
    const auto &r = m.Requete;
    m.Total = int(r.Ids.size());
    const QSet<qint64> liste = ensemble(r.Ids);
    struct Cumul
    {
        qint64 Somme = 0;
        qint64 Nombre = 0;
    };
    // A play lasts until the next row; the most recent row has no length
    // yet but still counts as a play.
    QHash<qint64, Cumul> cumuls;
    {
        Requete q(sql("SELECT `titre_id`, `date` FROM `diffusion_historique` ORDER BY `id`"));
        qint64 precedent = -1;
        qint64 datePrecedente = 0;
        bool premier = true;
        while (q.suivante()) {
            const qint64 titre = q.entier(0);
            const qint64 date = q.entier(1);
            if (!premier && liste.contains(precedent)) {
                Cumul &c = cumuls[precedent];
                c.Somme += date - datePrecedente;
                ++c.Nombre;
            }
            if (liste.contains(titre))
                cumuls[titre];
            precedent = titre;
            datePrecedente = date;
            premier = false;
        }
    }
    for (qint64 id : r.Ids) {
        if (arrete(m))
            return;
        const auto trouve = cumuls.constFind(id);
        if (trouve == cumuls.cend())
            continue;
        // The nearest whole second, an exact half going up.
        const qint64 duree = trouve->Nombre > 0
            ? qint64(std::floor(double(trouve->Somme) / double(trouve->Nombre) + 0.5))
            : 0;
        Executer(sql("UPDATE `diffusion_playlist_titres` SET `duree` = ?, `transmis` = 0 WHERE `id` = ?"), {duree, id});
        progresser(m);
    }
}

void supprimer(TMaintenance &m)
{
    const auto &r = m.Requete;
    if (r.Colonne == kColonneArtisteId) {
        m.Total = int(r.Ids.size());
        for (qint64 artiste : r.Ids) {
            if (arrete(m))
                break;
            // The plays stay as markers, so the plays before them keep
            // their lengths.
            Executer(sql("UPDATE `diffusion_historique` SET `titre_id` = -1 WHERE `titre_id` IN "
                         "(SELECT `id` FROM `diffusion_playlist_titres` WHERE `artiste_id` = ?)"),
                     {artiste});
            Executer(sql("DELETE FROM `diffusion_playlist_titres` WHERE `artiste_id` = ?"), {artiste});
            Executer(sql("DELETE FROM `diffusion_playlist_artistes` WHERE `id` = ?"), {artiste});
            progresser(m);
        }
    } else {
        m.Total = int(r.Ids.size()) + 1;
        for (qint64 titre : r.Ids) {
            if (arrete(m))
                break;
            Executer(sql("UPDATE `diffusion_historique` SET `titre_id` = -1 WHERE `titre_id` = ?"), {titre});
            Executer(sql("DELETE FROM `diffusion_playlist_titres` WHERE `id` = ?"), {titre});
            progresser(m);
        }
        SupprimerArtistesOrphelins();
        progresser(m);
    }
    // No row goes: a deleted title's plays stay as markers, so the plays
    // before them keep their lengths, and markers in a row are a history
    // the program already writes (a blanked-out stretch).
}

void vider(TMaintenance &m)
{
    m.Total = 1;
    Executer(sql("DELETE FROM `diffusion_historique`"));
    Executer(sql("DELETE FROM `diffusion_playlist_titres`"));
    Executer(sql("DELETE FROM `diffusion_playlist_artistes`"));
    progresser(m);
}

void assignerNomPrenom(TMaintenance &m)
{
    const auto &r = m.Requete;
    m.Total = int(r.Ids.size());
    for (qint64 artiste : r.Ids) {
        if (arrete(m))
            return;
        const QVariant alias = ValeurUnique(sql("SELECT `artiste` FROM `diffusion_playlist_artistes` WHERE `id` = ?"),
                                            {artiste});
        const TDecoupeNomPrenom d = DecouperNomPrenom(r.Colonne, alias.toString());
        if (!d.Nom.isEmpty() || !d.Prenom.isEmpty())
            Executer(sql("UPDATE `diffusion_playlist_artistes` SET `nom` = ?, `prenom` = ? WHERE `id` = ?"),
                     {d.Nom, d.Prenom, artiste});
        progresser(m);
    }
}

void permuter(TMaintenance &m)
{
    const auto &r = m.Requete;
    m.Total = int(r.Ids.size());
    const bool titres = r.Colonne == kColonneAuteur || r.Colonne == kColonneCompositeur;
    const QString champ = NomChampPlaylist(r.Colonne);
    for (qint64 id : r.Ids) {
        if (arrete(m))
            return;
        if (titres) {
            const QVariant texte = ValeurUnique(
                QStringLiteral("SELECT `%1` FROM `diffusion_playlist_titres` WHERE `id` = ?").arg(champ), {id});
            const QStringList mots = texte.toString().simplified().split(u' ', Qt::SkipEmptyParts);
            if (mots.size() == 2)
                Executer(QStringLiteral("UPDATE `diffusion_playlist_titres` SET `%1` = ? WHERE `id` = ?").arg(champ),
                         {mots[1] + u' ' + mots[0], id});
        } else {
            Executer(sql("UPDATE `diffusion_playlist_artistes` SET `nom` = `prenom`, `prenom` = `nom` WHERE `id` = ?"),
                     {id});
        }
        progresser(m);
    }
}

} // namespace

// --- Shared routines ----------------------------------------------------------------------------

TClesConfiguration ClesConfigurationImportExport(TReglagesImportExport &r)
{
    TClesConfiguration cles;
    cles.push_back(CleBooleenne(QStringLiteral("Playlist Import Export Titres/Artistes"), r.TitresArtistes, true));
    cles.push_back(
        CleBooleenne(QStringLiteral("Playlist Import Export Titres/Artistes Complet"), r.TitresComplet, true));
    cles.push_back(CleBooleenne(QStringLiteral("Playlist Import Export Historique"), r.Historique, true));
    cles.push_back(
        CleBooleenne(QStringLiteral("Playlist Import Export Historique Complet"), r.HistoriqueComplet, true));
    // Moments in Unix seconds go past an int's range: read and written here.
    for (auto [nom, cible] :
         {std::pair{"Playlist Import Export Début", &r.Debut}, std::pair{"Playlist Import Export Fin", &r.Fin}}) {
        const QString cle = QString::fromUtf8(nom);
        cles.push_back({cle,
                        [cle, cible] {
                            bool ok = false;
                            const qint64 valeur = LireConfiguration(cle).trimmed().toLongLong(&ok);
                            *cible = ok ? valeur : DebutJour(MaintenantUnixLocale());
                        },
                        [cle, cible] { EcrireConfiguration(cle, QString::number(*cible)); }});
    }
    cles.push_back(CleTexte(QStringLiteral("Playlist Import Export Fichier"), r.Fichier));
    return cles;
}

TDecoupeNomPrenom DecouperNomPrenom(int colonne, const QString &texte)
{
    TDecoupeNomPrenom d;
    const QStringList mots = texte.simplified().split(u' ', Qt::SkipEmptyParts);
    if (mots.size() != 2)
        return d;
    if (colonne == kColonnePrenom) {
        d.Prenom = mots[0];
        d.Nom = mots[1];
    } else {
        d.Nom = mots[0];
        d.Prenom = mots[1];
    }
    return d;
}

void SupprimerArtistesOrphelins()
{
    Executer(QStringLiteral("DELETE FROM `diffusion_playlist_artistes` WHERE `id` NOT IN "
                            "(SELECT `artiste_id` FROM `diffusion_playlist_titres`)"));
}

TBornesHistorique BornesHistorique(const QString &schema, qint64 dateDebut, qint64 dateFin)
{
    TBornesHistorique b;
    const bool periode = dateDebut > 0 && dateFin >= dateDebut;
    // The row is found first and its title and artist read for it alone:
    // a file's history has no index on its dates, and joining every row
    // before keeping one reads the titles table once per row.
    const QString base =
        QStringLiteral(
            "SELECT h.`date`, t.`titre`, a.`artiste` FROM (SELECT `id`, `date`, `titre_id` "
            "FROM `%1`.`diffusion_historique` WHERE `titre_id` <> -1%2 ORDER BY `date` %3, `id` %3 LIMIT 1) h "
            "LEFT JOIN `%1`.`diffusion_playlist_titres` t ON t.`id` = h.`titre_id` "
            "LEFT JOIN `%1`.`diffusion_playlist_artistes` a ON a.`id` = t.`artiste_id`")
            .arg(schema, periode ? QStringLiteral(" AND `date` BETWEEN ? AND ?") : QString());
    const auto lire = [&](const QString &sens, qint64 &date, QString &texte) {
        Requete q(base.arg(sens));
        if (periode)
            q.lier(1, dateDebut).lier(2, dateFin);
        if (!q.suivante())
            return false;
        date = q.entier(0);
        const QString artiste = q.texte(2);
        texte = FormaterDate(QStringLiteral("hh:nn:ss"), false, true, DateHeureDepuisUnixLocale(date)) + u" : "_s
            + q.texte(1) + (artiste == QLatin1String("*") ? QString() : u" - "_s + artiste);
        return true;
    };
    b.Trouve = lire(QStringLiteral("ASC"), b.DateDebut, b.Premier)
        && lire(QStringLiteral("DESC"), b.DateFin, b.Dernier);
    return b;
}

QString TexteBornesHistorique(const TBornesHistorique &bornes)
{
    return u" - "_s + bornes.Premier + u"| - ...| - "_s + bornes.Dernier;
}

void ExecuterMaintenance(TMaintenance &m)
{
    const int operation = m.Requete.Operation;
    try {
        if (operation == kMaintenanceExport) {
            exporter(m);
            return;
        }
        if (operation == kMaintenanceImport) {
            importer(m);
            return;
        }
        Transaction transaction;
        // What was done before a stop or an error stays.
        m.TitresModifies = true;
        try {
            switch (operation) {
            case kMaintenanceFusionTitres:
                fusionnerTitres(m);
                break;
            case kMaintenanceFusionArtistes:
                fusionnerArtistes(m);
                break;
            case kMaintenanceLierTitres:
                lierTitres(m);
                break;
            case kMaintenanceCopierValeur:
                copierValeur(m);
                break;
            case kMaintenanceDurees:
                estimerDurees(m);
                break;
            case kMaintenanceSupprimer:
                supprimer(m);
                break;
            case kMaintenanceVider:
                vider(m);
                break;
            case kMaintenanceNomPrenom:
                assignerNomPrenom(m);
                break;
            case kMaintenancePermuter:
                permuter(m);
                break;
            default:
                m.Erreur = true;
                break;
            }
        } catch (const std::exception &e) {
            qCWarning(lcMaintenancePlaylist).noquote() << "maintenance operation" << operation << "failed:" << e.what();
            m.Erreur = true;
        }
        // What was done before a stop or an error stays.
        if (!transaction.valider())
            m.Erreur = true;
    } catch (const std::exception &e) {
        qCWarning(lcMaintenancePlaylist).noquote() << "maintenance operation" << operation << "failed:" << e.what();
        m.Erreur = true;
    }
}

// --- The worker --------------------------------------------------------------------------------

TThreadMaintenancePlaylist::TThreadMaintenancePlaylist(std::unique_ptr<TMaintenance> maintenance,
                                                       TProgressionMaintenance progression,
                                                       std::function<void(TMaintenance &)> terminer)
    : m_maintenance(std::move(maintenance))
    , m_progression(std::move(progression))
    , m_terminer(std::move(terminer))
{
}

TThreadMaintenancePlaylist::~TThreadMaintenancePlaylist() = default;

void TThreadMaintenancePlaylist::Executer()
{
    TMaintenance &m = *m_maintenance;
    m.Progression = [this, &m] {
        if (Termine())
            m.Arret = true;
        if (m_progression)
            m_progression(m.Avancement, m.Total, m.LibelleProgression);
    };
    if (Termine())
        m.Arret = true;
    ExecuterMaintenance(m);
    // Fifty thousand titles take a good part of a second to read: here,
    // rather than on the window's thread at the end step.
    if (m.TitresModifies && !m.OrdrePlaylist.isEmpty() && !Termine())
        m.LignesPlaylist = RelirePlaylist(m.OrdrePlaylist);
    Synchroniser([this, &m] { m_terminer(m); });
}

// --- The maintenance of the run ---------------------------------------------------------------

TMaintenancePlaylist::TMaintenancePlaylist(bool &importEnCours)
    : m_importEnCours(importEnCours)
{
}

TMaintenancePlaylist::~TMaintenancePlaylist()
{
    ArreterThread(ThreadMaintenancePlaylist, true);
    m_importEnCours = false;
}

bool TMaintenancePlaylist::LancerMaintenancePlaylist(const TRequeteMaintenance &requete)
{
    ArreterThread(ThreadMaintenancePlaylist, true);
    // A previous import that never reached its end step must not leave the
    // recording off.
    if (!ThreadMaintenancePlaylist)
        m_importEnCours = false;
    auto maintenance = std::make_unique<TMaintenance>();
    maintenance->Requete = requete;
    maintenance->Questions = Questions;
    maintenance->FichierBase = CheminBDD();
    maintenance->DossierTemporaire = DossierTemporaire;
    if (OrdrePlaylist)
        maintenance->OrdrePlaylist = OrdrePlaylist();
    const int operation = requete.Operation;
    emit Demarre(operation);
    if (operation == kMaintenanceImport)
        m_importEnCours = true;
    // Progress goes by queued calls: the worker never waits for the window
    // while it holds its transaction.
    QPointer<TMaintenancePlaylist> moi(this);
    TProgressionMaintenance progression = [moi, operation](int avancement, int total, const QString &libelle) {
        if (moi)
            QMetaObject::invokeMethod(
                moi.data(),
                [moi, operation, avancement, total, libelle] {
                    if (moi)
                        emit moi->Progression(operation, avancement, total, libelle);
                },
                Qt::QueuedConnection);
    };
    auto *travail = DemarrerThread(ThreadMaintenancePlaylist, std::move(maintenance), std::move(progression),
                                   std::function<void(TMaintenance &)>([this](TMaintenance &m) { terminer(m); }));
    if (!travail) {
        m_importEnCours = false;
        emit Termine(operation, 0, false, false);
        return false;
    }
    return true;
}

void TMaintenancePlaylist::Arreter()
{
    if (auto *travail = ThreadMaintenancePlaylist.get())
        travail->Etat().Arret = true;
}

void TMaintenancePlaylist::terminer(TMaintenance &m)
{
    if (m.Requete.Operation == kMaintenanceImport)
        m_importEnCours = false;
    m_lignesPlaylist = std::move(m.LignesPlaylist);
    emit Termine(m.Requete.Operation, m.Requete.IdSelection, m.Erreur, m.TitresModifies);
    m_lignesPlaylist.reset();
}

} // namespace ondi
