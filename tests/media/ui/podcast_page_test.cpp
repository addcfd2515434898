// The podcast pages: the list's lines and colours, a transfer added by hand,
// the detail pages' edits and store, the delete, the FTP port field, the
// alert's captions and "PHP...", the defaults bound to the settings, and
// another language applied to every page.
#include "foundation/database.h"
#include "foundation/text_routines.h"
#include "media/ui/podcast_page.h"

#include "support/language_support.h"
#include "support/database_fixture.h"
#include "support/dialog_capture.h"
#include "support/local_time.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>

using namespace ondi;
using namespace ondi::test;

namespace {

// Checks the podcast pages against a real database, a list in memory and the widgets at once.
// ajouter puts transfers in before creer builds the page; table() then reads the stored rows and
// lignes() the shown ones, so that a test can tell whether the two agree. The queue m_podcasts
// works on the list and holds the settings; the pages edit those settings directly, and the tests
// read them back from it. Questions are answered from m_reponse and their texts kept in
// m_questions. Time stands still at 15 December 2025, 10:20:35, for the queue and the page alike.
class PagePodcasts : public FixtureBase
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base's SetUp returns only from that function; the wrapper stops
        // this one too.
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        m_fichiers.reset(new QTemporaryDir);
        m_podcasts.Maintenant = [] { return UnixLocal(2025, 12, 15, 10, 20, 35); };
    }
    void TearDown() override
    {
        // The page goes while the database and the queue it works on are still there.
        m_page.reset();
        FixtureBase::TearDown();
    }
    void creer()
    {
        m_page = std::make_unique<TPagePodcasts>(m_podcasts);
        m_page->Maintenant = m_podcasts.Maintenant;
        m_dialogues.Repondre = [this](const TBoite &boite) {
            m_questions.append(boite.texte);
            return m_reponse ? QMessageBox::Yes : QMessageBox::No;
        };
    }
    // Records which name was not found. An ASSERT is not possible here, as it needs a function
    // returning void.
    template<class W> W *controle(QWidget *racine, const char *nom)
    {
        W *w = racine->findChild<W *>(QString::fromLatin1(nom));
        EXPECT_NE(w, nullptr) << nom;
        return w;
    }
    // Makes a real file of 2048 bytes, for the size caption; it is flushed and closed as f goes
    // out of scope.
    QString fichier(const char *nom)
    {
        const QString chemin = m_fichiers->filePath(QString::fromUtf8(nom));
        QFile f(chemin);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(2048, 'x'));
        return chemin;
    }
    qint64 ajouter(const QString &nom, qint64 date, int etat = 1)
    {
        TPodcast p;
        p.Nom = nom;
        p.Date = date;
        const int i = m_podcasts.EnregistrerInfosPodcast(p, false);
        // Set on the element after the store, so the page sees this state but the table row does
        // not get it from here.
        m_liste.elements[i].Etat = etat;
        return m_liste.elements[i].Id;
    }
    QStringList lignes()
    {
        QStringList r;
        auto *t = controle<QTableWidget>(m_page.get(), "Upload_Liste");
        for (int i = 0; i < t->rowCount(); ++i)
            r.append(t->item(i, 0)->text() + u'|' + t->item(i, 1)->text());
        return r;
    }
    // Rows come in the order they were added. Only the file name is kept of nom, as the temporary
    // folder changes at each run.
    QStringList table()
    {
        QStringList r;
        LireLignes(QStringLiteral("SELECT etat, date, nom, repertoire_ftp, nom_ftp FROM podcasting ORDER BY id"),
                   [&r](const Requete &q) {
                       r.append(QStringLiteral("%1|%2|%3|%4|%5")
                                    .arg(q.entier(0))
                                    .arg(q.entier(1))
                                    .arg(QFileInfo(q.texte(2)).fileName(), q.texte(3), q.texte(4)));
                   });
        return r;
    }

    std::unique_ptr<QTemporaryDir> m_fichiers;
    TListe<TPodcast> m_liste;
    // Built on m_liste, so it has to be declared after it: members are initialised in the order of
    // their declaration.
    TPodcasts m_podcasts{m_liste};
    std::unique_ptr<TPagePodcasts> m_page;
    DialoguesCaptures m_dialogues;
    QStringList m_questions;
    bool m_reponse = true;
};

