// SDL2_mixer behind the media player: the audio device is opened once, on first use, with the driver
// SDL chooses (SDL_AUDIODRIVER=dummy plays silently in real time, for tests).
#include "platform/os/Sound.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>

namespace platform::os {

namespace {

std::mutex gMutex;
bool gReady = false;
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
    std::lock_guard lock(gMutex);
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

struct SoundFile::Impl {
    Mix_Music* music = nullptr;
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
    return seconds > 0 ? static_cast<int32_t>(seconds * 1000.0 + 0.5) : 0;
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
