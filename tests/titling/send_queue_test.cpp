// The send queue stepped second by second on a given clock, the post the
// companion script receives (fields, "onair.xml" inside "onair.zip") and
// the send journal. The companion script itself runs under the test kit's
// PHP server in peers/.
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/http.h"
#include "foundation/xml.h"
#include "support/database_fixture.h"
#include "support/environment.h"
#include "support/fake_http_peer.h"
#include "support/local_time.h"
#include "titling/send_queue.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>

#include "support/zip_reader.h"
#include "send_test_data.h"
#include <zlib.h>

using namespace ondi;
using namespace ondi::test;

namespace {

// Monday 14 December 2026, local time (Paris, UTC+1).
qint64 lundi(int heure, int minute, int seconde = 0)
{
    // Turns the wall-clock time into Unix seconds through the local time zone, so lundi(10, 0) is
    // 1797238800, the timestamp expected in the document further down.
    return UnixLocal(2026, 12, 14, heure, minute, seconde);
}

// Builds a queued record stamped with the given second. The fields not set here keep their
// defaults, so these records carry no broadcast title and their journal lines end with the title
// alone.
TEnvoiURL enregistrement(qint64 date, const QString &titre)
{
    TEnvoiURL e;
    e.Date = date;
    e.TitreAffiche = titre;
    // The raw title differs from the displayed one on purpose: a check on DernierTitreBrutEnvoye
    // would fail if the queue stored the displayed title instead.
    e.TitreBrut = QStringLiteral("brut ") + titre;
    e.DebutTitre = date;
    return e;
}

// Reduces a queue to its displayed titles in queue order, so that one comparison checks both which
// records remain and their order.
QStringList titres(const QList<TEnvoiURL> &envois)
{
    QStringList t;
    for (const TEnvoiURL &e : envois)
        t.append(e.TitreAffiche);
    return t;
}

// Sets the default locale to French for one test and puts the former one back on scope exit, even
// when an ASSERT leaves the test early.
class LocaleFrancaise
{
public:
    // Members are initialised before this body runs, so m_ancienne has already captured the former
    // default when it is replaced here.
    LocaleFrancaise() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }
    ~LocaleFrancaise() { QLocale::setDefault(m_ancienne); }

private:
    // A default-constructed QLocale is a copy of the current default locale, which is what makes
    // it the value to restore.
    QLocale m_ancienne;
};

} // namespace

// --- The queue without the post ---------------------------------------------------

TEST(FileEnvoi, PurgeParAgeEtParIndex)
{
    // The records below are built from this same t, so each title states the exact age that the
    // purge computes.
    const qint64 t = lundi(10, 0);
    struct Cas
    {
        // Position in the queue as it was before the purge. With index 1 the "120 s" record leaves
        // although the expired record at index 0 goes too; counting after the expiry would have
        // removed "119 s" instead.
        int index;
        QStringList restants;
    } cas[] = {
        {-1, {"120 s", "119 s", "0 s"}}, // 121 s leaves, 120 s stays
        {1, {"119 s", "0 s"}},           // index 1 ("120 s") and the expired one
        {3, {"120 s", "119 s"}},
        {9, {"120 s", "119 s", "0 s"}}, // no such index
    };
    for (const Cas &c : cas) {
        // The queue is rebuilt for every case because the purge edits the list in place.
        QList<TEnvoiURL> envois{enregistrement(t - 121, "121 s"), enregistrement(t - 120, "120 s"),
                                enregistrement(t - 119, "119 s"), enregistrement(t, "0 s")};
        PurgerEnvoisURL(envois, c.index, t);
        EXPECT_EQ(titres(envois), c.restants) << "index " << c.index;
    }
}

