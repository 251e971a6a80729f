#include "platform/printer_spool_dir.h"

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

bool default_directory(char* out, int size) {
    int n;
    if (const char* xdg = usable_environment_dir("XDG_RUNTIME_DIR")) {
        n = std::snprintf(out, static_cast<size_t>(size), "%s/kova", xdg);
    } else {
        const char* tmp = usable_environment_dir("TMPDIR");
        n = std::snprintf(out, static_cast<size_t>(size), "%s/kova-%u", tmp ? tmp : "/tmp",
                          static_cast<unsigned>(::getuid()));
    }
    return n > 0 && n < size;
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

int prepare_spool_directory(const char* wanted, char* out, int size) {
    if (!out || size <= 1) return 0;
    if (wanted && *wanted) {
        int n = std::snprintf(out, static_cast<size_t>(size), "%s", wanted);
        if (n < 0 || n >= size) return 0;
    } else if (!default_directory(out, size)) {
        return 0;
    }
    if (::mkdir(out, 0700) != 0 && errno != EEXIST) return 0;
    // Checked and tightened through one handle that never follows a link, so the
    // directory checked is the one made private.
    int fd = ::open(out, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
    // A directory left open to others by an earlier run or by hand would let them read
    // or replace the queued copies.
    if (ok && (st.st_mode & 07777) != 0700) ok = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return ok ? 1 : 0;
}

} // namespace kova
