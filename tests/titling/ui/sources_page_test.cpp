// The title sources page against a real database: what Ajouter, Valider and
// Supprimer store, the field rules of each source type, and the offset test
// driven through a scripted core.
#include "foundation/database.h"
#include "titling/titling_lists.h"
#include "foundation/texts.h"
#include "foundation/ui/shared_handlers.h"
#include "support/database_fixture.h"
#include "support/list_page_fixture.h"
#include "titling/ui/sources_page.h"
#include "titling/ui/titling_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

using namespace ondi;

namespace {

// Tests edit a source through the page's fields and compare the list in memory, the row in
// titrage_sources and the widgets. Edits stay in the fields, with Valider in red, until validation
// stores them. The offset test is scripted: creer() gives the page a service that notes each
// request and keeps its callback in `finTest`, and the test body decides when the answer comes.
// `c` points into the page, so creer() must run before any helper that uses it.
class PageSources : public test::FixturePageListe<TPageSources, TListesTitrage, InscrireListesTitrage>
{
protected:
    // The page over the sources in memory, as at start-up.
    void creer()
    {
        TServiceTestOffset service;
        // A test counts as running for as long as `finTest` holds a callback, so emptying it is
        // how a test body ends the run.
        service.enCours = [this] { return bool(finTest); };
        // Nothing is read from a server: the arguments are noted as text, the callback is kept for
        // later, and true reports that the test has started.
        service.lancer = [this](const QString &lien, const QString &montage, const QString &tag, qint64 id,
                                std::function<void(qint64, const QString &)> fin) {
            testsLances.append(QStringList{lien, montage, tag, QString::number(id)});
            finTest = std::move(fin);
            return true;
        };
        page = std::make_unique<TPageSources>(listes, service);
        // The test buttons are the window's shared URL tests.
        auto *partages = new TGestionnairesPartages(page.get());
        partages->Ouvrir = [this](const QUrl &url) { ouvertes.append(url); };
        // Unsaved edits are dropped when another source is shown.
        reponseInvite = QMessageBox::No;
        page->AfficherPremiereSource();
        c = &page->champs();
    }

    // Selecting the row is followed by a turn of the event loop, so that handling left in the
    // queue is done before the caller goes on.
    void cliquer(int ligne)
    {
        c->Source_Liste->setCurrentRow(ligne);
        QCoreApplication::processEvents();
    }
    // The user picks a type in the combo.
    void choisirType(int type)
    {
        c->Source_Type->setCurrentIndex(type);
        emit c->Source_Type->activated(type);
    }
    // Red text on Valider means that edits are pending. The Active group keeps the answer
    // independent of the window's focus.
    bool rouge() const
    {
        return c->Source_Valider->palette().color(QPalette::Active, QPalette::ButtonText) == QColor(Qt::red);
    }
    static QColor couleur(const QLineEdit *e) { return e->palette().color(QPalette::Text); }
    // Reads the stored row, not the list in memory. Only the id is bound, since a column name
    // cannot be a query parameter.
    QVariant colonne(const QString &nom, qint64 id)
    {
        return ValeurUnique("SELECT " + nom + " FROM titrage_sources WHERE id = ?", {id});
    }
    const QList<TTitreSource> &sources() const { return listes.SourcesTitrage.elements; }

    // An Icecast source stored through the editor, at the end of the list.
    void ajouterIcecast(const QString &nom)
    {
        c->Source_Ajouter->click();
        c->Source_Nom->setText(nom);
        choisirType(3);
        c->Source_IceCastURL->setText("http://radio.example:8000");
        c->Source_IceCastMontage->setText("live");
        c->Source_IceCastOffset->setText("40000");
        c->Source_IceCastTag->setText("Currently playing:");
        c->Source_IceCastDelai->setValue(30);
        ASSERT_TRUE(page->Source_ValiderClick());
    }

    const TChampsSource *c = nullptr;
    QList<QUrl> ouvertes;
    QList<QStringList> testsLances;
    std::function<void(qint64, const QString &)> finTest;
};

} // namespace

