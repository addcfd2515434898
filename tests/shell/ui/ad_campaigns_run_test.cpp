// The campaigns page as the main window builds it for a started run: the
// advertiser list edits the advertiser of the campaign shown, so while the
// campaign combo holds a text that names no campaign (a new name being
// typed, or nothing) the list, its caption and its buttons are greyed with
// the campaign editor and its captions, and nothing the operator does there
// reaches a stored campaign. An advertiser shown leaves nothing to add under
// its name, and where an older database holds two items of one name, the
// one picked is the one shown and the one deleted. A campaign deleted right
// after an edit of its advertiser stores that edit first, and a name typed
// with other blanks between its words names the item it looks like.
#include "advertising/ad_campaign_editor.h"
#include "advertising/ad_model.h"
#include "advertising/ad_trees.h"
#include "advertising/ui/ad_campaigns_page.h"
#include "advertising/ui/ad_tree_model.h"
#include "advertising/ui/ad_tree_pages.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/lists.h"
#include "foundation/texts.h"
#include "foundation/ui/page_widgets.h"
#include "shell/program_core.h"
#include "shell/ui/main_window.h"
#include "support/dialog_capture.h"
#include "support/environment.h"
#include "support/started_run_window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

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

// Every stored advertiser as id=name=login, in id order.
std::string annonceursStockes()
{
    return ValeurUnique("SELECT group_concat(id || '=' || nom || '=' || login, ',') FROM "
                        "(SELECT id, nom, login FROM pub_annonceurs ORDER BY id)")
        .toString()
        .toStdString();
}

// An item picked in the combo's open list with the keys an operator uses.
void choisirDansLaListe(QComboBox *liste, int ligne)
{
    ASSERT_TRUE(ligne >= 0 && ligne < liste->count()) << ligne;
    liste->setFocus();
    liste->showPopup();
    QAbstractItemView *vue = liste->view();
    ASSERT_TRUE(test::Attendre([vue] { return vue->isVisible(); }));
    const int depart = vue->currentIndex().row();
    for (int i = depart; i < ligne; ++i)
        QTest::keyClick(vue, Qt::Key_Down);
    for (int i = depart; i > ligne; --i)
        QTest::keyClick(vue, Qt::Key_Up);
    ASSERT_EQ(vue->currentIndex().row(), ligne);
    QTest::keyClick(vue, Qt::Key_Return);
    ASSERT_TRUE(test::Attendre([vue] { return !vue->isVisible(); }));
    ASSERT_EQ(liste->currentIndex(), ligne);
}

// The row of the campaign or advertiser of that id in its combo.
template<class T> int ligneDeId(const QList<T> &elements, qint64 id)
{
    for (int i = 0; i < elements.size(); ++i) {
        if (elements.at(i).Id == id)
            return i;
    }
    return -1;
}
int ligneCampagne(TPagePubCampagnes *page, qint64 id)
{
    return ligneDeId(page->editeur().Listes().Campagnes.elements, id);
}
int ligneAnnonceur(TPagePubCampagnes *page, qint64 id)
{
    return ligneDeId(page->editeur().Listes().Annonceurs.elements, id);
}

