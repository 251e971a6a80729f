// kova-unitsim's command line: the input, split at NUL bytes, is the argument list.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/unitsim/sim_options.h"

// Two NULs in a row produce an empty argument, while a NUL at the very end adds nothing after it.
// The input "--type", NUL, "M8420" gives an argument count of 3 with the program name.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kova::sim;
    std::vector<std::string> args{"kova-unitsim"};
    std::string current;
    for (std::size_t k = 0; k < size; ++k) {
        if (data[k] == '\0') {
            args.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[k]);
        }
    }
    if (!current.empty()) args.push_back(current);
    std::vector<const char*> argv;
    // The pointers refer into `args`, which must not grow from here on. The closing null is not
    // part of the count.
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);

    SimOptions opts;
    char error[256];
    // With no zero byte beforehand, a terminator found after a failure must come from the parser.
    std::memset(error, 'x', sizeof error);
    if (parse_sim_options(static_cast<int>(args.size()), argv.data(), &opts, error, sizeof error)) {
        if (opts.load_path[sizeof opts.load_path - 1] != '\0' || opts.save_path[sizeof opts.save_path - 1] != '\0')
            std::abort();
    } else if (std::memchr(error, '\0', sizeof error) == nullptr) {
        std::abort();   // the message must be a terminated string
    }
    return 0;
}
