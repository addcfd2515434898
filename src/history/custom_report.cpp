#include "history/custom_report.h"

#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/datetime_format.h"
#include "foundation/encodings.h"
#include "foundation/texts.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <QTimeZone>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <exception>
#include <optional>
#include <vector>

namespace ondi {

namespace {

// Captions of the file's header and of the sort list.
constexpr int kTexteDate = 295;
constexpr int kTexteHeureDiffusion = 237;
constexpr int kTexteTitre = 236;
constexpr int kTexteArtiste = 235;
constexpr int kTexteDuree = 426;
constexpr int kTexteAuditeurs = 279;
constexpr int kTexteDiffusions = 500;
constexpr int kTexteNonCommunique = 506;

// The progress moves in steps of 1/500 of the total.
constexpr qint64 kPasProgression = 500;
// The file is written in pieces of about this size.
constexpr qsizetype kTailleTampon = 1 << 20;

QString diffusions()
{
    return Texte(kTexteDiffusions).replace(u'|', u' ');
}

// A field as it stands in the file: in Windows-1252, between double quotes,
// an inner double quote doubled.
QByteArray champ(const QString &valeur)
{
    const QByteArray octets = VersAnsi(valeur);
    QByteArray resultat;
    resultat.reserve(octets.size() + 2);
    resultat += '"';
    for (char c : octets) {
        if (c == '"')
            resultat += '"';
        resultat += c;
    }
    resultat += '"';
    return resultat;
}

// champ() of a stored UTF-8 text, appended where the line is being built.
// An ASCII text (nearly every title) is its own Windows-1252: it is copied
// without being decoded and encoded again.
void ajouterChampUtf8(QByteArray &ligne, QByteArrayView utf8)
{
    const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return uchar(c) < 0x80; });
    if (!ascii) {
        ligne += champ(QString::fromUtf8(utf8));
        return;
    }
    ligne += '"';
    for (qsizetype debut = 0; debut < utf8.size();) {
        // Up to and with the next double quote, which is doubled.
        const qsizetype guillemet = utf8.indexOf('"', debut);
        const qsizetype fin = guillemet < 0 ? utf8.size() : guillemet + 1;
        ligne.append(utf8.sliced(debut, fin - debut));
        if (guillemet >= 0)
            ligne += '"';
        debut = fin;
    }
    ligne += '"';
}

// A number field, appended where the line is being built.
void ajouterNombre(QByteArray &ligne, qint64 n)
{
    char chiffres[24];
    const auto fin = std::to_chars(std::begin(chiffres), std::end(chiffres), n).ptr;
    ligne += '"';
    ligne.append(chiffres, fin - chiffres);
    ligne += '"';
}

// Fields are separated by ";", none after the last.
QByteArray ligne(const QStringList &valeurs)
{
    QByteArray octets;
    for (const QString &valeur : valeurs) {
        if (!octets.isEmpty())
            octets += ';';
        octets += champ(valeur);
    }
    return octets;
}

QStringList entete(TDispositionRapportPerso disposition)
{
    switch (disposition) {
    case TDispositionRapportPerso::ParDiffusion:
        return {Texte(kTexteDate),    Texte(kTexteHeureDiffusion), Texte(kTexteTitre),
                Texte(kTexteArtiste), Texte(kTexteDuree),          Texte(kTexteAuditeurs)};
    case TDispositionRapportPerso::ParTitre:
        return {Texte(kTexteTitre), Texte(kTexteArtiste), diffusions(), Texte(kTexteDuree), Texte(kTexteAuditeurs)};
    case TDispositionRapportPerso::ParArtiste:
        break;
    }
    return {Texte(kTexteArtiste), diffusions(), Texte(kTexteDuree), Texte(kTexteAuditeurs)};
}

