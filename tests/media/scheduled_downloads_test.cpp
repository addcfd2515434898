// The scheduled downloads on a clock of the test's own: the due rule, the
// start at the minute with its expanded address and file name, the retry of
// a failure after the delay and the alert when the retry fails too.
#include "foundation/dates.h"
#include "foundation/texts.h"
#include "media/scheduled_downloads.h"
#include "foundation/database.h"
#include "support/database_fixture.h"
#include "support/environment.h"
#include "support/fake_http_peer.h"
#include "support/local_time.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ondi;
using namespace ondi::test;

namespace {

constexpr auto &Moment = test::UnixLocal;

struct Alerte
{
    bool fenetre;
    bool url;
    bool uneFois;
    QList<QPair<QString, QString>> paires;
    int type;
    QString adresse;
};

class TelechargementsPlanifies : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dossier.isValid());
        m_planifies.Maintenant = [this] { return m_maintenant; };
        m_planifies.EcartTelechargements = 10;
        *m_planifies.Alerte = {true, false, QStringLiteral("http://127.0.0.1:9/alerte")};
        m_planifies.DeclencherAlerte = [this](bool fenetre, bool url, bool uneFois,
                                              const QList<QPair<QString, QString>> &paires, int type,
                                              const QString &adresse) {
            m_alertes.append({fenetre, url, uneFois, paires, type, adresse});
        };
        QObject::connect(&m_planifies, &TTelechargementsPlanifies::Journal,
                         [this](const QString &ligne) { m_journal << ligne; });
    }

    TTelechargement Ligne(const QString &modeleURL, int heure = 8 * 60 + 30)
    {
        TTelechargement t;
        t.ModeleURL = modeleURL;
        t.Repertoire = m_dossier.path() + '/';
        t.Heure = heure;
        t.Jours.fill(true);
        t.Actif = true;
        return t;
    }

    // Runs the event loop until no item runs any more.
    bool AttendreRepos()
    {
        return Attendre([&] {
            QCoreApplication::processEvents();
            return !m_planifies.TelechargementEnCours();
        });
    }

    // One tick of the timer at that moment, then the runs it started to
    // their end.
    void Tic(qint64 moment)
    {
        m_maintenant = moment;
        m_planifies.HorlogeTelechargementsTimer(moment);
        ASSERT_TRUE(AttendreRepos());
    }

    QTemporaryDir m_dossier;
    TListe<TTelechargement> m_liste;
    TTelechargementsPlanifies m_planifies{m_liste};
    qint64 m_maintenant = 0;
    QStringList m_journal;
    QList<Alerte> m_alertes;
};

} // namespace

TEST(TelechargementsPlanifiesRegles, DueAtItsMinuteWeekdayAndPeriod)
{
    TTelechargement t;
    t.Heure = 8 * 60 + 30;
    t.Jours = {true, false, false, false, false, false, false}; // Mondays
    t.Periode = 1;
    t.PremierJour = NumeroJour(QDate(2026, 3, 1));
    t.DernierJour = NumeroJour(QDate(2026, 3, 7));
    struct Cas
    {
        const char *nom;
        qint64 maintenant;
        quint8 etat;
        qint64 dernierDepart;
        qint64 dateEchec;
        int periode;
        bool echu;
    };
    const qint64 lundi = Moment(2026, 3, 2, 8, 30);
    const Cas cas[] = {
        {"Monday 08:30:00 within the period", lundi, 0, 0, 0, 1, true},
        {"08:30:59", lundi + 59, 0, 0, 0, 1, true},
        {"08:29:59", lundi - 1, 0, 0, 0, 1, false},
        {"08:31:00", lundi + 60, 0, 0, 0, 1, false},
        {"succeeded before: due again", lundi, 2, 0, 0, 1, true},
        {"already started in this minute", lundi + 30, 0, lundi + 2, 0, 1, false},
        {"started the week before", lundi, 0, lundi - 7 * 86400, 0, 1, true},
        {"Tuesday", Moment(2026, 3, 3, 8, 30), 0, 0, 0, 1, false},
        {"Monday after the period", Moment(2026, 3, 9, 8, 30), 0, 0, 0, 1, false},
        {"Monday after the period, period off", Moment(2026, 3, 9, 8, 30), 0, 0, 0, 0, true},
        {"running: never", lundi, 3, 0, 0, 1, false},
        {"failed, 9:59 later", lundi + 599, 1, 0, lundi, 1, false},
        {"failed, 10 minutes later, whatever the schedule", lundi + 600, 1, 0, lundi, 1, true},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        TTelechargement l = t;
        l.DernierDepart = c.dernierDepart;
        l.DateEchec = c.dateEchec;
        l.Periode = c.periode;
        EXPECT_EQ(TTelechargementsPlanifies::Echu(l, c.etat, c.maintenant, 10), c.echu);
    }
    EXPECT_FALSE(MemeMinute(0, 0));
    EXPECT_TRUE(MemeMinute(lundi, lundi + 59));
    EXPECT_FALSE(MemeMinute(lundi - 1, lundi));
}

