// The roots of the class tree (TObject, TPersistent) and the runtime's numeric rules: Round with ties
// to even, Trunc toward zero, the one process-wide Random generator, and the command line.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>

class TObject {
public:
    virtual ~TObject() = default;
    // The class's own name as the code spells it ("TBitmap"), without namespaces.
    virtual std::string ClassName() const;
};

class TFiler;

class TPersistent : public TObject {
public:
    // Copies Source into this object; raises EConvertError when neither side knows how.
    virtual void Assign(const TPersistent* Source);

protected:
    friend class TWriter;
    friend class TReader;
    // Called by Assign when this class does not know Source: Dest asks Source to copy itself over.
    virtual void AssignTo(TPersistent* Dest) const;
    // Tells a filer (platform/rtl/Filer.h) the properties this object stores beside its published ones;
    // nothing by default.
    virtual void DefineProperties(TFiler*) {}
};

// Frees the object and clears the pointer, so that a second free is harmless.
template <typename T>
void FreeAndNil(T*& p) {
    T* q = p;
    p = nullptr;
    delete q;
}

namespace platform::detail {
// Ties to even by arithmetic on the whole and the fractional part (the subtraction is exact), so that the
// result never depends on a rounding mode a library may have set; inline and without branches, because
// pixel loops round several values per pixel.
template <typename F>
inline int64_t RoundToEven(F x) {
    const F magnitude = x < 0 ? -x : x;
    int64_t whole = static_cast<int64_t>(magnitude);
    const F frac = magnitude - static_cast<F>(whole);
    whole += int64_t(frac > F(0.5)) | (int64_t(frac == F(0.5)) & whole);
    return x < 0 ? -whole : whole;
}
}  // namespace platform::detail

// Nearest integer, halves to the even neighbour (0.5 -> 0, 1.5 -> 2, -2.5 -> -2).
inline int64_t Round(double x) { return platform::detail::RoundToEven(x); }
inline int64_t Round(long double x) { return platform::detail::RoundToEven(x); }
// Toward zero.
int64_t Trunc(double x);
int64_t Trunc(long double x);
// Integers are already whole (and would otherwise be ambiguous between the two overloads).
template <std::integral T>
constexpr int64_t Round(T x) { return int64_t(x); }
template <std::integral T>
constexpr int64_t Trunc(T x) { return int64_t(x); }
// The fractional part, with the sign of x.
long double Frac(long double x);

// The process-wide generator: seed := seed * 134775813 + 1 (mod 2^32) on every draw; Random(N) is the
// high 32 bits of seed * N (0 for N = 0, the seed still advancing). Safe to draw from several threads.
int32_t Random(int32_t N);
// A double in [0, 1) from the same generator.
double Random();
// lo + Random(hi - lo): hi itself is never returned.
int32_t RandomRange(int32_t lo, int32_t hi);
uint32_t GetRandSeed();
void SetRandSeed(uint32_t seed);
// Seeds the generator from the clock.
void Randomize();

// The command line: ParamStr(0) is the program's path, 1..ParamCount its arguments ("" out of range).
int32_t ParamCount();
std::string ParamStr(int32_t index);
