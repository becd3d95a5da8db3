// The host widget of a windowed control and the translation of Qt's events into the framework's input.
#include "platform/qt/QtHost.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <map>

#include "platform/qt/QtApp.h"
#include "platform/qt/QtHostDetail.h"

namespace platform::qt {

namespace detail {

// Folds Qt's modifier and button flags into the framework's single shift mask. Only Shift, Alt and
// Control are carried over, so the keypad and meta modifiers never reach the mask.
uint32_t ShiftOf(Qt::KeyboardModifiers m, Qt::MouseButtons b) {
    uint32_t s = 0;
    if (m & Qt::ShiftModifier) s |= kShift;
    if (m & Qt::AltModifier) s |= kAlt;
    if (m & Qt::ControlModifier) s |= kCtrl;
    if (b & Qt::LeftButton) s |= kLeft;
    if (b & Qt::RightButton) s |= kRight;
    if (b & Qt::MiddleButton) s |= kMiddle;
    return s;
}

namespace {
// One row of the table that VirtualKeyOf scans from the top. Several Qt keys may share a code: Tab
// and Backtab both give 0x09, and Return and Enter both give 0x0D.
struct KeyPair {
    int qt;
    uint16_t vk;
};

// Qt keys that have no letter or digit code of their own.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09},        {Qt::Key_Backtab, 0x09},  {Qt::Key_Return, 0x0D},
    {Qt::Key_Enter, 0x0D},     {Qt::Key_Shift, 0x10},      {Qt::Key_Control, 0x11},  {Qt::Key_Alt, 0x12},
    {Qt::Key_Pause, 0x13},     {Qt::Key_CapsLock, 0x14},   {Qt::Key_Escape, 0x1B},   {Qt::Key_Space, 0x20},
    {Qt::Key_PageUp, 0x21},    {Qt::Key_PageDown, 0x22},   {Qt::Key_End, 0x23},      {Qt::Key_Home, 0x24},
    {Qt::Key_Left, 0x25},      {Qt::Key_Up, 0x26},         {Qt::Key_Right, 0x27},    {Qt::Key_Down, 0x28},
    {Qt::Key_Print, 0x2C},     {Qt::Key_Insert, 0x2D},     {Qt::Key_Delete, 0x2E},   {Qt::Key_Help, 0x2F},
    {Qt::Key_NumLock, 0x90},   {Qt::Key_ScrollLock, 0x91}, {Qt::Key_Asterisk, 0x6A}, {Qt::Key_Plus, 0xBB},
    {Qt::Key_Minus, 0xBD},     {Qt::Key_Comma, 0xBC},      {Qt::Key_Period, 0xBE},   {Qt::Key_Slash, 0xBF},
    {Qt::Key_Menu, 0x5D},
};
} // namespace

// F-keys, letters and digits are computed by offset before the table is searched. For example, F3
// is Key_F1 + 2 and gives 0x70 + 2 = 0x72. A letter gives its uppercase ASCII whether or not Shift
// is held. A key found nowhere gives 0, which callers treat as no key.
uint16_t VirtualKeyOf(const QKeyEvent* e) {
    const int k = e->key();
    // The keypad flag separates the digit row from the numeric pad. Key_5 with KeypadModifier
    // gives 0x65; without it, it gives '5' (0x35).
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return static_cast<uint16_t>(0x70 + (k - Qt::Key_F1));
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return static_cast<uint16_t>('A' + (k - Qt::Key_A));
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return static_cast<uint16_t>(keypad ? 0x60 + (k - Qt::Key_0) : '0' + (k - Qt::Key_0));
    // Keypad plus, minus, slash and period get their own codes only here. Without the keypad flag
    // they fall through to the table, so a plain Key_Plus gives 0xBB.
    if (keypad && k == Qt::Key_Plus) return 0x6B;
    if (keypad && k == Qt::Key_Minus) return 0x6D;
    if (keypad && k == Qt::Key_Slash) return 0x6F;
    if (keypad && k == Qt::Key_Period) return 0x6E;
    for (const auto& p : kKeys)
        if (p.qt == k) return p.vk;
    return 0;
}

} // namespace detail

