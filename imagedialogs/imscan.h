// The scanner's parameters that each input/output component owns: which source to use, how the program
// introduces itself to the scanner, whether the source shows its own dialog, the transfer to prefer and
// the source's capabilities (resolutions, scaling, pixel types, contrast, brightness, threshold, gamma,
// paper handling, duplex, orientation, paper sizes, acquisition frame) with their defaults. Lists record
// which of their parts the program changed, so that only those are written to the source.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "imagecore/ievaluelists.h"
#include "imageio/DarurIdIO.h"
#include "platform/vcl/Component.h"
#include "platform/vcl/Messages.h"

// What the scanner connection keeps between calls: the loaded source manager and its entry, and the
// hidden window the modal and query calls are parented to.
struct TIETWainShared {
    void* ManagerModule = nullptr;
    void* Entry = nullptr;
    HWND ProxyWindow = nullptr;
};

// One source as the manager lists it.
struct TIETWSourceIdentity {
    std::string Manufacturer;
    std::string ProductFamily;
    std::string ProductName;
};

// The capabilities of the selected source. Lists hold items, a range and a current value.
struct TIETWSourceCaps {
    TIEDoubleList XResolution, YResolution, XScaling, YScaling;
    TIEIntegerList PixelType; // TWPT_BW 0, TWPT_GRAY 1, TWPT_RGB 2, ...
    double Gamma = 2.2;
    double PhysicalHeight = 0, PhysicalWidth = 0;
    bool FeederEnabled = false;
    TIEIntegerList Orientation;
    bool Indicators = true;
    std::array<double, 4> AcquireFrame{}; // left, top, right, bottom in the source's units
    bool BufferedTransfer = true;
    bool DuplexEnabled = false, AcquireFrameEnabled = false, FeederLoaded = false, DuplexSupported = false,
         PaperDetectable = false;
    TIEDoubleList Contrast, Brightness;
    int32_t Threshold = 128;
    bool UndefinedImageSize = false;
    TIEIntegerList StandardSize; // TWSS_ paper sizes
    bool AutoFeed = false;
};

class TIETWainParams : public TObject {
  public:
    // A multi-image owner feeds pages from the document feeder, both sides, by default.
    explicit TIETWainParams(TComponent* Owner, bool MultiImageOwner = false);
    ~TIETWainParams() override;
    TIETWainParams(const TIETWainParams&) = delete;
    TIETWainParams& operator=(const TIETWainParams&) = delete;

    // Forgets the sources and the capabilities read, and gives every setting its default;
    // FeederLoaded, DuplexSupported and PaperDetectable keep what the source last said.
    void SetDefaultParams();
    // Copies the settings, the sources and every list (the capabilities read stay to be read again).
    void Assign(const TIETWainParams* Source);

    TComponent* GetOwner() const { return FOwner; }
    bool GetShowSourceDialog() const { return FShowSourceDialog; }
    void SetShowSourceDialog(bool Value) { FShowSourceDialog = Value; }
    int32_t GetSelectedSource() const { return FSelectedSource; }
    const std::vector<TIETWSourceIdentity>& GetSources() const { return FSources; }
    TIETWSourceCaps& GetCapabilities() { return FCapabilities; }
    TIETWainShared& GetShared() { return FShared; }

