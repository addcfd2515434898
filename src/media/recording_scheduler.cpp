/*
 * Runs the scheduled recordings of broadcasts: each planning call gets a broadcast's index, stops
 * a recording that no longer matches it and starts the one it asks for. Settings from the
 * configuration and the broadcast list become a request, which a factory turns into a recorder
 * held in a slot. When it stops, the finished file is tagged and, if wanted, queued as a podcast
 * upload. The sound-card test has a slot of its own and is ended by a countdown instead of the
 * planning call.
 */
#include "media/recording_scheduler.h"

#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/datetime_format.h"
#include "foundation/files.h"
#include "foundation/text_routines.h"
#include "foundation/texts.h"
#include "foundation/workers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <algorithm>

namespace ondi {

Q_LOGGING_CATEGORY(lcEnregistrement, "ondi.media.recording")

const QString kLegendeMono = QStringLiteral("Mono");
const QString kLegendeStereo = QStringLiteral("Stéréo");
const QString kLegendeFrequence = QStringLiteral("Fréquence :");
const QString kLegendeBitrate = QStringLiteral("Bitrate :");

namespace {

constexpr int kDureeTestSecondes = 10;
constexpr qint64 kSecondesJour = 86400;

// Stored settings are found by these texts: changing one would leave the values already saved
// under the old key unread.
const QString kCleP = QStringLiteral("Périphérique");
const QString kCleE = QStringLiteral("Entrée");
const QString kCleC = QStringLiteral("Canaux");
const QString kCleS = QStringLiteral("Echantillonnage");
const QString kCleB = QStringLiteral("Bitrate");

// Texts with one "%" (and "$" for the test's report) filled in.
QString Remplir(int numero, const QString &valeur)
{
    QString t = Texte(numero);
    // The "%" signs are looked for in the numbered text alone, so one inside valeur stays as it
    // is.
    return t.replace(u'%', valeur);
}

// The value when it is one of those offered, else the last (the highest), as
// the page shows an unknown stored value.
template<std::size_t N> int ValeurOfferte(const std::array<int, N> &offertes, const QString &texte)
{
    bool ok = false;
    const int v = texte.trimmed().toInt(&ok);
    // Text such as "abc" leaves ok false, so the 0 that toInt() returns is never looked up. The
    // list needs at least one entry for back().
    return ok && std::find(offertes.begin(), offertes.end(), v) != offertes.end() ? v : offertes.back();
}

} // namespace

// --- Sources ------------------------------------------------------------------

QString CleSourceEnregistrement(int source, const QString &champ)
{
    // Source 1 with the field "Bitrate" gives the key "Enregistrement 1 Bitrate", so each source
    // has its own set of values.
    return QStringLiteral("Enregistrement %1 %2").arg(source).arg(champ);
}

// Each field is read with its own default, so a source stored only in part is completed field by
// field. The values are not checked here; DemarrerEnregistrement brings them into the range the
// engine takes.
TSourceEnregistrement LireSourceEnregistrement(int source, const TSourceEnregistrement &defauts)
{
    TSourceEnregistrement s;
    s.Peripherique = LireConfiguration(CleSourceEnregistrement(source, kCleP), defauts.Peripherique);
    s.Entree = LireConfiguration(CleSourceEnregistrement(source, kCleE), defauts.Entree);
    s.Canaux = LireConfigurationEntier(CleSourceEnregistrement(source, kCleC), defauts.Canaux);
    s.Echantillonnage = LireConfiguration(CleSourceEnregistrement(source, kCleS), defauts.Echantillonnage);
    s.Bitrate = LireConfiguration(CleSourceEnregistrement(source, kCleB), defauts.Bitrate);
    return s;
}

void EcrireSourceEnregistrement(int source, const TSourceEnregistrement &v)
{
    // One transaction holds the five writes, so the fields of a source are committed together. A
    // write that throws leaves before valider() is reached.
    Transaction transaction;
    EcrireConfiguration(CleSourceEnregistrement(source, kCleP), v.Peripherique);
    EcrireConfiguration(CleSourceEnregistrement(source, kCleE), v.Entree);
    // Any count other than 1 is stored as 2, the same rule DemarrerEnregistrement applies when
    // reading.
    EcrireConfigurationEntier(CleSourceEnregistrement(source, kCleC), v.Canaux == 1 ? 1 : 2);
    EcrireConfiguration(CleSourceEnregistrement(source, kCleS), v.Echantillonnage);
    EcrireConfiguration(CleSourceEnregistrement(source, kCleB), v.Bitrate);
    // A refused commit becomes an exception, so the caller cannot take it for a saved source.
    if (!transaction.valider())
        throw ErreurBase(QStringLiteral("the recording source could not be committed"));
}

// An exact name wins; otherwise the first device stands in, so a device that has gone does not
// prevent a recording. Null comes back only for an empty list. The pointer leads into the list
// passed in, which must stay alive and unchanged while it is used.
const TRecordPeripherique *ChercherPeripherique(const QList<TRecordPeripherique> &peripheriques, const QString &nom)
{
    for (const TRecordPeripherique &p : peripheriques) {
        if (p.Nom == nom)
            return &p;
    }
    return peripheriques.isEmpty() ? nullptr : &peripheriques.first();
}

QString ChercherEntree(const TRecordPeripherique &peripherique, const QString &nom)
{
    if (peripherique.Entrees.contains(nom))
        return nom;
    // A device without ports gives an empty text here, which the engine takes as "leave the port
    // alone".
    return peripherique.Entrees.value(0);
}

// Sets the two rates only; the device and port are filled in by DemarrerEnregistrement from the
// device list.
TSourceEnregistrement SourceParDefaut()
{
    TSourceEnregistrement s;
    s.Echantillonnage = QString::number(kEchantillonnagesEnregistrement.back());
    s.Bitrate = QString::number(kBitratesEnregistrement.back());
    return s;
}

// --- Names --------------------------------------------------------------------

QString ModeleProposeEmission(const QString &nomEmission)
{
    // With a date format of "dd/MM/yyyy", the name "News" gives "News \dd-MM-yyyy\". The slashes
    // go because "/" separates folders in a path.
    return nomEmission + QStringLiteral(" \\") + FormatDateCourt().replace(u'/', u'-') + u'\\';
}

QString NomFichierLibre(const QString &chemin, const std::function<bool(const QString &)> &existe)
{
    const auto present = [&existe](const QString &c) { return existe ? existe(c) : QFileInfo::exists(c); };
    if (!present(chemin))
        return chemin;
    const QFileInfo info(chemin);
    // Only the text after the last dot is the suffix: "x.12.mp3" is followed by "x.12 (2).mp3".
    const QString suffixe = info.suffix();
    const QString base = suffixe.isEmpty() ? chemin : chemin.left(chemin.size() - suffixe.size() - 1);
    // The search has no upper limit, so existe must answer false for some number or the loop never
    // ends.
    for (int n = 2;; ++n) {
        QString candidat = base + QStringLiteral(" (%1)").arg(n);
        if (!suffixe.isEmpty())
            candidat += u'.' + suffixe;
        if (!present(candidat))
            return candidat;
    }
}

qint64 DatePodcast(qint64 arret, int delaiHeures, int heureFixeMinutes)
{
    const qint64 e = arret + qint64(delaiHeures) * 3600;
    if (heureFixeMinutes < 0)
        return e;
    // The day is that of the delayed moment, not of the stop: a stop at 23:00 with 5 hours of
    // delay gives 04:00 the next day, and a fixed time of 06:00 then falls on that next day.
    const qint64 jour = DebutJour(e);
    const qint64 minuteJour = (e - jour) / 60;
    const qint64 fixe = jour + qint64(heureFixeMinutes) * 60;
    return minuteJour < heureFixeMinutes ? fixe : fixe + kSecondesJour;
}

// --- Per-broadcast settings -----------------------------------------------------

bool LireReglagesEmission(qint64 id, TReglagesEnregistrementEmission &r)
{
    // Errors are logged and turned into false. The fields of r are assigned one by one, so its
    // content counts only when the result is true.
    try {
        Requete q(QStringLiteral("SELECT enregistrement, source, repertoire, nom, podcast, podcast_repertoire, "
                                 "podcast_nom, podcast_delai FROM emissions WHERE id = ?"));
        q.lier(1, id);
        if (!q.suivante())
            return false;
        r.Enregistrement = q.entier(0) != 0;
        r.Source = int(q.entier(1));
        r.Repertoire = q.texte(2);
        r.NomFichier = q.texte(3);
        r.Podcast = q.entier(4) != 0;
        r.RepertoireFTP = q.texte(5);
        r.NomFTP = q.texte(6);
        // A NULL delay means 5 hours, while a stored 0 stays 0.
        r.DelaiPodcast = q.estNul(7) ? 5 : int(q.entier(7));
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcEnregistrement).noquote() << "recording settings unreadable:" << e.what();
        return false;
    }
}

