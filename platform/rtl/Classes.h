// Streams, lists, string lists and threads of the runtime, and the hooks through which the GUI layer
// takes over blocking waits, Synchronize and Queue on its main thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/rtl/System.h"

using TNotifyEvent = std::function<void(TObject* Sender)>;

// --- GUI hooks ---------------------------------------------------------------------------------------

// True on the process's main (GUI) thread: the thread that ran static initialisation / main().
bool IsMainThread();
// Every blocking wait made on the main thread (TThread::WaitFor, event waits) calls this instead of
// blocking: it must return when ready() is true or timeoutMs have passed (INFINITE: no limit), and
// meanwhile serve messages sent from other threads. Returns ready() at exit. Unset: plain blocking wait.
using TMainThreadWaitHook = std::function<bool(const std::function<bool()>& ready, uint32_t timeoutMs)>;
void SetMainThreadWaitHook(TMainThreadWaitHook hook);
// Called by the runtime whenever something a main-thread wait may be waiting for happens (an event
// set, a thread finished), so that the hook's loop can re-check ready() without polling.
void SetMainThreadWakeHook(std::function<void()> wake);
void WakeMainThread();  // calls the wake hook if set
// TThread::Synchronize(method) calls this from a worker; the GUI layer runs method on the main thread
// and returns when it has run. Unset (no GUI): the method runs under a global lock on the caller.
using TSynchronizeHook = std::function<void(const std::function<void()>& method)>;
void SetSynchronizeHook(TSynchronizeHook hook);
// TThread::Queue(method) calls this from any thread; the GUI layer runs method on the main thread at a
// later pass of its event loop, and the caller goes on at once. Unset (no GUI): the method runs at once,
// under the same global lock as an unhooked Synchronize.
using TQueueHook = std::function<void(std::function<void()> method)>;
void SetQueueHook(TQueueHook hook);

namespace platform::detail {
// Waits on cv (with lock held on mutex) until ready() or timeoutMs pass; through the wait hook on the
// main thread. ready() is called with the lock held. Returns ready()'s last answer.
bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, const std::function<bool()>& ready,
               uint32_t timeoutMs);
}  // namespace platform::detail

// --- Streams -----------------------------------------------------------------------------------------

enum TSeekOrigin : uint8_t { soBeginning, soCurrent, soEnd };
constexpr uint16_t soFromBeginning = 0;
constexpr uint16_t soFromCurrent = 1;
constexpr uint16_t soFromEnd = 2;

// A sequence of bytes with a position. Read and Write move as far as they can and return the count;
// ReadBuffer and WriteBuffer raise EReadError / EWriteError when the full count can't be moved.
class TStream : public TObject {
public:
    virtual int32_t Read(void* Buffer, int32_t Count) = 0;
    virtual int32_t Write(const void* Buffer, int32_t Count) = 0;
    virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;
    int64_t Seek(int64_t Offset, uint16_t Origin) { return Seek(Offset, TSeekOrigin(Origin)); }

    int64_t GetPosition();
    void SetPosition(int64_t Pos);
    virtual int64_t GetSize();
    virtual void SetSize(int64_t NewSize);

    void ReadBuffer(void* Buffer, int32_t Count);
    void WriteBuffer(const void* Buffer, int32_t Count);
    // Copies Count bytes from Source's position (Count 0: all of Source, from its start).
    int64_t CopyFrom(TStream* Source, int64_t Count);
};

