// Exceptions of the runtime and the framework, and the string, number and file services. Every error the
// framework raises is one of these exceptions, carrying the message the user will see; EAbort is the
// silent one that no message box shows.
#pragma once

#include <concepts>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <memory>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : Message(std::move(message)) {}
    const char* what() const noexcept override { return Message.c_str(); }
    std::string Message;
};

#define RTL_EXCEPTION(Name, Base)                                                                          \
    class Name : public Base {                                                                             \
    public:                                                                                                \
        using Base::Base;                                                                                  \
    };

RTL_EXCEPTION(EAbort, Exception)
RTL_EXCEPTION(EConvertError, Exception)
RTL_EXCEPTION(EOutOfMemory, Exception)
RTL_EXCEPTION(EInOutError, Exception)
RTL_EXCEPTION(EListError, Exception)
RTL_EXCEPTION(EInvalidOperation, Exception)
RTL_EXCEPTION(EInvalidGraphic, Exception)
RTL_EXCEPTION(EInvalidGraphicOperation, Exception)
RTL_EXCEPTION(EStreamError, Exception)
RTL_EXCEPTION(EFileStreamError, EStreamError)
RTL_EXCEPTION(EFOpenError, EFileStreamError)
RTL_EXCEPTION(EFCreateError, EFileStreamError)
RTL_EXCEPTION(EFilerError, EStreamError)
RTL_EXCEPTION(EReadError, EFilerError)
RTL_EXCEPTION(EWriteError, EFilerError)
RTL_EXCEPTION(EClassNotFound, EFilerError)
RTL_EXCEPTION(EThread, Exception)
RTL_EXCEPTION(EIniFileException, Exception)

#undef RTL_EXCEPTION

// Raises EAbort, the exception that unwinds without a message.
[[noreturn]] void Abort();

// One argument of Format: an integer, a floating-point value, a string or a pointer.
struct TVarRec {
    enum Kind : uint8_t { vtInteger, vtFloat, vtString, vtPointer };
    template <std::signed_integral T>
    TVarRec(T v) : kind(vtInteger), i(int64_t(v)) {}
    template <std::unsigned_integral T>
    TVarRec(T v) : kind(vtInteger), i(int64_t(v)) {}
    TVarRec(bool v) : kind(vtInteger), i(v ? 1 : 0) {}
    TVarRec(char c) : kind(vtString), s(1, c) {}
    TVarRec(float v) : kind(vtFloat), f(v) {}
    TVarRec(double v) : kind(vtFloat), f(v) {}
    TVarRec(long double v) : kind(vtFloat), f(v) {}
    TVarRec(const char* v) : kind(vtString), s(v ? v : "") {}
    TVarRec(std::string v) : kind(vtString), s(std::move(v)) {}
    TVarRec(const void* p) : kind(vtPointer), i(int64_t(reinterpret_cast<uintptr_t>(p))) {}
    Kind kind;
    int64_t i = 0;
    long double f = 0;
    std::string s;
};

// Formats as the runtime does: %[index:][-][width][.prec]type with d, u, x, e, f, g, n, m, p, s and %%;
// width and prec may be * (taken from the arguments). A mismatch raises EConvertError.
std::string Format(const std::string& fmt, std::initializer_list<TVarRec> args);
template <typename... A>
std::string Format(const std::string& fmt, const A&... args) {
    return Format(fmt, {TVarRec(args)...});
}

std::string IntToStr(int64_t value);
namespace platform::detail {
std::string HexDigits(uint64_t bits, int32_t digits);
}
// Upper-case hexadecimal, at least Digits digits; negative values show their two's complement in the
// width of their type.
template <std::integral T>
std::string IntToHex(T value, int32_t Digits) {
    if constexpr (sizeof(T) <= 4)
        return platform::detail::HexDigits(uint32_t(value), Digits);
    else
        return platform::detail::HexDigits(uint64_t(value), Digits);
}
// Decimal, or hexadecimal after "$", "0x" or "0X", with an optional sign; leading blanks are skipped.
// StrToInt raises EConvertError for anything else or out of range; the Def forms return Default.
int32_t StrToInt(const std::string& s);
int32_t StrToIntDef(const std::string& s, int32_t Default);
int64_t StrToInt64(const std::string& s);
int64_t StrToInt64Def(const std::string& s, int64_t Default);
bool TryStrToInt(const std::string& s, int32_t& value);
// Fifteen significant digits, "." as decimal separator, "1E20" style exponents.
std::string FloatToStr(long double value);
long double StrToFloat(const std::string& s);
long double StrToFloatDef(const std::string& s, long double Default);
bool TryStrToFloat(const std::string& s, long double& value);

// Dates and times as the runtime's date-time value: days since 30 December 1899, the time of day as the
// fraction. The Try forms answer false (leaving Result) for values outside the calendar or the day.
double Date();
bool TryEncodeDate(int32_t Year, int32_t Month, int32_t Day, double& Result);
bool TryEncodeTime(int32_t Hour, int32_t Min, int32_t Sec, int32_t MSec, double& Result);
void DecodeDate(double DateTime, uint16_t& Year, uint16_t& Month, uint16_t& Day);
void DecodeTime(double DateTime, uint16_t& Hour, uint16_t& Min, uint16_t& Sec, uint16_t& MSec);

