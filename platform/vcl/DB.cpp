// Fields and the data set's cursor, states and notifications, and the in-memory data set.
#include "platform/vcl/DB.h"

#include <algorithm>

namespace {

// Thrown by UpdateRecord and SetFieldValue when the state is neither dsEdit nor dsInsert.
[[noreturn]] void NotEditing() { throw EDatabaseError("Dataset not in edit or insert mode"); }

bool Editing(TDataSetState State) { return State == dsEdit || State == dsInsert; }

} // namespace

// --- TField ------------------------------------------------------------------------------------------

TField::TField(TDataSet* ADataSet, const std::string& AFieldName, TFieldType ADataType, int32_t AIndex)
    : FDataSet(ADataSet), FFieldName(AFieldName), FDataType(ADataType), FIndex(AIndex) {}

// Reads the slot at this field's index in the data set's current buffer. Close clears that buffer,
// so a closed data set yields the shared static null value instead of indexing past the end.
const TFieldValue& TField::Value() const {
    static const TFieldValue null;
    const TRecordBuffer& buffer = FDataSet->FBuffer;
    return size_t(FIndex) < buffer.size() ? buffer[size_t(FIndex)] : null;
}

// Goes through the data set, so writing throws unless it is editing or inserting, and the field is
// marked as changed.
void TField::SetValue(TFieldValue Value) { FDataSet->SetFieldValue(FIndex, std::move(Value)); }

bool TField::IsNull() const { return Value().Null; }

void TField::Clear() { SetValue(TFieldValue{}); }

// A null value reads as an empty string. Integer fields format Integer, and every other type
// returns Bytes unchanged.
std::string TField::GetAsString() const {
    const TFieldValue& v = Value();
    if (v.Null) return "";
    return FDataType == ftInteger ? IntToStr(v.Integer) : v.Bytes;
}

// SetAsString and SetAsInteger hand off to each other only when the field type is the other kind,
// so the call cannot loop. For example, SetAsInteger(42) on a string field becomes
// SetAsString("42") and stores "42" in Bytes.
void TField::SetAsString(const std::string& Value) {
    if (FDataType == ftInteger) return SetAsInteger(StrToInt64(Value));
    SetValue(TFieldValue{false, 0, Value});
}

// A null value reads as 0. Non-integer fields parse their Bytes as a number.
int64_t TField::GetAsInteger() const {
    const TFieldValue& v = Value();
    if (v.Null) return 0;
    return FDataType == ftInteger ? v.Integer : StrToInt64(v.Bytes);
}

void TField::SetAsInteger(int64_t Value) {
    if (FDataType != ftInteger) return SetAsString(IntToStr(Value));
    SetValue(TFieldValue{false, Value, {}});
}

TBlobField::TBlobField(TDataSet* ADataSet, const std::string& AFieldName, int32_t AIndex)
    : TField(ADataSet, AFieldName, ftBlob, AIndex) {}

// Writes at the stream's current position. Empty bytes, which include a null value, write nothing.
void TBlobField::SaveToStream(TStream* Stream) const {
    const std::string& bytes = Value().Bytes;
    if (!bytes.empty()) Stream->WriteBuffer(bytes.data(), int32_t(bytes.size()));
}

// Reads the whole stream from position 0, whatever its current position. The size is capped at
// INT32_MAX because ReadBuffer takes a 32-bit count.
void TBlobField::LoadFromStream(TStream* Stream) {
    const int64_t size = Stream->GetSize();
    if (size < 0 || size > INT32_MAX) throw EDatabaseError("The data is too large for a BLOB field");
    std::string bytes(size_t(size), '\0');
    Stream->SetPosition(0);
    Stream->ReadBuffer(bytes.data(), int32_t(size));
    SetValue(TFieldValue{false, 0, std::move(bytes)});
}

// --- TDataSet ----------------------------------------------------------------------------------------

TDataSet::TDataSet(TComponent* AOwner) : TComponent(AOwner) {}

TDataSet::~TDataSet() {
    // The descendant and its storage are gone: the links only hear that the data set went away.
    FState = dsInactive;
    // The loop ends only if each SetDataSet(nullptr) takes that source out of FDataSources.
    while (!FDataSources.empty())
        FDataSources.back()->SetDataSet(nullptr);
}

TField* TDataSet::AddField(const std::string& FieldName, TFieldType DataType) {
    // Fields can be added only while closed, because Open sizes the record buffer to the field
    // count.
    if (GetActive()) throw EDatabaseError("Cannot perform this operation on an open dataset");
    if (FindField(FieldName)) throw EDatabaseError("Duplicate field name '" + FieldName + "'");
    // The index is the field's position in FFields. Value and SetFieldValue use it to address the
    // buffer slot.
    const int32_t index = GetFieldCount();
    if (DataType == ftBlob)
        FFields.push_back(std::make_unique<TBlobField>(this, FieldName, index));
    else
        FFields.push_back(std::make_unique<TField>(this, FieldName, DataType, index));
    return FFields.back().get();
}

