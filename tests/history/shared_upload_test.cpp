// The upload of the ready titles to the publisher's shared database, on the
// scripted HTTP peer: the exact "Datas.txt" of a fixture, the form and its
// archive (read back by Python's zipfile), which titles get marked, and the
// schedule each outcome leaves; a stop while reading, and no server at all.
#include "foundation/database.h"
#include "foundation/http.h"
#include "foundation/workers.h"
#include "history/shared_upload.h"
#include "support/database_fixture.h"
#include "support/environment.h"
#include "support/fake_http_peer.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

using namespace ondi;
using test::PairHttpFactice;
using test::ReponseScriptee;

namespace {

// The archive's entry names and the bytes of "Datas.txt", as Python's
// zipfile reads them (its CRC check included); nothing without python3.
struct ArchiveLue
{
    QStringList noms;
    QByteArray datas;
    // Stays empty when the archive was read; otherwise the other two members are not filled.
    QString erreur;
};

// Pipes the archive to a small script that answers in JSON. No value means that python3 is
// missing, which lets the test skip; a failure of the script or of the archive comes back in
// erreur.
std::optional<ArchiveLue> lireArchivePython(const QByteArray &zip)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return std::nullopt;
    QProcess processus;
    // JSON cannot carry raw bytes, hence the hexadecimal text. testzip() gives None when the
    // checksums match, which becomes a JSON null.
    processus.start(python,
                    {QStringLiteral("-c"),
                     QStringLiteral("import io, json, sys, zipfile\n"
                                    "z = zipfile.ZipFile(io.BytesIO(sys.stdin.buffer.read()))\n"
                                    "print(json.dumps({'noms': z.namelist(), 'crc': z.testzip(),\n"
                                    "  'datas': z.read('Datas.txt').hex()}))\n")});
    ArchiveLue lue;
    if (!processus.waitForStarted()) {
        lue.erreur = QStringLiteral("python3 did not start");
        return lue;
    }
    processus.write(zip);
    // The script reads its input to the end, so it would wait forever with the channel open.
    processus.closeWriteChannel();
    processus.waitForFinished(30000);
    const QJsonObject objet = QJsonDocument::fromJson(processus.readAllStandardOutput()).object();
    // An empty object covers both missing output and output that is not JSON; a crc that is not
    // null names the first damaged entry.
    if (processus.exitCode() != 0 || objet.isEmpty() || !objet.value(QStringLiteral("crc")).isNull()) {
        lue.erreur = QString::fromUtf8(processus.readAllStandardError());
        return lue;
    }
    for (const QJsonValue &nom : objet.value(QStringLiteral("noms")).toArray())
        lue.noms.append(nom.toString());
    lue.datas = QByteArray::fromHex(objet.value(QStringLiteral("datas")).toString().toLatin1());
    return lue;
}