TEST(TelechargementsPlanifiesRegles, FileNamesAndAddressesForTheJournal)
{
    const QDateTime quinzeMars(QDate(2026, 3, 15), QTime(8, 30));
    EXPECT_EQ(NomFichierTelechargement(QStringLiteral("http://h/file_\\DD_MM_YYYY\\.mp3"), QString(), quinzeMars),
              "file_15_03_2026.mp3");
    EXPECT_EQ(
        NomFichierTelechargement(QStringLiteral("http://h/a.mp3"), QStringLiteral("  nom \\YYYY\\.mp3 "), quinzeMars),
        "nom 2026.mp3");
    EXPECT_EQ(NomFichierTelechargement(QStringLiteral("http://h/dossier/"), QString(), quinzeMars), "");
    EXPECT_EQ(URLSansIdentifiants(QStringLiteral("ftp://u:secret@h/f.mp3")), "ftp://h/f.mp3");
    EXPECT_EQ(URLSansIdentifiants(QStringLiteral("http://h/f.mp3?a=b@c")), "http://h/f.mp3?a=b@c");
}

TEST_F(TelechargementsPlanifies, StartsOnceAtItsMinuteUnderTheExpandedName)
{
    PairHttpFactice pair;
    const QByteArray contenu = QByteArray(5000, 'm');
    pair.Definir("/file_15_03_2026.mp3", ReponseScriptee::Fichier(contenu));
    m_liste.elements.append(Ligne(pair.url("/file_\\DD_MM_YYYY\\.mp3")));
    m_planifies.Charger();

    Tic(Moment(2026, 3, 15, 8, 29, 59));
    EXPECT_EQ(pair.nombreRequetes(), 0);
    Tic(Moment(2026, 3, 15, 8, 30, 10));
    const QString cible = m_dossier.filePath("file_15_03_2026.mp3");
    EXPECT_EQ(LireFichier(cible), contenu);
    const QString adresse = pair.url("/file_15_03_2026.mp3");
    EXPECT_EQ(m_journal,
              (QStringList{QString(), "Début du téléchargement de file_15_03_2026.mp3. (" + adresse + ")",
                           "Téléchargement réussi de file_15_03_2026.mp3. (" + adresse + ")"}));
    EXPECT_EQ(m_planifies.Element(0)->Etat, 2);
    // Once a minute.
    Tic(Moment(2026, 3, 15, 8, 30, 50));
    EXPECT_EQ(pair.nombreRequetes(), 1);
    EXPECT_TRUE(m_alertes.isEmpty());
}

TEST_F(TelechargementsPlanifies, AFailureIsRetriedAfterTheDelayThenCancelledWithOneAlert)
{
    PairHttpFactice pair;
    const QString modele = QStringLiteral("http://u:secret@127.0.0.1:%1/absent.mp3").arg(pair.port());
    const QString sansIdentifiants = pair.url("/absent.mp3");
    m_liste.elements.append(Ligne(modele));
    m_planifies.Charger();

    const qint64 depart = Moment(2026, 3, 16, 8, 30, 5);
    Tic(depart);
    TIndyDownloadableFileAdvanced *e = m_planifies.Element(0);
    EXPECT_EQ(e->Etat, 1);
    EXPECT_EQ(e->Tentatives, 3);
    EXPECT_EQ(e->Ligne.DateEchec, depart);
    const QString fin = " (" + sansIdentifiants + ")";
    EXPECT_EQ(m_journal,
              (QStringList{QString(), "Début du téléchargement de absent.mp3." + fin,
                           "Erreur durant le transfert de absent.mp3." + fin,
                           "Téléchargement reprogrammé de absent.mp3 dans 10 mn." + fin}));
    EXPECT_TRUE(m_alertes.isEmpty());

    m_journal.clear();
    Tic(depart + 599);
    EXPECT_TRUE(m_journal.isEmpty());
    const qint64 relance = depart + 600;
    Tic(relance);
    EXPECT_EQ(
        m_journal,
        (QStringList{QString(), "Début du téléchargement de absent.mp3." + fin,
                     "Erreur durant le transfert de absent.mp3." + fin, "Téléchargement annulé de absent.mp3." + fin}));
    EXPECT_EQ(e->Etat, 0);
    EXPECT_EQ(e->Ligne.DateEchec, 0);
    EXPECT_FALSE(QFile::exists(m_dossier.filePath("absent.mp3.part")));
    ASSERT_EQ(m_alertes.size(), 1);
    const Alerte &a = m_alertes.first();
    EXPECT_TRUE(a.fenetre);
    EXPECT_FALSE(a.url);
    EXPECT_FALSE(a.uneFois);
    EXPECT_EQ(a.type, 2);
    EXPECT_EQ(a.adresse, "http://127.0.0.1:9/alerte");
    EXPECT_EQ(
        a.paires,
        (QList<QPair<QString, QString>>{{"date", QString::number(relance - 3600)}, {"fichier", sansIdentifiants}}));
    // It then waits for its next scheduled minute.
    m_journal.clear();
    Tic(relance + 60);
    EXPECT_TRUE(m_journal.isEmpty());
    EXPECT_EQ(m_alertes.size(), 1);
}

