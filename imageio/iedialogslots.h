// The component's way up to the image dialogs: the open and save dialogs, the parameters preview form,
// the print forms and the scanner live in imagedialogs, above this library, which fills these slots in
// one registration call made at start by the program and by iecli. An empty slot answers as a cancelled
// dialog or an absent scanner.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "imageio/DarurIdIO.h"

class TCustomForm;
class TDarurIdProc;
class TForm;
// Declared with the processing component (imageview/DarurIdProc.h), above this library.
enum TPreviewEffectsItems : uint8_t;

// What the component gives its open and save dialogs.
struct TIEFileDialogSettings {
    std::string InitialDir;
    std::string InitialFileName;
    bool AlwaysAnimate = false;
    int32_t FilterIndex = 1;
    std::string ExtendedFilters; // added to the dialog's own filter list
    bool AutoAdjustDPI = false;
    bool FilteredAdjustDPI = false;
};

struct TIEDialogSlots {
    // Runs the open dialog (Save false) or the save dialog, owned by and attached to IO, with the
    // settings; the chosen file, or "" when cancelled.
    std::function<std::string(TDarurIdIO* IO, bool Save, const TIEFileDialogSettings& Settings)> FileDialog;
    // The parameters preview form for IO's picture and parameters, owned by IO and ready to show;
    // Accepted tells whether it has a page among Pages.
    std::function<TCustomForm*(TDarurIdIO* IO, TPreviewParams Pages, bool& Accepted)> PreviewsForm;
    // The processing preview dialog for Proc's DoPreviews, owned by Proc and prepared from it: the
    // rectangle R of Proc's picture in its source view (the component "DarurId1", which holds the result
    // after OK), the pages of Effects.
    std::function<TForm*(TDarurIdProc* Proc, Set<TPreviewEffectsItems> Effects, const TRect& R)> ProcPreviewsForm;
    // The print dialog with preview (iedtDialog) or the full-window print preview (iedtMaxi), owned by
    // IO and ready to show.
    std::function<TCustomForm*(TDarurIdIO* IO, TIEDialogType Type)> PrintForm;

    // The scanner parameters of a new input/output or multi-image component (MultiImageOwner).
    std::function<std::shared_ptr<TIETWainParams>(TComponent* Owner, bool MultiImageOwner)> NewTWainParams;
    std::function<bool(TIETWainParams* Params, const std::string& Name)> SelectSourceByName;
    std::function<void(TIETWainParams* Params)> FreeResources;
    // The scanner's source selection; Name receives the source chosen.
    std::function<bool(std::string& Name, TIETWainParams* Params, HWND Parent)> IETW_SelectImageSource;
    // One picture from the source chosen in Params into Bitmap, its parameters into IOParams; true when
    // a picture came.
    std::function<bool(TIEBitmap* Bitmap, TIETWainParams* Params, HWND Parent, TProgressRec& Progress,
                       TIOParamsVals* IOParams)>
        IETW_Acquire;
    // Opens a modeless acquisition that hands every page to Page and calls Close when the scanner ends
    // it; null when the scanner can't be opened.
    std::function<TIEAcquisition(TIETWCloseCallBack Close, TIETWMultiCallBack Page, TIETWainParams* Params,
                                 TIOParamsVals* IOParams, HWND Window)>
        IETWAINAcquireOpen;
    std::function<void(TIEAcquisition& Acquisition)> IETWAINAcquireClose;
};

// The process's slots.
TIEDialogSlots& IEDialogSlots();