class EnvoiBDD : public test::FixtureBase
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        envoi.Adresse = pair.url(QStringLiteral("/bdd.html"));
        // Short, so that the peer's silence becomes a time-out after a second.
        envoi.DelaiLectureMs = 1000;
        envoi.OptionEnvoiBDD = true;
        // The filter sees each title's text; a spot of the station is not
        // a song and goes out as stars.
        envoi.CopierFiltresTitre = [this] {
            // The filter runs in the upload's thread while the list belongs to the test's fixture,
            // hence the mutex. The hook pendantLecture is called with the mutex held, so it must
            // not lock it again.
            return [this](const QString &texte) {
                QMutexLocker verrou(&m_mutex);
                textesFiltres.append(texte);
                if (pendantLecture)
                    pendantLecture();
                return texte.startsWith(QLatin1String("Pub Radio")) ? QString() : texte;
            };
        };
    }
    void TearDown() override
    {
        // The worker's filter uses this fixture's mutex, list and hook. Members are destroyed in
        // reverse order, so these go before envoi: the thread must have ended here, and before the
        // database goes.
        ArreterThread(envoi.ThreadEnvoiBDD, true);
        FixtureBase::TearDown();
    }

    static void artiste(qint64 id, const QString &alias, const QVariant &nom = QString(),
                        const QVariant &prenom = QString())
    {
        Executer(
            QStringLiteral("INSERT INTO diffusion_playlist_artistes (id, artiste, nom, prenom) VALUES (?, ?, ?, ?)"),
            {id, alias, nom, prenom});
    }
    // The defaults describe a title to send: ready, not sent yet and not played by its performers.
    // A test changes the one value that rules a title out.
    static void titre(qint64 id, const QString &titre, qint64 artisteId, int traite = 1, int transmis = 0,
                      int interpretesPresents = 0)
    {
        Executer(QStringLiteral("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id, traite, transmis, "
                                "interpretes_presents) VALUES (?, ?, ?, ?, ?, ?)"),
                 {id, titre, artisteId, traite, transmis, interpretesPresents});
    }

    // Ready titles that are never sent (a jingle, a title played by its
    // performers, one not ready, one already sent) around two to send: a
    // spot the filter empties and a full song.
    static void fixture()
    {
        artiste(1, QStringLiteral("*"));
        titre(10, QStringLiteral("Jingle"), 1);
        artiste(2, QStringLiteral("Zaz"), QStringLiteral("Geffroy"), QStringLiteral("Isabelle"));
        titre(11, QStringLiteral("Je veux"), 2, 1, 0, 1);
        titre(14, QStringLiteral("Eblouie par la nuit"), 2, 0);
        titre(15, QStringLiteral("On ira"), 2, 1, 1);
        artiste(3, QStringLiteral("Pub Radio"));
        titre(12, QStringLiteral("Spot"), 3);
        // The first name is a real NULL, like the composer below; both must come out as empty
        // lines.
        artiste(4, QStringLiteral("Élodie Frégé"), QStringLiteral("Frégé"), QVariant());
        // The space at the end of the title is deliberate: it is kept in "Datas.txt" but not in
        // the text given to the filter. The intro timing is set and does not appear in the upload.
        Executer(QStringLiteral(
            "INSERT INTO diffusion_playlist_titres (id, titre, artiste_id, duree, auteur, compositeur, marque, genre, "
            "support, isrc, reference_commerciale, code_barre, rondelle, piste, traite, intro_timing) "
            "VALUES (13, 'La ceinture ', 4, 185, 'Benjamin Biolay', NULL, 'Mercury', 'CHT', 'F', 'FRZ039800212', "
            "'9812345', '0602498123456', 1, 3, 1, 12.5)"));
    }

    // Two opening lines, then 15 lines for each of the two titles in id order, 32 in all. The spot
    // keeps its 15 lines, all stars, so that the next title starts where a reader counting lines
    // expects it. There is no line end after the last one.
    static QByteArray datasAttendues()
    {
        QList<QByteArray> lignes{"1.1", "2"};
        for (int i = 0; i < 15; ++i)
            lignes.append("*");
        lignes << "La ceinture "
               << "Élodie Frégé"
               << "Frégé"
               << ""
               << "185"
               << "Benjamin Biolay"
               << ""
               << "Mercury"
               << "CHT"
               << "F"
               << "FRZ039800212"
               << "9812345"
               << "0602498123456"
               << "1"
               << "3";
        return lignes.join("\r\n");
    }

    // Title 15 is marked by the fixture itself, so a result of 15 alone means that the upload
    // marked nothing.
    static QList<qint64> transmis()
    {
        QList<qint64> ids;
        Requete requete(QStringLiteral("SELECT id FROM diffusion_playlist_titres WHERE transmis = 1 ORDER BY id"));
        while (requete.suivante())
            ids.append(requete.entier(0));
        return ids;
    }

    // One tick of the timer, up to the end of its upload (the timer re-armed).
    bool uneTentative()
    {
        // The tick has to stop the timer while the upload runs, since the timer becoming active
        // again is the sign of its end. If it is still active right after the tick, the attempt
        // counts as failed.
        envoi.HorlogeEnvoiBDDTimer();
        if (envoi.HorlogeEnvoiBDD.isActive())
            return false;
        // The upload runs in its own thread and the scripted peer needs serving meanwhile, so this
        // wait does both.
        return test::AttendreEnServant([this] { return envoi.HorlogeEnvoiBDD.isActive(); });
    }

    PairHttpFactice pair;
    TEnvoiBDD envoi;
    QMutex m_mutex;
    QStringList textesFiltres;
    std::function<void()> pendantLecture;
};

} // namespace

