// The item editor pattern on a small form of its own: result handling, the
// "Save changes?" question, validation and the store table.
#include <gtest/gtest.h>

#include "editors/editor_fixture.h"
#include "ui/editor_pattern.h"

namespace kova::test {
namespace {

struct Work {
    std::int16_t flag;
    char name[16];
};

int validations = 0;
bool validation_passes = true;
int hook_calls = 0;

int validate(const void*) {
    ++validations;
    if (!validation_passes) ui().general_error_dialog(9);
    return validation_passes ? 1 : 0;
}

int count_21(Window&, int result, void*) {
    if (result != 21) return 0;
    ++hook_calls;
    return 1;
}

// Interior at (10, 5): NEXT, PREVIOUS, a choice pair, a name, buttons 21 and 120,
// SAVE and CANCEL.
class Pattern : public EditorFixture {
public:
    Work w{};
    FormBuilder b;
    StoreEntry store[2];
    EditorSpec spec{};

    void SetUp() override {
        EditorFixture::SetUp();
        validations = 0;
        validation_passes = true;
        hook_calls = 0;
        copy_text(config.digital[0].name, "OLD", 15);
        config.digital[0].in_use = 0;
        w.flag = pair_working(config.digital[0].in_use);
        copy_text(w.name, config.digital[0].name, 15);
        b.label(0, 0, "Item %d");
        b.next_previous(0, 10, 22);
        b.choice(1, 0, "ON", "on", "g", 1, &w.flag);
        b.choice(1, 10, "OFF", "off", "g", 0, &w.flag);
        b.field({.row = 2, .col = 0, .kind = FIELD_TEXT, .width = 15, .str = w.name, .str_size = 16});
        b.field({.row = 3, .col = 0, .kind = FIELD_BUTTON, .text = "<21>", .value = 21});
        b.field({.row = 3, .col = 10, .kind = FIELD_BUTTON, .text = "<120>", .value = 120});
        b.save_cancel(4, 0, 10);
        store[0] = {"220", STORE_I16, &config.digital[0].in_use, &w.flag, 0};
        store[1] = {"235", STORE_TEXT, config.digital[0].name, w.name, 15};
        spec = {"T", 10, 5, 40, 6, 1, 7, b.items, b.count, store, 2, validate, nullptr};
    }
    void at(int col, int row) { click(10 + col, 5 + row); }
};

TEST_F(Pattern, ResultsRunTheFormAgainOrLeaveWithoutStoring) {
    struct Case {
        int col, row;   // what is clicked after changing the name
        int result;
    };
    const Case cases[] = {{10, 4, 1001}, {10, 3, 120}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        at(0, 2);
        type("NEW");
        at(0, 1);            // Enter-like choice click: selects, no result
        key(KEY_ENTER);      // Enter on a choice: field number + 1, form runs again
        at(c.col, c.row);
        EXPECT_EQ(run_item_editor(spec), c.result);
        EXPECT_STREQ(config.digital[0].name, "OLD");
        EXPECT_EQ(config.digital[0].in_use, 0);
    }
    EXPECT_EQ(validations, 0);
    EXPECT_FALSE(journal_file_exists());
}

TEST_F(Pattern, OwnButtonsGoToTheResultHookFirst) {
    spec.on_result = count_21;
    at(0, 3);
    at(0, 3);
    at(10, 4);
    EXPECT_EQ(run_item_editor(spec), 1001);
    EXPECT_EQ(hook_calls, 2);
}

TEST_F(Pattern, SaveStoresInTableOrderAfterValidation) {
    at(0, 2);
    type("NEW");
    at(0, 1);
    validation_passes = false;
    at(0, 4);                 // refused: dialog, edits kept
    EXPECT_EQ(run_item_editor(spec), -1);
    EXPECT_EQ(fake.events, (std::vector<std::string>{"error 9"}));
    EXPECT_FALSE(journal_file_exists());

    validation_passes = true;
    fake.save_changes_answer = 1;
    at(0, 2);
    type("NEW");
    at(0, 1);
    at(22, 0);                // PREVIOUS -> YES -> stored
    EXPECT_EQ(run_item_editor(spec), 2);
    EXPECT_EQ(config.digital[0].in_use, 1);
    EXPECT_STREQ(config.digital[0].name, "NEW");
    EXPECT_EQ(journal(), (std::vector<std::string>{"220:07:01", "235:07:01"}));
}

TEST(StoreTable, ComparesEachKindByValue) {
    reset_config_image();
    float stored_f = 1.5f, work_f = 1.5f;
    std::uint32_t stored_u = 65535;
    std::int32_t work_u = 65535;
    std::int32_t stored_t = 75;
    HoursMinutes hm{};
    load_hours_minutes(hm, stored_t);
    EXPECT_EQ(hm.hours, 1);
    EXPECT_EQ(hm.minutes, 15);
    char stored_s[6] = "ABC", work_s[6] = "ABC";
    std::int16_t lists_s[3] = {1, 2, 3}, lists_w[3] = {1, 2, 3};
    StoreEntry t[] = {
        {"1", STORE_F32, &stored_f, &work_f, 0},
        {"2", STORE_U32, &stored_u, &work_u, 0},
        {"3", STORE_HHMM, &stored_t, &hm, 0},
        {"4", STORE_TEXT, stored_s, work_s, 5},
        {"5", STORE_LIST3, lists_s, lists_w, 0},
    };
    EXPECT_EQ(store_table_differs(t, 5), 0);
    work_f = 1.25f;
    work_u = 65536;
    hm.minutes = 16;
    work_s[3] = 'D';
    lists_w[2] = 4;
    for (const auto& e : t) EXPECT_EQ(store_entry_differs(e), 1) << e.code;

    const std::int16_t modes[] = {0, 2, 1};
    EXPECT_EQ(group_working(2, modes, 3, 0), 2);
    EXPECT_EQ(group_working(5, modes, 3, 0), 0);
    EXPECT_EQ(pair_working(-3), 1);
}

} // namespace
} // namespace kova::test
