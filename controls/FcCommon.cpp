// The shared routines of the form controls and their start-up registrations. The two hand cursors are
// drawn here from pixel pictures rather than loaded from resource files.
#include "controls/FcCommon.h"

#include <vector>

#include "controls/FcGIF.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Forms.h"

namespace {

// 16 x 16 pictures: 'k' black outline, 'w' white inside, '.' transparent.
constexpr const char* kPointingHand[] = {
    ".....kk.........", "....kwwk........", "....kwwk........", "....kwwk........",
    "....kwwkkk......", "....kwwkwwkkk...", "..kkkwwkwwkwwkk.", ".kwwkwwwwwkwwkwk",
    ".kwwkwwwwwwwwwwk", "..kwwwwwwwwwwwwk", "...kwwwwwwwwwwwk", "...kwwwwwwwwwwk.",
    "....kwwwwwwwwwk.", "....kwwwwwwwwk..", ".....kwwwwwwwk..", ".....kkkkkkkkk..",
};
constexpr const char* kDraggingHand[] = {
    "................", "................", "................", "................",
    ".....kk.kk.kk...", "....kwwkwwkwwkk.", "....kwwkwwkwwkwk", "..kkkwwwwwwwwkwk",
    ".kwwkwwwwwwwwwwk", ".kwwwwwwwwwwwwwk", "..kwwwwwwwwwwwwk", "...kwwwwwwwwwwk.",
    "....kwwwwwwwwwk.", "....kwwwwwwwwk..", ".....kwwwwwwwk..", ".....kkkkkkkkk..",
};

// The 16 x 16 picture fills the top-left quarter of a 32 x 32 ARGB buffer, and every other pixel
// stays 0 (fully transparent). HotX and HotY are buffer pixels, so (5, 0) is the fingertip of the
// pointing hand.
HCURSOR MakeCursor(const char* const* Picture, int32_t HotX, int32_t HotY) {
    std::vector<uint32_t> argb(32 * 32, 0);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            const char ch = Picture[y][x];
            // The row stride is 32, not 16: row 1, column 5 lands at index 37. 'k' gives opaque
            // black, and any other non-'.' character gives opaque white.
            if (ch != '.') argb[static_cast<size_t>(y) * 32 + x] = ch == 'k' ? 0xFF000000u : 0xFFFFFFFFu;
        }
    return CreateCursorFromPixels(32, 32, argb.data(), HotX, HotY);
}

} // namespace

int32_t MaxOf(int32_t A, int32_t B) { return B < A ? A : B; }
int32_t MinOf(int32_t A, int32_t B) { return A < B ? A : B; }

bool FolderExists(const std::string& Path) {
    const int32_t attr = FileGetAttr(Path);
    // FileGetAttr returns -1 for a path it cannot read, so a missing path and a plain file both
    // give false.
    return attr != -1 && (attr & faDirectory) != 0;
}

bool ContainsAnyChar(const std::string& S, const std::string& Chars) {
    return S.find_first_of(Chars) != std::string::npos;
}

bool IsValidFileName(const std::string& Name) { return !Name.empty() && !ContainsAnyChar(Name, "<>\"[]|"); }

std::string GetLongFileName(const std::string& Path) {
    TSearchRec f;
    // A non-zero result means nothing matched, and FindClose runs only after a successful search.
    if (FindFirst(Path, faAnyFile, f) != 0) return {};
    std::string name = f.Name;
    FindClose(f);
    return name;
}

std::string GetShortFileName(const std::string& Path) { return GetLongFileName(Path); }

uint32_t IconClipboardFormat() { return RegisterClipboardFormat("Vexald Icon"); }

void RegisterControlResources() {
    RegisterGIFImage();
    static bool done = false;
    // RegisterGIFImage runs on every call. If Screen is not there yet, done stays false, so a
    // later call still registers the cursors.
    if (done || !Screen) return;
    done = true;
    Screen->SetCursors(crHandCursor, MakeCursor(kPointingHand, 5, 0));
    Screen->SetCursors(crDragHand, MakeCursor(kDraggingHand, 8, 8));
    // The factory makes a new TIcon for each picture read in this clipboard format.
    TPicture::RegisterClipboardFormat(IconClipboardFormat(), [] { return new TIcon; });
}
