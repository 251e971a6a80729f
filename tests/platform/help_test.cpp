// The help file reader and the F1 help viewer.
#include <cstdio>
#include <string>

#include "kit_fixture.h"
#include "platform/kit/help.h"
#include "platform/testing/memory_screen.h"

namespace kova::test {
namespace {

// Gives each test an open help file with known topics, on top of the kit's memory screen and fake
// clock. The base class is set up first and torn down last, so the help file is opened and closed
// while the kit is installed.
class HelpTest : public KitTest {
protected:
    // Kept as a member because a test may rewrite the file under the same name, and TearDown
    // deletes it by that name.
    std::string path;
    void SetUp() override {
        KitTest::SetUp();
        // One file per test: CTest runs the tests of this suite in parallel processes.
        path = std::string(KOVA_BINARY_DIR) + "/help_test_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".hlp";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        // The text packs in the reader's edge cases: a comment before any topic, one header ending
        // in CR LF, a blank line inside a topic that must stay, a comment inside a topic that must
        // go, a blank line at a topic's end that must go, and a chapter without paragraph 1.
        std::fputs("# comment before any topic\n"
                   ".topic 1 1 File menu\r\n"
                   "The File menu.\n"
                   "\n"
                   "Second paragraph line.\n"
                   "# a comment inside\n"
                   "\n"
                   ".topic 1 3 Read from Unit\n"
                   "Reads the unit.\n"
                   ".topic 71 4 Help item\n"
                   "How to get help.\n"
                   ".topic 9 2 No general paragraph\n"
                   "Only paragraph 2.\n",
                   f);
        std::fclose(f);
        // A fatal failure in SetUp makes GoogleTest skip the test body but still run TearDown, so
        // the file is removed either way.
        ASSERT_EQ(help_open(path.c_str()), 1);
    }
    void TearDown() override {
        help_close();
        std::remove(path.c_str());
        KitTest::TearDown();
    }
};

TEST_F(HelpTest, FindsTopicsAndFallsBackToParagraphOne) {
    // Paragraph (1, 7) does not exist and falls back to (1, 1). Chapter 9 has just paragraph 2, so
    // (9, 5) finds nothing: the fallback goes to paragraph 1 and not to whichever paragraph is
    // there.
    struct {
        int chapter, paragraph;
        int found;
        const char* title;
        const char* text;
    } cases[] = {
        {1, 3, 1, "Read from Unit", "Reads the unit.\n"},
        {1, 1, 1, "File menu", "The File menu.\n\nSecond paragraph line.\n"},
        {1, 7, 1, "File menu", "The File menu.\n\nSecond paragraph line.\n"},
        {71, 4, 1, "Help item", "How to get help.\n"},
        {9, 5, 0, "", ""},
        {42, 1, 0, "", ""},
    };
    for (const auto& c : cases) {
        HelpTopic t;
        EXPECT_EQ(help_find(c.chapter, c.paragraph, t), c.found) << c.chapter << "," << c.paragraph;
        if (!c.found) continue;
        EXPECT_STREQ(t.title, c.title);
        EXPECT_STREQ(t.text, c.text);
    }
}

TEST_F(HelpTest, MissingFileIsReported) {
    // SetUp has already opened a good file, so this also shows that a failed open does not leave
    // the earlier one in use.
    EXPECT_EQ(help_open("/nonexistent/kova.hlp"), 0);
    EXPECT_FALSE(help_is_open());
}

TEST_F(HelpTest, LongTopicIsCutToTheBuffer) {
    // Overwrites the file the fixture opened, so it has to be opened again before the new topic
    // can be found. The body is 300 lines of 11 characters, 3300 in all, and must stay longer than
    // HELP_TEXT_SIZE for the cut to happen.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs(".topic 5 1 Long\n", f);
    for (int i = 0; i < 300; ++i) std::fputs("0123456789\n", f);
    std::fclose(f);
    ASSERT_EQ(help_open(path.c_str()), 1);
    HelpTopic t;
    ASSERT_EQ(help_find(5, 1, t), 1);
    // The length does not count the terminating null, so the text holds HELP_TEXT_SIZE characters
    // and the null comes on top.
    EXPECT_EQ(std::string(t.text).size(), static_cast<size_t>(HELP_TEXT_SIZE));
}

TEST_F(HelpTest, F1ShowsTheTopicOfTheCurrentField) {
    const MenuItem items[] = {
        {0, 1, 18, " <Open File>      ", 2, nullptr, 1},
        {1, 1, 18, " <Save File>      ", 2, nullptr, 2},
        {2, 1, 18, " <Read from Unit> ", 2, nullptr, 3},
    };
    // The window's last argument, 1, is the help chapter, and the third item supplies paragraph 3.
    Window w(3, 4, 34, 7, nullptr, 1);
    add_menu_items(w, items, 3);
    watch_waits();
    // The keys are queued before run(), which takes them one by one. Two steps down from the first
    // item reach the third.
    scr.push_key(KEY_DOWN);
    scr.push_key(KEY_DOWN);
    scr.push_key(KEY_F1);     // topic (1, 3)
    scr.push_key(KEY_ESC);    // closes the viewer; the menu keeps running
    scr.push_key(KEY_ENTER);
    EXPECT_EQ(w.run(), 3);
    // One dump per key, taken just before the key is read: 0 and 1 before the Downs, 2 before F1,
    // 3 with the viewer open before Esc, 4 back in the menu before Enter.
    ASSERT_EQ(seen_screens.size(), 5u);
    EXPECT_NE(seen_screens[3].find("Read from Unit"), std::string::npos);
    EXPECT_NE(seen_screens[3].find("Reads the unit."), std::string::npos);
    EXPECT_EQ(seen_screens[4].find("Reads the unit."), std::string::npos);
    EXPECT_NE(seen_screens[4].find("<Read from Unit>"), std::string::npos);
    EXPECT_FALSE(scr.contains("Reads the unit."));
}

TEST_F(HelpTest, MissingChapterShowsANotice) {
    // No topic in the fixture's file has chapter 42, so there is no paragraph 1 to fall back to
    // either.
    Window w(3, 4, 20, 3, nullptr, 42);
    w.add_field(FieldSpec{.kind = FIELD_BUTTON, .text = "OK"});
    watch_waits();
    scr.push_key(KEY_F1);
    w.run();
    // Looks through the recorded dumps, since the notice need not still be on the screen once
    // run() has returned.
    EXPECT_TRUE(ever_seen("No help is available for this topic."));
}

TEST(Cp437, GlyphsOfTheCharactersTheKitDraws) {
    EXPECT_EQ(cp437_to_unicode(CH_CHECK), U'\u221A');
    EXPECT_EQ(cp437_to_unicode(CH_BOX_TL), U'\u250C');
    EXPECT_EQ(cp437_to_unicode(CH_BOX_H), U'\u2500');
    EXPECT_EQ(cp437_to_unicode(CH_SCROLL_TRACK), U'\u2591');
    EXPECT_EQ(cp437_to_unicode('A'), U'A');
    // Code 0 maps to a space, so an empty cell does not put a null character into the text.
    EXPECT_EQ(cp437_to_unicode(0x00), U' ');
}

TEST(MemoryScreenTest, DumpAndClipping) {
    MemoryScreen s;
    // Columns 78 and 79 take "a" and "b", and "c" falls off. The 78 blanks and "ab" expected below
    // make up a full row of 80.
    s.put_text(78, 0, "abc", 0x1F);        // cut at the right edge
    // Both positions lie just outside the screen and must be dropped. If column -1 were moved to
    // column 0, the x would spoil the first row's check.
    s.put(-1, 0, 'x', 0x1F);
    s.put(0, 25, 'x', 0x1F);
    s.put(0, 1, CH_BOX_TL, 0x0F);
    std::string d = s.dump();
    EXPECT_EQ(d.substr(0, d.find('\n')), std::string(78, ' ') + "ab");
    EXPECT_NE(d.find("\u250C"), std::string::npos);
    // Reading outside the screen answers with a blank cell.
    EXPECT_EQ(s.at(100, 100).ch, ' ');
}

} // namespace
} // namespace kova::test

namespace kova::test {
namespace {

TEST(Cp437, Utf8TextBecomesPcCharacters) {
    // Three UTF-8 bytes can become one PC character, as E2 94 80 becomes C4. A character the set
    // lacks, a cut sequence and a stray byte each become a single question mark, and a tab becomes
    // one space.
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"plain", "plain"},
        {"tab\there", "tab here"},
        {"\xE2\x94\x80\xE2\x88\x9A", "\xC4\xFB"},   // box line, check mark
        {"caf\xC3\xA9", "caf\x82"},
        {"\xE2\x82\xAC", "?"},                       // no euro sign in the set
        {"bad\xC3", "bad?"},                          // cut sequence
        {"\xFF" "x", "?x"},
    };
    for (const auto& c : cases) {
        char out[32];
        utf8_to_cp437(c.in, out, sizeof out);
        EXPECT_STREQ(out, c.out) << c.in;
    }
    // Four bytes hold three characters and the terminating null, so "abcdef" is cut to "abc".
    char small[4];
    utf8_to_cp437("abcdef", small, sizeof small);
    EXPECT_STREQ(small, "abc");
}

} // namespace
} // namespace kova::test
