// What the scanner manager's units share: the loaded manager, its one open source and the page that
// source is scanning.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/Sane.h"
#include "platform/vcl/Twain.h"

class TCustomForm;

namespace platform::detail {

// Our own messages, posted to the window a source was enabled with.
constexpr uint32_t WM_TWAIN_XFERREADY = 0x8A00;
constexpr uint32_t WM_TWAIN_CLOSEDSREQ = 0x8A01;

// The page a source is scanning, in the protocol's layout: rows of 1-bit (1 black), 8-bit grey or
// 8-bit R, G, B samples.
struct TTwainPage {
    bool Started = false, Complete = false;
    int32_t Status = kSaneGood; // the frame's final SANE status
    TSaneParameters Params;
    int32_t Width = 0, Lines = -1; // Lines -1: not known before the end
    int32_t BitsPerPixel = 8;
    // Read before the scan starts: a scanning device answers no option.
    double Resolution = 0;
    bool Feeder = false;
    int32_t RowBytes = 0;
    std::vector<uint8_t> Rows; // converted rows not yet handed over, from row FirstRow on
    int32_t FirstRow = 0, RowsDone = 0;
    std::vector<uint8_t> Raw; // bytes of the current frame not yet a whole line
    std::vector<std::vector<uint8_t>> Planes; // three-pass frames, converted
    std::unique_ptr<TSaneReader> Reader;
    int32_t RowsTotal() const { return RowsDone; }
};

struct TTwainSource {
    TW_IDENTITY Identity{};
    std::string DeviceName;
    std::unique_ptr<TSaneDevice> Device;
    bool Enabled = false, ShowUI = false;
    HWND Window = nullptr;
    TCustomForm* Dialog = nullptr;
    TTwainPage Page;
    // A page of unknown length, described once more after its end: its length is known then.
    std::optional<TW_IMAGEINFO> Finished;
    TW_UINT16 XferMech = TWSX_NATIVE;
    bool AutoFeed = true, Indicators = true, UndefinedSize = false;
    int32_t PageNumber = 0;
};

struct TTwainManager {
    std::unique_ptr<TSaneSession> Session;
    bool Open = false;
    std::vector<TW_IDENTITY> List;
    std::vector<std::string> Names; // the device behind each listed identity
    size_t Next = 0;
    std::unique_ptr<TTwainSource> Source;
};

// Capabilities and the image layout (Twain_caps.cpp).
TW_UINT16 CapabilityCall(TTwainSource& Source, TW_UINT16 MSG, TW_CAPABILITY& Cap);
TW_UINT16 LayoutCall(TTwainSource& Source, TW_UINT16 MSG, TW_IMAGELAYOUT& Layout);
bool IsFeeder(const std::string& SourceValue);
double SourceResolution(TSaneDevice& Device);

// Pages and transfers (Twain_xfer.cpp).
TW_UINT16 ImageInfo(TTwainSource& Source, TW_IMAGEINFO& Info);
TW_UINT16 SetupMemXfer(TTwainSource& Source, TW_SETUPMEMXFER& Setup);
TW_UINT16 MemXfer(TTwainSource& Source, TW_IMAGEMEMXFER& Strip);
TW_UINT16 NativeXfer(TTwainSource& Source, TW_HANDLE& Dib);
TW_UINT16 PendingXfers(TTwainSource& Source, TW_UINT16 MSG, TW_PENDINGXFERS& Pending);
void CancelPage(TTwainSource& Source);

// The source's dialog and the manager's source list (Twain_dialogs.cpp).
void ShowSourceDialog(TTwainSource& Source);
void CloseSourceDialog(TTwainSource& Source);
// The index of the source the user chose among Names, -1 when cancelled.
int32_t ChooseSource(const std::vector<std::string>& Names, int32_t Current);

// Posts one of our messages to the source's window.
void PostSourceEvent(TTwainSource& Source, uint32_t Msg);

} // namespace platform::detail