// With a delay of 10, the records aged 25 and 10 seconds are both due: the 10 second one is
// returned, the 25 second one is discarded, and only the record of age 0 is left. A record is due
// from the very second its age equals the delay.
TEST(FileEnvoi, LePlusRecentDuEmporteLesPlusAnciens)
{
    const qint64 t = lundi(10, 0);
    struct Cas
    {
        int decalage;
        // False stands for a moment when no post can start: nothing is returned, yet the queue is
        // emptied of its due records just as if one had been.
        bool possible;
        QString pris; // empty: none
        QStringList restants;
    } cas[] = {
        {20, true, "25 s", {"10 s", "0 s"}},
        {20, false, "", {"10 s", "0 s"}}, // due records dropped all the same
        {0, true, "0 s", {}},
        {10, true, "10 s", {"0 s"}},
        {30, true, "", {"25 s", "10 s", "0 s"}},
        {60, true, "", {"25 s", "10 s", "0 s"}}, // the 130 s one expired unsent
    };
    for (const Cas &c : cas) {
        QList<TEnvoiURL> envois{enregistrement(t - 130, "130 s"), enregistrement(t - 25, "25 s"),
                                enregistrement(t - 10, "10 s"), enregistrement(t, "0 s")};
        const auto pris = ExtraireEnvoiDu(envois, c.decalage, t, c.possible);
        // A null QString equals an empty one in Qt, so "no record taken" matches the empty string
        // used in the table.
        EXPECT_EQ(pris ? pris->TitreAffiche : QString(), c.pris) << "decalage " << c.decalage;
        EXPECT_EQ(titres(envois), c.restants) << "decalage " << c.decalage;
    }
}

TEST(FileEnvoi, CodeDeSixCaracteres)
{
    // Anchored at both ends, so a longer code or one with lower-case letters does not match.
    const QRegularExpression forme(QStringLiteral("^[A-F0-9]{6}$"));
    QSet<QString> vus;
    for (int i = 0; i < 50; ++i) {
        const QString code = CodeEnvoi();
        EXPECT_TRUE(forme.match(code).hasMatch()) << code.toStdString();
        vus.insert(code);
    }
    // Asks only that the 50 codes are not all the same. Requiring 50 distinct ones would make the
    // test fail now and then on a chance repetition.
    EXPECT_GT(vus.size(), 1);
}

TEST(FileEnvoi, URLValide)
{
    // Blanks around the address are accepted, and both http and https pass; another scheme or an
    // empty address is refused.
    EXPECT_TRUE(URLEnvoiValide(QStringLiteral("  http://radio.example/phpenvoi.php ")));
    EXPECT_TRUE(URLEnvoiValide(QStringLiteral("https://radio.example/a.php")));
    EXPECT_FALSE(URLEnvoiValide(QStringLiteral("ftp://radio.example/a.php")));
    EXPECT_FALSE(URLEnvoiValide(QString()));
}

// --- The journal ------------------------------------------------------------------------

TEST(JournalEnvoi, Lignes)
{
    // The expected lines write the date day first, so the default locale is fixed rather than left
    // to the machine running the test.
    LocaleFrancaise fr;
    const QDateTime moment(QDate(2026, 12, 14), QTime(10, 0, 25));
    // The displayed title and the broadcast title are joined by " * " when both exist; when one is
    // empty the other stands alone, with no separator left over. The success flag changes only the
    // word after the colon.
    struct Cas
    {
        QString affiche;
        QString emission;
        bool succes;
        QString ligne;
    } cas[] = {
        {"A - B", "", true, "14/12/2026 - 10:00:25 - 0A1B2C - Envoi du titrage : OK (A - B)"},
        {"A - B", "Matinale", true, "14/12/2026 - 10:00:25 - 0A1B2C - Envoi du titrage : OK (A - B * Matinale)"},
        {"", "Matinale", false, "14/12/2026 - 10:00:25 - 0A1B2C - Envoi du titrage : Erreur (Matinale)"},
        {"A - B", "", false, "14/12/2026 - 10:00:25 - 0A1B2C - Envoi du titrage : Erreur (A - B)"},
    };
    for (const Cas &c : cas) {
        TEnvoiURL e;
        e.TitreAffiche = c.affiche;
        e.TitreEmission = c.emission;
        EXPECT_EQ(LigneJournalEnvoi(moment, QStringLiteral("0A1B2C"), e, c.succes), c.ligne);
    }
}

// --- The post on the fake peer ---------------------------------------------------------

