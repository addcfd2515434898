// The result text of a poll and what its store leaves in the database and
// in the server list; the listener total and when polling may run.
#include "audience/listener_polling.h"
#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "support/failing_commit.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ondi;

namespace ondi {
// Failures name the figures rather than the bytes.
[[maybe_unused]] static void PrintTo(const TResultatServeur &r, std::ostream *os)
{
    *os << r.Etat << "|" << r.Slots << "|" << r.Auditeurs << "|" << r.Bitrate << "|" << r.Moyenne;
}
} // namespace ondi

namespace {

const QChar kNul(u'\0');

// A result text written with "~" for each NUL.
QString texte(const char *avecTildes)
{
    return QString::fromUtf8(avecTildes).replace(u'~', kNul);
}

TResultatServeur resultat(int etat, int capacite = 0, int auditeurs = 0, int bitrate = 0, int moyenne = 0)
{
    return {etat, capacite, auditeurs, bitrate, moyenne};
}

TServeur serveur(qint64 id, bool actif = true, int etat = kEtatAudienceNonTeste, int auditeurs = 0)
{
    TServeur s;
    s.Id = id;
    s.Pseudo = QStringLiteral("Radio %1").arg(id);
    s.Adresse = QStringLiteral("host%1.example:8000").arg(id);
    s.Actif = actif;
    s.Etat = etat;
    s.Auditeurs = auditeurs;
    return s;
}

} // namespace

