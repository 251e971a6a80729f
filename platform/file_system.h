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

// Opens path as a stdio stream only when it is a plain file: a FIFO would hold the open
// until the other side came, and a device such as /dev/zero would never end. The check is
// made on the opened handle. Null for an empty path and for anything else.
std::FILE* open_plain_file(const char* path, PlainFileAccess access);

// The permission bits a file replacing path should get: the existing file's own, or those
// of a newly created file when nothing is there. False when path exists but is not a plain
// file or may not be written.
bool replacement_mode(const char* path, unsigned& mode);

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
    // All of the bytes, or false.
    bool write(const char* data, std::size_t size);
    // Sets the permission bits, flushes to the disk and closes; false if any step failed.
    bool finish(unsigned mode);
    void close();
    bool is_open() const { return fd_ >= 0; }

private:
    int fd_ = -1;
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
