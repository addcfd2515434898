// The titling pages in another language: every text they show comes from the
// language in force, a language applied while they are open rewrites their
// captions, hints, list items and composed information labels at once, and
// French comes back the same way.
#include "foundation/composed_texts.h"
#include "foundation/texts.h"
#include "support/database_fixture.h"
#include "support/language_support.h"
#include "titling/titling.h"
#include "titling/titling_lists.h"
#include "titling/ui/broadcasts_page.h"
#include "titling/ui/messages_page.h"
#include "titling/ui/modes_page.h"
#include "titling/ui/servers_page.h"
#include "titling/ui/sources_page.h"
#include "titling/ui/titling_page.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace ondi;

namespace {

// What the pages show that is data, not wording: product and encoding names,
// the default Icecast tag, the time pattern and the "..." of a file button.
const QStringList kDonnees = {"Shoutcast", "Icecast", "Steamcast",     "Radionomy",     "Shoutcast 2",
                              "Latin1",    "UTF-8",   "Current Song:", "HH:MM - HH:MM", "..."};

// A combo whose items are names the user gave.
const QString kListeDeNoms = QStringLiteral("EmissionSourceTitrage");

QString marque(int numero)
{
    return QStringLiteral("«%1»").arg(numero);
}

// Every text of the widget tree that carries no language mark: captions,
// group and tab titles, fixed combo items, placeholders, hints, accessible
// names and window titles. Qt's own inner controls are left out.
QStringList textesSansMarque(QWidget *racine)
{
    QStringList fautes;
    const auto verifier = [&fautes](const QWidget *w, const char *genre, const QString &texte) {
        if (!texte.trimmed().isEmpty() && !texte.contains(u'«') && !kDonnees.contains(texte))
            fautes << QStringLiteral("%1 %2: \"%3\"").arg(w->objectName(), QLatin1String(genre), texte);
    };
    QList<QWidget *> widgets = racine->findChildren<QWidget *>();
    widgets.prepend(racine);
    for (QWidget *w : std::as_const(widgets)) {
        if (w->objectName().startsWith(QLatin1String("qt_")) || qobject_cast<QTabBar *>(w->parentWidget()))
            continue;
        if (auto *label = qobject_cast<QLabel *>(w))
            verifier(w, "caption", label->text());
        if (auto *bouton = qobject_cast<QAbstractButton *>(w))
            verifier(w, "caption", bouton->text());
        if (auto *boite = qobject_cast<QGroupBox *>(w))
            verifier(w, "title", boite->title());
        if (auto *onglets = qobject_cast<QTabWidget *>(w))
            for (int i = 0; i < onglets->count(); ++i)
                verifier(onglets->widget(i), "tab", onglets->tabText(i));
        if (auto *combo = qobject_cast<QComboBox *>(w);
            combo && !combo->isEditable() && w->objectName() != kListeDeNoms)
            for (int i = 0; i < combo->count(); ++i)
                verifier(w, "item", combo->itemText(i));
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            verifier(w, "placeholder", edit->placeholderText());
        verifier(w, "hint", w->toolTip());
        verifier(w, "accessible name", w->accessibleName());
        verifier(w, "window title", w->windowTitle());
    }
    return fautes;
}

class TitrageEnLangue : public test::FixtureBase
{
protected:
    void SetUp() override
    {
        RetablirTextesFrancais();
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        InscrireListesTitrage(RegistreListes(), listes);
    }
    void TearDown() override
    {
        messages.reset();
        titrage.reset();
        coeur.reset();
        RegistreListes().Vider();
        FixtureBase::TearDown();
    }

    void ouvrir()
    {
        coeur = std::make_unique<TTitrage>(listes);
        titrage = std::make_unique<TPageTitrage>(*coeur);
        messages = std::make_unique<TPageMessages>(coeur->Emissions, coeur->Messages);
    }

    template<class W> W *controle(QWidget *page, const char *nom)
    {
        W *w = page->findChild<W *>(QString::fromLatin1(nom));
        EXPECT_NE(w, nullptr) << nom;
        return w;
    }
    template<class W> W *controle(const char *nom)
    {
        W *w = titrage->findChild<W *>(QString::fromLatin1(nom));
        return w ? w : controle<W>(messages.get(), nom);
    }

    TListesTitrage listes;
    std::unique_ptr<TTitrage> coeur;
    std::unique_ptr<TPageTitrage> titrage;
    std::unique_ptr<TPageMessages> messages;
};

} // namespace

