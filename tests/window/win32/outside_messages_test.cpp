// What other programs, the shell and the system send the program's windows,
// sent from here as they would send it: the noise goes on and the program
// ends only when a close was accepted, always with 0.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "behaviours.hpp"
#include "program_test.hpp"

namespace {

using namespace probe;

constexpr wchar_t boxClass[] = L"#32770";

class Outside : public ProgramTest {
protected:
    // Starts the program (the test build if a fault is named) and waits for
    // its main window and text view.
    void Start(const wchar_t* fault = nullptr, const std::wstring& exe = {}) {
        StartShowing(Launch{exe.empty() ? (fault ? MURKLE_FAULTS_EXE : MURKLE_EXE) : exe, fault ? fault : L""});
    }

    // The number of the frame the view of `window` shows now, once it shows one.
    static int FrameOnShow(HWND window) {
        int frame = -1;
        WaitFor([&] {
            const std::wstring text = TextOf(ViewOf(window));
            for (int n = 1; n < 200; ++n)
                if (text == ExpectedViewText(n)) return (frame = n) > 0;
            return false;
        });
        return frame;
    }

    // The frames go on: the view shows the one after the present one, then
    // the next.
    void ExpectNoiseGoesOn() const { ExpectNoiseGoesOn(form); }
    static void ExpectNoiseGoesOn(HWND window) {
        const int frame = FrameOnShow(window);
        ASSERT_GT(frame, 0) << "the view shows no frame";
        EXPECT_TRUE(WaitFor([&] { return TextOf(ViewOf(window)) == ExpectedViewText(frame + 1); }))
            << "frame " << frame + 1;
        EXPECT_TRUE(WaitFor([&] { return TextOf(ViewOf(window)) == ExpectedViewText(frame + 2); }))
            << "frame " << frame + 2;
    }

    // The program is still up a while after something that must not end it.
    bool StaysUp() const {
        return !WaitFor([&] { return !program->Running(); }, 1500ms);
    }

    HWND WaitForBox() { return program->WaitForWindow(boxClass); }

    // For each loop of the desktop's that Alt, and Alt+Space then M, start (the
    // window menu's and the keyboard move's): a fresh program, the loop
    // running, then `whileItRuns`, which ends the program with a close.
    template <class Body>
    void InEachLoopOfTheDesktop(Body whileItRuns) {
        const struct {
            WPARAM command;
            DWORD mode;
            const char* name;
        } loops[] = {{SC_KEYMENU, GUI_INMENUMODE, "menu"}, {SC_MOVE, GUI_INMOVESIZE, "move"}};
        for (const auto& loop : loops) {
            SCOPED_TRACE(loop.name);
            ASSERT_NO_FATAL_FAILURE(Start());
            PostMessageW(form, WM_SYSCOMMAND, loop.command, 0);
            const auto running = [&] {
                GUITHREADINFO info{};
                info.cbSize = sizeof info;
                return GetGUIThreadInfo(program->ThreadId(), &info) && (info.flags & loop.mode);
            };
            ASSERT_TRUE(WaitFor(running)) << "the loop did not start";
            whileItRuns();
            PostMessageW(form, WM_CLOSE, 0, 0);
            EXPECT_EQ(program->WaitForExit(), 0);
            program.reset();
        }
    }

    // The program's GUI thread as the desktop sees it: its active window, its focus.
    GUITHREADINFO GuiThread() const {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        GetGUIThreadInfo(program->ThreadId(), &info);
        return info;
    }
};

TEST_F(Outside, ACloseToTheApplicationWindowWaitsForTheOpenBox) {
    // The second tick fails: its box is open over the window.
    ASSERT_NO_FATAL_FAILURE(Start(L"text-once"));
    const HWND box = program->WaitForWindow(boxClass);
    ASSERT_NE(box, nullptr);
    const HWND application = program->ApplicationWindow();
    ASSERT_NE(application, nullptr);

    PostMessageW(application, WM_CLOSE, 0, 0);
    EXPECT_TRUE(StaysUp());
    EXPECT_TRUE(IsWindow(box) && IsWindowVisible(box)) << "the box waits for its answer";
    EXPECT_TRUE(IsWindow(application));
    ExpectNoiseGoesOn();

    PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(box) && IsWindowEnabled(form); }));
    PostMessageW(application, WM_CLOSE, 0, 0);
    EXPECT_EQ(program->WaitForExit(), 0);
}

