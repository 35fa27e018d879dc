/*
 * Builds forms from stored descriptions and runs the application around them. The TForm
 * constructor finds the description, has TReader apply it, scales the result to the display and
 * then makes the window; until then the setters change fields, and afterwards the window as well.
 * TApplication takes the first form given to FormCreated as the main one, shows it in Run and
 * handles messages until it is terminated or they end. Close requests, a lost window and failures
 * come back through its event methods and those of the form.
 */
#include "forms.hpp"

#include <algorithm>
#include <utility>

#include "backend.hpp"
#include "messages.hpp"
#include "native_values.hpp"
#include "scaling.hpp"
#include "shared/faults.hpp"
#include "standard_classes.hpp"

// Raised when the form's class has no description; an empty one counts as missing too.
class EResNotFound : public Exception {
public:
    using Exception::Exception;
};

// ---- forms

TForm::TForm(TComponent* Owner, const AnsiString& className, const TPublished& published)
    : TWinControl(Owner), className_(className) {
    const std::string_view description = backend::FindFormResource(className);
    if (description.empty()) throw EResNotFound(Format(messages::ResourceNotFound, {className}));
    TReader::ReadRoot(*this, className, description, published);
    ScaleToDisplay();
    CreateHandle();
}

TForm::~TForm() = default;

void TForm::ScaleToDisplay() {
    // The form's font was stored for a display of pixelsPerInch_; give it
    // this display's density first, so that it is the same size in inches.
    const int screenPixelsPerInch = backend::ScreenPixelsPerInch();
    // A density of zero or less counts as unknown and leaves the font alone. From 96 to 144 a
    // height of -12 becomes -18.
    if (pixelsPerInch_ > 0 && screenPixelsPerInch > 0 && screenPixelsPerInch != pixelsPerInch_) {
        Font().Height = ScaleRounded(Font().Height, screenPixelsPerInch, pixelsPerInch_);
        pixelsPerInch_ = screenPixelsPerInch;
    }
    // The children were laid out where "0" in the form's font was
    // textHeight_ pixels high; keep their proportions to it here.
    if (textHeight_ <= 0) return;
    // Measured after the font has changed, so the ratio below takes in the new density as well as
    // the font itself.
    const int measured = backend::MeasureTextHeight(NativeFont(Font()), "0");
    if (measured <= 0 || measured == textHeight_) return;
    // If the layout was made for a height of 12 and 16 is measured, the controls are scaled by
    // 16/12.
    for (int i = 0; i < ControlCount(); ++i) Controls(i)->ScaleBy(measured, textHeight_);
    textHeight_ = measured;
}

bool TForm::ReadProperty(const AnsiString& name, const TPropertyValue& value, TReader& reader) {
    if (name == "Caption") {
        SetCaption(value.AsString());
    } else if (name == "BorderStyle") {
        borderStyle_ = value.AsEnum<TFormBorderStyle>({{"bsNone", bsNone},
                                                       {"bsSingle", bsSingle},
                                                       {"bsSizeable", bsSizeable},
                                                       {"bsDialog", bsDialog},
                                                       {"bsToolWindow", bsToolWindow},
                                                       {"bsSizeToolWin", bsSizeToolWin}});
    } else if (name == "BorderIcons") {
        borderIcons_ = value.AsFlags<TBorderIcon>({{"biSystemMenu", biSystemMenu},
                                                   {"biMinimize", biMinimize},
                                                   {"biMaximize", biMaximize},
                                                   {"biHelp", biHelp}});
    } else if (name == "ClientWidth") {
        SetClientWidth(value.AsInteger());
    } else if (name == "ClientHeight") {
        SetClientHeight(value.AsInteger());
    } else if (name == "Position") {
        position_ = value.AsEnum<TPosition>({{"poDesigned", poDesigned}, {"poScreenCenter", poScreenCenter}});
    } else if (name == "PixelsPerInch") {
        // Merely stored here and used by ScaleToDisplay once the whole description is read, so its
        // place among the properties does not matter.
        pixelsPerInch_ = value.AsInteger();
    } else if (name == "TextHeight") {
        textHeight_ = value.AsInteger();
    } else if (name == "OldCreateOrder") {
        oldCreateOrder_ = value.AsBoolean();
    } else {
        // Names unknown here go on to the base class; a false from there makes FormApplier report
        // an unknown property.
        return TWinControl::ReadProperty(name, value, reader);
    }
    return true;
}

void TForm::SetCaption(const AnsiString& caption) {
    caption_ = caption;
    if (HandleAllocated()) backend::SetCaption(Handle(), caption_);
}

void TForm::SetClientWidth(int width) {
    clientWidth_ = std::max(width, 0);
    // The height is read from the window, not from clientHeight_, which may be out of date once
    // the window has been resized.
    if (HandleAllocated()) backend::SetClientSize(Handle(), clientWidth_, ClientHeight());
}

void TForm::SetClientHeight(int height) {
    clientHeight_ = std::max(height, 0);
    if (HandleAllocated()) backend::SetClientSize(Handle(), ClientWidth(), clientHeight_);
}

// Once there is a window its own size counts; the field holds the size to create it with.
int TForm::ClientWidth() const { return HandleAllocated() ? backend::ClientWidth(Handle()) : clientWidth_; }
int TForm::ClientHeight() const { return HandleAllocated() ? backend::ClientHeight(Handle()) : clientHeight_; }

