/*
 * Builds the broadcast servers page: a coloured list on the left, the panel of the selected server
 * on the right, and the button that forces a title update below. A list editor, working through
 * TAdaptateurServeurs, drives selection and display, while this page stores and deletes servers
 * and applies the rules of each type. User edits only mark the panel as modified;
 * enregistrerServeur copies it into the list and saves. The push object reports back by signal,
 * and the page then refreshes the colours and the last reply.
 */
#include "titling/ui/servers_page.h"

#include "foundation/strings.h"
#include "foundation/texts.h"
#include "foundation/translation_registry.h"
#include "foundation/ui/dialogs.h"
#include "foundation/ui/page_widgets.h"
#include "titling/title_push.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace ondi {
namespace {

// The box has no parent yet; the panel's layout adopts it. The order of the entries matters to
// callers that store the index.
QComboBox *combo(const QString &nom, const QStringList &elements)
{
    auto *c = new QComboBox;
    c->setObjectName(nom);
    c->addItems(elements);
    return c;
}

// Only these types use the login and mount fields; for the others appliquerType disables them.
bool typeAvecMontage(int type)
{
    return type == kServeurIcecast || type == kServeurSteamcast || type == kServeurShoutcast2;
}

} // namespace

// ---------------------------------------------------------------------------

TDessinServeurs::TDessinServeurs(const TListe<TServeurDiffusion> &serveurs, QObject *parent)
    : TDessinListe(parent)
    , m_serveurs(serveurs)
{
}

// Reads the live list by row number, so the rows must be in the same order as the elements. The
// range check covers a repaint while the two differ in length, as between removing an element and
// telling the editor. Inactive servers and those not yet tried keep the normal colour.
void TDessinServeurs::habiller(int ligne, Apparence &a) const
{
    if (ligne < 0 || ligne >= m_serveurs.elements.size())
        return;
    const TServeurDiffusion &s = m_serveurs.elements.at(ligne);
    if (s.Actif && s.Etat == kEtatServeurAccepte)
        a.texte = QColor(Qt::darkGreen);
    else if (s.Actif && s.Etat == kEtatServeurEchec)
        a.texte = QColor(Qt::red);
}

// ---------------------------------------------------------------------------

TPageServeurs::TPageServeurs(TListesTitrage &listes, TPousseeServeursDiffusion &poussee, QWidget *parent)
    : QWidget(parent)
    , m_listes(listes)
    , m_poussee(poussee)
{
    setObjectName(QStringLiteral("PageServeurs"));
    // The default test for the update button: at least one active server. It is set before the
    // editor starts, since creating a server through the adapter already consults it.
    envoiTitreConfigure = [this] { return m_poussee.ServeursActifs() > 0; };
    construire();
    // These two texts are outside the caption table's own list: the mount caption depends on the
    // type, and the other is a placeholder.
    m_legendes.Inscrire(this, [this] {
        legenderMontage(m_champs.ServeurType->currentIndex());
        m_champs.ServeurIPPort->setPlaceholderText(Texte(51));
    });
    // The sending delay is written into its explanation.
    RegistreTraduction().InscrireActualisation(this, [this] { ActualiserInfoEnvoi(); });

    // The widgets must exist first, because the editor receives their pointers by value. The
    // adapter comes before the editor, which works through it.
    m_adaptateur = std::make_unique<TAdaptateurServeurs>(m_listes, m_poussee, m_champs, *this);
    m_editeur = std::make_unique<TEditeurListe>(*m_adaptateur,
                                                ControlesListe{m_champs.PanelServeurs, m_champs.ServeurListe,
                                                               m_champs.ServeurValider, m_champs.ServeurAjouter,
                                                               m_champs.ServeurSupprimer});
    m_editeur->Demarrer();

    // After each push: colours and last reply.
    connect(&m_poussee, &TPousseeServeursDiffusion::ServeursMisAJour, this, &TPageServeurs::ActualiserReponses);
    ActualiserInfoEnvoi();
    ActualiserMiseAJour();
}