TEST_F(Outside, ACloseToTheViewLeavesItInPlace) {
    ASSERT_NO_FATAL_FAILURE(Start());
    PostMessageW(view, WM_CLOSE, 0, 0);
    ExpectNoiseGoesOn();
    EXPECT_TRUE(IsWindow(view));
    EXPECT_EQ(ViewOf(form), view);
    EXPECT_TRUE(program->Windows(boxClass).empty());
    PostMessageW(form, WM_CLOSE, 0, 0);
    EXPECT_EQ(program->WaitForExit(), 0);
}

TEST_F(Outside, AViewDestroyedUnderItsFormIsMadeAgainOnTheNextTick) {
    const Behaviour& expected = Expected();
    const std::wstring fault = Utf16(expected.Text("fault"));
    const auto [width, height] = expected.Size("client");
    // The test build destroys the view just before the second tick.
    ASSERT_NO_FATAL_FAILURE(Start(fault.c_str()));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(view); })) << "the view was not destroyed";
    HWND again = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (again = ViewOf(form)) != nullptr; })) << "no view again";
    EXPECT_TRUE(WaitFor([&] { return GuiThread().hwndFocus == again; }))
        << "the view made again while its form is active has no focus";
    EXPECT_EQ(GuiThread().hwndActive, form);
    EXPECT_GE(FrameOnShow(form), 2) << "the tick that found it gone shows its frame";
    EXPECT_EQ(ClientOf(again).right, width) << "made from its stored properties";
    EXPECT_EQ(ClientOf(again).bottom, height);
    EXPECT_EQ(GetWindowLongPtrW(again, GWL_STYLE) & (ES_MULTILINE | WS_BORDER), ES_MULTILINE);
    ExpectNoiseGoesOn();
    EXPECT_TRUE(program->Windows(boxClass).empty()) << "no failure to report";
    PostMessageW(form, WM_CLOSE, 0, 0);
    EXPECT_EQ(program->WaitForExit(), expected.Number("status"));
}

// The program's three windows, as another program finds them.
struct Targets {
    HWND application, form, view;
};