// The fixed clause of one digit in one layout, or nullptr for a digit that
// has no meaning there (a play count for single plays, a play time for
// totals). The statements below name the history row h, its length duree,
// the title t, the artist a and the totals g.
const char *clauseTri(TDispositionRapportPerso disposition, QChar chiffre)
{
    const bool parDiffusion = disposition == TDispositionRapportPerso::ParDiffusion;
    switch (chiffre.unicode()) {
    case u'0':
        return parDiffusion ? "h.`date` ASC" : nullptr;
    case u'1':
        return disposition == TDispositionRapportPerso::ParArtiste ? nullptr : "t.`titre` COLLATE NOCASE ASC";
    case u'2':
        return "a.`artiste` COLLATE NOCASE ASC";
    case u'3':
        return parDiffusion ? "`duree` DESC" : "g.`duree` DESC";
    case u'4':
        return parDiffusion ? "h.`auditeurs` DESC" : "g.`auditeurs` DESC";
    case u'5':
        return parDiffusion ? nullptr : "g.`diffusions` DESC";
    default:
        return nullptr;
    }
}

// The ORDER BY text of a code; the row's own id last, so that equal rows
// always come in the same order.
QString ordre(TDispositionRapportPerso disposition, const QString &codeTri)
{
    QStringList clauses;
    for (QChar chiffre : codeTri) {
        if (const char *clause = clauseTri(disposition, chiffre))
            clauses << QString::fromLatin1(clause);
    }
    switch (disposition) {
    case TDispositionRapportPerso::ParDiffusion:
        clauses << QStringLiteral("h.`id` ASC");
        break;
    case TDispositionRapportPerso::ParTitre:
        clauses << QStringLiteral("g.`titre_id` ASC");
        break;
    case TDispositionRapportPerso::ParArtiste:
        clauses << QStringLiteral("g.`artiste_id` ASC");
        break;
    }
    return QStringLiteral(" ORDER BY ") + clauses.join(QStringLiteral(", "));
}

// Plays of the period: rows with a known title between the two bounds.
constexpr auto kPeriode = "h.`titre_id` > 0 AND h.`date` BETWEEN ? AND ?";

void supprimerTablesTemporaires()
{
    Executer(QStringLiteral("DROP TABLE IF EXISTS temp.`rapport_global_temp`"));
    Executer(QStringLiteral("DROP TABLE IF EXISTS temp.`rapport_global`"));
}

// Drops the temporary tables on every way out; an error there must not
// hide the job's own outcome.
class TablesTemporaires final
{
public:
    TablesTemporaires() { supprimerTablesTemporaires(); }
    ~TablesTemporaires()
    {
        try {
            supprimerTablesTemporaires();
        } catch (const std::exception &) {
        }
    }
    TablesTemporaires(const TablesTemporaires &) = delete;
    TablesTemporaires &operator=(const TablesTemporaires &) = delete;
};

