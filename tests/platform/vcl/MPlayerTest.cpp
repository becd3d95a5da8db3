// The media player on SDL's dummy audio driver, which plays in real time without a sound card: the
// commands, the end-of-play notification and the notifications of commands that end a play early.
#include <gtest/gtest.h>

#include <vector>

#include "platform/vcl/Forms.h"
#include "platform/vcl/MPlayer.h"
#include "tests/platform/rtl/TempDir.h"
#include "tests/platform/vcl/TestSounds.h"
#include "tests/platform/vcl/TestUtil.h"

using vcltest::PumpUntil;
using namespace vcltest::sounds;

namespace {

// The fixture is a form that owns the media player, plus every notify value in the order it came.
// The destructor frees the form and with it the player it owns.
struct Player {
    TForm* form = new TForm(Application);
    TMediaPlayer* mp = new TMediaPlayer(form);
    std::vector<TMPNotifyValues> notes;
    Player() {
        mp->SetParent(form);
        mp->OnNotify = [this](TObject*) { notes.push_back(mp->GetNotifyValue()); };
    }
    ~Player() { form->Free(); }
};

} // namespace

TEST(TMediaPlayer, PlaysEachFormatToTheEndAndNotifiesWithPositionAtLength) {
    // The test relies on the dummy driver and stops here without it.
    ASSERT_TRUE(gDummyAudio);
    TempDir dir;
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
    } cases[] = {{"tone.wav", Wav(300)}, {"note.mid", Midi()}, {"quiet.mp3", Mp3()}};
    Player p;
    for (const auto& c : cases) {
        const std::string path = dir.Path() + c.name;
        Write(path, c.data);
        p.notes.clear();
        p.mp->SetFileName(path);
        p.mp->Open();
        EXPECT_EQ(p.mp->GetMode(), mpStopped) << c.name;
        EXPECT_GT(p.mp->GetLength(), 250) << c.name;
        // Notify is set before each Play so that this play's end reaches OnNotify.
        p.mp->SetNotify(true);
        p.mp->Play();
        EXPECT_EQ(p.mp->GetMode(), mpPlaying) << c.name;
        // The wait is bounded by 600, PumpUntil's second argument, while each sample plays in real
        // time.
        ASSERT_TRUE(PumpUntil([&] { return !p.notes.empty(); }, 600)) << c.name;
        EXPECT_EQ(p.notes, std::vector<TMPNotifyValues>{nvSuccessful}) << c.name;
        EXPECT_EQ(p.mp->GetMode(), mpStopped) << c.name;
        // A play that ran to its natural end leaves the position at the length.
        EXPECT_EQ(p.mp->GetPosition(), p.mp->GetLength()) << c.name;
        p.mp->Close();
        EXPECT_EQ(p.mp->GetMode(), mpNotReady);
    }
}

TEST(TMediaPlayer, AStopAbortsAndASecondPlaySupersedesThePlayUnderNotification) {
    TempDir dir;
    const std::string path = dir.Path() + "long.wav";
    Write(path, Wav(2000));
    Player p;
    p.mp->SetFileName(path);
    p.mp->Open();
    EXPECT_NEAR(p.mp->GetLength(), 2000, 5);
    p.mp->SetNotify(true);
    p.mp->Play();
    // Stopping straight after Play aborts the notified play before its end.
    p.mp->Stop();
    ASSERT_TRUE(PumpUntil([&] { return !p.notes.empty(); }));
    EXPECT_EQ(p.notes, std::vector<TMPNotifyValues>{nvAborted});
    EXPECT_LT(p.mp->GetPosition(), p.mp->GetLength());
    // A MIDI file too: its length is read from the file, so a play stopped early is short of it.
    Write(dir.Path() + "note.mid", Midi());
    p.mp->SetFileName(dir.Path() + "note.mid");
    p.mp->Open();
    EXPECT_EQ(p.mp->GetLength(), 500);
    p.mp->Play();
    p.mp->Stop();
    EXPECT_LT(p.mp->GetPosition(), p.mp->GetLength());
    p.mp->SetFileName(path);
    p.mp->Open();
    p.notes.clear();
    p.mp->SetNotify(true);
    // The second notified play supersedes the first, and Close then aborts the second, so the two
    // notes arrive in that order.
    p.mp->Play();
    p.mp->SetNotify(true);
    p.mp->Play();
    p.mp->Close();
    ASSERT_TRUE(PumpUntil([&] { return p.notes.size() >= 2; }));
    EXPECT_EQ(p.notes, (std::vector<TMPNotifyValues>{nvSuperseded, nvAborted}));
    // Notify applies to one command only: this play ends unheard.
    p.notes.clear();
    p.mp->Open();
    p.mp->Play();
    p.mp->Stop();
    // The condition is never true, so this only pumps messages for the short timeout, giving any
    // stray notification time to arrive.
    PumpUntil([] { return false; }, 5);
    EXPECT_TRUE(p.notes.empty());
}

TEST(TMediaPlayer, FailuresRaiseWithTheErrorNumberAndText) {
    TempDir dir;
    Player p;
    struct Case {
        std::string file;
        int32_t error;
    } cases[] = {{dir.Path() + "missing.wav", 275}, {dir.Path() + "bad.wav", 296}};
    // The file starts like a RIFF file but ends after seven bytes, so opening it fails with the
    // second case's error.
    Write(dir.Path() + "bad.wav", {'R', 'I', 'F', 'F', 1, 2, 3});
    for (const auto& c : cases) {
        p.mp->SetFileName(c.file);
        EXPECT_THROW(p.mp->Open(), EMCIDeviceError);
        EXPECT_EQ(p.mp->GetError(), c.error);
        EXPECT_FALSE(p.mp->GetErrorMessage().empty());
        EXPECT_EQ(p.mp->GetMode(), mpNotReady);
    }
    // Play with no device open throws, and the notify request still reports nvFailure.
    p.mp->SetNotify(true);
    EXPECT_THROW(p.mp->Play(), EMCIDeviceError);
    ASSERT_TRUE(PumpUntil([&] { return !p.notes.empty(); }));
    EXPECT_EQ(p.notes, std::vector<TMPNotifyValues>{nvFailure});
}
