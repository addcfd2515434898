#include "history/ui/shared_upload_group.h"

#include "foundation/platform/program.h"
#include "foundation/safe_format.h"
#include "foundation/texts.h"
#include "foundation/translation_registry.h"
#include "foundation/ui/page_widgets.h"
#include "foundation/ui/wrapping_label.h"
#include "history/playlist_columns.h"
#include "history/shared_upload.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QUrl>

namespace ondi {
namespace {

constexpr int kTexteConsulter = 529;    // "Consulter la base commune"
constexpr int kTexteTester = 812;       // "Tester"
constexpr int kTexteSansServeur = 1066; // "Cette version du programme ne connaît aucun serveur ..."

} // namespace

QString LegendeOptionEnvoiBDD()
{
    return FormaterSansErreur(Texte(528),
                              {QString::fromLatin1(kNomProduit), ColonnesPlaylist().at(kColonneTraite).Titre});
}

TGroupeEnvoiBDD::TGroupeEnvoiBDD(TEnvoiBDD &envoi, QWidget *parent)
    : QWidget(parent)
    , m_envoi(envoi)
{
    setObjectName(QStringLiteral("GroupeEnvoiBDD"));
    m_option = new QCheckBox(this);
    m_option->setObjectName(QStringLiteral("Options_Option5"));
    m_legende = new TEtiquetteRepliee(this);
    m_legende->setObjectName(QStringLiteral("Options_Option5Label"));
    m_legende->setTextFormat(Qt::PlainText);
    m_legende->setBuddy(m_option);
    m_legende->installEventFilter(this);
    m_test = m_legendes.Legende(Bouton(QStringLiteral("Options_Option5Test"), {}), kTexteTester);
    m_legendes.Bulle(m_test, kTexteConsulter);
    m_legendes.Nom(m_test, kTexteConsulter);
    m_test->setParent(this);

    auto *disposition = new QHBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->addWidget(m_option, 0, Qt::AlignTop);
    disposition->addWidget(m_legende, 1);
    disposition->addWidget(m_test, 0, Qt::AlignTop);

    m_legendes.Inscrire(this);
    // The caption names the playlist column, which the language renames too.
    ActualiserLibelles();
    RegistreTraduction().InscrireActualisation(this, [this] { ActualiserLibelles(); });
    Actualiser();
    connect(m_option, &QCheckBox::toggled, this, &TGroupeEnvoiBDD::Options_Option5Click);
    connect(m_test, &QPushButton::clicked, this, &TGroupeEnvoiBDD::Options_Option5TestClick);
}

void TGroupeEnvoiBDD::Actualiser()
{
    {
        // The option as loaded: the core has already set its schedule.
        const QSignalBlocker blocage(m_option);
        m_option->setChecked(m_envoi.OptionEnvoiBDD);
    }
    // Without a server there is no page to show and nothing to send to:
    // the option would be stored and do nothing.
    const bool serveur = m_envoi.ServeurDefini();
    m_test->setEnabled(serveur);
    m_option->setEnabled(serveur);
    m_legende->setEnabled(serveur);
}

void TGroupeEnvoiBDD::ActualiserLibelles()
{
    const QString legende = LegendeOptionEnvoiBDD();
    m_legende->setText(legende);
    m_option->setAccessibleName(legende);
    // Why the option is greyed, where the mouse and a screen reader find it.
    const QString pourquoi = m_envoi.ServeurDefini() ? QString() : Texte(kTexteSansServeur);
    for (QWidget *controle : {static_cast<QWidget *>(m_option), static_cast<QWidget *>(m_legende)}) {
        controle->setToolTip(pourquoi);
        controle->setAccessibleDescription(pourquoi);
    }
}

void TGroupeEnvoiBDD::Options_Option5Click()
{
    m_envoi.OptionEnvoiBDD = m_option->isChecked();
    m_envoi.Options_Option5Click();
}

void TGroupeEnvoiBDD::Options_Option5LabelClick()
{
    // A click on the caption is a click on the box, schedule included.
    m_option->click();
}

void TGroupeEnvoiBDD::Options_Option5TestClick()
{
    if (m_envoi.ServeurDefini())
        OuvrirDansNavigateur(QUrl(m_envoi.Adresse));
}

bool TGroupeEnvoiBDD::eventFilter(QObject *objet, QEvent *evenement)
{
    if (objet == m_legende && evenement->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(evenement)->button() == Qt::LeftButton
        && m_legende->rect().contains(static_cast<QMouseEvent *>(evenement)->position().toPoint())) {
        Options_Option5LabelClick();
        return true;
    }
    return QWidget::eventFilter(objet, evenement);
}

void MenuPlaylist_Item11Click(const TEnvoiBDD &envoi, bool plusieursLignes, const QString &artiste,
                              const QString &titre)
{
    if (!envoi.ServeurDefini())
        return;
    if (plusieursLignes)
        OuvrirDansNavigateur(QUrl(envoi.Adresse));
    else
        OuvrirDansNavigateur(QUrl(AdresseConsultationTitre(envoi.Adresse, artiste, titre)));
}

} // namespace ondi
