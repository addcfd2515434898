// The advertisers' web access offscreen: which buttons the tool, the URL,
// the key and a running send allow, the two send buttons against a scripted
// peer, the script button, the journal's clear button, the tool switch of
// the configuration page, and the warning of a login another advertiser
// uses in the campaigns page.
#include "advertising/ad_campaign_editor.h"
#include "advertising/ad_lists.h"
#include "advertising/ad_planning_core.h"
#include "advertising/ad_web_report.h"
#include "advertising/ui/ad_campaigns_page.h"
#include "advertising/ui/ad_config_page.h"
#include "advertising/ui/ad_web_access.h"
#include "foundation/lists.h"
#include "foundation/texts.h"
#include "foundation/workers.h"
#include "support/database_fixture.h"
#include "support/dialog_capture.h"
#include "support/environment.h"
#include "support/fake_http_peer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace ondi;

namespace {

// The group is built on rapport and both callbacks read the fixture's flags, so each test steers
// the buttons through outil, the report's URL and key, and reponse.
class AccesWebPublicites : public test::FixtureBase
{
protected:
    void SetUp() override
    {
        RetablirTextesFrancais();
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        // Only Dupont starts with a login; Martin's is empty. The last test relies on this: it
        // types Dupont's login for Martin.
        Executer("INSERT INTO pub_annonceurs (id, nom, commentaire, login, passe, actif) VALUES "
                 "(1, 'Dupont', '', 'Dupont', '', -1), (2, 'Martin', '', '', '', -1)");
        Executer("INSERT INTO pub_campagnes (id, nom, repertoire_source, actif, id_annonceur, diffusion_jours, "
                 "diffusion_heures, diffusion_quantite, degre, periode_debut, periode_fin, commentaire) VALUES "
                 "(1, 'Boulangerie', '/a', -1, 1, 127, 16777215, 3, 0, 0, 0, ''), "
                 "(2, 'Garage', '/b', -1, 2, 127, 16777215, 3, 0, 0, 0, '')");
        rapport.OutilActif = [this] { return outil; };
        // The address and the key are set before the group is built, because the send test clicks
        // at once, without filling in the fields first.
        rapport.URL = pair.url(QStringLiteral("/phppublicites.php"));
        rapport.Cle = QStringLiteral("secret");
        groupe = std::make_unique<TGroupeAccesWebPublicites>(rapport);
        // The flag is read when a question comes up, so a test can refuse one question and accept
        // the next by assigning reponse in between.
        dialogues.Repondre = [this](const TBoite &) { return reponse ? QMessageBox::Yes : QMessageBox::No; };
    }

    void TearDown() override
    {
        // The group goes before the report it was built on. The worker is then stopped before the
        // base tears down, since a test that ended early may leave a send running.
        groupe.reset();
        ArreterThread(rapport.ThreadRapportPubliciteEnvoi, true);
        FixtureBase::TearDown();
    }

    // The wait has to serve this thread's queued calls and events while the worker runs; a plain
    // blocking wait would leave them undelivered. It ends when the worker is no longer busy, not
    // when a reply is seen.
    bool attendreFin()
    {
        return test::Attendre([this] {
            DrainerAppelsSynchrones();
            QCoreApplication::processEvents();
            return !rapport.ThreadRapportPubliciteEnvoi.Occupe();
        });
    }

