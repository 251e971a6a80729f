/*
 * Loads a terminfo entry, asks it for one capability and frees it again, leaving no terminal
 * description loaded.
 */
#include "platform/term/terminal_probe.h"

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

#include <unistd.h>

namespace kova {

TerminalFit probe_terminal_type(const char* term) {
    int err = 0;
    if (setupterm(term, STDOUT_FILENO, &err) != OK) return TerminalFit::Unknown;
    const char* cup = tigetstr(const_cast<char*>("cup"));
    // tigetstr gives null for an absent capability and -1 for a name that is no string capability.
    const bool addressing = cup != nullptr && cup != reinterpret_cast<char*>(-1);
    TERMINAL* probed = cur_term;
    del_curterm(probed);
    return addressing ? TerminalFit::Usable : TerminalFit::NoCursorAddressing;
}

} // namespace kova
