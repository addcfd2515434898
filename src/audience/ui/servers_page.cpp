/*
 * Builds the servers page and moves data between its widgets, the server list and the polling
 * settings. A server is edited in the panel and written only on a save: an edit marks the editor,
 * then enregistrerServeur copies the fields into the list, stores it and emits listeModifiee. The
 * tool and alert boxes work the other way, each change going straight into m_reglages. Loading
 * sets those same widgets under m_chargement, which keeps their handlers from writing back. The
 * list's colours are read from the servers at each paint, so a repaint is enough to show a new
 * state.
 */
#include "audience/ui/servers_page.h"

#include "audience/audience_settings.h"
#include "foundation/texts.h"
#include "foundation/translation_registry.h"
#include "foundation/ui/dialogs.h"
#include "foundation/ui/caption_table.h"
#include "foundation/ui/page_widgets.h"
#include "foundation/urls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace ondi {
namespace {

// The position in this list is the server type: the combo box's index is stored as TypeServeur and
// compared with the kType constants. Moving an entry would change the meaning of servers already
// stored.
const QStringList kTypes = {QStringLiteral("Shoutcast"), QStringLiteral("Icecast"), QStringLiteral("Steamcast"),
                            QStringLiteral("Radionomy"), QStringLiteral("Shoutcast 2")};

// The page's captions.
constexpr int kTexteServeurs = 141;
constexpr int kTexteAjouter = 186;
constexpr int kTexteSupprimerServeur = 198;
constexpr int kTexteActif = 199;
constexpr int kTexteType = 200;
constexpr int kTexteOutil = 550;
constexpr int kTexteForcer = 247;
constexpr int kTexteAlerte = 248;
constexpr int kTexteAlertesFenetre = 249;
constexpr int kTexteAlertesURL = 250;
constexpr int kTextePseudo = 700;
constexpr int kTexteAdresse = 701;
constexpr int kTexteLogin = 702;
// Takes the place of kTexteLogin while the type is Radionomy, as kTexteIdentifiant does for
// kTexteMontage with Shoutcast 2.
constexpr int kTexteRadioUID = 703;
constexpr int kTextePasse = 704;
constexpr int kTexteTester = 705;
constexpr int kTexteOrdinateur = 706;
constexpr int kTexteParScript = 707;
constexpr int kTextePHP = 708;
constexpr int kTexteIntervalle = 709;
// Names for the screen reader only: the captions say too little.
constexpr int kNomListe = 710;
constexpr int kNomURL = 711;
// Two buttons share the caption kTexteTester and two share kTextePHP, so a name of its own tells
// each one apart.
constexpr int kNomTestAdresse = 712;
constexpr int kNomTestURL = 713;
constexpr int kNomPHP = 714;
constexpr int kNomAlertesURL = 715;
constexpr int kNomAlertesPHP = 717;
// The caption of the failing polls before the alert.
constexpr int kTexteAlertesPannes = 716;

// The reminder to watch the bandwidth when every server is asked from here.
constexpr int kTexteNoticeDirect = 551;
constexpr int kTexteIdentifiant = 316;
constexpr int kTexteMontage = 52;
constexpr int kTexteVide = 79;
constexpr int kTexteSupprimer = 87;
constexpr int kTexteValider = 69;

const QString kRessourceScript = QStringLiteral("PHPAnalyse");
const QString kNomScript = QStringLiteral("phpanalyse.php");
const QString kRessourceScriptAlerte = QStringLiteral("PHPALERTE_SERVEURS");
const QString kNomScriptAlerte = QStringLiteral("php_alerte_serveurs.php");

// Takes a field and its label together, so that both grey out as one. The pointers must not be
// null.
void activer(std::initializer_list<QWidget *> controles, bool actif)
{
    for (QWidget *controle : controles)
        controle->setEnabled(actif);
}

} // namespace

// ---------------------------------------------------------------------------

TDessinServeursAudience::TDessinServeursAudience(const TListe<TServeur> &serveurs, QObject *parent)
    : TDessinListe(parent)
    , m_serveurs(serveurs)
{
}

// Colours a line by the server's last result: dark green for kEtatOK, red for a state from 0 up to
// but not including kEtatOK. An inactive server, or one with a negative state, keeps the ordinary
// colour.
void TDessinServeursAudience::habiller(int ligne, Apparence &a) const
{
    if (ligne < 0 || ligne >= m_serveurs.elements.size())
        return;
    const TServeur &s = m_serveurs.elements.at(ligne);
    if (s.Actif && s.Etat == TPageServeursAudience::kEtatOK)
        a.texte = QColor(Qt::darkGreen);
    else if (s.Actif && s.Etat >= 0 && s.Etat < TPageServeursAudience::kEtatOK)
        a.texte = QColor(Qt::red);
}

// ---------------------------------------------------------------------------

