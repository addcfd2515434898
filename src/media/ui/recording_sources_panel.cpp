// The sources panel of the page "Enregistrement" ("Sources d'enregistrement"):
// the two recording sources and their sound-card test.
#include "media/ui/recording_page.h"

#include "foundation/configuration.h"
#include "foundation/dates.h"
#include "foundation/files.h"
#include "foundation/texts.h"
#include "foundation/ui/page_widgets.h"
#include "foundation/ui/recording_indicator.h"
#include "media/ui/recording_page_private.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

namespace ondi {

using namespace page_enregistrement;

// Shows one of the two recording sources at a time, stores each choice made in it and starts its
// sound-card test. Choosing a source loads its device first, then that device's inputs, then the
// rates and channels, since the inputs depend on the device. User choices end in
// PodCast_MonoClick, which writes the whole source as displayed; during a load m_chargement makes
// it return without writing. The device list must keep the order of the scheduler's list, because
// a position in one is used as an index into the other.
QWidget *TPageEnregistrement::construireSources()
{
    auto *groupe = m_textes.Legende(new QGroupBox, kTexteSources);

    m_type = Liste(QStringLiteral("PodCast_Type"));
    m_type->addItems({QStringLiteral("1"), QStringLiteral("2")});
    connect(m_type, &QComboBox::activated, this, &TPageEnregistrement::PodCast_TypeSelect);

    m_peripherique = Liste(QStringLiteral("PodCast_Peripherique"));
    // false marks a user's choice: the new device starts on its first input instead of the stored
    // one, and the result is written.
    connect(m_peripherique, &QComboBox::activated, this, [this] { PodCast_PeripheriqueSelect(false); });

    // A widget of its own, so that the caption and the list of inputs are hidden or shown
    // together.
    m_panelEntree = new QWidget;
    m_panelEntree->setObjectName(QStringLiteral("Panel_Entree_Son"));
    m_entree = Liste(QStringLiteral("PodCast_Entree"));
    for (QComboBox *c : {m_peripherique, m_entree})
        c->setMinimumContentsLength(kCaracteresListeNoms);
    auto *ligneEntree = new QHBoxLayout(m_panelEntree);
    ligneEntree->setContentsMargins(0, 0, 0, 0);
    ligneEntree->addWidget(m_textes.Etiquette(kTexteEntree, m_entree));
    ligneEntree->addWidget(m_entree, 1);

    m_mono = new QRadioButton;
    m_mono->setObjectName(QStringLiteral("PodCast_Mono"));
    m_stereo = new QRadioButton;
    m_stereo->setObjectName(QStringLiteral("PodCast_Stereo"));
    // Set before toggled is connected below, so building the page writes nothing.
    m_stereo->setChecked(true);
    // Separate captions, clickable as the buttons' own text would be.
    m_monoLabel = m_textes.Etiquette(kTexteMono, m_mono);
    m_monoLabel->setObjectName(QStringLiteral("PodCast_MonoLabel"));
    m_monoLabel->installEventFilter(this);
    m_stereoLabel = m_textes.Etiquette(kTexteStereo, m_stereo);
    m_stereoLabel->setObjectName(QStringLiteral("PodCast_StereoLabel"));
    m_stereoLabel->installEventFilter(this);

    m_echantillonnage = Liste(QStringLiteral("PodCast_Echantillonnage"));
    // The order matters: when a stored rate is not found, the last item is selected.
    for (int e : kEchantillonnagesEnregistrement)
        m_echantillonnage->addItem(QString::number(e));
    m_bitrate = Liste(QStringLiteral("PodCast_Bitrate"));
    for (int b : kBitratesEnregistrement)
        m_bitrate->addItem(QString::number(b));

    // activated ignores changes made by code, so filling these lists does not store anything.
    for (QComboBox *c : {m_entree, m_echantillonnage, m_bitrate})
        connect(c, &QComboBox::activated, this, &TPageEnregistrement::PodCast_MonoClick);
    // Only the button that becomes checked writes, whatever checked it.
    for (QRadioButton *r : {m_mono, m_stereo})
        connect(r, &QRadioButton::toggled, this, [this](bool coche) {
            if (coche)
                PodCast_MonoClick();
        });

    // This caption is not registered with m_textes, as the countdown replaces it during a test;
    // appliquerTextes keeps it up to date.
    m_tester = Bouton(QStringLiteral("PodCast_Recording"), Texte(kTexteTester));
    m_tester->setIcon(ImageEnregistrement());
    m_textes.Bulle(m_type, kBulleType);
    m_textes.Bulle(m_peripherique, kBullePeripherique);
    m_textes.Bulle(m_entree, kBulleEntree);
    m_textes.Bulle(m_echantillonnage, kBulleEchantillonnage);
    m_textes.Bulle(m_bitrate, kBulleBitrate);
    m_textes.Bulle(m_tester, kBulleTester);
    connect(m_tester, &QPushButton::clicked, this, &TPageEnregistrement::PodCast_RecordingClick);

    auto *g = new QGridLayout(groupe);
    g->addWidget(m_textes.Etiquette(kTexteType, m_type), 0, 0);
    g->addWidget(m_type, 0, 1);
    g->addWidget(m_textes.Etiquette(kTextePeripherique, m_peripherique), 1, 0);
    g->addWidget(m_peripherique, 1, 1, 1, 3);
    g->addWidget(m_panelEntree, 2, 0, 1, 4);
    auto *canaux = new QHBoxLayout;
    // Both buttons become children of the group box through its layout, which is what makes Qt
    // treat them as exclusive.
    canaux->addWidget(m_mono);
    canaux->addWidget(m_monoLabel);
    canaux->addSpacing(12);
    canaux->addWidget(m_stereo);
    canaux->addWidget(m_stereoLabel);
    canaux->addStretch(1);
    g->addLayout(canaux, 3, 0, 1, 4);
    g->addWidget(m_textes.Etiquette(kTexteEchantillonnage, m_echantillonnage), 4, 0);
    g->addWidget(m_echantillonnage, 4, 1);
    g->addWidget(m_textes.Etiquette(kTexteBitrate, m_bitrate), 4, 2);
    g->addWidget(m_bitrate, 4, 3);
    g->addWidget(m_tester, 5, 3);
    g->setColumnStretch(1, 1);
    return groupe;
}

// --- Sources ----------------------------------------------------------------------------

void TPageEnregistrement::RemplirPeripheriques()
{
    {
        // Covers the refill only; PodCast_TypeSelect sets the flag for itself.
        const QScopedValueRollback chargement(m_chargement, true);
        m_peripherique->clear();
        bool entrees = false;
        for (const TRecordPeripherique &p : std::as_const(m_enregistrements.PeripheriquesEnregistrement)) {
            // Added one for one, without sorting or skipping, so that the item's position is also
            // the device's index in the scheduler's list.
            m_peripherique->addItem(p.Nom, p.Index);
            entrees = entrees || !p.Entrees.isEmpty();
        }
        // Loopback and virtual sources expose no inputs: the choice is shown
        // only where a device has some.
        m_panelEntree->setVisible(entrees);
    }
    PodCast_TypeSelect();
}

// Loads the chosen source into the controls. The flag is needed because PodCast_PeripheriqueSelect
// ends with a store: without it, the new device would be written along with the previous source's
// rates.
void TPageEnregistrement::PodCast_TypeSelect()
{
    const QScopedValueRollback chargement(m_chargement, true);
    TSourceEnregistrement s;
    try {
        s = LireSourceEnregistrement(m_type->currentIndex() == 1 ? 1 : 0);
    } catch (const std::exception &) {
        // Shown as unset: the first device and the highest rates.
    }
    const int i = m_peripherique->findText(s.Peripherique);
    // A stored device that is no longer present gives way to the first one; with no device at all
    // the index is -1. This is display only until the user makes a choice.
    m_peripherique->setCurrentIndex(i >= 0 ? i : (m_peripherique->count() > 0 ? 0 : -1));
    // Called directly, since setting the index from code does not emit activated. The device must
    // be selected by now, as its inputs are listed from it.
    PodCast_PeripheriqueSelect(true);
    // A stored rate that the list does not offer falls back to the last item.
    SelectionnerTexteOuDernier(m_bitrate, s.Bitrate);
    SelectionnerTexteOuDernier(m_echantillonnage, s.Echantillonnage);
    (s.Canaux == 1 ? m_mono : m_stereo)->setChecked(true);
}

// Lists the selected device's inputs and settles which one is current. Without a device, the
// inputs stay empty and both their list and the test button are disabled.
void TPageEnregistrement::PodCast_PeripheriqueSelect(bool chargement)
{
    const QList<TRecordPeripherique> &peripheriques = m_enregistrements.PeripheriquesEnregistrement;
    const int i = m_peripherique->currentIndex();
    // Null for an index of -1, or one beyond the scheduler's list.
    const TRecordPeripherique *p = i >= 0 && i < peripheriques.size() ? &peripheriques.at(i) : nullptr;
    m_entree->clear();
    if (p)
        m_entree->addItems(p->Entrees);
    if (chargement && p) {
        QString stockee;
        try {
            // The input is read by its own key, once the device's inputs are listed and can be
            // searched.
            stockee = LireConfiguration(
                CleSourceEnregistrement(m_type->currentIndex() == 1 ? 1 : 0, QStringLiteral("Entrée")));
        } catch (const std::exception &) {
        }
        const int e = m_entree->findText(stockee);
        // With inputs "Mic" and "Line", a stored "Line" selects 1 and an unknown "Aux" selects 0.
        // A failed read is treated like an input that is not found.
        m_entree->setCurrentIndex(e >= 0 ? e : 0);
    }
    if (m_entree->count() > 0 && m_entree->currentIndex() < 0)
        m_entree->setCurrentIndex(0);
    m_entree->setEnabled(m_entree->count() > 0);
    // Changing device during a test must not enable the button again; the end of the test does
    // that.
    m_tester->setEnabled(p != nullptr && !m_enregistrements.TestEnCours());
    // Stores a user's choice of device with its new input; returns at once when called from a
    // load.
    PodCast_MonoClick();
}

// Collects the source from the controls, with the rates as text, just as the lists show them. An
// empty list gives an empty text. The scheduler also calls it, through the hook set in the
// constructor.
TSourceEnregistrement TPageEnregistrement::SourceAffichee() const
{
    TSourceEnregistrement s;
    s.Peripherique = m_peripherique->currentText();
    s.Entree = m_entree->currentText();
    s.Canaux = m_mono->isChecked() ? 1 : 2;
    s.Echantillonnage = m_echantillonnage->currentText();
    s.Bitrate = m_bitrate->currentText();
    return s;
}

// Serves the inputs, rates and channels alike. The whole source is written each time, under the
// number chosen in the type list, and with no delay, unlike the broadcasts' fields.
void TPageEnregistrement::PodCast_MonoClick()
{
    if (m_chargement)
        return;
    try {
        EcrireSourceEnregistrement(m_type->currentIndex() == 1 ? 1 : 0, SourceAffichee());
    } catch (const std::exception &) {
        // Kept as shown; the next choice writes again.
    }
}

// setChecked also works on a disabled button, hence the test. The store follows from toggled, so
// clicking the caption of the button already checked writes nothing.
void TPageEnregistrement::PodCast_MonoLabelClick()
{
    if (!m_mono->isEnabled())
        return;
    m_mono->setChecked(true);
}

// The same path as for mono, through the stereo button's own toggled signal.
void TPageEnregistrement::PodCast_StereoLabelClick()
{
    if (!m_stereo->isEnabled())
        return;
    m_stereo->setChecked(true);
}

// Tests the source as shown, even if its last write failed, since the values come from the
// controls and not from the stored settings.
void TPageEnregistrement::PodCast_RecordingClick()
{
    const QList<TRecordPeripherique> &peripheriques = m_enregistrements.PeripheriquesEnregistrement;
    const int i = m_peripherique->currentIndex();
    // With no device selected there is nothing to test.
    if (i < 0 || i >= peripheriques.size())
        return;
    TParametresEnregistrement p;
    // The device's system name, taken by position, where the stored source keeps the displayed
    // name.
    p.Source = peripheriques.at(i).NomSysteme;
    p.Entree = m_entree->currentText();
    p.Canaux = m_mono->isChecked() ? 1 : 2;
    // toInt gives 0 for a text that is not a number, an empty one included.
    p.Echantillonnage = m_echantillonnage->currentText().toInt();
    p.Bitrate = m_bitrate->currentText().toInt();
    // The button is not changed here: the scheduler's signals disable it, count down on it and
    // restore it.
    m_enregistrements.TesterSource(p);
}

} // namespace ondi
