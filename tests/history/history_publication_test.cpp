/*
 * Checks how broadcast rows become an XML document, an XHTML page, a file on disk and an HTTP
 * post. The fixture fills the history tables, then donnees() reads them back into one value, and
 * that same value feeds both the code under test and the expected result. The two texts are
 * compared byte for byte and then read again by Python, which serves as an independent reader of
 * XML and ZIP. Posts go to a fake HTTP peer that records what it receives. Without python3 the
 * tests skip from the point where they need it, after their byte or form checks have run.
 */
#include "foundation/database.h"
#include "foundation/dates.h"
#include "history/history_publication.h"
#include "support/database_fixture.h"
#include "support/environment.h"
#include "support/fake_http_peer.h"
#include "support/local_time.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ondi;

namespace {

constexpr auto &local = test::UnixLocal;

// A count is published when it is above zero. The row's own count is tried first, then the one of
// the rows after it, and -1 stands for no known count. So 0 and -1 both mean "look further": {-1,
// 12} gives 12, {5, 12} gives 5, and {0, 0} gives -1 rather than 0.
TEST(AuditeursPublies, TheRowsOwnCountThenTheNextRowsThenMinusOne)
{
    struct Cas
    {
        int propres, suivants, publies;
    };
    const Cas cas[] = {{0, 0, -1}, {-1, 12, 12}, {5, 12, 5}, {0, -1, -1}, {1, 0, 1}, {-1, 1, 1}};
    for (const Cas &c : cas) {
        TDiffusionPubliee d;
        d.Auditeurs = c.propres;
        d.AuditeursSuivants = c.suivants;
        EXPECT_EQ(AuditeursPublies(d), c.publies) << c.propres << " then " << c.suivants;
    }
}

// Holds one small history shared by the tests: two titles, three plays and one end row. The
// expected texts below spell out these values, so a change to a row here must be carried into
// them.
class Publication : public test::FixtureBase
{
protected:
    const qint64 maintenant = local(2026, 12, 16, 18, 0, 0);
    // Nine hours before maintenant and on the same day, so plays from this moment fall well inside
    // the one-day period that donnees() asks for.
    const qint64 debut = local(2026, 12, 16, 9, 0, 0);

    void SetUp() override
    {
        // The base opens what the inserts below write to. A fatal failure there returns from this
        // function too, instead of running statements without their tables.
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        // The angle brackets in the first name exercise the escaping. The second artist has one
        // name empty and the other NULL, and both must lead to the same result: no element in the
        // XML.
        Executer(QStringLiteral("INSERT INTO diffusion_playlist_artistes (id, artiste, nom, prenom) VALUES "
                                "(2, 'Duo <1>', 'Hanna', 'Bill'), (3, 'Solo', '', NULL)"));
        // A full title (genre written in lower case) and a bare one whose
        // genre is unknown and whose track is 0.
        Executer(QStringLiteral(
            "INSERT INTO diffusion_playlist_titres (id, titre, artiste_id, duree, auteur, compositeur, marque, genre, "
            "support, isrc, reference_commerciale, code_barre, rondelle, piste, interpretes_presents) VALUES "
            "(21, 'Tom & Jerry', 2, 185, 'Auteur', 'Compositeur', 'Marque', 'cht', 'F', 'FRZ039800212', '9812345', "
            "'0602498123456', 2, 3, 1)"));
        // Columns that are not listed take the schema's defaults. This title shows which elements
        // disappear when there is little to say, while the title above shows the full set.
        Executer(QStringLiteral("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id, genre, support, piste) "
                                "VALUES (22, 'Seul', 3, 'ZZZ', 'F', 0)"));
        // A play just before the period, the full title with unknown
        // listeners followed by an end row that counted 12, then the newest
        // play with none counted.
        Executer(QStringLiteral("INSERT INTO diffusion_historique (id, date, titre_id, auditeurs) VALUES "
                                "(1, ?, 22, 40), (2, ?, 21, -1), (3, ?, -1, 12), (4, ?, 22, 0)"),
                 {maintenant - 86400 - 1, debut, debut + 180, debut + 300});
    }