// State 1 is a transfer waiting and -1 one that failed, as the list's tests show; in each state
// the selected line gets the stronger tone.
TEST(CouleurLignePodcast, GroundByStateAndSelection)
{
    const struct
    {
        int etat;
        bool selectionnee;
        QColor couleur;
    } cas[] = {
        {1, false, QColor(255, 255, 138)}, {1, true, QColor(Qt::yellow)},     {-1, false, QColor(255, 202, 202)},
        {-1, true, QColor(255, 85, 85)},   {0, false, QColor(164, 255, 164)}, {0, true, QColor(0, 255, 0)},
    };
    for (const auto &c : cas)
        EXPECT_EQ(CouleurLignePodcast(c.etat, c.selectionnee), c.couleur) << c.etat << " " << c.selectionnee;
}

TEST_F(PagePodcasts, TheListShowsEachTransferWithItsStatus)
{
    ajouter(QStringLiteral("/r/b.mp3"), UnixLocal(2025, 12, 16, 8, 5));
    ajouter(QStringLiteral("/r/a.mp3"), UnixLocal(2025, 12, 15, 23, 0), -1);
    creer();
    // a.mp3 was added second but is due first, on the 15th. Its failed state takes the place of
    // its time, whereas b.mp3 shows weekday, date and time: 16 December 2025 is a Tuesday.
    EXPECT_EQ(lignes(), (QStringList{"a.mp3|Echec", "b.mp3|Mardi 16/12 - 08:05"}));
    EXPECT_TRUE(controle<QPushButton>(m_page.get(), "Upload_Supprimer")->isEnabled());
}

TEST_F(PagePodcasts, AFileAddedByHandTakesTheManualDefaults)
{
    m_podcasts.Reglages.Manuels.RepertoireFTP = QStringLiteral("  /manuels/ ");
    creer();
    // The manual defaults page edits the settings.
    controle<QCheckBox>(m_page->PageManuels(), "PodcastManuelDefaut_Option1")->setChecked(true);
    const QString chemin = fichier("Spécial été.mp3");
    // The answer of the file dialog has to be in place before the click that opens it.
    m_dialogues.ChoisirToujours(chemin);
    m_page->Upload_AjouterClick();

    // The name made for the server is in lower case, its accents dropped and its space turned into
    // "_"; the local name is untouched. The folder has lost its outer spaces, and 10:20:35 gives
    // 11:20:00, an hour on with the seconds dropped.
    EXPECT_EQ(
        table(),
        (QStringList{
            QStringLiteral("1|%1|Spécial été.mp3|/manuels/|special_ete.mp3").arg(UnixLocal(2025, 12, 15, 11, 20))}));
    EXPECT_EQ(controle<QLineEdit>(m_page.get(), "Upload_OptionsNomFTP")->text(), QStringLiteral("special_ete.mp3"));
    EXPECT_EQ(controle<QLabel>(m_page.get(), "Upload_OptionsTaille")->text(), TailleEnTexte(2048));
    EXPECT_EQ(controle<QTimeEdit>(m_page.get(), "Upload_OptionsProgrammationHeure")->time(), QTime(11, 20));
}

TEST_F(PagePodcasts, TheDetailsStoreAFailedTransferAsWaitingAgain)
{
    ajouter(fichier("a.mp3"), UnixLocal(2025, 12, 15, 9, 0), -1);
    creer();
    auto *valider = controle<QPushButton>(m_page.get(), "Upload_Options1Valider");
    EXPECT_FALSE(valider->isEnabled());
    auto *nom = controle<QLineEdit>(m_page.get(), "Upload_OptionsNomFTP");
    nom->setFocus();
    // The transfer was added without an FTP name, so the field holds just what is typed; the "/"
    // is dropped on the way.
    QTest::keyClicks(nom, QStringLiteral("x/y.mp3"));
    EXPECT_EQ(nom->text(), QStringLiteral("xy.mp3")) << "no \"/\" in a name";
    controle<QLineEdit>(m_page.get(), "Upload_OptionsRepertoireFTP")->setText(QStringLiteral("podcasts\\2025"));
    controle<QTimeEdit>(m_page.get(), "Upload_OptionsProgrammationHeure")->setTime(QTime(18, 30));
    EXPECT_TRUE(valider->isEnabled());
    m_page->Upload_Options1ValiderClick();

    // One store writes all the edits: the state goes from -1 back to 1, with the new name, the
    // folder with its backslash as typed, and 18:30 on the day the transfer already had.
    EXPECT_EQ(table(),
              (QStringList{QStringLiteral("1|%1|a.mp3|podcasts\\2025|xy.mp3").arg(UnixLocal(2025, 12, 15, 18, 30))}));
    EXPECT_EQ(lignes(), (QStringList{"a.mp3|Lundi 15/12 - 18:30"}));
    // Once stored, there is nothing left to validate until the next edit.
    EXPECT_FALSE(valider->isEnabled());
}

