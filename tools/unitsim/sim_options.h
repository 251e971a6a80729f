#pragma once
// Command line of kova-unitsim.
#include <cstdint>

#include "tools/unitsim/unit_model.h"

namespace kova::sim {

struct SimOptions {
    long speed = 19200;          // the speed the unit answers at
    bool speed_given = false;
    bool follow_baud = false;    // switch to a newly written RS232 BAUD RATE after sign-off
    UnitIdentity identity;
    bool type_given = false, version_given = false, options_given = false;
    char load_path[512] = "";
    char save_path[512] = "";
    int voice_memory = 600;      // total voice memory in seconds
    int message_lengths[VOICE_SLOTS] = {};   // --message N=S: messages recorded at the start
    FaultOptions faults;
    long char_delay_us = 0;      // fixed delay before each character sent
    bool bit_time = false;       // pace each character sent and received at 10 bits of the port's speed
    bool verbose = false;        // log every line and reply on standard error
    bool help = false;
    bool version = false;       // --version: the program's own version
};

// Parses argv; 1 success, 0 failure with a message in error.
int parse_sim_options(int argc, const char* const* argv, SimOptions* opts, char* error,
                      int error_size);

// The --help text.
const char* sim_usage();

// The speed the unit answers at: --speed when given, else the RS232 BAUD RATE of a loaded
// configuration of version 3.0 or later, else 19200. The unit's RS232 BAUD RATE is set to
// match, so that what the program reads agrees with where it found the unit.
long settle_unit_speed(const SimOptions& o, UnitModel& model);

// Microseconds to wait before each character sent at the given port speed.
long char_delay_for(const SimOptions& o, long port_speed);
// Microseconds a character received takes to arrive (10 bit times with --bit-time, else 0):
// a line is answered only once its last character would have come over a real line.
long receive_delay_for(const SimOptions& o, long port_speed);

// 1 for the five speeds of the link.
bool valid_link_speed(long speed);

} // namespace kova::sim
