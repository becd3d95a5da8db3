// Opening a file or URL with the desktop's handler (xdg-open), the shell's "open" verb. A hook can take
// the requests instead (tests record them rather than start programs). SpawnDetached starts any program
// that way; the item menu's Open With uses it too.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Starts the desktop's handler for Target without waiting for it; false when it could not be started
// (an empty target, or no handler program).
bool ShellOpen(const std::string& Target);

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
// started (no arguments, no such program).
bool SpawnDetached(const std::vector<std::string>& Argv);
} // namespace platform::os
