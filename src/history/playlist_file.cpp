// The export and import file of the playlist maintenance: the file attached
// for the time of the work, the checks and questions of an import, the copy
// of the tables each way.
#include "history/playlist_file.h"

#include "foundation/database.h"
#include "foundation/files.h"
#include "foundation/platform/program.h"
#include "foundation/texts.h"
#include "foundation/versions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace ondi::maintenance {

namespace {

// StructureBase's entries of the three tables the files carry.
constexpr int kTableHistorique = 1;
constexpr int kTableArtistes = 2;
constexpr int kTableTitres = 3;

// The titles' own columns an import copies or replaces, after the title and
// its artist.
constexpr const char *kColonnesTitre = "`intro_timing`, `duree`, `auteur`, `compositeur`, `marque`, "
                                       "`interpretes_presents`, `genre`, `support`, `isrc`, "
                                       "`reference_commerciale`, `code_barre`, `rondelle`, `piste`, `traite`";

// The export file's version: a file of a later one is refused.
constexpr auto kVersionFichier = "1";

// --- The file of an export or import -------------------------------------------------------

// The canonical path of a file, or of its folder plus its name when it does
// not exist yet.
QString canonique(const QString &chemin)
{
    const QFileInfo info(chemin);
    if (info.exists())
        return info.canonicalFilePath();
    const QString dossier = QFileInfo(info.absolutePath()).canonicalFilePath();
    return dossier.isEmpty() ? info.absoluteFilePath() : dossier + u'/' + info.fileName();
}

bool memeFichier(const QString &a, const QString &b)
{
    return !a.isEmpty() && !b.isEmpty() && canonique(a) == canonique(b);
}

// The file attached as DBTemp for the time of an export or import. A file
// to import is untrusted: while it is attached the connection refuses what
// could corrupt it (defensive mode) and runs none of the file's functions
// in its schema (untrusted schema).
class Attachement final
{
public:
    Attachement(const QString &chemin, bool nonFiable)
        : m_nonFiable(nonFiable)
    {
        sqlite3 *h = ConnexionBDD()->handle;
        if (m_nonFiable) {
            sqlite3_db_config(h, SQLITE_DBCONFIG_DEFENSIVE, -1, &m_defensif);
            sqlite3_db_config(h, SQLITE_DBCONFIG_TRUSTED_SCHEMA, -1, &m_confiance);
            sqlite3_db_config(h, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
            sqlite3_db_config(h, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        }
        try {
            Executer(sql("ATTACH DATABASE ? AS `DBTemp`"), {chemin});
        } catch (...) {
            retablir();
            throw;
        }
    }
    ~Attachement()
    {
        try {
            Executer(sql("DETACH DATABASE `DBTemp`"));
        } catch (const std::exception &e) {
            qCWarning(lcMaintenancePlaylist).noquote() << "the file could not be detached:" << e.what();
        }
        retablir();
    }
    Q_DISABLE_COPY_MOVE(Attachement)

private:
    void retablir()
    {
        if (!m_nonFiable)
            return;
        sqlite3 *h = ConnexionBDD()->handle;
        sqlite3_db_config(h, SQLITE_DBCONFIG_DEFENSIVE, m_defensif, nullptr);
        sqlite3_db_config(h, SQLITE_DBCONFIG_TRUSTED_SCHEMA, m_confiance, nullptr);
    }

    bool m_nonFiable;
    int m_defensif = 0;
    int m_confiance = 1;
};

} // namespace

void exporter(TMaintenance &m)
{
    auto &r = m.Requete;
    const int options = r.Options;
    if (!CheminFichierValide(r.Fichier) || (options & 7) == 0 || memeFichier(r.Fichier, m.FichierBase)) {
        m.Erreur = true;
        return;
    }
    const QFileInfo info(r.Fichier);
    QDir().mkpath(info.absolutePath());
    if (QFile::exists(r.Fichier))
        QFile::remove(r.Fichier);
    if (QFile::exists(r.Fichier)) {
        m.Erreur = true;
        return;
    }
    const bool historique = options & kOptionHistorique;
    try {
        sqlite3 *h = detail::OuvrirConnexion(r.Fichier, true);
        try {
            Executer(h, sql("CREATE TABLE `version` (`Version` VARCHAR( 255 ))"));
            Executer(h, sql("INSERT INTO `version` (`Version`) VALUES (?)"), {QLatin1String(kVersionFichier)});
            if (historique)
                Executer(h, TexteCreationTable(kTableHistorique));
            Executer(h, TexteCreationTable(kTableArtistes));
            Executer(h, TexteCreationTable(kTableTitres));
        } catch (...) {
            detail::FermerConnexion(h);
            throw;
        }
        detail::FermerConnexion(h);

        const Attachement fichier(r.Fichier, false);
        Transaction transaction;
        if (historique) {
            const bool periode = r.DateDebut != 0 && r.DateFin >= r.DateDebut;
            Executer(periode ? sql("INSERT INTO `DBTemp`.`diffusion_historique` SELECT `id`, `date`, `titre_id`, "
                                   "`auditeurs` FROM `main`.`diffusion_historique` "
                                   "WHERE `date` BETWEEN ? AND ? ORDER BY `id`")
                             : sql("INSERT INTO `DBTemp`.`diffusion_historique` SELECT `id`, `date`, `titre_id`, "
                                   "`auditeurs` FROM `main`.`diffusion_historique` ORDER BY `id`"),
                     periode ? QVariantList{r.DateDebut, r.DateFin} : QVariantList{});
        }
        const QString colonnes =
            QStringLiteral("`id`, `titre`, `artiste_id`, %1, `transmis`").arg(QLatin1String(kColonnesTitre));
        QString filtre;
        if (!(options & kOptionTitresComplet)) {
            QStringList conditions;
            if (historique)
                conditions << sql("`id` IN (SELECT `titre_id` FROM `DBTemp`.`diffusion_historique`)");
            if (options & kOptionTitresPrets)
                conditions << sql("`traite` <> 0");
            filtre = conditions.isEmpty() ? sql(" WHERE 0") : u" WHERE "_s + conditions.join(u" OR "_s);
        }
        Executer(QStringLiteral("INSERT INTO `DBTemp`.`diffusion_playlist_titres` (%1) SELECT %1 FROM "
                                "`main`.`diffusion_playlist_titres`%2")
                     .arg(colonnes, filtre));
        Executer((options & kOptionTitresComplet)
                     ? sql("INSERT INTO `DBTemp`.`diffusion_playlist_artistes` SELECT `id`, `artiste`, `nom`, "
                           "`prenom` FROM `main`.`diffusion_playlist_artistes`")
                     : sql("INSERT INTO `DBTemp`.`diffusion_playlist_artistes` SELECT `id`, `artiste`, `nom`, "
                           "`prenom` FROM `main`.`diffusion_playlist_artistes` WHERE `id` IN "
                           "(SELECT `artiste_id` FROM `DBTemp`.`diffusion_playlist_titres`)"));
        if (!transaction.valider())
            m.Erreur = true;
    } catch (const std::exception &e) {
        qCWarning(lcMaintenancePlaylist).noquote() << "export failed:" << e.what();
        m.Erreur = true;
    }
    if (m.Erreur)
        QFile::remove(r.Fichier);
}

namespace {

// The columns a table of an import file must have, at least.
struct TTableImport
{
    const char *Nom;
    QStringList Colonnes;
    bool Requise;
};

const QList<TTableImport> &tablesImport()
{
    static const QList<TTableImport> tables = {
        {"version", {QStringLiteral("Version")}, true},
        {"diffusion_playlist_artistes",
         {QStringLiteral("id"), QStringLiteral("artiste"), QStringLiteral("nom"), QStringLiteral("prenom")},
         true},
        {"diffusion_playlist_titres",
         QStringLiteral("id titre artiste_id intro_timing duree auteur compositeur marque interpretes_presents genre "
                        "support isrc reference_commerciale code_barre rondelle piste traite transmis")
             .split(u' '),
         true},
        {"diffusion_historique",
         {QStringLiteral("id"), QStringLiteral("date"), QStringLiteral("titre_id"), QStringLiteral("auditeurs")},
         false},
    };
    return tables;
}

// Whether the attached file is one this program wrote (real tables with
// their columns, a version not after this one's), and whether it holds a
// history. Throws ErreurBase on a file that is not a readable database.
bool fichierValide(bool &avecHistorique, qint64 &artistes, qint64 &titres)
{
    avecHistorique = false;
    for (const TTableImport &table : tablesImport()) {
        const QString nom = QString::fromUtf8(table.Nom);
        const QVariant type = ValeurUnique(
            sql("SELECT `type` FROM `DBTemp`.`sqlite_master` WHERE `name` = ? COLLATE NOCASE"), {nom});
        if (!type.isValid()) {
            if (table.Requise)
                return false;
            continue;
        }
        if (type.toString() != QLatin1String("table"))
            return false;
        QSet<QString> presentes;
        Requete colonnes(sql("SELECT `name` FROM pragma_table_info(?, 'DBTemp')"));
        colonnes.lier(1, nom);
        while (colonnes.suivante())
            presentes.insert(colonnes.texte(0).toLower());
        for (const QString &c : table.Colonnes)
            if (!presentes.contains(c.toLower()))
                return false;
        if (!table.Requise)
            avecHistorique = true;
    }
    TVersion version;
    version.Texte = ValeurUnique(sql("SELECT `Version` FROM `DBTemp`.`version` LIMIT 1")).toString();
    if (!AnalyserVersion(version) || VersionPlusRecente(version, QLatin1String(kVersionFichier)))
        return false;
    // Counting reads every page of the tables: a damaged or truncated file
    // is refused here rather than failing halfway through the import.
    artistes = ValeurUnique(sql("SELECT COUNT(*) FROM `DBTemp`.`diffusion_playlist_artistes`")).toLongLong();
    titres = ValeurUnique(sql("SELECT COUNT(*) FROM `DBTemp`.`diffusion_playlist_titres`")).toLongLong();
    if (avecHistorique)
        ValeurUnique(sql("SELECT COUNT(*) FROM `DBTemp`.`diffusion_historique`"));
    return true;
}

int demanderOuiNonAnnuler(const TQuestionsImport &q, const QString &texte)
{
    int reponse = 1;
    if (q.OuiNonAnnuler)
        Synchroniser([&] { reponse = q.OuiNonAnnuler(texte); });
    return reponse;
}

bool demanderOkAnnuler(const TQuestionsImport &q, const QString &texte)
{
    bool reponse = true;
    if (q.OkAnnuler)
        Synchroniser([&] { reponse = q.OkAnnuler(texte); });
    return reponse;
}

// A file that is not one of this program's export files: the import stops
// with STRING511, nothing changed.
void refuser(TMaintenance &m)
{
    m.Arret = true;
    const QString texte = Texte(511).replace(u'%', QLatin1String(kNomProduit));
    if (m.Questions.Erreur)
        Synchroniser([&] { m.Questions.Erreur(texte); });
    else
        qCWarning(lcMaintenancePlaylist).noquote() << texte;
}

// The questions of an import (VerifierImportation): false when the import
// stops here (refused or cancelled).
bool VerifierImportation(TMaintenance &m)
{
    m.Remplacer = false;
    auto &r = m.Requete;
    bool avecHistorique = false;
    bool valide = false;
    qint64 artistes = 0;
    qint64 titres = 0;
    try {
        valide = fichierValide(avecHistorique, artistes, titres);
    } catch (const std::exception &e) {
        qCInfo(lcMaintenancePlaylist).noquote() << "the file to import is not a database of ours:" << e.what();
    }
    if (!valide) {
        refuser(m);
        return false;
    }
    const int reponse = demanderOuiNonAnnuler(
        m.Questions, Texte(288).replace(u'%', QString::number(artistes)).replace(u'$', QString::number(titres)));
    if (reponse < 0)
        return false;
    m.Remplacer = reponse > 0;
    if (!(r.Options & kOptionHistorique))
        return true;
    if (!avecHistorique) {
        if (!demanderOkAnnuler(m.Questions, u'|' + Texte(292)))
            return false;
        r.Options &= ~kOptionHistorique;
        return true;
    }
    const TBornesHistorique bornes = BornesHistorique(QStringLiteral("DBTemp"), r.DateDebut, r.DateFin);
    if (!bornes.Trouve) {
        r.Options &= ~kOptionHistorique;
        return true;
    }
    if (!demanderOkAnnuler(m.Questions, Texte(289) + u"||"_s + TexteBornesHistorique(bornes)))
        return false;
    // An own play at the second of the file's first play stays, and that
    // play of the file gives way to it (the period starts one second later).
    // Without an own play there, nothing would stand in its place: the file's
    // first play is imported with the rest. An own marker there holds no
    // play; the file's play ends the own play before it just as the marker
    // did, so the marker gives way instead.
    const bool rangPropre =
        ValeurUnique(sql("SELECT 1 FROM `main`.`diffusion_historique` WHERE `date` = ? AND `titre_id` <> -1 LIMIT 1"),
                     {bornes.DateDebut})
            .isValid();
    r.DateDebut = rangPropre ? bornes.DateDebut + 1 : bornes.DateDebut;
    r.DateFin = bornes.DateFin;
    return true;
}

// The new history: the own rows before the period, the file's rows of the
// period, the end of the file's last play, the own rows after the period.
// Repeats are removed only where the splice can make them: in the rows it
// brings and at its two edges. The own history on either side keeps every
// row it had.
void raccorderHistorique(const TRequeteMaintenance &r, const std::optional<std::pair<qint64, qint64>> &fin)
{
    Executer(sql("DROP TABLE IF EXISTS `main`.`diffusion_historique~`"));
    Executer(TexteCreationTable(kTableHistorique, QStringLiteral("diffusion_historique~")));
    Executer(sql("INSERT INTO `main`.`diffusion_historique~` (`date`, `titre_id`, `auditeurs`) "
                 "SELECT `date`, `titre_id`, `auditeurs` FROM `main`.`diffusion_historique` "
                 "WHERE `date` < ? ORDER BY `date`, `id`"),
             {r.DateDebut});
    const auto dernierId = [] {
        return ValeurUnique(sql("SELECT IFNULL(MAX(`id`), 0) FROM `main`.`diffusion_historique~`")).toLongLong();
    };
    // The last own row before the period: the first edge.
    const qint64 avant = dernierId();
    // Each play looks its title up in a copy of the two ids alone: the
    // file's titles table, with every column, is read once instead of once
    // per play.
    Executer(sql("INSERT INTO `main`.`diffusion_historique~` (`date`, `titre_id`, `auditeurs`) "
                 "WITH `correspondance` AS MATERIALIZED "
                 "(SELECT `id`, `id_new` FROM `DBTemp`.`diffusion_playlist_titres`) "
                 "SELECT h.`date`, CASE WHEN h.`titre_id` = -1 THEN -1 "
                 "ELSE COALESCE(NULLIF(t.`id_new`, 0), -1) END, h.`auditeurs` "
                 "FROM `DBTemp`.`diffusion_historique` h "
                 "LEFT JOIN `correspondance` t ON t.`id` = h.`titre_id` ORDER BY h.`id`"));
    if (fin) {
        const QVariant reprise = ValeurUnique(
            sql("SELECT `date` FROM `main`.`diffusion_historique` WHERE `date` > ? ORDER BY `id` LIMIT 1"),
            {r.DateFin});
        if (!reprise.isValid() || reprise.toLongLong() > fin->first)
            Executer(sql("INSERT INTO `main`.`diffusion_historique~` (`date`, `titre_id`, `auditeurs`) "
                         "VALUES (?, -1, ?)"),
                     {fin->first, fin->second});
    }
    // The last row brought in; the first own row after the period, one
    // higher, is the second edge.
    const qint64 apport = dernierId();
    Executer(sql("INSERT INTO `main`.`diffusion_historique~` (`date`, `titre_id`, `auditeurs`) "
                 "SELECT `date`, `titre_id`, `auditeurs` FROM `main`.`diffusion_historique` "
                 "WHERE `date` > ? ORDER BY `date`, `id`"),
             {r.DateFin});
    Executer(sql("DELETE FROM `main`.`diffusion_historique~` WHERE `id` IN ("
                 "SELECT h.`id` FROM `main`.`diffusion_historique~` h "
                 "JOIN `main`.`diffusion_historique~` p ON p.`id` = h.`id` - 1 "
                 "WHERE h.`id` BETWEEN ? AND ? AND h.`titre_id` = p.`titre_id`)"),
             {avant + 1, apport + 1});
    // The history takes the new rows under its own CREATE text: a renamed
    // table would keep its name quoted in the schema, which the next start's
    // check takes for an old layout to migrate again. The ids are given
    // anew in order, which closes the gaps of the removed repeats.
    Executer(sql("DROP TABLE `main`.`diffusion_historique`"));
    Executer(TexteCreationTable(kTableHistorique));
    Executer(sql("INSERT INTO `main`.`diffusion_historique` (`date`, `titre_id`, `auditeurs`) "
                 "SELECT `date`, `titre_id`, `auditeurs` FROM `main`.`diffusion_historique~` ORDER BY `id`"));
    Executer(sql("DROP TABLE `main`.`diffusion_historique~`"));
    creerIndex(ConnexionBDD()->handle);
}

// Step 5 of the import, in one transaction undone on a stop or an error.
void importerDonnees(TMaintenance &m)
{
    auto &r = m.Requete;
    const bool historique = r.Options & kOptionHistorique;
    Transaction transaction;
    bool historiqueFichier = ValeurUnique(sql("SELECT 1 FROM `DBTemp`.`sqlite_master` WHERE `type` = 'table' AND "
                                              "`name` = 'diffusion_historique'"))
                                 .isValid();
    // The file's row after its last play of the period, read before the
    // rows outside the period go.
    std::optional<std::pair<qint64, qint64>> fin;
    if (historique) {
        Requete q(sql("SELECT `date`, `auditeurs` FROM `DBTemp`.`diffusion_historique` WHERE `id` > "
                      "(SELECT MAX(`id`) FROM `DBTemp`.`diffusion_historique` WHERE `date` <= ?) "
                      "ORDER BY `id` LIMIT 1"));
        q.lier(1, r.DateFin);
        if (q.suivante())
            fin = std::make_pair(q.entier(0), q.entier(1));
    }
    if (historique && r.DateDebut > 0 && r.DateFin >= r.DateDebut)
        Executer(sql("DELETE FROM `DBTemp`.`diffusion_historique` WHERE `date` < ? OR `date` > ?"),
                 {r.DateDebut, r.DateFin});
    if (!(r.Options & kOptionTitresComplet)) {
        const QString joues = historiqueFichier
            ? sql("`id` NOT IN (SELECT `titre_id` FROM `DBTemp`.`diffusion_historique`)")
            : sql("1");
        const QString prets = (r.Options & kOptionTitresPrets) ? sql(" AND `traite` = 0") : QString();
        Executer(u"DELETE FROM `DBTemp`.`diffusion_playlist_titres` WHERE "_s + joues + prets);
        Executer(sql("DELETE FROM `DBTemp`.`diffusion_playlist_artistes` WHERE `id` NOT IN "
                     "(SELECT `artiste_id` FROM `DBTemp`.`diffusion_playlist_titres`)"));
    }
    Executer(sql("ALTER TABLE `DBTemp`.`diffusion_playlist_titres` ADD COLUMN `id_new` INTEGER DEFAULT 0"));
    Executer(sql("ALTER TABLE `DBTemp`.`diffusion_playlist_artistes` ADD COLUMN `id_new` INTEGER DEFAULT 0"));
    m.Total = historique ? 3 : 2;

    m.LibelleProgression = Texte(299);
    progresser(m);
    if (m.Remplacer)
        Executer(sql("UPDATE `main`.`diffusion_playlist_artistes` AS d SET `nom` = f.`nom`, `prenom` = f.`prenom` "
                     "FROM `DBTemp`.`diffusion_playlist_artistes` AS f WHERE f.`artiste` = d.`artiste`"));
    const QString idArtiste = sql(
        "UPDATE `DBTemp`.`diffusion_playlist_artistes` AS f SET `id_new` = "
        "(SELECT MIN(d.`id`) FROM `main`.`diffusion_playlist_artistes` d "
        "WHERE d.`artiste` = f.`artiste`) WHERE f.`id_new` = 0 AND EXISTS "
        "(SELECT 1 FROM `main`.`diffusion_playlist_artistes` d WHERE d.`artiste` = f.`artiste`)");
    Executer(idArtiste);
    Executer(sql("INSERT INTO `main`.`diffusion_playlist_artistes` (`artiste`, `nom`, `prenom`) "
                 "SELECT `artiste`, `nom`, `prenom` FROM `DBTemp`.`diffusion_playlist_artistes` "
                 "WHERE `id_new` = 0 GROUP BY `artiste` ORDER BY MIN(`id`)"));
    Executer(idArtiste);
    // All titles at once, so that swapped ids cannot take each other's.
    Executer(
        sql("UPDATE `DBTemp`.`diffusion_playlist_titres` AS t SET `artiste_id` = COALESCE("
            "(SELECT a.`id_new` FROM `DBTemp`.`diffusion_playlist_artistes` a WHERE a.`id` = t.`artiste_id`), 0)"));
    if (arrete(m)) {
        transaction.annuler();
        return;
    }

    m.LibelleProgression = Texte(300);
    progresser(m);
    if (m.Remplacer) {
        QStringList affectations;
        for (const QString &c : QString::fromLatin1(kColonnesTitre).split(u", "_s))
            affectations << QStringLiteral("%1 = f.%1").arg(c);
        Executer(QStringLiteral("UPDATE `main`.`diffusion_playlist_titres` AS d SET %1 "
                                "FROM `DBTemp`.`diffusion_playlist_titres` AS f "
                                "WHERE f.`titre` = d.`titre` AND f.`artiste_id` = d.`artiste_id`")
                     .arg(affectations.join(u", "_s)));
    }
    const QString idTitre = sql("UPDATE `DBTemp`.`diffusion_playlist_titres` AS f SET `id_new` = "
                                "(SELECT MIN(d.`id`) FROM `main`.`diffusion_playlist_titres` d "
                                "WHERE d.`titre` = f.`titre` AND d.`artiste_id` = f.`artiste_id`) "
                                "WHERE f.`id_new` = 0 AND EXISTS (SELECT 1 FROM `main`.`diffusion_playlist_titres` d "
                                "WHERE d.`titre` = f.`titre` AND d.`artiste_id` = f.`artiste_id`)");
    Executer(idTitre);
    // A title whose artist the file lacks has nowhere to go: its plays
    // become markers.
    Executer(
        QStringLiteral("INSERT INTO `main`.`diffusion_playlist_titres` (`titre`, `artiste_id`, %1) "
                       "SELECT `titre`, `artiste_id`, %1 FROM `DBTemp`.`diffusion_playlist_titres` "
                       "WHERE `id_new` = 0 AND `artiste_id` <> 0 GROUP BY `titre`, `artiste_id` ORDER BY MIN(`id`)")
            .arg(QLatin1String(kColonnesTitre)));
    Executer(idTitre);
    if (arrete(m)) {
        transaction.annuler();
        return;
    }

    if (historique) {
        m.LibelleProgression = Texte(301);
        progresser(m);
        raccorderHistorique(r, fin);
    }
    if (arrete(m)) {
        transaction.annuler();
        return;
    }
    if (transaction.valider())
        m.TitresModifies = true;
    else
        m.Erreur = true;
}

} // namespace

void importer(TMaintenance &m)
{
    const auto &r = m.Requete;
    if (!CheminFichierValide(r.Fichier) || !QFileInfo(r.Fichier).isFile() || (r.Options & 7) == 0
        || memeFichier(r.Fichier, m.FichierBase)) {
        m.Erreur = true;
        return;
    }
    // The user's file is never changed: the import works on a copy in a
    // folder of its own, gone with everything in it at the end.
    QTemporaryDir dossier((m.DossierTemporaire.isEmpty() ? QDir::tempPath() : m.DossierTemporaire)
                          + u"/ondi-import-XXXXXX"_s);
    const QString nom = QFileInfo(CheminBDD()).fileName();
    const QString copie = dossier.filePath(nom.isEmpty() ? QStringLiteral("import.db") : nom);
    if (!dossier.isValid() || !QFile::copy(r.Fichier, copie)) {
        m.Erreur = true;
        return;
    }
    QFile::setPermissions(copie, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    std::optional<Attachement> fichier;
    try {
        fichier.emplace(copie, true);
    } catch (const std::exception &e) {
        qCInfo(lcMaintenancePlaylist).noquote() << "the file to import cannot be attached:" << e.what();
        refuser(m);
        return;
    }
    try {
        if (!VerifierImportation(m))
            return;
        importerDonnees(m);
    } catch (const std::exception &e) {
        qCWarning(lcMaintenancePlaylist).noquote() << "import failed:" << e.what();
        m.Erreur = true;
    }
}

} // namespace ondi::maintenance
