// What the terminal's description says. Apart from the other files: <term.h>
// defines a macro for each capability's name (lines, columns, buttons...).
#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace backend {

// Declared in terminal.hpp, which cannot be read after <term.h>.
bool KnownTerminal(const char* type);  // NOLINT(misc-use-internal-linkage): used by the backend's other files
bool HasDirectColour();                // NOLINT(misc-use-internal-linkage): used by the backend's other files

bool KnownTerminal(const char* type) {
    int status = 0;
    if (setupterm(type, STDOUT_FILENO, &status) != OK) return false;
    del_curterm(cur_term);
    return true;
}

bool HasDirectColour() { return tigetflag("RGB") > 0 && COLORS >= 0x1000000; }

}  // namespace backend
