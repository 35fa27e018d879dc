// The main form built from its stored description, against a stand-in desktop:
// construction order, what each component asks of the desktop, ticks, and
// what is left when something fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "fake_desktop.hpp"
#include "murkel1.h"

namespace {

using fake_desktop::Desktop;

// Both colours carry System::None, so comparing against them also checks that the colour was given
// as plain RGB and not as a system colour.
constexpr backend::Color black{backend::Color::System::None, 0, 0, 0};
constexpr backend::Color aqua{backend::Color::System::None, 0, 255, 255};

// Reads the form's stored description from the path the build defines. Binary mode keeps the line
// ends as stored, since the text is handed to the reader unchanged; a file that cannot be opened
// gives an empty string.
std::string FormDescription() {
    std::ifstream in(MURKLE_FORM_DESCRIPTION, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives the first window of the kind in the desktop's list, or null if there is none. The pointer
// is borrowed: it is of no use once the form is gone, so look it up again after each Create().
backend::NativeWindow* WindowOfKind(backend::NativeWindow::Kind kind) {
    for (backend::NativeWindow* w : Desktop().windows)
        if (w->kind == kind) return w;
    return nullptr;
}

// Each test starts from a reset desktop that holds the form's description but no form yet.
// Create() is left to the test, so that it can first change the desktop: refuse timers, set the
// density or replace the description. Tests then act as the desktop would, through the window's
// events and fake_desktop::Tick(), and read the results from the recorded windows, timers and
// measured fonts.
class MainForm : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset has to come first, because the description stored below must outlast it.
        fake_desktop::Reset();
        Application->Initialize();
        Desktop().resources["TFORM1"] = FormDescription();
    }
    void TearDown() override {
        // The form goes before the lists are checked, so they show what its destruction left. When
        // construction failed, form is already null and the same checks cover what the failed
        // constructor left behind.
        form.reset();
        EXPECT_TRUE(Desktop().windows.empty()) << "windows left behind";
        EXPECT_TRUE(Desktop().timers.empty()) << "timers left running";
    }
    // If the constructor throws, the assignment never happens and form stays null.
    void Create() { form = std::make_unique<TForm1>(nullptr); }

    std::unique_ptr<TForm1> form;
};

TEST_F(MainForm, IsBuiltAsItsDescriptionSaysThenSizedTo320By240) {
    Create();
    ASSERT_NE(form->Memo1, nullptr);
    ASSERT_NE(form->Timer1, nullptr);
    EXPECT_EQ(form->Memo1->Owner(), form.get());
    EXPECT_EQ(form->Memo1->Parent(), form.get());
    EXPECT_EQ(form->Timer1->Owner(), form.get());
    EXPECT_EQ(form->Name(), "Form1");

    backend::NativeWindow* window = WindowOfKind(backend::NativeWindow::Kind::Form);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->form.className, "TForm1");
    EXPECT_EQ(window->form.caption, "murkle");
    EXPECT_EQ(window->form.color, black);
    EXPECT_FALSE(window->form.sizeable);
    EXPECT_TRUE(window->form.systemMenu && window->form.minimizeBox && window->form.maximizeBox);
    // window->form keeps what was asked for when the window was made, while window->clientWidth is
    // its present size: 278 at creation, 320 after construction.
    EXPECT_EQ(window->form.clientWidth, 278) << "the stored size comes first";
    EXPECT_EQ(window->clientWidth, 320);
    EXPECT_EQ(window->clientHeight, 240);
    EXPECT_FALSE(window->visible);

    backend::NativeWindow* edit = WindowOfKind(backend::NativeWindow::Kind::Edit);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->parent, window);
    EXPECT_EQ(edit->bounds.width, 320) << "the view follows the client area";
    EXPECT_EQ(edit->bounds.height, 240);
    EXPECT_FALSE(edit->edit.border);
    EXPECT_FALSE(edit->edit.clientEdge);
    EXPECT_EQ(edit->edit.color, black);
    EXPECT_EQ(edit->edit.textColor, aqua);
    EXPECT_EQ(edit->edit.font.name, "Consolas");
    EXPECT_EQ(edit->edit.font.height, 19);
    EXPECT_EQ(edit->edit.font.measure, backend::Font::Measure::Character) << "the em, without internal leading";
    EXPECT_EQ(edit->edit.font.charset, backend::Font::Charset::Western);
    EXPECT_FALSE(edit->edit.wordWrap);
    EXPECT_FALSE(edit->edit.horizontalScrollBar || edit->edit.verticalScrollBar);
    EXPECT_FALSE(edit->edit.readOnly);
    EXPECT_TRUE(edit->edit.wantReturns);
    EXPECT_FALSE(edit->edit.wantTabs);
    EXPECT_EQ(edit->edit.maxLength, 0);
    EXPECT_EQ(edit->edit.text, "") << "the view starts empty";

    ASSERT_EQ(Desktop().timers.size(), 1u) << "the timer runs from construction on";
    EXPECT_EQ(Desktop().timers.begin()->second, 500u);
}

