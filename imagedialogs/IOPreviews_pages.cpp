// The save-parameters dialog's pages: the working copy loaded from the parameters and shown in the
// active page, the handlers that change it as the user edits, the colour panels, the lock, and OK and
// Apply writing it back. The handlers do nothing while the dialog fills its own controls (ready clear).
#include <span>

#include "imagecore/iepixel.h"
#include "imagedialogs/DarurIdPaletteDialog.h"
#include "imagedialogs/IOPreviews.h"
#include "imagedialogs/IOPreviewsDepths.h"
#include "imageview/DarurIdView.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"

namespace {

using iopreviews::DepthOf;
using iopreviews::TDepth;
using iopreviews::kBmpColors;
using iopreviews::kPcxColors;
using iopreviews::kPngColors;
using iopreviews::kTiffColors;
using iopreviews::kTiffSimplifiedColors;

// The simplified TIFF page's compression items and the compressions they stand for.
constexpr TIOTIFFCompression kTiffSimplifiedCompressions[] = {
    ioTIFF_UNCOMPRESSED, ioTIFF_CCITT1D, ioTIFF_G3FAX1D, ioTIFF_G3FAX2D, ioTIFF_G4FAX, ioTIFF_LZW, ioTIFF_PACKBITS};
// The item shown for each compression ordinal (the kinds the page has no item for show "Uncompressed").
constexpr int32_t kTiffSimplifiedItemOf[] = {0, 1, 2, 3, 4, 5, 0, 0, 6, 0};

// True for the compressions from ioTIFF_CCITT1D to ioTIFF_G4FAX by ordinal, the fax codings that
// the simplified page pairs with 1-bit black-is-zero pictures.
bool IsCCITT(int32_t Compression) { return Compression >= ioTIFF_CCITT1D && Compression <= ioTIFF_G4FAX; }

// Maps the parameters' depth to a kBmpColors item: 1, 4 or 8 bits of one sample give items 0 to 2,
// and 5 or 8 bits of three samples give items 3 and 4. Any other depth keeps Previous, so the
// working copy's last choice survives a depth the list has no item for. For example, 5 bits with 3
// samples gives item 3.
int32_t BmpColorsIndex(const TIOParamsVals& P, int32_t Previous) {
    if (P.SamplesPerPixel == 1) {
        if (P.BitsPerSample == 1) return 0;
        if (P.BitsPerSample == 4) return 1;
        if (P.BitsPerSample == 8) return 2;
    } else if (P.SamplesPerPixel == 3) {
        if (P.BitsPerSample == 5) return 3;
        if (P.BitsPerSample == 8) return 4;
    }
    return Previous;
}

// Any three-sample depth gives item 3, which is (8, 3) in kPcxColors. One-sample depths reuse the
// BMP mapping, which works because the first three items of both tables match. Other sample counts
// keep Previous.
int32_t PcxColorsIndex(const TIOParamsVals& P, int32_t Previous) {
    if (P.SamplesPerPixel == 3) return 3;
    return P.SamplesPerPixel == 1 ? BmpColorsIndex(P, Previous) : Previous;
}

// Gives a kPngColors item. Any depth with more than one sample gives 2, 1-bit grey gives 0, and
// every other grey gives 1. A 4-bit grey picture therefore shows item 1 and is written back as 8
// bits. The TGA list uses the same mapping.
int32_t PngColorsIndex(const TIOParamsVals& P) {
    if (P.SamplesPerPixel != 1) return 2;
    return P.BitsPerSample == 1 ? 0 : 1;
}

// The item of a colours list for one sample of Bits (1, 2 to 4, 5 to 8, 16); -1 for other depths.
int32_t GreyItem(int32_t Bits) {
    // The example items are 1 bit to item 0, 3 bits to item 1, 6 bits to item 2 and 16 bits to
    // item 3. Callers leave the list unchanged on -1.
    if (Bits == 1) return 0;
    if (Bits >= 2 && Bits <= 4) return 1;
    if (Bits >= 5 && Bits <= 8) return 2;
    if (Bits == 16) return 3;
    return -1;
}

// An index outside the list writes neither.
template <size_t N> void WriteDepth(const TDepth (&Table)[N], int32_t Index, TIOParamsVals& P) {
    // The parameters' own depth is the fallback, so an unknown index writes the pair back
    // unchanged.
    const TDepth d = DepthOf(Table, Index, {P.BitsPerSample, P.SamplesPerPixel});
    P.BitsPerSample = d.Bits;
    P.SamplesPerPixel = d.Samples;
}

// Text that is empty or not a whole number gives Default.
int32_t Number(TEdit* Edit, int32_t Default) { return StrToIntDef(Edit->GetText(), Default); }

void ShowNumber(TEdit* Edit, int32_t Value) { Edit->SetText(IntToStr(Value)); }

void ShowNumber(TEdit* Edit, TUpDown* UpDown, int32_t Value) {
    // The up-down is positioned before the edit's text is set, so both show Value.
    UpDown->SetPosition(Value);
    ShowNumber(Edit, Value);
}

// The item of the list, clamped so that a value outside it selects nothing.
void ShowItem(TComboBox* Box, int32_t Index) {
    // Without the bounds check, a stored value beyond the list, such as a parameter that has no
    // item, would be handed to SetItemIndex as is.
    Box->SetItemIndex(Index >= 0 && Index < Box->GetItems()->GetCount() ? Index : -1);
}

} // namespace

