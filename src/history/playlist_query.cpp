/*
 * Turns a sort choice into SQL, loads titles joined to their artists as compact rows, and searches
 * or copies from those rows without going back to the database. The number of a field is at once
 * its column in the SELECT, its slot in a TLignePlaylist and the argument of value(), so the three
 * must stay in the same order. Rows hold raw stored values; searching and display pass them
 * through TexteColonne first. Row and field numbers out of range give empty or negative results
 * rather than errors, whereas a stopped load throws.
 */
#include "history/playlist_query.h"

#include "foundation/database.h"
#include "foundation/workers.h"

#include <QLoggingCategory>
#include <QScopeGuard>
#include <QStringDecoder>

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace ondi {

namespace {

Q_LOGGING_CATEGORY(lcRequetePlaylist, "ondi.history.playlist.query")

QString cle(int champ, bool descendant)
{
    return NomChampPlaylist(champ)
        + (descendant ? QStringLiteral(" COLLATE NOCASE DESC") : QStringLiteral(" COLLATE NOCASE ASC"));
}

bool champConnu(int champ)
{
    return champ >= 0 && champ < kNombreColonnesPlaylist;
}

QString valeur(const QList<TLignePlaylist> &lignes, int ligne, int champ)
{
    if (ligne < 0 || ligne >= lignes.size())
        return {};
    return lignes[ligne].value(champ);
}

// The sort must come first, because std::unique drops only neighbouring duplicates: 4, 1, 4
// becomes 1, 4.
QList<int> enOrdre(QList<int> selection)
{
    std::sort(selection.begin(), selection.end());
    selection.erase(std::unique(selection.begin(), selection.end()), selection.end());
    return selection;
}

// The rows after depart, wrapping, depart last.
template<typename Test> std::optional<int> parcourir(int nombre, int depart, Test &&test)
{
    if (nombre <= 0)
        return std::nullopt;
    // An out-of-range start is clamped, not refused. With 5 rows and a start of 2 the visit is 3,
    // 4, 0, 1, 2; a start of -1 counts as 0, so row 0 is tried last.
    depart = qBound(0, depart, nombre - 1);
    for (int pas = 1; pas <= nombre; ++pas) {
        const int ligne = (depart + pas) % nombre;
        if (test(ligne))
            return ligne;
    }
    return std::nullopt;
}

} // namespace

// A rank's sign holds the direction and its absolute value the priority. The chosen field takes
// rank 1 or -1, and the earlier keys follow in their old order, each keeping its direction. For
// example, with title at 1 and artist at -2, sorting on artist ascending gives artist 1 and title
// 2. An unknown field returns an empty order and leaves the ranks untouched.
QString ConstruireOrdrePlaylist(QList<TChampTri> &champs, int champTrie, bool descendant)
{
    if (!champConnu(champTrie))
        return {};
    QStringList cles{cle(champTrie, descendant)};
    QList<int> suivants; // positions
    for (int p = 0; p + 1 < champs.size(); ++p)
        if (champs[p].Champ != champTrie && champConnu(champs[p].Champ))
            suivants.append(p);
    // Stable, so that fields of equal rank keep their order in the list. It sorts positions rather
    // than the entries, which therefore never move in champs.
    std::stable_sort(suivants.begin(), suivants.end(),
                     [&](int a, int b) { return std::abs(champs[a].Rang) < std::abs(champs[b].Rang); });

    for (TChampTri &c : champs)
        if (c.Champ == champTrie)
            c.Rang = descendant ? -1 : 1;
    int rang = 2;
    for (int p : suivants) {
        TChampTri &c = champs[p];
        // The direction has to be read before the rank is overwritten below.
        const bool desc = c.Rang < 0;
        cles.append(cle(c.Champ, desc));
        c.Rang = desc ? -rang : rang;
        ++rang;
    }
    return cles.join(QStringLiteral(", "));
}

// The LEFT JOIN keeps titles whose artist is missing, with their artist fields NULL. Without an
// order, SQLite promises no particular row order.
QString RequetePlaylist(const QString &ordre)
{
    QStringList colonnes;
    // Both joined tables have an id column, so the title's must be qualified; the alias gives it
    // back its plain name.
    for (int j = 0; j < kNombreColonnesPlaylist; ++j)
        colonnes.append(j == kColonneId ? QStringLiteral("T1.id AS id") : NomChampPlaylist(j));
    QString sql = QStringLiteral("SELECT ") + colonnes.join(QStringLiteral(", "))
        + QStringLiteral(" FROM diffusion_playlist_titres AS T1 LEFT JOIN diffusion_playlist_artistes ON "
                         "diffusion_playlist_artistes.id=artiste_id");
    if (!ordre.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + ordre;
    return sql;
}

// The fields are stored end to end in one string, and m_fins[j] is where field j ends. "12", "7",
// "Abc" give the text "127Abc" with ends 2, 3 and 6, so field 2 spans 3 to 6. Missing values
// become empty fields and surplus ones are dropped.
TLignePlaylist::TLignePlaylist(const QStringList &valeurs)
{
    for (int j = 0; j < kNombreColonnesPlaylist; ++j) {
        if (j < valeurs.size())
            m_texte += valeurs[j];
        m_fins[j] = quint32(m_texte.size());
    }
}

// The view points into this row's own text: it must not outlive the row or a change made to it.
QStringView TLignePlaylist::vue(int champ) const
{
    if (!champConnu(champ))
        return {};
    const quint32 debut = champ == 0 ? 0 : m_fins[champ - 1];
    return QStringView(m_texte).mid(debut, m_fins[champ] - debut);
}

QString TLignePlaylist::value(int champ) const
{
    return vue(champ).toString();
}

QStringList TLignePlaylist::valeurs() const
{
    QStringList liste;
    for (int j = 0; j < kNombreColonnesPlaylist; ++j)
        liste.append(value(j));
    return liste;
}

// Changing one length shifts the end of every later field, so the whole row is rebuilt.
void TLignePlaylist::definir(int champ, const QString &valeur)
{
    if (!champConnu(champ))
        return;
    QStringList liste = valeurs();
    liste[champ] = valeur;
    *this = TLignePlaylist(liste);
}

QList<TLignePlaylist> ChargerPlaylist(const QString &ordre)
{
    QList<TLignePlaylist> lignes;
    // SQLite's sorter keeps in memory what the page cache may hold and
    // spills the rest to temporary files; the whole titles table sorted on
    // every field is far above the default, so the query gets room for it,
    // and helper threads to sort its parts side by side.
    const qint64 cache = ValeurUnique(QStringLiteral("PRAGMA cache_size")).toLongLong();
    const qint64 threads = ValeurUnique(QStringLiteral("PRAGMA threads")).toLongLong();
    Executer(QStringLiteral("PRAGMA cache_size = -65536"));
    Executer(QStringLiteral("PRAGMA threads = 4"));
    // It runs while a reading cut short unwinds, so it never throws. A
    // worker cut off at the end of the run may no longer use the
    // connection: its larger cache then goes when the run closes it.
    const auto retablir = qScopeGuard([cache, threads] {
        try {
            Executer(QStringLiteral("PRAGMA cache_size = %1").arg(cache));
            Executer(QStringLiteral("PRAGMA threads = %1").arg(threads));
        } catch (const ErreurBase &e) {
            qCInfo(lcRequetePlaylist).noquote()
                << "the connection keeps the reading's cache and sort threads until it closes:" << e.what();
        }
    });

    // Each row's fields are decoded side by side into one buffer, then
    // copied once: one allocation per row rather than one per field.
    Requete requete(RequetePlaylist(ordre));
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString tampon;
    // These are only views, into nombres or the current row of the statement, so they must be
    // decoded before the next call to suivante().
    std::array<QByteArrayView, kNombreColonnesPlaylist> brut;
    // 24 characters are enough for any 64-bit integer: the longest, -9223372036854775808, takes
    // 20.
    std::array<std::array<char, 24>, kNombreColonnesPlaylist> nombres;
    std::array<bool, kNombreColonnesPlaylist> latin1{};
    while (requete.suivante()) {
        qsizetype total = 0;
        for (int j = 0; j < kNombreColonnesPlaylist; ++j) {
            latin1[j] = false;
            switch (requete.type(j)) {
            case SQLITE_NULL:
                // NULL and an empty text both end up as an empty field; the row no longer tells
                // them apart.
                brut[j] = {};
                break;
            case SQLITE_INTEGER: {
                // As SQLite would write it, without its conversion.
                const auto fin = std::to_chars(nombres[j].data(), nombres[j].data() + nombres[j].size(),
                                               static_cast<long long>(requete.entier(j)))
                                     .ptr;
                brut[j] = QByteArrayView(nombres[j].data(), fin - nombres[j].data());
                latin1[j] = true;
                break;
            }
            default:
                brut[j] = requete.octets(j);
                break;
            }
            total += brut[j].size();
        }
        // The byte total is enough room in UTF-16 units: a character of 1 to 3 bytes gives one
        // unit, one of 4 bytes gives two. The buffer only grows and is reused from row to row.
        if (tampon.size() < total)
            tampon.resize(total);
        QChar *const debut = tampon.data();
        QChar *p = debut;
        TLignePlaylist ligne;
        for (int j = 0; j < kNombreColonnesPlaylist; ++j) {
            if (latin1[j]) {
                for (char c : brut[j])
                    *p++ = QLatin1Char(c);
            } else if (!brut[j].isEmpty()) {
                p = utf8.appendToBuffer(p, brut[j]);
                // A field cut in the middle of a character would otherwise carry its leftover
                // bytes into the next one.
                utf8.resetState();
            }
            ligne.m_fins[j] = quint32(p - debut);
        }
        ligne.m_texte = QString(debut, p - debut);
        lignes.append(std::move(ligne));
        // A worker told to stop leaves the rows it no longer needs.
        if (lignes.size() % 1024 == 0 && TravailCourantArrete())
            throw ErreurBase(QStringLiteral("interrupted: the reading was stopped"), SQLITE_INTERRUPT);
    }
    return lignes;
}

// Builds a row in memory without reading the database. The fields not set here stay empty, and the
// values are in stored form, as ChargerPlaylist would give them.
TLignePlaylist NouvelleLignePlaylist(const TNouveauTitre &titre)
{
    QStringList ligne(kNombreColonnesPlaylist);
    ligne[kColonneId] = QString::number(titre.Id);
    ligne[kColonneArtisteId] = QString::number(titre.ArtisteId);
    ligne[kColonneTitre] = titre.Titre;
    ligne[kColonneArtiste] = titre.Artiste;
    ligne[kColonneNom] = titre.Nom;
    ligne[kColonnePrenom] = titre.Prenom;
    ligne[kColonneIntroTiming] = QStringLiteral("0");
    ligne[kColonneGenre] = QStringLiteral("CHT");
    ligne[kColonneSupport] = QStringLiteral("F");
    ligne[kColonneRondelle] = QStringLiteral("1");
    ligne[kColonnePiste] = QStringLiteral("0");
    return TLignePlaylist(ligne);
}

// Returns -1 for a column that holds no id, a row out of range or a text that is not a number,
// such as the empty field left by a NULL artist id.
qint64 IdLignePlaylist(const QList<TLignePlaylist> &lignes, int colonne, int ligne)
{
    if (colonne != kColonneId && colonne != kColonneArtisteId)
        return -1;
    if (ligne < 0 || ligne >= lignes.size())
        return -1;
    bool ok = false;
    const qint64 id = valeur(lignes, ligne, colonne).toLongLong(&ok);
    return ok ? id : -1;
}

// Ids come out in row order, whatever the order of selection. Ids of 0 or less and the excluded
// one are skipped. Several titles may share an artist, so artist ids are kept once: rows with
// artists 7, 7 and 9 give 7, 9.
QList<qint64> ListerIdsSelection(const QList<TLignePlaylist> &lignes, const QList<int> &selection, int colonne,
                                 qint64 exclu)
{
    QList<qint64> ids;
    for (int ligne : enOrdre(selection)) {
        const qint64 id = IdLignePlaylist(lignes, colonne, ligne);
        if (id <= 0 || id == exclu)
            continue;
        if (colonne == kColonneArtisteId && ids.contains(id))
            continue;
        ids.append(id);
    }
    return ids;
}

bool SelectionMultiArtistes(const QList<TLignePlaylist> &lignes, const QList<int> &selection)
{
    return ListerIdsSelection(lignes, selection, kColonneArtisteId).size() > 1;
}

// Gives one text per requested field even when the row or field does not exist, so the result
// always lines up with champs.
QStringList LireLignePlaylist(const QList<TLignePlaylist> &lignes, const QList<int> &champs, int ligne)
{
    QStringList textes;
    const bool existe = ligne >= 0 && ligne < lignes.size();
    for (int champ : champs)
        textes.append(existe && champConnu(champ) ? TexteColonne(valeur(lignes, ligne, champ), champ) : QString());
    return textes;
}

// Folds A to Z only: "É" and "é" stay different.
QString MinusculesRecherche(const QString &texte)
{
    QString resultat = texte;
    for (QChar &c : resultat)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return resultat;
}

QString AiguilleRecherche(const QString &texte)
{
    return MinusculesRecherche(texte).trimmed();
}

// The needle must already come from AiguilleRecherche, as only the displayed text is lowered here.
// The empty check matters because every text contains an empty string.
bool CorrespondRecherche(const QString &aiguille, const QString &texteAffiche)
{
    return !aiguille.isEmpty() && MinusculesRecherche(texteAffiche).contains(aiguille);
}

// Unlike the search, nothing is trimmed, so a typed space matches texts that begin with one.
bool CorrespondFrappe(const QString &caractere, const QString &texteAffiche)
{
    return !caractere.isEmpty() && MinusculesRecherche(texteAffiche).startsWith(MinusculesRecherche(caractere));
}

bool FrappeAutorisee(int colonne)
{
    return champConnu(colonne) && colonne != kColonneIntroTiming && colonne != kColonneDuree
        && colonne != kColonneRondelle && colonne != kColonnePiste;
}

// The second part of the result is a position in colonnes, not a field number. The starting row is
// tested last, so passing the previous find as depart moves to the next match, and returns the
// same row when it is the only one.
std::optional<TTrouvaille> RechercherPlaylist(const QList<TLignePlaylist> &lignes, const QList<int> &colonnes,
                                              int depart, const QString &texte)
{
    const QString aiguille = AiguilleRecherche(texte);
    if (aiguille.isEmpty())
        return std::nullopt;
    int colonneTrouvee = -1;
    const auto ligne = parcourir(int(lignes.size()), depart, [&](int l) {
        for (int i = 0; i < colonnes.size(); ++i)
            if (CorrespondRecherche(aiguille, TexteColonne(valeur(lignes, l, colonnes[i]), colonnes[i]))) {
                colonneTrouvee = i;
                return true;
            }
        return false;
    });
    if (!ligne)
        return std::nullopt;
    return TTrouvaille{*ligne, colonneTrouvee};
}

std::optional<int> RechercherFrappePlaylist(const QList<TLignePlaylist> &lignes, int colonne, int depart,
                                            const QString &caractere)
{
    if (caractere.isEmpty() || !FrappeAutorisee(colonne))
        return std::nullopt;
    return parcourir(int(lignes.size()), depart, [&](int l) {
        return CorrespondFrappe(caractere, TexteColonne(valeur(lignes, l, colonne), colonne));
    });
}

QString TextePressePapiersPlaylist(const QList<TLignePlaylist> &lignes, const QList<int> &selection)
{
    QStringList textes;
    for (int ligne : enOrdre(selection)) {
        if (ligne < 0 || ligne >= lignes.size())
            continue;
        const QString artiste = valeur(lignes, ligne, kColonneArtiste);
        const QString titre = valeur(lignes, ligne, kColonneTitre);
        // An artist of "*" is left out, giving the title alone instead of "* - title".
        textes.append(artiste == u"*" ? titre : artiste + QStringLiteral(" - ") + titre);
    }
    return textes.join(QStringLiteral("\r\n"));
}

} // namespace ondi
