#include "app/unit/unit_commands.h"

#include "app/unit/unit_session.h"

namespace kova::unit {

namespace {

// A new command is a file of its own (NAME_command.cpp) and a row here.
struct CommandRow {
    Command command;
    int (*run)(Session& s, std::FILE* out);
};

const CommandRow COMMAND_TABLE[] = {
    {Command::Identify, identify},
    {Command::Read, read},
    {Command::Write, write},
    {Command::Verify, verify},
    {Command::Clock, unit_clock},
};

} // namespace

int run_unit_command(const UnitOptions& opts, UnitServices& services, std::FILE* out) {
    Session s(opts, services);
    for (const CommandRow& c : COMMAND_TABLE)
        if (c.command == opts.command) return c.run(s, out);
    return EXIT_USAGE;
}

} // namespace kova::unit
