// TDarurIdMIO: attachment to a thumbnail view, the parameters kept in step with its images, and the
// settings handed to its dialogs.
#include "imagedialogs/IEMIO.h"

#include <algorithm>
#include <mutex>

#include "imagedialogs/IEMView.h"
#include "imagedialogs/IOPreviews.h"
#include "imageio/iedialogslots.h"
#include "platform/vcl/Graphics.h"

namespace {
// The view's loads write the parameters of the images they deliver under the library's lock.
using Guard = std::lock_guard<TIELibraryLock>;
TIELibraryLock gLock;
} // namespace

TDarurIdMIO::TDarurIdMIO(TComponent* Owner) : TComponent(Owner), fPreviewFont(std::make_unique<TFont>()) {
    if (const auto& make = IEDialogSlots().NewTWainParams) fTWainParams = make(this, true);
}

TDarurIdMIO::~TDarurIdMIO() {
    AcquireClose();
    Detach();
    Guard guard(gLock);
    fParams.clear();
}

void TDarurIdMIO::SetPreviewFont(TFont* Value) { fPreviewFont->Assign(Value); }

TIEView* TDarurIdMIO::GetAttachedMView() const { return fMView; }

void TDarurIdMIO::Detach() {
    if (!fMView) return;
    fMView->RemoveBitmapChangeEvent(fBitmapChangeHandle);
    fMView->RemoveFreeNotification(this);
    fBitmapChangeHandle = -1;
    fMView = nullptr;
}

// Objects beyond the new view's images are dropped, so that there is always one per image.
void TDarurIdMIO::SetAttachedMView(TIEView* Value) {
    Detach();
    fMView = dynamic_cast<TDarurIdMView*>(Value);
    if (!fMView) return;
    fMView->FreeNotification(this);
    fBitmapChangeHandle = fMView->RegisterBitmapChangeEvent(
        [this](TObject* Sender, bool Destroying) { OnBitmapChange(Sender, Destroying); });
    Guard guard(gLock);
    while (GetParamsCount() < fMView->GetImageCount())
        fParams.push_back(std::make_unique<TIOParamsVals>());
    fParams.resize(size_t(fMView->GetImageCount()));
    // An insertion or deletion the view made before is counted in the list already: left pending, it
    // would be counted again at the view's next change.
    fMView->GetLastOp();
}
void TDarurIdMIO::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove || !fMView || AComponent != static_cast<TComponent*>(fMView)) return;
    // A view being freed has already told its events that it is going, and dropped them.
    fBitmapChangeHandle = -1;
    fMView = nullptr;
}

void TDarurIdMIO::OnBitmapChange(TObject*, bool Destroying) {
    if (!fMView) return;
    // The view is going: its record of this registration is gone already.
    if (Destroying) {
        fBitmapChangeHandle = -1;
        fMView = nullptr;
        return;
    }
    const int32_t op = fMView->GetLastOp();
    if (op == 1) InsertIOParam(fMView->GetLastOpIdx());
    if (op == 2) RemoveIOParam(fMView->GetLastOpIdx());
    if (op == 3) MoveIOParam(fMView->GetLastOpIdx(), fMView->GetLastOpMoveTo());
}

TIOParamsVals* TDarurIdMIO::GetParams(int32_t idx) const {
    return idx >= 0 && idx < GetParamsCount() ? fParams[size_t(idx)].get() : nullptr;
}

void TDarurIdMIO::InsertIOParam(int32_t idx) {
    Guard guard(gLock);
    auto params = std::make_unique<TIOParamsVals>();
    if (!fParams.empty()) params->Assign(fParams[size_t(std::clamp(idx, 0, GetParamsCount() - 1))].get());
    fParams.insert(fParams.begin() + std::clamp(idx, 0, GetParamsCount()), std::move(params));
    Renumber();
}

void TDarurIdMIO::RemoveIOParam(int32_t idx) {
    Guard guard(gLock);
    if (idx < 0 || idx >= GetParamsCount()) return;
    fParams.erase(fParams.begin() + idx);
    Renumber();
}

void TDarurIdMIO::MoveIOParam(int32_t From, int32_t To) {
    Guard guard(gLock);
    if (From < 0 || From >= GetParamsCount() || From == To) return;
    std::unique_ptr<TIOParamsVals> params = std::move(fParams[size_t(From)]);
    fParams.erase(fParams.begin() + From);
    fParams.insert(fParams.begin() + std::clamp(To, 0, GetParamsCount()), std::move(params));
    Renumber();
}

// Both image indices of every object follow its position.
void TDarurIdMIO::Renumber() {
    for (size_t i = 0; i < fParams.size(); ++i) {
        fParams[i]->TIFF_ImageIndex = int32_t(i);
        fParams[i]->GIF_ImageIndex = int32_t(i);
    }
}

bool TDarurIdMIO::DoPreviews(int32_t idx, TPreviewParams Pages) {
    TBitmap* picture = fMView ? fMView->GetFBitmap() : nullptr;
    TIOParamsVals* params = GetParams(idx);
    // An index outside the list has no parameters to edit.
    if (!picture || !params) return false;
    bool accepted = false;
    TfIOPreviews* form = IENewMIOPreviews(this, picture, params, Pages, accepted);
    bool ok = false;
    try {
        ok = accepted && form->ShowModal() == mrOk;
    } catch (...) {
        form->Free();
        throw;
    }
    form->Free();
    {
        Guard guard(gLock);
        Renumber();
    }
    Update();
    return ok;
}

void TDarurIdMIO::Update() {
    if (!fMView) return;
    fMView->Update();
    fMView->ImageChange();
}