// Defaulted here, where the types held by the unique_ptr members are complete.
TPageServeurs::~TPageServeurs() = default;

// Most widgets are created without a parent and are adopted when the layouts at the end are
// installed, so a widget added here must also be placed in a layout.
void TPageServeurs::construire()
{
    TChampsServeur &c = m_champs;
    m_legendes.Legende(this, 80);

    c.ServeurListe = new QListWidget;
    c.ServeurListe->setObjectName(QStringLiteral("ServeurListe"));
    // The delegate refers to the list itself rather than a copy, so a repaint is enough to show a
    // new state. The list widget owns it.
    c.ServeurListe->setItemDelegate(new TDessinServeurs(m_listes.ServeursDiffusion, c.ServeurListe));
    c.ServeurListe->installEventFilter(this);
    m_legendes.Nom(c.ServeurListe, 81);
    c.ServeurAjouter = m_legendes.Legende(Bouton(QStringLiteral("ServeurAjouter"), QString()), 70);
    c.ServeurSupprimer = m_legendes.Legende(Bouton(QStringLiteral("ServeurSupprimer"), QString()), 71);
    connect(c.ServeurSupprimer, &QPushButton::clicked, this, &TPageServeurs::ServeurSupprimerClick);

    c.PanelServeurs = new QWidget;
    c.PanelServeurs->setObjectName(QStringLiteral("PanelServeurs"));
    c.ServeurActif = m_legendes.Legende(new QCheckBox, 82);
    c.ServeurActif->setObjectName(QStringLiteral("ServeurActif"));
    m_legendes.Nom(c.ServeurActif, 82);
    connect(c.ServeurActif, &QCheckBox::toggled, this, &TPageServeurs::ServeurActifClick);

    // The index is stored as TypeServeur and compared with the kServeur constants. Reordering the
    // entries would change the meaning of servers already saved.
    c.ServeurType = combo(QStringLiteral("ServeurType"),
                          {QStringLiteral("Shoutcast"), QStringLiteral("Icecast"), QStringLiteral("Steamcast"),
                           QStringLiteral("Radionomy"), QStringLiteral("Shoutcast 2")});
    c.ServeurTypeLabel = m_legendes.Etiquette(60, c.ServeurType);
    // activated is emitted for a choice by the user only, so displaying a stored server does not
    // rewrite its mount field.
    connect(c.ServeurType, &QComboBox::activated, this, &TPageServeurs::ServeurTypeSelect);

    c.ServeurIPPort = EditionNommee(QStringLiteral("ServeurIPPort"));
    c.ServeurIPPortLabel = m_legendes.Etiquette(83, c.ServeurIPPort);
    c.ServeurIPPortTest = m_legendes.Legende(Bouton(QStringLiteral("ServeurIPPortTest"), QString()), 651);
    m_legendes.Nom(c.ServeurIPPortTest, 652);

    c.ServeurLogin = EditionNommee(QStringLiteral("ServeurLogin"));
    c.ServeurLoginLabel = m_legendes.Etiquette(654, c.ServeurLogin);
    c.ServeurPasse = EditionMotDePasse(QStringLiteral("ServeurPasse"));
    c.ServeurPasseLabel = m_legendes.Etiquette(84, c.ServeurPasse);
    c.ServeurMontage = EditionNommee(QStringLiteral("ServeurMontage"));
    // Its caption follows the type (see legenderMontage).
    c.ServeurMontageLabel = Etiquette(QString(), c.ServeurMontage);
    // Here too the index is the stored value, in Encodage.
    c.ServeurEncodage = combo(QStringLiteral("ServeurEncodage"), {QStringLiteral("Latin1"), QStringLiteral("UTF-8")});
    c.ServeurEncodageLabel = m_legendes.Etiquette(210, c.ServeurEncodage);
    c.ServeurDernierRetour = new QPlainTextEdit;
    c.ServeurDernierRetour->setObjectName(QStringLiteral("ServeurDernierRetour"));
    c.ServeurDernierRetour->setReadOnly(true);
    c.ServeurDernierRetourLabel = m_legendes.Etiquette(640, c.ServeurDernierRetour);

    // textEdited reports typing only, so text put in by the adapter does not count as a
    // modification.
    for (QLineEdit *e : {c.ServeurIPPort, c.ServeurLogin, c.ServeurPasse, c.ServeurMontage})
        connect(e, &QLineEdit::textEdited, this, &TPageServeurs::ServeurActifClick);
    // textChanged also covers text set by the program, so the test button follows the address when
    // another server is shown.
    connect(c.ServeurIPPort, &QLineEdit::textChanged, this, &TPageServeurs::actualiserTest);
    connect(c.ServeurEncodage, &QComboBox::activated, this, &TPageServeurs::ServeurActifClick);

    c.ServeurValider = m_legendes.Legende(Bouton(QStringLiteral("ServeurValider"), QString()), 69);

    auto *formulaire = new QGridLayout(c.PanelServeurs);
    formulaire->addWidget(c.ServeurActif, 0, 1);
    formulaire->addWidget(c.ServeurTypeLabel, 1, 0);
    formulaire->addWidget(c.ServeurType, 1, 1);
    formulaire->addWidget(c.ServeurIPPortLabel, 2, 0);
    formulaire->addWidget(c.ServeurIPPort, 2, 1);
    formulaire->addWidget(c.ServeurIPPortTest, 2, 2);
    formulaire->addWidget(c.ServeurLoginLabel, 3, 0);
    formulaire->addWidget(c.ServeurLogin, 3, 1);
    formulaire->addWidget(c.ServeurPasseLabel, 4, 0);
    formulaire->addWidget(c.ServeurPasse, 4, 1);
    formulaire->addWidget(c.ServeurMontageLabel, 5, 0);
    formulaire->addWidget(c.ServeurMontage, 5, 1);
    formulaire->addWidget(c.ServeurEncodageLabel, 6, 0);
    formulaire->addWidget(c.ServeurEncodage, 6, 1);
    formulaire->addWidget(c.ServeurDernierRetourLabel, 7, 0, Qt::AlignTop);
    formulaire->addWidget(c.ServeurDernierRetour, 7, 1, 1, 2);
    formulaire->addWidget(c.ServeurValider, 8, 2, Qt::AlignRight);
    formulaire->setColumnStretch(1, 1);
    formulaire->setRowStretch(7, 1);

    c.LabelInfoEnvoi = LabelInformation(QStringLiteral("LabelInfoEnvoi"));
    c.TitreMiseAJour = m_legendes.Legende(Bouton(QStringLiteral("TitreMiseAJour"), QString()), 22);
    m_legendes.Bulle(c.TitreMiseAJour, 23);
    connect(c.TitreMiseAJour, &QPushButton::clicked, this, &TPageServeurs::TitreMiseAJourClick);

    auto *gauche = new QVBoxLayout;
    gauche->addWidget(c.ServeurListe, 1);
    auto *boutons = new QHBoxLayout;
    boutons->addWidget(c.ServeurAjouter);
    boutons->addWidget(c.ServeurSupprimer);
    gauche->addLayout(boutons);

    auto *haut = new QHBoxLayout;
    haut->addLayout(gauche, 1);
    haut->addWidget(c.PanelServeurs, 2);

    auto *bas = new QHBoxLayout;
    bas->addWidget(c.LabelInfoEnvoi, 1);
    bas->addWidget(c.TitreMiseAJour);

    // What the page is for, above the list.
    m_labelServeurs = m_legendes.Legende(LabelInformation(QStringLiteral("LabelServeurs")), 85);

    auto *disposition = new QVBoxLayout(this);
    disposition->addWidget(m_labelServeurs);
    disposition->addLayout(haut, 1);
    disposition->addLayout(bas);
}