    // Reads the database afresh at each call, so it must run after SetUp. As the clock is fixed
    // and the rows don't change, two calls give equal data, which lets a test compare a posted
    // document with one built later.
    TDonneesPublication donnees() const
    {
        TDonneesPublication d;
        // The spaces around the station name must be gone in the output, and its ampersand must
        // come out encoded.
        d.Station = {QStringLiteral(" Radio R&B "), QStringLiteral("http://radio.example/"), QStringLiteral("Jean"),
                     QStringLiteral("j@radio.example"), QStringLiteral("0102")};
        // One day back from maintenant. The first row lies 86401 seconds back, one second too
        // early, so title 22 is published for its later play and not for this one.
        d.Diffusions = LireDiffusionsPubliees(maintenant, 1);
        d.Maintenant = maintenant;
        d.Version = QStringLiteral("1.2.3.4");
        // The built-in lists are used so that the labels in the expected texts are known in
        // advance.
        d.Genres = GenresDefaut();
        d.Supports = SupportsDefaut();
        return d;
    }

    // What Python's XML parser reads of texte: the texts of the elements
    // named in balises, one a line.
    static QString luParPython(const QByteArray &texte, const QString &chemin)
    {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        // The marker can't be mistaken for parsed text, so callers can tell a missing interpreter
        // from a wrong document and skip instead of failing.
        if (python.isEmpty())
            return QStringLiteral("<no python3>");
        // The folder and the file in it are deleted when this object goes out of scope, so it has
        // to outlive the Python process that reads the file.
        QTemporaryDir dossier;
        const QString fichier = dossier.filePath(QStringLiteral("f.xml"));
        QFile f(fichier);
        f.open(QIODevice::WriteOnly);
        f.write(texte);
        // Closing flushes the buffered bytes to disk. Python opens the file by name and could
        // otherwise find it empty or cut short.
        f.close();
        // ElementTree names an XHTML element "{namespace}td", so the script keeps what follows the
        // brace and the same tag list works for both formats. Elements come in document order, and
        // one without text gives an empty line. Writing UTF-8 bytes straight to the buffer keeps
        // the result independent of the locale.
        const QString script = QStringLiteral(
            "import sys, xml.etree.ElementTree as ET\n"
            "racine = ET.parse(sys.argv[1]).getroot()\n"
            "for e in racine.iter():\n"
            "    if e.tag.split('}')[-1] in sys.argv[2].split(','):\n"
            "        sys.stdout.buffer.write(((e.text or '') + '\\n').encode('utf-8'))\n");
        QProcess p;
        p.start(python, {QStringLiteral("-c"), script, fichier, chemin});
        // On a parse error Python exits with a non-zero code. Its error text is returned in place
        // of the result, so the caller's comparison fails and shows the parser's message.
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return QString::fromUtf8(p.readAllStandardError());
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

// Both formats end every line with CR LF, the last one included, which is why a pair is added
// after the join.
QByteArray lignesCRLF(const QStringList &lignes)
{
    return (lignes.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

// The newest play first with an empty duration, optional elements left out
// when empty, genre labels found ignoring case (an unknown code: no label),
// the listeners of the end row standing in for a play that counted none,
// and every text HTML-encoded before the writer escapes it again.
TEST_F(Publication, TheXmlDocumentOfTwoPlays)
{
    // The entries carry UTC times while the database holds local ones. The play at debut lasts 180
    // seconds because the end row follows at debut + 180. The one at debut + 300 has no row after
    // it, hence its empty duration.
    const QString debutUTC = QString::number(UnixLocaleVersUTC(debut));
    const QString dernierUTC = QString::number(UnixLocaleVersUTC(debut + 300));
    // The double encoding turns "R&B" into "R&amp;B" first. The writer then replaces that
    // ampersand with a numeric reference, which gives "R&#38;amp;B". In the same way "<1>" becomes
    // "&#38;lt;1&#38;gt;". The indentation is part of what is compared.
    const QByteArray attendu = lignesCRLF({
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
        QStringLiteral("<Ondivelkaster version=\"1.2.3.4\">"),
        QStringLiteral("  <radio>"),
        QStringLiteral("    <name>Radio R&#38;amp;B</name>"),
        QStringLiteral("    <url>http://radio.example/</url>"),
        QStringLiteral("    <contact>Jean</contact>"),
        QStringLiteral("    <mail>j@radio.example</mail>"),
        QStringLiteral("    <phone>0102</phone>"),
        QStringLiteral("  </radio>"),
        QStringLiteral("  <timestamp>%1</timestamp>").arg(UnixLocaleVersUTC(maintenant)),
        QStringLiteral("  <playlist>"),
        QStringLiteral("    <entry start=\"%1\" duration=\"\">").arg(dernierUTC),
        QStringLiteral("      <song>"),
        QStringLiteral("        <id>22</id>"),
        QStringLiteral("        <title>Seul</title>"),
        QStringLiteral("        <artist>"),
        QStringLiteral("          <id>3</id>"),
        QStringLiteral("          <alias>Solo</alias>"),
        QStringLiteral("        </artist>"),
        QStringLiteral("        <genre typ=\"ZZZ\"></genre>"),
        QStringLiteral("        <support typ=\"F\">Fichier numérique</support>"),
        QStringLiteral("      </song>"),
        QStringLiteral("      <listeners>-1</listeners>"),
        QStringLiteral("    </entry>"),
        QStringLiteral("    <entry start=\"%1\" duration=\"180\">").arg(debutUTC),
        QStringLiteral("      <song>"),
        QStringLiteral("        <id>21</id>"),
        QStringLiteral("        <title>Tom &#38;amp; Jerry</title>"),
        QStringLiteral("        <artist>"),
        QStringLiteral("          <id>2</id>"),
        QStringLiteral("          <alias>Duo &#38;lt;1&#38;gt;</alias>"),
        QStringLiteral("          <name>Hanna</name>"),
        QStringLiteral("          <first_name>Bill</first_name>"),
        QStringLiteral("          <present>1</present>"),
        QStringLiteral("        </artist>"),
        QStringLiteral("        <average_duration>185</average_duration>"),
        QStringLiteral("        <author>Auteur</author>"),
        QStringLiteral("        <type_setter>Compositeur</type_setter>"),
        QStringLiteral("        <mark_label>Marque</mark_label>"),
        QStringLiteral("        <isrc_code>FRZ039800212</isrc_code>"),
        QStringLiteral("        <upc_code>9812345</upc_code>"),
        QStringLiteral("        <barcode>0602498123456</barcode>"),
        QStringLiteral("        <disk_number>2</disk_number>"),
        QStringLiteral("        <track>3</track>"),
        QStringLiteral("        <genre typ=\"cht\">Variété chantée</genre>"),
        QStringLiteral("        <support typ=\"F\">Fichier numérique</support>"),
        QStringLiteral("      </song>"),
        QStringLiteral("      <listeners>12</listeners>"),
        QStringLiteral("    </entry>"),
        QStringLiteral("  </playlist>"),
        QStringLiteral("</Ondivelkaster>"),
    });
    const QByteArray texte = TexteDocumentHistorique(donnees());
    // Compared as std::string so that a failure prints readable text with its differing lines.
    EXPECT_EQ(texte.toStdString(), attendu.toStdString());

    // The exact comparison has already run at this point, so a machine without Python still checks
    // the document and skips just the second reading.
    const QString lu = luParPython(texte, QStringLiteral("title,alias,listeners"));
    if (lu == QLatin1String("<no python3>"))
        GTEST_SKIP() << "python3 is not installed";
    // A parser removes one of the two layers of encoding, so a reader of the document still sees
    // "&amp;" in the title. The lines follow document order: the newest play with -1 listeners,
    // then the older one with the 12 taken from its end row.
    EXPECT_EQ(lu, QStringLiteral("Seul\nSolo\n-1\nTom &amp; Jerry\nDuo &lt;1&gt;\n12\n"));
}

// The page shows local times: debut + 300 seconds is 09:05. The end row takes part in no table
// line, so two plays give two lines, newest first. The weekday is in lower case inside the heading
// and capitalised in the cells.
TEST_F(Publication, TheXhtmlPageOfTwoPlays)
{
    const QByteArray attendu = lignesCRLF({
        QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                       "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">"),
        QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"fr\" lang=\"fr\">"),
        QStringLiteral("<head>"),
        QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" />"),
        QStringLiteral("<meta http-equiv=\"refresh\" content=\"90\" />"),
        QStringLiteral("<title>Playlist 16/12 - 18:00</title>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body bgcolor=\"black\">"),
        QStringLiteral("<div align=\"center\" style=\"color: #FFFF00;\">"),
        QStringLiteral("<font size=\"5\"><b>playlist mercredi 16/12 - 18:00</b></font><br/><br/>"),
        QStringLiteral("<table border=\"1\">"),
        QStringLiteral("<tr>"),
        QStringLiteral(
            "<td align=\"center\" height=\"30\"><div style=\"width: 250px;\"><font size=\"4\">Artiste</font></div></td>"),
        QStringLiteral("<td align=\"center\"><div style=\"width: 250px;\"><font size=\"4\">Titre</font></div></td>"),
        QStringLiteral(
            "<td align=\"center\"><div style=\"width: 250px;\"><font size=\"4\">Heure de diffusion</font></div></td>"),
        QStringLiteral("</tr>"),
        QStringLiteral("<tr style=\"color: #FFFFFF;\">"),
        QStringLiteral("<td align=\"center\">Solo</td>"),
        QStringLiteral("<td align=\"center\">Seul</td>"),
        QStringLiteral("<td align=\"center\">Mercredi 16/12 - 09:05</td>"),
        QStringLiteral("</tr>"),
        QStringLiteral("<tr style=\"color: #FFFFFF;\">"),
        QStringLiteral("<td align=\"center\">Duo &lt;1&gt;</td>"),
        QStringLiteral("<td align=\"center\">Tom &amp; Jerry</td>"),
        QStringLiteral("<td align=\"center\">Mercredi 16/12 - 09:00</td>"),
        QStringLiteral("</tr>"),
        QStringLiteral("</table>"),
        QStringLiteral("</div>"),
        QStringLiteral("</body>"),
        QStringLiteral("</html>"),
    });
    const QByteArray page = PageHistoriqueXHTML(donnees());
    EXPECT_EQ(page.toStdString(), attendu.toStdString());

    // Here the texts are encoded once, unlike in the XML document, so the parser gives back the
    // plain characters.
    const QString lu = luParPython(page, QStringLiteral("title,td"));
    if (lu == QLatin1String("<no python3>"))
        GTEST_SKIP() << "python3 is not installed";
    // The line break on both sides makes the match cover a whole cell. The page's title element is
    // read first, so even the first cell has a line break before it.
    EXPECT_TRUE(lu.contains(QStringLiteral("\nTom & Jerry\n"))) << lu.toStdString();
    EXPECT_TRUE(lu.contains(QStringLiteral("\nDuo <1>\n"))) << lu.toStdString();
}

// Only ".xml", in any case, gives the XML document; the file replaces the
// one before it whole and leaves nothing beside it.
TEST_F(Publication, TheFileIsTheDocumentOrThePageByItsExtension)
{
    QTemporaryDir dossier;
    // One value serves the two expected texts and all the writes, so a difference can come from
    // the writing alone.
    const TDonneesPublication d = donnees();
    const QByteArray xml = TexteDocumentHistorique(d);
    const QByteArray page = PageHistoriqueXHTML(d);
    // The last extension decides: "playlist.xml.html" gives the page although ".xml" occurs in the
    // name, and so does a name without an extension.
    const struct
    {
        const char *nom;
        bool estXml;
    } cas[] = {{"playlist.xml", true},  {"playlist.XML", true}, {"playlist.Xml", true},      {"playlist.html", false},
               {"playlist.htm", false}, {"playlist", false},    {"playlist.xml.html", false}};
    for (const auto &c : cas) {
        const QString chemin = dossier.filePath(QString::fromLatin1(c.nom));
        QFile ancien(chemin);
        ASSERT_TRUE(ancien.open(QIODevice::WriteOnly));
        // 100000 bytes are far more than either text needs. If the new content were written over
        // the old without cutting it, the remaining x's would make the comparison below fail.
        ancien.write(QByteArray(100000, 'x'));
        ancien.close();
        EXPECT_TRUE(EcrireFichierPlaylist(chemin, d)) << c.nom;
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.estXml ? xml : page) << c.nom;
        // Hidden files are counted as well, so a temporary file left by the writing would raise
        // the number to 2.
        EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << c.nom;
        // Each name must start with an empty folder, or the count above would include the file of
        // the previous turn.
        QFile::remove(chemin);
    }
}

// The folder must not be created on the way either, which the last check on "absent" covers.
TEST_F(Publication, AFileInAMissingFolderIsNotWritten)
{
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("absent/playlist.xml"));
    EXPECT_FALSE(EcrireFichierPlaylist(chemin, donnees()));
    EXPECT_FALSE(QFileInfo::exists(chemin));
    EXPECT_FALSE(QFileInfo::exists(dossier.filePath(QStringLiteral("absent"))));
    // A bare name has no folder part and is refused, so nothing lands in whatever the current
    // directory happens to be.
    EXPECT_FALSE(EcrireFichierPlaylist(QStringLiteral("playlist.xml"), donnees()));
}

// The entries of a ZIP archive as Python's zipfile reads them (CRC
// checked): name, compression method and content; empty without python3.
QJsonObject lireArchivePython(const QByteArray &zip)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    // An empty object is kept for this one case. Every other failure is reported under the key
    // "erreur", so callers don't skip a test over a broken archive.
    if (python.isEmpty())
        return {};
    QProcess p;
    // The archive goes in through standard input and needs no file. testzip() gives None when the
    // checksums agree, which becomes a JSON null. The content travels as hexadecimal because JSON
    // can't carry raw bytes. An archive without entries makes z.read(i[0]) fail and ends as an
    // error.
    p.start(python,
            {QStringLiteral("-c"),
             QStringLiteral("import io, json, sys, zipfile\n"
                            "z = zipfile.ZipFile(io.BytesIO(sys.stdin.buffer.read()))\n"
                            "i = z.infolist()\n"
                            "print(json.dumps({'crc': z.testzip(), 'noms': [e.filename for e in i],\n"
                            "  'methodes': [e.compress_type for e in i], 'contenu': z.read(i[0]).hex()}))\n")});
    if (!p.waitForStarted())
        return {{QStringLiteral("erreur"), QStringLiteral("python3 did not start")}};
    p.write(zip);
    // The script reads until the end of its input. Without closing the channel it would go on
    // waiting and the call below would run into its 30 seconds.
    p.closeWriteChannel();
    p.waitForFinished(30000);
    // Output that isn't JSON, or no output at all, parses to an empty object. That is how a Python
    // exception is noticed here, without looking at the exit code.
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    if (o.isEmpty())
        return {{QStringLiteral("erreur"), QString::fromUtf8(p.readAllStandardError())}};
    return o;
}