void EcrireReglagesEmission(qint64 id, const TReglagesEnregistrementEmission &r)
{
    // The values follow the order of the question marks, where podcast comes after the two FTP
    // texts and the id is last. Unlike LireReglagesEmission, this lets a database exception
    // through to the caller.
    Executer(QStringLiteral("UPDATE emissions SET enregistrement = ?, source = ?, repertoire = ?, nom = ?, "
                            "podcast_repertoire = ?, podcast_nom = ?, podcast = ?, podcast_delai = ? WHERE id = ?"),
             {r.Enregistrement ? 1 : 0, r.Source == 1 ? 1 : 0, r.Repertoire, r.NomFichier.trimmed(),
              r.RepertoireFTP.trimmed(), r.NomFTP.trimmed(), r.Podcast ? 1 : 0, r.DelaiPodcast, id});
}

void InsererPodcast(TPodcast &p)
{
    Executer(QStringLiteral("INSERT INTO podcasting (etat, date, nom, repertoire_ftp, nom_ftp) VALUES (?, ?, ?, ?, ?)"),
             {p.Etat, p.Date, p.Nom, p.RepertoireFTP, p.NomFTP});
    // Read straight after the insert, before another one can change the last id; the caller's p
    // then carries its row's id.
    p.Id = DernierIdInsere();
}

