#pragma once
// Kit-wide state shared by the window engine, the help viewer and the kit services.
#include "platform/term/screen.h"

namespace kova::kit_detail {

// Waits for one key or click, calling the idle hook; WAIT_EVENT or WAIT_CLOSED.
int wait_input(InputEvent& ev);
// Whether date fields take the all-zero date right now.
bool empty_date_ok();
// Insert (true) or overwrite mode of entry fields, shared by all windows.
bool& insert_mode();

} // namespace kova::kit_detail