TEST_F(EnvoiBDD, UnOKEntoureDeBlancsMarqueLesTitresLusEtAttendDixHeures)
{
    fixture();
    // The capitals and the blanks around the word test that the reply is trimmed and compared
    // without case.
    pair.Ajouter(ReponseScriptee::Statut(200, " OK \r\n"));
    // Applies the option as the checkbox does: the timer is armed for 5 minutes, 300000 ms, and
    // nothing is sent yet.
    envoi.Options_Option5Click();
    EXPECT_TRUE(envoi.HorlogeEnvoiBDD.isActive());
    EXPECT_EQ(envoi.HorlogeEnvoiBDD.interval(), 300000);

    ASSERT_TRUE(uneTentative());
    EXPECT_EQ(envoi.ThreadEnvoiBDD->Resultat(), 0);
    // 10 hours in milliseconds, 10 x 3600 x 1000, the delay after a success.
    EXPECT_EQ(envoi.HorlogeEnvoiBDD.interval(), 36000000);
    // The filter gets "artist - title" for the two titles to send, in id order, and none of the
    // titles that are held back.
    EXPECT_EQ(textesFiltres, QStringList({"Pub Radio - Spot", QStringLiteral("Élodie Frégé - La ceinture")}));
    // Only the two titles read; the jingle, the performers' title, the one
    // not ready and the one sent before are left as they were.
    EXPECT_EQ(transmis(), QList<qint64>({12, 13, 15}));

    ASSERT_EQ(pair.nombreRequetes(), 1);
    const test::RequeteRecue requete = pair.requetes().at(0);
    EXPECT_EQ(requete.methode, "POST");
    EXPECT_EQ(requete.chemin, "/bdd.html");
    EXPECT_EQ(requete.enTete("user-agent"), kUserAgent);
    const QList<test::PartieFormulaire> parties = test::PartiesFormulaire(requete);
    ASSERT_EQ(parties.size(), 1);
    EXPECT_EQ(parties.at(0).nom, "bdd");
    EXPECT_TRUE(parties.at(0).enTetes.contains("filename=\"bdd.zip\"")) << parties.at(0).enTetes.toStdString();
    EXPECT_TRUE(parties.at(0).enTetes.contains("Content-Type: application/octet-stream"))
        << parties.at(0).enTetes.toStdString();

    const std::optional<ArchiveLue> archive = lireArchivePython(parties.at(0).contenu);
    // The request, the marks and the schedule are already checked by now; a machine without
    // python3 misses just the content of the archive.
    if (!archive)
        GTEST_SKIP() << "python3 is missing: the archive was not read back";
    ASSERT_TRUE(archive->erreur.isEmpty()) << archive->erreur.toStdString();
    EXPECT_EQ(archive->noms, QStringList{"Datas.txt"});
    EXPECT_EQ(archive->datas, datasAttendues());
}

TEST_F(EnvoiBDD, UnEchecNeMarqueRienEtAttendUneHeure)
{
    // A success takes both a good status and a reply that is "ok" and nothing more. Each case
    // breaks one of these or gives no reply at all.
    const struct
    {
        const char *cas;
        ReponseScriptee reponse;
    } cas[] = {
        {"error", ReponseScriptee::Statut(200, "error")},
        {"ok inside a longer reply", ReponseScriptee::Statut(200, "ok, but not stored")},
        {"ok with an error status", ReponseScriptee::Statut(500, "ok")},
        {"time-out", ReponseScriptee::Silence()},
        {"closed without a reply", ReponseScriptee::FermerSansReponse()},
    };
    fixture();
    // A failure marks nothing, so titles 12 and 13 are still waiting and each case uploads them
    // afresh without a new fixture.
    for (const auto &c : cas) {
        SCOPED_TRACE(c.cas);
        pair.Ajouter(c.reponse);
        ASSERT_TRUE(uneTentative());
        EXPECT_EQ(envoi.ThreadEnvoiBDD->Resultat(), -1);
        // One hour in milliseconds, against ten after a success.
        EXPECT_EQ(envoi.HorlogeEnvoiBDD.interval(), 3600000);
        EXPECT_EQ(transmis(), QList<qint64>{15});
    }
    // One request per case: a failed attempt is not repeated before the next tick.
    EXPECT_EQ(pair.nombreRequetes(), int(std::size(cas)));
}

