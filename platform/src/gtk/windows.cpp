// Creating our windows on GTK and pushing stored properties to them.
#include <algorithm>
#include <utility>

#include "line_feeds.hpp"
#include "messages.hpp"
#include "sysutils.hpp"
#include "gtk.hpp"

namespace backend {

namespace {

// ---- what GTK tells a window

// The last word a widget gets. Its owner's deleter disconnects first; a
// widget that still calls here was destroyed by someone else, and its owner
// learns of it, after which `window` is gone.
void OnDestroy(GtkWidget*, gpointer data) {
    auto* window = static_cast<NativeWindow*>(data);
    window->outer = window->inner = nullptr;
    TellWindowLost(*window);
}

gboolean OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer data) {
    auto* window = static_cast<NativeWindow*>(data);
    if (window->events) Guarded([&] { window->events->CloseRequested(); });
    return TRUE;  // the layer decides; the window is never destroyed by GTK
}

void OnActiveChanged(GObject*, GParamSpec*, gpointer data) {
    auto* window = static_cast<NativeWindow*>(data);
    GtkWindow* gtkWindow = GTK_WINDOW(window->outer);
    if (window->events && gtk_window_is_active(gtkWindow) && !gtk_window_get_focus(gtkWindow))
        Guarded([&] { window->events->Activated(); });
}

// The primary screen's area, where a window is centred.
GdkRectangle PrimaryScreen(GtkWidget* widget) {
    GdkDisplay* display = gtk_widget_get_display(widget);
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor) monitor = gdk_display_get_monitor(display, 0);
    GdkRectangle area{0, 0, 0, 0};
    if (monitor) gdk_monitor_get_geometry(monitor, &area);
    return area;
}

// Centres the outer rectangle, frame included. The frame is known once the
// window manager has framed the window, by the time the window is mapped;
// before that only the client area's size is.
void CentreFrame(NativeWindow& window) {
    window.centrePending = false;
    GdkWindow* gdkWindow = gtk_widget_get_window(window.outer);
    if (!gdkWindow) return;
    GdkRectangle frame;
    gdk_window_get_frame_extents(gdkWindow, &frame);
    const GdkRectangle screen = PrimaryScreen(window.outer);
    const int left = screen.x + std::max(0, (screen.width - frame.width) / 2);
    const int top = screen.y + std::max(0, (screen.height - frame.height) / 2);
    if (frame.x != left || frame.y != top) gtk_window_move(GTK_WINDOW(window.outer), left, top);
}

// Once the window manager says what it allows: where it will not maximise
// the window either, size hints fix its size, which such a window manager
// keeps to also when another program asks it for another.
void FixSizeUnlessMaximisable(NativeWindow& window) {
    if (!window.fixedBorder) return;
    const std::optional<bool> maximisable =
        WindowManagerAllows(gtk_widget_get_window(window.outer), "_NET_WM_ACTION_MAXIMIZE_VERT");
    if (!maximisable.has_value() || *maximisable) return;
    window.fixedBorder = false;
    gtk_window_set_resizable(GTK_WINDOW(window.outer), FALSE);
}

gboolean OnMap(GtkWidget*, GdkEvent*, gpointer data) {
    auto* window = static_cast<NativeWindow*>(data);
    Guarded([&] {
        FixSizeUnlessMaximisable(*window);
        if (window->centrePending) CentreFrame(*window);
    });
    return FALSE;
}

gboolean OnPropertyChanged(GtkWidget*, GdkEventProperty* event, gpointer data) {
    auto* window = static_cast<NativeWindow*>(data);
    if (event->atom == gdk_atom_intern_static_string("_NET_WM_ALLOWED_ACTIONS"))
        Guarded([&] { FixSizeUnlessMaximisable(*window); });
    return FALSE;
}

