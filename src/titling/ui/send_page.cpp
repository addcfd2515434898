/*
 * Edits the address and the delay of a send queue held by reference, and shows a journal of lines
 * handed to it. Edits reach the queue through the change handlers, while Recharger goes the other
 * way with m_chargement raised so that filling the fields stores nothing. The page does not show
 * the script itself: it emits a request and leaves the rest to whoever is connected.
 */
#include "titling/ui/send_page.h"

#include "foundation/texts.h"
#include "foundation/translation_registry.h"
#include "foundation/ui/page_widgets.h"
#include "foundation/urls.h"
#include "titling/send_queue.h"
#include "titling/send_settings.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QUrl>

namespace ondi {
namespace {

const QString kRessourceScript = QStringLiteral("PHPEnvoi");
const QString kNomScript = QStringLiteral("phpenvoi.php");

} // namespace

TPageEnvoi::TPageEnvoi(TFileEnvoi &file, QWidget *parent)
    : QWidget(parent)
    , m_file(file)
{
    setObjectName(QStringLiteral("PageEnvoi"));

    m_url = new QLineEdit(this);
    m_url->setObjectName(QStringLiteral("URLEnvoi"));
    m_test = m_legendes.Legende(Bouton(QStringLiteral("URLEnvoiTest"), QString()), 651);
    m_legendes.Nom(m_test, 673);
    m_php = m_legendes.Legende(Bouton(QStringLiteral("EnvoiURLPHP"), QString()), 653);
    m_legendes.Nom(m_php, 674);

    m_decalage = new QSpinBox(this);
    m_decalage->setObjectName(QStringLiteral("Decalage"));
    // The range is set before the value, since a value is limited to the range in force when it is
    // set.
    m_decalage->setRange(kDecalageEnvoiURLMin, kDecalageEnvoiURLMax);
    m_decalage->setValue(kDecalageEnvoiURLDefaut);

    m_journal = new QPlainTextEdit(this);
    m_journal->setObjectName(QStringLiteral("EnvoiURLJournal"));
    m_journal->setReadOnly(true);
    // Lines are long (date, code, titles): a scroll bar rather than wrapping.
    m_journal->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_vider = m_legendes.Legende(Bouton(QStringLiteral("EnvoiURLJournalVider"), QString()), 672);
    m_legendes.Nom(m_vider, 675);
    // The journal starts empty; its first change turns the button on.
    m_vider->setEnabled(false);

    auto *grille = new QGridLayout(this);
    grille->addWidget(m_legendes.Etiquette(138, m_url), 0, 0);
    grille->addWidget(m_url, 0, 1, 1, 2);
    grille->addWidget(m_test, 0, 3);
    grille->addWidget(m_php, 0, 4);
    grille->addWidget(m_legendes.Etiquette(139, m_decalage), 1, 0);
    grille->addWidget(m_decalage, 1, 1);
    grille->addWidget(m_legendes.Etiquette(671, m_journal), 2, 0, 1, 5);
    grille->addWidget(m_journal, 3, 0, 1, 5);
    auto *basJournal = new QHBoxLayout;
    basJournal->addStretch(1);
    basJournal->addWidget(m_vider);
    grille->addLayout(basJournal, 4, 0, 1, 5);
    // The address field spans columns 1 and 2 while the delay sits in column 1 alone, so spare
    // width goes to the address.
    grille->setColumnStretch(2, 1);
    grille->setRowStretch(3, 1);
    // The buttons of the address's row come before the rows below it.
    OrdreTabulation({m_url, m_test, m_php, m_decalage, m_journal, m_vider});

    m_legendes.Legende(this, 137);
    m_legendes.Inscrire(this);

    connect(m_url, &QLineEdit::textChanged, this, &TPageEnvoi::URLEnvoiChange);
    connect(m_decalage, &QSpinBox::valueChanged, this, &TPageEnvoi::Decalage2Change);
    connect(m_php, &QPushButton::clicked, this, &TPageEnvoi::EnvoiURLPHPClick);
    connect(m_journal, &QPlainTextEdit::textChanged, this, &TPageEnvoi::EnvoiURLJournalChange);
    connect(m_vider, &QPushButton::clicked, this, &TPageEnvoi::EnvoiURLJournalViderClick);

    // This emits urlEnvoiModifiee before the creator can have connected to it, so the creator must
    // read the first state for itself.
    Recharger();
}

void TPageEnvoi::Recharger()
{
    {
        // The inner block ends the rollback before URLEnvoiChange is called; with the flag still
        // up that call would neither store nor emit.
        const QScopedValueRollback chargement(m_chargement, true);
        m_url->setText(m_file.URLEnvoi);
        m_decalage->setValue(m_file.Decalage);
    }
    // The queue never runs on a delay the operator cannot see.
    m_file.Decalage = m_decalage->value();
    URLEnvoiChange();
}

void TPageEnvoi::URLEnvoiChange()
{
    const QString texte = m_url->text();
    QPalette palette = m_url->palette();
    // The colour is only a hint: an address shown in red is stored all the same.
    palette.setColor(QPalette::Text, URLEnvoiValide(texte) ? QColor(Qt::blue) : QColor(Qt::red));
    m_url->setPalette(palette);
    // An address without its scheme can still be tried: the test adds one.
    m_test->setEnabled(!texte.trimmed().isEmpty());
    // During a load the colour and the test button still follow the text, but nothing is stored or
    // announced.
    if (m_chargement)
        return;
    m_file.URLEnvoi = texte;
    emit urlEnvoiModifiee();
}

void TPageEnvoi::Decalage2Change()
{
    if (!m_chargement)
        m_file.Decalage = m_decalage->value();
}

void TPageEnvoi::EnvoiURLPHPClick()
{
    // Surrounding spaces are removed for the script request only; the queue keeps the text as
    // typed.
    emit afficherScript({.Ressource = kRessourceScript, .NomPropose = kNomScript, .Url = m_url->text().trimmed()});
}

void TPageEnvoi::AjouterLigneJournal(const QString &ligne)
{
    m_journal->appendPlainText(ligne);
}

// Runs for each change of the journal, so a line added by AjouterLigneJournal makes the clear
// button available.
void TPageEnvoi::EnvoiURLJournalChange()
{
    m_vider->setEnabled(true);
}

void TPageEnvoi::EnvoiURLJournalViderClick()
{
    m_journal->clear();
    // Clearing is a change too: the button is turned off after it.
    m_vider->setEnabled(false);
}

} // namespace ondi
