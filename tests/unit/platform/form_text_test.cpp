// The text syntax of form descriptions: what it reads, and where it says it
// went wrong.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "form_text.hpp"

namespace {

// Binary mode keeps the line breaks as they are stored. A file that cannot be opened gives an
// empty string, which the parser then refuses as ending too early.
std::string ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Describe(const std::string& properties) { return "object A: TA\n" + properties + "end\n"; }

TEST(FormText, ReadsTheProgramsFormDescriptionInStoredOrder) {
    const FormObject form = ParseFormText(ReadFile(MURKLE_FORM_DESCRIPTION));
    EXPECT_EQ(form.name, "Form1");
    EXPECT_EQ(form.className, "TForm1");

    std::vector<std::string> names;
    // A dotted name such as Font.Charset is one property with its full name, not a nested object.
    for (const FormProperty& p : form.properties) names.push_back(p.name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"Left", "Top", "BorderStyle", "Caption", "ClientHeight", "ClientWidth", "Color",
                                        "Font.Charset", "Font.Color", "Font.Height", "Font.Name", "Font.Style",
                                        "OldCreateOrder", "Position", "PixelsPerInch", "TextHeight"}));
    // Indices 10 and 11 are Font.Name and Font.Style in the list just compared, so a change in the
    // stored order moves them.
    EXPECT_EQ(form.properties[10].value.AsString(), "ＭＳ Ｐゴシック");
    EXPECT_TRUE(form.properties[11].value.AsSet().empty());

    ASSERT_EQ(form.children.size(), 2u);
    EXPECT_EQ(form.children[0].name, "Memo1");
    EXPECT_EQ(form.children[0].className, "TMemo");
    EXPECT_EQ(form.children[1].name, "Timer1");
    EXPECT_EQ(form.children[1].properties[1].name, "OnTimer");
    EXPECT_EQ(form.children[1].properties[1].value.AsIdentifier(), "Timer1Timer");
}

TEST(FormText, ValueForms) {
    // Covers signs, a doubled quote standing for one, strings joined by + across a line break, and
    // character codes written straight after a quote, where #33 is the exclamation mark.
    const FormObject object =
        ParseFormText(Describe("  N = -2147483648\n"
                               "  P = +7\n"
                               "  S = 'it''s' + \n"
                               "      ' joined'#33\n"
                               "  Pair = #55357#56832\n"
                               "  Zero = 'a'#0'b'\n"
                               "  Set = [fsBold, fsItalic]\n"
                               "  Dotted = A.B\n"));
    const auto& p = object.properties;
    ASSERT_EQ(p.size(), 7u);
    // Written as a subtraction because 2147483648 does not fit an int, so its negated literal
    // would have a wider type.
    EXPECT_EQ(p[0].value.AsInteger(), -2147483647 - 1);
    EXPECT_EQ(p[1].value.AsInteger(), 7);
    EXPECT_EQ(p[2].value.AsString(), "it's joined!");
    // The two codes are the surrogates D83D and DE00. They combine to U+1F600, which is these four
    // bytes in UTF-8; converted one by one they would give invalid text.
    EXPECT_EQ(p[3].value.AsString(), "\xF0\x9F\x98\x80");
    // The length is given because a plain C string would stop at the zero character.
    EXPECT_EQ(p[4].value.AsString(), std::string("a\0b", 3));
    EXPECT_EQ(p[5].value.AsSet(), (std::vector<std::string>{"fsBold", "fsItalic"}));
    EXPECT_EQ(p[6].value.AsIdentifier(), "A.B");
    EXPECT_EQ(p[2].line, 4);
}

TEST(FormText, ObjectAndEndAreWordsOfAnyCase) {
    // As the form designer reads them, whatever case a hand-edited text
    // spells them in; words that only begin with them are properties.
    const struct {
        const char* object;
        const char* end;
    } spellings[] = {{"object", "end"}, {"OBJECT", "END"}, {"Object", "End"}, {"oBJECt", "eNd"}};
    // Outer and inner spellings vary separately, which makes 16 texts. Endless and Objects begin
    // with the two keywords, so a parser matching prefixes would close or open an object there.
    for (const auto& outer : spellings) {
        for (const auto& inner : spellings) {
            const std::string text = std::string(outer.object) + " A: TA\n  " + inner.object +
                                     " B: TB\n    Endless = 1\n  " + inner.end + "\n  Objects = 2\n" + outer.end + "\n";
            SCOPED_TRACE(text);
            FormObject form;
            ASSERT_NO_THROW(form = ParseFormText(text));
            EXPECT_EQ(form.name, "A");
            ASSERT_EQ(form.children.size(), 1u);
            EXPECT_EQ(form.children[0].className, "TB");
            ASSERT_EQ(form.children[0].properties.size(), 1u);
            EXPECT_EQ(form.children[0].properties[0].name, "Endless");
            ASSERT_EQ(form.properties.size(), 1u) << "the nested object ended where its end is";
            EXPECT_EQ(form.properties[0].name, "Objects");
        }
    }
}

TEST(FormText, MalformedTextNamesTheLine) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "1 行目: 記述が途中で終わっています"},
        {"thing A: TA\nend", "1 行目: object が必要です"},
        {"object A TA\nend", "1 行目: : が必要です"},
        {"object A: TA\n  X = 1\n", "3 行目: 記述が途中で終わっています"},
        {"object A: TA\n  X = 'open\nend", "2 行目: 文字列が閉じていません"},
        {"object A: TA\n  X = 99999999999999999999\nend", "2 行目: 数値が大きすぎます"},
        {"object A: TA\n  X = 12ab\nend", "2 行目: 予期しない文字があります"},
        {"object A: TA\n  X = #70000\nend", "2 行目: 文字コードが無効です"},
        {"object A: TA\n  X = #56832\nend", "2 行目: 文字コードが無効です"},
        {"object A: TA\n  X = #55357'a'\nend", "2 行目: 文字コードが無効です"},
        {"object A: TA\n  X = [a b]\nend", "2 行目: , が必要です"},
        {"object A: TA\n  X = @\nend", "2 行目: 予期しない文字があります"},
        {"object A: TA\n  X 1\nend", "2 行目: = が必要です"},
        {"object A: TA\nend\nend", "3 行目: end の後に余分な記述があります"},
    };
    for (const auto& c : cases) {
        try {
            ParseFormText(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const EParserError& e) {
            EXPECT_EQ(e.Message(), c.message) << c.text;
        }
    }
}

TEST(FormText, NestingIsBounded) {
    std::string deep;
    // Counting up to and including the limit gives one level too many, with the outermost object
    // counted as a level. The ends balance, so depth is the only reason for refusal.
    for (int i = 0; i <= MaxFormNesting; ++i) deep += "object A: TA\n";
    for (int i = 0; i <= MaxFormNesting; ++i) deep += "end\n";
    EXPECT_THROW(ParseFormText(deep), EParserError);

    std::string allowed;
    // Exactly the limit must still be read, which pins the boundary from both sides.
    for (int i = 0; i < MaxFormNesting; ++i) allowed += "object A: TA\n";
    for (int i = 0; i < MaxFormNesting; ++i) allowed += "end\n";
    EXPECT_NO_THROW(ParseFormText(allowed));
}

}  // namespace
