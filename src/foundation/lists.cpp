/*
 * Runs the loads and saves of the list kinds through closures that their owners register
 * beforehand. A load calls its closure and then signals; a save opens a transaction, calls the
 * closure, ends the transaction, signals, and last runs the follow-up the closure returned. The
 * row reader and the SQL helpers serve such closures. Exceptions thrown during a save's write or
 * inside LireLignes end as a log line and a false result.
 */
#include "foundation/lists.h"

#include "foundation/cipher.h"
#include "foundation/configuration.h"

#include <QLoggingCategory>

#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcBase)

namespace ondi {

QString ChiffrerPasseListe(const QString &passe)
{
    return ChiffrerChaine(passe, PhraseChiffrement());
}

QString DechiffrerPasseListe(const QString &stocke)
{
    return DechiffrerChaine(stocke, PhraseChiffrement());
}

bool LireLignes(const QString &sql, const std::function<void(const Requete &)> &ajouter, int maximum)
{
    try {
        Requete requete(sql);
        int lues = 0;
        // The cap is tested first, so no row is fetched past it; reaching it still counts as
        // success.
        while ((maximum < 0 || lues < maximum) && requete.suivante()) {
            ajouter(requete);
            ++lues;
        }
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcBase).noquote() << "a list stopped loading:" << e.what();
        return false;
    }
}

namespace detail {

QString identifiantSql(const QString &nom)
{
    return u'`' + nom + u'`';
}

// table comes already quoted. The ids are all gathered before returning, so the caller's updates
// and deletes do not run while this query is still being stepped through.
QList<qint64> idsTable(const QString &table)
{
    QList<qint64> ids;
    Requete requete(QStringLiteral("SELECT `id` FROM %1 ORDER BY `id`").arg(table));
    while (requete.suivante())
        ids.append(requete.entier(0));
    return ids;
}

} // namespace detail

void TRegistreListes::Inscrire(TTypeListe type, TChargement charger, TEcriture ecrire)
{
    m_types[type] = {std::move(charger), std::move(ecrire)};
}

void TRegistreListes::Retirer(TTypeListe type)
{
    m_types.erase(type);
}

void TRegistreListes::Vider()
{
    m_types.clear();
}

bool TRegistreListes::Inscrit(TTypeListe type) const
{
    return m_types.count(type) != 0;
}

bool TRegistreListes::Charger(TTypeListe Type)
{
    const auto it = m_types.find(Type);
    if (it == m_types.end() || !it->second.charger) {
        qCWarning(lcBase).noquote() << "no list of kind" << int(Type) << "to load";
        return false;
    }
    // A copy: a listener may register the kind anew.
    const TChargement charger = it->second.charger;
    const bool lu = charger();
    // Sent after a load that returned false too, since the list may by then hold part of the rows.
    emit ListeChargee(Type);
    return lu;
}

bool TRegistreListes::Enregistrer(TTypeListe Type, const TOptionsEnregistrement &options)
{
    const auto it = m_types.find(Type);
    if (it == m_types.end() || !it->second.ecrire)
        return false;
    const TEcriture ecrire = it->second.ecrire;
    bool reussi = true;
    TSuiteEnregistrement suite;
    // Ended after the error path too: what ran before an error is kept.
    std::optional<Transaction> transaction;
    try {
        // Opened inside the try, so a failure to begin counts as a failed save; the variable lives
        // outside it so that the commit below can still reach it.
        transaction.emplace();
        suite = ecrire(options);
    } catch (const std::exception &e) {
        qCWarning(lcBase).noquote() << "a list could not be saved:" << e.what();
        reussi = false;
    }
    if (transaction && !transaction->valider())
        reussi = false;
    // Other subsystems are called once the transaction has ended.
    emit ListeEnregistree(Type);
    if (suite && reussi)
        suite();
    return reussi;
}

TRegistreListes &RegistreListes()
{
    static TRegistreListes registre;
    return registre;
}

bool ChargerListe(TTypeListe Type)
{
    return RegistreListes().Charger(Type);
}

bool EnregistrerListe(TTypeListe Type, const TOptionsEnregistrement &options)
{
    return RegistreListes().Enregistrer(Type, options);
}

} // namespace ondi
