// The database layer: the data set's cursor, states and notifications, the same for the in-memory data
// set and the SQLite table, and what is particular to the table (what it stores, and failed writes).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/vcl/DB.h"
#include "platform/vcl/DBCtrls.h"
#include "platform/vcl/SQLiteTable.h"
#include "tests/platform/vcl/DBFixtures.h"

namespace {

using namespace dbtest;

void AddRecords(TDataSet* Data, std::initializer_list<const char*> Names) {
    for (const char* name : Names) {
        const std::string bytes = std::string("blob of ") + name;
        AddRecord(Data, name, &bytes);
    }
}

// A field link on img that writes down what it hears.
struct Recorder {
    TDataSource source{nullptr};
    TFieldDataLink link;
    std::vector<std::string> heard;
    // The handlers are set before SetDataSource, so binding already reports. heard.clear() then
    // drops those reports, and each test starts from an empty list.
    explicit Recorder(TDataSet* Data) {
        source.SetDataSet(Data);
        link.SetFieldName("img");
        link.OnActiveChange = [this](TObject*) { heard.push_back("active"); };
        link.OnEditingChange = [this](TObject*) { heard.push_back("editing"); };
        link.OnDataChange = [this](TObject*) { heard.push_back("data"); };
        link.OnUpdateData = [this](TObject*) { heard.push_back("update"); };
        link.SetDataSource(&source);
        heard.clear();
    }
    // Returns what was heard since the last call and empties the list, so each check sees only its
    // own step's notifications.
    std::vector<std::string> Take() { return std::exchange(heard, {}); }
};

using Strings = std::vector<std::string>;

class DataSet : public ::testing::TestWithParam<Kind> {
  protected:
    // A fresh, closed, empty data set of the parameter's kind, with the fields name, n and img.
    DataSetPtr Data = GetParam().Make();
    // Three records a, b, c, positioned on the first.
    void OpenThree() {
        Data->Open();
        AddRecords(Data.get(), {"a", "b", "c"});
        Data->First();
    }
    std::string Name() { return Data->FieldByName("name")->GetAsString(); }
};

TEST_P(DataSet, NotifiesItsLinksOnTheFrameworksOccasionsInItsOrder) {
    Data->Open();
    AddRecords(Data.get(), {"a", "b", "c"});
    // Closing before the Recorder binds lets the Open step report both "active" and "data".
    Data->Close();
    Recorder r(Data.get());
    struct Step {
        const char* What;
        std::function<void()> Act;
        Strings Heard;
    };
    TDataSet* d = Data.get();
    const Step steps[] = {
        {"Open", [&] { d->Open(); }, {"active", "data"}},
        {"Next", [&] { d->Next(); }, {"data"}},
        {"Last", [&] { d->Last(); }, {"data"}},
        {"Next at the end", [&] { d->Next(); }, {}},
        {"Prior", [&] { d->Prior(); }, {"data"}},
        {"First", [&] { d->First(); }, {"data"}},
        {"Prior at the start", [&] { d->Prior(); }, {}},
        {"Edit", [&] { d->Edit(); }, {"editing", "data"}},
        {"Edit again", [&] { d->Edit(); }, {}},
        {"Post of an edit the link did not change", [&] { d->Post(); }, {"editing", "data"}},
        {"Post of a changed field",
         [&] {
             d->Edit();
             // Drops the Edit's own notifications, so the step's expected list covers only the
             // Post. "update" comes before the Post's "editing" and "data".
             r.Take();
             // Marks the link modified. A Post then asks it to write its data back, which reports
             // "update". The earlier Post, with no change, did not.
             r.link.Modified();
             d->Post();
         },
         {"update", "editing", "data"}},
        {"a field written by another hand",
         [&] {
             d->Edit();
             r.Take();
             // Writing the field directly, not through the link, reports only a data change.
             SetBlob(d, "x");
         },
         {"data"}},
        {"Cancel", [&] { d->Cancel(); }, {"editing", "data"}},
        {"Cancel outside an edit", [&] { d->Cancel(); }, {}},
        {"Insert", [&] { d->Insert(); }, {"editing", "data"}},
        {"Cancel of an insert", [&] { d->Cancel(); }, {"editing", "data"}},
        {"Append", [&] { d->Append(); }, {"editing", "data"}},
        {"Post of an append", [&] { d->Post(); }, {"editing", "data"}},
        {"Delete", [&] { d->Delete(); }, {"data"}},
        {"Delete during an edit",
         [&] {
             d->Edit();
             r.Take();
             // Deleting a record under edit first leaves the edit, which reports "editing", and
             // then reports the move as "data".
             d->Delete();
         },
         {"editing", "data"}},
        {"Close", [&] { d->Close(); }, {"active"}},
    };
    for (const Step& s : steps) {
        s.Act();
        EXPECT_EQ(r.Take(), s.Heard) << s.What;
    }
}

TEST_P(DataSet, KnowsBothEndsAndAnEmptySet) {
    Data->Open();
    // An empty open set is at both ends at once, with record number 0. Every move checked below
    // keeps it so.
    EXPECT_TRUE(Data->GetBof() && Data->GetEof());
    EXPECT_EQ(Data->GetRecNo(), 0);
    for (auto move : {&TDataSet::First, &TDataSet::Next, &TDataSet::Prior, &TDataSet::Last}) {
        (Data.get()->*move)();
        EXPECT_TRUE(Data->GetBof() && Data->GetEof());
        EXPECT_EQ(Data->GetRecNo(), 0);
    }
    AddRecords(Data.get(), {"a", "b", "c"});
    Data->First();
    EXPECT_TRUE(Data->GetBof());
    EXPECT_FALSE(Data->GetEof());
    Data->Next();
    EXPECT_FALSE(Data->GetBof() || Data->GetEof());
    Data->Next();
    EXPECT_EQ(Name(), "c");
    // Eof turns true only after Next fails to find another record. The record number stays 3
    // rather than growing.
    EXPECT_FALSE(Data->GetEof()) << "on the last record, until a move finds no more";
    Data->Next();
    EXPECT_TRUE(Data->GetEof());
    EXPECT_EQ(Data->GetRecNo(), 3);
    Data->Prior();
    EXPECT_FALSE(Data->GetEof());
    // Last sets Eof while staying on the last record, so Bof stays false.
    Data->Last();
    EXPECT_TRUE(Data->GetEof());
    EXPECT_FALSE(Data->GetBof());
    // The classic loop visits every record once.
    std::string names;
    // Works because Eof becomes true only after Next has moved past the last record, so "c" is
    // still visited.
    for (Data->First(); !Data->GetEof(); Data->Next())
        names += Name();
    EXPECT_EQ(names, "abc");
    EXPECT_EQ(Data->GetRecordCount(), 3);
}

TEST_P(DataSet, DeletesTheLastRecordAndThenTheRest) {
    OpenThree();
    Data->Last();
    Data->Delete();
    EXPECT_EQ(Data->GetRecordCount(), 2);
    // After the last record is deleted, the cursor moves to the new last record: "b" at number 2,
    // with its blob.
    EXPECT_EQ(Data->GetRecNo(), 2);
    EXPECT_EQ(Name(), "b");
    EXPECT_EQ(Blob(Data.get()), "blob of b");
    Data->First();
    // Each Delete moves to the record that follows. The loop ends when the set is empty and Eof
    // turns true.
    while (!Data->GetEof())
        Data->Delete();
    EXPECT_EQ(Data->GetRecordCount(), 0);
    EXPECT_TRUE(Data->GetBof());
    EXPECT_EQ(Data->GetRecNo(), 0);
    EXPECT_TRUE(Data->FieldByName("img")->IsNull());
    // Delete on an empty set throws instead of doing nothing.
    EXPECT_THROW(Data->Delete(), EDatabaseError);
}

TEST_P(DataSet, RefusesPostOutsideAnEditAndIgnoresCancel) {
    OpenThree();
    Recorder r(Data.get());
    try {
        Data->Post();
        FAIL() << "Post outside an edit";
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Dataset not in edit or insert mode");
    }
    // Cancel in browse state is a no-op: the state does not change and the link hears nothing.
    Data->Cancel();
    EXPECT_EQ(Data->GetState(), dsBrowse);
    EXPECT_TRUE(r.Take().empty());
    // Setting a field outside edit or insert throws.
    EXPECT_THROW(Data->FieldByName("name")->SetAsString("x"), EDatabaseError);
    Data->Close();
    // On a closed set, Cancel still does nothing, while Post and Next throw.
    EXPECT_NO_THROW(Data->Cancel());
    EXPECT_THROW(Data->Post(), EDatabaseError);
    EXPECT_THROW(Data->Next(), EDatabaseError);
}

TEST_P(DataSet, StoresPostedValuesAndCancelBringsTheStoredOnesBack) {
    OpenThree();
    Data->Next();
    Data->Edit();
    Data->FieldByName("n")->SetAsInteger(42);
    SetBlob(Data.get(), "");
    Data->Post();
    Data->Edit();
    Data->FieldByName("name")->SetAsString("changed");
    SetBlob(Data.get(), "changed");
    // Cancel throws away the unposted name and blob and brings back "b".
    Data->Cancel();
    EXPECT_EQ(Name(), "b");
    Data->Close();
    // Reopening reads the values again from the store, so the checks below see only what was
    // posted. SetRecNo counts from 1, so 2 is "b".
    Data->Open();
    Data->SetRecNo(2);
    EXPECT_EQ(Name(), "b");
    EXPECT_EQ(Data->FieldByName("n")->GetAsInteger(), 42);
    EXPECT_FALSE(Data->FieldByName("img")->IsNull()) << "an empty blob is not null";
    EXPECT_EQ(Blob(Data.get()), "");
    Data->First();
    // Record "a" never had n set, so it reads as null.
    EXPECT_TRUE(Data->FieldByName("n")->IsNull());
    // An edit of an empty data set inserts.
    while (!Data->GetEof())
        Data->Delete();
    Data->Edit();
    // Edit with no current record starts an insert instead.
    EXPECT_EQ(Data->GetState(), dsInsert);
}

TEST_P(DataSet, AMoveDuringAnEditPostsWhatWasChangedAndDropsAnUntouchedInsert) {
    OpenThree();
    Data->Edit();
    Data->FieldByName("name")->SetAsString("A");
    // Moving the cursor posts the pending change to "A" and returns to browse state.
    Data->Next();
    EXPECT_EQ(Data->GetState(), dsBrowse);
    Data->Append();
    // The appended record had no field changes, so moving away drops it. The count stays at 3.
    Data->First();
    EXPECT_EQ(Name(), "A");
    EXPECT_EQ(Data->GetRecordCount(), 3);
}

TEST_P(DataSet, LeavesARecordWhoseValuesDidNotChangeUnwritten) {
    OpenThree();
    Data->Edit();
    // A Post with nothing changed rewrites no record. Writes reads the memory set's update
    // counter, or the SQLite trigger's count.
    Data->Post();
    EXPECT_EQ(GetParam().Writes(Data.get()), 0);
    Data->Edit();
    Data->FieldByName("n")->SetAsInteger(5);
    Data->Post();
    EXPECT_EQ(GetParam().Writes(Data.get()), 1);
}

// Runs every DataSet test once for each kind, named "memory" or "sqlite" by KindName.
INSTANTIATE_TEST_SUITE_P(BothKinds, DataSet, ::testing::ValuesIn(Kinds()), KindName);

TEST(TMemoryDataSet, InsertsBeforeTheCurrentRecord) {
    // Kinds()[0] is the in-memory kind.
    DataSetPtr data = Kinds()[0].Make();
    data->Open();
    AddRecords(data.get(), {"a", "c"});
    data->Last();
    // Insert puts the new record before the current record "c". Post leaves the cursor on it at
    // number 2.
    data->Insert();
    data->FieldByName("name")->SetAsString("b");
    data->Post();
    EXPECT_EQ(data->GetRecNo(), 2);
    std::string names;
    for (data->First(); !data->GetEof(); data->Next())
        names += data->FieldByName("name")->GetAsString();
    EXPECT_EQ(names, "abc");
}

class SQLiteTable : public ::testing::Test {
  protected:
    // Each test gets its own database file holding the pics table and the writes counter.
    std::string Path = NewDatabase();
    std::unique_ptr<TSQLiteTable, Owned> Table{new TSQLiteTable(nullptr)};
    std::string Sql(const std::string& Query) { return dbtest::Sql(Path, Query); }
    void Fill() {
        // Row a has n 1 and blob 0102. Row b has null n and a null blob. Row c has an empty but
        // non-null blob.
        Sql("INSERT INTO pics VALUES('a', 1, x'0102'); INSERT INTO pics VALUES('b', NULL, NULL);"
            "INSERT INTO pics VALUES('c', 3, x'');");
    }
    void Open(const std::string& Name) {
        Table->SetDatabaseName(Name);
        Table->SetTableName("pics");
        Table->Open();
    }
};

TEST_F(SQLiteTable, ReadsTheColumnsAsTheirFieldsInRowidOrder) {
    Fill();
    // With a deleted and d added, rowid order reads b, c, d.
    Sql("DELETE FROM pics WHERE name = 'a'; INSERT INTO pics VALUES('d', 4, x'04')");
    // Columns are matched regardless of case and keep the order given: "IMG" becomes field 0,
    // under the table's own spelling "img".
    Table->SetColumns({"IMG", "name"});
    Open(Path);
    ASSERT_EQ(Table->GetFieldCount(), 2);
    EXPECT_TRUE(Table->GetField(0)->IsBlob());
    EXPECT_EQ(Table->GetField(0)->GetFieldName(), "img");
    EXPECT_EQ(Table->GetField(1)->GetDataType(), ftString);
    std::string seen;
    for (Table->First(); !Table->GetEof(); Table->Next())
        seen += Table->FieldByName("name")->GetAsString() + (Table->GetField(0)->IsNull() ? "-" : "+");
    // "-" marks b's null blob. c's empty blob counts as non-null and gets "+".
    EXPECT_EQ(seen, "b-c+d+");
    // At Eof the cursor still sits on d, so Prior lands on c. SetRecNo(1) then returns to b.
    Table->Prior();
    EXPECT_EQ(Table->FieldByName("name")->GetAsString(), "c");
    Table->SetRecNo(1);
    EXPECT_EQ(Table->FieldByName("name")->GetAsString(), "b");
}

TEST_F(SQLiteTable, WritesWhatTheSqliteShellReadsBack) {
    Open(Path);
    Table->Append();
    Table->FieldByName("name")->SetAsString("it's");
    Table->FieldByName("n")->SetAsInteger(-7);
    // Three bytes including a zero and 0xFF. The hex check below proves they are stored verbatim
    // as 0001FF.
    SetBlob(Table.get(), std::string("\0\x01\xFF", 3));
    Table->Post();
    Table->Append();
    SetBlob(Table.get(), "");
    Table->Post();
    // The sqlite3 shell prints fields separated by "|" and prints NULL as nothing. The second row,
    // with no name and no n, therefore shows null fields beside an empty blob.
    EXPECT_EQ(Sql("SELECT name, n, typeof(n), hex(img), typeof(img) FROM pics ORDER BY rowid"),
              "it's|-7|integer|0001FF|blob\n||null||blob\n");
}

TEST_F(SQLiteTable, WritesOnlyTheChangedColumns) {
    Fill();
    Open(Path);
    Table->Edit();
    Table->FieldByName("n")->SetAsInteger(5);
    Table->Post();
    // Only n was changed, so the update leaves row a's blob 0102 as it was.
    EXPECT_EQ(Sql("SELECT n, hex(img) FROM pics WHERE rowid = 1"), "5|0102\n");
}

// Tests run as root, for whom no file is read-only: SQLite's read-only mode refuses the writes instead.
TEST_F(SQLiteTable, AFailedWriteRaisesSqlitesMessageAndLosesNothing) {
    Fill();
    // Opens the database read-only, so every write below fails inside SQLite.
    Open("file:" + Path + "?mode=ro");
    Recorder r(Table.get());
    Table->Edit();
    SetBlob(Table.get(), "new");
    // Marking the link modified makes Post ask it to write back, so "update" is heard before the
    // write fails.
    r.link.Modified();
    r.Take();
    try {
        Table->Post();
        FAIL() << "the write was refused";
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "attempt to write a readonly database");
    }
    // The failed Post reports only the link's update. It leaves the set in dsEdit with the unsaved
    // "new" still in the buffer.
    EXPECT_EQ(r.Take(), Strings{"update"});
    EXPECT_EQ(Table->GetState(), dsEdit);
    EXPECT_EQ(Blob(Table.get()), "new");
    EXPECT_EQ(Sql("SELECT hex(img) FROM pics WHERE rowid = 1"), "0102\n");
    Table->Cancel();
    // Cancel reloads the stored blob, bytes 01 02.
    EXPECT_EQ(Blob(Table.get()), "\x01\x02");
    Table->Append();
    Table->FieldByName("name")->SetAsString("d");
    EXPECT_THROW(Table->Post(), EDatabaseError);
    EXPECT_EQ(Table->GetState(), dsInsert);
    Table->Cancel();
    EXPECT_THROW(Table->Delete(), EDatabaseError);
    // No failed write changed the file: all three rows remain.
    EXPECT_EQ(Sql("SELECT count(*) FROM pics"), "3\n");
}

