// The media player on SDL's dummy audio driver, which plays in real time without a sound card: the
// commands, the end-of-play notification and the notifications of commands that end a play early.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/vcl/Forms.h"
#include "platform/vcl/MPlayer.h"
#include "tests/platform/rtl/TempDir.h"
#include "tests/platform/vcl/TestUtil.h"

using vcltest::PumpUntil;

namespace {

const bool gDummyAudio = [] { return setenv("SDL_AUDIODRIVER", "dummy", 1) == 0; }();

void Put(std::vector<uint8_t>& out, uint32_t v, int bytes, bool bigEndian = false) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(v >> (bigEndian ? 8 * (bytes - 1 - i) : 8 * i)));
}

void Write(const std::string& path, const std::vector<uint8_t>& data) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

// A 16-bit mono WAV of a 440 Hz tone.
std::vector<uint8_t> Wav(int32_t ms) {
    const uint32_t rate = 22050, samples = rate * uint32_t(ms) / 1000;
    std::vector<uint8_t> d;
    d.insert(d.end(), {'R', 'I', 'F', 'F'});
    Put(d, 36 + samples * 2, 4);
    d.insert(d.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put(d, 16, 4);
    Put(d, 1, 2);
    Put(d, 1, 2);
    Put(d, rate, 4);
    Put(d, rate * 2, 4);
    Put(d, 2, 2);
    Put(d, 16, 2);
    d.insert(d.end(), {'d', 'a', 't', 'a'});
    Put(d, samples * 2, 4);
    for (uint32_t i = 0; i < samples; ++i)
        Put(d, uint16_t(int16_t(8000 * std::sin(2 * 3.14159265 * 440 * i / rate))), 2);
    return d;
}

// A MIDI file with one half-second note (96 ticks per quarter note at the default 120 beats a minute).
std::vector<uint8_t> Midi() {
    std::vector<uint8_t> d{'M', 'T', 'h', 'd'};
    Put(d, 6, 4, true);
    Put(d, 0, 2, true);
    Put(d, 1, 2, true);
    Put(d, 96, 2, true);
    const std::vector<uint8_t> track{0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00};
    d.insert(d.end(), {'M', 'T', 'r', 'k'});
    Put(d, uint32_t(track.size()), 4, true);
    d.insert(d.end(), track.begin(), track.end());
    return d;
}

// Twelve silent MPEG-1 layer III frames (128 kbit/s, 44.1 kHz, mono): about 0.31 s.
std::vector<uint8_t> Mp3() {
    std::vector<uint8_t> d;
    for (int f = 0; f < 12; ++f) {
        d.insert(d.end(), {0xFF, 0xFB, 0x90, 0xC4});
        d.resize(d.size() + 417 - 4, 0);
    }
    return d;
}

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
        p.mp->SetNotify(true);
        p.mp->Play();
        EXPECT_EQ(p.mp->GetMode(), mpPlaying) << c.name;
        ASSERT_TRUE(PumpUntil([&] { return !p.notes.empty(); }, 600)) << c.name;
        EXPECT_EQ(p.notes, std::vector<TMPNotifyValues>{nvSuccessful}) << c.name;
        EXPECT_EQ(p.mp->GetMode(), mpStopped) << c.name;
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
    Write(dir.Path() + "bad.wav", {'R', 'I', 'F', 'F', 1, 2, 3});
    for (const auto& c : cases) {
        p.mp->SetFileName(c.file);
        EXPECT_THROW(p.mp->Open(), EMCIDeviceError);
        EXPECT_EQ(p.mp->GetError(), c.error);
        EXPECT_FALSE(p.mp->GetErrorMessage().empty());
        EXPECT_EQ(p.mp->GetMode(), mpNotReady);
    }
    p.mp->SetNotify(true);
    EXPECT_THROW(p.mp->Play(), EMCIDeviceError);
    ASSERT_TRUE(PumpUntil([&] { return !p.notes.empty(); }));
    EXPECT_EQ(p.notes, std::vector<TMPNotifyValues>{nvFailure});
}
