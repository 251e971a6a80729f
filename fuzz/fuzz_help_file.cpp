// The help file loader and the help viewer over arbitrary file contents: the first two topics
// the file declares are looked up and shown on an in-memory screen, scrolled to its
// end and back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/os/clock.h"
#include "platform/kit/help.h"
#include "platform/term/keys.h"
#include "platform/kit/kit.h"
#include "platform/term/screen.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/memory_screen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kova;
    static fuzz::InputFile file("help");
    static MemoryScreen scr;
    static FakeClock fake_clock;
    static bool ready = [] {
        kit_init(&scr);
        set_clock(&fake_clock);
        return true;
    }();
    (void)ready;

    if (!help_open(file.write(data, size))) std::abort();   // a plain file always opens

    // The chapters and paragraphs the file names, as the loader would read them.
    const std::string all(reinterpret_cast<const char*>(data), size);
    int shown = 0;
    for (std::size_t pos = all.find(".topic "); pos != std::string::npos && shown < 2;
         pos = all.find(".topic ", pos + 1)) {
        const char* p = all.c_str() + pos + 7;
        char* end = nullptr;
        const long chapter = std::strtol(p, &end, 10);
        const long paragraph = std::strtol(end, nullptr, 10);
        HelpTopic topic;
        if (help_find(static_cast<int>(chapter), static_cast<int>(paragraph), topic) &&
            (topic.title[sizeof topic.title - 1] != '\0' || topic.text[HELP_TEXT_SIZE] != '\0'))
            std::abort();
        scr.script.clear();
        for (int key : {KEY_PGDN, KEY_END, KEY_UP, KEY_ESC})
            scr.push_key(key);
        help_show(static_cast<int>(chapter), static_cast<int>(paragraph));
        ++shown;
    }
    help_close();
    return 0;
}
