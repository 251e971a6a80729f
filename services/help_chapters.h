#pragma once
// The chapters of the help file, one name each: a window carries its chapter and F1 shows
// (chapter, current field + 1). The numbers are the help file's, see help/*.txt.
namespace kova {

constexpr int HELP_CHAPTER_FILE_MENU = 1;
constexpr int HELP_CHAPTER_READ_FILE = 2;
constexpr int HELP_CHAPTER_SAVE_FILE = 3;
constexpr int HELP_CHAPTER_PRINT = 4;
constexpr int HELP_CHAPTER_EXIT = 5;
constexpr int HELP_CHAPTER_EDIT_MENU = 6;
constexpr int HELP_CHAPTER_SYSTEM = 7;
constexpr int HELP_CHAPTER_RS232_SPEED = 9;
constexpr int HELP_CHAPTER_HOLIDAYS = 10;
constexpr int HELP_CHAPTER_USERS = 11;
constexpr int HELP_CHAPTER_ALLS_WELL = 12;
constexpr int HELP_CHAPTER_PANIC_KEY = 14;
constexpr int HELP_CHAPTER_LOW_BATTERY = 16;
constexpr int HELP_CHAPTER_POWER_LOSS = 18;
constexpr int HELP_CHAPTER_HIGH_TEMPERATURE = 20;
constexpr int HELP_CHAPTER_PHONE = 22;
constexpr int HELP_CHAPTER_TAP_PAGING = 23;
constexpr int HELP_CHAPTER_RADIO = 25;
constexpr int HELP_CHAPTER_TWO_TONE_TIMING = 26;
constexpr int HELP_CHAPTER_POCSAG_FORMAT = 27;
constexpr int HELP_CHAPTER_VOICE_CLOCK = 28;
constexpr int HELP_CHAPTER_MESSAGE_LENGTH = 30;
constexpr int HELP_CHAPTER_DATE_TIME = 31;
constexpr int HELP_CHAPTER_IO_MENU = 32;
constexpr int HELP_CHAPTER_DIGITAL_LIST = 33;
constexpr int HELP_CHAPTER_DIGITAL = 34;
constexpr int HELP_CHAPTER_ANALOG_LIST = 37;
constexpr int HELP_CHAPTER_ANALOG = 38;
constexpr int HELP_CHAPTER_COUNTER_LIST = 42;
constexpr int HELP_CHAPTER_COUNTER = 43;
constexpr int HELP_CHAPTER_RUNTIME_LIST = 46;
constexpr int HELP_CHAPTER_RUNTIME = 47;
constexpr int HELP_CHAPTER_CALL_LISTS = 50;
constexpr int HELP_CHAPTER_CALL_LIST_SETUP = 51;
constexpr int HELP_CHAPTER_CALL_LIST = 55;
constexpr int HELP_CHAPTER_CALL_TYPE = 56;
constexpr int HELP_CHAPTER_PORTS = 69;
constexpr int HELP_CHAPTER_VOICE_MESSAGES = 70;
constexpr int HELP_CHAPTER_MAIN = 71;   // the main window and its menu bar
constexpr int HELP_CHAPTER_WRITE_UNIT = 72;

} // namespace kova
