// The audience statistics page on a real database: the grids' two header
// rows and their sorting under a pinned totals row, the colours, the period
// computation and its label, the journal and its saved file, the
// maintenance actions, and the page's place in the audience tab.
#include "audience/audience_settings.h"
#include "audience/listener_polling.h"
#include "audience/ui/audience_page.h"
#include "audience/ui/servers_page.h"
#include "audience/ui/statistics_page.h"
#include "foundation/database.h"
#include "foundation/texts.h"
#include "foundation/translation_registry.h"
#include "shell/embedded_resources.h"
#include "support/database_fixture.h"
#include "support/dialog_capture.h"
#include "support/local_time.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace ondi;

namespace {

// Puts a known set of three servers in both the in-memory lists and the serveurs table, then
// checks the statistics page built on them. A test prepares settings, server values and statistics
// rows first and calls creer() afterwards, so the page starts from them. It then drives the page
// by clicks or by calling its handlers directly, and waits with a signal spy for work that
// finishes later. Message boxes, file choices and opened URLs are recorded in the fixture instead
// of reaching the user. The last test builds the whole audience tab instead of calling creer().
constexpr auto &local = test::UnixLocal;

// The lists and settings are declared before the polling object and the page, which work on these
// same objects: a click on the page shows up in reglages, and a change to listes shows up on the
// page.
class PageStatistiques : public test::FixtureBase
{
protected:
    void SetUp() override
    {
        // Texts and locale are process-wide, and the expected strings below are French, so both
        // are set before any widget exists.
        RetablirTextesFrancais();
        InitialiserRessources();
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        // If the base set-up fails, the macro returns here, before ajouter() runs its inserts.
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        reglages.Outil = true;
        // The list order is neither the order of the names nor that of the listeners (4, 0, 7), so
        // a grid left unsorted cannot pass the sorting test.
        ajouter(1, QStringLiteral("delta"), 3, 4, 10);
        ajouter(2, QStringLiteral("Alpha"), 0, 0, 10);
        ajouter(3, QStringLiteral("charlie"), 3, 7, 20);
    }
    void TearDown() override
    {
        // The page was built on sondage->Statistiques, so it has to go before the polling object
        // that owns it.
        page.reset();
        sondage.reset();
        // Undoes what a test did to the shared texts, even when a failed ASSERT left it halfway
        // through another language.
        RetablirTextesFrancais();
        QLocale::setDefault(QLocale::c());
        FixtureBase::TearDown();
    }

    // Adds one server under the same id to the list and to the table. The row gets 3 successful
    // tests out of 4, an uptime of 75 %, but Disponibilite in the list is not set here. The
    // address is built from the lower-cased name: "Alpha" gives alpha.example:8000.
    void ajouter(qint64 id, const QString &pseudo, int etat, int auditeurs, int places)
    {
        TServeur s;
        s.Id = id;
        s.Pseudo = pseudo;
        s.Adresse = pseudo.toLower() + QStringLiteral(".example:8000");
        s.Etat = etat;
        s.Auditeurs = auditeurs;
        s.Slots = places;
        listes.Serveurs.elements.append(s);
        Executer(QStringLiteral("INSERT INTO serveurs (id, pseudo, adresse, type, login, passe, montage, tests, "
                                "tests_ok) VALUES (?, ?, ?, 1, '', '', '', 4, 3)"),
                 {id, pseudo, s.Adresse});
    }

