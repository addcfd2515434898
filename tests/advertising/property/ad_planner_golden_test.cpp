// One hand-made week compared row for row with its reviewed plan
// (tests/fixtures/ads_golden_plan.txt) under a fixed random source: any
// change in what the planner writes, or in how it spends its random draws,
// shows here. ONDI_ECRIRE_PLAN_REFERENCE=1 rewrites the file from the
// current planner; review it against the rules before keeping it.
#include "ad_scenario.h"

#include "foundation/database.h"
#include "foundation/dates.h"
#include "support/database_fixture.h"
#include "support/environment.h"
#include "titling/weekly_planning.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace ondi;
using namespace ondi::verif;

namespace {

int heuresDe(int premiere, int derniere)
{
    int masque = 0;
    for (int h = premiere; h <= derniere; ++h)
        masque |= 1 << h;
    return masque;
}

// Monday 6 July 2026, 09:59:30; three days ahead; ad minutes 00, 20, 40;
// up to 5 spots, one self-promotion per 3 advertiser spots (at most 4
// advertiser spots). Five advertiser campaigns meet at 11:xx from Wednesday,
// one more than a break holds, and one of them wants 4 spots of its 3
// breaks; a broadcast without ads blocks Tuesday 11:00 to 11:59; on Thursday
// no self-promotion may stand after 10:59.
TScenario Semaine()
{
    TScenario sc;
    TReglagesPlan &r = sc.Reglages;
    const qint64 lundi = Moment(2026, 7, 6, 0, 0);
    r.Maintenant = Moment(2026, 7, 6, 9, 59, 30);
    r.Maximum = 5;
    r.Ratio = 3;
    r.Minutes = {0, 20, 40};
    r.JoursAPlanifier = 3;
    r.Masque = 127;
    r.Periodes = {{lundi + 10 * 3600, lundi + 3 * 86400 + 86399}};

    sc.Etat.Annonceurs = {{1, QStringLiteral("Garage Martin SA")},
                          {2, QStringLiteral("Fournil du port")},
                          {3, QStringLiteral("Optique Lumière")}};
    const qint64 debut = lundi - 30 * 86400;
    const qint64 fin = lundi + 60 * 86400;
    sc.Etat.Campagnes = {
        {1, QStringLiteral("Vidange été"), 1, true, 127, heuresDe(8, 12), 3, 0, debut, fin},
        {2, QStringLiteral("Pain du matin"), 2, true, 31, heuresDe(10, 11), 2, -10, debut, fin},
        {3, QStringLiteral("Lunettes"), 3, true, 127, heuresDe(10, 13), 6, 0, debut, lundi + 2 * 86400 + 12 * 3600},
        {4, QStringLiteral("Soldes"), 1, true, 127, heuresDe(10, 12), 4, 5, debut, fin},
        {5, QStringLiteral("Concert"), 3, true, 127, heuresDe(11, 11), 4, 0, lundi + 86400, fin},
        {6, QStringLiteral("Jingle station"), 0, true, 127 & ~8, heuresDe(10, 13), 0, 0, debut, fin},
        {7, QStringLiteral("Agenda culturel"), 0, true, 127, heuresDe(10, 10), 0, 0, debut, fin},
        {8, QStringLiteral("Suspendue"), 2, false, 127, heuresDe(0, 23), 5, 0, debut, fin},
    };
    TJoursPlanning mardi{};
    mardi[1] = TPlageJour{1, 11 * 60, 11 * 60 + 59};
    sc.Etat.Emissions = {{EncoderPlanning(mardi), true}};

    const auto ligne = [&](qint64 id, qint64 date, qint64 campagne, qint64 auditeurs) {
        TLigneDiffusion l;
        l.Id = id;
        l.Date = date;
        l.DateEntree = lundi - 86400;
        l.Rang = 1;
        l.IdCampagne = campagne;
        l.Auditeurs = auditeurs;
        l.Transmis = auditeurs >= -1 ? 1 : 0;
        l.NomCampagne = sc.Etat.Campagnes[campagne - 1].Nom;
        return l;
    };
    sc.Etat.Diffusions = {
        ligne(1, lundi + 9 * 3600 + 20 * 60, 1, 25), // aired this morning: 2 left today
        ligne(2, lundi + 9 * 3600 + 40 * 60, 3, -1), ligne(3, lundi + 15 * 3600, 1, -2), // an earlier plan, replaced
        ligne(4, lundi + 4 * 86400 + 10 * 3600, 4, -2),                                  // after the horizon, kept
    };
    return sc;
}

QString textePlan(const QList<TLigneDiffusion> &lignes)
{
    QList<TLigneDiffusion> triees = lignes;
    std::sort(triees.begin(), triees.end(), [](const TLigneDiffusion &a, const TLigneDiffusion &b) {
        return std::pair(a.Date, a.Rang) < std::pair(b.Date, b.Rang);
    });
    QString texte;
    for (const TLigneDiffusion &l : triees) {
        static const char *const jours[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
        const QString moment = QLatin1String(jours[JourSemaine(l.Date) - 1]) + QLatin1Char(' ')
            + DateHeureDepuisUnixLocale(l.Date).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        if (l.IdCampagne == 0)
            texte += QStringLiteral("%1  break error %2\n").arg(moment).arg(l.Erreur);
        else
            texte += QStringLiteral("%1  %2. %3 (%4) error %5 listeners %6\n")
                         .arg(moment)
                         .arg(l.Rang)
                         .arg(l.NomCampagne.value_or(QStringLiteral("NULL")),
                              l.NomAnnonceur.value_or(QStringLiteral("NULL")))
                         .arg(l.Erreur)
                         .arg(l.Auditeurs);
    }
    return texte;
}

TEST(PlanDeReference, SemaineFixe)
{
    test::BaseTemporaire base;
    ASSERT_TRUE(base.ouvrir());

    const TScenario sc = Semaine();
    EcrireEtat(sc.Etat);
    const TEtatPub avant = LireEtatPub();
    TContexteCalculPublicites contexte;
    contexte.Maintenant = [t = sc.Reglages.Maintenant] { return t; };
    contexte.Aleatoire = AleatoireReproductible(20260706);
    const TBilanCalculPublicites bilan = CalculerPublicites(ReglagesPlanificateur(sc.Reglages), contexte);
    const QList<TLigneDiffusion> apres = LireDiffusions();
    FermerBaseDonnees();
    ASSERT_TRUE(bilan.Reussi) << qPrintable(bilan.Erreur);

    const QList<TViolation> violations = VerifierPlan(sc.Reglages, avant, apres);
    EXPECT_TRUE(violations.isEmpty()) << qPrintable(TexteViolations(violations));

    const QString chemin = test::CheminFixture(QStringLiteral("ads_golden_plan.txt"));
    const QString obtenu = textePlan(apres);
    if (std::getenv("ONDI_ECRIRE_PLAN_REFERENCE")) {
        QFile fichier(chemin);
        ASSERT_TRUE(fichier.open(QIODevice::WriteOnly | QIODevice::Truncate));
        fichier.write(obtenu.toUtf8());
        GTEST_SKIP() << "written " << qPrintable(chemin);
    }
    QFile fichier(chemin);
    ASSERT_TRUE(fichier.open(QIODevice::ReadOnly)) << qPrintable(chemin);
    const QString attendu = QString::fromUtf8(fichier.readAll());
    EXPECT_EQ(obtenu.toStdString(), attendu.toStdString());
}

} // namespace
