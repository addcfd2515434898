// The result text that both polling paths (from this computer, or through
// the station's script "phpanalyse.php") produce: writing it, reading it
// back, showing it raw; the uptime of a server; and the figures over the
// list of servers (total listeners, whether the polling is set up).
#pragma once

#include "audience/audience_settings.h"
#include "audience/polling_answers.h"
#include "audience/audience_lists.h"

#include <QList>
#include <QString>

#include <optional>

namespace ondi {

// --- The result text (pure) ------------------------------------------------------------

// "0", "1" or "2", or for state 3 "3|slots|listeners|bitrate|average".
QString TexteItemResultat(const TResultatServeur &resultat);
// Every item followed by a NUL, then one more NUL.
QString TexteResultat(const QList<TResultatServeur> &resultats);

// The items of a result text, with the figures brought into range: empty
// when the text does not end with two NULs or does not hold exactly
// nombreServeurs items. An item whose state is not 0 to 3 reads as state -1
// with every figure 0.
std::optional<QList<TResultatServeur>> AnalyserResultat(const QString &resultat, int nombreServeurs);
TResultatServeur AnalyserItemResultat(const QString &item);

// The raw result as it is shown (Ctrl + "Forcer màj"): one line per item.
QString TexteResultatBrut(const QString &resultat);

// Uptime in percent with two decimals; -1.0 when the server was never polled.
double Disponibilite(qint64 tests, qint64 testsOk);

// --- Figures over the list (pure) ------------------------------------------------------

// The listeners of the enabled servers in state 3; -1 when the tool is off or
// no such server exists.
int TotalAuditeurs(const QList<TServeur> &serveurs, bool outil);
// At least one enabled server, the tool on, and either direct mode or a
// script address in http or https.
bool SurveillanceAudienceConfiguree(const QList<TServeur> &serveurs, const TReglagesAudience &reglages);

} // namespace ondi
