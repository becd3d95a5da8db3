// The process's QApplication, the wake event that hands control to our message queues, and timers.
#include "platform/qt/QtApp.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace platform::qt {

namespace {

// A wake event is made on the posting thread and read on the GUI thread; Qt's queue hands it over
// under a lock the thread sanitizer cannot see, so the hand-over is told to it here.
void HandOver(QEvent* e) {
#if defined(__SANITIZE_THREAD__)
    __tsan_release(e);
#else
    (void)e;
#endif
}

void TakeOver(QEvent* e) {
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(e);
#else
    (void)e;
#endif
}

const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::User + 0x51);

std::atomic<bool> gWakePending{false};
std::function<void()>& WakeHandler() {
    static std::function<void()> handler;
    return handler;
}

// Lives on the GUI thread; receives the wake events other threads post.
class WakeTarget : public QObject {
  public:
    bool event(QEvent* e) override {
        TakeOver(e);
        if (e->type() != kWakeEvent) return QObject::event(e);
        gWakePending.store(false);
        if (WakeHandler()) WakeHandler()();
        return true;
    }
};

std::atomic<WakeTarget*> gWakeTarget{nullptr};

bool OnMainThread() {
    auto* app = QCoreApplication::instance();
    return app ? QThread::currentThread() == app->thread() : true;
}

QScreen* PrimaryScreen() {
    EnsureQtApplication();
    return QGuiApplication::primaryScreen();
}

// Outside a login session there is no runtime folder: Qt then warns on every start and uses a folder of
// its own in /tmp. Naming that folder for it keeps the warning out of the error output of our tools.
void NameRuntimeFolder() {
    if (getenv("XDG_RUNTIME_DIR")) return;
    const std::string folder = "/tmp/runtime-uid" + std::to_string(getuid());
    struct stat st;
    if (mkdir(folder.c_str(), 0700) != 0 && (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
                                             st.st_uid != getuid() || (st.st_mode & 0777) != 0700))
        return;
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

} // namespace

void EnsureQtApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "slideshow";
    static char* argv[] = {name, nullptr};
    // Our windows are laid out in device pixels at 96 DPI; Qt must not scale them.
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    if (!getenv("QT_QPA_PLATFORM") && !getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    NameRuntimeFolder();
    new QApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    gWakeTarget.store(new WakeTarget);
}

bool QtApplicationExists() { return QCoreApplication::instance() != nullptr; }

bool IsHeadless() {
    EnsureQtApplication();
    const QString p = QGuiApplication::platformName();
    return p == "offscreen" || p == "minimal";
}

void PostWake() {
    WakeTarget* target = gWakeTarget.load();
    if (!target) return;
    if (gWakePending.exchange(true)) return;
    auto* e = new QEvent(kWakeEvent);
    HandOver(e);
    QCoreApplication::postEvent(target, e);
}

void SetWakeHandler(std::function<void()> handler) { WakeHandler() = std::move(handler); }

void RunAtNextPass(std::function<void()> Fn) {
    EnsureQtApplication();
    QTimer::singleShot(0, qApp, std::move(Fn));
}

void ProcessPendingEvents() {
    if (!QtApplicationExists() || !OnMainThread()) return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void ProcessEventsWaiting() {
    EnsureQtApplication();
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// Qt's own hiding waits for a fade-out timer: the tip's window is closed instead, so that it is gone with
// the window it told about.
void HideToolTip() {
    if (!QtApplicationExists()) return;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible()) w->close();
}

int32_t ScreenWidth() {
    QScreen* s = PrimaryScreen();
    return s ? s->geometry().width() : 1024;
}

int32_t ScreenHeight() {
    QScreen* s = PrimaryScreen();
    return s ? s->geometry().height() : 768;
}

int32_t ScreenDpi() {
    QScreen* s = PrimaryScreen();
    const int dpi = s ? static_cast<int>(s->logicalDotsPerInch() + 0.5) : 96;
    return dpi > 0 ? dpi : 96;
}

struct TimerHost::Impl {
    QTimer timer;
    std::function<void()> tick;
    bool queued = false;
};

// A period's end is queued and served like any other message, not run inside Qt's timer event: Qt never
// delivers a timer again while its own event is being handled, so a handler that waits in a modal loop
// (a message box) would stop its timer until the loop ended. At most one tick waits at a time, and a
// stopped timer drops the one waiting.
TimerHost::TimerHost(std::function<void()> tick) {
    EnsureQtApplication();
    impl_ = std::make_unique<Impl>();
    impl_->timer.setTimerType(Qt::PreciseTimer);
    impl_->tick = std::move(tick);
    QObject::connect(&impl_->timer, &QTimer::timeout, [impl = impl_.get()] {
        if (impl->queued) return;
        impl->queued = true;
        QMetaObject::invokeMethod(
            &impl->timer,
            [impl] {
                impl->queued = false;
                if (impl->timer.isActive()) impl->tick();
            },
            Qt::QueuedConnection);
    });
}

TimerHost::~TimerHost() = default;

void TimerHost::Start(uint32_t intervalMs) { impl_->timer.start(static_cast<int>(intervalMs)); }
void TimerHost::Stop() { impl_->timer.stop(); }
bool TimerHost::Active() const { return impl_->timer.isActive(); }

void TimerHost::Elapse() {
    if (!Active()) return;
    // The next period starts now, as after a tick of the clock.
    impl_->timer.start();
    impl_->tick();
}

} // namespace platform::qt
