#include "faults.hpp"

namespace backend::faults {

bool RefuseTimer() noexcept { return false; }
bool RefuseText() noexcept { return false; }
void BeforeCreateForm() {}
void BeforeShow() {}
TickFault BeforeTick() noexcept { return TickFault::None; }

}  // namespace backend::faults
