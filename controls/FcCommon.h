// Small routines the form controls share (integer maximum and minimum, folder and file-name tests, the
// long and short forms of a name) and their start-up registrations: the GIF picture class, the hand
// cursors 14000 and 14001 and the icon clipboard format. FcCtrls, ToolEdit and the picture classes use them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/vcl/Controls.h"

// The screen cursors registered at start-up: a pointing hand and a dragging (closed) hand.
constexpr TCursor crHandCursor = 14000;
constexpr TCursor crDragHand = 14001;

int32_t MaxOf(int32_t A, int32_t B);
int32_t MinOf(int32_t A, int32_t B);
// The file attributes of Path can be read and carry the directory bit.
bool FolderExists(const std::string& Path);
bool ContainsAnyChar(const std::string& S, const std::string& Chars);
// Not empty and free of < > " [ ] |.
bool IsValidFileName(const std::string& Name);
// The name the file search finds for Path (its long name; this platform has no short alternative
// names, so the short form is the same); empty when nothing is found.
std::string GetLongFileName(const std::string& Path);
std::string GetShortFileName(const std::string& Path);

// The clipboard format "Vexald Icon", under which icon pictures are pasted and copied.
uint32_t IconClipboardFormat();
// Runs the start-up registrations (the GIF picture class, cursors, clipboard format) once; the units call
// it themselves, and it does no harm to call it again. The cursors wait for the screen object.
void RegisterControlResources();
