#include "platform/os/ShellOpen.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>
#include <thread>

extern char** environ;

namespace {
std::mutex gHookMutex;
TShellOpenHook gHook;

// Starts xdg-open and reaps it on a thread of its own, so the caller never waits for the handler and
// no zombie is left behind.
bool SpawnDetached(const std::string& target) {
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(target.c_str()), nullptr};
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}
} // namespace

void SetShellOpenHook(TShellOpenHook Hook) {
    std::lock_guard lock(gHookMutex);
    gHook = std::move(Hook);
}

bool ShellOpen(const std::string& Target) {
    TShellOpenHook hook;
    {
        std::lock_guard lock(gHookMutex);
        hook = gHook;
    }
    if (hook) return hook(Target);
    if (Target.empty()) return false;
    return SpawnDetached(Target);
}

intptr_t ShellExecute(void* Wnd, const std::string& Operation, const std::string& File,
                      const std::string& Parameters, const std::string& Directory, int32_t ShowCmd) {
    if (!Operation.empty() && Operation != "open") return 31; // no association for that verb
    return ShellOpen(File) ? 42 : 2;
}
