// The "Sound Playback" dialog: the sound playlist (WAV, MP3, MIDI files) that plays in a loop during the
// show, edited here, where a selected file can also be played on its own with the player's buttons.
#pragma once

#include "platform/vcl/Forms.h"

class TListView;
class TListItem;
class TMediaPlayer;
class TBitBtn;
class TOpenDialog;

class TFormSound : public TForm {
  public:
    explicit TFormSound(TComponent* AOwner);

    TListView* ListView1;
    TMediaPlayer* MediaPlayer1;
    TBitBtn* ButtonAdd;
    TBitBtn* ButtonDelete;
    TBitBtn* OkBtn;
    TOpenDialog* OpenDialog1;

    void ButtonAddClick(TObject* Sender);
    void ListView1SelectItem(TObject* Sender, TListItem* Item, bool Selected);
    void ButtonDeleteClick(TObject* Sender);
    void OkBtnClick(TObject* Sender);
    // A notified command has ended: when the playlist may chain and the file played to its end, the next
    // file (after the last, the first) starts.
    void MediaPlayer1Notify(TObject* Sender);
    // Starts the playlist from its first file, playing when sound is enabled; only when it has files and
    // is not started yet (SoundIndex -1).
    void StartPlaylist();
    // The path of playlist entry Index.
    std::string Entry(int32_t Index) const;

  private:
    // Opens FileName on the player, which is closed first; Notify for the command after the Open.
    void OpenSound(const std::string& FileName, bool Notify);
};

extern TFormSound* FormSound;
