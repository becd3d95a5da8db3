// The field data link of data-aware controls: binds a control to one field of a data source's data set
// and tells it, through its events, when the field's value is to be shown, when editing starts or ends
// and when the value it changed is to be written into the record.
#pragma once

#include <string>

#include "platform/rtl/Classes.h"
#include "platform/vcl/DB.h"

class TFieldDataLink : public TDataLink {
  public:
    const std::string& GetFieldName() const { return FFieldName; }
    void SetFieldName(const std::string& Value);
    // The field named FieldName while the data set is open; null otherwise or when there is none.
    TField* GetField() const { return FField; }
    TComponent* GetControl() const { return FControl; }
    void SetControl(TComponent* Value) { FControl = Value; }
    // The data set edits, the link is not read-only and it has a field.
    bool GetEditing() const override { return FFieldEditing; }
    bool GetCanModify() const { return !GetReadOnly() && FField; }
    bool Edit() override;
    // The control changed the value: the next update of the record asks it for the value (OnUpdateData).
    void Modified() { FModified = true; }
    bool GetModified() const { return FModified; }
    // Shows the field's value again (OnDataChange), forgetting a change.
    void Reset() { RecordChanged(nullptr); }

    TNotifyEvent OnDataChange;
    TNotifyEvent OnEditingChange;
    TNotifyEvent OnUpdateData;
    TNotifyEvent OnActiveChange;

  protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void RecordChanged(TField* Field) override;
    void UpdateData() override;

  private:
    void UpdateField();
    void SetFieldEditing(bool Value);
    std::string FFieldName;
    TField* FField = nullptr;
    TComponent* FControl = nullptr;
    bool FFieldEditing = false;
    bool FModified = false;
};
