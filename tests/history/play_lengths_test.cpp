// The length of a play across the changes of the clock (Europe/Paris, as
// every test runs): the history keeps wall-clock readings, and each reader
// that takes a play's length from the next row must give the true time
// between them, in the declaration files and in the custom report alike.
#include "foundation/database.h"
#include "foundation/encodings.h"
#include "history/custom_report.h"
#include "history/declaration_plays.h"
#include "history/declarations.h"
#include "support/database_fixture.h"
#include "support/language_support.h"
#include "support/local_time.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

constexpr auto &local = test::UnixLocal;

struct CasDuree
{
    const char *titre;
    qint64 debut;    // the play's row
    qint64 secondes; // its true length
};

// Each play is followed by the row that ends it: the next play or a marker
// row (no title). 2027-03-28 the clock goes from 02:00 to 03:00, 2027-10-31
// from 03:00 back to 02:00; the rows of that day's 02:xx hour are recorded
// 02:01:00, 02:59:55 (summer time), then 02:00:07 and 02:00:20 (winter
// time: the reading went back).
const CasDuree kCas[] = {
    {"Printemps", local(2027, 3, 28, 1, 59, 45), 19},       {"Avant le retour", local(2027, 10, 31, 1, 59, 0), 120},
    {"Fin de l'été", local(2027, 10, 31, 2, 59, 55), 12},   {"Heure répétée", local(2027, 10, 31, 2, 0, 7), 13},
    {"Second passage", local(2027, 10, 31, 2, 0, 20), 300}, {"Minuit", local(2027, 12, 31, 23, 58, 0), 210},
};

class DureesAuxChangementsDHeure : public test::FixtureBase
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        RetablirTextesFrancais();
        Transaction transaction;
        Executer(QStringLiteral("INSERT INTO `diffusion_playlist_artistes` (`id`, `artiste`, `nom`, `prenom`) "
                                "VALUES (1, 'Artiste', 'Nom', 'Prénom')"));
        for (const CasDuree &c : kCas)
            Executer(QStringLiteral("INSERT INTO `diffusion_playlist_titres` (`titre`, `artiste_id`, `compositeur`, "
                                    "`marque`, `genre`, `support`, `isrc`) "
                                    "VALUES (?, 1, 'Compositeur', 'Marque', 'CHT', 'F', 'FRZ039800212')"),
                     {QString::fromUtf8(c.titre)});
        const auto titre = [](const char *t) {
            return ValeurUnique(QStringLiteral("SELECT `id` FROM `diffusion_playlist_titres` WHERE `titre` = ?"),
                                {QString::fromUtf8(t)})
                .toLongLong();
        };
        const struct
        {
            qint64 date;
            qint64 titre;
        } historique[] = {
            {local(2027, 3, 28, 1, 59, 45), titre("Printemps")},
            {local(2027, 3, 28, 3, 0, 4), -1},
            {local(2027, 10, 31, 1, 59, 0), titre("Avant le retour")},
            {local(2027, 10, 31, 2, 1, 0), -1},
            {local(2027, 10, 31, 2, 59, 55), titre("Fin de l'été")},
            {local(2027, 10, 31, 2, 0, 7), titre("Heure répétée")},
            {local(2027, 10, 31, 2, 0, 20), titre("Second passage")},
            {local(2027, 10, 31, 2, 5, 20), -1},
            {local(2027, 12, 31, 23, 58, 0), titre("Minuit")},
            {local(2028, 1, 1, 0, 1, 30), -1},
        };
        for (const auto &h : historique)
            Executer(
                QStringLiteral("INSERT INTO `diffusion_historique` (`date`, `titre_id`, `auditeurs`) VALUES (?, ?, 1)"),
                {h.date, h.titre});
        ASSERT_TRUE(transaction.valider());
    }

    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        RetablirTextesFrancais();
        FixtureBase::TearDown();
    }

    // The custom report's lines under a sort code, split into fields.
    QList<QStringList> rapportPerso(const QString &code)
    {
        const QString chemin = QDir(dossierBase().path()).filePath(QStringLiteral("rapport.csv"));
        QString erreur;
        EXPECT_EQ(EcrireRapportPersonnalise(code, premier, dernier, chemin, {}, {}, erreur),
                  TResultatRapportPerso::Reussi)
            << erreur.toStdString();
        QFile f(chemin);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QList<QStringList> lignes;
        for (const QString &l : DepuisAnsi(f.readAll()).split(QStringLiteral("\r\n")).mid(1)) {
            QStringList champs = l.split(u';');
            for (QString &c : champs)
                c = c.mid(1).chopped(1);
            lignes << champs;
        }
        return lignes;
    }

    static QString horloge(qint64 s)
    {
        return QStringLiteral("%1:%2:%3")
            .arg(s / 3600, 2, 10, QLatin1Char('0'))
            .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(s % 60, 2, 10, QLatin1Char('0'));
    }

    const qint64 premier = local(2027, 1, 1);
    const qint64 dernier = local(2027, 12, 31, 23, 59, 59);
};

