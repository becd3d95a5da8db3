// The scanner manager: the one entry point DSM_Entry through which the image library lists, opens,
// enables and reads scanner sources, with the records it exchanges laid out byte for byte. The sources
// are SANE's devices (platform/os/Sane.h); a source's dialog is a form generated from its options, and
// its events are messages posted to the window given when it was enabled.
#pragma once

#include <cstdint>

#include "platform/vcl/Messages.h"

using TW_UINT16 = uint16_t;
using TW_UINT32 = uint32_t;
using TW_INT16 = int16_t;
using TW_INT32 = int32_t;
using TW_BOOL = uint16_t;
using TW_HANDLE = void*;
using TW_STR32 = char[34];

#pragma pack(push, 2)
struct TW_VERSION {
    TW_UINT16 MajorNum, MinorNum, Language, Country;
    TW_STR32 Info;
};
struct TW_IDENTITY {
    TW_UINT32 Id;
    TW_VERSION Version;
    TW_UINT16 ProtocolMajor, ProtocolMinor;
    TW_UINT32 SupportedGroups;
    TW_STR32 Manufacturer, ProductFamily, ProductName;
};
struct TW_USERINTERFACE {
    TW_BOOL ShowUI, ModalUI;
    TW_HANDLE hParent;
};
struct TW_EVENT {
    void* pEvent; // a TMsg
    TW_UINT16 TWMessage;
};
struct TW_PENDINGXFERS {
    TW_UINT16 Count;
    TW_UINT32 Reserved;
};
struct TW_FIX32 {
    TW_INT16 Whole;
    TW_UINT16 Frac;
};
struct TW_CAPABILITY {
    TW_UINT16 Cap, ConType;
    TW_HANDLE hContainer;
};
struct TW_ONEVALUE {
    TW_UINT16 ItemType;
    TW_UINT32 Item;
};
struct TW_ENUMERATION {
    TW_UINT16 ItemType;
    TW_UINT32 NumItems, CurrentIndex, DefaultIndex;
    uint8_t ItemList[1];
};
struct TW_ARRAY {
    TW_UINT16 ItemType;
    TW_UINT32 NumItems;
    uint8_t ItemList[1];
};
struct TW_RANGE {
    TW_UINT16 ItemType;
    TW_UINT32 MinValue, MaxValue, StepSize, DefaultValue, CurrentValue;
};
struct TW_FRAME {
    TW_FIX32 Left, Top, Right, Bottom;
};
struct TW_IMAGELAYOUT {
    TW_FRAME Frame;
    TW_UINT32 DocumentNumber, PageNumber, FrameNumber;
};
struct TW_IMAGEINFO {
    TW_FIX32 XResolution, YResolution;
    TW_INT32 ImageWidth, ImageLength;
    TW_INT16 SamplesPerPixel;
    TW_INT16 BitsPerSample[8];
    TW_INT16 BitsPerPixel;
    TW_BOOL Planar;
    TW_INT16 PixelType;
    TW_UINT16 Compression;
};
struct TW_SETUPMEMXFER {
    TW_UINT32 MinBufSize, MaxBufSize, Preferred;
};
struct TW_MEMORY {
    TW_UINT32 Flags, Length;
    void* TheMem;
};
struct TW_IMAGEMEMXFER {
    TW_UINT16 Compression;
    TW_UINT32 BytesPerRow, Columns, Rows, XOffset, YOffset, BytesWritten;
    TW_MEMORY Memory;
};
#pragma pack(pop)

// Sizes as the protocol has them; the memory pointer adds its own width beyond 32 bits.
static_assert(sizeof(TW_IDENTITY) == 156 && sizeof(TW_IMAGEINFO) == 42 && sizeof(TW_ONEVALUE) == 6);
static_assert(sizeof(TW_IMAGEMEMXFER) == 34 + sizeof(void*));

// Data groups, data types and messages (the numbers are this manager's own where the protocol's numbers
// do not matter to files or peers).
constexpr TW_UINT32 DG_CONTROL = 1, DG_IMAGE = 2;
enum : TW_UINT16 {
    DAT_CAPABILITY = 1, DAT_EVENT, DAT_IDENTITY, DAT_PARENT, DAT_PENDINGXFERS, DAT_SETUPMEMXFER,
    DAT_USERINTERFACE, DAT_IMAGEINFO, DAT_IMAGELAYOUT, DAT_IMAGEMEMXFER, DAT_IMAGENATIVEXFER
};
enum : TW_UINT16 {
    MSG_NULL = 0, MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_GETFIRST, MSG_GETNEXT, MSG_SET, MSG_RESET,
    MSG_XFERREADY, MSG_CLOSEDSREQ, MSG_OPENDSM, MSG_CLOSEDSM, MSG_OPENDS, MSG_CLOSEDS, MSG_USERSELECT,
    MSG_DISABLEDS, MSG_ENABLEDS, MSG_PROCESSEVENT, MSG_ENDXFER
};
constexpr TW_UINT16 TWRC_SUCCESS = 0, TWRC_FAILURE = 1, TWRC_CANCEL = 3, TWRC_DSEVENT = 4, TWRC_NOTDSEVENT = 5,
                    TWRC_XFERDONE = 6, TWRC_ENDOFLIST = 7;
