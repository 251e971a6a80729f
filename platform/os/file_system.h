#pragma once
// The file-system calls the program needs beyond standard C++: opening only plain files,
// durable whole-file replacement, removing a name without touching a directory, and the
// spool directory's lock. Everything here works on real paths; tests use a temp dir.
#include <cstddef>
#include <cstdio>
#include <string>

namespace kova {

enum class PlainFileAccess {
    Read,            // existing file, from the start
    Append,          // existing file, writes go to its end
    CreateTruncate,  // created (0666 less the umask) or emptied
};

// Why a file could not be opened as a plain file.
enum class FileProblem {
    None,
    Missing,        // no such file, or a directory on the way is missing
    Directory,
    SymbolicLink,   // only when links are refused
    NotPlainFile,   // a FIFO, a device, a socket
    Denied,
    Other,
};

// A short phrase for the problem ("is a directory"), for notices; "" for None.
const char* file_problem_text(FileProblem problem);
// True for the problems with what stands at the name (a directory, a link, a FIFO, no
// permission), which a notice should name; false for a missing directory and the like.
bool file_problem_at_name(FileProblem problem);

// Opens path as a stdio stream only when it is a plain file: a FIFO would hold the open
// until the other side came, and a device such as /dev/zero would never end. The check is
// made on the opened handle. Null for an empty path and for anything else.
std::FILE* open_plain_file(const char* path, PlainFileAccess access);
// The same; with follow_links false a symbolic link at path is refused rather than
// followed (a dangling one would otherwise create its target). problem (may be null)
// says why nothing was opened.
std::FILE* open_plain_file(const char* path, PlainFileAccess access, bool follow_links,
                           FileProblem* problem);

// The size in bytes of an open file, -1 when it cannot be told.
long long open_file_size(std::FILE* f);

// The permission bits a file replacing path should get: the existing file's own, or those
// of a newly created file when nothing is there. False when path exists but is not a plain
// file or may not be written.
bool replacement_mode(const char* path, unsigned& mode);

// The owner, group and permission bits a file replacing path should get. Without an
// existing file: the process's own and 0600 (keep_owner false): what is replaced this way
// is a settings file, which holds passwords in the clear.
struct ReplacementAttributes {
    unsigned mode = 0;
    bool keep_owner = false;
    unsigned uid = 0;
    unsigned gid = 0;
};
// False when path exists but is not a plain file or may not be written.
bool replacement_attributes(const char* path, ReplacementAttributes& attributes);

// The file a save to path replaces: path itself, or where its symbolic links lead (a link
// is kept and its target replaced). A link is followed only where the kernel's rule for
// links in shared directories would follow it for this process: in a sticky directory
// that anyone may write to, only a link of the process's own user or of the directory's
// owner. False with the reason ("is a symbolic link of another user in a shared
// directory") for a refused link or a chain of links too long to follow.
bool resolve_save_target(const std::string& path, std::string& target, std::string& problem);

// The system's words for an error number ("No space left on device").
std::string system_error_text(int error_number);

// A file created under a fresh name and written by the program alone, for replacing
// another file once it is complete. Closed (not removed) on destruction.
class UniqueFile {
public:
    UniqueFile() = default;
    ~UniqueFile();
    UniqueFile(const UniqueFile&) = delete;
    UniqueFile& operator=(const UniqueFile&) = delete;

    // path ends in "XXXXXX", which is replaced by the name actually created (mode 0600).
    bool create(std::string& path);
    // A file with no name in directory dir (mode 0600), where the file system allows it: a
    // process killed while writing it leaves nothing behind. False when it cannot be made;
    // create() is the fallback.
    bool create_unnamed(const std::string& dir);
    bool is_unnamed() const { return fd_ >= 0 && unnamed_; }
    // All of the bytes, or false.
    bool write(const char* data, std::size_t size);
    // Gives the file the owner and group of attributes (when keep_owner), then its
    // permission bits; false if either failed.
    bool set_attributes(const ReplacementAttributes& attributes);
    // Sets the permission bits, flushes to the disk and closes; false if any step failed.
    bool finish(unsigned mode);
    // For an unnamed file: sets the attributes, flushes it to the disk and gives it the
    // name target, replacing what is there; the directory is flushed as well. The file
    // only ever appears complete. Closes the file; false when any step failed (the
    // target is then unchanged).
    bool link_over(const std::string& target, const ReplacementAttributes& attributes);
    void close();
    bool is_open() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    bool unnamed_ = false;
};

// Renames from over to; once it succeeded the directory of to is flushed to the disk so
// that the new name survives a crash. False when the rename failed.
bool rename_durably(const char* from, const char* to);

// Removes the name path when it is not a directory (a link goes, not its target); a
// directory of that name stays. False when nothing was removed.
bool remove_file(const char* path);

// Creates a directory only the user may enter; path ends in "XXXXXX", which is replaced by
// the name actually created. False when it could not be created.
bool make_private_directory(std::string& path);

// Hands what the stream holds to the system and waits until the file's data is on the
// disk, so that it survives a crash or a power cut. False when either step failed (errno
// says why).
bool sync_stream(std::FILE* stream);

// True when the stream is connected to a terminal (progress drawn in place, not as lines).
bool stream_is_terminal(std::FILE* stream);

// An exclusive lock on a directory, held until released. A symbolic link is not followed.
class DirectoryLock {
public:
    DirectoryLock() = default;
    ~DirectoryLock();
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

    // False when dir is no directory or another holder has it; nothing is held then.
    bool acquire(const char* dir);
    void release();

private:
    int fd_ = -1;
};

} // namespace kova
