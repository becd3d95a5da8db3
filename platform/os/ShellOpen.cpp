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
} // namespace

bool platform::os::SpawnDetached(const std::vector<std::string>& Argv) {
    if (Argv.empty()) return false;
    std::vector<char*> args;
    for (const std::string& a : Argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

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
    return platform::os::SpawnDetached({"xdg-open", Target});
}

intptr_t ShellExecute(void* Wnd, const std::string& Operation, const std::string& File,
                      const std::string& Parameters, const std::string& Directory, int32_t ShowCmd) {
    if (!Operation.empty() && Operation != "open") return 31; // no association for that verb
    return ShellOpen(File) ? 42 : 2;
}