// --- The engine -------------------------------------------------------------------

namespace {

// Fits the recording thread to the interface the slots hold. It owns the thread and hands it the
// whole request before the start; destroying it ends the recording and blocks until the thread has
// finished.
class TEnregistreurMoteur final : public TEnregistreur
{
public:
    explicit TEnregistreurMoteur(const TDemandeEnregistrement &d)
        : m_thread(std::make_unique<TThreadEnregistrement>(d.Parametres))
    {
        m_thread->NomEmission = d.NomEmission;
        m_thread->Podcast = d.Podcast;
        m_thread->RepertoireFTP = d.RepertoireFTP;
        m_thread->NomFTP = d.NomFTP;
        m_thread->DelaiPodcast = d.DelaiPodcast;
        m_thread->Debut = d.Debut;
        m_thread->DebuterTestCarteSon = d.DebuterTestCarteSon;
    }

    ~TEnregistreurMoteur() override
    {
        // A worker may be waiting in its synchronous first step: serve it while
        // waiting, or neither side would move.
        m_thread->ArreterCapture();
        m_thread->Terminer();
        // wait(50) gives up after 50 ms, so the loop alternates between waiting and serving the
        // worker's calls. The total time has no limit.
        while (!m_thread->wait(50))
            DrainerAppelsSynchrones();
        m_thread->ArreterCapture(); // a capture set up while we waited
    }

    bool Demarrer() override
    {
        // QThread::start() returns no result, so the answer is true in any case. A capture that
        // fails later shows up as a missing file in ArreterEnregistrement or terminerTest.
        m_thread->start();
        return true;
    }

    void ArreterCapture() override { m_thread->ArreterCapture(); }

private:
    std::unique_ptr<TThreadEnregistrement> m_thread;
};

} // namespace

std::unique_ptr<TEnregistreur> CreerEnregistreurMoteur(const TDemandeEnregistrement &demande)
{
    return std::make_unique<TEnregistreurMoteur>(demande);
}

// --- The scheduler -----------------------------------------------------------------

