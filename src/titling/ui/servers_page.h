// The page "Serveurs de diffusion" of the titling tool: the broadcast
// servers that are sent the title for the air, the editor of the selected
// one with its last reply, and "Forcer màj". The list editor keeps the
// panel's state; this page holds the field rules of each server type and
// the Valider and Supprimer handlers.
#pragma once

#include "titling/titling_lists.h"
#include "foundation/ui/caption_table.h"
#include "foundation/ui/list_editor.h"
#include "foundation/ui/list_painter.h"
#include "titling/ui/servers_adapter.h"

#include <QWidget>

#include <functional>
#include <memory>

class QUrl;

namespace ondi {

class TPousseeServeursDiffusion;

// How a line of the server list is drawn: the selected line on yellow, an
// enabled server in green (accepted), red (failed) or black (not tried), a
// disabled one in black.
class TDessinServeurs final : public TDessinListe
{
    Q_OBJECT

public:
    TDessinServeurs(const TListe<TServeurDiffusion> &serveurs, QObject *parent = nullptr);

private:
    void habiller(int ligne, Apparence &a) const override;

    const TListe<TServeurDiffusion> &m_serveurs;
};

class TPageServeurs final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPageServeurs)

public:
    // The page edits listes.ServeursDiffusion and shows the replies kept by
    // poussee; both must outlive it. The panel starts empty;
    // AfficherPremierServeur shows the first server.
    TPageServeurs(TListesTitrage &listes, TPousseeServeursDiffusion &poussee, QWidget *parent = nullptr);
    ~TPageServeurs() override;

    // The start-up display: the list filled from memory, the panel cleared,
    // then the first server selected and shown when there is one, and the
    // state of "Forcer màj".
    void AfficherPremierServeur();

    // The handlers.
    void ServeurListeClick();
    void ServeurAjouterClick();
    void ServeurSupprimerClick();
    // Valider: stores the edited server through the list editor. False when
    // refused or not stored.
    bool ServeurValiderClick();
    void ServeurTypeSelect(int type);
    void ServeurActifClick();
    void TitreMiseAJourClick();

    // What Valider does to the edited server (the list editor's save step).
    bool enregistrerServeur();
    // The mount and login fields and their labels by server type.
    void appliquerType(int type);
    // The test button follows the address.
    void actualiserTest();
    // "Forcer màj" is enabled while sending titles is configured.
    void ActualiserMiseAJour();
    // LabelInfoEnvoi with the push delay (language change, delay change).
    void ActualiserInfoEnvoi();
    // After a push: the list's colours and the shown server's last reply.
    void ActualiserReponses();

    const TChampsServeur &champs() const { return m_champs; }
    TEditeurListe &editeur() { return *m_editeur; }

    // Whether sending titles is configured; by default, at least one server
    // is enabled. The window may add its own sends (the title web address).
    std::function<bool()> envoiTitreConfigure;

signals:
    // "Forcer màj" was pressed (the push flag is already raised): the
    // window queues its other sends of the title.
    void miseAJourForcee();

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    void construire();
    // The mount field's caption names the stream identifier for Shoutcast 2.
    void legenderMontage(int type);

    TListesTitrage &m_listes;
    TPousseeServeursDiffusion &m_poussee;
    TChampsServeur m_champs;
    QLabel *m_labelServeurs = nullptr; // LabelServeurs
    TLegendes m_legendes;
    std::unique_ptr<TAdaptateurServeurs> m_adaptateur;
    std::unique_ptr<TEditeurListe> m_editeur;
};

} // namespace ondi