// The totals per title or per artist, from the plays that have a next row
// (the last row of the history has no length yet); unknown listener counts
// add nothing.
void construireTotaux(TDispositionRapportPerso disposition, qint64 premier, qint64 dernier)
{
    Executer(QStringLiteral(
        "CREATE TEMP TABLE `rapport_global_temp` (`titre_id` INTEGER, `duree` INTEGER, `auditeurs` INTEGER)"));
    Executer(QStringLiteral("INSERT INTO temp.`rapport_global_temp` (`titre_id`, `duree`, `auditeurs`) "
                            "SELECT h.`titre_id`, duree_diffusion(h.`id`, h.`date`, n.`date`), MAX(h.`auditeurs`, 0) "
                            "FROM `diffusion_historique` h JOIN `diffusion_historique` n ON n.`id` = h.`id` + 1 "
                            "WHERE ")
                 + QLatin1String(kPeriode),
             {premier, dernier});
    if (disposition == TDispositionRapportPerso::ParTitre) {
        Executer(QStringLiteral("CREATE TEMP TABLE `rapport_global` (`titre_id` INTEGER UNIQUE, `duree` INTEGER, "
                                "`auditeurs` INTEGER, `diffusions` INTEGER)"));
        Executer(QStringLiteral("INSERT INTO temp.`rapport_global` (`titre_id`, `duree`, `auditeurs`, `diffusions`) "
                                "SELECT `titre_id`, SUM(`duree`), SUM(`auditeurs`), COUNT(*) "
                                "FROM temp.`rapport_global_temp` GROUP BY `titre_id`"));
    } else {
        Executer(QStringLiteral("CREATE TEMP TABLE `rapport_global` (`artiste_id` INTEGER UNIQUE, `duree` INTEGER, "
                                "`auditeurs` INTEGER, `diffusions` INTEGER)"));
        Executer(QStringLiteral("INSERT INTO temp.`rapport_global` (`artiste_id`, `duree`, `auditeurs`, `diffusions`) "
                                "SELECT t.`artiste_id`, SUM(r.`duree`), SUM(r.`auditeurs`), COUNT(*) "
                                "FROM temp.`rapport_global_temp` r "
                                "JOIN `diffusion_playlist_titres` t ON t.`id` = r.`titre_id` "
                                "GROUP BY t.`artiste_id`"));
    }
    Executer(QStringLiteral("DROP TABLE temp.`rapport_global_temp`"));
}

qint64 total(TDispositionRapportPerso disposition, qint64 premier, qint64 dernier)
{
    QString sql;
    switch (disposition) {
    case TDispositionRapportPerso::ParDiffusion:
        sql = QStringLiteral("SELECT COUNT(*) FROM `diffusion_historique` h WHERE ");
        break;
    case TDispositionRapportPerso::ParTitre:
        sql = QStringLiteral("SELECT COUNT(DISTINCT h.`titre_id`) FROM `diffusion_historique` h WHERE ");
        break;
    case TDispositionRapportPerso::ParArtiste:
        sql = QStringLiteral("SELECT COUNT(DISTINCT t.`artiste_id`) FROM `diffusion_historique` h "
                             "JOIN `diffusion_playlist_titres` t ON t.`id` = h.`titre_id` WHERE ");
        break;
    }
    return ValeurUnique(sql + QLatin1String(kPeriode), {premier, dernier}).toLongLong();
}

// The wall-clock reading of a local Unix time, which is all the date
// formatter reads: a local date-time would cost a time-zone look-up.
QDateTime horloge(qint64 t)
{
    return QDateTime::fromSecsSinceEpoch(t, QTimeZone::utc());
}

// The play time field as FormaterDate writes it with the suffix
// "- hh:mm:ss" and no day name: the language's short date, " - ", the time
// with the locale's separator. The date is formatted once a day and the
// time from its digits: formatting the whole text for every line would
// cost more than reading the row.
class Horodateur final
{
public:
    // Appends the field of moment t where the line is being built.
    void ajouter(QByteArray &ligne, qint64 t)
    {
        const qint64 jour = DebutJour(t);
        if (!m_prefixe || jour != m_jour) {
            m_jour = jour;
            const QByteArray date = champ(FormaterDate(QString(), false, false, horloge(jour)).trimmed());
            m_prefixe = date.chopped(1) + QByteArrayLiteral(" - ");
        }
        const int s = int(t - jour);
        ligne += *m_prefixe;
        deuxChiffres(ligne, s / 3600);
        ligne += m_separateur;
        deuxChiffres(ligne, s / 60 % 60);
        ligne += m_separateur;
        deuxChiffres(ligne, s % 60);
        ligne += '"';
    }

private:
    static void deuxChiffres(QByteArray &ligne, int n)
    {
        ligne += char('0' + n / 10);
        ligne += char('0' + n % 10);
    }

    // The separator as the field holds it (quoted, without the quotes).
    const QByteArray m_separateur = champ(FormaterDateHeure(QStringLiteral(":"), horloge(0))).chopped(1).mid(1);
    std::optional<QByteArray> m_prefixe; // the opening quote, the date and " - "
    qint64 m_jour = 0;
};

