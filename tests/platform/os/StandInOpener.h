// A stand-in for the desktop's opener: an xdg-open shell script in a folder of its own, put first on PATH
// for the test's time. It notes each target it is given in a file beside it, then runs Body (its way of
// ending: "exit 3", "kill -9 $$", ...).
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "tests/platform/os/ScopedEnv.h"
#include "tests/platform/rtl/TempDir.h"

class StandInOpener {
  public:
    explicit StandInOpener(const std::string& Body)
        : script_(dir_.Write("xdg-open",
                             "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + TargetsFile() + "'\n" + Body + "\n")),
          path_("PATH", dir_.Path() + ":" + Path()) {
        chmod(script_.c_str(), 0755);
    }

    // The targets it was given so far, one a line, and the file that holds them.
    std::string Targets() const { return dir_.Read("targets"); }
    std::string TargetsFile() const { return dir_ / "targets"; }

  private:
    static std::string Path() {
        const char* p = std::getenv("PATH");
        return p ? p : "/usr/bin:/bin";
    }
    TempDir dir_;
    std::string script_;
    ScopedEnv path_;
};
