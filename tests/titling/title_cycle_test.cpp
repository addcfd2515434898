// The title cycle stepped second by second on a given clock: the three
// broadcast modes, the station-name alternation, the emergency title, the
// raw-title rules and the on-air title file.
#include "foundation/dates.h"
#include "support/local_time.h"
#include "titling/title_cycle.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

// Monday 14 December 2026, 10:00:00 local time.
qint64 lundi(int heure, int minute, int seconde = 0)
{
    return test::UnixLocal(2026, 12, 14, heure, minute, seconde);
}

class Cycle : public ::testing::Test
{
protected:
    QTemporaryDir dossier;
    TLectureSources sources;
    TEmissions emissions;
    TListesTitrage listes;
    TCycleTitrage cycle{sources, emissions, listes};
    qint64 t = lundi(9, 0);
    QString lu;             // what the source in force gives
    QStringList historique; // what reached the history

    void SetUp() override
    {
        emissions.Maintenant = [this] { return t; };
        cycle.ChoisirSources = [this](qint64, qint64) { return lu; };
        QObject::connect(&cycle, &TCycleTitrage::MettreAJourHistorique,
                         [this](const QString &titre) { historique.append(titre); });
        cycle.FichierTitreEnCours = dossier.path() + "/ondivelkaster.txt";
    }

    // A broadcast "Matinale" on Mondays from 10:00 to 10:59.
    void matinale()
    {
        TEvenementPodcastable e;
        e.Id = 7;
        e.Nom = "Matinale";
        e.Jours[0] = {1, 600, 659};
        emissions.Emissions = {e};
    }
    // Runs the cycle from the current time for n seconds; returns the title
    // for the air after each second.
    QStringList pas(int n)
    {
        QStringList titres;
        for (int i = 0; i < n; ++i) {
            cycle.ExecuterCycleTitrage(t);
            titres.append(cycle.TitreEnCours);
            ++t;
        }
        return titres;
    }
    QByteArray fichier() const
    {
        QFile f(cycle.FichierTitreEnCours);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(Cycle, SourceTitleWithoutBroadcastAndTheOnAirFile)
{
    lu = "Café";
    EXPECT_EQ(pas(1).last(), QString("Café"));
    EXPECT_EQ(fichier(), QByteArray("\x43\x61\x66\xE9\x0D\x0A"));
    ASSERT_EQ(cycle.EnvoisURL.size(), 1);
    EXPECT_EQ(cycle.EnvoisURL.first().TitreBrut, QString("Café"));
    EXPECT_EQ(cycle.EnvoisURL.first().IdEmission, 0);
    EXPECT_EQ(historique, QStringList({"Café"}));

    // The same title again: nothing new is queued or written.
    pas(5);
    EXPECT_EQ(cycle.EnvoisURL.size(), 1);

    // A character the file's code page cannot hold becomes "?", the rest stays.
    lu = "Łódź — été";
    pas(1);
    EXPECT_EQ(fichier(),
              QByteArray("?\xF3"
                         "d? \x97 \xE9t\xE9\r\n"));
    EXPECT_EQ(cycle.TitreEnCours, QString("Łódź — été"));
}

// The file is replaced whole, the user's alone; one that cannot be replaced
// says so and leaves nothing beside it.
TEST(FichierTitreEnCours, ReplacedWholeOrRefusedLeavingNothingBeside)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString chemin = dossier.filePath("antenne.txt");
    ASSERT_TRUE(EcrireFichierTitreEnCours(chemin, "Un titre plus long"));
    ASSERT_TRUE(EcrireFichierTitreEnCours(chemin, "Court"));
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("Court\r\n"));
    EXPECT_EQ(f.permissions(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);

    ASSERT_TRUE(QDir(dossier.path()).mkdir("dossier.txt"));
    EXPECT_FALSE(EcrireFichierTitreEnCours(dossier.filePath("dossier.txt"), "Titre")) << "a folder in its place";
    EXPECT_FALSE(EcrireFichierTitreEnCours(dossier.filePath("absent/antenne.txt"), "Titre"));
    EXPECT_FALSE(EcrireFichierTitreEnCours(QString(), "Titre"));
    EXPECT_EQ(QDir(dossier.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"antenne.txt", "dossier.txt"}));
}

TEST_F(Cycle, RawTitleRules)
{
    TTitre www;
    www.Avant = "www";
    listes.ModificationsTitrage.elements = {www};
    lu = "Chanson";
    pas(1);
    // A title the filters empty is not taken and not recorded.
    lu = "www.radio.example";
    pas(3);
    EXPECT_EQ(cycle.TitreBrut(), QString("Chanson"));
    EXPECT_EQ(cycle.TitreEnCours, QString("Chanson"));
    // An empty read is taken and recorded, but nothing is shown or queued.
    lu = "";
    pas(1);
    EXPECT_EQ(cycle.TitreBrut(), QString(""));
    EXPECT_EQ(historique, QStringList({"Chanson", ""}));
    EXPECT_EQ(cycle.TitreEnCours, QString("Chanson"));
    EXPECT_EQ(cycle.EnvoisURL.size(), 1);
}

