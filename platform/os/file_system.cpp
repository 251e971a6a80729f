#include "platform/os/file_system.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kova {

namespace {

constexpr unsigned NEW_FILE_MODE = 0600;

void sync_directory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

const char* file_problem_text(FileProblem problem) {
    switch (problem) {
    case FileProblem::None: return "";
    case FileProblem::Missing: return "does not exist";
    case FileProblem::Directory: return "is a directory";
    case FileProblem::SymbolicLink: return "is a symbolic link";
    case FileProblem::NotPlainFile: return "is not a plain file";
    case FileProblem::Denied: return "may not be used";
    case FileProblem::Other: break;
    }
    return "cannot be opened";
}

bool file_problem_at_name(FileProblem problem) {
    return problem == FileProblem::Directory || problem == FileProblem::SymbolicLink ||
           problem == FileProblem::NotPlainFile || problem == FileProblem::Denied;
}

std::FILE* open_plain_file(const char* path, PlainFileAccess access) {
    return open_plain_file(path, access, true, nullptr);
}

long long open_file_size(std::FILE* f) {
    struct stat st;
    if (!f || ::fstat(::fileno(f), &st) != 0) return -1;
    return static_cast<long long>(st.st_size);
}

std::FILE* open_plain_file(const char* path, PlainFileAccess access, bool follow_links,
                           FileProblem* problem) {
    FileProblem ignored;
    FileProblem& why = problem ? *problem : ignored;
    why = FileProblem::Other;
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
    // O_TRUNC acts only on a plain file, so a FIFO or device opened here is left as it was.
    if (!follow_links) flags |= O_NOFOLLOW;
    int fd = ::open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int err = errno;
        struct stat lst;
        if (err == ELOOP && !follow_links && ::lstat(path, &lst) == 0 && S_ISLNK(lst.st_mode))
            why = FileProblem::SymbolicLink;
        else if (err == EISDIR)
            why = FileProblem::Directory;
        else if (err == ENXIO)   // a FIFO that nobody reads
            why = FileProblem::NotPlainFile;
        else if (err == ENOENT || err == ENOTDIR)
            why = FileProblem::Missing;
        else if (err == EACCES || err == EPERM || err == EROFS)
            why = FileProblem::Denied;
        return nullptr;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = S_ISDIR(st.st_mode) ? FileProblem::Directory : FileProblem::NotPlainFile;
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* f = ::fdopen(fd, mode);
    if (!f) {
        ::close(fd);
        return nullptr;
    }
    why = FileProblem::None;
    return f;
}

bool replacement_mode(const char* path, unsigned& mode) {
    ReplacementAttributes a;
    const bool ok = replacement_attributes(path, a);
    mode = a.mode;
    return ok;
}

bool replacement_attributes(const char* path, ReplacementAttributes& attributes) {
    attributes = ReplacementAttributes{};
    attributes.mode = NEW_FILE_MODE;
    struct stat st;
    if (::stat(path, &st) != 0) return true;
    if (!S_ISREG(st.st_mode) || ::access(path, W_OK) != 0) return false;
    attributes.mode = st.st_mode & 07777;
    attributes.keep_owner = true;
    attributes.uid = st.st_uid;
    attributes.gid = st.st_gid;
    return true;
}

bool resolve_save_target(const std::string& path, std::string& target, std::string& problem) {
    namespace fs = std::filesystem;
    problem.clear();
    fs::path at(path);
    // As many links as the kernel follows in one lookup.
    for (int links = 0; links <= 40; ++links) {
        struct stat lst;
        if (::lstat(at.c_str(), &lst) != 0 || !S_ISLNK(lst.st_mode)) {
            target = at.string();
            return true;
        }
        const fs::path dir = at.parent_path().empty() ? fs::path(".") : at.parent_path();
        struct stat dst;
        if (::stat(dir.c_str(), &dst) == 0 && (dst.st_mode & S_ISVTX) && (dst.st_mode & S_IWOTH) &&
            lst.st_uid != ::geteuid() && lst.st_uid != dst.st_uid) {
            // Anyone may plant a link there: following it would replace whatever another
            // user chose.
            problem = "is a symbolic link of another user in a shared directory";
            return false;
        }
        std::vector<char> buf(static_cast<std::size_t>(lst.st_size > 0 ? lst.st_size : 255) + 2);
        const ssize_t n = ::readlink(at.c_str(), buf.data(), buf.size() - 1);
        if (n < 0 || static_cast<std::size_t>(n) >= buf.size() - 1) {
            problem = "is a symbolic link that cannot be read";
            return false;
        }
        const fs::path next(std::string(buf.data(), static_cast<std::size_t>(n)));
        at = next.is_absolute() ? next : dir / next;
    }
    problem = "leads through too many symbolic links";
    return false;
}

std::string system_error_text(int error_number) {
    char buf[128];
    // The GNU strerror_r returns its text, which need not be in buf.
    return ::strerror_r(error_number, buf, sizeof buf);
}

UniqueFile::~UniqueFile() { close(); }

namespace {

std::string fd_link(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Gives the file behind fd the name path (which must not exist). The link through /proc
// needs no privilege; AT_EMPTY_PATH is tried where /proc is missing.
bool link_fd(int fd, const std::string& path) {
    if (::linkat(AT_FDCWD, fd_link(fd).c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    if (errno == EEXIST) return false;
    return ::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0;
}

// A name beside target that nothing has: ".NAME.XXXXXX".
std::string fresh_name_beside(const std::string& target, unsigned attempt) {
    std::filesystem::path t(target);
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uint64_t seed = static_cast<std::uint64_t>(::getpid()) * 2654435761u ^
                         static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                         (static_cast<std::uint64_t>(attempt) << 40);
    // Appended piece by piece: GCC 12 takes "." + a temporary for an overlapping copy (-Wrestrict).
    std::string name = ".";
    name += t.filename().string();
    name += '.';
    for (int i = 0; i < 6; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        name.push_back(letters[(seed >> 33) % (sizeof letters - 1)]);
    }
    return (t.parent_path() / name).string();
}

} // namespace

bool UniqueFile::create_unnamed(const std::string& dir) {
    close();
#ifdef O_TMPFILE
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The file can be named later only through /proc or with privilege; without either,
    // a named file is the only way.
    if (::access(fd_link(fd).c_str(), F_OK) != 0 && ::geteuid() != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    unnamed_ = true;
    return true;
#else
    (void)dir;
    return false;
#endif
}

bool UniqueFile::set_attributes(const ReplacementAttributes& attributes) {
    if (fd_ < 0) return false;
    // The owner first: changing it clears set-id bits, which the mode then restores. Only a
    // privileged process may give a file away; any other keeps at least the group when it
    // belongs to it, and otherwise the file is its own, as a new file would be.
    if (attributes.keep_owner &&
        ::fchown(fd_, static_cast<uid_t>(attributes.uid), static_cast<gid_t>(attributes.gid)) != 0) {
        int kept = ::fchown(fd_, static_cast<uid_t>(-1), static_cast<gid_t>(attributes.gid));
        (void)kept;
    }
    return ::fchmod(fd_, static_cast<mode_t>(attributes.mode)) == 0;
}

bool UniqueFile::link_over(const std::string& target, const ReplacementAttributes& attributes) {
    if (fd_ < 0 || !unnamed_) return false;
    bool ok = set_attributes(attributes) && ::fsync(fd_) == 0;
    if (ok) {
        std::error_code ec;
        if (!std::filesystem::exists(std::filesystem::symlink_status(target, ec))) {
            // Nothing there: the complete file takes the name in one step.
            ok = link_fd(fd_, target);
        } else {
            // The name is taken: link beside it, then rename over it. Only these two calls
            // apart is there a named copy, and it is complete.
            std::string beside;
            ok = false;
            for (unsigned attempt = 0; attempt < 16 && !ok; ++attempt) {
                beside = fresh_name_beside(target, attempt);
                ok = link_fd(fd_, beside);
                if (!ok && errno != EEXIST) break;
            }
            if (ok && std::rename(beside.c_str(), target.c_str()) != 0) {
                ::unlink(beside.c_str());
                ok = false;
            }
        }
    }
    ok = ::close(fd_) == 0 && ok;
    fd_ = -1;
    unnamed_ = false;
    if (ok) {
        std::filesystem::path dir = std::filesystem::path(target).parent_path();
        sync_directory(dir.empty() ? "." : dir.string());
    }
    return ok;
}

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
    unnamed_ = false;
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

bool sync_stream(std::FILE* stream) {
    if (!stream || std::fflush(stream) != 0) return false;
    // A file system that cannot sync (EINVAL) has the data as far as it goes.
    return ::fsync(::fileno(stream)) == 0 || errno == EINVAL;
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
