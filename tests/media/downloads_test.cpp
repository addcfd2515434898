// The downloads engine against the scripted HTTP peer: resume from the
// ".part" with its 4096-byte overlap, restarts when the server cannot or does
// not serve the range, retries, redirects one by one, errors and stops.
#include "media/downloads.h"
#include "support/environment.h"
#include "support/fake_http_peer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace ondi;
using namespace ondi::test;

namespace {

// The generator is seeded, so the same size and seed give the same bytes in each run and a
// mismatch can be reproduced. The buffer starts uninitialized because the loop overwrites each
// byte.
QByteArray Aleatoire(qsizetype taille, quint32 graine)
{
    QRandomGenerator generateur(graine);
    QByteArray octets(taille, Qt::Uninitialized);
    for (char &c : octets)
        c = char(generateur.bounded(256));
    return octets;
}

// What the engine's signals said about one item.
struct Journal
{
    // This list and the next one grow together, one entry per OnBeginWork, so the same index in
    // both describes the same start of work.
    QList<qint64> reprisesAuDebut;
    QList<qint64> taillesAuDebut;
    // One entry per OnWork, in order: the last is where the transfer ended, and the largest is the
    // furthest it reported.
    QList<qint64> positions;
    QStringList redirections;
    int reussites = 0;
    int echecs = 0;
    int suspensions = 0;
    int finsTravail = 0;
};

// Each TEST_F gets its own directory, engine and journal. A test that runs several cases in one
// body has to reset the journal and clear the engine itself, because all its items write to the
// same target path.
class Telechargements : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dossier.isValid());
        QObject::connect(&m_moteur, &TIndyDownloads::OnBeginWork, [this](TIndyDownloadableFile *e) {
            m_journal.reprisesAuDebut << e->Reprise;
            m_journal.taillesAuDebut << e->Taille;
        });
        QObject::connect(&m_moteur, &TIndyDownloads::OnWork,
                         [this](TIndyDownloadableFile *e) { m_journal.positions << e->Position; });
        QObject::connect(&m_moteur, &TIndyDownloads::OnEndWork, [this] { ++m_journal.finsTravail; });
        QObject::connect(&m_moteur, &TIndyDownloads::OnRedirect,
                         [this](TIndyDownloadableFile *e) { m_journal.redirections << e->URL; });
        QObject::connect(&m_moteur, &TIndyDownloads::OnSucceeded, [this] { ++m_journal.reussites; });
        QObject::connect(&m_moteur, &TIndyDownloads::OnFailed, [this] { ++m_journal.echecs; });
        QObject::connect(&m_moteur, &TIndyDownloads::OnSuspended, [this] { ++m_journal.suspensions; });
    }

    // The fixture does not create the two subdirectories. Tests that plant a ".part" call mkpath
    // first; the others rely on the engine to create them.
    QString Cible() const { return m_dossier.filePath(QStringLiteral("sous/dossier/cible.bin")); }

    // Ownership passes to the engine with the unique_ptr, so the returned pointer is only borrowed
    // and must not be used after Vider(). The id of -1 lets the engine number the item, 0 is its
    // Debit and 5000 its DelaiLecture.
    TIndyDownloadableFile *Element(const QString &url, int tentatives = 1, int redirections = 0,
                                   const QString &login = {}, const QString &passe = {})
    {
        return m_moteur.Ajouter(std::make_unique<TIndyDownloadableFile>(m_moteur, url, login, passe, Cible(), -1, 0,
                                                                        tentatives, redirections, 5000, false, true));
    }

    // Runs the event loop until the run has ended (succeeded or failed).
    bool AttendreFin(TIndyDownloadableFile *e, int delaiMs = 15000)
    {
        // Two things must hold: an outcome has been counted and the item's worker is no longer
        // busy. The counters add up, so a second run in the same test needs a fresh journal, or
        // the first outcome would satisfy half of the test at once. A suspension is not an end
        // here and would run into the time-out.
        return Attendre(
            [&] {
                QCoreApplication::processEvents();
                return m_journal.reussites + m_journal.echecs > 0 && !e->Tache.Occupe();
            },
            delaiMs);
    }

    QTemporaryDir m_dossier;
    // Declared after the directory, so it is destroyed before it, while the files it may still
    // hold have a place to be.
    TIndyDownloads m_moteur;
    Journal m_journal;
};

} // namespace

