// The length of MIDI files, which the mixer's MIDI decoder cannot tell: ticks through the tempo map.
#include <gtest/gtest.h>

#include "platform/os/Sound.h"

namespace {

// A format-0 file with one track of Events (delta times included), Division ticks per quarter note.
std::vector<uint8_t> Smf(uint16_t Division, const std::vector<uint8_t>& Events) {
    std::vector<uint8_t> d{
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, uint8_t(Division >> 8), uint8_t(Division)};
    std::vector<uint8_t> track = Events;
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    const uint32_t n = uint32_t(track.size());
    d.insert(d.end(), {'M', 'T', 'r', 'k', uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    d.insert(d.end(), track.begin(), track.end());
    return d;
}

} // namespace

TEST(MidiLengthMs, TicksThroughTheTempoMap) {
    const std::vector<uint8_t> note{0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0}; // 96 ticks
    std::vector<uint8_t> faster{0x00, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90};   // 250000 us a quarter
    faster.insert(faster.end(), note.begin(), note.end());
    std::vector<uint8_t> running{0x00, 0x90, 60,   100, 0x30, 62,
                                 100,  0x81, 0x10, 60,  0}; // running status, 2-byte delta
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        int32_t ms;
    } cases[] = {
        {"default tempo", Smf(96, note), 500},
        {"tempo change", Smf(96, faster), 250},
        {"running status", Smf(96, running), 1000},
        {"SMPTE 25 fps x 40", Smf(uint16_t(0xE728), {0x83, 0x74, 0x90, 60, 100}), 500},
        {"not MIDI", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
        {"empty", {}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::os::MidiLengthMs(c.data), c.ms) << c.what;
    // Damaged data: every prefix of a file reads without running past its end.
    const std::vector<uint8_t> whole = Smf(96, faster);
    for (size_t n = 0; n <= whole.size(); ++n) {
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(n));
        EXPECT_LE(platform::os::MidiLengthMs(cut), 250);
    }
}