TEST(ResultatAudience, LectureDUnItem)
{
    struct Cas
    {
        const char *item;
        TResultatServeur attendu;
    } const cas[] = {
        {"3|100|5|128|60", resultat(3, 100, 5, 128, 60)},
        {"3|100|140|128|60", resultat(3, 100, 100, 128, 60)}, // capped at the capacity
        {"3|0|140|128|60", resultat(3, 0, 140, 128, 60)},     // 0: no cap
        {"3|-1|140|128|60", resultat(3, -1, 140, 128, 60)},   // unknown: no cap
        {"3|-7|-3|-128|-9", resultat(3, -1, 0, 0, -1)},
        {"3|many|5|x|", resultat(3, 0, 5, 0, 0)},
        {"3|100|5|128|60|extra", resultat(3, 100, 5, 128, 60)},
        {"3|100|5", resultat(3)},
        {"3", resultat(3)},
        {"2|100|5|128|60", resultat(2)},
        {"0", resultat(0)},
        {"1", resultat(1)},
        {"4|100|5|128|60", resultat(-1)},
        {"-1", resultat(-1)},
        {"OK|100|5|128|60", resultat(-1)},
        {"<html>", resultat(-1)},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(AnalyserItemResultat(QString::fromUtf8(c.item)), c.attendu) << c.item;
}

TEST(ResultatAudience, LectureDuTexte)
{
    struct Cas
    {
        const char *texte;
        int serveurs;
        std::optional<QList<TResultatServeur>> attendu;
    } const cas[] = {
        {"3|100|5|128|60~2~~", 2, QList<TResultatServeur>{resultat(3, 100, 5, 128, 60), resultat(2)}},
        {"3|100|5|128|60~2~~", 3, std::nullopt},
        {"3|100|5|128|60~2~~", 1, std::nullopt},
        {"3|100|5|128|60~2~", 2, std::nullopt},
        {"3|100|5|128|60~2", 2, std::nullopt},
        {"~~", 0, QList<TResultatServeur>{}},
        {"", 0, std::nullopt},
        {"~", 0, std::nullopt},
        {"1~~~0~~", 2, QList<TResultatServeur>{resultat(1), resultat(0)}}, // empty items skipped
        {"<html><body>Internal error</body></html>", 1, std::nullopt},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(AnalyserResultat(texte(c.texte), c.serveurs), c.attendu) << c.texte << " / " << c.serveurs;
}

TEST(ResultatAudience, TexteProduitEtAffiche)
{
    const QString produit = TexteResultat({resultat(3, -1, 42, 128, -1), resultat(2), resultat(0)});
    EXPECT_EQ(produit, texte("3|-1|42|128|-1~2~0~~"));
    EXPECT_EQ(AnalyserResultat(produit, 3),
              (QList<TResultatServeur>{resultat(3, -1, 42, 128, -1), resultat(2), resultat(0)}));
    EXPECT_EQ(TexteResultat({}), texte("~"));

    EXPECT_EQ(TexteResultatBrut(produit), QStringLiteral("3|-1|42|128|-1\r\n2\r\n0"));
    EXPECT_EQ(TexteResultatBrut(QStringLiteral(" Warning: curl\r\nmissing \n")),
              QStringLiteral("Warning: curl\r\nmissing"));
}

TEST(ResultatAudience, Disponibilite)
{
    EXPECT_DOUBLE_EQ(Disponibilite(3, 2), 66.67);
    EXPECT_DOUBLE_EQ(Disponibilite(3, 1), 33.33);
    EXPECT_DOUBLE_EQ(Disponibilite(7, 7), 100.0);
    EXPECT_DOUBLE_EQ(Disponibilite(1, 0), 0.0);
    EXPECT_DOUBLE_EQ(Disponibilite(0, 0), -1.0);
}

TEST(ListeAudience, TotalAuditeurs)
{
    struct Cas
    {
        const char *nom;
        bool outil;
        QList<TServeur> serveurs;
        int total;
    } const cas[] = {
        {"tool off", false, {serveur(1, true, 3, 4)}, -1},
        {"no server", true, {}, -1},
        {"none in state 3", true, {serveur(1, true, 2), serveur(2, true, -1), serveur(3, true, 0)}, -1},
        {"0 and 4", true, {serveur(1, true, 3, 0), serveur(2, true, 3, 4)}, 4},
        {"only 0", true, {serveur(1, true, 3, 0)}, 0},
        {"disabled not counted", true, {serveur(1, false, 3, 50), serveur(2, true, 3, 4), serveur(3, true, 1, 9)}, 4},
        {"only disabled", true, {serveur(1, false, 3, 50)}, -1},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(TotalAuditeurs(c.serveurs, c.outil), c.total) << c.nom;
}

TEST(ListeAudience, SurveillanceConfiguree)
{
    struct Cas
    {
        const char *nom;
        bool outil;
        bool script;
        const char *url;
        QList<TServeur> serveurs;
        bool configuree;
    } const cas[] = {
        {"direct", true, false, "", {serveur(1)}, true},
        {"tool off", false, false, "", {serveur(1)}, false},
        {"no server", true, false, "", {}, false},
        {"no enabled server", true, false, "", {serveur(1, false)}, false},
        {"script over http", true, true, "http://radio.example/phpanalyse.php", {serveur(1, false), serveur(2)}, true},
        {"script over https", true, true, " https://radio.example/phpanalyse.php ", {serveur(1)}, true},
        {"script without address", true, true, "", {serveur(1)}, false},
        {"script over ftp", true, true, "ftp://radio.example/phpanalyse.php", {serveur(1)}, false},
        {"script address not a URL", true, true, "radio example", {serveur(1)}, false},
    };
    for (const Cas &c : cas) {
        TReglagesAudience r;
        r.Outil = c.outil;
        r.ScriptPHP = c.script;
        r.URLEnvoi = QString::fromUtf8(c.url);
        EXPECT_EQ(SurveillanceAudienceConfiguree(c.serveurs, r), c.configuree) << c.nom;
    }
}

namespace {

// The store on a database of its own, with a clock set by the test.
class StockageAudience : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dossier.isValid());
        DefinirCheminBDD(m_dossier.filePath(QStringLiteral("test.db")));
        ASSERT_TRUE(OuvrirBaseDonnees());
        m_reglages.Outil = true;
        m_reglages.Intervalle = 7;
        for (qint64 id : {4, 7, 9}) {
            TServeur s = serveur(id);
            m_listes.Serveurs.elements.append(s);
            Executer(QStringLiteral("INSERT INTO serveurs (id, pseudo, adresse, type, login, passe, montage, actif) "
                                    "VALUES (?, ?, ?, 1, '', '', '', 1)"),
                     {id, s.Pseudo, s.Adresse});
        }
        m_sondage = std::make_unique<TSondageAudience>(m_listes, m_reglages);
        m_sondage->HorlogeEnvoiServeurs.stop();
        m_sondage->Maintenant = [this] { return m_maintenant; };
        m_sondage->ActualiserAudience = [this] { ++m_actualisations; };
        m_sondage->RedessinerGraphiqueActuel = [this] { ++m_graphiques; };
        m_sondage->CompterAlerte = [this](const QList<QPair<QString, QString>> &paires) { m_alertes.append(paires); };
    }
    void TearDown() override
    {
        m_sondage.reset();
        FermerBaseDonnees();
    }

    // The servers 4 and 7 of the list, as a poll copies them.
    QList<TServeur> copie() const { return m_listes.Serveurs.elements.mid(0, 2); }

    TServeur &enMemoire(qint64 id)
    {
        for (TServeur &s : m_listes.Serveurs.elements)
            if (s.Id == id)
                return s;
        throw std::logic_error("no such server");
    }

    // "date serveur_id etat auditeurs" for every row, in order.
    static QStringList statistiques()
    {
        QStringList lignes;
        Requete r(
            QStringLiteral("SELECT date, serveur_id, etat, auditeurs FROM statistiques ORDER BY date, serveur_id"));
        while (r.suivante())
            lignes.append(
                QStringLiteral("%1 %2 %3 %4").arg(r.entier(0)).arg(r.entier(1)).arg(r.entier(2)).arg(r.entier(3)));
        return lignes;
    }

    // "bitrate moyenne slots tests tests_ok" of a server's row.
    static QString compteurs(qint64 id)
    {
        Requete r(QStringLiteral("SELECT bitrate, moyenne, slots, tests, tests_ok FROM serveurs WHERE id=?"));
        r.lier(1, id);
        if (!r.suivante())
            return {};
        return QStringLiteral("%1 %2 %3 %4 %5")
            .arg(r.entier(0))
            .arg(r.entier(1))
            .arg(r.entier(2))
            .arg(r.entier(3))
            .arg(r.entier(4));
    }

    QTemporaryDir m_dossier;
    TListesParametres m_listes;
    TReglagesAudience m_reglages;
    std::unique_ptr<TSondageAudience> m_sondage;
    qint64 m_maintenant = UnixLocale(QDateTime(QDate(2026, 12, 15), QTime(14, 5, 9)));
    int m_actualisations = 0;
    int m_graphiques = 0;
    QList<QList<QPair<QString, QString>>> m_alertes;
};

} // namespace

