/* The yardstick on Linux: the same window written directly on GTK 3 in one
 * file, nothing of ours: a fixed 320 by 240 black window with an aqua text
 * view, and a new frame from rand() every 500 ms. */
#include <gtk/gtk.h>
#include <stdlib.h>

/* Shows a text view in a window the user cannot resize and replaces its whole text on a repeating
   timeout. main builds the widgets, passes the view's buffer to tick as its data, and then stays
   in the GTK loop until the window is destroyed. */
static const char glyphs[] = ".:_ ;O%/\\?";

static gboolean tick(gpointer buffer) {
    /* 20 lines of 32 glyphs and a line feed: 20 * 33 = 660 bytes, with no room for a terminator,
       so the length is passed explicitly below. */
    char frame[660];
    int at = 0;
    for (int line = 0; line < 20; ++line) {
        for (int column = 0; column < 32; ++column) frame[at++] = glyphs[rand() % 10];
        frame[at++] = '\n';
    }
    gtk_text_buffer_set_text(buffer, frame, sizeof frame);
    /* Keeps the timeout alive; G_SOURCE_REMOVE would stop after one frame. */
    return G_SOURCE_CONTINUE;
}

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css,
                                    "window { background-color: black; }"
                                    "textview { font-family: Inconsolata; font-size: 19px; }"
                                    "textview text { background-color: black; color: aqua; }",
                                    -1, NULL);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "murkle");
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    GtkWidget* scroller = gtk_scrolled_window_new(NULL, NULL);
    /* EXTERNAL shows no scrollbars and keeps the 20 lines from enlarging the window, so the size
       request below decides its size. */
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_EXTERNAL, GTK_POLICY_EXTERNAL);
    gtk_widget_set_size_request(scroller, 320, 240);
    GtkWidget* view = gtk_text_view_new();
    gtk_container_add(GTK_CONTAINER(scroller), view);
    gtk_container_add(GTK_CONTAINER(window), scroller);
    g_timeout_add(500, tick, gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
