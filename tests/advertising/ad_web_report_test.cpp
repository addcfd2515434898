// The advertisers' web report on a fixture database: the document's bytes,
// which rows an incremental and a complete send carry, the archive as
// another ZIP reader sees it, the reading of the script's replies, and whole
// sends against a scripted HTTP peer (row states, journal, what starts none).
#include "advertising/ad_web_report.h"
#include "foundation/database.h"
#include "foundation/lists.h"
#include "foundation/texts.h"
#include "foundation/workers.h"
#include "foundation/xml.h"
#include "foundation/xml_envelope.h"
#include "support/database_fixture.h"
#include "support/environment.h"
#include "support/fake_http_peer.h"
#include "support/local_time.h"
#include "support/zip_reader.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

// Gives wall-clock seconds, the form the database holds: noon on 16 December 2026 is 1797422400
// here, while the document test expects 1797418800 for it, 3600 less, once the report has
// converted it to UTC.
constexpr auto &local = test::UnixLocal;

// Reads the states in id order, so position n of the list is the row inserted as number n+1. In
// the rows below, 0 is due, -1 is claimed by a send not yet confirmed and 1 is sent.
QList<qint64> transmis()
{
    QList<qint64> etats;
    Requete r(QStringLiteral("SELECT transmis FROM pub_diffusions ORDER BY id"));
    while (r.suivante())
        etats << r.entier(0);
    return etats;
}

// Dupont & Fils (1, password "abc") has Boulangerie (1) with three spots and
// Vide (2) without any; Martin (2), suspended, has no campaign; the
// self-promotion Radio (3) has a spot of its own. Europe/Paris in December:
// UTC is local time less one hour.
class RapportWeb : public test::FixtureBase
{
protected:
    // The clock is fixed, because the choice of rows depends on it: the spot of 16 December 9:00
    // counts as past and that of 17 December 10:00 as still to come.
    const qint64 maintenant = local(2026, 12, 16, 12, 0);

    void SetUp() override
    {
        // A fatal failure in the base only leaves the base's own function. The macro makes this
        // one return too, instead of inserting rows into a database that is not ready.
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        // Flags use -1 for true, which the document turns into a state of 1. The passwords are
        // stored in a reversible form, since the report needs the clear text to compute the digest
        // it sends.
        Executer("INSERT INTO pub_annonceurs (id, nom, commentaire, login, passe, actif) VALUES "
                 "(1, 'Dupont & Fils', '', 'dupont', ?, -1), (2, 'Martin <é>', '', 'martin', ?, 0)",
                 {ChiffrerPasseListe(QStringLiteral("abc")), ChiffrerPasseListe(QString())});
        // Campaign 3 has advertiser 0, which marks a self-promotion. Campaign 2 has both period
        // bounds at 0, to show what the document makes of a period that was never set.
        Executer("INSERT INTO pub_campagnes (id, nom, repertoire_source, actif, id_annonceur, periode_debut, "
                 "periode_fin, commentaire) VALUES "
                 "(1, 'Boulangerie', '/a', -1, 1, ?, ?, ''), (2, 'Vide', '/b', 0, 1, 0, 0, ''), "
                 "(3, 'Radio', '/c', -1, 0, 0, 0, '')",
                 {local(2026, 12, 1), local(2026, 12, 31, 23, 59, 59)});
        // Aired and sent, aired and due, planned in the past (never placed),
        // planned to come; then the self-promotion's spot.
        spot(local(2026, 12, 15, 10, 0), 1, 1, 40, 1);
        // A listener count of -1 belongs to a spot that aired without a known audience, -2 to one
        // that has not been placed on air. Both values go into the document unchanged.
        spot(local(2026, 12, 15, 11, 0), 2, 1, -1, 0);
        spot(local(2026, 12, 16, 9, 0), 1, 1, -2, 1);
        spot(local(2026, 12, 17, 10, 0), 3, 1, -2, 1);
        spot(local(2026, 12, 15, 10, 0), 2, 3, 40, 0);
    }

