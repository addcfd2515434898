#include "audience/alerts.h"

#include "foundation/http.h"
#include "foundation/urls.h"

namespace ondi {

QList<TParametresPOST> ParametresPOST(const QList<QPair<QString, QString>> &paires)
{
    return {paires.cbegin(), paires.cend()};
}

// --- The worker -------------------------------------------------------------------------

TThreadAlerte::TThreadAlerte(QString url, QList<TParametresPOST> paires)
    : m_url(std::move(url))
    , m_paires(std::move(paires))
{
}

void TThreadAlerte::Executer()
{
    TIDHttp http;
    http.ReadTimeout = kDelaiLectureAlerteMs;
    http.HandleRedirects = true;
    http.RedirectMaximum = kRedirectionsAlerteMax;
    // Nothing is read from the answer; room for any gateway's page.
    http.TailleMaximale = kTailleReponseAlerteMax;
    http.DelaiMaximal = kDelaiMaximalAlerteMs;
    try {
        if (m_paires.isEmpty()) {
            http.Get(m_url);
        } else {
            TIdMultiPartFormDataStreamEx formulaire;
            for (const TParametresPOST &paire : std::as_const(m_paires)) {
                const QString nom = paire.Nom.trimmed();
                const QString valeur = paire.Valeur.trimmed();
                if (!nom.isEmpty() && !valeur.isEmpty())
                    formulaire.AddFormField(nom, valeur);
            }
            http.Post(m_url, formulaire);
        }
    } catch (...) {
        // Nobody waits for an alert's answer; a failed one is not retried.
    }
    m_paires.clear();
}

// --- The dispatcher -----------------------------------------------------------------------

TAlertes::TAlertes(TReglagesAlertes &reglages)
    : m_reglages(reglages)
{
}

void TAlertes::DeclencherAlerte(bool fenetre, bool url, bool uneFois, const QList<QPair<QString, QString>> &paires,
                                int type, const QString &adresse)
{
    DeclencherAlerte(fenetre, url, uneFois, ParametresPOST(paires), type, adresse);
}

void TAlertes::DeclencherAlerte(bool fenetre, bool url, bool uneFois, const QList<TParametresPOST> &paires, int type,
                                const QString &adresse)
{
    TReglagesAlerte *reglages = m_reglages.Type(type);
    if (!reglages)
        return;
    bool modifie = false;

    if (fenetre) {
        if (uneFois && reglages->Fenetre) {
            reglages->Fenetre = false;
            modifie = true;
        }
        emit MontrerAlerte(type);
    }

    const QString cible = adresse.trimmed();
    if (url && URLValide(cible, {QStringLiteral("http"), QStringLiteral("https")})) {
        if (uneFois && reglages->Url) {
            reglages->Url = false;
            modifie = true;
        }
        QList<TParametresPOST> champs = paires;
        // A call without pairs stays a bare GET: the password goes with a form.
        const QString motDePasse = MotDePasse ? MotDePasse() : QString();
        if (!champs.isEmpty() && !motDePasse.isEmpty())
            champs.append({QStringLiteral("motdepasse"), motDePasse});
        // A failed start leaves the slot empty; the alert is not retried.
        DemarrerThread(ThreadsAlerte[type - 1], cible, std::move(champs));
    }

    if (modifie)
        emit ReglagesModifies(type);
}

void TAlertes::CompterAlerte(const QList<QPair<QString, QString>> &paires)
{
    if (paires.isEmpty())
        return;
    // The limit may have been lowered under the count since the last poll.
    if (++m_pannes < m_reglages.Pannes)
        return;
    m_pannes = 0;
    const TReglagesAlerte reglages = m_reglages.Serveurs;
    DeclencherAlerte(reglages.Fenetre, reglages.Url, true, paires, kAlerteServeurs, reglages.Adresse);
}

} // namespace ondi