// The first spot of the campaign in a tree.
QModelIndex spotDe(const TModeleArbrePublicites *modele, qint64 idCampagne, const QModelIndex &parent = {})
{
    for (int i = 0; i < modele->rowCount(parent); ++i) {
        const QModelIndex index = modele->index(i, 0, parent);
        const TNoeudPublicite *n = modele->noeud(index);
        if (n && n->Donnees.Nature == kNatureSpot && n->Donnees.IdCampagne == idCampagne)
            return index;
        if (const QModelIndex dessous = spotDe(modele, idCampagne, index); dessous.isValid())
            return dessous;
    }
    return {};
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
            // A spot of Garage aired an hour ago, in the history tree.
            Executer("INSERT INTO pub_diffusions (date, date_entree, rang, id_campagne, auditeurs, nom_campagne, "
                     "nom_annonceur) VALUES (?, ?, 1, 2, 12, 'Garage', 'Martin')",
                     {maintenant - 3600, maintenant - 86400});
            ajouterDonnees(dossier, maintenant);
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

    // Rows a suite adds to the database before the start.
    virtual void ajouterDonnees(const QString & /*dossier*/, qint64 /*maintenant*/) {}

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

    // A combo's text (the campaign combo's unless told) replaced by typing,
    // as the operator does.
    void taper(const QString &texte, QComboBox *liste = nullptr)
    {
        if (!liste)
            liste = page->ListeCampagnes;
        QLineEdit *saisie = liste->lineEdit();
        saisie->setFocus();
        QTest::keyClick(saisie, Qt::Key_A, Qt::ControlModifier);
        if (texte.isEmpty())
            QTest::keyClick(saisie, Qt::Key_Backspace);
        else
            QTest::keyClicks(saisie, texte);
        ASSERT_EQ(liste->currentText(), texte);
    }

    // A double click on the campaign's spot in the history tree, as the
    // operator shows a campaign from there.
    void doubleCliquerSpot(qint64 idCampagne)
    {
        auto *historique = execution.fiche()->findChild<TPagePubHistorique *>();
        ASSERT_NE(historique, nullptr);
        AfficherOnglets(historique);
        const QModelIndex spot = spotDe(historique->modele(), idCampagne);
        ASSERT_TRUE(spot.isValid());
        QTreeView *vue = historique->vue();
        vue->scrollTo(spot);
        const QPoint point = vue->visualRect(spot).center();
        QTest::mouseClick(vue->viewport(), Qt::LeftButton, {}, point);
        QTest::mouseDClick(vue->viewport(), Qt::LeftButton, {}, point);
        ASSERT_TRUE(page->isVisible());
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

// Boulangerie shown and a new advertiser's name typed (Add and Rename on),
// then Garage shown: its advertiser's name is now the text, as if typed, so
// neither Add nor Rename stays on and a click stores no second Martin.
TEST_F(CampagnesEnCours, ShowingACampaignsAdvertiserLeavesNothingToAddOrRename)
{
    test::DialoguesCaptures dialogues;
    const std::string annonceurs = "1=Dupont=dupont,2=Martin=martin";
    ASSERT_EQ(annonceursStockes(), annonceurs);
    QPushButton *ajouter = page->PubCampagnesAnnonceurs_Ajouter;
    QPushButton *renommer = page->PubCampagnesAnnonceurs_Renommer;
    const std::pair<const char *, std::function<void()>> facons[] = {
        {"picked in the campaign list", [&] { choisirDansLaListe(page->ListeCampagnes, ligneCampagne(page, 2)); }},
        {"a double click on its spot", [&] { doubleCliquerSpot(2); }},
    };
    for (const auto &[facon, montrerGarage] : facons) {
        SCOPED_TRACE(facon);
        ASSERT_NO_FATAL_FAILURE(taper(QStringLiteral("Boulangerie")));
        ASSERT_EQ(page->ListeAnnonceurs->currentText().toStdString(), "Dupont");
        ASSERT_NO_FATAL_FAILURE(taper(QStringLiteral("Zoe"), page->ListeAnnonceurs));
        EXPECT_TRUE(ajouter->isEnabled());
        EXPECT_TRUE(renommer->isEnabled());

        ASSERT_NO_FATAL_FAILURE(montrerGarage());
        ASSERT_EQ(page->ListeCampagnes->currentText().toStdString(), "Garage");
        ASSERT_EQ(page->ListeAnnonceurs->currentText().toStdString(), "Martin");
        EXPECT_EQ(page->PubCampagnesAnnonceurs_Login->text().toStdString(), "martin");
        EXPECT_FALSE(ajouter->isEnabled());
        EXPECT_FALSE(renommer->isEnabled());
        EXPECT_TRUE(page->PubCampagnesAnnonceurs_Supprimer->isEnabled());
        for (QPushButton *bouton : {ajouter, renommer})
            QTest::mouseClick(bouton, Qt::LeftButton);
        page->editeur().SauvegarderSiEnAttente();
        EXPECT_EQ(annonceursStockes(), annonceurs);
        EXPECT_EQ(annonceursDesCampagnes(), "Boulangerie=1,Garage=2");
    }
    EXPECT_TRUE(dialogues.boites.isEmpty()) << qPrintable(dialogues.Textes().join('\n'));
}

// Garage chosen, then a new name typed over it that goes through
// Boulangerie's on the way ("Boulangerie" then "Boulangerie fine"):
// "Renommer" renames Garage, the campaign chosen before the typing, whether
// it was picked in the list, typed and left, or typed over Boulangerie
// picked before it and selected whole for the new name; Boulangerie keeps
// its name and its advertiser.
TEST_F(CampagnesEnCours, ANameTypedThroughAnotherCampaignsRenamesTheChosenOne)
{
    test::DialoguesCaptures dialogues;
    const auto noms = [] {
        return ValeurUnique("SELECT group_concat(nom, ',') FROM (SELECT nom FROM pub_campagnes ORDER BY id)")
            .toString()
            .toStdString();
    };
    const std::pair<const char *, std::function<void()>> facons[] = {
        {"picked in the list", [&] { choisirDansLaListe(page->ListeCampagnes, ligneCampagne(page, 2)); }},
        {"its name typed and the combo left",
         [&] {
             ASSERT_NO_FATAL_FAILURE(taper(QStringLiteral("Garage")));
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
             ASSERT_FALSE(page->ListeCampagnes->isAncestorOf(QApplication::focusWidget()));
         }},
        {"its name typed, the combo not left", [&] { ASSERT_NO_FATAL_FAILURE(taper(QStringLiteral("Garage"))); }},
    };
    for (const auto &[facon, choisirGarage] : facons) {
        SCOPED_TRACE(facon);
        ASSERT_EQ(noms(), "Boulangerie,Garage");
        ASSERT_NO_FATAL_FAILURE(choisirDansLaListe(page->ListeCampagnes, ligneCampagne(page, 1)));
        ASSERT_NO_FATAL_FAILURE(choisirGarage());
        ASSERT_EQ(page->ListeCampagnes->currentText().toStdString(), "Garage");

        bool boulangerieMontree = false;
        QLineEdit *saisie = page->ListeCampagnes->lineEdit();
        saisie->setFocus();
        QTest::keyClick(saisie, Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : QStringLiteral("Boulangerie fine")) {
            QTest::keyClicks(saisie, QString(c));
            boulangerieMontree = boulangerieMontree || page->ListeAnnonceurs->currentText() == "Dupont";
        }
        EXPECT_TRUE(boulangerieMontree) << "the typing never named Boulangerie";
        EXPECT_EQ(page->ListeAnnonceurs->currentText().toStdString(), "Martin") << "Garage's advertiser in view";
        ASSERT_TRUE(page->PubCampagnes_Renommer->isEnabled());
        QTest::mouseClick(page->PubCampagnes_Renommer, Qt::LeftButton);
        page->editeur().SauvegarderSiEnAttente();

        EXPECT_EQ(noms(), "Boulangerie,Boulangerie fine");
        EXPECT_EQ(annonceursDesCampagnes(), "Boulangerie=1,Boulangerie fine=2");
        EXPECT_EQ(page->ListeCampagnes->currentText().toStdString(), "Boulangerie fine");

        // Back to its name, picked in the list, for the next way.
        choisirDansLaListe(page->ListeCampagnes, ligneCampagne(page, 2));
        ASSERT_NO_FATAL_FAILURE(taper(QStringLiteral("Garage")));
        QTest::mouseClick(page->PubCampagnes_Renommer, Qt::LeftButton);
        ASSERT_EQ(noms(), "Boulangerie,Garage");
    }
    EXPECT_TRUE(dialogues.boites.isEmpty()) << qPrintable(dialogues.Textes().join('\n'));
}

// The same in the advertiser combo: Martin picked for Boulangerie, then
// "Dupont Martin" typed, which names Dupont on the way: "Renommer" renames
// Martin, and Boulangerie's advertiser is Martin, never Dupont.
TEST_F(CampagnesEnCours, ANameTypedThroughAnotherAdvertisersRenamesTheChosenOne)
{
    test::DialoguesCaptures dialogues;
    ASSERT_EQ(page->ListeCampagnes->currentText(), "Boulangerie");
    ASSERT_NO_FATAL_FAILURE(choisirDansLaListe(page->ListeAnnonceurs, ligneAnnonceur(page, 2)));
    bool dupontMontre = false;
    QLineEdit *saisie = page->ListeAnnonceurs->lineEdit();
    saisie->setFocus();
    QTest::keyClick(saisie, Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : QStringLiteral("Dupont Martin")) {
        QTest::keyClicks(saisie, QString(c));
        dupontMontre = dupontMontre || page->PubCampagnesAnnonceurs_Login->text() == "dupont";
    }
    EXPECT_TRUE(dupontMontre) << "the typing never named Dupont";
    EXPECT_EQ(page->PubCampagnesAnnonceurs_Login->text().toStdString(), "martin") << "Martin's fields in view";
    ASSERT_TRUE(page->PubCampagnesAnnonceurs_Renommer->isEnabled());
    QTest::mouseClick(page->PubCampagnesAnnonceurs_Renommer, Qt::LeftButton);
    page->editeur().SauvegarderSiEnAttente();

    EXPECT_EQ(annonceursStockes(), "1=Dupont=dupont,2=Dupont Martin=martin");
    EXPECT_EQ(annonceursDesCampagnes(), "Boulangerie=2,Garage=2");
    EXPECT_TRUE(dialogues.boites.isEmpty()) << qPrintable(dialogues.Textes().join('\n'));
}

// The last campaign deleted: the combo has the focus, so the next name is
// typed at once; the emptied editor's folder field greys with its group.
TEST_F(CampagnesEnCours, AfterTheLastCampaignIsDeletedTheNextNameIsTypedAtOnce)
{
    test::DialoguesCaptures dialogues;
    dialogues.RepondreToujours(QMessageBox::Yes);
    QLineEdit *sources = page->PubCampagnes_Sources;
    // Its look beside another field of the page, greyed or not as it is.
    const auto commeUnAutreChamp = [&](QPalette::ColorGroup groupe) {
        return sources->palette().color(groupe, QPalette::Text)
            == page->PubCampagnesAnnonceurs_Login->palette().color(groupe, QPalette::Text);
    };
    ASSERT_TRUE(sources->isEnabled());
    EXPECT_TRUE(commeUnAutreChamp(QPalette::Active));
    // A folder that is not there is shown in red while it can be edited.
    sources->setFocus();
    QTest::keyClicks(sources, QStringLiteral("/absent"));
    EXPECT_EQ(sources->palette().color(QPalette::Active, QPalette::Text), QColor(Qt::red));

    for (const char *nom : {"Garage", "Boulangerie"}) {
        ASSERT_NO_FATAL_FAILURE(taper(QString::fromLatin1(nom)));
        QTest::mouseClick(page->PubCampagnes_Supprimer, Qt::LeftButton);
    }
    ASSERT_EQ(dialogues.boites.size(), 2);
    ASSERT_EQ(ValeurUnique("SELECT COUNT(*) FROM pub_campagnes").toInt(), 0);
    EXPECT_EQ(page->ListeCampagnes->count(), 0);
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(page->ListeCampagnes->hasFocus()) << qPrintable(focus->objectName());
    QTest::keyClicks(focus, QStringLiteral("Fleuriste"));
    EXPECT_EQ(page->ListeCampagnes->currentText().toStdString(), "Fleuriste");
    EXPECT_TRUE(page->PubCampagnes_Ajouter->isEnabled());

    ASSERT_FALSE(sources->isEnabled());
    ASSERT_FALSE(page->PubCampagnesAnnonceurs_Login->isEnabled());
    EXPECT_TRUE(commeUnAutreChamp(QPalette::Disabled));
    EXPECT_NE(sources->palette().color(QPalette::Disabled, QPalette::Text),
              sources->palette().color(QPalette::Active, QPalette::Text));
}

// An older database that holds two advertisers named Martin (their own
// logins, each with a campaign named Garage).
class DeuxHomonymes : public CampagnesEnCours
{
protected:
    void ajouterDonnees(const QString &dossier, qint64 maintenant) override
    {
        Executer("INSERT INTO pub_annonceurs (id, nom, commentaire, login, passe, actif) VALUES "
                 "(3, 'Martin', '', 'martin2', '', -1)");
        Executer("INSERT INTO pub_campagnes (id, nom, repertoire_source, actif, id_annonceur, diffusion_jours, "
                 "diffusion_heures, diffusion_quantite, degre, periode_debut, periode_fin, commentaire) VALUES "
                 "(3, 'Garage', ?, -1, 3, 127, 4096, 5, 0, ?, ?, 'second')",
                 {dossier, maintenant - 86400, maintenant + 30 * 86400});
    }
};

// Each item picked shows that item, whichever of its name comes first, and
// Delete removes the one shown: the other keeps its login and its campaign.
TEST_F(DeuxHomonymes, ThePickedItemIsTheOneShownAndTheOneDeleted)
{
    test::DialoguesCaptures dialogues;
    dialogues.RepondreToujours(QMessageBox::Yes);
    ASSERT_EQ(annonceursStockes(), "1=Dupont=dupont,2=Martin=martin,3=Martin=martin2");
    ASSERT_EQ(annonceursDesCampagnes(), "Boulangerie=1,Garage=2,Garage=3");

    // Each Garage with its own advertiser.
    struct Cas
    {
        qint64 campagne;
        const char *commentaire;
        qint64 annonceur;
        const char *login;
    };
    const Cas cas[] = {{3, "second", 3, "martin2"}, {2, "", 2, "martin"}};
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.campagne);
        ASSERT_NO_FATAL_FAILURE(choisirDansLaListe(page->ListeCampagnes, ligneCampagne(page, c.campagne)));
        EXPECT_EQ(page->PubCampagnesDiffusions_Commentaire->toPlainText().toStdString(), c.commentaire);
        EXPECT_EQ(page->ListeAnnonceurs->currentIndex(), ligneAnnonceur(page, c.annonceur));
        EXPECT_EQ(page->PubCampagnesAnnonceurs_Login->text().toStdString(), c.login);
    }

    // On the first Garage, each Martin picked in the advertiser list.
    for (const Cas &c : {cas[0], cas[1]}) {
        SCOPED_TRACE(c.login);
        ASSERT_NO_FATAL_FAILURE(choisirDansLaListe(page->ListeAnnonceurs, ligneAnnonceur(page, c.annonceur)));
        EXPECT_EQ(page->PubCampagnesAnnonceurs_Login->text().toStdString(), c.login);
        EXPECT_FALSE(page->PubCampagnesAnnonceurs_Ajouter->isEnabled());
        EXPECT_TRUE(page->PubCampagnesAnnonceurs_Supprimer->isEnabled());
    }

    // The second Garage and its Martin deleted, each from the page.
    ASSERT_NO_FATAL_FAILURE(choisirDansLaListe(page->ListeCampagnes, ligneCampagne(page, 3)));
    ASSERT_EQ(page->PubCampagnesAnnonceurs_Login->text().toStdString(), "martin2");
    QTest::mouseClick(page->PubCampagnesAnnonceurs_Supprimer, Qt::LeftButton);
    EXPECT_EQ(annonceursStockes(), "1=Dupont=dupont,2=Martin=martin");
    EXPECT_EQ(annonceursDesCampagnes(), "Boulangerie=1,Garage=2,Garage=0");
    EXPECT_EQ(ValeurUnique("SELECT diffusion_quantite FROM pub_campagnes WHERE id=2").toInt(), 2);
    ASSERT_EQ(page->PubCampagnesDiffusions_Commentaire->toPlainText().toStdString(), "second");
    QTest::mouseClick(page->PubCampagnes_Supprimer, Qt::LeftButton);
    EXPECT_EQ(annonceursDesCampagnes(), "Boulangerie=1,Garage=2");
    page->editeur().SauvegarderSiEnAttente();
    EXPECT_EQ(annonceursStockes(), "1=Dupont=dupont,2=Martin=martin");
    EXPECT_EQ(annonceursDesCampagnes(), "Boulangerie=1,Garage=2");
    EXPECT_EQ(dialogues.Textes().join('|').toStdString(), (Texte(588) + '|' + Texte(587)).toStdString());
}

