/*
 * Models the unit itself: it assembles received characters into lines, injects faults, and answers
 * each line from a configuration image, a voice memory and a clock of its own. handle_line splits
 * off the three-digit code and passes the rest to the clock, voice or parameter handler, each of
 * which writes an answer ending in CR. Parameters go through the program's own codec, which works
 * on global variables; the unit's image is therefore swapped into those globals for the call and
 * the former contents are put back. Calls that do this must not overlap with other users of the
 * globals.
 */
#include "tools/unitsim/unit_model.h"

#include <cstdio>
#include <cstring>

#include "config/handler_mode.h"
#include "config/param_table.h"
#include "config/unit_channel.h"
#include "files/settings_file.h"
#include "platform/os/clock.h"

namespace kova::sim {

namespace {

// Every option bit the codec knows: the unit stores and answers values of every bank, gated
// or not. The program decides what to send and what to keep.
constexpr std::int16_t ALL_OPTIONS = 0x03FF;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads exactly n digits; 1 when they were there.
int take_digits(const char*& p, int n, int* value) {
    int v = 0;
    for (int k = 0; k < n; ++k) {
        // The terminating zero is no digit, so a short text stops here before anything past its
        // end is read. On failure p and *value stay untouched; from "0512", two digits give 5 and
        // leave p at "12".
        if (!is_digit(p[k])) return 0;
        v = v * 10 + (p[k] - '0');
    }
    p += n;
    *value = v;
    return 1;
}

int put_reply(char* out, int size, const char* text) {
    // snprintf returns the length the text would have needed, which is how a cut reply is noticed.
    // The result counts the CR but not the terminating zero.
    int n = std::snprintf(out, static_cast<std::size_t>(size), "%s\r", text);
    if (n < 0) n = 0;
    if (n >= size) {  // never happens with the unit's short replies; keep the CR anyway
        n = size - 1;
        out[n - 1] = '\r';
        out[n] = '\0';
    }
    return n;
}
// An acknowledgement is a bare CR, the same bytes as the answer to a query whose value is empty.
int put_ack(char* out, int size) { return put_reply(out, size, ""); }
int put_nak(char* out, int size) {
    const char nak[2] = {NAK, '\0'};
    return put_reply(out, size, nak);
}

// Records the command a row handler builds in MODE_WRITE_UNIT instead of sending it.
class CaptureChannel : public UnitChannel {
public:
    char text[PARAM_TEXT_SIZE] = {};
    // Tells a handler that sent nothing from one that sent an empty text. After several sends,
    // text holds the last.
    int count = 0;
    int send_command(const char* t) override {
        copy_text(text, t, PARAM_TEXT_SIZE - 1);
        ++count;
        return 1;
    }
};

// Puts the unit's image into the codec's globals for one handler call and restores the
// program-side globals afterwards, so the model never disturbs whoever shares the process.
class ImageScope {
public:
    // The globals are copied in the initializer list, before the body overwrites them. The unit's
    // image must outlive the scope, as only a reference to it is held.
    ImageScope(ConfigImage& unit, bool keep_changes)
        : unit_(unit), keep_(keep_changes), saved_(new ConfigImage(config)),
          saved_version_(system_version), saved_previous_(previous_version),
          saved_channel_(current_unit_channel) {
        config = unit_;
        set_version_from_text();
        previous_version = system_version;
        // The unit's true option bits are set aside, since the full set put in their place must
        // not end up in its image.
        real_options_ = config.system.system_options;
        config.system.system_options = ALL_OPTIONS;
    }
    ~ImageScope() {
        if (keep_) {
            // Restored before the copy back, so a stored parameter leaves the unit's option bits
            // as they were.
            config.system.system_options = real_options_;
            unit_ = config;
        }
        config = *saved_;
        system_version = saved_version_;
        previous_version = saved_previous_;
        // Also drops a channel installed during the scope, so no pointer to a caller's local
        // capture object is left behind.
        current_unit_channel = saved_channel_;
    }
    ImageScope(const ImageScope&) = delete;
    ImageScope& operator=(const ImageScope&) = delete;

private:
    ConfigImage& unit_;
    bool keep_;
    std::unique_ptr<ConfigImage> saved_;
    double saved_version_;
    double saved_previous_;
    UnitChannel* saved_channel_;
    std::int16_t real_options_ = 0;
};

double version_of(const ConfigImage& img) {
    std::unique_ptr<ConfigImage> saved(new ConfigImage(config));
    const double saved_version = system_version;
    // The system section holds the version text, so copying that much of the image is enough to
    // have the number worked out.
    config.system = img.system;
    set_version_from_text();
    const double v = system_version;
    config = *saved;
    system_version = saved_version;
    return v;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t days_from_civil(int y, int m, int d) {
    // Counts years from March, which puts the leap day at the end of the year. For 1970-01-01 this
    // gives year 1969, era 4, day 135080 of the era, and a result of 0.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<std::int64_t>(era) * 146097 + doe - 719468;
}

void civil_from_days(std::int64_t z, int* y, int* m, int* d) {
    z += 719468;
    // Rounds down for negative values as well, so the day within the era stays in 0..146096.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = static_cast<int>(z - era * 146097);
    // The divisions take out the leap days before dividing by 365. Day 0 gives day 135080 of era
    // 4, year 369 of that era and, with January counted to the next year, 1970-01-01.
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp < 10 ? mp + 3 : mp - 9;
    *y = static_cast<int>(yoe + era * 400) + (*m <= 2);
}

std::int64_t host_local_seconds() {
    const LocalTime t = clock().local_time();
    // Local wall time counted as if each day had 86400 seconds. It is not a UTC time stamp and
    // serves only as the base for the unit's clock offset.
    return days_from_civil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 +
           t.second;
}

int days_in_month(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
    // month must lie in 1..12; handle_clock checks that before it calls.
    return days[month - 1];
}

} // namespace

// ---- line assembly and faults ----

LineAssembler::Status LineAssembler::feed(unsigned char c, bool speed_ok) {
    if (c == '\r' || c == '\n') {
        // An end character with nothing collected is skipped, so CR LF yields one line and not an
        // empty second one.
        if (len_ == 0 && !garbled_ && !overflow_) return NONE;
        buf_[len_] = '\0';
        // Garbled wins over too long: at the wrong speed the length means nothing either.
        Status s = garbled_ ? GARBLED : overflow_ ? TOO_LONG : LINE;
        // Only the length is reset. The text stays readable through line() until the next
        // character is fed.
        len_ = 0;
        garbled_ = overflow_ = false;
        return s;
    }
    if (!speed_ok) garbled_ = true;
    // Characters beyond the limit are dropped but remembered by the flag, so the line is reported
    // as too long instead of being taken in cut form.
    if (len_ < SIM_LINE_MAX) buf_[len_++] = static_cast<char>(c);
    else overflow_ = true;
    return NONE;
}

FaultFilter::Action FaultFilter::on_line() {
    ++seen_;
    if (opts_.stop_after > 0 && seen_ > opts_.stop_after) return DROP;
    if (opts_.drop_every > 0 && seen_ % opts_.drop_every == 0) return DROP;
    return ANSWER;
}

int FaultFilter::shape_answer(char* reply, int len, int size) {
    if (opts_.lag_from <= 0) return len;
    // This line's own answer is copied first, because the reply buffer is about to be overwritten
    // with the one before.
    std::string own(reply, static_cast<std::size_t>(len > 0 ? len : 0));
    if (seen_ >= opts_.lag_from) {
        const int n = static_cast<int>(previous_.size()) < size - 1 ? static_cast<int>(previous_.size()) : size - 1;
        std::memcpy(reply, previous_.data(), static_cast<std::size_t>(n));
        reply[n] = '\0';
        len = n;
    }
    // Kept even before the lag begins, so that its first line already has an answer to repeat.
    previous_ = std::move(own);
    return len;
}

// ---- index shapes ----

RowIndexShape row_index_shape(std::int16_t row, double version) {
    RowIndexShape s;
    // A row outside the table gets the default shape. The test also keeps row + 1 below from going
    // past the end row.
    if (row < 0 || row >= END_CMD_LIST_ROW) return s;
    const ParamRow& r = ParamTable[row];
    const int code = row_code_number(row);
    if (code >= 175 && code <= 178) {
        // TAP terminals: one digit from 2.0 on, none before (terminal 1 only).
        if (version >= 2.0) {
            s.digits1 = 1;
            s.max1 = TAP_COUNT;
        }
        return s;
    }
    if (r.count1 > 1 || r.count2 > 1 || r.count3 > 1) s.digits1 = 2;
    // The second index is also expected when the row after this one repeats through count3.
    if (r.count3 > 1 || ParamTable[row + 1].count3 > 1) s.digits2 = 2;
    // These two codes take their limits from the call list dimensions and not from the row's own
    // counts.
    if (code == 310 || code == 321) {
        s.max1 = CALL_LIST_COUNT;
        s.max2 = CALLS_PER_LIST;
    } else if (r.count1 > 1) {
        s.max1 = r.count1;
    } else if (r.count2 > 1) {
        s.max1 = r.count2;
    }
    return s;
}

// ---- the unit ----

UnitModel::UnitModel() : image_(new ConfigImage()) { reset(UnitIdentity{}); }
UnitModel::~UnitModel() = default;

// The fault codes and the total voice memory are not touched here, so they survive a reset.
void UnitModel::reset(const UnitIdentity& id) {
    std::memset(image_.get(), 0, sizeof(ConfigImage));
    copy_text(image_->voice_messages[0].name, "DEFAULT", 16);
    set_type(id.type);
    set_version(id.version);
    set_options(id.options);
    // Index 4 is 19200 in the speed tables.
    image_->system.rs232_baud = 4;
    std::memset(lengths_, 0, sizeof lengths_);
    rec_msg_ = play_msg_ = 0;
    clock_offset_ = 0;
    signed_off_ = false;
}

void UnitModel::set_type(const char* type) { copy_text(image_->system.system_type, type, 9); }
void UnitModel::set_version(const char* version) {
    copy_text(image_->system.version_text, version, 9);
}
void UnitModel::set_options(std::int16_t options) { image_->system.system_options = options; }
void UnitModel::set_nak_code(const char* code) { copy_text(nak_code_, code, 3); }
void UnitModel::set_ignore_code(const char* code) { copy_text(ignore_code_, code, 3); }
void UnitModel::set_total_voice_memory(int seconds) {
    // Out-of-range totals are pulled to the nearest limit. Message lengths already set are not
    // shortened; voice_available then reports 0.
    if (seconds < 1) seconds = 1;
    if (seconds > 999) seconds = 999;
    total_voice_ = seconds;
}

double UnitModel::version_number() const { return version_of(*image_); }

int UnitModel::load(const char* path, char* why, int why_size) {
    std::unique_ptr<ConfigImage> saved(new ConfigImage(config));
    const double saved_version = system_version;
    const std::int16_t saved_loaded = no_data_loaded;
    const std::int16_t saved_pending = changes_pending;
    // The file is read into the program's globals, which is why they were copied above and are put
    // back below on success and failure alike.
    reset_config_image();
    SettingsReadReport report;
    int ok = read_settings_file(path, &report);
    // The image is replaced only after a complete read, so a failed load leaves the unit as it
    // was. It must happen before the globals are restored.
    if (ok) *image_ = config;
    if (!ok && why != nullptr && why_size > 0) {
        if (report.open_failed) std::snprintf(why, static_cast<std::size_t>(why_size), "cannot open");
        else if (report.line_number > 0)
            std::snprintf(why, static_cast<std::size_t>(why_size), "line %ld rejected: %s",
                          report.line_number, report.line_text);
        else std::snprintf(why, static_cast<std::size_t>(why_size), "read error");
    }
    config = *saved;
    system_version = saved_version;
    no_data_loaded = saved_loaded;
    changes_pending = saved_pending;
    return ok;
}

int UnitModel::save(const char* path) const {
    std::unique_ptr<ConfigImage> saved(new ConfigImage(config));
    const double saved_version = system_version;
    config = *image_;
    // The remaining memory is the unit's own figure; keep the file in step with it.
    config.system.remaining_voice_memory = static_cast<std::int16_t>(voice_available());
    // Works from the version text just copied into config, and the test below depends on its
    // result.
    set_version_from_text();
    if (system_version < 3.0) {
        // Firmware before 3.0 keeps no names of lists, calls or messages, whatever a loaded
        // file gave: the file holds what the unit holds.
        for (auto& list : config.call_lists) list.name[0] = '\0';
        for (auto& list : config.calls)
            for (auto& call : list) call.name[0] = '\0';
        // Starts at 1, so the name of message 0 is kept.
        for (int m = 1; m < VOICE_MESSAGE_COUNT; ++m) config.voice_messages[m].name[0] = '\0';
    }
    int ok = write_settings_file(path);
    config = *saved;
    system_version = saved_version;
    return ok;
}

// Reading clears the flag, so each sign-off is reported once.
bool UnitModel::take_sign_off() {
    bool s = signed_off_;
    signed_off_ = false;
    return s;
}

// The parameters firmware 3.0 brought (the RS232 speed, the names of call lists, calls and
// voice messages): an older unit knows neither their queries nor their commands.
bool firmware_holds(const char* code, double version) {
    if (version >= 3.0) return true;
    for (const char* later : {"110", "219", "320", "321"})
        if (std::strcmp(code, later) == 0) return false;
    return true;
}

int UnitModel::handle_line(const char* line, char* reply, int reply_size) {
    // Comes first so that a recording or playback whose time has run out is over before the
    // command acts.
    settle_voice();
    char code[4] = {};
    // The digits are tested from the left and the tests stop at the first miss, so a line shorter
    // than three characters is not read past its end.
    if (!is_digit(line[0]) || !is_digit(line[1]) || !is_digit(line[2]))
        return put_nak(reply, reply_size);
    std::memcpy(code, line, 3);
    const char* rest = line + 3;
    const std::size_t rest_len = std::strlen(rest);
    // Good enough for the codes handled here. Parameters are passed the untouched rest and decide
    // for themselves.
    const bool query = rest_len > 0 && rest[rest_len - 1] == '?';
    // Sized for lines from LineAssembler; a caller passing its own text must keep it within
    // SIM_LINE_MAX.
    char body[SIM_LINE_MAX + 1];
    copy_text(body, rest, static_cast<int>(query ? rest_len - 1 : rest_len));

    // Ahead of the switch, so even the probe 000 or the sign-off 001 can be made to fail.
    if (nak_code_[0] != '\0' && std::strcmp(code, nak_code_) == 0)
        return put_nak(reply, reply_size);
    if (!firmware_holds(code, version_number())) return put_nak(reply, reply_size);
    // Acknowledged without reaching a handler. Queries still go through, so reading back shows the
    // old value; ignoring 001 also means no sign-off is recorded.
    if (!query && ignore_code_[0] != '\0' && std::strcmp(code, ignore_code_) == 0)
        return put_ack(reply, reply_size);

    const int n = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
    char text[SIM_REPLY_SIZE];
    switch (n) {
    case 0:  // probe and link check
        return put_ack(reply, reply_size);
    case 1:  // sign-off
        if (query) return put_nak(reply, reply_size);
        // Only noted here. run_unit picks it up through take_sign_off once the answer is queued.
        signed_off_ = true;
        return put_ack(reply, reply_size);
    case 2:
    case 3:
    case 4:
        if (!query || body[0] != '\0') return put_nak(reply, reply_size);
        if (n == 2) return put_reply(reply, reply_size, image_->system.system_type);
        if (n == 3) return put_reply(reply, reply_size, image_->system.version_text);
        std::snprintf(text, sizeof text, "%d", image_->system.system_options);
        return put_reply(reply, reply_size, text);
    case 100:
    case 101:
        return handle_clock(n, body, query, reply, reply_size);
    case 210:
    case 211:
    case 212:
    case 215:
    case 216:
        return handle_voice(n, body, query, reply, reply_size);
    default:
        // A text value may itself end in "?": only the row's code and index digits
        // followed by a lone "?" make a query.
        return handle_parameter(code, rest, reply, reply_size);
    }
}

int UnitModel::handle_parameter(const char* code, const char* rest, char* out, int size) {
    const double version = version_number();
    std::int16_t row;
    {
        // The row lookup runs with the unit's version in the global, which is put back straight
        // afterwards.
        const double saved = system_version;
        system_version = version;
        row = find_row_by_code(code);
        system_version = saved;
    }
    if (row == END_CMD_LIST_ROW) return put_nak(out, size);

    const RowIndexShape shape = row_index_shape(row, version);
    const char* p = rest;
    // A parameter without index digits keeps 1 for both, which passes the range check below.
    int i = 1, j = 1;
    if (shape.digits1 && !take_digits(p, shape.digits1, &i)) return put_nak(out, size);
    if (shape.digits2 && !take_digits(p, shape.digits2, &j)) return put_nak(out, size);
    if (i < 1 || i > shape.max1 || j < 1 || j > shape.max2) return put_nak(out, size);
    // Code and index digits together. For "1752?" on version 2.0 or later, one digit is taken, i
    // is 2 and the prefix is 4 long.
    const int prefix_len = static_cast<int>(p - rest) + 3;

    char text[PARAM_TEXT_SIZE] = {};
    if (std::strcmp(p, "?") == 0) {
        // The name command leaves the name out while the user has no password, but the
        // unit still holds and reports the name it was given.
        if (std::strcmp(code, "118") == 0) return put_reply(out, size, image_->users[i - 1].name);
        // The value as the unit holds it is the tail of the command the program would send
        // for it: the reply and command formats share their value part.
        CaptureChannel capture;
        {
            ImageScope scope(*image_, false);
            ScopedHandlerMode mode(MODE_WRITE_UNIT);
            set_unit_channel(&capture);
            call_row_handler(text, static_cast<std::int16_t>(i), static_cast<std::int16_t>(j),
                             row, nullptr);
        }
        if (capture.count == 0) return put_reply(out, size, "");
        // Room for three code digits, two indexes of two digits each and the terminator.
        char prefix[8];
        std::snprintf(prefix, sizeof prefix, "%s", code);
        std::memcpy(prefix + 3, rest, static_cast<std::size_t>(prefix_len - 3));
        prefix[prefix_len] = '\0';
        // A captured command for another code or index is not this parameter's value, so the reply
        // is left empty.
        if (std::strncmp(capture.text, prefix, static_cast<std::size_t>(prefix_len)) != 0)
            return put_reply(out, size, "");
        return put_reply(out, size, capture.text + prefix_len);
    }

    copy_text(text, p, PARAM_TEXT_SIZE - 1);
    std::int16_t ok;
    {
        ImageScope scope(*image_, true);
        // Storing a command received by the unit is, for the codec, the same work as taking in a
        // value read from one. The block ends before the answer is made, so the image has been
        // updated by then.
        ScopedHandlerMode mode(MODE_READ_UNIT);
        ok = call_row_handler(text, static_cast<std::int16_t>(i), static_cast<std::int16_t>(j),
                              row, nullptr);
    }
    return ok ? put_ack(out, size) : put_nak(out, size);
}

// ---- voice memory ----

int UnitModel::message_length(int n) const {
    if (n < 1 || n >= VOICE_SLOTS) return 0;
    return lengths_[n];
}

// Voice memory is allocated by the message lengths set: recording fills a message's
// length and never changes it.
int UnitModel::voice_available() const {
    int used = 0;
    for (int n = 1; n < VOICE_SLOTS; ++n) used += lengths_[n];
    // Guards against a negative figure when the total was lowered below what is allotted. With 600
    // in total and lengths of 200 and 150, 250 remain.
    return used >= total_voice_ ? 0 : total_voice_ - used;
}

void UnitModel::set_message_length(int n, int seconds) {
    if (n < 1 || n >= VOICE_SLOTS || seconds < 0) return;
    // The message's own allotment counts as free, since it is being replaced. With 250 free and
    // 150 of its own, a request for 500 is cut to 400.
    const int room = voice_available() + lengths_[n];
    lengths_[n] = seconds < room ? seconds : room;
}

// Compares with the clock itself, so the answer is right even when settle_voice has not run since
// the end was reached.
int UnitModel::recording() const { return rec_msg_ != 0 && clock().seconds() < rec_end_ ? rec_msg_ : 0; }
int UnitModel::playing() const { return play_msg_ != 0 && clock().seconds() < play_end_ ? play_msg_ : 0; }

// Ends a recording or a playback that reached the end of its message.
void UnitModel::settle_voice() {
    const std::int64_t now = clock().seconds();
    if (rec_msg_ != 0 && now >= rec_end_) rec_msg_ = 0;
    if (play_msg_ != 0 && now >= play_end_) play_msg_ = 0;
}

int UnitModel::handle_voice(int code, const char* rest, bool query, char* out, int size) {
    const char* p = rest;
    int msg = 0;
    char text[16];
    if (code == 215 || code == 216) {
        if (*p != '\0') return put_nak(out, size);
        if (code == 215) {
            if (!query) return put_nak(out, size);
            std::snprintf(text, sizeof text, "%d", voice_available());
            return put_reply(out, size, text);
        }
        if (query) return put_nak(out, size);
        // Stops whatever is running and is acknowledged even when nothing was.
        rec_msg_ = play_msg_ = 0;
        return put_ack(out, size);
    }
    // Moves p past the message number, so the checks that follow see only what comes after it.
    if (!take_digits(p, 2, &msg) || msg < 1 || msg >= VOICE_SLOTS) return put_nak(out, size);
    if (code == 210) {
        if (query) {
            if (*p != '\0') return put_nak(out, size);
            std::snprintf(text, sizeof text, "%d", message_length(msg));
            return put_reply(out, size, text);
        }
        int len = 0;
        // Exactly three digits and nothing after them: "05120" sets message 5 to 120 seconds.
        if (!take_digits(p, 3, &len) || *p != '\0') return put_nak(out, size);
        // A new length ends what the message was doing. A length the memory cannot hold is
        // cut to what is free; the read-back shows it.
        if (msg == rec_msg_) rec_msg_ = 0;
        if (msg == play_msg_) play_msg_ = 0;
        set_message_length(msg, len);
        return put_ack(out, size);
    }
    if (query || *p != '\0') return put_nak(out, size);
    // One thing at a time: a new record or play ends the one before. Both take the
    // message's length in real time.
    rec_msg_ = play_msg_ = 0;
    // A message of length 0 starts nothing, yet it is acknowledged and has already ended what was
    // running.
    if (lengths_[msg] > 0) {
        const std::int64_t end = clock().seconds() + lengths_[msg];
        if (code == 211) {
            rec_msg_ = msg;
            rec_end_ = end;
        } else {
            play_msg_ = msg;
            play_end_ = end;
        }
    }
    return put_ack(out, size);
}

// ---- clock ----

UnitModel::UnitTime UnitModel::unit_time() const {
    // The unit's clock is the host's plus an offset, so it keeps running without being ticked.
    const std::int64_t t = host_local_seconds() + clock_offset_;
    std::int64_t days = t / 86400;
    std::int64_t secs = t % 86400;
    // Division rounds towards zero, so times before 1970 need moving to the day before: -1 becomes
    // day -1 and second 86399.
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    UnitTime u{};
    civil_from_days(days, &u.year, &u.month, &u.day);
    u.hour = static_cast<int>(secs / 3600);
    u.minute = static_cast<int>(secs % 3600 / 60);
    return u;
}

int UnitModel::handle_clock(int code, const char* rest, bool query, char* out, int size) {
    UnitTime u = unit_time();
    char text[16];
    if (query) {
        if (rest[0] != '\0') return put_nak(out, size);
        // Blank-padded two-character fields, as the unit prints them.
        if (code == 100) std::snprintf(text, sizeof text, "%2d%2d%2d", u.month, u.day, u.year % 100);
        else std::snprintf(text, sizeof text, "%2d%2d", u.hour, u.minute);
        return put_reply(out, size, text);
    }
    const char* p = rest;
    const std::int64_t now = host_local_seconds();
    const std::int64_t unit_now = now + clock_offset_;
    // The double remainder keeps the result in 0..86399 for negative times too.
    const std::int64_t seconds_of_day = ((unit_now % 86400) + 86400) % 86400;
    if (code == 100) {
        int month = 0, day = 0, yy = 0;
        if (!take_digits(p, 2, &month) || !take_digits(p, 2, &day) || !take_digits(p, 2, &yy) ||
            *p != '\0')
            return put_nak(out, size);
        // Two-digit years split at 70: 70 means 1970 and 69 means 2069.
        const int year = yy >= 70 ? 1900 + yy : 2000 + yy;
        // The month is tested before days_in_month is called, which uses it as a table index.
        if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month))
            return put_nak(out, size);
        // Changes the date and keeps the unit's time of day. Subtracting now turns the wanted time
        // into an offset from the host.
        clock_offset_ = days_from_civil(year, month, day) * 86400 + seconds_of_day - now;
        return put_ack(out, size);
    }
    int hour = 0, minute = 0;
    if (!take_digits(p, 2, &hour) || !take_digits(p, 2, &minute) || *p != '\0' || hour > 23 ||
        minute > 59)
        return put_nak(out, size);
    // Midnight of the unit's present day, so setting the time keeps the date. Seconds restart at
    // zero: 14:30 set at 09:15:42 gives 14:30:00 on the same day.
    const std::int64_t day_start = unit_now - seconds_of_day;
    clock_offset_ = day_start + hour * 3600 + minute * 60 - now;
    return put_ack(out, size);
}

} // namespace kova::sim
