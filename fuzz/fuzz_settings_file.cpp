// The settings-file reader over arbitrary file contents. A file that reads is also written
// back (to memory) by the table walk, so values a hostile file managed to store are checked
// by the writer's formats as well.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "config/config_image.h"
#include "config/handler_mode.h"
#include "config/param_table.h"
#include "files/settings_file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kova;
    static fuzz::InputFile file("settings");
    reset_config_image();
    SettingsReadReport report;
    const int ok = read_settings_file(file.write(data, size), &report);
    if (ok) {
        ScopedHandlerMode mode(MODE_WRITE_FILE);
        char* buffer = nullptr;
        std::size_t length = 0;
        std::FILE* mem = open_memstream(&buffer, &length);
        if (!mem) std::abort();
        walk_table(WalkFilter::Label, NEW_BLOCK_MARKER, mem);
        std::fclose(mem);
        std::free(buffer);
    } else if (report.line_number > 0 && report.line_text[SETTINGS_PIECE_MAX] != '\0') {
        std::abort();   // the rejected line's text must stay terminated
    }
    return 0;
}
