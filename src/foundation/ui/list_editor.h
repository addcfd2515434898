// The editor shared by the five list pages (broadcast servers, title filters,
// downloads, audience servers, title sources): a list box on the left, a
// panel with the selected item's fields and its Valider button on the right.
// TEditeurListe owns what the pages have in common: which item the panel
// shows, whether its fields hold unsaved edits, the save prompt before
// another item is shown, and the list box selection. Each page supplies an
// AdaptateurListe for what differs: its items, its fields and its handlers.
#pragma once

#include "foundation/lists.h"
#include "foundation/ui/dialogs.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QListWidget;
class QPushButton;
class QWidget;

namespace ondi {

// What the editor asks of one list page.
class AdaptateurListe
{
public:
    virtual ~AdaptateurListe() = default;

    virtual TTypeListe type() const = 0;
    // Items in memory.
    virtual int nombre() const = 0;
    // How many items the kind may hold; 0 for no limit. Ajouter is enabled
    // only while fewer exist.
    virtual int maximum() const { return 0; }
    // The stored name that the save prompt quotes.
    virtual QString nomInvite(int index) const = 0;
    // The line of the item in the list box.
    virtual QString texteListe(int index) const = 0;
    // Appends the kind's new item with its defaults to memory and saves the
    // list, so that a new item exists in the database before it is edited.
    virtual void creerElement() = 0;
    // The page's Valider handler: checks the fields and saves them into the
    // item at the panel's index. False when the save was refused (the
    // handler has told the user why).
    virtual bool valider() = 0;
    // Puts the stored item into the fields.
    virtual void remplir(int index) = 0;
    // Empties the fields (no item shown).
    virtual void vider() = 0;
    // Enables or disables the fields and their labels (not Valider).
    virtual void rendreEditable(bool editable) = 0;
    // Runs after every display that was not cancelled; index -1 when the
    // panel was cleared. The list box's lines are redrawn after it.
    virtual void apresAffichage(int /*index*/) {}
};

// A kind whose items are values of T: the list box line and the prompt's
// name are read from the item, a new item is the kind's defaults appended
// and saved, and the panel is filled from the item itself. Where the items
// live is left to the two ways below; the kind supplies its fields.
template<class T> class AdaptateurListeDe : public AdaptateurListe
{
public:
    TTypeListe type() const final { return m_type; }
    int maximum() const override { return m_maximum; }
    QString nomInvite(int index) const final { return nomElement(element(index)); }
    QString texteListe(int index) const final { return ligneElement(element(index)); }
    void creerElement() final
    {
        ajouter(nouvelElement());
        apresCreation();
    }
    void remplir(int index) final { remplirChamps(element(index)); }

protected:
    // maximum as AdaptateurListe::maximum: 0 for no limit.
    explicit AdaptateurListeDe(TTypeListe type, int maximum = 0)
        : m_type(type)
        , m_maximum(maximum)
    {
    }

    // Where the items live: the item at index, and a new item appended and
    // saved.
    virtual const T &element(int index) const = 0;
    virtual void ajouter(const T &element) = 0;

    // What is the kind's own.
    virtual T nouvelElement() const = 0;
    // The name the save prompt quotes; by default the list box line too.
    virtual QString nomElement(const T &element) const = 0;
    virtual QString ligneElement(const T &element) const { return nomElement(element); }
    // After a new item was saved (what the page tells others).
    virtual void apresCreation() {}
    virtual void remplirChamps(const T &element) = 0;

private:
    TTypeListe m_type;
    int m_maximum;
};

// A kind kept in a TListe<T> and saved with EnregistrerListe under its
// number.
template<class T> class AdaptateurTListe : public AdaptateurListeDe<T>
{
public:
    int nombre() const final { return int(m_liste.elements.size()); }

protected:
    AdaptateurTListe(TTypeListe type, TListe<T> &liste, int maximum = 0)
        : AdaptateurListeDe<T>(type, maximum)
        , m_liste(liste)
    {
    }

    const T &element(int index) const final { return m_liste.elements.at(index); }
    void ajouter(const T &element) final
    {
        m_liste.elements.append(element);
        EnregistrerListe(this->type());
    }
    // The stored items, for the kind's own handlers.
    QList<T> &elements() const { return m_liste.elements; }

private:
    TListe<T> &m_liste;
};

// The controls of one page that the editor drives. Ajouter and Supprimer may
// be left out.
struct ControlesListe
{
    QWidget *panel = nullptr;
    QListWidget *liste = nullptr;
    QPushButton *valider = nullptr;
    QPushButton *ajouter = nullptr;
    QPushButton *supprimer = nullptr;
};

class TEditeurListe final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TEditeurListe)

