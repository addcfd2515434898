// The title filters in the shared list editor: the fields of the panel
// "PanelTitres", what a new filter holds, how a filter is shown, cleared and
// saved, and which fields the current choices leave usable.
#pragma once

#include "titling/titling_lists.h"
#include "foundation/ui/list_editor.h"

#include <QPointer>
#include <QString>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QWidget;

namespace ondi {

// The panel's controls.
struct ChampsFiltre
{
    QWidget *panel = nullptr;     // PanelTitres
    QListWidget *liste = nullptr; // TitreListe
    QRadioButton *remplacer = nullptr;
    QRadioButton *ignorer = nullptr;
    QLineEdit *avant = nullptr; // the pattern
    QLabel *par = nullptr;      // caption of the replacement
    QLineEdit *apres = nullptr; // the replacement
    QRadioButton *remplaceOccurrence = nullptr;
    QRadioButton *remplaceTitre = nullptr;
    QLabel *note = nullptr; // TitreLabel2
};

class TAdaptateurFiltres final : public AdaptateurTListe<TTitre>
{
public:
    TAdaptateurFiltres(TListesTitrage &listes, const ChampsFiltre &champs);
    TAdaptateurFiltres(const TAdaptateurFiltres &) = delete;
    TAdaptateurFiltres &operator=(const TAdaptateurFiltres &) = delete;

    // Refuses a pattern that is blank (warning); otherwise stores the fields
    // into the filter shown and saves the list.
    bool valider() override;
    void vider() override;
    // The two whole/part buttons are left disabled here: RegleIgnorer decides.
    void rendreEditable(bool editable) override;

    // The replacement and its caption are usable only while the kind can be
    // chosen and "Remplacer" is; then RegleOccurrence.
    void RegleIgnorer();
    // Whole title or each occurrence can be chosen only for a replacement of
    // a plain substring: a wildcard pattern always stands for the whole title.
    void RegleOccurrence();

private:
    // Replace "www" by nothing, whole title: a title naming a web site is
    // dropped until the operator says otherwise.
    TTitre nouvelElement() const override;
    QString nomElement(const TTitre &filtre) const override { return filtre.Avant; }
    void remplirChamps(const TTitre &filtre) override;

    int indexAffiche() const;

    QPointer<QWidget> m_panel;
    QPointer<QListWidget> m_liste;
    QPointer<QRadioButton> m_remplacer;
    QPointer<QRadioButton> m_ignorer;
    QPointer<QLineEdit> m_avant;
    QPointer<QLabel> m_par;
    QPointer<QLineEdit> m_apres;
    QPointer<QRadioButton> m_remplaceOccurrence;
    QPointer<QRadioButton> m_remplaceTitre;
    QPointer<QLabel> m_note;
};

} // namespace ondi
