#pragma once
// The spooler's private directory for its queue files and spool copies:
// $XDG_RUNTIME_DIR/kova when that is set, else kova-<uid> in the system temporary
// directory. It is created with mode 0700 (an existing one of the user's is set to 0700)
// and refused when it is a symbolic link, not a directory, or not owned by the user.
namespace kova {

// Puts the directory to use into out (wanted, or the default when wanted is null or
// empty), creating it when missing. 1 when it is safe to use, 0 otherwise.
int prepare_spool_directory(const char* wanted, char* out, int size);

} // namespace kova
