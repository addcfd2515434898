// The schema: the 17 tables in their fixed order, each with the CREATE text
// that SQLite keeps for it. The schema check compares the stored texts with
// these, so they are exact to the character; "%" stands for the table name.
#include "foundation/database.h"

namespace ondi {

// The position of each entry matters: the migration code picks tables by fixed index (0
// configuration, 1 diffusion_historique, 5 telechargements, 9 emissions and so on), so an entry
// put in the middle would send tables to the wrong migration. Stored texts are compared with only
// ASCII case ignored, so one added space makes a table differ. A differing table without a
// migration, such as serveurs, is dropped with its rows and created empty. Where copy lists exist,
// they follow this column order with one item per column: diffusion_playlist_titres has 18 of
// each, and another count throws and rolls back the preparation.
const TStructureTable
    StructureBase[kNombreTables] =
        {
            {"configuration", "CREATE TABLE `%` (`Cle` VARCHAR( 255 ) NOT NULL UNIQUE, `Valeur` VARCHAR( 255 ))"},
            {"diffusion_historique",
             "CREATE TABLE `%` (`id` INTEGER PRIMARY KEY, `date` INT( 11 ) NOT NULL , `titre_id` INTEGER NOT NULL, `auditeurs` INT( 5 ) NOT NULL DEFAULT 0)"},
            {"diffusion_playlist_artistes",
             "CREATE TABLE `%` (`id` INTEGER PRIMARY KEY, `artiste` VARCHAR( 255 ) NOT NULL,`nom` VARCHAR( 255 ), `prenom` VARCHAR( 255 ))"},
            {"diffusion_playlist_titres",
             "CREATE TABLE `%` (`id` INTEGER PRIMARY KEY,`titre` VARCHAR( 255 ) NOT NULL,`artiste_id` INTEGER NOT NULL,`intro_timing` REAL DEFAULT 0,`duree` INT ( 5 ) DEFAULT 0,`auteur` VARCHAR( 255 ),`compositeur` VARCHAR( 255 ),`marque` VARCHAR( 255 ),`interpretes_presents` INT (1) DEFAULT 0,`genre` VARCHAR ( 3 ) DEFAULT \"CHT\",`support` VARCHAR( 1 ) DEFAULT \"F\",`isrc` VARCHAR ( 12 ),`reference_commerciale` VARCHAR( 255 ),`code_barre` VARCHAR( 13 ),`rondelle` INT (3) DEFAULT 1,`piste` INT (3) DEFAULT 0,`traite` INT (1) DEFAULT 0,`transmis` INT (1) DEFAULT 0)"},
            {"serveurs",
             "CREATE TABLE `%` (`id` INTEGER PRIMARY KEY, `pseudo` VARCHAR( 255 ) NOT NULL ,`adresse` VARCHAR( 255 ) NOT NULL ,`type` TINYINT( 1 ) NOT NULL ,`login` VARCHAR( 255 ) NOT NULL ,`passe` VARCHAR( 255 ) NOT NULL ,`montage` VARCHAR( 255 ) NOT NULL ,`actif` INT(1) NOT NULL DEFAULT 1, `moyenne` INTEGER NOT NULL DEFAULT 0, `bitrate` INTEGER NOT NULL DEFAULT 0,`slots` INTEGER NOT NULL DEFAULT 0,`tests` INTEGER NOT NULL DEFAULT 0,`tests_ok` INTEGER NOT NULL DEFAULT 0)"},
            {"telechargements",
             "CREATE TABLE `%` (`id` INTEGER PRIMARY KEY, `source` VARCHAR( 255 ) NOT NULL , `login` VARCHAR( 255 ) NOT NULL , `passe` VARCHAR( 255 ) NOT NULL , `repertoire` VARCHAR( 255 ) NOT NULL, `nom` VARCHAR( 255 ) NOT NULL, `heure` INT( 4 ) NOT NULL, `jours` INT( 3 ) NOT NULL, `debit_max` INT( 11 ) NOT NULL DEFAULT 0, `date` TINYINT( 1 ) NOT NULL DEFAULT 0, `debut` INT( 11 ) NOT NULL DEFAULT 0, `fin` INT( 11 ) NOT NULL DEFAULT 0, `actif` TINYINT( 1 ) NOT NULL DEFAULT 1, `supprimer` TINYINT( 1 ) NOT NULL DEFAULT 1, `passif` TINYINT( 1 ) NOT NULL DEFAULT 0)"},
            {"titrage_modifications",
             "CREATE TABLE `%` (`id` INTEGER PRIMARY KEY,`avant` VARCHAR( 255 ) NOT NULL ,`apres` VARCHAR( 255 ) NOT NULL,  `type` TINYINT( 1 ) NOT NULL , `occurrence` TINYINT( 1 ) NOT NULL)"},
            {"titrage_serveurs",
             "CREATE TABLE `%` (`id` INTEGER PRIMARY KEY, `adresse` VARCHAR( 255 ) NOT NULL ,`type` TINYINT( 1 ) NOT NULL ,`login` VARCHAR( 255 ) NOT NULL ,`passe` VARCHAR( 255 ) NOT NULL ,`montage` VARCHAR( 255 ) NOT NULL ,`encodage` INT(2) NOT NULL DEFAULT 0, `actif` INT(1) NOT NULL DEFAULT 1)"},
            {"titrage_sources",
             "CREATE TABLE `%` (`id` INTEGER PRIMARY KEY, `nom` VARCHAR( 255 ) NOT NULL, `defaut` TINYINT( 1 ) NOT NULL, `type` VARCHAR( 255 ) NOT NULL, `lien` VARCHAR( 255 ) NOT NULL,`montage` VARCHAR( 255 ) NOT NULL, `offset` INT( 7 ) NOT NULL, `tag` VARCHAR( 255 ) NOT NULL, `duree` INT( 3 ) NOT NULL)"},
            {"emissions",
             "CREATE TABLE `%` (`id` INTEGER PRIMARY KEY, `message` VARCHAR( 255 ) NOT NULL , `parametres` VARCHAR( 255 ) NOT NULL, `enregistrement` TINYINT( 0 ) NOT NULL DEFAULT 0, `source` TINYINT( 0 ) NOT NULL DEFAULT 0, `repertoire` VARCHAR( 255 ) NOT NULL ,`nom` VARCHAR( 255 ) NOT NULL, `podcast` TINYINT( 0 ) NOT NULL DEFAULT 0, `podcast_repertoire` VARCHAR( 255 ) NOT NULL ,`podcast_nom` VARCHAR( 255 ) NOT NULL, `podcast_delai` INTEGER, `source_titrage` INTEGER DEFAULT -1, `pub_desactivee` TINYINT DEFAULT 0)"},
            {"evenements",
             "CREATE TABLE `%` (`id` INTEGER PRIMARY KEY, `message` VARCHAR( 255 ) NOT NULL , `parametres` VARCHAR( 255 ) NOT NULL)"},
            {"pub_annonceurs",
             "CREATE TABLE `%` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `nom` TEXT NOT NULL, `commentaire` TEXT NOT NULL, `login` TEXT NOT NULL, `passe` TEXT NOT NULL, `actif` TINYINT ( 1 ) NOT NULL DEFAULT 1)"},
            {"pub_campagnes",
             "CREATE TABLE `%` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `nom` TEXT NOT NULL , `repertoire_source` TEXT NOT NULL, `id_annonceur` INT ( 11 ) NOT NULL DEFAULT 0, `actif` TINYINT ( 1 ) NOT NULL DEFAULT 0, `diffusion_jours` INT ( 11 ) NOT NULL DEFAULT 0, `diffusion_heures` INT ( 11 ) NOT NULL DEFAULT 0, `diffusion_quantite` INT ( 11 ) NOT NULL DEFAULT 0, `degre` INT ( 11 ) DEFAULT 0, `periode_debut` INT ( 11 ) NOT NULL DEFAULT 0, `periode_fin` INT ( 11 ) NOT NULL DEFAULT 0, `commentaire` TEXT NOT NULL)"},
            {"pub_diffusions",
             "CREATE TABLE `%` (`id` INTEGER PRIMARY KEY, `date` INT( 11 ) NOT NULL, `date_entree` INT( 11 ) NOT NULL, `rang` INT( 11 ) NOT NULL DEFAULT 0, `id_campagne` INT( 11 ) NOT NULL DEFAULT 0, `auditeurs` INT( 11 ) NOT NULL DEFAULT -2, `erreur` TINYINT( 1 ) NOT NULL DEFAULT 0, `transmis` TINYINT( 1 ) NOT NULL DEFAULT 0, `nom_campagne` TEXT, `nom_annonceur` TEXT)"},
            {"pub_requete",
             "CREATE TABLE `%` (`date` INT( 11 ) NOT NULL DEFAULT -2, `horaires` TEXT NOT NULL, `jours` INT( 5 ) DEFAULT 127)"},
            {"statistiques",
             "CREATE TABLE `%` (`date` INT( 11 ) NOT NULL ,`serveur_id` INTEGER NOT NULL ,`etat` TINYINT( 1 ) NOT NULL ,`auditeurs` INT( 4 ) NOT NULL DEFAULT 0)"},
            {"podcasting",
             "CREATE TABLE `%` (`id` INTEGER PRIMARY KEY, `etat` INT( 1 ) NOT NULL, `date` INT( 11 ) NOT NULL , `nom` VARCHAR( 255 ) NOT NULL, `repertoire_ftp` VARCHAR( 255 ) NOT NULL, `nom_ftp` VARCHAR( 255 ) NOT NULL)"},
};

// Puts a table name into a template and returns the whole CREATE statement without running it. The
// same text creates a table and is later compared with what SQLite stored, which is how an
// up-to-date table passes VerifierStructureBase untouched. An empty Nom takes the entry's own
// name, so index 10 alone gives the statement for evenements. The templates have no IF NOT EXISTS
// and SQLite refuses to create a table that is already there, so reconstruire renames the old
// table, and recreer drops it, before running this text.
QString TexteCreationTable(int Index, const QString &Nom)
{
    // Checked before the array is read: with 17 entries the valid indexes are 0 to 16. Outside
    // them the result is an empty string and not an exception, so a caller with a computed index
    // has to test for it.
    if (Index < 0 || Index >= kNombreTables)
        return {};
    // A given name changes only the name in the statement; the columns still come from the entry
    // at Index. It goes between the template's backticks as it stands, so it must not contain a
    // backtick.
    const QString nom = Nom.isEmpty() ? QString::fromUtf8(StructureBase[Index].nom) : Nom;
    // A QString of its own, because replace changes the string it is called on and the template
    // must keep its % for the next call.
    QString texte = QString::fromUtf8(StructureBase[Index].modele);
    // Every % is replaced, not just the first, so a template may hold that sign only where the
    // table name belongs; one inside a default or a constraint would become the table name too.
    return texte.replace(u'%', nom);
}

} // namespace ondi
