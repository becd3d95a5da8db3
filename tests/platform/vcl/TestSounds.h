// Small sound files made in memory for the tests of the media player and the playlist, and SDL's dummy
// audio driver, which plays in real time without a sound card.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace vcltest::sounds {

// SDL's dummy audio driver plays in real time without a sound card; chosen before the first sound opens.
inline const bool gDummyAudio = [] { return setenv("SDL_AUDIODRIVER", "dummy", 1) == 0; }();

inline void Put(std::vector<uint8_t>& out, uint32_t v, int bytes, bool bigEndian = false) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(v >> (bigEndian ? 8 * (bytes - 1 - i) : 8 * i)));
}

inline void Write(const std::string& path, const std::vector<uint8_t>& data) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

// A 16-bit mono WAV of a 440 Hz tone.
inline std::vector<uint8_t> Wav(int32_t ms) {
    const uint32_t rate = 22050, samples = rate * uint32_t(ms) / 1000;
    std::vector<uint8_t> d;
    d.insert(d.end(), {'R', 'I', 'F', 'F'});
    Put(d, 36 + samples * 2, 4);
    d.insert(d.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put(d, 16, 4);
    Put(d, 1, 2);
    Put(d, 1, 2);
    Put(d, rate, 4);
    Put(d, rate * 2, 4);
    Put(d, 2, 2);
    Put(d, 16, 2);
    d.insert(d.end(), {'d', 'a', 't', 'a'});
    Put(d, samples * 2, 4);
    for (uint32_t i = 0; i < samples; ++i)
        Put(d, uint16_t(int16_t(8000 * std::sin(2 * 3.14159265 * 440 * i / rate))), 2);
    return d;
}

// A MIDI file with one half-second note (96 ticks per quarter note at the default 120 beats a minute).
inline std::vector<uint8_t> Midi() {
    std::vector<uint8_t> d{'M', 'T', 'h', 'd'};
    Put(d, 6, 4, true);
    Put(d, 0, 2, true);
    Put(d, 1, 2, true);
    Put(d, 96, 2, true);
    const std::vector<uint8_t> track{0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00};
    d.insert(d.end(), {'M', 'T', 'r', 'k'});
    Put(d, uint32_t(track.size()), 4, true);
    d.insert(d.end(), track.begin(), track.end());
    return d;
}

// Twelve silent MPEG-1 layer III frames (128 kbit/s, 44.1 kHz, mono): about 0.31 s.
inline std::vector<uint8_t> Mp3() {
    std::vector<uint8_t> d;
    for (int f = 0; f < 12; ++f) {
        d.insert(d.end(), {0xFF, 0xFB, 0x90, 0xC4});
        d.resize(d.size() + 417 - 4, 0);
    }
    return d;
}

} // namespace vcltest::sounds