    // Builds the polling object first, since the page takes its Statistiques member, then replaces
    // the hooks that would depend on the real clock or the user.
    void creer()
    {
        sondage = std::make_unique<TSondageAudience>(listes, reglages);
        // Stopped so that the timer cannot fire while a test runs the event loop waiting for a
        // result.
        sondage->HorlogeEnvoiServeurs.stop();
        // Reads the member at each call, so the computed periods end at a fixed moment and their
        // labels can be compared word for word.
        sondage->Maintenant = [this] { return maintenant; };
        page = std::make_unique<TPageStatistiquesAudience>(sondage->Statistiques, listes, reglages);
        page->resize(900, 700);
        // Questions are answered Yes and kept apart from the other boxes, so a test can check that
        // a confirmation was asked or that none was. The other boxes must carry the application
        // name as title.
        dialogues.Repondre = [this](const TBoite &boite) {
            if (boite.icone == QMessageBox::Question) {
                questions.append(boite.texte);
                return QMessageBox::Yes;
            }
            EXPECT_EQ(boite.titre, QCoreApplication::applicationName());
            messages.append({boite.icone, boite.texte});
            return QMessageBox::Ok;
        };
        page->ouvertureURL = [this](const QUrl &url) { ouvertes.append(url); };
    }

    // Finds a child of the page by object name and type. The result is null when either does not
    // match, so the tests depend on the object names the page sets.
    template<class T = QWidget> T *controle(const char *nom) const { return page->findChild<T *>(QLatin1String(nom)); }
    // Reads a column from the totals row down, so the first entry is the total and the servers
    // follow in displayed order. "<null>" tells a missing item from one whose text is empty.
    static QStringList colonne(QTableWidget *grille, int c)
    {
        QStringList textes;
        for (int ligne = kLigneTotaux; ligne < grille->rowCount(); ++ligne)
            textes << (grille->item(ligne, c) ? grille->item(ligne, c)->text() : QStringLiteral("<null>"));
        return textes;
    }
    static void cliquerCellule(QTableWidget *grille, int ligne, int c)
    {
        // visualRect() answers in viewport coordinates, so the click goes to the viewport and not
        // to the grid. The header rows are ordinary cells and are clicked the same way.
        const QRect zone = grille->visualRect(grille->model()->index(ligne, c));
        QTest::mouseClick(grille->viewport(), Qt::LeftButton, {}, zone.center());
    }

