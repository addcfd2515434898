/*
 * Connects the generic list editor to the broadcast servers page. The base class gets the list,
 * its identifier and its maximum size; this class supplies the defaults of a new server and moves
 * a stored one into the panel. Saving goes back to the page through valider, as do the rules that
 * depend on the server type. The references taken by the constructor must outlive the adapter.
 */
#include "titling/ui/servers_adapter.h"

#include "titling/title_push.h"
#include "titling/ui/servers_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

namespace ondi {

TAdaptateurServeurs::TAdaptateurServeurs(TListesTitrage &listes, TPousseeServeursDiffusion &poussee,
                                         const TChampsServeur &champs, TPageServeurs &page)
    : AdaptateurTListe(kListeServeursDiffusion, listes.ServeursDiffusion, kMaxServeursDiffusion)
    , m_poussee(poussee)
    , m_champs(champs)
    , m_page(page)
{
}

TServeurDiffusion TAdaptateurServeurs::nouvelElement() const
{
    TServeurDiffusion serveur;
    serveur.Id = 0; // no row yet
    serveur.Adresse = QStringLiteral("Serveur ") + QString::number(nombre() + 1);
    serveur.Login = QStringLiteral("admin");
    serveur.Montage = QStringLiteral("/");
    serveur.Actif = true;
    serveur.Etat = kEtatServeurNonEssaye;
    serveur.TypeServeur = kServeurShoutcast;
    serveur.Encodage = kEncodageLatin1;
    return serveur;
}

void TAdaptateurServeurs::apresCreation()
{
    m_page.ActualiserMiseAJour();
}

bool TAdaptateurServeurs::valider()
{
    return m_page.enregistrerServeur();
}

void TAdaptateurServeurs::remplirChamps(const TServeurDiffusion &serveur)
{
    const TChampsServeur &c = m_champs;
    // Undoes the greyed text colour that vider leaves on the check box.
    c.ServeurActif->setPalette(c.PanelServeurs->palette());
    c.ServeurActif->setChecked(serveur.Actif);
    // A stored type outside the list is brought to the nearest entry: with five entries, 9 becomes
    // 4 and -1 becomes 0.
    const int type = std::clamp(serveur.TypeServeur, 0, c.ServeurType->count() - 1);
    c.ServeurType->setCurrentIndex(type);
    // Setting the index from code does not emit activated, so the page's type handler does not run
    // and the field rules are applied here.
    m_page.appliquerType(type);
    // setText emits textChanged but not textEdited, so showing a server updates the test button
    // without marking these fields as modified.
    c.ServeurIPPort->setText(serveur.Adresse);
    c.ServeurLogin->setText(serveur.Login);
    c.ServeurPasse->setText(serveur.Passe);
    c.ServeurMontage->setText(serveur.Montage);
    {
        const QSignalBlocker bloque(c.ServeurDernierRetour);
        c.ServeurDernierRetour->setPlainText(m_poussee.Reponse(serveur.Id));
    }
    c.ServeurEncodage->setCurrentIndex(std::clamp(serveur.Encodage, 0, c.ServeurEncodage->count() - 1));
}

void TAdaptateurServeurs::vider()
{
    const TChampsServeur &c = m_champs;
    QPalette palette = c.ServeurActif->palette();
    // Uses the palette's own disabled colour, so the box's text looks greyed in light and dark
    // themes alike.
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Disabled, QPalette::WindowText));
    c.ServeurActif->setPalette(palette);
    // rendreEditable leaves these four alone because they depend on the type, so an empty panel
    // must disable them here.
    for (QWidget *controle : {static_cast<QWidget *>(c.ServeurMontageLabel), static_cast<QWidget *>(c.ServeurMontage),
                              static_cast<QWidget *>(c.ServeurLoginLabel), static_cast<QWidget *>(c.ServeurLogin)})
        controle->setEnabled(false);
    c.ServeurType->setCurrentIndex(-1);
    c.ServeurMontage->clear();
    c.ServeurPasse->clear();
    c.ServeurLogin->clear();
    c.ServeurIPPort->clear();
    {
        const QSignalBlocker bloque(c.ServeurDernierRetour);
        c.ServeurDernierRetour->clear();
    }
    c.ServeurEncodage->setCurrentIndex(0);
}

// The login and mount fields are missing from this list: when the panel becomes editable,
// appliquerType decides on them from the selected type.
void TAdaptateurServeurs::rendreEditable(bool editable)
{
    const TChampsServeur &c = m_champs;
    for (QWidget *controle :
         {static_cast<QWidget *>(c.ServeurTypeLabel), static_cast<QWidget *>(c.ServeurType),
          static_cast<QWidget *>(c.ServeurActif), static_cast<QWidget *>(c.ServeurIPPortLabel),
          static_cast<QWidget *>(c.ServeurIPPort), static_cast<QWidget *>(c.ServeurPasseLabel),
          static_cast<QWidget *>(c.ServeurPasse), static_cast<QWidget *>(c.ServeurEncodageLabel),
          static_cast<QWidget *>(c.ServeurEncodage), static_cast<QWidget *>(c.ServeurDernierRetourLabel),
          static_cast<QWidget *>(c.ServeurDernierRetour)})
        controle->setEnabled(editable);
    if (editable)
        m_page.appliquerType(c.ServeurType->currentIndex());
}

void TAdaptateurServeurs::apresAffichage(int /*index*/)
{
    // Called directly because an address equal to the previous one emits no textChanged.
    m_page.actualiserTest();
}

} // namespace ondi
