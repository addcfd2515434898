// A whole run of the program on the current home, started by the test as the
// program's entry starts it (the core first, its hooks and extra steps set
// before the start), and taken down in its order when the object goes, even
// after a failed assertion left the test half-way. The main window's part is
// in started_run_window.h: the suites of the core need no widgets.
#pragma once

#include "shell/program_core.h"
#include "support/environment.h"

#include <QString>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace ondi {
class TFichierIni;
} // namespace ondi

namespace ondi::test {

class ExecutionProgramme
{
public:
    // The data folder is computed from the current HOME (hold a
    // DomicileTemporaire first), and the run's core built with its steps
    // registered: nothing has started yet.
    ExecutionProgramme();
    // Takes the run down in its order, then closes the database a start that
    // failed half-way may have left open.
    virtual ~ExecutionProgramme();
    ExecutionProgramme(const ExecutionProgramme &) = delete;
    ExecutionProgramme &operator=(const ExecutionProgramme &) = delete;

    TProgramme &programme() { return *m_programme; }

    // The run's database: in the data folder, named after the test program
    // as the program's is after itself.
    static QString cheminBase();
    // Before the start: remplir runs on the run's database (made with the
    // current schema when new), closed again afterwards. Fatal failures
    // stop the test: call it under ASSERT_NO_FATAL_FAILURE.
    static void preparerBase(const std::function<void()> &remplir);
    // Before the start: remplir writes the run's settings file, saved
    // afterwards (under ASSERT_NO_FATAL_FAILURE).
    static void preparerParametres(const std::function<void(TFichierIni &)> &remplir);

    // The start's steps up to the loaded lists. From here on the run is
    // taken down at the end, however far its start went.
    TResultatDemarrage demarrer();
    // The ordered take-down, with the windows' steps when there are any.
    // Once, and only for a run that was started: the later calls, and the
    // destructor's, do nothing.
    void arreter();

protected:
    // What the windows add to the take-down.
    virtual TArretFenetres etapesFenetres() { return {}; }

private:
    std::unique_ptr<TProgramme> m_programme;
    bool m_demarre = false;
};

// A test on a private home with a run on it, not yet started: the core
// alone, or with the window the test builds (FixtureExecutionFenetre).
template<class Execution = ExecutionProgramme> class FixtureExecution : public ::testing::Test
{
protected:
    DomicileTemporaire domicile;
    Execution execution;
    TProgramme &programme = execution.programme();
};

} // namespace ondi::test
