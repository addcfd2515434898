// The "Courbes" page offscreen against a real database: linked dates and
// real-time following, the charts drawn from the jobs, the archive's
// messages and its cancel, and the server list.
#include "audience/audience_graphs.h"
#include "audience/ui/audience_page.h"
#include "audience/ui/curves_page.h"
#include "foundation/database.h"
#include "foundation/texts.h"
#include "foundation/translation_registry.h"
#include "support/database_fixture.h"
#include "support/dialog_capture.h"
#include "support/local_time.h"

#include <QAreaSeries>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QChartView>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineSeries>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QValueAxis>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace ondi;

namespace {

constexpr auto &local = test::UnixLocal;
// The page's clock is fixed to this moment through Maintenant. Expected values depend on it: the
// titles with Tuesday 15 December 2026, the sample file name A 2026-12-15.csv and the real-time
// test, so moving it means changing them too.
const qint64 kAujourdhui = local(2026, 12, 15, 14, 30);

// The lists and settings live in the fixture, and both the chart object and the page are built
// over them. A test can therefore fill them first, act on the page, and read back either the
// settings or the days recorded from the chart signals.
class PageCourbes : public test::FixtureBase
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        for (qint64 id : {4, 7}) {
            TServeur s;
            s.Id = id;
            s.Pseudo = QStringLiteral("Radio %1").arg(id);
            m_listes.Serveurs.elements.append(s);
        }
        // The part between backslashes is a date pattern and the rest is kept literally: for 15
        // December 2026 the name becomes A 2026-12-15.
        m_reglages.Graphiques.Nom = QStringLiteral("A \\YYYY-MM-DD\\");
        m_reglages.Graphiques.Type = 5; // CSV
        m_graphiques = std::make_unique<TGraphiquesAudience>(m_listes, m_reglages);
        m_graphiques->HorlogeProgrammationUploadGraphe.stop();
        QObject::connect(&*m_graphiques, &TGraphiquesAudience::JourGraphique,
                         [this](int mode, qint64 jour, const TCourbesJour &) {
                             m_jours.append({mode, jour});
                         });
        QObject::connect(&*m_graphiques, &TGraphiquesAudience::FinGraphique,
                         [this](int mode, bool, bool) { m_fins.append(mode); });
    }
    void TearDown() override
    {
        // The page was built from a reference to the chart object, so it goes first. The texts
        // belong to no fixture object; restoring them here covers a test that stopped at an ASSERT
        // after changing the language.
        m_page.reset();
        m_graphiques.reset();
        RetablirTextesFrancais();
        FixtureBase::TearDown();
    }

    // Builds the page on the first call and returns the same one afterwards, so settings, servers
    // and polls prepared before that call are what the page loads. The hooks are set ahead of
    // ChargerReglages, which may already ask for the time or for a computation.
    TPageCourbesAudience &page()
    {
        if (!m_page) {
            m_page = std::make_unique<TPageCourbesAudience>(*m_graphiques, m_listes, m_reglages);
            m_page->Maintenant = [] { return kAujourdhui; };
            m_page->HorlogeActive = [] { return true; };
            // Questions are accepted and kept apart from plain messages, so an archive's
            // confirmation lets it run at once and a test can check which of the two kinds of box
            // appeared.
            m_dialogues.Repondre = [this](const TBoite &boite) {
                if (boite.icone == QMessageBox::Question) {
                    m_questions.append(boite.texte);
                    return QMessageBox::Yes;
                }
                m_messages.append(boite.texte);
                return QMessageBox::Ok;
            };
            m_page->ChargerReglages();
        }
        return *m_page;
    }

    // Turns the event loop until the condition holds. The condition is tested before the time
    // limit, so one that already holds returns true without handling an event; after 20 seconds
    // the false result makes the caller's assertion fail instead of blocking the run.
    bool attendre(const std::function<bool()> &condition)
    {
        QElapsedTimer chrono;
        chrono.start();
        while (!condition()) {
            if (chrono.elapsed() > 20000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    bool attendreCalme()
    {
        // The timer counts as well as the three jobs: while it runs, a computation is requested
        // but no job need be busy yet, and looking at the jobs alone could end the wait too early.
        return attendre([this] {
            return !page().HorlogeProgrammationGraphique.isActive() && !m_graphiques->GraphiqueOccupe(1)
                && !m_graphiques->GraphiqueOccupe(2) && !m_graphiques->GraphiqueOccupe(0);
        });
    }

    static void releve(qint64 date, qint64 serveur, int auditeurs)
    {
        Executer(QStringLiteral("INSERT INTO statistiques (date, serveur_id, etat, auditeurs) VALUES (?, ?, 3, ?)"),
                 {date, serveur, auditeurs});
    }

    TListesAudience m_listes;
    TReglagesAudience m_reglages;
    std::unique_ptr<TGraphiquesAudience> m_graphiques;
    std::unique_ptr<TPageCourbesAudience> m_page;
    QList<std::pair<int, qint64>> m_jours;
    QList<int> m_fins;
    test::DialoguesCaptures m_dialogues;
    QStringList m_messages;
    QStringList m_questions;
};

TEST_F(PageCourbes, LesDatesLieesDeplacentLaDate2EtRecalculentLesDeuxGraphiques)
{
    m_reglages.Graphiques.DeuxGraphiques = true;
    // The dates start one day apart, and ticking the link box keeps that gap: moving date 1 to the
    // 12th must carry date 2 to the 13th.
    m_reglages.Graphiques.Date1 = local(2026, 12, 10);
    m_reglages.Graphiques.Date2 = local(2026, 12, 11);
    m_reglages.Graphiques.Actuel = false;
    // Ten in the morning is minute 600 of the day, which is why the curve is read at point 600 for
    // the value 37.
    releve(local(2026, 12, 12, 10), 4, 37);
    TPageCourbesAudience &p = page();
    p.Serveurs_GraphiqueLies->click();
    EXPECT_FALSE(p.Serveurs_GraphiqueDate2->isEnabled());
    ASSERT_TRUE(attendreCalme());
    // The days computed while loading and linking are dropped once things are quiet, so the count
    // of 2 below covers the date change alone: one job per chart.
    m_jours.clear();

    p.Serveurs_GraphiqueDate1->setDate(QDate(2026, 12, 12));
    EXPECT_EQ(p.Serveurs_GraphiqueDate2->date(), QDate(2026, 12, 13)) << "the offset taken when the box was checked";
    ASSERT_TRUE(attendreCalme());
    EXPECT_TRUE(m_jours.contains(std::pair{1, local(2026, 12, 12)}));
    EXPECT_TRUE(m_jours.contains(std::pair{2, local(2026, 12, 13)}));
    EXPECT_EQ(m_jours.size(), 2);
    // Chart 1 shows the day's poll; both share the left axis of 37.
    EXPECT_EQ(qobject_cast<QAreaSeries *>(p.graphique(1)->series().at(0))->upperSeries()->at(600).y(), 37);
    // The peak of 37 is rounded up to 40 on both charts, although the 13th has no poll of its own;
    // that shows the shared scale.
    for (int numero : {1, 2})
        EXPECT_EQ(qobject_cast<QValueAxis *>(p.graphique(numero)->axes(Qt::Vertical).at(0))->max(), 40) << numero;
    EXPECT_EQ(m_reglages.Graphiques.Date2, local(2026, 12, 13));

    // Unlinked, a change of date 1 recomputes chart 1 alone.
    p.Serveurs_GraphiqueLies->click();
    m_jours.clear();
    p.Serveurs_GraphiqueDate1->setDate(QDate(2026, 12, 14));
    ASSERT_TRUE(attendreCalme());
    EXPECT_EQ(p.Serveurs_GraphiqueDate2->date(), QDate(2026, 12, 13));
    EXPECT_EQ(m_jours, (QList<std::pair<int, qint64>>{{1, local(2026, 12, 14)}}));
}

namespace {

// The left axis's labels as the chart view draws them, from the bottom up.
QStringList etiquettesGauche(QChart *graphique)
{
    // Whole numbers pass and a label such as 2.5 does not, so an axis with fractional steps gives
    // a list with gaps and fails the comparison. Titles and other texts drop out the same way.
    static const QRegularExpression nombre(QStringLiteral("^\\d+$"));
    QList<std::pair<qreal, QString>> etiquettes;
    for (QGraphicsItem *element : graphique->scene()->items())
        if (auto *texte = dynamic_cast<QGraphicsTextItem *>(element); texte && texte->isVisible())
            if (nombre.match(texte->toPlainText()).hasMatch())
                etiquettes.append({-texte->scenePos().y(), texte->toPlainText()});
    // Scene y grows downwards, so the positions were stored negated: labels at y 300 and y 100
    // become -300 and -100, and the ascending sort puts the lower one first.
    std::sort(etiquettes.begin(), etiquettes.end());
    QStringList l;
    for (const auto &e : etiquettes)
        l << e.second;
    return l;
}

} // namespace

TEST_F(PageCourbes, TheLeftAxisCountsListenersInWholeSteps)
{
    m_reglages.Graphiques.Date1 = local(2026, 12, 10);
    m_reglages.Graphiques.Actuel = false;
    releve(local(2026, 12, 11, 10), 4, 37);
    releve(local(2026, 12, 12, 10), 4, 260);
    TPageCourbesAudience &p = page();
    p.resize(900, 700);
    p.show();
    const struct
    {
        QDate jour;
        QStringList etiquettes;
    } cas[] = {
        {QDate(2026, 12, 10), {"0", "2", "4", "6", "8", "10"}}, // no poll: the axis of 10
        {QDate(2026, 12, 11), {"0", "10", "20", "30", "40"}},
        {QDate(2026, 12, 12), {"0", "100", "200", "300"}},
    };
    for (const auto &c : cas) {
        p.Serveurs_GraphiqueDate1->setDate(c.jour);
        // The end of the jobs does not mean that the scene already carries the new labels, so the
        // labels themselves are awaited after it.
        ASSERT_TRUE(attendreCalme());
        EXPECT_TRUE(attendre([&] { return etiquettesGauche(p.graphique(1)) == c.etiquettes; }))
            << c.jour.toString(Qt::ISODate).toStdString() << ": "
            << etiquettesGauche(p.graphique(1)).join(' ').toStdString();
    }
}

TEST_F(PageCourbes, UneDate1AutreQuAujourdhuiDecocheLeSuiviEnTempsReel)
{
    m_reglages.Graphiques.Actuel = true;
    m_reglages.Graphiques.Date1 = local(2026, 12, 15);
    TPageCourbesAudience &p = page();
    ASSERT_TRUE(p.Serveurs_GraphiqueActuel->isChecked());
    p.Serveurs_GraphiqueDate1->setDate(QDate(2026, 12, 14));
    EXPECT_FALSE(p.Serveurs_GraphiqueActuel->isChecked());
    EXPECT_FALSE(m_reglages.Graphiques.Actuel);
    // Checking it again brings date 1 back to today and recomputes chart 1.
    ASSERT_TRUE(attendreCalme());
    m_jours.clear();
    p.Serveurs_GraphiqueActuel->click();
    EXPECT_EQ(p.Serveurs_GraphiqueDate1->date(), QDate(2026, 12, 15));
    ASSERT_TRUE(attendreCalme());
    EXPECT_EQ(m_jours, (QList<std::pair<int, qint64>>{{1, local(2026, 12, 15)}}));
}

TEST_F(PageCourbes, RienNEstCalculeAvantLaFinDuDemarrage)
{
    TPageCourbesAudience &p = page();
    // Replaces the hook that page() set to true, so the request below arrives as it would during
    // start-up: it must leave no timer, no job and no first day.
    p.HorlogeActive = [] { return false; };
    p.ActualiserGraphiques(true, true);
    EXPECT_FALSE(p.HorlogeProgrammationGraphique.isActive());
    EXPECT_FALSE(m_graphiques->GraphiqueOccupe(1));
    EXPECT_LT(p.InfosGraphiques(1).PremierJour, 0);
}

TEST_F(PageCourbes, LaListeDesServeursGardeLeChoix)
{
    // A position in the combo, not an id: 0 is the choice of all servers, 1 is Radio 4 and 2 is
    // Radio 7.
    m_reglages.Graphiques.Serveur = 2;
    TPageCourbesAudience &p = page();
    EXPECT_EQ(p.Serveurs_SelectionServeurGraphiques->count(), 3);
    EXPECT_EQ(p.Serveurs_SelectionServeurGraphiques->currentText(), QStringLiteral("Radio 7"));
    m_listes.Serveurs.elements.removeLast();
    p.ActualiserServeursGraphiques();
    EXPECT_EQ(p.Serveurs_SelectionServeurGraphiques->count(), 2);
    EXPECT_EQ(p.Serveurs_SelectionServeurGraphiques->currentIndex(), 0) << "a server gone: all servers";
}

// Another language applied through the registry: captions, names and hints
// follow, "&Archiver" as the archive's state says, the first server choice
// (the choice kept) and the charts' titles composed from "Audience du" and
// the language's long date. Back in French, the French texts return.
TEST_F(PageCourbes, UneAutreLangueReecritLaPageEtLesTitres)
{
    m_reglages.Graphiques.Serveur = 2;
    TPageCourbesAudience &p = page();
    // Waiting here gives meaning to the later check that the timer is idle: a computation left
    // over from loading would otherwise be mistaken for one caused by the language.
    ASSERT_TRUE(attendreCalme());
    auto *vue = p.findChild<QChartView *>(QStringLiteral("Serveurs_Graphique1Vue"));
    ASSERT_TRUE(vue);

    struct Cas
    {
        int numero;
        QString traduit;
        std::function<QString()> lu;
    };
    const Cas cas[] = {
        {211, "Curves", [&] { return p.windowTitle(); }},
        {212, "Real-time tracking", [&] { return p.Serveurs_GraphiqueActuel->text(); }},
        {212, "Real-time tracking", [&] { return p.Serveurs_GraphiqueActuel->accessibleName(); }},
        {219, "Chart 1:", [&] { return p.Serveurs_GraphiqueDate1->accessibleName(); }},
        {223, "Storage", [&] { return p.findChild<QGroupBox *>(QStringLiteral("Serveurs_Stockage"))->title(); }},
        {726, "Previous day", [&] { return p.Serveurs_GraphiqueDateUp->toolTip(); }},
        {723, "&Archive", [&] { return p.Serveurs_BaseArchiver->text(); }},
        {733, "Chart %", [&] { return vue->accessibleName(); }},
        {163, "All servers", [&] { return p.Serveurs_SelectionServeurGraphiques->itemText(0); }},
    };
    QStringList francais;
    // The French captions are read before the switch. Number 212 is there twice, and its second
    // reading comes after DefinirTexte yet still gives French, because the page changes when the
    // registry is refreshed.
    for (const Cas &k : cas) {
        francais << k.lu();
        DefinirTexte(k.numero, k.traduit);
    }
    DefinirTexte(217, QStringLiteral("Audience on"));
    DefinirTexte(2, QStringLiteral("Tuesday"));
    DefinirTexte(21, QStringLiteral("December"));
    DefinirFormatsDate(QStringLiteral("YYYY/MM/DD"), QStringLiteral("dddd, DD mmmm YYYY"));
    RegistreTraduction().Actualiser();

    // The mark % stands for the chart's number, so Chart % must read Chart 1 here; captions
    // without it are compared as they are.
    for (const Cas &k : cas)
        EXPECT_EQ(k.lu(), QString(k.traduit).replace(u'%', u'1')) << k.numero;
    EXPECT_EQ(p.Serveurs_SelectionServeurGraphiques->currentIndex(), 2);
    EXPECT_EQ(p.graphique(1)->title(), QStringLiteral("Audience on<br>tuesday, 15 december 2026"));
    EXPECT_FALSE(p.HorlogeProgrammationGraphique.isActive()) << "new titles, no new computation";

    RetablirTextesFrancais();
    RegistreTraduction().Actualiser();
    for (int i = 0; i < std::ssize(cas); ++i)
        EXPECT_EQ(cas[i].lu(), francais.at(i)) << cas[i].numero;
    EXPECT_EQ(p.graphique(1)->title(), QStringLiteral("Audience du<br>mardi 15 décembre 2026"));
}

TEST_F(PageCourbes, UnePeriodeVideAfficheAucuneDonnee)
{
    QTemporaryDir dossier;
    TPageCourbesAudience &p = page();
    p.choisirDossierArchives(dossier.path());
    ASSERT_TRUE(p.Serveurs_BaseArchiver->isEnabled());
    p.Serveurs_BaseArchiver->click();
    EXPECT_EQ(m_messages, QStringList{QStringLiteral("\nAucune donnée à traiter.")});
    EXPECT_TRUE(m_questions.isEmpty());
    EXPECT_FALSE(m_graphiques->GraphiqueOccupe(kModeArchive));
}

TEST_F(PageCourbes, UneArchiveTermineeLeDitUneArchiveAnnuleeNon)
{
    QTemporaryDir dossier;
    for (int jour = 1; jour <= 28; ++jour)
        releve(local(2026, 11, jour, 12), 4, jour);
    m_reglages.Graphiques.ArchivesDebut = local(2026, 11, 1);
    m_reglages.Graphiques.ArchivesFin = local(2026, 11, 3);
    TPageCourbesAudience &p = page();
    p.choisirDossierArchives(dossier.path());
    p.Serveurs_BaseArchiver->click();
    ASSERT_EQ(m_questions.size(), 1);
    EXPECT_TRUE(m_questions.at(0).contains(QStringLiteral("format CSV")));
    EXPECT_TRUE(m_questions.at(0).contains(QStringLiteral("01/11/2026 (00:00)")));
    EXPECT_TRUE(m_questions.at(0).contains(QStringLiteral("03/11/2026 (23:59)")));
    EXPECT_EQ(p.Serveurs_BaseArchiver->text(), QStringLiteral("&Annuler"));
    EXPECT_FALSE(p.Serveurs_ArchivesDebut->isEnabled());
    ASSERT_TRUE(attendre([&] { return m_fins.contains(kModeArchive); }));
    EXPECT_EQ(m_messages, QStringList{QStringLiteral("\nEnregistrement terminé !")});
    EXPECT_EQ(p.Serveurs_BaseArchiver->text(), QStringLiteral("&Archiver"));
    EXPECT_TRUE(p.Serveurs_ArchivesDebut->isEnabled());
    EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files).size(), 3);

    // A long range cancelled after its first day: no message.
    m_messages.clear();
    // Without this the wait for the second archive would end at once on the first one's entry.
    m_fins.clear();
    p.Serveurs_ArchivesFin->setDate(QDate(2026, 12, 31));
    // Cancelling from inside the day signal guarantees that the archive is under way. The same
    // button starts and cancels, so its caption is checked first: a click after the cancel could
    // start another archive.
    QObject::connect(&*m_graphiques, &TGraphiquesAudience::JourGraphique, &p,
                     [&p](int mode, qint64, const TCourbesJour &) {
                         if (mode == kModeArchive && p.Serveurs_BaseArchiver->text() == QStringLiteral("&Annuler"))
                             p.Serveurs_BaseArchiver->click();
                     });
    p.Serveurs_BaseArchiver->click();
    ASSERT_TRUE(attendre([&] { return m_fins.contains(kModeArchive); }));
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'|').toStdString();
    EXPECT_EQ(p.Serveurs_BaseArchiver->text(), QStringLiteral("&Archiver"));
}

TEST_F(PageCourbes, UnDossierAbsentOuUnTypeCsvGriseCeQuIlFaut)
{
    TPageCourbesAudience &p = page();
    p.choisirDossierArchives(QStringLiteral("/nonexistent-folder-xyz"));
    EXPECT_FALSE(p.Serveurs_BaseArchiver->isEnabled());
    p.Serveurs_StockageType->setCurrentIndex(5);
    // Setting the index in code does not emit the combo's activated signal, so the handler is
    // called by hand.
    p.Serveurs_StockageTypeSelect();
    EXPECT_FALSE(p.Serveurs_StockageTailleX->isEnabled());
    EXPECT_FALSE(p.Serveurs_StockageTransparent->isEnabled());
    EXPECT_EQ(p.Serveurs_StockageExemple->text(), QStringLiteral(" A 2026-12-15.csv "));
    p.Serveurs_StockageType->setCurrentIndex(1);
    p.Serveurs_StockageTypeSelect();
    EXPECT_TRUE(p.Serveurs_StockageTailleX->isEnabled());
    EXPECT_EQ(m_reglages.Graphiques.Type, 1);
}

} // namespace
