// TMediaPlayer over the sound device: the commands, their notifications, and the button bar drawn in
// the classic look.
#include "platform/vcl/MPlayer.h"

#include <algorithm>

#include "platform/os/Sound.h"
#include "platform/rtl/Windows.h"
#include "platform/vcl/ExtCtrls.h"

namespace {

// The notify values are a uint8_t enum and never reach 0x100, so Dispatch can tell a play's end
// from a posted notification by WParam alone.
constexpr WPARAM kPlayEnded = 0x100; // MM_MCINOTIFY from the audio thread: a play reached the end
constexpr int32_t kButtonWidth = 28;
constexpr TMPBtnType kOrder[] = {btPlay, btPause, btStop, btNext, btPrev, btStep, btBack, btRecord, btEject};

// The button glyphs, 12 x 10, one character per pixel ('x' drawn).
constexpr const char* kGlyphs[][10] = {
    {"...x........", "...xx.......", "...xxx......", "...xxxx.....", "...xxxxx....", "...xxxxx....",
     "...xxxx.....", "...xxx......", "...xx.......", "...x........"}, // play
    {"...xx..xx...", "...xx..xx...", "...xx..xx...", "...xx..xx...", "...xx..xx...", "...xx..xx...",
     "...xx..xx...", "...xx..xx...", "...xx..xx...", "...xx..xx..."}, // pause
    {"............", "..xxxxxxx...", "..xxxxxxx...", "..xxxxxxx...", "..xxxxxxx...", "..xxxxxxx...",
     "..xxxxxxx...", "..xxxxxxx...", "............", "............"}, // stop
    {".x....x.....", ".xx...x.....", ".xxx..x.....", ".xxxx.x.....", ".xxxxxx.....", ".xxxxxx.....",
     ".xxxx.x.....", ".xxx..x.....", ".xx...x.....", ".x....x....."}, // next
    {"....x....x..", "....x...xx..", "....x..xxx..", "....x.xxxx..", "....xxxxxx..", "....xxxxxx..",
     "....x.xxxx..", "....x..xxx..", "....x...xx..", "....x....x.."}, // previous
    {".x...x...x..", ".xx..xx..x..", ".xxx.xxx.x..", ".xxxxxxxxx..", ".xxxxxxxxx..", ".xxxxxxxxx..",
     ".xxx.xxx.x..", ".xx..xx..x..", ".x...x...x..", "............"}, // step
    {"..x...x...x.", "..x..xx..xx.", "..x.xxx.xxx.", "..xxxxxxxxx.", "..xxxxxxxxx.", "..xxxxxxxxx.",
     "..x.xxx.xxx.", "..x..xx..xx.", "..x...x...x.", "............"}, // back
    {"............", "....xxx.....", "...xxxxx....", "..xxxxxxx...", "..xxxxxxx...", "..xxxxxxx...",
     "...xxxxx....", "....xxx.....", "............", "............"}, // record
    {".....x......", "....xxx.....", "...xxxxx....", "..xxxxxxx...", ".xxxxxxxxx..", "............",
     ".xxxxxxxxx..", ".xxxxxxxxx..", "............", "............"}, // eject
};

// Indexed by TMPBtnType, as kGlyphs is, so both tables follow the enum's order and not kOrder.
constexpr TColor kColours[] = {clGreen, clOlive, clMaroon, clNavy, clNavy, clNavy, clNavy, clRed, clNavy};

} // namespace

TMediaPlayer::TMediaPlayer(TComponent* AOwner) : TCustomControl(AOwner) { SetBounds(0, 0, 253, 30); }

TMediaPlayer::~TMediaPlayer() { FDevice.reset(); }

// Both flags cover a single command. Reading them clears them, so the next command runs without
// notify or wait unless they are set again.
bool TMediaPlayer::TakeNotify() {
    const bool n = FNotify;
    FNotify = false;
    FWait = false;
    return n;
}

// The message is posted, not sent, so OnNotify runs from the message loop after the command has
// returned.
void TMediaPlayer::PostNotify(TMPNotifyValues Value, uint64_t Play) {
    PostMessage(GetHandle(), MM_MCINOTIFY, Value, static_cast<LPARAM>(Play));
}

