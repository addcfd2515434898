// The 10-second sound-card test of the recording scheduler, on a fake engine:
// its countdown, its report on what the file holds against what was asked,
// a missing file, a test released mid-countdown or whose first step comes
// late, and a scheduled recording left running beside it.
#include "recording_fixture.h"

#include <QFileInfo>
#include <QSignalSpy>

using namespace ondi;
using namespace ondi::test;

namespace {

class TestCarteSon : public FixtureEnregistrement
{
protected:
    QList<std::pair<int, QString>> messages;
    QStringList ouverts;
    TInfosFichierAudio enregistre;
    bool reponse = true;

    void SetUp() override
    {
        FixtureEnregistrement::SetUp();
        enr->Message = [this](int type, const QString &texte) {
            messages.append({type, texte});
            return reponse;
        };
        QObject::connect(&*enr, &TEnregistrementsEmissions::OuvrirFichier, [this](const QString &f) { ouverts << f; });
        enr->InfosFichier = [this](const QString &) { return enregistre; };
    }

    static TParametresEnregistrement demande(int echantillonnage, int canaux, int bitrate)
    {
        TParametresEnregistrement p;
        p.Source = QStringLiteral("sine_input");
        p.Echantillonnage = echantillonnage;
        p.Canaux = canaux;
        p.Bitrate = bitrate;
        return p;
    }

    // The ten further steps of the 1000 ms timer.
    void decompter()
    {
        for (int n = 0; n < 10; ++n)
            enr->HorlogeTestCarteSonTimer();
    }
};

TEST_F(TestCarteSon, CountsDownTenSecondsThenReportsAWellRecordedFile)
{
    QSignalSpy compte(enr.get(), &TEnregistrementsEmissions::CompteARebours);
    QSignalSpy termine(enr.get(), &TEnregistrementsEmissions::TestCarteSonTermine);
    enregistre = {true, 10.0, 10, 44100, 2, 128};
    enr->TesterSource(demande(44100, 2, 128));

    ASSERT_EQ(moteur.demandes.size(), 1);
    EXPECT_FALSE(moteur.demandes[0].Parametres.Silencieux);
    EXPECT_TRUE(enr->HorlogeTestCarteSon().isActive());
    EXPECT_EQ(enr->HorlogeTestCarteSon().interval(), 1000);
    ASSERT_EQ(compte.size(), 1);
    EXPECT_EQ(compte[0][0].toInt(), 10);
    decompter();
    EXPECT_EQ(compte.size(), 11);
    EXPECT_EQ(compte.last()[0].toInt(), 0);
    EXPECT_EQ(termine.size(), 1);
    EXPECT_FALSE(enr->HorlogeTestCarteSon().isActive());
    EXPECT_EQ(moteur.arrets, 1);
    EXPECT_EQ(moteur.vivants, 0);

    const QString fichier = dossier.filePath(QStringLiteral("bureau/ondivelkaster.mp3"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].first, TEnregistrementsEmissions::kMessageConfirmation);
    EXPECT_EQ(messages[0].second,
              QStringLiteral("Le fichier \"ondivelkaster.mp3\" a été correctement enregistré sur "
                             "le bureau.||Ouvrir le fichier enregistré ?"));
    EXPECT_EQ(ouverts, QStringList{fichier});
    ASSERT_EQ(tags.size(), 1);
    EXPECT_EQ(tags[0].first, fichier);
    EXPECT_EQ(tags[0].second.size(), 2);
    EXPECT_EQ(valeurTag(tags[0].second, 0), QStringLiteral("Radio Test"));
    EXPECT_EQ(valeurTag(tags[0].second, 1), QStringLiteral("2025"));

    // The next test keeps the first file.
    reponse = false;
    enr->TesterSource(demande(44100, 2, 128));
    decompter();
    EXPECT_EQ(moteur.demandes[1].Parametres.Fichier, dossier.filePath(QStringLiteral("bureau/ondivelkaster (2).mp3")));
    EXPECT_EQ(ouverts.size(), 1);
}

TEST_F(TestCarteSon, ReportsWhatDiffersFromWhatWasAsked)
{
    const struct
    {
        TInfosFichierAudio enregistre;
        int echantillonnage, canaux, bitrate;
        QString lignes;
    } cas[] = {
        {{true, 10.0, 10, 22050, 2, 160}, 22050, 2, 320, QStringLiteral("- Bitrate : 160 kbits/s\n")},
        {{true, 10.0, 10, 44100, 2, 128}, 48000, 2, 128, QStringLiteral("- Fréquence : 44100 Hz\n")},
        {{true, 10.0, 10, 44100, 1, 128}, 44100, 2, 128, QStringLiteral("- Mono\n")},
        {{true, 10.0, 10, 32000, 2, 96},
         44100,
         1,
         128,
         QStringLiteral("- Fréquence : 32000 Hz\n- Stéréo\n- Bitrate : 96 kbits/s\n")},
    };
    for (const auto &c : cas) {
        messages.clear();
        enregistre = c.enregistre;
        enr->TesterSource(demande(c.echantillonnage, c.canaux, c.bitrate));
        decompter();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0].first, TEnregistrementsEmissions::kMessageAvertissement);
        const QString nom = QFileInfo(moteur.demandes.last().Parametres.Fichier).fileName();
        EXPECT_EQ(messages[0].second,
                  QStringLiteral("Le fichier \"%1\" a été enregistré sur le bureau, mais ses caractéristiques sont les "
                                 "suivantes :||%2|Ouvrir le fichier enregistré ?")
                      .arg(nom, c.lignes));
    }
}