TEST(EnvoiURL, ChampsDuFormulaire)
{
    LocaleFrancaise fr;
    PairHttpFactice pair;
    // The answer is scripted before the send, because Envoyer is called directly and does its
    // whole post before returning the journal line.
    pair.Ajouter(ReponseScriptee::Statut(200, "OK"));
    TParametresEnvoiURL p = parametresComplets(pair.url("/phpenvoi.php"));
    // Receives the zip as built by the sender, to be compared later with the bytes that reached
    // the peer.
    QByteArray archive;
    bool succes = false;
    const QString ligne = TThreadEnvoiURL::Envoyer(p, &archive, &succes);
    EXPECT_TRUE(succes);
    // The time comes from the clock function in the parameters (10:00:25) and the code from their
    // Code field, which makes the whole line predictable.
    EXPECT_EQ(ligne,
              QStringLiteral("14/12/2026 - 10:00:25 - ABC123 - Envoi du titrage : "
                             "OK (Nina Simone - Feeling Good & <live> * Matinale)"));
    // An ASSERT rather than an EXPECT: without a request, reading the first one below would go out
    // of range.
    ASSERT_EQ(pair.nombreRequetes(), 1);
    const RequeteRecue r = pair.requetes().at(0);
    EXPECT_EQ(r.methode, "POST");
    EXPECT_EQ(r.chemin, "/phpenvoi.php");
    EXPECT_EQ(r.enTete("user-agent"), QByteArray(kUserAgent));
    const auto champs = PartiesFormulaire(r);
    // The form's emission_ fields describe the next broadcast, not the current one: "Matinale" is
    // absent here. The duration is the 15 held by the parameters, while the XML gives the same
    // length as 900, that is 15 times 60.
    struct Attendu
    {
        QByteArray nom;
        QByteArray valeur;
    } attendus[] = {
        {"code", "ABC123"},
        {"titre", "Nina Simone - Feeling Good & <live>"},
        {"emission_titre", "Journal \"midi\""},
        {"emission_debut", "1797242400"},
        {"emission_duree", "15"},
    };
    // One part more than the text fields: the archive. No password is set in these parameters, so
    // no field for it appears.
    ASSERT_EQ(champs.size(), qsizetype(std::size(attendus)) + 1);
    for (size_t i = 0; i < std::size(attendus); ++i) {
        // Parts are compared by position, so the order of the fields is checked as well as their
        // names.
        EXPECT_EQ(champs.at(qsizetype(i)).nom, attendus[i].nom);
        EXPECT_EQ(champs.at(qsizetype(i)).contenu, attendus[i].valeur) << attendus[i].nom.constData();
        // Lower-cased before the search, so the checks hold however the sender writes the case of
        // its part headers.
        const QByteArray enTetes = champs.at(qsizetype(i)).enTetes.toLower();
        EXPECT_TRUE(enTetes.contains("charset=utf-8")) << enTetes.constData();
        EXPECT_TRUE(enTetes.contains("content-transfer-encoding: 8bit")) << enTetes.constData();
    }
    const auto &data = champs.last();
    EXPECT_EQ(data.nom, "data");
    EXPECT_TRUE(data.enTetes.contains("filename=\"onair.zip\"")) << data.enTetes.constData();
    EXPECT_TRUE(data.enTetes.contains("Content-Type: application/zip")) << data.enTetes.constData();
    // Byte equality shows that the archive went through the multipart form unchanged.
    EXPECT_EQ(data.contenu, archive);

    QString nom;
    // Returns the bytes of the archive's single entry and puts that entry's name in nom.
    const QByteArray xml = test::contenuUniqueZip(data.contenu, nom);
    EXPECT_EQ(nom, QStringLiteral("onair.xml"));
    // Titles are escaped twice: "&" becomes "&amp;", whose own ampersand is then written "&#38;",
    // giving "&#38;amp;". The broadcast lasts 3600 seconds because its last second, 10:59:59, is
    // counted: 3599 + 1. The song's start, 1797238710, is 9:58:30, 90 seconds before the
    // timestamp, which is the record's date and not the clock's 10:00:25.
    const QByteArray attendu =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<Ondivelkaster version=\"5.1.0.12\">\r\n"
        "  <timestamp>1797238800</timestamp>\r\n"
        "  <radio_name>Radio Caf\xC3\xA9</radio_name>\r\n"
        "  <onair>\r\n"
        "    <displayed_title>Nina Simone - Feeling Good &#38;amp; &#38;lt;live&#38;gt;</displayed_title>\r\n"
        "    <broadcast>\r\n"
        "      <id>7</id>\r\n"
        "      <title>Matinale</title>\r\n"
        "      <start>1797238800</start>\r\n"
        "      <duration>3600</duration>\r\n"
        "    </broadcast>\r\n"
        "    <song>\r\n"
        "      <id>42</id>\r\n"
        "      <title>Feeling Good</title>\r\n"
        "      <start>1797238710</start>\r\n"
        "      <artist>\r\n"
        "        <id>5</id>\r\n"
        "        <alias>Nina Simone</alias>\r\n"
        "        <name>Simone</name>\r\n"
        "        <first_name>Nina</first_name>\r\n"
        "      </artist>\r\n"
        "      <average_duration>173</average_duration>\r\n"
        "      <author>Anthony Newley</author>\r\n"
        "      <mark_label>Philips</mark_label>\r\n"
        "      <isrc_code>USPR36500123</isrc_code>\r\n"
        "      <disk_number>1</disk_number>\r\n"
        "      <track>3</track>\r\n"
        "      <genre typ=\"CHT\">Chanson</genre>\r\n"
        "      <support typ=\"F\"></support>\r\n"
        "    </song>\r\n"
        "  </onair>\r\n"
        "  <next_broadcast>\r\n"
        "    <title>Journal &#38;quot;midi&#38;quot;</title>\r\n"
        "    <start>1797242400</start>\r\n"
        "    <duration>900</duration>\r\n"
        "  </next_broadcast>\r\n"
        "</Ondivelkaster>\r\n";
    // Compared as bytes, so element order, indentation and the CR LF line ends all count. Details
    // the song lacks, such as its composer, have no element, whereas support keeps its type with
    // an empty label.
    EXPECT_EQ(xml, attendu) << xml.constData();
}

