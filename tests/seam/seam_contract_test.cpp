// What backend.hpp promises the layer, held against whichever backend this
// build links: the fake desktop of the unit tests, Win32 under Wine, GTK 3 on
// a display of its own. The layer relies on each of these; a backend that
// breaks one breaks the program on that desktop only.
#include <gtest/gtest.h>

#include <cstddef>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "backend.hpp"

namespace {

// The fixture stored as resource TSEAMFORM in this build's own way (seam_form.dfm).
std::string StoredForm() {
    std::ifstream in(MURKLE_SEAM_FORM, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

struct Application final : backend::ApplicationEvents {
    std::vector<std::string> failures;
    void Failed(std::exception_ptr failure) noexcept override {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            failures.emplace_back(e.what());
        } catch (...) {
            failures.emplace_back("(not a std::exception)");
        }
    }
};

// Each call to Resized, with the client size the window gave at that moment,
// and how often the window was lost.
struct Window final : backend::WindowEvents {
    const backend::NativeWindow* native = nullptr;
    std::vector<std::pair<int, int>> sizes;
    int lost = 0;
    void Resized() override {
        if (native) sizes.emplace_back(backend::ClientWidth(*native), backend::ClientHeight(*native));
    }
    void WindowLost() override { ++lost; }
};

std::pair<int, int> ClientSize(const backend::NativeWindow& window) {
    return {backend::ClientWidth(window), backend::ClientHeight(window)};
}

// The one form in which the control keeps a line break: LF or CR LF.
std::string LineBreakOf(backend::NativeWindow& edit) {
    if (!backend::SetEditText(edit, "a\nb")) return "(text refused)";
    const std::string out = backend::EditText(edit);
    const std::string lineBreak = out.size() >= 2 ? out.substr(1, out.size() - 2) : out;
    EXPECT_TRUE(lineBreak == "\n" || lineBreak == "\r\n") << "a break comes out as " << testing::PrintToString(out);
    return lineBreak;
}

class Seam : public ::testing::Test {
protected:
    void SetUp() override { session = backend::StartSession(application, "seam_contract_test"); }
    void TearDown() override {
        edit.reset();
        form.reset();
        session.reset();
        EXPECT_EQ(application.failures, std::vector<std::string>{}) << "caught by the backend";
    }

    backend::NativeWindow& MakeForm(int clientWidth, int clientHeight) {
        backend::FormParams params;
        params.className = "TSeamForm";
        params.caption = "seam";
        params.clientWidth = clientWidth;
        params.clientHeight = clientHeight;
        params.sizeable = false;
        // The window being made may call Resized before it is handed over;
        // an earlier form of this test may be gone.
        formEvents.native = nullptr;
        form = backend::CreateFormWindow(params, formEvents);
        formEvents.native = form.get();
        return *form;
    }

    backend::NativeWindow& MakeEdit(bool framed) {
        backend::EditParams params;
        params.bounds = {0, 0, 160, 120};
        params.border = params.clientEdge = framed;
        params.wordWrap = false;
        params.font.name = "monospace";
        params.font.pitch = backend::Font::Pitch::Fixed;
        editEvents.native = nullptr;
        edit = backend::CreateEditWindow(MakeForm(320, 240), params, editEvents);
        editEvents.native = edit.get();
        return *edit;
    }

    Application application;
    backend::SessionPtr session;
    Window formEvents, editEvents;
    backend::WindowPtr form, edit;
};

TEST_F(Seam, AFormHasTheClientSizeItWasMadeWith) {
    const backend::NativeWindow& window = MakeForm(320, 240);
    EXPECT_EQ(ClientSize(window), std::make_pair(320, 240));
}

TEST_F(Seam, SetClientSizeTakesEffectAtOnceAndResizedSeesTheNewSize) {
    backend::NativeWindow& window = MakeForm(320, 240);
    const std::pair<int, int> sizes[] = {{400, 300}, {200, 150}, {321, 241}, {320, 240}};
    for (const auto& [width, height] : sizes) {
        formEvents.sizes.clear();
        backend::SetClientSize(window, width, height);
        EXPECT_EQ(ClientSize(window), std::make_pair(width, height));
        ASSERT_FALSE(formEvents.sizes.empty()) << "no Resized for " << width << "x" << height;
        EXPECT_EQ(formEvents.sizes.back(), std::make_pair(width, height)) << "what the layer reads in Resized";
    }
}

// A control's frame, if it has one, is the desktop's: its client area is the
// bounds less that frame, the same whatever the size.
TEST_F(Seam, SetBoundsOfAControlTakesEffectAtOnceAndResizedSeesTheNewSize) {
    for (const bool framed : {false, true}) {
        SCOPED_TRACE(framed ? "framed" : "frameless");
        backend::NativeWindow& window = MakeEdit(framed);
        const auto [width0, height0] = ClientSize(window);
        const int frameWidth = 160 - width0, frameHeight = 120 - height0;
        if (!framed) {
            EXPECT_EQ(std::make_pair(frameWidth, frameHeight), std::make_pair(0, 0)) << "a frameless control";
        }
        const backend::Bounds bounds[] = {{0, 0, 320, 240}, {8, 16, 100, 50}, {0, 0, 241, 199}};
        for (const backend::Bounds& b : bounds) {
            editEvents.sizes.clear();
            backend::SetBounds(window, b);
            const auto expected = std::make_pair(b.width - frameWidth, b.height - frameHeight);
            EXPECT_EQ(ClientSize(window), expected) << "bounds " << b.width << "x" << b.height;
            ASSERT_FALSE(editEvents.sizes.empty()) << "no Resized for " << b.width << "x" << b.height;
            EXPECT_EQ(editEvents.sizes.back(), expected) << "what the layer reads in Resized";
        }
        edit.reset();
        form.reset();
    }
}

// A form's bounds are its outer rectangle: its client area is the bounds
// less the frame the desktop gives it, the same whatever the size.
TEST_F(Seam, SetBoundsOfAFormTakesEffectAtOnceAndResizedSeesTheNewSize) {
    backend::NativeWindow& window = MakeForm(320, 240);
    const backend::Bounds bounds[] = {{10, 20, 400, 300}, {30, 40, 200, 150}, {0, 0, 321, 241}, {5, 5, 300, 260}};
    int frameWidth = 0, frameHeight = 0;
    for (const backend::Bounds& b : bounds) {
        formEvents.sizes.clear();
        backend::SetBounds(window, b);
        if (&b == bounds) {
            std::tie(frameWidth, frameHeight) = ClientSize(window);
            frameWidth = b.width - frameWidth;
            frameHeight = b.height - frameHeight;
            EXPECT_GE(frameWidth, 0);
            EXPECT_GE(frameHeight, 0);
        }
        const auto expected = std::make_pair(b.width - frameWidth, b.height - frameHeight);
        EXPECT_EQ(ClientSize(window), expected) << "bounds " << b.width << "x" << b.height;
        ASSERT_FALSE(formEvents.sizes.empty()) << "no Resized for " << b.width << "x" << b.height;
        EXPECT_EQ(formEvents.sizes.back(), expected) << "what the layer reads in Resized";
    }
}

// Where a control sits is not seen through the seam; its size is.
TEST_F(Seam, SetClientSizeOfAControlTakesEffectAtOnceAndResizedSeesTheNewSize) {
    for (const bool framed : {false, true}) {
        SCOPED_TRACE(framed ? "framed" : "frameless");
        backend::NativeWindow& window = MakeEdit(framed);
        const std::pair<int, int> sizes[] = {{300, 200}, {100, 50}, {161, 121}};
        for (const auto& [width, height] : sizes) {
            editEvents.sizes.clear();
            backend::SetClientSize(window, width, height);
            EXPECT_EQ(ClientSize(window), std::make_pair(width, height));
            ASSERT_FALSE(editEvents.sizes.empty()) << "no Resized for " << width << "x" << height;
            EXPECT_EQ(editEvents.sizes.back(), std::make_pair(width, height)) << "what the layer reads in Resized";
        }
        edit.reset();
        form.reset();
    }
}

// Line feed, CR LF and lone CR are each one break in; out comes the text with
// every break in the one form this desktop's control keeps.
TEST_F(Seam, EachLineBreakGoesInAsOneAndComesOutInTheControlsOwnForm) {
    backend::NativeWindow& window = MakeEdit(true);
    const std::string lineBreak = LineBreakOf(window);

    struct Case {
        std::string in;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {""}},
        {"one line", {"one line"}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"1\n2\r\n3\r4", {"1", "2", "3", "4"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},    // LF, then a lone CR
        {"a\r\r\nb", {"a", "", "b"}},  // a lone CR, then CR LF
        {"\nfirst", {"", "first"}},
        {"last\r\n", {"last", ""}},
        {"last\r", {"last", ""}},
        {"継ぎ目\r\nの\n行", {"継ぎ目", "の", "行"}},
    };
    for (const Case& c : cases) {
        std::string expected;
        for (std::size_t i = 0; i < c.lines.size(); ++i) expected += (i ? lineBreak : "") + c.lines[i];
        // Each replaces the whole text the one before left.
        ASSERT_TRUE(backend::SetEditText(window, c.in)) << testing::PrintToString(c.in);
        const std::string out = backend::EditText(window);
        EXPECT_EQ(out, expected) << "in: " << testing::PrintToString(c.in);
        // What the control gave back goes in again unchanged.
        ASSERT_TRUE(backend::SetEditText(window, out));
        EXPECT_EQ(backend::EditText(window), out) << "again: " << testing::PrintToString(c.in);
    }
}

TEST_F(Seam, AControlMadeWithTextHoldsItInItsOwnForm) {
    backend::NativeWindow& probe = MakeEdit(true);
    const std::string lineBreak = LineBreakOf(probe);
    edit.reset();
    editEvents.native = nullptr;

    backend::EditParams params;
    params.bounds = {0, 0, 160, 120};
    params.text = "x\r\ny\rz\n";
    edit = backend::CreateEditWindow(*form, params, editEvents);
    EXPECT_EQ(backend::EditText(*edit), "x" + lineBreak + "y" + lineBreak + "z" + lineBreak);
}

TEST_F(Seam, AFormDescriptionIsFoundByItsResourceNameInAnyCase) {
    const std::string stored = StoredForm();
    ASSERT_FALSE(stored.empty()) << "fixture " << MURKLE_SEAM_FORM << " not read";
    const std::string_view found = backend::FindFormResource("TSEAMFORM");
    EXPECT_EQ(found, stored) << "the bytes as stored";
    // The layer asks by class name, as the description spells it.
    EXPECT_EQ(backend::FindFormResource("TSeamForm"), stored);
    // What was found stays for the life of the process.
    EXPECT_EQ(found, stored) << "after a second look-up";
}

TEST_F(Seam, NoFormDescriptionIsFoundUnderANameNotStored) {
    EXPECT_TRUE(backend::FindFormResource("TNOSUCHFORM").empty());
    EXPECT_TRUE(backend::FindFormResource("").empty());
    EXPECT_TRUE(backend::FindFormResource("TSEAMFORM2").empty()) << "a longer name is another name";
}

// What a test build has the desktop do to the views: each view's owner hears
// that its window is gone, once, and lets go of it; its form stays.
TEST_F(Seam, AViewDestroyedBehindItsFormIsReportedToItsOwnerAlone) {
    MakeEdit(true);
    backend::DestroyViewsBehindTheirForms();
    // What the desktop queues on the way is handled before the quit message.
    backend::PostQuit();
    bool quit = false;
    for (int i = 0; i < 1000 && !quit; ++i) quit = !backend::HandleMessage();
    EXPECT_EQ(editEvents.lost, 1);
    EXPECT_EQ(formEvents.lost, 0);
    edit.reset();
    EXPECT_EQ(ClientSize(*form), std::make_pair(320, 240)) << "the form as it was";
}

TEST_F(Seam, AfterPostQuitTheLoopTakesTheQuitMessage) {
    backend::PostQuit();
    // Whatever else is queued is handled first; the quit message comes.
    bool quit = false;
    for (int i = 0; i < 1000 && !quit; ++i) quit = !backend::HandleMessage();
    EXPECT_TRUE(quit);
}

}  // namespace
