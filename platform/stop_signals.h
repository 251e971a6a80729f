#pragma once
// SIGINT, SIGTERM, SIGHUP and SIGQUIT for a program without a screen: the first one only
// raises a flag, which the program's key test reports as Esc and as its input gone, so that
// a running transfer stops the way it stops for the user (cancelled, one short sign-off
// try, the port closed, no settings file half saved). A second signal of the same kind ends
// the program at once.
namespace kova {

void install_stop_signals();
// The signal that asked the program to stop, 0 while none did.
int stop_signal_received();
// Forgets a received signal (tests).
void clear_stop_signal();

} // namespace kova