TEST_F(PageSources, StartsWithAnEmptyDisabledPanel)
{
    creer();
    EXPECT_EQ(page->objectName(), "PageSource");
    // The tag is the row being edited; -1 means that no source is shown.
    EXPECT_EQ(page->editeur().tag(), -1);
    EXPECT_EQ(c->ClasseurSelectionSource->currentWidget()->objectName(), "PageSourceVide");
    EXPECT_FALSE(c->Source_Nom->isEnabled());
    EXPECT_FALSE(c->Source_Type->isEnabled());
    EXPECT_FALSE(c->Source_Defaut->isEnabled());
    EXPECT_FALSE(c->Source_Valider->isEnabled());
    EXPECT_FALSE(c->Source_Supprimer->isEnabled());
    EXPECT_EQ(c->Source_Valider->text(), "Valider");
    // Every input can be named by a screen reader.
    for (QWidget *w : {static_cast<QWidget *>(c->Source_Nom), static_cast<QWidget *>(c->Source_Type),
                       static_cast<QWidget *>(c->Source_Defaut), static_cast<QWidget *>(c->Source_IceCastOffset),
                       static_cast<QWidget *>(c->Source_SteamcastURL), static_cast<QWidget *>(c->Source_PHPDelai)})
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
    EXPECT_EQ(c->Source_DefautLabel->buddy(), c->Source_Defaut);
}

TEST_F(PageSources, AjouterStoresANamedSourceOnlyTheFirstIsTheDefault)
{
    creer();
    // Created after the page has shown its first state, so only signals caused by the clicks are
    // counted.
    QSignalSpy noms(page.get(), &TPageSources::sourcesModifiees);
    c->Source_Ajouter->click();

    ASSERT_EQ(sources().size(), 1);
    // A copy, because the list grows later in the test and a reference into it could dangle.
    const TTitreSource premiere = sources().at(0);
    EXPECT_GT(premiere.Id, 0);
    // The name is built from the database id, so it is not simply a row number.
    EXPECT_EQ(premiere.Nom, QString("Source %1").arg(premiere.Id));
    EXPECT_TRUE(premiere.Defaut);
    EXPECT_EQ(colonne("nom", premiere.Id).toString(), premiere.Nom);
    // Compared with zero and not with 1: any other value stands for true.
    EXPECT_NE(colonne("defaut", premiere.Id).toInt(), 0);
    EXPECT_EQ(colonne("type", premiere.Id).toString(), "0");
    EXPECT_EQ(colonne("montage", premiere.Id).toString(), "/");
    EXPECT_EQ(colonne("offset", premiere.Id).toInt(), 1);
    EXPECT_EQ(colonne("tag", premiere.Id).toString(), "Current Song:");
    // A new source starts with a delay of 1. The 10 seen for a local file in other tests appears
    // only once the source is validated.
    EXPECT_EQ(colonne("duree", premiere.Id).toInt(), 1);

    // Shown at once, selected, its default box locked.
    EXPECT_EQ(c->Source_Liste->count(), 1);
    EXPECT_EQ(c->Source_Liste->item(0)->text(), premiere.Nom);
    EXPECT_EQ(c->Source_Liste->currentRow(), 0);
    EXPECT_EQ(c->Source_Nom->text(), premiere.Nom);
    EXPECT_EQ(c->ClasseurSelectionSource->currentIndex(), 0);
    EXPECT_TRUE(c->Source_Defaut->isChecked());
    // With a single source, the default role has nowhere else to go, so the box is ticked and
    // locked.
    EXPECT_FALSE(c->Source_Defaut->isEnabled());
    EXPECT_TRUE(c->Source_Supprimer->isEnabled());
    EXPECT_FALSE(rouge());
    // One click, one signal, carrying the complete list of names.
    ASSERT_EQ(noms.size(), 1);
    EXPECT_EQ(noms.at(0).at(0).toStringList(), QStringList{premiere.Nom});

    c->Source_Ajouter->click();
    ASSERT_EQ(sources().size(), 2);
    // The first source keeps the role; the second is stored without it, so its box is free to be
    // ticked.
    EXPECT_FALSE(sources().at(1).Defaut);
    EXPECT_EQ(colonne("defaut", sources().at(1).Id).toInt(), 0);
    EXPECT_FALSE(c->Source_Defaut->isChecked());
    EXPECT_TRUE(c->Source_Defaut->isEnabled());
    EXPECT_EQ(c->Source_Liste->currentRow(), 1);
}

