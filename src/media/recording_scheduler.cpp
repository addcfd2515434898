// The recording of broadcasts: the engine as the scheduler drives it and
// the scheduler.
#include "media/recording_scheduler.h"

#include "foundation/dates.h"
#include "foundation/datetime_format.h"
#include "foundation/files.h"
#include "foundation/text_routines.h"
#include "foundation/workers.h"
#include "media/recording_private.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace ondi {

Q_LOGGING_CATEGORY(lcEnregistrement, "ondi.media.recording")

using enregistrement_detail::Remplir;

namespace {

// The value when it is one of those offered, else the last (the highest), as
// the page shows an unknown stored value.
template<std::size_t N> int ValeurOfferte(const std::array<int, N> &offertes, const QString &texte)
{
    bool ok = false;
    const int v = texte.trimmed().toInt(&ok);
    return ok && std::find(offertes.begin(), offertes.end(), v) != offertes.end() ? v : offertes.back();
}

} // namespace

// --- The engine -------------------------------------------------------------------

namespace {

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
        while (!m_thread->wait(50))
            DrainerAppelsSynchrones();
        m_thread->ArreterCapture(); // a capture set up while we waited
    }

    bool Demarrer() override
    {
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
    Maintenant = [] { return MaintenantUnixLocale(); };
    Fabrique = CreerEnregistreurMoteur;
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
    if (QCoreApplication::instance())
        NomExecutable = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    m_horlogeTest.setInterval(1000);
    connect(&m_horlogeTest, &QTimer::timeout, this, &TEnregistrementsEmissions::HorlogeTestCarteSonTimer);
}

TEnregistrementsEmissions::~TEnregistrementsEmissions()
{
    m_horlogeTest.stop();
    LibererThreadTestEnregistrement();
    LibererThreadEnregistrement();
}

void TEnregistrementsEmissions::journal(const QString &texte)
{
    emit Journal(texte);
}

void TEnregistrementsEmissions::verrouiller()
{
    emit VerrouillerHorairesEnregistrement();
}

void TEnregistrementsEmissions::liberer(TEmplacementEnregistrement &emplacement)
{
    // Moved out first: a synchronous call served while the worker ends must
    // find the slot already empty.
    std::unique_ptr<TEnregistreur> travail = std::move(emplacement.Travail);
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
    if (decompte)
        emit TestCarteSonTermine();
}

int TEnregistrementsEmissions::SuivreEmissionEnregistree()
{
    const QList<TEvenementPodcastable> &liste = m_emissions.Emissions;
    if (EmissionEnregistree == -1 || m_idEmissionEnregistree <= 0)
        return EmissionEnregistree;
    if (EmissionEnregistree < liste.size() && liste.at(EmissionEnregistree).Id == m_idEmissionEnregistree)
        return EmissionEnregistree;
    for (int i = 0; i < liste.size(); ++i) {
        if (liste.at(i).Id == m_idEmissionEnregistree) {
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
    return EmissionEnregistree >= 0 && EmissionEnregistree < liste.size()
        && (m_idEmissionEnregistree <= 0 || liste.at(EmissionEnregistree).Id == m_idEmissionEnregistree);
}

void TEnregistrementsEmissions::PlanifierEnregistrement(int a, qint64 maintenant)
{
    SuivreEmissionEnregistree();
    const QList<TEvenementPodcastable> &emissions = m_emissions.Emissions;
    const bool r = a >= 0 && a < emissions.size() && emissions.at(a).Enregistrement;
    if (EmissionEnregistree != -1 && (!r || a != EmissionEnregistree || !emissionEnregistreePresente()))
        ArreterEnregistrement(maintenant);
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
        defauts.Peripherique = premier ? premier->Nom : QString();
        defauts.Entree = premier ? premier->Entrees.value(0) : QString();
        const TSourceEnregistrement source = LireSourceEnregistrement(e.Source, defauts);

        TDemandeEnregistrement d;
        TParametresEnregistrement &p = d.Parametres;
        if (const TRecordPeripherique *peripherique = ChercherPeripherique(PeripheriquesEnregistrement,
                                                                           source.Peripherique)) {
            p.Source = peripherique->NomSysteme;
            p.Entree = ChercherEntree(*peripherique, source.Entree);
        }
        p.Canaux = source.Canaux == 1 ? 1 : 2;
        p.Echantillonnage = ValeurOfferte(kEchantillonnagesEnregistrement, source.Echantillonnage);
        p.Bitrate = ValeurOfferte(kBitratesEnregistrement, source.Bitrate);
        const QDateTime date = DateHeureDepuisUnixLocale(maintenant);
        const QString fichier = NomFichierDepuisModele(e.NomFichier, false, QStringLiteral("mp3"), date);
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
        EmissionEnregistree = i;
        m_idEmissionEnregistree = e.Id;
        verrouiller();
        if (!ThreadEnregistrement.Travail->Demarrer())
            throw std::runtime_error("the recorder did not start");
    } catch (const std::exception &erreur) {
        qCWarning(lcEnregistrement).noquote() << "recording not started:" << erreur.what();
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

void TEnregistrementsEmissions::ArreterEnregistrement(qint64 maintenant)
{
    TDemandeEnregistrement d;
    if (ThreadEnregistrement) {
        d = ThreadEnregistrement.Demande;
        try {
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
    TListIDMP3 tags;
    tags.append({0, NomRadio ? NomRadio() : QString()});
    tags.append({1, QString::number(date.date().year())});
    tags.append({2, d.NomEmission});
    tags.append({3,
                 d.Debut > 0 ? Remplir(362, FormaterDateHeure(FormatDateCourt(), DateHeureDepuisUnixLocale(d.Debut)))
                             : QString()});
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
    podcast.Date = DatePodcast(maintenant, d.DelaiPodcast, ReglagesPodcast.HeureFixe);
    try {
        if (AjouterPodcast)
            AjouterPodcast(podcast);
    } catch (const std::exception &e) {
        qCWarning(lcEnregistrement).noquote() << "podcast not queued:" << e.what();
    }
}

void TEnregistrementsEmissions::ReglagesEmissionEnregistres(qint64 id, const TReglagesEnregistrementEmission &r)
{
    for (TEvenementPodcastable &e : m_emissions.Emissions) {
        if (e.Id != id)
            continue;
        e.Enregistrement = r.Enregistrement;
        e.Source = r.Source == 1 ? 1 : 0;
        e.Repertoire = r.Repertoire.trimmed();
        e.NomFichier = r.NomFichier.trimmed();
        e.Podcast = r.Podcast;
        e.RepertoireFTP = r.RepertoireFTP.trimmed();
        e.NomFTP = r.NomFTP.trimmed();
        e.DelaiPodcast = r.DelaiPodcast;
        e.EchecEnregistrement = false;
    }
}

} // namespace ondi