namespace {

using detail::ShiftOf;
using detail::VirtualKeyOf;

// Maps only the button that caused the event. Qt reports no button for moves, so they get
// mbtnNone; the buttons still held travel in the shift mask instead.
MouseButton ButtonOf(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton:
        return mbtnLeft;
    case Qt::RightButton:
        return mbtnRight;
    case Qt::MiddleButton:
        return mbtnMiddle;
    default:
        return mbtnNone;
    }
}

// Built on first use and filled by RegisterCursor. Registering an id a second time replaces its
// cursor.
std::map<int32_t, QCursor>& CustomCursors() {
    static std::map<int32_t, QCursor> cursors;
    return cursors;
}

struct CursorPair {
    int32_t id;
    Qt::CursorShape shape;
};

// Zero and negative ids map to fixed shapes. An id missing from the table, such as -5, falls back
// to the arrow in CursorFor.
constexpr CursorPair kCursors[] = {
    {0, Qt::ArrowCursor},       {-1, Qt::BlankCursor},      {-2, Qt::ArrowCursor},
    {-3, Qt::CrossCursor},      {-4, Qt::IBeamCursor},      {-6, Qt::SizeBDiagCursor},
    {-7, Qt::SizeVerCursor},    {-8, Qt::SizeFDiagCursor},  {-9, Qt::SizeHorCursor},
    {-10, Qt::UpArrowCursor},   {-11, Qt::WaitCursor},      {-12, Qt::DragMoveCursor},
    {-13, Qt::ForbiddenCursor}, {-14, Qt::SplitHCursor},    {-15, Qt::SplitVCursor},
    {-16, Qt::DragCopyCursor},  {-17, Qt::WaitCursor},      {-18, Qt::ForbiddenCursor},
    {-19, Qt::BusyCursor},      {-20, Qt::WhatsThisCursor}, {-21, Qt::PointingHandCursor},
    {-22, Qt::SizeAllCursor},
};

// Positive ids are looked up among the registered cursors, and all other ids in the table. An
// unregistered positive id or an unknown negative one gives the arrow, so no id fails.
QCursor CursorFor(int32_t id) {
    if (id > 0) {
        auto it = CustomCursors().find(id);
        if (it != CustomCursors().end()) return it->second;
        return QCursor(Qt::ArrowCursor);
    }
    for (const auto& c : kCursors)
        if (c.id == id) return QCursor(c.shape);
    return QCursor(Qt::ArrowCursor);
}

// Declared ahead because HostWidget::moveEvent calls it, while its body needs HostWidget's full
// type.
int ParentInset(const QWidget* w);

