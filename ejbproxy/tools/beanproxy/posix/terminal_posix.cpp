// Terminal detection on POSIX.

#include <unistd.h>

#include "../terminal.h"

namespace kf::ejb {

bool StandardErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

} // namespace kf::ejb
