// Preparing the database file before it is opened: creation, the question
// about a newer schema, the schema check against the templates and the
// migration of older layouts. Everything runs in one transaction on a
// connection of its own: a failure leaves the file as it was.
#include "foundation/cipher.h"
#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/versions.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QUrl>
#include <sqlite3.h>

#include <cfenv>
#include <cmath>
#include <map>
#include <variant>

Q_DECLARE_LOGGING_CATEGORY(lcBase)

namespace ondi {
namespace {

QuestionVersion g_questionVersion;
std::function<void(sqlite3 *)> g_supprimerDoublons;

enum IndexTable {
    kConfiguration = 0,
    kHistorique = 1,
    kArtistes = 2,
    kTitres = 3,
    kTelechargements = 5,
    kEmissions = 9,
};

// The templates' own comparison: only the ASCII letters fold.
bool egalSaufCasseAscii(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a.at(i).unicode();
        char16_t y = b.at(i).unicode();
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y - u'A' + u'a');
        if (x != y)
            return false;
    }
    return true;
}

QString identifiant(const QString &nom)
{
    QString echappe = nom;
    echappe.replace(u'"', QStringLiteral("\"\""));
    return u'"' + echappe + u'"';
}

struct Colonne
{
    QString nom;
    QString type;
    QString defaut; // as SQL text ("0", "\"CHT\""), empty when none
    bool aDefaut = false;
    bool nonNul = false;
};

QList<Colonne> colonnes(sqlite3 *h, const QString &table)
{
    QList<Colonne> resultat;
    Requete requete(h, QStringLiteral("SELECT name, type, dflt_value, \"notnull\" FROM pragma_table_info(?)"));
    requete.lier(1, table);
    while (requete.suivante())
        resultat.append(
            {requete.texte(0), requete.texte(1), requete.texte(2), !requete.estNul(2), requete.entier(3) != 0});
    return resultat;
}

QList<Colonne> colonnes(sqlite3 *h, const char *table)
{
    return colonnes(h, QString::fromUtf8(table));
}

