// The downloads page against a real database: what Ajouter, Valider,
// Dupliquer and Supprimer store, the previews, the start/stop button with
// its progress bar, the line colours, the alert group, and another
// language applied to the page.
#include "foundation/cipher.h"
#include "support/language_support.h"
#include "foundation/database.h"
#include "foundation/texts.h"
#include "media/media_lists.h"
#include "media/scheduled_downloads.h"
#include "media/ui/downloads_page.h"
#include "support/database_fixture.h"
#include "support/dialog_capture.h"
#include "support/environment.h"
#include "support/fake_http_peer.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimeEdit>

#include <gtest/gtest.h>
#include <memory>

using namespace ondi;

namespace {

class PageTelechargements : public test::FixtureBase
{
protected:
    void SetUp() override
    {
        RetablirTextesFrancais();
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        ASSERT_TRUE(dossier.isValid());
        DefinirMaxTelechargements(50);
        InscrireListesMedia(RegistreListes(), listes);
        ASSERT_TRUE(ChargerListe(kListeTelechargements));
        planifies = std::make_unique<TTelechargementsPlanifies>(listes.Telechargements);
        QObject::connect(planifies.get(), &TTelechargementsPlanifies::Journal,
                         [this](const QString &ligne) { journal << ligne; });
        planifies->Charger();
        page = std::make_unique<TPageTelechargements>(*planifies, alerte);
        // Deletions are confirmed; the Yes/No/Cancel save prompts answer
        // reponse.
        dialogues.Repondre = [this](const TBoite &boite) {
            if (boite.icone == QMessageBox::Warning) {
                avertissements << boite.texte;
                return QMessageBox::Ok;
            }
            questions << boite.texte;
            return boite.boutons.testFlag(QMessageBox::Cancel) ? reponse : QMessageBox::Yes;
        };
        page->dossierBureau = [this] { return dossier.path(); };
    }
    void TearDown() override
    {
        page.reset();
        planifies.reset();
        RegistreListes().Vider();
        FixtureBase::TearDown();
    }

    const TChampsTelechargements &c() const { return page->champs(); }

    // A new download through Ajouter, its fields typed and validated.
    void ajouterValide(const QString &source)
    {
        c().Telechargements_Ajouter->click();
        c().Telechargements_Source->setText(source);
        c().Telechargements_Heure->setTime(QTime(8, 30));
        c().Telechargements_Jours[0]->setChecked(true);
        c().Telechargements_Jours[6]->setChecked(true);
        c().Telechargements_Actif->setChecked(true);
        ASSERT_TRUE(page->Telechargements_ValiderClick());
    }

    test::DialoguesCaptures dialogues;
    QTemporaryDir dossier;
    TListesMedia listes;
    TParametresAlerteTelechargement alerte;
    std::unique_ptr<TTelechargementsPlanifies> planifies;
    std::unique_ptr<TPageTelechargements> page;
    QStringList questions;
    QStringList avertissements;
    QStringList journal;
    QMessageBox::StandardButton reponse = QMessageBox::Yes;
};

} // namespace

TEST_F(PageTelechargements, AjouterAndValiderStoreTheDownload)
{
    ajouterValide(QStringLiteral("http://h/\\yyyy\\.mp3"));
    c().Telechargements_Login->setText(QStringLiteral(" bob "));
    c().Telechargements_Passe->setText(QStringLiteral("s3cret"));
    c().Telechargements_Debit->setValue(100);
    ASSERT_TRUE(page->Telechargements_ValiderClick());

    ASSERT_EQ(ValeurUnique("SELECT COUNT(*) FROM telechargements").toInt(), 1);
    EXPECT_EQ(ValeurUnique("SELECT source FROM telechargements").toString(), "http://h/\\yyyy\\.mp3");
    EXPECT_EQ(ValeurUnique("SELECT heure FROM telechargements").toInt(), 8 * 60 + 30);
    EXPECT_EQ(ValeurUnique("SELECT jours FROM telechargements").toInt(), 1 + 64);
    EXPECT_EQ(ValeurUnique("SELECT login FROM telechargements").toString(), "bob");
    EXPECT_EQ(ValeurUnique("SELECT debit_max FROM telechargements").toInt(), 100);
    EXPECT_EQ(ValeurUnique("SELECT repertoire FROM telechargements").toString(), dossier.path() + '/');
    EXPECT_EQ(DechiffrerChaine(ValeurUnique("SELECT passe FROM telechargements").toString(), PhraseChiffrement()),
              "s3cret");
    EXPECT_EQ(c().Telechargements_Liste->item(0)->text(), "http://h/\\yyyy\\.mp3");
    EXPECT_EQ(planifies->Element(0)->Id, planifies->Element(0)->Ligne.Id);

    // An empty address is refused with its warning, nothing stored.
    c().Telechargements_Source->setText(QStringLiteral("   "));
    EXPECT_FALSE(page->Telechargements_ValiderClick());
    EXPECT_EQ(avertissements, QStringList{"Les données ne peuvent pas être vides.\n\nModification non enregistrée."});
    EXPECT_EQ(ValeurUnique("SELECT source FROM telechargements").toString(), "http://h/\\yyyy\\.mp3");
}

