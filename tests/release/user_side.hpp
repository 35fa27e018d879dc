// What a Windows user, or a package manager on their behalf, finds and does
// after downloading a release: files and folders, the registry in either
// view, shortcuts, commands run as a shell runs them, and the program's
// window as it appears on screen.
#pragma once

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace release {

// The whole of a file; nullopt if it cannot be read.
std::optional<std::string> ReadBytes(const std::wstring& path);
bool Exists(const std::wstring& path);
// The names in a folder, sorted; folders among them end in a backslash.
std::vector<std::wstring> FolderContents(const std::wstring& folder);

// A command line run as a shell runs it; its exit code once it has ended
// (-1 if it does not end within the limit, which also ends it).
long Execute(const std::wstring& commandLine, std::chrono::milliseconds limit = std::chrono::minutes(2));
// The same, and then waits, within the same limit, for the processes it
// started to end too: an uninstaller hands its work to a copy of itself and
// returns at once.
long ExecuteAndWaitForItsChildren(const std::wstring& commandLine,
                                  std::chrono::milliseconds limit = std::chrono::minutes(2));

// A known folder: CSIDL_PROGRAM_FILES, CSIDL_COMMON_PROGRAMS, ...
std::wstring KnownFolder(int csidl);

// One registry view: KEY_WOW64_64KEY or KEY_WOW64_32KEY.
class RegistryKey {
public:
    RegistryKey(HKEY root, const std::wstring& path, REGSAM view);
    ~RegistryKey();
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    bool Exists() const { return key_ != nullptr; }
    std::optional<std::wstring> String(const wchar_t* name) const;  // REG_SZ only
    std::optional<DWORD> Dword(const wchar_t* name) const;          // REG_DWORD only
    std::vector<std::wstring> ValueNames() const;                   // sorted

private:
    HKEY key_ = nullptr;
};

// Writes a REG_SZ value, making the key if it is not there; false if it cannot.
bool SetRegistryString(HKEY root, const std::wstring& path, REGSAM view, const wchar_t* name,
                       const std::wstring& value);

struct Shortcut {
    // The target as the shell resolves it, from the link's item list;
    // and the path the link also carries, which Wine writes in the ANSI
    // code page (so a Japanese or emoji name is question marks there).
    std::wstring target, rawPath, arguments, workingFolder;
};
// What a .lnk file points at, read through IShellLink.
std::optional<Shortcut> ReadShortcut(const std::wstring& path);
// Makes a .lnk to `target` as an older installer did; false if it cannot.
bool MakeShortcut(const std::wstring& path, const std::wstring& target);

// Opens a file as Explorer does when the user double-clicks it
// (ShellExecuteEx); false if the shell cannot.
bool OpenAsTheShellDoes(const std::wstring& file);

// A running program found by what the user sees of it. The process handle
// is kept, so its exit code can be read once it has ended; it is ended on
// destruction if it still runs.
class Running {
public:
    // The process started from `exe` whose visible top-level window has
    // that title (a program may have hidden windows of the same title), or
    // a title that starts with it, once there is one; Window() is null if
    // none shows up.
    enum class Title { Whole, Start };
    Running(const std::wstring& exe, const std::wstring& title, Title match = Title::Whole);
    ~Running();
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

    HWND Window() const { return window_; }
    // A visible window anywhere inside it whose class starts with that
    // prefix, once there is one; null if none shows up.
    HWND WaitForVisibleDescendant(const wchar_t* classPrefix) const;
    // Closes the window as its close box does; the exit code once the
    // process has ended, -1 if it does not.
    long CloseAndWait();

private:
    HWND window_ = nullptr;
    HANDLE process_ = nullptr;
};

// The application manifest an executable carries (resource 1); empty if none.
std::string ManifestOf(const std::wstring& exe);

// The version resource of an executable.
struct Version {
    DWORD fileMS = 0, fileLS = 0, productMS = 0, productLS = 0;
    std::wstring productName, fileDescription, originalFilename;
};
std::optional<Version> ReadVersion(const std::wstring& exe);

// The images of the first icon group in an executable, as RT_ICON data,
// and the images of an .ico file.
std::vector<std::string> IconImagesOf(const std::wstring& exe);
std::vector<std::string> IconFileImages(const std::string& ico);

}  // namespace release
