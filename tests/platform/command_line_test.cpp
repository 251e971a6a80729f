// The command-line parser every program uses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os/command_line.h"

namespace kova {
namespace {

// Runs the command-line parser over short argument lists and checks what it stores, what it
// refuses and where it stops. parse() builds the same four options each time, a flag, two texts
// and one with its own check, which write into a fresh Parsed, so no result carries over to the
// next call. The tests then read the stored values and operands, the error text, or the help and
// version marks from that result.
struct Parsed {
    bool ok = false;
    std::string error;
    ParsedCommandLine line;
    bool flag = false;
    std::string text, letter;
};

Parsed parse(std::vector<std::string> args) {
    Parsed p;
    const std::vector<CommandOption> options = {
        flag_option("flag", 'f', p.flag),
        text_option("text", 0, p.text),
        text_option("other", 'x', p.letter),
        {"even", 0, true, [](const char* v, std::string& why) {
             // An option with its own check returns false and puts the reason in why. "abc" has 3
             // characters, so it is refused, and the refusal test looks for this text in the
             // parser's error.
             if (std::string(v).size() % 2 == 0) return true;
             why = "--even needs an even length";
             return false;
         }},
    };
    // The program name goes in before argv is built, because argv points into these strings and a
    // later insert could move them.
    args.insert(args.begin(), "prog");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    p.ok = parse_command_line(static_cast<int>(argv.size()), argv.data(), options, p.line, p.error);
    return p;
}

TEST(CommandLine, OptionsAndOperandsInAnyOrder) {
    struct Case {
        std::vector<std::string> args;
        bool flag;
        std::string text, letter;
        std::vector<std::string> operands;
    };
    // In "-fx2" the cluster is read letter by letter: f sets the flag, then x needs a value and
    // takes the rest, "2".
    const Case cases[] = {
        {{"a", "--text", "v w", "b"}, false, "v w", "", {"a", "b"}},
        {{"--text=x=y", "a"}, false, "x=y", "", {"a"}},
        {{"--text="}, false, "", "", {}},
        {{"-f", "-x", "1", "a"}, true, "", "1", {"a"}},
        {{"-fx2"}, true, "", "2", {}},
        {{"--other", "-f"}, false, "", "-f", {}},   // a value may begin with a dash
        {{"a", "--", "--flag", "-"}, false, "", "", {"a", "--flag", "-"}},
        {{"-", "--fl"}, true, "", "", {"-"}},   // a unique abbreviation
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        Parsed p = parse(c.args);
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_EQ(p.flag, c.flag);
        EXPECT_EQ(p.text, c.text);
        EXPECT_EQ(p.letter, c.letter);
        EXPECT_EQ(p.line.operands, c.operands);
        EXPECT_FALSE(p.line.help || p.line.version);
    }
}

TEST(CommandLine, RefusalsSayWhichOptionAndWhy) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--nope"}, "unknown option --nope"},
        {{"--nope=1"}, "unknown option --nope=1"},
        {{"-z"}, "unknown option -z"},
        {{"--text"}, "--text needs a value"},
        {{"a", "-x"}, "-x needs a value"},
        {{"--flag=1"}, "unknown option --flag=1"},   // a flag takes no value
        {{"--even", "abc"}, "--even needs an even length"},
    };
    for (const auto& [args, error] : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        Parsed p = parse(args);
        EXPECT_FALSE(p.ok);
        // Only a part of the message has to match, so the parser may put more text around the
        // reason.
        EXPECT_NE(p.error.find(error), std::string::npos) << p.error;
    }
}

TEST(CommandLine, HelpAndVersionStopTheParse) {
    // The unknown --nope after -h would fail the parse if it were read, so ok shows that the parse
    // ended at -h.
    Parsed h = parse({"--text", "a", "-h", "--nope"});
    EXPECT_TRUE(h.ok && h.line.help);
    Parsed v = parse({"a", "--version", "--nope"});
    EXPECT_TRUE(v.ok && v.line.version && !v.line.help);
    // A parse after another starts afresh.
    Parsed again = parse({"b"});
    EXPECT_TRUE(again.ok && !again.line.help && !again.line.version);
    EXPECT_EQ(again.line.operands, std::vector<std::string>{"b"});
}

} // namespace
} // namespace kova