void TMediaPlayer::Done(bool Notify) {
    FError = 0;
    if (Notify) PostNotify(nvSuccessful, 0);
    Invalidate();
}

// Fail throws after posting, so any code after a Fail call is the success path.
void TMediaPlayer::Fail(int32_t Error, bool Notify) {
    FError = Error;
    if (Notify) PostNotify(nvFailure, 0);
    Invalidate();
    throw EMCIDeviceError(platform::os::SoundErrorText(Error));
}

void TMediaPlayer::EndPendingPlay(TMPNotifyValues Value) {
    // Only one play waits to notify. Because it is cleared here, that play's own end message later
    // finds FNotifyingPlay changed and raises nothing.
    if (FNotifyingPlay == 0) return;
    FNotifyingPlay = 0;
    PostNotify(Value, 0);
}

std::string TMediaPlayer::GetErrorMessage() const { return platform::os::SoundErrorText(FError); }

void TMediaPlayer::Open() {
    const bool notify = TakeNotify();
    HandleNeeded();
    if (FDevice) {
        EndPendingPlay(nvAborted);
        FDevice.reset();
        FPlay = 0;
    }
    int32_t error = 0;
    FDevice = platform::os::SoundFile::Open(FFileName, error);
    FEnded = false;
    FEndPosition = 0;
    if (!FDevice) Fail(error, notify);
    Done(notify);
}

void TMediaPlayer::Close() {
    const bool notify = TakeNotify();
    EndPendingPlay(nvAborted);
    FDevice.reset();
    FPlay = 0;
    FEnded = false;
    FEndPosition = 0;
    Done(notify);
}

void TMediaPlayer::Play() {
    // FWait is read before TakeNotify, which clears it.
    const bool wait = FWait;
    const bool notify = TakeNotify();
    // Open takes its own Notify, which has already been cleared, so only this Play reports.
    if (!FDevice && FAutoOpen) Open();
    if (!FDevice) Fail(platform::os::SND_ERR_NOT_OPEN, notify);
    // A play still under notification is taken over by this one.
    EndPendingPlay(nvSuperseded);
    // A paused play continues under its old number, so its end message still matches FPlay.
    if (FDevice->Paused()) {
        FDevice->Resume();
    } else if (!FDevice->Playing()) {
        if (FEnded && !FAutoRewind) {
            // At the end of the file there is nothing left to play.
            Done(notify);
            return;
        }
        // With AutoRewind, an ended file starts again from 0. Otherwise play starts from the saved
        // position; for example, after a Stop at 1200 ms, from is 1200.
        const int32_t from = FEnded ? 0 : FEndPosition;
        // Play numbers start at 1, so 0 can mean none. The callback posts this number so that
        // Dispatch can drop the end of a play that was stopped or replaced.
        const uint64_t play = ++FPlays;
        HWND wnd = GetHandle();
        int32_t error = 0;
        if (!FDevice->Play(
                from, [wnd, play] { PostMessage(wnd, MM_MCINOTIFY, kPlayEnded, static_cast<LPARAM>(play)); },
                error))
            Fail(error, notify);
        FPlay = play;
        FEnded = false;
    }
    FError = 0;
    // For a resumed play, FPlay is the earlier number, so that play's end is what notifies.
    if (notify) FNotifyingPlay = FPlay;
    Invalidate();
    // With Wait, this polls every 5 ms until the device stops playing or is closed.
    while (wait && FDevice && FDevice->Playing())
        Sleep(5);
}

void TMediaPlayer::Pause() {
    if (FDevice && FDevice->Paused()) {
        Resume();
        return;
    }
    const bool notify = TakeNotify();
    if (!FDevice) Fail(platform::os::SND_ERR_NOT_OPEN, notify);
    EndPendingPlay(nvAborted);
    FDevice->Pause();
    Done(notify);
}

void TMediaPlayer::Resume() {
    const bool notify = TakeNotify();
    if (!FDevice) Fail(platform::os::SND_ERR_NOT_OPEN, notify);
    FDevice->Resume();
    if (notify) FNotifyingPlay = FPlay;
    FError = 0;
    Invalidate();
}

