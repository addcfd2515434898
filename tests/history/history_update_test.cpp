// The history update of the run: the worker records in order, the end
// marker, the import and broadcast rules, the listener total handed on, and
// the history archive file with its line.
#include "foundation/database.h"
#include "foundation/dates.h"
#include "history/history_update.h"
#include "support/database_fixture.h"
#include "support/environment.h"
#include "support/local_time.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace ondi;

namespace {

constexpr auto &local = test::UnixLocal;

class MiseAJour : public test::FixtureBase
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        m_maj.Maintenant = [this] { return m_maintenant; };
        QObject::connect(&m_maj, &TMiseAJourHistorique::TitreAjoute,
                         [this](const TNouveauTitre &titre) { m_titresAjoutes.append(titre.Titre); });
        QObject::connect(&m_maj, &TMiseAJourHistorique::DiffusionAjoutee, [this] { ++m_diffusions; });
    }
    void TearDown() override
    {
        ArreterThread(m_maj.ThreadMiseAJourHistorique, true);
        FixtureBase::TearDown();
    }

    // A title change through the worker, waited for.
    void changer(const QString &titre)
    {
        m_maj.MettreAJourHistorique(titre, false);
        ArreterThread(m_maj.ThreadMiseAJourHistorique, true);
    }

    // (titre_id, auditeurs) of every history row, in id order.
    static QList<QPair<qint64, qint64>> lignes()
    {
        QList<QPair<qint64, qint64>> resultat;
        Requete requete(QStringLiteral("SELECT `titre_id`, `auditeurs` FROM `diffusion_historique` ORDER BY `id`"));
        while (requete.suivante())
            resultat.append({requete.entier(0), requete.entier(1)});
        return resultat;
    }

    static QStringList titresStockes()
    {
        QStringList resultat;
        Requete requete(
            QStringLiteral("SELECT a.`artiste` || ' | ' || t.`titre` FROM `diffusion_historique` h "
                           "JOIN `diffusion_playlist_titres` t ON t.`id` = h.`titre_id` "
                           "JOIN `diffusion_playlist_artistes` a ON a.`id` = t.`artiste_id` ORDER BY h.`id`"));
        while (requete.suivante())
            resultat.append(requete.texte(0));
        return resultat;
    }

    const QTemporaryDir &m_dossier = dossierBase();
    TMiseAJourHistorique m_maj;
    qint64 m_maintenant = local(2026, 12, 15, 14, 5, 9);
    QStringList m_titresAjoutes;
    int m_diffusions = 0;
};

TEST_F(MiseAJour, LeTravailleurEnregistreDansLOrdreAvecLesAuditeurs)
{
    int auditeurs = 5;
    m_maj.TotalAuditeurs = [&auditeurs] { return auditeurs; };
    m_maj.FiltrerTitre = [](const QString &t) { return QString(t).remove(QStringLiteral(" [live]")); };
    const QStringList titres{QStringLiteral("A - Un [live]"), QStringLiteral("B - Deux - suite"),
                             QStringLiteral("A - Un")};
    for (const QString &titre : titres) {
        // One after the other without waiting: each waits for the record
        // before it, with the moment and the listeners of its own change.
        m_maj.MettreAJourHistorique(titre, false);
        m_maintenant += 700;
        ++auditeurs;
    }
    EXPECT_EQ(m_maj.EnregistrementsEnCours(), 3);
    // The next record starts from the event loop, once the one before has ended.
    ASSERT_TRUE(test::Attendre([this] {
        QCoreApplication::processEvents();
        return m_maj.EnregistrementsEnCours() == 0;
    }));
    EXPECT_EQ(titresStockes(), (QStringList{"A | Un", "B | Deux - suite", "A | Un"}));
    EXPECT_EQ(lignes(), (QList<QPair<qint64, qint64>>{{1, 5}, {2, 6}, {1, 7}}));
    EXPECT_EQ(m_titresAjoutes, (QStringList{"Un", "Deux - suite"}));
    EXPECT_EQ(m_diffusions, 3);
    EXPECT_EQ(m_maj.NouveauTitre.Titre, QStringLiteral("Deux - suite"));
    EXPECT_EQ(m_maj.NouveauTitre.Artiste, QStringLiteral("B"));
}

TEST_F(MiseAJour, TextesAvecGuillemetsEtNonLatins)
{
    const QStringList titres{QStringLiteral("O'Brien - Il a dit \"oui\""), QStringLiteral("Кино - Группа крови"),
                             QStringLiteral("宇多田ヒカル - First Love 🎵"),
                             QStringLiteral("x'); DROP TABLE `diffusion_historique`; -- - y")};
    for (const QString &titre : titres) {
        changer(titre);
        m_maintenant += 1;
    }
    EXPECT_EQ(titresStockes(),
              (QStringList{QStringLiteral("O'Brien | Il a dit \"oui\""), QStringLiteral("Кино | Группа крови"),
                           QStringLiteral("宇多田ヒカル | First Love 🎵"),
                           QStringLiteral("x'); DROP TABLE `diffusion_historique`; -- | y")}));
}