    TListesAudience listes;
    TReglagesAudience reglages;
    std::unique_ptr<TSondageAudience> sondage;
    std::unique_ptr<TPageStatistiquesAudience> page;
    // Noon on 15 December 2026; the rows inserted by the tests are dated shortly before it.
    qint64 maintenant = local(2026, 12, 15, 12);
    test::DialoguesCaptures dialogues;
    QStringList questions;
    QList<QPair<QMessageBox::Icon, QString>> messages;
    QList<QUrl> ouvertes;
};

TEST_F(PageStatistiques, EntetesSurDeuxLignes)
{
    creer();
    auto *grille = controle<QTableWidget>("Grille");
    auto *cumul = controle<QTableWidget>("GrilleCumul");
    ASSERT_TRUE(grille && cumul);
    EXPECT_EQ(grille->columnCount(), 8);
    EXPECT_EQ(cumul->columnCount(), 4);
    for (QTableWidget *g : {grille, cumul}) {
        // The titles are cells of rows 0 and 1: "Serveurs" covers both rows, while "Audience"
        // covers columns 1 to 3 and leaves row 1 to their own titles.
        EXPECT_EQ(g->rowSpan(0, 0), 2);
        EXPECT_EQ(g->columnSpan(0, 1), 3);
        EXPECT_EQ(g->item(0, 0)->text(), QStringLiteral("Serveurs"));
        EXPECT_EQ(g->item(0, 1)->text(), QStringLiteral("Audience"));
    }
    const QStringList sousTitres = {grille->item(1, 1)->text(), grille->item(1, 2)->text(), grille->item(1, 3)->text()};
    EXPECT_EQ(sousTitres, (QStringList{QStringLiteral("Charge"), QStringLiteral("Capacité"), QStringLiteral("%")}));
    QStringList titres;
    // Columns 4 to 7 have a single title spanning both rows, so their text sits in row 0. The
    // cumulative grid ends at column 3 and has none of them.
    for (int c = 4; c < 8; ++c) {
        EXPECT_EQ(grille->rowSpan(0, c), 2) << c;
        titres << grille->item(0, c)->text();
    }
    EXPECT_EQ(titres,
              (QStringList{QStringLiteral("Bitrate (Kbps)"), QStringLiteral("Ecoute moyenne"),
                           QStringLiteral("Uptime %"), QStringLiteral("Etat")}));
    EXPECT_EQ(cumul->item(1, 2)->text(), QStringLiteral("Moyenne"));
    // The fixed columns keep their widths; the name takes the rest.
    EXPECT_EQ(grille->columnWidth(3), 40);
    EXPECT_EQ(cumul->columnWidth(1), 90);
    EXPECT_GT(grille->columnWidth(0), 60);
}

TEST_F(PageStatistiques, TriSousLaLigneDesTotaux)
{
    // Column 0 with false means names in ascending order; the click below turns the flag to true,
    // which is descending.
    reglages.GrilleColonne = 0;
    reglages.GrilleClassement = false;
    creer();
    auto *grille = controle<QTableWidget>("Grille");
    EXPECT_EQ(colonne(grille, 0),
              (QStringList{QStringLiteral("Total"), QStringLiteral("Alpha"), QStringLiteral("charlie"),
                           QStringLiteral("delta")}));
    // A click on the sorted column's title turns the order round.
    cliquerCellule(grille, 0, 0);
    EXPECT_TRUE(reglages.GrilleClassement);
    EXPECT_EQ(colonne(grille, 0),
              (QStringList{QStringLiteral("Total"), QStringLiteral("delta"), QStringLiteral("charlie"),
                           QStringLiteral("Alpha")}));
    // "Charge": the listeners of the servers the poll reached.
    cliquerCellule(grille, 1, 1);
    EXPECT_EQ(reglages.GrilleColonne, 1);
    EXPECT_EQ(colonne(grille, 1),
              (QStringList{QStringLiteral("11"), QStringLiteral("7"), QStringLiteral("4"), QStringLiteral("0")}));
    // The first column carries each row's position in listes.Serveurs.elements, or -1 for the
    // totals. charlie, now the first server, gives 2, its index, and not 3, its id.
    EXPECT_EQ(grille->item(kLigneTotaux, 0)->data(Qt::UserRole).toInt(), -1);
    EXPECT_EQ(grille->item(kLigneTotaux + 1, 0)->data(Qt::UserRole).toInt(), 2);
}

// Calls ApparenceCellule() directly, without a page, so each rule is checked on plain values.
TEST_F(PageStatistiques, Couleurs)
{
    TServeur ok, coupe, inactif;
    ok.Etat = 3;
    coupe.Etat = 0;
    inactif.Actif = false;
    // Same state as the reached server, so only Actif can explain the different colour expected in
    // column 7.
    inactif.Etat = 3;
    const QColor vert(0, 128, 0), rouge(255, 0, 0), marron(128, 0, 0), jaune(255, 255, 0), argent(192, 192, 192);
    // One row per rule. An invalid QColor() as background means the cell gets no colour of its
    // own. The tick is expected only in column 7 with outil true for the reached server; the same
    // cell with outil false turns brown and loses it.
    const struct
    {
        TGrilleAudience grille;
        int ligne, colonne;
        const TServeur *serveur;
        bool outil, active;
        QColor fond, texte;
        bool gras, coche;
    } cas[] = {
        {TGrilleAudience::Directe, kLigneTotaux, 5, nullptr, true, true, jaune, Qt::black, true, false},
        {TGrilleAudience::Directe, 3, 1, &ok, true, true, jaune, vert, true, false},
        {TGrilleAudience::Directe, 3, 2, &ok, true, true, QColor(), vert, false, false},
        {TGrilleAudience::Directe, 3, 7, &ok, true, true, QColor(), vert, false, true},
        {TGrilleAudience::Directe, 3, 7, &ok, false, true, QColor(), marron, false, false},
        {TGrilleAudience::Directe, 4, 0, &coupe, true, true, QColor(), rouge, true, false},
        {TGrilleAudience::Directe, 4, 7, &inactif, true, true, QColor(), marron, false, false},
        {TGrilleAudience::Cumul, 3, 3, &ok, true, true, jaune, vert, true, false},
        {TGrilleAudience::Cumul, 3, 1, &ok, true, false, QColor(), argent, false, false},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(testing::Message() << c.ligne << "," << c.colonne);
        const TApparenceCellule a = ApparenceCellule(c.grille, c.ligne, c.colonne, c.serveur, c.outil, c.active);
        EXPECT_EQ(a.fond, c.fond);
        EXPECT_EQ(a.texte, c.texte);
        EXPECT_EQ(a.gras, c.gras);
        EXPECT_EQ(a.coche, c.coche);
    }
}

TEST_F(PageStatistiques, AdresseOuverteSeulementEnHttp)
{
    const struct
    {
        const char *adresse, *ouverte;
    } cas[] = {
        {"radio.example:8000", "http://radio.example:8000"},
        {" https://radio.example/admin ", "https://radio.example/admin"},
        {"HTTP://radio.example", "http://radio.example"},
        {"file:///etc/passwd", ""},
        {"ftp://radio.example", ""},
        {"javascript:alert(1)", ""},
        {"", ""},
    };
    for (const auto &c : cas)
        EXPECT_EQ(AdresseServeurNavigateur(QString::fromUtf8(c.adresse)).toString(), QString::fromUtf8(c.ouverte))
            << c.adresse;

    // Changed before creer(): delta is the one server whose address must be refused.
    listes.Serveurs.elements[0].Adresse = QStringLiteral("file:///etc/passwd");
    creer();
    auto *grille = controle<QTableWidget>("Grille");
    // Four clicks in the name column give two URLs: the totals row stands for no server, and
    // delta's address is not a web one.
    for (int ligne = kLigneTotaux; ligne < grille->rowCount(); ++ligne)
        cliquerCellule(grille, ligne, 0);
    cliquerCellule(grille, kLigneTotaux + 1, 1);
    EXPECT_EQ(ouvertes,
              (QList<QUrl>{QUrl(QStringLiteral("http://charlie.example:8000")),
                           QUrl(QStringLiteral("http://alpha.example:8000"))}));
}

TEST_F(PageStatistiques, CalculSurUnePeriode)
{
    // Two polls, at 11:00 and 11:02: delta has 3 then 5 listeners, charlie 9 then 7. Each poll
    // adds up to 12, while the servers peak at different times.
    for (const auto &[minute, serveur, auditeurs] : {std::tuple{0, 1, 3}, {0, 3, 9}, {2, 1, 5}, {2, 3, 7}})
        Executer(QStringLiteral("INSERT INTO statistiques (date, serveur_id, etat, auditeurs) VALUES (?, ?, 3, ?)"),
                 {local(2026, 12, 15, 11, minute), serveur, auditeurs});
    creer();
    auto *periode = controle<QComboBox>("Serveur_SelectionDureeStats");
    auto *label = controle<QLabel>("Serveur_LabelCalcul");
    auto *cumul = controle<QTableWidget>("GrilleCumul");
    // Watching starts before the computation does, so a quick result is not missed.
    QSignalSpy resultats(&sondage->Statistiques, &TStatistiquesAudience::ResultatsStatistiques);
    periode->setCurrentIndex(1);
    // Setting the index from code does not emit QComboBox::activated, so the handler is called
    // directly.
    page->Serveur_SelectionDureeStatsSelect();
    // creer() does not show the page, so isVisible() would be false for its children;
    // isVisibleTo() tells whether they would appear along with it.
    EXPECT_TRUE(cumul->isVisibleTo(page.get()));
    EXPECT_FALSE(controle("Grille")->isVisibleTo(page.get()));
    // wait() only sees a new emission: called after the result had already come, it would run to
    // its timeout and fail.
    if (resultats.isEmpty()) {
        ASSERT_TRUE(resultats.wait(10000));
    }
    // Lets whatever is still queued behind the signal reach the page before the label is read.
    QCoreApplication::processEvents();
    // Both poll dates total 12: the later one holds the record.
    EXPECT_EQ(label->text(),
              QStringLiteral("Statistiques du 14/12/2026 (12:00) au 15/12/2026 (12:00).\nRecord "
                             "atteint le 15/12/2026 (11:02)."))
        << label->text().toStdString();
    EXPECT_TRUE(periode->isEnabled());
    EXPECT_TRUE(controle("Serveurs_Recalculer")->isVisibleTo(page.get()));
    EXPECT_FALSE(controle("Serveurs_StopperCalcul")->isVisibleTo(page.get()));
    // The sort settings are changed behind the page's back and take effect when
    // ActualiserAudience() fills the grid again.
    reglages.GrilleCumulColonne = 0;
    reglages.GrilleCumulClassement = false;
    page->ActualiserAudience();
    // Alpha has no record in the period: 0 (a server the computation did
    // not reach would show nothing).
    EXPECT_EQ(colonne(cumul, 3),
              (QStringList{QStringLiteral("12"), QStringLiteral("0"), QStringLiteral("9"), QStringLiteral("5")}));
    // Averages over the two polls: charlie (9 + 7) / 2 = 8, delta (3 + 5) / 2 = 4, and (12 + 12) /
    // 2 = 12 for the total.
    EXPECT_EQ(colonne(cumul, 2),
              (QStringList{QStringLiteral("12"), QStringLiteral("0"), QStringLiteral("8"), QStringLiteral("4")}));

    // Stopped by the user: the label is emptied whatever the worker said.
    page->Serveurs_RecalculerClick();
    page->Serveurs_StopperCalculClick(true);
    EXPECT_TRUE(label->text().isEmpty());
    EXPECT_TRUE(periode->isEnabled());
    EXPECT_FALSE(sondage->Statistiques.ThreadGenerationStats);

    // Back to the live grid.
    periode->setCurrentIndex(0);
    page->Serveur_SelectionDureeStatsSelect();
    EXPECT_TRUE(controle("Grille")->isVisibleTo(page.get()));
    EXPECT_FALSE(label->isVisibleTo(page.get()));
}

TEST_F(PageStatistiques, JournalGenereEtEnregistre)
{
    // Alpha is down at 10:00 and back at 10:05, which makes the outage total of 5' 00" expected in
    // the journal.
    Executer(QStringLiteral("INSERT INTO statistiques (date, serveur_id, etat, auditeurs) VALUES (?, 2, 0, 0)"),
             {local(2026, 12, 15, 10)});
    Executer(QStringLiteral("INSERT INTO statistiques (date, serveur_id, etat, auditeurs) VALUES (?, 2, 3, 0)"),
             {local(2026, 12, 15, 10, 5)});
    creer();
    auto *journal = controle<QPlainTextEdit>("Serveurs_Journal");
    auto *generer = controle<QPushButton>("Serveurs_GenererJournal");
    // With an empty journal there is nothing to clear or to save.
    EXPECT_FALSE(controle("Serveurs_ViderJournal")->isEnabled());
    EXPECT_FALSE(controle("Serveurs_EnregistrerJournal")->isEnabled());

    // Entry 0 stands for all servers and the others follow the order of the list, not of the
    // names: entry n is element n - 1.
    controle<QComboBox>("Serveurs_SelectionServeurJournal")->setCurrentIndex(2); // Alpha
    QSignalSpy fini(&sondage->Statistiques, &TStatistiquesAudience::JournalGenere);
    page->Serveurs_GenererJournalClick();
    // The button stays disabled while the generation runs and comes back once it has ended.
    EXPECT_FALSE(generer->isEnabled());
    ASSERT_TRUE(fini.wait(10000));
    EXPECT_TRUE(generer->isEnabled());
    const QString texte = journal->toPlainText();
    EXPECT_TRUE(texte.contains(QStringLiteral("Journal du serveur : Alpha (alpha.example:8000)")))
        << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("Total : 5' 00\""))) << texte.toStdString();
    EXPECT_TRUE(controle("Serveurs_ViderJournal")->isEnabled());
    EXPECT_TRUE(controle("Serveurs_EnregistrerJournal")->isEnabled());

    // Saved in Windows-1252 with CR LF, as the journal was written.
    const QString chemin = dossierBase().filePath(QStringLiteral("journal.LOG"));
    // Every file dialog from here on answers with this path, until the next call replaces it.
    dialogues.ChoisirToujours(chemin);
    page->Serveurs_EnregistrerJournalClick();
    ASSERT_EQ(dialogues.choix.size(), 1);
    EXPECT_EQ(dialogues.choix.first().choix.mode, TChoixFichier::Mode::Enregistrer);
    EXPECT_EQ(dialogues.choix.first().choix.suffixe, QStringLiteral("LOG")) << "a name typed bare becomes a .LOG";
    QFile fichier(chemin);
    ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
    // The expected bytes come from the text shown in the journal, so the file must hold exactly
    // that, converted.
    EXPECT_EQ(fichier.readAll(), OctetsFichierJournal(texte));
    EXPECT_TRUE(fichier.readAll().isEmpty());
    EXPECT_TRUE(messages.isEmpty());

    // A save that fails says so.
    dialogues.ChoisirToujours(dossierBase().filePath(QStringLiteral("absent/journal.LOG")));
    page->Serveurs_EnregistrerJournalClick();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first().first, QMessageBox::Critical);
    EXPECT_TRUE(messages.first().second.contains(QStringLiteral("Erreur durant l'enregistrement !")));

    page->Serveurs_ViderJournalClick();
    EXPECT_TRUE(journal->toPlainText().isEmpty());
    // Clearing brings back the state of the empty journal, where saving is disabled.
    EXPECT_FALSE(controle("Serveurs_EnregistrerJournal")->isEnabled());
}

