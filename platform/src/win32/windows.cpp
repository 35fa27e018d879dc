// Creating our windows and pushing stored properties to them.
#include <algorithm>

#include "messages.hpp"
#include "sysutils.hpp"
#include "win32.hpp"

namespace backend {

namespace {

// LR_SHARED leaves the icon to the system, so nothing here destroys it. A missing resource gives
// null, and the class then gets the system's default icon.
HICON LoadMainIcon(HINSTANCE instance, int size) {
    const HANDLE icon = LoadImageW(instance, L"MAINICON", IMAGE_ICON, size, size, LR_DEFAULTCOLOR | LR_SHARED);
    return icon ? static_cast<HICON>(icon) : nullptr;
}

// Registers a window class on the first use of its name and finds it in the session's list
// afterwards, since registering a name twice fails. The returned pointer belongs to the list
// entry: use it before another class is added, because a growing vector may move the strings.
const wchar_t* FormClass(Session& session, const std::string& className) {
    std::wstring name = Widen(className.empty() ? std::string("TForm") : className);
    auto& classes = session.formClasses;
    auto found =
        std::find_if(classes.begin(), classes.end(), [&name](const auto& known) { return known.first == name; });
    if (found == classes.end()) {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = WindowProcedure;
        windowClass.hInstance = session.instance;
        windowClass.hIcon = LoadMainIcon(session.instance, GetSystemMetrics(SM_CXICON));
        windowClass.hIconSm = LoadMainIcon(session.instance, GetSystemMetrics(SM_CXSMICON));
        windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        windowClass.lpszClassName = name.c_str();
        const ATOM atom = RegisterClassExW(&windowClass);
        if (!atom) throw EOutOfResources(messages::WindowNotCreated);
        // The name may be moved only now, as windowClass points into it until the registration is
        // done. A failed registration leaves no entry behind.
        found = classes.emplace(classes.end(), std::move(name), atom);
    }
    return found->first.c_str();
}

DWORD FormStyle(const FormParams& params) {
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;
    if (params.sizeable) style |= WS_THICKFRAME;
    // Windows shows the minimise and maximise boxes only beside a system menu, so without one both
    // settings are ignored.
    if (params.systemMenu) {
        style |= WS_SYSMENU;
        if (params.minimizeBox) style |= WS_MINIMIZEBOX;
        if (params.maximizeBox) style |= WS_MAXIMIZEBOX;
    }
    return style;
}

RECT ClientRect(const NativeWindow& window) {
    RECT client{};
    GetClientRect(window.hwnd, &client);
    return client;
}

// The show state the process was started with, as a shortcut or a parent asked.
int StartupShowCommand() {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    return startup.dwFlags & STARTF_USESHOWWINDOW ? startup.wShowWindow : SW_SHOWNORMAL;
}

void CentreOnScreen(const NativeWindow& window) {
    RECT outer;
    GetWindowRect(window.hwnd, &outer);
    const int width = outer.right - outer.left, height = outer.bottom - outer.top;
    // A window larger than the screen starts at its edge: on a 1920 wide screen a width of 336
    // gives (1920 - 336) / 2 = 792, while 2000 gives -40 and so 0.
    const int left = std::max(0, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
    const int top = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
    SetWindowPos(window.hwnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Destroys the first edit control directly inside a top-level window. Its events are left in
// place, so the window procedure reports WindowLost to an owner that still holds it. TRUE keeps
// the enumeration going.
BOOL CALLBACK DestroyView(HWND window, LPARAM) noexcept {
    if (HWND view = FindWindowExW(window, nullptr, L"Edit", nullptr)) DestroyWindow(view);
    return TRUE;
}

void Show(NativeWindow& window, bool centreOnScreen, int command) {
    if (centreOnScreen) CentreOnScreen(window);
    ShowWindow(window.hwnd, command);
    UpdateWindow(window.hwnd);
}

}  // namespace

void DestroyViewsBehindTheirForms() noexcept { EnumThreadWindows(GetCurrentThreadId(), DestroyView, 0); }

// Another program's DestroyWindow on ours fails: only a window's own thread
// destroys it.
void DestroyWindowsFromAnotherConnection() noexcept {}

void DestroyNativeWindow(NativeWindow* window) noexcept {
    if (!window) return;
    window->events = nullptr;  // its owner is going: report nothing more
    if (Session* session = CurrentSession(); session && session->mainForm == window) session->mainForm = nullptr;
    // The handle is null if someone else destroyed the window, since Destroyed clears it.
    // Otherwise DestroyWindow runs the window procedure, which still uses the object, so the
    // delete has to follow.
    if (window->hwnd) DestroyWindow(window->hwnd);
    delete window;  // made by one of the Create functions below, owned by its WindowPtr until now
}

WindowPtr CreateFormWindow(const FormParams& params, WindowEvents& events) {
    Session& session = RequireSession();
    const wchar_t* className = FormClass(session, params.className);

    WindowPtr window(new NativeWindow);
    window->kind = NativeWindow::Kind::Form;
    window->events = &events;
    window->background = BrushPtr(CreateSolidBrush(ToColorRef(params.color)));

    const DWORD style = FormStyle(params);
    // AdjustWindowRectEx grows the rectangle outward, leaving left and top negative: with 8 pixel
    // borders and a 31 pixel top, 320 x 240 becomes {-8, -31, 328, 248}, an outer size of 336 x
    // 279.
    RECT outer{0, 0, params.clientWidth, params.clientHeight};
    AdjustWindowRectEx(&outer, style, FALSE, 0);
    window->requestedOuter = {outer.right - outer.left, outer.bottom - outer.top};
    const std::wstring caption = Widen(params.caption);
    // The last argument reaches WindowProcedure in WM_NCCREATE, which ties object and handle
    // together; the handle returned here therefore only needs testing.
    if (!CreateWindowExW(0, className, caption.c_str(), style, params.left, params.top, outer.right - outer.left,
                         outer.bottom - outer.top, nullptr, nullptr, session.instance, window.get()))
        throw EOutOfResources(messages::WindowNotCreated);
    // The frame the desktop really drew may differ from its own estimate.
    SetClientSize(*window, params.clientWidth, params.clientHeight);
    return window;
}

WindowPtr CreateEditWindow(NativeWindow& parent, const EditParams& params, WindowEvents& events) {
    Session& session = RequireSession();
    WindowPtr window(new NativeWindow);
    window->kind = NativeWindow::Kind::Edit;
    window->events = &events;
    window->backColor = ToColorRef(params.color);
    window->textColor = ToColorRef(params.textColor);
    window->background = BrushPtr(CreateSolidBrush(window->backColor));
    window->font = MakeFont(params.font);
    window->wantTabs = params.wantTabs;
    window->wantReturns = params.wantReturns;

    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_LEFT;
    if (params.multiLine) style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL;
    // Automatic horizontal scrolling is what stops a multi-line edit from wrapping; a single-line
    // one gets it whatever wordWrap says.
    if (!params.wordWrap || !params.multiLine) style |= ES_AUTOHSCROLL;
    if (params.wantReturns) style |= ES_WANTRETURN;
    if (params.readOnly) style |= ES_READONLY;
    if (params.horizontalScrollBar) style |= WS_HSCROLL;
    if (params.verticalScrollBar) style |= WS_VSCROLL;
    DWORD exStyle = 0;
    if (params.clientEdge)
        exStyle |= WS_EX_CLIENTEDGE;
    else if (params.border)
        style |= WS_BORDER;

    const Bounds& b = params.bounds;
    // EDIT is the system's class, so the object cannot be bound in WM_NCCREATE as a form's is; it
    // is attached below. Messages sent during creation reach the control alone, and no Resized is
    // reported for them.
    HWND hwnd = CreateWindowExW(exStyle, L"EDIT", L"", style, b.left, b.top, b.width, b.height, parent.hwnd, nullptr,
                                session.instance, nullptr);
    if (!hwnd) throw EOutOfResources(messages::WindowNotCreated);
    window->hwnd = hwnd;
    // The object goes in before the procedure is swapped: WindowProcedure hands a window without
    // one to DefWindowProcW, bypassing the edit control's own procedure, which baseProc keeps.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window.get()));
    window->baseProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WindowProcedure)));

