// The two data sets the database tests and the data-aware control's tests run on: the in-memory data set
// and a table of an SQLite database made by the sqlite3 shell, each with the fields name (text), n
// (integer) and img (BLOB), and a count of the records each has rewritten.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/vcl/DB.h"
#include "platform/vcl/SQLiteTable.h"
#include "tests/platform/vcl/TestUtil.h"

namespace dbtest {

namespace fs = std::filesystem;

// A folder of this process's own, removed at exit.
inline const fs::path& TempDir() {
    static struct Dir {
        fs::path path = fs::temp_directory_path() / ("dbtest." + std::to_string(std::random_device{}()) +
                                                     "." + std::to_string(std::random_device{}()));
        Dir() { fs::create_directories(path); }
        ~Dir() {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    } dir;
    return dir.path;
}

using vcltest::Shell;

// Runs SQL on the database file through the sqlite3 shell.
inline std::string Sql(const std::string& Database, const std::string& Query) {
    return Shell("sqlite3 " + Database + " \"" + Query + "\"");
}

// A new database with the table pics and a trigger that counts its updates in the table writes.
inline std::string NewDatabase() {
    static int count = 0;
    const std::string path = (TempDir() / ("t" + std::to_string(++count) + ".db")).string();
    Sql(path, "CREATE TABLE pics(name TEXT, n INTEGER, img BLOB);"
              "CREATE TABLE writes(n INTEGER); INSERT INTO writes VALUES(0);"
              "CREATE TRIGGER counted AFTER UPDATE ON pics BEGIN UPDATE writes SET n = n + 1; END;");
    return path;
}

struct Owned {
    void operator()(TComponent* c) const { c->Free(); }
};
using DataSetPtr = std::unique_ptr<TDataSet, Owned>;

class TCountingMemoryDataSet : public TMemoryDataSet {
  public:
    using TMemoryDataSet::TMemoryDataSet;
    int Updates = 0;

  protected:
    void InternalUpdate(int32_t RecNo, const TRecordBuffer& Buffer,
                        const std::vector<bool>& Changed) override {
        ++Updates;
        TMemoryDataSet::InternalUpdate(RecNo, Buffer, Changed);
    }
};

// A closed, empty data set of one kind, and the number of records it has rewritten.
struct Kind {
    const char* Name;
    std::function<DataSetPtr()> Make;
    std::function<int(TDataSet*)> Writes;
};

inline const std::vector<Kind>& Kinds() {
    static const std::vector<Kind> kinds = {
        {"memory",
         [] {
             auto* data = new TCountingMemoryDataSet(nullptr);
             data->AddField("name", ftString);
             data->AddField("n", ftInteger);
             data->AddField("img", ftBlob);
             return DataSetPtr(data);
         },
         [](TDataSet* Data) { return static_cast<TCountingMemoryDataSet*>(Data)->Updates; }},
        {"sqlite",
         [] {
             auto* table = new TSQLiteTable(nullptr);
             table->SetDatabaseName(NewDatabase());
             table->SetTableName("pics");
             return DataSetPtr(table);
         },
         [](TDataSet* Data) {
             return std::stoi(
                 Sql(static_cast<TSQLiteTable*>(Data)->GetDatabaseName(), "SELECT n FROM writes"));
         }},
    };
    return kinds;
}

inline void PrintTo(const Kind& K, std::ostream* Out) { *Out << K.Name; }

inline std::string KindName(const ::testing::TestParamInfo<Kind>& Info) { return Info.param.Name; }

inline TBlobField* Img(TDataSet* Data) { return static_cast<TBlobField*>(Data->FieldByName("img")); }

inline void SetBlob(TDataSet* Data, const std::string& Bytes) {
    TMemoryStream s;
    s.WriteBuffer(Bytes.data(), int32_t(Bytes.size()));
    Img(Data)->LoadFromStream(&s);
}

inline std::string Blob(TDataSet* Data) {
    TMemoryStream s;
    Img(Data)->SaveToStream(&s);
    return std::string(static_cast<const char*>(s.GetMemory()), size_t(s.GetSize()));
}

// Appends one record holding Name and, unless null, the blob Bytes.
inline void AddRecord(TDataSet* Data, const std::string& Name, const std::string* Bytes) {
    Data->Append();
    Data->FieldByName("name")->SetAsString(Name);
    if (Bytes) SetBlob(Data, *Bytes);
    Data->Post();
}

} // namespace dbtest
