#include "titling/ui/messages_page.h"

#include "foundation/dates.h"
#include "foundation/texts.h"
#include "foundation/translation_registry.h"
#include "foundation/ui/page_widgets.h"
#include "foundation/urls.h"
#include "titling/ui/day_grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ondi {
namespace {

constexpr int kLongueurMessage = 255;

const QColor kVert(0, 128, 0);
const QColor kMarron(128, 0, 0);

// The main window's tab caption of this page.
constexpr int kTexteOngletMessages = 413;

const QString kRessourceScript = QStringLiteral("PHPMessages");
const QString kNomScript = QStringLiteral("phpmessages.php");

// A text the editor may add or rename to (uniqueness is checked apart).
bool texteAjoutable(const QString &texte)
{
    return !texte.isEmpty() && !texte.startsWith(u'#') && !texte.startsWith(u'-');
}

} // namespace

TPageMessages::TPageMessages(TEmissions &emissions, TMessagesPersonnalises &messages, QWidget *parent)
    : QWidget(parent)
    , confirmation(ConfirmerParBoite)
    , m_emissions(emissions)
    , m_messages(messages)
{
    setObjectName(QStringLiteral("PageMessages"));
    construire();
    RegistreTraduction().Inscrire(this, [this] { appliquerLangue(); });
    RegistreTraduction().InscrireActualisation(this, [this] {
        // The day named in the information label may have changed.
        m_info->clear();
        // The week's text is written with the language's day names.
        m_emissions.LancerCalculPlanning(kTypeEvenements);
    });
    connect(&m_emissions, &TEmissions::PlanningRecalcule, this, &TPageMessages::planningRecalcule);
    connect(&m_messages, &TMessagesPersonnalises::MessageEnCours, this, &TPageMessages::AfficherMessageEnCours);
    connect(&m_messages, &TMessagesPersonnalises::ProchainMessage, this, &TPageMessages::AfficherProchainMessage);
    m_planning->setPlainText(m_emissions.TextePlanningEvenements());
    Recharger();
    RemplirListeEvenements();
}

TPageMessages::~TPageMessages() = default;

