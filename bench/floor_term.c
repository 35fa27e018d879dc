/* The yardstick in a terminal: the same screen written directly on ncurses
 * in one file, nothing of ours: murkle-term's frame, caption and buttons,
 * centred, and a new frame from rand() every 500 ms in its 32 by 12 cells,
 * aqua on black, the cursor at the view's first cell. Ctrl+Q or SIGTERM ends
 * it. Built for the bench (scripts/bench-program.sh --terminal) only. */
#include <curses.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

enum { columns = 32, rows = 12, lines_per_frame = 20, width = columns + 2, height = rows + 4, tick_ms = 500 };

static const char glyphs[] = ".:_ ;O%/\\?";
static volatile sig_atomic_t ending;

static void on_term(int number) {
    (void)number;
    ending = 1;
}

static long long now_ms(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

static int top(void) { return LINES > height ? (LINES - height) / 2 : 0; }
static int left(void) { return COLS > width ? (COLS - width) / 2 : 0; }

static void draw_window(void) {
    const int y = top(), x = left();
    mvaddstr(y, x, "┌────────────────────────────────┐");
    mvaddstr(y + 1, x, "│murkle");
    mvaddstr(y + 1, x + width - 1, "│");
    attron(A_BOLD);
    mvaddstr(y + 1, x + width - 10, "[_]");
    attroff(A_BOLD);
    attron(A_DIM);
    addstr("[□]");
    attroff(A_DIM);
    attron(A_BOLD);
    addstr("[X]");
    attroff(A_BOLD);
    mvaddstr(y + 2, x, "├────────────────────────────────┤");
    for (int row = 0; row < rows; ++row) {
        mvaddstr(y + 3 + row, x, "│");
        mvaddstr(y + 3 + row, x + width - 1, "│");
    }
    mvaddstr(y + height - 1, x, "└────────────────────────────────┘");
    attron(COLOR_PAIR(1));
    for (int row = 0; row < rows; ++row) mvhline(y + 3 + row, x + 1, ' ', columns);
    attroff(COLOR_PAIR(1));
}

/* The frame has 20 lines; the view shows the first 12. */
static void draw_frame(void) {
    char line[columns];
    attron(COLOR_PAIR(1));
    for (int row = 0; row < lines_per_frame; ++row) {
        for (int column = 0; column < columns; ++column) line[column] = glyphs[rand() % 10];
        if (row < rows) mvaddnstr(top() + 3 + row, left() + 1, line, columns);
    }
    attroff(COLOR_PAIR(1));
}

int main(void) {
    setlocale(LC_ALL, "");
    signal(SIGTERM, on_term);
    signal(SIGHUP, on_term);
    initscr();
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    start_color();
    use_default_colors();
    if (COLORS >= 256)
        init_pair(1, 51, 16);
    else
        init_pair(1, COLOR_CYAN, COLOR_BLACK);
    mousemask(BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON1_CLICKED, NULL);
    draw_window();
    move(top() + 3, left() + 1);
    refresh();

    long long due = now_ms() + tick_ms;
    while (!ending) {
        const long long wait = due - now_ms();
        struct pollfd in = {STDIN_FILENO, POLLIN, 0};
        if (wait > 0 && poll(&in, 1, (int)wait) > 0) {
            int key;
            while ((key = getch()) != ERR)
                if (key == 0x11) ending = 1;
            continue;
        }
        if (now_ms() < due) continue;
        due = now_ms() + tick_ms; /* as murkle-term's timer: an interval from when it fired */
        draw_frame();
        move(top() + 3, left() + 1);
        refresh();
    }
    endwin();
    return 0;
}