TEST_F(PageStatistiques, DatesDuJournal)
{
    reglages.ArchivageStart = local(2026, 12, 10, 15);
    reglages.ArchivageStop = local(2026, 12, 12);
    reglages.PeriodeComplete = true;
    creer();
    auto *debut = controle<QDateEdit>("Serveurs_DateDebutArchiver");
    auto *fin = controle<QDateEdit>("Serveurs_DateFinArchiver");
    EXPECT_EQ(debut->date(), QDate(2026, 12, 10));
    EXPECT_TRUE(controle<QRadioButton>("Serveurs_Periode1")->isChecked());
    // A start moved past the end takes the end with it, and the other way.
    debut->setDate(QDate(2026, 12, 14));
    EXPECT_EQ(fin->date(), QDate(2026, 12, 14));
    fin->setDate(QDate(2026, 12, 1));
    EXPECT_EQ(debut->date(), QDate(2026, 12, 1));
    EXPECT_EQ(reglages.ArchivageStart, local(2026, 12, 1));
    // The date caption chooses the dates.
    QLabel *legende = nullptr;
    // This caption is found through its buddy, the field it belongs to, and not by object name.
    for (QLabel *l : page->findChildren<QLabel *>())
        if (l->buddy() == debut)
            legende = l;
    ASSERT_TRUE(legende);
    // A click on the caption also selects its radio button, and PeriodeComplete follows the choice
    // in both directions.
    QTest::mouseClick(legende, Qt::LeftButton);
    EXPECT_TRUE(controle<QRadioButton>("Serveurs_Periode2")->isChecked());
    EXPECT_FALSE(reglages.PeriodeComplete);
    QTest::mouseClick(controle<QLabel>("Serveurs_LabelPeriodeComplete"), Qt::LeftButton);
    EXPECT_TRUE(controle<QRadioButton>("Serveurs_Periode1")->isChecked());
    EXPECT_TRUE(reglages.PeriodeComplete);
}