// Shoutcast 2 takes a stream number in this field, hence its own caption. Any other value gets the
// usual one, including the -1 of an empty panel.
void TPageServeurs::legenderMontage(int type)
{
    Legender(m_champs.ServeurMontageLabel, type == kServeurShoutcast2 ? Texte(316) : Texte(52));
}

void TPageServeurs::AfficherPremierServeur()
{
    m_editeur->AfficherPremierElement();
    ActualiserMiseAJour();
}

// ---------------------------------------------------------------------------
// Handlers

void TPageServeurs::ServeurListeClick()
{
    m_editeur->listeCliquee();
}

void TPageServeurs::ServeurAjouterClick()
{
    if (m_champs.ServeurAjouter->isEnabled())
        m_editeur->ajouter();
}

// Reached from the button and from the Delete key. Asks for confirmation, removes the server,
// saves the list, then brings the editor and the buttons into line with what is left.
void TPageServeurs::ServeurSupprimerClick()
{
    TChampsServeur &c = m_champs;
    auto &serveurs = m_listes.ServeursDiffusion.elements;
    const int ligne = c.ServeurListe->currentRow();
    // The key arrives even when the button is disabled, so the button's state is checked here as
    // well as the row.
    if (!c.ServeurSupprimer->isEnabled() || ligne < 0 || ligne >= serveurs.size())
        return;
    if (!ConfirmerParBoite(window(), QLatin1Char('\n') + TexteEnLignes(Texte(87))))
        return;

    c.ServeurSupprimer->setEnabled(false);
    // Must precede the removal: the Id is read from the element that is about to go.
    m_poussee.OublierReponse(serveurs.at(ligne).Id);
    serveurs.removeAt(ligne);
    EnregistrerListe(kListeServeursDiffusion);

    // The editor is told once the element has left the list, so it works on the remaining servers.
    m_editeur->elementSupprime(ligne);
    c.ServeurSupprimer->setEnabled(!serveurs.isEmpty());
    // Removing one from a full list makes room, so adding becomes possible again.
    c.ServeurAjouter->setEnabled(serveurs.size() < kMaxServeursDiffusion);
    ActualiserMiseAJour();
    if (c.ServeurListe->isVisible() && c.ServeurListe->isEnabled())
        c.ServeurListe->setFocus();
}