// Every format's fields are overwritten from fParams, so working values that were never written
// back are dropped. fParams must be set.
void TfIOPreviews::ResetParameters() {
    const TIOParamsVals& p = *fParams;
    TWorking& w = fWork;
    w.JpegQuality = p.JPEG_Quality;
    w.JpegColorSpace = p.JPEG_ColorSpace;
    // A DCT method beyond ioJPEG_FLOAT has no list item, so the previous working value is kept.
    if (p.JPEG_DCTMethod <= ioJPEG_FLOAT) w.JpegDCTMethod = p.JPEG_DCTMethod;
    w.JpegOptimalHuffman = p.JPEG_OptimalHuffman;
    w.JpegSmooth = p.JPEG_Smooth;
    w.JpegProgressive = p.JPEG_Progressive;
    w.J2000Rate = p.J2000_Rate;
    w.J2000ColorSpace = p.J2000_ColorSpace;
    w.TiffCompression = p.TIFF_Compression;
    w.TiffImageIndex = p.TIFF_ImageIndex;
    w.TiffPhotometric = p.TIFF_PhotometInterpret;
    w.TiffXPos = p.TIFF_XPos;
    w.TiffYPos = p.TIFF_YPos;
    w.TiffDocumentName = p.TIFF_DocumentName;
    w.TiffImageDescription = p.TIFF_ImageDescription;
    w.TiffPageName = p.TIFF_PageName;
    w.TiffPageNumber = p.TIFF_PageNumber;
    w.TiffPageCount = p.TIFF_PageCount;
    w.TiffBits = p.BitsPerSample;
    w.TiffSamples = p.SamplesPerPixel;
    w.TiffLZWDecomp = p.TIFF_LZWDecompFunc;
    w.TiffLZWComp = p.TIFF_LZWCompFunc;
    w.GifImageIndex = p.GIF_ImageIndex;
    w.GifXPos = p.GIF_XPos;
    w.GifYPos = p.GIF_YPos;
    w.GifDelayTime = p.GIF_DelayTime;
    w.GifTransparent = p.GIF_FlagTranspColor;
    w.GifTranspColor = p.GIF_TranspColor;
    w.GifInterlaced = p.GIF_Interlaced;
    w.GifBackground = p.GIF_Background;
    // GIF and TIFF each take their own copy of the shared BitsPerSample, so editing one page's
    // depth does not move the other's.
    w.GifBits = p.BitsPerSample;
    w.GifLZWDecomp = p.GIF_LZWDecompFunc;
    w.GifLZWComp = p.GIF_LZWCompFunc;
    w.BmpCompression = p.BMP_Compression;
    // The previous item is passed so that a depth with no item keeps the last choice.
    w.BmpColors = BmpColorsIndex(p, w.BmpColors);
    w.PcxCompression = p.PCX_Compression;
    w.PcxColors = PcxColorsIndex(p, w.PcxColors);
    w.PngColors = PngColorsIndex(p);
    w.PngInterlaced = p.PNG_Interlaced;
    w.PngBackground = p.PNG_Background;
    w.PngFilter = p.PNG_Filter;
    w.PngCompression = p.PNG_Compression;
    // TGA's colours list uses the PNG mapping: item 0 is 1-bit, item 1 is 8-bit grey and item 2 is
    // 8-bit RGB.
    w.TgaColors = PngColorsIndex(p);
    w.TgaBackground = p.TGA_Background;
    w.TgaCompressed = p.TGA_Compressed;
    w.TgaImageName = p.TGA_ImageName;
    w.TgaDescription = p.TGA_Descriptor;
}

// Step 4 of showing the parameters: the colours follow the depth, then the photometric interpretation.
void TfIOPreviews::ApplyTiffColors() {
    // The depth is shown first and the photometric switch may override it. This relies on
    // ComboBox3 having already been set from the working copy, which ApplyParameters does before
    // calling here.
    const TWorking& w = fWork;
    if (w.TiffSamples == 1) {
        // For example, one sample of 8 bits selects item 2. Other depths leave the list as it was.
        if (const int32_t item = GreyItem(w.TiffBits); item >= 0) ComboBox4->SetItemIndex(item);
    } else if (w.TiffSamples == 3 && w.TiffBits == 8) {
        ComboBox4->SetItemIndex(4);
    }
    switch (ComboBox3->GetItemIndex()) {
    case ioTIFF_CMYK:
    case ioTIFF_YCBCR:
    // Colour spaces other than grey or palette always show item 4, the 8-bit three-sample entry.
    case ioTIFF_CIELAB: ComboBox4->SetItemIndex(4); break;
    case ioTIFF_WHITEISZERO:
    // Grey interpretations show 1-bit as item 0 and anything else as the 8-bit grey item.
    case ioTIFF_BLACKISZERO: ComboBox4->SetItemIndex(w.TiffBits == 1 ? 0 : 2); break;
    default:
        // Under RGB, palette or any other interpretation, the 1-bit item is replaced by item 4.
        if (ComboBox4->GetItemIndex() == 0) ComboBox4->SetItemIndex(4);
        break;
    }
}

