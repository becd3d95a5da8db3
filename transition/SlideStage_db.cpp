// The data-aware transition control: reads the current record's picture from a BLOB field through a
// field data link, shows it through a transition, and writes a picture changed during an edit back into
// the field when the record is posted.
#include <memory>

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/DB.h"
#include "platform/vcl/DBCtrls.h"
#include "platform/vcl/Messages.h"
#include "transition/SlideStage.h"

namespace {

// A JPEG file of at least 10 bytes: "JFIF" at offset 6 (any case), or the start-of-image marker followed
// by another marker, which camera files ("Exif" at offset 6) have too.
bool StartsAsJpeg(TStream* Stream) {
    uint8_t head[10];
    const int64_t position = Stream->GetPosition();
    const int32_t read = Stream->Read(head, sizeof head);
    Stream->SetPosition(position);
    if (read < int32_t(sizeof head)) return false;
    return SameText(std::string(reinterpret_cast<const char*>(head) + 6, 4), "JFIF") ||
           (head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF);
}

} // namespace

TDBSlideStage::TDBSlideStage(TComponent* AOwner)
    : TCustomSlideStage(AOwner), FDataLink(std::make_unique<TFieldDataLink>()) {
    FDataLink->SetControl(this);
    FDataLink->OnDataChange = [this](TObject* Sender) { DataChange(Sender); };
    FDataLink->OnEditingChange = [this](TObject* Sender) { EditingChange(Sender); };
    FDataLink->OnUpdateData = [this](TObject* Sender) { UpdateData(Sender); };
}

TDBSlideStage::~TDBSlideStage() { FDataLink.reset(); }

const std::string& TDBSlideStage::GetDataField() const { return FDataLink->GetFieldName(); }
void TDBSlideStage::SetDataField(const std::string& Value) { FDataLink->SetFieldName(Value); }
TDataSource* TDBSlideStage::GetDataSource() const { return FDataLink->GetDataSource(); }
bool TDBSlideStage::GetReadOnly() const { return FDataLink->GetReadOnly(); }
void TDBSlideStage::SetReadOnly(bool Value) { FDataLink->SetReadOnly(Value); }
TField* TDBSlideStage::GetField() const { return FDataLink->GetField(); }

void TDBSlideStage::SetDataSource(TDataSource* Value) {
    if (!(FDataLink->GetDataSourceFixed() && GetComponentState().contains(csLoading)))
        FDataLink->SetDataSource(Value);
    if (Value) Value->FreeNotification(this);
}

void TDBSlideStage::SetAutoDisplay(bool Value) {
    if (Value == FAutoDisplay) return;
    FAutoDisplay = Value;
    if (Value && !FDataLink->GetEditing()) LoadPicture();
}

void TDBSlideStage::ShowPicture() {
    if (GetEmpty())
        Clear();
    else
        Execute();
}

void TDBSlideStage::LoadPicture() {
    if (FPictureLoaded) return;
    auto* field = dynamic_cast<TBlobField*>(GetField());
    if (!field) return;
    if (GetBusy()) Stop();
    if (!field->IsNull()) {
        if (OnBeforeLoadPicture) OnBeforeLoadPicture(this);
        TMemoryStream stream;
        field->SaveToStream(&stream);
        if (stream.GetSize() > 0) {
            stream.SetPosition(0);
            LoadPictureFromStream(&stream, FindGraphicClass(&stream));
        }
        if (OnAfterLoadPicture) OnAfterLoadPicture(this);
    }
    FPictureLoaded = true;
    ShowPicture();
}

TGraphicClass TDBSlideStage::FindGraphicClass(TStream* Stream) {
    TGraphicClass result = TGraphicClass::Of<TBitmap>();
    if (StartsAsJpeg(Stream)) {
        // The JPEG class is whatever the picture's registry makes for "jpg" files.
        if (TGraphicClass jpeg = TPicture::FileFormatClass("jpg")) result = jpeg;
    }
    if (OnGetGraphicClass) OnGetGraphicClass(this, result);
    return result;
}

void TDBSlideStage::LoadPictureFromStream(TStream* Stream, const TGraphicClass& GraphicClass) {
    TPicture* picture = GetPicture();
    if (GraphicClass == TGraphicClass::Of<TBitmap>()) {
        picture->GetBitmap()->LoadFromStream(Stream);
    } else if (GraphicClass == TGraphicClass::Of<TMetafile>()) {
        picture->GetMetafile()->LoadFromStream(Stream);
    } else if (GraphicClass == TGraphicClass::Of<TIcon>()) {
        picture->GetIcon()->LoadFromStream(Stream);
    } else {
        std::unique_ptr<TGraphic> graphic(GraphicClass.Create());
        if (!graphic) throw EInvalidGraphic("No graphic class was given for the picture's data");
        graphic->LoadFromStream(Stream);
        picture->Assign(graphic.get());
    }
}

void TDBSlideStage::DataChange(TObject*) {
    const bool ignore = FIgnoreDataChange;
    FIgnoreDataChange = false;
    if (ignore) return;
    FPictureLoaded = false;
    FPictureModified = false;
    GetPicture()->Assign(nullptr);
    if (FAutoDisplay) LoadPicture();
}

void TDBSlideStage::EditingChange(TObject*) {
    // An existing record keeps its picture when editing begins, a new one starts empty; when editing
    // ends, a record whose picture was not changed keeps it.
    if (FDataLink->GetEditing())
        FIgnoreDataChange = FDataLink->GetDataSource()->GetState() != dsInsert;
    else
        FIgnoreDataChange = !FPictureModified;
}

void TDBSlideStage::DoChange() {
    TCustomSlideStage::DoChange();
    if (!FPictureLoaded || !FDataLink->GetEditing()) return;
    FDataLink->Modified();
    FPictureModified = true;
    if (GetBusy()) Stop();
    ShowPicture();
}

void TDBSlideStage::UpdateData(TObject*) {
    FPictureModified = false;
    TField* field = GetField();
    field->Clear();
    TGraphic* graphic = GetPicture()->GetGraphic();
    auto* blob = dynamic_cast<TBlobField*>(field);
    if (!graphic || graphic->GetEmpty() || !blob) return;
    // The graphic's own format: a JPEG picture that was read and not changed goes back byte for byte.
    TMemoryStream stream;
    graphic->SaveToStream(&stream);
    stream.SetPosition(0);
    blob->LoadFromStream(&stream);
}

void TDBSlideStage::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomSlideStage::Notification(AComponent, Operation);
    if (Operation == opRemove && FDataLink && AComponent == GetDataSource()) SetDataSource(nullptr);
}

void TDBSlideStage::Dispatch(TMessage& Message) {
    if (Message.Msg == CM_GETDATALINK) {
        Message.Result = reinterpret_cast<LRESULT>(FDataLink.get());
        return;
    }
    TCustomSlideStage::Dispatch(Message);
}
