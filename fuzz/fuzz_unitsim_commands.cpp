// kova-unitsim's command parser: the received bytes go through the line assembler and
// every line it completes is answered by the unit model, as on the pseudo-terminal. The
// first byte picks the unit's generation; the clock is a fake one so that runs repeat.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "platform/os/clock.h"
#include "platform/testing/fake_clock.h"
#include "tools/unitsim/unit_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kova;
    static FakeClock fake_clock;
    static bool ready = [] {
        set_clock(&fake_clock);
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;
    fake_clock = FakeClock{};   // each input starts at the same time, however far the last moved it

    sim::UnitIdentity id;
    copy_text(id.version, fuzz::version_text(data[0]), 9);
    static sim::UnitModel model;
    model.reset(id);
    sim::LineAssembler assembler;
    char reply[sim::SIM_REPLY_SIZE];
    for (std::size_t k = 1; k < size; ++k) {
        // A byte 0xFF moves the clock on by a minute: recordings and playbacks end.
        if (data[k] == 0xFF) {
            fake_clock.advance(60);
            continue;
        }
        if (assembler.feed(data[k], true) != sim::LineAssembler::LINE) continue;
        const int n = model.handle_line(assembler.line(), reply, sizeof reply);
        // Every answer is one line ended by its CR, within the buffer.
        if (n <= 0 || n >= static_cast<int>(sizeof reply) || reply[n - 1] != '\r' ||
            std::strlen(reply) != static_cast<std::size_t>(n))
            std::abort();
    }
    return 0;
}
