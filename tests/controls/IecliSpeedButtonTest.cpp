// iecli speedbutton-action: a speed button linked to an action, from linking to freeing the action.
#include <gtest/gtest.h>

#include <string>

#include "tests/controls/IecliRun.h"

using namespace iecli_run;

TEST(IecliSpeedButtonAction, ShowsTheActionFollowsItRunsItAndOutlivesIt) {
    EXPECT_EQ(Output(Bin() + " speedbutton-action"),
              "Caption=Go Hint=Run it Down=1 Enabled=1 Glyph=16x16 GlyphMatches=1\n"
              "Enabled=0\n"
              "Executed=1\n"
              "Freed: Linked=0 Caption=Go Clicked=1 Executed=1\n");
    EXPECT_NE(Status(Bin() + " speedbutton-action --bogus"), 0);
}
