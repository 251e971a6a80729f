/*
 * Carries one save from open through its writes to commit. open checks the target and creates the
 * temporary file, unnamed if it can, otherwise under a name kept in temp_; commit then links the
 * unnamed file or renames the named one over the target. A write error sets failed_, which lasts
 * until the next open and makes commit fail. The destructor and each open call abandon, so an
 * unfinished save is dropped.
 */
#include "files/replace_file.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace kova {

namespace fs = std::filesystem;

ReplacementFile::~ReplacementFile() { abandon(); }

int ReplacementFile::fail(int error_number) {
    problem_ = system_error_text(error_number);
    return 0;
}

int ReplacementFile::refuse(const char* why) {
    problem_ = why;
    refused_name_ = true;
    return 0;
}

int ReplacementFile::open(const char* path) {
    abandon();
    failed_ = false;
    refused_name_ = false;
    refused_link_ = false;
    problem_.clear();
    if (!path || !*path) return refuse("is no file name");
    std::error_code ec;
    // A followed link stays a link: its target is replaced.
    std::string resolved;
    if (!resolve_save_target(path, resolved, problem_)) {
        refused_name_ = refused_link_ = true;
        return 0;
    }
    fs::path target(resolved);
    if (target.filename().empty() || fs::is_directory(target, ec)) return refuse("is a directory");
    // Cleared first, so that a refusal that leaves errno at 0 can be told from a system error.
    errno = 0;
    if (!replacement_attributes(target.c_str(), attributes_))
        return errno == 0 ? refuse("is not a plain file")
               : errno == EACCES || errno == EPERM ? refuse("may not be written")
                                                   : fail(errno);
    target_ = target.string();
    const std::string dir = target.parent_path().string();
    if (file_.create_unnamed(dir.empty() ? "." : dir)) return 1;
    std::string temp_name = ".";
    temp_name += target.filename().string();
    temp_name += ".XXXXXX";
    std::string temp = (target.parent_path() / temp_name).string();
    if (!file_.create(temp)) return fail(errno);
    temp_ = temp;
    return 1;
}

int ReplacementFile::write(const char* data, std::size_t size) {
    if (!file_.is_open() || failed_) return 0;
    if (!file_.write(data, size)) {
        failed_ = true;
        return fail(errno);
    }
    return 1;
}

int ReplacementFile::commit() {
    if (!file_.is_open()) return 0;
    if (file_.is_unnamed()) {
        const bool linked = !failed_ && file_.link_over(target_, attributes_);
        // Saved at once, as closing the file may change errno before fail gets it.
        const int err = errno;
        file_.close();
        if (linked) return 1;
        return failed_ ? 0 : fail(err);
    }
    bool ok = !failed_ && file_.set_attributes(attributes_) && file_.finish(attributes_.mode);
    ok = ok && rename_durably(temp_.c_str(), target_.c_str());
    const int err = errno;
    file_.close();
    if (ok) {
        // After the rename the temporary name is no longer this object's, so a later abandon must
        // not remove it.
        temp_.clear();
        return 1;
    }
    abandon();
    // After a write error problem_ already holds the cause, and a later errno must not replace it.
    return failed_ ? 0 : fail(err);
}

void ReplacementFile::abandon() {
    file_.close();
    if (!temp_.empty()) std::remove(temp_.c_str());
    temp_.clear();
}

} // namespace kova
