#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

#include "files/replace_file.h"
#include "temp_dir.h"

namespace kova {
namespace {

namespace fs = std::filesystem;

int entries_in(const fs::path& dir) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir)) { (void)e; ++n; }
    return n;
}

TEST(ReplacementFile, CommitReplacesTargetAndKeepsItsPermissions) {
    test::TempDir dir;
    std::string target = dir.file("site.cfg");
    test::write_all(target, "old text\n");
    ::chmod(target.c_str(), 0640);

    ReplacementFile f;
    ASSERT_EQ(f.open(target.c_str()), 1);
    ASSERT_EQ(f.write("new ", 4), 1);
    ASSERT_EQ(f.write("text\r\n", 6), 1);
    EXPECT_EQ(test::read_all(target), "old text\n");  // nothing visible before the commit
    ASSERT_EQ(f.commit(), 1);
    EXPECT_EQ(test::read_all(target), "new text\r\n");
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(entries_in(dir.path()), 1);  // no temporary file left
}

TEST(ReplacementFile, AbandonAndDestructorLeaveTargetAndNoTemporary) {
    test::TempDir dir;
    std::string target = dir.file("site.cfg");
    test::write_all(target, "old text\n");
    {
        ReplacementFile f;
        ASSERT_EQ(f.open(target.c_str()), 1);
        f.write("partial", 7);
        // The file being written has no name yet: a kill now would leave nothing.
        EXPECT_EQ(entries_in(dir.path()), 1);
    }
    EXPECT_EQ(test::read_all(target), "old text\n");
    EXPECT_EQ(entries_in(dir.path()), 1);

    std::string fresh = dir.file("new.cfg");
    ReplacementFile g;
    ASSERT_EQ(g.open(fresh.c_str()), 1);
    g.abandon();
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_EQ(g.commit(), 0);
}

TEST(ReplacementFile, RefusesTargetsThatCannotBeWritten) {
    test::TempDir dir;
    std::string readonly = dir.file("readonly.cfg");
    test::write_all(readonly, "keep\n");
    ::chmod(readonly.c_str(), 0444);
    fs::create_directories(dir.path() / "subdir");

    const std::string names[] = {"", dir.file("subdir"), dir.file("subdir") + "/", dir.file("missing/x.cfg")};
    for (const auto& name : names) {
        ReplacementFile f;
        EXPECT_EQ(f.open(name.c_str()), 0) << name;
    }
    if (::geteuid() != 0) {   // root may write anything
        ReplacementFile f;
        EXPECT_EQ(f.open(readonly.c_str()), 0);
    }
    EXPECT_EQ(test::read_all(readonly), "keep\n");
}

TEST(ReplacementFile, WritesThroughSymbolicLink) {
    test::TempDir dir;
    std::string real = dir.file("real.cfg");
    std::string link = dir.file("link.cfg");
    test::write_all(real, "old\n");
    fs::create_symlink(real, link);
    ReplacementFile f;
    ASSERT_EQ(f.open(link.c_str()), 1);
    f.write("new\n", 4);
    ASSERT_EQ(f.commit(), 1);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(test::read_all(real), "new\n");
}

// Links in a sticky directory anyone may write to (as /tmp is), owned by another user or
// not: followed only where the kernel's rule for such links would follow them. A refused
// link leaves its target and itself as they were; a followed one stays a link.
TEST(ReplacementFile, FollowsLinksInSharedDirectoriesOnlyWhereTheKernelWould) {
    if (::geteuid() != 0) GTEST_SKIP() << "links of another user are made with chown";
    constexpr uid_t OTHER = 4242;
    const uid_t self = ::geteuid();
    struct Case {
        const char* what;
        unsigned dir_mode;
        uid_t dir_owner;
        uid_t link_owner;
        bool followed;
    } cases[] = {
        {"another user's link, shared sticky directory", 01777, self, OTHER, false},
        {"own link, shared sticky directory", 01777, self, self, true},
        {"the directory owner's link", 01777, OTHER, OTHER, true},
        {"another user's link, no sticky bit", 0777, self, OTHER, true},
        {"another user's link, sticky but not writable by all", 01755, self, OTHER, true},
    };
    test::TempDir dir;
    const std::string victim = dir.file("victim");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path shared = dir.path() / "shared";
        fs::create_directory(shared);
        ASSERT_EQ(::chown(shared.c_str(), c.dir_owner, 0), 0);
        ASSERT_EQ(::chmod(shared.c_str(), c.dir_mode), 0);
        test::write_all(victim, "victim\n");
        ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
        const std::string link = (shared / "link.cfg").string();
        fs::create_symlink(victim, link);
        ASSERT_EQ(::lchown(link.c_str(), c.link_owner, 0), 0);

        ReplacementFile f;
        ASSERT_EQ(f.open(link.c_str()), c.followed ? 1 : 0);
        if (c.followed) {
            ASSERT_EQ(f.write("new\n", 4), 1);
            ASSERT_EQ(f.commit(), 1);
            EXPECT_EQ(test::read_all(victim), "new\n");
            EXPECT_EQ(fs::status(victim).permissions(), fs::perms(0600));
        } else {
            EXPECT_EQ(f.problem(), "is a symbolic link of another user in a shared directory");
            EXPECT_TRUE(f.refused_name());
            EXPECT_EQ(test::read_all(victim), "victim\n");
        }
        EXPECT_TRUE(fs::is_symlink(link));
        fs::remove_all(shared);
    }
}

