// Our windows in the terminal: made, sized and given text here, drawn by screen.cpp.
#include <algorithm>
#include <utility>

#include "messages.hpp"
#include "sysutils.hpp"
#include "terminal.hpp"

namespace backend {

namespace {

// What the frame adds to a form's client area, in pixels: a column each
// side; above, the top border, the caption row and the line under it; the
// bottom border below.
constexpr int frameColumns = 2, frameRows = 4;

void Forget(std::vector<NativeWindow*>& windows, const NativeWindow* window) {
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
}

// Each line feed, CR LF or lone CR ends a line. Into the lines there were,
// whose storage it reuses; whether all of the text was UTF-8.
bool SplitLines(std::string_view text, std::vector<std::u32string>& lines) {
    std::size_t count = 0, start = 0;
    bool valid = true;
    for (;;) {
        std::size_t end = start;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
        if (count == lines.size()) lines.emplace_back();
        valid = DecodeInto(text.substr(start, end - start), lines[count++]) && valid;
        if (end == text.size()) break;
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    lines.resize(count);
    return valid;
}

}  // namespace

void DestroyNativeWindow(NativeWindow* window) noexcept {
    if (!window) return;
    window->events = nullptr;
    if (Session* session = CurrentSession()) {
        if (session->focus == window) session->focus = nullptr;
        if (session->mainWindow == window) session->mainWindow = nullptr;
        Forget(session->forms, window);
    }
    if (window->parent) Forget(window->parent->children, window);
    for (NativeWindow* child : window->children) child->parent = nullptr;
    delete window;  // made by one of the Create functions below, owned by its WindowPtr until now
}

WindowPtr CreateFormWindow(const FormParams& params, WindowEvents& events) {
    Session& session = RequireSession();
    session.forms.reserve(session.forms.size() + 1);
    WindowPtr window = NewWindow(NativeWindow::Kind::Form, events);
    window->caption = params.caption;
    window->color = params.color;
    window->systemMenu = params.systemMenu;
    window->minimizeBox = params.systemMenu && params.minimizeBox;
    // A fixed border cannot be maximised in a terminal, whose size is the user's.
    window->maximizeBox = false;
    window->left = params.left;
    window->top = params.top;
    session.forms.push_back(window.get());
    SetClientSize(*window, params.clientWidth, params.clientHeight);
    return window;
}

WindowPtr CreateEditWindow(NativeWindow& parent, const EditParams& params, WindowEvents& events) {
    Session& session = RequireSession();
    if (parent.kind != NativeWindow::Kind::Form) throw EOutOfResources(messages::WindowNotCreated);
    parent.children.reserve(parent.children.size() + 1);
    WindowPtr window = NewWindow(NativeWindow::Kind::Edit, events);
    window->parent = &parent;
    window->color = params.color;
    window->textColor = params.textColor;
    window->readOnly = params.readOnly;
    window->wantReturns = params.wantReturns;
    window->wantTabs = params.wantTabs;
    window->maxLength = params.maxLength;
    // The view's face sets the cell every pixel of the layer maps to.
    if (params.font.height > 0) {
        session.cellHeight = params.font.height + 1;
        session.cellWidth = (params.font.height + 1) / 2;
    }
    parent.children.push_back(window.get());
    SetBounds(*window, params.bounds);
    if (!params.text.empty() && !SetEditText(*window, params.text)) throw EOutOfResources(messages::WindowNotCreated);
    return window;
}

void SetCaption(NativeWindow& window, const std::string& caption) {
    if (window.kind == NativeWindow::Kind::Form) window.caption = caption;
}

bool SetEditText(NativeWindow& window, const std::string& text) {
    if (window.kind != NativeWindow::Kind::Edit) return false;
    // Into the lines the control had before, each tick's text into the
    // storage of the one before it. The control takes nothing but UTF-8.
    static thread_local std::vector<std::u32string> lines;
    if (!SplitLines(text, lines)) return false;
    std::swap(lines, window.lines);
    // As an edit control does: the cursor at the start.
    window.row = window.column = 0;
    return true;
}

std::string EditText(const NativeWindow& window) {
    if (window.kind != NativeWindow::Kind::Edit) return {};
    std::u32string text;
    for (std::size_t i = 0; i < window.lines.size(); ++i) {
        if (i) text += U'\n';
        text += window.lines[i];
    }
    return Encode(text);
}

void SetBounds(NativeWindow& window, const Bounds& bounds) {
    window.left = bounds.left;
    window.top = bounds.top;
    if (window.kind == NativeWindow::Kind::Form) {
        const Session* session = CurrentSession();
        const int cellWidth = session ? session->cellWidth : 10, cellHeight = session ? session->cellHeight : 20;
        SetClientSize(window, std::max(bounds.width - frameColumns * cellWidth, 0),
                      std::max(bounds.height - frameRows * cellHeight, 0));
        return;
    }
    SetClientSize(window, bounds.width, bounds.height);
}

void SetClientSize(NativeWindow& window, int width, int height) {
    window.clientWidth = std::max(width, 0);
    window.clientHeight = std::max(height, 0);
    if (window.events) window.events->Resized();
}

int ClientWidth(const NativeWindow& window) { return window.clientWidth; }
int ClientHeight(const NativeWindow& window) { return window.clientHeight; }

void ShowMainForm(NativeWindow& window, bool centreOnScreen) {
    if (Session* session = CurrentSession()) session->mainWindow = &window;
    ShowForm(window, centreOnScreen);
}

// Every form is centred: the terminal's size is the user's, and follows them.
void ShowForm(NativeWindow& window, bool) {
    window.shown = true;
    if (Session* session = CurrentSession()) session->activatePending = true;
}

void HideForm(NativeWindow& window) { window.shown = false; }

void Focus(NativeWindow& window) {
    if (Session* session = CurrentSession(); session && window.kind == NativeWindow::Kind::Edit)
        session->focus = &window;
}

bool IsEnabled(const NativeWindow&) {
    // While an error box runs, it alone takes input.
    const Session* session = CurrentSession();
    return !session || session->openBoxes.empty();
}

// ---- what a test build has the desktop do

void DestroyViewsBehindTheirForms() noexcept {
    Session* session = CurrentSession();
    if (!session) return;
    for (NativeWindow* form : std::vector<NativeWindow*>(session->forms))
        for (NativeWindow* child : std::vector<NativeWindow*>(form->children)) {
            // Gone from the screen at once; its owner lets go of it in turn.
            Forget(form->children, child);
            child->parent = nullptr;
            if (session->focus == child) session->focus = nullptr;
            TellWindowLost(*child);
        }
}

// No other program can reach a terminal program's windows.
void DestroyWindowsFromAnotherConnection() noexcept {}

}  // namespace backend
