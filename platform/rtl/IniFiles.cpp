/*
 * Keeps settings in a text file that is read whole, as a vector of lines, on every call.
 * FindSection gives the line range of the first section with a matching name, and FindKey gives
 * the first matching key line inside that range; both compare names with SameText. Each write goes
 * through Rewrite, which checks write permission on the file and its folder, rereads the lines,
 * lets an edit lambda change them and writes them all back. An edit that returns false leaves the
 * file untouched.
 */
#include "platform/rtl/IniFiles.h"

#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

namespace {

// The file's lines; nullopt when something is there that cannot be read as a file (a folder, a device,
// a file without read permission): reading then gives the defaults and a write must not replace it.
std::optional<std::vector<std::string>> ReadLines(const std::string& fileName) {
    struct stat st;
    // A missing file reads as empty, so the first write creates it; any other stat failure counts
    // as unreadable.
    if (::stat(fileName.c_str(), &st) != 0)
        return errno == ENOENT ? std::optional(std::vector<std::string>()) : std::nullopt;
    if (!S_ISREG(st.st_mode)) return std::nullopt;
    TStringList list;
    try {
        list.LoadFromFile(fileName);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    std::vector<std::string> lines;
    for (int32_t i = 0; i < list.GetCount(); ++i) lines.push_back(list[i]);
    return lines;
}

std::vector<std::string> LinesForReading(const std::string& fileName) {
    // An unreadable file reads as empty, so every read gives its default.
    return ReadLines(fileName).value_or(std::vector<std::string>());
}

// The section name of a "[name]" line.
std::optional<std::string> SectionName(const std::string& line) {
    const std::string t = Trim(line);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']') return std::nullopt;
    // The name is trimmed inside the brackets: "[ Main ]" gives "Main", and "[]" gives an empty
    // name.
    return Trim(t.substr(1, t.size() - 2));
}

// The key of a "key=value" line inside a section (comment lines have none).
std::optional<std::string> KeyOf(const std::string& line) {
    const std::string t = TrimLeft(line);
    if (t.empty() || t[0] == ';') return std::nullopt;
    const size_t eq = t.find('=');
    if (eq == std::string::npos) return std::nullopt;
    // The key is trimmed on both sides, so "  Width = 10" gives "Width".
    return Trim(t.substr(0, eq));
}

std::string ValueOf(const std::string& line) {
    // Callers pass only lines that KeyOf accepted, so '=' is present. Matching outer quotes are
    // stripped after trimming: 'a b' gives a b, but a value that opens with one kind of quote and
    // closes with the other is kept as it is.
    std::string v = Trim(line.substr(line.find('=') + 1));
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    return v;
}

// The lines [first, end) of a section: first is its header line, or npos when there is none.
struct Range {
    size_t header = std::string::npos;
    size_t end = 0;
};

Range FindSection(const std::vector<std::string>& lines, const std::string& section) {
    Range r;
    for (size_t i = 0; i < lines.size(); ++i) {
        auto name = SectionName(lines[i]);
        if (!name) continue;
        if (r.header != std::string::npos) {
            r.end = i;
            return r;
        }
        if (SameText(*name, section)) r.header = i;
    }
    r.end = lines.size();
    return r;
}

// The search runs only from the line after the header to end. With no section there is no key.
size_t FindKey(const std::vector<std::string>& lines, const Range& r, const std::string& ident) {
    if (r.header == std::string::npos) return std::string::npos;
    for (size_t i = r.header + 1; i < r.end; ++i) {
        auto key = KeyOf(lines[i]);
        if (key && SameText(*key, ident)) return i;
    }
    return std::string::npos;
}

[[noreturn]] void Refused(const std::string& fileName) {
    throw EIniFileException("Unable to write to " + fileName);
}

// A file or folder without write permission bits counts as read-only even for root, who could write
// it anyway: the settings must behave the same whoever runs the program.
bool ReadOnly(const std::string& path) {
    // A failed attribute lookup (-1) does not count as read-only.
    const int32_t attr = FileGetAttr(path);
    return attr != -1 && (attr & faReadOnly) != 0;
}

template <typename Edit>
void Rewrite(const std::string& fileName, Edit edit) {
    // Both the file and its folder must be writable, since the file is replaced rather than
    // written in place.
    if (ReadOnly(fileName) || ReadOnly(ExtractFileDir(ExpandFileName(fileName)))) Refused(fileName);
    auto lines = ReadLines(fileName);
    // A path that exists but cannot be read as a file is refused, not overwritten with what the
    // edit produces.
    if (!lines) Refused(fileName);
    if (!edit(*lines)) return;
    std::string text;
    for (const auto& line : *lines) text += line + "\r\n";
    try {
        platform::detail::WriteFileReplacing(fileName, text);
    } catch (const EFCreateError&) {
        // A failure to create the replacement becomes the same EIniFileException as a permission
        // refusal.
        Refused(fileName);
    }
}

// Fills Strings with the section's keys, or its key=value lines.
void ListSection(const std::string& fileName, const std::string& section, TStrings* strings, bool withValues) {
    strings->BeginUpdate();
    strings->Clear();
    const auto lines = LinesForReading(fileName);
    const Range r = FindSection(lines, section);
    // Comment lines and lines without '=' inside the section are skipped.
    if (r.header != std::string::npos)
        for (size_t i = r.header + 1; i < r.end; ++i)
            if (auto key = KeyOf(lines[i])) strings->Add(withValues ? *key + "=" + ValueOf(lines[i]) : *key);
    strings->EndUpdate();
}

}  // namespace

