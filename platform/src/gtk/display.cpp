// The connection to the display: opening it, losing it, and windows of ours
// that another program destroys on it.
#include <glib-unix.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <string_view>

#include "messages.hpp"
#include "sysutils.hpp"
#include "gtk.hpp"

// Last: Xlib's names (None, Font, Status) are macros and types that would
// clash with the layer's.
#ifdef GDK_WINDOWING_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#include <wayland-client.h>
#endif

namespace backend {

namespace {

std::string programTitle;  // what the lines on standard error start with
std::string displayName;   // the display the session runs on

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool IsSet(const char* name) { return std::getenv(name) != nullptr; }

// What GDK makes of the environment when it opens its display: the displays
// it tries, in its own order, and, where it tries none, why the displays
// that the environment names are left untried.
struct DisplayChoice {
    std::vector<std::string> tried;
    bool backendKnown = false;                  // GDK_BACKEND lets GDK try one of its backends
    std::string waylandWithoutRuntimeFolder;    // asked for, but without a folder to find it in
    std::vector<std::string> leftOutByBackend;  // named, but of a kind GDK_BACKEND leaves out
};

void AddOnce(std::vector<std::string>& names, std::string name) {
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
}

DisplayChoice ChooseDisplays() {
    DisplayChoice choice;
    std::string backends = Environment("GDK_BACKEND");
    // "help": GDK lists its backends and goes on as where it is unset.
    if (backends.empty() || backends == "help") backends = "*";
    bool wayland = false, x11 = false, broadway = false;  // which kinds it allows
    std::string_view rest = backends;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string_view backend = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        const bool any = backend == "*";
        std::vector<std::string> names;
#ifdef GDK_WINDOWING_WAYLAND
        if (any || backend == "wayland") {
            wayland = choice.backendKnown = true;
            // GDK tries Wayland only where a runtime folder is set, which
            // a name that is not a path is looked for in; without a name
            // it tries the compositor's usual socket.
            const std::string name = Environment("WAYLAND_DISPLAY");
            const std::string wanted = name.empty() ? "wayland-0" : name;
            if (IsSet("XDG_RUNTIME_DIR") && (wanted.front() == '/' || !Environment("XDG_RUNTIME_DIR").empty()))
                names.push_back(wanted);
            else if ((!name.empty() || !any) && choice.waylandWithoutRuntimeFolder.empty())
                choice.waylandWithoutRuntimeFolder = wanted;
        }
#endif
#ifdef GDK_WINDOWING_X11
        if (any || backend == "x11") {
            x11 = choice.backendKnown = true;
            names.push_back(Environment("DISPLAY"));
        }
#endif
#ifdef GDK_WINDOWING_BROADWAY
        // GDK tries a Broadway server last of all, on its first display
        // where none is named; only one asked for counts as named here, so
        // that a desktop with no display set is told none is.
        if (any || backend == "broadway") {
            broadway = choice.backendKnown = true;
            const std::string name = Environment("BROADWAY_DISPLAY");
            names.push_back(name.empty() && !any ? ":0" : name);
        }
#endif
        for (std::string& name : names) AddOnce(choice.tried, std::move(name));
    }
    if (!wayland) AddOnce(choice.leftOutByBackend, Environment("WAYLAND_DISPLAY"));
    if (!x11) AddOnce(choice.leftOutByBackend, Environment("DISPLAY"));
    if (!broadway) AddOnce(choice.leftOutByBackend, Environment("BROADWAY_DISPLAY"));
    return choice;
}

// The one line that says why no display could be opened: the displays GDK
// tried, or else why it tried none.
std::string WhyNoDisplay() {
    const DisplayChoice choice = ChooseDisplays();
    const auto list = [](const std::vector<std::string>& names) {
        std::string joined;
        for (const std::string& name : names) joined += (joined.empty() ? "" : "、") + name;
        return joined;
    };
    if (!choice.tried.empty()) return Format(messages::NoDisplay, {list(choice.tried)});
    if (!choice.backendKnown) return Format(messages::NoDisplayBackend, {Environment("GDK_BACKEND")});
    if (!choice.waylandWithoutRuntimeFolder.empty())
        return Format(messages::NoRuntimeFolder, {choice.waylandWithoutRuntimeFolder});
    if (!choice.leftOutByBackend.empty())
        return Format(messages::DisplayLeftOut, {Environment("GDK_BACKEND"), list(choice.leftOutByBackend)});
    return messages::NoDisplayNamed;
}

// The display is gone, and with it every window of ours: nothing is left to
// show or to close. Said once where the program was started, as a display
// that cannot be opened is; the status says it failed. The C and C++
// runtimes' clean-up would reach for the display again, so it is skipped.
[[noreturn]] void DisplayLost() {
    SayOnStandardError(Format(messages::DisplayLost, {displayName}));
    _exit(EXIT_FAILURE);
}

#ifdef GDK_WINDOWING_X11
int OnIoError(Display*) { DisplayLost(); }

// Our top-level windows, which another program may destroy. Until the
// program hears of it (the server's news comes in the order it made it, so
// after the failures of requests already on their way), what it asks of
// such a window fails: the frame being drawn on it, its pictures, its
// pixmaps. GDK would end the program for each such error that no trap of
// its own expects, yet they are no fault of ours. Every other error stays
// GDK's: its handler gets it, and GDK's traps, which put their own handler
// up while they last, put this one back.
struct ErrorHandling {
    Display* display = nullptr;  // GDK's connection
    int badPicture = -1;         // the RENDER extension's error of that name, where it has one
    XErrorHandler next = nullptr;
};
ErrorHandling own;

// The X windows of our top-level windows (forms and boxes) as GTK has them now.
std::vector<Window> OwnWindows() {
    std::vector<Window> ids;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item; item = item->next) {
        GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(item->data));
        if (window && GDK_IS_X11_WINDOW(window) && !gdk_window_is_destroyed(window))
            ids.push_back(gdk_x11_window_get_xid(window));
    }
    g_list_free(toplevels);
    return ids;
}

