// AVISaveOptions: the video compression dialog, a small form of our own over the two compressors the
// video file service writes with.
#include "platform/os/Vfw.h"
#include "platform/qt/QtTestHooksDetail.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Gui.h"
#include "platform/vcl/StdCtrls.h"

namespace {

// kHandlers and kCompressors run in parallel: the combo box item at index i names the compressor
// whose four-character code is kHandlers[i], and both GetHandler and the constructor rely on that
// pairing.
constexpr uint32_t kHandlers[] = {mmioFOURCC('D', 'I', 'B', ' '), mmioFOURCC('M', 'J', 'P', 'G')};
constexpr const char* kCompressors[] = {"Full Frames (Uncompressed)", "Motion JPEG"};

TLabel* NewLabel(TForm* Form, int32_t Left, int32_t Top, const std::string& Caption) {
    auto* l = new TLabel(Form);
    l->SetParent(Form);
    l->SetBounds(Left, Top, 200, 13);
    l->SetCaption(Caption);
    return l;
}

TButton* NewButton(TForm* Form, int32_t Top, const std::string& Caption, TModalResult Result) {
    auto* b = new TButton(Form);
    b->SetParent(Form);
    b->SetBounds(248, Top, 75, 25);
    b->SetCaption(Caption);
    b->SetModalResult(Result);
    return b;
}

} // namespace

namespace platform::detail {

TCompressionForm::TCompressionForm(TComponent* AOwner, uint32_t Handler, int32_t Quality) : TForm(AOwner) {
    SetCaption("Video Compression");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientSize(331, 120);
    NewLabel(this, 8, 10, "Compressor:");
    ComboCompressor = new TComboBox(this);
    ComboCompressor->SetParent(this);
    ComboCompressor->SetStyle(csDropDownList);
    ComboCompressor->SetBounds(8, 28, 228, 21);
    for (const char* c : kCompressors)
        ComboCompressor->GetItems()->Add(c);
    // Only the Motion JPEG code selects the second item; any other handler, including zero or an
    // unknown code, opens on full frames.
    ComboCompressor->SetItemIndex(Handler == kHandlers[1] ? 1 : 0);
    LabelQuality = NewLabel(this, 8, 62, "");
    TrackQuality = new TTrackBar(this);
    TrackQuality->SetParent(this);
    TrackQuality->SetBounds(8, 80, 228, 30);
    TrackQuality->SetMax(100);
    TrackQuality->SetFrequency(10);
    TrackQuality->SetPageSize(10);
    // Quality arrives on a 0 to 100 scale and is clamped so the starting position never exceeds
    // the track bar's maximum of 100 set above.
    TrackQuality->SetPosition(std::clamp(Quality, 0, 100));
    ButtonOK = NewButton(this, 8, "OK", mrOk);
    ButtonOK->SetDefault(true);
    ButtonCancel = NewButton(this, 40, "Cancel", mrCancel);
    ButtonCancel->SetCancel(true);
    // The handlers are attached after the item index and position are set, so those settings raise
    // nothing. The two direct calls below then give the quality label its caption and enable state
    // for the starting values.
    ComboCompressor->OnChange = [this](TObject* s) { CompressorChange(s); };
    TrackQuality->OnChange = [this](TObject* s) { QualityChange(s); };
    CompressorChange(this);
    QualityChange(this);
}

uint32_t TCompressionForm::GetHandler() const {
    // Any index other than 1, including -1 when nothing is selected, maps to the uncompressed
    // handler.
    return kHandlers[ComboCompressor->GetItemIndex() == 1 ? 1 : 0];
}

int32_t TCompressionForm::GetQuality() const { return TrackQuality->GetPosition(); }

// Only Motion JPEG has a quality to choose.
void TCompressionForm::CompressorChange(TObject*) {
    // Going through GetHandler keeps the enable rule on the same index-to-code mapping the caller
    // receives.
    const bool lossy = GetHandler() == kHandlers[1];
    LabelQuality->SetEnabled(lossy);
    TrackQuality->SetEnabled(lossy);
}

void TCompressionForm::QualityChange(TObject*) {
    LabelQuality->SetCaption("Compression Quality: " + std::to_string(GetQuality()));
}

} // namespace platform::detail

BOOL AVISaveOptions(HWND, UINT, int32_t Streams, IAVIStream**, AVICOMPRESSOPTIONS** Options) {
    // Only the first options block must exist, because it supplies the starting choice; null
    // entries after it are skipped when writing back.
    if (Streams <= 0 || !Options || !Options[0]) return FALSE;
    platform::detail::EnsureGui();
    const AVICOMPRESSOPTIONS& first = *Options[0];
    // dwQuality uses the 0 to ICQUALITY_HIGH scale (10000), divided by 100 for the slider, so 7500
    // starts at 75. Any larger value, such as ICQUALITY_DEFAULT read as unsigned, starts at 75.
    const platform::qt::CompressionChoice start{
        first.fccHandler, first.dwQuality <= ICQUALITY_HIGH ? int32_t(first.dwQuality / 100) : 75};
    platform::qt::CompressionDialogResult result;
    // When a scripted answer is queued, it fills result and no form is shown.
    if (!platform::qt::detail::TakeScriptedCompressionDialog(start, result)) {
        platform::detail::TCompressionForm form(nullptr, start.Handler, start.Quality);
        result.Accepted = form.ShowModal() == mrOk;
        result.Choice = {form.GetHandler(), form.GetQuality()};
    }
    if (!result.Accepted) return FALSE;
    // Every non-null block receives the same choice. Quality is scaled back by 100 (60 becomes
    // 6000), and the valid flag is OR'd in so existing flags stay.
    for (int32_t i = 0; i < Streams; ++i) {
        if (!Options[i]) continue;
        Options[i]->fccType = streamtypeVIDEO;
        Options[i]->fccHandler = result.Choice.Handler;
        Options[i]->dwQuality = DWORD(std::clamp(result.Choice.Quality, 0, 100)) * 100;
        Options[i]->dwFlags |= AVICOMPRESSF_VALID;
    }
    return TRUE;
}