TPageServeursAudience::TPageServeursAudience(TListesAudience &listes, TReglagesAudience &reglages, QWidget *parent)
    : QWidget(parent)
    , m_listes(listes)
    , m_reglages(reglages)
{
    setObjectName(QStringLiteral("PageServeursAudience"));
    m_legendes.Legende(static_cast<QWidget *>(this), kTexteServeurs);
    // The widgets must exist before the next two steps: the adapter keeps a reference to m_champs
    // and the editor is handed the pointers in it.
    construire();

    m_adaptateur = std::make_unique<TAdaptateurServeursAudience>(m_listes, m_champs, *this);
    m_editeur = std::make_unique<TEditeurListe>(*m_adaptateur,
                                                ControlesListe{m_champs.Serveurs_Panel, m_champs.Serveurs_Liste,
                                                               m_champs.Serveurs_Valider, m_champs.Serveurs_Ajouter,
                                                               m_champs.Serveurs_Supprimer});
    // Started only once m_editeur is set. Ticking Serveurs_Actif while the panel is filled leads
    // to Serveurs_ActifClick, which goes through that pointer.
    m_editeur->Demarrer();

    ChargerReglages();

    m_legendes.Inscrire(this);
    // The captions that depend on the type of the server shown (mount or
    // stream identifier, login or radio UID) follow it again. The rules
    // alone: a change of language is no edit of the server.
    RegistreTraduction().InscrireActualisation(this, [this] {
        // An empty panel has index -1 and keeps the captions that vider gave it.
        if (m_champs.Serveurs_Type->currentIndex() >= 0)
            appliquerType(m_champs.Serveurs_Type->currentIndex());
    });
}

TPageServeursAudience::~TPageServeursAudience() = default;

void TPageServeursAudience::construire()
{
    TChampsServeursAudience &c = m_champs;

    c.Serveurs_Liste = new QListWidget;
    c.Serveurs_Liste->setObjectName(QStringLiteral("Serveurs_Liste"));
    // A view does not own its delegate, so the list box is given as parent to delete it. The
    // delegate holds a reference to the live list, not a copy.
    c.Serveurs_Liste->setItemDelegate(new TDessinServeursAudience(m_listes.Serveurs, c.Serveurs_Liste));
    // Lets eventFilter catch the Delete key before the list box does.
    c.Serveurs_Liste->installEventFilter(this);
    m_legendes.Nom(c.Serveurs_Liste, kNomListe);
    c.Serveurs_Ajouter = m_legendes.Legende(Bouton(QStringLiteral("Serveurs_Ajouter"), {}), kTexteAjouter);
    c.Serveurs_Supprimer = m_legendes.Legende(Bouton(QStringLiteral("Serveurs_Supprimer"), {}), kTexteSupprimerServeur);
    // The Delete key ends in the same handler, which is why the checks are made there and not left
    // to the button.
    connect(c.Serveurs_Supprimer, &QPushButton::clicked, this, &TPageServeursAudience::Serveurs_SupprimerClick);

    auto *gauche = new QVBoxLayout;
    gauche->addWidget(c.Serveurs_Liste, 1);
    auto *boutons = new QHBoxLayout;
    boutons->addWidget(c.Serveurs_Ajouter);
    boutons->addWidget(c.Serveurs_Supprimer);
    gauche->addLayout(boutons);

    auto *droite = new QVBoxLayout;
    droite->addWidget(construirePanel());
    droite->addWidget(construireOutil());
    droite->addWidget(construireAlertes());
    droite->addStretch(1);

    // The widgets made without a parent get one here: installing a layout on the page hands it
    // what the nested layouts hold. The right column takes twice the stretch of the list.
    auto *disposition = new QHBoxLayout(this);
    disposition->addLayout(gauche, 1);
    disposition->addLayout(droite, 2);
}

