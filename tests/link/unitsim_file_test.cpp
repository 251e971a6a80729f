// The simulated unit keeps its configuration in settings files and leaves the program's
// image alone while doing so.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "config/config_image.h"
#include "files/temp_dir.h"
#include "tools/unitsim/unit_model.h"

namespace kova::sim {
namespace {

// Builds the string from the returned length, so the closing CR stays in the result and
// comparisons must include it.
std::string ask(UnitModel& m, const char* line) {
    char reply[SIM_REPLY_SIZE];
    int n = m.handle_line(line, reply, sizeof reply);
    return std::string(reply, static_cast<std::size_t>(n));
}

// Each command has its query at the same position in QUERIES. Add to both, or the new value is
// acknowledged but never compared after loading.
const char* const COMMANDS[] = {
    "119NORTH GATE", "10403122595",   "11804JOHN DOE", "105044123",
    "23517PUMP ROOM", "2221725",      "24203-12.500000", "2810500130",
    "32003NIGHT CREW", "30403234560", "3210315FRONT DESK", "31003151102555-1234",
    "21912ALARM ONE",
};
// The last three have no command: they ask for the identity, which the load must bring back too.
const char* const QUERIES[] = {
    "119?", "10403?", "11804?", "10504?", "23517?", "22217?", "24203?", "28105?",
    "32003?", "30403?", "3210315?", "3100315?", "21912?", "002?", "003?", "004?",
};

TEST(UnitsimSettingsFile, SaveThenLoadGivesTheSameAnswers) {
    test::TempDir dir;
    const std::string path = dir.file("unit.cfg");
    UnitIdentity id;
    std::strcpy(id.type, "M8420");
    std::strcpy(id.version, "3.10");
    id.options = 0x03FF;

    reset_config_image();
    // A marker in the program's global image, checked at the end to show that neither saving nor
    // loading wrote there.
    std::strcpy(config.system.system_name, "PROGRAM SIDE");

    UnitModel a;
    a.reset(id);
    for (const char* c : COMMANDS) ASSERT_EQ(ask(a, c), "\r") << c;
    ASSERT_EQ(a.save(path.c_str()), 1);

    UnitModel b;
    b.reset(UnitIdentity{});
    // Starts b on a version that differs from a's, so equal answers to 003? prove that the version
    // came from the file.
    b.set_version("1.0");
    char why[160] = "";
    ASSERT_EQ(b.load(path.c_str(), why, sizeof why), 1) << why;
    for (const char* q : QUERIES) EXPECT_EQ(ask(b, q), ask(a, q)) << q;

    EXPECT_STREQ(config.system.system_name, "PROGRAM SIDE");
}

TEST(UnitsimSettingsFile, MissingFileFailsAndKeepsTheUnit) {
    test::TempDir dir;
    UnitModel m;
    m.reset(UnitIdentity{});
    ASSERT_EQ(ask(m, "119KEEP ME"), "\r");
    // The failed load must return 0 before it changes the unit, so the name stored above is still
    // answered.
    EXPECT_EQ(m.load(dir.file("absent.cfg").c_str()), 0);
    EXPECT_EQ(ask(m, "119?"), "KEEP ME\r");
}

} // namespace
} // namespace kova::sim