TEST_F(PagePodcasts, DeleteAsksThenRemovesTheRow)
{
    ajouter(QStringLiteral("/r/a.mp3"), 100);
    const qint64 garde = ajouter(QStringLiteral("/r/b.mp3"), 200);
    creer();
    // A No must leave both transfers stored; the same request is then made with the Delete key and
    // a Yes.
    m_reponse = false;
    m_page->Upload_SupprimerClick();
    EXPECT_EQ(m_questions, (QStringList{"Souhaitez-vous réellement annuler le podcasting de \"a.mp3\" ?"}));
    EXPECT_EQ(table().size(), 2);
    m_reponse = true;
    QTest::keyClick(controle<QTableWidget>(m_page.get(), "Upload_Liste"), Qt::Key_Delete);
    // The date 200 is in seconds since 1970: 3 minutes 20 after midnight on Thursday 1 January,
    // the seconds not shown.
    EXPECT_EQ(lignes(), (QStringList{"b.mp3|Jeudi 01/01 - 00:03"}));
    EXPECT_EQ(m_liste.elements.size(), 1);
    EXPECT_EQ(m_liste.elements[0].Id, garde);
    EXPECT_EQ(table().size(), 1);
}

TEST_F(PagePodcasts, ThePortTakesDigitsWithinItsRange)
{
    creer();
    auto *port = controle<QLineEdit>(m_page->PageFTP(), "FTP_Port");
    const struct
    {
        const char *tape, *montre;
        int valeur;
    } cas[] = {{"2a1", "21", 21}, {"70000", "65535", 65535}, {"0", "1", 1}, {"2121", "2121", 2121}};
    for (const auto &c : cas) {
        // setText is not held back by a validator, so the page has to correct the text after the
        // change: "70000" is brought down to 65535 and "0" up to 1. The setting follows at once,
        // with no button to store it.
        port->setText(QString::fromLatin1(c.tape));
        EXPECT_EQ(port->text(), QString::fromLatin1(c.montre)) << c.tape;
        EXPECT_EQ(m_podcasts.Reglages.FTP.Port, c.valeur) << c.tape;
    }
}

TEST_F(PagePodcasts, TheAlertCaptionsToggleTheirBoxesAndPhpShowsTheScript)
{
    creer();
    QWidget *ftp = m_page->PageFTP();
    ftp->show();
    auto *fenetre = controle<QCheckBox>(ftp, "Podcast_Alertes1");
    auto *url = controle<QCheckBox>(ftp, "Podcast_Alertes2");
    // The captions are separate labels, found here by their text; a click on one has to toggle the
    // box it belongs to.
    for (QLabel *l : ftp->findChildren<QLabel *>()) {
        if (l->text() == QStringLiteral("Fenêtre surgissante") || l->text() == QStringLiteral("Appel URL :"))
            QTest::mouseClick(l, Qt::LeftButton);
    }
    EXPECT_TRUE(fenetre->isChecked());
    EXPECT_TRUE(url->isChecked());
    EXPECT_TRUE(m_podcasts.Alerte->Fenetre && m_podcasts.Alerte->Url);
    controle<QLineEdit>(ftp, "Podcast_AlertesURL")->setText(QStringLiteral(" http://radio.example/a.php "));
    // The setting keeps the spaces as typed; the address handed over with the script, below, is
    // trimmed.
    EXPECT_EQ(m_podcasts.Alerte->Adresse, QStringLiteral(" http://radio.example/a.php "));

    // Made before the click, since a spy records only what is emitted while it exists.
    QSignalSpy script(m_page.get(), &TPagePodcasts::afficherScript);
    QTest::mouseClick(controle<QPushButton>(ftp, "Podcast_AlertesPHP"), Qt::LeftButton);
    ASSERT_EQ(script.size(), 1);
    EXPECT_EQ(script[0][0].value<TDemandeScript>().Ressource, QStringLiteral("PHPALERTE_PODCASTING"));
    EXPECT_EQ(script[0][0].value<TDemandeScript>().NomPropose, QStringLiteral("php_alerte_podcasting.php"));
    EXPECT_EQ(script[0][0].value<TDemandeScript>().Url, QStringLiteral("http://radio.example/a.php"));
    ftp->hide();
}