// An error such as the loss of a window brings: a drawable, or what was
// made for drawing on it, is not there.
bool MayComeOfAGoneWindow(const XErrorEvent& error) {
    return error.error_code == BadWindow || error.error_code == BadDrawable || error.error_code == BadPixmap ||
           error.error_code == BadGC || (own.badPicture >= 0 && error.error_code == own.badPicture);
}

// Asked of the server on a connection of its own: the one the error came on
// is in the middle of reading, and takes no request now.
bool OneOfOursIsGone() {
    const std::vector<Window> ids = OwnWindows();
    if (ids.empty()) return false;
    Display* other = XOpenDisplay(displayName.c_str());
    if (!other) return false;
    bool gone = false;
    for (const Window id : ids) {
        XWindowAttributes attributes;
        gone = gone || XGetWindowAttributes(other, id, &attributes) == 0;
    }
    XCloseDisplay(other);
    return gone;
}

// Also gets the errors of that other connection, which GDK's handler
// passes over as not its display's.
int OnError(Display* xdisplay, XErrorEvent* error) {
    // Out of memory, the error is GDK's.
    try {
        if (xdisplay == own.display && MayComeOfAGoneWindow(*error) && OneOfOursIsGone()) return 0;
    } catch (const std::bad_alloc&) {
    }
    return own.next ? own.next(xdisplay, error) : 0;
}

// The errors of every request made so far, handled here, before a trap of
// GDK's goes up: under it, GDK's own handler would end the program for an
// error of a request made before it.
void HandleErrorsSoFar(GdkDisplay* display) { XSync(gdk_x11_display_get_xdisplay(display), False); }

struct Lost {
    GtkWidget* widget;
    GdkDisplay* display;
};

// Destroys in turn what another program destroyed, with GDK's error trap
// still up: whatever is asked of the gone window until then, and on the way
// down, is no fault of ours, and GDK would end the program for it.
gboolean DestroyLost(gpointer data) {
    const Lost lost = *static_cast<Lost*>(data);
    g_free(data);
    Guarded([&] { gtk_widget_destroy(lost.widget); });
    g_object_unref(lost.widget);
    gdk_x11_display_error_trap_pop_ignored(lost.display);
    return G_SOURCE_REMOVE;
}

bool Exists(GdkDisplay* display, Window id) {
    HandleErrorsSoFar(display);
    gdk_x11_display_error_trap_push(display);
    XWindowAttributes attributes;
    const Status found = XGetWindowAttributes(gdk_x11_display_get_xdisplay(display), id, &attributes);
    gdk_x11_display_error_trap_pop_ignored(display);
    return found != 0;
}

// Another program destroyed the X window (XDestroyWindow): GDK would warn of
// it, tear the widget down half-way and end the program on the next request
// about it. The first news of it is an unmapping, when the window was shown,
// and then its destruction: the events stop here, and the widget is
// destroyed next, in the loop, as if by the program; its owner learns of it
// as of any window lost.
GdkFilterReturn OnWatchedEvent(GdkXEvent* native, GdkEvent*, gpointer data) {
    const auto* event = static_cast<const XEvent*>(native);
    auto* window = static_cast<GdkWindow*>(data);
    if (gdk_window_is_destroyed(window)) return GDK_FILTER_CONTINUE;
    const Window id = gdk_x11_window_get_xid(window);
    GdkDisplay* display = gdk_window_get_display(window);
    if (g_object_get_data(G_OBJECT(window), "murkle-lost")) return GDK_FILTER_REMOVE;
    const bool destroyed = (event->type == DestroyNotify && event->xdestroywindow.window == id) ||
                           (event->type == UnmapNotify && event->xunmap.window == id && !Exists(display, id));
    if (!destroyed) return GDK_FILTER_CONTINUE;
    gpointer widget = nullptr;
    gdk_window_get_user_data(window, &widget);
    if (!widget || !GTK_IS_WIDGET(widget)) return GDK_FILTER_CONTINUE;
    g_object_set_data(G_OBJECT(window), "murkle-lost", window);
    HandleErrorsSoFar(display);
    gdk_x11_display_error_trap_push(display);
    Lost* lost = g_new(Lost, 1);  // GLib's allocator: nothing may be thrown through GDK
    *lost = {GTK_WIDGET(g_object_ref(widget)), display};
    g_idle_add(DestroyLost, lost);
    return GDK_FILTER_REMOVE;
}
#endif