// Sends a window the message the desktop sends it only from DestroyWindow.
void SendLastMessage(HWND window) {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(window, WM_NCDESTROY, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
}

// Each hands one window something that must change nothing: a show request
// to the hidden window, or a copy of a window's last message, sent or posted
// from here, which is no news of its end (only its own thread destroys it).
TEST_F(Outside, ShowRequestsToTheHiddenWindowAndForeignLastMessagesChangeNothing) {
    const struct {
        const char* name;
        void (*send)(const Targets&);
    } cases[] = {
        {"SC_MAXIMIZE to the hidden window",
         [](const Targets& to) { PostMessageW(to.application, WM_SYSCOMMAND, SC_MAXIMIZE, 0); }},
        {"SC_RESTORE to the hidden window",
         [](const Targets& to) { PostMessageW(to.application, WM_SYSCOMMAND, SC_RESTORE, 0); }},
        {"SC_MINIMIZE to the hidden window",
         [](const Targets& to) { PostMessageW(to.application, WM_SYSCOMMAND, SC_MINIMIZE, 0); }},
        {"a position change showing the hidden window",
         [](const Targets& to) {
             SetWindowPos(to.application, HWND_TOP, 10, 10, 300, 200, SWP_SHOWWINDOW | SWP_NOACTIVATE);
         }},
        {"ShowWindow to the hidden window", [](const Targets& to) { ShowWindow(to.application, SW_SHOWNOACTIVATE); }},
        {"ShowWindow maximising the hidden window",
         [](const Targets& to) { ShowWindow(to.application, SW_SHOWMAXIMIZED); }},
        {"ShowWindow minimising the hidden window",
         [](const Targets& to) { ShowWindow(to.application, SW_SHOWMINNOACTIVE); }},
        {"WM_NCDESTROY sent to the view", [](const Targets& to) { SendLastMessage(to.view); }},
        {"WM_NCDESTROY sent to the hidden window", [](const Targets& to) { SendLastMessage(to.application); }},
        {"WM_NCDESTROY sent to the main window", [](const Targets& to) { SendLastMessage(to.form); }},
        {"WM_NCDESTROY posted to the view", [](const Targets& to) { PostMessageW(to.view, WM_NCDESTROY, 0, 0); }},
        {"WM_NCDESTROY posted to the hidden window",
         [](const Targets& to) { PostMessageW(to.application, WM_NCDESTROY, 0, 0); }},
        {"WM_NCDESTROY posted to the main window",
         [](const Targets& to) { PostMessageW(to.form, WM_NCDESTROY, 0, 0); }},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        ASSERT_NO_FATAL_FAILURE(Start());
        const HWND application = program->ApplicationWindow();
        ASSERT_NE(application, nullptr);
        ASSERT_TRUE(WaitFor([&] { return GuiThread().hwndFocus == view; }));

        each.send({application, form, view});
        // Two ticks later whatever was posted has been taken: timer messages
        // come only when nothing else waits.
        ExpectNoiseGoesOn();
        EXPECT_FALSE(IsWindowVisible(application)) << "the hidden window shows";
        EXPECT_FALSE(IsIconic(application) || IsZoomed(application)) << "the hidden window changed its state";
        EXPECT_TRUE(IsWindowVisible(form) && !IsIconic(form) && !IsZoomed(form));
        EXPECT_EQ(ClientOf(form).right, 320);
        EXPECT_EQ(ViewOf(form), view) << "the view was made again";
        EXPECT_EQ(FindWindowExW(form, view, L"Edit", nullptr), nullptr) << "a second view";
        EXPECT_EQ(GuiThread().hwndFocus, view) << "the view lost the focus";
        EXPECT_TRUE(program->Windows(boxClass).empty());

        PostMessageW(form, WM_CLOSE, 0, 0);
        EXPECT_EQ(program->WaitForExit(), 0);
        program.reset();
    }
}

TEST_F(Outside, LastMessagesPostedWhileABoxIsOpenChangeNothing) {
    // The second tick fails; its box's own loop takes what is posted now.
    ASSERT_NO_FATAL_FAILURE(Start(L"text-once"));
    const HWND box = WaitForBox();
    ASSERT_NE(box, nullptr);
    for (HWND window : {view, program->ApplicationWindow(), form}) PostMessageW(window, WM_NCDESTROY, 0, 0);
    // Frame 2 was refused; the ticks behind the box go on from frame 3.
    EXPECT_TRUE(WaitFor([&] { return TextOf(view) == ExpectedViewText(5); })) << "the noise stopped";

    PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(box) && IsWindowEnabled(form); }));
    ExpectNoiseGoesOn();
    EXPECT_EQ(ViewOf(form), view);
    EXPECT_EQ(GuiThread().hwndFocus, view);
    PostMessageW(form, WM_CLOSE, 0, 0);
    EXPECT_EQ(program->WaitForExit(), 0);
}

TEST_F(Outside, AnErrorBoxAnsweredWhileTheWindowIsMinimisedGivesItBackTheActivation) {
    for (const bool minimisedFirst : {true, false}) {
        SCOPED_TRACE(minimisedFirst ? "started minimised" : "minimised while the box is open");
        // The second tick fails: its box opens over the window.
        ASSERT_NO_FATAL_FAILURE(
            StartShowing(Launch{MURKLE_FAULTS_EXE, L"text-once", minimisedFirst ? SW_SHOWMINNOACTIVE : -1}));
        const HWND box = WaitForBox();
        ASSERT_NE(box, nullptr);
        if (!minimisedFirst) ShowWindow(form, SW_MINIMIZE);
        ASSERT_TRUE(WaitFor([&] { return IsIconic(form) != FALSE; }));

        PostMessageW(box, WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(box) && IsWindowEnabled(form); }));
        EXPECT_TRUE(WaitFor([&] { return GuiThread().hwndActive == form; }))
            << "the active window is " << Utf8(ClassOf(GuiThread().hwndActive));
        EXPECT_NE(GuiThread().hwndFocus, program->ApplicationWindow()) << "keys go to the hidden window";

        ShowWindow(form, SW_RESTORE);
        EXPECT_TRUE(WaitFor([&] { return GuiThread().hwndActive == form && GuiThread().hwndFocus == view; }))
            << "restored, the view has no focus";
        PostMessageW(form, WM_CLOSE, 0, 0);
        EXPECT_EQ(program->WaitForExit(), 0);
        program.reset();
    }
}

