// A data set over one table of an SQLite database: its rows in rowid order, the chosen columns as fields
// (BLOB columns as TBlobField, text and integer columns as plain fields). Rows are read one at a time as
// the cursor moves; Post writes the changed columns of its one row in a transaction, Insert and Append
// add a row (after the last, in rowid order), Delete removes one. A write the database refuses (locked,
// read-only, disk full) raises EDatabaseError with SQLite's message and changes nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/DB.h"

class TSQLiteTable : public TDataSet {
  public:
    explicit TSQLiteTable(TComponent* AOwner);
    ~TSQLiteTable() override;

    // The database file; an SQLite "file:" URI is taken as one (e.g. "file:photos.db?mode=ro"). The
    // file must exist. Database, table and columns are set while the data set is closed.
    const std::string& GetDatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const std::string& Value);
    const std::string& GetTableName() const { return FTableName; }
    void SetTableName(const std::string& Value);
    // The columns to expose, in this order; none means every column of the table.
    const std::vector<std::string>& GetColumns() const { return FColumns; }
    void SetColumns(const std::vector<std::string>& Value);

  protected:
    void InternalOpen() override;
    void InternalClose() override;
    int32_t InternalRecordCount() const override;
    void InternalLoad(int32_t RecNo, TRecordBuffer& Buffer) override;
    void InternalUpdate(int32_t RecNo, const TRecordBuffer& Buffer,
                        const std::vector<bool>& Changed) override;
    int32_t InternalInsert(int32_t Before, const TRecordBuffer& Buffer,
                           const std::vector<bool>& Changed) override;
    void InternalDelete(int32_t RecNo) override;

  private:
    struct TConnection;
    void CheckInactive() const;
    // The rowid of record RecNo: the current row's, else read.
    int64_t RowIdOf(int32_t RecNo);
    std::string FDatabaseName, FTableName;
    std::vector<std::string> FColumns;
    std::unique_ptr<TConnection> FDb;
};
