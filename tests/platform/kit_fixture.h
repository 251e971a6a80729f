#pragma once
// A MemoryScreen and a FakeClock installed for one test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os/clock.h"
#include "platform/kit/kit.h"
#include "platform/term/screen.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/memory_screen.h"

namespace kova::test {

// Screen dumps taken each time the kit waits for a key (install with watch_waits()).
inline std::vector<std::string> seen_screens;
inline MemoryScreen* watched_screen = nullptr;
inline int record_screen() {
    seen_screens.push_back(watched_screen->dump());
    return 0;
}

class KitTest : public ::testing::Test {
protected:
    MemoryScreen scr;
    FakeClock fake_clock;
    void SetUp() override {
        kit_init(&scr);
        set_clock(&fake_clock);
    }
    void TearDown() override {
        kit_shutdown();
        set_clock(nullptr);
    }
    void watch_waits() {
        seen_screens.clear();
        watched_screen = &scr;
        set_idle_hook(record_screen);
    }
    bool ever_seen(const char* text) {
        for (const auto& d : seen_screens)
            if (d.find(text) != std::string::npos) return true;
        return false;
    }
    // Keys: printable text and then the given special key.
    void type(const char* text, int then = 0) {
        scr.push_text(text);
        if (then) scr.push_key(then);
    }
    // The prompt line of a bordered window.
    std::string prompt_line(const Window& w) {
        return scr.text_at(w.interior_col(), w.interior_row() + w.height(), w.width());
    }
};

} // namespace kova::test
