/*
 * Shows the progress of a link session on an error stream and passes stop signals on to the link
 * as input. A session runs from begin_link to end_link, and the calls between them move it from
 * connecting through identified to transferring; what a call prints depends on that phase and on
 * the progress style. The bar rewrites one line, whose length is kept in bar_length_, so say and
 * note go through vsay, which ends that line first.
 */
#include "app/unit/unit_services.h"

#include <cstdarg>
#include <cstring>

#include "config/config_image.h"
#include "platform/term/stop_signals.h"
#include "platform/term/terminal_width.h"

namespace kova::unit {

namespace {

constexpr int BAR_CELLS = 20;
// The bar is redrawn at most this often, so a fast unit does not flood a slow terminal.
constexpr auto REDRAW_INTERVAL = std::chrono::milliseconds(100);

} // namespace

// Rounds to the nearest second before splitting, so 59.6 gives 1:00 and not 0:60. Hours appear
// only when needed: 3725 gives 1:02:05.
std::string duration_text(double seconds) {
    if (seconds < 0) seconds = 0;
    const long s = static_cast<long>(seconds + 0.5);
    char buf[32];
    if (s >= 3600)
        std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
    return buf;
}

std::string progress_bar_text(unsigned done, unsigned total, double elapsed_seconds) {
    if (done > total) done = total;
    // Widened before multiplying so that a large row count cannot overflow. Rounding down keeps
    // the last cell empty until the end: 150 of 400 rows fill 7 cells of 20. A total of 0 draws an
    // empty bar instead of dividing by zero.
    const int filled = total ? static_cast<int>(static_cast<unsigned long long>(done) * BAR_CELLS / total) : 0;
    std::string text = "[";
    text.append(static_cast<std::size_t>(filled), '#');
    text.append(static_cast<std::size_t>(BAR_CELLS - filled), '-');
    char buf[96];
    std::snprintf(buf, sizeof buf, "] %5u/%u rows  %s", done, total, duration_text(elapsed_seconds).c_str());
    text += buf;
    // The estimate needs a few rows behind it to mean anything.
    if (done > 0 && done < total && elapsed_seconds >= 1.0) {
        // Assumes the remaining rows take as long as those done: 100 of 400 rows in 30 seconds
        // leaves 30 * 300 / 100 = 90, shown as ~1:30.
        const double left = elapsed_seconds * (total - done) / done;
        text += "  ~" + duration_text(left) + " left";
    }
    return text;
}

// Leaves the last column free so that the terminal does not wrap, which would stop a carriage
// return from reaching the start of the line. A long port name loses its beginning first, since
// its end identifies it. At width 40, /dev/ttyUSB0 with 30 characters after it becomes ...tyUSB0,
// 39 in all. If even that has no room, the port is dropped and the text cut.
std::string fit_progress_line(const std::string& port, const std::string& text, std::size_t width) {
    const std::size_t room = width > 1 ? width - 1 : 1;
    const std::string rest = ": " + text;
    if (port.size() + rest.size() <= room) return port + rest;
    const std::string lead = "...";
    if (rest.size() + lead.size() < room) return lead + port.substr(port.size() - (room - rest.size() - lead.size())) + rest;
    return text.substr(0, room);
}

UnitServices::UnitServices(std::FILE* err, ProgressStyle style, std::string port_name)
    : err_(err), style_(style), port_(std::move(port_name)) {
    if (style_ != ProgressStyle::Bar) return;
    watch_terminal_resize();
    if (const int columns = terminal_columns(err_); columns > 0) width_ = static_cast<std::size_t>(columns);
}

// The row count is passed as a function because it is asked for only in busy_open, after the unit
// is identified. If it is empty, the session never enters the transfer phase.
void UnitServices::begin_link(const char* verb, std::function<unsigned()> rows) {
    active_ = true;
    identified_ = false;
    transferring_ = false;
    notice_said_ = false;
    verb_ = verb;
    rows_ = std::move(rows);
    done_ = 0;
    total_ = 0;
    last_tenth_ = 0;
    last_trying_.clear();
    start_ = std::chrono::steady_clock::now();
}

// start_ is left alone, so elapsed_seconds still works after the link has ended.
void UnitServices::end_link() {
    finish_bar();
    active_ = false;
    transferring_ = false;
}

double UnitServices::elapsed_seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void UnitServices::redraw_status_line() {
    if (active_) identified_ = true;   // the link redraws it when the unit's identity is read
}

void UnitServices::busy_open() {
    if (!active_) return;
    if (!identified_) {
        if (style_ == ProgressStyle::Lines && last_trying_.empty()) {
            std::fprintf(err_, "%s: connecting\n", port_.c_str());
            std::fflush(err_);
        }
        return;
    }
    // Later calls during the same transfer stop here, so the row total and start time are taken
    // once.
    if (transferring_ || !rows_) return;
    transferring_ = true;
    total_ = rows_();
    done_ = 0;
    // Restarts the clock, so that the time spent connecting does not distort the estimate.
    start_ = std::chrono::steady_clock::now();
    if (style_ == ProgressStyle::Lines) {
        std::fprintf(err_, "%s: %s %s %s, %s %u rows\n", port_.c_str(), config.system.system_type,
                     "version", config.system.version_text, verb_, total_);
        std::fflush(err_);
    }
    draw(true);
}

void UnitServices::busy_advance(unsigned counter) {
    if (!active_ || !transferring_) return;
    // The counter counts attempts; a retried row does not make the transfer longer.
    done_ = counter < total_ ? counter : total_;
    if (style_ == ProgressStyle::Lines) {
        // Prints one line per tenth passed: row 130 of 400 is tenth 3. A jump over several tenths
        // gives a single line, and the tenth that completes the transfer gives none.
        const unsigned tenth = total_ ? done_ * 10 / total_ : 0;
        if (tenth > last_tenth_ && tenth < 10) {
            last_tenth_ = tenth;
            std::fprintf(err_, "%s: %u/%u rows, %s\n", port_.c_str(), done_, total_,
                         duration_text(elapsed_seconds()).c_str());
            std::fflush(err_);
        }
        return;
    }
    draw(false);
}

void UnitServices::busy_text(const char* text) {
    if (!active_ || identified_ || style_ == ProgressStyle::Quiet) return;
    // " \ TRYING 19200 \": the spinner is for the screen; the speed is what matters.
    std::string t;
    // Without the spinner's slashes, successive frames of the same attempt compare equal below and
    // are reported once.
    for (const char* p = text; *p; ++p)
        if (*p != '\\' && *p != '/') t.push_back(*p);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    while (!t.empty() && t.front() == ' ') t.erase(t.begin());
    if (t == last_trying_) return;
    // Stored before lowercasing, because the next call also compares before it lowercases.
    last_trying_ = t;
    for (char& c : t) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    // "trying 19200", or "trying com1" on a port whose speed the link cannot set.
    const bool speed = !t.empty() && t.back() >= '0' && t.back() <= '9' && t.find("com") == std::string::npos;
    const std::string connecting = speed ? "connecting, " + t + " bit/s" : "connecting, the speed is fixed on the server";
    if (style_ == ProgressStyle::Lines) {
        std::fprintf(err_, "%s: %s\n", port_.c_str(), connecting.c_str());
        std::fflush(err_);
    } else {
        put_bar_line(connecting);
    }
}

// Forces a last draw, since the redraw interval may have skipped the final rows.
void UnitServices::busy_close() {
    if (!active_) return;
    if (transferring_) draw(true);
}

void UnitServices::file_notice_dialog() {
    // In a transfer this is the transfer log that cannot be written; the transfer goes on.
    if (!active_ || notice_said_) return;
    notice_said_ = true;
    say("%s: cannot write the transfer log; the transfer goes on without it", port_.c_str());
}

void UnitServices::problem_notice(const char* heading, const char* detail) {
    std::string h = heading ? heading : "";
    for (char& c : h) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    say("kova-unit: %s: %s", h.c_str(), detail ? detail : "");
}

// A stop signal reaches the link as the Escape key, so it cancels the way a user would.
int UnitServices::poll_key() { return stop_signal_received() ? KEY_CODE_ESC : 0; }

bool UnitServices::input_closed() { return stop_signal_received() != 0; }

void UnitServices::say(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsay(format, args);
    va_end(args);
}

void UnitServices::note(const char* format, ...) {
    if (style_ == ProgressStyle::Quiet) return;
    va_list args;
    va_start(args, format);
    vsay(format, args);
    va_end(args);
}

void UnitServices::vsay(const char* format, va_list args) {
    finish_bar();
    std::vfprintf(err_, format, args);
    std::fputc('\n', err_);
    std::fflush(err_);
}

void UnitServices::draw(bool force) {
    if (style_ != ProgressStyle::Bar || !transferring_) return;
    const auto now = std::chrono::steady_clock::now();
    const bool resized = terminal_resized();
    // A forced draw or a resized terminal does not wait for the interval.
    if (!force && !resized && now - last_draw_ < REDRAW_INTERVAL) return;
    last_draw_ = now;
    put_bar_line(std::string(verb_) + " " + progress_bar_text(done_, total_, elapsed_seconds()));
}

// The line in place of the one drawn before, within the terminal's width as it is now.
void UnitServices::put_bar_line(const std::string& text) {
    if (const int columns = terminal_columns(err_); columns > 0) width_ = static_cast<std::size_t>(columns);
    const std::string line = fit_progress_line(port_, text, width_);
    std::fprintf(err_, "\r%s", line.c_str());
    // Blanks over the rest of a longer line before, never beyond the last column but one.
    const std::size_t old = bar_length_ < width_ - 1 ? bar_length_ : width_ - 1;
    if (old > line.size()) std::fprintf(err_, "%*s", static_cast<int>(old - line.size()), "");
    // The blanks count as well, so the length shrinks only when the terminal narrows or the line
    // is finished.
    bar_length_ = line.size() > old ? line.size() : old;
    std::fflush(err_);
}

// A length of 0 means no line is open, so repeated calls add no empty lines.
void UnitServices::finish_bar() {
    if (bar_length_ == 0) return;
    std::fputc('\n', err_);
    std::fflush(err_);
    bar_length_ = 0;
}

} // namespace kova::unit
