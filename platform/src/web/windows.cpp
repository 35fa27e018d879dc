// Our windows as elements of the page, and the stored properties pushed to them.
#include <algorithm>
#include <cstdlib>

#include "line_feeds.hpp"
#include "messages.hpp"
#include "sysutils.hpp"
#include "web.hpp"

namespace backend {

namespace {

// Which buttons a form's caption bar has, as dom.js reads them.
enum ButtonFlags { CloseButton = 1, MinimiseButton = 2, MaximiseButton = 4, MaximiseEnabled = 8 };
// What an edit control is, as dom.js reads it.
enum EditFlags {
    Border = 1,
    ClientEdge = 2,
    MultiLine = 4,
    WordWrap = 8,
    HorizontalBar = 16,
    VerticalBar = 32,
    ReadOnly = 64,
    WantReturns = 128,
    WantTabs = 256,
};

// Text the page cannot take as it is: the DOM holds UTF-16, and bytes that
// are not UTF-8 would come back changed.
bool IsUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xe  ? 3
                             : (lead >> 3) == 0x1e ? 4
                                                   : 0;
        if (length == 0 || i + length > text.size()) return false;
        unsigned long code = length == 1 ? lead : lead & (0x7f >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80) return false;
            code = code << 6 | (next & 0x3f);
        }
        constexpr unsigned long shortest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < shortest[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return false;
        i += length;
    }
    return true;
}

int Length(const std::string& text) { return static_cast<int>(std::min<std::size_t>(text.size(), 0x7fffffff)); }

void Forget(NativeWindow& window) {
    if (Session* session = CurrentSession()) {
        auto& windows = session->windows;
        windows.erase(std::remove(windows.begin(), windows.end(), &window), windows.end());
    }
}

}  // namespace

void DestroyNativeWindow(NativeWindow* window) noexcept {
    if (!window) return;
    window->events = nullptr;  // its owner is going: report nothing more
    Forget(*window);
    if (window->id) murkle_destroy(window->id);
    delete window;  // made by one of the Create functions below, owned by its WindowPtr until now
}

WindowPtr CreateFormWindow(const FormParams& params, WindowEvents& events) {
    Session& session = RequireSession();
    session.windows.reserve(session.windows.size() + 1);
    WindowPtr window = NewWindow(NativeWindow::Kind::Form, events);
    int buttons = 0;
    if (params.systemMenu) {
        buttons |= CloseButton;
        if (params.minimizeBox) buttons |= MinimiseButton;
        // A fixed border shows the maximise button, but it does nothing.
        buttons |= MaximiseButton;
        if (params.maximizeBox && params.sizeable) buttons |= MaximiseEnabled;
    }
    const std::string color = ColorCss(params.color);
    window->id = murkle_create_form(params.caption.data(), Length(params.caption), params.left, params.top,
                                    std::max(params.clientWidth, 0), std::max(params.clientHeight, 0), color.data(),
                                    Length(color), buttons);
    if (!window->id) throw EOutOfResources(messages::WindowNotCreated);
    session.windows.push_back(window.get());
    SetClientSize(*window, params.clientWidth, params.clientHeight);
    return window;
}

WindowPtr CreateEditWindow(NativeWindow& parent, const EditParams& params, WindowEvents& events) {
    Session& session = RequireSession();
    if (parent.kind != NativeWindow::Kind::Form || !parent.id) throw EOutOfResources(messages::WindowNotCreated);
    session.windows.reserve(session.windows.size() + 1);
    WindowPtr window = NewWindow(NativeWindow::Kind::Edit, events);

    int flags = 0;
    if (params.border) flags |= Border;
    if (params.clientEdge) flags |= ClientEdge;
    if (params.multiLine) flags |= MultiLine;
    if (params.wordWrap && params.multiLine) flags |= WordWrap;
    if (params.horizontalScrollBar) flags |= HorizontalBar;
    if (params.verticalScrollBar) flags |= VerticalBar;
    if (params.readOnly) flags |= ReadOnly;
    if (params.wantReturns) flags |= WantReturns;
    if (params.wantTabs) flags |= WantTabs;
    std::string style = FontCss(params.font);
    style += "background-color:" + ColorCss(params.color) + ";";
    style += "color:" + ColorCss(params.textColor) + ";";
    const Bounds& at = params.bounds;
    window->id = murkle_create_edit(parent.id, at.left, at.top, std::max(at.width, 0), std::max(at.height, 0),
                                    style.data(), Length(style), flags, std::max(params.maxLength, 0));
    if (!window->id) throw EOutOfResources(messages::WindowNotCreated);
    session.windows.push_back(window.get());
    SetBounds(*window, params.bounds);
    if (!params.text.empty() && !SetEditText(*window, params.text)) throw EOutOfResources(messages::WindowNotCreated);
    return window;
}