TField* TDataSet::FindField(const std::string& FieldName) const {
    // Linear search comparing names with SameText.
    for (const auto& f : FFields)
        if (SameText(f->GetFieldName(), FieldName)) return f.get();
    return nullptr;
}

TField* TDataSet::FieldByName(const std::string& FieldName) const {
    TField* field = FindField(FieldName);
    if (!field) throw EDatabaseError("Field '" + FieldName + "' not found");
    return field;
}

void TDataSet::CheckActive() const {
    if (!GetActive()) throw EDatabaseError("Cannot perform this operation on a closed dataset");
}

void TDataSet::CheckNotEmpty() const {
    // FRecNo 0 means there is no current record.
    if (FRecNo == 0) throw EDatabaseError("Cannot perform this operation on an empty dataset");
}

int32_t TDataSet::GetRecordCount() const { return GetActive() ? InternalRecordCount() : 0; }

void TDataSet::Open() {
    if (GetActive()) return;
    // If buffer setup or loading the first record fails, the storage opened here is closed again,
    // so it is not left open while the state stays inactive.
    InternalOpen();
    try {
        FBuffer.assign(FFields.size(), TFieldValue{});
        Resync(InternalRecordCount() > 0 ? 1 : 0);
    } catch (...) {
        InternalClose();
        throw;
    }
    FBof = true;
    // Bof is always true after opening. Eof is true only when there is no record to show.
    FEof = FRecNo == 0;
    FState = dsBrowse;
    DataEvent(deUpdateState);
    DataEvent(deDataSetChange);
}

void TDataSet::Close() {
    if (!GetActive()) return;
    // The state turns inactive before the links are told, and before the storage closes.
    FState = dsInactive;
    FRecNo = 0;
    FBof = FEof = true;
    FModified = false;
    FBuffer.clear();
    DataEvent(deUpdateState);
    InternalClose();
}

void TDataSet::SetActive(bool Value) {
    if (Value)
        Open();
    else
        Close();
}

void TDataSet::Resync(int32_t RecNo) {
    // Loading into a local buffer means a failing InternalLoad leaves FBuffer and FRecNo
    // untouched. RecNo 0 leaves every value null. The change flags and FModified are reset either
    // way.
    TRecordBuffer buffer(FFields.size());
    if (RecNo > 0) InternalLoad(RecNo, buffer);
    FBuffer = std::move(buffer);
    FChanged.assign(FFields.size(), false);
    FModified = false;
    FRecNo = RecNo;
}

void TDataSet::MoveTo(int32_t RecNo, bool Bof, bool Eof) {
    Resync(RecNo);
    FBof = Bof;
    FEof = Eof;
    DataEvent(deDataSetChange);
}

void TDataSet::First() {
    CheckBrowseMode();
    const int32_t count = GetRecordCount();
    // On an empty set this lands on record 0 with both Bof and Eof true.
    MoveTo(count > 0 ? 1 : 0, true, count == 0);
}

void TDataSet::Last() {
    CheckBrowseMode();
    const int32_t count = GetRecordCount();
    MoveTo(count, count == 0, true);
}

void TDataSet::Next() {
    CheckBrowseMode();
    // At the last record only Eof is set. There is no reload and no event, so with 3 records and
    // RecNo 3 the cursor stays on 3.
    if (FRecNo >= GetRecordCount()) {
        FEof = true;
        return;
    }
    MoveTo(FRecNo + 1, false, false);
}

void TDataSet::Prior() {
    CheckBrowseMode();
    // At record 1 (or 0) only Bof is set, and the cursor does not move.
    if (FRecNo <= 1) {
        FBof = true;
        return;
    }
    MoveTo(FRecNo - 1, false, false);
}

void TDataSet::SetRecNo(int32_t Value) {
    CheckBrowseMode();
    const int32_t count = GetRecordCount();
    // The lower bound min(count, 1) keeps the clamp range valid on an empty set. With count 0 any
    // value becomes 0. With count 5, 9 becomes 5 and -2 becomes 1.
    Value = std::clamp(Value, std::min(count, 1), count);
    if (Value != FRecNo) MoveTo(Value, false, false);
}

void TDataSet::SetState(TDataSetState Value) {
    // Links hear deUpdateState only when the state really changes.
    if (Value == FState) return;
    FState = Value;
    DataEvent(deUpdateState);
}

void TDataSet::Edit() {
    CheckActive();
    if (Editing(FState)) return;
    // With no current record, editing turns into inserting a new one.
    if (FRecNo == 0) return Insert();
    SetState(dsEdit);
    DataEvent(deRecordChange);
}

void TDataSet::BeginInsert(int32_t Before) {
    // Before 0 appends. FRecNo is kept so Cancel can return to the record that was current.
    FInsertBefore = Before;
    FBuffer.assign(FFields.size(), TFieldValue{});
    FChanged.assign(FFields.size(), false);
    FModified = false;
    SetState(dsInsert);
    DataEvent(deDataSetChange);
}