TEnregistrementsEmissions::TEnregistrementsEmissions(TEmissions &emissions, QObject *parent)
    : QObject(parent)
    , m_emissions(emissions)
{
    // These defaults can be replaced. Maintenant, DossierExiste, FichierExiste and TailleFichier
    // are called without a test for emptiness, so they must stay set; Fabrique, EcrireTag,
    // InfosFichier, DossierBureau and AjouterPodcast are tested before use.
    Maintenant = [] { return MaintenantUnixLocale(); };
    Fabrique = CreerEnregistreurMoteur;
    // An empty path means the current folder to QDir, and that exists, so a blank one is ruled out
    // first.
    DossierExiste = [](const QString &d) { return !d.trimmed().isEmpty() && QDir(d).exists(); };
    FichierExiste = [](const QString &f) { return QFileInfo(f).isFile(); };
    TailleFichier = [](const QString &f) { return quint64(QFileInfo(f).size()); };
    EcrireTag = EcrireTagID3v1;
    InfosFichier = InfosFichierAudio;
    DossierBureau = [] {
        // A headless account may have no desktop folder: make it, else use home.
        const QString bureau = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        if (!bureau.isEmpty() && QDir().mkpath(bureau))
            return bureau;
        return QDir::homePath();
    };
    // The row is inserted first because that sets p.Id, which the copy in the list and idsConnus
    // both need. If the insert throws, the list stays as it was.
    AjouterPodcast = [this](TPodcast &p) {
        InsererPodcast(p);
        if (ListePodcasts) {
            // The upload scheduler takes the first due transfer in list
            // order: the list stays in time order, equal times as queued.
            QList<TPodcast> &liste = ListePodcasts->elements;
            liste.append(p);
            std::stable_sort(liste.begin(), liste.end(),
                             [](const TPodcast &a, const TPodcast &b) { return a.Date < b.Date; });
            ListePodcasts->idsConnus.insert(p.Id);
        }
    };
    // applicationFilePath() needs an application object; without one NomExecutable keeps its
    // declared value.
    if (QCoreApplication::instance())
        NomExecutable = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    m_horlogeTest.setInterval(1000);
    connect(&m_horlogeTest, &QTimer::timeout, this, &TEnregistrementsEmissions::HorlogeTestCarteSonTimer);
}

TEnregistrementsEmissions::~TEnregistrementsEmissions()
{
    // With the timer stopped first, releasing the test finds no countdown and sends no signal
    // during destruction. The workers end here, while the members their synchronous calls may use
    // still exist.
    m_horlogeTest.stop();
    LibererThreadTestEnregistrement();
    LibererThreadEnregistrement();
}

void TEnregistrementsEmissions::journal(const QString &texte)
{
    if (Journal)
        Journal(texte);
}

// Called after EmissionEnregistree has changed, at the start and at the end of a recording alike:
// the same hook both locks and unlocks the times.
void TEnregistrementsEmissions::verrouiller()
{
    if (VerrouillerHorairesEnregistrement)
        VerrouillerHorairesEnregistrement();
}

void TEnregistrementsEmissions::liberer(TEmplacementEnregistrement &emplacement)
{
    // Moved out first: a synchronous call served while the worker ends must
    // find the slot already empty.
    std::unique_ptr<TEnregistreur> travail = std::move(emplacement.Travail);
    // The request goes together with the recorder, so whoever needs the file or broadcast name
    // afterwards copies it beforehand, as ArreterEnregistrement and terminerTest do.
    emplacement.Demande = {};
    try {
        travail.reset();
    } catch (const std::exception &e) {
        qCWarning(lcEnregistrement).noquote() << "a recording could not be released cleanly:" << e.what();
    }
}

void TEnregistrementsEmissions::LibererThreadEnregistrement()
{
    liberer(ThreadEnregistrement);
}

void TEnregistrementsEmissions::LibererThreadTestEnregistrement()
{
    // A countdown left running would end on an empty slot and report a
    // failed recording for a test that was only cut short.
    const bool decompte = m_horlogeTest.isActive();
    m_horlogeTest.stop();
    liberer(ThreadTestEnregistrement);
    // Sent only when a countdown was running, and after the slot is empty, so a listener can start
    // another test at once.
    if (decompte)
        emit TestCarteSonTermine();
}

