// A scripted scanner source behind the manager's entry point: it answers every call with the records a
// test (or a fuzz input) wrote down, so the transfer code meets image descriptions, strips and pictures
// that no real device sends. Put it behind a scan record (Entry) or behind the shared scanner state
// (ManagerModule and Entry), which the acquisition calls then use instead of loading the manager.
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "imagedialogs/imscan.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Windows.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/Twain.h"

namespace faketwain {

// The source's own events, posted to the window it was enabled with.
constexpr uint32_t kXferReady = 0x8B10, kCloseRequest = 0x8B11;

struct Strip {
    TW_IMAGEMEMXFER Record{}; // Memory is the caller's; the rest is handed over as written here
    std::vector<uint8_t> Bytes; // copied into the caller's buffer, at most its length
    TW_UINT16 RC = TWRC_SUCCESS;
};

struct Script {
    // Answers to DAT_IMAGEINFO in turn, the last one repeated (a page of unknown length is described
    // again after its end).
    std::vector<TW_IMAGEINFO> Infos;
    TW_UINT16 InfoRC = TWRC_SUCCESS;
    TW_SETUPMEMXFER Setup{64, 64, 64};
    // Strips of each page in turn; after the last, TWRC_XFERDONE with nothing written.
    std::vector<Strip> Strips;
    // The native transfer's packed DIB and result.
    std::vector<uint8_t> Dib;
    TW_UINT16 NativeRC = TWRC_XFERDONE;
    int32_t Pages = 1; // pages waiting, this one included
    TW_UINT16 OpenRC = TWRC_SUCCESS;
    bool PostXferReady = true; // enabling posts the transfer-ready event
    std::function<void()> OnEnable; // after the event is posted

