// The data-aware transition control bound through a data source to the img field of each kind of data
// set: which class reads a record's data, what a record change, an edit, a post and a cancel do to the
// picture shown, and the failure paths.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/vcl/DB.h"
#include "platform/vcl/DBCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/TestHooks.h"
#include "tests/platform/vcl/DBFixtures.h"
#include "tests/transition/StageFixtures.h"
#include "transition/SlideStage.h"

using namespace dbtest;

using stagetest::Solid;

namespace {

constexpr TColor kBackground = clBlue;

// Saves the graphic into a memory stream and returns those bytes, so a field's stored contents can
// be compared with what a graphic writes.
std::string Bytes(TGraphic* Graphic) {
    TMemoryStream s;
    Graphic->SaveToStream(&s);
    return std::string(static_cast<const char*>(s.GetMemory()), size_t(s.GetSize()));
}

// The bytes of a solid bitmap of the given size; the widths of Red (20) and Green (12) are what
// the tests later find in GetClientWidth.
std::string Bmp(int32_t w, int32_t h, TColor color) { return Bytes(Solid(w, h, color).get()); }

// Stands for the JPEG class that the library registers for "jpg": keeps the bytes it read (which it saves
// unchanged) and shows an 8 x 8 picture in the colour of byte 2.
class TFakeJpeg : public TStoredGraphic {
  public:
    // Another TFakeJpeg hands over its stored bytes; any other source goes through the base
    // graphic's assignment.
    void Assign(const TPersistent* Source) override {
        if (auto* j = dynamic_cast<const TFakeJpeg*>(Source)) return AssignStored(*j);
        TGraphic::Assign(Source);
    }
    // Every remaining byte is kept, so saving returns exactly what was read. For kCameraJpeg, byte
    // 2 is 0xFF and the picture is lime; a blob shorter than 3 bytes, or one with another byte
    // there, shows yellow.
    void LoadFromStream(TStream* Stream) override {
        std::vector<uint8_t> data = ReadRest(Stream);
        const TColor color = data.size() > 2 && data[2] == 0xFF ? clLime : clYellow;
        Store(std::move(data), 8, 8);
        SetImage(Solid(8, 8, color).get());
    }
    // Lets the picture create a fresh TFakeJpeg of the same class.
    TGraphic* NewInstance() const override { return new TFakeJpeg; }
};

// While it lives, "jpg" files are read by TFakeJpeg.
struct FakeJpegRegistered {
    // The factory is registered for "jpg" only for this object's lifetime, and the destructor
    // unregisters it, so a test controls whether a JPEG class exists by keeping or dropping one of
    // these.
    FakeJpegRegistered() {
        TPicture::RegisterFileFormat("jpg", "JPEG Image File", [] { return new TFakeJpeg; });
    }
    ~FakeJpegRegistered() { TPicture::UnregisterFileFormat("jpg"); }
};

// The start of a JPEG file: start-of-image, then an APP0 or APP1 segment of 16 bytes named Name.
std::string JpegStart(uint8_t App, const std::string& Name) {
    // Byte layout: FF D8, then FF and the segment marker, then a length of 0 and 16, the name, and
    // two zero bytes. With a four-letter name that is 12 bytes, and the name fills offsets 6 to 9,
    // so the first 10 bytes still hold it but the first 9 cut it.
    return std::string{'\xFF', '\xD8', '\xFF', char(App), 0, 16} + Name + std::string(2, '\0');
}

const std::string kCameraJpeg = JpegStart(0xE1, "Exif"), kJfifJpeg = JpegStart(0xE0, "JFIF");

// Exposes the protected loaded flag and data link so the tests can check them directly.
class TProbeDBStage : public TDBSlideStage {
  public:
    using TDBSlideStage::TDBSlideStage;
    bool PictureLoaded() const { return FPictureLoaded; }
    TFieldDataLink* Link() const { return FDataLink.get(); }
};

// A hidden form with a data set of the kind under test, its data source and a synchronous control bound to
// img, with a record of what the control raises.
class DBSlideStage : public ::testing::TestWithParam<Kind> {
  protected:
    // The form owns the data source and the control, so freeing it in the destructor frees both.
    TForm* Form = new TForm(Application);
    DataSetPtr Data = GetParam().Make();
    TDataSource* Source = new TDataSource(Form);
    TProbeDBStage* Stage = new TProbeDBStage(Form);
    // The handlers log event names in the order they are raised; Classes holds each class offered
    // to OnGetGraphicClass.
    std::vector<std::string> Events;
    std::vector<TGraphicClass> Classes;