TEST_F(MiseAJour, MarqueurDeFinEtRegleDesSoixanteSecondes)
{
    // The first marker of a run is always accepted.
    m_maj.MarquerFin();
    EXPECT_EQ(lignes(), (QList<QPair<qint64, qint64>>{{-1, -1}}));
    changer(QStringLiteral("A - Un"));
    // 59 s after the last update: dropped before anything else.
    m_maintenant += 59;
    m_maj.MarquerFin();
    EXPECT_EQ(lignes().size(), 2);
    EXPECT_EQ(m_maj.DerniereMiseAJourHistorique, m_maintenant - 59);
    m_maintenant += 1;
    m_maj.MarquerFin();
    EXPECT_EQ(lignes().size(), 3);
    // 60 s later again: it reaches the recording, which adds nothing after a -1 row.
    m_maintenant += 60;
    m_maj.MarquerFin();
    EXPECT_EQ(lignes().size(), 3);
    EXPECT_EQ(m_maj.DerniereMiseAJourHistorique, m_maintenant);

    // The empty title is a marker without the 60-second rule.
    changer(QStringLiteral("B - Deux"));
    m_maintenant += 1;
    changer(QString());
    EXPECT_EQ(lignes().last().first, -1);
    EXPECT_EQ(lignes().size(), 5);
}

TEST_F(MiseAJour, ImportEnCoursNEnregistreRien)
{
    m_maj.ImportHistoriqueEnCours = true;
    changer(QStringLiteral("A - Un"));
    m_maintenant += 100;
    m_maj.MarquerFin();
    EXPECT_TRUE(lignes().isEmpty());
    EXPECT_EQ(ValeurUnique(QStringLiteral("SELECT COUNT(*) FROM `diffusion_playlist_titres`")).toInt(), 0);
    EXPECT_TRUE(m_titresAjoutes.isEmpty());
}

TEST_F(MiseAJour, PlaylistIgnoreePendantUneEmission)
{
    int emission = 0;
    m_maj.IndexEmissionEnCours = [&emission] { return emission; };
    // Setting off: the broadcast changes nothing.
    changer(QStringLiteral("A - Un"));
    m_maj.Reglages.IgnorerMiseAJourEmission = true;
    m_maintenant += 10;
    changer(QStringLiteral("B - Deux"));
    m_maintenant += 10;
    changer(QStringLiteral("C - Trois"));
    EXPECT_EQ(lignes(), (QList<QPair<qint64, qint64>>{{1, -1}, {-1, -1}}));
    EXPECT_EQ(ValeurUnique(QStringLiteral("SELECT COUNT(*) FROM `diffusion_playlist_titres`")).toInt(), 1);
    // The broadcast over: titles count again.
    emission = -1;
    m_maintenant += 10;
    changer(QStringLiteral("B - Deux"));
    EXPECT_EQ(titresStockes(), (QStringList{"A | Un", "B | Deux"}));
}

