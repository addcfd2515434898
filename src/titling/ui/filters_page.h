// The page "Filtrage" of the titling tool: the operator's title filters in a
// list, one filter's fields in the panel beside it.
#pragma once

#include <memory>

#include <QWidget>

#include "titling/titling_lists.h"
#include "foundation/ui/caption_table.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace ondi {

class TAdaptateurFiltres;
class TEditeurListe;

class TPageFiltrage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPageFiltrage)

public:
    // The page edits listes.ModificationsTitrage in place and saves every
    // change at once; the lists must outlive the page.
    explicit TPageFiltrage(TListesTitrage &listes, QWidget *parent = nullptr);
    ~TPageFiltrage() override;

    // Refills the list from memory and shows the first filter, or the empty
    // panel when there is none (after a load of the list).
    void Actualiser();

    // Handlers, wired to their controls; callable as the controls would.
    void TitreAjouterClick();
    // Asks first; only while Supprimer is enabled and a filter is selected.
    void TitreSupprimerClick();
    void TitreValiderClick();
    void TitreIgnorerClick();
    void TitreAvantChange();
    void TitreRemplaceTitreClick();

    TEditeurListe &editeur() const { return *m_editeur; }
    TAdaptateurFiltres &adaptateur() const { return *m_adaptateur; }

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    void construire();

    TListesTitrage &m_listes;
    QListWidget *m_liste = nullptr;
    QPushButton *m_ajouter = nullptr;
    QPushButton *m_supprimer = nullptr;
    QWidget *m_panel = nullptr;
    QRadioButton *m_remplacer = nullptr;
    QRadioButton *m_ignorer = nullptr;
    QLineEdit *m_avant = nullptr;
    QLabel *m_par = nullptr;
    QLineEdit *m_apres = nullptr;
    QRadioButton *m_remplaceOccurrence = nullptr;
    QRadioButton *m_remplaceTitre = nullptr;
    QLabel *m_note = nullptr;
    QPushButton *m_valider = nullptr;
    TLegendes m_legendes;
    std::unique_ptr<TAdaptateurFiltres> m_adaptateur;
    std::unique_ptr<TEditeurListe> m_editeur;
};

} // namespace ondi
