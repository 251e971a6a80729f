// kova-unit's command line and the text of its progress bar.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/unit/unit_options.h"
#include "app/unit/unit_services.h"
#include "config/config_image.h"
#include "platform/port/pty_device.h"

namespace kova::unit {
namespace {

// Checks how kova-unit reads its command line and how its progress bar is worded, cut to width and
// drawn. The command line tests go through parse, which adds the program name and hands over
// pointers into its own copy of the arguments; these die when it returns, so whatever the options
// keep must be their own copy. The text tests compare plain strings. The last test draws on a
// pseudo-terminal and reads the other end, where resizing can be tried.
bool parse(std::vector<std::string> args, UnitOptions& o, std::string& error) {
    args.insert(args.begin(), "kova-unit");
    std::vector<const char*> argv;
    for (auto& a : args) argv.push_back(a.c_str());
    return parse_unit_options(static_cast<int>(argv.size()), argv.data(), o, error);
}

TEST(UnitOptions, AcceptedCommandLines) {
    struct Case {
        std::vector<std::string> args;
        Command command;
        // 0 stands for a port that is not one of COM1 to COM4, such as a device path or a network
        // address.
        int com;
        std::string file, changes, log;
        bool set_pc_time, quiet;
    };
    // Covers both "--port X" and "--port=X", lower-case port names, operands before and after
    // options, and "--", after which "-odd.cfg" is a file name. Switches without a field in Case
    // are checked further down from the arguments themselves.
    const std::vector<Case> cases = {
        {{"identify", "--port", "COM2"}, Command::Identify, 2, "", "", "", false, false},
        {{"identify", "--port=com4"}, Command::Identify, 4, "", "", "", false, false},
        {{"read", "--port", "/dev/ttyUSB0", "-o", "site 7.cfg"}, Command::Read, 0, "site 7.cfg", "", "", false, false},
        {{"read", "-o", "a.cfg", "--quiet", "--port", "COM1", "--log", "a.log"}, Command::Read, 1, "a.cfg", "", "a.log", false, true},
        {{"write", "--port", "COM3", "t.cfg"}, Command::Write, 3, "t.cfg", "", "", false, false},
        {{"write", "t.cfg", "--changes", "changes.dat", "--port", "COM1"}, Command::Write, 1, "t.cfg", "changes.dat", "", false, false},
        {{"verify", "--port", "COM1", "--", "-odd.cfg"}, Command::Verify, 1, "-odd.cfg", "", "", false, false},
        {{"verify", "--json", "--port", "COM1", "a.cfg"}, Command::Verify, 1, "a.cfg", "", "", false, false},
        {{"clock", "--port", "COM1", "--set-pc-time", "-q"}, Command::Clock, 1, "", "", "", true, true},
        {{"read", "--help"}, Command::Help, 0, "", "", "", false, false},
        {{"write", "--port", "COM1", "t.cfg", "--dry-run", "--force"}, Command::Write, 1, "t.cfg", "", "", false, false},
        {{"write", "--port", "COM1", "t.cfg", "--backup=b.cfg", "--verify"}, Command::Write, 1, "t.cfg", "", "", false, false},
        {{"identify", "--port", "rfc2217://[::1]:4001"}, Command::Identify, 0, "", "", "", false, false},
        {{"identify", "--port", "tcp://unit-7.example:23"}, Command::Identify, 0, "", "", "", false, false},
        {{"write", "--port", "COM1", "t.cfg", "--strict", "--dry-run"}, Command::Write, 1, "t.cfg", "", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        // Fresh options for each case, so a switch set by an earlier line cannot show up in a
        // later one.
        UnitOptions o;
        std::string error;
        ASSERT_TRUE(parse(c.args, o, error)) << error;
        EXPECT_EQ(o.command, c.command);
        // With --help the line is accepted even though the port is missing, and the other options
        // are not looked at.
        if (c.command == Command::Help) continue;
        EXPECT_EQ(o.com, c.com);
        EXPECT_EQ(o.file, c.file);
        EXPECT_EQ(o.changes, c.changes);
        EXPECT_EQ(o.log, c.log);
        EXPECT_EQ(o.set_pc_time, c.set_pc_time);
        EXPECT_EQ(o.quiet, c.quiet);
        // Matches by prefix so that "--backup=b.cfg" counts as --backup. The command word "verify"
        // has no dashes and does not count as --verify, but an option whose name begins with
        // another's would count for both.
        const auto has = [&](const char* opt) {
            for (const std::string& a : c.args)
                if (a.rfind(opt, 0) == 0) return true;
            return false;
        };
        EXPECT_EQ(o.dry_run, has("--dry-run"));
        EXPECT_EQ(o.force, has("--force"));
        EXPECT_EQ(o.verify_after, has("--verify"));
        EXPECT_EQ(o.strict, has("--strict"));
        // The expected name is fixed, so each accepted line that uses --backup has to give b.cfg.
        EXPECT_EQ(o.backup, has("--backup") ? "b.cfg" : "");
    }
}

TEST(UnitOptions, ReadTakesAReportPage) {
    UnitOptions o;
    std::string error;
    // The same options object serves all three calls without being reset here. A check that a
    // switch is off therefore stands before the call that turns it on, as for the passwords and
    // the coverage.
    ASSERT_TRUE(parse({"read", "--port", "COM1", "-o", "a.cfg", "--report=site a.html"}, o, error)) << error;
    EXPECT_EQ(o.file, "a.cfg");
    EXPECT_EQ(o.report, "site a.html");
    EXPECT_FALSE(o.report_passwords);
    ASSERT_TRUE(parse({"read", "--port", "COM1", "-o", "a.cfg", "--with-passwords", "--report", "r.html"}, o, error))
        << error;
    EXPECT_TRUE(o.report_passwords);
    EXPECT_FALSE(o.coverage);
    ASSERT_TRUE(parse({"read", "--port", "COM1", "-o", "a.cfg", "--coverage", "--holidays"}, o, error)) << error;
    EXPECT_TRUE(o.coverage);
    EXPECT_TRUE(o.holidays);
}

TEST(UnitOptions, RefusedCommandLines) {
    // A line meant for one rule must be right in all other respects, or it is refused for another
    // reason and the test still passes: only the presence of a message is checked, not its
    // wording.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"backup", "--port", "COM1"},
        {"identify"},                                   // no port
        {"identify", "--port"},                         // no value
        {"identify", "--port", "COM5"},                 // neither COM1..COM4 nor a path
        {"identify", "--port", "ttyUSB0"},
        {"read", "--port", "COM1"},                     // no -o
        {"read", "--port", "COM1", "-o", "a", "b"},     // stray operand
        {"write", "--port", "COM1"},                    // no FILE
        {"write", "--port", "COM1", "a", "b"},
        {"verify", "--port", "COM1", "-o", "a"},
        {"identify", "--port", "COM1", "--changes", "c"},
        {"read", "--port", "COM1", "-o", "a", "--set-pc-time"},
        {"clock", "--port", "COM1", "--log", "l"},
        {"read", "--port", "COM1", "-o", "a", "--json"},
        {"identify", "--port", "COM1", "--verbose"},
        {"write", "--port", "COM1", "t.cfg", "--report", "r.html"},
        {"read", "--port", "COM1", "-o", "a", "--report"},
        {"read", "--port", "COM1", "-o", "a", "--with-passwords"},   // the settings file is never masked
        {"write", "--port", "COM1", "t.cfg", "--with-passwords"},
        {"read", "--port", "COM1", "-o", "a", "--force"},       // write options elsewhere
        {"verify", "--port", "COM1", "a", "--dry-run"},
        {"read", "--port", "COM1", "-o", "a", "--backup", "b"},
        {"verify", "--port", "COM1", "a", "--verify"},
        {"write", "--port", "COM1", "a", "--backup"},           // no value
        {"write", "--port", "COM1", "a", "--dry-run", "--verify"},
        {"verify", "--port", "COM1", "a", "--coverage"},        // coverage is of a read
        {"read", "--port", "COM1", "-o", "a", "--holidays"},    // holidays only with coverage
        {"identify", "--port", "rfc2217://127.0.0.1"},          // a network port without its port
        {"identify", "--port", "tcp://:4001"},
        {"identify", "--port", "rfc2217://[::1:4001"},
        {"verify", "--port", "COM1", "a", "--strict"},          // verify sends nothing to refuse
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        UnitOptions o;
        std::string error;
        EXPECT_FALSE(parse(args, o, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(UnitOptions, HelpFitsAnEightyColumnTerminal) {
    // A line of 80 characters or more wraps on the terminal it is read on.
    std::istringstream text(unit_usage());
    // getline drops the line end, so the size is that of the text alone and 79 is the longest
    // allowed.
    for (std::string line; std::getline(text, line);) EXPECT_LT(line.size(), 80u) << line;
}

TEST(UnitProgress, BarShowsRowsElapsedAndEstimate) {
    struct Case {
        unsigned done, total;
        double elapsed;
        const char* text;
    };
    // The bar has 20 cells: 568 of 2272 rows is a quarter, so 5 are filled. The estimate scales
    // the elapsed time by rows left over rows done: 61 s * 1704 / 568 = 183 s, shown as 3:03. From
    // an hour on the time gains a field, 3725 s being 1:02:05. A finished bar shows no estimate,
    // and a total of 0 must not be divided by.
    const Case cases[] = {
        {0, 2272, 0.0, "[--------------------]     0/2272 rows  0:00"},
        {1136, 2272, 40.0, "[##########----------]  1136/2272 rows  0:40  ~0:40 left"},
        {568, 2272, 61.0, "[#####---------------]   568/2272 rows  1:01  ~3:03 left"},
        {2272, 2272, 3725.0, "[####################]  2272/2272 rows  1:02:05"},
        {2300, 2272, 10.0, "[####################]  2272/2272 rows  0:10"},   // retries do not overrun
        {5, 2272, 0.4, "[--------------------]     5/2272 rows  0:00"},      // too early to estimate
        {0, 0, 0.0, "[--------------------]     0/0 rows  0:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(progress_bar_text(c.done, c.total, c.elapsed), c.text);
}

TEST(UnitProgress, LineFitsTheTerminalWidthByShorteningThePortFromItsStart) {
    const std::string by_id = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10KXYZ9-if00-port0";
    const std::string bar = "reading [#####---------------]   568/2272 rows  1:01  ~3:03 left";
    struct Case {
        std::string port;
        std::size_t width;
        std::string line;
    };
    // The bar text has 64 characters and the last column stays free. At width 80 that leaves 79 -
    // 64 = 15 for the name: 2 for ": ", 3 for the dots and 10 for the end of the port. At width 70
    // only 5 are left, which the dots and ": " use up, so the name goes and the 64 characters fit
    // as they are.
    const Case cases[] = {
        {"COM1", 80, "COM1: " + bar},
        {by_id, 200, by_id + ": " + bar},
        {by_id, 80, "...if00-port0: " + bar},   // 79 characters, the last column free
        {by_id, 70, bar.substr(0, 69)},   // no room for even a shortened name: the text, cut
        {"COM1", 40, bar.substr(0, 39)},
        {"COM1", 1, bar.substr(0, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port + " at " + std::to_string(c.width));
        const std::string line = fit_progress_line(c.port, bar, c.width);
        // Width 1 has no column to keep free, so one character is still allowed there.
        EXPECT_LE(line.size(), c.width > 1 ? c.width - 1 : 1);
        EXPECT_EQ(line, c.line);
    }
}

// The longest piece of output between two line starts (CR or LF).
std::size_t longest_line(const std::string& out) {
    std::size_t longest = 0, run = 0;
    for (char ch : out) {
        // A CR starts a new line as well because the bar is redrawn in place; otherwise several
        // redraws would add up to one long line. "\rabc\rde" gives 3. The maximum is taken at each
        // character, so a last piece without a line end counts too.
        run = ch == '\r' || ch == '\n' ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

TEST(UnitProgress, BarIsDrawnWithinTheTerminalAndFollowsAResize) {
    int master = -1, slave = -1;
    char path[128];
    ASSERT_EQ(kova::open_pty_pair(19200, &master, &slave, path, sizeof path), 1);
    ASSERT_EQ(kova::set_pty_window_size(slave, 24, 60), 1);
    std::FILE* err = fdopen(slave, "w");
    ASSERT_NE(err, nullptr);
    auto drain = [&] {
        std::string out;
        char buf[4096];
        long n;
        // The slave end stays open, so no end of file comes; the loop ends when nothing more
        // arrives within the wait.
        while (kova::wait_device(master, false, 50000) > 0 && (n = kova::read_device(master, buf, sizeof buf)) > 0)
            out.append(buf, static_cast<std::size_t>(n));
        return out;
    };
    {
        const std::string port = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10KXYZ9-if00-port0";
        UnitServices s(err, ProgressStyle::Bar, port);
        s.begin_link("reading", [] { return 2272u; });
        // This text and the redraw come before the bar opens, yet their output lands in the same
        // drain, so the width limit below holds for them too.
        s.busy_text(" \\ TRYING 19200 \\ ");
        s.redraw_status_line();
        s.busy_open();
        s.busy_advance(100);
        std::string out = drain();
        // With 60 columns 59 can be used. The text at 100 rows, "reading [" to "0:00" with no
        // estimate yet, takes 52 and leaves 7: 2 for ": ", 3 for the dots and 2 for the end of the
        // name, "t0".
        EXPECT_NE(out.find("\r...t0: reading ["), std::string::npos) << out;   // the name's end kept
        EXPECT_LE(longest_line(out), 59u) << out;

        ASSERT_EQ(kova::set_pty_window_size(slave, 24, 50), 1);
        // Raised by hand, so the resize is noticed whether or not the pseudo-terminal is this
        // process's own terminal. raise returns only after a handler has run, so the next call
        // already sees its effect.
        std::raise(SIGWINCH);
        s.busy_advance(200);   // drawn at once on a resize, without the usual wait
        out = drain();
        EXPECT_NE(out.find("  200/2272 rows"), std::string::npos) << out;
        // Now 49 columns can be used. The port name no longer fits and the 52 characters of text
        // lose their end, but the row count ends at the 46th and stays whole.
        EXPECT_LE(longest_line(out), 49u) << out;
        s.end_link();
    }
    // The inner block has ended the life of s before its stream is closed. fclose also closes
    // slave, which fdopen took over; master needs its own close.
    std::fclose(err);
    kova::close_device(master);
}

} // namespace
} // namespace kova::unit