void TfIOPreviews::ApplyTiffSimplified() {
    TWorking& w = fWork;
    // The compression ordinal indexes kTiffSimplifiedItemOf. Ordinal 8 shows item 6, which stands
    // for ioTIFF_PACKBITS, and ordinals beyond the table show item 0 (uncompressed).
    ComboBox16->SetItemIndex(w.TiffCompression < std::size(kTiffSimplifiedItemOf)
                                 ? kTiffSimplifiedItemOf[w.TiffCompression]
                                 : 0);
    // This changes the working copy itself, not only the display: a fax coding is stored as one
    // sample of 1 bit. On OK this reaches the parameters.
    if (IsCCITT(w.TiffCompression)) w.TiffBits = w.TiffSamples = 1;
    if (w.TiffSamples == 1) {
        if (const int32_t item = GreyItem(w.TiffBits); item >= 0) ComboBox17->SetItemIndex(item);
    } else if (w.TiffSamples == 3 && w.TiffBits == 8) {
        // On the simplified list, item 3 is the 8-bit three-sample entry, because that list has no
        // 16-bit item.
        ComboBox17->SetItemIndex(3);
    }
}

void TfIOPreviews::ApplyParameters() {
    // While fReady is clear, the change handlers fired by setting the controls below return at
    // once, so filling the page cannot feed back into the working copy or start a preview.
    fReady = false;
    TBitmap* source = DarurId1->GetBitmap();
    const int64_t b = source->GetPixelFormat() == pf1bit ? 1 : 24;
    // Each row is padded to a multiple of 32 bits. A 24-bit picture 100 wide and 10 high takes
    // (2400+31)/32 = 75 words, which is 300 bytes a row and 3000 bytes in all. At 1 bit the same
    // picture takes 4 words, 16 bytes a row and 160 bytes.
    const int64_t size = int64_t(source->GetHeight()) * ((b * source->GetWidth() + 31) / 32) * 4;
    const TTabSheet* page = PageControl1->GetActivePage();
    // Only the active page's labels are updated, and nothing is shown when no page is active.
    if (page) OriginalSizeLabel(page)->SetCaption(IntToStr(size) + " bytes");
    const TWorking& w = fWork;
    if (page == TabSheetJPEG1) {
        ShowNumber(Edit22, w.JpegQuality);
        TrackBar13->SetPosition(w.JpegQuality);
        ShowItem(ComboBox13, w.JpegColorSpace);
        ShowItem(ComboBox1, w.JpegDCTMethod);
        CheckBox2->SetChecked(w.JpegOptimalHuffman);
        ShowNumber(Edit23, UpDown11, w.JpegSmooth);
        CheckBox3->SetChecked(w.JpegProgressive);
    } else if (page == TabSheetJPEG2) {
        ShowNumber(Edit16, w.JpegQuality);
        TrackBar2->SetPosition(w.JpegQuality);
    } else if (page == TabSheetJ20001) {
        // The rate is shown in thousandths, so 0.25 appears as 250 in the edit and on the track
        // bar.
        ShowNumber(Edit15, Round(w.J2000Rate * 1000));
        TrackBar1->SetPosition(Round(w.J2000Rate * 1000));
        ShowItem(ComboBox15, w.J2000ColorSpace);
    } else if (page == TabSheetTIFF1) {
        ShowItem(ComboBox2, w.TiffCompression);
        ShowNumber(Edit1, UpDown1, w.TiffImageIndex);
        ShowItem(ComboBox3, w.TiffPhotometric);
        ShowNumber(Edit2, w.TiffXPos);
        ShowNumber(Edit3, w.TiffYPos);
        Edit4->SetText(w.TiffDocumentName);
        Edit5->SetText(w.TiffImageDescription);
        Edit6->SetText(w.TiffPageName);
        ShowNumber(Edit7, w.TiffPageNumber);
        ShowNumber(Edit8, w.TiffPageCount);
        ApplyTiffColors();
    } else if (page == TabSheetTIFF2) {
        ApplyTiffSimplified();
    } else if (page == TabSheetGIF1) {
        // The GIF list's items start at 1 bit, so 8 bits selects item 7.
        ShowItem(ComboBox5, w.GifBits - 1);
        ShowNumber(Edit9, UpDown2, w.GifImageIndex);
        ShowNumber(Edit10, w.GifXPos);
        ShowNumber(Edit11, w.GifYPos);
        ShowNumber(Edit12, w.GifDelayTime);
        CheckBox4->SetChecked(w.GifTransparent);
        // The transparent colour's label and panel are enabled only while transparency is on.
        LabelNamed("Label34")->SetEnabled(w.GifTransparent);
        Panel3->SetEnabled(w.GifTransparent);
        Panel3->SetColor(TRGB2TColor(w.GifTranspColor));
        CheckBox5->SetChecked(w.GifInterlaced);
        Panel4->SetColor(TRGB2TColor(w.GifBackground));
    } else if (page == TabSheetGIF2) {
        ShowItem(ComboBox18, w.GifBits - 1);
    } else if (page == TabSheetBMP1) {
        ShowItem(ComboBox6, w.BmpCompression);
        ShowItem(ComboBox7, w.BmpColors);
    } else if (page == TabSheetPCX1) {
        ShowItem(ComboBox8, w.PcxCompression);
        ShowItem(ComboBox9, w.PcxColors);
    } else if (page == TabSheetPNG1) {
        ShowItem(ComboBox10, w.PngColors);
        CheckBox6->SetChecked(w.PngInterlaced);
        Panel1->SetColor(TRGB2TColor(w.PngBackground));
        ShowItem(ComboBox11, w.PngFilter);
        ShowItem(ComboBox12, w.PngCompression);
    } else if (page == TabSheetTGA1) {
        ShowItem(ComboBox14, w.TgaColors);
        Panel5->SetColor(TRGB2TColor(w.TgaBackground));
        CheckBox1->SetChecked(w.TgaCompressed);
        Edit13->SetText(w.TgaImageName);
        Edit14->SetText(w.TgaDescription);
    }
    fReady = true;
}

