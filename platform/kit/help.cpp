/*
 * Loads a text file of help topics into memory and shows one topic at a time in a scrolling
 * window. Opening reads the file line by line, converts it to the screen's CP437 characters and
 * fills a shared index, which stays until the next open or close. Lookups search that index and
 * copy the result into a caller's fixed-size record. The viewer works on such a copy, so a topic
 * without an entry still gives it a notice to show.
 */
#include "platform/kit/help.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kit/kit.h"
#include "platform/term/screen.h"

namespace kova {

namespace {

struct TopicIndex {
    int chapter;
    int paragraph;
    std::string title;
    std::string text;
};

std::vector<TopicIndex> topics;
bool opened = false;

// Copies at most size - 1 bytes and always terminates; size must be at least 1, since size - 1
// would wrap at 0.
void cut_copy(char* out, size_t size, const std::string& s) {
    size_t n = s.size() < size - 1 ? s.size() : size - 1;
    std::memcpy(out, s.data(), n);
    out[n] = '\0';
}

// ".topic C P Title": 1 with the parts filled, 0 when the line is no topic line.
int parse_topic_line(const std::string& line, int& chapter, int& paragraph, std::string& title) {
    // A line shorter than the seven-character prefix compares unequal, so the pointer arithmetic
    // below stays inside the string. ".topic 3 2 Printing" gives 3, 2 and "Printing".
    if (line.compare(0, 7, ".topic ") != 0) return 0;
    const char* p = line.c_str() + 7;
    char* end = nullptr;
    long c = std::strtol(p, &end, 10);
    // strtol leaves end at its start when it finds no digits, which is how a missing number is
    // told from a 0.
    if (end == p) return 0;
    p = end;
    long para = std::strtol(p, &end, 10);
    if (end == p) return 0;
    p = end;
    while (*p == ' ' || *p == '\t') ++p;
    chapter = static_cast<int>(c);
    paragraph = static_cast<int>(para);
    title = p;
    return 1;
}

// A linear search in file order, so the first of two topics with the same numbers wins. The
// pointer is good until the index changes.
const TopicIndex* lookup(int chapter, int paragraph) {
    for (const auto& t : topics)
        if (t.chapter == chapter && t.paragraph == paragraph) return &t;
    return nullptr;
}

} // namespace

int help_open(const char* path) {
    // Dropping the old index first means that a failed open leaves no topics and the closed state.
    help_close();
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return 0;
    std::string line;
    TopicIndex* current = nullptr;
    int ch;
    bool ok = true;
    // Files one complete line: a '#' line is skipped even inside a topic, a topic line starts a
    // new entry, and other lines join the current entry. Text before the first topic line is
    // dropped.
    auto finish_line = [&]() {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        int c, p;
        std::string title;
        if (!line.empty() && line[0] == '#') {
            // comment
        } else if (parse_topic_line(line, c, p, title)) {
            // A CP437 character takes one byte and a UTF-8 one at least one, so the source length
            // plus the terminator is room enough.
            std::vector<char> pc(title.size() + 1);
            utf8_to_cp437(title.c_str(), pc.data(), static_cast<int>(pc.size()));
            topics.push_back(TopicIndex{c, p, pc.data(), std::string()});
            // push_back may move the entries, so the pointer is taken afresh after each one.
            current = &topics.back();
        } else if (current) {
            std::vector<char> pc(line.size() + 1);
            utf8_to_cp437(line.c_str(), pc.data(), static_cast<int>(pc.size()));
            current->text += pc.data();
            current->text += '\n';
        }
        line.clear();
    };
    while ((ch = std::fgetc(f)) != EOF) {
        if (ch == '\n') finish_line();
        else line += static_cast<char>(ch);
    }
    if (std::ferror(f)) ok = false;
    // The last line may lack a newline and would otherwise be lost.
    if (!line.empty()) finish_line();
    std::fclose(f);
    if (!ok) {
        topics.clear();
        return 0;
    }
    // Trailing blank lines of a topic are layout of the source file, not text.
    for (auto& t : topics)
        while (t.text.size() >= 2 && t.text[t.text.size() - 1] == '\n' && t.text[t.text.size() - 2] == '\n')
            t.text.pop_back();
    opened = true;
    return 1;
}

void help_close() {
    topics.clear();
    opened = false;
}

bool help_is_open() { return opened; }

// The record gets the numbers of the topic actually found, so after a fallback paragraph reads 1.
// When 0 is returned the record is untouched.
int help_find(int chapter, int paragraph, HelpTopic& topic) {
    const TopicIndex* t = lookup(chapter, paragraph);
    if (!t) t = lookup(chapter, 1);
    if (!t) return 0;
    topic.chapter = t->chapter;
    topic.paragraph = t->paragraph;
    cut_copy(topic.title, sizeof topic.title, t->title);
    cut_copy(topic.text, sizeof topic.text, t->text);
    return 1;
}

void help_show(int chapter, int paragraph, const char* appendix) {
    static bool showing = false;   // F1 inside the viewer does not open another one
    if (showing || !screen()) return;
    showing = true;
    // Static, like the line tables below, which point into its text; the showing flag keeps a
    // nested call from overwriting them.
    static HelpTopic topic;
    if (!help_find(chapter, paragraph, topic)) {
        topic = HelpTopic{};
        std::snprintf(topic.title, sizeof topic.title, "HELP");
        std::snprintf(topic.text, sizeof topic.text, "No help is available for this topic.");
    }
    if (appendix && *appendix) {
        const std::size_t used = std::strlen(topic.text);
        const bool line_ended = used > 0 && topic.text[used - 1] == '\n';
        // One newline is added after a finished line and two after an unfinished one, so a blank
        // line separates the appendix either way. What does not fit is cut.
        std::snprintf(topic.text + used, sizeof topic.text - used, "%s\n%s", line_ended ? "" : "\n", appendix);
    }
    // Split into lines.
    const int max_lines = 200;
    static const char* lines[max_lines];
    static int lens[max_lines];
    int nlines = 0;
    // Records where each line starts and its length, as the text is not split by terminators. A
    // final newline adds no empty line, and lines past the table's end are not shown.
    for (const char* p = topic.text; *p && nlines < max_lines;) {
        const char* e = std::strchr(p, '\n');
        int n = e ? static_cast<int>(e - p) : static_cast<int>(std::strlen(p));
        lines[nlines] = p;
        lens[nlines++] = n;
        p += n + (e ? 1 : 0);
    }
    const int width = 72, height = 17;
    Window w(3, 3, width, height, topic.title, 0);
    w.open();
    // span is the largest top line: 20 lines in a height of 17 give 3, and a text that fits gives
    // 0, which disables scrolling.
    int top = 0, span = nlines > height ? nlines - height : 0;
    for (;;) {
        Screen* s = screen();
        s->fill(w.interior_col(), w.interior_row(), width, height, ' ', ATTR_PLAIN);
        for (int i = 0; i < height && top + i < nlines; ++i) {
            // Text starts one column in and stops one short of the right edge, so at most 70
            // characters of a line appear.
            int n = lens[top + i] < width - 2 ? lens[top + i] : width - 2;
            for (int c = 0; c < n; ++c)
                s->put(w.interior_col() + 1 + c, w.interior_row() + i, static_cast<std::uint8_t>(lines[top + i][c]),
                       ATTR_PLAIN);
        }
        w.show_prompt(span > 0 ? "<ESC> to exit, arrows to scroll" : "<ESC> to exit");
        int key = kit_get_key();
        // A negative key means input has closed; without this exit the loop would never end.
        if (key < 0 || key == KEY_ESC || key == KEY_ENTER) break;
        if (key == KEY_UP && top > 0) --top;
        else if (key == KEY_DOWN && top < span) ++top;
        else if (key == KEY_PGUP) top = top > height ? top - height : 0;
        else if (key == KEY_PGDN) top = top + height < span ? top + height : span;
        else if (key == KEY_HOME) top = 0;
        else if (key == KEY_END) top = span;
    }
    w.close();
    showing = false;
}

} // namespace kova