// Trimming removes every character up to and including the blank (controls too).
std::string Trim(const std::string& s);
std::string TrimLeft(const std::string& s);
std::string TrimRight(const std::string& s);
// ASCII case mapping; other bytes are kept.
std::string UpperCase(const std::string& s);
std::string LowerCase(const std::string& s);
std::string AnsiUpperCase(const std::string& s);
std::string AnsiLowerCase(const std::string& s);
// <0, 0 or >0. CompareText ignores ASCII case (letters compare as upper case); CompareStr compares bytes.
int32_t CompareText(const std::string& a, const std::string& b);
int32_t AnsiCompareText(const std::string& a, const std::string& b);
int32_t CompareStr(const std::string& a, const std::string& b);
int32_t AnsiCompareStr(const std::string& a, const std::string& b);
bool SameText(const std::string& a, const std::string& b);

// Paths use '/'. The extension is the part from the last '.' of the last path component.
constexpr char PathDelim = '/';
std::string ExtractFileExt(const std::string& FileName);
std::string ExtractFilePath(const std::string& FileName);  // with the trailing '/'
std::string ExtractFileDir(const std::string& FileName);   // without it (except for "/")
std::string ExtractFileName(const std::string& FileName);
std::string ChangeFileExt(const std::string& FileName, const std::string& Extension);
std::string IncludeTrailingPathDelimiter(const std::string& s);
std::string ExcludeTrailingPathDelimiter(const std::string& s);
std::string ExpandFileName(const std::string& FileName);
std::string GetCurrentDir();

// File attributes (faReadOnly: no write permission bit at all; faHidden: a name starting with '.').
constexpr int32_t faReadOnly = 0x01;
constexpr int32_t faHidden = 0x02;
constexpr int32_t faSysFile = 0x04;
constexpr int32_t faVolumeID = 0x08;
constexpr int32_t faDirectory = 0x10;
constexpr int32_t faArchive = 0x20;
constexpr int32_t faSymLink = 0x40;
constexpr int32_t faAnyFile = 0x3F;

bool FileExists(const std::string& FileName);  // an existing entry that is not a directory
bool DirectoryExists(const std::string& Directory);
// An existing folder that this process may create files in (and that has a write permission bit, the
// rule every write of the runtime follows).
bool DirectoryIsWritable(const std::string& Directory);
// Creates the directory and its missing parents; false when that fails. An empty path raises EInOutError.
bool ForceDirectories(const std::string& Dir);
bool CreateDir(const std::string& Dir);
bool RemoveDir(const std::string& Dir);
int32_t FileGetAttr(const std::string& FileName);  // -1 on failure
bool DeleteFile(const std::string& FileName);
// Fails, changing nothing, when NewName already exists.
bool RenameFile(const std::string& OldName, const std::string& NewName);
int64_t FileSize(const std::string& FileName);  // -1 on failure

namespace platform::detail {
struct SearchState;
// Writes Size bytes to a new file beside FileName and renames it over FileName, keeping the old file's
// permission bits and, where the process may set them, its owner and group; on failure the old file stays as it was and EFCreateError "Cannot create file NAME"
// is raised. An existing file without any write permission bit is read-only, whoever runs the program:
// it is refused the same way.
void WriteFileReplacing(const std::string& FileName, const void* Data, size_t Size);
inline void WriteFileReplacing(const std::string& FileName, const std::string& Data) {
    WriteFileReplacing(FileName, Data.data(), Data.size());
}

// A file about to be written over: an empty temporary file beside the target, with the target's
// permission bits (and owner and group, where the process may set them), that replaces the target only on Commit. When FileName is a symbolic link the link
// stays and the file it points to is replaced. A read-only target (no write bit) is refused; creating
// or committing raises EFCreateError "Cannot create file FileName"; without a Commit the destructor
// removes the temporary file.
class TReplacingFile {
public:
    explicit TReplacingFile(const std::string& FileName);
    ~TReplacingFile();
    TReplacingFile(const TReplacingFile&) = delete;
    TReplacingFile& operator=(const TReplacingFile&) = delete;
    const std::string& GetTempName() const { return temp_; }
    // Flushes the temporary file to disc and renames it over the target.
    void Commit();

private:
    std::string fileName_, target_, temp_;
    bool committed_ = false;
};
}

struct TSearchRec {
    int32_t Time = 0;  // modification time, packed date and time
    int64_t Size = 0;
    int32_t Attr = 0;
    std::string Name;
    int32_t ExcludeAttr = 0;
    std::shared_ptr<platform::detail::SearchState> FindHandle;
};

// File search in one folder: Path is a folder plus a pattern of '*' and '?' (matched ignoring ASCII case;
// "*.*" is every name). Entries come sorted by name ("." and ".." are left out); directories, hidden
// and system entries only when Attr asks for them. 0 on success, else 2 (no match), 3 (no folder) or
// 18 (no more entries).
int32_t FindFirst(const std::string& Path, int32_t Attr, TSearchRec& F);
int32_t FindNext(TSearchRec& F);
void FindClose(TSearchRec& F);