void TfIOPreviews::LockedPreview() {
    // With the lock up, edits only change the working copy. Button3 then runs the preview by hand.
    if (!SpeedButton1->GetDown()) return;
    Preview();
    DarurId2->Repaint();
}

// Clearing fReady stops handlers that fire during the switch from reading the new page's controls
// before they are filled.
void TfIOPreviews::PageControl1Changing(TObject*, bool&) { fReady = false; }

void TfIOPreviews::PageControl1Change(TObject*) {
    fReady = true;
    // The new page starts from the parameters, not from unsaved edits. Apply is disabled because
    // the working copy now matches the parameters.
    ResetParameters();
    ApplyParameters();
    Preview();
    Button4->SetEnabled(false);
}

void TfIOPreviews::Edit22Change(TObject*) {
    if (!fReady) return;
    // A non-numeric quality reads as 50. The smooth edit is compared too, so a smoothing change
    // entered here also reaches the working copy.
    const int32_t quality = Number(Edit22, 50), smooth = Number(Edit23, 0);
    if (quality != fWork.JpegQuality || smooth != fWork.JpegSmooth) {
        TrackBar13->SetPosition(quality);
        // The handler is called directly so that all of the page's controls are read in one place.
        TrackBar13Change(TrackBar13);
    }
    Button4->SetEnabled(true);
}

void TfIOPreviews::TrackBar13Change(TObject*) {
    if (!fReady) return;
    TWorking& w = fWork;
    const int32_t smooth = Number(Edit23, 0);
    const int32_t quality = TrackBar13->GetPosition(), space = ComboBox13->GetItemIndex(),
                  dct = ComboBox1->GetItemIndex();
    const bool huffman = CheckBox2->GetChecked(), progressive = CheckBox3->GetChecked();
    // Returning when nothing differs also stops the loop: the ShowNumber below fires Edit22Change,
    // which finds the quality already stored and does not call back.
    if (quality == w.JpegQuality && space == w.JpegColorSpace && dct == w.JpegDCTMethod &&
        huffman == w.JpegOptimalHuffman && smooth == w.JpegSmooth && progressive == w.JpegProgressive)
        return;
    w.JpegQuality = quality;
    w.JpegColorSpace = space;
    w.JpegDCTMethod = dct;
    w.JpegOptimalHuffman = huffman;
    w.JpegSmooth = smooth;
    w.JpegProgressive = progressive;
    ShowNumber(Edit22, quality);
    LockedPreview();
    Button4->SetEnabled(true);
}

void TfIOPreviews::Edit16Change(TObject*) {
    if (!fReady) return;
    const int32_t quality = Number(Edit16, 50);
    if (quality != fWork.JpegQuality) {
        TrackBar2->SetPosition(quality);
        TrackBar2Change(TrackBar2);
    }
    Button4->SetEnabled(true);
}