TEST_F(EnvoiBDD, RienAEnvoyerNeFaitAucuneRequete)
{
    fixture();
    // Titles 12 and 13 are the two the fixture has to send; without them the selection is empty.
    Executer(QStringLiteral("UPDATE diffusion_playlist_titres SET traite = 0 WHERE id IN (12, 13)"));
    ASSERT_TRUE(uneTentative());
    // Nothing to send counts as a success, with its 10-hour delay, and not even a connection is
    // opened.
    EXPECT_EQ(envoi.ThreadEnvoiBDD->Resultat(), 0);
    EXPECT_EQ(envoi.ThreadEnvoiBDD->NombreTitres(), 0);
    EXPECT_EQ(envoi.HorlogeEnvoiBDD.interval(), 36000000);
    EXPECT_EQ(pair.nombreConnexions(), 0);
}

TEST_F(EnvoiBDD, UnArretPendantLaLectureNEnvoieEtNeMarqueRien)
{
    fixture();
    // The peer would accept the upload, so titles sent in spite of the stop would end up marked
    // and fail the test.
    pair.Ajouter(ReponseScriptee::Statut(200, "ok"));
    // The hook is called by the filter, inside the upload's own thread, so the current thread is
    // the worker to stop.
    pendantLecture = [] { static_cast<TThreadTravail *>(QThread::currentThread())->Terminer(); };
    envoi.HorlogeEnvoiBDDTimer();
    // uneTentative() cannot serve here: it waits for the timer to be armed again, which a stopped
    // upload does not do.
    ASSERT_TRUE(test::AttendreEnServant([this] { return !envoi.ThreadEnvoiBDD.Occupe(); }));
    // Two titles were due and one was filtered: the stop is noticed between two titles, not at the
    // end of the reading.
    EXPECT_EQ(textesFiltres.size(), 1);
    EXPECT_EQ(pair.nombreConnexions(), 0);
    EXPECT_EQ(transmis(), QList<qint64>{15});
    // Whoever stopped the upload decides the schedule.
    EXPECT_FALSE(envoi.HorlogeEnvoiBDD.isActive());
}

TEST_F(EnvoiBDD, UnTitrePretPendantLEnvoiAttendLeSuivant)
{
    fixture();
    envoi.DelaiLectureMs = kDelaiLectureEnvoiBDDMs;
    // The delay holds the reply back long enough for title 14 to become ready while the upload is
    // under way.
    pair.Ajouter(ReponseScriptee::Statut(200, "ok").Delai(100));
    // Set in the upload's thread and read in the test's, hence atomic.
    std::atomic<bool> lecture{false};
    pendantLecture = [&lecture] { lecture = true; };
    envoi.HorlogeEnvoiBDDTimer();
    ASSERT_TRUE(test::Attendre([&lecture] { return lecture.load(); }));
    // Waits for the end of the reading, then lands before the reply.
    Executer(QStringLiteral("UPDATE diffusion_playlist_titres SET traite = 1 WHERE id = 14"));
    ASSERT_TRUE(test::AttendreEnServant([this] { return envoi.HorlogeEnvoiBDD.isActive(); }));
    EXPECT_EQ(envoi.ThreadEnvoiBDD->Resultat(), 0);
    // Title 14 was ready by the time of the reply but had not been read. The marks must follow the
    // titles read, or it would count as sent without having left.
    EXPECT_EQ(envoi.ThreadEnvoiBDD->NombreTitres(), 2);
    EXPECT_EQ(transmis(), QList<qint64>({12, 13, 15}));
}

TEST_F(EnvoiBDD, DecocherArreteLHorlogeEtLEnvoiEnCours)
{
    fixture();
    // A minute, so that the upload cannot time out by itself before the option is unticked.
    envoi.DelaiLectureMs = 60000;
    pair.Ajouter(ReponseScriptee::Silence());
    envoi.Options_Option5Click();
    envoi.HorlogeEnvoiBDDTimer();
    // Unticking has to meet a request already received and waiting for its reply, not an upload
    // that has yet to start.
    ASSERT_TRUE(test::Attendre([this] { return pair.nombreRequetes() == 1; }));
    // The handler reads the option's value, so it is changed first, as a click would do.
    envoi.OptionEnvoiBDD = false;
    envoi.Options_Option5Click();
    // The thread is already gone when the handler returns; no further wait is needed.
    EXPECT_FALSE(envoi.ThreadEnvoiBDD);
    EXPECT_FALSE(envoi.HorlogeEnvoiBDD.isActive());
    EXPECT_EQ(transmis(), QList<qint64>{15});
    // Ticked again: the first upload comes 5 minutes later.
    envoi.OptionEnvoiBDD = true;
    envoi.Options_Option5Click();
    EXPECT_EQ(envoi.HorlogeEnvoiBDD.interval(), 300000);
    EXPECT_TRUE(envoi.HorlogeEnvoiBDD.isActive());
}

