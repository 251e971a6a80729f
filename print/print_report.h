#pragma once
// Printing from the File menu: the printer-ready test, the "PRINT DATA" dialog (the
// configuration report or a named text file) and the progress dialog that follows the
// spooler until the job is done, fails or is cancelled with Esc.
#include "platform/kit/kit.h"
#include "services/help_chapters.h"

namespace kova {

// The configuration report is written here (current directory) and deleted again as
// soon as the spooler has its own copy.
constexpr const char* REPORT_FILE_NAME = "m8420.tmp";

// Reads the status of printer number printer_port. 1 ready; 0 not ready, after the
// general error dialog for code 5.
int printer_ready_test();

// Runs "PRINT DATA" (HandlerMode MODE_PRINT, set by the caller). key_hook is the
// program's standard key handler, installed on the dialog.
void print_dialog(KeyHook key_hook = nullptr);

// Shows the progress dialog and steps the spooler until the job on printer_port is no
// longer printing; sets the status word (PRINT DONE / PRINT CANCEL / PRINT ERROR),
// cancels all printing after an error or Esc and ends with a form feed.
void print_progress();

// One spooler step for the idle hook. A job printing in the background (one left by an
// earlier run) that fails is told at once, as a followed job is (PRINT ERROR and the error
// dialog with its cause), and its printer takes the next job; a device that will not
// open is told once while its job waits. Non-zero while the spooler has work.
int background_print_step();

} // namespace kova
