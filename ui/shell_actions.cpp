/*
 * Creates the one table on first use, every entry null.
 */
#include "ui/shell_actions.h"

namespace kova {

ShellActions& shell_actions() {
    static ShellActions actions;
    return actions;
}

} // namespace kova
