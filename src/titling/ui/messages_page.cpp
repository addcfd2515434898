/*
 * Presents the custom messages and the settings of their post, and keeps both in step with two
 * core objects. TEmissions supplies the weekly messages and the planning text, and the embedded
 * weekly editor works on it; TMessagesPersonnalises holds the settings and announces the current
 * and next message. Edits go straight from the controls into the core, while core signals refresh
 * the read-only displays. When the page fills the settings itself, m_remplissage stops the change
 * handlers from writing the values back.
 */
#include "titling/ui/messages_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QVBoxLayout>

#include "foundation/texts.h"
#include "foundation/urls.h"
#include "foundation/ui/page_widgets.h"
#include "titling/ui/weekly_event_editor.h"

namespace ondi {
namespace {

// The main window's tab caption of this page.
constexpr int kTexteOngletMessages = 413;

// What to load and the file name to propose, both sent with the request in EnvoiURLMessageClick.
const QString kRessourceScript = QStringLiteral("PHPMessages");
const QString kNomScript = QStringLiteral("phpmessages.php");

// Messages keep the order they were added in, the case counting, and their
// combo is named by its hint.
TDescriptionEditeur descriptionMessages()
{
    // The type makes the shared weekly editor work on messages; the rest supplies its object names
    // and text numbers. The prefixes are completed by the day, giving "CheckLundi" or "EditLundi".
    return {.Type = kTypeEvenements,
            .Liste = QStringLiteral("ListeEvenements"),
            .Ajouter = QStringLiteral("Ajouter"),
            .Renommer = QStringLiteral("Renommer"),
            .Supprimer = QStringLiteral("Supprimer"),
            .PrefixeBoite = QStringLiteral("Check"),
            .PrefixeChamp = QStringLiteral("Edit"),
            .Info = QStringLiteral("LabelInfo"),
            .TexteBulle = 93,
            .TexteNom = 93,
            .TexteAjouter = 668,
            .TexteRenommer = 669,
            .TexteSupprimer = 670,
            .TexteSuppression = 95};
}

} // namespace

TPageMessages::TPageMessages(TEmissions &emissions, TMessagesPersonnalises &messages, QWidget *parent)
    : QWidget(parent)
    , m_emissions(emissions)
    , m_messages(messages)
{
    setObjectName(QStringLiteral("PageMessages"));
    // Everything below uses the controls created here, so this comes first.
    construire();
    // Placeholders and tab captions are set in this callback; construire adds the tabs with empty
    // captions.
    m_legendes.Inscrire(this, [this] {
        m_url->setPlaceholderText(Texte(664));
        m_enCours->setPlaceholderText(Texte(665));
        m_classeur->setTabText(0, Texte(90));
        m_classeur->setTabText(1, Texte(91));
    });
    connect(&m_emissions, &TEmissions::PlanningRecalcule, this, &TPageMessages::planningRecalcule);
    connect(&m_messages, &TMessagesPersonnalises::MessageEnCours, this, &TPageMessages::AfficherMessageEnCours);
    connect(&m_messages, &TMessagesPersonnalises::ProchainMessage, this, &TPageMessages::AfficherProchainMessage);
    // The signal connected above reports only later recalculations, so the text already available
    // is fetched once here.
    m_planning->setPlainText(m_emissions.TextePlanningEvenements());
    Recharger();
    RemplirListeEvenements();
}

TPageMessages::~TPageMessages() = default;

void TPageMessages::construire()
{
    m_legendes.Legende(this, kTexteOngletMessages);
    auto *racine = new QVBoxLayout(this);

    // The post's settings.
    m_outil = m_legendes.Legende(new QCheckBox, 88);
    m_outil->setObjectName(QStringLiteral("Message_Outil"));
    connect(m_outil, &QCheckBox::toggled, this, &TPageMessages::Message_OutilClick);
    m_url = new QLineEdit;
    m_url->setObjectName(QStringLiteral("Message_URL"));
    m_url->setMaxLength(kLongueurMaxURLMessage);
    connect(m_url, &QLineEdit::textChanged, this, &TPageMessages::Message_URLChange);
    m_test = m_legendes.Legende(Bouton(QStringLiteral("Message_URLTest"), QString()), 651);
    m_legendes.Nom(m_test, 666);
    m_php = m_legendes.Legende(Bouton(QStringLiteral("EnvoiURLMessage"), QString()), 653);
    m_legendes.Nom(m_php, 667);
    connect(m_php, &QPushButton::clicked, this, &TPageMessages::EnvoiURLMessageClick);
    m_defaut = new QLineEdit;
    m_defaut->setObjectName(QStringLiteral("Message_Defaut"));
    // Each keystroke updates the setting in memory; nothing here asks for it to be saved.
    connect(m_defaut, &QLineEdit::textChanged, this, [this](const QString &texte) {
        if (!m_remplissage)
            m_messages.Reglages.Defaut = texte;
    });
    m_enCours = new QLineEdit;
    m_enCours->setObjectName(QStringLiteral("MessageEnCours"));
    m_enCours->setReadOnly(true);
    m_legendes.Bulle(m_enCours, 665);
    m_legendes.Nom(m_enCours, 665);
    m_heureProchain = LabelInformation(QStringLiteral("HeureProchainMessage"));
    // Keeps the time of the next message on one line beside its name.
    m_heureProchain->setWordWrap(false);
    m_prochain = LabelInformation(QStringLiteral("Prochain_Message"));

    auto *reglages = new QGridLayout;
    reglages->addWidget(m_outil, 0, 0);
    // The field must already exist, since the caption is created for it.
    m_labelURL = m_legendes.Etiquette(138, m_url);
    m_legendes.Bulle(m_url, 664);
    reglages->addWidget(m_labelURL, 0, 1);
    reglages->addWidget(m_url, 0, 2);
    reglages->addWidget(m_test, 0, 3);
    reglages->addWidget(m_php, 0, 4);
    m_labelDefaut = m_legendes.Etiquette(89, m_defaut);
    reglages->addWidget(m_labelDefaut, 1, 1);
    reglages->addWidget(m_defaut, 1, 2, 1, 3);
    reglages->addWidget(m_enCours, 2, 1, 1, 4);
    reglages->addWidget(m_heureProchain, 3, 1);
    reglages->addWidget(m_prochain, 3, 2, 1, 3);
    // The spare width goes to the column of the address and default message fields.
    reglages->setColumnStretch(2, 1);
    racine->addLayout(reglages);

    m_classeur = new QTabWidget;
    m_classeur->setObjectName(QStringLiteral("ClasseurMessages"));
    racine->addWidget(m_classeur, 1);

    auto *onglet = new QWidget;
    onglet->setObjectName(QStringLiteral("OngletMessages"));
    // Added first, hence tab 0; the planning becomes tab 1. The setTabText calls in the
    // constructor depend on this order.
    m_classeur->addTab(onglet, QString());
    m_editeur = new TEditeurHebdomadaire(m_emissions, descriptionMessages());
    (new QVBoxLayout(onglet))->addWidget(m_editeur);

    m_planning = new QPlainTextEdit;
    m_planning->setObjectName(QStringLiteral("PlanningEvenements"));
    m_planning->setReadOnly(true);
    m_planning->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_legendes.Nom(m_planning, 91);
    m_classeur->addTab(m_planning, QString());
}

// --- Filling -------------------------------------------------------------------

void TPageMessages::Recharger()
{
    {
        // Restores the previous value at the end of the block. Without it, checking the box would
        // call ChangerOutil as if the operator had clicked, and an address longer than the field
        // allows would be stored back cut short.
        const QScopedValueRollback silence(m_remplissage, true);
        m_outil->setChecked(m_messages.Reglages.Outil);
        m_url->setText(m_messages.Reglages.URL);
        m_defaut->setText(m_messages.Reglages.Defaut);
    }
    // Needed in addition to Message_URLChange: setting an empty address in an empty field emits no
    // signal, and the test button would stay enabled.
    m_test->setEnabled(!m_url->text().isEmpty());
}

void TPageMessages::RemplirListeEvenements()
{
    // Like the three methods after it, this only forwards to the weekly editor, which holds the
    // combo and the day grid.
    m_editeur->Remplir();
}

void TPageMessages::AfficherEvenement(int index, bool selectionner)
{
    m_editeur->Afficher(index, selectionner);
}

void TPageMessages::AfficherEvenementEnCours(int index)
{
    m_editeur->AfficherEnCours(index);
}

void TPageMessages::DesactiverEditeur(bool effacer)
{
    m_editeur->Desactiver(effacer);
}

// --- The post's settings ---------------------------------------------------------

void TPageMessages::Message_OutilClick()
{
    // The time is taken from TEmissions, so the change is dated by the same clock as the planning.
    if (!m_remplissage)
        m_messages.ChangerOutil(m_outil->isChecked(), m_emissions.Maintenant());
}

void TPageMessages::Message_URLChange()
{
    // Stands outside the test on m_remplissage, because the button must follow the address even
    // while the page fills it.
    m_test->setEnabled(!m_url->text().isEmpty());
    if (!m_remplissage)
        m_messages.Reglages.URL = m_url->text();
}

// Sends a request and changes nothing here. The password is escaped because a bare quote in it
// would end the PHP string early, and the address loses the spaces around it.
void TPageMessages::EnvoiURLMessageClick()
{
    // The script holds its password between single quotes.
    emit afficherScript({.Ressource = kRessourceScript,
                         .Recherche = QStringLiteral("*"),
                         .Remplacement = EchapperChainePHP(m_messages.MotDePasseMessages),
                         .NomPropose = kNomScript,
                         .Url = m_url->text().trimmed()});
}

// --- Message of the moment, next message, planning ----------------------------------

void TPageMessages::AfficherMessageEnCours(const QString &texte)
{
    // Setting the same text again would lose the cursor position and any selection the operator
    // made to copy the message.
    if (m_enCours->text() != texte)
        m_enCours->setText(texte);
}

void TPageMessages::AfficherProchainMessage(const TProchainEvenement &prochain)
{
    m_prochain->setText(prochain.Nom);
    m_heureProchain->setText(prochain.Quand);
}

void TPageMessages::planningRecalcule(int type)
{
    // Recalculations of other types are skipped, as replacing the text would also send the reader
    // back to the top of the planning.
    if (type == kTypeEvenements)
        m_planning->setPlainText(m_emissions.TextePlanningEvenements());
}

} // namespace ondi
