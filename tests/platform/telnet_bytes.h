#pragma once
// Byte strings written as lists of numbers, for the telnet framing's tests.
#include <initializer_list>
#include <string>

namespace kova::test {

inline std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s.push_back(static_cast<char>(c));
    return s;
}

} // namespace kova::test
