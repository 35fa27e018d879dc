// The application's session with the page: the loop, timers, the program's
// title and its stored form descriptions.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "embedded_resources.hpp"
#include "web.hpp"

namespace backend {

namespace {

// Set by StartSession and cleared by DestroySession. The functions below that use it do nothing,
// or return false, while it is null.
Session* current = nullptr;

// The timer's address serves as its id on the page, so the object must stay where it is while the
// timer runs. Ids that come back are compared with the listed timers, never turned into pointers.
int TimerId(TimerEvents& timer) { return static_cast<int>(reinterpret_cast<std::uintptr_t>(&timer)); }

NativeWindow* FindWindow(Session& session, int id) {
    if (id == 0) return nullptr;
    for (NativeWindow* window : session.windows)
        if (window->id == id) return window;
    return nullptr;
}

void Dispatch(Session& session, MessageKind kind, int target) {
    switch (kind) {
    case MessageKind::Tick: {
        // A tick queued before its timer was stopped is dropped.
        const auto running = std::find_if(session.timers.begin(), session.timers.end(),
                                          [&](TimerEvents* timer) { return TimerId(*timer) == target; });
        if (running == session.timers.end()) return;
        // Copied out of the list first: the handler may start or stop timers, which changes the
        // vector and would invalidate the iterator.
        TimerEvents* timer = *running;
        Guarded([&] { timer->Fired(); });
        return;
    }
    case MessageKind::Close:
        if (NativeWindow* window = FindWindow(session, target); window && window->events)
            Guarded([&] { window->events->CloseRequested(); });
        return;
    case MessageKind::Activated:
        if (NativeWindow* window = FindWindow(session, target); window && window->events)
            Guarded([&] { window->events->Activated(); });
        return;
    case MessageKind::BoxClosed:
        // Only marks the box. The loop in ShowErrorBox sees the mark after this dispatch and ends,
        // and leaving it closes the page's box.
        for (OpenBox* box : session.openBoxes)
            if (box->id == target) box->closed = true;
        return;
    case MessageKind::None:
        return;
    }
}

}  // namespace

Session* CurrentSession() noexcept { return current; }

void DispatchNextMessage(Session& session) {
    int kind = 0, target = 0;
    murkle_take_message(&kind, &target);
    Dispatch(session, static_cast<MessageKind>(kind), target);
}

SessionPtr StartSession(ApplicationEvents& application, const std::string&) {
    auto session = std::make_unique<Session>();
    session->application = &application;
    current = session.get();
    return SessionPtr(session.release());
}

void DestroySession(Session* session) noexcept {
    if (!session) return;
    // The page's timers are stopped while the list of them still exists, before the session is
    // deleted.
    for (TimerEvents* timer : session->timers) murkle_stop_timer(TimerId(*timer));
    if (current == session) current = nullptr;
    delete session;  // made by StartSession, owned by its SessionPtr until now
}

std::string ExecutableTitle() {
    // The program is its script: murkle.js is "murkle".
    char* name = murkle_script_name();
    // Copied before the buffer is freed; a null name gives an empty title.
    std::string title = name ? name : "";
    std::free(name);
    const std::size_t extension = title.rfind('.');
    // Only the last extension goes, so "a.b.js" becomes "a.b", and a name whose only dot comes
    // first is kept whole.
    if (extension != std::string::npos && extension > 0) title.erase(extension);
    return title;
}

// The null test must come first, as the turn itself dereferences current.
bool HandleMessage() {
    return current && current->TakeTurn([] { DispatchNextMessage(*current); });
}

void PostQuit() {
    if (current) current->Quit([](OpenBox* box) { box->closed = true; });
}

std::string_view FindFormResource(const std::string& name) { return FindEmbeddedResource(name); }

bool StartTimer(TimerEvents& timer, unsigned intervalMs) {
    Session* session = current;
    if (!session) return false;
    // Starting a running timer again replaces it, so a timer is listed at most once. If the page
    // then refuses the new one, the timer is left stopped.
    StopTimer(timer);
    session->timers.reserve(session->timers.size() + 1);  // nothing can fail once the page's timer runs
    // Capped to what an int holds: 0xFFFFFFFF becomes 0x7fffffff instead of turning negative.
    const int interval = static_cast<int>(std::min<unsigned>(intervalMs, 0x7fffffff));
    if (!murkle_start_timer(TimerId(timer), interval)) return false;
    session->timers.push_back(&timer);
    return true;
}

void StopTimer(TimerEvents& timer) noexcept {
    Session* session = current;
    if (!session) return;
    auto& timers = session->timers;
    const auto found = std::find(timers.begin(), timers.end(), &timer);
    // A timer that is not running is left alone, which lets StartTimer call this without asking
    // first.
    if (found == timers.end()) return;
    murkle_stop_timer(TimerId(timer));
    timers.erase(found);
}

}  // namespace backend
