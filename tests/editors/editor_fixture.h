#pragma once
// A headless editor session: a memory screen with scripted keys and clicks, a fake UI
// for the dialogs, a fresh configuration image and a private working directory, so
// that the journal entries are read back from the real changes.dat.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "config/config_image.h"
#include "config/handler_mode.h"
#include "fake_ui.h"
#include "files/journal.h"
#include "platform/kit/kit.h"
#include "platform/term/screen.h"
#include "platform/testing/memory_screen.h"

namespace kova::test {

// A fake UI whose dialogs can look at the screen while the form behind them is open.
class ScreenFakeUi : public FakeUi {
public:
    std::function<void()> on_dialog;
    void general_error_dialog(int code) override {
        if (on_dialog) on_dialog();
        FakeUi::general_error_dialog(code);
    }
    int save_changes_dialog() override {
        if (on_dialog) on_dialog();
        return FakeUi::save_changes_dialog();
    }
};

class EditorFixture : public ::testing::Test {
public:
    MemoryScreen screen;
    ScreenFakeUi fake;
    std::filesystem::path old_dir;
    std::filesystem::path dir;

    void SetUp() override {
        reset_config_image();
        no_data_loaded = 0;
        HandlerMode = MODE_IDLE;
        set_ui(&fake);
        kit_init(&screen);
        old_dir = std::filesystem::current_path();
        char tmpl[] = "/tmp/kova-editors-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        std::filesystem::current_path(dir);
        set_journal_path(nullptr);
    }

    void TearDown() override {
        kit_shutdown();
        set_ui(nullptr);
        HandlerMode = MODE_IDLE;
        std::filesystem::current_path(old_dir);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // The entry lines of changes.dat, in file order (header and blank lines left out).
    std::vector<std::string> journal() const {
        std::vector<std::string> lines;
        std::ifstream in(dir / "changes.dat");
        std::string line;
        while (std::getline(in, line))
            if (!line.empty() && line[0] != '*') lines.push_back(line);
        return lines;
    }
    bool journal_file_exists() const { return std::filesystem::exists(dir / "changes.dat"); }

    void click(int col, int row) { screen.push_click(col, row); }
    void type(const char* text) { screen.push_text(text); }
    void key(int k) { screen.push_key(k); }
    // Click a field of a window whose interior is at (wcol, wrow), then type a new value.
    void enter(int wcol, int wrow, int col, int row, const char* text) {
        click(wcol + col, wrow + row);
        type(text);
    }
};

} // namespace kova::test
