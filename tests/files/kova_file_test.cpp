// kova-file, run as a program on fixture files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <cstring>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "temp_dir.h"

// Runs the kova-file binary as a child process on files in a temporary directory and checks its
// exit status, its two output streams and the files it leaves behind. The fixture's run()
// redirects the child's stdout and stderr into files, waits for it to end and reads both back, so
// a test sees the finished result of one command before it starts the next. Inputs mostly start
// from the golden file's text, which edit_line(), pad() and with_json_value() change in one place,
// so that a refusal or a difference can be traced to that change. The child gets this process's
// environment through environ.
extern char** environ;

namespace kova {
namespace {

// What one child left behind. The status keeps its -1 when the child could not be started or was
// ended by a signal, a value that no exit status can equal, so a crash never passes for an
// expected refusal.
struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// GoogleTest builds a new fixture object for each test, so each test starts with its own temporary
// directory. Within a test the directory is shared by its runs: a file written by one command is
// there for the next, and checks that a file does not exist depend on what ran before.
class KovaFile : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string program = std::string(KOVA_BINARY_DIR) + "/kova-file";
    // The path is absolute or relative just as the build defines it, and the program repeats it in
    // its output. Tests therefore build their expected text from this string instead of writing a
    // path out.
    std::string golden = std::string(KOVA_SOURCE_DIR) + "/tests/files/fixtures/rich_3x.cfg";

    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so a binary that has not
        // been built gives this one hint rather than a series of status -1 failures.
        ASSERT_TRUE(std::filesystem::exists(program)) << "build the kova-file target first";
    }

    // file_size_limit > 0: the program runs with that file size limit (bytes), a full disk
    // for what it writes.
    ProgramRun run(std::vector<std::string> args, long file_size_limit = 0) {
        // Each run uses the same two names, so a test must not use "stdout" or "stderr" for files
        // of its own. Earlier results survive because they have already been copied into their
        // ProgramRun.
        std::string out = dir.file("stdout"), err = dir.file("stderr");
        // posix_spawn has no attribute for resource limits. A limited run needs its own steps
        // between fork and exec, so it takes the other path.
        if (file_size_limit > 0) return run_limited(std::move(args), file_size_limit, out, err);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The file actions are carried out in the child, so the test's own descriptors 1 and 2
        // stay as they are. O_TRUNC removes the previous run's text, which would otherwise remain
        // behind a shorter new one.
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The program name must go in before the pointers below are taken, because an insert moves
        // the strings and would leave pointers to the old places.
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        // The array points into the strings of args, which must stay alive and unchanged until the
        // child has started. Taking args by value gives data() writable characters, as the char*
        // array requires.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid;
        ProgramRun r;
        // Zero means that a child exists. On failure pid is not set, so waiting is done inside
        // this branch and the status stays -1.
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        // The files are read after waitpid has returned, so the child has finished writing. Read
        // earlier, they could hold part of a message.
        r.out = test::read_all(out);
        r.err = test::read_all(err);
        return r;
    }

    // Does the work of run() with fork and execve, so that the child can lower its own file size
    // limit before it becomes the program. The limit counts for each file separately and covers
    // the redirected stdout and stderr too, so it must leave room for the expected message.
    ProgramRun run_limited(std::vector<std::string> args, long limit, const std::string& out,
                           const std::string& err) {
        // The argument array is finished before the fork, so the child needs no memory allocation
        // between fork and execve.
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ProgramRun r;
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // _exit leaves without running the parent's exit handlers or flushing stdio buffers
            // that the fork copied, which could print test output twice. The status 127 differs
            // from the 0, 1 and 2 expected in the tests, so a failed set-up shows up as a
            // mismatch.
            if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0) ::_exit(127);
            // By default this signal would kill a process that writes past the limit. An ignored
            // signal stays ignored across execve, so the program's write fails with "File too
            // large" instead, and its own error handling gets tested.
            std::signal(SIGXFSZ, SIG_IGN);
            // Soft and hard limit get the same value, so an unprivileged program cannot raise the
            // soft one again.
            const struct rlimit lim = {static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
            ::setrlimit(RLIMIT_FSIZE, &lim);
            ::execve(program.c_str(), argv.data(), environ);
            ::_exit(127);
        }
        int status = 0;
        // If fork failed, pid is -1. Passing that to waitpid would wait for any child, so it is
        // tested first and the status stays -1.
        if (pid > 0 && ::waitpid(pid, &status, 0) == pid) r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = test::read_all(out);
        r.err = test::read_all(err);
        return r;
    }
};

// A good file gives one summary line and exit 0. The second file has nothing but a type and a
// version, which is enough to pass, and its missing options are shown as 0x0000.
TEST_F(KovaFile, CheckGoodFilePrintsSummary) {
    ProgramRun r = run({"check", golden});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, golden + ": type \"M8420\", version \"3.10\", options 0x03FF\n");

    // The summary's texts come from the file too: their control bytes do not reach the terminal.
    std::string odd = dir.file("odd.cfg");
    // Just the escape byte becomes '?'. The printable "[31m" behind it stays, so the value is
    // shown as "A?[31mB".
    test::write_all(odd, "SYSTEM TYPE:   A\x1b[31mB\r\nSYSTEM VERSION:   3.10\r\n");
    ProgramRun o = run({"check", odd});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, odd + ": type \"A?[31mB\", version \"3.10\", options 0x0000\n");
}

// Checks that a rejected line gives exit 1, an empty stdout and a message with the file, the line
// number and the line's text without its line end.
TEST_F(KovaFile, CheckNamesTheRejectedLine) {
    std::string text = test::read_all(golden);
    // Hand edit: a holiday that is not a date, on line 13 of the file.
    size_t at = text.find("HOLIDAYS:  3.");
    ASSERT_NE(at, std::string::npos);
    // The cut ends in front of the line's own CR LF, so the edited line keeps its line end and the
    // lines after it keep their numbers.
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

// Lines that are present but give no usable identity are rejected by number with exit 1. That
// differs from a file in which such a line is absent, which the next test expects to be refused as
// a whole with exit 2.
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
        // Just the text of the line is exchanged. Its CR LF stays, so the line number does not
        // move.
        edited.replace(at, c.from.size(), c.to);
        test::write_all(bad, edited);
        ProgramRun r = run({"check", bad});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "kova-file: " + bad + ": line " + std::to_string(c.line) + " rejected: " + c.to +
                             " (" + c.reason + ")\n");
    }
    test::write_all(bad, text);
    // Growing the file with truncate fills it with zero bytes that common file systems do not
    // store, so 2 GB cost hardly any disk space. The LL suffix is needed because 2 << 30 is
    // 2,147,483,648, one more than a 32-bit int can hold.
    ASSERT_EQ(::truncate(bad.c_str(), 2LL << 30), 0);
    ProgramRun big = run({"check", bad});
    EXPECT_EQ(big.status, 1);
    EXPECT_EQ(big.err, "kova-file: " + bad +
                           ": refused: file of 2,147,483,648 bytes; no settings file is over 16,777,216 bytes (16 MB)\n");
    // One byte over the limit: 16 << 20 is 16,777,216, so the file has 16,777,217 bytes. This
    // fixes the exact edge, where the 2 GB case shows just that huge files are refused.
    ASSERT_EQ(::truncate(bad.c_str(), (16LL << 20) + 1), 0);
    big = run({"check", bad});
    EXPECT_EQ(big.err, "kova-file: " + bad +
                           ": refused: file of 16,777,217 bytes; no settings file is over 16,777,216 bytes (16 MB)\n");
}

