// The application's session with the terminal: start-up and the way back,
// signals, the loop, timers, the stored form descriptions.
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "embedded_resources.hpp"
#include "end_signals.hpp"
#include "executable_name.hpp"
#include "face_designs.hpp"
#include "terminal.hpp"
#include "terminal_messages.hpp"

namespace backend {

namespace {

Session* current = nullptr;
SCREEN* screen = nullptr;

// The signals, as bytes down a pipe of our own: a handler does nothing
// else, and the loop sees them among its keys.
int signalPipe[2] = {-1, -1};
constexpr int handledSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGTSTP, SIGCONT, SIGWINCH};
struct sigaction previousActions[std::size(handledSignals)];

void OnSignal(int number) {
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(number);
    // A full pipe already holds signals enough to wake the loop.
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
    errno = saved;
}

void CatchSignals() {
    for (std::size_t i = 0; i < std::size(handledSignals); ++i) {
        struct sigaction action = {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(handledSignals[i], &action, &previousActions[i]);
    }
}

void ReleaseSignals() {
    for (std::size_t i = 0; i < std::size(handledSignals); ++i)
        sigaction(handledSignals[i], &previousActions[i], nullptr);
}

[[noreturn]] void CannotStart(const std::string& title, const std::string& line) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), line.c_str());
    std::fflush(stderr);
    std::exit(1);
}

std::string Formatted(const char* format, const std::string& value) {
    std::string line = format;
    const std::size_t at = line.find("%s");
    if (at != std::string::npos) line.replace(at, 2, value);
    return line;
}

// The terminal the program runs in, or a line on standard error saying what
// is missing and the end of the program with a failure, as a missing display is.
void RequireTerminal(const std::string& title) {
    if (!isatty(STDIN_FILENO)) CannotStart(title, Formatted(messages::NotATerminal, "標準入力"));
    if (!isatty(STDOUT_FILENO)) CannotStart(title, Formatted(messages::NotATerminal, "標準出力"));
    const char* type = std::getenv("TERM");
    if (!type || !*type) CannotStart(title, messages::NoTerminalType);
    if (!KnownTerminal(type)) CannotStart(title, Formatted(messages::UnknownTerminal, type));
}

// Whatever std::terminate ends, the terminal is given back first.
std::terminate_handler previousTerminate = nullptr;
void RestoreThenTerminate() {
    if (screen && !isendwin()) {
        curs_set(1);
        endwin();
    }
    if (previousTerminate) previousTerminate();
    std::abort();
}

// The size the terminal has now, after a resize or a suspension.
void FollowTerminalSize() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
        resize_term(size.ws_row, size.ws_col);
    clearok(curscr, TRUE);
}

