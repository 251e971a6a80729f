// kova-file, run as a program on fixture files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "temp_dir.h"

extern char** environ;

namespace kova {
namespace {

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

class KovaFile : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string program = std::string(KOVA_BINARY_DIR) + "/kova-file";
    std::string golden = std::string(KOVA_SOURCE_DIR) + "/tests/files/fixtures/rich_3x.cfg";

    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(program)) << "build the kova-file target first";
    }

    ProgramRun run(std::vector<std::string> args) {
        std::string out = dir.file("stdout"), err = dir.file("stderr");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid;
        ProgramRun r;
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        r.out = test::read_all(out);
        r.err = test::read_all(err);
        return r;
    }
};

TEST_F(KovaFile, CheckGoodFilePrintsSummary) {
    ProgramRun r = run({"check", golden});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, golden + ": type \"M8420\", version \"3.10\", options 0x03FF\n");

    // The summary's texts come from the file too: their control bytes do not reach the terminal.
    std::string odd = dir.file("odd.cfg");
    test::write_all(odd, "SYSTEM TYPE:   A\x1b[31mB\r\n");
    ProgramRun o = run({"check", odd});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, odd + ": type \"A?[31mB\", version \"\", options 0x0000\n");
}

TEST_F(KovaFile, CheckNamesTheRejectedLine) {
    std::string text = test::read_all(golden);
    // Hand edit: a holiday that is not a date, on line 13 of the file.
    size_t at = text.find("HOLIDAYS:  3.");
    ASSERT_NE(at, std::string::npos);
    size_t end = text.find("\r\n", at);
    std::string edited = text.substr(0, at) + "HOLIDAYS:  3.  CHRISTMAS" + text.substr(end);
    long line_no = 1;
    for (size_t i = 0; i < at; ++i) line_no += text[i] == '\n';
    std::string bad = dir.file("bad.cfg");
    test::write_all(bad, edited);

    ProgramRun r = run({"check", bad});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "kova-file: " + bad + ": line " + std::to_string(line_no) +
                         " rejected: HOLIDAYS:  3.  CHRISTMAS\n");

    // Control bytes of a rejected line do not reach the terminal.
    test::write_all(bad, "SYSTEM NAME: X\nMENU TIMEOUT: \x1b[2J\xff\r\n");
    ProgramRun c = run({"check", bad});
    EXPECT_EQ(c.status, 1);
    EXPECT_EQ(c.err, "kova-file: " + bad + ": line 2 rejected: MENU TIMEOUT: ?[2J?\n");
}

TEST_F(KovaFile, CheckRefusesAnIdentityNoUnitHasAndOversizedFiles) {
    const std::string text = test::read_all(golden);
    const std::string version_line = "SYSTEM VERSION:                                   3.10";
    const std::string type_line = "SYSTEM TYPE:                                      M8420";
    struct Case {
        std::string from, to;
        long line;
        const char* reason;
    } cases[] = {
        {version_line, "SYSTEM VERSION:                                   0.0", 7, "system version 0.0 is below 1.0"},
        {version_line, "SYSTEM VERSION:                                   V3.0", 7,
         "system version \"V3.0\" is not a number"},
        {type_line, "SYSTEM TYPE:", 5, "no system type"},
    };
    std::string bad = dir.file("bad.cfg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        std::string edited = text;
        size_t at = edited.find(c.from);
        ASSERT_NE(at, std::string::npos);
        edited.replace(at, c.from.size(), c.to);
        test::write_all(bad, edited);
        ProgramRun r = run({"check", bad});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "kova-file: " + bad + ": line " + std::to_string(c.line) + " rejected: " + c.to +
                             " (" + c.reason + ")\n");
    }
    test::write_all(bad, text);
    ASSERT_EQ(::truncate(bad.c_str(), 2LL << 30), 0);
    ProgramRun big = run({"check", bad});
    EXPECT_EQ(big.status, 1);
    EXPECT_EQ(big.err, "kova-file: " + bad + ": refused: file of 2048 MB; no settings file is over 16 MB.\n");
}

TEST_F(KovaFile, UnopenableFilesAndBadArguments) {
    ProgramRun r = run({"check", dir.file("missing.cfg")});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot open"), std::string::npos);

    const std::vector<std::vector<std::string>> bad_args = {
        {}, {"check"}, {"check", "a", "b"}, {"normalize", "a"}, {"verify", golden}};
    for (const auto& args : bad_args) {
        ProgramRun u = run(args);
        EXPECT_EQ(u.status, 2);
        EXPECT_EQ(u.err.rfind("kova-file: ", 0), 0u) << u.err;
        EXPECT_NE(u.err.find("Try 'kova-file --help'."), std::string::npos) << u.err;
        EXPECT_EQ(u.out, "");
    }
    ProgramRun w = run({"normalize", golden, dir.file("no/such/dir/out.cfg")});
    EXPECT_EQ(w.status, 2);
}

TEST_F(KovaFile, NormalizeRewritesInTheProgramsLayout) {
    // The golden file with LF line ends, extra blanks after unindexed colons and an unknown
    // line comes back as the golden file.
    std::string text = test::read_all(golden), loose;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) loose += text[i];
    size_t at = loose.find("MENU TIMEOUT:");
    ASSERT_NE(at, std::string::npos);
    loose.insert(at + 13, "      ");
    loose.insert(at, "COMMENT: written by hand\n");
    std::string in = dir.file("loose.cfg"), out = dir.file("out.cfg");
    test::write_all(in, loose);

    ProgramRun r = run({"normalize", in, out});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test::read_all(out), text);

    std::string bad = dir.file("bad.cfg");
    test::write_all(bad, "MENU TIMEOUT: never\n");
    ProgramRun b = run({"normalize", bad, out});
    EXPECT_EQ(b.status, 1);
    EXPECT_EQ(test::read_all(out), text);   // a rejected input writes nothing
}