// A title as read, once per title: its two fields (quoted, ";" between
// them) in the titles' bytes.
struct TTitreLu
{
    qsizetype debut = 0;
    qsizetype longueur = 0;
    qint64 id = 0;
};

// An artist's field, quoted once for all its titles, in the artists' bytes.
struct TArtisteLu
{
    qsizetype debut = 0;
    qsizetype longueur = 0;
};

// One play as read: its title's fields are kept once per title, so that a
// long period costs a few numbers per play.
struct TDiffusion
{
    qint64 date = 0;
    qint64 duree = 0;
    qint64 auditeurs = 0;
    qint64 id = 0;
    int titre = 0; // in the titles read
};

// Values found by id. Ids are row keys, mostly dense: those below a bound
// are found in a table without hashing, any other in a hash.
template<typename T> class ParId final
{
public:
    explicit ParId(qint64 borne)
        : m_borne(borne)
    {
    }

    const T *trouver(qint64 id) const
    {
        if (id >= 0 && id < m_borne) {
            const size_t i = size_t(id);
            return i < m_table.size() && m_table[i] ? &*m_table[i] : nullptr;
        }
        const auto trouve = m_hash.constFind(id);
        return trouve == m_hash.cend() ? nullptr : &*trouve;
    }
    const T *inserer(qint64 id, const T &valeur)
    {
        if (id >= 0 && id < m_borne) {
            const size_t i = size_t(id);
            if (i >= m_table.size())
                m_table.resize(std::max(i + 1, m_table.size() * 2));
            m_table[i] = valeur;
            return &*m_table[i];
        }
        return &*m_hash.insert(id, valeur);
    }

private:
    qint64 m_borne;
    std::vector<std::optional<T>> m_table;
    QHash<qint64, T> m_hash;
};