// The column of that name (SQLite's names ignore case), or nullptr. The
// pointer lives as long as the list: keep the list in a variable.
const Colonne *colonne(const QList<Colonne> &liste, const char *nom)
{
    for (const Colonne &c : liste) {
        if (c.nom.compare(QLatin1String(nom), Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

bool aColonne(sqlite3 *h, const char *table, const char *nom)
{
    return colonne(colonnes(h, table), nom) != nullptr;
}

QString texteStocke(sqlite3 *h, const QString &nom, bool &existe)
{
    Requete requete(h, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"));
    requete.lier(1, nom);
    existe = requete.suivante();
    return existe ? requete.texte(0) : QString();
}

bool tableExiste(sqlite3 *h, const QString &nom)
{
    Requete requete(h, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
    requete.lier(1, nom);
    return requete.suivante();
}

// The new table gives the column its own value: an id given anew.
struct Nouvelle
{
};

// One value of a copy list: a column of the old table, a constant, or the
// new table's own value.
using Copie = std::variant<const char *, QVariant, Nouvelle>;

// The empty value of a column's declared type, by SQLite's affinity rules.
QVariant valeurVide(const QString &type)
{
    const QString t = type.toUpper();
    if (!t.contains(QLatin1String("INT"))
        && (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB"))
            || t.contains(QLatin1String("TEXT"))))
        return QStringLiteral("");
    return qint64(0);
}

// Moves the table aside, creates it anew from its template and copies the
// old rows with the copy list (one item per column of the new table).
//
// A copy list names the columns of the latest layout, which an older table
// may not have yet. Such a column takes the template's default: the INSERT
// leaves it out and SQLite fills it in from the new table's own text (which
// also keeps the template's double-quoted defaults out of the statement). A
// NOT NULL column without a default gets the empty value of its type, so
// the row is kept rather than the whole preparation failing.
void reconstruire(sqlite3 *h, int index, const std::vector<Copie> &liste)
{
    const QString nom = QString::fromUtf8(StructureBase[index].nom);
    const QString ancien = nom + u'~';
    const QList<Colonne> anciennes = colonnes(h, nom);
    Executer(h, QStringLiteral("DROP TABLE IF EXISTS %1").arg(identifiant(ancien)));
    Executer(h, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(identifiant(nom), identifiant(ancien)));
    Executer(h, TexteCreationTable(index));
    const QList<Colonne> nouvelles = colonnes(h, nom);
    if (nouvelles.size() != qsizetype(liste.size()))
        throw ErreurBase(QStringLiteral("the copy list of %1 does not match its layout").arg(nom));
    QStringList cibles;
    QStringList selection;
    QVariantList valeurs;
    for (qsizetype i = 0; i < nouvelles.size(); ++i) {
        const Colonne &cible = nouvelles.at(i);
        const Copie &item = liste.at(size_t(i));
        if (const auto *c = std::get_if<const char *>(&item)) {
            if (colonne(anciennes, *c)) {
                cibles.append(identifiant(cible.nom));
                selection.append(identifiant(QString::fromUtf8(*c)));
            } else if (cible.nonNul && !cible.aDefaut) {
                cibles.append(identifiant(cible.nom));
                selection.append(QStringLiteral("?"));
                valeurs.append(valeurVide(cible.type));
            }
        } else if (const auto *v = std::get_if<QVariant>(&item)) {
            cibles.append(identifiant(cible.nom));
            selection.append(QStringLiteral("?"));
            valeurs.append(*v);
        }
    }
    // Every rebuilt table has a NOT NULL column without a default, so the
    // column list is never empty.
    Executer(h,
             QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 ORDER BY rowid")
                 .arg(identifiant(nom), cibles.join(QStringLiteral(", ")), selection.join(QStringLiteral(", ")),
                      identifiant(ancien)),
             valeurs);
    Executer(h, QStringLiteral("DROP TABLE %1").arg(identifiant(ancien)));
}

void recreer(sqlite3 *h, int index)
{
    Executer(h,
             QStringLiteral("DROP TABLE IF EXISTS %1").arg(identifiant(QString::fromUtf8(StructureBase[index].nom))));
    Executer(h, TexteCreationTable(index));
}

Copie col(const char *nom)
{
    return nom;
}
Copie val(const QVariant &v)
{
    return v;
}

bool migrerEmissions(sqlite3 *h)
{
    if (aColonne(h, "emissions", "pub_desactivee"))
        return false;
    reconstruire(h, kEmissions,
                 {col("id"), col("message"), col("parametres"), col("enregistrement"), col("source"), col("repertoire"),
                  col("nom"), col("podcast"), col("podcast_repertoire"), col("podcast_nom"), col("podcast_delai"),
                  col("source_titrage"), val(0)});
    return true;
}

bool ancienneDisposition(sqlite3 *h, const char *table)
{
    const QList<Colonne> liste = colonnes(h, table);
    return colonne(liste, "premiere_diffusion") || colonne(liste, "index");
}

// Returns whether the table was rebuilt from the layout whose history needs
// completing.
bool migrerArtistes(sqlite3 *h, bool &depuisAncienne)
{
    if (!ancienneDisposition(h, "diffusion_playlist_artistes"))
        return false;
    reconstruire(h, kArtistes, {col("id"), col("artiste"), val(QString()), val(QString())});
    depuisAncienne = true;
    return true;
}

bool migrerTitres(sqlite3 *h, bool &depuisAncienne)
{
    if (ancienneDisposition(h, "diffusion_playlist_titres")) {
        reconstruire(h, kTitres,
                     {col("id"), col("titre"), col("artiste_id"), val(0), val(0), val(QString()), val(QString()),
                      val(QString()), val(0), val(QStringLiteral("CHT")), val(QStringLiteral("F")), val(QString()),
                      val(QString()), val(QString()), val(1), val(0), val(0), val(0)});
        depuisAncienne = true;
        return true;
    }
    const QList<Colonne> liste = colonnes(h, "diffusion_playlist_titres");
    const Colonne *support = colonne(liste, "support");
    if (!support || support->aDefaut)
        return false;
    const Copie tout[] = {col("id"),
                          col("titre"),
                          col("artiste_id"),
                          col("intro_timing"),
                          col("duree"),
                          col("auteur"),
                          col("compositeur"),
                          col("marque"),
                          col("interpretes_presents"),
                          col("genre"),
                          col("support"),
                          col("isrc"),
                          col("reference_commerciale"),
                          col("code_barre"),
                          col("rondelle"),
                          col("piste"),
                          col("traite"),
                          col("transmis")};
    reconstruire(h, kTitres, std::vector<Copie>(std::begin(tout), std::end(tout)));
    Executer(h,
             QStringLiteral("UPDATE `diffusion_playlist_titres` SET `support` = 'F' "
                            "WHERE `support` IS NULL OR `support` = ''"));
    Executer(h,
             QStringLiteral("UPDATE `diffusion_playlist_titres` SET `genre` = 'CHT' "
                            "WHERE `genre` IS NULL OR `genre` = ''"));
    return true;
}

// The ids are given anew, in the order of the rows read.
void migrerHistorique(sqlite3 *h)
{
    reconstruire(h, kHistorique, {Nouvelle{}, col("date"), col("titre_id"), col("auditeurs")});
}

// Credentials written into download addresses move to their own columns,
// the password enciphered.
void sortirIdentifiantsDesAdresses(sqlite3 *h)
{
    struct Ligne
    {
        qint64 id;
        QString source;
    };
    QList<Ligne> lignes;
    {
        Requete requete(h, QStringLiteral("SELECT `id`, `source` FROM `telechargements` ORDER BY `id`"));
        while (requete.suivante())
            lignes.append({requete.entier(0), requete.texte(1)});
    }
    for (const Ligne &ligne : lignes) {
        try {
            const QUrl url(ligne.source);
            if (!url.isValid() || (url.userName().isEmpty() && url.password().isEmpty()))
                continue;
            Executer(
                h, QStringLiteral("UPDATE `telechargements` SET `source` = ?, `login` = ?, `passe` = ? WHERE `id` = ?"),
                {url.adjusted(QUrl::RemoveUserInfo).toString(), url.userName(),
                 ChiffrerChaine(url.password(), PhraseChiffrement()), ligne.id});
        } catch (const ErreurBase &e) {
            qCWarning(lcBase).noquote() << "download" << ligne.id << "kept its address:" << e.what();
        }
    }
}

// Runs only when the table's text differs from its template, and always
// rebuilds it: every scheduled download is kept.
void migrerTelechargements(sqlite3 *h)
{
    const QVariant aujourdhui = qint64(NumeroJour(QDate::currentDate()));
    const auto sansDefaut = [&](const char *nom, const char *defaut) {
        const QList<Colonne> liste = colonnes(h, "telechargements");
        const Colonne *c = colonne(liste, nom);
        if (!c)
            return true;
        if (!defaut)
            return c->aDefaut;
        return !(c->aDefaut && c->defaut == QLatin1String(defaut));
    };
    const std::vector<Copie> tete = {col("id"),  col("source"), col("login"), col("passe"),    col("repertoire"),
                                     col("nom"), col("heure"),  col("jours"), col("debit_max")};
    const auto avec = [&](std::initializer_list<Copie> fin) {
        std::vector<Copie> liste = tete;
        liste.insert(liste.end(), fin);
        return liste;
    };
    // The passive flag is the operator's: each step copies it where the
    // table has it, and the template's 0 stands where it has not.
    //
    // A login column with no default is the layout that holds credentials.
    if (sansDefaut("login", nullptr)) {
        reconstruire(h, kTelechargements,
                     {col("id"), col("source"), val(QString()), val(QString()), col("repertoire"), col("nom"),
                      col("heure"), col("jours"), col("debit_max"), val(0), aujourdhui, aujourdhui, val(1), val(1),
                      col("passif")});
        sortirIdentifiantsDesAdresses(h);
    }
    if (sansDefaut("date", "0"))
        reconstruire(h, kTelechargements, avec({val(0), aujourdhui, aujourdhui, val(1), val(1), col("passif")}));
    if (sansDefaut("actif", "1"))
        reconstruire(h, kTelechargements, avec({col("date"), col("debut"), col("fin"), val(1), val(1), col("passif")}));
    if (sansDefaut("supprimer", "1"))
        reconstruire(h, kTelechargements,
                     avec({col("date"), col("debut"), col("fin"), col("actif"), val(1), col("passif")}));
    // Any other difference of text (every column there, another CREATE
    // text): the rows are copied whole rather than the table dropped.
    bool existe = false;
    if (!egalSaufCasseAscii(texteStocke(h, QStringLiteral("telechargements"), existe),
                            TexteCreationTable(kTelechargements)))
        reconstruire(h, kTelechargements,
                     avec({col("date"), col("debut"), col("fin"), col("actif"), col("supprimer"), col("passif")}));
}

// Plays recorded by the former layout: untitled rows get -1, repeats go,
// and each title's duration becomes the mean time to the next row.
void completerHistorique(sqlite3 *h)
{
    Executer(h, QStringLiteral("UPDATE `diffusion_historique` SET `titre_id` = -1 WHERE `titre_id` = 0"));
    if (g_supprimerDoublons)
        g_supprimerDoublons(h);
    std::map<qint64, std::pair<double, int>> durees;
    {
        Requete requete(h,
                        QStringLiteral("SELECT h.`titre_id`, duree_diffusion(h.`id`, h.`date`, n.`date`) FROM `diffusion_historique` h "
                                       "JOIN `diffusion_historique` n ON n.`id` = h.`id` + 1 "
                                       "WHERE h.`titre_id` > 0"));
        while (requete.suivante()) {
            auto &[somme, nombre] = durees[requete.entier(0)];
            somme += double(requete.entier(1));
            ++nombre;
        }
    }
    for (const auto &[titre, cumul] : durees) {
        // Halves go to the even neighbour (the default rounding mode).
        const double moyenne = std::nearbyint(cumul.first / cumul.second);
        Executer(h, QStringLiteral("UPDATE `diffusion_playlist_titres` SET `duree` = ? WHERE `id` = ?"),
                 {qint64(moyenne), titre});
    }
}

} // namespace

// The indexes beside the tables, for the look-ups of every title change
// (the latest history row, an artist by its text, a title by its text and
// artist, the latest play of a title and of an artist's titles) and of every listener poll (its rows replaced by date). A table
// rebuilt by a migration loses its indexes: they are created again here,
// after the tables.
void creerIndex(sqlite3 *h)
{
    for (const char *texte : {
             "CREATE INDEX IF NOT EXISTS `index_historique_date` ON `diffusion_historique` (`date`)",
             "CREATE INDEX IF NOT EXISTS `index_historique_titre` ON `diffusion_historique` (`titre_id`, `date`)",
             "CREATE INDEX IF NOT EXISTS `index_titres_artiste` ON `diffusion_playlist_titres` (`artiste_id`)",
             "CREATE INDEX IF NOT EXISTS `index_artistes_artiste` ON `diffusion_playlist_artistes` (`artiste`)",
             "CREATE INDEX IF NOT EXISTS `index_titres_titre` ON `diffusion_playlist_titres` (`titre`, `artiste_id`)",
             "CREATE INDEX IF NOT EXISTS `index_statistiques_date` ON `statistiques` (`date`)",
         })
        Executer(h, QString::fromUtf8(texte));
}

void DefinirQuestionVersionPlusRecente(QuestionVersion question)
{
    g_questionVersion = std::move(question);
}

void DefinirSupprimerDoublonsHistorique(std::function<void(sqlite3 *)> traitement)
{
    g_supprimerDoublons = std::move(traitement);
}

void VerifierStructureBase(sqlite3 *h)
{
    if (tableExiste(h, QStringLiteral("diffusion_playlist"))) {
        for (const char *nom :
             {"diffusion_playlist", "diffusion_playlist_artistes", "diffusion_playlist_titres", "diffusion_historique"})
            Executer(h, QStringLiteral("DROP TABLE IF EXISTS %1").arg(identifiant(QString::fromUtf8(nom))));
    }
    bool depuisAncienne = false;
    for (int index = 0; index < kNombreTables; ++index) {
        const QString nom = QString::fromUtf8(StructureBase[index].nom);
        bool existe = false;
        const QString stocke = texteStocke(h, nom, existe);
        if (!existe) {
            Executer(h, TexteCreationTable(index));
        } else if (!egalSaufCasseAscii(stocke, TexteCreationTable(index))) {
            bool migree = false;
            switch (index) {
            case kEmissions:
                migree = migrerEmissions(h);
                break;
            case kArtistes:
                migree = migrerArtistes(h, depuisAncienne);
                break;
            case kTitres:
                migree = migrerTitres(h, depuisAncienne);
                break;
            case kHistorique:
                migrerHistorique(h);
                migree = true;
                break;
            case kTelechargements:
                migrerTelechargements(h);
                migree = true;
                break;
            default:
                break;
            }
            if (!migree) {
                qCInfo(lcBase).noquote() << "table" << nom << "differs from its layout: created anew";
                recreer(h, index);
            }
        }
        if (index == kConfiguration)
            Executer(h, QStringLiteral("INSERT OR REPLACE INTO `configuration` (`Cle`, `Valeur`) VALUES (?, ?)"),
                     {QStringLiteral("version"), QLatin1String(kVersionSchema)});
    }
    if (depuisAncienne)
        completerHistorique(h);
    creerIndex(h);
}

QString LireVersionBase()
{
    sqlite3 *h = nullptr;
    try {
        h = detail::OuvrirConnexion(CheminBDD(), false);
        QString version;
        {
            Requete requete(h, QStringLiteral("SELECT `Valeur` FROM `configuration` WHERE `Cle` = 'version'"));
            if (requete.suivante())
                version = requete.texte(0);
        }
        detail::FermerConnexion(h);
        return version;
    } catch (const std::exception &) {
        detail::FermerConnexion(h);
        return {};
    }
}

bool PreparerBaseDonnees()
{
    const QString chemin = CheminBDD();
    const QFileInfo info(chemin);
    const bool nouveau = !info.exists() || info.size() == 0;

    if (!nouveau) {
        TVersion version;
        version.Texte = LireVersionBase();
        if (!version.Texte.isEmpty() && AnalyserVersion(version)
            && VersionPlusRecente(version, QLatin1String(kVersionSchema))) {
            if (!g_questionVersion || !g_questionVersion())
                return false;
        }
    }

    sqlite3 *h = nullptr;
    try {
        if (nouveau) {
            if (info.exists() && !QFile::remove(chemin))
                throw ErreurBase(QStringLiteral("cannot replace the empty file ") + chemin);
            h = detail::OuvrirConnexion(chemin, true);
            // The file exists only once something is written to it.
            Executer(h, QStringLiteral("PRAGMA user_version = 0"));
            detail::FermerConnexion(h);
            h = nullptr;
        }
        h = detail::OuvrirConnexion(chemin, false);
        {
            Requete controle(h, QStringLiteral("PRAGMA quick_check"));
            if (controle.suivante() && controle.texte(0) != QLatin1String("ok"))
                qCWarning(lcBase).noquote() << "the database file reports damage:" << controle.texte(0);
        }
        Executer(h, QStringLiteral("BEGIN DEFERRED TRANSACTION"));
        try {
            VerifierStructureBase(h);
            Executer(h, QStringLiteral("COMMIT TRANSACTION"));
        } catch (...) {
            sqlite3_exec(h, "ROLLBACK TRANSACTION", nullptr, nullptr, nullptr);
            throw;
        }
        detail::FermerConnexion(h);
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcBase).noquote() << "cannot prepare the database" << chemin << ":" << e.what();
        detail::DefinirErreurOuvertureBDD(QString::fromUtf8(e.what()));
        detail::FermerConnexion(h);
        return false;
    }
}

int DernierIndexServeurs()
{
    int index = LireConfigurationEntier(QStringLiteral("index_serveurs"), -1);
    if (index == -1) {
        const QVariant plusGrand = ValeurUnique(QStringLiteral("SELECT MAX(`id`) FROM `serveurs`"));
        index = plusGrand.isValid() ? std::max(0, plusGrand.toInt()) : 0;
        EcrireConfigurationEntier(QStringLiteral("index_serveurs"), index);
    }
    return index;
}

} // namespace ondi
