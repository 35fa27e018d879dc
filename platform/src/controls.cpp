/*
 * Turns stored properties into the state of controls, and keeps the parent tree, the native
 * windows and the layout in step with it. Parenthood is separate from ownership: a parent lists
 * the children shown inside it but does not delete them. Windows are created from the parent down,
 * either when the parent's window appears or when a child joins a parent that has one. Changes of
 * bounds flow the same way, through BoundsChanged and AlignControls, so a new size reaches nested
 * children. Before a window exists, bounds are just stored and layout works from them.
 */
#include "controls.hpp"

#include <algorithm>

#include "backend.hpp"
#include "messages.hpp"
#include "native_values.hpp"
#include "scaling.hpp"

// ---- fonts and colours

namespace {

// Accepts a number or one of the names below. A number has to pass IsKnownColor, so an unsupported
// one fails while the description is read and not later when drawing.
TColor ReadColor(const TPropertyValue& value) {
    if (value.kind() == TPropertyValue::Kind::Integer) {
        const auto color = static_cast<TColor>(value.AsInteger());
        // A system colour is known by its role, and the layer knows three.
        if (!IsKnownColor(color)) throw EReadError(messages::InvalidPropertyValue);
        return color;
    }
    return value.AsEnum<TColor>({
        {"clBlack", clBlack},
        {"clMaroon", clMaroon},
        {"clGreen", clGreen},
        {"clNavy", clNavy},
        {"clGray", clGray},
        {"clSilver", clSilver},
        {"clRed", clRed},
        {"clLime", clLime},
        {"clBlue", clBlue},
        {"clYellow", clYellow},
        {"clFuchsia", clFuchsia},
        {"clAqua", clAqua},
        {"clWhite", clWhite},
        {"clWindow", clWindow},
        {"clWindowText", clWindowText},
        {"clBtnFace", clBtnFace},
    });
}

TFontCharset ReadCharset(const TPropertyValue& value) {
    if (value.kind() == TPropertyValue::Kind::Integer) {
        const int charset = value.AsInteger();
        // Checked before the cast, so that a number outside 0 to 255 is refused and not cut down
        // to some other charset.
        if (charset < 0 || charset > 255) throw EReadError(messages::InvalidPropertyValue);
        return static_cast<TFontCharset>(charset);
    }
    return value.AsEnum<TFontCharset>({
        {"ANSI_CHARSET", 0},
        {"DEFAULT_CHARSET", 1},
        {"SYMBOL_CHARSET", 2},
        {"SHIFTJIS_CHARSET", 128},
        {"HANGEUL_CHARSET", 129},
        {"GB2312_CHARSET", 134},
        {"CHINESEBIG5_CHARSET", 136},
        {"OEM_CHARSET", 255},
        {"GREEK_CHARSET", 161},
        {"TURKISH_CHARSET", 162},
        {"HEBREW_CHARSET", 177},
        {"ARABIC_CHARSET", 178},
        {"BALTIC_CHARSET", 186},
        {"RUSSIAN_CHARSET", 204},
        {"THAI_CHARSET", 222},
        {"EASTEUROPE_CHARSET", 238},
    });
}

bool ReadFontProperty(const AnsiString& name, const TPropertyValue& value, TFont& font) {
    constexpr const char prefix[] = "Font.";
    // sizeof counts the terminating null, so the prefix is 6 - 1 = 5 characters long:
    // "Font.Height" reaches the font as "Height". A name without the prefix is left to the caller.
    if (name.compare(0, sizeof prefix - 1, prefix) != 0) return false;
    return font.ReadProperty(name.substr(sizeof prefix - 1), value);
}

}  // namespace

void TFont::Assign(const TFont& source) {
    Name = source.Name;
    Height = source.Height;
    Charset = source.Charset;
    Color = source.Color;
    Style = source.Style;
    Pitch = source.Pitch;
}

