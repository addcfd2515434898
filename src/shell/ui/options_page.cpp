/*
 * Builds the settings page and the addresses its links open. The constructor fills the fields from
 * the shared TReglagesShell, and each later edit writes straight back into it, so the page holds
 * no separate copy to apply. Changes the main window must follow leave as signals, emitted once
 * the setting is already updated. Texts that depend on the language are gathered in
 * appliquerTextes, which runs again for each new list of languages. The links and the banner are
 * plain labels: one event filter turns their clicks into the handlers, which open addresses
 * through the Ouvrir hook.
 */
#include "shell/ui/options_page.h"

#include "foundation/composed_texts.h"
#include "foundation/platform/program.h"
#include "foundation/texts.h"
#include "foundation/ui/dialogs.h"
#include "foundation/ui/own_controls.h"
#include "foundation/ui/page_widgets.h"
#include "foundation/urls.h"
#include "shell/language.h"
#include "shell/settings.h"
#include "shell/ui/window_frame.h"
#include "version.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace ondi {

// The values fill the struct by position (Site, Contact, Don). All three are QString, so a swapped
// pair would still compile and send a link to the wrong address. QStringLiteral needs a literal:
// the build has to define each macro, as an empty string when there is no address.
TAdressesEditeur AdressesEditeurConstruction()
{
    return {QStringLiteral(ONDI_ADRESSE_EDITEUR), QStringLiteral(ONDI_ADRESSE_CONTACT),
            QStringLiteral(ONDI_ADRESSE_DON)};
}

// Gives an empty, hence invalid, URL for a blank template; PaypalClick relies on that to open
// nothing.
QUrl AdresseDon(const QString &modele, bool anglais)
{
    if (modele.trimmed().isEmpty())
        return {};
    QString adresse = modele.trimmed();
    // Done on the text before QUrl parses it, since a bare "%" is no valid escape in strict mode.
    // Each "%" is replaced, so a template ending in "lang=%" gives "lang=FR", but an escape such
    // as "%20" would become "FR20": the template cannot carry any.
    adresse.replace(u'%', anglais ? QStringLiteral("US") : QStringLiteral("FR"));
    return QUrl(adresse, QUrl::StrictMode);
}

// The result is invalid when the address is refused, and the callers test isValid() before they
// open it.
QUrl AdresseCourriel(const QString &adresse, const QString &sujet)
{
    const QString destinataire = adresse.trimmed();
    // One plain address: anything that would add headers or recipients
    // (a language file is outside input) gives no mail at all.
    if (destinataire.isEmpty() || destinataire.contains(u'?') || destinataire.contains(u'&')
        || destinataire.contains(u',') || destinataire.contains(u';') || destinataire.contains(u' '))
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(destinataire);
    // The subject is percent-encoded first, so its own "&" or "?" cannot start another mail field:
    // "A & B" travels as "subject=A%20%26%20B". Strict mode then takes those escapes as they are.
    // The encoded bytes are plain ASCII, which makes fromLatin1 exact.
    url.setQuery(QStringLiteral("subject=") + QString::fromLatin1(QUrl::toPercentEncoding(sujet)), QUrl::StrictMode);
    return url;
}

bool AdresseSiteValide(const QString &texte)
{
    const QString adresse = texte.trimmed();
    const QStringList schemas = {QStringLiteral("http"), QStringLiteral("https")};
    return URLValide(adresse, schemas) || URLValide(QStringLiteral("http://") + adresse, schemas);
}

namespace {

// A picture of our own for the donation link: a heart on the window colour.
QPixmap imageDon()
{
    QPixmap image(48, 40);
    // A new QPixmap has undefined content; the transparent fill lets the window colour show around
    // the heart, whatever colour is chosen.
    image.fill(Qt::transparent);
    QPainter peintre(&image);
    peintre.setRenderHint(QPainter::Antialiasing);
    QPainterPath coeur;
    // The outline starts at the bottom tip (24, 36), climbs the left lobe to the dip at (24, 11)
    // and comes back down the right one. The right half mirrors the left around x = 24, each x
    // becoming 48 - x: 13 answers to 35, 4 to 44. Move a point on one side and its twin must
    // follow.
    coeur.moveTo(24, 36);
    coeur.cubicTo(4, 22, 2, 8, 13, 5);
    coeur.cubicTo(19, 3, 23, 8, 24, 11);
    coeur.cubicTo(25, 8, 29, 3, 35, 5);
    coeur.cubicTo(46, 8, 44, 22, 24, 36);
    peintre.fillPath(coeur, QColor(200, 30, 50));
    return image;
}

// Makes a label that looks like a link; the click itself comes from the page's event filter, which
// the caller must install. An inactive one has neither underline nor hand. Plain text keeps markup
// in a caption from being interpreted.
QLabel *lien(const QString &nom, const QString &texte, bool actif)
{
    auto *label = new QLabel(texte);
    label->setObjectName(nom);
    label->setTextFormat(Qt::PlainText);
    // The translator's credit is created without text, so its object name stands in until
    // appliquerTextes knows the credit.
    label->setAccessibleName(texte.isEmpty() ? nom : texte);
    label->setEnabled(actif);
    if (actif)
        label->setCursor(Qt::PointingHandCursor);
    QFont police = label->font();
    police.setUnderline(actif);
    label->setFont(police);
    return label;
}

} // namespace

