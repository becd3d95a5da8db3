// iecli db-stage: binds a real data-aware transition control to a data set (the files of a folder held
// in memory, or a BLOB column of an SQLite table) on the offscreen platform, moves from the first record
// to the last and writes each record's finished frame; optionally replaces one record's picture.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "imagecore/iebitmap.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/DB.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/SQLiteTable.h"
#include "tools/iecli/BitmapPnm.h"
#include "tools/iecli/Iecli.h"
#include "transition/SlideStage.h"

namespace iecli {
namespace {

const Command kUsage{"db-stage",
                     "(DIR | --sqlite DBFILE --table NAME --field COLUMN) --frames OUTDIR [--replace N FILE]",
                     "", nullptr};

constexpr const char* kMemoryField = "picture";

struct Options {
    std::string folder, database, table, field, frames, replaceFile;
    int32_t replace = 0;
};

bool Parse(const Args& args, Options& o) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--sqlite" && hasValue) {
            o.database = args[++i];
        } else if (a == "--table" && hasValue) {
            o.table = args[++i];
        } else if (a == "--field" && hasValue) {
            o.field = args[++i];
        } else if (a == "--frames" && hasValue) {
            o.frames = args[++i];
        } else if (a == "--replace" && i + 2 < args.size()) {
            o.replace = std::stoi(args[++i]);
            o.replaceFile = args[++i];
            if (o.replace < 1) return false;
        } else if (a.rfind("--", 0) == 0 || !o.folder.empty()) {
            return false;
        } else {
            o.folder = a;
        }
    }
    const bool sqlite = !o.database.empty() && !o.table.empty() && !o.field.empty();
    return !o.frames.empty() &&
           (o.folder.empty() ? sqlite : o.database.empty() && o.table.empty() && o.field.empty());
}

// One BLOB record per file of Folder, in name order, holding the file's bytes.
TDataSet* FolderDataSet(TComponent* Owner, const std::string& Folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(Folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    auto* data = new TMemoryDataSet(Owner);
    data->AddField("name", ftString);
    auto* picture = static_cast<TBlobField*>(data->AddField(kMemoryField, ftBlob));
    data->Open();
    for (const auto& file : files) {
        TMemoryStream bytes;
        bytes.LoadFromFile(file.string());
        data->Append();
        data->FieldByName("name")->SetAsString(file.filename().string());
        picture->LoadFromStream(&bytes);
        data->Post();
    }
    // Opened again once the control is bound, so that its first notification is the first record's.
    data->Close();
    return data;
}

TDataSet* TableDataSet(TComponent* Owner, const Options& o) {
    auto* table = new TSQLiteTable(Owner);
    table->SetDatabaseName(o.database);
    table->SetTableName(o.table);
    table->SetColumns({o.field});
    return table;
}

// The control's surface, which with AutoSize on is the picture.
void WriteFrame(TDBSlideStage* Stage, const std::string& Path) {
    Stage->Update();
    TIEBitmap shown;
    shown.CopyFromTBitmap(Stage->GetSurface());
    SavePnmBitmap(Path, shown);
}

std::string NumberedPath(const std::string& Folder, const char* Pattern, int32_t Number) {
    char name[40];
    std::snprintf(name, sizeof name, Pattern, Number);
    return Folder + "/" + name;
}

// Runs a move of the data set; a picture the control can't read is reported as the record's, and the
// record then gets no frame. Database errors end the command.
bool Move(TDataSet* Data, const std::function<void()>& Action) {
    try {
        Action();
        return true;
    } catch (const EDatabaseError&) {
        throw;
    } catch (const Exception& e) {
        std::fprintf(stderr, "record %d: %s\n", Data->GetRecNo(), e.what());
        return false;
    }
}

int ShowRecords(TDataSet* Data, TDBSlideStage* Stage, const std::string& Frames) {
    int status = 0;
    bool shown = Move(Data, [&] { Data->Open(); });
    TField* field = Data->FieldByName(Stage->GetDataField());
    if (!field->IsBlob()) throw std::runtime_error(field->GetFieldName() + " is not a BLOB column");
    while (Data->GetRecNo() > 0) {
        if (shown)
            WriteFrame(Stage, NumberedPath(Frames, "frame_%03d.ppm", Data->GetRecNo()));
        else
            status = 1;
        if (Data->GetRecNo() >= Data->GetRecordCount()) break;
        shown = Move(Data, [&] { Data->Next(); });
    }
    return status;
}

int Replace(TDataSet* Data, TDBSlideStage* Stage, const Options& o) {
    if (!Move(Data, [&] { Data->SetRecNo(o.replace); })) return 1;
    if (Data->GetRecNo() != o.replace)
        throw std::runtime_error("there is no record " + std::to_string(o.replace));
    Data->Edit();
    Stage->GetPicture()->LoadFromFile(o.replaceFile);
    Data->Post();
    TMemoryStream blob;
    static_cast<TBlobField*>(Stage->GetField())->SaveToStream(&blob);
    blob.SaveToFile(NumberedPath(o.frames, "blob_%d.bin", o.replace));
    return 0;
}

int Run(const Args& args) {
    Options o;
    if (!Parse(args, o)) return Usage(kUsage);
    if (!DirectoryExists(o.frames)) throw std::runtime_error(o.frames + ": no such folder");
    if (!o.folder.empty() && !DirectoryExists(o.folder))
        throw std::runtime_error(o.folder + ": no such folder");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    Application->Initialize();
    std::unique_ptr<TForm, void (*)(TForm*)> form(new TForm(Application), [](TForm* f) { f->Free(); });
    TDataSet* data = o.folder.empty() ? TableDataSet(form.get(), o) : FolderDataSet(form.get(), o.folder);
    auto* source = new TDataSource(form.get());
    source->SetDataSet(data);
    auto* stage = new TDBSlideStage(form.get());
    stage->SetParent(form.get());
    stage->SetThreaded(false);
    stage->SetDelay(0);
    stage->SetDataField(o.folder.empty() ? o.field : kMemoryField);
    stage->SetDataSource(source);
    int status = ShowRecords(data, stage, o.frames);
    if (o.replace > 0 && Replace(data, stage, o) != 0) status = 1;
    return status;
}

const Register reg{
    {"db-stage", kUsage.usage,
     "bind the data-aware transition control to the files of DIR (one BLOB record each, in name "
     "order) or to COLUMN of an SQLite table, write each record's finished frame to OUTDIR as "
     "frame_NNN.ppm, and with --replace load FILE into record N and write its stored blob to "
     "OUTDIR/blob_N.bin",
     Run}};

} // namespace
} // namespace iecli
