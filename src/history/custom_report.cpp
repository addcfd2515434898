#include "history/custom_report.h"

#include <stdexcept>

namespace ondi {

TResultatRapportPerso EcrireRapportPersonnalise(const QString &, qint64, qint64, const QString &,
                                                const std::function<void(qint64, qint64)> &,
                                                const std::function<bool()> &, QString &)
{
    throw std::logic_error("the custom report writer is not built in yet");
}

} // namespace ondi