public:
    // The editor connects the list box, Valider and Ajouter itself; the
    // page's Supprimer handler calls elementSupprime. The panel's "Tag"
    // starts at -1; the page calls Demarrer once its fields exist.
    TEditeurListe(AdaptateurListe &adaptateur, const ControlesListe &controles, QObject *parent = nullptr);
    ~TEditeurListe() override;

    // The page's first display: the edits of every field of the panel
    // followed, the list box filled from memory, the panel cleared and
    // Supprimer disabled.
    void Demarrer();
    // The start-up display once the list is loaded: the list box filled
    // from memory, the panel cleared, then the first item shown when there
    // is one (Supprimer enabled with it).
    void AfficherPremierElement();

    // Shows the item Index for editing (Editable true), creates and shows a
    // new item (Editable true, Index -1), or clears and disables the panel
    // (Editable false). Unsaved edits of another item are offered for saving
    // first; a cancelled prompt, or a save refused after Yes, leaves the
    // panel as it was.
    void AfficherElementListe(bool Editable, int Index);

    // The save prompt for the item in the panel when its fields hold edits
    // not yet saved. True when the caller may go on: nothing pending, Yes
    // and the save made, or No (the fields are left as they are). False on
    // Cancel or when the save was refused after Yes.
    bool ProposerEnregistrement();

    // The index of the item in the panel, -1 when empty. It is also the
    // panel's "Tag" property, which the pages' handlers read.
    int tag() const;
    // The fields hold edits not yet saved (Valider shown in red).
    bool modifie() const { return m_modifie; }
    // The panel of the item's fields (null once gone).
    QWidget *panel() const { return m_panel; }

    // A field of the panel was changed: the edit is tracked while Valider is
    // enabled, that is while an item is shown.
    void marquerModification();
    // Connects the change signal of every input under racine (edits, check
    // and radio boxes, combo boxes, spin boxes, date and time edits, text
    // areas) to marquerModification.
    void suivreModifications(QWidget *racine);

    // Runs the Valider handler; on success the edits are no longer pending.
    bool valider();
    // The Ajouter button: a new item.
    void ajouter();
    // The list box selection moved: shows the selected item.
    void listeCliquee();
    // Called by the Supprimer handler once the item at ancienIndex has left
    // memory: drops its line and shows the item now at that position (or the
    // last one), or clears the panel when none remain.
    void elementSupprime(int ancienIndex);
    // Refills the list box from memory, the shown item selected; for the
    // page's first display and for handlers that rename items.
    void remplirListe();

    // The save prompt's text for the item in the panel.
    QString texteInvite() const;

    // The save prompt's box, shown over the panel's window with
    // texteInvite: a Yes/No/Cancel question, Yes by default, Escape
    // cancelling. A page may dress it otherwise.
    TBoite boiteInvite;

private:
    void afficherVide();
    void peindreMarque();
    void selectionner(int index);
    void limiterAjout();
    void planifierClic();

    AdaptateurListe &m_adaptateur;
    QPointer<QWidget> m_panel;
    QPointer<QListWidget> m_liste;
    QPointer<QPushButton> m_valider;
    QPointer<QPushButton> m_ajouter;
    QPointer<QPushButton> m_supprimer;
    bool m_modifie = false;
    bool m_affichageEnCours = false;
    bool m_clicEnAttente = false;
};

// ProposerEnregistrement of every list editor alive, in the order they were
// built, before the operator's own end of the run (quit, database restart):
// an edit never validated is asked about rather than dropped. False as soon
// as one is cancelled, the later ones then not asked.
bool ProposerEnregistrementListes();

} // namespace ondi
