// The settings file: one [Options] section of seventeen keys, read once when the main window is built and
// written once when it closes.
#include <cstdlib>
#include <string>
#include <type_traits>
#include <variant>

#include "app/Unit1.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Dialogs.h"

// The one settings object that LoadSettings fills and SaveSettings writes, key by key.
TShowSettings Settings;
int32_t SoundIndex = -1;
bool SoundChaining = false;

namespace {

const char* const kSection = "Options";
std::string gSettingsFileName;

// One key and the setting it holds.
struct TSettingKey {
    const char* Name;
    // Member pointers of the three types let one table drive both the reading and the writing of
    // every key.
    std::variant<bool TShowSettings::*, int32_t TShowSettings::*, std::string TShowSettings::*> Field;
};

// In the order in which they are read and written.
const TSettingKey kKeys[] = {
    {"Repeat", &TShowSettings::Repeat},
    {"Forward", &TShowSettings::Forward},
    {"Revers", &TShowSettings::Revers},
    {"Random", &TShowSettings::Random},
    {"Effect", &TShowSettings::Effect},
    {"Duration", &TShowSettings::Duration},
    {"Timed", &TShowSettings::Timed},
    {"ShowDelay", &TShowSettings::ShowDelay},
    {"Reduce", &TShowSettings::Reduce},
    {"Enlarge", &TShowSettings::Enlarge},
    {"BackgroundColor", &TShowSettings::BackgroundColor},
    {"Show Caption", &TShowSettings::ShowCaption},
    {"Caption Selection", &TShowSettings::CaptionSelection},
    {"Sound Enable", &TShowSettings::SoundEnable},
    {"Background Image", &TShowSettings::BackgroundImage},
    {"Background Image Mode", &TShowSettings::BackgroundImageMode},
    {"Background Image File", &TShowSettings::BackgroundImageFile},
};

void ReadKey(const TIniFile& Ini, const TSettingKey& Key) {
    // A default-built TShowSettings gives each key's fallback when the file lacks it. It is built
    // once, on the first read.
    static const TShowSettings defaults;
    std::visit(
        [&](auto field) {
            using T = std::remove_reference_t<decltype(Settings.*field)>;
            // The branch is picked at compile time from the member's type. Every type other than
            // bool and int32_t goes through the string reader.
            if constexpr (std::is_same_v<T, bool>)
                Settings.*field = Ini.ReadBool(kSection, Key.Name, defaults.*field);
            else if constexpr (std::is_same_v<T, int32_t>)
                Settings.*field = Ini.ReadInteger(kSection, Key.Name, defaults.*field);
            else
                Settings.*field = Ini.ReadString(kSection, Key.Name, defaults.*field);
        },
        Key.Field);
}

void WriteKey(TIniFile& Ini, const TSettingKey& Key) {
    std::visit(
        [&](auto field) {
            using T = std::remove_reference_t<decltype(Settings.*field)>;
            if constexpr (std::is_same_v<T, bool>)
                Ini.WriteBool(kSection, Key.Name, Settings.*field);
            else if constexpr (std::is_same_v<T, int32_t>)
                Ini.WriteInteger(kSection, Key.Name, Settings.*field);
            else
                Ini.WriteString(kSection, Key.Name, Settings.*field);
        },
        Key.Field);
}

// The program's own folder among the user's settings folders.
std::string ConfigFolder() {
    // An empty XDG_CONFIG_HOME counts as unset. Without HOME the path becomes
    // "./.config/slideshow/".
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return IncludeTrailingPathDelimiter(xdg) + "slideshow/";
    const char* home = std::getenv("HOME");
    return IncludeTrailingPathDelimiter(home && *home ? home : ".") + ".config/slideshow/";
}

} // namespace

std::string SettingsFileOf(const std::string& ExeName) {
    // For an executable "/opt/show/slideshow" the name is "slideshow.ini", kept in "/opt/show/"
    // when that folder is writable and otherwise in the config folder.
    const std::string name = ChangeFileExt(ExtractFileName(ExeName), ".ini");
    const std::string folder = ExtractFilePath(ExeName);
    return DirectoryIsWritable(folder) ? folder + name : ConfigFolder() + name;
}

std::string SettingsFileName() {
    // An empty override falls back to the name derived from the executable.
    return gSettingsFileName.empty() ? SettingsFileOf(Application->GetExeName()) : gSettingsFileName;
}

void SetSettingsFileName(const std::string& FileName) { gSettingsFileName = FileName; }

void LoadSettings() {
    TIniFile ini(SettingsFileName());
    for (const TSettingKey& key : kKeys)
        ReadKey(ini, key);
}

void SaveSettings() {
    const std::string path = SettingsFileName();
    try {
        // The folder chain is created first, as the config folder may not exist yet. Any Exception
        // from creating or writing ends in the message instead of escaping the close.
        ForceDirectories(ExtractFileDir(path));
        TIniFile ini(path);
        for (const TSettingKey& key : kKeys)
            WriteKey(ini, key);
    } catch (const Exception&) {
        ShowMessage("Error saving INI file or INI file have Read only attribute!");
    }
}
