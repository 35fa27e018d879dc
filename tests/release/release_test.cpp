// The release as a Windows user meets it: the portable zip unpacked and
// started; the installer's pages; and the installer run silently, as
// package managers run it: installed, checked, started from the Start menu,
// installed again and removed, for all users and for the current user,
// into Program Files and into a folder of the user's own, beside the other
// architecture, and neither while murkle runs. Then each way an install can
// fail, from a table: a folder it cannot write, a drive that fills, a
// user's file in the way, a /D= it cannot use, a murkle.exe it cannot
// replace, a newer murkle. And from another table, each point where an
// install, an upgrade or an uninstall can be cut short (the kill points'
// build of the installer stops itself there): the next install takes over
// what is left. Each architecture's test runs its own
// architecture's release, in a Wine prefix of its own (release_session.sh,
// which also unpacks the zip, passes the folder it went to, and makes the
// small drive and the read-only folder).
#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

#include "probe.hpp"
#include "user_side.hpp"

namespace {

using namespace release;
using Names = std::vector<std::wstring>;

std::wstring unpacked;  // where release_session.sh unpacked the zip

constexpr bool k64Bit = sizeof(void*) == 8;
// The installer writes its entry in the view of its own architecture, which
// is this test's; nothing of it may show in the other.
constexpr REGSAM kOwnView = k64Bit ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
constexpr REGSAM kOtherView = k64Bit ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
// Each architecture's entry, shortcut and uninstaller go by their own name.
const std::wstring kEntryKey =
    std::wstring(L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\murkle-") + (k64Bit ? L"x64" : L"x86");
const std::wstring kTitle = k64Bit ? L"murkle (64-bit)" : L"murkle (32-bit)";
// A copy for the current user only is told apart from one for everyone.
const std::wstring kUserTitle = k64Bit ? L"murkle (64-bit, current user)" : L"murkle (32-bit, current user)";
// The exit codes package managers are told (docs/release.md).
enum Status : long {
    kDone = 0,
    kDamaged = 2,  // NSIS's own: a damaged installer or uninstaller
    kCannotWrite = 3,
    kInvalidFolder = 4,
    kNewerInstalled = 5,
    kRunning = 8,
    kAnotherSetup = 9,
    kKilled = 99,  // the kill points' build, ended at its point
};
// Where the first release, 1.0.0, wrote its entry (for all users only).
const std::wstring kOldEntryKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\murkle";
constexpr DWORD kVersionMS = MURKLE_VERSION_MAJOR << 16 | MURKLE_VERSION_MINOR;
constexpr DWORD kVersionLS = MURKLE_VERSION_PATCH << 16;

std::string Built() { return ReadBytes(MURKLE_EXE).value_or("(cannot read the build's murkle.exe)"); }

// What a Windows user's editor expects: CR LF at every line end.
bool EveryLineEndsInCrLf(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
    return !text.empty() && text.back() == '\n';
}

std::string WithCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The files a release puts beside murkle.exe, from the zip or the installer.
void ExpectTheShippedFiles(const std::wstring& folder) {
    EXPECT_EQ(ReadBytes(folder + L"\\murkle.exe"), Built()) << "the very bytes the build left";
    const std::string readme = ReadBytes(folder + L"\\README.txt").value_or("");
    EXPECT_TRUE(EveryLineEndsInCrLf(readme));
    EXPECT_NE(readme.find("murkle " MURKLE_VERSION_TEXT ", for " + std::string(k64Bit ? "64" : "32") + "-bit Windows"),
              std::string::npos)
        << readme;
    EXPECT_NE(readme.find(k64Bit ? "Windows XP Professional x64" : "Windows 2000"), std::string::npos)
        << "the oldest Windows it runs on";
    EXPECT_EQ(ReadBytes(folder + L"\\LICENSE.txt"), WithCrLf(ReadBytes(MURKLE_LICENSE).value_or("?")));

    const auto version = ReadVersion(folder + L"\\murkle.exe");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->fileMS, kVersionMS);
    EXPECT_EQ(version->fileLS, kVersionLS);
    EXPECT_EQ(version->productMS, kVersionMS);
    EXPECT_EQ(version->productLS, kVersionLS);
}

// Opens `file` as the user would, finds the window of `exe` and closes it
// with its close box.
void ExpectItStartsAndCloses(const std::wstring& file, const std::wstring& exe) {
    ASSERT_TRUE(OpenAsTheShellDoes(file)) << "cannot open " << probe::Utf8(file);
    Running program(exe, L"murkle");
    ASSERT_NE(program.Window(), nullptr) << "no visible window titled murkle from " << probe::Utf8(exe);
    const RECT client = probe::ClientOf(program.Window());
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 240);
    EXPECT_EQ(program.CloseAndWait(), 0);
}

TEST(PortableZip, HoldsTheProgramAsBuiltWithItsReadmeAndLicenceAtItsTop) {
    EXPECT_EQ(FolderContents(unpacked), (Names{L"LICENSE.txt", L"README.txt", L"murkle.exe"}));
    ExpectTheShippedFiles(unpacked);
}

TEST(PortableZip, MurkleStartsFromTheUnpackedFolderAndClosesWithStatus0) {
    ExpectItStartsAndCloses(unpacked + L"\\murkle.exe", unpacked + L"\\murkle.exe");
}

const std::wstring kSetupTitle =
    std::wstring(L"murkle ") + L"" MURKLE_VERSION_TEXT + (k64Bit ? L" (64-bit)" : L" (32-bit)") + L" Setup";

TEST(Installer, RunsWithTheRightsTheUserHasAndIsDpiAware) {
    // Administrators are asked to elevate; anyone else installs for themselves.
    const std::string manifest = ManifestOf(MURKLE_SETUP);
    EXPECT_NE(manifest.find("level=\"highestAvailable\""), std::string::npos) << manifest;
    EXPECT_NE(manifest.find(">true</dpiAware>"), std::string::npos) << manifest;
}

TEST(Installer, CarriesMurklesIconAndAVersionOfItsOwn) {
    const auto icon = IconFileImages(ReadBytes(MURKLE_ICON).value_or(""));
    ASSERT_EQ(icon.size(), 1u);
    const auto images = IconImagesOf(MURKLE_SETUP);
    EXPECT_NE(std::find(images.begin(), images.end(), icon.front()), images.end())
        << "the installer's icon group has " << images.size() << " images, none of them murkle's";

    const auto version = ReadVersion(MURKLE_SETUP);
    ASSERT_TRUE(version);
    EXPECT_EQ(version->fileMS, kVersionMS);
    EXPECT_EQ(version->productMS, kVersionMS);
    EXPECT_EQ(version->productName, L"murkle");
    EXPECT_EQ(version->fileDescription, kSetupTitle);
}

TEST(Installer, ShowsMurklesLicenceFirst) {
    ASSERT_TRUE(OpenAsTheShellDoes(MURKLE_SETUP));
    Running setup(MURKLE_SETUP, kSetupTitle, Running::Title::Start);  // and then the page's own caption
    ASSERT_NE(setup.Window(), nullptr) << "no installer window";
    HWND licence = setup.WaitForVisibleDescendant(L"RichEdit");
    ASSERT_NE(licence, nullptr) << "no licence page";
    std::string expected = ReadBytes(MURKLE_LICENSE).value_or("?");
    expected = expected.substr(0, expected.find('\n'));
    probe::WaitFor([&] { return probe::TextOf(licence).find(L"the murkle developers") != std::wstring::npos; });
    const std::wstring text = probe::TextOf(licence);
    EXPECT_EQ(text.substr(0, expected.size()), probe::Utf16(expected)) << probe::Utf8(text);
    EXPECT_NE(text.find(L"Copyright (c) the murkle developers"), std::wstring::npos) << probe::Utf8(text);
    // Leaving it at that page installs nothing; the fixture below checks.
}

