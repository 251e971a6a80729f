#pragma once
// The numbered lists of like items from which an item editor is opened, and the
// NEXT / PREVIOUS stepping between items (wrapping, skipping items of absent banks).

namespace kova {

enum PickListId {
    PICK_ANALOG,      // 24 analog inputs
    PICK_DIGITAL,     // 64 digital points
    PICK_COUNTERS,    // 16 pulse counters
    PICK_RUNTIMES,    // 16 run-time meters
    PICK_CALL_LISTS,  // 10 call lists
    PICK_CALLS,       // 15 calls of one call list (context: the list index from 0)
};

// The fixed layout of one list.
struct PickListLayout {
    const char* title = nullptr;
    int item_count = 0;
    int row_offset = 0;      // entry row = item number + row_offset
    int entry_width = 0;
    int col = 0, row = 0, width = 0, height = 0;
    int help_chapter = 0;
};

const PickListLayout& pick_list_layout(PickListId id);

// 1 when item `number` (from 1) exists on the unit (its bank's option bit is set).
int pick_item_exists(PickListId id, int number);

// 1 when the list window shows a scroll bar under the current option bits.
int pick_list_scroll_bar(PickListId id);

// The item a NEXT (result 1) or PREVIOUS (result 2) from item `number` lands on:
// wraps at both ends and skips items that do not exist.
int pick_list_step(PickListId id, int number, int result);

// The entry text of item `number`: " <%2d. %s> " with the stored name, cut to the entry
// width. Calls whose type is outside 0..8 get an empty entry. `out` holds size bytes.
void pick_entry_text(PickListId id, int context, int number, char* out, int size);

// An item editor: item index from 0 (and the list's context) -> form result.
using ItemEditor = int (*)(int index, int context);

// Runs the list until Esc: Enter on an entry opens the editor for its item and follows
// NEXT / PREVIOUS from there; the entries are rebuilt from the stored names afterwards.
void run_pick_list(PickListId id, ItemEditor editor, int context = 0);

// The stepping part of a run: opens `editor` at item `number` and keeps stepping while
// it returns 1 or 2. Returns the last result.
int run_item_sequence(PickListId id, ItemEditor editor, int context, int number);

} // namespace kova
