#pragma once
// Command line of kova-unitsim.
#include <cstdint>

#include "tools/unitsim/unit_model.h"

namespace kova::sim {

struct SimOptions {
    long speed = 19200;          // the speed the unit answers at
    bool follow_baud = false;    // switch to a newly written RS232 BAUD RATE after sign-off
    UnitIdentity identity;
    bool type_given = false, version_given = false, options_given = false;
    char load_path[512] = "";
    char save_path[512] = "";
    int voice_memory = 600;      // total voice memory in seconds
    FaultOptions faults;
    long char_delay_us = 0;      // fixed delay before each character sent
    bool bit_time = false;       // delay each character by 10 bits at the port's speed
    bool verbose = false;        // log every line and reply on standard error
    bool help = false;
};

// Parses argv; 1 success, 0 failure with a message in error.
int parse_sim_options(int argc, const char* const* argv, SimOptions* opts, char* error,
                      int error_size);

// The --help text.
const char* sim_usage();

// Microseconds to wait before each character sent at the given port speed.
long char_delay_for(const SimOptions& o, long port_speed);

// 1 for the five speeds of the link.
bool valid_link_speed(long speed);

} // namespace kova::sim
