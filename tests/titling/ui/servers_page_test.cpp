// The broadcast servers page against a real database: what Ajouter, Valider
// and Supprimer store, the fields of each server type, the last reply kept
// by the push core, and "Forcer màj".
#include "foundation/cipher.h"
#include "foundation/database.h"
#include "titling/titling_lists.h"
#include "foundation/texts.h"
#include "support/database_fixture.h"
#include "support/list_page_fixture.h"
#include "titling/title_push.h"
#include "titling/ui/servers_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

using namespace ondi;

namespace {

// Tests act on the page's fields, then compare three places: the servers in memory, the row in
// titrage_serveurs and what the widgets show. The base fixture brings the lists, the database and
// the recorded questions and warnings; this class adds the push core, built on the same server
// list as the page. A test calls creer() first, since `c` points into the current page and is of
// no use once that page is reset.
class PageServeurs : public test::FixturePageListe<TPageServeurs, TListesTitrage, InscrireListesTitrage>
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base set-up would otherwise only leave that function; this stops
        // here too, before the push is built.
        ASSERT_NO_FATAL_FAILURE(FixturePageListe::SetUp());
        poussee = std::make_unique<TPousseeServeursDiffusion>(listes.ServeursDiffusion);
    }
    void TearDown() override
    {
        // The page goes before the push it shows.
        page.reset();
        poussee.reset();
        FixturePageListe::TearDown();
    }

    // May be called again within a test to show stored data afresh. `c` is taken again each time
    // because the fields belong to the new page. The No answer is set before the first server is
    // shown, so that no prompt holds up a test.
    void creer()
    {
        page = std::make_unique<TPageServeurs>(listes, *poussee);
        reponseInvite = QMessageBox::No;
        page->AfficherPremierServeur();
        c = &page->champs();
    }
    // Qt emits activated() only for a choice made by the user, so setCurrentIndex() alone would
    // not look like one. Emitting it by hand also covers picking the type that is already
    // selected.
    void choisirType(int type)
    {
        c->ServeurType->setCurrentIndex(type);
        emit c->ServeurType->activated(type);
    }
    // Red text on Valider marks edits not yet stored. The Active group is read explicitly, so the
    // answer does not depend on whether the window has the focus.
    bool rouge() const
    {
        return c->ServeurValider->palette().color(QPalette::Active, QPalette::ButtonText) == QColor(Qt::red);
    }
    // A column name cannot be a bound parameter, so it is joined into the query; the id is bound.
    // The value comes from the database, which lets tests tell a stored change from one made only
    // in memory.
    QVariant colonne(const QString &nom, qint64 id)
    {
        return ValeurUnique("SELECT " + nom + " FROM titrage_serveurs WHERE id = ?", {id});
    }
    const QList<TServeurDiffusion> &serveurs() const { return listes.ServeursDiffusion.elements; }

    std::unique_ptr<TPousseeServeursDiffusion> poussee;
    const TChampsServeur *c = nullptr;
};

} // namespace

TEST_F(PageServeurs, StartsEmptyAndAjouterStopsAtSevenServers)
{
    creer();
    EXPECT_EQ(page->objectName(), "PageServeurs");
    EXPECT_EQ(c->PanelServeurs->objectName(), "PanelServeurs");
    EXPECT_FALSE(c->ServeurIPPort->isEnabled());
    EXPECT_FALSE(c->ServeurValider->isEnabled());
    EXPECT_FALSE(c->ServeurSupprimer->isEnabled());
    EXPECT_FALSE(c->TitreMiseAJour->isEnabled()); // no enabled server yet
    EXPECT_EQ(c->LabelInfoEnvoi->text(),
              "Le titre en cours, s'il est modifié, est rafraîchi toutes les 10 secondes sur les serveurs de titrage.");
    // The casts give the initializer list a single element type, as the fields belong to different
    // widget classes.
    for (QWidget *w : {static_cast<QWidget *>(c->ServeurType), static_cast<QWidget *>(c->ServeurIPPort),
                       static_cast<QWidget *>(c->ServeurLogin), static_cast<QWidget *>(c->ServeurPasse),
                       static_cast<QWidget *>(c->ServeurMontage), static_cast<QWidget *>(c->ServeurEncodage),
                       static_cast<QWidget *>(c->ServeurDernierRetour), static_cast<QWidget *>(c->ServeurActif)})
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();

    // Each turn checks that Ajouter is still enabled, then that the new server is in memory, in
    // the database and selected on the last row.
    for (int n = 1; n <= kMaxServeursDiffusion; ++n) {
        ASSERT_TRUE(c->ServeurAjouter->isEnabled()) << n;
        c->ServeurAjouter->click();
        ASSERT_EQ(serveurs().size(), n);
        // Taken again on each turn: adding to the list may move its elements and leave an older
        // reference dangling.
        const TServeurDiffusion &s = serveurs().last();
        EXPECT_EQ(s.Adresse, QString("Serveur %1").arg(n));
        EXPECT_GT(s.Id, 0);
        EXPECT_EQ(colonne("adresse", s.Id).toString(), s.Adresse);
        EXPECT_EQ(c->ServeurListe->currentRow(), n - 1);
        EXPECT_EQ(c->ServeurListe->item(n - 1)->text(), s.Adresse);
    }
    const TServeurDiffusion &s = serveurs().first();
    EXPECT_EQ(s.Login, "admin");
    EXPECT_EQ(s.Montage, "/");
    EXPECT_TRUE(s.Actif);
    EXPECT_EQ(s.TypeServeur, kServeurShoutcast);
    EXPECT_EQ(s.Encodage, kEncodageLatin1);
    EXPECT_EQ(s.Etat, kEtatServeurNonEssaye);
    EXPECT_FALSE(c->ServeurAjouter->isEnabled());
    EXPECT_TRUE(c->ServeurSupprimer->isEnabled());
    EXPECT_TRUE(c->TitreMiseAJour->isEnabled());
    EXPECT_EQ(c->ServeurLogin->text(), "admin");
    // A server is stored as soon as it is added, so nothing is pending.
    EXPECT_FALSE(rouge());

    // Deleting one (after a confirmation) enables Ajouter again.
    c->ServeurSupprimer->click();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.at(0), "\nSupprimer le serveur sélectionné ?");
    EXPECT_EQ(serveurs().size(), kMaxServeursDiffusion - 1);
    EXPECT_EQ(ValeurUnique("SELECT COUNT(*) FROM titrage_serveurs", {}).toInt(), kMaxServeursDiffusion - 1);
    EXPECT_TRUE(c->ServeurAjouter->isEnabled());
    // The loop left the last row, kMaxServeursDiffusion - 1, selected. Once it is deleted, the
    // selection falls back to the row before it.
    EXPECT_EQ(c->ServeurListe->currentRow(), kMaxServeursDiffusion - 2);
}

