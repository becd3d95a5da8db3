/*
 * Tests the inotify-based FolderWatcher and the mount-table helpers. Each watcher test registers
 * folders with Add, which gives a positive id or -1 for a folder that doesn't exist, and collects
 * the ids that the watcher's callback reports into a Reports object. Reports locks every access so
 * that the callback can run apart from the test, and WaitFor blocks up to ten seconds for an
 * expected id. The tests check that only the changed folder is reported, that filters choose
 * between file and folder names, that removed and vanished watches go quiet, and that one inotify
 * instance serves every watch.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>

#include "platform/os/FolderWatch.h"
#include "platform/os/MountWatch.h"
#include "tests/platform/os/InotifyCount.h"
#include "tests/platform/rtl/TempDir.h"

namespace {

// Collects the ids the watcher reports and lets the test wait for one (the timeout only guards
// against a hang).
struct Reports {
    std::mutex m;
    std::condition_variable cv;
    // A multiset keeps every report, so Count tells how often an id arrived, not just whether it
    // did.
    std::multiset<int32_t> ids;

    void Add(int32_t id) {
        std::lock_guard lock(m);
        ids.insert(id);
        // notify_all wakes any WaitFor so that it checks its predicate again.
        cv.notify_all();
    }
    bool WaitFor(int32_t id) {
        std::unique_lock lock(m);
        // The predicate is checked under the lock before the first wait and after each wake, so a
        // report that came before the call is found at once; false means ten seconds passed
        // without it.
        return cv.wait_for(lock, std::chrono::seconds(10), [&] { return ids.count(id) != 0; });
    }
    // Forgets earlier reports, so that the next WaitFor needs a fresh one.
    void Clear() {
        std::lock_guard lock(m);
        ids.clear();
    }
    size_t Count(int32_t id) {
        std::lock_guard lock(m);
        return ids.count(id);
    }
};

} // namespace

TEST(FolderWatcher, ReportsTheWatchOfTheFolderWhereAFileCameAndWent) {
    TempDir a, b;
    Reports reports;
    platform::os::FolderWatcher watcher([&](int32_t id) { reports.Add(id); });
    const int32_t wa = watcher.Add(a.Path()), wb = watcher.Add(b.Path());
    ASSERT_GT(wa, 0);
    ASSERT_GT(wb, 0);
    a.Write("new.jpg", "x");
    EXPECT_TRUE(reports.WaitFor(wa));
    // Clearing after the creation's report makes the next wait depend on the removal's own report.
    reports.Clear();
    std::filesystem::remove(a / "new.jpg");
    EXPECT_TRUE(reports.WaitFor(wa));
    // b never changed, so its id must not have been reported at all.
    EXPECT_EQ(reports.Count(wb), 0u);
}

TEST(FolderWatcher, FiltersChooseFileOrFolderNames) {
    TempDir a, b;
    Reports reports;
    platform::os::FolderWatcher watcher([&](int32_t id) { reports.Add(id); });
    const int32_t wa = watcher.Add(a.Path()), wb = watcher.Add(b.Path());
    // From here on, only changes to folder names are reported.
    watcher.SetFilters(platform::os::kWatchFolderNames);
    a.Write("file", "x");
    std::filesystem::create_directory(b / "dir");
    // One instance keeps one ordered queue: the file's event was read no later than the folder's.
    ASSERT_TRUE(reports.WaitFor(wb));
    EXPECT_EQ(reports.Count(wa), 0u);
    std::filesystem::create_directory(a / "dir");
    // A new folder in a is reported, while the file written earlier in a never was.
    EXPECT_TRUE(reports.WaitFor(wa));
}

TEST(FolderWatcher, RemovedWatchesAreSilentAndMissingFoldersFail) {
    TempDir a, b;
    Reports reports;
    platform::os::FolderWatcher watcher([&](int32_t id) { reports.Add(id); });
    // A folder that doesn't exist gives -1 and no watch.
    EXPECT_EQ(watcher.Add(a / "missing"), -1);
    const int32_t wa = watcher.Add(a.Path()), wb = watcher.Add(b.Path());
    watcher.Remove(wa);
    a.Write("x", "x");
    b.Write("y", "y");
    // Waiting for b's report first means a's write, made before it, has been read too, so a silent
    // wa is meaningful.
    ASSERT_TRUE(reports.WaitFor(wb));
    EXPECT_EQ(reports.Count(wa), 0u);
}

TEST(FolderWatcher, AFolderThatGoesStopsItsWatch) {
    TempDir a;
    std::filesystem::create_directory(a / "sub");
    Reports reports;
    platform::os::FolderWatcher watcher([&](int32_t id) { reports.Add(id); });
    // The sub folder gets its own watch as well as being an entry in its parent's watched folder.
    const int32_t sub = watcher.Add(a / "sub"), top = watcher.Add(a.Path());
    std::filesystem::remove(a / "sub");
    ASSERT_TRUE(reports.WaitFor(top));
    // The removal of "sub" reached its parent's watch after the sub folder's own end.
    EXPECT_TRUE(watcher.Stopped(sub));
    // The parent folder still exists, so its watch keeps running.
    EXPECT_FALSE(watcher.Stopped(top));
}

TEST(FolderWatcher, OneInotifyInstanceServesEveryWatch) {
    TempDir a;
    const int before = InotifyInstances();
    {
        platform::os::FolderWatcher watcher([](int32_t) {});
        for (int i = 0; i < 5; ++i) {
            std::filesystem::create_directory(a / std::to_string(i));
            EXPECT_GT(watcher.Add(a / std::to_string(i)), 0);
        }
        // Five watches add only one inotify descriptor to the process.
        EXPECT_EQ(InotifyInstances(), before + 1);
    }
    // Destroying the watcher closes that descriptor.
    EXPECT_EQ(InotifyInstances(), before);
}

TEST(MountWatch, UserVolumesAreTheMountsUnderMediaAndMnt) {
    const std::string table = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                              "30 22 8:17 / /media/me/USB\\040STICK rw shared:2 - vfat /dev/sdb1 rw\n"
                              "31 22 0:40 / /run/media/me/CD rw - iso9660 /dev/sr0 ro\n"
                              "32 22 0:41 / /mnt/share rw - cifs //srv/share rw\n"
                              "33 22 0:42 / /proc rw - proc proc rw\n"
                              "34 22 0:43 / /mnt rw - tmpfs none rw\n"
                              "short line\n"
                              "30 22 8:17 / /media/me/USB\\040STICK rw shared:2 - vfat /dev/sdb1 rw\n";
    // Only mounts under /media, /run/media and /mnt count. The \040 escape becomes a space, the
    // root, /proc and the bare /mnt are left out, the short line is skipped, the repeated line
    // appears once, and the list comes out sorted.
    EXPECT_EQ(platform::os::ParseUserVolumes(table),
              (std::vector<std::string>{"/media/me/USB STICK", "/mnt/share", "/run/media/me/CD"}));
}

TEST(MountWatch, SubscriptionsStartAndStopTheWatcher) {
    const int32_t a = platform::os::SubscribeMountChanges([](const platform::os::MountChange&) {});
    const int32_t b = platform::os::SubscribeMountChanges([](const platform::os::MountChange&) {});
    // Each subscription gets its own id.
    EXPECT_NE(a, b);
    platform::os::UnsubscribeMountChanges(a);
    platform::os::UnsubscribeMountChanges(b);
    platform::os::UnsubscribeMountChanges(b); // a second end is harmless
}
