// Sound files and folders, modules and their samples, played from a drive A: folder.
// The fixtures are made here: short WAV files of mono 8-bit silence (a few KB) and a
// 4-channel module of 31 samples whose one pattern breaks after four rows.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "audio/midi_file.h"
#include "audio_fixture.h"
#include "core/board_commands.h"
#include "core/host.h"
#include "language/drives.h"
#include "platform/audio/sound_out.h"

using namespace tav;
using namespace tav::test;

namespace {

namespace fs = std::filesystem;

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// ms of mono 8-bit silence at 8000 Hz.
std::vector<uint8_t> SilentWav(int ms) {
  // At 8000 one-byte samples a second a millisecond is 8 bytes, so 60 ms gives 480 bytes of sound
  // after the 44-byte header.
  const uint32_t size = uint32_t(8 * ms);
  // Unsigned 8-bit sound has its zero level at 128; filling with 0 would be a full negative swing,
  // not silence.
  std::vector<uint8_t> image(44 + size, 128);
  WriteWavHeader(image, 1, 8000, 8, size);
  return image;
}

// A module of `orders` song positions (all pattern 0) whose pattern breaks at row 4, with
// samples 1 (1000 words), 2 (empty) and 3 (10 words: 0, 1, 2 ... 19).
std::vector<uint8_t> TestModule(int orders) {
  // 1084 bytes of header, then one pattern of 64 rows x 4 channels x 4 bytes = 1024, all zero
  // until filled in below.
  std::vector<uint8_t> m(1084 + 1024);
  std::copy_n("test module", 11, m.begin());
  auto sampleWords = [&](int k, int words) {
    // Sample records are 30 bytes each from byte 20 and numbered from 1, so sample 3's starts at
    // 80. Its length is a big-endian count of 2-byte words: 10 words are 20 bytes of sound.
    const size_t at = size_t(20 + 30 * (k - 1));
    m[at + 22] = uint8_t(words >> 8);
    m[at + 23] = uint8_t(words);
    m[at + 25] = 64; // volume
    m[at + 29] = 1;  // repeat length 1 word: no loop
  };
  sampleWords(1, 1000);
  sampleWords(3, 10);
  m[950] = uint8_t(orders);
  m[951] = 127;
  std::copy_n("M.K.", 4, m.begin() + 1080);
  m[1084 + 3 * 16 + 2] = 0x0D; // row 3, channel 1: pattern break
  // Sample data follows the patterns in sample order. Sample 1 takes 2000 bytes and sample 2 none,
  // so sample 3 starts at 1084 + 1024 + 2000 = 4108 and the whole file is 4128 bytes.
  m.resize(m.size() + 2000, 0);
  for (int i = 0; i < 20; ++i) m.push_back(uint8_t(i));
  return m;
}

// Gives each test its own folder as drive A:, with an empty "music" folder in it. The drive's root
// is a global, so it is saved before the change and put back afterwards.
class Files : public AudioTest {
protected:
  fs::path root;
  Text savedRoot;
  void SetUp() override {
    AudioTest::SetUp();
    const char* tmp = std::getenv("TEST_TMPDIR");
    // The folder carries the running test's name, so tests do not find each other's files;
    // leftovers of an earlier run are removed first.
    root = fs::path(tmp ? tmp : "/tmp") / (std::string("audio_files_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "music");
    savedRoot = DriveARoot;
    DriveARoot = Utf8ToText(root.string() + "/");
    DriveACurrentDir = u"/";
    CurrentDrive = 0;
  }
  void TearDown() override {
    // The sounds are stopped before the folder is deleted, so no file is still being played when
    // it goes.
    AudioTest::TearDown();
    DriveARoot = savedRoot;
    fs::remove_all(root);
  }
  // Ticks on the real clock until the mode is OFF or ms have passed; gives the PLAY
  // interrupts made due meanwhile, and the folder positions seen.
  std::vector<Text> RunUntilOff(int ms, std::vector<int>* positions = nullptr) {
    // The files really play through the sound output, so their end comes in real time and the
    // standing test clock would never reach it. The time limit keeps a sound that never ends from
    // hanging the test.
    SetClockSourceForTests({});
    std::vector<Text> due;
    const int64_t end = NowMs() + ms;
    while (AudioMode != u"OFF" && NowMs() < end) {
      Tick();
      // A position is noted only when it differs from the last one, so three files give 1, 2, 3
      // however many ticks each lasts.
      if (positions && (positions->empty() || positions->back() != FolderIndex))
        positions->push_back(FolderIndex);
      // Taking the interrupt clears it, so one that became due once is listed once and a second
      // would show as another entry.
      if (PlayInterruptPending) {
        due.push_back(PlayInterruptSub);
        PlayInterruptPending = 0;
      }
      SleepMs(5);
    }
    // Back to the test clock, which still stands where the test left it.
    SetClockSourceForTests([this] { return now; });
    return due;
  }
};

} // namespace

TEST_F(Files, FolderPlaysInNameOrderAndRunsItsRoutineAfterTheLast) {
  // Written out of order and with one extension in capitals: the folder must sort the names and
  // accept .WAV as well as .wav.
  for (const char* name : {"c.wav", "A.wav", "b.WAV"}) WriteBytes(root / "music" / name, SilentWav(60));
  WriteBytes(root / "music" / "notes.txt", {1, 2, 3});
  DeclareSub(u"DONE");
  ASSERT_EQ(Play(u"PLAY WAV \"music\", DONE"), u"");
  ASSERT_EQ(FolderCount, 3);
  EXPECT_EQ(fs::path(TextToUtf8(FolderFiles[0])).filename(), "A.wav");
  EXPECT_EQ(fs::path(TextToUtf8(FolderFiles[1])).filename(), "b.WAV");
  EXPECT_EQ(fs::path(TextToUtf8(FolderFiles[2])).filename(), "c.wav");
  EXPECT_EQ(Host.StatusText(), u"PLAY WAV A.wav");
  EXPECT_EQ(AudioMode, u"WAV");
  std::vector<int> positions;
  // The routine becomes due once for the whole folder, not once for each file.
  EXPECT_EQ(RunUntilOff(3000, &positions), std::vector<Text>{u"DONE"});
  EXPECT_EQ(positions, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(AudioMode, u"OFF");

  // NEXT and PREVIOUS move within the folder and never wrap round.
  ASSERT_EQ(Play(u"PLAY WAV \"/music/\""), u"");
  // The folder starts at its first file, so there is nothing before it. No Tick is called from
  // here on, so the 60 ms files do not move the folder on by themselves.
  EXPECT_EQ(Play(u"PLAY PREVIOUS"), u"PLAY PREVIOUS: there is no previous file");
  EXPECT_EQ(Play(u"PLAY NEXT"), u"");
  EXPECT_EQ(Play(u"PLAY NEXT"), u"");
  EXPECT_EQ(Host.StatusText(), u"PLAY NEXT: c.wav");
  EXPECT_EQ(Play(u"PLAY NEXT"), u"PLAY NEXT: there is no next file");
}

// A file or folder that cannot be played gives a message and leaves the mode OFF; a bad file later
// in a folder ends the folder quietly.
TEST_F(Files, UnreadableFilesAndEmptyFolders) {
  WriteBytes(root / "tune.txt", {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v'});
  EXPECT_EQ(Play(u"PLAY WAV \"tune.txt\""), u"PLAY WAV: Tavrino can't read tune.txt");
  EXPECT_EQ(AudioMode, u"OFF");
  EXPECT_EQ(Play(u"PLAY FLAC \"music\""), u"PLAY FLAC: no .flac files in music");
  WriteBytes(root / "tune.wav", SilentWav(20));
  // The name has no extension, so PLAY WAV supplies .wav and finds tune.wav, not the tune.txt
  // beside it.
  EXPECT_EQ(Play(u"PLAY WAV \"A:/tune\""), u"");
  EXPECT_EQ(Host.StatusText(), u"PLAY WAV tune.wav");

  // A folder whose second file cannot be read ends after the first.
  fs::create_directories(root / "broken");
  WriteBytes(root / "broken" / "1.wav", SilentWav(40));
  // Only the first four bytes of a WAV header, so the name is accepted into the folder but the
  // file cannot be opened as sound.
  WriteBytes(root / "broken" / "2.wav", {'R', 'I', 'F', 'F'});
  DeclareSub(u"DONE");
  ASSERT_EQ(Play(u"PLAY WAV \"broken\", DONE"), u"");
  // The routine still becomes due, once, although the folder ended early.
  EXPECT_EQ(RunUntilOff(3000), std::vector<Text>{u"DONE"});
  EXPECT_EQ(FolderCount, 0);
}

TEST(ModuleSamples, CutOutOfTheModuleAfterItsPatterns) {
  std::vector<uint8_t> m = TestModule(1);
  std::vector<uint8_t> wav = ModSampleWav(m, 3);
  // The 10 words of sample 3 become 20 bytes behind a 44-byte WAV header.
  ASSERT_EQ(wav.size(), 44u + 20);
  EXPECT_EQ(Le32(wav, 20), 1u | 1u << 16); // PCM, mono
  // The sample rate, then the bytes a second: the same number, as a frame is one byte.
  EXPECT_EQ(Le32(wav, 24), 8363u);
  EXPECT_EQ(Le32(wav, 28), 8363u);
  EXPECT_EQ(Le32(wav, 32), 1u | 8u << 16);
  EXPECT_EQ(Le32(wav, 40), 20u);
  EXPECT_EQ(wav[44], 128);      // signed 0 -> unsigned 128
  EXPECT_EQ(wav[44 + 19], 147); // 19 + 128
  EXPECT_TRUE(ModSampleWav(m, 2).empty()); // length word 0
  EXPECT_EQ(ModSampleWav(m, 1).size(), 44u + 2000);

  // An order entry of 63 anywhere in the table, past the song length too: 64 patterns.
  m[952 + 100] = 63;
  // The number of patterns is the highest order entry plus one. With 64 of them the samples would
  // start at 1084 + 65536 = 66620, far beyond this 4128-byte file, so nothing is returned.
  EXPECT_TRUE(ModSampleWav(m, 3).empty()); // now past the end of the file
  // The 63 patterns now promised are put in, which moves the sample data to where the order table
  // says it is. Byte 5 of sample 3 then reads 5 + 128 = 133 again.
  m.insert(m.begin() + 1084, size_t(63 * 1024), 0);
  wav = ModSampleWav(m, 3);
  ASSERT_EQ(wav.size(), 44u + 20);
  EXPECT_EQ(wav[44 + 5], 133);
  // One byte short of the 1084-byte header.
  EXPECT_TRUE(ModSampleWav(std::vector<uint8_t>(1083, 0), 1).empty());
}

TEST_F(Files, ModuleWithChannelSoundsAndSamplesEndsWhenItWrapsRound) {
  WriteBytes(root / "song.mod", TestModule(2));
  ASSERT_EQ(Play(u"PLAY MODFILE \"song\", 22050"), u"");
  EXPECT_EQ(AudioMode, u"MODFILE");
  // Channel sounds play along with a module and do not take the mode from it.
  ASSERT_EQ(Play(u"PLAY SOUND 1, L, S, 440"), u"");
  EXPECT_EQ(AudioMode, u"MODFILE");
  EXPECT_EQ(Play(u"PLAY MODSAMPLE 3, 1, 32"), u"");
  EXPECT_NE(ModSampleChannels[1], 0);
  // TestModule leaves sample 2 with length 0; the next two lines go one past the highest channel
  // and volume.
  EXPECT_EQ(Play(u"PLAY MODSAMPLE 2, 2"), u"PLAY MODSAMPLE: sample 2 is empty or can't be read");
  EXPECT_EQ(Play(u"PLAY MODSAMPLE 3, 5"), u"PLAY MODSAMPLE: channel must be 1 to 4");
  EXPECT_EQ(Play(u"PLAY MODSAMPLE 3, 1, 65"), u"PLAY MODSAMPLE: volume must be 0 to 64");
  ASSERT_EQ(Play(u"PLAY STOP"), u"");
  // Stopping the module also drops the samples started over it, and a new one then needs a module
  // playing.
  EXPECT_EQ(ModSampleChannels[1], 0);
  EXPECT_EQ(Play(u"PLAY MODSAMPLE 3, 1"), u"PLAY MODSAMPLE needs a PLAY MODFILE playing");

  DeclareSub(u"WRAPPED");
  ASSERT_EQ(Play(u"PLAY MODFILE \"song.mod\", WRAPPED"), u"");
  // At a module's usual starting speed (6 ticks a row, 20 ms a tick) two positions of four rows
  // last 960 ms, so 5000 ms is ample. The wrap to the start is what ends it.
  EXPECT_EQ(RunUntilOff(5000), std::vector<Text>{u"WRAPPED"});
  EXPECT_EQ(AudioMode, u"OFF");
  EXPECT_TRUE(ModulePath.empty());
}

namespace {

// count MPEG-1 layer III frames of silence (128 kbit/s, 44100 Hz, 417 bytes each).
std::vector<uint8_t> SilentMp3(int count) {
  std::vector<uint8_t> mp3;
  for (int i = 0; i < count; ++i) {
    const size_t at = mp3.size();
    // A frame is 144 x 128000 / 44100 = 417.9 bytes, cut to 417 without padding. It holds 1152
    // samples, about 26 ms, so 40 frames last about 1045 ms.
    mp3.resize(at + 417, 0);
    mp3[at] = 0xFF;
    mp3[at + 1] = 0xFB;
    mp3[at + 2] = 0x90;
    mp3[at + 3] = 0x64;
  }
  return mp3;
}

// One note for a quarter of a second (96 ticks a beat at 120 beats a minute).
std::vector<uint8_t> OneNoteMidi() {
  // The note lasts 48 ticks (&H30), half a beat of 500 ms.
  std::vector<uint8_t> track = {0x00, 0x90, 0x3C, 0x64, 0x30, 0x80, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00};
  std::vector<uint8_t> midi = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
                               'M', 'T', 'r', 'k', 0, 0, 0, uint8_t(track.size())};
  midi.insert(midi.end(), track.begin(), track.end());
  return midi;
}

// A MIDI file of the given division whose tracks hold the given event bytes.
std::vector<uint8_t> Midi(uint16_t division, const std::vector<std::vector<uint8_t>>& tracks) {
  // Format 1 when there are several tracks, otherwise format 0; the division is written high byte
  // first.
  std::vector<uint8_t> midi = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, uint8_t(tracks.size() > 1),
                               0, uint8_t(tracks.size()), uint8_t(division >> 8), uint8_t(division)};
  for (const auto& t : tracks) {
    const uint32_t n = uint32_t(t.size());
    midi.insert(midi.end(), {'M', 'T', 'r', 'k', uint8_t(n >> 24), uint8_t(n >> 16),
                             uint8_t(n >> 8), uint8_t(n)});
    midi.insert(midi.end(), t.begin(), t.end());
  }
  return midi;
}

} // namespace

TEST(MidiFileLength, EndsWithTheLastNoteAtTheTemposInForce) {
  const std::vector<uint8_t> end = {0xFF, 0x2F, 0x00};
  // Closes a track with the end mark; tail is the delay in ticks before it, so a test can place
  // the track's end later than its last note.
  auto track = [&](std::vector<uint8_t> events, std::vector<uint8_t> tail = {0x00}) {
    events.insert(events.end(), tail.begin(), tail.end());
    events.insert(events.end(), end.begin(), end.end());
    return events;
  };
  const std::vector<uint8_t> slow = {0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40}; // 60 a minute
  // Worked examples: a tempo change half way gives 48 ticks at 500 ms a beat and 48 at 1000, so
  // 250 + 500 = 750 ms. In SMPTE time 25 x 40 is 1000 ticks a second, so 500 ticks are 500 ms. A
  // note left on for 192 ticks lasts two beats, 1000 ms. A file that is not MIDI or breaks off
  // inside a delay gives 0.
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    int64_t ms;
  } cases[] = {
      {"a quarter second", OneNoteMidi(), 250},
      {"half a second, then three seconds of rest",
       Midi(96, {track({0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x40}, {0x82, 0x40})}), 500},
      {"at 60 beats a minute", Midi(96, {track({0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, 0x00,
                                                0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x40})}),
       1000},
      {"tempo halved half way through the note",
       Midi(96, {track({0x00, 0x90, 0x3C, 0x64, 0x30, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, 0x30,
                        0x80, 0x3C, 0x40})}),
       750},
      {"note-on of velocity 0 under running status, and a program change",
       Midi(96, {track({0x00, 0xC0, 0x05, 0x00, 0x90, 0x3C, 0x64, 0x00, 0x40, 0x64, 0x30, 0x3C,
                        0x00, 0x30, 0x40, 0x00})}),
       500},
      {"the tempo track of a format 1 file rules the note track",
       Midi(96, {track(slow), track({0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x40})}), 1000},
      {"SMPTE time: 25 frames of 40 ticks a second",
       Midi(0xE728, {track({0x00, 0x90, 0x3C, 0x64, 0x83, 0x74, 0x80, 0x3C, 0x40})}), 500},
      {"a note held to the end of its track",
       Midi(96, {track({0x00, 0x90, 0x3C, 0x64}, {0x81, 0x40})}), 1000},
      {"no notes: the end of the track", Midi(96, {track({}, {0x60})}), 500},
      {"no MIDI file", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 0, 0}, 0},
      {"cut short", Midi(96, {{0x00, 0x90, 0x3C, 0x64, 0x83}}), 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MidiFileLengthMs(std::string_view(reinterpret_cast<const char*>(c.file.data()),
                                                 c.file.size())),
              c.ms)
        << c.what;
}

TEST_F(Files, MidiFileEndsAndCallsItsRoutineWhenItsLastNoteEnds) {
  // Half a second of one note: the player would sound its release for seconds more.
  WriteBytes(root / "note.mid",
             Midi(96, {{0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00}}));
  DeclareSub(u"DONE");
  ASSERT_EQ(Play(u"PLAY MIDIFILE \"note\", DONE"), u"");
  EXPECT_EQ(AudioMode, u"MIDIFILE");
  // The note ends at 500 ms, so it must still play at 450 and be over at 550. The end is worked
  // out on the test clock, with no real waiting.
  now += 450;
  Tick();
  EXPECT_EQ(AudioMode, u"MIDIFILE");
  EXPECT_EQ(PlayInterruptPending, 0);
  now += 100;
  Tick();
  EXPECT_EQ(AudioMode, u"OFF");
  EXPECT_EQ(PlayInterruptPending, 1);
  EXPECT_EQ(PlayInterruptSub, u"DONE");
  PlayInterruptPending = 0;
}

TEST_F(Files, Mp3HaltsAndContinuesAndAMidiFileEndsWithItsRoutine) {
  // Positions in the MP3 advance with real playing, so this test needs the real clock throughout.
  SetClockSourceForTests({});
  WriteBytes(root / "song.mp3", SilentMp3(40)); // about a second
  WriteBytes(root / "tune.mid", OneNoteMidi());
  DeclareSub(u"DONE");
  IsRp2350Board = 0;
  EXPECT_EQ(Play(u"PLAY MP3 \"song\""), u"PLAY MP3 is only on the RP2350 (Pico 2)");
  IsRp2350Board = 1;
  ASSERT_EQ(Play(u"PLAY MP3 \"song\", DONE"), u"");
  EXPECT_EQ(AudioMode, u"MP3");
  EXPECT_GT(MovieEndTime, NowMs() + 1000); // its length and 700 ms
  SleepMs(300);
  ASSERT_EQ(Play(u"PLAY HALT"), u"");
  // HALT sets the mode OFF as a stop does, but keeps the position; some 300 ms were played, so
  // over 100 is a loose lower bound.
  EXPECT_EQ(AudioMode, u"OFF");
  EXPECT_GT(HaltedPosition, 100);
  // Another sound in between must not lose the halted position.
  ASSERT_EQ(Play(u"PLAY TONE 440, 440"), u"");
  // The name is compared as PLAY MP3 was given it, without regard to case: "song" was halted, so
  // "SONG" continues it while "song.mp3" does not, though it is the same file.
  EXPECT_EQ(Play(u"PLAY CONTINUE \"song.mp3\""), u"PLAY CONTINUE: song.mp3 wasn't halted");
  ASSERT_EQ(Play(u"PLAY CONTINUE \"SONG\""), u"");
  EXPECT_EQ(AudioMode, u"MP3");
  // It goes on from the halted position instead of starting again at 0.
  EXPECT_GT(MusicPositionMs(FileMovie), 100);
  ASSERT_EQ(Play(u"PLAY STOP"), u"");

  ASSERT_EQ(Play(u"PLAY MIDIFILE \"tune\", DONE"), u"");
  EXPECT_EQ(AudioMode, u"MIDIFILE");
  EXPECT_EQ(RunUntilOff(4000), std::vector<Text>{u"DONE"});
  IsRp2350Board = 0;
}
