// The page "Enregistrement": its set-up, its layout of the two panels and
// the clicks on their captions. The sources panel is in
// recording_sources_panel.cpp, the broadcasts panel in
// recording_broadcasts_panel.cpp.
#include "media/ui/recording_page.h"

#include "foundation/configuration.h"
#include "foundation/dates.h"
#include "foundation/files.h"
#include "foundation/texts.h"
#include "foundation/translation_registry.h"
#include "foundation/ui/dialogs.h"
#include "foundation/ui/own_controls.h"
#include "foundation/ui/page_widgets.h"
#include "media/ui/recording_page_private.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

namespace ondi {

using namespace page_enregistrement;

// Assembles the page from its two panels, connects it to the scheduler and routes the events that
// its controls do not handle themselves. The controls are built first, because the text callbacks,
// the scheduler's signals and the initial fill all use them. The scheduler calls back through
// function hooks that hold a guarded pointer to the page, while its signals are connected with the
// page as context and end with it. Construction finishes by loading the first source and the empty
// broadcast form.
TPageEnregistrement::TPageEnregistrement(TEnregistrementsEmissions &enregistrements, TEmissions &emissions,
                                         QWidget *parent)
    : QWidget(parent)
    , m_enregistrements(enregistrements)
    , m_emissions(emissions)
{
    setObjectName(QStringLiteral("PageEnregistrement"));
    // One expiry for each burst of edits; relancerSauvegarde starts it again at each change.
    m_horlogeDonnees.setSingleShot(true);
    m_horlogeDonnees.setInterval(kDelaiSauvegardeMs);
    m_horlogeDonnees.setObjectName(QStringLiteral("HorlogeEnregistrementDonneesPodcast"));
    connect(&m_horlogeDonnees, &QTimer::timeout, this, &TPageEnregistrement::HorlogeEnregistrementDonneesPodcastTimer);

    construire();
    m_textes.Inscrire(this, [this] { appliquerTextes(); });
    // The proposed name pattern carries the language's short date.
    RegistreTraduction().InscrireActualisation(this, [this] {
        // With no broadcast shown there is no pattern to propose and the hint stays empty.
        if (m_tag >= 0)
            m_conseilNom = modelePropose();
        // Sets the hints again, which reads their texts in the new language.
        appliquerActivation();
    });

    // The scheduler reads the page's choices when a source has missing keys,
    // and reports the test through the page. It outlives the page: once the
    // page is gone it reads the defaults and shows nothing.
    const QPointer<TPageEnregistrement> page(this);
    m_enregistrements.SourceAffichee = [page] { return page ? page->SourceAffichee() : SourceParDefaut(); };
    // A handler already installed is kept, unlike the source hook above, which is replaced.
    if (!m_enregistrements.Message) {
        m_enregistrements.Message = [page](int type, const QString &texte) {
            if (!page)
                return false;
            const QString t = TexteEnLignes(texte);
            if (type == TEnregistrementsEmissions::kMessageErreur) {
                SignalerErreur(page, t);
                // An error asks nothing, so the answer is false. The other types return true only
                // for Yes.
                return false;
            }
            return Demander(page,
                            type == TEnregistrementsEmissions::kMessageAvertissement ? QMessageBox::Warning
                                                                                     : QMessageBox::Question,
                            t, QMessageBox::Yes | QMessageBox::No)
                == QMessageBox::Yes;
        };
    }
    // Passing this as context makes Qt drop the connection with the page, so these lambdas need no
    // guarded pointer.
    connect(&m_enregistrements, &TEnregistrementsEmissions::OuvrirFichier, this,
            [](const QString &f) { OuvrirDansNavigateur(QUrl::fromLocalFile(f)); });
    connect(&m_enregistrements, &TEnregistrementsEmissions::TestCarteSonDebute, this,
            [this] { m_tester->setEnabled(false); });
    // The button's caption serves as the countdown; the end of the test puts its text back.
    connect(&m_enregistrements, &TEnregistrementsEmissions::CompteARebours, this,
            [this](int reste) { m_tester->setText(QString::number(reste)); });
    connect(&m_enregistrements, &TEnregistrementsEmissions::TestCarteSonTermine, this, [this] {
        m_tester->setText(Texte(kTexteTester));
        m_tester->setEnabled(true);
    });

    // Each step relies on the one before. The devices load source 1, as the type list starts on
    // its first item; then the broadcasts are listed with m_tag still -1, and the last call shows
    // the form empty and disabled.
    RemplirPeripheriques();
    RemplirEmissions();
    Enregistrement_EmissionSelect();
}

TPageEnregistrement::~TPageEnregistrement() = default;

// --- Building -------------------------------------------------------------------------

void TPageEnregistrement::construire()
{
    m_textes.Legende(this, kTextePage);
    auto *disposition = new QVBoxLayout(this);
    disposition->addWidget(construireSources());
    disposition->addWidget(construireEmissions());
    disposition->addStretch(1);
}

// Handles the test button's caption only, as it is the one text here that a running test replaces.
// The end of the test sets it again in the language then in force.
void TPageEnregistrement::appliquerTextes()
{
    // During the test the button counts down.
    if (!m_enregistrements.TestEnCours())
        m_tester->setText(Texte(kTexteTester));
}

// Receives the events of the four clickable captions and the two name fields before they do.
// Returning true keeps an event from its control.
bool TPageEnregistrement::eventFilter(QObject *objet, QEvent *evenement)
{
    if (evenement->type() == QEvent::MouseButtonRelease) {
        // Releases on captions are acted on but not consumed: they go on to the base class below.
        if (objet == m_monoLabel)
            PodCast_MonoLabelClick();
        else if (objet == m_stereoLabel)
            PodCast_StereoLabelClick();
        else if (objet == m_enregistrerLabel)
            GroupeEnregistrerCaptionClick();
        else if (objet == m_optionFTPLabel)
            GroupeEnregistrementOptionFTPCaptionClick();
    } else if (evenement->type() == QEvent::MouseButtonDblClick) {
        if (objet == m_nom) {
            Enregistrement_NomDblClick();
            // Consumed, so the field does not also select the word under the pointer after its
            // text was replaced.
            return true;
        }
        if (objet == m_optionNom) {
            Enregistrement_OptionNomDblClick();
            return true;
        }
    } else if (evenement->type() == QEvent::KeyPress && objet == m_optionNom) {
        // The key is dropped before the field sees it, so a typed "/" does not appear even for a
        // moment.
        if (Enregistrement_OptionNomKeyPress(static_cast<QKeyEvent *>(evenement)->text()))
            return true;
    }
    return QWidget::eventFilter(objet, evenement);
}

} // namespace ondi
