/*
 * Moves one title filter between the list in memory and the panel's controls, and works out which
 * controls make sense for the choices made. The filter being edited is known only by the index in
 * the panel's "Tag" property, which valider reads before it stores anything. The enabling rules
 * form a chain: RegleIgnorer settles the replacement field, then RegleOccurrence reads that
 * field's state to settle the two extent buttons.
 */
#include "titling/ui/filters_adapter.h"

#include "foundation/ui/dialogs.h"
#include "foundation/ui/page_widgets.h"

#include "foundation/texts.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QRadioButton>
#include <QVariant>

namespace ondi {
namespace {

// The widget's own enabled flag, whatever its parents: the rules follow the
// panel's state, not that of the window holding it.
bool actif(const QWidget *champ)
{
    // setEnabled(false) on the widget itself sets this attribute, whereas isEnabled() would also
    // be false because of a disabled parent. A null widget counts as inactive.
    return champ && !champ->testAttribute(Qt::WA_ForceDisabled);
}

} // namespace

TAdaptateurFiltres::TAdaptateurFiltres(TListesTitrage &listes, const ChampsFiltre &champs)
    : AdaptateurTListe(kListeFiltresTitre, listes.ModificationsTitrage)
    , m_panel(champs.panel)
    , m_liste(champs.liste)
    , m_remplacer(champs.remplacer)
    , m_ignorer(champs.ignorer)
    , m_avant(champs.avant)
    , m_par(champs.par)
    , m_apres(champs.apres)
    , m_remplaceOccurrence(champs.remplaceOccurrence)
    , m_remplaceTitre(champs.remplaceTitre)
    , m_note(champs.note)
{
}

TTitre TAdaptateurFiltres::nouvelElement() const
{
    TTitre filtre;
    filtre.Id = 0;
    filtre.TypeModification = 0;
    filtre.Avant = QStringLiteral("www");
    filtre.Apres.clear();
    filtre.Occurrence = 0;
    return filtre;
}

// Returns false both when no valid filter is shown, silently, and when the pattern is blank, with
// a warning; in both cases the list stays untouched.
bool TAdaptateurFiltres::valider()
{
    const int index = indexAffiche();
    if (index < 0 || index >= nombre())
        return false;
    if (m_avant->text().trimmed().isEmpty()) {
        Avertir(m_panel ? m_panel->window() : nullptr, TexteEnLignes(Texte(79)));
        return false;
    }
    TTitre &filtre = elements()[index];
    filtre.TypeModification = m_remplacer->isChecked() ? 0 : 1;
    filtre.Avant = m_avant->text();
    filtre.Apres = m_apres->text();
    // -1 stands for each occurrence and 0 for the whole title. A filter that ignores gets 0 even
    // if the occurrence button is still checked.
    filtre.Occurrence = filtre.TypeModification == 0 && m_remplaceOccurrence->isChecked() ? -1 : 0;
    EnregistrerListe(kListeFiltresTitre);
    if (m_liste && index < m_liste->count())
        m_liste->item(index)->setText(filtre.Avant);
    return true;
}

void TAdaptateurFiltres::remplirChamps(const TTitre &filtre)
{
    if (filtre.TypeModification != 0)
        m_ignorer->setChecked(true);
    else
        m_remplacer->setChecked(true);
    if (filtre.Occurrence != 0)
        m_remplaceOccurrence->setChecked(true);
    else
        m_remplaceTitre->setChecked(true);
    m_avant->setText(filtre.Avant);
    m_apres->setText(filtre.Apres);
    // Called explicitly because setChecked and setText emit nothing when the value does not
    // change, so the rules can't rely on the signals.
    RegleIgnorer();
}

void TAdaptateurFiltres::vider()
{
    m_remplacer->setChecked(true);
    m_avant->clear();
    m_apres->clear();
    m_remplaceOccurrence->setChecked(true);
    RegleIgnorer();
}

// Enabling also turns on the replacement field whatever the kind chosen, so RegleIgnorer has to
// run afterwards to restore the rule.
void TAdaptateurFiltres::rendreEditable(bool editable)
{
    for (QWidget *champ : std::initializer_list<QWidget *>{m_remplacer, m_ignorer, m_avant, m_apres, m_par, m_note})
        if (champ)
            champ->setEnabled(editable);
    m_remplaceOccurrence->setEnabled(false);
    m_remplaceTitre->setEnabled(false);
}

void TAdaptateurFiltres::RegleIgnorer()
{
    const bool remplacement = actif(m_remplacer) && actif(m_ignorer) && m_remplacer->isChecked();
    m_par->setEnabled(remplacement);
    m_apres->setEnabled(remplacement);
    // Must come last, since it reads the enabled flag just given to m_apres.
    RegleOccurrence();
}

void TAdaptateurFiltres::RegleOccurrence()
{
    const QString motif = m_avant->text();
    // "www" leaves the choice open, while "www*" or "w?w" disables both buttons without changing
    // which one is checked.
    const bool choix = actif(m_apres) && !m_ignorer->isChecked() && !motif.contains(u'?') && !motif.contains(u'*');
    m_remplaceOccurrence->setEnabled(choix);
    m_remplaceTitre->setEnabled(choix);
}

int TAdaptateurFiltres::indexAffiche() const
{
    if (!m_panel)
        return -1;
    bool ok = false;
    const int index = m_panel->property("Tag").toInt(&ok);
    // A panel without the property yields an invalid variant, so ok is false and the result is -1,
    // which valider refuses.
    return ok ? index : -1;
}

} // namespace ondi
