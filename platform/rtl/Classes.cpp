/*
 * Implements the byte streams. TStream builds position, size, exact-count reads and writes, and
 * copying on top of three virtual calls: Read, Write and Seek. TMemoryStream serves those calls
 * from a growable byte vector, and TFileStream serves them from a POSIX file descriptor. Helpers
 * such as GetSize and CopyFrom reach a stream only through those three calls, so their behaviour
 * follows each derived stream's overrides. Memory streams load and save their whole contents to
 * other streams and files, in chunks that fit the 32-bit counts of ReadBuffer and WriteBuffer.
 */
#include "platform/rtl/Classes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "platform/rtl/SysUtils.h"

int64_t TStream::GetPosition() { return Seek(0, soCurrent); }

void TStream::SetPosition(int64_t Pos) { Seek(Pos, soBeginning); }

// Finds the size by seeking to the end and back, so the position is left where it was. When
// TFileStream's Seek fails it returns -1, which then comes back as the size.
int64_t TStream::GetSize() {
    int64_t pos = Seek(0, soCurrent);
    int64_t size = Seek(0, soEnd);
    Seek(pos, soBeginning);
    return size;
}

// The base stream ignores resizing; TMemoryStream and TFileStream override it.
void TStream::SetSize(int64_t) {}

void TStream::ReadBuffer(void* Buffer, int32_t Count) {
    // A short count from Read means end of data or an error. A zero Count never calls Read.
    if (Count != 0 && Read(Buffer, Count) != Count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* Buffer, int32_t Count) {
    if (Count != 0 && Write(Buffer, Count) != Count) throw EWriteError("Stream write error");
}

int64_t TStream::CopyFrom(TStream* Source, int64_t Count) {
    // Count 0 means the whole source: it is rewound first, so the copy starts at byte 0 whatever
    // its position was.
    if (Count == 0) {
        Source->SetPosition(0);
        Count = Source->GetSize();
    }
    const int64_t total = Count;
    // The buffer is at most 0xF000 bytes and never larger than the copy. For example, a 100-byte
    // copy uses a 100-byte buffer in one pass, while a 100000-byte copy passes through a
    // 61440-byte buffer in two chunks (61440, then 38560).
    std::vector<uint8_t> buffer(size_t(std::min<int64_t>(Count, 0xF000)));
    while (Count > 0) {
        int32_t n = int32_t(std::min<int64_t>(Count, int64_t(buffer.size())));
        Source->ReadBuffer(buffer.data(), n);
        WriteBuffer(buffer.data(), n);
        Count -= n;
    }
    return total;
}

int32_t TMemoryStream::Read(void* Buffer, int32_t Count) {
    // Reading at or past the end returns 0 without touching Buffer; after a Seek the position may
    // lie beyond the end.
    if (Count <= 0 || position_ >= GetSize()) return 0;
    const int32_t n = int32_t(std::min<int64_t>(Count, GetSize() - position_));
    std::memcpy(Buffer, data_.data() + position_, size_t(n));
    position_ += n;
    return n;
}

int32_t TMemoryStream::Write(const void* Buffer, int32_t Count) {
    if (Count <= 0) return 0;
    const int64_t end = position_ + Count;
    // Writing past the end grows the block first. The resize fills any gap between the old end and
    // the position with zero bytes.
    if (end > GetSize()) SetSize(end);
    std::memcpy(data_.data() + position_, Buffer, size_t(Count));
    position_ = end;
    return Count;
}

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    const int64_t base = Origin == soBeginning ? 0 : Origin == soCurrent ? position_ : GetSize();
    // Positions below 0 clamp to 0. Positions past the end are kept, so a later Write grows the
    // block to reach them.
    position_ = std::max<int64_t>(0, base + Offset);
    return position_;
}

void TMemoryStream::SetSize(int64_t NewSize) {
    if (NewSize < 0) NewSize = 0;
    try {
        // Beyond any address space: refused before asking the allocator.
        constexpr int64_t kLargest = int64_t(1) << 47;
        if (NewSize > kLargest) throw std::bad_alloc();
        // Capacity grows by at least half the current size, so a run of small writes does not
        // reallocate each time. For example, with 100 bytes held at full capacity, SetSize(101)
        // reserves 150.
        if (uint64_t(NewSize) > data_.capacity()) data_.reserve(std::max<size_t>(size_t(NewSize), data_.size() * 3 / 2));
        data_.resize(size_t(NewSize));
    } catch (const std::bad_alloc&) {
        // Failures from reserve or resize, and the size refused above, all surface as
        // EOutOfMemory.
        throw EOutOfMemory("Out of memory");
    }
    // Shrinking pulls the position back to the new end.
    position_ = std::min(position_, NewSize);
}