    // The id is left to the database, so it follows the order of the calls. The tests address rows
    // by that number and depend on the order in SetUp; add new rows after the existing five.
    void spot(qint64 date, int rang, qint64 campagne, int auditeurs, int etat)
    {
        Executer("INSERT INTO pub_diffusions (date, date_entree, rang, id_campagne, auditeurs, transmis) "
                 "VALUES (?, ?, ?, ?, ?, ?)",
                 {date, date - 86400, rang, campagne, auditeurs, etat});
    }

    // Not a plain read: claiming the data also sets the chosen rows to -1 in the database. A
    // second call in the same test therefore starts from the states the first one left, unless
    // they are validated or reset in between.
    QByteArray document(bool complet)
    {
        TDonneesRapportWeb donnees;
        EXPECT_TRUE(ReclamerDonneesRapportWeb(complet, maintenant, donnees));
        TXMLDocument d;
        // The count returned is that of the advertisers written, and it is kept for the caller
        // because the function itself returns the text.
        nombre = ConstruireDocumentAnnonceurs(d, donnees, maintenant, QStringLiteral("1.2.3.4"));
        return TexteDocumentXML(d);
    }

    // Starts at a value no document can produce, so a test that reads it before calling document()
    // fails.
    int nombre = -1;
};

TEST_F(RapportWeb, LeDocumentCompletDecritAnnonceursCampagnesEtDiffusionsEnUTC)
{
    // The exact bytes matter: CRLF line ends, two-space indents, markup characters as decimal
    // references and accents as raw UTF-8. Campaign 2 has no spots and so no playlist element, and
    // its zero bounds are shifted like real dates, giving -3600. The suspended advertiser is still
    // listed, with state 0. For the password "abc" the passwd element holds its MD5 digest in
    // lower-case hex.
    const QByteArray attendu = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                               "<Ondivelkaster version=\"1.2.3.4\">\r\n"
                               "  <timestamp>1797418800</timestamp>\r\n"
                               "  <advertiser id=\"1\">\r\n"
                               "    <name>Dupont &#38; Fils</name>\r\n"
                               "    <login>dupont</login>\r\n"
                               "    <passwd>900150983cd24fb0d6963f7d28e17f72</passwd>\r\n"
                               "    <state>1</state>\r\n"
                               "    <campaign id=\"1\">\r\n"
                               "      <name>Boulangerie</name>\r\n"
                               "      <start>1796079600</start>\r\n"
                               "      <end>1798757999</end>\r\n"
                               "      <state>1</state>\r\n"
                               "      <playlist>\r\n"
                               "        <entry>\r\n"
                               "          <timestamp>1797325200</timestamp>\r\n"
                               "          <position>1</position>\r\n"
                               "          <listeners>40</listeners>\r\n"
                               "        </entry>\r\n"
                               "        <entry>\r\n"
                               "          <timestamp>1797328800</timestamp>\r\n"
                               "          <position>2</position>\r\n"
                               "          <listeners>-1</listeners>\r\n"
                               "        </entry>\r\n"
                               "        <entry>\r\n"
                               "          <timestamp>1797408000</timestamp>\r\n"
                               "          <position>1</position>\r\n"
                               "          <listeners>-2</listeners>\r\n"
                               "        </entry>\r\n"
                               "        <entry>\r\n"
                               "          <timestamp>1797498000</timestamp>\r\n"
                               "          <position>3</position>\r\n"
                               "          <listeners>-2</listeners>\r\n"
                               "        </entry>\r\n"
                               "      </playlist>\r\n"
                               "    </campaign>\r\n"
                               "    <campaign id=\"2\">\r\n"
                               "      <name>Vide</name>\r\n"
                               "      <start>-3600</start>\r\n"
                               "      <end>-3600</end>\r\n"
                               "      <state>0</state>\r\n"
                               "    </campaign>\r\n"
                               "  </advertiser>\r\n"
                               "  <advertiser id=\"2\">\r\n"
                               "    <name>Martin &#60;\xC3\xA9&#62;</name>\r\n"
                               "    <login>martin</login>\r\n"
                               "    <passwd>d41d8cd98f00b204e9800998ecf8427e</passwd>\r\n"
                               "    <state>0</state>\r\n"
                               "  </advertiser>\r\n"
                               "</Ondivelkaster>\r\n";
    EXPECT_EQ(document(true), attendu);
    // Dupont and Martin count, the self-promotion does not. This must follow the call to
    // document(), which sets the value.
    EXPECT_EQ(nombre, 2);
    // Every row of a campaign is claimed, the self-promotion's too (it is
    // never sent, so nothing keeps it due).
    EXPECT_EQ(transmis(), (QList<qint64>{-1, -1, -1, -1, -1}));
}