// Where one install goes: for every user of the computer, or for the one
// who installs it.
struct Scope {
    HKEY root;
    int programs;  // the Start menu's Programs folder
    std::wstring defaultFolder;
    std::wstring title;  // of its entry and its shortcut
};

Scope AllUsers() {
    return {HKEY_LOCAL_MACHINE, CSIDL_COMMON_PROGRAMS, KnownFolder(CSIDL_PROGRAM_FILES) + L"\\murkle", kTitle};
}

Scope CurrentUser() {
    return {HKEY_CURRENT_USER, CSIDL_PROGRAMS,
            KnownFolder(CSIDL_LOCAL_APPDATA) + L"\\Programs\\" + (k64Bit ? L"murkle" : L"murkle (32-bit)"), kUserTitle};
}

std::wstring ShortcutIn(const Scope& scope) { return KnownFolder(scope.programs) + L"\\" + scope.title + L".lnk"; }

class Installed : public ::testing::Test {
public:
    void SetUp() override {
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
            ASSERT_FALSE(RegistryKey(root, kEntryKey, kOwnView).Exists()) << "murkle is already installed here";
            ASSERT_FALSE(RegistryKey(root, kEntryKey, kOtherView).Exists());
        }
        ASSERT_FALSE(Exists(ShortcutIn(AllUsers())));
        ASSERT_FALSE(Exists(ShortcutIn(CurrentUser())));
    }

    static long Install(const std::wstring& arguments) {
        return Execute(L"\"" + std::wstring(MURKLE_SETUP) + L"\" " + arguments);
    }

    // The installed copy in `folder`, as the installer leaves it.
    void ExpectInstalledIn(const std::wstring& folder, const Names& alsoThere = {}, const Scope& scope = AllUsers()) {
        Names expected{L"LICENSE.txt", L"README.txt", L"murkle.exe", L"uninstall.exe"};
        expected.insert(expected.end(), alsoThere.begin(), alsoThere.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(FolderContents(folder), expected);
        ExpectTheShippedFiles(folder);

        const std::wstring shortcut = ShortcutIn(scope);
        const auto link = ReadShortcut(shortcut);
        ASSERT_TRUE(link) << "no shortcut " << probe::Utf8(shortcut);
        EXPECT_EQ(link->target, folder + L"\\murkle.exe");
        EXPECT_EQ(link->arguments, L"");
        EXPECT_EQ(link->workingFolder, folder);
        const Names& before = scope.root == HKEY_LOCAL_MACHINE ? commonProgramsBefore : userProgramsBefore;
        EXPECT_EQ(FolderContents(KnownFolder(scope.programs)).size(), before.size() + 1)
            << "one shortcut, in no folder of its own";

        const RegistryKey entry(scope.root, kEntryKey, kOwnView);
        ASSERT_TRUE(entry.Exists()) << "no uninstall entry in the program's own registry view";
        EXPECT_EQ(entry.ValueNames(), (Names{L"CreatedFolders", L"DisplayIcon", L"DisplayName", L"DisplayVersion",
                                             L"EstimatedSize", L"InstallLocation", L"NoModify", L"NoRepair",
                                             L"Publisher", L"QuietUninstallString", L"UninstallString"}));
        EXPECT_EQ(entry.String(L"DisplayName"), scope.title);
        EXPECT_EQ(entry.String(L"DisplayVersion"), L"" MURKLE_VERSION_TEXT);
        EXPECT_EQ(entry.String(L"Publisher"), L"the murkle developers");
        EXPECT_EQ(entry.String(L"DisplayIcon"), folder + L"\\murkle.exe");
        EXPECT_EQ(entry.String(L"InstallLocation"), folder);
        EXPECT_EQ(entry.String(L"UninstallString"), L"\"" + folder + L"\\uninstall.exe\"");
        // Run in place, so that its status is the uninstall's own.
        EXPECT_EQ(entry.String(L"QuietUninstallString"), L"\"" + folder + L"\\uninstall.exe\" /S _?=" + folder);
        EXPECT_EQ(entry.Dword(L"NoModify"), 1u);
        EXPECT_EQ(entry.Dword(L"NoRepair"), 1u);
        std::size_t bytes = 0;
        for (const wchar_t* name : {L"murkle.exe", L"README.txt", L"LICENSE.txt", L"uninstall.exe"})
            bytes += ReadBytes(folder + L"\\" + name).value_or("").size();
        EXPECT_EQ(entry.Dword(L"EstimatedSize"), (bytes + 1023) / 1024) << "KiB, every installed file counted";

        // HKCU's uninstall entries are one list for both architectures.
        if (scope.root == HKEY_LOCAL_MACHINE) {
            EXPECT_FALSE(RegistryKey(scope.root, kEntryKey, kOtherView).Exists())
                << "an uninstall entry in the other architecture's registry view";
        }
    }

    // Removes it as Add/Remove Programs or a package manager does, with the
    // entry's own quiet command, and waits for what it leaves to finish.
    void Uninstall(const Scope& scope = AllUsers(), long expected = 0) {
        const auto command = RegistryKey(scope.root, kEntryKey, kOwnView).String(L"QuietUninstallString");
        ASSERT_TRUE(command);
        EXPECT_EQ(ExecuteAndWaitForItsChildren(*command), expected) << probe::Utf8(*command);
    }

    void ExpectNothingInstalled() {
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
            EXPECT_FALSE(RegistryKey(root, kEntryKey, kOwnView).Exists());
            EXPECT_FALSE(RegistryKey(root, kEntryKey, kOtherView).Exists());
        }
        EXPECT_EQ(FolderContents(KnownFolder(CSIDL_COMMON_PROGRAMS)), commonProgramsBefore);
        EXPECT_EQ(FolderContents(KnownFolder(CSIDL_PROGRAMS)), userProgramsBefore);
        EXPECT_EQ(FolderContents(programFiles), programFilesBefore);
        EXPECT_EQ(FolderContents(localAppData), localAppDataBefore);
        EXPECT_FALSE(RegistryKey(HKEY_LOCAL_MACHINE, kOldEntryKey, kOwnView).Exists()) << "1.0.0's entry";
    }

    // The Program Files of the installer's architecture: this test's own.
    const std::wstring programFiles = KnownFolder(CSIDL_PROGRAM_FILES);
    const std::wstring localAppData = KnownFolder(CSIDL_LOCAL_APPDATA);
    const std::wstring defaultFolder = AllUsers().defaultFolder;
    const std::wstring shortcut = ShortcutIn(AllUsers());
    const Names commonProgramsBefore = FolderContents(KnownFolder(CSIDL_COMMON_PROGRAMS));
    const Names userProgramsBefore = FolderContents(KnownFolder(CSIDL_PROGRAMS));
    const Names programFilesBefore = FolderContents(programFiles);
    const Names localAppDataBefore = FolderContents(localAppData);
    // Where the cases make folders of the user's own.
    const std::wstring documents = KnownFolder(CSIDL_COMMON_DOCUMENTS);
};

