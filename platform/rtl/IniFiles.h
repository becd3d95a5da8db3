// TIniFile: one settings file of [sections] with key=value lines. Every read looks at the file as it is
// on disc; every write rewrites it whole (through a temporary file and a rename), keeping the other
// sections, keys and comment lines. Section and key names ignore ASCII case.
#pragma once

#include <cstdint>
#include <string>

#include "platform/rtl/System.h"

class TStrings;

class TIniFile : public TObject {
public:
    explicit TIniFile(const std::string& FileName) : fileName_(FileName) {}

    const std::string& GetFileName() const { return fileName_; }

    std::string ReadString(const std::string& Section, const std::string& Ident, const std::string& Default) const;
    // The value through StrToIntDef: decimal, "$" or "0x" hexadecimal; Default for anything else.
    int32_t ReadInteger(const std::string& Section, const std::string& Ident, int32_t Default) const;
    // ReadInteger(Section, Ident, Default ? 1 : 0) != 0.
    bool ReadBool(const std::string& Section, const std::string& Ident, bool Default) const;
    double ReadFloat(const std::string& Section, const std::string& Ident, double Default) const;

    // The file is created by the first write. A refused write raises EIniFileException "Unable to write
    // to NAME" and leaves the file as it was: a file or folder without any write permission bit counts
    // as read-only whoever runs the program.
    void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value);
    void WriteInteger(const std::string& Section, const std::string& Ident, int32_t Value);
    void WriteBool(const std::string& Section, const std::string& Ident, bool Value);  // "1" / "0"
    void WriteFloat(const std::string& Section, const std::string& Ident, double Value);

    void ReadSection(const std::string& Section, TStrings* Strings) const;        // the keys
    void ReadSections(TStrings* Strings) const;                                   // the section names
    void ReadSectionValues(const std::string& Section, TStrings* Strings) const;  // key=value lines
    bool SectionExists(const std::string& Section) const;
    bool ValueExists(const std::string& Section, const std::string& Ident) const;
    void EraseSection(const std::string& Section);
    void DeleteKey(const std::string& Section, const std::string& Ident);
    // Writes happen at once; nothing is pending.
    void UpdateFile() {}

private:
    std::string fileName_;
};