// Only the framework paints; Qt's background erase would make every frame flicker.
class HostWidget : public QWidget {
  public:
    // Opaque painting and no system background keep Qt from clearing the widget before paintEvent.
    // Mouse tracking delivers moves with no button held. StrongFocus lets both Tab and a click
    // give it focus.
    HostWidget(HostClient* client, QWidget* parent) : QWidget(parent), client_(client) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_DeleteOnClose, false);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        setAutoFillBackground(false);
    }

    // After Detach, every handler returns early or skips the client. Events that arrive while the
    // host is being destroyed therefore reach no client.
    void Detach() { client_ = nullptr; }
    HostClient* Client() const { return client_; }
    // WindowHost sets this to place the scroll bars again. resizeEvent calls it before the client
    // hears of the new size.
    std::function<void()> onResized;

    int Inset() const { return inset_; }
    // The pattern is the (2·inset+1) square built by WindowHost::SetClientFrame. With a null
    // pattern and a positive inset, the frame still takes its space, but PaintFrame draws nothing
    // there.
    void SetClientFrame(int inset, QImage pattern) {
        inset_ = inset;
        frame_ = std::move(pattern);
        update();
    }
    // The inside of the frame (scroll bars included), in widget coordinates.
    QRect ClientArea() const { return rect().adjusted(inset_, inset_, -inset_, -inset_); }

  protected:
    // Paints only the dirty part of the client area. The client's surface is drawn at the inset,
    // then the fill colour (0xRRGGBB split into bytes) covers whatever the surface leaves. A
    // 100×50 surface in a 300×200 client area leaves an L-shaped rest to fill.
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        PaintFrame(p);
        if (!client_) return;
        const SurfaceView v = client_->HostSurface();
        const QColor fill(static_cast<int>((v.FillRGB >> 16) & 0xFF),
                          static_cast<int>((v.FillRGB >> 8) & 0xFF), static_cast<int>(v.FillRGB & 0xFF));
        const QRect area = e->rect().intersected(ClientArea());
        // Negative surface sizes clamp to an empty rectangle, so the fill then covers the whole
        // dirty area.
        const QRect shown = QRect(inset_, inset_, std::max(v.Width, 0), std::max(v.Height, 0));
        if (v.First && v.Width > 0 && v.Height > 0) {
            // The surface keeps its own row order; QImage needs a positive stride, so a bottom-up
            // surface is shown row by row from a view that starts at its top row.
            if (v.Stride > 0) {
                // The QImage wraps the client's pixels without copying them, so they only need to
                // stay valid for this draw.
                QImage img(v.First, v.Width, v.Height, v.Stride, QImage::Format_RGB32);
                p.drawImage(shown.topLeft(), img);
            } else {
                // Only the surface rows inside the dirty rectangle are drawn, with y counted from
                // the top row. Row y starts at First + y·Stride, which moves backwards in memory:
                // with Stride −400, row 3 starts at First − 1200. Each one-row image gets the
                // positive −Stride.
                const QRect r = area.intersected(shown).translated(-inset_, -inset_);
                for (int y = r.top(); y <= r.bottom(); ++y) {
                    QImage row(v.First + static_cast<ptrdiff_t>(y) * v.Stride, v.Width, 1, -v.Stride,
                               QImage::Format_RGB32);
                    p.drawImage(QPoint(inset_, inset_ + y), row);
                }
            }
        }
        // The subtraction can leave several rectangles, for example the strips right of and below
        // the surface. Each one is filled.
        QRegion rest = QRegion(area) - QRegion(shown);
        for (const QRect& r : rest)
            p.fillRect(r, fill);
    }

    void mousePressEvent(QMouseEvent* e) override { Mouse(mkDown, e); }
    void mouseReleaseEvent(QMouseEvent* e) override { Mouse(mkUp, e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { Mouse(mkDouble, e); }
    void mouseMoveEvent(QMouseEvent* e) override { Mouse(mkMove, e); }
    // Only the vertical wheel delta is passed on. Unlike Mouse, no frame test is made here, so a
    // wheel turn over the frame reaches the client with negative or out-of-area coordinates.
    void wheelEvent(QWheelEvent* e) override {
        if (!client_) return;
        const QPoint p = e->position().toPoint() - QPoint(inset_, inset_);
        client_->HostWheel(e->angleDelta().y(), ShiftOf(e->modifiers(), e->buttons()), p.x(), p.y());
    }
    // HostKeyDown goes first. If it does not consume the key, printable text goes to HostChar: the
    // first character must be at least 0x20, with no Ctrl or Alt held. Otherwise Return, Escape,
    // Backspace and Tab go as a one-byte character. Ctrl+A therefore gives a key down but no
    // character. client_ is tested after each call, so a client detached meanwhile gets no
    // HostChar.
    void keyPressEvent(QKeyEvent* e) override {
        if (!client_) return;
        const uint16_t vk = VirtualKeyOf(e);
        bool consumed = vk && client_ && client_->HostKeyDown(vk, ShiftOf(e->modifiers()));
        if (!consumed && client_ && !e->text().isEmpty() && e->text()[0].unicode() >= 0x20 &&
            !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            client_->HostChar(e->text().toStdString());
        else if (!consumed && client_ && (vk == 0x0D || vk == 0x1B || vk == 0x08 || vk == 0x09))
            client_->HostChar(std::string(1, static_cast<char>(vk)));
    }
    // Keys without a code are not reported on release either, and no character goes with a
    // release.
    void keyReleaseEvent(QKeyEvent* e) override {
        if (!client_) return;
        if (const uint16_t vk = VirtualKeyOf(e)) client_->HostKeyUp(vk, ShiftOf(e->modifiers()));
    }
    // Tab and the arrows are keys like any other: the framework decides about focus moves.
    bool focusNextPrevChild(bool) override { return false; }
    // Tab and Backtab are handled before QWidget::event, which would otherwise spend them on
    // moving the focus. Activation is reported only for top-level widgets, although child hosts
    // see these events too. Every event, activation included, still reaches QWidget::event
    // afterwards.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
                keyPressEvent(k);
                return true;
            }
        }
        if (e->type() == QEvent::WindowActivate || e->type() == QEvent::WindowDeactivate) {
            if (client_ && isWindow()) client_->HostActivated(e->type() == QEvent::WindowActivate);
        }
        return QWidget::event(e);
    }
    // The size reported is the whole widget, frame included. The bars are placed before the client
    // hears of it.
    void resizeEvent(QResizeEvent* e) override {
        if (onResized) onResized();
        if (client_) client_->HostResized(e->size().width(), e->size().height());
    }
    // Reports the position in the parent's client coordinates, the inverse of SetBounds. A parent
    // inset of 2 and a widget position of (12, 7) are reported as (10, 5).
    void moveEvent(QMoveEvent* e) override {
        const int inset = ParentInset(this);
        if (client_) client_->HostMoved(e->pos().x() - inset, e->pos().y() - inset);
    }
    void enterEvent(QEnterEvent*) override {
        if (client_) client_->HostEnterLeave(true);
    }
    void leaveEvent(QEvent*) override {
        if (client_) client_->HostEnterLeave(false);
    }
    void focusInEvent(QFocusEvent*) override {
        if (client_) client_->HostFocus(true);
    }
    void focusOutEvent(QFocusEvent*) override {
        if (client_) client_->HostFocus(false);
    }
    // The framework decides: its Close hides or frees the window itself.
    void closeEvent(QCloseEvent* e) override {
        // Ignoring the event keeps Qt from hiding the window itself.
        e->ignore();
        if (client_) client_->HostCloseRequested();
    }
    // Maximized and minimized are reported together on each window state change. The base class
    // still handles the event afterwards.
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::WindowStateChange && client_)
            client_->HostWindowStateChanged(windowState() & Qt::WindowMaximized,
                                            windowState() & Qt::WindowMinimized);
        QWidget::changeEvent(e);
    }

  private:
    // Corners of the pattern at the widget's corners, its middle row and column along the sides.
    void PaintFrame(QPainter& p) {
        // Without a frame width or a pattern, no frame is drawn.
        if (inset_ <= 0 || frame_.isNull()) return;
        // Corners are copied one to one from the pattern's corners: top-left from (0,0), the
        // others from offset n+1. The sides stretch the pattern's middle row or column, at index
        // n. With inset 2 and a 5×5 pattern, the top edge stretches column 2 across w−4 pixels.
        const int n = inset_, w = width(), h = height();
        const int across = std::max(w - 2 * n, 0), down = std::max(h - 2 * n, 0);
        const struct {
            QRect to, from;
        } pieces[] = {
            {{0, 0, n, n}, {0, 0, n, n}},           {{w - n, 0, n, n}, {n + 1, 0, n, n}},
            {{0, h - n, n, n}, {0, n + 1, n, n}},   {{w - n, h - n, n, n}, {n + 1, n + 1, n, n}},
            {{n, 0, across, n}, {n, 0, 1, n}},      {{n, h - n, across, n}, {n, n + 1, 1, n}},
            {{0, n, n, down}, {0, n, n, 1}},        {{w - n, n, n, down}, {n + 1, n, n, 1}},
        };
        // A widget smaller than twice the inset yields empty targets, and those pieces are
        // skipped.
        for (const auto& piece : pieces)
            if (!piece.to.isEmpty()) p.drawImage(piece.to, frame_, piece.from);
    }

    // A press in the frame, or a move over it with no button held, is not the client's; while a button
    // is held the client keeps the mouse wherever it goes.
    void Mouse(MouseKind kind, QMouseEvent* e) {
        // A point outside the widget, during a grab or with a button held, does not count as
        // onFrame and passes through. Releases always pass, so a press inside the area ends with
        // its release even over the frame.
        if (!client_) return;
        const QPoint at = e->position().toPoint();
        const bool onFrame = rect().contains(at) && !ClientArea().contains(at);
        if (onFrame && (kind == mkDown || kind == mkDouble || (kind == mkMove && !e->buttons()))) return;
        // Client coordinates go negative on the frame or left of and above the widget.
        const QPoint p = at - QPoint(inset_, inset_);
        uint32_t shift = ShiftOf(e->modifiers(), e->buttons());
        if (kind == mkDouble) shift |= kDouble;
        client_->HostMouse(kind, ButtonOf(e->button()), shift, p.x(), p.y());
    }

    HostClient* client_;
    int inset_ = 0;
    QImage frame_;
};