TEST_F(Outside, AMessageTheLoopCannotTakeDoesNotEndTheProgram) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // About a million UTF-16 characters: more than Wine carries between
    // processes, so that the program's GetMessage fails on each of them.
    const std::wstring huge(1u << 20, L'x');
    for (int i = 0; i < 2; ++i) {
        DWORD_PTR result = 0;
        SendMessageTimeoutW(form, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(huge.c_str()), SMTO_ABORTIFHUNG, 2000,
                            &result);
    }
    EXPECT_TRUE(StaysUp());
    ExpectNoiseGoesOn();
    EXPECT_EQ(TextOf(form), L"murkle");
    PostMessageW(form, WM_CLOSE, 0, 0);
    EXPECT_EQ(program->WaitForExit(), 0);
}

TEST_F(Outside, ACloseAcceptedInAModalLoopOfTheDesktopsEndsTheProgram) {
    // The window menu's loop would keep the thread; the keyboard move's
    // takes the quit message. The close comes while each runs.
    InEachLoopOfTheDesktop([] {});
}

TEST_F(Outside, LastMessagesPostedInAModalLoopOfTheDesktopChangeNothing) {
    // They take what is posted while they run, as a box's loop does.
    InEachLoopOfTheDesktop([&] {
        for (HWND window : {view, program->ApplicationWindow(), form}) PostMessageW(window, WM_NCDESTROY, 0, 0);
        ExpectNoiseGoesOn();
        EXPECT_EQ(ViewOf(form), view) << "the view was made again";
    });
}

// A copy of murkle.exe, alone in a folder of its own so that it keeps its
// title, whose form description is `change`d; deleted with this object.
class ModifiedCopy {
public:
    template <class Change>
    explicit ModifiedCopy(Change change) {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        folder_ = std::wstring(temp) + L"murkle-modified-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(folder_.c_str(), nullptr);
        path_ = folder_ + L"\\murkle.exe";
        if (!CopyFileW(MURKLE_EXE, path_.c_str(), FALSE)) return;
        const std::string description = change(Description());
        HANDLE update = BeginUpdateResourceW(path_.c_str(), FALSE);
        if (!update) return;
        const BOOL replaced = UpdateResourceW(
            update, MAKEINTRESOURCEW(10) /* RT_RCDATA */, L"TFORM1", MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
            const_cast<char*>(description.data()), static_cast<DWORD>(description.size()));
        ready_ = EndUpdateResourceW(update, !replaced) && replaced && Description() == description;
    }
    ~ModifiedCopy() {
        DeleteFileW(path_.c_str());
        RemoveDirectoryW(folder_.c_str());
    }
    ModifiedCopy(const ModifiedCopy&) = delete;
    ModifiedCopy& operator=(const ModifiedCopy&) = delete;

    bool Ready() const { return ready_; }
    const std::wstring& Path() const { return path_; }