// The same send with each optional part taken away: the form keeps its fields with neutral values,
// while the XML leaves the matching elements out.
TEST(EnvoiURL, SansEmissionNiChansonNiProchaine)
{
    LocaleFrancaise fr;
    PairHttpFactice pair;
    pair.Ajouter(ReponseScriptee::Statut(200, "OK"));
    TParametresEnvoiURL p = parametresComplets(pair.url("/e.php"));
    // An id of 0 with no title means no current broadcast, so the document has no broadcast
    // element.
    p.Envoi.IdEmission = 0;
    p.Envoi.TitreEmission.clear();
    // The lookup in the parameters knows only one artist and title, so this raw title finds no
    // song. The displayed title is a separate field and still appears in the XML.
    p.Envoi.TitreBrut = QStringLiteral("Inconnu - Absent");
    p.Prochaine = TProchainEvenementEntier();
    // A password adds one field, placed after the five usual ones and before the archive, hence
    // seven parts.
    p.MotDePasse = QStringLiteral("s3cret");
    bool succes = false;
    // The archive output is optional: null is passed when the caller does not want a copy.
    TThreadEnvoiURL::Envoyer(p, nullptr, &succes);
    EXPECT_TRUE(succes);
    ASSERT_EQ(pair.nombreRequetes(), 1);
    const auto champs = PartiesFormulaire(pair.requetes().at(0));
    ASSERT_EQ(champs.size(), 7);
    EXPECT_EQ(champs.at(2).contenu, "");
    // Without a next broadcast the start is sent as -1 and the duration as 0; the fields are not
    // omitted.
    EXPECT_EQ(champs.at(3).contenu, "-1");
    EXPECT_EQ(champs.at(4).contenu, "0");
    EXPECT_EQ(champs.at(5).nom, "motdepasse");
    EXPECT_EQ(champs.at(5).contenu, "s3cret");
    QString nom;
    const QByteArray xml = test::contenuUniqueZip(champs.at(6).contenu, nom);
    EXPECT_EQ(xml,
              QByteArray(
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                  "<Ondivelkaster version=\"5.1.0.12\">\r\n"
                  "  <timestamp>1797238800</timestamp>\r\n"
                  "  <radio_name>Radio Caf\xC3\xA9</radio_name>\r\n"
                  "  <onair>\r\n"
                  "    <displayed_title>Nina Simone - Feeling Good &#38;amp; &#38;lt;live&#38;gt;</displayed_title>\r\n"
                  "  </onair>\r\n"
                  "</Ondivelkaster>\r\n"))
        << xml.constData();
}

