// The yardstick for what murkle costs to run: the same window written straight
// on Win32 in one file, with no component layer, no C++ runtime in the way and
// no allocation per frame. scripts/bench-program.sh measures both side by side.
// Never installed, never shipped.
#include <windows.h>

#include <cstdlib>

namespace {

// Opens a fixed-size window holding a black edit control and fills it with a new frame of random
// glyphs on each timer tick. WinMain makes the brush, registers the class and creates the form;
// WM_CREATE then builds the edit control and starts the timer, whose messages lead to
// ShowNextFrame. The procedure and the helpers share one static Floor. The brush has to exist
// before the form does, because the painting messages use it.
constexpr wchar_t kClassName[] = L"MurkleFloor";
constexpr wchar_t kCaption[] = L"murkle";
constexpr wchar_t kGlyphs[] = L".:_ ;O%/\\?";
constexpr int kGlyphCount = 10;
constexpr int kLines = 20;
constexpr int kGlyphsPerLine = 32;
constexpr int kClientWidth = 320;
constexpr int kClientHeight = 240;
constexpr UINT kTickMs = 500;
constexpr UINT_PTR kTimerId = 1;
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kAqua = RGB(0, 255, 255);

// The view stores each line feed as CR LF, so the frame is written that way.
constexpr int kFrameLength = kLines * (kGlyphsPerLine + 2);

struct Floor {
    HWND edit = nullptr;
    HBRUSH black = nullptr;
    HFONT font = nullptr;
    // 20 lines of 34 characters make 680, plus one for the terminator; reused for each tick.
    wchar_t frame[kFrameLength + 1] = {};
};

Floor floor_;

// Fills the shared buffer in place and hands it to the edit control. The generator is never
// seeded, so each run draws the same sequence, which measure.cpp recreates to recognise frames;
// changing the order or number of draws breaks that match.
void ShowNextFrame() {
    int at = 0;
    for (int line = 0; line < kLines; ++line) {
        for (int column = 0; column < kGlyphsPerLine; ++column) floor_.frame[at++] = kGlyphs[std::rand() % kGlyphCount];
        floor_.frame[at++] = L'\r';
        floor_.frame[at++] = L'\n';
    }
    floor_.frame[at] = L'\0';
    SetWindowTextW(floor_.edit, floor_.frame);
}

HFONT MakeViewFont() {
    LOGFONTW description{};
    // Negative, so 19 is the character height without internal leading, not the cell height.
    description.lfHeight = -19;
    description.lfWeight = FW_NORMAL;
    description.lfCharSet = ANSI_CHARSET;
    description.lfOutPrecision = OUT_DEFAULT_PRECIS;
    description.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    description.lfQuality = DEFAULT_QUALITY;
    description.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    lstrcpynW(description.lfFaceName, L"Consolas", LF_FACESIZE);
    return CreateFontIndirectW(&description);
}

bool CreateView(HWND form) {
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_LEFT | ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL |
                        ES_AUTOHSCROLL | ES_WANTRETURN;
    // Starts with empty text, so the first tick is what makes it non-empty; measure.cpp times the
    // first frame by that change.
    floor_.edit = CreateWindowExW(0, L"EDIT", L"", style, 0, 0, kClientWidth, kClientHeight, form, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (!floor_.edit) return false;
    floor_.font = MakeViewFont();
    // The control does not take ownership of the font, so it must outlive the control; WinMain
    // deletes it after the message loop.
    SendMessageW(floor_.edit, WM_SETFONT, reinterpret_cast<WPARAM>(floor_.font), FALSE);
    // Zero lifts the default limit on typed text to the largest the control allows.
    SendMessageW(floor_.edit, EM_LIMITTEXT, 0, 0);
    // With no callback, ticks reach FormProcedure as WM_TIMER, the first one a full interval after
    // creation.
    return SetTimer(form, kTimerId, kTickMs, nullptr) != 0;
}

int NotBelowZero(int value) { return value < 0 ? 0 : value; }

void CentreOnScreen(HWND form) {
    RECT outer;
    GetWindowRect(form, &outer);
    const int width = outer.right - outer.left, height = outer.bottom - outer.top;
    // On a 1920 pixel screen a 326 pixel window goes to 797; on a 300 pixel one the result of -13
    // becomes 0, keeping the left edge visible.
    const int left = NotBelowZero((GetSystemMetrics(SM_CXSCREEN) - width) / 2);
    const int top = NotBelowZero((GetSystemMetrics(SM_CYSCREEN) - height) / 2);
    SetWindowPos(form, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK FormProcedure(HWND form, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        // Returning -1 makes CreateWindowExW give null, so WinMain exits with 1.
        return CreateView(form) ? 0 : -1;
    case WM_TIMER:
        if (wParam == kTimerId) ShowNextFrame();
        return 0;
    case WM_SETFOCUS:
        SetFocus(floor_.edit);
        return 0;
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(form, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, floor_.black);
        // Nonzero tells Windows the background is done; the class has no brush of its own.
        return 1;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
        const HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, kAqua);
        SetBkColor(dc, kBlack);
        // The returned brush paints the control's background, while SetBkColor covers only the
        // cells behind the text.
        return reinterpret_cast<LRESULT>(floor_.black);
    }
    case WM_DESTROY:
        KillTimer(form, kTimerId);
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(form, message, wParam, lParam);
    }
}

int StartupShowCommand() {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    // wShowWindow holds a meaningful value only when the flag is set.
    return startup.dwFlags & STARTF_USESHOWWINDOW ? startup.wShowWindow : SW_SHOWNORMAL;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    floor_.black = CreateSolidBrush(kBlack);

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = FormProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = kClassName;
    if (!RegisterClassExW(&windowClass)) return 1;

    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    RECT outer{0, 0, kClientWidth, kClientHeight};
    // Grows the client rectangle by caption and borders, leaving left and top negative, so the
    // size is taken from differences.
    AdjustWindowRectEx(&outer, style, FALSE, 0);
    const HWND form =
        CreateWindowExW(0, kClassName, kCaption, style, CW_USEDEFAULT, CW_USEDEFAULT, outer.right - outer.left,
                        outer.bottom - outer.top, nullptr, nullptr, instance, nullptr);
    if (!form) return 1;
    CentreOnScreen(form);
    ShowWindow(form, StartupShowCommand());
    UpdateWindow(form);

    MSG message;
    // Ends on WM_QUIT, which gives 0, and also on an error, which gives -1.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    DeleteObject(floor_.font);
    DeleteObject(floor_.black);
    return 0;
}