TEST_F(Installed, SilentlyIntoProgramFilesStartsFromTheStartMenuReinstallsAndRemovesItAll) {
    ASSERT_FALSE(Exists(defaultFolder));
    ASSERT_EQ(Install(L"/S"), 0);
    {
        SCOPED_TRACE("installed");
        ExpectInstalledIn(defaultFolder);
    }
    {
        SCOPED_TRACE("the uninstaller describes itself");
        const std::wstring uninstaller = defaultFolder + L"\\uninstall.exe";
        const auto version = ReadVersion(uninstaller);
        ASSERT_TRUE(version);
        EXPECT_EQ(version->fileDescription, std::wstring(L"murkle ") + L"" MURKLE_VERSION_TEXT +
                                                (k64Bit ? L" (64-bit)" : L" (32-bit)") + L" Uninstall");
        EXPECT_EQ(version->originalFilename, L"uninstall.exe");
        EXPECT_EQ(version->productName, L"murkle");
        EXPECT_EQ(version->fileMS, kVersionMS);
        EXPECT_NE(ManifestOf(uninstaller).find(">true</dpiAware>"), std::string::npos);
    }
    {
        SCOPED_TRACE("started from the Start menu");
        ExpectItStartsAndCloses(shortcut, defaultFolder + L"\\murkle.exe");
    }
    // As if an older copy were installed: installing again replaces it.
    std::ofstream(std::filesystem::path(defaultFolder + L"\\murkle.exe"), std::ios::binary) << "an older murkle";
    ASSERT_EQ(Install(L"/S"), 0) << "installing again over the installed copy";
    {
        SCOPED_TRACE("installed again");
        ExpectInstalledIn(defaultFolder);
    }
    Uninstall();
    SCOPED_TRACE("uninstalled");
    EXPECT_FALSE(Exists(defaultFolder));
    ExpectNothingInstalled();
}

TEST_F(Installed, ForTheCurrentUserOnlyIntoTheirOwnProgramsAndRemovedByItsOwnEntry) {
    const Scope user = CurrentUser();
    ASSERT_EQ(Install(L"/S /CurrentUser"), 0);
    {
        SCOPED_TRACE("installed for the current user");
        ExpectInstalledIn(user.defaultFolder, {}, user);
        EXPECT_FALSE(Exists(defaultFolder)) << "nothing in Program Files";
        EXPECT_FALSE(RegistryKey(HKEY_LOCAL_MACHINE, kEntryKey, kOwnView).Exists()) << "nothing in HKLM";
    }
    {
        SCOPED_TRACE("started from their Start menu");
        ExpectItStartsAndCloses(ShortcutIn(user), user.defaultFolder + L"\\murkle.exe");
    }
    ASSERT_EQ(Install(L"/S"), 0) << "installing again goes where it is installed, for the same user";
    {
        SCOPED_TRACE("installed again");
        ExpectInstalledIn(user.defaultFolder, {}, user);
        EXPECT_FALSE(Exists(defaultFolder));
    }
    {
        SCOPED_TRACE("beside a copy for all users, each known apart by name");
        ASSERT_EQ(Install(L"/S /AllUsers"), 0);
        ExpectInstalledIn(defaultFolder);
        ExpectInstalledIn(user.defaultFolder, {}, user);
        EXPECT_NE(ShortcutIn(user).substr(ShortcutIn(user).rfind(L'\\')),
                  ShortcutIn(AllUsers()).substr(ShortcutIn(AllUsers()).rfind(L'\\')))
            << "the Start menu shows both folders' shortcuts in one list";
        Uninstall();
        EXPECT_FALSE(Exists(defaultFolder));
        ExpectInstalledIn(user.defaultFolder, {}, user);
    }
    Uninstall(user);
    SCOPED_TRACE("uninstalled, with the folders it made");
    EXPECT_FALSE(Exists(user.defaultFolder));
    ExpectNothingInstalled();
}

struct ControlSearch {
    const std::wstring* text;
    HWND found = nullptr;
};

BOOL CALLBACK MatchControl(HWND child, LPARAM context) {
    auto& search = *reinterpret_cast<ControlSearch*>(context);
    if (!IsWindowVisible(child) || probe::TextOf(child) != *search.text) return TRUE;
    search.found = child;
    return FALSE;
}

