// The field data link.
#include "platform/vcl/DBCtrls.h"

// Only a change of the resolved field re-sends the record, so the control shows the new field's
// value and its pending change is forgotten; renaming to a name that resolves to the same field
// leaves the control as it was.
void TFieldDataLink::SetFieldName(const std::string& Value) {
    if (Value == FFieldName) return;
    FFieldName = Value;
    TField* old = FField;
    UpdateField();
    if (FField != old) RecordChanged(nullptr);
}

// The base Edit reaches the data set, whose editing change comes back through UpdateState and
// EditingChanged, so FFieldEditing already holds the outcome when it is returned.
bool TFieldDataLink::Edit() {
    if (GetCanModify()) TDataLink::Edit();
    return FFieldEditing;
}

// Editing is worked out again here because GetCanModify depends on FField; FindField gives null
// for a name the data set lacks.
void TFieldDataLink::UpdateField() {
    TDataSet* dataSet = GetDataSet();
    FField = GetActive() && !FFieldName.empty() ? dataSet->FindField(FFieldName) : nullptr;
    EditingChanged();
}

void TFieldDataLink::SetFieldEditing(bool Value) {
    if (Value == FFieldEditing) return;
    FFieldEditing = Value;
    if (OnEditingChange) OnEditingChange(this);
}

void TFieldDataLink::ActiveChanged() {
    UpdateField();
    if (OnActiveChange) OnActiveChange(this);
}

// Uses the base class's editing state, since this class's GetEditing override returns
// FFieldEditing itself.
void TFieldDataLink::EditingChanged() { SetFieldEditing(TDataLink::GetEditing() && GetCanModify()); }

// A change to another field is ignored; otherwise the control shows the stored value again, so its
// own change is dropped.
void TFieldDataLink::RecordChanged(TField* Field) {
    if (Field && Field != FField) return;
    if (OnDataChange) OnDataChange(this);
    FModified = false;
}

// The flag is cleared even when there is no field or handler, so one modification is written at
// most once.
void TFieldDataLink::UpdateData() {
    if (!FModified) return;
    if (FField && OnUpdateData) OnUpdateData(this);
    FModified = false;
}
