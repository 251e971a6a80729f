// The change journal as Write to Unit, CHANGES Only replays it: every entry the reader
// returns is looked up by its code and its row's command is built with the entry's indices,
// then written as a transfer-log line would be. Indices come straight from the file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/config_image.h"
#include "config/handler_mode.h"
#include "config/param_table.h"
#include "config/unit_channel.h"
#include "files/journal.h"
#include "fuzz/fuzz_support.h"

namespace {

class CountingChannel : public kova::UnitChannel {
public:
    int send_command(const char* text) override {
        if (std::strlen(text) >= 96) std::abort();   // longer than the unit accepts
        return 1;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kova;
    static fuzz::InputFile file("journal");
    static CountingChannel channel;
    fuzz::fresh_image(size > 0 ? data[0] : 2, 0x03FF);
    JournalReader reader;
    const char* path = file.write(data, size);
    if (!reader.open(path)) std::abort();
    // The check before a replay: a line it names exists, and what it says is printable.
    long bad_line = 0;
    const std::string bad = journal_problem(path, bad_line);
    if (bad.empty() != (bad_line == 0)) std::abort();
    for (char c : bad)
        if (c < ' ' || c > '~') std::abort();
    set_unit_channel(&channel);
    JournalEntry e{};
    char text[PARAM_TEXT_SIZE];
    while (reader.next(e)) {
        if (e.index1 < 0 || e.index2 < 0 || e.code[3] != '\0') std::abort();
        const std::int16_t row = find_row_by_code(e.code);
        if (row == END_CMD_LIST_ROW) continue;
        {
            ScopedHandlerMode mode(MODE_WRITE_UNIT);
            text[0] = '\0';
            call_row_handler(text, e.index1, e.index2, row, nullptr);
        }
        ScopedHandlerMode mode(MODE_WRITE_FILE);
        static std::FILE* sink = std::fopen("/dev/null", "w");
        if (!sink) std::abort();
        text[0] = '\0';
        call_row_handler(text, e.index1, e.index2, row, sink);
    }
    set_unit_channel(nullptr);
    return 0;
}