TEST_F(SQLiteTable, RefusesWhatItCannotOpen) {
    Sql("CREATE TABLE other(x REAL)");
    struct Case {
        std::string Database, Table;
        std::vector<std::string> Columns;
        const char* Message;
    };
    const Case cases[] = {
        {Path + ".missing", "pics", {}, "unable to open database file"},
        {Path, "absent", {}, "Table 'absent' not found"},
        {Path, "pics", {"img", "size"}, "Column 'size' not found in table 'pics'"},
        {Path, "other", {}, "Column 'x' has the type REAL, which is not read here"},
        {Path, "", {}, "No table name given"},
    };
    // For each case, Open must throw a message containing the expected text, and the table must
    // stay closed.
    for (const Case& c : cases) {
        TSQLiteTable table(nullptr);
        table.SetDatabaseName(c.Database);
        table.SetTableName(c.Table);
        table.SetColumns(c.Columns);
        try {
            table.Open();
            ADD_FAILURE() << c.Message;
        } catch (const EDatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
        }
        EXPECT_FALSE(table.GetActive());
    }
    // A failed open of a missing file does not create that file.
    EXPECT_FALSE(fs::exists(Path + ".missing"));
}

TEST(TDataSource, FreeingTheDataSetOrTheSourceUnbindsTheirLinks) {
    DataSetPtr data = Kinds()[0].Make();
    data->Open();
    auto* source = new TDataSource(nullptr);
    source->SetDataSet(data.get());
    TFieldDataLink link;
    link.SetFieldName("img");
    link.SetDataSource(source);
    EXPECT_TRUE(link.GetActive());
    EXPECT_NE(link.GetField(), nullptr);
    // Freeing the data set clears the source's reference to it and makes the link inactive, with
    // no field.
    data.reset();
    EXPECT_EQ(source->GetDataSet(), nullptr);
    EXPECT_FALSE(link.GetActive());
    EXPECT_EQ(link.GetField(), nullptr);
    // Freeing the source, in turn, clears the link's data source.
    source->Free();
    EXPECT_EQ(link.GetDataSource(), nullptr);
}

} // namespace
