// The modal error box, over the program's main window.
#include <memory>

#include "gtk.hpp"

namespace backend {

namespace {

// The dialog, ours until it is destroyed on the way out of its loop.
struct Box {
    GtkWidget* widget;

    explicit Box(GtkWidget* w) : widget(w) { g_object_ref_sink(widget); }
    ~Box() {
        gtk_widget_destroy(widget);
        g_object_unref(widget);
    }
    Box(const Box&) = delete;
    Box& operator=(const Box&) = delete;
};

struct TextDeleter {
    void operator()(gchar* text) const noexcept { g_free(text); }
};
using Text = std::unique_ptr<gchar, TextDeleter>;

// The desktop's error icon beside the message, where the theme puts an
// image in a message dialog.
void AddErrorIcon(GtkWidget* box) {
    GtkWidget* message = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(box));
    GtkWidget* row = gtk_widget_get_parent(message);
    if (!row || !GTK_IS_BOX(row)) return;
    GtkWidget* icon = gtk_image_new_from_icon_name("dialog-error", GTK_ICON_SIZE_DIALOG);
    gtk_widget_set_valign(icon, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(row), icon, FALSE, FALSE, 0);
    gtk_box_reorder_child(GTK_BOX(row), icon, 0);
    gtk_widget_show(icon);
}

// Wide enough for the window manager to show the whole title beside its
// buttons: GTK sizes a message dialog by its text alone, and a short or empty
// text gives a box whose title is cut off, or not seen at all. The title is
// measured in the desktop's font, bold, as title bars commonly are; the
// frame's icon and buttons take about a title's height each.
void FitTitle(GtkWidget* box, const char* title) {
    PangoLayout* layout = gtk_widget_create_pango_layout(box, title);
    PangoAttrList* bold = pango_attr_list_new();
    pango_attr_list_insert(bold, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
    pango_layout_set_attributes(layout, bold);
    pango_attr_list_unref(bold);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);
    constexpr int frameItems = 4, margins = 48;
    gtk_widget_set_size_request(box, width + frameItems * (height + 8) + margins, -1);
}

}  // namespace

void ShowErrorBox(const std::string& text, const std::string& caption) {
    Session* session = CurrentSession();
    if (!session || !session->ReadyToOpen()) return;
    const Text message(g_utf8_make_valid(text.c_str(), static_cast<gssize>(text.size())));
    const Text title(g_utf8_make_valid(caption.c_str(), static_cast<gssize>(caption.size())));
    // Each box stands over the main window, not over the box before it:
    // boxes placed over each other would walk down the screen.
    GtkWindow* parent = session->mainWindow ? GTK_WINDOW(session->mainWindow) : nullptr;
    GtkWidget* widget =
        gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", message.get());
    gtk_window_set_title(GTK_WINDOW(widget), title.get());
    AddErrorIcon(widget);
    FitTitle(widget, title.get());
    gtk_window_set_position(GTK_WINDOW(widget), parent ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
    const Box box(widget);
    const Session::Listed listed(*session, widget);
    // Where no installed face has its characters, the box shows a row of
    // boxes nobody can read: the message goes where the program was started
    // too (a terminal, the session's log), as a line about the display does.
    if (!SomeFaceShows(message.get())) SayOnStandardError(message.get());
    WatchForDestructionByOthers(widget);
    // A loop of its own, nested in whichever loop is running: the noise goes
    // on under it, and PostQuit answers it when the application ends.
    gtk_dialog_run(GTK_DIALOG(widget));
}

}  // namespace backend