void TMediaPlayer::Stop() {
    const bool notify = TakeNotify();
    if (!FDevice) Fail(platform::os::SND_ERR_NOT_OPEN, notify);
    EndPendingPlay(nvAborted);
    // The position is read before Stop and only while playing, so the next Play continues from it.
    // A Stop while already stopped keeps the earlier FEndPosition.
    if (FDevice->Playing()) FEndPosition = FDevice->PositionMs();
    FDevice->Stop();
    FPlay = 0;
    Done(notify);
}

void TMediaPlayer::SetPosition(int32_t Value) {
    const bool notify = TakeNotify();
    if (!FDevice) Fail(platform::os::SND_ERR_NOT_OPEN, notify);
    EndPendingPlay(nvAborted);
    FDevice->Stop();
    FPlay = 0;
    FEnded = false;
    const int32_t length = FDevice->LengthMs();
    // The value is clamped to the length when the length is known: a length of 5000 ms and a Value
    // of 7000 give 5000.
    FEndPosition = std::clamp(Value, 0, length > 0 ? length : Value);
    Done(notify);
}

void TMediaPlayer::Rewind() { SetPosition(0); }
void TMediaPlayer::Previous() { SetPosition(0); }

void TMediaPlayer::Next() {
    // The device is checked here because its length is read before SetPosition makes its own
    // check.
    if (!FDevice) {
        Fail(platform::os::SND_ERR_NOT_OPEN, TakeNotify());
        return;
    }
    SetPosition(FDevice->LengthMs());
}

void TMediaPlayer::Unsupported() { Fail(platform::os::SND_ERR_UNSUPPORTED, TakeNotify()); }
void TMediaPlayer::Step() { Unsupported(); }
void TMediaPlayer::Back() { Unsupported(); }
void TMediaPlayer::StartRecording() { Unsupported(); }
void TMediaPlayer::Eject() { Unsupported(); }
void TMediaPlayer::Save() { Unsupported(); }

TMPModes TMediaPlayer::GetMode() const {
    if (!FDevice) return mpNotReady;
    if (FDevice->Paused()) return mpPaused;
    return FDevice->Playing() ? mpPlaying : mpStopped;
}

int32_t TMediaPlayer::GetLength() const { return FDevice ? FDevice->LengthMs() : 0; }

int32_t TMediaPlayer::GetPosition() const {
    if (!FDevice) return 0;
    // While playing, the device position is capped at the length when that is known. When stopped,
    // an ended file reports the length; otherwise the saved position is reported.
    if (FDevice->Playing()) return std::min(FDevice->PositionMs(), GetLength() > 0 ? GetLength() : INT32_MAX);
    return FEnded ? GetLength() : FEndPosition;
}

void TMediaPlayer::DoNotify() {
    if (OnNotify) OnNotify(this);
}

void TMediaPlayer::Dispatch(TMessage& Message) {
    if (Message.Msg != MM_MCINOTIFY) {
        TCustomControl::Dispatch(Message);
        return;
    }
    const uint64_t play = static_cast<uint64_t>(Message.LParam);
    if (Message.WParam != kPlayEnded) {
        FNotifyValue = static_cast<TMPNotifyValues>(Message.WParam);
        DoNotify();
        return;
    }
    // The end of a play that a later command has not already ended.
    if (play == 0 || play != FPlay) return;
    FPlay = 0;
    FEnded = true;
    Invalidate();
    // The end stays silent unless this play was started or resumed with Notify and no later
    // command has taken that notification.
    if (FNotifyingPlay != play) return;
    FNotifyingPlay = 0;
    FNotifyValue = nvSuccessful;
    DoNotify();
}

// --- The button bar ----------------------------------------------------------------------------------

void TMediaPlayer::SetAutoEnable(bool Value) {
    FAutoEnable = Value;
    Invalidate();
}

void TMediaPlayer::SetVisibleButtons(TButtonSet Value) {
    FVisibleButtons = Value;
    Invalidate();
}

void TMediaPlayer::SetEnabledButtons(TButtonSet Value) {
    FEnabledButtons = Value;
    Invalidate();
}