// A fixed border's size back, unless the window is maximised (or the like).
gboolean RestoreFixedSize(gpointer data) {
    auto* window = static_cast<NativeWindow*>(data);
    window->restoreSource = 0;
    GdkWindow* gdkWindow = gtk_widget_get_window(window->outer);
    constexpr int enlarged = GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_TILED;
    // Asked of the display itself: GTK asks for nothing when the size it
    // would ask for is the one it asked for last.
    if (gdkWindow && !(gdk_window_get_state(gdkWindow) & enlarged))
        gdk_window_resize(gdkWindow, std::max(window->fixedWidth, 1), std::max(window->fixedHeight, 1));
    return G_SOURCE_REMOVE;
}

gboolean ReportResized(gpointer data) {
    auto* window = static_cast<NativeWindow*>(data);
    window->resizedSource = 0;
    if (window->events) Guarded([&] { window->events->Resized(); });
    return G_SOURCE_REMOVE;
}

// The client area got a size the layer did not set (maximised, say).
void OnClientAllocated(GtkWidget*, GdkRectangle* allocation, gpointer data) {
    auto* window = static_cast<NativeWindow*>(data);
    // Looked at a moment later: the window manager may say that it maximised
    // the window after it gave it the size.
    if (window->fixedBorder && !window->restoreSource &&
        (allocation->width != window->fixedWidth || allocation->height != window->fixedHeight))
        window->restoreSource = g_timeout_add(200, RestoreFixedSize, window);
    if (allocation->width == window->clientWidth && allocation->height == window->clientHeight) return;
    window->clientWidth = allocation->width;
    window->clientHeight = allocation->height;
    // Told once GTK has done allocating: the controls' new sizes, asked for
    // in the middle of it, would wait for the next change.
    if (!window->resizedSource) window->resizedSource = g_idle_add(ReportResized, window);
}

gboolean OnViewKey(GtkWidget*, GdkEventKey* key, gpointer data) {
    const auto* window = static_cast<NativeWindow*>(data);
    const bool enter = key->keyval == GDK_KEY_Return || key->keyval == GDK_KEY_KP_Enter;
    return enter && !window->wantReturns;
}

// The user's typing and pasting stop at the view's limit; the program's own
// text does not.
void OnInsertText(GtkTextBuffer* buffer, GtkTextIter*, gchar* text, gint length, gpointer data) {
    const auto* window = static_cast<NativeWindow*>(data);
    if (window->maxLength <= 0 || window->settingText) return;
    if (gtk_text_buffer_get_char_count(buffer) + g_utf8_strlen(text, length) > window->maxLength)
        g_signal_stop_emission_by_name(buffer, "insert-text");
}

// ---- making windows

void Connect(gpointer instance, const char* signal, GCallback handler, NativeWindow* window) {
    g_signal_connect(instance, signal, handler, window);
}

}  // namespace

void DestroyNativeWindow(NativeWindow* window) noexcept {
    if (!window) return;
    window->events = nullptr;  // its owner is going: report nothing more
    if (window->restoreSource) g_source_remove(window->restoreSource);
    if (window->resizedSource) g_source_remove(window->resizedSource);
    if (window->outer) {
        g_signal_handlers_disconnect_by_data(window->outer, window);
        if (window->inner) g_signal_handlers_disconnect_by_data(window->inner, window);
        if (window->kind == NativeWindow::Kind::Edit && window->inner)
            g_signal_handlers_disconnect_by_data(gtk_text_view_get_buffer(GTK_TEXT_VIEW(window->inner)), window);
        if (Session* session = CurrentSession(); session && session->mainWindow == window->outer)
            session->mainWindow = nullptr;
        gtk_widget_destroy(window->outer);
    }
    delete window;  // made by one of the Create functions below, owned by its WindowPtr until now
}

void DestroyViewsBehindTheirForms() noexcept {
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item; item = item->next) {
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(item->data));
        if (!child || !GTK_IS_LAYOUT(child)) continue;
        GList* controls = gtk_container_get_children(GTK_CONTAINER(child));
        for (GList* control = controls; control; control = control->next)
            if (GTK_IS_SCROLLED_WINDOW(control->data)) gtk_widget_destroy(GTK_WIDGET(control->data));
        g_list_free(controls);
    }
    g_list_free(toplevels);
}

