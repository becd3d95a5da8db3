// The command-line harness over the library: each subcommand registers itself from its own file,
// so a new subcommand is a new file and never an edit of a shared table.
#pragma once

#include <memory>
#include <string>
#include <vector>

class TBitmap;

namespace iecli {

using Args = std::vector<std::string>;

struct Command {
    const char* name;
    const char* usage;  // arguments, as shown by --help
    const char* help;   // one line
    int (*run)(const Args& args);
};

// Placed at namespace scope in a subcommand's file: static const iecli::Register reg{{...}};
struct Register {
    explicit Register(const Command& c);
};

const std::vector<Command>& Commands();

// Prints "usage: iecli NAME USAGE" to stderr and returns the exit status for bad arguments.
int Usage(const Command& c);

// A picture file read by the library into a new framework bitmap; throws std::runtime_error when it
// cannot be read.
std::unique_ptr<TBitmap> LoadBitmap(const std::string& Path);

}  // namespace iecli