TEST(EnvoiURL, RechercheEnEchecLaisseLaChanson)
{
    // The address is empty because nothing is posted here; only the lookup and the raw title are
    // used.
    TParametresEnvoiURL p = parametresComplets(QString());
    // A lookup that throws must cost the document its song and nothing more, so ChansonDuTitre has
    // to stop the exception.
    p.RechercheChanson = [](const QString &, const QString &) -> std::optional<TChansonAntenne> {
        throw std::runtime_error("base fermée");
    };
    EXPECT_FALSE(ChansonDuTitre(p.Envoi.TitreBrut, {}, p.RechercheChanson).has_value());
    // An empty function is also accepted. Calling it would throw std::bad_function_call, so this
    // case too has to end as "no song".
    EXPECT_FALSE(ChansonDuTitre(p.Envoi.TitreBrut, {}, {}).has_value());
    // The filters run before the split.
    TTitre filtre;
    // "Feeling Good" alone has no artist to split off. The filter turns it into "Nina Simone -
    // Feeling Good", which then splits into the pair that the lookup knows.
    filtre.Avant = QStringLiteral("Feeling Good");
    filtre.Apres = QStringLiteral("Nina Simone - Feeling Good");
    // Takes the lookup from fresh parameters, since the one in p was replaced by the throwing one.
    const auto c = ChansonDuTitre(QStringLiteral("Feeling Good"), {filtre}, parametresComplets({}).RechercheChanson);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->Id, 42);
}