    // The control only borrows the font, so the NativeWindow must hold it for as long as the
    // control lives.
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(window->font.get()), FALSE);
    SendMessageW(hwnd, EM_LIMITTEXT, static_cast<WPARAM>(params.maxLength), 0);
    if (!params.text.empty() && !SetEditText(*window, params.text)) throw EOutOfResources(messages::WindowNotCreated);
    return window;
}

void SetCaption(NativeWindow& window, const std::string& caption) {
    SetWindowTextW(window.hwnd, Widen(caption).c_str());
}

bool SetEditText(NativeWindow& window, const std::string& text) {
    // The edit control breaks lines only at CR LF.
    const std::wstring wide = Widen(AdjustLineBreaks(text));
    return SendMessageW(window.hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str())) != FALSE;
}

std::string EditText(const NativeWindow& window) {
    const auto length = static_cast<std::size_t>(SendMessageW(window.hwnd, WM_GETTEXTLENGTH, 0, 0));
    // WM_GETTEXTLENGTH leaves out the terminating null, but the size given to WM_GETTEXT counts
    // it: "abc" needs 4 places and reports 3 copied.
    std::wstring wide(length + 1, L'\0');
    const auto copied = static_cast<std::size_t>(
        SendMessageW(window.hwnd, WM_GETTEXT, wide.size(), reinterpret_cast<LPARAM>(wide.data())));
    return Narrow(wide.data(), std::min(copied, length));
}

