/*
 * Replays polling records in date order to write a text report of server outages, and converts
 * such a text to bytes for saving. GenererJournal loads the servers to follow, then lets each
 * record update the state tracked for its server: a change closes the running outage, and those
 * still open at the end are closed on the last record read. The worker runs this in its thread,
 * then passes itself to the callback, which can read the finished text. Durations come from record
 * dates alone, so an outage lasts until the first record that shows another state.
 */
#include "audience/outage_journal.h"

#include "audience/live_statistics.h"
#include "audience/period_statistics.h"
#include "audience/polling_answers.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/encodings.h"
#include "foundation/texts.h"

#include <QLoggingCategory>
#include <QStringList>

#include <algorithm>
#include <exception>
#include <optional>
#include <vector>

Q_LOGGING_CATEGORY(lcJournalIncidents, "ondivelkaster.audience.journal", QtInfoMsg)

namespace ondi {
namespace {

constexpr int kTexteLogDu = 100;
constexpr int kTexteColonneEtat = 157;
constexpr int kTexteTotal = 158;
constexpr int kTexteDebut = 165;
constexpr int kTexteFin = 166;
constexpr int kTexteJournalServeur = 187;
constexpr int kTexteJournalServeurs = 188;
constexpr int kTexteAucunIncident = 189;
constexpr int kTextePremier = 190;
constexpr int kTexteDernier = 191;
constexpr int kTexteDuree = 192;
constexpr int kTexteServeur = 193;

const QString kFinLigne = QStringLiteral("\r\n");

QString dateHeure(qint64 t)
{
    return FormaterDate(QStringLiteral("- hh:mm:ss"), false, false, DateHeureDepuisUnixLocale(t));
}

// Collects the report in memory; every line goes through ligne, which keeps the CR LF endings
// uniform.
class Redaction
{
public:
    void ligne(const QString &texte = {}) { m_texte += texte + kFinLigne; }
    void souligne(const QString &texte)
    {
        ligne(texte);
        ligne(QString(texte.size(), u'-'));
    }
    QString texte() const { return m_texte; }

private:
    QString m_texte;
};

// The four labels of an incident, lined up on their colon.
QStringList etiquettesAlignees()
{
    QStringList etiquettes = {Texte(kTexteColonneEtat) + QStringLiteral(" :"), Texte(kTexteDebut), Texte(kTexteFin),
                              Texte(kTexteDuree)};
    qsizetype plusLongue = 0;
    for (QString &e : etiquettes) {
        e = e.trimmed();
        plusLongue = std::max(plusLongue, e.size());
    }
    // Each label's inner space is stretched until the colons meet. With a longest label of 7
    // characters the width is 8: a label of 5 has its space replaced by 3 and reaches 7 too. This
    // holds for labels with a single inner space, since every space is replaced.
    const qsizetype largeur = plusLongue + 1;
    for (QString &e : etiquettes)
        e.replace(u' ', QString(largeur - e.size(), u' '));
    return etiquettes;
}

QString texteEtatIncident(int etat)
{
    // Any state the grid has no word for reads as unreachable.
    return TexteEtatServeur(etat >= 0 && etat < 2 ? etat : 2);
}

} // namespace

QString GenererJournal(const TParametresJournal &p, const std::function<bool()> &arret)
{
    try {
        Redaction r;
        r.souligne(Texte(kTexteLogDu).replace(u'%', dateHeure(p.Maintenant)));
        r.ligne();

        std::vector<TEtatPrecedent> suivis;
        {
            // The enclosing braces end the server query before the records are read.
            const bool unSeul = p.Serveur >= 0;
            Requete serveurs(QStringLiteral("SELECT id, adresse, pseudo FROM serveurs ")
                             + (unSeul ? QStringLiteral("WHERE id=?") : QString())
                             + QStringLiteral(" ORDER BY id ASC"));
            if (unSeul)
                serveurs.lier(1, p.Serveur);
            while (serveurs.suivante()) {
                // A server starts in state 3 by default, so an outage already under way at the
                // start of the range counts from its first record there, not from the range's
                // start.
                TEtatPrecedent e;
                e.Id = serveurs.entier(0);
                e.Pseudo = serveurs.texte(2);
                if (unSeul)
                    r.souligne(Texte(kTexteJournalServeur) + u' ' + e.Pseudo + QStringLiteral(" (") + serveurs.texte(1)
                               + u')');
                suivis.push_back(e);
            }
            if (!unSeul)
                r.souligne(Texte(kTexteJournalServeurs));
            // A single server that was not found has printed no heading, so it needs no blank line
            // under one.
            if (!unSeul || !suivis.empty())
                r.ligne();
        }
        if (suivis.empty()) {
            r.ligne(Texte(kTexteAucunIncident));
            return r.texte();
        }

        const QStringList etiquettes = etiquettesAlignees();
        const bool tous = p.Serveur < 0;
        qint64 total = 0;
        bool incident = false;
        // Shared by outages closed during the reading and those closed after it. The total adds up
        // each server's time: two servers down for the same 10 minutes count as 20.
        auto bloc = [&](const TEtatPrecedent &e) {
            if (tous)
                r.ligne(Texte(kTexteServeur) + QStringLiteral(" : ") + e.Pseudo);
            r.ligne(etiquettes.at(0) + u' ' + texteEtatIncident(e.Etat));
            r.ligne(etiquettes.at(1) + u' ' + dateHeure(e.Debut));
            r.ligne(etiquettes.at(2) + u' ' + dateHeure(e.Fin));
            r.ligne(etiquettes.at(3) + u' ' + FormaterDuree(e.Fin - e.Debut, false, true));
            r.ligne();
            total += e.Fin - e.Debut;
            incident = true;
        };

        // The server's condition, and the bounds of the records to read.
        const QString conditionServeur = tous ? QString() : QStringLiteral(" AND serveur_id=?");
        // Must go with conditionServeur: the parameter is bound only when the condition put its
        // placeholder in the text, at position 1 for the bounds and 3 for the records.
        const auto lierServeur = [&](Requete &requete, int position) {
            if (!tous)
                requete.lier(position, p.Serveur);
        };
        qint64 debut = p.Debut, fin = p.Fin;
        if (p.HistoriqueComplet) {
            Requete bornes(QStringLiteral("SELECT MIN(date), MAX(date) FROM statistiques WHERE 1 ") + conditionServeur);
            lierServeur(bornes, 1);
            // MIN over no rows still returns one row, holding null, hence the second test. An end
            // before the start then keeps the loop below from reading anything.
            if (!bornes.suivante() || bornes.estNul(0))
                fin = debut - 1; // no record at all
            else
                debut = bornes.entier(0), fin = bornes.entier(1);
        }

        bool lignes = false;
        qint64 derniere = 0;
        bool arrete = false;
        // Read a day at a time in date order: between two days the
        // connection is free for the polls and the history.
        // An empty stretch is skipped to the next record, so that even
        // absurd dates cost one query each.
        std::optional<qint64> jour = debut;
        // A slice starting at 0 ends at 86399; if the next record is at 200000, the following
        // slice runs from there to 286399, with no query for the gap, as long as fin lies beyond.
        for (; !arrete && jour && *jour <= fin;
             jour = ProchaineDateStatistiques(finTranche(*jour, fin), fin, p.Serveur)) {
            Requete enregistrements(QStringLiteral("SELECT date, etat, serveur_id FROM statistiques WHERE 1 "
                                                   " AND date>=? AND date<=?")
                                    + conditionServeur + QStringLiteral(" ORDER BY date ASC"));
            enregistrements.lier(1, *jour);
            enregistrements.lier(2, finTranche(*jour, fin));
            lierServeur(enregistrements, 3);
            while (true) {
                if (arret && arret()) {
                    // The break leaves only the inner loop; this flag ends the outer one. The
                    // closing lines are still written from what was read.
                    arrete = true;
                    break;
                }
                if (!enregistrements.suivante())
                    break;
                const qint64 date = enregistrements.entier(0);
                const int etat = int(enregistrements.entier(1));
                const qint64 id = enregistrements.entier(2);
                if (!lignes) {
                    r.ligne(Texte(kTextePremier) + u' ' + dateHeure(date));
                    r.ligne();
                    lignes = true;
                }
                // Set before the server is looked up, so a record of a server that is not followed
                // also moves the last date.
                derniere = date;
                auto suivi = std::find_if(suivis.begin(), suivis.end(),
                                          [id](const TEtatPrecedent &e) { return e.Id == id; });
                // A repeated state changes nothing, so a run of equal records makes one outage.
                // States 3, 0, 0, 1, 3 at 100, 200, 300, 400, 500 give state 0 from 200 to 400 and
                // state 1 from 400 to 500, a total of 300 s.
                if (suivi == suivis.end() || suivi->Etat == etat)
                    continue;
                if (suivi->Etat != kEtatAudienceOK) {
                    suivi->Fin = date;
                    // Written before Etat and Debut are overwritten below, as the block needs the
                    // old values of both.
                    bloc(*suivi);
                }
                suivi->Etat = etat;
                suivi->Debut = date;
            }
        }
        if (lignes) {
            for (TEtatPrecedent &e : suivis) {
                if (e.Etat == kEtatAudienceOK)
                    continue;
                // Nothing is known past the last record, so an open outage ends there and not at
                // the end of the requested range.
                e.Fin = derniere;
                bloc(e);
            }
        }

        if (!incident) {
            r.ligne(Texte(kTexteAucunIncident));
            r.ligne();
        }
        // An outage seen only in the last record has a duration of 0: its block is written, but it
        // brings no total line by itself.
        if (total > 0)
            r.ligne(Texte(kTexteTotal) + QStringLiteral(" : ") + FormaterDuree(total, false, true));
        if (lignes)
            r.souligne(Texte(kTexteDernier) + u' ' + dateHeure(derniere));
        return r.texte();
    } catch (const std::exception &e) {
        qCWarning(lcJournalIncidents).noquote() << "outage journal:" << e.what();
        // Drops the part already written, so an empty text means failure; a report without
        // incidents still has its title.
        return {};
    }
}

QByteArray OctetsFichierJournal(const QString &texteMemo)
{
    QString texte = texteMemo;
    // Pairs go first: replacing the lone CR beforehand would turn each CR LF into two line ends.
    texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texte.replace(u'\r', u'\n');
    // Splitting an empty text yields one empty line, which would put a CR LF in the file.
    if (texte.isEmpty())
        return {};
    // The last line end closes a line rather than opening another: "a\n" must give one line, not a
    // second, empty one. Only one is removed, so blank lines at the end are kept.
    if (texte.endsWith(u'\n'))
        texte.chop(1);
    QByteArray octets;
    for (const QString &ligne : texte.split(u'\n'))
        octets += VersAnsi(ligne) + "\r\n";
    return octets;
}

TThreadGenerationLOG::TThreadGenerationLOG(TParametresJournal parametres, TRappel afficherJournal)
    : m_parametres(parametres)
    , m_afficherJournal(std::move(afficherJournal))
{
}

void TThreadGenerationLOG::Executer()
{
    // A journal over years of records must not slow the polling nor the
    // window: the worker yields to every other thread. Set here, by the
    // running thread: a worker may wait in its slot before it starts.
    setPriority(QThread::LowestPriority);
    // Stored before the callback runs, which reads it through Journal(). The callback is also
    // called after a stop, with a partial report, or after a failure, with an empty text.
    m_journal = GenererJournal(m_parametres, [this] { return Termine(); });
    if (m_afficherJournal)
        Synchroniser([this] { m_afficherJournal(*this); });
}

} // namespace ondi
