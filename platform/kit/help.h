#pragma once
// The help file (kova.hlp, format in help/FORMAT.md) and the help viewer window.
// Topics are addressed by (chapter, paragraph); a missing paragraph falls back to
// paragraph 1 of its chapter.

namespace kova {

constexpr int HELP_TEXT_SIZE = 2000;   // longest topic text shown; longer ones are cut

struct HelpTopic {
    int chapter = 0;
    int paragraph = 0;
    char title[71] = "";
    char text[HELP_TEXT_SIZE + 1] = "";   // lines separated by '\n'
};

// Opens and indexes the help file. 1 success, 0 when it cannot be read.
int help_open(const char* path);
void help_close();
bool help_is_open();
// Fills topic with (chapter, paragraph), or paragraph 1 of the chapter when that
// paragraph is missing. 1 found, 0 nothing for the chapter.
int help_find(int chapter, int paragraph, HelpTopic& topic);
// Shows the topic in the help viewer window until Esc (or Enter); a missing chapter
// shows a short notice instead. Does nothing without a screen. appendix (PC characters,
// lines separated by '\n') follows the topic's text after a blank line: what only the
// running program knows, such as the devices the ports stand for.
void help_show(int chapter, int paragraph, const char* appendix = nullptr);

} // namespace kova
