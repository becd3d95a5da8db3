// The scanner manager's entry point: the manager opened and closed, its sources (SANE's devices)
// listed, opened, enabled and disabled, and the events a source posts recognised among the caller's
// messages. Capabilities live in Twain_caps.cpp, transfers in Twain_xfer.cpp.
#include "platform/vcl/Twain.h"

#include <cstdlib>
#include <cstring>

#include "platform/qt/QtApp.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Gui.h"
#include "platform/vcl/Twain_internal.h"

using namespace platform::detail;

namespace {

// The single manager. LoadTwainManager creates it and hands it out as the module handle, and
// FreeTwainManager deletes it. DSM_Entry fails every call while it is null.
TTwainManager* gManager = nullptr;

// The field is zeroed first and at most sizeof Field - 1 bytes are copied, so the result always
// ends in a NUL. A 40-byte value in the 34-byte field keeps its first 33 bytes.
void CopyStr32(TW_STR32& Field, const std::string& Value) {
    std::memset(Field, 0, sizeof Field);
    std::memcpy(Field, Value.data(), std::min(Value.size(), sizeof Field - 1));
}

// A device name too long for the 34-byte product name gets a short form unique in the list; the
// manager maps it back through Names.
std::string ShortName(const std::string& Name, size_t Index) {
    // Up to 33 characters fit beside the terminating NUL. A 50-character name at index 3 becomes
    // its first 24 characters plus "~3".
    if (Name.size() <= 33) return Name;
    return Name.substr(0, 24) + "~" + std::to_string(Index);
}

void ListSources(TTwainManager& m) {
    // The list is built once and then reused while it is non-empty. With no session, or a session
    // reporting no devices, it stays empty and listing is retried on the next call.
    if (!m.List.empty() || !m.Session) return;
    const auto& devices = m.Session->Devices();
    for (size_t i = 0; i < devices.size(); ++i) {
        TW_IDENTITY id{};
        // Ids count from 1, so Id 0 is never handed out. DSM_Entry matches Dest->Id against this
        // value to reach the open source.
        id.Id = uint32_t(i + 1);
        id.Version.MajorNum = 1;
        id.Version.Language = TWLG_USA;
        id.Version.Country = TWCY_USA;
        CopyStr32(id.Version.Info, devices[i].Type);
        id.ProtocolMajor = 1;
        id.ProtocolMinor = 9;
        id.SupportedGroups = DG_CONTROL | DG_IMAGE;
        CopyStr32(id.Manufacturer, devices[i].Vendor);
        CopyStr32(id.ProductFamily, devices[i].Model);
        CopyStr32(id.ProductName, ShortName(devices[i].Name, i));
        m.List.push_back(id);
        // Names runs parallel to List: the same index gives the full device name that SANE needs,
        // while List holds the possibly shortened product name.
        m.Names.push_back(devices[i].Name);
    }
}

// The comparison is capped at the field size, so it matches the shortened names that ListSources
// stored. The result is the first match, or -1 if none.
int32_t FindListed(const TTwainManager& m, const char* ProductName) {
    for (size_t i = 0; i < m.List.size(); ++i)
        if (std::strncmp(m.List[i].ProductName, ProductName, sizeof(TW_STR32)) == 0) return int32_t(i);
    return -1;
}

// The environment value is compared with full device names, not shortened ones. If nothing
// matches, the first device is used, so -1 comes back only when the list is empty.
int32_t DefaultIndex(const TTwainManager& m) {
    if (m.List.empty()) return -1;
    if (const char* env = std::getenv("SANE_DEFAULT_DEVICE"))
        for (size_t i = 0; i < m.Names.size(); ++i)
            if (m.Names[i] == env) return int32_t(i);
    return 0;
}

TW_UINT16 IdentityCall(TTwainManager& m, TW_UINT16 MSG, TW_IDENTITY* Id) {
    ListSources(m);
    int32_t index = -1;
    switch (MSG) {
    // GETFIRST rewinds the shared cursor m.Next and falls through. With two devices, GETFIRST
    // yields Id 1, GETNEXT yields Id 2, and a further GETNEXT gives TWRC_ENDOFLIST.
    case MSG_GETFIRST:
        m.Next = 0;
        [[fallthrough]];
    case MSG_GETNEXT:
        if (m.Next >= m.List.size()) return TWRC_ENDOFLIST;
        *Id = m.List[m.Next++];
        return TWRC_SUCCESS;
    case MSG_GETDEFAULT:
        index = DefaultIndex(m);
        break;
    case MSG_USERSELECT:
        index = ChooseSource(m.Names, DefaultIndex(m));
        // A negative choice from the selection dialog is reported as a cancel rather than a
        // failure.
        if (index < 0) return TWRC_CANCEL;
        break;
    default:
        return TWRC_FAILURE;
    }
    // A default request on an empty list arrives here with -1.
    if (index < 0) return TWRC_FAILURE;
    *Id = m.List[size_t(index)];
    return TWRC_SUCCESS;
}

TW_UINT16 OpenSource(TTwainManager& m, TW_IDENTITY* Id) {
    ListSources(m);
    // Only one source may be open at a time. Without a session the list is empty, so the index
    // checks below fail before m.Session is used.
    if (m.Source || !Id) return TWRC_FAILURE;
    // An empty product name asks for the default device; any other name must match a listed one
    // exactly.
    const int32_t index = Id->ProductName[0] ? FindListed(m, Id->ProductName) : DefaultIndex(m);
    if (index < 0) return TWRC_FAILURE;
    auto source = std::make_unique<TTwainSource>();
    source->Device = m.Session->OpenDevice(m.Names[size_t(index)]);
    // If the device cannot be opened, nothing is stored and m.Source stays empty.
    if (!source->Device) return TWRC_FAILURE;
    source->Identity = m.List[size_t(index)];
    source->DeviceName = m.Names[size_t(index)];
    *Id = source->Identity;
    m.Source = std::move(source);
    return TWRC_SUCCESS;
}

void DisableSource(TTwainSource& s) {
    CloseSourceDialog(s);
    CancelPage(s);
    s.Finished.reset();
    s.Enabled = false;
    // Events still queued belong to this enabling: a source enabled next on the same window (the next
    // scan's) would take a stale close request for its own.
    TMsg stale;
    // Every message between the two event numbers that is addressed to this window is removed, not
    // only the ones this source posted.
    while (s.Window && PeekMessage(&stale, s.Window, WM_TWAIN_XFERREADY, WM_TWAIN_CLOSEDSREQ, PM_REMOVE)) {
    }
}

TW_UINT16 UserInterfaceCall(TTwainSource& s, TW_UINT16 MSG, TW_USERINTERFACE* Ui) {
    if (MSG == MSG_DISABLEDS) {
        if (!s.Enabled) return TWRC_FAILURE;
        DisableSource(s);
        return TWRC_SUCCESS;
    }
    // Enabling needs a disabled source and a non-null request. The window recorded here is where
    // events are posted and the only window ProcessEvent accepts.
    if (MSG != MSG_ENABLEDS || s.Enabled || !Ui) return TWRC_FAILURE;
    s.Enabled = true;
    s.ShowUI = Ui->ShowUI != 0;
    s.Window = static_cast<HWND>(Ui->hParent);
    if (s.ShowUI)
        ShowSourceDialog(s);
    else
        PostSourceEvent(s, WM_TWAIN_XFERREADY);
    return TWRC_SUCCESS;
}

TW_UINT16 ProcessEvent(TTwainSource& s, TW_EVENT* Event) {
    if (!Event) return TWRC_FAILURE;
    // The message is reset first, so the caller sees MSG_NULL whenever the result is
    // TWRC_NOTDSEVENT.
    Event->TWMessage = MSG_NULL;
    const auto* msg = static_cast<const TMsg*>(Event->pEvent);
    if (!msg || !s.Enabled || msg->hwnd != s.Window) return TWRC_NOTDSEVENT;
    if (msg->message == WM_TWAIN_XFERREADY)
        Event->TWMessage = MSG_XFERREADY;
    else if (msg->message == WM_TWAIN_CLOSEDSREQ)
        Event->TWMessage = MSG_CLOSEDSREQ;
    else
        return TWRC_NOTDSEVENT;
    return TWRC_DSEVENT;
}

TW_UINT16 SourceCall(TTwainSource& s, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* Data) {
    if (DG == DG_CONTROL) {
        switch (DAT) {
        case DAT_USERINTERFACE:
            return UserInterfaceCall(s, MSG, static_cast<TW_USERINTERFACE*>(Data));
        case DAT_EVENT:
            // Control requests check Data case by case. User-interface calls pass it unchecked,
            // because disabling does not read it.
            return MSG == MSG_PROCESSEVENT ? ProcessEvent(s, static_cast<TW_EVENT*>(Data)) : TWRC_FAILURE;
        case DAT_CAPABILITY:
            return Data ? CapabilityCall(s, MSG, *static_cast<TW_CAPABILITY*>(Data)) : TWRC_FAILURE;
        case DAT_SETUPMEMXFER:
            return Data && MSG == MSG_GET ? SetupMemXfer(s, *static_cast<TW_SETUPMEMXFER*>(Data)) : TWRC_FAILURE;
        case DAT_PENDINGXFERS:
            return Data ? PendingXfers(s, MSG, *static_cast<TW_PENDINGXFERS*>(Data)) : TWRC_FAILURE;
        default:
            return TWRC_FAILURE;
        }
    }
    // Every image request needs a non-null Data.
    if (DG != DG_IMAGE || !Data) return TWRC_FAILURE;
    switch (DAT) {
    case DAT_IMAGEINFO:
        return MSG == MSG_GET ? ImageInfo(s, *static_cast<TW_IMAGEINFO*>(Data)) : TWRC_FAILURE;
    case DAT_IMAGELAYOUT:
        return LayoutCall(s, MSG, *static_cast<TW_IMAGELAYOUT*>(Data));
    case DAT_IMAGEMEMXFER:
        return MSG == MSG_GET ? MemXfer(s, *static_cast<TW_IMAGEMEMXFER*>(Data)) : TWRC_FAILURE;
    case DAT_IMAGENATIVEXFER:
        return MSG == MSG_GET ? NativeXfer(s, *static_cast<TW_HANDLE*>(Data)) : TWRC_FAILURE;
    default:
        return TWRC_FAILURE;
    }
}

TW_UINT16 ManagerCall(TTwainManager& m, TW_UINT16 DAT, TW_UINT16 MSG, void* Data) {
    if (DAT == DAT_PARENT) {
        // The comma expression sets the flag and returns success. Closing is refused while a
        // source is still open.
        if (MSG == MSG_OPENDSM && !m.Open) return m.Open = true, TWRC_SUCCESS;
        if (MSG == MSG_CLOSEDSM && m.Open && !m.Source) return m.Open = false, TWRC_SUCCESS;
        return TWRC_FAILURE;
    }
    if (!m.Open || DAT != DAT_IDENTITY) return TWRC_FAILURE;
    auto* id = static_cast<TW_IDENTITY*>(Data);
    if (MSG == MSG_OPENDS) return OpenSource(m, id);
    if (MSG == MSG_CLOSEDS) {
        // An enabled source cannot be closed, so callers must disable it before closing it.
        if (!m.Source || m.Source->Enabled) return TWRC_FAILURE;
        m.Source.reset();
        return TWRC_SUCCESS;
    }
    return id ? IdentityCall(m, MSG, id) : TWRC_FAILURE;
}

} // namespace

