// The settings page "Paramètres": the station's identity and banner (group
// "Radio"), the program's options and the window colour (group
// "Configuration"), then the credit panel with the publisher's links.
#pragma once

#include <functional>
#include <optional>

#include <QWidget>

#include "foundation/ui/caption_table.h"

class QCheckBox;
class QColor;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QUrl;
class QVBoxLayout;

namespace ondi {

struct TReglagesShell;

// The publisher's addresses, set when the program is built; an empty one
// leaves its link disabled.
struct TAdressesEditeur
{
    QString Site;    // the web site ("Site web")
    QString Contact; // the contact mail address
    QString Don;     // the donation page; "%" takes the language, "FR" or "US"
};
TAdressesEditeur AdressesEditeurConstruction();

// The donation page for the language of the picture (true: the English one).
QUrl AdresseDon(const QString &modele, bool anglais);
// A new mail to adresse with the subject, or an invalid URL without address.
QUrl AdresseCourriel(const QString &adresse, const QString &sujet);
// True when the site address is a web address, as typed or with "http://".
bool AdresseSiteValide(const QString &texte);

class TPageOptions final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPageOptions)

public:
    // reglages outlives the page; their values fill it.
    TPageOptions(TReglagesShell &reglages, const TAdressesEditeur &adresses, QWidget *parent = nullptr);

    // --- Hooks (the defaults use the desktop and the usual dialogs) ---
    std::function<void(const QUrl &)> Ouvrir;
    std::function<std::optional<QColor>(const QColor &courante)> ChoisirCouleur;
    // The translator's mail (the credit label's hint, from the language).
    QString MailTraducteur;
    // True when the donation picture is the English one.
    bool DonAnglais = false;

    // Loads the banner; a path that is no picture empties it (the panel
    // reads "(vide)") and forgets the path.
    void ChargerBanniereRadio(const QString &chemin);
    void Options_BanniereRadioClick();
    void Option6_CouleurClick();
    void LabelTutorielClick();
    void LabelDeveloppe2Click();
    void LabelTraduitParClick();
    void PaypalClick();

    // The chooser's items: the sections of the language file, sorted; the
    // language in force is selected.
    void RemplirLangues(const QStringList &langues);
    // Where the language chooser and its "traduit par" label go.
    QHBoxLayout *EmplacementLangue() const { return m_emplacementLangue; }
    // Where the shared titles database option goes.
    void AjouterOptionConfiguration(QWidget *option);
    // The two shortcut boxes, "Lancer avec la session" and "Icône sur le
    // bureau": the window's shortcut options act on them.
    QCheckBox *Options_Option1() const { return m_option1; }
    QCheckBox *Options_Option2() const { return m_option2; }
    // The publisher's site link, which makes way for a new version's notice.
    QLabel *LabelTutoriel() const { return m_tutoriel; }

signals:
    // The station name, mail or telephone changed (the caption follows).
    void IdentiteModifiee();
    void CouleurChoisie(int couleur);
    // The operator picked a language in the chooser (ListeLanguesSelect).
    void LangueChoisie(const QString &langue);

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    QLineEdit *identite(const char *nom, QString &valeur);
    void Options_URLRadioChange();
    // The texts built from data: the banner's placeholder, the chooser, the
    // credit and the release date.
    void appliquerTextes();

    TReglagesShell &m_reglages;
    TAdressesEditeur m_adresses;
    TLegendes m_legendes;
    QGroupBox *m_radio = nullptr;
    QGroupBox *m_configuration = nullptr;
    QWidget *m_credits = nullptr;
    QWidget *m_redimensionnement = nullptr;
    QLineEdit *m_urlRadio = nullptr;
    QPushButton *m_urlRadioTest = nullptr;
    QLabel *m_banniere = nullptr;
    QPushButton *m_couleur = nullptr;
    QHBoxLayout *m_emplacementLangue = nullptr;
    QVBoxLayout *m_optionsConfiguration = nullptr;
    QLabel *m_developpe = nullptr;
    QLabel *m_date = nullptr;
    QLabel *m_tutoriel = nullptr;
    QLabel *m_paypal = nullptr;
    QLabel *m_labelNom = nullptr;
    QLabel *m_labelSite = nullptr;
    QLabel *m_labelResponsable = nullptr;
    QLabel *m_labelMail = nullptr;
    QLabel *m_labelTelephone = nullptr;
    QLabel *m_labelBanniere = nullptr;
    QCheckBox *m_option1 = nullptr;
    QCheckBox *m_option2 = nullptr;
    QCheckBox *m_option3 = nullptr;
    QLabel *m_labelLangue = nullptr;
    QComboBox *m_listeLangues = nullptr;
    QLabel *m_traduit = nullptr;
    QLabel *m_traduitPar = nullptr;
};

} // namespace ondi