// The archive goes as the part "historique" holding one deflated entry,
// the document; the password follows only when one is set.
TEST_F(Publication, ThePostCarriesTheZippedDocumentAndThePassword)
{
    const TDonneesPublication d = donnees();
    // Each turn has its own peer, so the request count starts from zero and must be exactly 1 both
    // with and without a password.
    for (const QString &motDePasse : {QStringLiteral("s3cret"), QString()}) {
        test::PairHttpFactice pair;
        pair.Ajouter(test::ReponseScriptee::Statut(200, "ok"));
        // The two leading spaces must be trimmed from the address, or it would not be accepted as
        // an http one.
        ASSERT_TRUE(
            EnvoyerHistorique(QStringLiteral("  ") + pair.url(QStringLiteral("/phpplaylist.php")), d, motDePasse));
        ASSERT_EQ(pair.nombreRequetes(), 1);
        const test::RequeteRecue requete = pair.requetes().at(0);
        EXPECT_EQ(requete.chemin, "/phpplaylist.php");
        const QList<test::PartieFormulaire> parties = test::PartiesFormulaire(requete);
        // Fatal on purpose: the parts are read by index below, and the second exists just when a
        // password was given.
        ASSERT_EQ(parties.size(), motDePasse.isEmpty() ? 1 : 2);
        EXPECT_EQ(parties.at(0).nom, "historique");
        EXPECT_TRUE(parties.at(0).enTetes.contains("filename=\"historique.zip\""))
            << parties.at(0).enTetes.toStdString();
        EXPECT_TRUE(parties.at(0).enTetes.contains("application/zip")) << parties.at(0).enTetes.toStdString();
        if (!motDePasse.isEmpty()) {
            EXPECT_EQ(parties.at(1).nom, "motdepasse");
            EXPECT_EQ(parties.at(1).contenu, "s3cret");
        }
        const QJsonObject archive = lireArchivePython(parties.at(0).contenu);
        if (archive.isEmpty())
            GTEST_SKIP() << "python3 is not installed";
        ASSERT_FALSE(archive.contains(QStringLiteral("erreur")))
            << archive.value(QStringLiteral("erreur")).toString().toStdString();
        // A missing key would be undefined, not null, so this also proves that the script did
        // report a checksum result.
        EXPECT_TRUE(archive.value(QStringLiteral("crc")).isNull());
        EXPECT_EQ(archive.value(QStringLiteral("noms")).toVariant().toStringList(), QStringList{"historique.xml"});
        // 8 is the number the ZIP format gives to deflate.
        EXPECT_EQ(archive.value(QStringLiteral("methodes")).toVariant().toList(), QVariantList{8});
        EXPECT_EQ(QByteArray::fromHex(archive.value(QStringLiteral("contenu")).toString().toLatin1()),
                  TexteDocumentHistorique(d));
    }
}

