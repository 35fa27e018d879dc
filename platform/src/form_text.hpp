// The text syntax of a form description, parsed into a tree:
//
//   object Form1: TForm1
//     Caption = 'murkle'
//     Font.Name = #65325#65331' '#65328
//     Font.Style = []
//     object Timer1: TTimer
//       Interval = 500
//     end
//   end
#pragma once

#include <string_view>
#include <vector>

#include "classes.hpp"

struct FormProperty {
    AnsiString name;  // dotted, e.g. Font.Height
    TPropertyValue value;
    int line = 0;
};

struct FormObject {
    AnsiString name;
    AnsiString className;
    int line = 0;
    std::vector<FormProperty> properties;
    std::vector<FormObject> children;
};

// Raises EParserError naming the line where the text goes wrong.
FormObject ParseFormText(std::string_view text);

// Deeper nesting than this is refused rather than followed on the stack.
inline constexpr int MaxFormNesting = 32;
