#pragma once
// kova-unit's answer to what the link and the settings files ask of the screen: progress on
// standard error instead of the busy indicator, no dialogs (what they would have said is
// kept for the exit status), and a signal to stop in place of Esc.
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>

#include "services/ui_services.h"

namespace kova::unit {

enum class ProgressStyle {
    Bar,     // redrawn in place (standard error is a terminal)
    Lines,   // a plain line now and then (a log file, a pipe)
    Quiet,
};

// "[#####-----]  1234/2399 rows  0:41  ~0:38 left", at most 79 characters.
std::string progress_bar_text(unsigned done, unsigned total, double elapsed_seconds);
// The progress line "PORT: TEXT" within a terminal of `width` columns (one column is left
// free, so that the line never wraps): a port name too long for it loses its start
// ("...by-id/usb-FTDI..."), and when even that does not fit, the line is cut.
std::string fit_progress_line(const std::string& port, const std::string& text, std::size_t width);
// "m:ss", or "h:mm:ss" from an hour on.
std::string duration_text(double seconds);

class UnitServices : public UiServices {
public:
    UnitServices(std::FILE* err, ProgressStyle style, std::string port_name);

    // Around one operation on the unit. verb names it in the progress ("reading"); rows is
    // asked once the unit has been identified and gives the number of rows to transfer.
    void begin_link(const char* verb, std::function<unsigned()> rows);
    void end_link();

    // The unit answered and its identity was read during the current operation.
    bool identified() const { return identified_; }
    unsigned rows_done() const { return done_; }
    unsigned rows_total() const { return total_; }
    double elapsed_seconds() const;

    void redraw_status_field(int) override {}
    void redraw_status_line() override;
    void busy_open() override;
    void busy_advance(unsigned counter) override;
    void busy_text(const char* text) override;
    void busy_close() override;
    void general_error_dialog(int) override {}
    void transfer_cancelled_dialog() override {}
    void file_notice_dialog() override;
    int overwrite_dialog() override { return 1; }
    void link_aborted_dialog() override {}
    int save_changes_dialog() override { return 0; }
    int no_data_dialog() override { return 1; }
    // A notice that names its problem (a transfer log that is a directory, a settings file
    // that is not saved and why): said on standard error at once.
    void problem_notice(const char* heading, const char* detail) override;
    // Esc once a stop signal came in, so that the transfer ends as the user would end it;
    // and the input counts as gone, so that the link spends no more than one short try on
    // signing the unit off.
    int poll_key() override;
    bool input_closed() override;

    // A line of its own on standard error (the bar, if drawn, is finished first).
    void say(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The same, left out with --quiet (how a command ended when it went well).
    void note(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    void vsay(const char* format, va_list args);
    void draw(bool force);
    void put_bar_line(const std::string& text);
    void finish_bar();

    std::FILE* err_;
    ProgressStyle style_;
    std::string port_;
    bool active_ = false;
    bool identified_ = false;
    bool transferring_ = false;
    bool notice_said_ = false;
    const char* verb_ = "";
    std::function<unsigned()> rows_;
    unsigned done_ = 0;
    unsigned total_ = 0;
    unsigned last_tenth_ = 0;
    std::string last_trying_;
    std::size_t bar_length_ = 0;   // characters of the bar now on the line, 0 when none
    std::size_t width_ = 80;       // columns of the terminal the bar is drawn on
    std::chrono::steady_clock::time_point start_{};
    std::chrono::steady_clock::time_point last_draw_{};
};

} // namespace kova::unit