QWidget *TPageServeursAudience::construirePanel()
{
    TChampsServeursAudience &c = m_champs;

    c.Serveurs_Panel = new QWidget;
    c.Serveurs_Panel->setObjectName(QStringLiteral("Serveurs_Panel"));

    c.Serveurs_Actif = new QCheckBox;
    c.Serveurs_Actif->setObjectName(QStringLiteral("Serveurs_Actif"));
    m_legendes.Legende(c.Serveurs_Actif, kTexteActif);
    m_legendes.Nom(c.Serveurs_Actif, kTexteActif);
    // Unlike textEdited below, toggled also fires when the program changes the box, so
    // remplirChamps can reach this handler too.
    connect(c.Serveurs_Actif, &QCheckBox::toggled, this, &TPageServeursAudience::Serveurs_ActifClick);

    c.Serveurs_Type = new QComboBox;
    c.Serveurs_Type->setObjectName(QStringLiteral("Serveurs_Type"));
    c.Serveurs_Type->addItems(kTypes);
    c.Serveurs_TypeLabel = m_legendes.Etiquette(kTexteType, c.Serveurs_Type);
    // activated fires on the user's choice only. Filling the panel with setCurrentIndex does not
    // come through here, so remplirChamps calls appliquerType itself.
    connect(c.Serveurs_Type, &QComboBox::activated, this, &TPageServeursAudience::Serveurs_TypeSelect);

    c.Serveurs_Pseudo = EditionNommee(QStringLiteral("Serveurs_Pseudo"));
    c.Serveurs_PseudoLabel = m_legendes.Etiquette(kTextePseudo, c.Serveurs_Pseudo);
    c.Serveurs_Adresse = EditionNommee(QStringLiteral("Serveurs_Adresse"));
    c.Serveurs_AdresseLabel = m_legendes.Etiquette(kTexteAdresse, c.Serveurs_Adresse);
    c.Serveurs_AdresseTest = m_legendes.Legende(Bouton(QStringLiteral("Serveurs_AdresseTest"), {}), kTexteTester);
    m_legendes.Nom(c.Serveurs_AdresseTest, kNomTestAdresse);
    c.Serveurs_Login = EditionNommee(QStringLiteral("Serveurs_Login"));
    c.Serveurs_LoginLabel = m_legendes.Etiquette(kTexteLogin, c.Serveurs_Login);
    c.Serveurs_Passe = EditionMotDePasse(QStringLiteral("Serveurs_Passe"));
    c.Serveurs_PasseLabel = m_legendes.Etiquette(kTextePasse, c.Serveurs_Passe);
    c.Serveurs_Montage = EditionNommee(QStringLiteral("Serveurs_Montage"));
    c.Serveurs_MontageLabel = m_legendes.Etiquette(kTexteMontage, c.Serveurs_Montage);

    // textEdited leaves out setText, so showing another server does not count as an edit of these
    // fields.
    for (QLineEdit *e : {c.Serveurs_Pseudo, c.Serveurs_Adresse, c.Serveurs_Login, c.Serveurs_Passe, c.Serveurs_Montage})
        connect(e, &QLineEdit::textEdited, this, &TPageServeursAudience::Serveurs_ActifClick);
    // Filling the panel changes the address too: its colour follows.
    connect(c.Serveurs_Adresse, &QLineEdit::textChanged, this, &TPageServeursAudience::actualiserAdresse);

    c.Serveurs_Valider = m_legendes.Legende(Bouton(QStringLiteral("Serveurs_Valider"), {}), kTexteValider);

    auto *formulaire = new QGridLayout(c.Serveurs_Panel);
    // The page's margins frame the form: its fields line up with the boxes
    // under it.
    formulaire->setContentsMargins(0, 0, 0, 0);
    // Column 0 holds the labels, column 1 the fields, which take the spare width, and column 2 the
    // buttons. The check box carries its own caption and needs no label.
    formulaire->addWidget(c.Serveurs_Actif, 0, 1);
    formulaire->addWidget(c.Serveurs_TypeLabel, 1, 0);
    formulaire->addWidget(c.Serveurs_Type, 1, 1);
    formulaire->addWidget(c.Serveurs_PseudoLabel, 2, 0);
    formulaire->addWidget(c.Serveurs_Pseudo, 2, 1);
    formulaire->addWidget(c.Serveurs_AdresseLabel, 3, 0);
    formulaire->addWidget(c.Serveurs_Adresse, 3, 1);
    formulaire->addWidget(c.Serveurs_AdresseTest, 3, 2);
    formulaire->addWidget(c.Serveurs_LoginLabel, 4, 0);
    formulaire->addWidget(c.Serveurs_Login, 4, 1);
    formulaire->addWidget(c.Serveurs_PasseLabel, 5, 0);
    formulaire->addWidget(c.Serveurs_Passe, 5, 1);
    formulaire->addWidget(c.Serveurs_MontageLabel, 6, 0);
    formulaire->addWidget(c.Serveurs_Montage, 6, 1);
    formulaire->addWidget(c.Serveurs_Valider, 7, 2, Qt::AlignRight);
    formulaire->setColumnStretch(1, 1);
    return c.Serveurs_Panel;
}

