// The input/output component: its life, attachments, the operation pattern every load and save follows,
// the alpha-channel handshake, AdjustDPI and the IPTC injection.
#include "imageio/DarurIdIO.h"

#include "imagecore/iebitmap.h"
#include "imagecore/iemask.h"
#include "imagecore/ieresample.h"
#include "imagecore/iestretch.h"
#include "imageio/Jpegfilt.h"
#include "imageio/iedialogslots.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ExtCtrls.h"

namespace imageio::detail {
std::function<std::unique_ptr<TStream>(TStream* File)> SaveStreamWrapper;
} // namespace imageio::detail

TDarurIdIO::TDarurIdIO(TComponent* Owner)
    : TComponent(Owner), fIEBitmap(new TIEBitmap), fPreviewFont(std::make_unique<TFont>()),
      fIOParams(std::make_unique<TIOParamsVals>(this)) {
    if (const auto& make = IEDialogSlots().NewTWainParams) fTWainParams = make(this, false);
}

TDarurIdIO::~TDarurIdIO() {
    ReleaseThreads(true);
    CloseAVIFile();
    // A modeless acquisition still open would call back into a component that is gone.
    AcquireClose();
    if (fAttachedView) fAttachedView->RemoveBitmapChangeEvent(fViewRegistration);
    fIOParams.reset();
    fTWainParams.reset();
    if (fIEBitmapCreated) delete fIEBitmap;
}

// --- attachments ---------------------------------------------------------------------------------------

void TDarurIdIO::DetachView() {
    if (fAttachedView) fAttachedView->RemoveBitmapChangeEvent(fViewRegistration);
    fViewRegistration = -1;
}

// The buffer no longer wraps a framework bitmap that belonged to the view or picture control.
void TDarurIdIO::LetGoOfBitmap() {
    fBitmap = nullptr;
    if (fIEBitmap) fIEBitmap->FreeImage();
}

// A new attachment replaces the view, the picture control and the alpha mask they lent.
void TDarurIdIO::ForgetAttachments() {
    if (fAttachedView) fAttachedView->RemoveFreeNotification(this);
    if (fAttachedTImage) fAttachedTImage->RemoveFreeNotification(this);
    fAttachedView = nullptr;
    fAttachedTImage = nullptr;
    fAlphaMask = nullptr;
}

void TDarurIdIO::SetIEBitmap(TIEBitmap* Value) {
    fBitmap = nullptr;
    if (fIEBitmapCreated) delete fIEBitmap;
    fIEBitmapCreated = false;
    fIEBitmap = Value;
}

void TDarurIdIO::SetAttachedIEBitmap(TIEBitmap* Value) {
    DetachView();
    if (!Value && (fAttachedView || fAttachedTImage)) return;
    SetIEBitmap(Value);
    if (Value) ForgetAttachments();
}

void TDarurIdIO::SetBitmap(TBitmap* Value) {
    fBitmap = Value;
    if (fIEBitmap) fIEBitmap->EncapsulateTBitmap(Value);
}

void TDarurIdIO::SetAttachedBitmap(TBitmap* Value) {
    DetachView();
    if (!Value && (fAttachedView || fAttachedTImage)) return;
    SetBitmap(Value);
    if (Value) ForgetAttachments();
}

void TDarurIdIO::SetAttachedDarurId(TIEView* Value) {
    DetachView();
    ForgetAttachments();
    fAttachedView = Value;
    if (!Value) return LetGoOfBitmap();
    SetBitmap(Value->GetFBitmap());
    Value->FreeNotification(this);
    fViewRegistration = Value->RegisterBitmapChangeEvent(
        [this](TObject* Sender, bool Destroying) { OnBitmapChange(Sender, Destroying); });
    fAlphaMask = Value->GetHasAlphaChannel() ? Value->GetAlphaChannel() : nullptr;
}

void TDarurIdIO::SetAttachedTImage(TImage* Value) {
    DetachView();
    ForgetAttachments();
    fAttachedTImage = Value;
    if (!Value) return LetGoOfBitmap();
    SetBitmap(Value->GetPicture()->GetBitmap());
    Value->FreeNotification(this);
}

// The view is going away, or replaced its framework bitmap.
void TDarurIdIO::OnBitmapChange(TObject*, bool Destroying) {
    if (!fAttachedView) return;
    if (Destroying) {
        fAttachedView = nullptr;
        fViewRegistration = -1;
        fAlphaMask = nullptr;
        return LetGoOfBitmap();
    }
    fBitmap = fAttachedView->GetFBitmap();
    fAlphaMask = fAttachedView->GetHasAlphaChannel() ? fAttachedView->GetAlphaChannel() : nullptr;
}

void TDarurIdIO::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (fAttachedView && fAttachedView == AComponent) {
        // A view that is being freed has run its own destructor by now: its registrations went with it,
        // and only its component part may still be touched.
        if (!AComponent->GetComponentState().contains(csDestroying)) DetachView();
        fViewRegistration = -1;
        fAttachedView = nullptr;
        fAlphaMask = nullptr;
        LetGoOfBitmap();
    } else if (fAttachedTImage && fAttachedTImage == AComponent) {
        fAttachedTImage = nullptr;
        LetGoOfBitmap();
    }
}