// The lookup in the titles database: each column reaches its field, the
// labels come from the functions given, and names match exactly.
TEST(EnvoiURL, ChansonLueDansLaBase)
{
    BaseTemporaire base;
    ASSERT_TRUE(base.ouvrir());
    // Alias, name and first name all differ, so a mix-up between these three columns would show in
    // the checks.
    Executer("INSERT INTO diffusion_playlist_artistes (id, artiste, nom, prenom) VALUES "
             "(5, 'Nina Simone', 'Waymon', 'Eunice'), (6, 'Muse', '', '')");
    // Both songs bear the same title under different artists, so the title alone cannot select the
    // right row. The first row gives nearly every column a value of its own, to reveal two swapped
    // fields.
    Executer("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id, duree, auteur, compositeur, marque, "
             "interpretes_presents, genre, support, isrc, reference_commerciale, code_barre, rondelle, piste) VALUES "
             "(42, 'Feeling Good', 5, 173, 'Newley', 'Bricusse', 'Philips', 2, 'cht', 'P', 'USPR36500123', "
             "'PHS 600-172', '0042283421729', 4, 9), "
             "(43, 'Feeling Good', 6, 0, '', '', '', 0, 'CHT', 'F', '', '', '', 1, 0)");
    // Builds a label function that puts a prefix before the code it receives: "g:cht" proves that
    // the genre function was called with the stored genre, and "s:P" does the same for the
    // support.
    const auto libelle = [](const char *prefixe) {
        return [prefixe](const QString &code) { return QString::fromLatin1(prefixe) + code; };
    };

    const auto c = ChercherChansonBDD(QStringLiteral("Nina Simone"), QStringLiteral("Feeling Good"), libelle("g:"),
                                      libelle("s:"));
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->Id, 42);
    EXPECT_EQ(c->Titre, "Feeling Good");
    EXPECT_EQ(c->ArtisteId, 5);
    EXPECT_EQ(c->Alias, "Nina Simone");
    EXPECT_EQ(c->Nom, "Waymon");
    EXPECT_EQ(c->Prenom, "Eunice");
    EXPECT_EQ(c->InterpretesPresents, 2);
    EXPECT_EQ(c->Duree, 173);
    EXPECT_EQ(c->Auteur, "Newley");
    EXPECT_EQ(c->Compositeur, "Bricusse");
    EXPECT_EQ(c->Marque, "Philips");
    EXPECT_EQ(c->Isrc, "USPR36500123");
    EXPECT_EQ(c->ReferenceCommerciale, "PHS 600-172");
    EXPECT_EQ(c->CodeBarre, "0042283421729");
    EXPECT_EQ(c->Rondelle, 4);
    EXPECT_EQ(c->Piste, 9);
    EXPECT_EQ(c->Genre, "cht");
    EXPECT_EQ(c->LibelleGenre, "g:cht");
    EXPECT_EQ(c->Support, "P");
    EXPECT_EQ(c->LibelleSupport, "s:P");

    // The same title of another artist is another song.
    const auto muse = ChercherChansonBDD(QStringLiteral("Muse"), QStringLiteral("Feeling Good"), {}, {});
    ASSERT_TRUE(muse.has_value());
    EXPECT_EQ(muse->Id, 43);
    EXPECT_TRUE(muse->LibelleGenre.isEmpty()) << "no label function, no label";
    // Wrong case in the artist, wrong case in the title, a trailing blank, and an unknown pair:
    // none may match. The explicit std::pair in the first entry gives the list its element type.
    for (const auto &[artiste, titre] : {std::pair{"nina simone", "Feeling Good"},
                                         {"Nina Simone", "Feeling good"},
                                         {"Nina Simone", "Feeling Good "},
                                         {"Inconnu", "Absent"}})
        EXPECT_FALSE(ChercherChansonBDD(QString::fromLatin1(artiste), QString::fromLatin1(titre), {}, {}))
            << artiste << " / " << titre;

    // Without the database the document goes without its song.
    base.fermer();
    // The database is closed by now, so the lookup cannot succeed; ChansonDuTitre must come back
    // without a song instead of letting the failure reach the sender.
    EXPECT_FALSE(ChansonDuTitre(
        QStringLiteral("Nina Simone - Feeling Good"), {},
        [](const QString &artiste, const QString &titre) { return ChercherChansonBDD(artiste, titre, {}, {}); }));
}

// The HTTP status alone decides the outcome: the body of a 200 is ignored, a redirect counts as
// delivered, and a 500 or a dropped connection counts as a failure.
TEST(EnvoiURL, EchecDuPostAuJournal)
{
    LocaleFrancaise fr;
    struct Cas
    {
        const char *nom;
        ReponseScriptee reponse;
        bool succes;
    } cas[] = {
        {"200", ReponseScriptee::Statut(200, "whatever"), true},
        {"redirect not followed", ReponseScriptee::Redirection("/ailleurs"), true},
        {"500", ReponseScriptee::Statut(500, "boom"), false},
        {"closed", ReponseScriptee::FermerSansReponse(), false},
    };
    for (const Cas &c : cas) {
        // A new peer for each case, so that its request count starts from zero.
        PairHttpFactice pair;
        pair.Ajouter(c.reponse);
        // Starts at the opposite of the expected value, so a send that never wrote the flag would
        // fail the check.
        bool succes = !c.succes;
        const QString ligne = TThreadEnvoiURL::Envoyer(parametresComplets(pair.url("/e.php")), nullptr, &succes);
        EXPECT_EQ(succes, c.succes) << c.nom;
        EXPECT_EQ(ligne.contains(QStringLiteral(" - ABC123 - Envoi du titrage : Erreur (")), !c.succes) << c.nom;
        // One request in each case: the redirect target is not fetched, and a failed post is not
        // tried again.
        EXPECT_EQ(pair.nombreRequetes(), 1) << c.nom;
    }
}

// --- The queue timeline with the worker ------------------------------------------------

