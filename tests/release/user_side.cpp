#include "user_side.hpp"

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "probe.hpp"

namespace release {

std::optional<std::string> ReadBytes(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::vector<std::wstring> FolderContents(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        names.push_back(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? name + L"\\" : name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

std::wstring ImageOf(HANDLE process);

// Runs a command line and returns its process, or null.
HANDLE Start(const std::wstring& commandLine) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    std::wstring line = commandLine;
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return nullptr;
    CloseHandle(info.hThread);
    return info.hProcess;
}

// The exit code once the process has ended within the limit; otherwise it
// is ended and the answer is -1. The handle is closed.
long Finish(HANDLE process, std::chrono::milliseconds limit) {
    long result = -1;
    if (WaitForSingleObject(process, static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(process, &code);
        result = static_cast<long>(code);
    } else {
        TerminateProcess(process, 1);
    }
    CloseHandle(process);
    return result;
}

std::vector<DWORD> ChildrenOf(DWORD parent) {
    std::vector<DWORD> children;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return children;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (entry.th32ParentProcessID == parent && entry.th32ProcessID != parent)
            children.push_back(entry.th32ProcessID);
    CloseHandle(snapshot);
    return children;
}

}  // namespace

long Execute(const std::wstring& commandLine, std::chrono::milliseconds limit) {
    HANDLE process = Start(commandLine);
    return process ? Finish(process, limit) : -1;
}

long ExecuteAndWaitForItsChildren(const std::wstring& commandLine, std::chrono::milliseconds limit) {
    HANDLE process = Start(commandLine);
    if (!process) return -1;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const DWORD id = GetProcessId(process);
    // Its children are looked up while it still exists, so that its id
    // cannot have gone to another process yet.
    WaitForSingleObject(process, static_cast<DWORD>(limit.count()));
    // A process whose parent's id this once was, before Windows gave the id
    // to this one, is no child of it: a child starts after its parent.
    std::vector<HANDLE> children;
    const auto started = [](HANDLE of) {
        FILETIME created{}, ended{}, kernel{}, user{};
        GetProcessTimes(of, &created, &ended, &kernel, &user);
        return ULARGE_INTEGER{{created.dwLowDateTime, created.dwHighDateTime}}.QuadPart;
    };
    const auto parentStarted = started(process);
    for (DWORD child : ChildrenOf(id)) {
        HANDLE handle = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, child);
        if (!handle) continue;
        if (started(handle) >= parentStarted)
            children.push_back(handle);
        else
            CloseHandle(handle);
    }
    if (WaitForSingleObject(process, 0) != WAIT_OBJECT_0)
        std::fprintf(stderr, "%s has not ended\n", probe::Utf8(commandLine).c_str());
    const long result = Finish(process, std::chrono::milliseconds(0));
    bool childrenEnded = true;
    for (HANDLE child : children) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const std::wstring image = ImageOf(child);
        const bool ended = Finish(child, std::max(left, std::chrono::milliseconds(0))) != -1;
        if (!ended) std::fprintf(stderr, "%s, started by it, has not ended\n", probe::Utf8(image).c_str());
        childrenEnded = ended && childrenEnded;
    }
    return childrenEnded ? result : -1;
}

std::wstring KnownFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
    return path;
}

RegistryKey::RegistryKey(HKEY root, const std::wstring& path, REGSAM view) {
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, &key_) != ERROR_SUCCESS) key_ = nullptr;
}

RegistryKey::~RegistryKey() {
    if (key_) RegCloseKey(key_);
}

std::optional<std::wstring> RegistryKey::String(const wchar_t* name) const {
    DWORD type = 0, size = 0;
    if (!key_ || RegQueryValueExW(key_, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
        return std::nullopt;
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) != ERROR_SUCCESS)
        return std::nullopt;
    text.resize(wcsnlen(text.c_str(), text.size()));
    return text;
}

std::optional<DWORD> RegistryKey::Dword(const wchar_t* name) const {
    DWORD type = 0, value = 0, size = sizeof value;
    if (!key_ ||
        RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD)
        return std::nullopt;
    return value;
}