// SQLite's NOCASE collation: bytes compared with A-Z folded to a-z and
// nothing else (accented letters keep their case), up to a NUL byte or the
// shorter length, then the shorter text first.
int comparerSansCasse(QByteArrayView a, QByteArrayView b)
{
    const auto plier = [](uchar c) { return c >= 'A' && c <= 'Z' ? uchar(c + ('a' - 'A')) : c; };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const uchar ca = uchar(a[i]);
        const uchar cb = uchar(b[i]);
        if (ca == 0 || plier(ca) != plier(cb)) {
            if (const int r = int(plier(ca)) - int(plier(cb)))
                return r;
            break;
        }
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// The stored title and artist of a title as the sort compares them; no
// value for NULL (no title or artist row).
struct TTextesTri
{
    std::optional<QByteArray> titre;
    std::optional<QByteArray> artiste;
};

// The order of the plays of one same second under a sort code that starts
// with the time: the code's other digits as their ORDER BY clauses sort
// them (NULL texts first, as SQLite puts them), then the row's id. The
// texts are those of the titles read, by their place among them.
class OrdreMemeSeconde final
{
public:
    OrdreMemeSeconde(const QString &codeTri, const QHash<int, TTextesTri> &textes)
        : m_textes(textes)
    {
        for (QChar chiffre : codeTri.mid(1)) {
            if (clauseTri(TDispositionRapportPerso::ParDiffusion, chiffre))
                m_criteres.push_back(chiffre.unicode());
        }
    }

    bool operator()(const TDiffusion &a, const TDiffusion &b) const
    {
        for (char16_t critere : m_criteres) {
            int r = 0;
            switch (critere) {
            case u'1':
                r = comparer(m_textes[a.titre].titre, m_textes[b.titre].titre);
                break;
            case u'2':
                r = comparer(m_textes[a.titre].artiste, m_textes[b.titre].artiste);
                break;
            case u'3':
                r = a.duree > b.duree ? -1 : a.duree < b.duree ? 1 : 0;
                break;
            case u'4':
                r = a.auditeurs > b.auditeurs ? -1 : a.auditeurs < b.auditeurs ? 1 : 0;
                break;
            default:
                break;
            }
            if (r != 0)
                return r < 0;
        }
        return a.id < b.id;
    }

private:
    static int comparer(const std::optional<QByteArray> &a, const std::optional<QByteArray> &b)
    {
        if (!a || !b)
            return int(!b) - int(!a);
        return comparerSansCasse(*a, *b);
    }

    const QHash<int, TTextesTri> &m_textes;
    std::vector<char16_t> m_criteres;
};

// Puts the plays of each same second in the code's order. Such plays are
// few: their titles' stored texts are read again here rather than kept for
// every title while reading.
void ordonnerMemesSecondes(const QString &codeTri, const std::vector<TTitreLu> &titresLus,
                           std::vector<TDiffusion> &diffusions)
{
    QHash<int, TTextesTri> textes;
    std::optional<Requete> lecture;
    const OrdreMemeSeconde avant(codeTri, textes);
    for (auto debut = diffusions.begin(); debut != diffusions.end();) {
        const auto fin = std::find_if(debut + 1, diffusions.end(),
                                      [&](const TDiffusion &d) { return d.date != debut->date; });
        if (fin - debut > 1) {
            for (auto d = debut; d != fin; ++d) {
                if (textes.contains(d->titre))
                    continue;
                if (!lecture)
                    lecture.emplace(QStringLiteral("SELECT t.`titre`, a.`artiste` FROM `diffusion_playlist_titres` t "
                                                   "LEFT JOIN `diffusion_playlist_artistes` a "
                                                   "ON a.`id` = t.`artiste_id` WHERE t.`id` = ?"));
                lecture->lier(1, titresLus[size_t(d->titre)].id);
                TTextesTri &t = textes[d->titre];
                if (lecture->suivante()) {
                    if (!lecture->estNul(0))
                        t.titre = lecture->octets(0).toByteArray();
                    if (!lecture->estNul(1))
                        t.artiste = lecture->octets(1).toByteArray();
                }
                lecture->reinitialiser();
            }
            std::sort(debut, fin, avant);
        }
        debut = fin;
    }
}

// The rows of the layout, read while the connection is held and given back
// before anything is written: the progress calls of a worker must not run
// under the connection's lock. False when a stop came first. The fields of
// the titles go end to end into champsTitres, each title once: one buffer
// rather than a piece of memory per title.
//
// Under a code that starts with the time, SQLite hands the rows in time
// order from the date index and the few plays of one same second are put in
// the code's order here: letting SQLite sort every second's rows on the
// other clauses costs more than reading them.
bool lireDiffusions(const QString &codeTri, qint64 premier, qint64 dernier, qint64 nombre,
                    const std::function<bool()> &arret, std::vector<TDiffusion> &diffusions,
                    std::vector<TTitreLu> &titresLus, QByteArray &champsTitres)
{
    const bool parSeconde = codeTri.startsWith(u'0');
    Requete requete(
        QStringLiteral("SELECT h.`date`, h.`titre_id`, COALESCE(duree_diffusion(h.`id`, h.`date`, n.`date`), 0) AS `duree`, h.`auditeurs`, "
                       "t.`titre`, a.`artiste`, t.`artiste_id`, h.`id` "
                       "FROM `diffusion_historique` h "
                       "LEFT JOIN `diffusion_historique` n ON n.`id` = h.`id` + 1 "
                       "LEFT JOIN `diffusion_playlist_titres` t ON t.`id` = h.`titre_id` "
                       "LEFT JOIN `diffusion_playlist_artistes` a ON a.`id` = t.`artiste_id` WHERE ")
        + QLatin1String(kPeriode)
        + (parSeconde ? QStringLiteral(" ORDER BY h.`date` ASC")
                      : ordre(TDispositionRapportPerso::ParDiffusion, codeTri)));
    requete.lier(1, premier).lier(2, dernier);
    // The count of plays bounds the titles.
    diffusions.reserve(size_t(nombre));
    titresLus.reserve(size_t(nombre));
    // The table by id stays within a few times the plays' count.
    const qint64 borne = 4 * nombre + 65536;
    ParId<int> titres(borne);
    // An artist's field is quoted once for all its titles.
    QByteArray champsArtistes;
    ParId<TArtisteLu> artistes(borne);
    while (requete.suivante()) {
        if (arret())
            return false;
        const qint64 titreId = requete.entier(1);
        const int *titre = titres.trouver(titreId);
        if (!titre) {
            TTitreLu lu;
            lu.id = titreId;
            lu.debut = champsTitres.size();
            ajouterChampUtf8(champsTitres, requete.octets(4));
            champsTitres += ';';
            if (requete.estNul(6)) {
                // No title row: no artist either.
                ajouterChampUtf8(champsTitres, requete.octets(5));
            } else {
                const qint64 artisteId = requete.entier(6);
                const TArtisteLu *artiste = artistes.trouver(artisteId);
                if (!artiste) {
                    TArtisteLu nouveau;
                    nouveau.debut = champsArtistes.size();
                    ajouterChampUtf8(champsArtistes, requete.octets(5));
                    nouveau.longueur = champsArtistes.size() - nouveau.debut;
                    artiste = artistes.inserer(artisteId, nouveau);
                }
                champsTitres.append(champsArtistes.constData() + artiste->debut, artiste->longueur);
            }
            lu.longueur = champsTitres.size() - lu.debut;
            titresLus.push_back(lu);
            titre = titres.inserer(titreId, int(titresLus.size() - 1));
        }
        diffusions.push_back({requete.entier(0), requete.entier(2), requete.entier(3), requete.entier(7), *titre});
    }
    if (parSeconde)
        ordonnerMemesSecondes(codeTri, titresLus, diffusions);
    return true;
}

// The lines of totals, ready to write (read as lireDiffusions does).
bool lireTotaux(TDispositionRapportPerso disposition, const QString &codeTri, const std::function<bool()> &arret,
                std::vector<QByteArray> &lignes)
{
    const bool parTitre = disposition == TDispositionRapportPerso::ParTitre;
    Requete requete(parTitre ? QStringLiteral("SELECT t.`titre`, a.`artiste`, g.`diffusions`, g.`duree`, g.`auditeurs` "
                                              "FROM temp.`rapport_global` g "
                                              "LEFT JOIN `diffusion_playlist_titres` t ON t.`id` = g.`titre_id` "
                                              "LEFT JOIN `diffusion_playlist_artistes` a ON a.`id` = t.`artiste_id`")
                            + ordre(disposition, codeTri)
                             : QStringLiteral("SELECT a.`artiste`, g.`diffusions`, g.`duree`, g.`auditeurs` "
                                              "FROM temp.`rapport_global` g "
                                              "LEFT JOIN `diffusion_playlist_artistes` a ON a.`id` = g.`artiste_id`")
                            + ordre(disposition, codeTri));
    while (requete.suivante()) {
        if (arret())
            return false;
        QStringList champs;
        int c = 0;
        champs << requete.texte(c++);
        if (parTitre)
            champs << requete.texte(c++);
        champs << QString::number(requete.entier(c)) << FormaterDuree(requete.entier(c + 1), true, true)
               << QString::number(requete.entier(c + 2));
        lignes.push_back(ligne(champs));
    }
    return true;
}

// The target file, written in pieces; removed unless the job succeeded.
class Sortie final
{
public:
    explicit Sortie(const QString &chemin)
        : m_fichier(chemin)
    {
    }
    ~Sortie()
    {
        // Only what this job created goes.
        if (m_ouvert && !m_garde) {
            m_fichier.close();
            m_fichier.remove();
        }
    }
    Sortie(const Sortie &) = delete;
    Sortie &operator=(const Sortie &) = delete;

    bool ouvrir()
    {
        m_ouvert = m_fichier.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // A piece passes its size by one line at most.
        m_tampon.reserve(kTailleTampon + 4096);
        return m_ouvert;
    }
    QString erreur() const { return m_fichier.errorString(); }

    // Lines are separated, not ended: the last one has no line break.
    // The line is built in place: append its fields, then finirLigne().
    QByteArray &nouvelleLigne()
    {
        if (m_lignes++ > 0)
            m_tampon += "\r\n";
        return m_tampon;
    }
    bool finirLigne() { return m_tampon.size() < kTailleTampon || vider(); }
    bool ajouter(const QByteArray &ligne)
    {
        nouvelleLigne() += ligne;
        return finirLigne();
    }

    bool terminer()
    {
        if (!vider() || !m_fichier.flush())
            return false;
        m_fichier.close();
        if (m_fichier.error() != QFileDevice::NoError)
            return false;
        m_garde = true;
        return true;
    }

private:
    bool vider()
    {
        const bool ecrit = m_fichier.write(m_tampon) == m_tampon.size();
        // Emptied, not freed: the next piece fills the same memory.
        m_tampon.resize(0);
        return ecrit;
    }

    QFile m_fichier;
    QByteArray m_tampon;
    qint64 m_lignes = 0;
    bool m_ouvert = false;
    bool m_garde = false;
};

} // namespace

