// Test builds of the program that fail on purpose (fault_injection.cpp): each
// failure reaches the user in an error box, and nothing else is lost. What
// every desktop does alike is expected as behaviours.json says.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "behaviours.hpp"
#include "program_test.hpp"

namespace {

using namespace probe;

constexpr wchar_t boxClass[] = L"#32770";

class Failure : public ProgramTest {
protected:
    void Start(const wchar_t* fault, const std::wstring& exe = MURKLE_FAULTS_EXE) {
        program = std::make_unique<Program>(Launch{exe, fault});
    }

    // Starts the test build and waits for its main window and text view.
    void StartShowing(const wchar_t* fault) { ProgramTest::StartShowing(Launch{MURKLE_FAULTS_EXE, fault}); }

    HWND WaitForBox() { return program->WaitForWindow(boxClass); }

    // An error box: `buttons` (OK, which Dismiss presses, among them), the
    // stop icon, the application's title.
    void ExpectErrorBox(HWND box, const std::wstring& message, const std::vector<std::string>& buttons,
                        const std::wstring& title = L"murkle_faults") {
        ASSERT_NE(box, nullptr) << "no error box";
        EXPECT_EQ(BoxMessage(box), message);
        EXPECT_EQ(TextOf(box), title);
        std::vector<std::string> shown;
        for (HWND button = FindWindowExW(box, nullptr, L"Button", nullptr); button;
             button = FindWindowExW(box, button, L"Button", nullptr)) {
            if (!IsWindowVisible(button)) continue;
            std::wstring caption = TextOf(button);
            caption.erase(std::remove(caption.begin(), caption.end(), L'&'), caption.end());  // a mnemonic's mark
            shown.push_back(Utf8(caption));
        }
        EXPECT_EQ(shown, buttons);
        EXPECT_NE(GetDlgItem(box, IDOK), nullptr);
        // The stop icon is a red disc: a quarter of its pixels and more are
        // red, where the warning's yellow triangle has a few at its rim and
        // the information's blue disc none.
        int red = 0, all = 0;
        for (HWND icon = FindWindowExW(box, nullptr, L"Static", nullptr); icon && all == 0;
             icon = FindWindowExW(box, icon, L"Static", nullptr)) {
            if ((GetWindowLongPtrW(icon, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) continue;
            WaitFor(
                [&] {
                    const Screenshot shot = CaptureClient(icon);
                    all = static_cast<int>(shot.pixels.size());
                    red = static_cast<int>(std::count_if(shot.pixels.begin(), shot.pixels.end(), [](std::uint32_t p) {
                        return (p >> 16) > 0xC0 && (p >> 8 & 0xFF) < 0x60 && (p & 0xFF) < 0x60;
                    }));
                    return all > 0 && red * 4 >= all;
                },
                3000ms);
        }
        ASSERT_GT(all, 0) << "no icon";
        EXPECT_GE(red * 4, all) << "the error icon: " << red << " of its " << all << " pixels are red";
    }

    static void Dismiss(HWND box) { PostMessageW(box, WM_COMMAND, IDOK, 0); }

    bool Gone(HWND window) const { return !IsWindow(window) || !IsWindowVisible(window); }
};

TEST_F(Failure, AFailureAtTheEntryShowsOneBoxAndNoWindow) {
    const Behaviour& expected = Expected();
    const std::wstring title = Utf16(expected.Text("title"));
    const auto cases = FailureCases("entry");
    ASSERT_FALSE(cases.empty()) << "behaviours.json has no such failures";
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.fault);
        const std::wstring fault = Utf16(c.fault);
        Start(fault.c_str());
        HWND box = WaitForBox();
        ExpectErrorBox(box, c.message, expected.List("buttons"), title);
        EXPECT_TRUE(program->Windows(L"TForm1").empty()) << "the main window is never made visible";
        EXPECT_EQ(program->Windows(boxClass).size(), 1u);
        Dismiss(box);
        EXPECT_EQ(program->WaitForExit(), expected.Number("status"));
        program.reset();
    }
}

TEST_F(Failure, AFailureInATickKeepsTheTextAndTheNoiseGoesOnUnderTheBox) {
    const Behaviour& expected = Expected();
    const std::wstring title = Utf16(expected.Text("title"));
    const std::chrono::milliseconds threeTicks(3 * expected.Number("tick"));
    const auto cases = FailureCases("tick");
    ASSERT_FALSE(cases.empty()) << "behaviours.json has no such failures";
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.fault);
        const std::wstring fault = Utf16(c.fault);
        ASSERT_NO_FATAL_FAILURE(StartShowing(fault.c_str()));
        HWND box = WaitForBox();
        ExpectErrorBox(box, c.message, expected.List("buttons"), title);
        // The view keeps the first frame until the tick after the failed one,
        // which a loaded machine may have shown by now: never the failed
        // frame, never an empty view.
        const std::wstring kept = TextOf(view);
        EXPECT_TRUE(kept == ExpectedViewText(1) || kept == ExpectedViewText(c.next)) << "the view keeps its text";
        // A failed frame build drew nothing from the generator, a refused
        // frame used its draws: the table says which frame comes next.
        EXPECT_TRUE(WaitFor([&] { return TextOf(view) == ExpectedViewText(c.next); })) << "the noise goes on";

