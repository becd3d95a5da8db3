// The SDL2 and SDL2_mixer functions that Sound.cpp calls, loaded with their libraries on the first call
// (see LazyLibrary.h).
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include "platform/os/LazyLibrary.h"

namespace {
// The runtime soname of SDL2, with the major number of its ABI, which the run-time package
// installs; the bare libSDL2.so link usually comes only with development files. SDL_InitSubSystem
// and SDL_QuitSubSystem are looked up here.
constexpr char kSdl[] = "libSDL2-2.0.so.0";
// SDL2_mixer's runtime soname. Every Mix_ function forwarded below comes from this library rather
// than from kSdl, so a system with SDL2 but without the mixer fails only on the first Mix_ call.
constexpr char kMixer[] = "libSDL2_mixer-2.0.so.0";
} // namespace

// Each entry names the library to look in, the return type, the function, its parameter list and
// the argument list passed on; the parameter list has to agree with the declaration in SDL.h or
// SDL_mixer.h, since the forward bears the same name.
LAZY_FORWARD(kSdl, int, SDL_InitSubSystem, (Uint32 flags), (flags))
LAZY_FORWARD(kSdl, void, SDL_QuitSubSystem, (Uint32 flags), (flags))
LAZY_FORWARD(kMixer, int, Mix_Init, (int flags), (flags))
LAZY_FORWARD(kMixer, int, Mix_OpenAudio, (int frequency, Uint16 format, int channels, int chunksize),
             (frequency, format, channels, chunksize))
LAZY_FORWARD(kMixer, int, Mix_SetSoundFonts, (const char* paths), (paths))
LAZY_FORWARD(kMixer, void, Mix_HookMusicFinished, (void (*music_finished)(void)), (music_finished))
LAZY_FORWARD(kMixer, Mix_Music*, Mix_LoadMUS, (const char* file), (file))
LAZY_FORWARD(kMixer, void, Mix_FreeMusic, (Mix_Music * music), (music))
LAZY_FORWARD(kMixer, Mix_MusicType, Mix_GetMusicType, (const Mix_Music* music), (music))
LAZY_FORWARD(kMixer, int, Mix_PlayMusic, (Mix_Music * music, int loops), (music, loops))
LAZY_FORWARD(kMixer, int, Mix_SetMusicPosition, (double position), (position))
LAZY_FORWARD(kMixer, void, Mix_PauseMusic, (void), ())
LAZY_FORWARD(kMixer, void, Mix_ResumeMusic, (void), ())
LAZY_FORWARD(kMixer, int, Mix_HaltMusic, (void), ())
LAZY_FORWARD(kMixer, int, Mix_PlayingMusic, (void), ())
LAZY_FORWARD(kMixer, int, Mix_PausedMusic, (void), ())
LAZY_FORWARD(kMixer, double, Mix_MusicDuration, (Mix_Music * music), (music))
LAZY_FORWARD(kMixer, double, Mix_GetMusicPosition, (Mix_Music * music), (music))
