#pragma once
// The commands of kova-unit, over the same link, transfer, settings-file and journal code as
// kova's File menu and clock form. Each returns the program's exit status.
#include <cstdio>
#include <string>

#include "app/unit/unit_options.h"
#include "app/unit/unit_services.h"

namespace kova::unit {

// Why PORT (COMn standing for device, or a device path) cannot be opened, from the errno
// of the open: the system's reason, the COMn mapping, a hint where access is refused.
std::string port_failure_text(const std::string& port, bool com, const std::string& device, int err);

// Runs one parsed command: results on out, progress and errors through services (on
// standard error). Sets up the port, a private journal and the transfer log, and leaves
// them as it found them.
int run_unit_command(const UnitOptions& opts, UnitServices& services, std::FILE* out);

} // namespace kova::unit
