// Drawing the program's windows and boxes into the terminal, into ncurses'
// picture of the screen: all of it when anything but the views' text has
// changed, else the views alone; ncurses then writes only the cells that
// changed.
#include <curses.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <map>

#include "terminal.hpp"
#include "terminal_messages.hpp"

namespace backend {

namespace {

// ---- colours as the terminal has them

struct Ink {
    int colour = -1;  // -1: the terminal's own
    attr_t extra = A_NORMAL;
};

// Picks the closer of two candidates in the 256-colour palette: a cell of the 6x6x6 cube, numbered
// from 16, or one of the 24 greys, numbered from 232. For (128, 128, 128) each channel is nearest
// to level 135, which gives cube colour 102 at squared distance 147; grey 12 is exactly 128, so
// the answer is 244.
int Nearest256(const Color& c) {
    constexpr std::array<int, 6> levels = {0, 95, 135, 175, 215, 255};
    const auto level = [&](int value) {
        int best = 0;
        for (int i = 1; i < 6; ++i)
            if (std::abs(levels[i] - value) < std::abs(levels[best] - value)) best = i;
        return best;
    };
    const auto distance = [](int r, int g, int b, const Color& to) {
        return (r - to.red) * (r - to.red) + (g - to.green) * (g - to.green) + (b - to.blue) * (b - to.blue);
    };
    const int r = level(c.red), g = level(c.green), b = level(c.blue);
    int best = 16 + 36 * r + 6 * g + b;
    int bestDistance = distance(levels[r], levels[g], levels[b], c);
    for (int i = 0; i < 24; ++i) {
        const int grey = 8 + 10 * i;
        // Strictly less, so the cube keeps a tie.
        if (const int d = distance(grey, grey, grey, c); d < bestDistance) {
            best = 232 + i;
            bestDistance = d;
        }
    }
    return best;
}

// Goes from the richest palette to the poorest. System colours, and any colour on a terminal
// without colours, stay the terminal's own.
Ink InkOf(const Color& c, bool foreground) {
    if (c.system != Color::System::None || !has_colors()) return {};
    if (HasDirectColour()) return {(c.red << 16) | (c.green << 8) | c.blue};
    if (COLORS >= 256) return {Nearest256(c)};
    // One bit for each channel of at least 128, in the order of the terminal's basic colours.
    // (200, 0, 0) gives 1 and is bright: 9 with sixteen colours, 1 in bold as a foreground with
    // eight. (128, 0, 0) is plain 1.
    const int basic = (c.red >= 128 ? 1 : 0) | (c.green >= 128 ? 2 : 0) | (c.blue >= 128 ? 4 : 0);
    const bool bright = basic != 0 && std::max({c.red, c.green, c.blue}) > 191;
    if (!bright) return {basic};
    if (COLORS >= 16) return {basic + 8};
    // Bold stands in for brightness in the text only; it would not brighten a background.
    return {basic, foreground ? A_BOLD : A_NORMAL};
}

struct Style {
    attr_t attributes = A_NORMAL;
    int pair = 0;
};

// Colour pairs are made on first use and kept in the static map, so a combination costs ncurses
// one pair however often it is drawn. Numbers start at 1, because pair 0 is the terminal's
// default.
Style StyleOf(const Color& foreground, const Color& background, attr_t more = A_NORMAL) {
    static std::map<std::pair<int, int>, int> pairs;
    const Ink fore = InkOf(foreground, true), back = InkOf(background, false);
    Style style{fore.extra | more, 0};
    if (fore.colour < 0 && back.colour < 0) return style;
    const auto key = std::make_pair(fore.colour, back.colour);
    auto found = pairs.find(key);
    if (found == pairs.end()) {
        const int pair = static_cast<int>(pairs.size()) + 1;
        // With no pair to be had, the text keeps its attributes and loses only its colours. The
        // failure is not stored, so the next call tries again.
        if (pair >= COLOR_PAIRS || init_extended_pair(pair, fore.colour, back.colour) != OK) return style;
        found = pairs.emplace(key, pair).first;
    }
    style.pair = found->second;
    return style;
}

constexpr Color red{Color::System::None, 255, 0, 0};
// Its system value is not None, so InkOf answers -1 and the terminal's own colour is used; the
// zeros are not read.
constexpr Color theirs{Color::System::WindowText, 0, 0, 0};

// ---- cells

// A character as the screen can show it: a `?` for what the locale cannot
// show, a blank for a control character.
char32_t Shown(const Session& session, char32_t c) {
    if (!session.utf8 && c >= 0x80) return U'?';
    if (c < 0x20 || c == 0x7F) return U' ';
    return c;
}

// Characters in one style from a cell on, at most `width` cells of them and
// no further than the screen's edge, in one call: a cell at a time, ncurses'
// own checks of each character cost more than the rest of a tick. The cells
// the text took, whether or not they were on the screen.
int PutText(const Session& session, int row, int column, const std::u32string& text, int width, const Style& style) {
    // Kept between calls and only ever grown, so that drawing a tick does not allocate for each
    // line.
    static thread_local std::wstring shown;
    if (shown.size() < text.size()) shown.resize(text.size());
    // The cells from `column` on that are on the screen.
    const int room = row >= 0 && row < LINES ? std::min(width, COLS - column) : 0;
    // `used` counts cells, shown or not; `count` counts the characters to write; `first` is the
    // screen column of the first of them.
    int used = 0, first = -1;
    std::size_t count = 0;
    for (const char32_t c : text) {
        const bool plain = c >= 0x20 && c < 0x7F;
        const int cells = plain || !session.utf8 ? 1 : CellsOf(c);
        // A wide character is not split: with a width of 3, two characters of two cells each draw
        // one and return 2. The caller blanks what remains.
        if (used + cells > width) break;
        // Characters left of the screen are passed over but still counted, so those after them
        // keep their places.
        if (used + cells <= room && column + used >= 0) {
            if (first < 0) first = column + used;
            shown[count++] = static_cast<wchar_t>(plain ? c : Shown(session, c));
        }
        used += cells;
    }
    if (count > 0) {
        int pair = style.pair;
        // The short parameter cannot hold a high pair number; ncurses takes the full int through
        // the last argument.
        attr_set(style.attributes, static_cast<short>(pair), &pair);
        mvaddnwstr(row, first, shown.data(), static_cast<int>(count));
        // Back to plain, so that no style leaks into what is drawn next.
        attr_set(A_NORMAL, 0, nullptr);
    }
    return used;
}

// One character at a cell, if the cell is on the screen; the cells it took.
int Put(const Session& session, int row, int column, char32_t c, const Style& style) {
    return PutText(session, row, column, std::u32string(1, c), session.utf8 ? CellsOf(c) : 1, style);
}

void Fill(const Session& session, int row, int column, int width, const Style& style) {
    // DrawEdits passes a negative width for a control that starts beyond the client area;
    // converted to a size, it would be enormous.
    if (width <= 0) return;
    static thread_local std::u32string blanks;
    blanks.assign(static_cast<std::size_t>(width), U' ');
    PutText(session, row, column, blanks, width, style);
}

// Measures by the same rule as PutText, so that centring and the cursor agree with what is drawn.
int TextCells(const Session& session, const std::u32string& text) {
    int cells = 0;
    for (const char32_t c : text) cells += session.utf8 ? CellsOf(c) : 1;
    return cells;
}

struct Lines {
    char32_t horizontal, vertical, topLeft, topRight, bottomLeft, bottomRight, teeLeft, teeRight;
};

Lines LinesOf(const Session& session) {
    if (session.utf8) return {U'─', U'│', U'┌', U'┐', U'└', U'┘', U'├', U'┤'};
    return {U'-', U'|', U'+', U'+', U'+', U'+', U'+', U'+'};
}

// A frame of `height` rows; under the first inner row, a rule. Inside it
// is blanked where `blank` asks (a box over the window); a window's inside
// is drawn over in full, or was cleared with the screen.
void Frame(const Session& session, int top, int left, int width, int height, bool rule, bool blank,
           const Style& style) {
    // Both sides need a cell of their own.
    if (width < 2) return;
    const Lines lines = LinesOf(session);
    std::u32string row(static_cast<std::size_t>(width), U' ');
    for (int r = 0; r < height; ++r) {
        // The rule is the third row, below the top edge and the caption. A folded window has only
        // three rows, and there the third is its bottom edge.
        const bool edge = r == 0 || r == height - 1, ruled = rule && r == 2 && height > 3;
        const char32_t first = r == 0            ? lines.topLeft
                               : r == height - 1 ? lines.bottomLeft
                               : ruled           ? lines.teeLeft
                                                 : lines.vertical;
        const char32_t last = r == 0            ? lines.topRight
                              : r == height - 1 ? lines.bottomRight
                              : ruled           ? lines.teeRight
                                                : lines.vertical;
        // Only the two sides are written, so whatever is between them stays as it is.
        if (!edge && !ruled && !blank) {
            Put(session, top + r, left, first, style);
            Put(session, top + r, left + width - 1, last, style);
            continue;
        }
        std::fill(row.begin(), row.end(), edge || ruled ? lines.horizontal : U' ');
        row.front() = first;
        row.back() = last;
        PutText(session, top + r, left, row, width, style);
    }
}

std::u32string Formatted(const char* format, const std::u32string& value) {
    std::u32string line = Decode(format);
    const std::size_t at = line.find(U"%s");
    if (at != std::u32string::npos) line.replace(at, 2, value);
    return line;
}

std::u32string Size(const Session& session, int columns, int rows) {
    return Decode(std::to_string(columns) + (session.utf8 ? "×" : "x") + std::to_string(rows));
}

// ---- the window

int FullHeight(const NativeWindow& form, const Session& session) { return WindowLayout(session, form).clientRows + 4; }

// An edit control's cells in its form's client area: from its pixels, and
// no further than the client area.
struct EditCells {
    int left = 0, top = 0, columns = 0, rows = 0;
};

// Positions and sizes round down: with cells 8 pixels wide, a left of 20 is column 2. A control
// outside the client area gets zero or negative columns or rows, which the loops of the callers
// and Fill take as nothing to draw.
EditCells CellsOfEdit(const Session& session, const Layout& layout, const NativeWindow& edit) {
    EditCells cells;
    cells.left = edit.left / session.cellWidth;
    cells.top = edit.top / session.cellHeight;
    cells.columns = std::min(edit.clientWidth / session.cellWidth, layout.clientColumns - cells.left);
    cells.rows = std::min(edit.clientHeight / session.cellHeight, layout.clientRows - cells.top);
    return cells;
}

// The form's edit controls, every cell of each: their text, blanks after it.
void DrawEdits(const Session& session, const NativeWindow& form, const Layout& layout) {
    // Above the client area are the top edge, the caption and the rule, and to its left is one
    // side of the frame. DrawForm and PlaceCursor count the same 3 and 1.
    const int clientTop = layout.top + 3, clientLeft = layout.left + 1;
    for (const NativeWindow* edit : form.children) {
        const EditCells cells = CellsOfEdit(session, layout, *edit);
        const Style text = StyleOf(edit->textColor, edit->color);
        for (int row = 0; row < cells.rows; ++row) {
            const int screenRow = clientTop + cells.top + row;
            const int used =
                static_cast<std::size_t>(row) < edit->lines.size()
                    ? PutText(session, screenRow, clientLeft + cells.left, edit->lines[row], cells.columns, text)
                    : 0;
            // Covers what a longer text left from the last tick, since on that path nothing is
            // erased first. A row beyond the last line has `used` 0 and is blanked whole.
            Fill(session, screenRow, clientLeft + cells.left + used, cells.columns - used, text);
        }
    }
}

void DrawForm(Session& session, const NativeWindow& form) {
    const Layout layout = WindowLayout(session, form);
    const Style frame = StyleOf(theirs, theirs);
    Frame(session, layout.top, layout.left, layout.width, layout.height, true, false, frame);
    const int captionRow = layout.top + 1;
    // An offset from the window's left edge. The caption starts one cell in, so its width is one
    // less than this offset; it stops there even if no buttons are drawn.
    const int buttons = MinimiseButton(layout);
    PutText(session, captionRow, layout.left + 1, Decode(form.caption), std::max(0, buttons - 1), frame);
    if (form.systemMenu) {
        const Style bold = StyleOf(theirs, theirs, A_BOLD);
        // A button that is switched off is still drawn, but dim.
        PutText(session, captionRow, layout.left + buttons, U"[_]", buttonWidth,
                form.minimizeBox ? bold : StyleOf(theirs, theirs, A_DIM));
        PutText(session, captionRow, layout.left + buttons + buttonWidth, session.utf8 ? U"[□]" : U"[^]", buttonWidth,
                form.maximizeBox ? bold : StyleOf(theirs, theirs, A_DIM));
        PutText(session, captionRow, layout.left + CloseButton(layout), U"[X]", buttonWidth, bold);
    }
    if (form.folded) return;

    // The client area's colour where no control covers it.
    const int clientTop = layout.top + 3, clientLeft = layout.left + 1;
    // Only blanks are drawn in this style, so its foreground never shows.
    const Style background = StyleOf(form.color, form.color);
    std::vector<bool> covered(static_cast<std::size_t>(std::max(layout.clientColumns, 0)));
    // Each row is split into runs of covered and uncovered cells, and only the uncovered ones are
    // filled. With ten columns and a control on columns 3 to 6, the runs are 0-2, 3-6 and 7-9, and
    // the first and last are painted. CellsOfEdit keeps a control's right end within
    // clientColumns, so the index into `covered` stays in range.
    for (int row = 0; row < layout.clientRows; ++row) {
        std::fill(covered.begin(), covered.end(), false);
        for (const NativeWindow* edit : form.children) {
            const EditCells cells = CellsOfEdit(session, layout, *edit);
            if (row >= cells.top && row < cells.top + cells.rows)
                for (int column = std::max(cells.left, 0); column < cells.left + cells.columns; ++column)
                    covered[static_cast<std::size_t>(column)] = true;
        }
        for (int column = 0; column < layout.clientColumns;) {
            int end = column;
            const bool under = covered[static_cast<std::size_t>(column)];
            while (end < layout.clientColumns && covered[static_cast<std::size_t>(end)] == under) ++end;
            if (!under) Fill(session, clientTop + row, clientLeft + column, end - column, background);
            // A run holds at least the cell it starts with, so the loop moves on each time.
            column = end;
        }
    }
    DrawEdits(session, form, layout);
}

// Where the cursor of the focused view is, if it shows.
bool PlaceCursor(const Session& session) {
    const NativeWindow* edit = session.focus;
    if (!edit || !session.openBoxes.empty() || !edit->parent || !edit->parent->shown || edit->parent->folded)
        return false;
    const Layout layout = WindowLayout(session, *edit->parent);
    const int top = edit->top / session.cellHeight, left = edit->left / session.cellWidth;
    const int columns = std::min(edit->clientWidth / session.cellWidth, layout.clientColumns - left);
    const int rows = std::min(edit->clientHeight / session.cellHeight, layout.clientRows - top);
    // Comes before the line is looked up. The edit's row must name an existing line, as it is used
    // as an index without a further check.
    if (static_cast<int>(edit->row) >= rows) return false;
    const std::u32string& line = edit->lines[edit->row];
    // The cursor's column counts characters, the screen counts cells: after two characters of two
    // cells each, column 2 is cell 4. A column past the end of the line is taken as its end.
    const int column = TextCells(session, line.substr(0, std::min(edit->column, line.size())));
    if (column >= columns) return false;
    const int row = layout.top + 3 + top + static_cast<int>(edit->row), at = layout.left + 1 + left + column;
    if (row >= LINES || at >= COLS) return false;
    move(row, at);
    return true;
}

// ---- error boxes

constexpr int okWidth = 6;  // "[ OK ]"

struct BoxLayout {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<std::u32string> lines;
};

// Breaks by cells, not at words: at width 10, twelve narrow characters become lines of 10 and 2.
// Empty text still gives one empty line, so a box has at least one text row.
std::vector<std::u32string> Wrapped(const Session& session, const std::u32string& text, int width) {
    std::vector<std::u32string> lines(1);
    int used = 0;
    for (const char32_t c : text) {
        if (c == U'\n' || c == U'\r') {
            lines.emplace_back();
            used = 0;
            continue;
        }
        const int cells = session.utf8 ? CellsOf(c) : 1;
        // A character wider than the whole line is put on an empty line as it is, without leaving
        // that line blank first.
        if (used + cells > width && used > 0) {
            lines.emplace_back();
            used = 0;
        }
        lines.back() += c;
        used += cells;
    }
    return lines;
}

// Works out the box from the present screen size each time, for drawing and for clicks alike. On
// 80 columns the text wraps at 40; a full line makes the inside 44 cells and the box 46.
BoxLayout LayoutOf(const Session& session, const ErrorBox& box) {
    BoxLayout layout;
    const int wrapAt = std::clamp(COLS - 8, 10, 40);
    layout.lines = Wrapped(session, box.text, wrapAt);
    int inner = std::max(24, TextCells(session, box.caption) + 2);
    // The four extra cells are a blank, the mark and a blank before the text, and a blank after
    // it.
    for (const std::u32string& line : layout.lines) inner = std::max(inner, TextCells(session, line) + 4);
    layout.width = inner + 2;
    // The six other rows are the top edge, caption, rule, a blank row, the button and the bottom
    // edge.
    layout.height = static_cast<int>(layout.lines.size()) + 6;
    // Over the main window where it shows, else over the screen.
    int centreRow = LINES / 2, centreColumn = COLS / 2;
    if (session.mainWindow && session.mainWindow->shown) {
        const Layout window = WindowLayout(session, *session.mainWindow);
        // The unfolded height, so that the box does not move when the window is folded.
        const int height = FullHeight(*session.mainWindow, session);
        centreRow = window.top + height / 2;
        centreColumn = window.left + window.width / 2;
    }
    // A box larger than the room it has starts at the screen's edge, which keeps its caption in
    // view.
    layout.top = std::max(0, centreRow - layout.height / 2);
    layout.left = std::max(0, centreColumn - layout.width / 2);
    return layout;
}

// Boxes stack in one place, newest on top; the top one says how many are open.
void DrawBox(const Session& session, const ErrorBox& box, std::size_t open) {
    const BoxLayout layout = LayoutOf(session, box);
    const Style frame = StyleOf(theirs, theirs);
    // Blanked inside, because the window or an older box lies beneath.
    Frame(session, layout.top, layout.left, layout.width, layout.height, true, true, frame);
    PutText(session, layout.top + 1, layout.left + 2, box.caption, layout.width - 3, frame);
    const Style mark = StyleOf(red, theirs, A_BOLD);
    Put(session, layout.top + 3, layout.left + 2, session.utf8 ? U'✖' : U'X', mark);
    for (std::size_t i = 0; i < layout.lines.size(); ++i)
        PutText(session, layout.top + 3 + static_cast<int>(i), layout.left + 4, layout.lines[i], layout.width - 5,
                frame);
    // OkButton repeats this sum to find clicks, so the two must change together. In a box 46 wide
    // the button starts 20 cells from the left edge and leaves 20 after it.
    const ButtonPlace ok{layout.top + layout.height - 2, layout.left + 1 + (layout.width - 2 - okWidth) / 2, okWidth};
    PutText(session, ok.row, ok.column, U"[ OK ]", ok.width, StyleOf(theirs, theirs, A_REVERSE));
    // Draw passes the real number for the newest box alone and 1 for the others. The count is
    // written into the bottom edge.
    if (open > 1) {
        const std::u32string count = Decode(" " + std::to_string(open) + " ");
        PutText(session, layout.top + layout.height - 1,
                layout.left + layout.width - 2 - static_cast<int>(count.size()), count, static_cast<int>(count.size()),
                frame);
    }
}

}  // namespace

// The one source of the window's place, shared by drawing, the cursor and clicks. It depends on
// LINES and COLS, so the answer changes with a resize.
Layout WindowLayout(const Session& session, const NativeWindow& form) {
    Layout layout;
    // Rounded to the nearest cell: with cells 8 pixels wide, 300 pixels become (300 + 4) / 8 = 38
    // columns, and the window is 40 wide with its sides.
    layout.clientColumns = (form.clientWidth + session.cellWidth / 2) / session.cellWidth;
    layout.clientRows = (form.clientHeight + session.cellHeight / 2) / session.cellHeight;
    layout.width = layout.clientColumns + 2;
    const int full = layout.clientRows + 4;
    layout.height = form.folded ? 3 : full;
    // Centred as the whole window would be: folded, it keeps its caption row where it was.
    layout.left = std::max(0, (COLS - layout.width) / 2);
    // From the full height even when folded: on 24 lines, a window of 14 rows starts at row 5 in
    // both states.
    layout.top = std::max(0, (LINES - full) / 2);
    return layout;
}

// Like CloseButton, an offset from the window's left edge, to which the caller adds layout.left.
// The 1 is the right side of the frame; three buttons end just before it.
int MinimiseButton(const Layout& layout) { return layout.width - 1 - 3 * buttonWidth; }
int CloseButton(const Layout& layout) { return layout.width - 1 - buttonWidth; }

// The newest box is the one on top, and so the only one whose button can be pressed. With no box
// open the place is a default one, so callers check for a box first.
ButtonPlace OkButton(const Session& session) {
    if (session.openBoxes.empty()) return {};
    const BoxLayout layout = LayoutOf(session, *session.openBoxes.back());
    return {layout.top + layout.height - 2, layout.left + 1 + (layout.width - 2 - okWidth) / 2, okWidth};
}

namespace {

// Packs a colour into one number, eight bits to a channel with the system value above them: (1, 2,
// 3) fills the low bits as 0x010203. Channels must stay within 0 to 255 or they would run into
// each other.
std::uintptr_t ValueOf(const Color& c) {
    return static_cast<std::uintptr_t>(c.system) << 24 | static_cast<std::uintptr_t>(c.red) << 16 |
           static_cast<std::uintptr_t>(c.green) << 8 | c.blue;
}

// All that the screen shows but the edit controls' text and the cursor.
void SceneOf(const Session& session, std::vector<std::uintptr_t>& scene) {
    const auto value = [](const auto* pointer) { return reinterpret_cast<std::uintptr_t>(pointer); };
    // Draw compares this list as a whole with the one last drawn. Anything new that DrawForm shows
    // has to be added here, or a change to it would stay off the screen until something else
    // changed.
    scene.assign({static_cast<std::uintptr_t>(LINES), static_cast<std::uintptr_t>(COLS), session.utf8,
                  static_cast<std::uintptr_t>(session.cellWidth), static_cast<std::uintptr_t>(session.cellHeight),
                  value(session.mainWindow), session.openBoxes.size()});
    for (const ErrorBox* box : session.openBoxes) scene.push_back(value(box));
    const NativeWindow* form = session.mainWindow;
    if (!form || !form->shown) return;
    // The caption's length and the number of controls come before the parts of varying length, so
    // that two different scenes cannot read as the same list.
    scene.insert(scene.end(),
                 {form->folded, form->systemMenu, form->minimizeBox, form->maximizeBox,
                  static_cast<std::uintptr_t>(form->clientWidth), static_cast<std::uintptr_t>(form->clientHeight),
                  ValueOf(form->color), form->caption.size(), form->children.size()});
    for (const char c : form->caption) scene.push_back(static_cast<unsigned char>(c));
    for (const NativeWindow* edit : form->children)
        scene.insert(scene.end(),
                     {value(edit), static_cast<std::uintptr_t>(edit->left), static_cast<std::uintptr_t>(edit->top),
                      static_cast<std::uintptr_t>(edit->clientWidth), static_cast<std::uintptr_t>(edit->clientHeight),
                      ValueOf(edit->textColor), ValueOf(edit->color)});
}

}  // namespace

void Draw(Session& session) {
    const NativeWindow* form = session.mainWindow;
    const bool showsForm = form && form->shown;
    Layout layout;
    int height = 0;
    if (showsForm) {
        layout = WindowLayout(session, *form);
        height = form->folded ? layout.height : FullHeight(*form, session);
    }
    // Measured against the height now showing, so a window too tall for the screen may still fit
    // when folded.
    const bool tooSmall = showsForm && (COLS < layout.width || LINES < height);

    // A tick changes the view's text and nothing else: while the rest stays
    // as it was last drawn, only the edit controls are drawn again.
    static thread_local std::vector<std::uintptr_t> scene;
    SceneOf(session, scene);
    // The short way writes straight over the controls' cells. With a box open it would paint over
    // the box, and on a small screen over the note in the last line, so both cases draw
    // everything.
    if (scene == session.drawnScene && session.openBoxes.empty() && !tooSmall) {
        if (showsForm && !form->folded) DrawEdits(session, *form, layout);
    } else {
        // Clears what a moved, folded or closed window or box would leave behind; DrawForm relies
        // on it too, as it does not blank the inside of the frame.
        erase();
        if (showsForm) {
            DrawForm(session, *form);
            if (tooSmall) {
                // What fits shows; the last line says what does not.
                const std::u32string note = Formatted(session.utf8 ? messages::TooSmall : messages::TooSmallPlain,
                                                      Size(session, layout.width, height));
                const Style style = StyleOf(theirs, theirs, A_REVERSE);
                // Drawn after the form, so that the note lies over whatever part of the window
                // reaches the last line.
                Fill(session, LINES - 1, 0, COLS, style);
                PutText(session, LINES - 1, 0, note, COLS, style);
            }
        }
        // Oldest first, so that the newest ends up on top, where OkButton looks for it.
        for (const ErrorBox* box : session.openBoxes)
            DrawBox(session, *box, box == session.openBoxes.back() ? session.openBoxes.size() : 1);
        // Stored only after a full drawing; the short way is taken when the two are equal already.
        session.drawnScene = scene;
    }
    // Comes last, as writing text moves ncurses' cursor and refresh leaves the terminal's where
    // the final move put it.
    curs_set(PlaceCursor(session) ? 1 : 0);
    refresh();
}

}  // namespace backend
