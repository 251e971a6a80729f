#pragma once
// One run of a point editor: its alarm block, its own rows and store entries, one form.
#include <vector>

#include "editors/alarm_block.h"
#include "ui/editor_pattern.h"

namespace kova {

// The window of an item editor.
struct EditorWindow {
    const char* title = nullptr;
    int col = 0, row = 0, width = 0, height = 0;
    int help_chapter = 0;
};

// One run of a point editor (digital, analog, counter, run-time meter): the working
// copies of the point's alarm source, and a store table that puts the alarm settings
// (enable, self clear, the two messages, the call lists) first, the point's own entries
// in the order added, and the paging text and overdial last.
class PointEditor {
public:
    // Point index from 0 of the given kind.
    PointEditor(PointKind kind, int index, const AlarmCodes& codes);
    PointEditor(const PointEditor&) = delete;
    PointEditor& operator=(const PointEditor&) = delete;

    AlarmWork alarm;
    FormBuilder form;

    // A store entry of the point's own, journalled as (code, number, 1).
    void store(const char* code, StoreKind kind, void* stored, const void* working, int size = 0);
    // Runs the editor on the form built; returns its form result.
    int run(const EditorWindow& window, EditorValidate validate = nullptr, const void* context = nullptr);

private:
    int number_;
    int source_;
    const AlarmCodes& codes_;
    std::vector<StoreEntry> store_;   // every entry added is stored: the table has no cap
};

} // namespace kova