bool TFont::ReadProperty(const AnsiString& name, const TPropertyValue& value) {
    if (name == "Name") {
        Name = value.AsString();
    } else if (name == "Height") {
        Height = value.AsInteger();
    } else if (name == "Charset") {
        Charset = ReadCharset(value);
    } else if (name == "Color") {
        Color = ReadColor(value);
    } else if (name == "Style") {
        // The stored set replaces the whole style; flags it does not name are cleared.
        Style = value.AsFlags<TFontStyle>(
            {{"fsBold", fsBold}, {"fsItalic", fsItalic}, {"fsUnderline", fsUnderline}, {"fsStrikeOut", fsStrikeOut}});
    } else if (name == "Pitch") {
        Pitch = value.AsEnum<TFontPitch>({{"fpDefault", fpDefault}, {"fpVariable", fpVariable}, {"fpFixed", fpFixed}});
    } else {
        return false;
    }
    return true;
}

// ---- controls

TControl::TControl(TComponent* Owner) : TComponent(Owner) {}

// Leaves the parent's list, so that the parent keeps no pointer to a destroyed control. Does
// nothing if the parent has already let go.
TControl::~TControl() { SetParent(nullptr); }

void TControl::SetBounds(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    // Negative sizes become 0, so later layout and scaling never start from a negative width or
    // height.
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    BoundsChanged();
}

void TControl::SetAlign(TAlign align) {
    align_ = align;
    if (parent_) parent_->AlignControls();
}

const TFont& TControl::EffectiveFont() const noexcept {
    // Climbs until a control has a font of its own or has no parent; that control's font_ is the
    // answer.
    return parentFont_ && parent_ ? parent_->EffectiveFont() : font_;
}

void TControl::SetParent(TWinControl* parent) {
    // Setting the same parent again keeps the control's place in the list, which decides ties in
    // tab order.
    if (parent == parent_) return;
    if (parent_) {
        auto& siblings = parent_->controls_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    }
    parent_ = parent;
    if (!parent_) return;
    parent_->controls_.push_back(this);
    // A parent without a window needs nothing yet: its CreateHandle will call every child in the
    // list, this one included.
    if (parent_->HandleAllocated()) ParentHandleCreated();
    parent_->AlignControls();
}

void TControl::SetParentComponent(TComponent* parent) {
    auto* control = dynamic_cast<TWinControl*>(parent);
    // The cast also gives null for a null parent, so that is refused too, with an empty name in
    // the message. Detaching goes through SetParent.
    if (!control) throw EReadError(Format(messages::NotAParent, {parent ? parent->Name() : AnsiString()}));
    SetParent(control);
}

// Scales by multiplier / divisor: going from 96 to 120 pixels per inch, a width of 100 becomes
// 125.
void TControl::ScaleBy(int multiplier, int divisor) {
    SetBounds(ScaleRounded(left_, multiplier, divisor), ScaleRounded(top_, multiplier, divisor),
              ScaleRounded(width_, multiplier, divisor), ScaleRounded(height_, multiplier, divisor));
    // A control using its parent's font gets the scaled height through EffectiveFont, so its own
    // font_ is left as it is.
    if (!parentFont_) font_.Height = ScaleRounded(font_.Height, multiplier, divisor);
}

bool TControl::ReadProperty(const AnsiString& name, const TPropertyValue& value, TReader& reader) {
    if (name == "Left") {
        // Bounds arrive one property at a time, in whatever order they are stored; each call
        // passes the other three on unchanged.
        SetBounds(value.AsInteger(), top_, width_, height_);
    } else if (name == "Top") {
        SetBounds(left_, value.AsInteger(), width_, height_);
    } else if (name == "Width") {
        SetBounds(left_, top_, value.AsInteger(), height_);
    } else if (name == "Height") {
        SetBounds(left_, top_, width_, value.AsInteger());
    } else if (name == "Align") {
        SetAlign(value.AsEnum<TAlign>({{"alNone", alNone},
                                       {"alTop", alTop},
                                       {"alBottom", alBottom},
                                       {"alLeft", alLeft},
                                       {"alRight", alRight},
                                       {"alClient", alClient}}));
    } else if (name == "Color") {
        color_ = ReadColor(value);
    } else if (name == "ParentFont") {
        // The later property wins: ParentFont set to True after a "Font." property returns to the
        // parent's font, and one before it is overridden below.
        parentFont_ = value.AsBoolean();
    } else if (ReadFontProperty(name, value, font_)) {
        parentFont_ = false;  // a font of its own
    } else {
        return TComponent::ReadProperty(name, value, reader);
    }
    return true;
}