QWidget *TPageServeursAudience::construireOutil()
{
    TChampsServeursAudience &c = m_champs;

    c.Serveurs_Outil = new QGroupBox;
    c.Serveurs_Outil->setObjectName(QStringLiteral("Serveurs_Outil"));
    m_legendes.Legende(c.Serveurs_Outil, kTexteOutil);
    // A box made checkable starts out ticked. It is unticked before the handler is connected, so
    // this default is not taken for the user's choice.
    c.Serveurs_Outil->setCheckable(true);
    c.Serveurs_Outil->setChecked(false);
    // Connected after the box's own handler, which re-enables every child.
    connect(c.Serveurs_Outil, &QGroupBox::toggled, this, &TPageServeursAudience::Serveurs_OutilClick);

    c.Serveurs_Ordinateur = new QRadioButton;
    c.Serveurs_Ordinateur->setObjectName(QStringLiteral("Serveurs_Ordinateur"));
    c.Serveurs_Serveur = new QRadioButton;
    c.Serveurs_Serveur->setObjectName(QStringLiteral("Serveurs_Serveur"));
    m_legendes.Legende(c.Serveurs_Ordinateur, kTexteOrdinateur);
    m_legendes.Nom(c.Serveurs_Ordinateur, kTexteOrdinateur);
    m_legendes.Legende(c.Serveurs_Serveur, kTexteParScript);
    m_legendes.Nom(c.Serveurs_Serveur, kTexteParScript);
    // Ticked before the connection below, so the default does not reach the settings. The two
    // buttons exclude each other because they end up with the same parent, so moving one into a
    // container of its own would break that.
    c.Serveurs_Ordinateur->setChecked(true);
    // The two buttons are exclusive: one toggle per change of mode.
    connect(c.Serveurs_Ordinateur, &QRadioButton::toggled, this, &TPageServeursAudience::Serveurs_OrdinateurClick);

    c.Serveurs_URLEnvoi = EditionNommee(QStringLiteral("Serveurs_URLEnvoi"));
    m_legendes.Nom(c.Serveurs_URLEnvoi, kNomURL);
    c.Serveurs_URLEnvoiTest = m_legendes.Legende(Bouton(QStringLiteral("Serveurs_URLEnvoiTest"), {}), kTexteTester);
    m_legendes.Nom(c.Serveurs_URLEnvoiTest, kNomTestURL);
    c.Serveurs_EnvoiPHP = m_legendes.Legende(Bouton(QStringLiteral("Serveurs_EnvoiPHP"), {}), kTextePHP);
    m_legendes.Nom(c.Serveurs_EnvoiPHP, kNomPHP);
    connect(c.Serveurs_URLEnvoi, &QLineEdit::textChanged, this, &TPageServeursAudience::Serveurs_URLEnvoiChange);
    connect(c.Serveurs_EnvoiPHP, &QPushButton::clicked, this, &TPageServeursAudience::Serveurs_EnvoiPHPClick);

    c.Serveurs_LabelPanel = m_legendes.Legende(LabelInformation(QStringLiteral("Serveurs_LabelPanel")),
                                               kTexteNoticeDirect);

    c.Serveurs_Intervalle = new QSpinBox;
    c.Serveurs_Intervalle->setObjectName(QStringLiteral("Serveurs_Intervalle"));
    // The range comes before the value: a spin box starts at 0 to 99 and would clamp a larger
    // default. The signal is connected last, so neither call reaches the settings.
    c.Serveurs_Intervalle->setRange(kIntervalleMin, kIntervalleMax);
    c.Serveurs_Intervalle->setValue(TReglagesAudience{}.Intervalle);
    c.Serveurs_IntervalleLabel = m_legendes.Etiquette(kTexteIntervalle, c.Serveurs_Intervalle);
    connect(c.Serveurs_Intervalle, &QSpinBox::valueChanged, this,
            &TPageServeursAudience::Serveurs_IntervalleChangingEx);

    c.Serveurs_ForcerMAJ = m_legendes.Legende(Bouton(QStringLiteral("Serveurs_ForcerMAJ"), {}), kTexteForcer);
    // The filter notes the modifier keys of the event behind a click, which the clicked signal
    // does not carry.
    c.Serveurs_ForcerMAJ->installEventFilter(this);
    connect(c.Serveurs_ForcerMAJ, &QPushButton::clicked, this, &TPageServeursAudience::Serveurs_ForcerMAJClick);

    // Every control is a direct child of the box, which greys them out
    // while it is unticked.
    auto *grille = new QGridLayout(c.Serveurs_Outil);
    // Four columns: the first button and the reminder span them all, while the script's row uses
    // one each for the button, the address, its test and the PHP button.
    grille->addWidget(c.Serveurs_Ordinateur, 0, 0, 1, 4);
    grille->addWidget(c.Serveurs_Serveur, 1, 0);
    grille->addWidget(c.Serveurs_URLEnvoi, 1, 1);
    grille->addWidget(c.Serveurs_URLEnvoiTest, 1, 2);
    grille->addWidget(c.Serveurs_EnvoiPHP, 1, 3);
    grille->addWidget(c.Serveurs_LabelPanel, 2, 0, 1, 4);
    grille->addWidget(c.Serveurs_IntervalleLabel, 3, 0);
    grille->addWidget(c.Serveurs_Intervalle, 3, 1, Qt::AlignLeft);
    grille->addWidget(c.Serveurs_ForcerMAJ, 3, 3);
    grille->setColumnStretch(1, 1);
    return c.Serveurs_Outil;
}