TEST_F(PageTelechargements, PreviewsAndThePassiveBoxFollowTheAddress)
{
    ajouterValide(QStringLiteral("http://h/a&b_\\yyyy\\.mp3"));
    const QString annee = QString::number(QDate::currentDate().year());
    EXPECT_EQ(c().Telechargements_Info2->text(), "http://h/a&&b_" + annee + ".mp3 ");
    EXPECT_EQ(c().Telechargements_Info3->text(), "a&&b_" + annee + ".mp3 ");
    c().Telechargements_Nom->setText(QStringLiteral("nom.mp3"));
    EXPECT_EQ(c().Telechargements_Info3->text(), "nom.mp3 ");
    struct Cas
    {
        const char *adresse;
        bool passif;
    };
    for (const Cas &cas : {Cas{"http://h/f", false}, Cas{"ftp://h/f", true}, Cas{"FTPS://h/f", true},
                           Cas{"sftp://h/f", true}, Cas{"https://h/f", false}}) {
        c().Telechargements_Source->setText(QString::fromLatin1(cas.adresse));
        EXPECT_EQ(c().Telechargements_ModePassif->isEnabled(), cas.passif) << cas.adresse;
    }
}

TEST_F(PageTelechargements, DupliquerAsksAboutUnsavedEditsAndMakesAnInactiveRow)
{
    ajouterValide(QStringLiteral("http://h/a.mp3"));
    c().Telechargements_Source->setText(QStringLiteral("http://h/edited.mp3"));
    reponse = QMessageBox::Cancel;
    c().Telechargements_Dupliquer->click();
    EXPECT_EQ(questions.size(), 1);
    // The page's save prompt is untitled, with Qt's default buttons.
    EXPECT_EQ(dialogues.boites.last().boite.titre, QString());
    EXPECT_EQ(dialogues.boites.last().boite.defaut, QMessageBox::NoButton);
    EXPECT_EQ(planifies->Nombre(), 1);

    // No: the edits are dropped, the stored item is copied.
    reponse = QMessageBox::No;
    c().Telechargements_Dupliquer->click();
    ASSERT_EQ(planifies->Nombre(), 2);
    EXPECT_EQ(ValeurUnique("SELECT COUNT(*) FROM telechargements WHERE source = 'http://h/a.mp3'").toInt(), 2);
    EXPECT_EQ(ValeurUnique("SELECT COUNT(*) FROM telechargements WHERE actif = 0").toInt(), 1);
    EXPECT_EQ(page->editeur().tag(), 1);
    EXPECT_FALSE(c().Telechargements_Actif->isChecked());
    EXPECT_EQ(c().Telechargements_Liste->count(), 2);

    // Supprimer asks, then the row goes.
    c().Telechargements_Supprimer->click();
    EXPECT_EQ(questions.last(), "\nSupprimer la ligne sélectionnée ?");
    EXPECT_EQ(planifies->Nombre(), 1);
    EXPECT_EQ(ValeurUnique("SELECT COUNT(*) FROM telechargements").toInt(), 1);
    EXPECT_EQ(ValeurUnique("SELECT actif FROM telechargements").toInt(), -1);
}

