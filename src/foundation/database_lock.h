// The lock that serialises the one database connection between the main
// thread and the workers: recursive, held by the thread of the outermost
// transaction from its first statement to its commit, and by a single
// statement outside a transaction from prepare to finalize.
#pragma once

namespace ondi {

// True when the calling thread holds the connection's lock. Used by debug
// checks: a worker must not wait for the main thread while holding it, and
// the main thread must not wait for a worker while holding it.
bool BaseVerrouilleeParCeThread();

// The calling thread is a worker that finishes its writes after its stop
// request (TThreadTravail::FinitSesEcritures): the end of the run never cuts
// its statements short.
bool TravailCourantFinitSesEcritures();

} // namespace ondi
