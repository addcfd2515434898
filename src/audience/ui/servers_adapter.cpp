#include "audience/ui/servers_adapter.h"

#include "audience/ui/servers_page.h"
#include "foundation/database.h"
#include "foundation/texts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace ondi {
namespace {

constexpr int kTexteMontage = 52;

} // namespace

TAdaptateurServeursAudience::TAdaptateurServeursAudience(TListesAudience &listes, const TChampsServeursAudience &champs,
                                                         TPageServeursAudience &page)
    : AdaptateurTListe(kListeServeurs, listes.Serveurs, kMaxServeurs)
    , m_champs(champs)
    , m_page(page)
{
}

TServeur TAdaptateurServeursAudience::nouvelElement() const
{
    TServeur serveur;
    serveur.Id = 0; // no row yet: the save gives it the next server index
    // Named after the next index rather than the count, so that a name is
    // never reused for another server while old statistics still carry it.
    serveur.Adresse = QStringLiteral("Serveur ") + QString::number(DernierIndexServeurs() + 1);
    serveur.Login = QStringLiteral("admin");
    serveur.Montage = QStringLiteral("/");
    serveur.Actif = true;
    serveur.Etat = TPageServeursAudience::kEtatNonTeste;
    serveur.TypeServeur = TPageServeursAudience::kTypeShoutcast;
    return serveur;
}

void TAdaptateurServeursAudience::apresCreation()
{
    emit m_page.listeModifiee();
}

bool TAdaptateurServeursAudience::valider()
{
    return m_page.enregistrerServeur();
}

void TAdaptateurServeursAudience::remplirChamps(const TServeur &serveur)
{
    const TChampsServeursAudience &c = m_champs;
    // An empty panel greyed the box's caption; an item shown brings it back.
    c.Serveurs_Actif->setPalette(c.Serveurs_Panel->palette());
    c.Serveurs_Actif->setChecked(serveur.Actif);
    const int type = std::clamp(serveur.TypeServeur, 0, c.Serveurs_Type->count() - 1);
    c.Serveurs_Type->setCurrentIndex(type);
    m_page.appliquerType(type);
    c.Serveurs_Adresse->setText(serveur.Adresse);
    c.Serveurs_Montage->setText(serveur.Montage);
    c.Serveurs_Pseudo->setText(serveur.Pseudo);
    c.Serveurs_Passe->setText(serveur.Passe);
    c.Serveurs_Login->setText(serveur.Login);
}

void TAdaptateurServeursAudience::vider()
{
    const TChampsServeursAudience &c = m_champs;
    QPalette palette = c.Serveurs_Actif->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Disabled, QPalette::WindowText));
    c.Serveurs_Actif->setPalette(palette);
    for (QWidget *controle :
         {static_cast<QWidget *>(c.Serveurs_MontageLabel), static_cast<QWidget *>(c.Serveurs_Montage),
          static_cast<QWidget *>(c.Serveurs_LoginLabel), static_cast<QWidget *>(c.Serveurs_Login)})
        controle->setEnabled(false);
    c.Serveurs_Type->setCurrentIndex(-1);
    c.Serveurs_Montage->clear();
    c.Serveurs_Passe->clear();
    c.Serveurs_Login->clear();
    c.Serveurs_Adresse->clear();
    c.Serveurs_Pseudo->clear();
    c.Serveurs_MontageLabel->setText(Texte(kTexteMontage));
    c.Serveurs_Montage->setAccessibleName(c.Serveurs_MontageLabel->text());
}

void TAdaptateurServeursAudience::rendreEditable(bool editable)
{
    const TChampsServeursAudience &c = m_champs;
    for (QWidget *controle : {static_cast<QWidget *>(c.Serveurs_TypeLabel), static_cast<QWidget *>(c.Serveurs_Type),
                              static_cast<QWidget *>(c.Serveurs_Actif), static_cast<QWidget *>(c.Serveurs_AdresseLabel),
                              static_cast<QWidget *>(c.Serveurs_Adresse), static_cast<QWidget *>(c.Serveurs_PasseLabel),
                              static_cast<QWidget *>(c.Serveurs_Passe), static_cast<QWidget *>(c.Serveurs_PseudoLabel),
                              static_cast<QWidget *>(c.Serveurs_Pseudo)})
        controle->setEnabled(editable);
    // The address test goes with the address; actualiserAdresse enables it
    // again for a usable address once a server is shown.
    if (!editable)
        c.Serveurs_AdresseTest->setEnabled(false);
}

void TAdaptateurServeursAudience::apresAffichage(int index)
{
    const TChampsServeursAudience &c = m_champs;
    // The type's field rules once more, without counting as an edit.
    if (index >= 0)
        m_page.appliquerType(c.Serveurs_Type->currentIndex());
    m_page.actualiserAdresse();
    if (index < 0)
        c.Serveurs_AdresseTest->setEnabled(false);
}

} // namespace ondi