// A visible control inside `window` whose text is `text`, once there is one.
HWND WaitForControl(HWND window, const std::wstring& text) {
    ControlSearch search{&text};
    probe::WaitFor([&] {
        EnumChildWindows(window, MatchControl, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
    });
    return search.found;
}

TEST_F(Installed, ThroughItsPagesForTheCurrentUserAndStartedFromTheLastPage) {
    const Scope user = CurrentUser();
    long status = -1;
    std::jthread installing([&] { status = Install(L""); });
    Running setup(MURKLE_SETUP, kSetupTitle, Running::Title::Start);
    ASSERT_NE(setup.Window(), nullptr) << "no installer window";
    ASSERT_NE(WaitForControl(setup.Window(), L"I &Agree"), nullptr) << "no licence page";
    PostMessageW(setup.Window(), WM_COMMAND, IDOK, 0);
    HWND onlyMe = WaitForControl(setup.Window(), L"Only &me (into my own folder; no administrator needed)");
    ASSERT_NE(onlyMe, nullptr) << "no page that asks for whom";
    ASSERT_NE(
        WaitForControl(setup.Window(), L"&Anyone who uses this computer (into Program Files; needs an administrator)"),
        nullptr);
    SendMessageW(onlyMe, BM_CLICK, 0, 0);
    PostMessageW(setup.Window(), WM_COMMAND, IDOK, 0);
    ASSERT_NE(WaitForControl(setup.Window(), user.defaultFolder), nullptr) << "the folder page offers another";
    PostMessageW(setup.Window(), WM_COMMAND, IDOK, 0);
    HWND start = WaitForControl(setup.Window(), L"Start murkle");
    ASSERT_NE(start, nullptr) << "no last page offering to start murkle";
    EXPECT_EQ(SendMessageW(start, BM_GETCHECK, 0, 0), BST_CHECKED);
    PostMessageW(setup.Window(), WM_COMMAND, IDOK, 0);
    {
        SCOPED_TRACE("started from the last page");
        Running program(user.defaultFolder + L"\\murkle.exe", L"murkle");
        ASSERT_NE(program.Window(), nullptr) << "murkle did not start";
        EXPECT_EQ(program.CloseAndWait(), 0);
    }
    installing.join();
    EXPECT_EQ(status, 0);
    ExpectInstalledIn(user.defaultFolder, {}, user);
    Uninstall(user);
    ExpectNothingInstalled();
}

TEST_F(Installed, OverANewerMurkleItAsksAndNoChangesNothing) {
    ASSERT_EQ(Install(L"/S"), 0);
    ASSERT_TRUE(SetRegistryString(HKEY_LOCAL_MACHINE, kEntryKey, kOwnView, L"DisplayVersion", L"99.0.0"));
    long status = -1;
    std::jthread installing([&] { status = Install(L""); });
    Running setup(MURKLE_SETUP, kSetupTitle, Running::Title::Start);
    ASSERT_NE(setup.Window(), nullptr) << "no installer window";
    ASSERT_NE(WaitForControl(setup.Window(), L"I &Agree"), nullptr) << "no licence page";
    PostMessageW(setup.Window(), WM_COMMAND, IDOK, 0);
    ASSERT_NE(WaitForControl(setup.Window(), L"Only &me (into my own folder; no administrator needed)"), nullptr);
    PostMessageW(setup.Window(), WM_COMMAND, IDOK, 0);
    HWND box = nullptr;
    probe::WaitFor([&] {
        for (HWND found = nullptr; (found = FindWindowExW(nullptr, found, L"#32770", nullptr));)
            if (GetWindow(found, GW_OWNER) == setup.Window() && IsWindowVisible(found)) box = found;
        return box != nullptr;
    });
    ASSERT_NE(box, nullptr) << "no question from the installer";
    EXPECT_EQ(
        probe::BoxMessage(box),
        L"murkle 99.0.0 is installed in " + defaultFolder +
            L", which is newer than this murkle " MURKLE_VERSION_TEXT L".\r\n\r\nReplace it with the older version?");
    PostMessageW(box, WM_COMMAND, IDNO, 0);
    installing.join();
    EXPECT_EQ(status, 5);
    EXPECT_EQ(RegistryKey(HKEY_LOCAL_MACHINE, kEntryKey, kOwnView).String(L"DisplayVersion"), L"99.0.0");
    ASSERT_TRUE(SetRegistryString(HKEY_LOCAL_MACHINE, kEntryKey, kOwnView, L"DisplayVersion", L"" MURKLE_VERSION_TEXT));
    ExpectInstalledIn(defaultFolder);
    Uninstall();
    ExpectNothingInstalled();
}

// What cannot be replaced or removed is not skipped and reported done: a
// silent run stops with the status of a running murkle and changes nothing;
// once murkle is closed both work.
TEST_F(Installed, WhileMurkleRunsNeitherReinstallingNorRemovingItPretendsToSucceed) {
    const std::wstring exe = defaultFolder + L"\\murkle.exe";
    ASSERT_EQ(Install(L"/S"), 0);
    {
        ASSERT_TRUE(OpenAsTheShellDoes(shortcut));
        Running program(exe, L"murkle");
        ASSERT_NE(program.Window(), nullptr) << "murkle did not start from the Start menu";

        EXPECT_EQ(Install(L"/S"), kRunning) << "installing again over the running copy";
        {
            SCOPED_TRACE("after installing again while it runs");
            ExpectInstalledIn(defaultFolder);
        }
        Uninstall(AllUsers(), kRunning);
        {
            SCOPED_TRACE("after removing it with the entry's quiet command while it runs");
            ExpectInstalledIn(defaultFolder);
        }
        {
            SCOPED_TRACE("removing it by hand while it runs");
            // Run in place (_?=), not through the copy of itself it would
            // otherwise hand over to, so that its window and status are its own.
            const std::wstring uninstaller = defaultFolder + L"\\uninstall.exe";
            long status = -1;
            std::jthread uninstalling([&] { status = Execute(L"\"" + uninstaller + L"\" _?=" + defaultFolder); });
            Running box(uninstaller, kTitle + L" Uninstall");
            ASSERT_NE(box.Window(), nullptr) << "no box from the uninstaller";
            EXPECT_EQ(probe::BoxMessage(box.Window()),
                      L"murkle is running from " + defaultFolder + L".\r\n\r\nPlease close it, then choose Retry.");
            PostMessageW(box.Window(), WM_COMMAND, IDCANCEL, 0);
            uninstalling.join();
            EXPECT_EQ(status, kRunning) << "the uninstaller, cancelled";
            ExpectInstalledIn(defaultFolder);
        }
        EXPECT_EQ(program.CloseAndWait(), 0);
    }
    {
        SCOPED_TRACE("a murkle.exe that another program has open is not called running");
        HANDLE held = CreateFileW(exe.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        long status = -1;
        std::jthread installing([&] { status = Install(L""); });
        Running setup(MURKLE_SETUP, kSetupTitle, Running::Title::Start);
        ASSERT_NE(setup.Window(), nullptr) << "no installer window";
        // Next through the pages (licence, users, folder) until the box.
        HWND box = nullptr;
        probe::WaitFor(
            [&] {
                for (HWND found = nullptr; (found = FindWindowExW(nullptr, found, L"#32770", nullptr));)
                    if (GetWindow(found, GW_OWNER) == setup.Window() && IsWindowVisible(found)) box = found;
                if (!box) PostMessageW(setup.Window(), WM_COMMAND, IDOK, 0);
                return box != nullptr;
            },
            probe::patience, std::chrono::milliseconds(300));
        ASSERT_NE(box, nullptr) << "no box from the installer";
        EXPECT_EQ(probe::BoxMessage(box), exe +
                                              L" cannot be replaced: another program has it open (murkle is not "
                                              L"running).\r\n\r\nPlease close that program, then choose Retry.");
        PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
        installing.join();
        CloseHandle(held);
        EXPECT_EQ(status, 3) << "the installer, cancelled";
        ExpectInstalledIn(defaultFolder);
    }
    ASSERT_EQ(Install(L"/S"), 0) << "installing again once it is closed";
    ExpectInstalledIn(defaultFolder);
    Uninstall();
    SCOPED_TRACE("uninstalled once it is closed");
    EXPECT_FALSE(Exists(defaultFolder));
    ExpectNothingInstalled();
}

TEST_F(Installed, IntoAFolderOfTheUsersOwnKeepsTheirFilesThere) {
    // A folder with a space in its name, as a user's often has.
    const std::wstring folder = KnownFolder(CSIDL_COMMON_DOCUMENTS) + L"\\My Tools";
    const std::wstring own = folder + L"\\notes.txt";
    CreateDirectoryW(folder.c_str(), nullptr);
    { std::ofstream(std::filesystem::path(own), std::ios::binary) << "mine\r\n"; }
    ASSERT_EQ(ReadBytes(own), "mine\r\n");

    // /D= comes last and is never quoted, whatever it holds.
    ASSERT_EQ(Install(L"/S /D=" + folder), 0);
    {
        SCOPED_TRACE("installed into the user's folder");
        ExpectInstalledIn(folder, {L"notes.txt"});
        EXPECT_FALSE(Exists(defaultFolder));
    }
    ASSERT_EQ(Install(L"/S"), 0) << "installing again goes where it is installed";
    {
        SCOPED_TRACE("installed again");
        ExpectInstalledIn(folder, {L"notes.txt"});
        EXPECT_FALSE(Exists(defaultFolder));
    }
    // Into another folder: the copy in the first one goes, and one entry is left.
    const std::wstring other = KnownFolder(CSIDL_COMMON_DOCUMENTS) + L"\\Other Tools";
    ASSERT_EQ(Install(L"/S /D=" + other), 0);
    {
        SCOPED_TRACE("installed again, into another folder");
        ExpectInstalledIn(other);
        EXPECT_EQ(FolderContents(folder), Names{L"notes.txt"}) << "only what the installer put there goes";
    }
    // The user keeps a README of their own where ours was: it is theirs now.
    const std::wstring readme = other + L"\\README.txt";
    { std::ofstream(std::filesystem::path(readme), std::ios::binary) << "my readme\r\n"; }
    Uninstall();
    SCOPED_TRACE("uninstalled");
    EXPECT_EQ(FolderContents(other), Names{L"README.txt"}) << "a file that is not what it installed stays";
    EXPECT_EQ(ReadBytes(readme), "my readme\r\n");
    EXPECT_EQ(FolderContents(folder), Names{L"notes.txt"});
    EXPECT_EQ(ReadBytes(own), "mine\r\n");
    ExpectNothingInstalled();

    DeleteFileW(readme.c_str());
    RemoveDirectoryW(other.c_str());
    DeleteFileW(own.c_str());
    RemoveDirectoryW(folder.c_str());
}

// A /D= in a valid but unusual form goes where Windows resolves it, and is
// stored so, so that the uninstaller finds its entry and shortcut by it.
TEST_F(Installed, IntoAFolderWrittenInAnUnusualFormAndRemovedWithItsEntryAndShortcut) {
    const struct {
        std::wstring given, resolved;
    } forms[] = {
        {documents + L"\\My Tools\\..\\murkle2", documents + L"\\murkle2"},
        {documents + L"\\\\murkle", documents + L"\\murkle"},
        {documents + L"\\.\\murkle", documents + L"\\murkle"},
        {documents + L"\\murkle.", documents + L"\\murkle"},
        {documents + L"\\murkle\\", documents + L"\\murkle"},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE("/D=" + probe::Utf8(form.given));
        ASSERT_EQ(Install(L"/S /D=" + form.given), kDone);
        ExpectInstalledIn(form.resolved);
        Uninstall();
        EXPECT_FALSE(Exists(form.resolved));
        ExpectNothingInstalled();
    }
    {
        SCOPED_TRACE("an entry that an earlier installer stored as typed");
        const std::wstring typed = documents + L"\\.\\murkle", resolved = documents + L"\\murkle";
        ASSERT_EQ(Install(L"/S /D=" + resolved), kDone);
        ASSERT_TRUE(SetRegistryString(HKEY_LOCAL_MACHINE, kEntryKey, kOwnView, L"InstallLocation", typed));
        ASSERT_TRUE(SetRegistryString(HKEY_LOCAL_MACHINE, kEntryKey, kOwnView, L"QuietUninstallString",
                                      L"\"" + typed + L"\\uninstall.exe\" /S _?=" + typed));
        Uninstall();
        EXPECT_FALSE(Exists(resolved));
        ExpectNothingInstalled();
    }
}

// The shortcut's target is matched by what the shell resolves it to, so a
// folder whose name the ANSI code page cannot hold loses its shortcut too.
TEST_F(Installed, IntoAJapaneseOrEmojiFolderItsShortcutPointsThereAndGoesWithIt) {
    for (const std::wstring name : {std::wstring(L"\u30e0\u30eb\u30af\u30eb"), std::wstring(L"murkle \U0001F30A")}) {
        const std::wstring folder = documents + L"\\" + name;
        SCOPED_TRACE(probe::Utf8(folder));
        ASSERT_EQ(Install(L"/S /D=" + folder), kDone);
        ExpectInstalledIn(folder);
        // Wine writes the link's plain path in the ANSI code page and opens
        // a link by it, so murkle is not started from it here.
        std::printf("the shortcut's plain path, as Wine wrote it: %s\n",
                    probe::Utf8(ReadShortcut(shortcut).value_or(Shortcut{}).rawPath).c_str());
        Uninstall();
        EXPECT_FALSE(Exists(folder));
        ExpectNothingInstalled();
    }
}

// A broken download, or a damaged uninstaller, ends with NSIS's own status,
// never the one that asks the user to close murkle.
TEST_F(Installed, ADamagedInstallerOrUninstallerSaysSoAndChangesNothing) {
    const std::string setup = ReadBytes(MURKLE_SETUP).value_or("");
    ASSERT_FALSE(setup.empty());
    const std::wstring copy = documents + L"\\murkle-damaged-setup.exe";
    for (const bool truncated : {true, false}) {
        SCOPED_TRACE(truncated ? "the installer cut short" : "a byte of the installer changed");
        std::string bytes = setup;
        if (truncated)
            bytes.resize(bytes.size() * 2 / 3);
        else
            bytes[bytes.size() * 3 / 4] ^= 0x55;
        { std::ofstream(std::filesystem::path(copy), std::ios::binary) << bytes; }
        EXPECT_EQ(Execute(L"\"" + copy + L"\" /S"), kDamaged);
        DeleteFileW(copy.c_str());
        EXPECT_FALSE(Exists(defaultFolder));
        ExpectNothingInstalled();
    }
    ASSERT_EQ(Install(L"/S"), kDone);
    {
        SCOPED_TRACE("a byte of the uninstaller changed");
        const std::wstring uninstaller = defaultFolder + L"\\uninstall.exe";
        std::string bytes = ReadBytes(uninstaller).value_or("");
        ASSERT_FALSE(bytes.empty());
        bytes[bytes.size() * 3 / 4] ^= 0x55;
        { std::ofstream(std::filesystem::path(uninstaller), std::ios::binary) << bytes; }
        Uninstall(AllUsers(), kDamaged);
        EXPECT_TRUE(Exists(defaultFolder + L"\\murkle.exe"));
    }
    ASSERT_EQ(Install(L"/S"), kDone) << "installing again mends it";
    ExpectInstalledIn(defaultFolder);
    Uninstall();
    ExpectNothingInstalled();
}

// One setup at a time: a second one, silent, stops with its own status and
// changes nothing, while the first waits on its pages; once the first is
// gone (here killed), the next one runs.
TEST_F(Installed, WhileAnotherSetupRunsASilentOneSaysSoAndChangesNothing) {
    ASSERT_EQ(Install(L"/S"), kDone);
    const std::wstring other = documents + L"\\Other Tools";
    {
        std::jthread first([&] { Install(L""); });
        Running setup(MURKLE_SETUP, kSetupTitle, Running::Title::Start);
        ASSERT_NE(setup.Window(), nullptr) << "no installer window";
        ASSERT_NE(WaitForControl(setup.Window(), L"I &Agree"), nullptr) << "no licence page";
        EXPECT_EQ(Install(L"/S"), kAnotherSetup);
        EXPECT_EQ(Install(L"/S /D=" + other), kAnotherSetup);
        EXPECT_FALSE(Exists(other));
        Uninstall(AllUsers(), kAnotherSetup);
        ExpectInstalledIn(defaultFolder);
        {
            SCOPED_TRACE("a second one through its pages asks, and Cancel stops it");
            long second = -1;
            std::jthread secondRun([&] { second = Install(L""); });
            const std::wstring expected =
                L"Another murkle setup or uninstall is running.\r\n\r\nPlease let it finish, then choose Retry.";
            HWND box = nullptr;
            probe::WaitFor([&] {
                for (HWND found = nullptr; (found = FindWindowExW(nullptr, found, L"#32770", nullptr));)
                    if (IsWindowVisible(found) && probe::BoxMessage(found) == expected) box = found;
                return box != nullptr;
            });
            ASSERT_NE(box, nullptr) << "no box from the second setup";
            PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
            secondRun.join();
            EXPECT_EQ(second, kAnotherSetup);
        }
    }
    ASSERT_EQ(Install(L"/S /D=" + other), kDone) << "once the first setup is gone";
    ExpectInstalledIn(other);
    // As a package manager upgrades: the uninstall has returned, its copy in
    // %TEMP% may still be finishing, and the install runs at once.
    const auto quiet = RegistryKey(HKEY_LOCAL_MACHINE, kEntryKey, kOwnView).String(L"QuietUninstallString");
    ASSERT_TRUE(quiet);
    ASSERT_EQ(Execute(*quiet), kDone);
    EXPECT_EQ(Install(L"/S"), kDone) << "right after an uninstall returned";
    ExpectInstalledIn(defaultFolder);
    Uninstall();
    // That copy tidies the first folder once no setup holds the mutex.
    EXPECT_TRUE(probe::WaitFor([&] { return !Exists(other); })) << probe::Utf8(other) << " is left";
    ExpectNothingInstalled();
}

// The first release, 1.0.0, kept its entry under another key, with a
// shortcut of its own. Installing over its copy, or over what its installer
// leaves when run over this one (its entry beside this one's, its shortcut,
// its uninstaller in place of ours), leaves one entry, one shortcut and an
// uninstaller that removes it all.
TEST_F(Installed, OverWhatThe1_0_0InstallerLeftOneEntryRemainsAndUninstallsCleanly) {
    const std::wstring oldShortcut = KnownFolder(CSIDL_COMMON_PROGRAMS) + L"\\murkle.lnk";
    const auto leave1_0_0 = [&] {
        CreateDirectoryW(defaultFolder.c_str(), nullptr);
        for (const wchar_t* name : {L"murkle.exe", L"README.txt", L"LICENSE.txt"})
            ASSERT_TRUE(CopyFileW((unpacked + L"\\" + name).c_str(), (defaultFolder + L"\\" + name).c_str(), FALSE));
        { std::ofstream(std::filesystem::path(defaultFolder + L"\\uninstall.exe"), std::ios::binary) << "1.0.0's"; }
        ASSERT_TRUE(MakeShortcut(oldShortcut, defaultFolder + L"\\murkle.exe"));
        for (const auto& [name, value] : std::map<std::wstring, std::wstring>{
                 {L"DisplayName", L"murkle"},
                 {L"DisplayVersion", L"1.0.0"},
                 {L"InstallLocation", defaultFolder},
                 {L"UninstallString", L"\"" + defaultFolder + L"\\uninstall.exe\""},
                 {L"QuietUninstallString", L"\"" + defaultFolder + L"\\uninstall.exe\" /S"}})
            ASSERT_TRUE(SetRegistryString(HKEY_LOCAL_MACHINE, kOldEntryKey, kOwnView, name.c_str(), value));
    };
    for (const bool overThisOne : {false, true}) {
        SCOPED_TRACE(overThisOne ? "1.0.0's installer run over this one" : "1.0.0 alone");
        if (overThisOne) ASSERT_EQ(Install(L"/S"), kDone);
        leave1_0_0();
        if (HasFatalFailure()) return;
        ASSERT_EQ(Install(L"/S"), kDone);
        EXPECT_FALSE(RegistryKey(HKEY_LOCAL_MACHINE, kOldEntryKey, kOwnView).Exists()) << "1.0.0's entry";
        EXPECT_FALSE(Exists(oldShortcut)) << "1.0.0's shortcut";
        ExpectInstalledIn(defaultFolder);
        Uninstall();
        EXPECT_FALSE(Exists(defaultFolder));
        ExpectNothingInstalled();
    }
}

// ------------------------------------------------------- interruptions

// Where the kill points' build of the installer (MURKLE_KILL_AT) ends
// itself, as if killed or the power had gone: the next plain install must
// take over what it left, and that copy then uninstall cleanly; an upgrade
// cut short leaves a copy that uninstalls cleanly as it is.
enum class Cut { Install, Upgrade, Uninstall };
struct Interruption {
    const char* name;
    const wchar_t* point;
    Cut what;
    bool currentUser;  // installed with /CurrentUser
};

void PrintTo(const Interruption& cut, std::ostream* out) { *out << cut.name; }

const Interruption kInterruptions[] = {
    {"InstallBeforeItsFirstFileIsInPlace", L"staging", Cut::Install, false},
    {"InstallWithOnlyTheProgramInPlace", L"program-moved", Cut::Install, false},
    {"InstallWithItsFilesInPlaceButNoShortcutOrEntry", L"files-moved", Cut::Install, false},
    {"InstallWithItsShortcutButNoEntry", L"shortcut-made", Cut::Install, false},
    {"InstallWithItsEntryWrittenButNotTidiedUp", L"entry-written", Cut::Install, false},
    {"InstallForTheCurrentUserBeforeItsFirstFileIsInPlace", L"staging", Cut::Install, true},
    {"InstallForTheCurrentUserWithItsFilesInPlace", L"files-moved", Cut::Install, true},
    {"InstallForTheCurrentUserWithItsShortcutButNoEntry", L"shortcut-made", Cut::Install, true},
    {"UpgradeBeforeItsFirstFileIsInPlace", L"staging", Cut::Upgrade, false},
    {"UpgradeWithOnlyTheProgramReplaced", L"program-moved", Cut::Upgrade, false},
    {"UpgradeForTheCurrentUserWithItsFilesInPlace", L"files-moved", Cut::Upgrade, true},
    {"UninstallWithTheFilesRemovedButNotTheEntry", L"files-removed", Cut::Uninstall, false},
    {"UninstallRightAfterItHandsOverToItsCopy", L"handed-over", Cut::Uninstall, false},
    {"UninstallForTheCurrentUserRightAfterItHandsOver", L"handed-over", Cut::Uninstall, true},
};

// Sets MURKLE_KILL_AT for what this process starts, while it lives.
class KillAt {
public:
    explicit KillAt(const wchar_t* point) { SetEnvironmentVariableW(L"MURKLE_KILL_AT", point); }
    ~KillAt() { SetEnvironmentVariableW(L"MURKLE_KILL_AT", nullptr); }
    KillAt(const KillAt&) = delete;
    KillAt& operator=(const KillAt&) = delete;
};

class AnInterruptedSetup : public Installed, public ::testing::WithParamInterface<Interruption> {};

TEST_P(AnInterruptedSetup, LeavesWhatTheNextSetupTakesOverAndThenRemovesCleanly) {
    const Interruption& cut = GetParam();
    const Scope scope = cut.currentUser ? CurrentUser() : AllUsers();
    const std::wstring killable =
        L"\"" + std::wstring(MURKLE_KILL_POINTS_SETUP) + L"\" /S" + (cut.currentUser ? L" /CurrentUser" : L"");
    if (cut.what == Cut::Upgrade) {
        ASSERT_EQ(Install(cut.currentUser ? L"/S /CurrentUser" : L"/S"), kDone);
        {
            const KillAt kill(cut.point);
            ASSERT_EQ(Execute(killable), kKilled) << "the kill points' build did not stop there";
        }
        Uninstall(scope);
        SCOPED_TRACE("uninstalled as it was left");
        EXPECT_FALSE(Exists(scope.defaultFolder)) << "the folder it made, and the staging folder in it, go";
        ExpectNothingInstalled();
        return;
    }
    if (cut.what == Cut::Uninstall) {
        ASSERT_EQ(Execute(killable), kDone);
        const auto command = RegistryKey(scope.root, kEntryKey, kOwnView).String(L"QuietUninstallString");
        ASSERT_TRUE(command);
        const KillAt kill(cut.point);
        // Handed over, the uninstall itself has ended and said so.
        EXPECT_EQ(ExecuteAndWaitForItsChildren(*command), std::wstring(cut.point) == L"handed-over" ? kDone : kKilled);
    } else {
        const KillAt kill(cut.point);
        ASSERT_EQ(Execute(killable), kKilled) << "the kill points' build did not stop there";
    }
    ASSERT_TRUE(Exists(scope.defaultFolder)) << "it left nothing to take over";
    // Tried again plainly, as a user or a package manager would.
    EXPECT_EQ(Install(L"/S"), kDone) << "installing again after the interruption";
    {
        SCOPED_TRACE("taken over");
        ExpectInstalledIn(scope.defaultFolder, {}, scope);
        if (cut.currentUser) EXPECT_FALSE(Exists(defaultFolder)) << "a second copy, for all users";
    }
    Uninstall(scope);
    SCOPED_TRACE("uninstalled");
    EXPECT_FALSE(Exists(scope.defaultFolder)) << "the folder it made, and its staging folder, go";
    ExpectNothingInstalled();
}

INSTANTIATE_TEST_SUITE_P(Table, AnInterruptedSetup, ::testing::ValuesIn(kInterruptions),
                         [](const auto& info) { return std::string(info.param.name); });

// Through the pages, too, the folder an interrupted install left is
// offered and taken over, not refused as someone else's.
TEST_F(Installed, ThroughItsPagesAfterAnInterruptedInstallItTakesOverTheFolder) {
    {
        const KillAt kill(L"files-moved");
        ASSERT_EQ(Execute(L"\"" + std::wstring(MURKLE_KILL_POINTS_SETUP) + L"\" /S"), kKilled);
    }
    long status = -1;
    std::jthread installing([&] { status = Install(L""); });
    Running setup(MURKLE_SETUP, kSetupTitle, Running::Title::Start);
    ASSERT_NE(setup.Window(), nullptr) << "no installer window";
    // Next, page after page (licence, users, folder), while it is there.
    HWND box = nullptr, start = nullptr;
    const std::wstring startText = L"Start murkle";
    probe::WaitFor(
        [&] {
            for (HWND found = nullptr; (found = FindWindowExW(nullptr, found, L"#32770", nullptr));)
                if (GetWindow(found, GW_OWNER) == setup.Window() && IsWindowVisible(found)) box = found;
            ControlSearch search{&startText};
            EnumChildWindows(setup.Window(), MatchControl, reinterpret_cast<LPARAM>(&search));
            start = search.found;
            HWND next = GetDlgItem(setup.Window(), IDOK);
            if (!box && !start && IsWindowEnabled(next) && probe::TextOf(next) != L"&Finish")
                PostMessageW(setup.Window(), WM_COMMAND, IDOK, 0);
            return box != nullptr || start != nullptr;
        },
        probe::patience, std::chrono::milliseconds(300));
    ASSERT_EQ(box, nullptr) << "the installer said: " << probe::Utf8(probe::BoxMessage(box));
    ASSERT_NE(start, nullptr) << "no last page";
    SendMessageW(start, BM_CLICK, 0, 0);  // murkle is not started
    PostMessageW(setup.Window(), WM_COMMAND, IDOK, 0);
    installing.join();
    EXPECT_EQ(status, kDone);
    ExpectInstalledIn(defaultFolder);
    Uninstall();
    EXPECT_FALSE(Exists(defaultFolder));
    ExpectNothingInstalled();
}

TEST_F(Installed, BothArchitecturesAreToldApartAndEachKeepsItsOwnShortcut) {
    if (!k64Bit) GTEST_SKIP() << "the 64-bit tree's run installs both";
    const char* other = std::getenv("MURKLE_OTHER_SETUP");
    if (!other || !Exists(probe::Utf16(other)))
        GTEST_SKIP() << "the 32-bit installer is not built (" << (other ? other : "MURKLE_OTHER_SETUP unset")
                     << "); build the windows-x86 preset";
    const std::wstring otherFolder = KnownFolder(CSIDL_PROGRAM_FILESX86) + L"\\murkle";
    const std::wstring otherShortcut = KnownFolder(CSIDL_COMMON_PROGRAMS) + L"\\murkle (32-bit).lnk";
    const std::wstring otherKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\murkle-x86";
    ASSERT_EQ(Install(L"/S"), 0);
    ASSERT_EQ(Execute(L"\"" + probe::Utf16(other) + L"\" /S"), 0) << "the 32-bit installer";
    {
        SCOPED_TRACE("both installed");
        EXPECT_EQ(RegistryKey(HKEY_LOCAL_MACHINE, kEntryKey, KEY_WOW64_64KEY).String(L"DisplayName"),
                  L"murkle (64-bit)");
        EXPECT_EQ(RegistryKey(HKEY_LOCAL_MACHINE, otherKey, KEY_WOW64_32KEY).String(L"DisplayName"),
                  L"murkle (32-bit)");
        EXPECT_EQ(ReadShortcut(shortcut).value_or(Shortcut{}).target, defaultFolder + L"\\murkle.exe");
        EXPECT_EQ(ReadShortcut(otherShortcut).value_or(Shortcut{}).target, otherFolder + L"\\murkle.exe");
    }
    const auto otherUninstall =
        RegistryKey(HKEY_LOCAL_MACHINE, otherKey, KEY_WOW64_32KEY).String(L"QuietUninstallString");
    ASSERT_TRUE(otherUninstall);
    EXPECT_EQ(ExecuteAndWaitForItsChildren(*otherUninstall), 0);
    {
        SCOPED_TRACE("the 32-bit copy removed: the 64-bit one keeps its shortcut and entry");
        EXPECT_FALSE(Exists(otherShortcut));
        EXPECT_FALSE(Exists(otherFolder));
        ExpectInstalledIn(defaultFolder);
    }
    Uninstall();
    ExpectNothingInstalled();
}

// ------------------------------------------------------------ failures

// The fixtures release_session.sh makes; a case that needs one the
// machine cannot give is skipped, saying why.
enum class Needs { Nothing, SmallDrive, ReadOnlyFolder };

std::wstring FixtureOrSkipReason(Needs needs, bool& available) {
    const char* path = std::getenv(needs == Needs::SmallDrive ? "MURKLE_SMALL_DRIVE" : "MURKLE_READ_ONLY_FOLDER");
    const char* why = std::getenv(needs == Needs::SmallDrive ? "MURKLE_NO_SMALL_DRIVE" : "MURKLE_NO_READ_ONLY_FOLDER");
    available = path && *path;
    return probe::Utf16(available ? path : why ? why : "release_session.sh did not make it");
}

// A file of `size` bytes, written out (a sparse file would take no room).
bool WriteFiller(const std::wstring& path, std::uint64_t size) {
    std::ofstream out(std::filesystem::path(path), std::ios::binary);
    const std::string block(64 * 1024, '\0');
    for (std::uint64_t left = size; left > 0 && out;) {
        const std::size_t now = static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()));
        out.write(block.data(), static_cast<std::streamsize>(now));
        left -= now;
    }
    return static_cast<bool>(out);
}