namespace platform::detail {
// Posts to the window recorded when the source was enabled.
void PostSourceEvent(TTwainSource& Source, uint32_t Msg) { PostMessage(Source.Window, Msg, 0, 0); }
} // namespace platform::detail

TW_UINT16 DSM_Entry(TW_IDENTITY* Origin, TW_IDENTITY* Dest, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                    void* Data) {
    if (!gManager || !Origin) return TWRC_FAILURE;
    // A null Dest addresses the manager itself, and only with DG_CONTROL. Origin is checked only
    // for being non-null.
    if (!Dest) return DG == DG_CONTROL ? ManagerCall(*gManager, DAT, MSG, Data) : TWRC_FAILURE;
    TTwainSource* s = gManager->Source.get();
    // Source calls need an open manager and the Id of the one open source.
    if (!gManager->Open || !s || s->Identity.Id != Dest->Id) return TWRC_FAILURE;
    return SourceCall(*s, DG, DAT, MSG, Data);
}

void* LoadTwainManager() {
    // While a manager exists, a second load returns null, as does a failure to open the SANE
    // session.
    if (gManager) return nullptr;
    auto session = platform::TSaneSession::Open();
    if (!session) return nullptr;
    gManager = new TTwainManager;
    gManager->Session = std::move(session);
    return gManager;
}