        // While the box is open the main window takes no input and cannot be closed.
        EXPECT_FALSE(IsWindowEnabled(form)) << "the box is modal";
        PostMessageW(form, WM_CLOSE, 0, 0);
        EXPECT_FALSE(WaitFor([&] { return !program->Running(); }, threeTicks));
        Dismiss(box);
        EXPECT_TRUE(WaitFor([&] { return Gone(box) && IsWindowEnabled(form); }));
        const std::wstring shown = TextOf(view);
        EXPECT_TRUE(WaitFor([&] { return TextOf(view) != shown; })) << "the next tick refills the view";
        EXPECT_EQ(program->Windows(boxClass).size(), 0u) << "one failure, one box";
        PostMessageW(form, WM_CLOSE, 0, 0);
        EXPECT_EQ(program->WaitForExit(), expected.Number("status"));
        program.reset();
    }
}

TEST_F(Failure, ARecurringFailureStacksBoxesThatCloseNewestFirst) {
    const Behaviour& expected = Expected();
    const std::wstring fault = Utf16(expected.Text("fault")), message = MessageOf(expected.Text("like"));
    const std::size_t stacked = static_cast<std::size_t>(expected.Number("boxes"));
    const int least = expected.Size("period").first;
    const auto launched = Clock::now();
    ASSERT_NO_FATAL_FAILURE(StartShowing(fault.c_str()));
    // A box a tick, from the second on: the n-th box cannot be open before
    // n + 1 ticks have passed since the program was started.
    std::size_t early = 0;
    long long at = 0;
    ASSERT_TRUE(WaitFor([&] {
        const std::size_t open = program->Windows(boxClass).size();
        const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - launched).count();
        if (early == 0 && static_cast<long long>(open + 1) * least > since) {
            early = open;
            at = since;
        }
        return open >= stacked;
    }));
    EXPECT_EQ(early, 0u) << early << " boxes open " << at << " ms after the start: more than one a tick";
    std::vector<HWND> boxes = program->Windows(boxClass);
    for (HWND box : boxes) EXPECT_EQ(BoxMessage(box), message);
    // Only the newest box takes input; the others wait under it.
    int enabled = 0;
    for (HWND box : boxes) enabled += IsWindowEnabled(box) ? 1 : 0;
    EXPECT_EQ(enabled, 1);
    EXPECT_FALSE(IsWindowEnabled(form));

    // Dismiss the newest ones as fast as they come, down to none.
    const int before = static_cast<int>(boxes.size());
    int dismissed = 0;
    for (int round = 0; round < 200 && !program->Windows(boxClass).empty(); ++round) {
        for (HWND box : program->Windows(boxClass))
            if (IsWindowEnabled(box)) {
                Dismiss(box);
                WaitFor([&] { return Gone(box); }, 2000ms);
                ++dismissed;
            }
    }
    EXPECT_GE(dismissed, before);
    EXPECT_TRUE(program->Running());
}

TEST_F(Failure, BoxesStackOnlyUpToABoundAndTheProgramLivesOn) {
    // Each open box is a modal loop nested on the thread's stack; beyond 32
    // a recurring failure opens no more until the user dismisses some.
    const Behaviour& expected = Expected();
    const std::size_t bound = static_cast<std::size_t>(expected.Number("bound"));
    Start(Utf16(expected.Text("fault")).c_str());
    ASSERT_TRUE(WaitFor([&] { return program->Windows(boxClass).size() >= bound; }, 60s));
    EXPECT_FALSE(WaitFor([&] { return program->Windows(boxClass).size() > bound; }, 3s));
    EXPECT_TRUE(program->Running());

    HWND newest = nullptr;
    for (HWND box : program->Windows(boxClass))
        if (IsWindowEnabled(box)) newest = box;
    ASSERT_NE(newest, nullptr);
    Dismiss(newest);
    ASSERT_TRUE(WaitFor([&] { return Gone(newest); }));
    EXPECT_TRUE(WaitFor([&] {
        const auto boxes = program->Windows(boxClass);
        return boxes.size() == bound && std::find(boxes.begin(), boxes.end(), newest) == boxes.end();
    })) << "the next failure is shown again";
}

TEST_F(Failure, TheBoxIsTitledAfterTheExecutablesName) {
    const Behaviour& expected = Expected();
    const std::wstring name = Utf16(expected.Text("copy")), fault = Utf16(expected.Text("fault"));
    // A renamed copy, with a name outside ASCII, in a folder of its own.
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring copy = std::wstring(folder) + name + L".exe";
    // Wine spells a file's name on the Unix side in the character set of the
    // Unix locale, which must hold the name: UTF-8 (platform/src/win32/wine-emulator.sh
    // sees to it; under the C locale it is ASCII).
    ASSERT_TRUE(CopyFileW(MURKLE_FAULTS_EXE, copy.c_str(), FALSE))
        << "error " << GetLastError() << ": is the Unix locale's character set UTF-8?";
    {
        Start(fault.c_str(), copy);
        HWND box = WaitForBox();
        ExpectErrorBox(box, MessageOf(expected.Text("fault")), expected.List("buttons"), name);
        Dismiss(box);
        EXPECT_EQ(program->WaitForExit(), expected.Number("status"));
        program.reset();
    }
    DeleteFileW(copy.c_str());
}

TEST_F(Failure, JapaneseReadsRightUnderANonJapaneseCodePage) {
    EXPECT_NE(GetACP(), 932u) << "this check wants a desktop whose code page is not Japanese";
    Start(L"memory-once");
    HWND box = WaitForBox();
    ExpectErrorBox(box, MessageOf("memory-once"), {"OK"});
    Dismiss(box);
}

[[maybe_unused]] const bool unchecked = RegisterUncheckedBehaviours<Failure>("Failure");

}  // namespace