TEST_F(PageSources, ValiderStoresAnIcecastSource)
{
    creer();
    // The outer spaces test the trimming: "Flux principal" is what must reach the list, the
    // database and the list widget.
    ajouterIcecast("  Flux principal  ");
    const TTitreSource s = sources().at(0);
    EXPECT_EQ(s.Nom, "Flux principal");
    EXPECT_EQ(s.TypeSource, 3);
    EXPECT_EQ(s.Lien, "http://radio.example:8000");
    EXPECT_EQ(s.Montage, "/live") << "the mount gets its leading slash";
    EXPECT_EQ(s.Offset, 40000);
    EXPECT_EQ(s.Tag, "Currently playing:");
    EXPECT_EQ(s.Duree, 30);
    EXPECT_TRUE(s.Defaut);
    EXPECT_EQ(colonne("nom", s.Id).toString(), "Flux principal");
    EXPECT_EQ(colonne("type", s.Id).toString(), "3");
    EXPECT_EQ(colonne("montage", s.Id).toString(), "/live");
    EXPECT_EQ(colonne("offset", s.Id).toInt(), 40000);
    EXPECT_EQ(colonne("duree", s.Id).toInt(), 30);
    EXPECT_EQ(c->Source_Liste->item(0)->text(), "Flux principal");
    EXPECT_FALSE(rouge());

    // An offset that is no number (too large) is stored as 1.
    c->Source_IceCastOffset->setText("99999999999");
    ASSERT_TRUE(rouge());
    ASSERT_TRUE(page->Source_ValiderClick());
    EXPECT_EQ(sources().at(0).Offset, 1);
    EXPECT_EQ(colonne("offset", s.Id).toInt(), 1);

    // A Steamcast source has no tag and starts reading at the first byte.
    choisirType(4);
    c->Source_SteamcastURL->setText("http://steam.example:8000");
    c->Source_SteamCastMontage->setText("/Direct");
    c->Source_SteamCastDelai->setValue(60);
    ASSERT_TRUE(page->Source_ValiderClick());
    EXPECT_EQ(sources().at(0).TypeSource, 4);
    EXPECT_EQ(sources().at(0).Montage, "/Direct");
    EXPECT_EQ(sources().at(0).Offset, 1);
    EXPECT_EQ(sources().at(0).Tag, "");
    EXPECT_EQ(sources().at(0).Duree, 60);

    // A local file is read every cycle: its delay is the fixed 10.
    choisirType(0);
    c->Source_Fichier->setText("/srv/titre.txt");
    ASSERT_TRUE(page->Source_ValiderClick());
    EXPECT_EQ(sources().at(0).Lien, "/srv/titre.txt");
    EXPECT_EQ(sources().at(0).Montage, "/");
    EXPECT_EQ(sources().at(0).Tag, "Current Song:");
    EXPECT_EQ(sources().at(0).Duree, 10);
}

TEST_F(PageSources, OffsetFieldKeepsDigitsOnly)
{
    creer();
    c->Source_Ajouter->click();
    choisirType(3);
    QLineEdit *offset = c->Source_IceCastOffset;
    EXPECT_EQ(offset->text(), "1");

    offset->setFocus();
    offset->selectAll();
    // The letter and the dash are dropped as they are typed, leaving "42".
    QTest::keyClicks(offset, "4x2-");
    EXPECT_EQ(offset->text(), "42");
    // Two deletions go from "42" to "4" and then to an empty text, which the field replaces at
    // once with "1".
    QTest::keyClick(offset, Qt::Key_Backspace);
    QTest::keyClick(offset, Qt::Key_Backspace);
    EXPECT_EQ(offset->text(), "1") << "emptied becomes 1";

    // The same filter applies to text set by code: "4a0" loses its letter and becomes "40".
    offset->setText("4a0");
    EXPECT_EQ(offset->text(), "40");
    // The lowest offset is 1, so zero in either spelling, or a text with no digit at all, becomes
    // "1".
    offset->setText("0");
    EXPECT_EQ(offset->text(), "1");
    offset->setText("00");
    EXPECT_EQ(offset->text(), "1");
    offset->setText("abc");
    EXPECT_EQ(offset->text(), "1");
}

