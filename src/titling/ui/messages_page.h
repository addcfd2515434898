// The page "Messages": the custom message editor (tab "Messages
// personnalisés": message combo, add/rename/delete, the seven days with
// their times: a TEditeurHebdomadaire), the week's planning text (tab
// "Planning de la semaine"), the post's settings (tool box, address with its
// test and "PHP..." buttons, default message), the message of the moment and
// the next one.
//
// The messages live in TEmissions; the page edits that list in place and
// asks the core to store it. The post's settings live in
// TMessagesPersonnalises.
#pragma once

#include <QString>
#include <QWidget>

#include "titling/broadcasts.h"
#include "titling/custom_messages.h"
#include "foundation/script_request.h"
#include "foundation/ui/caption_table.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace ondi {

class TEditeurHebdomadaire;

class TPageMessages final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPageMessages)

public:
    // Both must outlive the page. The combo is filled from the messages in
    // memory and the first one is shown.
    TPageMessages(TEmissions &emissions, TMessagesPersonnalises &messages, QWidget *parent = nullptr);
    ~TPageMessages() override;

    // Fills the combo from the messages in memory (after a load) and shows
    // the first one, or leaves the editor disabled and cleared.
    void RemplirListeEvenements();
    // The settings' controls from the core (after the keys were read).
    void Recharger();

    void Message_OutilClick();
    void Message_URLChange();
    void EnvoiURLMessageClick();

    // Fills the editor with message index; with selectionner its text also
    // goes into the combo.
    void AfficherEvenement(int index, bool selectionner);
    // The message on air, back from the tray, unless the operator chose or
    // edited one here (see TEditeurHebdomadaire::AfficherEnCours).
    void AfficherEvenementEnCours(int index);
    // Disables the message editor and, with effacer, clears it.
    void DesactiverEditeur(bool effacer);

public slots:
    void AfficherMessageEnCours(const QString &texte);
    void AfficherProchainMessage(const TProchainEvenement &prochain);

signals:
    // The companion script for the script viewer.
    void afficherScript(const TDemandeScript &demande);

private:
    void construire();
    void planningRecalcule(int type);

    TEmissions &m_emissions;
    TMessagesPersonnalises &m_messages;
    // Set while the page itself fills controls: their change handlers then
    // do nothing.
    bool m_remplissage = false;

    QCheckBox *m_outil = nullptr; // Message_Outil
    QLineEdit *m_url = nullptr;   // Message_URL
    QLabel *m_labelURL = nullptr;
    QPushButton *m_test = nullptr; // Message_URLTest
    QPushButton *m_php = nullptr;  // EnvoiURLMessage
    QLineEdit *m_defaut = nullptr; // Message_Defaut
    QLabel *m_labelDefaut = nullptr;
    QLineEdit *m_enCours = nullptr;    // MessageEnCours
    QLabel *m_prochain = nullptr;      // Prochain_Message
    QLabel *m_heureProchain = nullptr; // HeureProchainMessage
    QTabWidget *m_classeur = nullptr;
    TEditeurHebdomadaire *m_editeur = nullptr;
    QPlainTextEdit *m_planning = nullptr; // PlanningEvenements
    TLegendes m_legendes;
};

} // namespace ondi