void TDataSet::Insert() {
    CheckBrowseMode();
    BeginInsert(FRecNo);
}

void TDataSet::Append() {
    CheckBrowseMode();
    BeginInsert(0);
}

void TDataSet::UpdateRecord() {
    if (!Editing(FState)) NotEditing();
    // Lets the links push pending edits into the fields before the buffer is read.
    DataEvent(deUpdateRecord);
}

void TDataSet::Post() {
    CheckActive();
    UpdateRecord();
    int32_t recNo = FRecNo;
    // Nothing changed in an edit: the stored record is left alone.
    const bool changed = std::find(FChanged.begin(), FChanged.end(), true) != FChanged.end();
    // An insert returns the new record's number. An edit keeps the current number.
    if (FState == dsInsert)
        recNo = InternalInsert(FInsertBefore, FBuffer, FChanged);
    else if (changed)
        InternalUpdate(FRecNo, FBuffer, FChanged);
    // Stored: the data set browses from here on, even should reading the record back fail.
    FState = dsBrowse;
    // Reloads the record as stored, clearing the change flags and FModified.
    Resync(recNo);
    FBof = FEof = false;
    DataEvent(deUpdateState);
    DataEvent(deDataSetChange);
}

void TDataSet::Cancel() {
    if (!Editing(FState)) return;
    FState = dsBrowse;
    // The min guards a record number beyond the current record count. The reload discards the
    // buffered edits.
    Resync(std::min(FRecNo, GetRecordCount()));
    DataEvent(deUpdateState);
    DataEvent(deDataSetChange);
}

void TDataSet::Delete() {
    CheckActive();
    // While inserting, the unsaved record is simply discarded.
    if (FState == dsInsert) return Cancel();
    CheckNotEmpty();
    InternalDelete(FRecNo);
    const bool wasEditing = FState == dsEdit;
    FState = dsBrowse;
    const int32_t count = GetRecordCount();
    // The cursor keeps its number, which now shows the following record. Deleting the last one
    // moves back: with 3 records, deleting record 3 leaves the cursor on 2.
    Resync(std::min(FRecNo, count));
    FBof = FEof = count == 0;
    if (wasEditing) DataEvent(deUpdateState);
    DataEvent(deDataSetChange);
}

void TDataSet::CheckBrowseMode() {
    CheckActive();
    if (!Editing(FState)) return;
    // UpdateRecord runs first so that edits the links still hold can set FModified before the
    // Post-or-Cancel choice.
    UpdateRecord();
    if (FModified)
        Post();
    else
        Cancel();
}

void TDataSet::SetFieldValue(int32_t Index, TFieldValue Value) {
    if (!Editing(FState)) NotEditing();
    // Index comes from the field itself and is not range-checked here.
    FBuffer[size_t(Index)] = std::move(Value);
    FChanged[size_t(Index)] = true;
    FModified = true;
    DataEvent(deFieldChange, FFields[size_t(Index)].get());
}

void TDataSet::DataEvent(TDataEvent Event, TField* Field) {
    // Among the calls in this file, only SetFieldValue passes a Field.
    platform::detail::ForEachStillIn(FDataSources,
                                     [&](TDataSource* source) { source->DataEvent(Event, Field); });
}

// --- TMemoryDataSet ----------------------------------------------------------------------------------

void TMemoryDataSet::InternalLoad(int32_t RecNo, TRecordBuffer& Buffer) {
    // RecNo is 1-based. at() throws std::out_of_range for a bad number, and Resync then keeps its
    // old buffer.
    Buffer = FRecords.at(size_t(RecNo - 1));
}

void TMemoryDataSet::InternalUpdate(int32_t RecNo, const TRecordBuffer& Buffer,
                                    const std::vector<bool>& Changed) {
    TRecordBuffer& record = FRecords.at(size_t(RecNo - 1));
    // Only fields flagged as changed are copied over the stored record.
    for (size_t i = 0; i < Changed.size(); ++i)
        if (Changed[i]) record[i] = Buffer[i];
}

int32_t TMemoryDataSet::InternalInsert(int32_t Before, const TRecordBuffer& Buffer,
                                       const std::vector<bool>&) {
    // Before 0 appends. Otherwise the new record takes position Before and later records shift up.
    // With 3 records, Before 2 stores at index 1 and returns 2, while appending returns 4. The
    // whole buffer is stored, including fields never set.
    const size_t at = Before > 0 ? size_t(Before - 1) : FRecords.size();
    FRecords.insert(FRecords.begin() + std::ptrdiff_t(at), Buffer);
    return int32_t(at + 1);
}

// RecNo is the 1-based record number.
void TMemoryDataSet::InternalDelete(int32_t RecNo) { FRecords.erase(FRecords.begin() + (RecNo - 1)); }
