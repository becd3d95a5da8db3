// The framework's database layer, as far as data-aware controls need it: a data set (a cursor over
// records of typed fields, with browse, edit and insert states) whose storage a descendant supplies, the
// fields and BLOB fields of its current record, the data source that controls bind to, and the data link
// through which a control hears of the data set's changes. TMemoryDataSet keeps its records in memory;
// TSQLiteTable (SQLiteTable.h) reads them from a database table.
//
// Notifications a data set sends through its data sources to every data link, in this order:
//   Open                     active change, data change
//   First, Next, Prior, Last, SetRecNo, Delete    data change (Delete during an edit: editing change first)
//   Edit, Insert, Append     editing change, data change
//   Post                     update data (to the links told that their field was modified), editing
//                            change, data change
//   Cancel                   editing change, data change
//   Close                    active change
//   a field's value changes  data change, to the links of that field except the one writing it
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Component.h"

class TDataSet;
class TDataSource;
class TDataLink;

namespace platform::detail {
// Calls Action on each item of List as it is now, skipping those that an earlier call took out of it
// (a handler may unbind a link or a data source while an event goes round).
template <typename T, typename F> void ForEachStillIn(const std::vector<T*>& List, F Action) {
    const std::vector<T*> items = List;
    for (T* item : items)
        if (std::find(List.begin(), List.end(), item) != List.end()) Action(item);
}
} // namespace platform::detail

class EDatabaseError : public Exception {
  public:
    using Exception::Exception;
};

enum TFieldType : uint8_t { ftUnknown, ftString, ftInteger, ftBlob };
enum TDataSetState : uint8_t { dsInactive, dsBrowse, dsEdit, dsInsert };
enum TDataEvent : uint8_t { deFieldChange, deRecordChange, deDataSetChange, deUpdateRecord, deUpdateState };

// One value of a record: integers in Integer, text and BLOB bytes in Bytes.
struct TFieldValue {
    bool Null = true;
    int64_t Integer = 0;
    std::string Bytes;
};
using TRecordBuffer = std::vector<TFieldValue>;

// A column of the data set; its value is the one of the current record. Values are written only while
// the data set edits or inserts a record.
class TField : public TObject {
  public:
    TField(TDataSet* ADataSet, const std::string& AFieldName, TFieldType ADataType, int32_t AIndex);
    const std::string& GetFieldName() const { return FFieldName; }
    TFieldType GetDataType() const { return FDataType; }
    TDataSet* GetDataSet() const { return FDataSet; }
    int32_t GetIndex() const { return FIndex; }
    virtual bool IsBlob() const { return false; }
    bool IsNull() const;
    // The value becomes null.
    void Clear();
    // Integers as decimal text; raises EConvertError when text for an integer field is no number.
    std::string GetAsString() const;
    void SetAsString(const std::string& Value);
    int64_t GetAsInteger() const;
    void SetAsInteger(int64_t Value);

  protected:
    const TFieldValue& Value() const;
    void SetValue(TFieldValue Value);

  private:
    TDataSet* FDataSet;
    std::string FFieldName;
    TFieldType FDataType;
    int32_t FIndex;
};

class TBlobField : public TField {
  public:
    TBlobField(TDataSet* ADataSet, const std::string& AFieldName, int32_t AIndex);
    bool IsBlob() const override { return true; }
    // Writes the value's bytes at the stream's position (nothing for null).
    void SaveToStream(TStream* Stream) const;
    // The whole of Stream, from its start, becomes the value.
    void LoadFromStream(TStream* Stream);
};

// A cursor over records. A descendant supplies the storage through the Internal operations; this class
// keeps the state, the current record and the notifications. Record numbers count from 1.
class TDataSet : public TComponent {
  public:
    explicit TDataSet(TComponent* AOwner);
    ~TDataSet() override;

    // Defines a field; raises EDatabaseError while the data set is open or for a name already taken.
    TField* AddField(const std::string& FieldName, TFieldType DataType);
    int32_t GetFieldCount() const { return int32_t(FFields.size()); }
    TField* GetField(int32_t Index) const { return FFields.at(size_t(Index)).get(); }
    // Null when absent (names compared without regard to case).
    TField* FindField(const std::string& FieldName) const;
    // Raises EDatabaseError "Field 'NAME' not found" when absent.
    TField* FieldByName(const std::string& FieldName) const;

    void Open();
    void Close();
    bool GetActive() const { return FState != dsInactive; }
    void SetActive(bool Value);
    TDataSetState GetState() const { return FState; }
    void First();
    void Next();
    void Prior();
    void Last();
    // 0 for an empty data set.
    int32_t GetRecNo() const { return FRecNo; }
    // Moves to record Value (clamped to the records there are).
    void SetRecNo(int32_t Value);
    int32_t GetRecordCount() const;
    // Eof: a move forward found no record (or the data set is empty); Bof the same backward.
    bool GetEof() const { return FEof; }
    bool GetBof() const { return FBof; }
    bool IsEmpty() const { return GetRecordCount() == 0; }
    // An edit on an empty data set inserts a record.
    void Edit();
    // A new record before the current one; Append puts it after the last.
    void Insert();
    void Append();
    // Stores the record edited or inserted; raises EDatabaseError outside an edit. A storage that
    // refuses the write raises EDatabaseError and leaves the data set editing, with nothing lost.
    void Post();
    // Drops the edit and shows the record as stored; nothing outside an edit.
    void Cancel();
    // Removes the current record (an inserted one is only cancelled).
    void Delete();
    // Posts an edit in which something was changed and cancels one in which nothing was.
    void CheckBrowseMode();
    // Asks the links to write their modified fields into the record.
    void UpdateRecord();
    bool GetModified() const { return FModified; }

