// Applying form descriptions that go wrong: every failure names the
// component and the property, and nothing that was built is left over.
#include <gtest/gtest.h>

#include "extctrls.hpp"
#include "fake_desktop.hpp"
#include "stdctrls.hpp"

namespace {

using fake_desktop::Desktop;

// This base comes before TForm in TProbeForm's base list, so both pointers are set to null before
// TForm's constructor binds them. As members of TProbeForm they would be initialised after TForm
// was built, and the null initialisers would wipe out what had just been bound.
struct TProbeFormFields {
    TMemo* Memo = nullptr;
    TTimer* Ticker = nullptr;
};

class TProbeForm : public TProbeFormFields, public TForm {
public:
    // The description is applied during construction, so a bad one throws out of the constructor
    // and the caller gets no form. The names given here are the ones descriptions must use, for
    // components and for the event method alike.
    explicit TProbeForm(TComponent* Owner)
        : TForm(Owner, "TProbeForm",
                TPublished().Field("Memo", Memo).Field("Ticker", Ticker).Method("Tick", this, &TProbeForm::Tick)) {}
    void Tick(TObject* Sender) { sender = Sender; }
    // Stays null until Tick runs, so comparing it with a non-null Ticker also proves that the
    // handler was called.
    TObject* sender = nullptr;
};

class FormReader : public ::testing::Test {
protected:
    // The fake desktop is shared by all tests of the process. Tests store resources and change the
    // pixel density without putting them back, and rely on this reset.
    void SetUp() override {
        fake_desktop::Reset();
        Application->Initialize();
    }
    // Runs after the test body's locals are destroyed, so forms on the stack have gone by now and
    // anything still listed was leaked.
    void TearDown() override {
        EXPECT_TRUE(Desktop().windows.empty()) << "windows left behind";
        EXPECT_TRUE(Desktop().timers.empty()) << "timers left running";
    }
    // Wraps the body in the header and the closing end, so a body holds only whole lines, each
    // with its own line break. A second call replaces the first description.
    static void Describe(const std::string& body) {
        Desktop().resources["TPROBEFORM"] = "object Probe: TProbeForm\n" + body + "end\n";
    }
};

TEST_F(FormReader, BindsFieldsAndEventsByName) {
    Describe(
        "  object Memo: TMemo\n    Lines.Text = 'x'\n  end\n"
        "  object Ticker: TTimer\n    OnTimer = Tick\n  end\n");
    // Lines.Text is not a property of ours: the description is refused.
    EXPECT_THROW(TProbeForm(nullptr), EReadError);

    Describe("  object Memo: TMemo\n  end\n  object Ticker: TTimer\n    Interval = 10\n    OnTimer = Tick\n  end\n");
    TProbeForm form(nullptr);
    ASSERT_NE(form.Memo, nullptr);
    ASSERT_NE(form.Ticker, nullptr);
    // The bound field and the lookup by name must lead to the same object, not to two components
    // with one name.
    EXPECT_EQ(form.FindComponent("Memo"), form.Memo);
    fake_desktop::Tick();
    EXPECT_EQ(form.sender, form.Ticker) << "the timer is the sender";
}

TEST_F(FormReader, FailuresNameComponentAndProperty) {
    // Messages read "component->property" where a property is at fault and the component alone
    // where an object or a field is. The width 99999999999 is too large for 32 bits but not for
    // the text reader, so it is the property that refuses it. The colour -16777198 is 0xFF000012
    // as unsigned bits, which is system colour index 18.
    const struct {
        const char* body;
        const char* message;
    } cases[] = {
        {"  Bogus = 1\n", "Probe->Bogus の読み込み中のエラー : プロパティ Bogus は存在しません"},
        {"  Caption = 12\n", "Probe->Caption の読み込み中のエラー : プロパティ値が無効です"},
        {"  Position = poNowhere\n", "Probe->Position の読み込み中のエラー : プロパティ値が無効です"},
        {"  Font.Style = [fsBlinking]\n", "Probe->Font.Style の読み込み中のエラー : プロパティ値が無効です"},
        {"  Font.Pitch = fpWobbly\n", "Probe->Font.Pitch の読み込み中のエラー : プロパティ値が無効です"},
        {"  ClientWidth = 99999999999\n", "Probe->ClientWidth の読み込み中のエラー : プロパティ値が無効です"},
        // A system colour the layer has no role for (COLOR_BTNTEXT).
        {"  Color = -16777198\n", "Probe->Color の読み込み中のエラー : プロパティ値が無効です"},
        {"  object Memo: TMemo\n    Font.Size = 9\n  end\n",
         "Memo->Font.Size の読み込み中のエラー : プロパティ Font.Size は存在しません"},
        {"  object Memo: TButton\n  end\n", "Memo の読み込み中のエラー : クラス TButton が見つかりません"},
        {"  object Memo: TTimer\n  end\n", "Memo の読み込み中のエラー : フィールド Memo の型が一致しません"},
        {"  object Ticker: TTimer\n    OnTimer = Missing\n  end\n",
         "Ticker->OnTimer の読み込み中のエラー : メソッド Missing が見つかりません"},
        {"  object Memo: TMemo\n  end\n  object Memo: TMemo\n  end\n",
         "Memo の読み込み中のエラー : 名前 Memo はすでに使われています"},
        {"  object Ticker: TTimer\n    object Memo: TMemo\n    end\n  end\n",
         "Memo の読み込み中のエラー : Ticker は子コントロールを持てません"},
        // The form's code relies on every field it publishes.
        {"  object Ticker: TTimer\n    OnTimer = Tick\n  end\n",
         "Probe の読み込み中のエラー : フィールド Memo のコンポーネントが見つかりません"},
        {"  object Memo: TMemo\n  end\n  object Clock: TTimer\n  end\n",
         "Probe の読み込み中のエラー : フィールド Ticker のコンポーネントが見つかりません"},
    };
    for (const auto& c : cases) {
        Describe(c.body);
        try {
            TProbeForm form(nullptr);
            ADD_FAILURE() << "accepted: " << c.body;
        } catch (const EReadError& e) {
            // The whole message is compared, so any change of wording in the reader has to be
            // repeated in the table.
            EXPECT_EQ(e.Message(), c.message) << c.body;
        }
        // Checked for each case, since TearDown could not tell which body left a window. Some
        // bodies go wrong only after a valid control, such as the second Memo, and that control
        // must go too.
        EXPECT_TRUE(Desktop().windows.empty()) << c.body;
    }
}

TEST_F(FormReader, ColoursCharsetsAndHeightsReachTheDesktopInTheLayersOwnTerms) {
    using C = backend::Color;
    using F = backend::Font;
    // Colours keep red in the lowest byte: 66051 is 0x010203, so red is 3, green 2 and blue 1. A
    // negative font height gives the character height, so -19 becomes 19 by Character, while 16
    // and 0 are measured by Cell. The height -2147483648 has no positive counterpart in an int and
    // ends as 2147483647. The charset 77 falls back to Default, and colours left out become the
    // window's own.
    const struct {
        const char* memo;
        C color, textColor;
        int height;
        F::Measure measure;
        F::Charset charset;
    } cases[] = {
        {"Color = clAqua\n    Font.Color = clBlack\n    Font.Height = -19\n    Font.Charset = ANSI_CHARSET",
         {C::System::None, 0, 255, 255},
         {C::System::None, 0, 0, 0},
         19,
         F::Measure::Character,
         F::Charset::Western},
        {"Color = 66051\n    Font.Color = clWindowText\n    Font.Height = 16\n    Font.Charset = SHIFTJIS_CHARSET",
         {C::System::None, 3, 2, 1},
         {C::System::WindowText},
         16,
         F::Measure::Cell,
         F::Charset::Japanese},
        {"Color = clBtnFace\n    Font.Color = clRed\n    Font.Height = 0\n    Font.Charset = 77",
         {C::System::ButtonFace},
         {C::System::None, 255, 0, 0},
         0,
         F::Measure::Cell,
         F::Charset::Default},
        {"Font.Charset = RUSSIAN_CHARSET\n    Font.Height = -1",
         {C::System::WindowBackground},
         {C::System::WindowText},
         1,
         F::Measure::Character,
         F::Charset::Cyrillic},
        {"Font.Height = -2147483648",
         {C::System::WindowBackground},
         {C::System::WindowText},
         2147483647,
         F::Measure::Character,
         F::Charset::Default},
    };
    for (const auto& c : cases) {
        // Ticker is described only because a form with an unfilled published field is refused.
        Describe(std::string("  object Memo: TMemo\n    ParentFont = False\n    ") + c.memo +
                 "\n  end\n  object Ticker: TTimer\n  end\n");
        TProbeForm form(nullptr);
        // The form's window comes first and the memo's second. This has to be an assertion,
        // because the next line indexes the second window.
        ASSERT_EQ(Desktop().windows.size(), 2u) << c.memo;
        const backend::EditParams& edit = Desktop().windows[1]->edit;
        EXPECT_EQ(edit.color, c.color) << c.memo;
        EXPECT_EQ(edit.textColor, c.textColor) << c.memo;
        EXPECT_EQ(edit.font.height, c.height) << c.memo;
        EXPECT_EQ(edit.font.measure, c.measure) << c.memo;
        EXPECT_EQ(edit.font.charset, c.charset) << c.memo;
    }
}

TEST_F(FormReader, AFaceKnownToBeMonospaceIsAskedForAsFixedPitch) {
    using Pitch = backend::Font::Pitch;
    // An explicit fpFixed or fpVariable wins over what is known of the face, while fpDefault
    // leaves the choice to the name. Names match in any case but as a whole: the two Japanese
    // names differ by the one character #65328, and only the one without it is fixed.
    const struct {
        const char* font;
        Pitch pitch;
    } cases[] = {
        {"Font.Name = 'Consolas'", Pitch::Fixed},
        {"Font.Name = 'COURIER NEW'", Pitch::Fixed},
        {"Font.Name = 'Arial'", Pitch::Default},
        {"Font.Name = #65325#65331' '#12468#12471#12483#12463", Pitch::Fixed},          // ＭＳ ゴシック
        {"Font.Name = #65325#65331' '#65328#12468#12471#12483#12463", Pitch::Default},  // ＭＳ Ｐゴシック
        {"Font.Name = 'Consolas'\n    Font.Pitch = fpVariable", Pitch::Variable},
        {"Font.Name = 'Arial'\n    Font.Pitch = fpFixed", Pitch::Fixed},
        {"Font.Name = 'Courier New'\n    Font.Pitch = fpDefault", Pitch::Fixed},
    };
    for (const auto& c : cases) {
        Describe(std::string("  object Memo: TMemo\n    ") + c.font + "\n  end\n  object Ticker: TTimer\n  end\n");
        TProbeForm form(nullptr);
        ASSERT_EQ(Desktop().windows.size(), 2u) << c.font;
        EXPECT_EQ(Desktop().windows[1]->edit.font.pitch, c.pitch) << c.font;
    }
}

TEST_F(FormReader, ADensityOfNoneIsNotScaledFrom) {
    Desktop().pixelsPerInch = 144;
    // Scaling from 96 to 144 would turn a height of 12 into 18. A density of 0 would mean dividing
    // by zero and -96 would flip the sign, so the height has to stay 12 for both.
    for (const char* density : {"0", "-96"}) {
        Describe(std::string("  PixelsPerInch = ") + density +
                 "\n  TextHeight = 12\n  Font.Height = -12\n"
                 "  object Memo: TMemo\n  end\n  object Ticker: TTimer\n  end\n");
        TProbeForm form(nullptr);
        ASSERT_EQ(Desktop().measured.size(), 1u) << density;
        EXPECT_EQ(Desktop().measured[0].height, 12) << density;
        // Cleared so that the count of one in the next pass covers that pass's form alone.
        Desktop().measured.clear();
    }
}

TEST_F(FormReader, RefusesADescriptionOfAnotherFormOrNone) {
    EXPECT_THROW(TProbeForm(nullptr), Exception) << "no resource";
    // Stored directly, because Describe would write the expected class into the header. The
    // message then names the object found and the form class wanted.
    Desktop().resources["TPROBEFORM"] = "object Other: TOtherForm\nend\n";
    try {
        TProbeForm form(nullptr);
        ADD_FAILURE();
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "Other の読み込み中のエラー : フォーム TProbeForm の記述ではありません");
    }
}

