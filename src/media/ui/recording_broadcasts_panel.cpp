// The broadcasts panel of the page "Enregistrement" ("Enregistrement des
// émissions"): the recording and podcast settings of each broadcast, with
// their deferred save.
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
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

namespace ondi {

using namespace page_enregistrement;

// Builds the form for one broadcast's recording and podcast settings and carries them between the
// controls, the stored settings and the scheduler. m_tag holds the id of the broadcast shown, -1
// for none, and both loading and saving go by it. Ticking a box saves at once, while the other
// edits restart a single-shot timer whose expiry saves the whole form. Filling the controls from
// code raises m_chargement, so that the signals this causes save nothing. A pending save must run
// before m_tag moves to another broadcast, as it writes whatever the controls hold under the
// current id.
QWidget *TPageEnregistrement::construireEmissions()
{
    auto *groupe = m_textes.Legende(new QGroupBox, kTexteEmissions);

    m_emission = Liste(QStringLiteral("Enregistrement_Emission"));
    m_emission->setMinimumContentsLength(kCaracteresListeNoms);
    // activated comes only from a user's choice, so the methods that rebuild the list can move its
    // index without loading another broadcast.
    connect(m_emission, &QComboBox::activated, this, &TPageEnregistrement::Enregistrement_EmissionSelect);

    m_enregistrer = new QCheckBox;
    m_enregistrer->setObjectName(QStringLiteral("Enregistrement_Enregistrer"));
    m_enregistrerLabel = m_textes.Etiquette(kTexteEnregistrer, m_enregistrer);
    m_enregistrerLabel->setObjectName(QStringLiteral("GroupeEnregistrerCaption"));
    // The caption is a label apart from the box; its clicks reach the box through eventFilter.
    m_enregistrerLabel->installEventFilter(this);
    // toggled also fires when code changes the box, which is why its slot tests m_chargement
    // before saving.
    connect(m_enregistrer, &QCheckBox::toggled, this, &TPageEnregistrement::Enregistrement_EnregistrerClick);

    m_repertoire = Edition(QStringLiteral("Enregistrement_Repertoire"));
    m_repertoire->setReadOnly(true);
    // Browsing and opening are the window's shared folder buttons.
    m_choisirRepertoire = Bouton(QStringLiteral("Enregistrement_Repertoire2"), kLegendeChoisir);
    m_textes.Nom(m_choisirRepertoire, kTexteChoisirRepertoire);
    m_textes.Bulle(m_choisirRepertoire, kTexteChoisirRepertoire);
    m_ouvrirRepertoire = m_textes.Legende(Bouton(QStringLiteral("Enregistrement_RepertoireTest"), {}), kTexteOuvrir);
    m_textes.Nom(m_ouvrirRepertoire, kTexteOuvrirRepertoire);

    m_nom = Edition(QStringLiteral("Enregistrement_Nom"));
    m_nom->installEventFilter(this);
    m_nomApercu = LabelInformation(QStringLiteral("Enregistrement_NomLabel"));
    // textChanged, unlike textEdited, also follows setText: the preview is refreshed when a
    // broadcast is loaded or a proposed name put in.
    connect(m_nom, &QLineEdit::textChanged, this, &TPageEnregistrement::Enregistrement_NomChange);

    m_source = Liste(QStringLiteral("Enregistrement_Source"));
    // The position is what gets stored: "1" is source 0 and "2" is source 1.
    m_source->addItems({QStringLiteral("1"), QStringLiteral("2")});
    connect(m_source, &QComboBox::activated, this, &TPageEnregistrement::Enregistrement_RepertoireChange);

    m_optionFTP = new QCheckBox;
    m_optionFTP->setObjectName(QStringLiteral("Enregistrement_OptionFTP"));
    m_optionFTPLabel = m_textes.Etiquette(kTexteOptionFTP, m_optionFTP);
    m_optionFTPLabel->setObjectName(QStringLiteral("GroupeEnregistrementOptionFTPCaption"));
    m_optionFTPLabel->installEventFilter(this);
    connect(m_optionFTP, &QCheckBox::toggled, this, &TPageEnregistrement::Enregistrement_OptionFTPClick);

    m_optionRepertoire = Edition(QStringLiteral("Enregistrement_OptionRepertoire"));
    // textEdited reports typing only, so loading a folder does not come through here.
    connect(m_optionRepertoire, &QLineEdit::textEdited, this, &TPageEnregistrement::Enregistrement_RepertoireChange);
    m_optionNom = Edition(QStringLiteral("Enregistrement_OptionNom"));
    m_optionNom->installEventFilter(this);
    m_optionNomApercu = LabelInformation(QStringLiteral("Enregistrement_OptionNomLabel"));
    // A long name is cut at the group's edge (its hint shows it whole)
    // rather than widening the page, and with it every page of the window.
    for (QLabel *apercu : {m_nomApercu, m_optionNomApercu})
        apercu->setMinimumWidth(1);
    connect(m_optionNom, &QLineEdit::textChanged, this, &TPageEnregistrement::Enregistrement_OptionNomChange);
    m_optionDelai = new QSpinBox;
    m_optionDelai->setObjectName(QStringLiteral("Enregistrement_OptionDelai"));
    m_optionDelai->setRange(0, kDelaiMax);
    // setValue fires this too; relancerSauvegarde ignores it during a load.
    connect(m_optionDelai, &QSpinBox::valueChanged, this, &TPageEnregistrement::Enregistrement_OptionDelaiChanging);
    m_heures = m_textes.Legende(new QLabel, kTexteHeures);
    // Kept as text numbers, not texts: appliquerActivation looks them up each time it runs, so a
    // change of language reaches them.
    m_bullesEmission = {{m_repertoire, kBulleRepertoire},
                        {m_source, kBulleSource},
                        {m_optionRepertoire, kBulleOptionRepertoire},
                        {m_optionDelai, kBulleOptionDelai}};

    auto *g = new QGridLayout(groupe);
    g->addWidget(m_textes.Etiquette(kTexteEmission, m_emission), 0, 0);
    // The recording indicator before the list, where a page wider than the
    // window still shows it.
    auto *ligneEmission = new QHBoxLayout;
    m_titreRecord2 = IndicateurEnregistrement(QStringLiteral("TitreRecord2"));
    ligneEmission->addWidget(m_titreRecord2);
    ligneEmission->addWidget(m_emission, 1);
    g->addLayout(ligneEmission, 0, 1, 1, 3);
    auto *ligneEnregistrer = new QHBoxLayout;
    ligneEnregistrer->addWidget(m_enregistrer);
    ligneEnregistrer->addWidget(m_enregistrerLabel, 1);
    g->addLayout(ligneEnregistrer, 1, 0, 1, 4);
    g->addWidget(m_textes.Etiquette(kTexteRepertoire, m_repertoire), 2, 0);
    g->addWidget(m_repertoire, 2, 1);
    g->addWidget(m_choisirRepertoire, 2, 2);
    g->addWidget(m_ouvrirRepertoire, 2, 3);
    g->addWidget(m_textes.Etiquette(kTexteNom, m_nom), 3, 0);
    g->addWidget(m_nom, 3, 1);
    g->addWidget(m_nomApercu, 3, 2, 1, 2);
    g->addWidget(m_textes.Etiquette(kTexteType, m_source), 4, 0);
    g->addWidget(m_source, 4, 1);
    auto *ligneFTP = new QHBoxLayout;
    ligneFTP->addWidget(m_optionFTP);
    ligneFTP->addWidget(m_optionFTPLabel, 1);
    g->addLayout(ligneFTP, 5, 0, 1, 4);
    g->addWidget(m_textes.Etiquette(kTexteOptionRepertoire, m_optionRepertoire), 6, 0);
    g->addWidget(m_optionRepertoire, 6, 1, 1, 3);
    g->addWidget(m_textes.Etiquette(kTexteOptionNom, m_optionNom), 7, 0);
    g->addWidget(m_optionNom, 7, 1);
    g->addWidget(m_optionNomApercu, 7, 2, 1, 2);
    g->addWidget(m_textes.Etiquette(kTexteDelai, m_optionDelai), 8, 0);
    auto *ligneDelai = new QHBoxLayout;
    ligneDelai->addWidget(m_optionDelai);
    ligneDelai->addWidget(m_heures);
    ligneDelai->addStretch(1);
    g->addLayout(ligneDelai, 8, 1);
    g->setColumnStretch(1, 1);
    return groupe;
}

// --- Broadcasts ----------------------------------------------------------------------------

const TEvenementPodcastable *TPageEnregistrement::emission(qint64 id) const
{
    for (const TEvenementPodcastable &e : m_emissions.Emissions) {
        if (e.Id == id)
            return &e;
    }
    return nullptr;
}

// Keeps the list sorted by the locale's order: with "Actu" and "Jazz" present, "Info" passes
// "Actu", stops at "Jazz" and goes in at 1. An equal name goes after those already there.
// Inserting into an empty list makes Qt select the new item, so callers set the index again from
// m_tag afterwards.
void TPageEnregistrement::insererEmission(qint64 id, const QString &nom)
{
    int position = 0;
    while (position < m_emission->count() && QString::localeAwareCompare(m_emission->itemText(position), nom) <= 0)
        ++position;
    m_emission->insertItem(position, nom, id);
}

void TPageEnregistrement::RemplirEmissions()
{
    const QScopedValueRollback chargement(m_chargement, true);
    m_emission->clear();
    for (const TEvenementPodcastable &e : std::as_const(m_emissions.Emissions))
        insererEmission(e.Id, e.Nom);
    // The selection is found again by id, since positions change with the sorting. An id no longer
    // in the list gives -1, which deselects, and m_tag follows.
    const int i = m_emission->findData(m_tag);
    m_emission->setCurrentIndex(i);
    if (i < 0)
        m_tag = -1;
}

// The new broadcast is listed but not selected: the index goes back to the one shown, which may
// have moved down by one, or to none.
void TPageEnregistrement::EmissionAjoutee(qint64 id, const QString &nom)
{
    const QScopedValueRollback chargement(m_chargement, true);
    insererEmission(id, nom);
    m_emission->setCurrentIndex(m_emission->findData(m_tag));
}

// Removes the item and inserts it again, because the new name may sort elsewhere. For the
// broadcast shown, m_emissions must already hold the new name, as the proposed pattern is read
// from there.
void TPageEnregistrement::EmissionRenommee(qint64 id, const QString &nom)
{
    const QScopedValueRollback chargement(m_chargement, true);
    const int i = m_emission->findData(id);
    if (i >= 0)
        m_emission->removeItem(i);
    insererEmission(id, nom);
    // Removing the current item makes the list select a neighbour; this returns to the broadcast
    // shown.
    m_emission->setCurrentIndex(m_emission->findData(m_tag));
    if (id == m_tag) {
        // Shown again from its row: edits still waiting to be saved go there first.
        EnregistrerSiEnAttente();
        AfficherInfosEnregistrement(); // the proposed pattern follows the name
    }
}

// Clears m_tag before touching the list, so that the index found afterwards is -1 rather than the
// neighbour Qt selects on removal. The inner block ends the loading state before the empty form is
// shown.
void TPageEnregistrement::EmissionSupprimee(qint64 id)
{
    if (id == m_tag) {
        // Its row is about to go: nothing left to save.
        m_horlogeDonnees.stop();
        m_tag = -1;
    }
    {
        const QScopedValueRollback chargement(m_chargement, true);
        const int i = m_emission->findData(id);
        if (i >= 0)
            m_emission->removeItem(i);
        m_emission->setCurrentIndex(m_emission->findData(m_tag));
    }
    if (m_tag < 0)
        Enregistrement_EmissionSelect();
}

// Takes the list's current item as the broadcast shown. The pending save comes first, while m_tag
// still names the broadcast the controls belong to; after the change it would store one
// broadcast's edits under another's id.
void TPageEnregistrement::Enregistrement_EmissionSelect()
{
    if (m_horlogeDonnees.isActive())
        EnregistrerInfosEnregistrement();
    const QVariant donnee = m_emission->currentData();
    m_tag = m_emission->currentIndex() >= 0 && donnee.isValid() ? donnee.toLongLong() : -1;
    AfficherInfosEnregistrement();
    const bool choisie = m_tag >= 0;
    m_enregistrer->setEnabled(choisie);
    m_enregistrerLabel->setEnabled(choisie);
    if (!choisie)
        m_enregistrer->setChecked(false);
    // Needed although the load above already did it: on a first selection the recording box was
    // still disabled then, which kept its dependent fields disabled.
    appliquerActivation();
}

void TPageEnregistrement::MontrerIndicateurEnregistrement(bool visible)
{
    // Only beside the broadcast being recorded: the recording follows its
    // broadcast by id, as the page does.
    const int enregistree = m_enregistrements.SuivreEmissionEnregistree();
    const bool choisie = m_tag >= 0 && enregistree >= 0 && enregistree < m_emissions.Emissions.size()
        && m_emissions.Emissions.at(enregistree).Id == m_tag;
    m_titreRecord2->setVisible(visible && choisie);
}

// Enables the fields in two levels: the recording box governs the first group, which includes the
// FTP box, and the FTP box governs the second. Runs after each change of a box or of its enabled
// state, and again when the language changes.
void TPageEnregistrement::appliquerActivation()
{
    const bool enregistrer = m_enregistrer->isChecked() && m_enregistrer->isEnabled();
    for (QWidget *w : std::initializer_list<QWidget *>{m_repertoire, m_choisirRepertoire, m_ouvrirRepertoire, m_nom,
                                                       m_nomApercu, m_source, m_optionFTP, m_optionFTPLabel})
        w->setEnabled(enregistrer);
    // Read only after the loop above has set the FTP box's state. With FTP ticked but recording
    // unticked, the box has just been disabled, so this is false and the FTP fields are disabled
    // too.
    const bool ftp = m_optionFTP->isChecked() && m_optionFTP->isEnabled();
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_optionRepertoire, m_optionNom, m_optionNomApercu, m_optionDelai, m_heures})
        w->setEnabled(ftp);
    // A hint shows only on a field that can be used.
    m_nom->setToolTip(m_nom->isEnabled() ? m_conseilNom : QString());
    m_optionNom->setToolTip(m_optionNom->isEnabled() ? m_conseilNom : QString());
    for (const auto &[champ, numero] : std::as_const(m_bullesEmission))
        champ->setToolTip(champ->isEnabled() ? Texte(numero) : QString());
}