TEST_F(RapportWeb, LesDiffusionsVontDansLOrdreDeLAntenneQuelQueSoitCeluiDeLaTable)
{
    // Rows written out of air order, as a re-planning or a late stamp
    // leaves them: the document still lists them by date, then rank.
    spot(local(2026, 12, 16, 9, 0), 2, 2, 10, 0);
    // Same date as the row before but a lower rank, inserted later, so sorting by date alone or by
    // id would put it in the wrong place.
    spot(local(2026, 12, 16, 9, 0), 1, 2, 11, 0);
    spot(local(2026, 12, 15, 18, 0), 4, 2, 12, 0);
    TDonneesRapportWeb donnees;
    ASSERT_TRUE(ReclamerDonneesRapportWeb(true, maintenant, donnees));
    ASSERT_EQ(donnees.size(), 2);
    // Index 1 is campaign 2, which these insertions have given its first spots. Being inactive
    // does not keep it out of the claimed data.
    ASSERT_EQ(donnees[0].Campagnes.size(), 2);
    QList<qint64> auditeurs;
    for (const TEntreeRapportWeb &e : donnees[0].Campagnes[1].Diffusions)
        auditeurs << e.Auditeurs;
    // 15 December 18:00 gives 12, then 16 December 9:00 gives 11 for rank 1 and 10 for rank 2. The
    // listener counts serve here as labels for the rows.
    EXPECT_EQ(auditeurs, (QList<qint64>{12, 11, 10}));
}

TEST_F(RapportWeb, UnEnvoiIncrementalNePorteQueLesLignesDuesOuAVenir)
{
    const QByteArray texte = document(false);
    // The aired spot and the past unplaced one, both already sent, stay
    // out; the due one and the coming one go.
    EXPECT_FALSE(texte.contains("<timestamp>1797325200</timestamp>"));
    EXPECT_TRUE(texte.contains("<timestamp>1797328800</timestamp>"));
    EXPECT_FALSE(texte.contains("<timestamp>1797408000</timestamp>"));
    EXPECT_TRUE(texte.contains("<timestamp>1797498000</timestamp>"));
    // Started from 1, 0, 1, 1, 0. Row 2 was due and row 5 too, though it belongs to a
    // self-promotion. Row 4 was marked as sent but lies in the future, and such rows are claimed
    // again by each send, as the planning may still change.
    EXPECT_EQ(transmis(), (QList<qint64>{1, -1, 1, -1, -1}));

    // A past unplaced spot goes once when its row is due, then no more.
    ValiderDiffusionsEnvoyees();
    // Validation has just turned the claimed rows into sent ones, so this puts row 3 alone back to
    // due and isolates its effect on the next document.
    Executer("UPDATE pub_diffusions SET transmis=0 WHERE id=3");
    EXPECT_TRUE(document(false).contains("<timestamp>1797408000</timestamp>"));
    ValiderDiffusionsEnvoyees();
    EXPECT_FALSE(document(false).contains("<timestamp>1797408000</timestamp>"));

    // Rows an earlier failed send left claimed are due again.
    Executer("UPDATE pub_diffusions SET transmis=1 WHERE id IN (2, 3, 4, 5)");
    // Row 3 now looks as if a failed send had claimed it, with a listener count that came in
    // since. The next document must carry the new count, not the -2 the row began with.
    Executer("UPDATE pub_diffusions SET auditeurs=12, transmis=-1 WHERE id=3");
    const QByteArray suivant = document(false);
    EXPECT_TRUE(suivant.contains("<timestamp>1797408000</timestamp>\r\n          <position>1</position>\r\n"
                                 "          <listeners>12</listeners>"));
    // Row 2 was set to sent just above and lies in the past, so it stays out, which shows that the
    // claimed state is what brought row 3 back.
    EXPECT_FALSE(suivant.contains("<timestamp>1797328800</timestamp>"));
    EXPECT_TRUE(suivant.contains("<timestamp>1797498000</timestamp>"));
}

