// GIF files made by the reference tools for the GIF tests: ImageMagick's animations, interlaced,
// transparent, GIF87a, black-and-white, grey and 1- to 8-bit files, and gifbuild's hand-made frames with
// local colour tables, offsets and several comments.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "tests/imagecore/PictureFiles.h"

namespace giftest {

using testpics::RunCommand;
using testpics::ScratchDir;

// gifbuild's text form of a GIF compiled into path.
inline void GifBuild(const std::string& path, const std::string& text) {
    std::ofstream(path + ".txt") << text;
    RunCommand("gifbuild " + path + ".txt > " + path);
}

inline int32_t IdentifyCount(const std::string& path) {
    return std::stoi(RunCommand("identify " + path + " | wc -l"));
}

// A three-frame file of gifbuild: a 4-colour global table, frame 2 with its own 2-colour table, an
// offset, interlacing, a transparent index and a delay; two comments, one of several sub-blocks.
inline const char* kThreeFrames = R"(screen width 12
screen height 9
screen colors 4
screen background 2
pixel aspect byte 49

screen map
	rgb 000 000 000 is 0
	rgb 255 255 255 is 1
	rgb 200 010 020 is 2
	rgb 010 200 030 is 3
end

comment
first line
end

image # 1
image left 0
image top 0
image bits 5 by 3
01230
12301
23012

graphics control
	disposal mode 2
	delay 37
	transparent index 1
end

image # 2
image left 3
image top 2
image map
	rgb 011 022 033 is 0
	rgb 044 055 066 is 1
end
image interlaced
image bits 9 by 7
010101010
101010101
000111000
111000111
010101010
001100110
110011001

image # 3
image left 0
image top 0
image bits 12 by 9
012301230123
123012301230
230123012301
301230123012
012301230123
123012301230
230123012301
301230123012
333322221111
)";

struct GifFixture {
    std::string What;
    std::string Path;
};

inline std::vector<GifFixture> MakeGifFixtures(const ScratchDir& dir) {
    const std::string convert = "convert -seed 4 ";
    const struct {
        const char* what;
        std::string make; // ImageMagick's arguments before the output file, or empty for kThreeFrames
    } cases[] = {
        {"animation with local colour tables",
         convert + "-size 41x29 plasma: -size 41x29 gradient:yellow-navy -size 41x29 pattern:checkerboard "
                   "-loop 0 -delay 20"},
        {"interlaced and transparent", "convert -size 33x17 xc:white -fill red -draw 'circle 16,8 16,2' "
                                       "-fill blue -draw 'rectangle 2,2 8,14' "
                                       "-transparent white -interlace GIF"},
        {"GIF87a", convert + "-size 23x19 plasma: -colors 8 gif87"},
        {"black and white", "convert -size 19x7 pattern:gray50 -monochrome"},
        {"grey", "convert -size 16x16 gradient: -colorspace gray -colors 16"},
        {"2 colours", convert + "-size 30x20 plasma: -colors 2"},
        {"4 colours", convert + "-size 30x20 plasma: -colors 4"},
        {"8 colours", convert + "-size 30x20 plasma: -colors 8"},
        {"16 colours", convert + "-size 30x20 plasma: -colors 16"},
        {"32 colours", convert + "-size 30x20 plasma: -colors 32"},
        {"64 colours", convert + "-size 30x20 plasma: -colors 64"},
        {"128 colours", convert + "-size 60x40 plasma: -colors 128"},
        {"256 colours, large", convert + "-size 300x200 plasma:"},
        {"gifbuild frames", ""},
    };
    std::vector<GifFixture> files;
    for (const auto& c : cases) {
        const std::string path = dir / ("f" + std::to_string(files.size()) + ".gif");
        if (c.make.empty())
            GifBuild(path, kThreeFrames);
        else if (c.make.ends_with("gif87"))
            RunCommand(c.make + ":" + path);
        else
            RunCommand(c.make + " " + path);
        files.push_back({c.what, path});
    }
    return files;
}

// Frame k of a GIF as giftopnm decodes it, as a PPM whatever kind of PNM giftopnm chose.
inline std::string GiftopnmFrame(const std::string& gif, int32_t k, const ScratchDir& dir) {
    const std::string out = dir / "giftopnm.ppm";
    RunCommand("giftopnm -image=" + std::to_string(k + 1) + " " + gif + " | ppmtoppm > " + out);
    return out;
}

} // namespace giftest
