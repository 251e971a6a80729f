#pragma once
// Helpers for the codec tests: run one row handler in a mode and capture what it wrote or
// sent; walk the whole table the way the settings writer, the reader and the unit writer do.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "config/config_image.h"
#include "config/handler_mode.h"
#include "config/param_table.h"
#include "config/unit_channel.h"
#include "row_names.h"

namespace kova::test {

// Records every command; answers with the scripted result (1 = acknowledged).
class RecordingChannel : public UnitChannel {
public:
    std::vector<std::string> sent;
    int answer = 1;
    int send_command(const char* text) override {
        sent.emplace_back(text);
        return answer;
    }
};

// Reads back everything written to a temporary stream.
inline std::string slurp(std::FILE* f) {
    std::string s;
    std::fflush(f);
    std::rewind(f);
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    return s;
}

struct HandlerRun {
    int result;
    std::string output;  // file text in MODE_WRITE_FILE, the command text in MODE_WRITE_UNIT
};

// Calls the handler of row in MODE_WRITE_FILE, with the block marker when asked.
inline HandlerRun write_line(int row, int index1 = 1, int index2 = 1, bool marker = false) {
    ScopedHandlerMode mode(MODE_WRITE_FILE);
    std::FILE* f = std::tmpfile();
    char text[PARAM_TEXT_SIZE] = "";
    if (marker) std::strcpy(text, NEW_BLOCK_MARKER);
    int r = call_row_handler(text, static_cast<std::int16_t>(index1),
                             static_cast<std::int16_t>(index2), static_cast<std::int16_t>(row), f);
    std::string s = slurp(f);
    std::fclose(f);
    return {r, s};
}

// The value text of the last line written: what follows its 50-character label part.
inline std::string value_of(const HandlerRun& r) {
    std::size_t start = r.output.rfind('\n', r.output.size() >= 2 ? r.output.size() - 2 : 0);
    start = start == std::string::npos ? 0 : start + 1;
    return r.output.size() >= start + 50 ? r.output.substr(start + 50) : "";
}

// Calls the handler of row with text in a reading mode (MODE_READ_FILE or MODE_READ_UNIT).
inline int read_value(std::int16_t mode, int row, const char* value, int index1 = 1, int index2 = 1) {
    ScopedHandlerMode m(mode);
    char text[PARAM_TEXT_SIZE];
    std::snprintf(text, sizeof text, "%s", value);
    return call_row_handler(text, static_cast<std::int16_t>(index1),
                            static_cast<std::int16_t>(index2), static_cast<std::int16_t>(row), nullptr);
}

// Calls the handler of row in MODE_WRITE_UNIT; output lists the commands sent, joined by '|'.
inline HandlerRun send_row(int row, int index1 = 1, int index2 = 1, int answer = 1) {
    RecordingChannel ch;
    ch.answer = answer;
    UnitChannel* saved = current_unit_channel;
    set_unit_channel(&ch);
    ScopedHandlerMode m(MODE_WRITE_UNIT);
    char text[PARAM_TEXT_SIZE] = "";
    int r = call_row_handler(text, static_cast<std::int16_t>(index1),
                             static_cast<std::int16_t>(index2), static_cast<std::int16_t>(row), nullptr);
    set_unit_channel(saved);
    std::string joined;
    for (const auto& s : ch.sent) joined += (joined.empty() ? "" : "|") + s;
    return {r, joined};
}

// The whole settings-file text, as the writer produces it.
inline std::string write_settings_text() {
    ScopedHandlerMode m(MODE_WRITE_FILE);
    std::FILE* f = std::tmpfile();
    int r = walk_table(WalkFilter::Label, NEW_BLOCK_MARKER, f);
    EXPECT_EQ(r, 1);
    std::string s = slurp(f);
    std::fclose(f);
    return s;
}

// Reads settings text with the reader's line rules: label before the colon, the index of
// an indexed row from the start of the value, unknown labels ignored. 1 on success.
inline int read_settings_text(const std::string& all) {
    ScopedHandlerMode m(MODE_READ_FILE);
    std::int16_t index1 = 1, index2 = 1;
    std::size_t pos = 0;
    while (pos < all.size()) {
        std::size_t end = all.find('\n', pos);
        std::string line = all.substr(pos, end == std::string::npos ? std::string::npos : end - pos + 1);
        pos = end == std::string::npos ? all.size() : end + 1;
        std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string label = line.substr(0, colon);
        char text[PARAM_TEXT_SIZE];
        std::snprintf(text, sizeof text, "%s", line.c_str() + colon + 1);
        std::int16_t row = find_row_by_label(label.c_str());
        if (row == END_CMD_LIST_ROW) continue;
        auto leading_index = [&](std::int16_t& idx) {
            const char* p = text;
            while (*p == ' ') ++p;
            int v = 0, n = 0;
            while (n < 2 && *p >= '0' && *p <= '9') v = v * 10 + (*p++ - '0'), ++n;
            if (n > 0) idx = static_cast<std::int16_t>(v);
        };
        if (ParamTable[row].count1 > 1) {
            leading_index(index1);
            index2 = 1;
        }
        if (ParamTable[row].count2 > 1 && ParamTable[row + 1].count3 == ParamTable[row].count2)
            leading_index(index2);
        if (call_row_handler(text, index1, index2, row, nullptr) != 1) return 0;
    }
    return 1;
}

// Every command of a Write ALL walk.
inline std::vector<std::string> write_all_commands() {
    RecordingChannel ch;
    UnitChannel* saved = current_unit_channel;
    set_unit_channel(&ch);
    {
        ScopedHandlerMode m(MODE_WRITE_UNIT);
        EXPECT_EQ(walk_table(WalkFilter::Code, nullptr), 1);
    }
    set_unit_channel(saved);
    return ch.sent;
}

// Sets the version the way a load does.
inline void use_version(const char* text) {
    copy_text(config.system.version_text, text, 9);
    set_version_from_text();
}

class CodecTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_config_image();
        previous_version = 3.1;
        use_version("3.10");
        config.system.system_options = 0x03FF;
    }
    void TearDown() override {
        reset_config_image();
        previous_version = 0.0;
        HandlerMode = MODE_IDLE;
    }
};

} // namespace kova::test
