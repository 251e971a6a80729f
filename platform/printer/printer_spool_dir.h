#pragma once
// The spooler's private directory for its queue files and spool copies:
// $XDG_RUNTIME_DIR/kova when that is set, else kova-<uid> in $TMPDIR or /tmp; a choice
// that cannot be made or used gives way to the next. It is created with mode 0700 (an
// existing one of the user's is set to 0700) and refused when it is a symbolic link, not a
// directory, or not owned by the user.
// An environment directory longer than SPOOL_BASE_MAX characters is not used (the next
// choice is), never cut short into the name of some other directory.
#include <string>

namespace kova {

// Longest $XDG_RUNTIME_DIR or $TMPDIR used: leaves room for the program's own names below.
constexpr int SPOOL_BASE_MAX = 400;

// "" when the environment's directories can be used as they are; else one line per
// variable that is too long and was passed over, for the user to see at start-up.
std::string spool_environment_problem();

// Puts the directory to use into out (wanted, or the first usable default choice when
// wanted is null or empty), creating it when missing. 1 when it is safe to use, 0
// otherwise. problem gets "DIRECTORY: reason" of the latest choice that could not be used:
// when none could, the last one tried (an earlier one only gave way to it); "" when the
// first choice was used.
int prepare_spool_directory(const char* wanted, char* out, int size, std::string* problem = nullptr);

// The same over a list of choices in order.
int prepare_first_usable_directory(const std::string* choices, int count, char* out, int size,
                                   std::string* problem = nullptr);

} // namespace kova