// The list may be reordered during a recording, so the index is found again through the id. With
// an id of 0 or less there is nothing to match, and the index is taken as it is.
int TEnregistrementsEmissions::SuivreEmissionEnregistree()
{
    const QList<TEvenementPodcastable> &liste = m_emissions.Emissions;
    if (EmissionEnregistree == -1 || m_idEmissionEnregistree <= 0)
        return EmissionEnregistree;
    if (EmissionEnregistree < liste.size() && liste.at(EmissionEnregistree).Id == m_idEmissionEnregistree)
        return EmissionEnregistree;
    for (int i = 0; i < liste.size(); ++i) {
        if (liste.at(i).Id == m_idEmissionEnregistree) {
            // If the broadcast moved from index 2 to 4, the index becomes 4, and a planning call
            // with 4 leaves the recording running.
            EmissionEnregistree = i;
            break;
        }
    }
    // Gone from the list: the index stays until the next cycle stops the
    // recording (PlanifierEnregistrement checks the id, as another broadcast
    // may now sit at that index).
    return EmissionEnregistree;
}

bool TEnregistrementsEmissions::emissionEnregistreePresente() const
{
    const QList<TEvenementPodcastable> &liste = m_emissions.Emissions;
    // Unlike SuivreEmissionEnregistree this changes nothing: it only tells whether the index is in
    // range and, when the id is known, still leads to the same broadcast.
    return EmissionEnregistree >= 0 && EmissionEnregistree < liste.size()
        && (m_idEmissionEnregistree <= 0 || liste.at(EmissionEnregistree).Id == m_idEmissionEnregistree);
}

void TEnregistrementsEmissions::PlanifierEnregistrement(int a, qint64 maintenant)
{
    // Comes first so that a is compared with an up-to-date index; otherwise a shifted list would
    // cut a recording in two.
    SuivreEmissionEnregistree();
    const QList<TEvenementPodcastable> &emissions = m_emissions.Emissions;
    // An index outside the list, such as -1, means nothing is to be recorded and ends a running
    // recording.
    const bool r = a >= 0 && a < emissions.size() && emissions.at(a).Enregistrement;
    if (EmissionEnregistree != -1 && (!r || a != EmissionEnregistree || !emissionEnregistreePresente()))
        ArreterEnregistrement(maintenant);
    // A stop just above has set the index to -1, so two broadcasts in a row change over in one
    // call: with 3 being recorded and a at 4, 3 is stopped and 4 is started.
    if (r && a != EmissionEnregistree && !emissions.at(a).EchecEnregistrement)
        DemarrerEnregistrement(a, maintenant);
}