TEST_F(PageSources, EmptyNameIsRefusedWithAWarning)
{
    creer();
    c->Source_Ajouter->click();
    // The state before the edits, copied so that it can be compared with the list after the
    // refusal.
    const TTitreSource avant = sources().at(0);
    c->Source_Nom->setText("   ");
    // A second, valid edit beside the bad name: the checks below show that a refusal stores no
    // part of the changes, as the type stays 0.
    choisirType(2);
    ASSERT_TRUE(rouge());

    c->Source_Valider->click();
    ASSERT_EQ(avertissements.size(), 1);
    EXPECT_EQ(avertissements.at(0), "Les données ne peuvent pas être vides.\n\nModification non enregistrée.");
    EXPECT_EQ(sources().at(0).Nom, avant.Nom);
    EXPECT_EQ(sources().at(0).TypeSource, 0);
    EXPECT_EQ(colonne("type", avant.Id).toString(), "0");
    EXPECT_TRUE(rouge()) << "the edits stay pending";

    // Nothing typed: Valider stores nothing and warns about nothing.
    page->editeur().AfficherElementListe(true, 0);
    c->Source_Valider->click();
    // Still the one warning from before.
    EXPECT_EQ(avertissements.size(), 1);
}

TEST_F(PageSources, TypeSwitchResetsFieldsAndPickingBackTheStoredTypeRestoresThem)
{
    creer();
    ajouterIcecast("Icecast");

    choisirType(2);
    EXPECT_EQ(c->ClasseurSelectionSource->currentWidget()->objectName(), "PageSourceShoutCast");
    // The Icecast fields are reset even though the panel now shown is the Shoutcast one, so no old
    // value waits there unseen.
    EXPECT_EQ(c->Source_IceCastURL->text(), "");
    EXPECT_EQ(c->Source_IceCastMontage->text(), "/");
    EXPECT_EQ(c->Source_IceCastOffset->text(), "1");
    EXPECT_EQ(c->Source_IceCastTag->text(), "Current Song:");
    EXPECT_EQ(c->Source_IceCastDelai->value(), 10);
    EXPECT_EQ(c->Source_ShoutCastDelai->value(), 10);
    EXPECT_TRUE(c->Source_Defaut->isChecked()) << "the default flag stays";
    EXPECT_TRUE(rouge());

    // This type is the stored one, so the fields are filled again from the source in the list and
    // not with the defaults.
    choisirType(3);
    EXPECT_EQ(c->ClasseurSelectionSource->currentWidget()->objectName(), "PageSourceIceCast");
    EXPECT_EQ(c->Source_IceCastURL->text(), "http://radio.example:8000");
    EXPECT_EQ(c->Source_IceCastMontage->text(), "/live");
    EXPECT_EQ(c->Source_IceCastOffset->text(), "40000");
    EXPECT_EQ(c->Source_IceCastTag->text(), "Currently playing:");
    EXPECT_EQ(c->Source_IceCastDelai->value(), 30);
    // Valider stays red although every field is back to its stored value: choosing a type counts
    // as an edit in itself.
    EXPECT_TRUE(rouge());
    EXPECT_EQ(sources().at(0).TypeSource, 3) << "nothing stored before Valider";
}

TEST_F(PageSources, NoFieldOfTheSourceShownBeforeLeaksIntoAnother)
{
    creer();
    c->Source_Ajouter->click();
    c->Source_Nom->setText("Steam");
    choisirType(4);
    c->Source_SteamcastURL->setText("http://steam.example:8000");
    c->Source_SteamCastMontage->setText("/a");
    // Stored and shown once, this source leaves its address and mount in the Steamcast fields.
    // They are what could leak into the next one.
    ASSERT_TRUE(page->Source_ValiderClick());
    ajouterIcecast("Ice");

    choisirType(4);
    EXPECT_EQ(c->Source_SteamcastURL->text(), "");
    EXPECT_EQ(c->Source_SteamCastMontage->text(), "/");
}