TEST_F(Telechargements, ResumesFromThePartOrRestartsFromZero)
{
    const QByteArray source = Aleatoire(50000, 1);
    struct Cas
    {
        const char *nom;
        QByteArray partiel; // the ".part" before the start
        // The first flag is whether the peer announces Accept-Ranges; the second is whether it
        // really answers a Range request with the range rather than with a 200 and the whole file.
        bool accepteRanges;
        bool sertPlages;
        QByteArray plageAttendue; // the GET's Range header, empty: none
        qint64 repriseAuDebut;
    };
    // The last 4096 bytes of a ".part" are fetched again: spoil them, so
    // only a resume that rewinds gives the source back.
    const QByteArray abime = source.left(5904) + QByteArray(4096, '!');
    // With 10000 bytes on disk the resume starts at 10000 - 4096 = 5904. With 3000 the subtraction
    // would go below zero, so it starts at 0 but still sends a Range. In the fourth case the range
    // is asked for and the whole file comes back, so the 5904 bytes kept so far must be dropped,
    // or the target would hold them twice.
    const Cas cas[] = {
        {"10000 bytes, ranges served", abime, true, true, "bytes=5904-", 5904},
        {"3000 bytes, resumed from 0", QByteArray(3000, '!'), true, true, "bytes=0-", 0},
        {"no Accept-Ranges: the whole file again", abime, false, true, {}, 0},
        {"a 200 for a range: restarted from 0", abime, true, false, "bytes=5904-", 0},
        {"no .part", {}, true, true, {}, 0},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        m_journal = {};
        PairHttpFactice pair;
        pair.Definir("/f.bin", ReponseScriptee::Fichier(source, c.accepteRanges, c.sertPlages));
        TIndyDownloadableFile *e = Element(pair.url("/f.bin"));
        // The ".part" of an earlier run that was cut: a retry keeps it.
        QDir().mkpath(QFileInfo(Cible()).absolutePath());
        // A null array means no ".part" at all, which differs from an empty one; the last case
        // relies on this.
        if (!c.partiel.isNull())
            EcrireFichier(Cible() + ".part", c.partiel);
        // The item enters at the retry step with its state set by hand, instead of going through
        // Demarrer(), so the planted ".part" is treated as left by a previous attempt.
        e->Etat = 3;
        e->LancerTentative(false);
        ASSERT_TRUE(AttendreFin(e));
        EXPECT_EQ(m_journal.reussites, 1);
        EXPECT_EQ(e->Etat, 2);
        EXPECT_EQ(LireFichier(Cible()), source);
        EXPECT_FALSE(QFile::exists(Cible() + ".part"));
        const QList<RequeteRecue> requetes = pair.requetes();
        ASSERT_FALSE(requetes.isEmpty());
        EXPECT_EQ(requetes.last().methode, "GET");
        // The GET is the last request, since a HEAD can only come before it.
        EXPECT_EQ(requetes.last().enTete("range"), c.plageAttendue);
        // The HEAD is sent only when there is a ".part" to resume: it tells whether the server
        // takes ranges before one is asked for. Without a ".part" the GET goes out directly.
        EXPECT_EQ(requetes.first().methode, c.partiel.isNull() ? "GET" : "HEAD");
        // Exactly one start is expected even when a 200 answers a range, so the fall back to 0 is
        // settled before OnBeginWork reports the resume offset.
        ASSERT_EQ(m_journal.reprisesAuDebut.size(), 1);
        EXPECT_EQ(m_journal.reprisesAuDebut.first(), c.repriseAuDebut);
        EXPECT_EQ(m_journal.taillesAuDebut.first(), source.size());
        ASSERT_FALSE(m_journal.positions.isEmpty());
        EXPECT_EQ(m_journal.positions.last(), source.size());
        // Progress counts from the start of the file and not from the start of this reply, so it
        // is never below the resume offset.
        EXPECT_GE(m_journal.positions.first(), c.repriseAuDebut);
        EXPECT_EQ(e->Position, e->Taille);
        // The next case uses the same target path, so both the item and the finished file have to
        // go first.
        m_moteur.Vider();
        QFile::remove(Cible());
    }
}

