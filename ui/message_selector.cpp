#include "ui/message_selector.h"

#include <cstdio>
#include <cstring>

#include "config/config_image.h"
#include "config/handler_mode.h"
#include "files/journal.h"
#include "platform/kit/kit.h"
#include "services/help_chapters.h"
#include "ui/form_keys.h"

namespace kova {

namespace {
char no_name[17] = "";
}

char* message_name(int n) {
    if (n < 0 || n >= VOICE_MESSAGE_COUNT) {
        // Callers get a writable pointer to this shared buffer, so it is emptied again before each
        // use.
        no_name[0] = '\0';
        return no_name;
    }
    return config.voice_messages[n].name;
}

std::int16_t select_message(std::int16_t current, bool open_on_current) {
    const int first = HandlerMode == MODE_VOICE ? 1 : 0;
    const int count = VOICE_MESSAGE_COUNT - first;
    char names[VOICE_MESSAGE_COUNT][17];
    char labels[VOICE_MESSAGE_COUNT][8];

    Window w({.col = 52, .row = 5, .width = 25, .height = 16,
              .title = "VOICE MESSAGES", .help_chapter = HELP_CHAPTER_VOICE_MESSAGES});
    w.key_hook = form_key_hook();
    for (int n = first; n < VOICE_MESSAGE_COUNT; ++n) {
        copy_text(names[n], config.voice_messages[n].name, 16);
        std::snprintf(labels[n], sizeof labels[n], "< %2d >", n);
        FieldSpec item;
        item.row = static_cast<std::int16_t>(n - first);
        item.col = 0;
        item.kind = FIELD_ITEM;
        item.width = 6;
        item.prompt = "Select message";
        item.str = labels[n];
        w.add_field(item);
        FieldSpec name;
        name.row = item.row;
        name.col = 8;
        name.kind = FIELD_TEXT;
        name.width = 16;
        name.prompt = "Enter message name";
        name.str = names[n];
        name.str_size = sizeof names[n];
        w.add_field(name);
    }
    w.set_scroll(count, true);
    if (open_on_current && current >= first && current < VOICE_MESSAGE_COUNT)
        w.set_current_field(2 * (current - first));

    std::int16_t answer = current;
    for (;;) {
        const int r = w.run();
        if (r <= 0) {
            // Esc keeps the name still being typed: every edited name is stored.
            w.leave_check();
            break;
        }
        if (r <= 2 * count && (r & 1)) {
            answer = static_cast<std::int16_t>((first + r) / 2);
            break;
        }
        // Enter on the last name field (an even result): run again.
    }

    for (int n = first; n < VOICE_MESSAGE_COUNT; ++n) {
        if (std::strncmp(names[n], config.voice_messages[n].name, 17) == 0) continue;
        copy_text(config.voice_messages[n].name, names[n], 16);
        add_journal_entry("219", static_cast<std::int16_t>(n), 1);
    }
    w.close();
    return answer;
}

} // namespace kova
