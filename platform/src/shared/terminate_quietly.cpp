// What std::terminate does in the shipped Windows program. libstdc++'s own
// handler prints the demangled type of the exception in flight to stderr and
// then aborts; a GUI process has no stderr anyone sees, and the demangler behind
// that message is the largest single piece the executable would carry. The
// definition here takes the place of libstdc++'s, which is then never linked.
// Whatever does not link platform_no_faults (the fault-injecting test builds)
// keeps the talkative handler.
#include <cstdlib>
#include <exception>

namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
