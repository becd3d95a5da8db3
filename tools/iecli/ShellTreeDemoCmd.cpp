// iecli shelltree-demo: the shell folder tree rooted at a folder (or at My Computer) listing the
// pictures the project manager's masks let through, beside a text list box holding some of them, as
// the project manager places the two; saves a screenshot.
#include <cstdio>
#include <string>

#include "controls/ShellTree.h"
#include "controls/TextListBox.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "tools/iecli/Iecli.h"
#include "tools/iecli/WindowShot.h"

namespace {

// Printed through iecli::Usage by the registered lambda whenever Run returns 2.
constexpr const char* kUsage =
    "DIR|--drives --screenshot OUT.png [--expand NAME] [--select NAME] [--edit] [--checkboxes]";
// One semicolon-separated string handed to SetFileMask. It is paired with SetFileMaskUse(true),
// which lets the masks decide which non-folder nodes the tree lists.
constexpr const char* kPictureMasks =
    "*.tif;*.tiff;*.fax;*.g3n;*.g3f;*.jpg;*.jpeg;*.jpe;*.pcx;*.bmp;*.dib;*.rle;*.ico;*.cur;*.png;*.wmf;*.emf;"
    "*.tga;*.targa;*.vda;*.icb;*.vst;*.pix;*.pxm;*.ppm;*.pgm;*.pbm;*.jp2;*.j2k;*.jpc;*.j2c;*.avi;*.gif";

// Looks only at the direct children of node and returns the first whose text equals name exactly.
// A null node, an empty name or no match gives nullptr, so a missing or unknown --expand simply
// expands nothing.
TTreeNode* ChildNamed(TTreeNode* node, const std::string& name) {
    for (int32_t i = 0; node && i < node->GetCount(); ++i)
        if (node->GetItem(i)->GetText() == name) return node->GetItem(i);
    return nullptr;
}

int Run(const iecli::Args& args) {
    std::string dir, out, expand, select;
    bool drives = false, edit = false, checkboxes = false;
    // Flags may come in any order, and the first bare argument is the folder. A second bare
    // argument, an unknown flag, or a value flag in last place with no value falls to the final
    // else and returns 2. For example, a trailing "--expand" fails its i + 1 check, then fails the
    // "--" prefix test.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--screenshot" && i + 1 < args.size())
            out = args[++i];
        else if (args[i] == "--expand" && i + 1 < args.size())
            expand = args[++i];
        else if (args[i] == "--select" && i + 1 < args.size())
            select = args[++i];
        else if (args[i] == "--drives")
            drives = true;
        else if (args[i] == "--edit")
            edit = true;
        else if (args[i] == "--checkboxes")
            checkboxes = true;
        else if (dir.empty() && args[i].rfind("--", 0) != 0)
            dir = args[i];
        else
            return 2;
    }
    // A screenshot path is always required, and --drives takes the place of the folder as the
    // root.
    if (out.empty() || (dir.empty() && !drives)) return 2;
    // The check uses the same ExpandFileName result that SetRootDir receives later, so a relative
    // folder is resolved against the current directory in both places.
    if (!drives && !DirectoryExists(ExpandFileName(dir))) {
        std::fprintf(stderr, "iecli shelltree-demo: no such folder: %s\n", dir.c_str());
        return 1;
    }
    Application->Initialize();
    auto* form = new TForm(Application);
    form->SetCaption("Shell tree");
    form->SetBounds(100, 100, 640, 420);
    auto* list = new TTextListBox(form);
    list->SetParent(form);
    list->SetBounds(8, 8, 300, 370);
    list->SetMultiSelect(true);
    list->SetSorted(true);
    auto* tree = new TShellTree(form);
    tree->SetParent(form);
    tree->SetBounds(316, 8, 308, 370);
    // Both options are set so that files, not just folders, appear as nodes. The walk below needs
    // them for its list entries.
    tree->SetOptions({TF_FOLDERS, TF_NONFOLDERS});
    tree->SetFileMask(kPictureMasks);
    tree->SetFileMaskUse(true);
    tree->SetIndent(19);
    tree->SetCheckBoxes(checkboxes);
    if (drives) {
        tree->SetRootPidl(PIDL_DRIVES);
    } else {
        tree->SetRootUsePidl(false);
        tree->SetRootDir(ExpandFileName(dir));
    }
    form->Show();
    TTreeNode* root = tree->GetItems()->GetFirstNode();
    // Expand(false) opens only that one child, not its sub-folders.
    if (TTreeNode* e = ChildNamed(root, expand)) e->Expand(false);
    // Walks every node from the root in GetNext order and adds the full paths of at most four file
    // nodes. The list box is sorted, so it shows them alphabetically rather than in tree order.
    for (TTreeNode* n = root; n; n = n->GetNext())
        if (auto* s = dynamic_cast<TShellNode*>(n); s && s->GetIsFile() && list->GetCount() < 4)
            list->GetItems()->Add(s->GetNodePath());
    // Selects the first node, in the same GetNext order, whose text equals --select. An empty
    // --select skips the walk.
    for (TTreeNode* n = root; n && !select.empty(); n = n->GetNext())
        if (n->GetText() == select) {
            tree->SetSelected(n);
            break;
        }
    // Highlights row 0 of the sorted list, if there is one. With multi-select on, this adds to the
    // selection rather than replacing it.
    if (list->GetCount() > 0) list->SetSelected(0, true);
    tree->SetFocus();
    if (edit && tree->GetSelected()) tree->GetSelected()->EditText();
    tree->SetFocus();
    if (edit && tree->GetSelected()) tree->GetSelected()->EditText();
    return iecli::ShowAndSaveScreenshot(form, out, "shelltree-demo");
}

const iecli::Register reg{{"shelltree-demo", kUsage,
                           "show the shell folder tree of a folder beside a text list box; save a screenshot",
                           [](const iecli::Args& a) {
                               const int rc = Run(a);
                               // Turns the usage code 2 into the usage text. Codes 0 and 1, and
                               // whatever the screenshot helper returns, pass through unchanged.
                               return rc == 2 ? iecli::Usage({"shelltree-demo", kUsage, "", nullptr}) : rc;
                           }}};

} // namespace
