// A unit's reply as the row handlers take it in Read from Unit. The input chooses the
// unit's generation and option bits, the row and its indices (among those the table walk
// uses, so that every row is reached), and then holds the reply's bytes as the link reads
// them: at most 95 characters, LF dropped, ended by CR.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "config/config_image.h"
#include "config/handler_mode.h"
#include "config/param_table.h"
#include "fuzz/fuzz_support.h"

// Input: version selector, options (two bytes, little end first), call number (two bytes),
// then the reply.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kova;
    if (size < 5) return 0;
    const std::vector<fuzz::ReadCall>& calls = fuzz::read_calls();
    const fuzz::ReadCall call = calls[(data[3] | data[4] << 8) % calls.size()];
    fuzz::fresh_image(data[0], static_cast<std::int16_t>(data[1] | data[2] << 8));

    char text[PARAM_TEXT_SIZE] = {};
    int n = 0;
    for (std::size_t k = 5; k < size && n < 95; ++k) {
        const char c = static_cast<char>(data[k]);
        if (c == '\n') continue;
        if (c == '\r') break;
        text[n++] = c;
    }
    {
        ScopedHandlerMode mode(MODE_READ_UNIT);
        call_row_handler(text, call.index1, call.index2, call.row, nullptr);
    }
    // Whatever was stored must come out again in the formats the program writes.
    ScopedHandlerMode mode(MODE_WRITE_FILE);
    static std::FILE* sink = std::fopen("/dev/null", "w");
    if (!sink) std::abort();
    std::memset(text, 0, sizeof text);
    call_row_handler(text, call.index1, call.index2, call.row, sink);
    {
        ScopedHandlerMode unit(MODE_WRITE_UNIT);
        std::memset(text, 0, sizeof text);
        call_row_handler(text, call.index1, call.index2, call.row, nullptr);
        if (std::strlen(text) >= 96) std::abort();
    }
    return 0;
}