void TMemoryStream::Clear() {
    data_.clear();
    // clear alone keeps the capacity; shrink_to_fit asks for the memory to be released as well.
    data_.shrink_to_fit();
    position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream* Stream) {
    // The whole source is loaded from its start, whatever its position. The block is sized once
    // and then filled directly.
    Stream->SetPosition(0);
    const int64_t size = Stream->GetSize();
    SetSize(size);
    position_ = 0;
    int64_t done = 0;
    while (done < size) {
        // Chunks of at most 1 GiB keep each count within ReadBuffer's int32_t. A source shorter
        // than its reported size makes ReadBuffer raise EReadError.
        const int32_t n = int32_t(std::min<int64_t>(size - done, 1 << 30));
        Stream->ReadBuffer(data_.data() + done, n);
        done += n;
    }
}

void TMemoryStream::SaveToStream(TStream* Stream) {
    int64_t done = 0;
    // Writes the whole block from its start, whatever this stream's position is; that position is
    // left unchanged while the target's advances.
    while (done < GetSize()) {
        const int32_t n = int32_t(std::min<int64_t>(GetSize() - done, 1 << 30));
        Stream->WriteBuffer(data_.data() + done, n);
        done += n;
    }
}

void TMemoryStream::LoadFromFile(const std::string& FileName) {
    TFileStream f(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&f);
}

void TMemoryStream::SaveToFile(const std::string& FileName) {
    platform::detail::WriteFileReplacing(FileName, data_.data(), data_.size());
}

TFileStream::TFileStream(const std::string& FileName, uint16_t Mode) : fileName_(FileName) {
    // fmCreate is 0xFF00, so this test needs all of its bits set, and share-mode flags alone
    // cannot match it. The file is created or truncated with mode 0666, less the umask.
    if ((Mode & fmCreate) == fmCreate) {
        fd_ = ::open(FileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd_ < 0) throw EFCreateError("Cannot create file " + FileName);
        return;
    }
    // The low two bits pick the access. Any other value, including fmOpenRead and the value 3,
    // opens read-only.
    const int access = (Mode & 3) == fmOpenWrite ? O_WRONLY : (Mode & 3) == fmOpenReadWrite ? O_RDWR : O_RDONLY;
    // Only a regular file is opened: a FIFO or a device may never end nor seek, and opening a FIFO that has
    // no writer would wait for ever. So the open does not wait, and once the file is known to be regular
    // its reads and writes wait as usual again.
    fd_ = ::open(FileName.c_str(), access | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    // F_SETFL with 0 clears O_NONBLOCK again. A failed fstat, a non-regular file or a failed fcntl
    // all close the descriptor and lead to EFOpenError.
    if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd_, F_SETFL, 0) != 0)) {
        ::close(fd_);
        fd_ = -1;
    }
    if (fd_ < 0) throw EFOpenError("Cannot open file " + FileName);
}

TFileStream::~TFileStream() {
    if (fd_ >= 0) ::close(fd_);
}

int32_t TFileStream::Read(void* Buffer, int32_t Count) {
    int32_t done = 0;
    while (done < Count) {
        // read may return fewer bytes than asked, so the loop continues from where it stopped
        // until Count is reached.
        const ssize_t n = ::read(fd_, static_cast<uint8_t*>(Buffer) + done, size_t(Count - done));
        if (n < 0 && errno == EINTR) continue;
        // End of file (0) or any error other than EINTR ends the loop, and the caller sees a short
        // count.
        if (n <= 0) break;
        done += int32_t(n);
    }
    return done;
}

int32_t TFileStream::Write(const void* Buffer, int32_t Count) {
    int32_t done = 0;
    while (done < Count) {
        const ssize_t n = ::write(fd_, static_cast<const uint8_t*>(Buffer) + done, size_t(Count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += int32_t(n);
    }
    return done;
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    const int whence = Origin == soBeginning ? SEEK_SET : Origin == soCurrent ? SEEK_CUR : SEEK_END;
    const off_t pos = ::lseek(fd_, off_t(Offset), whence);
    // An lseek failure becomes -1 rather than an exception.
    return pos < 0 ? -1 : int64_t(pos);
}

void TFileStream::SetSize(int64_t NewSize) {
    // The position is taken before truncating, so that shrinking below it can move it to the new
    // end, as TMemoryStream does.
    const int64_t pos = GetPosition();
    if (NewSize < 0 || ::ftruncate(fd_, off_t(NewSize)) != 0) throw EWriteError("Stream write error");
    if (pos > NewSize) SetPosition(NewSize);
}
