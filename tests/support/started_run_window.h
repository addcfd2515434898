// The main window of a started run (see started_run.h), built on the run as
// the program's entry builds it, and taken down with it: the window's steps
// in the run's take-down, then the window itself, before the run goes.
#pragma once

#include "shell/ui/main_window.h"
#include "support/started_run.h"

#include <memory>

namespace ondi::test {

class ExecutionFenetre : public ExecutionProgramme
{
public:
    ExecutionFenetre() = default;
    ~ExecutionFenetre() override;

    // The window on the started run (the run's own steps after it come
    // with Lancer, left to the test).
    TFicheOndivelkaster &construireFenetre();
    // The start, then the window; anything but a start fails the test
    // (under ASSERT_NO_FATAL_FAILURE).
    void demarrerAvecFenetre();
    // Shown and made the active window, as the keyboard tests need it.
    void montrerActive();
    // The run taken down with the window's steps, then the window closed:
    // for a test that runs the program again on the same home.
    void fermer();

    // Null until construireFenetre.
    TFicheOndivelkaster *fiche() const { return m_fiche.get(); }

protected:
    TArretFenetres etapesFenetres() override;

private:
    std::unique_ptr<TFicheOndivelkaster> m_fiche;
};

using FixtureExecutionFenetre = FixtureExecution<ExecutionFenetre>;

} // namespace ondi::test
