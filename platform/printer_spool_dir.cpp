#include "platform/printer_spool_dir.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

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
    struct stat st;
    if (::lstat(out, &st) != 0) return 0;
    if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return 0;
    return 1;
}

} // namespace kova
