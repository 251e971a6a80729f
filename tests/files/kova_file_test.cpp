// kova-file, run as a program on fixture files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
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
        EXPECT_EQ(u.err.rfind("usage: kova-file", 0), 0u) << u.err;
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

} // namespace
} // namespace kova
