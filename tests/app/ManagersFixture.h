// The project and description managers beside the main window on the offscreen platform: their trees
// rooted at the test's folder, nodes found by name and clicked or dragged as a person would, and the
// output of the reference tools that check the files the managers write.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "app/UnitDescription.h"
#include "app/UnitProject.h"
#include "controls/ShellTree.h"
#include "controls/TextListBox.h"
#include "platform/vcl/Messages.h"
#include "tests/app/AppFixture.h"
#include "tests/TestPaths.h"

namespace apptest {

// What a command prints on its standard output ("" when it cannot be run).
inline std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

inline std::string Iecli() { return test_paths::Iecli(); }

// The node of Path below the tree's root ("sub/x.jpg" opens sub first); null when it is not listed.
inline TShellNode* NodeOf(TShellTree* Tree, const std::string& Path) {
    TTreeNode* node = Tree->GetRootNode();
    size_t start = 0;
    while (node && start <= Path.size()) {
        const size_t slash = Path.find('/', start);
        const std::string name =
            Path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        node->Expand(false);
        TTreeNode* found = nullptr;
        for (int32_t i = 0; i < node->GetCount() && !found; ++i)
            if (node->GetItem(i)->GetText() == name) found = node->GetItem(i);
        node = found;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return dynamic_cast<TShellNode*>(node);
}

// The names the node lists.
inline std::vector<std::string> Listed(TTreeNode* Node) {
    std::vector<std::string> names;
    for (int32_t i = 0; Node && i < Node->GetCount(); ++i)
        names.push_back(Node->GetItem(i)->GetText());
    return names;
}

// A click on the node's text, which selects it.
inline void ClickNode(TShellTree* Tree, TTreeNode* Node) {
    ASSERT_NE(Node, nullptr);
    Node->MakeVisible();
    const TRect r = Node->DisplayRect(true);
    TestHooks::Click(Tree, r.Left + 4, r.Top + 3);
}

inline void DoubleClickNode(TShellTree* Tree, TTreeNode* Node) {
    ClickNode(Tree, Node);
    const TRect r = Node->DisplayRect(true);
    Tree->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(r.Left + 4, r.Top + 3));
}

// A click in the middle of a button.
inline void ClickButton(TWinControl* Button) {
    TestHooks::Click(Button, Button->GetWidth() / 2, Button->GetHeight() / 2);
}

// Roots a manager's tree at a folder of the test (a path with a trailing '/').
inline void RootAt(TShellTree* Tree, const std::string& Folder) {
    Tree->SetRootDir(Folder.substr(0, Folder.size() - 1));
    Tree->SetRootUsePidl(false);
}

} // namespace apptest
