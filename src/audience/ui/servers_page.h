// The page "Serveurs" of the audience tab: the streaming servers whose
// listeners are counted, the editor of the selected one, and the tool box
// that turns the polling on, chooses where the servers are asked from (this
// computer or the companion script on the station's web site), sets the
// interval and starts a run at once ("Forcer màj").
//
// The page knows nothing of the polling core. It edits the server list and
// the settings struct in place and reports through its signals; the shell
// wires those to the core and feeds back whether polling is ready
// (DefinirForcerMiseAJourActif) and when a poll has changed the servers'
// states (ActualiserListe).
#pragma once

#include "audience/ui/servers_adapter.h"
#include "audience/audience_lists.h"
#include "foundation/script_request.h"
#include "foundation/ui/caption_table.h"
#include "foundation/ui/list_editor.h"
#include "foundation/ui/list_painter.h"

#include <QWidget>

#include <memory>
#include <optional>

class QUrl;

namespace ondi {

struct TReglagesAudience;

// How a line of the server list is drawn: the selected line on yellow; the
// text green for a server that answered, red for one that failed, black for
// a disabled or not yet tested one.
class TDessinServeursAudience final : public TDessinListe
{
    Q_OBJECT

public:
    TDessinServeursAudience(const TListe<TServeur> &serveurs, QObject *parent = nullptr);

private:
    void habiller(int ligne, Apparence &a) const override;

    const TListe<TServeur> &m_serveurs;
};

class TPageServeursAudience final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPageServeursAudience)

public:
    // Server types, in the order of the type combo (TServeur::TypeServeur).
    static constexpr int kTypeShoutcast = 0;
    static constexpr int kTypeIcecast = 1;
    static constexpr int kTypeSteamcast = 2;
    static constexpr int kTypeRadionomy = 3;
    static constexpr int kTypeShoutcast2 = 4;
    // Poll results (TServeur::Etat).
    static constexpr int kEtatNonTeste = -1;
    static constexpr int kEtatOK = 3;
    // Minutes between two runs.
    static constexpr int kIntervalleMin = 1;
    static constexpr int kIntervalleMax = 60;

    // The page edits listes.Serveurs and reglages; both must outlive it. The
    // controls show the settings at once; the panel starts empty and
    // AfficherPremierServeur shows the first server.
    TPageServeursAudience(TListesAudience &listes, TReglagesAudience &reglages, QWidget *parent = nullptr);
    ~TPageServeursAudience() override;

    // The start-up display, once the list is loaded: the list filled from
    // memory, the panel cleared, then the first server selected and shown
    // when there is one.
    void AfficherPremierServeur();

    // The handlers, wired to their controls; callable as the controls would.
    void Serveurs_ListeClick();
    void Serveurs_AjouterClick();
    void Serveurs_SupprimerClick();
    // Stores the edited server. False when refused or not stored.
    bool Serveurs_ValiderClick();
    // The user picked a type: fields follow it, and it counts as an edit.
    void Serveurs_TypeSelect(int type);
    void Serveurs_ActifClick();
    void Serveurs_OutilClick();
    void Serveurs_OrdinateurClick();
    void Serveurs_URLEnvoiChange();
    void Serveurs_IntervalleChangingEx();
    void Serveurs_EnvoiPHPClick();
    // "Forcer màj": a raw run (its reply shown) when Ctrl is held.
    void Serveurs_ForcerMAJClick();
    // The group "Alerte": the captions toggle their boxes; the boxes, the
    // address and the count go to the settings as they change.
    void Serveurs_AlertesFenetreLabelClick();
    void Serveurs_AlertesURLLabelClick();
    void Serveurs_AlertesChange();
    void Serveurs_AlertesPHPClick();

    // For the adapter: what Valider does to the edited server, and the field
    // rules of each type (only while the type combo is enabled).
    bool enregistrerServeur();
    void appliquerType(int type);
    // The address colour and its test button.
    void actualiserAdresse();

    const TChampsServeursAudience &champs() const { return m_champs; }
    TEditeurListe &editeur() { return *m_editeur; }

public slots:
    // "Forcer màj" follows whether polling is configured and idle.
    void DefinirForcerMiseAJourActif(bool actif);
    // After a poll: the lines take the colours of the new states.
    void ActualiserListe();
    // The settings struct into the controls (after the configuration is
    // read). Emits nothing; an interval out of range is written back as the
    // spin box holds it.
    void ChargerReglages();
    // The alert group from the settings (also after an alert unchecked its
    // boxes). Emits nothing.
    void ChargerReglagesAlerte();

signals:
    // "Forcer màj" was pressed; brut when Ctrl was held (the run's raw reply
    // is to be shown). Also emitted without Ctrl when switching the tool box
    // on made polling ready, so that the first run comes at once.
    void forcerMiseAJour(bool brut);
    // The tool box was switched (the settings struct already says so).
    void outilChange(bool actif);
    // The polling mode, the script address or the interval changed; the
    // settings struct already holds the new values.
    void reglagesChanges();
    // The interval changed (minutes): a waiting run is re-armed with it.
    void intervalleChange(int minutes);
    // The server list was saved (a server added, validated or deleted): the
    // audience views and "Forcer màj" are to be refreshed.
    void listeModifiee();
    // The companion script for the script viewer.
    void afficherScript(const TDemandeScript &demande);

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    void construire();
    // The captions, hints and names of the language in force.
    QWidget *construirePanel();
    QWidget *construireOutil();
    QWidget *construireAlertes();
    // Which of the tool box's controls are enabled, once the box has
    // re-enabled all of its children.
    void actualiserOutil();

    TListesAudience &m_listes;
    TReglagesAudience &m_reglages;
    TChampsServeursAudience m_champs;
    TLegendes m_legendes;
    std::unique_ptr<TAdaptateurServeursAudience> m_adaptateur;
    std::unique_ptr<TEditeurListe> m_editeur;
    bool m_chargement = false;
    bool m_forcerActif = false;
    // The modifiers of the last mouse or key release on "Forcer màj", which
    // the clicked signal does not carry.
    std::optional<Qt::KeyboardModifiers> m_modificateursForcer;
};

} // namespace ondi
