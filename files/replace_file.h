#pragma once
// Replacing a file as a whole: the new text goes to a temporary file in the target's own
// directory, is flushed to the disk, and takes the target's name only when all of it was
// written. Until then, and after any failure, the earlier file stays as it was. Where the
// file system allows it the temporary file has no name while it is written, so a process
// killed during a save leaves no copy of the configuration behind. The replacement keeps
// the earlier file's owner, group and permission bits (the owner where the process may); a
// new file is the user's own alone (0600).
#include <cstddef>
#include <string>

#include "platform/os/file_system.h"

namespace kova {

class ReplacementFile {
public:
    ReplacementFile() = default;
    ~ReplacementFile();   // abandons a file that was not committed
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // 1 when the temporary file was created. 0 for an empty name, a directory, a target that
    // exists but may not be written, a symbolic link that may not be followed (see
    // resolve_save_target), or a directory where no file can be created.
    int open(const char* path);
    // Appends bytes to the temporary file. 0 on a write error.
    int write(const char* data, std::size_t size);
    // Flushes, syncs and renames the temporary file over the target. 0 on any failure, in
    // which case the temporary file is gone and the target untouched.
    int commit();
    // Removes the temporary file without touching the target.
    void abandon();
    // Why the last open, write or commit failed: what stands at the name ("is a directory")
    // or the system's words ("No space left on device"); "" after success.
    const std::string& problem() const { return problem_; }
    // True when the last open failed for what stands at the name, not for the system.
    bool refused_name() const { return refused_name_; }
    // True when that was a symbolic link that may not be followed.
    bool refused_link() const { return refused_link_; }

private:
    int fail(int error_number);
    int refuse(const char* why);

    UniqueFile file_;
    bool failed_ = false;
    bool refused_name_ = false;
    bool refused_link_ = false;
    std::string problem_;
    std::string target_;
    std::string temp_;   // empty for an unnamed temporary file
    ReplacementAttributes attributes_;
};

} // namespace kova
