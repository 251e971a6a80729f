#pragma once
// The global mode that tells every row handler which job to do.
#include <cstdint>

namespace kova {

enum : std::int16_t {
    MODE_IDLE = 0,
    MODE_READ_FILE = 1,
    MODE_WRITE_FILE = 2,
    MODE_READ_UNIT = 3,
    MODE_WRITE_UNIT = 4,
    MODE_PRINT = 5,
    MODE_VOICE = 6,
};

inline std::int16_t HandlerMode = MODE_IDLE;

// Sets the mode for a scope and puts the old one back.
struct ScopedHandlerMode {
    std::int16_t saved;
    explicit ScopedHandlerMode(std::int16_t m) : saved(HandlerMode) { HandlerMode = m; }
    ~ScopedHandlerMode() { HandlerMode = saved; }
};

} // namespace kova
