// What the recording tests share: a private database with the broadcasts
// table, the French texts of the recording messages, an injected clock and a
// fake engine that records what it was asked and writes a small file the way
// the encoder would.
#pragma once

#include "foundation/database.h"
#include "foundation/texts.h"
#include "media/recording_scheduler.h"
#include "support/database_fixture.h"
#include "support/local_time.h"
#include "titling/broadcasts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace ondi::test {

// Local Unix seconds of a wall-clock reading.
inline constexpr auto &T = UnixLocal;

// The value of a tag of the given type, "<absent>" when the list has none.
inline QString valeurTag(const TListIDMP3 &tags, int type)
{
    // The first tag of the type wins. The marker differs from an empty text, so a test can tell an
    // empty tag from one that was not given.
    for (const TIDMP3 &t : tags) {
        if (t.Type == type)
            return t.Valeur;
    }
    return QStringLiteral("<absent>");
}

// What the fake engine saw, shared with the test.
struct TTraceMoteur
{
    // Filled when a recorder is made, before it starts, so a request whose start is refused is
    // kept too.
    QList<TDemandeEnregistrement> demandes;
    int arrets = 0;  // ArreterCapture calls
    int vivants = 0; // recorders not yet released
    // This switch and the next are read at each Demarrer, so a test can change them between two
    // recordings.
    bool ecrireFichier = true;
    bool refuserDemarrage = false;
};

// One of these is made for each request. It keeps a reference to the trace, which must therefore
// outlive it: even its destructor writes there.
class TFauxEnregistreur final : public TEnregistreur
{
public:
    TFauxEnregistreur(TTraceMoteur &trace, TDemandeEnregistrement demande)
        : m_trace(trace)
        , m_demande(std::move(demande))
    {
        ++m_trace.vivants;
    }
    ~TFauxEnregistreur() override { --m_trace.vivants; }

    bool Demarrer() override
    {
        // A refused start returns before the file and the callback, so it leaves nothing on disk.
        if (m_trace.refuserDemarrage)
            return false;
        if (m_trace.ecrireFichier) {
            // WriteOnly empties a file that already exists. The 3000 bytes are the size that the
            // tests expect in the journal's end line.
            QFile f(m_demande.Parametres.Fichier);
            if (f.open(QIODevice::WriteOnly))
                f.write(QByteArray(3000, 'x'));
        }
        // The callback is optional, and runs once the file is there.
        if (m_demande.DebuterTestCarteSon)
            m_demande.DebuterTestCarteSon();
        return true;
    }
    void ArreterCapture() override { ++m_trace.arrets; }

private:
    TTraceMoteur &m_trace;
    TDemandeEnregistrement m_demande;
};

class FixtureEnregistrement : public FixtureBase
{
protected:
    const QTemporaryDir &dossier = dossierBase();
    std::unique_ptr<TEmissions> emissions;
    std::unique_ptr<TEnregistrementsEmissions> enr;
    TTraceMoteur moteur;
    // Both Maintenant callbacks read this member through this, so changing it moves the clock of
    // the broadcasts and of the recorder together.
    qint64 maintenant = T(2025, 12, 15, 7, 0);
    QStringList journal;
    // One entry for each tag write asked for: the file's path and its tags.
    QList<std::pair<QString, TListIDMP3>> tags;
    int verrouillages = 0;

