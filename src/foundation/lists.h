// The generic store of the list-type settings. Each kind lives in a table of
// its own and in memory while the program runs; its records, its columns
// and its rules belong to the subsystem that uses it, which registers the
// kind's load and save here under the kind's number. ChargerListe fills
// memory from the table; EnregistrerListe brings the table in line with
// memory in one transaction: rows of removed items are deleted, the others
// updated, new items inserted and given their row id.
#pragma once

#include "foundation/database.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <any>
#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace ondi {

// The kinds' numbers; the list editor keys its texts on them.
enum TTypeListe : int {
    kListeServeursDiffusion = 0, // titrage_serveurs (titling)
    kListeFiltresTitre = 1,      // titrage_modifications (titling)
    kListeTelechargements = 2,   // telechargements (media)
    kListeServeurs = 3,          // serveurs (audience)
    kListeSourcesTitrage = 4,    // titrage_sources (titling)
    kListePodcasts = 5,          // podcasting (media, load only)
    kListeCampagnes = 6,         // pub_campagnes (advertising)
    kListeAnnonceurs = 7,        // pub_annonceurs (advertising)
};

// One kind in memory, with the ids of the rows it was loaded from or last
// saved to: only those rows may be deleted by a save, so rows that a load
// left out (an unreadable row, a cap on the count) are never lost. T has a
// qint64 Id (the row id; a new item's id is not a row's).
template<class T> struct TListe
{
    QList<T> elements;
    QSet<qint64> idsConnus;
};

// --- Values as the list tables store them ------------------------------------

// A boolean column: -1 for true, 0 for false.
constexpr qint64 BooleenListe(bool valeur)
{
    return valeur ? -1 : 0;
}
// Passwords are stored enciphered under the pass phrase, held deciphered.
QString ChiffrerPasseListe(const QString &passe);
QString DechiffrerPasseListe(const QString &stocke);

// --- The generic read ----------------------------------------------------------

// Steps through the rows of sql, handing each to ajouter, until the end, an
// error or maximum rows (below 0: no cap). False when an error stopped it
// (ajouter may throw too); what was handed over before it stays.
bool LireLignes(const QString &sql, const std::function<void(const Requete &)> &ajouter, int maximum = -1);

// Replaces the list with the rows of sql, each made an item by conversion;
// the ids read become the known ids. A row that fails stops the load, and
// the items read before it stay.
template<class T, class Conversion>
bool LireListe(TListe<T> &liste, const QString &sql, Conversion conversion, int maximum = -1)
{
    liste.elements.clear();
    liste.idsConnus.clear();
    return LireLignes(
        sql,
        [&](const Requete &requete) {
            T element = conversion(requete);
            liste.idsConnus.insert(element.Id);
            liste.elements.append(std::move(element));
        },
        maximum);
}

// --- The generic write ---------------------------------------------------------

// How one kind is written: its table, its columns (without `id`) and their
// values, and the kind's own steps around the rows.
template<class T> struct TEcritureListe
{
    const char *table;
    QStringList colonnesMaj;
    QStringList colonnesInsertion;
    std::function<QVariantList(const T &)> valeursMaj;
    std::function<QVariantList(const T &)> valeursInsertion;
    // Items that have no row (left alone by the write).
    std::function<bool(const T &)> ignore = [](const T &) { return false; };
    std::function<void(qint64)> avantSuppression = [](qint64) {};
    std::function<void(const T &)> avantMiseAJour = [](const T &) {};
    // The id a new row gets; empty: the table's.
    std::function<std::optional<qint64>()> nouvelId = [] { return std::nullopt; };
    std::function<void(T &)> apresInsertion = [](T &) {};
};

namespace detail {
QString identifiantSql(const QString &nom);
QList<qint64> idsTable(const QString &table);
} // namespace detail

