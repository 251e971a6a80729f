#include "ui/port_dialog.h"

#include <cstdint>

#include "platform/kit/kit.h"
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

const Radio com_radios[COM_BUTTONS] = {{1, 16, "COM1"}, {2, 16, "COM2"}, {1, 26, "COM3"}, {2, 26, "COM4"}};
const Radio printer_radios[PRINTER_BUTTONS] = {{4, 16, "LPT1"}, {5, 16, "LPT2"}, {6, 16, "LPT3"}, {4, 26, "COM1"},
                                               {5, 26, "COM2"}, {6, 26, "COM3"}, {7, 26, "COM4"}};

} // namespace

int port_settings_dialog(int current_com) {
    std::int16_t com_on[COM_BUTTONS] = {};
    std::int16_t printer_on[PRINTER_BUTTONS] = {};
    if (printer_port >= 0 && printer_port < PRINTER_BUTTONS) printer_on[printer_port] = 1;
    if (current_com >= 1 && current_com <= COM_BUTTONS) com_on[current_com - 1] = 1;

    Window w(3, 5, 35, 11, "COMMUNICATION PORTS", HELP_CHAPTER_PORTS);
    w.key_hook = standard_key_handler;
    w.add_text(1, 1, "COM Port :");
    w.add_text(4, 1, "Printer Port :");
    for (int i = 0; i < COM_BUTTONS; ++i)
        w.add_field({.row = com_radios[i].row, .col = com_radios[i].col, .kind = FIELD_CHOICE,
                     .text = com_radios[i].text, .prompt = SPACE_PROMPT, .group = "c_port", .i16 = &com_on[i]});
    for (int i = 0; i < PRINTER_BUTTONS; ++i)
        w.add_field({.row = printer_radios[i].row, .col = printer_radios[i].col, .kind = FIELD_CHOICE,
                     .text = printer_radios[i].text, .prompt = SPACE_PROMPT, .group = "p_port",
                     .i16 = &printer_on[i]});
    w.add_field({.row = 9, .col = 7, .kind = FIELD_BUTTON, .text = " <OK> ", .prompt = "Accept current changes",
                 .value = BUTTON_YES, .hot_key = 2});
    w.add_field({.row = 9, .col = 18, .kind = FIELD_BUTTON, .text = " <CANCEL> ",
                 .prompt = "Exit without saving changes", .value = BUTTON_NO, .hot_key = 2});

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