// Goes through the editor rather than storing directly; the adapter's valider is what leads to
// enregistrerServeur.
bool TPageServeurs::ServeurValiderClick()
{
    return m_editeur->valider();
}

// Returns true when the server is stored or had no changes, and false when no valid server is
// shown, the address is blank or the list could not be saved.
bool TPageServeurs::enregistrerServeur()
{
    TChampsServeur &c = m_champs;
    auto &serveurs = m_listes.ServeursDiffusion.elements;
    // The editor's tag names the server in the panel; the list's current row is not used for this.
    const int index = m_editeur->tag();
    if (!c.ServeurValider->isEnabled() || index < 0 || index >= serveurs.size())
        return false;
    // Nothing typed since the server was shown or saved: nothing to store.
    if (!m_editeur->modifie())
        return true;

    // An address made only of spaces becomes empty and is refused before anything in the stored
    // server is touched.
    const QString adresse = c.ServeurIPPort->text().trimmed();
    if (adresse.isEmpty()) {
        Avertir(window(), TexteEnLignes(Texte(79)));
        return false;
    }

    TServeurDiffusion &serveur = serveurs[index];
    serveur.Adresse = adresse;
    // Login and password are kept exactly as typed, spaces included, unlike the address and the
    // mount.
    serveur.Login = c.ServeurLogin->text();
    serveur.Passe = c.ServeurPasse->text();
    serveur.Montage = c.ServeurMontage->text().trimmed();
    // An empty selection has index -1, which is stored as 0, the first entry.
    serveur.Encodage = std::max(0, c.ServeurEncodage->currentIndex());
    serveur.Actif = c.ServeurActif->isChecked();
    serveur.TypeServeur = std::max(0, c.ServeurType->currentIndex());
    // The last result belonged to the previous settings, so the row loses its green or red until a
    // new result is recorded.
    serveur.Etat = kEtatServeurNonEssaye;

    // The result is kept and returned at the end so that the display is refreshed even if saving
    // fails; the values are already in the list in memory.
    const bool enregistre = EnregistrerListe(kListeServeursDiffusion);
    if (QListWidgetItem *ligne = c.ServeurListe->item(index))
        ligne->setText(c.ServeurIPPort->text());
    c.ServeurListe->viewport()->update();
    // The active box may have changed, and with it whether there is a server to send to.
    ActualiserMiseAJour();
    return enregistre;
}

