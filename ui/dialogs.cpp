#include "ui/dialogs.h"

#include <cstring>
#include <string>

#include "config/config_image.h"
#include "config/handler_mode.h"
#include "platform/kit/kit.h"
#include "services/help_chapters.h"
#include "services/ui_services.h"
#include "ui/standard_keys.h"

namespace kova {

namespace {

// Gives the zero-based position of the character after the first '<': in " <OK> " the bracket is
// at 1, so the result is 2, the O. Without a bracket, or with nothing after it, the result is -1.
int hot_key_of(const char* text) {
    const char* lt = std::strchr(text, '<');
    return lt && lt[1] ? static_cast<int>(lt - text) + 1 : -1;
}

bool is_button_value(const DialogSpec& spec, int r) {
    for (int i = 0; i < spec.button_count; ++i)
        if (spec.buttons[i].value == r) return true;
    return false;
}

constexpr const char* ENTER_TO_CONTINUE = "<ENTER> to continue";

constexpr const char* ELLIPSIS = "...";   // the screen's character set has no single-cell one
constexpr std::size_t ELLIPSIS_LEN = 3;

// The part of a subject that names the device or host: what follows a scheme
// ("rfc2217://HOST:PORT") or the last slash of a path ("/dev/ttyUSB7").
std::size_t name_start(const std::string& s) {
    if (const std::size_t scheme = s.find("://"); scheme != std::string::npos) return scheme + 3;
    const std::size_t slash = s.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

} // namespace

std::string shorten_subject(const std::string& s, std::size_t room) {
    if (s.size() <= room) return s;
    const std::size_t at = name_start(s);
    const std::string name = s.substr(at);
    if (name.size() + ELLIPSIS_LEN < room) return s.substr(0, room - ELLIPSIS_LEN - name.size()) + ELLIPSIS + name;
    if (name.size() <= room) return name;
    if (room <= ELLIPSIS_LEN) return name.substr(name.size() - room);
    const std::size_t tail = (room - ELLIPSIS_LEN + 1) / 2, head = room - ELLIPSIS_LEN - tail;
    return name.substr(0, head) + ELLIPSIS + name.substr(name.size() - tail);
}

std::string cause_prompt(const char* subject, const char* reason, int width) {
    const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
    const std::string r = reason ? reason : "";
    const std::string s = subject ? subject : "";
    if (s.empty()) return r.substr(0, w);
    if (r.empty()) return shorten_subject(s, w);
    if (s.size() + 2 + r.size() <= w) return s + ": " + r;
    // The reason stays whole where it can; the subject keeps at least a few characters, as
    // many as a line number or a device's name needs, and gives up its middle.
    constexpr std::size_t least = 10;
    const std::size_t room = w >= 2 + r.size() + least ? w - 2 - r.size() : (w > 2 + least ? least : w / 2);
    return (shorten_subject(s, room) + ": " + r).substr(0, w);
}

// Returns the value the window ended with, or -1 when input closed before an acceptable answer.
// The texts and prompts in spec are passed on as pointers, so callers keep the strings behind them
// alive until this returns.
int run_dialog(const DialogSpec& spec) {
    Window w(spec.col, spec.row, spec.width, spec.height, spec.title, spec.help_chapter);
    w.key_hook = standard_key_handler;
    for (int i = 0; i < spec.text_count; ++i) w.add_text(spec.texts[i].row, spec.texts[i].col, spec.texts[i].text);
    for (int i = 0; i < spec.button_count; ++i) {
        const DialogButton& b = spec.buttons[i];
        FieldSpec f;
        f.row = static_cast<std::int16_t>(b.row);
        f.col = static_cast<std::int16_t>(b.col);
        f.kind = FIELD_BUTTON;
        f.text = b.text;
        f.prompt = b.prompt;
        f.value = b.value;
        f.hot_key = static_cast<std::int16_t>(hot_key_of(b.text));
        w.add_field(f);
    }
    int r;
    // Unless any_way_out is set, a result that belongs to no button runs the window again. The
    // closed-input test ends what would otherwise repeat forever, and it comes second so that a
    // button already chosen still counts.
    for (;;) {
        r = w.run();
        if (spec.any_way_out || is_button_value(spec, r)) break;
        if (kit_input_closed()) {
            r = -1;
            break;
        }
    }
    w.close();
    return r;
}

void general_error_dialog(int code) {
    struct Lines {
        const char* l0;
        const char* l2;
        const char* l3;
    };
    static const Lines table[] = {
        {"         GENERAL ERROR", "   Can't really say what the", "   problem is, it just failed."},
        {"       ERROR READING FILE", "      File is unreadable -", "     may have been corrupted."},
        {"       ERROR WRITING FILE", "   Cannot create file - Check", "   for necessary disk space."},
        {"       ERROR READING UNIT", "   Check unit power, COM port,", "   serial cable, and jumpers."},
        {"       ERROR WRITING UNIT", "   Check unit power, COM port,", "   serial cable, and jumpers."},
        {"       ERROR PRINTING DATA", "   Check port setting, cables,", "   printer power, and paper."},
        {"       ERROR READING UNIT", "   Check unit power, COM port,", "   serial cable, and jumpers."},
        {"        PROGRAM FILENAME", "        Cannot overwrite", "        program files."},
        {"      INVALID POCSAG ADDRESS", "   Requires seven-digit address", "     within specified limits."},
        {"       VALUE OUT OF RANGE", " Hysteresis too large for Alarm", " Level or Setpoint out of range. "},
        {"        VALUES REVERSED", "   Analog High Value must be", " greater than Analog Low Value."},
    };
    const Lines& l = table[code >= 1 && code <= 10 ? code : 0];
    const DialogText texts[] = {{0, 1, l.l0}, {2, 1, l.l2}, {3, 1, l.l3}};
    constexpr int width = 37;
    // The OK button's prompt names the cause when the failing layer left one (files, the
    // unit and printing; the editors' range errors say everything in their texts).
    const bool has_cause = code >= MODE_READ_FILE && code <= MODE_VOICE && error_cause_known();
    const std::string cause = has_cause
                                  ? cause_prompt(error_cause.subject, error_cause.reason, width)
                                  : std::string(ENTER_TO_CONTINUE);
    clear_error_cause();
    const DialogButton buttons[] = {
        {.row = 5, .col = 14, .text = " <OK> ", .prompt = cause.c_str(), .value = BUTTON_YES},
    };
    run_dialog({.col = 20, .row = 8, .width = width, .height = 7, .texts = texts, .text_count = 3,
                .buttons = buttons, .button_count = 1});
}

void transfer_cancelled_dialog() {
    const DialogText texts[] = {{0, 1, "DATA TRANSFER CANCELLED BY USER"},
                                {2, 1, " Refer to the file TRANSFER.LOG"},
                                {3, 1, " to confirm which parameters"},
                                {4, 1, " were successfully transferred."}};
    const DialogButton buttons[] = {
        {.row = 6, .col = 13, .text = " <OK> ", .prompt = ENTER_TO_CONTINUE, .value = BUTTON_YES},
    };
    run_dialog({.col = 22, .row = 8, .width = 33, .height = 8, .texts = texts, .text_count = 4,
                .buttons = buttons, .button_count = 1});
}

void file_notice_dialog() {
    DialogText texts[2];
    int n = 0, button_row = 3, height = 5;
    switch (HandlerMode) {
    case MODE_READ_FILE:
    case MODE_PRINT: texts[n++] = {1, 1, "  FILE NOT FOUND"}; break;
    case MODE_WRITE_FILE: texts[n++] = {1, 1, "  BAD FILE NAME"}; break;
    case MODE_WRITE_UNIT:
        texts[n++] = {1, 1, "CONFIGURATION HAS"};
        texts[n++] = {2, 1, "NOT BEEN MODIFIED"};
        button_row = 4;
        height = 6;
        break;
    default: break;
    }
    const DialogButton buttons[] = {
        {.row = button_row, .col = 4, .text = " <CONTINUE> ", .prompt = ENTER_TO_CONTINUE, .value = BUTTON_YES},
    };
    run_dialog({.col = 30, .row = 11, .width = 20, .height = height, .texts = texts, .text_count = n,
                .buttons = buttons, .button_count = 1, .any_way_out = true});
}

void problem_notice_dialog(const char* heading, const char* detail) {
    constexpr int WIDTH = 40, LINE = WIDTH - 4;
    std::string lines[3];
    lines[0] = heading ? heading : "";
    if (static_cast<int>(lines[0].size()) > LINE) lines[0].resize(LINE);
    lines[0].insert(0, static_cast<std::size_t>((LINE - static_cast<int>(lines[0].size())) / 2), ' ');
    std::string rest = detail ? detail : "";
    for (int k = 1; k < 3 && !rest.empty(); ++k) {
        std::size_t cut = rest.size();
        if (static_cast<int>(cut) > LINE) {
            cut = rest.rfind(' ', LINE);
            if (cut == std::string::npos || cut == 0) cut = LINE;
        }
        lines[k] = rest.substr(0, cut);
        rest.erase(0, cut);
        while (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    }
    const DialogText texts[] = {{0, 1, lines[0].c_str()}, {2, 1, lines[1].c_str()}, {3, 1, lines[2].c_str()}};
    const DialogButton buttons[] = {
        {.row = 5, .col = 16, .text = " <OK> ", .prompt = ENTER_TO_CONTINUE, .value = BUTTON_YES},
    };
    run_dialog({.col = 19, .row = 8, .width = WIDTH, .height = 7, .texts = texts, .text_count = 3,
                .buttons = buttons, .button_count = 1});
}

int overwrite_dialog() {
    const DialogText texts[] = {{1, 3, "Overwrite file?"}};
    const DialogButton buttons[] = {
        {.row = 3, .col = 3, .text = " <NO> ", .prompt = "<ENTER> to cancel", .value = BUTTON_NO},
        {.row = 3, .col = 12, .text = " <YES> ", .prompt = "<ENTER> to overwrite", .value = BUTTON_YES},
    };
    return run_dialog({.col = 29, .row = 12, .width = 22, .height = 5, .title = "FILE ALREADY EXISTS!",
                       .texts = texts, .text_count = 1, .buttons = buttons, .button_count = 2}) == BUTTON_YES;
}

void link_aborted_dialog() {
    const DialogText texts[] = {{1, 0, " Communication initialization"}, {2, 0, "      procedure aborted"}};
    const DialogButton buttons[] = {
        {.row = 4, .col = 9, .text = " <CONTINUE> ", .prompt = ENTER_TO_CONTINUE, .value = BUTTON_YES},
    };
    run_dialog({.col = 25, .row = 10, .width = 30, .height = 6, .texts = texts, .text_count = 2,
                .buttons = buttons, .button_count = 1});
}

int save_changes_dialog() {
    const DialogText texts[] = {{1, 6, "Save changes?"}};
    const DialogButton buttons[] = {
        {.row = 3, .col = 4, .text = " <YES> ", .prompt = "Accept changes", .value = BUTTON_YES},
        {.row = 3, .col = 15, .text = " <NO> ", .prompt = "Continue without saving", .value = BUTTON_NO},
    };
    return run_dialog({.col = 38, .row = 4, .width = 25, .height = 5, .texts = texts, .text_count = 1,
                       .buttons = buttons, .button_count = 2, .any_way_out = true}) == BUTTON_YES;
}

int no_data_dialog() {
    if (!no_data_loaded) return 1;
    const DialogText texts[] = {{0, 2, "          NO DATA LOADED"},
                                {2, 2, "Please open a file, or read current"},
                                {3, 2, "settings from the unit to load data."}};
    const DialogButton buttons[] = {
        {.row = 5, .col = 16, .text = " <OK> ", .prompt = ENTER_TO_CONTINUE, .value = BUTTON_YES},
    };
    run_dialog({.col = 9, .row = 4, .width = 40, .height = 7, .texts = texts, .text_count = 3,
                .buttons = buttons, .button_count = 1, .any_way_out = true});
    return 0;
}

int exit_dialog() {
    const DialogText texts[] = {{0, 2, "    SAVE CHANGES BEFORE EXIT?"},
                                {2, 2, "Changes must be saved to a file or"},
                                {3, 2, "to the unit, or they will be lost"},
                                {4, 2, "upon exiting the program."},
                                {6, 2, "   Would you like to save your "},
                                {7, 2, "   changes to a file on disk?"}};
    const DialogButton buttons[] = {
        {.row = 9, .col = 4, .text = " <YES> ", .prompt = "Save changes and exit program", .value = BUTTON_YES},
        {.row = 9, .col = 14, .text = " <NO> ", .prompt = "Exit without saving changes", .value = BUTTON_NO},
        {.row = 9, .col = 23, .text = " <CANCEL> ", .prompt = "Do not exit program", .value = 0},
    };
    return run_dialog({.col = 21, .row = 6, .width = 38, .height = 11, .help_chapter = HELP_CHAPTER_EXIT,
                       .texts = texts, .text_count = 6, .buttons = buttons, .button_count = 3,
                       .any_way_out = true});
}

} // namespace kova
