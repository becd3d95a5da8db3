// The sound playlist on SDL's dummy audio driver (it plays in real time): adding files, the playlist's
// start, its chaining and wrapping, its pause while the options dialog is open, a file that cannot be
// opened, deleting, and the stop when the main window closes.
#include "platform/vcl/Buttons.h"
#include "platform/vcl/MPlayer.h"
#include "tests/app/AppFixture.h"
#include "tests/platform/vcl/TestSounds.h"

using namespace apptest;
using namespace vcltest::sounds;
using vcltest::PumpUntil;

namespace {

class Playlist : public MainWindow {
  protected:
    void SetUp() override {
        MainWindow::SetUp();
        ASSERT_TRUE(gDummyAudio);
        MakePicture(dir.Path() + "a.png", 40, 30);
    }
    // The show on a.png, the other windows, and these sound files in the playlist (0.3 s tones).
    void OpenWith(const std::vector<std::string>& Names) {
        Open({dir.Path() + "a.png"});
        OpenOtherWindows();
        std::vector<std::string> files;
        for (const std::string& name : Names) {
            Write(dir.Path() + name, Wav(300));
            files.push_back(dir.Path() + name);
        }
        TestHooks::ScriptFileDialog(true, files);
        FormSound->ButtonAddClick(FormSound);
        SoundChaining = true;
    }
    TMediaPlayer* Player() const { return FormSound->MediaPlayer1; }
    // The files the playlist plays, in order, until Count have started. Each start opens another file,
    // so a change of name is a start however late the wait sees it (a busy machine may look only when
    // the file is well under way).
    std::vector<std::string> Plays(size_t Count) {
        std::vector<std::string> started{ExtractFileName(Player()->GetFileName())};
        PumpUntil(
            [&] {
                const std::string now = ExtractFileName(Player()->GetFileName());
                if (now != started.back()) started.push_back(now);
                return started.size() >= Count;
            },
            10000);
        return started;
    }
};

TEST_F(Playlist, AddingKeepsNamesThatDifferInCaseButNotTheSameNameTwice) {
    OpenWith({"Song.wav", "song.wav"});
    TestHooks::ScriptFileDialog(true, {" " + dir.Path() + "song.wav ", dir.Path() + "Song.wav"});
    FormSound->ButtonAddClick(FormSound);
    ASSERT_EQ(FormSound->ListView1->GetItems()->GetCount(), 2);
    EXPECT_EQ(FormSound->Entry(0), dir.Path() + "Song.wav");
    EXPECT_EQ(FormSound->Entry(1), dir.Path() + "song.wav");
}

TEST_F(Playlist, EachFileStartsTheNextAndTheLastWrapsToTheFirst) {
    OpenWith({"c.wav", "a.wav", "b.wav"});
    Settings.SoundEnable = true;
    EXPECT_EQ(SoundIndex, -1);
    form->ApplyShowState();
    EXPECT_EQ(SoundIndex, 0);
    EXPECT_EQ(Player()->GetMode(), mpPlaying);
    EXPECT_EQ(Plays(5), (std::vector<std::string>{"a.wav", "b.wav", "c.wav", "a.wav", "b.wav"}));
    // Later state updates leave the playing sound alone.
    const int32_t index = SoundIndex;
    form->ApplyShowState();
    EXPECT_EQ(SoundIndex, index);
}

TEST_F(Playlist, ASingleFilePlaysAgainAndAgain) {
    OpenWith({"only.wav"});
    Settings.SoundEnable = true;
    form->ApplyShowState();
    int ends = 0;
    auto chain = Player()->OnNotify;
    Player()->OnNotify = [&](TObject* s) {
        if (Player()->GetPosition() >= Player()->GetLength()) ++ends;
        chain(s);
    };
    EXPECT_TRUE(PumpUntil([&] { return ends >= 2 && Player()->GetMode() == mpPlaying; }, 4000));
    EXPECT_EQ(SoundIndex, 0);
}

TEST_F(Playlist, WithSoundOffThePlaylistIsOpenedButSilent) {
    OpenWith({"a.wav"});
    form->ApplyShowState();
    EXPECT_EQ(SoundIndex, 0);
    EXPECT_EQ(Player()->GetMode(), mpStopped);
}

TEST_F(Playlist, NothingChainsWhileTheOptionsAreOpenAndTheSoundSwitchRestartsThePlaylist) {
    OpenWith({"a.wav", "b.wav"});
    Settings.SoundEnable = true;
    form->ApplyShowState();
    WhileModal([&] { form->ButtonOptionsClick(form); },
               [&] {
                   EXPECT_TRUE(PumpUntil([&] { return Player()->GetMode() != mpPlaying; }, 2000));
                   PumpUntil([] { return false; }, 30);
                   EXPECT_EQ(SoundIndex, 0) << "the end of a.wav did not start b.wav";
                   EXPECT_NE(Player()->GetMode(), mpPlaying);
                   FormOptions->BtnCancel->Click();
               });
    EXPECT_TRUE(SoundChaining);
    PumpUntil([] { return false; }, 30);
    EXPECT_NE(Player()->GetMode(), mpPlaying) << "the ended file stays ended";

    // Ticking the sound box returns the playlist to its start, even when the dialog is cancelled.
    WhileModal([&] { form->ButtonOptionsClick(form); },
               [&] {
                   FormOptions->SoundEnable->SetChecked(false);
                   FormOptions->SoundEnable->SetChecked(true);
                   EXPECT_EQ(SoundIndex, -1);
                   FormOptions->BtnCancel->Click();
               });
    EXPECT_EQ(SoundIndex, 0);
    EXPECT_EQ(ExtractFileName(Player()->GetFileName()), "a.wav");
    EXPECT_EQ(Player()->GetMode(), mpPlaying);

    // OK with sound switched off closes the player.
    WhileModal([&] { form->ButtonOptionsClick(form); },
               [&] {
                   FormOptions->SoundEnable->SetChecked(false);
                   FormOptions->BtnOk->Click();
               });
    EXPECT_FALSE(Settings.SoundEnable);
    EXPECT_NE(Player()->GetMode(), mpPlaying);
}

TEST_F(Playlist, AFileThatCannotBeOpenedIsReportedWithItsErrorNumber) {
    OpenWith({"good.wav"});
    Write(dir.Path() + "bad.wav", {'R', 'I', 'F', 'F', 1, 2, 3});
    TestHooks::ScriptFileDialog(true, {dir.Path() + "bad.wav"});
    FormSound->ButtonAddClick(FormSound);
    FormSound->ListView1->GetItems()->GetItem(0)->SetSelected(true);
    const auto boxes = TestHooks::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text.rfind("Error ", 0), 0u);
    EXPECT_NE(boxes[0].Text.find(": "), std::string::npos);
    EXPECT_FALSE(Player()->IsOpen());
    FormSound->ListView1->GetItems()->GetItem(1)->SetSelected(true);
    EXPECT_TRUE(Player()->IsOpen());
    EXPECT_EQ(TestHooks::MessageBoxes().size(), 1u);
}