    // With no thread, no delay and a step of 50, a whole run starts and stops inside the call that
    // triggers it, so "start" and "stop" are already logged when that call returns.
    DBSlideStage() {
        Form->SetBounds(0, 0, 300, 300);
        Stage->SetParent(Form);
        Stage->SetThreaded(false);
        Stage->SetDelay(0);
        Stage->SetStep(50);
        Stage->SetColor(kBackground);
        Stage->OnStart = [this](TObject*, TBitmap*, TBitmap*) { Events.push_back("start"); };
        Stage->OnStop = [this](TObject*) { Events.push_back("stop"); };
        Stage->OnBeforeLoadPicture = [this](TObject*) { Events.push_back("before"); };
        Stage->OnAfterLoadPicture = [this](TObject*) { Events.push_back("after"); };
        Stage->OnGetGraphicClass = [this](TObject*, TGraphicClass& c) { Classes.push_back(c); };
        Stage->SetDataField("img");
        Stage->SetDataSource(Source);
    }
    // The form, and the control and source it owns, are freed first, so the data set still exists
    // while they let go of it.
    ~DBSlideStage() override {
        Form->Free();
        Data.reset();
    }

    // Fills the data set with records holding these blobs (null for a null field) and binds it: the
    // control then shows the first record.
    void Open(const std::vector<const std::string*>& Blobs) {
        // The records are added while the source is unbound, and the data set is then closed and
        // reopened after binding, so the control hears only of that last open and reads the first
        // record.
        Data->Open();
        for (size_t i = 0; i < Blobs.size(); ++i)
            AddRecord(Data.get(), "r" + std::to_string(i + 1), Blobs[i]);
        Data->Close();
        Source->SetDataSet(Data.get());
        Data->Open();
    }
    // Each check sees only what happened since the previous Take. Classes is cleared, and the
    // logged events are handed back and emptied.
    std::vector<std::string> Take() {
        Classes.clear();
        return std::exchange(Events, {});
    }
    // Update paints anything pending before the surface is read row by row. at() throws for a
    // point outside the surface.
    uint32_t Pixel(int32_t x, int32_t y) {
        Stage->Update();
        int32_t w = 0, h = 0;
        const auto px = TestHooks::ReadSurface(Stage, w, h);
        return px.at(size_t(y) * size_t(w) + size_t(x));
    }
    // The tests compare this pointer before and after a step to tell whether the picture was
    // replaced.
    TGraphic* Graphic() { return Stage->GetPicture()->GetGraphic(); }