void TfIOPreviews::TrackBar2Change(TObject*) {
    // The equality test ends the loop with Edit16Change, which the ShowNumber below triggers.
    if (!fReady || TrackBar2->GetPosition() == fWork.JpegQuality) return;
    fWork.JpegQuality = TrackBar2->GetPosition();
    ShowNumber(Edit16, fWork.JpegQuality);
    LockedPreview();
    Button4->SetEnabled(true);
}

void TfIOPreviews::Edit15Change(TObject*) {
    if (!fReady) return;
    // The edit holds thousandths, and text that is not a number reads as 1000, a rate of 1.0. For
    // example, "250" gives 0.25.
    const double rate = Number(Edit15, 1000) / 1000.0;
    if (rate != fWork.J2000Rate) {
        TrackBar1->SetPosition(Round(rate * 1000));
        TrackBar1Change(TrackBar1);
    }
    Button4->SetEnabled(true);
}

void TfIOPreviews::TrackBar1Change(TObject*) {
    if (!fReady) return;
    TWorking& w = fWork;
    const double rate = TrackBar1->GetPosition() / 1000.0;
    // The colour-space list is checked here as well, so its changes reach the working copy through
    // this handler.
    if (rate == w.J2000Rate && ComboBox15->GetItemIndex() == w.J2000ColorSpace) return;
    w.J2000Rate = rate;
    ShowNumber(Edit15, Round(rate * 1000));
    w.J2000ColorSpace = ComboBox15->GetItemIndex();
    LockedPreview();
    Button4->SetEnabled(true);
}

void TfIOPreviews::StoreTiffCoding(int32_t Compression, int32_t Photometric, int32_t Bits, int32_t Samples) {
    TWorking& w = fWork;
    // The preview runs only when the coding actually changes. Edits to the text fields, names or
    // positions do not redraw the preview.
    if (Compression == w.TiffCompression && Photometric == w.TiffPhotometric && Bits == w.TiffBits &&
        Samples == w.TiffSamples)
        return;
    // The compression and photometric values are stored as bytes, so they must fit 0 to 255.
    w.TiffCompression = uint8_t(Compression);
    w.TiffPhotometric = uint8_t(Photometric);
    w.TiffBits = Bits;
    w.TiffSamples = Samples;
    LockedPreview();
}

// This handler is shared by the full TIFF page's controls. Sender tells whether the photometric
// list or the colours list moved, and each pulls the other into agreement before everything is
// stored.
void TfIOPreviews::ComboBox2Click(TObject* Sender) {
    if (!fReady) return;
    TWorking& w = fWork;
    const int32_t colors = ComboBox4->GetItemIndex();
    // Picking an interpretation moves the colours list: grey keeps 1-bit but otherwise shows
    // 8-bit, colour spaces show 8-bit RGB, and palette shows item 2.
    if (Sender == ComboBox3) {
        switch (ComboBox3->GetItemIndex()) {
        case ioTIFF_WHITEISZERO:
        case ioTIFF_BLACKISZERO:
            if (colors != 0) ComboBox4->SetItemIndex(2);
            break;
        case ioTIFF_RGB:
        case ioTIFF_CMYK:
        case ioTIFF_YCBCR:
        case ioTIFF_CIELAB: ComboBox4->SetItemIndex(4); break;
        case ioTIFF_RGBPALETTE: ComboBox4->SetItemIndex(2); break;
        default: break;
        }
    } else if (Sender == ComboBox4) {
        const int32_t photometric = ComboBox3->GetItemIndex();
        // Picking colours moves the interpretation: 1-bit outside the grey kinds becomes
        // black-is-zero, and items 1 and 2 become palette when they do not fit the current
        // interpretation.
        if (colors == 0 && photometric > ioTIFF_BLACKISZERO) ComboBox3->SetItemIndex(ioTIFF_BLACKISZERO);
        else if (colors == 1) ComboBox3->SetItemIndex(ioTIFF_RGBPALETTE);
        else if (colors == 2 && (photometric == ioTIFF_RGB || photometric > ioTIFF_RGBPALETTE))
            ComboBox3->SetItemIndex(ioTIFF_RGBPALETTE);
    }
    // A list showing no item keeps the working value (parameters the lists have no item for).
    const int32_t compression = ComboBox2->GetItemIndex() >= 0 ? ComboBox2->GetItemIndex() : w.TiffCompression;
    const int32_t photometric = ComboBox3->GetItemIndex() >= 0 ? ComboBox3->GetItemIndex() : w.TiffPhotometric;
    TDepth depth = DepthOf(kTiffColors, ComboBox4->GetItemIndex(), {w.TiffBits, w.TiffSamples});
    // CMYK is stored as four 8-bit samples, a depth that no colours item stands for.
    if (photometric == ioTIFF_CMYK) depth = {8, 4};
    StoreTiffCoding(compression, photometric, depth.Bits, depth.Samples);
    // Positions and page numbers that are not whole numbers are stored as 0.
    w.TiffImageIndex = Number(Edit1, 0);
    w.TiffXPos = Number(Edit2, 0);
    w.TiffYPos = Number(Edit3, 0);
    w.TiffPageNumber = Number(Edit7, 0);
    w.TiffPageCount = Number(Edit8, 0);
    w.TiffDocumentName = Edit4->GetText();
    w.TiffImageDescription = Edit5->GetText();
    w.TiffPageName = Edit6->GetText();
    Button4->SetEnabled(true);
}

