// The texts kept in image files (descriptions, captions, comments) are bytes: other tools write them in
// UTF-8 or in Windows-1252, while this program's strings are UTF-8. These two conversions are the one
// place where file bytes become a string and back; both keep every character and every byte.
#pragma once

#include <string>
#include <string_view>

bool IEIsASCII(std::string_view Bytes);
// Whether Bytes are well-formed UTF-8 (no overlong forms, surrogates or values above U+10FFFF).
bool IEIsUTF8(std::string_view Bytes);

// The text of a file's bytes: the bytes themselves when they are UTF-8, else their Windows-1252
// characters (the five bytes that code page leaves undefined become U+0081, U+008D, U+008F, U+0090 and
// U+009D, so they come back unchanged).
std::string IEDecodeText(std::string_view Bytes);

// The bytes to store Text (UTF-8) in a field that held Previous: Windows-1252 when Previous was
// Windows-1252 (bytes that are not UTF-8, in a field not declared UTF-8) and every character of Text
// has a Windows-1252 byte; otherwise Text as it is. Windows-1252 bytes that would read back as UTF-8
// are written as UTF-8 instead, so that reading gives Text again in every case.
std::string IEEncodeText(std::string_view Text, std::string_view Previous, bool DeclaredUTF8 = false);