TEST_F(Telechargements, CutTransfersAreRetriedThenFail)
{
    const QByteArray source = Aleatoire(40000, 2);
    {
        SCOPED_TRACE("a cut, then the second attempt resumes and completes");
        PairHttpFactice pair;
        // Ajouter queues replies in the order they will be used, whereas Definir ties one reply to
        // a path. The queue therefore has to match the engine's requests: the cut GET, then the
        // retry's HEAD and GET.
        pair.Ajouter(ReponseScriptee::Fichier(source).CouperApres(20000));
        pair.Ajouter(ReponseScriptee::Fichier(source)); // HEAD
        pair.Ajouter(ReponseScriptee::Fichier(source)); // GET
        TIndyDownloadableFile *e = Element(pair.url("/f.bin"), 2);
        e->Demarrer();
        ASSERT_TRUE(AttendreFin(e));
        EXPECT_EQ(e->Etat, 2);
        // Tentatives counts the attempts made, including the first: one cut and one success give
        // 2.
        EXPECT_EQ(e->Tentatives, 2);
        EXPECT_EQ(LireFichier(Cible()), source);
        ASSERT_EQ(pair.nombreRequetes(), 3);
        // 20000 bytes arrived before the cut, and 20000 - 4096 = 15904. Index 2 is the second GET,
        // after the HEAD.
        EXPECT_EQ(pair.requetes().at(2).enTete("range"), "bytes=15904-");
        m_moteur.Vider();
        QFile::remove(Cible());
    }
    {
        SCOPED_TRACE("cut every time: two retries, then OnFailed after the third attempt");
        m_journal = {};
        PairHttpFactice pair;
        // 1000 bytes is less than the overlap, so each retry goes back to 0 and gets no further
        // than the one before.
        pair.Definir("/f.bin", ReponseScriptee::Fichier(source).CouperApres(1000));
        TIndyDownloadableFile *e = Element(pair.url("/f.bin"), 2);
        e->Demarrer();
        ASSERT_TRUE(AttendreFin(e));
        EXPECT_EQ(m_journal.echecs, 1);
        EXPECT_EQ(m_journal.reussites, 0);
        EXPECT_EQ(e->Etat, 1);
        // The limit passed to Element counts retries, so a limit of 2 allows three attempts and
        // the counter ends one above the limit.
        EXPECT_EQ(e->Tentatives, 3);
        // Only GETs are counted, because each retry may also send a HEAD about its ".part".
        int gets = 0;
        for (const RequeteRecue &r : pair.requetes())
            gets += r.methode == "GET";
        EXPECT_EQ(gets, 3);
        EXPECT_FALSE(QFile::exists(Cible()));
        // The failed item keeps its ".part" until it is cancelled.
        EXPECT_TRUE(QFile::exists(Cible() + ".part"));
        e->Annuler();
        EXPECT_EQ(e->Etat, 0);
        EXPECT_FALSE(QFile::exists(Cible() + ".part"));
    }
}