// Ctrl+Z: the terminal as the shell left it, stopped, and on `fg` all of
// the screen again.
void Suspend() {
    curs_set(1);
    endwin();
    struct sigaction stop = {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    struct sigaction ours = {};
    sigaction(SIGTSTP, &stop, &ours);
    raise(SIGTSTP);
    sigaction(SIGTSTP, &ours, nullptr);
    FollowTerminalSize();
}

void HandleSignal(Session& session, int number) {
    switch (number) {
    case SIGTERM:
    case SIGHUP:
        EndRequested(session);
        break;
    case SIGINT:
        Interrupted(session);
        break;
    case SIGTSTP:
        Suspend();
        break;
    case SIGCONT:
    case SIGWINCH:
        FollowTerminalSize();
        break;
    default:
        break;
    }
}

void ReadSignals(Session& session) {
    unsigned char bytes[64];
    for (;;) {
        const ssize_t got = read(signalPipe[0], bytes, sizeof bytes);
        if (got <= 0) return;
        for (ssize_t i = 0; i < got; ++i) HandleSignal(session, bytes[i]);
    }
}

void FireDueTimers(Session& session) {
    const auto now = std::chrono::steady_clock::now();
    std::vector<TimerEvents*> due;
    for (Timer& timer : session.timers)
        if (timer.due <= now) {
            // Due again an interval from now, whatever this tick does: one
            // that opens a box returns only when the box is closed, and the
            // ticks go on in the box's loop meanwhile.
            timer.due = now + timer.interval;
            due.push_back(timer.events);
        }
    for (TimerEvents* events : due) {
        // A tick before may have stopped this timer.
        const auto running = [&] {
            return std::any_of(session.timers.begin(), session.timers.end(),
                               [&](const Timer& t) { return t.events == events; });
        };
        if (!running()) continue;
        Guarded([&] { events->Fired(); });
    }
}

int MillisecondsToNextTimer(const Session& session) {
    if (session.timers.empty()) return -1;
    auto next = session.timers.front().due;
    for (const Timer& timer : session.timers) next = std::min(next, timer.due);
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<long long>(wait.count(), 0, 60'000));
}

void HandleKeys(Session& session);

}  // namespace

Session* CurrentSession() noexcept { return current; }

SessionPtr StartSession(ApplicationEvents& application, const std::string& title) {
    std::setlocale(LC_ALL, "");
    RequireTerminal(title);
    auto session = std::make_unique<Session>();
    session->application = &application;
    session->utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) CannotStart(title, std::strerror(errno));
    // Ours before ncurses starts: it then leaves these signals to us.
    CatchSignals();
    screen = newterm(nullptr, stdout, stdin);
    if (!screen) {
        ReleaseSignals();
        CannotStart(title, Formatted(messages::UnknownTerminal, std::getenv("TERM")));
    }
    previousTerminate = std::set_terminate(RestoreThenTerminate);
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    set_escdelay(25);
    // Ctrl+Q is the program's, not the terminal's flow control.
    termios mode{};
    if (tcgetattr(STDIN_FILENO, &mode) == 0) {
        mode.c_iflag &= ~static_cast<tcflag_t>(IXON);
        tcsetattr(STDIN_FILENO, TCSANOW, &mode);
    }
    def_prog_mode();
    if (has_colors()) {
        start_color();
        use_default_colors();
    }
    mouseinterval(0);
    mousemask(BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON1_CLICKED, nullptr);
    curs_set(0);
    current = session.get();
    return SessionPtr(session.release());
}

void DestroySession(Session* session) noexcept {
    if (!session) return;
    if (current == session) {
        current = nullptr;
        if (screen) {
            // The cursor as a terminal shows it by default: endwin leaves it as it is.
            curs_set(1);
            endwin();
            delscreen(screen);
            screen = nullptr;
            std::set_terminate(previousTerminate);
        }
        ReleaseSignals();
        for (int& end : signalPipe) {
            if (end >= 0) close(end);
            end = -1;
        }
    }
    delete session;  // made by StartSession, owned by its SessionPtr until now
}

void Pump(Session& session) {
    if (std::exchange(session.activatePending, false))
        if (session.mainWindow && session.mainWindow->events && !session.focus)
            Guarded([&] { session.mainWindow->events->Activated(); });
    Draw(session);
    pollfd watched[] = {{STDIN_FILENO, POLLIN, 0}, {signalPipe[0], POLLIN, 0}};
    // Keys ncurses has read ahead are handled before waiting for more.
    const int ready = poll(watched, 2, MillisecondsToNextTimer(session));
    if (ready > 0 && (watched[1].revents & POLLIN)) ReadSignals(session);
    if (ready > 0 && (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL))) {
        // The terminal is gone without a SIGHUP: as if it had come.
        EndRequested(session);
        session.timers.clear();
        return;
    }
    if (ready > 0 && (watched[0].revents & POLLIN)) HandleKeys(session);
    FireDueTimers(session);
}

std::string ExecutableTitle() {
    const std::string name = ExecutableBaseName();
    // File names are bytes; the title is text.
    return Encode(Decode(name));
}

bool HandleMessage() {
    return current && current->TakeTurn([] { Pump(*current); });
}