WindowPtr CreateFormWindow(const FormParams& params, WindowEvents& events) {
    RequireSession();
    WindowPtr window = NewWindow(NativeWindow::Kind::Form, events);

    GtkWidget* outer = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    window->outer = outer;
    GtkWidget* client = gtk_layout_new(nullptr, nullptr);
    window->inner = client;
    gtk_container_add(GTK_CONTAINER(outer), client);
    gtk_widget_show(client);
    gtk_window_set_title(GTK_WINDOW(outer), params.caption.c_str());
    // X11 has no size hint for "fixed border, but maximisable": size hints
    // that fix the size forbid maximising. Where the window manager reads
    // Motif functions (which allow maximising and not resizing) they hold
    // the border; where GTK draws the frame (Wayland) the hints must.
    const bool maximisable = params.systemMenu && params.maximizeBox;
    window->fixedBorder = !params.sizeable && maximisable && IsX11();
    gtk_window_set_resizable(GTK_WINDOW(outer), params.sizeable || window->fixedBorder);
    gtk_window_move(GTK_WINDOW(outer), params.left, params.top);
    if (const std::string color = ColorCss(params.color); !color.empty())
        AddStyle(outer, "window { background-color: " + color + "; background-image: none; }");

    // The buttons the frame offers. A fixed border may still be maximisable,
    // as on Windows: some window managers (fluxbox, xfwm4) offer it, others
    // (openbox) leave it out for a window they may not resize.
    gtk_widget_realize(outer);
    int functions = GDK_FUNC_MOVE;
    if (params.sizeable) functions |= GDK_FUNC_RESIZE;
    if (params.systemMenu) {
        functions |= GDK_FUNC_CLOSE;
        if (params.minimizeBox) functions |= GDK_FUNC_MINIMIZE;
        if (maximisable) functions |= GDK_FUNC_MAXIMIZE;
    }
    gdk_window_set_functions(gtk_widget_get_window(outer), static_cast<GdkWMFunction>(functions));
    WatchForDestructionByOthers(outer);

    Connect(outer, "destroy", G_CALLBACK(OnDestroy), window.get());
    Connect(outer, "delete-event", G_CALLBACK(OnDeleteEvent), window.get());
    Connect(outer, "notify::is-active", G_CALLBACK(OnActiveChanged), window.get());
    Connect(outer, "map-event", G_CALLBACK(OnMap), window.get());
    if (window->fixedBorder) Connect(outer, "property-notify-event", G_CALLBACK(OnPropertyChanged), window.get());
    Connect(client, "size-allocate", G_CALLBACK(OnClientAllocated), window.get());
    SetClientSize(*window, params.clientWidth, params.clientHeight);
    return window;
}

