#include "platform/os/work_lock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kova {

namespace {

// The process id the holder wrote, 0 when the file holds none (yet).
long read_holder(int fd) {
    char buf[32] = {};
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    if (n <= 0) return 0;
    char* end = nullptr;
    const long pid = std::strtol(buf, &end, 10);
    return end != buf && pid > 0 ? pid : 0;
}

bool same_file(int fd, const std::string& path) {
    struct stat open_st, path_st;
    return ::fstat(fd, &open_st) == 0 && ::lstat(path.c_str(), &path_st) == 0 &&
           open_st.st_dev == path_st.st_dev && open_st.st_ino == path_st.st_ino;
}

} // namespace

WorkLockResult FileWorkLocks::acquire(const std::string& dir, WorkLockState& state) {
    release();
    state = WorkLockState{};
    const std::string path = (dir.empty() ? std::string(".") : dir) + "/" + WORK_LOCK_NAME;
    // The holder removes the file as it ends; a lock taken on a file that has meanwhile lost
    // its name guards nothing, so the name is checked and the open tried again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        bool writable = true;
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644);
        if (fd < 0 && (errno == EACCES || errno == EROFS)) {
            // A directory this user may not write: an existing lock file still tells.
            writable = false;
            fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
        }
        if (fd < 0) {
            state.why = std::strerror(errno);
            return WorkLockResult::Unavailable;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            if (err == EWOULDBLOCK) state.holder_pid = read_holder(fd);
            else state.why = std::strerror(err);
            ::close(fd);
            return err == EWOULDBLOCK ? WorkLockResult::InUse : WorkLockResult::Unavailable;
        }
        if (!same_file(fd, path)) {
            ::close(fd);
            continue;
        }
        if (writable && ::ftruncate(fd, 0) == 0) {
            char text[32];
            const int n = std::snprintf(text, sizeof text, "%ld\n", static_cast<long>(::getpid()));
            // Without the id the lock holds all the same; the next program says "another process".
            const ssize_t written = ::pwrite(fd, text, static_cast<std::size_t>(n), 0);
            (void)written;
        }
        fd_ = fd;
        path_ = writable ? path : std::string();
        return WorkLockResult::Held;
    }
    state.why = "the lock file keeps changing";
    return WorkLockResult::Unavailable;
}

void FileWorkLocks::release() {
    if (fd_ < 0) return;
    // Removed while still held, so that no one locks the file after its name went.
    if (!path_.empty()) ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
    path_.clear();
}

namespace {
FileWorkLocks file_locks;
WorkLocks* current_locks = &file_locks;
} // namespace

WorkLocks& work_locks() { return *current_locks; }
void set_work_locks(WorkLocks* locks) { current_locks = locks ? locks : &file_locks; }

} // namespace kova
