// The outage journal: a text report of every stretch during which a server
// was not in state 3 (reachable and read), for one server or all of them,
// over a date range or the whole history, built from the polling records by
// a low-priority worker. Its lines end with CR LF; the saved file is the
// same text in Windows-1252.
#pragma once

#include "foundation/workers.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace ondi {

// One server followed through the records: the state in force since Debut.
struct TEtatPrecedent
{
    qint64 Id = -1;
    int Etat = 3;
    qint64 Debut = 0;
    qint64 Fin = 0;
    QString Pseudo;
};

struct TParametresJournal
{
    qint64 Serveur = -1; // a server's id, -1 for every server
    qint64 Debut = 0;    // local Unix seconds, both included
    qint64 Fin = 0;
    bool HistoriqueComplet = true; // the dates do not apply
    qint64 Maintenant = 0;         // the moment in the title line
};

// The journal's text, read from the database; arret is asked between two
// records (a stopped journal reports what it read). Empty when reading
// failed.
QString GenererJournal(const TParametresJournal &parametres, const std::function<bool()> &arret = {});

// The bytes of the saved journal for the text of the memo: each of its lines
// followed by CR LF, in Windows-1252.
QByteArray OctetsFichierJournal(const QString &texteMemo);

class TThreadGenerationLOG final : public TThreadTravail
{
public:
    // Runs on the main thread through the worker's synchronous call with
    // the finished text.
    using TRappel = std::function<void(TThreadGenerationLOG &)>;

    TThreadGenerationLOG(TParametresJournal parametres, TRappel afficherJournal);

    const TParametresJournal &Parametres() const { return m_parametres; }
    const QString &Journal() const { return m_journal; }

protected:
    void Executer() override;

private:
    TParametresJournal m_parametres;
    TRappel m_afficherJournal;
    QString m_journal;
};

} // namespace ondi
