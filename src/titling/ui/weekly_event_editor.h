// The editor of a kind of weekly event (the broadcasts, the custom
// messages): the combo of their names with add, rename and delete, the seven
// days with their times and the line that reports on a day just typed.
//
// The events live in TEmissions; the editor edits the kind's list in place
// and asks the core to store it. A host page may add rows of its own between
// the days and the report (the broadcast's ad-free box and title source):
// the signals below tell it when to show, clear or read them.
#pragma once

#include <QString>
#include <QWidget>

#include "titling/broadcasts.h"
#include "foundation/ui/caption_table.h"

class QColor;
class QComboBox;
class QLabel;
class QLayout;
class QPushButton;
class QVBoxLayout;

namespace ondi {

class TGrilleJours;

// What sets one kind's editor apart: its list, its controls' names, how its
// names are ordered and compared, and its texts.
struct TDescriptionEditeur
{
    // kTypeEmissions or kTypeEvenements: the list edited, stored and planned.
    int Type = kTypeEmissions;
    // The controls' names; the days' are the prefixes followed by the day.
    QString Liste;
    QString Ajouter;
    QString Renommer;
    QString Supprimer;
    QString PrefixeBoite;
    QString PrefixeChamp;
    QString Info;
    // Names in the collation's order and found whatever their case ("Matin"
    // is "matin"); else in the list's order, the case counting ("Flash" and
    // "flash" are two).
    bool OrdreAlphabetique = false;
    // The characters the name field shows at least (0: the combo's own width).
    int LargeurNomVisible = 0;
    // Texts: the combo's caption (0 none), its hint, its name for a screen
    // reader when it has no caption (0 none), the three buttons, the question
    // asked before a delete.
    int TexteEtiquette = 0;
    int TexteBulle = 0;
    int TexteNom = 0;
    int TexteAjouter = 0;
    int TexteRenommer = 0;
    int TexteSupprimer = 0;
    int TexteSuppression = 0;
};

class TEditeurHebdomadaire final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TEditeurHebdomadaire)

public:
    // emissions must outlive the editor. The combo stays empty until Remplir.
    TEditeurHebdomadaire(TEmissions &emissions, const TDescriptionEditeur &description, QWidget *parent = nullptr);
    ~TEditeurHebdomadaire() override;

    QComboBox *liste() const { return m_liste; }
    TGrilleJours *grille() const { return m_grille; }
    // A host's row, put after the rows added before it, above the report.
    void AjouterLigne(QLayout *ligne);
    // True while the editor itself fills controls: a host's field handlers
    // then do nothing, as the editor's own do.
    bool Remplissage() const { return m_remplissage; }

    // Fills the combo from the list (after a load) and shows its first
    // event, or leaves the editor disabled and cleared.
    void Remplir();
    // Fills the editor with event index; with selectionner its name also
    // goes into the combo.
    void Afficher(int index, bool selectionner);
    // Disables the editor and, with effacer, clears it. The shown event
    // stays what it was.
    void Desactiver(bool effacer);
    // Shows the event on air (index -1: none), selected in the combo, as a
    // page or the window shown again does, unless the operator has chosen or
    // edited an event here since the combo was filled: coming back to the
    // page, the editor still holds the event the keys and clicks go to.
    void AfficherEnCours(int index);
    // The host's own rows were edited: the shown event is the operator's.
    void MarquerChoixOperateur() { m_choixOperateur = true; }

    // --- Handlers -------------------------------------------------------

    void ListeChange();
    void AjouterClick();
    void RenommerClick();
    // Asks first; nothing is deleted without a Yes.
    void SupprimerClick();
    // jour 0 Monday.
    void JourClick(int jour);
    // Reads the day's field into the shown event.
    void ChampChange(int jour);
    void Quitte();

signals:
    // The editor shows event index (while it fills): the host enables and
    // fills its own rows.
    void EvenementAffiche(int index);
    // The host disables its rows too and, with effacer, clears them.
    void EditeurDesactive(bool effacer);
    // A day's box was read into event index: the host reads its rows into
    // it too, as the day's change stores the whole event.
    void JoursLus(int index);
    // Event index was added, renamed, or is about to leave the list.
    void Ajoute(int index);
    void Renomme(int index);
    void Supprime(int index);

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    qsizetype nombre() const;
    TEvenement &evenement(int index);
    int &affiche();
    bool indexValide(int index) const;
    int chercher(const QString &nom) const;
    void activer(bool actif);
    void actualiserBoutons(int trouve);
    void informer(const QString &texte, const QColor &couleur);
    void insererNom(const QString &nom);
    void retirerNom(int index, const QString &nom);
    void selectionnerNom(int index, const QString &nom);
    // The event of that name, if any, becomes the chosen one.
    void confirmerChoix(const QString &nom);

    TEmissions &m_emissions;
    const TDescriptionEditeur m_description;
    bool m_remplissage = false;
    // The event chosen (from the combo's list, by a name typed and left or
    // selected whole, added, renamed, or shown by the program): "Renommer" renames it, and
    // the editor goes back to it when the text typed names no event. A
    // name typed on the way to another ("Info" while "Info matin" is typed)
    // shows that event only while the text names it.
    int m_choisi = -1;
    // The operator chose or edited an event since the combo was filled.
    bool m_choixOperateur = false;
    TLegendes m_legendes;

    QVBoxLayout *m_colonne = nullptr;
    QComboBox *m_liste = nullptr;
    QPushButton *m_ajouter = nullptr;
    QPushButton *m_renommer = nullptr;
    QPushButton *m_supprimer = nullptr;
    TGrilleJours *m_grille = nullptr;
    QLabel *m_info = nullptr;
};

} // namespace ondi
