// The filer: an object's defined properties written to and read from a stream in a binary layout of our
// own, and the registry of streamable classes. There is no form streaming: objects store what their
// DefineProperties defines.
//
// Layout: an object is its class name (a byte length, then the name), then its properties, each a name
// (byte length and bytes, 1 to 255 of them), the value kind byte 1 (binary), a 32-bit little-endian byte
// count and the bytes; a zero name length ends the object.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/rtl/Classes.h"
#include "platform/rtl/System.h"

using TStreamProc = std::function<void(TStream* Stream)>;

class TFiler : public TObject {
public:
    explicit TFiler(TStream* Stream) : FStream(Stream) {}
    // Defines one binary property: Reader gets a stream holding exactly its bytes; Writer writes them, and
    // is called only when HasData is true.
    virtual void DefineBinaryProperty(const std::string& Name, TStreamProc Reader, TStreamProc Writer,
                                      bool HasData) = 0;
    // The object the one being written is compared against (null: none); a property equal to the
    // ancestor's is not written.
    TPersistent* GetAncestor() const { return FAncestor; }
    void SetAncestor(TPersistent* Value) { FAncestor = Value; }

protected:
    TStream* FStream;
    TPersistent* FAncestor = nullptr;
};

class TWriter : public TFiler {
public:
    using TFiler::TFiler;
    void DefineBinaryProperty(const std::string& Name, TStreamProc Reader, TStreamProc Writer,
                              bool HasData) override;
    // Instance's defined properties, then the end mark.
    void WriteProperties(TPersistent* Instance);
    // The class name, then the properties.
    void WriteObject(TPersistent* Instance);
};

class TReader : public TFiler {
public:
    using TFiler::TFiler;
    void DefineBinaryProperty(const std::string& Name, TStreamProc Reader, TStreamProc Writer,
                              bool HasData) override;
    // Reads properties into Instance up to the end mark. A property Instance does not define, or a length
    // longer than the rest of the stream, raises EReadError.
    void ReadProperties(TPersistent* Instance);
    // A new object of the registered class named in the stream, with its properties; the caller owns it.
    // An unregistered class raises EClassNotFound.
    TPersistent* ReadObject();

private:
    std::map<std::string, TStreamProc> FReaders;
};

using TPersistentFactory = std::function<TPersistent*()>;
// Registers a streamable class under its name (the name ReadObject finds it by); again replaces it.
void RegisterClass(const std::string& ClassName, TPersistentFactory Factory);
template <typename T> void RegisterClass() {
    RegisterClass(T().ClassName(), [] { return new T; });
}
// The factory of a registered class; empty when there is none.
TPersistentFactory FindClass(const std::string& ClassName);
