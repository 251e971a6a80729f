// A scrolled list with a missing stretch in the middle: the free rows stay free, but moving
// across them shows the entries on the far side, not a page of nothing.
#include <string>
#include <vector>

#include "kit_fixture.h"
#include "platform/testing/memory_screen.h"

namespace kova::test {
namespace {

// The content row shown at the top of the view at each wait for a key.
std::vector<std::string> tops;
MemoryScreen* gap_screen = nullptr;
int record_top() {
    tops.push_back(gap_screen->text_at(12, 5, 6));
    return 0;
}

struct GapCase {
    const char* name;
    std::vector<int> keys;
    const char* top;   // the first row shown once the keys are done
};

TEST_F(KitTest, MovingAcrossEmptyRowsShowsTheEntriesBeyondThem) {
    const GapCase cases[] = {
        {"down within the first stretch", {KEY_DOWN, KEY_DOWN}, "row 00"},
        {"down past the first page", std::vector<int>(8, KEY_DOWN), "row 01"},
        {"down across the gap", std::vector<int>(10, KEY_DOWN), "row 20"},
        {"and back up across it", [] { std::vector<int> k(10, KEY_DOWN); k.push_back(KEY_UP); return k; }(),
         "row 02"},
        {"to the last entry", std::vector<int>(17, KEY_DOWN), "row 20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows 0-9 and 20-27 hold entries, 10-19 nothing; eight rows show at a time.
        static char labels[28][8];
        Window w(10, 5, 20, 8);
        for (int r = 0; r < 28; ++r) {
            if (r >= 10 && r < 20) continue;
            std::snprintf(labels[r], sizeof labels[r], "row %02d", r);
            w.add_field({.row = static_cast<std::int16_t>(r), .col = 2, .kind = FIELD_ITEM, .width = 6,
                         .str = labels[r]});
        }
        w.set_scroll(28, true);
        for (int k : c.keys) scr.push_key(k);
        tops.clear();
        gap_screen = &scr;
        set_idle_hook(record_top);
        scr.push_key(KEY_ESC);
        EXPECT_EQ(w.run(), -1);
        ASSERT_FALSE(tops.empty());
        EXPECT_EQ(tops.back(), c.top);
        w.close();
        set_idle_hook(nullptr);
    }
}

} // namespace
} // namespace kova::test