TEST_F(Playlist, DeleteRemovesTheSelectedFilesAndOkRestartsThePlaylist) {
    OpenWith({"a.wav", "b.wav", "c.wav"});
    Settings.SoundEnable = true;
    form->ApplyShowState();
    FormSound->ListView1->GetItems()->GetItem(0)->SetSelected(true);
    FormSound->ListView1->GetItems()->GetItem(2)->SetSelected(true);
    FormSound->ButtonDeleteClick(FormSound);
    ASSERT_EQ(FormSound->ListView1->GetItems()->GetCount(), 1);
    EXPECT_EQ(FormSound->Entry(0), dir.Path() + "b.wav");
    EXPECT_FALSE(Player()->IsOpen());
    FormSound->OkBtnClick(FormSound);
    EXPECT_EQ(SoundIndex, -1);
    form->ApplyShowState();
    EXPECT_EQ(ExtractFileName(Player()->GetFileName()), "b.wav");
}

TEST_F(Playlist, ClosingTheMainWindowStopsThePlayingSound) {
    OpenWith({"a.wav"});
    Write(dir.Path() + "long.wav", Wav(3000));
    FormSound->ListView1->GetItems()->Clear();
    TestHooks::ScriptFileDialog(true, {dir.Path() + "long.wav"});
    FormSound->ButtonAddClick(FormSound);
    Settings.SoundEnable = true;
    form->ApplyShowState();
    ASSERT_EQ(Player()->GetMode(), mpPlaying);
    form->Close();
    EXPECT_EQ(Player()->GetMode(), mpStopped);
}

} // namespace
