#pragma once
// The screen side of UiServices: the status line, the busy indicator, the message
// dialogs and the key test, as the lower subsystems see them.
#include "services/ui_services.h"

namespace kova {

class ShellUi : public UiServices {
public:
    void redraw_status_field(int field) override;
    void redraw_status_line() override;
    void busy_open() override;
    void busy_advance(unsigned counter) override;
    void busy_text(const char* text) override;
    void busy_close() override;
    void general_error_dialog(int code) override;
    void transfer_cancelled_dialog() override;
    void file_notice_dialog() override;
    int overwrite_dialog() override;
    void link_aborted_dialog() override;
    int save_changes_dialog() override;
    int no_data_dialog() override;
    void problem_notice(const char* heading, const char* detail) override;
    int poll_key() override;
    bool input_closed() override;
};

// The one instance, installed with set_ui() at start-up.
ShellUi& shell_ui();

} // namespace kova