TEST_F(Telechargements, AnErrorAfterTheLastByteCountsAsDone)
{
    // The item is never started and nothing connects to this address; the test plays the worker by
    // handing its messages to the engine.
    TIndyDownloadableFile *e = Element(QStringLiteral("http://127.0.0.1:9/f.bin"), 2);
    QDir().mkpath(QFileInfo(Cible()).absolutePath());
    EcrireFichier(Cible() + ".part", "complete");
    e->Etat = 3;
    // One attempt of a possible three has been used, so a retry would still be allowed. The
    // success below shows that a complete file takes precedence over retrying.
    e->Tentatives = 1;
    // The start message carries the size and the progress message the position. Both are 8, the
    // length of "complete", so when the error comes nothing is left to fetch and the ".part"
    // becomes the target.
    m_moteur.TraiterMessage(WM_TELECHARGEMENT_DEBUT, e->Id, 8);
    m_moteur.TraiterMessage(WM_TELECHARGEMENT_PROGRESSION, e->Id, 8);
    m_moteur.TraiterMessage(WM_TELECHARGEMENT_ERREUR, e->Id, 0);
    EXPECT_EQ(m_journal.reussites, 1);
    EXPECT_EQ(e->Etat, 2);
    EXPECT_EQ(LireFichier(Cible()), "complete");
    // A message for no item of the list changes nothing.
    m_moteur.TraiterMessage(WM_TELECHARGEMENT_ERREUR, e->Id + 100, 0);
    EXPECT_EQ(m_journal.echecs, 0);
}

TEST_F(Telechargements, FailuresSaveNothingAsTheTarget)
{
    struct Cas
    {
        const char *nom;
        ReponseScriptee reponse;
    };
    // The first two cases carry a body, which must not end up in the target as if it were the
    // file.
    const Cas cas[] = {
        {"404", ReponseScriptee::Statut(404, "not here")},
        {"500", ReponseScriptee::Statut(500, "broken")},
        {"connection closed without a reply", ReponseScriptee::FermerSansReponse()},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        m_journal = {};
        PairHttpFactice pair;
        pair.Definir("/f.bin", c.reponse);
        TIndyDownloadableFile *e = Element(pair.url("/f.bin"), 1);
        e->Demarrer();
        ASSERT_TRUE(AttendreFin(e));
        EXPECT_EQ(m_journal.echecs, 1);
        EXPECT_EQ(e->Etat, 1);
        // An HTTP error is retried just like a dropped connection: a limit of 1 gives two
        // attempts.
        EXPECT_EQ(e->Tentatives, 2);
        EXPECT_FALSE(QFile::exists(Cible()));
        m_moteur.Vider();
        EXPECT_FALSE(QFile::exists(Cible() + ".part")) << "removing an item deletes its .part";
    }
    {
        SCOPED_TRACE("another scheme fails instead of running for ever");
        m_journal = {};
        // No peer is needed, because the scheme alone decides the outcome. Without a reported
        // failure, AttendreFin would time out.
        TIndyDownloadableFile *e = Element(QStringLiteral("gopher://127.0.0.1/f.bin"), 1);
        e->Demarrer();
        ASSERT_TRUE(AttendreFin(e));
        EXPECT_EQ(e->Etat, 1);
    }
}

// A volume of 200 MiB (a floor of 10 MiB) with 14 MiB free before the
// ".part", so that a download may write about 3 MiB: the floor is reached
// without filling the real disk.
class VolumeEtroit
{
public:
    // The path is captured by value, and each probe measures the ".part" again: the free space
    // shrinks as the download writes. A file that does not exist yet has size 0, which leaves the
    // full 14 MiB.
    explicit VolumeEtroit(const QString &partiel)
    {
        TIndyDownloads::DefinirSondeEspace([partiel](const QString &) {
            return TEspaceDisque{kLibre - QFileInfo(partiel).size(), 200 * kMio};
        });
    }
    // The probe is static, shared by all engines in the process. Left in place, it would make
    // later tests see the narrow volume too.
    ~VolumeEtroit() { TIndyDownloads::DefinirSondeEspace({}); }
    // A copy would clear the shared probe when destroyed, while the first object still counted on
    // it.
    VolumeEtroit(const VolumeEtroit &) = delete;
    VolumeEtroit &operator=(const VolumeEtroit &) = delete;

