// The reading worker and the core that decides, each cycle, which source is
// in force and which slot is due for a read.
#include "titling/sources.h"

#include <algorithm>

#include "foundation/dates.h"
#include "foundation/http.h"

namespace ondi {

// --- The reading worker ------------------------------------------------------------

TThreadServeurLecture::TThreadServeurLecture(bool defaut, const QString &lien, const QString &montage, qint64 offset,
                                             int typeSource, int delaiMs, const QString &tag, qint64 debut, TFin fin,
                                             bool test)
    : Defaut(defaut)
    , Lien(lien)
    , Montage(montage)
    , Offset(offset)
    , TypeSource(typeSource)
    , DelaiMs(delaiMs)
    , Tag(tag)
    , Debut(debut)
    , Test(test)
    , m_fin(std::move(fin))
{
}

void TThreadServeurLecture::Executer()
{
    if (TypeSource == kSourceFichierLocal) {
        const std::optional<QString> ligne = LirePremiereLigneFichierSiLisible(Lien);
        if (!ligne)
            return; // the slot keeps its title
        Ligne = *ligne;
    } else {
        try {
            TIDHttp http;
            http.ReadTimeout = DelaiMs;
            http.ConnectTimeout = DelaiMs;
            http.HandleRedirects = true;
            http.RedirectMaximum = kRedirectionsSource;
            http.TailleMaximale = kTaillePageMaximale;
            // A page that trickles in must not hold the source's slot.
            http.DelaiMaximal = std::max(kDelaiRequeteCourteMs, 2 * DelaiMs);
            const QByteArray plage = Test ? QByteArray() : PlageLecture(Offset);
            if (!plage.isEmpty())
                http.EnTetes.append({QByteArrayLiteral("Range"), plage});
            Page = http.Get(AdresseLecture(TypeSource, Lien));
        } catch (...) {
            // Time-out, refusal, HTTP error, reply over the cap: no title.
            Page.clear();
        }
    }
    // A worker stopped because a newer read of its slot replaces it has
    // nothing to say: its transfer may have been cut by that very stop.
    if (Termine())
        return;
    Synchroniser([this] {
        if (Termine())
            return;
        if (m_fin)
            m_fin(*this);
        // Set here, on the main thread, so that whoever was told the result
        // already sees this worker as done.
        Terminer();
    });
}

// --- The core ------------------------------------------------------------------------

TLectureSources::TLectureSources(QObject *parent)
    : QObject(parent)
{
}

TLectureSources::~TLectureSources()
{
    ArreterTout();
}

qint64 TLectureSources::Maintenant()
{
    return MaintenantUnixLocale();
}

bool TLectureSources::LectureDue(const TSource &slot, qint64 maintenant)
{
    const qint64 ecoule = maintenant - slot.DerniereLecture;
    return ecoule >= slot.Delai || ecoule < 0;
}

bool TLectureSources::LancerLectureSource(bool defaut)
{
    return LancerLectureSource(defaut, Maintenant());
}

bool TLectureSources::LancerLectureSource(bool defaut, qint64 maintenant)
{
    const int index = defaut ? 1 : 0;
    TSource &slot = SourcesALire.Sources[size_t(index)];
    slot.DerniereLecture = maintenant;
    TThreadServeurLecture *travail = DemarrerThread(
        ThreadsLectureSource[size_t(index)], defaut, slot.Lien, slot.Montage, slot.Offset, slot.TypeSource,
        kDelaiLectureSourceMs, slot.Tag, maintenant,
        TThreadServeurLecture::TFin([this](TThreadServeurLecture &t) { Livrer(t); }));
    if (!travail) {
        slot.Titre.clear();
        return false;
    }
    return true;
}

void TLectureSources::Livrer(TThreadServeurLecture &travail)
{
    const int index = travail.Defaut ? 1 : 0;
    TSource &slot = SourcesALire.Sources[size_t(index)];
    // Cut here, where the raw title is made, so that the filters, the on-air
    // file, the web site, the servers and the history never see more.
    if (travail.TypeSource == kSourceFichierLocal) {
        slot.Titre = LimiterTitre(ExtraireTitreFichierLocal(travail.Ligne));
        // Paths are compared exactly: on this system two names differing only
        // in case are two files.
        if (!m_surveillanceFaite || m_cheminSurveille != travail.Lien) {
            m_surveillanceFaite = true;
            m_cheminSurveille = travail.Lien;
            emit SurveillerFichier(travail.Lien);
        }
    } else {
        slot.Titre = LimiterTitre(ExtraireTitrePage(travail.TypeSource, travail.Page, travail.Montage, travail.Tag));
    }
    // The worker stays in its slot until the next read: what it read need not.
    travail.Page = QByteArray();
    travail.Ligne = QString();
}

QString TLectureSources::ChoisirSources(const QList<TTitreSource> &sources, qint64 idSourceEmission, qint64 maintenant)
{
    TSource &enVigueur = SourcesALire.Sources[0];
    TSource &parDefaut = SourcesALire.Sources[1];
    const auto prendre = [](TSource &slot, const TTitreSource &source) {
        slot.TypeSource = source.TypeSource;
        slot.Lien = source.Lien;
        slot.Montage = source.Montage;
        slot.Offset = source.Offset;
        slot.Tag = source.Tag;
        // A local file costs nothing to read: every second.
        slot.Delai = source.TypeSource == kSourceFichierLocal ? 1 : source.Duree;
    };

    const TTitreSource *sourceDefaut = nullptr;
    for (const TTitreSource &source : sources)
        if (source.Defaut) {
            sourceDefaut = &source;
            break;
        }
    if (sourceDefaut) {
        prendre(parDefaut, *sourceDefaut);
    } else {
        parDefaut.TypeSource = kSourceFichierLocal;
        parDefaut.Lien.clear();
        parDefaut.Montage = QString::fromLatin1(kMontageParDefaut);
        parDefaut.Offset = 1;
        parDefaut.Tag = QString::fromLatin1(kTagParDefaut);
        parDefaut.Delai = 1;
    }

    const TTitreSource *sourceEmission = nullptr;
    if (idSourceEmission != -1)
        for (const TTitreSource &source : sources)
            if (source.Id == idSourceEmission) {
                sourceEmission = &source;
                break;
            }
    if (!sourceEmission) {
        enVigueur = parDefaut;
        m_sourceEmissionEnVigueur = false;
    } else {
        prendre(enVigueur, *sourceEmission);
        m_sourceEmissionEnVigueur = sourceEmission != sourceDefaut;
    }

    // A changed source is read at once; a changed offset alone waits for the
    // slot's next turn.
    for (size_t i = 0; i < 2; ++i) {
        TSource &slot = SourcesALire.Sources[i];
        const TSource &avant = SourcesALirePrecedentes.Sources[i];
        if (slot.Delai != avant.Delai || slot.TypeSource != avant.TypeSource || slot.Lien != avant.Lien
            || slot.Montage != avant.Montage || slot.Tag != avant.Tag)
            slot.DerniereLecture = -1;
    }
    SourcesALirePrecedentes = SourcesALire;

    if (m_sourceEmissionEnVigueur && LectureDue(enVigueur, maintenant))
        LancerLectureSource(false, maintenant);
    if (LectureDue(parDefaut, maintenant))
        LancerLectureSource(true, maintenant);

    if (!m_sourceEmissionEnVigueur || enVigueur.Titre.isEmpty())
        return parDefaut.Titre;
    return enVigueur.Titre;
}

bool TLectureSources::TestOffsetEnCours() const
{
    return ThreadTestSource.Occupe() && !ThreadTestSource->Termine();
}

bool TLectureSources::LancerTestOffset(const QString &lien, const QString &montage, const QString &tag, qint64 idSource,
                                       std::function<void(qint64, const QString &)> fin)
{
    if (TestOffsetEnCours())
        return false;
    auto rendre = [idSource, fin = std::move(fin)](TThreadServeurLecture &travail) {
        if (fin)
            fin(idSource, OffsetPropose(travail.Page, travail.Montage));
    };
    return DemarrerThread(ThreadTestSource, false, lien, montage, -idSource, int(kSourceIcecast), kDelaiTestOffsetMs,
                          tag, Maintenant(), TThreadServeurLecture::TFin(std::move(rendre)), true)
        != nullptr;
}

void TLectureSources::ArreterTout()
{
    ArreterThread(ThreadTestSource, true);
    for (auto &emplacement : ThreadsLectureSource)
        ArreterThread(emplacement, true);
}

} // namespace ondi
