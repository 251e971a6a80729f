// The program's side of a whole transfer, driven through the table walk and the row
// handlers, against the simulated unit: every query is answered in a form the handler
// accepts, every command is acknowledged, and a read followed by a write copies one unit
// into another exactly.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "config/config_image.h"
#include "config/handler_mode.h"
#include "config/param_table.h"
#include "config/unit_channel.h"
#include "files/settings_file.h"
#include "files/temp_dir.h"
#include "tools/unitsim/unit_model.h"

namespace kova::sim {
namespace {

// Copies one simulated unit into another through the program's own configuration. These commands
// give unit a values from many parameter families, while unit b keeps its defaults. Reading turns
// each table row into a query and passes the answer to the row's handler, which fills the global
// config; writing walks the same table and sends commands through the channel to the other unit.
// The program must know the unit's version before either walk, because the version decides which
// rows and index digits apply.
const char* const SETUP[] = {
    "119NORTH GATE", "10712", "10605", "1103", "10403122595", "11804JOHN DOE", "105044123",
    "12100130", "123010203", "134PANIC AT GATE", "1927", "1965", "1752555-1234", "17632SECRE",
    "17732", "17832", "23517PUMP ROOM", "22117 2", "2221725", "22564010910", "2611665535",
    "2810500130", "24203-12.500000", "25924PSI", "32010NIGHT CREW", "30402234560",
    "305020730", "3210215FRONT DESK", "31002031102555-1234", "310101561031000015000",
    "3100301712345671", "31003028212345", "21999LAST ONE",
};

// Stands in for the serial link: a command goes straight to the simulated unit, and only a lone CR
// counts as acknowledged. The first refused command is kept, as it says more in a failure message
// than the later ones.
struct Forwarder : UnitChannel {
    UnitModel* unit = nullptr;
    int sent = 0, rejected = 0;
    std::string first_rejected;
    int send_command(const char* text) override {
        char reply[SIM_REPLY_SIZE];
        unit->handle_line(text, reply, sizeof reply);
        ++sent;
        if (std::strcmp(reply, "\r") == 0) return 1;
        if (rejected++ == 0) first_rejected = text;
        return 0;
    }
};

class UnitsimTransfer : public ::testing::Test {
protected:
    void SetUp() override {
        reset_config_image();
        a.reset(UnitIdentity{});
        b.reset(UnitIdentity{});
        for (const char* c : SETUP) {
            char reply[SIM_REPLY_SIZE];
            a.handle_line(c, reply, sizeof reply);
            ASSERT_STREQ(reply, "\r") << c;
        }
    }
    // The channel is a global pointer to a Forwarder local to the test body, so it must not stay
    // set for the next test.
    void TearDown() override {
        set_unit_channel(nullptr);
        reset_config_image();
    }
    // The program as after reading the unit's identity.
    void program_knows_unit(const UnitModel& u) {
        // The version text arrives with the system block, so the copy comes before the call that
        // derives system_version from it.
        config.system = u.image().system;
        set_version_from_text();
        previous_version = system_version;
    }

    // Read from Unit: query every row the walk visits and hand the reply to the handler.
    int read_unit(UnitModel& u, std::string* failed) {
        return walk_table(WalkFilter::Code, nullptr, nullptr, [&](const WalkCall& c) {
            const int code = row_code_number(c.row);
            // Units before 3.0 refuse these two codes, so the row is passed over and counted as
            // success.
            if (system_version < 3.0 && (code == 320 || code == 321)) return 1;
            // The digits depend on the version as well as the row. Code 321 with two digits for
            // each index, list 2 and call 15, gives 3210215?, while a row without indexes is just
            // its code and the question mark.
            const RowIndexShape s = row_index_shape(c.row, system_version);
            char query[32];
            int n = std::snprintf(query, sizeof query, "%s", ParamTable[c.row].code);
            if (s.digits1) n += std::snprintf(query + n, sizeof query - n, "%0*d", s.digits1, c.index1);
            if (s.digits2) n += std::snprintf(query + n, sizeof query - n, "%0*d", s.digits2, c.index2);
            std::snprintf(query + n, sizeof query - n, "?");
            char reply[SIM_REPLY_SIZE];
            int len = u.handle_line(query, reply, sizeof reply);
            if (len == 0 || reply[len - 1] != '\r') {
                *failed = std::string(query) + " unanswered";
                return 0;
            }
            // The handler expects the bare value, so the CR is cut off once it has proved the
            // answer complete.
            reply[len - 1] = '\0';
            ScopedHandlerMode mode(MODE_READ_UNIT);
            char text[PARAM_TEXT_SIZE];
            copy_text(text, reply, PARAM_TEXT_SIZE - 1);
            if (!call_row_handler(text, c.index1, c.index2, c.row, nullptr)) {
                *failed = std::string(query) + " -> " + reply;
                return 0;
            }
            return 1;
        });
    }

    int write_unit(UnitModel& u, Forwarder* f) {
        f->unit = &u;
        set_unit_channel(f);
        ScopedHandlerMode mode(MODE_WRITE_UNIT);
        // No callback is needed here: in write mode the row handlers themselves send through the
        // channel set above.
        return walk_table(WalkFilter::Code, nullptr, nullptr, {});
    }

    UnitModel a, b;
};

TEST_F(UnitsimTransfer, ReadThenWriteCopiesTheUnit) {
    test::TempDir dir;
    program_knows_unit(a);
    std::string failed;
    ASSERT_EQ(read_unit(a, &failed), 1) << failed;
    EXPECT_STREQ(config.digital[16].name, "PUMP ROOM");
    // From 3100301712345671: list 03 and call 01 land in calls[2][0], as both are stored from
    // zero.
    EXPECT_STREQ(config.calls[2][0].v.pocsag.capcode, "1234567");

    Forwarder f;
    ASSERT_EQ(write_unit(b, &f), 1) << f.first_rejected;
    EXPECT_EQ(f.rejected, 0) << f.first_rejected;
    // Guards against a walk that succeeds merely because it visited few rows.
    EXPECT_GT(f.sent, 1000);

    ASSERT_EQ(a.save(dir.file("a.cfg").c_str()), 1);
    ASSERT_EQ(b.save(dir.file("b.cfg").c_str()), 1);
    const std::string text_a = test::read_all(dir.file("a.cfg"));
    // Comparing the whole saved files also catches differences in fields that have no check of
    // their own.
    EXPECT_EQ(test::read_all(dir.file("b.cfg")), text_a);
    EXPECT_NE(text_a.find("FRONT DESK"), std::string::npos);
    EXPECT_NE(text_a.find("-12.500"), std::string::npos);
}

TEST_F(UnitsimTransfer, OldFirmwareIsReadCompletely) {
    for (const char* v : {"1.0", "2.50"}) {
        SCOPED_TRACE(v);
        a.set_version(v);
        b.set_version(v);
        // Clears what the previous version's pass read, so it cannot pass for values read in this
        // one.
        reset_config_image();
        program_knows_unit(a);
        std::string failed;
        EXPECT_EQ(read_unit(a, &failed), 1) << failed;
        Forwarder f;
        EXPECT_EQ(write_unit(b, &f), 1) << f.first_rejected;
    }
}

} // namespace
} // namespace kova::sim
