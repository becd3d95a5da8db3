// The clipboard: open and close it, empty it, place and read blocks of global memory by format, and the
// formats registered by name. Each name gets one number from 0xC000 up, the same one on every call (names
// compare ignoring case), as the platform's registered formats do. Towards other programs a format is a
// MIME type: CF_DIB is kept as the packed DIB itself under a private type and also offered as an image,
// which a program that reads any image can take; a registered format is a private type of its name, except
// the few that other programs share under a type of their own: "GIF Image" is "image/gif" holding the
// plain GIF file, while its blocks here hold the 32-bit length of the file first.
#pragma once

#include <cstdint>
#include <string>

#include "platform/rtl/Windows.h"
#include "platform/vcl/Messages.h"

constexpr UINT CF_DIB = 8;

uint32_t RegisterClipboardFormat(const std::string& Name);
// The name a registered format was given; empty for an unknown number.
std::string GetClipboardFormatName(uint32_t Format);
// The MIME type under which Format travels between programs; empty for a format without one.
std::string ClipboardFormatMimeType(uint32_t Format);

// Fails while the clipboard is already open in this program (the system clipboard has no lock that other
// programs hold; a test hook stands in for one). The owner window may be none.
BOOL OpenClipboard(HWND NewOwner);
BOOL CloseClipboard();
// Drops the clipboard's contents; the clipboard must be open.
BOOL EmptyClipboard();
// Places the block's bytes as the clipboard's item of Format; the clipboard owns the block from then on,
// also when placing fails (nullptr then), and frees it when it is closed. The clipboard must be open. A
// "GIF Image" block whose length passes its end, or that holds no file, is not placed.
HANDLE SetClipboardData(UINT Format, HANDLE Mem);
// The clipboard's item of Format in a block that the clipboard owns and frees when it is closed; nullptr
// when there is none or the clipboard is not open. CF_DIB is also given for an image that another
// program placed, as a packed 24-bit DIB.
HANDLE GetClipboardData(UINT Format);
BOOL IsClipboardFormatAvailable(UINT Format);