TEST_F(StockageAudience, ResultatAccepte)
{
    const QString t = QStringLiteral("%1").arg(m_maintenant);
    ASSERT_TRUE(m_sondage->EnregistrerResultats(copie(), texte("3|100|140|128|60~2~~"), false));

    EXPECT_EQ(statistiques(), QStringList({t + " 4 3 100", t + " 7 2 0"}));
    EXPECT_EQ(compteurs(4), "128 60 100 1 1");
    EXPECT_EQ(compteurs(7), "0 0 0 1 0");
    EXPECT_EQ(compteurs(9), "0 0 0 0 0");

    const TServeur &s4 = enMemoire(4);
    EXPECT_EQ(resultat(s4.Etat, s4.Slots, s4.Auditeurs, s4.Bitrate, s4.Moyenne), resultat(3, 100, 100, 128, 60));
    EXPECT_DOUBLE_EQ(s4.Disponibilite, 100.0);
    EXPECT_EQ(enMemoire(7).Etat, kEtatAudienceSansReponse);
    EXPECT_DOUBLE_EQ(enMemoire(7).Disponibilite, 0.0);
    EXPECT_EQ(enMemoire(9).Etat, kEtatAudienceNonTeste);
    EXPECT_DOUBLE_EQ(enMemoire(9).Disponibilite, -1.0);
    EXPECT_EQ(m_sondage->TotalAuditeurs(), 100);

    EXPECT_EQ(LireConfiguration(QStringLiteral("record_auditeurs")), "100");
    EXPECT_EQ(LireConfiguration(QStringLiteral("record_date")), t);

    ASSERT_EQ(m_alertes.size(), 1);
    EXPECT_EQ(m_alertes.at(0),
              (QList<QPair<QString, QString>>{{"pseudo1", "Radio 7"}, {"adresse1", "host7.example:8000"}}));
    EXPECT_EQ(m_actualisations, 1);
    EXPECT_EQ(m_graphiques, 1);
    EXPECT_TRUE(m_sondage->HorlogeEnvoiServeurs.isActive());
    EXPECT_EQ(m_sondage->HorlogeEnvoiServeurs.interval(), 7 * 60000);
}