WindowPtr CreateEditWindow(NativeWindow& parent, const EditParams& params, WindowEvents& events) {
    RequireSession();
    if (parent.kind != NativeWindow::Kind::Form || !parent.inner) throw EOutOfResources(messages::WindowNotCreated);
    WindowPtr window = NewWindow(NativeWindow::Kind::Edit, events);
    window->wantReturns = params.wantReturns;
    window->maxLength = params.maxLength;

    // The scrolled window frames the view and keeps its size from following
    // the text: EXTERNAL shows no bar yet lets the view be smaller than its text.
    GtkWidget* outer = gtk_scrolled_window_new(nullptr, nullptr);
    window->outer = outer;
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(outer),
                                   params.horizontalScrollBar ? GTK_POLICY_ALWAYS : GTK_POLICY_EXTERNAL,
                                   params.verticalScrollBar ? GTK_POLICY_ALWAYS : GTK_POLICY_EXTERNAL);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(outer), params.border ? GTK_SHADOW_IN : GTK_SHADOW_NONE);
    gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(outer), FALSE);

    GtkWidget* view = gtk_text_view_new();
    window->inner = view;
    GtkTextView* text = GTK_TEXT_VIEW(view);
    gtk_text_view_set_wrap_mode(text, params.wordWrap && params.multiLine ? GTK_WRAP_WORD_CHAR : GTK_WRAP_NONE);
    gtk_text_view_set_editable(text, !params.readOnly);
    // Tab moves the focus on rather than typing.
    gtk_text_view_set_accepts_tab(text, params.wantTabs);
    const FontOptionsPtr options = UnhintedMetrics();
    gtk_widget_set_font_options(view, options.get());
    std::string css = "textview { " + FontCss(params.font) + " }";
    const std::string background = ColorCss(params.color), foreground = ColorCss(params.textColor);
    if (!background.empty() || !foreground.empty()) {
        css += " textview text {";
        if (!background.empty()) css += " background-color: " + background + ";";
        if (!foreground.empty()) css += " color: " + foreground + "; caret-color: " + foreground + ";";
        css += " }";
    }
    AddStyle(view, css);
    if (!background.empty()) AddStyle(outer, "scrolledwindow { background-color: " + background + "; }");

    gtk_container_add(GTK_CONTAINER(outer), view);
    gtk_layout_put(GTK_LAYOUT(parent.inner), outer, params.bounds.left, params.bounds.top);
    gtk_widget_show_all(outer);

    Connect(outer, "destroy", G_CALLBACK(OnDestroy), window.get());
    Connect(view, "key-press-event", G_CALLBACK(OnViewKey), window.get());
    Connect(gtk_text_view_get_buffer(text), "insert-text", G_CALLBACK(OnInsertText), window.get());
    SetBounds(*window, params.bounds);
    if (!params.text.empty() && !SetEditText(*window, params.text)) throw EOutOfResources(messages::WindowNotCreated);
    return window;
}

void SetCaption(NativeWindow& window, const std::string& caption) {
    if (window.kind == NativeWindow::Kind::Form) gtk_window_set_title(GTK_WINDOW(window.outer), caption.c_str());
}

bool SetEditText(NativeWindow& window, const std::string& text) {
    if (window.kind != NativeWindow::Kind::Edit) return false;
    const std::string lines = WithLineFeeds(text);
    // The buffer takes nothing but UTF-8.
    if (!g_utf8_validate(lines.data(), static_cast<gssize>(lines.size()), nullptr)) return false;
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(window.inner));
    GtkTextIter start, end;
    const auto atStart = [&](GtkTextMark* mark) {
        GtkTextIter at;
        gtk_text_buffer_get_iter_at_mark(buffer, &at, mark);
        return gtk_text_iter_is_start(&at);
    };
    // As an edit control does: the caret at the start, the first line at the
    // top. The new text goes in after the old, which then goes, so that a
    // caret already at the start stays there unmoved: moved, it is told to
    // whatever assistive technology has looked at the program, a message
    // and its handling every tick.
    const bool caretAtStart =
        atStart(gtk_text_buffer_get_insert(buffer)) && atStart(gtk_text_buffer_get_selection_bound(buffer));
    gtk_text_buffer_get_end_iter(buffer, &end);
    const int oldLength = gtk_text_iter_get_offset(&end);
    window.settingText = true;
    gtk_text_buffer_insert(buffer, &end, lines.data(), static_cast<int>(lines.size()));
    gtk_text_buffer_get_start_iter(buffer, &start);
    gtk_text_buffer_get_iter_at_offset(buffer, &end, oldLength);
    gtk_text_buffer_delete(buffer, &start, &end);
    window.settingText = false;
    if (!caretAtStart || !atStart(gtk_text_buffer_get_insert(buffer))) {
        gtk_text_buffer_get_start_iter(buffer, &start);
        gtk_text_buffer_place_cursor(buffer, &start);
    }
    return true;
}

std::string EditText(const NativeWindow& window) {
    if (window.kind != NativeWindow::Kind::Edit) return {};
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(window.inner));
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, TRUE);
    std::string copy = text;
    g_free(text);
    return copy;
}

