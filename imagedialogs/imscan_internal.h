// What the scanner units share: the scan record of one call and the manager calls made with it.
#pragma once

#include "imagedialogs/imscan.h"
#include "platform/vcl/Twain.h"

class TIEProxyWin;

struct TIETWScanRecord {
    int32_t State = 1; // 1 manager not loaded ... 7 transferring
    void* Module = nullptr;
    DSMENTRYPROC Entry = nullptr;
    HWND ParentWindow = nullptr;
    TW_UINT16 LastRC = 0;
    TW_IDENTITY AppId{};
    TW_IDENTITY SourceId{};
    TW_USERINTERFACE UI{};
    struct {
        int32_t Kind = 0;
        TW_UINT16 RC = 0;
    } Failure;
    bool HideDialog = false;
    TW_PENDINGXFERS Pending{};
    bool MultiPage = false;
    TIETWMultiCallBack MultiCallBack;
    bool CloseRequested = false;
    TIETWainParams* Params = nullptr;
    TIOParamsVals* IOParams = nullptr;
    bool BufferedTransfer = false, TransferDone = false;
    TIEBitmap* Bitmap = nullptr;
    TProgressRec* Progress = nullptr;
    TIETWainShared* Shared = nullptr;
    HWND ActiveWindow = nullptr, CallerWindow = nullptr;
    bool Invert1Bit = false;
    TIEProxyWin* Proxy = nullptr;
    bool Modal = false, InEvent = false;
    TIETWCloseCallBack CloseCallBack;
};

// One call through the manager's entry; the result is also kept as LastRC.
TW_UINT16 IETWCall(TIETWScanRecord& Rec, bool ToSource, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* Data);
// Writes the parameters to the open source before an acquisition (imscan_params.cpp).
void IETWApplyParameters(TIETWScanRecord& Rec);
// Reads the capabilities of the open source into Caps (imscan_params.cpp).
void IETWReadCapabilities(TIETWScanRecord& Rec, TIETWSourceCaps& Caps, bool SetCaps);

// Pages (imscan_pages.cpp).
void TransferOneImage(TIETWScanRecord& Rec);
void TransferPages(TIETWScanRecord& Rec);
void EndTransfer(TIETWScanRecord& Rec);
// Copies one strip into the bitmap, clipped to it; Locked is the strip's bytes (BytesWritten of them).
void PasteStrip(TIEBitmap* Bitmap, const TW_IMAGEINFO& Info, const TW_IMAGEMEMXFER& Strip, const uint8_t* Locked);