// This handler is shared by the simplified TIFF page's two lists. It starts from the working
// coding and changes only what the moved list controls.
void TfIOPreviews::ComboBox16Change(TObject* Sender) {
    if (!fReady) return;
    TWorking& w = fWork;
    int32_t compression = w.TiffCompression, photometric = w.TiffPhotometric;
    TDepth depth{w.TiffBits, w.TiffSamples};
    if (Sender == ComboBox16) {
        const int32_t item = ComboBox16->GetItemIndex();
        if (item >= 0 && item < int32_t(std::size(kTiffSimplifiedCompressions)))
            compression = kTiffSimplifiedCompressions[item];
        // A fax coding forces the 1-bit item, one sample of 1 bit and black-is-zero, the only form
        // these codings are given here.
        if (IsCCITT(compression) && item >= 0) {
            ComboBox17->SetItemIndex(0);
            depth = {1, 1};
            photometric = ioTIFF_BLACKISZERO;
        }
    } else if (Sender == ComboBox17) {
        depth = DepthOf(kTiffSimplifiedColors, ComboBox17->GetItemIndex(), depth);
        // A depth above 1 bit with no compression or a fax coding moves the compression list to
        // item 0 and stores the picture uncompressed.
        if (depth.Bits > 1 && (compression == ioTIFF_UNCOMPRESSED || IsCCITT(compression))) {
            ComboBox16->SetItemIndex(0);
            compression = ioTIFF_UNCOMPRESSED;
        }
    }
    StoreTiffCoding(compression, photometric, depth.Bits, depth.Samples);
    Button4->SetEnabled(true);
}

void TfIOPreviews::ComboBox5Click(TObject*) {
    if (!fReady) return;
    TWorking& w = fWork;
    // The item is the bit count minus 1, so item 3 gives 4 bits. With no item selected, the stored
    // bits are kept.
    const int32_t bits = ComboBox5->GetItemIndex() >= 0 ? ComboBox5->GetItemIndex() + 1 : w.GifBits;
    if (bits != w.GifBits || CheckBox5->GetChecked() != w.GifInterlaced) {
        w.GifBits = bits;
        w.GifInterlaced = CheckBox5->GetChecked();
        LockedPreview();
    }
    // The remaining GIF fields are stored on every call but start no preview.
    w.GifImageIndex = Number(Edit9, 0);
    w.GifXPos = Number(Edit10, 0);
    w.GifYPos = Number(Edit11, 0);
    w.GifDelayTime = Number(Edit12, 0);
    w.GifTransparent = CheckBox4->GetChecked();
    LabelNamed("Label34")->SetEnabled(w.GifTransparent);
    Panel3->SetEnabled(w.GifTransparent);
    w.GifInterlaced = CheckBox5->GetChecked();
    Button4->SetEnabled(true);
}

void TfIOPreviews::ComboBox18Change(TObject*) {
    if (!fReady) return;
    if (ComboBox18->GetItemIndex() >= 0 && ComboBox18->GetItemIndex() + 1 != fWork.GifBits) {
        fWork.GifBits = ComboBox18->GetItemIndex() + 1;
        LockedPreview();
    }
    Button4->SetEnabled(true);
}

namespace {
// The BMP and PCX pages: a compression list and a colours list.
bool StoreCompressionAndColors(TComboBox* Compression, TComboBox* Colors, uint8_t& WorkCompression,
                               int32_t& WorkColors) {
    // The compression is stored as 0 for item 0 and 1 for any other item. It returns whether the
    // caller should run the preview.
    const int32_t compression = Compression->GetItemIndex(), colors = Colors->GetItemIndex();
    if (colors == WorkColors && compression == WorkCompression) return false;
    WorkColors = colors;
    WorkCompression = compression != 0 ? 1 : 0;
    return true;
}
} // namespace

void TfIOPreviews::ComboBox6Change(TObject*) {
    if (!fReady) return;
    if (StoreCompressionAndColors(ComboBox6, ComboBox7, fWork.BmpCompression, fWork.BmpColors)) LockedPreview();
    Button4->SetEnabled(true);
}

void TfIOPreviews::ComboBox8Change(TObject*) {
    if (!fReady) return;
    if (StoreCompressionAndColors(ComboBox8, ComboBox9, fWork.PcxCompression, fWork.PcxColors)) LockedPreview();
    Button4->SetEnabled(true);
}