TEST_F(Publication, OnlyHttpAndHttpsAddressesArePosted)
{
    test::PairHttpFactice pair;
    // The peer is ready to answer 200. An address wrongly let through would therefore reach it,
    // and the connection count would show it.
    pair.Ajouter(test::ReponseScriptee::Statut(200, "ok"));
    QString ftp = pair.url(QStringLiteral("/phpplaylist.php"));
    // Only the scheme changes. Host and port still point at the listening peer, so a refusal can't
    // be explained by nobody being there.
    ftp.replace(QStringLiteral("http://"), QStringLiteral("ftp://"));
    for (const QString &adresse : {ftp, QStringLiteral("phpplaylist.php"), QString()})
        EXPECT_FALSE(EnvoyerHistorique(adresse, donnees(), QString())) << adresse.toStdString();
    // Connections are counted rather than requests, which also catches a contact that never sends
    // a full HTTP request.
    EXPECT_EQ(pair.nombreConnexions(), 0);
}

// The worker reads the plays at its own moment, posts them and hands back
// to the main thread.
TEST_F(Publication, TheWorkerPostsThePlaysOfItsMomentThenCallsBack)
{
    test::PairHttpFactice pair;
    pair.Ajouter(test::ReponseScriptee::Statut(200, "ok"));
    TDonneesPublication sansDiffusions = donnees();
    // The data handed over has no plays and a moment of 0. The right document can then come only
    // from the worker's own reading with the clock and the number of days passed below.
    sansDiffusions.Diffusions.clear();
    sansDiffusions.Maintenant = 0;
    bool rappele = false;
    bool surLeFilPrincipal = false;
    EmplacementThread<TThreadEnvoiPlaylistURL> slot;
    // The last two arguments are the worker's clock and the function called at the end. That
    // function writes to locals of this test by reference, so it must have run, and the slot be
    // stopped, before they go out of scope.
    ASSERT_TRUE(DemarrerThread(
        slot, pair.url(QStringLiteral("/phpplaylist.php")), sansDiffusions, 1, QString(), [this] { return maintenant; },
        [&] {
            rappele = true;
            surLeFilPrincipal = QThread::currentThread() == QCoreApplication::instance()->thread();
        }));
    // The callback has to run on this thread, which would block it by simply sleeping. Serving the
    // pending calls and events on every turn lets it arrive.
    EXPECT_TRUE(test::Attendre([&] {
        DrainerAppelsSynchrones();
        QCoreApplication::processEvents();
        return rappele;
    }));
    EXPECT_TRUE(surLeFilPrincipal);
    ArreterThread(slot, true);
    ASSERT_EQ(pair.nombreRequetes(), 1);
    const QList<test::PartieFormulaire> parties = test::PartiesFormulaire(pair.requetes().at(0));
    ASSERT_EQ(parties.size(), 1);
    const QJsonObject archive = lireArchivePython(parties.at(0).contenu);
    if (archive.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    // donnees() reads one day back from maintenant, the same period and clock the worker was
    // given, so the two documents must be identical.
    EXPECT_EQ(QByteArray::fromHex(archive.value(QStringLiteral("contenu")).toString().toLatin1()),
              TexteDocumentHistorique(donnees()));
}

} // namespace
