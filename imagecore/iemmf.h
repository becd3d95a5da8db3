// Temporary files mapped into memory a view at a time: the storage of large pictures and undo copies
// outside the heap. TIEMemoryMapped owns one file, records the views it hands out and deletes the
// file when released. Also the free-memory query and the folder helpers of the temporary folder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/System.h"

// Views start at multiples of this many bytes.
inline constexpr uint64_t IEMapGranularity = 65536;

class TIEMemoryMapped : public TObject {
  public:
    TIEMemoryMapped();
    ~TIEMemoryMapped() override;
    TIEMemoryMapped(const TIEMemoryMapped&) = delete;
    TIEMemoryMapped& operator=(const TIEMemoryMapped&) = delete;

    // Creates the file (a unique name in the temporary folder when Name is empty) at Size bytes and
    // maps it. False, with nothing left on disc, when any step fails.
    bool AllocateFile(const std::string& Name, uint64_t Size);
    // Moves the end of the file and maps it anew; views mapped earlier must be discarded first. False
    // when the file can't take the size (a full disc, a file-size limit): it keeps its old size, mapped.
    bool ReAllocateFile(uint64_t Size);
    // A read/write view of Size bytes at Offset (a multiple of IEMapGranularity); nil when refused.
    void* Map(uint64_t Offset, uint64_t Size);
    void UnMap(void* View);
    // Bytes at Offset read from or written to the file itself rather than through a view: no page of
    // the process is touched, so nothing is faulted in, and no view's going needs its pages flushed.
    // The bytes are the ones every view of that range shows. False when the file can't do it.
    bool Read(uint64_t Offset, void* Buffer, size_t Bytes);
    bool Write(uint64_t Offset, const void* Buffer, size_t Bytes);
    void UnMapAll();
    void DeAllocate();
    bool IsAllocated() const;
    const std::string& GetFileName() const { return FileName; }

  private:
    struct Mapping;
    std::unique_ptr<Mapping> FileMapping;
    std::string FileName;
    std::vector<void*> Views;
};

// The available physical memory in bytes, clamped to 0..2147483647; 0 when it cannot be measured.
int32_t IEGetFreeMemory();
// Replaces the figure IEGetFreeMemory reports (tests, the alloc harness); negative restores it.
void IESetFreeMemoryOverride(int64_t Bytes);
// The size below which a picture stays in memory instead of a temporary file: half the free memory,
// 8 MB when none can be measured.
int64_t IEInMemoryThreshold();
bool IEDirectoryExists(const std::string& Path);
// Makes a folder and its missing parents; raises Exception("Cannot Create Directory") for an empty path.
void IEForceDirectories(const std::string& Path);