#ifdef GDK_WINDOWING_WAYLAND
// Ahead of GDK's own event source, which would end the program with words of
// its own when the compositor goes.
gboolean OnWaylandHangUp(gint, GIOCondition, gpointer) { DisplayLost(); }
#endif

}  // namespace

void SayOnStandardError(const std::string& line) {
    std::fprintf(stderr, "%s: %s\n", programTitle.c_str(), line.c_str());
    std::fflush(stderr);
}

void OpenDisplay(const std::string& title) {
    programTitle = title;
    // No arguments: the program takes no options, GTK's included.
    if (!gtk_init_check(nullptr, nullptr)) {
        // No box can be shown without a display; say so where the user
        // started the program, naming what was tried, and fail rather than
        // report success.
        SayOnStandardError(WhyNoDisplay());
        std::exit(EXIT_FAILURE);
    }
    GdkDisplay* display = gdk_display_get_default();
    displayName = gdk_display_get_name(display);
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_DISPLAY(display)) {
        XSetIOErrorHandler(OnIoError);
        int opcode = 0, event = 0, error = 0;
        if (XQueryExtension(gdk_x11_display_get_xdisplay(display), "RENDER", &opcode, &event, &error))
            own.badPicture = error + 1;  // after BadPictFormat, its first
        own.display = gdk_x11_display_get_xdisplay(display);
        own.next = XSetErrorHandler(OnError);
    }
#endif
#ifdef GDK_WINDOWING_WAYLAND
    if (GDK_IS_WAYLAND_DISPLAY(display)) {
        const int fd = wl_display_get_fd(gdk_wayland_display_get_wl_display(display));
        g_unix_fd_add_full(G_PRIORITY_HIGH, fd, static_cast<GIOCondition>(G_IO_HUP | G_IO_ERR), OnWaylandHangUp,
                           nullptr, nullptr);
    }
#endif
}

bool IsX11() {
#ifdef GDK_WINDOWING_X11
    return GDK_IS_X11_DISPLAY(gdk_display_get_default());
#else
    return false;
#endif
}

std::optional<bool> WindowManagerAllows(GdkWindow* window, const char* action) {
#ifdef GDK_WINDOWING_X11
    if (!window || !GDK_IS_X11_WINDOW(window)) return std::nullopt;
    GdkDisplay* display = gdk_window_get_display(window);
    Display* xdisplay = gdk_x11_display_get_xdisplay(display);
    const Atom wanted = gdk_x11_get_xatom_by_name_for_display(display, action);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    HandleErrorsSoFar(display);
    gdk_x11_display_error_trap_push(display);
    const int status = XGetWindowProperty(xdisplay, gdk_x11_window_get_xid(window),
                                          gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_ALLOWED_ACTIONS"), 0,
                                          64, False, XA_ATOM, &type, &format, &count, &after, &data);
    gdk_x11_display_error_trap_pop_ignored(display);
    std::optional<bool> allowed;
    if (status == Success && data && type == XA_ATOM && format == 32) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        allowed = std::find(atoms, atoms + count, wanted) != atoms + count;
    }
    if (data) XFree(data);
    return allowed;
#else
    (void)window;
    (void)action;
    return std::nullopt;
#endif
}

void WatchForDestructionByOthers(GtkWidget* toplevel) {
#ifdef GDK_WINDOWING_X11
    gtk_widget_realize(toplevel);
    GdkWindow* window = gtk_widget_get_window(toplevel);
    if (window && GDK_IS_X11_WINDOW(window)) gdk_window_add_filter(window, OnWatchedEvent, window);
#else
    (void)toplevel;
#endif
}

void DestroyWindowsFromAnotherConnection() noexcept {
#ifdef GDK_WINDOWING_X11
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return;
    Display* other = XOpenDisplay(displayName.c_str());
    if (!other) return;
    for (const Window id : OwnWindows()) XDestroyWindow(other, id);
    XSync(other, False);
    XCloseDisplay(other);
    // The program draws on them before it reads the news, as it does when
    // the destruction comes while a frame is being drawn.
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item; item = item->next)
        if (GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(item->data))) {
            gdk_window_invalidate_rect(window, nullptr, TRUE);
            G_GNUC_BEGIN_IGNORE_DEPRECATIONS
            gdk_window_process_updates(window, TRUE);
            G_GNUC_END_IGNORE_DEPRECATIONS
        }
    g_list_free(toplevels);
    gdk_display_flush(display);
#endif
}

}  // namespace backend