// Placed as the program places them, the pages go with their tab widget in
// whatever order it deletes them.
TEST_F(PagePodcasts, ThePagesGoWithTheTabWidgetTheyWerePlacedIn)
{
    ajouter(QStringLiteral("/r/a.mp3"), 100);
    for (const bool pagesDAbord : {false, true}) {
        auto classeur = std::make_unique<QTabWidget>();
        auto *page = new TPagePodcasts(m_podcasts);
        // The three other pages come from page but are handed to the tab widget, which takes
        // ownership through addTab. Whichever goes first, none may be deleted twice or used after
        // it is gone.
        QList<QWidget *> pages{page->PageFTP(), page->PageEmissions(), page->PageManuels()};
        if (pagesDAbord)
            pages.append(page);
        else
            pages.prepend(page);
        for (QWidget *w : pages)
            classeur->addTab(w, w->windowTitle());
        classeur->show();
        classeur.reset();
    }
    // The settings the pages edited stay with the queue.
    EXPECT_EQ(m_podcasts.Reglages.FTP.Port, 21);
}

// A language applied after the start rewrites every page and the status of
// every line, and leaves the selection and a detail being edited alone.
TEST_F(PagePodcasts, AnotherLanguageRewritesThePagesAndTheLinesButNotTheEdits)
{
    ajouter(QStringLiteral("/r/a.mp3"), UnixLocal(2025, 12, 15, 23, 0), -1);
    ajouter(QStringLiteral("/r/b.mp3"), UnixLocal(2025, 12, 16, 8, 5));
    creer();
    auto *liste = controle<QTableWidget>(m_page.get(), "Upload_Liste");
    liste->setCurrentCell(1, 0);
    auto *nomFTP = controle<QLineEdit>(m_page.get(), "Upload_OptionsNomFTP");
    // Typed after the row is chosen and left unstored, so that a reload of the details would wipe
    // it and be noticed.
    nomFTP->setText(QStringLiteral("en-cours.mp3"));
    QWidget *ftp = m_page->PageFTP();
    QWidget *manuels = m_page->PageManuels();
    const auto vus = [&] {
        return QStringList{
                   Legende(m_page.get()),
                   Legende(controle<QPushButton>(m_page.get(), "Upload_Ajouter")),
                   liste->horizontalHeaderItem(1)->text(),
                   controle<QTabWidget>(m_page.get(), "Upload_Options")->tabText(1),
                   controle<QLineEdit>(m_page.get(), "Upload_OptionsFichier")->accessibleName(),
                   Legende(ftp),
                   controle<QLineEdit>(ftp, "FTP_Hote")->accessibleName(),
                   controle<QLineEdit>(ftp, "FTP_Hote")->toolTip(),
                   Legende(controle<QCheckBox>(ftp, "FTP_Passif")),
                   Legende(controle<QLabel>(manuels, "PodcastManuelDefaut_Option2_Label")),
               }
        + lignes();
    };
    const QStringList francais{"Podcast",     "&Ajouter",
                               "Statut",      "Paramètres FTP",
                               "Fichier :",   "Paramètres serveur FTP",
                               "Hôte :",      "Adresse du serveur FTP, sans ftp://",
                               "Mode passif", "Podcaster à heure fixe :",
                               "a.mp3|Echec", "b.mp3|Mardi 16/12 - 08:05"};
    EXPECT_EQ(vus(), francais);
    {
        // "Mardi" has to become "Tuesday" inside b.mp3's status, so the lines must be built anew
        // from state and date, beyond replacing captions.
        const LangueAppliquee anglais({{2, "Tuesday"},
                                       {329, "Host:"},
                                       {343, "FTP settings"},
                                       {328, "FTP server"},
                                       {354, "FTP server address"},
                                       {357, "Podcast EN"},
                                       {364, "Status"},
                                       {366, "&Add"},
                                       {368, "File:"},
                                       {372, "Failed"},
                                       {403, "Podcast at a fixed time:"},
                                       {645, "Passive mode"}});
        EXPECT_EQ(vus(),
                  (QStringList{"Podcast EN", "&Add", "Status", "FTP settings", "File:", "FTP server",
                               "Host:", "FTP server address", "Passive mode",
                               "Podcast at a fixed time:", "a.mp3|Failed", "b.mp3|Tuesday 16/12 - 08:05"}));
        EXPECT_EQ(liste->currentRow(), 1);
        EXPECT_EQ(nomFTP->text(), QStringLiteral("en-cours.mp3")) << "an edit waiting to be stored stays";
        EXPECT_TRUE(controle<QPushButton>(m_page.get(), "Upload_Options1Valider")->isEnabled());
    }
    EXPECT_EQ(vus(), francais);
}

} // namespace