void TPageEnregistrement::GroupeEnregistrerCaptionClick()
{
    // toggle() works on a disabled box as well, so the state is tested here. The save follows from
    // the toggled signal.
    if (!m_enregistrer->isEnabled())
        return;
    m_enregistrer->toggle();
}

// The dependent fields follow the box even during a load; only the save is held back.
void TPageEnregistrement::Enregistrement_EnregistrerClick()
{
    appliquerActivation();
    if (!m_chargement)
        EnregistrerInfosEnregistrement();
}

void TPageEnregistrement::GroupeEnregistrementOptionFTPCaptionClick()
{
    if (!m_optionFTP->isEnabled())
        return;
    m_optionFTP->toggle();
}

// As for the recording box, saves at once, together with the edits still waiting on the timer.
void TPageEnregistrement::Enregistrement_OptionFTPClick()
{
    appliquerActivation();
    if (!m_chargement)
        EnregistrerInfosEnregistrement();
}

// Starting a running timer begins its delay again, so a burst of edits makes one save: with 2000
// ms, edits at 0 and 1500 ms are saved at 3500 ms. Nothing starts during a load or with no
// broadcast shown.
void TPageEnregistrement::relancerSauvegarde()
{
    if (m_chargement || m_tag < 0)
        return;
    m_horlogeDonnees.start();
}

