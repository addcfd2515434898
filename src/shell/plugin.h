// The station's plug-in: a program named by [Options] "Plugin" of the
// settings file, started with the run and ended with it. It runs from an
// argument vector (the command line split as a shell would split it, but no
// shell runs it), in a process group of its own, so that ending the group
// at shutdown also ends whatever it started.
//
// Threads: main thread only.
#pragma once

#include <QString>
#include <QtGlobal>

namespace ondi {

class TPluginODK final
{
    Q_DISABLE_COPY_MOVE(TPluginODK)

public:
    TPluginODK() = default;
    // Ends the plug-in when it still runs.
    ~TPluginODK();

    QString LigneCommande;

    // Starts LigneCommande (trimmed) when it is not empty. False when there
    // is nothing to start or it could not be started (logged).
    bool Lancer();
    // The process (and its group), 0 when none was started.
    qint64 Processus() const { return m_processus; }
    // Ends the plug-in's process group: SIGTERM, then SIGKILL when it is
    // still there after the grace period. Nothing when none was started.
    void Terminer(int delaiGraceMs = 3000);

private:
    qint64 m_processus = 0;
};

} // namespace ondi
