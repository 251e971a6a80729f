// Writes the seed corpora of the fuzz targets from the test fixtures, the sample
// configuration and the help sources: settings files and help files cut into pieces small
// enough to mutate quickly, unit replies, journals, command streams and command lines.
// Usage: fuzz_make_seeds SOURCE_DIR CORPUS_DIR
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config/config_image.h"
#include "config/handler_mode.h"
#include "files/journal.h"
#include "files/settings_file.h"
#include "files/settings_json.h"
#include "fuzz/fuzz_support.h"
#include "tools/unitsim/unit_model.h"

namespace fs = std::filesystem;
using namespace kova;

namespace {

void put(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

std::vector<std::string> lines_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
    return lines;
}

// A settings file as pieces: its system block (type, version, options) followed by
// lines_per_piece lines of the rest, so that each piece reads under the file's version.
void settings_seeds(const fs::path& file, const fs::path& dir) {
    const std::vector<std::string> lines = lines_of(file);
    std::size_t head_end = 3;   // up to the heading after the system block
    while (head_end < lines.size() && lines[head_end].rfind("** ", 0) != 0) ++head_end;
    std::string head;
    for (std::size_t k = 0; k < head_end; ++k) head += lines[k];
    const std::size_t lines_per_piece = 40;
    for (std::size_t start = head_end; start < lines.size(); start += lines_per_piece) {
        std::string piece = head;
        for (std::size_t k = start; k < lines.size() && k < start + lines_per_piece; ++k) piece += lines[k];
        put(dir / (file.stem().string() + "_" + std::to_string(start)), piece);
    }
}

// A settings file's export as pieces: its identity and some 100 parameters each.
void json_seeds(const fs::path& file, const fs::path& dir) {
    reset_config_image();
    if (!read_settings_file(file.string().c_str())) return;
    std::vector<std::string> lines;
    std::string head, line;
    std::istringstream in(export_settings_json(true));
    while (std::getline(in, line)) {
        if (head.find("\"parameters\"") == std::string::npos) {
            head += line + "\n";
        } else if (line.rfind("    \"", 0) == 0) {
            if (line.back() == ',') line.pop_back();
            lines.push_back(line);
        }
    }
    for (std::size_t start = 0; start < lines.size(); start += 100) {
        std::string piece = head;
        for (std::size_t k = start; k < lines.size() && k < start + 100; ++k)
            piece += lines[k] + (k + 1 < lines.size() && k + 1 < start + 100 ? ",\n" : "\n");
        put(dir / (file.stem().string() + "_" + std::to_string(start)), piece + "  }\n}\n");
    }
}

// A help source as pieces of a few topics each.
void help_seeds(const fs::path& file, const fs::path& dir) {
    std::string piece;
    int topics = 0, pieces = 0;
    for (const std::string& line : lines_of(file)) {
        if (line.rfind(".topic ", 0) == 0 && ++topics % 4 == 0) {
            put(dir / (file.stem().string() + "_" + std::to_string(pieces++)), piece);
            piece.clear();
        }
        piece += line;
    }
    put(dir / (file.stem().string() + "_" + std::to_string(pieces)), piece);
}

// The query the program sends for a call, built from the simulator's index shapes.
std::string query_for(const fuzz::ReadCall& c, double version) {
    const sim::RowIndexShape shape = sim::row_index_shape(c.row, version);
    char text[32];
    int n = std::snprintf(text, sizeof text, "%s", ParamTable[c.row].code);
    if (shape.digits1 > 0) n += std::snprintf(text + n, sizeof text - n, "%0*d", shape.digits1, c.index1);
    if (shape.digits2 > 0) std::snprintf(text + n, sizeof text - n, "%0*d", shape.digits2, c.index2);
    return std::string(text) + "?";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SOURCE_DIR CORPUS_DIR\n", argv[0]);
        return 2;
    }
    const fs::path source = argv[1], corpus = argv[2];
    for (const char* d : {"settings_file", "settings_json", "help_file", "unit_reply", "journal", "telnet_codec",
                          "reply_lines", "unitsim_commands", "unitsim_options"})
        fs::create_directories(corpus / d);
    // A server's opening, its answer to the speed, a notification and a reply with an
    // escaped 0xFF, each behind the byte that chooses where reads end.
    static const char opening[] = "\x03\xFF\xFB\x03\xFF\xFD\x03\xFF\xFB\x01\xFF\xFE\x01\xFF\xFD\x00\xFF\xFB"
                                  "\x00\xFF\xFD,\xFF\xFA,e\x00\x00K\x00\xFF\xF0\xFF\xFA,k\x30\xFF\xF0";
    static const char answer[] = "\x00" "12\xFF\xFF" "3\r\xFF\xFA,p\x01\xFF\xF0";
    put(corpus / "telnet_codec" / "opening", std::string(opening, sizeof opening - 1));
    put(corpus / "telnet_codec" / "reply", std::string(answer, sizeof answer - 1));
    // A reply piece, its line released and read, a long unended piece taken by a time-out,
    // read, and the rest dropped.
    static const char buffer_calls[] = "\x0c" "12\r" "\x02" "\x3a" "\x07" "\x03" "\x3a" "\x05";
    put(corpus / "reply_lines" / "calls", std::string(buffer_calls, sizeof buffer_calls - 1));