void SetBounds(NativeWindow& window, const Bounds& bounds) {
    MoveWindow(window.hwnd, bounds.left, bounds.top, bounds.width, bounds.height, TRUE);
}

// Takes the frame as outer minus client size and adds it to the wanted client size: with 336 x 279
// outside and 320 x 240 inside, asking for 400 x 300 gives 416 x 339.
void SetClientSize(NativeWindow& window, int width, int height) {
    const RECT client = ClientRect(window);
    RECT outer;
    GetWindowRect(window.hwnd, &outer);
    const int outerWidth = outer.right - outer.left + width - (client.right - client.left);
    const int outerHeight = outer.bottom - outer.top + height - (client.bottom - client.top);
    // Stored before the call, because SetWindowPos can send WM_GETMINMAXINFO, whose handler raises
    // the size limit to this value.
    window.requestedOuter = {outerWidth, outerHeight};
    SetWindowPos(window.hwnd, nullptr, 0, 0, outerWidth, outerHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int ClientWidth(const NativeWindow& window) {
    const RECT client = ClientRect(window);
    return client.right - client.left;
}

int ClientHeight(const NativeWindow& window) {
    const RECT client = ClientRect(window);
    return client.bottom - client.top;
}

void ShowMainForm(NativeWindow& window, bool centreOnScreen) {
    // Recorded before showing, as ShowWindow calls back into the window procedure.
    // DestroyNativeWindow clears it again.
    if (Session* session = CurrentSession()) session->mainForm = &window;
    Show(window, centreOnScreen, StartupShowCommand());
}

void ShowForm(NativeWindow& window, bool centreOnScreen) { Show(window, centreOnScreen, SW_SHOWNORMAL); }

void HideForm(NativeWindow& window) { ShowWindow(window.hwnd, SW_HIDE); }

void Focus(NativeWindow& window) { SetFocus(window.hwnd); }

bool IsEnabled(const NativeWindow& window) { return IsWindowEnabled(window.hwnd) != FALSE; }

}  // namespace backend