// An endless reply at a download's address: each run, the retry too, stops
// at a bound, says which in the journal and leaves no ".part"; the retry's
// failure raises the alert as any other.
TEST_F(TelechargementsPlanifies, AnEndlessReplyStopsAtItsBoundOnEachRunWithItsReason)
{
    // A volume of 200 MiB (a floor of 10 MiB) with 14 MiB free before the
    // ".part".
    const QString partiel = m_dossier.filePath("flux.mp3.part");
    TIndyDownloads::DefinirSondeEspace([partiel](const QString &) {
        return TEspaceDisque{14 * 1024 * 1024 - QFileInfo(partiel).size(), 200 * 1024 * 1024};
    });
    const auto sondeReelle = qScopeGuard([] { TIndyDownloads::DefinirSondeEspace({}); });
    struct Cas
    {
        const char *nom;
        ReponseScriptee reponse;
        QString raison;
    };
    const Cas cas[] = {
        {"a chunked stream under a Content-Length",
         ReponseScriptee::SansFin(200, {{"Content-Length", "5000"}, {"Transfer-Encoding", "chunked"}}),
         "Téléchargement arrêté de flux.mp3 : il dépasse la taille annoncée par son serveur."},
        {"a stream with no length", ReponseScriptee::SansFin(200),
         "Téléchargement arrêté de flux.mp3 : il reste trop peu de place sur le disque."},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        m_journal.clear();
        m_alertes.clear();
        PairHttpFactice pair;
        pair.Definir("/flux.mp3", c.reponse);
        m_liste.elements = {Ligne(pair.url("/flux.mp3"))};
        m_planifies.Charger();
        const QString fin = " (" + pair.url("/flux.mp3") + ")";

        const qint64 depart = Moment(2026, 3, 16, 8, 30, 5);
        Tic(depart);
        TIndyDownloadableFileAdvanced *e = m_planifies.Element(0);
        EXPECT_EQ(e->Etat, 1);
        EXPECT_EQ(m_journal,
                  (QStringList{QString(), "Début du téléchargement de flux.mp3." + fin, c.raison + fin,
                               "Erreur durant le transfert de flux.mp3." + fin,
                               "Téléchargement reprogrammé de flux.mp3 dans 10 mn." + fin}));
        EXPECT_FALSE(QFile::exists(partiel));
        EXPECT_TRUE(m_alertes.isEmpty());

        // The retry stops at the same bound.
        m_journal.clear();
        Tic(depart + 600);
        EXPECT_EQ(
            m_journal,
            (QStringList{QString(), "Début du téléchargement de flux.mp3." + fin, c.raison + fin,
                         "Erreur durant le transfert de flux.mp3." + fin, "Téléchargement annulé de flux.mp3." + fin}));
        EXPECT_EQ(e->Etat, 0);
        EXPECT_FALSE(QFile::exists(partiel));
        EXPECT_FALSE(QFile::exists(m_dossier.filePath("flux.mp3")));
        EXPECT_EQ(m_alertes.size(), 1);
        int gets = 0;
        for (const RequeteRecue &r : pair.requetes())
            gets += r.methode == "GET";
        EXPECT_EQ(gets, 2) << "one attempt a run";
        m_planifies.Liberer();
    }
}

