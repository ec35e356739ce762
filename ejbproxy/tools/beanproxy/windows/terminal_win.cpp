// Terminal detection on Windows: a console, not a file, a pipe or the NUL device.

#include <windows.h>

#include "../terminal.h"

namespace kf::ejb {

bool StandardErrorIsTerminal() {
    // _isatty holds for every character device, NUL among them: output sent to NUL would
    // get the progress line, each piece of it a console query and a write that go nowhere.
    // Only a console answers GetConsoleMode.
    const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    return error != nullptr && error != INVALID_HANDLE_VALUE && ::GetConsoleMode(error, &mode) != 0;
}

} // namespace kf::ejb