void TPageEnregistrement::Enregistrement_RepertoireChange()
{
    relancerSauvegarde();
}

void TPageEnregistrement::Enregistrement_OptionDelaiChanging()
{
    relancerSauvegarde();
}

void TPageEnregistrement::HorlogeEnregistrementDonneesPodcastTimer()
{
    EnregistrerInfosEnregistrement();
}

// Does nothing when no edit is waiting, so it can be called without first testing for changes.
void TPageEnregistrement::EnregistrerSiEnAttente()
{
    if (m_horlogeDonnees.isActive())
        EnregistrerInfosEnregistrement();
}

// Shows the file name that the pattern would give now, with mp3 as its extension. The scheduler's
// clock is used when it has one, so the preview follows the same time.
void TPageEnregistrement::afficherApercu(QLineEdit *champ, QLabel *apercu)
{
    const qint64 maintenant = m_enregistrements.Maintenant ? m_enregistrements.Maintenant() : MaintenantUnixLocale();
    const QString nom = NomFichierDepuisModele(champ->text(), false, QStringLiteral("mp3"),
                                               DateHeureDepuisUnixLocale(maintenant));
    QString affiche = nom;
    affiche.replace(u'&', QStringLiteral("&&"));
    apercu->setText(u' ' + affiche + u' ');
    // The hint takes the name itself, without the doubled "&" and the outer spaces of the label's
    // text.
    apercu->setToolTip(nom.trimmed());
}