DSMENTRYPROC TwainManagerEntry(void* Module) { return Module && Module == gManager ? &DSM_Entry : nullptr; }

void FreeTwainManager(void* Module) {
    if (!Module || Module != gManager) return;
    // The source is disabled first, so its dialog, page and queued events are cleared before it is
    // destroyed, whatever the manager's open state.
    if (gManager->Source) DisableSource(*gManager->Source);
    gManager->Source.reset();
    delete gManager;
    gManager = nullptr;
}

TW_FIX32 FloatToFix32(double Value) {
    // Rounds half away from zero to units of 1/65536. For 1.5, v is 98304, giving Whole 1 and Frac
    // 32768. For -1.5, v is -98304, giving Whole -2 and Frac 32768, which reads back as -2 + 0.5.
    const int32_t v = int32_t(Value >= 0 ? Value * 65536 + 0.5 : Value * 65536 - 0.5);
    return {int16_t(v >> 16), uint16_t(uint32_t(v) & 0xFFFF)};
}

double Fix32ToFloat(TW_FIX32 Value) { return Value.Whole + Value.Frac / 65536.0; }

uint32_t Fix32Bits(double Value) {
    const TW_FIX32 f = FloatToFix32(Value);
    // Whole goes in the low 16 bits and Frac in the high 16 bits, so 1.5 packs to 0x80000001.
    return uint32_t(uint16_t(f.Whole)) | (uint32_t(f.Frac) << 16);
}