    test::PairHttpFactice pair;
    TRapportPublicitesWeb rapport;
    std::unique_ptr<TGroupeAccesWebPublicites> groupe;
    bool outil = true;
    bool reponse = true;
    test::DialoguesCaptures dialogues;
};

TEST_F(AccesWebPublicites, LesBoutonsSuiventLOutilLAdresseEtLaCle)
{
    // The field test is the expected state of the URL test button, envoi that of both send
    // buttons.
    struct Cas
    {
        bool outil;
        const char *url;
        const char *cle;
        bool test;
        bool envoi;
    };
    const QList<Cas> cas{
        {true, "http://127.0.0.1/p.php", "k", true, true},   {true, " https://exemple.fr/p.php ", "k", true, true},
        {false, "http://127.0.0.1/p.php", "k", true, false}, {true, "http://127.0.0.1/p.php", "", true, false},
        {true, "ftp://127.0.0.1/p.php", "k", false, false},  {true, "", "k", false, false},
    };
    for (const Cas &c : cas) {
        // The flag is set before the fields because changing it signals nothing by itself. Each
        // row differs from the one before in its key or its URL, so at least one setText changes a
        // text afterwards.
        outil = c.outil;
        groupe->Publicites_AccesWeb_Cle->setText(QString::fromUtf8(c.cle));
        groupe->Publicites_AccesWeb_URL->setText(QString::fromUtf8(c.url));
        // The report receives the text as typed: the https row keeps its leading and trailing
        // blanks here, although the buttons judge it as valid.
        EXPECT_EQ(rapport.URL, QString::fromUtf8(c.url));
        EXPECT_EQ(groupe->Publicites_AccesWeb_URLTest->isEnabled(), c.test) << c.url;
        EXPECT_EQ(groupe->Publicites_AccesWeb_ForcerMAJ->isEnabled(), c.envoi) << c.url << c.cle << c.outil;
        EXPECT_EQ(groupe->Publicites_AccesWeb_ToutRenvoyer->isEnabled(), c.envoi) << c.url << c.cle << c.outil;
    }
    EXPECT_EQ(groupe->Publicites_AccesWeb_Cle->echoMode(), QLineEdit::Password);
}

TEST_F(AccesWebPublicites, ForcerEnvoieAussitotEtToutRenvoyerDemandeDAbord)
{
    // The delay keeps the first send running while the disabled buttons are checked; an immediate
    // reply could end it before that.
    pair.Ajouter(test::ReponseScriptee::Statut(200, "1|2").Delai(500));
    pair.Ajouter(test::ReponseScriptee::Statut(200, "1|2"));
    QStringList journal;
    QObject::connect(&rapport, &TRapportPublicitesWeb::AjouterJournal,
                     [&journal](const QString &ligne) { journal << ligne; });

    QTest::mouseClick(groupe->Publicites_AccesWeb_ForcerMAJ, Qt::LeftButton);
    // While it runs, neither button sends again.
    EXPECT_FALSE(groupe->Publicites_AccesWeb_ForcerMAJ->isEnabled());
    EXPECT_FALSE(groupe->Publicites_AccesWeb_ToutRenvoyer->isEnabled());
    ASSERT_TRUE(attendreFin());
    EXPECT_TRUE(groupe->Publicites_AccesWeb_ForcerMAJ->isEnabled());
    EXPECT_EQ(journal.size(), 2);
    // Forcing an update asks nothing. The list of boxes must still be empty here for the next
    // check to find exactly one question.
    EXPECT_TRUE(dialogues.boites.isEmpty());

    // Refusing must leave no trace beyond the question: the worker stays idle and the peer still
    // counts only the one request of the forced update.
    reponse = false;
    QTest::mouseClick(groupe->Publicites_AccesWeb_ToutRenvoyer, Qt::LeftButton);
    EXPECT_EQ(dialogues.Textes(), QStringList{Texte(624)});
    EXPECT_FALSE(rapport.ThreadRapportPubliciteEnvoi.Occupe());
    EXPECT_EQ(pair.nombreRequetes(), 1);

    reponse = true;
    QTest::mouseClick(groupe->Publicites_AccesWeb_ToutRenvoyer, Qt::LeftButton);
    ASSERT_TRUE(attendreFin());
    ASSERT_EQ(pair.nombreRequetes(), 2);
    // Index 1 is the second request received, the one sent after the accepted question. Its first
    // part carries the key given in SetUp.
    const QList<test::PartieFormulaire> parties = test::PartiesFormulaire(pair.requetes().at(1));
    ASSERT_GE(parties.size(), 2);
    EXPECT_EQ(parties.at(0).contenu, "secret");
    EXPECT_EQ(parties.at(1).contenu, "1");
}

TEST_F(AccesWebPublicites, LeScriptMontreLEmpreinteDeLaCleEtLeJournalSeVide)
{
    QSignalSpy scripts(groupe.get(), &TGroupeAccesWebPublicites::afficherScript);
    groupe->Publicites_AccesWeb_Cle->setText(QStringLiteral("abc"));
    groupe->Publicites_AccesWeb_URL->setText(QStringLiteral(" http://radio.fr/pub/acces.php "));
    QTest::mouseClick(groupe->Publicites_AccesWeb_PHP, Qt::LeftButton);
    ASSERT_EQ(scripts.size(), 1);
    const TDemandeScript a = scripts.at(0).at(0).value<TDemandeScript>();
    EXPECT_EQ(a.Ressource, QStringLiteral("PHPPUBLICITES"));
    EXPECT_EQ(a.Recherche, QStringLiteral("***"));
    // This is the MD5 of "abc", the key typed above: the script receives the digest in place of
    // the three stars, not the key itself.
    EXPECT_EQ(a.Remplacement, QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    // The station's zone (the tests run on Paris time) goes into the
    // script's zone setting.
    EXPECT_EQ(a.AutresRemplacements,
              (TRemplacementsScript{{"$ondi_fuseau_horaire = '';", "$ondi_fuseau_horaire = 'Europe/Paris';"}}));
    // The proposed name does not follow the address, which ends in acces.php here.
    EXPECT_EQ(a.NomPropose, QStringLiteral("phppublicites.php"));
    // Unlike the report's URL, the address in the request is trimmed.
    EXPECT_EQ(a.Url, QStringLiteral("http://radio.fr/pub/acces.php"));

    // The clear button follows the journal's content: off while empty, on after one line, off
    // again once its own click has emptied it.
    EXPECT_FALSE(groupe->Publicites_AccesWeb_Journal_Vider->isEnabled());
    groupe->Publicites_AccesWeb_Journal->appendPlainText(QStringLiteral("Clé invalide."));
    EXPECT_TRUE(groupe->Publicites_AccesWeb_Journal_Vider->isEnabled());
    QTest::mouseClick(groupe->Publicites_AccesWeb_Journal_Vider, Qt::LeftButton);
    EXPECT_TRUE(groupe->Publicites_AccesWeb_Journal->toPlainText().isEmpty());
    EXPECT_FALSE(groupe->Publicites_AccesWeb_Journal_Vider->isEnabled());
}

TEST_F(AccesWebPublicites, LInterrupteurDeLOutilRegleLesBoutonsDeLaPageDeConfiguration)
{
    // This page works on its own planning object, not on the fixture's report. The address and key
    // are valid from the start, so the tool alone holds the send button back.
    TPlanificationPublicites pub;
    pub.RapportWeb.URL = QStringLiteral("http://127.0.0.1/p.php");
    pub.RapportWeb.Cle = QStringLiteral("k");
    TPageConfigPublicites page(pub);
    TGroupeAccesWebPublicites *acces = page.Publicites_AccesWeb;
    ASSERT_NE(acces, nullptr);
    EXPECT_EQ(acces->Publicites_AccesWeb_URL->text(), pub.RapportWeb.URL);
    EXPECT_FALSE(acces->Publicites_AccesWeb_ForcerMAJ->isEnabled());
    page.Pub_Outil->setChecked(true);
    // setChecked does not emit clicked, so the click handler is called by hand after the box is
    // set.
    page.Pub_OutilClick(true);
    EXPECT_TRUE(pub.Configuration.Reglages.Actif);
    EXPECT_TRUE(acces->Publicites_AccesWeb_ForcerMAJ->isEnabled());
    // Every widget the user reaches has a name a screen reader can say.
    for (QPushButton *b : acces->findChildren<QPushButton *>())
        EXPECT_FALSE(b->accessibleName().isEmpty()) << b->objectName().toStdString();
}

TEST_F(AccesWebPublicites, UnLoginDUnAutreAnnonceurEstSignaleSansEtreRefuse)
{
    struct Cas
    {
        // Index in annonceurs of the advertiser on display, whose own login is left out of the
        // comparison.
        int affiche;
        const char *login;
        bool pris;
    };
    QList<TAnnonceur> annonceurs(3);
    annonceurs[1].Login = QStringLiteral(" Dupont ");
    annonceurs[2].Login = QStringLiteral("martin");
    // Logins are compared whole, without case or outer blanks: "  DUPONT " meets " Dupont " of
    // entry 1, while "dupon" meets nobody. An empty login is never taken, even though entry 0 was
    // given none either.
    for (const Cas &c : QList<Cas>{{2, "dupont", true},
                                   {2, "  DUPONT ", true},
                                   {1, "dupont", false}, // his own
                                   {2, "dupon", false},
                                   {1, "", false},
                                   {0, "MARTIN", true}})
        EXPECT_EQ(LoginDejaUtilise(annonceurs, c.affiche, QString::fromUtf8(c.login)), c.pris) << c.affiche << c.login;

    TListesPublicites listes;
    TPlanificationPublicites pub;
    InscrireListesPublicites(RegistreListes(), listes, pub);
    ASSERT_TRUE(ChargerListe(kListeAnnonceurs));
    ASSERT_TRUE(ChargerListe(kListeCampagnes));
    TEditeurCampagnes editeur(listes);
    editeur.Initialiser();
    {
        TPagePubCampagnes page(editeur);
        // Choosing the campaign by its text brings up its advertiser, Martin, who has no login yet
        // and so no warning.
        page.ListeCampagnes->setEditText(QStringLiteral("Garage"));
        ASSERT_EQ(page.ListeAnnonceurs->currentText(), QStringLiteral("Martin"));
        EXPECT_TRUE(page.PubCampagnesAnnonceurs_LoginInfos->isHidden());
        QTest::keyClicks(page.PubCampagnesAnnonceurs_Login, QStringLiteral("dUPONT"));
        // The page is never shown, so isVisible would be false in either case; isHidden tells
        // whether the label itself was hidden.
        EXPECT_FALSE(page.PubCampagnesAnnonceurs_LoginInfos->isHidden());
        EXPECT_EQ(page.PubCampagnesAnnonceurs_LoginInfos->text(), QStringLiteral("Ce login existe déjà !"));
        // Only shown: the edit goes to the deferred save like any other.
        EXPECT_TRUE(editeur.HorlogeSauvegardeAnnonceurs().Active());
        QTest::keyClick(page.PubCampagnesAnnonceurs_Login, Qt::Key_Backspace);
        EXPECT_TRUE(page.PubCampagnesAnnonceurs_LoginInfos->isHidden());
        // The pending save is written now instead of waiting for its timer. The login is stored
        // with the case typed, "dUPON", since case is ignored only in the comparison.
        editeur.SauvegarderSiEnAttente();
        EXPECT_EQ(ValeurUnique("SELECT login FROM pub_annonceurs WHERE id=2").toString(), QStringLiteral("dUPON"));

        // Showing an advertiser whose stored login is taken warns too.
        Executer("UPDATE pub_annonceurs SET login='dupont' WHERE id=2");
        // The update went straight to the table, so the list must be read again before the page
        // can know of it.
        ASSERT_TRUE(ChargerListe(kListeAnnonceurs));
        // Garage is already the current text. Going through another campaign makes the second call
        // a real change that displays Martin again.
        page.ListeCampagnes->setEditText(QStringLiteral("Boulangerie"));
        page.ListeCampagnes->setEditText(QStringLiteral("Garage"));
        EXPECT_FALSE(page.PubCampagnesAnnonceurs_LoginInfos->isHidden());
    }
    // The registry was given listes and pub, which are locals of this test, so it is emptied
    // before they go.
    RegistreListes().Vider();
}

} // namespace
