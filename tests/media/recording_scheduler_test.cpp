// The recording scheduler on an injected clock and a fake engine: a broadcast
// recorded from its first second to its end, the journal, the tag and the
// podcast row; a second recording the same day beside the first; the missing
// folder reported once; failures that leave no trace; and the two stored
// sources. The sound-card test is in sound_card_test.cpp.
#include "recording_fixture.h"

#include "foundation/configuration.h"
#include "foundation/text_routines.h"

#include <QFileInfo>
#include <QSignalSpy>

using namespace ondi;
using namespace ondi::test;

namespace {

struct LignePodcast
{
    int etat;
    qint64 date;
    QString nom, repertoire, nomFTP;
};

QList<LignePodcast> lignesPodcast()
{
    // Order by id gives the rows in the order they were queued, so index 0 is the first upload
    // stored.
    QList<LignePodcast> lignes;
    Requete r(QStringLiteral("SELECT etat, date, nom, repertoire_ftp, nom_ftp FROM podcasting ORDER BY id"));
    while (r.suivante())
        lignes.append({int(r.entier(0)), r.entier(1), r.texte(2), r.texte(3), r.texte(4)});
    return lignes;
}

class Planificateur : public FixtureEnregistrement
{
};

TEST_F(Planificateur, RecordsTheRunningBroadcastFromStartToEndThenTagsAndQueuesItsPodcast)
{
    ajouterEmission(QStringLiteral("Morning"), 8 * 60, 9 * 60 + 59);
    // This stands for the list in memory. The recorder must add the new transfer here as well as
    // in the table, at its place in time.
    TListe<TPodcast> transferts;
    // Waiting transfers due before and after the recording's upload.
    TPodcast avant, apres;
    avant.Id = 901;
    // The upload will be due at 13:00, the 10:00 stop plus 3 hours, so it must land between this
    // 12:00 and the next day's 09:00.
    avant.Date = T(2025, 12, 15, 12, 0);
    avant.Nom = QStringLiteral("avant.mp3");
    apres.Id = 902;
    apres.Date = T(2025, 12, 16, 9, 0);
    apres.Nom = QStringLiteral("apres.mp3");
    transferts.elements = {avant, apres};
    enr->ListePodcasts = &transferts;

    // The first two seconds come before the broadcast: a start that came too early would show in
    // Debut, which must be 8:00:00.
    cycles(T(2025, 12, 15, 7, 59, 58), T(2025, 12, 15, 8, 0, 5));
    ASSERT_EQ(moteur.demandes.size(), 1);
    EXPECT_EQ(enr->EmissionEnregistree, 0);
    // A reference into the list of requests, good only until another request is appended; the
    // checks on it are done before the next cycles.
    const TDemandeEnregistrement &d = moteur.demandes.first();
    const QString fichier = QDir(repertoire()).filePath(QStringLiteral("Morning 2025-12-15.mp3"));
    EXPECT_EQ(d.Parametres.Fichier, fichier);
    EXPECT_TRUE(d.Parametres.Silencieux);
    EXPECT_EQ(d.NomEmission, QStringLiteral("Morning"));
    EXPECT_EQ(d.NomFTP, QStringLiteral("emission-2025-12-15.mp3"));
    EXPECT_EQ(d.Debut, T(2025, 12, 15, 8, 0));
    // An empty line comes before each start line in the journal, which is why one start gives two
    // entries.
    EXPECT_EQ(journal, (QStringList{QString(), QStringLiteral("Début de l'enregistrement de l'émission : Morning")}));
    // The signal is sent once for the start and, as the 2 below shows, once more for the end, so
    // that listeners can follow the lock both ways.
    EXPECT_EQ(verrouillages, 1);

    // The hours between are skipped, since each step depends on the time it is given. The minute
    // 9:59 is included, so the stop comes at 10:00:00, and the three seconds after it show that
    // nothing starts again.
    cycles(T(2025, 12, 15, 9, 59, 58), T(2025, 12, 15, 10, 0, 3));
    EXPECT_EQ(moteur.demandes.size(), 1) << "one recording for one occurrence";
    EXPECT_EQ(enr->EmissionEnregistree, -1);
    EXPECT_EQ(moteur.arrets, 1);
    EXPECT_EQ(moteur.vivants, 0);
    EXPECT_EQ(verrouillages, 2);
    ASSERT_EQ(journal.size(), 3);
    EXPECT_EQ(journal.last(),
              QStringLiteral("Fin de l'enregistrement de l'émission : Morning (") + TailleEnTexte(3000) + u')');

    ASSERT_EQ(tags.size(), 1);
    EXPECT_EQ(tags[0].first, fichier);
    // The types are 0 for the station, 1 for the year, 2 for the broadcast and 3 for the comment
    // made from text 362 and the date.
    EXPECT_EQ(valeurTag(tags[0].second, 0), QStringLiteral("Radio Test"));
    EXPECT_EQ(valeurTag(tags[0].second, 1), QStringLiteral("2025"));
    EXPECT_EQ(valeurTag(tags[0].second, 2), QStringLiteral("Morning"));
    EXPECT_EQ(valeurTag(tags[0].second, 3), QStringLiteral("Emission du 15/12/2025"));

    const QList<LignePodcast> lignes = lignesPodcast();
    ASSERT_EQ(lignes.size(), 1);
    EXPECT_EQ(lignes[0].etat, 1);
    EXPECT_EQ(lignes[0].date, T(2025, 12, 15, 13, 0)) << "stopped at 10:00, 3 hours later";
    EXPECT_EQ(lignes[0].nom, fichier);
    EXPECT_EQ(lignes[0].repertoire, QStringLiteral("/podcasts"));
    EXPECT_EQ(lignes[0].nomFTP, QStringLiteral("emission-2025-12-15.mp3"));
    ASSERT_EQ(transferts.elements.size(), 3);
    EXPECT_EQ(transferts.elements[0].Nom, QStringLiteral("avant.mp3"));
    EXPECT_EQ(transferts.elements[2].Nom, QStringLiteral("apres.mp3")) << "the list stays in time order";
    const TPodcast &ajoute = transferts.elements[1];
    EXPECT_EQ(ajoute.Nom, fichier);
    // The entry in memory carries the id of its row, and that id is among the known ones, so list
    // and table name the same transfer.
    EXPECT_GT(ajoute.Id, 0);
    EXPECT_TRUE(transferts.idsConnus.contains(ajoute.Id));
    EXPECT_EQ(ajoute.Date, lignes[0].date);
}

TEST_F(Planificateur, ABroadcastDeletedBeforeTheRecordedOneNeitherStopsNorSplitsTheRecording)
{
    // Early takes index 0 and Morning index 1. Early has ended before the cycles begin, so it only
    // serves to shift the index.
    ajouterEmission(QStringLiteral("Early"), 6 * 60, 6 * 60 + 59);
    ajouterEmission(QStringLiteral("Morning"), 8 * 60, 9 * 60 + 59);
    cycles(T(2025, 12, 15, 7, 59, 58), T(2025, 12, 15, 8, 0, 5));
    ASSERT_EQ(moteur.demandes.size(), 1);
    EXPECT_EQ(enr->EmissionEnregistree, 1);

    // The broadcasts page deletes the first broadcast while Morning records.
    emissions->Emissions.removeAt(0);
    // The recorded broadcast is found again by what it is and not by its position: the index goes
    // from 1 to 0 and the recording is left alone.
    EXPECT_EQ(enr->SuivreEmissionEnregistree(), 0);
    cycles(T(2025, 12, 15, 8, 30, 0), T(2025, 12, 15, 8, 30, 5));
    EXPECT_EQ(moteur.demandes.size(), 1) << "the recording goes on in its first file";
    EXPECT_EQ(moteur.arrets, 0);

    // A broadcast inserted before it moves it the other way.
    TEvenementPodcastable autre = emissions->Emissions.first();
    // The copy is made from Morning, so it needs an id of its own; with the same one, two
    // broadcasts would answer to the recorded id.
    autre.Id = 999;
    autre.Nom = QStringLiteral("Other");
    autre.Enregistrement = false;
    autre.Jours[0] = {1, 5 * 60, 5 * 60 + 59};
    emissions->Emissions.prepend(autre);
    // No call to SuivreEmissionEnregistree this time: the scheduler step itself has to bring the
    // index from 0 back to 1.
    cycles(T(2025, 12, 15, 9, 0, 0), T(2025, 12, 15, 9, 0, 5));
    EXPECT_EQ(enr->EmissionEnregistree, 1);
    EXPECT_EQ(moteur.demandes.size(), 1);

    // The end is still recognised after both moves, with one stop for the one recording.
    cycles(T(2025, 12, 15, 9, 59, 58), T(2025, 12, 15, 10, 0, 3));
    EXPECT_EQ(moteur.arrets, 1);
    EXPECT_EQ(enr->EmissionEnregistree, -1);
}

TEST_F(Planificateur, ARecordedBroadcastDeletedIsStoppedEvenWhenAnotherTakesItsIndex)
{
    ajouterEmission(QStringLiteral("Morning"), 8 * 60, 9 * 60 + 59);
    ajouterEmission(QStringLiteral("Relais"), 8 * 60, 9 * 60 + 59);
    // The step is called directly because both broadcasts run at the same hours: the test itself
    // says which one is current.
    enr->PlanifierEnregistrement(0, T(2025, 12, 15, 8, 0));
    ASSERT_EQ(moteur.demandes.size(), 1);

    // Morning is deleted while it records; Relais, recorded too, now runs at
    // the same index.
    emissions->Emissions.removeAt(0);
    // The index is 0 as before, but it now means Relais. A scheduler that compared indexes would
    // see no change and go on recording under the wrong broadcast.
    enr->PlanifierEnregistrement(0, T(2025, 12, 15, 8, 30));

    EXPECT_EQ(moteur.arrets, 1) << "the deleted broadcast's recording ends";
    // The name is still right in the end line although Morning has left the list. The line is
    // searched for, not taken as the last one, because the start of Relais is written after it.
    EXPECT_TRUE(journal.contains(QStringLiteral("Fin de l'enregistrement de l'émission : Morning (")
                                 + TailleEnTexte(3000) + u')'));
    ASSERT_EQ(moteur.demandes.size(), 2);
    EXPECT_EQ(moteur.demandes[1].NomEmission, QStringLiteral("Relais"));
    EXPECT_EQ(enr->EmissionEnregistree, 0);
    // Two recorders were made and one remains: Morning's was released in the same step that
    // started the one for Relais.
    EXPECT_EQ(moteur.vivants, 1);
}

TEST_F(Planificateur, TheFixedPodcastHourMovesTheUploadAndAPodcastOffBroadcastQueuesNothing)
{
    // The last minute is 22:09, so this broadcast ends at 22:10:00, the very second at which the
    // next one begins.
    ajouterEmission(QStringLiteral("Soir"), 20 * 60, 22 * 60 + 9);
    const int j = ajouterEmission(QStringLiteral("Nuit"), 22 * 60 + 10, 23 * 60);
    // Changed in the list alone, after the row was stored with the podcast on: the scheduler goes
    // by the list.
    emissions->Emissions[j].Podcast = false;
    // In minutes since midnight, so 360 is 06:00.
    enr->ReglagesPodcast.HeureFixe = 6 * 60;

    // Soir ends at 22:10 and Nuit starts in the same cycle.
    cycles(T(2025, 12, 15, 22, 9, 58), T(2025, 12, 15, 23, 1, 0));

    // The run goes on to 23:01:00, when Nuit has ended too. Without that, the lack of a row for it
    // would prove nothing.
    ASSERT_EQ(moteur.demandes.size(), 2);
    EXPECT_EQ(moteur.demandes[1].NomEmission, QStringLiteral("Nuit"));
    EXPECT_EQ(moteur.demandes[1].Debut, T(2025, 12, 15, 22, 10));
    const QList<LignePodcast> lignes = lignesPodcast();
    ASSERT_EQ(lignes.size(), 1) << "only Soir is podcast";
    EXPECT_EQ(lignes[0].date, T(2025, 12, 16, 6, 0)) << "22:10 + 3 h is 01:10, before the fixed 06:00";
}

// The delay is added first, then the result moves to the next fixed hour strictly after it. From
// 22:10 with 3 hours, 01:10 becomes 06:00 the same morning; with no delay and 23:00 fixed, it is
// 23:00 that evening.
TEST(DatePodcast, DelayAndFixedHour)
{
    const struct
    {
        qint64 arret;
        // In hours, and possibly several days: 164 is 6 days and 20 hours, which takes Monday
        // 10:00 to the next Monday at 06:00.
        int delai;
        // Minutes since midnight, or -1 to keep the time given by the delay alone.
        int heureFixe;
        qint64 attendu;
    } cas[] = {
        {T(2025, 12, 15, 22, 10), 3, -1, T(2025, 12, 16, 1, 10)},
        {T(2025, 12, 15, 22, 10), 3, 6 * 60, T(2025, 12, 16, 6, 0)},
        {T(2025, 12, 15, 22, 10), 0, 23 * 60, T(2025, 12, 15, 23, 0)},
        {T(2025, 12, 15, 23, 0, 30), 0, 23 * 60, T(2025, 12, 16, 23, 0)}, // at that minute: the next day
        {T(2025, 12, 15, 10, 0), 164, -1, T(2025, 12, 22, 6, 0)},
    };
    for (const auto &c : cas)
        EXPECT_EQ(DatePodcast(c.arret, c.delai, c.heureFixe), c.attendu) << c.arret << " +" << c.delai;
}

TEST_F(Planificateur, ASecondRecordingTheSameDayTakesAFreeName)
{
    // The broadcast lasts until 11:00 included, so every cycle below falls within one occurrence.
    const int i = ajouterEmission(QStringLiteral("Morning"), 8 * 60, 11 * 60);
    const QString premier = QDir(repertoire()).filePath(QStringLiteral("Morning 2025-12-15.mp3"));

    cycles(T(2025, 12, 15, 8, 0), T(2025, 12, 15, 8, 0, 2));
    // Recording switched off, then on again within the same occurrence.
    emissions->Emissions[i].Enregistrement = false;
    // With recording off, the running recorder is stopped although the broadcast is still on the
    // air.
    cycles(T(2025, 12, 15, 9, 0), T(2025, 12, 15, 9, 0, 1));
    QFile f(premier);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
    // Five more bytes make the first file 3005 long, so it could not be mistaken for a new file of
    // 3000 bytes written in its place.
    f.write("first");
    f.close();
    emissions->Emissions[i].Enregistrement = true;
    // Read at the next start: the second recorder writes no file, and its name is checked from the
    // request alone.
    moteur.ecrireFichier = false;
    cycles(T(2025, 12, 15, 9, 30), T(2025, 12, 15, 9, 30, 1));

    ASSERT_EQ(moteur.demandes.size(), 2);
    // The same date gives the same name, and that file exists, so the number 2 is put before the
    // extension.
    EXPECT_EQ(moteur.demandes[1].Parametres.Fichier,
              QDir(repertoire()).filePath(QStringLiteral("Morning 2025-12-15 (2).mp3")));
    EXPECT_EQ(QFileInfo(premier).size(), 3005) << "the first recording is kept whole";
}

TEST(NomFichierLibre, NumbersFromTwoBeforeTheExtension)
{
    // The set plays the part of the disk; existe sees it by reference, so names added later count
    // in the next call.
    QSet<QString> existants;
    const auto existe = [&existants](const QString &c) { return existants.contains(c); };
    EXPECT_EQ(NomFichierLibre(QStringLiteral("/r/a.mp3"), existe), QStringLiteral("/r/a.mp3"));
    // With both the plain name and "(2)" taken, the search goes on to 3 instead of stopping at the
    // first number.
    existants << QStringLiteral("/r/a.mp3") << QStringLiteral("/r/a (2).mp3");
    EXPECT_EQ(NomFichierLibre(QStringLiteral("/r/a.mp3"), existe), QStringLiteral("/r/a (3).mp3"));
    existants << QStringLiteral("/r/sans");
    // Without an extension, the number goes at the very end.
    EXPECT_EQ(NomFichierLibre(QStringLiteral("/r/sans"), existe), QStringLiteral("/r/sans (2)"));
}

TEST_F(Planificateur, AMissingFolderIsReportedOnceUntilTheSettingsAreSavedAgain)
{
    const int i = ajouterEmission(QStringLiteral("Morning"), 8 * 60, 9 * 60);
    // Only the folder is wrong, and only in the list, so what fails is the check made at the start
    // of the recording.
    emissions->Emissions[i].Repertoire = dossier.filePath(QStringLiteral("absent"));
    const QString erreur = QStringLiteral("Erreur durant l'enregistrement de l'émission : Morning");

    // Ten steps find the folder missing but give one line. No start line or empty line comes with
    // it, as the failure is seen before an engine is made.
    cycles(T(2025, 12, 15, 8, 0), T(2025, 12, 15, 8, 0, 9));
    EXPECT_EQ(journal, QStringList{erreur});
    EXPECT_TRUE(moteur.demandes.isEmpty());
    EXPECT_EQ(enr->EmissionEnregistree, -1);

    // A save of the broadcast's settings allows one new attempt.
    TReglagesEnregistrementEmission r;
    r.Enregistrement = true;
    r.Repertoire = emissions->Emissions[i].Repertoire;
    r.NomFichier = emissions->Emissions[i].NomFichier;
    // The folder is still the missing one, so the save alone allows the new attempt: ten more
    // steps add exactly one more line.
    enr->ReglagesEmissionEnregistres(emissions->Emissions[i].Id, r);
    cycles(T(2025, 12, 15, 8, 1), T(2025, 12, 15, 8, 1, 9));
    EXPECT_EQ(journal, (QStringList{erreur, erreur}));

    // The slash at the end is deliberate: the file must still be placed directly in the folder.
    r.Repertoire = repertoire() + u'/';
    enr->ReglagesEmissionEnregistres(emissions->Emissions[i].Id, r);
    // The second save also lifts the block, and this time the recording starts at the first step
    // and is not started again at the second.
    cycles(T(2025, 12, 15, 8, 2), T(2025, 12, 15, 8, 2, 1));
    ASSERT_EQ(moteur.demandes.size(), 1);
    EXPECT_EQ(QFileInfo(moteur.demandes[0].Parametres.Fichier).absolutePath(), repertoire());
}

TEST_F(Planificateur, ARecordingWithoutFileLeavesNoEndLineTagOrPodcast)
{
    // Two minutes, 8:00 and 8:01, so the stop falls at 8:02:00, the last second played.
    ajouterEmission(QStringLiteral("Morning"), 8 * 60, 8 * 60 + 1);
    moteur.ecrireFichier = false;
    cycles(T(2025, 12, 15, 8, 0), T(2025, 12, 15, 8, 2, 0));
    EXPECT_EQ(moteur.arrets, 1);
    // The two entries are the empty line and the start line; the end line is held back because
    // there is no file whose size it could give.
    EXPECT_EQ(journal.size(), 2) << journal.join(u'|').toStdString();
    EXPECT_TRUE(tags.isEmpty());
    EXPECT_TRUE(lignesPodcast().isEmpty());
}

TEST_F(Planificateur, AnEngineThatCannotStartIsReportedOnceAndReleased)
{
    ajouterEmission(QStringLiteral("Morning"), 8 * 60, 9 * 60);
    moteur.refuserDemarrage = true;
    // Notes the index as a listener finds it at the moment of each signal. The index must be back
    // to -1 before the last signal is sent, or the listener would keep the times locked.
    QList<int> verrouVu;
    QObject contexte; // the listener goes with this test's locals
    // The recorder outlives the test's body, so the connection is tied to contexte. Being declared
    // after verrouVu, it is destroyed first, and the listener cannot run on a list that is gone.
    QObject::connect(&*enr, &TEnregistrementsEmissions::VerrouillerHorairesEnregistrement, &contexte,
                     [this, &verrouVu] { verrouVu << enr->EmissionEnregistree; });
    cycles(T(2025, 12, 15, 8, 0), T(2025, 12, 15, 8, 0, 9));
    ASSERT_FALSE(verrouVu.isEmpty());
    EXPECT_EQ(verrouVu.last(), -1) << "the broadcast's times are not left locked";
    EXPECT_EQ(enr->EmissionEnregistree, -1);
    EXPECT_FALSE(enr->ThreadEnregistrement);
    // The engine was made before it refused to start, so it has to be released on this path too.
    EXPECT_EQ(moteur.vivants, 0);
    EXPECT_EQ(moteur.demandes.size(), 1) << "not tried again every second";
    // The start line is written before the engine is tried, so the error follows it, and no end
    // line is added.
    EXPECT_EQ(journal,
              (QStringList{QString(), QStringLiteral("Début de l'enregistrement de l'émission : Morning"),
                           QStringLiteral("Erreur durant l'enregistrement de l'émission : Morning")}));
}

TEST_F(Planificateur, ATagFailureStillQueuesThePodcast)
{
    // The first and last minute are the same, which makes a broadcast of one minute that stops at
    // 8:01:00.
    ajouterEmission(QStringLiteral("Morning"), 8 * 60, 8 * 60);
    // The exception has to be caught within the stop. If it went through, the upload would not be
    // queued and the cycle that called the step would be broken off.
    enr->EcrireTag = [](const QString &, const TListIDMP3 &) -> bool { throw std::runtime_error("tag"); };
    cycles(T(2025, 12, 15, 8, 0), T(2025, 12, 15, 8, 1, 0));
    EXPECT_EQ(lignesPodcast().size(), 1);
}

// --- Sources -------------------------------------------------------------------------

TEST_F(Planificateur, SourceKeysFollowTheSourceNumber)
{
    // The fields are the device, its input, the channels, the sample rate and the bit rate. The
    // source number is part of each key, which keeps the two sources apart.
    TSourceEnregistrement s{QStringLiteral("Carte interne"), QStringLiteral("Ligne"), 1, QStringLiteral("48000"),
                            QStringLiteral("192")};
    EcrireSourceEnregistrement(1, s);
    EXPECT_EQ(LireConfiguration(QStringLiteral("Enregistrement 1 Périphérique")), QStringLiteral("Carte interne"));
    EXPECT_EQ(LireConfiguration(QStringLiteral("Enregistrement 1 Entrée")), QStringLiteral("Ligne"));
    EXPECT_EQ(LireConfiguration(QStringLiteral("Enregistrement 1 Canaux")), QStringLiteral("1"));
    EXPECT_EQ(LireConfiguration(QStringLiteral("Enregistrement 1 Echantillonnage")), QStringLiteral("48000"));
    EXPECT_EQ(LireConfiguration(QStringLiteral("Enregistrement 1 Bitrate")), QStringLiteral("192"));
    EXPECT_EQ(LireSourceEnregistrement(1), s);
    // Source 0 has no keys yet, so this is the value given when nothing is stored.
    EXPECT_EQ(LireSourceEnregistrement(0).Canaux, 2) << "stereo by default";
    // Neither writing source 1 nor reading source 0 creates keys for source 0.
    EXPECT_TRUE(LireConfiguration(QStringLiteral("Enregistrement 0 Bitrate")).isEmpty());
}

TEST_F(Planificateur, TheRecordingUsesTheBroadcastsSourceWithFallbacks)
{
    const int i = ajouterEmission(QStringLiteral("Morning"), 8 * 60, 9 * 60);
    EcrireSourceEnregistrement(
        1,
        {QStringLiteral("Carte interne"), QStringLiteral("Ligne"), 1, QStringLiteral("32000"), QStringLiteral("96")});
    // These are the choices shown on the page. For a source without keys, the channels and both
    // rates come from here, while the device "x" and the input "y" are not used.
    enr->SourceAffichee = [] {
        return TSourceEnregistrement{QStringLiteral("x"), QStringLiteral("y"), 1, QStringLiteral("22050"),
                                     QStringLiteral("80")};
    };

    emissions->Emissions[i].Source = 1;
    // Started directly, one minute apart, so each start replaces the one before without waiting
    // for a broadcast to end.
    enr->DemarrerEnregistrement(i, T(2025, 12, 15, 8, 0));
    // Source 0 has no keys: the first device and input, the page's other choices.
    emissions->Emissions[i].Source = 0;
    enr->DemarrerEnregistrement(i, T(2025, 12, 15, 8, 1));
    // A device and input that are gone: the first of each; a bit rate not
    // offered: the highest, as the page shows it.
    EcrireSourceEnregistrement(
        1, {QStringLiteral("USB"), QStringLiteral("Aux"), 2, QStringLiteral("44100"), QStringLiteral("999")});
    // The internal card is now first in the list. The fallback then has a first input to choose,
    // "Micro", which the device without inputs could not show.
    std::swap(enr->PeripheriquesEnregistrement[0], enr->PeripheriquesEnregistrement[1]);
    emissions->Emissions[i].Source = 1;
    enr->DemarrerEnregistrement(i, T(2025, 12, 15, 8, 2));

    ASSERT_EQ(moteur.demandes.size(), 3);
    const auto p = [this](int n) { return moteur.demandes[n].Parametres; };
    // The source is stored under the device's displayed name, but the engine is given its system
    // name.
    EXPECT_EQ(p(0).Source, QStringLiteral("alsa_input.pci"));
    EXPECT_EQ(p(0).Entree, QStringLiteral("Ligne"));
    // The stored texts reach the engine as numbers.
    EXPECT_EQ(std::tuple(p(0).Canaux, p(0).Echantillonnage, p(0).Bitrate), std::tuple(1, 32000, 96));
    EXPECT_EQ(p(1).Source, QStringLiteral("sine_input"));
    // The first device has no inputs, so the fallback input is an empty text.
    EXPECT_EQ(p(1).Entree, QString());
    EXPECT_EQ(std::tuple(p(1).Canaux, p(1).Echantillonnage, p(1).Bitrate), std::tuple(1, 22050, 80));
    EXPECT_EQ(p(2).Source, QStringLiteral("alsa_input.pci"));
    EXPECT_EQ(p(2).Entree, QStringLiteral("Micro"));
    // The channels and the sample rate stored for the missing device are kept; only the bit rate
    // of 999 gives way, to 320.
    EXPECT_EQ(std::tuple(p(2).Canaux, p(2).Echantillonnage, p(2).Bitrate), std::tuple(2, 44100, 320));
    EXPECT_EQ(moteur.vivants, 1) << "each start releases the previous recording";
}

} // namespace
