// Clipboard formats registered by name: each name gets one number from 0xC000 up, the same one on every
// call (names compare ignoring case), as the platform's registered formats do.
#pragma once

#include <cstdint>
#include <string>

uint32_t RegisterClipboardFormat(const std::string& Name);
// The name a registered format was given; empty for an unknown number.
std::string GetClipboardFormatName(uint32_t Format);
