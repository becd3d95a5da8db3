// Treating files and shell items as the shell's own windows do: the items' menu at a screen point (the
// chosen command carried out), their property sheet, their default command or a named verb. Items are
// named by a path (wildcards allowed), by a folder and names in it, or by a shell folder and item
// lists; the shell tree uses the last form. Every function answers whether it worked and never raises
// for a shell failure.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/os/ShellFolders.h"
#include "platform/vcl/Controls.h"

class TStrings;

// RenameChosen: the user chose the menu's Rename entry (nothing is renamed; that is the caller's).
bool DisplayContextMenu(const std::string& FileName, HWND Handle, TPoint Pos, bool& RenameChosen);
bool DisplayContextMenu(const std::string& Dir, const TStrings* FileNames, HWND Handle, TPoint Pos,
                        bool& RenameChosen);
bool DisplayContextMenu(IShellFolder* Folder, const PItemIDList* PIDLs, uint32_t Attributes, HWND Handle,
                        TPoint Pos, int32_t Count, bool& RenameChosen);

// Only for items whose Attributes carry the property-sheet bit (the path forms read them).
bool DisplayPropertiesDialog(const std::string& FileName, HWND Handle);
bool DisplayPropertiesDialog(const std::string& Dir, const TStrings* FileNames, HWND Handle);
bool DisplayPropertiesDialog(IShellFolder* Folder, const PItemIDList* PIDLs, uint32_t Attributes, HWND Handle,
                             int32_t Count);

bool PerformDefaultAction(const std::string& FileName, HWND Handle);
bool PerformDefaultAction(const std::string& Dir, const TStrings* FileNames, HWND Handle);
bool PerformDefaultAction(IShellFolder* Folder, const PItemIDList* PIDLs, uint32_t Attributes, HWND Handle,
                          int32_t Count);

bool PerformVerb(const std::string& Verb, const std::string& FileName, HWND Handle);
bool PerformVerb(const std::string& Verb, const std::string& Dir, const TStrings* FileNames, HWND Handle);
bool PerformVerb(const std::string& Verb, IShellFolder* Folder, const PItemIDList* PIDLs, uint32_t Attributes,
                 HWND Handle, int32_t Count);

// The folder that holds the item of Path and the item (one-item list from Malloc); false when Path
// does not parse, a folder on the way cannot be bound, or Path names the desktop itself.
bool GetPIDLAndShellFolder(const std::string& Path, std::shared_ptr<IShellFolder>& Folder, PItemIDList& PIDL,
                           IMalloc* Malloc, HWND Handle);

// The hourglass as the screen's cursor for the time of a shell call (the cursor before comes back, also
// after an error).
class TShellHourGlass {
  public:
    TShellHourGlass();
    ~TShellHourGlass();
    TShellHourGlass(const TShellHourGlass&) = delete;
    TShellHourGlass& operator=(const TShellHourGlass&) = delete;

  private:
    TCursor FSaved;
};

// Lets the shell show its own boxes (a refused rename, a property sheet) as the framework's message
// boxes. Idempotent.
void InstallShellMessages();