// Where a child's client coordinates start inside its parent widget.
int ParentInset(const QWidget* w) {
    // A window has no parent offset, and a parent that is not a HostWidget gives 0.
    const auto* parent = w->isWindow() ? nullptr : dynamic_cast<const HostWidget*>(w->parentWidget());
    return parent ? parent->Inset() : 0;
}

// Maps Qt's slider actions to the codes HostScroll receives. Code 4 is sent only from
// sliderReleased in Bar. Any other action gives 8.
uint16_t ScrollCode(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        return 0;
    case QAbstractSlider::SliderSingleStepAdd:
        return 1;
    case QAbstractSlider::SliderPageStepSub:
        return 2;
    case QAbstractSlider::SliderPageStepAdd:
        return 3;
    case QAbstractSlider::SliderMove:
        return 5;
    case QAbstractSlider::SliderToMinimum:
        return 6;
    case QAbstractSlider::SliderToMaximum:
        return 7;
    default:
        return 8;
    }
}

} // namespace

// bars[0] is horizontal and bars[1] vertical, both created on first use by Bar. pos holds the
// position SetScrollBar last set, which the bars snap back to. size is the thickness shared by
// both bars.
struct WindowHost::Impl {
    HostWidget* widget = nullptr;
    HostClient* client = nullptr;
    QScrollBar* bars[2] = {nullptr, nullptr};
    int32_t pos[2] = {0, 0};
    int32_t size = 16;

