#pragma once
// A UiServices that records what the lower layers asked of the screen, with scripted
// answers to the questions and a queue of keys for poll_key().
#include <deque>
#include <string>
#include <vector>

#include "services/ui_services.h"

namespace kova::test {

class FakeUi : public UiServices {
public:
    std::vector<std::string> events;   // e.g. "busy_open", "error 3", "busy_text  / TRYING 1 /"
    std::deque<int> keys;              // returned by poll_key, front first
    std::vector<std::string> causes;   // "subject: reason" at each general error ("" none)
    int overwrite_answer = 1;
    int save_changes_answer = 0;
    int no_data_answer = 1;
    bool closed = false;               // returned by input_closed

    void redraw_status_field(int f) override { events.push_back("status_field " + std::to_string(f)); }
    void redraw_status_line() override { events.push_back("status_line"); }
    void busy_open() override { events.push_back("busy_open"); }
    void busy_advance(unsigned n) override { events.push_back("busy_advance " + std::to_string(n)); }
    void busy_text(const char* t) override { events.push_back(std::string("busy_text ") + t); }
    void busy_close() override { events.push_back("busy_close"); }
    void general_error_dialog(int code) override {
        events.push_back("error " + std::to_string(code));
        causes.push_back(error_cause_known() ? std::string(error_cause.subject) + ": " + error_cause.reason : "");
        clear_error_cause();   // as the dialog does
    }
    void transfer_cancelled_dialog() override { events.push_back("transfer_cancelled"); }
    void file_notice_dialog() override { events.push_back("file_notice"); }
    int overwrite_dialog() override { events.push_back("overwrite?"); return overwrite_answer; }
    void link_aborted_dialog() override { events.push_back("link_aborted"); }
    int save_changes_dialog() override { events.push_back("save_changes?"); return save_changes_answer; }
    int no_data_dialog() override { events.push_back("no_data?"); return no_data_answer; }
    void problem_notice(const char* heading, const char* detail) override {
        events.push_back(std::string("notice ") + heading + ": " + detail);
    }
    int polls = 0;                     // calls of poll_key
    int poll_key() override {
        ++polls;
        if (keys.empty()) return 0;
        int k = keys.front();
        keys.pop_front();
        return k;
    }

    bool input_closed() override { return closed; }

    bool saw(const std::string& e) const {
        for (const auto& x : events) if (x == e) return true;
        return false;
    }
    // The first event that starts with prefix, "" when none does.
    std::string first_starting(const std::string& prefix) const {
        for (const auto& x : events) if (x.rfind(prefix, 0) == 0) return x;
        return std::string();
    }
};

// Installs a FakeUi for the lifetime of a test.
struct ScopedFakeUi {
    FakeUi fake;
    ScopedFakeUi() { set_ui(&fake); }
    ~ScopedFakeUi() { set_ui(nullptr); }
};

} // namespace kova::test