TEST_F(FormReader, OwnerDestroysWhatItOwnsAndStopsItsTimers) {
    Describe("  object Memo: TMemo\n  end\n  object Ticker: TTimer\n    OnTimer = Tick\n  end\n");
    {
        // Leaving this block destroys the owner, which must delete the form and, through it, the
        // timer. The test never deletes the form itself.
        TComponent owner(nullptr);
        auto* form = new TProbeForm(&owner);  // owned by `owner`
        EXPECT_EQ(owner.ComponentCount(), 1);
        EXPECT_EQ(form->ComponentCount(), 2);
        EXPECT_EQ(Desktop().timers.size(), 1u);
    }
    EXPECT_TRUE(Desktop().timers.empty());

    // The other direction: the form is deleted first. Had the owner kept it in its list, the
    // owner's own destructor would delete it a second time.
    TComponent owner(nullptr);
    delete new TProbeForm(&owner);
    EXPECT_EQ(owner.ComponentCount(), 0) << "a destroyed component leaves its owner";
}

TEST(Format, SubstitutesInOrderAndRefusesMismatches) {
    EXPECT_EQ(Format("%s%s%s の読み込み中のエラー : %s", {"Timer1", "->", "OnTimer", "x"}),
              "Timer1->OnTimer の読み込み中のエラー : x");
    EXPECT_EQ(Format("100%% %s", {"a"}), "100% a");
    // Arguments are strings and %s is the placeholder for them, so %d is refused even for "1". Too
    // few and too many arguments are refused as well, while %% uses up none.
    EXPECT_THROW(Format("%d", {"1"}), EConvertError);
    EXPECT_THROW(Format("%s", {}), EConvertError);
    EXPECT_THROW(Format("%s", {"a", "b"}), EConvertError);
}

TEST(AdjustLineBreaks, MakesEveryBreakCrLf) {
    // A lone LF and a lone CR each become CR LF, and the existing pair after b is not doubled.
    EXPECT_EQ(AdjustLineBreaks("a\nb\r\nc\rd\n"), "a\r\nb\r\nc\r\nd\r\n");
    EXPECT_EQ(AdjustLineBreaks(""), "");
}

TEST(OutOfMemory, TheAllocatorRaisesThePlatformsException) {
    // The application object installs the handler before the entry runs.
    ASSERT_NE(Application, nullptr);
    const std::new_handler handler = std::get_new_handler();
    ASSERT_NE(handler, nullptr);
    try {
        // Called directly, so no memory has to run out. A handler that returned without freeing
        // anything would make operator new try again for ever, so it must throw.
        handler();
        ADD_FAILURE() << "returned";
    } catch (const EOutOfMemory& e) {
        EXPECT_EQ(e.Message(), "メモリが足りません");
        const std::bad_alloc& standard = e;  // what operator new's callers expect
        EXPECT_STREQ(standard.what(), "メモリが足りません");
    }
}

}  // namespace
