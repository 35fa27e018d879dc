/*
 * Stubs that refuse nothing and throw nothing, so their callers carry on.
 */
#include "faults.hpp"

namespace backend::faults {

bool RefuseTimer() noexcept { return false; }
bool RefuseText() noexcept { return false; }
void BeforeCreateForm() {}
void BeforeShow() {}
void BeforeTick() noexcept {}

}  // namespace backend::faults
