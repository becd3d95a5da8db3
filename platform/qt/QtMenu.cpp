/*
 * Builds popup menus and window menu bars from a MenuEntry tree, and holds the test-hook queue
 * that can answer a popup with a scripted choice. Fill walks the tree recursively and reports each
 * leaf action with its index path. PopupMenu keeps those paths in a map so it can turn the action
 * QMenu::exec returns back into a path. SetMenuBar instead stores each path as a property on its
 * action and connects triggered to Chosen; ChooseMenuBarPath later finds an action by that
 * property. gMutex guards the scripted choices and the recorded popups, which the TestHooks
 * functions share with Scripted.
 */
#include "platform/qt/QtMenu.h"

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>

#include <deque>
#include <map>
#include <mutex>

#include "platform/qt/QtApp.h"
#include "platform/qt/QtHost.h"

namespace TestHooks {
namespace {
std::mutex gMutex;
std::deque<std::string> gChoices;
std::vector<RecordedPopup> gPopups;
} // namespace

void ScriptPopupChoice(const std::string& Caption) {
    std::lock_guard lock(gMutex);
    gChoices.push_back(Caption);
}

std::vector<RecordedPopup> Popups() {
    std::lock_guard lock(gMutex);
    return gPopups;
}

// Queued choices are dropped along with the records, so a choice one test left unused cannot
// answer a later test's popup.
void ClearPopups() {
    std::lock_guard lock(gMutex);
    gPopups.clear();
    gChoices.clear();
}
} // namespace TestHooks

namespace platform::qt {

namespace {

// Returns false, so the real menu shows, only when no choice is queued on a windowed platform.
// Otherwise it records the popup and answers it. A choice matches enabled top-level items by
// caption only. "", an unknown caption or a disabled item leaves the path empty, which means
// dismissed. A headless popup with nothing queued is recorded and dismissed.
bool Scripted(const MenuEntry& root, int32_t x, int32_t y, std::vector<int32_t>& path) {
    std::lock_guard lock(TestHooks::gMutex);
    if (TestHooks::gChoices.empty() && !IsHeadless()) return false;
    TestHooks::RecordedPopup rec{{}, x, y};
    for (const auto& e : root.Items)
        rec.Captions.push_back(e.Caption);
    TestHooks::gPopups.push_back(rec);
    path.clear();
    if (TestHooks::gChoices.empty()) return true;
    const std::string choice = TestHooks::gChoices.front();
    TestHooks::gChoices.pop_front();
    for (size_t i = 0; i < root.Items.size(); ++i)
        if (root.Items[i].Caption == choice && root.Items[i].Enabled) path.push_back(static_cast<int32_t>(i));
    // Two enabled items with the same caption both match; keeping the first index answers with the
    // topmost one.
    if (path.size() > 1) path.resize(1);
    return true;
}

using ActionAdded = std::function<void(QAction* Action, const std::vector<int32_t>& Path)>;

// Adds the visible items of Parent to a menu or a menu bar, submenus for items with items of their own.
template <typename Menu>
void Fill(Menu* menu, const MenuEntry& parent, const std::vector<int32_t>& prefix, const ActionAdded& added) {
    // Hidden items and separators still count in the index, so a path always indexes Parent.Items.
    // For example, with item 0 hidden, the first item shown gets path {1}.
    for (size_t i = 0; i < parent.Items.size(); ++i) {
        const MenuEntry& e = parent.Items[i];
        if (!e.Visible) continue;
        if (e.Caption == "-") {
            menu->addSeparator();
            continue;
        }
        std::vector<int32_t> path = prefix;
        path.push_back(static_cast<int32_t>(i));
        QString text = QString::fromStdString(e.Caption);
        if (!e.ShortCutText.empty()) text += "\t" + QString::fromStdString(e.ShortCutText);
        // An item with children becomes a submenu, not an action, so it is never reported through
        // Added and cannot be chosen itself; its Checked and Icon are not applied.
        if (!e.Items.empty()) {
            QMenu* sub = menu->addMenu(text);
            sub->setEnabled(e.Enabled);
            Fill(sub, e, path, added);
            continue;
        }
        QAction* a = menu->addAction(text);
        a->setEnabled(e.Enabled);
        if (e.Checked) {
            a->setCheckable(true);
            a->setChecked(true);
        }
        if (!e.Icon.empty()) {
            // The icon is read row by row, with pixel (x, y) at y * IconWidth + x; for a 16 x 16
            // icon, pixel (3, 2) is element 35. Icon must hold at least IconWidth x IconHeight
            // values.
            QImage img(e.IconWidth, e.IconHeight, QImage::Format_ARGB32);
            for (int y = 0; y < e.IconHeight; ++y)
                for (int x = 0; x < e.IconWidth; ++x)
                    img.setPixel(x, y, e.Icon[static_cast<size_t>(y) * e.IconWidth + x]);
            a->setIcon(QIcon(QPixmap::fromImage(img)));
        }
        added(a, path);
    }
}

// The property SetMenuBar stores each action's path under and ChooseMenuBarPath compares against.
const char* const kPathProperty = "menuPath";

// Keeps a window's menu bar as wide as the window.
class BarFitter : public QObject {
  public:
    // Parented to the bar, so the filter is destroyed when the bar is, including when SetMenuBar
    // deletes an old bar.
    explicit BarFitter(QMenuBar* bar) : QObject(bar), bar_(bar) {}
    bool eventFilter(QObject*, QEvent* e) override {
        // Returning false lets the resize go on to the window itself.
        if (e->type() == QEvent::Resize) bar_->resize(bar_->parentWidget()->width(), bar_->height());
        return false;
    }