// What one failing case does to a machine, and what it must find after.
class AFailedInstall;
struct Failure {
    const char* name;
    bool installedBefore;  // murkle already in Program Files
    Needs needs;
    // Makes the case's state; returns the installer's arguments.
    std::function<std::wstring(AFailedInstall&)> prepare;
    long status;
    // Checks and undoes what `prepare` changed that the common checks
    // would not expect.
    std::function<void(AFailedInstall&)> after = nullptr;
};

void PrintTo(const Failure& failure, std::ostream* out) { *out << failure.name; }

class AFailedInstall : public Installed, public ::testing::WithParamInterface<Failure> {
public:
    // The folder is left as it was: the same names, the same bytes.
    void Watch(const std::wstring& folder) { watched[folder] = Snapshot(folder); }

    // Room for `bytes` and no more on the small drive.
    void LeaveRoomFor(std::uint64_t bytes) {
        ULARGE_INTEGER free{};
        ASSERT_TRUE(GetDiskFreeSpaceExW((fixture + L"\\").c_str(), &free, nullptr, nullptr));
        ASSERT_GT(free.QuadPart, bytes) << "the small drive is too small for this case";
        ASSERT_TRUE(WriteFiller(fixture + L"\\filler", free.QuadPart - bytes));
        made.push_back(fixture + L"\\filler");
    }

