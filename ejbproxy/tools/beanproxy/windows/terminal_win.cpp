// Terminal detection on Windows: a console, not a file or a pipe.

#include <io.h>

#include <cstdio>

#include "../terminal.h"

namespace kf::ejb {

bool StandardErrorIsTerminal() {
    return ::_isatty(::_fileno(stderr)) != 0;
}

} // namespace kf::ejb
