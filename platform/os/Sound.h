// Sound files played through SDL2_mixer: WAV, MP3 and MIDI (with the Debian General MIDI soundfont).
// One file plays at a time in the process, as the mixer has one music channel; the end of play is
// reported from the audio thread through a callback that must only post a message.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::os {

// Error numbers of the sound device, with the platform's multimedia numbering.
constexpr int32_t SND_ERR_HARDWARE = 262;
constexpr int32_t SND_ERR_UNSUPPORTED = 274;
constexpr int32_t SND_ERR_FILE_NOT_FOUND = 275;
constexpr int32_t SND_ERR_NOT_OPEN = 289;
constexpr int32_t SND_ERR_INVALID_FILE = 296;
// The text for an error number ("" for 0).
std::string SoundErrorText(int32_t Error);

// The playing time of a Standard MIDI File image (its last event, through the tempo changes), in
// milliseconds; 0 for data that is not a MIDI file. Damaged data ends the reading where it breaks.
int32_t MidiLengthMs(const std::vector<uint8_t>& Data);

class SoundFile {
  public:
    // Opens FileName; null with Error set when it cannot be played.
    static std::unique_ptr<SoundFile> Open(const std::string& FileName, int32_t& Error);
    ~SoundFile();
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    // Starts playing at PositionMs; Finished runs on the audio thread when this play reaches the end
    // (not when it is stopped). False with Error set when the mixer refuses.
    bool Play(int32_t PositionMs, std::function<void()> Finished, int32_t& Error);
    void Pause();
    void Resume();
    void Stop();
    bool Playing() const;
    bool Paused() const { return paused_; }
    // Milliseconds; the length is 0 when the decoder cannot tell it.
    int32_t LengthMs() const;
    int32_t PositionMs() const;

  private:
    SoundFile() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool paused_ = false;
};

} // namespace platform::os