std::vector<std::wstring> RegistryKey::ValueNames() const {
    std::vector<std::wstring> names;
    for (DWORD i = 0; key_; ++i) {
        wchar_t name[256];
        DWORD length = 256;
        if (RegEnumValueW(key_, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, length);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool SetRegistryString(HKEY root, const std::wstring& path, REGSAM view, const wchar_t* name,
                       const std::wstring& value) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE | view, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const bool done = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                     static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    RegCloseKey(key);
    return done;
}

namespace {

// Releases a COM interface when it goes out of scope.
template <typename Interface>
struct Com {
    Interface* p = nullptr;
    ~Com() {
        if (p) p->Release();
    }
};

}  // namespace

std::optional<Shortcut> ReadShortcut(const std::wstring& path) {
    Com<IShellLinkW> link;
    Com<IPersistFile> file;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link.p))) ||
        FAILED(link.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.p))) ||
        FAILED(file.p->Load(path.c_str(), STGM_READ)))
        return std::nullopt;
    wchar_t text[MAX_PATH * 2] = {};
    Shortcut shortcut;
    if (FAILED(link.p->GetPath(text, MAX_PATH * 2, nullptr, SLGP_RAWPATH))) return std::nullopt;
    shortcut.rawPath = text;
    PIDLIST_ABSOLUTE items = nullptr;
    if (SUCCEEDED(link.p->GetIDList(&items)) && items) {
        text[0] = L'\0';
        if (SHGetPathFromIDListW(items, text)) shortcut.target = text;
        CoTaskMemFree(items);
    }
    text[0] = L'\0';
    link.p->GetArguments(text, MAX_PATH * 2);
    shortcut.arguments = text;
    text[0] = L'\0';
    link.p->GetWorkingDirectory(text, MAX_PATH * 2);
    shortcut.workingFolder = text;
    return shortcut;
}

bool MakeShortcut(const std::wstring& path, const std::wstring& target) {
    Com<IShellLinkW> link;
    Com<IPersistFile> file;
    return SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                      reinterpret_cast<void**>(&link.p))) &&
           SUCCEEDED(link.p->SetPath(target.c_str())) &&
           SUCCEEDED(link.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.p))) &&
           SUCCEEDED(file.p->Save(path.c_str(), TRUE));
}

bool OpenAsTheShellDoes(const std::wstring& file) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) return false;
    // A shortcut is opened through its target and brings no handle back;
    // the program is found by its window either way.
    if (info.hProcess) CloseHandle(info.hProcess);
    return true;
}

namespace {

std::wstring ImageOf(HANDLE process) {
    wchar_t path[MAX_PATH * 2] = {};
    DWORD length = MAX_PATH * 2;
    if (!QueryFullProcessImageNameW(process, 0, path, &length)) return {};
    return {path, length};
}

// Paths as Windows compares them: without regard to case or to the
// direction of the slashes.
bool SamePath(std::wstring a, std::wstring b) {
    std::replace(a.begin(), a.end(), L'/', L'\\');
    std::replace(b.begin(), b.end(), L'/', L'\\');
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

struct WindowSearch {
    const std::wstring* exe;
    const std::wstring* title;
    Running::Title match;
    HWND window = nullptr;
    HANDLE process = nullptr;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<WindowSearch*>(context);
    if (!IsWindowVisible(window)) return TRUE;
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    const std::wstring shown = title;
    if (search.match == Running::Title::Whole ? shown != *search.title : shown.rfind(*search.title, 0) != 0)
        return TRUE;
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, id);
    if (!process) return TRUE;
    if (!SamePath(ImageOf(process), *search.exe)) {
        CloseHandle(process);
        return TRUE;
    }
    search.window = window;
    search.process = process;
    return FALSE;
}

}  // namespace

Running::Running(const std::wstring& exe, const std::wstring& title, Title match) {
    WindowSearch search{&exe, &title, match};
    probe::WaitFor([&] {
        EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
        return search.window != nullptr;
    });
    window_ = search.window;
    process_ = search.process;
}

Running::~Running() {
    if (!process_) return;
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_, 1);
        WaitForSingleObject(process_, 5000);
    }
    CloseHandle(process_);
}

namespace {

struct ClassSearch {
    const wchar_t* prefix;
    HWND found = nullptr;
};

BOOL CALLBACK MatchClass(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<ClassSearch*>(context);
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    if (wcsncmp(name, search.prefix, wcslen(search.prefix)) != 0 || !IsWindowVisible(window)) return TRUE;
    search.found = window;
    return FALSE;
}

}  // namespace