TColor TDarurIdIO::GetBackground() const {
    return fAttachedView ? fAttachedView->GetBackground() : fBackground;
}

void TDarurIdIO::SetBackground(TColor Value) {
    if (!fAttachedView) fBackground = Value;
}

void TDarurIdIO::SetPreviewFont(TFont* Value) { fPreviewFont->Assign(Value); }

void TDarurIdIO::AssignParams(TObject* Source) {
    if (auto* io = dynamic_cast<TDarurIdIO*>(Source))
        fIOParams->Assign(io->fIOParams.get());
    else if (auto* params = dynamic_cast<TIOParamsVals*>(Source))
        fIOParams->Assign(params);
}

void TDarurIdIO::Update() {
    if (fAttachedView) {
        fAttachedView->Update();
        fAttachedView->ImageChange();
    } else if (fBitmap) {
        fBitmap->SetModified(true);
    }
}

// --- the operation pattern -----------------------------------------------------------------------------

TProgressRec TDarurIdIO::NewProgress() {
    TProgressRec progress;
    progress.OnProgress = OnProgress;
    progress.Sender = this;
    progress.Aborting = &fAborting;
    return progress;
}

// An attached framework bitmap may have been resized through the framework since the last operation.
void TDarurIdIO::Rewrap() {
    if (fBitmap) fIEBitmap->EncapsulateTBitmap(fBitmap);
}

void TDarurIdIO::FinishWork() {
    if (OnFinishWork) OnFinishWork(this);
}

// OnFinishWork comes last, also when Work raises: the exception then counts as a failed operation (so the
// handler already sees Aborting set) and goes on to the caller.
void TDarurIdIO::WithFinishWork(const std::function<void()>& Work) {
    try {
        Work();
    } catch (...) {
        fAborting = true;
        FinishWork();
        throw;
    }
    FinishWork();
}

void TDarurIdIO::AfterLoad(bool PassDpiToView) {
    if (fAutoAdjustDPI) AdjustDPI();
    if (PassDpiToView && fAttachedView) fAttachedView->SetDPI(fIOParams->DpiX, fIOParams->DpiY);
    Update();
}

// Loads: reset, wrap, forget the last file's information, run the codec with the alpha handshake or with
// only the old alpha channel dropped, then the after-load steps; OnFinishWork comes last, also when the
// codec raised (the exception then goes on to the caller).
void TDarurIdIO::RunLoad(const std::string& FileName, TIEFileTypeCode Type, bool PassDpiToView, TAlpha Alpha,
                         const TAlphaCodec& Codec) {
    fAborting = false;
    TProgressRec progress = NewProgress();
    WithFinishWork([&] {
        if (fIEBitmap) {
            Rewrap();
            fIOParams->ResetInfo();
            RemoveOrFillAlphaChannel();
            if (Alpha == TAlpha::Handshake) {
                TIEMask* previous = GetAlphaChannel();
                TIEMask* mask = previous;
                try {
                    Codec(progress, mask);
                } catch (...) {
                    CheckAlphaChannel(previous, mask);
                    throw;
                }
                if (!fIEBitmapCreated && mask) fIEBitmap->GetAlphaChannel()->CopyFromTIEMask(mask);
                CheckAlphaChannel(previous, mask);
            } else {
                TIEMask* none = nullptr;
                Codec(progress, none);
            }
            fIOParams->FileName = FileName;
            fIOParams->FileType = Type;
            AfterLoad(PassDpiToView);
        }
    });
}

void TDarurIdIO::RunLoadFile(const std::string& FileName, TIEFileTypeCode Type, TAlpha Alpha,
                             const std::function<void(TStream*, TProgressRec&, TIEMask*&)>& Codec) {
    RunLoad(FileName, Type, true, Alpha, [&](TProgressRec& progress, TIEMask*& mask) {
        TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
        Codec(&file, progress, mask);
    });
}

void TDarurIdIO::PrepareForSave() {
    Rewrap();
    const TIEPixelFormat format = fIEBitmap->GetPixelFormat();
    if (format != ie24RGB && format != ie1g) fIEBitmap->SetPixelFormat(ie24RGB);
}

void TDarurIdIO::RunSave(const TCodec& Codec) {
    fAborting = false;
    TProgressRec progress = NewProgress();
    WithFinishWork([&] {
        if (fIEBitmap) {
            PrepareForSave();
            Codec(progress);
        }
    });
}

// A file save writes a temporary file beside the target and renames it over the target only when the
// codec neither raised nor set Aborting, so a failed save leaves the old file byte for byte.
void TDarurIdIO::RunSaveFile(const std::string& FileName,
                             const std::function<void(TStream*, TProgressRec&)>& Codec) {
    RunSave([&](TProgressRec& progress) {
        platform::detail::TReplacingFile target(FileName);
        {
            TFileStream file(target.GetTempName(), fmOpenWrite);
            std::unique_ptr<TStream> wrapped;
            if (imageio::detail::SaveStreamWrapper) wrapped = imageio::detail::SaveStreamWrapper(&file);
            Codec(wrapped ? wrapped.get() : &file, progress);
        }
        if (!fAborting) target.Commit();
    });
}

