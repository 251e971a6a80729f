#include "files/replace_file.h"

#include <cstdio>
#include <filesystem>

namespace kova {

namespace fs = std::filesystem;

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
    if (!replacement_attributes(target.c_str(), attributes_)) return 0;
    target_ = target.string();
    const std::string dir = target.parent_path().string();
    if (file_.create_unnamed(dir.empty() ? "." : dir)) return 1;
    std::string temp_name = ".";
    temp_name += target.filename().string();
    temp_name += ".XXXXXX";
    std::string temp = (target.parent_path() / temp_name).string();
    if (!file_.create(temp)) return 0;
    temp_ = temp;
    return 1;
}

int ReplacementFile::write(const char* data, std::size_t size) {
    if (!file_.is_open() || failed_) return 0;
    if (!file_.write(data, size)) {
        failed_ = true;
        return 0;
    }
    return 1;
}

int ReplacementFile::commit() {
    if (!file_.is_open()) return 0;
    if (file_.is_unnamed()) {
        const bool linked = !failed_ && file_.link_over(target_, attributes_);
        file_.close();
        return linked ? 1 : 0;
    }
    const bool ok = !failed_ && file_.set_attributes(attributes_) && file_.finish(attributes_.mode);
    file_.close();
    if (ok && rename_durably(temp_.c_str(), target_.c_str())) {
        temp_.clear();
        return 1;
    }
    abandon();
    return 0;
}

void ReplacementFile::abandon() {
    file_.close();
    if (!temp_.empty()) std::remove(temp_.c_str());
    temp_.clear();
}

} // namespace kova