HWND Running::WaitForVisibleDescendant(const wchar_t* classPrefix) const {
    ClassSearch search{classPrefix};
    probe::WaitFor([&] {
        if (window_) EnumChildWindows(window_, MatchClass, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
    });
    return search.found;
}

long Running::CloseAndWait() {
    if (!process_) return -1;
    PostMessageW(window_, WM_CLOSE, 0, 0);
    const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(probe::patience);
    if (WaitForSingleObject(process_, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return static_cast<long>(code);
}

std::optional<Version> ReadVersion(const std::wstring& exe) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
    if (size == 0) return std::nullopt;
    std::vector<BYTE> data(size);
    if (!GetFileVersionInfoW(exe.c_str(), 0, size, data.data())) return std::nullopt;

    Version version;
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO)) return std::nullopt;
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    version.fileMS = fixed->dwFileVersionMS;
    version.fileLS = fixed->dwFileVersionLS;
    version.productMS = fixed->dwProductVersionMS;
    version.productLS = fixed->dwProductVersionLS;

    // The strings of the first language the resource lists.
    if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &value, &length) || length < 4) return version;
    const auto* translation = static_cast<const WORD*>(value);
    wchar_t block[64];
    swprintf(block, 64, L"\\StringFileInfo\\%04x%04x\\", translation[0], translation[1]);
    const auto text = [&](const wchar_t* name) -> std::wstring {
        void* found = nullptr;
        UINT count = 0;
        if (!VerQueryValueW(data.data(), (std::wstring(block) + name).c_str(), &found, &count) || count == 0) return {};
        return std::wstring(static_cast<const wchar_t*>(found), wcsnlen(static_cast<const wchar_t*>(found), count));
    };
    version.productName = text(L"ProductName");
    version.fileDescription = text(L"FileDescription");
    version.originalFilename = text(L"OriginalFilename");
    return version;
}

namespace {

// A resource's bytes, from a module loaded as data.
std::string ResourceBytes(HMODULE module, const wchar_t* name, const wchar_t* type) {
    HRSRC found = FindResourceW(module, name, type);
    if (!found) return {};
    const void* data = LockResource(LoadResource(module, found));
    return {static_cast<const char*>(data), SizeofResource(module, found)};
}

BOOL CALLBACK TakeFirstName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR context) {
    auto& first = *reinterpret_cast<std::wstring*>(context);
    first = IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name)) : name;
    return FALSE;
}

std::uint16_t Word(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1])
                                                                                  << 8);
}

std::uint32_t Dword(const std::string& bytes, std::size_t at) { return Word(bytes, at) | Word(bytes, at + 2) << 16; }

}  // namespace

std::string ManifestOf(const std::wstring& exe) {
    HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module) return {};
    std::string manifest = ResourceBytes(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24) /* RT_MANIFEST */);
    FreeLibrary(module);
    return manifest;
}

std::vector<std::string> IconImagesOf(const std::wstring& exe) {
    std::vector<std::string> images;
    HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module) return images;
    std::wstring group;
    EnumResourceNamesW(module, MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */, TakeFirstName,
                       reinterpret_cast<LONG_PTR>(&group));
    const std::string directory =
        group.empty() ? std::string() : ResourceBytes(module, group.c_str(), MAKEINTRESOURCEW(14));
    // GRPICONDIR: 6 bytes, then 14 per image, the resource id last.
    if (directory.size() >= 6) {
        const std::size_t count = Word(directory, 4);
        for (std::size_t i = 0; i < count && 6 + 14 * (i + 1) <= directory.size(); ++i) {
            const std::uint16_t id = Word(directory, 6 + 14 * i + 12);
            images.push_back(ResourceBytes(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(3) /* RT_ICON */));
        }
    }
    FreeLibrary(module);
    return images;
}

std::vector<std::string> IconFileImages(const std::string& ico) {
    std::vector<std::string> images;
    if (ico.size() < 6) return images;
    // ICONDIR: 6 bytes, then 16 per image: its size and offset last.
    const std::size_t count = Word(ico, 4);
    for (std::size_t i = 0; i < count && 6 + 16 * (i + 1) <= ico.size(); ++i) {
        const std::uint32_t size = Dword(ico, 6 + 16 * i + 8), offset = Dword(ico, 6 + 16 * i + 12);
        if (offset > ico.size() || size > ico.size() - offset) break;
        images.push_back(ico.substr(offset, size));
    }
    return images;
}

}  // namespace release