namespace {

// What the window manager's frame adds to the client area, as far as it is
// known: once the form is mapped, its frame extents against the client
// area's allocation (which also takes in a frame GTK draws itself). Before
// that no frame is known, and none is counted.
std::pair<int, int> FrameSize(const NativeWindow& form) {
    GdkWindow* gdkWindow = gtk_widget_get_window(form.outer);
    if (!gdkWindow || !gtk_widget_get_mapped(form.outer)) return {0, 0};
    GdkRectangle frame;
    gdk_window_get_frame_extents(gdkWindow, &frame);
    return {std::max(0, frame.width - gtk_widget_get_allocated_width(form.inner)),
            std::max(0, frame.height - gtk_widget_get_allocated_height(form.inner))};
}

// A control's size; it stays where it is.
void SizeControl(NativeWindow& control, int width, int height) {
    gtk_widget_set_size_request(control.outer, std::max(width, 1), std::max(height, 1));
    control.clientWidth = width;
    control.clientHeight = height;
    if (control.events) control.events->Resized();
}

}  // namespace

void SetBounds(NativeWindow& window, const Bounds& bounds) {
    if (window.kind == NativeWindow::Kind::Form) {
        // The bounds are the outer rectangle, whose frame is the window
        // manager's: the form is sized through its client area, which gets
        // what the frame leaves.
        gtk_window_move(GTK_WINDOW(window.outer), bounds.left, bounds.top);
        const auto [frameWidth, frameHeight] = FrameSize(window);
        SetClientSize(window, std::max(bounds.width - frameWidth, 0), std::max(bounds.height - frameHeight, 0));
        return;
    }
    GtkWidget* parent = gtk_widget_get_parent(window.outer);
    if (parent && GTK_IS_LAYOUT(parent)) gtk_layout_move(GTK_LAYOUT(parent), window.outer, bounds.left, bounds.top);
    SizeControl(window, bounds.width, bounds.height);
}

void SetClientSize(NativeWindow& window, int width, int height) {
    if (window.kind != NativeWindow::Kind::Form) {
        SizeControl(window, width, height);
        return;
    }
    // GTK settles sizes at its next layout; the layer hears of the new size
    // now, and the frame follows the client area's request.
    gtk_widget_set_size_request(window.inner, std::max(width, 1), std::max(height, 1));
    gtk_window_resize(GTK_WINDOW(window.outer), std::max(width, 1), std::max(height, 1));
    window.fixedWidth = width;
    window.fixedHeight = height;
    window.clientWidth = width;
    window.clientHeight = height;
    if (window.events) window.events->Resized();
}

int ClientWidth(const NativeWindow& window) { return window.clientWidth; }
int ClientHeight(const NativeWindow& window) { return window.clientHeight; }

void ShowMainForm(NativeWindow& window, bool centreOnScreen) {
    if (Session* session = CurrentSession()) session->mainWindow = window.outer;
    ShowForm(window, centreOnScreen);
}

void ShowForm(NativeWindow& window, bool centreOnScreen) {
    if (centreOnScreen) {
        // Where the frame will be is known only once the window manager has
        // framed it: first the client area centred, then the frame.
        const GdkRectangle screen = PrimaryScreen(window.outer);
        gtk_window_move(GTK_WINDOW(window.outer), screen.x + std::max(0, (screen.width - window.clientWidth) / 2),
                        screen.y + std::max(0, (screen.height - window.clientHeight) / 2));
        window.centrePending = true;
    }
    gtk_widget_show(window.outer);
    gtk_window_present(GTK_WINDOW(window.outer));
}

void HideForm(NativeWindow& window) { gtk_widget_hide(window.outer); }

void Focus(NativeWindow& window) {
    gtk_widget_grab_focus(window.kind == NativeWindow::Kind::Edit ? window.inner : window.outer);
}

bool IsEnabled(const NativeWindow& window) {
    // While an error box runs, it alone takes input.
    const Session* session = CurrentSession();
    return gtk_widget_is_sensitive(window.outer) && (!session || session->openBoxes.empty());
}

}  // namespace backend
