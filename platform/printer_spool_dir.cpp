#include "platform/printer_spool_dir.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kova {

namespace {

void default_directory(char* out, int size) {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg && *xdg) {
        std::snprintf(out, static_cast<size_t>(size), "%s/kova", xdg);
        return;
    }
    const char* tmp = std::getenv("TMPDIR");
    if (!tmp || !*tmp) tmp = "/tmp";
    std::snprintf(out, static_cast<size_t>(size), "%s/kova-%u", tmp, static_cast<unsigned>(::getuid()));
}

} // namespace

int prepare_spool_directory(const char* wanted, char* out, int size) {
    if (!out || size <= 1) return 0;
    if (wanted && *wanted) {
        int n = std::snprintf(out, static_cast<size_t>(size), "%s", wanted);
        if (n < 0 || n >= size) return 0;
    } else {
        default_directory(out, size);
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
