// The file-system layer on a temp dir: plain files only, durable replacement pieces,
// removal that leaves directories alone, and the directory lock.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "files/temp_dir.h"
#include "platform/os/file_system.h"

namespace kova {
namespace {

namespace fs = std::filesystem;

// The three modes meet a name that does not exist yet: Append and Read must both fail on it, and
// CreateTruncate is what brings the file into being.
TEST(PlainFile, CreatesAppendsAndReads) {
    test::TempDir dir;
    const std::string path = dir.file("log.txt");
    EXPECT_EQ(open_plain_file(path.c_str(), PlainFileAccess::Append), nullptr) << "append needs a file";
    EXPECT_EQ(open_plain_file(path.c_str(), PlainFileAccess::Read), nullptr);

    std::FILE* f = open_plain_file(path.c_str(), PlainFileAccess::CreateTruncate);
    ASSERT_NE(f, nullptr);
    std::fputs("one\n", f);
    std::fclose(f);
    // Opening for Append has to keep what the first round wrote and go on after it, so the
    // read-back is both lines in order, eight bytes in all.
    f = open_plain_file(path.c_str(), PlainFileAccess::Append);
    ASSERT_NE(f, nullptr);
    std::fputs("two\n", f);
    std::fclose(f);
    EXPECT_EQ(test::read_all(path), "one\ntwo\n");

    // Nothing is written this time, so a size of 0 can come only from the opening itself emptying
    // the eight bytes.
    f = open_plain_file(path.c_str(), PlainFileAccess::CreateTruncate);
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(fs::file_size(path), 0u);
}

TEST(PlainFile, RefusesWhatIsNoPlainFileWithoutWaiting) {
    test::TempDir dir;
    const std::string fifo = dir.file("fifo");
    // Nobody opens the other end of the fifo. A plain blocking open for reading would wait here
    // for a writer, so an open that loses its no-wait behaviour shows up as a hanging test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // An empty name, a directory, a fifo and a character device. An ordinary fopen takes /dev/null
    // without complaint, so refusing it has to rest on the file's type, not on a failed open.
    const std::string names[] = {"", dir.path().string(), fifo, "/dev/null"};
    for (const std::string& name : names) {
        EXPECT_EQ(open_plain_file(name.c_str(), PlainFileAccess::Read), nullptr) << name;
        EXPECT_EQ(open_plain_file(name.c_str(), PlainFileAccess::Append), nullptr) << name;
    }
    EXPECT_EQ(open_plain_file(nullptr, PlainFileAccess::Read), nullptr);
}

// With links refused, nothing is opened, created or emptied through a link, and the
// reason is told for the notice.
TEST(PlainFile, RefusedLinksAndTheReasonsGiven) {
    test::TempDir dir;
    const std::string target = dir.file("target.txt");
    test::write_all(target, "keep");
    fs::create_symlink(target, dir.file("link"));
    // A CreateTruncate that followed this link would create gone.txt, which is why the test later
    // checks that no such file appeared.
    fs::create_symlink(dir.file("gone.txt"), dir.file("dangling"));
    fs::create_directory(dir.file("subdir"));
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    // The dangling link expects SymbolicLink and not Missing, because the name itself is judged
    // before what it points to. The last name has no parent directory, so even CreateTruncate must
    // answer Missing.
    struct Case {
        const char* name;
        FileProblem problem;
    } cases[] = {
        {"link", FileProblem::SymbolicLink},   {"dangling", FileProblem::SymbolicLink},
        {"subdir", FileProblem::Directory},    {"fifo", FileProblem::NotPlainFile},
        {"no/such/x", FileProblem::Missing},
    };
    for (const Case& c : cases) {
        for (PlainFileAccess a : {PlainFileAccess::Read, PlainFileAccess::Append, PlainFileAccess::CreateTruncate}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(static_cast<int>(a)));
            // Reset for each open, so that a reason left from the previous round cannot satisfy
            // the check.
            FileProblem why = FileProblem::None;
            std::FILE* f = open_plain_file(dir.file(c.name).c_str(), a, false, &why);
            EXPECT_EQ(f, nullptr);
            // EXPECT_EQ lets the test run on after a failure, so a file opened by mistake is still
            // closed.
            if (f) std::fclose(f);
            EXPECT_EQ(why, c.problem);
        }
    }
    EXPECT_EQ(test::read_all(target), "keep");
    EXPECT_FALSE(fs::exists(dir.file("gone.txt")));
    // Starts at a value that is not None, so the check below proves that a successful open writes
    // the reason too.
    FileProblem why = FileProblem::Other;
    std::FILE* f = open_plain_file(dir.file("link").c_str(), PlainFileAccess::Read, true, &why);
    ASSERT_NE(f, nullptr) << "followed when asked";
    std::fclose(f);
    EXPECT_EQ(why, FileProblem::None);
    EXPECT_STREQ(file_problem_text(FileProblem::Directory), "is a directory");
}

// Walks the replacement in its working order: read the target's mode, create a uniquely named file
// beside it, write, finish with that mode, then rename over the target. Renaming last means the
// target name goes from the old content straight to the complete new one.
TEST(ReplacementPieces, NewFileTakesTheTargetNameWithTheTargetMode) {
    test::TempDir dir;
    const std::string target = dir.file("site.cfg");
    test::write_all(target, "old");
    // chmod is not filtered by the umask, so the expected 0640 holds whatever environment the test
    // runs in.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    unsigned mode = 0;
    ASSERT_TRUE(replacement_mode(target.c_str(), mode));
    EXPECT_EQ(mode, 0640u);

    // create() rewrites the six X's in this very string, and the caller needs the resulting name
    // for the rename. The template sits in the target's directory because a rename cannot cross
    // file systems.
    std::string temp = dir.file(".site.cfg.XXXXXX");
    UniqueFile file;
    ASSERT_TRUE(file.create(temp));
    EXPECT_EQ(temp.find("XXXXXX"), std::string::npos);
    EXPECT_TRUE(fs::exists(temp));
    std::string other = dir.file(".site.cfg.XXXXXX");
    UniqueFile second;
    ASSERT_TRUE(second.create(other));
    EXPECT_NE(other, temp) << "each file gets a name of its own";

    ASSERT_TRUE(file.write("new", 3));
    ASSERT_TRUE(file.finish(mode));
    EXPECT_FALSE(file.is_open());
    ASSERT_TRUE(rename_durably(temp.c_str(), target.c_str()));
    EXPECT_EQ(test::read_all(target), "new");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
    EXPECT_FALSE(rename_durably(temp.c_str(), target.c_str())) << "already moved";
}

TEST(ReplacementPieces, ModeRefusesTargetsThatCannotBeReplaced) {
    test::TempDir dir;
    unsigned mode = 0;
    // A directory and a device are refused, while a missing target is accepted and yields a mode
    // for a new file.
    EXPECT_FALSE(replacement_mode(dir.path().c_str(), mode));
    EXPECT_FALSE(replacement_mode("/dev/null", mode));
    EXPECT_TRUE(replacement_mode(dir.file("missing").c_str(), mode));
    // The mask leaves just the bits outside read and write: 0644 would give 0, while 0755 would
    // give 0111 and fail.
    EXPECT_EQ(mode & ~0666u, 0u) << "a new file gets no execute or special bits";
    std::string bad = dir.file("no-such-dir/x.XXXXXX");
    // After the failed create() the object has no file behind it, and write() and finish() must
    // report that by returning false.
    UniqueFile file;
    EXPECT_FALSE(file.create(bad));
    EXPECT_FALSE(file.write("x", 1));
    EXPECT_FALSE(file.finish(0600));
}

TEST(RemoveFile, TakesFilesAndLinksButNoDirectory) {
    test::TempDir dir;
    const std::string file = dir.file("report.txt");
    const std::string sub = dir.file("report.dir");
    const std::string link = dir.file("report.lnk");
    test::write_all(file, "x");
    fs::create_directory(sub);
    fs::create_symlink(file, link);

    // The C library's remove() deletes an empty directory on POSIX systems, so a bare call to it
    // would fail this check.
    EXPECT_FALSE(remove_file(sub.c_str()));
    EXPECT_TRUE(fs::is_directory(sub)) << "an empty directory stays";
    // The link goes first, while its target still exists, so the next check can tell removing the
    // link from removing what it points to.
    EXPECT_TRUE(remove_file(link.c_str()));
    EXPECT_TRUE(fs::exists(file)) << "the link goes, not its target";
    EXPECT_TRUE(remove_file(file.c_str()));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(remove_file(file.c_str()));
}

TEST(DirectoryLock, HeldByOneHolderUntilReleased) {
    test::TempDir dir;
    const std::string spool = dir.file("spool");
    fs::create_directory(spool);
    // Both locks live in one process, so the lock has to belong to the object. POSIX fcntl record
    // locks belong to the process and would let the second one in.
    DirectoryLock first;
    DirectoryLock second;
    ASSERT_TRUE(first.acquire(spool.c_str()));
    EXPECT_FALSE(second.acquire(spool.c_str()));
    first.release();
    EXPECT_TRUE(second.acquire(spool.c_str()));
    {
        DirectoryLock scoped;
        // second still holds the directory from the step above and must let go before scoped can
        // take it. scoped is never released by hand, so the last acquire depends on its
        // destructor.
        second.release();
        ASSERT_TRUE(scoped.acquire(spool.c_str()));
    }
    EXPECT_TRUE(first.acquire(spool.c_str())) << "a lock going out of scope is released";
}

TEST(DirectoryLock, RefusesLinksAndFiles) {
    test::TempDir dir;
    const std::string real = dir.file("real");
    const std::string link = dir.file("link");
    const std::string file = dir.file("file");
    fs::create_directory(real);
    fs::create_directory_symlink(real, link);
    test::write_all(file, "x");
    DirectoryLock lock;
    EXPECT_FALSE(lock.acquire(link.c_str()));
    EXPECT_FALSE(lock.acquire(file.c_str()));
    EXPECT_FALSE(lock.acquire(dir.file("missing").c_str()));
    // The same directory that was refused through the link is accepted by its own name, so the
    // refusal was about the link. It also shows that three failed attempts leave the lock object
    // usable.
    EXPECT_TRUE(lock.acquire(real.c_str()));
}

} // namespace
} // namespace kova
