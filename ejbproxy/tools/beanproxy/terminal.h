#pragma once
// Whether the console program talks to a person.

namespace kf::ejb {

// True when standard error is a terminal (a console window on Windows).
bool StandardErrorIsTerminal();

} // namespace kf::ejb
