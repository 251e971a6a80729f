#pragma once
// The key handler installed on every editor, pick list and message selector window.
// The shell sets it to its standard key handler at start-up; until then (and in tests
// that do not set it) the kit's own key handling applies.
#include "platform/kit.h"

namespace kova {

inline KeyHook editor_key_hook = nullptr;

inline KeyHook form_key_hook() { return editor_key_hook; }
inline void set_form_key_hook(KeyHook hook) { editor_key_hook = hook; }

} // namespace kova