TEST_F(PageServeurs, FieldsFollowTheServerType)
{
    creer();
    c->ServeurAjouter->click();
    // Shoutcast: no mount, no login.
    EXPECT_FALSE(c->ServeurMontage->isEnabled());
    EXPECT_FALSE(c->ServeurLogin->isEnabled());
    EXPECT_FALSE(c->ServeurLoginLabel->isEnabled());
    EXPECT_EQ(c->ServeurMontageLabel->text(), "Montage :");
    EXPECT_EQ(c->ServeurMontageLabel->buddy(), c->ServeurMontage);

    choisirType(kServeurIcecast);
    EXPECT_TRUE(c->ServeurMontage->isEnabled());
    EXPECT_TRUE(c->ServeurMontageLabel->isEnabled());
    EXPECT_TRUE(c->ServeurLogin->isEnabled());
    EXPECT_EQ(c->ServeurMontageLabel->text(), "Montage :");
    // The chosen type differs from the stored one and Valider has not run, so an edit is pending.
    EXPECT_TRUE(rouge());

    choisirType(kServeurRadionomy);
    EXPECT_FALSE(c->ServeurMontage->isEnabled());

    // Shoutcast 2: the stream identifier, a whole number.
    choisirType(kServeurShoutcast2);
    EXPECT_TRUE(c->ServeurMontage->isEnabled());
    EXPECT_EQ(c->ServeurMontageLabel->text(), "Identifiant :");
    // The new server's mount "/" is no whole number, so the switch replaces it with "0".
    EXPECT_EQ(c->ServeurMontage->text(), "0");
    c->ServeurMontage->setText("3");
    // Picking the same type again runs the same handling, but "3" is already a valid identifier
    // and is kept.
    choisirType(kServeurShoutcast2);
    EXPECT_EQ(c->ServeurMontage->text(), "3");

    // Cleared panel: mount and login stay disabled.
    ASSERT_TRUE(page->ServeurValiderClick());
    c->ServeurSupprimer->click();
    EXPECT_EQ(page->editeur().tag(), -1);
    EXPECT_FALSE(c->ServeurMontage->isEnabled());
    EXPECT_FALSE(c->ServeurLogin->isEnabled());
    EXPECT_TRUE(c->ServeurMontage->text().isEmpty());
}

