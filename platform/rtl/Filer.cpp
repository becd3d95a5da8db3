// The filer's writer and reader over our binary property layout, and the class registry.
#include "platform/rtl/Filer.h"

#include <climits>
#include <memory>
#include <mutex>

#include "platform/rtl/SysUtils.h"

namespace {

// The only value kind in the layout; ReadProperties rejects any other kind byte.
constexpr uint8_t kBinary = 1;

// An empty name would read back as the end mark, and more than 255 bytes do not fit the single
// length byte.
void WriteName(TStream* S, const std::string& Name) {
    if (Name.empty() || Name.size() > 255) throw EWriteError("Invalid property name");
    const uint8_t n = uint8_t(Name.size());
    S->WriteBuffer(&n, 1);
    S->WriteBuffer(Name.data(), n);
}

// A name; empty at the end mark.
std::string ReadName(TStream* S) {
    uint8_t n = 0;
    S->ReadBuffer(&n, 1);
    // A zero length reads no further bytes.
    std::string name(n, '\0');
    if (n) S->ReadBuffer(name.data(), n);
    return name;
}

uint32_t ReadLength(TStream* S) {
    uint8_t b[4];
    S->ReadBuffer(b, 4);
    // Little-endian: the bytes 10 02 00 00 (hex) give 0x210, which is 528.
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

struct ClassRegistry {
    std::mutex lock;
    std::map<std::string, TPersistentFactory> classes;
};

ClassRegistry& Classes() {
    static ClassRegistry r;
    return r;
}

} // namespace

// The Reader argument is unused here. The value goes to a memory stream first so its byte count is
// known before the name is written. A property with no data or no Writer leaves nothing in the
// stream.
void TWriter::DefineBinaryProperty(const std::string& Name, TStreamProc, TStreamProc Writer, bool HasData) {
    if (!HasData || !Writer) return;
    TMemoryStream value;
    Writer(&value);
    // The count must fit the int32_t that WriteBuffer takes, so a larger value is refused before
    // anything reaches FStream.
    if (value.GetSize() > int64_t(INT32_MAX)) throw EWriteError("Property " + Name + " is too large");
    WriteName(FStream, Name);
    FStream->WriteBuffer(&kBinary, 1);
    const uint32_t n = uint32_t(value.GetSize());
    const uint8_t b[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
    FStream->WriteBuffer(b, 4);
    if (n) FStream->WriteBuffer(value.GetMemory(), int32_t(n));
}

void TWriter::WriteProperties(TPersistent* Instance) {
    // DefineProperties calls back DefineBinaryProperty once per property, and each call writes
    // that property in turn.
    Instance->DefineProperties(this);
    const uint8_t end = 0;
    FStream->WriteBuffer(&end, 1);
}

void TWriter::WriteObject(TPersistent* Instance) {
    WriteName(FStream, Instance->ClassName());
    WriteProperties(Instance);
}

void TReader::DefineBinaryProperty(const std::string& Name, TStreamProc Reader, TStreamProc, bool) {
    FReaders[Name] = std::move(Reader);
}

void TReader::ReadProperties(TPersistent* Instance) {
    // Readers registered for an earlier instance must not receive this one's properties.
    FReaders.clear();
    Instance->DefineProperties(this);
    for (std::string name = ReadName(FStream); !name.empty(); name = ReadName(FStream)) {
        uint8_t kind = 0;
        FStream->ReadBuffer(&kind, 1);
        auto it = FReaders.find(name);
        if (kind != kBinary || it == FReaders.end() || !it->second)
            throw EReadError("Error reading " + Instance->ClassName() + "." + name + ": Property does not exist");
        // The count is checked against what the stream holds before anything is allocated.
        const uint32_t n = ReadLength(FStream);
        if (n > uint32_t(INT32_MAX) || int64_t(n) > FStream->GetSize() - FStream->GetPosition()) throw EReadError("Stream read error");
        TMemoryStream value;
        value.SetSize(n);
        if (n) FStream->ReadBuffer(value.GetMemory(), int32_t(n));
        // Rewound so the property's Reader starts at its first byte.
        value.SetPosition(0);
        it->second(&value);
    }
}

TPersistent* TReader::ReadObject() {
    const std::string name = ReadName(FStream);
    TPersistentFactory factory = FindClass(name);
    if (!factory) throw EClassNotFound("Class " + name + " not found");
    // The unique_ptr frees the new object if ReadProperties throws; the caller owns it only on
    // success.
    std::unique_ptr<TPersistent> instance(factory());
    ReadProperties(instance.get());
    return instance.release();
}

void RegisterClass(const std::string& ClassName, TPersistentFactory Factory) {
    std::lock_guard<std::mutex> guard(Classes().lock);
    Classes().classes[ClassName] = std::move(Factory);
}

TPersistentFactory FindClass(const std::string& ClassName) {
    std::lock_guard<std::mutex> guard(Classes().lock);
    auto it = Classes().classes.find(ClassName);
    // The map compares names case-sensitively, so the class name in the stream must match the
    // registered name exactly.
    return it == Classes().classes.end() ? nullptr : it->second;
}
