// The page "Paramètres serveur FTP" of the podcasts, with the podcast alert.
#include "media/ui/podcast_page.h"

#include <algorithm>

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "foundation/ui/caption_table.h"
#include "foundation/ui/page_widgets.h"
#include "media/ui/podcast_page_private.h"

namespace ondi {

namespace {

// The numbers of the page's texts.
constexpr int kTextePageFTP = 328;
constexpr int kTexteHote = 329;
constexpr int kTexteLogin = 330;
constexpr int kTextePasse = 331;
constexpr int kTextePort = 332;
constexpr int kTexteDebit = 333;
constexpr int kTexteAlerte = 338;
constexpr int kTexteFenetre = 339;
constexpr int kTexteAppelURL = 340;
constexpr int kTextePHP = 341;
constexpr int kBulleHote = 354;
constexpr int kBulleDebit = 355;
constexpr int kBullePassif = 356;
constexpr int kTextePassif = 645;

} // namespace

using page_podcasts::caseNommee;

// Each edit goes straight into the settings, with no step to confirm. The handlers hold references
// to m_podcasts.Reglages and the alert settings, which must therefore outlive the connections;
// these end with this object, even if the page lives on.
QWidget *TPagePodcasts::construireFTP()
{
    TReglagesPodcasts &r = m_podcasts.Reglages;
    auto *page = new QWidget;
    // The page may outlive this one: it keeps its own texts.
    TLegendes &textes = TLegendes::Pour(page);
    textes.Legende(page, kTextePageFTP);
    auto *hote = EditionNommee(QStringLiteral("FTP_Hote"));
    auto *login = EditionNommee(QStringLiteral("FTP_Login"));
    auto *passe = EditionMotDePasse(QStringLiteral("FTP_Passe"));
    m_port = EditionNommee(QStringLiteral("FTP_Port"));
    auto *debit = new QSpinBox;
    debit->setObjectName(QStringLiteral("FTP_Debit"));
    // Set before the value, which the spin box cuts to its range: a stored 20000 would show as
    // 16384. The handler is not connected yet at that point, so the setting itself would stay
    // 20000 until the user changes it.
    debit->setRange(0, 16384);
    debit->setSingleStep(10);
    auto *passif = caseNommee(QStringLiteral("FTP_Passif"));
    textes.Legende(passif, kTextePassif);
    textes.Bulle(hote, kBulleHote);
    textes.Bulle(debit, kBulleDebit);
    textes.Bulle(passif, kBullePassif);
    // Filled before the connections below, so that opening the page changes no setting.
    hote->setText(r.FTP.Hote);
    login->setText(r.FTP.Login);
    passe->setText(r.FTP.Passe);
    m_port->setText(QString::number(r.FTP.Port));
    debit->setValue(r.FTP.Debit);
    passif->setChecked(r.FTP.Passif);
    connect(hote, &QLineEdit::textChanged, this, [&r](const QString &t) { r.FTP.Hote = t; });
    connect(login, &QLineEdit::textChanged, this, [&r](const QString &t) { r.FTP.Login = t; });
    connect(passe, &QLineEdit::textChanged, this, [&r](const QString &t) { r.FTP.Passe = t; });
    connect(debit, &QSpinBox::valueChanged, this, [&r](int v) { r.FTP.Debit = v; });
    connect(passif, &QCheckBox::toggled, this, [&r](bool v) { r.FTP.Passif = v; });
    // Digits only; the value kept within 1 to 65535, the caret where it was.
    connect(m_port, &QLineEdit::textChanged, this, [this, &r](const QString &texte) {
        // isDigit also accepts the digits of other scripts; the test below 128 keeps 0 to 9 only.
        QString chiffres;
        for (const QChar c : texte)
            if (c.isDigit() && c.unicode() < 128)
                chiffres += c;
        // An emptied field stays empty while the user types a new number, and the setting keeps
        // the last port.
        if (!chiffres.isEmpty()) {
            // More than six digits count as too large without being converted, so a long paste
            // cannot overflow. "70000" becomes 65535, "0" becomes 1 and "0021" becomes 21.
            const qint64 v = chiffres.size() > 6 ? 65535 : chiffres.toLongLong();
            chiffres = QString::number(std::clamp<qint64>(v, 1, 65535));
            r.FTP.Port = chiffres.toInt();
        }
        // setText sends textChanged again and runs this handler a second time; the text then
        // equals its corrected form, so it ends there.
        if (chiffres != texte) {
            const int curseur = m_port->cursorPosition();
            m_port->setText(chiffres);
            // setText puts the caret at the end, so its place is restored, cut to the new length:
            // after the sixth digit of "700000" it goes to 5, the end of "65535".
            m_port->setCursorPosition(std::min<int>(curseur, int(chiffres.size())));
        }
    });

    auto *forme = new QFormLayout;
    forme->addRow(textes.Etiquette(kTexteHote, hote), hote);
    forme->addRow(textes.Etiquette(kTexteLogin, login), login);
    forme->addRow(textes.Etiquette(kTextePasse, passe), passe);
    forme->addRow(textes.Etiquette(kTextePort, m_port), m_port);
    forme->addRow(textes.Etiquette(kTexteDebit, debit), debit);
    forme->addRow(passif);

    // The podcast alert.
    auto *groupe = textes.Legende(new QGroupBox, kTexteAlerte);
    m_alerteFenetre = caseNommee(QStringLiteral("Podcast_Alertes1"));
    m_alerteURL = caseNommee(QStringLiteral("Podcast_Alertes2"));
    auto *url = EditionNommee(QStringLiteral("Podcast_AlertesURL"));
    // The label beside this field is tied to the check box, so the field is given the same text as
    // its name separately.
    textes.Nom(url, kTexteAppelURL);
    m_alerteFenetreLabel = textes.Etiquette(kTexteFenetre, m_alerteFenetre);
    m_alerteURLLabel = textes.Etiquette(kTexteAppelURL, m_alerteURL);
    // Pairs each label with its box, as the boxes carry no text; the event filter is set on the
    // same labels further down.
    m_legendes.append({m_alerteFenetreLabel, m_alerteFenetre});
    m_legendes.append({m_alerteURLLabel, m_alerteURL});
    auto *php = textes.Legende(Bouton(QStringLiteral("Podcast_AlertesPHP"), {}), kTextePHP);
    // The pointer is followed without a test, so the alert settings must be in place before this
    // page is built.
    TReglagesAlerte &alerte = *m_podcasts.Alerte;
    m_alerteFenetre->setChecked(alerte.Fenetre);
    m_alerteURL->setChecked(alerte.Url);
    url->setText(alerte.Adresse);
    connect(m_alerteFenetre, &QCheckBox::toggled, this, [&alerte](bool v) { alerte.Fenetre = v; });
    connect(m_alerteURL, &QCheckBox::toggled, this, [&alerte](bool v) { alerte.Url = v; });
    connect(url, &QLineEdit::textChanged, this, [&alerte](const QString &t) { alerte.Adresse = t; });
    // The address is read from the field at the time of the click and trimmed for the script,
    // while the setting keeps the text as typed.
    connect(php, &QPushButton::clicked, this, [this, url] {
        emit afficherScript({.Ressource = QStringLiteral("PHPALERTE_PODCASTING"),
                             .NomPropose = QStringLiteral("php_alerte_podcasting.php"),
                             .Url = url->text().trimmed()});
    });
    auto *grille = new QGridLayout(groupe);
    grille->addWidget(m_alerteFenetre, 0, 0);
    grille->addWidget(m_alerteFenetreLabel, 0, 1, 1, 2);
    grille->addWidget(m_alerteURL, 1, 0);
    grille->addWidget(m_alerteURLLabel, 1, 1);
    grille->addWidget(url, 1, 2);
    grille->addWidget(php, 2, 2, Qt::AlignRight);
    for (QLabel *l : {m_alerteFenetreLabel, m_alerteURLLabel})
        l->installEventFilter(this);

    auto *disposition = new QVBoxLayout(page);
    disposition->addLayout(forme);
    disposition->addWidget(groupe);
    disposition->addStretch();
    textes.Inscrire(page);
    return page;
}

} // namespace ondi
