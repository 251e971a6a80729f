#pragma once
// The user and TAP terminal passwords of the configuration image as asterisks for the
// length of a scope, so that what the row handlers write meanwhile (a transfer log, a
// printed comparison) does not give the unit's codes away. The image is whole again when
// the scope ends.
#include <cstring>

#include "config/config_image.h"

namespace kova {

class MaskedPasswords {
public:
    MaskedPasswords() {
        for (int u = 0; u < USER_COUNT; ++u) {
            std::memcpy(users_[u], config.users[u].password, sizeof users_[u]);
            mask(config.users[u].password, sizeof users_[u]);
        }
        for (int t = 0; t < TAP_COUNT; ++t) {
            std::memcpy(taps_[t], config.tap[t].password, sizeof taps_[t]);
            mask(config.tap[t].password, sizeof taps_[t]);
        }
    }
    ~MaskedPasswords() {
        for (int u = 0; u < USER_COUNT; ++u)
            std::memcpy(config.users[u].password, users_[u], sizeof users_[u]);
        for (int t = 0; t < TAP_COUNT; ++t)
            std::memcpy(config.tap[t].password, taps_[t], sizeof taps_[t]);
    }
    MaskedPasswords(const MaskedPasswords&) = delete;
    MaskedPasswords& operator=(const MaskedPasswords&) = delete;

private:
    // Within the field even when it holds no terminator.
    static void mask(char* s, std::size_t size) {
        for (std::size_t k = 0; k < size && s[k]; ++k) s[k] = '*';
    }
    char users_[USER_COUNT][sizeof config.users[0].password];
    char taps_[TAP_COUNT][sizeof config.tap[0].password];
};

} // namespace kova
