/*
 * Builds the group box in which the user edits the address and key of the web report, starts a
 * send, asks for the script and reads a journal. The report object given to the constructor holds
 * the settings: loading copies them into the two fields, and each later edit copies both fields
 * back. One handler does that copy and then sets the buttons from the report's own answers, so it
 * also runs when the report's state changes and after a send. A flag shared by loading and that
 * handler stops a half-filled form from overwriting the settings.
 */
#include "advertising/ui/ad_web_access.h"

#include "advertising/ad_web_report.h"
#include "foundation/ui/caption_table.h"
#include "foundation/texts.h"
#include "foundation/ui/page_widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QUrl>

#include <utility>

namespace ondi {
namespace {

// The numbers of the group's texts.
constexpr int kLegendeGroupe = 621;
constexpr int kLegendeURL = 622;
constexpr int kLegendeCle = 623;
constexpr int kLegendeTest = 903;
constexpr int kLegendeForcer = 626;
constexpr int kLegendeToutRenvoyer = 627;
constexpr int kLegendePHP = 912;
constexpr int kLegendeJournal = 913;
constexpr int kLegendeVider = 914;
// Names for the screen reader only: the buttons' captions say too little.
constexpr int kNomTest = 915;
constexpr int kNomForcer = 916;
constexpr int kNomToutRenvoyer = 917;
constexpr int kNomPHP = 918;
constexpr int kNomVider = 919;

// Question put to the user before a complete resend.
constexpr int kTexteToutRenvoyer = 624;

} // namespace

// Keeps a reference to rapport, which must therefore outlive the group. Order matters: widgets
// first, then texts, layout and connections, and the settings last, since loading them runs a
// handler that uses the fields and buttons.
TGroupeAccesWebPublicites::TGroupeAccesWebPublicites(TRapportPublicitesWeb &rapport, QWidget *parent)
    : QGroupBox(parent)
    , m_rapport(rapport)
{
    setObjectName(QStringLiteral("Publicites_AccesWeb"));
    Publicites_AccesWeb_URL = EditionNommee(QStringLiteral("Publicites_AccesWeb_URL"));
    Publicites_AccesWeb_Cle = EditionMotDePasse(QStringLiteral("Publicites_AccesWeb_Cle"));
    Publicites_AccesWeb_URLTest = Bouton(QStringLiteral("Publicites_AccesWeb_URLTest"), QString());
    Publicites_AccesWeb_ForcerMAJ = Bouton(QStringLiteral("Publicites_AccesWeb_ForcerMAJ"), QString());
    Publicites_AccesWeb_ToutRenvoyer = Bouton(QStringLiteral("Publicites_AccesWeb_ToutRenvoyer"), QString());
    Publicites_AccesWeb_PHP = Bouton(QStringLiteral("Publicites_AccesWeb_PHP"), QString());
    Publicites_AccesWeb_Journal = new QPlainTextEdit(this);
    Publicites_AccesWeb_Journal->setObjectName(QStringLiteral("Publicites_AccesWeb_Journal"));
    // Read-only binds the user alone; code can still add text or clear it.
    Publicites_AccesWeb_Journal->setReadOnly(true);
    Publicites_AccesWeb_Journal->setLineWrapMode(QPlainTextEdit::NoWrap);
    Publicites_AccesWeb_Journal_Vider = Bouton(QStringLiteral("Publicites_AccesWeb_Journal_Vider"), QString());
    // The journal starts empty, so there is nothing to clear yet. The textChanged connection made
    // below takes over from here.
    Publicites_AccesWeb_Journal_Vider->setEnabled(false);

    auto *legendeURL = Etiquette(QString(), Publicites_AccesWeb_URL);
    auto *legendeCle = Etiquette(QString(), Publicites_AccesWeb_Cle);
    auto *legendeJournal = Etiquette(QString(), Publicites_AccesWeb_Journal);
    TLegendes &legendes = TLegendes::Pour(this);
    // The widgets above were created with empty texts; each one is tied here to a text number
    // instead.
    legendes.Legende(this, kLegendeGroupe);
    legendes.Legende(legendeURL, kLegendeURL);
    legendes.Legende(legendeCle, kLegendeCle);
    legendes.Legende(legendeJournal, kLegendeJournal);
    // Each button carries two numbers, caption then name: the URLTest button, for example, gets
    // 903 and 915.
    const std::pair<QPushButton *, std::pair<int, int>> boutons[] = {
        {Publicites_AccesWeb_URLTest, {kLegendeTest, kNomTest}},
        {Publicites_AccesWeb_ForcerMAJ, {kLegendeForcer, kNomForcer}},
        {Publicites_AccesWeb_ToutRenvoyer, {kLegendeToutRenvoyer, kNomToutRenvoyer}},
        {Publicites_AccesWeb_PHP, {kLegendePHP, kNomPHP}},
        {Publicites_AccesWeb_Journal_Vider, {kLegendeVider, kNomVider}}};
    for (const auto &[bouton, textes] : boutons) {
        legendes.Legende(bouton, textes.first);
        legendes.Nom(bouton, textes.second);
    }
    legendes.Inscrire(this);

    // The grid is installed on the group, so widgets added to it or to its nested rows become
    // children of the group and are deleted with it.
    auto *grille = new QGridLayout(this);
    grille->addWidget(legendeURL, 0, 0);
    grille->addWidget(Publicites_AccesWeb_URL, 0, 1, 1, 2);
    grille->addWidget(Publicites_AccesWeb_URLTest, 0, 3);
    grille->addWidget(legendeCle, 1, 0);
    grille->addWidget(Publicites_AccesWeb_Cle, 1, 1, 1, 2);
    grille->addWidget(Publicites_AccesWeb_PHP, 1, 3);
    // The journal's caption shares the row of the sending buttons: a row
    // the page saves for a small screen.
    auto *ligneBoutons = new QHBoxLayout;
    ligneBoutons->addWidget(legendeJournal);
    ligneBoutons->addStretch(1);
    ligneBoutons->addWidget(Publicites_AccesWeb_ForcerMAJ);
    ligneBoutons->addWidget(Publicites_AccesWeb_ToutRenvoyer);
    grille->addLayout(ligneBoutons, 2, 0, 1, 4);
    grille->addWidget(Publicites_AccesWeb_Journal, 3, 0, 1, 4);
    auto *basJournal = new QHBoxLayout;
    basJournal->addStretch(1);
    basJournal->addWidget(Publicites_AccesWeb_Journal_Vider);
    grille->addLayout(basJournal, 4, 0, 1, 4);
    // The fields span columns 1 and 2, so extra width goes to them and not to the captions in
    // column 0 or the buttons in column 3.
    grille->setColumnStretch(2, 1);
    // Extra height goes to the journal's row.
    grille->setRowStretch(3, 1);
    // The journal comes after the fields and buttons above it.
    OrdreTabulation({Publicites_AccesWeb_URL, Publicites_AccesWeb_URLTest, Publicites_AccesWeb_Cle,
                     Publicites_AccesWeb_PHP, Publicites_AccesWeb_ForcerMAJ, Publicites_AccesWeb_ToutRenvoyer,
                     Publicites_AccesWeb_Journal, Publicites_AccesWeb_Journal_Vider});

    // Both fields share one handler, because it reads the two of them together.
    connect(Publicites_AccesWeb_URL, &QLineEdit::textChanged, this, [this] { Publicites_AccesWeb_URLChange(); });
    connect(Publicites_AccesWeb_Cle, &QLineEdit::textChanged, this, [this] { Publicites_AccesWeb_URLChange(); });
    connect(Publicites_AccesWeb_ForcerMAJ, &QPushButton::clicked, this,
            [this] { Publicites_AccesWeb_ForcerMAJClick(false); });
    connect(Publicites_AccesWeb_ToutRenvoyer, &QPushButton::clicked, this,
            [this] { Publicites_AccesWeb_ForcerMAJClick(true); });
    connect(Publicites_AccesWeb_PHP, &QPushButton::clicked, this,
            &TGroupeAccesWebPublicites::Publicites_AccesWeb_PHPClick);
    connect(Publicites_AccesWeb_Journal, &QPlainTextEdit::textChanged, this,
            &TGroupeAccesWebPublicites::Publicites_AccesWeb_JournalChange);
    connect(Publicites_AccesWeb_Journal_Vider, &QPushButton::clicked, this,
            &TGroupeAccesWebPublicites::Publicites_AccesWeb_Journal_ViderClick);
    // A send starting or ending changes what the buttons allow.
    connect(&m_rapport, &TRapportPublicitesWeb::EtatChange, this, [this] { Publicites_AccesWeb_URLChange(); });

    // Needs every widget above to exist, and brings the buttons to their first state.
    ChargerReglages();
}

void TGroupeAccesWebPublicites::ChargerReglages()
{
    {
        // Without the flag, setText on the first field would emit textChanged and the handler
        // would copy both fields back. With a stored key "abc" and a key field still empty, the
        // key would become empty before the next line reads it.
        const QScopedValueRollback<bool> chargement(m_chargement, true);
        Publicites_AccesWeb_URL->setText(m_rapport.URL);
        Publicites_AccesWeb_Cle->setText(m_rapport.Cle);
    }
    // Called outside the block, once the flag has its former value again, so the buttons are
    // refreshed even if neither setText changed a text and no signal came.
    Publicites_AccesWeb_URLChange();
}

void TGroupeAccesWebPublicites::Publicites_AccesWeb_URLChange()
{
    // The copy comes before the tests below, which question the report and not the fields. While
    // loading, the copy is skipped and the tests use the stored settings.
    if (!m_chargement) {
        m_rapport.URL = Publicites_AccesWeb_URL->text();
        m_rapport.Cle = Publicites_AccesWeb_Cle->text();
    }
    Publicites_AccesWeb_URLTest->setEnabled(m_rapport.AdresseValide());
    // Asked once for both sending buttons, so they are enabled or disabled together.
    const bool possible = m_rapport.EnvoiPossible();
    Publicites_AccesWeb_ForcerMAJ->setEnabled(possible);
    Publicites_AccesWeb_ToutRenvoyer->setEnabled(possible);
}

void TGroupeAccesWebPublicites::Publicites_AccesWeb_ForcerMAJClick(bool complet)
{
    // Only a complete send asks first; for complet false the condition stops before the box opens.
    // A refusal leaves without sending or changing anything.
    if (complet && !ConfirmerParBoite(window(), Texte(kTexteToutRenvoyer)))
        return;
    m_rapport.EnvoyerRapportPublicitesWeb(complet);
    // Refreshes the buttons at once from the state the call left behind.
    Publicites_AccesWeb_URLChange();
}

void TGroupeAccesWebPublicites::Publicites_AccesWeb_PHPClick()
{
    // Takes the texts as they stand in the fields and passes the resulting request on by signal;
    // showing it is left to whoever is connected.
    emit afficherScript(
        DemandeScriptPublicites(Publicites_AccesWeb_Cle->text(), Publicites_AccesWeb_URL->text(), FuseauStation()));
}

void TGroupeAccesWebPublicites::Publicites_AccesWeb_JournalChange()
{
    // Runs on every change of the text, so the clear button follows the journal however it was
    // filled or emptied.
    Publicites_AccesWeb_Journal_Vider->setEnabled(!Publicites_AccesWeb_Journal->document()->isEmpty());
}

void TGroupeAccesWebPublicites::Publicites_AccesWeb_Journal_ViderClick()
{
    Publicites_AccesWeb_Journal->clear();
    Publicites_AccesWeb_Journal_Vider->setEnabled(false);
}

} // namespace ondi
