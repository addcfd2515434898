/*
 * Builds the cron call's form and ties it to the core in both directions. An operator's change is
 * written straight into m_cron.Reglages, then a count goes through the DefinirCompteurCron hook to
 * say when the next call is due: -1 after a change of address, period or switch, 0 after a call
 * made by hand. The core's signals come back the other way, to refill the journal and to refresh
 * the buttons. Refills by the page itself are kept apart from edits by blocked signals and
 * m_chargement, so that showing the settings makes no call due.
 */
#include "media/ui/cron_page.h"

#include "foundation/ui/page_widgets.h"
#include "foundation/urls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace ondi {
namespace {

constexpr int kTexteOutil = 96;
constexpr int kTexteURL = 97;
constexpr int kTexteSecondes = 98;
constexpr int kTexteEnvoyer = 101;
constexpr int kTexteVider = 102;
constexpr int kBulleTest = 103;
constexpr int kTexteJournal = 104;
constexpr int kBulleURL = 105;
constexpr int kTexteTest = 334;
constexpr int kTextePage = 420;

} // namespace

TPageCron::TPageCron(TTacheCron &cron, QWidget *parent)
    : QWidget(parent)
    , m_cron(cron)
{
    // The widgets come first, as the registration and the two refreshes below work on them.
    construire();
    m_textes.Inscrire(this);
    connect(&m_cron, &TTacheCron::JournalChange, this, &TPageCron::afficherJournal);
    // Passes false: the end or start of a call refreshes the buttons but must not count as an edit
    // of the address.
    connect(&m_cron, &TTacheCron::EtatAppelChange, this, [this] { Cron_URLChange(false); });
    AfficherReglages();
    afficherJournal();
}

void TPageCron::construire()
{
    m_textes.Legende(this, kTextePage);
    m_outil = m_textes.Legende(new QCheckBox, kTexteOutil);
    m_outil->setObjectName(QStringLiteral("Cron_Outil"));
    connect(m_outil, &QCheckBox::toggled, this, &TPageCron::Cron_OutilClick);

    m_url = EditionNommee(QStringLiteral("Cron_URL"));
    m_url->installEventFilter(this);
    // textEdited, unlike textChanged, is not emitted by setText, so an address shown by the page
    // is not taken for typing.
    connect(m_url, &QLineEdit::textEdited, this, [this] { Cron_URLChange(true); });
    connect(m_url, &QLineEdit::editingFinished, this, &TPageCron::Cron_URLEditionFinie);
    m_textes.Bulle(m_url, kBulleURL);
    m_urlTest = m_textes.Legende(Bouton(QStringLiteral("Cron_URLTest"), {}), kTexteTest);
    m_textes.Bulle(m_urlTest, kBulleTest);
    m_textes.Nom(m_urlTest, kBulleTest);

    m_secondes = new QSpinBox;
    m_secondes->setObjectName(QStringLiteral("Cron_Secondes"));
    m_secondes->setRange(kPeriodeCronMinimum, kPeriodeCronMaximum);
    // A typed period counts once it is entered, not at every digit.
    m_secondes->setKeyboardTracking(false);
    connect(m_secondes, &QSpinBox::valueChanged, this, &TPageCron::Cron_SecondesChange);

    m_labelAppel = LabelInformation(QStringLiteral("LabelAppel"));

    m_envoyer = m_textes.Legende(Bouton(QStringLiteral("Cron_Envoyer"), {}), kTexteEnvoyer);
    connect(m_envoyer, &QPushButton::clicked, this, &TPageCron::Cron_EnvoyerClick);
    m_vider = m_textes.Legende(Bouton(QStringLiteral("Cron_Vider"), {}), kTexteVider);
    m_vider->setEnabled(false);
    connect(m_vider, &QPushButton::clicked, this, &TPageCron::Cron_ViderClick);

    m_memo = new QPlainTextEdit;
    m_memo->setObjectName(QStringLiteral("Cron_Memo"));
    m_memo->setReadOnly(true);
    m_textes.Nom(m_memo, kTexteJournal);
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto *grille = new QGridLayout;
    grille->addWidget(m_outil, 0, 0, 1, 3);
    grille->addWidget(m_textes.Etiquette(kTexteURL, m_url), 1, 0);
    grille->addWidget(m_url, 1, 1);
    grille->addWidget(m_urlTest, 1, 2);
    grille->addWidget(m_textes.Etiquette(kTexteSecondes, m_secondes), 2, 0);
    auto *periode = new QHBoxLayout;
    periode->addWidget(m_secondes);
    periode->addWidget(m_labelAppel, 1);
    grille->addLayout(periode, 2, 1, 1, 2);
    grille->setColumnStretch(1, 1);

    auto *boutons = new QHBoxLayout;
    boutons->addWidget(m_envoyer);
    boutons->addWidget(m_vider);
    boutons->addStretch(1);

    auto *disposition = new QVBoxLayout(this);
    disposition->addLayout(grille);
    disposition->addLayout(boutons);
    disposition->addWidget(m_memo, 1);
}

