#pragma once
// Whether the terminal description of a TERM value can drive full-screen forms, looked up
// before the screen library takes the terminal (which on an unknown type keeps memory it
// never gives back).
namespace kova {

enum class TerminalFit { Usable, Unknown, NoCursorAddressing };

TerminalFit probe_terminal_type(const char* term);

} // namespace kova