    // A folder of the user's own, with files they put there.
    std::wstring UsersFolder(const std::map<std::wstring, std::string>& files) {
        const std::wstring folder = KnownFolder(CSIDL_COMMON_DOCUMENTS) + L"\\My Tools";
        CreateDirectoryW(folder.c_str(), nullptr);
        for (const auto& [name, bytes] : files) {
            std::ofstream(std::filesystem::path(folder + L"\\" + name), std::ios::binary) << bytes;
            made.push_back(folder + L"\\" + name);
        }
        madeFolders.push_back(folder);
        return folder;
    }

    static std::uint64_t Pages(std::uint64_t bytes) { return (bytes + 4095) / 4096 * 4096; }

    std::wstring fixture;  // the small drive or the read-only folder
    std::string skip;      // why this machine cannot make the case
    HANDLE held = INVALID_HANDLE_VALUE;
    std::vector<std::wstring> made, madeFolders;

protected:
    void TearDown() override {
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        for (const auto& file : made) DeleteFileW(file.c_str());
        for (const auto& folder : madeFolders) RemoveDirectoryW(folder.c_str());
    }

    // Each file's name, size and a hash of its bytes (-1 for a folder).
    using Files = std::map<std::wstring, std::pair<long long, std::size_t>>;
    static Files Snapshot(const std::wstring& folder) {
        Files files;
        for (const auto& name : FolderContents(folder)) {
            const auto bytes = ReadBytes(folder + L"\\" + name);
            files[name] = bytes ? std::pair(static_cast<long long>(bytes->size()), std::hash<std::string>{}(*bytes))
                                : std::pair(-1LL, std::size_t{0});
        }
        return files;
    }

