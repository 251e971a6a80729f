/*
 * Runs one form over the working copies of a point and its alarm source. The constructor loads the
 * alarm settings and the first store entries, store() appends the caller's, and run() adds the
 * closing ones and starts the item editor. The form must be filled before run().
 */
#include "editors/point_editor.h"

namespace kova {

PointEditor::PointEditor(PointKind kind, int index, const AlarmCodes& codes)
    : alarm{}, number_(index + 1), source_(alarm_source(kind, index + 1)), codes_(codes) {
    load_alarm_work(alarm, source_);
    // Grown to full room so the call can write in place, then cut to the count it returns.
    store_.resize(ALARM_STORE_HEAD);
    store_.resize(static_cast<std::size_t>(alarm_store_head(store_.data(), codes, source_, alarm)));
}

void PointEditor::store(const char* code, StoreKind kind, void* stored, const void* working, int size) {
    store_.push_back({.code = code, .kind = kind, .stored = stored, .working = working, .size = size});
}

int PointEditor::run(const EditorWindow& window, EditorValidate validate, const void* context) {
    // A copy, so the closing entries do not pile up in store_.
    std::vector<StoreEntry> table = store_;
    const std::size_t own = table.size();
    table.resize(own + ALARM_STORE_TAIL);
    table.resize(own + static_cast<std::size_t>(alarm_store_tail(table.data() + own, codes_, source_, alarm)));
    EditorSpec spec{.title = window.title, .col = window.col, .row = window.row, .width = window.width,
                    .height = window.height, .help_chapter = window.help_chapter, .item_number = number_,
                    .items = form.items, .item_count = form.count, .store = table, .validate = validate,
                    .validate_context = context};
    return run_item_editor(spec);
}

} // namespace kova