// Fields receive their stored values before their signals are connected, so building the page
// neither rewrites the settings nor announces a change. m_radio has to exist before the first call
// to identite, which puts its field inside it.
TPageOptions::TPageOptions(TReglagesShell &reglages, const TAdressesEditeur &adresses, QWidget *parent)
    : QWidget(parent)
    , m_reglages(reglages)
    , m_adresses(adresses)
{
    Ouvrir = [](const QUrl &url) { OuvrirDansNavigateur(url); };
    ChoisirCouleur = [this](const QColor &courante) -> std::optional<QColor> {
        const QColor choisie = QColorDialog::getColor(courante, this);
        // The dialog reports a cancel as an invalid colour; the hook turns it into nullopt, the
        // one form Option6_CouleurClick tests.
        if (!choisie.isValid())
            return std::nullopt;
        return choisie;
    };

    // ---- "Radio" ----
    m_radio = m_legendes.Legende(new QGroupBox(this), 252);
    m_radio->setObjectName(QStringLiteral("GroupeRadio"));
    auto *formulaire = new QFormLayout(m_radio);
    QLineEdit *nom = identite("Options_NomRadio", m_reglages.NomRadio);
    m_labelNom = m_legendes.Etiquette(107, nom);
    formulaire->addRow(m_labelNom, nom);
    m_urlRadio = identite("Options_URLRadio", m_reglages.URLRadio);
    m_urlRadioTest = m_legendes.Legende(Bouton(QStringLiteral("Options_URLRadioTest"), Texte(334)), 334);
    m_legendes.Nom(m_urlRadioTest, 334);
    auto *ligneSite = new QHBoxLayout;
    ligneSite->addWidget(m_urlRadio, 1);
    ligneSite->addWidget(m_urlRadioTest);
    m_labelSite = m_legendes.Etiquette(980, m_urlRadio);
    formulaire->addRow(m_labelSite, ligneSite);
    QLineEdit *responsable = identite("Options_ResponsableRadio", m_reglages.ResponsableRadio);
    m_labelResponsable = m_legendes.Etiquette(108, responsable);
    formulaire->addRow(m_labelResponsable, responsable);
    QLineEdit *mail = identite("Options_MailRadio", m_reglages.MailRadio);
    m_labelMail = m_legendes.Etiquette(981, mail);
    formulaire->addRow(m_labelMail, mail);
    QLineEdit *telephone = identite("Options_TelephoneRadio", m_reglages.TelephoneRadio);
    m_labelTelephone = m_legendes.Etiquette(110, telephone);
    formulaire->addRow(m_labelTelephone, telephone);
    m_banniere = new QLabel(m_radio);
    m_banniere->setObjectName(QStringLiteral("Options_BanniereRadio"));
    m_banniere->setTextFormat(Qt::PlainText);
    m_banniere->setAlignment(Qt::AlignCenter);
    m_banniere->setFixedSize(468, 60);
    m_banniere->setFrameShape(QFrame::Panel);
    m_banniere->setFrameShadow(QFrame::Sunken);
    m_banniere->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so the page watches its mouse events instead.
    m_banniere->installEventFilter(this);
    m_labelBanniere = m_legendes.Etiquette(111, m_banniere);
    formulaire->addRow(m_labelBanniere, m_banniere);

    // Qt calls slots in the order of their connection, and identite has already connected the
    // write to the setting. Whoever receives IdentiteModifiee, such as the window rebuilding its
    // caption from NomRadio, therefore reads the new value.
    for (QLineEdit *champ : {nom, mail, telephone})
        connect(champ, &QLineEdit::textChanged, this, &TPageOptions::IdentiteModifiee);
    connect(m_urlRadio, &QLineEdit::textChanged, this, &TPageOptions::Options_URLRadioChange);
    // The stored address was set before the connection above, so the test button needs this first
    // call to get its state.
    Options_URLRadioChange();

    // ---- "Configuration" ----
    m_configuration = m_legendes.Legende(new QGroupBox(this), 253);
    m_configuration->setObjectName(QStringLiteral("GroupeConfiguration"));
    m_optionsConfiguration = new QVBoxLayout(m_configuration);
    // The two shortcut boxes: the window's shortcut options act on them.
    auto *option1 = m_option1 = m_legendes.Legende(new QCheckBox(m_configuration), 254);
    option1->setObjectName(QStringLiteral("Options_Option1"));
    auto *option2 = m_option2 = m_legendes.Legende(new QCheckBox(m_configuration), 255);
    option2->setObjectName(QStringLiteral("Options_Option2"));
    auto *option3 = m_option3 = m_legendes.Legende(new QCheckBox(m_configuration), 258);
    option3->setObjectName(QStringLiteral("Options_Option3"));
    // When set, the tray menu's quit command is enabled only while Shift is held.
    option3->setChecked(m_reglages.OptionShift);
    connect(option3, &QCheckBox::toggled, this, [this](bool coche) { m_reglages.OptionShift = coche; });
    m_couleur = m_legendes.Legende(Bouton(QStringLiteral("Option6_Couleur"), QString()), 259);
    m_legendes.Nom(m_couleur, 982);
    m_legendes.Bulle(m_couleur, 982);
    connect(m_couleur, &QPushButton::clicked, this, &TPageOptions::Option6_CouleurClick);
    auto *ligneCouleur = new QHBoxLayout;
    ligneCouleur->addWidget(m_couleur);
    ligneCouleur->addStretch();
    m_emplacementLangue = new QHBoxLayout;
    m_emplacementLangue->setObjectName(QStringLiteral("EmplacementLangue"));
    // ListeLangues with its label, then the translator's credit.
    auto *listeLangues = new TAlignComboBox(m_configuration);
    listeLangues->SetItemsAlignment(2); // centred
    m_listeLangues = listeLangues;
    m_listeLangues->setObjectName(QStringLiteral("ListeLangues"));
    m_labelLangue = m_legendes.Etiquette(120, m_listeLangues);
    m_traduit = m_legendes.Legende(new QLabel(m_configuration), 639);
    m_traduit->setObjectName(QStringLiteral("LabelTraduit"));
    m_traduit->setTextFormat(Qt::PlainText);
    m_traduitPar = lien(QStringLiteral("LabelTraduitPar"), QString(), true);
    m_traduitPar->installEventFilter(this);
    m_emplacementLangue->addWidget(m_labelLangue);
    m_emplacementLangue->addWidget(m_listeLangues);
    m_emplacementLangue->addSpacing(10);
    m_emplacementLangue->addWidget(m_traduit);
    m_emplacementLangue->addWidget(m_traduitPar);
    m_emplacementLangue->addStretch(1);
    // activated comes only from the operator's choice, unlike currentIndexChanged: when
    // appliquerTextes selects the language in force, no LangueChoisie goes out and no loop starts.
    connect(m_listeLangues, &QComboBox::activated, this,
            [this](int index) { emit LangueChoisie(m_listeLangues->itemText(index)); });
    for (QWidget *option :
         {static_cast<QWidget *>(option1), static_cast<QWidget *>(option2), static_cast<QWidget *>(option3)})
        m_optionsConfiguration->addWidget(option);
    m_optionsConfiguration->addLayout(ligneCouleur);
    m_optionsConfiguration->addLayout(m_emplacementLangue);
    OrdreTabulation({m_option3, m_couleur, m_listeLangues});

    // ---- The credits ----
    m_credits = new QWidget(this);
    m_credits->setObjectName(QStringLiteral("Panel107"));
    m_developpe = lien(QStringLiteral("LabelDeveloppe2"), QLatin1String(kNomProduit) + u' ' + VersionProgramme(4),
                       !m_adresses.Contact.isEmpty());
    m_date = new QLabel(m_credits);
    m_date->setObjectName(QStringLiteral("LabelDate"));
    m_date->setTextFormat(Qt::PlainText);
    m_tutoriel = lien(QStringLiteral("LabelTutoriel"), Texte(109).trimmed(), !m_adresses.Site.isEmpty());
    m_paypal = new QLabel(m_credits);
    m_paypal->setObjectName(QStringLiteral("Paypal"));
    m_paypal->setAccessibleName(QStringLiteral("Paypal"));
    m_paypal->setPixmap(imageDon());
    m_paypal->setEnabled(!m_adresses.Don.isEmpty());
    if (m_paypal->isEnabled())
        m_paypal->setCursor(Qt::PointingHandCursor);
    for (QLabel *label : {m_developpe, m_tutoriel, m_paypal})
        label->installEventFilter(this);
    // The picture sits midway between the date and the "Site web" link.
    auto *ligneCredits = new QHBoxLayout(m_credits);
    // One line between the boxes above and the window's bottom: the page's
    // margins and spacing set it apart.
    QMargins marges = ligneCredits->contentsMargins();
    marges.setTop(0);
    marges.setBottom(0);
    ligneCredits->setContentsMargins(marges);
    ligneCredits->addWidget(m_developpe);
    ligneCredits->addWidget(m_date);
    ligneCredits->addStretch(1);
    ligneCredits->addWidget(m_paypal);
    ligneCredits->addStretch(1);
    ligneCredits->addWidget(m_tutoriel);

    // Half of the height left goes above the credits' end, half below.
    m_redimensionnement = new QWidget(this);
    m_redimensionnement->setObjectName(QStringLiteral("PanelRedimensionnement"));
    m_redimensionnement->setMinimumHeight(1);
    auto *disposition = new QVBoxLayout(this);
    disposition->addWidget(m_radio);
    disposition->addWidget(m_configuration);
    disposition->addWidget(m_credits);
    disposition->addWidget(m_redimensionnement, 1);
    disposition->addStretch(1);

    // A stored path that no longer loads is cleared here, before the texts are registered, because
    // appliquerTextes shows the placeholder only when the path is empty.
    ChargerBanniereRadio(m_reglages.BanniereRadio);
    m_legendes.Inscrire(this, [this] { appliquerTextes(); });
}