// Reading the archive with Python's zipfile instead of the project's own code catches a mistake
// that its writer and reader would share, such as a wrong checksum or directory entry.
TEST_F(RapportWeb, LArchiveLueParUnAutreLecteurZipTientLeSeulDocument)
{
    const TDocumentRapportWeb envoi = PreparerRapportPublicitesWeb(true, maintenant, QStringLiteral("1.2.3.4"));
    ASSERT_FALSE(envoi.Archive.isEmpty());
    EXPECT_EQ(envoi.Annonceurs, 2);

    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString chemin = dossier.filePath(QStringLiteral("advertisers.zip"));
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(envoi.Archive);
    // Closing flushes the buffered bytes to disk. Without it the Python process could open a
    // truncated archive.
    f.close();
    QProcess python;
    // The path is passed as an argument and not pasted into the script, so it needs no quoting.
    // testzip() returns None when the checksum of each member is right; otherwise the assertion
    // ends the process with a non-zero exit code.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile\n"
                                 "z = zipfile.ZipFile(sys.argv[1])\n"
                                 "assert z.testzip() is None\n"
                                 "print(z.namelist())\n"
                                 "sys.stdout.buffer.write(z.read('advertisers.xml'))\n"),
                  chemin});
    ASSERT_TRUE(python.waitForFinished(20000));
    // On failure the message carries the Python traceback, which tells a damaged archive from a
    // missing member.
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QByteArray sortie = python.readAllStandardOutput();
    EXPECT_TRUE(sortie.startsWith("['advertisers.xml']\n")) << sortie.toStdString();
    EXPECT_TRUE(sortie.contains("<passwd>900150983cd24fb0d6963f7d28e17f72</passwd>"));
    EXPECT_TRUE(sortie.endsWith("</Ondivelkaster>\r\n"));
}

