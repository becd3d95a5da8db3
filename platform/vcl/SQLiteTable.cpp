// The SQLite table data set: one connection, prepared statements for counting and for reading a row by
// position or beside the current one, and one transaction per write.
#include "platform/vcl/SQLiteTable.h"

#include <sqlite3.h>

#include <algorithm>
#include <functional>

namespace {

// How long a write waits for another connection's lock before it fails with "database is locked".
constexpr int kBusyTimeoutMs = 1000;

// sqlite3_close_v2 lets the handle outlive unfinalized statements. TConnection also declares Db
// before its statements, so they are destroyed first.
struct DbCloser {
    void operator()(sqlite3* Db) const { sqlite3_close_v2(Db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* Stmt) const { sqlite3_finalize(Stmt); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// sqlite3_errmsg gives the text of the connection's most recent failure, so Fail must be called
// right after the call that failed.
[[noreturn]] void Fail(sqlite3* Db) { throw EDatabaseError(sqlite3_errmsg(Db)); }

// Doubles any embedded quotes and wraps the name, so my"t becomes "my""t" and any table or column
// name works as an identifier.
std::string Quote(const std::string& Name) {
    std::string quoted = "\"";
    for (char ch : Name)
        quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    return quoted + "\"";
}

// The column affinity rules of SQLite, narrowed to the field types the data set has.
TFieldType FieldTypeOf(const std::string& Declared) {
    // INT is tested first, as in SQLite's rules. "BIGINT" gives ftInteger, "VARCHAR(20)" gives
    // ftString, an undeclared type gives ftBlob, and "REAL" or "NUMERIC" gives ftUnknown, which
    // InternalOpen refuses.
    const std::string t = UpperCase(Declared);
    auto has = [&](const char* part) { return t.find(part) != std::string::npos; };
    if (has("INT")) return ftInteger;
    if (has("CHAR") || has("CLOB") || has("TEXT")) return ftString;
    if (has("BLOB") || t.empty()) return ftBlob;
    return ftUnknown;
}

std::string ColumnText(sqlite3_stmt* S, int Column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(S, Column));
    // sqlite3_column_text gives null for a NULL value, which is read here as "".
    return text ? text : "";
}

// Leaves a statement ready for its next use however the current one ends.
class StmtUse {
  public:
    explicit StmtUse(sqlite3_stmt* S) : FStmt(S) {}
    ~StmtUse() {
        // The reset comes first so the statement can be stepped again; then the bindings are
        // cleared so no value from this use carries into the next.
        sqlite3_reset(FStmt);
        sqlite3_clear_bindings(FStmt);
    }
    StmtUse(const StmtUse&) = delete;
    StmtUse& operator=(const StmtUse&) = delete;

  private:
    sqlite3_stmt* FStmt;
};

} // namespace

struct TSQLiteTable::TConnection {
    std::unique_ptr<sqlite3, DbCloser> Db;
    std::vector<TFieldType> Types;
    // Prepared once in InternalOpen and reused; StmtUse resets each one after a use.
    Stmt Count, NumberOf, ByOffset, After, Before, ByRowId;
    std::string Table, ColumnList;
    std::vector<std::string> Columns; // quoted
    // The row last read, so that a move to a neighbour needs no scan.
    int32_t CurRecNo = 0;
    // CurRecNo 0 means no row is remembered, which makes InternalLoad fall back to an OFFSET scan.
    int64_t CurRowId = 0;

    sqlite3* db() const { return Db.get(); }

    Stmt Prepare(const std::string& Sql) const {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db(), Sql.c_str(), int(Sql.size()), &s, nullptr) != SQLITE_OK) Fail(db());
        return Stmt(s);
    }

    // True for a row, false at the end.
    bool Step(sqlite3_stmt* S) const {
        const int rc = sqlite3_step(S);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        // Fail never returns, so no return value is missing here.
        Fail(db());
    }

    void BindInt(sqlite3_stmt* S, int Index, int64_t Value) const {
        if (sqlite3_bind_int64(S, Index, Value) != SQLITE_OK) Fail(db());
    }