QString CodeTriDefaut(int regroupement)
{
    switch (regroupement) {
    case kRegroupementTitre:
        return QStringLiteral("51234");
    case kRegroupementArtiste:
        return QStringLiteral("5234");
    default:
        return QStringLiteral("01234");
    }
}

bool CodeTriValide(int regroupement, const QString &code)
{
    // The default holds each of the grouping's digits once.
    QString attendu = CodeTriDefaut(regroupement);
    QString trie = code;
    std::sort(attendu.begin(), attendu.end());
    std::sort(trie.begin(), trie.end());
    return trie == attendu;
}

QString CodeTriCharge(int regroupement, const QString &code)
{
    return CodeTriValide(regroupement, code) ? code : CodeTriDefaut(regroupement);
}

QString TexteCritereTri(QChar chiffre)
{
    switch (chiffre.unicode()) {
    case u'0':
        return Texte(kTexteDate);
    case u'1':
        return Texte(kTexteTitre);
    case u'2':
        return Texte(kTexteArtiste);
    case u'3':
        return Texte(kTexteDuree);
    case u'4':
        return Texte(kTexteAuditeurs);
    case u'5':
        return diffusions();
    default:
        return {};
    }
}

TDispositionRapportPerso DispositionRapportPerso(const QString &codeTri)
{
    if (codeTri.contains(u'0'))
        return TDispositionRapportPerso::ParDiffusion;
    if (codeTri.contains(u'1'))
        return TDispositionRapportPerso::ParTitre;
    return TDispositionRapportPerso::ParArtiste;
}

