#include "platform/file_system.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kova {

namespace {

unsigned new_file_mode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666u & ~static_cast<unsigned>(mask);
}

void sync_directory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

std::FILE* open_plain_file(const char* path, PlainFileAccess access) {
    if (!path || !*path) return nullptr;
    int flags = O_RDONLY;
    const char* mode = "rb";
    if (access == PlainFileAccess::Append) {
        flags = O_WRONLY | O_APPEND;
        mode = "a";
    } else if (access == PlainFileAccess::CreateTruncate) {
        flags = O_WRONLY | O_CREAT | O_TRUNC;
        mode = "w";
    }
    // Non-blocking so that a FIFO without a writer cannot hold the open itself.
    int fd = ::open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* f = ::fdopen(fd, mode);
    if (!f) ::close(fd);
    return f;
}

bool replacement_mode(const char* path, unsigned& mode) {
    mode = new_file_mode();
    struct stat st;
    if (::stat(path, &st) != 0) return true;
    if (!S_ISREG(st.st_mode) || ::access(path, W_OK) != 0) return false;
    mode = st.st_mode & 07777;
    return true;
}

UniqueFile::~UniqueFile() { close(); }

bool UniqueFile::create(std::string& path) {
    close();
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) return false;
    fd_ = fd;
    path = name.data();
    return true;
}

bool UniqueFile::write(const char* data, std::size_t size) {
    if (fd_ < 0) return false;
    while (size > 0) {
        ssize_t n = ::write(fd_, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool UniqueFile::finish(unsigned mode) {
    if (fd_ < 0) return false;
    bool ok = ::fchmod(fd_, static_cast<mode_t>(mode)) == 0;
    ok = ok && ::fsync(fd_) == 0;
    ok = ::close(fd_) == 0 && ok;
    fd_ = -1;
    return ok;
}

void UniqueFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool rename_durably(const char* from, const char* to) {
    if (std::rename(from, to) != 0) return false;
    std::filesystem::path dir = std::filesystem::path(to).parent_path();
    sync_directory(dir.empty() ? "." : dir.string());
    return true;
}

// unlink, not remove: remove would also take an empty directory.
bool remove_file(const char* path) { return ::unlink(path) == 0; }

bool make_private_directory(std::string& path) {
    std::vector<char> buf(path.begin(), path.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) return false;
    path = buf.data();
    return true;
}

bool stream_is_terminal(std::FILE* stream) { return stream && ::isatty(::fileno(stream)) == 1; }

DirectoryLock::~DirectoryLock() { release(); }

bool DirectoryLock::acquire(const char* dir) {
    release();
    int fd = ::open(dir, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void DirectoryLock::release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

} // namespace kova