TEST_F(PageStatistiques, Maintenance)
{
    // Matches the 3 tests out of 4 in the table; set before creer() so that the live grid starts
    // with 75 for each server.
    for (TServeur &s : listes.Serveurs.elements)
        s.Disponibilite = 75.0;
    creer();
    auto *info = controle<QLabel>("Serveurs_LabelMaintenanceInfo");
    // "&OK" with no action chosen finds nothing to do.
    page->Serveurs_BaseViderClick();
    ASSERT_EQ(messages.size(), 1);
    // takeFirst() empties the list again, so the later count covers only the message that ends the
    // operation.
    EXPECT_EQ(messages.takeFirst().second, QStringLiteral("\nAucune donnée à traiter."));
    EXPECT_TRUE(questions.isEmpty());

    // A caption chooses its action and says what it touches.
    QTest::mouseClick(controle<QLabel>("Serveurs_MaintenanceLabel2"), Qt::LeftButton);
    EXPECT_TRUE(controle<QRadioButton>("Serveurs_Maintenance2")->isChecked());
    EXPECT_EQ(info->text(), QStringLiteral("Ceci affectera tous les serveurs."));
    // The server chosen for the journal is also the target of the maintenance, and changing it
    // rewrites the information line at once.
    controle<QComboBox>("Serveurs_SelectionServeurJournal")->setCurrentIndex(3); // charlie
    EXPECT_EQ(info->text(), QStringLiteral("Ceci concerne uniquement le serveur \"charlie\"."));

    page->Serveurs_BaseViderClick();
    EXPECT_EQ(questions, QStringList{QStringLiteral("\nConfirmez-vous le lancement de l'opération de maintenance ?")});
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first(), qMakePair(QMessageBox::Information, QStringLiteral("\nOpération terminée !")));
    // Only charlie, element 2 and id 3, is reset, in memory and in the table alike. An uptime of
    // -1 means no data, which the grid shows as an empty cell, whereas 0 would be a real figure.
    EXPECT_EQ(listes.Serveurs.elements.at(2).Disponibilite, -1.0);
    EXPECT_EQ(listes.Serveurs.elements.at(0).Disponibilite, 75.0);
    EXPECT_EQ(ValeurUnique(QStringLiteral("SELECT tests FROM serveurs WHERE id=3")).toInt(), 0);
    EXPECT_EQ(ValeurUnique(QStringLiteral("SELECT tests FROM serveurs WHERE id=1")).toInt(), 4);
    // The live grid shows the reset uptime at once (delta, charlie, Alpha).
    EXPECT_EQ(colonne(controle<QTableWidget>("Grille"), 6),
              (QStringList{QString(), QStringLiteral("75"), QString(), QStringLiteral("75")}));
}