void TfIOPreviews::ComboBox10Change(TObject*) {
    if (!fReady) return;
    TWorking& w = fWork;
    const int32_t colors = ComboBox10->GetItemIndex(), filter = ComboBox11->GetItemIndex(),
                  compression = ComboBox12->GetItemIndex();
    const bool interlaced = CheckBox6->GetChecked();
    // The PNG colours, filter, compression and interlace are compared together, so one handler
    // serves all four controls.
    if (colors != w.PngColors || interlaced != w.PngInterlaced || filter != w.PngFilter ||
        compression != w.PngCompression) {
        w.PngColors = colors;
        w.PngInterlaced = interlaced;
        w.PngFilter = filter;
        w.PngCompression = compression;
        LockedPreview();
    }
    Button4->SetEnabled(true);
}

void TfIOPreviews::ComboBox14Click(TObject*) {
    if (!fReady) return;
    TWorking& w = fWork;
    if (ComboBox14->GetItemIndex() != w.TgaColors || CheckBox1->GetChecked() != w.TgaCompressed) {
        w.TgaColors = ComboBox14->GetItemIndex();
        w.TgaCompressed = CheckBox1->GetChecked();
        LockedPreview();
    }
    // The names are stored on every call but start no preview.
    w.TgaImageName = Edit13->GetText();
    w.TgaDescription = Edit14->GetText();
    Button4->SetEnabled(true);
}

void TfIOPreviews::PickPanelColor(TPanel* Panel, int32_t NumCol) {
    // The palette comes from the preview's own parameters, so the palette dialog appears only
    // after a preview has produced a colour map.
    const TIOParamsVals& p = fPreviewIO->GetIOParams();
    if (p.ColorMap && p.ColorMapCount > 0) {
        auto* dialog = new TDarurIdPaletteDialog(this);
        // At most the palette's own entries: a count asked for beyond them would show what is not the palette.
        dialog->SetPalette(std::span<const TRGB>(p.ColorMap.get(), size_t(p.ColorMapCount)), NumCol);
        dialog->CancelButton->SetCaption(fCancelCaption);
        // If the dialog is cancelled the panel keeps its colour. Callers then read the panel back,
        // so cancelling leaves the working colour as it was.
        if (dialog->Execute()) Panel->SetColor(dialog->ChosenColor);
        dialog->Free();
    } else {
        ColorDialog1->SetColor(Panel->GetColor());
        if (ColorDialog1->Execute()) Panel->SetColor(ColorDialog1->GetColor());
    }
}

void TfIOPreviews::Panel3Click(TObject*) {
    // A GIF of n bits has 1 << n palette entries, so 4 bits offers 16 colours. Bit counts outside
    // 1 to 8 offer 256.
    PickPanelColor(Panel3, fWork.GifBits >= 1 && fWork.GifBits <= 8 ? 1 << fWork.GifBits : 256);
    fWork.GifTranspColor = TColor2TRGB(Panel3->GetColor());
    Button4->SetEnabled(true);
}

void TfIOPreviews::Panel4Click(TObject*) {
    PickPanelColor(Panel4, fWork.GifBits >= 1 && fWork.GifBits <= 8 ? 1 << fWork.GifBits : 256);
    fWork.GifBackground = TColor2TRGB(Panel4->GetColor());
    Button4->SetEnabled(true);
}

void TfIOPreviews::Panel1Click(TObject*) {
    const TIOParamsVals& p = fPreviewIO->GetIOParams();
    // The entry count comes from _GetNumCol for the preview's depth, not from the working copy's
    // colours item.
    PickPanelColor(Panel1, _GetNumCol(p.BitsPerSample, p.SamplesPerPixel));
    fWork.PngBackground = TColor2TRGB(Panel1->GetColor());
    Button4->SetEnabled(true);
}

void TfIOPreviews::Panel5Click(TObject*) {
    const TIOParamsVals& p = fPreviewIO->GetIOParams();
    PickPanelColor(Panel5, _GetNumCol(p.BitsPerSample, p.SamplesPerPixel));
    fWork.TgaBackground = TColor2TRGB(Panel5->GetColor());
    Button4->SetEnabled(true);
}

void TfIOPreviews::SpeedButton1Click(TObject*) {
    // Pressing the lock previews at once, so the result view matches the current parameters before
    // later edits start their own previews.
    if (SpeedButton1->GetDown()) Preview();
    Button3->SetEnabled(!SpeedButton1->GetDown());
}

void TfIOPreviews::Button3Click(TObject*) { Preview(); }

void TfIOPreviews::DarurId1ViewChange(TObject*, int32_t) {
    // The zoom and the view position are set between LockPaint and UnLockPaint. This keeps the
    // result view showing the same part of the picture at the same scale as the source view.
    DarurId2->LockPaint();
    DarurId2->SetZoom(DarurId1->GetZoom());
    DarurId2->SetViewXY(DarurId1->GetViewX(), DarurId1->GetViewY());
    DarurId2->UnLockPaint();
}

