// SANE loaded with dlopen, so that a machine without it only lacks scanners; one session at a time, as
// SANE itself keeps global state between sane_init and sane_exit.
#include "platform/os/Sane.h"

#include <dlfcn.h>
#include <sane/sane.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace platform {
namespace {

// Binds SANE's entry points from libsane.so.1 into one global table at run time, and wraps them in
// a session, devices and a frame reader. TSaneSession::Open loads and initialises the library, but
// only while no library is held, so at most one session lives at a time. Its destructor runs
// sane_exit and unloads. Devices opened from it call through the same table and keep a description
// of their options, which is rebuilt whenever the backend reports that setting a value changed
// others. A reader runs sane_read on its own thread into a shared queue, and Next drains that
// queue on the caller's thread.
struct TSaneApi {
    void* Library = nullptr;
    decltype(&sane_init) Init;
    decltype(&sane_exit) Exit;
    decltype(&sane_get_devices) GetDevices;
    decltype(&sane_open) OpenDev;
    decltype(&sane_close) CloseDev;
    decltype(&sane_get_option_descriptor) Descriptor;
    decltype(&sane_control_option) Control;
    decltype(&sane_get_parameters) Parameters;
    decltype(&sane_start) StartDev;
    decltype(&sane_read) Read;
    decltype(&sane_cancel) CancelDev;
};

// Shared by every session, device and reader. Library also marks that a session is open, so
// devices and readers must be gone before the session's destructor clears it and unloads the code
// they call.
TSaneApi gApi;

template <typename F>
bool Bind(F& Fn, const char* Name) {
    // The dlsym result is cast to the exact pointer type of the declared SANE function, so calls
    // through the table use the prototype's arguments.
    Fn = reinterpret_cast<F>(dlsym(gApi.Library, Name));
    return Fn != nullptr;
}

bool LoadApi() {
    gApi.Library = dlopen("libsane.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!gApi.Library) return false;
    // The && chain stops at the first missing symbol, and the members after it are left unbound.
    const bool all = Bind(gApi.Init, "sane_init") && Bind(gApi.Exit, "sane_exit") &&
                     Bind(gApi.GetDevices, "sane_get_devices") && Bind(gApi.OpenDev, "sane_open") &&
                     Bind(gApi.CloseDev, "sane_close") &&
                     Bind(gApi.Descriptor, "sane_get_option_descriptor") &&
                     Bind(gApi.Control, "sane_control_option") &&
                     Bind(gApi.Parameters, "sane_get_parameters") && Bind(gApi.StartDev, "sane_start") &&
                     Bind(gApi.Read, "sane_read") && Bind(gApi.CancelDev, "sane_cancel");
    SANE_Int version = 0;
    // sane_init gets no authorisation callback. A library whose init fails is unloaded just like
    // one with a missing symbol, so Library stays null and Open can be tried again later.
    if (all && gApi.Init(&version, nullptr) == SANE_STATUS_GOOD) return true;
    dlclose(gApi.Library);
    gApi.Library = nullptr;
    return false;
}

// SANE may leave descriptor and device strings null, and a std::string must not be built from a
// null pointer.
const char* Text(const char* s) { return s ? s : ""; }

TSaneOption Describe(int32_t Index, const SANE_Option_Descriptor& d) {
    TSaneOption o;
    o.Index = Index;
    o.Name = Text(d.name);
    o.Title = Text(d.title);
    o.Type = static_cast<TSaneValueType>(d.type);
    o.Unit = d.unit;
    // A number option's size is in bytes and each SANE_Word takes four, so a size of 12 gives
    // Count 3; a size below four still counts as one value.
    o.Count = (d.type == SANE_TYPE_INT || d.type == SANE_TYPE_FIXED) ? std::max<int32_t>(1, d.size / 4) : 1;
    o.Active = SANE_OPTION_IS_ACTIVE(d.cap);
    o.Settable = SANE_OPTION_IS_SETTABLE(d.cap);
    const bool fixed = d.type == SANE_TYPE_FIXED;
    // Fixed values are 16.16 fixed point, so SANE_UNFIX of 0x18000 gives 1.5; integer words pass
    // through unchanged.
    auto number = [fixed](SANE_Word w) { return fixed ? SANE_UNFIX(w) : double(w); };
    switch (d.constraint_type) {
    case SANE_CONSTRAINT_RANGE:
        o.Constraint = scRange;
        o.Min = number(d.constraint.range->min);
        o.Max = number(d.constraint.range->max);
        o.Quant = number(d.constraint.range->quant);
        break;
    case SANE_CONSTRAINT_WORD_LIST:
        o.Constraint = scWordList;
        // A word list's first word is its length, so the values start at index 1: {3, 75, 150,
        // 300} gives Words 75, 150, 300.
        for (SANE_Int i = 1; i <= d.constraint.word_list[0]; ++i)
            o.Words.push_back(number(d.constraint.word_list[i]));
        break;
    case SANE_CONSTRAINT_STRING_LIST:
        o.Constraint = scStringList;
        // The string list ends at a null pointer.
        for (const SANE_String_Const* s = d.constraint.string_list; *s; ++s)
            o.Strings.emplace_back(*s);
        break;
    default:
        break;
    }
    return o;
}

} // namespace

std::unique_ptr<TSaneSession> TSaneSession::Open() {
    // Refused while another session holds the library, because SANE keeps one global state between
    // init and exit.
    if (gApi.Library || !LoadApi()) return nullptr;
    return std::unique_ptr<TSaneSession>(new TSaneSession);
}

TSaneSession::~TSaneSession() {
    gApi.Exit();
    dlclose(gApi.Library);
    gApi.Library = nullptr;
}

const std::vector<TSaneDeviceInfo>& TSaneSession::Devices() {
    // The device list is asked for once per session; later calls return the first answer, even
    // when that was empty or failed.
    if (FListed) return FDevices;
    FListed = true;
    const SANE_Device** list = nullptr;
    // SANE_FALSE asks for network devices as well as local ones.
    if (gApi.GetDevices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list) return FDevices;
    for (; *list; ++list)
        FDevices.push_back({Text((*list)->name), Text((*list)->vendor), Text((*list)->model), Text((*list)->type)});
    return FDevices;
}

std::unique_ptr<TSaneDevice> TSaneSession::OpenDevice(const std::string& Name) {
    SANE_Handle h = nullptr;
    if (gApi.OpenDev(Name.c_str(), &h) != SANE_STATUS_GOOD || !h) return nullptr;
    return std::unique_ptr<TSaneDevice>(new TSaneDevice(h));
}

TSaneDevice::TSaneDevice(void* Handle) : FHandle(Handle) { Reload(); }

TSaneDevice::~TSaneDevice() { gApi.CloseDev(FHandle); }

void TSaneDevice::Reload() {
    FOptions.clear();
    SANE_Int count = 0;
    // Option 0 holds the option count, itself included, so descriptors are read from 1 to count-1.
    // A failed count read leaves the list empty, and a null descriptor is skipped.
    if (gApi.Control(FHandle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD) return;
    for (SANE_Int i = 1; i < count; ++i)
        if (const SANE_Option_Descriptor* d = gApi.Descriptor(FHandle, i)) FOptions.push_back(Describe(i, *d));
}

const TSaneOption* TSaneDevice::Find(const std::string& Name) const {
    for (const TSaneOption& o : FOptions)
        if (o.Name == Name && o.Active) return &o;
    return nullptr;
}

bool TSaneDevice::GetNumber(const std::string& Name, double& Value) {
    const TSaneOption* o = Find(Name);
    // Admits bool, int and fixed, the first three values of TSaneValueType, which Describe casts
    // straight from SANE's type codes.
    if (!o || o->Type > svtFixed) return false;
    // The backend gets a buffer of the option's full size, but only the first word is returned.
    std::vector<SANE_Word> w(o->Count);
    if (gApi.Control(FHandle, o->Index, SANE_ACTION_GET_VALUE, w.data(), nullptr) != SANE_STATUS_GOOD) return false;
    Value = o->Type == svtFixed ? SANE_UNFIX(w[0]) : double(w[0]);
    return true;
}

bool TSaneDevice::SetNumber(const std::string& Name, double Value) {
    const TSaneOption* o = Find(Name);
    if (!o || o->Type > svtFixed || !o->Settable) return false;
    // SANE_Word(Value) truncates toward zero, so 299.7 sets 299 on an integer option. Every
    // element of a vector option gets the same value.
    const SANE_Word v = o->Type == svtFixed ? SANE_FIX(Value) : SANE_Word(Value);
    std::vector<SANE_Word> w(o->Count, v);
    SANE_Int info = 0;
    const bool ok = gApi.Control(FHandle, o->Index, SANE_ACTION_SET_VALUE, w.data(), &info) == SANE_STATUS_GOOD;
    // The backend can report that other options changed, even on a failed set. The list is then
    // rebuilt, which invalidates TSaneOption pointers taken earlier from Find or Options.
    if (info & SANE_INFO_RELOAD_OPTIONS) Reload();
    return ok;
}

bool TSaneDevice::GetString(const std::string& Name, std::string& Value) {
    const TSaneOption* o = Find(Name);
    if (!o || o->Type != svtString) return false;
    const SANE_Option_Descriptor* d = gApi.Descriptor(FHandle, o->Index);
    // The descriptor is read again for its current size, since a reload may change it. The extra
    // zero byte keeps the text ended even if the backend fills the buffer.
    std::vector<char> text(d ? d->size + 1 : 1, 0);
    if (!d || gApi.Control(FHandle, o->Index, SANE_ACTION_GET_VALUE, text.data(), nullptr) != SANE_STATUS_GOOD)
        return false;
    Value = text.data();
    return true;
}

bool TSaneDevice::SetString(const std::string& Name, const std::string& Value) {
    const TSaneOption* o = Find(Name);
    if (!o || o->Type != svtString || !o->Settable) return false;
    const SANE_Option_Descriptor* d = gApi.Descriptor(FHandle, o->Index);
    // The value plus its ending null must fit the option's size: with size 8, up to seven
    // characters pass.
    if (!d || Value.size() >= size_t(d->size)) return false;
    // The zeroed buffer supplies the ending null after the copied characters.
    std::vector<char> text(d->size, 0);
    Value.copy(text.data(), Value.size());
    SANE_Int info = 0;
    const bool ok = gApi.Control(FHandle, o->Index, SANE_ACTION_SET_VALUE, text.data(), &info) == SANE_STATUS_GOOD;
    if (info & SANE_INFO_RELOAD_OPTIONS) Reload();
    return ok;
}

int32_t TSaneDevice::Start() { return gApi.StartDev(FHandle); }

bool TSaneDevice::GetParameters(TSaneParameters& Params) {
    SANE_Parameters p{};
    if (gApi.Parameters(FHandle, &p) != SANE_STATUS_GOOD) return false;
    // The positional order must match the field order of TSaneParameters.
    Params = {int32_t(p.format), p.last_frame != 0, p.bytes_per_line, p.pixels_per_line, p.lines, p.depth};
    return true;
}

void TSaneDevice::Cancel() { gApi.CancelDev(FHandle); }

struct TSaneReader::State {
    std::mutex Lock;
    std::condition_variable Ready;
    std::deque<std::vector<uint8_t>> Chunks;
    bool Done = false;
    int32_t Status = SANE_STATUS_GOOD;
    std::thread Worker;
};

std::unique_ptr<TSaneReader> TSaneDevice::ReadFrame() { return std::unique_ptr<TSaneReader>(new TSaneReader(FHandle)); }

// The worker holds its own reference to State, so the queue and lock outlive the reader object
// until the thread ends.
TSaneReader::TSaneReader(void* Handle) : FHandle(Handle), FState(std::make_shared<State>()) {
    FState->Worker = std::thread([s = FState, Handle] {
        constexpr SANE_Int kChunk = 64 * 1024;
        for (;;) {
            // A new 64 KiB buffer is used each round; it is trimmed to the bytes read and moved
            // into the queue without a copy.
            std::vector<uint8_t> chunk(kChunk);
            SANE_Int got = 0;
            const SANE_Status status = gApi.Read(Handle, chunk.data(), kChunk, &got);
            // The lock is taken only after the blocking read returns, so Next can drain the queue
            // while the scanner is still sending.
            std::lock_guard<std::mutex> hold(s->Lock);
            if (status == SANE_STATUS_GOOD) {
                // The reported length is clamped to 0..kChunk before resizing.
                chunk.resize(std::max<SANE_Int>(0, std::min(got, kChunk)));
                if (!chunk.empty()) s->Chunks.push_back(std::move(chunk));
                s->Ready.notify_all();
                continue;
            }
            // Any status other than good ends the frame: EOF for a whole frame, cancellation or an
            // error. The status is kept for Status().
            s->Status = status;
            s->Done = true;
            s->Ready.notify_all();
            return;
        }
    });
}

TSaneReader::~TSaneReader() {
    bool done;
    {
        std::lock_guard<std::mutex> hold(FState->Lock);
        done = FState->Done;
    }
    // A frame left half read is cancelled, which makes the worker's sane_read return.
    if (!done) gApi.CancelDev(FHandle);
    // Joining here makes sure the worker's sane_read has returned before the device handle is used
    // again or closed.
    if (FState->Worker.joinable()) FState->Worker.join();
}

bool TSaneReader::Next(std::vector<uint8_t>& Out, const std::function<void()>& Idle) {
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(FState->Lock);
            // Waking at least every 5 ms lets Idle run even while the scanner sends nothing.
            FState->Ready.wait_for(hold, std::chrono::milliseconds(5),
                                   [&] { return !FState->Chunks.empty() || FState->Done; });
            if (!FState->Chunks.empty()) {
                // Everything queued so far is appended in one call, so one Next can deliver
                // several chunks.
                while (!FState->Chunks.empty()) {
                    Out.insert(Out.end(), FState->Chunks.front().begin(), FState->Chunks.front().end());
                    FState->Chunks.pop_front();
                }
                return true;
            }
            // The end is reported only once the queue is empty, so the last bytes are delivered
            // before false.
            if (FState->Done) return false;
        }
        // Idle runs without the lock held, so it may take long or call Status on this reader.
        if (Idle) Idle();
    }
}

int32_t TSaneReader::Status() const {
    std::lock_guard<std::mutex> hold(FState->Lock);
    return FState->Status;
}

} // namespace platform