QWidget *TPageServeursAudience::construireAlertes()
{
    TChampsServeursAudience &c = m_champs;

    c.Serveurs_Alertes = new QGroupBox;
    c.Serveurs_Alertes->setObjectName(QStringLiteral("Serveurs_Alertes"));
    m_legendes.Legende(c.Serveurs_Alertes, kTexteAlerte);

    // Boxes without text: their captions are labels of their own, which a
    // click toggles like the box.
    c.Serveurs_Alertes1 = new QCheckBox;
    c.Serveurs_Alertes1->setObjectName(QStringLiteral("Serveurs_Alertes1"));
    c.Serveurs_AlertesFenetreLabel = m_legendes.Etiquette(kTexteAlertesFenetre, c.Serveurs_Alertes1);
    c.Serveurs_AlertesFenetreLabel->setObjectName(QStringLiteral("Serveurs_AlertesFenetreLabel"));
    c.Serveurs_Alertes2 = new QCheckBox;
    c.Serveurs_Alertes2->setObjectName(QStringLiteral("Serveurs_Alertes2"));
    c.Serveurs_AlertesURLLabel = m_legendes.Etiquette(kTexteAlertesURL, c.Serveurs_Alertes2);
    c.Serveurs_AlertesURLLabel->setObjectName(QStringLiteral("Serveurs_AlertesURLLabel"));
    // A QLabel has no clicked signal, so eventFilter watches for the mouse release and toggles the
    // box.
    for (QLabel *etiquette : {c.Serveurs_AlertesFenetreLabel, c.Serveurs_AlertesURLLabel})
        etiquette->installEventFilter(this);

    c.Serveurs_AlertesURL = EditionNommee(QStringLiteral("Serveurs_AlertesURL"));
    m_legendes.Nom(c.Serveurs_AlertesURL, kNomAlertesURL);
    c.Serveurs_AlertesPannes = new QSpinBox;
    c.Serveurs_AlertesPannes->setObjectName(QStringLiteral("Serveurs_AlertesPannes"));
    c.Serveurs_AlertesPannes->setRange(kPannesMin, kPannesMax);
    c.Serveurs_AlertesPannes->setValue(TReglagesAlertes{}.Pannes);
    c.Serveurs_AlertesPannesLabel = m_legendes.Etiquette(kTexteAlertesPannes, c.Serveurs_AlertesPannes);
    c.Serveurs_AlertesPannesLabel->setObjectName(QStringLiteral("Serveurs_AlertesPannesLabel"));
    c.Serveurs_AlertesPHP = m_legendes.Legende(Bouton(QStringLiteral("Serveurs_AlertesPHP"), {}), kTextePHP);
    m_legendes.Nom(c.Serveurs_AlertesPHP, kNomAlertesPHP);

    // One handler serves all four controls and copies them all at once. It is connected after the
    // defaults are set, which would otherwise be written over the settings.
    connect(c.Serveurs_Alertes1, &QCheckBox::toggled, this, &TPageServeursAudience::Serveurs_AlertesChange);
    connect(c.Serveurs_Alertes2, &QCheckBox::toggled, this, &TPageServeursAudience::Serveurs_AlertesChange);
    connect(c.Serveurs_AlertesURL, &QLineEdit::textChanged, this, &TPageServeursAudience::Serveurs_AlertesChange);
    connect(c.Serveurs_AlertesPannes, &QSpinBox::valueChanged, this, &TPageServeursAudience::Serveurs_AlertesChange);
    connect(c.Serveurs_AlertesPHP, &QPushButton::clicked, this, &TPageServeursAudience::Serveurs_AlertesPHPClick);

    auto *grille = new QGridLayout(c.Serveurs_Alertes);
    grille->addWidget(c.Serveurs_Alertes1, 0, 0);
    grille->addWidget(c.Serveurs_AlertesFenetreLabel, 0, 1);
    // The count and its label sit in a layout of their own across columns 2 and 3, above the
    // alert's address and PHP button, so their width does not shape the grid.
    auto *pannes = new QHBoxLayout;
    pannes->addWidget(c.Serveurs_AlertesPannesLabel);
    pannes->addWidget(c.Serveurs_AlertesPannes);
    pannes->addStretch(1);
    grille->addLayout(pannes, 0, 2, 1, 2);
    grille->addWidget(c.Serveurs_Alertes2, 1, 0);
    grille->addWidget(c.Serveurs_AlertesURLLabel, 1, 1);
    grille->addWidget(c.Serveurs_AlertesURL, 1, 2);
    grille->addWidget(c.Serveurs_AlertesPHP, 1, 3);
    grille->setColumnStretch(2, 1);
    return c.Serveurs_Alertes;
}

void TPageServeursAudience::AfficherPremierServeur()
{
    m_editeur->AfficherPremierElement();
}

// ---------------------------------------------------------------------------
// The list and its editor

void TPageServeursAudience::Serveurs_ListeClick()
{
    m_editeur->listeCliquee();
}

void TPageServeursAudience::Serveurs_AjouterClick()
{
    // The button's state carries the limit of kMaxServeurs, so a call that does not come from a
    // click is held to it as well.
    if (m_champs.Serveurs_Ajouter->isEnabled())
        m_editeur->ajouter();
}

// Asks first, then removes the selected server from the list, stores the list and only then tells
// the editor which line has gone. Refusing the prompt changes nothing.
void TPageServeursAudience::Serveurs_SupprimerClick()
{
    TChampsServeursAudience &c = m_champs;
    auto &serveurs = m_listes.Serveurs.elements;
    const int ligne = c.Serveurs_Liste->currentRow();
    // The Delete key arrives here even when the button is greyed or no line is selected, in which
    // case currentRow is -1.
    if (!c.Serveurs_Supprimer->isEnabled() || ligne < 0 || ligne >= serveurs.size())
        return;
    if (!ConfirmerParBoite(window(), QLatin1Char('\n') + TexteEnLignes(Texte(kTexteSupprimer))))
        return;

    // serveurs refers to the list itself, so the sizes read further down are those after the
    // removal. From a full list of kMaxServeurs, one fewer remains and adding is possible again.
    serveurs.removeAt(ligne);
    EnregistrerListe(kListeServeurs);
    // The server's statistics stay (the maintenance removes them); its line
    // and panel go, and the neighbour is shown.
    m_editeur->elementSupprime(ligne);
    // The last server gone, there is nothing left to delete.
    c.Serveurs_Supprimer->setEnabled(!serveurs.isEmpty());
    c.Serveurs_Ajouter->setEnabled(serveurs.size() < kMaxServeurs);
    if (c.Serveurs_Liste->isVisible() && c.Serveurs_Liste->isEnabled())
        c.Serveurs_Liste->setFocus();
    emit listeModifiee();
}

bool TPageServeursAudience::Serveurs_ValiderClick()
{
    // The save itself is enregistrerServeur, which the adapter's valider calls.
    return m_editeur->valider();
}