    for (const auto& e : fs::directory_iterator(source / "tests/files/fixtures"))
        if (e.path().extension() == ".cfg") settings_seeds(e.path(), corpus / "settings_file");
    settings_seeds(source / "examples/demo_unit.cfg", corpus / "settings_file");
    // Each valid seed is a whole import: two generations are enough to start from.
    for (const char* f : {"rich_1x.cfg", "rich_3x.cfg"}) json_seeds(source / "tests/files/fixtures" / f, corpus / "settings_json");
    for (const auto& e : fs::directory_iterator(source / "help"))
        if (e.path().extension() == ".txt") help_seeds(e.path(), corpus / "help_file");

    const std::vector<fuzz::ReadCall> calls = fuzz::read_calls();
    sim::UnitModel unit;
    char why[200] = "";
    const std::string rich = (source / "tests/files/fixtures/rich_3x.cfg").string();
    if (!unit.load(rich.c_str(), why, sizeof why)) {
        std::fprintf(stderr, "cannot load %s: %s\n", rich.c_str(), why);
        return 1;
    }
    const double version = unit.version_number();

    // One reply seed per call: what the simulated unit answers to its query.
    std::string queries;
    char reply[sim::SIM_REPLY_SIZE];
    for (std::size_t k = 0; k < calls.size(); ++k) {
        const std::string q = query_for(calls[k], version);
        queries += q + "\r";
        if (!ParamTable[calls[k].row].code[0]) continue;
        const int n = unit.handle_line(q.c_str(), reply, sizeof reply);
        std::string seed = {'\x02', '\xFF', '\x03', static_cast<char>(k & 0xFF), static_cast<char>(k >> 8)};
        seed.append(reply, static_cast<std::size_t>(n));
        put(corpus / "unit_reply" / ("call" + std::to_string(k)), seed);
    }

    // Command streams: the Write ALL commands of the fixture in pieces, then every query.
    std::ifstream commands(source / "tests/config/fixtures/write_all_3x.txt");
    std::string line, piece;
    int pieces = 0;
    for (int count = 1; std::getline(commands, line); ++count) {
        piece += "\r\r" + line + "\r";
        if (count % 100 == 0) {
            put(corpus / "unitsim_commands" / ("write" + std::to_string(pieces++)), "\x02" + piece);
            piece.clear();
        }
    }
    if (!piece.empty()) put(corpus / "unitsim_commands" / ("write" + std::to_string(pieces)), "\x02" + piece);
    put(corpus / "unitsim_commands" / "queries", "\x02" + queries);
    put(corpus / "unitsim_commands" / "voice_clock",
        std::string("\x02") + "000\r002?\r003?\r004?\r21105\r\xFF" "216\r21005?\r21203\r215?\r"
                              "100?\r101?\r100122426\r1012359\r001\r");

    // Journals: the header and one entry per call, a few hundred entries to a file.
    for (std::size_t start = 0; start < calls.size(); start += 300) {
        const fs::path file = corpus / "journal" / ("journal" + std::to_string(start / 300));
        set_journal_path(file.string().c_str());
        if (!create_journal()) return 1;
        for (std::size_t k = start; k < calls.size() && k < start + 300; ++k)
            if (ParamTable[calls[k].row].code[0])
                add_journal_entry(ParamTable[calls[k].row].code, calls[k].index1, calls[k].index2);
    }
    set_journal_path(nullptr);

    // Command lines, arguments separated by NUL.
    using namespace std::string_literals;
    const std::string argument_lists[] = {
        "--speed\0" "9600\0" "--follow-baud\0" "--type\0" "M8420\0" "--firmware\0" "2.10"s,
        "--options\0" "0x0004\0" "--voice-memory\0" "999\0" "--nak\0" "175\0" "--drop-every\0" "7"s,
        "--stop-after\0" "40\0" "--char-delay-us\0" "500\0" "--bit-time\0" "--verbose"s,
        "--load\0" "demo.cfg\0" "--save\0" "out.cfg\0" "--help"s,
    };
    int k = 0;
    for (const std::string& a : argument_lists)
        put(corpus / "unitsim_options" / ("args" + std::to_string(k++)), a);
    return 0;
}