// What Open File takes as a fragment but nothing can save or send is no settings file:
// check refuses it as normalize and set do, and says what it lacks.
TEST_F(KovaFile, CheckRefusesAFileWithoutItsIdentity) {
    const std::string bad = dir.file("bad.cfg");
    // The text is a std::string because the binary case holds zero bytes, at which a plain C
    // string would end. Its length of 17 is given by hand and must be adjusted with the bytes.
    const struct {
        const char* name;
        std::string text;
        const char* lacks;
    } cases[] = {
        {"empty", "", "no system type"},
        {"binary", std::string("\x7f" "ELF\x02\x01\x01\0\0\0\xff\xfe\n\x00\x10 :", 17), "no system type"},
        {"some values only", "SYSTEM NAME:    NORTH\r\nMENU TIMEOUT:   5\r\n", "no system type"},
        {"a type without a version", "SYSTEM TYPE:    M8420\r\n", "no system version"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::write_all(bad, c.text);
        ProgramRun r = run({"check", bad});
        // The file is refused as a whole, with no line to blame, and the exit status is 2 instead
        // of the 1 for a rejected line.
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "kova-file: " + bad + ": refused: the file has " + c.lacks + "\n");
        EXPECT_NE(run({"normalize", bad, dir.file("out.cfg")}).status, 0) << "normalize refuses it too";
    }
}

TEST_F(KovaFile, UnopenableFilesAndBadArguments) {
    // Each file that cannot be opened is refused with the reason.
    std::filesystem::create_directory(dir.file("folder.cfg"));
    // Opening a FIFO for reading normally blocks until a writer comes. No writer ever comes here
    // and run() waits without a timeout, so a program that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo(dir.file("fifo.cfg").c_str(), 0600), 0);
    const struct {
        const char* name;
        const char* reason;
    } unopenable[] = {
        {"missing.cfg", "No such file or directory"},
        {"no/dir/x.cfg", "No such file or directory"},
        {"folder.cfg", "is a directory"},
        {"fifo.cfg", "is not a plain file"},
    };
    for (const auto& c : unopenable) {
        SCOPED_TRACE(c.name);
        ProgramRun r = run({"check", dir.file(c.name)});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "kova-file: " + dir.file(c.name) + ": cannot open file: " + c.reason + "\n");
    }

    // In turn: no command, too few files, too many files, a missing output name and an unknown
    // command. Each must give exit 2 and point to --help, without printing anything on stdout.
    const std::vector<std::vector<std::string>> bad_args = {
        {}, {"check"}, {"check", "a", "b"}, {"normalize", "a"}, {"verify", golden}};
    for (const auto& args : bad_args) {
        ProgramRun u = run(args);
        EXPECT_EQ(u.status, 2);
        // rfind with position 0 can match at the start of the text and nowhere else, which makes
        // it a test for a prefix. The same idiom is used further down.
        EXPECT_EQ(u.err.rfind("kova-file: ", 0), 0u) << u.err;
        EXPECT_NE(u.err.find("Try 'kova-file --help'."), std::string::npos) << u.err;
        EXPECT_EQ(u.out, "");
    }
    // An output directory that does not exist gives exit 2, whereas the disk that fills up in a
    // later test gives exit 1.
    ProgramRun w = run({"normalize", golden, dir.file("no/such/dir/out.cfg")});
    EXPECT_EQ(w.status, 2);
}

TEST_F(KovaFile, NormalizeRewritesInTheProgramsLayout) {
    // The golden file with LF line ends, extra blanks after unindexed colons and an unknown
    // line comes back as the golden file.
    std::string text = test::read_all(golden), loose;
    // Drops a CR when an LF follows it. A lone CR would stay, since it is not part of a line end.
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) loose += text[i];
    size_t at = loose.find("MENU TIMEOUT:");
    ASSERT_NE(at, std::string::npos);
    // The blanks go in first, 13 characters on, which is just behind the colon of "MENU TIMEOUT:".
    // Inserting the comment line first would shift the label and make that offset wrong.
    loose.insert(at + 13, "      ");
    loose.insert(at, "COMMENT: written by hand\n");
    std::string in = dir.file("loose.cfg"), out = dir.file("out.cfg");
    test::write_all(in, loose);

    ProgramRun r = run({"normalize", in, out});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test::read_all(out), text);

    std::string bad = dir.file("bad.cfg");
    // A value that is no number rejects the input with exit 1. The output file still holds the
    // result of the run above, which shows that it was not even emptied.
    test::write_all(bad, "MENU TIMEOUT: never\n");
    ProgramRun b = run({"normalize", bad, out});
    EXPECT_EQ(b.status, 1);
    EXPECT_EQ(test::read_all(out), text);   // a rejected input writes nothing
}

// What normalize writes is what Save File would write: an image Open File would refuse is
// not written, a full disk is named, and the file made is the user's alone.
TEST_F(KovaFile, NormalizeWritesOnlyWhatSaveFileWould) {
    // No command has made this file yet, and the first two cases rely on that: a refused write
    // must leave nothing at the name.
    const std::string out = dir.file("out.cfg");
    // One valid line without a type or version. It can be read, so the refusal comes when the
    // result is to be written, and the message names the output file, not the input.
    std::string fragment = dir.file("fragment.cfg");
    test::write_all(fragment, "MENU TIMEOUT:                                     5\r\n");
    ProgramRun f = run({"normalize", fragment, out});
    EXPECT_EQ(f.status, 1);
    EXPECT_EQ(f.err, "kova-file: " + out + ": not written: the settings in memory have no system type\n");
    EXPECT_FALSE(std::filesystem::exists(out));

    // The limit is smaller than the file to be written, so the write breaks off part of the way.
    // The output must then be absent, not present with its first 4096 bytes.
    ProgramRun full = run({"normalize", golden, out}, 4096);
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "kova-file: " + out + ": not written: File too large\n");
    EXPECT_FALSE(std::filesystem::exists(out));

    // Under this mask a file created in the usual way would be readable by everyone (0644), so a
    // mode of 0600 must come from the program itself. The child inherits the mask, and the test
    // puts the old one back before the first assertion that could end it early.
    const mode_t old_mask = ::umask(022);
    ProgramRun r = run({"normalize", golden, out});
    ::umask(old_mask);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(std::filesystem::status(out).permissions(), std::filesystem::perms(0600));
    // A file that exists keeps the mode its owner gave it: after a second write it is still 0640
    // and has not gone back to 0600.
    ASSERT_EQ(::chmod(out.c_str(), 0640), 0);
    ASSERT_EQ(run({"normalize", golden, out}).status, 0);
    EXPECT_EQ(std::filesystem::status(out).permissions(), std::filesystem::perms(0640));

    // Giving a link to another owner needs root, so this part is skipped for an ordinary user.
    if (::geteuid() == 0) {   // a link of another user in a shared directory
        const auto shared = dir.path() / "shared";
        std::filesystem::create_directory(shared);
        // World-writable with the sticky bit, the mode that /tmp usually has: anyone may create
        // names there, but not remove those of others.
        ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
        const std::string link = (shared / "link.cfg").string();
        std::filesystem::create_symlink(out, link);
        // lchown changes the owner of the link itself. chown would follow it and change the output
        // file instead.
        ASSERT_EQ(::lchown(link.c_str(), 4242, 4242), 0);
        const std::string before = test::read_all(out);
        ProgramRun l = run({"normalize", golden, link});
        EXPECT_EQ(l.status, 2);
        EXPECT_EQ(l.err, "kova-file: " + link +
                             ": not written: is a symbolic link of another user in a shared directory\n");
        EXPECT_EQ(test::read_all(out), before);
    }
}

