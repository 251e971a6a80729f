#pragma once
// The "COMMUNICATION PORTS" dialog: the serial port of the unit and the printer port.
#include "services/help_chapters.h"

namespace kova {

// Runs the dialog from `current_com` and printer_port. Returns the COM port to keep
// (1..4): the chosen one after OK, `current_com` after CANCEL or Esc. Sets printer_port
// itself after OK.
int port_settings_dialog(int current_com);

} // namespace kova
