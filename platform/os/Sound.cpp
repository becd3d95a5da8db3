// SDL2_mixer behind the media player: the audio device is opened once, on first use, with the driver
// SDL chooses (SDL_AUDIODRIVER=dummy plays silently in real time, for tests).
#include "platform/os/Sound.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sys/stat.h>

namespace platform::os {

namespace {

std::mutex gMutex;
// Opening the device takes the mixer's audio lock, under which the finished hook takes gMutex: a lock of
// its own keeps the two from being taken in both orders.
std::mutex gOpenMutex;
bool gReady = false; // guarded by gOpenMutex
// The play that the mixer's finished hook belongs to; 0 while none may report its end.
std::atomic<uint64_t> gPlaying{0};
uint64_t gNextPlay = 1;
std::function<void()> gFinished; // guarded by gMutex

constexpr const char* kSoundFonts[] = {"/usr/share/sounds/sf2/FluidR3_GM.sf2",
                                       "/usr/share/sounds/sf2/default-GM.sf2"};

// Runs on the audio thread: the hook fires on halts too, which Stop announces by clearing gPlaying.
void MusicFinished() {
    if (gPlaying.exchange(0) == 0) return;
    std::function<void()> f;
    {
        std::lock_guard lock(gMutex);
        f = gFinished;
    }
    if (f) f();
}

bool EnsureMixer() {
    std::lock_guard lock(gOpenMutex);
    if (gReady) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_MID);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    if (!std::getenv("SDL_SOUNDFONTS"))
        for (const char* f : kSoundFonts) {
            struct stat st {};
            if (stat(f, &st) == 0) {
                Mix_SetSoundFonts(f);
                break;
            }
        }
    Mix_HookMusicFinished(MusicFinished);
    gReady = true;
    return true;
}

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

std::string SoundErrorText(int32_t Error) {
    switch (Error) {
    case 0:
        return "";
    case SND_ERR_HARDWARE:
        return "The sound device cannot be used. Make sure it is set up and not in use.";
    case SND_ERR_UNSUPPORTED:
        return "The sound device does not support this command.";
    case SND_ERR_FILE_NOT_FOUND:
        return "The specified file cannot be found. Make sure the path and file name are correct.";
    case SND_ERR_NOT_OPEN:
        return "The sound device is not open.";
    case SND_ERR_INVALID_FILE:
        return "The file cannot be played: its format is not supported or it is damaged.";
    default:
        return "Unknown sound device error.";
    }
}

namespace {

uint32_t Be(const std::vector<uint8_t>& d, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | d[at + static_cast<size_t>(i)];
    return v;
}

// A variable-length quantity of at most four bytes; false when the data ends inside it.
bool VarLen(const std::vector<uint8_t>& d, size_t& at, size_t end, uint32_t& v) {
    v = 0;
    for (int i = 0; i < 4; ++i) {
        if (at >= end) return false;
        const uint8_t b = d[at++];
        v = (v << 7) | (b & 0x7F);
        if (!(b & 0x80)) return true;
    }
    return true;
}

struct Tempo {
    uint64_t tick;
    uint32_t usPerQuarter;
};

// Reads one track chunk's events: its last tick, and its tempo changes into Tempos.
uint64_t TrackEnd(const std::vector<uint8_t>& d, size_t at, size_t end, std::vector<Tempo>& Tempos) {
    uint64_t tick = 0;
    uint8_t status = 0;
    while (at < end) {
        uint32_t delta = 0;
        if (!VarLen(d, at, end, delta) || at >= end) break;
        tick += delta;
        if (d[at] & 0x80) status = d[at++];
        if (status == 0xFF) {
            if (at >= end) break;
            const uint8_t type = d[at++];
            uint32_t len = 0;
            if (!VarLen(d, at, end, len) || len > end - at) break;
            if (type == 0x51 && len == 3 && Tempos.size() < 100000) Tempos.push_back({tick, Be(d, at, 3)});
            at += len;
            if (type == 0x2F) break;
        } else if (status == 0xF0 || status == 0xF7) {
            uint32_t len = 0;
            if (!VarLen(d, at, end, len) || len > end - at) break;
            at += len;
        } else if (status >= 0x80) {
            at += (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
        } else {
            break; // data without a status byte
        }
    }
    return tick;
}

} // namespace

int32_t MidiLengthMs(const std::vector<uint8_t>& Data) {
    const auto& d = Data;
    if (d.size() < 14 || d[0] != 'M' || d[1] != 'T' || d[2] != 'h' || d[3] != 'd') return 0;
    const uint32_t headerLength = Be(d, 4, 4);
    const uint32_t tracks = Be(d, 10, 2), division = Be(d, 12, 2);
    if (headerLength < 6 || division == 0) return 0;
    std::vector<Tempo> tempos;
    uint64_t last = 0;
    size_t at = 8 + static_cast<size_t>(headerLength);
    for (uint32_t t = 0; t < tracks && at + 8 <= d.size(); ++t) {
        const uint32_t length = Be(d, at + 4, 4);
        const size_t end = at + 8 + std::min<size_t>(length, d.size() - at - 8);
        if (d[at] == 'M' && d[at + 1] == 'T' && d[at + 2] == 'r' && d[at + 3] == 'k')
            last = std::max(last, TrackEnd(d, at + 8, end, tempos));
        else
            --t; // chunks of other kinds are skipped
        at = end;
    }
    long double ms = 0;
    if (division & 0x8000) {
        const int fps = -static_cast<int8_t>(division >> 8), perFrame = division & 0xFF;
        if (fps <= 0 || perFrame == 0) return 0;
        ms = static_cast<long double>(last) * 1000 / (fps * perFrame);
    } else {
        std::stable_sort(tempos.begin(), tempos.end(),
                         [](const Tempo& a, const Tempo& b) { return a.tick < b.tick; });
        uint64_t tick = 0;
        uint32_t tempo = 500000; // 120 beats a minute until the first change
        for (const Tempo& change : tempos) {
            if (change.tick >= last) break;
            ms += static_cast<long double>(change.tick - tick) * tempo / (division * 1000.0L);
            tick = change.tick;
            tempo = change.usPerQuarter;
        }
        ms += static_cast<long double>(last - tick) * tempo / (division * 1000.0L);
    }
    return ms > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(ms + 0.5L);
}

struct SoundFile::Impl {
    Mix_Music* music = nullptr;
    int32_t midiLength = 0;    // the length of a MIDI file, which the decoder cannot tell
    uint64_t play = 0;         // this file's current play, 0 for none
    int64_t startedAt = 0;     // clock of the start of play, moved on by pauses
    int32_t startPosition = 0; // where the current play started
    int64_t pausedAt = 0;
};

std::unique_ptr<SoundFile> SoundFile::Open(const std::string& FileName, int32_t& Error) {
    struct stat st {};
    if (FileName.empty() || stat(FileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        Error = SND_ERR_FILE_NOT_FOUND;
        return nullptr;
    }
    if (!EnsureMixer()) {
        Error = SND_ERR_HARDWARE;
        return nullptr;
    }
    Mix_Music* m = Mix_LoadMUS(FileName.c_str());
    if (!m) {
        Error = SND_ERR_INVALID_FILE;
        return nullptr;
    }
    std::unique_ptr<SoundFile> f(new SoundFile);
    f->impl_ = std::make_unique<Impl>();
    f->impl_->music = m;
    if (Mix_GetMusicType(m) == MUS_MID) {
        // MIDI files are small; a larger one is measured from its first 16 MB.
        std::ifstream in(FileName, std::ios::binary);
        std::vector<uint8_t> data(static_cast<size_t>(std::min<int64_t>(st.st_size, 16 << 20)));
        in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
        data.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
        f->impl_->midiLength = MidiLengthMs(data);
    }
    Error = 0;
    return f;
}

SoundFile::~SoundFile() {
    Stop();
    Mix_FreeMusic(impl_->music);
}

bool SoundFile::Play(int32_t PositionMs, std::function<void()> Finished, int32_t& Error) {
    Stop();
    {
        std::lock_guard lock(gMutex);
        gFinished = std::move(Finished);
        impl_->play = gNextPlay++;
    }
    gPlaying = impl_->play;
    if (Mix_PlayMusic(impl_->music, 1) != 0) {
        gPlaying = 0;
        impl_->play = 0;
        Error = SND_ERR_HARDWARE;
        return false;
    }
    if (PositionMs > 0) Mix_SetMusicPosition(PositionMs / 1000.0);
    impl_->startedAt = NowMs();
    impl_->startPosition = PositionMs;
    paused_ = false;
    Error = 0;
    return true;
}

void SoundFile::Pause() {
    if (!Playing() || paused_) return;
    Mix_PauseMusic();
    impl_->pausedAt = NowMs();
    paused_ = true;
}

void SoundFile::Resume() {
    if (!paused_) return;
    Mix_ResumeMusic();
    impl_->startedAt += NowMs() - impl_->pausedAt;
    paused_ = false;
}

void SoundFile::Stop() {
    if (impl_->play == 0) return;
    uint64_t expected = impl_->play;
    // Clearing the play first keeps the hook that the halt fires from reporting an end.
    gPlaying.compare_exchange_strong(expected, 0);
    if (Mix_PlayingMusic() || Mix_PausedMusic()) Mix_HaltMusic();
    impl_->play = 0;
    paused_ = false;
}

bool SoundFile::Playing() const { return impl_->play != 0 && gPlaying == impl_->play; }

int32_t SoundFile::LengthMs() const {
    const double seconds = Mix_MusicDuration(impl_->music);
    return seconds > 0 ? static_cast<int32_t>(seconds * 1000.0 + 0.5) : impl_->midiLength;
}

// The decoder's own position where it tells one; otherwise the time played since the start.
int32_t SoundFile::PositionMs() const {
    if (!Playing()) return 0;
    const double seconds = Mix_GetMusicPosition(impl_->music);
    if (seconds >= 0) return static_cast<int32_t>(seconds * 1000.0 + 0.5);
    const int64_t now = paused_ ? impl_->pausedAt : NowMs();
    return impl_->startPosition + static_cast<int32_t>(now - impl_->startedAt);
}

} // namespace platform::os