// Another language applied through the registry: the journal under way
// stops first and "Générer" comes back; captions, names, the period items
// (the choice kept), the grids' headers and totals, the server choice and
// the maintenance line follow. Back in French, the French texts return.
TEST_F(PageStatistiques, UneAutreLangueReecritLaPage)
{
    creer();
    QTest::mouseClick(controle<QLabel>("Serveurs_MaintenanceLabel2"), Qt::LeftButton);
    auto *periode = controle<QComboBox>("Serveur_SelectionDureeStats");
    // Only the index changes; the handler is not called, so no period computation starts and the
    // live grid stays in use.
    periode->setCurrentIndex(2);
    page->Serveurs_GenererJournalClick();
    // The journal must be under way at this point, otherwise the later checks that it was stopped
    // would prove nothing.
    ASSERT_FALSE(controle("Serveurs_GenererJournal")->isEnabled());
    auto *grille = controle<QTableWidget>("Grille");

    // The text is read through a function because each widget is read three times: in French,
    // after the translation and after the return to French.
    struct Cas
    {
        int numero;
        QString traduit;
        std::function<QString()> lu;
    };
    const Cas cas[] = {
        {142, "Statistics", [&] { return controle<QGroupBox>("GroupeStatistiques")->title(); }},
        {144, "&Generate", [&] { return controle<QPushButton>("Serveurs_GenererJournal")->text(); }},
        {177, "7-day statistics", [&] { return periode->itemText(2); }},
        {163, "All servers", [&] { return controle<QComboBox>("Serveurs_SelectionServeurJournal")->itemText(0); }},
        {141, "Servers", [&] { return grille->item(0, 0)->text(); }},
        {158, "Total", [&] { return grille->item(kLigneTotaux, 0)->text(); }},
        {201, "Purge the outage list", [&] { return controle<QLabel>("Serveurs_MaintenanceLabel1")->text(); }},
        {202, "Reset the uptime data", [&] { return controle("Serveurs_Maintenance2")->accessibleName(); }},
        {173, "From:", [&] { return controle("Serveurs_DateDebutArchiver")->accessibleName(); }},
        {718, "Current statistics of the servers", [&] { return grille->accessibleName(); }},
        {169, "This will affect all servers.",
         [&] { return controle<QLabel>("Serveurs_LabelMaintenanceInfo")->text(); }},
    };
    QStringList francais;
    // Each French text is read from the page before its own entry is replaced. The widgets are
    // expected to change with Actualiser() below.
    for (const Cas &k : cas) {
        francais << k.lu();
        DefinirTexte(k.numero, k.traduit);
    }
    RegistreTraduction().Actualiser();
    for (const Cas &k : cas)
        EXPECT_EQ(k.lu(), k.traduit) << k.numero;
    // The item texts were rewritten, yet the selected period must remain the same.
    EXPECT_EQ(periode->currentIndex(), 2);
    EXPECT_FALSE(sondage->Statistiques.ThreadGenerationLOG);
    EXPECT_TRUE(controle("Serveurs_GenererJournal")->isEnabled());

    RetablirTextesFrancais();
    RegistreTraduction().Actualiser();
    for (std::size_t i = 0; i < std::size(cas); ++i)
        EXPECT_EQ(cas[i].lu(), francais.at(i)) << cas[i].numero;
    // Entry 4 is the grid's "Serveurs" title. Comparing it with a literal shows that the saved
    // texts really were French, which the round trip alone would not prove.
    EXPECT_EQ(francais.at(4), QStringLiteral("Serveurs"));
}