// Runs on the database fixture because the replies hold ids, and the journal lines need the names
// those ids have in the advertisers table.
TEST_F(RapportWeb, LesReponsesDuScriptDonnentLeJournalEtLIssue)
{
    // The number of advertisers sent is an input because an empty reply is right when nothing was
    // sent and an error when something was.
    struct Cas
    {
        const char *reponse;
        int annonceurs;
        QStringList lignes;
        bool reussi;
    };
    const QString dupont = QStringLiteral("Données de l'annonceur \"Dupont & Fils\" correctement mises à jour.");
    const QString martin = QStringLiteral("Données de l'annonceur \"Martin <é>\" correctement mises à jour.");
    // A reply is a list of ids separated by bars, in which empty parts are skipped, or an error
    // code. One bad part makes the whole send a failure even when other ids were accepted, as the
    // last case shows: it keeps the line for advertiser 1 and still fails. Line breaks inside an
    // unknown reply become a single space, so that it stays one journal line.
    const QList<Cas> cas{
        {"1|2", 2, {dupont, martin}, true},
        {"|1||", 2, {dupont}, true},
        {"99", 2, {}, true}, // stored, but unknown here: no line
        {"", 0, {}, true},   // nothing was sent
        {"", 2, {QStringLiteral("Erreur inconnue.")}, false},
        {"*", 0, {QStringLiteral("Erreur inconnue.")}, false},
        {"-1", 2, {QStringLiteral("Clé invalide.")}, false},
        {"-2", 2, {QStringLiteral("Erreur lors du traitement distant des données.")}, false},
        {"-3", 2, {QStringLiteral("Impossible d'accéder à la base de données de http://h/p.php.")}, false},
        // An id is a whole integer or nothing: no name is looked up for it.
        {"1 OR 1=1", 2, {QStringLiteral("Erreur inconnue : 1 OR 1=1")}, false},
        {"1|<b>Fatal\r\nerror</b>", 2, {dupont, QStringLiteral("Erreur inconnue : <b>Fatal error</b>")}, false},
    };
    for (const Cas &c : cas) {
        const TBilanRapportWeb bilan = TraiterReponseRapportWeb(QString::fromUtf8(c.reponse), c.annonceurs,
                                                                QStringLiteral("http://h/p.php"));
        EXPECT_EQ(bilan.Lignes, c.lignes) << c.reponse;
        EXPECT_EQ(bilan.Reussi, c.reussi) << c.reponse;
    }
    // An unknown reply is cut at 512 characters, so that a whole error page from the server cannot
    // flood the journal: of 600 characters 512 remain after the prefix.
    const TBilanRapportWeb long_ = TraiterReponseRapportWeb(QString(600, u'x'), 2, {});
    EXPECT_EQ(long_.Lignes, QStringList{QStringLiteral("Erreur inconnue : ") + QString(512, u'x')});
}

// --- Whole sends against a scripted peer --------------------------------------------

class EnvoiRapportWeb : public RapportWeb
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(RapportWeb::SetUp());
        // The spaces around the address are deliberate: the sends below succeed only if the
        // address is trimmed before use.
        rapport.URL = QStringLiteral(" ") + pair.url(QStringLiteral("/phppublicites.php")) + QStringLiteral(" ");
        rapport.Cle = QStringLiteral("clé secrète");
        rapport.Version = QStringLiteral("1.2.3.4");
        // The tool state and the clock are read through callbacks, so a test can change the first
        // during its run and the second stays at the fixture's fixed time.
        rapport.OutilActif = [this] { return outil; };
        rapport.Maintenant = [this] { return maintenant; };
        QObject::connect(&rapport, &TRapportPublicitesWeb::AjouterJournal,
                         [this](const QString &ligne) { journal << ligne; });
    }

    void TearDown() override
    {
        // The worker is stopped before the base fixture is taken down and before the members
        // captured by the callbacks go away, as it may still be using them when a test ends early.
        ArreterThread(rapport.ThreadRapportPubliciteEnvoi, true);
        RapportWeb::TearDown();
    }

    // Returns false if the worker is still busy when the wait gives up, so callers assert it
    // before looking at the journal or the row states.
    bool attendreFin()
    {
        return test::AttendreEnServant([this] { return !rapport.ThreadRapportPubliciteEnvoi.Occupe(); });
    }

    test::PairHttpFactice pair;
    TRapportPublicitesWeb rapport;
    bool outil = true;
    QStringList journal;
};