    // Ends the scanner connection kept between calls (the manager and the hidden window).
    void FreeResources();
    // The sources, listed once until SetDefaultParams.
    void FillSourceListData();
    int32_t GetSourceCount();
    // "" past the end.
    std::string GetSourceName(int32_t Index);
    // The first source whose name starts with Name, ignoring case (an empty Name: the first source).
    bool SelectSourceByName(const std::string& Name);
    // The index of the manager's default source, 0 when it is not listed.
    int32_t GetDefaultSource();
    // Another source: its capabilities are read at once.
    void SetSelectedSource(int32_t Index);
    // Reads the source's capabilities once; GetFromScanner always; Update writes the values first.
    void FillCapabilities();
    void GetFromScanner();
    void Update();
    TIEDoubleList& GetXResolution() { return Filled().XResolution; }
    TIEDoubleList& GetYResolution() { return Filled().YResolution; }
    TIEDoubleList& GetXScaling() { return Filled().XScaling; }
    TIEDoubleList& GetYScaling() { return Filled().YScaling; }
    TIEDoubleList& GetContrast() { return Filled().Contrast; }
    TIEDoubleList& GetBrightness() { return Filled().Brightness; }
    TIEIntegerList& GetPixelType() { return Filled().PixelType; }
    TIEIntegerList& GetOrientation() { return Filled().Orientation; }
    TIEIntegerList& GetStandardSize() { return Filled().StandardSize; }
    int32_t GetThreshold() { return Filled().Threshold; }
    double GetGamma() { return Filled().Gamma; }
    double GetPhysicalHeight() { return Filled().PhysicalHeight; }
    double GetPhysicalWidth() { return Filled().PhysicalWidth; }
    bool GetFeederLoaded() { return Filled().FeederLoaded; }
    bool GetPaperDetectable() { return Filled().PaperDetectable; }
    bool GetDuplexSupported() { return Filled().DuplexSupported; }
    bool GetFeederEnabled() { return Filled().FeederEnabled; }
    bool GetAutoFeed() { return Filled().AutoFeed; }
    bool GetDuplexEnabled() { return Filled().DuplexEnabled; }
    bool GetAcquireFrameEnabled() { return Filled().AcquireFrameEnabled; }
    bool GetIndicators() { return Filled().Indicators; }
    double GetAcquireFrame(int32_t Side) {
        return Side >= 0 && Side < 4 ? Filled().AcquireFrame[size_t(Side)] : 0;
    }
    bool GetUndefinedImageSize() const { return FCapabilities.UndefinedImageSize; }
    bool GetBufferedTransfer() const { return FCapabilities.BufferedTransfer; }
    // The settings the source's capabilities are read into are read first (as the lists are when they are
    // asked for), so that a later first reading can't undo a value set before it.
    void SetThreshold(int32_t Value) { Filled().Threshold = Value; }
    void SetFeederEnabled(bool Value) { Filled().FeederEnabled = Value; }
    void SetAutoFeed(bool Value) { Filled().AutoFeed = Value; }
    void SetUndefinedImageSize(bool Value) { FCapabilities.UndefinedImageSize = Value; }
    void SetDuplexEnabled(bool Value) { Filled().DuplexEnabled = Value; }
    void SetAcquireFrameEnabled(bool Value) { FCapabilities.AcquireFrameEnabled = Value; }
    void SetIndicators(bool Value) { Filled().Indicators = Value; }
    void SetBufferedTransfer(bool Value) { FCapabilities.BufferedTransfer = Value; }
    void SetAcquireFrame(int32_t Side, double Value) {
        if (Side >= 0 && Side < 4) Filled().AcquireFrame[size_t(Side)] = Value;
    }
    // The program's identity sent to the scanner, each cut to 32 bytes (never inside a character).
    const std::string& GetAppVersionInfo() const { return FAppVersionInfo; }
    void SetAppVersionInfo(const std::string& Value);
    const std::string& GetAppManufacturer() const { return FAppManufacturer; }
    void SetAppManufacturer(const std::string& Value);
    const std::string& GetAppProductFamily() const { return FAppProductFamily; }
    void SetAppProductFamily(const std::string& Value);
    const std::string& GetAppProductName() const { return FAppProductName; }
    void SetAppProductName(const std::string& Value);

  private:
    TIETWSourceCaps& Filled() { return FillCapabilities(), FCapabilities; }
    HWND OwnerWindow() const;
    TComponent* FOwner;
    bool FMultiImageOwner;
    bool FShowSourceDialog = true;
    std::vector<TIETWSourceIdentity> FSources;
    int32_t FSelectedSource = 0;
    bool FSourceListFilled = false;
    bool FCapabilitiesFilled = false;
    TIETWSourceCaps FCapabilities;
    std::string FAppVersionInfo, FAppManufacturer, FAppProductFamily, FAppProductName;
    TIETWainShared FShared;
};

class TIEBitmap;
class TWinControl;

// The scanner calls. They never raise: a missing manager or source ends as an empty result, False or nil,
// and the window active when a call began is active again when it ends.
bool IETW_SelectImageSource(std::string& Name, TIETWainShared& Shared, HWND Window);
void IETW_GetSourceList(std::vector<TIETWSourceIdentity>& List, TIETWainShared& Shared, HWND Window);
std::string IETW_GetDefaultSource(TIETWainShared& Shared, HWND Window);
// Opens the selected source, writes Params first when SetCaps, reads the capabilities into Caps.
void IETW_GetCapabilities(TIETWainParams* Params, TIETWSourceCaps& Caps, bool SetCaps, TIETWainShared& Shared,
                          HWND Window);
// Modal acquisition: one picture into Bitmap and IOParams, or (MultiPage) every page to MultiCallBack;
// true when at least one picture arrived. A page's callback gets the page's bitmap (freed after it) and a
// pointer to the page's values (size, layout, resolution, name): IOParams, or an object of the engine's
// when IOParams is null. It may change them, and may point the pointer at another object, which then
// receives them (null: they are kept nowhere else).
bool IETW_Acquire(TIEBitmap* Bitmap, bool MultiPage, const TIETWMultiCallBack& MultiCallBack,
                  TIETWainParams* Params, TIOParamsVals* IOParams, TProgressRec* Progress,
                  TIETWainShared& Shared, HWND Window);
// Modeless acquisition, driven by the messages of a hidden window owned by Parent; null when the source
// can't be opened and enabled.
TIEAcquisition IETWAINAcquireOpen(const TIETWCloseCallBack& CloseCallBack,
                                  const TIETWMultiCallBack& MultiCallBack, TIETWainParams* Params,
                                  TIETWainShared& Shared, TIOParamsVals* IOParams, TWinControl* Parent);
void IETWAINAcquireClose(TIEAcquisition& Handle);
void IETW_FreeResources(TIETWainShared& Shared, HWND Window);
