#pragma once
// What the lower subsystems (settings files, the link, printing) need from the screen:
// the status word, the busy indicator, the message dialogs and the key test. The shell
// installs the real implementation; tests install a recording fake (tests/fake_ui.h).
// Header-only so that files/, link/ and print/ do not link against the shell.
#include <cstdio>
#include <cstring>

namespace kova {

// What lay behind the next general error, for the prompt line of its dialog: a subject (a
// device or file path, a line number, a print command) and the reason (the system's words,
// the rejected text). Whoever meets a failure sets it; a new exchange, file or print job
// clears it first, so a cause never outlives the failure it describes. The dialog shows it
// and clears it.
struct ErrorCause {
    char subject[256] = "";
    char reason[128] = "";
};
inline ErrorCause error_cause;

inline void set_error_cause(const char* subject, const char* reason) {
    std::snprintf(error_cause.subject, sizeof error_cause.subject, "%s", subject ? subject : "");
    std::snprintf(error_cause.reason, sizeof error_cause.reason, "%s", reason ? reason : "");
}
inline void clear_error_cause() { error_cause = ErrorCause{}; }
inline bool error_cause_known() { return error_cause.subject[0] != '\0' || error_cause.reason[0] != '\0'; }

// The word in the STATUS field of the status line (shown in 14 characters).
inline char status_text[15] = "IDLE";

inline void set_status_text(const char* text) {
    const std::size_t n = strnlen(text, sizeof status_text - 1);
    std::memcpy(status_text, text, n);
    status_text[n] = '\0';
}

// Program settings chosen in the port settings dialog; not stored in any file.
inline int com_port = 1;        // 1..4
inline int printer_port = 0;    // 0..6: LPT1, LPT2, LPT3, COM1..COM4

// Seconds left of the voice message being played or recorded; counted down by the idle hook.
inline short playback_countdown = 0;

// Key codes as the kit reports them (PC scan code << 8 | character).
constexpr int KEY_CODE_ESC = 283;

class UiServices {
public:
    virtual ~UiServices() = default;

    // Status line: field 0 DATE, 1 TIME, 2 STATUS, 3 COM PORT, 4 DEVICE, 5 VERSION.
    virtual void redraw_status_field(int field) = 0;
    virtual void redraw_status_line() = 0;

    // Busy indicator: drawn at once, not run; the caller keeps working.
    virtual void busy_open() = 0;
    virtual void busy_advance(unsigned counter) = 0;
    virtual void busy_text(const char* text) = 0;
    virtual void busy_close() = 0;

    // Modal dialogs.
    virtual void general_error_dialog(int code) = 0;
    virtual void transfer_cancelled_dialog() = 0;
    virtual void file_notice_dialog() = 0;       // reads the handler mode
    virtual int overwrite_dialog() = 0;          // 1 YES, 0 NO
    virtual void link_aborted_dialog() = 0;
    virtual int save_changes_dialog() = 0;       // 1 YES, 0 NO or Esc
    virtual int no_data_dialog() = 0;            // 1 data loaded, 0 after showing the dialog
    // A notice that names a problem the fixed dialogs cannot: a heading and a line of
    // detail (e.g. "transfer.log is a directory"), with one button.
    virtual void problem_notice(const char* heading, const char* detail) {
        (void)heading;
        (void)detail;
    }

    // Key test without waiting: 0 when no key is waiting, else its key code
    // (Esc is KEY_CODE_ESC). The key is consumed.
    virtual int poll_key() = 0;
    // True once the input has gone for good (the terminal closed, or a stop signal came):
    // work in progress should stop as if cancelled. Looked at after poll_key.
    virtual bool input_closed() { return false; }
};

// A do-nothing implementation: used before the shell starts and by the command-line tools.
class NullUiServices : public UiServices {
public:
    void redraw_status_field(int) override {}
    void redraw_status_line() override {}
    void busy_open() override {}
    void busy_advance(unsigned) override {}
    void busy_text(const char*) override {}
    void busy_close() override {}
    void general_error_dialog(int) override {}
    void transfer_cancelled_dialog() override {}
    void file_notice_dialog() override {}
    int overwrite_dialog() override { return 0; }
    void link_aborted_dialog() override {}
    int save_changes_dialog() override { return 0; }
    int no_data_dialog() override { return 1; }
    int poll_key() override { return 0; }
};

inline NullUiServices null_ui_services;
inline UiServices* current_ui = &null_ui_services;

inline UiServices& ui() { return *current_ui; }
inline void set_ui(UiServices* u) { current_ui = u ? u : &null_ui_services; }

} // namespace kova