// Two polls in the same second leave the second one's rows; the uptime
// counts every poll; the record keeps its highest total and its moment.
TEST_F(StockageAudience, PollsSuccessifs)
{
    const qint64 t0 = m_maintenant;
    ASSERT_TRUE(m_sondage->EnregistrerResultats(copie(), texte("3|-1|12|64|30~3|0|3|32|5~~"), false));
    ASSERT_TRUE(m_sondage->EnregistrerResultats(copie(), texte("3|-1|10|64|30~x|1|1|1|1~~"), false));
    EXPECT_EQ(statistiques(), QStringList({QStringLiteral("%1 4 3 10").arg(t0), QStringLiteral("%1 7 -1 0").arg(t0)}));
    m_maintenant += 120;
    ASSERT_TRUE(m_sondage->EnregistrerResultats(copie(), texte("1~3|0|2|32|5~~"), false));

    EXPECT_EQ(statistiques().size(), 4);
    EXPECT_EQ(compteurs(4), "0 0 0 3 2");
    EXPECT_EQ(compteurs(7), "32 5 0 3 2");
    EXPECT_DOUBLE_EQ(enMemoire(4).Disponibilite, 66.67);
    EXPECT_DOUBLE_EQ(enMemoire(7).Disponibilite, 66.67);
    EXPECT_DOUBLE_EQ(enMemoire(9).Disponibilite, -1.0);
    EXPECT_EQ(LireConfiguration(QStringLiteral("record_auditeurs")), "15");
    EXPECT_EQ(LireConfiguration(QStringLiteral("record_date")), QString::number(t0));

    // The failing servers of each poll, ranked from 1 within that poll.
    ASSERT_EQ(m_alertes.size(), 2);
    EXPECT_EQ(m_alertes.at(0),
              (QList<QPair<QString, QString>>{{"pseudo1", "Radio 7"}, {"adresse1", "host7.example:8000"}}));
    EXPECT_EQ(m_alertes.at(1),
              (QList<QPair<QString, QString>>{{"pseudo1", "Radio 4"}, {"adresse1", "host4.example:8000"}}));
}

TEST_F(StockageAudience, TroisServeursEnEchecNumerotes)
{
    TServeur anonyme = enMemoire(9);
    anonyme.Pseudo.clear();
    enMemoire(9).Pseudo.clear();
    ASSERT_TRUE(
        m_sondage->EnregistrerResultats({enMemoire(4), enMemoire(7), anonyme}, texte("0~3|5|1|1|1~2~~"), false));
    ASSERT_EQ(m_alertes.size(), 1);
    EXPECT_EQ(m_alertes.at(0),
              (QList<QPair<QString, QString>>{{"pseudo1", "Radio 4"},
                                              {"adresse1", "host4.example:8000"},
                                              {"pseudo2", ""},
                                              {"adresse2", "host9.example:8000"}}));
}

// A result that does not end with two NULs, or whose item count is not the
// number of servers polled, changes nothing stored and no server; the next
// poll is still scheduled.
TEST_F(StockageAudience, ResultatRefuse)
{
    const QString t = QString::number(m_maintenant);
    ASSERT_TRUE(m_sondage->EnregistrerResultats(copie(), texte("3|0|8|64|1~3|0|2|64|1~~"), false));
    const QStringList lignes = statistiques();
    const QString compteurs4 = compteurs(4);
    m_alertes.clear();

    struct Cas
    {
        const char *nom;
        const char *texte;
        bool accepte;
    } const cas[] = {
        {"empty", "", false},           {"no final pair", "1~1~", false},    {"error page", "<html>500</html>", false},
        {"too few items", "1~~", true}, {"too many items", "1~1~1~~", true},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        m_sondage->HorlogeEnvoiServeurs.stop();
        const int actualisations = m_actualisations;
        EXPECT_EQ(m_sondage->EnregistrerResultats(copie(), texte(c.texte), false), c.accepte);
        EXPECT_EQ(statistiques(), lignes);
        EXPECT_EQ(compteurs(4), compteurs4);
        EXPECT_EQ(enMemoire(4).Etat, kEtatAudienceOK);
        EXPECT_EQ(enMemoire(4).Auditeurs, 8);
        EXPECT_EQ(m_actualisations, actualisations + 1);
        EXPECT_TRUE(m_sondage->HorlogeEnvoiServeurs.isActive());
        EXPECT_EQ(m_sondage->HorlogeEnvoiServeurs.interval(), 7 * 60000);
    }
    EXPECT_TRUE(m_alertes.isEmpty());
    EXPECT_EQ(LireConfiguration(QStringLiteral("record_auditeurs")), "10");
    EXPECT_EQ(LireConfiguration(QStringLiteral("record_date")), t);
}