    // The bars lie along the inner edges of the frame, outside the client area the framework paints. A
    // bar counts once it is set visible, even while its window is not shown yet (it is placed then).
    void PlaceBars() {
        // In a 200×100 client area at inset 2 with both bars of size 16, the horizontal bar goes
        // to (2, 86) with width 184. The vertical bar goes to (186, 2) with height 84, leaving the
        // corner empty.
        const bool h = bars[0] && !bars[0]->isHidden(), v = bars[1] && !bars[1]->isHidden();
        const QRect in = widget->ClientArea();
        if (h) bars[0]->setGeometry(in.left(), in.bottom() + 1 - size, in.width() - (v ? size : 0), size);
        if (v) bars[1]->setGeometry(in.right() + 1 - size, in.top(), size, in.height() - (h ? size : 0));
    }

    // Each bar is created once and never takes focus, so keys stay with the host. Its lambdas
    // capture this Impl, which lives as long as the WindowHost.
    QScrollBar* Bar(int32_t which) {
        if (bars[which]) return bars[which];
        auto* b = new QScrollBar(which == 0 ? Qt::Horizontal : Qt::Vertical, widget);
        b->setFocusPolicy(Qt::NoFocus);
        bars[which] = b;
        QObject::connect(b, &QAbstractSlider::actionTriggered, [this, which, b](int action) {
            const uint16_t code = ScrollCode(action);
            // The track is read before the snap-back, so the client sees where the user pushed the
            // thumb.
            const int32_t track = b->sliderPosition();
            // Except while the thumb is dragged, the framework moves the bar itself (SetScrollPos)
            // while it handles the message.
            if (code != 5) b->setSliderPosition(pos[which]);
            // The client may be gone while the bar still exists, so it is tested before each call.
            if (client) client->HostScroll(which, code, track);
        });
        // On release, the client gets code 4 with the thumb's final position, then 8 with pos.
        // SetScrollBar may have changed pos during the first call.
        QObject::connect(b, &QAbstractSlider::sliderReleased, [this, which, b] {
            if (client) client->HostScroll(which, 4, b->sliderPosition());
            if (client) client->HostScroll(which, 8, pos[which]);
        });
        return b;
    }
};

