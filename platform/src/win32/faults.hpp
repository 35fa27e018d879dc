// Where a test build of the program makes the desktop fail on purpose. The
// shipped program links answers that never fail (faults_none.cpp).
#pragma once

namespace backend::faults {

bool RefuseTimer() noexcept;
bool RefuseText() noexcept;
void BeforeCreateForm();  // may throw
void BeforeShow();        // may throw
void BeforeTick() noexcept;

}  // namespace backend::faults
