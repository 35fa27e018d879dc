// What the signals that ask the program to end do, where it runs among a
// terminal's and a session's signals (GTK, the terminal). Each takes the
// backend's Session, which holds its `application` and its `interrupts`
// (SIGINTs so far); templates for the reason ReportFailure is one.
#pragma once

#include "guarded.hpp"

namespace backend {

// SIGTERM, a request to end (as `kill` and a session manager send), or
// SIGHUP, the end of the user's session or the terminal gone: the program
// ends, even over an open box.
template <class BackendSession>
void EndRequested(BackendSession& session) noexcept {
    Guarded([&] { session.application->SessionEnding(); });
}

// SIGINT, Ctrl+C in the terminal: as a click on the close button, which an
// open box holds off. Pressed again, the user insists: as on SIGTERM.
template <class BackendSession>
void Interrupted(BackendSession& session) noexcept {
    if (++session.interrupts > 1)
        EndRequested(session);
    else
        Guarded([&] { session.application->CloseRequested(); });
}

}  // namespace backend
