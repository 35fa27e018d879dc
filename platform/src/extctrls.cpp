/*
 * Runs a component's periodic event on top of the desktop's timers. Each setter stores its value
 * and then calls UpdateTimer, which stops a running timer and starts a new one if the interval,
 * the enabled flag and the handler allow it. running_ tells whether the desktop holds a timer for
 * this object, so the destructor knows whether to stop one.
 */
#include "extctrls.hpp"

#include "backend.hpp"
#include "messages.hpp"
#include "shared/faults.hpp"

TTimer::TTimer(TComponent* Owner) : TComponent(Owner) {}

TTimer::~TTimer() {
    if (running_) backend::StopTimer(*this);
}

void TTimer::SetInterval(unsigned interval) {
    interval_ = interval;
    UpdateTimer();
}

void TTimer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent event) {
    onTimer_ = std::move(event);
    UpdateTimer();
}

void TTimer::UpdateTimer() {
    if (running_) {
        backend::StopTimer(*this);
        running_ = false;
    }
    if (interval_ == 0 || !enabled_ || !onTimer_) return;
    if (backend::faults::RefuseTimer() || !backend::StartTimer(*this, interval_))
        throw EOutOfResources(messages::NoTimers);
    // Set after the start has succeeded, so a throw above leaves running_ false and the destructor
    // stops nothing.
    running_ = true;
}

void TTimer::Fired() {
    using backend::faults::TickFault;
    const TickFault fault = backend::faults::BeforeTick();
    if (fault == TickFault::LoseViews) backend::DestroyViewsBehindTheirForms();
    if (onTimer_) onTimer_(this);
    if (fault == TickFault::WindowsGoneWhileDrawn) backend::DestroyWindowsFromAnotherConnection();
}

bool TTimer::ReadProperty(const AnsiString& name, const TPropertyValue& value, TReader& reader) {
    if (name == "Interval") {
        const int interval = value.AsInteger();
        // Checked before the cast, which would turn -1 into a huge interval.
        if (interval < 0) throw EReadError(messages::InvalidPropertyValue);
        SetInterval(static_cast<unsigned>(interval));
    } else if (name == "Enabled") {
        SetEnabled(value.AsBoolean());
    } else if (name == "OnTimer") {
        SetOnTimer(reader.ReadMethod(value));
    } else {
        return TComponent::ReadProperty(name, value, reader);
    }
    return true;
}