backend::WindowPtr TForm::CreateWindowHandle() {
    backend::FormParams params;
    params.className = className_;
    params.caption = caption_;
    params.left = Left();
    params.top = Top();
    params.clientWidth = clientWidth_;
    params.clientHeight = clientHeight_;
    params.color = NativeColor(color_);
    params.sizeable = borderStyle_ == bsSizeable || borderStyle_ == bsSizeToolWin;
    // borderIcons_ has one bit for each TBorderIcon value, at the position the value gives. The
    // shift binds tighter than the &.
    params.systemMenu = borderIcons_ & 1u << biSystemMenu;
    params.minimizeBox = borderIcons_ & 1u << biMinimize;
    params.maximizeBox = borderIcons_ & 1u << biMaximize;
    backend::faults::BeforeCreateForm();
    return backend::CreateFormWindow(params, *this);
}

void TForm::Show() {
    CreateHandle();
    // Centring is asked for at the first showing only, so a form that is hidden and shown again is
    // not moved back.
    const bool centre = !shownBefore_ && position_ == poScreenCenter;
    if (!shownBefore_ && Application->MainForm() == this) {
        backend::faults::BeforeShow();
        backend::ShowMainForm(Handle(), centre);
    } else {
        backend::ShowForm(Handle(), centre);
    }
    // Set last: if showing throws, the next call still counts as the first.
    shownBefore_ = visible_ = true;
}

void TForm::Hide() {
    if (HandleAllocated()) backend::HideForm(Handle());
    visible_ = false;
}

// Closing the main form ends the program's loop; another form is just hidden, stays alive and can
// be shown again.
void TForm::Close() {
    if (Application->MainForm() == this)
        Application->Terminate();
    else
        Hide();
}

void TForm::CloseRequested() {
    // A modal window is over the form: it must be answered first.
    if (!backend::IsEnabled(Handle())) return;
    // Goes through the application and not straight to Close, because requests are ignored there
    // while an error box is open.
    Application->CloseRequested(this);
}

void TForm::WindowLost() {
    TWinControl::WindowLost();
    // Where the desktop lets another program destroy the main window (X11
    // does), the program ends as a close ends it; an open box, which stood
    // over that window, is answered too.
    if (Application->MainForm() == this) Application->Terminate();
}

void TForm::Activated() {
    if (TWinControl* first = FirstTabControl()) first->SetFocus();
}

// ---- the application

namespace {

// Made before the program's entry runs, torn down after it returns.
std::unique_ptr<TApplication> application = std::make_unique<TApplication>(nullptr);

}  // namespace

// Definitions in one file are initialised in order, so the object above exists by now. This
// pointer does not own it.
TApplication* Application = application.get();

TApplication::TApplication(TComponent* Owner) : TComponent(Owner), title_(backend::ExecutableTitle()) {
    InstallOutOfMemoryHandler();
}

TApplication::~TApplication() {
    // The forms' windows and timers go before the session that hosts them.
    DestroyComponents();
    session_.reset();
}

void TApplication::Initialize() {
    // A second call does nothing, so a running session is not replaced.
    if (session_) return;
    RegisterStandardClasses();
    session_ = backend::StartSession(*this, title_);
}

void TApplication::FormCreated(TForm& form) {
    // The first form wins. It is recorded before AfterConstruction, so code run from there already
    // finds the main form.
    if (!mainForm_) mainForm_ = &form;
    form.AfterConstruction();
}

void TApplication::Run() {
    if (!mainForm_) return;
    mainForm_->Show();
    // Tested before the first message, so a Terminate called while the form was being shown ends
    // Run without handling one.
    while (!terminated_)
        if (!backend::HandleMessage()) terminated_ = true;
}

void TApplication::Terminate() {
    // The flag is seen only between messages; the posted quit reaches a loop that is waiting
    // inside HandleMessage.
    terminated_ = true;
    backend::PostQuit();
}

void TApplication::CloseRequested(TForm* form) {
    if (openErrorBoxes_ > 0) return;
    // Null asks for the application as a whole, which means its main form, or Terminate if there
    // is none.
    if (!form) form = mainForm_;
    if (form)
        form->Close();
    else
        Terminate();
}

void TApplication::ShowException(const Exception& failure) {
    // Boxes can nest when something fails while one is open. Past the limit further failures are
    // dropped, so a timer failing at every tick cannot pile up boxes without end.
    if (openErrorBoxes_ >= MaxOpenErrorBoxes) return;
    // The destructor lowers the count even if ShowErrorBox throws; a count left too high would
    // block close requests for good.
    struct Open {
        int& count;
        explicit Open(int& c) : count(++c) {}
        ~Open() { --count; }
    } open(openErrorBoxes_);
    backend::ShowErrorBox(failure.Message(), title_);
}

// The inner try sorts the failure by type, and the outer one catches what ShowException itself
// throws, which would otherwise end the program through noexcept. The pointer must not be null, as
// std::rethrow_exception requires.
void TApplication::HandleException(std::exception_ptr failure) noexcept {
    try {
        try {
            std::rethrow_exception(std::move(failure));
        } catch (const Exception& known) {
            ShowException(known);
        } catch (const std::bad_alloc&) {
            ShowException(EOutOfMemory());
        } catch (...) {
            ShowException(Exception(""));
        }
    } catch (...) {
        // Reporting failed in turn; the loop must go on all the same.
    }
}