namespace {

// A stored advertiser as login=password=comment.
std::string accesAnnonceur(qint64 id)
{
    const auto colonne = [id](const char *nom) {
        return ValeurUnique(QStringLiteral("SELECT %1 FROM pub_annonceurs WHERE id=?").arg(QLatin1String(nom)), {id})
            .toString();
    };
    return (colonne("login") + u'=' + DechiffrerPasseListe(colonne("passe")) + u'=' + colonne("commentaire"))
        .toStdString();
}

// Every stored name of the table, in id order.
std::string nomsStockes(const char *table)
{
    return ValeurUnique(QStringLiteral("SELECT group_concat(nom, ',') FROM (SELECT nom FROM %1 ORDER BY id)")
                            .arg(QLatin1String(table)))
        .toString()
        .toStdString();
}

// Advertisers with their web access and a comment, Dupont with a second
// campaign, and an advertiser whose name holds Dupont's.
class AnnonceursRenseignes : public CampagnesEnCours
{
protected:
    void ajouterDonnees(const QString &dossier, qint64 maintenant) override
    {
        Executer("UPDATE pub_annonceurs SET passe=?, commentaire='c1' WHERE id=1",
                 {ChiffrerPasseListe(QStringLiteral("secret"))});
        Executer("UPDATE pub_annonceurs SET passe=?, commentaire='m1' WHERE id=2",
                 {ChiffrerPasseListe(QStringLiteral("m"))});
        Executer("INSERT INTO pub_annonceurs (id, nom, commentaire, login, passe, actif) VALUES "
                 "(3, 'Boulangerie Dupont', '', 'bd', '', -1)");
        Executer("INSERT INTO pub_campagnes (id, nom, repertoire_source, actif, id_annonceur, diffusion_jours, "
                 "diffusion_heures, diffusion_quantite, degre, periode_debut, periode_fin, commentaire) VALUES "
                 "(3, 'Brioche au beurre', ?, -1, 1, 127, 4096, 1, 0, ?, ?, '')",
                 {dossier, maintenant - 86400, maintenant + 30 * 86400});
    }
};

} // namespace

