#pragma once
// A Model 8420 as seen from its serial port: it takes one received line at a time and
// produces the line it answers with. The configuration it holds is a ConfigImage, and every
// parameter's command and reply text goes through the project's row handlers, so the
// simulator speaks exactly the formats the program does. Voice memory and the clock are
// modelled here as well; timing and the port itself live in pty_unit.
#include <cstdint>
#include <memory>
#include <string>

#include "config/config_image.h"

namespace kova::sim {

constexpr char NAK = 0x15;
constexpr int SIM_LINE_MAX = 127;    // longest line the unit accepts
constexpr int SIM_REPLY_SIZE = 160;  // reply buffer, CR included
constexpr int VOICE_SLOTS = 100;     // message 0 is the default message and is never recorded

struct UnitIdentity {
    char type[10] = "M8420";       // first word of the "002" reply, 9 characters at most
    char version[10] = "3.10";     // first word of the "003" reply
    std::int16_t options = 0x03FF; // "004" reply, decimal
};

// Splits the received bytes into lines at CR or LF. Empty lines (the CR CR that starts every
// command) are skipped. A line any of whose characters arrived while the port ran at the wrong
// speed is garbled: a real UART would have received noise, so the unit does not answer it.
class LineAssembler {
public:
    enum Status { NONE, LINE, GARBLED, TOO_LONG };
    Status feed(unsigned char c, bool speed_ok);
    const char* line() const { return buf_; }

private:
    char buf_[SIM_LINE_MAX + 1] = {};
    int len_ = 0;
    bool garbled_ = false;
    bool overflow_ = false;
};

// Fault injection decided per received line (after assembly, before the model).
struct FaultOptions {
    long stop_after = 0;    // answer only the first N lines, then nothing (0 = no limit)
    long drop_every = 0;    // every Nth line is lost (0 = none)
    char nak_code[4] = "";  // every command and query with this code gets NAK
    char ignore_code[4] = "";   // commands with this code are acknowledged, the value kept
    long late_reply = 0;    // the answer to the Nth line comes after the program's time-out (0 = none)
    long lag_from = 0;      // from the Nth line on, each line gets the answer of the line before (0 = none)
};

// How long a late answer is held: past the longest wait of the program for a reply (its
// fifth clock tick, under five seconds), as a unit busy dialling holds it.
constexpr long LATE_REPLY_US = 6000000;

class FaultFilter {
public:
    enum Action { ANSWER, DROP };
    explicit FaultFilter(const FaultOptions& o) : opts_(o) {}
    Action on_line();
    long lines_seen() const { return seen_; }
    // Whether the answer to the line just seen is the late one: it and every answer after
    // it wait until it is due (the unit is busy).
    bool answer_late() const { return opts_.late_reply > 0 && seen_ == opts_.late_reply; }
    // The answer to the line just seen, of length len in reply (size bytes): the unit's
    // own, or from --lag-from on the one it gave to the line before (kept here).
    int shape_answer(char* reply, int len, int size);

private:
    FaultOptions opts_;
    long seen_ = 0;
    std::string previous_;   // the unit's own answer to the line before
};

class UnitModel {
public:
    UnitModel();
    ~UnitModel();
    UnitModel(const UnitModel&) = delete;
    UnitModel& operator=(const UnitModel&) = delete;

    // A factory-fresh unit: empty configuration, identity as given, no messages recorded.
    void reset(const UnitIdentity& id);
    // Identity parts given on the command line override those of a loaded file.
    void set_type(const char* type);
    void set_version(const char* version);
    void set_options(std::int16_t options);
    void set_nak_code(const char* code);
    // A unit that quietly keeps one value: commands with code are acknowledged, not stored.
    void set_ignore_code(const char* code);
    void set_total_voice_memory(int seconds);  // 1..999

    // Settings files through the project's reader and writer. 1 success, 0 failure.
    // On failure why (when given) tells the reason, e.g. the rejected line.
    int load(const char* path, char* why = nullptr, int why_size = 0);
    int save(const char* path) const;

    // Handles one received line (no CR or LF). Writes the answer, CR included and NUL
    // terminated, into reply and returns its length.
    int handle_line(const char* line, char* reply, int reply_size);

    // True once after each sign-off ("001").
    bool take_sign_off();

    ConfigImage& image() { return *image_; }
    const ConfigImage& image() const { return *image_; }
    double version_number() const;

    // Voice memory, in seconds.
    int message_length(int n) const;
    int total_voice_memory() const { return total_voice_; }
    int voice_available() const;
    // Sets a message's length as "210NNLLL" does: cut to what the memory can hold.
    void set_message_length(int n, int seconds);
    // The message being recorded or played, 0 when none. Both last the message's length.
    int recording() const;
    int playing() const;

    // The unit's clock: the host clock plus an offset the program sets.
    struct UnitTime { int year, month, day, hour, minute; };
    UnitTime unit_time() const;

private:
    int handle_parameter(const char* code, const char* rest, char* out, int size);
    int handle_voice(int code, const char* rest, bool query, char* out, int size);
    int handle_clock(int code, const char* rest, bool query, char* out, int size);
    void settle_voice();

    std::unique_ptr<ConfigImage> image_;
    int lengths_[VOICE_SLOTS] = {};
    int total_voice_ = 600;
    int rec_msg_ = 0;
    std::int64_t rec_end_ = 0;
    int play_msg_ = 0;
    std::int64_t play_end_ = 0;
    std::int64_t clock_offset_ = 0;   // seconds added to the host's local time
    char nak_code_[4] = "";
    char ignore_code_[4] = "";
    bool signed_off_ = false;
};

// Whether a unit of that firmware version holds the parameter of a three-digit code (codes
// 110, 219, 320 and 321 came with 3.0).
bool firmware_holds(const char* code, double version);

// Index digits that follow the code in a query or command of a table row, and the ranges
// the indices may take. Mirrors how the program builds its requests.
struct RowIndexShape {
    int digits1 = 0;   // 0, 1 or 2
    int digits2 = 0;   // 0 or 2
    int max1 = 1;
    int max2 = 1;
};
RowIndexShape row_index_shape(std::int16_t row, double version);

} // namespace kova::sim
