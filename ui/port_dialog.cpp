#include "ui/port_dialog.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/kit/help.h"
#include "platform/kit/kit.h"
#include "platform/port/serial_port.h"
#include "services/help_chapters.h"
#include "ui/dialogs.h"
#include "ui/standard_keys.h"
#include "services/ui_services.h"

namespace kova {

namespace {

constexpr int COM_BUTTONS = 4;
constexpr int PRINTER_BUTTONS = 7;
constexpr const char* SPACE_PROMPT = "Space bar to select port";

struct Radio {
    std::int16_t row, col;
    const char* text;
};

const Radio COM_RADIOS[COM_BUTTONS] = {{1, 16, "COM1"}, {2, 16, "COM2"}, {1, 26, "COM3"}, {2, 26, "COM4"}};
const Radio PRINTER_RADIOS[PRINTER_BUTTONS] = {{4, 16, "LPT1"}, {5, 16, "LPT2"}, {6, 16, "LPT3"}, {4, 26, "COM1"},
                                               {5, 26, "COM2"}, {6, 26, "COM3"}, {7, 26, "COM4"}};

constexpr int DEVICE_LINE_ROW = 3;   // the free row under the COM buttons
constexpr int DEVICE_LINE_WIDTH = 34;
constexpr int PRINTER_COM_FIELD = COM_BUTTONS + 3;   // the printer's COM1, after LPT1..LPT3

// "COM3 is /dev/ttyS2": the device (or network port) a COM port stands for, in width.
std::string device_line(int com, std::size_t width) {
    char device[256];
    com_device_path(com, device, sizeof device);
    const std::string lead = "COM" + std::to_string(com) + " is ";
    return lead + shorten_subject(device, width - lead.size());
}

struct DeviceLine {
    const std::int16_t* com_on;
    char text[DEVICE_LINE_WIDTH + 1];
    int field;   // its field number
};

// The line names the COM port under the cursor, the printer's COM buttons included; on
// any other field the unit's COM port that is on.
void show_device_line(Window& w) {
    auto& line = *static_cast<DeviceLine*>(w.user);
    const int f = w.current_field();
    int com = 0;
    if (f >= 0 && f < COM_BUTTONS) com = f + 1;
    else if (f >= PRINTER_COM_FIELD && f < PRINTER_COM_FIELD + COM_BUTTONS) com = f - PRINTER_COM_FIELD + 1;
    for (int i = 0; i < COM_BUTTONS && com == 0; ++i)
        if (line.com_on[i]) com = i + 1;
    std::snprintf(line.text, sizeof line.text, "%s", com ? device_line(com, DEVICE_LINE_WIDTH).c_str() : "");
    w.redraw_field(line.field);
}

// F1 adds to the field's help which device each COM port stands for now.
int port_dialog_keys(Window& w, int key) {
    if (key != KEY_F1) return standard_key_handler(w, key);
    std::string devices;
    for (int com = 1; com <= COM_BUTTONS; ++com) devices += device_line(com, 70) + "\n";   // the viewer's 70 columns
    help_show(w.current_help_chapter(), w.current_field() + 1, devices.c_str());
    return 1;
}

} // namespace

int port_settings_dialog(int current_com) {
    std::int16_t com_on[COM_BUTTONS] = {};
    std::int16_t printer_on[PRINTER_BUTTONS] = {};
    if (printer_port >= 0 && printer_port < PRINTER_BUTTONS) printer_on[printer_port] = 1;
    if (current_com >= 1 && current_com <= COM_BUTTONS) com_on[current_com - 1] = 1;

    Window w({.col = 3, .row = 5, .width = 35, .height = 11,
              .title = "COMMUNICATION PORTS", .help_chapter = HELP_CHAPTER_PORTS});
    w.key_hook = port_dialog_keys;
    w.add_text(1, 1, "COM Port :");
    w.add_text(4, 1, "Printer Port :");
    for (int i = 0; i < COM_BUTTONS; ++i)
        w.add_field({.row = COM_RADIOS[i].row, .col = COM_RADIOS[i].col, .kind = FIELD_CHOICE,
                     .text = COM_RADIOS[i].text, .prompt = SPACE_PROMPT, .group = "c_port", .i16 = &com_on[i]});
    for (int i = 0; i < PRINTER_BUTTONS; ++i)
        w.add_field({.row = PRINTER_RADIOS[i].row, .col = PRINTER_RADIOS[i].col, .kind = FIELD_CHOICE,
                     .text = PRINTER_RADIOS[i].text, .prompt = SPACE_PROMPT, .group = "p_port",
                     .i16 = &printer_on[i]});
    w.add_field({.row = 9, .col = 7, .kind = FIELD_BUTTON, .text = " <OK> ", .prompt = "Accept current changes",
                 .value = BUTTON_YES, .hot_key = 2});
    w.add_field({.row = 9, .col = 18, .kind = FIELD_BUTTON, .text = " <CANCEL> ",
                 .prompt = "Exit without saving changes", .value = BUTTON_NO, .hot_key = 2});
    // Last, so that the buttons keep their field numbers (and help paragraphs).
    DeviceLine line{com_on, "", w.field_count()};
    w.add_field({.row = DEVICE_LINE_ROW, .col = 1, .kind = FIELD_DISPLAY_TEXT, .width = DEVICE_LINE_WIDTH,
                 .str = line.text, .str_size = sizeof line.text});
    w.user = &line;
    w.after_event = show_device_line;
    w.set_current_field(0);   // where the run starts, so that the line names COM1 at first
    show_device_line(w);

    int r;
    do {
        r = w.run();   // Enter on a radio button: its field number + 1; the dialog stays
    } while (r >= 1 && r <= 98 && !kit_input_closed());

    int result = current_com;
    if (r == BUTTON_YES) {
        for (int i = 0; i < PRINTER_BUTTONS; ++i)
            if (printer_on[i]) printer_port = i;
        for (int i = 0; i < COM_BUTTONS; ++i)
            if (com_on[i]) result = i + 1;
    }
    w.close();
    return result;
}

} // namespace kova
