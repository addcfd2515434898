// The exit action: what runs once at the very end of the process, after the
// main window is gone. The last writer during the run wins.
#pragma once

#include <QString>
#include <cstdint>
#include <stdexcept>

namespace ondi {

enum ActionFinalisation : std::uint8_t {
    kFinalisationAucune = 0,
    kFinalisationRedemarrage = 2,    // Parametre: the command-line parameters of the new start
    kFinalisationErreurEcriture = 3, // Parametre: the file that cannot be written
};

struct TFinalization
{
    std::uint8_t Action = kFinalisationAucune;
    QString Parametre;
};

extern TFinalization Finalisation;

// A settings or language file cannot be written: the program closes for good
// and then tells the user which file.
class EAdminRights final : public std::runtime_error
{
public:
    explicit EAdminRights(const QString &chemin);
    const QString &chemin() const { return m_chemin; }

private:
    QString m_chemin;
};

// The text of the box shown by the exit action 3.
QString TexteErreurEcriture(const QString &chemin);

} // namespace ondi