void TPageCron::AfficherReglages()
{
    // Covers the handlers that are called directly, while the blockers silence the widgets' own
    // signals.
    m_chargement = true;
    {
        const QSignalBlocker b1(m_outil), b2(m_url), b3(m_secondes);
        m_outil->setChecked(m_cron.Reglages.Actif);
        m_url->setText(m_cron.Reglages.URL);
        m_secondes->setValue(m_cron.Reglages.Secondes);
    }
    // An edit still pending is dropped with the text it belonged to, so leaving the field later
    // calls nothing.
    m_urlModifiee = false;
    m_chargement = false;
    // The blocked signals refreshed nothing, so the buttons are brought in line with the new
    // address here.
    Cron_URLChange(false);
}

void TPageCron::AfficherLabelAppel(const QString &texte)
{
    m_labelAppel->setText(texte);
}

void TPageCron::Cron_URLChange(bool utilisateur)
{
    const bool valide = URLCronValide(m_url->text().trimmed());
    m_urlTest->setEnabled(valide);
    // No second call while one runs; EtatAppelChange comes back here to enable the button again.
    m_envoyer->setEnabled(valide && !m_cron.AppelEnCours());
    if (!utilisateur || m_chargement)
        return;
    // Stored as typed, whether or not the address is valid yet.
    m_cron.Reglages.URL = m_url->text();
    // Typing goes on: the call waits for the end of the edit, so that no
    // half-typed address is called.
    m_urlModifiee = true;
}

void TPageCron::Cron_URLEditionFinie()
{
    // editingFinished also comes when an untouched field loses the focus; the flag makes one edit
    // give one call.
    if (!m_urlModifiee)
        return;
    m_urlModifiee = false;
    definirCompteur(-1);
}

void TPageCron::Cron_SecondesChange()
{
    if (m_chargement)
        return;
    m_cron.Reglages.Secondes = m_secondes->value();
    Cron_URLChange(false);
    definirCompteur(-1);
}

void TPageCron::Cron_OutilClick()
{
    m_cron.Reglages.Actif = m_outil->isChecked();
    definirCompteur(-1);
}

void TPageCron::Cron_EnvoyerClick()
{
    if (!URLCronValide(m_url->text().trimmed()))
        return;
    m_cron.LancerAppelCron();
    // 0 and not -1: the call has just been made, and -1 would ask for another one at the next
    // tick.
    definirCompteur(0);
}

void TPageCron::Cron_ViderClick()
{
    m_cron.ViderJournal();
}

bool TPageCron::eventFilter(QObject *objet, QEvent *evenement)
{
    if (objet == m_url && evenement->type() == QEvent::KeyPress) {
        // The filter sees the key before the field does, so the flag is already cleared when
        // editingFinished follows. The key is then passed on as usual.
        const int touche = static_cast<QKeyEvent *>(evenement)->key();
        if (touche == Qt::Key_Return || touche == Qt::Key_Enter) {
            // Enter calls the address as it stands and ends the edit: leaving
            // the field afterwards calls no more.
            m_urlModifiee = false;
            if (m_envoyer->isEnabled())
                m_envoyer->click();
        }
    }
    return QWidget::eventFilter(objet, evenement);
}

void TPageCron::afficherJournal()
{
    const QStringList &journal = m_cron.Journal();
    m_memo->setPlainText(journal.join(u'\n'));
    m_vider->setEnabled(!journal.isEmpty());
}

void TPageCron::definirCompteur(int compteur)
{
    // The hook can only be set once the page is constructed, so it may still be empty.
    if (DefinirCompteurCron)
        DefinirCompteurCron(compteur);
}

} // namespace ondi