void TEnregistrementsEmissions::DemarrerEnregistrement(int i, qint64 maintenant)
{
    if (i < 0 || i >= m_emissions.Emissions.size())
        return;
    TEvenementPodcastable &e = m_emissions.Emissions[i];
    if (e.EchecEnregistrement)
        return;
    const QString nom = e.Nom;
    // Checked before the slot is touched; the flag then keeps the planning call from coming back
    // here for this broadcast.
    if (!DossierExiste(e.Repertoire)) {
        journal(Remplir(361, nom));
        e.EchecEnregistrement = true;
        return;
    }
    try {
        liberer(ThreadEnregistrement);
        journal(QString());
        journal(Remplir(359, nom));

        TSourceEnregistrement defauts = SourceAffichee ? SourceAffichee() : SourceParDefaut();
        const TRecordPeripherique *premier = ChercherPeripherique(PeripheriquesEnregistrement, QString());
        // SourceAffichee supplies only the channel count and the rates: the default device and
        // port are replaced by the first device and its first port, or by empty texts when there
        // is no device.
        defauts.Peripherique = premier ? premier->Nom : QString();
        defauts.Entree = premier ? premier->Entrees.value(0) : QString();
        const TSourceEnregistrement source = LireSourceEnregistrement(e.Source, defauts);

        TDemandeEnregistrement d;
        TParametresEnregistrement &p = d.Parametres;
        // Without any device both texts stay empty, and the engine then records the default source
        // and leaves its port alone.
        if (const TRecordPeripherique *peripherique = ChercherPeripherique(PeripheriquesEnregistrement,
                                                                           source.Peripherique)) {
            p.Source = peripherique->NomSysteme;
            p.Entree = ChercherEntree(*peripherique, source.Entree);
        }
        p.Canaux = source.Canaux == 1 ? 1 : 2;
        // A stored rate that is unreadable or not offered does not prevent the recording; the last
        // one offered is used.
        p.Echantillonnage = ValeurOfferte(kEchantillonnagesEnregistrement, source.Echantillonnage);
        p.Bitrate = ValeurOfferte(kBitratesEnregistrement, source.Bitrate);
        // One moment serves both the local and the FTP name, so a date in the two patterns cannot
        // differ around midnight.
        const QDateTime date = DateHeureDepuisUnixLocale(maintenant);
        const QString fichier = NomFichierDepuisModele(e.NomFichier, false, QStringLiteral("mp3"), date);
        // If "News.mp3" is left from an earlier recording, this one goes to "News (2).mp3".
        p.Fichier = NomFichierLibre(QDir(e.Repertoire.trimmed()).filePath(fichier), FichierExiste);
        p.Silencieux = true;
        d.NomEmission = nom;
        d.Podcast = e.Podcast;
        d.RepertoireFTP = e.RepertoireFTP;
        d.NomFTP = NomFichierDepuisModele(e.NomFTP, false, QStringLiteral("mp3"), date);
        d.DelaiPodcast = e.DelaiPodcast;
        d.Debut = maintenant;

        std::unique_ptr<TEnregistreur> travail = Fabrique ? Fabrique(d) : nullptr;
        if (!travail)
            throw std::runtime_error("no recorder");
        ThreadEnregistrement.Travail = std::move(travail);
        ThreadEnregistrement.Demande = d;
        // Set before Demarrer(), because the catch block tells from this index whether the times
        // have to be unlocked.
        EmissionEnregistree = i;
        m_idEmissionEnregistree = e.Id;
        verrouiller();
        if (!ThreadEnregistrement.Travail->Demarrer())
            throw std::runtime_error("the recorder did not start");
    } catch (const std::exception &erreur) {
        qCWarning(lcEnregistrement).noquote() << "recording not started:" << erreur.what();
        // Taken before the reset below, which would wipe out the sign that the times may have been
        // locked.
        const bool verrouille = EmissionEnregistree != -1;
        EmissionEnregistree = -1;
        m_idEmissionEnregistree = 0;
        liberer(ThreadEnregistrement);
        // The broadcast's times were locked for a recording that is not
        // happening: unlock them.
        if (verrouille)
            verrouiller();
        journal(Remplir(361, nom));
        // As for a missing folder: the cycle would otherwise try again, and
        // write the same lines, every second until the broadcast ends.
        if (i < m_emissions.Emissions.size())
            m_emissions.Emissions[i].EchecEnregistrement = true;
    }
}

