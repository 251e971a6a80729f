/*
 * Checks the bytes, progress events and failures of write_settings_file on a known image, then two
 * helpers that judge file names and paths. The fixture sets a system type, version and option
 * bits; a test writes into its own temporary directory and reads the result back. Where the
 * directory is counted afterwards, one entry is expected, so a temporary file left beside the
 * target would show.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "config/config_image.h"
#include "config/handler_mode.h"
#include "fake_ui.h"
#include "files/settings_file.h"
#include "temp_dir.h"

namespace kova {
namespace {

namespace fs = std::filesystem;

class SettingsWriter : public ::testing::Test {
protected:
    test::TempDir dir;
    test::ScopedFakeUi ui;
    std::string path = dir.file("site.cfg");

    void SetUp() override {
        reset_config_image();
        copy_text(config.system.system_type, "M8420", 9);
        copy_text(config.system.version_text, "3.10", 9);
        // Takes the numeric version from the text just copied, so it has to follow the copy.
        set_version_from_text();
        config.system.system_options = 0x03FF;
        file_error_shown = 0;
    }
};

TEST_F(SettingsWriter, EveryLineEndsInCrLf) {
    ASSERT_EQ(write_settings_file(path.c_str()), 1);
    std::string text = test::read_all(path);
    ASSERT_GT(text.size(), 1000u);
    size_t lines = 0;
    // Both directions are checked, an LF without its CR and a CR without its LF, so a stray
    // character inside a value would be found as well.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ASSERT_GT(i, 0u);
            ASSERT_EQ(text[i - 1], '\r') << "bare LF at byte " << i;
            ++lines;
        } else if (text[i] == '\r') {
            ASSERT_LT(i + 1, text.size());
            ASSERT_EQ(text[i + 1], '\n') << "lone CR at byte " << i;
        }
    }
    EXPECT_GT(lines, 500u);
    const std::string start = "\r\n\r\n** SYSTEM PARAMETERS **\r\n\r\n";
    EXPECT_EQ(text.substr(0, start.size()), start);
}

TEST_F(SettingsWriter, ReportsProgressAndRestoresMode) {
    HandlerMode = MODE_IDLE;
    set_status_text("IDLE");
    ASSERT_EQ(write_settings_file(path.c_str()), 1);
    EXPECT_EQ(HandlerMode, MODE_IDLE);
    EXPECT_STREQ(status_text, "WRITING FILE");
    const auto& ev = ui.fake.events;
    ASSERT_GE(ev.size(), 3u);
    EXPECT_EQ(ev.front(), "busy_open");
    EXPECT_EQ(ev.back(), "busy_close");
    // busy_open holds slot 0, so the event at index i must be step i; a skipped or repeated step
    // fails here.
    for (size_t i = 1; i + 1 < ev.size(); ++i) EXPECT_EQ(ev[i], "busy_advance " + std::to_string(i));
}

TEST_F(SettingsWriter, FileThatCannotBeCreated) {
    fs::create_directories(dir.path() / "sub");
    const std::string names[] = {"", dir.file("sub"), dir.file("no/such/dir/site.cfg")};
    for (const auto& name : names) {
        file_error_shown = 0;
        ui.fake.events.clear();
        EXPECT_EQ(write_settings_file(name.c_str()), 0) << name;
        EXPECT_EQ(file_error_shown, 1) << name;
        EXPECT_EQ(ui.fake.events, std::vector<std::string>{"file_notice"}) << name;
    }
    // The one entry is sub itself: neither a temporary file nor the missing directories have been
    // created.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST_F(SettingsWriter, ReplacesTheEarlierFileWhole) {
    // The filler byte does not occur in settings text, so a single one left over would show that
    // old content survived.
    test::write_all(path, std::string(100000, '\x01'));
    ASSERT_EQ(write_settings_file(path.c_str()), 1);
    std::string first = test::read_all(path);
    EXPECT_EQ(first.find('\x01'), std::string::npos);
    ASSERT_EQ(write_settings_file(path.c_str()), 1);
    // Writing the same image twice must give identical bytes.
    EXPECT_EQ(test::read_all(path), first);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// Disk full, as a file size limit in a child process: the save fails, the earlier file is
// intact and no temporary file is left behind.
TEST_F(SettingsWriter, FailedSaveKeepsEarlierFile) {
    test::write_all(path, "EARLIER\r\n");
    // The size limit cannot be raised again by an ordinary process, so it is set in a child and
    // the test program keeps its own.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // By default this signal would end the child at the limit. Ignored, it lets the write fail
        // with EFBIG, the error checked below.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim = {4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        std::string problem;
        int result = write_settings_file(path.c_str(), &problem);
        // The system's reason, for the caller and for the dialog's prompt line.
        const bool said = problem == std::strerror(EFBIG) && problem == error_cause.reason &&
                          path == error_cause.subject;
        ::_exit(result == 0 && file_error_shown == 0 && said ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(test::read_all(path), "EARLIER\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(ProgramFileNames, ExactNamesOnly) {
    for (const char* n : {"kova.com", "kova.exe", "kova.hlp", "readme.txt"}) EXPECT_TRUE(is_program_file_name(n)) << n;
    // Case, a leading path and a trailing blank each make a different name, and a null pointer is
    // answered with false.
    for (const char* n : {"KOVA.EXE", "kova.cfg", "./kova.exe", "kova.exe ", "", "readme"})
        EXPECT_FALSE(is_program_file_name(n)) << n;
    EXPECT_FALSE(is_program_file_name(nullptr));
}

TEST(SettingsFileExists, OnlyReadableFiles) {
    test::TempDir dir;
    std::string f = dir.file("a.cfg");
    EXPECT_EQ(settings_file_exists(f.c_str()), 0);
    test::write_all(f, "x");
    EXPECT_EQ(settings_file_exists(f.c_str()), 1);
    // A directory exists but holds no settings, so the answer is 0.
    EXPECT_EQ(settings_file_exists(dir.path().c_str()), 0);
    EXPECT_EQ(settings_file_exists(""), 0);
    // Opening a FIFO for reading would wait for a writer; it is no file to ask about.
    std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(settings_file_exists(fifo.c_str()), 0);
}

} // namespace
} // namespace kova
