/*
 * Implements the runtime roots and helpers that System.h declares. Assign hands the copy to
 * Source->AssignTo, whose base version throws, so a class that copies must override one side.
 * Random, RandomRange and Randomize all share one atomic seed, so SetRandSeed makes the draws that
 * follow repeatable. The command line is read once from /proc and cached.
 */
#include "platform/rtl/System.h"

#include <cxxabi.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <typeinfo>
#include <vector>

#include "platform/rtl/SysUtils.h"

// Demangles the dynamic type's RTTI name, keeping the raw name if that fails, then drops
// everything up to the last "::", so "ns::TBitmap" gives "TBitmap".
std::string TObject::ClassName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string s = status == 0 && name ? name.get() : mangled;
    auto colon = s.rfind("::");
    return colon == std::string::npos ? s : s.substr(colon + 2);
}

void TPersistent::Assign(const TPersistent* Source) {
    if (Source) {
        Source->AssignTo(this);
        return;
    }
    throw EConvertError("Cannot assign a nil to a " + ClassName());
}

void TPersistent::AssignTo(TPersistent* Dest) const {
    // Reached when Dest's Assign did not know Source and Source has no override; it always throws.
    throw EConvertError("Cannot assign a " + ClassName() + " to a " + Dest->ClassName());
}

int64_t Trunc(double x) { return static_cast<int64_t>(std::trunc(x)); }
int64_t Trunc(long double x) { return static_cast<int64_t>(std::trunc(x)); }

long double Frac(long double x) { return x - std::trunc(x); }

namespace {
std::atomic<uint32_t> gRandSeed{0};

// Compare-and-swap loop: when another thread moved the seed first, seed is reloaded and the step
// is recomputed, so each concurrent draw gets its own step.
uint32_t NextSeed() {
    uint32_t seed = gRandSeed.load(std::memory_order_relaxed);
    uint32_t next;
    do {
        next = seed * 134775813u + 1u;
    } while (!gRandSeed.compare_exchange_weak(seed, next, std::memory_order_relaxed));
    return next;
}

// Each argument in /proc/self/cmdline ends with a NUL, so "a\0-x\0" splits into {"a", "-x"}; an
// unreadable file gives an empty list.
std::vector<std::string> ReadCommandLine() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos) end = all.size();
        args.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return args;
}

const std::vector<std::string>& CommandLine() {
    static const std::vector<std::string> args = ReadCommandLine();
    return args;
}
}  // namespace

int32_t Random(int32_t N) {
    // Takes the high half of the 64-bit product: seed 0x80000000 times N 10 is 5·2^32, giving 5,
    // so the results stay in [0, N).
    const uint64_t product = uint64_t(NextSeed()) * uint64_t(uint32_t(N));
    return static_cast<int32_t>(uint32_t(product >> 32));
}

// Dividing by 2^32 keeps the largest seed, 2^32−1, below 1.
double Random() { return double(NextSeed()) / 4294967296.0; }

int32_t RandomRange(int32_t lo, int32_t hi) {
    if (lo > hi) std::swap(lo, hi);
    return lo + Random(hi - lo);
}

uint32_t GetRandSeed() { return gRandSeed.load(std::memory_order_relaxed); }

void SetRandSeed(uint32_t seed) { gRandSeed.store(seed, std::memory_order_relaxed); }

void Randomize() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    SetRandSeed(uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
}

int32_t ParamCount() {
    const auto& args = CommandLine();
    return args.empty() ? 0 : int32_t(args.size()) - 1;
}

std::string ParamStr(int32_t index) {
    // Index 0 prefers the resolved executable path; readlink does not NUL-terminate, so exactly n
    // bytes are taken, and on failure argv[0] is used.
    if (index == 0) {
        char path[4096];
        ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
        if (n > 0) return std::string(path, size_t(n));
    }
    const auto& args = CommandLine();
    return index >= 0 && index < int32_t(args.size()) ? args[size_t(index)] : std::string();
}