namespace {

// Qt calls a message handler in the thread that logs, so the list needs a lock. The handler is a
// plain function and cannot capture, which is why both are globals.
QMutex g_mutexMessages;
QStringList g_messages;

void capturer(QtMsgType, const QMessageLogContext &contexte, const QString &message)
{
    // Keeps the upload's own category and drops the rest, so that other messages cannot disturb
    // the count.
    if (QLatin1String(contexte.category) == QLatin1String("ondivelkaster.history.shared")) {
        QMutexLocker verrou(&g_mutexMessages);
        g_messages.append(message);
    }
}

} // namespace

TEST_F(EnvoiBDD, SansServeurNiRequeteNiHorlogeEtUnSeulMessage)
{
    fixture();
    // An empty server name gives an empty address, which is what ServeurDefini() reports as no
    // server.
    envoi.Adresse = AdresseBaseCommune(QString());
    ASSERT_FALSE(envoi.ServeurDefini());
    g_messages.clear();
    const QtMessageHandler ancien = qInstallMessageHandler(capturer);
    // The key is off by default without a server; ticked or not, nothing
    // runs.
    TClesConfiguration cles = ClesConfigurationEnvoiBDD(envoi);
    ASSERT_EQ(cles.size(), 1u);
    EXPECT_EQ(cles.at(0).cle, QStringLiteral("Option envoi BDD"));
    // Loads the key with nothing stored for it, which gives the option its default value.
    cles.at(0).lire();
    EXPECT_FALSE(envoi.OptionEnvoiBDD);
    envoi.OptionEnvoiBDD = true;
    envoi.Options_Option5Click();
    EXPECT_FALSE(envoi.HorlogeEnvoiBDD.isActive());
    // The timer is not armed, so the tick is called by hand: it must refuse to start an upload
    // too.
    envoi.HorlogeEnvoiBDDTimer();
    // Put back before the checks, so that their own output and later tests use the usual handler.
    qInstallMessageHandler(ancien);
    EXPECT_FALSE(envoi.ThreadEnvoiBDD);
    EXPECT_FALSE(envoi.HorlogeEnvoiBDD.isActive());
    EXPECT_EQ(pair.nombreConnexions(), 0);
    // Both the click and the tick found no server, yet one message is logged, not one per call.
    EXPECT_EQ(g_messages.size(), 1) << g_messages.join(u'\n').toStdString();
}

TEST_F(EnvoiBDD, AvecUnServeurLOptionEstCocheeEtAppliqueeAuChargement)
{
    TClesConfiguration cles = ClesConfigurationEnvoiBDD(envoi);
    // Starts unticked, so that the value checked below can come from nothing but the load.
    envoi.OptionEnvoiBDD = false;
    cles.at(0).lire();
    EXPECT_TRUE(envoi.OptionEnvoiBDD);
    // Loading the key also applies it: the timer is armed without a click.
    EXPECT_TRUE(envoi.HorlogeEnvoiBDD.isActive());
    EXPECT_EQ(envoi.HorlogeEnvoiBDD.interval(), 300000);
}

TEST(AdresseBaseCommune, PageEtConsultationDUnTitre)
{
    EXPECT_EQ(AdresseBaseCommune(QStringLiteral("bdd.example.org")), "https://bdd.example.org/bdd.html");
    EXPECT_EQ(AdresseBaseCommune(QString()), QString());
    // The values are encoded as a form does, in UTF-8: "É" becomes %C3%89 and a space becomes "+".
    // The "&" and "?" of a name must be escaped, or "&" would start another parameter.
    EXPECT_EQ(AdresseConsultationTitre(QStringLiteral("https://h/bdd.html"), QStringLiteral("Élodie & Co"),
                                       QStringLiteral("Qui ? Où ?")),
              "https://h/bdd.html?artiste=%C3%89lodie+%26+Co&titre=Qui+%3F+O%C3%B9+%3F");
}
