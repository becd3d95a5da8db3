#include "platform/os/ShellOpen.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

extern char** environ;

namespace {
std::mutex gHookMutex;
TShellOpenHook gHook;

using platform::os::TProgramEnd;

// The ends of programs are told under this lock, and not at all once the process has begun to exit: a
// listener reaches into the rest of the program (the GUI thread's queue, say), whose statics then go one
// by one. Never freed, so that a reaper waking during the exit still finds it.
struct EndReports {
    std::mutex Mutex;
    bool Closed = false;
};

EndReports& Reports() {
    static EndReports* reports = [] {
        auto* r = new EndReports;
        // Registered once what the first listener reaches has been built, so it runs before any of that
        // is destroyed.
        std::atexit([] {
            std::lock_guard lock(Reports().Mutex);
            Reports().Closed = true;
        });
        return r;
    }();
    return *reports;
}

std::atomic<int32_t> gAwaitingEnd{0};

TProgramEnd EndOf(int Status) {
    TProgramEnd end;
    if (WIFEXITED(Status)) end.ExitCode = WEXITSTATUS(Status);
    if (WIFSIGNALED(Status)) end.Signal = WTERMSIG(Status);
    return end;
}

void TellEnd(const std::function<void(const TProgramEnd&)>& OnEnd, const TProgramEnd& End) {
    {
        std::lock_guard lock(Reports().Mutex);
        if (!Reports().Closed) OnEnd(End);
    }
    --gAwaitingEnd;
}

// Waits for the program and tells OnEnd (when given) how it ended.
void Reap(pid_t Pid, const std::function<void(const TProgramEnd&)>& OnEnd) {
    int status = 0;
    pid_t reaped;
    do {
        reaped = waitpid(Pid, &status, 0);
    } while (reaped == -1 && errno == EINTR);
    if (!OnEnd) return;
    // A program reaped elsewhere (children ignored) can't be judged: it counts as ended well.
    TellEnd(OnEnd, reaped == Pid ? EndOf(status) : TProgramEnd{});
}
} // namespace

std::string platform::os::ProgramEndText(const TProgramEnd& End) {
    if (End.Signal == 0) return "exit status " + std::to_string(End.ExitCode);
    const char* name = strsignal(End.Signal);
    return "signal " + std::to_string(End.Signal) + (name ? std::string(" (") + name + ")" : std::string());
}

bool platform::os::SpawnDetached(const std::vector<std::string>& Argv,
                                 std::function<void(const TProgramEnd&)> OnEnd) {
    if (Argv.empty()) return false;
    std::vector<char*> args;
    for (const std::string& a : Argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (OnEnd) Reports();
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
    if (OnEnd) ++gAwaitingEnd;
    std::thread([pid, OnEnd = std::move(OnEnd)] { Reap(pid, OnEnd); }).detach();
    return true;
}

int32_t platform::os::ProgramsAwaitingEnd() { return gAwaitingEnd.load(); }

void SetShellOpenHook(TShellOpenHook Hook) {
    std::lock_guard lock(gHookMutex);
    gHook = std::move(Hook);
}

bool ShellOpen(const std::string& Target) { return ShellOpen(Target, nullptr); }

bool ShellOpen(const std::string& Target, TShellOpenFailure OnFailure) {
    TShellOpenHook hook;
    {
        std::lock_guard lock(gHookMutex);
        hook = gHook;
    }
    if (hook) return hook(Target);
    if (Target.empty()) return false;
    std::function<void(const TProgramEnd&)> onEnd;
    if (OnFailure)
        onEnd = [Target, OnFailure = std::move(OnFailure)](const TProgramEnd& End) {
            if (End.Failed()) OnFailure(Target, End);
        };
    return platform::os::SpawnDetached({"xdg-open", Target}, std::move(onEnd));
}

intptr_t ShellExecute(void* Wnd, const std::string& Operation, const std::string& File,
                      const std::string& Parameters, const std::string& Directory, int32_t ShowCmd) {
    if (!Operation.empty() && Operation != "open") return 31; // no association for that verb
    return ShellOpen(File) ? 42 : 2;
}
