/*
 * Checks the base types of the runtime: ClassName gives the bare class name, TPersistent::Assign
 * raises EConvertError for a source it cannot take, and Set does union, difference and
 * intersection over an enum.
 */
#include <gtest/gtest.h>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Types.h"

namespace {
class TSample : public TPersistent {};
enum TFlag : uint8_t { fA, fB, fC };
}  // namespace

// The name is given without its enclosing namespace.
TEST(TObject, ClassNameIsTheBareClassName) { EXPECT_EQ(TSample().ClassName(), "TSample"); }

TEST(TPersistent, AssigningAnUnknownClassRaisesConvertError) {
    TSample a, b;
    EXPECT_THROW(a.Assign(&b), EConvertError);
    // A null source raises as well.
    EXPECT_THROW(a.Assign(nullptr), EConvertError);
}

TEST(Set, UnionDifferenceAndIntersection) {
    Set<TFlag> s{fA, fC};
    EXPECT_TRUE(s.contains(fA));
    EXPECT_FALSE(s.contains(fB));
    EXPECT_EQ((s + fB) - Set<TFlag>{fA}, (Set<TFlag>{fB, fC}));
    EXPECT_EQ((s * Set<TFlag>{fC, fB}), Set<TFlag>{fC});
    EXPECT_TRUE((s - s).empty());
}
