// The sound playlist dialog and the playlist's start and chaining.
#include "app/UnitSound.h"

#include "app/AppResources.h"
#include "app/Unit1.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/MPlayer.h"

TFormSound* FormSound = nullptr;

namespace {

// Every button sits on the same bottom row (top 318, 100 x 27), so only Left differs; a glyph is
// loaded from the resources only when Glyph is not null.
TBitBtn* NewButton(TFormSound* Form, int32_t Left, const std::string& Caption, const char* Glyph) {
    auto* b = new TBitBtn(Form);
    b->SetParent(Form);
    b->SetBounds(Left, 318, 100, 27);
    b->SetCaption(Caption);
    if (Glyph) {
        TBitmap glyph;
        LoadResourceBitmap(Glyph, &glyph);
        b->SetGlyph(&glyph);
    }
    return b;
}

} // namespace

TFormSound::TFormSound(TComponent* AOwner) : TForm(AOwner) {
    SetCaption("Sound Playback");
    SetBorderStyle(bsDialog);
    SetBorderIcons({biSystemMenu});
    SetPosition(poDesktopCenter);
    SetClientSize(471, 362);
    SetColor(clBtnFace);

    ListView1 = new TListView(this);
    ListView1->SetParent(this);
    ListView1->SetBounds(8, 8, 455, 264);
    ListView1->SetViewStyle(vsReport);
    TListColumn* column = ListView1->GetColumns()->Add();
    column->SetCaption("File Name");
    column->SetWidth(445);
    ListView1->SetGridLines(true);
    ListView1->SetMultiSelect(true);
    ListView1->SetReadOnly(true);
    ListView1->SetRowSelect(true);
    ListView1->SetSortType(stText);
    ListView1->SetHint("WAIT please on click");
    ListView1->SetShowHint(true);
    // The selection handler ignores its Selected flag and opens the item it is given, so the
    // player's buttons then act on that file.
    ListView1->OnSelectItem = [this](TObject* s, TListItem* i, bool sel) { ListView1SelectItem(s, i, sel); };

    MediaPlayer1 = new TMediaPlayer(this);
    MediaPlayer1->SetParent(this);
    MediaPlayer1->SetBounds(8, 280, 85, 30);
    MediaPlayer1->SetVisibleButtons({btPlay, btPause, btStop});
    MediaPlayer1->SetEnabledButtons({btPlay, btPause, btStop});
    MediaPlayer1->SetAutoRewind(false);
    MediaPlayer1->OnNotify = [this](TObject* s) { MediaPlayer1Notify(s); };

    ButtonAdd = NewButton(this, 8, "  Add ...", "glyphs/add.bmp");
    ButtonAdd->OnClick = [this](TObject* s) { ButtonAddClick(s); };
    ButtonDelete = NewButton(this, 116, "  Delete", "glyphs/delete.bmp");
    ButtonDelete->OnClick = [this](TObject* s) { ButtonDeleteClick(s); };
    // No caption or glyph is passed because SetKind(bkOK) supplies the standard OK caption and
    // glyph.
    OkBtn = NewButton(this, 363, "", nullptr);
    OkBtn->SetKind(bkOK);
    OkBtn->OnClick = [this](TObject* s) { OkBtnClick(s); };

    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->SetFilter(
        "Sound files|*.wav;*.WAV;*.MP3;*.mp3;*.mid;*.MID|WAV files|*.wav;*.WAV|MP3 files|*.MP3;*.mp3|"
        "MID files|*.mid;*.MID|All files|*.*");
    // With ofAllowMultiSelect, GetFiles holds one path per chosen file, which ButtonAddClick
    // walks.
    OpenDialog1->SetOptions({ofAllowMultiSelect, ofHideReadOnly, ofEnableSizing});
}

// Index must lie in 0..count-1, since the item is read without a range check.
std::string TFormSound::Entry(int32_t Index) const {
    return ListView1->GetItems()->GetItem(Index)->GetCaption();
}

// Notify in the media player covers only the next command. With Notify false it is cleared before
// Open, so the Open sends no notification. With Notify true it is set after Open, so the Play that
// follows notifies when it ends.
void TFormSound::OpenSound(const std::string& FileName, bool Notify) {
    MediaPlayer1->Close();
    MediaPlayer1->SetWait(false);
    MediaPlayer1->SetFileName(FileName);
    if (!Notify) MediaPlayer1->SetNotify(false);
    MediaPlayer1->Open();
    if (Notify) MediaPlayer1->SetNotify(true);
}

// A cancelled dialog adds nothing, though the player is closed either way. Each path is trimmed,
// written back, and added only when no caption matches it exactly; picking a.wav in two separate
// Add clicks keeps one row.
void TFormSound::ButtonAddClick(TObject*) {
    MediaPlayer1->Close();
    if (!OpenDialog1->Execute()) return;
    TStrings* files = OpenDialog1->GetFiles();
    for (int32_t i = 0; i < files->GetCount(); ++i) {
        const std::string name = Trim(files->Get(i));
        files->Put(i, name);
        bool present = false;
        for (int32_t k = 0; k < ListView1->GetItems()->GetCount() && !present; ++k)
            present = Entry(k) == name;
        if (!present) ListView1->GetItems()->Add()->SetCaption(name);
    }
}

// The file opens without notification, so its end never chains to the next file. A device error is
// shown with its code and text.
void TFormSound::ListView1SelectItem(TObject*, TListItem* Item, bool) {
    try {
        OpenSound(Item->GetCaption(), false);
    } catch (const EMCIDeviceError&) {
        ::MessageBox(nullptr,
                     Format("Error %d: %s", MediaPlayer1->GetError(), MediaPlayer1->GetErrorMessage()), "",
                     MB_OK);
    }
}

void TFormSound::ButtonDeleteClick(TObject*) {
    TListItems* items = ListView1->GetItems();
    for (int32_t i = items->GetCount() - 1; i >= 0; --i) {
        TListItem* item = items->GetItem(i);
        if (!item->GetSelected()) continue;
        item->SetSelected(false);
        items->Delete(i);
    }
    MediaPlayer1->Close();
}

// Resetting SoundIndex to -1 lets StartPlaylist start the list again.
void TFormSound::OkBtnClick(TObject*) {
    MediaPlayer1->Close();
    SoundIndex = -1;
}

void TFormSound::StartPlaylist() {
    // An empty list or one already started (SoundIndex not -1) leaves the player untouched.
    if (ListView1->GetItems()->GetCount() < 1 || SoundIndex != -1) return;
    SoundIndex = 0;
    OpenSound(Entry(0), true);
    if (Settings.SoundEnable)
        MediaPlayer1->Play();
    else if (MediaPlayer1->GetMode() == mpPlaying)
        MediaPlayer1->Close();
}

// Nothing chains while SoundChaining is false or the list is empty. A position short of the length
// means play was stopped or paused before the end. The index wraps: with 3 entries, index 2 goes
// to 0. An index left too high by deletions, such as 5 with 2 entries, also goes to 0. The next
// file opens with notification so that its end chains again.
void TFormSound::MediaPlayer1Notify(TObject*) {
    if (!SoundChaining) return;
    const int32_t count = ListView1->GetItems()->GetCount();
    if (count == 0 || MediaPlayer1->GetPosition() < MediaPlayer1->GetLength()) return;
    SoundIndex = SoundIndex < count - 1 ? SoundIndex + 1 : 0;
    OpenSound(Entry(SoundIndex), true);
    MediaPlayer1->Play();
}