namespace {

// Drives the queue with a simulated clock while the posts run for real in a worker against the
// fake peer. The declaration order matters: cycle is built on the three members before it, and
// file on cycle.
class File : public ::testing::Test
{
protected:
    TLectureSources sources;
    TEmissions emissions;
    TListesTitrage listes;
    TCycleTitrage cycle{sources, emissions, listes};
    TFileEnvoi file{cycle};
    PairHttpFactice pair;
    QStringList journal;
    // Counts the ForcerPoussee signals; the tests expect one for each send started and none for a
    // record dropped unsent.
    int poussees = 0;
    // The simulated time, advanced only by pas or by a test itself. Waiting for a worker takes
    // real time but does not move it.
    qint64 t = lundi(10, 0);

    void SetUp() override
    {
        // The blanks around the address are deliberate: the posts must reach the peer all the
        // same.
        file.URLEnvoi = QStringLiteral("  ") + pair.url("/phpenvoi.php") + QStringLiteral(" ");
        file.NomRadio = QStringLiteral(" Radio ");
        file.Version = QStringLiteral("1.2.3.4");
        QObject::connect(&file, &TFileEnvoi::AjouterLigneJournal, [this](const QString &l) { journal.append(l); });
        QObject::connect(&file, &TFileEnvoi::ForcerPoussee, [this] { ++poussees; });
    }

    // Puts the record straight into the cycle's queue, dated with the current simulated second.
    void ajouter(const QString &titre) { cycle.EnvoisURL.append(enregistrement(t, titre)); }

    // Ticks from the current time for n seconds; returns the seconds (from
    // the first) at which a send was started.
    QList<int> pas(int n)
    {
        QList<int> departs;
        for (int i = 0; i < n; ++i) {
            // The clock moves on after the tick. After pas(5) from 0, the ticks 0 to 4 have run
            // and a record added next is dated 5.
            if (file.Executer(t))
                departs.append(i);
            ++t;
        }
        return departs;
    }

    bool attendreFin()
    {
        // Enough for a first send only: once the journal holds a line, its second condition is
        // already met. Tests with two sends therefore wait for a journal of two lines.
        return AttendreEnServant([this] { return !file.Occupe() && !journal.isEmpty(); });
    }
};

} // namespace

TEST_F(File, DeuxChangementsACinqSecondes)
{
    pair.Ajouter(ReponseScriptee::Statut(200, "OK"));
    pair.Ajouter(ReponseScriptee::Statut(200, "OK"));
    ajouter(QStringLiteral("premier"));
    // Ticks 0 to 4: the record is at most 4 seconds old, so nothing goes.
    EXPECT_TRUE(pas(5).isEmpty());
    ajouter(QStringLiteral("second")); // queued at +5
    // Each goes once it is 20 s old: the first at +20...
    EXPECT_EQ(pas(16), QList<int>{15});
    EXPECT_EQ(titres(cycle.EnvoisURL), QStringList{"second"});
    EXPECT_EQ(cycle.DernierTitreBrutEnvoye, QStringLiteral("brut premier"));
    // The first post must be over before the next record falls due, because a record due while the
    // worker is busy is dropped.
    ASSERT_TRUE(attendreFin());
    // ... the second at +25.
    EXPECT_EQ(pas(10), QList<int>{4});
    EXPECT_TRUE(cycle.EnvoisURL.isEmpty());
    EXPECT_EQ(cycle.DernierTitreBrutEnvoye, QStringLiteral("brut second"));
    EXPECT_EQ(poussees, 2);
    ASSERT_TRUE(AttendreEnServant([this] { return journal.size() == 2 && !file.Occupe(); }));
    ASSERT_EQ(pair.nombreRequetes(), 2);
    // Part 1 of the form is the displayed title, after the code.
    EXPECT_EQ(PartiesFormulaire(pair.requetes().at(0)).at(1).contenu, "premier");
    EXPECT_EQ(PartiesFormulaire(pair.requetes().at(1)).at(1).contenu, "second");
    // Only the end of the line is compared, since the date and the code at its start vary from run
    // to run.
    EXPECT_TRUE(journal.at(1).endsWith(QStringLiteral(" - Envoi du titrage : OK (second)")))
        << journal.at(1).toStdString();
    EXPECT_TRUE(file.ThreadEnvoiURL->Succes());
}