// Also runs when a load sets the text: the preview then changes but no save is started.
void TPageEnregistrement::Enregistrement_NomChange()
{
    afficherApercu(m_nom, m_nomApercu);
    relancerSauvegarde();
}

void TPageEnregistrement::Enregistrement_OptionNomChange()
{
    // A pasted "/" goes too; the caret stays where the text was cut.
    QString texte = m_optionNom->text();
    if (texte.contains(u'/')) {
        const int curseur = m_optionNom->cursorPosition();
        // Counted before the removal, to shift the caret by the slashes lost on its left. In
        // "ab/cd/e" with the caret at 4, one slash precedes it: the text becomes "abcde" and the
        // caret 3, still after the "c".
        const int avant = int(texte.left(curseur).count(u'/'));
        texte.remove(u'/');
        // setText would otherwise call this slot again through textChanged. The preview and the
        // save below then use the cut text once.
        const QSignalBlocker bloque(m_optionNom);
        m_optionNom->setText(texte);
        m_optionNom->setCursorPosition(qMax(0, curseur - avant));
    }
    afficherApercu(m_optionNom, m_optionNomApercu);
    relancerSauvegarde();
}

// Refuses the typed key only; pasted text is handled by Enregistrement_OptionNomChange.
bool TPageEnregistrement::Enregistrement_OptionNomKeyPress(const QString &texte) const
{
    // A server path separator has no place in a file name.
    return texte == QStringLiteral("/");
}

