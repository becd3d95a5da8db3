// The scanner calls over the manager's one entry point: loading and opening the manager, the source
// list and the default source, opening the selected source, and the modal and modeless acquisitions
// with the hidden window that receives the source's events. Pages move in imscan_pages.cpp.
#include <cstring>
#include <memory>

#include "imagecore/iebitmap.h"
#include "imagecore/iepixel.h"
#include "imagedialogs/imscan_internal.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"

namespace {

// Zero-fills the whole field first, so a shorter name ends in zeros and a longer one is cut at 32
// bytes; e.g. a 40-character product name keeps its first 32.
void CopyName(TW_STR32& Field, const std::string& Value) {
    std::memset(Field, 0, sizeof Field);
    std::memcpy(Field, Value.data(), std::min<size_t>(Value.size(), 32));
}

// The length is bounded by the field, so a name with no terminating zero still gives a string
// without reading past the field.
std::string NameOf(const TW_IDENTITY& Id) { return std::string(Id.ProductName, strnlen(Id.ProductName, 34)); }

// Fills the application identity sent with every call; with null Params the four names stay a
// single space and HideDialog and BufferedTransfer keep the record's defaults.
void InitRecord(TIETWScanRecord& Rec, TIETWainShared& Shared, TIETWainParams* Params) {
    Rec.Shared = &Shared;
    Rec.Params = Params;
    TW_IDENTITY& a = Rec.AppId;
    a.Version.MajorNum = 1;
    a.Version.Language = TWLG_USA;
    a.Version.Country = TWCY_USA;
    a.ProtocolMajor = 1;
    a.ProtocolMinor = 9;
    a.SupportedGroups = DG_CONTROL | DG_IMAGE;
    CopyName(a.Version.Info, " ");
    CopyName(a.Manufacturer, " ");
    CopyName(a.ProductFamily, " ");
    CopyName(a.ProductName, " ");
    if (!Params) return;
    CopyName(a.Version.Info, Params->GetAppVersionInfo());
    CopyName(a.Manufacturer, Params->GetAppManufacturer());
    CopyName(a.ProductFamily, Params->GetAppProductFamily());
    CopyName(a.ProductName, Params->GetAppProductName());
    Rec.HideDialog = !Params->GetShowSourceDialog();
    Rec.BufferedTransfer = Params->GetBufferedTransfer();
}

// One hidden window per shared block is the parent for every call; it is made again only when
// missing or already destroyed.
HWND ProxyWindow(TIETWainShared& Shared, HWND Window) {
    if (!Shared.ProxyWindow || !IsWindow(Shared.ProxyWindow)) {
        Shared.ProxyWindow = CreateHiddenWindow("STATIC", "Acquire Proxy", Window);
        Application->ProcessMessages();
    }
    return Shared.ProxyWindow;
}

// State follows the TWAIN state numbers: 2 with the library and entry point known, 3 with the
// manager open, 4 with a source open, 5 enabled, 6 in a transfer. The library is loaded once into
// Shared; a failed load leaves ManagerModule null, so the next call tries again.
bool LoadManager(TIETWScanRecord& Rec) {
    if (Rec.State >= 2) return true;
    TIETWainShared& shared = *Rec.Shared;
    if (!shared.ManagerModule) {
        shared.ManagerModule = LoadTwainManager();
        shared.Entry = reinterpret_cast<void*>(TwainManagerEntry(shared.ManagerModule));
    }
    Rec.Module = shared.ManagerModule;
    Rec.Entry = reinterpret_cast<DSMENTRYPROC>(shared.Entry);
    // Both the module and its entry are needed; if either is null the record stays below 2 and
    // false is returned.
    if (Rec.Module && Rec.Entry) Rec.State = 2;
    return Rec.State > 1;
}

// The keeping unload: the library stays for the next call.
void KeepingUnload(TIETWScanRecord& Rec) {
    // Only a record at state 2 is lowered, so one whose manager is still open is left as it is.
    if (Rec.State == 2) Rec.State = 1;
}

// Unlike the keeping unload, this releases the library held by Shared, so the next load of any
// record loads it afresh.
void FreeingUnload(TIETWScanRecord& Rec) {
    if (Rec.Shared && Rec.Shared->ManagerModule) {
        FreeTwainManager(Rec.Shared->ManagerModule);
        Rec.Shared->ManagerModule = nullptr;
        Rec.Shared->Entry = nullptr;
    }
    Rec.State = 1;
}

// The manager takes the parent window by address; keeping it in the record gives the close call
// the same stored value.
bool OpenManager(TIETWScanRecord& Rec, HWND Window) {
    if (Rec.State != 2) return false;
    Rec.ParentWindow = Window;
    if (IETWCall(Rec, false, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &Rec.ParentWindow) != TWRC_SUCCESS) return false;
    Rec.State = 3;
    return true;
}

void CloseManager(TIETWScanRecord& Rec) {
    // The state drops only when the manager confirms the close; a failed close leaves the record
    // at 3, and KeepingUnload then skips it.
    if (Rec.State == 3 && IETWCall(Rec, false, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &Rec.ParentWindow) == TWRC_SUCCESS)
        Rec.State = 2;
}

// The selected source by name; a name no listed source has fails rather than opening another device.
bool OpenSource(TIETWScanRecord& Rec) {
    if (Rec.State != 3) return false;
    const std::string name = Rec.Params ? Rec.Params->GetSourceName(Rec.Params->GetSelectedSource()) : "";
    std::memset(&Rec.SourceId, 0, sizeof Rec.SourceId);
    if (!name.empty()) {
        TW_IDENTITY id{};
        bool found = false;
        // Walks the sources with MSG_GETFIRST, then MSG_GETNEXT, until a name matches or the list
        // ends; testing found first stops the loop before another call overwrites the matching id.
        for (TW_UINT16 msg = MSG_GETFIRST;
             !found && IETWCall(Rec, false, DG_CONTROL, DAT_IDENTITY, msg, &id) == TWRC_SUCCESS; msg = MSG_GETNEXT)
            found = NameOf(id) == name;
        // Only the kind is set here; the comma expression then yields false.
        if (!found) return Rec.Failure.Kind = 4, false;
        Rec.SourceId = id;
    }
    // A failed open stores kind 4 with the manager's return code.
    if (IETWCall(Rec, false, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &Rec.SourceId) != TWRC_SUCCESS)
        return Rec.Failure = {4, Rec.LastRC}, false;
    Rec.State = 4;
    return true;
}

void CloseSource(TIETWScanRecord& Rec) {
    if (Rec.State == 4 && IETWCall(Rec, false, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &Rec.SourceId) == TWRC_SUCCESS)
        Rec.State = 3;
}

bool EnableSource(TIETWScanRecord& Rec, HWND Parent) {
    if (Rec.State != 4) return false;
    // 0xFFFF and 0 are TWAIN's true and false; Modal decides whether the source's own dialog is
    // modal.
    Rec.UI.ShowUI = Rec.HideDialog ? 0 : 0xFFFF;
    Rec.UI.ModalUI = Rec.Modal ? 0xFFFF : 0;
    Rec.UI.hParent = Parent;
    // Only TWRC_FAILURE counts as failure; any other return code moves the record to state 5.
    if (IETWCall(Rec, true, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &Rec.UI) == TWRC_FAILURE)
        return Rec.Failure = {5, Rec.LastRC}, false;
    Rec.State = 5;
    return true;
}

void DisableSource(TIETWScanRecord& Rec) {
    // Records below 5 are untouched. From state 6 the pending transfers are reset first, then the
    // source is disabled; return codes are ignored and the record always ends at 4.
    if (Rec.State >= 5) {
        if (Rec.State > 5) {
            Rec.Pending.Count = 0;
            IETWCall(Rec, true, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &Rec.Pending);
        }
        IETWCall(Rec, true, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &Rec.UI);
        Rec.State = 4;
    }
}

// Undoes what the call did, down to the keeping unload.
void CloseAll(TIETWScanRecord& Rec) {
    // Each step acts only at its own state, so the chain unwinds as far as the call got: a record
    // at 3 skips the source steps, closes the manager and ends at 1 with the library still loaded.
    DisableSource(Rec);
    CloseSource(Rec);
    CloseManager(Rec);
    KeepingUnload(Rec);
}

// The active window of the call's start is active again at its end, also when it fails.
struct TActiveWindowKeeper {
    // Taken at construction, so the destructor restores it even when the call returns early or
    // throws.
    HWND Window = GetActiveWindow();
    ~TActiveWindowKeeper() {
        if (Window && IsWindow(Window) && GetActiveWindow() != Window) SetActiveWindow(Window);
    }
};

// A query: the manager open with the proxy window for Body, closed again after it.
template <typename F>
void WithManager(TIETWainShared& Shared, HWND Window, F&& Body) {
    TActiveWindowKeeper active;
    TIETWScanRecord rec;
    InitRecord(rec, Shared, nullptr);
    const HWND proxy = ProxyWindow(Shared, Window);
    // Body runs only with the manager open; CloseAll runs either way and unwinds whatever did
    // open.
    if (LoadManager(rec) && OpenManager(rec, proxy)) Body(rec);
    CloseAll(rec);
}

// Declared ahead because the proxy window's WndProc, defined before it, hands messages to it.
bool ProcessEvent(TIETWScanRecord& Rec, const TMsg& Msg);

} // namespace

