#include "ui/pick_list.h"

#include <algorithm>
#include <cstdio>

#include "config/config_image.h"
#include "platform/kit/kit.h"
#include "services/help_chapters.h"
#include "ui/form_keys.h"

namespace kova {

namespace {

const PickListLayout LAYOUTS[] = {
    {.title = "ANALOG INPUTS", .item_count = ANALOG_COUNT, .entry_width = 23, .col = 34, .row = 7, .width = 31,
     .height = 10, .help_chapter = HELP_CHAPTER_ANALOG_LIST},
    {.title = "DIGITAL I/O", .item_count = DIGITAL_COUNT, .row_offset = -1, .entry_width = 23, .col = 34,
     .row = 5, .width = 31, .height = 16, .help_chapter = HELP_CHAPTER_DIGITAL_LIST},
    {.title = "PULSE COUNTERS", .item_count = COUNTER_COUNT, .row_offset = -1, .entry_width = 23, .col = 34,
     .row = 5, .width = 31, .height = 16, .help_chapter = HELP_CHAPTER_COUNTER_LIST},
    {.title = "RUN TIME METERS", .item_count = RUNTIME_COUNT, .row_offset = -1, .entry_width = 23, .col = 34,
     .row = 5, .width = 31, .height = 16, .help_chapter = HELP_CHAPTER_RUNTIME_LIST},
    {.title = "CALL LISTS", .item_count = CALL_LIST_COUNT, .entry_width = 24, .col = 26, .row = 6, .width = 32,
     .height = 12, .help_chapter = HELP_CHAPTER_CALL_LISTS},
    {.title = "CALL LIST", .item_count = CALLS_PER_LIST, .entry_width = 24, .col = 36, .row = 5, .width = 32,
     .height = 16, .help_chapter = HELP_CHAPTER_CALL_LIST},
};

int options() { return static_cast<std::uint16_t>(config.system.system_options); }

// The number is used as an index unchecked, so it must already be within the list. A null result
// means that the entry stays empty.
const char* item_name(PickListId id, int context, int number) {
    const int i = number - 1;
    switch (id) {
    case PICK_ANALOG: return config.analogs[i].name;
    case PICK_DIGITAL: return config.digital[i].name;
    case PICK_COUNTERS: return config.counters[i].name;
    case PICK_RUNTIMES: return config.runtimes[i].name;
    case PICK_CALL_LISTS: return config.call_lists[i].name;
    case PICK_CALLS: {
        if (context < 0 || context >= CALL_LIST_COUNT) return nullptr;
        const int type = config.call_lists[context].call_type[i];
        if (type < CALL_NONE || type > CALL_TAP) return nullptr;
        return config.calls[context][i].name;
    }
    }
    return nullptr;
}

} // namespace

const PickListLayout& pick_list_layout(PickListId id) { return LAYOUTS[id]; }

int pick_item_exists(PickListId id, int number) {
    const PickListLayout& l = LAYOUTS[id];
    if (number < 1 || number > l.item_count) return 0;
    const int opts = options();
    if (id == PICK_ANALOG) {
        if (number <= 8) return 1;
        return (opts & (number <= 16 ? OPT_ANALOG_2 : OPT_ANALOG_3)) != 0;
    }
    if (id == PICK_DIGITAL) {
        if (number <= 16) return 1;
        const int bit = OPT_DIGITAL_2 << ((number - 17) / 16);
        return (opts & bit) != 0;
    }
    return 1;
}

int pick_list_scroll_bar(PickListId id) {
    const int opts = options();
    if (id == PICK_ANALOG) return (opts & (OPT_ANALOG_2 | OPT_ANALOG_3)) != 0;
    if (id == PICK_DIGITAL) return (opts & (OPT_DIGITAL_2 | OPT_DIGITAL_3 | OPT_DIGITAL_4)) != 0;
    return 0;
}

int pick_list_step(PickListId id, int number, int result) {
    const int count = LAYOUTS[id].item_count;
    const int dir = result == 2 ? -1 : 1;
    // The first items of every list always exist, so this ends within one lap.
    for (int tries = 0; tries < count; ++tries) {
        number += dir;
        if (number > count) number = 1;
        if (number < 1) number = count;
        if (pick_item_exists(id, number)) return number;
    }
    return 1;
}

void pick_entry_text(PickListId id, int context, int number, char* out, int size) {
    if (size <= 0) return;
    out[0] = '\0';
    const char* name = item_name(id, context, number);
    if (!name) return;
    // Names are at most 16 characters and numbers two digits; the entry is cut to its width
    // all the same.
    std::snprintf(out, static_cast<std::size_t>(size), " <%2d. %.16s> ", std::clamp(number, 0, 99), name);
    const int width = LAYOUTS[id].entry_width;
    if (width < size) out[width] = '\0';
}

int run_item_sequence(PickListId id, ItemEditor editor, int context, int number) {
    int result = editor(number - 1, context);
    while (result == 1 || result == 2) {
        number = pick_list_step(id, number, result);
        result = editor(number - 1, context);
    }
    return result;
}

void run_pick_list(PickListId id, ItemEditor editor, int context) {
    const PickListLayout& l = LAYOUTS[id];
    constexpr int MAX_ENTRIES = DIGITAL_COUNT;
    char texts[MAX_ENTRIES][32];
    int numbers[MAX_ENTRIES];
    int entries = 0;

    Window w(l.col, l.row, l.width, l.height, l.title, l.help_chapter);
    w.key_hook = form_key_hook();
    int last_row = 0;
    for (int n = 1; n <= l.item_count && entries < MAX_ENTRIES; ++n) {
        if (!pick_item_exists(id, n)) continue;
        pick_entry_text(id, context, n, texts[entries], sizeof texts[entries]);
        FieldSpec f;
        f.row = static_cast<std::int16_t>(n + l.row_offset);
        f.col = 4;
        f.kind = FIELD_ITEM;
        f.width = static_cast<std::int16_t>(l.entry_width);
        f.prompt = "<ENTER> to edit, <ESC> to exit";
        f.str = texts[entries];
        if (w.add_field(f) < 0) break;
        numbers[entries++] = n;
        last_row = f.row;
    }
    if (last_row + 1 > l.height) w.set_scroll(last_row + 1, pick_list_scroll_bar(id) != 0);

    for (;;) {
        const int r = w.run();
        if (r <= 0) break;
        if (r > entries) continue;
        run_item_sequence(id, editor, context, numbers[r - 1]);
        for (int i = 0; i < entries; ++i) pick_entry_text(id, context, numbers[i], texts[i], sizeof texts[i]);
        w.redraw();
    }
    w.close();
}

} // namespace kova