// A campaign deleted right after its advertiser was edited: the edit is
// stored with that advertiser, whether another campaign of it, another
// advertiser's campaign or nothing is shown next, and the advertiser keeps
// its login and password. Its later save changes nothing.
TEST_F(AnnonceursRenseignes, DeletingACampaignStoresItsAdvertisersEditFirst)
{
    test::DialoguesCaptures dialogues;
    dialogues.RepondreToujours(QMessageBox::Yes);
    ASSERT_EQ(accesAnnonceur(1), "dupont=secret=c1");
    ASSERT_EQ(accesAnnonceur(2), "martin=m=m1");
    struct Cas
    {
        const char *campagne; // shown, its advertiser edited, then deleted
        bool passe;           // the edit in the password, else in the comment
        const char *ajout;    // typed at the end of the field
        bool clavier;         // "Supprimer" reached by Tab and pressed by Space
        const char *ensuite;  // the campaign shown next, none when empty
        const char *dupont;
        const char *martin;
    };
    const Cas cas[] = {
        {"Boulangerie", false, " fin", false, "Brioche au beurre", "dupont=secret=c1 fin", "martin=m=m1"},
        {"Garage", true, "2", true, "Brioche au beurre", "dupont=secret=c1 fin", "martin=m2=m1"},
        {"Brioche au beurre", false, " fin", false, "", "dupont=secret=c1 fin fin", "martin=m2=m1"},
    };
    TEditeurCampagnes &editeur = page->editeur();
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.campagne);
        ASSERT_NO_FATAL_FAILURE(taper(QString::fromUtf8(c.campagne)));
        // A click in the field, the caret sent to its end, the text typed.
        QWidget *champ = c.passe ? static_cast<QWidget *>(page->PubCampagnesAnnonceurs_Passe)
                                 : static_cast<QWidget *>(page->PubCampagnesAnnonceurs_Commentaire);
        ASSERT_TRUE(champ->isEnabled());
        QTest::mouseClick(c.passe ? champ : page->PubCampagnesAnnonceurs_Commentaire->viewport(), Qt::LeftButton);
        ASSERT_TRUE(champ->hasFocus());
        QTest::keyClick(champ, Qt::Key_End, c.passe ? Qt::NoModifier : Qt::ControlModifier);
        QTest::keyClicks(champ, QString::fromUtf8(c.ajout));
        ASSERT_TRUE(editeur.HorlogeSauvegardeAnnonceurs().Active());

        const int avant = int(dialogues.boites.size());
        if (c.clavier) {
            QLineEdit *saisie = page->ListeCampagnes->lineEdit();
            QTest::mouseClick(saisie, Qt::LeftButton);
            QTest::keyClick(saisie, Qt::Key_Tab);
            ASSERT_TRUE(page->PubCampagnes_Supprimer->hasFocus());
            QTest::keyClick(page->PubCampagnes_Supprimer, Qt::Key_Space);
        } else {
            QTest::mouseClick(page->PubCampagnes_Supprimer, Qt::LeftButton);
        }
        ASSERT_EQ(dialogues.boites.size(), avant + 1);
        EXPECT_EQ(dialogues.boites.last().boite.texte, Texte(587));
        EXPECT_EQ(
            ValeurUnique("SELECT COUNT(*) FROM pub_campagnes WHERE nom=?", {QString::fromUtf8(c.campagne)}).toInt(), 0);
        EXPECT_FALSE(editeur.HorlogeSauvegardeAnnonceurs().Active());
        EXPECT_EQ(accesAnnonceur(1), c.dupont);
        EXPECT_EQ(accesAnnonceur(2), c.martin);

        // The page shows the next campaign's advertiser as stored, or
        // nothing at all.
        EXPECT_EQ(page->ListeCampagnes->currentText().toStdString(), c.ensuite);
        if (*c.ensuite) {
            EXPECT_EQ(page->ListeAnnonceurs->currentText(), "Dupont");
            EXPECT_EQ(page->PubCampagnesAnnonceurs_Login->text(), "dupont");
            EXPECT_EQ(page->PubCampagnesAnnonceurs_Passe->text(), "secret");
            EXPECT_EQ(("dupont=secret=" + page->PubCampagnesAnnonceurs_Commentaire->toPlainText()).toStdString(),
                      c.dupont);
        } else {
            EXPECT_EQ(page->ListeAnnonceurs->currentText(), LibelleAutopromotion());
            for (QWidget *w : controlesAnnonceur())
                EXPECT_FALSE(w->isEnabled()) << qPrintable(w->objectName());
            EXPECT_TRUE(page->PubCampagnesAnnonceurs_Login->text().isEmpty());
            EXPECT_TRUE(page->PubCampagnesAnnonceurs_Commentaire->toPlainText().isEmpty());
        }

        // What the timers would store later changes nothing.
        editeur.SauvegarderSiEnAttente();
        EXPECT_EQ(accesAnnonceur(1), c.dupont);
        EXPECT_EQ(accesAnnonceur(2), c.martin);
    }
    EXPECT_EQ(accesAnnonceur(3), "bd==");
    EXPECT_EQ(nomsStockes("pub_campagnes"), "");
    EXPECT_EQ(nomsStockes("pub_annonceurs"), "Dupont,Martin,Boulangerie Dupont");
}