// Copies the panel into the shown server and stores the list. False means either that nothing was
// written (save button greyed, no server shown, address missing) or that storing failed. In the
// latter case the server in memory and its line have changed all the same, and listeModifiee has
// been emitted.
bool TPageServeursAudience::enregistrerServeur()
{
    TChampsServeursAudience &c = m_champs;
    auto &serveurs = m_listes.Serveurs.elements;
    // The editor's tag, not the list box's current row, tells which server the fields belong to.
    const int index = m_editeur->tag();
    if (!c.Serveurs_Valider->isEnabled() || index < 0 || index >= serveurs.size())
        return false;

    // No type selected gives -1, which is stored as 0, the first entry of kTypes.
    const int type = std::max(0, c.Serveurs_Type->currentIndex());
    const QString adresse = c.Serveurs_Adresse->text().trimmed();
    // A server of the audience service is found by its login alone.
    if (adresse.isEmpty() && type != kTypeRadionomy) {
        // The refusal comes before the first assignment, so the stored server stays whole.
        Avertir(window(), TexteEnLignes(Texte(kTexteVide)));
        return false;
    }

    TServeur &serveur = serveurs[index];
    serveur.Adresse = adresse;
    // The login and password are kept exactly as typed, blanks included, while the address, mount
    // and Pseudo are trimmed.
    serveur.Login = c.Serveurs_Login->text();
    serveur.Passe = c.Serveurs_Passe->text();
    serveur.Montage = c.Serveurs_Montage->text().trimmed();
    serveur.Actif = c.Serveurs_Actif->isChecked();
    serveur.Pseudo = c.Serveurs_Pseudo->text().trimmed();
    serveur.TypeServeur = type;
    // Its last result no longer says anything about what is now stored.
    serveur.Etat = kEtatNonTeste;

    const bool enregistre = EnregistrerListe(kListeServeurs);
    // The line's text is taken after the fields are copied, so that NomServeur works on the new
    // values.
    if (QListWidgetItem *ligne = c.Serveurs_Liste->item(index))
        ligne->setText(serveur.NomServeur());
    // The colour depends on the state just reset. Saving under an unchanged name alters nothing in
    // the item, so the repaint has to be asked for.
    c.Serveurs_Liste->viewport()->update();
    emit listeModifiee();
    return enregistre;
}

// Sets which fields a type uses, without marking an edit. Shoutcast takes address and password;
// Icecast and Shoutcast 2 take address, login, password and mount; Steamcast takes address and
// mount; Radionomy takes the login alone. It must run again whenever the panel is filled or made
// editable, since rendreEditable enables the address and password for any type.
void TPageServeursAudience::appliquerType(int type)
{
    TChampsServeursAudience &c = m_champs;
    // An empty panel keeps every field disabled.
    if (!c.Serveurs_Type->isEnabledTo(c.Serveurs_Panel))
        return;
    // A field switched off keeps its text, and enregistrerServeur stores it along with the others.
    // Going back to the former type therefore finds it again.
    activer({c.Serveurs_Montage, c.Serveurs_MontageLabel},
            type == kTypeIcecast || type == kTypeSteamcast || type == kTypeShoutcast2);
    activer({c.Serveurs_Login, c.Serveurs_LoginLabel},
            type == kTypeIcecast || type == kTypeRadionomy || type == kTypeShoutcast2);
    activer({c.Serveurs_Passe, c.Serveurs_PasseLabel}, type != kTypeSteamcast && type != kTypeRadionomy);
    activer({c.Serveurs_Adresse, c.Serveurs_AdresseLabel}, type != kTypeRadionomy);
    // Both captions are set on every call, so leaving Shoutcast 2 or Radionomy brings the usual
    // ones back.
    c.Serveurs_MontageLabel->setText(Texte(type == kTypeShoutcast2 ? kTexteIdentifiant : kTexteMontage));
    c.Serveurs_LoginLabel->setText(Texte(type == kTypeRadionomy ? kTexteRadioUID : kTexteLogin));
    // Screen readers name the fields after their captions.
    c.Serveurs_Montage->setAccessibleName(c.Serveurs_MontageLabel->text());
    c.Serveurs_Login->setAccessibleName(c.Serveurs_LoginLabel->text());
}

// Runs on the user's choice only, so showing a stored server never rewrites its mount.
void TPageServeursAudience::Serveurs_TypeSelect(int type)
{
    TChampsServeursAudience &c = m_champs;
    // isEnabledTo looks at the combo box below the panel only: a greyed panel or page does not
    // count, just the state rendreEditable gave the box.
    if (!c.Serveurs_Type->isEnabledTo(c.Serveurs_Panel))
        return;
    appliquerType(type);
    if (type == kTypeShoutcast2) {
        // The stream identifier is a whole number.
        bool nombre = false;
        // The text \" 12 \" becomes 12, while the \"/\" that a new server starts with is no number
        // and becomes 0.
        const int sid = c.Serveurs_Montage->text().trimmed().toInt(&nombre);
        c.Serveurs_Montage->setText(QString::number(nombre ? sid : 0));
    }
    // setText above does not emit textEdited, so the change is marked here, once the fields have
    // their final content.
    Serveurs_ActifClick();
}

// Serves every edit in the panel, not the check box alone: the five text fields and the type end
// here too.
void TPageServeursAudience::Serveurs_ActifClick()
{
    m_editeur->marquerModification();
    actualiserAdresse();
}

