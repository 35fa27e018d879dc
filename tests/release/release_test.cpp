// The release as a Windows user meets it: the portable zip unpacked and
// started; the installer's first page; and the installer run silently, as
// package managers run it: installed, checked, started from the Start menu,
// installed again and removed, into Program Files and into a folder of the
// user's own, and neither while murkle runs. Each architecture's test runs
// its own architecture's release, in a Wine prefix of its own
// (release_session.sh, which also unpacks the zip and passes the folder it
// went to).
#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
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
const std::wstring kUninstallKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\murkle";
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

TEST(Installer, AsksForAnAdministratorsRights) {
    // Per machine: Windows elevates it before it starts.
    HMODULE setup = LoadLibraryExW(MURKLE_SETUP, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(setup, nullptr);
    HRSRC found = FindResourceW(setup, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24) /* RT_MANIFEST */);
    ASSERT_NE(found, nullptr);
    const std::string manifest(static_cast<const char*>(LockResource(LoadResource(setup, found))),
                               SizeofResource(setup, found));
    FreeLibrary(setup);
    EXPECT_NE(manifest.find("level=\"requireAdministrator\""), std::string::npos) << manifest;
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
    EXPECT_EQ(version->fileDescription,
              std::wstring(L"murkle ") + L"" MURKLE_VERSION_TEXT + (k64Bit ? L" (64-bit)" : L" (32-bit)") + L" Setup");
}

TEST(Installer, ShowsMurklesLicenceFirst) {
    ASSERT_TRUE(OpenAsTheShellDoes(MURKLE_SETUP));
    Running setup(
        MURKLE_SETUP,
        std::wstring(L"murkle ") + L"" MURKLE_VERSION_TEXT + (k64Bit ? L" (64-bit)" : L" (32-bit)") + L" Setup",
        Running::Title::Start);  // and then the page's own caption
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

class Installed : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(RegistryKey(HKEY_LOCAL_MACHINE, kUninstallKey, kOwnView).Exists())
            << "murkle is already installed in this prefix";
        ASSERT_FALSE(Exists(shortcut));
    }

    static long Install(const std::wstring& arguments) {
        return Execute(L"\"" + std::wstring(MURKLE_SETUP) + L"\" " + arguments);
    }

    // The installed copy in `folder`, as the installer leaves it.
    void ExpectInstalledIn(const std::wstring& folder, const Names& alsoThere = {}) {
        Names expected{L"LICENSE.txt", L"README.txt", L"murkle.exe", L"uninstall.exe"};
        expected.insert(expected.end(), alsoThere.begin(), alsoThere.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(FolderContents(folder), expected);
        ExpectTheShippedFiles(folder);

        const auto link = ReadShortcut(shortcut);
        ASSERT_TRUE(link) << "no shortcut " << probe::Utf8(shortcut);
        EXPECT_EQ(link->target, folder + L"\\murkle.exe");
        EXPECT_EQ(link->arguments, L"");
        EXPECT_EQ(link->workingFolder, folder);
        EXPECT_EQ(FolderContents(KnownFolder(CSIDL_COMMON_PROGRAMS)).size(), programsBefore.size() + 1)
            << "one shortcut, in no folder of its own";

        const RegistryKey entry(HKEY_LOCAL_MACHINE, kUninstallKey, kOwnView);
        ASSERT_TRUE(entry.Exists()) << "no uninstall entry in the program's own registry view";
        EXPECT_EQ(entry.ValueNames(),
                  (Names{L"DisplayIcon", L"DisplayName", L"DisplayVersion", L"EstimatedSize", L"InstallLocation",
                         L"NoModify", L"NoRepair", L"Publisher", L"QuietUninstallString", L"UninstallString"}));
        EXPECT_EQ(entry.String(L"DisplayName"), L"murkle");
        EXPECT_EQ(entry.String(L"DisplayVersion"), L"" MURKLE_VERSION_TEXT);
        EXPECT_EQ(entry.String(L"Publisher"), L"the murkle developers");
        EXPECT_EQ(entry.String(L"DisplayIcon"), folder + L"\\murkle.exe");
        EXPECT_EQ(entry.String(L"InstallLocation"), folder);
        EXPECT_EQ(entry.String(L"UninstallString"), L"\"" + folder + L"\\uninstall.exe\"");
        EXPECT_EQ(entry.String(L"QuietUninstallString"), L"\"" + folder + L"\\uninstall.exe\" /S");
        EXPECT_EQ(entry.Dword(L"NoModify"), 1u);
        EXPECT_EQ(entry.Dword(L"NoRepair"), 1u);
        const std::size_t shippedKiB = (Built().size() + 2 * 1024) / 1024;
        const auto size = entry.Dword(L"EstimatedSize");
        ASSERT_TRUE(size);
        EXPECT_GE(*size, shippedKiB - 1);
        EXPECT_LE(*size, shippedKiB + 8);

        EXPECT_FALSE(RegistryKey(HKEY_LOCAL_MACHINE, kUninstallKey, kOtherView).Exists())
            << "an uninstall entry in the other architecture's registry view";
    }

    // Removes it as Add/Remove Programs or a package manager does, with the
    // entry's own command, and waits for the copy of itself that the
    // uninstaller hands its work to.
    void Uninstall() {
        const auto command = RegistryKey(HKEY_LOCAL_MACHINE, kUninstallKey, kOwnView).String(L"QuietUninstallString");
        ASSERT_TRUE(command);
        EXPECT_EQ(ExecuteAndWaitForItsChildren(*command), 0);
    }

    void ExpectNothingLeft() {
        EXPECT_FALSE(RegistryKey(HKEY_LOCAL_MACHINE, kUninstallKey, kOwnView).Exists());
        EXPECT_FALSE(RegistryKey(HKEY_LOCAL_MACHINE, kUninstallKey, kOtherView).Exists());
        EXPECT_FALSE(Exists(shortcut));
        EXPECT_EQ(FolderContents(KnownFolder(CSIDL_COMMON_PROGRAMS)), programsBefore);
        EXPECT_EQ(FolderContents(programFiles), programFilesBefore);
    }

    // The Program Files of the installer's architecture: this test's own.
    const std::wstring programFiles = KnownFolder(CSIDL_PROGRAM_FILES);
    const std::wstring defaultFolder = programFiles + L"\\murkle";
    const std::wstring shortcut = KnownFolder(CSIDL_COMMON_PROGRAMS) + L"\\murkle.lnk";
    const Names programsBefore = FolderContents(KnownFolder(CSIDL_COMMON_PROGRAMS));
    const Names programFilesBefore = FolderContents(programFiles);
};