TEST_F(TelechargementsPlanifies, WhatNeverStartsOnItsSchedule)
{
    PairHttpFactice pair;
    pair.Definir("/f.mp3", ReponseScriptee::Fichier("x"));
    TTelechargement sansNom = Ligne(pair.url("/dossier/"));
    TTelechargement inactif = Ligne(pair.url("/f.mp3"));
    inactif.Actif = false;
    TTelechargement ftps = Ligne(QStringLiteral("ftps://127.0.0.1:1/f.mp3"));
    TTelechargement sftp = Ligne(QStringLiteral("sftp://127.0.0.1:1/f.mp3"));
    m_liste.elements = {sansNom, inactif, ftps, sftp};
    m_planifies.Charger();
    Tic(Moment(2026, 3, 16, 8, 30));
    EXPECT_TRUE(m_journal.isEmpty());
    EXPECT_EQ(pair.nombreRequetes(), 0);
    for (int i = 0; i < m_planifies.Nombre(); ++i)
        EXPECT_EQ(m_planifies.Element(i)->Etat, 0);

    // By hand, sftp starts (no separator line) and its failure is cancelled
    // at once with the alert.
    m_planifies.TesterOuStopper(3);
    ASSERT_TRUE(AttendreRepos());
    ASSERT_GE(m_journal.size(), 3);
    EXPECT_EQ(m_journal.at(0), "Début du téléchargement de f.mp3. (sftp://127.0.0.1:1/f.mp3)");
    EXPECT_EQ(m_journal.last(), "Téléchargement annulé de f.mp3. (sftp://127.0.0.1:1/f.mp3)");
    EXPECT_EQ(m_alertes.size(), 1);
    EXPECT_EQ(m_planifies.Element(3)->Etat, 0);

    // By hand with no file name: a stop.
    m_journal.clear();
    m_planifies.TesterOuStopper(0);
    EXPECT_EQ(m_journal, QStringList{"Téléchargement annulé de (?). ()"});
    EXPECT_EQ(pair.nombreRequetes(), 0);
}

TEST_F(TelechargementsPlanifies, AnEmptyDownloadOrAFolderThatCannotBeWrittenFails)
{
    PairHttpFactice pair;
    pair.Definir("/vide.mp3", ReponseScriptee::Vide());
    pair.Definir("/f.mp3", ReponseScriptee::Fichier("contenu"));
    TTelechargement vide = Ligne(pair.url("/vide.mp3"));
    TTelechargement bloque = Ligne(pair.url("/f.mp3"));
    EcrireFichier(m_dossier.filePath("fichier"), "not a folder");
    bloque.Repertoire = m_dossier.filePath("fichier") + "/sous/";
    TTelechargement bon = Ligne(pair.url("/f.mp3"));
    bon.NomFichier = QStringLiteral("bon.mp3");
    // No server there, and one that never answers.
    TTelechargement injoignable = Ligne(QStringLiteral("http://127.0.0.1:1/loin.mp3"));
    pair.Definir("/muet2.mp3", ReponseScriptee::Silence());
    TTelechargement muet = Ligne(pair.url("/muet2.mp3"));
    muet.DelaiLectureMs = 1000;
    m_liste.elements = {vide, bloque, bon, injoignable, muet};
    m_planifies.Charger();
    Tic(Moment(2026, 3, 16, 8, 30));
    EXPECT_EQ(m_planifies.Element(0)->Etat, 1);
    EXPECT_EQ(m_planifies.Element(1)->Etat, 1);
    EXPECT_EQ(m_planifies.Element(2)->Etat, 2);
    EXPECT_EQ(m_planifies.Element(3)->Etat, 1);
    EXPECT_EQ(m_planifies.Element(4)->Etat, 1);
    EXPECT_EQ(m_planifies.Element(4)->Tentatives, 3);
    EXPECT_TRUE(m_journal.contains("Erreur durant le transfert de loin.mp3. (http://127.0.0.1:1/loin.mp3)"));
    EXPECT_TRUE(m_journal.contains("Erreur durant le transfert de muet2.mp3. (" + pair.url("/muet2.mp3") + ")"));
    // A failed item keeps its ".part" for its retry.
    EXPECT_TRUE(QFile::exists(m_dossier.filePath("muet2.mp3.part")));
    EXPECT_EQ(LireFichier(m_dossier.filePath("bon.mp3")), "contenu");
    EXPECT_TRUE(m_journal.contains("Erreur durant le transfert de vide.mp3. (" + pair.url("/vide.mp3") + ")"));
    EXPECT_TRUE(m_journal.contains("Erreur durant le transfert de f.mp3. (" + pair.url("/f.mp3") + ")"));
    EXPECT_TRUE(m_alertes.isEmpty());
}