// Colours the address blue or red and enables its test accordingly. It only gives a hint:
// enregistrerServeur refuses an empty address but accepts a red one.
void TPageServeursAudience::actualiserAdresse()
{
    TChampsServeursAudience &c = m_champs;
    // A host and port, not a web address: no scheme, no blank.
    const QString adresse = c.Serveurs_Adresse->text().trimmed();
    const bool valide = !adresse.isEmpty() && !adresse.contains(QStringLiteral("//"))
        && std::none_of(adresse.cbegin(), adresse.cend(), [](QChar ch) { return ch.isSpace(); });
    QPalette palette = c.Serveurs_Adresse->palette();
    palette.setColor(QPalette::Text, valide ? QColor(Qt::blue) : QColor(Qt::red));
    c.Serveurs_Adresse->setPalette(palette);
    // This looks at the text alone, which is why apresAffichage switches the test off again
    // afterwards when no server is shown.
    c.Serveurs_AdresseTest->setEnabled(valide);
}

// Shows new states in colour. The lines' texts are left as they are, since only the colour is
// looked up while painting.
void TPageServeursAudience::ActualiserListe()
{
    m_champs.Serveurs_Liste->viewport()->update();
}

// ---------------------------------------------------------------------------
// The tool box

void TPageServeursAudience::ChargerReglages()
{
    TChampsServeursAudience &c = m_champs;
    {
        // Setting a widget fires its handler as a user's change would. While the flag is up the
        // handlers still adjust the display but neither write settings nor emit; the rollback
        // lowers it at the end of the block, even on an early exit.
        const QScopedValueRollback chargement(m_chargement, true);
        c.Serveurs_Outil->setChecked(m_reglages.Outil);
        (m_reglages.ScriptPHP ? c.Serveurs_Serveur : c.Serveurs_Ordinateur)->setChecked(true);
        c.Serveurs_URLEnvoi->setText(m_reglages.URLEnvoi);
        // A stored value outside the spin box's range is clamped here, and the result is read back
        // below.
        c.Serveurs_Intervalle->setValue(m_reglages.Intervalle);
    }
    // Polling never runs on an interval the operator cannot see.
    m_reglages.Intervalle = c.Serveurs_Intervalle->value();
    // Done by hand because toggled stays silent when the button already had the right state, as
    // Serveurs_Ordinateur does from the start. The same goes for the tool box on the next line.
    c.Serveurs_LabelPanel->setVisible(c.Serveurs_Ordinateur->isChecked());
    actualiserOutil();
    ChargerReglagesAlerte();
}

void TPageServeursAudience::ChargerReglagesAlerte()
{
    TChampsServeursAudience &c = m_champs;
    const TReglagesAlertes &alertes = m_reglages.Alertes;
    {
        // The flag matters most here. The handler copies all four controls at once, so without it
        // the first tick would overwrite the other three settings with what the widgets held
        // before they were read.
        const QScopedValueRollback chargement(m_chargement, true);
        c.Serveurs_Alertes1->setChecked(alertes.Serveurs.Fenetre);
        c.Serveurs_Alertes2->setChecked(alertes.Serveurs.Url);
        c.Serveurs_AlertesURL->setText(alertes.Serveurs.Adresse);
        c.Serveurs_AlertesPannes->setValue(alertes.Pannes);
    }
    // The count in force is the one the operator sees.
    m_reglages.Alertes.Pannes = c.Serveurs_AlertesPannes->value();
}

// Decides the two buttons that need more than a ticked box: the test wants an address that is not
// blank, the forced run wants m_forcerActif. Called on load and on each change of the box or the
// address.
void TPageServeursAudience::actualiserOutil()
{
    TChampsServeursAudience &c = m_champs;
    // Set explicitly, so that a box ticked again does not re-enable them.
    const bool outil = c.Serveurs_Outil->isChecked();
    c.Serveurs_URLEnvoiTest->setEnabled(outil && !c.Serveurs_URLEnvoi->text().trimmed().isEmpty());
    c.Serveurs_ForcerMAJ->setEnabled(outil && m_forcerActif);
}

void TPageServeursAudience::DefinirForcerMiseAJourActif(bool actif)
{
    // Kept even while the box is unticked: with true received then, the button stays grey and
    // becomes available when actualiserOutil runs at the next tick.
    m_forcerActif = actif;
    m_champs.Serveurs_ForcerMAJ->setEnabled(actif && m_champs.Serveurs_Outil->isChecked());
}

void TPageServeursAudience::Serveurs_OutilClick()
{
    // Comes before the loading check, because the buttons must follow the box whoever ticked it.
    actualiserOutil();
    if (m_chargement)
        return;
    // Stored before the signal, so that a receiver reading the settings finds the new state. The
    // button is tested after the signal, because an answer given during the emission may have
    // changed it.
    m_reglages.Outil = m_champs.Serveurs_Outil->isChecked();
    // The shell answers with DefinirForcerMiseAJourActif.
    emit outilChange(m_reglages.Outil);
    // "Forcer màj" was greyed out with the box: switched on and ready, the
    // first run comes at once rather than after a whole interval.
    if (m_reglages.Outil && m_champs.Serveurs_ForcerMAJ->isEnabled())
        emit forcerMiseAJour(false);
}