  private:
    QMenuBar* bar_;
};

} // namespace

std::vector<int32_t> PopupMenu(const MenuEntry& Root, int32_t X, int32_t Y,
                               const MenuHighlight& OnHighlight) {
    EnsureQtApplication();
    std::vector<int32_t> path;
    // A scripted choice reports the chosen item's highlight and then the closing empty path, in
    // the same order a real menu's calls come.
    if (Scripted(Root, X, Y, path)) {
        if (OnHighlight && !path.empty()) OnHighlight(path);
        if (OnHighlight) OnHighlight({});
        return path;
    }
    QMenu menu;
    std::map<QAction*, std::vector<int32_t>> paths;
    Fill(&menu, Root, {}, [&paths](QAction* a, const std::vector<int32_t>& p) { paths[a] = p; });
    if (OnHighlight)
        for (auto& [action, p] : paths)
            QObject::connect(action, &QAction::hovered, [&OnHighlight, p = p] { OnHighlight(p); });
    // exec blocks until the menu closes. A dismissed menu returns null, and submenu actions are
    // not in the map, so either case yields an empty path.
    QAction* chosen = menu.exec(QPoint(X, Y));
    if (OnHighlight) OnHighlight({});
    auto it = paths.find(chosen);
    return it == paths.end() ? std::vector<int32_t>{} : it->second;
}

int32_t SetMenuBar(WindowHost& Host, const MenuEntry& Root, MenuChosen Chosen) {
    auto* window = static_cast<QWidget*>(Host.Widget());
    // Removes the window's previous bar, if any, together with its BarFitter and connections. With
    // no bar this deletes null, which does nothing.
    delete window->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (Root.Items.empty()) return 0;
    auto* bar = new QMenuBar(window);
    // Keeps the bar inside the window rather than a platform-wide menu bar, so the height returned
    // is the strip it really covers.
    bar->setNativeMenuBar(false);
    Fill(bar, Root, {}, [bar, Chosen](QAction* a, const std::vector<int32_t>& p) {
        a->setProperty(kPathProperty, QVariant::fromValue(QList<int32_t>(p.begin(), p.end())));
        // The bar is the connection's context, so deleting the bar also disconnects Chosen.
        QObject::connect(a, &QAction::triggered, bar, [Chosen, p] { Chosen(p); });
    });
    window->installEventFilter(new BarFitter(bar));
    const int32_t height = bar->sizeHint().height();
    bar->setGeometry(0, 0, window->width(), height);
    bar->show();
    return height;
}

} // namespace platform::qt

// Searches every action under the bar, submenus included, for the stored path. The first match
// decides: a disabled action returns false, and an enabled one is triggered, which runs the Chosen
// callback that SetMenuBar connected.
bool platform::qt::ChooseMenuBarPath(WindowHost& Host, const std::vector<int32_t>& Path) {
    auto* window = static_cast<QWidget*>(Host.Widget());
    auto* bar = window->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (!bar) return false;
    const QList<int32_t> wanted(Path.begin(), Path.end());
    for (QAction* a : bar->findChildren<QAction*>()) {
        if (a->property(platform::qt::kPathProperty).value<QList<int32_t>>() != wanted) continue;
        if (!a->isEnabled()) return false;
        a->trigger();
        return true;
    }
    return false;
}
