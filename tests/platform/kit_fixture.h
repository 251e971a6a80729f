#pragma once
// A MemoryScreen and a FakeClock installed for one test.
#include <gtest/gtest.h>

#include <string>

#include "platform/clock.h"
#include "platform/kit.h"
#include "platform/screen.h"

namespace kova::test {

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
