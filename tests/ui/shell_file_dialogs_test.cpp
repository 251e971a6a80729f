// Open File and Save File: the name windows, the protected names, the overwrite question
// and which dialog a failure shows.
#include <filesystem>

#include "files/settings_file.h"
#include "tests/ui/shell_fixture.h"
#include "ui/file_dialogs.h"

namespace kova::test {
namespace {

// Gives each test an empty temporary directory as the current one, so relative names and
// changes.dat resolve there. The tests queue every key first and then call the dialog, which runs
// until the script has closed it.
class FileDialogsTest : public ShellTest {
protected:
    TempDir dir;
    std::filesystem::path old_cwd;
    void SetUp() override {
        ShellTest::SetUp();
        old_cwd = std::filesystem::current_path();
        // The current directory belongs to the whole process, not to the test, which is why
        // old_cwd is saved first and put back in TearDown.
        std::filesystem::current_path(dir.path());
        set_journal_path(nullptr);
    }
    void TearDown() override {
        // Leaves the temporary directory before the member dir is destroyed, since some systems
        // refuse to remove a directory that is in use as the current one.
        std::filesystem::current_path(old_cwd);
        ShellTest::TearDown();
    }
    // Types a name and confirms it. An empty string queues Enter alone, which is how the tests
    // submit an empty field.
    void name(const char* n) {
        text(n);
        scr.push_key(KEY_ENTER);
    }
    // Built from KOVA_SOURCE_DIR because SetUp changes the current directory, so a path relative
    // to the start directory would no longer lead to the fixture.
    static std::string fixture() { return std::string(KOVA_SOURCE_DIR) + "/tests/files/fixtures/rich_3x.cfg"; }
};

// A successful load replaces the data, so the unsaved changes and the journal that belong to the
// old data go with it.
TEST_F(FileDialogsTest, OpenReadsTheFileAndRemovesTheJournal) {
    std::filesystem::copy_file(fixture(), "rich.cfg");
    write_all("changes.dat", "* journal\n248:01:01\n");
    changes_pending = 1;
    HandlerMode = MODE_READ_FILE;
    name("rich.cfg");
    read_settings_dialog();
    HandlerMode = MODE_IDLE;
    EXPECT_TRUE(scr.script.empty());
    EXPECT_EQ(no_data_loaded, 0);
    EXPECT_EQ(changes_pending, 0);
    EXPECT_FALSE(std::filesystem::exists("changes.dat"));
    EXPECT_STREQ(status_text, "DONE");
    EXPECT_STREQ(config.system.system_name, "NORTH RIVER PUMPS");
    // Interior at column 6, row 7: the title in the border, the label and the name.
    EXPECT_TRUE(seen_anywhere("READ SETTINGS FROM DISK"));
    EXPECT_TRUE(seen_at(8, 8, " FILE NAME :rich.cfg"));
}

// A missing file and an empty name both get the notice, while a file that exists but holds a line
// that cannot be read gets the error dialog. Either way the name window stays open for another
// try.
TEST_F(FileDialogsTest, OpenFailuresShowOneDialogAndKeepTheWindow) {
    write_all("bad.cfg", "SYSTEM OPTIONS:                                   1023\n"
                         "HOLIDAYS:  1.                                     not a date\n");
    struct Case {
        const char* file;
        const char* shown;
        const char* not_shown;
    };
    const Case cases[] = {
        {"missing.cfg", "  FILE NOT FOUND", "ERROR READING FILE"},
        {"", "  FILE NOT FOUND", "ERROR READING FILE"},
        {"bad.cfg", "       ERROR READING FILE", "FILE NOT FOUND"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        screens_seen.clear();
        HandlerMode = MODE_READ_FILE;
        name(c.file);
        scr.push_key(KEY_ENTER);   // closes the failure dialog
        scr.push_key(KEY_ESC);     // the name window is still there
        // Marks the end of the expected keys: Enter for one dialog, Esc for the window. A second
        // dialog in a row would use up the Esc and break the count below.
        scr.push_key('z');
        read_settings_dialog();
        HandlerMode = MODE_IDLE;
        EXPECT_TRUE(seen_anywhere(c.shown));
        EXPECT_FALSE(seen_anywhere(c.not_shown));
        EXPECT_TRUE(seen_at(62, 22, "FAIL") || std::string(status_text) == "FAIL");
        ASSERT_EQ(scr.script.size(), 1u);
        scr.script.clear();
        // A failed read does not mark data as loaded.
        EXPECT_EQ(no_data_loaded, 1);
    }
}

TEST_F(FileDialogsTest, AFileNamedAtStartIsOpenedAsIfTypedIn) {
    // Read at once: no key needed, the journal gone as after Open File.
    std::filesystem::copy_file(fixture(), "rich.cfg");
    write_all("changes.dat", "* journal\n248:01:01\n");
    HandlerMode = MODE_READ_FILE;
    // No key is queued at this point, so the load has to finish without opening the name window
    // for input.
    read_settings_dialog("rich.cfg");
    EXPECT_STREQ(config.system.system_name, "NORTH RIVER PUMPS");
    EXPECT_STREQ(status_text, "DONE");
    EXPECT_FALSE(std::filesystem::exists("changes.dat"));

    // A name that fails gets Open File's dialog, then the window holds the name to mend.
    screens_seen.clear();
    scr.push_key(KEY_ENTER);   // closes the failure dialog
    scr.push_key(KEY_ENTER);   // the same name again, from the field
    // Closes the dialog of the second failure, after which Esc can reach the name window.
    scr.push_key(KEY_ENTER);
    scr.push_key(KEY_ESC);
    read_settings_dialog("missing.cfg");
    HandlerMode = MODE_IDLE;
    EXPECT_TRUE(scr.script.empty());
    EXPECT_TRUE(seen_anywhere("  FILE NOT FOUND"));
    EXPECT_TRUE(seen_at(8, 8, " FILE NAME :missing.cf"));
    EXPECT_STREQ(status_text, "FAIL");
    EXPECT_STREQ(config.system.system_name, "NORTH RIVER PUMPS");   // the failed reads changed nothing
}

TEST_F(FileDialogsTest, SaveWritesAndReportsIt) {
    std::filesystem::copy_file(fixture(), "rich.cfg");
    // Loads the image directly, so that the save below has real data to write and only the save
    // dialog is under test.
    ASSERT_EQ(read_settings_file("rich.cfg"), 1);
    changes_pending = 1;
    write_all("changes.dat", "* journal\n248:01:01\n");
    HandlerMode = MODE_WRITE_FILE;
    name("copy.cfg");
    EXPECT_EQ(save_settings_dialog(), 1);
    HandlerMode = MODE_IDLE;
    EXPECT_EQ(changes_pending, 0);
    EXPECT_STREQ(status_text, "DONE");
    EXPECT_TRUE(std::filesystem::exists("changes.dat"));   // saving keeps the journal
    // Reading a file and saving it again must reproduce it byte for byte.
    EXPECT_EQ(read_all("copy.cfg"), read_all("rich.cfg"));
    EXPECT_TRUE(seen_anywhere("SAVE SETTINGS TO DISK"));
    EXPECT_TRUE(seen_at(8, 9, " FILE NAME :copy.cfg"));   // one row lower than Open
}

TEST_F(FileDialogsTest, LongNamesScrollInTheFieldAndAreUsedWhole) {
    std::filesystem::copy_file(fixture(), "rich.cfg");
    ASSERT_EQ(read_settings_file("rich.cfg"), 1);
    // The directories must exist beforehand: a save into a missing one fails, as no_such_dir does
    // in SaveFailuresShowBadFileNameOnly.
    std::filesystem::create_directories("configurations/north_river_pumping_station");
    const std::string long_name = "configurations/north_river_pumping_station/unit_seven_settings.cfg";
    ASSERT_GT(long_name.size(), 60u);
    HandlerMode = MODE_WRITE_FILE;
    name(long_name.c_str());
    EXPECT_EQ(save_settings_dialog(), 1);
    EXPECT_EQ(read_all(long_name), read_all("rich.cfg"));
    // A name cut to the visible field would have created a file under its first 25 characters.
    EXPECT_FALSE(std::filesystem::exists(long_name.substr(0, 25)));
    // The 25 positions show the end of the name while it is typed.
    EXPECT_TRUE(seen_at(20, 9, long_name.substr(long_name.size() - 24)));
    // The prompt line says where a relative name starts from.
    const std::string cwd = std::filesystem::current_path().string();
    // The prompt has 41 columns. "In " leaves room for 38, so a longer directory is shown as "In
    // ..." (6) and its last 35 characters. A path of 50 loses its first 15.
    const std::string shown = cwd.size() + 3 <= 41 ? "In " + cwd : "In ..." + cwd.substr(cwd.size() - 35);
    EXPECT_TRUE(seen_at(6, 11, shown)) << shown;

    // The image is reset so that the load by the long name does not start from the data just
    // saved.
    reset_config_image();
    HandlerMode = MODE_READ_FILE;
    name(long_name.c_str());
    read_settings_dialog();
    HandlerMode = MODE_IDLE;
    EXPECT_STREQ(status_text, "DONE");
    EXPECT_EQ(no_data_loaded, 0);
}

TEST_F(FileDialogsTest, ANameLongerThanTheSystemTakesIsRefusedNotCut) {
    const std::string too_long(5000, 'n');
    HandlerMode = MODE_WRITE_FILE;
    name(too_long.c_str());
    // A single Esc is enough because the refusal appears in the prompt line of the name window and
    // no dialog has to be closed first.
    scr.push_key(KEY_ESC);
    EXPECT_EQ(save_settings_dialog(), 0);
    HandlerMode = MODE_IDLE;
    EXPECT_TRUE(seen_at(6, 11, "File name too long"));
    // An empty directory shows that no file was created under a shortened name either.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(FileDialogsTest, TheRejectedLineIsNamedUnderTheReadError) {
    write_all("bad.cfg", "SYSTEM OPTIONS:                                   1023\n"
                         "HOLIDAYS:  1.                                     not a date\n");
    HandlerMode = MODE_READ_FILE;
    name("bad.cfg");
    scr.push_key(KEY_ENTER);
    scr.push_key(KEY_ESC);
    read_settings_dialog();
    HandlerMode = MODE_IDLE;
    EXPECT_TRUE(seen_at(21, 8, "       ERROR READING FILE"));
    // The file has a long run of blanks after "1.", but a single one is shown. The error dialog
    // keeps runs as it gets them, so they are reduced before the cause reaches it. Lines count
    // from 1.
    EXPECT_TRUE(seen_at(20, 15, "line 2: HOLIDAYS: 1. not a date"));
}

// These names are refused even though no such file exists in the directory, so the check rests on
// the name itself.
TEST_F(FileDialogsTest, ProtectedNamesAreRefusedAsTyped) {
    const char* names[] = {"kova.com", "kova.exe", "kova.hlp", "readme.txt"};
    for (const char* n : names) {
        SCOPED_TRACE(n);
        screens_seen.clear();
        HandlerMode = MODE_WRITE_FILE;
        name(n);
        scr.push_key(KEY_ENTER);   // OK of the error dialog
        scr.push_key(KEY_ESC);
        EXPECT_EQ(save_settings_dialog(), 0);
        HandlerMode = MODE_IDLE;
        EXPECT_TRUE(seen_anywhere("        PROGRAM FILENAME"));
        EXPECT_FALSE(std::filesystem::exists(n));
        EXPECT_TRUE(scr.script.empty());
    }
}

// Here the comparison is by the file a name leads to and not by its spelling: ./prog and
// sub/../help.txt are caught as well. "../" leads to a directory that was not registered, so it is
// not protected.
TEST_F(FileDialogsTest, TheProgramsOwnFilesAreRefusedUnderAnyName) {
    std::filesystem::create_directory("sub");
    write_all("prog", "program");
    write_all("help.txt", "help");
    set_program_files((dir.path() / "prog").string().c_str(), "help.txt");
    const char* names[] = {"prog", "./prog", "../" , "help.txt", "sub/../help.txt"};
    for (const char* n : names) {
        SCOPED_TRACE(n);
        EXPECT_EQ(is_protected_save_name(n), std::string(n) != "../");
    }
    HandlerMode = MODE_WRITE_FILE;
    name("./prog");
    scr.push_key(KEY_ENTER);   // OK of the error dialog
    scr.push_key(KEY_ESC);
    EXPECT_EQ(save_settings_dialog(), 0);
    HandlerMode = MODE_IDLE;
    // The registration is global state. Undoing it keeps later tests free of it and sets up the
    // last check of this one.
    set_program_files(nullptr, nullptr);
    EXPECT_TRUE(seen_anywhere("        PROGRAM FILENAME"));
    // prog exists, so without the protection being tested first the user would be asked whether to
    // overwrite it.
    EXPECT_FALSE(seen_anywhere("FILE ALREADY EXISTS!"));
    EXPECT_EQ(read_all("prog"), "program");
    EXPECT_EQ(is_protected_save_name("prog"), 0);   // only while registered
}

TEST_F(FileDialogsTest, OverwriteQuestion) {
    write_all("old.cfg", "old\n");
    no_data_loaded = 0;
    copy_text(config.system.system_type, "M8420", 9);   // loaded data has an identity
    copy_text(config.system.version_text, "3.10", 9);
    HandlerMode = MODE_WRITE_FILE;
    // NO keeps the window; the second attempt answers YES.
    name("old.cfg");
    scr.push_key(KEY_ENTER);   // NO is the first button
    // The name is typed again in full and must not be added to the earlier one; otherwise the save
    // would go to old.cfgold.cfg and old.cfg would keep its old content.
    name("old.cfg");
    scr.push_key('y');
    scr.push_key(KEY_ENTER);
    EXPECT_EQ(save_settings_dialog(), 1);
    HandlerMode = MODE_IDLE;
    EXPECT_TRUE(seen_anywhere("FILE ALREADY EXISTS!"));
    EXPECT_NE(read_all("old.cfg"), "old\n");
    EXPECT_TRUE(scr.script.empty());
}

TEST_F(FileDialogsTest, OverwriteNoLeavesTheFileAlone) {
    write_all("old.cfg", "old\n");
    HandlerMode = MODE_WRITE_FILE;
    name("old.cfg");
    scr.push_key(KEY_ENTER);   // NO
    scr.push_key(KEY_ESC);
    EXPECT_EQ(save_settings_dialog(), 0);
    HandlerMode = MODE_IDLE;
    EXPECT_EQ(read_all("old.cfg"), "old\n");
}

// An empty name and a missing directory give one notice and no write error after it. The changes
// stay pending, so they still count as unsaved.
TEST_F(FileDialogsTest, SaveFailuresShowBadFileNameOnly) {
    const char* names[] = {"", "no_such_dir/x.cfg"};
    for (const char* n : names) {
        SCOPED_TRACE(n);
        screens_seen.clear();
        changes_pending = 1;
        HandlerMode = MODE_WRITE_FILE;
        name(n);
        scr.push_key(KEY_ENTER);   // CONTINUE of the notice
        scr.push_key(KEY_ESC);
        EXPECT_EQ(save_settings_dialog(), 0);
        HandlerMode = MODE_IDLE;
        EXPECT_TRUE(seen_anywhere("  BAD FILE NAME"));
        EXPECT_FALSE(seen_anywhere("ERROR WRITING FILE"));
        EXPECT_STREQ(status_text, "FAIL");
        EXPECT_EQ(changes_pending, 1);
    }
}

} // namespace
} // namespace kova::test