void TfIOPreviews::Button1Click(TObject*) { WriteParameters(); }

void TfIOPreviews::Button4Click(TObject*) {
    // Apply stays disabled until the next edit enables it again.
    WriteParameters();
    Button4->SetEnabled(false);
}

// This writes JPEG fields only. The preview uses it too, so the preview and a save see the same
// values.
void TfIOPreviews::WriteJpeg(TIOParamsVals& P) const {
    const TWorking& w = fWork;
    P.JPEG_Quality = w.JpegQuality;
    P.JPEG_ColorSpace = TIOJPEGColorspace(w.JpegColorSpace);
    // Only the three methods the list offers are written.
    if (w.JpegDCTMethod >= 0 && w.JpegDCTMethod <= ioJPEG_FLOAT) P.JPEG_DCTMethod = TIOJPEGDctMethod(w.JpegDCTMethod);
    P.JPEG_OptimalHuffman = w.JpegOptimalHuffman;
    P.JPEG_Smooth = w.JpegSmooth;
    P.JPEG_Progressive = w.JpegProgressive;
}

void TfIOPreviews::WriteParameters() {
    // Only the active page's format is written, and the working values of the other formats are
    // left out. TIFF, GIF, BMP, PCX, PNG, TGA and JPEG 2000 all write the shared depth fields, so
    // the last one applied wins.
    TIOParamsVals& p = *fParams;
    const TWorking& w = fWork;
    const TTabSheet* page = PageControl1->GetActivePage();
    if (page == TabSheetJPEG1 || page == TabSheetJPEG2) {
        WriteJpeg(p);
    } else if (page == TabSheetTIFF1 || page == TabSheetTIFF2) {
        p.TIFF_Compression = TIOTIFFCompression(w.TiffCompression);
        p.TIFF_ImageIndex = w.TiffImageIndex;
        p.TIFF_PhotometInterpret = TIOTIFFPhotometInterpret(w.TiffPhotometric);
        p.TIFF_XPos = w.TiffXPos;
        p.TIFF_YPos = w.TiffYPos;
        p.TIFF_DocumentName = w.TiffDocumentName;
        p.TIFF_ImageDescription = w.TiffImageDescription;
        p.TIFF_PageName = w.TiffPageName;
        p.TIFF_PageNumber = w.TiffPageNumber;
        p.TIFF_PageCount = w.TiffPageCount;
        p.SamplesPerPixel = w.TiffSamples;
        p.BitsPerSample = w.TiffBits;
    } else if (page == TabSheetGIF1 || page == TabSheetGIF2) {
        p.GIF_ImageIndex = w.GifImageIndex;
        p.GIF_XPos = w.GifXPos;
        p.GIF_YPos = w.GifYPos;
        p.GIF_DelayTime = w.GifDelayTime;
        p.GIF_FlagTranspColor = w.GifTransparent;
        p.GIF_TranspColor = w.GifTranspColor;
        p.GIF_Interlaced = w.GifInterlaced;
        p.GIF_Background = w.GifBackground;
        p.BitsPerSample = w.GifBits;
    } else if (page == TabSheetBMP1) {
        p.BMP_Compression = TIOBMPCompression(w.BmpCompression);
        WriteDepth(kBmpColors, w.BmpColors, p);
    } else if (page == TabSheetPCX1) {
        p.PCX_Compression = TIOPCXCompression(w.PcxCompression);
        WriteDepth(kPcxColors, w.PcxColors, p);
    } else if (page == TabSheetPNG1) {
        WriteDepth(kPngColors, w.PngColors, p);
        p.PNG_Background = w.PngBackground;
        p.PNG_Interlaced = w.PngInterlaced;
        p.PNG_Filter = TIOPNGFilter(w.PngFilter);
        p.PNG_Compression = w.PngCompression;
    } else if (page == TabSheetTGA1) {
        WriteDepth(kPngColors, w.TgaColors, p);
        p.TGA_Background = w.TgaBackground;
        p.TGA_Compressed = w.TgaCompressed;
        p.TGA_ImageName = w.TgaImageName;
        p.TGA_Descriptor = w.TgaDescription;
    } else if (page == TabSheetJ20001) {
        // The JPEG 2000 colour-space items map to depths by index: item 0 is one 8-bit sample, and
        // items 1 and 2 are three 8-bit samples.
        static constexpr TDepth kDepths[] = {{8, 1}, {8, 3}, {8, 3}};
        // A colour space outside the list leaves the depth and colour space untouched, but the
        // rate is always written.
        if (w.J2000ColorSpace >= 0 && w.J2000ColorSpace <= ioJ2000_YCbCr) {
            WriteDepth(kDepths, w.J2000ColorSpace, p);
            p.J2000_ColorSpace = TIOJ2000ColorSpace(w.J2000ColorSpace);
        }
        p.J2000_Rate = w.J2000Rate;
    }
}