// The Qt application must exist before any widget. The parent's widget becomes the Qt parent, so
// the child is placed inside it.
WindowHost::WindowHost(HostClient* Client, WindowHost* Parent) : impl_(std::make_unique<Impl>()) {
    EnsureQtApplication();
    impl_->client = Client;
    impl_->widget = new HostWidget(Client, Parent ? Parent->impl_->widget : nullptr);
    impl_->widget->onResized = [impl = impl_.get()] { impl->PlaceBars(); };
}

// The client is cleared and the widget detached before deletion. Events Qt sends while deleting,
// such as a focus loss, then reach no client.
WindowHost::~WindowHost() {
    impl_->client = nullptr;
    impl_->widget->Detach();
    // Children of this widget belong to their own hosts, which the framework destroyed first.
    delete impl_->widget;
}

void WindowHost::SetParent(WindowHost* Parent) {
    // Visibility is read relative to the old parent, because setParent hides the widget; it is
    // restored after the move.
    const bool visible = impl_->widget->isVisibleTo(impl_->widget->parentWidget());
    impl_->widget->setParent(Parent ? Parent->impl_->widget : nullptr);
    impl_->widget->setVisible(visible);
}

// A window is placed on the screen. A child is placed in its parent's client coordinates with the
// inset added: with inset 2, Left 10 puts the widget at x 12. Negative sizes become 0.
void WindowHost::SetBounds(int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
    QWidget* w = impl_->widget;
    if (w->isWindow()) {
        w->move(Left, Top);
        // A window of fixed size (a dialog border) takes the program's new size as its fixed size.
        const QSize size(std::max(Width, 0), std::max(Height, 0));
        // Equal minimum and maximum sizes mark the fixed size that SetFrame gave to dialog
        // borders.
        if (w->minimumSize() == w->maximumSize()) w->setFixedSize(size);
        else w->resize(size);
    } else {
        const int inset = ParentInset(w);
        w->setGeometry(Left + inset, Top + inset, std::max(Width, 0), std::max(Height, 0));
    }
}

void WindowHost::SetVisible(bool Visible) { impl_->widget->setVisible(Visible); }
bool WindowHost::IsVisible() const { return impl_->widget->isVisible(); }
void WindowHost::SetEnabled(bool Enabled) { impl_->widget->setEnabled(Enabled); }
void WindowHost::SetCaption(const std::string& Text) {
    impl_->widget->setWindowTitle(QString::fromStdString(Text));
}
void WindowHost::SetToolTip(const std::string& Text) {
    impl_->widget->setToolTip(QString::fromStdString(Text));
}
// Ids follow CursorFor: positive for registered cursors, zero or negative for the fixed shapes.
void WindowHost::SetCursor(int32_t CursorId) { impl_->widget->setCursor(CursorFor(CursorId)); }
// A top-level window is also activated, since focus alone would not bring it forward.
void WindowHost::SetFocus() {
    impl_->widget->setFocus(Qt::OtherFocusReason);
    if (impl_->widget->isWindow()) impl_->widget->activateWindow();
}
bool WindowHost::HasFocus() const { return impl_->widget->hasFocus(); }

// NoFocus keeps both clicks and Tab from giving focus. StrongFocus restores both.
void WindowHost::SetNoFocus(bool NoFocus) {
    impl_->widget->setFocusPolicy(NoFocus ? Qt::NoFocus : Qt::StrongFocus);
}

// Headless platforms have no stacking to change (and complain when asked).
void WindowHost::Raise() {
    // Only Raise tests for headless; Lower and StackUnder always reach Qt.
    if (!IsHeadless()) impl_->widget->raise();
}
void WindowHost::Lower() { impl_->widget->lower(); }
void WindowHost::StackUnder(WindowHost* Other) { impl_->widget->stackUnder(Other->impl_->widget); }