// Empty when no broadcast is shown or its id is not in memory.
QString TPageEnregistrement::modelePropose() const
{
    const TEvenementPodcastable *e = emission(m_tag);
    return e ? ModeleProposeEmission(e->Nom) : QString();
}

void TPageEnregistrement::Enregistrement_NomDblClick()
{
    if (!m_nom->isEnabled() || m_nom->isReadOnly())
        return;
    // setText raises textChanged, which refreshes the preview and starts the deferred save.
    m_nom->setText(modelePropose());
}

void TPageEnregistrement::Enregistrement_OptionNomDblClick()
{
    if (!m_optionNom->isEnabled())
        return;
    const QString nom = m_nom->text().trimmed();
    // The recording's name comes before the proposal. Any "/" it holds is taken out by the change
    // slot: "Jazz/Live" arrives as "JazzLive".
    m_optionNom->setText(nom.isEmpty() ? modelePropose() : nom);
}

QString TPageEnregistrement::dossierBureau() const
{
    QString d = m_enregistrements.DossierBureau ? m_enregistrements.DossierBureau() : QDir::homePath();
    // "/home/u/" becomes "/home/u", while the root "/" is kept by the size test.
    while (d.size() > 1 && d.endsWith(u'/'))
        d.chop(1);
    return d;
}

