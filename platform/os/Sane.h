// Scanner devices through SANE: the library loaded at run time (it stands in for the platform's scanner
// manager, so a missing library or a failing init is simply "no manager"), its devices, their options by
// name and the frames they scan, read on a worker thread. platform/vcl's Twain builds the scanner
// manager's protocol on top of it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct TSaneDeviceInfo {
    std::string Name, Vendor, Model, Type;
};

enum TSaneValueType : uint8_t { svtBool, svtInt, svtFixed, svtString, svtButton, svtGroup };
enum TSaneConstraint : uint8_t { scNone, scRange, scWordList, scStringList };

// One option as the device describes it; numbers of fixed options are given as doubles.
struct TSaneOption {
    int32_t Index = 0;
    std::string Name, Title;
    TSaneValueType Type = svtInt;
    int32_t Unit = 0; // SANE's unit code: 3 millimetre, 4 dpi
    int32_t Count = 1; // values of a number option
    bool Active = true, Settable = true;
    TSaneConstraint Constraint = scNone;
    double Min = 0, Max = 0, Quant = 0;
    std::vector<double> Words;
    std::vector<std::string> Strings;
};

struct TSaneParameters {
    int32_t Format = 0; // 0 grey, 1 RGB, 2 red, 3 green, 4 blue
    bool LastFrame = true;
    int32_t BytesPerLine = 0, PixelsPerLine = 0, Lines = 0, Depth = 0;
};

// SANE's status codes the callers tell apart.
constexpr int32_t kSaneGood = 0;
constexpr int32_t kSaneCancelled = 2;
constexpr int32_t kSaneNoDocs = 7;
constexpr int32_t kSaneEof = 5;

class TSaneReader;

// An open device. Everything but the reader runs on the thread that opened it.
class TSaneDevice {
  public:
    ~TSaneDevice();
    const std::vector<TSaneOption>& Options() const { return FOptions; }
    // The option named Name, null when the device has none (or it is inactive).
    const TSaneOption* Find(const std::string& Name) const;
    bool GetNumber(const std::string& Name, double& Value);
    bool SetNumber(const std::string& Name, double Value);
    bool GetString(const std::string& Name, std::string& Value);
    bool SetString(const std::string& Name, const std::string& Value);
    // sane_start; the status.
    int32_t Start();
    bool GetParameters(TSaneParameters& Params);
    // Starts reading the frame on a worker thread; the reader ends with the frame's last byte.
    std::unique_ptr<TSaneReader> ReadFrame();
    void Cancel();

  private:
    friend class TSaneSession;
    explicit TSaneDevice(void* Handle);
    void Reload(); // options change with other options' values
    void* FHandle;
    std::vector<TSaneOption> FOptions;
};

// Bytes of a frame as the worker read them.
class TSaneReader {
  public:
    ~TSaneReader();
    // Waits until bytes or the end are there, calling Idle between short waits (the GUI thread serves
    // its messages there); appends what arrived to Out. False at the end, with Status the final status
    // (kSaneEof for a frame read whole).
    bool Next(std::vector<uint8_t>& Out, const std::function<void()>& Idle);
    int32_t Status() const;

  private:
    friend class TSaneDevice;
    struct State;
    explicit TSaneReader(void* Handle);
    void* FHandle;
    std::shared_ptr<State> FState;
};

// The library, loaded and initialised (the manager's "load"); Close or the destructor runs sane_exit and
// unloads it.
class TSaneSession {
  public:
    // Null when libsane.so.1 is missing or sane_init fails.
    static std::unique_ptr<TSaneSession> Open();
    ~TSaneSession();
    const std::vector<TSaneDeviceInfo>& Devices();
    std::unique_ptr<TSaneDevice> OpenDevice(const std::string& Name);

  private:
    TSaneSession() = default;
    bool FListed = false;
    std::vector<TSaneDeviceInfo> FDevices;
};

} // namespace platform