    static constexpr qint64 kMio = 1024 * 1024;
    static constexpr qint64 kLibre = 14 * kMio;
};

TEST_F(Telechargements, AReplyPastItsAnnouncedLengthOrTheDiskFloorFailsTheRunAndLeavesNoPart)
{
    const QByteArray source = Aleatoire(10000, 5);
    const QByteArray abime = source.left(5904) + QByteArray(4096, '!');
    struct Cas
    {
        const char *nom;
        ReponseScriptee reponse;
        QByteArray partiel;       // the ".part" a retry starts from
        int motif;                // the bound reached, or -1: a success
        qint64 ecritAuPlus;       // the most the ".part" may have held
        QByteArray plageAttendue; // the GET's Range header
    };
    // In the second case the range 5904-9999 leaves 4096 bytes to come, so the file may not pass
    // 10000. The third announces no length, so only free space can stop it, and 5 MiB is a loose
    // ceiling above what the floor allows. The last is the control: the same resume from a server
    // that keeps to its range has to succeed under the same narrow volume.
    const Cas cas[] = {
        {"an endless chunked body under a Content-Length of 100000",
         ReponseScriptee::SansFin(200, {{"Content-Length", "100000"}, {"Transfer-Encoding", "chunked"}}),
         {},
         ArretLongueurDepassee,
         100000,
         {}},
        {"an endless resume past the total of its Content-Range",
         ReponseScriptee::SansFin(206, {{"Accept-Ranges", "bytes"}, {"Content-Range", "bytes 5904-9999/10000"}}), abime,
         ArretLongueurDepassee, 10000, "bytes=5904-"},
        {"an endless body with no length stops at the disk floor",
         ReponseScriptee::SansFin(200),
         {},
         ArretDisquePlein,
         5 * VolumeEtroit::kMio,
         {}},
        {"an honest server's resume completes", ReponseScriptee::Fichier(source), abime, -1, 10000, "bytes=5904-"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        m_journal = {};
        // Built anew for each case and gone at the end of the loop body, so the probe is withdrawn
        // before the next case installs its own.
        const VolumeEtroit volume(Cible() + ".part");
        PairHttpFactice pair;
        pair.Definir("/f.bin", c.reponse);
        // Two retries are allowed, so the single attempt checked below shows that the run was
        // ended on purpose and not for lack of retries.
        TIndyDownloadableFile *e = Element(pair.url("/f.bin"), 2);
        QDir().mkpath(QFileInfo(Cible()).absolutePath());
        if (!c.partiel.isNull())
            EcrireFichier(Cible() + ".part", c.partiel);
        e->Etat = 3;
        e->LancerTentative(false);
        ASSERT_TRUE(AttendreFin(e, 30000));
        if (c.motif < 0) {
            EXPECT_EQ(e->Etat, 2);
            EXPECT_EQ(LireFichier(Cible()), source);
        } else {
            EXPECT_EQ(m_journal.echecs, 1);
            EXPECT_EQ(e->Etat, 1);
            EXPECT_EQ(e->Motif, c.motif);
            // The run ends with this attempt: another would write the same
            // bytes again.
            EXPECT_EQ(e->Tentatives, 1);
            EXPECT_FALSE(QFile::exists(Cible()));
        }
        // Unlike a cut transfer, which keeps its ".part" for later, a run stopped by one of these
        // bounds deletes it.
        EXPECT_FALSE(QFile::exists(Cible() + ".part"));
        ASSERT_FALSE(m_journal.positions.isEmpty());
        // The ".part" is gone by now, so the highest reported position stands in for its largest
        // size. The assertion before it matters: max_element on an empty list gives an iterator
        // that must not be dereferenced.
        EXPECT_LE(*std::max_element(m_journal.positions.begin(), m_journal.positions.end()), c.ecritAuPlus);
        int gets = 0;
        for (const RequeteRecue &r : pair.requetes())
            if (r.methode == "GET") {
                ++gets;
                EXPECT_EQ(r.enTete("range"), c.plageAttendue);
            }
        EXPECT_EQ(gets, 1);
        m_moteur.Vider();
        QFile::remove(Cible());
    }
}

TEST(TelechargementsPlancher, TheFloorIsAShareOfASmallVolumeAndAFixedMarginOfALargeOne)
{
    constexpr qint64 mio = 1024 * 1024;
    // The share is one twentieth: 200 / 20 = 10 MiB. At 10240 MiB it reaches 512 MiB, where the
    // fixed margin takes over, so 2 TiB gives the same 512. An unknown size of -1 gives no floor.
    EXPECT_EQ(TIndyDownloads::PlancherDisque(200 * mio), 10 * mio);
    EXPECT_EQ(TIndyDownloads::PlancherDisque(10240 * mio), 512 * mio);
    EXPECT_EQ(TIndyDownloads::PlancherDisque(qint64(2) * 1024 * 1024 * mio), 512 * mio);
    EXPECT_EQ(TIndyDownloads::PlancherDisque(-1), 0);
}

TEST_F(Telechargements, AnEmptyBodyGivesAnEmptyTarget)
{
    PairHttpFactice pair;
    pair.Definir("/vide", ReponseScriptee::Vide());
    TIndyDownloadableFile *e = Element(pair.url("/vide"));
    e->Demarrer();
    ASSERT_TRUE(AttendreFin(e));
    EXPECT_EQ(e->Etat, 2);
    // Checked separately because QFileInfo also reports size 0 for a file that does not exist.
    EXPECT_TRUE(QFile::exists(Cible()));
    EXPECT_EQ(QFileInfo(Cible()).size(), 0);
}

TEST_F(Telechargements, BasicAuthenticationOnlyWithAUserAndOnlyToTheFirstHost)
{
    const QByteArray source = Aleatoire(1000, 3);
    {
        SCOPED_TRACE("empty user: no Authorization");
        PairHttpFactice pair;
        pair.Definir("/f.bin", ReponseScriptee::Fichier(source));
        // A password without a user: the header must depend on the user alone.
        TIndyDownloadableFile *e = Element(pair.url("/f.bin"), 1, 0, QString(), QStringLiteral("secret"));
        e->Demarrer();
        ASSERT_TRUE(AttendreFin(e));
        EXPECT_EQ(e->Etat, 2);
        ASSERT_EQ(pair.nombreRequetes(), 1);
        const RequeteRecue r = pair.requetes().first();
        EXPECT_FALSE(r.aEnTete("authorization"));
        EXPECT_EQ(r.enTete("user-agent"), "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)");
        EXPECT_EQ(r.enTete("accept"), "text/html, */*");
        m_moteur.Vider();
    }
    {
        SCOPED_TRACE("a user: Basic to the first host, nothing to the host it redirects to");
        m_journal = {};
        PairHttpFactice pair;
        // The same peer and port under another host name. The credentials are withheld by
        // comparing names, even though both lead to the same machine.
        const QByteArray ailleurs = QStringLiteral("http://localhost:%1/f.bin").arg(pair.port()).toUtf8();
        pair.Definir("/depart", ReponseScriptee::Redirection(ailleurs));
        pair.Definir("/f.bin", ReponseScriptee::Fichier(source));
        TIndyDownloadableFile *e = Element(pair.url("/depart"), 1, 2, QStringLiteral("u"), QStringLiteral("p"));
        e->Demarrer();
        ASSERT_TRUE(AttendreFin(e));
        EXPECT_EQ(e->Etat, 2);
        EXPECT_EQ(LireFichier(Cible()), source);
        ASSERT_EQ(pair.nombreRequetes(), 2);
        // "dTpw" is the Base64 form of "u:p".
        EXPECT_EQ(pair.requetes().at(0).enTete("authorization"), "Basic dTpw");
        EXPECT_FALSE(pair.requetes().at(1).aEnTete("authorization"));
        EXPECT_EQ(m_journal.redirections, QStringList{QString::fromUtf8(ailleurs)});
        EXPECT_EQ(e->URL, QString::fromUtf8(ailleurs));
    }
}

TEST_F(Telechargements, RedirectsAreFollowedOneByOneUpToTheLimit)
{
    const QByteArray source = Aleatoire(3000, 4);
    {
        SCOPED_TRACE("two hops within a limit of two");
        PairHttpFactice pair;
        // The chain is /r1 to /r2 to /rfin, and the returned path is its start, /r1. Two hops use
        // up the limit exactly.
        const QByteArray debut = pair.DefinirChaineRedirections("/r", 2, ReponseScriptee::Fichier(source));
        TIndyDownloadableFile *e = Element(pair.url(QString::fromLatin1(debut)), 1, 2);
        e->Demarrer();
        ASSERT_TRUE(AttendreFin(e));
        EXPECT_EQ(e->Etat, 2);
        EXPECT_EQ(LireFichier(Cible()), source);
        EXPECT_EQ(m_journal.redirections, (QStringList{pair.url("/r2"), pair.url("/rfin")}));
        EXPECT_EQ(e->URL, pair.url("/rfin"));
        m_moteur.Vider();
        QFile::remove(Cible());
    }
    {
        SCOPED_TRACE("a limit of one: each attempt stops after its hop, the retry starts from the new address");
        m_journal = {};
        PairHttpFactice pair;
        const QByteArray debut = pair.DefinirChaineRedirections("/r", 3, ReponseScriptee::Fichier(source));
        TIndyDownloadableFile *e = Element(pair.url(QString::fromLatin1(debut)), 1, 1);
        e->Demarrer();
        ASSERT_TRUE(AttendreFin(e));
        EXPECT_EQ(e->Etat, 1);
        // The signal comes only for a hop that is followed; the redirect that exceeds the limit is
        // not reported.
        EXPECT_EQ(m_journal.redirections, (QStringList{pair.url("/r2"), pair.url("/r3")}));
        QList<QByteArray> chemins; // of the GETs (a retry asks HEAD about its .part first)
        for (const RequeteRecue &r : pair.requetes())
            if (r.methode == "GET")
                chemins << r.chemin;
        // The first attempt gets /r1, follows to /r2 and is redirected again, which is one hop too
        // many. The item's URL is now /r2, so the retry gets /r2, follows to /r3 and stops there
        // in the same way.
        EXPECT_EQ(chemins, (QList<QByteArray>{"/r1", "/r2", "/r2", "/r3"}));
        EXPECT_FALSE(QFile::exists(Cible()));
        m_moteur.Vider();
    }
    {
        SCOPED_TRACE("a redirect to ftp is not followed");
        m_journal = {};
        PairHttpFactice pair;
        pair.Definir("/f", ReponseScriptee::Redirection("ftp://127.0.0.1/f.bin"));
        // The limit of 5 is far from reached, so the failure can only come from the scheme.
        TIndyDownloadableFile *e = Element(pair.url("/f"), 1, 5);
        e->Demarrer();
        ASSERT_TRUE(AttendreFin(e));
        EXPECT_EQ(e->Etat, 1);
        EXPECT_TRUE(m_journal.redirections.isEmpty());
    }
}

TEST_F(Telechargements, AStoppedTransferIsSuspendedUntilCancelled)
{
    PairHttpFactice pair;
    pair.Definir("/gros", ReponseScriptee::Volumineuse(50 * 1024 * 1024));
    // Built directly, because Element fixes the id and the Debit: this item needs the id 7 and a
    // Debit of 256.
    TIndyDownloadableFile *e = m_moteur.Ajouter(std::make_unique<TIndyDownloadableFile>(
        m_moteur, pair.url("/gros"), QString(), QString(), Cible(), 7, 256, 2, 0, 5000, false, true));
    EXPECT_EQ(e->Id, 7);
    e->Demarrer();
    // Waits for the first bytes, so that the stop falls in the middle of the body and a ".part"
    // exists.
    ASSERT_TRUE(Attendre([&] {
        QCoreApplication::processEvents();
        return e->Position > 0;
    }));
    EXPECT_EQ(e->Taille, 50 * 1024 * 1024);
    // This stops the worker and not the item, which is why the result is a suspension with the
    // ".part" kept, and not a cancel.
    e->Tache->Terminer();
    ASSERT_TRUE(Attendre(
        [&] {
            QCoreApplication::processEvents();
            return m_journal.suspensions == 1;
        },
        2000));
    EXPECT_EQ(e->Etat, 3);
    EXPECT_TRUE(QFile::exists(Cible() + ".part"));
    e->Annuler();
    EXPECT_EQ(e->Etat, 0);
    EXPECT_FALSE(QFile::exists(Cible() + ".part"));
    EXPECT_FALSE(QFile::exists(Cible()));
    // Neither the stop nor the cancel counts as an outcome.
    EXPECT_EQ(m_journal.echecs + m_journal.reussites, 0);
}

TEST_F(Telechargements, ACancelEndsAWaitingTransferAtOnce)
{
    PairHttpFactice pair;
    pair.Definir("/muet", ReponseScriptee::Silence());
    TIndyDownloadableFile *e = Element(pair.url("/muet"));
    e->DelaiLecture = 0; // no read time-out: only the stop can end it
    e->Demarrer();
    // Once the peer has the request, the worker is waiting for a reply that will not come, which
    // is the moment to cancel.
    ASSERT_TRUE(Attendre([&] { return pair.nombreRequetes() == 1; }));
    QElapsedTimer chrono;
    chrono.start();
    e->Annuler();
    // A stop is seen within 100 ms; the margin is for loaded machines.
    EXPECT_LT(chrono.elapsed(), 500);
    // The worker is already gone when Annuler() returns, so the time measured includes waiting for
    // it to end.
    EXPECT_FALSE(e->Tache);
    EXPECT_EQ(e->Etat, 0);
    EXPECT_FALSE(QFile::exists(Cible() + ".part"));
}

TEST(TelechargementsConstruction, SettingsAreClampedAndIdsCount)
{
    TIndyDownloads moteur;
    // The values after the id are each out of range: -5 becomes 0, 0 attempts becomes 1, and -1
    // and -3 become 0.
    TIndyDownloadableFile a(moteur, "http://h/a", {}, {}, "/tmp/a", -1, -5, 0, -1, -3, false, true);
    TIndyDownloadableFile b(moteur, "http://h/b", {}, {}, "/tmp/b", -1);
    EXPECT_EQ(a.Id, 0);
    EXPECT_EQ(b.Id, 1);
    EXPECT_EQ(a.Debit, 0);
    EXPECT_EQ(a.TentativesMax, 1);
    EXPECT_EQ(a.RedirectionsMax, 0);
    EXPECT_EQ(a.DelaiLecture, 0);
    EXPECT_EQ(a.FichierPartiel, "/tmp/a.part");
    EXPECT_EQ(a.Etat, 0);
    // Constructing an item takes an id but does not list it; only Ajouter does that.
    EXPECT_EQ(moteur.IndexDe(0), -1);
    moteur.Ajouter(std::make_unique<TIndyDownloadableFile>(moteur, "http://h/c", QString(), QString(), "/tmp/c", 42));
    EXPECT_EQ(moteur.IndexDe(42), 0);
    // The explicit id 42 does not move the counter, which continues after the 0 and 1 given to a
    // and b.
    EXPECT_EQ(moteur.ProchainId(), 2);
}