TEST_F(MainForm, EachTickReplacesTheWholeTextWithANewFrame) {
    Create();
    backend::NativeWindow* edit = WindowOfKind(backend::NativeWindow::Kind::Edit);
    // Put straight into the window, so a tick that appended or kept anything would show.
    edit->edit.text = "typed by the user";

    std::srand(7);
    fake_desktop::Tick();
    // Seeding again with 7 makes the expected frame from the same draws the tick used. It also
    // leaves the generator just past that frame, so the next tick draws further values and must
    // differ.
    std::srand(7);
    const std::string expected = BuildNoiseFrame();
    EXPECT_EQ(edit->edit.text, expected) << "the frame as it is; the backend makes its line breaks";

    fake_desktop::Tick();
    EXPECT_NE(edit->edit.text, expected);
}

TEST_F(MainForm, TheViewKeepsItsTextWhenItRefusesAFrame) {
    Create();
    backend::NativeWindow* edit = WindowOfKind(backend::NativeWindow::Kind::Edit);
    edit->edit.text = "before";
    Desktop().refuseText = true;
    try {
        // The handler is called directly, so its exception comes straight to this test instead of
        // passing through the desktop's tick.
        form->Timer1Timer(form->Timer1);
        ADD_FAILURE() << "no failure";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), "文字列の大きさが メモ の制限を越えました");
    }
    EXPECT_EQ(edit->edit.text, "before");
}

TEST_F(MainForm, ADeniedTimerFailsTheConstructionAndLeavesNothing) {
    // Must be set before Create(), because the timer is started while the form is being
    // constructed.
    Desktop().refuseTimers = true;
    try {
        Create();
        ADD_FAILURE() << "constructed";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "Timer1->OnTimer の読み込み中のエラー : タイマーを取得できません");
    }
    EXPECT_EQ(form, nullptr);
}

TEST_F(MainForm, ApplicationKeepsReferenceNullWhenConstructionFails) {
    Desktop().refuseTimers = true;
    // With a null start, the check below could not tell whether CreateForm had cleared the
    // reference. The pointer is only a marker and must not be dereferenced.
    Form1 = reinterpret_cast<TForm1*>(&Desktop());  // anything but null
    EXPECT_THROW(Application->CreateForm(Form1), EReadError);
    EXPECT_EQ(Form1, nullptr);
    EXPECT_EQ(Application->MainForm(), nullptr);
}

TEST_F(MainForm, ScalesTheViewsFontToTheDisplaysDigitHeightButNotTheClientArea) {
    // The form's font is stored for 96 pixels per inch: the display's density
    // gives the height "0" is measured in, the measure then rescales the view.
    const struct {
        int pixelsPerInch;
        int zeroHeight;
        int measuredHeight;  // of the form's font, when "0" is measured
        int fontHeight;      // of the view
    } cases[] = {
        {96, 12, 12, 19},  {96, 15, 12, 24},  {96, 13, 12, 21},  {96, 24, 12, 38}, {96, 9, 12, 14},
        {120, 15, 15, 24}, {144, 18, 18, 29}, {144, 12, 18, 19}, {72, 9, 9, 14},
    };
    // Two rules give the expected numbers. The measured height is 12 * ppi / 96, so 144 ppi gives
    // 18. The view's height is 19 * zeroHeight / 12, rounded: 15 gives 23.75, so 24; 18 gives
    // 28.5, so 29. In {144, 12, 18, 19} the density alone leaves the view at 19.
    for (const auto& c : cases) {
        Desktop().pixelsPerInch = c.pixelsPerInch;
        Desktop().zeroHeight = c.zeroHeight;
        // Each round builds its own form, and the count of one below is for that form alone.
        Desktop().measured.clear();
        Create();
        const std::string label = std::to_string(c.pixelsPerInch) + " ppi, \"0\" " + std::to_string(c.zeroHeight);
        ASSERT_EQ(Desktop().measured.size(), 1u) << label;
        EXPECT_EQ(Desktop().measured[0].height, c.measuredHeight) << label;
        EXPECT_EQ(Desktop().measured[0].name, "ＭＳ Ｐゴシック") << label;
        EXPECT_EQ(Desktop().measured[0].measure, backend::Font::Measure::Character) << label;
        EXPECT_EQ(Desktop().measured[0].charset, backend::Font::Charset::Japanese) << label;
        backend::NativeWindow* window = WindowOfKind(backend::NativeWindow::Kind::Form);
        backend::NativeWindow* edit = WindowOfKind(backend::NativeWindow::Kind::Edit);
        EXPECT_EQ(edit->edit.font.height, c.fontHeight) << label;
        EXPECT_EQ(edit->edit.font.measure, backend::Font::Measure::Character) << label;
        EXPECT_EQ(window->clientWidth, 320) << label;
        EXPECT_EQ(window->clientHeight, 240) << label;
        EXPECT_EQ(edit->bounds.width, 320) << label;
        EXPECT_EQ(edit->bounds.height, 240) << label;
        // Destroyed before the next round: Create() builds the new form before it releases the old
        // one, and WindowOfKind would then find the old windows first.
        form.reset();
    }
}