// Works from a copy of the request, since releasing the slot empties it. When the slot held
// nothing, the copy stays blank and the method ends after unlocking the times.
void TEnregistrementsEmissions::ArreterEnregistrement(qint64 maintenant)
{
    TDemandeEnregistrement d;
    if (ThreadEnregistrement) {
        d = ThreadEnregistrement.Demande;
        try {
            // Waits, within a limit, for the encoder to end, so that the size and tag below
            // concern a complete file.
            ThreadEnregistrement.Travail->ArreterCapture();
        } catch (const std::exception &e) {
            qCWarning(lcEnregistrement).noquote() << "capture stop failed:" << e.what();
        }
        liberer(ThreadEnregistrement);
    }
    EmissionEnregistree = -1;
    m_idEmissionEnregistree = 0;
    verrouiller();

    const QString &fichier = d.Parametres.Fichier;
    // No file means the capture or the encoder failed: nothing to report,
    // tag or upload.
    if (d.NomEmission.isEmpty() || fichier.isEmpty() || !FichierExiste(fichier))
        return;
    journal(Remplir(360, d.NomEmission) + QStringLiteral(" (") + TailleEnTexte(TailleFichier(fichier)) + u')');

    const QDateTime date = DateHeureDepuisUnixLocale(maintenant);
    // The year is that of the stop, the comment holds the start: a recording from 31 December
    // 23:00 to 1 January 01:00 gets the new year as its year and the old date in its comment.
    TListIDMP3 tags;
    tags.append({0, NomRadio ? NomRadio() : QString()});
    tags.append({1, QString::number(date.date().year())});
    tags.append({2, d.NomEmission});
    tags.append({3,
                 d.Debut > 0 ? Remplir(362, FormaterDateHeure(FormatDateCourt(), DateHeureDepuisUnixLocale(d.Debut)))
                             : QString()});
    // An exception while tagging is logged and does not keep the file from being queued for
    // upload.
    try {
        if (EcrireTag)
            EcrireTag(fichier, tags);
    } catch (const std::exception &e) {
        qCWarning(lcEnregistrement).noquote() << "tag not written:" << e.what();
    }

    if (!d.Podcast)
        return;
    TPodcast podcast;
    podcast.Id = -1;
    podcast.Etat = 1;
    podcast.Nom = fichier;
    podcast.RepertoireFTP = d.RepertoireFTP;
    podcast.NomFTP = d.NomFTP;
    // The delay counts from the stop: ending at 11:00 with 5 hours gives 16:00, and a fixed time
    // of 1080 (18:00) moves that to 18:00 the same day.
    podcast.Date = DatePodcast(maintenant, d.DelaiPodcast, ReglagesPodcast.HeureFixe);
    try {
        if (AjouterPodcast)
            AjouterPodcast(podcast);
    } catch (const std::exception &e) {
        qCWarning(lcEnregistrement).noquote() << "podcast not queued:" << e.what();
    }
}

// Carries saved settings into the list in memory, so the next planning call works from them
// without a reload; the database is not written here. The loop goes on after a match, so every
// entry with this id is updated.
void TEnregistrementsEmissions::ReglagesEmissionEnregistres(qint64 id, const TReglagesEnregistrementEmission &r)
{
    for (TEvenementPodcastable &e : m_emissions.Emissions) {
        if (e.Id != id)
            continue;
        e.Enregistrement = r.Enregistrement;
        e.Source = r.Source == 1 ? 1 : 0;
        e.Repertoire = r.Repertoire.trimmed();
        e.NomFichier = r.NomFichier.trimmed();
        // A recording already running keeps the podcast values copied into its request, so these
        // apply from the next one.
        e.Podcast = r.Podcast;
        e.RepertoireFTP = r.RepertoireFTP.trimmed();
        e.NomFTP = r.NomFTP.trimmed();
        e.DelaiPodcast = r.DelaiPodcast;
        // Lets the planning call try again, for instance once a missing folder has been corrected.
        e.EchecEnregistrement = false;
    }
}

// --- The sound-card test ------------------------------------------------------------

QString TEnregistrementsEmissions::FichierTest(const QString &dossier) const
{
    return NomFichierLibre(QDir(dossier).filePath(NomExecutable + QStringLiteral(".mp3")), FichierExiste);
}

void TEnregistrementsEmissions::TesterSource(TParametresEnregistrement p)
{
    // The old countdown stops before its recorder is released, so a late tick cannot end the new
    // test.
    m_horlogeTest.stop();
    liberer(ThreadTestEnregistrement);
    try {
        p.Fichier = FichierTest(DossierBureau ? DossierBureau() : QDir::homePath());
        p.Silencieux = false;
        TDemandeEnregistrement d;
        d.Parametres = p;
        // Called by the worker, perhaps late: only the test now in the slot counts.
        auto *attendu = &ThreadTestEnregistrement;
        // The callback has to exist before the recorder does, so it shares this token, filled in
        // once the factory has returned. A call made while the token is null, or after the slot
        // has changed hands, does nothing.
        std::shared_ptr<TEnregistreur *> jeton = std::make_shared<TEnregistreur *>(nullptr);
        d.DebuterTestCarteSon = [this, attendu, jeton] {
            if (*jeton && attendu->Travail.get() == *jeton)
                DebuterTestCarteSon();
        };
        std::unique_ptr<TEnregistreur> travail = Fabrique ? Fabrique(d) : nullptr;
        if (!travail)
            return;
        *jeton = travail.get();
        // The slot is filled before Demarrer() because the callback compares it with the token;
        // the other way round, an early first step could find no match and the countdown would not
        // begin.
        ThreadTestEnregistrement.Travail = std::move(travail);
        ThreadTestEnregistrement.Demande = d;
        if (!ThreadTestEnregistrement.Travail->Demarrer())
            liberer(ThreadTestEnregistrement);
    } catch (const std::exception &e) {
        qCWarning(lcEnregistrement).noquote() << "sound-card test not started:" << e.what();
        liberer(ThreadTestEnregistrement);
    }
}