// Right and Bottom are exclusive, while QRect built from two points is inclusive, hence the −1.
// (0, 0, 10, 5) marks a 10×5 area at (inset, inset). This only schedules a repaint.
void WindowHost::ShowSurface(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) {
    const int inset = impl_->widget->Inset();
    impl_->widget->update(QRect(QPoint(Left, Top), QPoint(Right - 1, Bottom - 1)).translated(inset, inset));
}

// Client coordinates become widget coordinates by adding the inset, then screen coordinates.
// MapFromScreen below does the reverse.
void WindowHost::MapToScreen(int32_t& X, int32_t& Y) const {
    const int inset = impl_->widget->Inset();
    const QPoint p = impl_->widget->mapToGlobal(QPoint(X + inset, Y + inset));
    X = p.x();
    Y = p.y();
}

void WindowHost::MapFromScreen(int32_t& X, int32_t& Y) const {
    const int inset = impl_->widget->Inset();
    const QPoint p = impl_->widget->mapFromGlobal(QPoint(X, Y));
    X = p.x() - inset;
    Y = p.y() - inset;
}

// Pattern must hold (2·Width+1)² pixels, row by row; Width 2 needs 25 values. With a wrong count
// or Width ≤ 0, the pattern stays null while the inset is still set, and Width 0 removes the
// frame. The bars are placed again because the client area moved.
void WindowHost::SetClientFrame(int32_t Width, std::vector<uint32_t> Pattern) {
    const int side = 2 * Width + 1;
    QImage pattern;
    if (Width > 0 && Pattern.size() == static_cast<size_t>(side) * side) {
        pattern = QImage(side, side, QImage::Format_RGB32);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                pattern.setPixel(x, y, Pattern[static_cast<size_t>(y) * side + x]);
    }
    impl_->widget->SetClientFrame(Width, std::move(pattern));
    impl_->PlaceBars();
}

int32_t WindowHost::ClientFrameWidth() const { return impl_->widget->Inset(); }

// Grab and release go straight to Qt.
void WindowHost::GrabMouse(bool Grab) {
    if (Grab)
        impl_->widget->grabMouse();
    else
        impl_->widget->releaseMouse();
}

// A hidden bar that was never created is not created now. Signals are blocked, so setting range
// and value reaches no client. The range ends Page−1 below Max, so the page stays inside it: Min
// 0, Max 99, Page 10 gives 0..90 with a page step of 10. A Page of 0 gives 0..99 with a step of 1.
void WindowHost::SetScrollBar(int32_t Bar, bool Visible, bool Enabled, int32_t Min, int32_t Max, int32_t Page,
                              int32_t Pos, int32_t Size) {
    if (!Visible && !impl_->bars[Bar]) return;
    QScrollBar* b = impl_->Bar(Bar);
    impl_->size = Size;
    impl_->pos[Bar] = Pos;
    QSignalBlocker block(b);
    b->setRange(Min, std::max(Min, Max - std::max(Page - 1, 0)));
    b->setPageStep(std::max(Page, 1));
    b->setValue(Pos);
    b->setEnabled(Enabled);
    b->setVisible(Visible);
    impl_->PlaceBars();
}

// A dialog border never gets a minimize button, and only a sizeable one gets maximize. Unchanged
// flags return early, so the window is not made anew.
void WindowHost::SetFrame(HostBorder Border, bool StayOnTop, bool SystemMenu, bool Minimize, bool Maximize) {
    QWidget* w = impl_->widget;
    const bool visible = w->isVisible();
    Qt::WindowFlags f = Border == hbDialog ? Qt::Dialog : Qt::Window;
    if (Border == hbToolWindow) f = Qt::Tool;
    if (Border == hbNone) {
        f |= Qt::FramelessWindowHint;
    } else {
        f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (SystemMenu) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (SystemMenu && Minimize && Border != hbDialog) f |= Qt::WindowMinimizeButtonHint;
        if (SystemMenu && Maximize && Border == hbSizeable) f |= Qt::WindowMaximizeButtonHint;
    }
    if (StayOnTop) f |= Qt::WindowStaysOnTopHint;
    if (w->windowFlags() == f) return;
    // New flags make the window anew: an active window is made the active one again once it shows (at
    // once: a requested activation of the new window may never be granted), with the focus where it was.
    const bool active = w->isActiveWindow();
    // The focus widget is kept only when it lies in this window.
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() != w) focus = nullptr;
    w->setWindowFlags(f);
    // Fixed borders freeze the current size, which SetBounds keeps updating through setFixedSize.
    // Sizeable and borderless windows lose any limit.
    if (Border != hbSizeable && Border != hbNone)
        w->setFixedSize(w->size());
    else
        w->setMinimumSize(0, 0), w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // A window that was hidden stays hidden under its new flags.
    if (!visible) return;
    w->show();
    if (active) QApplication::setActiveWindow(w);
    if (focus) focus->setFocus(Qt::OtherFocusReason);
}

