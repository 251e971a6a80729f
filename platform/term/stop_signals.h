#pragma once
// SIGINT, SIGTERM, SIGHUP and SIGQUIT. For a program without a screen: the first one only
// raises a flag, which the program's key test reports as Esc and as its input gone, so that
// a running transfer stops the way it stops for the user (cancelled, one short sign-off
// try, the port closed, no settings file half saved). A second stop signal, of any of the
// four kinds, ends the program at once with status 128 + its number. The terminal screen catches the same signals and records them here.
namespace kova {

void install_stop_signals();
// The signal that asked the program to stop, 0 while none did.
int stop_signal_received();
// Forgets a received signal (tests).
void clear_stop_signal();
// Records sig as the one that asked the program to stop; safe in a signal handler.
extern "C" void note_stop_signal(int sig);
// "SIGTERM" for the stop signals, "signal N" for any other.
const char* stop_signal_name(int sig);
// After the program's clean-up: when a stop signal came, ends the program by that signal
// (its default action), so that whoever started it sees 128 + its number as the shell
// does. A SIGQUIT leaves no core: the memory holds the users' passwords. Returns when no
// signal came.
void end_by_stop_signal();

} // namespace kova
