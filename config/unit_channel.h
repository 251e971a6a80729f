#pragma once
// How the row handlers send a command to the unit. The link installs the real channel
// (send, wait for the acknowledgement); tests install one that records each command.

namespace kova {

class UnitChannel {
public:
    virtual ~UnitChannel() = default;
    // Sends one command text; 1 when the unit acknowledged it, 0 otherwise.
    virtual int send_command(const char* text) = 0;
};

inline UnitChannel* current_unit_channel = nullptr;
inline void set_unit_channel(UnitChannel* c) { current_unit_channel = c; }

// 0 when no channel is installed.
inline int send_command(const char* text) {
    return current_unit_channel ? current_unit_channel->send_command(text) : 0;
}

} // namespace kova