HWND GetActiveWindow() {
    TCustomForm* form = Screen ? Screen->GetActiveForm() : nullptr;
    // Returns null when there is no Screen, no active form, or a form whose handle has not yet
    // been created; no handle is created here.
    return form && form->HandleAllocated() ? form->GetHandle() : nullptr;
}

HWND SetActiveWindow(HWND Wnd) {
    const HWND before = GetActiveWindow();
    // Only a form is brought forward. Other controls, and unknown handles, leave activation as it
    // was. The previously active window is returned either way.
    if (TWinControl* control = FindControl(Wnd))
        if (auto* form = dynamic_cast<TCustomForm*>(control)) form->BringToFrontAndActivate();
    return before;
}

bool EnableWindow(HWND Wnd, bool Enable) {
    TWinControl* control = FindControl(Wnd);
    if (!control) return false;
    // Returns whether the control was disabled before the change, and false for an unknown handle.
    const bool wasDisabled = !control->GetEnabled();
    control->SetEnabled(Enable);
    return wasDisabled;
}

bool GetMessage(TMsg* Msg, HWND Wnd, uint32_t MsgFilterMin, uint32_t MsgFilterMax) {
    while (!PeekMessage(Msg, Wnd, MsgFilterMin, MsgFilterMax, PM_REMOVE)) {
        // Posted messages are held while Qt waits, and the earlier hold state is then restored, so
        // a caller that already held them keeps that setting.
        const bool held = HoldPostedMessages(true);
        platform::qt::ProcessEventsWaiting();
        HoldPostedMessages(held);
        PaintPendingWindows();
    }
    // The call blocks until a matching message arrives and returns false only for WM_QUIT.
    return Msg->message != WM_QUIT;
}

// Nothing is translated; the call only reports whether the message is a key-down.
bool TranslateMessage(const TMsg* Msg) { return Msg && (Msg->message == WM_KEYDOWN || Msg->message == WM_SYSKEYDOWN); }

namespace {
// The plain window behind CreateHiddenWindow.
class THiddenWindow : public TWinControl {
  public:
    using TWinControl::TWinControl;
};
} // namespace

HWND CreateHiddenWindow(const char* ClassName, const char* Caption, HWND Owner) {
    (void)ClassName;
    // The window's class name and owner are ignored. The window lives until DestroyWindow frees it
    // through its handle.
    auto* window = new THiddenWindow(nullptr);
    window->SetVisible(false);
    window->SetText(Caption ? Caption : "");
    (void)Owner; // a hidden window needs no place among its owner's children
    return window->GetHandle();
}

bool DestroyWindow(HWND Wnd) {
    TWinControl* control = FindControl(Wnd);
    if (!control) return false;
    // An unknown handle returns false. Otherwise the control is released through Free.
    control->Free();
    return true;
}
