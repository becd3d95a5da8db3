// The number of inotify instances the test process holds (its open descriptors that are one).
#pragma once

#include <filesystem>

inline int InotifyInstances() {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (std::filesystem::read_symlink(e.path(), ec).string() == "anon_inode:inotify") ++n;
    }
    return n;
}
