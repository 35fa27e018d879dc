// Linked into test builds of the program in place of the shipped answers
// that never fail. MURKLE_FAULT names what the desktop or the allocator
// does wrong in this run:
//
//   timer          the system refuses every timer
//   text-once      the view refuses the frame of the second tick only
//   text-always    the view refuses every frame from the second tick on
//   memory-once    memory runs out while the second tick builds its frame
//   foreign-create creating the main window fails with a non-platform exception
//   show           showing the main window for the first time fails
//   view-lost      the text view's window is destroyed behind the form's
//                  back just before the second tick
//   gone-while-drawn
//                  another program destroys the top-level windows as the
//                  second tick's frame is drawn (where the desktop lets it)
//
// The same modes on every desktop: nothing here knows which one it is.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "faults.hpp"
#include "messages.hpp"
#include "sysutils.hpp"

namespace {

const char* Fault() {
    static const char* fault = std::getenv("MURKLE_FAULT");
    return fault ? fault : "";
}

bool Is(const char* name) { return std::strcmp(Fault(), name) == 0; }

int ticks = 0;
std::atomic<bool> failNextAllocation{false};

}  // namespace

namespace backend::faults {

bool RefuseTimer() noexcept { return Is("timer"); }

bool RefuseText() noexcept { return (Is("text-once") && ticks == 2) || (Is("text-always") && ticks >= 2); }

void BeforeCreateForm() {
    if (Is("foreign-create")) throw std::runtime_error("not of the platform's family");
}

void BeforeShow() {
    if (Is("show")) throw EOutOfResources(messages::WindowNotShown);
}

TickFault BeforeTick() noexcept {
    ++ticks;
    // The tick's first allocation is the frame's own.
    if (Is("memory-once") && ticks == 2) failNextAllocation = true;
    if (ticks != 2) return TickFault::None;
    if (Is("view-lost")) return TickFault::LoseViews;
    return Is("gone-while-drawn") ? TickFault::WindowsGoneWhileDrawn : TickFault::None;
}

}  // namespace backend::faults

// The allocator of test builds: the C library's, unless told to fail. A failed
// allocation goes through the new handler, as the standard allocator's does.
void* operator new(std::size_t size) {
    for (;;) {
        if (!failNextAllocation.exchange(false))
            if (void* memory = std::malloc(size ? size : 1)) return memory;
        const std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