    const std::string Red = Bmp(20, 10, clRed), Green = Bmp(12, 8, clLime);
};

using Strings = std::vector<std::string>;
// A picture read from the field and shown through a (synchronous) run.
const Strings kRead = {"before", "after", "start", "stop"};

// Each record change logs one read (before, after) followed by one complete run (start, stop).
TEST_P(DBSlideStage, ShowsEachRecordsPictureThroughATransition) {
    Open({&Red, &Green});
    EXPECT_EQ(Take(), kRead);
    EXPECT_TRUE(Stage->PictureLoaded());
    EXPECT_EQ(Pixel(5, 5), 0xFF0000u);
    EXPECT_EQ(Stage->GetClientWidth(), 20);
    Data->Next();
    EXPECT_EQ(Take(), kRead);
    EXPECT_EQ(Pixel(5, 5), 0x00FF00u);
    EXPECT_EQ(Stage->GetClientWidth(), 12);
    // The data link answers the framework's question for it.
    auto* link = reinterpret_cast<TFieldDataLink*>(Stage->Perform(CM_GETDATALINK, 0, 0));
    EXPECT_EQ(link, Stage->Link());
    EXPECT_EQ(link->GetControl(), Stage);
    EXPECT_EQ(Stage->GetField(), Data->FieldByName("img"));
}

// Each case is reached by one Next. A JPEG-looking blob read as a bitmap may throw, and that is
// accepted only for the cases not expected to be JPEG. Either way exactly one class must have been
// offered.
TEST_P(DBSlideStage, ChoosesTheGraphicClassByTheData) {
    struct Case {
        const char* What;
        std::string Blob;
        bool Registered, Jpeg;
    };
    const Case cases[] = {
        {"JFIF at offset 6", kJfifJpeg, true, true},
        {"jfif in lower case", JpegStart(0xE0, "jfif").substr(0, 10), true, true},
        {"JFIF without a start-of-image marker", "xxxxxxJFIF", true, true},
        {"a camera JPEG (Exif at offset 6)", kCameraJpeg, true, true},
        {"9 bytes of a JPEG", kJfifJpeg.substr(0, 9), true, false},
        {"Exif without the marker", "xxxxxxExif", true, false},
        {"a JPEG while no JPEG class is registered", kJfifJpeg, false, false},
    };
    // The blobs start with Red, so the first read in Open is a plain bitmap and the first Next
    // reaches the first case.
    std::vector<const std::string*> blobs = {&Red};
    for (const Case& c : cases)
        blobs.push_back(&c.Blob);
    Open(blobs);
    for (const Case& c : cases) {
        // A null pointer leaves "jpg" unregistered for this case. The registration ends when the
        // iteration ends, after that case's Next.
        std::unique_ptr<FakeJpegRegistered> jpeg(c.Registered ? new FakeJpegRegistered : nullptr);
        Take();
        try {
            Data->Next();
        } catch (const EInvalidGraphic&) {
            EXPECT_FALSE(c.Jpeg) << c.What;
        }
        ASSERT_EQ(Classes.size(), 1u) << c.What;
        EXPECT_EQ(Classes[0] == TGraphicClass::Of<TFakeJpeg>(), c.Jpeg) << c.What;
        EXPECT_EQ(Classes[0] == TGraphicClass::Of<TBitmap>(), !c.Jpeg) << c.What;
    }
}

// Nine bytes cut off the name, so the blob goes to TBitmap and fails. Only "before" is logged, the
// loaded flag stays false, and the next LoadPicture tries the read again and fails again.
TEST_P(DBSlideStage, ANineByteBlobRaisesTheBitmapsErrorAndIsReadAgainNextTime) {
    const std::string nine = JpegStart(0xE0, "JFIF").substr(0, 9);
    Open({&Red, &nine});
    Take();
    try {
        Data->Next();
        FAIL() << "the blob is no picture";
    } catch (const EInvalidGraphic& e) {
        EXPECT_STREQ(e.what(), "Bitmap image is not valid");
    }
    EXPECT_FALSE(Stage->PictureLoaded());
    ASSERT_EQ(Classes.size(), 1u);
    EXPECT_TRUE(Classes[0] == TGraphicClass::Of<TBitmap>());
    EXPECT_EQ(Take(), Strings{"before"});
    EXPECT_THROW(Stage->LoadPicture(), EInvalidGraphic);
    // Nothing read means that a picture assigned now is no edit of the record.
    Data->Edit();
    Stage->GetPicture()->SetBitmap(Solid(4, 4, clRed).get());
    EXPECT_FALSE(Stage->Link()->GetModified());
}

// Here the handler forces TFakeJpeg onto bitmap bytes, which it keeps unchanged. A handler that
// empties the class makes the read on open throw.
TEST_P(DBSlideStage, OnGetGraphicClassHasTheLastWord) {
    FakeJpegRegistered jpeg;
    Stage->OnGetGraphicClass = [](TObject*, TGraphicClass& c) { c = TGraphicClass::Of<TFakeJpeg>(); };
    Open({&Red});
    ASSERT_NE(dynamic_cast<TFakeJpeg*>(Graphic()), nullptr);
    EXPECT_EQ(Bytes(Graphic()), Red);
    Stage->OnGetGraphicClass = [](TObject*, TGraphicClass& c) { c = TGraphicClass(); };
    Data->Close();
    EXPECT_THROW(Data->Open(), EInvalidGraphic);
}

// In manual mode a run stays busy. A record change stops it first, then reads and starts the next
// run, and leaving manual mode ends that run.
TEST_P(DBSlideStage, AMoveDuringARunStopsItAndStartsTheNextRecordsTransition) {
    Stage->SetManual(true);
    Open({&Red, &Green});
    EXPECT_EQ(Take(), (Strings{"before", "after", "start"}));
    EXPECT_TRUE(Stage->GetBusy());
    Data->Next();
    EXPECT_EQ(Take(), (Strings{"stop", "before", "after", "start"}));
    EXPECT_TRUE(Stage->GetBusy());
    Stage->SetManual(false);
    EXPECT_EQ(Take(), (Strings{"stop"}));
    EXPECT_FALSE(Stage->GetBusy());
    EXPECT_EQ(Pixel(5, 5), 0x00FF00u);
}

// Neither the edit nor an unchanged cancel logs a read or replaces the graphic.
TEST_P(DBSlideStage, EditKeepsThePictureAndCancelOfAnUnchangedEditToo) {
    Open({&Red, &Green});
    Take();
    TGraphic* shown = Graphic();
    Data->Edit();
    EXPECT_EQ(Take(), Strings{});
    EXPECT_EQ(Graphic(), shown);
    Data->Cancel();
    EXPECT_EQ(Take(), Strings{});
    EXPECT_EQ(Graphic(), shown);
    // The edit's one ignored notification is spent: a value written meanwhile is read.
    Data->Edit();
    SetBlob(Data.get(), Green);
    EXPECT_EQ(Take(), kRead);
    EXPECT_EQ(Pixel(5, 5), 0x00FF00u);
}

// The inserted record's null field leaves the control empty, showing kBackground (0x0000FF).
TEST_P(DBSlideStage, InsertShowsTheBackground) {
    Open({&Red});
    Take();
    Data->Insert();
    EXPECT_TRUE(Stage->GetEmpty());
    EXPECT_EQ(Take(), Strings{}) << "a new record's field is null: nothing is read";
    EXPECT_EQ(Pixel(5, 5), 0x0000FFu);
}

// The assignment runs a transition with no load events and marks the link modified. Post then
// writes those bytes once and keeps the same graphic.
TEST_P(DBSlideStage, AssignedPictureIsAnEditThatPostStoresWithoutReloading) {
    FakeJpegRegistered jpeg;
    Open({&Red, &Green});
    Take();
    Data->Edit();
    auto blue = Solid(10, 10, clYellow);
    Stage->GetPicture()->SetBitmap(blue.get());
    EXPECT_TRUE(Stage->Link()->GetModified());
    EXPECT_EQ(Take(), (Strings{"start", "stop"}));
    EXPECT_EQ(Pixel(5, 5), 0xFFFF00u);
    TGraphic* shown = Graphic();
    Data->Post();
    EXPECT_EQ(Take(), Strings{});
    EXPECT_EQ(Graphic(), shown);
    EXPECT_EQ(Blob(Data.get()), Bytes(blue.get()));
    EXPECT_EQ(GetParam().Writes(Data.get()), 1);
    // A picture of another class goes into the field in its own format, byte for byte.
    TFakeJpeg camera;
    TMemoryStream source;
    source.WriteBuffer(kCameraJpeg.data(), int32_t(kCameraJpeg.size()));
    source.SetPosition(0);
    camera.LoadFromStream(&source);
    Data->Edit();
    Stage->GetPicture()->SetGraphic(&camera);
    Data->Post();
    EXPECT_EQ(Blob(Data.get()), kCameraJpeg);
    // Assigning an empty picture clears the field and the control.
    Data->Edit();
    Stage->GetPicture()->SetGraphic(nullptr);
    EXPECT_EQ(Pixel(5, 5), 0x0000FFu);
    Data->Post();
    EXPECT_TRUE(Data->FieldByName("img")->IsNull());
}

// Cancelling an edit that changed the picture reads the stored blob again and writes nothing.
TEST_P(DBSlideStage, CancelOfAChangedEditReloadsTheStoredPicture) {
    Open({&Red});
    Data->Edit();
    Stage->GetPicture()->SetBitmap(Solid(10, 10, clYellow).get());
    Take();
    Data->Cancel();
    EXPECT_EQ(Take(), kRead);
    EXPECT_EQ(Pixel(5, 5), 0xFF0000u);
    EXPECT_EQ(Blob(Data.get()), Red);
    EXPECT_EQ(GetParam().Writes(Data.get()), 0);
}

// Across both posts only one write is counted: the post with nothing changed writes nothing, and
// the rename leaves the blob alone.
TEST_P(DBSlideStage, APostOfAnUnchangedPictureRewritesNothing) {
    Open({&Red});
    Data->Edit();
    Data->Post();
    Data->Edit();
    Data->FieldByName("name")->SetAsString("renamed");
    Take();
    Data->Post();
    EXPECT_EQ(Take(), Strings{});
    EXPECT_EQ(Blob(Data.get()), Red);
    EXPECT_EQ(GetParam().Writes(Data.get()), 1) << "the name only";
}

// With AutoDisplay off, a record change empties the control. LoadPicture reads at most once per
// record, and switching AutoDisplay back on reads the current record, but not during an edit.
TEST_P(DBSlideStage, AutoDisplayOffShowsNothingUntilLoadPicture) {
    Open({&Red, &Green, &Red});
    Take();
    Stage->SetAutoDisplay(false);
    EXPECT_FALSE(Stage->GetEmpty());
    Data->Next();
    EXPECT_TRUE(Stage->GetEmpty());
    EXPECT_EQ(Take(), Strings{});
    Stage->LoadPicture();
    EXPECT_EQ(Take(), kRead);
    EXPECT_EQ(Pixel(5, 5), 0x00FF00u);
    Stage->LoadPicture();
    EXPECT_EQ(Take(), Strings{}) << "read once per record";
    Data->Next();
    Data->Edit();
    Stage->SetAutoDisplay(true);
    EXPECT_EQ(Take(), Strings{}) << "not while editing";
    Data->Cancel();
    Stage->SetAutoDisplay(false);
    Data->Prior();
    Stage->SetAutoDisplay(true);
    EXPECT_EQ(Take(), kRead);
}

// A null field logs nothing, while an empty blob logs before and after but runs no transition.
// Both show the background, and all three steps count as loaded.
TEST_P(DBSlideStage, ANullOrEmptyFieldClearsToTheBackground) {
    const std::string empty;
    Open({&Red, nullptr, &Red, &empty});
    struct Step {
        const char* What;
        Strings Heard;
        uint32_t Pixel;
    };
    const Step steps[] = {
        {"null", {}, 0x0000FF},
        {"picture", kRead, 0xFF0000},
        {"empty", {"before", "after"}, 0x0000FF},
    };
    Take();
    for (const Step& s : steps) {
        Data->Next();
        EXPECT_EQ(Take(), s.Heard) << s.What;
        EXPECT_TRUE(Stage->PictureLoaded()) << s.What;
        EXPECT_EQ(Pixel(5, 5), s.Pixel) << s.What;
    }
    // A null field's picture counts as read: a picture assigned now is an edit.
    Data->Edit();
    Stage->GetPicture()->SetBitmap(Solid(4, 4, clRed).get());
    EXPECT_TRUE(Stage->Link()->GetModified());
}

// Before the read the handler sees the old contents, here empty. After it the handler sees the new
// graphic, whose width is 20 for Red and 12 for Green.
TEST_P(DBSlideStage, OnlyAPictureReadFromTheFieldRaisesTheLoadEventsAroundTheRead) {
    // What each handler finds in Picture: "empty" or the graphic's width.
    auto picture = [this] {
        return Stage->GetEmpty() ? std::string("empty") : std::to_string(Graphic()->GetWidth());
    };
    Stage->OnBeforeLoadPicture = [&](TObject*) { Events.push_back("before " + picture()); };
    Stage->OnAfterLoadPicture = [&](TObject*) { Events.push_back("after " + picture()); };
    Open({&Red, nullptr, &Green});
    EXPECT_EQ(Take(), (Strings{"before empty", "after 20", "start", "stop"}));
    Data->Next();
    EXPECT_EQ(Take(), Strings{}) << "a null field";
    Data->Next();
    EXPECT_EQ(Take(), (Strings{"before empty", "after 12", "start", "stop"}));
}

// Whether the field is missing or holds no picture, moving between records neither reads nor
// repaints, so the red picture stays and the loaded flag is false.
TEST_P(DBSlideStage, AMissingOrPlainFieldLeavesTheControlAsItWas) {
    Open({&Red, &Green});
    Take();
    for (const char* field : {"absent", "name"}) {
        Stage->SetDataField(field);
        Data->Next();
        Data->Prior();
        EXPECT_EQ(Take(), Strings{}) << field;
        EXPECT_EQ(Pixel(5, 5), 0xFF0000u) << field;
        EXPECT_FALSE(Stage->PictureLoaded());
    }
}

// Removing the source from the form and freeing it each clear the control's reference. The final
// Next shows that moving the data set then leaves the control untouched.
TEST_P(DBSlideStage, FreeingOrRemovingTheDataSourceLeavesTheControlWithoutOne) {
    Open({&Red});
    Form->RemoveComponent(Source);
    EXPECT_EQ(Stage->GetDataSource(), nullptr);
    Stage->SetDataSource(Source);
    EXPECT_EQ(Stage->GetDataSource(), Source);
    Source->Free();
    EXPECT_EQ(Stage->GetDataSource(), nullptr);
    EXPECT_EQ(Stage->GetField(), nullptr);
    Data->Next();
}

// Runs every test once for each data set kind that Kinds() returns, naming each run with KindName.
INSTANTIATE_TEST_SUITE_P(BothKinds, DBSlideStage, ::testing::ValuesIn(Kinds()), KindName);

} // namespace