void TEnregistrementsEmissions::DebuterTestCarteSon()
{
    m_compteTest = kDureeTestSecondes;
    m_horlogeTest.start();
    emit TestCarteSonDebute();
    // Called by hand so that 10 is announced at once, not after the first second.
    HorlogeTestCarteSonTimer();
}

void TEnregistrementsEmissions::HorlogeTestCarteSonTimer()
{
    // The calls announce 10, 9 and so on down to 0, and the one that announces 0 ends the test:
    // eleven calls, the first at once, for about ten seconds of recording.
    const int montre = m_compteTest;
    emit CompteARebours(montre);
    --m_compteTest;
    if (montre <= 0)
        terminerTest();
}

void TEnregistrementsEmissions::terminerTest()
{
    m_horlogeTest.stop();
    const TParametresEnregistrement demande = ThreadTestEnregistrement.Demande.Parametres;
    const QString fichier = demande.Fichier;
    if (ThreadTestEnregistrement) {
        try {
            ThreadTestEnregistrement.Travail->ArreterCapture();
        } catch (const std::exception &e) {
            qCWarning(lcEnregistrement).noquote() << "test capture stop failed:" << e.what();
        }
    }
    const bool present = !fichier.isEmpty() && FichierExiste(fichier);
    QString differences;
    if (present) {
        try {
            const QDateTime maintenant = DateHeureDepuisUnixLocale(Maintenant());
            if (EcrireTag)
                EcrireTag(fichier,
                          {{0, NomRadio ? NomRadio() : QString()}, {1, QString::number(maintenant.date().year())}});
            const TInfosFichierAudio infos = InfosFichier ? InfosFichier(fichier) : TInfosFichierAudio{};
            // Compares what the file holds with what was asked for: 48000 Hz wanted and 44100
            // found adds the line "- Fréquence : 44100 Hz". An empty text at the end means no
            // difference was noted.
            if (infos.Echantillonnage != demande.Echantillonnage)
                differences += QStringLiteral("- %1 %2 Hz\n").arg(kLegendeFrequence).arg(infos.Echantillonnage);
            if (infos.Canaux != demande.Canaux)
                differences += QStringLiteral("- %1\n").arg(infos.Canaux == 1 ? kLegendeMono : kLegendeStereo);
            if (infos.Bitrate != demande.Bitrate)
                differences += QStringLiteral("- %1 %2 kbits/s\n").arg(kLegendeBitrate).arg(infos.Bitrate);
        } catch (const std::exception &e) {
            qCWarning(lcEnregistrement).noquote() << "test file not checked:" << e.what();
        }
    }
    // Message returns the user's answer, so the recorder is released and the end announced first,
    // not held up until someone replies.
    liberer(ThreadTestEnregistrement);
    emit TestCarteSonTermine();

    if (!Message)
        return;
    if (!present) {
        Message(kMessageErreur, Texte(337));
        return;
    }
    const QString nom = QFileInfo(fichier).fileName();
    bool ouvrir;
    if (differences.isEmpty()) {
        ouvrir = Message(kMessageConfirmation, Remplir(335, nom));
    } else {
        QString texte = Texte(336);
        // The lines first: a file name may hold a "$", the lines never a "%".
        texte.replace(u'$', differences);
        texte.replace(u'%', nom);
        ouvrir = Message(kMessageAvertissement, texte);
    }
    if (ouvrir && OuvrirFichier)
        OuvrirFichier(fichier);
}

} // namespace ondi