// A name typed with other blanks between its words names the item it looks
// like: that item is shown, nothing is offered to add or rename, and
// neither the buttons nor Return store a look-alike.
TEST_F(AnnonceursRenseignes, ALookAlikeNameNamesTheItemItLooksLike)
{
    test::DialoguesCaptures dialogues;
    const std::string campagnes = "Boulangerie,Garage,Brioche au beurre";
    const std::string annonceurs = "Dupont,Martin,Boulangerie Dupont";
    ASSERT_EQ(nomsStockes("pub_campagnes"), campagnes);
    ASSERT_EQ(nomsStockes("pub_annonceurs"), annonceurs);
    struct Cas
    {
        bool annonceur; // typed in the advertiser combo, else the campaign one
        const char *texte;
    };
    const Cas cas[] = {
        {false, " brioche  AU   beurre "},
        {false, "Brioche au  beurre"},
        {true, " Boulangerie  Dupont "},
        {true, "BOULANGERIE    dupont"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.texte);
        // Boulangerie shown, with Dupont.
        ASSERT_NO_FATAL_FAILURE(taper(QStringLiteral("Boulangerie")));
        ASSERT_NO_FATAL_FAILURE(taper(QStringLiteral("Dupont"), page->ListeAnnonceurs));
        ASSERT_EQ(page->PubCampagnesAnnonceurs_Login->text(), "dupont");
        QComboBox *liste = c.annonceur ? page->ListeAnnonceurs : page->ListeCampagnes;
        ASSERT_NO_FATAL_FAILURE(taper(QString::fromUtf8(c.texte), liste));
        QPushButton *ajouter = c.annonceur ? page->PubCampagnesAnnonceurs_Ajouter : page->PubCampagnes_Ajouter;
        QPushButton *renommer = c.annonceur ? page->PubCampagnesAnnonceurs_Renommer : page->PubCampagnes_Renommer;
        QPushButton *supprimer = c.annonceur ? page->PubCampagnesAnnonceurs_Supprimer : page->PubCampagnes_Supprimer;
        EXPECT_FALSE(ajouter->isEnabled());
        EXPECT_FALSE(renommer->isEnabled());
        EXPECT_TRUE(supprimer->isEnabled());
        if (c.annonceur)
            EXPECT_EQ(page->PubCampagnesAnnonceurs_Login->text(), "bd");
        else
            EXPECT_EQ(page->editeur().IndexCampagne, ligneCampagne(page, 3));
        QTest::keyClick(liste->lineEdit(), Qt::Key_Return);
        for (QPushButton *bouton : {ajouter, renommer})
            QTest::mouseClick(bouton, Qt::LeftButton);
        page->editeur().SauvegarderSiEnAttente();
        EXPECT_EQ(nomsStockes("pub_campagnes"), campagnes);
        EXPECT_EQ(nomsStockes("pub_annonceurs"), annonceurs);
    }
    EXPECT_TRUE(dialogues.boites.isEmpty()) << qPrintable(dialogues.Textes().join('\n'));
}
