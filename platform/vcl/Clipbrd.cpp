#include "platform/vcl/Clipbrd.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <vector>

#include "platform/qt/QtClipboard.h"
#include "platform/rtl/SysUtils.h"

namespace {

std::mutex gNamesMutex;
std::vector<std::string> gNames; // format 0xC000 + i
constexpr uint32_t kFirstFormat = 0xC000;

// What one program's use of the clipboard holds between OpenClipboard and CloseClipboard.
struct Session {
    bool open = false;
    // The items placed since the clipboard was last emptied, all offered together.
    std::vector<platform::qt::ClipboardItem> items;
    std::vector<uint8_t> dib;
    // Blocks handed over by SetClipboardData (their bytes are copied at once) and blocks made by
    // GetClipboardData, all freed when the clipboard is closed: nothing outlives the session.
    std::vector<HGLOBAL> blocks;
};
std::mutex gSessionMutex;
Session gSession;

void FreeAll(std::vector<HGLOBAL>& blocks) {
    for (HGLOBAL b : blocks)
        GlobalFree(b);
    blocks.clear();
}

// A private MIME type of a format's name: lower case (names compare ignoring case), each byte outside
// letters, digits and "-_." written as %XX.
std::string PrivateMimeType(const std::string& Name) {
    static const char hex[] = "0123456789ABCDEF";
    std::string type = "application/x-clipboard-format-";
    for (unsigned char c : LowerCase(Name)) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
            type += char(c);
        } else {
            type += '%';
            type += hex[c >> 4];
            type += hex[c & 15];
        }
    }
    return type;
}

// Registered formats that travel as a type other programs know instead of a private one. The block of a
// length-prefixed format starts with the 32-bit length of the file that follows it; other programs share
// the file alone, so the length is dropped on the way out and put back on the way in.
struct SharedFormat {
    const char* Name;
    const char* MimeType;
    bool LengthPrefixed;
};
constexpr SharedFormat kSharedFormats[] = {{"GIF Image", "image/gif", true}};

const SharedFormat* SharedFormatOf(const std::string& Name) {
    for (const SharedFormat& f : kSharedFormats)
        if (SameText(Name, f.Name)) return &f;
    return nullptr;
}

bool LengthPrefixed(UINT Format) {
    const SharedFormat* shared = SharedFormatOf(GetClipboardFormatName(Format));
    return shared && shared->LengthPrefixed;
}

// The file that a length-prefixed block holds; false when the block is shorter than its length says or
// holds no file at all. Bytes past the length are slack of the block and left out.
bool DropLength(std::vector<uint8_t>& Bytes) {
    if (Bytes.size() < 4) return false;
    const uint32_t length =
        uint32_t(Bytes[0]) | uint32_t(Bytes[1]) << 8 | uint32_t(Bytes[2]) << 16 | uint32_t(Bytes[3]) << 24;
    if (length == 0 || length > Bytes.size() - 4) return false;
    Bytes = std::vector<uint8_t>(Bytes.begin() + 4, Bytes.begin() + 4 + std::ptrdiff_t(length));
    return true;
}

std::vector<uint8_t> WithLength(const std::vector<uint8_t>& File) {
    if (File.empty() || File.size() > UINT32_MAX) return {};
    const uint32_t length = uint32_t(File.size());
    std::vector<uint8_t> bytes{uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16),
                               uint8_t(length >> 24)};
    bytes.insert(bytes.end(), File.begin(), File.end());
    return bytes;
}

std::vector<uint8_t> BytesOf(HGLOBAL Mem) {
    const auto* p = static_cast<const uint8_t*>(GlobalLock(Mem));
    if (!p) return {};
    std::vector<uint8_t> bytes(p, p + GlobalSize(Mem));
    GlobalUnlock(Mem);
    return bytes;
}

std::vector<uint8_t> ItemBytes(UINT Format) {
    const std::string type = ClipboardFormatMimeType(Format);
    if (type.empty()) return {};
    if (platform::qt::ClipboardHasMimeType(type)) {
        std::vector<uint8_t> bytes = platform::qt::ClipboardBytes(type);
        return LengthPrefixed(Format) ? WithLength(bytes) : bytes;
    }
    if (Format == CF_DIB) return platform::qt::ClipboardImageAsDib();
    return {};
}

} // namespace

uint32_t RegisterClipboardFormat(const std::string& Name) {
    if (Name.empty()) return 0;
    std::lock_guard lock(gNamesMutex);
    for (size_t i = 0; i < gNames.size(); ++i)
        if (SameText(gNames[i], Name)) return kFirstFormat + static_cast<uint32_t>(i);
    gNames.push_back(Name);
    return kFirstFormat + static_cast<uint32_t>(gNames.size() - 1);
}

std::string GetClipboardFormatName(uint32_t Format) {
    std::lock_guard lock(gNamesMutex);
    if (Format < kFirstFormat || Format - kFirstFormat >= gNames.size()) return {};
    return gNames[Format - kFirstFormat];
}

std::string ClipboardFormatMimeType(uint32_t Format) {
    if (Format == CF_DIB) return PrivateMimeType("CF_DIB");
    const std::string name = GetClipboardFormatName(Format);
    if (name.empty()) return {};
    const SharedFormat* shared = SharedFormatOf(name);
    return shared ? shared->MimeType : PrivateMimeType(name);
}

BOOL OpenClipboard(HWND) {
    std::lock_guard lock(gSessionMutex);
    if (gSession.open || platform::qt::ClipboardOpenRefused()) return FALSE;
    gSession.open = true;
    return TRUE;
}

BOOL CloseClipboard() {
    std::lock_guard lock(gSessionMutex);
    if (!gSession.open) return FALSE;
    FreeAll(gSession.blocks);
    gSession.open = false;
    return TRUE;
}

BOOL EmptyClipboard() {
    std::lock_guard lock(gSessionMutex);
    if (!gSession.open) return FALSE;
    gSession.items.clear();
    gSession.dib.clear();
    platform::qt::ClearClipboard();
    return TRUE;
}

HANDLE SetClipboardData(UINT Format, HANDLE Mem) {
    std::lock_guard lock(gSessionMutex);
    const std::string type = ClipboardFormatMimeType(Format);
    std::vector<uint8_t> bytes = BytesOf(Mem);
    if (!gSession.open || type.empty() || bytes.empty() || (LengthPrefixed(Format) && !DropLength(bytes))) {
        GlobalFree(Mem);
        return nullptr;
    }
    gSession.blocks.push_back(Mem);
    if (Format == CF_DIB) gSession.dib = bytes;
    auto& items = gSession.items;
    items.erase(std::remove_if(items.begin(), items.end(), [&](const auto& i) { return i.MimeType == type; }),
                items.end());
    items.push_back({type, std::move(bytes)});
    platform::qt::SetClipboardContents(items, gSession.dib);
    return Mem;
}

HANDLE GetClipboardData(UINT Format) {
    std::lock_guard lock(gSessionMutex);
    if (!gSession.open) return nullptr;
    const std::vector<uint8_t> bytes = ItemBytes(Format);
    if (bytes.empty()) return nullptr;
    HGLOBAL mem = platform::detail::GlobalBlockOf(bytes.data(), bytes.size());
    if (mem) gSession.blocks.push_back(mem);
    return mem;
}

BOOL IsClipboardFormatAvailable(UINT Format) {
    const std::string type = ClipboardFormatMimeType(Format);
    if (type.empty()) return FALSE;
    if (platform::qt::ClipboardHasMimeType(type)) return TRUE;
    return Format == CF_DIB && platform::qt::ClipboardHasImage() ? TRUE : FALSE;
}