constexpr TW_UINT16 TWON_ARRAY = 3, TWON_ENUMERATION = 4, TWON_ONEVALUE = 5, TWON_RANGE = 6,
                    TWON_DONTCARE16 = 0xFFFF;
constexpr TW_UINT32 TWON_DONTCARE32 = 0xFFFFFFFF;
constexpr TW_UINT16 TWTY_UINT16 = 4, TWTY_BOOL = 6, TWTY_FIX32 = 7, TWTY_STR255 = 12;
constexpr TW_UINT16 TWPT_BW = 0, TWPT_GRAY = 1, TWPT_RGB = 2;
constexpr TW_UINT16 TWPF_CHOCOLATE = 0, TWPF_VANILLA = 1;
constexpr TW_UINT16 TWPC_CHUNKY = 0, TWSX_NATIVE = 0, TWSX_MEMORY = 2, TWUN_INCHES = 0;
constexpr TW_UINT32 TWMF_APPOWNS = 1, TWMF_POINTER = 16;
constexpr TW_UINT16 TWLG_USA = 13, TWCY_USA = 1;

// Capabilities.
constexpr TW_UINT16 CAP_FEEDERENABLED = 0x1002, CAP_FEEDERLOADED = 0x1003, CAP_AUTOFEED = 0x1007,
                    CAP_INDICATORS = 0x100B, CAP_PAPERDETECTABLE = 0x100D, CAP_DUPLEX = 0x1012,
                    CAP_DUPLEXENABLED = 0x1013, CAP_CAPTION = 0x1014;
constexpr TW_UINT16 ICAP_PIXELTYPE = 0x0101, ICAP_UNITS = 0x0102, ICAP_XFERMECH = 0x0103,
                    ICAP_BRIGHTNESS = 0x1101, ICAP_CONTRAST = 0x1103, ICAP_GAMMA = 0x1108,
                    ICAP_ORIENTATION = 0x1110, ICAP_PHYSICALWIDTH = 0x1111, ICAP_PHYSICALHEIGHT = 0x1112,
                    ICAP_XRESOLUTION = 0x1118, ICAP_YRESOLUTION = 0x1119, ICAP_PIXELFLAVOR = 0x111F,
                    ICAP_PLANARCHUNKY = 0x1120, ICAP_SUPPORTEDSIZES = 0x1122, ICAP_THRESHOLD = 0x1123,
                    ICAP_XSCALING = 0x1124, ICAP_YSCALING = 0x1125, ICAP_UNDEFINEDIMAGESIZE = 0x112D;

using DSMENTRYPROC = TW_UINT16 (*)(TW_IDENTITY* Origin, TW_IDENTITY* Dest, TW_UINT32 DG, TW_UINT16 DAT,
                                   TW_UINT16 MSG, void* Data);

// The manager's one entry point; GUI thread only.
TW_UINT16 DSM_Entry(TW_IDENTITY* Origin, TW_IDENTITY* Dest, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                    void* Data);

// Loads the manager (SANE) and answers its module, null when it is missing; one at a time.
void* LoadTwainManager();
// The entry point of a loaded manager.
DSMENTRYPROC TwainManagerEntry(void* Module);
// Closes every source, ends SANE and unloads it.
void FreeTwainManager(void* Module);

// The window that has the keyboard focus among ours (null: none) and making one so.
HWND GetActiveWindow();
HWND SetActiveWindow(HWND Wnd);
// Enables or disables a window for mouse and keyboard input; answers whether it was disabled before.
bool EnableWindow(HWND Wnd, bool Enable);
// Waits for the next posted message, serving sent ones meanwhile; false for WM_QUIT.
bool GetMessage(TMsg* Msg, HWND Wnd, uint32_t MsgFilterMin, uint32_t MsgFilterMax);
bool TranslateMessage(const TMsg* Msg);
// A hidden plain window (ClassName "STATIC") titled Caption, owned by Owner; DestroyWindow frees it.
HWND CreateHiddenWindow(const char* ClassName, const char* Caption, HWND Owner);
bool DestroyWindow(HWND Wnd);

// Reals as TW_FIX32: rounded half away from zero to 1/65536.
TW_FIX32 FloatToFix32(double Value);
double Fix32ToFloat(TW_FIX32 Value);
// The four bytes of a TW_FIX32 as one 32-bit container item.
uint32_t Fix32Bits(double Value);
