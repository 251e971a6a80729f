#pragma once
// Settings as JSON for other tools: the unit's identity and every parameter by name.
//
//   {"format": "kova-settings 1",
//    "identity": {"type": "M8420", "version": "3.10", "options": 1023,
//                 "option_bits": ["0x0001", "0x0002", ...]},
//    "passwords": "masked" | "included",
//    "parameters": {"SYSTEM TYPE": "M8420", "MENU TIMEOUT": 5, "IO MODE[5]": 1, ...}}
//
// Values the file writes as numbers (counts, choices, delays, analog values) are JSON
// numbers, everything else strings with the text the file shows. Passwords are asterisks
// unless included; an export with masked passwords cannot be imported with them.
#include <cstddef>
#include <string>
#include <vector>

#include "files/settings_diff.h"

namespace kova {

// The image in memory as JSON text (two-blank indents, a line end at the end).
std::string export_settings_json(bool with_passwords);

// Replaces the image in memory by the configuration the JSON text gives: a fresh image of
// the identity given, each parameter set as apply_assignments sets it. On refusal, error
// names the JSON path ("$.parameters[\"MENU TIMEOUT\"]: ...") and the image is fresh.
struct JsonImport {
    bool ok = false;
    std::string error;
    std::vector<std::string> notes;
};
JsonImport import_settings_json(const std::string& text);

// No export comes near this (one of the largest configurations is under 1 MB); a larger
// input is refused before it is read whole or parsed.
constexpr std::size_t JSON_IMPORT_MAX_BYTES = std::size_t{16} << 20;
// The refusal of a larger input: "refused: over 16 MB (16777216 bytes); ...".
std::string json_size_refusal();

// The differences as JSON: {"differences": [{"param": NAME, "a": VALUE, "b": VALUE}, ...]}
// with null for the side that has no such line.
std::string differences_json(const std::vector<SettingsDifference>& diffs);

} // namespace kova
