// The campaigns page as the main window builds it for a started run: the
// advertiser list edits the advertiser of the campaign shown, so while the
// campaign combo holds a text that names no campaign (a new name being
// typed, or nothing) the list, its caption and its buttons are greyed with
// the campaign editor and its captions, and nothing the operator does there
// reaches a stored campaign.
#include "advertising/ad_campaign_editor.h"
#include "advertising/ui/ad_campaigns_page.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/texts.h"
#include "foundation/ui/page_widgets.h"
#include "shell/program_core.h"
#include "shell/ui/main_window.h"
#include "support/dialog_capture.h"
#include "support/environment.h"
#include "support/started_run_window.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

using namespace ondi;

namespace {

// Every stored campaign with its advertiser, in id order.
std::string annonceursDesCampagnes()
{
    return ValeurUnique("SELECT group_concat(nom || '=' || id_annonceur, ',') FROM "
                        "(SELECT nom, id_annonceur FROM pub_campagnes ORDER BY id)")
        .toString()
        .toStdString();
}

// The caption that names the control on its page.
QLabel *legende(QWidget *page, const QWidget *controle)
{
    for (QLabel *label : page->findChildren<QLabel *>()) {
        if (label->buddy() == controle)
            return label;
    }
    return nullptr;
}

// A started run in French whose campaigns each have an advertiser, the
// window shown on the campaigns page.
class CampagnesEnCours : public test::FixtureExecutionFenetre
{
protected:
    void SetUp() override
    {
        RetablirTextesFrancais();
        const qint64 maintenant = MaintenantUnixLocale();
        const QString dossier = domicile.racine();
        ASSERT_NO_FATAL_FAILURE(execution.preparerBase([&] {
            Executer("INSERT INTO pub_annonceurs (id, nom, commentaire, login, passe, actif) VALUES "
                     "(1, 'Dupont', '', 'dupont', '', -1), (2, 'Martin', '', 'martin', '', -1)");
            Executer("INSERT INTO pub_campagnes (id, nom, repertoire_source, actif, id_annonceur, diffusion_jours, "
                     "diffusion_heures, diffusion_quantite, degre, periode_debut, periode_fin, commentaire) VALUES "
                     "(1, 'Boulangerie', ?, -1, 1, 127, 1024, 3, 0, ?, ?, ''), "
                     "(2, 'Garage', ?, -1, 2, 127, 2048, 2, 0, ?, ?, '')",
                     {dossier, maintenant - 86400, maintenant + 30 * 86400, dossier, maintenant - 86400,
                      maintenant + 30 * 86400});
        }));
        ASSERT_NO_FATAL_FAILURE(execution.demarrerAvecFenetre());
        // The main clock runs: edits are saved.
        programme.Lancer(maintenant);
        ASSERT_NO_FATAL_FAILURE(execution.montrerActive());
        page = execution.fiche()->findChild<TPagePubCampagnes *>();
        ASSERT_NE(page, nullptr);
        AfficherOnglets(page);
        ASSERT_TRUE(page->isVisible());
    }

    // The controls the campaign editor greys when no campaign is named,
    // each with its caption.
    QList<QWidget *> controlesCampagne() const
    {
        return {page->PubCampagnes_Sources,
                page->PubCampagnesDiffusions_Jours,
                page->PubCampagnesDiffusions_Heures,
                page->PubCampagnesDiffusions_Quantite,
                page->PubCampagnes_Degre,
                page->PubCampagnesPeriode_DebutJour,
                page->PubCampagnesPeriode_FinJour,
                page->PubCampagnesDiffusions_Commentaire};
    }
    QList<QWidget *> controlesAnnonceur() const
    {
        return {page->ListeAnnonceurs,
                page->PubCampagnesAnnonceurs_Ajouter,
                page->PubCampagnesAnnonceurs_Renommer,
                page->PubCampagnesAnnonceurs_Supprimer,
                page->PubCampagnesAnnonceurs_Login,
                page->PubCampagnesAnnonceurs_Passe};
    }

    // The campaign combo's text replaced by typing, as the operator does.
    void taper(const QString &texte)
    {
        QLineEdit *saisie = page->ListeCampagnes->lineEdit();
        saisie->setFocus();
        QTest::keyClick(saisie, Qt::Key_A, Qt::ControlModifier);
        if (texte.isEmpty())
            QTest::keyClick(saisie, Qt::Key_Backspace);
        else
            QTest::keyClicks(saisie, texte);
        ASSERT_EQ(page->ListeCampagnes->currentText(), texte);
    }

