// ExtCtrls unit: the timer.
#pragma once

#include "classes.hpp"
#include "native.hpp"

// Runs a system timer while its interval is not 0, it is enabled and it has
// an event; each tick calls the event with the timer as sender.
class TTimer : public TComponent, private backend::TimerEvents {
public:
    explicit TTimer(TComponent* Owner);
    ~TTimer() override;

    unsigned Interval() const noexcept { return interval_; }
    void SetInterval(unsigned interval);
    bool Enabled() const noexcept { return enabled_; }
    void SetEnabled(bool enabled);
    const TNotifyEvent& OnTimer() const noexcept { return onTimer_; }
    void SetOnTimer(TNotifyEvent event);

protected:
    bool ReadProperty(const AnsiString& name, const TPropertyValue& value, TReader& reader) override;

private:
    // Stops the system timer and starts it again if it should run; raises
    // EOutOfResources when the system has no timer to give.
    void UpdateTimer();
    void Fired() override;

    unsigned interval_ = 1000;
    bool enabled_ = true;
    bool running_ = false;
    TNotifyEvent onTimer_;
};
