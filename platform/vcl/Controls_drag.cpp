// Dragging between controls: one drag at a time, driven by the mouse messages of its source control
// (the source's window keeps the mouse while the button is down), with the control under the mouse
// asked through DragOver and given the drop through DragDrop.
#include <cstdlib>

#include "platform/qt/QtHost.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"

namespace {

constexpr int32_t kDragThreshold = 5;

struct Drag {
    TControl* source = nullptr; // the control being dragged; null when no drag is pending
    TObject* object = nullptr;  // what targets see as the source
    bool active = false;        // past the threshold
    TPoint start;               // where the button went down, on the screen
    int32_t threshold = kDragThreshold;
    TControl* target = nullptr;
    bool accepted = false;
    TPoint targetPos; // the mouse in the target's client coordinates
};

Drag gDrag;

void ShowDragCursor(TCursor cursor) { platform::qt::SetOverrideCursor(cursor); }
void RestoreCursor() { platform::qt::SetOverrideCursor(Screen ? Screen->GetCursor() : crDefault); }

bool IsMouseMessage(uint32_t msg) { return msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONDBLCLK; }

} // namespace

// The drag's steps, with access to the controls' protected drag operations.
struct DragDriver {
    static void Start() {
        gDrag.active = true;
        TDragObject* object = nullptr;
        gDrag.source->DoStartDrag(object);
        gDrag.object = object ? static_cast<TObject*>(object) : gDrag.source;
        ShowDragCursor(crNoDrop);
    }

    static bool Ask(TControl* target, TPoint screen, TDragState state) {
        gDrag.targetPos = target->ScreenToClient(screen);
        bool accept = false;
        target->DragOver(gDrag.object, gDrag.targetPos.X, gDrag.targetPos.Y, state, accept);
        return accept;
    }

    static void MoveTo(TPoint screen) {
        TControl* now = FindDragTarget(screen, false);
        if (now != gDrag.target) {
            if (gDrag.target) Ask(gDrag.target, screen, dsDragLeave);
            gDrag.target = now;
            gDrag.accepted = now && Ask(now, screen, dsDragEnter);
        } else if (now) {
            gDrag.accepted = Ask(now, screen, dsDragMove);
        }
        ShowDragCursor(gDrag.accepted ? gDrag.source->GetDragCursor() : crNoDrop);
    }

    // Ends the drag; the events run after the state is cleared, so their handlers may show dialogs or
    // start another drag.
    static void Finish(bool drop) {
        const Drag d = gDrag;
        gDrag = Drag{};
        if (!d.active) return;
        RestoreCursor();
        d.source->FControlState -= csClicked;
        const bool dropped = drop && d.target && d.accepted;
        if (dropped) d.target->DragDrop(d.object, d.targetPos.X, d.targetPos.Y);
        d.source->DoEndDrag(dropped ? d.target : nullptr, d.targetPos.X, d.targetPos.Y);
    }

    // True when the drag took the message.
    static bool Mouse(TControl* control, const TMessage& m) {
        if (control != gDrag.source) return false;
        const TPoint screen = control->ClientToScreen({LoWordSigned(m.LParam), HiWordSigned(m.LParam)});
        switch (m.Msg) {
        case WM_MOUSEMOVE:
            if (!gDrag.active) {
                if (std::abs(screen.X - gDrag.start.X) < gDrag.threshold &&
                    std::abs(screen.Y - gDrag.start.Y) < gDrag.threshold)
                    return false;
                Start();
            }
            MoveTo(screen);
            return true;
        case WM_LBUTTONUP:
            if (!gDrag.active) {
                // Released before the threshold: an ordinary click.
                gDrag = Drag{};
                return false;
            }
            MoveTo(screen);
            Finish(true);
            return true;
        case WM_RBUTTONDOWN:
            if (!gDrag.active) return false;
            Finish(false);
            return true;
        default:
            return gDrag.active;
        }
    }
};

void TControl::BeginDrag(bool Immediate, int32_t Threshold) {
    if (gDrag.source) return;
    gDrag.source = this;
    gDrag.threshold = Threshold < 0 ? kDragThreshold : Threshold;
    TPoint p;
    GetCursorPos(&p);
    gDrag.start = p;
    if (Immediate) DragDriver::Start();
}

void TControl::EndDrag(bool Drop) {
    if (gDrag.source == this) DragDriver::Finish(Drop);
}

bool TControl::Dragging() const { return gDrag.source == this && gDrag.active; }

void TControl::DragOver(TObject* Source, int32_t X, int32_t Y, TDragState State, bool& Accept) {
    Accept = static_cast<bool>(OnDragOver);
    if (OnDragOver) OnDragOver(this, Source, X, Y, State, Accept);
}

void TControl::DragDrop(TObject* Source, int32_t X, int32_t Y) {
    if (OnDragDrop) OnDragDrop(this, Source, X, Y);
}

void TControl::DoStartDrag(TDragObject*& DragObject) {
    if (OnStartDrag) OnStartDrag(this, DragObject);
}

void TControl::DoEndDrag(TObject* Target, int32_t X, int32_t Y) {
    if (OnEndDrag) OnEndDrag(this, Target, X, Y);
}

namespace platform::detail {

// Called by every control's WndProc before its own handling: true when the drag consumed the message
// (the source's mouse while dragging, Escape anywhere while dragging).
bool DragMessage(TControl* Control, const TMessage& Message) {
    if (!gDrag.source) return false;
    if (Message.Msg == WM_KEYDOWN && Message.WParam == VK_ESCAPE && gDrag.active) {
        DragDriver::Finish(false);
        return true;
    }
    return IsMouseMessage(Message.Msg) && DragDriver::Mouse(Control, Message);
}

// A control being freed takes no further part in the drag.
void DragControlGone(TControl* Control) {
    if (gDrag.target == Control) gDrag.target = nullptr, gDrag.accepted = false;
    if (gDrag.source == Control) {
        if (gDrag.active) RestoreCursor();
        gDrag = Drag{};
    }
}

} // namespace platform::detail