TClesConfiguration ClesConfigurationRapportPerso(TReglagesRapportPerso &r)
{
    TClesConfiguration cles;
    cles.push_back(CleEntiere(QStringLiteral("Rapport personnalisé regroupement"), r.Regroupement, kRegroupementAucun,
                              kRegroupementAucun, kRegroupementArtiste));
    {
        const QString cle = QStringLiteral("Rapport personnalisé classement");
        cles.push_back({cle,
                        [cle, &r] {
                            r.Classement = CodeTriCharge(r.Regroupement,
                                                         LireConfiguration(cle, CodeTriDefaut(kRegroupementAucun)));
                        },
                        [cle, &r] { EcrireConfiguration(cle, r.Classement); }});
    }
    cles.push_back(CleTexte(QStringLiteral("Rapport personnalisé fichier"), r.Fichier));
    return cles;
}

TResultatRapportPerso EcrireRapportPersonnalise(const QString &codeTri, qint64 premier, qint64 dernier,
                                                const QString &chemin,
                                                const std::function<void(qint64 traites, qint64 total)> &progression,
                                                const std::function<bool()> &arretDemande, QString &erreur)
{
    const TDispositionRapportPerso disposition = DispositionRapportPerso(codeTri);
    const auto arret = [&arretDemande] { return arretDemande && arretDemande(); };
    const auto progresser = [&progression](qint64 traites, qint64 nombre) {
        if (progression)
            progression(traites, nombre);
    };

    Sortie sortie(chemin);
    if (!sortie.ouvrir()) {
        erreur = sortie.erreur();
        return TResultatRapportPerso::Erreur;
    }
    progresser(0, 0);

    try {
        if (!sortie.ajouter(ligne(entete(disposition)))) {
            erreur = sortie.erreur();
            return TResultatRapportPerso::Erreur;
        }
        TablesTemporaires tables;
        const qint64 nombre = total(disposition, premier, dernier);
        progresser(0, nombre);

        std::vector<TDiffusion> diffusions;
        std::vector<TTitreLu> titresLus;
        QByteArray champsTitres;
        std::vector<QByteArray> totaux;
        bool complet = true;
        if (disposition == TDispositionRapportPerso::ParDiffusion) {
            complet = lireDiffusions(codeTri, premier, dernier, nombre, arret, diffusions, titresLus, champsTitres);
        } else {
            construireTotaux(disposition, premier, dernier);
            complet = lireTotaux(disposition, codeTri, arret, totaux);
            Executer(QStringLiteral("DROP TABLE temp.`rapport_global`"));
        }
        if (!complet)
            return TResultatRapportPerso::Arrete;

        const qint64 lignes = disposition == TDispositionRapportPerso::ParDiffusion ? qint64(diffusions.size())
                                                                                    : qint64(totaux.size());
        const QByteArray nonCommunique = champ(Texte(kTexteNonCommunique));
        Horodateur horodateur;
        // Lengths repeat (the same title, the same break): each is formatted
        // once.
        QHash<qint64, QByteArray> durees;
        qint64 position = 0;
        for (qint64 i = 0; i < lignes; ++i) {
            if (arret())
                return TResultatRapportPerso::Arrete;
            // Totals count titles or artists of any play, lines only those
            // with a length: the count can stay below the total.
            const qint64 traites = i + 1;
            const qint64 nouvelle = nombre > 0 ? traites * kPasProgression / nombre : 0;
            if (nouvelle != position) {
                position = nouvelle;
                progresser(traites, nombre);
            }

            bool ecrit = false;
            if (disposition == TDispositionRapportPerso::ParDiffusion) {
                const TDiffusion &d = diffusions[size_t(i)];
                auto duree = durees.constFind(d.duree);
                if (duree == durees.cend())
                    duree = durees.insert(d.duree, champ(FormaterDuree(d.duree, true, true)));
                QByteArray &l = sortie.nouvelleLigne();
                ajouterNombre(l, d.date);
                l += ';';
                horodateur.ajouter(l, d.date);
                l += ';';
                const TTitreLu &titre = titresLus[size_t(d.titre)];
                l.append(champsTitres.constData() + titre.debut, titre.longueur);
                l += ';';
                l += *duree;
                l += ';';
                if (d.auditeurs < 0)
                    l += nonCommunique;
                else
                    ajouterNombre(l, d.auditeurs);
                ecrit = sortie.finirLigne();
            } else {
                ecrit = sortie.ajouter(totaux[size_t(i)]);
            }
            if (!ecrit) {
                erreur = sortie.erreur();
                return TResultatRapportPerso::Erreur;
            }
        }
    } catch (const std::exception &e) {
        erreur = QString::fromUtf8(e.what());
        return TResultatRapportPerso::Erreur;
    }

    if (!sortie.terminer()) {
        erreur = sortie.erreur();
        return TResultatRapportPerso::Erreur;
    }
    return TResultatRapportPerso::Reussi;
}

} // namespace ondi