void PostQuit() {
    if (current) current->Quit([](ErrorBox* box) { box->dismissed = true; });
}

std::string_view FindFormResource(const std::string& name) { return FindEmbeddedResource(name); }

// A terminal has no pixels: the face is as tall as it is designed to be, and
// the form keeps its proportions.
int MeasureTextHeight(const Font& font, const std::string& text) {
    if (const int designed = DesignedTextHeight(font, text); designed > 0) return designed;
    return LineCount(text) * (font.height > 0 ? font.height : 16);
}

int ScreenPixelsPerInch() { return 96; }

bool StartTimer(TimerEvents& timer, unsigned intervalMs) {
    Session* session = current;
    if (!session) return false;
    StopTimer(timer);
    const std::chrono::milliseconds interval(std::max(intervalMs, 1U));
    session->timers.push_back({&timer, interval, std::chrono::steady_clock::now() + interval});
    return true;
}

void StopTimer(TimerEvents& timer) noexcept {
    Session* session = current;
    if (!session) return;
    auto& timers = session->timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.events == &timer; }),
                 timers.end());
}

namespace {

bool Within(int row, int column, int top, int left, int width) {
    return row == top && column >= left && column < left + width;
}

// A click is a press and a release on the same cell, as a button of any
// desktop takes it: the release acts.
void Click(Session& session, int row, int column) {
    if (!session.openBoxes.empty()) {
        const ButtonPlace ok = OkButton(session);
        if (Within(row, column, ok.row, ok.column, ok.width)) session.openBoxes.back()->dismissed = true;
        return;
    }
    NativeWindow* form = session.mainWindow;
    if (!form || !form->shown) return;
    const Layout layout = WindowLayout(session, *form);
    const int captionRow = layout.top + 1;
    if (form->systemMenu && Within(row, column, captionRow, layout.left + CloseButton(layout), buttonWidth)) {
        if (form->events) Guarded([&] { form->events->CloseRequested(); });
    } else if (form->minimizeBox &&
               Within(row, column, captionRow, layout.left + MinimiseButton(layout), buttonWidth)) {
        form->folded = !form->folded;
    }
}

constexpr wint_t controlQ = 0x11;

void HandleKey(Session& session, wint_t key, bool isKeyCode) {
    if (isKeyCode && key == KEY_MOUSE) {
        static int pressedRow = -1, pressedColumn = -1;
        MEVENT event{};
        while (getmouse(&event) == OK) {
            if (event.bstate & BUTTON1_PRESSED) {
                pressedRow = event.y;
                pressedColumn = event.x;
            }
            const bool released = event.bstate & BUTTON1_RELEASED && event.y == pressedRow && event.x == pressedColumn;
            if (released || event.bstate & BUTTON1_CLICKED) Click(session, event.y, event.x);
            if (event.bstate & (BUTTON1_RELEASED | BUTTON1_CLICKED)) pressedRow = pressedColumn = -1;
        }
        return;
    }
    if (isKeyCode && key == KEY_RESIZE) return;
    if (!isKeyCode && key == controlQ) {
        // The documented key that closes the window, as its close button does.
        if (session.mainWindow && session.mainWindow->events)
            Guarded([&] { session.mainWindow->events->CloseRequested(); });
        return;
    }
    if (!session.openBoxes.empty()) {
        const bool dismisses =
            isKeyCode ? key == KEY_ENTER : (key == L'\r' || key == L'\n' || key == L' ' || key == 0x1b);
        if (dismisses) session.openBoxes.back()->dismissed = true;
        return;
    }
    NativeWindow* edit = session.focus;
    if (!edit || !edit->parent || !edit->parent->shown || edit->parent->folded) return;
    TypeInto(*edit, key, isKeyCode);
}

void HandleKeys(Session& session) {
    for (;;) {
        wint_t key = 0;
        const int kind = get_wch(&key);
        if (kind == ERR) return;
        HandleKey(session, key, kind == KEY_CODE_YES);
    }
}

}  // namespace

}  // namespace backend