void TPageServeursAudience::Serveurs_OrdinateurClick()
{
    TChampsServeursAudience &c = m_champs;
    // The reminder follows the mode during loading too; only the writing below is held back.
    c.Serveurs_LabelPanel->setVisible(c.Serveurs_Ordinateur->isChecked());
    if (m_chargement)
        return;
    // One call covers both directions, since ticking either button toggles Serveurs_Ordinateur.
    m_reglages.ScriptPHP = c.Serveurs_Serveur->isChecked();
    emit reglagesChanges();
}

void TPageServeursAudience::Serveurs_URLEnvoiChange()
{
    actualiserOutil();
    if (m_chargement)
        return;
    // Stored as typed. The blanks are trimmed where the address is used, for the test button's
    // state and for the script.
    m_reglages.URLEnvoi = m_champs.Serveurs_URLEnvoi->text();
    emit reglagesChanges();
}

void TPageServeursAudience::Serveurs_IntervalleChangingEx()
{
    if (m_chargement)
        return;
    // A spin box follows the keyboard by default, so typing a number can bring several calls, each
    // with a value in range.
    m_reglages.Intervalle = m_champs.Serveurs_Intervalle->value();
    emit reglagesChanges();
    emit intervalleChange(m_reglages.Intervalle);
}

void TPageServeursAudience::Serveurs_EnvoiPHPClick()
{
    emit afficherScript(
        {.Ressource = kRessourceScript, .NomPropose = kNomScript, .Url = m_champs.Serveurs_URLEnvoi->text().trimmed()});
}

void TPageServeursAudience::Serveurs_ForcerMAJClick()
{
    // The keys noted by eventFilter come first. A click that left none, such as one made by the
    // program, falls back on the keyboard's present state.
    const Qt::KeyboardModifiers modificateurs = m_modificateursForcer.value_or(QGuiApplication::keyboardModifiers());
    // Used once and cleared, before the check below, so that a Ctrl held for this click cannot
    // count for a later one.
    m_modificateursForcer.reset();
    if (!m_champs.Serveurs_ForcerMAJ->isEnabled())
        return;
    // True with Ctrl held, false otherwise; the run started by ticking the tool box passes false
    // as well.
    emit forcerMiseAJour(modificateurs.testFlag(Qt::ControlModifier));
}

void TPageServeursAudience::Serveurs_AlertesFenetreLabelClick()
{
    // toggle emits toggled, so the setting is updated by Serveurs_AlertesChange as for a click on
    // the box itself.
    m_champs.Serveurs_Alertes1->toggle();
}

void TPageServeursAudience::Serveurs_AlertesURLLabelClick()
{
    m_champs.Serveurs_Alertes2->toggle();
}

void TPageServeursAudience::Serveurs_AlertesChange()
{
    // Nothing may be copied during loading, when some of the widgets still hold their former
    // values.
    if (m_chargement)
        return;
    const TChampsServeursAudience &c = m_champs;
    TReglagesAlertes &alertes = m_reglages.Alertes;
    alertes.Serveurs.Fenetre = c.Serveurs_Alertes1->isChecked();
    alertes.Serveurs.Url = c.Serveurs_Alertes2->isChecked();
    alertes.Serveurs.Adresse = c.Serveurs_AlertesURL->text();
    alertes.Pannes = c.Serveurs_AlertesPannes->value();
}

void TPageServeursAudience::Serveurs_AlertesPHPClick()
{
    // No address goes with this script, unlike the one of Serveurs_EnvoiPHPClick.
    emit afficherScript({.Ressource = kRessourceScriptAlerte, .NomPropose = kNomScriptAlerte});
}

// Watches the list box, the two alert labels and the forced run's button. Only the Delete key is
// swallowed; the other events are looked at and passed on, so that the widgets react as usual.
bool TPageServeursAudience::eventFilter(QObject *objet, QEvent *evenement)
{
    const QEvent::Type type = evenement->type();
    if (objet == m_champs.Serveurs_Liste && type == QEvent::KeyPress
        && static_cast<QKeyEvent *>(evenement)->key() == Qt::Key_Delete) {
        Serveurs_SupprimerClick();
        return true;
    }
    // Only the left button counts, and the release rather than the press.
    if (type == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(evenement)->button() == Qt::LeftButton) {
        if (objet == m_champs.Serveurs_AlertesFenetreLabel)
            Serveurs_AlertesFenetreLabelClick();
        else if (objet == m_champs.Serveurs_AlertesURLLabel)
            Serveurs_AlertesURLLabelClick();
    }
    // A filter sees the event before the button does, and clicked is emitted while the button
    // handles it, so the keys are in place when Serveurs_ForcerMAJClick runs. Both key events are
    // noted because Space clicks on release and Enter can click on press.
    if (objet == m_champs.Serveurs_ForcerMAJ) {
        if (type == QEvent::MouseButtonRelease)
            m_modificateursForcer = static_cast<QMouseEvent *>(evenement)->modifiers();
        else if (type == QEvent::KeyPress || type == QEvent::KeyRelease)
            m_modificateursForcer = static_cast<QKeyEvent *>(evenement)->modifiers();
    }
    return QWidget::eventFilter(objet, evenement);
}

} // namespace ondi
