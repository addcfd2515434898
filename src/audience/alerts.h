// The alerts of the audience servers, the downloads and the podcast uploads:
// one dispatcher brings the window up on the alert's settings and/or has a
// worker call the alert's address with name and value pairs, which the
// companion alert scripts turn into an e-mail. The servers' alert fires at
// every N-th failing poll, counted here.
#pragma once

#include "audience/alert_settings.h"
#include "foundation/workers.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>

namespace ondi {

inline constexpr int kDelaiLectureAlerteMs = 5000;
// The alert's answer is not read: its size and its time are only bounded.
inline constexpr qint64 kTailleReponseAlerteMax = 64 * 1024;
inline constexpr int kDelaiMaximalAlerteMs = 30000;
inline constexpr int kRedirectionsAlerteMax = 1;

// One form field of an alert. Converts both ways with the pairs the polling
// and the media features build.
struct TParametresPOST
{
    QString Nom;
    QString Valeur;

    TParametresPOST() = default;
    TParametresPOST(QString nom, QString valeur)
        : Nom(std::move(nom))
        , Valeur(std::move(valeur))
    {
    }
    TParametresPOST(const QPair<QString, QString> &paire)
        : Nom(paire.first)
        , Valeur(paire.second)
    {
    }
    operator QPair<QString, QString>() const { return {Nom, Valeur}; }
    bool operator==(const TParametresPOST &) const = default;
};

QList<TParametresPOST> ParametresPOST(const QList<QPair<QString, QString>> &paires);

// --- The worker -------------------------------------------------------------------------

// One call of an alert address: a multipart POST of the pairs whose trimmed
// name and value are both non-empty, in order (an empty form when none is
// left), or a GET when it was given no pair at all. The reply is not read and
// a failure is not retried: an alert that cannot be delivered must not hold
// the program up.
class TThreadAlerte final : public TThreadTravail
{
public:
    TThreadAlerte(QString url, QList<TParametresPOST> paires);

    const QString &Url() const { return m_url; }

protected:
    void Executer() override;

private:
    QString m_url;
    QList<TParametresPOST> m_paires;
};

// --- The dispatcher -----------------------------------------------------------------------

// Main thread only. The settings belong to the audience core and outlive
// this object.
class TAlertes final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TAlertes)

public:
    explicit TAlertes(TReglagesAlertes &reglages);

    // One slot per kind: ThreadsAlerte[type - 1], registered by the shell as
    // "ThreadsAlerte[1]" to "ThreadsAlerte[3]".
    EmplacementThread<TThreadAlerte> ThreadsAlerte[3];

    // --- What the dispatcher asks of the rest of the program (optional) ---
    // The password shared with the companion scripts; posted as
    // "motdepasse" after the pairs when not empty.
    std::function<QString()> MotDePasse;

    // Carries out an alert of a kind (1 to 3) with the states of its window
    // box and URL box. With uneFois, each box that fires is unchecked in the
    // kind's settings (ReglagesModifies tells the pages); an address that is
    // not http or https calls nothing and leaves the URL box as it was. A
    // worker still calling for the same kind is stopped first.
    void DeclencherAlerte(bool fenetre, bool url, bool uneFois, const QList<QPair<QString, QString>> &paires, int type,
                          const QString &adresse);
    void DeclencherAlerte(bool fenetre, bool url, bool uneFois, const QList<TParametresPOST> &paires, int type,
                          const QString &adresse);

    // The failing servers of one accepted poll ("pseudo"+n, "adresse"+n):
    // every Pannes-th failing poll since the last alert fires the servers'
    // alert, once, with those pairs. A poll without a failing server does
    // not come here and leaves the count as it is.
    void CompterAlerte(const QList<QPair<QString, QString>> &paires);
    // Failing polls counted since the last alert (in memory only).
    int CompteurPannes() const { return m_pannes; }

signals:
    // A one-shot alert unchecked boxes of that kind's settings.
    void ReglagesModifies(int type);
    // An alert with its window box: the main window comes up on the page
    // of the kind's settings.
    void MontrerAlerte(int type);

private:
    TReglagesAlertes &m_reglages;
    int m_pannes = 0;
};

} // namespace ondi