void TPageOptions::appliquerTextes()
{
    if (m_reglages.BanniereRadio.isEmpty())
        m_banniere->setText(Texte(287));

    // The chooser shows the language in force.
    const int index = m_listeLangues->findText(LangueAppliquee(), Qt::MatchFixedString);
    // The search ignores case. A language absent from the list, or a list not yet filled, gives -1
    // and leaves the selection alone.
    if (index >= 0)
        m_listeLangues->setCurrentIndex(index);
    const TCreditTraduction &credit = CreditLangue();
    m_traduitPar->setText(credit.Libelle);
    m_traduitPar->setToolTip(credit.Bulle);
    m_traduitPar->setAccessibleName(credit.Libelle);
    // The credit's hint doubles as the translator's mail address: without it the name still shows,
    // but as inactive text.
    m_traduitPar->setEnabled(!credit.Bulle.isEmpty());
    m_traduitPar->setCursor(credit.Bulle.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    m_traduit->setVisible(credit.Visible);
    m_traduitPar->setVisible(credit.Visible);
    MailTraducteur = credit.Bulle;
    // Any language other than the built-in one gets the English donation page, since AdresseDon
    // knows only "FR" and "US".
    DonAnglais = LangueAppliquee().compare(QString::fromUtf8(kLangueIntegree), Qt::CaseInsensitive) != 0;

    // " - " and the release's month and year, the month in the language.
    m_date->setText(TextesComposes().DateVersion);
    m_tutoriel->setText(Texte(109).trimmed());
    m_tutoriel->setAccessibleName(Texte(109).trimmed());
}

// Refilling loses the selection, so appliquerTextes runs last to select the language in force
// again.
void TPageOptions::RemplirLangues(const QStringList &langues)
{
    m_listeLangues->clear();
    m_listeLangues->addItems(langues);
    appliquerTextes();
}

// valeur is captured by reference and written long after this call returns. It must be a member of
// the settings, which outlive the page, never a local variable.
QLineEdit *TPageOptions::identite(const char *nom, QString &valeur)
{
    QLineEdit *champ = EditionNommee(QLatin1String(nom));
    champ->setParent(m_radio);
    champ->setText(valeur);
    connect(champ, &QLineEdit::textChanged, this, [&valeur](const QString &texte) { valeur = texte; });
    return champ;
}

void TPageOptions::AjouterOptionConfiguration(QWidget *option)
{
    // Below the Shift option, above the colour and the language; Tab
    // follows.
    m_optionsConfiguration->insertWidget(3, option);
    OrdreTabulation({m_option3, option, m_couleur});
}

void TPageOptions::Options_URLRadioChange()
{
    m_urlRadioTest->setEnabled(AdresseSiteValide(m_urlRadio->text()));
}

// chemin may be the setting itself, as in the constructor's call: once BanniereRadio is cleared,
// chemin is empty too and must not be read again. The picture is shown at its own size, unscaled,
// in the fixed frame.
void TPageOptions::ChargerBanniereRadio(const QString &chemin)
{
    QImage image;
    if (!chemin.isEmpty() && QFileInfo(chemin).isFile()) {
        // The first picture only: an animated banner stands still.
        QImageReader lecteur(chemin);
        image = lecteur.read();
    }
    if (image.isNull()) {
        m_banniere->setPixmap(QPixmap());
        m_banniere->setText(Texte(287));
        m_reglages.BanniereRadio.clear();
        return;
    }
    // A QLabel shows either text or a picture, and setting one drops the other: the picture has to
    // come last, as the placeholder does in the empty case.
    m_banniere->setText(QString());
    m_banniere->setPixmap(QPixmap::fromImage(image));
    m_reglages.BanniereRadio = chemin;
}

void TPageOptions::Options_BanniereRadioClick()
{
    // A cancelled chooser empties the banner.
    ChargerBanniereRadio(ChoisirFichierAOuvrir(this, QString(), QFileInfo(m_reglages.BanniereRadio).absolutePath(),
                                               Texte(983) + QStringLiteral(" (*.png *.jpg *.jpeg *.gif *.bmp)")));
}

void TPageOptions::Option6_CouleurClick()
{
    // The custom colours offer the default colour, the buttons' colour and
    // the current one when it is neither.
    const QColor defaut = CouleurFenetre(4227327);
    const QColor bouton = palette().color(QPalette::Button);
    const QColor courante = CouleurFenetre(m_reglages.Couleur);
    QColorDialog::setCustomColor(0, defaut);
    QColorDialog::setCustomColor(1, bouton);
    // When the current colour equals one of the first two, the third place keeps what it held
    // before.
    if (courante != defaut && courante != bouton)
        QColorDialog::setCustomColor(2, courante);
    const std::optional<QColor> choisie = ChoisirCouleur ? ChoisirCouleur(courante) : std::nullopt;
    if (!choisie)
        return;
    // Stored before the signal goes out, so a receiver that reads the settings finds the new
    // colour.
    m_reglages.Couleur = EntierCouleurFenetre(*choisie);
    emit CouleurChoisie(m_reglages.Couleur);
    AfficherOnglets(m_couleur);
}

// The tray menu calls this too, without passing through the label, so the address is tested here
// and not only by the label's enabled state.
void TPageOptions::LabelTutorielClick()
{
    if (Ouvrir && !m_adresses.Site.isEmpty())
        Ouvrir(QUrl(m_adresses.Site));
}

void TPageOptions::LabelDeveloppe2Click()
{
    const QUrl url = AdresseCourriel(m_adresses.Contact, TitreFenetre(-1, QString()));
    if (Ouvrir && url.isValid())
        Ouvrir(url);
}

void TPageOptions::LabelTraduitParClick()
{
    const QUrl url = AdresseCourriel(MailTraducteur, TitreFenetre(-1, QString()));
    if (Ouvrir && url.isValid())
        Ouvrir(url);
}

void TPageOptions::PaypalClick()
{
    const QUrl url = AdresseDon(m_adresses.Don, DonAnglais);
    if (Ouvrir && url.isValid())
        Ouvrir(url);
}

// A click counts on release of the left button inside the label, so sliding off before letting go
// cancels it.
bool TPageOptions::eventFilter(QObject *objet, QEvent *evenement)
{
    if (evenement->type() != QEvent::MouseButtonRelease)
        return QWidget::eventFilter(objet, evenement);
    const auto *souris = static_cast<QMouseEvent *>(evenement);
    auto *label = qobject_cast<QLabel *>(objet);
    // The enabled test is needed: an event filter sees the mouse event before QWidget discards it
    // for a disabled label.
    if (!label || souris->button() != Qt::LeftButton || !label->rect().contains(souris->position().toPoint())
        || !label->isEnabled())
        return QWidget::eventFilter(objet, evenement);
    if (label == m_banniere)
        Options_BanniereRadioClick();
    else if (label == m_tutoriel)
        LabelTutorielClick();
    else if (label == m_developpe)
        LabelDeveloppe2Click();
    else if (label == m_paypal)
        PaypalClick();
    else if (label == m_traduitPar)
        LabelTraduitParClick();
    else
        return QWidget::eventFilter(objet, evenement);
    // The release is consumed here and goes neither to the label nor to its parents.
    return true;
}

} // namespace ondi