std::string TIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                 const std::string& Default) const {
    const auto lines = LinesForReading(fileName_);
    const size_t i = FindKey(lines, FindSection(lines, Section), Ident);
    // A missing section or key gives Default; a key that is present with an empty value gives the
    // empty string.
    return i == std::string::npos ? Default : ValueOf(lines[i]);
}

int32_t TIniFile::ReadInteger(const std::string& Section, const std::string& Ident, int32_t Default) const {
    // The empty default string fails to parse, so a missing key also yields Default.
    return StrToIntDef(ReadString(Section, Ident, ""), Default);
}

bool TIniFile::ReadBool(const std::string& Section, const std::string& Ident, bool Default) const {
    // Any nonzero integer reads as true; a value that is not an integer gives Default.
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const std::string& Section, const std::string& Ident, double Default) const {
    // StrToFloatDef accepts only '.' as the decimal point, and its long double result is narrowed
    // to double.
    return double(StrToFloatDef(ReadString(Section, Ident, ""), Default));
}

void TIniFile::WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) {
    Rewrite(fileName_, [&](std::vector<std::string>& lines) {
        const Range r = FindSection(lines, Section);
        const std::string line = Ident + "=" + Value;
        // A missing section is appended at the end of the file, with the new key as its only line.
        if (r.header == std::string::npos) {
            lines.push_back("[" + Section + "]");
            lines.push_back(line);
            return true;
        }
        const size_t i = FindKey(lines, r, Ident);
        // The existing line is replaced whole, so any spacing or quotes it had are dropped.
        if (i != std::string::npos) {
            lines[i] = line;
            return true;
        }
        // After the section's last non-blank line, so that a blank line before the next section stays.
        size_t at = r.end;
        while (at > r.header + 1 && Trim(lines[at - 1]).empty()) --at;
        // Example: [a], x=1, blank, [b] gives end 3. The blank line moves the insert to 2, giving
        // [a], x=1, y=2, blank, [b].
        lines.insert(lines.begin() + long(at), line);
        return true;
    });
}

void TIniFile::WriteInteger(const std::string& Section, const std::string& Ident, int32_t Value) {
    WriteString(Section, Ident, IntToStr(Value));
}

void TIniFile::WriteBool(const std::string& Section, const std::string& Ident, bool Value) {
    WriteString(Section, Ident, Value ? "1" : "0");
}

void TIniFile::WriteFloat(const std::string& Section, const std::string& Ident, double Value) {
    WriteString(Section, Ident, FloatToStr(Value));
}

void TIniFile::ReadSection(const std::string& Section, TStrings* Strings) const {
    ListSection(fileName_, Section, Strings, false);
}

void TIniFile::ReadSections(TStrings* Strings) const {
    Strings->BeginUpdate();
    Strings->Clear();
    for (const auto& line : LinesForReading(fileName_))
        if (auto name = SectionName(line)) Strings->Add(*name);
    Strings->EndUpdate();
}

void TIniFile::ReadSectionValues(const std::string& Section, TStrings* Strings) const {
    ListSection(fileName_, Section, Strings, true);
}

bool TIniFile::SectionExists(const std::string& Section) const {
    const auto lines = LinesForReading(fileName_);
    return FindSection(lines, Section).header != std::string::npos;
}

bool TIniFile::ValueExists(const std::string& Section, const std::string& Ident) const {
    const auto lines = LinesForReading(fileName_);
    return FindKey(lines, FindSection(lines, Section), Ident) != std::string::npos;
}

void TIniFile::EraseSection(const std::string& Section) {
    Rewrite(fileName_, [&](std::vector<std::string>& lines) {
        const Range r = FindSection(lines, Section);
        if (r.header == std::string::npos) return false;
        // Removes the header and every line up to the next header, comments and blank lines
        // included.
        lines.erase(lines.begin() + long(r.header), lines.begin() + long(r.end));
        return true;
    });
}

void TIniFile::DeleteKey(const std::string& Section, const std::string& Ident) {
    Rewrite(fileName_, [&](std::vector<std::string>& lines) {
        const size_t i = FindKey(lines, FindSection(lines, Section), Ident);
        if (i == std::string::npos) return false;
        lines.erase(lines.begin() + long(i));
        return true;
    });
}
