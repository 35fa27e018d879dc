// The native handles' deleters, which give each object back to the backend
// that made it.
#include "backend.hpp"

namespace backend {

void SessionDeleter::operator()(Session* session) const noexcept { DestroySession(session); }
void WindowDeleter::operator()(NativeWindow* window) const noexcept { DestroyNativeWindow(window); }

}  // namespace backend