  protected:
    // The storage: open, close, count, read record RecNo into Buffer, write the Changed columns of record
    // RecNo, insert Buffer before record Before (0: after the last) and answer its record number, delete.
    virtual void InternalOpen() = 0;
    virtual void InternalClose() = 0;
    virtual int32_t InternalRecordCount() const = 0;
    virtual void InternalLoad(int32_t RecNo, TRecordBuffer& Buffer) = 0;
    virtual void InternalUpdate(int32_t RecNo, const TRecordBuffer& Buffer,
                                const std::vector<bool>& Changed) = 0;
    virtual int32_t InternalInsert(int32_t Before, const TRecordBuffer& Buffer,
                                   const std::vector<bool>& Changed) = 0;
    virtual void InternalDelete(int32_t RecNo) = 0;
    void ClearFields() { FFields.clear(); }

  private:
    friend class TField;
    friend class TDataSource;
    void CheckActive() const;
    void CheckNotEmpty() const;
    // Reads record RecNo (none for 0) and makes it current; raises before changing anything.
    void Resync(int32_t RecNo);
    void MoveTo(int32_t RecNo, bool Bof, bool Eof);
    void SetState(TDataSetState Value);
    void BeginInsert(int32_t Before);
    void DataEvent(TDataEvent Event, TField* Field = nullptr);
    void SetFieldValue(int32_t Index, TFieldValue Value);
    std::vector<std::unique_ptr<TField>> FFields;
    std::vector<TDataSource*> FDataSources;
    TDataSetState FState = dsInactive;
    int32_t FRecNo = 0;
    bool FBof = true, FEof = true;
    TRecordBuffer FBuffer;
    std::vector<bool> FChanged;
    bool FModified = false;
    int32_t FInsertBefore = 0;
};

// A data set of records kept in memory, which lasts while the object does (Close keeps the records).
class TMemoryDataSet : public TDataSet {
  public:
    using TDataSet::TDataSet;

  protected:
    void InternalOpen() override {}
    void InternalClose() override {}
    int32_t InternalRecordCount() const override { return int32_t(FRecords.size()); }
    void InternalLoad(int32_t RecNo, TRecordBuffer& Buffer) override;
    void InternalUpdate(int32_t RecNo, const TRecordBuffer& Buffer,
                        const std::vector<bool>& Changed) override;
    int32_t InternalInsert(int32_t Before, const TRecordBuffer& Buffer,
                           const std::vector<bool>& Changed) override;
    void InternalDelete(int32_t RecNo) override;

  private:
    std::vector<TRecordBuffer> FRecords;
};

// What controls bind to: passes its data set's notifications to its links while enabled.
class TDataSource : public TComponent {
  public:
    explicit TDataSource(TComponent* AOwner);
    ~TDataSource() override;
    TDataSet* GetDataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* Value);
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    // Whether a link that wants to change a field may put the data set into edit mode.
    bool GetAutoEdit() const { return FAutoEdit; }
    void SetAutoEdit(bool Value) { FAutoEdit = Value; }
    // dsInactive without a data set or while disabled.
    TDataSetState GetState() const;
    // Puts the data set into edit mode when AutoEdit allows and it is browsing.
    void Edit();

  protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

  private:
    friend class TDataSet;
    friend class TDataLink;
    void DataEvent(TDataEvent Event, TField* Field);
    void UpdateLinks();
    TDataSet* FDataSet = nullptr;
    bool FEnabled = true;
    bool FAutoEdit = true;
    std::vector<TDataLink*> FDataLinks;
};

// Connects one client to a data source: it hears when the data set opens or closes, starts or ends an
// edit, moves or changes a record, and when the record is about to be stored.
class TDataLink : public TPersistent {
  public:
    TDataLink();
    ~TDataLink() override;
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;
    TDataSource* GetDataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* Value);
    // A fixed data source is kept while its control is being loaded.
    bool GetDataSourceFixed() const { return FDataSourceFixed; }
    void SetDataSourceFixed(bool Value) { FDataSourceFixed = Value; }
    TDataSet* GetDataSet() const;
    bool GetActive() const { return FActive; }
    virtual bool GetEditing() const { return FEditing; }
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    // Asks the data source to edit (unless read-only); answers whether the link is editing now.
    virtual bool Edit();
    // Has the client write its data (UpdateData) without the data set's update-record event.
    void UpdateRecord();

  protected:
    virtual void ActiveChanged() {}
    virtual void EditingChanged() {}
    // Field is the field whose value changed, null for the whole record.
    virtual void RecordChanged(TField* Field) {}
    virtual void UpdateData() {}

  private:
    friend class TDataSource;
    void DataEvent(TDataEvent Event, TField* Field);
    void UpdateState();
    // Follows a change of data source, data set or enabled state.
    void Rebind();
    TDataSource* FDataSource = nullptr;
    bool FDataSourceFixed = false;
    bool FActive = false;
    bool FEditing = false;
    bool FReadOnly = false;
    bool FUpdating = false;
};