// The hidden window of a modeless scan: it offers every message to the source and, when freed, ends
// the scan.
class TIEProxyWin : public TWinControl {
  public:
    // Takes ownership of Rec; the window stays hidden for its whole life.
    TIEProxyWin(TWinControl* Parent, TIETWScanRecord* Rec) : TWinControl(Parent), FRec(Rec) { SetVisible(false); }
    ~TIEProxyWin() override { EndScan(); }
    void EndScan() {
        // FRec is cleared before anything else, so a second EndScan, as from the destructor after
        // an explicit call, finds null and returns.
        std::unique_ptr<TIETWScanRecord> rec(FRec);
        FRec = nullptr;
        if (!rec) return;
        rec->Proxy = nullptr;
        DisableSource(*rec);
        CloseSource(*rec);
        CloseManager(*rec);
        // A modeless scan releases the library fully, unlike the keeping unload of the other
        // calls.
        FreeingUnload(*rec);
        // Copied out because the record is deleted before the callback runs.
        const TIETWCloseCallBack close = rec->CloseCallBack;
        rec.reset();
        if (close) close();
    }
    // Forgets the scan without its end (a scan that never started).
    TIETWScanRecord* Detach() { return std::exchange(FRec, nullptr); }

  protected:
    void WndProc(TMessage& Message) override {
        // Only an enabled source (state 5 or 6) sees the window's messages; one the source takes
        // skips the default handling.
        if (FRec && FRec->State >= 5) {
            TMsg msg;
            msg.hwnd = GetHandle();
            msg.message = Message.Msg;
            msg.wParam = Message.WParam;
            msg.lParam = Message.LParam;
            if (ProcessEvent(*FRec, msg)) return;
        }
        TWinControl::WndProc(Message);
    }