// A record held up by another program's write lock keeps the changes after
// it waiting, each with its own moment; the end of the run writes them, in
// their order, before its end marker.
TEST_F(MiseAJour, LaFinEnregistreLesChangementsEnAttenteAvantSonMarqueur)
{
    sqlite3 *autre = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(CheminBDD()).constData(), &autre), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(autre, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const qint64 debut = m_maintenant;
    m_maj.MettreAJourHistorique(QStringLiteral("A - Un"), false);
    m_maintenant += 30;
    m_maj.MettreAJourHistorique(QStringLiteral("B - Deux"), false);
    EXPECT_EQ(m_maj.EnregistrementsEnCours(), 2);
    m_maintenant += 60;
    ASSERT_EQ(sqlite3_exec(autre, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(autre);

    m_maj.MarquerFin();
    EXPECT_EQ(m_maj.EnregistrementsEnCours(), 0);
    EXPECT_EQ(titresStockes(), (QStringList{"A | Un", "B | Deux"}));
    QList<qint64> dates;
    {
        Requete requete(QStringLiteral("SELECT `date` FROM `diffusion_historique` ORDER BY `id`"));
        while (requete.suivante())
            dates.append(requete.entier(0));
    }
    EXPECT_EQ(dates, (QList<qint64>{debut, debut + 30, debut + 90}));
    EXPECT_EQ(lignes().last().first, -1);
    EXPECT_EQ(m_titresAjoutes, (QStringList{"Un", "Deux"}));
}

// --- The history archive ----------------------------------------------------

TEST(ArchiveHistorique, NomsDesFichiersSelonLaFrequence)
{
    struct Cas
    {
        int frequence;
        qint64 date;
        const char *nom;
    };
    const Cas cas[] = {
        {kArchivageJour, local(2026, 12, 15, 23, 59, 59), "Ondivelkaster 15-12-2026.log"},
        // A Sunday goes into the file of the Monday six days before.
        {kArchivageSemaine, local(2026, 12, 20, 12), "Ondivelkaster 14-12-2026.log"},
        {kArchivageSemaine, local(2026, 12, 14), "Ondivelkaster 14-12-2026.log"},
        {kArchivageSemaine, local(2027, 1, 2), "Ondivelkaster 28-12-2026.log"},
        {kArchivageMois, local(2026, 12, 31, 23), "Ondivelkaster 01-12-2026.log"},
        {kArchivageJamais, local(2026, 12, 15), ""},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(NomFichierArchiveHistorique(c.frequence, c.date), QString::fromUtf8(c.nom)) << c.frequence;
}

TEST(ArchiveHistorique, OctetsDeLaLigne)
{
    TNouveauTitre titre;
    titre.Id = 3;
    titre.Date = local(2026, 12, 15, 14, 5, 9);
    titre.Artiste = QStringLiteral("Beyoncé");
    titre.Titre = QStringLiteral("Déjà vu – Кино");
    const QByteArray attendu = QByteArray::number(titre.Date)
        + "\t15/12/2026 - 14:05:09\tBeyonc\xE9\tD\xE9j\xE0 vu \x96 ????\r\n";
    EXPECT_EQ(LigneArchiveHistorique(titre), attendu);
    // The same line on every machine, whatever its locale's separators.
    const QLocale avant;
    for (const QLocale &locale :
         {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Finnish, QLocale::Finland),
          QLocale(QLocale::Turkish, QLocale::Turkey)}) {
        QLocale::setDefault(locale);
        EXPECT_EQ(LigneArchiveHistorique(titre), attendu) << locale.name().toStdString();
    }
    QLocale::setDefault(avant);
}

TEST_F(MiseAJour, LigneAjouteeAuFichierDArchive)
{
    const QString dossier = m_dossier.filePath(QStringLiteral("archives"));
    ASSERT_TRUE(QDir().mkpath(dossier));
    m_maj.Reglages.ArchivageRepertoire = dossier;
    m_maj.Reglages.ArchivageFrequence = kArchivageJour;
    changer(QStringLiteral("Zaz - Je veux"));
    m_maintenant += 700;
    changer(QStringLiteral("Zaz - Je veux"));
    m_maintenant += 10;
    changer(QString()); // the marker row gets no line
    // The same title within 600 s adds no row and no line.
    m_maintenant += 10;
    changer(QStringLiteral("Zaz - Je veux"));

    QFile fichier(QDir(dossier).filePath(QStringLiteral("Ondivelkaster 15-12-2026.log")));
    ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
    const QList<QByteArray> lus = fichier.readAll().split('\n');
    ASSERT_EQ(lus.size(), 3);
    EXPECT_EQ(lus[0], QByteArray::number(local(2026, 12, 15, 14, 5, 9)) + "\t15/12/2026 - 14:05:09\tZaz\tJe veux\r");
    EXPECT_EQ(lus[1], QByteArray::number(local(2026, 12, 15, 14, 16, 49)) + "\t15/12/2026 - 14:16:49\tZaz\tJe veux\r");
    EXPECT_TRUE(lus[2].isEmpty());
    EXPECT_EQ(QDir(dossier).entryList(QDir::Files).size(), 1);
}

TEST_F(MiseAJour, ArchiveAbsenteOuInactiveSansErreur)
{
    // "Jamais", then a folder that does not exist: the record goes on, no file.
    m_maj.Reglages.ArchivageRepertoire = m_dossier.path();
    changer(QStringLiteral("A - Un"));
    m_maj.Reglages.ArchivageFrequence = kArchivageMois;
    m_maj.Reglages.ArchivageRepertoire = m_dossier.filePath(QStringLiteral("absent"));
    m_maintenant += 10;
    changer(QStringLiteral("B - Deux"));
    EXPECT_EQ(lignes().size(), 2);
    EXPECT_FALSE(QFileInfo::exists(m_dossier.filePath(QStringLiteral("absent"))));
    EXPECT_TRUE(QDir(m_dossier.path()).entryList({QStringLiteral("*.log")}, QDir::Files).isEmpty());
}

} // namespace