// Replaces the first line that starts with prefix after the first occurrence of anchor (an
// empty anchor: from the start); an empty replacement removes the line.
std::string edit_line(const std::string& text, const std::string& anchor, const std::string& prefix,
                      const std::string& replacement) {
    // If the anchor is missing, from is npos and the next search finds nothing either. The marker
    // text returned then becomes the content of the test file, so a bad anchor shows up as a
    // failing case instead of an unchanged file.
    size_t from = anchor.empty() ? 0 : text.find(anchor);
    // The line feed in the search ties the prefix to the start of a line, so the wanted line must
    // have another line before it.
    size_t at = text.find("\n" + prefix, from);
    if (from == std::string::npos || at == std::string::npos) return "<not found: " + prefix + ">";
    ++at;
    // The + 2 takes in the CR LF, so an empty replacement removes the line completely. The text
    // must have CR LF line ends: with none found, the sum would wrap round to a small, wrong
    // offset.
    size_t end = text.find("\r\n", at) + 2;
    return text.substr(0, at) + (replacement.empty() ? "" : replacement + "\r\n") + text.substr(end);
}

// Builds a line in the program's layout, with the value starting behind 50 characters: "IO MODE:"
// has 8, so 42 blanks follow. The size test keeps the unsigned subtraction from wrapping to a huge
// count for a label longer than 50, which gets no blanks at all.
std::string pad(const std::string& label, const std::string& value) {
    return label + std::string(label.size() < 50 ? 50 - label.size() : 0, ' ') + value;
}

