// The JSON importer over arbitrary text. What it accepts it must give back: the export of an
// imported configuration imports again to the same export.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "config/config_image.h"
#include "files/settings_diff.h"
#include "files/settings_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kova;
    const JsonImport first = import_settings_json(std::string(reinterpret_cast<const char*>(data), size));
    if (!first.ok) {
        if (first.error.empty() || printable_text(first.error) != first.error) std::abort();
        return 0;
    }
    const std::string exported = export_settings_json(true);
    const JsonImport again = import_settings_json(exported);
    if (!again.ok || export_settings_json(true) != exported) std::abort();
    return 0;
}
