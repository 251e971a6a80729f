#pragma once
// The real operations of this build, wired into the shell's action table by the entry point.
#include "ui/shell_actions.h"

namespace kova {

ShellActions default_shell_actions();

} // namespace kova