// Each case changes one place in the golden file and states the complete output, so an extra or
// missing line fails too. A line of output is the parameter name, the value in A and the value in
// B, separated by tabs.
TEST_F(KovaFile, DiffNamesEachDifferingParameterByItsParameterName) {
    const std::string a = test::read_all(golden);
    struct Case {
        const char* what;
        std::string b;
        std::string out;
    };
    // "(none)" stands for a parameter the file does not carry, an empty column for one with an
    // empty value. That is why the new phone number reads "(none)" and then nothing, while a
    // removed SYSTEM NAME line gives an empty value. The password goes from 1037 to 1038 and is
    // masked on both sides, so its two columns look alike although the line reports a difference.
    const std::vector<Case> cases = {
        {"a value of a point, named by the point",
         edit_line(a, "DIGITAL INPUT:  5.", "IO MODE:", pad("IO MODE:", "2")),
         "IO MODE[5]\t1\t2\n"},
        {"a call of a list, named by both; the line its new type adds",
         edit_line(a, "CALLEE 103", "CALL TYPE:", pad("CALL TYPE:", "1")),
         "CALL TYPE[2,3]\t3\t1\n"
         "PHONE NUMBER[2,3]\t(none)\t\n"},
        {"a line missing: the value B gives once opened",
         edit_line(a, "", "SYSTEM NAME:", ""), "SYSTEM NAME\tNORTH RIVER PUMPS\t\n"},
        {"the terminal a pager uses, which its line shows in the label part",
         edit_line(a, "", "TAP PAGER ID:  3.", pad("TAP PAGER ID:  1.", "PAGER 8")),
         "TAP PAGER ID[1,9]\t3. PAGER 8\t1. PAGER 8\n"},
        {"a label with a legend, named without it",
         edit_line(a, "", "PRINTER ENABLE (1=ON 0=OFF):", pad("PRINTER ENABLE (1=ON 0=OFF):", "0")),
         "PRINTER ENABLE\t1\t0\n"},
        {"a text's trailing blank", edit_line(a, "", "CALL LIST NAME:  2.", pad("CALL LIST NAME:  2.", "LIST 2 NIGHT ")),
         "CALL LIST NAME[2]\tLIST 2 NIGHT\tLIST 2 NIGHT \n"},
        {"a password: shown masked, still reported",
         edit_line(a, "", "USERS:  2.", pad("USERS:  2.", " JO_SMITH2       1038          2")),
         "USERS[2]\tJO_SMITH2       ****          2\tJO_SMITH2       ****          2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string b = dir.file("b.cfg");
        test::write_all(b, c.b);
        ProgramRun r = run({"diff", golden, b});
        // For diff, 1 means that the files differ. 0 is kept for equal files and 2 for files that
        // cannot be read.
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
        // Collects the output of B against A with its value columns exchanged. Comparing it as one
        // text with A against B checks the order of the lines as well as their content.
        std::string swapped;
        std::istringstream lines(ba.out);
        for (std::string line; std::getline(lines, line);) {
            // The two tabs split the line into a name and two values. "IO MODE[5]", "2", "1" is
            // put back together as "IO MODE[5]", "1", "2".
            const size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
            // insert reports false for a name that is already in the set, which catches a
            // parameter listed twice.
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
    // As in the normalize test, the later position is changed first, so that it is still right
    // when the comment line is inserted in front of it.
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
    // The unreadable file is tried in both positions, and each time the message must name that
    // file and not its partner.
    for (const auto& args : std::vector<std::vector<std::string>>{{"diff", golden, bad}, {"diff", bad, golden}}) {
        ProgramRun r = run(args);
        // The same rejected line gives exit 1 from check, but 2 here, because 1 would tell a
        // script that the two files were read and differ.
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "kova-file: " + bad + ": line 2 rejected: MENU TIMEOUT: never\n");
    }
    ProgramRun m = run({"diff", dir.file("missing.cfg"), golden});
    EXPECT_EQ(m.status, 2);
    EXPECT_EQ(m.err, "kova-file: " + dir.file("missing.cfg") + ": cannot open file: No such file or directory\n");
}

TEST_F(KovaFile, GetPrintsValuesOrNamesWhatTheFileLacks) {
    // Values are printed one to a line in the order the names were given, without the names, so a
    // script can pair them up by position. The user's password is masked unless --with-passwords
    // is given.
    ProgramRun r = run({"get", golden, "SYSTEM NAME", "IO MODE[5]", "USERS[2]", "PHONE NUMBER[1,2]"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "NORTH RIVER PUMPS\n1\nJO_SMITH2       ****          2\n9,1-555-867-0001\n");
    r = run({"get", "--with-passwords", golden, "USERS[2]"});
    EXPECT_EQ(r.out, "JO_SMITH2       1037          2\n");
    // All or nothing: a script never reads the values of the names before a bad one.
    struct Case {
        std::string file;
        const char* name;
        const char* reason;
    };
    const std::string fixtures = std::string(KOVA_SOURCE_DIR) + "/tests/files/fixtures/";
    for (const Case& c : std::vector<Case>{
             {golden, "NO SUCH", "NO SUCH: unknown name"},
             {golden, "DIGTAL ALARM[2]", "DIGTAL ALARM[2]: unknown name; did you mean DIGITAL ALARM[2]?"},
             {golden, "IO MODE[65]", "IO MODE[65]: index 65 out of range 1 to 64"},
             {fixtures + "rich_1x.cfg", "TAP PASSWORD[2]", "only in files of version 2.0 and later"},
             {fixtures + "no_options_3x.cfg", "ENABLED DAYS[1]", "needs system option 0x0004"}}) {
        SCOPED_TRACE(c.name);
        // SYSTEM NAME is valid and comes first, so an empty stdout shows that the names are
        // checked before anything is printed.
        r = run({"get", c.file, "SYSTEM NAME", c.name});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
}

TEST_F(KovaFile, GetAndSetTakeNamesAsPeopleTypeThem) {
    // Names match whatever their case, with extra blanks, with a blank before the bracket, and
    // with or without the legend in parentheses. The five spellings name three parameters, each
    // with the value 1.
    ProgramRun r = run({"get", golden, "printer enable", "PRINTER ENABLE (1=ON 0=OFF)", "Digital  Alarm [2]",
                        "DIGITAL ALARM (0=DISABLED 1=ENABLED)[2]", "io mode[5]"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1\n1\n1\n1\n1\n");
    const std::string vars = dir.file("site.vars"), out = dir.file("site.cfg");
    // The legend contains equals signs of its own. A line such as "printer enable (1=on 0=off)=0"
    // must therefore not be split at its first '='.
    test::write_all(vars, "printer enable (1=on 0=off)=0\nDigital Alarm [2]=0\n");
    // Assignments from the file and from the command line are applied together in one call, and
    // the get below reads back all three.
    r = run({"set", golden, "-o", out, "--from", vars, "io mode[5]=2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(run({"get", out, "PRINTER ENABLE", "DIGITAL ALARM[2]", "IO MODE[5]"}).out, "0\n0\n2\n");
    r = run({"set", golden, "-o", out, "SYSTM NAME=X"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "kova-file: \"SYSTM NAME=X\" is no NAME=VALUE with a known name; did you mean SYSTEM NAME?\n");
}

TEST_F(KovaFile, NamesListsEveryNameWithItsValuePasswordsMasked) {
    ProgramRun r = run({"names", golden});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("SYSTEM TYPE\tM8420\nSYSTEM NAME\tNORTH RIVER PUMPS\n", 0), 0u);
    EXPECT_NE(r.out.find("\nPRINTER ENABLE\t1\n"), std::string::npos);
    EXPECT_NE(r.out.find("\nDIGITAL ALARM[2]\t"), std::string::npos);
    // Names are listed without their legend, the short form that get prints values for and diff
    // reports.
    EXPECT_EQ(r.out.find("(1=ON"), std::string::npos);
    EXPECT_NE(r.out.find("\nTAP PASSWORD[1]\t******\n"), std::string::npos);
    EXPECT_NE(r.out.find("\nPHONE NUMBER[1,2]\t9,1-555-867-0001\n"), std::string::npos);
    // The masked line above could stand beside a leaked one, so the password itself is also looked
    // for in the whole output.
    EXPECT_EQ(r.out.find("PASS01"), std::string::npos);
}

// With every option bit and every call type: a file of the version carries no other name.
TEST_F(KovaFile, NamesAllListsEveryNameAVersionCanCarry) {
    const std::string fixtures = std::string(KOVA_SOURCE_DIR) + "/tests/files/fixtures/";
    struct Case {
        const char* file;
        const char* version;
    };
    for (const Case& c : std::vector<Case>{{"rich_1x.cfg", "1.50"}, {"rich_2x.cfg", "2.10"}, {"rich_3x.cfg", "3.10"},
                                          {"no_options_3x.cfg", "3.10"}, {"partial_banks_3x.cfg", "3.10"}}) {
        SCOPED_TRACE(c.file);
        ProgramRun all = run({"names", "--all", c.version});
        ASSERT_EQ(all.status, 0) << all.err;
        std::set<std::string> every;
        std::istringstream names(all.out);
        // Fills the set of permitted names and, through the result of insert, also checks that
        // none is listed twice.
        for (std::string name; std::getline(names, name);) EXPECT_TRUE(every.insert(name).second) << name;
        ProgramRun file = run({"names", fixtures + c.file});
        // The check goes one way: each name found in the file must be in the list for its version.
        // The list may hold more, since a file need not use everything its version can carry.
        std::istringstream lines(file.out);
        for (std::string line; std::getline(lines, line);)
            EXPECT_EQ(every.count(line.substr(0, line.find('\t'))), 1u) << line;
    }
    // The same parameter changes its form between versions: 1.50 has one TAP PASSWORD without an
    // index, while 3.10 numbers them and has a third.
    ProgramRun v1 = run({"names", "--all", "1.50"}), v3 = run({"names", "--all", "3.10"});
    EXPECT_NE(v1.out.find("\nTAP PASSWORD\n"), std::string::npos);
    EXPECT_EQ(v1.out.find("\nTAP PASSWORD[1]\n"), std::string::npos);
    EXPECT_NE(v3.out.find("\nTAP PASSWORD[3]\n"), std::string::npos);
    EXPECT_NE(v3.out.find("\nPOCSAG PAGER CAPCODE[10,15]\nPOCSAG PAGER FUNCTION CODE[10,15]\nTAP PAGER ID[10,15]\n"),
              std::string::npos);
    ProgramRun bad = run({"names", "--all", "0.5"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err, "kova-file: 0.5: system version 0.5 is below 1.0\n");
    // --all takes a version instead of a file and prints no values, so together with
    // --with-passwords it is an error. get does not know it at all.
    EXPECT_EQ(run({"names", "--all", "--with-passwords", "3.10"}).status, 2);
    EXPECT_EQ(run({"get", "--all", golden, "SYSTEM NAME"}).status, 2);
}

// Names, get, diff and export keep a text's trailing blanks, and so import gives the file back.
TEST_F(KovaFile, TextsKeepTheirTrailingBlanksThroughExportAndImport) {
    const std::string file = dir.file("blank.cfg"), json = dir.file("blank.json"), back = dir.file("back.cfg");
    // One text would pass for a number if its blank were dropped, the other ends in two blanks.
    // Both must come back exactly, which the comparison of the whole files at the end confirms.
    ProgramRun r = run({"set", golden, "-o", file, "CALL LIST NAME[2]=195 ", "SYSTEM NAME=NORTH  "});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    r = run({"get", file, "CALL LIST NAME[2]", "SYSTEM NAME"});
    EXPECT_EQ(r.out, "195 \nNORTH  \n");
    EXPECT_NE(run({"names", file}).out.find("\nCALL LIST NAME[2]\t195 \n"), std::string::npos);
    // The passwords have to be in the export, because one with masked passwords cannot be imported
    // again.
    ProgramRun e = run({"export", "--with-passwords", file});
    ASSERT_EQ(e.status, 0) << e.err;
    EXPECT_NE(e.out.find("\"CALL LIST NAME[2]\": \"195 \","), std::string::npos);
    test::write_all(json, e.out);
    ProgramRun i = run({"import", json, "-o", back});
    ASSERT_EQ(i.status, 0) << i.err;
    EXPECT_EQ(test::read_all(back), test::read_all(file));
}

TEST_F(KovaFile, SetWritesTheFileAsSaveFileDoes) {
    const std::string out = dir.file("site.cfg");
    const std::string vars = dir.file("site.vars");
    test::write_all(vars, "# site 7\nSYSTEM NAME=SITE 7\nMENU TIMEOUT=9\n");
    // MENU TIMEOUT is 9 in the file and 12 on the command line, and the command line wins. The
    // call must also get its type here: with the golden file's type 0, a phone number for it is
    // refused, as the next test shows.
    ProgramRun r = run({"set", golden, "-o", out, "--from", vars, "MENU TIMEOUT=12", "CALL TYPE[1,1]=1",
                        "PHONE NUMBER[1,1]=5550101"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The file is what Save File writes for those values: the same edits by hand, normalized.
    std::string by_hand = edit_line(test::read_all(golden), "", "SYSTEM NAME:", pad("SYSTEM NAME:", "SITE 7"));
    by_hand = edit_line(by_hand, "", "MENU TIMEOUT:", pad("MENU TIMEOUT:", "12"));
    // The CR in the anchor makes it match "CALLEE 1" and not "CALLEE 10" or "CALLEE 103". The
    // replacement carries a second line, since a call of the new type is followed by its phone
    // number.
    by_hand = edit_line(by_hand, "CALLEE 1\r", "CALL TYPE:", pad("CALL TYPE:", "1") + "\r\n" + pad("PHONE NUMBER:", "5550101"));
    const std::string hand = dir.file("hand.cfg"), normal = dir.file("normal.cfg");
    test::write_all(hand, by_hand);
    ASSERT_EQ(run({"normalize", hand, normal}).status, 0);
    EXPECT_EQ(test::read_all(out), test::read_all(normal));
    r = run({"get", out, "SYSTEM NAME", "MENU TIMEOUT", "PHONE NUMBER[1,1]"});
    EXPECT_EQ(r.out, "SITE 7\n12\n5550101\n");
    // A value stored otherwise than given is noted; a text longer than its field is refused.
    r = run({"set", out, "-o", out, "ENABLED DAYS[1]=Sa Su"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "kova-file: note: ENABLED DAYS[1]: stored as \"Su Sa\"\n");
    // The name has 24 characters for a field of 20. It is refused rather than cut short.
    r = run({"set", out, "-o", out, "SYSTEM NAME=A NAME OF TWENTY FIVE CH"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "kova-file: SYSTEM NAME=A NAME OF TWENTY FIVE CH: longer than 20 characters; nothing written\n");
}

TEST_F(KovaFile, ARefusedValueWritesNothing) {
    const std::string out = dir.file("out.cfg");
    const std::string copy = dir.file("copy.cfg");
    test::write_all(copy, test::read_all(golden));
    const std::string vars = dir.file("bad.vars");
    test::write_all(vars, "SYSTEM NAME=OK\nSYSTEM NAM=typo\n");
    struct Case {
        std::vector<std::string> args;
        const char* err;
    };
    // Each case expects part of the message. In the first one a good assignment comes before two
    // bad ones, so a program that wrote as it went would leave a file behind. The case with copy
    // reads and writes the same file, whose content must survive the refusal.
    const std::vector<Case> cases = {
        {{"set", golden, "-o", out, "SYSTEM NAME=OK", "HOLIDAYS[2]=31/31/31x", "MENU TIMEOUT=x"},
         "kova-file: HOLIDAYS[2]=31/31/31x: must be a date MM/DD/YY"},
        {{"set", golden, "-o", out, "--from", vars}, "bad.vars:2: \"SYSTEM NAM=typo\" is no NAME=VALUE"},
        {{"set", golden, "-o", out, "PHONE NUMBER[1,1]=1"}, "PHONE NUMBER[1,1]: not written for a call of type 0"},
        {{"set", golden, "-o", out, "SYSTEM VERSION=V3"}, "(system version \"V3\" is not a number)"},
        {{"set", copy, "-o", copy, "MENU TIMEOUT=soon"}, "MENU TIMEOUT=soon: must be a whole number 1..255"},
        {{"set", golden, "-o", "kova.exe", "MENU TIMEOUT=1"}, "kova.exe: cannot overwrite program files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        ProgramRun r = run(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        // The output is never created by an earlier case either, since each of them is refused, so
        // the check holds for the whole loop.
        EXPECT_FALSE(std::filesystem::exists(out));
        EXPECT_FALSE(std::filesystem::exists(dir.file("kova.exe")));
        EXPECT_EQ(test::read_all(copy), test::read_all(golden));
    }
}

// The JSON export text with the value of name replaced: a number where the export has one
// and the value is one, else a string.
std::string with_json_value(const std::string& json, const std::string& name, const std::string& value) {
    // Quote, name, quote and colon together make the key exact, so a name that is part of a longer
    // one does not match.
    const std::string key = "\"" + name + "\": ";
    const size_t at = json.find(key);
    // The marker is not JSON, so a misspelt name makes the import fail instead of quietly testing
    // the unchanged export.
    if (at == std::string::npos) return "<no " + name + ">";
    const size_t from = at + key.size();
    // Relies on the export having one parameter to a line, so that a value ends at the line feed.
    // The comma before it, which the last entry of an object lacks, is kept outside the replaced
    // part.
    size_t end = json.find('\n', from);
    if (json[end - 1] == ',') --end;
    // Both the old value and the new one decide the form. Where the export has a bare number,
    // "256" goes in bare but "soon" is quoted, so the text stays valid JSON and the refusal comes
    // from the range check. A value that was quoted stays quoted.
    const bool number = json[from] != '"' && !value.empty() &&
                        value.find_first_not_of("-+.0123456789") == std::string::npos;
    return json.substr(0, from) + (number ? value : "\"" + value + "\"") + json.substr(end);
}

// Every kind of value at and beyond its limits, through set, import and check --strict:
// set and import refuse a value outside its range or form (exit 2, naming the parameter,
// the value and the range, nothing written); check --strict lists each such value a file
// holds (Open File stores it as it is) and exits 1.
TEST_F(KovaFile, ValuesOutsideTheirRangeAreRefusedBySetAndImportAndListedByCheck) {
    struct Case {
        const char* name;
        const char* value;
        const char* problem;         // nullptr: taken
        const char* anchor = nullptr;   // the line in the file for check --strict: after anchor,
        const char* prefix = nullptr;   // the line starting with prefix; nullptr: Open File
                                        // would not store the value as given
        const char* listed = nullptr;   // the value as the file then shows it, if not value
        bool fresh = false;             // what a fresh configuration holds: import takes it
    };
    // Values on or near a limit mostly stand next to each other: 255 is taken and 256 refused,
    // 168:59 is taken and 169:00 refused. Cases without a prefix are tried with set and import,
    // and not as a line in a file.
    const std::vector<Case> cases = {
        {"MENU TIMEOUT", "1", nullptr},
        {"MENU TIMEOUT", "255", nullptr},
        {"MENU TIMEOUT", "256", "outside 1..255", "", "MENU TIMEOUT:"},
        {"MENU TIMEOUT", "0", "outside 1..255", "", "MENU TIMEOUT:", nullptr, true},
        {"MENU TIMEOUT", "-5", "outside 1..255", "", "MENU TIMEOUT:"},
        {"MENU TIMEOUT", "soon", "must be a whole number 1..255"},
        {"ALARM COUNT[1]", "65535", nullptr},
        {"ALARM COUNT[1]", "65536", "outside 0..65535"},
        {"RADIO BUSY DELAY", "25.5", nullptr},
        {"RADIO BUSY DELAY", "25.6", "outside 0..25.5", "", "RADIO BUSY DELAY:", "25.60"},
        {"DIGITAL CALL LISTS[5]", "10 0 0", nullptr},
        {"DIGITAL CALL LISTS[5]", "11 0 0", "outside 0..10", "DIGITAL INPUT:  5.", "DIGITAL CALL LISTS:", "11  0  0"},
        {"IO MODE[5]", "2", nullptr},
        {"IO MODE[5]", "7", "outside 0..2", "DIGITAL INPUT:  5.", "IO MODE:"},
        {"PRINTER ENABLE", "7", "outside 0..1", "", "PRINTER ENABLE (1=ON 0=OFF):"},
        {"CALL TYPE[1,9]", "8", nullptr},
        {"CALL TYPE[1,9]", "9", "outside 0..8"},
        {"SYSTEM NAME", "TWENTY CHARACTERS OK", nullptr},
        {"SYSTEM NAME", "TWENTY-ONE CHARACTERS", "longer than 20 characters"},
        {"TAP PASSWORD[1]", "PASS02", nullptr},
        {"TAP PASSWORD[1]", "PASS012", "longer than 6 characters"},
        {"HOLIDAYS[2]", "12/31/99", nullptr},
        {"HOLIDAYS[2]", "13/45/99", "month 13 outside 1..12"},
        {"ALLS WELL INTERVAL", "168:59", nullptr},
        {"ALLS WELL INTERVAL", "169:00", "outside 0:00..168:59", "", "ALLS WELL INTERVAL:"},
        {"ENABLED TIME[1]", "23:59", nullptr},
        {"ENABLED TIME[1]", "7:5x", "must be a time H:MM"},
        {"RS232 BAUD RATE", "19200", nullptr},
        {"RS232 BAUD RATE", "9601", "must be one of 1200, 2400, 4800, 9600, 19200"},
        {"ENABLED DAYS[1]", "Mo Tu We Th Fr", nullptr},
        {"ENABLED DAYS[1]", "Mo Mo", "must be any of Su Mo Tu We Th Fr Sa Holiday"},
        {"TAP PAGER ID[1,9]", "2. PAGER 99", nullptr},
        {"TAP PAGER ID[1,9]", "PAGER 99", "must be \"N. ID\" with the paging service N 1..3"},
    };
    const std::string golden_text = test::read_all(golden);
    // One export serves as the starting text for each import below. It needs the passwords in the
    // clear, or the import would be refused for its masked ones.
    const ProgramRun exported = run({"export", "--with-passwords", golden});
    ASSERT_EQ(exported.status, 0) << exported.err;
    const std::string out = dir.file("out.cfg"), json = dir.file("in.json"), file = dir.file("edited.cfg");
    for (const Case& c : cases) {
        const std::string assignment = std::string(c.name) + "=" + c.value;
        SCOPED_TRACE(assignment);
        // Messages repeat the name and the value, but for a password an asterisk replaces each
        // character: "PASS012" is expected as seven of them.
        const bool secret = std::string(c.name).rfind("TAP PASSWORD", 0) == 0;
        const std::string named = std::string(c.name) + "=" + (secret ? std::string(std::strlen(c.value), '*') : c.value);
        // Both outputs are removed before each case, because a file left by an accepted value
        // would make the check for "nothing written" fail in the next refused one.
        std::filesystem::remove(out);
        std::filesystem::remove(dir.file("imported.cfg"));
        ProgramRun set = run({"set", golden, "-o", out, assignment});
        test::write_all(json, with_json_value(exported.out, c.name, c.value));
        ProgramRun import = run({"import", json, "-o", dir.file("imported.cfg")});
        if (!c.problem) {
            EXPECT_EQ(set.status, 0) << set.err;
            EXPECT_EQ(import.status, 0) << import.err;
            continue;
        }
        EXPECT_EQ(set.status, 2);
        EXPECT_EQ(set.err.rfind("kova-file: " + named + ": ", 0), 0u) << set.err;
        EXPECT_NE(set.err.find(named + ": " + c.problem), std::string::npos) << set.err;
        EXPECT_NE(set.err.find("; nothing written"), std::string::npos) << set.err;
        EXPECT_FALSE(std::filesystem::exists(out));
        // A timeout of 0 is out of range, yet a fresh configuration holds it. set refuses it as a
        // new value, but import has to take it, or the export of such a file could not be read
        // back.
        if (c.fresh) {
            // The export of a file holding it imports again; check --strict names it.
            EXPECT_EQ(import.status, 0) << import.err;
        } else {
            EXPECT_EQ(import.status, 2);
            // import puts the place in the JSON document in front of the text that set uses, so
            // one expected problem serves both commands.
            EXPECT_NE(import.err.find("$.parameters[\"" + std::string(c.name) + "\"]: " + named + ": " + c.problem),
                      std::string::npos)
                << import.err;
            EXPECT_FALSE(std::filesystem::exists(dir.file("imported.cfg")));
        }
        // The asterisks above show that the value was masked in one place. This makes sure that it
        // does not appear anywhere else in either message.
        if (secret) {
            EXPECT_EQ(set.err.find(c.value), std::string::npos) << set.err;
            EXPECT_EQ(import.err.find(c.value), std::string::npos) << import.err;
        }
        // Without a prefix there is no line to edit, and the case ends here.
        if (!c.prefix) continue;
        // The same value in the file itself: Open File stores it, check --strict names it.
        test::write_all(file, edit_line(golden_text, c.anchor, c.prefix, pad(c.prefix, c.value)));
        // Plain check accepts the same file, which shows that the value is stored on reading and
        // that finding it is the work of --strict.
        EXPECT_EQ(run({"check", file}).status, 0);
        ProgramRun check = run({"check", "--strict", file});
        EXPECT_EQ(check.status, 1);
        // The listing shows the value as the program formats it, not as it was typed: 25.6 appears
        // as 25.60 and "11 0 0" with two blanks between the numbers.
        const std::string listed = std::string(c.name) + "=" + (c.listed ? c.listed : c.value) + ": " + c.problem;
        EXPECT_NE(check.out.find("\n" + listed), std::string::npos) << check.out;
        EXPECT_NE(check.err.find("outside"), std::string::npos) << check.err;
    }
}

TEST_F(KovaFile, CheckStrictPassesAFileWithEveryValueInRange) {
    // The golden file is in range; four function codes of 0 (the editor takes 1 to 4) are not.
    ProgramRun check = run({"check", "--strict", golden});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_EQ(check.err, "");
    const std::string bad = dir.file("bad.cfg");
    {
        std::string text = test::read_all(golden);
        const std::string in_range = "POCSAG PAGER FUNCTION CODE:                       4\r\n";
        int replaced = 0;
        // The search starts again at the same place, but the line there has just been changed and
        // no longer matches, so the loop moves on. The matched text ends in "4", CR and LF, which
        // puts the digit at its size minus 3.
        for (std::size_t at = text.find(in_range); at != std::string::npos; at = text.find(in_range, at), ++replaced)
            text[at + in_range.size() - 3] = '0';
        // The tests below name four parameters and expect "4 values", so a fixture with another
        // number of matching lines must stop here.
        ASSERT_EQ(replaced, 4);
        test::write_all(bad, text);
    }
    check = run({"check", "--strict", bad});
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.out.find("\nPOCSAG PAGER FUNCTION CODE[4,5]=0: outside 1..4\n"), std::string::npos) << check.out;
    EXPECT_EQ(check.err, "kova-file: " + bad + ": 4 values outside their range\n");
    // --strict belongs to check with its plain text output. Together with --json, or given to
    // names, it is a usage error.
    EXPECT_EQ(run({"check", "--strict", "--json", bad}).status, 2);
    EXPECT_EQ(run({"names", "--strict", bad}).status, 2);
    // Set back in range, the file passes again.
    const std::string out = dir.file("out.cfg");
    // Sets the four changed codes to 1, 2, 3 and 4, which covers the whole permitted range, and
    // the file must then pass without a message.
    ASSERT_EQ(run({"set", bad, "-o", out, "POCSAG PAGER FUNCTION CODE[4,5]=1", "POCSAG PAGER FUNCTION CODE[5,13]=2",
                   "POCSAG PAGER FUNCTION CODE[8,1]=3", "POCSAG PAGER FUNCTION CODE[9,9]=4"})
                  .status,
              0);
    check = run({"check", "--strict", out});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_EQ(check.err, "");
}

// import reads no more than 16 MB (one byte past tells) and parses nothing larger; what is
// not JSON is named by its path, line and column in our words.
TEST_F(KovaFile, ImportRefusesLargeInputUnreadAndNamesWhereJsonBreaks) {
    const std::string json = dir.file("big.json"), out = dir.file("out.cfg");
    const std::size_t limit = std::size_t{16} << 20;
    // Exactly 16,777,216 blanks: as large as is allowed, so the text is parsed and the complaint
    // is about its missing content. One blank more, further down, is refused for its size instead.
    test::write_all(json, std::string(limit, ' '));
    ProgramRun r = run({"import", json, "-o", out});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "kova-file: " + json + ": $: the text ends before the JSON does; nothing written\n");
    test::write_all(json, std::string(limit + 1, ' '));
    r = run({"import", json, "-o", out});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "kova-file: " + json +
                         ": refused: over 16 MB (16777216 bytes); no export is that large; nothing written\n");
    EXPECT_FALSE(std::filesystem::exists(out));

    // The broken word is on the third line. Two blanks, the quoted name, the colon and a blank
    // fill 17 columns and "tru" takes 18 to 20, so the brace that ends it stands in column 21.
    test::write_all(json, "{\"format\": \"kova-settings 1\",\n \"parameters\": {\"MENU TIMEOUT\": 5,\n  \"SYSTEM NAME\": tru}}");
    r = run({"import", json, "-o", out});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "kova-file: " + json +
                         ": $.parameters[\"SYSTEM NAME\"]: not JSON at line 3, column 21: unexpected '}'; nothing written\n");
    EXPECT_EQ(r.err.find("parse_error"), std::string::npos);
}

TEST_F(KovaFile, ExportThenImportGivesTheSameFile) {
    const std::string fixtures = std::string(KOVA_SOURCE_DIR) + "/tests/files/fixtures/";
    for (const std::string& file : {fixtures + "rich_1x.cfg", fixtures + "rich_2x.cfg", fixtures + "rich_3x.cfg",
                                    fixtures + "no_options_3x.cfg", fixtures + "partial_banks_3x.cfg",
                                    std::string(KOVA_SOURCE_DIR) + "/examples/demo_unit.cfg"}) {
        SCOPED_TRACE(file);
        const std::string json = dir.file("unit.json"), back = dir.file("back.cfg"), normal = dir.file("normal.cfg");
        ProgramRun e = run({"export", "--with-passwords", file});
        ASSERT_EQ(e.status, 0) << e.err;
        test::write_all(json, e.out);
        ProgramRun i = run({"import", json, "-o", back});
        ASSERT_EQ(i.status, 0) << i.err;
        EXPECT_EQ(i.err, "");
        ASSERT_EQ(run({"normalize", file, normal}).status, 0);
        // Equality with the normalized file shows that no setting was lost. The comparison with
        // the file itself also needs the fixture to be in the program's layout, so a failure of
        // just that one points to the fixture.
        EXPECT_EQ(test::read_all(back), test::read_all(normal));
        EXPECT_EQ(test::read_all(back), test::read_all(file));   // the fixtures are in the program's layout
    }
    // Without --with-passwords the passwords are asterisks, and such an export is not imported.
    ProgramRun e = run({"export", golden});
    EXPECT_EQ(e.out.find("PASS01"), std::string::npos);
    test::write_all(dir.file("masked.json"), e.out);
    // Importing asterisks would replace the real passwords with them, so the masked export is
    // refused and no file is made.
    ProgramRun i = run({"import", dir.file("masked.json"), "-o", dir.file("masked.cfg")});
    EXPECT_EQ(i.status, 2);
    EXPECT_NE(i.err.find("$.passwords: this export's passwords are masked"), std::string::npos) << i.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("masked.cfg")));
}

TEST_F(KovaFile, DiffAsJsonUsesTheSameNames) {
    const std::string b = dir.file("b.cfg");
    test::write_all(b, edit_line(test::read_all(golden), "DIGITAL INPUT:  5.", "IO MODE:", pad("IO MODE:", "2")));
    ProgramRun r = run({"diff", "--json", golden, b});
    EXPECT_EQ(r.status, 1) << r.err;
    // Numbers stay numbers in the JSON output, without quotes. The exit status has the same
    // meaning as in the text form: 1 for a difference, 0 with an empty list for none.
    EXPECT_EQ(r.out, "{\n  \"differences\": [\n    {\n      \"param\": \"IO MODE[5]\",\n      \"a\": 1,\n      \"b\": 2\n    }\n  ]\n}\n");
    r = run({"diff", "--json", golden, golden});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "{\n  \"differences\": []\n}\n");
}

TEST_F(KovaFile, ReportWritesThePageAndNeverOverTheSettingsFile) {
    const std::string page = dir.file("site.html");
    ProgramRun r = run({"report", golden, "-o", page});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    const std::string html = test::read_all(page);
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(html.find("<td>" + golden + "</td>"), std::string::npos);
    // The password is looked for as the complete content of a table cell, so the same digits
    // inside another text do not count.
    EXPECT_EQ(html.find(">1037<"), std::string::npos) << "a user's password in the clear";
    // The options stand before the settings file here and after it above. Both orders are
    // accepted, and the existing page is replaced.
    ProgramRun clear = run({"report", "--with-passwords", "-o", page, golden});
    EXPECT_EQ(clear.status, 0) << clear.err;
    EXPECT_NE(test::read_all(page).find("<td>1037</td>"), std::string::npos);

    const std::string copy = dir.file("copy.cfg");
    test::write_all(copy, test::read_all(golden));
    const std::string bad = dir.file("bad.cfg");
    test::write_all(bad, "SYSTEM NAME: X\r\nMENU TIMEOUT: never\r\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        // An empty text marks a usage error, for which the loop looks for the hint to --help
        // instead of comparing the whole message.
        std::string err;
    } cases[] = {
        {{"report", copy, "-o", copy}, 2, "kova-file: " + copy + ": the report would overwrite the settings file\n"},
        {{"report", bad, "-o", dir.file("bad.html")}, 1, "kova-file: " + bad + ": line 2 rejected: MENU TIMEOUT: never\n"},
        // A page that cannot be written is said with the system's reason.
        {{"report", golden, "-o", dir.file("no/such/dir/r.html")}, 2,
         "kova-file: " + dir.file("no/such/dir/r.html") + ": report not written: No such file or directory\n"},
        {{"report", golden, "-o", copy + "/r.html"}, 2,
         "kova-file: " + copy + "/r.html: report not written: Not a directory\n"},
        {{"report", golden, "-o", dir.path().string()}, 2,
         "kova-file: " + dir.path().string() + ": report not written: is a directory\n"},
        {{"report", golden}, 2, ""},
        {{"report", golden, "-o", page, "--colour"}, 2, ""},
    };
    for (const Case& c : cases) {
        // The last argument is the output name or the wrong option in most cases, which is enough
        // to tell them apart in a failure.
        SCOPED_TRACE(c.args.back());
        ProgramRun e = run(c.args);
        EXPECT_EQ(e.status, c.status);
        if (!c.err.empty()) {
            EXPECT_EQ(e.err, c.err);
        } else {
            EXPECT_NE(e.err.find("Try 'kova-file --help'."), std::string::npos);
        }
    }
    // This file was named as the output and also used as a directory in the cases above. It must
    // still be the golden file byte for byte.
    EXPECT_EQ(test::read_all(copy), test::read_all(golden));
    EXPECT_FALSE(std::filesystem::exists(dir.file("bad.html")));
}

// The gate for scripts: one line per gap, exit 1 while any source in use has one, 0 once
// someone is called all week, 2 for a file it cannot read.
TEST_F(KovaFile, CoverageListsTheGapsAndExitsOneWhileThereIsOne) {
    const std::string demo = std::string(KOVA_SOURCE_DIR) + "/examples/demo_unit.cfg";
    ProgramRun r = run({"coverage", demo});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, "");
    // Neighbouring days with the same gap share a line, as Monday to Thursday do. A gap that runs
    // past midnight is listed once, on the day it begins, with "next day" behind its end. The
    // expected text runs on to the start of input 10, which proves that input 2 has no further
    // lines.
    EXPECT_NE(r.out.find("Digital input 2: DOOR 2\tSunday\t00:00-07:30\tnobody\n"
                         "Digital input 2: DOOR 2\tSunday\t17:01-07:30 next day\tnobody\n"
                         "Digital input 2: DOOR 2\tMonday-Thursday\t17:02-07:30 next day\tnobody\n"
                         "Digital input 2: DOOR 2\tFriday\t17:02-24:00\tnobody\n"
                         "Digital input 2: DOOR 2\tSaturday\t00:00-24:00\tnobody\n"
                         "Digital input 10: DOOR 10\t"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("holidays"), std::string::npos);
    // Holidays are reported on request, after the weekdays of the same source. Without the option
    // the word must not appear at all.
    ProgramRun h = run({"coverage", "--holidays", demo});
    EXPECT_EQ(h.status, 1);
    EXPECT_NE(h.out.find("Digital input 2: DOOR 2\tSaturday\t00:00-24:00\tnobody\n"
                         "Digital input 2: DOOR 2\tholidays\t00:00-07:30\tnobody\n"
                         "Digital input 2: DOOR 2\tholidays\t17:02-24:00\tnobody\n"),
              std::string::npos);
    ProgramRun j = run({"coverage", "--json", demo});
    EXPECT_EQ(j.status, 1);
    EXPECT_EQ(j.out.rfind("{\n  \"covered\": false,\n  \"gaps\": [\n", 0), 0u) << j.out.substr(0, 200);

    // Without the calendar option every list is enabled always: what is left are a list
    // that does not exist and a list without calls; then those mended, no gap.
    const std::string small = std::string(KOVA_SOURCE_DIR) + "/tests/files/fixtures/report_small.cfg";
    const std::string step1 = dir.file("step1.cfg"), step2 = dir.file("step2.cfg");
    // Starts from a small fixture and changes its options, which leaves the two gaps listed below.
    // Each gap lasts all day, every day, so the expected output can be given in full.
    ASSERT_EQ(run({"set", small, "-o", step1, "SYSTEM OPTIONS=10"}).status, 0);
    r = run({"coverage", step1});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "Digital input 5: BAD LIST DOOR\tevery day\t00:00-24:00\tnobody\n"
              "Pulse counter 1: FLOW PULSES\tevery day\t00:00-24:00\tonly list A\n");
    // Mends one gap with each assignment: input 5 gets a list that exists, and the third list gets
    // a call. The result has no gap left, and the same command now exits with 0.
    ASSERT_EQ(run({"set", step1, "-o", step2, "DIGITAL CALL LISTS[5]=1  0  0", "CALL TYPE[3,1]=2"}).status, 0);
    // --json has to come last, because r keeps the result of the final pass and its output is
    // compared after the loop.
    for (const char* option : {"--holidays", "--json"}) {
        r = run({"coverage", option, step2});
        EXPECT_EQ(r.status, 0) << option << r.out;
    }
    // No gap means no output at all in the text form, while the JSON form still prints an object
    // with an empty list.
    EXPECT_EQ(run({"coverage", step2}).out, "");
    EXPECT_EQ(r.out, "{\n  \"covered\": true,\n  \"gaps\": []\n}\n");

    const std::string bad = dir.file("bad.cfg");
    test::write_all(bad, "SYSTEM NAME: X\r\nMENU TIMEOUT: never\r\n");
    // The first two cases cannot read the file and give the full message. The other three are
    // usage errors, a second file, an output name and an option that names does not take, and
    // leave the text empty.
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"coverage", bad}, "kova-file: " + bad + ": line 2 rejected: MENU TIMEOUT: never\n"},
        {{"coverage", dir.file("none.cfg")}, "kova-file: " + dir.file("none.cfg") + ": cannot open file: No such file or directory\n"},
        {{"coverage", small, small}, ""},
        {{"coverage", small, "-o", step1}, ""},
        {{"names", "--holidays", small}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        ProgramRun e = run(c.args);
        // 1 is reserved for a gap that was found. A script can therefore tell an uncovered site
        // from a command that failed.
        EXPECT_EQ(e.status, 2);
        EXPECT_EQ(e.out, "");
        if (!c.err.empty()) {
            EXPECT_EQ(e.err, c.err);
        } else {
            EXPECT_NE(e.err.find("Try 'kova-file --help'."), std::string::npos);
        }
    }
}

} // namespace
} // namespace kova