// A server deleted from the list while its poll ran still gets its row;
// the list itself is left alone.
TEST_F(StockageAudience, ServeurSupprimePendantLeSondage)
{
    const QList<TServeur> avant = copie();
    m_listes.Serveurs.elements.removeFirst();
    ASSERT_TRUE(m_sondage->EnregistrerResultats(avant, texte("3|0|8|64|1~3|0|2|64|1~~"), false));
    EXPECT_EQ(statistiques().size(), 2);
    EXPECT_EQ(m_listes.Serveurs.elements.size(), 2);
    EXPECT_EQ(enMemoire(7).Auditeurs, 2);
    EXPECT_EQ(m_sondage->TotalAuditeurs(), 2);
}

TEST_F(StockageAudience, ResultatBrutAffiche)
{
    QStringList affiches;
    m_sondage->AfficherResultatBrut = [&affiches](const QString &t) { affiches.append(t); };
    m_sondage->EnregistrerResultats(copie(), texte("3|0|8|64|1~2~~"), true);
    m_sondage->EnregistrerResultats(copie(), QStringLiteral("CURL not installed."), true);
    m_sondage->EnregistrerResultats(copie(), texte("1~1~~"), false);
    EXPECT_EQ(affiches, QStringList({QStringLiteral("3|0|8|64|1\r\n2"), QStringLiteral("CURL not installed.")}));
}

// A poll whose commit fails stores none of its rows, counters or record and
// is not reported as stored. Its live figures still show and the next poll
// is scheduled, but the availability stays that of the stored counters; the
// next poll stores its own figures.
TEST_F(StockageAudience, UnCommitEnEchecNeStockeRien)
{
    ASSERT_TRUE(m_sondage->EnregistrerResultats(copie(), texte("3|0|8|64|1~3|0|2|64|1~~"), false));
    const QStringList lignes = statistiques();
    const QString compteurs4 = compteurs(4);
    const QString compteurs7 = compteurs(7);
    const double disponibilite7 = enMemoire(7).Disponibilite;
    m_maintenant += 120;
    m_sondage->HorlogeEnvoiServeurs.stop();
    {
        test::CommitsEnEchec echec;
        EXPECT_FALSE(m_sondage->EnregistrerResultats(copie(), texte("3|0|30|64|1~2~~"), false));
        EXPECT_EQ(echec.restants(), 0);
    }
    EXPECT_EQ(statistiques(), lignes);
    EXPECT_EQ(compteurs(4), compteurs4);
    EXPECT_EQ(compteurs(7), compteurs7);
    EXPECT_EQ(LireConfiguration(QStringLiteral("record_auditeurs")), "10");
    EXPECT_EQ(enMemoire(4).Auditeurs, 30);
    EXPECT_EQ(enMemoire(7).Etat, kEtatAudienceSansReponse);
    EXPECT_DOUBLE_EQ(enMemoire(7).Disponibilite, disponibilite7);
    EXPECT_TRUE(m_sondage->HorlogeEnvoiServeurs.isActive());

    m_maintenant += 120;
    ASSERT_TRUE(m_sondage->EnregistrerResultats(copie(), texte("3|0|30|64|1~2~~"), false));
    EXPECT_EQ(statistiques().size(), lignes.size() + 2);
    EXPECT_EQ(LireConfiguration(QStringLiteral("record_auditeurs")), "30");
    EXPECT_DOUBLE_EQ(enMemoire(7).Disponibilite, 50.0);
}
