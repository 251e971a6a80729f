#pragma once
// Tests name the parameter table's rows instead of numbering them, so that a row added to
// the table moves no test.
#include <string_view>

#include "config/param_table.h"

namespace kova::test {

// The row of a label (of a code, for a row without label), the nth such in table order.
// A name the table does not have is no constant expression: the test does not compile.
consteval int row(std::string_view key, int nth = 1) {
    const int r = param_rows::find(key, nth);
    if (r < 0) throw "no row of that label or code";
    return r;
}

} // namespace kova::test
