/*
 * Keeps one process-wide list of 16 x 16 ARGB images, guarded by one mutex, that shell items refer
 * to by index. A request by icon name or by a file's MIME type is looked up in a cache first. On a
 * miss it asks the Qt icon theme, falls back to an icon drawn here, appends the result and records
 * its index, so an index never changes once handed out. Theme lookups happen only on the GUI
 * application's thread; elsewhere the drawn icon is stored and stays cached for that name.
 */
#include "platform/os/ShellIcons.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMimeDatabase>
#include <QPixmap>
#include <QThread>

#include <map>
#include <mutex>

#include "platform/os/ShellFolders.h"

namespace platform::os {

namespace {

using Pixels = std::vector<uint32_t>;

constexpr uint32_t kClear = 0x00000000;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// Fills the inclusive rectangle (x0, y0)-(x1, y1); every coordinate must lie in 0..15, since the
// index y * 16 + x is not checked.
void Fill(Pixels& p, int x0, int y0, int x1, int y1, uint32_t c) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            p[static_cast<size_t>(y * kSystemIconSize + x)] = c;
}

// A one-pixel outline of the same inclusive rectangle, drawn as four one-pixel-wide fills.
void Frame(Pixels& p, int x0, int y0, int x1, int y1, uint32_t c) {
    Fill(p, x0, y0, x1, y0, c);
    Fill(p, x0, y1, x1, y1, c);
    Fill(p, x0, y0, x0, y1, c);
    Fill(p, x1, y0, x1, y1, c);
}

// Stand-ins for the theme's icons, drawn pixel by pixel.
Pixels DrawnIcon(const std::string& name) {
    Pixels p(kSystemIconSize * kSystemIconSize, kClear);
    // True when name begins with prefix: rfind from position 0 can only match there.
    auto starts = [&](const char* prefix) { return name.rfind(prefix, 0) == 0; };
    if (starts("folder") || starts("inode-directory") || starts("user-")) {
        Fill(p, 1, 3, 6, 4, 0xFFE0B040);
        Fill(p, 1, 5, 14, 13, 0xFFF0C850);
        Frame(p, 1, 5, 14, 13, 0xFFA07820);
    } else if (name == "computer") {
        Fill(p, 1, 2, 14, 10, 0xFFB0B0B0);
        Fill(p, 3, 4, 12, 8, 0xFF3060C0);
        Fill(p, 6, 11, 9, 12, 0xFF808080);
        Fill(p, 3, 13, 12, 13, 0xFF808080);
    } else if (starts("drive") || starts("media")) {
        Fill(p, 1, 5, 14, 11, 0xFFC0C0C0);
        Frame(p, 1, 5, 14, 11, 0xFF606060);
        Fill(p, 11, 9, 12, 9, 0xFF20C020);
    } else {
        // Any other name, every file type included, gets a page whose top right corner is cut away
        // and outlined as a fold.
        Fill(p, 3, 1, 12, 14, kWhite);
        Frame(p, 3, 1, 12, 14, 0xFF707070);
        Fill(p, 10, 1, 12, 3, kClear);
        Fill(p, 10, 1, 10, 3, 0xFF707070);
        Fill(p, 10, 3, 12, 3, 0xFF707070);
        for (int y = 5; y <= 11; y += 2)
            Fill(p, 5, y, 10, y, 0xFFB0B0B0);
    }
    return p;
}

// The corner marks drawn over an item's icon: a hand-like blue mark for shared items, a box with an
// arrow for links.
Pixels OverlayIcon(int32_t which) {
    Pixels p(kSystemIconSize * kSystemIconSize, kClear);
    if (which == kShareOverlayIcon) {
        Fill(p, 0, 11, 6, 15, 0xFF2050C0);
        Fill(p, 1, 12, 5, 14, 0xFF80A8FF);
        return p;
    }
    // Any value other than the share overlay gets the link mark: a white box at the lower left, a
    // diagonal from (2, 13) to (4, 11) and a head at (3, 11) and (4, 12).
    Fill(p, 0, 9, 6, 15, kWhite);
    Frame(p, 0, 9, 6, 15, kBlack);
    for (int i = 0; i < 3; ++i)
        p[static_cast<size_t>((13 - i) * kSystemIconSize + 2 + i)] = kBlack;
    Fill(p, 3, 11, 4, 11, kBlack);
    Fill(p, 4, 11, 4, 12, kBlack);
    return p;
}

bool ThemeUsable() {
    // Theme lookups need a QGuiApplication and its own thread; a plain QCoreApplication or a
    // worker thread gets no theme.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

// A desktop without a theme of its own (a bare X server, the offscreen platform) still finds the
// installed icons: the XDG data folders are searched, and Adwaita stands in for a missing theme.
void PrepareTheme() {
    // Runs once per process; callers reach it only after ThemeUsable, so from the GUI thread.
    static bool done = false;
    if (done) return;
    done = true;
    // A theme that already has a folder icon is left as it is.
    if (QIcon::hasThemeIcon("folder")) return;
    QStringList paths = QIcon::themeSearchPaths();
    for (const std::string& d : XdgDataDirs()) {
        const QString icons = QString::fromLocal8Bit(d.data(), qsizetype(d.size())) + "/icons";
        if (QDir(icons).exists() && !paths.contains(icons)) paths << icons;
    }
    QIcon::setThemeSearchPaths(paths);
    if (!QIcon::hasThemeIcon("folder")) QIcon::setThemeName("Adwaita");
}

// The theme's icon of that name; empty when the theme has none or cannot be asked.
Pixels ThemePixels(const std::string& name) {
    if (!ThemeUsable()) return {};
    PrepareTheme();
    const QIcon icon = QIcon::fromTheme(QString::fromStdString(name));
    if (icon.isNull()) return {};
    QImage img = icon.pixmap(kSystemIconSize, kSystemIconSize).toImage();
    if (img.isNull()) return {};
    // KeepAspectRatio can leave one side under 16: a 32 x 16 image becomes 16 x 8, and rows 8 to
    // 15 stay transparent, with the image at the top left.
    if (img.width() != kSystemIconSize || img.height() != kSystemIconSize)
        img = img.scaled(kSystemIconSize, kSystemIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    img = img.convertToFormat(QImage::Format_ARGB32);
    Pixels p(kSystemIconSize * kSystemIconSize, kClear);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            p[static_cast<size_t>(y * kSystemIconSize + x)] = img.pixel(x, y);
    return p;
}

struct Store {
    std::mutex mutex;
    // Indices 0 and 1 are reserved for the overlays, matching kShareOverlayIcon and
    // kLinkOverlayIcon, so the first named icon gets index 2.
    std::vector<Pixels> images{OverlayIcon(kShareOverlayIcon), OverlayIcon(kLinkOverlayIcon)};
    // byName maps an icon name, and byMime a MIME type name, to an index in images.
    std::map<std::string, int32_t> byName;
    std::map<std::string, int32_t> byMime;
};

Store& TheStore() {
    static Store* s = new Store; // never destroyed: trees freed late may still ask for icons
    return *s;
}

// The caller holds s.mutex. A name seen before answers its stored index, even if it was drawn
// because the theme was not usable at the time.
int32_t IndexLocked(Store& s, const std::string& name) {
    auto it = s.byName.find(name);
    if (it != s.byName.end()) return it->second;
    Pixels p = ThemePixels(name);
    // The new image goes at the end, so its index is size - 1: with only the two overlays before
    // it, that is 2.
    s.images.push_back(p.empty() ? DrawnIcon(name) : std::move(p));
    const int32_t index = static_cast<int32_t>(s.images.size()) - 1;
    s.byName[name] = index;
    return index;
}

QMimeType MimeOf(const std::string& path) {
    static QMimeDatabase db;
    // MatchExtension judges by the name alone; the file is never opened, so paths that do not
    // exist work too.
    return db.mimeTypeForFile(QString::fromStdString(path), QMimeDatabase::MatchExtension);
}

} // namespace

int32_t SystemIconIndex(const std::string& IconName) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    return IndexLocked(s, IconName);
}

int32_t FileIconIndex(const std::string& Path) {
    // The MIME lookup runs before the lock is taken.
    const QMimeType mime = MimeOf(Path);
    const std::string key = mime.name().toStdString();
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    auto it = s.byMime.find(key);
    if (it != s.byMime.end()) return it->second;
    std::string name = mime.genericIconName().toStdString();
    // Prefers the type's own icon, then its generic icon, then text-x-generic; without a usable
    // theme the generic icon name is kept and drawn here.
    if (ThemeUsable()) {
        PrepareTheme();
        if (QIcon::hasThemeIcon(mime.iconName()))
            name = mime.iconName().toStdString();
        else if (!QIcon::hasThemeIcon(mime.genericIconName()))
            name = "text-x-generic";
    }
    // Several MIME types can share one image through byName.
    const int32_t index = IndexLocked(s, name.empty() ? "text-x-generic" : name);
    s.byMime[key] = index;
    return index;
}

int32_t SystemIconCount() {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    return static_cast<int32_t>(s.images.size());
}

std::vector<uint32_t> SystemIconPixels(int32_t Index) {
    Store& s = TheStore();
    std::lock_guard lock(s.mutex);
    // An index outside the list answers an empty vector; a valid one answers a copy taken under
    // the lock.
    if (Index < 0 || Index >= static_cast<int32_t>(s.images.size())) return {};
    return s.images[static_cast<size_t>(Index)];
}

void FileTypeOf(const std::string& Path, std::string& Description, std::string& MimeName) {
    const QMimeType mime = MimeOf(Path);
    Description = mime.comment().toStdString();
    MimeName = mime.name().toStdString();
}

} // namespace platform::os