  private:
    TIETWScanRecord* FRec;
};

namespace {

bool ProcessEvent(TIETWScanRecord& Rec, const TMsg& Msg) {
    if (Rec.State < 5) return false;
    // The event carries the message's address; TWMessage starts as MSG_NULL and the source sets it
    // when it has something to report.
    TW_EVENT event{const_cast<TMsg*>(&Msg), MSG_NULL};
    IETWCall(Rec, true, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
    // Read at once, since the transfer below makes more calls that overwrite LastRC.
    const bool taken = Rec.LastRC == TWRC_DSEVENT;
    // InEvent keeps a second transfer from starting while one started here is still running, as
    // when a nested message reaches this function during it.
    if (event.TWMessage == MSG_XFERREADY && !Rec.InEvent) {
        bool ended = false;
        {
            // The guard clears InEvent on leaving the block, also when the transfer throws.
            Rec.InEvent = true;
            struct TGuard {
                bool& Flag;
                ~TGuard() { Flag = false; }
            } guard{Rec.InEvent};
            // DisableSource later uses State above 5 to know that pending transfers must be reset.
            Rec.State = 6;
            if (Rec.MultiPage)
                TransferPages(Rec);
            else
                TransferOneImage(Rec);
            // A close requested during the transfer disables the source at once; a modal scan then
            // leaves its message loop because State is 4.
            if (Rec.CloseRequested) DisableSource(Rec);
            // Only a modeless scan ends here; the freeing waits until the block is left, because
            // the guard still writes to the record and freeing the window deletes it.
            ended = Rec.CloseRequested && !Rec.Modal;
        }
        // A disabled source sends nothing more, not even its close request: a modeless scan ends here as
        // it would on that request (the scan record is gone afterwards).
        if (ended && Rec.Proxy) Rec.Proxy->Free();
    } else if (event.TWMessage == MSG_CLOSEDSREQ) {
        // A modal scan's loop stops once State falls to 4; a modeless one ends by freeing its
        // window, after which Rec must not be touched.
        DisableSource(Rec);
        if (!Rec.Modal && Rec.Proxy) Rec.Proxy->Free(); // ends the scan
    }
    return taken;
}

} // namespace

TW_UINT16 IETWCall(TIETWScanRecord& Rec, bool ToSource, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* Data) {
    // ToSource picks the destination: the open source's identity, or null for the manager. Without
    // an entry point nothing is called and the result is TWRC_FAILURE.
    Rec.LastRC = Rec.Entry ? Rec.Entry(&Rec.AppId, ToSource ? &Rec.SourceId : nullptr, DG, DAT, MSG, Data)
                           : TWRC_FAILURE;
    return Rec.LastRC;
}

bool IETW_SelectImageSource(std::string& Name, TIETWainShared& Shared, HWND Window) {
    // Cleared first, so a cancelled or failed selection leaves an empty name.
    Name.clear();
    bool ok = false;
    WithManager(Shared, Window, [&](TIETWScanRecord& rec) {
        TW_IDENTITY id{};
        // Shows the manager's source-selection dialog; only TWRC_SUCCESS counts, so a cancel
        // returns false.
        const TW_UINT16 rc = IETWCall(rec, false, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &id);
        ok = rc == TWRC_SUCCESS;
        if (ok) Name = NameOf(id);
    });
    return ok;
}

void IETW_GetSourceList(std::vector<TIETWSourceIdentity>& List, TIETWainShared& Shared, HWND Window) {
    List.clear();
    WithManager(Shared, Window, [&](TIETWScanRecord& rec) {
        TW_IDENTITY id{};
        // Lists until the first failing call; entries with an empty product name are skipped.
        for (TW_UINT16 msg = MSG_GETFIRST; IETWCall(rec, false, DG_CONTROL, DAT_IDENTITY, msg, &id) == TWRC_SUCCESS;
             msg = MSG_GETNEXT)
            if (id.ProductName[0])
                List.push_back({std::string(id.Manufacturer, strnlen(id.Manufacturer, 34)),
                                std::string(id.ProductFamily, strnlen(id.ProductFamily, 34)), NameOf(id)});
    });
}

std::string IETW_GetDefaultSource(TIETWainShared& Shared, HWND Window) {
    std::string name;
    WithManager(Shared, Window, [&](TIETWScanRecord& rec) {
        TW_IDENTITY id{};
        if (IETWCall(rec, false, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &id) == TWRC_SUCCESS) name = NameOf(id);
    });
    return name;
}

void IETW_GetCapabilities(TIETWainParams* Params, TIETWSourceCaps& Caps, bool SetCaps, TIETWainShared& Shared,
                          HWND Window) {
    TActiveWindowKeeper active;
    TIETWScanRecord rec;
    InitRecord(rec, Shared, Params);
    const HWND proxy = ProxyWindow(Shared, Window);
    // Opens the source Params has selected, reads its capabilities and writes them too when
    // SetCaps; CloseAll unwinds whatever opened.
    if (LoadManager(rec) && OpenManager(rec, proxy) && OpenSource(rec)) IETWReadCapabilities(rec, Caps, SetCaps);
    CloseAll(rec);
}

bool IETW_Acquire(TIEBitmap* Bitmap, bool MultiPage, const TIETWMultiCallBack& MultiCallBack,
                  TIETWainParams* Params, TIOParamsVals* IOParams, TProgressRec* Progress, TIETWainShared& Shared,
                  HWND Window) {
    TActiveWindowKeeper active;
    TIETWScanRecord rec;
    InitRecord(rec, Shared, Params);
    rec.Modal = true;
    rec.MultiPage = MultiPage;
    rec.MultiCallBack = MultiCallBack;
    rec.IOParams = IOParams;
    rec.Bitmap = Bitmap;
    rec.Progress = Progress;
    rec.CallerWindow = Window;
    const HWND proxy = ProxyWindow(Shared, Window);
    if (!(LoadManager(rec) && OpenManager(rec, proxy) && OpenSource(rec))) {
        CloseAll(rec);
        return false;
    }
    // Parameters go to the source while it is open and not yet enabled, at state 4.
    IETWApplyParameters(rec);
    if (!EnableSource(rec, proxy)) {
        CloseAll(rec);
        return false;
    }
    // Disabled while the source is enabled, and enabled again on both ways out, normal and
    // throwing.
    EnableWindow(proxy, false);
    try {
        // Runs until the source is disabled (State 4 or below), a transfer completes, or
        // GetMessage returns false on the quit message; messages the source does not take go to
        // their windows as usual.
        TMsg msg;
        while (rec.State > 4 && !rec.TransferDone && GetMessage(&msg, nullptr, 0, 0))
            if (!ProcessEvent(rec, msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
    } catch (...) {
        // The device would stay busy for the rest of the session if the source were left open.
        EnableWindow(proxy, true);
        CloseAll(rec);
        throw;
    }
    EnableWindow(proxy, true);
    CloseAll(rec);
    // A native picture's palette already says which bit is black; strips carry the source's bits as they are.
    if (Bitmap && Bitmap->GetPixelFormat() == ie1g && rec.Invert1Bit && rec.BufferedTransfer && rec.TransferDone)
        _Negative1BitEx(Bitmap);
    // True only when a transfer completed; failing to open or enable returns false earlier.
    return rec.TransferDone;
}

TIEAcquisition IETWAINAcquireOpen(const TIETWCloseCallBack& CloseCallBack, const TIETWMultiCallBack& MultiCallBack,
                                  TIETWainParams* Params, TIETWainShared& Shared, TIOParamsVals* IOParams,
                                  TWinControl* Parent) {
    // The record lives on the heap and belongs to the proxy window, which ends the scan and
    // deletes it when freed.
    auto* rec = new TIETWScanRecord;
    InitRecord(*rec, Shared, Params);
    rec->MultiPage = true;
    rec->MultiCallBack = MultiCallBack;
    rec->CloseCallBack = CloseCallBack;
    rec->IOParams = IOParams;
    auto* proxy = new TIEProxyWin(Parent, rec);
    rec->Proxy = proxy;
    const HWND window = proxy->GetHandle();
    bool ok = LoadManager(*rec) && OpenManager(*rec, window) && OpenSource(*rec);
    if (ok) IETWApplyParameters(*rec);
    // Once enabled the function returns at once; the scan then runs from the application's message
    // loop through the proxy's WndProc.
    ok = ok && EnableSource(*rec, window);
    if (ok) return proxy;
    CloseAll(*rec);
    // Detach takes the record back, so freeing the window runs no EndScan and no close callback
    // for a scan that never started; the record is deleted here instead.
    delete proxy->Detach();
    proxy->Free();
    return nullptr;
}

void IETWAINAcquireClose(TIEAcquisition& Handle) {
    // Freeing the window runs EndScan, which unwinds the scan and calls the close callback; a null
    // handle does nothing.
    if (auto* proxy = static_cast<TIEProxyWin*>(Handle)) proxy->Free();
    Handle = nullptr;
}

void IETW_FreeResources(TIETWainShared& Shared, HWND Window) {
    (void)Window;
    // Releases what the shared block keeps across calls; the next call makes the window and loads
    // the manager again.
    if (Shared.ProxyWindow && IsWindow(Shared.ProxyWindow)) DestroyWindow(Shared.ProxyWindow);
    Shared.ProxyWindow = nullptr;
    if (Shared.ManagerModule) FreeTwainManager(Shared.ManagerModule);
    Shared.ManagerModule = nullptr;
    Shared.Entry = nullptr;
}