TEST_F(MainForm, TheViewAsksForAFixedPitchFaceAndTheFormsFontKeepsItsOwn) {
    Create();
    backend::NativeWindow* edit = WindowOfKind(backend::NativeWindow::Kind::Edit);
    EXPECT_EQ(edit->edit.font.name, "Consolas");
    EXPECT_EQ(edit->edit.font.pitch, backend::Font::Pitch::Fixed) << "a stand-in for Consolas must keep the columns";
    ASSERT_EQ(Desktop().measured.size(), 1u);
    EXPECT_EQ(Desktop().measured[0].pitch, backend::Font::Pitch::Default) << "the form's face is proportional";
}

TEST_F(MainForm, ShowingCentresOnceAndActivationFocusesTheView) {
    Create();
    backend::NativeWindow* window = WindowOfKind(backend::NativeWindow::Kind::Form);
    backend::NativeWindow* edit = WindowOfKind(backend::NativeWindow::Kind::Edit);
    form->Show();
    EXPECT_TRUE(window->visible);
    EXPECT_TRUE(window->centred);
    // Cleared by hand, so that a second centring would set it again and be seen.
    window->centred = false;
    form->Hide();
    form->Show();
    EXPECT_FALSE(window->centred) << "centred only the first time";

    window->events->Activated();
    EXPECT_TRUE(edit->focused);
}

TEST_F(MainForm, ACloseRequestIsRefusedWhileAModalBoxDisablesTheForm) {
    Create();
    backend::NativeWindow* window = WindowOfKind(backend::NativeWindow::Kind::Form);
    form->Show();
    // Stands for the modal box, which disables the form's window while it is open.
    window->enabled = false;
    window->events->CloseRequested();
    EXPECT_TRUE(window->visible);
    window->enabled = true;
    // The same request now goes through. The fixture builds the form directly and not with
    // Application->CreateForm, so it is not the main form and closing only hides it.
    window->events->CloseRequested();
    EXPECT_FALSE(window->visible) << "not the main form: it hides";
}

TEST_F(MainForm, ADescriptionThatLeavesAFieldUnfilledFailsTheConstruction) {
    std::string description = FormDescription();
    const std::size_t begin = description.find("  object Memo1: TMemo");
    // Finds the line feed that ends the memo's closing line. Searching for "\n  end" with exactly
    // two spaces passes over the ends of anything nested deeper, and the + 1 steps over the line
    // feed before it. The erase then takes whole lines, including the last line feed, and the rest
    // stays well formed.
    const std::size_t end = description.find('\n', description.find("\n  end", begin) + 1);
    ASSERT_NE(end, std::string::npos);
    Desktop().resources["TFORM1"] = description.erase(begin, end + 1 - begin);
    try {
        Create();
        ADD_FAILURE() << "constructed without its view";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "Form1 の読み込み中のエラー : フィールド Memo1 のコンポーネントが見つかりません");
    }
    // TearDown: the timer started while reading is stopped again.
}

TEST_F(MainForm, AViewWhoseWindowWasLostIsMadeAgainForTheNextFrame) {
    Create();
    form->Show();
    backend::NativeWindow* lost = WindowOfKind(backend::NativeWindow::Kind::Edit);
    ASSERT_NE(lost, nullptr);
    // Someone else destroyed the window: the desktop has forgotten it, and
    // the backend tells its owner.
    auto& windows = Desktop().windows;
    // This only takes the pointer off the list; the window object is still needed to deliver
    // WindowLost.
    windows.erase(std::find(windows.begin(), windows.end(), lost));
    lost->events->WindowLost();
    EXPECT_EQ(WindowOfKind(backend::NativeWindow::Kind::Edit), nullptr);

    // Setting the text is what makes the new window. Its font and size must come from what the
    // component itself holds, since the old window is gone.
    form->Memo1->Lines->SetText("next\nframe");
    backend::NativeWindow* again = WindowOfKind(backend::NativeWindow::Kind::Edit);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->edit.text, "next\nframe");
    EXPECT_EQ(again->edit.font.name, "Consolas") << "made from the stored properties";
    EXPECT_EQ(again->bounds.width, 320);
    EXPECT_EQ(again->bounds.height, 240);
}

}  // namespace
