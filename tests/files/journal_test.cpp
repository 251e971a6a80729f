#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/config_image.h"
#include "fake_ui.h"
#include "files/journal.h"
#include "temp_dir.h"

namespace kova {
namespace {

// Compared byte for byte with what a new journal holds. Its lines do not parse as entries, so the
// reader passes over them.
const char* const HEADER =
    "**                   CHANGES DATA FILE\n"
    "**                   -----------------\n\n"
    "** This file records all changes made while programming values\n"
    "** into KOVA. This file will be used to transfer only the\n"
    "** parameters which were changed during programming. All other\n"
    "** parameters in the Model 8420 will remain unchanged.\n\n";

// Member order matters: path is built from dir, so dir must be declared first.
class JournalTest : public ::testing::Test {
protected:
    test::TempDir dir;
    test::ScopedFakeUi ui;
    std::string path = dir.file("changes.dat");
    void SetUp() override {
        reset_config_image();
        set_journal_path(path.c_str());
    }
    // Runs before the members are destroyed, so the journal no longer points into the temporary
    // directory when that goes away.
    void TearDown() override { set_journal_path(nullptr); }

    // Gives an empty vector both when the journal cannot be opened and when it holds no valid
    // entry, so a test that needs to tell these apart must also check journal_exists() or the
    // file.
    std::vector<JournalEntry> entries() {
        std::vector<JournalEntry> out;
        JournalReader r;
        if (!r.open()) return out;
        JournalEntry e;
        while (r.next(e)) out.push_back(e);
        return out;
    }
};

TEST_F(JournalTest, FirstEntryCreatesHeaderLaterEntriesAppendUnmerged) {
    EXPECT_EQ(journal_exists(), 0);
    add_journal_entry("247", 7, 1);
    // Indices are written with at least two digits: 7 becomes "07" and 0 becomes "00".
    EXPECT_EQ(test::read_all(path), std::string(HEADER) + "247:07:01\n");
    EXPECT_EQ(changes_pending, 1);
    // The same change again: it must give a second line, not be merged with the first.
    add_journal_entry("247", 7, 1);
    add_journal_entry("003", 0, 0);
    add_journal_entry("310", 10, 15);
    EXPECT_EQ(test::read_all(path), std::string(HEADER) + "247:07:01\n247:07:01\n003:00:00\n310:10:15\n");

    auto got = entries();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_STREQ(got[0].code, "247");
    EXPECT_EQ(got[0].index1, 7);
    EXPECT_EQ(got[1].index1, 7);
    EXPECT_STREQ(got[2].code, "003");
    EXPECT_EQ(got[2].index1, 0);
    EXPECT_EQ(got[2].index2, 0);
    EXPECT_EQ(got[3].index1, 10);
    EXPECT_EQ(got[3].index2, 15);
    EXPECT_TRUE(ui.fake.events.empty());
}

TEST_F(JournalTest, DeleteRemovesFileAndToleratesMissingOne) {
    add_journal_entry("119", 1, 1);
    ASSERT_EQ(journal_exists(), 1);
    delete_journal();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(journal_exists(), 0);
    delete_journal();  // missing file: nothing happens
    JournalReader r;
    EXPECT_EQ(r.open(), 0);
}

// An edit the journal cannot take is still an edit: it is pending (Exit asks to save), and
// the journal is known to lack it until it is deleted (memory replaced or written whole).
TEST_F(JournalTest, UncreatableJournalShowsNoticeAndKeepsTheEditPending) {
    set_journal_path(dir.file("no/such/dir/changes.dat").c_str());
    changes_pending = 0;
    EXPECT_STREQ(journal_missing_reason(), "");
    add_journal_entry("119", 1, 1);
    EXPECT_EQ(changes_pending, 1);
    EXPECT_TRUE(ui.fake.saw("file_notice"));
    EXPECT_STREQ(journal_missing_reason(), "changes.dat: No such file or directory");
    EXPECT_EQ(create_journal(), 0);
    delete_journal();
    EXPECT_STREQ(journal_missing_reason(), "");
}

// A full disk: the entry that could not be written is said with the system's reason, the
// edit stays pending, and the journal, which exists, is known to lack it.
TEST_F(JournalTest, EntryThatCannotBeWrittenIsSaid) {
    add_journal_entry("247", 7, 1);
    const std::string before = test::read_all(path);
    EXPECT_STREQ(journal_missing_reason(), "");
    changes_pending = 0;
    const int status = test::with_file_size_limit(static_cast<long>(before.size()), [&] {
        ui.fake.events.clear();
        add_journal_entry("119", 1, 1);
        if (changes_pending != 1) return 1;
        if (ui.fake.events != std::vector<std::string>{"notice CHANGES NOT RECORDED: changes.dat: File too large; "
                                                       "the change is not recorded."})
            return 2;
        if (std::string(journal_missing_reason()) != "changes.dat: File too large") return 3;
        // Entries that go in later do not make up for the one that did not.
        add_journal_entry("107", 1, 1);
        if (std::string(journal_missing_reason()) != "changes.dat: File too large") return 4;
        return 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(test::read_all(path), before);
}

TEST_F(JournalTest, JournalNameThatIsNoPlainFileNeverHangs) {
    // A FIFO nobody reads would hold every open of the journal; it is treated as a
    // journal that cannot be created, and the notice says what is wrong with it.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    changes_pending = 0;
    EXPECT_EQ(journal_exists(), 0);
    add_journal_entry("119", 1, 1);
    EXPECT_EQ(changes_pending, 1);
    EXPECT_STREQ(journal_missing_reason(), "changes.dat is not a plain file");
    EXPECT_TRUE(ui.fake.saw("notice CHANGES NOT RECORDED: changes.dat is not a plain file; the change is not recorded."));
    JournalReader r;
    EXPECT_EQ(r.open(), 0);
    EXPECT_EQ(r.open("/dev/zero"), 0);
}

// Whatever stands at the journal's name, the program never writes, truncates or replays
// another file through it, and the notice names the problem.
TEST_F(JournalTest, NameThatIsALinkOrDirectoryIsNeverFollowed) {
    namespace fs = std::filesystem;
    const std::string victim = dir.file("victim.txt");
    struct Case {
        const char* name;
        void (*make)(const std::string& path, const std::string& victim);
        const char* problem;
    } cases[] = {
        {"link to a file", [](const std::string& p, const std::string& v) { fs::create_symlink(v, p); },
         "is a symbolic link"},
        {"dangling link", [](const std::string& p, const std::string&) { fs::create_symlink("gone.txt", p); },
         "is a symbolic link"},
        {"directory", [](const std::string& p, const std::string&) { fs::create_directory(p); },
         "is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(path);
        fs::remove(dir.file("gone.txt"));
        test::write_all(victim, "119:01:01\nvictim text\n");
        c.make(path, victim);
        ui.fake.events.clear();
        changes_pending = 0;
        add_journal_entry("247", 7, 1);
        EXPECT_EQ(changes_pending, 1);
        EXPECT_EQ(journal_missing_reason(), std::string("changes.dat ") + c.problem);
        EXPECT_EQ(ui.fake.first_starting("notice "),
                  std::string("notice CHANGES NOT RECORDED: changes.dat ") + c.problem +
                      "; the change is not recorded.");
        EXPECT_EQ(create_journal(), 0);
        EXPECT_EQ(journal_exists(), 0);
        EXPECT_TRUE(entries().empty()) << "the link's target is not replayed";
        EXPECT_EQ(test::read_all(victim), "119:01:01\nvictim text\n");
        EXPECT_FALSE(fs::exists(dir.file("gone.txt"))) << "a dangling link creates nothing";
        delete_journal();
        EXPECT_EQ(test::read_all(victim), "119:01:01\nvictim text\n");
    }
    EXPECT_TRUE(fs::is_directory(path)) << "a directory of that name is not removed";
}

TEST_F(JournalTest, CreateTruncatesToHeader) {
    add_journal_entry("119", 1, 1);
    EXPECT_EQ(create_journal(), 1);
    EXPECT_EQ(test::read_all(path), HEADER);
    EXPECT_TRUE(entries().empty());
}

// Refused rows give zeros that are not compared. The row "*47:07:01" has the right shape for the
// scan, three characters and two numbers, yet is refused because of its star.
TEST(JournalLine, ParsesLikeScanfAndRefusesBadLines) {
    struct Case {
        const char* line;
        int ok;
        const char* code;
        int i, j;
    } cases[] = {
        {"247:07:01\n", 1, "247", 7, 1},
        {"247:07:01", 1, "247", 7, 1},
        {"  247: 7: 1\r\n", 1, "247", 7, 1},
        {"003:00:00\n", 1, "003", 0, 0},
        {"247:123:01\n", 0, "", 0, 0},     // "12" then "3" where ':' belongs
        {"247:07:123\n", 1, "247", 7, 12}, // the width stops the last number
        {"47:01:01\n", 0, "", 0, 0},      // "%3s" takes the colon too
        {"2470:01:01\n", 0, "", 0, 0},
        {"247:+7:01\n", 1, "247", 7, 1},
        {"247:-1:01\n", 0, "", 0, 0},       // negative indices address no table
        {"247:07\n", 0, "", 0, 0},
        {"247:xx:01\n", 0, "", 0, 0},
        {"247 :07:01\n", 0, "", 0, 0},
        {"*47:07:01\n", 0, "", 0, 0},
        {"** This file records\n", 0, "", 0, 0},
        {"\n", 0, "", 0, 0},
        {"", 0, "", 0, 0},
        {"   \n", 0, "", 0, 0},
        {"247:-:01\n", 0, "", 0, 0},
    };
    for (const auto& c : cases) {
        JournalEntry e{};
        EXPECT_EQ(parse_journal_line(c.line, e), c.ok) << c.line;
        // Code and indices are compared only after a successful parse.
        if (c.ok && parse_journal_line(c.line, e)) {
            EXPECT_STREQ(e.code, c.code) << c.line;
            EXPECT_EQ(e.index1, c.i) << c.line;
            EXPECT_EQ(e.index2, c.j) << c.line;
        }
    }
}

TEST_F(JournalTest, ReaderSkipsMalformedAndOverlongLines) {
    // The nines and "119:01:01" form one overlong line; a reader that cut it into pieces could
    // take the tail for an entry. The explicit length 5 keeps the zero byte and the ":3" behind it
    // in the string.
    std::string text = std::string(HEADER) + "247:07:01\r\n" + "garbage line\n" + std::string(200, 'x') +
                       "\n" + std::string(100, '9') + "119:01:01\n" + std::string("12\0:3", 5) +
                       "\n" + "   \n" + "105:20:01";
    test::write_all(path, text);
    auto got = entries();
    // Only the first line after the header and the unterminated last one survive.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_STREQ(got[0].code, "247");
    EXPECT_STREQ(got[1].code, "105");  // last line without a line end still counts
    EXPECT_EQ(got[1].index1, 20);
}

} // namespace
} // namespace kova