// --- alpha channel ---------------------------------------------------------------------------------------

void TDarurIdIO::RemoveOrFillAlphaChannel() {
    if (fAttachedView) {
        fAttachedView->RemoveAlphaChannel();
        return;
    }
    if (fAlphaMask) {
        fAlphaMask->AllocateBits(fIEBitmap->GetWidth(), fIEBitmap->GetHeight(), 8);
        fAlphaMask->Fill(255);
    }
    fIEBitmap->RemoveAlphaChannel();
}

TIEMask* TDarurIdIO::GetAlphaChannel() {
    if (fAttachedView)
        fAlphaMask = fAttachedView->GetHasAlphaChannel() ? fAttachedView->GetAlphaChannel() : nullptr;
    return fAlphaMask;
}

// A mask the codec made is handed to a view without an alpha channel, which owns it from then on; one
// that nobody takes is freed.
void TDarurIdIO::CheckAlphaChannel(TIEMask* Previous, TIEMask*& Mask) {
    if (fAttachedView) {
        if (Mask && !fAttachedView->GetHasAlphaChannel()) {
            fAttachedView->SetAlphaChannel(Mask);
            fAlphaMask = Mask;
            Mask = nullptr;
            return;
        }
        if (!Mask && fAttachedView->GetHasAlphaChannel()) fAttachedView->RemoveAlphaChannel();
    }
    if (Mask && Mask != Previous) {
        delete Mask;
        Mask = nullptr;
    }
}

void TDarurIdIO::WithSaveMask(const std::function<void(TIEMask*)>& Writer) {
    if (!fIEBitmapCreated && fIEBitmap->GetHasAlphaChannel()) {
        TIEMask mask;
        fIEBitmap->GetAlphaChannel()->CopyToTIEMask(&mask);
        Writer(&mask);
    } else {
        Writer(GetAlphaChannel());
    }
}

// --- AdjustDPI and the IPTC injection ---------------------------------------------------------------------

void TDarurIdIO::AdjustDPI() {
    TIOParamsVals& p = *fIOParams;
    if (p.DpiX == p.DpiY || p.DpiX <= 0 || p.DpiY <= 0 || !fIEBitmap) return;
    Rewrap();
    int32_t width = p.Width, height = p.Height;
    if (p.Height < p.Width) {
        height = int32_t(Trunc(double(p.Height) / p.DpiY * p.DpiX));
        p.DpiY = p.DpiX;
        p.Height = height;
    } else {
        width = int32_t(Trunc(double(p.Width) / p.DpiX * p.DpiY));
        p.DpiX = p.DpiY;
        p.Width = width;
    }
    if (width <= 0 || height <= 0 || fIEBitmap->GetWidth() == 0 || fIEBitmap->GetHeight() == 0) return;
    std::unique_ptr<TIEBitmap> alphaCopy;
    if (!fIEBitmapCreated && fIEBitmap->GetHasAlphaChannel()) {
        alphaCopy = std::make_unique<TIEBitmap>();
        alphaCopy->Assign(fIEBitmap->GetAlphaChannel());
    }
    TIEBitmap resized;
    if (fFilteredAdjustDPI) {
        resized.Allocate(width, height, ie24RGB);
        if (fIEBitmap->GetPixelFormat() != ie24RGB) fIEBitmap->SetPixelFormat(ie24RGB);
        _ResampleEx(fIEBitmap, &resized, rfFastLinear, nullptr, nullptr);
    } else {
        resized.Allocate(width, height, fIEBitmap->GetPixelFormat());
        _IEBmpStretchEx(fIEBitmap, &resized);
    }
    fIEBitmap->Assign(&resized);
    if (alphaCopy) {
        _IEBmpStretchEx(alphaCopy.get(), fIEBitmap->GetAlphaChannel());
    } else if (TIEMask* mask = GetAlphaChannel()) {
        if (mask->GetFull()) {
            mask->AllocateBits(width, height, 8);
            mask->Fill(255);
        } else {
            TIEMask scaled;
            scaled.AllocateBits(width, height, 8);
            _ResampleAlpha(mask, &scaled, rfFastLinear);
            mask->Assign(&scaled);
        }
    }
}

bool TDarurIdIO::InjectJpegIPTCStream(TStream* InStream, TStream* OutStream) {
    return IEJpegInjectIPTC(InStream, OutStream, fIOParams->IPTC_Info.get());
}

bool TDarurIdIO::InjectJpegIPTC(const std::string& FileName) {
    bool injected = false;
    WithFinishWork([&] {
        TMemoryStream out;
        {
            TFileStream in(FileName, fmOpenRead | fmShareDenyWrite);
            injected = InjectJpegIPTCStream(&in, &out);
        }
        // Written beside the picture and renamed over it; a failure names the picture.
        if (injected) out.SaveToFile(FileName);
    });
    return injected;
}