    std::map<std::wstring, Files> watched;
};

const Failure kFailures[] = {
    // A silent install that cannot write its files, or its uninstaller,
    // writes nothing else either.
    {"IntoAFolderItCannotWrite", false, Needs::ReadOnlyFolder,
     [](AFailedInstall& c) {
         c.Watch(c.fixture);
         return L"/S /D=" + c.fixture + L"\\murkle";
     },
     3},
    {"OntoADriveWithRoomForTheProgramButNotForTheUninstaller", false, Needs::SmallDrive,
     [](AFailedInstall& c) {
         c.LeaveRoomFor(c.Pages(Built().size()) + 3 * 4096);
         c.Watch(c.fixture);
         return L"/S /D=" + c.fixture + L"\\murkle";
     },
     3},
    {"OntoADriveThatFillsWhileTheProgramIsCopied", false, Needs::SmallDrive,
     [](AFailedInstall& c) {
         c.LeaveRoomFor(c.Pages(Built().size() / 2));
         c.Watch(c.fixture);
         return L"/S /D=" + c.fixture + L"\\murkle";
     },
     3},
    // Moving the installed copy where it cannot go leaves it where it was.
    {"MovingTheInstalledCopyIntoAFolderItCannotWrite", true, Needs::ReadOnlyFolder,
     [](AFailedInstall& c) {
         c.Watch(c.fixture);
         return L"/S /D=" + c.fixture + L"\\murkle";
     },
     3},
    {"MovingTheInstalledCopyOntoADriveThatFills", true, Needs::SmallDrive,
     [](AFailedInstall& c) {
         c.LeaveRoomFor(c.Pages(Built().size() / 2));
         c.Watch(c.fixture);
         return L"/S /D=" + c.fixture + L"\\murkle";
     },
     3},
    // A file of the user's with one of our names is never replaced.
    {"IntoAFolderWithTheUsersOwnReadme", false, Needs::Nothing,
     [](AFailedInstall& c) {
         const std::wstring folder = c.UsersFolder({{L"README.txt", "my own readme\r\n"}});
         c.Watch(folder);
         return L"/S /D=" + folder;
     },
     4},
    {"IntoAFolderWithTheUsersOwnLicence", false, Needs::Nothing,
     [](AFailedInstall& c) {
         const std::wstring folder = c.UsersFolder({{L"LICENSE.txt", "my own licence\r\n"}});
         c.Watch(folder);
         return L"/S /D=" + folder;
     },
     4},
    {"IntoAFolderWithAnotherProgramsUninstaller", false, Needs::Nothing,
     [](AFailedInstall& c) {
         const std::wstring folder = c.UsersFolder({{L"uninstall.exe", "another program's uninstaller"}});
         c.Watch(folder);
         return L"/S /D=" + folder;
     },
     4},
    // A /D= it cannot use is refused, not swapped for the default folder.
    {"WithAQuotedFolder", false, Needs::Nothing,
     [](AFailedInstall&) { return L"/S /D=\"" + KnownFolder(CSIDL_COMMON_DOCUMENTS) + L"\\My Tools\""; }, 4},
    {"WithForwardSlashes", false, Needs::Nothing,
     [](AFailedInstall&) {
         std::wstring folder = KnownFolder(CSIDL_COMMON_DOCUMENTS) + L"\\My Tools";
         std::replace(folder.begin(), folder.end(), L'\\', L'/');
         return L"/S /D=" + folder;
     },
     4},
    {"WithARelativeFolder", false, Needs::Nothing, [](AFailedInstall&) { return std::wstring(L"/S /D=Tools\\murkle"); },
     4},
    {"IntoTheTopOfADrive", false, Needs::Nothing, [](AFailedInstall&) { return std::wstring(L"/S /D=C:\\"); }, 4},
    {"OntoADriveThatDoesNotExist", false, Needs::Nothing,
     [](AFailedInstall&) { return std::wstring(L"/S /D=Q:\\murkle"); }, 4},
    {"IntoAPathThatIsAFile", false, Needs::Nothing,
     [](AFailedInstall& c) {
         const std::wstring folder = c.UsersFolder({{L"murkle", "a file, not a folder"}});
         c.Watch(folder);
         return L"/S /D=" + folder + L"\\murkle";
     },
     4},
    // A murkle.exe that cannot be replaced is no running murkle (8).
    {"OverAReadOnlyMurkleExe", true, Needs::Nothing,
     [](AFailedInstall& c) {
         const std::wstring exe = c.defaultFolder + L"\\murkle.exe";
         SetFileAttributesW(exe.c_str(), FILE_ATTRIBUTE_READONLY);
         // Wine keeps the attribute as the file's permission bits, which do
         // not stop root.
         HANDLE writable = CreateFileW(exe.c_str(), GENERIC_WRITE, 7, nullptr, OPEN_EXISTING, 0, nullptr);
         if (writable != INVALID_HANDLE_VALUE) {
             CloseHandle(writable);
             SetFileAttributesW(exe.c_str(), FILE_ATTRIBUTE_NORMAL);
             c.skip = "a read-only file is writable all the same here (Wine run as root)";
         }
         return std::wstring(L"/S");
     },
     3,
     [](AFailedInstall& c) { SetFileAttributesW((c.defaultFolder + L"\\murkle.exe").c_str(), FILE_ATTRIBUTE_NORMAL); }},
    {"OverAMurkleExeAnotherProgramHasOpen", true, Needs::Nothing,
     [](AFailedInstall& c) {
         c.held = CreateFileW((c.defaultFolder + L"\\murkle.exe").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                              nullptr);
         return std::wstring(L"/S");
     },
     3,
     [](AFailedInstall& c) {
         CloseHandle(c.held);
         c.held = INVALID_HANDLE_VALUE;
     }},
    // Over a newer murkle only when told to.
    {"OverANewerMurkle", true, Needs::Nothing,
     [](AFailedInstall&) {
         SetRegistryString(HKEY_LOCAL_MACHINE, kEntryKey, kOwnView, L"DisplayVersion", L"99.0.0");
         return std::wstring(L"/S");
     },
     5,
     [](AFailedInstall&) {
         EXPECT_EQ(RegistryKey(HKEY_LOCAL_MACHINE, kEntryKey, kOwnView).String(L"DisplayVersion"), L"99.0.0");
         SetRegistryString(HKEY_LOCAL_MACHINE, kEntryKey, kOwnView, L"DisplayVersion", L"" MURKLE_VERSION_TEXT);
     }},
    {"OverANewerMurkleWhenToldToGoOn", true, Needs::Nothing,
     [](AFailedInstall&) {
         SetRegistryString(HKEY_LOCAL_MACHINE, kEntryKey, kOwnView, L"DisplayVersion", L"99.0.0");
         return std::wstring(L"/S /AllowDowngrade");
     },
     0},
};

