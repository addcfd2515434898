// What the store of a poll's result leaves in the database and in the server
// list, and what it announces. The result text itself is read in
// polling_result_test.cpp.
#include "polling_test_data.h"

#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "support/database_fixture.h"
#include "support/local_time.h"
#include "support/failing_commit.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace ondi;
using namespace ondi::test;

namespace {

// The store on a database of its own, with a clock set by the test.
class StockageAudience : public test::FixtureBase
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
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
        QObject::connect(&*m_sondage, &TSondageAudience::ActualiserAudience, [this] { ++m_actualisations; });
        QObject::connect(&*m_sondage, &TSondageAudience::RedessinerGraphiqueActuel, [this] { ++m_graphiques; });
        QObject::connect(&*m_sondage, &TSondageAudience::CompterAlerte,
                         [this](const QList<QPair<QString, QString>> &paires) { m_alertes.append(paires); });
    }
    void TearDown() override
    {
        m_sondage.reset();
        FixtureBase::TearDown();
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

    TListesAudience m_listes;
    TReglagesAudience m_reglages;
    std::unique_ptr<TSondageAudience> m_sondage;
    qint64 m_maintenant = test::UnixLocal(2026, 12, 15, 14, 5, 9);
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
    QObject contexte; // the listener goes with this test's locals
    QObject::connect(&*m_sondage, &TSondageAudience::AfficherResultatBrut, &contexte,
                     [&affiches](const QString &t) { affiches.append(t); });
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
