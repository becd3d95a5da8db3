// TMediaPlayer: a sound file device (platform/os/Sound.h) with the framework's commands and its bar of
// buttons. Wait and Notify apply to the next command only. A command given with Notify reports its end
// through OnNotify: a Play when the file has played to its end (nvSuccessful), or when a later command
// ends it (Stop, Pause, Close, Rewind, Next, Previous: nvAborted) or takes it over (another Play:
// nvSuperseded); every other command as soon as it is done; a failed command with nvFailure.
//
// Events on programmatic changes, as the framework raises them:
//   Open, Close, Play, Pause, Stop, ... with Notify   OnNotify (posted: it arrives from the message loop)
//   the same without Notify                          no event
//   FileName, VisibleButtons, EnabledButtons, ...    no event (a repaint)
//   a button clicked by the user                     OnClick(Button, DoDefault), the command, OnPostClick
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Controls.h"

namespace platform::os {
class SoundFile;
}

enum TMPBtnType : uint8_t { btPlay, btPause, btStop, btNext, btPrev, btStep, btBack, btRecord, btEject };
using TButtonSet = Set<TMPBtnType>;
enum TMPModes : uint8_t { mpNotReady, mpStopped, mpPlaying, mpRecording, mpSeeking, mpPaused, mpOpen };
enum TMPNotifyValues : uint8_t { nvSuccessful, nvSuperseded, nvAborted, nvFailure };
enum TMPDeviceTypes : uint8_t { dtAutoSelect, dtWaveAudio, dtSequencer, dtOther };
enum TMPTimeFormats : uint8_t { tfMilliseconds };

using EMPNotify = std::function<void(TObject* Sender, TMPBtnType Button, bool& DoDefault)>;
using EMPPostNotify = std::function<void(TObject* Sender, TMPBtnType Button)>;

class EMCIDeviceError : public Exception {
  public:
    using Exception::Exception;
};

// The message that carries a command's end (WParam: TMPNotifyValues; LParam: the play it ends).
constexpr uint32_t MM_MCINOTIFY = 0x3B9;

class TMediaPlayer : public TCustomControl {
  public:
    explicit TMediaPlayer(TComponent* AOwner);
    ~TMediaPlayer() override;

    const std::string& GetFileName() const { return FFileName; }
    void SetFileName(const std::string& Value) { FFileName = Value; }
    TMPDeviceTypes GetDeviceType() const { return FDeviceType; }
    void SetDeviceType(TMPDeviceTypes Value) { FDeviceType = Value; }
    bool GetAutoOpen() const { return FAutoOpen; }
    void SetAutoOpen(bool Value) { FAutoOpen = Value; }
    bool GetAutoRewind() const { return FAutoRewind; }
    void SetAutoRewind(bool Value) { FAutoRewind = Value; }
    // On: the enabled buttons follow the mode; off: EnabledButtons says.
    bool GetAutoEnable() const { return FAutoEnable; }
    void SetAutoEnable(bool Value);
    TButtonSet GetVisibleButtons() const { return FVisibleButtons; }
    void SetVisibleButtons(TButtonSet Value);
    TButtonSet GetEnabledButtons() const { return FEnabledButtons; }
    void SetEnabledButtons(TButtonSet Value);
    bool GetWait() const { return FWait; }
    void SetWait(bool Value) { FWait = Value; }
    bool GetNotify() const { return FNotify; }
    void SetNotify(bool Value) { FNotify = Value; }
    TMPNotifyValues GetNotifyValue() const { return FNotifyValue; }
    TMPTimeFormats GetTimeFormat() const { return FTimeFormat; }
    void SetTimeFormat(TMPTimeFormats Value) { FTimeFormat = Value; }

    TMPModes GetMode() const;
    // In the time format (milliseconds); 0 while closed. At the end of play the position is the length.
    int32_t GetLength() const;
    int32_t GetPosition() const;
    void SetPosition(int32_t Value);
    // The last command's error number (0: none) and its text.
    int32_t GetError() const { return FError; }
    std::string GetErrorMessage() const;
    bool IsOpen() const { return FDevice != nullptr; }
    // The buttons the bar shows as usable now.
    TButtonSet ActiveButtons() const;
    // The rectangle of a visible button, empty for a hidden one.
    TRect ButtonRect(TMPBtnType Button) const;

    // Each raises EMCIDeviceError (with the error's text) when it fails.
    void Open();
    void Close();
    // With Wait on, returns when the file has played to its end.
    void Play();
    void Pause(); // pauses, or resumes a paused play
    void Resume();
    void Stop();
    void Rewind();
    void Next();
    void Previous();
    void Step();
    void Back();
    void StartRecording();
    void Eject();
    void Save();

    TNotifyEvent OnNotify;
    EMPNotify OnClick;
    EMPPostNotify OnPostClick;

  protected:
    void Paint() override;
    void Dispatch(TMessage& Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    virtual void DoNotify();

  private:
    // Takes the next command's Notify and Wait and clears them.
    bool TakeNotify();
    void Done(bool Notify);
    void Fail(int32_t Error, bool Notify);
    // A pending Play notification ends with Value (posted).
    void EndPendingPlay(TMPNotifyValues Value);
    void PostNotify(TMPNotifyValues Value, uint64_t Play);
    void RunButton(TMPBtnType Button);
    void Unsupported();

    std::unique_ptr<platform::os::SoundFile> FDevice;
    std::string FFileName;
    TMPDeviceTypes FDeviceType = dtAutoSelect;
    bool FAutoOpen = false, FAutoRewind = true, FAutoEnable = true;
    TButtonSet FVisibleButtons{btPlay, btPause, btStop, btNext, btPrev, btStep, btBack, btRecord, btEject};
    TButtonSet FEnabledButtons{btPlay, btPause, btStop, btNext, btPrev, btStep, btBack, btRecord, btEject};
    bool FWait = false, FNotify = false;
    TMPNotifyValues FNotifyValue = nvSuccessful;
    TMPTimeFormats FTimeFormat = tfMilliseconds;
    int32_t FError = 0;
    uint64_t FPlay = 0;          // the current play (0 none), as its end message carries it
    uint64_t FNotifyingPlay = 0; // the play whose end was asked to notify (0 none)
    uint64_t FPlays = 0;
    bool FEnded = false; // the last play reached the end of the file
    int32_t FEndPosition = 0;
    int32_t FPressed = -1;
};
