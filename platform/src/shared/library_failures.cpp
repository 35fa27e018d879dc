// How the C++ library reports its own failures in the shipped program. Its
// containers and strings call these when asked for more than can exist or
// for an element that is not there; libstdc++ defines them all in one object
// that throws the standard exception types, whose copy-on-write message
// strings bring a second string implementation into the executable. These
// definitions take the place of that object, so it is never linked, and raise
// the platform's own exceptions instead: every failure still reaches the
// application's error box, an exhausted allocator as EOutOfMemory.
#include <new>

#include "sysutils.hpp"

namespace std {

void __throw_bad_alloc() { throw EOutOfMemory(); }
void __throw_bad_array_new_length() { throw EOutOfMemory(); }
void __throw_length_error(const char* what) { throw Exception(what); }
void __throw_logic_error(const char* what) { throw Exception(what); }
void __throw_out_of_range(const char* what) { throw Exception(what); }
void __throw_out_of_range_fmt(const char* what, ...) { throw Exception(what); }
void __throw_invalid_argument(const char* what) { throw Exception(what); }
void __throw_bad_function_call() { throw Exception("bad_function_call"); }

}  // namespace std
