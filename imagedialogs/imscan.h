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
