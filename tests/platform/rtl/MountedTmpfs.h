// A full disc of a given size: a tmpfs mounted on a folder (made when missing) for one scope. Mounted is
// false where none can be mounted (without root), and the tests that need it skip.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <utility>

class MountedTmpfs {
public:
    MountedTmpfs(std::string Folder, const std::string& Size) : Path(std::move(Folder)) {
        ::mkdir(Path.c_str(), 0700);
        Mounted = std::system(("mount -t tmpfs -o size=" + Size + " tmpfs " + Path + " 2>/dev/null").c_str()) == 0;
    }
    ~MountedTmpfs() {
        if (Mounted) std::system(("umount " + Path).c_str());
    }
    MountedTmpfs(const MountedTmpfs&) = delete;
    MountedTmpfs& operator=(const MountedTmpfs&) = delete;

    const std::string Path;
    bool Mounted = false;
};
