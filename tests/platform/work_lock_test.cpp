// The working directory's lock: one holder at a time, named by its process id, given back
// by the kernel when the holder dies, and its file gone after a clean release.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "files/temp_dir.h"
#include "platform/os/work_lock.h"

namespace kova {
namespace {

namespace fs = std::filesystem;

TEST(WorkLock, OneHolderNamedByItsProcessUntilReleased) {
    test::TempDir dir;
    const std::string work = dir.path().string();
    FileWorkLocks first, second;
    WorkLockState state;
    ASSERT_EQ(first.acquire(work, state), WorkLockResult::Held);
    EXPECT_EQ(test::read_all(dir.file(WORK_LOCK_NAME)), std::to_string(::getpid()) + "\n");

    // flock belongs to the open file, so a second holder in this process is refused as
    // another program would be.
    state.holder_pid = -1;
    EXPECT_EQ(second.acquire(work, state), WorkLockResult::InUse);
    EXPECT_EQ(state.holder_pid, ::getpid());

    first.release();
    EXPECT_FALSE(fs::exists(dir.file(WORK_LOCK_NAME))) << "a clean end leaves no lock file";
    EXPECT_EQ(second.acquire(work, state), WorkLockResult::Held);
    EXPECT_EQ(first.acquire(work, state), WorkLockResult::InUse);
    {
        FileWorkLocks scoped;
        second.release();
        EXPECT_EQ(scoped.acquire(work, state), WorkLockResult::Held);
    }
    EXPECT_EQ(first.acquire(work, state), WorkLockResult::Held) << "given back when it goes out of scope";
}

// A holder killed outright leaves its file, with its id, but not its lock.
TEST(WorkLock, KilledHolderLeavesNoLockBehind) {
    test::TempDir dir;
    const std::string work = dir.path().string();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FileWorkLocks held;
        WorkLockState s;
        const char ok = held.acquire(work, s) == WorkLockResult::Held ? 'y' : 'n';
        if (::write(ready[1], &ok, 1) != 1) ::_exit(2);
        ::pause();   // until killed
        ::_exit(0);
    }
    ::close(ready[1]);
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(ok, 'y');

    FileWorkLocks mine;
    WorkLockState state;
    EXPECT_EQ(mine.acquire(work, state), WorkLockResult::InUse);
    EXPECT_EQ(state.holder_pid, child);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(test::read_all(dir.file(WORK_LOCK_NAME)), std::to_string(child) + "\n");
    EXPECT_EQ(mine.acquire(work, state), WorkLockResult::Held);
    EXPECT_EQ(test::read_all(dir.file(WORK_LOCK_NAME)), std::to_string(::getpid()) + "\n");
}

TEST(WorkLock, LockFileThatIsNoPlainFileOrWithoutAnIdIsHandled) {
    test::TempDir dir;
    const std::string work = dir.path().string();
    FileWorkLocks first, second;
    WorkLockState state;
    // A holder that has not written its id yet is "another process".
    ASSERT_EQ(first.acquire(work, state), WorkLockResult::Held);
    test::write_all(dir.file(WORK_LOCK_NAME), "");
    EXPECT_EQ(second.acquire(work, state), WorkLockResult::InUse);
    EXPECT_EQ(state.holder_pid, 0);
    first.release();

    // A link at the name is never followed: its target stays as it was.
    test::write_all(dir.file("target"), "keep\n");
    fs::create_symlink(dir.file("target"), dir.file(WORK_LOCK_NAME));
    EXPECT_EQ(first.acquire(work, state), WorkLockResult::Unavailable);
    EXPECT_FALSE(state.why.empty());
    EXPECT_EQ(test::read_all(dir.file("target")), "keep\n");
}

} // namespace
} // namespace kova
