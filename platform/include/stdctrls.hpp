// StdCtrls unit: the multi-line text view.
#pragma once

#include "forms.hpp"

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TMemo;

// The memo's text as lines, read from and written to its native window.
class TMemoLines : public TStrings {
public:
    explicit TMemoLines(TMemo& memo) : memo_(memo) {}
    AnsiString Text() const override;
    // Replaces the whole text at once; each line feed, CR LF or lone CR
    // becomes a line break.
    void SetText(const AnsiString& text) override;

private:
    TMemo& memo_;
};

class TMemo : public TWinControl {
public:
    explicit TMemo(TComponent* Owner);

    TStrings* const Lines;

    TBorderStyle BorderStyle() const noexcept { return borderStyle_; }
    bool WordWrap() const noexcept { return wordWrap_; }
    TScrollStyle ScrollBars() const noexcept { return scrollBars_; }
    bool ReadOnly() const noexcept { return readOnly_; }
    bool WantReturns() const noexcept { return wantReturns_; }
    bool WantTabs() const noexcept { return wantTabs_; }
    int MaxLength() const noexcept { return maxLength_; }

protected:
    bool ReadProperty(const AnsiString& name, const TPropertyValue& value, TReader& reader) override;
    backend::WindowPtr CreateWindowHandle() override;

private:
    friend class TMemoLines;
    TMemoLines lines_;
    AnsiString text_;  // kept until the native window exists
    TBorderStyle borderStyle_ = bsSingle;
    bool wordWrap_ = true;
    TScrollStyle scrollBars_ = ssNone;
    bool readOnly_ = false;
    bool wantReturns_ = true;
    bool wantTabs_ = false;
    int maxLength_ = 0;
};