    // What the caller did.
    int32_t Opens = 0, Closes = 0, Enables = 0, Disables = 0, Resets = 0, EndXfers = 0, StripCalls = 0;
    size_t NextInfo = 0, NextStrip = 0;
    HWND Window = nullptr;
};

inline Script*& Current() {
    static Script* script = nullptr;
    return script;
}

inline TW_UINT16 Identity(TW_UINT16 MSG, TW_IDENTITY* Id, Script& s) {
    switch (MSG) {
    case MSG_GETFIRST:
    case MSG_GETDEFAULT:
    case MSG_USERSELECT:
        std::memset(Id, 0, sizeof *Id);
        std::strcpy(Id->ProductName, "fake");
        return TWRC_SUCCESS;
    case MSG_OPENDS: return ++s.Opens, s.OpenRC;
    case MSG_CLOSEDS: ++s.Closes; return TWRC_SUCCESS;
    default: return TWRC_ENDOFLIST;
    }
}

inline TW_UINT16 Event(TW_EVENT* E) {
    const auto* msg = static_cast<const TMsg*>(E->pEvent);
    E->TWMessage = MSG_NULL;
    if (msg->message == kXferReady) E->TWMessage = MSG_XFERREADY;
    else if (msg->message == kCloseRequest) E->TWMessage = MSG_CLOSEDSREQ;
    return E->TWMessage == MSG_NULL ? TWRC_NOTDSEVENT : TWRC_DSEVENT;
}

inline TW_UINT16 MemXfer(TW_IMAGEMEMXFER* Out, Script& s) {
    ++s.StripCalls;
    const TW_MEMORY memory = Out->Memory;
    if (s.NextStrip >= s.Strips.size()) {
        std::memset(Out, 0, sizeof *Out);
        Out->Memory = memory;
        return TWRC_XFERDONE;
    }
    const Strip& strip = s.Strips[s.NextStrip++];
    *Out = strip.Record;
    Out->Memory = memory;
    if (memory.TheMem && !strip.Bytes.empty())
        std::memcpy(memory.TheMem, strip.Bytes.data(), std::min<size_t>(strip.Bytes.size(), memory.Length));
    return strip.RC;
}

inline TW_UINT16 NativeXfer(TW_HANDLE* Out, Script& s) {
    *Out = nullptr;
    if (s.NativeRC != TWRC_XFERDONE) return s.NativeRC;
    HGLOBAL h = GlobalAlloc(GHND, s.Dib.size());
    if (auto* p = static_cast<uint8_t*>(h ? GlobalLock(h) : nullptr)) {
        if (!s.Dib.empty()) std::memcpy(p, s.Dib.data(), s.Dib.size());
        GlobalUnlock(h);
    }
    *Out = h;
    return TWRC_XFERDONE;
}

inline TW_UINT16 Pending(TW_UINT16 MSG, TW_PENDINGXFERS* P, Script& s) {
    if (MSG == MSG_RESET) ++s.Resets, s.Pages = 0;
    else if (MSG == MSG_ENDXFER) ++s.EndXfers, s.Pages = std::max(0, s.Pages - 1);
    else return TWRC_FAILURE;
    P->Count = s.Pages > 0 ? 0xFFFF : 0;
    if (s.Pages == 0 && s.Window) PostMessage(s.Window, kCloseRequest, 0, 0);
    return TWRC_SUCCESS;
}

// The manager's entry point answering from Current(); the capabilities are ones the source can't get.
inline TW_UINT16 Entry(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32, TW_UINT16 DAT, TW_UINT16 MSG, void* Data) {
    Script* s = Current();
    if (!s) return TWRC_FAILURE;
    switch (DAT) {
    case DAT_PARENT: return TWRC_SUCCESS;
    case DAT_IDENTITY: return Identity(MSG, static_cast<TW_IDENTITY*>(Data), *s);
    case DAT_USERINTERFACE:
        if (MSG == MSG_DISABLEDS) return ++s->Disables, TWRC_SUCCESS;
        ++s->Enables;
        s->Window = static_cast<HWND>(static_cast<TW_USERINTERFACE*>(Data)->hParent);
        if (s->PostXferReady) PostMessage(s->Window, kXferReady, 0, 0);
        if (s->OnEnable) s->OnEnable();
        return TWRC_SUCCESS;
    case DAT_EVENT: return Event(static_cast<TW_EVENT*>(Data));
    case DAT_IMAGEINFO:
        if (s->Infos.empty() || s->InfoRC != TWRC_SUCCESS) return s->InfoRC == TWRC_SUCCESS ? TWRC_FAILURE : s->InfoRC;
        *static_cast<TW_IMAGEINFO*>(Data) = s->Infos[std::min(s->NextInfo++, s->Infos.size() - 1)];
        return TWRC_SUCCESS;
    case DAT_SETUPMEMXFER: return *static_cast<TW_SETUPMEMXFER*>(Data) = s->Setup, TWRC_SUCCESS;
    case DAT_IMAGEMEMXFER: return MemXfer(static_cast<TW_IMAGEMEMXFER*>(Data), *s);
    case DAT_IMAGENATIVEXFER: return NativeXfer(static_cast<TW_HANDLE*>(Data), *s);
    case DAT_PENDINGXFERS: return Pending(MSG, static_cast<TW_PENDINGXFERS*>(Data), *s);
    default: return TWRC_FAILURE;
    }
}

// While alive, Shared answers through the fake with Script instead of loading the manager.
struct Installed {
    Installed(Script& S, TIETWainShared& Shared) : FShared(Shared) {
        Current() = &S;
        Shared.ManagerModule = &S;
        Shared.Entry = reinterpret_cast<void*>(&Entry);
    }
    ~Installed() {
        Current() = nullptr;
        FShared.ManagerModule = nullptr;
        FShared.Entry = nullptr;
    }
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;

  private:
    TIETWainShared& FShared;
};

// An image description: Width x Length pixels of BitsPerPixel (1, 8 or 24) at 100 dpi.
inline TW_IMAGEINFO Info(int32_t Width, int32_t Length, int16_t BitsPerPixel) {
    TW_IMAGEINFO info{};
    info.XResolution = info.YResolution = FloatToFix32(100);
    info.ImageWidth = Width;
    info.ImageLength = Length;
    info.BitsPerPixel = BitsPerPixel;
    info.SamplesPerPixel = BitsPerPixel == 24 ? 3 : 1;
    info.PixelType = int16_t(BitsPerPixel == 24 ? TWPT_RGB : BitsPerPixel == 1 ? TWPT_BW : TWPT_GRAY);
    return info;
}

// A packed bottom-up 24-bit DIB of Width x Height pixels, each byte Value; Height is what the header
// claims, Rows the rows whose bytes follow.
inline std::vector<uint8_t> Dib(int32_t Width, int32_t Height, int32_t Rows, uint8_t Value) {
    const size_t stride = size_t((Width * 24 + 31) / 32 * 4);
    std::vector<uint8_t> dib(40 + stride * size_t(Rows), Value);
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = Width;
    h.biHeight = Height;
    h.biPlanes = 1;
    h.biBitCount = 24;
    std::memcpy(dib.data(), &h, 40);
    return dib;
}

} // namespace faketwain