// ---- windowed controls

TWinControl::TWinControl(TComponent* Owner) : TControl(Owner) {}

TWinControl::~TWinControl() {
    // Comes before the children are unlinked, because it finds their windows through the list.
    DestroyHandle();
    // The children may outlive this part of their parent, if the owner
    // destroys them later: let them go now.
    for (TControl* child : controls_) child->parent_ = nullptr;
}

TWinControl* TWinControl::FirstTabControl() const noexcept {
    TWinControl* first = nullptr;
    for (TControl* child : controls_) {
        auto* control = dynamic_cast<TWinControl*>(child);
        // The strict comparison gives a tie to the child that joined first: with orders 2, 0, 0
        // the second child is chosen. Children of children are not considered, and null means no
        // child is a tab stop.
        if (control && control->tabStop_ && (!first || control->tabOrder_ < first->tabOrder_)) first = control;
    }
    return first;
}

void TWinControl::SetFocus() {
    // Without a window, and without a parent window to create one in, the request is dropped.
    if (HandleNeeded()) backend::Focus(*handle_);
}

void TWinControl::ScaleBy(int multiplier, int divisor) {
    TControl::ScaleBy(multiplier, divisor);
    for (TControl* child : controls_) child->ScaleBy(multiplier, divisor);
}

// Until the window exists, the outer size stands in for the client size; CreateHandle aligns again
// once the real one is known.
int TWinControl::ClientWidth() const { return handle_ ? backend::ClientWidth(*handle_) : Width(); }
int TWinControl::ClientHeight() const { return handle_ ? backend::ClientHeight(*handle_) : Height(); }

bool TWinControl::ReadProperty(const AnsiString& name, const TPropertyValue& value, TReader& reader) {
    if (name == "TabOrder") {
        tabOrder_ = value.AsInteger();
    } else if (name == "TabStop") {
        tabStop_ = value.AsBoolean();
    } else if (name == "Ctl3D") {
        ctl3D_ = value.AsBoolean();
    } else if (name == "ParentCtl3D") {
        parentCtl3D_ = value.AsBoolean();
    } else {
        return TControl::ReadProperty(name, value, reader);
    }
    return true;
}

void TWinControl::CreateHandle() {
    if (handle_) return;
    // The handle must be set before the children are called, as they create their windows inside
    // it. If creation throws, handle_ stays empty and a later call can try again.
    handle_ = CreateWindowHandle();
    for (TControl* child : controls_) child->ParentHandleCreated();
    AlignControls();
}

// Creates the window late if the parent already has one, but does not create the parent's. The
// result tells whether a window exists now.
bool TWinControl::HandleNeeded() {
    if (!handle_ && Parent() && Parent()->HandleAllocated()) CreateHandle();
    return handle_ != nullptr;
}

void TWinControl::DestroyHandle() noexcept {
    // Children first: their windows die with ours anyway, and must not be
    // left to a deleter that would find them gone.
    for (TControl* child : controls_)
        if (auto* control = dynamic_cast<TWinControl*>(child)) control->DestroyHandle();
    handle_.reset();
}

// Together with CreateHandle this walks down the tree, each new window prompting the children to
// make theirs.
void TWinControl::ParentHandleCreated() { CreateHandle(); }

void TWinControl::BoundsChanged() {
    // The window is sized first because AlignControls reads its client area, which the backend
    // reports in the new size as soon as this call returns.
    if (handle_) backend::SetBounds(*handle_, {Left(), Top(), Width(), Height()});
    AlignControls();
}

// Gives each alClient child the whole client area: in one of 640 by 400 it gets 0, 0, 640, 400.
// Other alignments leave the child's bounds alone. For a windowed child, SetBounds leads back
// here, so its own children follow.
void TWinControl::AlignControls() {
    const int width = ClientWidth(), height = ClientHeight();
    for (TControl* child : controls_)
        if (child->Align() == alClient) child->SetBounds(0, 0, width, height);
}