TEST_P(AFailedInstall, SaysSoAndLeavesTheMachineAsItWas) {
    const Failure& failure = GetParam();
    if (failure.needs != Needs::Nothing) {
        bool available = false;
        fixture = FixtureOrSkipReason(failure.needs, available);
        if (!available) GTEST_SKIP() << "skipped: " << probe::Utf8(fixture);
    }
    if (failure.installedBefore) {
        ASSERT_EQ(Install(L"/S"), 0);
        ExpectInstalledIn(defaultFolder);
    }
    const std::wstring arguments = failure.prepare(*this);
    if (HasFatalFailure()) return;
    if (!skip.empty()) {
        if (failure.installedBefore) Uninstall();
        GTEST_SKIP() << "skipped: " << skip;
    }
    EXPECT_EQ(Install(arguments), failure.status) << probe::Utf8(arguments);
    if (failure.after) failure.after(*this);
    for (const auto& [folder, files] : watched) {
        SCOPED_TRACE("in " + probe::Utf8(folder));
        EXPECT_EQ(Snapshot(folder), files) << "the files there changed";
    }
    if (failure.installedBefore) {
        SCOPED_TRACE("still installed as it was");
        ExpectInstalledIn(defaultFolder);
        Uninstall();
    } else {
        SCOPED_TRACE("nothing installed");
        EXPECT_FALSE(Exists(defaultFolder));
    }
    ExpectNothingInstalled();
}

INSTANTIATE_TEST_SUITE_P(Table, AFailedInstall, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        fprintf(stderr, "usage: release_test [gtest options] <folder the zip was unpacked into>\n");
        return 2;
    }
    unpacked = probe::Utf16(argv[1]);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const int result = RUN_ALL_TESTS();
    CoUninitialize();
    return result;
}