    void SetUp() override
    {
        // Called before the DefinirTexte lines, so that the texts set below are the last word.
        RetablirTextesFrancais();
        DefinirTexte(334, QStringLiteral("Tester"));
        DefinirTexte(
            335,
            QStringLiteral(
                "Le fichier \"%\" a été correctement enregistré sur le bureau.||Ouvrir le fichier enregistré ?"));
        DefinirTexte(
            336,
            QStringLiteral(
                "Le fichier \"%\" a été enregistré sur le bureau, mais ses caractéristiques sont les suivantes :||$|Ouvrir le fichier enregistré ?"));
        DefinirTexte(
            337, QStringLiteral("Aucun fichier n'a pu être enregistré.||Modifiez vos paramètres de capture audio."));
        // The "%" of the journal texts takes the broadcast's name, as in "Début de
        // l'enregistrement de l'émission : Morning".
        DefinirTexte(359, QStringLiteral("Début de l'enregistrement de l'émission : %"));
        DefinirTexte(360, QStringLiteral("Fin de l'enregistrement de l'émission : %"));
        DefinirTexte(361, QStringLiteral("Erreur durant l'enregistrement de l'émission : %"));
        DefinirTexte(362, QStringLiteral("Emission du %"));
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        // The recording folder has to exist: a broadcast whose folder is missing is reported as an
        // error and no engine is made.
        QDir(dossier.path()).mkpath(QStringLiteral("enregistrements"));
        QDir(dossier.path()).mkpath(QStringLiteral("bureau"));

        emissions = std::make_unique<TEmissions>();
        emissions->Maintenant = [this] { return maintenant; };
        emissions->DemanderRecalculPublicites = [](qint64, qint64, int, int) {};
        enr = std::make_unique<TEnregistrementsEmissions>(*emissions);
        enr->Maintenant = [this] { return maintenant; };
        // The request is stored first, then copied into the fake, so demandes still tells what was
        // asked after the recorder is gone.
        enr->Fabrique = [this](const TDemandeEnregistrement &d) -> std::unique_ptr<TEnregistreur> {
            moteur.demandes << d;
            return std::make_unique<TFauxEnregistreur>(moteur, d);
        };
        QObject::connect(&*enr, &TEnregistrementsEmissions::Journal, [this](const QString &t) { journal << t; });
        enr->NomRadio = [] { return QStringLiteral("Radio Test"); };
        QObject::connect(&*enr, &TEnregistrementsEmissions::VerrouillerHorairesEnregistrement,
                         [this] { ++verrouillages; });
        // The tags are only noted and true reports success; the file itself is not touched.
        enr->EcrireTag = [this](const QString &f, const TListIDMP3 &t) {
            tags.append({f, t});
            return true;
        };
        enr->DossierBureau = [this] { return dossier.filePath(QStringLiteral("bureau")); };
        enr->NomExecutable = QStringLiteral("ondivelkaster");
        // The order counts, since the first device is the fallback. It has no inputs, while the
        // second has two, so the tests can cover both cases.
        enr->PeripheriquesEnregistrement = {peripherique(0, "sine440", "sine_input", {}),
                                            peripherique(1, "Carte interne", "alsa_input.pci", {"Micro", "Ligne"})};
    }

    void TearDown() override
    {
        // Released by hand and in this order: the recorder uses emissions, and a fake still alive
        // writes to moteur in its destructor. Only after this line can vivants be expected to be
        // 0.
        enr.reset();
        EXPECT_EQ(moteur.vivants, 0) << "a recorder was left running";
        emissions.reset();
        FixtureBase::TearDown();
    }

    static TRecordPeripherique peripherique(int index, const char *nom, const char *systeme, QStringList entrees)
    {
        TRecordPeripherique p;
        p.Index = index;
        p.Nom = QString::fromUtf8(nom);
        p.NomSysteme = QString::fromUtf8(systeme);
        p.Entrees = std::move(entrees);
        return p;
    }

    QString repertoire() const { return dossier.filePath(QStringLiteral("enregistrements")); }

    // A broadcast on Monday 15/12/2025 (and every Monday) from debut to fin
    // (minutes of the day, both included), stored so its row exists.
    int ajouterEmission(const QString &nom, int debut, int fin, bool enregistrement = true)
    {
        // The defaults suit the scheduler tests: podcast on, upload 3 hours after the stop. Tests
        // change a field in the list afterwards where they need another case.
        TEvenementPodcastable e;
        e.Nom = nom;
        // The 1 is Monday. As the last minute is included, a fin of 9 * 60 + 59 lets the broadcast
        // run until 10:00:00.
        e.Jours[0] = {1, debut, fin};
        e.Enregistrement = enregistrement;
        e.Repertoire = repertoire();
        // The part between backslashes is filled with the date, which gives "Morning
        // 2025-12-15.mp3" once the extension is added.
        e.NomFichier = nom + QStringLiteral(" \\yyyy-mm-dd\\");
        e.Podcast = true;
        e.RepertoireFTP = QStringLiteral("/podcasts");
        e.NomFTP = QStringLiteral("emission-\\yyyy-mm-dd\\");
        e.DelaiPodcast = 3;
        emissions->Emissions << e;
        emissions->SauvegarderEvenements(kTypeEmissions);
        // Read back from the list because e is a separate copy: the settings below are written
        // under the id of the stored element.
        const TEvenementPodcastable &stockee = emissions->Emissions.last();
        EcrireReglagesEmission(stockee.Id,
                               {e.Enregistrement, e.Source, e.Repertoire, e.NomFichier, e.Podcast, e.RepertoireFTP,
                                e.NomFTP, e.DelaiPodcast});
        // This is a position in the list, not an id, and no longer fits once an earlier broadcast
        // is removed.
        return int(emissions->Emissions.size()) - 1;
    }

    // The title cycle's scheduler step, once a second over [debut, fin].
    void cycles(qint64 debut, qint64 fin)
    {
        // The index is worked out again for each second, as the list may change between calls.
        // Both ends are played, and the clock is left at fin + 1.
        for (maintenant = debut; maintenant <= fin; ++maintenant)
            enr->PlanifierEnregistrement(IndexEmissionEnCours(emissions->Emissions, maintenant), maintenant);
    }
};

} // namespace ondi::test