// A stream over a block of memory that it owns; it grows on writes past the end.
class TMemoryStream : public TStream {
public:
    using TStream::Seek;
    int32_t Read(void* Buffer, int32_t Count) override;
    int32_t Write(const void* Buffer, int32_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    int64_t GetSize() override { return int64_t(data_.size()); }
    // Raises EOutOfMemory when the block cannot be had; the position is kept (clamped to the size).
    void SetSize(int64_t NewSize) override;
    void* GetMemory() { return data_.data(); }
    const void* GetMemory() const { return data_.data(); }
    void Clear();
    void LoadFromStream(TStream* Stream);
    void SaveToStream(TStream* Stream);
    void LoadFromFile(const std::string& FileName);
    // Written to a temporary file beside the target and renamed over it (see TStrings::SaveToFile).
    void SaveToFile(const std::string& FileName);

private:
    std::vector<uint8_t> data_;
    int64_t position_ = 0;
};

// Open modes: one of the access modes, or-ed with one share mode (share modes are accepted and not
// enforced: Linux has no mandatory locks). fmCreate makes the file anew (emptied) for reading and writing.
constexpr uint16_t fmOpenRead = 0x0000;
constexpr uint16_t fmOpenWrite = 0x0001;
constexpr uint16_t fmOpenReadWrite = 0x0002;
constexpr uint16_t fmShareCompat = 0x0000;
constexpr uint16_t fmShareExclusive = 0x0010;
constexpr uint16_t fmShareDenyWrite = 0x0020;
constexpr uint16_t fmShareDenyRead = 0x0030;
constexpr uint16_t fmShareDenyNone = 0x0040;
constexpr uint16_t fmCreate = 0xFF00;

// A stream over a file. Opening raises EFOpenError "Cannot open file NAME", also for anything but a regular
// file (a folder, FIFO, socket or device), creating raises EFCreateError "Cannot create file NAME".
class TFileStream : public TStream {
public:
    TFileStream(const std::string& FileName, uint16_t Mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    using TStream::Seek;
    int32_t Read(void* Buffer, int32_t Count) override;
    int32_t Write(const void* Buffer, int32_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    // Raises EWriteError when the file cannot be resized.
    void SetSize(int64_t NewSize) override;
    const std::string& GetFileName() const { return fileName_; }
    int GetHandle() const { return fd_; }

private:
    std::string fileName_;
    int fd_ = -1;
};

// --- Lists -------------------------------------------------------------------------------------------

// An ordered list of pointers. Bad indices raise EListError "List index out of bounds (N)".
class TList : public TObject {
public:
    using TListSortCompare = std::function<int32_t(void* a, void* b)>;

    int32_t Add(void* Item);
    void Insert(int32_t Index, void* Item);
    void Delete(int32_t Index);
    int32_t Remove(void* Item);  // the index it had, -1 when absent
    void* Extract(void* Item);   // removes and returns it, nullptr when absent
    int32_t IndexOf(void* Item) const;
    void Clear();
    void Exchange(int32_t a, int32_t b);
    void Move(int32_t CurIndex, int32_t NewIndex);
    void Pack();  // removes the nullptr items
    void Sort(const TListSortCompare& Compare);
    void* First() const { return Get(0); }
    void* Last() const { return Get(GetCount() - 1); }

    int32_t GetCount() const { return int32_t(items_.size()); }
    void SetCount(int32_t Count);
    void* Get(int32_t Index) const;
    void Put(int32_t Index, void* Item);
    void* operator[](int32_t Index) const { return Get(Index); }
    void** GetList() { return items_.data(); }

private:
    void Check(int32_t Index) const;
    std::vector<void*> items_;
};

enum TDuplicates : uint8_t { dupIgnore, dupAccept, dupError };

// A TList behind a lock. LockList returns the list and keeps it locked until UnlockList.
class TThreadList : public TObject {
public:
    void Add(void* Item);  // honours Duplicates (default dupIgnore)
    void Remove(void* Item);
    void Clear();
    TList* LockList();
    void UnlockList();
    TDuplicates GetDuplicates() const { return duplicates_; }
    void SetDuplicates(TDuplicates d) { duplicates_ = d; }

private:
    std::recursive_mutex mutex_;
    TList list_;
    TDuplicates duplicates_ = dupIgnore;
};

// A list of strings, each with an associated object pointer. "Name=Value" lines serve as pairs.
class TStrings : public TPersistent {
public:
    virtual int32_t GetCount() const = 0;
    virtual const std::string& Get(int32_t Index) const = 0;
    virtual void Put(int32_t Index, const std::string& S);
    virtual TObject* GetObject(int32_t Index) const = 0;
    virtual void PutObject(int32_t Index, TObject* AObject) = 0;
    virtual void Insert(int32_t Index, const std::string& S) = 0;
    virtual void Delete(int32_t Index) = 0;
    virtual void Clear() = 0;

    virtual int32_t Add(const std::string& S);
    int32_t AddObject(const std::string& S, TObject* AObject);
    void InsertObject(int32_t Index, const std::string& S, TObject* AObject);
    void AddStrings(const TStrings* Strings);
    void Append(const std::string& S) { Add(S); }
    // The index of exactly this string (case counts), -1 when absent.
    virtual int32_t IndexOf(const std::string& S) const;
    int32_t IndexOfObject(const TObject* AObject) const;
    // The index of the first "Name=..." line whose name matches ignoring ASCII case.
    int32_t IndexOfName(const std::string& Name) const;
    void Exchange(int32_t a, int32_t b);
    void Move(int32_t CurIndex, int32_t NewIndex);
    virtual void BeginUpdate() { ++updateCount_; }
    virtual void EndUpdate() { --updateCount_; }

    void Assign(const TPersistent* Source) override;
    bool Equals(const TStrings* Strings) const;

    int32_t Count() const { return GetCount(); }
    const std::string& operator[](int32_t Index) const { return Get(Index); }
    const std::string& GetStrings(int32_t Index) const { return Get(Index); }
    void SetStrings(int32_t Index, const std::string& S) { Put(Index, S); }
    TObject* GetObjects(int32_t Index) const { return GetObject(Index); }
    void SetObjects(int32_t Index, TObject* AObject) { PutObject(Index, AObject); }
    std::string GetNames(int32_t Index) const;
    std::string GetValueFromIndex(int32_t Index) const;
    std::string GetValues(const std::string& Name) const;
    // An empty value removes the pair.
    void SetValues(const std::string& Name, const std::string& Value);
    // Every line followed by a line break (CR LF).
    std::string GetText() const;
    // Splits at CR LF, LF or CR.
    void SetText(const std::string& Text);

    void LoadFromStream(TStream* Stream);
    void SaveToStream(TStream* Stream) const;
    // Raises EFOpenError when the file cannot be opened.
    void LoadFromFile(const std::string& FileName);
    // Written to a temporary file beside the target and renamed over it, so that a failed save leaves
    // the old file as it was; raises EFCreateError when it cannot be written.
    void SaveToFile(const std::string& FileName) const;

protected:
    int32_t updateCount_ = 0;
};

// Sorted lists order case-insensitively with ties broken case-sensitively, so their order does not depend
// on the order of adding; only identical strings count as duplicates.
class TStringList : public TStrings {
public:
    using TStringListSortCompare = std::function<int32_t(TStringList* List, int32_t a, int32_t b)>;

    TStringList() = default;
    ~TStringList() override = default;

    int32_t GetCount() const override { return int32_t(items_.size()); }
    const std::string& Get(int32_t Index) const override;
    void Put(int32_t Index, const std::string& S) override;
    TObject* GetObject(int32_t Index) const override;
    void PutObject(int32_t Index, TObject* AObject) override;
    // Raises EListError on a sorted list.
    void Insert(int32_t Index, const std::string& S) override;
    void Delete(int32_t Index) override;
    void Clear() override;
    // On a sorted list: inserts in order; a duplicate is ignored (the result is the existing index),
    // accepted, or raises EListError, as Duplicates says.
    int32_t Add(const std::string& S) override;
    int32_t IndexOf(const std::string& S) const override;
    // Sorted lists only: true when S is present; Index is where it is or would be inserted.
    bool Find(const std::string& S, int32_t& Index) const;
    void Sort();
    void CustomSort(const TStringListSortCompare& Compare);
    void EndUpdate() override;

    bool GetSorted() const { return sorted_; }
    void SetSorted(bool Value);
    TDuplicates GetDuplicates() const { return duplicates_; }
    void SetDuplicates(TDuplicates Value) { duplicates_ = Value; }

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

    // The order of a sorted list: <0, 0 (identical strings only) or >0.
    static int32_t CompareStrings(const std::string& a, const std::string& b);

private:
    struct Item {
        std::string text;
        TObject* object = nullptr;
    };
    void Check(int32_t Index) const;
    void Changing();
    void Changed();
    std::vector<Item> items_;
    bool sorted_ = false;
    TDuplicates duplicates_ = dupIgnore;
};

// --- Threads -----------------------------------------------------------------------------------------

enum TThreadPriority : uint8_t { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

// A worker thread running Execute. Created suspended, it starts at Resume (or Start); otherwise it
// starts at once. The destructor of a running thread sets Terminated and waits for it.
// In C++ a derived object is incomplete while the base constructor runs and after its own destructor:
// a derived class whose Execute uses its members creates suspended and calls Resume at the end of its
// constructor, and stops the thread (Terminate, WaitFor) in its destructor or lets the owner do so
// before freeing it.
class TThread : public TObject {
public:
    explicit TThread(bool CreateSuspended);
    ~TThread() override;
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    void Resume();
    void Start() { Resume(); }
    void Terminate() { terminated_ = true; }
    // Waits until Execute and OnTerminate have run; returns ReturnValue. Must not be called for a
    // FreeOnTerminate thread (the object may already be gone); from the thread itself it raises EThread.
    uint32_t WaitFor();

    // Runs Method on the main thread (through the synchronize hook) and returns when it has run.
    void Synchronize(const std::function<void()>& Method);
    static void Synchronize(TThread* Thread, const std::function<void()>& Method);
    // Hands Method to the main thread (through the queue hook), which runs it later from its event loop;
    // returns at once, from the main thread too (without a GUI the method runs at once instead). A method
    // whose program stops its event loop first never runs.
    void Queue(std::function<void()> Method);
    static void Queue(TThread* Thread, std::function<void()> Method);

    bool GetTerminated() const { return terminated_; }
    bool GetFinished() const { return finished_; }
    bool GetSuspended() const { return !started_; }
    bool GetFreeOnTerminate() const { return freeOnTerminate_; }
    void SetFreeOnTerminate(bool Value) { freeOnTerminate_ = Value; }
    TThreadPriority GetPriority() const { return priority_; }
    // Recorded; lowering is applied to the running thread, raising is ignored where Linux refuses it.
    void SetPriority(TThreadPriority Value);
    uint32_t GetThreadID() const { return threadId_; }
    int32_t GetReturnValue() const { return returnValue_; }
    void SetReturnValue(int32_t Value) { returnValue_ = Value; }
    // The message of the exception that escaped Execute, "" when none did.
    const std::string& GetFatalException() const { return fatalException_; }

    // Runs on the main thread (through Synchronize) after Execute ends.
    TNotifyEvent OnTerminate;

protected:
    virtual void Execute() = 0;
    bool Terminated() const { return terminated_; }

private:
    void Run();
    void ApplyPriority();

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable done_cv_;
    bool done_ = false;
    std::atomic<bool> started_{false};
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> freeOnTerminate_{false};
    std::atomic<TThreadPriority> priority_{tpNormal};
    std::atomic<uint32_t> threadId_{0};
    int32_t returnValue_ = 0;
    std::string fatalException_;
};