// Replaces the first line that starts with prefix after the first occurrence of anchor (an
// empty anchor: from the start); an empty replacement removes the line.
std::string edit_line(const std::string& text, const std::string& anchor, const std::string& prefix,
                      const std::string& replacement) {
    size_t from = anchor.empty() ? 0 : text.find(anchor);
    size_t at = text.find("\n" + prefix, from);
    if (from == std::string::npos || at == std::string::npos) return "<not found: " + prefix + ">";
    ++at;
    size_t end = text.find("\r\n", at) + 2;
    return text.substr(0, at) + (replacement.empty() ? "" : replacement + "\r\n") + text.substr(end);
}

std::string pad(const std::string& label, const std::string& value) {
    return label + std::string(label.size() < 50 ? 50 - label.size() : 0, ' ') + value;
}

TEST_F(KovaFile, DiffNamesEachDifferingParameterAsTheFileShowsIt) {
    const std::string a = test::read_all(golden);
    struct Case {
        const char* what;
        std::string b;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"a value of a point, named by the point",
         edit_line(a, "DIGITAL INPUT:  5.", "IO MODE:", pad("IO MODE:", "2")),
         "DIGITAL INPUT:  5. IO MODE:\t1\t2\n"},
        {"a call of a list, named by both; the line its new type adds",
         edit_line(a, "CALLEE 103", "CALL TYPE:", pad("CALL TYPE:", "1")),
         "CALL LIST NAME:  2. CALL NAME:  3. CALL TYPE:\t3\t1\n"
         "CALL LIST NAME:  2. CALL NAME:  3. PHONE NUMBER:\t(none)\t\n"},
        {"a line missing: the value B gives once opened",
         edit_line(a, "", "SYSTEM NAME:", ""), "SYSTEM NAME:\tNORTH RIVER PUMPS\t\n"},
        {"a password: shown masked, still reported",
         edit_line(a, "", "USERS:  2.", pad("USERS:  2.", " JO_SMITH2       1038          2")),
         "USERS:  2.\t JO_SMITH2       ****          2\t JO_SMITH2       ****          2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string b = dir.file("b.cfg");
        test::write_all(b, c.b);
        ProgramRun r = run({"diff", golden, b});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

TEST_F(KovaFile, DiffOfOtherVersionsAndOptionsIsTheSameBothWaysRound) {
    // Lines only one side has ("(none)" on the other) fall into place whichever file comes
    // first: B against A is A against B with the two value columns exchanged,
    const std::string fixtures = std::string(KOVA_SOURCE_DIR) + "/tests/files/fixtures/";
    for (const char* other : {"rich_2x.cfg", "rich_1x.cfg", "no_options_3x.cfg", "partial_banks_3x.cfg"}) {
        SCOPED_TRACE(other);
        ProgramRun ab = run({"diff", golden, fixtures + other});
        ProgramRun ba = run({"diff", fixtures + other, golden});
        EXPECT_EQ(ab.status, 1);
        EXPECT_EQ(ba.status, 1);
        EXPECT_NE(ab.out.find("\t(none)\n"), std::string::npos);
        // and a parameter is named once, not once for each side it was missed on.
        std::set<std::string> names;
        std::string swapped;
        std::istringstream lines(ba.out);
        for (std::string line; std::getline(lines, line);) {
            const size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
            EXPECT_TRUE(names.insert(line.substr(0, t1)).second) << line;
            swapped += line.substr(0, t1) + "\t" + line.substr(t2 + 1) + "\t" + line.substr(t1 + 1, t2 - t1 - 1) + "\n";
        }
        EXPECT_EQ(ab.out, swapped);
    }
}

TEST_F(KovaFile, DiffOfEqualFilesComparesValuesNotLayout) {
    // LF line ends, extra blanks after a colon and an unknown line change no value.
    std::string text = test::read_all(golden), loose;
    for (char c : text)
        if (c != '\r') loose += c;
    size_t at = loose.find("MENU TIMEOUT:");
    ASSERT_NE(at, std::string::npos);
    loose.insert(at + 13, "   ");
    loose.insert(at, "COMMENT: by hand\n");
    const std::string b = dir.file("loose.cfg");
    test::write_all(b, loose);
    ProgramRun r = run({"diff", golden, b});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST_F(KovaFile, DiffOfAnUnreadableFileNamesItsLine) {
    const std::string bad = dir.file("bad.cfg");
    test::write_all(bad, "SYSTEM NAME: X\r\nMENU TIMEOUT: never\r\n");
    for (const auto& args : std::vector<std::vector<std::string>>{{"diff", golden, bad}, {"diff", bad, golden}}) {
        ProgramRun r = run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "kova-file: " + bad + ": line 2 rejected: MENU TIMEOUT: never\n");
    }
    ProgramRun m = run({"diff", dir.file("missing.cfg"), golden});
    EXPECT_EQ(m.status, 2);
    EXPECT_EQ(m.err, "kova-file: " + dir.file("missing.cfg") + ": cannot open file\n");
}

} // namespace
} // namespace kova