TEST_F(PageSources, DeletingTheDefaultMakesTheFirstRemainingOneTheDefault)
{
    creer();
    for (int i = 0; i < 3; ++i)
        c->Source_Ajouter->click();
    const qint64 premier = sources().at(0).Id;
    const qint64 deuxieme = sources().at(1).Id;
    // A show that uses the first source, to see what becomes of its reference when that source is
    // deleted. The other columns are only filled with blanks.
    Executer("INSERT INTO emissions (message, parametres, repertoire, nom, podcast_repertoire, podcast_nom, "
             "source_titrage) VALUES ('', '', '', '', '', '', ?)",
             {premier});
    // Adding left the third source selected, so the default one has to be picked before the
    // deletion.
    cliquer(0);

    // Refusing the question must leave all three sources in place.
    reponseOui = false;
    c->Source_Supprimer->click();
    EXPECT_EQ(questions, QStringList{"Supprimer la ligne sélectionnée ?"});
    EXPECT_EQ(sources().size(), 3);

    reponseOui = true;
    // The Delete key in the list does the same as the button, question included.
    QTest::keyClick(c->Source_Liste, Qt::Key_Delete);
    ASSERT_EQ(sources().size(), 2);
    // The second source moves up to row 0 and takes the default role, in memory and in the
    // database alike.
    EXPECT_EQ(sources().at(0).Id, deuxieme);
    EXPECT_TRUE(sources().at(0).Defaut);
    EXPECT_FALSE(sources().at(1).Defaut);
    EXPECT_FALSE(ValeurUnique("SELECT COUNT(*) FROM titrage_sources WHERE id = ?", {premier}).toInt());
    EXPECT_NE(colonne("defaut", deuxieme).toInt(), 0);
    // The show is kept, but its link to the deleted source is replaced by -1.
    EXPECT_EQ(ValeurUnique("SELECT source_titrage FROM emissions").toLongLong(), -1);

    // The source now at that position is selected and shown.
    EXPECT_EQ(c->Source_Liste->count(), 2);
    EXPECT_EQ(c->Source_Liste->currentRow(), 0);
    EXPECT_EQ(page->editeur().tag(), 0);
    // The row number is 0 before and after, so only the name proves that the fields were filled
    // again for another source.
    EXPECT_EQ(c->Source_Nom->text(), sources().at(0).Nom);
    EXPECT_TRUE(c->Source_Defaut->isChecked());
    EXPECT_FALSE(c->Source_Defaut->isEnabled());
    EXPECT_TRUE(c->Source_Supprimer->isEnabled());

    // Deleting the last line selects the one before it; the last source
    // leaves an empty panel.
    cliquer(1);
    c->Source_Supprimer->click();
    EXPECT_EQ(c->Source_Liste->currentRow(), 0);
    c->Source_Supprimer->click();
    EXPECT_TRUE(sources().isEmpty());
    EXPECT_EQ(page->editeur().tag(), -1);
    EXPECT_EQ(c->ClasseurSelectionSource->currentWidget()->objectName(), "PageSourceVide");
    EXPECT_FALSE(c->Source_Supprimer->isEnabled());
    EXPECT_EQ(ValeurUnique("SELECT COUNT(*) FROM titrage_sources").toInt(), 0);
}

TEST_F(PageSources, ValidatingAnotherSourceAsDefaultTakesTheRoleAway)
{
    creer();
    // Two sources, the second one selected: it is not the default, so its box can be ticked.
    c->Source_Ajouter->click();
    c->Source_Ajouter->click();
    ASSERT_TRUE(c->Source_Defaut->isEnabled());
    // The caption toggles the box while it is enabled.
    QTest::mouseClick(c->Source_DefautLabel, Qt::LeftButton);
    EXPECT_TRUE(c->Source_Defaut->isChecked());
    ASSERT_TRUE(page->Source_ValiderClick());
    // Validating one source changes two: the former default loses the flag in the list and in its
    // own row of the table.
    EXPECT_FALSE(sources().at(0).Defaut);
    EXPECT_TRUE(sources().at(1).Defaut);
    EXPECT_EQ(colonne("defaut", sources().at(0).Id).toInt(), 0);
    EXPECT_NE(colonne("defaut", sources().at(1).Id).toInt(), 0);
    // Now that it is the default, its box locks, and the click on the caption below has no effect.
    EXPECT_FALSE(c->Source_Defaut->isEnabled());
    QTest::mouseClick(c->Source_DefautLabel, Qt::LeftButton);
    EXPECT_TRUE(c->Source_Defaut->isChecked()) << "the default source cannot be unticked";

    // The list draws the default source in bold, the selected line on yellow.
    auto *dessin = qobject_cast<TDessinSources *>(c->Source_Liste->itemDelegate());
    ASSERT_NE(dessin, nullptr);
    EXPECT_FALSE(dessin->apparence(0, false).gras);
    EXPECT_TRUE(dessin->apparence(1, false).gras);
    EXPECT_EQ(dessin->apparence(1, true).fond, QColor(Qt::yellow));
    // An invalid colour means that the line has no background of its own; only the selected one is
    // yellow.
    EXPECT_FALSE(dessin->apparence(0, false).fond.isValid());
    EXPECT_EQ(dessin->apparence(0, false).texte, QColor(Qt::blue));
}

