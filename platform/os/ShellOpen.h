// Opening a file or URL with the desktop's handler (xdg-open), the shell's "open" verb. A hook can take
// the requests instead (tests record them rather than start programs). SpawnDetached starts any program
// that way; the item menu's Open With uses it too. A caller may ask to hear when the handler fails.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::os {
// How a program ended: its exit status, or the signal that ended it (0: none).
struct TProgramEnd {
    int32_t ExitCode = 0;
    int32_t Signal = 0;
    bool Failed() const { return ExitCode != 0 || Signal != 0; }
};
// "exit status 3", or "signal 9 (Killed)".
std::string ProgramEndText(const TProgramEnd& End);
} // namespace platform::os

// Starts the desktop's handler for Target without waiting for it; false when it could not be started
// (an empty target, or no handler program).
bool ShellOpen(const std::string& Target);
// As above; when the handler then ends with a failure (a non-zero exit status, or killed by a signal),
// OnFailure hears it on the handler's reaper thread. It is never called once the process has begun to
// exit, nor for a request the hook takes.
using TShellOpenFailure =
    std::function<void(const std::string& Target, const platform::os::TProgramEnd& End)>;
bool ShellOpen(const std::string& Target, TShellOpenFailure OnFailure);

// While set, ShellOpen hands every request to the hook and returns its answer.
using TShellOpenHook = std::function<bool(const std::string& Target)>;
void SetShellOpenHook(TShellOpenHook Hook);

// The shell's ShellExecute for the "open" verb (Operation empty or "open"): opens File, with Parameters
// ignored by the desktop handler. Returns a value above 32 on success and 2 (file not found) otherwise,
// as callers of the shell expect.
intptr_t ShellExecute(void* Wnd, const std::string& Operation, const std::string& File,
                      const std::string& Parameters, const std::string& Directory, int32_t ShowCmd);
constexpr int32_t SW_SHOWNORMAL = 1;
constexpr int32_t SW_SHOW = 5;

namespace platform::os {
// Starts the program Argv[0] (looked up in PATH) with the rest as its arguments and reaps it on a thread
// of its own, so the caller never waits for it and no zombie is left behind; false when it could not be
// started (no arguments, no such program). OnEnd, when given, hears how the program ended on that thread,
// unless the process has begun to exit by then.
bool SpawnDetached(const std::vector<std::string>& Argv, std::function<void(const TProgramEnd&)> OnEnd = {});
// The programs started with an OnEnd whose end has not yet been told (tests wait for them).
int32_t ProgramsAwaitingEnd();
} // namespace platform::os
