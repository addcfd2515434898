// The on-air titling of the run: the reading of the title sources, the
// broadcasts and custom messages with their week maps, and the title cycle
// that the main clock runs each second.
#pragma once

#include "titling/titling_lists.h"
#include "titling/broadcasts.h"
#include "titling/custom_messages.h"
#include "titling/sources.h"
#include "titling/send_queue.h"
#include "titling/title_cycle.h"
#include "titling/title_push.h"

#include <QObject>

namespace ondi {

class TTitrage final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TTitrage)

public:
    // The lists belong to the window; they outlive this object.
    explicit TTitrage(TListesTitrage &listes, QObject *parent = nullptr);
    ~TTitrage() override;

    TListesTitrage &Listes() { return m_listes; }
    TLectureSources Sources;
    TEmissions Emissions;
    TCycleTitrage Cycle;
    // The title leaves the machine: to the station's web site, and to the
    // broadcast servers.
    TFileEnvoi Envoi;
    TPousseeServeursDiffusion Poussee;
    // The message of the moment, to the station's web site.
    TMessagesPersonnalises Messages;

    // The one-second send step: the queue, then the push every few ticks.
    void HorlogeEnvoiServeursDiffusionTimer(qint64 maintenant);

    // Stops every worker of the titling (at shutdown).
    void Arreter();

private:
    TListesTitrage &m_listes;
};

} // namespace ondi