namespace {

class TelechargementsPlanifiesBase : public test::FixtureBase
{
protected:
    TListesMedia listes;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        DefinirMaxTelechargements(50);
        InscrireListesMedia(RegistreListes(), listes);
    }
    void TearDown() override
    {
        RegistreListes().Vider();
        FixtureBase::TearDown();
    }
};

} // namespace

TEST_F(TelechargementsPlanifiesBase, ADuplicateIsAnInactiveRowOfItsOwnWithinTheCap)
{
    {
        Transaction t;
        for (int i = 0; i < 51; ++i)
            Executer("INSERT INTO telechargements (source, login, passe, repertoire, nom, heure, jours, actif) "
                     "VALUES (?, 'u', '', '/d', ?, 510, 1, -1)",
                     {QString("http://h/%1").arg(i), QString("f%1").arg(i)});
        ASSERT_TRUE(t.valider());
    }
    ASSERT_TRUE(ChargerListe(kListeTelechargements));
    TTelechargementsPlanifies planifies(listes.Telechargements);
    planifies.Charger();
    ASSERT_EQ(planifies.Nombre(), 50);
    EXPECT_EQ(planifies.Element(0)->Id, planifies.Element(0)->Ligne.Id) << "the row id is the engine's id";
    EXPECT_EQ(planifies.Element(0)->Fichier, "/d/f0");
    EXPECT_EQ(planifies.Element(0)->TentativesMax, 2);
    EXPECT_EQ(planifies.Element(0)->RedirectionsMax, 2);
    EXPECT_EQ(planifies.Dupliquer(0), nullptr) << "the list is full";

    planifies.Supprimer(49);
    TIndyDownloadableFileAdvanced *copie = planifies.Dupliquer(1);
    ASSERT_NE(copie, nullptr);
    EXPECT_FALSE(copie->Ligne.Actif);
    EXPECT_EQ(copie->Ligne.ModeleURL, "http://h/1");
    EXPECT_EQ(copie->Ligne.Heure, 510);
    EXPECT_EQ(copie->Ligne.Login, "u");
    EXPECT_LT(copie->Id, 0) << "no row yet";
    ASSERT_TRUE(planifies.Enregistrer());
    EXPECT_GT(copie->Ligne.Id, 0);
    EXPECT_EQ(copie->Id, copie->Ligne.Id);
    // The removed row is gone, the copy has its own, the row the cap left
    // out is kept.
    EXPECT_EQ(ValeurUnique("SELECT COUNT(*) FROM telechargements").toInt(), 51);
    EXPECT_EQ(ValeurUnique("SELECT COUNT(*) FROM telechargements WHERE source = 'http://h/1'").toInt(), 2);
    EXPECT_EQ(ValeurUnique("SELECT COUNT(*) FROM telechargements WHERE source = 'http://h/49'").toInt(), 0);
    EXPECT_EQ(ValeurUnique("SELECT COUNT(*) FROM telechargements WHERE source = 'http://h/50'").toInt(), 1);
    EXPECT_EQ(ValeurUnique("SELECT actif FROM telechargements WHERE id = ?", {copie->Ligne.Id}).toInt(), 0);
}

TEST_F(TelechargementsPlanifiesBase, ADamagedRowNeitherStartsNorHarmsTheOthers)
{
    Executer("INSERT INTO telechargements (source, login, passe, repertoire, nom, heure, jours, actif) VALUES "
             "('::', '', 'not enciphered', '', '', 'abc', 999, -1), "
             "('http://h/bon.mp3', 'u', '', '/d', 'bon.mp3', 510, 127, 0)");
    ASSERT_TRUE(ChargerListe(kListeTelechargements));
    TTelechargementsPlanifies planifies(listes.Telechargements);
    QStringList journal;
    QObject::connect(&planifies, &TTelechargementsPlanifies::Journal, [&](const QString &l) { journal << l; });
    planifies.Charger();
    ASSERT_EQ(planifies.Nombre(), 2);
    for (int minute : {0, 510})
        planifies.HorlogeTelechargementsTimer(test::UnixLocal(2026, 3, 16) + minute * 60);
    EXPECT_TRUE(journal.isEmpty());
    EXPECT_FALSE(planifies.TelechargementEnCours());
    ASSERT_TRUE(planifies.Enregistrer());
    EXPECT_EQ(ValeurUnique("SELECT COUNT(*) FROM telechargements").toInt(), 2);
    EXPECT_EQ(ValeurUnique("SELECT nom FROM telechargements WHERE source = 'http://h/bon.mp3'").toString(), "bon.mp3");
}