// Changes only availability and caption, not the contents, and marks no modification. The adapter
// can therefore call it while showing a stored server.
void TPageServeurs::appliquerType(int type)
{
    TChampsServeur &c = m_champs;
    const bool champs = typeAvecMontage(type);
    for (QWidget *controle : {static_cast<QWidget *>(c.ServeurMontageLabel), static_cast<QWidget *>(c.ServeurMontage),
                              static_cast<QWidget *>(c.ServeurLoginLabel), static_cast<QWidget *>(c.ServeurLogin)})
        controle->setEnabled(champs);
    legenderMontage(type);
}

void TPageServeurs::ServeurTypeSelect(int type)
{
    TChampsServeur &c = m_champs;
    appliquerType(type);
    if (type == kServeurShoutcast2) {
        // The stream identifier is a whole number.
        bool nombre = false;
        // Text that is not a number, or is too large for an int, becomes 0: " 12 " gives 12, while
        // "/" gives 0.
        const int sid = c.ServeurMontage->text().trimmed().toInt(&nombre);
        c.ServeurMontage->setText(QString::number(nombre ? sid : 0));
    }
    // setText does not emit textEdited, so the change of type has to be marked explicitly.
    ServeurActifClick();
}

// Shared by the active box, the four text fields, the encoding and the type: it records that there
// is something to save and stores nothing itself.
void TPageServeurs::ServeurActifClick()
{
    m_editeur->marquerModification();
    actualiserTest();
}

void TPageServeurs::actualiserTest()
{
    m_champs.ServeurIPPortTest->setEnabled(!m_champs.ServeurIPPort->text().trimmed().isEmpty());
}

void TPageServeurs::TitreMiseAJourClick()
{
    // Guards direct calls; a disabled button would not emit clicked.
    if (!m_champs.TitreMiseAJour->isEnabled())
        return;
    m_poussee.ForcerMiseAJour();
    emit miseAJourForcee();
}

void TPageServeurs::ActualiserMiseAJour()
{
    // An unset test counts as nothing to send to, which also avoids calling an empty function.
    m_champs.TitreMiseAJour->setEnabled(envoiTitreConfigure && envoiTitreConfigure());
}

void TPageServeurs::ActualiserInfoEnvoi()
{
    m_champs.LabelInfoEnvoi->setText(
        TexteEnLignes(RemplacerTout(QStringLiteral("%"), QString::number(m_poussee.DelaiEnvoiServeurs), Texte(25))));
}

void TPageServeurs::ActualiserReponses()
{
    // The colours are worked out while painting, so the list is repainted even when no server is
    // shown and the reply below is skipped.
    m_champs.ServeurListe->viewport()->update();
    const int index = m_editeur->tag();
    const auto &serveurs = m_listes.ServeursDiffusion.elements;
    if (index < 0 || index >= serveurs.size())
        return;
    const QSignalBlocker bloque(m_champs.ServeurDernierRetour);
    // The reply is looked up by the server's Id rather than its row, so it stays with its server
    // when rows move after a deletion.
    m_champs.ServeurDernierRetour->setPlainText(m_poussee.Reponse(serveurs.at(index).Id));
}

// Only the Delete key pressed in the list is taken, and it stops here; the rest goes to the base
// class, so arrow keys still move through the list.
bool TPageServeurs::eventFilter(QObject *objet, QEvent *evenement)
{
    if (objet == m_champs.ServeurListe && evenement->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(evenement)->key() == Qt::Key_Delete) {
        ServeurSupprimerClick();
        return true;
    }
    return QWidget::eventFilter(objet, evenement);
}

} // namespace ondi