TEST_F(EnvoiRapportWeb, UneReponseDIdentifiantsEcritLeursNomsEtMarqueLesLignesEnvoyees)
{
    // The reply has to be queued before the send starts, since the worker may connect at once.
    pair.Ajouter(test::ReponseScriptee::Statut(200, "1|2"));
    ASSERT_TRUE(rapport.EnvoyerRapportPublicitesWeb(false));
    ASSERT_TRUE(attendreFin());

    ASSERT_EQ(pair.nombreRequetes(), 1);
    const test::RequeteRecue requete = pair.requetes().at(0);
    EXPECT_EQ(requete.methode, "POST");
    EXPECT_EQ(requete.chemin, "/phppublicites.php");
    // The order of the parts is checked as well as their names: key, then the complete flag as 0
    // or 1, then the archive as a file part.
    const QList<test::PartieFormulaire> parties = test::PartiesFormulaire(requete);
    ASSERT_EQ(parties.size(), 3);
    EXPECT_EQ(parties.at(0).nom, "key");
    EXPECT_EQ(parties.at(0).contenu, QStringLiteral("clé secrète").toUtf8());
    EXPECT_EQ(parties.at(1).nom, "complete");
    EXPECT_EQ(parties.at(1).contenu, "0");
    EXPECT_EQ(parties.at(2).nom, "advertisers");
    EXPECT_TRUE(parties.at(2).enTetes.contains("filename=\"advertisers.zip\""));
    EXPECT_TRUE(parties.at(2).enTetes.contains("application/zip"));
    QString nom;
    const QByteArray xml = test::contenuUniqueZip(parties.at(2).contenu, nom);
    EXPECT_EQ(nom, QStringLiteral("advertisers.xml"));
    // This is the spot of 15 December 11:00, the aired row that was due, so its presence shows
    // that the posted archive holds the claimed rows.
    EXPECT_TRUE(xml.contains("<listeners>-1</listeners>"));

    EXPECT_EQ(journal,
              (QStringList{QStringLiteral("Données de l'annonceur \"Dupont & Fils\" correctement mises à jour."),
                           QStringLiteral("Données de l'annonceur \"Martin <é>\" correctement mises à jour.")}));
    EXPECT_TRUE(rapport.ThreadRapportPubliciteEnvoi->EnvoiReussi());
    // On success the claimed rows go from -1 to 1; rows 1 and 3 were sent before and were not
    // touched.
    EXPECT_EQ(transmis(), (QList<qint64>{1, 1, 1, 1, 1}));
}

TEST_F(EnvoiRapportWeb, UneCleRefuseeLaisseLesLignesDuesPourLEnvoiSuivant)
{
    // Replies are used up in order: the refusal answers the first send, the ids answer the second.
    pair.Ajouter(test::ReponseScriptee::Statut(200, "-1"));
    pair.Ajouter(test::ReponseScriptee::Statut(200, "1|2"));
    ASSERT_TRUE(rapport.EnvoyerRapportPublicitesWeb(true));
    ASSERT_TRUE(attendreFin());
    EXPECT_EQ(journal, QStringList{QStringLiteral("Clé invalide.")});
    EXPECT_FALSE(rapport.ThreadRapportPubliciteEnvoi->EnvoiReussi());
    EXPECT_EQ(test::PartiesFormulaire(pair.requetes().at(0)).at(1).contenu, "1");
    // A complete send claims the five rows, and a failed one does not give them back their former
    // state. Leaving them at -1 is what makes them due again.
    EXPECT_EQ(transmis(), (QList<qint64>{-1, -1, -1, -1, -1}));

    // The next incremental send carries again what the complete one left
    // claimed, the aired spot included.
    ASSERT_TRUE(rapport.EnvoyerRapportPublicitesWeb(false));
    ASSERT_TRUE(attendreFin());
    ASSERT_EQ(pair.nombreRequetes(), 2);
    QString nom;
    const QByteArray xml = test::contenuUniqueZip(test::PartiesFormulaire(pair.requetes().at(1)).at(2).contenu, nom);
    EXPECT_TRUE(xml.contains("<timestamp>1797325200</timestamp>"));
    EXPECT_EQ(transmis(), (QList<qint64>{1, 1, 1, 1, 1}));
}

