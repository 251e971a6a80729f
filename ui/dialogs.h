#pragma once
// The modal message dialogs: errors, notices and yes / no questions.
#include <string>

namespace kova {

constexpr int BUTTON_YES = 1000;   // also OK and CONTINUE
constexpr int BUTTON_NO = 1001;    // also CANCEL where it carries a value

// A plain text of a dialog.
struct DialogText {
    int row, col;
    const char* text;
};

// A button: hot key is the letter after "<"; value is what choosing it returns.
struct DialogButton {
    int row, col;
    const char* text;
    const char* prompt;
    int value;
};

struct DialogSpec {
    int col = 0, row = 0, width = 0, height = 0;
    const char* title = nullptr;
    int help_chapter = 0;
    const DialogText* texts = nullptr;
    int text_count = 0;
    const DialogButton* buttons = nullptr;
    int button_count = 0;
    bool any_way_out = false;     // false: runs until one of the buttons is chosen
};

// Builds, runs and removes a dialog. Returns the chosen button's value, or the run's
// result when the dialog may be left any way (Esc: -1). A dialog that waits for a button
// also ends with -1 when the input has gone away, so that it never spins.
int run_dialog(const DialogSpec& spec);

// The general error dialog of the code. The prompt line of its OK button names the cause
// set with set_error_cause (services/ui_services.h), if any, and clears it; otherwise it
// reads "<ENTER> to continue".
void general_error_dialog(int code);
// "subject: reason" in width characters for a prompt line: the reason is kept whole where it
// can be, a long subject gives up its middle and keeps the device or host it names
// ("/dev/...ttyUSB0: Permission denied", "127.0.0.1:47401: Connection refused").
std::string cause_prompt(const char* subject, const char* reason, int width);
// A device, host or file name in at most room characters, shortened in its middle: the
// name (after a scheme's "://" or the last '/') whole after as much of the start as fits
// (one character at least), else the name alone, else the name's two ends.
std::string shorten_subject(const std::string& subject, std::size_t room);
void transfer_cancelled_dialog();
void file_notice_dialog();      // text chosen by HandlerMode
int overwrite_dialog();         // 1 YES, 0 NO
void link_aborted_dialog();
int save_changes_dialog();      // 1 YES, 0 NO or Esc
int no_data_dialog();           // 1 data loaded (nothing shown), 0 after the dialog
// A heading and a detail that names the problem (split over two lines when long), OK.
void problem_notice_dialog(const char* heading, const char* detail);

// Exit Program's question: 1000 YES, 1001 NO, 0 CANCEL, -1 Esc.
int exit_dialog();

} // namespace kova