TEST_F(Installed, SilentlyIntoProgramFilesStartsFromTheStartMenuReinstallsAndRemovesItAll) {
    ASSERT_FALSE(Exists(defaultFolder));
    ASSERT_EQ(Install(L"/S"), 0);
    {
        SCOPED_TRACE("installed");
        ExpectInstalledIn(defaultFolder);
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
    ExpectNothingLeft();
}

// What cannot be replaced or removed is not skipped and reported done: a
// silent run stops with status 2 and changes nothing; once murkle is closed
// both work.
TEST_F(Installed, WhileMurkleRunsNeitherReinstallingNorRemovingItPretendsToSucceed) {
    const std::wstring exe = defaultFolder + L"\\murkle.exe";
    ASSERT_EQ(Install(L"/S"), 0);
    {
        ASSERT_TRUE(OpenAsTheShellDoes(shortcut));
        Running program(exe, L"murkle");
        ASSERT_NE(program.Window(), nullptr) << "murkle did not start from the Start menu";

        EXPECT_EQ(Install(L"/S"), 2) << "installing again over the running copy";
        {
            SCOPED_TRACE("after installing again while it runs");
            ExpectInstalledIn(defaultFolder);
        }
        Uninstall();
        {
            SCOPED_TRACE("after removing it while it runs");
            ExpectInstalledIn(defaultFolder);
        }
        {
            SCOPED_TRACE("removing it by hand while it runs");
            // Run in place (_?=), not through the copy of itself it would
            // otherwise hand over to, so that its window and status are its own.
            const std::wstring uninstaller = defaultFolder + L"\\uninstall.exe";
            long status = -1;
            std::jthread uninstalling([&] { status = Execute(L"\"" + uninstaller + L"\" _?=" + defaultFolder); });
            Running box(uninstaller, L"murkle Uninstall");
            ASSERT_NE(box.Window(), nullptr) << "no box from the uninstaller";
            EXPECT_EQ(probe::BoxMessage(box.Window()),
                      L"murkle is running from " + defaultFolder + L".\r\n\r\nPlease close it, then choose Retry.");
            PostMessageW(box.Window(), WM_COMMAND, IDCANCEL, 0);
            uninstalling.join();
            EXPECT_EQ(status, 2) << "the uninstaller, cancelled";
            ExpectInstalledIn(defaultFolder);
        }
        EXPECT_EQ(program.CloseAndWait(), 0);
    }
    ASSERT_EQ(Install(L"/S"), 0) << "installing again once it is closed";
    ExpectInstalledIn(defaultFolder);
    Uninstall();
    SCOPED_TRACE("uninstalled once it is closed");
    EXPECT_FALSE(Exists(defaultFolder));
    ExpectNothingLeft();
}

TEST_F(Installed, IntoAFolderOfTheUsersOwnKeepsTheirFileThere) {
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
    Uninstall();
    SCOPED_TRACE("uninstalled");
    EXPECT_FALSE(Exists(other));
    EXPECT_EQ(FolderContents(folder), Names{L"notes.txt"});
    EXPECT_EQ(ReadBytes(own), "mine\r\n");
    ExpectNothingLeft();

    DeleteFileW(own.c_str());
    RemoveDirectoryW(folder.c_str());
}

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