void SetCaption(NativeWindow& window, const std::string& caption) {
    if (window.kind == NativeWindow::Kind::Form && window.id)
        murkle_set_caption(window.id, caption.data(), Length(caption));
}

bool SetEditText(NativeWindow& window, const std::string& text) {
    if (window.kind != NativeWindow::Kind::Edit || !window.id) return false;
    const std::string lines = WithLineFeeds(text);
    if (!IsUtf8(lines)) return false;
    murkle_set_text(window.id, lines.data(), Length(lines));
    return true;
}

std::string EditText(const NativeWindow& window) {
    if (window.kind != NativeWindow::Kind::Edit || !window.id) return {};
    char* text = murkle_text(window.id);
    std::string copy = text ? text : "";
    std::free(text);
    return copy;
}

void SetBounds(NativeWindow& window, const Bounds& bounds) {
    if (window.id) murkle_place(window.id, bounds.left, bounds.top);
    // A form's caption bar is the page's, laid out around its client area:
    // the client area gets what the frame leaves of the bounds.
    int frameWidth = 0, frameHeight = 0;
    if (window.kind == NativeWindow::Kind::Form && window.id) murkle_frame(window.id, &frameWidth, &frameHeight);
    SetClientSize(window, bounds.width - frameWidth, bounds.height - frameHeight);
}

// A control stays where it is.
void SetClientSize(NativeWindow& window, int width, int height) {
    window.clientWidth = std::max(width, 0);
    window.clientHeight = std::max(height, 0);
    if (window.id) murkle_size(window.id, window.clientWidth, window.clientHeight);
    if (window.events) window.events->Resized();
}

int ClientWidth(const NativeWindow& window) { return window.clientWidth; }
int ClientHeight(const NativeWindow& window) { return window.clientHeight; }

void ShowMainForm(NativeWindow& window, bool centreOnScreen) { ShowForm(window, centreOnScreen); }

void ShowForm(NativeWindow& window, bool centreOnScreen) {
    if (window.id) murkle_show(window.id, centreOnScreen);
}

void HideForm(NativeWindow& window) {
    if (window.id) murkle_hide(window.id);
}

void Focus(NativeWindow& window) {
    if (window.id) murkle_focus(window.id);
}

bool IsEnabled(const NativeWindow&) {
    // While an error box is open, it alone takes input.
    const Session* session = CurrentSession();
    return !session || session->openBoxes.empty();
}

// ---- what a test build has the desktop do

void DestroyViewsBehindTheirForms() noexcept {
    // Looked for afresh after each: a lost window leaves the list, and its
    // owner may change the list as it lets go.
    for (;;) {
        Session* session = CurrentSession();
        if (!session) return;
        const auto& windows = session->windows;
        const auto view = std::find_if(windows.begin(), windows.end(), [](const NativeWindow* window) {
            return window->kind == NativeWindow::Kind::Edit && window->id;
        });
        if (view == windows.end()) return;
        NativeWindow* window = *view;
        murkle_destroy(window->id);
        window->id = 0;
        Forget(*window);
        TellWindowLost(*window);
    }
}

// A page's elements are the program's alone: no other program reaches them.
void DestroyWindowsFromAnotherConnection() noexcept {}

}  // namespace backend