TEST_F(EnvoiRapportWeb, UneReponseTropLenteEstUneErreurInconnue)
{
    // The delay of six seconds is longer than the sender waits, so the good reply arrives too late
    // to count.
    pair.Ajouter(test::ReponseScriptee::Statut(200, "1|2").Delai(6000));
    ASSERT_TRUE(rapport.EnvoyerRapportPublicitesWeb(false));
    EXPECT_TRUE(rapport.EnvoiEnCours());
    ASSERT_TRUE(attendreFin());
    EXPECT_EQ(journal, QStringList{QStringLiteral("Erreur inconnue.")});
    // The asterisk stands for a reply that never came. It can't be confused with an empty reply,
    // which is a success when there was nothing to send.
    EXPECT_EQ(rapport.ThreadRapportPubliciteEnvoi->ReponseRapportWeb(), QStringLiteral("*"));
    EXPECT_EQ(transmis(), (QList<qint64>{1, -1, 1, -1, -1}));
}

TEST_F(EnvoiRapportWeb, UnEcranHorodateDurantLEnvoiResteDu)
{
    pair.Ajouter(test::ReponseScriptee::Statut(200, "1").Delai(1500));
    ASSERT_TRUE(rapport.EnvoyerRapportPublicitesWeb(false));
    ASSERT_TRUE(test::AttendreEnServant([this] { return pair.nombreConnexions() == 1; }));
    // The stamp below must come after the claim. If it came before, the send would claim the row
    // with its new count and the final state would be 1 instead of 0.
    ASSERT_TRUE(test::AttendreEnServant([this] { return transmis().at(1) == -1; }));
    // A listener stamp of the 11:00 break, while the post waits.
    Executer("UPDATE pub_diffusions SET auditeurs=25, transmis=0 WHERE date=?", {local(2026, 12, 15, 11, 0)});
    ASSERT_TRUE(attendreFin());
    EXPECT_TRUE(rapport.ThreadRapportPubliciteEnvoi->EnvoiReussi());
    // Validation touches rows that are still at -1. Row 2 was set back to 0 during the post, so it
    // keeps that state and the 25 listeners go out with the next send.
    EXPECT_EQ(transmis(), (QList<qint64>{1, 0, 1, 1, 1}));
}

TEST_F(EnvoiRapportWeb, AucunEnvoiSansOutilSansURLValideOuPendantUnEnvoi)
{
    outil = false;
    EXPECT_FALSE(rapport.EnvoyerRapportPublicitesWeb(false));
    EXPECT_FALSE(rapport.EnvoiPossible());
    outil = true;
    const QString bonne = rapport.URL;
    // Covers an empty address, a scheme other than HTTP and text that is no address. A refused
    // send returns false at once, and the request count at the end confirms that none of them
    // reached the peer.
    for (const QString &url : {QString(), QStringLiteral("ftp://127.0.0.1/p.php"), QStringLiteral("pas une adresse")}) {
        rapport.URL = url;
        EXPECT_FALSE(rapport.EnvoyerRapportPublicitesWeb(true)) << url.toStdString();
        EXPECT_FALSE(rapport.EnvoiPossible());
    }
    rapport.URL = bonne;
    EXPECT_TRUE(rapport.EnvoiPossible());
    rapport.Cle.clear();
    EXPECT_FALSE(rapport.EnvoiPossible()); // the buttons need a key; the triggers do not

    // The delay keeps the first send running while the second is attempted. The key is still empty
    // here, so this also shows that a send can start without one.
    pair.Ajouter(test::ReponseScriptee::Statut(200, "1|2").Delai(1000));
    ASSERT_TRUE(rapport.EnvoyerRapportPublicitesWeb(false));
    EXPECT_FALSE(rapport.EnvoyerRapportPublicitesWeb(true));
    ASSERT_TRUE(attendreFin());
    // A send refused while another runs is dropped, not queued: one request arrived in the whole
    // test.
    EXPECT_EQ(pair.nombreRequetes(), 1);
    EXPECT_EQ(transmis(), (QList<qint64>{1, 1, 1, 1, 1}));
}

} // namespace
