/*
 * Moves data between the program and the Qt clipboard. Byte blocks under MIME types go in and come
 * out unchanged. Pictures travel as packed DIBs: on the way in they become a QImage through Qt's
 * BMP reader, and on the way out they are rebuilt as a bottom-up 24-bit DIB. Every call reaches
 * the clipboard through Clipboard(), so each one yields nothing when there is no GUI application.
 * The refused-open flag is only stored and read here.
 */
#include "platform/qt/QtClipboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <atomic>
#include <cstring>

#include "platform/qt/QtApp.h"

namespace platform::qt {

namespace {

// Written by detail::SetClipboardOpenRefused and read by ClipboardOpenRefused; it is atomic so a
// write and a read on different threads do not race.
std::atomic<bool> gOpenRefused{false};

constexpr size_t kInfoHeaderSize = 40;
constexpr uint32_t kBitFields = 3;

// Little-endian readers and writer for DIB header fields, so the layout does not depend on the
// host's byte order.
uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// Null when the application object is not a QGuiApplication, so callers return empty results
// instead of touching a clipboard Qt has not set up.
QClipboard* Clipboard() {
    EnsureQtApplication();
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                        : nullptr;
}

const QMimeData* Contents() {
    QClipboard* clipboard = Clipboard();
    return clipboard ? clipboard->mimeData() : nullptr;
}

// The picture of a packed DIB, read by Qt's BMP reader behind a file header of our making. The header's
// pixel offset counts the info header, the three masks that follow a 40-byte header with bit fields and
// the colour table; a block too short for them gives no picture.
QImage ImageOfDib(const std::vector<uint8_t>& Dib) {
    if (Dib.size() < kInfoHeaderSize) return {};
    const uint32_t headerSize = Le32(Dib.data());
    if (headerSize < kInfoHeaderSize || headerSize > Dib.size()) return {};
    const uint16_t bits = Le16(&Dib[14]);
    const uint32_t compression = Le32(&Dib[16]), used = Le32(&Dib[32]);
    uint64_t offset = headerSize;
    // A 40-byte header with bit fields is followed by three 4-byte masks before any colour table.
    if (compression == kBitFields && headerSize == kInfoHeaderSize) offset += 12;
    // Example: an 8-bit DIB with a 40-byte header and biClrUsed 0 has 256 entries, so its pixels
    // start at 40 + 1024 = 1064 bytes, which is 1078 after the 14-byte file header.
    offset += 4ull * (used ? used : (bits >= 1 && bits <= 8 ? 1u << bits : 0));
    if (offset > Dib.size()) return {};
    QByteArray file(14, '\0');
    file[0] = 'B';
    file[1] = 'M';
    Put32(reinterpret_cast<uint8_t*>(file.data()) + 2, uint32_t(14 + Dib.size()));
    Put32(reinterpret_cast<uint8_t*>(file.data()) + 10, uint32_t(14 + offset));
    file.append(reinterpret_cast<const char*>(Dib.data()), qsizetype(Dib.size()));
    QImage image;
    image.loadFromData(file, "BMP");
    return image;
}

} // namespace

void SetClipboardContents(const std::vector<ClipboardItem>& Items, const std::vector<uint8_t>& ImageDib) {
    QClipboard* clipboard = Clipboard();
    if (!clipboard) return;
    // setMimeData hands ownership of this object to the clipboard, so it is not deleted here.
    auto* data = new QMimeData;
    for (const ClipboardItem& item : Items)
        data->setData(
            QString::fromStdString(item.MimeType),
            QByteArray(reinterpret_cast<const char*>(item.Bytes.data()), qsizetype(item.Bytes.size())));
    if (!ImageDib.empty()) {
        const QImage image = ImageOfDib(ImageDib);
        // A DIB that Qt cannot decode is dropped silently; the MIME items are still set.
        if (!image.isNull()) data->setImageData(image);
    }
    clipboard->setMimeData(data);
}

void ClearClipboard() {
    if (QClipboard* clipboard = Clipboard()) clipboard->clear();
}

bool ClipboardHasMimeType(const std::string& MimeType) {
    const QMimeData* data = Contents();
    return data && data->hasFormat(QString::fromStdString(MimeType));
}

std::vector<uint8_t> ClipboardBytes(const std::string& MimeType) {
    const QMimeData* data = Contents();
    if (!data) return {};
    const QByteArray bytes = data->data(QString::fromStdString(MimeType));
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool ClipboardHasImage() {
    const QMimeData* data = Contents();
    return data && data->hasImage();
}

std::vector<uint8_t> ClipboardImageAsDib() {
    QClipboard* clipboard = Clipboard();
    if (!clipboard) return {};
    const QImage image = clipboard->image().convertToFormat(QImage::Format_BGR888);
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return {};
    const size_t w = size_t(image.width()), h = size_t(image.height());
    // Rows are padded to a multiple of four bytes: width 5 gives 15 bytes, rounded up to 16.
    const size_t rowLen = (w * 3 + 3) & ~size_t(3);
    // The vector starts zero-filled, so compression (BI_RGB), the colour counts and each row's
    // padding stay zero.
    std::vector<uint8_t> dib(kInfoHeaderSize + rowLen * h);
    Put32(&dib[0], kInfoHeaderSize);
    Put32(&dib[4], uint32_t(w));
    Put32(&dib[8], uint32_t(h));
    dib[12] = 1;  // planes
    dib[14] = 24; // bits per pixel
    Put32(&dib[20], uint32_t(rowLen * h));
    // The positive height marks the DIB as bottom-up, so Qt's top scan line is copied last.
    for (size_t y = 0; y < h; ++y)
        std::memcpy(&dib[kInfoHeaderSize + (h - 1 - y) * rowLen], image.constScanLine(int(y)), w * 3);
    return dib;
}

bool ClipboardOpenRefused() { return gOpenRefused.load(); }

void detail::SetClipboardOpenRefused(bool On) { gOpenRefused.store(On); }

} // namespace platform::qt