// The audience tab holds the page, which follows the polls and the list.
TEST_F(PageStatistiques, DansLOngletAudience)
{
    // creer() is not used because TPageAudience makes its own statistics page, reached through
    // pageStatistiques().
    sondage = std::make_unique<TSondageAudience>(listes, reglages);
    sondage->HorlogeEnvoiServeurs.stop();
    // A local object, destroyed at the end of the test and so before TearDown() deletes the
    // polling object it refers to.
    TPageAudience audience(*sondage, listes, reglages);
    TPageStatistiquesAudience *statistiques = audience.pageStatistiques();
    ASSERT_TRUE(statistiques);
    EXPECT_EQ(audience.classeur()->indexOf(statistiques), 1);
    auto *grille = statistiques->findChild<QTableWidget *>(QStringLiteral("Grille"));
    auto *choix = statistiques->findChild<QComboBox *>(QStringLiteral("Serveurs_SelectionServeurJournal"));
    // Two header rows and the totals row come before the three servers; the server choice has one
    // entry more than the list, for all servers.
    EXPECT_EQ(grille->rowCount(), 3 + 3);
    EXPECT_EQ(choix->count(), 4);

    // Removing an element notifies nobody: the grid and the choice follow only once a signal is
    // emitted.
    listes.Serveurs.elements.removeLast();
    QSignalSpy actualises(statistiques, &TPageStatistiquesAudience::serveursActualises);
    emit sondage->ActualiserAudience();
    EXPECT_EQ(grille->rowCount(), 3 + 2);
    EXPECT_EQ(choix->count(), 3);
    listes.Serveurs.elements.removeLast();
    // The second way in: a change made on the servers page refreshes the statistics without
    // waiting for a poll.
    emit audience.pageServeurs()->listeModifiee();
    EXPECT_EQ(grille->rowCount(), 3 + 1);
    // One serveursActualises for each of the two refreshes; the spy was created after the page, so
    // its construction is not counted.
    EXPECT_EQ(actualises.count(), 2);
}

} // namespace