TEST_F(File, LeRecordLePlusRecentDuRemplaceLesAutres)
{
    pair.Ajouter(ReponseScriptee::Statut(200, "OK"));
    ajouter(QStringLiteral("premier"));
    // Moves the clock without ticking, so the queue does not get the chance to send the first
    // record at second 20.
    t += 5;
    ajouter(QStringLiteral("second"));
    // The first tick comes when both are due: only the newest is posted,
    // 20 s after it was queued, and the first leaves the queue with it.
    t += 20;
    EXPECT_EQ(pas(1), QList<int>{0});
    EXPECT_TRUE(cycle.EnvoisURL.isEmpty());
    EXPECT_EQ(cycle.DernierTitreBrutEnvoye, QStringLiteral("brut second"));
    ASSERT_TRUE(attendreFin());
    ASSERT_EQ(pair.nombreRequetes(), 1);
    EXPECT_EQ(PartiesFormulaire(pair.requetes().at(0)).at(1).contenu, "second");
}

// With a delay of 0, a record is due at age 0, in the very second it was queued.
TEST_F(File, DecalageNulEnvoiAuPremierPas)
{
    pair.Ajouter(ReponseScriptee::Statut(200, "OK"));
    file.Decalage = 0;
    ajouter(QStringLiteral("tout de suite"));
    EXPECT_EQ(pas(1), QList<int>{0});
    ASSERT_TRUE(attendreFin());
    EXPECT_EQ(pair.nombreRequetes(), 1);
}

TEST_F(File, UnEnvoiALaFois)
{
    // The late answer keeps the first post running, in real time, while the next simulated tick
    // takes place.
    pair.Ajouter(ReponseScriptee::Statut(200, "OK").Delai(1500));
    pair.Ajouter(ReponseScriptee::Statut(200, "OK"));
    file.Decalage = 0;
    ajouter(QStringLiteral("un"));
    EXPECT_EQ(pas(1), QList<int>{0});
    ASSERT_TRUE(file.Occupe());
    // A marker in place of the first title: if the busy tick wrote the raw title, the marker would
    // be gone.
    cycle.DernierTitreBrutEnvoye = QStringLiteral("marque");
    ajouter(QStringLiteral("deux"));
    // Busy: the due record is dropped unsent and the raw title stays behind.
    EXPECT_TRUE(pas(1).isEmpty());
    EXPECT_TRUE(cycle.EnvoisURL.isEmpty());
    EXPECT_EQ(cycle.DernierTitreBrutEnvoye, QStringLiteral("marque"));
    // Still the push of the first send: the dropped record did not add one.
    EXPECT_EQ(poussees, 1);
    ASSERT_TRUE(attendreFin());
    EXPECT_EQ(pair.nombreRequetes(), 1);
    // Free again: the next due record goes.
    ajouter(QStringLiteral("trois"));
    EXPECT_EQ(pas(1), QList<int>{0});
    ASSERT_TRUE(AttendreEnServant([this] { return journal.size() == 2; }));
    EXPECT_EQ(pair.nombreRequetes(), 2);
}

TEST_F(File, SansURLValideLesEnregistrementsDusPartent)
{
    // An empty address, a wrong scheme and plain text are all refused, with the same effect on the
    // queue.
    for (const QString &url : {QString(), QStringLiteral("ftp://x/y"), QStringLiteral("pas une adresse")}) {
        file.URLEnvoi = url;
        cycle.DernierTitreBrutEnvoye = QStringLiteral("avant");
        ajouter(QStringLiteral("a"));
        // Ticks 0 to 20 after the record was queued: it falls due on the last one and leaves the
        // queue without a post.
        EXPECT_TRUE(pas(21).isEmpty());
        EXPECT_TRUE(cycle.EnvoisURL.isEmpty());
        EXPECT_EQ(cycle.DernierTitreBrutEnvoye, QStringLiteral("avant"));
    }
    EXPECT_EQ(pair.nombreRequetes(), 0);
    EXPECT_EQ(poussees, 0);
    // No worker was ever created, as opposed to one that was started and failed.
    EXPECT_FALSE(file.ThreadEnvoiURL);
}