// The rule holds for every link of a chain, and a chain that never ends is refused.
TEST(ReplacementFile, ChecksEveryLinkOfAChain) {
    if (::geteuid() != 0) GTEST_SKIP() << "links of another user are made with chown";
    test::TempDir dir;
    const fs::path shared = dir.path() / "shared";
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const std::string victim = dir.file("victim");
    test::write_all(victim, "victim\n");
    fs::create_symlink(victim, shared / "planted");
    ASSERT_EQ(::lchown((shared / "planted").c_str(), 4242, 0), 0);
    fs::create_symlink(fs::path("shared") / "planted", dir.path() / "mine.cfg");   // relative
    ReplacementFile f;
    EXPECT_EQ(f.open(dir.file("mine.cfg").c_str()), 0);
    EXPECT_EQ(test::read_all(victim), "victim\n");

    fs::create_symlink(dir.file("loop.b"), dir.path() / "loop.a");
    fs::create_symlink(dir.file("loop.a"), dir.path() / "loop.b");
    EXPECT_EQ(f.open(dir.file("loop.a").c_str()), 0);
    EXPECT_EQ(f.problem(), "leads through too many symbolic links");
}

// A new file is the user's alone whatever the umask; a replaced one keeps its mode (above).
TEST(ReplacementFile, NewFileIsPrivate) {
    test::TempDir dir;
    const mode_t old_mask = ::umask(022);
    const std::string target = dir.file("new.cfg");
    ReplacementFile f;
    ASSERT_EQ(f.open(target.c_str()), 1);
    f.write("x\n", 2);
    ASSERT_EQ(f.commit(), 1);
    ::umask(old_mask);
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0600));
}

// A full disk, as the file size limit of a child process: the write fails and the earlier
// file survives.
TEST(ReplacementFile, FailedWriteKeepsEarlierFile) {
    test::TempDir dir;
    std::string target = dir.file("site.cfg");
    test::write_all(target, "old text\n");
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim = {1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        ReplacementFile f;
        if (!f.open(target.c_str())) ::_exit(10);
        std::string big(5000, 'x');
        int wrote = f.write(big.data(), big.size());
        int committed = f.commit();
        if (f.problem() != std::strerror(EFBIG)) ::_exit(12);   // the system's reason is kept
        ::_exit(wrote == 0 && committed == 0 ? 0 : 11);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(test::read_all(target), "old text\n");
    EXPECT_EQ(entries_in(dir.path()), 1);
}

// Replacing another user's file (as root): the new file keeps the owner and group, not
// the saver's, so the user can still edit and replace it.
TEST(ReplacementFile, KeepsTheOwnerAndGroupOfTheReplacedFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    test::TempDir dir;
    std::string target = dir.file("site.cfg");
    test::write_all(target, "old\n");
    ASSERT_EQ(::chown(target.c_str(), 4321, 5432), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ReplacementFile f;
    ASSERT_EQ(f.open(target.c_str()), 1);
    f.write("new\n", 4);
    ASSERT_EQ(f.commit(), 1);
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 5432u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(test::read_all(target), "new\n");
}

// A save killed at each of its steps: afterwards the directory holds the target alone,
// with the old text or the whole new text, never a stray copy (a stray copy carries the
// users' passwords).
TEST(ReplacementFile, SaveKilledAtEachStepLeavesNoStrayFile) {
    test::TempDir dir;
    std::string target = dir.file("site.cfg");
    const std::string old_text(1000, 'o');
    const std::string new_text(1 << 20, 'n');
    struct Case {
        const char* step;   // where the save stops to be killed
        bool replaced;
    } cases[] = {
        {"opened", false},
        {"half written", false},
        {"all written", false},
        {"committed", true},
    };
    for (int k = 0; k < 4; ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.step);
        test::write_all(target, old_text);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(ready[0]);
            ReplacementFile f;
            if (!f.open(target.c_str())) ::_exit(10);
            if (k >= 1) f.write(new_text.data(), new_text.size() / 2);
            if (k >= 2) f.write(new_text.data() + new_text.size() / 2, new_text.size() - new_text.size() / 2);
            if (k >= 3 && !f.commit()) ::_exit(11);
            ssize_t n = ::write(ready[1], "r", 1);
            (void)n;
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char ch;
        ASSERT_EQ(::read(ready[0], &ch, 1), 1);
        ::close(ready[0]);
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(entries_in(dir.path()), 1) << [&] {
            std::string names;
            for (const auto& e : fs::directory_iterator(dir.path())) names += ' ' + e.path().filename().string();
            return names;
        }();
        EXPECT_EQ(test::read_all(target) == new_text, c.replaced);
        EXPECT_EQ(test::read_all(target) == old_text, !c.replaced);
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (e.path() != target) fs::remove(e.path());
    }
}

} // namespace
} // namespace kova