TEST_F(PageSources, AddressValidityColoursAndEnablesTheTestButtons)
{
    creer();
    c->Source_Ajouter->click();
    choisirType(3);

    // A freshly chosen type has an empty address, which counts as invalid, so both test buttons
    // are off.
    EXPECT_EQ(couleur(c->Source_IceCastURL), QColor(Qt::red));
    EXPECT_FALSE(c->Source_IceCastURLTest->isEnabled());
    EXPECT_FALSE(c->Source_IceCastOffsetTest->isEnabled());

    // Outer spaces, capitals in the scheme and a final slash are all accepted.
    c->Source_IceCastURL->setText(" HTTP://radio.example:8000/ ");
    EXPECT_EQ(couleur(c->Source_IceCastURL), QColor(Qt::blue));
    EXPECT_TRUE(c->Source_IceCastURLTest->isEnabled());
    EXPECT_TRUE(c->Source_IceCastOffsetTest->isEnabled());

    c->Source_IceCastURL->setText("http://radio.example");
    EXPECT_EQ(couleur(c->Source_IceCastURL), QColor(Qt::red)) << "a server needs its port";
    EXPECT_FALSE(c->Source_IceCastOffsetTest->isEnabled());
    // The port is there, so it is the https scheme that makes this server address invalid.
    c->Source_IceCastURL->setText("https://radio.example:8000");
    EXPECT_EQ(couleur(c->Source_IceCastURL), QColor(Qt::red));

    // This field belongs to another type than the one selected; its colour and its button follow
    // its text all the same.
    c->Source_PHPURL->setText("http://radio.example/titre.txt");
    EXPECT_EQ(couleur(c->Source_PHPURL), QColor(Qt::blue)) << "a remote file needs no port";
    EXPECT_TRUE(c->Source_PHPURLTest->isEnabled());

    // The tag cannot stay empty; mounts begin with "/".
    c->Source_IceCastTag->clear();
    // Clearing the field brings the default tag back at once, without waiting for Valider.
    EXPECT_EQ(c->Source_IceCastTag->text(), "Current Song:");
    c->Source_IceCastMontage->setText("direct");
    EXPECT_EQ(c->Source_IceCastMontage->text(), "/direct");

    c->Source_SteamcastURL->setText("http://steam.example:8000");
    // click() does nothing on a disabled button, so a failure here would otherwise show up only as
    // a missing URL below.
    ASSERT_TRUE(c->Source_SteamCastURLTest->isEnabled());
    c->Source_SteamCastURLTest->click();
    c->Source_PHPURLTest->click();
    ASSERT_EQ(ouvertes.size(), 2);
    // For a Steamcast server the button opens the status page, adding "/status.xml" to the
    // address; a remote file is opened as it is.
    EXPECT_EQ(ouvertes.at(0), QUrl("http://steam.example:8000/status.xml"));
    EXPECT_EQ(ouvertes.at(1), QUrl("http://radio.example/titre.txt"));
}