TEST_F(PageServeurs, ValiderStoresTheServerWithAnEncipheredPassword)
{
    creer();
    c->ServeurAjouter->click();
    // Kept for the database queries further down, which go by id and not by position.
    const qint64 id = serveurs().at(0).Id;
    choisirType(kServeurIcecast);
    // The outer spaces here and in the mount are there to be trimmed: the checks below expect
    // "radio.example:8000" and "/live".
    c->ServeurIPPort->setText("  radio.example:8000  ");
    c->ServeurLogin->setText("source");
    c->ServeurPasse->setText("s&cret#1");
    c->ServeurMontage->setText(" /live ");
    c->ServeurEncodage->setCurrentIndex(kEncodageUTF8);
    c->ServeurActif->setChecked(false);
    ASSERT_TRUE(rouge());
    ASSERT_TRUE(page->ServeurValiderClick());
    EXPECT_FALSE(rouge());

    const TServeurDiffusion s = serveurs().at(0);
    EXPECT_EQ(s.Adresse, "radio.example:8000");
    EXPECT_EQ(s.Login, "source");
    EXPECT_EQ(s.Passe, "s&cret#1");
    EXPECT_EQ(s.Montage, "/live");
    EXPECT_EQ(s.Encodage, kEncodageUTF8);
    EXPECT_EQ(s.TypeServeur, kServeurIcecast);
    EXPECT_FALSE(s.Actif);
    EXPECT_EQ(s.Etat, kEtatServeurNonEssaye);
    EXPECT_EQ(colonne("adresse", id).toString(), "radio.example:8000");
    EXPECT_EQ(colonne("montage", id).toString(), "/live");
    EXPECT_EQ(colonne("type", id).toInt(), kServeurIcecast);
    EXPECT_EQ(colonne("encodage", id).toInt(), kEncodageUTF8);
    EXPECT_EQ(colonne("actif", id).toInt(), 0);
    // Two checks are needed: the column must differ from the typed password, and deciphering it
    // must give that password back. In memory it stays readable.
    const QString stocke = colonne("passe", id).toString();
    EXPECT_NE(stocke, "s&cret#1");
    EXPECT_EQ(DechiffrerChaine(stocke), "s&cret#1");
    EXPECT_EQ(c->ServeurListe->item(0)->text(), "  radio.example:8000  ");
    // The only server is disabled: nothing to force.
    EXPECT_FALSE(c->TitreMiseAJour->isEnabled());

    // Loaded again, the page shows what was stored.
    page.reset();
    listes.ServeursDiffusion.elements.clear();
    ASSERT_TRUE(ChargerListe(kListeServeursDiffusion));
    creer();
    EXPECT_EQ(c->ServeurIPPort->text(), "radio.example:8000");
    EXPECT_EQ(c->ServeurPasse->text(), "s&cret#1");
    EXPECT_EQ(c->ServeurType->currentIndex(), kServeurIcecast);
    EXPECT_EQ(c->ServeurEncodage->currentIndex(), kEncodageUTF8);
    EXPECT_FALSE(c->ServeurActif->isChecked());
    EXPECT_TRUE(c->ServeurLogin->isEnabled());
}

TEST_F(PageServeurs, EmptyAddressIsRefusedWithAWarning)
{
    creer();
    c->ServeurAjouter->click();
    // Spaces alone count as empty: the address test button is disabled and validation fails.
    c->ServeurIPPort->setText("   ");
    EXPECT_FALSE(c->ServeurIPPortTest->isEnabled());
    EXPECT_FALSE(page->ServeurValiderClick());
    ASSERT_EQ(avertissements.size(), 1);
    EXPECT_EQ(avertissements.at(0), "Les données ne peuvent pas être vides.\n\nModification non enregistrée.");
    EXPECT_EQ(serveurs().at(0).Adresse, "Serveur 1");
    EXPECT_EQ(colonne("adresse", serveurs().at(0).Id).toString(), "Serveur 1");
    // The refusal leaves the edit pending, while the list and the database keep "Serveur 1".
    EXPECT_TRUE(rouge());
}

TEST_F(PageServeurs, ForcerMajRaisesTheForcedFlagAndAPushRepaintsTheList)
{
    creer();
    c->ServeurAjouter->click();
    QSignalSpy forcee(page.get(), &TPageServeurs::miseAJourForcee);
    ASSERT_TRUE(c->TitreMiseAJour->isEnabled());
    EXPECT_FALSE(poussee->PousseeForcee());
    c->TitreMiseAJour->click();
    // No push runs in this test, so the raised flag stays visible after the click.
    EXPECT_TRUE(poussee->PousseeForcee());
    EXPECT_EQ(forcee.size(), 1);

    // A push's outcome, as the core writes it back.
    TServeurPousse copie;
    // The copy keeps the server's Id and gets a failed state, a reply and the mark that it was
    // handled; the list itself changes only when the report below is applied.
    copie.Serveur = serveurs().at(0);
    copie.Serveur.Etat = kEtatServeurEchec;
    copie.Reponse = "(01/02 - 10:00:00) refusé";
    copie.Traite = true;
    QHash<qint64, QString> reponses;
    ReporterServeursDiffusion(listes.ServeursDiffusion.elements, reponses, {copie});
    EXPECT_EQ(serveurs().at(0).Etat, kEtatServeurEchec);
    // Emitted by hand in place of a real push: it is what tells the page to refresh.
    emit poussee->ServeursMisAJour();
    // The list draws a failed enabled server in red.
    auto *dessin = qobject_cast<TDessinServeurs *>(c->ServeurListe->itemDelegate());
    ASSERT_NE(dessin, nullptr);
    // apparence() takes the row and whether it is selected, and returns the colours, so the
    // drawing rules can be checked without painting.
    EXPECT_EQ(dessin->apparence(0, false).texte, QColor(Qt::red));
    EXPECT_EQ(dessin->apparence(0, true).fond, QColor(Qt::yellow));
    // Refreshing the memo is no edit.
    EXPECT_FALSE(rouge());
}
