#include "platform/printer/printer_spool_dir.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kova {

namespace {

// The variable's value when it is set and short enough to be used whole.
const char* usable_environment_dir(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v || std::strlen(v) > static_cast<std::size_t>(SPOOL_BASE_MAX)) return nullptr;
    return v;
}

// The choices in order: $XDG_RUNTIME_DIR/kova, $TMPDIR/kova-<uid>, /tmp/kova-<uid>.
int default_directories(std::string* out) {
    int n = 0;
    const unsigned uid = static_cast<unsigned>(::getuid());
    if (const char* xdg = usable_environment_dir("XDG_RUNTIME_DIR")) out[n++] = std::string(xdg) + "/kova";
    if (const char* tmp = usable_environment_dir("TMPDIR")) out[n++] = std::string(tmp) + "/kova-" + std::to_string(uid);
    const std::string fallback = "/tmp/kova-" + std::to_string(uid);
    if (n == 0 || out[n - 1] != fallback) out[n++] = fallback;
    return n;
}

// Makes or checks one directory; the reason when it cannot be used.
bool usable_directory(const char* dir, std::string* problem) {
    auto refuse = [&](const char* why) {
        if (problem) *problem = std::string(dir) + ": " + why;
        return false;
    };
    if (::mkdir(dir, 0700) != 0 && errno != EEXIST) return refuse(std::strerror(errno));
    // Checked and tightened through one handle that never follows a link, so the
    // directory checked is the one made private.
    int fd = ::open(dir, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        struct stat link;
        if (::lstat(dir, &link) == 0 && S_ISLNK(link.st_mode)) return refuse("a symbolic link");
        return refuse(std::strerror(err));
    }
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    if (ok && st.st_uid != ::getuid()) {
        ::close(fd);
        return refuse("belongs to another user");
    }
    // A directory left open to others by an earlier run or by hand would let them read
    // or replace the queued copies.
    if (ok && (st.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0) {
        const int err = errno;
        ::close(fd);
        return refuse(std::strerror(err));
    }
    ::close(fd);
    return ok || refuse("not a directory");
}

} // namespace

std::string spool_environment_problem() {
    std::string out;
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* v = std::getenv(name);
        if (v && std::strlen(v) > static_cast<std::size_t>(SPOOL_BASE_MAX)) {
            if (!out.empty()) out += '\n';
            out += name;
            out += " is longer than " + std::to_string(SPOOL_BASE_MAX) +
                   " characters and is not used for the print spool.";
        }
    }
    return out;
}

int prepare_spool_directory(const char* wanted, char* out, int size, std::string* problem) {
    std::string choices[3];
    int count = 0;
    if (wanted && *wanted) choices[count++] = wanted;
    else count = default_directories(choices);
    return prepare_first_usable_directory(choices, count, out, size, problem);
}

int prepare_first_usable_directory(const std::string* choices, int count, char* out, int size, std::string* problem) {
    if (problem) problem->clear();
    if (!out || size <= 1) return 0;
    for (int i = 0; i < count; ++i) {
        const std::string& dir = choices[i];
        if (dir.size() >= static_cast<std::size_t>(size)) {
            if (problem) *problem = dir + ": name too long";
            continue;
        }
        std::snprintf(out, static_cast<size_t>(size), "%s", dir.c_str());
        if (usable_directory(out, problem)) return 1;
    }
    out[0] = '\0';
    return 0;
}

} // namespace kova