// Brings the table in line with the list: rows of items in the list are
// updated, rows whose id is known and whose item the operator removed are
// deleted (rows a load left out stay), new items are inserted and take
// their row id. Runs inside the caller's transaction; a database error
// throws ErreurBase, and the items not inserted yet keep their id; when the
// transaction is not stored, the list is put back as it was.
template<class T> void EcrireListe(TListe<T> &liste, const TEcritureListe<T> &e)
{
    // What the write changes in the list (the ids it gives, the ids known to
    // be stored, the names it makes) is put back when its transaction ends
    // without being stored, so that the next save does it all again. The
    // copy is made independent at once: the list must not move, whose items
    // the caller may hold by reference.
    TListe<T> avant = liste;
    avant.elements.detach();
    SiTransactionNonStockee([&liste, avant = std::move(avant)] {
        for (qsizetype i = 0; i < liste.elements.size() && i < avant.elements.size(); ++i)
            liste.elements[i] = avant.elements.at(i);
        liste.idsConnus = avant.idsConnus;
    });
    const QString table = detail::identifiantSql(QString::fromUtf8(e.table));
    const QList<qint64> ids = detail::idsTable(table);
    QStringList affectations;
    for (const QString &c : e.colonnesMaj)
        affectations.append(detail::identifiantSql(c) + QStringLiteral(" = ?"));
    const QString maj =
        QStringLiteral("UPDATE %1 SET %2 WHERE `id` = ?").arg(table, affectations.join(QStringLiteral(", ")));
    QSet<qint64> idsPresents;
    for (qint64 id : ids) {
        idsPresents.insert(id);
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
        colonnes.append(detail::identifiantSql(c));
        marques.append(QStringLiteral("?"));
    }
    const QString insertion = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(table, colonnes.join(QStringLiteral(", ")), marques.join(QStringLiteral(", ")));
    for (T &element : liste.elements) {
        if (e.ignore(element) || idsPresents.contains(element.Id))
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

// --- The registry of kinds -----------------------------------------------------

// What a save is told beyond its kind.
struct TOptionsEnregistrement
{
    // The item under edit was renamed.
    bool Renomme = false;
    // The item under edit, of the kind's own type (e.g. TEditionCampagne);
    // empty: none.
    std::any Edition;
};

// What a kind does once its save's transaction has ended, when the save
// went through (may be empty).
using TSuiteEnregistrement = std::function<void()>;

// The kinds, each registered by the subsystem that owns it with closures
// bound to that subsystem's lists. A kind registered again replaces the
// previous registration. Main thread only.
class TRegistreListes final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TRegistreListes)

public:
    // Fills the kind's list from its table: false when the reading stopped
    // on an error (the items read so far stay).
    using TChargement = std::function<bool()>;
    // Writes the kind inside the save's transaction; a database error
    // throws. Returns what is left to do after the transaction.
    using TEcriture = std::function<TSuiteEnregistrement(const TOptionsEnregistrement &)>;

    TRegistreListes() = default;

    // ecrire empty: the kind is load-only.
    void Inscrire(TTypeListe type, TChargement charger, TEcriture ecrire = {});
    void Retirer(TTypeListe type);
    // Forgets every kind (the owners of the lists are going away).
    void Vider();
    bool Inscrit(TTypeListe type) const;

    // False for a kind not registered, or when the load stopped on an error.
    bool Charger(TTypeListe type);
    // Saves the kind in one transaction. False when the kind is not
    // registered or is load-only, or when an error stopped the save: what
    // ran before it stays in the table, and items not yet inserted keep
    // their id. False as well when the commit failed: nothing of the save
    // is stored and the list is as it was before it (EcrireListe puts it
    // back), for the next save to do it all.
    bool Enregistrer(TTypeListe type, const TOptionsEnregistrement &options = {});

signals:
    // After every load or save of a registered kind (the pages refresh
    // their lists), once the save's transaction has ended.
    void ListeChargee(ondi::TTypeListe type);
    void ListeEnregistree(ondi::TTypeListe type);

private:
    struct TInscription
    {
        TChargement charger;
        TEcriture ecrire;
    };
    std::map<TTypeListe, TInscription> m_types;
};

// The registry of the run.
TRegistreListes &RegistreListes();

// Registers a kind of a subsystem's lists by its load and its write, each
// given the lists; such a write leaves nothing to do after its transaction.
// No write: the kind is load-only.
template<class Listes>
void InscrireListe(TRegistreListes &registre, TTypeListe type, Listes &listes, bool (*charger)(Listes &),
                   void (*ecrire)(Listes &) = nullptr)
{
    TRegistreListes::TEcriture ecriture;
    if (ecrire)
        ecriture = [&listes, ecrire](const TOptionsEnregistrement &) {
            ecrire(listes);
            return TSuiteEnregistrement();
        };
    registre.Inscrire(
        type, [&listes, charger] { return charger(listes); }, std::move(ecriture));
}

// RegistreListes().Charger / Enregistrer.
bool ChargerListe(TTypeListe Type);
bool EnregistrerListe(TTypeListe Type, const TOptionsEnregistrement &options = {});

} // namespace ondi