void TPageMessages::construire()
{
    auto *racine = new QVBoxLayout(this);

    // The post's settings.
    m_outil = new QCheckBox;
    m_outil->setObjectName(QStringLiteral("Message_Outil"));
    connect(m_outil, &QCheckBox::toggled, this, &TPageMessages::Message_OutilClick);
    m_url = new QLineEdit;
    m_url->setObjectName(QStringLiteral("Message_URL"));
    m_url->setMaxLength(kLongueurMaxURLMessage);
    connect(m_url, &QLineEdit::textChanged, this, &TPageMessages::Message_URLChange);
    m_test = Bouton(QStringLiteral("Message_URLTest"), QString());
    m_php = Bouton(QStringLiteral("EnvoiURLMessage"), QString());
    connect(m_php, &QPushButton::clicked, this, &TPageMessages::EnvoiURLMessageClick);
    m_defaut = new QLineEdit;
    m_defaut->setObjectName(QStringLiteral("Message_Defaut"));
    connect(m_defaut, &QLineEdit::textChanged, this, [this](const QString &texte) {
        if (!m_remplissage)
            m_messages.Reglages.Defaut = texte;
    });
    m_enCours = new QLineEdit;
    m_enCours->setObjectName(QStringLiteral("MessageEnCours"));
    m_enCours->setReadOnly(true);
    m_heureProchain = LabelInformation(QStringLiteral("HeureProchainMessage"));
    m_heureProchain->setWordWrap(false);
    m_prochain = LabelInformation(QStringLiteral("Prochain_Message"));

    auto *reglages = new QGridLayout;
    reglages->addWidget(m_outil, 0, 0);
    m_labelURL = Etiquette(QString(), m_url);
    reglages->addWidget(m_labelURL, 0, 1);
    reglages->addWidget(m_url, 0, 2);
    reglages->addWidget(m_test, 0, 3);
    reglages->addWidget(m_php, 0, 4);
    m_labelDefaut = Etiquette(QString(), m_defaut);
    reglages->addWidget(m_labelDefaut, 1, 1);
    reglages->addWidget(m_defaut, 1, 2, 1, 3);
    reglages->addWidget(m_enCours, 2, 1, 1, 4);
    reglages->addWidget(m_heureProchain, 3, 1);
    reglages->addWidget(m_prochain, 3, 2, 1, 3);
    reglages->setColumnStretch(2, 1);
    racine->addLayout(reglages);

    m_classeur = new QTabWidget;
    m_classeur->setObjectName(QStringLiteral("ClasseurMessages"));
    racine->addWidget(m_classeur, 1);

    auto *onglet = new QWidget;
    onglet->setObjectName(QStringLiteral("OngletMessages"));
    m_classeur->addTab(onglet, QString());
    auto *editeur = new QVBoxLayout(onglet);

    m_liste = new QComboBox;
    m_liste->setObjectName(QStringLiteral("ListeEvenements"));
    m_liste->setEditable(true);
    // The buttons decide what a typed text becomes, never the Enter key.
    m_liste->setInsertPolicy(QComboBox::NoInsert);
    m_liste->lineEdit()->setMaxLength(kLongueurMessage);
    m_liste->lineEdit()->installEventFilter(this);
    m_liste->installEventFilter(this);
    connect(m_liste, &QComboBox::editTextChanged, this, [this] { ListeEvenementsChange(); });
    m_ajouter = Bouton(QStringLiteral("Ajouter"), QString());
    m_renommer = Bouton(QStringLiteral("Renommer"), QString());
    m_supprimer = Bouton(QStringLiteral("Supprimer"), QString());
    connect(m_ajouter, &QPushButton::clicked, this, &TPageMessages::AjouterClick);
    connect(m_renommer, &QPushButton::clicked, this, &TPageMessages::RenommerClick);
    connect(m_supprimer, &QPushButton::clicked, this, &TPageMessages::SupprimerClick);
    auto *ligneListe = new QHBoxLayout;
    ligneListe->addWidget(m_liste, 1);
    ligneListe->addWidget(m_ajouter);
    ligneListe->addWidget(m_renommer);
    ligneListe->addWidget(m_supprimer);
    editeur->addLayout(ligneListe);

    m_grille = new TGrilleJours(QStringLiteral("Check"), QStringLiteral("Edit"));
    connect(m_grille, &TGrilleJours::BoiteCliquee, this, &TPageMessages::CheckLundiClick);
    connect(m_grille, &TGrilleJours::ChampModifie, this, &TPageMessages::EditLundiChange);
    connect(m_grille, &TGrilleJours::ChampEntre, this, &TPageMessages::EditLundiEnter);
    connect(m_grille, &TGrilleJours::Quitte, this, &TPageMessages::CheckLundiExit);
    editeur->addWidget(m_grille);

    m_info = LabelInformation(QStringLiteral("LabelInfo"));
    editeur->addWidget(m_info);
    editeur->addStretch(1);

    m_planning = new QPlainTextEdit;
    m_planning->setObjectName(QStringLiteral("PlanningEvenements"));
    m_planning->setReadOnly(true);
    m_planning->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_classeur->addTab(m_planning, QString());
}

void TPageMessages::appliquerLangue()
{
    setWindowTitle(Texte(kTexteOngletMessages));
    m_outil->setText(Texte(88));
    Legender(m_labelURL, Texte(138));
    m_url->setPlaceholderText(Texte(664));
    m_url->setToolTip(Texte(664));
    m_test->setText(Texte(651));
    m_test->setAccessibleName(Texte(666));
    m_php->setText(Texte(653));
    m_php->setAccessibleName(Texte(667));
    Legender(m_labelDefaut, Texte(89));
    m_enCours->setToolTip(Texte(665));
    m_enCours->setPlaceholderText(Texte(665));
    m_enCours->setAccessibleName(Texte(665));
    m_classeur->setTabText(0, Texte(90));
    m_classeur->setTabText(1, Texte(91));
    m_liste->setToolTip(Texte(93));
    m_liste->setAccessibleName(Texte(93));
    m_ajouter->setText(Texte(668));
    m_renommer->setText(Texte(669));
    m_supprimer->setText(Texte(670));
    m_planning->setAccessibleName(Texte(91));
}

// --- Filling -------------------------------------------------------------------

