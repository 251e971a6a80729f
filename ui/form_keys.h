#pragma once
// The key handler installed on every editor, pick list and message selector window:
// the standard key handler unless the shell installs another.
#include "platform/kit/kit.h"
#include "ui/standard_keys.h"

namespace kova {

inline KeyHook editor_key_hook = standard_key_handler;

inline KeyHook form_key_hook() { return editor_key_hook; }
inline void set_form_key_hook(KeyHook hook) { editor_key_hook = hook ? hook : standard_key_handler; }

} // namespace kova