    void Bind(sqlite3_stmt* S, int Index, const TFieldValue& Value, TFieldType Type) const {
        int rc;
        if (Value.Null)
            rc = sqlite3_bind_null(S, Index);
        else if (Type == ftInteger)
            rc = sqlite3_bind_int64(S, Index, Value.Integer);
        else if (Type == ftString)
            rc = sqlite3_bind_text64(S, Index, Value.Bytes.data(), Value.Bytes.size(), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
        // An empty blob stays an empty blob (a null pointer would bind NULL).
        else if (Value.Bytes.empty())
            rc = sqlite3_bind_zeroblob(S, Index, 0);
        else
            rc = sqlite3_bind_blob64(S, Index, Value.Bytes.data(), Value.Bytes.size(), SQLITE_TRANSIENT);
        if (rc != SQLITE_OK) Fail(db());
    }

    int64_t CountOf(sqlite3_stmt* S) const {
        StmtUse use(S);
        // count(*) always yields one row, so getting none is treated as an error.
        if (!Step(S)) Fail(db());
        return sqlite3_column_int64(S, 0);
    }

    // Reads the row S stands on (rowid first, then the columns) into Buffer.
    void ReadRow(sqlite3_stmt* S, TRecordBuffer& Buffer) const {
        for (size_t i = 0; i < Types.size(); ++i) {
            // Result column 0 is the rowid, so field i reads column i + 1.
            const int col = int(i) + 1;
            TFieldValue& v = Buffer[i];
            // Each value is reset first; a NULL column leaves it as reset.
            v = TFieldValue{};
            if (sqlite3_column_type(S, col) == SQLITE_NULL) continue;
            v.Null = false;
            if (Types[i] == ftInteger) {
                v.Integer = sqlite3_column_int64(S, col);
                continue;
            }
            const void* data = Types[i] == ftBlob ? sqlite3_column_blob(S, col)
                                                  : static_cast<const void*>(sqlite3_column_text(S, col));
            const int bytes = sqlite3_column_bytes(S, col);
            // A null pointer with a nonzero length can't be copied, so it is raised as the
            // connection's error.
            if (!data && bytes > 0) Fail(db());
            v.Bytes.assign(static_cast<const char*>(data), size_t(bytes));
        }
    }

    void Exec(const char* Sql) const {
        if (sqlite3_exec(db(), Sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(db());
    }

    // Runs Write in a transaction of its own; on any failure the transaction is rolled back, so the
    // table is as it was, and the error passes on.
    void Transaction(const std::function<void()>& Write) const {
        // IMMEDIATE takes the write lock at the start, so any wait on another connection happens
        // here under the busy timeout rather than partway through the write.
        Exec("BEGIN IMMEDIATE");
        try {
            Write();
            Exec("COMMIT");
        } catch (...) {
            // Rolls back only while a transaction is still open. If SQLite has already ended it,
            // autocommit is back on and a ROLLBACK would fail.
            if (!sqlite3_get_autocommit(db())) sqlite3_exec(db(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    // Runs a statement that changes exactly one row.
    void ChangeOneRow(sqlite3_stmt* S) const {
        Step(S);
        // Exactly one changed row is required. Zero means the rowid no longer exists, and the
        // throw makes Transaction roll back.
        if (sqlite3_changes(db()) != 1)
            throw EDatabaseError("Record not found: another connection removed it");
    }
};

TSQLiteTable::TSQLiteTable(TComponent* AOwner) : TDataSet(AOwner) {}

TSQLiteTable::~TSQLiteTable() = default;

void TSQLiteTable::CheckInactive() const {
    if (GetActive()) throw EDatabaseError("Cannot perform this operation on an open dataset");
}

void TSQLiteTable::SetDatabaseName(const std::string& Value) {
    CheckInactive();
    FDatabaseName = Value;
}

void TSQLiteTable::SetTableName(const std::string& Value) {
    CheckInactive();
    FTableName = Value;
}

void TSQLiteTable::SetColumns(const std::vector<std::string>& Value) {
    CheckInactive();
    FColumns = Value;
}

void TSQLiteTable::InternalOpen() {
    if (FTableName.empty()) throw EDatabaseError("No table name given");
    auto c = std::make_unique<TConnection>();
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(FDatabaseName.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr);
    // The handle is owned even when opening failed, so the closer frees it when c goes out of
    // scope.
    c->Db.reset(db);
    if (rc != SQLITE_OK)
        throw EDatabaseError(FDatabaseName + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    c->Table = Quote(FTableName);

    std::vector<std::pair<std::string, std::string>> declared;
    {
        // table_info gives one row per column, with the name in result column 1 and the declared
        // type in column 2.
        Stmt info = c->Prepare("PRAGMA table_info(" + c->Table + ")");
        while (c->Step(info.get()))
            declared.emplace_back(ColumnText(info.get(), 1), ColumnText(info.get(), 2));
    }
    // table_info returns no rows for an unknown table, so no columns means no such table.
    if (declared.empty()) throw EDatabaseError("Table '" + FTableName + "' not found");
    std::vector<std::string> wanted = FColumns;
    if (wanted.empty())
        for (const auto& d : declared)
            wanted.push_back(d.first);

    ClearFields();
    for (const std::string& name : wanted) {
        // Names match regardless of case, and the field takes the table's own spelling.
        auto it = std::find_if(declared.begin(), declared.end(),
                               [&](const auto& d) { return SameText(d.first, name); });
        if (it == declared.end())
            throw EDatabaseError("Column '" + name + "' not found in table '" + FTableName + "'");
        const TFieldType type = FieldTypeOf(it->second);
        if (type == ftUnknown)
            throw EDatabaseError("Column '" + name + "' has the type " + it->second +
                                 ", which is not read here");
        AddField(it->first, type);
        c->Types.push_back(type);
        c->Columns.push_back(Quote(it->first));
        // ColumnList starts with ", " so it can follow "rowid" directly in the SELECT.
        c->ColumnList += ", " + c->Columns.back();
    }

    const std::string select = "SELECT rowid" + c->ColumnList + " FROM " + c->Table;
    c->Count = c->Prepare("SELECT count(*) FROM " + c->Table);
    // Counts the rows up to a given rowid, which is that row's 1-based record number in rowid
    // order.
    c->NumberOf = c->Prepare("SELECT count(*) FROM " + c->Table + " WHERE rowid <= ?");
    c->ByOffset = c->Prepare(select + " ORDER BY rowid LIMIT 1 OFFSET ?");
    c->After = c->Prepare(select + " WHERE rowid > ? ORDER BY rowid LIMIT 1");
    c->Before = c->Prepare(select + " WHERE rowid < ? ORDER BY rowid DESC LIMIT 1");
    c->ByRowId = c->Prepare(select + " WHERE rowid = ?");
    // Only a fully prepared connection is kept; any throw above leaves FDb unchanged.
    FDb = std::move(c);
}

void TSQLiteTable::InternalClose() { FDb.reset(); }

int32_t TSQLiteTable::InternalRecordCount() const { return int32_t(FDb->CountOf(FDb->Count.get())); }

void TSQLiteTable::InternalLoad(int32_t RecNo, TRecordBuffer& Buffer) {
    TConnection& c = *FDb;
    sqlite3_stmt* s;
    // A move to a neighbour of the remembered row uses its rowid instead of an OFFSET scan. With
    // CurRecNo 5, loading 6 runs After and loading 4 runs Before, both bound to CurRowId; loading
    // 9 runs ByOffset bound to 8.
    if (c.CurRecNo > 0 && RecNo == c.CurRecNo + 1)
        s = c.After.get();
    else if (c.CurRecNo > 0 && RecNo == c.CurRecNo - 1)
        s = c.Before.get();
    else if (c.CurRecNo > 0 && RecNo == c.CurRecNo)
        s = c.ByRowId.get();
    else
        s = c.ByOffset.get();
    StmtUse use(s);
    // OFFSET counts from 0, so record RecNo is at offset RecNo - 1.
    c.BindInt(s, 1, s == c.ByOffset.get() ? RecNo - 1 : c.CurRowId);
    if (!c.Step(s)) throw EDatabaseError("Record " + IntToStr(RecNo) + " not found");
    c.ReadRow(s, Buffer);
    c.CurRecNo = RecNo;
    // Read before StmtUse's destructor resets the statement.
    c.CurRowId = sqlite3_column_int64(s, 0);
}

int64_t TSQLiteTable::RowIdOf(int32_t RecNo) {
    // Any other record is loaded into a scratch buffer just to learn its rowid, which also moves
    // the remembered row to it.
    if (FDb->CurRecNo != RecNo) {
        TRecordBuffer scratch(FDb->Types.size());
        InternalLoad(RecNo, scratch);
    }
    return FDb->CurRowId;
}

void TSQLiteTable::InternalUpdate(int32_t RecNo, const TRecordBuffer& Buffer,
                                  const std::vector<bool>& Changed) {
    const TConnection& c = *FDb;
    const int64_t rowId = RowIdOf(RecNo);
    std::string sets;
    for (size_t i = 0; i < Changed.size(); ++i)
        if (Changed[i]) sets += (sets.empty() ? "" : ", ") + c.Columns[i] + " = ?";
    // If nothing changed, nothing is written and no transaction is begun.
    if (sets.empty()) return;
    c.Transaction([&] {
        Stmt s = c.Prepare("UPDATE " + c.Table + " SET " + sets + " WHERE rowid = ?");
        int index = 0;
        for (size_t i = 0; i < Changed.size(); ++i)
            if (Changed[i]) c.Bind(s.get(), ++index, Buffer[i], c.Types[i]);
        // The rowid is bound after the SET values, matching the last placeholder.
        c.BindInt(s.get(), ++index, rowId);
        c.ChangeOneRow(s.get());
    });
}

int32_t TSQLiteTable::InternalInsert(int32_t, const TRecordBuffer& Buffer, const std::vector<bool>& Changed) {
    TConnection& c = *FDb;
    std::string names, marks;
    for (size_t i = 0; i < Changed.size(); ++i) {
        if (!Changed[i]) continue;
        names += (names.empty() ? "" : ", ") + c.Columns[i];
        marks += marks.empty() ? "?" : ", ?";
    }
    // With no changed field, the new row gets every column's default.
    const std::string sql = names.empty()
                                ? "INSERT INTO " + c.Table + " DEFAULT VALUES"
                                : "INSERT INTO " + c.Table + " (" + names + ") VALUES (" + marks + ")";
    int64_t recNo = 0;
    c.Transaction([&] {
        Stmt s = c.Prepare(sql);
        int index = 0;
        for (size_t i = 0; i < Changed.size(); ++i)
            if (Changed[i]) c.Bind(s.get(), ++index, Buffer[i], c.Types[i]);
        c.ChangeOneRow(s.get());
        c.BindInt(c.NumberOf.get(), 1, sqlite3_last_insert_rowid(c.db()));
        // With rowids 1, 4 and 7 and a new rowid of 8, NumberOf counts 4 rows, so the new row is
        // record 4.
        recNo = c.CountOf(c.NumberOf.get());
    });
    // Record numbers after the new row have moved.
    c.CurRecNo = 0;
    return int32_t(recNo);
}

void TSQLiteTable::InternalDelete(int32_t RecNo) {
    TConnection& c = *FDb;
    const int64_t rowId = RowIdOf(RecNo);
    c.Transaction([&] {
        Stmt s = c.Prepare("DELETE FROM " + c.Table + " WHERE rowid = ?");
        c.BindInt(s.get(), 1, rowId);
        c.ChangeOneRow(s.get());
    });
    // The remembered record number may now point at a different row, so it is forgotten.
    c.CurRecNo = 0;
}