TEST_F(PageTelechargements, TheTestButtonStartsAndStopsWithItsProgress)
{
    test::PairHttpFactice pair;
    pair.Definir("/lent.mp3", test::ReponseScriptee::Volumineuse(20 * 1024 * 1024));
    ajouterValide(pair.url("/lent.mp3"));
    c().Telechargements_Debit->setValue(50);
    ASSERT_TRUE(page->Telechargements_ValiderClick());
    EXPECT_EQ(c().Telechargements_Test->text(), "&Tester");
    EXPECT_FALSE(c().Telechargements_Progression->isVisibleTo(page.get()));

    c().Telechargements_Test->click();
    EXPECT_EQ(c().Telechargements_Test->text(), "Sto&pper");
    EXPECT_FALSE(c().Telechargements_Supprimer->isEnabled());
    EXPECT_TRUE(c().Telechargements_Progression->isVisibleTo(page.get()));
    EXPECT_EQ(page->findChild<QListWidget *>()->count(), 1);
    TDessinTelechargements dessin(*planifies);
    EXPECT_EQ(dessin.apparence(0, false).texte, QColor(Qt::blue));
    ASSERT_TRUE(test::Attendre([&] {
        QCoreApplication::processEvents();
        return c().Telechargements_Progression->value() > 0;
    }));
    EXPECT_TRUE(c().Telechargements_Progression->toolTip().endsWith(" %"));

    c().Telechargements_Test->click();
    EXPECT_EQ(c().Telechargements_Test->text(), "&Tester");
    EXPECT_TRUE(c().Telechargements_Supprimer->isEnabled());
    EXPECT_FALSE(c().Telechargements_Progression->isVisibleTo(page.get()));
    EXPECT_EQ(journal.value(0), "Début du téléchargement de lent.mp3. (" + pair.url("/lent.mp3") + ")");
    EXPECT_EQ(journal.value(1), "Téléchargement annulé de lent.mp3. (" + pair.url("/lent.mp3") + ")");
    EXPECT_FALSE(QFile::exists(dossier.filePath("lent.mp3.part")));
    EXPECT_EQ(dessin.apparence(0, true).fond, QColor(Qt::yellow));
    EXPECT_EQ(dessin.apparence(0, false).texte, QColor(Qt::black));
}

TEST_F(PageTelechargements, TheAlertGroupEditsItsSettingsAndShowsItsScript)
{
    c().Telechargements_Alertes1->setChecked(true);
    c().Telechargements_AlertesURL->setText(QStringLiteral("http://radio/alerte/"));
    EXPECT_TRUE(alerte.Fenetre);
    EXPECT_FALSE(alerte.Url);
    EXPECT_EQ(alerte.Adresse, "http://radio/alerte/");
    QSignalSpy script(page.get(), &TPageTelechargements::afficherScript);
    c().Telechargements_AlertesPHP->click();
    ASSERT_EQ(script.size(), 1);
    EXPECT_EQ(script.at(0).at(0).value<TDemandeScript>().Ressource, "PHPALERTE_TELECHARGEMENT");
    EXPECT_EQ(script.at(0).at(0).value<TDemandeScript>().NomPropose, "php_alerte_telechargement.php");
    EXPECT_EQ(script.at(0).at(0).value<TDemandeScript>().Url, "http://radio/alerte/");
}

// Another language rewrites the captions, the hint, the day boxes, the unit
// and the start button, and leaves the download being edited as it was.
TEST_F(PageTelechargements, AnotherLanguageRewritesThePageButNotTheEdit)
{
    ajouterValide(QStringLiteral("http://h/a.mp3"));
    c().Telechargements_Nom->setText(QStringLiteral("b.mp3"));
    ASSERT_TRUE(page->editeur().modifie());
    const auto vus = [&] {
        return QStringList{
            test::Legende(page.get()),
            test::Legende(c().Telechargements_Ajouter),
            c().Telechargements_Source->accessibleName(),
            c().Telechargements_Source->toolTip(),
            test::Legende(c().Telechargements_Jours[0]),
            c().Telechargements_Debit->suffix(),
            test::Legende(c().Telechargements_Test),
            test::Legende(c().Telechargements_Actif),
            test::Legende(c().Telechargements_Alertes1),
            c().Telechargements_Memo->accessibleName(),
        };
    };
    const QStringList francais{"Téléchargements",
                               "&Ajouter",
                               "URL :",
                               "http://www.site.com/emission_\\dd-mm-yyyy\\.mp3",
                               "Lundi",
                               " ko/s",
                               "&Tester",
                               "Téléchargement actif",
                               "Fenêtre surgissante",
                               "Journal"};
    EXPECT_EQ(vus(), francais);
    {
        const test::LangueAppliquee anglais({{1, "Monday"},
                                             {122, "URL:"},
                                             {123, "http://www.site.com/show_\\dd-mm-yyyy\\.mp3"},
                                             {126, "&Test"},
                                             {339, "Pop-up window"},
                                             {358, "Log"},
                                             {417, "Downloads"},
                                             {643, "Download enabled"},
                                             {850, "&Add"},
                                             {858, "kB/s"}});
        EXPECT_EQ(vus(),
                  (QStringList{"Downloads", "&Add", "URL:", "http://www.site.com/show_\\dd-mm-yyyy\\.mp3", "Monday",
                               " kB/s", "&Test", "Download enabled", "Pop-up window", "Log"}));
        EXPECT_EQ(c().Telechargements_Nom->text(), QStringLiteral("b.mp3"));
        EXPECT_TRUE(page->editeur().modifie()) << "the edit still waits to be saved";
        EXPECT_EQ(c().Telechargements_Liste->currentRow(), 0);
    }
    EXPECT_EQ(vus(), francais);
}
