// The upload of the titles the operator marked ready to the publisher's
// shared titles database. A timer starts a worker that reads the ready
// titles not sent yet, writes them into "Datas.txt" inside "bdd.zip" (built
// in memory), posts the archive to the common database's address and, when
// the server answers "ok", marks exactly the titles it read as sent. The
// timer then waits 10 hours after a success (or nothing to send), 1 hour
// after a failure.
//
// The publisher's server is a build setting (ONDI_SERVEUR_EDITEUR). Without
// it the upload is inert: no request is ever made and the timer never runs.
#pragma once

#include "foundation/configuration_keys.h"
#include "foundation/workers.h"

#include <QAtomicInt>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

namespace ondi {

inline constexpr int kIntervalleEnvoiBDDDepartMs = 300000;
inline constexpr int kIntervalleEnvoiBDDSuccesMs = 10 * 3600000;
inline constexpr int kIntervalleEnvoiBDDEchecMs = 3600000;
inline constexpr int kDelaiLectureEnvoiBDDMs = 5000;

// The publisher's server host compiled in; empty when none was configured.
QString HoteServeurEditeur();
// "https://" + hote + "/bdd.html": the common database's page, which also
// takes the uploads. Empty for an empty host.
QString AdresseBaseCommune(const QString &hote);
// The page showing one title: the address followed by "?artiste=" and the
// artist, "&titre=" and the title, each form-encoded over UTF-8.
QString AdresseConsultationTitre(const QString &adresse, const QString &artiste, const QString &titre);

// The title filters as the worker applies them: a text in, the filtered
// text out (empty: the title is rejected). It holds its own copy of the
// filters, so it may run on any thread.
using TFiltreTitreCopie = std::function<QString(const QString &)>;

// One title read for an upload: its id and its 15 values in the file's
// order, as stored (UTF-8 text, numbers in decimal, NULL as empty), or 15
// "*" when the filters reject it.
struct TTitreEnvoiBDD
{
    qint64 Id = 0;
    QList<QByteArray> Valeurs;
};

// The ready titles not sent yet (`traite` = 1, `transmis` = 0,
// `interpretes_presents` = 0, artist other than "*"), in id order, each
// checked by the filter as "artist - title" (the title alone without an
// artist). Nothing when arret turns true while reading. Throws ErreurBase.
std::optional<QList<TTitreEnvoiBDD>> LireTitresEnvoiBDD(const TFiltreTitreCopie &filtre,
                                                        const std::function<bool()> &arret);
// "Datas.txt": "1.1", the number of titles, then each title's 15 values,
// joined by CR LF without a final line break.
QByteArray TexteDatasBDD(const QList<TTitreEnvoiBDD> &titres);
// Sets `transmis` = 1 on these titles in one transaction; false when it
// could not be committed. Throws ErreurBase.
bool MarquerTitresTransmis(const QList<qint64> &ids);

// One upload. Its result is 0 after a success or with nothing to send, -1
// after any failure; it reaches the main thread through terminer. A worker
// stopped before its end posts nothing, marks nothing and does not call
// terminer: whoever stopped it decides what comes next.
class TThreadEnvoiBDD final : public TThreadTravail
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TThreadEnvoiBDD)

public:
    TThreadEnvoiBDD(const QString &adresse, TFiltreTitreCopie filtre, int delaiLectureMs,
                    std::function<void(int resultat)> terminer);

    int Resultat() const { return m_resultat.loadAcquire(); }
    // The titles this upload read (valid once it has ended).
    int NombreTitres() const { return m_nombre.loadAcquire(); }

protected:
    void Executer() override;

private:
    int envoyer();

    const QString m_adresse;
    const TFiltreTitreCopie m_filtre;
    const int m_delaiLectureMs;
    const std::function<void(int)> m_terminer;
    QAtomicInt m_resultat{0};
    QAtomicInt m_nombre{0};
};

// The upload's schedule and its worker. Main thread only.
class TEnvoiBDD final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TEnvoiBDD)

public:
    TEnvoiBDD();
    ~TEnvoiBDD() override;

    // "Option envoi BDD" (Options_Option5).
    bool OptionEnvoiBDD = false;
    // Where the uploads go; empty: no server, nothing is ever sent.
    QString Adresse = AdresseBaseCommune(HoteServeurEditeur());
    int DelaiLectureMs = kDelaiLectureEnvoiBDDMs;
    // A copy of the title filters in force, taken for each upload; empty:
    // no filter.
    std::function<TFiltreTitreCopie()> CopierFiltresTitre;

    QTimer HorlogeEnvoiBDD;
    EmplacementThread<TThreadEnvoiBDD> ThreadEnvoiBDD;

    bool ServeurDefini() const { return !Adresse.isEmpty(); }

    // The option was changed, or loaded: releases a running upload, then
    // starts the timer at 5 minutes when the option is on and a server is
    // set.
    void Options_Option5Click();
    // The timer fell due: one upload. A worker that cannot be started tries
    // again in an hour.
    void HorlogeEnvoiBDDTimer();
    // An upload ended with this result (main thread).
    void Terminer(int resultat);

private:
    bool m_sansServeurSignale = false;
};

// "Option envoi BDD", on by default when a server is set; loading it applies
// it (Options_Option5Click).
TClesConfiguration ClesConfigurationEnvoiBDD(TEnvoiBDD &envoi);

} // namespace ondi
