// Forms unit: forms built from their stored descriptions, and the application
// object that creates them, runs the message loop and reports failures.
#pragma once

#include <exception>
#include <memory>

#include "controls.hpp"

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;  // controls other than forms use bsNone and bsSingle
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = unsigned;  // bit n is TBorderIcon n
enum TPosition { poDesigned, poScreenCenter };

class TForm : public TWinControl {
public:
    ~TForm() override;

    const AnsiString& Caption() const noexcept { return caption_; }
    void SetCaption(const AnsiString& caption);
    TFormBorderStyle BorderStyle() const noexcept { return borderStyle_; }
    TBorderIcons BorderIcons() const noexcept { return borderIcons_; }
    TPosition Position() const noexcept { return position_; }
    bool Visible() const noexcept { return visible_; }

    // Resize the window at once so that its client area takes the new size.
    void SetClientWidth(int width);
    void SetClientHeight(int height);
    int ClientWidth() const override;
    int ClientHeight() const override;

    void Show();
    void Hide();
    // Closing the application's main form ends the application; others hide.
    void Close();

    // Runs once the constructor of the most derived class is done.
    virtual void AfterConstruction() {}

protected:
    // Gives the form its defaults, then applies its form description: the
    // resource named after `className`, with `published` for fields and
    // events. Afterwards the native window exists, hidden.
    TForm(TComponent* Owner, const AnsiString& className, const TPublished& published);

    bool ReadProperty(const AnsiString& name, const TPropertyValue& value, TReader& reader) override;
    backend::WindowPtr CreateWindowHandle() override;
    void CloseRequested() override;
    void Activated() override;
    void WindowLost() override;

private:
    void ScaleToDisplay();

    AnsiString caption_;
    TFormBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_ = 1u << biSystemMenu | 1u << biMinimize | 1u << biMaximize;
    TPosition position_ = poDesigned;
    int clientWidth_ = 0, clientHeight_ = 0;
    // The density the form's font is for, and the height of "0" in it, the
    // yardstick of rescaling: where the form was designed, until the form
    // is scaled to the present display.
    int pixelsPerInch_ = 96;
    int textHeight_ = 0;
    // Kept as stored; the creation event always follows the constructor.
    bool oldCreateOrder_ = false;
    bool visible_ = false;
    bool shownBefore_ = false;
    AnsiString className_;
};

class TApplication : public TComponent, private backend::ApplicationEvents {
public:
    explicit TApplication(TComponent* Owner);
    ~TApplication() override;

    void Initialize();

    // Makes a form owned by the application and stores it in `reference`,
    // which stays null if the construction fails. The first form so created
    // becomes the main form.
    template <class F>
    void CreateForm(F*& reference) {
        reference = nullptr;
        F* form = new F(this);  // owned by the application from its first moment
        reference = form;
        FormCreated(*form);
    }

    // Shows the main form and dispatches messages until the application is
    // terminated.
    void Run();
    // Ends the application: its loop stops after the message in hand, also
    // where a modal loop of the desktop's (the keyboard move's, say) takes
    // the quit message that Terminate posts and returns.
    void Terminate();
    // What a close request to any of the application's windows means: to
    // `form`, or to the application's own window (null), which stands for the
    // main form. While an error box waits for its answer, nothing: the box
    // must be answered first, whoever sent the request.
    void CloseRequested(TForm* form);

    // Shows the error box and returns once it is dismissed. While
    // MaxOpenErrorBoxes boxes are open, each over the last, a further failure
    // opens none: every box runs a modal loop nested on the one thread's
    // stack, and a failure that recurs on every tick would otherwise open
    // boxes until the stack runs out.
    void ShowException(const Exception& failure);
    static constexpr int MaxOpenErrorBoxes = 32;
    // Reports any failure, of the Exception family or not, in the error box.
    void HandleException(std::exception_ptr failure) noexcept;

    TForm* MainForm() const noexcept { return mainForm_; }
    // The executable's file name, without folder and extension.
    const AnsiString& Title() const noexcept { return title_; }

private:
    void FormCreated(TForm& form);
    void Failed(std::exception_ptr failure) noexcept override { HandleException(failure); }
    void CloseRequested() override { CloseRequested(nullptr); }
    void SessionEnding() override { Terminate(); }

    TForm* mainForm_ = nullptr;
    AnsiString title_;
    int openErrorBoxes_ = 0;
    bool terminated_ = false;
    backend::SessionPtr session_;
};

// The application object, made by the platform before the program's entry runs
// and torn down after it returns.
extern TApplication* Application;