TEST_F(TestCarteSon, NoFileIsAnErrorAndNothingIsOpened)
{
    moteur.ecrireFichier = false;
    enr->TesterSource(demande(44100, 2, 128));
    decompter();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].first, TEnregistrementsEmissions::kMessageErreur);
    EXPECT_EQ(messages[0].second,
              QStringLiteral("Aucun fichier n'a pu être enregistré.||Modifiez vos paramètres de capture audio."));
    EXPECT_TRUE(ouverts.isEmpty());
    EXPECT_TRUE(tags.isEmpty());
}

TEST_F(TestCarteSon, ReleasedMidCountdownItEndsWithoutAReport)
{
    QSignalSpy termine(enr.get(), &TEnregistrementsEmissions::TestCarteSonTermine);
    enr->TesterSource(demande(44100, 2, 128));
    ASSERT_TRUE(enr->HorlogeTestCarteSon().isActive());

    enr->LibererThreadTestEnregistrement(); // the shutdown's slot
    EXPECT_FALSE(enr->HorlogeTestCarteSon().isActive());
    EXPECT_FALSE(enr->TestEnCours());
    EXPECT_EQ(termine.size(), 1) << "the button comes back";
    EXPECT_EQ(moteur.vivants, 0);
    EXPECT_TRUE(messages.isEmpty()) << "a cut test is not a failed recording";
}

TEST_F(TestCarteSon, DoesNotStopTheScheduledRecording)
{
    ajouterEmission(QStringLiteral("Morning"), 8 * 60, 9 * 60);
    cycles(T(2025, 12, 15, 8, 0), T(2025, 12, 15, 8, 0, 1));
    enregistre = {true, 10.0, 10, 44100, 2, 128};
    enr->TesterSource(demande(44100, 2, 128));
    decompter();
    EXPECT_EQ(moteur.arrets, 1) << "only the test's capture was stopped";
    EXPECT_EQ(enr->EmissionEnregistree, 0);
    EXPECT_TRUE(enr->ThreadEnregistrement);
    EXPECT_EQ(moteur.vivants, 1);
}

TEST_F(TestCarteSon, ALateFirstStepOfAReleasedTestIsIgnored)
{
    std::function<void()> premierPas;
    enr->Fabrique = [this, &premierPas](const TDemandeEnregistrement &d) -> std::unique_ptr<TEnregistreur> {
        // An engine whose worker has not reached its first step yet.
        premierPas = d.DebuterTestCarteSon;
        TDemandeEnregistrement sansPas = d;
        sansPas.DebuterTestCarteSon = nullptr;
        return std::make_unique<TFauxEnregistreur>(moteur, sansPas);
    };
    enr->TesterSource(demande(44100, 2, 128));
    enr->LibererThreadTestEnregistrement();
    ASSERT_TRUE(premierPas);
    premierPas();
    EXPECT_FALSE(enr->HorlogeTestCarteSon().isActive());
}

} // namespace