void TPageMessages::Recharger()
{
    {
        const QScopedValueRollback silence(m_remplissage, true);
        m_outil->setChecked(m_messages.Reglages.Outil);
        m_url->setText(m_messages.Reglages.URL);
        m_defaut->setText(m_messages.Reglages.Defaut);
    }
    m_test->setEnabled(!m_url->text().isEmpty());
}

void TPageMessages::RemplirListeEvenements()
{
    {
        const QScopedValueRollback silence(m_remplissage, true);
        m_liste->clear();
        for (const TEvenement &e : std::as_const(m_emissions.Evenements))
            m_liste->addItem(e.Nom);
        m_liste->setCurrentIndex(-1);
        m_liste->clearEditText();
    }
    if (!m_emissions.Evenements.isEmpty()) {
        AfficherEvenement(0, true);
    } else {
        m_emissions.EvenementAffiche = -1;
        DesactiverEditeur(true);
        actualiserBoutons(-1);
    }
}

void TPageMessages::AfficherEvenement(int index, bool selectionner)
{
    if (!indexValide(index))
        return;
    {
        const QScopedValueRollback silence(m_remplissage, true);
        m_emissions.EvenementAffiche = index;
        const TEvenement &e = m_emissions.Evenements[index];
        m_info->setEnabled(true);
        m_grille->Activer(true);
        m_grille->Afficher(e.Jours);
        if (selectionner) {
            m_liste->setCurrentIndex(index);
            m_liste->setEditText(e.Nom);
        }
    }
    if (selectionner)
        actualiserBoutons(index);
}

void TPageMessages::DesactiverEditeur(bool effacer)
{
    const QScopedValueRollback silence(m_remplissage, true);
    m_info->setEnabled(false);
    m_grille->Activer(false);
    if (effacer)
        m_grille->Effacer();
}

void TPageMessages::actualiserBoutons(int trouve)
{
    if (trouve >= 0) {
        m_ajouter->setEnabled(false);
        m_renommer->setEnabled(false);
        m_supprimer->setEnabled(true);
        return;
    }
    const bool ajoutable = texteAjoutable(m_liste->currentText().trimmed());
    m_ajouter->setEnabled(ajoutable);
    m_renommer->setEnabled(ajoutable && indexValide(m_emissions.EvenementAffiche));
    m_supprimer->setEnabled(false);
}

// --- The message combo and its buttons -------------------------------------------

void TPageMessages::ListeEvenementsChange()
{
    if (m_remplissage)
        return;
    const int trouve = chercherEvenement(m_liste->currentText().trimmed());
    if (trouve >= 0)
        AfficherEvenement(trouve, false);
    else
        DesactiverEditeur(false);
    actualiserBoutons(trouve);
}

void TPageMessages::AjouterClick()
{
    const QString texte = m_liste->currentText().trimmed().left(kLongueurMessage);
    if (!texteAjoutable(texte) || chercherEvenement(texte) >= 0)
        return;
    TEvenement e;
    e.Nom = texte;
    m_emissions.Evenements.append(e);
    m_emissions.SauvegarderEvenements(kTypeEvenements);
    {
        const QScopedValueRollback silence(m_remplissage, true);
        m_liste->addItem(texte);
    }
    AfficherEvenement(int(m_emissions.Evenements.size()) - 1, true);
}

void TPageMessages::RenommerClick()
{
    const int index = m_emissions.EvenementAffiche;
    const QString tape = m_liste->currentText();
    const QString texte = tape.trimmed().left(kLongueurMessage);
    if (!indexValide(index) || !texteAjoutable(texte) || chercherEvenement(texte) >= 0)
        return;
    m_emissions.Evenements[index].Nom = texte;
    {
        const QScopedValueRollback silence(m_remplissage, true);
        if (index < m_liste->count())
            m_liste->setItemText(index, tape);
    }
    m_emissions.SauvegarderEvenements(kTypeEvenements);
    AfficherEvenement(index, true);
}

