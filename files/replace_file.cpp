#include "files/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace kova {

namespace fs = std::filesystem;

namespace {

// The permissions a newly created file would get.
unsigned default_mode() {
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

ReplacementFile::~ReplacementFile() { abandon(); }

int ReplacementFile::open(const char* path) {
    abandon();
    failed_ = false;
    if (!path || !*path) return 0;
    std::error_code ec;
    fs::path target(path);
    // Write through a symbolic link rather than replacing the link itself.
    if (fs::is_symlink(target, ec)) {
        fs::path real = fs::weakly_canonical(target, ec);
        if (!ec) target = real;
    }
    if (target.filename().empty() || fs::is_directory(target, ec)) return 0;
    mode_ = default_mode();
    struct stat st;
    if (::stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode) || ::access(target.c_str(), W_OK) != 0) return 0;
        mode_ = st.st_mode & 07777;
    }
    fs::path dir = target.parent_path();
    std::string temp_name = ".";
    temp_name += target.filename().string();
    temp_name += ".XXXXXX";
    std::string pattern = (dir / temp_name).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) return 0;
    fd_ = fd;
    temp_ = name.data();
    target_ = target.string();
    return 1;
}

int ReplacementFile::write(const char* data, std::size_t size) {
    if (fd_ < 0 || failed_) return 0;
    while (size > 0) {
        ssize_t n = ::write(fd_, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            failed_ = true;
            return 0;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 1;
}

int ReplacementFile::commit() {
    if (fd_ < 0) return 0;
    bool ok = !failed_;
    ok = ok && ::fchmod(fd_, static_cast<mode_t>(mode_)) == 0;
    ok = ok && ::fsync(fd_) == 0;
    ok = ::close(fd_) == 0 && ok;
    fd_ = -1;
    if (ok && std::rename(temp_.c_str(), target_.c_str()) == 0) {
        temp_.clear();
        fs::path dir = fs::path(target_).parent_path();
        sync_directory(dir.empty() ? "." : dir.string());
        return 1;
    }
    abandon();
    return 0;
}

void ReplacementFile::abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) std::remove(temp_.c_str());
    temp_.clear();
}

} // namespace kova
