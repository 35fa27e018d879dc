#include "stdctrls.hpp"

#include "backend.hpp"
#include "messages.hpp"
#include "native_values.hpp"
#include "shared/faults.hpp"

AnsiString TMemoLines::Text() const {
    return memo_.HandleAllocated() ? backend::EditText(memo_.Handle()) : memo_.text_;
}

void TMemoLines::SetText(const AnsiString& text) {
    if (!memo_.HandleNeeded()) {
        memo_.text_ = text;
        return;
    }
    if (backend::faults::RefuseText() || !backend::SetEditText(memo_.Handle(), text))
        throw EInvalidOperation(messages::MemoTooLarge);
}

TMemo::TMemo(TComponent* Owner) : TWinControl(Owner), Lines(&lines_), lines_(*this) {
    color_ = clWindow;
    SetTabStop(true);
    SetBounds(0, 0, 185, 89);
}

bool TMemo::ReadProperty(const AnsiString& name, const TPropertyValue& value, TReader& reader) {
    if (name == "BorderStyle") {
        borderStyle_ = value.AsEnum<TBorderStyle>({{"bsNone", bsNone}, {"bsSingle", bsSingle}});
    } else if (name == "WordWrap") {
        wordWrap_ = value.AsBoolean();
    } else if (name == "ScrollBars") {
        scrollBars_ = value.AsEnum<TScrollStyle>(
            {{"ssNone", ssNone}, {"ssHorizontal", ssHorizontal}, {"ssVertical", ssVertical}, {"ssBoth", ssBoth}});
    } else if (name == "ReadOnly") {
        readOnly_ = value.AsBoolean();
    } else if (name == "WantReturns") {
        wantReturns_ = value.AsBoolean();
    } else if (name == "WantTabs") {
        wantTabs_ = value.AsBoolean();
    } else if (name == "MaxLength") {
        maxLength_ = value.AsInteger();
        if (maxLength_ < 0) throw EReadError(messages::InvalidPropertyValue);
    } else {
        return TWinControl::ReadProperty(name, value, reader);
    }
    return true;
}

backend::WindowPtr TMemo::CreateWindowHandle() {
    backend::EditParams params;
    params.bounds = {Left(), Top(), Width(), Height()};
    params.color = NativeColor(color_);
    params.textColor = NativeColor(EffectiveFont().Color);
    params.font = NativeFont(EffectiveFont());
    params.border = borderStyle_ == bsSingle;
    params.clientEdge = params.border && ctl3D_;
    params.wordWrap = wordWrap_;
    params.horizontalScrollBar = scrollBars_ == ssHorizontal || scrollBars_ == ssBoth;
    params.verticalScrollBar = scrollBars_ == ssVertical || scrollBars_ == ssBoth;
    params.readOnly = readOnly_;
    params.wantReturns = wantReturns_;
    params.wantTabs = wantTabs_;
    params.maxLength = maxLength_;
    params.text = text_;
    backend::WindowPtr window = backend::CreateEditWindow(Parent()->Handle(), params, *this);
    text_.clear();  // the window holds it now
    return window;
}