    // Everything the operator may try on the advertiser group to choose,
    // add, rename or delete an advertiser; then the campaigns' deferred
    // save runs at once, as its timer would 5 s later.
    void essayerDeChoisirUnAnnonceur()
    {
        QComboBox *liste = page->ListeAnnonceurs;
        for (QWidget *w : {static_cast<QWidget *>(liste), static_cast<QWidget *>(liste->lineEdit()),
                           static_cast<QWidget *>(page->PubCampagnesAnnonceurs_Ajouter),
                           static_cast<QWidget *>(page->PubCampagnesAnnonceurs_Renommer),
                           static_cast<QWidget *>(page->PubCampagnesAnnonceurs_Supprimer)})
            QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        QTest::keyClick(liste, Qt::Key_Down);
        QTest::keyClick(liste, Qt::Key_Down);
        QTest::keyClick(liste->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(liste->lineEdit(), QStringLiteral("Martin"));
        TMinuterieUnique &sauvegarde = page->editeur().HorlogeSauvegardeCampagnes();
        if (sauvegarde.Active())
            sauvegarde.Expiree();
        page->editeur().SauvegarderSiEnAttente();
    }

    TPagePubCampagnes *page = nullptr;
};

} // namespace

// A campaign of Dupont shown, then a new name typed, then none: the
// advertiser group is out of reach, and neither clicks nor keys nor the
// deferred save change a stored campaign's advertiser.
TEST_F(CampagnesEnCours, WhileTheTypedTextNamesNoCampaignNoAdvertiserReachesOne)
{
    test::DialoguesCaptures dialogues;
    const std::string stockes = "Boulangerie=1,Garage=2";
    ASSERT_EQ(annonceursDesCampagnes(), stockes);

    // The first campaign, shown with its advertiser: everything usable.
    ASSERT_EQ(page->ListeCampagnes->currentText(), "Boulangerie");
    ASSERT_EQ(page->ListeAnnonceurs->currentText(), "Dupont");
    for (QWidget *w : controlesCampagne()) {
        ASSERT_NE(legende(page, w), nullptr) << qPrintable(w->objectName());
        EXPECT_TRUE(w->isEnabled()) << qPrintable(w->objectName());
        EXPECT_TRUE(legende(page, w)->isEnabled()) << qPrintable(w->objectName());
    }
    ASSERT_NE(legende(page, page->ListeAnnonceurs), nullptr);
    EXPECT_TRUE(page->ListeAnnonceurs->isEnabled());
    EXPECT_TRUE(legende(page, page->ListeAnnonceurs)->isEnabled());
    EXPECT_TRUE(page->PubCampagnesAnnonceurs_Supprimer->isEnabled());

    // A new name (Rename offered), then nothing at all.
    for (const QString &texte : {QStringLiteral("Fleuriste"), QString()}) {
        SCOPED_TRACE(qPrintable(texte));
        ASSERT_NO_FATAL_FAILURE(taper(texte));
        EXPECT_EQ(page->PubCampagnes_Renommer->isEnabled(), !texte.isEmpty());
        for (QWidget *w : controlesCampagne()) {
            EXPECT_FALSE(w->isEnabled()) << qPrintable(w->objectName());
            EXPECT_FALSE(legende(page, w)->isEnabled()) << qPrintable(w->objectName());
        }
        for (QWidget *w : controlesAnnonceur())
            EXPECT_FALSE(w->isEnabled()) << qPrintable(w->objectName());
        EXPECT_FALSE(legende(page, page->ListeAnnonceurs)->isEnabled());
        // The former campaign's advertiser stays in view, out of reach.
        EXPECT_EQ(page->ListeAnnonceurs->currentText().toStdString(), "Dupont");

        essayerDeChoisirUnAnnonceur();
        EXPECT_EQ(annonceursDesCampagnes(), stockes);
        EXPECT_EQ(page->ListeAnnonceurs->currentText().toStdString(), "Dupont");
    }
    EXPECT_TRUE(dialogues.boites.isEmpty()) << qPrintable(dialogues.Textes().join('\n'));

    // A campaign's name gives the list back, on that campaign's advertiser;
    // a choice made there is that campaign's.
    ASSERT_NO_FATAL_FAILURE(taper(QStringLiteral("Garage")));
    EXPECT_TRUE(page->ListeAnnonceurs->isEnabled());
    EXPECT_TRUE(legende(page, page->ListeAnnonceurs)->isEnabled());
    EXPECT_EQ(page->ListeAnnonceurs->currentText(), "Martin");
    for (QWidget *w : controlesCampagne())
        EXPECT_TRUE(legende(page, w)->isEnabled()) << qPrintable(w->objectName());
    page->ListeAnnonceurs->setFocus();
    QTest::keyClick(page->ListeAnnonceurs, Qt::Key_Up);
    ASSERT_EQ(page->ListeAnnonceurs->currentText(), "Dupont");
    TMinuterieUnique &sauvegarde = page->editeur().HorlogeSauvegardeCampagnes();
    ASSERT_TRUE(sauvegarde.Active());
    sauvegarde.Expiree();
    EXPECT_EQ(annonceursDesCampagnes(), "Boulangerie=1,Garage=1");
}