void TPageMessages::SupprimerClick()
{
    const int index = m_emissions.EvenementAffiche;
    if (!indexValide(index))
        return;
    if (!confirmation || !confirmation(this, u'\n' + Texte(95)))
        return;
    m_emissions.Evenements.removeAt(index);
    m_emissions.EvenementAffiche = -1;
    m_emissions.SauvegarderEvenements(kTypeEvenements);
    {
        const QScopedValueRollback silence(m_remplissage, true);
        if (index < m_liste->count())
            m_liste->removeItem(index);
    }
    const int reste = int(m_emissions.Evenements.size());
    if (reste > 0) {
        AfficherEvenement(std::min(index, reste - 1), true);
        return;
    }
    DesactiverEditeur(true);
    {
        const QScopedValueRollback silence(m_remplissage, true);
        m_liste->clear();
        m_liste->clearEditText();
    }
    m_emissions.EvenementAffiche = -1;
    actualiserBoutons(-1);
    m_liste->setFocus();
}

// --- The days ----------------------------------------------------------------------

void TPageMessages::CheckLundiClick(int jour)
{
    if (m_remplissage || !indexValide(m_emissions.EvenementAffiche))
        return;
    m_grille->LireActifs(m_emissions.Evenements[m_emissions.EvenementAffiche].Jours);
    EditLundiChange(jour);
}

void TPageMessages::EditLundiChange(int jour)
{
    if (m_remplissage || jour < 0 || jour > 6 || !indexValide(m_emissions.EvenementAffiche))
        return;
    TPlageJour &plage = m_emissions.Evenements[m_emissions.EvenementAffiche].Jours[std::size_t(jour)];
    const QString nomJour = NomsJours().value(jour);
    int debut = -1;
    int fin = -1;
    if (AnalyserPlageHoraire(m_grille->champ(jour)->text(), debut, fin)) {
        const QString chevauchement = m_emissions.ChevauchementEvenement(jour, debut, fin);
        if (chevauchement.isEmpty()) {
            plage.Debut = debut;
            plage.Fin = fin;
            informer(Texte(38).replace(u'%', nomJour), kVert);
        } else {
            plage.Debut = -1;
            plage.Fin = -1;
            informer(chevauchement, kMarron);
        }
    } else {
        plage.Debut = -1;
        plage.Fin = -1;
        informer(Texte(39).replace(u'%', nomJour), kMarron);
    }
    m_emissions.ProgrammerSauvegardeDifferee(kTypeEvenements);
}

void TPageMessages::EditLundiEnter(int jour)
{
    EditLundiChange(jour);
}

void TPageMessages::CheckLundiExit()
{
    m_info->clear();
}

void TPageMessages::informer(const QString &texte, const QColor &couleur)
{
    QPalette palette = m_info->palette();
    palette.setColor(QPalette::WindowText, couleur);
    m_info->setPalette(palette);
    m_info->setText(texte);
}

// --- The post's settings ---------------------------------------------------------

void TPageMessages::Message_OutilClick()
{
    if (!m_remplissage)
        m_messages.ChangerOutil(m_outil->isChecked(), m_emissions.Maintenant());
}

void TPageMessages::Message_URLChange()
{
    m_test->setEnabled(!m_url->text().isEmpty());
    if (!m_remplissage)
        m_messages.Reglages.URL = m_url->text();
}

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
    if (type == kTypeEvenements)
        m_planning->setPlainText(m_emissions.TextePlanningEvenements());
}

bool TPageMessages::eventFilter(QObject *objet, QEvent *evenement)
{
    if ((objet == m_liste || objet == m_liste->lineEdit()) && evenement->type() == QEvent::KeyPress) {
        const int touche = static_cast<QKeyEvent *>(evenement)->key();
        if (touche == Qt::Key_Return || touche == Qt::Key_Enter)
            return true; // ListeEvenementsKeyPress
    }
    return QWidget::eventFilter(objet, evenement);
}

// --- Helpers -------------------------------------------------------------------

bool TPageMessages::indexValide(int index) const
{
    return index >= 0 && index < m_emissions.Evenements.size();
}

int TPageMessages::chercherEvenement(const QString &texte) const
{
    if (texte.isEmpty())
        return -1;
    // Case counts: "Flash" and "flash" are two messages.
    const auto &evenements = m_emissions.Evenements;
    for (qsizetype i = 0; i < evenements.size(); ++i) {
        if (evenements[i].Nom == texte)
            return int(i);
    }
    return -1;
}

} // namespace ondi
