/*
 * Searches names by prefix on a worker thread and hands the lists to the main thread.
 * TRechercheNoms::Rechercher drops a repeated request and posts others to the worker, which holds
 * at most one pending request. Executer takes it, runs ChercherNoms and passes the names back
 * through Synchroniser, which ends in the Resultat signal. Demarrer has to run first, since
 * without a busy worker requests are refused.
 */
#include "history/name_search.h"

#include "foundation/database.h"

#include <QLoggingCategory>
#include <QMutexLocker>

namespace ondi {

namespace {

Q_LOGGING_CATEGORY(lcRecherche, "ondi.history.search")

QString texteDemande(int type, const QString &texte)
{
    const QString t = texte.trimmed();
    return type == kRechercheArtistes && t == QLatin1String("*") ? QString() : t;
}

} // namespace

QStringList ChercherNoms(int type, const QString &texte, int taille, const QString &autopromotion)
{
    const QString table = type == kRechercheArtistes ? QStringLiteral("`diffusion_playlist_artistes`")
                                                     : QStringLiteral("`pub_annonceurs`");
    const QString colonne = type == kRechercheArtistes ? QStringLiteral("`artiste`") : QStringLiteral("`nom`");
    QStringList noms;
    {
        Requete requete(QStringLiteral("SELECT %1 FROM %2 WHERE %1 LIKE ?1 || '%' ORDER BY %1 COLLATE NOCASE LIMIT ?2")
                            .arg(colonne, table));
        // One row more than taille is asked for, so that too many matches can be told from exactly
        // enough: for 10, an 11th row proves the overflow. The sum is made in 64 bits, and a
        // negative size counts as 0 because SQLite reads a negative LIMIT as no limit.
        requete.lier(1, texte).lier(2, qint64(std::max(taille, 0)) + 1);
        while (requete.suivante())
            noms.append(requete.texte(0));
    }
    if (noms.size() > taille) {
        noms.clear();
        Requete exact(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ?1 LIMIT 1").arg(colonne, table));
        exact.lier(1, texte);
        if (exact.suivante())
            noms.append(exact.texte(0));
    }
    // Added after the count, so the list can hold taille + 1 names, and the entry is offered even
    // when the prefix matched too many. An empty texte begins it as well.
    if (type == kRechercheAnnonceurs && !autopromotion.isEmpty()
        && autopromotion.startsWith(texte, Qt::CaseInsensitive))
        noms.append(autopromotion);
    return noms;
}

// --- The worker ------------------------------------------------------------------------

TThreadRechercheArtisteAnnonceur::TThreadRechercheArtisteAnnonceur(
    int type, std::function<void(const QStringList &noms)> terminer)
    : m_type(type)
    , m_terminer(std::move(terminer))
{
}

void TThreadRechercheArtisteAnnonceur::Rechercher(const QString &texte, int taille, const QString &autopromotion)
{
    QMutexLocker verrou(&m_verrou);
    m_demande = TDemande{texteDemande(m_type, texte), taille, autopromotion};
    m_reveil.wakeOne();
}

void TThreadRechercheArtisteAnnonceur::Executer()
{
    while (!Termine()) {
        std::optional<TDemande> demande;
        {
            QMutexLocker verrou(&m_verrou);
            // Testing first catches a request posted during a search, when wakeOne found nobody
            // waiting. The 100 ms limit lets the loop look at Termine() again without a wake.
            if (!m_demande)
                m_reveil.wait(&m_verrou, 100);
            // The swap empties the pending slot, and the lock ends with this block, so Rechercher
            // does not wait behind a running query.
            demande.swap(m_demande);
        }
        if (!demande || Termine())
            continue;
        QStringList noms;
        try {
            ++m_recherches;
            noms = ChercherNoms(m_type, demande->Texte, demande->Taille, demande->Autopromotion);
        } catch (const ErreurBase &e) {
            // The combo keeps its items; the next request is served.
            qCWarning(lcRecherche).noquote() << "the name search failed:" << e.what();
            continue;
        }
        if (!Termine() && m_terminer)
            Synchroniser([this, &noms] { m_terminer(noms); });
    }
}

// --- The main-thread side -------------------------------------------------------------------

TRechercheNoms::TRechercheNoms(int type)
    : m_type(type)
{
}

void TRechercheNoms::Demarrer()
{
    if (ThreadRecherche.Occupe())
        return;
    // A restarted worker has no request pending, so even a repeat of the last text must be posted.
    m_derniere.reset();
    DemarrerThread(ThreadRecherche, m_type, [this](const QStringList &noms) { emit Resultat(noms); });
}

bool TRechercheNoms::Rechercher(const QString &texte, int taille)
{
    if (!ThreadRecherche.Occupe())
        return false;
    const std::pair<QString, int> demande{texteDemande(m_type, texte), taille};
    // The cleaned text is compared, so "abc" and " abc " are one request, as are "*" and an empty
    // text for artists.
    if (m_derniere == demande)
        return false;
    m_derniere = demande;
    ThreadRecherche->Rechercher(texte, taille, Autopromotion ? Autopromotion() : QString());
    return true;
}

} // namespace ondi