TEST_F(Cycle, BroadcastsOverTheSource)
{
    matinale();
    t = lundi(9, 59, 58);
    lu = "Titre 1";
    EXPECT_EQ(pas(3), QStringList({"Titre 1", "Titre 1", "Matinale"}));
    // The name stays while the songs change, and each change still queues.
    const qsizetype avant = cycle.EnvoisURL.size();
    lu = "Titre 2";
    EXPECT_EQ(pas(1).last(), QString("Matinale"));
    EXPECT_EQ(cycle.EnvoisURL.size(), avant + 1);
    const TEnvoiURL &dernier = cycle.EnvoisURL.last();
    EXPECT_EQ(dernier.TitreBrut, QString("Titre 2"));
    EXPECT_EQ(dernier.IdEmission, 7);
    EXPECT_EQ(dernier.DebutEmission, lundi(10, 0));
    EXPECT_EQ(dernier.FinEmission, lundi(10, 59, 59));
    EXPECT_EQ(dernier.TitreEmission, QString("Matinale"));
}

TEST_F(Cycle, BroadcastsShownAtEachTitleChange)
{
    matinale();
    cycle.Reglages.EmissionPrioritaire = 1;
    cycle.Reglages.Temps = 30;
    t = lundi(10, 0);
    lu = "Chanson";
    const QStringList titres = pas(31);
    // Changed at 10:00:00: the name until 10:00:29, the song from 10:00:30.
    EXPECT_EQ(titres.at(29), QString("Matinale"));
    EXPECT_EQ(titres.at(30), QString("Chanson"));
    lu = "Autre";
    EXPECT_EQ(pas(1).last(), QString("Matinale"));
}

TEST_F(Cycle, BroadcastsAndTitlesInTurn)
{
    matinale();
    cycle.Reglages.EmissionPrioritaire = 2;
    cycle.Reglages.Temps = 30;
    t = lundi(10, 0);
    lu = "Chanson";
    const QStringList titres = pas(62);
    EXPECT_EQ(titres.at(0), QString("Matinale"));
    EXPECT_EQ(titres.at(29), QString("Matinale"));
    EXPECT_EQ(titres.at(30), QString("Chanson"));
    EXPECT_EQ(titres.at(60), QString("Chanson"));
    EXPECT_EQ(titres.at(61), QString("Matinale")) << "one tick after the 60 s period";
}

TEST_F(Cycle, StationNameInTurnWithTitlesWhenNoBroadcastRuns)
{
    cycle.Reglages.TitresNomAlternes = true;
    cycle.Reglages.TitresNomDuree = 10;
    cycle.Reglages.NomRadio = "Radio Ondes";
    lu = "Chanson";
    const QStringList titres = pas(21);
    EXPECT_EQ(titres.at(0), QString("Chanson")) << "the source title comes first";
    EXPECT_EQ(titres.at(9), QString("Chanson"));
    EXPECT_EQ(titres.at(10), QString("Radio Ondes"));
    EXPECT_EQ(titres.at(20), QString("Chanson"));
}

TEST_F(Cycle, EmergencyTitle)
{
    lu = "Chanson";
    pas(1);
    cycle.Reglages.AnnoncePrioritaire = true;
    cycle.Reglages.TexteAnnonceA = "";
    cycle.Reglages.TexteAnnonceB = "Flash info ";
    // Text A empty: nothing is shown or queued, the previous title stays.
    pas(2);
    EXPECT_EQ(cycle.TitreEnCours, QString("Chanson"));
    EXPECT_EQ(cycle.EnvoisURL.size(), 1);
    cycle.Reglages.AnnonceA = false;
    EXPECT_EQ(pas(1).last(), QString("Flash info ")) << "as typed, not trimmed";
    EXPECT_EQ(cycle.EnvoisURL.size(), 2);
}

TEST_F(Cycle, BroadcastStartMarksTheHistoryAndFollowsTheCounters)
{
    matinale();
    QStringList marques;
    QList<int> changements;
    QObject contexte; // the listeners go with this test's locals
    QObject::connect(&emissions, &TEmissions::MettreAJourHistorique, &contexte,
                     [&](const QString &titre) { marques.append(titre); });
    QObject::connect(&cycle, &TCycleTitrage::EmissionChangee, &contexte, [&](int e) { changements.append(e); });
    t = lundi(9, 59, 59);
    lu = "Chanson";
    pas(2);
    EXPECT_EQ(marques, QStringList({QString(QChar(0))}));
    EXPECT_EQ(changements, QList<int>({0}));
    t = lundi(11, 0);
    pas(1);
    EXPECT_EQ(changements, QList<int>({0, -1}));
}

TEST_F(Cycle, ForcedUpdateQueuesTheTitleForTheAirAgain)
{
    matinale();
    t = lundi(10, 5);
    lu = "Chanson";
    pas(1);
    const qsizetype avant = cycle.EnvoisURL.size();
    cycle.AjouterEnvoiForce(t);
    ASSERT_EQ(cycle.EnvoisURL.size(), avant + 1);
    const TEnvoiURL &force = cycle.EnvoisURL.last();
    EXPECT_EQ(force.TitreAffiche, cycle.TitreEnCours);
    EXPECT_EQ(force.TitreBrut, QString("Chanson"));
    EXPECT_EQ(force.IdEmission, 7);
    EXPECT_EQ(force.DebutEmission, lundi(10, 0));
    EXPECT_EQ(force.TitreEmission, QString("Matinale"));
}
