// iecli capture on a real X server: the test starts its own virtual screen (scripts/xvfb-own), shows the
// patterned window, and compares our captures of the screen, the foreground window and its client area
// with ImageMagick's grab of the root window, and a capture with the cursor with one without.
#include <gtest/gtest.h>

#include "tests/imagecore/PictureFiles.h"
#include "tests/imageio/CodecFiles.h"
#include "tests/imageio/IecliFiles.h"

using namespace codectest;
using namespace testpics;

TEST(IecliCapture, TheScreenWindowAndClientAreaAreWhatTheXServerShows) {
    ScratchDir dir("iecli-capture");
    const std::string iecli = BinDir() + "/iecli";
    // The tests run offscreen; iecli here must use the X server. -noreset: the server keeps the pointer
    // where xdotool put it when xdotool disconnects. The root is grabbed once iecli has written its capture
    // (the window stays 3 seconds more), however long a loaded machine takes to show it.
    RunCommand(
        "cd " + dir.Path.string() +
        " && env -u QT_QPA_PLATFORM " + XvfbOwn() + " -s '-screen 0 320x240x24 -noreset' sh -c '" + iecli +
        " capture screen --no-cursor --pattern c.ppm & for i in $(seq 600); do [ -s c.ppm ] && break; sleep 0.1; "
        "done; import-im6.q16 -window root r.png; wait; " +
        iecli + " capture window --no-cursor --pattern w.ppm; " + iecli +
        " capture client --no-cursor --pattern cl.ppm; xdotool mousemove 100 80; " + iecli +
        " capture screen --pattern arrow.ppm'");
    RunCommand("convert " + dir / "r.png" + " " + dir / "r.ppm");
    RunCommand("convert " + dir / "c.ppm" + " -crop 120x90+40+30 +repage " + dir / "crop.ppm");
    EXPECT_EQ(PixelsDiffering(dir / "c.ppm", dir / "r.ppm"), 0);
    EXPECT_EQ(PixelsDiffering(dir / "w.ppm", dir / "crop.ppm"), 0);
    EXPECT_EQ(PixelsDiffering(dir / "cl.ppm", dir / "crop.ppm"), 0);

    // The arrow's tip, its hot spot, is on the mouse; nothing outside the cursor's 32 x 32 changes.
    const Pnm plain = ReadPnm(dir / "c.ppm"), arrow = ReadPnm(dir / "arrow.ppm");
    ASSERT_EQ(plain.Width, arrow.Width);
    int64_t changed = 0, outside = 0;
    for (int32_t y = 0; y < plain.Height; ++y)
        for (int32_t x = 0; x < plain.Width; ++x)
            for (int32_t c = 0; c < 3; ++c)
                if (plain.At(x, y, c) != arrow.At(x, y, c)) {
                    ++changed;
                    outside += x < 99 || x >= 131 || y < 79 || y >= 111;
                    break;
                }
    EXPECT_GT(changed, 40);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(arrow.At(100, 80, 0) + arrow.At(100, 80, 1) + arrow.At(100, 80, 2), 0);
    EXPECT_EQ(arrow.At(99, 79, 0), plain.At(99, 79, 0));
}

// A window manager's word on the desktop, played by properties of the root window: the root itself is
// the active window, with a frame of 5 pixels that hangs over the screen's edges, then maximised, then
// no active window at all.
TEST(IecliCapture, TheWindowManagersActiveWindowWithItsFrame) {
    ScratchDir dir("iecli-manager");
    const std::string iecli = BinDir() + "/iecli";
    const std::string script = "R=$(xwininfo -root | sed -n \"s/.*Window id: \\(0x[0-9a-f]*\\).*/\\1/p\"); "
                               "xprop -root -f _NET_ACTIVE_WINDOW 32x -set _NET_ACTIVE_WINDOW $R; "
                               "xprop -root -f _NET_FRAME_EXTENTS 32c -set _NET_FRAME_EXTENTS 5,5,5,5; " +
                               iecli + " capture screen --no-cursor screen.ppm; " + iecli +
                               " capture window --no-cursor framed.ppm; " + iecli +
                               " capture client --no-cursor client.ppm; " +
                               "for a in _NET_WM_STATE_MAXIMIZED_VERT _NET_WM_STATE_MAXIMIZED_HORZ; do xprop "
                               "-root -f $a 32a -set $a $a; "
                               "done; V=$(xlsatoms -name _NET_WM_STATE_MAXIMIZED_VERT | cut -f1); "
                               "H=$(xlsatoms -name _NET_WM_STATE_MAXIMIZED_HORZ | cut -f1); "
                               "xprop -root -f _NET_WM_STATE 32c -set _NET_WM_STATE $V,$H; " +
                               iecli + " capture window --no-cursor zoomed.ppm; " +
                               "xprop -root -f _NET_ACTIVE_WINDOW 32x -set _NET_ACTIVE_WINDOW 0; " + iecli +
                               " capture window --no-cursor none.ppm || echo none-failed";
    const std::string out = RunCommand("cd " + dir.Path.string() +
                                       " && env -u QT_QPA_PLATFORM " + XvfbOwn() + " -s '-screen 0 320x240x24 "
                                       "-noreset' sh -c '" +
                                       script + "'");
    EXPECT_NE(out.find("none-failed"), std::string::npos) << out;
    const Pnm screen = ReadPnm(dir / "screen.ppm"), framed = ReadPnm(dir / "framed.ppm");
    ASSERT_EQ(framed.Width, 330);
    ASSERT_EQ(framed.Height, 250);
    // The frame lies off the screen: the screen's pixels sit 5 pixels in, the ring around them is the
    // plain colour of what can't be read.
    RunCommand("convert " + dir / "framed.ppm" + " -crop 320x240+5+5 +repage " + dir / "inner.ppm");
    EXPECT_EQ(PixelsDiffering(dir / "inner.ppm", dir / "screen.ppm"), 0);
    EXPECT_NE(framed.At(0, 0, 0), screen.At(0, 0, 0));
    EXPECT_EQ(PixelsDiffering(dir / "client.ppm", dir / "screen.ppm"), 0);
    EXPECT_EQ(PixelsDiffering(dir / "zoomed.ppm", dir / "screen.ppm"), 0); // the frame left out
}
