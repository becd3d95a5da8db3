// Plain value types shared by every layer: rectangles, points, sizes and the small bit-set template
// that stands for the framework's set types (TShiftState, ControlStyle, ...).
#pragma once

#include <cstdint>
#include <initializer_list>

struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
    friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
    int32_t cx = 0;
    int32_t cy = 0;
    friend constexpr bool operator==(const TSize&, const TSize&) = default;
};

// Right and Bottom are exclusive, as everywhere in the drawing layer.
struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    // Right is exclusive, so Rect(2, 0, 5, 1) is 3 wide; nothing normalizes, so Right < Left gives
    // a negative width.
    constexpr int32_t Width() const { return Right - Left; }
    constexpr int32_t Height() const { return Bottom - Top; }
    constexpr TPoint TopLeft() const { return {Left, Top}; }
    constexpr TPoint BottomRight() const { return {Right, Bottom}; }
    friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

constexpr TPoint Point(int32_t x, int32_t y) { return {x, y}; }
constexpr TRect Rect(int32_t left, int32_t top, int32_t right, int32_t bottom) { return {left, top, right, bottom}; }
// Turns a size into exclusive edges: Bounds(10, 20, 30, 40) has Right 40 and Bottom 60.
constexpr TRect Bounds(int32_t left, int32_t top, int32_t width, int32_t height) {
    return {left, top, left + width, top + height};
}

// A set of up to 64 values of an unscoped enumeration.
template <typename E>
class Set {
public:
    constexpr Set() = default;
    // A value listed twice sets the same bit, so duplicates collapse.
    constexpr Set(std::initializer_list<E> items) {
        for (E e : items) bits_ |= bit(e);
    }
    constexpr bool contains(E e) const { return (bits_ & bit(e)) != 0; }
    constexpr bool empty() const { return bits_ == 0; }
    constexpr uint64_t mask() const { return bits_; }
    // Takes the bits as given, with no check against the enumeration's range; every operator below
    // builds its result through it.
    static constexpr Set fromMask(uint64_t m) { Set s; s.bits_ = m; return s; }

    constexpr Set operator+(Set o) const { return fromMask(bits_ | o.bits_); }
    // Difference: the values in this set that are not in o.
    constexpr Set operator-(Set o) const { return fromMask(bits_ & ~o.bits_); }
    // Intersection: the values in both sets.
    constexpr Set operator*(Set o) const { return fromMask(bits_ & o.bits_); }
    constexpr Set operator+(E e) const { return fromMask(bits_ | bit(e)); }
    constexpr Set operator-(E e) const { return fromMask(bits_ & ~bit(e)); }
    constexpr Set& operator+=(Set o) { bits_ |= o.bits_; return *this; }
    constexpr Set& operator-=(Set o) { bits_ &= ~o.bits_; return *this; }
    constexpr Set& operator+=(E e) { bits_ |= bit(e); return *this; }
    constexpr Set& operator-=(E e) { bits_ &= ~bit(e); return *this; }
    friend constexpr bool operator==(Set a, Set b) { return a.bits_ == b.bits_; }

private:
    // Each enumerator maps to the bit at its numeric value, so the values must lie in 0..63; a
    // shift of 64 or more is undefined.
    static constexpr uint64_t bit(E e) { return uint64_t{1} << static_cast<unsigned>(e); }
    // One bit per value; zero is the empty set.
    uint64_t bits_ = 0;
};
