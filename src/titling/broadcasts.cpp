/*
 * Keeps two lists, the broadcasts and the events, in step with their database tables and derives a
 * week map from each. Loading fills a list and remembers the ids seen; saving compares list, table
 * and remembered ids in one transaction, then asks for ads to be replanned on the days that
 * changed. Both end by giving a copy of the list to a worker, whose result comes back through
 * AppliquerPlanning and a signal. Timers, id sets, texts and workers are arrays with one slot per
 * type. The questions at the end combine the lists or the week maps with the present moment.
 */
#include "titling/broadcasts.h"

#include "foundation/database.h"
#include "foundation/database_lock.h"
#include "foundation/texts.h"

#include <QHash>
#include <QMetaObject>

#include <algorithm>
#include <exception>

namespace ondi {

namespace {

// Counted from the last change, since each new request restarts the timer.
constexpr int kDelaiSauvegardeMs = 3000;
// Applied on loading; the save writes a name as it stands.
constexpr int kLongueurNom = 255;

bool typeValide(int type)
{
    return type == kTypeEmissions || type == kTypeEvenements;
}

// Slot 0 must belong to the broadcasts and slot 1 to the events, because the constructor and the
// loaders use those numbers directly. Check the type first: 0 would wrap round to a huge index.
std::size_t rang(int type)
{
    return std::size_t(type - 1);
}

} // namespace

// --- The worker ---------------------------------------------------------------

TThreadEvenement::TThreadEvenement(TEmissions *proprietaire, int type, QList<TEvenement> elements)
    : m_proprietaire(proprietaire)
    , m_type(type)
    , m_elements(std::move(elements))
{
}

// Works on the worker's own copy of the items, so the lists can be edited meanwhile. The callback
// lets RemplirPlanning see a stop request during a long computation.
void TThreadEvenement::Executer()
{
    RemplirPlanning(m_planning, m_elements, [this] { return Termine(); });
    if (Termine())
        return;
    // The names are taken in the order of the copied items, the same list the map was computed
    // from, so both stay matched even if the live list has changed since.
    QStringList noms;
    noms.reserve(m_elements.size());
    for (const TEvenement &e : m_elements)
        noms << e.Nom;
    Synchroniser([&] {
        // A worker told to stop has been replaced by a newer copy of the list.
        if (!Termine())
            m_proprietaire->AppliquerPlanning(m_type, m_planning, noms);
    });
}

// --- The lists ----------------------------------------------------------------

TEmissions::TEmissions(QObject *parent)
    : QObject(parent)
{
    // Single shot: one request leads to one save, and a further request before it fires just
    // postpones it.
    for (QTimer &horloge : m_horloges) {
        horloge.setSingleShot(true);
        horloge.setInterval(kDelaiSauvegardeMs);
    }
    connect(&m_horloges[0], &QTimer::timeout, this, &TEmissions::HorlogeSauvegardeEmissionsTimer);
    connect(&m_horloges[1], &QTimer::timeout, this, &TEmissions::HorlogeSauvegardeEvenementsTimer);
}

TEmissions::~TEmissions()
{
    // Stopping a timer does not run its save, so a change that must be kept has to be saved before
    // destruction.
    for (QTimer &horloge : m_horloges)
        horloge.stop();
    // Before any member goes: a worker's last synchronous call writes into them.
    for (auto &slot : ThreadsEvenement)
        ArreterThread(slot, true);
}

// Replaces the list in memory with the table's content, then takes the copy that later saves
// compare with and starts the week map.
void TEmissions::ChargerEmissions()
{
    Emissions.clear();
    m_idsConnus[0].clear();
    try {
        Requete r(QStringLiteral("SELECT id, message, parametres, enregistrement, source, repertoire, nom, "
                                 "podcast, podcast_repertoire, podcast_nom, podcast_delai, source_titrage, "
                                 "pub_desactivee FROM emissions ORDER BY id"));
        while (r.suivante()) {
            TEvenementPodcastable e;
            e.Id = r.entier(0);
            e.Nom = r.texte(1).left(kLongueurNom);
            e.Jours = DecoderPlanning(r.texte(2));
            e.Enregistrement = r.entier(3) != 0;
            e.Source = qint32(r.entier(4));
            e.Repertoire = r.texte(5);
            e.NomFichier = r.texte(6);
            e.Podcast = r.entier(7) != 0;
            e.RepertoireFTP = r.texte(8);
            e.NomFTP = r.texte(9);
            e.DelaiPodcast = qint32(r.entier(10));
            // A NULL column becomes -1, which keeps it apart from a stored 0.
            e.SourceTitrage = r.estNul(11) ? -1 : r.entier(11);
            e.PubDesactivee = r.entier(12) != 0;
            e.EchecEnregistrement = false;
            Emissions << e;
            // Recorded row by row: if reading fails halfway, the rows not reached stay unknown,
            // and the next save does not delete them.
            m_idsConnus[0].insert(e.Id);
        }
    } catch (const std::exception &) {
        // What was read stays.
    }
    // The reference for finding which broadcasts changed, and so which days need their ads
    // replanned.
    EmissionsEnregistrees = Emissions;
    LancerCalculPlanning(kTypeEmissions);
}

// Same course as for the broadcasts, but no reference copy is taken, since events play no part in
// the ad replanning.
void TEmissions::ChargerEvenements()
{
    Evenements.clear();
    m_idsConnus[1].clear();
    try {
        Requete r(QStringLiteral("SELECT id, message, parametres FROM evenements ORDER BY id"));
        while (r.suivante()) {
            TEvenement e;
            e.Id = r.entier(0);
            e.Nom = r.texte(1).left(kLongueurNom);
            e.Jours = DecoderPlanning(r.texte(2));
            Evenements << e;
            m_idsConnus[1].insert(e.Id);
        }
    } catch (const std::exception &) {
    }
    LancerCalculPlanning(kTypeEvenements);
}

// Goes through the table's rows first, updating or deleting them, then inserts the items that have
// no row. With rows 1, 2, 3 and 9, known ids 1, 2 and 3, and a list of 1, 3 and a new item: 1 and
// 3 are updated, 2 is deleted, 9 is left alone and the new item is inserted.
void TEmissions::SauvegarderEvenements(int type)
{
    if (!typeValide(type))
        return;
    const std::size_t k = rang(type);
    // This save covers what the delayed one would have written.
    m_horloges[k].stop();
    const bool emissions = type == kTypeEmissions;
    const QString table = emissions ? QStringLiteral("emissions") : QStringLiteral("evenements");
    const qsizetype nombre = emissions ? Emissions.size() : Evenements.size();
    // Gives both lists one face through the common base type. The references hold as long as the
    // lists are not resized, and nothing below resizes them.
    auto element = [&](qsizetype i) -> TEvenement & {
        return emissions ? static_cast<TEvenement &>(Emissions[i]) : Evenements[i];
    };
    // A reference to the live set: the deletions and insertions below change it at once, which is
    // why remettre keeps a copy.
    QSet<qint64> &connus = m_idsConnus[k];
    // What the save changes in memory, put back when the transaction is not
    // stored, be it this save's or a caller's: the rows it deleted are still
    // there to delete next time, the items it inserted go in again, and the
    // broadcasts are compared again with what is really stored.
    QList<qint64> idsAvant;
    for (qsizetype i = 0; i < nombre; ++i)
        idsAvant << element(i).Id;
    // The captures are copied here, before any statement runs. Taken later, they would already
    // hold part of the changes they are meant to undo.
    auto remettre = [this, k, emissions, connusAvant = connus, idsAvant, enregistrees = EmissionsEnregistrees] {
        m_idsConnus[k] = connusAvant;
        // When a caller's transaction fails later, the list may have another length by then; the
        // smaller size keeps the loop inside both lists.
        const qsizetype n = std::min(idsAvant.size(), emissions ? Emissions.size() : Evenements.size());
        for (qsizetype i = 0; i < n; ++i)
            (emissions ? static_cast<TEvenement &>(Emissions[i]) : Evenements[i]).Id = idsAvant.at(i);
        if (emissions)
            EmissionsEnregistrees = enregistrees;
    };

    try {
        Transaction transaction;
        // Registered before the first statement, so no change can precede it.
        transaction.siNonStockee(std::move(remettre));
        try {
            QList<qint64> idsLus;
            {
                // The inner block ends the reading query before the first write to the same table.
                Requete r(QStringLiteral("SELECT id FROM ") + table + QStringLiteral(" ORDER BY id"));
                while (r.suivante())
                    idsLus << r.entier(0);
            }
            QHash<qint64, qsizetype> parId;
            for (qsizetype i = 0; i < nombre; ++i) {
                // Ids of 0 or less mark items not stored yet. When two items share an id the first
                // one stands for the row, and the second is neither updated nor inserted.
                if (element(i).Id > 0 && !parId.contains(element(i).Id))
                    parId.insert(element(i).Id, i);
            }

            for (const qint64 id : std::as_const(idsLus)) {
                const auto trouve = parId.constFind(id);
                if (trouve == parId.cend()) {
                    // A row that was never loaded or inserted here did not come from this list, so
                    // its absence from the list is no reason to delete it.
                    if (connus.contains(id)) {
                        Executer(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE id = ?"), {id});
                        connus.remove(id);
                    }
                } else if (emissions) {
                    const TEvenementPodcastable &e = Emissions[*trouve];
                    // Just these four columns are written; the recording and podcast settings of
                    // an existing row keep their stored values. Any non-zero pub_desactivee is
                    // read back as true.
                    Executer(QStringLiteral("UPDATE emissions SET message = ?, parametres = ?, pub_desactivee = ?, "
                                            "source_titrage = ? WHERE id = ?"),
                             {e.Nom, EncoderPlanning(e.Jours), e.PubDesactivee ? -1 : 0, e.SourceTitrage, id});
                } else {
                    const TEvenement &e = Evenements[*trouve];
                    Executer(QStringLiteral("UPDATE evenements SET message = ?, parametres = ? WHERE id = ?"),
                             {e.Nom, EncoderPlanning(e.Jours), id});
                }
            }

            const QSet<qint64> lus(idsLus.cbegin(), idsLus.cend());
            for (qsizetype i = 0; i < nombre; ++i) {
                TEvenement &e = element(i);
                // Tests against the ids read before the insertions. An item whose row has vanished
                // from the table is therefore inserted again, under a new id.
                if (lus.contains(e.Id))
                    continue;
                // A new broadcast's recording settings start blank whatever
                // the item holds: the recording page owns those columns.
                if (emissions) {
                    Executer(QStringLiteral("INSERT INTO emissions (message, parametres, enregistrement, source, "
                                            "repertoire, nom, podcast, podcast_repertoire, podcast_nom, "
                                            "podcast_delai, source_titrage, pub_desactivee) "
                                            "VALUES (?, ?, 0, 0, '', '', 0, '', '', 5, -1, 0)"),
                             {e.Nom, EncoderPlanning(e.Jours)});
                } else {
                    Executer(QStringLiteral("INSERT INTO evenements (message, parametres) VALUES (?, ?)"),
                             {e.Nom, EncoderPlanning(e.Jours)});
                }
                // Must follow its own insertion directly, before the next one changes the last id.
                // With it the next save updates this row instead of adding a second one.
                e.Id = DernierIdInsere();
                connus.insert(e.Id);
            }

            if (emissions) {
                // Matched by id, not by position: a deletion shifts every
                // later broadcast, and a deleted ad-free broadcast frees its days.
                QHash<qint64, const TEvenementPodcastable *> anciens;
                // The hash keeps addresses of items inside EmissionsEnregistrees, so that list
                // must stay untouched until the comparison is over. Going through as_const avoids
                // a detach that would move them.
                for (const TEvenementPodcastable &a : std::as_const(EmissionsEnregistrees)) {
                    if (a.Id > 0 && !anciens.contains(a.Id))
                        anciens.insert(a.Id, &a);
                }
                QSet<qint64> presents;
                for (const TEvenementPodcastable &n : std::as_const(Emissions)) {
                    presents.insert(n.Id);
                    // New broadcasts already have their ids here. They find no old item and are
                    // compared with a null pointer.
                    const int masque = MasqueRecalculPublicites(anciens.value(n.Id, nullptr), &n);
                    if (masque > 0)
                        demanderRecalcul(masque);
                }
                // The other direction: broadcasts that were stored and are gone from the list,
                // which the loop above cannot see.
                for (const TEvenementPodcastable &a : std::as_const(EmissionsEnregistrees)) {
                    if (a.Id > 0 && !presents.contains(a.Id)) {
                        const int masque = MasqueRecalculPublicites(&a, nullptr);
                        if (masque > 0)
                            demanderRecalcul(masque);
                    }
                }
                // Comes last, since the comparisons above need the old copy and hold pointers into
                // it.
                EmissionsEnregistrees = Emissions;
            }
        } catch (const std::exception &) {
            // The rest of the save is abandoned; what ran is still committed.
        }
        // A failed commit runs remettre. A replanning asked above stays
        // pending in memory: at worst one run too many.
        static_cast<void>(transaction.valider());
    } catch (const std::exception &) {
    }
    // Runs whether or not the save succeeded, because the week map follows the list in memory, not
    // the table.
    LancerCalculPlanning(type);
}

// Called once for each broadcast whose comparison gives a positive mask, so one save can ask
// several times. Without a callback nothing is asked.
void TEmissions::demanderRecalcul(int jours)
{
    if (DemanderRecalculPublicites)
        DemanderRecalculPublicites(-1, -1, jours, 2);
}

// Changes at 0, 2 and 4 seconds lead to a single save at 7 seconds. An unknown type is ignored.
void TEmissions::ProgrammerSauvegardeDifferee(int type)
{
    if (typeValide(type))
        m_horloges[rang(type)].start();
}

void TEmissions::HorlogeSauvegardeEmissionsTimer()
{
    SauvegarderEvenements(kTypeEmissions);
}

void TEmissions::HorlogeSauvegardeEvenementsTimer()
{
    SauvegarderEvenements(kTypeEvenements);
}

// --- Week maps ----------------------------------------------------------------

void TEmissions::LancerCalculPlanning(int type)
{
    if (!typeValide(type))
        return;
    // Stopping the previous worker waits for it, which must never happen
    // under the database lock: a save nested in a caller's transaction gets
    // its rebuild once that transaction is over.
    if (BaseVerrouilleeParCeThread()) {
        // Posted to the event loop, where the lock is tested again and the call posted again if
        // need be. The list is copied at that later moment, and Qt drops the call if this object
        // is destroyed first.
        QMetaObject::invokeMethod(
            this, [this, type] { LancerCalculPlanning(type); }, Qt::QueuedConnection);
        return;
    }
    QList<TEvenement> copie;
    if (type == kTypeEmissions) {
        copie.reserve(Emissions.size());
        // Keeps the three fields the week map needs, so both types can share one worker class.
        for (const TEvenementPodcastable &e : std::as_const(Emissions))
            copie << TEvenement{e.Id, e.Nom, e.Jours};
    } else {
        copie = Evenements;
    }
    // Each type has its own slot: a new broadcast map replaces a running one without touching the
    // events' worker.
    DemarrerThread(ThreadsEvenement[rang(type)], this, type, std::move(copie));
}

// Reached through the worker's synchronous call. The map and its text are both in place before the
// signal, so a slot never sees a new map with an old text.
void TEmissions::AppliquerPlanning(int type, const TPlanningSemaine &planning, const QStringList &noms)
{
    const std::size_t k = rang(type);
    if (type == kTypeEmissions) {
        PlanningEmissions = planning;
        m_textes[k] = TextePlanning(planning, noms, Texte(44), NomsJours());
    } else {
        PlanningEvenements = planning;
        m_textes[k] = TextePlanning(planning, noms, u'(' + Texte(94) + u')', NomsJours());
    }
    emit PlanningRecalcule(type);
}

// --- Questions ----------------------------------------------------------------

int TEmissions::IndexEmissionEnCours() const
{
    // The qualifier is needed here and below: inside the class the member's name hides the free
    // function of the same name.
    return ondi::IndexEmissionEnCours(Emissions, Maintenant());
}

qint64 TEmissions::DebutEmissionEnCours(int index) const
{
    return ondi::DebutEmissionEnCours(Emissions, index, Maintenant());
}

qint64 TEmissions::FinEmissionEnCours(int index) const
{
    return ondi::FinEmissionEnCours(Emissions, index, Maintenant());
}

// Not a plain getter: during the first minute of the broadcast each call also emits a signal. An
// index outside the list gives an empty name and no signal.
QString TEmissions::NomEmission(int index)
{
    if (index < 0 || index >= Emissions.size())
        return {};
    const qint64 maintenant = Maintenant();
    // The first minute of the occurrence, not today's 00:00 of one that
    // began the evening before.
    if (DebutOccurrence(Emissions[index].Jours, maintenant) == maintenant - maintenant % 60)
        emit MettreAJourHistorique(QString(QChar(u'\0')));
    return Emissions[index].Nom;
}

TProchainEvenement TEmissions::ProchaineEmission() const
{
    // Uses the week map as well as the list. After a change the map lags behind the list until the
    // worker has delivered the new one.
    return ondi::ProchaineEmission(PlanningEmissions, Emissions, Maintenant());
}

TProchainEvenementEntier TEmissions::ProchaineEmissionEntier() const
{
    return ondi::ProchaineEmissionEntier(PlanningEmissions, Emissions, Maintenant());
}

QString TEmissions::ChevauchementEmission(int jour, int debut, int fin) const
{
    return ondi::ChevauchementEmission(Emissions, EmissionAffichee, jour, debut, fin);
}

int TEmissions::IndexEvenementEnCours() const
{
    return ondi::IndexEvenementEnCours(Evenements, Maintenant());
}

QString TEmissions::TexteEvenementEnCours() const
{
    const int index = IndexEvenementEnCours();
    // A negative index means that no event is running and must not reach the list.
    return index < 0 ? QString() : Evenements[index].Nom;
}

TProchainEvenement TEmissions::ProchainMessage() const
{
    // Like the next broadcast, this depends on the last week map delivered, here the events' one.
    return ondi::ProchainMessage(PlanningEvenements, Evenements, Maintenant());
}

QString TEmissions::ChevauchementEvenement(int jour, int debut, int fin) const
{
    return ondi::ChevauchementEvenement(Evenements, EvenementAffiche, jour, debut, fin);
}

} // namespace ondi