TEST_F(DureesAuxChangementsDHeure, LesDeclarationsPrennentLeTempsVrai)
{
    const TDonneesDeclaration donnees = LireDiffusionsDeclaration(premier, dernier);
    QHash<qint64, qint64> durees;
    QList<qint64> ordre;
    for (const TDiffusionDeclaree &d : donnees.Diffusions) {
        durees.insert(d.Date, d.Duree);
        ordre << d.Date;
    }
    // In the order played, the night the clock goes back as well.
    QList<qint64> joues;
    for (const CasDuree &c : kCas)
        joues << c.debut;
    EXPECT_EQ(ordre, joues);

    TParametresDeclaration p;
    p.Premier = premier;
    p.Dernier = dernier;
    p.Code = QStringLiteral("AB");
    p.NomRadio = QStringLiteral("Radio Test");
    p.Aujourdhui = local(2028, 1, 15, 10);
    TJournalRapport journal;
    const std::optional<QByteArray> sacem = EcrireDeclarationSACEM(donnees, p, journal, {});
    ASSERT_TRUE(sacem);
    // Each record: its start (yyyymmddhhmmss) and its genre and length.
    QHash<QString, QString> enregistrements;
    const QStringList lignes = QString::fromLatin1(*sacem).split(QStringLiteral("\r\n"));
    for (const QString &l : lignes.mid(1, lignes.size() - 2))
        enregistrements.insert(l.mid(9, 14), l.mid(174, 9));
    EXPECT_EQ(enregistrements.size(), std::size(kCas));
    // No song is taken for one of over 30 minutes.
    EXPECT_EQ(journal.NombreAvertissements, 0) << journal.DernierAvertissement.toStdString();
    TJournalRapport controles;
    VerifierDureesCHT(donnees, controles);
    EXPECT_EQ(controles.NombreErreurs, 0) << controles.TexteErreurs.toStdString();

    for (const CasDuree &c : kCas) {
        SCOPED_TRACE(c.titre);
        EXPECT_EQ(durees.value(c.debut, -2), c.secondes);
        const QString debut = QDateTime::fromSecsSinceEpoch(c.debut, QTimeZone::utc()).toString(u"yyyyMMddHHmmss");
        EXPECT_EQ(enregistrements.value(debut).toStdString(),
                  (QStringLiteral("CHT") + horloge(c.secondes).remove(u':')).toStdString());
    }
}

TEST_F(DureesAuxChangementsDHeure, LeRapportPersonnaliseParDiffusionEtParTitre)
{
    QHash<QString, QString> parDiffusion;
    for (const QStringList &l : rapportPerso(QStringLiteral("01234"))) {
        ASSERT_EQ(l.size(), 6);
        parDiffusion.insert(l[2], l[4]);
    }
    QHash<QString, QString> parTitre;
    for (const QStringList &l : rapportPerso(QStringLiteral("51234"))) {
        ASSERT_EQ(l.size(), 5);
        parTitre.insert(l[0], l[3]);
    }
    for (const CasDuree &c : kCas) {
        SCOPED_TRACE(c.titre);
        EXPECT_EQ(parDiffusion.value(QString::fromUtf8(c.titre)).toStdString(), horloge(c.secondes).toStdString());
        EXPECT_EQ(parTitre.value(QString::fromUtf8(c.titre)).toStdString(), horloge(c.secondes).toStdString());
    }
}

} // namespace