TEST_F(PageSources, OffsetTestProposalGoesToTheTestedSourceOnly)
{
    creer();
    ajouterIcecast("A");
    ajouterIcecast("B");
    // The second source was added last, so it is the one shown and tested.
    const qint64 idB = sources().at(1).Id;

    // Not validated: the request must carry the mount as it stands in the field, "/autre", and not
    // the stored "/live".
    c->Source_IceCastMontage->setText("/autre");
    c->Source_IceCastOffsetTest->click();
    ASSERT_EQ(testsLances.size(), 1);
    EXPECT_EQ(testsLances.at(0),
              (QStringList{"http://radio.example:8000", "/autre", "Currently playing:", QString::number(idB)}));
    EXPECT_FALSE(c->Source_IceCastOffsetTest->isEnabled());
    // Another URL change while the test runs keeps the button waiting.
    c->Source_IceCastURL->setText("http://radio.example:8001");
    EXPECT_FALSE(c->Source_IceCastOffsetTest->isEnabled());

    page->editeur().AfficherElementListe(true, 1); // edits dropped, Valider black
    ASSERT_FALSE(rouge());
    // The callback is taken out and `finTest` emptied before the call. Otherwise the service would
    // still report a running test while the page handles the result, and the button would stay
    // disabled.
    auto fin = std::exchange(finTest, nullptr);
    fin(idB, "42060");
    EXPECT_EQ(c->Source_IceCastOffset->text(), "42060");
    EXPECT_TRUE(rouge()) << "stored only when the user validates";
    // The proposal is in the field only; the source keeps 40000 until Valider.
    EXPECT_EQ(sources().at(1).Offset, 40000);
    EXPECT_TRUE(c->Source_IceCastOffsetTest->isEnabled());

    // A result for a source no longer selected is dropped, and the button of
    // the source now shown is usable again.
    c->Source_IceCastOffsetTest->click();
    ASSERT_EQ(testsLances.size(), 2);
    // Another source is shown while the test on the second one is still running, so its button has
    // to wait as well.
    page->editeur().AfficherElementListe(true, 0);
    EXPECT_FALSE(c->Source_IceCastOffsetTest->isEnabled());
    fin = std::exchange(finTest, nullptr);
    fin(idB, "2");
    // The answer "2" was meant for the other source: this one keeps its own 40000.
    EXPECT_EQ(c->Source_IceCastOffset->text(), "40000");
    EXPECT_TRUE(c->Source_IceCastOffsetTest->isEnabled());
}

TEST_F(PageSources, DelayExplanationFileChooserAndTitlingPage)
{
    creer();
    c->Source_Ajouter->click();
    choisirType(2);
    // The explanation is built again at each change of the delay, here with 45.
    c->Source_ShoutCastDelai->setValue(45);
    EXPECT_EQ(c->Source_ShoutCastDelaiInfo->text(),
              "Toutes les 45 secondes, le titre est lu sur le serveur.\nSi aucun titre valide n'est lu, le titre de "
              "la source par défaut est lu à la place.");
    // The upper limit is 300, so 500 is brought down to it.
    c->Source_ShoutCastDelai->setValue(500);
    EXPECT_EQ(c->Source_ShoutCastDelai->value(), 300);

    choisirType(0);
    QString titre, filtre;
    // Takes the place of the file dialog: it notes the title and the filters asked for, then
    // returns a path as if the user had chosen it.
    dialogues.CheminChoisi = [&](const TChoixFichier &choix) {
        EXPECT_EQ(choix.mode, TChoixFichier::Mode::Ouvrir);
        titre = choix.titre;
        filtre = choix.filtres.join(QStringLiteral(";;"));
        return QString("/srv/onair.txt");
    };
    c->Source_FichierChoisir->click();
    EXPECT_EQ(titre, "Fichier de titrage source");
    EXPECT_TRUE(filtre.startsWith("Fichier texte (*.txt)"));
    EXPECT_EQ(c->Source_Fichier->text(), "/srv/onair.txt");
    // Without this handler the dialog acts as cancelled. Removing it also matters because it
    // refers to local variables of this test.
    dialogues.CheminChoisi = nullptr;
    c->Source_FichierChoisir->click();
    EXPECT_EQ(c->Source_Fichier->text(), "/srv/onair.txt") << "a cancelled dialog keeps the path";

    // The titling page holds its sub-pages; the sources page shows the
    // first source.
    TTitrage coeur(listes);
    TPageTitrage titrage(coeur);
    const QStringList legendes = {"Source", "Filtrage", "Mode", "Emissions", "Serveurs", "URL d'envoi"};
    const QStringList noms = {"PageSource", "PageFiltrage", "PageMode", "PageEmissions", "PageServeurs", "PageEnvoi"};
    // The loop below reads captions and object names by tab position, so the counts must match
    // first.
    ASSERT_EQ(titrage.classeur()->count(), legendes.size());
    for (int i = 0; i < legendes.size(); ++i) {
        EXPECT_EQ(titrage.classeur()->tabText(i), legendes.at(i));
        EXPECT_EQ(titrage.classeur()->widget(i)->objectName(), noms.at(i));
    }
    // The test never asks for a source here: the titling page shows row 0 by itself.
    EXPECT_EQ(titrage.pageSources()->editeur().tag(), 0);
}
