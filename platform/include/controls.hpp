// Controls unit: colours, fonts, and the visual controls with their native windows.
#pragma once

#include <cstdint>
#include <vector>

#include "classes.hpp"
#include "native.hpp"

// 0x00BBGGRR, or a system colour: 0xFF000000 plus the system colour index.
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clSystemColor = 0xFF000000;
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clBtnFace = clSystemColor | 15;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
// fpDefault: the face's own pitch, as far as the layer knows the face.
enum TFontPitch { fpDefault, fpVariable, fpFixed };
using TFontStyles = unsigned;  // bit n is TFontStyle n
using TFontCharset = std::uint8_t;

class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

class TFont : public TPersistent {
public:
    AnsiString Name = "ＭＳ Ｐゴシック";
    int Height = -12;          // negative: character height without internal leading
    TFontCharset Charset = 1;  // the desktop's default character set
    TColor Color = clWindowText;
    TFontStyles Style = 0;
    TFontPitch Pitch = fpDefault;

    void Assign(const TFont& source);
    // Font.<name> of a form description, with the prefix already taken off.
    bool ReadProperty(const AnsiString& name, const TPropertyValue& value);
};

class TWinControl;

class TControl : public TComponent {
public:
    explicit TControl(TComponent* Owner);
    ~TControl() override;

    int Left() const noexcept { return left_; }
    int Top() const noexcept { return top_; }
    int Width() const noexcept { return width_; }
    int Height() const noexcept { return height_; }
    virtual void SetBounds(int left, int top, int width, int height);

    TAlign Align() const noexcept { return align_; }
    void SetAlign(TAlign align);
    TColor Color() const noexcept { return color_; }
    TFont& Font() noexcept { return font_; }
    const TFont& Font() const noexcept { return font_; }
    bool ParentFont() const noexcept { return parentFont_; }
    // The font the control draws with: its own, or its parent's.
    const TFont& EffectiveFont() const noexcept;

    TWinControl* Parent() const noexcept { return parent_; }
    void SetParent(TWinControl* parent);

    // Rescales position, size and (unless taken from the parent) the font by
    // multiplier / divisor, rounded to the nearest pixel.
    virtual void ScaleBy(int multiplier, int divisor);

protected:
    bool ReadProperty(const AnsiString& name, const TPropertyValue& value, TReader& reader) override;
    void SetParentComponent(TComponent* parent) override;
    virtual void BoundsChanged() {}
    // The parent's native window now exists: create this control's own.
    virtual void ParentHandleCreated() {}

    TColor color_ = clBtnFace;

private:
    friend class TWinControl;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    TAlign align_ = alNone;
    TFont font_;
    bool parentFont_ = true;
    TWinControl* parent_ = nullptr;
};

// A control with a native window of its own. Property setters store their
// value and push it to the window only once the window exists; creating the
// window reads every stored value.
class TWinControl : public TControl, protected backend::WindowEvents {
public:
    explicit TWinControl(TComponent* Owner);
    ~TWinControl() override;

    bool HandleAllocated() const noexcept { return handle_ != nullptr; }
    // The native window; only while HandleAllocated().
    backend::NativeWindow& Handle() const noexcept { return *handle_; }
    int TabOrder() const noexcept { return tabOrder_; }
    bool TabStop() const noexcept { return tabStop_; }
    int ControlCount() const noexcept { return static_cast<int>(controls_.size()); }
    TControl* Controls(int index) const { return controls_.at(static_cast<std::size_t>(index)); }

    // The first control of the tab order that can take the focus, or null.
    TWinControl* FirstTabControl() const noexcept;
    void SetFocus();

    void ScaleBy(int multiplier, int divisor) override;

    // Size of the client area, from the native window once it exists.
    virtual int ClientWidth() const;
    virtual int ClientHeight() const;

protected:
    bool ReadProperty(const AnsiString& name, const TPropertyValue& value, TReader& reader) override;

    // Makes the native window from the stored properties; the children follow.
    void CreateHandle();
    virtual backend::WindowPtr CreateWindowHandle() = 0;
    void DestroyHandle() noexcept;
    // A control has a native window whenever its parent has one: one that was
    // lost is made again here. False while there is no parent window to hold
    // it (before the form's own exists); the stored properties then wait.
    bool HandleNeeded();
    void WindowLost() override { DestroyHandle(); }

    // Fits the aligned children into the client area.
    void AlignControls();
    void ParentHandleCreated() override;
    void BoundsChanged() override;
    void Resized() override { AlignControls(); }

    void SetTabStop(bool tabStop) noexcept { tabStop_ = tabStop; }

    bool ctl3D_ = true;
    bool parentCtl3D_ = true;

private:
    friend class TControl;
    std::vector<TControl*> controls_;  // children, not owned
    backend::WindowPtr handle_;
    int tabOrder_ = -1;
    bool tabStop_ = false;
};
