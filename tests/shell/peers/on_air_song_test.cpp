// The running program posts each title to the shipped "phpenvoi.php" under
// the test kit's PHP server: the "onair.xml" the script keeps describes the
// song when its artist and title are in the titles database, with the genre
// and support labels of the language in force, and has no song for a title
// the database does not hold.
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/ini_file.h"
#include "foundation/texts.h"
#include "history/playlist_columns.h"
#include "shell/data_folder.h"
#include "shell/program_core.h"
#include "shell/settings.h"
#include "support/environment.h"
#include "support/script_folder.h"
#include "support/started_run.h"
#include "titling/titling.h"
#include "titling/weekly_planning.h"

#include <QCoreApplication>
#include <QDir>
#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

class ChansonAntenne : public test::ScriptDansDossier
{
protected:
    ChansonAntenne()
        : ScriptDansDossier(QStringLiteral("onair-"), QStringLiteral(":/scripts/PHPEnvoi"),
                            QStringLiteral("phpenvoi.php"))
    {
    }

    test::DomicileTemporaire domicile;
};

// The "song" element of the document, or nothing.
QByteArray blocChanson(const QByteArray &document)
{
    const QByteArray fermeture = "</song>\r\n";
    const qsizetype debut = document.indexOf("    <song>");
    const qsizetype fin = document.indexOf(fermeture);
    if (debut < 0 || fin < debut)
        return {};
    return document.mid(debut, fin + fermeture.size() - debut);
}

} // namespace

TEST_F(ChansonAntenne, TheKeptDocumentDescribesAKnownSongAndNoUnknownOne)
{
    ASSERT_NO_FATAL_FAILURE(installer(QString()));

    InitialiserDossierDonnees();
    ASSERT_TRUE(QDir().mkpath(DossierDonnees()));
    {
        // The labels of the shipped English, which names the supports only.
        TFichierIni ini(CheminFichierParametres());
        ini.EcrireChaine(QString::fromUtf8(kSectionGeneral), QStringLiteral("Langue"), QStringLiteral("English"));
        ASSERT_TRUE(ini.Enregistrer());
    }
    const auto francais = qScopeGuard([] {
        Genres() = GenresDefaut();
        Supports() = SupportsDefaut();
        RetablirTextesFrancais();
    });

    const QString titres = domicile.racine() + QStringLiteral("/playout.txt");
    test::EcrireFichier(titres, "Zaz - Je veux\n");
    DefinirCheminBDD(DossierDonnees() + NomExecutable() + QStringLiteral(".db"));
    ASSERT_TRUE(OuvrirBaseDonnees());
    // The playout's file as the default title source, read each second.
    test::InscrireSourcePlayout(titres);
    Executer("INSERT INTO configuration (Cle, Valeur) VALUES ('URL Envoi', ?), ('URL Décalage', '0'), "
             "('Historique ignorer', '-1')",
             {url});
    // A broadcast all week long, during which the history records no title:
    // a title played for the first time stays out of the titles database.
    TJoursPlanning semaine;
    for (TPlageJour &jour : semaine)
        jour = {1, 0, 1439};
    Executer("INSERT INTO emissions (message, parametres, enregistrement, source, repertoire, nom, podcast, "
             "podcast_repertoire, podcast_nom, podcast_delai) VALUES ('Matinale', ?, 0, 0, '', '', 0, '', '', 0)",
             {EncoderPlanning(semaine)});
    Executer("INSERT INTO diffusion_playlist_artistes (id, artiste, nom, prenom) "
             "VALUES (31, 'Zaz', 'Geffroy', 'Isabelle')");
    Executer("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id, duree, genre, support) "
             "VALUES (412, 'Je veux', 31, 217, 'cht', 'F')");
    FermerBaseDonnees();

    test::ExecutionProgramme execution;
    TProgramme &programme = execution.programme();
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    TTitrage &titrage = programme.Titrage();
    qint64 t = MaintenantUnixLocale();
    programme.Lancer(t);
    // The run's clocks, each step one second of them, until the post of the
    // raw title has reached the script.
    const auto envoye = [&](const QString &brut) {
        return test::Attendre([&] {
            programme.HorlogeTimer(++t);
            programme.HorlogeEnvoiServeursDiffusionTimer(t);
            QCoreApplication::processEvents();
            return titrage.Cycle.DernierTitreBrutEnvoye == brut && !titrage.Envoi.Occupe();
        });
    };

    ASSERT_TRUE(envoye(QStringLiteral("Zaz - Je veux"))) << titrage.Cycle.DernierTitreBrutEnvoye.toStdString();
    const QByteArray connu = lire(QStringLiteral("onair.xml"));
    QByteArray attendu = "    <song>\r\n"
                         "      <id>412</id>\r\n"
                         "      <title>Je veux</title>\r\n"
                         "      <start>@</start>\r\n"
                         "      <artist>\r\n"
                         "        <id>31</id>\r\n"
                         "        <alias>Zaz</alias>\r\n"
                         "        <name>Geffroy</name>\r\n"
                         "        <first_name>Isabelle</first_name>\r\n"
                         "      </artist>\r\n"
                         "      <average_duration>217</average_duration>\r\n"
                         "      <genre typ=\"cht\">Vari\xC3\xA9t\xC3\xA9 chant\xC3\xA9"
                         "e</genre>\r\n"
                         "      <support typ=\"F\">Digital file</support>\r\n"
                         "    </song>\r\n";
    attendu.replace("@", QByteArray::number(UnixLocaleVersUTC(titrage.Sources.SourcesALire.DebutTitre)));
    EXPECT_EQ(blocChanson(connu), attendu) << connu.constData();

    test::EcrireFichier(titres, "Inconnu - Absent\n");
    ASSERT_TRUE(envoye(QStringLiteral("Inconnu - Absent"))) << titrage.Cycle.DernierTitreBrutEnvoye.toStdString();
    EXPECT_EQ(ValeurUnique("SELECT COUNT(*) FROM diffusion_playlist_titres WHERE titre = 'Absent'").toInt(), 0);
    const QByteArray inconnu = lire(QStringLiteral("onair.xml"));
    EXPECT_TRUE(inconnu.contains("<displayed_title>Matinale</displayed_title>")) << inconnu.constData();
    EXPECT_FALSE(inconnu.contains("<song>")) << inconnu.constData();
    EXPECT_NE(inconnu, connu) << "the second post replaced the document";
}
