// The total a progress display takes from transfer_steps is where the transfer's busy
// counter ends when nothing is retried, for each kind of transfer and unit generation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/rich_config.h"
#include "files/temp_dir.h"
#include "link/transfers.h"
#include "link_fixture.h"
#include "tools/unitsim/unit_model.h"

namespace kova::test {
namespace {

class TransferStepsTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        unit.respond = [this](const std::string& line) {
            char reply[sim::SIM_REPLY_SIZE];
            int n = model.handle_line(line.c_str(), reply, sizeof reply);
            return std::string(reply, static_cast<size_t>(n > 0 ? n : 0));
        };
    }

    // A unit of that version holding the rich configuration; memory holds it as well.
    void rich_unit(const char* version) {
        sim::UnitIdentity id;
        copy_text(id.type, "M8420", 9);
        copy_text(id.version, version, 9);
        id.options = 0x03FF;
        model.reset(id);
        fill_rich_config(version, 0x03FF);
        model.image() = config;
    }

    // The last count the transfer gave the busy indicator.
    unsigned last_count() const {
        unsigned n = 0;
        for (const std::string& e : ui.fake.events)
            if (e.rfind("busy_advance ", 0) == 0) n = static_cast<unsigned>(std::stoul(e.substr(13)));
        return n;
    }

    sim::UnitModel model;
};

TEST_F(TransferStepsTest, TotalIsWhereTheBusyCounterEnds) {
    struct Case {
        const char* version;
        TransferKind kind;
    };
    // Before 3.0 a read passes over the names the unit does not hold; a write sends them.
    const Case cases[] = {
        {"2.50", TransferKind::Read},  {"3.10", TransferKind::Read},     {"2.50", TransferKind::WriteAll},
        {"3.10", TransferKind::WriteAll}, {"3.10", TransferKind::WriteChanges},
    };
    unsigned read_total[2] = {0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " kind " + std::to_string(static_cast<int>(c.kind)));
        rich_unit(c.version);
        ui.fake.events.clear();
        int ok = 0;
        if (c.kind == TransferKind::Read) {
            ok = read_from_unit().ok();
        } else if (c.kind == TransferKind::WriteAll) {
            ok = write_all_settings().ok();
        } else {
            // Remarks and blank lines are passed over.
            ASSERT_EQ(create_journal(), 1);
            std::string text = read_all(journal) + "119:01:01\n* remark\n104:05:01\n\n310:03:07\n";
            write_all(journal, text);
            ok = write_changes_only().ok();
            write_all(journal, text);   // the journal the count is asked about
        }
        ASSERT_EQ(ok, 1);
        EXPECT_GT(last_count(), 0u);
        EXPECT_EQ(transfer_steps(c.kind), last_count());
        if (c.kind == TransferKind::Read) read_total[system_version >= 3.0] = last_count();
    }
    EXPECT_LT(read_total[0], read_total[1]);
}

} // namespace
} // namespace kova::test