// At most one state is set: full screen wins over maximized, which wins over minimized. All false
// restores the normal state.
void WindowHost::SetWindowState(bool Maximized, bool Minimized, bool FullScreen) {
    Qt::WindowStates s = Qt::WindowNoState;
    if (FullScreen)
        s = Qt::WindowFullScreen;
    else if (Maximized)
        s = Qt::WindowMaximized;
    else if (Minimized)
        s = Qt::WindowMinimized;
    impl_->widget->setWindowState(s);
}

void WindowHost::Activate() {
    Raise();
    impl_->widget->activateWindow();
}

bool WindowHost::IsActive() const { return impl_->widget->isActiveWindow(); }

// Qt applies modality when a window is shown, so a visible window is hidden and shown again.
void WindowHost::SetModal(bool Modal) {
    QWidget* w = impl_->widget;
    const bool visible = w->isVisible();
    if (visible) w->hide();
    w->setWindowModality(Modal ? Qt::ApplicationModal : Qt::NonModal);
    if (visible) w->show();
}

// Each extent is the distance between the window's frame rectangle and its inner geometry. For a
// child widget both rectangles coincide, giving zeros.
void WindowHost::FrameExtents(int32_t& Left, int32_t& Top, int32_t& Right, int32_t& Bottom) const {
    const QWidget* w = impl_->widget;
    const QRect frame = w->frameGeometry();
    const QRect inner = w->geometry();
    Left = inner.left() - frame.left();
    Top = inner.top() - frame.top();
    Right = frame.right() - inner.right();
    Bottom = frame.bottom() - inner.bottom();
}

// Returns the HostWidget untyped, so no Qt type appears in the header. Callers such as DialogOf
// cast it back.
void* WindowHost::Widget() const { return impl_->widget; }

// Argb holds Width×Height pixels row by row and is copied into the image, so the caller's buffer
// is not kept. CursorFor looks up only positive ids. The hot spot is in image pixels.
void RegisterCursor(int32_t Id, int32_t Width, int32_t Height, const uint32_t* Argb, int32_t HotX,
                    int32_t HotY) {
    EnsureQtApplication();
    QImage img(Width, Height, QImage::Format_ARGB32);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            img.setPixel(x, y, Argb[y * Width + x]);
    CustomCursors()[Id] = QCursor(QPixmap::fromImage(img), HotX, HotY);
}

void CursorPos(int32_t& X, int32_t& Y) {
    EnsureQtApplication();
    const QPoint p = QCursor::pos();
    X = p.x();
    Y = p.y();
}

void SetCursorPos(int32_t X, int32_t Y) {
    EnsureQtApplication();
    QCursor::setPos(X, Y);
}

// Qt stacks override cursors, so all are popped first and at most one stays active. Id 0 only
// clears them.
void SetOverrideCursor(int32_t CursorId) {
    EnsureQtApplication();
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    if (CursorId != 0) QApplication::setOverrideCursor(CursorFor(CursorId));
}

// Walks up from the widget under the screen point to its nearest host. A point over a scroll bar
// or an embedded Qt widget therefore gives that host's client. A detached host, or no widget under
// the point, gives nullptr.
HostClient* HostClientAt(int32_t X, int32_t Y) {
    EnsureQtApplication();
    for (QWidget* w = QApplication::widgetAt(X, Y); w; w = w->parentWidget())
        if (auto* host = dynamic_cast<HostWidget*>(w)) return host->Client();
    return nullptr;
}

} // namespace platform::qt