TEST_F(TitrageEnLangue, EveryTextOfThePagesComesFromTheLanguage)
{
    // A source and a server in the editors, so that their panels are filled.
    ouvrir();
    titrage->pageSources()->champs().Source_Ajouter->click();
    titrage->pageServeurs()->champs().ServeurAjouter->click();

    {
        test::LangueAppliquee::Textes marques;
        for (int n = 1; n <= kNombreTextes; ++n)
            marques.append({n, marque(n)});
        const test::LangueAppliquee langue(marques);
        for (QWidget *page : {static_cast<QWidget *>(titrage.get()), static_cast<QWidget *>(messages.get())}) {
            const QStringList fautes = textesSansMarque(page);
            EXPECT_TRUE(fautes.isEmpty()) << fautes.join(u'\n').toStdString();
        }
    }

    // French comes back the same road.
    EXPECT_EQ(titrage->classeur()->tabText(0), "Source");
    EXPECT_EQ(test::Legende(controle<QPushButton>("TitreMiseAJour")), "Forcer màj");
    EXPECT_EQ(test::Legende(controle<QLabel>("Emission_Priorite1Label")), "Emissions prioritaires sur la source");
    EXPECT_EQ(test::Legende(controle<QCheckBox>("EmissionCheckLundi")), "Lundi");
}

TEST_F(TitrageEnLangue, ALanguageAppliedWhileOpenRewritesCaptionsItemsAndInformationLabels)
{
    ouvrir();
    // An Icecast source being edited, the second mode chosen, a Shoutcast 2
    // server shown, a broadcast with a time just typed.
    const TChampsSource &source = titrage->pageSources()->champs();
    source.Source_Ajouter->click();
    source.Source_Type->setCurrentIndex(3);
    emit source.Source_Type->activated(3);
    controle<QRadioButton>("Emission_Priorite2")->setChecked(true);
    const TChampsServeur &serveur = titrage->pageServeurs()->champs();
    serveur.ServeurAjouter->click();
    serveur.ServeurType->setCurrentIndex(kServeurShoutcast2);
    emit serveur.ServeurType->activated(kServeurShoutcast2);
    auto *emissions = controle<QComboBox>("EmissionListe");
    emissions->setEditText("Matin");
    controle<QPushButton>("EmissionAjouter")->click();
    controle<QLineEdit>("EmissionEditLundi")->setText("07:00 - 09:00");
    ASSERT_FALSE(controle<QLabel>("EmissionLabelInfo")->text().isEmpty());
    auto *planning = controle<QPlainTextEdit>("EmissionPlanning");
    ASSERT_TRUE(QTest::qWaitFor([&] { return planning->toPlainText().contains("(Aucune)"); }, 5000));

    // The composed texts are made again from the new ones before the pages
    // are told, and again once French is back.
    const test::LangueAppliquee anglais(
        test::LangueAppliquee::Textes{
            {1, "Monday"},
            {23, "Sends the title now"},
            {25, "Refreshed every % s|on the servers"},
            {44, "(None)"},
            {48, "Shown at each change, every % s"},
            {59, "Name:"},
            {64, "Icecast source"},
            {67, "Read every % s"},
            {316, "Stream ID:"},
            {378, "Name and title in turn every % s (\"$\" tab)"},
            {413, "Messages"},
            {422, "Settings"},
            {664, "Prefix: http://"},
        },
        ActualiserTextesComposes);

    struct Cas
    {
        const char *ce;
        QString montre;
        QString attendu;
    };
    const Cas cas[] = {
        {"a day box", test::Legende(controle<QCheckBox>("EmissionCheckLundi")), "Monday"},
        {"its time field's name", controle<QLineEdit>("EmissionEditLundi")->accessibleName(), "Monday"},
        {"a hint", controle<QPushButton>("TitreMiseAJour")->toolTip(), "Sends the title now"},
        {"a caption", test::Legende(source.Source_NomLabel), "Name:"},
        {"the input it names", source.Source_Nom->accessibleName(), "Name:"},
        {"the chosen type item", source.Source_Type->currentText(), "Icecast source"},
        {"a placeholder", controle<QLineEdit>("Message_URL")->placeholderText(), "Prefix: http://"},
        {"the mount caption of the type", test::Legende(serveur.ServeurMontageLabel), "Stream ID:"},
        {"the push delay", test::Legende(serveur.LabelInfoEnvoi), "Refreshed every 10 s\non the servers"},
        {"a source delay", test::Legende(source.Source_IceCastDelaiInfo), "Read every 10 s"},
        {"the mode", test::Legende(controle<QLabel>("LabelSourceInfo")), "Shown at each change, every 30 s"},
        {"the alternation", test::Legende(controle<QLabel>("LabelTitresNomInfo")),
         "Name and title in turn every 30 s (\"Settings\" tab)"},
        {"a day's report", test::Legende(controle<QLabel>("EmissionLabelInfo")), ""},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(c.montre, c.attendu) << c.ce;
    // The type stays the one being edited.
    EXPECT_EQ(source.Source_Type->currentIndex(), 3);
    EXPECT_EQ(source.ClasseurSelectionSource->currentIndex(), 3);

    // The week is planned again with the language's texts.
    EXPECT_TRUE(QTest::qWaitFor([&] { return planning->toPlainText().contains("(None)"); }, 5000))
        << planning->toPlainText().toStdString();
    EXPECT_TRUE(planning->toPlainText().contains("Monday"));
}
