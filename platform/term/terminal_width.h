#pragma once
// The width of the terminal a stream writes to, for output that redraws one line in place.
#include <cstdio>

namespace kova {

// Columns of the terminal behind stream, 0 when it is none or does not say.
int terminal_columns(std::FILE* stream);

// From the first call on, a change of the terminal's size (SIGWINCH) is noted; true once
// after each change.
void watch_terminal_resize();
bool terminal_resized();

} // namespace kova
