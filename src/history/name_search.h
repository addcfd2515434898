// The prefix search of artist names (kind 0) and advertiser names (kind 1)
// that fills the combo boxes of the report pages, in two workers that live
// from the start of the run to its end.
#pragma once

#include "foundation/workers.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <optional>

namespace ondi {

enum : int {
    kRechercheArtistes = 0,   // `artiste` of diffusion_playlist_artistes
    kRechercheAnnonceurs = 1, // `nom` of pub_annonceurs
};

// The names that begin with texte (the database's LIKE: A to Z compared
// without case, "%" and "_" typed by the user are wildcards), ordered
// without case, when there are at most taille of them. With more, only the
// name equal to texte, when there is one, so that a name that begins many
// others can still be chosen. Kind 1 adds autopromotion last when texte
// begins it (without case). Throws ErreurBase when the query fails.
QStringList ChercherNoms(int type, const QString &texte, int taille, const QString &autopromotion = {});

class TThreadRechercheArtisteAnnonceur final : public TThreadTravail
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TThreadRechercheArtisteAnnonceur)

public:
    // terminer runs on the main thread with each search's names.
    TThreadRechercheArtisteAnnonceur(int type, std::function<void(const QStringList &noms)> terminer);

    // Any thread. Replaces the pending request: the trimmed text (for kind 0
    // "*" alone becomes empty: every name), the list size and the
    // self-promotion entry of kind 1.
    void Rechercher(const QString &texte, int taille, const QString &autopromotion = {});
    // The queries run so far.
    quint64 NombreRecherches() const { return m_recherches; }

protected:
    void Executer() override;

private:
    struct TDemande
    {
        QString Texte;
        int Taille = 0;
        QString Autopromotion;
    };

    const int m_type;
    const std::function<void(const QStringList &)> m_terminer;
    QMutex m_verrou;
    QWaitCondition m_reveil;
    std::optional<TDemande> m_demande; // guarded by m_verrou
    std::atomic<quint64> m_recherches{0};
};

// The main-thread side of one kind: posts a request only when its text or
// list size differ from the last one posted (the end of a search refreshes
// a page that would otherwise post the same partial text again and again).
class TRechercheNoms final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TRechercheNoms)

public:
    explicit TRechercheNoms(int type);

    EmplacementThread<TThreadRechercheArtisteAnnonceur> ThreadRecherche;
    // The self-promotion entry of kind 1 ("* Autopromotion *"), read at each
    // request.
    std::function<QString()> Autopromotion;

    // Starts the worker (once; again after it was stopped).
    void Demarrer();
    // Posts the request when it differs from the last one; false when it was
    // the same, or when the worker is not running.
    bool Rechercher(const QString &texte, int taille);
    // The next request is posted even when it is the same (the names may
    // have changed).
    void Oublier() { m_derniere.reset(); }

signals:
    void Resultat(const QStringList &noms);

private:
    const int m_type;
    std::optional<std::pair<QString, int>> m_derniere;
};

} // namespace ondi
