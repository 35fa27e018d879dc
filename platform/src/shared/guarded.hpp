// The session now running, as every backend's callbacks need it: the check
// that there is one, and the boundary that no exception crosses into the
// desktop's own frames.
#pragma once

#include <exception>
#include <utility>

#include "backend.hpp"
#include "messages.hpp"
#include "sysutils.hpp"

namespace backend {

// The session now running (CurrentSession), for what cannot be made without one.
inline Session& RequireSession() {
    Session* session = CurrentSession();
    if (!session) throw EOutOfResources(messages::WindowNotCreated);
    return *session;
}

// Hands the exception in flight to the application, or drops it when there
// is no session to report it. For catch blocks at the edge of the desktop's
// callbacks. A template only so that it reads the backend's own Session
// (its `application`, which each backend's Session holds), complete where
// the backend calls this.
template <class BackendSession = Session>
void ReportFailure() noexcept {
    if (BackendSession* session = CurrentSession()) session->application->Failed(std::current_exception());
}

// Runs `body` so that nothing leaves it: every callback from the desktop goes
// through here, since an exception must never unwind through its frames.
template <class Body>
void Guarded(Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
    } catch (...) {
        ReportFailure();
    }
}

}  // namespace backend
