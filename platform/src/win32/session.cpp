// The application's session: utility window, timers, message loop, resources.
#include <algorithm>
#include <vector>

#include "messages.hpp"
#include "sysutils.hpp"
#include "win32.hpp"

namespace backend {

namespace {

constexpr wchar_t utilityClassName[] = L"TApplication";

Session* current = nullptr;

}  // namespace

Session* CurrentSession() noexcept { return current; }

SessionPtr StartSession(ApplicationEvents& application, const std::string& title) {
    auto session = std::make_unique<Session>();
    session->instance = GetModuleHandleW(nullptr);
    session->application = &application;
    session->utility.kind = NativeWindow::Kind::Utility;

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = session->instance;
    windowClass.lpszClassName = utilityClassName;
    if (!RegisterClassExW(&windowClass)) throw EOutOfResources(messages::WindowNotCreated);

    // A hidden top-level window rather than a message-only one, so that it
    // can own the error boxes.
    const std::wstring wideTitle = Widen(title);
    if (!CreateWindowExW(0, utilityClassName, wideTitle.c_str(), WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                         session->instance, &session->utility)) {
        UnregisterClassW(utilityClassName, session->instance);
        throw EOutOfResources(messages::WindowNotCreated);
    }
    current = session.get();
    InstallThreadHooks(*session);
    return SessionPtr(session.release());
}

void DestroySession(Session* session) noexcept {
    if (!session) return;
    for (TimerEvents* timer : session->timers) KillTimer(session->utility.hwnd, TimerId(*timer));
    DestroyWindow(session->utility.hwnd);
    UnregisterClassW(utilityClassName, session->instance);
    for (const auto& [name, atom] : session->formClasses) UnregisterClassW(name.c_str(), session->instance);
    if (current == session) current = nullptr;
    delete session;  // made by StartSession, owned by its SessionPtr until now
}

std::string ExecutableTitle() {
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    std::wstring name(path.begin(), path.end());
    const std::size_t folder = name.find_last_of(L"\\/");
    if (folder != std::wstring::npos) name.erase(0, folder + 1);
    const std::size_t extension = name.rfind(L'.');
    if (extension != std::wstring::npos && extension > 0) name.erase(extension);
    return Narrow(name.data(), name.size());
}

bool HandleMessage() {
    MSG message;
    // GetMessage blocks while the thread has nothing to do.
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) return false;
    Session* session = current;
    if (got < 0) {
        // A message the thread could not take, such as a sent one too large
        // to carry between processes (Wine then returns its status, not -1):
        // it is gone, and the loop goes on. If the failure repeats, wait for
        // new input, a little longer each time, rather than spin on it.
        const int failures = session ? ++session->failedGets : 1;
        if (failures > 1) {
            const DWORD backOff = static_cast<DWORD>(std::min(failures - 1, 10)) * 10;  // ms
            MsgWaitForMultipleObjects(0, nullptr, FALSE, backOff, QS_ALLINPUT);
        }
        return true;
    }
    if (session) session->failedGets = 0;
    DropIfPostedLastMessage(message);
    TranslateMessage(&message);
    DispatchMessageW(&message);
    return true;
}

void PostQuit() {
    PostQuitMessage(0);
    // The modal loop of a menu (the window menu after Alt, say) would take
    // the quit message and go on; ended, it hands the thread back to the
    // application's loop.
    EndMenu();
}

std::string_view FindFormResource(const std::string& name) {
    const HMODULE module = GetModuleHandleW(nullptr);
    const std::wstring wideName = Widen(name);
    HRSRC resource = FindResourceW(module, wideName.c_str(), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (!resource) return {};
    HGLOBAL loaded = LoadResource(module, resource);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) return {};
    // Resources stay mapped for the life of the process.
    return {static_cast<const char*>(data), SizeofResource(module, resource)};
}

bool StartTimer(TimerEvents& timer, unsigned intervalMs) {
    Session* session = current;
    if (!session) return false;
    if (!SetTimer(session->utility.hwnd, TimerId(timer), intervalMs, nullptr)) return false;
    auto& timers = session->timers;
    if (std::find(timers.begin(), timers.end(), &timer) == timers.end()) timers.push_back(&timer);
    return true;
}

void StopTimer(TimerEvents& timer) noexcept {
    Session* session = current;
    if (!session) return;
    KillTimer(session->utility.hwnd, TimerId(timer));
    auto& timers = session->timers;
    timers.erase(std::remove(timers.begin(), timers.end(), &timer), timers.end());
}

}  // namespace backend
