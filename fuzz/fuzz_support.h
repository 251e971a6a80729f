#pragma once
// Shared pieces of the fuzz targets: the input as a file for readers that take a path, and
// the three unit generations the codec distinguishes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/config_image.h"
#include "config/param_table.h"

namespace kova::fuzz {

// A file of this process's own, rewritten with each input; removed at exit. Kept in memory
// (/dev/shm) where there is one so that the disk does not set the pace.
class InputFile {
public:
    explicit InputFile(const char* tag) {
        const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : std::getenv("TMPDIR");
        path_ = std::string(dir ? dir : "/tmp") + "/kova-fuzz-" + tag + "-" + std::to_string(getpid());
    }
    ~InputFile() { std::remove(path_.c_str()); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Replaces the file's contents with the input; the path to hand to the reader.
    const char* write(const std::uint8_t* data, std::size_t size) {
        std::FILE* f = std::fopen(path_.c_str(), "wb");
        if (!f) std::abort();   // the target cannot run without it: stop loudly
        if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
        if (std::fclose(f) != 0) std::abort();
        return path_.c_str();
    }

private:
    std::string path_;
};

// The version texts of the three generations the codec tells apart.
inline const char* version_text(std::uint8_t selector) {
    static const char* const versions[] = {"1.50", "2.10", "3.10", "3.00"};
    return versions[selector % 4];
}

// A reset image of the given generation and option bits, as after a connection.
inline void fresh_image(std::uint8_t version_selector, std::int16_t options) {
    reset_config_image();
    copy_text(config.system.version_text, version_text(version_selector), 9);
    set_version_from_text();
    previous_version = system_version;
    config.system.system_options = options;
}

// One handler call of a Read from Unit.
struct ReadCall {
    std::int16_t row, index1, index2;
};

// Every call a Read from Unit of the newest generation makes, in order. The reply target
// picks one by number and the seed maker numbers its seeds the same way.
inline const std::vector<ReadCall>& read_calls() {
    static const std::vector<ReadCall> calls = [] {
        std::vector<ReadCall> c;
        fresh_image(2, 0x03FF);
        walk_table(WalkFilter::Code, nullptr, nullptr, [&](const WalkCall& w) {
            c.push_back(ReadCall{w.row, w.index1, w.index2});
            return 1;
        });
        return c;
    }();
    return calls;
}

} // namespace kova::fuzz