TButtonSet TMediaPlayer::ActiveButtons() const {
    // A disabled control shows no button as active. With AutoEnable off, EnabledButtons is used as
    // it is.
    if (!FEnabled) return {};
    if (!FAutoEnable) return FEnabledButtons;
    switch (GetMode()) {
    case mpPlaying:
        return {btPause, btStop, btNext, btPrev};
    case mpPaused:
        return {btPlay, btPause, btStop, btNext, btPrev};
    case mpStopped:
        return {btPlay, btNext, btPrev};
    default:
        return {};
    }
}

// Visible buttons are packed left to right in kOrder, each 28 pixels wide and as high as the
// control. Hiding btPause moves btStop from x 56 to x 28; a hidden button gets an empty rectangle.
TRect TMediaPlayer::ButtonRect(TMPBtnType Button) const {
    int32_t x = 0;
    for (TMPBtnType b : kOrder) {
        if (!FVisibleButtons.contains(b)) continue;
        if (b == Button) return Rect(x, 0, x + kButtonWidth, FHeight);
        x += kButtonWidth;
    }
    return {};
}

void TMediaPlayer::Paint() {
    TCanvas* c = GetCanvas();
    c->GetBrush()->SetColor(FColor);
    c->FillRect(GetClientRect());
    const TButtonSet active = ActiveButtons();
    for (TMPBtnType b : kOrder) {
        TRect r = ButtonRect(b);
        if (r.Right <= r.Left) continue;
        const bool pressed = FPressed == b;
        c->GetBrush()->SetColor(clBtnFace);
        c->FillRect(r);
        if (pressed) {
            Frame3D(c, r, clBtnShadow, clBtnShadow, 1);
        } else {
            Frame3D(c, r, cl3DLight, cl3DDkShadow, 1);
            Frame3D(c, r, clBtnHighlight, clBtnShadow, 1);
        }
        // This centres the 12 x 10 glyph and shifts it one pixel while pressed. A button spanning
        // 0 to 28 puts the glyph at x 8, or 9 when pressed.
        const int32_t x0 = (ButtonRect(b).Left + ButtonRect(b).Right - 12) / 2 + pressed;
        const int32_t y0 = (FHeight - 10) / 2 + pressed;
        const bool on = active.contains(b);
        for (int32_t y = 0; y < 10; ++y)
            for (int32_t x = 0; x < 12; ++x) {
                if (kGlyphs[b][y][x] != 'x') continue;
                // An inactive glyph gets a highlight copy one pixel down and right, drawn under
                // the shadow-coloured glyph.
                if (!on) c->SetPixels(x0 + x + 1, y0 + y + 1, clBtnHighlight);
                c->SetPixels(x0 + x, y0 + y, on ? kColours[b] : clBtnShadow);
            }
    }
}

void TMediaPlayer::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    for (TMPBtnType b : kOrder) {
        const TRect r = ButtonRect(b);
        // Only an active button can be pressed, so an inactive one never reaches RunButton.
        if (X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom && ActiveButtons().contains(b)) {
            FPressed = b;
            Invalidate();
        }
    }
}

void TMediaPlayer::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft || FPressed < 0) return;
    const auto b = static_cast<TMPBtnType>(FPressed);
    FPressed = -1;
    Invalidate();
    const TRect r = ButtonRect(b);
    // The command runs only if the release is still inside the pressed button; moving off the
    // button cancels it.
    if (X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom) RunButton(b);
}

void TMediaPlayer::RunButton(TMPBtnType Button) {
    bool doDefault = true;
    // OnClick may clear doDefault to skip the built-in command. OnPostClick runs either way,
    // unless the command throws.
    if (OnClick) OnClick(this, Button, doDefault);
    if (doDefault) {
        switch (Button) {
        case btPlay:
            Play();
            break;
        case btPause:
            Pause();
            break;
        case btStop:
            Stop();
            break;
        case btNext:
            Next();
            break;
        case btPrev:
            Previous();
            break;
        case btStep:
            Step();
            break;
        case btBack:
            Back();
            break;
        case btRecord:
            StartRecording();
            break;
        case btEject:
            Eject();
            break;
        }
    }
    if (OnPostClick) OnPostClick(this, Button);
}
