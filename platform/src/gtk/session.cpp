// The application's session with GTK: start-up, the loop, timers, signals,
// the stored form descriptions.
#include <glib-unix.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include "end_signals.hpp"
#include "executable_name.hpp"
#include "gtk.hpp"
#include "resource_name.hpp"

namespace backend {

namespace {

Session* current = nullptr;

// The signals that ask the program to end: from the session, from `kill`,
// and Ctrl+C in the terminal that started the program.
gboolean OnEndSignal(gpointer data) {
    EndRequested(*static_cast<Session*>(data));
    return G_SOURCE_CONTINUE;
}

gboolean OnInterrupt(gpointer data) {
    Interrupted(*static_cast<Session*>(data));
    return G_SOURCE_CONTINUE;
}

// What a timer's source carries; it goes with the source.
struct Tick {
    TimerEvents* timer;
    gint64 intervalUs;
};

void ForgetTick(gpointer data) { delete static_cast<Tick*>(data); }

gboolean OnTimer(gpointer data) {
    const Tick tick = *static_cast<Tick*>(data);
    // GLib sets a timeout's next expiry once its callback returns. A tick
    // that opens an error box returns only when the box is closed, and
    // until then the source would stay due and fire again at once, over and
    // over: set the next expiry now.
    if (GSource* source = g_main_current_source())
        g_source_set_ready_time(source, g_get_monotonic_time() + tick.intervalUs);
    Guarded([&] { tick.timer->Fired(); });
    return G_SOURCE_CONTINUE;
}

// The application's icon, which the executable carries as MAINICON: on
// every window of the program, as the desktop shows it.
void SetIcon() {
    if (GdkPixbuf* icon = gdk_pixbuf_new_from_resource("/icons/MAINICON", nullptr)) {
        gtk_window_set_default_icon(icon);
        g_object_unref(icon);
    }
}

struct BytesDeleter {
    void operator()(GBytes* bytes) const noexcept { g_bytes_unref(bytes); }
};

}  // namespace

Session* CurrentSession() noexcept { return current; }

SessionPtr StartSession(ApplicationEvents& application, const std::string& title) {
    AnswerCommandLine(title);
    OpenDisplay(title);
    g_set_prgname(title.c_str());
    auto session = std::make_unique<Session>();
    session->application = &application;
    session->signalSources = {
        g_unix_signal_add(SIGTERM, OnEndSignal, session.get()),
        g_unix_signal_add(SIGHUP, OnEndSignal, session.get()),
        g_unix_signal_add(SIGINT, OnInterrupt, session.get()),
    };
    SetIcon();
    current = session.get();
    return SessionPtr(session.release());
}

void DestroySession(Session* session) noexcept {
    if (!session) return;
    for (auto& [timer, source] : session->timers) {
        g_source_destroy(source);
        g_source_unref(source);
    }
    for (guint source : session->signalSources) g_source_remove(source);
    if (current == session) current = nullptr;
    delete session;  // made by StartSession, owned by its SessionPtr until now
}

std::string ExecutableTitle() {
    const std::string name = ExecutableBaseName();
    // File names are bytes; the title is text.
    gchar* valid = g_utf8_make_valid(name.c_str(), static_cast<gssize>(name.size()));
    std::string title = valid;
    g_free(valid);
    return title;
}

bool HandleMessage() {
    // Blocks while nothing is due.
    const auto iterate = [] { g_main_context_iteration(nullptr, TRUE); };
    if (Session* session = current) return session->TakeTurn(iterate);
    iterate();
    return true;
}

void PostQuit() {
    Session* session = current;
    if (!session) return;
    // A box's loop ends once the box is answered.
    session->Quit([](GtkWidget* box) { gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_NONE); });
    g_main_context_wakeup(nullptr);
}

std::string_view FindFormResource(const std::string& name) {
    // Kept for the life of the process, as the resources of an executable are.
    static std::vector<std::unique_ptr<GBytes, BytesDeleter>> found;
    const std::string path = "/forms/" + ResourceName(name);
    GBytes* bytes = g_resources_lookup_data(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (!bytes) return {};
    found.emplace_back(bytes);
    gsize size = 0;
    const void* data = g_bytes_get_data(bytes, &size);
    return {static_cast<const char*>(data), size};
}

bool StartTimer(TimerEvents& timer, unsigned intervalMs) {
    Session* session = current;
    if (!session) return false;
    StopTimer(timer);
    session->timers.reserve(session->timers.size() + 1);  // nothing can fail once the source runs
    auto tick = std::make_unique<Tick>(Tick{&timer, static_cast<gint64>(intervalMs) * 1000});
    GSource* source = g_timeout_source_new(intervalMs);
    // GLib holds back a source while it dispatches; a tick that opens an
    // error box would then stop the noise under the box until it is closed.
    g_source_set_can_recurse(source, TRUE);
    g_source_set_callback(source, OnTimer, tick.release(), ForgetTick);
    if (g_source_attach(source, nullptr) == 0) {
        g_source_unref(source);
        return false;
    }
    session->timers.emplace_back(&timer, source);
    return true;
}

void StopTimer(TimerEvents& timer) noexcept {
    Session* session = current;
    if (!session) return;
    auto& timers = session->timers;
    const auto found = std::find_if(timers.begin(), timers.end(), [&](const auto& t) { return t.first == &timer; });
    if (found == timers.end()) return;
    g_source_destroy(found->second);
    g_source_unref(found->second);
    timers.erase(found);
}

}  // namespace backend
