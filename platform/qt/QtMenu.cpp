#include "platform/qt/QtMenu.h"

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPixmap>

#include <deque>
#include <map>
#include <mutex>

#include "platform/qt/QtApp.h"
#include "platform/qt/TestHooks.h"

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

void ClearPopups() {
    std::lock_guard lock(gMutex);
    gPopups.clear();
    gChoices.clear();
}
} // namespace TestHooks

namespace platform::qt {

namespace {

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
    if (path.size() > 1) path.resize(1);
    return true;
}

void Fill(QMenu* menu, const MenuEntry& parent, std::vector<int32_t> prefix,
          std::map<QAction*, std::vector<int32_t>>& paths) {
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
        if (!e.Items.empty()) {
            QMenu* sub = menu->addMenu(text);
            Fill(sub, e, path, paths);
            continue;
        }
        QAction* a = menu->addAction(text);
        a->setEnabled(e.Enabled);
        if (e.Checked) {
            a->setCheckable(true);
            a->setChecked(true);
        }
        if (!e.Icon.empty()) {
            QImage img(e.IconWidth, e.IconHeight, QImage::Format_ARGB32);
            for (int y = 0; y < e.IconHeight; ++y)
                for (int x = 0; x < e.IconWidth; ++x)
                    img.setPixel(x, y, e.Icon[static_cast<size_t>(y) * e.IconWidth + x]);
            a->setIcon(QIcon(QPixmap::fromImage(img)));
        }
        paths[a] = path;
    }
}

} // namespace

std::vector<int32_t> PopupMenu(const MenuEntry& Root, int32_t X, int32_t Y,
                               const MenuHighlight& OnHighlight) {
    EnsureQtApplication();
    std::vector<int32_t> path;
    if (Scripted(Root, X, Y, path)) {
        if (OnHighlight && !path.empty()) OnHighlight(path);
        if (OnHighlight) OnHighlight({});
        return path;
    }
    QMenu menu;
    std::map<QAction*, std::vector<int32_t>> paths;
    Fill(&menu, Root, {}, paths);
    if (OnHighlight)
        for (auto& [action, p] : paths)
            QObject::connect(action, &QAction::hovered, [&OnHighlight, p = p] { OnHighlight(p); });
    QAction* chosen = menu.exec(QPoint(X, Y));
    if (OnHighlight) OnHighlight({});
    auto it = paths.find(chosen);
    return it == paths.end() ? std::vector<int32_t>{} : it->second;
}

} // namespace platform::qt
