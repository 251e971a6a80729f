#include "editors/point_editor.h"

namespace kova {

PointEditor::PointEditor(PointKind kind, int index, const AlarmCodes& codes)
    : alarm{}, number_(index + 1), source_(alarm_source(kind, index + 1)), codes_(codes) {
    load_alarm_work(alarm, source_);
    store_count_ = alarm_store_head(store_, codes, source_, alarm);
}

void PointEditor::store(const char* code, StoreKind kind, void* stored, const void* working, int size) {
    // The tail entries need two places; an overlong table is a fault of the editor.
    if (store_count_ >= POINT_STORE_MAX - 2) return;
    store_[store_count_++] = {code, kind, stored, working, size};
}

int PointEditor::run(const EditorWindow& window, EditorValidate validate, const void* context) {
    StoreEntry table[POINT_STORE_MAX];
    int count = 0;
    for (int i = 0; i < store_count_; ++i) table[count++] = store_[i];
    count += alarm_store_tail(table + count, codes_, source_, alarm);
    EditorSpec spec{.title = window.title, .col = window.col, .row = window.row, .width = window.width,
                    .height = window.height, .help_chapter = window.help_chapter, .item_number = number_,
                    .items = form.items, .item_count = form.count, .store = table, .store_count = count,
                    .validate = validate, .validate_context = context};
    return run_item_editor(spec);
}

} // namespace kova
