// The modal error box, over the program's main window.
#include <algorithm>

#include "gtk.hpp"

namespace backend {

namespace {

struct Box {
    Session& session;
    GtkWidget* widget;

    Box(Session& s, GtkWidget* w) : session(s), widget(w) {
        g_object_ref_sink(widget);
        session.openBoxes.push_back(widget);
    }
    ~Box() {
        auto& boxes = session.openBoxes;
        boxes.erase(std::remove(boxes.begin(), boxes.end(), widget), boxes.end());
        gtk_widget_destroy(widget);
        g_object_unref(widget);
    }
    Box(const Box&) = delete;
    Box& operator=(const Box&) = delete;
};

}  // namespace

void ShowErrorBox(const std::string& text, const std::string& caption) {
    Session* session = CurrentSession();
    if (!session || session->ending) return;
    session->openBoxes.reserve(session->openBoxes.size() + 1);  // so that listing the box cannot fail
    gchar* message = g_utf8_make_valid(text.c_str(), static_cast<gssize>(text.size()));
    gchar* title = g_utf8_make_valid(caption.c_str(), static_cast<gssize>(caption.size()));
    // Each box stands over the main window, not over the box before it:
    // boxes placed over each other would walk down the screen.
    GtkWindow* parent = session->mainWindow ? GTK_WINDOW(session->mainWindow) : nullptr;
    GtkWidget* widget =
        gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", message);
    gtk_window_set_title(GTK_WINDOW(widget), title);
    g_free(message);
    g_free(title);
    gtk_window_set_position(GTK_WINDOW(widget), parent ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
    Box box(*session, widget);
    // A loop of its own, nested in whichever loop is running: the noise goes
    // on under it, and PostQuit answers it when the application ends.
    gtk_dialog_run(GTK_DIALOG(widget));
}

}  // namespace backend