// Writes the whole form under m_tag, whichever field changed. Stopping the timer first means the
// waiting edits go with this save and are not written a second time.
void TPageEnregistrement::EnregistrerInfosEnregistrement()
{
    m_horlogeDonnees.stop();
    if (m_tag < 0)
        return;
    TReglagesEnregistrementEmission r;
    r.Enregistrement = m_enregistrer->isChecked();
    r.Source = m_source->currentIndex() == 1 ? 1 : 0;
    r.Repertoire = m_repertoire->text();
    r.NomFichier = m_nom->text();
    r.Podcast = m_optionFTP->isChecked();
    r.RepertoireFTP = m_optionRepertoire->text();
    r.NomFTP = m_optionNom->text();
    r.DelaiPodcast = m_optionDelai->value();
    try {
        EcrireReglagesEmission(m_tag, r);
        // Reached only when the write succeeded, so the scheduler is not told of settings that
        // were not stored.
        m_enregistrements.ReglagesEmissionEnregistres(m_tag, r);
    } catch (const std::exception &) {
        // Kept on the page; the next change saves again.
    }
}

// Fills the form for m_tag, or with the empty form's values when there is none. The loading state
// lasts for the whole method, so half-filled controls are not saved.
void TPageEnregistrement::AfficherInfosEnregistrement()
{
    const QScopedValueRollback chargement(m_chargement, true);
    const QString ftpDefaut = m_enregistrements.ReglagesPodcast.RepertoireFTPDefaut.trimmed();
    if (m_tag < 0) {
        m_conseilNom.clear();
        m_source->setCurrentIndex(0);
        m_repertoire->setText(dossierBureau());
        m_nom->clear();
        m_optionFTP->setChecked(false);
        m_optionRepertoire->setText(ftpDefaut);
        m_optionNom->clear();
        m_optionDelai->setValue(kDelaiVide);
        m_enregistrer->setChecked(false);
        appliquerActivation();
        return;
    }
    const QString propose = modelePropose();
    // Set before appliquerActivation, which puts it on the name fields as their hint.
    m_conseilNom = propose;
    TReglagesEnregistrementEmission r;
    if (!LireReglagesEmission(m_tag, r)) {
        appliquerActivation();
        return;
    }
    m_enregistrer->setChecked(r.Enregistrement);
    // Both conditions count: a broadcast with recording off but a stored name goes to the other
    // branch and gets its own settings back.
    if (!r.Enregistrement && r.NomFichier.isEmpty()) {
        // Never set up: a starting point the user only has to tick.
        m_nom->setText(propose);
        m_optionRepertoire->setText(ftpDefaut);
        // The hook may be unset; the proposed name is then used unchanged.
        const bool web = m_enregistrements.ReglagesPodcast.WebCompatible && NomWebCompatible;
        m_optionNom->setText(web ? NomWebCompatible(propose) : propose);
        m_optionDelai->setValue(kDelaiPropose);
    } else {
        // Stored values are brought into range: a source of 7 selects the last item, and a delay
        // of 200 further down becomes 164.
        m_source->setCurrentIndex(qBound(0, r.Source, m_source->count() - 1));
        m_repertoire->setText(r.Repertoire);
        m_nom->setText(r.NomFichier);
        m_optionFTP->setChecked(r.Podcast);
        m_optionRepertoire->setText(r.RepertoireFTP);
        m_optionNom->setText(r.NomFTP);
        m_optionDelai->setValue(qBound(0, r.DelaiPodcast, kDelaiMax));
    }
    // The boxes signal only when their state changes, so this covers a broadcast whose boxes match
    // the previous one's, and puts up the new hint.
    appliquerActivation();
}

} // namespace ondi