    // The form description the copy carries.
    std::string Description() const {
        HMODULE module =
            LoadLibraryExW(path_.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        if (!module) return {};
        std::string text;
        if (HRSRC found = FindResourceW(module, L"TFORM1", MAKEINTRESOURCEW(10)))
            text.assign(static_cast<const char*>(LockResource(LoadResource(module, found))),
                        SizeofResource(module, found));
        FreeLibrary(module);
        return text;
    }

private:
    std::wstring folder_, path_;
    bool ready_ = false;
};

// The description without one of its objects (one with no objects inside).
std::string WithoutObject(std::string description, const std::string& header) {
    const std::size_t begin = description.find(header);
    if (begin == std::string::npos) return description;
    const std::size_t end = description.find('\n', description.find("\n  end", begin) + 1);
    return description.erase(begin, end + 1 - begin);
}

TEST_F(Outside, AFormDescriptionWithoutTheViewFailsInABox) {
    const ModifiedCopy copy(
        [](const std::string& description) { return WithoutObject(description, "  object Memo1: TMemo"); });
    ASSERT_TRUE(copy.Ready()) << "cannot replace the copy's form description";
    ASSERT_EQ(copy.Description().find("Memo1"), std::string::npos);
    ASSERT_NE(copy.Description().find("object Timer1"), std::string::npos);

    program = std::make_unique<Program>(Launch{copy.Path()});
    const HWND box = WaitForBox();
    ASSERT_NE(box, nullptr) << "no error box";
    EXPECT_EQ(BoxMessage(box), Utf16("Form1 の読み込み中のエラー : フィールド Memo1 のコンポーネントが見つかりません"));
    EXPECT_EQ(TextOf(box), L"murkle");
    EXPECT_TRUE(program->Windows(L"TForm1").empty()) << "no window is shown";
    EXPECT_FALSE(WaitFor([&] { return program->Windows(boxClass).size() > 1; }, 1500ms)) << "one box";
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(program->WaitForExit(), 0);
}

TEST_F(Outside, TheSessionsEndIsAnsweredAndEndsTheProgramWithZero) {
    for (const wchar_t* fault : {static_cast<const wchar_t*>(nullptr), L"text-once"}) {
        SCOPED_TRACE(fault ? "with an error box open" : "with no box open");
        ASSERT_NO_FATAL_FAILURE(Start(fault));
        if (fault) {
            ASSERT_NE(WaitForBox(), nullptr);
        }
        // As the system does: first ask every top-level window, then tell it.
        for (HWND window : program->TopLevelWindows()) {
            DWORD_PTR answer = FALSE;
            EXPECT_TRUE(SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer))
                << "no answer from " << Utf8(ClassOf(window));
            EXPECT_TRUE(answer) << Utf8(ClassOf(window)) << " objects to the session's end";
        }
        EXPECT_TRUE(program->Running());
        if (fault) {
            EXPECT_EQ(program->Windows(boxClass).size(), 1u) << "asking closes nothing";
        }
        for (HWND window : program->TopLevelWindows()) {
            DWORD_PTR ignored = 0;
            SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
        }
        EXPECT_EQ(program->WaitForExit(), 0);
        program.reset();
    }
}

TEST_F(Outside, TwoInstancesRunSideBySideAndEndApart) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Program second(Launch{MURKLE_EXE});
    const HWND secondForm = second.WaitForWindow(L"TForm1");
    ASSERT_NE(secondForm, nullptr);
    ASSERT_NE(secondForm, form);
    // Each has a generator of its own, and shows the whole sequence.
    ExpectNoiseGoesOn(secondForm);
    ExpectNoiseGoesOn(form);

    PostMessageW(secondForm, WM_CLOSE, 0, 0);
    EXPECT_EQ(second.WaitForExit(), 0);
    EXPECT_TRUE(program->Running());
    ExpectNoiseGoesOn();
    PostMessageW(form, WM_CLOSE, 0, 0);
    EXPECT_EQ(program->WaitForExit(), 0);
}

// taskkill without /f, the system's own: it posts WM_CLOSE to every
// top-level window of the process. Its exit code, or -1.
long Taskkill(DWORD process) {
    // The taskkill of our own width: a 32-bit one cannot see 64-bit processes.
    std::wstring commandLine = L"taskkill /pid " + std::to_wstring(process);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(L"C:\\windows\\system32\\taskkill.exe", commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &info))
        return -1;
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(info.hProcess, 20000) == WAIT_OBJECT_0) GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return static_cast<long>(code);
}

TEST_F(Outside, TaskkillEndsItWithZero) {
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(Taskkill(program->Id()), 0);
    EXPECT_EQ(program->WaitForExit(), 0);
}

[[maybe_unused]] const bool unchecked = RegisterUncheckedBehaviours<Outside>("Outside");

}  // namespace
