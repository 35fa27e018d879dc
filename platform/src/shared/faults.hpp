// Where a test build of the program makes the desktop fail on purpose. The
// layer asks these, above the seam, at the same points on every desktop; a
// backend only carries out what a tick's fault asks of it (backend.hpp). The
// shipped program links answers that never fail (faults_none.cpp).
#pragma once

namespace backend::faults {

// What a timer tick does to the desktop before the timer's event runs.
enum class TickFault {
    None,
    LoseViews,  // the backend destroys every text view's native window behind its form's back
    // After the tick, another program destroys the top-level windows while
    // they are being drawn (X11; other desktops let no program do that).
    WindowsGoneWhileDrawn,
};

bool RefuseTimer() noexcept;
bool RefuseText() noexcept;
void BeforeCreateForm();  // may throw
void BeforeShow();        // may throw
TickFault BeforeTick() noexcept;

}  // namespace backend::faults
