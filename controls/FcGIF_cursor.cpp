// TGIFImage built from an animated cursor image: one frame per icon frame, on the window colour.
#include <algorithm>

#include "controls/AniFile.h"
#include "controls/FcGIF.h"

void TGIFImage::AssignCursor(const TAnimatedCursorImage* Source) {
    ResetImage();
    SetBackgroundColor(clWindow);
    for (int32_t i = 0; i < Source->GetFrameCount(); ++i) {
        const TIconFrame* frame = Source->GetFrame(i);
        const int32_t k = AppendFrame(frame->GetIcon());
        // Jiffies are sixtieths of a second; a delay past the frame's 16-bit field is held at its largest.
        const int64_t ms = int64_t(frame->GetJiffRate()) * 100 / 6;
        GetFrame(k)->SetDelay(uint16_t(std::min<int64_t>(ms, 65535)));
    }
    Changed(this);
}
